// The field event-script instructions beside the flow and wait instructions:
// actor animations and placement, camera shots and tracking, sounds and
// flags, rumble, spawns, calls and memory words.
#include <functional>

#include "script_fixture.h"

namespace {

using namespace script_test;
using game::f32_bits;

constexpr uint32_t kActor = 0x80600000, kAnimation = 0x80610000, kSelector = 0x80620000;
constexpr uint32_t kObject = 0x80630000, kModel = 0x80640000;

class ScriptInstructionTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        put32(slot(1), kActor);
        put32(slot(1) + 4, kAnimation);
        put32(kActor + 0x24, kObject);
        put32(kObject + 0x2C, kModel);
        put32(sym::process_object_list, kObject);
    }
    // Runs one call of a script and answers the cell it then stands on.
    uint32_t run_script(std::initializer_list<uint32_t> words) {
        call(sym::field::field_script_init, {kProcess, kScript});
        put32(slot(1), kActor);
        put32(slot(1) + 4, kAnimation);
        cells(words);
        step();
        return at();
    }
};

TEST_F(ScriptInstructionTest, AnimationStartSpreadsItsTurnOverTheAnimationsFrames) {
    struct Case {
        uint32_t frames;
        int32_t turn, step;
    };
    for (const Case& c : {Case{32, 4096, 128}, Case{7, -100, -14}, Case{0, 4096, 0}}) {
        SCOPED_TRACE(c.frames);
        frames_->returns(c.frames);
        put8(slot(1) + 9, 1);
        EXPECT_EQ(run_script({kOp + 0x0C, kSelector, 15000, static_cast<uint32_t>(c.turn), 1, kHalt}), 5u);
        EXPECT_EQ(frames_->calls().back().a[0], kSelector);
        EXPECT_EQ(static_cast<int32_t>(get32(slot(1) + 0x14)), c.step);
        EXPECT_EQ(get8(slot(1) + 8), 1);
        EXPECT_EQ(get8(slot(1) + 9), 0);
        EXPECT_EQ(get32(slot(1) + 0x0C), kSelector);
        EXPECT_EQ(getf(slot(1) + 0x10), 15.0f);
        EXPECT_EQ(get16(sym::game_state + 0x354), 1);
        EXPECT_EQ(get16(kAnimation + 0x78), 1);
    }
    // Without a turn: no frame count, a yaw step of 0, four cells.
    const size_t counted = frames_->count();
    EXPECT_EQ(run_script({kOp + 0x0E, kSelector, 0, 1, kHalt}), 4u);
    EXPECT_EQ(frames_->count(), counted);
    EXPECT_EQ(get32(slot(1) + 0x14), 0u);
    EXPECT_EQ(get8(slot(1) + 8), 1);
}

TEST_F(ScriptInstructionTest, AStartWaitsWhileTheSlotsLastRequestIsPending) {
    put32(kSelector + 8, f32_bits(1.0f));
    blend_->returns(1);  // the blend goes on
    cells({kOp + 0x0E, kSelector, 5000, 1, kOp + 0x0E, kSelector, 5000, 1, kHalt});
    step();
    EXPECT_EQ(at(), 4u);
    step();
    step();
    EXPECT_EQ(at(), 4u);
    blend_->returns(0);
    step();  // the blend is over at the start of this call
    EXPECT_EQ(at(), 8u);
}

// 0x0D and 0x0F wait while the slot's animation runs, then start the next.
TEST_F(ScriptInstructionTest, FollowUpWaitsUntilTheCurrentAnimationHasEnded) {
    for (uint32_t nn : {0x0Du, 0x0Fu}) {
        SCOPED_TRACE(nn);
        call(sym::field::field_script_init, {kProcess, kScript});
        put32(slot(1), kActor);
        put32(slot(1) + 4, kAnimation);
        put8(slot(1) + 8, 2);
        put16(sym::game_state + 0x354, 1);
        frames_->returns(0);
        animate_->returns(0);
        if (nn == 0x0D) {
            cells({kOp + nn, kSelector, 0, 4096, 1, kHalt});
        } else {
            cells({kOp + nn, kSelector, 0, 1, kHalt});
        }
        for (int i = 0; i < 3; i++) step();
        EXPECT_EQ(at(), 0u);
        EXPECT_EQ(get8(slot(1) + 8), 2);
        animate_->returns(1);
        step();
        EXPECT_EQ(at(), nn == 0x0D ? 5u : 4u);
        EXPECT_EQ(get8(slot(1) + 8), 1);
        EXPECT_EQ(get16(sym::game_state + 0x354), 0);
        EXPECT_EQ(get32(slot(1) + 0x14), 0u);  // an animation of no length turns by nothing
    }
}

TEST_F(ScriptInstructionTest, WaitForTheEndAndBattleStart) {
    put8(slot(1) + 8, 2);
    put16(sym::game_state + 0x354, 1);
    cells({kOp + 0x10, 1, kOp + 0x11, 1, 0x00050123, kHalt});
    auto& battle = fake(sym::encounter_start);
    auto& record = fake(sym::encounter_return_flags_set);
    step();
    EXPECT_EQ(at(), 0u);
    animate_->returns(0x0201);
    step();
    EXPECT_EQ(at(), 2u);  // 0x10 yields
    EXPECT_EQ(get16(sym::game_state + 0x354), 0);
    step();
    EXPECT_EQ(at(), 2u);  // no battle yet
    EXPECT_EQ(battle.call().a[0], kActor);
    EXPECT_EQ(sound_->count(), 0u);
    battle.returns(1);
    step();
    EXPECT_EQ(at(), 5u);
    EXPECT_EQ(record.call().a[0], 0x0123u);
    EXPECT_EQ(sound_->call().a[0], 7u);
}

TEST_F(ScriptInstructionTest, ActorPlacementAndFlags) {
    auto& pose = fake(sym::common::func_801C4A5C_108F5AC);
    put16(kModel + 0x12, 0x7FFF);
    put32(kActor + 0x2C, 0x00F0);
    EXPECT_EQ(run_script({kOp + 0x0A, 1, 1, kOp + 0x06, 1, 0x0F00, kOp + 0x07, 1, 0x0030, kOp + 0x08, 1, kHalt}), 11u);
    EXPECT_EQ(get16(kModel + 0x12), 0x8000);
    EXPECT_EQ(get32(kActor + 0x2C), 0x0FC0u);
    EXPECT_EQ(pose.call().a[0], kActor);
    EXPECT_EQ(pose.call().a[1], 0u);

    EXPECT_EQ(
        run_script({kOp + 0x17, 0xFFFFFFFE, 1, kOp + 0x0B, 1500, static_cast<uint32_t>(-2000), 3, 0x1800, 1, kHalt}),
        9u);
    EXPECT_EQ(getf(kModel + 0x04), 1.5f);
    EXPECT_EQ(getf(kModel + 0x08), -2.0f);
    EXPECT_EQ(getf(kModel + 0x0C), 0.003f);
    EXPECT_EQ(get16(kModel + 0x12), 0x1800);
}

// The fixed shots: arguments from the fifth on, whether tracking ends, and
// whether the script goes on in the same call.
TEST_F(ScriptInstructionTest, CameraShotsPassTheirArguments) {
    const float far = 4294967296.0f;
    for (uint32_t i = 0; i < 3; i++) {
        putf(kCameraRecord + 0x30 + 4 * i, 1.0f + i);
        putf(kCameraRecord + 0x3C + 4 * i, 4.0f + i);
        put32(kPoints + 12 * 2 + 4 * i, 1000 * (10 + i));
        put32(kPoints + 12 * 4 + 4 * i, 1000 * (20 + i));
    }
    putf(kCameraRecord + 0x1C, 7.5f);
    camera_->returns(1);
    auto f = [](float v) { return f32_bits(v); };
    struct Case {
        std::vector<uint32_t> words;
        uint32_t data, id, a3;
        std::vector<uint32_t> stack;
        uint32_t after;
    };
    const Case cases[] = {
        {{kOp + 0x23, 1000, 2000, 3000, 4000, 5000, 6000, 500, 77},
         sym::field::field_script_shot_fixed_a,
         733,
         0,
         {1, f(5.0f), f(1.0f), f(2.0f), f(3.0f), f(far), f(4.0f), f(5.0f), f(6.0f), 0, f(0.5f), 0, 77},
         9},
        {{kOp + 0x24, 1000, 2000, 3000, 4000, 5000, 6000, 500},
         sym::field::field_script_shot_fixed_b,
         703,
         0,
         {1, f(5.0f), f(1.0f), f(2.0f), f(3.0f), f(far), f(4.0f), f(5.0f), f(6.0f), 0, f(0.5f), 0, 0},
         8},
        {{kOp + 0x25, 1000, 2000, 3000, 4000, 5000, 6000, 500, kOp + 0x3D},
         sym::field::field_script_shot_fixed_c,
         717,
         0,
         {1, f(5.0f), f(1.0f), f(2.0f), f(3.0f), f(far), f(4.0f), f(5.0f), f(6.0f), 0, f(0.5f), 0, 0},
         9},
        {{kOp + 0x28},
         sym::field::field_script_shot_hold,
         687,
         0,
         {2, 0, f(1.0f), f(2.0f), f(3.0f), 0, f(4.0f), f(5.0f), f(6.0f), 0, f(7.5f), 0, 33},
         1},
        {{kOp + 0x2B, 8000, 9000, 10000, 250},
         sym::field::field_script_shot_look,
         775,
         0,
         {1, f(5.0f), f(1.0f), f(2.0f), f(3.0f), f(far), f(8.0f), f(9.0f), f(10.0f), 0, f(0.25f), 0, 0},
         5},
        {{kOp + 0x2E, 2, 4, 1500, kOp + 0x3D},
         sym::field::field_script_shot_points,
         827,
         0,
         {1, f(5.0f), f(10.0f), f(11.0f), f(12.0f), f(far), f(20.0f), f(21.0f), f(22.0f), 0, f(1.5f), 0, 0},
         5},
        {{kOp + 0x30},
         sym::field::field_script_shot_view,
         869,
         2,
         {1, f(10.0f), f(1.0f), f(2.0f), f(3.0f), f(far), f(4.0f), f(5.0f), f(6.0f), 0, f(35.0f), 0, 0},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[0] - kOp);
        call(sym::field::field_script_init, {kProcess, kScript});
        uint32_t a = kScript;
        for (uint32_t w : c.words) put32(a, w), a += 20;
        put32(a, kHalt);
        // 0x28 leaves tracking as it is (the refresh makes one more shot).
        const bool tracking = c.words[0] == kOp + 0x28;
        put8(kVars, tracking ? 1 : 0);
        for (uint32_t i = 0; i < 8; i++) put32(kVars + 0x10 + 4 * i, kVars + 0x4C);
        put32(kVars + 0x0C, 33);
        const size_t before = camera_->count();
        step();
        EXPECT_EQ(at(), c.after);
        ASSERT_EQ(camera_->count(), before + (tracking ? 2 : 1));
        const auto& call = camera_->calls().back();
        EXPECT_EQ(call.a[0], c.data);
        EXPECT_EQ(call.a[1], c.id);
        EXPECT_EQ(call.a[2], kProcess);
        EXPECT_EQ(call.a[3], c.a3);
        EXPECT_EQ(call.stack, c.stack);
        EXPECT_EQ(get8(kVars), tracking ? 1 : 0);
    }
}

TEST_F(ScriptInstructionTest, TrackingShotsSetTheirPointersAndFollowThem) {
    const float far = 4294967296.0f;
    auto f = [](float v) { return f32_bits(v); };
    // Parameters first, then tracking on two points.
    cells({kOp + 0x29, 44, 2500, 0xFFFF, kOp + 0x2D, 1000, 2000, 3000, 3, kOp + 0x2F, 3, 0, 4000, 6000, kHalt});
    camera_->returns(1);
    step();
    EXPECT_EQ(at(), 14u);
    EXPECT_EQ(get32(kVars + 0x0C), 44u);
    EXPECT_EQ(getf(kVars + 0x04), 2.5f);
    EXPECT_EQ(get16(kVars + 0x08), 0xFFFF);
    EXPECT_EQ(get32(kPoints + 36 + 8), 3000u);
    ASSERT_EQ(camera_->count(), 1u);
    EXPECT_EQ(camera_->call().a[0], sym::field::field_script_shot_track_points);
    EXPECT_EQ(camera_->call().a[1], 858u);
    EXPECT_EQ(camera_->call().stack, (std::vector<uint32_t>{2, f(4.0f), f(1.0f), f(2.0f), f(3.0f), f(far), 0, 0, 0,
                                                            f(2.5f), f(6.0f), 0xFFFFFFFF, 44}));
    EXPECT_EQ(get8(kVars), 1);
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(get32(kVars + 0x10 + 4 * i), kPoints + 36 + 4 * i);
        EXPECT_EQ(get32(kVars + 0x1C + 4 * i), kPoints + 4 * i);
    }
    EXPECT_EQ(get32(kVars + 0x28), kScript + 20 * 12);
    EXPECT_EQ(get32(kVars + 0x2C), kScript + 20 * 13);
    // The module moves point 3: the next call's refresh follows it.
    put32(kPoints + 36, static_cast<uint32_t>(-7000));
    step();
    EXPECT_EQ(camera_->calls().back().a[0], sym::field::field_script_shot_track);
    EXPECT_EQ(camera_->calls().back().stack[2], f(-7.0f));

    // On the script's own operands, and from the camera's own eye.
    call(sym::field::field_script_init, {kProcess, kScript});
    cells({kOp + 0x2A, 1, 2, 3, 4, 5, 6, 7, 8, kOp + 0x2C, 1, 2, 3, 4, 5, kHalt});
    step();
    EXPECT_EQ(at(), 9u);
    EXPECT_EQ(camera_->calls().back().a[1], 760u);
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(get32(kVars + 0x10 + 4 * i), kScript + 20 * (1 + i));
    step();
    EXPECT_EQ(at(), 15u);
    EXPECT_EQ(camera_->calls().back().a[1], 799u);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(get32(kVars + 0x10 + 4 * i), kVars + 0x4C + 4 * i);
    for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(get32(kVars + 0x1C + 4 * i), kScript + 20 * (10 + i));
    putf(kCameraRecord + 0x30, 2.0f);
    step();  // the eye words are refreshed before the tracking shot
    EXPECT_EQ(camera_->calls().back().stack[2], f(2.0f));
}

TEST_F(ScriptInstructionTest, SoundsAndFlagsNowOrLater) {
    auto& channel = fake(sym::sound_play_channel);
    put32(kPoints + 12, 4000);
    cells({kOp + 0x32, 0x10009, kOp + 0x33, 0x1000A,    0,       kOp + 0x33, 11,         2, kOp + 0x34, 12,   1,
           1,          500,     1500,       kOp + 0x21, 0x10005, 0x100,      kOp + 0x22, 6, 2,          kHalt});
    step();
    EXPECT_EQ(at(), 20u);
    EXPECT_EQ(channel.call().a[0], 9u);
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], 0x0Au);
    EXPECT_EQ(flag_set_->call().a[0], 5u);  // low byte of op2 is 0: at once
    EXPECT_EQ(flag_clear_->count(), 0u);
    EXPECT_EQ(get16(kProcess + 0x92), 6);  // the later flag holds for both countdowns
    step();                                // the positional sound: one frame
    ASSERT_EQ(point_sound_->count(), 1u);
    EXPECT_EQ(point_sound_->call().f12, 4.0f);
    EXPECT_EQ(point_sound_->call().a[3], 12u);
    EXPECT_EQ(point_sound_->call().stack, (std::vector<uint32_t>{f32_bits(0.5f), f32_bits(1.5f)}));
    EXPECT_EQ(sound_->count(), 1u);
    step();
    EXPECT_EQ(sound_->calls().back().a[0], 11u);
    EXPECT_EQ(flag_clear_->call().a[0], 6u);
    EXPECT_EQ(flag_set_->count(), 1u);

    // With no frames the positional sound never plays.
    call(sym::field::field_script_init, {kProcess, kScript});
    cells({kOp + 0x34, 12, 0, 1, 500, 1500, kHalt});
    for (int i = 0; i < 3; i++) step();
    EXPECT_EQ(point_sound_->count(), 1u);
}

TEST_F(ScriptInstructionTest, RumbleSpawnsCallsAndWords) {
    auto& rumble = fake(sym::rumble_pattern_set).records_stack(1);
    auto& spawn = fake(sym::process_spawn).records_stack(3).returns(0x80700000);
    auto& positioned = fake(sym::spawn_positioned_process).records_stack(14);
    auto& message = fake(sym::message_window_open);
    auto& shared = fake(sym::field::field_spawn_shared_object);
    auto& on = fake(sym::field::field_status_gauge_enable);
    auto& off = fake(sym::field::field_status_gauge_disable);
    auto& routine = fake(kModuleRoutine);
    const uint32_t target = 0x80480000;

    put32(sym::game_state + 0x112C, 1);
    EXPECT_EQ(run_script({kOp + 0x26, 1500, 3, 4, 2000, 250, kOp + 0x27, kHalt}), 6u);
    EXPECT_EQ(rumble.call().f12, 1.5f);
    EXPECT_EQ(rumble.call().a[1], 3u);
    EXPECT_EQ(rumble.call().a[2], 4u);
    EXPECT_EQ(rumble.call().a[3], f32_bits(2.0f));
    EXPECT_EQ(rumble.call().stack[0], f32_bits(0.25f));
    step();
    EXPECT_EQ(get32(sym::game_state + 0x112C), 0u);

    // 0x37's descriptor is the whole cell of operand 2.
    call(sym::field::field_script_init, {kProcess, kScript});
    cells({kOp + 0x37, 0x80490000, 0x11, 0x00000102, static_cast<uint32_t>(-3), kOp + 0x38, kModuleRoutine, kOp + 0x3A,
           kOp + 0x3B, kOp + 0x05, 0x804A0000, kOp + 0x18, 0x10077, kOp + 0x1C, target, kOp + 0x1D, target + 4,
           kOp + 0x09, kHalt});
    for (uint32_t i = 0; i < 5; i++) put32(kScript + 40 + 4 * i, 0x80100000 + i);
    step();
    ASSERT_EQ(spawn.count(), 1u);
    EXPECT_EQ(spawn.call().a[0], 0x80490000u);
    EXPECT_EQ(spawn.call().a[1], 0x80100000u);
    EXPECT_EQ(spawn.call().a[3], 0x80100002u);
    EXPECT_EQ(spawn.call().stack, (std::vector<uint32_t>{0x80100003, 0x80100004, 0x00000102}));
    EXPECT_EQ(getf(0x80700000 + 0x90), -3.0f);
    EXPECT_EQ(routine.count(), 1u);
    EXPECT_EQ(on.count(), 1u);
    EXPECT_EQ(off.count(), 1u);
    EXPECT_EQ(message.call().a[0], 0x804A0000u);
    EXPECT_EQ(get16(sym::system_work + 0xA4), 0x77);
    // The memory stores advance two cells: their second operand's cell is
    // the next opcode, and its word the stored value.
    EXPECT_EQ(get32(target), kOp + 0x1D);
    EXPECT_EQ(getf(target + 4), static_cast<float>(static_cast<int32_t>(kOp + 0x09)) / 1000.0f);
    EXPECT_EQ(shared.count(), 1u);
    EXPECT_EQ(at(), 18u);

    std::vector<uint32_t> words = {kOp + 0x3C};
    for (uint32_t k = 1; k <= 18; k++) words.push_back(1000 * k);
    words.push_back(kHalt);
    call(sym::field::field_script_init, {kProcess, kScript});
    uint32_t a = kScript;
    for (uint32_t w : words) put32(a, w), a += 20;
    spawn.returns(0);
    step();
    EXPECT_EQ(at(), 19u);
    const auto& p = positioned.call();
    EXPECT_EQ(p.f12, 1.0f);
    EXPECT_EQ(p.f14, 2.0f);
    EXPECT_EQ(p.a[2], f32_bits(3.0f));
    EXPECT_EQ(p.a[3], f32_bits(4.0f));
    EXPECT_EQ(p.stack, (std::vector<uint32_t>{f32_bits(5.0f), f32_bits(6.0f), f32_bits(7.0f), 8000, 9000, 10000, 11000,
                                              12000, 13000, 14000, 15000, f32_bits(16.0f), 17000, 18000}));
}

}  // namespace
