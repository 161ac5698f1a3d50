// The port's QV_ switches: environment variables that turn a feature on.
// A switch is set when the variable is present, not empty and its first
// character is not '0'.
#pragma once

#include <atomic>

namespace qv {

// True when the environment variable is present, not empty and its first
// character is not '0'.
bool env_switch_set(const char* name);
// True when the environment variable exists at all (even empty or "0").
bool env_switch_present(const char* name);

// A switch read on first use and kept. `present` switches count as on
// whenever the variable exists; the others follow env_switch_set. reset()
// makes the next use read the environment again (tests).
class EnvSwitch {
public:
    constexpr explicit EnvSwitch(const char* name, bool present = false) : name_(name), present_(present) {}
    bool on();
    void reset() { value_.store(-1, std::memory_order_release); }

private:
    const char* name_;
    bool present_;
    std::atomic<int> value_{-1};
};

}  // namespace qv
