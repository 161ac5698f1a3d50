// Spawn records: the scene's lists of objects, spawned in a first pass by the
// scene's variant flags and later group by group, and the placement of a
// listed object at its record's position.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace spawn {

// Fields of a spawn record.
constexpr uint32_t kDescriptor = 0x00;
constexpr uint32_t kModel = 0x02;
constexpr uint32_t kLayer = 0x04;
constexpr uint32_t kPosition = 0x06;  // three s16 in tenths of a unit
constexpr uint32_t kYaw = 0x0C;
constexpr uint32_t kVariantMask = 0x1C;
constexpr uint32_t kGroupMask = 0x1E;
constexpr uint32_t kRecordSize = 0x20;
constexpr uint32_t kPlaceholder = 0xFFFF;

// Fields of game_state.
constexpr uint32_t kSceneFlags = 0x02;
constexpr uint32_t kSceneRoot = 0x3C;
constexpr uint32_t kSpawnCounter = 0x104;

// Creates the process of one record under its layer.
void spawn_one(uint8_t* rdram, MipsContext* ctx, uint32_t rec) {
    Guest g(rdram, ctx);
    const uint32_t n = g.u16(rec + kDescriptor);
    if (n == kPlaceholder) return;
    const uint32_t desc = g.u32(sym::spawn_descriptor_table - 4 + 4 * n);
    GuestCall c(rdram, ctx);
    c.a(0, g.u32(sym::game_state + kSceneRoot));
    for (uint32_t i = 0; i < 5; i++) c.a(1 + i, g.u32(desc + 4 * i));
    c.a(6, g.u16(rec + kLayer));
    const uint32_t p = c.call(sym::process_spawn).v0();
    if (p == 0) {
        call(rdram, ctx, sym::error_stop, 1);
        return;
    }
    const uint32_t counter = g.u16(sym::game_state + kSpawnCounter);
    g.w32(p + 0x38, rec);
    g.w16(p + 0x36, g.u16(rec + kModel));
    g.w8(p + 0x35, counter);
    g.w16(sym::game_state + kSpawnCounter, counter + 1);
}

// Walks both lists of a scene with the given walker.
void scene_lists_walk(uint8_t* rdram, MipsContext* ctx, uint32_t walker) {
    Guest g(rdram, ctx);
    const uint32_t mask = g.a1() & 0xFFFF;
    const uint32_t rec = g.u32(sym::scene_table + 4 * (g.a0() & 0xFFFF));
    if (rec == 0) return;
    const uint32_t first = g.u32(rec + 0x00);
    const uint32_t file = g.u16(rec + 0x08);
    const uint32_t offset = g.u32(rec + 0x04) & 0xFFFFFF;
    if (first != 0) call(rdram, ctx, walker, first, mask);
    if (file != 0) call(rdram, ctx, walker, call(rdram, ctx, sym::resource_address, file) + offset, mask);
}

// The placement target of listed object i: its model record, else its slot record.
uint32_t placement_target(const Guest& g, uint32_t i) {
    const uint32_t obj = g.u32(sym::process_object_list + 4 * i);
    const uint32_t model = g.u32(obj + 0x2C);
    return model != 0 ? model : g.u32(obj + 0x30);
}

}  // namespace spawn

// First pass over one list: records without a group whose variant mask meets
// the flags a1.
void spawn_records_run(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t flags = g.a1() & 0xFFFF;
    for (uint32_t rec = g.a0(); g.u16(rec + spawn::kDescriptor) != 0; rec += spawn::kRecordSize) {
        if (g.u16(rec + spawn::kGroupMask) != 0) continue;
        if ((g.u16(rec + spawn::kVariantMask) & flags) == 0) continue;
        spawn::spawn_one(rdram, ctx, rec);
    }
}

// First pass over both lists of scene a0 with the variant flags a1.
void func_801262D4_101EAA4(uint8_t* rdram, MipsContext* ctx) {
    spawn::scene_lists_walk(rdram, ctx, sym::spawn_records_run);
}

// Places listed object a1 at the position and yaw of the process's record.
void object_place_from_spawn_record(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t rec = g.u32(g.a0() + 0x38);
    const uint32_t target = spawn::placement_target(g, g.a1());
    for (uint32_t i = 0; i < 3; i++) {
        const double tenths = static_cast<double>(g.s16(rec + spawn::kPosition + 2 * i));
        g.wf32(target + 0x04 + 4 * i, static_cast<float>(tenths / 10.0));
    }
    g.w16(target + 0x12, g.u16(rec + spawn::kYaw));
}

// Places listed object a1 at x (a2), y (a3), z (argument 4) with yaw (argument 5).
void object_place_at(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t target = spawn::placement_target(g, g.a1());
    g.w32(target + 0x04, g.a2());
    g.w32(target + 0x08, g.a3());
    g.w32(target + 0x0C, g.arg(4));
    g.w16(target + 0x12, g.arg(5));
}

// Group pass over one list: records of the group a1 whose variant mask meets
// the scene flags.
void spawn_records_run_group(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t mask = g.a1() & 0xFFFF;
    const uint32_t flags = g.u16(sym::game_state + spawn::kSceneFlags);
    for (uint32_t rec = g.a0(); g.u16(rec + spawn::kDescriptor) != 0; rec += spawn::kRecordSize) {
        if ((g.u16(rec + spawn::kGroupMask) & mask) == 0) continue;
        if ((g.u16(rec + spawn::kVariantMask) & flags) == 0) continue;
        spawn::spawn_one(rdram, ctx, rec);
    }
}

// Group pass over both lists of scene a0 with the group mask a1.
void func_801266B8_101EE88(uint8_t* rdram, MipsContext* ctx) {
    spawn::scene_lists_walk(rdram, ctx, sym::spawn_records_run_group);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(spawn_records_run, 0x13C),
    QV_FN(func_801262D4_101EAA4, 0x8C),
    QV_FN(object_place_from_spawn_record, 0x168),
    QV_FN(object_place_at, 0x9C),
    QV_FN(spawn_records_run_group, 0x148),
    QV_FN(func_801266B8_101EE88, 0x8C))
// clang-format on

}  // namespace game::main
