// Access terminals and message points: the near-and-facing test on a small
// ground plan, and each object's take-over of the player frame by frame.
#include <gtest/gtest.h>

#include <cmath>

#include "prop_fixture.h"
#include "sym/boot.h"
#include "sym/field.h"

namespace {

using game::bits_f32;
using game::f32_bits;

constexpr uint32_t kPlayerObject = 0x80320000, kPlayerModel = 0x80320100;
constexpr uint32_t gs(uint32_t off) { return sym::game_state + off; }

// Sine and cosine of a 13-bit angle, exact at the quarter turns.
float wave(uint32_t angle, uint32_t shift) {
    const uint32_t a = (angle + 0x2000 - shift) & 0x1FFF;
    switch (a) {
        case 0: return 0.0f;
        case 0x800: return 1.0f;
        case 0x1000: return 0.0f;
        case 0x1800: return -1.0f;
        default: return static_cast<float>(std::sin(a * M_PI / 4096.0));
    }
}

class TakeOverTest : public prop_test::PropTest {
protected:
    void SetUp() override {
        PropTest::SetUp();
        give_object();
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = wave(static_cast<uint32_t>(c->r4), 0); });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = wave(static_cast<uint32_t>(c->r4), 0x1800);
        });
        atan2_ = &fake(sym::angle_atan2).does([](uint8_t*, MipsContext* c) {
            const double a = std::atan2(static_cast<double>(c->f12.fl), static_cast<double>(c->f14.fl));
            c->r2 = static_cast<int32_t>(std::lround(a * 4096.0 / M_PI)) & 0x1FFF;
        });
        within_ = &fake(sym::process_near_player_3d).returns(1);
        put32(gs(0xE0), kPlayerObject);
        put32(kPlayerObject + 0x2C, kPlayerModel);
        // The object stands at (100, 0, 200) and faces +x.
        putf(kSlot + 0x04, 100.0f);
        putf(kSlot + 0x0C, 200.0f);
        put16(kSlot + 0x12, 0x0800);
    }

    void player_at(float x, float z, uint16_t yaw) {
        putf(kPlayerModel + 0x04, x);
        putf(kPlayerModel + 0x0C, z);
        put16(kPlayerModel + 0x12, yaw);
    }

    uint32_t near_and_facing(float radius, uint32_t skip, float offset) {
        return call(sym::player_near_and_facing, {kProcess, f32_bits(radius), skip, f32_bits(offset)});
    }

    testkit::Fake *atan2_ = nullptr, *within_ = nullptr;
};

TEST_F(TakeOverTest, NearAndFacingOnTheGroundPlan) {
    // Facing the object means a yaw a half turn from its own (0x800 + 0x1000).
    struct Case {
        float x, z;
        uint16_t yaw;
        uint32_t skip;
        float offset;
        uint32_t result;
    };
    const Case cases[] = {
        {110.0f, 200.0f, 0x1800, 0, 5.0f, 1},     // straight in front, facing it
        {104.0f, 203.0f, 0x1800, 0, 5.0f, 1},     // 18 degrees off from the set-back point
        {104.0f, 203.0f, 0x1800, 0, 0.0f, 0},     // 37 degrees off from the object itself
        {104.0f, 197.0f, 0x1800, 0, 5.0f, 1},     // the other side
        {95.0f, 200.0f, 0x1800, 0, 0.0f, 0},      // behind
        {110.0f, 200.0f, 0x1C00, 0, 5.0f, 1},     // turned an eighth away: still facing
        {110.0f, 200.0f, 0x1C01, 0, 5.0f, 0},     // one unit more
        {110.0f, 200.0f, 0x1400, 0, 5.0f, 1},     // an eighth the other way
        {110.0f, 200.0f, 0x13FF, 0, 5.0f, 0},     //
        {110.0f, 200.0f, 0x0800, 0, 5.0f, 0},     // back turned
        {110.0f, 200.0f, 0x0800, 1, 5.0f, 1},     // facing not asked for
        {110.0f, 200.0f, 0x0800, 0x100, 5.0f, 0}  // only the low byte asks
    };
    for (const Case& c : cases) {
        player_at(c.x, c.z, c.yaw);
        EXPECT_EQ(near_and_facing(12.0f, c.skip, c.offset), c.result)
            << c.x << " " << c.z << " " << std::hex << c.yaw << " " << c.skip << " " << c.offset;
    }
    EXPECT_EQ(within_->call().a[0], kProcess);
    EXPECT_EQ(within_->call().a[1], f32_bits(12.0f));

    // Out of range: no angle is measured.
    within_->returns(0);
    const size_t before = atan2_->count();
    player_at(110.0f, 200.0f, 0x1800);
    EXPECT_EQ(near_and_facing(12.0f, 0, 5.0f), 0u);
    EXPECT_EQ(atan2_->count(), before);
}

// The state machines, with the near-and-facing test and the services faked
// and the process's main handler run each frame.
class TakeOverFlowTest : public TakeOverTest {
protected:
    void SetUp() override {
        TakeOverTest::SetUp();
        goto_->does([this](uint8_t*, MipsContext* c) { put32(kProcess + 0x1C, static_cast<uint32_t>(c->r5)); });
        facing_ = &fake(sym::player_near_and_facing).returns(0);
        take_ = &fake(sym::player_control_take).returns(0);
        item_ = &fake(sym::item_get_count).returns(0);
        message_ = &fake(sym::message_window_open);
        idle_ = &fake(sym::message_is_idle).returns(0);
        sound_ = &fake(sym::func_80020744_21344);
        plain_sound_ = &fake(sym::sound_play);
        put8(kSpawn + 0x11, 12);
        put8(kSpawn + 0x12, 3);
        put8(gs(0x16), 7);
        putf(sym::terminal_a_walk_speed, 1.75f);
        putf(sym::terminal_b_walk_speed, 2.25f);
        putf(sym::message_point_walk_speed, 0.5f);
    }

    void start(uint32_t handler) { put32(kProcess + 0x1C, handler); }
    uint32_t state() const { return get32(kProcess + 0x1C); }
    void frame() { run_handler(state()); }

    std::vector<uint32_t> sounds() const {
        std::vector<uint32_t> ids;
        for (const auto& c : sound_->calls()) ids.push_back(c.a[0]);
        return ids;
    }

    void expect_walk_request(float tx, float tz, float lx, float lz, float speed) {
        EXPECT_EQ(get16(gs(0x192)), 5u);
        EXPECT_EQ(getf(gs(0x198)), tx);
        EXPECT_EQ(getf(gs(0x1A0)), tz);
        EXPECT_EQ(getf(gs(0xF14)), lx);
        EXPECT_EQ(getf(gs(0xF18)), lz);
        EXPECT_EQ(get32(gs(0xF10)), 0x0168003Eu);
        EXPECT_EQ(get16(gs(0xF0C)), 0u);
        EXPECT_EQ(get16(gs(0xF00)), 0x1100u);
        EXPECT_EQ(getf(gs(0xF04)), speed);
        EXPECT_EQ(getf(gs(0xF08)), 1.0f);
    }

    void expect_use_request() {
        EXPECT_EQ(get16(gs(0x194)), 1u);
        EXPECT_EQ(get32(gs(0xF10)), 0x02A80003u);
        EXPECT_EQ(get16(gs(0xF00)), 0x1000u);
        EXPECT_EQ(getf(gs(0xF08)), 3.0f);
    }

    testkit::Fake *facing_ = nullptr, *take_ = nullptr, *item_ = nullptr, *message_ = nullptr, *idle_ = nullptr,
                  *sound_ = nullptr, *plain_sound_ = nullptr;
};

TEST_F(TakeOverFlowTest, TerminalAGrantsTheLevelToTheItemHolder) {
    start(sym::access_terminal_wait);
    frame();
    EXPECT_EQ(state(), sym::access_terminal_wait);
    EXPECT_EQ(take_->count(), 0u);
    EXPECT_EQ(facing_->call().a[1], f32_bits(12.0f));
    EXPECT_EQ(facing_->call().a[2], 0u);
    EXPECT_EQ(facing_->call().a[3], f32_bits(5.0f));

    // Taken over even though the request is refused.
    facing_->returns(1);
    frame();
    ASSERT_EQ(take_->count(), 1u);
    expect_walk_request(107.0f, 200.0f, 95.0f, 200.0f, 1.75f);
    EXPECT_EQ(state(), sym::access_terminal_check);

    frame();  // not arrived yet
    EXPECT_EQ(state(), sym::access_terminal_check);
    EXPECT_EQ(facing_->calls().back().a[2], 1u);
    EXPECT_EQ(facing_->calls().back().a[3], f32_bits(8.0f));
    put16(gs(0x196), 1);
    item_->returns(1);
    frame();
    EXPECT_EQ(item_->call().a[0], 39u);
    EXPECT_EQ(item_->call().a[1], 0u);
    ASSERT_EQ(message_->count(), 1u);
    EXPECT_EQ(message_->call().a[0], sym::field::terminal_first_text);
    EXPECT_EQ(get8(gs(0x16)), 3u);  // lower than before, stored all the same
    EXPECT_EQ(state(), sym::access_terminal_anim_start);

    frame();  // the message is still open
    EXPECT_EQ(state(), sym::access_terminal_anim_start);
    idle_->returns(1);
    frame();
    expect_use_request();
    EXPECT_EQ(get16(gs(0x192)), 4u);
    EXPECT_EQ(state(), sym::access_terminal_count);

    // The second message opens 65 frames after the animation request.
    for (int i = 0; i < 64; i++) frame();
    EXPECT_EQ(state(), sym::access_terminal_count);
    EXPECT_EQ(message_->count(), 1u);
    frame();
    EXPECT_EQ(message_->count(), 2u);
    EXPECT_EQ(message_->call(1).a[0], sym::field::terminal_second_text);
    EXPECT_EQ(state(), sym::access_terminal_release);

    put16(gs(0x194), 0);
    frame();
    expect_use_request();
    EXPECT_EQ(state(), sym::access_terminal_rearm);
    EXPECT_EQ(sounds(), (std::vector<uint32_t>{987, 990, 988, 990}));

    // Re-armed once the player is farther than R + 30.
    frame();
    EXPECT_EQ(get16(gs(0x194)), 2u);
    EXPECT_EQ(within_->calls().back().a[1], f32_bits(42.0f));
    EXPECT_EQ(state(), sym::access_terminal_rearm);
    put16(gs(0x194), 0);
    within_->returns(0);
    frame();
    EXPECT_EQ(get16(gs(0x194)), 2u);
    EXPECT_EQ(state(), sym::access_terminal_wait);
    EXPECT_EQ(plain_sound_->count(), 0u);
}

TEST_F(TakeOverFlowTest, TerminalBIsQuieterAndStandsFarther) {
    facing_->returns(1);
    start(sym::access_terminal_b_wait);
    frame();
    EXPECT_EQ(facing_->call().a[3], f32_bits(8.0f));
    expect_walk_request(110.0f, 200.0f, 92.0f, 200.0f, 2.25f);
    put16(gs(0x196), 1);
    item_->returns(1);
    idle_->returns(1);
    for (int i = 0; i < 2 + 65 + 1; i++) frame();
    EXPECT_EQ(state(), sym::access_terminal_b_rearm);
    EXPECT_EQ(get8(gs(0x16)), 3u);
    EXPECT_EQ(sounds(), (std::vector<uint32_t>{988}));
}

TEST_F(TakeOverFlowTest, WithoutTheItemOnlyTheFirstMessage) {
    for (auto [wait, release, rearm] :
         {std::tuple{sym::access_terminal_wait, sym::access_terminal_release, sym::access_terminal_rearm},
          std::tuple{sym::access_terminal_b_wait, sym::access_terminal_b_release, sym::access_terminal_b_rearm}}) {
        SetUp();
        facing_->returns(1);
        put16(gs(0x196), 1);
        start(wait);
        frame();
        frame();
        EXPECT_EQ(get16(gs(0x192)), 1u);
        EXPECT_EQ(message_->count(), 1u);
        EXPECT_EQ(get8(gs(0x16)), 7u);
        EXPECT_EQ(state(), release);
        idle_->returns(1);
        frame();
        EXPECT_EQ(state(), rearm);
        const bool a = wait == sym::access_terminal_wait;
        EXPECT_EQ(sounds(), a ? (std::vector<uint32_t>{987, 990}) : (std::vector<uint32_t>{987}));
    }
}

TEST_F(TakeOverFlowTest, LeavingBeforeArrivalAbortsUntilFreeControl) {
    for (auto [wait, check, abort] :
         {std::tuple{sym::access_terminal_wait, sym::access_terminal_check, sym::access_terminal_abort},
          std::tuple{sym::access_terminal_b_wait, sym::access_terminal_b_check, sym::access_terminal_b_abort},
          std::tuple{sym::message_point_wait, sym::message_point_show, sym::message_point_abort}}) {
        SetUp();
        start(check);
        frame();
        EXPECT_EQ(state(), abort);
        put16(gs(0x18E), 3);
        frame();
        frame();
        EXPECT_EQ(get16(gs(0x194)), 2u);
        EXPECT_EQ(state(), abort);
        put16(gs(0x18E), 0);
        put16(gs(0x194), 0);
        frame();
        EXPECT_EQ(get16(gs(0x194)), 2u);
        EXPECT_EQ(state(), wait);
        EXPECT_EQ(message_->count(), 0u);
    }
}

TEST_F(TakeOverFlowTest, MessagePointShowsItsNumberedText) {
    constexpr uint32_t kText = 0x80330000;
    put32(sym::message_point_texts + 4 * 3, kText);
    put16(kSlot + 0x12, 0x1000);  // faces -z
    start(sym::message_point_wait);
    frame();
    EXPECT_EQ(facing_->call().a[3], f32_bits(0.0f));
    EXPECT_EQ(state(), sym::message_point_wait);
    facing_->returns(1);
    frame();
    ASSERT_EQ(take_->count(), 1u);
    expect_walk_request(100.0f, 180.0f, 100.0f, 200.0f, 0.5f);
    EXPECT_EQ(state(), sym::message_point_show);

    frame();
    EXPECT_EQ(facing_->calls().back().a[2], 1u);
    EXPECT_EQ(message_->count(), 0u);
    put16(gs(0x196), 1);
    frame();
    EXPECT_EQ(get16(gs(0x192)), 1u);
    ASSERT_EQ(message_->count(), 1u);
    EXPECT_EQ(message_->call().a[0], kText);
    EXPECT_EQ(state(), sym::message_point_rearm);

    // Nothing is handed back while the message is open.
    frame();
    EXPECT_EQ(get16(gs(0x194)), 0u);
    idle_->returns(1);
    frame();
    EXPECT_EQ(get16(gs(0x194)), 2u);
    EXPECT_EQ(within_->calls().back().a[1], f32_bits(32.0f));
    EXPECT_EQ(state(), sym::message_point_rearm);
    within_->returns(0);
    frame();
    EXPECT_EQ(state(), sym::message_point_wait);
    EXPECT_EQ(sound_->count() + plain_sound_->count(), 0u);
}

}  // namespace
