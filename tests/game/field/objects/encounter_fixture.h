// An encounter object's process as the field objects' fixture builds it, with
// its object shown and its display-object list, for the tests of the encounter
// objects' start, the enemies and the encounter start.
#pragma once

#include <algorithm>
#include <vector>

#include "object_kit_fixture.h"
#include "sym/common.h"

namespace encounter_test {

using game::bits_f32;
using game::f32_bits;

class EncounterTest : public object_kit_test::ObjectKitTest {
protected:
    static constexpr uint32_t kList = 0x80600500;

    void SetUp() override {
        ObjectKitTest::SetUp();
        put8(kObject + 0x22, 1);
    }

    // Runs the routine mapped at a guest address with the process and the
    // object list, as the process run calls a handler.
    uint32_t handler(uint32_t vram) { return call(vram, {kProcess, kList}); }

    // The handlers the process was switched to, in order.
    std::vector<uint32_t> gotos(const testkit::Fake& f) const {
        std::vector<uint32_t> out;
        for (const auto& c : f.calls()) out.push_back(c.a[1]);
        return out;
    }

    uint16_t change_word() const { return get16(kAnimation + 0x78); }

    // Position of a guest routine in the call log, or -1.
    long log_index(uint32_t vram) const {
        const auto& log = call_log();
        const auto it = std::find(log.begin(), log.end(), vram);
        return it == log.end() ? -1 : static_cast<long>(it - log.begin());
    }
};

}  // namespace encounter_test
