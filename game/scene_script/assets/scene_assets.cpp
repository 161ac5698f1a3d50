// Loading and freeing the game files behind a scene's models. An area overlay
// names a model by its 1-based index in the game's model table; the model's
// header holds two resource ids (game file ids). An asset pair loads both
// files, each into a heap block of the file's own size; a single resource
// loads one of them into a buffer of a size the caller gives. A file that is
// already resident is not loaded again and the caller's record stays empty.
// Beside them: the rumble reset and the tile scroll of the engine's static
// display list.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_assets_detail {

inline constexpr uint32_t kNone = 0xFFFFFFFFu;  // an empty id word; no slot found; a failed removal

// scene_asset_pair: two ids, a word, two file addresses, a word.
inline constexpr uint32_t kPairSize = 24;
inline constexpr uint32_t kPairId = 0x00;       // + 4 per half
inline constexpr uint32_t kPairAddress = 0x0C;  // + 4 per half

// scene_resource: id, buffer size, buffer.
inline constexpr uint32_t kResourceSize = 12;
inline constexpr uint32_t kResourceId = 0x00;
inline constexpr uint32_t kResourceBytes = 0x04;
inline constexpr uint32_t kResourceBuffer = 0x08;

// Where the tile-size command and its four operand words lie in the engine's
// static display list.
inline constexpr uint32_t kTileSizeCommand = 0x98;
inline constexpr uint32_t kTileOrigin = 0xA8;
inline constexpr uint32_t kSetTileSize = 0xF2000000u;
inline constexpr uint32_t kTileLowerRight = 0x00080080u;  // tile 0, (32.0, 32.0)

// Resource id k (0 or 1) of model m.
uint32_t model_resource_id(const Guest& g, uint32_t model, uint32_t k) {
    const uint32_t record = g.u32(sym::model_table + (model - 1) * 4);
    return g.u16(g.u32(record) + 2 * k);
}

bool resident(uint8_t* rdram, MipsContext* ctx, uint32_t id) {
    return call(rdram, ctx, sym::resource_find_slot, id) != kNone;
}

}  // namespace scene_assets_detail

// (model, pair record) Loads each of the model's two files that is neither
// resident nor id 0 into a block of its own, recording its id and address.
// v0 = 1, or 0 when the heap had no block for a file (that half stays empty).
void scene_asset_pair_load(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_assets_detail;
    Guest g(rdram, ctx);
    const uint32_t model = g.a0();
    const uint32_t record = g.a1();
    uint32_t result = 1;
    for (uint32_t k = 0; k < 2; k++) {
        const uint32_t id = d::model_resource_id(g, model, k);
        if (d::resident(rdram, ctx, id) || id == 0) continue;
        const uint32_t block = call(rdram, ctx, sym::file_load_resource, id);
        if (block == 0) {
            result = 0;
            continue;
        }
        g.w32(record + d::kPairId + 4 * k, id);
        g.w32(record + d::kPairAddress + 4 * k, block);
        call(rdram, ctx, sym::file_attachments_load, id, block);
    }
    g.ret(result);
}

// (pair record) Unregisters and frees each half that holds a file; the ids
// stay. v0 = 1.
void scene_asset_pair_free(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_assets_detail;
    Guest g(rdram, ctx);
    const uint32_t record = g.a0();
    for (uint32_t k = 0; k < 2; k++) {
        const uint32_t address = g.u32(record + d::kPairAddress + 4 * k);
        if (address == 0) continue;
        call(rdram, ctx, sym::scene_script::scene_resource_unregister, g.u32(record + d::kPairId + 4 * k));
        call(rdram, ctx, sym::heap_free, address);
        g.w32(record + d::kPairAddress + 4 * k, 0);
    }
    g.ret(1);
}

void scene_resource_list_load(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(call(rdram, ctx, sym::scene_script::scene_resource_load, g.a0(), g.a1(), 0));
}

void scene_resource_list_load_second(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(call(rdram, ctx, sym::scene_script::scene_resource_load, g.a0(), g.a1(), 1));
}

// (single record) v0 = 1 when it held a buffer, now unregistered and freed;
// its size must be given again before reuse.
void scene_resource_free(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_assets_detail;
    Guest g(rdram, ctx);
    const uint32_t record = g.a0();
    const uint32_t buffer = g.u32(record + d::kResourceBuffer);
    if (buffer == 0) {
        g.ret(0);
        return;
    }
    call(rdram, ctx, sym::scene_script::scene_resource_unregister, g.u32(record + d::kResourceId));
    call(rdram, ctx, sym::heap_free, buffer);
    g.w32(record + d::kResourceBytes, 0);
    g.w32(record + d::kResourceBuffer, 0);
    g.ret(1);
}

// (n, records) Empties n pair records; their unused words stay.
void scene_asset_pairs_init(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_assets_detail;
    Guest g(rdram, ctx);
    const int32_t n = static_cast<int32_t>(g.a0());
    for (int32_t i = 0; i < n; i++) {
        const uint32_t record = g.a1() + d::kPairSize * i;
        g.w32(record + d::kPairId, d::kNone);
        g.w32(record + d::kPairId + 4, d::kNone);
        g.w32(record + d::kPairAddress, 0);
        g.w32(record + d::kPairAddress + 4, 0);
    }
}

// (n, records) Empties n single records.
void scene_resources_init(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_assets_detail;
    Guest g(rdram, ctx);
    const int32_t n = static_cast<int32_t>(g.a0());
    for (int32_t i = 0; i < n; i++) {
        const uint32_t record = g.a1() + d::kResourceSize * i;
        g.w32(record + d::kResourceId, d::kNone);
        g.w32(record + d::kResourceBytes, 0);
        g.w32(record + d::kResourceBuffer, 0);
    }
}

void scene_rumble_init(uint8_t* rdram, MipsContext* ctx) { call(rdram, ctx, sym::rumble_init_all); }

// (model, single record, which id) Loads the model's first (0) or second (1)
// file into a new buffer of the record's size and registers it. v0 = 0 with
// the record untouched when the file is resident, the id is 0, no size was
// given or the heap has no block of that size.
void scene_resource_load(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_assets_detail;
    Guest g(rdram, ctx);
    const uint32_t record = g.a1();
    const uint32_t id = d::model_resource_id(g, g.a0(), g.a2());
    if (d::resident(rdram, ctx, id) || id == 0) {
        g.ret(0);
        return;
    }
    const uint32_t size = g.u32(record + d::kResourceBytes);
    if (size == 0) {
        g.ret(0);
        return;
    }
    const uint32_t buffer = call(rdram, ctx, sym::heap_alloc, size);
    if (buffer == 0) {
        g.ret(0);
        return;
    }
    g.w32(record + d::kResourceId, id);
    g.w32(record + d::kResourceBuffer, buffer);
    call(rdram, ctx, sym::resource_register, id, buffer);
    call(rdram, ctx, sym::file_attachments_load, id, buffer);
    g.ret(1);
}

// (id) Removes the id from the resource slot table. v0 = 1 when removed or
// for the empty id -1; 0 when it is not registered.
void scene_resource_unregister(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_assets_detail;
    Guest g(rdram, ctx);
    const uint32_t id = g.a0();
    if (id == d::kNone) {
        g.ret(1);
        return;
    }
    const uint32_t slot = call(rdram, ctx, sym::resource_find_slot, id & 0xFFFF);
    if (slot == d::kNone) {
        g.ret(0);
        return;
    }
    g.ret(call(rdram, ctx, sym::resource_remove_slot, slot) != d::kNone ? 1 : 0);
}

// (address of x, y) Moves the upper-left corner of tile 0 in the engine's
// static display list to (x, y), in 10.2 fixed point.
void scene_tile_scroll_set(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_assets_detail;
    Guest g(rdram, ctx);
    const uint32_t x4 = g.u32(g.a0()) * 4;
    const uint32_t y4 = g.u32(g.a0() + 4) * 4;
    const uint32_t origin = sym::scene_script::scene_tile_display_list + d::kTileOrigin;
    g.w32(origin + 0x0, x4);
    g.w32(origin + 0x4, y4);
    g.w32(origin + 0x8, 128);
    g.w32(origin + 0xC, 128);
    const uint32_t command = sym::scene_script::scene_tile_display_list + d::kTileSizeCommand;
    g.w32(command, d::kSetTileSize | ((x4 & 0xFFF) << 12) | (y4 & 0xFFF));
    g.w32(command + 4, d::kTileLowerRight);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_asset_pair_load, 0xEC),
    QV_FN(scene_asset_pair_free, 0x64),
    QV_FN(scene_resource_list_load, 0x20),
    QV_FN(scene_resource_list_load_second, 0x20),
    QV_FN(scene_resource_free, 0x58),
    QV_FN(scene_asset_pairs_init, 0xBC),
    QV_FN(scene_resources_init, 0xA8),
    QV_FN(scene_rumble_init, 0x20),
    QV_FN(scene_resource_load, 0xD0),
    QV_FN(scene_resource_unregister, 0x64),
    QV_FN(scene_tile_scroll_set, 0x90))
// clang-format on

}  // namespace game::scene_script
