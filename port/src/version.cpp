#include "qv/startup.h"

namespace qv {

const std::string& get_port_version_string() {
    static const std::string version = std::to_string(0) + "." + std::to_string(7) + "." + std::to_string(3);
    return version;
}

}  // namespace qv
