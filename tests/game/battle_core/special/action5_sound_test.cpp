// The action-5 sound process: its spawn, the loop's volume by distance and
// pan by angle, and the wait and hold states with the fight and active tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../fighter/pair_fixture.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace {

namespace cb = game::combatant;
using pair_test::kA;
using pair_test::kB;

constexpr uint32_t kSound = 0x80310000;         // the sound process
constexpr uint32_t kCameraObject = 0x80310100;  // the camera's display object
constexpr uint32_t kCamera = 0x80310200;        // its record
constexpr uint32_t A = sym::combatant_a, B = sym::combatant_b;

class Action5Sound : public pair_test::PairTest {
protected:
    void SetUp() override {
        PairTest::SetUp();
        fake_all({sym::process_create_child, sym::sound_play, sym::sound_control_post, sym::process_goto,
                  sym::process_list_objects, sym::battle_core::glow_effect_spawn, sym::angle_atan2, sym::angle_sin});
        put32(sym::game_state + 0xE8, kCameraObject);  // camera_object_ptr
        put32(kCameraObject + 0x2C, kCamera);
        put32(kSound + 0x0C, kA.process);
        putd(sym::battle_core::action5_volume_numerator, 2100.0);
        putd(sym::battle_core::action5_volume_offset, 0.0);
        putd(sym::battle_core::action5_pan_swing, 40.0);
    }
    void eye(float x, float y, float z) {
        putf(kCamera + 0x30, x);
        putf(kCamera + 0x34, y);
        putf(kCamera + 0x38, z);
    }
    void fighter_at(float x, float y, float z) {
        putf(kA.model + 0x04, x);
        putf(kA.model + 0x08, y);
        putf(kA.model + 0x0C, z);
    }
    // Sound-control posts as {sound, kind, value}.
    std::vector<std::vector<uint32_t>> posts() {
        std::vector<std::vector<uint32_t>> out;
        for (const auto& c : faked(sym::sound_control_post).calls()) out.push_back({c.a[0], c.a[1], c.a[2]});
        return out;
    }
    void place() {
        args({kA.process});
        run_at(sym::battle_core::action5_sound_place);
    }
    void active(uint32_t record, bool on) {
        put8(record + cb::kSpecialAction, 5);
        put32(record + cb::kFlags, (get32(record + cb::kFlags) & ~0x18u) | (on ? 2u << 3 : 1u << 3));
    }
    void run_handler(uint32_t handler) {
        args({kSound, sym::process_object_list});
        run_at(handler);
    }
    uint32_t sent_to() { return last_handler(faked(sym::process_goto), kSound); }
    std::vector<uint32_t> sounds() {
        std::vector<uint32_t> out;
        for (const auto& c : faked(sym::sound_play).calls()) out.push_back(c.a[0]);
        return out;
    }
};

TEST_F(Action5Sound, SpawnIsAChildFromTheDescriptor) {
    faked(sym::process_create_child).returns(0x80312345);
    args({kA.process});
    run_at(sym::battle_core::battle_core_kind148_child);
    EXPECT_EQ(faked(sym::process_create_child).call().a[0], kA.process);
    EXPECT_EQ(faked(sym::process_create_child).call().a[1], sym::battle_core::action5_sound_descriptor);
    EXPECT_EQ(v0(), 0x80312345u);
}

TEST_F(Action5Sound, VolumeFallsWithDistanceAndIsCapped) {
    struct Case {
        double numerator;
        float distance;
        uint32_t volume;
    };
    const Case cases[] = {
        {2100.0, 20.5f, 200},                        // near: fixed
        {2100.0, 21.0f, 100},                        // exactly 21.0: computed
        {2100.0, 42.0f, 50},  {5250.0, 21.0f, 200},  // 250: capped
        {6300.0, 21.0f, 44},                         // 300 kept to 8 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        fresh();
        putd(sym::battle_core::action5_volume_numerator, c.numerator);
        eye(1.0f, 2.0f, 3.0f);
        // Distance along all three axes: 3-4-12 scaled to 13 units.
        const float k = c.distance / 13.0f;
        fighter_at(1.0f + 3.0f * k, 2.0f + 4.0f * k, 3.0f + 12.0f * k);
        place();
        ASSERT_EQ(posts().size(), 2u);
        EXPECT_EQ(posts()[0], (std::vector<uint32_t>{1475, 1, c.volume}));
    }
}

TEST_F(Action5Sound, PanFollowsTheAngleFromTheViewDirection) {
    struct Case {
        uint32_t fighter_angle, view_angle;
        uint32_t sin_argument;  // the signed 13-bit difference
        float sine;
        uint32_t pan;
    };
    const Case cases[] = {
        {0x0400, 0x0400, 0, 0.0f, 64},
        {0x0C00, 0x0400, 0x800, 1.0f, 104},
        {0x0100, 0x1F00, 0x200, 0.5f, 84},
        {0x1F00, 0x0100, static_cast<uint32_t>(-0x200), -0.5f, 44},
        {0x0000, 0x0800, static_cast<uint32_t>(-0x800), -2.25f, static_cast<uint32_t>(-26)},  // toward zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.fighter_angle << " " << c.view_angle);
        fresh();
        eye(1.0f, 0.0f, 2.0f);
        putf(kCamera + 0x3C, 5.0f);
        putf(kCamera + 0x44, 10.0f);
        fighter_at(4.0f, 9.0f, -6.0f);
        std::vector<uint32_t> angles{c.fighter_angle, c.view_angle};
        faked(sym::angle_atan2).does([angles](uint8_t*, MipsContext* ctx) mutable {
            ctx->r2 = angles.front();
            angles.erase(angles.begin());
        });
        faked(sym::angle_sin).returns_f(c.sine);
        place();
        const auto& at = faked(sym::angle_atan2).calls();
        ASSERT_EQ(at.size(), 2u);
        EXPECT_EQ(at[0].f12, -8.0f);  // z difference first
        EXPECT_EQ(at[0].f14, 3.0f);
        EXPECT_EQ(at[1].f12, 8.0f);
        EXPECT_EQ(at[1].f14, 4.0f);
        EXPECT_EQ(faked(sym::angle_sin).call().a[0], c.sin_argument);
        ASSERT_EQ(posts().size(), 2u);
        EXPECT_EQ(posts()[1], (std::vector<uint32_t>{1475, 2, c.pan}));
    }
}

TEST_F(Action5Sound, WaitStartsTheLoopInTheActivePhaseAndEndsWhenTheFightChanges) {
    enum What { kNothing, kStart, kEnd };
    struct Case {
        const char* name;
        uint8_t phase;
        uint32_t parent;
        int16_t own_gauge, other_gauge;
        uint32_t other_down;
        uint8_t action;
        bool on;
        What what;
    };
    const Case cases[] = {
        {"active", 5, kA.process, 100, 100, 0, 5, true, kStart},
        {"side B active", 5, kB.process, 100, 100, 0, 5, true, kStart},
        {"frozen phase goes on", 15, kA.process, 100, 100, 0, 5, true, kStart},
        {"other phase of action 5", 5, kA.process, 100, 100, 0, 5, false, kNothing},
        {"other action", 5, kA.process, 100, 100, 0, 4, true, kNothing},
        {"phase 11", 11, kA.process, 100, 100, 0, 5, true, kEnd},
        {"phase 14", 14, kA.process, 100, 100, 0, 5, false, kEnd},
        {"own gauge out", 5, kA.process, 0, 100, 0, 5, true, kEnd},
        {"opponent down", 5, kA.process, 100, 100, 0x20000000, 0, false, kEnd},
        {"opponent gauge out", 10, kB.process, 100, 0, 0, 5, true, kEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        fake_all({sym::battle_core::action5_sound_place});
        put32(kSound + 0x0C, c.parent);
        const uint32_t own = c.parent == kA.process ? A : B, other = own == A ? B : A;
        put8(sym::battle_phase, c.phase);
        put16(own + cb::kHp, static_cast<uint16_t>(c.own_gauge));
        put16(other + cb::kHp, static_cast<uint16_t>(c.other_gauge));
        active(own, c.on);
        put8(own + cb::kSpecialAction, c.action);
        put32(other + cb::kFlags, c.other_down);
        run_handler(sym::battle_core::action5_sound_wait);
        switch (c.what) {
            case kNothing:
                EXPECT_TRUE(sounds().empty());
                EXPECT_EQ(sent_to(), 0u);
                break;
            case kEnd:
                EXPECT_EQ(sounds(), std::vector<uint32_t>{1720});
                EXPECT_EQ(sent_to(), sym::battle_core::func_803709A8_132B678);
                EXPECT_EQ(calls_of(sym::battle_core::glow_effect_spawn), 0u);
                break;
            case kStart:
                EXPECT_EQ(sounds(), std::vector<uint32_t>{1475});
                EXPECT_EQ(calls_among({sym::battle_core::action5_sound_place, sym::process_list_objects,
                                       sym::battle_core::glow_effect_spawn, sym::process_goto}),
                          (std::vector<uint32_t>{sym::battle_core::action5_sound_place, sym::process_list_objects,
                                                 sym::battle_core::glow_effect_spawn, sym::process_list_objects,
                                                 sym::process_goto}));
                EXPECT_EQ(faked(sym::battle_core::action5_sound_place).call().a[0], c.parent);
                EXPECT_EQ(faked(sym::process_list_objects).call(0).a[0], c.parent);
                EXPECT_EQ(faked(sym::process_list_objects).call(1).a[0], kSound);
                EXPECT_EQ(faked(sym::battle_core::glow_effect_spawn).call().a[0], c.parent);
                EXPECT_EQ(faked(sym::battle_core::glow_effect_spawn).call().a[1], sym::process_object_list);
                EXPECT_EQ(sent_to(), sym::battle_core::action5_sound_hold);
                break;
        }
    }
}

TEST_F(Action5Sound, HoldPlacesWhileActiveAndLeavesWithSound1720) {
    struct Case {
        uint8_t phase;
        bool on;
        int16_t other_gauge;
        uint32_t places;
        uint32_t to;
    };
    const Case cases[] = {
        {5, true, 100, 1, 0},
        {15, true, 100, 1, 0},
        {5, false, 100, 0, sym::battle_core::action5_sound_wait},
        {12, true, 100, 0, sym::battle_core::func_803709A8_132B678},
        {5, true, -3, 0, sym::battle_core::func_803709A8_132B678},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.phase} << " " << c.on << " " << c.other_gauge);
        fresh();
        fake_all({sym::battle_core::action5_sound_place});
        put8(sym::battle_phase, c.phase);
        put16(B + cb::kHp, static_cast<uint16_t>(c.other_gauge));
        active(A, c.on);
        run_handler(sym::battle_core::action5_sound_hold);
        EXPECT_EQ(calls_of(sym::battle_core::action5_sound_place), c.places);
        EXPECT_EQ(sent_to(), c.to);
        EXPECT_EQ(sounds(), c.to ? std::vector<uint32_t>{1720} : std::vector<uint32_t>{});
    }
}

}  // namespace
