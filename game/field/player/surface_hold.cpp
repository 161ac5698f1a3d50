// The hold on a surface in front of the player that the field companion runs:
// a probe ahead finds the surface, whose attribute picks the hold; the player
// turns to face it and is set at the hold's distance from the contact point.
// The holds cycle through an idle on the surface until one ends with its exit
// flag, and with no surface to hold the player is handed back to free control.
#include "hold_steps.h"

namespace game::field {

namespace player_steps {
namespace {

constexpr uint32_t kSurfaceAnimFallBack = 0x01680007;
constexpr uint32_t kSurfaceAnimClimb = 0x0168001E, kSurfaceAnimIdle = 0x0168001F;
constexpr uint32_t kSurfaceAnimHang = 0x01680020, kSurfaceAnimEdge = 0x0168002F;
// The direction code of the idle's last frame.
constexpr uint32_t kSurfaceDirCode = sym::field::camera_level_shift;
constexpr uint32_t kSurfaceLeft = 1, kSurfaceRight = 2, kSurfaceTrigger = 3;
// Request flags: leave after this animation, and mirrored.
constexpr uint32_t kSurfaceFlagExit = 0x02, kSurfaceFlagMirror = 0x10;
constexpr uint32_t kSurfaceStateExit = 13, kSurfaceStateAttach = 3;
constexpr uint32_t kSurfaceAttachFrame = 29;
// Surface attributes.
constexpr uint32_t kSurfaceClimb = 10, kSurfaceHang = 27, kSurfaceEdgeA = 23, kSurfaceEdgeB = 28;
constexpr uint32_t kSurfaceEdgeSolid = 3;
// game_state: the contact point of the last probe.
constexpr uint32_t kSurfaceContactX = 0x380, kSurfaceContactZ = 0x388;

// The probe heights above the feet: H1 to H6.
double surface_height(const PlayerStep& s, uint32_t n) { return s.g.D(sym::field::surface_hold_heights + 8 * (n - 1)); }

float surface_trig(const PlayerStep& s, uint32_t routine, uint32_t angle) {
    return free_control::angle_trig(s.rdram, s.ctx, routine, static_cast<uint32_t>(static_cast<int32_t>(angle)));
}

float surface_offset(float base, double d, float trig) {
    return static_cast<float>(static_cast<double>(base) + d * static_cast<double>(trig));
}

struct SurfaceHold {
    const PlayerStep& s;
    uint32_t code;
    float start_x, start_z;
    uint32_t start_yaw;

    const Guest& g() const { return s.g; }
    float x() const { return g().f32(s.model() + free_control::kModelX); }
    float y() const { return g().f32(s.model() + free_control::kModelY); }
    float z() const { return g().f32(s.model() + free_control::kModelZ); }
    void place(float nx, float nz) const {
        g().wf32(s.model() + free_control::kModelX, nx);
        g().wf32(s.model() + free_control::kModelZ, nz);
    }
    void face(uint32_t yaw) const { g().w16(s.model() + free_control::kModelYaw, yaw); }
    uint32_t attribute() const { return g().u8(gs(free_control::kProbeAttribute)); }
    float contact_x() const { return g().f32(gs(kSurfaceContactX)); }
    float contact_z() const { return g().f32(gs(kSurfaceContactZ)); }
    void state_code(uint32_t code_value) const { call(s.rdram, s.ctx, sym::common::camera_mode_set, code_value); }
    void flags_call(uint32_t routine) const { call(s.rdram, s.ctx, routine, s.list, s.flags_addr()); }

    // A probe 10 ahead along the player's facing at height h.
    uint32_t probe_ahead(double h) const {
        const double sin = s.sin(), cos = s.cos();
        const float px = x(), pz = z();
        const auto py = static_cast<float>(static_cast<double>(y()) + h);
        return free_control::probe(s.rdram, s.ctx, px, py, pz, surface_offset(px, 10.0, static_cast<float>(sin)), py,
                                   surface_offset(pz, 10.0, static_cast<float>(cos)));
    }

    // Back to free control standing: the exit flag at the end of a hold.
    void exit() const {
        state_code(kSurfaceStateExit);
        hold_stand_up(s, false);
    }
    // No surface ahead: the frame's start pose with the fall-back animation,
    // and the companion lets the player go.
    void fall_back() const {
        place(start_x, start_z);
        face(start_yaw);
        s.set(kSurfaceAnimFallBack, 0, 0);
        s.apply();
        s.work_set(kStepWorkStill);
        g().w8(gs(kHoldMode), 0);
        g().w32(gs(free_control::kCompanionWord), 0);
        s.status_mask(~free_control::kStatusCompanion & 0xFFFF);
        hold_stop_all(s);
        s.live_word(g().u16(gs(kHoldRestingWord)));
    }
    // The player takes on the request set for the hold.
    void attach(bool with_state) const {
        if (with_state) state_code(kSurfaceStateAttach);
        s.apply();
        s.work_clear(kStepWorkGround);
        s.work_set(kStepWorkStill);
        hold_stop_all(s);
        s.animate();
        hold_end(s);
    }
    // A surface that cannot be held: the fall-back request taken on as a hold's.
    void no_hold() const {
        fall_back();
        attach(false);
    }
    // The idle on the surface after a hold's end.
    void idle(uint32_t flags) const {
        s.set(kSurfaceAnimIdle, 0, flags, 1.0f);
        s.apply();
    }

    void idle_frame() const {
        g().w8(kSurfaceDirCode, code);
        switch (code) {
            case kSurfaceLeft:
                flags_call(sym::model_flags_clear_0001);
                flags_call(sym::model_flags_set_0100);
                flags_call(sym::model_flags_clear_0002);
                break;
            case kSurfaceRight:
                flags_call(sym::model_flags_clear_0001);
                flags_call(sym::model_flags_set_0002);
                flags_call(sym::model_flags_set_0100);
                break;
            case kSurfaceTrigger: {
                probe_ahead(surface_height(s, 1));
                const uint32_t kept = s.flags() & kSurfaceFlagMirror;
                if (attribute() == kSurfaceClimb) {
                    s.set(kSurfaceAnimClimb, kSurfaceAttachFrame, kept | kSurfaceFlagExit);
                } else {
                    s.set(kSurfaceAnimHang, 0, kept);
                }
                s.apply();
                break;
            }
            default:
                flags_call(sym::model_flags_clear_0300);
                flags_call(sym::model_flags_set_0001);
                break;
        }
        hold_end(s);
    }

    // The edges of attributes 23 and 28: set 2 from the contact, then probed
    // again from 5 further back along the edge's own direction.
    void edge(uint32_t k, uint32_t wall, float sin_b, float cos_b) const {
        const bool a = k == kSurfaceEdgeA;
        place(surface_offset(contact_x(), 2.0, sin_b), surface_offset(contact_z(), 2.0, cos_b));
        const float ox = -5.0f * sin_b, oz = -5.0f * cos_b;
        const uint32_t yaw = (a ? wall + 0x1000 : wall) & 0x1FFF;
        face(yaw);
        const float bx = x() + ox, bz = z() + oz;
        double h = surface_height(s, a ? 3 : 5);
        double sin = s.sin(), cos = s.cos();
        auto py = static_cast<float>(static_cast<double>(y()) + h);
        if (free_control::probe(s.rdram, s.ctx, bx, py, bz, surface_offset(bx, 10.0, static_cast<float>(sin)), py,
                                surface_offset(bz, 10.0, static_cast<float>(cos))) == 0) {
            no_hold();
            return;
        }
        if (attribute() != kSurfaceEdgeSolid) {
            h = surface_height(s, a ? 4 : 6);
            sin = s.sin();
            cos = s.cos();
            py = static_cast<float>(static_cast<double>(y()) + h);
            free_control::probe(s.rdram, s.ctx, surface_offset(bx, -2.0, static_cast<float>(sin)), py,
                                surface_offset(bz, -2.0, static_cast<float>(cos)),
                                surface_offset(bx, 10.0, static_cast<float>(sin)), py,
                                surface_offset(bz, 10.0, static_cast<float>(cos)));
        }
        const uint32_t b2 = static_cast<uint32_t>(static_cast<int16_t>(yaw + 0x1000));
        const float sin2 = surface_trig(s, sym::angle_sin, b2), cos2 = surface_trig(s, sym::angle_cos, b2);
        place(static_cast<float>(static_cast<double>(contact_x()) + 4.5 * static_cast<double>(sin2) -
                                 static_cast<double>(ox)),
              static_cast<float>(static_cast<double>(contact_z()) + 4.5 * static_cast<double>(cos2) -
                                 static_cast<double>(oz)));
        s.live_word(0);
        s.set(kSurfaceAnimEdge, kSurfaceAttachFrame, a ? 2 : 18);
        attach(true);
    }

    // The first frame: the search for a surface ahead.
    void search() const {
        if (probe_ahead(surface_height(s, 2)) == 0) {
            fall_back();
            hold_end(s);
            return;
        }
        const uint32_t k = attribute();
        const uint32_t wall = hold_wall_atan(s);
        const uint32_t yaw = (wall + 0x1800) & 0x1FFF;
        face(yaw);
        const uint32_t b = static_cast<uint32_t>(static_cast<int16_t>(yaw + 0x1000));
        const float sin_b = surface_trig(s, sym::angle_sin, b), cos_b = surface_trig(s, sym::angle_cos, b);
        switch (k) {
            case kSurfaceClimb:
                place(surface_offset(contact_x(), 5.0, sin_b), surface_offset(contact_z(), 5.0, cos_b));
                s.set(kSurfaceAnimClimb, 0, 0);
                attach(false);
                break;
            case kSurfaceHang:
                place(surface_offset(contact_x(), 3.0, sin_b), surface_offset(contact_z(), 3.0, cos_b));
                s.live_word(0);
                s.set(kSurfaceAnimHang, kSurfaceAttachFrame, kSurfaceFlagExit);
                attach(true);
                break;
            case kSurfaceEdgeA:
            case kSurfaceEdgeB: edge(k, wall, sin_b, cos_b); break;
            default: no_hold(); break;
        }
    }
};

}  // namespace
}  // namespace player_steps

void player_surface_hold_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    const PlayerStep s(rdram, ctx);
    const uint32_t ended = hold_animate_in_place(s);
    const uint32_t model = s.model();
    const SurfaceHold h{s, s.result & 0xFF, s.g.f32(model + free_control::kModelX),
                        s.g.f32(model + free_control::kModelZ), s.g.u16(model + free_control::kModelYaw)};
    switch (s.id()) {
        case kSurfaceAnimClimb:
            s.g.w8(kSurfaceDirCode, 0);
            if (ended != 0) {
                if ((s.flags() & kSurfaceFlagExit) != 0) {
                    // Handed back on the next frame.
                    h.exit();
                    return;
                }
                h.idle(1);
            }
            hold_end(s);
            break;
        case kSurfaceAnimIdle: h.idle_frame(); break;
        case kSurfaceAnimHang:
            if (ended != 0) {
                if ((s.flags() & kSurfaceFlagExit) != 0) {
                    h.exit();
                } else {
                    h.idle(1);
                }
            }
            hold_end(s);
            break;
        case kSurfaceAnimEdge:
            s.g.w8(kSurfaceDirCode, 0);
            if (ended != 0) h.idle((s.flags() & kSurfaceFlagMirror) != 0 ? 0x11 : 1);
            hold_end(s);
            break;
        default:
            s.g.w8(kSurfaceDirCode, 0);
            h.search();
            break;
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(player_surface_hold_step, 0x1294))
// clang-format on

}  // namespace game::field
