// vemba_txlaw: the firing delays and weights of every transmit of a focus, plane, diverging or
// single-element law, measured from the array's own aperture (transmit_laws.h).
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "arrays.h"
#include "frame.h"
#include "transmit_laws.h"

namespace vemba {

void vemba_txlaw_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_count(nrhs, nlhs, 4, 5, 2, "vemba_txlaw requires 4 or 5 input arguments!",
              "Too many output arguments for vemba_txlaw!");

  const ElementCentres c =
      read_centres(prhs[0], 1, "Argument 1 must be a (number of array elements) x 3 matrix!");
  // The x, y and z columns lie one after the other.
  if (!all_finite_values(c.x, 3 * static_cast<std::size_t>(c.n)))
    host_error("Argument 1 must hold finite element centres!");

  const TransmitLaw law = read_transmit_law(prhs[1], 2);
  const Transmits t = read_transmits(prhs[2], 3, law, c.n);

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
        !all_finite_values(mxGetPr(a), rows * cols))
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
