#include "qv/runtime_callbacks.h"
#include "qv/startup.h"

namespace qv {

const std::string& get_port_version_string() {
    static const std::string version = std::to_string(0) + "." + std::to_string(7) + "." + std::to_string(3);
    return version;
}

const char* version_string() { return get_port_version_string().c_str(); }

}  // namespace qv
