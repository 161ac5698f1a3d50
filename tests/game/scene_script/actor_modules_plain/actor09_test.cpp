// Scene actor module 09: the visual sequence run from its state word, the
// parts fade of its start member, and its init.
#include "actor_fixture.h"

namespace actor_modules_test {
namespace {

constexpr uint32_t kPhase = sym::game_state + 0xB9A;

class Actor09Test : public ActorFixture {
protected:
    void SetUp() override {
        ActorFixture::SetUp();
        put32(ss::scene_actor09_process, kProcess);
        // The sequence's phases as far as the module sees them: one frame to
        // start, then its end (phase 4), after which it answers 1 at once.
        sequence_ = &fake(sym::func_80129554_1021D24).does([this](uint8_t*, MipsContext* c) {
            const uint16_t phase = get16(kPhase);
            put16(kPhase, phase == 0 ? 1 : 4);
            c->r2 = phase == 0 ? 0 : 1;
        });
        fade_start_ = &fake(ss::scene_actor_fade_start).records_stack(4);
        fade_step_ = &fake(ss::scene_actor_fade_step).returns(0);
    }
    void frame09() { frame(ss::scene_actor09_main_handler); }

    testkit::Fake *sequence_, *fade_start_, *fade_step_;
};

TEST_F(Actor09Test, InitClearsItsWordsStartsKind43AndResetsTheSequencePhase) {
    for (uint32_t w : {ss::scene_actor09_a_word, ss::scene_actor09_b_word, ss::scene_actor09_state_word,
                       ss::scene_actor09_start_busy})
        put32(w, 0x55);
    put16(kPhase, 4);
    args({0x80250000});
    run_at(ss::scene_actor09_init);
    EXPECT_EQ(get32(ss::scene_actor09_process), 0x80250000u);
    for (uint32_t w : {ss::scene_actor09_a_word, ss::scene_actor09_b_word, ss::scene_actor09_state_word,
                       ss::scene_actor09_start_busy})
        EXPECT_EQ(get32(w), 0u) << std::hex << w;
    EXPECT_EQ(get32(ss::scene_actor09_result_word), 1u);
    EXPECT_EQ(get16(kPhase), 0u);
    ASSERT_EQ(start_->count(), 1u);
    EXPECT_EQ(start_->call().a[1], 43u);
    EXPECT_EQ(start_->call().stack[0], ss::scene_actor09_wait_handler);

    args({kProcess});
    run_at(ss::scene_actor09_wait_handler);
    ASSERT_EQ(bind_->count(), 1u);
    EXPECT_EQ(bind_->call().a[1], 40u);
    EXPECT_EQ(bind_->call().a[2], 0u);
    EXPECT_EQ(goto_->call().a[1], ss::scene_actor09_main_handler);
}

// The state word runs the sequence (process, 255, 110) each frame and clears
// in the frame it ends. A second request without the phase reset by the init
// is cleared in its first frame; a held frame runs nothing.
TEST_F(Actor09Test, StateWordRunsTheSequenceUntilItEnds) {
    args({3});
    run_at(ss::scene_actor09_set_state);
    EXPECT_EQ(call(ss::scene_actor09_get_state), 3u);
    frame09();
    EXPECT_EQ(call(ss::scene_actor09_get_state), 3u);
    ASSERT_EQ(sequence_->count(), 1u);
    EXPECT_EQ((std::vector<uint32_t>{sequence_->call().a[0], sequence_->call().a[1], sequence_->call().a[2]}),
              (std::vector<uint32_t>{kProcess, 255, 110}));
    frame09();
    EXPECT_EQ(call(ss::scene_actor09_get_state), 0u);
    frame09();
    EXPECT_EQ(sequence_->count(), 2u);

    args({1});
    run_at(ss::scene_actor09_set_state);
    put32(ss::scene_actor_release_word, 0);
    frame09();
    EXPECT_EQ(sequence_->count(), 2u);
    EXPECT_EQ(call(ss::scene_actor09_get_state), 1u);
    put32(ss::scene_actor_release_word, 1);
    frame09();
    EXPECT_EQ(sequence_->count(), 3u);
    EXPECT_EQ(call(ss::scene_actor09_get_state), 0u);
    EXPECT_EQ(get16(kPhase), 4u);
}

// The start member fades the parts of the module's process with the second
// object's alpha cleared (flag 1), the caller's sixth argument as the first
// selector and 0 as the second; the alphas are their low bytes.
TEST_F(Actor09Test, StartFadesThePartsAndTheMainHandlerStepsTheFade) {
    args({1, 0x2222, 0x3FC00000, 0x1234, 0x5678, 0x11});
    run_at(ss::scene_actor09_start);
    ASSERT_EQ(list_->count(), 1u);
    EXPECT_EQ(list_->call().a[0], kProcess);
    ASSERT_EQ(fade_start_->count(), 1u);
    const auto& c = fade_start_->call();
    EXPECT_EQ((std::vector<uint32_t>{c.a[0], c.a[1], c.a[2], c.a[3]}),
              (std::vector<uint32_t>{kProcess, 0x2222, 0x3FC00000, 0x34}));
    EXPECT_EQ(c.stack, (std::vector<uint32_t>{0x78, 1, 0x11, 0}));
    EXPECT_EQ(call(ss::scene_actor09_is_idle), 0u);

    frame09();
    frame09();
    ASSERT_EQ(fade_step_->count(), 2u);
    EXPECT_EQ(fade_step_->call(1).a[0], kProcess);
    EXPECT_EQ(list_->count(), 3u);
    EXPECT_EQ(call(ss::scene_actor09_is_idle), 0u);
    fade_step_->returns(1);
    frame09();
    EXPECT_EQ(call(ss::scene_actor09_is_idle), 1u);
    frame09();
    EXPECT_EQ(fade_step_->count(), 3u);

    // Switched off while a fade runs: idle at once, the fade no longer stepped.
    fade_step_->returns(0);
    args({1, 0x2222, 0x3FC00000, 0, 255, 0});
    run_at(ss::scene_actor09_start);
    args({0});
    run_at(ss::scene_actor09_start);
    EXPECT_EQ(call(ss::scene_actor09_is_idle), 1u);
    EXPECT_EQ(fade_start_->count(), 2u);
    frame09();
    EXPECT_EQ(fade_step_->count(), 3u);
}

// The sequence runs before the fade step, both after the common core; the
// position and tag members answer the module's own records.
TEST_F(Actor09Test, MainHandlerRunsTheSequenceThenTheFadeStep) {
    put32(ss::scene_actor09_state_word, 1);
    put32(ss::scene_actor09_start_busy, 1);
    put32(kModel1 + 0x5C, 0x02000001);
    put32(kModel1 + 0x60, 0x00070000);
    frame09();
    const std::vector<uint32_t> order{sym::model_animate, sym::func_80129554_1021D24, sym::process_list_objects,
                                      ss::scene_actor_fade_step};
    EXPECT_EQ(call_log(), order);
    EXPECT_EQ(call(ss::scene_actor09_tag_is, {0x02000001, 7}), 1u);
    EXPECT_EQ(call(ss::scene_actor09_position), ss::scene_actor09_position_vec);
}

}  // namespace
}  // namespace actor_modules_test
