// A talking field character: a placed kind actor that idles with its
// gestures and, when the player asks (or, with a proximity radius, simply
// comes near), takes the player over, turns to face him, frames the talk with
// a camera shot and opens its message; by its type it then sets its event
// flag, gives item 0x27 once, or starts a battle; afterwards it turns back to
// its place and idles again.
#include "companion/talk/talk.h"

namespace game::companion::talk {

namespace talking_character_detail {

constexpr uint32_t kKindFlags = 2;
constexpr uint32_t kChallengerClass = 3, kTalkerClass = 4;
constexpr uint32_t kWorkSetupBits = 0x0C00;
constexpr uint32_t kTurnStep = 128;

constexpr uint32_t kGiftItem = 0x27;
constexpr uint32_t kPlainWait = 1, kChallengerWait = 30, kGiftWait = 90;
constexpr uint32_t kCountdownDone = 0xFFFF;
constexpr double kGiftHeight = 14.0;
constexpr float kGiftScreenX = 225.0f, kGiftScreenY = 80.0f;

constexpr uint32_t kTalkRequest = 1, kTalkControlState = 4, kTalkControlStep = 6;
constexpr uint32_t kTalkModeWord = 0x1100;
constexpr uint32_t kTakeoverEnd = 2;
constexpr uint32_t kBattleSound = 7;

uint32_t spawn_record(const Guest& g, uint32_t process) { return g.u32(process + kSpawnRecord); }
uint32_t type_of(const Guest& g, uint32_t process) { return g.u8(spawn_record(g, process) + kSpawnType); }

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

void gesture_flag_set(const Guest& g, uint32_t process) { g.w16(g.u32(process + kAnimation) + kGestureActive, 1); }

// The gesture step with the code and the gesture byte at `field` of the
// character's spawn_record; 1 while a gesture plays.
uint32_t gesture(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list, uint32_t code, uint32_t field) {
    Guest g(rdram, ctx);
    const uint32_t byte = g.u8(spawn_record(g, process) + field);
    return call(rdram, ctx, sym::companion::func_803757E0_12FEDF0, process, list, code, byte);
}

bool flag_set(uint8_t* rdram, MipsContext* ctx, uint32_t flag) {
    return call(rdram, ctx, sym::event_flag_test, flag) != 0;
}

// The message of a talk, marked as a first (1) or repeated (0) talk.
void open_message(uint8_t* rdram, MipsContext* ctx, uint32_t message, uint32_t first) {
    Guest g(rdram, ctx);
    g.w16(gs(kFirstTalk), first);
    call(rdram, ctx, sym::message_window_open, message);
}

}  // namespace talking_character_detail

// (process, list) A character whose removal flag is set leaves at once;
// otherwise it becomes pausable and waits until its files are loaded.
void npc_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace talking_character_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t remove_flag = g.u16(spawn_record(g, process) + kSpawnRemoveFlag);
    if (remove_flag != 0 && flag_set(rdram, ctx, remove_flag)) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    call(rdram, ctx, sym::process_set_pausable, process);
    if (call(rdram, ctx, sym::process_resource_load_gated, process, sym::actor_release_deferred) != 0) {
        go(rdram, ctx, process, sym::companion::npc_kind_start);
    }
}

// (process, list) Starts the kind actor with the kind actor's first and last
// handlers, continuing in npc_setup; a challenger remembers the sounds
// playing. A type of 4 or more stays here.
void npc_kind_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace talking_character_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t record = spawn_record(g, process);
    const uint32_t type = g.u8(record + kSpawnType);
    if (type > kSilent) return;
    g.w32(process + kFirstHandler, sym::actor_first_handler);
    g.w32(process + kLastHandler, sym::actor_last_handler);
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, g.u16(record + kSpawnKind)).a(2, kKindFlags);
    c.a(3, type == kChallenger ? kChallengerClass : kTalkerClass).stack(4, sym::companion::npc_setup);
    c.call(sym::actor_start_by_kind);
    if (type == kChallenger) call(rdram, ctx, sym::sound_channels_save);
}

// (process, list) Once: places the character, arms its gestures, resolves
// its data pointer and keeps its home position and yaw.
void npc_setup(uint8_t* rdram, MipsContext* ctx) {
    using namespace talking_character_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    call(rdram, ctx, sym::model_animate, list, g.u32(process + kAnimation));
    call(rdram, ctx, sym::object_place_from_spawn_record, process, 0);
    gesture_flag_set(g, process);
    g.w32(process + kWork, g.u32(process + kWork) | kWorkSetupBits);
    const uint32_t ref = g.u32(sym::actor_data_ref_ptr);
    const uint32_t resource = g.u16(g.u32(ref));
    const uint32_t pointer = g.u32(g.u32(ref + 4));
    g.w32(process + kDataPointer, call(rdram, ctx, sym::resource_pointer, resource, pointer));
    const uint32_t model = character_model(g, process);
    g.w32(process + kHome + 0, g.u32(model + kModelX));
    g.w32(process + kHome + 4, g.u32(model + kModelY));
    g.w32(process + kHome + 8, g.u32(model + kModelZ));
    g.w16(process + kHomeWordA, 0);
    g.w16(process + kHomeYaw, g.u16(model + kModelYaw));
    g.w16(process + kHomeWordB, 0);
    go(rdram, ctx, process, sym::companion::npc_idle);
}

// (process, list) Idles with its resting gesture and waits for a talk: on the
// player's request, or, with a proximity radius, when the player comes
// within it while under free control. A silent character never talks. The
// talk takes the player over and keeps both positions for it.
void npc_idle(uint8_t* rdram, MipsContext* ctx) {
    using namespace talking_character_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    gesture(rdram, ctx, process, list, kGestureIdle, kSpawnIdleGestures);
    const uint32_t record = spawn_record(g, process);
    if (g.u8(record + kSpawnType) == kSilent) return;
    const uint32_t radius = g.u8(record + kSpawnRadius);
    bool start = false;
    if (radius == 0) {
        start = call(rdram, ctx, sym::companion::npc_talk_requested, process) == 1;
    } else if (call(rdram, ctx, sym::common::player_control_state_get) == 0) {
        start = call(rdram, ctx, sym::process_near_player_3d, process, f32_bits(static_cast<float>(radius))) == 1;
    }
    if (!start) return;
    g.w16(gs(kControlRequest), kTalkRequest);
    g.w16(gs(kControlState), kTalkControlState);
    g.w16(gs(kControlStep), kTalkControlStep);
    const uint32_t model = character_model(g, process);
    g.w32(gs(kTalkPartnerX), g.u32(model + kModelX));
    g.w32(gs(kTalkPartnerZ), g.u32(model + kModelZ));
    const uint32_t player = player_model(g);
    g.w32(gs(kPlayerX), g.u32(player + kModelX));
    g.w32(gs(kPlayerZ), g.u32(player + kModelZ));
    g.w16(gs(kTalkMode), kTalkModeWord);
    g.wf32(gs(kTalkRateA), 1.0f);
    g.wf32(gs(kTalkRateB), 1.0f);
    gesture_flag_set(g, process);
    go(rdram, ctx, process, sym::companion::npc_face_player);
}

// (process, list) After its turning gesture, turns toward the player until it
// faces him.
void npc_face_player(uint8_t* rdram, MipsContext* ctx) {
    using namespace talking_character_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    if (gesture(rdram, ctx, process, list, kGestureTurn, kSpawnIdleGestures) == 1) return;
    if (call(rdram, ctx, sym::process_turn_toward_player, process, kTurnStep) != 0) return;
    gesture_flag_set(g, process);
    go(rdram, ctx, process, sym::companion::npc_talk);
}

// (process, list) After its talk gesture (first or repeated talk), frames the
// talk and opens the message. A talk with an event flag is a first talk until
// the flag is set; without one, until the character has talked once. A gift
// giver's first talk gives item 0x27 and preloads its icon.
void npc_talk(uint8_t* rdram, MipsContext* ctx) {
    using namespace talking_character_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t record = spawn_record(g, process);
    const uint32_t type = g.u8(record + kSpawnType);
    const uint32_t flag = g.u16(record + kSpawnTalkFlag);
    const bool flagged = type == kGiftGiver || flag != 0;
    if (type <= kChallenger) {
        const bool repeated = flagged ? flag_set(rdram, ctx, flag) : g.u16(process + kTalkedOnce) != 0;
        const uint32_t code = repeated ? kGestureRepeatTalk : kGestureFirstTalk;
        if (gesture(rdram, ctx, process, list, code, kSpawnTalkGestures) == 1) return;
    }
    g.w16(process + kCountdown, type == kChallenger ? kChallengerWait : kPlainWait);
    const uint32_t taken = call(rdram, ctx, sym::companion::npc_talk_camera, process, type == kChallenger ? 1 : 0);
    g.w8(sym::companion::npc_talk_shot_taken, taken);
    const uint32_t message = g.u32(sym::companion::npc_message_table + 4 * g.u16(record + kSpawnMessage));
    if (type <= kChallenger) {
        if (flagged) {
            if (flag_set(rdram, ctx, flag)) {
                open_message(rdram, ctx, message, 0);
            } else {
                open_message(rdram, ctx, message, 1);
                call(rdram, ctx, sym::event_flag_set, flag);
                if (type == kGiftGiver) {
                    g.w8(gs(kGiftGiven), 1);
                    call(rdram, ctx, sym::item_add_count, kGiftItem, 1, 0);
                    g.w16(process + kCountdown, kGiftWait);
                    g.w8(sym::companion::npc_gift_item, kGiftItem);
                    call(rdram, ctx, sym::process_create_child, process, sym::companion::npc_gift_preload_descriptor);
                }
            }
        } else if (g.u16(process + kTalkedOnce) == 0) {
            open_message(rdram, ctx, message, 1);
            g.w16(process + kTalkedOnce, 1);
        } else {
            open_message(rdram, ctx, message, 0);
        }
    }
    gesture_flag_set(g, process);
    go(rdram, ctx, process, sym::companion::npc_after_talk);
}

// (process, list) Waits for the message to close, then counts its wait down:
// a gift shows its display on the first frame; at the end a challenger
// spawns the field's shared object and goes to its battle, the others hand
// the camera back (when the talk had a clear shot) and turn back.
void npc_after_talk(uint8_t* rdram, MipsContext* ctx) {
    using namespace talking_character_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    call(rdram, ctx, sym::model_animate, list, g.u32(process + kAnimation));
    if (call(rdram, ctx, sym::message_is_idle) == 0) return;
    gesture_flag_set(g, process);
    const uint32_t type = type_of(g, process);
    const uint32_t countdown = g.u16(process + kCountdown);
    if (countdown == kGiftWait && type != kChallenger) {
        const uint32_t model = character_model(g, process);
        const float y = static_cast<float>(static_cast<double>(g.f32(model + kModelY)) + kGiftHeight);
        GuestCall c(rdram, ctx);
        c.a(0, kGiftItem).a(1, g.u32(model + kModelX)).a(2, f32_bits(y)).a(3, g.u32(model + kModelZ));
        c.stackf(4, kGiftScreenX).stackf(5, kGiftScreenY).call(sym::companion::item_gift_set);
        call(rdram, ctx, sym::process_create_child, process, sym::companion::item_gift_descriptor);
    }
    if (countdown != 0) {
        g.w16(process + kCountdown, countdown - 1);
        return;
    }
    g.w16(process + kCountdown, kCountdownDone);
    if (type == kChallenger) {
        call(rdram, ctx, sym::field::field_spawn_shared_object);
        go(rdram, ctx, process, sym::companion::npc_battle_begin);
        return;
    }
    if (g.u8(sym::companion::npc_talk_shot_taken) != 0) {
        call(rdram, ctx, sym::companion::npc_talk_camera_release, process);
    }
    go(rdram, ctx, process, sym::companion::npc_turn_back);
}

// (process, list) After its turning gesture, turns back to its yaw of rest;
// then signals the end of the take-over.
void npc_turn_back(uint8_t* rdram, MipsContext* ctx) {
    using namespace talking_character_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    if (gesture(rdram, ctx, process, list, kGestureTurn, kSpawnIdleGestures) == 1) return;
    const uint32_t yaw = static_cast<uint32_t>(g.s16(spawn_record(g, process) + kSpawnReturnYaw));
    if (call(rdram, ctx, sym::process_turn_to_angle, process, yaw, kTurnStep) != 1) return;
    gesture_flag_set(g, process);
    g.w16(gs(kTakeoverSignal), kTakeoverEnd);
    go(rdram, ctx, process, sym::companion::npc_settle);
}

// (process, list) Once its resting gesture has ended, idles again.
void npc_settle(uint8_t* rdram, MipsContext* ctx) {
    using namespace talking_character_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    if (gesture(rdram, ctx, process, list, kGestureRest, kSpawnIdleGestures) != 0) return;
    gesture_flag_set(g, process);
    go(rdram, ctx, process, sym::companion::npc_idle);
}

// (process, list) Starts the battle with the character; for the way back it
// signals the end of the take-over, names the flag to set after the battle
// and the progress value, and plays the battle's sound.
void npc_battle_begin(uint8_t* rdram, MipsContext* ctx) {
    using namespace talking_character_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::encounter_start, process) == 0) return;
    const uint32_t record = spawn_record(g, process);
    g.w16(gs(kTakeoverSignal), kTakeoverEnd);
    g.w16(gs(kPostBattleFlag), g.u16(record + kSpawnRemoveFlag));
    call(rdram, ctx, sym::encounter_return_flags_set, g.u16(record + kSpawnProgress));
    call(rdram, ctx, sym::sound_play, kBattleSound);
}

// (process, list) The gift's preload: ends once the icon of the gift's item
// is loaded.
void npc_gift_preload(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::item_resource_load, g.u8(sym::companion::npc_gift_item)) != 0) {
        call(rdram, ctx, sym::process_destroy, process);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(npc_start, 0x88),
    QV_FN(npc_kind_start, 0xB8),
    QV_FN(npc_setup, 0xC8),
    QV_FN(npc_idle, 0x16C),
    QV_FN(npc_face_player, 0x70),
    QV_FN(npc_talk, 0x3F0),
    QV_FN(npc_after_talk, 0x150),
    QV_FN(npc_turn_back, 0x84),
    QV_FN(npc_settle, 0x5C),
    QV_FN(npc_battle_begin, 0x68),
    QV_FN(npc_gift_preload, 0x3C))
// clang-format on

}  // namespace game::companion::talk
