// Scene actor modules 16 and 19: the core without a tag record, the timed
// image schedule on the scene clock, module 16's fade and the switch-off binds.
#include "actor_fixture.h"
#include "testkit/wide_arith.h"

namespace actor_modules_test {
namespace {

struct Timed {
    uint32_t init, wait, main, set_timed, timed_step, is_busy, result, position;
    uint32_t a_word, b_word, result_word, position_vec, flag, table, start, index, unit;
    uint32_t kind;
};
const Timed k16{ss::scene_actor16_init,        ss::scene_actor16_wait_handler, ss::scene_actor16_main_handler,
                ss::scene_actor16_set_timed,   ss::scene_actor16_timed_step,   ss::scene_actor16_is_busy,
                ss::scene_actor16_result,      ss::scene_actor16_position,     ss::scene_actor16_a_word,
                ss::scene_actor16_b_word,      ss::scene_actor16_result_word,  ss::scene_actor16_position_vec,
                ss::scene_actor16_timed_word,  ss::scene_actor16_timed_table,  ss::scene_actor16_timed_start,
                ss::scene_actor16_timed_index, ss::scene_actor16_time_unit,    48};
const Timed k19{ss::scene_actor19_init,        ss::scene_actor19_wait_handler, ss::scene_actor19_main_handler,
                ss::scene_actor19_set_timed,   ss::scene_actor19_timed_step,   ss::scene_actor19_is_busy,
                ss::scene_actor19_result,      ss::scene_actor19_position,     ss::scene_actor19_a_word,
                ss::scene_actor19_b_word,      ss::scene_actor19_result_word,  ss::scene_actor19_position_vec,
                ss::scene_actor19_timed_word,  ss::scene_actor19_timed_table,  ss::scene_actor19_timed_start,
                ss::scene_actor19_timed_index, ss::scene_actor19_time_unit,    45};
const Timed* const kBoth[] = {&k16, &k19};

class Actors1619Test : public ActorFixture {
protected:
    void SetUp() override {
        ActorFixture::SetUp();
        now_ = 0;
        fake(ss::scene_clock_elapsed_us).does([this](uint8_t*, MipsContext* c) { testkit::ret64(c, now_); });
        fake(sym::u64_to_double).does(testkit::u64_to_double_model);
        put32(ss::scene_actor16_process, kProcess);
    }
    // A schedule table of (due time, mode) in units of the module's divisor
    // (1000 microseconds here); rows past the given ones are due at 0, mode 9.
    void table(const Timed& m, std::initializer_list<std::pair<float, int32_t>> rows) {
        putd(m.unit, 1000.0);
        uint32_t at = m.table;
        for (uint32_t i = 0; i < 15; i++, at += 8) {
            putf(at, 0.0f);
            put32(at + 4, 9);
        }
        at = m.table;
        for (const auto& [due, mode] : rows) {
            putf(at, due);
            put32(at + 4, static_cast<uint32_t>(mode));
            at += 8;
        }
    }
    void frame_of(const Timed& m) { frame(m.main); }
    uint64_t start_of(const Timed& m) const { return (uint64_t{get32(m.start)} << 32) | get32(m.start + 4); }

    uint64_t now_;
};

TEST_F(Actors1619Test, InitAndWaitHandler) {
    for (const Timed* m : kBoth) {
        TearDown();
        SetUp();
        for (uint32_t w : {m->a_word, m->b_word, m->flag, ss::scene_actor16_start_busy}) put32(w, 0x55);
        args({0x80250000});
        run_at(m->init);
        for (uint32_t w : {m->a_word, m->b_word, m->flag}) EXPECT_EQ(get32(w), 0u);
        EXPECT_EQ(get32(m->result_word), 1u);
        // Only module 16 keeps a process word and a start-busy word.
        EXPECT_EQ(get32(ss::scene_actor16_process), m == &k16 ? 0x80250000u : kProcess);
        EXPECT_EQ(get32(ss::scene_actor16_start_busy), m == &k16 ? 0u : 0x55u);
        ASSERT_EQ(start_->count(), 1u);
        EXPECT_EQ(start_->call().a[1], m->kind);
        EXPECT_EQ(start_->call().stack[0], m->wait);

        args({kProcess});
        run_at(m->wait);
        ASSERT_EQ(bind_->count(), 1u);
        EXPECT_EQ(bind_->call().a[1], m->kind);
        EXPECT_EQ(bind_->call().a[2], 0u);
        EXPECT_EQ(goto_->call().a[1], m->main);
    }
}

// The plain step keeps the result word and the position only: no tag record.
TEST_F(Actors1619Test, PlainStepRecordsResultAndPositionOnly) {
    for (const Timed* m : kBoth) {
        TearDown();
        SetUp();
        put32(kModel1 + 0x5C, 0x12345678);
        putf(kAnimatedPosition + 8, -3.5f);
        animate_->returns(1);
        put32(m->result_word, 0);
        const auto before = snapshot();
        frame_of(*m);
        expect_only_changed(before, {{m->result_word, m->result_word + 4}, {m->position_vec, m->position_vec + 12}});
        EXPECT_EQ(get32(m->result_word), 1u);
        EXPECT_EQ(getf(m->position_vec + 8), -3.5f);
        EXPECT_EQ(call(m->position), m->position_vec);

        post(m->a_word, kMessageA, 0x01900003, 0x00020000, 3.0f);
        post(m->b_word, kMessageB, 0x02A80005, 0x00001100, 30.5f);
        EXPECT_EQ(call(m->result), 0u);
        frame_of(*m);
        EXPECT_EQ(set18_->count(), 1u);
        EXPECT_EQ(set18_->call().a[0], sym::process_object_list);
        EXPECT_EQ(get8(kAnim + 0x76), 1u);
        EXPECT_EQ(animate_ex_->call().stack[1], 30u);
        EXPECT_EQ(call(m->is_busy), 1u);
        animate_ex_->returns(1);
        frame_of(*m);
        EXPECT_EQ(call(m->is_busy), 0u);
        EXPECT_EQ(call(m->result), 1u);
    }
}

// One step at most per frame once its due time (counted from the start of
// the cycle) is reached; modes 0 to 2 bind entry (kind, mode), others nothing;
// after the 15th step a new cycle starts from that frame.
TEST_F(Actors1619Test, ScheduleTakesOneDueStepPerFrameAndRestartsItsCycle) {
    for (const Timed* m : kBoth) {
        TearDown();
        SetUp();
        table(*m, {{2.0f, 1}, {2.0f, 2}, {5.5f, 7}, {6.0f, 0}});
        now_ = 0x1'0000'0000ull;
        args({1});
        run_at(m->set_timed);
        EXPECT_EQ(get32(m->flag), 1u);
        EXPECT_EQ(start_of(*m), now_);
        EXPECT_EQ(get32(m->index), 0u);

        const struct {
            uint64_t after_us;
            uint32_t index;  // after the frame
        } frames[] = {{1999, 0}, {2000, 1}, {2000, 2}, {5499, 2}, {5500, 3}, {5999, 3}, {6000, 4}};
        const uint64_t begun = now_;
        for (const auto& f : frames) {
            now_ = begun + f.after_us;
            frame_of(*m);
            EXPECT_EQ(get32(m->index), f.index) << f.after_us;
        }
        ASSERT_EQ(bind_->count(), 3u);
        const uint32_t expect[3] = {1, 2, 0};
        for (uint32_t i = 0; i < 3; i++) {
            EXPECT_EQ(bind_->call(i).a[0], kProcess);
            EXPECT_EQ(bind_->call(i).a[1], m->kind);
            EXPECT_EQ(bind_->call(i).a[2], expect[i]);
        }
        // Steps 4 to 14 are due at once: one per frame; the 15th restarts.
        for (uint32_t i = 4; i < 15; i++) frame_of(*m);
        EXPECT_EQ(get32(m->index), 0u);
        EXPECT_EQ(start_of(*m), begun + 6000);
        now_ = begun + 6000 + 1999;
        frame_of(*m);
        EXPECT_EQ(get32(m->index), 0u);
        now_ += 1;
        frame_of(*m);
        EXPECT_EQ(get32(m->index), 1u);
        EXPECT_EQ(bind_->count(), 4u);

        // A held frame does not step; switching on again restarts at step 0.
        put32(ss::scene_actor_release_word, 0);
        now_ += 100000;
        frame_of(*m);
        EXPECT_EQ(get32(m->index), 1u);
        args({1});
        run_at(m->set_timed);
        EXPECT_EQ(get32(m->index), 0u);
        EXPECT_EQ(start_of(*m), now_);
    }
}

// Switched off mid-cycle, module 19 keeps the last image its schedule bound;
// module 16 puts image (48, 0) back on its process word's model, even when
// the schedule was not running.
TEST_F(Actors1619Test, SwitchingOffRebindsOnlyModule16) {
    for (const Timed* m : kBoth) {
        TearDown();
        SetUp();
        table(*m, {{0.0f, 2}});
        put32(ss::scene_actor16_process, 0x80260000);
        args({0});
        run_at(m->set_timed);
        args({1});
        run_at(m->set_timed);
        frame_of(*m);
        args({0});
        run_at(m->set_timed);
        EXPECT_EQ(get32(m->flag), 0u);
        frame_of(*m);
        if (m == &k16) {
            ASSERT_EQ(bind_->count(), 3u);
            for (uint32_t i : {0u, 2u}) {
                EXPECT_EQ(bind_->call(i).a[0], 0x80260000u);
                EXPECT_EQ(bind_->call(i).a[1], 48u);
                EXPECT_EQ(bind_->call(i).a[2], 0u);
            }
            EXPECT_EQ(bind_->call(1).a[2], 2u);
        } else {
            ASSERT_EQ(bind_->count(), 1u);
            EXPECT_EQ(bind_->call().a[2], 2u);
        }
    }
}

// Module 16's start fades the parts with (process word, key, duration, start
// and end alpha bytes, 0, first selector, 0); the main handler steps the
// schedule before the fade; a0 = 0 makes it idle at once.
TEST_F(Actors1619Test, Module16FadeStartsStepsAfterTheScheduleAndStopsOnRequest) {
    auto& fade_start = fake(ss::scene_actor_fade_start).records_stack(4);
    auto& fade_step = fake(ss::scene_actor_fade_step).returns(0);
    table(k16, {{0.0f, 1}});
    args({1, 6, 0x3FC00000, 0x100, 0x17F, 1});
    run_at(ss::scene_actor16_start);
    ASSERT_EQ(fade_start.count(), 1u);
    const auto& c = fade_start.call();
    EXPECT_EQ((std::vector<uint32_t>{c.a[0], c.a[1], c.a[2], c.a[3]}),
              (std::vector<uint32_t>{kProcess, 6, 0x3FC00000, 0}));
    EXPECT_EQ(c.stack, (std::vector<uint32_t>{0x7F, 0, 1, 0}));
    EXPECT_EQ(call(ss::scene_actor16_is_idle), 0u);

    args({1});
    run_at(ss::scene_actor16_set_timed);
    const size_t before = call_log().size();
    frame_of(k16);
    const std::vector<uint32_t> tail(call_log().begin() + before, call_log().end());
    const std::vector<uint32_t> order{sym::model_animate, ss::scene_clock_elapsed_us, sym::u64_to_double,
                                      sym::model_bind_word40, ss::scene_actor_fade_step};
    EXPECT_EQ(tail, order);
    EXPECT_EQ(fade_step.call().a[0], kProcess);
    EXPECT_EQ(call(ss::scene_actor16_is_idle), 0u);

    args({0});
    run_at(ss::scene_actor16_start);
    EXPECT_EQ(call(ss::scene_actor16_is_idle), 1u);
    frame_of(k16);
    EXPECT_EQ(fade_step.count(), 1u);

    args({1, 6, 0x3FC00000, 0, 127, 1});
    run_at(ss::scene_actor16_start);
    fade_step.returns(1);
    frame_of(k16);
    EXPECT_EQ(call(ss::scene_actor16_is_idle), 1u);
}

}  // namespace
}  // namespace actor_modules_test
