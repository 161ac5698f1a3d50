// Boot entry and the game's first threads: the idle thread and the main thread
// with its one-time set-up and its message loop.
#include "boot/engine/engine.h"
#include "boot/os/os_calls.h"
#include "dirura/host_services.h"
#include "game/kit.h"

namespace game::boot {

using namespace engine;

// Zeroes the uninitialised data and continues on the boot stack.
void boot_entry(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t left = kBssSize; left != 0; left -= 8) {
        const uint32_t a = kBssStart + (kBssSize - left);
        g.w32(a, 0);
        g.w32(a + 4, 0);
    }
    // The boot code continues on its own stack; the caller's stack pointer is
    // given back when game_boot returns.
    const gpr caller_sp = ctx->r29;
    ctx->r29 = sext32(kBootStackTop);
    GuestCall(rdram, ctx).call(kGameBoot);
    ctx->r29 = caller_sp;
}

void game_boot(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, os::kInitialize);
    if (g.u32(os::kTvType) == 0) idle_yield_loop(rdram, ctx);  // PAL: the game does not run
    const uint16_t expanded = call(rdram, ctx, os::kGetMemorySize) == 0x400000 ? 0 : 1;
    g.w16(kMemoryExpandedAtBoot, expanded);
    g.w16(kMemoryIsExpanded, expanded);
    os::create_thread(rdram, ctx, kIdleThread, 1, kIdleThreadEntry, 0, kIdleStackTop, 9);
    call(rdram, ctx, os::kStartThread, kIdleThread);
}

void idle_thread(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t arg = static_cast<uint32_t>(ctx->r4);
    call(rdram, ctx, os::kPiManagerCreate, 150, kPiManagerQueue, kPiManagerMessages, 200);
    os::create_thread(rdram, ctx, kMainThread, 5, kMainThreadEntry, arg, kMainStackTop, 10);
    call(rdram, ctx, os::kStartThread, kMainThread);
    call(rdram, ctx, os::kSetThreadPriority, 0, 0);
    idle_yield_loop(rdram, ctx);
}

void main_thread(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, kCartHandlesInit);
    call(rdram, ctx, kGfxInitWork);
    call(rdram, ctx, kGfxTasksInit);
    call(rdram, ctx, os::kCreateMesgQueue, kCartDmaQueue, kCartDmaMessages, 1);
    call(rdram, ctx, os::kCreateMesgQueue, kMainClientQueue, kMainClientMessages, 64);

    const bool expanded = call(rdram, ctx, kMemoryIsExpandedFn) != 0;
    const bool mpal = g.u32(os::kTvType) == 2;
    const uint32_t mode = expanded ? (mpal ? 37 : 9) : (mpal ? 28 : 0);
    call(rdram, ctx, kSchedulerInit, kScheduler, mode, 1);
    g.w32(kLowResSwitchState, 0);

    // The scheduler client record lives on this thread's stack for good.
    GuestFrame client(ctx, 8);
    call(rdram, ctx, kSchedAddClient, kScheduler, client.addr(), kMainClientQueue);
    g.w32(kGfxTaskQueuePtr, call(rdram, ctx, kSchedGetGfxTaskQueue, kScheduler));
    call(rdram, ctx, os::kViSetSpecialFeatures, call(rdram, ctx, kMemoryIsExpandedFn) != 0 ? 0xAA : 0x4A);
    call(rdram, ctx, kPadInit);
    call(rdram, ctx, kResourceTableClear);

    static constexpr struct {
        uint32_t file, dest;
    } kFirstFiles[] = {{2, 0x800CE9C0}, {4, 0x800F41C0}, {5, 0x8038F800}, {7, 0x800F51C0}, {8, 0x80107830}};
    for (const auto& f : kFirstFiles) call(rdram, ctx, kFileLoad, f.file, f.dest);

    call(rdram, ctx, kHeapInit, 0x801BF1A0, 0x1D0660);
    GuestCall(rdram, ctx).a(0, 10).a(1, 100).a(2, 10).a(3, 10).stack(4, 10).call(kProcessSystemInit);
    call(rdram, ctx, kProcessCreateRoot, 0x80162DD0);
    call(rdram, ctx, kSetFrameTimeTarget, 2);

    // The loop keeps the reset flag's address in s0, as the game's own code
    // does; the lookup's main-loop check relies on it.
    ctx->r16 = sext32(kResetPending);
    for (;;) {
        const uint32_t message = os::recv_mesg(rdram, ctx, kMainClientQueue);
        switch (g.s16(message)) {
            case 1:  // retrace
                call(rdram, ctx, kRumbleUpdate);
                call(rdram, ctx, g.u16(kResetPending) == 0 ? kMainLoop : kEmptyRoutine);
                break;
            case 3:  // reset
                g.w16(kResetPending, 1);
                g.w16(kResetCompanion, 0);
                break;
            default:  // 2, graphics task done, and anything else
                break;
        }
    }
}

void memory_is_expanded(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u16(kMemoryIsExpanded));
}

void memory_expanded_at_boot(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u16(kMemoryExpandedAtBoot));
}

// The game's empty routine, run in place of a frame after a reset.
void func_80001BB0_27B0(uint8_t*, MipsContext*) {}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(boot_entry, 0x60),
    QV_FN(memory_is_expanded, 0xC),
    QV_FN(memory_expanded_at_boot, 0xC),
    QV_FN(game_boot, 0xAC),
    QV_FN(idle_thread, 0x8C),
    QV_FN(main_thread, 0x2A4),
    QV_FN(func_80001BB0_27B0, 0x10))
// clang-format on

}  // namespace game::boot
