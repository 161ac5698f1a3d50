// The scene library's sound services: the plain calls into the sound system,
// a sound placed in the scene (volume from its distance to the camera's eye,
// pan from its direction against the line of sight) and the moving sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/script_library.h"
#include "testkit/guest.h"

namespace {

namespace lib = sym::script_library;
using game::f32_bits;

constexpr uint32_t kCameraObject = 0x80640000, kView = 0x80640100;
constexpr uint32_t kEye = kView + 0x30, kTarget = kView + 0x3C;

// The library's constants as a data image could hold them.
constexpr float kNumerator = 25600.0f;
constexpr double kPanFactor = 63.0;
constexpr float kGainA = 1.5f, kGainB = 0.25f;

struct Vec {
    float x, y, z;
};

class SceneSoundTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(sym::game_state + 0xE8, kCameraObject);
        put32(kCameraObject + 0x2C, kView);
        putf(lib::scene_sound_volume_numerator, kNumerator);
        putd(lib::scene_sound_pan_factor, kPanFactor);
        putf(lib::scene_sound_path_gain_a, kGainA);
        putf(lib::scene_sound_path_gain_b, kGainB);
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        // Angles of 8192 units per turn, measured from the second component
        // toward the first.
        atan2_ = &fake(sym::angle_atan2).does([](uint8_t*, MipsContext* c) {
            const double turn = std::atan2(double(c->f12.fl), double(c->f14.fl)) / (2 * M_PI);
            c->r2 = static_cast<int32_t>(std::lround(turn * 8192)) & 0x1FFF;
        });
        sin_ = &fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = static_cast<float>(std::sin((static_cast<uint32_t>(c->r4) & 0x1FFF) * (2 * M_PI / 8192)));
        });
        post_ = &fake(sym::sound_queue_post);
    }

    void put_vec(uint32_t at, Vec v) {
        putf(at, v.x);
        putf(at + 4, v.y);
        putf(at + 8, v.z);
    }
    // The camera at eye, looking along +x.
    void camera_at(Vec eye) {
        put_vec(kEye, eye);
        put_vec(kTarget, {eye.x + 100.0f, eye.y, eye.z});
    }
    void play_at(Vec p, uint32_t id, float gain, float scale) {
        ctx()->f12.fl = p.x;
        ctx()->f14.fl = p.y;
        args({0, 0, f32_bits(p.z), id, f32_bits(gain), f32_bits(scale)});
        run_at(lib::scene_sound_play_at);
    }

    testkit::Fake* atan2_ = nullptr;
    testkit::Fake* sin_ = nullptr;
    testkit::Fake* post_ = nullptr;
};

TEST_F(SceneSoundTest, PlainCallsPassTheLowHalfOfTheIdAndAnswerOneOrZero) {
    auto& play = fake(sym::sound_play);
    auto& ring = fake(sym::sound_list_add_id);
    call(lib::scene_sound_play, {0xABCD0123});
    call(lib::scene_sound_request, {0x00010604});
    ASSERT_EQ(play.count(), 1u);
    EXPECT_EQ(play.call().a[0], 0x0123u);
    ASSERT_EQ(ring.count(), 1u);
    EXPECT_EQ(ring.call().a[0], 0x0604u);

    struct Case {
        uint32_t system_answer, answer;
    };
    for (const Case& k : {Case{0, 0}, Case{1, 1}, Case{0xFFFFFFFF, 1}, Case{16, 1}}) {
        TearDown();
        SetUp();
        auto& playing = fake(sym::sound_is_playing).returns(k.system_answer);
        auto& remaining = fake(sym::sound_list_remaining).returns(k.system_answer);
        EXPECT_EQ(call(lib::scene_sound_is_playing, {0x7FFF8123}), k.answer);
        ASSERT_EQ(playing.count(), 1u);
        EXPECT_EQ(playing.call().a[0], 0x8123u);
        // The argument of the pending test is not read: the ring's count is.
        for (uint32_t arg : {0u, 5u, 0xFFFFFFFFu}) EXPECT_EQ(call(lib::scene_sound_requests_pending, {arg}), k.answer);
        ASSERT_EQ(remaining.count(), 3u);
        for (const auto& c : remaining.calls()) EXPECT_EQ(c.a[0], 0u);
    }
}

TEST_F(SceneSoundTest, VolumeFallsWithTheScaledDistanceBeyondTheNearZone) {
    struct Case {
        const char* what;
        Vec offset;  // from the eye
        float gain, scale;
        uint32_t volume;
    };
    const std::vector<Case> cases = {
        {"near, no gain", {10, 0, 0}, 0.0f, 1.0f, 200},
        {"near, loud", {0, 6, 8}, 40.0f, 1.0f, 200},
        {"near, negative gain", {-10, 0, 0}, -3.0f, 1.0f, 200},
        {"scaled into the near zone", {0, 0, 200}, 1.0f, 0.1f, 200},
        {"at the zone's edge", {0, 21, 0}, 1.0f, 1.0f, 128},  // 25600 / 199 = 128.64
        {"far", {60, 0, 80}, 1.0f, 1.0f, 92},                 // 25600 / 278 = 92.09
        {"far, half gain", {60, 0, 80}, 0.5f, 1.0f, 46},      // 46.04
        {"scaled out", {0, -50, 0}, 1.0f, 2.0f, 92},          // a = 100
        {"capped", {21, 0, 0}, 10.0f, 1.0f, 255},             // 1286 -> 255
        {"far, negative gain", {60, 0, 80}, -1.0f, 1.0f, 0},
    };
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        const Vec eye{10, -20, 30};
        camera_at(eye);
        play_at({eye.x + k.offset.x, eye.y + k.offset.y, eye.z + k.offset.z}, 0x12340777, k.gain, k.scale);
        ASSERT_EQ(post_->count(), 1u) << k.what;
        EXPECT_EQ(post_->call().a[0], 0x0777u) << k.what;
        EXPECT_EQ(post_->call().a[2], k.volume) << k.what;
    }
}

TEST_F(SceneSoundTest, DirectionsAreComparedAsSignedThirteenBitAngles) {
    // The sound's direction and the line of sight, from the eye.
    camera_at({10, -20, 30});
    play_at({13, 0, 34}, 1, 1.0f, 1.0f);
    ASSERT_EQ(atan2_->count(), 2u);
    EXPECT_EQ(atan2_->call(0).f12, 4.0f);  // z, then x
    EXPECT_EQ(atan2_->call(0).f14, 3.0f);
    EXPECT_EQ(atan2_->call(1).f12, 0.0f);
    EXPECT_EQ(atan2_->call(1).f14, 100.0f);

    struct Case {
        uint32_t sound, sight;
        int32_t diff;
    };
    const std::vector<Case> cases = {
        {0, 0, 0},       {2048, 0, 2048},  {0, 2048, -2048}, {100, 8000, 292}, {8000, 100, -292},
        {4095, 0, 4095}, {4096, 0, -4096}, {0, 4096, -4096}, {0, 4097, 4095},  {8191, 0, -1},
    };
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        camera_at({0, 0, 0});
        std::vector<uint32_t> answers = {k.sound, k.sight};
        fake(sym::angle_atan2).does([&](uint8_t*, MipsContext* c) {
            c->r2 = answers.front();
            answers.erase(answers.begin());
        });
        auto& sine = fake(sym::angle_sin).returns_f(0.0f);
        play_at({50, 0, 0}, 1, 1.0f, 1.0f);
        ASSERT_EQ(sine.count(), 1u);
        EXPECT_EQ(static_cast<int32_t>(sine.call().a[0]), k.diff) << k.sound << " vs " << k.sight;
    }
}

TEST_F(SceneSoundTest, PanIsTheSineOfTheAngleScaledAroundTheCentre) {
    struct Case {
        Vec offset;
        double factor;
        uint32_t pan;
    };
    const std::vector<Case> cases = {
        {{100, 0, 0}, 63.0, 64},      // straight ahead
        {{100, 50, 0}, 63.0, 64},     // height does not turn it
        {{0, 0, 100}, 63.0, 127},     // a quarter turn one way
        {{0, 0, -100}, 63.0, 1},      // and the other
        {{-100, 0, 0}, 63.0, 64},     // behind: sine 0 again (to float precision)
        {{0, 0, 100}, 31.0, 95},      // 95
        {{0, 0, -100}, 100.0, 0xDC},  // -36, its low byte
    };
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        putd(lib::scene_sound_pan_factor, k.factor);
        camera_at({0, 0, 0});
        play_at(k.offset, 1, 1.0f, 1.0f);
        ASSERT_EQ(post_->count(), 1u);
        EXPECT_EQ(post_->call().a[1], k.pan) << k.offset.x << "," << k.offset.z << " x" << k.factor;
    }

    // Fractions truncate toward zero on both sides of zero.
    for (const auto& [sine, pan] : std::vector<std::pair<float, uint32_t>>{{0.5f, 95}, {-0.5f, 32}, {-1.5f, 0xE2}}) {
        TearDown();
        SetUp();
        fake(sym::angle_sin).returns_f(sine);
        camera_at({0, 0, 0});
        play_at({100, 0, 0}, 1, 1.0f, 1.0f);
        ASSERT_EQ(post_->count(), 1u);
        EXPECT_EQ(post_->call().a[1], pan) << sine;  // 95.5, 32.5, -30.5
    }
}

class SoundPathTest : public SceneSoundTest {
protected:
    void SetUp() override {
        SceneSoundTest::SetUp();
        play_ = &fake(lib::scene_sound_play_at).records_stack(2);
    }
    void start(Vec from, Vec to, uint32_t duration, uint32_t id, uint32_t beat_a, uint32_t beat_b, uint32_t period) {
        ctx()->f12.fl = from.x;
        ctx()->f14.fl = from.y;
        args({0, 0, f32_bits(from.z), f32_bits(to.x), f32_bits(to.y), f32_bits(to.z), duration, id, beat_a, beat_b,
              period});
        run_at(lib::scene_sound_path_start);
    }
    // Steps the moving sound n times; per call its answer and the gain of the
    // sound played (0 when none).
    std::vector<uint32_t> steps(int n, std::vector<float>* gains) {
        std::vector<uint32_t> answers;
        for (int i = 0; i < n; i++) {
            const size_t before = play_->count();
            answers.push_back(call(lib::scene_sound_path_step));
            gains->push_back(play_->count() > before ? game::bits_f32(play_->calls().back().stack[0]) : 0.0f);
        }
        return answers;
    }
    testkit::Fake* play_ = nullptr;
};

TEST_F(SoundPathTest, StartFillsTheRecordWithTheCountersAtZero) {
    put32(lib::scene_sound_path + 44, 77);
    put32(lib::scene_sound_path + 48, 77);
    start({1, 2, 3}, {4, 5, 6}, 30, 0x10222, 7, 8, 9);
    const std::vector<uint32_t> expected = {
        f32_bits(1), f32_bits(2), f32_bits(3), f32_bits(4), f32_bits(5), f32_bits(6), 30, 0x10222, 7, 8, 9, 0, 0};
    for (uint32_t i = 0; i < expected.size(); i++) EXPECT_EQ(get32(lib::scene_sound_path + 4 * i), expected[i]) << i;
}

TEST_F(SoundPathTest, SoundMovesAlongTheLineAndPlaysOnItsBeats) {
    start({0, 100, -8}, {10, -20, 32}, 4, 0x10222, 0, 2, 3);
    std::vector<float> gains;
    EXPECT_EQ(steps(8, &gains), (std::vector<uint32_t>{0, 0, 0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(gains, (std::vector<float>{kGainA, 0, kGainB, 0, kGainA, 0, 0, 0}));
    ASSERT_EQ(play_->count(), 3u);
    const std::vector<Vec> at = {{0, 100, -8}, {5, 40, 12}, {10, -20, 32}};  // r = 0, 1/2, 1
    for (size_t i = 0; i < 3; i++) {
        const auto& c = play_->call(i);
        EXPECT_EQ(c.f12, at[i].x) << i;
        EXPECT_EQ(c.f14, at[i].y) << i;
        EXPECT_EQ(c.a[2], f32_bits(at[i].z)) << i;
        EXPECT_EQ(c.a[3], 0x10222u);
        EXPECT_EQ(c.stack[1], f32_bits(1.0f));
    }
    // Finished: the record no longer changes.
    EXPECT_EQ(get32(lib::scene_sound_path + 44), 5u);
}

TEST_F(SoundPathTest, BeatsRecurEveryPeriodPlusOneCalls) {
    struct Case {
        uint32_t beat_a, beat_b, period;
        std::vector<float> gains;  // over 7 calls of a duration of 6
    };
    const std::vector<Case> cases = {
        {1, 1, 2, {0, kGainA, 0, 0, kGainA, 0, 0}},  // equal beats: gain A only
        {0, 5, 0, {kGainA, kGainA, kGainA, kGainA, kGainA, kGainA, kGainA}},
        {3, 0, 5, {kGainB, 0, 0, kGainA, 0, 0, kGainB}},
        {9, 9, 5, {0, 0, 0, 0, 0, 0, 0}},  // beats the counter never reaches
    };
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        start({0, 0, 0}, {6, 6, 6}, 6, 1, k.beat_a, k.beat_b, k.period);
        std::vector<float> gains;
        EXPECT_EQ(steps(7, &gains), std::vector<uint32_t>(7, 0));
        EXPECT_EQ(gains, k.gains) << k.beat_a << "/" << k.beat_b << "/" << k.period;
        EXPECT_EQ(call(lib::scene_sound_path_step), 1u);
    }
}

TEST_F(SoundPathTest, ALineOfNoCallsPlaysOnceAtItsStartPoint) {
    start({3, 4, 5}, {30, 40, 50}, 0, 1, 0, 9, 9);
    std::vector<float> gains;
    EXPECT_EQ(steps(3, &gains), (std::vector<uint32_t>{0, 1, 1}));
    ASSERT_EQ(play_->count(), 1u);
    EXPECT_EQ(play_->call().f12, 3.0f);
    EXPECT_EQ(play_->call().f14, 4.0f);
    EXPECT_EQ(play_->call().a[2], f32_bits(5.0f));
}

}  // namespace
