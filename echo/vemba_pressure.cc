// vemba_pressure: not built yet.
#include "frame.h"

namespace vemba {

void vemba_pressure_entry(int, mxArray*[], int, const mxArray*[]) { host_error("vemba_pressure is not built yet"); }

}  // namespace vemba
