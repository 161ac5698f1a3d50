// The rotating model scene: a scene process that turns a model and drives the
// camera through its shots, and an actor of kind 80 that plays a fixed row of
// animations with a hop. The actor's progress starts the first shots; then a
// text fades in, and START or the end of a wait asks the main loop for a
// video-mode change.
#include "boot/process/display_object.h"
#include "screens.h"

namespace game::title::screens::model_scene {

namespace {

// Scene states.
constexpr uint32_t kStateStart = 0, kStateFirstShot = 1, kStateSecondShot = 2, kStateTextFade = 3, kStateEndWait = 4;

constexpr uint32_t kFirstObject = 0x24;  // process: first display object
constexpr uint32_t kModelRecord = 0x2C;  // display object: model record
constexpr uint32_t kModelHeight = 0x08;  // model record: float y
constexpr uint32_t kSlotScale = 0x18;    // slot record: three floats
constexpr uint32_t kSlotTurn = 0x12;     // slot record: s16 angle
constexpr uint32_t kTurnStep = 0x20, kTurnMask = 0x1FFF;
constexpr uint32_t kAnimation = 0x5C;        // process: model_animation record
constexpr uint32_t kAnimationActive = 0x78;  // u16 of the record

constexpr uint32_t kModelTable = 232;
constexpr uint32_t kModelPriority = boot::draw_priority(0xC00);
constexpr uint32_t kTextSlot = 15, kTextX = 2000, kTextY = 180;
constexpr uint32_t kEndWaitFrames = 151;
constexpr uint32_t kActorKind = 80, kActorFlags = 2, kActorArg3 = 3;
constexpr float kHopStartSpeed = 3.0f;

struct Shot {
    uint32_t data;
    uint32_t id;
    uint32_t mode;
    float f[10];
    uint32_t k;  // the float at kShotDataFloat from the overlay's data, or 0
};

// Shot A on a skip, B and C as the actor reaches its loop, D while the text
// shows. The ninth float of A, C and D comes from the overlay's data.
constexpr Shot kShotA{sym::title::model_scene_shot_a,
                      193,
                      2,
                      {0.0f, 15.0f, 226.0f, 860.0f, 0.0f, 12.0f, 160.0f, 0.0f, 0.0f, 35.0f},
                      sym::title::model_scene_shot_a_k};
constexpr Shot kShotB{
    sym::title::model_scene_shot_b, 220, 1, {10.0f, 0.0f, 120.0f, 50.0f, 10.0f, 0.0f, 95.0f, -200.0f, 0.0f, 35.0f}, 0};
constexpr Shot kShotC{sym::title::model_scene_shot_c,
                      226,
                      2,
                      {10.0f, 15.0f, 226.0f, 860.0f, 4294967296.0f, 12.0f, 160.0f, 0.0f, 0.0f, 35.0f},
                      sym::title::model_scene_shot_c_k};
constexpr Shot kShotD{sym::title::model_scene_shot_d,
                      238,
                      1,
                      {10.0f, 15.0f, 226.0f, 860.0f, 10.0f, 12.0f, 160.0f, 0.0f, 0.0f, 35.0f},
                      sym::title::model_scene_shot_d_k};
constexpr uint32_t kShotDataFloat = 7;  // index of the float read from the overlay's data

uint32_t take_shot(uint8_t* rdram, MipsContext* ctx, uint32_t process, const Shot& shot) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, shot.data).a(1, shot.id).a(2, process).a(3, 0).stack(4, shot.mode);
    for (uint32_t i = 0; i < 10; i++) {
        const float v = i == kShotDataFloat && shot.k != 0 ? g.F(shot.k) : shot.f[i];
        c.stackf(5 + i, v);
    }
    c.stack(15, 0xFFFFFFFF).stack(16, 0xFFFFFFFF).call(sym::camera_set_shot);
    return c.v0();
}

void turn(const Guest& g, uint32_t process) {
    const uint32_t slot = g.u32(g.u32(process + kFirstObject) + kObjectSlot);
    g.w16(slot + kSlotTurn, (g.u16(slot + kSlotTurn) + kTurnStep) & kTurnMask);
}

// Applies vector i of the scene's table to model parts 0..17.
void apply_vector(uint8_t* rdram, MipsContext* ctx, uint32_t objects, uint32_t i) {
    Guest g(rdram, ctx);
    const uint32_t v = sym::title::model_scene_vectors + 12 * i;
    call(rdram, ctx, sym::model_set_parts_vec3_18, objects, g.u32(v), g.u32(v + 4), g.u32(v + 8));
}

// One frame of an actor step: animates, leaves for the end handler once the
// scene has reached its text, and answers whether the animation ended.
bool actor_animate(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t objects) {
    Guest g(rdram, ctx);
    const uint32_t ended = call(rdram, ctx, sym::model_animate, objects, g.u32(process + kAnimation));
    if (g.u8(sym::title::model_scene_state) >= kStateTextFade) go(rdram, ctx, process, sym::actor_release_deferred);
    return ended != 0;
}

// An actor step that, when its animation ends, applies a vector, makes its
// own change (if any) and moves on.
void actor_step(uint8_t* rdram, MipsContext* ctx, uint32_t vector, uint32_t next,
                void (*on_end)(const Guest&) = nullptr) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    if (!actor_animate(rdram, ctx, process, objects)) return;
    apply_vector(rdram, ctx, objects, vector);
    if (on_end != nullptr) on_end(g);
    go(rdram, ctx, process, next);
}

}  // namespace

// (process, objects) The turning model and the cleared scene state.
void model_scene_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::object_create, process, sym::spawn_slot_object_descriptor);
    call(rdram, ctx, sym::process_list_objects, process);
    call(rdram, ctx, sym::object_place_from_spawn_record, process, 0);
    call(rdram, ctx, sym::object_set_model_entry, process, 0, kModelTable, 0);
    const uint32_t object = g.u32(sym::process_object_list);
    call(rdram, ctx, sym::object_set_priority, object, kModelPriority);
    const uint32_t slot = g.u32(object + kObjectSlot);
    for (uint32_t i = 0; i < 3; i++) g.wf32(slot + kSlotScale + 4 * i, 1.0f);
    g.w8(sym::title::model_scene_fade, 0);
    g.w16(sym::title::model_scene_timer, 0);
    g.w8(sym::title::model_scene_state, kStateStart);
    go(rdram, ctx, process, sym::title::model_scene_frame);
}

// (process, objects) A, Z or START skips to the end wait (or, there, makes the
// request at once); then the state's camera shot, text and turn.
void model_scene_frame(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if ((pad_presses(g) & kConfirm) != 0) {
        if (g.u8(sym::title::model_scene_state) == kStateEndWait) {
            g.w16(sym::video_mode_request, 1);
            return;
        }
        g.w8(sym::title::model_scene_state, kStateEndWait);
        take_shot(rdram, ctx, process, kShotA);
        compose(rdram, ctx, kTextSlot, kTextX, kTextY, sym::title::model_scene_skip_text, 255, 4, 1);
    }
    switch (g.u8(sym::title::model_scene_state)) {
        case kStateFirstShot: take_shot(rdram, ctx, process, kShotB); return;
        case kStateSecondShot:
            if (take_shot(rdram, ctx, process, kShotC) == 0) g.w8(sym::title::model_scene_state, kStateTextFade);
            return;
        case kStateTextFade: {
            uint32_t fade = g.u8(sym::title::model_scene_fade);
            if (fade != 255) {
                fade++;
                g.w8(sym::title::model_scene_fade, fade);
            } else {
                g.w8(sym::title::model_scene_state, kStateEndWait);
            }
            compose(rdram, ctx, kTextSlot, kTextX, kTextY, sym::title::model_scene_fade_text, fade, 4, 1);
            break;
        }
        case kStateEndWait: {
            const uint32_t timer = g.u16(sym::title::model_scene_timer);
            if (timer >= kEndWaitFrames) {
                g.w16(sym::video_mode_request, 1);
                return;
            }
            g.w16(sym::title::model_scene_timer, timer + 1);
            break;
        }
        default: return;
    }
    take_shot(rdram, ctx, process, kShotD);
    turn(g, process);
}

// (owner) Starts the scene's actor.
void model_scene_actor_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::actor_start_by_kind, g.a0(), kActorKind, kActorFlags, kActorArg3,
         sym::title::model_scene_actor_begin);
}

// (process, objects) Starts the animation with vector 0.
void model_scene_actor_begin(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t animation = g.u32(process + kAnimation);
    g.w16(animation + kAnimationActive, 1);
    apply_vector(rdram, ctx, objects, 0);
    call(rdram, ctx, sym::model_animate, objects, animation);
    go(rdram, ctx, process, sym::title::model_scene_actor_step1);
}

void model_scene_actor_step1(uint8_t* rdram, MipsContext* ctx) {
    actor_step(rdram, ctx, 3, sym::title::model_scene_actor_step2);
}

// (process, objects) Ends by starting the hop.
void model_scene_actor_step2(uint8_t* rdram, MipsContext* ctx) {
    actor_step(rdram, ctx, 4, sym::title::model_scene_actor_hop,
               [](const Guest& g) { g.wf32(sym::title::model_scene_hop_speed, kHopStartSpeed); });
}

// (process, objects) Rises by the hop speed, which falls each frame; lands
// when the speed is no longer above 0.
void model_scene_actor_hop(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    call(rdram, ctx, sym::model_animate, objects, g.u32(process + kAnimation));
    const uint32_t model = g.u32(g.u32(process + kFirstObject) + kModelRecord);
    const float speed = g.f32(sym::title::model_scene_hop_speed);
    g.wf32(model + kModelHeight, g.f32(model + kModelHeight) + speed);
    const float next = static_cast<float>(static_cast<double>(speed) - g.D(sym::title::model_scene_hop_deceleration));
    g.wf32(sym::title::model_scene_hop_speed, next);
    if (g.u8(sym::title::model_scene_state) >= kStateTextFade) go(rdram, ctx, process, sym::actor_release_deferred);
    if (next <= 0.0f) {
        apply_vector(rdram, ctx, objects, 5);
        go(rdram, ctx, process, sym::title::model_scene_actor_step4);
    }
}

// (process, objects) Its end starts the scene's first shot.
void model_scene_actor_step4(uint8_t* rdram, MipsContext* ctx) {
    actor_step(rdram, ctx, 6, sym::title::model_scene_actor_step5,
               [](const Guest& g) { g.w8(sym::title::model_scene_state, kStateFirstShot); });
}

void model_scene_actor_step5(uint8_t* rdram, MipsContext* ctx) {
    actor_step(rdram, ctx, 7, sym::title::model_scene_actor_step6);
}

void model_scene_actor_step6(uint8_t* rdram, MipsContext* ctx) {
    actor_step(rdram, ctx, 8, sym::title::model_scene_actor_loop);
}

// (process, objects) The last animation, repeated; each end sets the scene's
// second shot.
void model_scene_actor_loop(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    if (!actor_animate(rdram, ctx, process, objects)) return;
    apply_vector(rdram, ctx, objects, 1);
    g.w8(sym::title::model_scene_state, kStateSecondShot);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(model_scene_setup, 0xC8),
    QV_FN(model_scene_frame, 0x40C),
    QV_FN(model_scene_actor_start, 0x38),
    QV_FN(model_scene_actor_begin, 0x78),
    QV_FN(model_scene_actor_step1, 0x98),
    QV_FN(model_scene_actor_step2, 0xA8),
    QV_FN(model_scene_actor_hop, 0xF0),
    QV_FN(model_scene_actor_step4, 0xA4),
    QV_FN(model_scene_actor_step5, 0x98),
    QV_FN(model_scene_actor_step6, 0x98),
    QV_FN(model_scene_actor_loop, 0x98))
// clang-format on

}  // namespace game::title::screens::model_scene
