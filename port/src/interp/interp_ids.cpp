// The identity side of the frame-interpolation hooks: the switches, the
// stable slots of the drawn objects, the group ids and the camera-cut
// detector whose generation every id depends on.
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "dirura/log.h"
#include "game/kit.h"
#include "hostos/platform/platform.h"
#include "interp_state.h"
#include "qv/env_switch.h"

namespace qv {

namespace interp_detail {

namespace {

// On unless the value starts with '0' (unset or empty: on).
bool on_unless_zero(const char* name) {
    const char* v = hostos::platform::get_env(name);
    return v == nullptr || v[0] != '0';
}

std::once_flag g_switches_once;

void open_cam_log(State& s) {
    if (s.cam_log != nullptr) {
        std::fclose(s.cam_log);
        s.cam_log = nullptr;
    }
    if (!s.switches.cam_log.empty()) s.cam_log = std::fopen(s.switches.cam_log.c_str(), "w");
}

// The camera object's record (`camera_object_ptr` of the game state).
constexpr uint32_t kCameraObjectPtr = sym::game_state + 0xE8;

}  // namespace

State& state() {
    static State s;
    std::call_once(g_switches_once, [] {
        s.switches = interp_switches_from_environment();
        open_cam_log(s);
    });
    return s;
}

uint64_t frame_now() {
    uint64_t (*source)() = state().frame_source;
    return source != nullptr ? source() : 0;
}

bool pointer_valid(uint32_t p) { return p != 0 && (p & 0x1F800000u) == 0; }

uint32_t finish_id(uint32_t x) {
    x ^= x >> 15;
    return (x == 0 || x == 0xFFFFFFFFu) ? 20567u : x;
}

uint32_t draw_routine_id(uint32_t index, uint32_t slot) {
    uint32_t g = (index ^ 0x60C52AAu) * kPrime;
    g = ((g >> 15) ^ slot ^ g) * kPrime;
    g ^= g >> 15;
    g *= kPrime;
    const uint32_t h = (g ^ (g >> 15) ^ state().generation) * kPrime;
    return finish_id(h);
}

uint32_t model_routine_id(uint32_t slot) {
    uint32_t d = (slot ^ 0x2A664D73u) * kPrime;
    d ^= d >> 15;
    d *= kPrime;
    const uint32_t e = (d ^ (d >> 15) ^ state().generation) * kPrime;
    return finish_id(e);
}

uint32_t projection_id() { return finish_id((state().generation ^ 0x86605951u) * kPrime); }

void detect_camera_cut(const uint8_t* rdram, uint64_t frame) {
    State& s = state();
    const game::Guest g(const_cast<uint8_t*>(rdram), nullptr);
    double eye[3] = {}, at[3] = {}, forward[3] = {}, velocity[3] = {};
    bool valid = false;
    double dist = 0.0, dot = 0.0;
    bool cut = false;

    const uint32_t camera = g.u32(kCameraObjectPtr);
    const uint32_t record = pointer_valid(camera) ? g.u32(camera + 0x2C) : 0;
    if (pointer_valid(record)) {
        for (int i = 0; i < 3; i++) {
            eye[i] = g.f32(record + 0x30 + 4 * i);
            at[i] = g.f32(record + 0x3C + 4 * i);
        }
        const double dx = at[0] - eye[0], dy = at[1] - eye[1], dz = at[2] - eye[2];
        const double d = dx * dx + dy * dy + dz * dz;
        if (std::isfinite(d) && d >= 1e-6) {
            const double len = std::sqrt(d);
            forward[0] = dx / len;
            forward[1] = dy / len;
            forward[2] = dz / len;
            valid = std::isfinite(eye[0]) && std::isfinite(eye[1]) && std::isfinite(eye[2]);
        }
    }

    if (valid) {
        if (s.camera.valid) {
            for (int i = 0; i < 3; i++) velocity[i] = eye[i] - s.camera.eye[i];
            const double v2 = velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2];
            dist = std::sqrt(v2);
            dot =
                forward[0] * s.camera.forward[0] + forward[1] * s.camera.forward[1] + forward[2] * s.camera.forward[2];
            cut = v2 > 8100.0 || dot < 0.0;
        } else {
            cut = true;  // the first valid frame after none
        }
    }
    if (cut) {
        s.generation++;
        if (s.generation == 0) s.generation = 1;
        s.cuts.fetch_add(1, std::memory_order_relaxed);
        s.published_generation.store(s.generation, std::memory_order_release);
        s.pending_cut.store(true, std::memory_order_release);
        if (s.switches.log && s.camera.valid) {
            log_printf("[qv-interp] corte de camara: gen=%u dist=%.1f dot=%.3f\n", s.generation, dist, dot);
        }
    }
    if (s.cam_log != nullptr) {
        double accel[3];
        for (int i = 0; i < 3; i++) accel[i] = velocity[i] - (s.camera.valid ? s.camera.velocity[i] : 0.0);
        const double vlen =
            std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2]);
        const double alen = std::sqrt(accel[0] * accel[0] + accel[1] * accel[1] + accel[2] * accel[2]);
        std::fprintf(s.cam_log,
                     "C frame=%llu ok=%d eye=%.2f,%.2f,%.2f at=%.2f,%.2f,%.2f fwd=%.3f,%.3f,%.3f v=%.1f,%.1f,%.1f "
                     "|v|=%.1f a=%.1f,%.1f,%.1f |a|=%.1f dot=%.3f cut=%d gen=%u\n",
                     static_cast<unsigned long long>(frame), valid ? 1 : 0, eye[0], eye[1], eye[2], at[0], at[1], at[2],
                     forward[0], forward[1], forward[2], velocity[0], velocity[1], velocity[2], vlen, accel[0],
                     accel[1], accel[2], alen, dot, cut ? 1 : 0, s.generation);
        std::fflush(s.cam_log);
    }
    if (valid) {
        for (int i = 0; i < 3; i++) {
            s.camera.eye[i] = eye[i];
            s.camera.forward[i] = forward[i];
            s.camera.velocity[i] = velocity[i];
        }
    }
    s.camera.valid = valid;
}

}  // namespace interp_detail

uint32_t parse_emit_skip_bits(const char* text) {
    uint32_t bits = 0;
    if (text == nullptr) return 0;
    const char* p = text;
    while (*p != '\0') {
        while (*p == ' ' || *p == ',') p++;
        if (*p == '\0') break;
        const char* start = p;
        while (*p != '\0' && *p != ' ' && *p != ',') p++;
        // One item: all decimal digits and at most 31.
        bool digits = p - start <= 2;
        unsigned n = 0;
        for (const char* c = start; digits && c < p; c++) {
            if (*c < '0' || *c > '9') digits = false;
            n = n * 10 + static_cast<unsigned>(*c - '0');
        }
        if (digits && n < 32) bits |= 1u << n;
    }
    return bits;
}

InterpSwitches interp_switches_from_environment() {
    using namespace interp_detail;
    InterpSwitches s;
    s.mtxgroup = on_unless_zero("QV_MTXGROUP");
    s.fx_emit = on_unless_zero("QV_FX_EMIT") && on_unless_zero("QV_EMIT_TAG");
    s.emit_mv = on_unless_zero("QV_EMIT_MV");
    s.emit_mv_skip = parse_emit_skip_bits(hostos::platform::get_env("QV_EMIT_MV_SKIP"));
    s.emit_proj = env_switch_set("QV_EMIT_PROJ");
    s.fx_auto = env_switch_set("QV_FX_AUTO");
    s.fx_2d_ignore = on_unless_zero("QV_FX_2D_IGNORE");
    s.c768_all = env_switch_set("QV_C768_ALL");
    s.log = hostos::platform::get_env("QV_MTXGROUP_LOG") != nullptr;
    const char* cam = hostos::platform::get_env("QV_CAM_LOG");
    if (cam != nullptr) s.cam_log = cam;
    return s;
}

void set_interp_frame_source(uint64_t (*frame)()) { interp_detail::state().frame_source = frame; }
void set_title_showing_query(bool (*showing)()) { interp_detail::state().title_showing = showing; }

InterpCounters interp_counters() {
    const interp_detail::State& s = interp_detail::state();
    InterpCounters c;
    c.fx_node_groups = s.fx_groups.load(std::memory_order_relaxed);
    c.dispatcher_groups = s.dispatch_groups.load(std::memory_order_relaxed);
    c.camera_cuts = s.cuts.load(std::memory_order_relaxed);
    return c;
}

bool take_camera_cut(uint64_t* generation) {
    interp_detail::State& s = interp_detail::state();
    const bool cut = s.pending_cut.exchange(false, std::memory_order_acq_rel);
    if (generation != nullptr) *generation = s.published_generation.load(std::memory_order_acquire);
    return cut;
}

uint64_t camera_generation() { return interp_detail::state().published_generation.load(std::memory_order_acquire); }

uint32_t mix_group_id(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    using interp_detail::kPrime;
    uint32_t x = (a ^ 0x811C9DC5u) * kPrime;
    for (uint32_t v : {b, c, d}) x = ((x >> 15) ^ x ^ v) * kPrime;
    x = (x ^ (x >> 15) ^ interp_detail::state().generation) * kPrime;
    return interp_detail::finish_id(x);
}

uint32_t stable_slot(uint32_t object, uint32_t model) {
    interp_detail::State& s = interp_detail::state();
    const uint64_t frame = interp_detail::frame_now();
    if ((!s.slot_frame_seen || frame != s.slot_frame) && frame % 128 == 0) {
        for (auto it = s.slots.begin(); it != s.slots.end();) {
            if (frame - it->second.last_use > 8) {
                it = s.slots.erase(it);
            } else {
                ++it;
            }
        }
    }
    s.slot_frame_seen = true;
    s.slot_frame = frame;
    auto it = s.slots.find(object);
    if (it != s.slots.end() && it->second.model == model && frame - it->second.last_use <= 2) {
        it->second.last_use = frame;
        return it->second.slot;
    }
    const uint32_t slot = s.next_slot;
    s.next_slot = slot == 0xFFFFFFFFu ? 2 : slot + 1;
    s.slots[object] = {slot, model, frame};
    return slot;
}

void reset_interp_for_tests(const InterpSwitches& switches) {
    interp_detail::State& s = interp_detail::state();
    s.switches = switches;
    interp_detail::open_cam_log(s);
    s.frame_source = nullptr;
    s.title_showing = nullptr;
    s.slots.clear();
    s.next_slot = 1;
    s.slot_frame_seen = false;
    s.slot_frame = 0;
    s.generation = 1;
    s.published_generation.store(1);
    s.pending_cut.store(false);
    s.cuts.store(0);
    s.camera = {};
    s.tree_frame_seen = false;
    s.tree_frame = 0;
    s.root_slot = 0;
    s.fx_groups.store(0);
    s.dispatch_groups.store(0);
    s.once_logged = false;
    s.logged_roots.clear();
    s.recycled_lines = 0;
    s.fx_lines = 0;
    for (auto& c : s.type_counts) c = 0;
    s.types_frame_seen = false;
    s.types_frame = 0;
    for (auto& b : s.routine_logged) b = false;
    for (auto& f : s.routine_frame) f = 0;
}

}  // namespace qv
