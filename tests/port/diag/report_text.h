// Reading report files in the diagnostics tests.
#pragma once

#include <string>

namespace diag_test {

// How many times `what` occurs in `text`.
inline size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

}  // namespace diag_test
