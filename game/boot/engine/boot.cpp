// Boot entry and the game's first threads: the idle thread and the main thread
// with its one-time set-up and its message loop.
#include "boot/engine/engine.h"
#include "boot/os/os_calls.h"
#include "dirura/host_services.h"
#include "game/kit.h"
#include "sym/main.h"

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
    GuestCall(rdram, ctx).call(sym::game_boot);
    ctx->r29 = caller_sp;
}

void game_boot(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::initialize_noop);
    if (g.u32(sym::tv_type) == os::kTvPal) idle_yield_loop(rdram, ctx);  // PAL: the game does not run
    const uint16_t expanded = call(rdram, ctx, sym::get_memory_size) == 0x400000 ? 0 : 1;
    g.w16(sym::memory_expanded_at_boot_flag, expanded);
    g.w16(sym::memory_is_expanded_flag, expanded);
    os::create_thread(rdram, ctx, sym::idle_thread_record, 1, sym::idle_thread, 0, kIdleStackTop, 9);
    call(rdram, ctx, sym::osStartThread, sym::idle_thread_record);
}

void idle_thread(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t arg = static_cast<uint32_t>(ctx->r4);
    call(rdram, ctx, sym::pi_manager_create, 150, sym::pi_manager_queue, sym::pi_manager_messages, 200);
    os::create_thread(rdram, ctx, sym::main_thread_record, 5, sym::main_thread, arg, kMainStackTop, 10);
    call(rdram, ctx, sym::osStartThread, sym::main_thread_record);
    call(rdram, ctx, sym::set_thread_priority, 0, 0);
    idle_yield_loop(rdram, ctx);
}

void main_thread(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::cart_handles_init);
    call(rdram, ctx, sym::gfx_init_work);
    call(rdram, ctx, sym::gfx_tasks_init);
    call(rdram, ctx, sym::osCreateMesgQueue, sym::cart_dma_queue, sym::cart_dma_messages, 1);
    call(rdram, ctx, sym::osCreateMesgQueue, sym::main_client_queue, sym::main_client_messages, 64);

    const bool expanded = call(rdram, ctx, sym::memory_is_expanded) != 0;
    const bool mpal = g.u32(sym::tv_type) == os::kTvMpal;
    const uint32_t mode = expanded ? (mpal ? 37 : 9) : (mpal ? 28 : 0);
    call(rdram, ctx, sym::scheduler_init, sym::rcp_scheduler, mode, 1);
    g.w32(sym::low_res_switch_state, 0);

    // The scheduler client record lives on this thread's stack for good.
    GuestFrame client(ctx, 8);
    call(rdram, ctx, sym::sched_add_client, sym::rcp_scheduler, client.addr(), sym::main_client_queue);
    g.w32(sym::gfx_task_queue_address, call(rdram, ctx, sym::sched_get_gfx_task_queue, sym::rcp_scheduler));
    call(rdram, ctx, sym::vi_set_special_features, call(rdram, ctx, sym::memory_is_expanded) != 0 ? 0xAA : 0x4A);
    call(rdram, ctx, sym::pad_init);
    call(rdram, ctx, sym::resource_table_clear);

    static constexpr struct {
        uint32_t file, dest;
    } kFirstFiles[] = {{2, 0x800CE9C0}, {4, 0x800F41C0}, {5, 0x8038F800}, {7, sym::text_slot_textures}, {8, sections::file_8.ram}};
    for (const auto& f : kFirstFiles) call(rdram, ctx, sym::file_load, f.file, f.dest);

    call(rdram, ctx, sym::heap_init, sections::file_9.ram, 0x1D0660);
    GuestCall(rdram, ctx).a(0, 10).a(1, 100).a(2, 10).a(3, 10).stack(4, 10).call(sym::process_system_init);
    call(rdram, ctx, sym::process_create_root, sym::boot_process_descriptor);
    call(rdram, ctx, sym::set_frame_time_target, 2);

    // The loop keeps the reset flag's address in s0, as the game's own code
    // does; the lookup's main-loop check relies on it.
    ctx->r16 = sext32(sym::reset_pending);
    for (;;) {
        const uint32_t message = os::recv_mesg(rdram, ctx, sym::main_client_queue);
        switch (g.s16(message)) {
            case 1:  // retrace
                call(rdram, ctx, sym::rumble_update);
                call(rdram, ctx, g.u16(sym::reset_pending) == 0 ? sym::main_loop : sym::func_80001BB0_27B0);
                break;
            case 3:  // reset
                g.w16(sym::reset_pending, 1);
                g.w16(sym::reset_companion, 0);
                break;
            default:  // 2, graphics task done, and anything else
                break;
        }
    }
}

void memory_is_expanded(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u16(sym::memory_is_expanded_flag));
}

void memory_expanded_at_boot(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u16(sym::memory_expanded_at_boot_flag));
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
