// The sounds tied to moments of a kind actor's animation: footsteps, landings,
// scrapes and the like. Once per frame, when the animation frame has changed,
// the actor's kind, animation and frame decide whether a sound is due and
// which; at most one is played at the actor's model position.
#include <initializer_list>

#include "anim_frames.h"
#include "footstep_table.h"
#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common::sound {

namespace {

// game_state: scene number, game mode, the player's and the camera's display
// objects and the ground material.
constexpr uint32_t kEventScene = sym::game_state + 0x04, kEventMode = sym::game_state + 0x2C;
constexpr uint32_t kEventPlayerObject = sym::game_state + 0xE0, kEventCameraObject = sym::game_state + 0xE8;
constexpr uint32_t kEventSceneEnd = 220;
// Process, display object, model and model_animation fields.
constexpr uint32_t kEventFirstObject = 0x24, kEventObjectModel = 0x2C, kEventModelYaw = 0x12;
constexpr uint32_t kEventSeenAnim = 0x6C, kEventSeenFrame = 0x70;
constexpr uint32_t kEventKind = 0x0E, kEventRequest = 0x1C, kEventFrame = 0x20, kEventScale = 0x24;
constexpr uint32_t kEventClass = 0x74;
constexpr uint32_t kEventEye = 0x30;
// The camera line of sight: the animations and kinds that skip it, the class
// bytes that ask for it and the game mode without it.
constexpr uint32_t kEventClassA = 3, kEventClassB = 4, kEventNoSightMode = 10;
constexpr uint32_t kEventKindLowMask = 0x7FFF, kEventKindF8 = 0xF8;
// The animations with sounds of their own and the one heard over nothing.
constexpr uint32_t kEventAnimScrape = 0x0168000F, kEventAnimStart = 0x0168000D, kEventAnimAirborne = 0x0168001F;
constexpr uint32_t kEventAnimKind46 = 0x019100CF, kEventAnimKind88 = 0x01910016, kEventAnimNoSight = 0x01910008;
constexpr uint32_t kEventAnimKind50 = 0x03200015;
// The ground probe: its span above and below, and the step ahead by the
// player's yaw when nothing is found straight down.
constexpr float kEventProbeAbove = 20.0f, kEventProbeBelow = 10.0f, kEventSightLift = 1.0f;
constexpr double kEventProbeAhead = 5.0;
// Kinds with rows of their own.
constexpr uint32_t kEventKindPair = 0x80F8, kEventKindSelect = 0x4057;
constexpr uint32_t kEventKindLast = 0x149;
constexpr double kEventLoudVolume = 1.5;

struct EventPoint {
    float x, y, z;
};

bool event_one_of(uint32_t v, std::initializer_list<uint32_t> set) {
    for (uint32_t s : set) {
        if (s == v) return true;
    }
    return false;
}

// A segment probe; true on contact.
bool event_probe(uint8_t* rdram, MipsContext* ctx, uint32_t fn, const EventPoint& a, const EventPoint& b) {
    GuestCall c(rdram, ctx);
    c.f12(a.x).f14(a.y).a(2, f32_bits(a.z)).a(3, f32_bits(b.x)).stackf(4, b.y).stackf(5, b.z);
    return c.call(fn).v0() != 0;
}

float event_angle(uint8_t* rdram, MipsContext* ctx, uint32_t fn, uint32_t angle) {
    return GuestCall(rdram, ctx).a(0, angle).call(fn).f0();
}

// Whether the frame is one of the stored frames at the request's scale, tested
// in the order given.
bool event_frame_is(uint8_t* rdram, MipsContext* ctx, uint32_t frame, float scale,
                    std::initializer_list<uint32_t> frames) {
    for (uint32_t n : frames) {
        if (anim_scaled_frame(rdram, ctx, n, scale) == frame) return true;
    }
    return false;
}

// The wet-column id of the footstep table for this scene and ground.
uint32_t event_wet_id(const Guest& g) { return footstep_table_id(g, kFootstepTableSecondColumn); }

// The ground under the actor, or a step ahead of it along the player's yaw.
bool event_ground(uint8_t* rdram, MipsContext* ctx, const EventPoint& p) {
    const Guest g(rdram, ctx);
    if (event_probe(rdram, ctx, sym::common::collision_probe_excl1_hit, {p.x, p.y + kEventProbeAbove, p.z},
                    {p.x, p.y - kEventProbeBelow, p.z})) {
        return true;
    }
    const uint32_t model = g.u32(g.u32(kEventPlayerObject) + kEventObjectModel);
    const uint32_t yaw = g.u16(model + kEventModelYaw);
    const double s1 = event_angle(rdram, ctx, sym::angle_sin, yaw);
    const double c1 = event_angle(rdram, ctx, sym::angle_cos, yaw);
    const double s2 = event_angle(rdram, ctx, sym::angle_sin, yaw);
    const double c2 = event_angle(rdram, ctx, sym::angle_cos, yaw);
    const auto ahead = [](float base, double unit) {
        return static_cast<float>(static_cast<double>(base) + kEventProbeAhead * unit);
    };
    return event_probe(rdram, ctx, sym::common::collision_probe_excl1_hit,
                       {ahead(p.x, s1), p.y + kEventProbeAbove, ahead(p.z, c1)},
                       {ahead(p.x, s2), p.y - kEventProbeBelow, ahead(p.z, c2)});
}

void event_play(uint8_t* rdram, MipsContext* ctx, const EventPoint& p, uint32_t sound, float volume) {
    GuestCall c(rdram, ctx);
    c.a(0, f32_bits(p.x)).a(1, f32_bits(p.y)).a(2, f32_bits(p.z)).a(3, sound).stackf(4, volume);
    c.call(sym::common::sound_play_at);
}

}  // namespace

void func_801DE7EC_10A933C(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), anim = g.a1();
    if (g.u16(kEventScene) >= kEventSceneEnd) return;
    const uint32_t model = g.u32(g.u32(process + kEventFirstObject) + kEventObjectModel);
    const EventPoint p{g.f32(model + 4), g.f32(model + 8), g.f32(model + 12)};

    const uint32_t id = g.u32(anim + kEventRequest);
    const uint32_t frame = g.u16(anim + kEventFrame);
    if (id == g.u32(process + kEventSeenAnim) && frame == g.u16(process + kEventSeenFrame)) return;
    g.w32(process + kEventSeenAnim, id);
    g.w16(process + kEventSeenFrame, frame);

    const uint32_t kind = g.u16(anim + kEventKind);
    const uint32_t actor_class = g.u8(anim + kEventClass);
    if (!event_one_of(id, {kEventAnimKind46, kEventAnimKind88, kEventAnimNoSight}) &&
        (actor_class == kEventClassA || actor_class == kEventClassB) &&
        !event_one_of(kind, {50, 51, 52, kEventKindLast}) && (kind & kEventKindLowMask) != kEventKindF8 &&
        g.u16(kEventMode) != kEventNoSightMode) {
        const uint32_t camera = g.u32(g.u32(kEventCameraObject) + kEventObjectModel);
        const EventPoint eye{g.f32(camera + kEventEye), g.f32(camera + kEventEye + 4), g.f32(camera + kEventEye + 8)};
        if (event_probe(rdram, ctx, sym::collision_probe_excl2, eye, {p.x, p.y + kEventSightLift, p.z})) return;
    }

    // The sound id and volume factor, in the frame so the selectors can write them.
    GuestFrame locals(ctx, 8);
    const uint32_t s_addr = locals.addr(0), v_addr = locals.addr(4);
    g.w16(s_addr, 0);
    g.wf32(v_addr, 1.0f);
    const float scale = g.f32(anim + kEventScale);
    const uint32_t request = anim + kEventRequest;
    const auto sound = [&] { return static_cast<uint32_t>(g.u16(s_addr)); };
    const auto volume = [&] { return g.f32(v_addr); };

    if (id == kEventAnimScrape || id == kEventAnimStart) {
        const bool due = id == kEventAnimScrape ? event_frame_is(rdram, ctx, frame, scale, {12, 32}) : frame == 0;
        if (due) g.w16(s_addr, id == kEventAnimScrape ? 0x68E : 0x1FD);
        event_play(rdram, ctx, p, sound(), volume());
        return;
    }
    if (!event_ground(rdram, ctx, p) && id != kEventAnimAirborne) return;

    const auto select = [&] { call(rdram, ctx, sym::common::footstep_select, process, request, s_addr, v_addr); };
    const auto variant = [&](uint32_t n) {
        GuestCall c(rdram, ctx);
        c.a(0, process).a(1, request).a(2, s_addr).a(3, v_addr).stack(4, n).call(sym::common::footstep_select_variant);
    };
    const auto player_sounds = [&] {
        GuestCall c(rdram, ctx);
        c.a(0, request).a(1, s_addr).a(2, v_addr).a(3, f32_bits(p.x)).stackf(4, p.y).stackf(5, p.z);
        c.call(sym::common::func_801DCDBC_10A790C);
    };
    const auto frame_lookup = [&](uint32_t table) {
        g.w16(s_addr, call(rdram, ctx, sym::common::anim_frame_sound_lookup, request, table));
    };
    const auto pair_play = [&](uint32_t flag) {
        GuestCall c(rdram, ctx);
        c.a(0, request).a(1, f32_bits(p.x)).a(2, f32_bits(p.y)).a(3, f32_bits(p.z)).stack(4, v_addr).stack(5, flag);
        g.w16(s_addr, c.call(sym::common::anim_sound_pair_play).v0());
    };
    const auto in_battle = [&] { return call(rdram, ctx, sym::battle_flag_get) == 1; };

    switch (kind) {
        case 41:
        case 44:
        case 45:
        case 283:
        case 284:
            if (in_battle()) {
                select();
            } else if (call(rdram, ctx, sym::battle_flag_get) == 0) {
                player_sounds();
            }
            break;
        case 42:
        case 47:
        case 53:
        case 54:
        case 247:
        case 321:
        case 322: break;
        case 46:
            if (id == kEventAnimKind46 && event_frame_is(rdram, ctx, frame, scale, {15, 20, 24, 29})) {
                g.w16(s_addr, event_wet_id(g));
                g.wf32(v_addr, g.f32(sym::common::kind46_step_volume));
            } else if (in_battle()) {
                select();
            }
            break;
        case 43:
        case 49:
        case 328:
            if (in_battle()) select();
            break;
        case 48:
        case 87:
        case 89:
        case kEventKindSelect: select(); break;
        case 50:
            if (id == kEventAnimKind50 && event_frame_is(rdram, ctx, frame, scale, {3, 6, 11, 15})) {
                g.w16(s_addr, 0x684);
            } else {
                select();
            }
            break;
        case 51:
        case 52:
            select();
            if (sound() != 0) {
                g.w16(s_addr, call(rdram, ctx, sym::common::ground_flag_b_get, process) != 0 ? 0x6BE : 0x6BC);
            }
            break;
        case 80:
            if (in_battle()) {
                variant(2);
            } else {
                player_sounds();
                if (!event_one_of(sound(), {0, 0x672, 0x673, 0x674, 0x675, 0x68C, 0x68D})) g.w16(s_addr, 0x654);
            }
            break;
        case 81:
            if (in_battle()) {
                variant(2);
            } else {
                frame_lookup(sym::common::anim_sound_table_a);
                if (sound() == 0) variant(2);
            }
            break;
        case 88:
            if (id == kEventAnimKind88 && event_frame_is(rdram, ctx, frame, scale, {6, 10, 16, 21, 36})) {
                g.w16(s_addr, 0x662);
            } else {
                select();
            }
            break;
        case 244: variant(0); break;
        case 245:
        case 246: variant(1); break;
        case 248:
            if (g.u16(kEventScene) >= 20) {
                pair_play(0);
            } else {
                frame_lookup(sym::common::anim_sound_table_b);
                g.wf32(v_addr, static_cast<float>(static_cast<double>(volume()) * kEventLoudVolume));
            }
            break;
        case kEventKindPair: pair_play(1); break;
        default: variant(2); break;
    }
    if (sound() != 0) event_play(rdram, ctx, p, sound(), volume());
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(func_801DE7EC_10A933C, 0x12B8))
// clang-format on

}  // namespace game::common::sound
