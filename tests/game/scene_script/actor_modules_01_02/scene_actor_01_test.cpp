// Scene actor module 01: its init, the extras its main handler runs after the
// common core (fade, timed schedule, attach copy) and only once released, the
// schedule's two image sets, the opaque set-up of the parts and its getters.
#include "actor_module_fixture.h"

namespace {

using namespace actor_module_test;

class SceneActor01Test : public ActorModuleTest {
protected:
    void frame() { call(ss::scene_actor01_main_handler, {kProcess, kObjects}); }
    void set_timed(uint32_t on) { call(ss::scene_actor01_set_timed, {on}); }
    void step() { call(ss::scene_actor01_timed_step, {kProcess}); }
};

// The init clears the module's words, the option word among them, registers
// the image swap of id 40 and starts kind 41 with the wait handler.
TEST_F(SceneActor01Test, InitClearsTheWordsRegistersTheSwapAndStartsKind41) {
    auto& swap = fake(ss::scene_image_swap_register).returns(7).records_stack(8);
    for (uint32_t w : {ss::scene_actor01_a_word, ss::scene_actor01_b_word, ss::scene_actor01_start_busy,
                       ss::scene_actor01_timed_word, ss::scene_actor01_option_word, ss::scene_actor01_attach_word})
        put32(w, 0xAA);
    call(ss::scene_actor01_set_option, {1});
    call(ss::scene_actor01_init, {kProcess});
    EXPECT_EQ(get32(ss::scene_actor01_process_word), kProcess);
    for (uint32_t w : {ss::scene_actor01_a_word, ss::scene_actor01_b_word, ss::scene_actor01_start_busy,
                       ss::scene_actor01_timed_word, ss::scene_actor01_option_word, ss::scene_actor01_attach_word})
        EXPECT_EQ(get32(w), 0u) << std::hex << w;
    EXPECT_EQ(get32(ss::scene_actor01_result_word), 1u);
    ASSERT_EQ(swap.count(), 1u);
    const auto& s = swap.call();
    EXPECT_EQ((std::vector<uint32_t>{s.a[0], s.a[1], s.a[2], s.a[3]}), (std::vector<uint32_t>{kProcess, 40, 0, 40}));
    EXPECT_EQ(s.stack, (std::vector<uint32_t>{1, 40, 0, 40, 1, 1, 0, 0}));
    EXPECT_EQ(get32(ss::scene_actor01_image_swap), 7u);
    ASSERT_EQ(kind->count(), 1u);
    EXPECT_EQ(kind->call().a[1], 41u);
    EXPECT_EQ(kind->call().a[3], 4u);
    EXPECT_EQ(kind->call().stack[0], ss::scene_actor01_wait_handler);

    call(ss::scene_actor01_wait_handler, {kProcess});
    EXPECT_EQ(bound(40), (std::vector<uint32_t>{0}));
    EXPECT_EQ(go->call().a[1], ss::scene_actor01_main_handler);
}

// After the core the handler steps the fade, then the schedule, then the
// attach copy onto part 12; held, it runs none of them.
TEST_F(SceneActor01Test, MainHandlerRunsItsExtrasInOrderOnlyOnceReleased) {
    put_table(55, 0x80240000, 0x1234, 0x5678, 0xCAFE0000);
    put_schedule(ss::scene_actor01_timed_table, ss::scene_actor01_time_unit, {{0.0f, 1}});
    put32(ss::scene_actor01_process_word, kProcess);
    put32(ss::scene_actor01_start_busy, 1);
    set_timed(1);
    call(ss::scene_actor01_set_attach, {1});
    // Pending requests stay pending while the actors are held.
    put32(ss::scene_actor01_result_word, 1);
    put32(ss::scene_actor01_a_word, 0x80260000);
    put32(ss::scene_actor01_b_word, 0x80260010);
    held->returns(1);
    const auto before = snapshot();
    frame();
    frame();
    expect_only_changed(before, {});
    EXPECT_EQ(fade->count() + bind->count() + animate->count() + set18->count() + animate_ex->count(), 0u);
    EXPECT_EQ(call(ss::scene_actor01_result), 0u);
    EXPECT_EQ(call(ss::scene_actor01_is_busy), 1u);
    put32(ss::scene_actor01_a_word, 0);
    put32(ss::scene_actor01_b_word, 0);
    EXPECT_EQ(call(ss::scene_actor01_result), 1u);

    held->returns(0);
    fade->returns(0);
    frame();
    const std::vector<uint32_t> order{ss::scene_actors_held,         sym::model_animate,
                                      sym::model_get_point_position, sym::model_get_point_position,
                                      sym::process_list_objects,     ss::scene_actor_fade_step,
                                      ss::scene_clock_elapsed_us,    sym::u64_to_double,
                                      sym::model_bind_word40,        sym::process_list_objects};
    std::vector<uint32_t> log(call_log().end() - order.size(), call_log().end());
    EXPECT_EQ(log, order);
    EXPECT_EQ(get32(ss::scene_actor01_start_busy), 1u);
    EXPECT_EQ(bound(40), (std::vector<uint32_t>{2}));
    EXPECT_EQ(get32(model_of(12) + 0x28), 0xCAFE0000u);
    EXPECT_EQ(get16(model_of(12) + 0x00), 0x1234u);
    EXPECT_EQ(get16(model_of(12) + 0x2C), 0x5678u);
    // The core's records: object list, points of parts 15 and 18.
    EXPECT_EQ(get32(ss::scene_actor01_objects_word), kObjects);
    EXPECT_EQ(point->call(0).a[0], ss::scene_actor01_point_a_vec);
    EXPECT_EQ(point->call(0).a[3], 15u);
    EXPECT_EQ(point->call(1).a[0], ss::scene_actor01_point_b_vec);
    EXPECT_EQ(point->call(1).a[3], 18u);

    // The fade ends on the frame the engine reports it.
    fade->returns(1);
    frame();
    EXPECT_EQ(get32(ss::scene_actor01_start_busy), 0u);
    EXPECT_EQ(call(ss::scene_actor01_is_idle), 1u);
    frame();
    EXPECT_EQ(fade->count(), 2u);
}

// Modes 0 and 1 bind entries 0 and 2 with the option word 0, entries 4 and 5
// otherwise; another mode binds nothing but the schedule moves on.
TEST_F(SceneActor01Test, ScheduleBindsFromTheSetTheOptionChooses) {
    const struct {
        uint32_t option;
        std::vector<uint32_t> entries;
    } cases[] = {{0, {0, 2, 0}}, {1, {4, 5, 4}}};
    for (const auto& k : cases) {
        TearDown();
        SetUp();
        put_schedule(ss::scene_actor01_timed_table, ss::scene_actor01_time_unit,
                     {{0.0f, 0}, {0.0f, 1}, {0.0f, 2}, {0.0f, 0}});
        call(ss::scene_actor01_set_option, {k.option});
        set_timed(1);
        for (int i = 0; i < 4; i++) step();
        EXPECT_EQ(bound(40), k.entries) << k.option;
        EXPECT_EQ(get32(ss::scene_actor01_timed_index), 4u);
    }
}

// Entries already due are taken one per frame; a due time counts from the
// start of the pass, and after entry 14 the pass restarts from the frame of
// the wrap.
TEST_F(SceneActor01Test, ScheduleTakesOneEntryPerFrameAndRestartsAfterEntry14) {
    std::initializer_list<std::pair<float, int32_t>> table = {
        {5.0f, 0},  {5.0f, 1},  {6.0f, 0},  {7.0f, 1},  {8.0f, 0},  {9.0f, 1},  {10.0f, 0}, {11.0f, 1},
        {12.0f, 0}, {13.0f, 1}, {14.0f, 0}, {15.0f, 1}, {16.0f, 0}, {17.0f, 1}, {18.0f, 0}};
    put_schedule(ss::scene_actor01_timed_table, ss::scene_actor01_time_unit, table);
    put32(ss::scene_actor01_process_word, kProcess);
    now = 0x00000001'FFFFF000;  // the pass starts just below a carry into the high word
    set_timed(1);
    EXPECT_EQ(get32(ss::scene_actor01_timed_start), 1u);
    EXPECT_EQ(get32(ss::scene_actor01_timed_start + 4), 0xFFFFF000u);
    now += 4999;
    step();
    EXPECT_EQ(bind->count(), 0u);
    now += 1;  // 5 ms: entries 0 and 1 are both due
    step();
    EXPECT_EQ(bound(40), (std::vector<uint32_t>{0}));
    step();
    EXPECT_EQ(bound(40), (std::vector<uint32_t>{0, 2}));
    step();
    EXPECT_EQ(bind->count(), 2u);
    now += 13000;  // 18 ms: the rest fall due, one a frame
    for (int i = 0; i < 13; i++) step();
    EXPECT_EQ(bind->count(), 15u);
    EXPECT_EQ(get32(ss::scene_actor01_timed_index), 0u);
    const uint64_t wrap = now;
    EXPECT_EQ(get32(ss::scene_actor01_timed_start), static_cast<uint32_t>(wrap >> 32));
    EXPECT_EQ(get32(ss::scene_actor01_timed_start + 4), static_cast<uint32_t>(wrap));
    now = wrap + 4999;
    step();
    EXPECT_EQ(bind->count(), 15u);
    now = wrap + 5000;
    step();
    EXPECT_EQ(bind->count(), 16u);
}

// Switching the schedule off binds the rest image of the option's set at
// once, running or not.
TEST_F(SceneActor01Test, SetTimedOffBindsTheRestImage) {
    for (uint32_t option : {0u, 1u}) {
        TearDown();
        SetUp();
        put32(ss::scene_actor01_process_word, kProcess);
        call(ss::scene_actor01_set_option, {option});
        set_timed(0);
        ASSERT_EQ(bind->count(), 1u);
        EXPECT_EQ(bind->call().a[0], kProcess);
        EXPECT_EQ(bind->call().a[2], option != 0 ? 4u : 0u);
        EXPECT_EQ(get32(ss::scene_actor01_timed_word), 0u);
        EXPECT_EQ(clock->count(), 0u);
    }
}

// Every listed part from 1 on whose part-table word is not negative gets the
// opaque list of its kind (21 or other) for the selector, and alpha 255.
TEST_F(SceneActor01Test, SetOpaqueGivesThePartsTheirListAndFullAlpha) {
    for (uint32_t selector : {0u, 1u}) {
        TearDown();
        SetUp();
        put32(ss::scene_actor01_process_word, kProcess);
        put16(kAnim + 0x0C, 4);
        put32(kParts + 4 * 2, 0xFFFFFFFF);
        put32(model_of(1) + 0x24, 0x00010015);
        put32(model_of(3) + 0x24, 0x00010016);
        for (uint32_t i = 0; i < 5; i++) put8(model_of(i) + 0x4B, 9);
        call(ss::scene_actor01_set_opaque, {selector});
        EXPECT_EQ(list->call().a[0], kProcess);
        EXPECT_EQ(get32(model_of(1) + 0x30),
                  0x40000000u | (selector ? ss::actor_fade_materials_21_a : ss::actor_fade_materials_21));
        EXPECT_EQ(get32(model_of(3) + 0x30),
                  0x40000000u | (selector ? ss::actor_fade_materials_a : ss::actor_fade_materials));
        EXPECT_EQ(get8(model_of(1) + 0x4B), 255u);
        EXPECT_EQ(get8(model_of(3) + 0x4B), 255u);
        for (uint32_t i : {0u, 2u, 4u}) {
            EXPECT_EQ(get8(model_of(i) + 0x4B), 9u) << i;
            EXPECT_EQ(get32(model_of(i) + 0x30), 0u) << i;
        }
    }
}

// The fade start passes 0 as the second render-mode selector.
TEST_F(SceneActor01Test, StartFadesWithOneSelector) {
    fade_start->records_stack(4);
    put32(ss::scene_actor01_process_word, kProcess);
    call(ss::scene_actor01_start, {1, 0x2222, 0x3F800000, 0x1FF, 0x310, 5, 6});
    ASSERT_EQ(fade_start->count(), 1u);
    EXPECT_EQ(fade_start->call().stack, (std::vector<uint32_t>{0x10, 0, 5, 0}));
    EXPECT_EQ(call(ss::scene_actor01_is_idle), 0u);
}

TEST_F(SceneActor01Test, GettersAnswerTheModulesWords) {
    put32(ss::scene_actor01_process_word, kProcess);
    put32(ss::scene_actor01_objects_word, kObjects);
    EXPECT_EQ(call(ss::scene_actor01_get_process), kProcess);
    EXPECT_EQ(call(ss::scene_actor01_get_objects), kObjects);
    EXPECT_EQ(call(ss::scene_actor01_position), ss::scene_actor01_position_vec);
    EXPECT_EQ(call(ss::scene_actor01_point_a), ss::scene_actor01_point_a_vec);
    EXPECT_EQ(call(ss::scene_actor01_point_b), ss::scene_actor01_point_b_vec);
}

}  // namespace
