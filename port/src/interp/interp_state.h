// The state of the frame-interpolation hooks: the switches, the slot map, the
// camera-cut detector and the counters. Everything but the published
// generation, the pending cut and the counters is touched only by the game
// thread that builds the frame's display list.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

#include "qv/interp.h"

namespace qv::interp_detail {

inline constexpr uint32_t kPrime = 16777619u;

struct SlotEntry {
    uint32_t slot;
    uint32_t model;
    uint64_t last_use;
};

struct CameraHistory {
    bool valid = false;
    double eye[3] = {};
    double forward[3] = {};
    double velocity[3] = {};
};

struct State {
    InterpSwitches switches;
    std::FILE* cam_log = nullptr;

    uint64_t (*frame_source)() = nullptr;
    bool (*title_showing)() = nullptr;

    // Slots.
    std::unordered_map<uint32_t, SlotEntry> slots{8};
    uint32_t next_slot = 1;
    bool slot_frame_seen = false;
    uint64_t slot_frame = 0;

    // Camera cuts.
    uint32_t generation = 1;
    std::atomic<uint64_t> published_generation{1};
    std::atomic<bool> pending_cut{false};
    std::atomic<uint64_t> cuts{0};
    CameraHistory camera;

    // The tree walk.
    bool tree_frame_seen = false;
    uint64_t tree_frame = 0;
    uint32_t root_slot = 0;

    std::atomic<uint64_t> fx_groups{0};
    std::atomic<uint64_t> dispatch_groups{0};

    // Traces.
    bool once_logged = false;
    std::unordered_map<uint32_t, uint32_t> logged_roots;  // root -> model
    int recycled_lines = 0;
    int fx_lines = 0;
    uint32_t type_counts[14] = {};
    bool types_frame_seen = false;
    uint64_t types_frame = 0;
    bool routine_logged[15] = {};
    uint64_t routine_frame[15] = {};
};

State& state();
uint64_t frame_now();
bool pointer_valid(uint32_t p);

uint32_t finish_id(uint32_t x);
uint32_t draw_routine_id(uint32_t index, uint32_t slot);
uint32_t model_routine_id(uint32_t slot);
uint32_t projection_id();

// Runs the camera-cut detection for `frame` on the camera that guest memory holds.
void detect_camera_cut(const uint8_t* rdram, uint64_t frame);

}  // namespace qv::interp_detail
