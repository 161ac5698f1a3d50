// A battle control process at a fixed address with one fake per routine it
// calls, made on first use, and the handler it chose last.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "sym/boot.h"
#include "testkit/guest.h"

namespace control_test {

inline constexpr uint32_t kProcess = 0x80300000;

class ControlProcessTest : public testkit::GameTest {
protected:
    // One fake per address for the whole test.
    testkit::Fake& fk(uint32_t vram) {
        for (auto& [addr, f] : fakes_) {
            if (addr == vram) return *f;
        }
        testkit::Fake& f = fake(vram);
        fakes_.push_back({vram, &f});
        return f;
    }

    // The handler that the last process_goto of the process chose, 0 for none.
    uint32_t next_handler() {
        uint32_t h = 0;
        for (const auto& c : fk(sym::process_goto).calls()) {
            if (c.a[0] == kProcess) h = c.a[1];
        }
        return h;
    }

    void step(uint32_t handler) { call(handler, {kProcess, 0}); }

private:
    std::vector<std::pair<uint32_t, testkit::Fake*>> fakes_;
};

}  // namespace control_test
