// The scene actor modules' common core, driven through a module laid out in
// test memory: the hold gate, motions set at once and blended into, the plain
// animation step and what it records, the wait for the model, the kind-actor
// start, the fade start and the members the area callbacks poll.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "scene_script/actors/scene_actor_template.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"

namespace {

namespace tpl = game::scene_script::scene_actor_template;
namespace ss = sym::scene_script;

// The module's words and the handlers it names.
constexpr uint32_t kWords = 0x80300000;
constexpr uint32_t kProcessWord = kWords, kObjectsWord = kWords + 4, kAWord = kWords + 8, kBWord = kWords + 12;
constexpr uint32_t kResultWord = kWords + 16, kBusyWord = kWords + 20, kPosition = kWords + 32, kTag = kWords + 48;
constexpr uint32_t kPointA = kWords + 64, kPointB = kWords + 80;
constexpr uint32_t kMainHandler = 0x80310100, kWaitHandler = 0x80310200, kNextHandler = 0x80310300;

// The actor: its process, model_animation record, object list, display object
// 1 and its model record, and two posted messages.
constexpr uint32_t kProcess = 0x80200000, kAnim = 0x80201000, kObjects = 0x80202000;
constexpr uint32_t kObject1 = 0x80203000, kModel1 = 0x80204000;
constexpr uint32_t kMessageA = 0x80205000, kMessageB = 0x80205010;
constexpr uint32_t kAnimatedPosition = sym::game_state + 0x438;

constexpr tpl::Module kModule{
    kProcessWord, kObjectsWord,           kAWord, kBWord,        kResultWord,  kPosition, kTag,
    kMainHandler, tpl::SetParts::First18, 0,      {kPointA, 15}, {kPointB, 18}};

// A module of the plainest kind: no object-list word, no points.
constexpr tpl::Module kPlain{kProcessWord, 0, kAWord, kBWord, kResultWord, kPosition, kTag, kMainHandler};
constexpr tpl::Module kMasked{
    kProcessWord, 0, kAWord, kBWord, kResultWord, kPosition, kTag, kMainHandler, tpl::SetParts::Masked, 0x00E3FFFF};
constexpr tpl::Module kParts24{kProcessWord,          0, kAWord, kBWord, kResultWord, kPosition, kTag, kMainHandler,
                               tpl::SetParts::First24};

const tpl::Module* g_module = &kModule;
void main_handler(uint8_t* rdram, MipsContext* ctx) {
    const game::Guest g(rdram, ctx);
    tpl::main_step(rdram, ctx, *g_module, g.a0(), g.a1());
}
void is_busy(uint8_t* r, MipsContext* c) { tpl::is_busy(r, c, kModule); }
void result(uint8_t* r, MipsContext* c) { tpl::result(r, c, kModule); }
void tag_is(uint8_t* r, MipsContext* c) { tpl::tag_is(r, c, kModule); }
void wait_bind_40(uint8_t* r, MipsContext* c) { tpl::wait_for_model(r, c, kProcess, kWaitHandler, 40, kNextHandler); }
void wait_no_bind(uint8_t* r, MipsContext* c) { tpl::wait_for_model(r, c, kProcess, kWaitHandler, 0, kNextHandler); }
void start_kind_41(uint8_t* r, MipsContext* c) { tpl::start_kind(r, c, kProcess, 41, kWaitHandler); }
void start_one_selector(uint8_t* r, MipsContext* c) { tpl::start_fade(r, c, kProcessWord, kBusyWord, false); }
void start_two_selectors(uint8_t* r, MipsContext* c) { tpl::start_fade(r, c, kProcessWord, kBusyWord, true); }

class SceneActorTemplateTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        g_module = &kModule;
        put32(kProcess + 0x24, kObject1);
        put32(kProcess + 0x5C, kAnim);
        put32(kObjects + 4, kObject1);
        put32(kObject1 + 0x2C, kModel1);
        put32(kResultWord, 1);
        held_ = &fake(ss::scene_actors_held).returns(0);
        goto_ = &fake(sym::process_goto);
        list_ = &fake(sym::process_list_objects);
        set18_ = &fake(sym::model_set_parts_vec3_18);
        animate_ex_ = &fake(sym::model_animate_ex).returns(0);
        animate_ = &fake(sym::model_animate).returns(0);
        point_ = &fake(sym::model_get_point_position);
    }
    void post(uint32_t word, uint32_t message, uint32_t w0, uint32_t w1, float f) {
        put32(message, w0);
        put32(message + 4, w1);
        putf(message + 8, f);
        put32(word, message);
    }
    void frame() {
        args({kProcess, kObjects});
        run(main_handler);
    }
    uint32_t answer(dirura::GuestFn* fn, std::initializer_list<uint32_t> a = {}) {
        args(a);
        run(fn);
        return v0();
    }

    testkit::Fake *held_, *goto_, *list_, *set18_, *animate_ex_, *animate_, *point_;
};

// Until the release gate opens the handler only sets itself again: requests
// stay pending, the result word keeps 1 and the tag and position keep theirs.
TEST_F(SceneActorTemplateTest, HeldActorsStayIdleUntilReleased) {
    held_->returns(1);
    post(kAWord, kMessageA, 0x01900003, 0x00000001, 3.0f);
    post(kBWord, kMessageB, 0x01900004, 0x10000000, 15.0f);
    put32(kTag, 0x11);
    putf(kPosition, 2.5f);
    const auto before = snapshot();
    for (int i = 0; i < 3; i++) frame();
    expect_only_changed(before, {});
    ASSERT_EQ(goto_->count(), 3u);
    EXPECT_EQ(goto_->call().a[0], kProcess);
    EXPECT_EQ(goto_->call().a[1], kMainHandler);
    EXPECT_EQ(list_->count() + set18_->count() + animate_ex_->count() + animate_->count(), 0u);
    EXPECT_EQ(answer(result), 0u);
    EXPECT_EQ(answer(is_busy), 1u);

    held_->returns(0);
    frame();
    EXPECT_EQ(get32(kAWord), 0u);
    EXPECT_EQ(set18_->count(), 1u);
    EXPECT_EQ(animate_ex_->count(), 1u);
    EXPECT_EQ(goto_->count(), 3u);
}

// An A and a B request pending together: the motion is set on the parts
// first, then the blend runs in the same frame; the B-word stays until the
// blend reports its end, and the plain step's records keep their values.
TEST_F(SceneActorTemplateTest, SetAtOnceThenBlendInTheSameFrame) {
    post(kAWord, kMessageA, 0x01900003, 0x00010000, 3.0f);
    post(kBWord, kMessageB, 0x02A80005, 0x00001100, 30.5f);
    put32(kTag, 0x77);
    putf(kPosition + 8, -4.0f);
    frame();
    const std::vector<uint32_t> order{ss::scene_actors_held, sym::process_list_objects, sym::model_set_parts_vec3_18,
                                      sym::model_animate_ex};
    EXPECT_EQ(call_log(), order);
    EXPECT_EQ(list_->call().a[0], kProcess);
    const auto& set = set18_->call();
    EXPECT_EQ(set.a[0], sym::process_object_list);
    EXPECT_EQ(set.a[1], 0x01900003u);
    EXPECT_EQ(set.a[2], 0x00010000u);
    EXPECT_EQ(set.a[3], 0x40400000u);
    EXPECT_EQ(get8(kAnim + 0x76), 1u);
    EXPECT_EQ(get32(kAWord), 0u);
    const auto& blend = animate_ex_->call();
    EXPECT_EQ(blend.a[0], kObjects);
    EXPECT_EQ(blend.a[1], kAnim);
    EXPECT_EQ(blend.a[2], 0x02A80005u);
    EXPECT_EQ(blend.a[3], 0x00001100u);
    EXPECT_EQ(blend.stack[0], 0x41F40000u);
    EXPECT_EQ(blend.stack[1], 30u);
    EXPECT_EQ(get32(kBWord), kMessageB);
    EXPECT_EQ(answer(is_busy), 1u);
    EXPECT_EQ(answer(result), 0u);
    EXPECT_EQ(get32(kTag), 0x77u);
    EXPECT_EQ(getf(kPosition + 8), -4.0f);
    EXPECT_EQ(get32(kObjectsWord), 0u);

    animate_ex_->returns(1);
    frame();
    EXPECT_EQ(get32(kBWord), 0u);
    EXPECT_EQ(animate_->count(), 0u);
    EXPECT_EQ(answer(is_busy), 0u);
    EXPECT_EQ(answer(result), 1u);
}

// The blend's frame count is the request's float truncated toward zero.
TEST_F(SceneActorTemplateTest, BlendFramesAreTheFloatTruncated) {
    const struct {
        float f;
        uint32_t frames;
    } cases[] = {{30.5f, 30}, {0.9f, 0}, {15.0f, 15}, {1.999f, 1}};
    for (const auto& k : cases) {
        TearDown();
        SetUp();
        post(kBWord, kMessageB, 0x01900001, 0, k.f);
        frame();
        ASSERT_EQ(animate_ex_->count(), 1u) << k.f;
        EXPECT_EQ(animate_ex_->call().stack[1], k.frames) << k.f;
    }
}

// Without a blend the plain step records the animation's end, the motion on
// part 1, the position the animation left, the object list and the points.
TEST_F(SceneActorTemplateTest, PlainStepRecordsResultTagPositionAndPoints) {
    put32(kModel1 + 0x5C, 0x03200009);
    put32(kModel1 + 0x60, 0x10010000);
    put32(kModel1 + 0x64, 0x3F800000);
    putf(kAnimatedPosition, 1.5f);
    putf(kAnimatedPosition + 4, -2.25f);
    putf(kAnimatedPosition + 8, 100.0f);
    for (uint32_t ended : {0u, 1u, 0u}) {
        animate_->returns(ended);
        frame();
        EXPECT_EQ(get32(kResultWord), ended);
        EXPECT_EQ(answer(result), ended);
    }
    const auto& a = animate_->call();
    EXPECT_EQ(a.a[0], kObjects);
    EXPECT_EQ(a.a[1], kAnim);
    EXPECT_EQ(get32(kTag), 0x03200009u);
    EXPECT_EQ(get32(kTag + 4), 0x10010000u);
    EXPECT_EQ(get32(kTag + 8), 0x3F800000u);
    EXPECT_EQ(getf(kPosition), 1.5f);
    EXPECT_EQ(getf(kPosition + 4), -2.25f);
    EXPECT_EQ(getf(kPosition + 8), 100.0f);
    EXPECT_EQ(get32(kObjectsWord), kObjects);
    ASSERT_EQ(point_->count(), 6u);
    const uint32_t expect[2][4] = {{kPointA, kObjects, kAnim, 15}, {kPointB, kObjects, kAnim, 18}};
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 4; j++) EXPECT_EQ(point_->call(i).a[j], expect[i][j]) << i << j;

    // The tag test compares the first word and the halfword at +4; the high
    // half of a1 is not looked at.
    EXPECT_EQ(answer(tag_is, {0x03200009, 0x1001}), 1u);
    EXPECT_EQ(answer(tag_is, {0x03200009, 0xABCD1001}), 1u);
    EXPECT_EQ(answer(tag_is, {0x03200009, 0x1000}), 0u);
    EXPECT_EQ(answer(tag_is, {0x03200008, 0x1001}), 0u);
}

// A module without an object-list word or points writes neither.
TEST_F(SceneActorTemplateTest, PlainModuleKeepsNoObjectListAndNoPoints) {
    g_module = &kPlain;
    put32(kObjectsWord, 0x5A5A5A5A);
    frame();
    EXPECT_EQ(get32(kObjectsWord), 0x5A5A5A5Au);
    EXPECT_EQ(point_->count(), 0u);
    EXPECT_EQ(animate_->count(), 1u);
}

// Modules that set the motion on other parts use the masked or the 24-part
// setter.
TEST_F(SceneActorTemplateTest, SetAtOnceThroughTheModulesPartSetter) {
    g_module = &kMasked;
    auto& masked = fake(sym::model_set_parts_vec3);
    post(kAWord, kMessageA, 0x01900003, 0x00000100, 3.0f);
    frame();
    ASSERT_EQ(masked.count(), 1u);
    EXPECT_EQ(masked.call().a[0], sym::process_object_list);
    EXPECT_EQ(masked.call().a[3], 0x40400000u);
    EXPECT_EQ(masked.call().stack[0], 0x00E3FFFFu);

    TearDown();
    SetUp();
    g_module = &kParts24;
    auto& set24 = fake(sym::model_set_parts_vec3_24);
    post(kAWord, kMessageA, 0x01900003, 0x00000100, 3.0f);
    frame();
    ASSERT_EQ(set24.count(), 1u);
    EXPECT_EQ(set24.call().a[1], 0x01900003u);
    EXPECT_EQ(set18_->count(), 0u);
    EXPECT_EQ(get32(kAWord), 0u);
    EXPECT_EQ(get8(kAnim + 0x76), 1u);
}

TEST_F(SceneActorTemplateTest, WaitHandlerWaitsForTheModelThenBindsAndGoesOn) {
    auto& bind = fake(sym::model_bind_word40);
    put32(kProcess + 0x24, 0);
    run(wait_bind_40);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], kWaitHandler);
    EXPECT_EQ(bind.count(), 0u);

    put32(kProcess + 0x24, kObject1);
    run(wait_bind_40);
    ASSERT_EQ(bind.count(), 1u);
    EXPECT_EQ(bind.call().a[0], kProcess);
    EXPECT_EQ(bind.call().a[1], 40u);
    EXPECT_EQ(bind.call().a[2], 0u);
    EXPECT_EQ(goto_->call(1).a[0], kProcess);
    EXPECT_EQ(goto_->call(1).a[1], kNextHandler);

    run(wait_no_bind);
    EXPECT_EQ(bind.count(), 1u);
    EXPECT_EQ(goto_->call(2).a[1], kNextHandler);
}

TEST_F(SceneActorTemplateTest, StartsTheKindActorWithTheWaitHandler) {
    auto& start = fake(sym::actor_start_by_kind);
    run(start_kind_41);
    ASSERT_EQ(start.count(), 1u);
    const auto& c = start.call();
    EXPECT_EQ(c.a[0], kProcess);
    EXPECT_EQ(c.a[1], 41u);
    EXPECT_EQ(c.a[2], 0u);
    EXPECT_EQ(c.a[3], 4u);
    EXPECT_EQ(c.stack[0], kWaitHandler);
}

// The start member: a0 non-zero fades the parts from the process word's
// actor and marks the module busy; a0 = 0 only clears the busy word.
TEST_F(SceneActorTemplateTest, StartMemberFadesThePartsOrClearsTheBusyWord) {
    const struct {
        dirura::GuestFn* fn;
        uint32_t second;
    } cases[] = {{start_one_selector, 0}, {start_two_selectors, 0x22}};
    for (const auto& k : cases) {
        TearDown();
        SetUp();
        auto& fade = fake(ss::scene_actor_fade_start).records_stack(4);
        put32(kProcessWord, kProcess);
        args({1, 0x2222, 0x3FC00000, 0x1FF, 0x380, 0x11, 0x22});
        run(k.fn);
        ASSERT_EQ(list_->count(), 1u);
        EXPECT_EQ(list_->call().a[0], kProcess);
        ASSERT_EQ(fade.count(), 1u);
        const auto& c = fade.call();
        EXPECT_EQ(c.a[0], kProcess);
        EXPECT_EQ(c.a[1], 0x2222u);
        EXPECT_EQ(c.a[2], 0x3FC00000u);
        EXPECT_EQ(c.a[3], 0xFFu);
        EXPECT_EQ(c.stack, (std::vector<uint32_t>{0x80, 0, 0x11, k.second}));
        EXPECT_EQ(get32(kBusyWord), 1u);

        args({0, 0x2222, 0x3FC00000, 0x1FF, 0x380, 0x11, 0x22});
        run(k.fn);
        EXPECT_EQ(get32(kBusyWord), 0u);
        EXPECT_EQ(fade.count(), 1u);
        EXPECT_EQ(list_->count(), 1u);
    }
}

}  // namespace
