// The set-up the battle-core fighter fixtures share: two fighter processes in
// synthetic guest memory, the live one (side A, record combatant_a) and its
// opponent (side B, combatant_b), each linked to the records a fixture gives;
// both records up; and helpers for flag-word fields, the handler a process was
// sent to, the frame-count identity and a table of recording fakes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "main/combatant/combatant_record.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace battle_core_test {

// A fighter process and what it points at; a zero address is left unlinked.
struct FighterLinks {
    uint32_t process;
    uint32_t node = 0;    // process + 0x5C: its model record (animation node)
    uint32_t object = 0;  // process + 0x24: its first display object
    uint32_t root = 0;    // object + 0x2C: the object's root model
    uint32_t pad = 0;     // process + 0x68: its pad record
    uint32_t list = 0;    // a part list whose first entry is the object
};

class TwoFighterTest : public testkit::GameTest {
protected:
    // Maps the registered routines, makes `fighter` the live process and
    // `opponent` its opponent, and writes both processes' links.
    void place_fighters(const FighterLinks& fighter, const FighterLinks& opponent) {
        load_registered_functions();
        put32(game::combatant::kLivePtr, fighter.process);
        put32(game::combatant::kOpponentFighterPtr, opponent.process);
        for (const FighterLinks* f : {&fighter, &opponent}) {
            if (f->node) put32(f->process + 0x5C, f->node);
            if (f->object) put32(f->process + 0x24, f->object);
            if (f->root) put32(f->object + 0x2C, f->root);
            if (f->pad) put32(f->process + 0x68, f->pad);
            if (f->list) put32(f->list, f->object);
        }
    }
    // Both fighters' records up (100 hit points).
    void records_up() {
        put16(sym::combatant_a + game::combatant::kHp, 100);
        put16(sym::combatant_b + game::combatant::kHp, 100);
    }

    // A fresh fixture for the next case of a table.
    void fresh() {
        TearDown();
        SetUp();
    }

    // frame_count_scale hands frame counts back unchanged: whole frames at
    // speed 1.0 are their own frame indices.
    testkit::Fake& fake_frame_identity() {
        return fake(sym::frame_count_scale).does([](uint8_t*, MipsContext* c) { c->r2 = c->r4 & 0xFFFF; });
    }

    // The handler the last call of `go` (a process_goto fake) installed for
    // `process`, 0 when none.
    static uint32_t last_handler(const testkit::Fake& go, uint32_t process) {
        uint32_t h = 0;
        for (const auto& c : go.calls())
            if (c.a[0] == process) h = c.a[1];
        return h;
    }

    // A field of a record's flag word.
    void set_flag_field(uint32_t record, uint32_t mask, uint32_t shift, uint32_t v) {
        const uint32_t a = record + game::combatant::kFlags;
        put32(a, (get32(a) & ~mask) | ((v << shift) & mask));
    }
    uint32_t flag_field(uint32_t record, uint32_t mask, uint32_t shift) const {
        return (get32(record + game::combatant::kFlags) & mask) >> shift;
    }

    // Registers fresh fakes that only record their calls (two stack words
    // each), kept by address; a test may set results on them.
    void fake_all(std::initializer_list<uint32_t> vrams) {
        for (uint32_t a : vrams) fakes_[a] = &fake(a).records_stack(2);
    }
    testkit::Fake& faked(uint32_t vram) {
        auto it = fakes_.find(vram);
        if (it == fakes_.end()) {
            ADD_FAILURE() << std::hex << vram << " is not faked";
            return *fakes_.begin()->second;
        }
        return *it->second;
    }
    size_t calls_of(uint32_t vram) { return faked(vram).count(); }
    // The fake calls since the mark, in order, that are one of the given routines.
    std::vector<uint32_t> calls_among(std::initializer_list<uint32_t> vrams) const {
        std::vector<uint32_t> out;
        for (size_t i = log_mark_; i < call_log().size(); i++)
            for (uint32_t v : vrams)
                if (call_log()[i] == v) out.push_back(v);
        return out;
    }
    // Calls logged so far no longer count for calls_among.
    void mark_calls() { log_mark_ = call_log().size(); }

private:
    std::map<uint32_t, testkit::Fake*> fakes_;
    size_t log_mark_ = 0;
};

}  // namespace battle_core_test
