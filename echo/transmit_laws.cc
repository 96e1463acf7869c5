#include "transmit_laws.h"

#include <cmath>
#include <cstddef>

namespace vemba {
namespace {

// pi as the array laws take it (array.cc), so that the same angles turn by the same radians.
double pi() { return 4 * std::atan(1.0); }

double weight_of(const double* w, std::int32_t i) { return w ? w[i] : 1.0; }

}  // namespace

bool aperture_centre(const ElementCentres& c, const double* w, double o[3]) {
  double sx = 0, sy = 0, sz = 0;
  std::int32_t k = 0;
  for (std::int32_t i = 0; i < c.n; ++i) {
    if (weight_of(w, i) == 0) continue;
    sx += c.x[i];
    sy += c.y[i];
    sz += c.z[i];
    ++k;
  }
  if (k == 0) return false;
  o[0] = sx / k;
  o[1] = sy / k;
  o[2] = sz / k;
  return true;
}

bool plane_direction(double theta, double phi, double n[3]) {
  const double st = std::sin(theta * (pi() / 180));
  const double sp = std::sin(phi * (pi() / 180));
  const double s = st * st + sp * sp;
  if (!(s <= 1)) return false;
  n[0] = st;
  n[1] = sp;
  n[2] = std::sqrt(1 - s);
  return true;
}

void transmit_delays(TransmitLaw law, const ElementCentres& c, const double o[3], const double q[3],
                     double cp, double* tau) {
  switch (law) {
    case TransmitLaw::Focus: {
      // (|F - O| - |F - c_i|) * 1000 / cp
      const double fo = point_distance(q[0], q[1], q[2], o[0], o[1], o[2]);
      for (std::int32_t i = 0; i < c.n; ++i)
        tau[i] = (fo - point_distance(q[0], q[1], q[2], c.x[i], c.y[i], c.z[i])) * 1000 / cp;
      break;
    }
    case TransmitLaw::Plane:
      // ((c_i - O) . n) * 1000 / cp
      for (std::int32_t i = 0; i < c.n; ++i)
        tau[i] =
            ((c.x[i] - o[0]) * q[0] + (c.y[i] - o[1]) * q[1] + (c.z[i] - o[2]) * q[2]) * 1000 / cp;
      break;
    case TransmitLaw::Diverging: {
      // (|c_i - V| - |O - V|) * 1000 / cp
      const double ov = point_distance(o[0], o[1], o[2], q[0], q[1], q[2]);
      for (std::int32_t i = 0; i < c.n; ++i)
        tau[i] = (point_distance(c.x[i], c.y[i], c.z[i], q[0], q[1], q[2]) - ov) * 1000 / cp;
      break;
    }
    case TransmitLaw::Single:
      for (std::int32_t i = 0; i < c.n; ++i) tau[i] = 0;
      break;
  }
}

void transmit_laws(const ElementCentres& c, const Transmits& t, double cp, const double* weights,
                   double* tau, double* w) {
  const std::size_t n = static_cast<std::size_t>(c.n);
  const std::size_t count = static_cast<std::size_t>(t.count);
  double o[3] = {0, 0, 0};
  if (t.law != TransmitLaw::Single) aperture_centre(c, weights, o);
  for (std::size_t k = 0; k < count; ++k) {
    double* tau_k = tau + k * n;
    double* w_k = w ? w + k * n : nullptr;
    if (t.law == TransmitLaw::Single) {
      // Element e alone, at time 0.
      const std::int32_t e =
          t.par ? static_cast<std::int32_t>(t.par[k]) - 1 : static_cast<std::int32_t>(k);
      transmit_delays(t.law, c, o, nullptr, cp, tau_k);
      if (w_k) {
        for (std::size_t i = 0; i < n; ++i) w_k[i] = 0;
        w_k[e] = weight_of(weights, e);
      }
      continue;
    }
    double q[3];
    if (t.law == TransmitLaw::Plane) {
      const double phi = t.columns == 2 ? t.par[count + k] : 0.0;
      plane_direction(t.par[k], phi, q);
    } else {
      for (std::size_t j = 0; j < 3; ++j) q[j] = t.par[j * count + k];
    }
    transmit_delays(t.law, c, o, q, cp, tau_k);
    if (w_k)
      for (std::int32_t i = 0; i < c.n; ++i) w_k[i] = weight_of(weights, i);
  }
}

}  // namespace vemba
