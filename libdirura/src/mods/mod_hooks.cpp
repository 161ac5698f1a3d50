// Hook slots: the table of hooked points, run_hook and the return getters.
#include <algorithm>
#include <cstdio>
#include <variant>

#include "dirura/mods.h"
#include "dirura/mods/hooks.h"
#include "dirura/runtime_services.h"

namespace dirura::mods {

namespace {

// Written only while mods load or unload, read by game threads afterwards.
std::vector<HookSlot>& hook_slot_table() {
    static std::vector<HookSlot> table;
    return table;
}

// The contexts of the hooked calls in progress on this thread, innermost last.
std::vector<MipsContext>& hook_return_contexts() {
    thread_local std::vector<MipsContext> contexts;
    return contexts;
}

// The innermost saved context, or null outside any hook: the getters then
// leave the caller's registers as they are.
const MipsContext* saved_context() {
    auto& contexts = hook_return_contexts();
    return contexts.empty() ? nullptr : &contexts.back();
}

gpr sext32(uint32_t v) { return static_cast<int32_t>(v); }

void get_return_32(uint8_t*, MipsContext* ctx) {
    if (const MipsContext* s = saved_context()) ctx->r2 = sext32(static_cast<uint32_t>(s->r2));
}
void get_return_s16(uint8_t*, MipsContext* ctx) {
    if (const MipsContext* s = saved_context()) ctx->r2 = static_cast<int16_t>(s->r2);
}
void get_return_u16(uint8_t*, MipsContext* ctx) {
    if (const MipsContext* s = saved_context()) ctx->r2 = static_cast<uint16_t>(s->r2);
}
void get_return_s8(uint8_t*, MipsContext* ctx) {
    if (const MipsContext* s = saved_context()) ctx->r2 = static_cast<int8_t>(s->r2);
}
void get_return_u8(uint8_t*, MipsContext* ctx) {
    if (const MipsContext* s = saved_context()) ctx->r2 = static_cast<uint8_t>(s->r2);
}
void get_return_64(uint8_t*, MipsContext* ctx) {
    if (const MipsContext* s = saved_context()) {
        ctx->r2 = sext32(static_cast<uint32_t>(s->r2));
        ctx->r3 = sext32(static_cast<uint32_t>(s->r3));
    }
}
void get_return_float(uint8_t*, MipsContext* ctx) {
    if (const MipsContext* s = saved_context()) ctx->f0.u32l = s->f0.u32l;
}
void get_return_double(uint8_t*, MipsContext* ctx) {
    if (const MipsContext* s = saved_context()) {
        ctx->f0.u32l = s->f0.u32l;
        ctx->f1.u32l = s->f1.u32l;
    }
}

}  // namespace

void run_hook(uint8_t* rdram, MipsContext* ctx, uint64_t slot) {
    auto& table = hook_slot_table();
    if (slot >= table.size()) {
        std::printf("Hook slot %zu triggered, but only %zu hook slots have been registered!\n",
                    static_cast<size_t>(slot), table.size());
        std::fflush(stdout);
        dirura::report_error("Encountered an error with loaded mods: hook slot out of bounds");
        dirura::exit_with_status(1, "run_hook", __FILE__, __LINE__);
    }
    auto& contexts = hook_return_contexts();
    contexts.push_back(*ctx);
    // The callbacks may nest hooks that grow the stack: index, don't hold a
    // reference across a call.
    const size_t depth = contexts.size() - 1;
    for (const HookCallback& callback : table[slot].callbacks) {
        if (!callback.function) {
            contexts.pop_back();
            throw std::bad_variant_access();
        }
        callback.function(rdram, ctx);
        *ctx = contexts[depth];
    }
    contexts.pop_back();
}

void setup_hook_slots(size_t count) { hook_slot_table().resize(count); }

void clear_hook_slots() { hook_slot_table().clear(); }

void set_hook_slot_at_return(size_t slot, bool at_return) {
    auto& table = hook_slot_table();
    if (slot < table.size()) table[slot].at_return = at_return;
}

void add_hook_callback(size_t slot, uint64_t mod_index, dirura::GuestFn* function) {
    auto& table = hook_slot_table();
    if (slot < table.size()) table[slot].callbacks.push_back({mod_index, function});
}

size_t get_hook_slot_count() { return hook_slot_table().size(); }

HookSlot get_hook_slot(size_t slot) {
    auto& table = hook_slot_table();
    return slot < table.size() ? table[slot] : HookSlot{};
}

size_t hook_return_depth() { return hook_return_contexts().size(); }

void sort_hook_callbacks(const ModContext& context) {
    for (HookSlot& slot : hook_slot_table()) {
        auto position = [&](const HookCallback& c) { return context.get_mod_order_position(c.mod_index); };
        if (slot.at_return) {
            std::stable_sort(slot.callbacks.begin(), slot.callbacks.end(),
                             [&](const auto& a, const auto& b) { return position(a) > position(b); });
        } else {
            std::stable_sort(slot.callbacks.begin(), slot.callbacks.end(),
                             [&](const auto& a, const auto& b) { return position(a) < position(b); });
        }
    }
}

void register_hook_return_exports() {
    register_export("dirurahook_get_return_s32", get_return_32);
    register_export("dirurahook_get_return_u32", get_return_32);
    register_export("dirurahook_get_return_ptr", get_return_32);
    register_export("dirurahook_get_return_s16", get_return_s16);
    register_export("dirurahook_get_return_u16", get_return_u16);
    register_export("dirurahook_get_return_s8", get_return_s8);
    register_export("dirurahook_get_return_u8", get_return_u8);
    register_export("dirurahook_get_return_s64", get_return_64);
    register_export("dirurahook_get_return_u64", get_return_64);
    register_export("dirurahook_get_return_float", get_return_float);
    register_export("dirurahook_get_return_double", get_return_double);
}

}  // namespace dirura::mods
