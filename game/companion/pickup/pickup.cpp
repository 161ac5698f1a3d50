// Item pick-up: the player, alone while the world is paused, reaches for an
// item on the ground or in an openable actor, takes it into the stock (unless
// the stock is full), names it in a window bar at the bottom of the screen and
// watches the icon of an item from an openable actor fly out to the corner of
// the screen and on to the player (or back into the actor when the stock is
// full), then stands up and gets free control back. An openable actor of the
// save-capsule kind hands the player to the save capsule instead.
#include <cmath>

#include "companion/damage/damage.h"
#include "companion/items/items.h"
#include "game/kit.h"
#include "sym/common.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::companion::pickup {

namespace pickup_detail {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

// game_state fields.
constexpr uint32_t kSceneRequestA = gs(0x182), kSceneRequestB = gs(0x187);  // bytes
constexpr uint32_t kLivePtr = gs(0xDC), kPlayerObjectPtr = gs(0xE0);
constexpr uint32_t kTargetId = gs(0x244);     // u16: the actor in hand
constexpr uint32_t kCapsuleActor = gs(0x08);  // u16: the actor of a save capsule

// player_status_flags bits set for the sequence and cleared at its end.
constexpr uint32_t kStatusBusy = 0x00C0;
constexpr uint32_t kStatusReleased = 0xFFAF;

// Process record fields of the player.
constexpr uint32_t kWork = 0x2C, kVelocity = 0x40, kAnimation = 0x5C;
constexpr uint32_t kWorkHeld = 0xE0, kWorkMoved = 0x80;

// Display object and model record fields.
constexpr uint32_t kObjectModel = 0x2C, kObjectRecord = 0x30;
constexpr uint32_t kX = 0x04, kY = 0x08, kZ = 0x0C, kYaw = 0x12;
constexpr uint32_t kSize = 0x18;  // three equal size factors

// model_animation.
constexpr uint32_t kAnimId = 0x1C, kAnimFlags = 0x22;
constexpr uint32_t kReachOpenId = 0x168003C, kReachGroundId = 0x168002D, kStandingId = 0x1680041;

// Pose records: three animation words, then the vector put on the parts.
constexpr uint32_t kPoseVector = 0x0C;

constexpr uint32_t kResource = 193;
constexpr uint32_t kKindSlot = 16;
constexpr uint32_t kOpenKindCapsule = 2, kOpenKindGround = 0;
constexpr uint32_t kReachFrames = 5, kStandFrames = 5, kCapsuleFrames = 10;

// The search and the tests in front of an actor.
constexpr float kReach = 5.0f;
constexpr int32_t kHeightLimit = 3;
constexpr int32_t kFacingLimit = 0x401;
constexpr uint32_t kFacingBase = 0x1800;

// The message line.
constexpr uint32_t kTextSlot = 15, kTextCentred = 2000, kTextY = 176, kTextColour = 4;
constexpr uint32_t kFlaggedItem = 0x26, kFlaggedItemEvent = 0x272;

// The icon's flight.
constexpr float kIconX = 225.0f, kIconY = 80.0f;
constexpr uint32_t kIconStyle = 1;
constexpr uint32_t kSpinStep = 0x80;
constexpr int32_t kFlyOutFrames = 20, kHeldUntil = 51, kFlightEnd = 70;
constexpr float kActorRiseGround = 5.0f, kActorRiseOther = 15.0f;
constexpr float kPlayerRiseGround = 8.0f, kPlayerRiseOther = 15.0f;

// The window bar.
constexpr uint32_t kBarY = 166, kBarHeight = 32, kBarAlpha = 255, kBarImages = 203;
struct BarPiece {
    uint32_t mode, x, width, entry;
};
constexpr BarPiece kBar[3] = {{0x66, 80, 16, 0}, {0x76, 96, 128, 1}, {0x66, 224, 16, 2}};

uint32_t animation_of(const Guest& g, uint32_t process) { return g.u32(process + kAnimation); }
uint32_t model_of(const Guest& g, uint32_t object) { return g.u32(object + kObjectModel); }
uint32_t player_model(const Guest& g) { return model_of(g, g.u32(kPlayerObjectPtr)); }
uint32_t target(const Guest& g) { return g.u16(kTargetId); }

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

// One frame of a blend toward the three animation words at `record`.
using damage::blend_to;

// The actor's open kind, low byte.
uint32_t open_kind(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    return call(rdram, ctx, sym::actor_link_b_get_shape, target(g)) & 0xFF;
}

bool openable(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    return call(rdram, ctx, sym::actor_link_is_b, target(g)) != 0;
}

// The actor's position into the 16-byte buffer at `buffer` (left as it was
// when the actor has gone).
void actor_position(uint8_t* rdram, MipsContext* ctx, uint32_t buffer) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::actor_get_position, target(g), buffer);
}

using items::screen_point;

// A message in the text line under the window bar; `name` follows the colour
// words when the text names the item.
void message(uint8_t* rdram, MipsContext* ctx, uint32_t text, const uint32_t* name = nullptr) {
    GuestCall c(rdram, ctx);
    c.a(0, kTextSlot).a(1, kTextCentred).a(2, kTextY).a(3, text).stack(4, kTextColour).stack(5, 0);
    if (name != nullptr) c.stack(6, *name);
    c.call(sym::text_slot_compose);
}

uint32_t item_name(uint8_t* rdram, MipsContext* ctx, uint32_t item) {
    return call(rdram, ctx, sym::item_get_name, item);
}

// The way back to free control when the search or a test fails.
void give_up(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list, uint32_t animation) {
    call(rdram, ctx, sym::field::func_801ED72C_10B77EC, process, list, animation, 0);
    go(rdram, ctx, process, sym::field::func_801E5010_10AF0D0);
}

}  // namespace pickup_detail

// (process, list) Looks for an actor within reach of the player; one at about
// the player's height and faced closely enough starts the pick-up with the
// player turned squarely to it. Otherwise the field core's action runs and
// the player goes back to free control.
void pickup_check(uint8_t* rdram, MipsContext* ctx) {
    using namespace pickup_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = animation_of(g, process);
    const uint32_t model = player_model(g);
    const float px = g.f32(model + kX), py = g.f32(model + kY), pz = g.f32(model + kZ);

    GuestCall find(rdram, ctx);
    find.f12(px).f14(py).a(2, f32_bits(pz)).a(3, f32_bits(kReach)).call(sym::actor_link_nearest_hit);
    const uint32_t id = find.v0() & 0xFFFF;
    if (id == 0) {
        give_up(rdram, ctx, process, list, animation);
        return;
    }
    g.w16(kTargetId, id);

    GuestFrame buffer(ctx, 16);
    for (uint32_t i = 0; i < 16; i += 4) g.w32(buffer.addr(i), 0);
    actor_position(rdram, ctx, buffer.addr());
    const float ax = g.f32(buffer.addr(0)), ay = g.f32(buffer.addr(4)), az = g.f32(buffer.addr(8));

    const int16_t dy = static_cast<int16_t>(trunc_to_s32(std::fabs(py - ay)));
    if (dy >= kHeightLimit) {
        give_up(rdram, ctx, process, list, animation);
        return;
    }
    const uint32_t a = GuestCall(rdram, ctx).f12(pz - az).f14(px - ax).call(sym::angle_atan2).v0();
    const uint32_t want = static_cast<uint32_t>(static_cast<uint16_t>(kFacingBase - a)) & 0x1FFF;
    const uint32_t yaw = g.u16(model + kYaw) & 0x1FFF;
    g.w16(model + kYaw, yaw);
    // The difference as a signed 13-bit angle.
    const int32_t d = static_cast<int32_t>(((yaw - want) & 0x1FFF) ^ 0x1000) - 0x1000;
    if (d >= kFacingLimit || d <= -kFacingLimit) {
        give_up(rdram, ctx, process, list, animation);
        return;
    }
    g.w16(model + kYaw, want);
    go(rdram, ctx, process, sym::companion::pickup_begin);
}

// (process, list) Pauses the world around the player and, once no scene
// request is pending and the pick-up resource is in, chooses the reach: into
// an openable actor (loading its item's icon meanwhile) or to the ground. A
// save capsule takes the player over at once.
void pickup_begin(uint8_t* rdram, MipsContext* ctx) {
    using namespace pickup_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = animation_of(g, process);
    if (g.u8(kSceneRequestA) != 0 || g.u8(kSceneRequestB) != 0) return;

    call(rdram, ctx, sym::process_clear_pausable, g.u32(kLivePtr));
    call(rdram, ctx, sym::pause_enable);
    g.wf32(process + kVelocity + 8, 0.0f);
    g.w32(process + kWork, g.u32(process + kWork) | kWorkHeld);
    g.wf32(process + kVelocity + 4, 0.0f);
    g.wf32(process + kVelocity, 0.0f);
    g.w16(sym::player_status_flags, g.u16(sym::player_status_flags) | kStatusBusy);
    g.w16(sym::companion::pickup_fly_timer, 0);
    g.w32(sym::companion::pickup_icon, 0);
    g.w8(sym::companion::pickup_item, 0);
    if (call(rdram, ctx, sym::resource_load_gated, process, kResource, 0) == 0) return;

    call(rdram, ctx, sym::model_flags_clear_0001, list, animation + kAnimFlags);
    call(rdram, ctx, sym::kind_slot_spawn, kKindSlot);
    call(rdram, ctx, sym::model_blend_reset, list, animation);

    uint32_t pose = sym::companion::pickup_pose_a;
    if (openable(rdram, ctx)) {
        const uint32_t kind = open_kind(rdram, ctx);
        if (kind == kOpenKindCapsule) {
            g.w16(kCapsuleActor, target(g));
            blend_to(rdram, ctx, list, animation, sym::field::field_offset_vector, kCapsuleFrames);
            go(rdram, ctx, process, sym::companion::save_capsule_begin);
            return;
        }
        if (kind == 1) pose = sym::companion::pickup_pose_b;
        g.w32(sym::companion::pickup_pose, pose);
        blend_to(rdram, ctx, list, animation, pose, kReachFrames);
        g.w8(sym::companion::pickup_item, call(rdram, ctx, sym::actor_link_get_shape, target(g)));
        call(rdram, ctx, sym::process_create_child, process, sym::companion::pickup_preload_descriptor);
    } else {
        g.w32(sym::companion::pickup_pose, pose);
        blend_to(rdram, ctx, list, animation, pose, kReachFrames);
    }
    g.w32(process + kWork, g.u32(process + kWork) & ~kWorkMoved);
    go(rdram, ctx, process, sym::companion::pickup_reach);
}

// (process, list) Blends into the chosen reach, then plays it; at its end an
// openable actor is opened.
void pickup_reach(uint8_t* rdram, MipsContext* ctx) {
    using namespace pickup_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = animation_of(g, process);
    const auto reaching = [&] {
        const uint32_t id = g.u32(animation + kAnimId);
        return id == kReachOpenId || id == kReachGroundId;
    };
    uint32_t done = 0;
    if (reaching()) {
        done = call(rdram, ctx, sym::model_animate, list, animation) & 0xFFFF;
    } else {
        blend_to(rdram, ctx, list, animation, g.u32(sym::companion::pickup_pose), kReachFrames);
    }
    if (!reaching() || done == 0) return;
    if (openable(rdram, ctx)) {
        call(rdram, ctx, sym::actor_link_b_activate, target(g));
        go(rdram, ctx, process, sym::companion::pickup_wait_open);
    } else {
        go(rdram, ctx, process, sym::companion::pickup_announce);
    }
}

// (process, list) Waits while the actor opens.
void pickup_wait_open(uint8_t* rdram, MipsContext* ctx) {
    using namespace pickup_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::actor_link_b_flag4, target(g)) == 0) {
        go(rdram, ctx, process, sym::companion::pickup_announce);
    }
}

// (process, list) Takes the item into the stock and says so under the window
// bar. A ground item leaves the field; an item in an openable actor gets an
// icon at the actor's place on screen, and stays in the actor when the stock
// is full.
void pickup_announce(uint8_t* rdram, MipsContext* ctx) {
    using namespace pickup_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = animation_of(g, process);
    const uint32_t item = call(rdram, ctx, sym::actor_link_get_shape, target(g)) & 0xFF;
    g.w32(sym::companion::item_window_process,
          call(rdram, ctx, sym::process_create_child, process, sym::companion::pickup_window_descriptor));
    g.w8(sym::companion::pickup_full, 0);

    if (!openable(rdram, ctx)) {
        if (call(rdram, ctx, sym::item_add_count, item, 1, 0) == 0) {
            const uint32_t name = item_name(rdram, ctx, item);
            message(rdram, ctx, sym::companion::pickup_text_taken, &name);
            call(rdram, ctx, sym::actor_link_release, target(g), 0);
            if (item == kFlaggedItem) call(rdram, ctx, sym::event_flag_set, kFlaggedItemEvent);
        } else {
            message(rdram, ctx, sym::companion::pickup_text_full);
        }
    } else if (item == 0) {
        message(rdram, ctx, sym::companion::pickup_text_empty);
    } else {
        GuestCall create(rdram, ctx);
        create.a(0, process).a(1, item).a(2, f32_bits(kIconX)).a(3, f32_bits(kIconY));
        create.stackf(4, 0.0f).stack(5, kIconStyle).call(sym::item_model_create);
        const uint32_t icon = create.v0();
        g.w32(sym::companion::pickup_icon, icon);

        GuestFrame buffer(ctx, 16);
        for (uint32_t i = 0; i < 16; i += 4) g.w32(buffer.addr(i), 0);
        actor_position(rdram, ctx, buffer.addr());
        const float rise = open_kind(rdram, ctx) == kOpenKindGround ? kActorRiseGround : kActorRiseOther;
        float sx = 0.0f, sy = 0.0f;
        screen_point(rdram, ctx, g.f32(buffer.addr(0)), g.f32(buffer.addr(4)) + rise, g.f32(buffer.addr(8)), sx, sy);
        // An icon that could not be made has no record to place.
        if (icon != 0) {
            const uint32_t record = g.u32(icon + kObjectRecord);
            g.wf32(record + kX, sx);
            g.wf32(record + kY, sy);
            for (uint32_t i = 0; i < 12; i += 4) g.w32(record + kSize + i, g.u32(sym::companion::pickup_icon_size));
        }
        if (call(rdram, ctx, sym::item_add_count, item, 1, 0) == 0) {
            const uint32_t name = item_name(rdram, ctx, item);
            message(rdram, ctx, sym::companion::pickup_text_taken_out, &name);
            call(rdram, ctx, sym::actor_link_set_shape, target(g), 0);
        } else {
            message(rdram, ctx, sym::companion::pickup_text_left_in);
            g.w8(sym::companion::pickup_full, 1);
        }
        call(rdram, ctx, sym::item_preview_spawn, process, g.u32(sym::companion::pickup_icon), item);
    }

    const uint32_t pose =
        g.u32(animation + kAnimId) == kReachOpenId ? sym::companion::pickup_pose_a : sym::companion::pickup_pose_b;
    damage::start_record_on_parts(rdram, ctx, list, pose + kPoseVector);
    go(rdram, ctx, process, sym::companion::pickup_icon_fly);
}

// (process, list) The icon's flight over 72 frames: out to the corner of the
// screen while shrinking, held there, then back to the player (or into the
// actor when the stock was full) while growing; the icon then goes.
void pickup_icon_fly(uint8_t* rdram, MipsContext* ctx) {
    using namespace pickup_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t t = g.s16(sym::companion::pickup_fly_timer);
    const uint32_t icon = g.u32(sym::companion::pickup_icon);
    if (icon == 0) {
        go(rdram, ctx, process, sym::companion::pickup_finish);
    } else {
        const uint32_t record = g.u32(icon + kObjectRecord);
        g.w16(record + kYaw, g.u16(record + kYaw) + kSpinStep);
        float tx = 0.0f, ty = 0.0f;
        double factor = 0.0;
        bool moving = true, grows = false;
        if (t < kFlyOutFrames) {
            tx = kIconX;
            ty = kIconY;
            factor = g.D(sym::companion::pickup_icon_shrink);
        } else if (t < kHeldUntil) {
            moving = false;
        } else {
            const uint32_t kind = open_kind(rdram, ctx);
            float x, y, z;
            if (g.u8(sym::companion::pickup_full) == 0) {
                const uint32_t model = player_model(g);
                x = g.f32(model + kX);
                y = g.f32(model + kY) + (kind == kOpenKindGround ? kPlayerRiseGround : kPlayerRiseOther);
                z = g.f32(model + kZ);
            } else {
                GuestFrame buffer(ctx, 16);
                for (uint32_t i = 0; i < 16; i += 4) g.w32(buffer.addr(i), 0);
                actor_position(rdram, ctx, buffer.addr());
                x = g.f32(buffer.addr(0));
                y = g.f32(buffer.addr(4)) + (kind == kOpenKindGround ? kActorRiseGround : kActorRiseOther);
                z = g.f32(buffer.addr(8));
            }
            screen_point(rdram, ctx, x, y, z, tx, ty);
            factor = g.D(sym::companion::pickup_icon_grow);
            grows = true;
        }
        if (moving) {
            items::icon_step(g, record, tx, ty, factor, grows);
        }
    }
    g.w16(sym::companion::pickup_fly_timer, static_cast<uint32_t>(t + 1));
    if (t <= kFlightEnd) return;
    if (icon != 0) call(rdram, ctx, sym::object_destroy, icon);
    call(rdram, ctx, sym::item_preview_remove);
    call(rdram, ctx, sym::kind_slot_remove, kKindSlot);
    if (g.u8(sym::companion::pickup_full) == 1) call(rdram, ctx, sym::actor_link_b_advance, target(g));
    go(rdram, ctx, process, sym::companion::pickup_finish);
}

// (process, list) Plays the reach to its end, then clears the message, closes
// the window bar and blends toward standing.
void pickup_finish(uint8_t* rdram, MipsContext* ctx) {
    using namespace pickup_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = animation_of(g, process);
    if ((call(rdram, ctx, sym::model_animate, list, animation) & 0xFFFF) == 0) return;
    call(rdram, ctx, sym::text_slot_compose, kTextSlot, 0, 0, sym::companion::pickup_text_clear);
    // A window bar that found no process record has nothing to close.
    const uint32_t window = g.u32(sym::companion::item_window_process);
    if (window != 0) call(rdram, ctx, sym::process_destroy, window);
    blend_to(rdram, ctx, list, animation, sym::field::field_offset_vector, kStandFrames);
    go(rdram, ctx, process, sym::companion::pickup_release);
}

// (process, list) Blends to standing; once standing, the world runs again and
// the player has free control.
void pickup_release(uint8_t* rdram, MipsContext* ctx) {
    using namespace pickup_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t animation = animation_of(g, process);
    g.w16(sym::player_status_flags, g.u16(sym::player_status_flags) & kStatusReleased);
    blend_to(rdram, ctx, list, animation, sym::field::field_offset_vector, kStandFrames);
    if (g.u32(animation + kAnimId) != kStandingId) return;
    call(rdram, ctx, sym::pause_disable);
    call(rdram, ctx, sym::process_set_pausable, g.u32(kLivePtr));
    call(rdram, ctx, sym::resource_release, kResource);
    go(rdram, ctx, process, sym::field::func_801E5010_10AF0D0);
}

// (process) The message-window process: builds the three pieces of the bar,
// then idles until the pick-up closes it.
void pickup_window_build(uint8_t* rdram, MipsContext* ctx) {
    using namespace pickup_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    GuestFrame counter(ctx, 8);
    g.w8(counter.addr(), 0);
    for (const BarPiece& piece : kBar) {
        GuestCall c(rdram, ctx);
        c.a(0, process).a(1, counter.addr()).a(2, piece.mode).a(3, piece.x);
        c.stack(4, kBarY).stack(5, piece.width).stack(6, kBarHeight).stack(7, 0).stack(8, 0);
        c.stack(9, kBarAlpha).stack(10, kBarImages).stack(11, piece.entry).call(sym::field::open_message_window);
        call(rdram, ctx, sym::process_set_palette_colors, process, 2, 0);
    }
    go(rdram, ctx, process, sym::companion::func_803784C0_1301AD0);
}

// (process) The preload process: asks for the icon resource of the item in
// the actor each frame and ends once it is in.
void pickup_icon_preload(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::item_resource_load, g.u8(sym::companion::pickup_item)) != 0) {
        call(rdram, ctx, sym::process_destroy, process);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(pickup_icon_preload, 0x3C),
    QV_FN(pickup_window_build, 0x144),
    QV_FN(pickup_begin, 0x2E4),
    QV_FN(pickup_wait_open, 0x40),
    QV_FN(pickup_reach, 0x11C),
    QV_FN(pickup_announce, 0x3CC),
    QV_FN(pickup_icon_fly, 0x418),
    QV_FN(pickup_finish, 0xA0),
    QV_FN(pickup_release, 0xB4),
    QV_FN(pickup_check, 0x254))
// clang-format on

}  // namespace game::companion::pickup
