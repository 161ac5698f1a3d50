// The field event-script interpreter: the set-up, the actors' readiness, the
// per-frame services (pointer tracking, eye words, actor animation, tracking
// camera, delayed flags and sounds) and the flow and wait instructions, with
// the scripts it refuses to run.
#include <functional>

#include "script_fixture.h"

namespace {

using namespace script_test;
using game::f32_bits;

TEST_F(ScriptTest, InitResetsTheScriptStateAndKeepsTheRest) {
    put8(kProcess + 0x90, 3);
    put8(kProcess + 0x98, 2);
    put8(kProcess + 0x9B, 9);
    put16(kProcess + 0x9C, 7);
    put32(kProcess + 0xA0, 0x1234);
    put8(kVars + 0x00, 1);
    put32(kVars + 0x18, 0x80000010);  // T2
    put32(kVars + 0x2C, 0x80000020);  // T7 keeps its value
    put16(kVars + 0x30, 5);
    put32(kVars + 0x4C, 777);  // eye x keeps its value
    put16(sym::game_state + 0x354, 1);
    for (uint32_t i = 0; i < 5; i++) {
        put32(slot(i), 0x80600000 + i);
        put32(slot(i) + 4, 0x80610000);
        put8(slot(i) + 8, 2);
        put32(slot(i) + 0x14, 9);
    }
    EXPECT_EQ(call(sym::field::field_script_init, {kProcess, kScript + 40}), 1u);
    EXPECT_EQ(get32(kProcess + 0x94), kScript + 40);
    EXPECT_EQ(get8(kProcess + 0x98), 0);
    EXPECT_EQ(get16(kProcess + 0x9C), 0);
    EXPECT_EQ(get32(kProcess + 0xA0), 0u);
    EXPECT_EQ(get8(kProcess + 0x9B), 0);
    EXPECT_EQ(get8(kProcess + 0x90), 3);
    EXPECT_EQ(get8(kVars), 0);
    EXPECT_EQ(get32(kVars + 0x18), 0u);
    EXPECT_EQ(get32(kVars + 0x2C), 0x80000020u);
    EXPECT_EQ(get16(kVars + 0x30), 0);
    EXPECT_EQ(get32(kVars + 0x4C), 777u);
    EXPECT_EQ(get16(sym::game_state + 0x354), 0);
    for (uint32_t i = 0; i < 5; i++) {
        EXPECT_EQ(get32(slot(i)), 0u);
        EXPECT_EQ(get32(slot(i) + 4), 0u);
        EXPECT_EQ(get8(slot(i) + 8), 0);
        EXPECT_EQ(get32(slot(i) + 0x14), 9u);
    }
}

TEST_F(ScriptTest, ActorsReadyCopiesAnimationsUpToTheFirstActorNotReady) {
    EXPECT_EQ(call(sym::field::field_script_actors_ready), 1u);  // every slot empty
    const uint32_t a = 0x80600000, b = 0x80601000;
    put32(slot(0), a);
    put32(slot(3), b);
    put32(a + 0x5C, 0x80700000);
    put32(b + 0x5C, 0x80710000);
    put8(a + 0x63, 1);
    EXPECT_EQ(call(sym::field::field_script_actors_ready), 0u);
    EXPECT_EQ(get32(slot(0) + 4), 0x80700000u);
    EXPECT_EQ(get32(slot(3) + 4), 0u);
    put8(b + 0x63, 1);
    EXPECT_EQ(call(sym::field::field_script_actors_ready), 1u);
    EXPECT_EQ(get32(slot(3) + 4), 0x80710000u);
}

TEST_F(ScriptTest, AnEndedScriptReturnsOneOnEveryCallAfterItsServices) {
    cells({kEnd});
    for (int i = 0; i < 3; i++) EXPECT_EQ(step(), 1u);
    EXPECT_EQ(get32(kProcess + 0x94), kScript);
    EXPECT_EQ(list_->count(), 3u);  // the script process's own objects, every call
    EXPECT_EQ(list_->call().a[0], kProcess);
    // The first call found the pointer moved since the set-up, the others not.
    EXPECT_EQ(get8(kProcess + 0x9B), 1);
    EXPECT_EQ(get8(kVars + 0x02), 0);
}

TEST_F(ScriptTest, ContinuingInstructionsRunInOneCallUpToAYield) {
    cells({kOp + 0x02, kOp + 0x1B, kOp + 0x3D, kOp + 0x03, kEnd});
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(get16(sym::game_state + 0x356), 1);
    EXPECT_EQ(get16(sym::game_state + 0x194), 2);
    EXPECT_EQ(at(), 3u);
    EXPECT_EQ(get8(kVars + 0x02), 1);
    EXPECT_EQ(step(), 1u);  // continues into the end word
    EXPECT_EQ(get16(sym::game_state + 0x356), 0);
    EXPECT_EQ(get8(kVars + 0x02), 1);
    EXPECT_EQ(get8(kProcess + 0x9B), 2);
}

TEST_F(ScriptTest, TheEyeWordsHoldTheCameraEyeTimesAThousand) {
    putf(kCameraRecord + 0x30, 12.3456f);
    putf(kCameraRecord + 0x34, -2.5f);
    putf(kCameraRecord + 0x38, 0.0009f);
    cells({kHalt});
    step();
    EXPECT_EQ(get32(kVars + 0x4C), 12345u);
    EXPECT_EQ(static_cast<int32_t>(get32(kVars + 0x50)), -2500);
    EXPECT_EQ(get32(kVars + 0x54), 0u);
}

// The call at which the cell after a timed wait of n frames runs.
TEST_F(ScriptTest, TimedWaitGoesOnAtTheCallAfterItsFrames) {
    for (uint32_t n : {0u, 3u}) {
        call(sym::field::field_script_init, {kProcess, kScript});
        cells({kOp + 0x1E, n, kOp + 0x02, kHalt});
        put16(sym::game_state + 0x356, 0);
        uint32_t calls = 0;
        while (get16(sym::game_state + 0x356) == 0 && calls < 20) {
            EXPECT_EQ(step(), 0u);
            calls++;
        }
        EXPECT_EQ(calls, n + 2) << "frames " << n;
        EXPECT_EQ(get8(kProcess + 0x98), 0);
        EXPECT_EQ(get16(kProcess + 0x9C), 0xFFFF);
    }
}

TEST_F(ScriptTest, LoopRepeatsItsBodyOncePerCallCountPlusOneTimes) {
    for (uint32_t n : {0u, 2u}) {
        auto& routine = fake(kModuleRoutine);
        call(sym::field::field_script_init, {kProcess, kScript});
        cells({kOp + 0x38, kModuleRoutine, kOp + 0x1F, n, 2, kOp + 0x02, kHalt});
        put16(sym::game_state + 0x356, 0);
        uint32_t calls = 0;
        while (get16(sym::game_state + 0x356) == 0 && calls < 20) {
            step();
            calls++;
        }
        // The pass before the loop, then n + 1 passes, one a call.
        EXPECT_EQ(routine.count(), n + 2) << "count " << n;
        EXPECT_EQ(calls, n + 2) << "count " << n;
        EXPECT_EQ(get8(kProcess + 0x98), 0);
    }
}

TEST_F(ScriptTest, WaitsHoldUntilTheirConditionAndThenGoOn) {
    auto& routine = fake(kModuleRoutine);
    struct Case {
        uint32_t nn, operand;
        std::function<void()> allow;
        uint32_t after;  // the cell the script then stands on
    };
    const Case cases[] = {
        {0x01, 0, [&] { put16(sym::pad_record + 4, 0x8000); }, 1},
        {0x04, 0, [&] { put16(sym::game_state + 0x358, 1); }, 1},
        {0x12, 0, [&] { message_->returns(1); }, 1},
        {0x13, 0, [&] { message_->returns(1); }, 1},
        {0x19, 0, [&] { take_->returns(1); }, 1},
        {0x20, 44, [&] { flag_test_->returns(1); }, 2},
        {0x31, 0, [&] { put8(kVars + 0x01, 0); }, 1},
        {0x35, 0, [&] { put16(kVars + 0x30, 0), put16(kVars + 0x32, 0); }, 1},
        {0x36, 0, [&] { put16(kVars + 0x32, 0); }, 1},
        {0x39, kModuleRoutine, [&] { routine.returns(1); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nn);
        call(sym::field::field_script_init, {kProcess, kScript});
        put16(sym::pad_record + 4, 0x8001);  // A with another button
        put16(sym::game_state + 0x358, 0);
        message_->returns(0);
        take_->returns(0);
        flag_test_->returns(0);
        routine.returns(0);
        put8(kVars + 0x01, 2);
        put16(kVars + 0x30, 0);
        put16(kVars + 0x32, 3);
        if (c.nn == 0x35) put16(kVars + 0x30, 4), put16(kVars + 0x32, 0);
        if (c.after == 1) {
            cells({kOp + c.nn, kHalt});
        } else {
            cells({kOp + c.nn, c.operand, kHalt});
        }
        EXPECT_EQ(step(), 0u);
        EXPECT_EQ(at(), 0u);
        c.allow();
        EXPECT_EQ(step(), 0u);
        EXPECT_EQ(at(), c.after);
    }
    EXPECT_EQ(flag_test_->call().a[0], 44u);
}

TEST_F(ScriptTest, PlayerTakeOverForAnActorRunsInTwoPhases) {
    const uint32_t actor = 0x80600000;
    put32(slot(2), actor);
    cells({kOp + 0x1A, 2, kOp + 0x02, kHalt});
    put16(sym::game_state + 0x18E, 1);
    put16(sym::game_state + 0x190, 3);
    EXPECT_EQ(step(), 0u);  // another take-over is running
    EXPECT_EQ(get8(kProcess + 0x98), 0);
    put16(sym::game_state + 0x190, 6);
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(get8(kProcess + 0x98), 1);
    EXPECT_EQ(get16(sym::game_state + 0x18E), 1);
    EXPECT_EQ(get16(sym::game_state + 0x190), 6);
    EXPECT_EQ(get16(sym::game_state + 0x192), 7);
    EXPECT_EQ(get16(sym::game_state + 0x196), 0);
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(at(), 0u);
    put16(sym::game_state + 0x196, 1);
    step();
    EXPECT_EQ(get8(slot(2) + 8), 2);
    EXPECT_EQ(get8(kProcess + 0x98), 0);
    EXPECT_EQ(get16(sym::game_state + 0x356), 1);
}

// Scripts that cannot run end with an error at once instead of hanging.
TEST_F(ScriptTest, ScriptsItCannotRunEnd) {
    struct Case {
        uint32_t start;  // the cell the script starts at
        std::vector<uint32_t> words;
    };
    const Case cases[] = {
        {0, {kOp + 0x3E}},
        {0, {kOp}},
        {0, {0}},
        {0, {kOp + 0x02, kOp + 0x3E}},
        {0, {kOp + 0x1E, 1, kOp + 0x1F, 1, 2, kHalt}},     // a timed wait in a loop body
        {2, {kOp + 0x1A, 0, kOp + 0x1F, 1, 2, kHalt}},     // a take-over in a loop body
        {0, {kOp + 0x1F, 0, 0, kOp + 0x1F, 1, 3, kHalt}},  // a loop in a loop body
        {0, {kOp + 0x0C, 0, 0, 0, 5, kHalt}},              // slot 5
        {0, {kOp + 0x2D, 0, 0, 0, 5, kHalt}},              // point 5
        {0, {kOp + 0x2F, 0, 9, 0, 0, kHalt}},              // point 9
        {0, {kOp + 0x1A, 200, kHalt}},                     // slot 200
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[0]);
        call(sym::field::field_script_init, {kProcess, kScript + 20 * c.start});
        uint32_t a = kScript;
        for (uint32_t w : c.words) put32(a, w), a += 20;
        uint32_t r = 0;
        for (int n = 0; n < 4 && r == 0; n++) r = step();
        EXPECT_EQ(r, 1u);
        EXPECT_EQ(step(), 1u);
    }
    EXPECT_EQ(camera_->count(), 0u);
}

TEST_F(ScriptTest, ActorsSwitchAtOnceOrBlendThenStepEveryFrame) {
    const uint32_t actor = 0x80600000, animation = 0x80610000, selector = 0x80620000;
    const uint32_t object = 0x80630000, model = 0x80640000;
    put32(slot(1), actor);
    put32(slot(1) + 4, animation);
    put8(slot(1) + 8, 1);
    put32(slot(1) + 0x0C, selector);
    put32(selector, 0x00030004);
    put32(selector + 4, 0x55);
    putf(selector + 8, 1.5f);
    put32(slot(1) + 0x14, 0xFFFFFFFE);  // -2 a frame
    put32(sym::process_object_list, object);
    put32(object + 0x2C, model);
    put16(model + 0x12, 1);
    putf(sym::game_state + 0x438, 7.0f);
    cells({kHalt});

    step();  // blend length 0: switch and first step in this call
    ASSERT_EQ(parts_->count(), 1u);
    EXPECT_EQ(parts_->call().a[0], sym::process_object_list);
    EXPECT_EQ(parts_->call().a[1], 0x00030004u);
    EXPECT_EQ(parts_->call().a[2], 0x55u);
    EXPECT_EQ(parts_->call().a[3], f32_bits(1.5f));
    EXPECT_EQ(getf(sym::game_state + 0x438), 0.0f);
    EXPECT_EQ(get8(slot(1) + 8), 2);
    ASSERT_EQ(animate_->count(), 1u);
    EXPECT_EQ(animate_->call().a[1], animation);
    EXPECT_EQ(get16(model + 0x12), 0xFFFF);
    EXPECT_EQ(list_->call(0).a[0], actor);

    animate_->returns(0x101);  // ended: no yaw step
    step();
    EXPECT_EQ(get8(slot(1) + 9), 1);
    EXPECT_EQ(get16(model + 0x12), 0xFFFF);

    // A blend of 10 frames: the blend runs until it reports 0.
    put8(slot(1) + 8, 1);
    putf(slot(1) + 0x10, 10.0f);
    blend_->returns(1);
    step();
    ASSERT_EQ(blend_->count(), 1u);
    EXPECT_EQ(blend_->call().a[1], animation);
    EXPECT_EQ(blend_->call().stack, (std::vector<uint32_t>{f32_bits(1.5f), 10}));
    EXPECT_EQ(get8(slot(1) + 8), 1);
    EXPECT_EQ(animate_->count(), 2u);
    blend_->returns(0);
    step();
    EXPECT_EQ(get8(slot(1) + 8), 2);
    EXPECT_EQ(animate_->count(), 3u);
}

TEST_F(ScriptTest, TrackingCameraRepeatsItsShotFromLiveValues) {
    const uint32_t values = 0x80480000;
    for (uint32_t i = 0; i < 8; i++) {
        put32(values + 4 * i, static_cast<uint32_t>(1000 * (i + 1)));
        put32(kVars + 0x10 + 4 * i, values + 4 * i);
    }
    putf(kVars + 0x04, 0.25f);
    put16(kVars + 0x08, 0xFFFE);
    put32(kVars + 0x0C, 9);
    put8(kVars, 1);
    camera_->returns(2);  // another process holds the camera
    cells({kOp + 0x31, kHalt});
    step();
    ASSERT_EQ(camera_->count(), 1u);
    const auto& c = camera_->call();
    EXPECT_EQ(c.a[0], sym::field::field_script_shot_track);
    EXPECT_EQ(c.a[1], 242u);
    EXPECT_EQ(c.a[2], kProcess);
    EXPECT_EQ(c.a[3], 0u);
    EXPECT_EQ(c.stack, (std::vector<uint32_t>{2, f32_bits(7.0f), f32_bits(1.0f), f32_bits(2.0f), f32_bits(3.0f),
                                              0x4F800000, f32_bits(4.0f), f32_bits(5.0f), f32_bits(6.0f),
                                              f32_bits(0.25f), f32_bits(8.0f), 0xFFFFFFFE, 9}));
    EXPECT_EQ(get8(kVars + 0x01), 2);
    EXPECT_EQ(get8(kVars), 1);
    EXPECT_EQ(at(), 0u);
    camera_->returns(0);
    step();
    EXPECT_EQ(get8(kVars), 0);
    EXPECT_EQ(at(), 1u);
    step();
    EXPECT_EQ(camera_->count(), 2u);
}

TEST_F(ScriptTest, DelayedFlagsAndSoundsActAtTheStartOfACall) {
    cells({kOp + 0x21, 30, 2, kOp + 0x3D, kOp + 0x20, 30, kHalt});
    flag_set_->does([this](uint8_t*, MipsContext*) { flag_test_->returns(1); });
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(flag_set_->count(), 0u);
    EXPECT_EQ(step(), 0u);  // the 0x20 waits: the flag comes at the next call
    EXPECT_EQ(at(), 4u);
    EXPECT_EQ(flag_set_->count(), 0u);
    step();
    ASSERT_EQ(flag_set_->count(), 1u);
    EXPECT_EQ(flag_set_->call().a[0], 30u);
    EXPECT_EQ(at(), 6u);

    put8(kProcess + 0x91, 1);
    put16(kVars + 0x30, 1);
    put16(kVars + 0x40, 12);
    put16(kVars + 0x32, 1);
    put16(kVars + 0x42, 13);
    putf(kVars + 0x34, 1.0f);
    putf(kVars + 0x38, 2.0f);
    putf(kVars + 0x3C, 3.0f);
    putf(kVars + 0x44, 0.5f);
    putf(kVars + 0x48, 0.75f);
    step();
    EXPECT_EQ(flag_clear_->call().a[0], 30u);
    EXPECT_EQ(sound_->call().a[0], 12u);
    const auto& p = point_sound_->call();
    EXPECT_EQ(p.f12, 1.0f);
    EXPECT_EQ(p.f14, 2.0f);
    EXPECT_EQ(p.a[2], f32_bits(3.0f));
    EXPECT_EQ(p.a[3], 13u);
    EXPECT_EQ(p.stack, (std::vector<uint32_t>{f32_bits(0.75f), f32_bits(0.5f)}));
    step();
    EXPECT_EQ(flag_clear_->count(), 1u);
    EXPECT_EQ(sound_->count(), 1u);
    EXPECT_EQ(point_sound_->count(), 1u);
}

}  // namespace
