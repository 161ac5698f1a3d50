// The door fixture of the main segment's doors with the services that the
// doors' callbacks call faked and logged in order ("play 32", "chan 27",
// "once 57", "cmd 1692 1 0", "set 7", "clear 647", "test 5", "row <door> 2"),
// event flags kept in a set that the faked set, clear and test share, and the
// location number.
#pragma once

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../main/doors/door_fixture.h"

namespace door_callback_test {

class DoorCallbackTest : public door_test::DoorTest {
protected:
    void SetUp() override {
        DoorTest::SetUp();
        logged(sym::sound_play, "play", 1);
        logged(sym::sound_play_channel, "chan", 1);
        logged(sym::field::field_sound_play_if_idle, "once", 1);
        logged(sym::field::field_sound_command, "cmd", 3);
        logged(sym::event_flag_set, "set", 1, [this](MipsContext* c) { flags.insert(c->r4 & 0xFFFF); });
        logged(sym::event_flag_clear, "clear", 1, [this](MipsContext* c) { flags.erase(c->r4 & 0xFFFF); });
        logged(sym::event_flag_test, "test", 1,
               [this](MipsContext* c) { c->r2 = flags.count(c->r4 & 0xFFFF) != 0 ? 0x10 : 0; });
        // The row set as the door family does it: row, phase 0, progress 0.0.
        logged(sym::door_set_kind, "row", 2, [this](MipsContext* c) {
            const uint32_t door = static_cast<uint32_t>(c->r4);
            put8(door + 0x90, static_cast<uint8_t>(c->r5));
            put8(door + 0x93, 0);
            putf(door + 0x94, 0.0f);
        });
        logged(sym::model_bind_word40, "bind", 3);
        fake(sym::model_table_entry_address).does([](uint8_t*, MipsContext* c) {
            c->r2 = static_cast<int32_t>(entry_address(c->r4 & 0xFFFF, c->r5 & 0xFFFF));
        });
        fake(sym::location_number_get).does([this](uint8_t*, MipsContext* c) { c->r2 = location; });
    }

    // Fakes a service whose calls are logged with their first n arguments,
    // then runs its body (if any).
    testkit::Fake& logged(uint32_t vram, const char* label, unsigned n,
                          std::function<void(MipsContext*)> body = nullptr) {
        return fake(vram).does([this, label, n, body](uint8_t*, MipsContext* c) {
            record(label, c, n);
            if (body) body(c);
        });
    }
    void record(const char* label, MipsContext* c, unsigned n) {
        std::ostringstream s;
        s << label;
        for (unsigned i = 0; i < n; i++) s << ' ' << static_cast<uint32_t>(c->gprs()[4 + i]);
        log.push_back(s.str());
    }

    // The address the faked model table gives an entry.
    static uint32_t entry_address(uint32_t table, uint32_t entry) { return 0x80400000 + (table << 8) + entry; }

    // Runs a callback on the door with the given side byte and answers the log.
    std::vector<std::string> run_side(uint32_t vram, uint8_t side) {
        log.clear();
        put8(kDoor + 0x92, side);
        run_door(vram);
        return log;
    }

    std::vector<std::string> log;
    std::set<uint32_t> flags;
    uint32_t location = 0;
};

using Calls = std::vector<std::string>;
using game::f32_bits;

}  // namespace door_callback_test
