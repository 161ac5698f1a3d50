// The decoders' bounds on a fixed random corpus: random bytes, and valid
// streams made by the test encoder then damaged (bytes flipped, cut short,
// block headers rewritten). Runs under any compiler; the libFuzzer target
// runs the same checks on inputs of its own.
#include <gtest/gtest.h>

#include <random>

#include "decoder_check.h"
#include "files_fixture.h"

namespace files_test {
namespace {

using testkit::stream::StreamBuilder;

std::string hex(std::span<const uint8_t> v) {
    std::string s;
    char buf[4];
    for (uint8_t b : v) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        s += buf;
    }
    return s;
}

std::vector<uint8_t> damaged_stream(std::mt19937& rng, uint32_t at) {
    const auto data = mixed_data(1 + rng() % 600, rng());
    StreamBuilder b(at, static_cast<uint8_t>(rng()));
    if (rng() % 3 == 0) {
        b.plane_data(std::span(data).first(data.size() / 2), 2 + rng() % 15);
        b.data(std::span(data).subspan(data.size() / 2), 16 + rng() % 200);
    } else {
        b.data(data, 16 + rng() % 200);
    }
    std::vector<uint8_t> s = b.bytes();
    switch (rng() % 4) {
        case 0:  // flipped bytes
            for (int k = 1 + rng() % 4; k > 0 && !s.empty(); k--)
                s[rng() % s.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
            break;
        case 1:  // cut short
            s.resize(rng() % (s.size() + 1));
            break;
        case 2:  // a header word overwritten at a 16-byte boundary
            if (s.size() >= 20) {
                const size_t i = (rng() % (s.size() / 16)) * 16 + (16 - at % 16) % 16;
                for (size_t k = 0; k < 4 && i + k < s.size(); k++) s[i + k] = static_cast<uint8_t>(rng());
            }
            break;
        default:  // valid
            break;
    }
    return s;
}

TEST(DecoderCorpus, RandomAndDamagedStreamsStayWithinTheirBounds) {
    files_check::DecoderRig rig;
    std::mt19937 rng(20240611);
    for (int i = 0; i < 1500; i++) {
        const uint8_t choice = static_cast<uint8_t>(rng());
        std::vector<uint8_t> input{choice};
        if (i % 3 == 0) {
            const size_t n = rng() % 300;
            for (size_t k = 0; k < n; k++) input.push_back(static_cast<uint8_t>(rng()));
        } else {
            const auto s = damaged_stream(rng, 0x40000 + (choice & 15));
            input.insert(input.end(), s.begin(), s.end());
        }
        const std::string failure = rig.check(input);
        ASSERT_EQ(failure, "") << "input " << i << ": " << hex(input);
    }
}

}  // namespace
}  // namespace files_test
