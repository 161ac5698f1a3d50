// The frame-interpolation hooks on the game's display-object drawing: each
// writes the renderer's matrix-group commands at the frame's display-list
// cursor around the game's own routine, which runs in the middle.
#include <cstdio>
#include <cstring>
#include <string>

#include "dirura/log.h"
#include "game/kit.h"
#include "interp_state.h"
#include "qv/hook_set.h"

namespace qv {

namespace interp_detail {

namespace {

// The renderer's hook command that switches the extended commands on under
// command byte 0x64, and the matrix-group commands.
constexpr uint32_t kEnableMarker[2] = {0xE0525464u, 0x10000064u};
constexpr uint32_t kPushGroup = 0x6400000Cu, kPopGroups = 0x6400000Du;
constexpr uint32_t kPopOne = 1, kPopProjection = 0x101;
// Flags words of the groups.
constexpr uint32_t kFlagsObject = 0x20200ADu, kFlagsDispatchOther = 0x20000ADu;
constexpr uint32_t kFlagsProjection = 0x20200AFu, kFlagsUntracked = 1;

// The skip bit of the model routine.
constexpr unsigned kModelRoutineSkipBit = 15;

// A display object's fields.
constexpr uint32_t kObjType = 0x2A, kObjModel = 0x2C;

// Appends words at the display-list cursor and advances it.
void emit(game::Guest& g, std::initializer_list<uint32_t> words) {
    uint32_t cursor = g.u32(sym::gfx_dl_cursor);
    for (uint32_t w : words) {
        g.w32(cursor, w);
        cursor += 4;
    }
    g.w32(sym::gfx_dl_cursor, cursor);
}

void emit_push(game::Guest& g, uint32_t id, uint32_t flags) {
    emit(g, {kEnableMarker[0], kEnableMarker[1], kPushGroup, id, flags, 0});
}
void emit_pop(game::Guest& g, uint32_t count) { emit(g, {kPopGroups, count}); }

// The routines by index (the trace's short names are their addresses).
constexpr uint32_t kRoutines[15] = {
    sym::model_object_draw,       // 0
    sym::gfx_set_color_image,     // 1
    sym::gfx_clear_color,         // 2
    sym::gfx_clear_depth,         // 3
    sym::view_lookat_persp_draw,  // 4 type 1
    sym::view_angles_persp_draw,  // 5 type 2
    sym::view_lookat_ortho_draw,  // 6 type 3
    sym::view_angles_ortho_draw,  // 7 type 4
    sym::func_80008F30_9B30,      // 8 type 5
    sym::sprite_object_draw,      // 9 type 7
    sym::rect_sprite_draw,        // 10 type 13
    sym::rect_object_draw,        // 11 type 8
    sym::text_strip_draw,         // 12 type 9
    sym::glyph_line_draw,         // 13 type 10
    sym::tile_layer_draw,         // 14 type 11
};

std::string short_name(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", address - 0x80000000u);
    return text;
}

// Runs a routine's own body; under the log, a line about what it wrote,
// at most once in 30 frames per routine (`index` < 0: no line).
void call_traced(uint32_t address, int index, uint8_t* rdram, MipsContext* ctx) {
    State& s = state();
    game::Guest g(rdram, ctx);
    const uint32_t a0 = g.a0(), a1 = g.a1();
    const uint32_t before = g.u32(sym::gfx_dl_cursor);
    call_game_body(address, rdram, ctx);
    if (!s.switches.log || index < 0) return;
    const uint32_t after = g.u32(sym::gfx_dl_cursor);
    if (after <= before) return;
    const uint64_t frame = frame_now();
    if (s.routine_logged[index] && frame - s.routine_frame[index] < 30) return;
    s.routine_logged[index] = true;
    s.routine_frame[index] = frame;
    uint32_t counts[256] = {};
    const uint32_t bytes = after - before;
    for (uint32_t at = before; at + 8 <= after; at += 8) counts[g.u32(at) >> 24]++;
    std::string ops;
    for (unsigned op = 0; op < 256; op++) {
        if (counts[op] == 0) continue;
        char item[24];
        std::snprintf(item, sizeof item, "%02X:%u ", op, counts[op]);
        if (ops.size() + std::strlen(item) > 160) break;
        ops += item;
    }
    log_printf("[qv-emit] %s f=%llu cur=%08X->%08X d=%u vtx=%u tri=%u tex=%u ops=%s a0=%08X a1=%08X\n",
               short_name(address).c_str(), static_cast<unsigned long long>(frame), before, after, bytes, counts[0x01],
               counts[0x05] + counts[0x06] + counts[0xBF], counts[0xE4] + counts[0xE5] + counts[0xF6], ops.c_str(), a0,
               a1);
}

void log_root(game::Guest& g, uint32_t root, uint32_t slot) {
    State& s = state();
    const uint32_t model = g.u32(root + kObjModel);
    auto known = s.logged_roots.find(root);
    if (known != s.logged_roots.end()) {
        if (known->second != model && s.recycled_lines < 40) {
            s.recycled_lines++;
            log_printf("[qv-mtxgroup] root RECICLADO root=%08X model %08X -> %08X (log %d/40)\n", root, known->second,
                       model, s.recycled_lines);
            known->second = model;
        }
        return;
    }
    if (s.logged_roots.size() >= 240) return;
    s.logged_roots.emplace(root, model);
    const bool model_ok = pointer_valid(model);
    log_printf(
        "[qv-mtxgroup] root=%08X slot=%u type=%u model=%08X m40=%08X m44=%08X m58=%08X n30=%08X id=%08X "
        "gen=%u (%d/240)\n",
        root, slot, g.u16(root + kObjType), model, model_ok ? g.u32(model + 0x40) : 0,
        model_ok ? g.u32(model + 0x44) : 0, model_ok ? g.u32(model + 0x58) : 0, g.u32(root + 0x30), 0u, s.generation,
        static_cast<int>(s.logged_roots.size()));
}

void log_types(uint64_t frame) {
    State& s = state();
    if (!s.types_frame_seen) {
        s.types_frame_seen = true;
        s.types_frame = frame;
        return;
    }
    if (frame - s.types_frame < 60) return;
    s.types_frame = frame;
    std::string text;
    for (int t = 1; t <= 13; t++) {
        if (s.type_counts[t] == 0) continue;
        text += std::to_string(t) + ":" + std::to_string(s.type_counts[t]) + " ";
        s.type_counts[t] = 0;
    }
    log_printf("[qv-types] f=%llu %s\n", static_cast<unsigned long long>(frame), text.c_str());
}

// Draw routines of the display-object types (indices 4 to 9, 13, 14).
void draw_routine(int index, uint8_t* rdram, MipsContext* ctx) {
    State& s = state();
    const InterpSwitches& sw = s.switches;
    game::Guest g(rdram, ctx);
    const uint32_t object = g.a0();
    const uint32_t address = kRoutines[index];
    if (!sw.fx_emit || !sw.mtxgroup || !pointer_valid(object)) {
        call_traced(address, index, rdram, ctx);
        return;
    }
    if (index == 4) {
        if (!sw.emit_proj) {
            call_traced(address, index, rdram, ctx);
            return;
        }
        emit_push(g, projection_id(), kFlagsProjection);
        call_traced(address, index, rdram, ctx);
        emit_pop(g, kPopProjection);
        return;
    }
    if (!sw.emit_mv || (index < 32 && (sw.emit_mv_skip >> index & 1u) != 0)) {
        call_traced(address, index, rdram, ctx);
        return;
    }
    emit_push(g, draw_routine_id(static_cast<uint32_t>(index), stable_slot(object, g.u32(object + kObjModel))),
              kFlagsObject);
    call_traced(address, index, rdram, ctx);
    emit_pop(g, kPopOne);
}

template <int Index>
void hook_routine(uint8_t* rdram, MipsContext* ctx) {
    draw_routine(Index, rdram, ctx);
}

// Routines that are only traced (indices 1 to 3, 10 to 12).
template <int Index>
void hook_traced(uint8_t* rdram, MipsContext* ctx) {
    call_traced(kRoutines[Index], Index, rdram, ctx);
}

// The model routine of types 6 and 12.
void hook_model_routine(uint8_t* rdram, MipsContext* ctx) {
    State& s = state();
    const InterpSwitches& sw = s.switches;
    game::Guest g(rdram, ctx);
    const uint32_t object = g.a0();
    const bool title = s.title_showing != nullptr && s.title_showing();
    if (!sw.fx_emit || !sw.emit_mv || !sw.mtxgroup || !pointer_valid(object) ||
        (sw.emit_mv_skip >> kModelRoutineSkipBit & 1u) != 0 || (title && !sw.c768_all)) {
        call_traced(sym::model_object_draw, 0, rdram, ctx);
        return;
    }
    emit_push(g, model_routine_id(stable_slot(object, g.u32(object + kObjModel))), kFlagsObject);
    call_traced(sym::model_object_draw, 0, rdram, ctx);
    emit_pop(g, kPopOne);
}

// FX node routines: the node is the word that a0 (or a1) points to.
void fx_node(uint32_t address, bool node_in_a1, uint8_t* rdram, MipsContext* ctx) {
    State& s = state();
    game::Guest g(rdram, ctx);
    const uint32_t holder = node_in_a1 ? g.a1() : g.a0();
    const uint32_t node = pointer_valid(holder) ? g.u32(holder) : 0;
    if (!s.switches.mtxgroup || !pointer_valid(node)) {
        call_game_body(address, rdram, ctx);
        return;
    }
    const uint32_t model = g.u32(node + kObjModel);
    const uint32_t slot = stable_slot(node, model);
    const uint32_t id = mix_group_id(3, 0, slot, 0);
    emit_push(g, id, kFlagsObject);
    s.fx_groups.fetch_add(1, std::memory_order_relaxed);
    const uint32_t before = g.u32(sym::gfx_dl_cursor);
    call_game_body(address, rdram, ctx);
    const uint32_t after = g.u32(sym::gfx_dl_cursor);
    emit_pop(g, kPopOne);
    if (s.switches.log && s.fx_lines < 60) {
        s.fx_lines++;
        log_printf("[qv-fx] %s node=%08X model=%08X slot=%u id=%08X cur=%08X->%08X gen=%u (%d/60)\n",
                   short_name(address).c_str(), node, model, slot, id, before, after, s.generation, s.fx_lines);
    }
}

void hook_fx_link(uint8_t* rdram, MipsContext* ctx) { fx_node(sym::hit_sample_link, true, rdram, ctx); }
void hook_fx_sweep(uint8_t* rdram, MipsContext* ctx) { fx_node(sym::hit_sample_sweep, false, rdram, ctx); }
void hook_fx_pair(uint8_t* rdram, MipsContext* ctx) { fx_node(sym::hit_test_pair, false, rdram, ctx); }

struct HookEntry {
    uint32_t address;
    dirura::GuestFn* hook;
};
constexpr HookEntry kHooks[] = {
    {sym::draw_object_tree, &hook_draw_object_tree}, {sym::func_800069A8_75A8, &hook_draw_dispatch},
    {sym::model_object_draw, &hook_model_routine},   {sym::view_lookat_persp_draw, &hook_routine<4>},
    {sym::view_angles_persp_draw, &hook_routine<5>}, {sym::view_lookat_ortho_draw, &hook_routine<6>},
    {sym::view_angles_ortho_draw, &hook_routine<7>}, {sym::func_80008F30_9B30, &hook_routine<8>},
    {sym::sprite_object_draw, &hook_routine<9>},     {sym::glyph_line_draw, &hook_routine<13>},
    {sym::tile_layer_draw, &hook_routine<14>},       {sym::hit_sample_link, &hook_fx_link},
    {sym::hit_sample_sweep, &hook_fx_sweep},         {sym::hit_test_pair, &hook_fx_pair},
    {sym::gfx_set_color_image, &hook_traced<1>},     {sym::gfx_clear_color, &hook_traced<2>},
    {sym::gfx_clear_depth, &hook_traced<3>},         {sym::rect_sprite_draw, &hook_traced<10>},
    {sym::rect_object_draw, &hook_traced<11>},       {sym::text_strip_draw, &hook_traced<12>},
};

}  // namespace

}  // namespace interp_detail

void hook_draw_object_tree(uint8_t* rdram, MipsContext* ctx) {
    using namespace interp_detail;
    State& s = state();
    game::Guest g(rdram, ctx);
    if (s.switches.mtxgroup) {
        if (s.switches.log && !s.once_logged) {
            s.once_logged = true;
            log_printf(
                "[qv-mtxgroup] hook OBJETO activo (0x800068C0); QV_MTXGROUP=%s HOOK_OPCODE=%02X "
                "EXT_OPCODE=%02X MAGIC=%06X\n",
                "ON", 0xE0u, 0x64u, 0x525464u);
        }
        const uint64_t frame = frame_now();
        if (!s.tree_frame_seen || frame != s.tree_frame) {
            s.tree_frame_seen = true;
            s.tree_frame = frame;
            detect_camera_cut(rdram, frame);
            if (s.switches.log) log_types(frame);
        }
        const uint32_t root = g.a1();
        s.root_slot = pointer_valid(root) ? stable_slot(root, g.u32(root + kObjModel)) : 0;
        if (s.switches.log && s.root_slot != 0) log_root(g, root, s.root_slot);
    }
    call_game_body(sym::draw_object_tree, rdram, ctx);
}

void hook_draw_dispatch(uint8_t* rdram, MipsContext* ctx) {
    using namespace interp_detail;
    State& s = state();
    const InterpSwitches& sw = s.switches;
    game::Guest g(rdram, ctx);
    const uint32_t object = g.a0();
    const unsigned type = pointer_valid(object) ? g.u16(object + kObjType) : 0;
    if (sw.log && type >= 1 && type <= 13) s.type_counts[type]++;
    if (!sw.mtxgroup || type < 1 || type > 13 || s.root_slot == 0) {
        call_game_body(sym::func_800069A8_75A8, rdram, ctx);
        return;
    }
    if (((type == 9 || type == 13) && sw.fx_2d_ignore) || (type <= 4 && !sw.fx_auto)) {
        emit_push(g, 0, kFlagsUntracked);
    } else {
        const uint32_t slot = stable_slot(object, g.u32(object + kObjModel));
        emit_push(g, mix_group_id(2, s.root_slot, slot, 0), type <= 4 ? kFlagsObject : kFlagsDispatchOther);
    }
    s.dispatch_groups.fetch_add(1, std::memory_order_relaxed);
    call_game_body(sym::func_800069A8_75A8, rdram, ctx);
    emit_pop(g, kPopOne);
}

dirura::GuestFn* interp_hook_for(uint32_t address) {
    for (const auto& h : interp_detail::kHooks)
        if (h.address == address) return h.hook;
    return nullptr;
}

void install_interp_hooks() {
    for (const auto& h : interp_detail::kHooks) set_default_port_hook(h.address, h.hook);
}

}  // namespace qv
