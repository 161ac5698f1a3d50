#include "runtime_state.h"

namespace dirura::detail {

RuntimeState g_runtime;

}  // namespace dirura::detail

namespace dirura::mods {

ModContext& mod_context() { return detail::g_runtime.mod_context; }
std::mutex& mods_mutex() { return detail::g_runtime.mods_mutex; }

}  // namespace dirura::mods
