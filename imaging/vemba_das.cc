// vemba_das: not built yet.
#include "frame.h"

namespace vemba {

void vemba_das_entry(int, mxArray*[], int, const mxArray*[]) { host_error("vemba_das is not built yet"); }

}  // namespace vemba
