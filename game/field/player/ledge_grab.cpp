// The ledge grab that the two jumps and the fall run in the air.
#include "ledge_grab.h"

namespace game::field {

namespace player_steps {
namespace {

constexpr uint32_t kLedgeAttrA = 0x08, kLedgeAttrHigh = 0x09, kLedgeAttrB = 0x11, kLedgeAttrLow = 0x23;
constexpr uint32_t kLedgeFaceBlockA = 0x10, kLedgeFaceBlockB = 0x22;
constexpr uint32_t kLedgeStateHang = 9, kLedgeStateHangHigh = 10, kLedgeStateFall = 1;
constexpr uint32_t kLedgeStatusHang = 0x0006, kLedgeStatusHangHigh = 0x0004, kLedgeStatusHangLow = 0x0102;
constexpr uint32_t kLedgeStatusFallMask = 0xFEF1, kLedgeStatusAir = 0x0200;
// probe_result: contact point and surface normal.
constexpr uint32_t kLedgeContactX = 0x380, kLedgeContactY = 0x384, kLedgeContactZ = 0x388;
constexpr uint32_t kLedgeNormalX = 0x35C, kLedgeNormalZ = 0x364;
// player_side_code: the byte after player_state_code.
constexpr uint32_t kLedgeSideCode = sym::common::camera_control_block + 1;

float ledge_add(float v, double d) { return static_cast<float>(static_cast<double>(v) + d); }

// A level probe from the model's x, z at height y ahead along the yaw by `reach`.
bool ledge_probe_ahead(const PlayerStep& s, float y, double reach) {
    const uint32_t model = s.model();
    const float x = s.g.f32(model + free_control::kModelX), z = s.g.f32(model + free_control::kModelZ);
    const float sin = s.sin(), cos = s.cos();
    return free_control::probe(s.rdram, s.ctx, x, y, z, ledge_add(x, static_cast<double>(sin) * reach), y,
                               ledge_add(z, static_cast<double>(cos) * reach)) != 0;
}

}  // namespace

LedgeOutcome ledge_grab_check(const PlayerStep& s, const LedgeParams& p) {
    const Guest& g = s.g;
    const uint32_t model = s.model();
    const float x = g.f32(model + free_control::kModelX), y = g.f32(model + free_control::kModelY);
    const float z = g.f32(model + free_control::kModelZ);

    // The ledge top, 16 to 22 above, within reach ahead.
    const float sin = s.sin(), cos = s.cos();
    const float top_x = ledge_add(x, static_cast<double>(sin) * p.reach);
    const float top_z = ledge_add(z, static_cast<double>(cos) * p.reach);
    if (free_control::probe(s.rdram, s.ctx, top_x, ledge_add(y, 22.0), top_z, top_x, ledge_add(y, 16.0), top_z) == 0) {
        return LedgeOutcome::NoLedge;
    }
    const uint32_t attr = g.u8(gs(free_control::kProbeAttribute));
    if (attr != kLedgeAttrA && attr != kLedgeAttrHigh && attr != kLedgeAttrB &&
        !(p.accepts_0x23 && attr == kLedgeAttrLow)) {
        return LedgeOutcome::NoLedge;
    }
    const float top = g.f32(gs(kLedgeContactY));

    // The face below the edge, and room at head height.
    if (ledge_probe_ahead(s, ledge_add(y, g.D(p.height)), 10.0)) {
        const uint32_t face = g.u8(gs(free_control::kProbeAttribute));
        if (face == kLedgeFaceBlockA || face == kLedgeFaceBlockB) return LedgeOutcome::Blocked;
    }
    if (ledge_probe_ahead(s, ledge_add(y, 28.0), 7.0)) return LedgeOutcome::Blocked;

    // The grab.
    s.set(kStepAnimHang, 0, 0);
    if (p.normal_rate) s.set_rate(1.0f);
    s.apply();
    s.work_clear(kStepWorkGround);
    s.work_clear(kStepWorkStill);
    s.live_word(0);
    g.wf32(s.process + free_control::kVelX, 0.0f);
    g.wf32(s.process + free_control::kVelY, 0.0f);
    g.wf32(s.process + free_control::kVelZ, 0.0f);

    // The hang height below the ledge top.
    if (attr == kLedgeAttrA || attr == kLedgeAttrB) {
        g.wf32(model + free_control::kModelY, static_cast<float>(static_cast<double>(top) - g.D(p.drop)));
        s.status_set(kLedgeStatusHang);
        call(s.rdram, s.ctx, sym::common::camera_mode_set, kLedgeStateHang);
        g.w8(kLedgeSideCode, 0);
    } else if (attr == kLedgeAttrLow) {
        g.wf32(model + free_control::kModelY, static_cast<float>(static_cast<double>(top) - 20.0));
        s.status_set(kLedgeStatusHangLow);
    } else {
        call(s.rdram, s.ctx, sym::common::camera_mode_set, kLedgeStateHangHigh);
        g.w8(kLedgeSideCode, 0);
        g.wf32(model + free_control::kModelY, static_cast<float>(static_cast<double>(top) - 21.0));
        s.status_set(kLedgeStatusHangHigh);
    }

    // The wall to hang on, at the new height.
    if (!ledge_probe_ahead(s, ledge_add(g.f32(model + free_control::kModelY), 10.0), 10.0)) {
        call(s.rdram, s.ctx, sym::common::camera_mode_set, kLedgeStateFall);
        s.set(kStepAnimFall, 0, 0);
        switch (p.order) {
            case LedgeFallOrder::ApplyFirst:
                s.apply();
                s.work_set(kStepWorkGround);
                s.live_word_air();
                break;
            case LedgeFallOrder::ApplyLast:
                s.work_set(kStepWorkGround);
                s.live_word_air();
                s.apply();
                break;
            case LedgeFallOrder::ApplyBetween:
                s.work_set(kStepWorkGround);
                s.apply();
                s.live_word_air();
                break;
        }
        s.status_mask(kLedgeStatusFallMask);
        s.status_set(kLedgeStatusAir);
        return LedgeOutcome::Grabbed;
    }
    const float nx = g.f32(gs(kLedgeNormalX)), nz = g.f32(gs(kLedgeNormalZ));
    const uint32_t wall = GuestCall(s.rdram, s.ctx).f12(-nz).f14(nx).call(sym::angle_atan2).v0();
    g.w16(sym::field::player_anchor + 0xC, (wall + 0x1800) & 0x1FFF);
    g.w32(sym::field::player_anchor, g.u32(gs(kLedgeContactX)));
    g.w32(sym::field::player_anchor + 8, g.u32(gs(kLedgeContactZ)));
    return LedgeOutcome::Grabbed;
}

}  // namespace player_steps

}  // namespace game::field
