// The scattering-strips fade run frame by frame over the real process system:
// the fade-out's hold through the second instance of the hold routine, the 39
// strip objects with their lists, the 63 scatter frames that move, spin and
// fade every strip but the first, and the fade-in without a list buffer or
// with an object that cannot be made.
#include <cmath>
#include <vector>

#include "fade_fixture.h"

namespace {

using namespace fade_test;

float sin13(uint32_t a) { return static_cast<float>(std::sin(2.0 * M_PI * static_cast<double>(a & 0x1FFF) / 8192.0)); }
float cos13(uint32_t a) { return static_cast<float>(std::cos(2.0 * M_PI * static_cast<double>(a & 0x1FFF) / 8192.0)); }

class FadeStripsTest : public FadeFixture {
protected:
    void SetUp() override {
        FadeFixture::SetUp();
        sin_ = &fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = sin13(static_cast<uint32_t>(c->r4));
        });
        cos_ = &fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = cos13(static_cast<uint32_t>(c->r4));
        });
        process_template(sym::special_fade_c_descriptor, sym::fade_strips_init);
        object_descriptor(sym::fade_strips_extra_descriptor, 0x30, 12);
        putf(sym::fade_strip_scale_xy, 0.5f);
        putf(sym::fade_strip_scale_z, 0.25f);
    }

    uint32_t spawn(uint8_t mode) {
        const uint32_t p = create_root(sym::special_fade_c_descriptor);
        put8(p + 0x90, mode);
        return p;
    }
    std::vector<uint32_t> strip_slots(uint32_t p) const {
        std::vector<uint32_t> out;
        for (uint32_t o : objects_of(p)) out.push_back(slot_of(o));
        return out;
    }

    testkit::Fake* sin_ = nullptr;
    testkit::Fake* cos_ = nullptr;
};

TEST_F(FadeStripsTest, FadeOutHoldsTheScreenAndExtraProcessIdles) {
    put32(kFramebufferIndex, 1);
    const uint32_t hold = spawn(1);
    frame();
    EXPECT_EQ(get8(hold + 0x91), 38u);
    EXPECT_EQ(get8(kFadeBusy), 1u);
    EXPECT_EQ(main_handler(hold), sym::func_80133458_102BC28);
    frame();
    EXPECT_EQ(used_processes(), 1u);
    put32(kFramebufferIndex, 0);
    frame();
    EXPECT_EQ(used_processes(), 0u);
    EXPECT_EQ(get16(kFramebufferKeep), 1u);
    EXPECT_EQ(get16(sym::frame_hold_word), 2u);
    EXPECT_EQ(get8(kFadeBusy), 0u);

    put8(kFadeBusy, 0);
    const uint32_t extra = spawn(2);
    frame();
    EXPECT_EQ(main_handler(extra), sym::func_80133730_102BF00);
    ASSERT_EQ(objects_of(extra).size(), 1u);
    EXPECT_EQ(get32(objects_of(extra)[0] + 0x24), 0x30u);
    EXPECT_EQ(get8(kFadeBusy), 0u);
    frame();
    EXPECT_EQ(objects_of(extra).size(), 1u);
}

TEST_F(FadeStripsTest, FirstFrameCutsThePictureIntoStrips) {
    const uint32_t p = spawn(0);
    frame();
    EXPECT_EQ(get8(kFadeBusy), 1u);
    EXPECT_EQ(get32(p + 0x2C), 0x20u);
    EXPECT_EQ(get16(p + 0x94), 126u);
    EXPECT_EQ(main_handler(p), sym::fade_strips_start);
    ASSERT_EQ(alloc_->count(), 1u);
    EXPECT_EQ(alloc_->call().a[0], 4096u);
    EXPECT_EQ(get32(p + 0x98), kZeroedHeap);

    const auto objects = objects_of(p);
    ASSERT_EQ(objects.size(), 39u);
    for (uint32_t i = 0; i < 39; i++) {
        SCOPED_TRACE(i);
        const uint32_t o = objects[i], s = slot_of(o), list = kZeroedHeap + 88 * i;
        EXPECT_EQ(get16(o + 0x28), 1u);
        EXPECT_EQ(get32(o + 0x24), 0x80000600u);
        EXPECT_EQ(get32(s + 0x30), sym::fade_strip_shape | 0x40000000);
        EXPECT_EQ(get32(s + 0x24), kInitFlags | 0x100);
        EXPECT_EQ(get16(s + 0x00), 0u);
        EXPECT_EQ(getf(s + 0x04), 0.0f);
        EXPECT_EQ(getf(s + 0x08), 0.0f);
        EXPECT_EQ(getf(s + 0x0C), 0.0f);
        EXPECT_EQ(get16(s + 0x12), 0x1000u);
        EXPECT_EQ(getf(s + 0x18), 0.5f);
        EXPECT_EQ(getf(s + 0x1C), 0.5f);
        EXPECT_EQ(getf(s + 0x20), 0.25f);
        EXPECT_EQ(get32(s + 0x28), list);
        const uint32_t expected[22] = {0xFD100000, 0x803DA800 + i * 0xF00,
                                       0xF5100000, 0x07098290,
                                       0xE6000000, 0,
                                       0xF3000000, 0x0777F01A,
                                       0xE7000000, 0,
                                       0xF510A000, 0x00098290,
                                       0xF2000000, 0x004FC014,
                                       0x01004008, sym::fade_strip_vertices + 64 * i,
                                       0x06000204, 0x00020604,
                                       0xD7000000, 0x80008000,
                                       0xDF000000, 0};
        for (uint32_t w = 0; w < 22; w++) ASSERT_EQ(get32(list + 4 * w), expected[w]) << "word " << w;
    }
    for (uint32_t a = kZeroedHeap + 39 * 88; a < kZeroedHeap + 4096; a += 4) ASSERT_EQ(get32(a), 0u);
}

TEST_F(FadeStripsTest, StripsScatterForSixtyThreeFramesThenEnd) {
    const uint32_t p = spawn(0);
    frame();
    const auto slots = strip_slots(p);
    frame();  // start
    EXPECT_EQ(get8(kFadeBusy), 0u);
    EXPECT_EQ(get16(kFramebufferKeep), 1u);
    EXPECT_EQ(main_handler(p), sym::fade_strips_scatter);
    const auto strip0 = get_bytes(slots[0], 0x50);

    const size_t sin_before = sin_->count();
    frame();
    // Strip 38 turns a whole number of turns: (sin 0, cos 0) = (0, 1).
    EXPECT_EQ(getf(slots[38] + 0x04), 0.0f);
    EXPECT_EQ(getf(slots[38] + 0x08), 1.0f);
    EXPECT_EQ(getf(slots[38] + 0x0C), 1.0f);
    // Strip 1: k = 215, a = 430, b = 322.
    EXPECT_EQ(sin_->call(sin_before).a[0], 430u);
    EXPECT_EQ(sin_->call(sin_before + 1).a[0], 322u);
    EXPECT_EQ(getf(slots[1] + 0x04), static_cast<float>(0.0 + static_cast<double>(sin13(430))));
    EXPECT_EQ(getf(slots[1] + 0x08), static_cast<float>(0.0 + static_cast<double>(cos13(430))));
    EXPECT_EQ(get16(slots[1] + 0x10), static_cast<uint16_t>(static_cast<int32_t>(56.0 * sin13(322))));
    EXPECT_EQ(get16(slots[1] + 0x12), static_cast<uint16_t>(static_cast<int32_t>(4096.0 + 56.0 * cos13(322))));
    EXPECT_EQ(get16(slots[1] + 0x14), static_cast<uint16_t>(static_cast<int32_t>(56.0 * cos13(322))));
    EXPECT_EQ(get8(slots[1] + 0x4B), 252u);
    EXPECT_EQ(get16(p + 0x94), 124u);

    for (int n = 2; n <= 62; n++) {
        frame();
        ASSERT_EQ(used_processes(), 1u) << "scatter frame " << n;
        ASSERT_EQ(get8(slots[20] + 0x4B), 2 * (128 - 2 * n)) << "scatter frame " << n;
        ASSERT_EQ(get16(kFramebufferKeep), 1u);
    }
    EXPECT_EQ(get8(slots[38] + 0x4B), 8u);
    EXPECT_EQ(getf(slots[38] + 0x0C), 62.0f);
    EXPECT_EQ(get_bytes(slots[0], 0x50), strip0);
    frame();
    EXPECT_EQ(get8(slots[38] + 0x4B), 4u);
    EXPECT_EQ(get_bytes(slots[0], 0x50), strip0);
    EXPECT_EQ(used_processes(), 0u);
    EXPECT_EQ(get16(kFramebufferKeep), 0u);
    EXPECT_EQ(free_->count(), 0u);
}

// Without a list buffer nothing is written through address 0 and no strip
// draws a list; the strips still scatter and the fade ends on time.
TEST_F(FadeStripsTest, FadeInWithoutBufferSkipsThePictureWork) {
    heap_fails_ = true;
    const auto low = snapshot({{0x80000000, 0x80001000}});
    const uint32_t p = spawn(0);
    frame();
    expect_only_changed(low, {});
    for (uint32_t s : strip_slots(p)) ASSERT_EQ(get32(s + 0x28), 0u);
    EXPECT_EQ(main_handler(p), sym::fade_strips_start);
    for (int n = 0; n < 64; n++) frame();
    EXPECT_EQ(used_processes(), 0u);
    EXPECT_EQ(get16(kFramebufferKeep), 0u);
}

// A strip object that cannot be made ends the frame; the objects made stay
// and the next frame makes a full set again.
TEST_F(FadeStripsTest, StripObjectRefusedStartsOverNextFrame) {
    int left = 9;
    gate_object_create([&] { return left-- == 0; });
    const uint32_t p = spawn(0);
    frame();
    EXPECT_EQ(objects_of(p).size(), 9u);
    EXPECT_EQ(main_handler(p), sym::fade_strips_init);
    EXPECT_EQ(alloc_->count(), 0u);
    EXPECT_EQ(get8(kFadeBusy), 1u);
    left = 1000;
    frame();
    EXPECT_EQ(objects_of(p).size(), 48u);
    EXPECT_EQ(main_handler(p), sym::fade_strips_start);
    EXPECT_EQ(alloc_->count(), 1u);
}

}  // namespace
