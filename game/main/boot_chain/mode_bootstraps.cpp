// The mode bootstraps: a process handed one of these rebuilds the engine from
// scratch (the heap over the overlay area, the resource table and the process
// pools with the new mode's sizes) and creates the first processes of the new
// mode; the old process tree is left behind.
#include "game/kit.h"
#include "sym/logo.h"
#include "sym/main.h"

namespace game::main::mode_bootstraps {

namespace {

// The heap of a fresh mode covers the overlay area.
constexpr uint32_t kHeapStart = sections::file_9.ram;
constexpr uint32_t kHeapSize = 0x1D0660;
constexpr uint32_t kRestartSound = 1;

// Pool sizes: processes, display objects, 64-byte records, model records and
// slot records.
struct Pools {
    uint32_t processes, objects, records, models, slots;
};
constexpr Pools kLogoPools{10, 20, 20, 20, 20};
constexpr Pools kLargePools{100, 300, 400, 200, 300};

constexpr uint32_t kLogoFile = 55;
constexpr uint32_t kLogoLoadBlockSize = 0xC000;
constexpr int32_t kNoFrameWait = -1;

// The restart both modes begin with.
void restart_engine(uint8_t* rdram, MipsContext* ctx, const Pools& pools) {
    call(rdram, ctx, sym::func_80020744_21344, kRestartSound);
    call(rdram, ctx, sym::heap_init, kHeapStart, kHeapSize);
    call(rdram, ctx, sym::resource_table_clear);
    GuestCall(rdram, ctx)
        .a(0, pools.processes)
        .a(1, pools.objects)
        .a(2, pools.records)
        .a(3, pools.models)
        .stack(4, pools.slots)
        .call(sym::process_system_init);
}

}  // namespace

// Restarts the engine into the logo sequence of game file 55: small pools,
// the file loaded into a shared block, its two root processes, and no wait
// for a frame time from then on.
void mode_bootstrap_logos(uint8_t* rdram, MipsContext* ctx) {
    restart_engine(rdram, ctx, kLogoPools);
    call(rdram, ctx, sym::resource_alloc_shared_block, kLogoLoadBlockSize);
    call(rdram, ctx, sym::file_load_to_shared_block, kLogoFile);
    call(rdram, ctx, sym::process_create_root, sym::logo::logo_mode_first_descriptor);
    call(rdram, ctx, sym::process_create_root, sym::logo::logo_mode_second_descriptor);
    call(rdram, ctx, sym::set_frame_time_target, static_cast<uint32_t>(kNoFrameWait));
}

// Restarts the engine with large pools and one root process; the frame time
// target stays as it was.
void mode_bootstrap_large(uint8_t* rdram, MipsContext* ctx) {
    restart_engine(rdram, ctx, kLargePools);
    call(rdram, ctx, sym::process_create_root, sym::mode_large_root_descriptor);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(mode_bootstrap_logos, 0xA0),
    QV_FN(mode_bootstrap_large, 0x68))
// clang-format on

}  // namespace game::main::mode_bootstraps
