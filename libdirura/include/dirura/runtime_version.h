// The project version that the host hands to the runtime.
#pragma once

#include <cstdint>
#include <string>

namespace dirura {

struct ProjectVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;
    std::string suffix;
};

// Parses "major.minor.patch" (each all digits, at most 16 bits) with an
// optional suffix starting with "+" or "-", kept whole. False when malformed.
bool parse_version_string(const std::string& text, ProjectVersion& out);

// The version the host handed to dirura::start (all zero before).
ProjectVersion get_project_version();
void set_project_version(const ProjectVersion& version);

}  // namespace dirura
