// A sweep over distances, gauges, clocks and attacks that checks each enemy
// module writes nothing outside its side's input record, its move fields, its
// two processes' work areas, the kind action's result and the few record and
// model bytes the modules keep state in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "all_modules.h"
#include "module_fixture.h"
#include "testkit/registered.h"

namespace {

using namespace enemy_module_test;

// One situation of the sweep.
struct Situation {
    float distance;
    bool low_gauge;
    int16_t power;
    uint32_t clock;
    bool attacked;
    uint8_t substate;
};

class EnemyModuleWritesTest : public ModuleTest {
protected:
    static constexpr uint32_t kDispatcher = 0x80302000;
    static constexpr uint32_t kModelAnimA = 0x80302400, kModelAnimB = 0x80302800;

    void SetUp() override {
        ModuleTest::SetUp();
        // The rest of what the modules call, answering harmless values.
        fake(sym::angle_atan2).does([](uint8_t*, MipsContext* c) { c->f0.fl = 0.5f; });
        fake(sym::random_below).returns(1);
        fake(sym::battle::battle_kind_action_mark);
        fake(sym::battle::battle_actor_circle_step_near);
        fake(sym::battle::battle_kind_action_aim);
        fake(sym::battle::battle_fighter_faces_axis).returns(1);
    }

    void put_situation(const Situation& s) {
        distance(s.distance);
        if (s.low_gauge) put16(own + rec::kHp, 90);
        put16(own + rec::kPower, static_cast<uint16_t>(s.power));
        put16(own + rec::kPowerMax, 300);
        put32(kSteer + em::kAiClock, s.clock);
        put8(kSteer + em::kAiSubstate, s.substate);
        put8(kSteer + em::kAiEngaged, s.substate != 0 ? 1 : 0);
        if (s.attacked) {
            put32(other + rec::kFlags, get32(other + rec::kFlags) | rec::kFlagEndPoseMask);
            put8(other + em::kOpponentStage, 5);
        }
        put32(kFighterA + 0x5C, kModelAnimA);
        put32(kFighterB + 0x5C, kModelAnimB);
        for (uint32_t d : {0u, 1u, 2u, 0u, 1u, 3u}) draws.push_back(d);
    }

    // What a module may write, for the side under test: its input record, the
    // move fields, both processes' work areas, the kind action's result, the
    // step request, the kind action's step, the mark byte and the model's body
    // mode. The record's state byte +0x32 is checked bit by bit apart.
    std::vector<std::pair<uint32_t, uint32_t>> allowed(const Module& m) const {
        const uint32_t model = own == sym::combatant_a ? kModelAnimA : kModelAnimB;
        std::vector<std::pair<uint32_t, uint32_t>> r = {
            {input, input + em::kInputSize},
            {own + rec::kActionState, own + rec::kMoveIndex + 1},
            {kSteer + 0x90, kSteer + 0xB4},
            {kChoice + 0x90, kChoice + 0xB4},
            {kDispatcher + em::kKindActionResult, kDispatcher + em::kKindActionResult + 1},
            {own + 0x328, own + 0x32C},
            {own + em::kKindActionStep, own + em::kKindActionStep + 1},
            {own + 0x391, own + 0x392},
            {model + 0x9C, model + 0x9D},
            {kStackTop - kStackSize, kStackTop},
        };
        // The modules of files 78 to 98 also keep the record's move word, its
        // step and mark words and two more bytes (+0x33 is checked bit by bit).
        if (m.file >= 78) {
            r.push_back({own + 0x2D4, own + 0x2D5});
            r.push_back({own + 0x44, own + 0x46});
            r.push_back({own + 0x390, own + 0x391});
            r.push_back({own + 0x393, own + 0x394});
        }
        // File 72 turns its close-range pattern in the byte past its section.
        if (m.file == 72) r.push_back({sym::enemy72::ai_pattern_offset, sym::enemy72::ai_pattern_offset + 1});
        // File 86 counts its openings in a byte of its own data.
        if (m.file == 86) r.push_back({sym::enemy86::enemy_module_counter, sym::enemy86::enemy_module_counter + 1});
        return r;
    }

    // Runs every entry of m once over the situation, a few frames of the two
    // states, a skipped turn and the kind action's cycle; answers what it wrote
    // where it may not.
    std::vector<uint32_t> stray_writes(const Module& m) {
        const uint32_t state_byte = own + em::kStateByte, stance_byte = state_byte + 1;
        const uint8_t state_before = get8(state_byte), stance_before = get8(stance_byte);
        const auto before = snapshot({{0x80000000u, 0x80400000u}});  // the console's base memory
        call(m.spawn, {kSteer});
        call(m.spawn_alt, {kChoice});
        for (int frame = 0; frame < 6; ++frame) {
            call(m.alt_state, {kChoice});
            steer();
            put32(kSteer + em::kAiClock, get32(kSteer + em::kAiClock) + 1);
        }
        put8(kChoice + em::kAiChoiceGate, em::kGateChoose);
        call(m.alt_state, {kChoice});
        call(m.react, {kChoice, own, other});
        for (int step = 0; step < 4; ++step) call(m.kind_action, {kDispatcher, own});
        std::vector<uint32_t> stray;
        for (uint32_t a : before.changed_outside(rdram(), allowed(m))) {
            if (a == state_byte && ((get8(a) ^ state_before) & ~3u) == 0) continue;                       // bits 0-1
            if (m.file >= 78 && a == stance_byte && ((get8(a) ^ stance_before) & ~0x18u) == 0) continue;  // bits 3-4
            stray.push_back(a);
        }
        return stray;
    }

    void sweep(const Module& m) {
        const Situation situations[] = {
            {100.0f, false, 0, 0, false, 0},   {100.0f, false, 300, 5, false, 0},  {60.0f, true, 40, 9, false, 0},
            {40.0f, false, 75, 31, true, 0},   {25.0f, true, 300, 0x1F, false, 0}, {17.0f, false, 100, 64, true, 1},
            {12.0f, false, 71, 300, false, 1}, {12.0f, false, 100, 301, false, 2}, {8.0f, true, 100, 7, false, 3},
            {5.0f, false, 300, 1000, true, 4}, {5.0f, true, 0, 33, true, 5},       {3.0f, false, 50, 0x3F, false, 6},
        };
        // Each situation once, the sides taking turns.
        bool a = false;
        for (const Situation& s : situations) {
            a = !a;
            reset();
            side(a);
            testkit::install_registered_functions(*m.section);
            main_state = m.main_state;
            put_situation(s);
            put8(own + em::kStateByte, 0xA2);  // bits above the two-bit state must stay
            const std::vector<uint32_t> stray = stray_writes(m);
            if (!stray.empty()) {
                ADD_FAILURE() << "file " << m.file << " side " << (a ? "A" : "B") << " distance " << s.distance
                              << " clock " << s.clock << ": " << stray.size() << " stray byte(s), first at " << std::hex
                              << stray.front() << " (own record +" << stray.front() - own << ")";
                return;
            }
        }
    }
};

TEST_F(EnemyModuleWritesTest, ModulesWriteOnlyTheirInputMovesAndWorkAreas) {
    for (const Module& m : kModules) sweep(m);
}

}  // namespace
