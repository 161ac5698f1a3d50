#include "qv/env_switch.h"

#include "hostos/platform/platform.h"

namespace qv {

bool env_switch_set(const char* name) {
    const char* v = hostos::platform::get_env(name);
    return v != nullptr && v[0] != '\0' && v[0] != '0';
}

bool env_switch_present(const char* name) { return hostos::platform::get_env(name) != nullptr; }

bool EnvSwitch::on() {
    int v = value_.load(std::memory_order_acquire);
    if (v < 0) {
        v = (present_ ? env_switch_present(name_) : env_switch_set(name_)) ? 1 : 0;
        value_.store(v, std::memory_order_release);
    }
    return v == 1;
}

}  // namespace qv
