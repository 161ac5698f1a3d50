// Animation keys read from a synthetic cartridge through the whole chain: the
// model table, the animation header, the frame position of the request, the
// game's file table and the cartridge read with its busy byte.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"
#include "testkit/minicart.h"

namespace {

using game::f32_bits;
using game::GuestCall;

constexpr uint32_t kRomRead = sym::rom_read;
constexpr uint32_t kAnimFetchPartKey = sym::anim_fetch_part_key;
constexpr uint32_t kAnimLastFrame = sym::anim_last_frame;
constexpr uint32_t kCartBusy = sym::cart_busy_flag;

constexpr uint16_t kFile = 40;
constexpr uint32_t kKeyOffset = 0x40;  // of the animation's keys in its file
constexpr uint32_t kParts = 10;
constexpr uint32_t kFrames = 11;    // stored key frames
constexpr uint16_t kDuration = 21;  // frames of the animation

class AnimKeysCartTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
    // A file of two-group keys: part p of frame f holds angles (100f + p, -p, 7)
    // and scales (0x0100 + 0x10 p, 0x0080, -0x0200).
    void build(uint8_t groups) {
        std::vector<uint8_t> file(kKeyOffset + 6 * groups * kParts * kFrames, 0xEE);
        auto be16 = [&](size_t at, int v) {
            file[at] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
            file[at + 1] = static_cast<uint8_t>(v);
        };
        for (uint32_t f = 0; f < kFrames; f++) {
            for (uint32_t p = 0; p < kParts; p++) {
                const size_t at = kKeyOffset + 6 * groups * (p + kParts * f);
                be16(at, static_cast<int>(100 * f + p));
                be16(at + 2, -static_cast<int>(p));
                be16(at + 4, 7);
                if (groups == 2) {
                    be16(at + 6, static_cast<int>(0x100 + 0x10 * p));
                    be16(at + 8, 0x80);
                    be16(at + 10, -0x200);
                }
            }
        }
        cart.plain_file(kFile, file);
        cart.install(rdram());
        fake(kRomRead).does([this](uint8_t* r, MipsContext* c) {
            busy_during_reads.push_back(dirura::mem_u8(r, kCartBusy));
            cart.serve_rom_read(r, c);
        });
        // Model 2: its file id, and animation 3's header.
        const uint32_t record = 0x80390000, file_id = 0x80390100, list = 0x80390200, header = 0x80390300;
        put32(sym::model_table + 4 * (2 - 1), record);
        put32(record + 0, file_id);
        put32(record + 4, list);
        put16(file_id, kFile);
        put32(list + 4 * 3, header);
        put32(header + 0x00, kKeyOffset);
        put16(header + 0x08, kFrames);
        put16(header + 0x0A, kDuration);
        put8(header + 0x0C, kParts);
        put8(header + 0x0D, groups);
    }
    // anim_fetch_part_key of part `part` for a request at `time` frames, speed 1.
    void fetch(uint32_t time, uint32_t part, uint32_t out) {
        GuestCall c(rdram(), ctx());
        c.a(0, 0x00020003).a(1, time << 16).a(2, f32_bits(1.0f)).a(3, part).stack(4, out).call(kAnimFetchPartKey);
    }
    testkit::MiniCart cart;
    std::vector<uint32_t> busy_during_reads;
};

TEST_F(AnimKeysCartTest, PartKeyFromTheCartridge) {
    build(2);
    const uint32_t out = 0x80398000;
    put16(out + 6, 0xABCD);  // not written
    // Time 7 of 20 over key frames 0 .. 10: position 3.5, frame 3.
    fetch(7, 2, out);
    ASSERT_EQ(cart.transfers().size(), 1u);
    EXPECT_EQ(cart.transfers()[0].rom, cart.offset(kFile) + kKeyOffset + 6 * 2 * (2 + kParts * 3));
    EXPECT_EQ(cart.transfers()[0].size, 12u);
    EXPECT_EQ(static_cast<int16_t>(get16(out + 0)), 302);
    EXPECT_EQ(static_cast<int16_t>(get16(out + 2)), -2);
    EXPECT_EQ(static_cast<int16_t>(get16(out + 4)), 7);
    EXPECT_EQ(get16(out + 6), 0xABCDu);
    EXPECT_EQ(getf(out + 8), 1.125f);
    EXPECT_EQ(getf(out + 12), 0.5f);
    EXPECT_EQ(getf(out + 16), -2.0f);
    EXPECT_EQ(busy_during_reads, (std::vector<uint32_t>{1}));
    EXPECT_EQ(get8(kCartBusy), 0u);

    // The last frame: time 20 gives key frame 10.
    fetch(20, 9, out);
    EXPECT_EQ(static_cast<int16_t>(get16(out + 0)), 1009);
    EXPECT_EQ(get8(kCartBusy), 0u);
}

TEST_F(AnimKeysCartTest, OneGroupReadsSixBytesAndUnitScales) {
    build(1);
    const uint32_t out = 0x80398000;
    fetch(0, 4, out);
    ASSERT_EQ(cart.transfers().size(), 1u);
    EXPECT_EQ(cart.transfers()[0].rom, cart.offset(kFile) + kKeyOffset + 6 * 4);
    EXPECT_EQ(cart.transfers()[0].size, 6u);
    EXPECT_EQ(static_cast<int16_t>(get16(out + 0)), 4);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(out + 8 + 4 * i), 1.0f);
}

TEST_F(AnimKeysCartTest, LastFrameFromTheHeader) {
    build(2);
    const uint32_t request = 0x80399000;
    put32(request, 0x00020003);
    for (const auto& [speed, last] : std::vector<std::pair<float, uint32_t>>{{1.0f, 20}, {1.5f, 31}, {0.5f, 10}}) {
        putf(request + 8, speed);
        args({request});
        run_at(kAnimLastFrame);
        EXPECT_EQ(v0(), last) << speed;
    }
}

}  // namespace
