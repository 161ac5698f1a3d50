// The field camera controller: the camera process's main handler builds one
// shot a frame from the player's model and the camera's view, by mode.
#include "camera.h"
#include "sym/field.h"

namespace game::common {

using namespace camera;

namespace camera {

uint32_t send_shot(uint8_t* rdram, MipsContext* ctx, uint32_t process, const ShotRequest& r, const float eye[3],
                   const float look[3]) {
    GuestCall c(rdram, ctx);
    c.a(0, r.tag).a(1, r.id).a(2, process).a(3, r.mode);
    c.stack(4, r.kind).stackf(5, r.eye_speed);
    for (unsigned i = 0; i < 3; i++) c.stackf(6 + i, eye[i]);
    c.stackf(9, r.look_speed);
    for (unsigned i = 0; i < 3; i++) c.stackf(10 + i, look[i]);
    c.stackf(13, 0.0f).stackf(14, r.view).stack(15, 0xFFFFFFFF).stack(16, 0xFFFFFFFF);
    return c.call(sym::camera_set_shot).v0();
}

void set_mode(uint8_t* rdram, MipsContext* ctx, uint32_t mode) { call(rdram, ctx, sym::common::camera_mode_set, mode); }

}  // namespace camera

namespace {

constexpr uint32_t kSceneNumber = 0x04;
constexpr uint32_t kPlayerPlaced = 0xF5;
constexpr uint32_t kSurfaceKind = 0x35A;
constexpr uint32_t kContact = 0x380;
constexpr uint32_t kCameraHold = 0xBA2;
constexpr uint32_t kRearChoice = 0xBA3;
constexpr uint32_t kStatusFlags = 0xEF0;
constexpr uint32_t kSurfaceSeeThrough = 26;

struct Vec {
    float x, y, z;
};

// v eased one eighth of the way toward w.
float ease(float v, float w) { return static_cast<float>(static_cast<double>(v) + static_cast<double>(w - v) * 0.125); }
Vec ease(const Vec& v, const Vec& w) { return {ease(v.x, w.x), ease(v.y, w.y), ease(v.z, w.z)}; }

// base + d * f in double precision, rounded to single.
float offset(float base, double d, float f) {
    return static_cast<float>(static_cast<double>(base) + d * static_cast<double>(f));
}
float raised(float base, double d) { return static_cast<float>(static_cast<double>(base) + d); }

class Frame {
public:
    Frame(uint8_t* rdram, MipsContext* ctx, const Scene& s) : rdram_(rdram), ctx_(ctx), g_(rdram, ctx), s_(s) {}

    float sin(int32_t angle) {
        return GuestCall(rdram_, ctx_).a(0, static_cast<uint32_t>(angle)).call(sym::angle_sin).f0();
    }
    float cos(int32_t angle) {
        return GuestCall(rdram_, ctx_).a(0, static_cast<uint32_t>(angle)).call(sym::angle_cos).f0();
    }
    // yaw + k as the 16-bit sum, sign-extended.
    int32_t turned(int32_t k) const { return static_cast<int16_t>(s_.yaw + k); }

    // A point d along the angle from the player (negative d: behind it), at height my + h.
    Vec around(int32_t angle, double d, double h) {
        return {offset(s_.mx, d, sin(angle)), raised(s_.my, h), offset(s_.mz, d, cos(angle))};
    }

    uint32_t probe(uint32_t fn, const Vec& a, const Vec& b) {
        GuestCall c(rdram_, ctx_);
        c.f12(a.x).f14(a.y).a(2, f32_bits(a.z)).a(3, f32_bits(b.x)).stackf(4, b.y).stackf(5, b.z);
        return c.call(fn).v0();
    }
    // Clear: no contact, or a surface the camera sees through.
    bool clear(uint32_t hit) const { return hit == 0 || g_.u8(gs(kSurfaceKind)) == kSurfaceSeeThrough; }
    Vec contact() const { return {g_.f32(gs(kContact)), g_.f32(gs(kContact + 4)), g_.f32(gs(kContact + 8))}; }

    uint32_t shot(uint32_t tag, uint32_t id, uint32_t mode, const Vec& eye, const Vec& look, uint32_t kind = 1,
                  float eye_speed = 10.0f, float look_speed = 10.0f) {
        const float e[3] = {eye.x, eye.y, eye.z}, l[3] = {look.x, look.y, look.z};
        return send_shot(rdram_, ctx_, s_.process, {tag, id, mode, kind, eye_speed, look_speed}, e, l);
    }
    void set_mode(uint32_t mode) { camera::set_mode(rdram_, ctx_, mode); }

    Vec eye() const { return {s_.eye[0], s_.eye[1], s_.eye[2]}; }
    Vec look() const { return {s_.look[0], s_.look[1], s_.look[2]}; }
    uint16_t flags() const { return g_.u16(gs(kStatusFlags)); }
    double data(uint32_t addr) const { return g_.f64(addr); }

    uint8_t* rdram_;
    MipsContext* ctx_;
    Guest g_;
    const Scene& s_;
};

void mode_level(Frame& f) {
    const Scene& s = f.s_;
    Vec eye = f.eye(), look = f.look();
    switch (f.g_.u8(sym::field::camera_level_shift)) {
        case 1:
            eye.y = raised(s.eye[1], f.data(sym::common::camera_level_up_eye));
            look.y = raised(s.look[1], f.data(sym::common::camera_level_up_look));
            break;
        case 2: {
            eye.y = raised(s.eye[1], -f.data(sym::common::camera_level_down_eye));
            look.y = raised(s.look[1], -f.data(sym::common::camera_level_down_look));
            const Vec top = f.around(s.yaw, -30.0, 30.0);
            const Vec bottom = f.around(s.yaw, -30.0, 0.0);
            if (f.probe(sym::common::collision_probe_excl1_hit, top, bottom) != 0) eye.y = raised(f.contact().y, -25.0);
            break;
        }
        default: break;  // 0 and 3 keep the view's heights, as does any other value
    }
    f.shot(sym::common::camera_mode2_tag, 204, 0, eye, look);
}

// The contact height of a vertical probe 30 units behind the player (0.0 without contact).
float ground_behind(Frame& f) {
    f.probe(sym::common::collision_probe_excl1_hit, f.around(f.s_.yaw, -30.0, 30.0), f.around(f.s_.yaw, -30.0, -30.0));
    return f.contact().y;
}

void mode_follow(Frame& f) {
    const Scene& s = f.s_;
    const float ground = ground_behind(f);
    const bool odd = (f.g_.u16(gs(kSceneNumber)) & 1) != 0;
    const Vec wanted = f.around(f.turned(odd ? 0x300 : -0x300), -30.0, 0.0);
    const Vec eye = {ease(s.eye[0], wanted.x), ease(s.eye[1], raised(ground, 25.0)), ease(s.eye[2], wanted.z)};
    const Vec look = {s.mx, ease(s.look[1], raised(s.my, 18.0)), s.mz};
    f.shot(sym::common::camera_mode3_tag, 224, 0, eye, look);
}

void mode_follow_height(Frame& f) {
    const Scene& s = f.s_;
    const float ground = ground_behind(f);
    const Vec eye = {s.eye[0], ease(s.eye[1], raised(ground, 20.0)), s.eye[2]};
    const Vec look = {s.look[0], ease(s.look[1], raised(s.my, 18.0)), s.look[2]};
    f.shot(sym::common::camera_mode4_tag, 241, 0, eye, look);
}

void mode_cut_behind_close(Frame& f) {
    const Scene& s = f.s_;
    if ((f.flags() & 0x0100) == 0) {
        f.set_mode(12);
        return;
    }
    const Vec eye = f.around(f.turned(0x1000), 30.0, 8.0);
    f.shot(sym::common::camera_mode5_tag, 256, 0, eye, {s.mx, raised(s.my, 4.0), s.mz});
    f.set_mode(6);
}

void mode_behind_around_walls(Frame& f) {
    const Scene& s = f.s_;
    const uint16_t scene = f.g_.u16(gs(kSceneNumber));
    if (scene == 12 || scene == 14 || scene == 19) {
        f.set_mode(0);
        return;
    }
    if ((f.flags() & 0x0100) == 0) {
        f.set_mode(f.g_.u8(gs(kRearChoice)) == 0 ? 13 : 12);
        return;
    }
    const Vec head = {s.mx, raised(s.my, 4.0), s.mz};
    Vec eye, look;
    const Vec behind = f.around(f.turned(0x1000), 30.0, 8.0);
    if (f.clear(f.probe(sym::collision_probe_excl2, head, behind))) {
        eye = ease(f.eye(), behind);
        look = {s.mx, ease(s.look[1], head.y), s.mz};
    } else {
        const Vec left = f.around(f.turned(0x400), 30.0, 25.0);
        const Vec right = f.around(f.turned(-0x400), 30.0, 25.0);
        if (f.clear(f.probe(sym::collision_probe_excl2, head, left))) {
            eye = left, look = head;
        } else if (f.clear(f.probe(sym::collision_probe_excl2, head, right))) {
            eye = right, look = head;
        } else {
            eye = ease(f.eye(), f.around(s.yaw, -10.0, 25.0));
            look = ease(f.look(), head);
        }
    }
    f.shot(sym::common::camera_mode6_tag, 309, 0, eye, look);
}

void mode_cut_in_front(Frame& f) {
    const Scene& s = f.s_;
    const Vec feet = {s.mx, s.my, s.mz};
    Vec eye = f.around(s.yaw, 50.0, 8.0);
    if (f.probe(sym::collision_probe_excl2, feet, eye) != 0) {
        eye = f.around(f.turned(0x600), 50.0, 8.0);
        if (f.probe(sym::collision_probe_excl2, feet, eye) != 0) eye = f.around(f.turned(-0x600), 50.0, 8.0);
    }
    f.shot(sym::common::camera_mode7_tag, 334, 0, eye, {s.mx, raised(s.my, 8.0), s.mz});
    f.set_mode(8);
}

void mode_watch(Frame& f) {
    const Scene& s = f.s_;
    f.shot(sym::common::camera_mode8_tag, 349, 0, f.eye(), {s.mx, ease(s.look[1], raised(s.my, 8.0)), s.mz});
    if ((f.flags() & 0x0880) != 0) f.set_mode(1);
}

float side_factor(Frame& f, float d) {
    switch (f.g_.u8(kSide)) {
        case 1: return d;
        case 2: return -d;
        default: return 0.0f;
    }
}

// The look-at beside the player: d units along the side angle, scaled by the side factor.
Vec beside(Frame& f, int32_t angle, float side, double d, double h) {
    const Scene& s = f.s_;
    const float sx = side * f.sin(angle), sz = side * f.cos(angle);
    return {ease(s.look[0], offset(s.mx, d, sx)), ease(s.look[1], raised(s.my, h)),
            ease(s.look[2], offset(s.mz, d, sz))};
}

void mode_shoulder_close(Frame& f) {
    const Scene& s = f.s_;
    const float side = side_factor(f, 4.0f);
    if ((f.flags() & 0x0004) == 0) {
        f.set_mode(13);
        return;
    }
    const int32_t b = f.turned(0x800);
    const Vec wanted = {offset(s.mx, -f.data(sym::common::camera_shoulder_back_x), f.sin(s.yaw)), raised(s.my, 25.0),
                        offset(s.mz, -f.data(sym::common::camera_shoulder_back_z), f.cos(s.yaw))};
    Vec eye = ease(f.eye(), wanted);
    Vec look = beside(f, b, side, 5.0, 15.0);
    if (f.probe(sym::collision_probe_excl2, {s.mx, look.y, s.mz}, look) != 0) {
        const Vec c = f.contact();
        look.x = c.x, look.z = c.z;
    }
    const uint32_t hit = f.probe(sym::collision_probe_excl2, look, eye);
    if (!f.clear(hit)) {
        eye = f.contact();
        look = beside(f, b, side, 2.0, 15.0);
    }
    f.shot(sym::common::camera_mode9_tag, 381, 0, eye, look);
}

void mode_shoulder_high(Frame& f) {
    const Scene& s = f.s_;
    const float side = side_factor(f, 2.0f);
    if ((f.flags() & 0x0204) == 0) {
        f.set_mode(13);
        return;
    }
    const Vec eye = ease(f.eye(), f.around(s.yaw, -30.0, 50.0));
    const Vec look = beside(f, f.turned(0x800), side, 5.0, 10.0);
    f.shot(sym::common::camera_mode10_tag, 400, 0, eye, look);
}

void mode_watch_low(Frame& f) {
    const Scene& s = f.s_;
    if ((f.flags() & 0x0204) == 0) {
        f.set_mode(13);
        return;
    }
    f.shot(sym::common::camera_mode11_tag, 416, 0, f.eye(), ease(f.look(), {s.mx, raised(s.my, 10.0), s.mz}));
}

// Modes 12 and 13: behind the player at its head's height, or at the wall
// between.
struct BehindShot {
    uint32_t probe_distance, back_x, back_z, look_speed, tag, id, mode, kind, next;
};

void mode_behind(Frame& f, const BehindShot& b) {
    const Scene& s = f.s_;
    const Vec head = {s.mx, raised(s.my, 15.0), s.mz};
    const double probe = f.data(b.probe_distance);
    const Vec end = {offset(s.mx, -probe, f.sin(s.yaw)), raised(s.my, 25.0), offset(s.mz, -probe, f.cos(s.yaw))};
    Vec eye;
    if (f.probe(sym::collision_probe_excl2, head, end) != 0) {
        eye = f.contact();
    } else {
        eye = {offset(s.mx, -f.data(b.back_x), f.sin(s.yaw)), raised(s.my, 25.0),
               offset(s.mz, -f.data(b.back_z), f.cos(s.yaw))};
    }
    const float look_speed = f.g_.f32(b.look_speed);
    if (f.shot(b.tag, b.id, b.mode, eye, head, b.kind, 1.5f, look_speed) == 0) f.set_mode(b.next);
}

}  // namespace

// a0 = mode.
void camera_mode_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(kMode, static_cast<uint8_t>(g.a0()));
}

// a0 = the rear choice of mode 6 (0: cut behind, else the timed move).
void camera_rear_choice_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(gs(kRearChoice), static_cast<uint8_t>(g.a0()));
}

// The camera process's main handler: a0 = the camera process.
void func_801BF1C0_1089D10(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t live = g.u32(gs(kLivePtr));
    if (live == 0 || g.u32(live + 0x24) == 0 || g.u8(gs(kPlayerPlaced)) == 0) return;

    if (call(rdram, ctx, sym::camera_zone_code) != 0) g.w8(kMode, 0);
    if (g.u8(gs(kCameraHold)) != 0) g.w8(kMode, 0);
    if (call(rdram, ctx, sym::battle_flag_get) == 1) g.w8(kMode, 0);
    const uint8_t mode = g.u8(kMode);
    if (mode == 0 || mode >= 16) return;

    Scene s{};
    s.process = process;
    const uint32_t model = g.u32(g.u32(gs(kPlayerObjectPtr)) + kObjectModel);
    s.mx = g.f32(model + 0x04), s.my = g.f32(model + 0x08), s.mz = g.f32(model + 0x0C);
    s.yaw = static_cast<int16_t>(g.u16(model + 0x12));
    const uint32_t record = g.u32(g.u32(gs(kCameraObjectPtr)) + kObjectModel);
    for (unsigned i = 0; i < 3; i++) {
        s.eye[i] = g.f32(record + kCameraEye + 4 * i);
        s.look[i] = g.f32(record + kCameraEye + 12 + 4 * i);
    }

    Frame f(rdram, ctx, s);
    switch (mode) {
        case 1:
            if (f.shot(sym::common::camera_mode1_tag, 172, 2, f.eye(), f.look()) == 0) f.set_mode(0);
            break;
        case 2: mode_level(f); break;
        case 3: mode_follow(f); break;
        case 4: mode_follow_height(f); break;
        case 5: mode_cut_behind_close(f); break;
        case 6: mode_behind_around_walls(f); break;
        case 7: mode_cut_in_front(f); break;
        case 8: mode_watch(f); break;
        case 9: mode_shoulder_close(f); break;
        case 10: mode_shoulder_high(f); break;
        case 11: mode_watch_low(f); break;
        case 12:
            if ((f.flags() & 0x0A00) != 0) f.set_mode(1);
            mode_behind(f, {sym::common::camera_move_probe_distance, sym::common::camera_move_back_x,
                            sym::common::camera_move_back_z, sym::common::camera_move_look_speed,
                            sym::common::camera_mode12_tag, 443, 0, 2, 1});
            break;
        case 13:
            mode_behind(f, {sym::common::camera_cut_probe_distance, sym::common::camera_cut_back_x,
                            sym::common::camera_cut_back_z, sym::common::camera_cut_look_speed,
                            sym::common::camera_mode13_tag, 467, 2, 1, 0});
            break;
        case 14: path_choose(rdram, ctx, s); break;
        case 15: path_play(rdram, ctx, s); break;
        default: break;
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(camera_mode_set, 0x10),
    QV_FN(camera_rear_choice_set, 0x10),
    QV_FN(func_801BF1C0_1089D10, 0x27B0))
// clang-format on

}  // namespace game::common
