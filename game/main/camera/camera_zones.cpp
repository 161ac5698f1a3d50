// Camera zones: vertical cylinders of an area's parts, each naming a fixed
// shot. The watcher tests the zones of the current area and part against the
// player every frame and, when the first zone that fires is not the one
// applied last, hands that zone's shot to the camera until it is taken.
#include "camera_block.h"

namespace game::main::camera_zones {

using namespace camera;

namespace {

// camera_zone: centre, radius on the x/z plane, half height, its shot, its
// kind (1 always live, 2 live once) and the used byte of a one-shot zone.
constexpr uint32_t kZoneCentre = 0x00, kZoneRadius = 0x0C, kZoneHalfHeight = 0x10, kZoneShot = 0x14, kZoneKind = 0x18,
                   kZoneUsed = 0x19;
constexpr uint32_t kAlwaysLive = 1, kOneShot = 2;
// camera_zone_shot: its id, the camera kind, the mode and ten words for the
// shot request.
constexpr uint32_t kShotId = 0x00, kShotCameraKindByte = 0x01, kShotModeByte = 0x02, kShotWords = 0x04;
constexpr uint32_t kShotWordCount = 10;
// A one-shot zone whose shot runs camera kind 2 lets the next zone apply.
constexpr uint32_t kCameraKindClearing = 2;

constexpr uint32_t kZoneTestParent = gs(0x40);
constexpr uint32_t kPlayerTestsOn = gs(0xF5);          // u8
constexpr uint32_t kPlayerControlRequest = gs(0x18E);  // u16
constexpr uint32_t kCameraState = gs(0x2AC);           // u8
constexpr uint32_t kShotRequester = 275;
constexpr uint32_t kYawHoldFrames = 30, kCameraStateZone = 2;

// Entry n (1-based) of a list of words ended by a zero word, walked with an
// 8-bit index; 0 when the list ends first.
uint32_t list_entry(const Guest& g, uint32_t list, int8_t n) {
    for (int8_t i = 1;; i = static_cast<int8_t>(i + 1)) {
        const uint32_t entry = g.u32(list + static_cast<uint32_t>(4 * (i - 1)));
        if (entry == 0) return 0;
        if (i == n) return entry;
    }
}

// The zone at fixed table position (area, part, zone), taken as it stands.
uint32_t zone_at(const Guest& g, uint32_t area, uint32_t part, uint32_t zone) {
    const uint32_t parts = g.u32(sym::camera_zone_table + 4 * (area - 1));
    const uint32_t zones = g.u32(parts + 4 * (part - 1));
    return g.u32(zones + 4 * (zone - 1));
}

// The player's horizontal distance from (x, z), with the player's position,
// or nothing when the player cannot be tested.
struct PlayerDistance {
    bool testable;
    float distance, y;
};

PlayerDistance player_distance(uint8_t* rdram, MipsContext* ctx, float x, float z) {
    Guest g(rdram, ctx);
    if (g.u32(g.u32(kZoneTestParent) + kFirstObject) == 0 || g.u8(kPlayerTestsOn) == 0) return {false, 0, 0};
    if (g.u32(kPlayerObject) == 0) return {false, 0, 0};
    const uint32_t p = player_position(g);
    const float dx = g.f32(p) - x, dz = g.f32(p + 8) - z;
    return {true, guest_sqrt(rdram, ctx, dx * dx + dz * dz), g.f32(p + 4)};
}

struct Identity {
    uint32_t area, part, shot;
    bool is(uint32_t a, uint32_t p, uint32_t s) const { return area == a && part == p && shot == s; }
};

Identity recorded(const Guest& g) { return {g.u8(kZoneArea), g.u8(kZonePart), g.u8(kZoneShotId)}; }

void clear_identity(const Guest& g) {
    g.w8(kZoneArea, 0);
    g.w8(kZonePart, 0);
    g.w8(kZoneShotId, 0);
}

// One-shot zones that a shot re-arms: (area, part, shot id) -> zone position.
struct Rearm {
    Identity when;
    uint32_t area, part, zone;
};
constexpr Rearm kRearms[] = {
    {{3, 1, 1}, 3, 1, 2},
    {{4, 1, 3}, 4, 1, 4},
    {{4, 8, 3}, 4, 8, 4},
    {{5, 1, 1}, 5, 1, 2},
};
// The shot whose eye and look-at x follow the player's x.
constexpr Identity kFollowsPlayerX{4, 8, 1};
constexpr uint32_t kEyeX = kShotWords + 4, kLookAtX = kShotWords + 0x14;

}  // namespace

// (f12 = centre x, f14 = centre y, a2 = centre z, a3 = radius, stack = half
// height; floats as bits in a2, a3 and the stack) v0 = 1 when the player is
// strictly inside the cylinder, else 0; 0 as well while the player cannot be
// tested or there is no player object.
void player_in_cylinder(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14(), z = bits_f32(g.a2()), radius = bits_f32(g.a3()),
                half_height = bits_f32(g.arg(4));
    const PlayerDistance d = player_distance(rdram, ctx, x, z);
    if (!d.testable) {
        g.ret(0);
        return;
    }
    float vertical = y - d.y;
    if (d.y > y) vertical = -vertical;
    g.ret(radius > d.distance && half_height > vertical ? 1 : 0);
}

// (f12 = centre x, f14 = centre z, a2 = radius as float bits) v0 = 1 when the
// player is strictly inside the circle on the x/z plane, else 0.
void player_in_circle(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float x = g.f12(), z = g.f14(), radius = bits_f32(g.a2());
    const PlayerDistance d = player_distance(rdram, ctx, x, z);
    g.ret(d.testable && radius > d.distance ? 1 : 0);
}

// (process) The watcher's frame: the first zone of the current area and part
// that fires, unless it is the zone applied last, is recorded and applied.
void camera_zone_watch(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int8_t area = static_cast<int8_t>(call(rdram, ctx, sym::current_area_code) >> 8);
    const int8_t part = static_cast<int8_t>(call(rdram, ctx, sym::current_area_code));

    const uint32_t parts = list_entry(g, sym::camera_zone_table, area);
    if (parts == 0) return;
    const uint32_t zones = list_entry(g, parts, part);
    if (zones == 0 || g.u32(zones) == 0) return;
    if (g.u16(kPlayerControlRequest) != 0) return;

    uint32_t fired = 0;
    for (int8_t i = 1;; i = static_cast<int8_t>(i + 1)) {
        const uint32_t zone = g.u32(zones + static_cast<uint32_t>(4 * (i - 1)));
        if (zone == 0) return;
        GuestCall c(rdram, ctx);
        c.f12(g.f32(zone + kZoneCentre)).f14(g.f32(zone + kZoneCentre + 4));
        c.a(2, g.u32(zone + kZoneCentre + 8)).a(3, g.u32(zone + kZoneRadius)).stack(4, g.u32(zone + kZoneHalfHeight));
        c.call(sym::player_in_cylinder);
        const uint32_t kind = g.u8(zone + kZoneKind);
        if (c.v0() != 0 && (kind == kAlwaysLive || (kind == kOneShot && g.u8(zone + kZoneUsed) == 0))) {
            fired = zone;
            break;
        }
    }

    const uint32_t shot_id = g.u8(g.u32(fired + kZoneShot) + kShotId);
    if (recorded(g).is(static_cast<uint8_t>(area), static_cast<uint8_t>(part), shot_id)) return;
    g.w32(sym::current_camera_zone, fired);
    g.w8(kZoneArea, static_cast<uint32_t>(area));
    g.w8(kZonePart, static_cast<uint32_t>(part));
    g.w8(kZoneShotId, shot_id);
    call(rdram, ctx, sym::process_goto, process, sym::camera_zone_apply);
}

// (process) Asks for the recorded zone's shot until the camera takes it, then
// re-arms or uses up one-shot zones, holds the control heading and goes back
// to watching.
void camera_zone_apply(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t shot = g.u32(g.u32(sym::current_camera_zone) + kZoneShot);
    if (recorded(g).is(kFollowsPlayerX.area, kFollowsPlayerX.part, kFollowsPlayerX.shot)) {
        const uint32_t x = g.u32(player_position(g));
        g.w32(shot + kEyeX, x);
        g.w32(shot + kLookAtX, x);
    }

    GuestCall c(rdram, ctx);
    c.a(0, sym::camera_zone_request_tag).a(1, kShotRequester).a(2, process).a(3, g.u8(shot + kShotCameraKindByte));
    c.stack(4, g.u8(shot + kShotModeByte));
    for (uint32_t i = 0; i < kShotWordCount; i++) c.stack(5 + i, g.u32(shot + kShotWords + 4 * i));
    c.stack(15, 0xFFFFFFFF).stack(16, 0xFFFFFFFF);
    c.call(sym::camera_set_shot);
    if ((c.v0() & 0xFF) != 0) return;

    const Identity now = recorded(g);
    for (const Rearm& r : kRearms) {
        if (now.is(r.when.area, r.when.part, r.when.shot)) g.w8(zone_at(g, r.area, r.part, r.zone) + kZoneUsed, 0);
    }
    const uint32_t zone = g.u32(sym::current_camera_zone);
    if (g.u8(zone + kZoneKind) == kOneShot) {
        g.w8(zone + kZoneUsed, 1);
        if (g.u8(g.u32(zone + kZoneShot) + kShotCameraKindByte) == kCameraKindClearing) clear_identity(g);
    }
    g.w8(kYawHold, kYawHoldFrames);
    g.w8(kCameraState, kCameraStateZone);
    call(rdram, ctx, sym::process_goto, process, sym::camera_zone_watch);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(camera_zone_watch, 0x280),
    QV_FN(camera_zone_apply, 0x278),
    QV_FN(player_in_circle, 0xD4),
    QV_FN(player_in_cylinder, 0x134))
// clang-format on

}  // namespace game::main::camera_zones
