// Fighter sounds of the battle: ids substituted by the fighters' kinds and the
// floor under the fighter, a sound played at a fighter's position, and the
// ambient-sound child of one enemy kind that sounds every 301 fight frames.
#include "battle/actors/battle_actor.h"
#include "battle/control/battle_control.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle {

namespace battle_sounds_detail {

namespace rec = ::game::combatant;

inline constexpr uint32_t kFloorSound = 641;
inline bool floor_pair_kind(uint32_t k) {
    switch (k) {
        case 41:
        case 43:
        case 44:
        case 45:
        case 46:
        case 49:
        case 50:
        case 87:
        case 88:
        case 89: return true;
        default: return false;
    }
}
inline bool shell_kind(uint32_t k) { return k >= 244 && k <= 246; }

// Ambient child work area.
inline constexpr uint32_t kAmbientCount = 0x6C;  // u16
inline constexpr uint32_t kAmbientOwner = 0x70;  // word: the fighter process
inline constexpr uint32_t kAmbientKind = 283;
inline constexpr uint32_t kAmbientSide = 3;
inline constexpr uint32_t kAmbientSound = 1287;
inline constexpr uint32_t kAmbientPeriod = 301;
inline constexpr uint32_t kEndPoseMask = 0x00180000u;  // bits 19-20

inline bool standing(const Guest& g, uint32_t r) {
    return static_cast<int16_t>(g.u16(r + rec::kHp)) > 0 && (g.u32(r + rec::kFlags) & rec::kFlagDownMask) == 0;
}

}  // namespace battle_sounds_detail

// (fighter process, sound id) Plays a fighter sound, substituted by the
// fighter's kind, its opponent's kind and the floor under it.
void func_802264D0_10F03F0(uint8_t* rdram, MipsContext* ctx) {
    using namespace battle_sounds_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    uint32_t id = g.a1() & 0xFFFF;
    const uint32_t k = g.u16(p + actor::kFighterKind);
    const uint32_t ko = g.u16(actor::other_fighter(g, p) + actor::kFighterKind);

    if (floor_pair_kind(k) && id == kFloorSound) {
        GuestFrame floor(ctx, 8);
        const uint32_t fa = floor.addr(0), wa = floor.addr(1);
        call(rdram, ctx, sym::common::ground_material_flags, p, fa, wa);
        const uint32_t f = g.u8(fa), w = g.u8(wa);
        id = g.u16(sym::battle::battle_sound_pair_table + 2 * (w * 2 + f));
    }
    if (shell_kind(k)) {
        if (id < 642) {
            if (id == 635) {
                id = 555;
            } else if (id == 641) {
                call(rdram, ctx, sym::sound_play, 557);
                id = 553;
            }
        } else if (id >= 947 && id <= 957) {
            if (id == 957) {
                id = 560;
            } else if (id <= 954) {
                id = 553;
            }
        }
    } else if (shell_kind(ko)) {
        if (id < 636) {
            if (id == 635) id = 555;
        } else if (id >= 947 && id <= 957) {
            switch (id) {
                case 948:
                case 952: id = 556; break;
                case 949:
                case 953: id = 557; break;
                case 955: id = 554; break;
                case 956: id = 559; break;
                case 957: id = 560; break;
                case 947:
                case 951: id = 555; break;
                default: break;  // 950, 954
            }
        }
    }
    call(rdram, ctx, sym::sound_play, id & 0xFFFF);
}

// (fighter process, sound id) The fighter sound of the other fighter.
void battle_sound_for_opponent(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a1();
    call(rdram, ctx, sym::battle::func_802264D0_10F03F0, actor::other_fighter(g, g.a0()), id);
}

// (process, sound id, factor bits) Plays a sound at the process's model.
void battle_actor_sound_at(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), id = g.a1() & 0xFFFF, v = g.a2();
    const uint32_t m = actor::model_of(g, p);
    GuestCall c(rdram, ctx);
    c.a(0, g.u32(m + actor::kModelX)).a(1, g.u32(m + actor::kModelY)).a(2, g.u32(m + actor::kModelZ)).a(3, id);
    c.stack(4, v).call(sym::common::sound_play_at);
}

// (fighter process) Starts the ambient-sound child of a side-B fighter of kind 283.
void battle_ambient_sound_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace battle_sounds_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    if (g.u16(control::kGameMode) == control::kModeVersus) return;
    if (g.u8(g.u32(p + actor::kNode) + actor::kNodeSide) != kAmbientSide) return;
    if (g.u16(p + actor::kFighterKind) != kAmbientKind) return;
    const uint32_t q = call(rdram, ctx, sym::process_create_child, p, sym::battle::battle_ambient_sound_descriptor);
    if (q == 0) return;
    g.w16(q + kAmbientCount, 0);
    g.w32(q + kAmbientOwner, p);
}

// Handler of the ambient child: counts fight frames and sounds every 301 of them.
void battle_ambient_sound_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace battle_sounds_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const uint32_t phase = g.u8(sym::battle_phase);
    const bool on = (phase < 10 || phase == 15) && standing(g, sym::combatant_b) && standing(g, sym::combatant_a);
    if (!on) call(rdram, ctx, sym::process_goto, q, sym::battle::func_8022693C_10F085C);
    if (phase == 7) {
        switch (g.u8(sym::combatant_a + rec::kMoveIndex)) {
            case 11:
            case 13:
            case 14:
            case 17:
            case 18:
            case 20: break;
            default: g.w16(q + kAmbientCount, 0);
        }
    }
    if (phase == 5 && (g.u32(sym::combatant_b + rec::kFlags) & kEndPoseMask) == 0) {
        const uint32_t n = (g.u16(q + kAmbientCount) + 1) & 0xFFFF;
        g.w16(q + kAmbientCount, n);
        if (n >= kAmbientPeriod) {
            call(rdram, ctx, sym::battle::battle_actor_sound_at, g.u32(q + actor::kParent), kAmbientSound,
                 f32_bits(1.0f));
            g.w16(q + kAmbientCount, 0);
        }
    }
}

// An empty routine that several services are pointed at.
void battle_empty_stub(uint8_t*, MipsContext*) {}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(func_802264D0_10F03F0, 0x1FC),
    QV_FN(battle_sound_for_opponent, 0x44),
    QV_FN(battle_actor_sound_at, 0x70),
    QV_FN(battle_ambient_sound_start, 0x68),
    QV_FN(battle_ambient_sound_handler, 0x154),
    QV_FN(battle_empty_stub, 0x8),
    QV_SHARED(func_80226964_10F0884, 0x8, battle_empty_stub),
    QV_SHARED(func_80231CE4_10FBC04, 0x8, battle_empty_stub))
// clang-format on

}  // namespace game::battle
