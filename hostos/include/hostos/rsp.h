// The RSP side of the runtime: the guest's task record, the data memory and
// reciprocal tables that the dirurailed microcode works on, and the runtime's
// own task runner.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace hostos {

// The guest's RSP task record (64 bytes in guest memory). Guest words are
// host-order words, so this struct can be laid over the translated address.
struct OSTask {
    /* 0x00 */ uint32_t type;  // 1 = graphics, 2 = audio
    /* 0x04 */ uint32_t flags;
    /* 0x08 */ uint32_t ucode_boot;
    /* 0x0C */ uint32_t ucode_boot_size;
    /* 0x10 */ uint32_t ucode;
    /* 0x14 */ uint32_t ucode_size;
    /* 0x18 */ uint32_t ucode_data;
    /* 0x1C */ uint32_t ucode_data_size;
    /* 0x20 */ uint32_t dram_stack;
    /* 0x24 */ uint32_t dram_stack_size;
    /* 0x28 */ uint32_t output_buff;
    /* 0x2C */ uint32_t output_buff_size;
    /* 0x30 */ uint32_t data_ptr;
    /* 0x34 */ uint32_t data_size;
    /* 0x38 */ uint32_t yield_data_ptr;
    /* 0x3C */ uint32_t yield_data_size;
};
static_assert(sizeof(OSTask) == 64);
static_assert(offsetof(OSTask, ucode) == 0x10 && offsetof(OSTask, ucode_data) == 0x18);
static_assert(offsetof(OSTask, output_buff) == 0x28 && offsetof(OSTask, data_ptr) == 0x30);

inline constexpr uint32_t kTaskTypeGraphics = 1;
inline constexpr uint32_t kTaskTypeAudio = 2;

// A dirurailed RSP microcode: runs over guest memory from the staged data
// memory and returns its exit reason (1 = the task ended normally).
using RspUcodeFunc = int(uint8_t* rdram, uint32_t ucode_addr);
inline constexpr int kRspExitNormal = 1;

namespace rsp {

// The RSP data memory (4 KiB, guest byte order: host-order words).
extern std::array<uint8_t, 0x1000> dmem;
// The RSP's reciprocal (0..511) and inverse-square-root (512..1023) tables.
extern std::array<uint16_t, 1024> reciprocals;

// Fills the reciprocal tables (the runtime's RSP initialisation).
void init_tables();

// Stages a task in data memory and runs its microcode from the host's
// provider (RspCallbacks). False when no microcode is registered for its type
// or when the microcode exits with a reason other than 1.
bool run_task(uint8_t* rdram, const OSTask* task);

}  // namespace rsp

// The runtime's own RSP pair: initialisation (called once by the Gfx Thread)
// and the task runner (called by the SP Task Thread). Defaults to
// rsp::init_tables / rsp::run_task; tests may replace it.
struct RspRuntime {
    void (*init)() = nullptr;
    bool (*run_task)(uint8_t* rdram, const OSTask* task) = nullptr;
};
void set_rsp_runtime(const RspRuntime& runtime);
RspRuntime get_rsp_runtime();

// Calls the pair's init when set (the Gfx Thread, once the renderer is up).
void rsp_init();
// Runs a task through the pair's run_task; false without one or when no
// microcode exists for the task's type (the SP Task Thread then completes it
// as a no-op).
bool rsp_run_task(uint8_t* rdram, const OSTask* task);

}  // namespace hostos
