// vemba_envelope: not built yet.
#include "frame.h"

namespace vemba {

void vemba_envelope_entry(int, mxArray*[], int, const mxArray*[]) { host_error("vemba_envelope is not built yet"); }

}  // namespace vemba
