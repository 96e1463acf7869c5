// vemba_txlaw: the firing delays and weights of every transmit of a focus, plane, diverging or
// single-element law, measured from the array's own aperture (transmit_laws.h).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "arrays.h"
#include "frame.h"
#include "transmit_laws.h"

namespace vemba {
namespace {

bool all_finite(const double* v, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k)
    if (!std::isfinite(v[k])) return false;
  return true;
}

constexpr std::size_t MAX_TRANSMITS = std::numeric_limits<std::int32_t>::max();

// PAR (argument 3) for the law, checked; n elements.
Transmits read_transmits(const mxArray* a, TransmitLaw law, std::int32_t n) {
  check_double(a, 3);
  const std::size_t rows = mxGetM(a), cols = mxGetN(a);
  const double* par = mxGetPr(a);
  Transmits t;
  t.law = law;
  t.par = par;
  switch (law) {
    case TransmitLaw::Focus:
    case TransmitLaw::Diverging:
      if (cols != 3 || rows > MAX_TRANSMITS || !all_finite(par, rows * cols))
        host_error("Argument 3 must be a (number of transmits) x 3 matrix of points!");
      t.count = static_cast<std::int32_t>(rows);
      break;
    case TransmitLaw::Plane: {
      if ((cols != 1 && cols != 2) || rows > MAX_TRANSMITS || !all_finite(par, rows * cols))
        host_error("Argument 3 must be a (number of transmits) x 1 or x 2 matrix of angles!");
      t.count = static_cast<std::int32_t>(rows);
      t.columns = static_cast<std::int32_t>(cols);
      double dir[3];
      for (std::size_t k = 0; k < rows; ++k)
        if (!plane_direction(par[k], cols == 2 ? par[rows + k] : 0.0, dir))
          host_error("Argument 3 must hold angles whose sines have squares summing to at most 1!");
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
      for (std::size_t k = 0; valid && k < count; ++k)
        valid = par[k] >= 1 && par[k] <= n && par[k] == std::floor(par[k]);
      if (!valid)
        host_error("Argument 3 must hold element numbers from 1 to the number of elements!");
      t.count = static_cast<std::int32_t>(count);
      break;
    }
  }
  return t;
}

}  // namespace

void vemba_txlaw_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_count(nrhs, nlhs, 4, 5, 2, "vemba_txlaw requires 4 or 5 input arguments!",
              "Too many output arguments for vemba_txlaw!");

  const ElementCentres c =
      read_centres(prhs[0], 1, "Argument 1 must be a (number of array elements) x 3 matrix!");
  // The x, y and z columns lie one after the other.
  if (!all_finite(c.x, 3 * static_cast<std::size_t>(c.n)))
    host_error("Argument 1 must hold finite element centres!");

  if (!mxIsChar(prhs[1])) host_error("Argument 2 must be a string");
  static const char* const names[] = {"focus", "plane", "diverging", "single"};
  static const TransmitLaw laws[] = {TransmitLaw::Focus, TransmitLaw::Plane, TransmitLaw::Diverging,
                                     TransmitLaw::Single};
  const int k = match_option(prhs[1], names, 4);
  if (k < 0) host_error("Unknown transmit law! (focus, plane, diverging or single)");
  const TransmitLaw law = laws[k];

  const Transmits t = read_transmits(prhs[2], law, c.n);

  const double cp = check_scalar(prhs[3], 4, "Argument 4 must be a positive finite sound speed!");
  if (!(cp > 0 && std::isfinite(cp)))
    host_error("Argument 4 must be a positive finite sound speed!");

  const double* weights = nullptr;
  if (nrhs == 5) {
    const mxArray* a = prhs[4];
    check_double(a, 5);
    const std::size_t rows = mxGetM(a), cols = mxGetN(a);
    // Any vector shape; with no elements, [] too.
    if (rows * cols != static_cast<std::size_t>(c.n) || (rows > 1 && cols > 1) ||
        !all_finite(mxGetPr(a), rows * cols))
      host_error("Argument 5 must be a vector with one weight per element!");
    weights = mxGetPr(a);
  }

  double o[3];
  if (law != TransmitLaw::Single && !aperture_centre(c, weights, o))
    host_error("The aperture has no element of non-zero weight!");

  const OutputMatrix tau(&plhs[0], c.n, t.count);
  double* w = nullptr;
  if (nlhs >= 2) w = OutputMatrix(&plhs[1], c.n, t.count).column(0);
  transmit_laws(c, t, cp, weights, tau.column(0), w);
}

}  // namespace vemba
