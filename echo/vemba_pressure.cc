// vemba_pressure: the pressure that a surface moving with a velocity V emits at the observation
// points of a SIR matrix, or (given the receiving SIRs) the two-way pulse-echo field of a point
// scatterer at each of them. A difference stencil of V, formed once with the scale folded in,
// is convolved in the time domain with every SIR column (and then with its receiving column).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "conv_args.h"
#include "frame.h"
#include "isa.h"
#include "time_conv.h"

namespace vemba {
namespace {

constexpr std::size_t INT32_LIMIT = std::numeric_limits<std::int32_t>::max();

bool positive_finite(double x) { return x > 0 && x <= std::numeric_limits<double>::max(); }

// v_j, zero outside the nv samples.
double velocity(const double* v, std::int64_t nv, std::int64_t j) {
  return j >= 0 && j < nv ? v[j] : 0.0;
}

// The emitted pressure's stencil, s[k + 1] = RHO * Dv_k for k = -1 .. NV: the difference
// (v_(k+1) - v_(k-1)) first, then its product with RHO / 2, which is RHO * (difference / 2) to
// the bit (halving is exact).
std::vector<double> first_difference(const double* v, std::int32_t nv, double rho) {
  const double half_rho = rho * 0.5;
  std::vector<double> s(static_cast<std::size_t>(nv) + 2);
  for (std::int64_t k = -1; k <= nv; ++k)
    s[static_cast<std::size_t>(k + 1)] =
        (velocity(v, nv, k + 1) - velocity(v, nv, k - 1)) * half_rho;
  return s;
}

// The two-way field's stencil, s[k + 2] = scale * D3v_k for k = -2 .. NV + 1 with
// scale = RHO / (2 CP^2) / (DT * 1e-6): the difference
// v_(k+2) - 2 v_(k+1) + 2 v_(k-1) - v_(k-2) taken from left to right, halved, then multiplied by
// the scale, itself formed from left to right.
std::vector<double> third_difference(const double* v, std::int32_t nv, double dt, double rho,
                                     double cp) {
  const double scale = rho / (2 * cp * cp) / (dt * 1e-6);
  std::vector<double> s(static_cast<std::size_t>(nv) + 4);
  for (std::int64_t k = -2; k <= nv + 1; ++k) {
    const double d = velocity(v, nv, k + 2) - 2 * velocity(v, nv, k + 1) +
                     2 * velocity(v, nv, k - 1) - velocity(v, nv, k - 2);
    s[static_cast<std::size_t>(k + 2)] = d / 2 * scale;
  }
  return s;
}

// y (m + k - 1 samples) = a * b, the longer of the two taken as the signal and the shorter as the
// kernel, the form the convolution loops run fastest (the order of the terms thus follows the
// sizes alone); work holds conv_work_length of the longer.
void convolve(const double* a, std::int32_t m, const double* b, std::int32_t k, double* y,
              double* work, Isa isa) {
  if (k > m) {
    std::swap(a, b);
    std::swap(m, k);
  }
  conv_column(a, m, b, k, y, Accumulate::Set, work, isa);
}

}  // namespace

void vemba_pressure_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_count(nrhs, nlhs, 4, 5, 2, "vemba_pressure requires 4 or 5 input arguments!",
              "Too many output arguments for vemba_pressure!");
  const bool two_way = nrhs == 5;

  check_double(prhs[0], 1);
  const std::size_t nt = mxGetM(prhs[0]), h_cols = mxGetN(prhs[0]);

  check_double(prhs[1], 2);
  if (mxGetM(prhs[1]) > 1 && mxGetN(prhs[1]) > 1) host_error("Argument 2 must be a vector!");
  const std::size_t nv = mxGetM(prhs[1]) * mxGetN(prhs[1]);

  const double* medium =
      two_way ? check_vector(prhs[2], 3, 3, "Argument 3 must be a vector of length 3!")
              : check_vector(prhs[2], 3, 2, "Argument 3 must be a vector of length 2!");
  const double dt = medium[0], rho = medium[1];
  check_sampling_period(dt, 3);
  if (!positive_finite(rho)) host_error("Argument 3 must hold a positive finite density RHO!");
  const double cp = two_way ? medium[2] : 0.0;
  if (two_way && !positive_finite(cp))
    host_error("Argument 3 must hold a positive finite sound speed CP!");

  // The columns of the result: H's, or HRX's when H is a single column. DELAY is held against
  // them, so HRX's shape is read here, before HRX itself is tested.
  const std::size_t no = two_way && h_cols == 1 ? mxGetN(prhs[4]) : h_cols;
  check_double(prhs[3], 4);
  const std::size_t d_rows = mxGetM(prhs[3]), d_cols = mxGetN(prhs[3]);
  const std::size_t nd = d_rows * d_cols;
  if (!(nd == 1 || (nd == no && (d_rows <= 1 || d_cols <= 1))))
    host_error(
        "Argument 4 must be a scalar or a vector with a length equal to the number of columns!");
  const double* delay = mxGetPr(prhs[3]);

  std::size_t ntrx = 0, rx_cols = 0;
  if (two_way) {
    check_double(prhs[4], 5);
    ntrx = mxGetM(prhs[4]);
    rx_cols = mxGetN(prhs[4]);
    if (rx_cols != 1 && rx_cols != h_cols && h_cols != 1)
      host_error("Argument 5 must have one column or as many columns as argument 1!");
  }

  // The result's rows follow the sizes in every case, also when a size is 0 (then every sample
  // is 0); each size is bounded first, so that their sum cannot wrap.
  const char* too_large = "The result would have more than 2147483647 rows or columns!";
  if (nt > INT32_LIMIT || nv > INT32_LIMIT || ntrx > INT32_LIMIT || no > INT32_LIMIT)
    host_error(too_large);
  const std::size_t rows = two_way ? nv + nt + ntrx + 2 : nt + nv + 1;
  if (rows > INT32_LIMIT) host_error(too_large);

  const std::int32_t m = static_cast<std::int32_t>(rows), n = static_cast<std::int32_t>(no);
  const std::int32_t nt32 = static_cast<std::int32_t>(nt), nv32 = static_cast<std::int32_t>(nv),
                     ntrx32 = static_cast<std::int32_t>(ntrx);
  // Without samples in H, V or HRX every sample is 0: the host's zeros are the result.
  const bool empty = nt == 0 || nv == 0 || (two_way && ntrx == 0);
  const OutputMatrix p(&plhs[0], m, n,
                       empty ? OutputMatrix::Fill::Host : OutputMatrix::Fill::ByColumns);
  if (nlhs > 1) {
    // DELAY's shape, which an empty DELAY may give more than 2147483647 rows or columns of.
    plhs[1] = mxCreateDoubleMatrix(d_rows, d_cols, mxREAL);
    double* t0 = mxGetPr(plhs[1]);
    const double shift = two_way ? 2 * dt : dt;
    for (std::size_t i = 0; i < nd; ++i) t0[i] = delay[i] - shift;
  }
  if (empty || n == 0) return;

  const double* h = mxGetPr(prhs[0]);
  const double* v = mxGetPr(prhs[1]);
  const Isa isa = best_isa();
  InterruptGuard guard(plain_guard_messages());
  if (!two_way) {
    const std::vector<double> s = first_difference(v, nv32, rho);
    const std::int32_t ns = static_cast<std::int32_t>(s.size());
    std::vector<double> work(conv_work_length(std::max(nt32, ns)));
    for (std::int32_t i = 0; i < n; ++i) {
      convolve(h + OutputMatrix::column_offset(i, nt32), nt32, s.data(), ns, p.column(i),
               work.data(), isa);
      if (interrupted()) break;
    }
  } else {
    // Each column is (s * H(:, i)) * HRX(:, i), the stencil's convolution with H first; a single
    // H column's is formed once, the same bits as it would be for every column.
    const std::vector<double> s = third_difference(v, nv32, dt, rho, cp);
    const std::int32_t ns = static_cast<std::int32_t>(s.size());
    const std::int32_t nmid = nv32 + nt32 + 3;
    const double* hrx = mxGetPr(prhs[4]);
    std::vector<double> mid(static_cast<std::size_t>(nmid));
    std::vector<double> work(conv_work_length(std::max({nt32, ns, nmid, ntrx32})));
    for (std::int32_t i = 0; i < n; ++i) {
      if (i == 0 || h_cols != 1)
        convolve(h + OutputMatrix::column_offset(h_cols == 1 ? 0 : i, nt32), nt32, s.data(), ns,
                 mid.data(), work.data(), isa);
      convolve(mid.data(), nmid, hrx + OutputMatrix::column_offset(rx_cols == 1 ? 0 : i, ntrx32),
               ntrx32, p.column(i), work.data(), isa);
      if (interrupted()) break;
    }
  }
  guard.finish();
}

}  // namespace vemba
