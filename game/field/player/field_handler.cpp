// The player's main handler in the field under free control. Each frame it
// first decides whether the player goes to another handler (pause menu,
// take-over, the field companion, hit handling), then reads the pad and the
// camera and runs the movement step that owns the current animation, or the
// free movement: falling, aiming, the view modes, walking, turning in place
// and standing.
#include "free_control.h"

namespace game::field {

namespace free_control {
namespace {

// Animation ids of the player's field animations.
constexpr uint32_t kAnimTurnInPlaceStart = 0x1680002;
constexpr uint32_t kAnimTurnBack = 0x1680007;
constexpr uint32_t kAnimHangFirst = 0x168000D, kAnimHangLast = 0x1680011;
constexpr uint32_t kAnimCrawl = 0x1680015, kAnimCrawlBack = 0x1680017;
constexpr uint32_t kAnimTurnBackStop = 0x1680021, kAnimHalfTurn = 0x1680022;
constexpr uint32_t kAnimClimbFirst = 0x1680023, kAnimClimbLast = 0x1680026;
constexpr uint32_t kAnimAirA = 0x168002A;
constexpr uint32_t kAnimSlideA = 0x168002B, kAnimSlideB = 0x168002E;
constexpr uint32_t kAnimClimbHold = 0x1680031;
constexpr uint32_t kAnimWalkStart = 0x168003E, kAnimWalk = 0x168003F, kAnimRun = 0x1680040;
constexpr uint32_t kAnimStand = 0x1680041;
constexpr uint32_t kAnimRunJumpFirst = 0x168004C, kAnimRunJumpLast = 0x168004E;
constexpr uint32_t kAnimStandJumpA = 0x168004F, kAnimStandJumpB = 0x1680050;
constexpr uint32_t kAnimAirFirst = 0x1680051, kAnimFall = 0x1680053;
constexpr uint32_t kAnimFidgetFirst = 0x1680054, kAnimFidgetLast = 0x1680058;

constexpr uint32_t kSceneNoCompanionShot = 56;
constexpr uint32_t kSceneStandStill = 95;
constexpr uint32_t kPauseResultAction = 2;
constexpr uint32_t kControlStateTakeover = 2;
constexpr uint32_t kPlayerStateHangAlt = 9, kPlayerStateHang = 10;
constexpr uint32_t kFloorSlide = 24;
constexpr uint32_t kFloorNoCrouchA = 17, kFloorNoCrouchB = 40;
constexpr uint32_t kWork30OnGround = 0x4;
constexpr uint32_t kWorkStill = 0x80, kWorkFloorLost = 0x60;
constexpr uint32_t kButtonArmBit = 0x10, kButtonArmPressed = 0x01;

constexpr float kStickLevelCap = 16.0f;
constexpr float kStickActive = 1.0f;
constexpr float kLevelWalk = 6.0f, kLevelRun = 14.0f;
constexpr float kLevelTurnSlow = 13.0f, kLevelTurnSlowed = 12.5f;
constexpr int32_t kTurnStep = 256;
constexpr int32_t kNearbyTurn = 0x300;

// True for the standing animation and the fidgets, where the idle counter runs.
bool handler_standing_anim(uint32_t id) {
    return id == kAnimStand || (id >= kAnimFidgetFirst && id <= kAnimFidgetLast);
}

// The signed value of a 13-bit angle difference.
int32_t handler_signed_angle(int32_t angle) {
    const int32_t a = angle & 0x1FFF;
    return (a & 0x1000) != 0 ? a - 0x2000 : a;
}

// One frame of the handler: the process, its records and the frame's pad,
// stick and camera values.
struct HandlerFrame {
    uint8_t* rdram;
    MipsContext* ctx;
    Guest g;
    uint32_t process, list, anim, pad;
    uint32_t step_result = 0;  // E: model_animate's result
    float stick_x = 0, stick_y = 0, level = 0;
    uint32_t heading = 0;

    HandlerFrame(uint8_t* r, MipsContext* c, uint32_t p, uint32_t l)
        : rdram(r), ctx(c), g(r, c), process(p), list(l), anim(g.u32(p + kAnimation)), pad(g.u32(p + kPadPtr)) {}

    uint32_t status() const { return g.u16(gs(kStatusFlags)); }
    void status_set(uint32_t bits) const { g.w16(gs(kStatusFlags), status() | bits); }
    void status_clear(uint32_t bits) const { g.w16(gs(kStatusFlags), status() & ~bits); }
    uint32_t anim_id() const { return g.u32(anim + kRequest); }
    bool pressed(uint32_t button) const { return (g.u16(pad + kPadPressed) & button) != 0; }
    bool held(uint32_t button) const { return (g.u16(pad + kPadHeld) & button) != 0; }
    void active(uint32_t value) const { g.w8(gs(kPlayerActive), value); }

    void go(uint32_t handler) const { call(rdram, ctx, sym::process_goto, process, handler); }
    void work_set(uint32_t bits) const { g.w32(process + kWork, g.u32(process + kWork) | bits); }
    void work_clear(uint32_t bits) const { g.w32(process + kWork, g.u32(process + kWork) & ~bits); }
    void stop() const {
        g.wf32(process + kVelX, 0.0f);
        g.wf32(process + kVelZ, 0.0f);
    }

    // Writes the animation request and puts it on the model's parts.
    void request(uint32_t id, uint32_t flags, float rate) const {
        g.w32(anim + kRequest, id);
        g.w16(anim + kRequest + kRequestFrame, 0);
        g.w16(anim + kRequest + kRequestFlags, flags);
        g.wf32(anim + kRequest + kRequestRate, rate);
        GuestCall c(rdram, ctx);
        c.a(0, list).a(1, id).a(2, g.u32(anim + kRequest + 4)).a(3, g.u32(anim + kRequest + 8));
        c.call(sym::model_set_parts_vec3_18);
    }
    float rate() const { return g.f32(anim + kRequest + kRequestRate); }

    // A movement step with the frame's animation result, and a fifth word.
    void step(uint32_t routine) const { call(rdram, ctx, routine, process, list, anim, step_result); }
    void step(uint32_t routine, uint32_t fifth) const {
        GuestCall c(rdram, ctx);
        c.a(0, process).a(1, list).a(2, anim).a(3, step_result).stack(4, fifth).call(routine);
    }
    uint32_t climb(uint32_t result) const {
        return call(rdram, ctx, sym::field::func_801ED72C_10B77EC, process, list, anim, result);
    }
    // The jump that A starts: against a wall from standing, else the run jump.
    void jump(bool wall) const {
        if (wall) {
            step(sym::field::field_player_stand_jump, pad);
        } else {
            step(sym::field::field_player_run_jump);
        }
    }

    uint32_t atan2(float a, float b) const { return GuestCall(rdram, ctx).f12(a).f14(b).call(sym::angle_atan2).v0(); }
    // The stick's direction turned by the camera heading.
    uint32_t desired_yaw() const { return atan2(stick_x, stick_y) + heading; }
    uint32_t model() const { return player_model(g); }
    int16_t yaw() const { return g.s16(model() + kModelYaw); }
    void set_yaw(uint32_t yaw) const { g.w16(model() + kModelYaw, yaw); }
};

// Pad, stick level and camera heading of the frame.
void handler_read_controls(HandlerFrame& f) {
    const Guest& g = f.g;
    const int32_t sx = g.s16(f.pad + kPadStickX), sy = g.s16(f.pad + kPadStickY);
    f.stick_x = static_cast<float>(static_cast<double>(-sx) / 20.0);
    f.stick_y = static_cast<float>(static_cast<double>(sy) / 20.0);
    float level = f.stick_x * f.stick_x + f.stick_y * f.stick_y;
    if (level > kStickLevelCap) level = kStickLevelCap;
    f.level = level;
    g.wf32(sym::field::stick_magnitude_sq, level);

    if ((f.status() & kStatusMoving) != 0 && level >= kLevelRun) {
        f.heading = (0x2800 - g.s16(gs(kRunHeading))) & 0x1FFF;
    } else {
        const uint32_t camera = g.u32(g.u32(gs(kCameraObjectPtr)) + kObjectModel);
        const float eye_x = g.f32(camera + kCameraEye), eye_z = g.f32(camera + kCameraEye + 8);
        const float look_x = g.f32(camera + kCameraLook), look_z = g.f32(camera + kCameraLook + 8);
        f.heading = (f.atan2(eye_z - look_z, look_x - eye_x) + 0x800) & 0x1FFF;
    }
}

// The probe straight ahead of the player at knee height; 1 on a wall. Leaves
// the sine and cosine of the yaw for the turn's velocity.
bool handler_wall_ahead(const HandlerFrame& f, float& sin, float& cos) {
    const Guest& g = f.g;
    const uint32_t model = f.model();
    const uint32_t yaw = static_cast<uint32_t>(static_cast<int32_t>(g.s16(model + kModelYaw)));
    sin = angle_trig(f.rdram, f.ctx, sym::angle_sin, yaw);
    cos = angle_trig(f.rdram, f.ctx, sym::angle_cos, yaw);
    const float x = g.f32(model + kModelX), y = g.f32(model + kModelY), z = g.f32(model + kModelZ);
    const float knee = static_cast<float>(static_cast<double>(y) + 8.0);
    return probe(f.rdram, f.ctx, x, knee, z, static_cast<float>(static_cast<double>(x) + 10.0 * sin), knee,
                 static_cast<float>(static_cast<double>(z) + 10.0 * cos)) != 0;
}

// Turning on the spot in the standing animations, at most 256 a frame.
void handler_turn_in_place(const HandlerFrame& f, int32_t old_yaw, int32_t turn) {
    const Guest& g = f.g;
    if (turn < -kTurnStep) {
        f.set_yaw((old_yaw - kTurnStep) & 0x1FFF);
    } else if (turn > kTurnStep) {
        f.set_yaw((old_yaw + kTurnStep) & 0x1FFF);
    } else {
        f.work_clear(kWorkStill);
    }
    float sin = 0, cos = 0;
    const bool wall = handler_wall_ahead(f, sin, cos);
    const bool a = f.pressed(kButtonA);
    if (wall && a && f.climb(0) != 0) return;
    if ((g.u32(f.process + kWork) & kWorkStill) != 0) {
        if (a) {
            f.jump(wall);
            return;
        }
        f.stop();
        if (f.anim_id() != kAnimTurnInPlaceStart) {
            f.request(kAnimTurnInPlaceStart, 0, f.rate());
        } else if (f.step_result != 0) {
            f.request(kAnimWalkStart, 0x1000, 1.0f);
            f.work_clear(kWorkStill);
        }
        return;
    }
    GuestCall c(f.rdram, f.ctx);
    const uint32_t blend = sym::field::walk_blend_request;
    c.a(0, f.list).a(1, f.anim).a(2, g.u32(blend)).a(3, g.u32(blend + 4)).stack(4, g.u32(blend + 8)).stack(5, 8);
    c.call(sym::model_animate_ex);
    const double speed = static_cast<double>(f.level) - 1.0;
    g.wf32(f.process + kVelX, static_cast<float>(static_cast<double>(sin) * speed / 40.0));
    g.wf32(f.process + kVelZ, static_cast<float>(static_cast<double>(cos) * speed / 40.0));
    if (a) f.jump(wall);
}

// Walking or running toward the stick's direction.
void handler_moving(HandlerFrame& f) {
    const Guest& g = f.g;
    f.status_set(kStatusMoving);
    const uint32_t id = f.anim_id();
    if (id >= kAnimFidgetFirst && id <= kAnimFidgetLast) f.request(kAnimStand, 0, 1.0f);

    const int32_t old_yaw = f.yaw();
    const uint32_t yaw = f.atan2(f.stick_x, f.stick_y);
    f.set_yaw(yaw + f.heading);
    const int32_t turn = handler_signed_angle(static_cast<int16_t>(yaw + f.heading) - old_yaw);
    if (turn > -kNearbyTurn && turn < kNearbyTurn &&
        call(f.rdram, f.ctx, sym::field::field_nearby_actor_test, static_cast<uint32_t>(turn),
             static_cast<uint32_t>(old_yaw)) != 0) {
        f.go(sym::companion::pickup_begin);
        return;
    }
    const uint32_t now = f.anim_id();
    if (now == kAnimStand || now == kAnimTurnInPlaceStart) {
        handler_turn_in_place(f, old_yaw, turn);
        return;
    }
    if (now == kAnimWalkStart || now == kAnimWalk || now == kAnimRun) {
        if (turn < -kTurnStep || turn > kTurnStep) {
            f.set_yaw((old_yaw + (turn < 0 ? -kTurnStep : kTurnStep)) & 0x1FFF);
            if (now != kAnimRun && f.level > kLevelTurnSlow) {
                f.level = kLevelTurnSlowed;
                g.wf32(sym::field::stick_magnitude_sq, f.level);
            }
        }
    }
    float sin = 0, cos = 0;
    const bool wall = handler_wall_ahead(f, sin, cos);
    const bool a = f.pressed(kButtonA);
    if (wall && a && f.climb(0) != 0) return;
    if (a) {
        f.jump(wall);
    } else if (f.level < kLevelWalk) {
        f.step(sym::field::player_walk_slow_step);
    } else if (f.level < kLevelRun) {
        f.step(sym::field::player_walk_step);
    } else {
        f.step(sym::field::player_run_step);
    }
}

// Standing with the stick at rest: a jump or a climb on A, a crouch on Z.
void handler_idle(const HandlerFrame& f) {
    const Guest& g = f.g;
    if (f.pressed(kButtonA)) {
        if (handler_standing_anim(f.anim_id())) f.active(0);
        if (f.climb(0) == 0) f.step(sym::field::field_player_stand_jump, f.pad);
        return;
    }
    if (f.held(kButtonZ)) {
        const uint32_t model = f.model();
        const float x = g.f32(model + kModelX), y = g.f32(model + kModelY), z = g.f32(model + kModelZ);
        if (probe(f.rdram, f.ctx, x, static_cast<float>(static_cast<double>(y) + 1.0), z, x,
                  static_cast<float>(static_cast<double>(y) - 3.0), z) != 0) {
            const uint32_t floor = g.u8(gs(kProbeAttribute));
            if (floor != kFloorNoCrouchA && floor != kFloorNoCrouchB &&
                call(f.rdram, f.ctx, sym::common::player_has_clearance, f.process) != 0) {
                f.step(sym::field::func_801E95D4_10B3694, 0);
                return;
            }
        }
        f.active(0);
        f.step(sym::field::func_801E6BCC_10B0C8C);
        return;
    }
    if (handler_standing_anim(f.anim_id())) f.active(0);
    f.step(sym::field::func_801E6BCC_10B0C8C);
    f.status_set(kStatusIdle);
}

// Any animation without a step of its own: slide, fall, the R and C button
// hand-overs, then moving or idle by the stick level.
void handler_free_movement(HandlerFrame& f) {
    const Guest& g = f.g;
    f.status_clear(kStatusSlide);
    const uint32_t model = f.model();
    const float x = g.f32(model + kModelX), y = g.f32(model + kModelY), z = g.f32(model + kModelZ);
    auto below = [&](double top, double bottom) {
        return probe(f.rdram, f.ctx, x, static_cast<float>(static_cast<double>(y) + top), z, x,
                     static_cast<float>(static_cast<double>(y) + bottom), z) != 0;
    };
    if (below(0.0, -18.0) && g.u8(gs(kProbeAttribute)) == kFloorSlide) {
        f.step(sym::field::player_slide_step);
        return;
    }
    if (!below(0.0, -5.0) && (g.u32(f.process + kWork30) & kWork30OnGround) == 0) {
        f.work_set(kWorkFloorLost);
        if (!below(2.0, -15.0)) {
            f.request(kAnimFall, 1, f.rate());
            g.wf32(f.process + kVelX, g.f32(f.process + kVelX) * 0.5f);
            g.wf32(f.process + kVelZ, g.f32(f.process + kVelZ) * 0.5f);
            call(f.rdram, f.ctx, sym::field::live_word54_apply, (g.u32(gs(kRestingWord54)) | 0xC) & 0xFFFF);
            f.status_set(kStatusAir | kStatusFall);
            return;
        }
    }
    if ((g.u8(gs(kButtonArm)) & kButtonArmBit) != 0 && f.pressed(kButtonA)) {
        g.w8(gs(kButtonArm), g.u8(gs(kButtonArm)) | kButtonArmPressed);
        return;
    }
    if (f.held(kButtonR)) {
        f.stop();
        f.go(sym::field::player_aim_update);
        return;
    }
    auto location_free = [&] { return call(f.rdram, f.ctx, sym::camera_zone_code) == 0; };
    auto view_kind_two = [&] { return call(f.rdram, f.ctx, sym::camera_kind_current_get) == 2; };
    auto view_mode = [&](uint32_t handler) {
        f.work_clear(kWorkStill);
        f.stop();
        f.go(handler);
    };
    if (f.held(kButtonCDown) && (location_free() || view_kind_two())) {
        view_mode(sym::look_mode_down_start);
        return;
    }
    if (f.held(kButtonCLeft) && location_free() && view_kind_two()) {
        view_mode(sym::look_mode_left_start);
        return;
    }
    if (f.held(kButtonCRight) && location_free() && view_kind_two()) {
        view_mode(sym::look_mode_right_start);
        return;
    }
    if (f.level > kStickActive) {
        handler_moving(f);
    } else {
        handler_idle(f);
    }
}

// The direction code of the ledge hang: 1 and 2 sideways, 3 toward the wall.
uint32_t handler_hang_code(uint32_t d, uint32_t code) {
    if (d >= 0x400 && d < 0xC00) return 1;
    if (d >= 0x1400 && d < 0x1C00) return 2;
    if (d < 0x400 || d >= 0x1C00) return 3;
    return code;
}

// Crawling: the stick turns the player slowly and picks forward or backward.
void handler_crawl(const HandlerFrame& f) {
    if (call(f.rdram, f.ctx, sym::field::player_floor_current_step) != 0) return;
    uint32_t command = 0;
    if (f.pressed(kButtonZ)) {
        command = 3;
    } else if (f.level > kStickActive) {
        const int32_t q = static_cast<int32_t>(f.atan2(f.stick_x, f.stick_y));
        const double y0 = static_cast<double>(f.yaw());
        auto turn = [&](double yaw, uint32_t code) {
            f.set_yaw(static_cast<uint32_t>(trunc_to_s32(yaw)) & 0x1FFF);
            command = code;
        };
        if (q < 0x871) {
            turn(y0 + static_cast<double>(q) / 64.0, 1);
        } else if (q >= 0xA38 && q < 0x15C7) {
            turn(y0 - static_cast<double>(0x1000 - q) / 64.0, 2);
        } else if (q >= 0x178E) {
            turn(y0 - static_cast<double>(0x2000 - q) / 64.0, 1);
        }
    }
    f.step(sym::field::func_801E95D4_10B3694, command);
}

// Runs the step routine that owns the animation; false for the free movement.
bool handler_dispatch(HandlerFrame& f) {
    const uint32_t id = f.anim_id();
    switch (id) {
        case kAnimTurnBack: {
            uint32_t code = 0;
            if (f.level > kStickActive) {
                const uint32_t d = (f.desired_yaw() - static_cast<uint32_t>(f.yaw())) & 0x1FFF;
                if (d >= 0xC00 && d < 0x1400) code = 1;
            }
            f.status_set(kStatusMoving);
            f.step(sym::field::player_turn_back_step, code);
            return true;
        }
        case kAnimTurnBackStop:
            f.status_set(kStatusMoving);
            f.step(sym::field::player_turn_back_step, 0);
            return true;
        case kAnimHalfTurn:
            f.status_set(kStatusMoving);
            f.step(sym::field::player_turn_back_finish);
            return true;
        case kAnimCrawl:
        case kAnimCrawlBack: handler_crawl(f); return true;
        case kAnimClimbHold:
            f.status_set(kStatusImmune | kStatusSlide);
            f.status_set(kStatusHang);
            f.step(sym::field::func_801ED72C_10B77EC);
            return true;
        case kAnimAirA:
        case kAnimAirFirst:
        case kAnimAirFirst + 1:
        case kAnimFall:
            f.status_set(kStatusAir);
            f.step(sym::field::player_air_step);
            return true;
        case kAnimSlideA:
        case kAnimSlideB:
            f.status_set(kStatusSlide);
            f.step(sym::field::player_slide_step);
            return true;
        case 0x1680032:
        case 0x1680033:
            f.status_set(kStatusAir);
            f.step(sym::field::func_801E95D4_10B3694, 0);
            return true;
        case kAnimStandJumpA:
        case kAnimStandJumpB:
            f.status_set(kStatusAir);
            f.step(sym::field::field_player_stand_jump, f.pad);
            return true;
        case 0x1900018:
        case 0x1900074:
        case 0x1900075:
        case 0x3480010: f.step(sym::field::player_special_sequence_step); return true;
        default: break;
    }
    if (id >= kAnimHangFirst && id <= kAnimHangLast) {
        f.status_set(kStatusHang);
        if (f.pressed(kButtonCDown)) {
            const uint32_t state = f.g.u8(sym::common::camera_control_block);
            call(f.rdram, f.ctx, sym::common::camera_mode_set,
                 state == kPlayerStateHang ? kPlayerStateHangAlt : kPlayerStateHang);
        }
        uint32_t code = 0;
        if (f.pressed(kButtonA)) {
            code = 4;
        } else if (f.level > kStickActive) {
            code = handler_hang_code((f.desired_yaw() - static_cast<uint32_t>(f.yaw())) & 0x1FFF, code);
        }
        f.step(sym::field::func_801EACA4_10B4D64, code);
        return true;
    }
    if ((id >= 0x1680012 && id <= 0x1680014) || id == 0x1680016) {
        f.step(sym::field::func_801E95D4_10B3694, 0);
        return true;
    }
    if (id >= kAnimClimbFirst && id <= kAnimClimbLast) {
        f.status_set(kStatusHang);
        f.step(sym::field::func_801ED72C_10B77EC);
        return true;
    }
    if (id >= kAnimRunJumpFirst && id <= kAnimRunJumpLast) {
        f.status_set(kStatusAir);
        f.step(sym::field::field_player_run_jump);
        return true;
    }
    return false;
}

// The camera shot that follows the player to the companion's second handler.
void handler_companion_shot(const HandlerFrame& f) {
    const Guest& g = f.g;
    const uint32_t camera = g.u32(g.u32(gs(kCameraObjectPtr)) + kObjectModel);
    GuestCall c(f.rdram, f.ctx);
    c.a(0, sym::field::companion_camera_shot).a(1, 255).a(2, f.process).a(3, 0);
    c.stack(4, 1).stackf(5, 10.0f);
    for (uint32_t i = 0; i < 3; i++) c.stack(6 + i, g.u32(camera + kCameraEye + 4 * i));
    c.stackf(9, 10.0f);
    for (uint32_t i = 0; i < 3; i++) {
        c.stackf(10 + i, g.f32(camera + kCameraLook + 4 * i) + g.f32(f.process + kVelX + 4 * i));
    }
    c.stackf(13, 0.0f).stackf(14, 35.0f).stack(15, 0xFFFFFFFF).stack(16, 0xFFFFFFFF);
    c.call(sym::camera_set_shot);
}

// Opens the pause menu unless the two blocking bytes are set.
void handler_open_pause(const HandlerFrame& f) {
    const Guest& g = f.g;
    if (g.u8(gs(kPauseBlockA)) != 0 || g.u8(gs(kPauseBlockB)) != 0) return;
    f.status_set(kStatusPause);
    call(f.rdram, f.ctx, sym::process_create_child, f.process, sym::pause_menu_descriptor);
    call(f.rdram, f.ctx, sym::pause_enable);
    f.active(1);
    for (uint32_t port = 0; port < 4; port++) call(f.rdram, f.ctx, sym::rumble_request_stop, port);
}

// The hand-overs before the player's own movement; true when the frame ends.
bool handler_hand_over(const HandlerFrame& f) {
    const Guest& g = f.g;
    uint32_t s = f.status();
    if ((s & kStatusPause) != 0) {
        f.active(1);
        if (g.u8(gs(kPauseResult)) == kPauseResultAction) {
            call(f.rdram, f.ctx, sym::common::move_sequence_start, f.process, f.list);
        }
        return true;
    }
    if ((s & kStatusHandlerB) != 0) {
        call(f.rdram, f.ctx, sym::field::live_word54_apply, 30);
        if (g.u16(gs(kScene)) != kSceneNoCompanionShot) handler_companion_shot(f);
        f.go(sym::companion::field_fallout_start);
        return true;
    }
    if ((s & kStatusFreeze) != 0) {
        call(f.rdram, f.ctx, sym::field::live_word54_apply, 0);
        return true;
    }
    if ((s & kStatusHandlerC) != 0) {
        f.go(sym::companion::fixed_pose_shot);
        return true;
    }
    if (g.u32(gs(kCompanionWord)) != 0 && g.u16(gs(kControlState)) != kControlStateTakeover) {
        f.status_set(kStatusCompanion);
        s = f.status();
    }
    if ((s & kStatusCompanion) != 0) {
        if ((s & kStatusSlide) == 0) {
            g.w16(gs(kStatusFlags), (s & 0xF0F1) | kStatusToCompanion);
            f.go(sym::companion::func_8037BE10_1305420);
        } else if (call(f.rdram, f.ctx, sym::field::func_801EF6F8_10B97B8, f.process, f.list, f.anim) != 0) {
            f.go(sym::companion::func_8037BE10_1305420);
        }
        return true;
    }
    const uint32_t request = g.u16(gs(kControlRequest));
    if (request == 1) {
        call(f.rdram, f.ctx, sym::model_flags_clear_0001, f.list, f.anim + kRequest + kRequestFlags);
        if (call(f.rdram, f.ctx, sym::field::func_801EF6F8_10B97B8, f.process, f.list, f.anim) != 0) {
            call(f.rdram, f.ctx, sym::common::camera_mode_set, 0);
            g.w16(gs(kControlRequest), 2);
            f.go(sym::common::func_801C1970_108C4C0);
        } else {
            f.active(1);
        }
        return true;
    }
    if (request == 3) {
        call(f.rdram, f.ctx, sym::common::player_posture_reset);
        f.status_clear(kStatusHit);
    } else if (request == 4) {
        f.status_clear(kStatusHit);
    }
    g.w16(gs(kControlRequest), 0);
    if (g.u16(gs(kScene)) == kSceneStandStill || g.u8(gs(kControlSuspended)) != 0) return true;

    if (f.pressed(kButtonStart) && call(f.rdram, f.ctx, sym::field::player_status_busy_count) == 0) {
        s = f.status();
        const uint32_t id = f.anim_id();
        if ((s & kStatusSlide) == 0 || id == kAnimCrawl || id == kAnimCrawlBack) {
            handler_open_pause(f);
            return true;
        }
    }
    s = f.status();
    if ((s & kStatusHit) != 0 && (s & kStatusImmune) == 0) {
        f.go(sym::companion::func_80379970_1302F80);
        return true;
    }
    f.status_clear(kStatusHit);
    if ((f.status() & kStatusImmune) != 0) {
        const int32_t left = g.s16(sym::field::player_status_timer) - 1;
        if (left < 1) {
            g.w16(sym::field::player_status_timer, 0);
            f.status_clear(kStatusImmune);
        } else {
            g.w16(sym::field::player_status_timer, static_cast<uint32_t>(left));
        }
    } else {
        g.w16(sym::field::player_status_timer, 0);
    }
    return false;
}

}  // namespace
}  // namespace free_control

void func_801E5010_10AF0D0(uint8_t* rdram, MipsContext* ctx) {
    using namespace free_control;
    HandlerFrame f(rdram, ctx, Guest(rdram, ctx).a0(), Guest(rdram, ctx).a1());
    if (handler_hand_over(f)) return;
    const Guest& g = f.g;

    // The animation never moves the model: only the steps do, through the velocity.
    const uint32_t model = f.model();
    const uint32_t x = g.u32(model + kModelX), y = g.u32(model + kModelY), z = g.u32(model + kModelZ);
    f.step_result = call(rdram, ctx, sym::model_animate, f.list, f.anim) & 0xFFFF;
    g.w32(model + kModelX, x);
    g.w32(model + kModelY, y);
    g.w32(model + kModelZ, z);

    handler_read_controls(f);
    f.active(1);
    const uint32_t id = f.anim_id();
    if (id != kAnimStandJumpB && id != kAnimRunJumpFirst && id != kAnimFall) g.w16(sym::field::jump_fall_frames, 0);
    if (!handler_standing_anim(id)) g.w16(sym::field::player_idle_frames, 0);
    g.w16(gs(kStatusFlags), f.status() & 0xF15F);
    if (!handler_dispatch(f)) handler_free_movement(f);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(func_801E5010_10AF0D0, 0x1BBC))
// clang-format on

}  // namespace game::field
