// Scene actor module 02: its init, the extra object under part 2 (made,
// skipped, or missing when no display object was free) and its refresh, the
// extras of the main handler in their order, the timed schedule and the fade
// start with both selectors.
#include "actor_module_fixture.h"

namespace {

using namespace actor_module_test;

constexpr uint32_t kExtra = 0x80250000, kExtraModel = 0x80250100;

class SceneActor02Test : public ActorModuleTest {
protected:
    void SetUp() override {
        ActorModuleTest::SetUp();
        create = &fake(sym::object_create_under).returns(kExtra);
        put32(kExtra + 0x2C, kExtraModel);
        put_table(1129, 0x80240000, 0x0461, 0x0462, 0xBEEF0000);
    }
    void frame() { call(ss::scene_actor02_main_handler, {kProcess, kObjects}); }
    void extra() { call(ss::scene_actor02_extra_handler, {kProcess, kObjects}); }
    void step() { call(ss::scene_actor02_timed_step, {kProcess}); }

    testkit::Fake* create;
};

// The init clears the request, timed, attach and start-busy words but keeps
// the options the area set before it; the model then binds (45, 0) and goes
// to the extra handler.
TEST_F(SceneActor02Test, InitKeepsTheOptionsAndStartsKind45) {
    for (uint32_t w : {ss::scene_actor02_a_word, ss::scene_actor02_b_word, ss::scene_actor02_timed_word,
                       ss::scene_actor02_attach_word, ss::scene_actor02_start_busy})
        put32(w, 0xAA);
    call(ss::scene_actor02_set_option_a, {1});
    call(ss::scene_actor02_set_option_b, {0x101});
    call(ss::scene_actor02_set_extra_alpha, {0x180});
    call(ss::scene_actor02_set_extra_variant, {3});
    put32(ss::scene_actor02_timed_index, 6);
    call(ss::scene_actor02_init, {kProcess});
    EXPECT_EQ(get32(ss::scene_actor02_process_word), kProcess);
    for (uint32_t w : {ss::scene_actor02_a_word, ss::scene_actor02_b_word, ss::scene_actor02_timed_word,
                       ss::scene_actor02_attach_word, ss::scene_actor02_start_busy})
        EXPECT_EQ(get32(w), 0u) << std::hex << w;
    EXPECT_EQ(get32(ss::scene_actor02_result_word), 1u);
    EXPECT_EQ(get32(ss::scene_actor02_option_a), 1u);
    EXPECT_EQ(get32(ss::scene_actor02_option_b), 0x101u);
    EXPECT_EQ(get8(ss::scene_actor02_extra_alpha), 0x80u);
    EXPECT_EQ(get32(ss::scene_actor02_extra_variant), 3u);
    EXPECT_EQ(get32(ss::scene_actor02_timed_index), 6u);
    ASSERT_EQ(kind->count(), 1u);
    EXPECT_EQ(kind->call().a[1], 45u);
    EXPECT_EQ(kind->call().stack[0], ss::scene_actor02_wait_handler);

    call(ss::scene_actor02_wait_handler, {kProcess});
    EXPECT_EQ(bound(45), (std::vector<uint32_t>{0}));
    EXPECT_EQ(go->call().a[1], ss::scene_actor02_extra_handler);
}

// With option word a set the extra object is made under part 2 from the
// module's descriptor and its model record set up in full; the alpha byte
// becomes 255 and the variant 0 whatever they were.
TEST_F(SceneActor02Test, ExtraHandlerMakesTheExtraObjectUnderPart2) {
    put32(ss::scene_actor02_option_a, 1);
    put32(ss::scene_actor02_option_b, 0x201);
    put8(ss::scene_actor02_extra_alpha, 7);
    put32(ss::scene_actor02_extra_variant, 1);
    for (uint32_t i = 0; i < 0x50; i += 4) put32(kExtraModel + i, 0x11111111);
    extra();
    ASSERT_EQ(create->count(), 1u);
    EXPECT_EQ(create->call().a[0], kProcess);
    EXPECT_EQ(create->call().a[1], object_of(2));
    EXPECT_EQ(create->call().a[2], ss::scene_actor02_extra_descriptor);
    EXPECT_EQ(get32(ss::scene_actor02_extra_object), kExtra);
    const std::vector<uint8_t> expected = {
        0x04, 0x61, 0x11, 0x11,                                      // +0x00 first resource id
        0,    0,    0,    0,    0,    0,    0, 0, 0,    0,    0, 0,  // +0x04 position
        0,    0,    0,    0,                                         // +0x10, +0x12
        0x08, 0x00, 0x11, 0x11,                                      // +0x14
        0x42, 0xC8, 0,    0,    0x42, 0xC8, 0, 0, 0x42, 0xC8, 0, 0,  // +0x18 scale 100.0
        0x00, 0x04, 0x03, 0x00,                                      // +0x24
        0xBE, 0xEF, 0x00, 0x00,                                      // +0x28 entry 0
        0x04, 0x62, 0x11, 0x11,                                      // +0x2C second resource id
    };
    EXPECT_EQ(get_bytes(kExtraModel, expected.size()), expected);
    EXPECT_EQ(get32(kExtraModel + 0x30), 0x40000000u | ss::fx_three_part_material_list);
    EXPECT_EQ(get_bytes(kExtraModel + 0x48, 8), (std::vector<uint8_t>{0, 255, 255, 255, 255, 255, 255, 255}));
    EXPECT_EQ(get8(kExtra + 0x22), 1u);
    EXPECT_EQ(get8(ss::scene_actor02_extra_alpha), 255u);
    EXPECT_EQ(get32(ss::scene_actor02_extra_variant), 0u);
    EXPECT_EQ(go->call().a[1], ss::scene_actor02_main_handler);
}

// Without option word a no object is made and option word b is cleared; when
// no display object is free nothing is written through the missing object and
// the refresh later has nothing to touch. Before the model exists the handler
// waits.
TEST_F(SceneActor02Test, ExtraHandlerWithoutOptionOrWithoutAFreeObject) {
    put32(kProcess + 0x24, 0);
    extra();
    EXPECT_EQ(go->call().a[1], ss::scene_actor02_extra_handler);
    EXPECT_EQ(create->count(), 0u);
    put32(kProcess + 0x24, object_of(0));

    put32(ss::scene_actor02_option_b, 1);
    put32(ss::scene_actor02_extra_object, 0x55);
    extra();
    EXPECT_EQ(create->count(), 0u);
    EXPECT_EQ(get32(ss::scene_actor02_option_b), 0u);
    EXPECT_EQ(get32(ss::scene_actor02_extra_object), 0u);
    EXPECT_EQ(go->call(1).a[1], ss::scene_actor02_main_handler);

    TearDown();
    SetUp();
    create->returns(0);
    put32(ss::scene_actor02_option_a, 1);
    put32(ss::scene_actor02_option_b, 1);
    put32(ss::scene_actor02_extra_object, 0x55);
    const auto before = snapshot();
    extra();
    frame();
    expect_only_changed(before, {{ss::scene_actor02_extra_object, ss::scene_actor02_extra_object + 4},
                                 {ss::scene_actor02_extra_alpha, ss::scene_actor02_extra_alpha + 1},
                                 {ss::scene_actor02_result_word, ss::scene_actor02_result_word + 4},
                                 {ss::scene_actor02_position_vec, ss::scene_actor02_position_vec + 12},
                                 {ss::scene_actor02_tag, ss::scene_actor02_tag + 12}});
    EXPECT_EQ(get32(ss::scene_actor02_extra_object), 0u);
    EXPECT_EQ(go->call().a[1], ss::scene_actor02_main_handler);
}

// After the core: the schedule, the attach copy onto part 9, the fade and the
// extra object's refresh, in that order; held, none of them runs.
TEST_F(SceneActor02Test, MainHandlerRunsItsExtrasInOrderOnlyOnceReleased) {
    put_table(56, 0x80241000, 0x0038, 0x0039, 0xF00D0000);
    put_schedule(ss::scene_actor02_timed_table, ss::scene_actor02_time_unit, {{0.0f, 2}});
    put32(ss::scene_actor02_process_word, kProcess);
    put32(ss::scene_actor02_option_a, 1);
    extra();
    call(ss::scene_actor02_set_timed, {1});
    call(ss::scene_actor02_set_attach, {1});
    put32(ss::scene_actor02_start_busy, 1);
    call(ss::scene_actor02_set_option_b, {0});
    call(ss::scene_actor02_set_extra_alpha, {0x40});
    call(ss::scene_actor02_set_extra_variant, {1});
    held->returns(1);
    const auto before = snapshot();
    frame();
    expect_only_changed(before, {});

    held->returns(0);
    const size_t start = call_log().size();
    frame();
    const std::vector<uint32_t> order{ss::scene_actors_held,    sym::model_animate,     ss::scene_clock_elapsed_us,
                                      sym::u64_to_double,       sym::model_bind_word40, sym::process_list_objects,
                                      ss::scene_actor_fade_step};
    EXPECT_EQ(std::vector<uint32_t>(call_log().begin() + start, call_log().end()), order);
    EXPECT_EQ(bound(45), (std::vector<uint32_t>{2}));
    EXPECT_EQ(get32(model_of(9) + 0x28), 0xF00D0000u);
    EXPECT_EQ(get16(model_of(9) + 0x00), 0x0038u);
    EXPECT_EQ(get16(model_of(9) + 0x2C), 0x0039u);
    EXPECT_EQ(get8(kExtra + 0x22), 0u);
    EXPECT_EQ(get8(kExtraModel + 0x4B), 0x40u);
    EXPECT_EQ(get32(kExtraModel + 0x30), 0x40000000u | ss::scene_actor02_extra_material_list_b);
    EXPECT_EQ(point->count(), 0u);

    call(ss::scene_actor02_set_extra_variant, {0});
    fade->returns(1);
    frame();
    EXPECT_EQ(get32(kExtraModel + 0x30), 0x40000000u | ss::fx_three_part_material_list);
    EXPECT_EQ(call(ss::scene_actor02_is_idle), 1u);
}

// Modes 0 to 2 bind that entry of id 45, others none; the index moves on
// either way, wraps after the 15th entry and restarts the pass clock; set
// timed 0 binds entry 0 even when the schedule was not running.
TEST_F(SceneActor02Test, ScheduleBindsItsModesAndWraps) {
    put_schedule(ss::scene_actor02_timed_table, ss::scene_actor02_time_unit,
                 {{0.0f, 0},
                  {0.0f, 3},
                  {0.0f, 1},
                  {0.0f, 2},
                  {0.0f, -1},
                  {1.0f, 0},
                  {1.0f, 0},
                  {1.0f, 0},
                  {1.0f, 0},
                  {1.0f, 0},
                  {1.0f, 0},
                  {1.0f, 0},
                  {1.0f, 0},
                  {1.0f, 0},
                  {2.0f, 1}});
    put32(ss::scene_actor02_process_word, kProcess);
    call(ss::scene_actor02_set_timed, {0});
    EXPECT_EQ(bound(45), (std::vector<uint32_t>{0}));
    bind = &fake(sym::model_bind_word40);
    call(ss::scene_actor02_set_timed, {1});
    for (int i = 0; i < 6; i++) step();
    EXPECT_EQ(bound(45), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(get32(ss::scene_actor02_timed_index), 5u);
    now = 2000;
    for (int i = 0; i < 10; i++) step();
    EXPECT_EQ(get32(ss::scene_actor02_timed_index), 0u);
    EXPECT_EQ(bind->calls().back().a[2], 1u);
    EXPECT_EQ(get32(ss::scene_actor02_timed_start + 4), 2000u);
    step();  // entry 0 is due at once in the new pass
    EXPECT_EQ(get32(ss::scene_actor02_timed_index), 1u);
}

// The fade start passes both render-mode selectors on.
TEST_F(SceneActor02Test, StartFadesWithBothSelectors) {
    fade_start->records_stack(4);
    put32(ss::scene_actor02_process_word, kProcess);
    call(ss::scene_actor02_start, {1, 0x2222, 0x3F800000, 0x1FF, 0x310, 5, 6});
    ASSERT_EQ(fade_start->count(), 1u);
    EXPECT_EQ(fade_start->call().a[3], 0xFFu);
    EXPECT_EQ(fade_start->call().stack, (std::vector<uint32_t>{0x10, 0, 5, 6}));
    EXPECT_EQ(call(ss::scene_actor02_is_idle), 0u);
    call(ss::scene_actor02_start, {0});
    EXPECT_EQ(call(ss::scene_actor02_is_idle), 1u);
    EXPECT_EQ(call(ss::scene_actor02_position), ss::scene_actor02_position_vec);
}

}  // namespace
