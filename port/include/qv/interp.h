// Frame-interpolation hooks: the port's hooks on the game's display-object
// drawing wrap each object's drawing in the renderer's matrix-group commands,
// written straight into the game's display list, with an id that stays the
// same for the same object from one frame to the next. A camera-cut detector
// changes every id at a cut, so that nothing is interpolated across it.
#pragma once

#include <cstdint>
#include <string>

#include "dirura/context.h"

namespace qv {

// The environment switches of the tagging (read once).
struct InterpSwitches {
    bool mtxgroup = true;       // QV_MTXGROUP: all tagging and the cut detector
    bool fx_emit = true;        // QV_FX_EMIT and QV_EMIT_TAG: the draw routines
    bool emit_mv = true;        // QV_EMIT_MV: object groups in the draw routines
    uint32_t emit_mv_skip = 0;  // QV_EMIT_MV_SKIP: bit i skips routine index i
    bool emit_proj = false;     // QV_EMIT_PROJ: projection group of the type-1 routine
    bool fx_auto = false;       // QV_FX_AUTO: tracked ids for types 1-4
    bool fx_2d_ignore = true;   // QV_FX_2D_IGNORE: untracked groups for types 9 and 13
    bool c768_all = false;      // QV_C768_ALL: the model routine on the title screen too
    bool log = false;           // QV_MTXGROUP_LOG: traces to the main log
    std::string cam_log;        // QV_CAM_LOG: path of the per-frame camera log
};
// The switches as the environment sets them now.
InterpSwitches interp_switches_from_environment();
// The bits of a QV_EMIT_MV_SKIP list: decimal numbers 0 to 31 separated by
// spaces or commas; anything else in the list is ignored.
uint32_t parse_emit_skip_bits(const char* text);

// The hooks, each on its guest address: the tree walk, the per-object
// dispatcher, the draw routines of the display-object types, the FX node
// routines and the routines that are only traced.
void hook_draw_object_tree(uint8_t* rdram, MipsContext* ctx);
void hook_draw_dispatch(uint8_t* rdram, MipsContext* ctx);
// The hook of a guest address of the table above; null for any other.
dirura::GuestFn* interp_hook_for(uint32_t address);
// Hands every interpolation hook to the hook set (qv/hook_set.h) for the rows
// that have none yet.
void install_interp_hooks();

// The frame number (the renderer context's count of display lists sent); 0
// until a source is set.
void set_interp_frame_source(uint64_t (*frame)());
// Whether the title screen is showing (the menu model's title-active flag);
// the model routine is not tagged then. Never, until a query is set.
void set_title_showing_query(bool (*showing)());

// Read by the renderer context's screen update.
struct InterpCounters {
    uint64_t fx_node_groups = 0;
    uint64_t dispatcher_groups = 0;
    uint64_t camera_cuts = 0;
};
InterpCounters interp_counters();
// True once per camera cut (clearing the pending flag); `generation` (may be
// null) receives the current generation.
bool take_camera_cut(uint64_t* generation);
uint64_t camera_generation();

// The group id of (a, b, c, d) under the current generation.
uint32_t mix_group_id(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
// The slot of an object that keeps its number while it is drawn with the
// same model at most two frames apart.
uint32_t stable_slot(uint32_t object, uint32_t model);

// A fresh start with the given switches: no slots, generation 1, no camera
// history, zero counters, no frame source or title query (tests only).
void reset_interp_for_tests(const InterpSwitches& switches);

}  // namespace qv
