// vemba_das_p: not built yet.
#include "frame.h"

namespace vemba {

void vemba_das_p_entry(int, mxArray*[], int, const mxArray*[]) { host_error("vemba_das_p is not built yet"); }

}  // namespace vemba
