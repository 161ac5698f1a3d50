// Resource loads of the scene code: a file loaded unless it is registered
// already, and staged loading, in which one file arrives over several frames
// with its progress kept in staged_load_state.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace staged {

// Fields of staged_load_state.
constexpr uint32_t kOn = 0x00;
constexpr uint32_t kDestination = 0x08;
constexpr uint32_t kStep = 0x20;
constexpr uint32_t kFileRead = 0x24;
constexpr uint32_t kBudget = 0x2C;
constexpr uint32_t kToSharedBlock = 0x5F;

constexpr uint32_t kLastFileId = 624;

uint32_t at(uint32_t off) { return sym::staged_load_state + off; }

bool registered(uint8_t* rdram, MipsContext* ctx, uint32_t id) {
    return static_cast<int32_t>(call(rdram, ctx, sym::resource_find_slot, id)) != -1;
}

}  // namespace staged

// Switches staged loading on with a budget; 0 when it was on already.
void staged_load_begin(uint8_t* rdram, MipsContext* ctx) {
    using staged::at;
    Guest g(rdram, ctx);
    if (g.u8(at(staged::kOn)) != 0) {
        g.ret(0);
        return;
    }
    g.w8(at(staged::kOn), 1);
    for (uint32_t off : {0x04u, 0x08u, 0x10u, 0x14u, 0x18u, 0x1Cu, 0x24u}) g.w32(at(off), 0);
    g.w32(at(staged::kBudget), g.a0());
    for (uint32_t off : {0x0Cu, 0x0Du, 0x20u, 0x21u, 0x28u, 0x4Cu}) g.w8(at(off), 0);
    g.ret(1);
}

// Switches staged loading off, abandoning any file in progress.
void staged_load_reset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(staged::at(staged::kOn), 0);
    call(rdram, ctx, sym::staged_load_begin, 0);
    g.w8(staged::at(staged::kOn), 0);
    g.ret(1);
}

// Loads file a0 unless it is registered: 1 loaded by this call, 2 there
// already, 0 while a staged load is still arriving.
void resource_load(uint8_t* rdram, MipsContext* ctx) {
    using staged::at;
    Guest g(rdram, ctx);
    const uint32_t id = g.a0() & 0xFFFF;
    if (g.u8(at(staged::kOn)) == 0) {
        if (staged::registered(rdram, ctx, id) || id == 0) {
            g.ret(2);
            return;
        }
        const uint32_t address = call(rdram, ctx, sym::file_load_resource, id);
        g.w32(at(staged::kFileRead), address);
        call(rdram, ctx, sym::file_attachments_load, id, address);
        g.ret(1);
        return;
    }
    if (id == 0 || id > staged::kLastFileId) {
        g.ret(id == 0 ? 1 : 0);
        return;
    }
    if (g.u8(at(staged::kStep)) == 0) {
        if (staged::registered(rdram, ctx, id)) {
            g.ret(2);
            return;
        }
        g.w32(at(staged::kDestination), 0);
        g.w8(at(staged::kStep), 1);
    }
    if (g.u8(at(staged::kStep)) == 1) {
        const uint32_t reader =
            g.u8(at(staged::kToSharedBlock)) == 1 ? sym::staged_load_to_shared_block : sym::staged_load_resource;
        const uint32_t address = call(rdram, ctx, reader, id);
        g.w32(at(staged::kFileRead), address);
        if (address == 0) {
            g.ret(0);
            return;
        }
        g.w8(at(staged::kStep), 2);
    }
    if (call(rdram, ctx, sym::file_attachments_load_staged, id, g.u32(at(staged::kFileRead))) == 0) {
        g.ret(0);
        return;
    }
    g.w8(at(staged::kStep), 0);
    g.ret(1);
}

// One file in staged loading with the given budget: 1 when it is ready (a
// file there already gains a use), 0 while it is still arriving.
void resource_load_staged(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0() & 0xFFFF;
    if (g.u8(staged::at(staged::kOn)) == 0) call(rdram, ctx, sym::staged_load_begin, g.a1());
    const uint32_t r = call(rdram, ctx, sym::resource_load, id);
    if (r == 0) {
        g.ret(0);
        return;
    }
    if (r == 2) call(rdram, ctx, sym::resource_use_add, id);
    call(rdram, ctx, sym::staged_load_reset);
    g.ret(1);
}

// Drops one use of file a0 (low 16 bits).
void resource_release(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::resource_use_drop, g.a0() & 0xFFFF);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(staged_load_begin, 0x68),
    QV_FN(staged_load_reset, 0x2C),
    QV_FN(resource_load, 0xC),
    QV_FN(resource_load_staged, 0x8),
    QV_FN(resource_release, 0x24))
// clang-format on

}  // namespace game::main
