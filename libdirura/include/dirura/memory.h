// Guest memory: the console's RDRAM as one block of host memory.
//
// KSEG0 and KSEG1 addresses (0x80000000..0xBFFFFFFF) map linearly to offsets
// 0..0x3FFFFFFF of the block. Guest words are stored as host-order 32-bit values
// at their offsets: a guest byte at address a lies at offset (a ^ 3) and a
// half-word at (a ^ 2), relative to the translated word.
#pragma once

#include <cstdint>
#include <cstring>

#include "dirura/context.h"
#include "dirura/float_bits.h"

namespace dirura {

// Sizes of the guest memory block.
inline constexpr uint64_t kGuestReserveSize = 0x100000000ull;  // address space
inline constexpr uint64_t kGuestMemorySize = 0x40000000ull;    // readable and writable
// Offset that absorbs stray accesses.
inline constexpr uint64_t kStrayOffset = 0xFFFFF0;

// The armed data-watch window: offsets [low, high) of the guest memory block.
struct WatchWindow {
    bool armed = false;
    uint32_t low = 0;
    uint32_t high = 0;
};
extern WatchWindow g_watch_window;

// The console's 8 MiB of RDRAM as KSEG0 addresses: [kRdramBase, kRdramEnd).
inline constexpr uint32_t kRdramBase = 0x80000000u;
inline constexpr uint32_t kRdramEnd = 0x80800000u;

// True when the `size` bytes from a KSEG0 address lie within the console's
// 8 MiB of RDRAM.
constexpr bool in_rdram(uint64_t address, uint64_t size = 1) {
    return address >= kRdramBase && address + size <= kRdramEnd;
}

// True when a 32-bit guest address maps to guest memory: KSEG0 and KSEG1
// (linearly), and physical addresses below 8 MiB. Anything else is stray.
constexpr bool maps_to_guest_memory(uint32_t address) {
    return (address >= 0x80000000u && address < 0xC0000000u) || address < 0x800000u;
}

// Out-of-line half of translate_address: physical and stray addresses.
uint64_t translate_address_other(uint64_t address);

// Allocates the guest memory block: 4 GiB of address space of which the first
// 1 GiB is readable and writable (zero-filled). Returns null on failure.
uint8_t* allocate_guest_memory();
void release_guest_memory(uint8_t* base);

}  // namespace dirura

// Reports an access inside the armed watch window.
void report_watched_write(uint64_t offset);
// Reports a DMA transfer that touches the armed watch window.
void report_watched_dma(uint32_t physical_address, uint32_t length);

// Maps a sign-extended guest address to an offset of guest memory.
inline uint64_t translate_address(uint64_t address) {
    const uint64_t offset = address + 0x80000000ull;
    if (offset < 0x40000000ull) [[likely]] {
        const auto& w = dirura::g_watch_window;
        if (w.armed && static_cast<uint32_t>(offset) >= w.low && static_cast<uint32_t>(offset) < w.high) {
            report_watched_write(offset);
        }
        return offset;
    }
    return dirura::translate_address_other(address);
}

// Plain accessors at guest addresses (32-bit, sign-extended on translation).
namespace dirura {

inline uint64_t guest_offset(uint32_t address) { return translate_address(sext32(address)); }

inline uint32_t mem_u32(const uint8_t* rdram, uint32_t address) {
    uint32_t v;
    std::memcpy(&v, rdram + guest_offset(address), 4);
    return v;
}
inline void mem_w32(uint8_t* rdram, uint32_t address, uint32_t value) {
    std::memcpy(rdram + guest_offset(address), &value, 4);
}
inline uint16_t mem_u16(const uint8_t* rdram, uint32_t address) {
    uint16_t v;
    std::memcpy(&v, rdram + (guest_offset(address) ^ 2), 2);
    return v;
}
inline void mem_w16(uint8_t* rdram, uint32_t address, uint16_t value) {
    std::memcpy(rdram + (guest_offset(address) ^ 2), &value, 2);
}
inline uint8_t mem_u8(const uint8_t* rdram, uint32_t address) { return rdram[guest_offset(address) ^ 3]; }
inline void mem_w8(uint8_t* rdram, uint32_t address, uint8_t value) { rdram[guest_offset(address) ^ 3] = value; }

inline float mem_f32(const uint8_t* rdram, uint32_t address) { return bits_f32(mem_u32(rdram, address)); }
inline void mem_wf32(uint8_t* rdram, uint32_t address, float value) { mem_w32(rdram, address, f32_bits(value)); }
// A double's high word is at the lower address.
inline uint64_t mem_u64(const uint8_t* rdram, uint32_t address) {
    return (uint64_t{mem_u32(rdram, address)} << 32) | mem_u32(rdram, address + 4);
}
inline void mem_w64(uint8_t* rdram, uint32_t address, uint64_t value) {
    mem_w32(rdram, address, static_cast<uint32_t>(value >> 32));
    mem_w32(rdram, address + 4, static_cast<uint32_t>(value));
}
inline double mem_f64(const uint8_t* rdram, uint32_t address) {
    const uint64_t bits = mem_u64(rdram, address);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}
inline void mem_wf64(uint8_t* rdram, uint32_t address, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    mem_w64(rdram, address, bits);
}

// Copies between host buffers (big-endian byte order, as on the cartridge) and
// guest memory, byte by byte through the word swizzle.
void copy_to_guest(uint8_t* rdram, uint32_t address, const void* src, size_t size);
void copy_from_guest(const uint8_t* rdram, uint32_t address, void* dst, size_t size);
void fill_guest(uint8_t* rdram, uint32_t address, uint8_t value, size_t size);

}  // namespace dirura

// Out-of-line support routines that dirurailed code calls.
int64_t load_doubleword(uint8_t* rdram, gpr base, gpr offset);
gpr do_lwl(uint8_t* rdram, gpr reg, gpr base, gpr offset);
gpr do_lwr(uint8_t* rdram, gpr reg, gpr base, gpr offset);
void do_swl(uint8_t* rdram, gpr base, gpr offset, uint32_t value);
void do_swr(uint8_t* rdram, gpr base, gpr offset, uint32_t value);

int get_fpu_rounding_mode();
void set_fpu_rounding_mode(int mode);

gpr cop0_status_read(MipsContext* ctx);
gpr cop0_cause_read(MipsContext* ctx);
gpr cop0_register_read(MipsContext* ctx, unsigned n);
void cop0_status_write(MipsContext* ctx, gpr value);
void cop0_register_write(MipsContext* ctx, unsigned n, gpr value);

void do_break(uint32_t vram);
void empty_function(uint8_t* rdram, MipsContext* ctx);

// Ends the process after a jump-table index out of range.
[[noreturn]] void switch_error(const char* func, uint32_t vram, uint32_t jtbl);

// The body of every game thread's host thread.
void run_game_thread_entry(uint8_t* rdram, gpr entry, gpr sp, gpr arg);
