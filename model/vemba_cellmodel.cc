// vemba_cellmodel: reads or sets the process-wide cell model of the discretised SIR plug-ins, in
// the manner of the host's own settings: without an argument the current name, with one the
// previous name (when an output is asked for) after setting the new one.
#include "cell_model.h"
#include "frame.h"

namespace vemba {

void vemba_cellmodel_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_count(nrhs, nlhs, 0, 1, 1, "vemba_cellmodel takes at most one input argument!",
              "vemba_cellmodel requires at most one output argument!");
  const CellModel old = cell_model_setting();
  if (nrhs == 1) {
    if (!mxIsChar(prhs[0])) host_error("Argument 1 must be a string");
    // Exact and case-sensitive, like every option of the toolbox.
    static const char* const names[] = {"point", "footprint", "exact"};
    static const CellModel models[] = {CellModel::Point, CellModel::Footprint, CellModel::Exact};
    const int k = match_option(prhs[0], names, 3);
    if (k < 0) host_error("Unknown cell model! (point, footprint or exact)");
    set_cell_model(models[k]);
  }
  // A host setting answers a bare query even without an output (as ans), but a setting call
  // returns the previous value only when asked for it.
  if (nlhs == 1 || nrhs == 0) plhs[0] = mxCreateString(cell_model_name(old));
}

}  // namespace vemba
