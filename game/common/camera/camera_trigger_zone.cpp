// Camera zones: a field process that takes the camera over when the player
// comes within 40 of its point, plays its list of steps (shots taken at once,
// timed moves, holds, a stop) and then hands the camera back where it is.
#include <cmath>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common {

namespace {

// The zone process.
constexpr uint32_t kZoneSteps = 0x38;
constexpr uint32_t kZoneStepIndex = 0x98;
constexpr uint32_t kZoneStepStarted = 0x99;
constexpr uint32_t kZoneHoldCount = 0x9C;

// A zone step (32 bytes): point x, y, z and the header as s16, then the
// look-at as s32, all times 10.
constexpr uint32_t kZoneStepSize = 32;
constexpr uint32_t kZoneStepPoint = 0x06;
constexpr uint32_t kZoneStepHeader = 0x0C;
constexpr uint32_t kZoneStepLook = 0x10;

enum ZoneKind : uint32_t { kZoneEnd = 0, kZoneAtOnce = 1, kZoneTimed = 2, kZoneHold = 3, kZoneStop = 4 };

// game_state fields the trigger reads.
constexpr uint32_t kZoneLivePtr = 0xDC;
constexpr uint32_t kZonePlayerObject = 0xE0;
constexpr uint32_t kZoneCameraObject = 0xE8;
constexpr uint32_t kZonePlayerPlaced = 0xF5;
constexpr uint32_t kZoneStatusFlags = 0xEF0;
constexpr uint32_t kZoneFrontEventKind = 0xEF5;
constexpr uint32_t kZoneFrontEventWord = 0xEF8;
constexpr uint16_t kZoneStatusReady = 0x20;
constexpr uint32_t kZoneFirstObject = 0x24;
constexpr uint32_t kZoneModel = 0x2C;
constexpr uint32_t kZoneModelPos = 0x04;
constexpr uint32_t kZoneCameraEye = 0x30;  // eye x, y, z; look-at follows at +0x3C

constexpr float kZoneTriggerRadius = 40.0f;
constexpr uint32_t kZoneStepShotId = 0x37C, kZoneHandbackShotId = 0x388;
constexpr uint32_t kZoneModeStep = 0, kZoneModeHandback = 2;

uint32_t zone_gs(uint32_t offset) { return sym::game_state + offset; }

float zone_coord(double tenths) { return static_cast<float>(tenths / 10.0); }

struct ZoneStep {
    uint32_t kind, frames;
    float eye[3], look[3];
};

ZoneStep zone_step_read(const Guest& g, uint32_t record) {
    ZoneStep s;
    const int32_t header = static_cast<int16_t>(g.u16(record + kZoneStepHeader));
    s.kind = static_cast<uint32_t>(header >> 12) & 0xFF;
    s.frames = static_cast<uint32_t>(header) & 0xFFF;
    for (unsigned i = 0; i < 3; i++) {
        s.eye[i] = zone_coord(static_cast<int16_t>(g.u16(record + kZoneStepPoint + 2 * i)));
        s.look[i] = zone_coord(static_cast<int32_t>(g.u32(record + kZoneStepLook + 4 * i)));
    }
    return s;
}

uint32_t zone_record(const Guest& g, uint32_t zone, uint32_t k) { return g.u32(zone + kZoneSteps) + kZoneStepSize * k; }

float zone_distance(const float a[3], const float b[3]) {
    double sum = 0.0;
    for (unsigned i = 0; i < 3; i++) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
    }
    return std::sqrt(static_cast<float>(sum));
}

uint32_t zone_shot(uint8_t* rdram, MipsContext* ctx, uint32_t tag, uint32_t id, uint32_t zone, uint32_t mode,
                   uint32_t kind, float eye_speed, const float eye[3], float look_speed, const float look[3]) {
    GuestCall c(rdram, ctx);
    c.a(0, tag).a(1, id).a(2, zone).a(3, mode & 0xFF);
    c.stack(4, kind).stackf(5, eye_speed);
    for (unsigned i = 0; i < 3; i++) c.stackf(6 + i, eye[i]);
    c.stackf(9, look_speed);
    for (unsigned i = 0; i < 3; i++) c.stackf(10 + i, look[i]);
    c.stackf(13, 0.0f).stackf(14, 35.0f).stack(15, 0xFFFFFFFF).stack(16, 0xFFFFFFFF);
    return c.call(sym::camera_set_shot).v0();
}

// The camera's current eye and look-at.
void zone_camera_view(const Guest& g, float eye[3], float look[3]) {
    const uint32_t record = g.u32(g.u32(zone_gs(kZoneCameraObject)) + kZoneModel);
    for (unsigned i = 0; i < 3; i++) {
        eye[i] = g.f32(record + kZoneCameraEye + 4 * i);
        look[i] = g.f32(record + kZoneCameraEye + 12 + 4 * i);
    }
}

// True when the field lets a zone start: the live process has its object,
// the player is placed and ready, and a front event was recorded.
bool zone_may_trigger(const Guest& g) {
    const uint32_t live = g.u32(zone_gs(kZoneLivePtr));
    if (live == 0 || g.u32(live + kZoneFirstObject) == 0) return false;
    if (g.u8(zone_gs(kZonePlayerPlaced)) == 0) return false;
    if (g.u8(zone_gs(kZoneFrontEventKind)) != 0) return false;
    if (g.u32(zone_gs(kZoneFrontEventWord)) == 0) return false;
    return (g.u16(zone_gs(kZoneStatusFlags)) & kZoneStatusReady) != 0;
}

}  // namespace

// Waits for the player to come strictly within 40 of the zone's point.
void camera_zone_wait(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t zone = g.a0();
    g.w8(zone + kZoneStepIndex, 0);
    g.w16(zone + kZoneHoldCount, 0);
    g.w8(zone + kZoneStepStarted, 0);
    if (!zone_may_trigger(g)) return;

    const uint32_t player_model = g.u32(g.u32(zone_gs(kZonePlayerObject)) + kZoneModel);
    float player[3];
    for (unsigned i = 0; i < 3; i++) player[i] = g.f32(player_model + kZoneModelPos + 4 * i);
    const ZoneStep trigger = zone_step_read(g, zone_record(g, zone, 0));
    if (zone_distance(player, trigger.eye) < kZoneTriggerRadius) {
        g.w8(zone + kZoneStepIndex, 1);
        g.w16(sym::common::zone_step_clock, 0);
        call(rdram, ctx, sym::process_goto, zone, sym::common::camera_zone_play);
    }
}

// Plays the zone's steps, one a frame (a timed move and an at-once shot after
// it share their frame), and hands the camera back at the end of the list.
void camera_zone_play(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t zone = g.a0();
    uint32_t k = g.u8(zone + kZoneStepIndex);
    ZoneStep s = zone_step_read(g, zone_record(g, zone, k));
    while (s.kind != kZoneEnd) {
        if (s.kind == kZoneStop) return;
        if (s.kind == kZoneHold) {
            if (g.u16(zone + kZoneHoldCount) < s.frames) {
                g.w16(zone + kZoneHoldCount, static_cast<uint16_t>(g.u16(zone + kZoneHoldCount) + 1));
            } else {
                g.w8(zone + kZoneStepIndex, static_cast<uint8_t>(k + 1));
                g.w16(zone + kZoneHoldCount, 0);
                g.w16(sym::common::zone_step_clock, 0);
            }
            return;
        }
        if (s.kind == kZoneTimed) {
            if (g.u8(zone + kZoneStepStarted) == 0) {
                float eye[3], look[3];
                zone_camera_view(g, eye, look);
                const float frames = static_cast<float>(s.frames);
                g.wf32(sym::common::zone_eye_speed, zone_distance(eye, s.eye) / frames);
                g.wf32(sym::common::zone_target_speed, zone_distance(look, s.look) / frames);
                g.w8(zone + kZoneStepStarted, 1);
            }
        } else {
            g.wf32(sym::common::zone_eye_speed, 1.0f);
            g.wf32(sym::common::zone_target_speed, 1.0f);
        }
        const float eye_speed = g.f32(sym::common::zone_eye_speed);
        const float look_speed = g.f32(sym::common::zone_target_speed);
        if (zone_shot(rdram, ctx, sym::common::camera_zone_step_tag, kZoneStepShotId, zone, kZoneModeStep, s.kind,
                      eye_speed, s.eye, look_speed, s.look) != 0) {
            return;
        }
        k = k + 1;
        g.w8(zone + kZoneStepIndex, static_cast<uint8_t>(k));
        g.w8(zone + kZoneStepStarted, 0);
        g.w16(sym::common::zone_step_clock, 0);
        if (s.kind != kZoneTimed) return;
        s = zone_step_read(g, zone_record(g, zone, k & 0xFF));
        if (s.kind != kZoneAtOnce) return;
    }

    float eye[3], look[3];
    zone_camera_view(g, eye, look);
    if (zone_shot(rdram, ctx, sym::common::camera_zone_handback_tag, kZoneHandbackShotId, zone, kZoneModeHandback,
                  kZoneAtOnce, 1.0f, eye, 1.0f, look) == 0) {
        call(rdram, ctx, sym::process_goto, zone, sym::common::camera_zone_wait);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(camera_zone_wait, 0x148),
    QV_FN(camera_zone_play, 0x300))
// clang-format on

}  // namespace game::common
