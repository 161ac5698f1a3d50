// The lift routines: the three-part lift's rise in thirds and its handshake
// with the field modules, the platform's cycle on the player's uses with its
// row change and signal, and the raised lift's flags and first-frame sound.
#include "door_callback_fixture.h"

namespace door_callback_test {
namespace {

class LiftsTest : public DoorCallbackTest {
protected:
    void SetUp() override {
        DoorCallbackTest::SetUp();
        put_row(1, 9, 3.0f, 0, 88);
        put_spawn(125, 25, -45);
        for (uint32_t i = 0; i < 3; i++) put_leaf(i, 1.0f, 10.0f, 2.0f);
        fake(sym::player_action_param1_is).does([this](uint8_t*, MipsContext* c) {
            c->r2 = static_cast<uint32_t>(c->r4) == used ? 1 : 0;
        });
        logged(sym::common::player_action_param1_put, "put", 1, [this](MipsContext* c) { used = c->r4; });
        sound_ = &fake(sym::field::field_play_positional_sound).records_stack(1).does([this](uint8_t*, MipsContext*) {
            log.push_back("sound");
        });
    }

    uint8_t handshake() const { return get8(gs(0x434)); }
    std::vector<float> heights() const { return {leaf_y(0), leaf_y(1), leaf_y(2)}; }
    uint32_t frames(uint32_t vram, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; i++) v = run_door(vram);
        return v;
    }

    testkit::Fake* sound_ = nullptr;
    uint32_t used = 0;
};

constexpr uint32_t kCycle = sym::common::lift_three_part_cycle;
constexpr uint32_t kPlatform = sym::common::lift_platform_toggle;
constexpr uint32_t kRaise = sym::common::lift_three_part_raise;

TEST_F(LiftsTest, ThreePartLiftRisesInThirdsAndEndsAfterThreeFrames) {
    put8(kDoor + 0x93, 1);
    const std::vector<std::vector<float>> want = {{11.0f, 12.0f, 13.0f}, {12.0f, 14.0f, 16.0f}};
    for (const auto& h : want) {
        EXPECT_EQ(run_door(kCycle), 1u);
        EXPECT_EQ(heights(), h);
        EXPECT_EQ(state(), 1);
    }
    EXPECT_EQ(run_door(kCycle), 1u);
    EXPECT_EQ(heights(), (std::vector<float>{13.0f, 16.0f, 19.0f}));
    EXPECT_EQ(state(), 2);
    EXPECT_EQ(timer(), 0.0f);
    EXPECT_EQ(handshake(), 3);
}

TEST_F(LiftsTest, ThreePartLiftWaitsForTheHandshakeSinksAndResetsToTheSpawnHeight) {
    put8(kDoor + 0x93, 2);
    put8(gs(0x434), 1);
    EXPECT_EQ(frames(kCycle, 5), 1u);
    EXPECT_EQ(state(), 2);  // only 4 sends it down
    put8(gs(0x434), 4);
    run_door(kCycle);
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(handshake(), 5);

    // A step whose third does not come out even: the bottom is the spawn
    // height for all three parts.
    put_row(1, 9, 1.1f, 0, 88);
    put32(kDoor + 0x98, 0x80401234);
    EXPECT_EQ(frames(kCycle, 8), 1u);
    EXPECT_EQ(state(), 3);
    EXPECT_NE(leaf_y(0), 2.5f);
    run_door(kCycle);
    EXPECT_EQ(state(), 4);
    EXPECT_EQ(handshake(), 0);
    EXPECT_EQ(heights(), (std::vector<float>{2.5f, 2.5f, 2.5f}));
    EXPECT_EQ(get32(kDoor + 0x74), 0x80401234u);

    // Down: waits for 1, then parks the model entry and rises with the sound.
    put8(gs(0x434), 4);
    EXPECT_EQ(frames(kCycle, 3), 1u);
    EXPECT_EQ(state(), 4);
    EXPECT_EQ(sound_->count(), 0u);
    put8(gs(0x434), 1);
    putf(kDoor + 0x94, 5.0f);
    run_door(kCycle);
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(handshake(), 2);
    EXPECT_EQ(timer(), 0.0f);
    EXPECT_EQ(get32(kDoor + 0x98), 0x80401234u);
    EXPECT_EQ(get32(kDoor + 0x74), 0u);
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().stack[0], 88u);
    EXPECT_EQ(sound_->call().f14, 2.5f);
}

TEST_F(LiftsTest, ThirdsAreReckonedInDoublePrecision) {
    // Heights and a step whose thirds differ when taken in single precision.
    for (uint32_t i = 0; i < 3; i++) put_leaf(i, 1.0f, 1.0f, 2.0f);
    put_row(1, 100, 1.7f);
    put8(kDoor + 0x93, 1);
    run_door(kCycle);
    const double step = 1.7f;
    EXPECT_EQ(leaf_y(0), static_cast<float>(1.0 + step / 3.0));
    EXPECT_EQ(leaf_y(1), static_cast<float>(1.0 + (step + step) / 3.0));
    EXPECT_EQ(leaf_y(2), static_cast<float>(1.0 + step));
}

TEST_F(LiftsTest, PlatformGoesUpAndDownOnTheUses) {
    put_row(1, 6, 2.0f, 0, 88);
    put8(kDoor + 0x93, 0);
    EXPECT_EQ(frames(kPlatform, 2), 1u);
    EXPECT_EQ(state(), 0);
    used = kDoor;
    log.clear();
    EXPECT_EQ(run_door(kPlatform), 1u);
    EXPECT_EQ(log, (Calls{"put 0", "sound"}));
    EXPECT_EQ(state(), 1);

    used = kDoor;  // not taken while it moves, but forgotten at the top
    EXPECT_EQ(frames(kPlatform, 2), 1u);
    EXPECT_EQ(used, kDoor);
    EXPECT_EQ(run_door(kPlatform), 1u);
    EXPECT_EQ(leaf_y(0), 16.0f);
    EXPECT_EQ(state(), 2);
    EXPECT_EQ(used, 0u);

    used = kDoor;
    run_door(kPlatform);
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(sound_->count(), 2u);
    EXPECT_EQ(frames(kPlatform, 2), 1u);
    EXPECT_EQ(leaf_y(0), 12.0f);
    used = kDoor;
    run_door(kPlatform);
    EXPECT_EQ(leaf_y(0), 2.5f);
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(used, 0u);
}

TEST_F(LiftsTest, PlatformRowsSignalAndChangeOnTheirFlags) {
    put16(sym::door_kind_table + 20 * 100 + 0x04, 1);
    put16(sym::door_kind_table + 20 * 100 + 0x12, 88);
    put16(sym::door_kind_table + 20 * 101 + 0x12, 88);
    put16(sym::door_kind_table + 20 * 103 + 0x0E, 6);
    // Row 101: each use sets flag 321 and plays 1721 after the positional sound.
    put8(kDoor + 0x90, 101);
    flags = {327};
    for (int use = 0; use < 2; use++) {
        put8(kDoor + 0x93, 0);
        used = kDoor;
        log.clear();
        EXPECT_EQ(run_door(kPlatform), 1u);
        EXPECT_EQ(log, (Calls{"put 0", "sound", "set 321", "play 1721"}));
    }
    // Row 100 with flag 327: row 103 on every call, whatever the phase.
    for (uint8_t phase : {0, 2}) {
        put8(kDoor + 0x90, 100);
        put8(kDoor + 0x91, 0x40);
        put8(kDoor + 0x93, phase);
        log.clear();
        EXPECT_EQ(run_door(kPlatform), 0u);
        EXPECT_EQ(log, (Calls{"test 327", "row " + std::to_string(kDoor) + " 103"}));
        EXPECT_EQ(get8(kDoor + 0x91), 0);
        EXPECT_EQ(get32(kDoor + 0x98), entry_address(7, 6));
    }
    // Row 100 without the flag runs as a platform.
    flags.clear();
    put8(kDoor + 0x90, 100);
    put8(kDoor + 0x93, 0);
    used = kDoor;
    log.clear();
    EXPECT_EQ(run_door(kPlatform), 1u);
    EXPECT_EQ(log, (Calls{"test 327", "put 0", "sound"}));
}

TEST_F(LiftsTest, RaisedLiftStandsUpOnItsSlotsFlag) {
    const struct {
        uint8_t slot;
        uint32_t flag, other;
    } cases[] = {{5, 369, 370}, {4, 370, 369}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        put8(kDoor + 0x9C, c.slot);
        put8(kDoor + 0x93, 0);
        for (uint32_t i = 0; i < 3; i++) put_leaf(i, 1.0f, 10.0f, 2.0f);
        flags = {c.other};
        log.clear();
        EXPECT_EQ(run_door(kRaise), 1u);
        EXPECT_EQ(log, Calls{"test " + std::to_string(c.flag)});
        EXPECT_EQ(state(), 0);
        flags = {c.flag};
        putf(kDoor + 0x94, 4.0f);
        EXPECT_EQ(run_door(kRaise), 1u);
        EXPECT_EQ(state(), 2);
        EXPECT_EQ(timer(), 0.0f);
        // Absolute heights, not added to the parts' own.
        EXPECT_EQ(heights(), (std::vector<float>{3.0f, 6.0f, 9.0f}));
    }
    EXPECT_EQ(sound_->count(), 0u);
}

TEST_F(LiftsTest, RaisedLiftRisesFromPhase1WithTheSoundOnTheFirstFrame) {
    put8(kDoor + 0x93, 1);
    log.clear();
    EXPECT_EQ(frames(kRaise, 2), 1u);
    EXPECT_EQ(log, Calls{"sound"});
    EXPECT_EQ(heights(), (std::vector<float>{12.0f, 14.0f, 16.0f}));
    EXPECT_EQ(run_door(kRaise), 1u);
    EXPECT_EQ(state(), 2);
    EXPECT_EQ(frames(kRaise, 3), 1u);
    EXPECT_EQ(heights(), (std::vector<float>{13.0f, 16.0f, 19.0f}));
    EXPECT_EQ(sound_->count(), 1u);
}

}  // namespace
}  // namespace door_callback_test
