// Door set-up: the door loads its resource, takes a slot of the scene's door
// list, creates one display object per leaf of its kind, gets its collision
// mesh and waits for the player, or starts its sequence at once. Its release
// handler frees its slot again.
#include "boot/process/display_object.h"
#include "door.h"

namespace game::main {

namespace door_setup {

using namespace door;

// The priority word of every leaf.
constexpr uint32_t kLeafPriority = boot::draw_priority(0xC00);
// The slot record's draw word of a leaf with a model, and its draw-flag bit.
constexpr uint32_t kLeafModelDraw = 0xC017AF38;
constexpr uint32_t kLeafDrawFlag = 0x400;
constexpr uint32_t kLeafFlags = 0x24;
constexpr uint32_t kLeafDraw = 0x30;
constexpr uint32_t kLeafColours = 0x4C;
constexpr uint32_t kSceneColours = 0xF32;
constexpr uint32_t kShown = 0x22;

constexpr uint32_t kKeepPosition = 0x8000;
constexpr int16_t kListEnd = -1;

constexpr uint32_t kArrivalHook = 0x12;

// Takes the first free slot of the door list; a full list leaves the door
// unlisted with slot 0.
void take_list_slot(const Guest& g, uint32_t door) {
    g.w8(door + kSlot, 0);
    for (uint32_t i = 0; i < kListSlots; i++) {
        if (g.u32(gs(kList) + 4 * i) != 0) continue;
        g.w32(gs(kList) + 4 * i, door);
        g.w8(door + kSlot, i);
        g.w16(gs(kListBound), kListSlots);
        return;
    }
}

void copy_spawn_fields(const Guest& g, uint32_t door) {
    const uint32_t spawn = g.u32(door + kSpawn);
    g.w8(door + kKind, g.u8(spawn + 0x10));
    g.w8(door + kFlags, g.u8(spawn + 0x11));
    g.w8(door + kEntryId, g.u8(spawn + 0x14));
    g.w8(door + kExitId, g.u8(spawn + 0x15));
    g.w16(door + kDestination, g.u16(spawn + 0x16));
    g.w16(door + kRoomSide1, g.u16(spawn + 0x18));
    g.w16(door + kRoomSide2, g.u16(spawn + 0x1A));
    g.w8(door + kAccessLevel, g.u8(spawn + 0x13));
}

// One display object per entry of the kind's leaf list, placed and given its
// model (or none, for the plain passages).
void create_leaves(uint8_t* rdram, MipsContext* ctx, uint32_t door, uint32_t leaves) {
    Guest g(rdram, ctx);
    const uint32_t row = kind_row(g, door);
    const uint32_t list = g.u32(row + kRowLeaves);
    GuestFrame f(ctx, 16);
    for (uint32_t i = 0; i < 16; i += 4) g.w32(f.addr(i), g.u32(sym::spawn_slot_object_descriptor + i));
    g.w32(f.addr(4), kLeafPriority);
    for (uint32_t e = list; g.s16(e) != kListEnd; e += 4) call(rdram, ctx, sym::object_create, door, f.addr());

    call(rdram, ctx, sym::process_list_objects, door);
    const bool plain = plain_type(g.u16(row + kRowHookType));
    uint32_t i = 0;
    for (uint32_t e = list; g.s16(e) != kListEnd; e += 4, i++) {
        const uint32_t entry = g.u16(e + 2);
        if ((entry & kKeepPosition) == 0) call(rdram, ctx, sym::object_place_from_spawn_record, door, i);
        const uint32_t object = g.u32(leaves + 4 * i);
        const uint32_t slot = g.u32(object + kLeafRecord);
        if (plain) {
            g.w8(object + kShown, 0);
            g.w32(slot + kLeafDraw, sym::door_leaf_plain_display);
            continue;
        }
        g.w32(slot + kLeafFlags, g.u32(slot + kLeafFlags) | kLeafDrawFlag);
        g.w32(slot + kLeafDraw, kLeafModelDraw);
        for (uint32_t b = 0; b < 4; b++) g.w8(slot + kLeafColours + b, g.u8(gs(kSceneColours) + b));
        call(rdram, ctx, sym::object_set_model_entry, door, i, static_cast<uint32_t>(static_cast<int32_t>(g.s16(e))),
             entry & ~kKeepPosition);
    }
}

}  // namespace door_setup

// First handler of a door: sets the door up once its resource is loaded.
void door_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace door;
    using namespace door_setup;
    Guest g(rdram, ctx);
    const uint32_t door = g.a0(), leaves = g.a1();
    if (call(rdram, ctx, sym::process_resource_load_gated, door, sym::door_unload) == 0) return;
    call(rdram, ctx, sym::process_set_flag2, door);
    copy_spawn_fields(g, door);
    take_list_slot(g, door);
    create_leaves(rdram, ctx, door, leaves);

    call(rdram, ctx, sym::process_set_pausable, door);
    g.w32(door + kWork, g.u32(door + kWork) | kCollisionOn);
    save_leaf_pose(g, door);
    g.w8(door + kState, 0);
    g.wf32(door + kTimer, 0.0f);

    const uint32_t row = kind_row(g, door);
    const uint32_t mesh_entry = g.u16(row + ((g.u8(door + kFlags) & kSecondMesh) != 0 ? kRowMesh2 : kRowMesh));
    g.w32(door + kMesh, call(rdram, ctx, sym::model_table_entry_address, g.u16(door + kModelId), mesh_entry));

    if (g.u8(door + kEntryId) == g.u8(gs(kArrivalId))) {
        const uint32_t index = g.u8(g.u32(door + kSpawn) + kArrivalHook);
        run_hook(rdram, ctx, sym::door_hook_arrive, index, door, leaves);
    }
    if ((g.u8(door + kFlags) & kStartAtSetup) != 0) {
        run_hook(rdram, ctx, sym::door_hook_start, hook_type(g, door), door, leaves);
        call(rdram, ctx, sym::process_goto, door, sym::door_sequence);
    } else {
        call(rdram, ctx, sym::process_goto, door, sym::door_wait_player);
    }
}

// Waits until the player is ready, then idles.
void door_wait_player(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t door = Guest(rdram, ctx).a0();
    if (call(rdram, ctx, sym::common::live_is_ready) != 0) call(rdram, ctx, sym::process_goto, door, sym::door_idle);
}

// Release handler: frees the door's list slot and hands the door to the
// generic release. An unlisted door (its slot byte names another door's slot)
// leaves the list alone.
void door_unload(uint8_t* rdram, MipsContext* ctx) {
    using namespace door;
    Guest g(rdram, ctx);
    const uint32_t door = g.a0();
    g.w32(door + kWork, g.u32(door + kWork) & ~kReleaseStored);
    const uint32_t entry = gs(kList) + 4 * g.u8(door + kSlot);
    if (g.u32(entry) == door) g.w32(entry, 0);
    call(rdram, ctx, sym::process_goto, door, sym::process_release_deferred);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(door_init, 0x444),
    QV_FN(door_wait_player, 0x38),
    QV_FN(door_unload, 0x50))
// clang-format on

}  // namespace game::main
