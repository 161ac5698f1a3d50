// The held-picture fade run frame by frame over the real process system: the
// fade-out's wait for the first framebuffer before it freezes the screen,
// the fade-in's picture object and its display list of 39 strips, the
// dissolve to 1.5 and the buffer freed six frames after the picture is
// hidden, and a fade-in whose list buffer cannot be had.
#include <vector>

#include "fade_fixture.h"

namespace {

using namespace fade_test;

class FadePictureTest : public FadeFixture {
protected:
    static constexpr double kStep = 2.1;  // the dissolve step of the main segment's data

    void SetUp() override {
        FadeFixture::SetUp();
        kind_ = &fake(sym::kind_slot_spawn).returns(0);
        process_template(sym::special_fade_b_descriptor, sym::fade_picture_init);
        putd(sym::fade_picture_step, kStep);
    }

    uint32_t spawn(uint8_t mode) {
        const uint32_t p = create_root(sym::special_fade_b_descriptor);
        put8(p + 0x90, mode);
        return p;
    }

    // The alpha bytes the dissolve writes, frame by frame, down to the frame
    // that hides the picture.
    static std::vector<uint8_t> expected_alphas() {
        std::vector<uint8_t> out;
        float v = 127.0f;
        for (;;) {
            out.push_back(static_cast<uint8_t>(static_cast<int32_t>(2.0 * v)));
            v = static_cast<float>(static_cast<double>(v) - kStep);
            if (v <= 1.5f) return out;
        }
    }

    testkit::Fake* kind_ = nullptr;
};

TEST_F(FadePictureTest, FadeOutWaitsForTheFirstFramebufferThenFreezes) {
    put32(kFramebufferIndex, 2);
    put16(kFramebufferKeep, 0);
    const uint32_t p = spawn(1);
    frame();
    EXPECT_EQ(get8(kFadeBusy), 1u);
    EXPECT_EQ(main_handler(p), sym::fade_hold_when_ready);
    EXPECT_TRUE(objects_of(p).empty());
    for (uint32_t index : {2u, 1u}) {
        put32(kFramebufferIndex, index);
        frame();
        EXPECT_EQ(used_processes(), 1u);
        EXPECT_EQ(get8(kFadeBusy), 1u);
        EXPECT_EQ(get16(kFramebufferKeep), 0u);
        EXPECT_EQ(get16(sym::frame_hold_word), 0u);
    }
    put32(kFramebufferIndex, 0);
    frame();
    EXPECT_EQ(used_processes(), 0u);
    EXPECT_EQ(get8(kFadeBusy), 0u);
    EXPECT_EQ(get16(kFramebufferKeep), 1u);
    EXPECT_EQ(get16(sym::frame_hold_word), 2u);
    EXPECT_EQ(alloc_->count(), 0u);
}

TEST_F(FadePictureTest, FadeInDissolvesAndFreesItsBufferSixFramesLater) {
    const uint32_t picture = spawn(0), extra = spawn(2);
    frame();
    // The extra process asked for the kind-4 object and idles.
    ASSERT_EQ(kind_->count(), 1u);
    EXPECT_EQ(kind_->call().a[0], 4u);
    EXPECT_EQ(main_handler(extra), sym::idle_handler);
    // The picture object draws the list buffer.
    ASSERT_EQ(alloc_->count(), 1u);
    EXPECT_EQ(alloc_->call().a[0], 4096u);
    const uint32_t buffer = get32(picture + 0x98);
    EXPECT_EQ(buffer, kZeroedHeap);
    const auto objects = objects_of(picture);
    ASSERT_EQ(objects.size(), 1u);
    const uint32_t object = objects[0], slot = slot_of(object);
    EXPECT_EQ(get16(object + 0x28), 4u);
    EXPECT_EQ(get32(object + 0x24), 0x80000600u);
    EXPECT_EQ(get32(picture + 0x2C), 0x20u);
    EXPECT_EQ(get32(slot + 0x28), buffer);
    EXPECT_EQ(get32(slot + 0x24), kInitFlags | 0x100);
    EXPECT_EQ(get16(slot + 0x00), 0u);
    EXPECT_EQ(getf(picture + 0x94), 127.0f);
    EXPECT_EQ(main_handler(picture), sym::fade_picture_start);
    EXPECT_EQ(get8(kFadeBusy), 1u);

    frame();  // start
    EXPECT_EQ(get8(kFadeBusy), 0u);
    EXPECT_EQ(get16(kFramebufferKeep), 1u);
    EXPECT_EQ(main_handler(picture), sym::fade_picture_dissolve);

    const std::vector<uint8_t> alphas = expected_alphas();
    ASSERT_EQ(alphas.front(), 254u);
    for (size_t i = 0; i < alphas.size(); i++) {
        ASSERT_EQ(get8(object + 0x22), 1u) << "frame " << i;
        ASSERT_EQ(get16(kFramebufferKeep), 1u) << "frame " << i;
        frame();
        ASSERT_EQ(get8(slot + 0x4B), alphas[i]) << "frame " << i;
        ASSERT_GE(alphas[i], 3u);
    }
    EXPECT_EQ(get8(object + 0x22), 0u);
    EXPECT_EQ(get16(kFramebufferKeep), 0u);
    EXPECT_EQ(get16(picture + 0x90), 5u);
    EXPECT_EQ(main_handler(picture), sym::fade_picture_release);

    for (int i = 0; i < 5; i++) {
        frame();
        ASSERT_EQ(free_->count(), 0u) << "release frame " << i;
        ASSERT_EQ(used_processes(), 2u);
    }
    frame();
    ASSERT_EQ(free_->count(), 1u);
    EXPECT_EQ(free_->call().a[0], buffer);
    EXPECT_EQ(used_processes(), 1u);
    EXPECT_EQ(main_handler(extra), sym::idle_handler);
}

// The list: a blended one-cycle set-up, then per strip the texture load of
// six picture rows and a rectangle over the same screen rows.
TEST_F(FadePictureTest, DisplayListDrawsTheHeldPictureInStrips) {
    spawn(0);
    frame();
    std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {0xE7000000, 0x00000000}, {0xE3000A01, 0x00000000}, {0xE3000C00, 0x00080000}, {0xD9F1FBFF, 0x00000000},
        {0xED000000, 0x004FC3BC}, {0xE200001C, 0x00504340}, {0xFCFFFFFF, 0xFFFCF67B}, {0xD7000002, 0xFFFFFFFF},
        {0xE3000F00, 0x00000000}, {0xE2001E01, 0x00000000}, {0xF9000000, 0x00000001}, {0xE3001201, 0x00002000},
        {0xE3001001, 0x00000000}, {0xE3000C00, 0x00000000},
    };
    for (uint32_t j = 0; j < 39; j++) {
        expected.insert(expected.end(), {{0xFD100000, 0x803DA800 + j * 0xF00},
                                         {0xF5100000, 0x07098290},
                                         {0xE6000000, 0x00000000},
                                         {0xF3000000, 0x0777F01A},
                                         {0xE7000000, 0x00000000},
                                         {0xF510A000, 0x00098290},
                                         {0xF2000000, 0x004FC014},
                                         {0xE4500000 + 4 * (6 * j + 6), 4 * 6 * j},
                                         {0xE1000000, 0x00000000},
                                         {0xF1000000, 0x04000400}});
    }
    expected.insert(expected.end(), {{0xD7000000, 0x80008000}, {0xDF000000, 0x00000000}});
    ASSERT_EQ(expected.size() * 8, 3248u);
    for (uint32_t i = 0; i < expected.size(); i++) {
        ASSERT_EQ(get32(kZeroedHeap + 8 * i), expected[i].first) << "command " << i;
        ASSERT_EQ(get32(kZeroedHeap + 8 * i + 4), expected[i].second) << "command " << i;
    }
    // The last strip's rectangle spans rows 228 to 234; nothing follows the end.
    EXPECT_EQ(get32(kZeroedHeap + 8 * (14 + 38 * 10 + 7)), 0xE4500000u + 4 * 234);
    EXPECT_EQ(get32(kZeroedHeap + 8 * (14 + 38 * 10 + 7) + 4), 4u * 228);
    for (uint32_t a = kZeroedHeap + 3248; a < kZeroedHeap + 4096; a += 4) ASSERT_EQ(get32(a), 0u) << std::hex << a;
}

// Without a list buffer nothing is written through address 0: the object
// draws no list, the fade still runs its course and frees nothing.
TEST_F(FadePictureTest, FadeInWithoutBufferSkipsThePictureWork) {
    heap_fails_ = true;
    const auto low = snapshot({{0x80000000, 0x80001000}});
    const uint32_t picture = spawn(0);
    frame();
    expect_only_changed(low, {});
    EXPECT_EQ(get32(picture + 0x98), 0u);
    const uint32_t object = objects_of(picture).at(0);
    EXPECT_EQ(get32(slot_of(object) + 0x28), 0u);
    EXPECT_EQ(main_handler(picture), sym::fade_picture_start);
    int frames = 0;
    while (used_processes() != 0 && frames < 200) {
        frame();
        frames++;
    }
    EXPECT_EQ(used_processes(), 0u);
    EXPECT_EQ(frames, 1 + static_cast<int>(expected_alphas().size()) + 6);
    EXPECT_EQ(free_->count(), 0u);
    EXPECT_EQ(get8(kFadeBusy), 0u);
    EXPECT_EQ(get16(kFramebufferKeep), 0u);
}

TEST_F(FadePictureTest, PictureWithoutObjectTriesAgainNextFrame) {
    bool refuse = true;
    gate_object_create([&] { return refuse; });
    const uint32_t p = spawn(0);
    frame();
    EXPECT_EQ(get8(kFadeBusy), 1u);
    EXPECT_EQ(main_handler(p), sym::fade_picture_init);
    EXPECT_EQ(alloc_->count(), 0u);
    refuse = false;
    frame();
    EXPECT_EQ(main_handler(p), sym::fade_picture_start);
    EXPECT_EQ(alloc_->count(), 1u);
}

}  // namespace
