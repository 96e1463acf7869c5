// vemba_timewin: not built yet.
#include "frame.h"

namespace vemba {

void vemba_timewin_entry(int, mxArray*[], int, const mxArray*[]) { host_error("vemba_timewin is not built yet"); }

}  // namespace vemba
