// The thread-context table, the per-host-thread rings, and the entry routine
// of every game thread.
#include "dirura/thread_context.h"

#include <cstdio>
#include <memory>

#include "dirura/game.h"
#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "hostos/platform/platform.h"

namespace dirura {

std::array<ThreadContextSlot, kThreadContextSlots> thread_context_table;

int claim_thread_context_slot(MipsContext* ctx, uint32_t thread_id, uint8_t* record) {
    for (int i = 0; i < kThreadContextSlots; i++) {
        MipsContext* expected = nullptr;
        auto& slot = thread_context_table[i];
        if (slot.context.compare_exchange_strong(expected, ctx)) {
            // A new thread starts with an empty ring: the calls of the slot's
            // previous thread are not this one's.
            slot.ring.count.store(0, std::memory_order_release);
            slot.thread_id.store(thread_id);
            slot.thread_record.store(record);
            host_thread_state().call_ring = &slot.ring;
            return i;
        }
    }
    return -1;
}

void release_thread_context_slot(int slot_index, MipsContext* ctx) {
    if (slot_index < 0) return;
    auto& slot = thread_context_table[slot_index];
    MipsContext* expected = ctx;
    if (slot.context.compare_exchange_strong(expected, nullptr)) {
        slot.thread_id.store(0xFFFFFFFF);
        slot.thread_record.store(nullptr);
    }
    auto& state = host_thread_state();
    if (state.call_ring == &slot.ring) state.call_ring = nullptr;
}

namespace {
std::atomic<CurrentThreadRecordFn> g_thread_record_provider{nullptr};
}

void set_current_thread_record_provider(CurrentThreadRecordFn fn) { g_thread_record_provider.store(fn); }

uint32_t current_thread_record_address() {
    auto fn = g_thread_record_provider.load();
    return fn ? fn() : 0;
}

}  // namespace dirura

namespace {
// Offset of a guest thread record: KSEG addresses to their offset, physical
// addresses below 8 MiB unchanged, anything else to the stray word.
uint64_t thread_record_offset(uint32_t address) {
    if (!dirura::maps_to_guest_memory(address)) return dirura::kStrayOffset;
    return address >= 0x80000000u ? address - 0x80000000u : address;
}
// Thread id field of the guest's thread record.
constexpr uint32_t kThreadIdOffset = 0x14;
}  // namespace

void run_game_thread_entry(uint8_t* rdram, gpr entry, gpr sp, gpr arg) {
    static const bool verbose = hostos::platform::get_env("QV_VERBOSE") != nullptr;
    if (verbose) {
        std::fprintf(stderr, "[RT] thread addr=0x%llx sp=0x%llx arg=0x%llx rdram=%p\n",
                     static_cast<unsigned long long>(entry), static_cast<unsigned long long>(sp),
                     static_cast<unsigned long long>(arg), static_cast<void*>(rdram));
    }
    auto game = dirura::current_game_registration();
    if (!game) return;

    auto ctx = std::make_unique<MipsContext>();
    ctx->r29 = sp;
    ctx->r4 = arg;
    if (game->thread_create_callback) game->thread_create_callback(rdram, ctx.get());

    dirura::GuestFn* fn = get_function(static_cast<uint32_t>(entry));
    dirura::current_context() = ctx.get();

    uint8_t* record = nullptr;
    uint32_t thread_id = 0xFFFFFFFF;  // -1: no known guest thread record
    if (uint32_t rec = dirura::current_thread_record_address()) {
        const uint64_t off = thread_record_offset(rec);
        record = rdram + off;
        thread_id = dirura::mem_u32(rdram, static_cast<uint32_t>(off + 0x80000000u) + kThreadIdOffset);
    }
    const int slot = dirura::claim_thread_context_slot(ctx.get(), thread_id, record);

    struct Release {
        int slot;
        MipsContext* ctx;
        ~Release() {
            dirura::release_thread_context_slot(slot, ctx);
            dirura::current_context() = nullptr;
        }
    } release{slot, ctx.get()};
    fn(rdram, ctx.get());
}
