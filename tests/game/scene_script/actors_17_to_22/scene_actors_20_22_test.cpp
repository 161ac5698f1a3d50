// Scene actor modules 20, 21 and 22: their image schedules (module 20's two),
// module 20's untagged plain step, module 21's effect request and fade, and
// module 22's image-swap record and image sets.
#include "actor_fixture.h"

namespace {

using namespace scene_actors_fixture;
using Binds = std::vector<std::pair<uint32_t, uint32_t>>;

class SceneActors2022Test : public ActorTest {};

// Each schedule takes one due entry a frame and wraps after its own count;
// its modes bind the module's images and set_timed(0) its rest image.
TEST_F(SceneActors2022Test, SchedulesBindTheirImagesAndWrapAfterTheirCount) {
    struct Case {
        uint32_t set_timed, step, table, unit, index, start, count;
        bool word44;
        Binds first_four;  // entries with modes 0, 1, 2, 3
        std::pair<uint32_t, uint32_t> rest;
    };
    const Case cases[] = {
        {ss::scene_actor20_set_timed,
         ss::scene_actor20_timed_step,
         ss::scene_actor20_schedule_a,
         ss::scene_actor20_schedule_unit_a,
         ss::scene_actor20_schedule_step_a,
         ss::scene_actor20_schedule_start_a,
         15,
         false,
         {{54, 0}, {54, 1}},
         {54, 0}},
        {ss::scene_actor20_set_timed_b,
         ss::scene_actor20_timed_step_b,
         ss::scene_actor20_schedule_b,
         ss::scene_actor20_schedule_unit_b,
         ss::scene_actor20_schedule_step_b,
         ss::scene_actor20_schedule_start_b,
         5,
         false,
         {{54, 0}, {54, 1}},
         {54, 0}},
        {ss::scene_actor21_set_timed,
         ss::scene_actor21_timed_step,
         ss::scene_actor21_schedule,
         ss::scene_actor21_schedule_unit,
         ss::scene_actor21_schedule_step,
         ss::scene_actor21_schedule_start,
         16,
         false,
         {{40, 4}, {40, 5}},
         {40, 4}},
        {ss::scene_actor22_set_timed,
         ss::scene_actor22_timed_step,
         ss::scene_actor22_schedule,
         ss::scene_actor22_schedule_unit,
         ss::scene_actor22_schedule_step,
         ss::scene_actor22_schedule_start,
         16,
         true,
         {{320, 6}, {320, 4}, {320, 5}},
         {320, 6}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        table(c.table, c.count, 0.0f);
        putd(c.unit, 1000.0);
        now_us = 7;
        call(c.set_timed, {1});
        now_us = 9;
        for (uint32_t i = 0; i < 4; i++) call(c.step, {kProcess});
        const testkit::Fake& used = c.word44 ? *bind44 : *bind40;
        EXPECT_EQ(binds(used), c.first_four);
        EXPECT_EQ((c.word44 ? bind40 : bind44)->count(), 0u);
        for (uint32_t i = 4; i < c.count - 1; i++) call(c.step, {kProcess});
        EXPECT_EQ(get32(c.index), c.count - 1);
        EXPECT_EQ(get32(c.start + 4), 7u);
        call(c.step, {kProcess});
        EXPECT_EQ(get32(c.index), 0u);
        EXPECT_EQ(get32(c.start + 4), 9u);

        put32(ss::scene_actor20_process_word, kProcess);
        put32(ss::scene_actor21_process_word, kProcess);
        put32(ss::scene_actor22_process_word, kProcess);
        call(c.set_timed, {0});
        EXPECT_EQ(binds(used).back(), c.rest);
        EXPECT_EQ(used.calls().back().a[0], kProcess);
    }
}

// Module 20 with both schedules due in one frame: A binds first, B second;
// B's switch-off binds (54, 0) and A goes on. Starting writes the
// last-started word (0 for A, 1 for B).
TEST_F(SceneActors2022Test, Module20RunsBothSchedulesAInFront) {
    call(ss::scene_actor20_init, {kProcess});
    table(ss::scene_actor20_schedule_a, 15, 0.0f);
    table(ss::scene_actor20_schedule_b, 5, 0.0f);
    put32(ss::scene_actor20_schedule_b + 4, 1);  // B's first entry: mode 1
    putd(ss::scene_actor20_schedule_unit_a, 1.0);
    putd(ss::scene_actor20_schedule_unit_b, 1.0);
    call(ss::scene_actor20_set_timed, {1});
    EXPECT_EQ(get32(ss::scene_actor20_last_started), 0u);
    call(ss::scene_actor20_set_timed_b, {1});
    EXPECT_EQ(get32(ss::scene_actor20_last_started), 1u);
    frame(ss::scene_actor20_main_handler);
    EXPECT_EQ(binds(*bind40), (Binds{{54, 0}, {54, 1}}));
    call(ss::scene_actor20_set_timed_b, {0});
    EXPECT_EQ(binds(*bind40).back(), (std::pair<uint32_t, uint32_t>{54, 0}));
    frame(ss::scene_actor20_main_handler);
    EXPECT_EQ(get32(ss::scene_actor20_schedule_step_a), 2u);
    EXPECT_EQ(get32(ss::scene_actor20_schedule_step_b), 1u);
    EXPECT_EQ(binds(*bind40).back(), (std::pair<uint32_t, uint32_t>{54, 1}));
}

// Module 20 keeps no tag: its plain step writes only the result and the
// position; its A request sets parts 0 to 17 and its B request blends.
TEST_F(SceneActors2022Test, Module20PlainStepRecordsOnlyResultAndPosition) {
    call(ss::scene_actor20_init, {kProcess});
    EXPECT_EQ(kind->call().a[1], 54u);
    EXPECT_EQ(kind->call().stack[0], ss::scene_actor20_wait_handler);
    animate->returns(1);
    put32(kModel1 + 0x5C, 0x11111111);
    putf(kAnimatedPosition, -3.0f);
    const auto before = snapshot();
    frame(ss::scene_actor20_main_handler);
    expect_only_changed(before, {{ss::scene_actor20_result_word, ss::scene_actor20_result_word + 4},
                                 {ss::scene_actor20_position_vec, ss::scene_actor20_position_vec + 12}});
    EXPECT_EQ(getf(ss::scene_actor20_position_vec), -3.0f);
    EXPECT_EQ(call(ss::scene_actor20_result), 1u);

    post(ss::scene_actor20_a_word, kMessageA, 0x00360001, 0, 0.0f);
    post(ss::scene_actor20_b_word, kMessageB, 0x00360002, 0, 30.5f);
    EXPECT_EQ(call(ss::scene_actor20_is_busy), 1u);
    EXPECT_EQ(call(ss::scene_actor20_result), 0u);
    animate_ex->returns(1);
    frame(ss::scene_actor20_main_handler);
    EXPECT_EQ(set18->count(), 1u);
    EXPECT_EQ(get8(kAnim + 0x76), 1u);
    EXPECT_EQ(animate_ex->call().stack.at(1), 30u);
    EXPECT_EQ(get32(ss::scene_actor20_a_word) | get32(ss::scene_actor20_b_word), 0u);
    EXPECT_EQ(animate->count(), 1u);
}

// Module 21: the init clears its words and the effect's step; an effect
// request waits for release, runs the effect each frame until it reports its
// end, and get_state answers the request meanwhile.
TEST_F(SceneActors2022Test, Module21EffectRunsAfterReleaseUntilItEnds) {
    put16(sym::game_state + 0xB9A, 9);
    put32(ss::scene_actor21_spare_word, 3);
    put32(ss::scene_actor21_start_busy, 3);
    call(ss::scene_actor21_init, {kProcess});
    EXPECT_EQ(get16(sym::game_state + 0xB9A), 0u);
    EXPECT_EQ(get32(ss::scene_actor21_spare_word) | get32(ss::scene_actor21_start_busy), 0u);
    EXPECT_EQ(kind->call().a[1], 44u);

    auto& effect = fake(sym::func_80129554_1021D24).returns(0);
    call(ss::scene_actor21_set_option, {1});
    held->returns(1);
    frame(ss::scene_actor21_main_handler);
    EXPECT_EQ(effect.count(), 0u);
    EXPECT_EQ(call(ss::scene_actor21_get_state), 1u);
    held->returns(0);
    frame(ss::scene_actor21_main_handler);
    ASSERT_EQ(effect.count(), 1u);
    EXPECT_EQ(effect.call().a[0], kProcess);
    EXPECT_EQ(effect.call().a[1], 255u);
    EXPECT_EQ(effect.call().a[2], 110u);
    EXPECT_EQ(call(ss::scene_actor21_get_state), 1u);
    effect.returns(1);
    frame(ss::scene_actor21_main_handler);
    EXPECT_EQ(call(ss::scene_actor21_get_state), 0u);
    frame(ss::scene_actor21_main_handler);
    EXPECT_EQ(effect.count(), 2u);

    // Wait handler: binds (40, 4).
    call(ss::scene_actor21_wait_handler, {kProcess});
    EXPECT_EQ(binds(*bind40), (Binds{{40, 4}}));
    EXPECT_EQ(go->calls().back().a[1], ss::scene_actor21_main_handler);
}

// Module 21's fade: keeps display object 2 transparent (the 1 in the sixth
// place), its sixth argument the first selector; busy until the step ends.
TEST_F(SceneActors2022Test, Module21FadeStartsAndEnds) {
    auto& start = fake(ss::scene_actor_fade_start).records_stack(4);
    auto& step = fake(ss::scene_actor_fade_step).returns(0);
    put32(ss::scene_actor21_process_word, kProcess);
    args({1, 42, 0x3F800000, 0x1FF, 0x280, 6});
    run_at(ss::scene_actor21_start);
    ASSERT_EQ(start.count(), 1u);
    EXPECT_EQ(list->call().a[0], kProcess);
    EXPECT_EQ((std::vector<uint32_t>{start.call().a[0], start.call().a[1], start.call().a[2], start.call().a[3]}),
              (std::vector<uint32_t>{kProcess, 42, 0x3F800000, 0xFF}));
    EXPECT_EQ(start.call().stack, (std::vector<uint32_t>{0x80, 1, 6, 0}));
    EXPECT_EQ(call(ss::scene_actor21_is_idle), 0u);
    frame(ss::scene_actor21_main_handler);
    EXPECT_EQ(step.count(), 1u);
    EXPECT_EQ(call(ss::scene_actor21_is_idle), 0u);
    step.returns(1);
    frame(ss::scene_actor21_main_handler);
    EXPECT_EQ(call(ss::scene_actor21_is_idle), 1u);
    frame(ss::scene_actor21_main_handler);
    EXPECT_EQ(step.count(), 2u);
    put32(ss::scene_actor21_start_busy, 1);
    call(ss::scene_actor21_start, {0});
    EXPECT_EQ(call(ss::scene_actor21_is_idle), 1u);
    EXPECT_EQ(start.count(), 1u);
}

// Module 22: the init registers its image-swap record; the wait handler
// stays without touching the handler until the model exists, then binds
// (320, 0) and (320, 3); the record is stepped every unheld frame; the image
// set selects with or without the two rest images first.
TEST_F(SceneActors2022Test, Module22ImageSwapRecordAndImageSets) {
    auto& reg = fake(ss::scene_image_swap_register).returns(3).records_stack(8);
    auto& swap = fake(ss::scene_image_swap_step);
    auto& select = fake(ss::scene_image_swap_select);
    call(ss::scene_actor22_init, {kProcess});
    EXPECT_EQ(reg.call().a[1], 320u);
    EXPECT_EQ(reg.call().a[3], 320u);
    EXPECT_EQ(reg.call().stack, (std::vector<uint32_t>{1, 320, 2, 320, 1, 1, 1, 0}));
    EXPECT_EQ(get32(ss::scene_actor22_image_swap_number), 3u);
    EXPECT_EQ(kind->call().a[1], 322u);

    put32(kProcess + 0x24, 0);
    call(ss::scene_actor22_wait_handler, {kProcess});
    EXPECT_EQ(go->count() + bind40->count(), 0u);
    put32(kProcess + 0x24, kObject1);
    call(ss::scene_actor22_wait_handler, {kProcess});
    EXPECT_EQ(binds(*bind40), (Binds{{320, 0}}));
    EXPECT_EQ(binds(*bind44), (Binds{{320, 3}}));
    EXPECT_EQ(go->call().a[1], ss::scene_actor22_main_handler);

    frame(ss::scene_actor22_main_handler);
    held->returns(1);
    frame(ss::scene_actor22_main_handler);
    ASSERT_EQ(swap.count(), 1u);
    EXPECT_EQ(swap.call().a[0], 3u);

    call(ss::scene_actor22_select_image_set, {0});
    EXPECT_EQ(bind40->count(), 1u);
    call(ss::scene_actor22_select_image_set, {1});
    EXPECT_EQ(binds(*bind40).back(), (std::pair<uint32_t, uint32_t>{320, 2}));
    EXPECT_EQ(binds(*bind44).back(), (std::pair<uint32_t, uint32_t>{320, 6}));
    EXPECT_EQ(bind40->calls().back().a[0], kProcess);
    ASSERT_EQ(select.count(), 2u);
    EXPECT_EQ(select.call(0).a[1], 0u);
    EXPECT_EQ(select.call(1).a[0], 3u);
    EXPECT_EQ(select.call(1).a[1], 1u);
}

}  // namespace
