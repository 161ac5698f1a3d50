// The compressed stream decoders: tokens, blocks and their alignment,
// multi-plane blocks, chunked cartridge reads, staged decoding over several
// calls, and damaged streams.
#include <gtest/gtest.h>

#include "files_fixture.h"

namespace files_test {
namespace {

using testkit::stream::block_header;
using testkit::stream::StreamBuilder;
namespace sd = game::boot::staged_decode;
namespace si = game::boot::stream_input;

constexpr uint32_t kDest = 0x80200000;
constexpr uint32_t kSource = 0x80180000;
constexpr uint32_t kAt = 0x200000;  // MiniCart's first file offset
constexpr uint32_t kUnlimited = 0xFFFFFFFF;

std::vector<uint8_t> be32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class DecodeTest : public FilesTest {
protected:
    // Puts a stream on the cartridge `rem` bytes past a 16-byte boundary;
    // returns its offset.
    uint32_t place(const std::vector<uint8_t>& stream, uint32_t rem = 0) {
        if (rem != 0) cart.plain_file(1, std::vector<uint8_t>(rem, 0x77));
        cart.stored_file(2, stream, true, 0);
        install();
        EXPECT_EQ(cart.offset(2), kAt + rem);
        return cart.offset(2);
    }
    // Destination filled with a known pattern (byte i = 0xC0 + i % 16).
    void prefill(uint32_t n = 0x400) {
        for (uint32_t i = 0; i < n; i++) put8(kDest + i, static_cast<uint8_t>(0xC0 + i % 16));
    }
    uint32_t memory(const std::vector<uint8_t>& stream) {
        put_bytes(kSource, stream);
        return call(sym::decode_memory, kSource, kDest);
    }
    uint32_t one_shot(uint32_t at, uint32_t len) { return call(sym::decode_stream, at, kDest, len); }
    // Calls decode_staged until it finishes; returns its result and the calls.
    std::pair<uint32_t, int> staged(uint32_t at, uint32_t len, uint32_t budget, uint32_t dest = kDest) {
        put32(sd::budget, budget);
        int calls = 0;
        uint32_t end = 0;
        while (end == 0 && calls < 1000000) {
            end = call(sym::decode_staged, at, dest, len);
            calls++;
        }
        return {end, calls};
    }
    std::vector<std::pair<uint32_t, uint32_t>> scratch_ranges() const {
        return {{sym::stream_input_a, sym::stream_input_b + 0x14},
                {sym::stream_buffer_a, sym::stream_buffer_b + si::buffer_size},
                {sd::call_start_out, sd::out + 4}};
    }
};

struct TokenCase {
    const char* name;
    std::vector<uint8_t> tokens;
    std::vector<uint8_t> expected;
};

std::vector<uint8_t> repeat(size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }

const std::vector<TokenCase>& token_cases() {
    static const std::vector<TokenCase> cases = {
        {"literal run", {0x83, 'a', 'b', 'c'}, {'a', 'b', 'c'}},
        {"token 0x80 is an empty literal run", {0x80, 0x81, 'x'}, {'x'}},
        {"byte run", {0xA5, 7}, repeat(7, 7)},
        {"bit 6 of a byte run is ignored", {0xC5, 7}, repeat(7, 7)},
        {"longest byte run", {0xDF, 0x5A}, repeat(33, 0x5A)},
        {"shortest zero run", {0xE0}, repeat(2, 0)},
        {"longest short zero run", {0xFE}, repeat(32, 0)},
        {"long zero run of 257", {0xFF, 0xFF}, repeat(257, 0)},
        {"long zero run of 2", {0xFF, 0x00}, repeat(2, 0)},
        {"length 33 at distance 1 repeats the last byte", {0x81, 'q', 0x7C, 0x01}, repeat(34, 'q')},
        {"overlapping back-reference", {0x83, 'a', 'b', 'c', 0x0C, 0x03}, {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b'}},
        {"distance 0 copies the byte already there", {0x00, 0x00}, {0xC0, 0xC1}},
        {"distance bits 9-8 come from the token",
         {0x81, 'A', 0xFF, 0xFD, 0x01, 0x00},
         cat({{'A'}, repeat(255, 0), {'A', 0}})},
    };
    return cases;
}

TEST_F(DecodeTest, TokenTableDecodesAlikeInAllThreeDecoders) {
    for (const TokenCase& c : token_cases()) {
        SCOPED_TRACE(c.name);
        const uint32_t n = static_cast<uint32_t>(c.expected.size());
        const auto stream = StreamBuilder(kAt).block(c.tokens).bytes();
        const uint32_t at = place(stream);

        prefill();
        EXPECT_EQ(memory(cat({be32(static_cast<uint32_t>(c.tokens.size() + 4)), c.tokens})), kDest + n);
        EXPECT_EQ(bytes(kDest, n), c.expected);

        prefill();
        EXPECT_EQ(one_shot(at, static_cast<uint32_t>(stream.size())), kDest + n);
        EXPECT_EQ(bytes(kDest, n), c.expected);

        prefill();
        EXPECT_EQ(staged(at, static_cast<uint32_t>(stream.size()), kUnlimited).first, kDest + n);
        EXPECT_EQ(bytes(kDest, n), c.expected);
        EXPECT_EQ(get8(kDest + n), 0xC0 + n % 16) << "wrote past the output";
    }
}

// Blocks of every start alignment, with an empty block among them: the pad
// bytes (0xEE, a zero run if decoded) are skipped.
TEST_F(DecodeTest, BlocksStartOnSixteenByteBoundariesWhateverTheStreamOffset) {
    const std::vector<uint8_t> t1 = {0x83, 'a', 'b', 'c'};
    const std::vector<uint8_t> t2 = {0xA3, 'z', 0x81, '!'};
    const std::vector<uint8_t> expected = {'a', 'b', 'c', 'z', 'z', 'z', 'z', 'z', '!'};
    for (uint32_t rem = 0; rem < 16; rem++) {
        SCOPED_TRACE(rem);
        cart = testkit::MiniCart();
        const auto stream = StreamBuilder(kAt + rem).block({}).block(t1).block(t2).bytes();
        const uint32_t at = place(stream, rem);
        const uint32_t len = static_cast<uint32_t>(stream.size());
        EXPECT_EQ(one_shot(at, len), kDest + expected.size());
        EXPECT_EQ(bytes(kDest, expected.size()), expected);
        fill(kDest, 16, 0);
        EXPECT_EQ(staged(at, len, kUnlimited).first, kDest + expected.size());
        EXPECT_EQ(bytes(kDest, expected.size()), expected);
    }
}

// A block whose last token runs past its nominal end: the pad count is
// taken from the nominal end (byte 6), so the next header is at byte 17.
TEST_F(DecodeTest, PadCountFollowsTheNominalEndNotTheTokens) {
    const auto stream = cat({be32(6), {0x82, 'a', 'b'}, repeat(10, 0xEE), be32(6), {0x81, 'z'}});
    const uint32_t at = place(stream);
    EXPECT_EQ(one_shot(at, static_cast<uint32_t>(stream.size())), kDest + 3);
    EXPECT_EQ(bytes(kDest, 3), (std::vector<uint8_t>{'a', 'b', 'z'}));
}

TEST_F(DecodeTest, CartridgeIsReadInEvenChunksOfAtMostEightKilobytes) {
    for (uint32_t n : {20001u, 4097u}) {
        SCOPED_TRACE(n);
        cart = testkit::MiniCart();
        const auto data = mixed_data(n, n);
        const auto stream = StreamBuilder(kAt).data(data, 0x100).bytes();
        const uint32_t at = place(stream);
        const uint32_t len = static_cast<uint32_t>(stream.size());
        cart.clear_transfers();
        EXPECT_EQ(one_shot(at, len), kDest + n);
        EXPECT_EQ(bytes(kDest, n), data);
        uint32_t next = at;
        for (const auto& t : cart.transfers()) {
            EXPECT_EQ(t.rom, next);
            EXPECT_EQ(t.ram, sym::stream_buffer_a);
            EXPECT_LE(t.size, 0x2000u);
            EXPECT_EQ(t.size % 2, 0u);
            next += t.size;
        }
        EXPECT_EQ(next, at + ((len + 1) & ~1u)) << "an odd stream reads one byte more";
    }
}

TEST_F(DecodeTest, StreamsOfLengthZeroOrOneDecodeNothing) {
    const uint32_t at = place({0x00, 0x00, 0x00, 0x08});
    for (uint32_t len : {0u, 1u}) {
        SCOPED_TRACE(len);
        cart.clear_transfers();
        const auto before = snapshot();
        EXPECT_EQ(one_shot(at, len), kDest);
        expect_only_changed(before, scratch_ranges());
        ASSERT_EQ(cart.transfers().size(), len);  // the first refill reads nothing for an empty stream
        if (len == 1) {
            EXPECT_EQ(cart.transfers()[0].size, 2u);
        }
    }
}

TEST_F(DecodeTest, MultiPlaneBlockInterleavesItsPlanes) {
    prefill();
    const auto stream =
        StreamBuilder(kAt).planes({{0x84, 'a', 'b', 'c', 'd'}, {0x84, '0', '1', '2', '3'}}).block({0x81, 'z'}).bytes();
    const uint32_t at = place(stream);
    EXPECT_EQ(one_shot(at, static_cast<uint32_t>(stream.size())), kDest + 10);
    // The block leaves the output at base + 9: byte 8 keeps what was there.
    EXPECT_EQ(bytes(kDest, 10), (std::vector<uint8_t>{'a', '0', 'b', '1', 'c', '2', 'd', '3', 0xC8, 'z'}));
}

// A back-reference inside a plane counts plane elements: distance 1 repeats
// the plane's previous element, S bytes back.
TEST_F(DecodeTest, PlaneBackReferenceCountsElements) {
    prefill();
    const auto stream = StreamBuilder(kAt).planes({{0x81, 'x', 0x04, 0x01}, {0x81, 'y'}, {0x81, 'z'}}).bytes();
    const uint32_t at = place(stream);
    EXPECT_EQ(one_shot(at, static_cast<uint32_t>(stream.size())), kDest + 5);
    const auto out = bytes(kDest, 10);
    EXPECT_EQ(out, (std::vector<uint8_t>{'x', 'y', 'z', 'x', 0xC4, 0xC5, 'x', 0xC7, 0xC8, 'x'}));
}

TEST_F(DecodeTest, RandomDataRoundTripsThroughTheEncoder) {
    for (size_t n : {size_t{1}, size_t{2}, size_t{31}, size_t{257}, size_t{1023}, size_t{4097}, size_t{20001}}) {
        SCOPED_TRACE(n);
        cart = testkit::MiniCart();
        const auto data = mixed_data(n, static_cast<uint32_t>(n * 7));
        fill(kDest, n + 16, 0xEE);
        EXPECT_EQ(memory(testkit::stream::memory_stream(data)), kDest + n);
        EXPECT_EQ(bytes(kDest, n), data);

        const auto stream = StreamBuilder(kAt).data(data, 0x1F0).bytes();
        const uint32_t at = place(stream);
        fill(kDest, n + 16, 0xEE);
        EXPECT_EQ(one_shot(at, static_cast<uint32_t>(stream.size())), kDest + n);
        EXPECT_EQ(bytes(kDest, n), data);
        fill(kDest, n + 16, 0xEE);
        EXPECT_EQ(staged(at, static_cast<uint32_t>(stream.size()), kUnlimited).first, kDest + n);
        EXPECT_EQ(bytes(kDest, n), data);
    }
}

TEST_F(DecodeTest, RandomDataRoundTripsThroughMultiPlaneBlocks) {
    struct Case {
        size_t n;
        unsigned planes;
    };
    for (Case c : {Case{64, 2}, Case{999, 3}, Case{4096, 16}, Case{1001, 16}}) {
        SCOPED_TRACE(c.n * 100 + c.planes);
        cart = testkit::MiniCart();
        const auto data = mixed_data(c.n, static_cast<uint32_t>(c.n));
        const auto tail = mixed_data(50, 3);
        const auto stream = StreamBuilder(kAt).plane_data(data, c.planes).data(tail).bytes();
        const uint32_t at = place(stream);
        // The output goes on at the last plane's next write position.
        const size_t last_plane_count = (c.n - (c.planes - 1) + c.planes - 1) / c.planes;
        const uint32_t resume = static_cast<uint32_t>((c.planes - 1) + last_plane_count * c.planes);
        EXPECT_EQ(one_shot(at, static_cast<uint32_t>(stream.size())), kDest + resume + tail.size());
        EXPECT_EQ(bytes(kDest, c.n), data);
        EXPECT_EQ(bytes(kDest + resume, tail.size()), tail);
    }
}

// Staged decoding gives the bytes of a one-shot decode, and each call stops
// within one token, one block's pad and one header of its budget.
TEST_F(DecodeTest, StagedDecodingMatchesOneShotForEveryBudget) {
    const auto data = mixed_data(6000, 99);
    const auto stream = StreamBuilder(kAt).data(data, 0x200).bytes();
    const uint32_t at = place(stream);
    const uint32_t len = static_cast<uint32_t>(stream.size());
    const uint32_t end = one_shot(at, len);
    ASSERT_EQ(bytes(kDest, data.size()), data);
    for (uint32_t budget : {1u, 17u, 0x100u, kUnlimited}) {
        SCOPED_TRACE(budget);
        fill(kDest, data.size(), 0);
        put32(sd::budget, budget);
        int calls = 0;
        uint32_t result = 0;
        while (result == 0) {
            const uint32_t before = get32(sym::stream_input_b + si::position);
            result = call(sym::decode_staged, at, kDest, len);
            calls++;
            if (calls > 1 && budget != kUnlimited) {
                EXPECT_LE(get32(sym::stream_input_b + si::position) - before, budget + 1 + 32 + 15 + 4);
            }
            ASSERT_LT(calls, 100000);
        }
        EXPECT_EQ(result, end);
        EXPECT_EQ(bytes(kDest, data.size()), data);
        if (budget != kUnlimited) {
            EXPECT_GT(calls, static_cast<int>(len / (budget + 52)));
        }
        EXPECT_EQ(get8(sd::busy), 0);
    }
}

TEST_F(DecodeTest, StagedBudgetZeroDecodesOneTokenPerCall) {
    prefill();
    const auto stream = StreamBuilder(kAt).block({0x81, 'a', 0x81, 'b'}).block({0x81, 'c'}).bytes();
    const uint32_t at = place(stream);
    const uint32_t len = static_cast<uint32_t>(stream.size());
    put32(sd::budget, 0);
    // The first call reads the first header only.
    EXPECT_EQ(call(sym::decode_staged, at, kDest, len), 0u);
    EXPECT_EQ(get32(sym::stream_input_b + si::position), at + 4);
    EXPECT_EQ(get8(kDest), 0xC0);
    EXPECT_EQ(call(sym::decode_staged, 0x123, kDest, 0), 0u);  // a suspended stream ignores offset and length
    EXPECT_EQ(get8(kDest), 'a');
    EXPECT_EQ(call(sym::decode_staged, at, kDest, len), 0u);  // 'b', the pad and the next header
    EXPECT_EQ(get8(kDest + 1), 'b');
    EXPECT_EQ(get32(sym::stream_input_b + si::position), at + 20);
    EXPECT_EQ(call(sym::decode_staged, at, kDest, len), kDest + 3);
    EXPECT_EQ(bytes(kDest, 4), (std::vector<uint8_t>{'a', 'b', 'c', 0xC3}));
    EXPECT_EQ(get32(sd::call_start_out), kDest + 2);
    // Idle again: the next call starts a new stream from its arguments.
    EXPECT_EQ(call(sym::decode_staged, at, kDest + 0x100, len), 0u);
    EXPECT_EQ(get32(sd::out), kDest + 0x100);
}

struct DamagedCase {
    const char* name;
    std::vector<uint8_t> stream;
    std::vector<uint8_t> expected;  // output up to the returned end
};

// Damaged streams stop where their input or destination ends: nothing past the
// stream is read (buffer A holds literal runs of 'Z' that must not appear)
// and nothing outside the output is written.
TEST_F(DecodeTest, DamagedStreamsStopAtTheirEdges) {
    const std::vector<DamagedCase> cases = {
        {"literal run cut by the stream's end", cat({be32(8), {0x85, 'a', 'b', 'c'}}), {'a', 'b', 'c'}},
        {"back-reference before the destination", cat({be32(8), {0x81, 'a', 0x00, 0x05}}), {'a'}},
        {"block longer than the stream", cat({be32(0x1000), {0x81, 'a'}}), {'a'}},
        {"header cut by the stream's end", cat({be32(6), {0x81, 'a'}, repeat(10, 0xEE), {0x00, 0x00}}), {'a'}},
        {"long zero run without its count", cat({be32(5), {0xFF}}), {}},
        {"byte run without its byte", cat({be32(5), {0xA3}}), {}},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        cart = testkit::MiniCart();
        const uint32_t at = place(c.stream);
        const uint32_t len = static_cast<uint32_t>(c.stream.size());
        const uint32_t n = static_cast<uint32_t>(c.expected.size());
        for (int decoder = 0; decoder < 2; decoder++) {
            for (uint32_t i = 0; i < si::buffer_size; i += 4) {
                put_bytes(sym::stream_buffer_a + i, {0x83, 'Z', 'Z', 'Z'});
                put_bytes(sym::stream_buffer_b + i, {0x83, 'Z', 'Z', 'Z'});
            }
            prefill();
            const auto before = snapshot();
            const uint32_t end = decoder == 0 ? one_shot(at, len) : staged(at, len, kUnlimited).first;
            EXPECT_EQ(end, kDest + n) << "decoder " << decoder;
            EXPECT_EQ(bytes(kDest, n), c.expected) << "decoder " << decoder;
            auto allowed = scratch_ranges();
            allowed.push_back({kDest, kDest + n});
            expect_only_changed(before, allowed);
        }
    }
}

TEST_F(DecodeTest, MultiPlaneBlockCutInsideAPlaneHeaderStops) {
    prefill();
    const auto stream = cat({be32(block_header(6, 2)), {0x81, 'a'}, {0x00}});
    const uint32_t at = place(stream);
    const auto before = snapshot();
    EXPECT_EQ(one_shot(at, static_cast<uint32_t>(stream.size())), kDest + 2);
    EXPECT_EQ(get8(kDest), 'a');
    auto allowed = scratch_ranges();
    allowed.push_back({kDest, kDest + 1});
    expect_only_changed(before, allowed);
}

TEST_F(DecodeTest, MemoryStreamStopsAtItsLengthWord) {
    prefill();
    // The length word ends the stream inside a literal run; the bytes after
    // it, and memory before the destination, are not read.
    const auto before = snapshot();
    EXPECT_EQ(memory(cat({be32(6), {0x83, 'a', 'b', 'c'}})), kDest + 1);
    EXPECT_EQ(get8(kDest), 'a');
    EXPECT_EQ(memory(cat({be32(8), {0x81, 'a', 0x00, 0x02}})), kDest + 1);
    expect_only_changed(before, {{kSource, kSource + 16}, {kDest, kDest + 1}});
}

}  // namespace
}  // namespace files_test
