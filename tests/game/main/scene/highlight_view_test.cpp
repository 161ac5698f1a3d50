// The highlight view process: the sprite object of its start handler, the
// light record rebuilt every frame, the double-buffered record pointers, and
// the eye, target and light directions of each view.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kGs = sym::game_state;

class HighlightViewTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80300000, kObject = 0x80310000, kSlotRec = 0x80310100;
    static constexpr uint32_t kCamera = 0x80320000, kCameraRec = 0x80320100;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        lookat_ = &fake(sym::mtx_lookat_hilite).records_stack(16);
        put32(kGs + 0xE8, kCamera);
        put32(kCamera + 0x2C, kCameraRec);
        const float cam[] = {1.5f, 2.5f, -3.5f, 40.0f, 50.0f, 60.0f};
        for (uint32_t i = 0; i < 6; i++) putf(kCameraRec + 0x30 + 4 * i, cam[i]);
        // Ambient 1 2 3, light 1 4 5 6 towards (-7, 8, -128), light 2 9 10 11
        // towards (127, -1, 0), third direction (-20, 21, 22).
        const uint8_t lights[] = {1, 2, 3, 4, 5, 6, 0xF9, 8, 0x80, 9, 10, 11, 127, 0xFF, 0, 0xEC, 21, 22};
        for (uint32_t i = 0; i < 18; i++) put8(kGs + 0xF20 + i, lights[i]);
        for (uint32_t i = 0; i < 40; i += 4) put32(kGs + 0x1168 + i, 0xEEEEEEEE);
    }

    // The twenty arguments of the look-at routine: three pointers, fifteen
    // floats, the texture size.
    struct LookAt {
        uint32_t matrix, lookat, hilite;
        std::vector<float> floats;
        uint32_t width, height;
    };
    LookAt last() {
        const testkit::FakeCall& c = lookat_->calls().back();
        LookAt r{c.a[0], c.a[1], c.a[2], {dirura::bits_f32(c.a[3])}, c.stack.at(14), c.stack.at(15)};
        for (uint32_t i = 0; i < 14; i++) r.floats.push_back(dirura::bits_f32(c.stack.at(i)));
        return r;
    }

    testkit::Fake* lookat_ = nullptr;
};

TEST_F(HighlightViewTest, StartMakesTheSpriteAndHandsOver) {
    auto& create = fake(sym::object_create_forward).returns(kObject);
    auto& list = fake(sym::process_list_objects).does([this](uint8_t*, MipsContext*) {
        put32(sym::process_object_list, kObject);
    });
    auto& go = fake(sym::process_goto);
    put32(kObject + 0x30, kSlotRec);
    put32(kObject + 0x24, 0x7FFF0300);
    call(sym::highlight_view_start, {kProcess, sym::process_object_list});
    ASSERT_EQ(create.count(), 1u);
    EXPECT_EQ(create.call().a[1], sym::spawn_slot_object_descriptor);
    EXPECT_EQ(list.count(), 1u);
    EXPECT_EQ(get32(kSlotRec + 0x30), sym::highlight_view_dl);
    EXPECT_EQ(get32(kObject + 0x24), 0xFFFFFFFDu);
    ASSERT_EQ(go.count(), 1u);
    EXPECT_EQ(go.call().a[1], sym::highlight_view_update);

    // No object: no stores, still the hand-over.
    create.returns(0);
    put32(sym::process_object_list, 0);
    call(sym::highlight_view_start, {kProcess, sym::process_object_list});
    EXPECT_EQ(go.count(), 2u);
    EXPECT_EQ(get32(0x24), 0u);
}

TEST_F(HighlightViewTest, LightRecordAndRecordPointersByParity) {
    put16(sym::frame_parity, 1);
    call(sym::highlight_view_update, {kProcess, sym::process_object_list});
    const uint32_t expected[] = {0x01020300, 0x01020300, 0x04050600, 0x04050600, 0xF9088000,
                                 0xEEEEEEEE, 0x090A0B00, 0x090A0B00, 0x7FFF0000, 0xEEEEEEEE};
    for (uint32_t i = 0; i < 10; i++) EXPECT_EQ(get32(kGs + 0x1168 + 4 * i), expected[i]) << i;
    EXPECT_EQ(get32(kGs + 0x1158), kGs + 0xF70);
    EXPECT_EQ(get32(kGs + 0x115C), kGs + 0xFA0);
    EXPECT_EQ(get32(kGs + 0x1160), kGs + 0xFF0);
    const LookAt l = last();
    EXPECT_EQ(l.matrix, kGs + 0xFF0);
    EXPECT_EQ(l.lookat, kGs + 0xF70);
    EXPECT_EQ(l.hilite, kGs + 0xFA0);
    EXPECT_EQ(l.width, 32u);
    EXPECT_EQ(l.height, 32u);

    put16(sym::frame_parity, 0);
    call(sym::highlight_view_update, {kProcess, sym::process_object_list});
    EXPECT_EQ(get32(kGs + 0x1158), kGs + 0xF50);
    EXPECT_EQ(get32(kGs + 0x115C), kGs + 0xF90);
    EXPECT_EQ(get32(kGs + 0x1160), kGs + 0xFB0);

    // Without a camera object nothing changes.
    put32(kGs + 0xE8, 0);
    put16(sym::frame_parity, 1);
    put8(kGs + 0xF20, 0x77);
    call(sym::highlight_view_update, {kProcess, sym::process_object_list});
    EXPECT_EQ(get32(kGs + 0x1158), kGs + 0xF50);
    EXPECT_EQ(get8(kGs + 0x1168), 1);
    EXPECT_EQ(lookat_->count(), 2u);
}

TEST_F(HighlightViewTest, ViewsByMode) {
    struct Case {
        uint16_t mode;
        std::vector<float> floats;  // eye, target, up, light 1, light 2
    };
    const Case cases[] = {
        {1, {0, 25, -55, 0, 15, 0, 0, 1, 0, 13, 25, 30, 80, 10, 50}},
        {2, {160, 120, 100, 225, 80, 0, 0, 1, 0, -20, 21, 22, 30, 20, -40}},
        {0, {1.5f, 2.5f, -3.5f, 40, 50, 60, 0, 1, 0, -7, 8, -128, 127, -1, 0}},
        {3, {1.5f, 2.5f, -3.5f, 40, 50, 60, 0, 1, 0, -7, 8, -128, 127, -1, 0}},
    };
    for (const Case& c : cases) {
        put16(kGs + 0x168, c.mode);
        call(sym::highlight_view_update, {kProcess, sym::process_object_list});
        EXPECT_EQ(last().floats, c.floats) << c.mode;
        // Every view copies the scene's own light directions into the record.
        EXPECT_EQ(get32(kGs + 0x1168 + 0x10), 0xF9088000u) << c.mode;
    }
}

}  // namespace
