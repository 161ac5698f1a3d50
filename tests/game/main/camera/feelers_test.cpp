// The clearance feelers: where the five feelers probe, which contacts push
// the eye, the feeler length's buttons, and the second routine's thresholds,
// end angles and heading of the eye's move.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "eye_points.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace eye_points;

// What a scripted probe answers.
struct Contact {
    uint32_t v0;
    uint8_t kind;
    V3 push;
};

struct Probe {
    uint32_t vram;
    V3 from, to;
};

class FeelersTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kCamera = 0x80310000, kView = 0x80310100;
    static constexpr V3 kStart{100.0f, 50.0f, 200.0f};

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(gs(0xE8), kCamera);
        put32(kCamera + 0x2C, kView);
        set_eye({110.0f, 52.0f, 190.0f});
        putf(sym::keep_clear_distance, 2.0f);
        putf(sym::keep_clear_distance_b, 2.0f);
        // Sines and cosines exact at the quarter turns, the only angles used.
        auto wave = [](bool sine) {
            return [sine](uint8_t*, MipsContext* c) {
                const uint32_t a = static_cast<uint32_t>(c->r4) & 0x1FFF;
                ASSERT_EQ(a % 0x800, 0u);
                const float table[4] = {1.0f, 0.0f, -1.0f, 0.0f};
                c->f0.fl = table[(a / 0x800 + (sine ? 3 : 0)) % 4];
            };
        };
        fake(sym::angle_cos).does(wave(false));
        fake(sym::angle_sin).does(wave(true));
        atan2_ = &fake(sym::angle_atan2).returns(0x0ABC);
        angles_ = &fake(sym::camera_get_angles).does([this](uint8_t*, MipsContext* c) {
            put16(static_cast<uint32_t>(c->r4), static_cast<uint16_t>(now_yaw_));
            put16(static_cast<uint32_t>(c->r5), static_cast<uint16_t>(now_pitch_));
        });
        for (uint32_t probe : {sym::collision_probe_any, sym::collision_probe_excl2}) {
            fake(probe).does([this, probe](uint8_t* r, MipsContext* c) {
                const uint32_t sp = static_cast<uint32_t>(c->r29);
                probes_.push_back(
                    {probe,
                     {c->f12.fl, c->f14.fl, game::bits_f32(static_cast<uint32_t>(c->r6))},
                     {game::bits_f32(static_cast<uint32_t>(c->r7)), game::bits_f32(dirura::mem_u32(r, sp + 16)),
                      game::bits_f32(dirura::mem_u32(r, sp + 20))}});
                const auto it = script_.find(probes_.size() - 1);
                c->r2 = 0;
                if (it == script_.end()) return;
                c->r2 = it->second.v0;
                put8(gs(0x35A), it->second.kind);
                putf(gs(0x368), it->second.push.x);
                putf(gs(0x36C), it->second.push.y);
                putf(gs(0x370), it->second.push.z);
            });
        }
        put16(sym::camera_push_heading, 0x1111);
        put16(sym::camera_push_heading_prev, 0x2222);
    }

    void set_eye(const V3& e) {
        putf(kView + 0x30, e.x);
        putf(kView + 0x34, e.y);
        putf(kView + 0x38, e.z);
    }
    V3 eye() const { return {getf(kView + 0x30), getf(kView + 0x34), getf(kView + 0x38)}; }

    // The start point, the yaw in a3 and the pitch in the fifth argument,
    // each in the low half of its word.
    void run_twin(bool b, int32_t yaw, int32_t pitch) {
        game::GuestCall c(rdram(), ctx());
        c.f12(kStart.x).f14(kStart.y).a(2, game::f32_bits(kStart.z));
        c.a(3, static_cast<uint16_t>(yaw) | 0x55550000u).stack(4, static_cast<uint16_t>(pitch) | 0xABCD0000u);
        c.call(b ? sym::camera_keep_clear_b : sym::camera_keep_clear);
    }

    static V3 plus(const V3& a, const V3& d, bool level) { return {a.x + d.x, level ? a.y : a.y + d.y, a.z + d.z}; }

    std::map<size_t, Contact> script_;
    std::vector<Probe> probes_;
    testkit::Fake* atan2_ = nullptr;
    testkit::Fake* angles_ = nullptr;
    int32_t now_yaw_ = 0, now_pitch_ = 0;
};

// With no contact, each feeler probes from its point around the start to
// its point around the eye, then from the start itself to the same end.
TEST_F(FeelersTest, FeelersProbeTheirPathsThenTheStartPath) {
    struct Case {
        int32_t yaw, pitch;
        V3 d[5];  // up, down, back, side, other side (y of the last three unused)
    };
    const Case cases[] = {
        {0x800, 0, {{0, 2, 0}, {0, -2, 0}, {0, 0, -2}, {2, 0, 0}, {-2, 0, 0}}},
        {0, 0x800, {{-2, 0, 0}, {2, 0, 0}, {-2, 0, 0}, {0, 0, -2}, {0, 0, 2}}},
        {0x1800, -0x800, {{0, 0, -2}, {0, 0, 2}, {0, 0, 2}, {-2, 0, 0}, {2, 0, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.yaw);
        probes_.clear();
        const V3 e = eye();
        run_twin(false, k.yaw, k.pitch);
        ASSERT_EQ(probes_.size(), 10u);
        for (int i = 0; i < 5; i++) {
            SCOPED_TRACE(i);
            const V3 q = plus(e, k.d[i], i >= 2);
            EXPECT_EQ(probes_[2 * i].vram, sym::collision_probe_any);
            EXPECT_EQ(probes_[2 * i].from, plus(kStart, k.d[i], i >= 2));
            EXPECT_EQ(probes_[2 * i].to, q);
            EXPECT_EQ(probes_[2 * i + 1].from, kStart);
            EXPECT_EQ(probes_[2 * i + 1].to, q);
        }
        EXPECT_EQ(eye(), e);
    }
}

// The up feeler's push-out moves the eye at once: the down feeler's end is
// taken around the moved eye, and the later pushes add up on it.
TEST_F(FeelersTest, PushOutMovesTheEyeBeforeTheNextFeeler) {
    script_[0] = {1, 0x00, {0.0f, -1.0f, 0.0f}};  // up, first probe
    script_[2] = {1, 0x05, {0.25f, 0.0f, 0.0f}};  // down, second probe
    script_[5] = {1, 0x40, {0.0f, 0.0f, 0.5f}};   // side, first probe
    run_twin(false, 0x800, 0);
    ASSERT_EQ(probes_.size(), 8u);
    EXPECT_EQ(probes_[1].to, (V3{110.0f, 49.0f, 190.0f}));   // down: moved eye minus 2 in y
    EXPECT_EQ(probes_[3].to, (V3{110.25f, 51.0f, 188.0f}));  // back, around the twice-moved eye
    EXPECT_EQ(eye(), (V3{110.25f, 51.0f, 190.5f}));
    EXPECT_EQ(atan2_->count(), 0u);
    EXPECT_EQ(get16(sym::camera_push_heading), 0x1111);
}

// Which answers of the first probe count, and which contacts push: the
// first routine takes v0 == 1 only and refuses surface kinds 2, 0x12 and
// 0x21; the second takes any non-zero v0 and any kind for a back contact.
TEST_F(FeelersTest, ContactsThatRegisterAndPush) {
    struct Case {
        bool b;
        uint32_t v0;
        uint8_t kind;
        bool second_probe, pushed;
    };
    const Case cases[] = {
        {false, 1, 0x21, false, false}, {false, 1, 0x02, false, false}, {false, 1, 0x12, false, false},
        {false, 1, 0x20, false, true},  {false, 2, 0x00, true, false},  {true, 2, 0x21, false, true},
        {true, 0, 0x00, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.b << " v0 " << k.v0 << " kind " << int(k.kind));
        probes_.clear();
        script_.clear();
        set_eye({110.0f, 52.0f, 190.0f});
        script_[4] = {k.v0, k.kind, {0.0f, 0.0f, 3.0f}};  // back feeler, first probe
        run_twin(k.b, 0x800, 0);
        EXPECT_EQ(probes_.size(), k.second_probe ? 10u : 9u);
        EXPECT_EQ(eye(), (V3{110.0f, 52.0f, k.pushed ? 193.0f : 190.0f}));
    }
}

// D-pad right lengthens the feelers by 0.5 and left shortens them, both in
// one call cancelling out; the length stays for later calls and is used by
// this call's feelers.
TEST_F(FeelersTest, ButtonsAdjustTheFeelerLength) {
    struct Case {
        uint16_t pressed;
        float length;
    };
    const Case cases[] = {{0x0100, 2.5f}, {0x0200, 1.5f}, {0x0300, 2.0f}, {0x8C00, 2.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pressed);
        putf(sym::keep_clear_distance, 2.0f);
        put16(gs(0xA0), k.pressed);
        probes_.clear();
        run_twin(false, 0x800, 0);
        EXPECT_EQ(getf(sym::keep_clear_distance), k.length);
        EXPECT_EQ(probes_[0].from, (V3{kStart.x, kStart.y + k.length, kStart.z}));
    }
    // The second routine keeps its own length and ignores the buttons.
    put16(gs(0xA0), 0x0100);
    putf(sym::keep_clear_distance_b, 3.0f);
    probes_.clear();
    run_twin(true, 0x800, 0);
    EXPECT_EQ(getf(sym::keep_clear_distance_b), 3.0f);
    EXPECT_EQ(probes_[0].from, (V3{kStart.x, kStart.y + 3.0f, kStart.z}));
}

// The second routine: start points at the given angles, end points at the
// camera's present ones, through the second filter's probe.
TEST_F(FeelersTest, SecondRoutineEndsAtThePresentAngles) {
    now_yaw_ = 0;
    now_pitch_ = 0x800;
    const V3 e = eye();
    run_twin(true, 0x800, 0);
    EXPECT_EQ(angles_->count(), 1u);
    ASSERT_EQ(probes_.size(), 10u);
    EXPECT_EQ(probes_[0].vram, sym::collision_probe_excl2);
    EXPECT_EQ(probes_[0].from, plus(kStart, {0, 2, 0}, false));  // up at yaw 0x800, pitch 0
    EXPECT_EQ(probes_[0].to, plus(e, {-2, 0, 0}, false));        // up at yaw 0, pitch 0x800
    EXPECT_EQ(probes_[6].from, plus(kStart, {2, 0, 0}, true));   // side at yaw 0x800
    EXPECT_EQ(probes_[6].to, plus(e, {0, 0, -2}, true));         // side at yaw 0
}

// Up and down contacts of the second routine push only when the vertical
// push-out's size is above the threshold of that feeler and probe; a refused
// first contact still ends the feeler.
TEST_F(FeelersTest, SecondRoutineVerticalThresholds) {
    putd(sym::keep_clear_b_up_first, 1.0);
    putd(sym::keep_clear_b_up_second, 2.0);
    putd(sym::keep_clear_b_down_first, 3.0);
    putd(sym::keep_clear_b_down_second, 4.0);
    struct Case {
        size_t probe;  // index among the probes when nothing else registers
        float push_y;
        bool pushed;
    };
    const Case cases[] = {
        {0, -1.0f, false}, {0, -1.5f, true}, {1, 2.0f, false},  {1, -2.5f, true},
        {2, 3.0f, false},  {2, 3.5f, true},  {3, -4.0f, false}, {3, 4.5f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "probe " << k.probe << " y " << k.push_y);
        probes_.clear();
        script_.clear();
        set_eye({110.0f, 52.0f, 190.0f});
        put16(sym::camera_push_heading, 0x1111);
        script_[k.probe] = {1, 0, {0.0f, k.push_y, 0.0f}};
        run_twin(true, 0x800, 0);
        EXPECT_EQ(probes_.size(), k.probe % 2 == 0 ? 9u : 10u);
        EXPECT_EQ(eye().y, k.pushed ? 52.0f + k.push_y : 52.0f);
        EXPECT_EQ(get16(sym::camera_push_heading), k.pushed ? 0x0ABC : 0x1111);
    }
}

// The heading of the eye's net move from the start point is kept when the
// pushes of the call add up to anything but zero: a purely vertical back
// push counts; pushes that cancel out leave both halfwords as they were.
TEST_F(FeelersTest, SecondRoutineRecordsThePushHeading) {
    script_[4] = {1, 0, {0.0f, 3.0f, 0.0f}};  // back
    run_twin(true, 0x800, 0);
    EXPECT_EQ(eye(), (V3{110.0f, 55.0f, 190.0f}));
    ASSERT_EQ(atan2_->count(), 1u);
    EXPECT_EQ(atan2_->call().f12, 190.0f - kStart.z);
    EXPECT_EQ(atan2_->call().f14, 110.0f - kStart.x);
    EXPECT_EQ(get16(sym::camera_push_heading), 0x0ABC);
    EXPECT_EQ(get16(sym::camera_push_heading_prev), 0x0ABC);

    put16(sym::camera_push_heading, 0x1111);
    put16(sym::camera_push_heading_prev, 0x2222);
    probes_.clear();
    script_.clear();
    script_[6] = {1, 0, {1.0f, 0.0f, -0.5f}};  // side
    script_[8] = {1, 0, {-1.0f, 0.0f, 0.5f}};  // other side
    run_twin(true, 0x800, 0);
    EXPECT_EQ(eye(), (V3{110.0f, 55.0f, 190.0f}));
    EXPECT_EQ(atan2_->count(), 1u);
    EXPECT_EQ(get16(sym::camera_push_heading), 0x1111);
    EXPECT_EQ(get16(sym::camera_push_heading_prev), 0x2222);
}

}  // namespace
