// The body collision resolution: every active probe point sweeps from its
// start to its end point through the collision probe; the largest horizontal
// correction per axis and one vertical correction move the body afterwards,
// and the surfaces under and in front of it start the player's reactions.
#include <cmath>

#include "body.h"

namespace game::common::body {

namespace {

// game_state offsets of the collision probe's result.
constexpr uint32_t kResultKind = 0x35A;
constexpr uint32_t kResultNormal = 0x35C;
constexpr uint32_t kResultCorrection = 0x368;
constexpr uint32_t kResultPoint = 0x380;
constexpr uint32_t kResultWord = 0x38C;
// game_state offsets of the player and the recorded surfaces.
constexpr uint32_t kLivePtr = 0xDC;
constexpr uint32_t kFloorEventGate = 0x28;
constexpr uint32_t kFloorNormal = 0xED8;
constexpr uint32_t kStatusRequest = 0xEF2;
constexpr uint32_t kFrontEventKind = 0xEF5;
constexpr uint32_t kFrontKind = 0xEF7;
constexpr uint32_t kFrontEventWord = 0xEF8;

// Process fields.
constexpr uint32_t kVelocityX = 0x40, kVelocityZ = 0x48;
constexpr uint32_t kAnimation = 0x5C;
constexpr uint32_t kAnimationId = 0x1C;
constexpr uint32_t kFlagApplies = 0x200;

// player_status_flags bits.
constexpr uint32_t kWallSweepsOff = 0x0001, kHitPending = 0x1000, kGaugeEmpty = 0x8000;

// The current gauge of the player's attributes.
constexpr uint32_t kGauge = 0x02;

constexpr uint32_t kWallBits = 0x0004 | 0x0008 | 0x0010 | 0x0080 | 0x0100 | 0x0200 | 0xF000;

struct Vec {
    float x, y, z;
};

bool passes_through(uint32_t kind) { return kind == 18 || kind == 33; }

class Resolution {
public:
    Resolution(uint8_t* rdram, MipsContext* ctx, uint32_t process)
        : rdram_(rdram), ctx_(ctx), g_(rdram, ctx), process_(process) {}

    uint32_t run() {
        g_.w32(gs(kContactBits), 0);
        const uint32_t object = g_.u32(process_ + kFirstObject);
        if (object != 0) {
            for (uint32_t row = sym::common::body_point_table;; row += 4) {
                const uint32_t bit = g_.u16(row);
                if (bit == 0) break;
                if ((g_.u32(gs(kActiveMask)) & bit) == 0) continue;
                const uint32_t i = g_.u16(row + 2);
                s_ = {g_.f32(gs(kStartX) + 4 * i), g_.f32(gs(kStartY) + 4 * i), g_.f32(gs(kStartZ) + 4 * i)};
                e_ = {g_.f32(gs(kEndX) + 4 * i), g_.f32(gs(kEndY) + 4 * i), g_.f32(gs(kEndZ) + 4 * i)};
                point(bit);
            }
        }
        const uint32_t bits = g_.u32(gs(kContactBits));
        if ((bits & 0x0021) == 0x0021) {
            // Squeezed between floor and ceiling: back to the last position.
            const uint32_t model = g_.u32(g_.u32(gs(kPlayerObjectPtr)) + kObjectModel);
            const uint32_t memory = sym::common::player_position_memory;
            for (uint32_t k = 0; k < 0x0C; k += 4) g_.wf32(model + kPosX + k, g_.f32(memory + 0x0C + k));
            return 0;
        }
        if (object == 0 || (g_.u32(process_ + kObjectFlags) & kFlagApplies) == 0) return 0;
        const uint32_t floor = g_.u8(gs(kFloorKind));
        if (floor == 22 || floor == 26) cy_ = 0.0f;
        const uint32_t record = position_record(g_, object);
        g_.wf32(record + kPosX, g_.f32(record + kPosX) + cx_);
        g_.wf32(record + kPosY, g_.f32(record + kPosY) + cy_);
        g_.wf32(record + kPosZ, g_.f32(record + kPosZ) + cz_);
        return bits & 0xFFFF;
    }

private:
    void point(uint32_t bit) {
        if ((bit & kWallBits) != 0) return wall(bit);
        switch (bit) {
            case 0x0001: return floor_point(bit);
            case 0x0002: return front_point(bit);
            case 0x0020: return top_point(bit);
            case 0x0040: return front_low_point();
            case 0x0400: return side_front_first(bit);
            case 0x0800: return side_front_second(bit);
            default: return;
        }
    }

    bool sweep(const Vec& from, const Vec& to) {
        GuestCall c(rdram_, ctx_);
        c.f12(from.x).f14(from.y).a(2, f32_bits(from.z)).a(3, f32_bits(to.x));
        c.stack(4, f32_bits(to.y)).stack(5, f32_bits(to.z)).call(sym::common::collision_probe_excl1_hit);
        return c.v0() != 0;
    }
    Vec raised_end() const { return {e_.x, e_.y + cy_, e_.z}; }
    // The vertical sweep at the corrected spot, from the start height to just below the end.
    bool sweep_down() {
        const float x = cx_ + e_.x, z = cz_ + e_.z;
        return sweep({x, s_.y, z}, {x, e_.y - 1.0f, z});
    }

    uint32_t kind() const { return g_.u8(gs(kResultKind)); }
    uint32_t word() const { return g_.u32(gs(kResultWord)); }
    float normal(uint32_t axis) const { return g_.f32(gs(kResultNormal) + 4 * axis); }
    float correction(uint32_t axis) const { return g_.f32(gs(kResultCorrection) + 4 * axis); }
    uint32_t status() const { return g_.u16(gs(kStatusFlags)); }
    void set_status(uint32_t bits) const { g_.w16(gs(kStatusFlags), status() | bits); }
    void set_contact(uint32_t bits) const { g_.w32(gs(kContactBits), g_.u32(gs(kContactBits)) | bits); }
    bool has_contact(uint32_t bits) const { return (g_.u32(gs(kContactBits)) & bits) != 0; }
    uint32_t animation_id() const { return g_.u32(g_.u32(g_.u32(gs(kLivePtr)) + kAnimation) + kAnimationId); }

    void accumulate(uint32_t bit) {
        const float x = correction(0), z = correction(2);
        if (std::fabs(x) > std::fabs(cx_)) cx_ = x;
        if (std::fabs(z) > std::fabs(cz_)) cz_ = z;
        if (x != 0.0f || z != 0.0f) set_contact(bit);
    }
    void use_contact_point() {
        g_.wf32(gs(kResultCorrection), g_.f32(gs(kResultPoint)) - e_.x);
        g_.wf32(gs(kResultCorrection + 8), g_.f32(gs(kResultPoint + 8)) - e_.z);
    }
    float normal_length() {
        const float nx = normal(0), ny = normal(1), nz = normal(2);
        return GuestCall(rdram_, ctx_).f12(nx * nx + ny * ny + nz * nz).call(sym::math_sqrtf).f0();
    }
    void keep_normal(uint32_t target) {
        if (normal_length() == 0.0f) return;
        for (uint32_t k = 0; k < 12; k += 4) g_.wf32(gs(target) + k, g_.f32(gs(kResultNormal) + k));
    }
    // The height correction of a downward sweep, measured from just below the end point.
    float floor_correction() {
        float y = correction(1);
        if (y >= 1.0f) {
            y = static_cast<float>(static_cast<double>(g_.f32(gs(kResultPoint + 4))) -
                                   (static_cast<double>(e_.y) - 1.0));
            g_.wf32(gs(kResultCorrection + 4), y);
        }
        return y;
    }

    // The reaction to a surface of kind 26: answers true when it takes the
    // player over and ends the point's handling.
    bool kind26(uint32_t blocking, uint32_t request) {
        if (kind() != 26 || (status() & blocking) != 0) return false;
        if (g_.u16(sym::player_attributes + kGauge) == 0) {
            set_status(kGaugeEmpty);
            return false;
        }
        const uint32_t id = animation_id();
        if (id == 0x01680012 || id == 0x01680013 || id == 0x01680014) return false;
        call(rdram_, ctx_, sym::common::player_action_param1_put, word());
        g_.w16(gs(kStatusRequest), status() | request);
        return true;
    }

    // Posts a surface signal to the player's scripts unless a take-over is pending.
    void surface_signal(uint32_t signal, uint32_t contact_word) {
        if (call(rdram_, ctx_, sym::common::player_control_request_get) != 0) return;
        call(rdram_, ctx_, sym::common::player_action_signal_put, signal);
        call(rdram_, ctx_, sym::common::player_action_param1_put, contact_word);
        g_.wf32(process_ + kVelocityX, 0.0f);
        g_.wf32(process_ + kVelocityZ, 0.0f);
    }

    float sine(uint32_t routine, int32_t angle) {
        return GuestCall(rdram_, ctx_).a(0, static_cast<uint32_t>(angle)).call(routine).f0();
    }
    // Probes forward from both sides of the front point; 1 for a hit of the
    // kind on the first side, 2 on the second.
    uint32_t side_probes(uint32_t target) {
        const uint32_t model = g_.u32(g_.u32(gs(kPlayerObjectPtr)) + kObjectModel);
        const int32_t yaw = g_.s16(model + kYaw);
        uint32_t count = 0;
        for (uint32_t side = 0; side < 2; side++) {
            const int32_t angle = yaw + (side == 0 ? 0x800 : 0x1800);
            const double ss = sine(sym::angle_sin, angle), sc = sine(sym::angle_cos, angle);
            const double fs = sine(sym::angle_sin, yaw), fc = sine(sym::angle_cos, yaw);
            const Vec from{static_cast<float>(s_.x + ss * 3.0), s_.y, static_cast<float>(s_.z + sc * 3.0)};
            const Vec to{static_cast<float>(from.x + fs * 6.0), e_.y + cy_, static_cast<float>(from.z + fc * 6.0)};
            if (sweep(from, to) && kind() == target) count += side + 1;
        }
        return count;
    }

    void wall(uint32_t bit) {
        if ((status() & kWallSweepsOff) != 0) return;
        if (!sweep(s_, raised_end()) || passes_through(kind())) return;
        if (kind26(kHitPending | kGaugeEmpty, 0)) return;
        keep_normal(kWallNormal);
        accumulate(bit);
    }

    void floor_point(uint32_t bit) {
        if (sweep(s_, e_)) {
            if (kind26(kGaugeEmpty, 0x200)) return;
            if (!passes_through(kind())) {
                if (normal(0) != 0.0f || normal(2) != 0.0f) use_contact_point();
                accumulate(bit);
            }
        }
        if (!sweep_down()) {
            g_.w8(gs(kFloorKind), 0);
            return;
        }
        const uint32_t k = kind();
        g_.w8(gs(kFloorKind), k);
        if (kind26(kGaugeEmpty, 0x200)) {
            set_status(kWallSweepsOff);
            return;
        }
        if (k == 22) {
            set_status(kGaugeEmpty);
            return;
        }
        if (k == 19) surface_signal(1, word());
        if (k == 9) return;
        keep_normal(kFloorNormal);
        const float y = floor_correction();
        if (normal(1) != 0.0f) {
            if (y > cy_) cy_ = y;
            if (y != 0.0f) set_contact(bit);
        }
        const bool no_event = g_.u8(gs(kFrontEventKind)) == 0;
        if (k == 5 && no_event && g_.u8(gs(kFloorEventGate)) == 0) {
            g_.w32(gs(kFrontEventWord), word());
        } else if (no_event) {
            g_.w32(gs(kFrontEventWord), 0);
        }
    }

    bool front_reactions_allowed() {
        if ((status() & kHitPending) != 0) return false;
        switch (animation_id()) {
            case 0x0168002A:
            case 0x0168003A:
            case 0x0168003B:
            case 0x0168004C:
            case 0x0168004F:
            case 0x01680050:
            case 0x01680051:
            case 0x01680052:
            case 0x01680053: return false;
            default: break;
        }
        if (g_.u32(gs(kFrontEventWord)) != 0) return false;
        return call(rdram_, ctx_, sym::battle_flag_get) != 1;
    }

    void record_event(uint32_t event, uint32_t contact_word) {
        if (g_.u8(gs(kFrontEventKind)) != 0) return;
        g_.w8(gs(kFrontEventKind), event);
        g_.w32(gs(kFrontEventWord), contact_word);
    }

    void front_point(uint32_t bit) {
        if ((status() & kWallSweepsOff) != 0) return;
        if (!sweep(s_, raised_end())) {
            g_.w8(gs(kFrontKind), 0);
            return;
        }
        const uint32_t k = kind();
        g_.w8(gs(kFrontKind), k);
        if (passes_through(k)) return;
        keep_normal(kWallNormal);
        accumulate(bit);
        if (!front_reactions_allowed()) return;
        const uint32_t contact_word = word();
        const bool no_event = g_.u8(gs(kFrontEventKind)) == 0;
        if (k == 26 && (status() & kGaugeEmpty) == 0) {
            kind26(0, 0);
        } else if (k == 21) {
        } else if ((k == 11 || k == 12) && has_contact(0x0001)) {
            if (side_probes(k) == 3) record_event(k == 11 ? 42 : 45, word());
        } else if (k == 27) {
            record_event(10, contact_word);
        } else if (k == 28 || k == 23) {
            if (side_probes(k) == 3) {
                if (no_event) g_.w32(gs(kFrontEventWord), word());
                g_.w8(gs(kFrontEventKind), 13);
            }
        } else if (k == 10) {
            record_event(11, contact_word);
        } else if ((k == 6 || k == 7) && no_event) {
            surface_signal(k == 6 ? 1 : 2, contact_word);
        } else if (no_event) {
            g_.w32(gs(kFrontEventWord), 0);
        }
    }

    void top_point(uint32_t bit) {
        sweep(s_, {e_.x, e_.y + 1.0f, e_.z});
        const float y = correction(1);
        if (y == 0.0f) return;
        if (cy_ > y) cy_ = y;
        set_contact(bit);
    }

    void front_low_point() {
        if (sweep(s_, raised_end())) {
            const uint32_t id = animation_id();
            if (kind() == 13 && (id == 0x0168003F || id == 0x01680040)) {
                cy_ = 2.5f;
                return;
            }
            if (!passes_through(kind())) {
                if (normal(0) != 0.0f || normal(2) != 0.0f) use_contact_point();
                accumulate(0x0040);
            }
        }
        if (!sweep_down() || kind() == 9) return;
        const float y = floor_correction();
        if (y == 0.0f) return;
        if (y > cy_) cy_ = y;
        set_contact(0x0001);
    }

    void side_front_first(uint32_t bit) {
        sx_ = cx_, sz_ = cz_;
        if (!sweep(s_, raised_end())) return;
        const uint32_t k = kind();
        if (passes_through(k) || k == 26) return;
        if (std::fabs(correction(0)) > std::fabs(cx_)) hx_ = correction(0);
        if (std::fabs(correction(2)) > std::fabs(cz_)) hz_ = correction(2);
        use_contact_point();
        accumulate(bit);
    }

    void side_front_second(uint32_t bit) {
        if (!sweep(s_, raised_end())) {
            if (hx_ == 0.0f && hz_ == 0.0f) return;
            cx_ = hx_ != 0.0f ? hx_ : sx_;
            cz_ = hz_ != 0.0f ? hz_ : sz_;
            return;
        }
        const uint32_t k = kind();
        if (passes_through(k) || k == 26) return;
        if (has_contact(0x0400)) use_contact_point();
        accumulate(bit);
    }

    uint8_t* rdram_;
    MipsContext* ctx_;
    Guest g_;
    uint32_t process_;
    Vec s_{}, e_{};
    float cx_ = 0.0f, cy_ = 0.0f, cz_ = 0.0f, hx_ = 0.0f, hz_ = 0.0f, sx_ = 0.0f, sz_ = 0.0f;
};

}  // namespace

void func_801C5A5C_10905AC(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t process = Guest(rdram, ctx).a0();
    const uint32_t result = Resolution(rdram, ctx, process).run();
    Guest(rdram, ctx).ret(result);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(func_801C5A5C_10905AC, 0x1E20))
// clang-format on

}  // namespace game::common::body
