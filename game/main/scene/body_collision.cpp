// The body collision of a walking process: probe points around the body, one
// collision segment per enabled point with the deepest push kept per axis, and
// the contact flags that the player control reads.
#include <cmath>

#include "main/scene/placement.h"

namespace game::main::body_collision {

using namespace placement;

namespace {

// Process fields of the body.
constexpr uint32_t kFlags = 0x2C;
constexpr uint32_t kContact = 0x30;
constexpr uint32_t kVelY = 0x44;
constexpr uint32_t kHalfWidth = 0x4C, kHeight = 0x4D, kHalfLength = 0x4E;  // u8
constexpr uint32_t kOffsetY = 0x4F, kOffsetZ = 0x50;                       // s8
constexpr uint32_t kProbeMask = 0x54, kHitMask = 0x58;
constexpr uint32_t kBodyOn = 0x100, kApplyPush = 0x200, kExportPoints = 0x2000;

// Contact flag bits.
constexpr uint32_t kWasVertical = 0x02, kVertical = 0x04, kWall = 0x08, kFacing = 0x10;
constexpr uint32_t kFacingSpecial = 0x40, kWallSpecial = 0x80;
constexpr uint32_t kClearedEachPass = kVertical | 0xD8;
constexpr uint32_t kSpecialWallAttribute = 33;

// Probe kinds.
constexpr uint32_t kFloorKinds = 1 | 2 | 4 | 8 | 16;
constexpr uint32_t kWallKinds = 32 | 64 | 128 | 256;
constexpr uint32_t kFrontWall = 32, kCeiling = 512;

constexpr uint32_t kPrevX = sym::game_state + 0xBA8, kPrevY = sym::game_state + 0xBE8, kPrevZ = sym::game_state + 0xC28;
constexpr uint32_t kCurX = sym::game_state + 0xC68, kCurY = sym::game_state + 0xCA8, kCurZ = sym::game_state + 0xCE8;
constexpr uint32_t kExportX = sym::game_state + 0x11E, kExportY = sym::game_state + 0x130,
                   kExportZ = sym::game_state + 0x142;
constexpr uint32_t kEnabled = sym::game_state + 0xD28;
constexpr uint32_t kPassHits = sym::game_state + 0xD2C;
constexpr uint32_t kWallNormal = sym::game_state + 0xD30;  // three words x, y, z
constexpr uint32_t kWallAttribute = sym::game_state + 0xD3C;
// What the segment probe leaves behind.
constexpr uint32_t kProbeAttribute = sym::game_state + 0x35A;  // u8
constexpr uint32_t kProbeNormal = sym::game_state + 0x35C;     // floats x, y, z
constexpr uint32_t kProbePush = sym::game_state + 0x368;       // floats x, y, z

struct Body {
    float w, h, l, y, z;
};

Body body_of(const Guest& g, uint32_t process) {
    return Body{static_cast<float>(g.u8(process + kHalfWidth)), static_cast<float>(g.u8(process + kHeight)),
                static_cast<float>(g.u8(process + kHalfLength)), static_cast<float>(g.s8(process + kOffsetY)),
                static_cast<float>(g.s8(process + kOffsetZ))};
}

float half(float v) { return static_cast<float>(static_cast<double>(v) / 2.0); }

// The unsigned word conversion of a float: a negative or unrepresentable value
// gives all ones.
uint32_t unsigned_word(float v) {
    if (!(v > -2147483649.0f && v < 2147483648.0f)) return 0xFFFFFFFF;
    const int32_t t = static_cast<int32_t>(v);
    return t < 0 ? 0xFFFFFFFF : static_cast<uint32_t>(t);
}

// One segment through collision_probe_excl4_hit; the push is then read from
// the probe's results.
void probe_segment(uint8_t* rdram, MipsContext* ctx, float sx, float sy, float sz, float ex, float ey, float ez) {
    GuestCall c(rdram, ctx);
    c.f12(sx).f14(sy).a(2, f32_bits(sz)).a(3, f32_bits(ex)).stackf(4, ey).stackf(5, ez);
    c.call(sym::collision_probe_excl4_hit);
}

// The deeper of two sideways pushes, by magnitude; the first of equals stays.
void keep_larger(float& kept, float push) {
    if (std::fabs(push) > std::fabs(kept)) kept = push;
}

}  // namespace

// (process, which) The probe points of the enabled kinds, into the previous
// points (which = 0) or the current points.
void func_8012B1E4_10239B4(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), which = g.a1();
    if ((g.u32(process + kFlags) & kBodyOn) == 0) return;
    g.w32(kEnabled, g.u32(process + kProbeMask));
    if (first_object(g, process) == 0) return;
    const uint32_t rec = record(g, process);
    const float x = g.f32(rec + kX), y = g.f32(rec + kY), z = g.f32(rec + kZ);
    const uint32_t angle = static_cast<uint16_t>(-g.s16(rec + kYaw));
    const Body b = body_of(g, process);
    const uint32_t out_x = which == 0 ? kPrevX : kCurX;
    const uint32_t out_y = which == 0 ? kPrevY : kCurY;
    const uint32_t out_z = which == 0 ? kPrevZ : kCurZ;
    float ox = 0.0f, oy = 0.0f, oz = 0.0f;
    GuestFrame frame(ctx, 8);
    for (uint32_t e = sym::probe_table;; e += 4) {
        const uint32_t kind = g.u16(e), slot = g.u16(e + 2);
        if (kind == 0) break;
        if ((g.u32(kEnabled) & kind) == 0) continue;
        const float mid = half(b.h) + b.y;
        switch (kind) {
            case 1: ox = 0.0f, oy = b.y, oz = b.z; break;
            case 2: ox = 0.0f, oy = b.y, oz = b.z + b.l; break;
            case 4: ox = -b.w, oy = b.y, oz = b.z; break;
            case 8: ox = b.w, oy = b.y, oz = b.z; break;
            case 16: ox = 0.0f, oy = b.y, oz = b.z - b.l; break;
            case 32: ox = 0.0f, oy = mid, oz = b.z + b.l; break;
            case 64: ox = -b.w, oy = mid, oz = b.z; break;
            case 128: ox = b.w, oy = mid, oz = b.z; break;
            case 256: ox = 0.0f, oy = mid, oz = b.z - b.l; break;
            case 512: ox = 0.0f, oy = b.y + b.h, oz = b.z; break;
            case 1024: ox = 0.0f, oy = b.y, oz = b.z; break;
            default: break;  // the offsets of the entry before
        }
        g.wf32(frame.addr(0), ox);
        g.wf32(frame.addr(4), oz);
        GuestCall(rdram, ctx).a(0, angle).a(1, frame.addr(0)).a(2, frame.addr(4)).call(sym::vec2_rotate);
        g.wf32(out_x + 4 * slot, x + g.f32(frame.addr(0)));
        g.wf32(out_y + 4 * slot, y + oy);
        g.wf32(out_z + 4 * slot, z + g.f32(frame.addr(4)));
    }
}

// (process) -> the low 16 bits of the probe kinds that pushed, when the
// pushes move the body; else 0.
void func_8012B85C_102402C(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(kPassHits, 0);
    float px = 0.0f, py = 0.0f, pz = 0.0f;
    if (first_object(g, process) == 0) {
        g.ret(0);
        return;
    }
    const uint32_t flags = g.u32(process + kFlags);
    const uint32_t rec = record(g, process);
    const Body b = body_of(g, process);
    const float cx = g.f32(rec + kX), cy = (g.f32(rec + kY) + half(b.h)) + b.y, cz = g.f32(rec + kZ);
    for (uint32_t e = sym::probe_table;; e += 4) {
        const uint32_t kind = g.u16(e), slot = g.u16(e + 2);
        if (kind == 0) break;
        if ((g.u32(kEnabled) & kind) == 0) continue;
        const float x = g.f32(kCurX + 4 * slot), y = g.f32(kCurY + 4 * slot), z = g.f32(kCurZ + 4 * slot);
        if (flags & kExportPoints) {
            g.w16(kExportX + 2 * slot, static_cast<uint32_t>(trunc_to_s32(x)));
            g.w16(kExportY + 2 * slot, static_cast<uint32_t>(trunc_to_s32(y)));
            g.w16(kExportZ + 2 * slot, static_cast<uint32_t>(trunc_to_s32(z)));
        }
        uint32_t hit = 0;
        if (kind & (kFloorKinds | kWallKinds)) {
            probe_segment(rdram, ctx, cx, cy, cz, x, static_cast<float>(static_cast<double>(y) - 1.0), z);
            const float push_x = g.f32(kProbePush), push_y = g.f32(kProbePush + 4), push_z = g.f32(kProbePush + 8);
            keep_larger(px, push_x);
            keep_larger(pz, push_z);
            if (kind & kFloorKinds) {
                if (push_y > py) py = push_y;
                hit = push_y != 0.0f;
            } else {
                hit = push_x != 0.0f || push_z != 0.0f;
            }
            if (kind == kFrontWall) {
                for (uint32_t i = 0; i < 3; i++) g.w32(kWallNormal + 4 * i, unsigned_word(g.f32(kProbeNormal + 4 * i)));
                g.w32(kWallAttribute, g.u8(kProbeAttribute));
            }
        } else if (kind == kCeiling) {
            probe_segment(rdram, ctx, g.f32(kPrevX + 4 * slot), g.f32(kPrevY + 4 * slot), g.f32(kPrevZ + 4 * slot), x,
                          static_cast<float>(static_cast<double>(y) + 1.0), z);
            const float push_y = g.f32(kProbePush + 4);
            if (push_y != 0.0f) {
                if (push_y < py) py = push_y;
                hit = 1;
            }
        }
        if (hit) g.w32(kPassHits, g.u32(kPassHits) | kind);
    }
    if ((flags & kApplyPush) == 0) {
        g.ret(0);
        return;
    }
    g.wf32(rec + kX, g.f32(rec + kX) + px);
    g.wf32(rec + kY, g.f32(rec + kY) + py);
    g.wf32(rec + kZ, g.f32(rec + kZ) + pz);
    g.ret(g.u32(kPassHits) & 0xFFFF);
}

// (start x, y, z, end x, y, z) -> 1 when the segment touches a surface that
// the fourth exclusion list lets through.
void collision_probe_excl4_hit(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.f12(g.f12()).f14(g.f14()).a(2, g.a2()).a(3, g.a3()).stack(4, g.arg(4)).stack(5, g.arg(5));
    g.ret(c.call(sym::collision_probe_excl4).v0() != 0 ? 1 : 0);
}

// (process) The resolver's pass turned into the contact flags of the player
// control: standing, touching a wall, facing the front wall.
void process_collide_body(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if ((g.u32(process + kFlags) & kBodyOn) == 0) return;
    uint32_t contact = g.u32(process + kContact);
    contact = (contact & ~kWasVertical) | ((contact & kVertical) ? kWasVertical : 0);
    contact &= ~kClearedEachPass;
    g.w32(process + kContact, contact);
    const uint32_t r = GuestCall(rdram, ctx).a(0, process).call(sym::func_8012B85C_102402C).v0();
    g.w32(process + kHitMask, g.u32(kPassHits));
    if (r == 0) return;
    const bool special = g.u32(kWallAttribute) == kSpecialWallAttribute;
    if (r & (kFloorKinds | kCeiling)) {
        contact |= kVertical;
        g.wf32(process + kVelY, 0.0f);
    }
    if (r & kWallKinds) contact |= special ? kWallSpecial : kWall;
    if (r & kFrontWall) {
        const float across = static_cast<float>(0u - g.u32(kWallNormal + 8));
        const float along = static_cast<float>(g.u32(kWallNormal));
        const int32_t a = static_cast<int32_t>(atan2_13(rdram, ctx, across, along));
        const int32_t yaw = g.s16(model_record(g, process) + kYaw);
        const int32_t d = ((yaw - (a + 0x1800)) - 0x1000) & 0x1FFF;
        if (d < 0x400 || (d > 0x1C00 && d < 0x1FFF)) contact |= special ? kFacingSpecial : kFacing;
    }
    g.w32(process + kContact, contact);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(func_8012B1E4_10239B4, 0x5DC),
    QV_FN(collision_probe_excl4_hit, 0x40),
    QV_FN(func_8012B85C_102402C, 0x744),
    QV_FN(process_collide_body, 0x1A8))
// clang-format on

}  // namespace game::main::body_collision
