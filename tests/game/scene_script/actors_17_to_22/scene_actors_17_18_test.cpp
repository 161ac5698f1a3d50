// Scene actor modules 17 and 18: init, the prop object under part 12, the
// main handler's records, getters and prop byte, module 18's masked parts and
// the 15-step image schedule.
#include "actor_fixture.h"

namespace {

using namespace scene_actors_fixture;

constexpr uint32_t kProp = 0x80206000, kPropModel = 0x80207000, kPart12 = 0x80208000;
constexpr uint32_t kPropRecord = 0x80209000, kPropHeader = 0x80209100, kPropEntries = 0x80209200;

class SceneActors1718Test : public ActorTest {};

// Module 17 takes an image-swap record (280/0, 280/3 patterns) and starts kind
// 283; module 18 registers nothing and starts kind 52. Options, prop word and
// schedule words keep their values.
TEST_F(SceneActors1718Test, InitClearsTheRequestWordsAndStartsTheKind) {
    auto& reg = fake(ss::scene_image_swap_register).returns(4).records_stack(8);
    put32(ss::scene_actor17_a_word, 9);
    put32(ss::scene_actor17_b_word, 9);
    put32(ss::scene_actor17_timed_word, 1);
    put32(ss::scene_actor17_option_a, 7);
    put32(ss::scene_actor17_prop_word, 0x1234);
    call(ss::scene_actor17_init, {kProcess});
    EXPECT_EQ(get32(ss::scene_actor17_process_word), kProcess);
    EXPECT_EQ(get32(ss::scene_actor17_a_word) | get32(ss::scene_actor17_b_word), 0u);
    EXPECT_EQ(get32(ss::scene_actor17_timed_word), 0u);
    EXPECT_EQ(get32(ss::scene_actor17_result_word), 1u);
    EXPECT_EQ(get32(ss::scene_actor17_option_a), 7u);
    EXPECT_EQ(get32(ss::scene_actor17_prop_word), 0x1234u);
    ASSERT_EQ(reg.count(), 1u);
    EXPECT_EQ((std::vector<uint32_t>{reg.call().a[0], reg.call().a[1], reg.call().a[2], reg.call().a[3]}),
              (std::vector<uint32_t>{kProcess, 280, 0, 280}));
    EXPECT_EQ(reg.call().stack, (std::vector<uint32_t>{3, 280, 0, 280, 3, 1, 0, 0}));
    EXPECT_EQ(get32(ss::scene_actor17_image_swap_number), 4u);
    ASSERT_EQ(kind->count(), 1u);
    EXPECT_EQ(kind->call().a[1], 283u);
    EXPECT_EQ(kind->call().a[3], 4u);
    EXPECT_EQ(kind->call().stack[0], ss::scene_actor17_wait_handler);

    call(ss::scene_actor18_init, {kProcess});
    EXPECT_EQ(reg.count(), 1u);
    EXPECT_EQ(get32(ss::scene_actor18_result_word), 1u);
    EXPECT_EQ(kind->calls().back().a[1], 52u);
    EXPECT_EQ(kind->calls().back().stack[0], ss::scene_actor18_wait_handler);
}

// The wait handler binds the module's image once the model exists and goes on
// to the prop handler.
TEST_F(SceneActors1718Test, WaitHandlerBindsAndGoesToThePropHandler) {
    struct Case {
        uint32_t handler, id, prop_handler;
    };
    for (const Case& c : {Case{ss::scene_actor17_wait_handler, 280, ss::scene_actor17_prop_handler},
                          Case{ss::scene_actor18_wait_handler, 52, ss::scene_actor18_prop_handler}}) {
        TearDown();
        SetUp();
        put32(kProcess + 0x24, 0);
        call(c.handler, {kProcess});
        EXPECT_EQ(bind40->count(), 0u);
        EXPECT_EQ(go->call().a[1], c.handler);
        put32(kProcess + 0x24, kObject1);
        call(c.handler, {kProcess});
        EXPECT_EQ(binds(*bind40), (std::vector<std::pair<uint32_t, uint32_t>>{{c.id, 0}}));
        EXPECT_EQ(go->calls().back().a[1], c.prop_handler);
    }
}

class SceneActor17PropTest : public ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        put32(kObjects + 0x30, kPart12);
        put32(kProp + 0x2C, kPropModel);
        put32(kPropModel + 0x24, 0x80000000);
        put32(sym::model_table + 4 * 608, kPropRecord);
        put32(kPropRecord, kPropHeader);
        put32(kPropRecord + 4, kPropEntries);
        put16(kPropHeader, 0x0111);
        put16(kPropHeader + 2, 0x0222);
        put32(kPropEntries, 0x06001234);
        create = &fake(sym::object_create_under).returns(kProp);
    }
    testkit::Fake* create;
};

// Option a set: the prop is made under part 12 from the module's descriptor
// and given entry 0 of id 609 at scale 5.0, its visibility from option b.
TEST_F(SceneActor17PropTest, PropObjectIsMadeUnderPart12) {
    put32(ss::scene_actor17_option_a, 1);
    put32(ss::scene_actor17_option_b, 0x1FF);
    frame(ss::scene_actor17_prop_handler);
    ASSERT_EQ(create->count(), 1u);
    EXPECT_EQ(create->call().a[0], kProcess);
    EXPECT_EQ(create->call().a[1], kPart12);
    EXPECT_EQ(create->call().a[2], ss::scene_actor17_prop_descriptor);
    EXPECT_EQ(get32(ss::scene_actor17_prop_word), kProp);
    EXPECT_EQ(get32(kPropModel + 0x28), 0x06001234u);
    EXPECT_EQ(get16(kPropModel), 0x0111u);
    EXPECT_EQ(get16(kPropModel + 0x2C), 0x0222u);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(kPropModel + 0x18 + 4 * i), 5.0f);
    EXPECT_EQ(get32(kPropModel + 0x24), 0x80040015u);
    EXPECT_EQ(get8(kProp + 0x22), 0xFFu);
    EXPECT_EQ(go->call().a[1], ss::scene_actor17_main_handler);

    // The main handler keeps the byte on option b's low byte: 0x100 hides it.
    put32(ss::scene_actor17_option_b, 0x100);
    frame(ss::scene_actor17_main_handler);
    EXPECT_EQ(get8(kProp + 0x22), 0u);
    // Held: nothing changes.
    held->returns(1);
    put32(ss::scene_actor17_option_b, 0x1FF);
    frame(ss::scene_actor17_main_handler);
    EXPECT_EQ(get8(kProp + 0x22), 0u);
}

// Option a clear: no prop, the prop word and option b are cleared; a later
// option a makes no prop and the prop byte writes nowhere. No display object
// free: the prop word stays 0 and nothing is written through it.
TEST_F(SceneActor17PropTest, NoPropWhenOptionAIsClearOrNoObjectIsFree) {
    for (bool option_a : {false, true}) {
        TearDown();
        SetUp();
        create->returns(0);
        put32(ss::scene_actor17_option_a, option_a ? 1 : 0);
        put32(ss::scene_actor17_option_b, 0x1FF);
        put32(ss::scene_actor17_prop_word, 0x5555);
        const auto before = snapshot();
        frame(ss::scene_actor17_prop_handler);
        EXPECT_EQ(create->count(), option_a ? 1u : 0u);
        EXPECT_EQ(get32(ss::scene_actor17_prop_word), 0u);
        EXPECT_EQ(get32(ss::scene_actor17_option_b), option_a ? 0x1FFu : 0u);
        expect_only_changed(before, {{ss::scene_actor17_prop_word, ss::scene_actor17_prop_word + 4},
                                     {ss::scene_actor17_option_b, ss::scene_actor17_option_b + 4}});
        EXPECT_EQ(go->call().a[1], ss::scene_actor17_main_handler);

        put32(ss::scene_actor17_option_a, 1);
        put32(ss::scene_actor17_option_b, 0x1FF);
        frame(ss::scene_actor17_main_handler);
        EXPECT_EQ(get8(0x22), 0u);
    }
}

// A plain step records the result, the motion on part 1, the position, the
// object list and the points of parts 15 and 18; the getters answer the
// words and the point addresses.
TEST_F(SceneActors1718Test, PlainStepRecordsAndGettersAnswer) {
    fake(ss::scene_image_swap_register).returns(1);
    call(ss::scene_actor17_init, {kProcess});
    animate->returns(1);
    put32(kModel1 + 0x5C, 0x00280003);
    put32(kModel1 + 0x60, 0x00050000);
    putf(kAnimatedPosition + 4, 12.5f);
    frame(ss::scene_actor17_main_handler);
    EXPECT_EQ(get32(ss::scene_actor17_result_word), 1u);
    EXPECT_EQ(get32(ss::scene_actor17_tag), 0x00280003u);
    EXPECT_EQ(getf(ss::scene_actor17_position_vec + 4), 12.5f);
    EXPECT_EQ(get32(ss::scene_actor17_objects_word), kObjects);
    ASSERT_EQ(point->count(), 2u);
    EXPECT_EQ(point->call(0).a[0], ss::scene_actor17_point_a_vec);
    EXPECT_EQ(point->call(0).a[3], 15u);
    EXPECT_EQ(point->call(1).a[0], ss::scene_actor17_point_b_vec);
    EXPECT_EQ(point->call(1).a[3], 18u);
    EXPECT_EQ(call(ss::scene_actor17_get_process), kProcess);
    EXPECT_EQ(call(ss::scene_actor17_get_objects), kObjects);
    EXPECT_EQ(call(ss::scene_actor17_point_a), ss::scene_actor17_point_a_vec);
    EXPECT_EQ(call(ss::scene_actor17_point_b), ss::scene_actor17_point_b_vec);
    EXPECT_EQ(call(ss::scene_actor17_position), ss::scene_actor17_position_vec);
    EXPECT_EQ(call(ss::scene_actor17_result), 1u);
    EXPECT_EQ(call(ss::scene_actor17_tag_is, {0x00280003, 0xABCD0005}), 1u);
    call(ss::scene_actor18_set_option, {0x1FF});
    call(ss::scene_actor18_set_option_a, {1});
    EXPECT_EQ(get32(ss::scene_actor18_option_b), 0x1FFu);
    EXPECT_EQ(get32(ss::scene_actor18_option_a), 1u);
}

// Module 18 sets a motion at once on parts 0 to 17, 19 and 20, not 18.
TEST_F(SceneActors1718Test, Module18SetsTheMaskedParts) {
    post(ss::scene_actor18_a_word, kMessageA, 0x00340002, 0x00010000, 3.0f);
    frame(ss::scene_actor18_main_handler);
    EXPECT_EQ(set18->count(), 0u);
    ASSERT_EQ(setmask->count(), 1u);
    EXPECT_EQ(setmask->call().a[0], sym::process_object_list);
    EXPECT_EQ(setmask->call().a[1], 0x00340002u);
    EXPECT_EQ(setmask->call().stack[0], 0x1BFFFFu);
    EXPECT_EQ(get32(ss::scene_actor18_a_word), 0u);
}

// The schedule: entries due at 0 are taken one a frame, modes 0 to 2 bind
// (280, mode) and mode 3 nothing; after the 15th the index wraps and the pass
// clock is taken again. The main handler steps it only while the flag is set
// and not held; off binds the rest image on the process word.
TEST_F(SceneActors1718Test, ScheduleTakesOneEntryAFrameAndWrapsAfter15) {
    fake(ss::scene_image_swap_register).returns(1);
    call(ss::scene_actor17_init, {kProcess});
    table(ss::scene_actor17_schedule, 15, 0.0f);
    putd(ss::scene_actor17_schedule_unit, 1000000.0);
    now_us = 0x100000005ull;
    call(ss::scene_actor17_set_timed, {1});
    EXPECT_EQ(get32(ss::scene_actor17_schedule_start), 1u);
    EXPECT_EQ(get32(ss::scene_actor17_schedule_start + 4), 5u);
    now_us = 0x200000000ull;
    for (int i = 0; i < 14; i++) frame(ss::scene_actor17_main_handler);
    EXPECT_EQ(get32(ss::scene_actor17_schedule_step), 14u);
    EXPECT_EQ(get32(ss::scene_actor17_schedule_start + 4), 5u);
    held->returns(1);
    frame(ss::scene_actor17_main_handler);
    EXPECT_EQ(get32(ss::scene_actor17_schedule_step), 14u);
    held->returns(0);
    frame(ss::scene_actor17_main_handler);
    EXPECT_EQ(get32(ss::scene_actor17_schedule_step), 0u);
    EXPECT_EQ(get32(ss::scene_actor17_schedule_start), 2u);
    EXPECT_EQ(get32(ss::scene_actor17_schedule_start + 4), 0u);
    const auto b = binds(*bind40);
    ASSERT_EQ(b.size(), 12u);  // 15 entries, modes 3 at entries 3, 7 and 11
    EXPECT_EQ(b[0], (std::pair<uint32_t, uint32_t>{280, 0}));
    EXPECT_EQ(b[2], (std::pair<uint32_t, uint32_t>{280, 2}));
    EXPECT_EQ(b[3], (std::pair<uint32_t, uint32_t>{280, 0}));

    // A due time in units: 2.5 units of 1000 us.
    putf(ss::scene_actor17_schedule, 2.5f);
    putd(ss::scene_actor17_schedule_unit, 1000.0);
    now_us = 0x200000000ull + 2499;
    call(ss::scene_actor17_timed_step, {kProcess});
    EXPECT_EQ(get32(ss::scene_actor17_schedule_step), 0u);
    now_us = 0x200000000ull + 2500;
    call(ss::scene_actor17_timed_step, {kProcess});
    EXPECT_EQ(get32(ss::scene_actor17_schedule_step), 1u);

    call(ss::scene_actor17_set_timed, {0});
    EXPECT_EQ(get32(ss::scene_actor17_timed_word), 0u);
    EXPECT_EQ(bind40->calls().back().a[0], kProcess);
    EXPECT_EQ(binds(*bind40).back(), (std::pair<uint32_t, uint32_t>{280, 0}));
    const size_t n = bind40->count();
    frame(ss::scene_actor17_main_handler);
    EXPECT_EQ(bind40->count(), n);
}

}  // namespace
