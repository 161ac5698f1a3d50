// Window resources: the item window's stepwise loader and its ready flag, the
// per-item resource table, and the release routines that the close sequence
// reaches through the release table.
#include "menu_window.h"

namespace game::main::menu_window {

namespace {

constexpr uint32_t kItemWindowIds = 14, kItemWindowBattleIds = 11;

uint32_t release(uint8_t* rdram, MipsContext* ctx, uint32_t id) { return call(rdram, ctx, sym::resource_release, id); }

void release_one(uint8_t* rdram, MipsContext* ctx, uint32_t id) {
    Guest(rdram, ctx).ret(release(rdram, ctx, id) == 1 ? 1 : 0);
}

}  // namespace

// One step of the item window's load; v0 = 1 once every resource is in.
void item_window_load_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t owner = g.a0();
    uint16_t ids[kItemWindowIds];
    for (uint32_t i = 0; i < kItemWindowIds; i++) ids[i] = g.u16(sym::item_window_resource_ids + 2 * i);
    const uint32_t n = call(rdram, ctx, sym::battle_flag_get) == 1 ? kItemWindowBattleIds : kItemWindowIds;
    for (uint32_t i = 0; i < n; i++) {
        if (i != g.u8(kWindowLoadStep)) continue;
        const uint32_t loaded = call(rdram, ctx, sym::resource_load_gated, owner, ids[i], 0u);
        g.w8(kWindowLoadStep, g.u8(kWindowLoadStep) + loaded);
    }
    if (g.u8(kWindowLoadStep) >= n) {
        g.w8(kWindowLoadStep, 0);
        call(rdram, ctx, sym::item_window_ready_set, 1u);
        g.ret(1);
        return;
    }
    g.ret(0);
}

void item_window_ready_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(sym::item_window_ready, g.a0());
}

void item_window_not_ready(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(sym::item_window_ready) == 0 ? 1 : 0);
}

void field_menu_release(uint8_t* rdram, MipsContext* ctx) { release_one(rdram, ctx, 275); }

void item_window_release(uint8_t* rdram, MipsContext* ctx) {
    static constexpr uint16_t kAlways[] = {276, 277, 278, 279, 280, 281, 282, 283, 284, 285, 289};
    uint8_t count = 0;
    for (uint16_t id : kAlways) count += static_cast<uint8_t>(release(rdram, ctx, id));
    uint32_t expected = 11;
    if (call(rdram, ctx, sym::battle_flag_get) != 1) {
        for (uint32_t id = 286; id <= 288; id++) count += static_cast<uint8_t>(release(rdram, ctx, id));
        expected = 14;
    }
    call(rdram, ctx, sym::item_window_ready_set, 0u);
    Guest(rdram, ctx).ret(count == expected ? 1 : 0);
}

void window_release_290(uint8_t* rdram, MipsContext* ctx) { release_one(rdram, ctx, 290); }
void window_release_291(uint8_t* rdram, MipsContext* ctx) { release_one(rdram, ctx, 291); }
void window_release_292(uint8_t* rdram, MipsContext* ctx) { release_one(rdram, ctx, 292); }

void battle_window_release(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t count = release(rdram, ctx, 293);
    count += release(rdram, ctx, 295);
    uint32_t expected = 4;
    if (g.u16(kGameMode) == 10) {
        count += release(rdram, ctx, 273);
        count += release(rdram, ctx, 272);
    } else if (call(rdram, ctx, sym::battle::battle_flag_1a_get) == 1) {
        count += release(rdram, ctx, 271);
        count += release(rdram, ctx, 272);
    } else {
        count += release(rdram, ctx, 271);
        expected = 3;
    }
    g.ret(count == expected ? 1 : 0);
}

// v0 = the resource id of item code a0 (0-45).
void item_resource_id(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u16(sym::item_resource_ids + 2 * (g.a0() & 0xFF)));
}

void item_resource_load(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t code = Guest(rdram, ctx).a0() & 0xFF;
    const uint32_t id = call(rdram, ctx, sym::item_resource_id, code) & 0xFFFF;
    Guest(rdram, ctx).ret(call(rdram, ctx, sym::resource_load_gated, 0u, id, 0u));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(item_window_ready_set, 0x10),
    QV_FN(item_window_not_ready, 0x24),
    QV_FN(item_window_load_step, 0x120),
    QV_FN(field_menu_release, 0x2C),
    QV_FN(item_window_release, 0x138),
    QV_FN(window_release_290, 0x2C),
    QV_FN(window_release_291, 0x2C),
    QV_FN(window_release_292, 0x2C),
    QV_FN(battle_window_release, 0xCC),
    QV_FN(item_resource_id, 0x68),
    QV_FN(item_resource_load, 0x40))
// clang-format on

}  // namespace game::main::menu_window
