#include "delay_sum.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vemba {

void read_timing(const mxArray* const prhs[], int pos, SirArgs& args) {
  const std::string timing = "Argument " + std::to_string(pos) + " must be a vector of length 2!";
  const double* s = check_vector(prhs[pos - 1], pos, 2, timing.c_str());
  args.dt = s[0];
  args.nt = read_sample_count(s[1], pos);
  const std::string delay = "Argument " + std::to_string(pos + 1) +
                            " must be a scalar or a vector with a length equal to the number of "
                            "observation points!";
  args.delay = check_delay(prhs[pos], pos + 1, args.no, delay.c_str());
  const std::string cp = "Argument " + std::to_string(pos + 2) + " must be a scalar!";
  args.cp = check_scalar(prhs[pos + 1], pos + 2, cp.c_str());
}

std::int32_t add_impulse(double t, double weight, double* h, std::int32_t nt, const char* message,
                         std::int32_t level) {
  const std::int64_t k = sample_index(sample_round(t));
  if (k >= 0 && k < nt) {
    h[k] += weight;
    return 0;
  }
  return report_out_of_bounds(message, out_of_bounds_offset(k, nt), level);
}

namespace {

void clear(double* h, std::int32_t nt) {
  if (nt > 0) std::fill(h, h + nt, 0.0);
}

bool stops(std::int32_t r) { return r == ERR_STOP || r == ERR_PARALLEL_STOP; }

}  // namespace

std::int32_t delay_impulse(double r, double delay, double dt, std::int32_t nt, double cp, double* h,
                           std::int32_t level) {
  clear(h, nt);
  const double t = ((r * 1000) / cp - delay) / dt;
  return add_impulse(t, 1.0, h, nt, "Delay out of bounds", level);
}

std::int32_t BfsumKernel::operator()(double x, double y, double z, double delay, double* h,
                                     std::int32_t level) const {
  // r = sqrt((x^2 + y^2) + z^2)
  const double r = std::sqrt((x * x + y * y) + z * z);
  return delay_impulse(r, delay, dt, nt, cp, h, level);
}

double centroid(const double* h, std::int32_t nt) {
  double s1 = 0, s0 = 0;
  for (std::int32_t k = 0; k < nt; ++k) {
    s1 += static_cast<double>(k) * h[k];
    s0 += h[k];
  }
  return s1 / s0;
}

BfsumArrKernel::BfsumArrKernel(const BeamArray& a)
    : a_(a), extent_(array_extent(a.centres.x, a.centres.y, a.centres.n)) {}

std::int32_t BfsumArrKernel::operator()(double x, double y, double z, double delay, double* h,
                                        std::int32_t level) const {
  const std::int32_t nt = a_.args.nt;
  const double dt = a_.args.dt, cp = a_.args.cp;
  const ElementLaws& l = a_.laws;
  clear(h, nt);
  // "off" writes nothing: these stand for it, and each law's value carries over to the next
  // element as in the SIR arrays.
  double focus = 0, steer = 0, weight = 1;
  std::int32_t result = 0;
  for (std::int32_t i = 0; i < a_.centres.n; ++i) {
    double xc, yc, zc;
    element_centre(a_.centres, i, xc, yc, zc);
    focus_delay(l.focus, l.focus == FOCUS_UD ? l.element_delays[i] : l.F, xc, yc, extent_.xmax,
                extent_.ymax, extent_.rmax, cp, focus);
    steer_delay(l.steer, l.theta, l.phi, xc, yc, extent_.xmax, extent_.ymax, extent_.rmax, cp,
                steer);
    apod_weight(l.apod_on, l.apod, i, l.weights, xc, yc, extent_.rmax, l.p, weight);
    const double d = point_distance(x, y, z, xc, yc, zc);
    // The weight goes straight into the point's column, with no scratch column: one would hold
    // +0 + w at the sample and +0 elsewhere, and adding it would give these very bits, since the
    // column starts at +0 and never holds -0 (a sum is -0 only when both terms are), so adding
    // +0 or -0 leaves any of its samples as it is.
    const std::int32_t res = add_impulse((d * 1000 / cp - delay + (focus + steer)) / dt, weight, h,
                                         nt, "Delay out of bounds", level);
    if (stops(res)) return res;
    if (res != 0) result = res;
    // A huge element count: an interrupt ends the call, and the column is not kept.
    if ((i & 0xFFFF) == 0xFFFF && interrupted()) return result;
  }
  // The unit impulse at the centroid's sample, rounded as the impulses' samples are. With no
  // impulse in the column, or weights summing to zero, there is no centroid (and no integer to
  // convert it to): the column stays zero and the offset reported is 0.
  const double c = centroid(h, nt);
  clear(h, nt);
  const std::int32_t r = std::isfinite(c)
                             ? add_impulse(c, 1.0, h, nt, "Centroid out of bounds", level)
                             : report_out_of_bounds("Centroid out of bounds", 0, level);
  // A centroid out of bounds ends the call at the stop level; otherwise the result is the
  // elements'.
  return stops(r) ? r : result;
}

}  // namespace vemba
