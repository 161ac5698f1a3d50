// Scene lights: the count, colour and direction setters, light numbers outside
// 0 to 4, the spawn's reset, the light-loading commands, the spins and the
// lights holder's handlers.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"

namespace {

namespace ss = sym::scene_script;

constexpr uint32_t kCountCommand = 0x80320000, kCommands = 0x80320100;
constexpr uint32_t kProcess = 0x80300000, kObjectList = 0x80300100, kObject = 0x80300200, kSlot = 0x80300300;

class SceneLightsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(ss::scene_lights_count_command_ptr, kCountCommand);
        put32(ss::scene_lights_commands_ptr, kCommands);
        for (uint32_t c = 0; c <= 5; c++) {
            put32(ss::scene_light_count_commands + 8 * c, 0xDB020000 | c);
            put32(ss::scene_light_count_commands + 8 * c + 4, 0x100 + c);
        }
    }

    static uint32_t light(uint32_t n) { return ss::scene_lights + 8 + 16 * n; }
    static uint32_t spin(uint32_t n) { return ss::scene_light_spins + 36 * n; }
    std::vector<uint8_t> bytes(uint32_t a, uint32_t n) const {
        std::vector<uint8_t> out;
        for (uint32_t i = 0; i < n; i++) out.push_back(get8(a + i));
        return out;
    }
    std::vector<uint8_t> direction(uint32_t n) const { return bytes(light(n) + 8, 4); }
    // The light-load command of light slot s (1-based).
    static uint32_t load(uint32_t s) { return 0xDC08000A | (((24 * (s - 1) + 48) / 8) << 8); }
};

TEST_F(SceneLightsTest, LightCountIsBoundedToZeroToFive) {
    struct Case {
        int32_t in;
        uint32_t stored, answer;
    };
    for (const Case& c : {Case{0, 0, 1}, Case{5, 5, 1}, Case{6, 4, 0}, Case{100, 4, 0}, Case{-1, 0, 0}}) {
        TearDown();
        SetUp();
        put32(ss::scene_light_count, 3);
        EXPECT_EQ(call(ss::scene_set_light_count, {static_cast<uint32_t>(c.in)}), c.answer) << c.in;
        EXPECT_EQ(get32(ss::scene_light_count), c.stored) << c.in;
    }
}

TEST_F(SceneLightsTest, ColoursAreWrittenWithTheirCopiesAndZeroPads) {
    for (uint32_t a = ss::scene_lights; a < ss::scene_lights + 88; a++) put8(a, 0xEE);
    call(ss::scene_set_ambient_color, {0x110, 0x22, 0x33});
    call(ss::scene_set_light_color, {4, 0x44, 0x55, 0x166});
    EXPECT_EQ(bytes(ss::scene_lights, 8), (std::vector<uint8_t>{0x10, 0x22, 0x33, 0, 0x10, 0x22, 0x33, 0}));
    EXPECT_EQ(bytes(light(4), 8), (std::vector<uint8_t>{0x44, 0x55, 0x66, 0, 0x44, 0x55, 0x66, 0}));
    EXPECT_EQ(get8(light(4) + 8), 0xEE);  // the direction is left alone
}

TEST_F(SceneLightsTest, DirectionTurnsMinus128Into127AndZeroIntoOne) {
    call(ss::scene_set_light_direction, {2, 0, 0xFFFFFF80, 5});
    EXPECT_EQ(direction(2), (std::vector<uint8_t>{1, 127, 5, 0}));
    call(ss::scene_set_light_direction, {0, 0x17F, 0xFFFFFF81, 0x100});
    EXPECT_EQ(direction(0), (std::vector<uint8_t>{127, 0x81, 1, 0}));
}

// Only lights 0 to 4 exist: other numbers write nothing.
TEST_F(SceneLightsTest, LightNumbersOutsideZeroToFourWriteNothing) {
    call(ss::scene_set_light_direction, {1, 9, 9, 9});
    for (uint32_t n : {5u, 6u, 0xFFFFFFFFu, 0x80000000u}) {
        const auto before = snapshot();
        call(ss::scene_set_light_color, {n, 1, 2, 3});
        call(ss::scene_set_light_direction, {n, 4, 5, 6});
        EXPECT_EQ(call(ss::scene_light_spin_set, {n, 1, 1, 7}), 1u);
        expect_only_changed(before, {});
    }
}

TEST_F(SceneLightsTest, SpawnCreatesTheObjectAndResetsTheLights) {
    auto& create = fake(sym::object_create).returns(kObject);
    auto& list = fake(sym::process_list_objects);
    for (uint32_t a = ss::scene_lights; a < ss::scene_lights + 88; a++) put8(a, 0xEE);
    put32(kObjectList, kObject);
    put32(kObject + 0x30, kSlot);
    put32(kSlot + 0x28, 0x12345678);
    EXPECT_EQ(call(ss::scene_lights_spawn, {kProcess, kObjectList}), 1u);
    ASSERT_EQ(create.count(), 1u);
    EXPECT_EQ(create.call().a[0], kProcess);
    EXPECT_EQ(create.call().a[1], ss::scene_lights_object_descriptor);
    ASSERT_EQ(list.count(), 1u);
    EXPECT_EQ(list.call().a[0], kProcess);
    EXPECT_EQ(get32(ss::scene_light_count), 1u);
    EXPECT_EQ(get32(kCountCommand), 0xDB020001u);
    EXPECT_EQ(get32(kCountCommand + 4), 0x101u);
    EXPECT_EQ(bytes(ss::scene_lights, 8), std::vector<uint8_t>(8, 0));
    for (uint32_t n = 0; n < 5; n++)
        EXPECT_EQ(bytes(light(n), 12), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0})) << n;
    EXPECT_EQ(get32(kSlot + 0x30), 0x40000000u | ss::scene_lights_display_list);
    EXPECT_EQ(get32(kSlot + 0x28), 0u);
}

TEST_F(SceneLightsTest, BuildLoadsTheLightsThenTheAmbientThenEnds) {
    struct Case {
        uint32_t count, loaded;  // loaded: directional lights loaded
    };
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{3, 3}, Case{5, 5}}) {
        TearDown();
        SetUp();
        put32(ss::scene_light_count, c.count);
        EXPECT_EQ(call(ss::scene_lights_build), 1u);
        EXPECT_EQ(get32(kCountCommand), 0xDB020000u | c.count) << c.count;
        EXPECT_EQ(get32(kCountCommand + 4), 0x100u + c.count) << c.count;
        std::vector<uint32_t> want, got;
        for (uint32_t i = 0; i < c.loaded; i++) {
            want.push_back(load(i + 1));
            want.push_back(light(i));
        }
        want.insert(want.end(), {load(c.loaded + 1), ss::scene_lights, 0xDF000000, 0});
        for (uint32_t i = 0; i < want.size(); i++) got.push_back(get32(kCommands + 4 * i));
        EXPECT_EQ(got, want) << c.count;
    }
    EXPECT_EQ(load(1), 0xDC08060Au);
    EXPECT_EQ(load(2), 0xDC08090Au);
}

TEST_F(SceneLightsTest, SpinSetSwitchesTheLowestAxisOfTheMask) {
    call(ss::scene_set_light_direction, {3, 10, 20, 0xFFFFFFE2});
    struct Case {
        uint32_t mask, axis;  // axis 3: none
    };
    for (const Case& c : {Case{1, 0}, Case{6, 1}, Case{4, 2}, Case{7, 0}, Case{8, 3}, Case{0, 3}}) {
        call(ss::scene_light_spin_reset);
        EXPECT_EQ(call(ss::scene_light_spin_set, {3, 1, c.mask, 0x1234}), 1u);
        for (uint32_t axis = 0; axis < 3; axis++) {
            const bool on = axis == c.axis;
            EXPECT_EQ(get32(spin(3) + 4 * axis), on ? 1u : 0u) << c.mask << " axis " << axis;
            EXPECT_EQ(get8(spin(3) + 12 + 8 * axis), on ? get8(light(3) + 8 + axis) : 0u) << c.mask;
            EXPECT_EQ(get32(spin(3) + 16 + 8 * axis), on ? 0x1234u : 0u) << c.mask;
        }
    }
    call(ss::scene_light_spin_set, {3, 1, 2, 5});
    call(ss::scene_light_spin_set, {3, 0, 2, 9});
    EXPECT_EQ(get32(spin(3) + 4), 0u);
    EXPECT_EQ(get32(spin(3) + 24), 5u);  // switching off keeps the step
}

TEST_F(SceneLightsTest, SpinStepTurnsByTheStepsLowByteWithWrapAround) {
    call(ss::scene_light_spin_reset);
    call(ss::scene_set_light_direction, {1, 5, 127, 40});
    call(ss::scene_set_light_direction, {2, 7, 7, 7});
    call(ss::scene_light_spin_set, {1, 1, 1, 0xFF});   // x down by one
    call(ss::scene_light_spin_set, {1, 1, 2, 0x301});  // y up by one
    const auto light2 = direction(2);
    EXPECT_EQ(call(ss::scene_light_spin_step), 1u);
    // y wrapped to -128, written as 127; z does not spin and is written from its
    // record's value, 0, stored as 1.
    EXPECT_EQ(direction(1), (std::vector<uint8_t>{4, 127, 1, 0}));
    EXPECT_EQ(static_cast<int8_t>(get8(spin(1) + 20)), -128);
    call(ss::scene_light_spin_step);
    EXPECT_EQ(direction(1), (std::vector<uint8_t>{3, 0x81, 1, 0}));
    for (int i = 0; i < 3; i++) call(ss::scene_light_spin_step);
    EXPECT_EQ(direction(1), (std::vector<uint8_t>{1, 0x84, 1, 0}));  // x reaching 0 is written as 1
    EXPECT_EQ(get8(spin(1) + 12), 0u);
    EXPECT_EQ(direction(2), light2);  // no axis on: not written
}

TEST_F(SceneLightsTest, SpinResetZeroesAllFiveRecords) {
    for (uint32_t a = ss::scene_light_spins; a < ss::scene_light_spins + 180; a++) put8(a, 0x77);
    put8(ss::scene_light_spins + 180, 0x77);
    call(ss::scene_light_spin_reset);
    for (uint32_t a = ss::scene_light_spins; a < ss::scene_light_spins + 180; a++) ASSERT_EQ(get8(a), 0u) << a;
    EXPECT_EQ(get8(ss::scene_light_spins + 180), 0x77u);
}

TEST_F(SceneLightsTest, HolderStartsWaitsForTheSceneAndRuns) {
    auto& spawn = fake(ss::scene_lights_spawn).returns(1);
    auto& reset = fake(ss::scene_channel_reset);
    auto& go = fake(sym::process_goto);
    auto& active = fake(ss::scene_is_active).returns(0);
    auto& spin_reset = fake(ss::scene_light_spin_reset);
    auto& run = fake(ss::scene_command_run);
    auto& spin_step = fake(ss::scene_light_spin_step);
    auto& build = fake(ss::scene_lights_build);

    put32(ss::scene_lights_ready_word, 1);
    args({kProcess, kObjectList});
    run_at(ss::scene_lights_holder_start);
    EXPECT_EQ(get32(ss::scene_lights_ready_word), 0u);
    ASSERT_EQ(spawn.count(), 1u);
    EXPECT_EQ(spawn.call().a[0], kProcess);
    EXPECT_EQ(spawn.call().a[1], kObjectList);
    ASSERT_EQ(reset.count(), 1u);
    EXPECT_EQ(reset.call().a[0], 1u);
    ASSERT_EQ(go.count(), 1u);
    EXPECT_EQ(go.call().a[0], kProcess);
    EXPECT_EQ(go.call().a[1], ss::scene_lights_holder_wait);
    EXPECT_EQ(call(ss::scene_channel1_ready), 0u);

    call(ss::scene_lights_holder_wait, {kProcess, kObjectList});
    EXPECT_EQ(get32(ss::scene_lights_ready_word), 1u);
    EXPECT_EQ(call(ss::scene_channel1_ready), 1u);
    EXPECT_EQ(spin_reset.count(), 1u);
    EXPECT_EQ(go.count(), 1u);
    active.returns(1);
    call(ss::scene_lights_holder_wait, {kProcess, kObjectList});
    EXPECT_EQ(spin_reset.count(), 2u);
    ASSERT_EQ(go.count(), 2u);
    EXPECT_EQ(go.call(1).a[1], ss::scene_lights_holder_run);

    call(ss::scene_lights_holder_run, {kProcess, kObjectList});
    EXPECT_EQ(get32(ss::scene_lights_holder_process), kProcess);
    EXPECT_EQ(get32(ss::scene_lights_holder_objects), kObjectList);
    ASSERT_EQ(run.count(), 1u);
    EXPECT_EQ(run.call().a[0], ss::scene_lights_handlers);
    EXPECT_EQ(run.call().a[1], 1u);
    EXPECT_EQ(run.call().a[2], ss::scene_lights_command);
    EXPECT_EQ(spin_step.count(), 1u);
    EXPECT_EQ(build.count(), 1u);
    const auto& log = call_log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3], ss::scene_command_run);
    EXPECT_EQ(log[log.size() - 2], ss::scene_light_spin_step);
    EXPECT_EQ(log[log.size() - 1], ss::scene_lights_build);

    put32(ss::scene_lights_holder_process, 0x80301000);
    call(ss::scene_lights_holder_rewait);
    ASSERT_EQ(go.count(), 3u);
    EXPECT_EQ(go.call(2).a[0], 0x80301000u);
    EXPECT_EQ(go.call(2).a[1], ss::scene_lights_holder_wait);
}

TEST_F(SceneLightsTest, StateBytesClearLeavesF26ToF28) {
    for (uint32_t o = 0xF1F; o <= 0xF2C; o++) put8(sym::game_state + o, 0xAA);
    call(ss::scene_state_bytes_clear);
    for (uint32_t o = 0xF1F; o <= 0xF2C; o++) {
        const bool cleared = (o >= 0xF20 && o <= 0xF25) || (o >= 0xF29 && o <= 0xF2B);
        EXPECT_EQ(get8(sym::game_state + o), cleared ? 0u : 0xAAu) << std::hex << o;
    }
    EXPECT_EQ(call(ss::scene_lib_return_one), 1u);
}

}  // namespace
