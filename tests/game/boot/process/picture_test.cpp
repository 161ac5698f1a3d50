// The picture decoder on hand-built streams, checked pixel by pixel, and on
// streams that lie about their contents.
#include <gtest/gtest.h>

#include <random>

#include "boot/engine/frame.h"
#include "boot/process/picture.h"
#include "boot_fixture.h"
#include "picture_stream.h"

namespace boot_process_test {
namespace {

namespace ph = game::boot::pic_header;
namespace ps = game::boot::pic_state;

constexpr uint32_t kStream = 0x80200000;
constexpr uint32_t kHeader = 0x80210000;
constexpr uint32_t kDest = 0x80220000;
constexpr uint32_t kNoKey = game::boot::kPicNoKey;

class PictureTest : public BootFixture {
protected:
    void SetUp() override {
        BootFixture::SetUp();
        const char digits[] = "0123456789ABCDEF";
        for (int i = 0; i < 16; i++) put8(sym::pic_hex_digits + i, static_cast<uint8_t>(digits[i]));
        expanded_ = &fake(sym::memory_is_expanded).returns(0);
        heap_free_ = &fake(kHeapFree);
    }
    void open(const PictureStream& s) {
        put_bytes(kStream, s.bytes());
        EXPECT_EQ(call(sym::pic_open, {kStream, kHeader}), kHeader);
    }
    void decode(const PictureStream& s, uint32_t dest = kDest) {
        open(s);
        EXPECT_EQ(call(sym::pic_decode, {kStream, dest, kHeader}), kHeader);
    }
    uint32_t h(uint32_t field) const { return get32(kHeader + field); }
    std::vector<uint16_t> pixels16(uint32_t n, uint32_t dest = kDest) const {
        std::vector<uint16_t> out;
        for (uint32_t i = 0; i < n; i++) out.push_back(get16(dest + 2 * i));
        return out;
    }
    // The ranges a decode may write besides its destination: the header,
    // the module state, the heap (the marks) and the stack.
    std::vector<std::pair<uint32_t, uint32_t>> decoder_state(uint32_t dest, uint32_t size) const {
        return {{dest, dest + size},
                {kHeader, kHeader + ph::record_size},
                {sym::pic_bits_left, sym::pic_bits_left + 4},
                {sym::pic_current_byte, sym::pic_current_byte + 4},
                {sym::pic_width, sym::pic_next_byte + 4},
                {kHeapBase, heap_limit_}};
    }
    testkit::Fake* expanded_ = nullptr;
    testkit::Fake* heap_free_ = nullptr;
};

TEST_F(PictureTest, HeaderGivesKindSizeAndKeyColour) {
    struct Case {
        const char* comment;
        const char* filler;
        uint32_t type, depth, w, h;
        uint32_t kind, size, key;
    };
    const Case cases[] = {
        {"", "", 0, 16, 3, 2, 0, 12, kNoKey},
        {"1F3E", "", 0, 15, 5, 5, 0, 50, 0x1F3E},
        {"1F3Exyz", "pad", 0, 8, 3, 3, 1, 528, 0x1F3E},  // further comment bytes skipped
        {"12\x1A"
         "ab",
         "zz", 0, 8, 4, 2, 1, 520, kNoKey},  // short comment: its 0x1A counts as a digit
        {"g123", "", 0, 4, 4, 2, 1, 40, kNoKey},
        {"1f3e", "", 0, 16, 1, 1, 0, 2, kNoKey},  // lower case is not in the digit table
        {"", "", 0, 4, 3, 100, 1, 232, kNoKey},   // odd 4-bit rows are padded, and the size covers them
        {"", "", 4, 8, 3, 2, 2, 8, kNoKey},
        {"", "", 4, 4, 3, 2, 2, 4, kNoKey},
        {"", "", 4, 16, 3, 1, 2, 8, kNoKey},
        {"", "", 0, 7, 2, 2, 1, 8, kNoKey},
    };
    for (const auto& c : cases) {
        open(PictureStream(c.comment, c.type, c.depth, c.w, c.h, c.filler));
        SCOPED_TRACE(std::string(c.comment) + " depth " + std::to_string(c.depth));
        EXPECT_EQ(h(ph::width), c.w);
        EXPECT_EQ(h(ph::height), c.h);
        EXPECT_EQ(h(ph::depth), c.depth);
        EXPECT_EQ(h(ph::kind), c.kind);
        EXPECT_EQ(h(ph::size), c.size);
        EXPECT_EQ(h(ph::key), c.key);
        EXPECT_EQ(h(ph::stream), kStream);
        EXPECT_EQ(h(ph::pixels), 0u);
        EXPECT_EQ(h(ph::palette), 0u);
    }
}

TEST_F(PictureTest, SingleRunLeavesEverythingButTheLastPixelAtColourZero) {
    PictureStream s("", 0, 16, 4, 2);
    s.length(8).new_colour(stream16(3, 5, 7, 1), 16).no_chain().length(1);
    decode(s);
    const uint16_t c = rgba(3, 5, 7, 1);
    EXPECT_EQ(pixels16(8), (std::vector<uint16_t>{0, 0, 0, 0, 0, 0, 0, c}));
    EXPECT_EQ(h(ph::pixels), kDest);
    EXPECT_EQ(h(ph::store), sym::pic_put16);
    EXPECT_EQ(h(ph::fetch), sym::pic_get16);
    // The marks came from the heap and went back.
    EXPECT_EQ(heap_free_->count(), 1u);
}

TEST_F(PictureTest, RunsColourPointsCacheHitsAndChainsOfADirectColourPicture) {
    const uint32_t C = stream16(31, 0, 0, 1), D = stream16(0, 31, 0, 1);
    PictureStream s("", 0, 16, 6, 6);
    s.length(9).new_colour(C, 16).chain().move(0).move(1).move(-1).move(2).move(-2).end();
    s.length(8).new_colour(D, 16).no_chain();  // p = 16
    s.length(7).cached(2).no_chain();          // p = 23, the head entry
    s.length(5).cached(2).no_chain();          // p = 28
    s.length(8);                               // p = 36: the end
    decode(s);
    const uint16_t c = rgba(31, 0, 0, 1), d = rgba(0, 31, 0, 1), z = 0;
    const std::vector<uint16_t> want{z, z, z, z, z, z,   //
                                     z, z, c, c, c, c,   // (2,1) starts the chain
                                     c, c, c, c, d, d,   // chain (2,2), point (4,2)
                                     d, d, d, c, c, d,   // chain (3,3), point (5,3)
                                     d, d, c, c, d, d,   // chain (2,4), point (4,4)
                                     d, d, d, d, c, c};  // chain (4,5); the move to (2,6) leaves the picture
    EXPECT_EQ(pixels16(36), want);
    EXPECT_EQ(get32(sym::pic_cache_head), 2u);
}

TEST_F(PictureTest, ColourCacheIsMostRecentlyUsedFirst) {
    call(sym::pic_cache_init);
    // Entries 1..127 then 0 take the first 128 colours.
    for (uint32_t v = 0; v < 128; v++)
        EXPECT_EQ(call(sym::pic_cache_add, {stream16(v % 32, 0, 0, 0), 16}), (v % 32) << 1);
    EXPECT_EQ(get32(sym::pic_cache_head), 0u);
    // A hit on the head changes nothing.
    const auto ring = get_bytes(sym::pic_cache, 128 * 6);
    EXPECT_EQ(call(sym::pic_cache_get, {0, 16}), (127u % 32) << 1);
    EXPECT_EQ(get_bytes(sym::pic_cache, 128 * 6), ring);
    // A hit elsewhere makes that entry the head; the next new colour then
    // replaces the least recently used entry (1, the first one filled).
    EXPECT_EQ(call(sym::pic_cache_get, {5, 16}), (4u % 32) << 1);
    EXPECT_EQ(get32(sym::pic_cache_head), 5u);
    call(sym::pic_cache_add, {stream16(0, 0, 9, 0), 16});
    EXPECT_EQ(get32(sym::pic_cache_head), 1u);
    EXPECT_EQ(get16(sym::pic_cache + 6 * 1), 9u << 11);
    EXPECT_EQ(call(sym::pic_cache_get, {5, 16}), (4u % 32) << 1);  // still cached
    // Depth 15 keeps the colour halved and hands it back doubled.
    call(sym::pic_cache_init);
    EXPECT_EQ(call(sym::pic_cache_add, {stream15(31, 0, 0), 15}), 31u << 1);
    EXPECT_EQ(get16(sym::pic_cache + 6 * 1), 31u);
    EXPECT_EQ(call(sym::pic_cache_get, {1, 15}), 31u << 1);
}

TEST_F(PictureTest, IndexedPictureWithPaletteAndKeyColour) {
    PictureStream s("F800", 0, 8, 3, 2);
    for (uint32_t i = 0; i < 256; i++) {
        if (i == 1) {
            s.palette_entry(31, 0, 0, 1);  // 0xF801: the key colour once bit 0 is dropped
        } else if (i == 2) {
            s.palette_entry(0, 31, 0, 1);
        } else {
            s.palette_entry((i * 7) % 32, i % 32, (i * 3) % 32, i & 1);
        }
    }
    s.length(1).index(2, 8).no_chain();             // p = 0
    s.length(2).index(1, 8).chain().move(0).end();  // p = 2, chain to (2,1)
    s.length(2).index(7, 8).no_chain();             // p = 4
    s.length(2);                                    // p = 6: the end
    put_bytes(kStream, s.bytes());
    const auto before = snapshot();
    decode(s);
    EXPECT_EQ(h(ph::size), 520u);
    EXPECT_EQ(get_bytes(kDest, 6), (std::vector<uint8_t>{2, 2, 1, 1, 7, 1}));
    const uint32_t pal = h(ph::palette);
    EXPECT_EQ(pal, kDest + 8);
    EXPECT_EQ(get16(pal + 2 * 1), 0xF800u);
    EXPECT_EQ(get16(pal + 2 * 2), 0x07C1u);
    EXPECT_EQ(get16(pal + 2 * 3), 0xA8D3u);
    for (uint32_t i = 3; i < 256; i++) {
        ASSERT_EQ(get16(pal + 2 * i), rgba((i * 7) % 32, i % 32, (i * 3) % 32, i & 1)) << i;
    }
    expect_only_changed(before, decoder_state(kDest, 520));
}

TEST_F(PictureTest, FourBitOddWidthRowsArePaddedAndThePadNibbleIsNeverStored) {
    PictureStream s("", 0, 4, 3, 2);
    for (uint32_t i = 0; i < 16; i++) s.palette_entry(i, 31 - i, i / 2, 1);
    s.length(1).index(0xA, 4).no_chain();              // (0,0)
    s.length(1).index(0x3, 4).no_chain();              // (1,0)
    s.length(1).index(0x5, 4).chain().move(-1).end();  // (2,0), chain to (1,1)
    s.length(1).index(0xC, 4).no_chain();              // (0,1)
    s.length(3);                                       // p = 6
    put_bytes(kStream, s.bytes());
    const auto before = snapshot();
    decode(s);
    EXPECT_EQ(get_bytes(kDest, 4), (std::vector<uint8_t>{0xA3, 0x50, 0xC5, 0x50}));
    EXPECT_EQ(h(ph::palette), kDest + 8);
    for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(get16(kDest + 8 + 2 * i), rgba(i, 31 - i, i / 2, 1));
    EXPECT_EQ(h(ph::size), 40u);
    expect_only_changed(before, decoder_state(kDest, 40));
}

TEST_F(PictureTest, DirectPictureRunsAdoptChainColoursAndTheKeyClearsPixels) {
    const uint32_t A = stream15(31, 0, 0), B = stream15(0, 31, 0), K = stream15(0, 0, 31);
    PictureStream s("F800", 0, 15, 4, 3);
    s.length(1).new_colour(A, 15).chain().move(0).move(1).end();  // (0,0); chain (0,1), (1,2)
    s.length(3).new_colour(B, 15).no_chain();                     // run (1,0) (2,0); point (3,0)
    s.length(2).new_colour(K, 15).no_chain();                     // run (0,1) adopts A; point (1,1)
    s.length(2).cached(1).no_chain();                             // run (2,1); point (3,1) = A
    s.length(1).cached(2).no_chain();                             // point (0,2) = B
    s.length(2).new_colour(B, 15).no_chain();                     // run (1,2) keeps A; point (2,2)
    s.length(2);                                                  // run (3,2), then the end
    decode(s);
    const uint16_t a = rgba(31, 0, 0, 1), b = rgba(0, 31, 0, 1);
    EXPECT_EQ(pixels16(12), (std::vector<uint16_t>{a, a, a, b,  //
                                                   a, 0, 0, a,  // K pixels cleared by the key
                                                   b, a, b, b}));
    EXPECT_EQ(h(ph::store), sym::pic_put15);
    EXPECT_EQ(heap_free_->count(), 0u);  // no marks for depth 15
}

TEST_F(PictureTest, PlainIndexedPictureReadsNoPalette) {
    PictureStream s("", 4, 8, 2, 1);
    s.length(1).index(5, 8).no_chain().length(1).index(9, 8).no_chain().length(1);
    decode(s);
    EXPECT_EQ(get_bytes(kDest, 2), (std::vector<uint8_t>{5, 9}));
    EXPECT_EQ(h(ph::palette), 0u);
    EXPECT_EQ(h(ph::size), 2u);
}

TEST_F(PictureTest, UnknownDepthLeavesTheDestinationUntouched) {
    PictureStream s("", 0, 12, 4, 4);
    s.length(1).index(5, 8);
    open(s);
    const auto before = snapshot();
    call(sym::pic_decode, {kStream, kDest, kHeader});
    expect_only_changed(before, {});
}

TEST_F(PictureTest, WithoutHeapTheMarksBorrowAFrameBufferOrTheDecodeIsRefused) {
    PictureStream s("", 0, 16, 4, 1);
    s.length(2).new_colour(stream16(1, 2, 3, 1), 16).no_chain().length(3);
    heap_limit_ = heap_next_;  // the heap is full
    open(s);
    const auto before = snapshot();
    call(sym::pic_decode, {kStream, kDest, kHeader});
    expect_only_changed(before, {{kHeader, kHeader + ph::record_size}, {sym::pic_width, sym::pic_next_byte + 4}});
    EXPECT_EQ(get16(kDest + 2), 0u);

    struct Case {
        uint16_t buffer_number;
        uint32_t expanded;
        uint32_t scratch;
    };
    for (const Case& c : {Case{0, 0, 0x8038F800 + 0x25800}, Case{2, 0, 0x8038F800}, Case{0, 1, 0x80500000}}) {
        put16(sym::frame_hold_word, 1);
        put16(game::boot::frame::kScratchFrameIndex, c.buffer_number);
        expanded_->returns(c.expanded);
        put32(c.scratch, 0xFFFFFFFF);  // cleared before use
        decode(s);
        EXPECT_EQ(pixels16(4), (std::vector<uint16_t>{0, rgba(1, 2, 3, 1), rgba(1, 2, 3, 1), rgba(1, 2, 3, 1)}));
        EXPECT_EQ(get32(sym::pic_marks), c.scratch);
        EXPECT_EQ(get8(c.scratch), 0x03u);  // pixels 0 and 1 marked
        EXPECT_EQ(heap_free_->count(), 0u);
    }
}

TEST_F(PictureTest, HeadersThatNeverEndOrClaimHugeSizesAreRefused) {
    // No 0x1A after the comment.
    std::vector<uint8_t> endless{'P', 'I', 'C', '1', '2', '3', '4'};
    put_bytes(kStream, endless);
    const auto before = snapshot();
    call(sym::pic_open, {kStream, kHeader});
    call(sym::pic_decode, {kStream, kDest, kHeader});
    EXPECT_EQ(h(ph::size), 0u);
    EXPECT_EQ(h(ph::depth), 0u);
    expect_only_changed(before, {{kHeader, kHeader + ph::record_size},
                                 {sym::pic_bits_left, sym::pic_bits_left + 4},
                                 {sym::pic_current_byte, sym::pic_current_byte + 4},
                                 {sym::pic_width, sym::pic_next_byte + 4}});

    PictureStream huge("", 0, 16, 65535, 65535);
    huge.length(1).new_colour(1, 16);
    open(huge);
    EXPECT_EQ(h(ph::size), 0u);
    const auto before_huge = snapshot();
    call(sym::pic_decode, {kStream, kDest, kHeader});
    expect_only_changed(before_huge, {});
}

TEST_F(PictureTest, LengthCodeBeyondThePictureEndsIt) {
    // 296 one bits make a length whose sum would wrap the position around to
    // a negative pixel; the decode ends instead of walking back up to the end.
    PictureStream s("", 4, 8, 65, 50);
    for (int i = 0; i < 37; i++) s.byte(0xFF);
    s.byte(0x34).byte(0x33);
    put_bytes(kStream, s.bytes());
    const auto before = snapshot();
    decode(s);
    expect_only_changed(before, decoder_state(kDest, h(ph::size)));
    EXPECT_EQ(get8(kDest), 0u);
}

// Streams that lie: random dimensions, depths, comments and payloads. Every
// decode must keep its writes inside the destination size it reported (plus
// its own state), whatever the bits say.
TEST_F(PictureTest, RandomStreamsNeverWriteOutsideTheirDestination) {
    std::mt19937 rng(2024);
    const uint32_t depths[] = {4, 8, 15, 16, 16, 15, 8, 4, 3, 0};
    for (int iteration = 0; iteration < 300; iteration++) {
        SCOPED_TRACE(iteration);
        const uint32_t depth = depths[rng() % std::size(depths)];
        const uint32_t type = rng() % 4 == 0 ? 4 : rng() % 16;
        const uint32_t w = rng() % 8 == 0 ? 0 : rng() % 40;
        const uint32_t hh = rng() % 8 == 0 ? 0 : rng() % 40;
        std::string comment = rng() % 2 ? "" : "7C0";
        if (!comment.empty()) comment += "0123456789ABCDEF"[rng() % 16];
        PictureStream s(comment, type, depth, w, hh);
        const int payload = static_cast<int>(rng() % 300);
        const int style = static_cast<int>(rng() % 3);
        for (int i = 0; i < payload; i++) {
            s.byte(style == 0 ? static_cast<uint8_t>(rng()) : style == 1 ? 0xFF : static_cast<uint8_t>(rng() & 0x6F));
        }
        // Clean stream memory and destination between cases.
        dirura::fill_guest(rdram(), kStream, 0, 0x1000);
        dirura::fill_guest(rdram(), kDest, 0, 0x10000);
        const uint32_t dest = kDest + (rng() % 4 == 0 ? 2 * (rng() % 4) : 0);
        open(s);
        const uint32_t size = h(ph::size);
        const auto before = snapshot();
        call(sym::pic_decode, {kStream, dest, kHeader});
        expect_only_changed(before, decoder_state(dest, size));
        heap_next_ = kHeapBase;  // every mark set went back to the heap
    }
}

}  // namespace
}  // namespace boot_process_test
