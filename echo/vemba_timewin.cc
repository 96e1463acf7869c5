// vemba_timewin: the DELAY per observation point and the NT that hold every arrival from a
// transducer or an array fired with element delays (windows.h).
#include <cmath>
#include <vector>

#include "aperture.h"
#include "frame.h"

namespace vemba {

// Turns the distances between observation points and element surfaces into one sample window per
// point. The arguments are checked first, then the firing ranges and the bounds of one element
// centred at the origin are formed once and reused. For each point, every firing element widens a
// shared first and last arrival, which arrival_window rounds out to whole samples. The window's
// start becomes that point's delay, and the longest window becomes NT.
void vemba_timewin_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 6 || nrhs > 8) host_error("vemba_timewin requires 6 to 8 input arguments!");
  if (nlhs > 3) host_error("Too many output arguments for vemba_timewin!");
  const std::int32_t no = check_points(
      prhs[0], 1, "Argument 1 must be a (number of observation points) x 3 matrix!");
  Aperture ap;
  ap.shape = read_shape(prhs[1], 2, true, "Unknown element shape!");
  read_geometry(prhs[2], 3, ap);
  read_aperture_centres(prhs[3], 4, true,
                        "Argument 4 must be a (number of array elements) x 3 matrix!", ap);
  const double* s = check_vector(prhs[4], 5, 3, "Argument 5 must be a vector of length 3!");
  const double dx = s[0], dy = s[1], dt = s[2];
  // Written as a negated test so that NaN sizes are refused too.
  if (!(dx > 0 && dy > 0 && std::isfinite(dx) && std::isfinite(dy)))
    host_error("Argument 5 must hold positive finite cell sizes dx and dy!");
  check_sampling_period(dt, 5);
  const double cp = check_scalar(prhs[5], 6, "Argument 6 must be a positive finite sound speed!");
  if (!(cp > 0 && std::isfinite(cp))) host_error("Argument 6 must be a positive finite sound speed!");
  const Firing f =
      read_firing(nrhs > 6 ? prhs[6] : nullptr, 7, nrhs > 7 ? prhs[7] : nullptr, 8, ap.n);

  std::vector<FiringRange> fire(static_cast<std::size_t>(ap.n));
  firing_ranges(f, fire.data());
  const CellBounds box = cell_bounds(window_surface(ap.shape, ap.g, dx, dy));
  const OutputMatrix delay(&plhs[0], no, 1);
  double* d = delay.column(0);
  double* counts = nullptr;
  if (nlhs == 3) counts = OutputMatrix(&plhs[2], no, 1).column(0);
  std::int64_t nt = 0;
  const std::size_t n = static_cast<std::size_t>(no);
  const double* p = mxGetPr(prhs[0]);
  for (std::int32_t j = 0; j < no; ++j) {
    const std::size_t k = static_cast<std::size_t>(j);
    Arrivals a;
    for (std::int32_t i = 0; i < ap.n; ++i) {
      const FiringRange& r = fire[static_cast<std::size_t>(i)];
      // An empty firing range adds no arrivals; a point that receives none keeps a zero window, so
      // its delay and count are 0.
      if (r.first > r.last) continue;
      add_element_arrivals(box, p[k], p[n + k], p[2 * n + k], ap.centre(i, 0), ap.centre(i, 1),
                           ap.centre(i, 2), r.first, r.last, cp, a);
    }
    SampleWindow w;
    // With origin 0 the delays are whole multiples of dt. For dt = 0.5 and arrivals from 10.2 to
    // 11.6, the floors are 20 and 23, so first = 18, count = 8 and the delay is 9.
    if (!arrival_window(a, 0, dt, w) || w.count > INT32_MAX)
      host_error("The window holds more than 2147483647 samples!");
    d[k] = static_cast<double>(w.first) * dt;
    if (counts) counts[k] = static_cast<double>(w.count);
    // The maximum is taken so that one row count holds every point's window.
    if (w.count > nt) nt = w.count;
    if ((j & 1023) == 1023) raise_host_interrupt();
  }
  if (nlhs >= 2) {
    plhs[1] = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxGetPr(plhs[1])[0] = static_cast<double>(nt);
  }
}

}  // namespace vemba
