// The player hanging on a ledge: pulled onto the hang point, shifting
// sideways along the ledge, climbing up where there is room above, and letting
// go, set back from the wall. The approach toward a point that pulls the
// player onto the hang point is also the field companion's.
#include "player_steps.h"

namespace game::field {

namespace player_steps {
namespace {

constexpr uint32_t kHangAnimShift = 0x168000E, kHangAnimShiftOn = 0x168000F, kHangAnimHold = 0x1680010;
constexpr uint32_t kHangAnimClimb = 0x1680011, kHangAnimCount = 5;
constexpr uint32_t kHangAnimLetGo = 0x1680050;
constexpr uint32_t kHangAnimClimbed = 0x1680026, kHangAnimClimbedCrouched = 0x1680031;
// The jump of the dispatch in the guest code.
constexpr uint32_t kHangSwitchJump = 0x801EACE8;

// player_status_flags: hanging on the wall, on a ledge that can be climbed.
constexpr uint32_t kHangStatusClimbable = 0x0002, kHangStatusWall = 0x0004;
constexpr uint32_t kHangFlagMirrored = 0x10;
// Direction codes of the field handler.
constexpr uint32_t kHangLeft = 1, kHangRight = 2, kHangUp = 3, kHangRelease = 4;
constexpr uint32_t kHangStateLetGo = 11, kHangStateCrouched = 6;
constexpr uint32_t kHangWord54Shift = 13, kHangWord54Climbed = 12;

constexpr uint32_t player_side_code = sym::common::camera_control_block + 1;

void hang_side(const PlayerStep& s, uint32_t side) { s.g.w8(player_side_code, side); }
void hang_state_code(const PlayerStep& s, uint32_t code) { call(s.rdram, s.ctx, sym::common::camera_mode_set, code); }

// A probe from `start` along the facing at height `y0` above the model to
// `end` along it at height `y1`; each end that lies off the model's column
// fetches the sine and cosine of its yaw.
bool hang_probe(const PlayerStep& s, double start, double y0, double end, double y1) {
    const Guest& g = s.g;
    const uint32_t model = s.model();
    const double x = g.f32(model + free_control::kModelX), y = g.f32(model + free_control::kModelY);
    const double z = g.f32(model + free_control::kModelZ);
    double sx = x, sz = z;
    if (start != 0.0) {
        const double sin = s.sin(), cos = s.cos();
        sx = x + start * sin;
        sz = z + start * cos;
    }
    const double sin = s.sin(), cos = s.cos();
    return free_control::probe(s.rdram, s.ctx, static_cast<float>(sx), static_cast<float>(y + y0),
                               static_cast<float>(sz), static_cast<float>(x + end * sin), static_cast<float>(y + y1),
                               static_cast<float>(z + end * cos)) != 0;
}

// Nothing within 7 ahead at head height 28.
bool hang_clear_above(const PlayerStep& s) { return !hang_probe(s, 0.0, 28.0, 7.0, 28.0); }
// A surface 5 ahead between 22 and 16 up, under the hands.
bool hang_surface_ahead(const PlayerStep& s) { return hang_probe(s, 5.0, 22.0, 5.0, 16.0); }

// Letting go: the bits of the hang give way to the air, and the player is set
// 3.5 back from the wall.
void hang_let_go_status(const PlayerStep& s) {
    s.work_set(kStepWorkGround);
    s.live_word_air();
    s.g.w16(gs(free_control::kStatusFlags), (s.status() & 0xFEF9) | free_control::kStatusAir);
    const uint32_t model = s.model();
    const double sin = s.sin();
    s.g.wf32(model + free_control::kModelX,
             static_cast<float>(static_cast<double>(s.g.f32(model + free_control::kModelX)) - 3.5 * sin));
    const double cos = s.cos();
    s.g.wf32(model + free_control::kModelZ,
             static_cast<float>(static_cast<double>(s.g.f32(model + free_control::kModelZ)) - 3.5 * cos));
}

void hang_release(const PlayerStep& s) {
    if ((s.status() & kHangStatusWall) != 0) hang_state_code(s, kHangStateLetGo);
    s.set(kHangAnimLetGo, 0, 0);
    hang_let_go_status(s);
}

// The choice at the end of a hang: shift sideways, climb, let go or hold on.
void hang_direction(const PlayerStep& s, uint32_t code) {
    switch (code) {
        case kHangLeft:
            if ((s.status() & kHangStatusWall) != 0) {
                hang_side(s, 1);
                s.set(kHangAnimShift, 0, kHangFlagMirrored);
            }
            break;
        case kHangRight:
            if ((s.status() & kHangStatusWall) != 0) {
                hang_side(s, 2);
                s.set(kHangAnimShift, 0, 0);
            }
            break;
        case kHangUp:
            if (hang_clear_above(s) && (s.status() & kHangStatusClimbable) != 0) {
                hang_side(s, 0);
                s.set(kHangAnimClimb, 0, 0, 0.5f);
            }
            break;
        case kHangRelease:
            hang_side(s, 0);
            hang_release(s);
            break;
        default: hang_side(s, 0); break;
    }
    s.apply();
}

void hang_hold(const PlayerStep& s) {
    s.g.w32(s.anim + free_control::kRequest, kHangAnimHold);
    s.g.w16(s.anim + free_control::kRequest + free_control::kRequestFrame, 0);
}

// At the end of a shift: on along the ledge, or hold on.
void hang_shift_on(const PlayerStep& s, uint32_t code) {
    if (!hang_surface_ahead(s)) {
        // Nothing under the hands any more: the player falls.
        if ((s.status() & kHangStatusWall) != 0) hang_state_code(s, kHangStateLetGo);
        s.set(kHangAnimLetGo, 0, 0);
        s.apply();
        hang_let_go_status(s);
        return;
    }
    if (s.result == 0) return;
    const bool wall = (s.status() & kHangStatusWall) != 0;
    const bool mirrored = (s.flags() & kHangFlagMirrored) != 0;
    if (code == kHangLeft) {
        if (wall) {
            if (!mirrored) {
                hang_side(s, 0);
                hang_hold(s);
            } else {
                s.set(kHangAnimShiftOn, 0, kHangFlagMirrored);
            }
        }
    } else if (code == kHangRight) {
        if (wall) {
            if (!mirrored) {
                s.set(kHangAnimShiftOn, 0, 0);
            } else {
                hang_side(s, 0);
                hang_hold(s);
            }
        }
    } else {
        hang_side(s, 0);
        hang_hold(s);
    }
    s.apply();
}

}  // namespace
}  // namespace player_steps

// One frame of the hang, by its animation.
void func_801EACA4_10B4D64(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    const PlayerStep s(rdram, ctx);
    const uint32_t code = s.g.arg(4) & 0xFF;
    const Guest& g = s.g;
    const uint32_t index = s.id() - kStepAnimHang;
    if (index >= kHangAnimCount) return;
    switch (s.id()) {
        case kStepAnimHang: {
            s.status_mask(~free_control::kStatusFall & 0xFFFF);
            s.work_set(kStepWorkStill);
            const uint32_t anchor = sym::field::player_anchor;
            const uint32_t yaw = g.u16(anchor + 0xC);
            if (s.result == 0) {
                GuestCall c(rdram, ctx);
                c.f12(g.f32(anchor)).f14(g.f32(anchor + 4)).a(2, g.u32(anchor + 8)).a(3, f32_bits(2.0f));
                c.stack(4, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(yaw))));
                c.call(sym::field::player_approach_point);
                return;
            }
            g.w16(s.model() + free_control::kModelYaw, yaw);
            hang_direction(s, code);
            return;
        }
        case kHangAnimShift:
            s.live_word(kHangWord54Shift);
            if (s.result == 0) return;
            g.w32(s.anim + free_control::kRequest, kHangAnimShiftOn);
            g.w16(s.anim + free_control::kRequest + free_control::kRequestFrame, 0);
            s.apply();
            return;
        case kHangAnimShiftOn: hang_shift_on(s, code); return;
        case kHangAnimHold:
            if (s.result != 0) hang_direction(s, code);
            return;
        case kHangAnimClimb:
            if (s.result == 0) return;
            if ((s.status() & free_control::kStatusSlide) == 0) {
                g.w32(s.anim + free_control::kRequest, kHangAnimClimbed);
            } else {
                hang_state_code(s, kHangStateCrouched);
                g.w32(s.anim + free_control::kRequest, kHangAnimClimbedCrouched);
            }
            g.w16(s.anim + free_control::kRequest + free_control::kRequestFrame, 0);
            g.w16(s.flags_addr(), 0);
            s.set_rate(1.0f);
            s.apply();
            s.live_word(kHangWord54Climbed);
            return;
        default: QV_SWITCH_ERROR(kHangSwitchJump, sym::field::anchor_jump_table);
    }
}

// Moves the player's model a quarter of the way toward the point `d` behind
// (x, z) along the target yaw and turns it a quarter of the way toward that
// yaw; once it is within the arrival distance and 80 units of the yaw it
// takes the yaw exactly and answers 1.
void player_approach_point(uint8_t* rdram, MipsContext* ctx) {
    using namespace free_control;
    Guest g(rdram, ctx);
    const float x_t = g.f12();
    const float z_t = bits_f32(g.a2());
    const float d = bits_f32(g.a3());
    const int16_t yaw_t = static_cast<int16_t>(g.arg(4));
    const EasedPoint p = ease_model_toward(rdram, ctx, x_t, z_t, d, yaw_t);
    const float dx = p.tx - p.x, dz = p.tz - p.z;
    const float dist = GuestCall(rdram, ctx).f12(dx * dx + dz * dz).call(sym::math_sqrtf).f0();
    const uint32_t model = player_model(g);
    const int32_t left = angle_turn(g.s16(model + kModelYaw), yaw_t);
    if ((left < 0 ? -left : left) < 0x51 && g.D(sym::field::approach_arrival_distance) >= static_cast<double>(dist)) {
        g.w16(model + kModelYaw, static_cast<uint16_t>(yaw_t));
        g.ret(1);
        return;
    }
    g.ret(0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(func_801EACA4_10B4D64, 0xB04),
    QV_FN(player_approach_point, 0x1F8))
// clang-format on

}  // namespace game::field
