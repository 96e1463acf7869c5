// vemba_apodwin: one of the array apodization laws tabulated on n evenly spaced positions.
#include <cmath>
#include <cstdint>

#include "array.h"
#include "frame.h"

namespace vemba {
namespace {

// The apodization name is copied into a buffer of this size: names up to 39 characters.
constexpr std::size_t APOD_NAME_BUFFER = 40;

// The longest window made (128 MiB of weights): a mistyped length must not ask the host for more
// memory than it has.
constexpr double MAX_SAMPLES = 16777216;

}  // namespace

void vemba_apodwin_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_count(nrhs, nlhs, 3, 3, 1, "vemba_apodwin requires three input arguments!",
              "vemba_apodwin requires one output argument!");

  if (!mxIsChar(prhs[0])) host_error("Argument 1 must be a string");
  static const char* const names[] = {"off",    "ud",     "triangle", "gauss",
                                      "raised", "simply", "clamped"};
  // The law of each name; off consults none, ud is refused.
  static const std::int32_t methods[] = {-1,          APOD_UD,     APOD_TRIANGLE, APOD_GAUSS,
                                         APOD_RAISED, APOD_SIMPLY, APOD_CLAMPED};
  const int k = match_option(prhs[0], names, 7, APOD_NAME_BUFFER);
  if (k == 1) host_error(" 'ud'- (user defined) meaningless for this function!");
  if (k < 0) host_error("Unknown apodization level!");
  const bool apod_on = k != 0;
  const std::int32_t method = methods[k];

  // n truncated toward zero (NaN gives 0); below 0 is refused, and so is a length beyond
  // MAX_SAMPLES, infinity included.
  const double n_arg = check_scalar(prhs[1], 2, "Argument 2 must be a scalar!");
  const double truncated = std::isnan(n_arg) ? 0.0 : std::trunc(n_arg);
  if (!(truncated >= 0)) host_error("Argument 2 must be a positive integer!");
  if (truncated > MAX_SAMPLES) host_error("Argument 2 must be at most 16777216 (window samples)!");
  const std::int32_t n = static_cast<std::int32_t>(truncated);

  const double p = check_scalar(prhs[2], 3, "Argument 3 must be a scalar!");

  OutputMatrix w(&plhs[0], n, 1);
  // Off leaves the column at zero.
  if (!apod_on) return;
  // Sample i sits at x_i = (0.5 - i / n) * 2, from the rim x = 1 down to -1 + 2 / n, seen as an
  // element centre (x_i, 0) of an array of reference radius 1.
  double* column = w.column(0);
  for (std::int32_t i = 0; i < n; ++i) {
    const double x = (0.5 - static_cast<double>(i) / static_cast<double>(n)) * 2;
    apod_weight(true, method, i, nullptr, x, 0.0, 1.0, p, column[i]);
  }
}

}  // namespace vemba
