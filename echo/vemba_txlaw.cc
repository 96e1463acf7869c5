// vemba_txlaw: not built yet.
#include "frame.h"

namespace vemba {

void vemba_txlaw_entry(int, mxArray*[], int, const mxArray*[]) { host_error("vemba_txlaw is not built yet"); }

}  // namespace vemba
