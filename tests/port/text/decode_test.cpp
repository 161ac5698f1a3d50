// The host decoder of the game's compressed files: every token kind, every
// malformed stream, and agreement with the game's own decoder of the same
// stream format.
#include <gtest/gtest.h>

#include "dirura/memory.h"
#include "qv/text.h"
#include "testkit/guest.h"
#include "testkit/minicart.h"

namespace game::boot {
void decode_memory(uint8_t* rdram, MipsContext* ctx);
}

namespace {

std::vector<uint8_t> stream(std::vector<uint8_t> tokens, int extra_length = 0) {
    const uint32_t total = static_cast<uint32_t>(tokens.size() + 4 + extra_length);
    std::vector<uint8_t> s = {static_cast<uint8_t>(total >> 24), static_cast<uint8_t>(total >> 16),
                              static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(total)};
    s.insert(s.end(), tokens.begin(), tokens.end());
    return s;
}

TEST(DecodeGameFile, TokensDecode) {
    struct Case {
        const char* what;
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;
        std::vector<uint8_t> after = {};  // bytes passed behind the stream
    };
    const std::vector<Case> cases = {
        // At least five bytes are always passed.
        {"header only", stream({}), {}, {0x81}},
        {"empty literal run", stream({0x80, 0x82, 'a', 'b'}), {'a', 'b'}},
        {"byte run", stream({0xA1, 'z'}), {'z', 'z', 'z'}},
        {"zero run", stream({0xE2}), {0, 0, 0, 0}},
        {"long zero run", stream({0xFF, 0x01}), {0, 0, 0}},
        // Copy count 3 at distance 1 repeats the last byte; count 4 at
        // distance 2 repeats the last two.
        {"copy over its own output", stream({0x81, 'x', 0x04, 0x01}), {'x', 'x', 'x', 'x'}},
        {"copy of a pattern", stream({0x82, 'a', 'b', 0x08, 0x02}), {'a', 'b', 'a', 'b', 'a', 'b'}},
        {"bytes past the header's length ignored", stream({0x81, 'q'}), {'q'}, {0x81, 'r', 0xE0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<uint8_t> in = k.in;
        in.insert(in.end(), k.after.begin(), k.after.end());
        std::vector<uint8_t> out = {9, 9};
        ASSERT_TRUE(qv::decode_game_file(in.data(), in.size(), out));
        EXPECT_EQ(out, k.out);
    }
}

TEST(DecodeGameFile, MalformedStreamsFail) {
    std::vector<uint8_t> huge;
    for (int i = 0; i < 0x8000000 / 257 / 16 + 2; i++) huge.insert(huge.end(), {0xFF, 0xFF});
    struct Case {
        const char* what;
        std::vector<uint8_t> in;
        size_t n;  // bytes passed; 0 = all
    };
    const std::vector<Case> cases = {
        {"fewer than five bytes", {0, 0, 0, 4}, 0},
        {"length below four", {0, 0, 0, 3, 0xE0}, 0},
        {"length beyond the bytes passed", stream({0x81, 'a'}, 1), 0},
        {"top bits of the length set", {0x10, 0, 0, 5, 0xE0}, 0},
        {"copy before any output", stream({0x00, 0x01}), 0},
        {"copy reaching before the output", stream({0x81, 'a', 0x00, 0x02}), 0},
        {"copy at distance zero", stream({0x81, 'a', 0x00, 0x00}), 0},
        {"copy cut by the end", stream({0x81, 'a', 0x00}), 0},
        {"literal run past the end", stream({0x83, 'a', 'b'}), 0},
        {"byte run cut by the end", stream({0xA0}), 0},
        {"long zero run cut by the end", stream({0xFF}), 0},
        {"output above 8 MiB", stream(huge), 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<uint8_t> out;
        EXPECT_FALSE(qv::decode_game_file(k.in.data(), k.n ? k.n : k.in.size(), out));
    }
    std::vector<uint8_t> out;
    EXPECT_FALSE(qv::decode_game_file(nullptr, 0, out));
}

// The output is the game's own: the game's decoder of streams held in memory
// reads the same format, and both agree on encoded sample data.
class DecodeGameFileAgainstGame : public testkit::GameTest {};

TEST_F(DecodeGameFileAgainstGame, SameBytesAsTheGamesDecoder) {
    constexpr uint32_t kStreamAt = 0x80100000;
    constexpr uint32_t kDest = 0x80300000;
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const std::vector<uint8_t> data = testkit::sample_data(3000 + seed * 977, seed);
        const std::vector<uint8_t> s = testkit::stream::memory_stream(data);
        std::vector<uint8_t> out;
        ASSERT_TRUE(qv::decode_game_file(s.data(), s.size(), out));
        EXPECT_EQ(out, data);

        put_bytes(kStreamAt, s);
        args({kStreamAt, kDest});
        run(game::boot::decode_memory);
        ASSERT_EQ(v0(), kDest + out.size());
        std::vector<uint8_t> game(out.size());
        dirura::copy_from_guest(rdram(), kDest, game.data(), game.size());
        EXPECT_EQ(game, out);
    }
}

}  // namespace
