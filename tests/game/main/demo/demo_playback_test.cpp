// Loading a demo's files and playing its recording back into a pad record.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t gs(uint32_t off) { return sym::game_state + off; }
constexpr uint32_t kSourceNext = gs(0x16A), kDemoNumber = gs(0x16D), kDemoFrame = gs(0x16E);
constexpr uint32_t kRecording = gs(0x170), kExtraData = gs(0x174);
constexpr uint32_t kGameMode = gs(0x2C), kScene = gs(0x04), kSceneDone = gs(0x02);
constexpr uint32_t kFrameCounter = sym::system_work + 0xA8;
constexpr uint32_t kRecordingAt = 0x80600000;
constexpr uint32_t kOut = 0x80610000;
constexpr uint32_t kPlayerObject = 0x80620000, kPlayerModel = 0x80620100;
constexpr uint32_t kCameraObject = 0x80630000, kCamera = 0x80630100;

class DemoDataLoadTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t i = 0; i < 4; i++) {
            put16(sym::demo_recording_ids + 2 * i, static_cast<uint16_t>(300 + i));
            put16(sym::demo_extra_ids + 2 * i, static_cast<uint16_t>(400 + i));
        }
        load_ = &fake(sym::resource_load).returns(1);
        fake(sym::resource_find_slot).does([this](uint8_t*, MipsContext* c) {
            c->r2 = static_cast<uint32_t>(c->r4) == missing_ ? -1 : 3;
        });
        // The files lie at physical addresses; the block keeps them in KSEG0 form.
        fake(sym::resource_address).does([](uint8_t*, MipsContext* c) {
            c->r2 = 0x00100000 + (static_cast<uint32_t>(c->r4) << 8);
        });
    }
    testkit::Fake* load_ = nullptr;
    uint32_t missing_ = 0;
};

TEST_F(DemoDataLoadTest, LoadsTheRecordingForSources2And4AndTheExtraDataFor4) {
    struct Case {
        uint8_t source;
        uint32_t missing;
        uint32_t result, recording, extra;
        std::vector<uint32_t> loads;
    };
    const Case cases[] = {
        {2, 0, 1, 0x80100000 + (302 << 8), 0, {302}},
        {4, 0, 1, 0x80100000 + (302 << 8), 0x80100000 + (402 << 8), {402, 302}},
        {4, 402, 0, 0, 0, {402}},                             // no extra data: no recording either
        {4, 302, 0, 0, 0x80100000 + (402 << 8), {402, 302}},  // the extra data stays
        {2, 302, 0, 0, 0, {302}},
        {0, 0, 0, 0, 0, {}},
        {1, 0, 0, 0, 0, {}},
        {3, 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        put8(kSourceNext, c.source);
        put8(kDemoNumber, 2);
        put32(kRecording, 0);
        put32(kExtraData, 0);
        missing_ = c.missing;
        const size_t before = load_->count();
        EXPECT_EQ(call(sym::demo_data_load), c.result) << int(c.source) << " " << c.missing;
        EXPECT_EQ(get32(kRecording), c.recording) << int(c.source) << " " << c.missing;
        EXPECT_EQ(get32(kExtraData), c.extra) << int(c.source) << " " << c.missing;
        std::vector<uint32_t> loads;
        for (size_t i = before; i < load_->count(); i++) loads.push_back(load_->call(i).a[0]);
        EXPECT_EQ(loads, c.loads) << int(c.source) << " " << c.missing;
    }
}

class DemoPadFeedTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t k = 0; k < 32; k++) put8(sym::pad_record + k, static_cast<uint8_t>(0x40 + k));
        put16(sym::pad_record + 4, 0);  // nothing newly pressed on controller 1
        put32(kRecording, kRecordingAt);
        put16(kGameMode, 1);
        put32(gs(0xE0), kPlayerObject);
        put32(kPlayerObject + 0x2C, kPlayerModel);
        put32(gs(0xE8), kCameraObject);
        put32(kCameraObject + 0x2C, kCamera);
        caption_ = &fake(sym::text_slot_compose);
        busy_ = &fake(sym::screen_change_busy).returns(0);
        request_ = &fake(sym::func_8012FE50_1028620).records_stack(1);
        sound_ = &fake(sym::sound_play);
        for (uint32_t f : {sym::event_flags_b_clear_all, sym::event_flags_c_clear_all, sym::event_flags_clear_all}) {
            fake(f);
        }
        roll_ = &fake(sym::camera_get_roll).does([this](uint8_t*, MipsContext* c) {
            eye_x_at_roll_ = getf(kCamera + 0x30);
            put16(static_cast<uint32_t>(c->r4), 0x0123);
        });
        angles_ = &fake(sym::camera_get_angles).does([this](uint8_t*, MipsContext* c) {
            put16(static_cast<uint32_t>(c->r4), 0x1F00);  // negative as an s16 only past 0x8000
            put16(static_cast<uint32_t>(c->r5), 0xFF80);
        });
        up_ = &fake(sym::camera_set_up_vector).records_stack(2);
    }

    // Writes the recording's records (6 bytes each) from index 0.
    void recording(std::initializer_list<std::vector<uint8_t>> records) {
        uint32_t at = kRecordingAt;
        for (const auto& r : records) {
            put_bytes(at, r);
            at += static_cast<uint32_t>(r.size());
        }
    }
    static std::vector<uint8_t> input(uint16_t held, uint16_t pressed, int8_t x, int8_t y) {
        return {uint8_t(held >> 8), uint8_t(held), uint8_t(pressed >> 8), uint8_t(pressed), uint8_t(x), uint8_t(y)};
    }
    static std::vector<uint8_t> control(uint16_t command) {
        return {0x0C, 0x00, uint8_t(command >> 8), uint8_t(command), 0, 0};
    }
    uint32_t feed() {
        const uint32_t r = call(sym::demo_pad_feed, {kOut});
        EXPECT_EQ(r, kOut);
        return get16(kOut + 2);
    }
    size_t flag_clears() const {
        size_t n = 0;
        for (uint32_t a : call_log()) n += a == sym::event_flags_clear_all;
        return n;
    }

    testkit::Fake *caption_ = nullptr, *busy_ = nullptr, *request_ = nullptr, *sound_ = nullptr;
    testkit::Fake *roll_ = nullptr, *angles_ = nullptr, *up_ = nullptr;
    float eye_x_at_roll_ = 0;
};

TEST_F(DemoPadFeedTest, WithoutARecordingTheRecordIsControllerOnesAndNoCaptionShows) {
    put32(kRecording, 0);
    put16(sym::pad_record + 4, 0x8000);
    feed();
    EXPECT_EQ(get_bytes(kOut, 32), get_bytes(sym::pad_record, 32));
    EXPECT_EQ(caption_->count(), 0u);
    EXPECT_EQ(request_->count(), 0u);
}

TEST_F(DemoPadFeedTest, AnInputRecordGivesButtonsAndStickAndKeepsTheRest) {
    recording({input(0x8010, 0x0010, -10, 127)});
    feed();
    auto expected = get_bytes(sym::pad_record, 32);
    expected[2] = 0x80, expected[3] = 0x10, expected[4] = 0x00, expected[5] = 0x10;
    expected[6] = 0xFF, expected[7] = 0xF6, expected[8] = 0x00, expected[9] = 0x7F;
    EXPECT_EQ(get_bytes(kOut, 32), expected);
    EXPECT_EQ(get16(kDemoFrame), 1u);
    EXPECT_EQ(request_->count(), 0u) << "recorded presses do not end the demo";
}

TEST_F(DemoPadFeedTest, CaptionBlinksEighteenFramesOfTwentyOne) {
    struct Case {
        uint16_t counter, mode;
        uint32_t x, y, text;
    };
    const Case cases[] = {
        {0, 1, 124, 116, sym::demo_caption_text},   {17, 1, 124, 116, sym::demo_caption_text},
        {18, 1, 0, 0, sym::demo_caption_blank},     {20, 5, 0, 0, sym::demo_caption_blank},
        {21, 5, 24, 208, sym::demo_caption_text_b}, {0xFFFF, 1, 124, 116, sym::demo_caption_text},  // 65535 % 21 = 15
    };
    for (const Case& c : cases) {
        recording({input(0, 0, 0, 0)});
        put16(kDemoFrame, 0);
        put16(kFrameCounter, c.counter);
        put16(kGameMode, c.mode);
        feed();
        const auto& k = caption_->calls().back();
        EXPECT_EQ(k.a[0], 15u) << c.counter;
        EXPECT_EQ(k.a[1], c.x) << c.counter;
        EXPECT_EQ(k.a[2], c.y) << c.counter;
        EXPECT_EQ(k.a[3], c.text) << c.counter;
    }
}

TEST_F(DemoPadFeedTest, ControllerOnePressEndsTheDemoUnlessATransitionIsBusy) {
    recording({input(0x0001, 0, 0, 0), input(0x0002, 0, 0, 0)});
    put16(sym::pad_record + 4, 0x1000);
    busy_->returns(1);
    feed();
    EXPECT_EQ(request_->count(), 0u);
    EXPECT_EQ(sound_->count(), 0u);

    busy_->returns(0);
    EXPECT_EQ(feed(), 0x0002u) << "playback goes on in the frame of the press";
    EXPECT_EQ(get16(kScene), 115u);
    ASSERT_EQ(request_->count(), 1u);
    const auto& r = request_->call();
    EXPECT_EQ((std::vector<uint32_t>{r.a[0], r.a[1], r.a[2], r.a[3], r.stack[0]}),
              (std::vector<uint32_t>{2, 115, 1, 1, 2}));
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], 10u);
}

TEST_F(DemoPadFeedTest, RestartLoopsFromIndexOneAndClearsTheFlagsEachTime) {
    recording({control(0), input(0x0001, 0, 0, 0), input(0x0002, 0, 0, 0), control(0)});
    EXPECT_EQ(feed(), 0x0001u);
    EXPECT_EQ(feed(), 0x0002u);
    EXPECT_EQ(feed(), 0x0001u);
    EXPECT_EQ(get16(kDemoFrame), 2u);
    EXPECT_EQ(flag_clears(), 2u);
    const std::vector<uint32_t> order = {sym::event_flags_b_clear_all, sym::event_flags_c_clear_all,
                                         sym::event_flags_clear_all};
    std::vector<uint32_t> seen;
    for (uint32_t a : call_log()) {
        if (a == order[0] || a == order[1] || a == order[2]) seen.push_back(a);
    }
    EXPECT_EQ(std::vector<uint32_t>(seen.begin(), seen.begin() + 3), order);
}

TEST_F(DemoPadFeedTest, EndAndUnknownCommandsTakeOneRecordAndReadingGoesOn) {
    recording({control(1), control(7), input(0x0004, 0, 0, 0)});
    EXPECT_EQ(feed(), 0x0004u);
    EXPECT_EQ(get16(kDemoFrame), 3u);
    EXPECT_EQ(flag_clears(), 1u);
    EXPECT_EQ(get16(kScene), 115u);
    EXPECT_EQ(get16(kSceneDone), 1u);
    ASSERT_EQ(request_->count(), 1u);
    EXPECT_EQ(request_->call().a[1], 115u);
    EXPECT_EQ(sound_->count(), 0u);
}

TEST_F(DemoPadFeedTest, SyncPlacesPlayerAndCameraKeepingTheRollAndTakesThreeRecords) {
    // yaw 0x1234 (little-endian), player x 400 and z -80, look-at x -120
    // (little-endian), eye x 41 and z 2000, look-at z 1 (little-endian).
    recording({{0x0C, 0x00, 0x00, 0x02, 0x34, 0x12},
               {0x01, 0x90, 0xFF, 0xB0, 0x88, 0xFF},
               {0x00, 0x29, 0x07, 0xD0, 0x01, 0x00},
               input(0x0008, 0, 0, 0)});
    putf(kCamera + 0x30, 7.0f);
    putf(kCamera + 0x34, 3.0f);
    putf(kCamera + 0x40, 4.0f);
    EXPECT_EQ(feed(), 0x0008u);
    EXPECT_EQ(get16(kDemoFrame), 4u);
    EXPECT_EQ(getf(kPlayerModel + 0x04), 10.0f);
    EXPECT_EQ(getf(kPlayerModel + 0x0C), -2.0f);
    EXPECT_EQ(get16(kPlayerModel + 0x12), 0x1234u);
    EXPECT_EQ(getf(kCamera + 0x30), static_cast<float>(41.0 / 40.0));
    EXPECT_EQ(getf(kCamera + 0x38), 50.0f);
    EXPECT_EQ(getf(kCamera + 0x3C), -3.0f);
    EXPECT_EQ(getf(kCamera + 0x44), static_cast<float>(1.0 / 40.0));
    EXPECT_EQ(getf(kCamera + 0x34), 3.0f);
    EXPECT_EQ(getf(kCamera + 0x40), 4.0f);
    EXPECT_EQ(eye_x_at_roll_, 7.0f) << "the roll is taken before the camera moves";
    ASSERT_EQ(up_->count(), 1u);
    const auto& u = up_->call();
    EXPECT_EQ(u.a[0], 0x1F00u);
    EXPECT_EQ(u.a[1], 0xFFFFFF80u);
    EXPECT_EQ(u.a[2], 0x0123u);
    EXPECT_EQ((std::vector<uint32_t>{u.a[3], u.stack[0], u.stack[1]}),
              (std::vector<uint32_t>{kCamera + 0x48, kCamera + 0x4C, kCamera + 0x50}));
}

TEST_F(DemoPadFeedTest, SyncInFirstControllerModeOnlyAdvances) {
    recording({{0x0C, 0x00, 0x00, 0x02, 0x34, 0x12},
               {0x01, 0x90, 0xFF, 0xB0, 0x88, 0xFF},
               {0x00, 0x29, 0x07, 0xD0, 0x01, 0x00},
               input(0x0008, 0, 0, 0)});
    put16(kGameMode, 5);
    const auto before = snapshot({{kPlayerModel, kPlayerModel + 0x20}, {kCamera, kCamera + 0x60}});
    EXPECT_EQ(feed(), 0x0008u);
    expect_only_changed(before, {});
    EXPECT_EQ(roll_->count() + angles_->count() + up_->count(), 0u);
}

TEST_F(DemoPadFeedTest, LiveTickCountsFramesWrappingIn16Bits) {
    put16(kDemoFrame, 0xFFFF);
    put16(kDemoFrame + 2, 0xABCD);
    call(sym::demo_live_tick);
    EXPECT_EQ(get16(kDemoFrame), 0u);
    EXPECT_EQ(get16(kDemoFrame + 2), 0xABCDu);
    call(sym::demo_live_tick);
    EXPECT_EQ(get16(kDemoFrame), 1u);
}

}  // namespace
