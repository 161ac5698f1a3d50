// Scene actor modules 23 and 24: the init and wait handler, the main handler
// with module 23's freeze word and part count, the fade of the parts and the
// alpha given to all parts at once.
#include "actors_23_24_fixture.h"

namespace {

using namespace actors_23_24;

struct ModuleWords {
    const char* name;
    uint32_t process, a, b, result, busy, init, wait, main, is_busy, result_fn, start, is_idle, fade_step, set_alpha,
        tag_is;
    uint32_t kind;
};

const ModuleWords k23{"23",
                      ss::scene_actor23_process,
                      ss::scene_actor23_a_word,
                      ss::scene_actor23_b_word,
                      ss::scene_actor23_result_word,
                      ss::scene_actor23_busy_word,
                      ss::scene_actor23_init,
                      ss::scene_actor23_wait_handler,
                      ss::scene_actor23_main_handler,
                      ss::scene_actor23_is_busy,
                      ss::scene_actor23_result,
                      ss::scene_actor23_start,
                      ss::scene_actor23_is_idle,
                      ss::scene_actor23_fade_step,
                      ss::scene_actor23_set_alpha,
                      ss::scene_actor23_tag_is,
                      285};
const ModuleWords k24{"24",
                      ss::scene_actor24_process,
                      ss::scene_actor24_a_word,
                      ss::scene_actor24_b_word,
                      ss::scene_actor24_result_word,
                      ss::scene_actor24_busy_word,
                      ss::scene_actor24_init,
                      ss::scene_actor24_wait_handler,
                      ss::scene_actor24_main_handler,
                      ss::scene_actor24_is_busy,
                      ss::scene_actor24_result,
                      ss::scene_actor24_start,
                      ss::scene_actor24_is_idle,
                      ss::scene_actor24_fade_step,
                      ss::scene_actor24_set_alpha,
                      ss::scene_actor24_tag_is,
                      286};

constexpr uint32_t kMessageA = 0x80205000, kMessageB = 0x80205010;

class SceneActors2324Test : public Actors2324Test {
protected:
    void SetUp() override {
        Actors2324Test::SetUp();
        held_ = &fake(ss::scene_actors_held).returns(0);
        goto_ = &fake(sym::process_goto);
        set18_ = &fake(sym::model_set_parts_vec3_18);
        set24_ = &fake(sym::model_set_parts_vec3_24);
        animate_ex_ = &fake(sym::model_animate_ex).returns(0);
        animate_ = &fake(sym::model_animate).returns(1);
        fade_start_ = &fake(ss::scene_actor_fade_start).records_stack(4);
        fade_step_ = &fake(ss::scene_actor_fade_step).returns(0);
        kind_ = &fake(sym::actor_start_by_kind).records_stack(1);
    }
    void post(uint32_t word, uint32_t message, uint32_t w0, uint32_t w1, float f) {
        put32(message, w0);
        put32(message + 4, w1);
        putf(message + 8, f);
        put32(word, message);
    }
    void frame(const ModuleWords& m) { call(m.main, {kProcess, kObjects}); }

    testkit::Fake *held_, *goto_, *set18_, *set24_, *animate_ex_, *animate_, *fade_start_, *fade_step_, *kind_;
};

// The init sets the words (module 23 also its options and freeze word, but
// not the assemble state) and starts the kind actor with the wait handler.
TEST_F(SceneActors2324Test, InitSetsWordsAndStartsTheKindActor) {
    for (const ModuleWords* m : {&k23, &k24}) {
        TearDown();
        SetUp();
        SCOPED_TRACE(m->name);
        for (uint32_t w : {m->a, m->b, m->busy, ss::scene_actor23_option_a, ss::scene_actor23_option_b,
                           ss::scene_actor23_freeze, ss::scene_assemble_state})
            put32(w, 0x55);
        put32(m->process, 0);
        put32(m->result, 0);
        call(m->init, {kProcess});
        EXPECT_EQ(get32(m->process), kProcess);
        EXPECT_EQ(get32(m->a), 0u);
        EXPECT_EQ(get32(m->b), 0u);
        EXPECT_EQ(get32(m->busy), 0u);
        EXPECT_EQ(get32(m->result), 1u);
        const bool is23 = m == &k23;
        EXPECT_EQ(get32(ss::scene_actor23_option_a), is23 ? 0u : 0x55u);
        EXPECT_EQ(get32(ss::scene_actor23_option_b), is23 ? 0u : 0x55u);
        EXPECT_EQ(get32(ss::scene_actor23_freeze), is23 ? 0u : 0x55u);
        EXPECT_EQ(get32(ss::scene_assemble_state), 0x55u);
        ASSERT_EQ(kind_->count(), 1u);
        const auto& c = kind_->call();
        EXPECT_EQ(c.a[0], kProcess);
        EXPECT_EQ(c.a[1], m->kind);
        EXPECT_EQ(c.a[2], 0u);
        EXPECT_EQ(c.a[3], 4u);
        EXPECT_EQ(c.stack[0], m->wait);

        // The wait handler stays until the first display object exists.
        put32(kProcess + 0x24, 0);
        call(m->wait, {kProcess});
        put32(kProcess + 0x24, object(0));
        call(m->wait, {kProcess});
        ASSERT_EQ(goto_->count(), 2u);
        EXPECT_EQ(goto_->call(0).a[1], m->wait);
        EXPECT_EQ(goto_->call(1).a[1], m->main);
    }
}

// An A request reaches parts 0 to 23 on module 23 and parts 0 to 17 on 24;
// the plain step then records the result, the tag and the position.
TEST_F(SceneActors2324Test, SetAtOnceReachesTheModulesParts) {
    for (const ModuleWords* m : {&k23, &k24}) {
        TearDown();
        SetUp();
        SCOPED_TRACE(m->name);
        post(m->a, kMessageA, 0x01900003, 0x00010000, 3.0f);
        put32(model(1) + 0x5C, 0x01900003);
        put32(model(1) + 0x60, 0x00010000);
        frame(*m);
        EXPECT_EQ(set24_->count(), m == &k23 ? 1u : 0u);
        EXPECT_EQ(set18_->count(), m == &k24 ? 1u : 0u);
        EXPECT_EQ(get32(m->a), 0u);
        EXPECT_EQ(get8(kAnim + 0x76), 1u);
        EXPECT_EQ(answer(m->result_fn), 1u);
        EXPECT_EQ(answer(m->tag_is, {0x01900003, 0xFFFF0001}), 1u);
        EXPECT_EQ(fade_step_->count(), 0u);
    }
}

// Until the release gate opens the main handler only sets itself again:
// requests stay pending, the result word keeps 1 and no fade step runs.
TEST_F(SceneActors2324Test, HeldActorsStayIdleUntilReleased) {
    for (const ModuleWords* m : {&k23, &k24}) {
        TearDown();
        SetUp();
        SCOPED_TRACE(m->name);
        held_->returns(1);
        put32(m->result, 1);
        put32(m->busy, 1);
        post(m->a, kMessageA, 0x01900003, 0, 1.0f);
        post(m->b, kMessageB, 0x01900004, 0, 8.0f);
        const auto before = snapshot();
        for (int i = 0; i < 2; i++) frame(*m);
        expect_only_changed(before, {});
        ASSERT_EQ(goto_->count(), 2u);
        EXPECT_EQ(goto_->call().a[1], m->main);
        EXPECT_EQ(set18_->count() + set24_->count() + animate_ex_->count() + fade_step_->count(), 0u);
        EXPECT_EQ(get32(m->result), 1u);
        EXPECT_EQ(answer(m->result_fn), 0u);
        EXPECT_EQ(answer(m->is_busy), 1u);

        held_->returns(0);
        frame(*m);
        EXPECT_EQ(get32(m->a), 0u);
        EXPECT_EQ(animate_ex_->count(), 1u);
        EXPECT_EQ(fade_step_->count(), 1u);
    }
}

// While module 23's freeze word is set its main handler does nothing at all,
// not even the hold gate: a posted B request keeps is_busy at 1 and result at
// 0 until the freeze ends and the blend runs out.
TEST_F(SceneActors2324Test, FrozenModule23KeepsRequestsPending) {
    put32(ss::scene_actor23_freeze, 1);
    put32(ss::scene_actor23_result_word, 1);
    put32(ss::scene_actor23_busy_word, 1);
    post(ss::scene_actor23_a_word, kMessageA, 0x01900003, 0, 1.0f);
    post(ss::scene_actor23_b_word, kMessageB, 0x01900004, 0, 8.0f);
    const auto before = snapshot();
    for (int i = 0; i < 3; i++) frame(k23);
    expect_only_changed(before, {});
    EXPECT_TRUE(call_log().empty());
    EXPECT_EQ(answer(ss::scene_actor23_is_busy), 1u);
    EXPECT_EQ(answer(ss::scene_actor23_result), 0u);

    put32(ss::scene_actor23_freeze, 0);
    frame(k23);
    EXPECT_EQ(set24_->count(), 1u);
    EXPECT_EQ(animate_ex_->count(), 1u);
    EXPECT_EQ(fade_step_->count(), 1u);
    EXPECT_EQ(answer(ss::scene_actor23_is_busy), 1u);
    animate_ex_->returns(1);
    frame(k23);
    EXPECT_EQ(answer(ss::scene_actor23_is_busy), 0u);
    EXPECT_EQ(answer(ss::scene_actor23_result), 1u);
}

// Module 24 has no freeze word: the word module 23 keeps there does not stop it.
TEST_F(SceneActors2324Test, Module24IgnoresModule23sFreezeWord) {
    put32(ss::scene_actor23_freeze, 1);
    frame(k24);
    EXPECT_EQ(held_->count(), 1u);
    EXPECT_EQ(animate_->count(), 1u);
}

// The fade: start hands its arguments to the parts' fade, the main handler
// steps it until the step reports the end; start with a0 = 0 only clears the
// busy word (no further step, the parts keep their alpha).
TEST_F(SceneActors2324Test, FadeStartsStepsAndStops) {
    for (const ModuleWords* m : {&k23, &k24}) {
        TearDown();
        SetUp();
        SCOPED_TRACE(m->name);
        // a0 on, a1 key, a2 duration 1.5 s, a3 start alpha, sp+16 end alpha,
        // sp+20 and sp+24 the selectors.
        const uint32_t sp = static_cast<uint32_t>(ctx()->r29);
        put32(sp + 16, 0x1FF);
        put32(sp + 20, 1);
        put32(sp + 24, 2);
        args({1, 7, 0x3FC00000, 0x180});
        run_at(m->start);
        ASSERT_EQ(fade_start_->count(), 1u);
        const auto& c = fade_start_->call();
        EXPECT_EQ(c.a[0], kProcess);
        EXPECT_EQ(c.a[1], 7u);
        EXPECT_EQ(c.a[2], 0x3FC00000u);
        EXPECT_EQ(c.a[3], 0x80u);
        EXPECT_EQ(c.stack, (std::vector<uint32_t>{0xFF, 0, 1, 2}));
        EXPECT_EQ(answer(m->is_idle), 0u);

        frame(*m);
        EXPECT_EQ(fade_step_->count(), 1u);
        EXPECT_EQ(fade_step_->call().a[0], kProcess);
        EXPECT_EQ(answer(m->is_idle), 0u);
        fade_step_->returns(1);
        frame(*m);
        EXPECT_EQ(answer(m->is_idle), 1u);
        frame(*m);
        EXPECT_EQ(fade_step_->count(), 2u);

        fade_step_->returns(0);
        args({1, 7, 0x3FC00000, 0x80});
        run_at(m->start);
        put8(model(2) + 0x4B, 0x40);
        const auto before = snapshot();
        args({0});
        run_at(m->start);
        expect_only_changed(before, {{m->busy, m->busy + 4}});
        EXPECT_EQ(answer(m->is_idle), 1u);
        EXPECT_EQ(fade_start_->count(), 2u);
        frame(*m);
        EXPECT_EQ(fade_step_->count(), 2u);
    }
}

// set_alpha: every part 1 to n - 1 with a part-table word not negative gets
// the colour set-up with the alpha's low byte; part 0 and skipped parts keep
// theirs, and a character of fewer than two parts is left alone.
TEST_F(SceneActors2324Test, SetAlphaPaintsTheCountedParts) {
    struct Case {
        const ModuleWords* m;
        uint32_t a0;
        uint16_t parts;
        uint8_t alpha;
    };
    const Case cases[] = {{&k23, 0x80, 24, 0x80}, {&k24, 0x1FF, 20, 0xFF}, {&k23, 0x10, 1, 0}, {&k24, 0x10, 0, 0}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(testing::Message() << c.m->name << " parts " << c.parts);
        put16(kAnim + 0x0C, c.parts);
        put32(kPartTable + 4 * 5, 0xFFFFFFFF);
        const Paint part0 = paint(0), part5 = paint(5);
        const auto before = snapshot();
        call(c.m->set_alpha, {c.a0});
        if (c.parts < 2) {
            expect_only_changed(before, {});
            continue;
        }
        EXPECT_EQ(paint(0), part0);
        EXPECT_EQ(paint(5), part5);
        for (uint32_t i = 1; i < kParts; i++) {
            if (i == 5) continue;
            SCOPED_TRACE(i);
            const uint32_t flags = 0xABCD0000u | (i == 3 ? 21u : 7u);
            const Paint want =
                i < c.parts ? Paint{flags | 0x100, 0x40000000u | ss::scene_actor_alpha_list, 255, 255, 255, c.alpha}
                            : Paint{flags, 0, 0, 0, 0, 0};
            EXPECT_EQ(paint(i), want);
        }
    }
}

// The option words only keep what they are given.
TEST_F(SceneActors2324Test, OptionSettersStoreTheirWord) {
    call(ss::scene_actor23_set_option_a, {0x1234});
    call(ss::scene_actor23_set_option_b, {0x5678});
    EXPECT_EQ(get32(ss::scene_actor23_option_a), 0x1234u);
    EXPECT_EQ(get32(ss::scene_actor23_option_b), 0x5678u);
    EXPECT_EQ(answer(ss::scene_actor23_position), ss::scene_actor23_position_vec);
    EXPECT_EQ(answer(ss::scene_actor24_position), ss::scene_actor24_position_vec);
}

}  // namespace
