// Every enemy module at once: the bodies its six entries reach once its file
// is loaded (the template's shared spawns and kind actions where the module
// holds them, its own functions otherwise), loads of one module after another
// at their common address, and a sweep over distances, gauges, clocks and
// attacks that checks each module writes nothing outside its side's input
// record, its move fields, its two processes' work areas, the kind action's
// result and the few record bytes the modules keep state in.
#include <gtest/gtest.h>

#include <vector>

#include "../../port/code_loads_fixture.h"
#include "dirura/lookup.h"
#include "game/registration.h"
#include "module_fixture.h"
#include "qv/hook_set.h"
#include "sym/enemy_modules.h"
#include "testkit/registered.h"

namespace {

using namespace enemy_module_test;
using code_loads_test::registered_body;

// How a module's spawn and kind action entries are bodied.
enum class Spawn { Plain, Aimed, Own };
enum class Kind { A, B, C, D, Own };

struct Module {
    uint32_t file;
    const game::SectionInfo* section;
    uint32_t spawn, main_state, react, spawn_alt, alt_state, kind_action;
    Spawn spawn_body;
    Kind kind_body;
};

#define QV_MODULE(n, spawn, kind)                                                                                    \
    Module {                                                                                                         \
        n, &game::sections::file_##n, sym::enemy##n::enemy_module_spawn, sym::enemy##n::enemy_module_main_state,     \
            sym::enemy##n::enemy_module_react, sym::enemy##n::enemy_module_spawn_alt,                                \
            sym::enemy##n::enemy_module_alt_state, sym::enemy##n::enemy_module_kind_action, Spawn::spawn, Kind::kind \
    }

const Module kModules[] = {
    QV_MODULE(58, Plain, D),
};

#undef QV_MODULE

dirura::GuestFn* shared_spawn(const Module& m) {
    namespace em = game::enemy_modules;
    // Every plain spawn goes to the main state at the module's second entry,
    // the aimed one to a main state four words further on.
    switch (m.spawn_body) {
        case Spawn::Plain: return &em::spawn_body<sym::enemy58::enemy_module_main_state>;
        case Spawn::Aimed: return &em::spawn_body_aimed<sym::enemy58::enemy_module_main_state + 0xC>;
        case Spawn::Own: return nullptr;
    }
    return nullptr;
}

dirura::GuestFn* shared_kind_action(const Module& m) {
    namespace em = game::enemy_modules;
    switch (m.kind_body) {
        case Kind::A: return &em::kind_action_a;
        case Kind::B: return &em::kind_action_b;
        case Kind::C: return &em::kind_action_c;
        case Kind::D: return &em::kind_action_d;
        case Kind::Own: return nullptr;
    }
    return nullptr;
}

class EnemyModulesLoadedTest : public ::testing::Test {
protected:
    void SetUp() override {
        dirura::reset_lookup_for_tests();
        qv::reset_code_loads_for_tests();
        code_loads_test::install_sections(table_, {});
    }
    void TearDown() override {
        dirura::reset_lookup_for_tests();
        qv::reset_code_loads_for_tests();
    }

    // After loading m's file, each entry reaches the body m registers there,
    // which is the template's shared body where m holds one.
    void expect_loaded(const Module& m) {
        const uint32_t entries[] = {m.spawn, m.main_state, m.react, m.spawn_alt, m.alt_state, m.kind_action};
        for (uint32_t e : entries) {
            dirura::GuestFn* own = registered_body(*m.section, e);
            ASSERT_NE(own, nullptr) << "file " << m.file << " " << std::hex << e;
            EXPECT_EQ(dirura::lookup_mapped(e), own) << "file " << m.file << " " << std::hex << e;
        }
        if (dirura::GuestFn* s = shared_spawn(m)) EXPECT_EQ(registered_body(*m.section, m.spawn), s) << m.file;
        if (dirura::GuestFn* k = shared_kind_action(m))
            EXPECT_EQ(registered_body(*m.section, m.kind_action), k) << m.file;
    }

    game::SectionTable table_;
};

TEST_F(EnemyModulesLoadedTest, EachFileBringsItsOwnAndTheSharedBodies) {
    for (const Module& m : kModules) {
        qv::on_code_file_loaded(m.file, m.section->ram);
        expect_loaded(m);
    }
}

TEST_F(EnemyModulesLoadedTest, LoadingOneModuleAfterAnotherSwitchesEveryEntry) {
    // Forward, backward, and every module after every other.
    std::vector<const Module*> order;
    for (const Module& m : kModules) order.push_back(&m);
    for (auto it = std::rbegin(kModules); it != std::rend(kModules); ++it) order.push_back(&*it);
    for (const Module& a : kModules)
        for (const Module& b : kModules) {
            order.push_back(&a);
            order.push_back(&b);
        }
    for (const Module* m : order) {
        qv::on_code_file_loaded(m->file, m->section->ram);
        expect_loaded(*m);
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(EnemyModuleBodies, OwnFunctionsAreNotSharedBetweenModules) {
    for (const Module& a : kModules)
        for (const Module& b : kModules) {
            if (a.file >= b.file) continue;
            for (uint32_t e : {a.main_state, a.react, a.spawn_alt, a.alt_state}) {
                dirura::GuestFn* fa = registered_body(*a.section, e);
                for (uint32_t f : {b.main_state, b.react, b.spawn_alt, b.alt_state})
                    EXPECT_NE(fa, registered_body(*b.section, f)) << a.file << " " << b.file;
            }
        }
}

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

    // What a module may write, for the side under test.
    std::vector<std::pair<uint32_t, uint32_t>> allowed(const Module& m) const {
        const uint32_t model = own == sym::combatant_a ? kModelAnimA : kModelAnimB;
        std::vector<std::pair<uint32_t, uint32_t>> r = {
            {input, input + em::kInputSize},
            {own + rec::kActionState, own + rec::kMoveIndex + 1},
            {kSteer + 0x90, kSteer + 0xB4},
            {kChoice + 0x90, kChoice + 0xB4},
            {kDispatcher + em::kKindActionResult, kDispatcher + em::kKindActionResult + 1},
            {own + em::kStateByte, own + em::kStateByte + 1},
            {own + 0x328, own + 0x32B},
            {own + em::kKindActionStep, own + em::kKindActionStep + 1},
            {own + 0x391, own + 0x392},
            {model + 0x9C, model + 0x9D},
        };
        (void)m;
        return r;
    }

    void sweep(const Module& m) {
        const Situation situations[] = {
            {100.0f, false, 0, 0, false, 0},   {100.0f, false, 300, 5, false, 0},  {60.0f, true, 40, 9, false, 0},
            {40.0f, false, 75, 31, true, 0},   {25.0f, true, 300, 0x1F, false, 0}, {17.0f, false, 100, 64, true, 1},
            {12.0f, false, 71, 300, false, 1}, {12.0f, false, 100, 301, false, 2}, {8.0f, true, 100, 7, false, 3},
            {5.0f, false, 300, 1000, true, 4}, {5.0f, true, 0, 33, true, 5},       {3.0f, false, 50, 0x3F, false, 6},
        };
        for (bool a : {false, true}) {
            for (const Situation& s : situations) {
                reset();
                side(a);
                testkit::install_registered_functions(*m.section);
                main_state = m.main_state;
                put_situation(s);
                const auto before = snapshot({{0x80000000u, 0x80800000u}});  // the console's whole memory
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
                expect_only_changed(before, allowed(m));
                if (HasFailure()) {
                    ADD_FAILURE() << "file " << m.file << " side " << (a ? "A" : "B") << " distance " << s.distance
                                  << " clock " << s.clock;
                    return;
                }
            }
        }
    }
};

TEST_F(EnemyModuleWritesTest, ModulesWriteOnlyTheirInputMovesAndWorkAreas) {
    for (const Module& m : kModules) sweep(m);
}

}  // namespace
