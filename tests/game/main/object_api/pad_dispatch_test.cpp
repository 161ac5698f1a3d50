// The per-frame pad dispatch: which record reaches each pad slot by game mode
// and input source, the frame counter, and the coordinate readout's lines.
#include <gtest/gtest.h>

#include "object_api_fixture.h"

namespace {

using object_api_test::ObjectApiTest;

constexpr uint32_t kFrameCounter = sym::game_state + 0x30;
constexpr uint32_t kGameMode = sym::game_state + 0x2C;
constexpr uint32_t kNeutralCopy = sym::game_state + 0x5C, kFourth = sym::game_state + 0x7C;
constexpr uint32_t kPlayer = sym::game_state + 0x9C, kSecond = sym::game_state + 0xBC;
constexpr uint32_t kLayer0 = 0x80400000, kCameraObj = 0x80410000, kCameraRec = 0x80411000;
constexpr uint32_t kPlayerObj = 0x80420000, kPlayerRec = 0x80421000;

// Each source record is filled with its own byte.
enum : uint8_t { kPad0 = 0xA0, kPad1 = 0xA1, kPad2 = 0xA2, kPad3 = 0xA3, kNeutral = 0x4E, kDemo = 0xDE, kOld = 0x11 };

class PadDispatchTest : public ObjectApiTest {
protected:
    void SetUp() override {
        ObjectApiTest::SetUp();
        for (uint32_t c = 0; c < 4; c++) fill(sym::pad_record + 32 * c, static_cast<uint8_t>(kPad0 + c));
        fill(sym::neutral_pad, kNeutral);
        source_ = &fake(sym::input_source_get);
        live_ = &fake(sym::demo_live_get);
        feed_ = &fake(sym::demo_pad_feed).does([](uint8_t* rdram, MipsContext* c) {
            for (uint32_t k = 0; k < 32; k++) dirura::mem_w8(rdram, static_cast<uint32_t>(c->r4) + k, kDemo);
        });
        tick_ = &fake(sym::demo_live_tick);
        put32(sym::game_state + 0x40, kLayer0);
    }
    void fill(uint32_t a, uint8_t v) {
        for (uint32_t k = 0; k < 32; k++) put8(a + k, v);
    }
    // The byte a slot was filled with, or 0 when its bytes differ.
    uint8_t slot(uint32_t a) const {
        for (uint32_t k = 1; k < 32; k++)
            if (get8(a + k) != get8(a)) return 0;
        return get8(a);
    }
    testkit::Fake *source_, *live_, *feed_, *tick_;
};

TEST_F(PadDispatchTest, PadSlotsByGameModeAndInputSource) {
    struct Case {
        uint16_t mode;
        uint32_t source, live;
        uint8_t player, second;
        size_t ticks, feeds;
    };
    const Case cases[] = {
        {15, 1, 0, kOld, kOld, 0, 0},  // no player input this frame
        {5, 0, 0, kPad0, kOld, 0, 0},  // the first controller whatever the source
        {5, 2, 0, kPad0, kOld, 0, 0},  //
        {3, 0, 0, kNeutral, kOld, 0, 0}, {3, 1, 0, kPad0, kOld, 0, 0},      {3, 4, 0, kPad0, kOld, 0, 0},
        {3, 2, 0, kDemo, kOld, 0, 1},  // the demo plays
        {3, 2, 1, kPad0, kOld, 1, 0},  // live input while the demo clock ticks
        {10, 1, 0, kPad0, kPad1, 0, 0},  {11, 0, 0, kNeutral, kPad1, 0, 0}, {12, 1, 0, kPad0, kOld, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " source " << c.source << " live " << c.live);
        put16(kGameMode, c.mode);
        source_->returns(c.source);
        live_->returns(c.live);
        for (uint32_t a : {kPlayer, kSecond, kFourth, kNeutralCopy}) fill(a, kOld);
        const size_t ticks = tick_->count(), feeds = feed_->count();
        const uint32_t idle = get32(sym::readout_idle_frames);
        put16(kFrameCounter, 0xFFFF);
        call(sym::pad_dispatch);
        EXPECT_EQ(slot(kPlayer), c.player);
        EXPECT_EQ(slot(kSecond), c.second);
        EXPECT_EQ(slot(kFourth), kPad3);
        EXPECT_EQ(slot(kNeutralCopy), kNeutral);
        EXPECT_EQ(tick_->count() - ticks, c.ticks);
        EXPECT_EQ(feed_->count() - feeds, c.feeds);
        if (c.feeds) {
            EXPECT_EQ(feed_->calls().back().a[0], kPlayer);
        }
        EXPECT_EQ(get16(kFrameCounter), 0u) << "0xFFFF wraps to 0";
        EXPECT_EQ(get32(sym::readout_idle_frames), idle + 1) << "layer 0 has no display object";
    }
}

TEST_F(PadDispatchTest, ReadoutWritesElevenLinesOfCameraAndPlayer) {
    put16(kGameMode, 15);
    put32(kLayer0 + 0x24, 0x80430000);
    put32(sym::game_state + 0xE8, kCameraObj);
    put32(sym::game_state + 0xE0, kPlayerObj);
    put32(kCameraObj + 0x2C, kCameraRec);
    put32(kPlayerObj + 0x2C, kPlayerRec);
    const float eye[3] = {-0.5f, -12.34f, 3.0f}, look[3] = {2.5f, 0.0f, -1.0f}, up[3] = {0.0f, 0.999f, -0.0449f};
    for (uint32_t k = 0; k < 3; k++) {
        putf(kCameraRec + 0x30 + 4 * k, eye[k]);
        putf(kCameraRec + 0x3C + 4 * k, look[k]);
        putf(kCameraRec + 0x48 + 4 * k, up[k]);
    }
    putf(kPlayerRec + 0x04, 6.5f), putf(kPlayerRec + 0x08, 1.25f), putf(kPlayerRec + 0x0C, -1.0f);
    put16(kPlayerRec + 0x10, 0xFFF0), put16(kPlayerRec + 0x12, 0), put16(kPlayerRec + 0x14, 0x0020);
    fake(sym::camera_get_angles).does([](uint8_t* rdram, MipsContext* c) {
        dirura::mem_w16(rdram, static_cast<uint32_t>(c->r4), 6144);
        dirura::mem_w16(rdram, static_cast<uint32_t>(c->r5), static_cast<uint16_t>(-300));
    });
    fake(sym::camera_get_roll).does([](uint8_t* rdram, MipsContext* c) {
        dirura::mem_w16(rdram, static_cast<uint32_t>(c->r4), static_cast<uint16_t>(-7));
    });
    fake(sym::current_area_code).returns(0x0305);
    auto& print = fake(sym::text_slot_printf).records_stack(8);
    const uint32_t idle = get32(sym::readout_idle_frames);
    call(sym::pad_dispatch);
    EXPECT_EQ(get32(sym::readout_idle_frames), idle);

    auto w = [](int32_t v) { return static_cast<uint32_t>(v); };
    struct Line {
        uint32_t slot, y, format;
        std::vector<uint32_t> values;
    };
    const Line lines[] = {
        {8, 50, 0x00, {}},
        {9, 50, 0x04, {}},
        {10, 50, 0x08, {}},
        {2, 50, 0x0C, {0, 5, w(-12), 3, 3, 0}},
        {3, 60, 0x24, {2, 5, 0, 0, w(-1), 0}},
        {4, 70, 0x3C, {6144, w(-300), 2048, w(-4096)}},
        {5, 80, 0x54, {5, 0, 8, 0}},  // sqrt(9 + 16) = 5; sqrt(49 + 16) = 8.06
        {6, 90, 0x70, {0, 999, w(-44), w(-7)}},
        {7, 100, 0x84, {3, 5}},
        {0, 30, 0x98, {6, 5, 1, 2, w(-1), 0}},
        {1, 40, 0xB0, {w(-16), 0, 0x20}},
    };
    ASSERT_EQ(print.count(), 11u);
    for (uint32_t i = 0; i < 11; i++) {
        SCOPED_TRACE(testing::Message() << "line " << i + 1);
        const auto& c = print.call(i);
        EXPECT_EQ(c.a[0], lines[i].slot);
        EXPECT_EQ(c.a[1], 20u);
        EXPECT_EQ(c.a[2], lines[i].y);
        EXPECT_EQ(c.a[3], sym::readout_formats + lines[i].format);
        for (size_t k = 0; k < lines[i].values.size(); k++) EXPECT_EQ(c.stack[k], lines[i].values[k]) << "value " << k;
    }
}

}  // namespace
