// Tempo, volume and pan commands with their ramps, the effect send and the
// effect parameters, read from hand-written streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot/audio/audio.h"
#include "game/kit.h"
#include "testkit/guest.h"
#include "voice_command_test.h"

namespace {
using namespace game::boot::audio;

class CommandsTest : public audio_test::VoiceCommandTest {
protected:
    void SetUp() override {
        VoiceCommandTest::SetUp();
        pan_ = &fake(sym::seq_voice_apply_pan);
        fx_ = &fake(sym::synth_set_voice_fx_send);
        select(5);
    }
    // Steps a ramp tick by tick and answers the values it takes.
    std::vector<uint16_t> steps(uint32_t routine, uint32_t field, int ticks) {
        std::vector<uint16_t> seen;
        for (int i = 0; i < ticks; i++) {
            run_at(routine);
            seen.push_back(get16(v() + field));
        }
        return seen;
    }
    testkit::Fake* pan_ = nullptr;
    testkit::Fake* fx_ = nullptr;
};

TEST_F(CommandsTest, RampsMoveByTheirDeltaClampAndLandOnTheTarget) {
    struct Case {
        const char* what;
        uint32_t command, step, field, steps_field;
        uint16_t from;
        uint8_t n, target;
        std::vector<uint16_t> values;
    };
    const Case cases[] = {
        {"tempo",
         sym::seq_cmd_tempo_ramp,
         sym::seq_tempo_ramp_step,
         voice::tempo,
         voice::tempo_steps,
         0x2000,
         4,
         0x30,
         {0x2400, 0x2800, 0x2C00, 0x3000}},
        {"tempo floor",
         sym::seq_cmd_tempo_ramp,
         sym::seq_tempo_ramp_step,
         voice::tempo,
         voice::tempo_steps,
         0x0300,
         4,
         0x00,
         {0x0240, 0x0180, 0x0100, 0x0000}},
        {"volume",
         sym::seq_cmd_volume_ramp,
         sym::seq_volume_ramp_step,
         voice::volume,
         voice::volume_steps,
         0x1000,
         3,
         0x40,
         {0x2000, 0x3000, 0x4000}},
        {"volume uneven",
         sym::seq_cmd_volume_ramp,
         sym::seq_volume_ramp_step,
         voice::volume,
         voice::volume_steps,
         0x4000,
         3,
         0x00,
         {0x2AAB, 0x1556, 0x0000}},
        {"pan",
         sym::seq_cmd_pan_ramp,
         sym::seq_pan_ramp_step,
         voice::pan,
         voice::pan_steps,
         0x8000 | 0x1000,
         2,
         0x30,
         {0x8000 | 0x2000, 0x8000 | 0x3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put16(v() + c.field, c.from);
        command(c.command, {c.n, c.target});
        EXPECT_EQ(get8(v() + c.steps_field), c.n);
        EXPECT_EQ(steps(c.step, c.field, c.n), c.values);
        EXPECT_EQ(get8(v() + c.steps_field), 0);
    }
    // Clamps while the ramp runs: the tempo and the volume at 0xFF00.
    put16(v() + voice::tempo, 0xF000);
    put8(v() + voice::tempo_steps, 3);
    put16(v() + voice::tempo_delta, 0x0C00);
    put8(v() + voice::tempo_target, 0x10);
    EXPECT_EQ(steps(sym::seq_tempo_ramp_step, voice::tempo, 3), (std::vector<uint16_t>{0xFC00, 0xFF00, 0x1000}));
    put16(v() + voice::volume, 0x0200);
    put8(v() + voice::volume_steps, 2);
    put16(v() + voice::volume_delta, static_cast<uint16_t>(-0x0400));
    put8(v() + voice::update_flags, 0);
    EXPECT_EQ(steps(sym::seq_volume_ramp_step, voice::volume, 1), (std::vector<uint16_t>{0}));
    EXPECT_EQ(get8(v() + voice::update_flags), voice::kUpdateVolume);
}

TEST_F(CommandsTest, ImmediateCommandsStopTheirRamp) {
    put8(v() + voice::tempo_steps, 3);
    command(sym::seq_cmd_tempo, {0x60});
    EXPECT_EQ(get16(v() + voice::tempo), 0x6000);
    EXPECT_EQ(get8(v() + voice::tempo_steps), 0);

    struct Case {
        uint32_t request;
        uint8_t level;
        uint16_t volume;
    };
    for (const Case c : {Case{(128u << 24) | 0x300, 100, 12800}, Case{0x300, 100, 25600}}) {
        put32(v() + voice::request, c.request);
        put8(v() + voice::volume_steps, 3);
        command(sym::seq_cmd_volume, {c.level});
        EXPECT_EQ(get16(v() + voice::volume), c.volume);
        EXPECT_EQ(get8(v() + voice::volume_steps), 0);
    }

    put8(v() + voice::pan_steps, 3);
    command(sym::seq_cmd_pan, {0x80 | 20});
    EXPECT_EQ(get16(v() + voice::pan), 0x8000 | (20 << 8));
    EXPECT_EQ(get8(v() + voice::pan_steps), 0);
    ASSERT_EQ(pan_->count(), 1u);
    EXPECT_EQ(pan_->call().a[0], 5u);
}

TEST_F(CommandsTest, PanRampKeepsTheFixedBitAndTheDrumDelta) {
    // The sum reaching 0x8000 gives 0x7F00; the fixed bit survives.
    put16(v() + voice::pan, 0x8000 | 0x7000);
    put8(v() + voice::pan_steps, 3);
    put16(v() + voice::pan_delta, 0x1000);
    put8(v() + voice::pan_target, 0x10);
    EXPECT_EQ(steps(sym::seq_pan_ramp_step, voice::pan, 3), (std::vector<uint16_t>{0xFF00, 0xFF00, 0x9000}));
    EXPECT_EQ(pan_->count(), 3u);

    // A drum note with an unfixed pan keeps the running delta.
    put16(v() + voice::pan, 0x2000);
    put16(v() + voice::pan_delta, 0x0100);
    put8(v() + voice::update_flags, voice::kDrumNote);
    command(sym::seq_cmd_pan_ramp, {2, 0x40});
    EXPECT_EQ(get16(v() + voice::pan_delta), 0x0100);
    EXPECT_EQ(steps(sym::seq_pan_ramp_step, voice::pan, 2), (std::vector<uint16_t>{0x2100, 0x4000}));
    put8(v() + voice::update_flags, 0);
    command(sym::seq_cmd_pan_ramp, {2, 0x20});
    EXPECT_EQ(static_cast<int16_t>(get16(v() + voice::pan_delta)), -0x1000);
}

TEST_F(CommandsTest, ZeroStepRampIsReportedAndNeverSteps) {
    for (uint32_t routine : {sym::seq_cmd_tempo_ramp, sym::seq_cmd_volume_ramp, sym::seq_cmd_pan_ramp}) {
        put16(v() + voice::tempo, 0x2000);
        testing::internal::CaptureStdout();
        command(routine, {0, 0x30});
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("break"), std::string::npos) << routine;
    }
    EXPECT_EQ(get8(v() + voice::tempo_steps), 0);
    EXPECT_EQ(get16(v() + voice::tempo), 0x2000);
}

TEST_F(CommandsTest, EffectSendAddsTheMixOffsetAndSendsOnlyChanges) {
    put32(sym::synth_pointer, 0x80400000);
    put8(sym::seq_effect_mix, 5);
    put8(sym::seq_effect_mix + 1, 20);
    put32(v() + voice::request, 0x300);
    struct Case {
        uint8_t s, fx_send;
        size_t calls;
    };
    for (const Case c : {Case{120, 127, 1}, Case{40, 60, 2}, Case{40, 60, 2}}) {
        command(sym::seq_cmd_effect_send, {c.s});
        EXPECT_EQ(get8(v() + voice::fx_send), c.fx_send);
        ASSERT_EQ(fx_->count(), c.calls);
        EXPECT_EQ(fx_->calls().back().a[2], c.fx_send);
        EXPECT_EQ(fx_->calls().back().a[1], sym::synth_voice_handles + 28 * 5);
    }
    put32(v() + voice::request, 40);  // music takes the first offset
    command(sym::seq_cmd_effect_send, {40});
    EXPECT_EQ(get8(v() + voice::fx_send), 45);
    select(17);  // no synthesizer voice
    command(sym::seq_cmd_effect_send, {40});
    EXPECT_EQ(fx_->count(), 3u);
}

TEST_F(CommandsTest, EffectParamsMuteTheSendAndGiveDefaultsForZero) {
    put32(sym::synth_effect_ref, 0x80410000);
    put32(sym::audio_effect_params + 12, 0x11111111);
    put32(sym::audio_effect_params + 16, 0x22222222);
    std::vector<std::pair<uint32_t, uint32_t>> params;
    fake(sym::synth_set_fx_param).does([&](uint8_t*, MipsContext* c) {
        params.emplace_back(static_cast<uint32_t>(c->r6), get32(static_cast<uint32_t>(c->r7)));
        EXPECT_EQ(static_cast<uint32_t>(c->r5), 0x80410000u);
    });
    put8(v() + voice::fx_send, 30);
    command(sym::seq_cmd_effect_params, {0, 0});
    command(sym::seq_cmd_effect_params, {3, 2});
    EXPECT_EQ(params,
              (std::vector<std::pair<uint32_t, uint32_t>>{{3, 0x11111111}, {4, 0x22222222}, {3, 120}, {4, 256}}));
    ASSERT_EQ(fx_->count(), 4u);
    EXPECT_EQ(fx_->call(0).a[2], 0u);
    EXPECT_EQ(fx_->call(1).a[2], 30u);
    put8(v() + voice::fx_send, 0);
    command(sym::seq_cmd_effect_params, {1, 1});
    EXPECT_EQ(fx_->count(), 4u);
}

}  // namespace
