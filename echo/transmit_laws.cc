/*
 * Turns a transmit law and its host parameters into one column of delays, and optionally of
 * weights, per transmit. The reading functions check the law's name and parameters first; the
 * computing ones then rely on those checks and report no errors to the host. transmit_laws finds
 * the aperture centre once, builds each transmit's point or direction from the column-major
 * parameters, and hands it to transmit_delays for the delays. Transmits only points at the host's
 * numbers, so the host array must outlive it.
 */
#include "transmit_laws.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "frame.h"

namespace vemba {
namespace {

// pi as the array laws take it (array.cc), so that the same angles turn by the same radians.
double pi() { return 4 * std::atan(1.0); }

double weight_of(const double* w, std::int32_t i) { return w ? w[i] : 1.0; }

}  // namespace

// Weights only select elements here: 0.2 and 1 count alike, and the sum is divided by the number
// selected, not by the sum of the weights.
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

// 30 and 30 degrees give s = 0.5 and a z component of about 0.707; 60 and 60 give s = 1.5 and are
// refused. Written as !(s <= 1), the test also refuses NaN.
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
    // With O at the origin, F 30 mm deep, an element at x = 40 mm and cp = 1500, the distances are
    // 30 and 50, so tau is about -13.3 us: the outer element fires first.
    case TransmitLaw::Focus: {
      // (|F - O| - |F - c_i|) * 1000 / cp
      const double fo = point_distance(q[0], q[1], q[2], o[0], o[1], o[2]);
      for (std::int32_t i = 0; i < c.n; ++i)
        tau[i] = (fo - point_distance(q[0], q[1], q[2], c.x[i], c.y[i], c.z[i])) * 1000 / cp;
      break;
    }
    // For n = (0.5, 0, 0.866), an element 3 mm from O along x gets 1.5 * 1000 / 1500 = 1 us.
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
    // q is not read in this case, which is why transmit_laws may pass null for it.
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
    // k and n are both size_t, so the offset into the columns is not computed in 32 bits.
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
      // Coordinates of one transmit lie count apart: with count = 4, transmit k = 1 reads par[1],
      // par[5] and par[9].
      for (std::size_t j = 0; j < 3; ++j) q[j] = t.par[j * count + k];
    }
    transmit_delays(t.law, c, o, q, cp, tau_k);
    if (w_k)
      for (std::int32_t i = 0; i < c.n; ++i) w_k[i] = weight_of(weights, i);
  }
}

bool all_finite_values(const double* v, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k)
    if (!std::isfinite(v[k])) return false;
  return true;
}

namespace {

// Keeps the casts of row and element counts to int32_t in range.
constexpr std::size_t MAX_TRANSMITS = std::numeric_limits<std::int32_t>::max();

}  // namespace

Transmits read_transmits(const mxArray* a, int pos, TransmitLaw law, std::int32_t n) {
  check_double(a, pos);
  const std::string arg = "Argument " + std::to_string(pos);
  const std::size_t rows = mxGetM(a), cols = mxGetN(a);
  const double* par = mxGetPr(a);
  Transmits t;
  t.law = law;
  t.par = par;
  switch (law) {
    case TransmitLaw::Focus:
    case TransmitLaw::Diverging:
      // A 0 x 3 matrix passes, since no value fails the finite test, and gives zero transmits.
      if (cols != 3 || rows > MAX_TRANSMITS || !all_finite_values(par, rows * cols))
        host_error((arg + " must be a (number of transmits) x 3 matrix of points!").c_str());
      t.count = static_cast<std::int32_t>(rows);
      break;
    case TransmitLaw::Plane: {
      if ((cols != 1 && cols != 2) || rows > MAX_TRANSMITS ||
          !all_finite_values(par, rows * cols))
        host_error((arg + " must be a (number of transmits) x 1 or x 2 matrix of angles!").c_str());
      t.count = static_cast<std::int32_t>(rows);
      t.columns = static_cast<std::int32_t>(cols);
      double dir[3];
      // Every direction is tried here because transmit_laws ignores the result of plane_direction
      // and would otherwise use an unset q.
      for (std::size_t k = 0; k < rows; ++k)
        if (!plane_direction(par[k], cols == 2 ? par[rows + k] : 0.0, dir))
          host_error(
              (arg + " must hold angles whose sines have squares summing to at most 1!").c_str());
      break;
    }
    case TransmitLaw::Single: {
      // [] (0 x 0) fires every element in turn; an empty vector of another shape fires none.
      if (rows == 0 && cols == 0) {
        t.par = nullptr;
        t.count = n;
        break;
      }
      const std::size_t count = rows * cols;
      bool valid = (rows == 1 || cols == 1) && count <= MAX_TRANSMITS;
      // Starting from the shape test, the loop reads nothing when that failed and stops at the
      // first bad value. NaN fails the comparisons and 2.5 fails the floor test, so the later cast
      // to an index is exact.
      for (std::size_t k = 0; valid && k < count; ++k)
        valid = par[k] >= 1 && par[k] <= n && par[k] == std::floor(par[k]);
      if (!valid)
        host_error(
            (arg + " must hold element numbers from 1 to the number of elements!").c_str());
      t.count = static_cast<std::int32_t>(count);
      break;
    }
  }
  return t;
}

TransmitLaw read_transmit_law(const mxArray* a, int pos) {
  if (!mxIsChar(a)) host_error(("Argument " + std::to_string(pos) + " must be a string").c_str());
  static const char* const names[] = {"focus", "plane", "diverging", "single"};
  static const TransmitLaw laws[] = {TransmitLaw::Focus, TransmitLaw::Plane, TransmitLaw::Diverging,
                                     TransmitLaw::Single};
  // The matched index picks from both tables, so names and laws must keep the same order, and the
  // 4 must follow their length.
  const int k = match_option(a, names, 4);
  if (k < 0) host_error("Unknown transmit law! (focus, plane, diverging or single)");
  return laws[k];
}

}  // namespace vemba
