// The model viewer: its frame, the button rules on the body's state and the
// stick walk.
#include <gtest/gtest.h>

#include <cmath>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kProcess = 0x80280000;
constexpr uint32_t kRecord = 0x80281000;
constexpr uint32_t kState = kRecord + 0x1C;
constexpr uint32_t kList = 0x80282000;
constexpr uint32_t kRoot = 0x80283000, kRootModel = 0x80283100;
constexpr uint32_t kPart1 = 0x80284000, kPart1Model = 0x80284100;
constexpr uint32_t kPressed = sym::pad_record + 4;

class ModelViewerTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x5C, kRecord);
        put32(kList, kRoot);
        put32(kList + 4, kPart1);
        put32(kRoot + 0x2C, kRootModel);
        put32(kPart1 + 0x2C, kPart1Model);
        // Ten viewer rows: model ids 0x101 + i with i + 1 clips each.
        for (uint32_t i = 0; i < 10; i++) {
            put16(sym::model_viewer_table + 6 * i, 0x101 + i);
            put16(sym::model_viewer_table + 6 * i + 2, i + 1);
        }
        set_state(0x01040002, 7, 0, 1.0f);  // model 0x104 (4 clips), clip 2, frame 7
        parts18_ = &fake(sym::model_set_parts_vec3_18);
        parts24_ = &fake(sym::model_set_parts_vec3_24);
        printf_ = &fake(sym::text_slot_printf);
        flags_ = &fake(sym::object_tree_model_flags);
    }

    void set_state(uint32_t id, uint16_t frame, uint16_t flags, float rate) {
        put32(kState, id);
        put16(kState + 4, frame);
        put16(kState + 6, flags);
        putf(kState + 8, rate);
    }

    void press(uint16_t buttons) {
        put16(kPressed, buttons);
        args({kList, kState});
        run_at(sym::model_viewer_pad);
    }

    // The three state words of the last apply, and the stored state.
    static void expect_state_words(const testkit::FakeCall& c, uint32_t w0, uint32_t w1, float rate) {
        EXPECT_EQ(c.a[0], kList);
        EXPECT_EQ(c.a[1], w0);
        EXPECT_EQ(c.a[2], w1);
        EXPECT_EQ(c.a[3], game::f32_bits(rate));
    }

    testkit::Fake* parts18_ = nullptr;
    testkit::Fake* parts24_ = nullptr;
    testkit::Fake* printf_ = nullptr;
    testkit::Fake* flags_ = nullptr;
};

TEST_F(ModelViewerTest, FrameAnimatesThenPadThenStick) {
    auto& animate = fake(sym::model_animate);
    auto& pad = fake(sym::model_viewer_pad);
    auto& stick = fake(sym::model_move_by_stick);
    args({kProcess, kList});
    run_at(sym::model_viewer_frame);
    const std::vector<uint32_t> order = {sym::model_animate, sym::model_viewer_pad, sym::model_move_by_stick};
    EXPECT_EQ(call_log(), order);
    EXPECT_EQ(animate.call().a[0], kList);
    EXPECT_EQ(animate.call().a[1], kRecord);
    EXPECT_EQ(pad.call().a[0], kList);
    EXPECT_EQ(pad.call().a[1], kState);
    EXPECT_EQ(stick.call().a[0], kList);
    EXPECT_EQ(stick.call().a[1], 0u);
}

TEST_F(ModelViewerTest, StartMovesToTheNextModelAndWrapsToTheFirst) {
    struct Case {
        uint32_t id, next;
    };
    const Case cases[] = {{0x104, 0x105}, {0x10A, 0x101}, {0x777, 0x101}};  // middle, last row, not listed
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        set_state((c.id << 16) | 3, 9, 0, 1.0f);
        press(0x1000);
        EXPECT_EQ(get32(kState), c.next << 16);
        EXPECT_EQ(get16(kState + 4), 0u);
        expect_state_words(parts18_->calls().back(), c.next << 16, 0, 1.0f);
    }
    EXPECT_EQ(parts24_->count(), 0u);
}

TEST_F(ModelViewerTest, PrintsTheStateAndTheModelsClipCount) {
    set_state(0x01040002, 7, 0, -1.255f);
    put16(kPressed, 0);
    press(0);
    ASSERT_EQ(printf_->count(), 2u);
    const auto& a = printf_->call(0);
    EXPECT_EQ((std::vector<uint32_t>{a.a[0], a.a[1], a.a[2], a.a[3], a.stack[0], a.stack[1]}),
              (std::vector<uint32_t>{9, 20, 160, sym::model_viewer_clip_format, 0x01040002, 4}));
    const auto& b = printf_->call(1);
    // 100 * -1.255 truncates toward zero to -125, kept as a u16.
    EXPECT_EQ((std::vector<uint32_t>{b.a[0], b.a[1], b.a[2], b.a[3], b.stack[0], b.stack[1]}),
              (std::vector<uint32_t>{10, 20, 170, sym::model_viewer_frame_format, 7, 0x10000 - 125}));
    EXPECT_EQ(parts24_->count(), 0u);
}

TEST_F(ModelViewerTest, DpadBrowsesClipsWithWrap) {
    struct Case {
        uint32_t id;
        uint16_t button;
        uint32_t clip;
    };
    const Case cases[] = {
        {0x01040000, 0x0800, 3},                           // up on clip 0: the last of 4 clips
        {0x01040002, 0x0800, 1}, {0x01040003, 0x0400, 0},  // down on the last clip: 0
        {0x01040001, 0x0400, 2}, {0x01040002, 0x0C00, 1},  // up wins over down
        {0x07770000, 0x0800, 0},                           // a model the table does not hold stays on clip 0
        {0x07770000, 0x0400, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id << " " << c.button);
        set_state(c.id, 7, 0, 1.0f);
        const size_t before = parts24_->count();
        press(c.button);
        EXPECT_EQ(get32(kState), (c.id & 0xFFFF0000) | c.clip);
        EXPECT_EQ(get16(kState + 4), 0u);
        ASSERT_EQ(parts24_->count(), before + 1);
        expect_state_words(parts24_->calls().back(), (c.id & 0xFFFF0000) | c.clip, 0, 1.0f);
    }
}

TEST_F(ModelViewerTest, RBAndAToggleFlagsAndModelBitsInOrder) {
    set_state(0x01040002, 7, 0x0012, 1.0f);
    put16(kPart1Model + 0x60, 7);
    press(0xC010);
    EXPECT_EQ(get16(kState + 6), 0x0001u);
    ASSERT_EQ(flags_->count(), 3u);
    const uint32_t bits[] = {0x0002, 0x0010, 0x0001};
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(flags_->call(i).a[0], kRoot);
        EXPECT_EQ(flags_->call(i).a[1], bits[i]);
        EXPECT_EQ(flags_->call(i).a[2], 3u);
        EXPECT_EQ(flags_->call(i).a[3], 0u);
    }
}

TEST_F(ModelViewerTest, FrameSteppingHoldsPartOnesFrame) {
    struct Case {
        uint16_t part_frame, button, frame;
    };
    const Case cases[] = {{5, 0x0000, 5}, {5, 0x0200, 4}, {0, 0x0200, 0}, {5, 0x0100, 6}, {5, 0x0300, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.part_frame << " " << c.button);
        set_state(0x01040002, 40, 0x0001, 1.0f);
        put16(kPart1Model + 0x60, c.part_frame);
        const size_t before = parts24_->count();
        press(c.button);
        EXPECT_EQ(get16(kState + 4), c.frame);
        ASSERT_EQ(parts24_->count(), before + 1);  // applied even without a D-pad press
        expect_state_words(parts24_->calls().back(), 0x01040002, (uint32_t{c.frame} << 16) | 1, 1.0f);
    }
    // Without frame stepping the counter is left alone.
    set_state(0x01040002, 40, 0, 1.0f);
    press(0x0200);
    EXPECT_EQ(get16(kState + 4), 40u);
}

TEST_F(ModelViewerTest, CButtonsAndZSetTheRate) {
    struct Case {
        uint16_t button;
        float rate, result;
        size_t applies;
    };
    const Case cases[] = {
        {0x0002, 1.0f, 1.0f - 1.0f / 64, 1},  // C-left
        {0x0002, 0.0f, 0.0f, 1},              // nothing to slow, still applied
        {0x0001, 1.0f, 1.0f + 1.0f / 64, 1},  // C-right
        {0x0001, 0.0f, 1.0f / 256, 1},        // from a standstill
        {0x0001, -2.0f, 1.0f / 256, 1},       // or backwards
        {0x0003, 0.5f, 0.5f - 1.0f / 64, 1},  // C-left wins over C-right
        {0x0008, 1.0f, 0.5f, 1},              // C-up halves
        {0x0008, -1.0f, -1.0f, 1},            // nothing to halve, still applied
        {0x0004, 1.5f, 3.0f, 1},              // C-down doubles
        {0x0004, 0.0f, 1.0f / 256, 1},
        {0x000A, 1.0f, (1.0f - 1.0f / 64) * 0.5f, 2},  // C-left and then C-up
        {0x2000, -3.0f, 1.0f, 1},                      // Z: normal speed
        {0x2008, 4.0f, 1.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.button << " " << c.rate);
        set_state(0x01040002, 7, 0, c.rate);
        const size_t before = parts24_->count();
        press(c.button);
        EXPECT_EQ(getf(kState + 8), c.result);
        ASSERT_EQ(parts24_->count(), before + c.applies);
        expect_state_words(parts24_->calls().back(), 0x01040002, 7u << 16, c.result);
    }
}

class StickWalkTest : public ModelViewerTest {
protected:
    void SetUp() override {
        ModelViewerTest::SetUp();
        atan_ = &fake(sym::angle_atan2).returns(0x0345);
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = static_cast<float>(std::sin((c->r4 & 0x1FFF) * M_PI / 4096.0));
        });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = static_cast<float>(std::cos((c->r4 & 0x1FFF) * M_PI / 4096.0));
        });
        putf(kRootModel + 0x04, 10.0f);
        putf(kRootModel + 0x08, 5.0f);
        putf(kRootModel + 0x0C, -3.0f);
        put16(kRootModel + 0x12, 0x1234);
    }

    void walk(uint32_t controller, int16_t x, int16_t y) {
        put16(sym::pad_record + 32 * controller + 6, static_cast<uint16_t>(x));
        put16(sym::pad_record + 32 * controller + 8, static_cast<uint16_t>(y));
        args({kList, 0x10000 + controller});
        run_at(sym::model_move_by_stick);
    }

    testkit::Fake* atan_ = nullptr;
};

TEST_F(StickWalkTest, SmallDeflectionsDoNothing) {
    for (int16_t v : {19, -19}) {
        walk(0, v, v);
        walk(0, v, -v);
    }
    EXPECT_EQ(atan_->count(), 0u);
    EXPECT_EQ(getf(kRootModel + 0x04), 10.0f);
    EXPECT_EQ(getf(kRootModel + 0x0C), -3.0f);
    EXPECT_EQ(get16(kRootModel + 0x12), 0x1234u);
}

TEST_F(StickWalkTest, WalksRelativeToTheCamera) {
    struct Case {
        int16_t camera, x, y;
        float dx, dz;
        uint32_t yaw;
    };
    const Case cases[] = {
        // Camera at 0x800: a = 0, sin 0, cos 1. Stick x 20 walks one unit toward -x.
        {0x0800, 20, 0, -1.0f, 0.0f, 0x0345},
        {0x0800, 0, -39, 0.0f, -1.0f, 0x0345},
        // Camera at 0: a = 0x800 (a quarter turn), sin 1, cos 0.
        {0x0000, 0, 45, 2.0f, 0.0f, 0x0B45},
        {0x0000, -40, 0, 0.0f, -2.0f, 0x0B45},
        // Camera at 0x1000: a = 0x1800, three quarters of a turn.
        {0x1000, 0, 20, -1.0f, 0.0f, 0x1B45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.camera << " " << c.x << " " << c.y);
        putf(kRootModel + 0x04, 10.0f);
        putf(kRootModel + 0x0C, -3.0f);
        put16(sym::game_state + 0x232, static_cast<uint16_t>(c.camera));
        walk(0, c.x, c.y);
        const auto& a = atan_->calls().back();
        EXPECT_EQ(a.f12, static_cast<float>(-c.x / 20));
        EXPECT_EQ(a.f14, static_cast<float>(c.y / 20));
        EXPECT_NEAR(getf(kRootModel + 0x04), 10.0f + c.dx, 1e-6);
        EXPECT_NEAR(getf(kRootModel + 0x0C), -3.0f + c.dz, 1e-6);
        EXPECT_EQ(getf(kRootModel + 0x08), 5.0f);
        EXPECT_EQ(get16(kRootModel + 0x12), c.yaw);
    }
}

TEST_F(StickWalkTest, ReadsTheGivenController) {
    put16(sym::game_state + 0x232, 0x0800);
    put16(sym::pad_record + 64 + 8, 60);
    args({kList, 0});  // controller 1's stick is at rest
    run_at(sym::model_move_by_stick);
    EXPECT_EQ(getf(kRootModel + 0x0C), -3.0f);
    walk(2, 0, 60);
    EXPECT_EQ(getf(kRootModel + 0x0C), 0.0f);  // -3 + 3
}

}  // namespace
