// Cartridge access: the PI handles and the one I/O request record shared by
// every read and write of the boot segment.
#pragma once

#include <cstddef>
#include <cstdint>

namespace game::boot {

// A PI handle as the OS's handle list keeps it.
struct PiHandle {
    /* 0x00 */ uint32_t next;  // link to the next handle (the OS's list)
    /* 0x04 */ uint8_t type;   // device type: 3 = SRAM
    /* 0x05 */ uint8_t latency;
    /* 0x06 */ uint8_t page_size;
    /* 0x07 */ uint8_t release_duration;
    /* 0x08 */ uint8_t pulse_width;
    /* 0x09 */ uint8_t domain;
    /* 0x0A */ uint8_t unused_0a[2];
    /* 0x0C */ uint32_t base_address;
    /* 0x10 */ uint32_t speed;
    /* 0x14 */ uint8_t transfer_state[0x60];
};  // size 0x74
static_assert(offsetof(PiHandle, type) == 0x04);
static_assert(offsetof(PiHandle, domain) == 0x09);
static_assert(offsetof(PiHandle, base_address) == 0x0C);
static_assert(offsetof(PiHandle, transfer_state) == 0x14);
static_assert(sizeof(PiHandle) == 0x74);

// An I/O request (sym::pi_request, completed on sym::cart_dma_queue).
struct PiIoMessage {
    /* 0x00 */ uint16_t type;
    /* 0x02 */ uint8_t priority;
    /* 0x03 */ uint8_t status;
    /* 0x04 */ uint32_t reply_queue;
    /* 0x08 */ uint32_t dram_address;
    /* 0x0C */ uint32_t device_offset;  // relative to the handle's base
    /* 0x10 */ uint32_t size;
};  // size 0x14
static_assert(offsetof(PiIoMessage, priority) == 0x02);
static_assert(offsetof(PiIoMessage, reply_queue) == 0x04);
static_assert(offsetof(PiIoMessage, dram_address) == 0x08);
static_assert(offsetof(PiIoMessage, device_offset) == 0x0C);
static_assert(offsetof(PiIoMessage, size) == 0x10);
static_assert(sizeof(PiIoMessage) == 0x14);

// The SRAM handle's base address (sym::sram_handle).
inline constexpr uint32_t kSramBase = 0xA8000000;

}  // namespace game::boot
