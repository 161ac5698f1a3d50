// Environment switches of the operating-system layer, each read once where
// the caller caches it, and the counters that cap repeated reports.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hostos/platform/platform.h"

namespace hostos::env {

// True when the variable is set (any value, even empty).
inline bool is_set(const char* name) { return hostos::platform::get_env(name) != nullptr; }
// True when set and non-empty.
inline bool non_empty(const char* name) {
    const char* v = hostos::platform::get_env(name);
    return v && *v;
}
inline bool equals(const char* name, const char* value) {
    const char* v = hostos::platform::get_env(name);
    return v && std::strcmp(v, value) == 0;
}
inline std::string value(const char* name) {
    const char* v = hostos::platform::get_env(name);
    return v ? v : "";
}
// Decimal integer, or `fallback` when unset, empty or not a number.
inline long long integer(const char* name, long long fallback) {
    const char* v = hostos::platform::get_env(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    long long r = std::strtoll(v, &end, 10);
    return end == v ? fallback : r;
}

// QV_VERBOSE, read once.
inline bool verbose() {
    static const bool on = is_set("QV_VERBOSE");
    return on;
}

}  // namespace hostos::env

namespace hostos {

// Lets `limit` reports through, counting every attempt.
class ReportCap {
public:
    explicit constexpr ReportCap(uint32_t limit) : limit_(limit) {}
    bool take() { return count_.fetch_add(1, std::memory_order_relaxed) < limit_; }
    void reset() { count_.store(0); }

private:
    uint32_t limit_;
    std::atomic<uint32_t> count_{0};
};

// Lets one report through per task type (types 0..63; later types never).
class OncePerType {
public:
    bool first(uint32_t type) {
        if (type >= 64) return false;
        const uint64_t bit = uint64_t{1} << type;
        return (seen_.fetch_or(bit, std::memory_order_relaxed) & bit) == 0;
    }

private:
    std::atomic<uint64_t> seen_{0};
};

}  // namespace hostos
