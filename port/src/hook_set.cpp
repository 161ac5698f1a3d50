// The hooks every run starts with: the frame-interpolation hooks. The other
// areas hand theirs over with set_port_hook before the game starts.
#include "qv/hook_set.h"
#include "qv/interp.h"

namespace qv {

void install_default_port_hooks() { install_interp_hooks(); }

}  // namespace qv
