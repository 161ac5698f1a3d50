// Scene actor modules 06, 07, 10 and 11 over an actor laid out in test memory:
// their init and handler chain, the extra display object under part 12, the
// hidden parts and glow sequence of module 06, the timed image schedule on
// the scene clock, module 07's image swap, and the answers they give.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"
#include "testkit/wide_arith.h"

namespace {

namespace ss = sym::scene_script;

// The actor: its process, model_animation record, the object list (entries
// 0 to 19, each a display object with its model record), posted messages.
constexpr uint32_t kProcess = 0x80200000, kAnim = 0x80201000, kObjects = 0x80202000;
constexpr uint32_t kObjectBase = 0x80210000, kModelBase = 0x80220000;  // 0x100 apart per entry
constexpr uint32_t kMessageA = 0x80205000, kMessageB = 0x80205010;
constexpr uint32_t kExtraObject = 0x80230000, kExtraModel = 0x80231000;
constexpr uint32_t kAnimatedPosition = sym::game_state + 0x438;
constexpr uint32_t kGlowPhase = sym::game_state + 0xB9A;
// A model-table record: header of two resource ids and an entry array.
constexpr uint32_t kRecord = 0x80240000, kHeader = 0x80240100, kEntries = 0x80240200;

constexpr uint32_t object(uint32_t i) { return kObjectBase + 0x100 * i; }
constexpr uint32_t model(uint32_t i) { return kModelBase + 0x100 * i; }

// One module's words, for the checks shared by 07, 10 and 11.
struct Mod {
    const char* name;
    uint32_t init, wait, extra, main, set_a, set_b, set_timed, timed_step, busy, result, position, tag_is;
    uint32_t process_word, a_word, b_word, result_word, timed_word, extra_word, option_a, option_b;
    uint32_t extra_descriptor, position_vec, tag, start, index, table, unit;
    uint32_t kind, extra_id, extra_entry;
    float extra_scale;
    uint32_t bind_fn, bind_id, rest_entry;  // the schedule's binding
};

const Mod k11{"11",
              ss::scene_actor11_init,
              ss::scene_actor11_wait_handler,
              ss::scene_actor11_extra_handler,
              ss::scene_actor11_main_handler,
              ss::scene_actor11_set_option_a,
              ss::scene_actor11_set_option_b,
              ss::scene_actor11_set_timed,
              ss::scene_actor11_timed_step,
              ss::scene_actor11_is_busy,
              ss::scene_actor11_result,
              ss::scene_actor11_position,
              ss::scene_actor11_tag_is,
              ss::scene_actor11_process,
              ss::scene_actor11_a_word,
              ss::scene_actor11_b_word,
              ss::scene_actor11_result_word,
              ss::scene_actor11_timed_word,
              ss::scene_actor11_extra_object,
              ss::scene_actor11_option_a,
              ss::scene_actor11_option_b,
              ss::scene_actor11_extra_descriptor,
              ss::scene_actor11_position_vec,
              ss::scene_actor11_tag,
              ss::scene_actor11_timed_start,
              ss::scene_actor11_timed_index,
              ss::scene_actor11_timed_table,
              ss::scene_actor11_time_unit,
              50,
              609,
              0,
              5.0f,
              sym::model_bind_word40,
              50,
              0};
const Mod k10{"10",
              ss::scene_actor10_init,
              ss::scene_actor10_wait_handler,
              ss::scene_actor10_extra_handler,
              ss::scene_actor10_main_handler,
              ss::scene_actor10_set_option_a,
              ss::scene_actor10_set_option_b,
              ss::scene_actor10_set_timed,
              ss::scene_actor10_timed_step,
              ss::scene_actor10_is_busy,
              ss::scene_actor10_result,
              ss::scene_actor10_position,
              ss::scene_actor10_tag_is,
              ss::scene_actor10_process,
              ss::scene_actor10_a_word,
              ss::scene_actor10_b_word,
              ss::scene_actor10_result_word,
              ss::scene_actor10_timed_word,
              ss::scene_actor10_extra_object,
              ss::scene_actor10_option_a,
              ss::scene_actor10_option_b,
              ss::scene_actor10_extra_descriptor,
              ss::scene_actor10_position_vec,
              ss::scene_actor10_tag,
              ss::scene_actor10_timed_start,
              ss::scene_actor10_timed_index,
              ss::scene_actor10_timed_table,
              ss::scene_actor10_time_unit,
              49,
              1081,
              1,
              5.0f,
              sym::model_bind_word40,
              49,
              0};
const Mod k07{"07",
              ss::scene_actor07_init,
              ss::scene_actor07_wait_handler,
              ss::scene_actor07_extra_handler,
              ss::scene_actor07_main_handler,
              ss::scene_actor07_set_option_a,
              ss::scene_actor07_set_option_b,
              ss::scene_actor07_set_timed,
              ss::scene_actor07_timed_step,
              ss::scene_actor07_is_busy,
              ss::scene_actor07_result,
              ss::scene_actor07_position,
              ss::scene_actor07_tag_is,
              ss::scene_actor07_process,
              ss::scene_actor07_a_word,
              ss::scene_actor07_b_word,
              ss::scene_actor07_result_word,
              ss::scene_actor07_timed_word,
              ss::scene_actor07_extra_object,
              ss::scene_actor07_option_a,
              ss::scene_actor07_option_b,
              ss::scene_actor07_extra_descriptor,
              ss::scene_actor07_position_vec,
              ss::scene_actor07_tag,
              ss::scene_actor07_timed_start,
              ss::scene_actor07_timed_index,
              ss::scene_actor07_timed_table,
              ss::scene_actor07_time_unit,
              321,
              610,
              0,
              10.0f,
              sym::model_bind_word44,
              320,
              3};
const Mod* const kModules[] = {&k11, &k10, &k07};

class SceneActorsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x24, object(0));
        put32(kProcess + 0x5C, kAnim);
        for (uint32_t i = 0; i < 20; i++) {
            put32(kObjects + 4 * i, object(i));
            put32(sym::process_object_list + 4 * i, object(i));
            put32(object(i) + 0x2C, model(i));
        }
        put32(kExtraObject + 0x2C, kExtraModel);
        put16(kHeader, 0x0123);
        put16(kHeader + 2, 0x0456);
        put32(kRecord, kHeader);
        put32(kRecord + 4, kEntries);
        for (uint32_t i = 0; i < 8; i++) put32(kEntries + 4 * i, 0x06000000 + 0x10 * i);
        held_ = &fake(ss::scene_actors_held).returns(0);
        goto_ = &fake(sym::process_goto);
        list_ = &fake(sym::process_list_objects);
        kind_ = &fake(sym::actor_start_by_kind);
        bind40_ = &fake(sym::model_bind_word40);
        bind44_ = &fake(sym::model_bind_word44);
        set18_ = &fake(sym::model_set_parts_vec3_18);
        animate_ex_ = &fake(sym::model_animate_ex).returns(0);
        animate_ = &fake(sym::model_animate).returns(0);
        create_ = &fake(sym::object_create_under).returns(kExtraObject);
        glow_ = &fake(sym::func_80129554_1021D24).returns(0);
        swap_register_ = &fake(ss::scene_image_swap_register).returns(3).records_stack(8);
        swap_step_ = &fake(ss::scene_image_swap_step);
        fake(ss::scene_clock_elapsed_us).does([this](uint8_t*, MipsContext* c) { testkit::ret64(c, now_); });
        fake(sym::u64_to_double).does(testkit::u64_to_double_model);
    }
    void use_record(uint32_t id) { put32(sym::model_table + 4 * (id - 1), kRecord); }
    void post(uint32_t word, uint32_t message, uint32_t w0, uint32_t w1, float f) {
        put32(message, w0);
        put32(message + 4, w1);
        putf(message + 8, f);
        put32(word, message);
    }
    void frame(uint32_t handler) { call(handler, {kProcess, kObjects}); }
    std::vector<std::pair<uint32_t, uint32_t>> binds(const testkit::Fake& f) const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto& c : f.calls()) out.emplace_back(c.a[1], c.a[2]);
        return out;
    }
    const testkit::Fake& bind_fake(const Mod& m) const {
        return m.bind_fn == sym::model_bind_word44 ? *bind44_ : *bind40_;
    }

    uint64_t now_ = 0;
    testkit::Fake *held_, *goto_, *list_, *kind_, *bind40_, *bind44_, *set18_, *animate_ex_, *animate_, *create_;
    testkit::Fake *glow_, *swap_register_, *swap_step_;
};

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

// ---- Module 06 ----

TEST_F(SceneActorsTest, Module06InitClearsWordsStartsKind87AndRestartsTheGlow) {
    put32(ss::scene_actor06_a_word, 1);
    put32(ss::scene_actor06_b_word, 1);
    put32(ss::scene_actor06_state_word, 1);
    put32(ss::scene_actor06_timed_word, 1);
    put32(ss::scene_actor06_option_word, 7);
    put16(kGlowPhase, 4);
    call(ss::scene_actor06_init, {kProcess});
    EXPECT_EQ(get32(ss::scene_actor06_process), kProcess);
    for (uint32_t w : {ss::scene_actor06_a_word, ss::scene_actor06_b_word, ss::scene_actor06_state_word,
                       ss::scene_actor06_timed_word})
        EXPECT_EQ(get32(w), 0u);
    EXPECT_EQ(get32(ss::scene_actor06_result_word), 1u);
    EXPECT_EQ(get32(ss::scene_actor06_option_word), 7u);
    EXPECT_EQ(get16(kGlowPhase), 0u);
    ASSERT_EQ(kind_->count(), 1u);
    EXPECT_EQ(kind_->call().a[0], kProcess);
    EXPECT_EQ(kind_->call().a[1], 87u);
    EXPECT_EQ(kind_->call().a[2], 0u);
    EXPECT_EQ(kind_->call().a[3], 4u);
    EXPECT_EQ(kind_->call().stack[0], ss::scene_actor06_wait_handler);
}

// The wait handler stays until the model exists; the option gives parts 12
// and 9 entries 6 and 7 of id 87 with the header's two resource ids.
TEST_F(SceneActorsTest, Module06WaitBindsAndAppliesTheOptionImages) {
    use_record(87);
    put32(kProcess + 0x24, 0);
    call(ss::scene_actor06_wait_handler, {kProcess});
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], ss::scene_actor06_wait_handler);
    EXPECT_EQ(bind40_->count(), 0u);

    for (uint32_t option : {0u, 1u}) {
        TearDown();
        SetUp();
        use_record(87);
        put32(ss::scene_actor06_option_word, option);
        const auto before = snapshot();
        call(ss::scene_actor06_wait_handler, {kProcess});
        EXPECT_EQ(binds(*bind40_), (Pairs{{87, 0}}));
        ASSERT_EQ(goto_->count(), 1u);
        EXPECT_EQ(goto_->call().a[1], ss::scene_actor06_main_handler);
        if (option == 0) {
            expect_only_changed(before, {});
            continue;
        }
        EXPECT_EQ(list_->count(), 1u);
        for (auto [part, entry] : Pairs{{12, 6}, {9, 7}}) {
            EXPECT_EQ(get32(model(part) + 0x28), 0x06000000 + 0x10 * entry) << part;
            EXPECT_EQ(get16(model(part) + 0x00), 0x0123u);
            EXPECT_EQ(get16(model(part) + 0x2C), 0x0456u);
        }
        expect_only_changed(before, {{model(12), model(12) + 0x30}, {model(9), model(9) + 0x30}});
    }
}

// Held: nothing runs, the requested glow stays requested and the schedule is
// not stepped. Released: the plain step writes the result and position but no
// tag, the glow runs with (process, 255, 64) until it answers non-zero.
TEST_F(SceneActorsTest, Module06MainHandlerHoldsThenStepsGlowAndSchedule) {
    put32(ss::scene_actor06_result_word, 1);
    put32(ss::scene_actor06_state_word, 1);
    put32(ss::scene_actor06_timed_word, 1);
    post(ss::scene_actor06_a_word, kMessageA, 0x01900003, 1, 3.0f);
    held_->returns(1);
    const auto before = snapshot();
    frame(ss::scene_actor06_main_handler);
    expect_only_changed(before, {});
    EXPECT_EQ(goto_->call().a[1], ss::scene_actor06_main_handler);
    EXPECT_EQ(glow_->count() + set18_->count() + animate_->count(), 0u);
    EXPECT_EQ(call(ss::scene_actor06_get_state), 1u);
    // Only a blend holds the result back.
    EXPECT_EQ(call(ss::scene_actor06_result), 1u);

    held_->returns(0);
    animate_->returns(1);
    putf(kAnimatedPosition, 1.5f);
    putf(kAnimatedPosition + 8, -2.0f);
    put32(model(1) + 0x5C, 0xABCD);                    // a motion on part 1: module 06 keeps no tag
    put32(ss::scene_actor06_timed_table, 0x7F000000);  // far in the future
    put32(ss::scene_actor06_timed_table + 4, 1);
    putd(ss::scene_actor06_time_unit, 1.0);
    const auto before2 = snapshot();
    frame(ss::scene_actor06_main_handler);
    EXPECT_EQ(set18_->count(), 1u);
    EXPECT_EQ(get8(kAnim + 0x76), 1u);
    EXPECT_EQ(get32(ss::scene_actor06_result_word), 1u);
    EXPECT_EQ(getf(ss::scene_actor06_position_vec), 1.5f);
    EXPECT_EQ(getf(ss::scene_actor06_position_vec + 8), -2.0f);
    ASSERT_EQ(glow_->count(), 1u);
    EXPECT_EQ(glow_->call().a[0], kProcess);
    EXPECT_EQ(glow_->call().a[1], 255u);
    EXPECT_EQ(glow_->call().a[2], 64u);
    EXPECT_EQ(get32(ss::scene_actor06_state_word), 1u);
    expect_only_changed(before2, {{ss::scene_actor06_a_word, ss::scene_actor06_a_word + 4},
                                  {ss::scene_actor06_result_word, ss::scene_actor06_result_word + 4},
                                  {ss::scene_actor06_position_vec, ss::scene_actor06_position_vec + 12},
                                  {kAnim + 0x76, kAnim + 0x77}});

    glow_->returns(1);
    frame(ss::scene_actor06_main_handler);
    EXPECT_EQ(get32(ss::scene_actor06_state_word), 0u);
    frame(ss::scene_actor06_main_handler);
    EXPECT_EQ(glow_->count(), 2u);
}

TEST_F(SceneActorsTest, Module06AnswersBusyAndResultFromTheBlendOnly) {
    put32(ss::scene_actor06_result_word, 1);
    EXPECT_EQ(call(ss::scene_actor06_is_busy), 0u);
    put32(ss::scene_actor06_a_word, kMessageA);
    EXPECT_EQ(call(ss::scene_actor06_result), 1u);
    put32(ss::scene_actor06_b_word, kMessageB);
    EXPECT_EQ(call(ss::scene_actor06_is_busy), 1u);
    EXPECT_EQ(call(ss::scene_actor06_result), 0u);
    EXPECT_EQ(call(ss::scene_actor06_position), ss::scene_actor06_position_vec);
    call(ss::scene_actor06_set_state, {5});
    EXPECT_EQ(call(ss::scene_actor06_get_state), 5u);
}

// Parts 12 and 9 are hidden or shown only while the option word is set.
TEST_F(SceneActorsTest, Module06HidesAndShowsParts12And9OnlyWithTheOption) {
    put32(ss::scene_actor06_process, kProcess);
    put8(object(12) + 0x22, 1);
    put8(object(9) + 0x22, 1);
    const auto before = snapshot();
    call(ss::scene_actor06_set_parts_hidden, {1});
    expect_only_changed(before, {});
    EXPECT_EQ(list_->count(), 0u);

    call(ss::scene_actor06_set_option, {1});
    call(ss::scene_actor06_set_parts_hidden, {1});
    EXPECT_EQ(list_->call().a[0], kProcess);
    EXPECT_EQ(get8(object(12) + 0x22), 0u);
    EXPECT_EQ(get8(object(9) + 0x22), 0u);
    EXPECT_EQ(get8(object(10) + 0x22), 0u);
    call(ss::scene_actor06_set_parts_hidden, {0});
    EXPECT_EQ(get8(object(12) + 0x22), 1u);
    EXPECT_EQ(get8(object(9) + 0x22), 1u);
}

// ---- Modules 11, 10 and 07 ----

TEST_F(SceneActorsTest, InitClearsTheRequestWordsAndStartsTheKind) {
    for (const Mod* m : kModules) {
        TearDown();
        SetUp();
        SCOPED_TRACE(m->name);
        for (uint32_t w : {m->a_word, m->b_word, m->timed_word, m->option_a, m->option_b, m->extra_word, m->index})
            put32(w, 9);
        call(m->init, {kProcess});
        EXPECT_EQ(get32(m->process_word), kProcess);
        for (uint32_t w : {m->a_word, m->b_word, m->timed_word}) EXPECT_EQ(get32(w), 0u);
        for (uint32_t w : {m->option_a, m->option_b, m->extra_word, m->index}) EXPECT_EQ(get32(w), 9u);
        EXPECT_EQ(get32(m->result_word), 1u);
        ASSERT_EQ(kind_->count(), 1u);
        EXPECT_EQ(kind_->call().a[1], m->kind);
        EXPECT_EQ(kind_->call().a[3], 4u);
        EXPECT_EQ(kind_->call().stack[0], m->wait);
        EXPECT_EQ(swap_register_->count(), m == &k07 ? 1u : 0u);
    }
    // Module 07 registers its image swap on id 320 before the kind starts.
    ASSERT_EQ(swap_register_->count(), 1u);
    const auto& c = swap_register_->call();
    EXPECT_EQ((std::vector<uint32_t>{c.a[0], c.a[1], c.a[2], c.a[3]}), (std::vector<uint32_t>{kProcess, 320, 0, 320}));
    EXPECT_EQ(c.stack, (std::vector<uint32_t>{1, 320, 2, 320, 1, 1, 1, 0}));
    EXPECT_EQ(get32(ss::scene_actor07_swap_number), 3u);
    const auto& log = call_log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], ss::scene_image_swap_register);
    EXPECT_EQ(log.back(), sym::actor_start_by_kind);
}

TEST_F(SceneActorsTest, WaitHandlerStaysThenBindsTheRestImagesAndGoesToTheExtraHandler) {
    for (const Mod* m : kModules) {
        TearDown();
        SetUp();
        SCOPED_TRACE(m->name);
        put32(kProcess + 0x24, 0);
        call(m->wait, {kProcess});
        EXPECT_EQ(goto_->call().a[1], m->wait);
        EXPECT_EQ(bind40_->count() + bind44_->count(), 0u);
        put32(kProcess + 0x24, object(0));
        call(m->wait, {kProcess});
        EXPECT_EQ(goto_->call(1).a[1], m->extra);
        EXPECT_EQ(binds(*bind40_), (Pairs{{m == &k07 ? 320u : m->kind, 0}}));
        EXPECT_EQ(binds(*bind44_), m == &k07 ? (Pairs{{320, 3}}) : Pairs{});
    }
}

// Option word a set: the object is created under listed object 12 and its
// model record gets the image entry, ids, position, scale and kind bits.
TEST_F(SceneActorsTest, ExtraHandlerCreatesTheObjectUnderPart12) {
    for (const Mod* m : kModules) {
        TearDown();
        SetUp();
        SCOPED_TRACE(m->name);
        use_record(m->extra_id);
        put32(m->option_a, 1);
        put32(m->option_b, 0x1FF);
        put32(kExtraModel + 0x24, 0x80000000);
        putf(kExtraModel + 0x04, 9.0f);
        put16(kExtraModel + 0x12, 0x77);
        put32(kExtraModel + 0x30, 0x5555);
        call(m->extra, {kProcess, kObjects});
        ASSERT_EQ(create_->count(), 1u);
        EXPECT_EQ(create_->call().a[0], kProcess);
        EXPECT_EQ(create_->call().a[1], object(12));
        EXPECT_EQ(create_->call().a[2], m->extra_descriptor);
        EXPECT_EQ(get32(m->extra_word), kExtraObject);
        EXPECT_EQ(get32(kExtraModel + 0x28), 0x06000000 + 0x10 * m->extra_entry);
        EXPECT_EQ(get16(kExtraModel + 0x00), 0x0123u);
        EXPECT_EQ(get16(kExtraModel + 0x2C), 0x0456u);
        for (uint32_t i = 0; i < 3; i++) {
            EXPECT_EQ(getf(kExtraModel + 0x04 + 4 * i), 0.0f);
            EXPECT_EQ(getf(kExtraModel + 0x18 + 4 * i), m->extra_scale);
        }
        EXPECT_EQ(get16(kExtraModel + 0x12), 0u);
        EXPECT_EQ(get32(kExtraModel + 0x24), 0x80040015u);
        EXPECT_EQ(get32(kExtraModel + 0x30), 0x5555u);
        EXPECT_EQ(get8(kExtraObject + 0x22), 0xFFu);
        EXPECT_EQ(goto_->call().a[1], m->main);
    }
}

// Without option word a, option word b is cleared and nothing is created; a
// failed creation writes nothing through the missing object, and later frames
// with option word a set have no object to show.
TEST_F(SceneActorsTest, ExtraHandlerWithoutOptionOrWithoutAFreeObject) {
    for (const Mod* m : kModules) {
        TearDown();
        SetUp();
        SCOPED_TRACE(m->name);
        put32(m->option_b, 1);
        put32(m->extra_word, 0x1234);
        call(m->extra, {kProcess, kObjects});
        EXPECT_EQ(get32(m->extra_word), 0u);
        EXPECT_EQ(get32(m->option_b), 0u);
        EXPECT_EQ(create_->count(), 0u);
        EXPECT_EQ(goto_->call().a[1], m->main);

        create_->returns(0);
        use_record(m->extra_id);
        put32(m->option_a, 1);
        put32(m->option_b, 0xFF);
        const auto before = snapshot();
        call(m->extra, {kProcess, kObjects});
        expect_only_changed(before, {{m->extra_word, m->extra_word + 4}});
        EXPECT_EQ(get32(m->extra_word), 0u);
        EXPECT_EQ(goto_->call(1).a[1], m->main);
        const auto before2 = snapshot();
        frame(m->main);
        expect_only_changed(
            before2,
            {{m->result_word, m->result_word + 4}, {m->position_vec, m->position_vec + 12}, {m->tag, m->tag + 12}});
    }
}

// The extra handler waits for the model too.
TEST_F(SceneActorsTest, ExtraHandlerStaysWithoutTheModel) {
    put32(kProcess + 0x24, 0);
    put32(k11.option_b, 1);
    call(k11.extra, {kProcess, kObjects});
    EXPECT_EQ(goto_->call().a[1], k11.extra);
    EXPECT_EQ(get32(k11.option_b), 1u);
}

// Held frames change nothing; released frames copy option b's low byte into
// the object's visibility byte, also while a blend runs, and module 07 steps
// its image swap.
TEST_F(SceneActorsTest, MainHandlerHoldsThenCopiesVisibilityAndStepsTheSwap) {
    for (const Mod* m : kModules) {
        TearDown();
        SetUp();
        SCOPED_TRACE(m->name);
        put32(m->result_word, 1);
        put32(m->option_a, 1);
        put32(m->extra_word, kExtraObject);
        put32(m->option_b, 0x1FF);
        put32(ss::scene_actor07_swap_number, 3);
        post(m->a_word, kMessageA, 0x01900003, 0x00020001, 3.0f);
        post(m->b_word, kMessageB, 0x01900004, 0x10000000, 30.5f);
        held_->returns(1);
        const auto before = snapshot();
        frame(m->main);
        expect_only_changed(before, {});
        EXPECT_EQ(call(m->result), 0u);
        EXPECT_EQ(call(m->busy), 1u);
        EXPECT_EQ(swap_step_->count(), 0u);

        held_->returns(0);
        frame(m->main);
        EXPECT_EQ(get32(m->a_word), 0u);
        EXPECT_EQ(set18_->count(), 1u);
        ASSERT_EQ(animate_ex_->count(), 1u);
        EXPECT_EQ(animate_ex_->call().stack[1], 30u);
        EXPECT_EQ(get8(kExtraObject + 0x22), 0xFFu);
        EXPECT_EQ(swap_step_->count(), m == &k07 ? 1u : 0u);
        if (m == &k07) {
            EXPECT_EQ(swap_step_->call().a[0], 3u);
        }

        animate_ex_->returns(1);
        put32(m->option_b, 0x100);
        frame(m->main);
        EXPECT_EQ(get32(m->b_word), 0u);
        EXPECT_EQ(get8(kExtraObject + 0x22), 0u);
        EXPECT_EQ(call(m->busy), 0u);

        // The plain step: result, tag from part 1 and position.
        animate_->returns(1);
        put32(model(1) + 0x5C, 0x01900003);
        put32(model(1) + 0x60, 0x00020001);
        putf(kAnimatedPosition + 4, 7.25f);
        frame(m->main);
        EXPECT_EQ(call(m->result), 1u);
        EXPECT_EQ(getf(m->position_vec + 4), 7.25f);
        EXPECT_EQ(call(m->tag_is, {0x01900003, 0xFFFF0002}), 1u);
        EXPECT_EQ(call(m->tag_is, {0x01900003, 0x0001}), 0u);
        EXPECT_EQ(call(m->position), m->position_vec);
    }
}

TEST_F(SceneActorsTest, OptionSettersStoreTheirWords) {
    for (const Mod* m : kModules) {
        call(m->set_a, {0x11});
        call(m->set_b, {0x22});
        EXPECT_EQ(get32(m->option_a), 0x11u) << m->name;
        EXPECT_EQ(get32(m->option_b), 0x22u) << m->name;
    }
}

// ---- The timed schedule (modules 06, 07, 10 and 11) ----

struct Sched {
    const char* name;
    uint32_t set_timed, timed_step, main, process_word, timed_word, start, index, table, unit;
    uint32_t bind_fn, id, rest;
};
const Sched kSchedules[] = {
    {"06", ss::scene_actor06_set_timed, ss::scene_actor06_timed_step, ss::scene_actor06_main_handler,
     ss::scene_actor06_process, ss::scene_actor06_timed_word, ss::scene_actor06_timed_start,
     ss::scene_actor06_timed_index, ss::scene_actor06_timed_table, ss::scene_actor06_time_unit, sym::model_bind_word40,
     87, 0},
    {"11", k11.set_timed, k11.timed_step, k11.main, k11.process_word, k11.timed_word, k11.start, k11.index, k11.table,
     k11.unit, sym::model_bind_word40, 50, 0},
    {"10", k10.set_timed, k10.timed_step, k10.main, k10.process_word, k10.timed_word, k10.start, k10.index, k10.table,
     k10.unit, sym::model_bind_word40, 49, 0},
    {"07", k07.set_timed, k07.timed_step, k07.main, k07.process_word, k07.timed_word, k07.start, k07.index, k07.table,
     k07.unit, sym::model_bind_word44, 320, 3},
};

class SceneActorScheduleTest : public SceneActorsTest {
protected:
    // Due times in seconds (the unit divides microseconds) and modes.
    void table(const Sched& s, const std::vector<std::pair<float, uint32_t>>& rows) {
        for (uint32_t i = 0; i < 15; i++) {
            const auto row = i < rows.size() ? rows[i] : rows.back();
            putf(s.table + 8 * i, row.first);
            put32(s.table + 8 * i + 4, row.second);
        }
        putd(s.unit, 1000000.0);
    }
    const testkit::Fake& bind(const Sched& s) const {
        return s.bind_fn == sym::model_bind_word44 ? *bind44_ : *bind40_;
    }
    void step(const Sched& s) { call(s.timed_step, {kProcess}); }
};

// Switching on takes the scene time and entry 0; switching off binds the rest
// image on the process even when nothing ran.
TEST_F(SceneActorScheduleTest, SetTimedStartsAPassOrBindsTheRestImage) {
    for (const Sched& s : kSchedules) {
        TearDown();
        SetUp();
        SCOPED_TRACE(s.name);
        put32(s.process_word, kProcess);
        put32(s.index, 7);
        now_ = 0x0000000123456789ull;
        call(s.set_timed, {1});
        EXPECT_EQ(get32(s.timed_word), 1u);
        EXPECT_EQ(get32(s.start), 0x1u);
        EXPECT_EQ(get32(s.start + 4), 0x23456789u);
        EXPECT_EQ(get32(s.index), 0u);
        EXPECT_EQ(bind40_->count() + bind44_->count(), 0u);
        call(s.set_timed, {0});
        EXPECT_EQ(get32(s.timed_word), 0u);
        ASSERT_EQ(bind(s).count(), 1u);
        EXPECT_EQ(bind(s).call().a[0], kProcess);
        EXPECT_EQ(binds(bind(s)), (Pairs{{s.id, s.rest}}));
    }
}

// Entries fall due from the start of the pass, one per frame in table order;
// modes past 2 bind nothing; the 15th restarts the pass clock and the index.
TEST_F(SceneActorScheduleTest, EntriesFallDueOnePerFrameAndThePassRestarts) {
    for (const Sched& s : kSchedules) {
        TearDown();
        SetUp();
        SCOPED_TRACE(s.name);
        table(s, {{0.5f, 1}, {0.5f, 2}, {1.0f, 3}, {1.0f, 0}, {1.0f, 0xFFFFFFFF}});
        put32(s.process_word, kProcess);
        now_ = 0xFFFFFFFFull;  // the start's low word is all ones: the difference borrows
        call(s.set_timed, {1});
        now_ += 499999;
        step(s);
        EXPECT_EQ(get32(s.index), 0u);
        EXPECT_EQ(bind(s).count(), 0u);
        now_ += 1;  // 0.5 s exactly
        step(s);
        step(s);
        step(s);  // entry 2 is due at 1.0 s: not yet
        EXPECT_EQ(binds(bind(s)), (Pairs{{s.id, s.rest + 1}, {s.id, s.rest + 2}}));
        EXPECT_EQ(get32(s.index), 2u);
        now_ += 500000;
        step(s);  // mode 3: nothing bound, the index moves on
        EXPECT_EQ(bind(s).count(), 2u);
        EXPECT_EQ(get32(s.index), 3u);
        for (int i = 0; i < 11; i++) step(s);  // entries 3 to 13
        EXPECT_EQ(get32(s.index), 14u);
        EXPECT_EQ(bind(s).count(), 3u);  // entry 3 (mode 0); the rest have mode -1
        const uint64_t last = now_ + 3;
        now_ = last;
        step(s);  // the 15th entry: a new pass begins now
        EXPECT_EQ(get32(s.index), 0u);
        EXPECT_EQ(get32(s.start), static_cast<uint32_t>(last >> 32));
        EXPECT_EQ(get32(s.start + 4), static_cast<uint32_t>(last));
        now_ += 499999;
        step(s);
        EXPECT_EQ(get32(s.index), 0u);
    }
}

// The main handler steps the schedule only in released frames; its clock runs
// on meanwhile, so entries that fell due are taken one per frame afterwards.
TEST_F(SceneActorScheduleTest, HeldFramesDoNotStepTheSchedule) {
    for (const Sched& s : kSchedules) {
        TearDown();
        SetUp();
        SCOPED_TRACE(s.name);
        table(s, {{0.0f, 1}});
        put32(s.process_word, kProcess);
        call(s.set_timed, {1});
        now_ = 5000000;
        held_->returns(1);
        for (int i = 0; i < 3; i++) frame(s.main);
        EXPECT_EQ(get32(s.index), 0u);
        held_->returns(0);
        for (int i = 0; i < 3; i++) frame(s.main);
        EXPECT_EQ(get32(s.index), 3u);
        EXPECT_EQ(bind(s).count(), 3u);
    }
}

}  // namespace
