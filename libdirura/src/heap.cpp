// Guest heap with power-of-two fragments in 32 segregated bins. All structures
// live in guest memory; links are u32 offsets from the heap's start (0 = none).
#include "dirura/heap.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "dirura/memory.h"

namespace {

constexpr uint32_t kHeaderSize = 160;
constexpr uint32_t kFragmentHeader = 16;
constexpr uint32_t kMinFragment = 32;
constexpr int kBins = 32;

// Heap header words.
constexpr uint32_t kMaskWord = 32;
constexpr uint32_t kCapacityWord = 33;
constexpr uint32_t kAllocatedWord = 34;
constexpr uint32_t kPeakWord = 35;
constexpr uint32_t kLargestWord = 36;
constexpr uint32_t kFailedWord = 37;

// Fragment words.
constexpr uint32_t kNext = 0, kPrev = 1, kSize = 2, kUsed = 3, kNextFree = 4, kPrevFree = 5;

uint32_t g_heap_offset = 0;
bool g_heap_ready = false;

class Heap {
public:
    explicit Heap(uint8_t* rdram) : base_(rdram + g_heap_offset) {}

    uint32_t& hdr(uint32_t word) { return *reinterpret_cast<uint32_t*>(base_ + word * 4); }
    uint32_t& frag(uint32_t off, uint32_t word) { return *reinterpret_cast<uint32_t*>(base_ + off + word * 4); }
    uint8_t* ptr(uint32_t off) { return base_ + off; }
    uint32_t offset_of(const void* p) const { return static_cast<uint32_t>(static_cast<const uint8_t*>(p) - base_); }

    static int bin_of(uint32_t size) { return std::bit_width(size / kMinFragment) - 1; }

    void init(uint32_t size) {
        std::memset(base_, 0, kHeaderSize);
        uint64_t capacity = size - kHeaderSize;
        if (capacity > 0x80000000ull) capacity = 0x80000000ull;
        capacity &= ~uint64_t{kMinFragment - 1};
        hdr(kCapacityWord) = static_cast<uint32_t>(capacity);
        const uint32_t f = kHeaderSize;
        frag(f, kNext) = 0;
        frag(f, kPrev) = 0;
        frag(f, kSize) = static_cast<uint32_t>(capacity);
        frag(f, kUsed) = 0;
        bin_push(f);
    }

    void bin_push(uint32_t f) {
        const int b = bin_of(frag(f, kSize));
        const uint32_t head = hdr(b);
        frag(f, kNextFree) = head;
        frag(f, kPrevFree) = 0;
        if (head) frag(head, kPrevFree) = f;
        hdr(b) = f;
        hdr(kMaskWord) |= 1u << b;
    }

    void bin_take(uint32_t f) {
        const int b = bin_of(frag(f, kSize));
        const uint32_t next = frag(f, kNextFree), prev = frag(f, kPrevFree);
        if (prev) frag(prev, kNextFree) = next;
        if (next) frag(next, kPrevFree) = prev;
        if (hdr(b) == f) hdr(b) = next;
        if (hdr(b) == 0) hdr(kMaskWord) &= ~(1u << b);
    }

    void* alloc(uint32_t n) {
        // A request the heap can never serve leaves it untouched.
        if (n == 0 || n > hdr(kCapacityWord) - kFragmentHeader) return nullptr;
        if (n > hdr(kLargestWord)) hdr(kLargestWord) = n;
        const uint64_t wanted = std::bit_ceil(uint64_t{n} + kFragmentHeader);
        const uint32_t f_size = static_cast<uint32_t>(wanted < kMinFragment ? kMinFragment : wanted);
        // Every fragment of bin log2(f / 32) and above is at least f bytes.
        const int first_bin = bin_of(f_size);
        const uint32_t mask = hdr(kMaskWord) & ~((1u << first_bin) - 1);
        if (mask == 0) {
            hdr(kFailedWord)++;
            return nullptr;
        }
        return take(hdr(std::countr_zero(mask)), f_size);
    }

    void* take(uint32_t f, uint32_t f_size) {
        bin_take(f);
        const uint32_t old_size = frag(f, kSize);
        frag(f, kSize) = f_size;
        if (old_size - f_size >= kMinFragment) {
            const uint32_t rest = f + f_size;
            const uint32_t next = frag(f, kNext);
            frag(rest, kNext) = next;
            frag(rest, kPrev) = f;
            frag(rest, kSize) = old_size - f_size;
            frag(rest, kUsed) = 0;
            if (next) frag(next, kPrev) = rest;
            frag(f, kNext) = rest;
            bin_push(rest);
        } else {
            frag(f, kSize) = old_size;
        }
        frag(f, kUsed) = 1;
        hdr(kAllocatedWord) += frag(f, kSize);
        if (hdr(kAllocatedWord) > hdr(kPeakWord)) hdr(kPeakWord) = hdr(kAllocatedWord);
        return ptr(f + kFragmentHeader);
    }

    // True when f is a live used fragment: aligned, inside the heap, linked
    // consistently with its address-order neighbours.
    bool is_live_block(uint32_t f) {
        const uint32_t end = kHeaderSize + hdr(kCapacityWord);
        if (f < kHeaderSize || f >= end || (f & 15) != 0) return false;
        if (frag(f, kUsed) != 1) return false;
        const uint32_t size = frag(f, kSize);
        if (size < kMinFragment || size > end - f) return false;
        const uint32_t next = frag(f, kNext), prev = frag(f, kPrev);
        if (next ? (next != f + size || frag(next, kPrev) != f) : f + size != end) return false;
        if (prev ? (prev >= f || frag(prev, kNext) != f) : f != kHeaderSize) return false;
        return true;
    }

    bool free(void* block) {
        const uint32_t f = offset_of(block) - kFragmentHeader;
        if (!is_live_block(f)) return false;
        frag(f, kUsed) = 0;
        hdr(kAllocatedWord) -= frag(f, kSize);
        uint32_t merged = f;
        const uint32_t prev = frag(f, kPrev);
        const uint32_t next = frag(f, kNext);
        if (prev && frag(prev, kUsed) == 0) {
            bin_take(prev);
            absorb(prev, f);
            const uint32_t after = frag(prev, kNext);
            if (after && frag(after, kUsed) == 0) {
                bin_take(after);
                absorb(prev, after);
            }
            merged = prev;
        } else if (next && frag(next, kUsed) == 0) {
            bin_take(next);
            absorb(f, next);
        }
        bin_push(merged);
        return true;
    }

    // Grows a by its address-order successor b.
    void absorb(uint32_t a, uint32_t b) {
        frag(a, kSize) += frag(b, kSize);
        const uint32_t next = frag(b, kNext);
        frag(a, kNext) = next;
        if (next) frag(next, kPrev) = a;
        frag(b, kSize) = 0;
    }

private:
    uint8_t* base_;
};

}  // namespace

void init_heap(uint8_t* rdram, uint32_t address) {
    const uint32_t offset = ((address + 15u) & ~15u) - 0x80000000u;
    g_heap_offset = offset;
    const uint64_t size = dirura::kGuestMemorySize - offset;
    std::printf("Initializing dirura heap at offset 0x%08X with size 0x%08X\n", offset, static_cast<uint32_t>(size));
    g_heap_ready = false;
    if ((offset & 15) != 0 || size < 192 || offset >= dirura::kGuestMemorySize) return;
    Heap(rdram).init(static_cast<uint32_t>(size));
    g_heap_ready = true;
}

void* heap_alloc(uint8_t* rdram, uint32_t size) {
    if (!g_heap_ready) return nullptr;
    return Heap(rdram).alloc(size);
}

bool heap_free(uint8_t* rdram, void* block) {
    if (!block) return true;
    if (g_heap_ready) {
        uint8_t* start = rdram + g_heap_offset;
        if (static_cast<uint8_t*>(block) >= start + kHeaderSize + kFragmentHeader &&
            static_cast<uint8_t*>(block) < rdram + dirura::kGuestMemorySize && Heap(rdram).free(block)) {
            return true;
        }
    }
    std::fprintf(stderr, "[HEAP] free of 0x%08X refused: not a live block of the guest heap\n",
                 static_cast<uint32_t>(static_cast<uint8_t*>(block) - rdram) + 0x80000000u);
    return false;
}

GuestHeapStats heap_stats(uint8_t* rdram) {
    if (!g_heap_ready) return {};
    Heap h(rdram);
    return {h.hdr(kCapacityWord), h.hdr(kAllocatedWord), h.hdr(kPeakWord), h.hdr(kLargestWord), h.hdr(kFailedWord)};
}

uint32_t heap_offset() { return g_heap_offset; }

void dirura_alloc(uint8_t* rdram, MipsContext* ctx) {
    void* block = heap_alloc(rdram, static_cast<uint32_t>(ctx->r4));
    ctx->r2 = block ? sext32(static_cast<uint32_t>(static_cast<uint8_t*>(block) - rdram) + 0x80000000u) : 0;
}

void dirura_free(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t a = static_cast<uint32_t>(ctx->r4);
    if (a == 0) return;
    heap_free(rdram, rdram + translate_address(sext32(a)));
}
