// Binding of an enemy fighter kind to its behaviour module: the module file
// loaded after the battle core, the behaviour processes started from the
// module's descriptor pair, and the kind dispatch to the module's kind
// action. Beside them the small handlers that behaviour processes run.
#include <cstdio>

#include "battle/actors/battle_actor.h"
#include "battle/control/battle_control.h"
#include "boot/process/process.h"
#include "dirura/lookup.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_addon.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace enemy_modules_detail {

namespace rec = ::game::combatant;

// Every enemy module is linked at this address; the bindings below are offsets from it.
inline constexpr uint32_t kModuleBase = ::game::sections::file_58.ram;

// One fighter kind's module file, descriptor pair and kind action (offsets in the module).
struct KindBinding {
    uint16_t kind;
    uint16_t file;
    uint32_t first;   // descriptor of the fighter's child
    uint32_t second;  // descriptor of the grandchild
    uint32_t action;  // kind action
};

// Kind 41 is served by the add-on; its entries are the add-on's symbols.
inline constexpr uint16_t kAddonKind = 41;
inline constexpr KindBinding kBindings[] = {
    {46, 94, 0x10E4, 0x10D0, 0x101C},  {49, 95, 0x1174, 0x1160, 0x1140},  {50, 96, 0x0C14, 0x0C00, 0x0BE0},
    {80, 58, 0x0C84, 0x0C70, 0x0BE4},  {81, 59, 0x09B4, 0x09A0, 0x097C},  {82, 60, 0x0854, 0x0840, 0x07F8},
    {83, 61, 0x0A04, 0x09F0, 0x0940},  {84, 62, 0x0B24, 0x0B10, 0x0A80},  {85, 63, 0x0A24, 0x0A10, 0x0980},
    {86, 64, 0x0C44, 0x0C30, 0x0C04},  {87, 66, 0x0B74, 0x0B60, 0x0AC4},  {88, 67, 0x0D04, 0x0CF0, 0x0C60},
    {89, 68, 0x0D14, 0x0D00, 0x0C68},  {90, 69, 0x0A84, 0x0A70, 0x0A18},  {91, 70, 0x0CC4, 0x0CB0, 0x0C6C},
    {92, 71, 0x0A74, 0x0A60, 0x0A18},  {93, 72, 0x0A84, 0x0A70, 0x0A30},  {240, 73, 0x0C84, 0x0C70, 0x0C4C},
    {241, 74, 0x0C14, 0x0C00, 0x0BE0}, {242, 75, 0x0A44, 0x0A30, 0x0A24}, {243, 76, 0x0A74, 0x0A60, 0x0A3C},
    {244, 77, 0x0AE4, 0x0AD0, 0x0AAC}, {245, 78, 0x0854, 0x0840, 0x0814}, {246, 65, 0x0774, 0x0760, 0x0734},
    {249, 79, 0x0AC4, 0x0AB0, 0x0A8C}, {250, 80, 0x0824, 0x0810, 0x07E4}, {251, 81, 0x0844, 0x0830, 0x07F4},
    {252, 82, 0x09C4, 0x09B0, 0x0990}, {253, 83, 0x0934, 0x0920, 0x08FC}, {281, 84, 0x0C64, 0x0C50, 0x0BB4},
    {282, 85, 0x0B94, 0x0B80, 0x0AEC}, {283, 86, 0x0C74, 0x0C60, 0x0C34}, {285, 97, 0x06C4, 0x06B0, 0x05C4},
    {286, 98, 0x0CC4, 0x0CB0, 0x0C7C}, {323, 87, 0x0E74, 0x0E60, 0x0E14}, {324, 88, 0x09D4, 0x09C0, 0x092C},
    {325, 89, 0x0D84, 0x0D70, 0x0CD8}, {326, 90, 0x09C4, 0x09B0, 0x0920}, {327, 91, 0x0B14, 0x0B00, 0x0AC0},
    {328, 92, 0x09A4, 0x0990, 0x096C}, {329, 93, 0x1084, 0x1070, 0x0FE0},
};
// Kinds without a row of their own.
inline constexpr KindBinding kDefault = {0, 58, 0x0B94, 0x0B80, 0x097C};
inline constexpr uint16_t kKindWithExtraProcess = 80;
inline constexpr uint32_t kBattleCoreFile = 57;
inline constexpr uint32_t kExtentSize = 8;  // start and end word of a file

struct Binding {
    KindBinding b;
};

inline Binding binding_of(uint32_t kind) {
    if (kind == kAddonKind)
        return {{kAddonKind, 58, sym::battle_addon::addon_fighter_first_descriptor,
                 sym::battle_addon::addon_fighter_second_descriptor, sym::battle_addon::addon_fighter_kind_action}};
    auto in_module = [](KindBinding b) {
        return KindBinding{b.kind, b.file, kModuleBase + b.first, kModuleBase + b.second, kModuleBase + b.action};
    };
    for (const KindBinding& b : kBindings)
        if (b.kind == kind) return {in_module(b)};
    return {in_module(kDefault)};  // a kind without a row takes the defaults
}

// A descriptor the loaded module really holds: its main handler is a routine that is mapped.
inline bool descriptor_present(const Guest& g, uint32_t desc) {
    const uint32_t h = g.u32(desc + boot::process_descriptor::main_handler);
    return boot::handler_is_callable(h) && dirura::lookup_mapped(h) != nullptr;
}

// The input records of the two sides.
inline constexpr uint32_t kInputA = sym::game_state + 0x9C;
inline constexpr uint32_t kInputB = sym::game_state + 0xBC;

inline constexpr uint32_t kFightPhase = 5, kEndPhase = 14, kSitePhase = 9;
inline constexpr uint32_t kSiteCount = 0x90;
inline constexpr uint32_t kSiteMost = 3;

}  // namespace enemy_modules_detail

// (fighter process) Loads the behaviour module of the fighter's kind after the battle core.
void func_8022AF94_10F4EB4(uint8_t* rdram, MipsContext* ctx) {
    using namespace enemy_modules_detail;
    Guest g(rdram, ctx);
    const Binding b = binding_of(g.u16(g.a0() + actor::kFighterKind));
    const uint32_t extent = sym::file_extent_table + kExtentSize * kBattleCoreFile;
    const uint32_t dest = g.u32(sym::game_state + 0x20) + (g.u32(extent + 4) - g.u32(extent));
    call(rdram, ctx, sym::file_load, b.b.file, dest);
}

// (fighter process) Starts the fighter's behaviour processes from its module's descriptor pair.
void func_80229524_10F3444(uint8_t* rdram, MipsContext* ctx) {
    using namespace enemy_modules_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t kind = g.u16(p + actor::kFighterKind);
    const Binding b = binding_of(kind);
    // A kind paired with another module than the one loaded (or a kind without
    // a row, whose defaults only some modules hold) finds no descriptors there:
    // it starts nothing rather than a process from whatever the bytes hold.
    if (!(descriptor_present(g, b.b.first) && descriptor_present(g, b.b.second))) {
        std::fprintf(stderr,
                     "battle: fighter kind %u has no behaviour descriptors in the loaded module; none started\n", kind);
        g.ret(0);
        return;
    }
    const uint32_t c = call(rdram, ctx, sym::process_create_child, p, b.b.first);
    if (c != 0) call(rdram, ctx, sym::process_create_child, c, b.b.second);
    if (kind == kKindWithExtraProcess)
        call(rdram, ctx, sym::process_create_child, p, sym::battle::battle_kind80_extra_descriptor);
}

// (caller's process, record) Calls the kind action of the record's fighter.
void func_8022ABD8_10F4AF8(uint8_t* rdram, MipsContext* ctx) {
    using namespace enemy_modules_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), r = g.a1();
    const uint32_t f = g.u32(r == sym::combatant_a ? rec::kLivePtr : rec::kOpponentFighterPtr);
    const uint32_t kind = g.u16(f + actor::kFighterKind);
    const Binding b = binding_of(kind);
    if (dirura::lookup_mapped(b.b.action) == nullptr) {
        std::fprintf(stderr, "battle: fighter kind %u has no kind action in the loaded module\n", kind);
        g.ret(0);
        return;
    }
    GuestCall(rdram, ctx).a(0, q).a(1, r).call(b.b.action);
}

// Handler: clears the stick and buttons of the fighter's input record.
void battle_pad_clear_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace enemy_modules_detail;
    Guest g(rdram, ctx);
    const uint32_t f = actor::behaviour_fighter(g, g.a0());
    const uint32_t in = f == g.u32(rec::kLivePtr) ? kInputA : kInputB;
    g.w16(in + actor::kInputStickX, 0);
    g.w16(in + actor::kInputStickY, 0);
    g.w16(in + actor::kInputPressed, 0);
    g.w16(in + actor::kInputHeld, 0);
}

// Handler: counts the frames of the fight.
void battle_fight_frame_count_handler(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    if (g.u8(sym::battle_phase) == enemy_modules_detail::kFightPhase)
        g.w32(q + actor::kBehaviourSteps, g.u32(q + actor::kBehaviourSteps) + 1);
}

// Handler: hands the stored action state and move to the fighter's record once the fight runs.
void battle_apply_stored_action_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace enemy_modules_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const uint32_t f = g.u32(q + actor::kParent);
    const bool side_a = f == g.u32(rec::kLivePtr);
    const uint32_t own = side_a ? sym::combatant_a : sym::combatant_b;
    const uint32_t other = rec::other_record(own);
    if (g.u8(sym::battle_phase) != kFightPhase) return;
    if (g.u8(sym::battle_acting_side) == (side_a ? 0u : 1u) || g.u8(other + rec::kLinkCleared) != 0) {
        g.w8(q + actor::kBehaviourMark, 2);
        g.w16(q + actor::kBehaviourWords + 4, 0);
    } else {
        g.w8(own + rec::kActionState, g.u8(q + actor::kBehaviourState));
        g.w8(own + rec::kMoveIndex, g.u8(q + actor::kBehaviourMove));
        g.w8(q + actor::kBehaviourMark, 0);
    }
    call(rdram, ctx, sym::process_goto, q, g.u32(q + actor::kBehaviourNext));
}

// Handler: ends the process when its fighter is down or the battle is leaving.
void battle_end_watch_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace enemy_modules_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const uint32_t own = rec::record_of(g, g.u32(q + actor::kParent));
    if ((g.u32(own + rec::kFlags) & rec::kFlagDownMask) != 0 || g.u8(sym::battle_phase) == kEndPhase)
        call(rdram, ctx, sym::process_destroy, q);
}

// Handler: starts the opponent-site watch.
void battle_opponent_site_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    g.w8(q + enemy_modules_detail::kSiteCount, 0);
    call(rdram, ctx, sym::process_goto, q, sym::battle::battle_opponent_site_handler);
}

// Handler: places up to three item records at side B's fighter while side A acts on a beaten side B.
void battle_opponent_site_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace enemy_modules_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    if (g.u8(sym::battle_acting_side) == 0 && g.u8(sym::combatant_b + rec::kKnockOutMark) >= 3 &&
        g.u8(sym::battle_phase) == kSitePhase && g.u8(q + kSiteCount) < kSiteMost) {
        const uint32_t m = actor::opponent_model(g);
        GuestCall c(rdram, ctx);
        c.f12(g.f32(m + actor::kModelX)).f14(g.f32(m + actor::kModelY)).a(2, g.u32(m + actor::kModelZ));
        c.a(3, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(g.u16(m + actor::kModelYaw)))));
        c.stack(4, 0).stack(5, 1).stack(6, 0).call(sym::actor_spawn_linked);
        const uint32_t id = c.v0();
        call(rdram, ctx, sym::actor_link_mark_release, id & 0xFF);
        g.w8(q + kSiteCount, g.u8(q + kSiteCount) + 1);
    }
    if ((g.u32(sym::combatant_b + rec::kFlags) & rec::kFlagDownMask) != 0) call(rdram, ctx, sym::process_destroy, q);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(func_80229524_10F3444, 0x1A0),
    QV_FN(func_8022ABD8_10F4AF8, 0x3BC),
    QV_FN(func_8022AF94_10F4EB4, 0x3BC),
    QV_FN(battle_pad_clear_handler, 0x44),
    QV_FN(battle_fight_frame_count_handler, 0x2C),
    QV_FN(battle_apply_stored_action_handler, 0xC4),
    QV_FN(battle_end_watch_handler, 0x74),
    QV_FN(battle_opponent_site_start, 0x2C),
    QV_FN(battle_opponent_site_handler, 0xFC))
// clang-format on

}  // namespace game::battle
