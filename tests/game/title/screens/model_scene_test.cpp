// The rotating model scene: set-up, the camera shots by state, the text fade,
// the end wait and skips, the turn, and the actor's row of animations.
#include "screen_fixture.h"

namespace {

using screens_test::ScreenTest;

class ModelSceneTest : public ScreenTest {
protected:
    static constexpr uint32_t kObject = 0x80330000, kSlot = 0x80331000;

    void SetUp() override {
        ScreenTest::SetUp();
        shot_ = &fake(sym::camera_set_shot).records_stack(13).returns(0x1234);
        put32(kProcess + 0x24, kObject);
        put32(kObject + 0x30, kSlot);
        putf(sym::title::model_scene_shot_a_k, -75.5f);
        putf(sym::title::model_scene_shot_c_k, 12.25f);
        putf(sym::title::model_scene_shot_d_k, 640.0f);
        start(sym::title::model_scene_frame);
    }
    uint32_t state() const { return get8(sym::title::model_scene_state); }
    void set_state(uint8_t s) { put8(sym::title::model_scene_state, s); }
    std::vector<uint32_t> shot_ids() const {
        std::vector<uint32_t> ids;
        for (const auto& c : shot_->calls()) ids.push_back(c.a[1]);
        return ids;
    }
    static std::vector<uint32_t> words(uint32_t mode, std::initializer_list<float> f) {
        std::vector<uint32_t> w{mode};
        for (float v : f) w.push_back(game::f32_bits(v));
        w.push_back(0xFFFFFFFF);
        w.push_back(0xFFFFFFFF);
        return w;
    }

    testkit::Fake* shot_ = nullptr;
};

TEST_F(ModelSceneTest, SetUpMakesTheTurningModel) {
    auto& create = fake(sym::object_create);
    auto& list = fake(sym::process_list_objects).does([this](uint8_t*, MipsContext*) {
        put32(sym::process_object_list, kObject);
    });
    auto& place = fake(sym::object_place_from_spawn_record);
    auto& model = fake(sym::object_set_model_entry);
    auto& priority = fake(sym::object_set_priority);
    put_bytes(sym::title::model_scene_timer, {1, 2, 3, 4});
    start(sym::title::model_scene_setup);
    frame();
    EXPECT_EQ(create.call().a[0], kProcess);
    EXPECT_EQ(create.call().a[1], sym::spawn_slot_object_descriptor);
    EXPECT_EQ(list.call().a[0], kProcess);
    EXPECT_EQ((std::vector<uint32_t>{place.call().a[0], place.call().a[1]}), (std::vector<uint32_t>{kProcess, 0}));
    EXPECT_EQ((std::vector<uint32_t>{model.call().a[0], model.call().a[1], model.call().a[2], model.call().a[3]}),
              (std::vector<uint32_t>{kProcess, 0, 232, 0}));
    EXPECT_EQ((std::vector<uint32_t>{priority.call().a[0], priority.call().a[1]}),
              (std::vector<uint32_t>{kObject, 0x80000C00}));
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(kSlot + 0x18 + 4 * i), 1.0f);
    EXPECT_EQ(get_bytes(sym::title::model_scene_timer, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(handler(), sym::title::model_scene_frame);
}

TEST_F(ModelSceneTest, ShotsByStateThenTheTextFadeAndTheEndWait) {
    frame();  // state 0: nothing
    EXPECT_EQ(shot_->count(), 0u);
    set_state(1);
    frame();
    frame();
    EXPECT_EQ(shot_ids(), (std::vector<uint32_t>{220, 220}));
    const auto& b = shot_->call();
    EXPECT_EQ((std::vector<uint32_t>{b.a[0], b.a[2], b.a[3]}),
              (std::vector<uint32_t>{sym::title::model_scene_shot_b, kProcess, 0}));
    EXPECT_EQ(b.stack, words(1, {10.0f, 0.0f, 120.0f, 50.0f, 10.0f, 0.0f, 95.0f, -200.0f, 0.0f, 35.0f}));

    set_state(2);
    frame();
    EXPECT_EQ(state(), 2u);
    shot_->returns(0);
    frame();
    EXPECT_EQ(state(), 3u);
    const auto& c = shot_->calls().back();
    EXPECT_EQ(c.a[0], sym::title::model_scene_shot_c);
    EXPECT_EQ(c.a[1], 226u);
    EXPECT_EQ(c.stack, words(2, {10.0f, 15.0f, 226.0f, 860.0f, 4294967296.0f, 12.0f, 160.0f, 12.25f, 0.0f, 35.0f}));
    EXPECT_EQ(get16(kSlot + 0x12), 0u);  // no turn before the text

    // The text fades in over 255 frames; the frame that moves on keeps 255.
    shot_->returns(0x1234);
    std::vector<uint32_t> fades;
    int frames = 0;
    while (state() == 3 && frames < 400) {
        frame();
        fades.push_back(compose_->calls().back().stack[0]);
        frames++;
    }
    EXPECT_EQ(frames, 256);
    EXPECT_EQ(fades.front(), 1u);
    EXPECT_EQ(fades[254], 255u);
    EXPECT_EQ(fades.back(), 255u);
    EXPECT_EQ(composes_of(15).back(), (std::array<uint32_t, 3>{2000, 180, sym::title::model_scene_fade_text}));
    EXPECT_EQ(compose_->calls().back().stack[1], 4u);
    EXPECT_EQ(compose_->calls().back().stack[2], 1u);
    const auto& d = shot_->calls().back();
    EXPECT_EQ(d.a[0], sym::title::model_scene_shot_d);
    EXPECT_EQ(d.a[1], 238u);
    EXPECT_EQ(d.stack, words(1, {10.0f, 15.0f, 226.0f, 860.0f, 10.0f, 12.0f, 160.0f, 640.0f, 0.0f, 35.0f}));
    // 256 steps of 0x20 make one full turn.
    EXPECT_EQ(get16(kSlot + 0x12), 0u);

    // The end wait: 151 more frames of shot D, then the request.
    const size_t shots = shot_->count();
    frames = 0;
    while (get16(sym::video_mode_request) == 0 && frames < 400) {
        frame();
        frames++;
    }
    EXPECT_EQ(frames, 152);
    EXPECT_EQ(shot_->count(), shots + 151);
    EXPECT_EQ(get16(sym::title::model_scene_timer), 151u);
    EXPECT_EQ(get16(kSlot + 0x12), (151u * 0x20) & 0x1FFF);
}

TEST_F(ModelSceneTest, StartSkipsToTheEndWaitAndASecondStartRequestsAtOnce) {
    put16(kSlot + 0x12, 0x1FF0);
    press(0x1000);
    frame();
    EXPECT_EQ(state(), 4u);
    // Shot A, then shot D in the same frame.
    EXPECT_EQ(shot_ids(), (std::vector<uint32_t>{193, 238}));
    EXPECT_EQ(shot_->call(0).a[0], sym::title::model_scene_shot_a);
    EXPECT_EQ(shot_->call(0).stack, words(2, {0.0f, 15.0f, 226.0f, 860.0f, 0.0f, 12.0f, 160.0f, -75.5f, 0.0f, 35.0f}));
    ASSERT_EQ(compose_->count(), 1u);
    EXPECT_EQ(composes_of(15).back(), (std::array<uint32_t, 3>{2000, 180, sym::title::model_scene_skip_text}));
    EXPECT_EQ((std::vector<uint32_t>(compose_->call().stack.begin(), compose_->call().stack.begin() + 3)),
              (std::vector<uint32_t>{255, 4, 1}));
    EXPECT_EQ(get16(sym::title::model_scene_timer), 1u);
    EXPECT_EQ(get16(kSlot + 0x12), 0x10u);  // the turn wraps at 0x2000
    EXPECT_EQ(get16(sym::video_mode_request), 0u);

    press(0x8000);
    frame();
    EXPECT_EQ(get16(sym::video_mode_request), 1u);
    EXPECT_EQ(shot_->count(), 2u);
    EXPECT_EQ(get16(sym::title::model_scene_timer), 1u);

    // Other buttons do not skip.
    put16(sym::video_mode_request, 0);
    set_state(0);
    press(0x4C3F);
    frame();
    EXPECT_EQ(state(), 0u);
    EXPECT_EQ(shot_->count(), 2u);
}

class ModelSceneActorTest : public ScreenTest {
protected:
    static constexpr uint32_t kObject = 0x80330000, kModel = 0x80332000, kAnim = 0x80333000;

    void SetUp() override {
        ScreenTest::SetUp();
        put32(kProcess + 0x24, kObject);
        put32(kObject + 0x2C, kModel);
        put32(kProcess + 0x5C, kAnim);
        putd(sym::title::model_scene_hop_deceleration, 0.7);
        for (uint32_t i = 0; i < 9; i++)
            for (uint32_t k = 0; k < 3; k++) put32(sym::title::model_scene_vectors + 12 * i + 4 * k, 100 * i + k);
        animate_ = &fake(sym::model_animate).does([this](uint8_t*, MipsContext* c) { c->r2 = ends_ ? 1 : 0; });
        vector_ = &fake(sym::model_set_parts_vec3_18);
    }
    // The vectors applied so far, by their index in the table.
    std::vector<uint32_t> vectors() const {
        std::vector<uint32_t> v;
        for (const auto& c : vector_->calls()) {
            EXPECT_EQ(c.a[0], kObjects);
            EXPECT_EQ(c.a[2], c.a[1] + 1);
            EXPECT_EQ(c.a[3], c.a[1] + 2);
            v.push_back(c.a[1] / 100);
        }
        return v;
    }
    uint32_t scene_state() const { return get8(sym::title::model_scene_state); }

    testkit::Fake *animate_ = nullptr, *vector_ = nullptr;
    bool ends_ = false;
};

TEST_F(ModelSceneActorTest, StartNamesTheKindAndTheFirstHandler) {
    auto& actor = fake(sym::actor_start_by_kind).records_stack(1);
    call(sym::title::model_scene_actor_start, {kProcess});
    ASSERT_EQ(actor.count(), 1u);
    const auto& c = actor.call();
    EXPECT_EQ((std::vector<uint32_t>{c.a[0], c.a[1], c.a[2], c.a[3], c.stack[0]}),
              (std::vector<uint32_t>{kProcess, 80, 2, 3, sym::title::model_scene_actor_begin}));
}

TEST_F(ModelSceneActorTest, TheRowOfAnimationsWithTheHop) {
    start(sym::title::model_scene_actor_begin);
    frame();
    EXPECT_EQ(get16(kAnim + 0x78), 1u);
    EXPECT_EQ(animate_->count(), 1u);
    EXPECT_EQ(animate_->call().a[1], kAnim);
    EXPECT_EQ(vectors(), (std::vector<uint32_t>{0}));
    EXPECT_EQ(handler(), sym::title::model_scene_actor_step1);

    // Steps wait for their animation's end.
    frame();
    EXPECT_EQ(handler(), sym::title::model_scene_actor_step1);
    ends_ = true;
    frame();
    EXPECT_EQ(handler(), sym::title::model_scene_actor_step2);
    frame();
    EXPECT_EQ(handler(), sym::title::model_scene_actor_hop);
    EXPECT_EQ(getf(sym::title::model_scene_hop_speed), 3.0f);

    // The hop ignores its animation's end; it rises until the speed runs out.
    putf(kModel + 8, 10.0f);
    float height = 10.0f, speed = 3.0f;
    int frames = 0;
    while (handler() == sym::title::model_scene_actor_hop && frames < 20) {
        frame();
        height += speed;
        speed = static_cast<float>(static_cast<double>(speed) - 0.7);
        EXPECT_EQ(getf(kModel + 8), height);
        EXPECT_EQ(getf(sym::title::model_scene_hop_speed), speed);
        frames++;
    }
    EXPECT_EQ(frames, 5);
    EXPECT_LE(speed, 0.0f);
    EXPECT_EQ(handler(), sym::title::model_scene_actor_step4);
    EXPECT_EQ(scene_state(), 0u);

    frame();
    EXPECT_EQ(scene_state(), 1u);
    EXPECT_EQ(handler(), sym::title::model_scene_actor_step5);
    frame();
    frame();
    EXPECT_EQ(handler(), sym::title::model_scene_actor_loop);
    EXPECT_EQ(scene_state(), 1u);
    frame();
    frame();
    EXPECT_EQ(scene_state(), 2u);
    EXPECT_EQ(handler(), sym::title::model_scene_actor_loop);
    EXPECT_EQ(vectors(), (std::vector<uint32_t>{0, 3, 4, 5, 6, 7, 8, 1, 1}));
}

TEST_F(ModelSceneActorTest, FromTheTextOnTheActorEndsUnlessItsStepEndsTooInThatFrame) {
    put8(sym::title::model_scene_state, 3);
    for (uint32_t h : {sym::title::model_scene_actor_step1, sym::title::model_scene_actor_step6,
                       sym::title::model_scene_actor_hop, sym::title::model_scene_actor_loop}) {
        ends_ = false;
        putf(sym::title::model_scene_hop_speed, 2.0f);
        start(h);
        frame();
        EXPECT_EQ(handler(), sym::actor_release_deferred) << std::hex << h;
    }
    ends_ = true;
    start(sym::title::model_scene_actor_step5);
    frame();
    EXPECT_EQ(handler(), sym::title::model_scene_actor_step6);
    // The hop lands by its speed, not its animation.
    putf(sym::title::model_scene_hop_speed, 0.5f);
    start(sym::title::model_scene_actor_hop);
    frame();
    EXPECT_EQ(handler(), sym::title::model_scene_actor_step4);
}

}  // namespace
