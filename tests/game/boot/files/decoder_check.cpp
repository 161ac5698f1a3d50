#include "decoder_check.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "dirura/thread_context.h"
#include "files.h"
#include "game/kit.h"

namespace files_check {

namespace {

namespace gb = game::boot;

constexpr uint32_t kStreamAt = 0x40000;  // cartridge offset of the stream (plus 0..15)
constexpr uint32_t kDest = 0x80200000;
constexpr uint32_t kMemorySource = 0x80180000;
constexpr uint32_t kStackTop = 0x80F00000;
constexpr uint32_t kCanary = 256;
constexpr uint32_t kTrailing = 64;
constexpr uint8_t kAfter = 0x5A;
constexpr uint32_t kBudgets[] = {0, 1, 17, 0x100, 0xFFFFFFFF};

// The cartridge that the fake rom_read serves, and where reads may go.
struct Cart {
    std::vector<uint8_t> image;
    uint32_t lo = 0, hi = 0;
    std::string error;
};
Cart* g_cart = nullptr;

void fake_rom_read(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t rom = static_cast<uint32_t>(ctx->r4);
    const uint32_t ram = static_cast<uint32_t>(ctx->r5);
    const uint32_t size = static_cast<uint32_t>(ctx->r6);
    Cart& c = *g_cart;
    if (c.error.empty()) {
        if (rom < c.lo || uint64_t{rom} + size > c.hi) {
            c.error = "cartridge read outside the stream";
        } else if (size > gb::stream_input::buffer_size ||
                   (ram != sym::stream_buffer_a && ram != sym::stream_buffer_b)) {
            c.error = "cartridge read outside the input buffers";
        }
    }
    if (!c.error.empty()) return;
    for (uint32_t i = 0; i < size; i++) {
        const uint64_t at = uint64_t{rom} + i;
        dirura::mem_w8(rdram, ram + i, at < c.image.size() ? c.image[at] : 0);
    }
}

uint8_t* host(uint8_t* rdram, uint32_t guest) { return rdram + (guest - 0x80000000u); }

}  // namespace

struct DecoderRig::State {
    uint8_t* rdram = nullptr;
    MipsContext ctx;
    Cart cart;
    std::vector<uint8_t> outputs[3];  // each decoder's output in the first run
};

DecoderRig::DecoderRig() : s_(std::make_unique<State>()) {
    s_->rdram = dirura::allocate_guest_memory();
    if (!s_->rdram) throw std::runtime_error("cannot allocate guest memory");
    dirura::reset_lookup_for_tests();
    register_function_override(sym::decode_memory, gb::decode_memory);
    register_function_override(sym::decode_stream, gb::decode_stream);
    register_function_override(sym::decode_stream_next_byte, gb::decode_stream_next_byte);
    register_function_override(sym::decode_stream_refill, gb::decode_stream_refill);
    register_function_override(sym::decode_staged_next_byte, gb::decode_staged_next_byte);
    register_function_override(sym::decode_staged_refill, gb::decode_staged_refill);
    register_function_override(sym::decode_staged, gb::decode_staged);
    register_function_override(sym::rom_read, fake_rom_read);
    g_cart = &s_->cart;
}

DecoderRig::~DecoderRig() {
    g_cart = nullptr;
    dirura::reset_lookup_for_tests();
    dirura::release_guest_memory(s_->rdram);
}

std::string DecoderRig::check(std::span<const uint8_t> input) {
    if (input.empty()) return "";
    uint8_t* rdram = s_->rdram;
    MipsContext* ctx = &s_->ctx;
    Cart& cart = s_->cart;
    const uint8_t choice = input[0];
    const std::span<const uint8_t> stream = input.subspan(1, std::min(input.size() - 1, kMaxStream));
    const uint32_t len = static_cast<uint32_t>(stream.size());
    const uint32_t at = kStreamAt + (choice & 15);
    const uint32_t budget = kBudgets[(choice >> 4) % std::size(kBudgets)];
    // decode_memory reads a length word that may cut the stream short.
    const uint32_t memory_len = 4 + len - std::min<uint32_t>(len, choice >> 6);
    const uint32_t bound = (129u * 16u * (len + 4) + 15u) & ~15u;

    uint32_t ends[3] = {};

    for (int run = 0; run < 2; run++) {
        // Bytes that no decoder may read: cartridge bytes after the stream,
        // stale buffer contents and memory after decode_memory's stream.
        auto garbage = [run](uint32_t i) -> uint8_t {
            return run == 0 ? 0x00 : static_cast<uint8_t>(0x9F ^ (i * 37u) ^ (i >> 3));
        };
        std::vector<uint8_t> stale(gb::stream_input::buffer_size);
        for (uint32_t i = 0; i < stale.size(); i++) stale[i] = garbage(i + 7);
        cart.image.assign(at, 0);
        cart.image.insert(cart.image.end(), stream.begin(), stream.end());
        for (uint32_t i = 0; i < kTrailing; i++) cart.image.push_back(garbage(i));
        cart.lo = at;
        cart.hi = at + ((len + 1) & ~1u);
        cart.error.clear();

        for (int decoder = 0; decoder < 3; decoder++) {
            std::memcpy(host(rdram, sym::stream_buffer_a), stale.data(), stale.size());
            std::memcpy(host(rdram, sym::stream_buffer_b), stale.data(), stale.size());
            // Memory below the destination differs between the runs too: a
            // back-reference reaching into it would show in the output.
            const uint8_t below = run == 0 ? 0xA5 : 0x3C;
            std::memset(host(rdram, kDest - kCanary), below, kCanary);
            std::memset(host(rdram, kDest), 0, bound);
            std::memset(host(rdram, kDest + bound), kAfter, kCanary);
            ctx->reset();
            ctx->r29 = sext32(kStackTop);
            dirura::current_context() = ctx;

            uint32_t end = 0;
            if (decoder == 0) {
                end = game::call(rdram, ctx, sym::decode_stream, at, kDest, len);
            } else if (decoder == 1) {
                dirura::mem_w32(rdram, gb::staged_decode::budget, budget);
                dirura::mem_w8(rdram, gb::staged_decode::busy, 0);
                const uint32_t max_calls = 2 * len + 16;
                uint32_t calls = 0;
                while (end == 0 && calls++ < max_calls) {
                    end = game::call(rdram, ctx, sym::decode_staged, at, kDest, len);
                }
                if (end == 0) return "decode_staged did not finish";
            } else {
                const uint32_t src = kMemorySource;
                dirura::mem_w32(rdram, src, memory_len);
                for (uint32_t i = 0; i + 4 < memory_len; i++) dirura::mem_w8(rdram, src + 4 + i, stream[i]);
                for (uint32_t i = 0; i < kTrailing + 4; i++) dirura::mem_w8(rdram, src + memory_len + i, garbage(i));
                end = game::call(rdram, ctx, sym::decode_memory, src, kDest);
            }
            if (static_cast<uint32_t>(ctx->r29) != kStackTop) return "sp not restored";
            if (!cart.error.empty()) return cart.error;
            static const char* const kNames[] = {"decode_stream", "decode_staged", "decode_memory"};
            const std::string name = kNames[decoder];
            const uint8_t* before = host(rdram, kDest - kCanary);
            const uint8_t* after = host(rdram, kDest + bound);
            for (uint32_t i = 0; i < kCanary; i++) {
                if (before[i] != below) return name + " wrote below its destination";
                if (after[i] != kAfter) return name + " wrote past the most its input can make";
            }
            if (end < kDest || end > kDest + bound) return name + " returned an end outside its output";
            // The second run must give what the first gave.
            std::vector<uint8_t>& first = s_->outputs[decoder];
            if (run == 0) {
                ends[decoder] = end;
                first.assign(host(rdram, kDest), host(rdram, kDest) + bound);
            } else if (end != ends[decoder] || std::memcmp(first.data(), host(rdram, kDest), bound) != 0) {
                return name + " read bytes outside its stream";
            }
        }
    }
    return "";
}

}  // namespace files_check
