// Runs the three stream decoders over arbitrary bytes and checks what must
// hold for any input, damaged or not:
// - every decoder returns, and the staged decoder finishes within a bounded
//   number of calls;
// - nothing is written below the destination, nor past the most output the
//   input could make (129 bytes per input byte, spread by up to 16 planes);
// - nothing outside the stream is read: two runs whose cartridge bytes after
//   the stream, stale buffer contents and memory after a decode_memory stream
//   differ give the same output and the same result;
// - cartridge reads stay within the stream (one byte more for an odd
//   length) and within the 8 KB buffers.
// Shared by the deterministic corpus test and the libFuzzer target.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace files_check {

class DecoderRig {
public:
    DecoderRig();
    ~DecoderRig();
    DecoderRig(const DecoderRig&) = delete;
    DecoderRig& operator=(const DecoderRig&) = delete;

    // The first input byte chooses the stream's alignment and the staged
    // budget; the rest is the stream. Returns "" when every check holds,
    // otherwise what failed.
    std::string check(std::span<const uint8_t> input);

    // The longest stream check() takes (longer input is cut).
    static constexpr size_t kMaxStream = 256;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace files_check
