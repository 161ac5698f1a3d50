// What the text tests share: a text as the NUL-terminated bytes the game reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace text_rig {

inline std::vector<uint8_t> c_string(const std::string& s) {
    std::vector<uint8_t> bytes(s.begin(), s.end());
    bytes.push_back(0);
    return bytes;
}

}  // namespace text_rig
