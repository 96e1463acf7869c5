// The arguments the rectangular piston's serial and threaded plug-ins share.
#pragma once

#include "rect_kernel.h"
#include "sir.h"

namespace vemba {

// Arguments 1 to 5 of vembarect and vembarect_p, tested in argument order.
SirArgs read_rect_args(const mxArray* const prhs[], RectParams& rect);

}  // namespace vemba
