// Kind-actor faces: idle frames at random, the occasional special frame, mouth
// frames while the actor's character speaks, and a face that follows the
// gauge for kind 285. Frames are bound into the first display object's model
// record on the first face layer, or on the second for kinds 321 and 322.
#include "game/kit.h"
#include "kind_actor.h"
#include "sym/main.h"

namespace game::main {

namespace faces_detail {
using kind_actor::gs;
inline constexpr uint32_t kFrameCounter = gs(0x30);  // u16, bit 0 read
inline constexpr uint32_t kSpeakerCode = gs(0x34E);  // u16, 0 when nobody speaks
inline constexpr uint32_t kMouthClass = gs(0x350);   // u16
inline constexpr uint32_t kStatusFlags = gs(0xEF0);  // u16 player_status_flags
inline constexpr uint32_t kFacesStopped = 0x10;

// face_set: u16 id, u16 flags and list count, then slots 2, 3, 4, ...
inline constexpr uint32_t kSetFlags = 2;
inline constexpr uint32_t kSetSpecial = 0x100;
inline constexpr uint32_t kSlotNeutral = 2;
inline constexpr uint32_t kSlotSpecial = 3;
inline constexpr uint32_t kSlotList = 4;

inline constexpr uint32_t kFaceIdle = 2;
inline constexpr uint32_t kFaceStill = 1;
inline constexpr uint32_t kGaugeKind = 285;
inline constexpr uint32_t kLayer2KindA = 321;
inline constexpr uint32_t kLayer2KindB = 322;
inline constexpr uint32_t kTalkKind4 = 54;
inline constexpr uint32_t kRandomRange = 700;

inline constexpr uint32_t kGaugeMax = 0x00;      // s16 in the combatant record
inline constexpr uint32_t kGaugeCurrent = 0x02;  // s16

inline uint32_t record_of(const Guest& g, uint32_t process) { return g.u32(process + kind_actor::kProcRecord); }
inline uint32_t kind_of(const Guest& g, uint32_t process) {
    return g.u16(record_of(g, process) + kind_actor::kRecKindWord);
}
inline bool second_layer_kind(uint32_t kind) { return kind == kLayer2KindA || kind == kLayer2KindB; }
inline bool has_special(const Guest& g, uint32_t set) { return (g.u16(set + kSetFlags) & kSetSpecial) != 0; }
inline uint32_t list_count(const Guest& g, uint32_t set) { return g.u16(set + kSetFlags) & 0xFF; }
inline bool odd_frame(const Guest& g) { return (g.u16(kFrameCounter) & 1) != 0; }

void bind_first(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t set, uint32_t slot) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::model_bind_word40, process, g.u16(set), g.u16(set + 2 * slot));
}

void bind_second(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t slot) {
    Guest g(rdram, ctx);
    const uint32_t set = sym::face_set_layer2;
    call(rdram, ctx, sym::model_bind_word44, process, g.u16(set), g.u16(set + 2 * slot));
}

uint32_t random_below(uint8_t* rdram, MipsContext* ctx, uint32_t n) { return call(rdram, ctx, sym::random_below, n); }

// A new frame's hold: 5 to 14 frames.
void hold(uint8_t* rdram, MipsContext* ctx, uint32_t timer) {
    Guest g(rdram, ctx);
    g.w16(timer, random_below(rdram, ctx, 10) + 5);
}

// Counts a running timer down; at 0 the neutral frame returns. False when the
// timer was not running.
template <typename Bind>
bool count_down(const Guest& g, uint32_t timer, Bind bind_neutral) {
    const uint32_t t = g.u16(timer);
    if (t == 0) return false;
    g.w16(timer, t - 1);
    if (t - 1 == 0) bind_neutral();
    return true;
}
}  // namespace faces_detail

// (process, face set) Idle: random list frames and the special frame on the
// first layer, random list frames of the second layer for kinds 321 and 322.
void kind_face_anim_idle(uint8_t* rdram, MipsContext* ctx) {
    using namespace faces_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t set = g.a1();
    const uint32_t record = record_of(g, process);
    const uint32_t timer = record + kind_actor::kRecFace9E;

    if (!count_down(g, timer, [&] { bind_first(rdram, ctx, process, set, kSlotNeutral); })) {
        if (odd_frame(g)) return;
        const uint32_t r = random_below(rdram, ctx, kRandomRange);
        if (has_special(g, set) && r >= 281 && r <= 300) {
            bind_first(rdram, ctx, process, set, kSlotSpecial);
            hold(rdram, ctx, timer);
        }
        const uint32_t n = list_count(g, set);
        const uint32_t e = (r / 20) & 0xFF;
        if (n != 0 && e < n) {
            bind_first(rdram, ctx, process, set, kSlotList + e);
            hold(rdram, ctx, timer);
        }
    }

    if (!second_layer_kind(g.u16(record + kind_actor::kRecKindWord))) return;
    const uint32_t timer2 = record + kind_actor::kRecFaceA0;
    if (count_down(g, timer2, [&] { bind_second(rdram, ctx, process, kSlotNeutral); })) return;
    if (!odd_frame(g)) return;
    if (random_below(rdram, ctx, kRandomRange) >= 40) return;
    const uint32_t i = random_below(rdram, ctx, list_count(g, sym::face_set_layer2)) & 0xFF;
    bind_second(rdram, ctx, process, kSlotList + i);
    hold(rdram, ctx, timer2);
}

// (process, face set) Still: the neutral frame, now and then the special one.
void kind_face_anim_still(uint8_t* rdram, MipsContext* ctx) {
    using namespace faces_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t set = g.a1();
    const uint32_t timer = record_of(g, process) + kind_actor::kRecFace9E;
    if (count_down(g, timer, [&] { bind_first(rdram, ctx, process, set, kSlotNeutral); })) return;
    if (!has_special(g, set) || !odd_frame(g)) return;
    if (random_below(rdram, ctx, kRandomRange) >= 20) return;
    bind_first(rdram, ctx, process, set, kSlotSpecial);
    hold(rdram, ctx, timer);
}

// (process) -> 1 when the speaker code names this actor's kind.
void kind_actor_is_speaker(uint8_t* rdram, MipsContext* ctx) {
    using namespace faces_detail;
    Guest g(rdram, ctx);
    const uint32_t kind = kind_of(g, g.a0());
    const uint32_t code = g.u16(kSpeakerCode);
    switch (code) {
        case 1: return g.ret(kind >= 41 && kind <= 44);
        case 2: return g.ret(second_layer_kind(kind));
        case 6: return g.ret(kind == 283 || kind == 284);
        case 8: return g.ret(kind == 51 || kind == 52);
        default: break;
    }
    for (uint32_t pair = sym::speaker_kind_pairs;; pair += 4) {
        const uint32_t pair_code = g.u16(pair);
        if (pair_code == 0) return g.ret(0);
        if (pair_code == code) return g.ret(g.u16(pair + 2) == kind);
    }
}

// (process, face set) -> the slot used (2, 4 or 5). Talk: the mouth frame of
// the message's mouth class, renewed every third frame while the actor speaks.
void func_8013C3CC_1034B9C(uint8_t* rdram, MipsContext* ctx) {
    using namespace faces_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t set = g.a1();
    const uint32_t record = record_of(g, process);
    const uint32_t kind = g.u16(record + kind_actor::kRecKindWord);
    const uint32_t timer = record + kind_actor::kRecFaceA0;

    const uint32_t mouth = g.u16(kMouthClass);
    uint32_t slot = kSlotNeutral;
    if (mouth == 16) {
        slot = 4;
    } else if (mouth == 48 || mouth == 64 || mouth == 80) {
        slot = kind == kTalkKind4 ? 4 : 5;
    }

    if (g.u16(kSpeakerCode) != 0 && call(rdram, ctx, sym::kind_actor_is_speaker, process) == 1) {
        const uint32_t t = (g.u16(timer) - 1) & 0xFFFF;
        if (t != 0) {
            g.w16(timer, t);
            return g.ret(slot);
        }
        g.w16(timer, 3);
    } else {
        g.w16(timer, 1);
        slot = kSlotNeutral;
    }

    if (second_layer_kind(kind)) {
        bind_second(rdram, ctx, process, slot);
    } else if (list_count(g, set) != 0) {
        bind_first(rdram, ctx, process, set, slot);
    }
    g.ret(slot);
}

// (process, face set) The face follows the side's gauge during a battle.
void kind_face_anim_by_gauge(uint8_t* rdram, MipsContext* ctx) {
    using namespace faces_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t set = g.a1();
    uint32_t slot = kSlotNeutral;
    if (call(rdram, ctx, sym::battle_flag_get) == 1) {
        const uint32_t record = process == g.u32(kind_actor::kLivePtr) ? sym::combatant_a : sym::combatant_b;
        const double max = g.s16(record + kGaugeMax);
        const double current = g.s16(record + kGaugeCurrent);
        if (current > max * g.D(sym::face_gauge_upper_factor)) {
            slot = kSlotNeutral;
        } else if (current > max * g.D(sym::face_gauge_lower_factor)) {
            slot = 4;
        } else {
            slot = 5;
        }
    }
    bind_first(rdram, ctx, process, set, slot);
}

// (process) One frame of the actor's face.
void kind_face_anim_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace faces_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u16(kStatusFlags) & kFacesStopped) return;
    const uint32_t record = record_of(g, process);
    const uint32_t kind = g.u16(record + kind_actor::kRecKindWord);
    if (kind == 0) return;
    const uint32_t row = call(rdram, ctx, sym::kind_table_find, kind) & 0xFF;
    if (row == kind_actor::kNotFound) return;
    const uint32_t set = g.u32(sym::kind_table + kind_actor::kRowSize * row + kind_actor::kRowAnimSet);
    if (set == 0) return;

    if (kind == kGaugeKind) {
        call(rdram, ctx, sym::kind_face_anim_by_gauge, process, set);
        return;
    }
    const uint32_t state = g.u8(record + kind_actor::kRecFaceState);
    if (state == kFaceIdle) {
        call(rdram, ctx, sym::kind_face_anim_idle, process, set);
    } else if (state == kFaceStill) {
        call(rdram, ctx, sym::kind_face_anim_still, process, set);
    } else if (call(rdram, ctx, sym::func_8013C3CC_1034B9C, process, set) == kSlotNeutral) {
        call(rdram, ctx, sym::kind_face_anim_still, process, set);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(kind_face_anim_idle, 0x1CC),
    QV_FN(kind_face_anim_still, 0xC0),
    QV_FN(kind_actor_is_speaker, 0x188),
    QV_FN(func_8013C3CC_1034B9C, 0x160),
    QV_FN(kind_face_anim_by_gauge, 0xDC),
    QV_FN(kind_face_anim_update, 0xF4))
// clang-format on

}  // namespace game::main
