// The battle-end settlement: what the player's record gained in the fight goes
// back into the player's attributes (HP, move slots, levels and values, status
// levels, behaviour bytes, items, lifetime link totals with their hit ratios
// and the mark of the defeated opponent), the level tier is refreshed, and a
// victory with at most one linked action of the player's may award an item.
#include <cstdint>

#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/main.h"

namespace game::battle {

namespace settlement_detail {

namespace rec = ::game::combatant;

constexpr uint32_t kAttrBehaviourCount = 4;
constexpr uint32_t kSetBytes = 2 * rec::kSetEntries;

// The marks of defeated opponents: bit k % 8 of the byte k / 8 of the series
// block's bytes +0x02..+0x07.
constexpr uint32_t kOpponentMarks = 0x02;
constexpr uint32_t kOpponentMarkCount = 48;
constexpr uint32_t kNoOpponent = 38;
constexpr uint32_t kPairedOpponent = 40;  // marks 41 with it

// A move slot whose mark is 2 is stored as usable with value 0.
constexpr uint32_t kSlotPending = 2;

// Level tiers: one per 8 levels, at most 5.
constexpr uint32_t kTierLevels = 8;
constexpr uint32_t kTierMax = 5;

// The item award.
constexpr uint32_t kSceneNumber = sym::game_state + 0x04;  // u16
constexpr uint32_t kGameMode = sym::game_state + 0x2C;     // u16
constexpr uint32_t kModeEnemyScene = 5;
constexpr uint32_t kAwardItemRange = 37;
constexpr uint32_t kAwardRedraws = 100;
constexpr uint32_t kAwardFallbackItem = 10;
constexpr uint32_t kItemCountLimit = 99;
constexpr uint32_t kCountSideB = 1;

bool award_needs_series(uint32_t mode, uint32_t scene) {
    return mode == 10 || mode == 11 || scene == 27 || scene == 33 || scene == 95 || scene > 180;
}

uint32_t draw(uint8_t* rdram, MipsContext* ctx, uint32_t n) {
    return call(rdram, ctx, sym::battle::random_below_u16, n);
}

// A lifetime total raised by the battle's count, and the ratio byte of hits in
// percent of the total, 0 while the total is 0.
void add_link_totals(const Guest& g, uint32_t record, uint32_t total_field, uint32_t hits_field, uint32_t ratio_field) {
    const uint32_t p = sym::player_attributes;
    const uint32_t total = (g.u16(p + total_field) + g.u8(record + rec::kLinksActing)) & 0xFFFFu;
    const uint32_t hits = (g.u16(p + hits_field) + g.u8(record + rec::kHitsLanded)) & 0xFFFFu;
    g.w16(p + total_field, total);
    g.w16(p + hits_field, hits);
    uint32_t ratio = 0;
    if (total != 0) {
        const float percent = 100.0f * static_cast<float>(hits) / static_cast<float>(total);
        ratio = static_cast<uint32_t>(trunc_to_s32(percent));
    }
    g.w8(p + ratio_field, ratio);
}

void mark_opponent(const Guest& g, uint32_t k) {
    const uint32_t byte = sym::battle_series_block + kOpponentMarks + k / 8;
    g.w8(byte, g.u8(byte) | (1u << (k % 8)));
}

// The item for a player without a linked action of his own: a draw of 1..37
// that the battle core's item test accepts; after 100 redraws item 10.
uint32_t choose_free_item(uint8_t* rdram, MipsContext* ctx) {
    uint32_t item = (draw(rdram, ctx, kAwardItemRange) + 1) & 0xFFu;
    uint32_t redraws = 0;
    while (call(rdram, ctx, sym::battle_core::func_80379230_1333F00, sym::combatant_a, item) != 0) {
        item = (draw(rdram, ctx, kAwardItemRange) + 1) & 0xFFu;
        if (++redraws == kAwardRedraws) return kAwardFallbackItem;
    }
    return item;
}

// The item after one linked action of the player's, by the HP maximum.
uint32_t choose_item_by_hp(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const int32_t hp_max = g.s16(sym::combatant_a + rec::kHpMax);
    const int32_t m = hp_max / 100;
    if (hp_max < 500) return draw(rdram, ctx, static_cast<uint32_t>(m)) < 3 ? 1 : 2;
    if (hp_max < 1000) return draw(rdram, ctx, static_cast<uint32_t>(m - 4)) < 2 ? 2 : 3;
    return draw(rdram, ctx, static_cast<uint32_t>(m - 9)) < 2 ? 3 : 4;
}

}  // namespace settlement_detail

// (f12 x, f14 y, a2 z bits, a3 yaw, stack +0x10 place flag) -> the item put in
// the player's record, or 0. After a battle in which the player acted in at
// most one linked action an item is chosen; in the versus modes and a few
// scenes only inside a series. With the place flag (outside game mode 5) it is
// left as a pickup in the field at the given place instead.
void battle_award_item(uint8_t* rdram, MipsContext* ctx) {
    using namespace settlement_detail;
    Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14();
    const uint32_t z = g.a2(), yaw = g.a3();
    const uint32_t place = g.arg(4) & 0xFFu;
    const uint32_t links = g.u8(sym::combatant_a + rec::kLinksActing);
    if (links >= 2) return g.ret(0);
    const uint32_t mode = g.u16(kGameMode);
    if (award_needs_series(mode, g.u16(kSceneNumber)) && g.u8(sym::battle_series_block + rec::kSeriesMode) == 0) {
        return g.ret(0);
    }
    const uint32_t item = links == 0 ? choose_free_item(rdram, ctx) : choose_item_by_hp(rdram, ctx);
    if (call(rdram, ctx, sym::item_get_count, item, kCountSideB) >= kItemCountLimit) return g.ret(0);
    if (place != 0 && mode != kModeEnemyScene) {
        GuestCall c(rdram, ctx);
        c.f12(x).f14(y).a(2, z).a(3, yaw).stack(4, 0).stack(5, item).stack(6, 0);
        const uint32_t link = c.call(sym::actor_spawn_linked).v0() & 0xFFFFu;
        // No pickup was created: there is no link to mark.
        if (link != 0) call(rdram, ctx, sym::actor_link_mark_release, link);
        return g.ret(0);
    }
    const uint32_t count = sym::combatant_a + rec::kItemCounts - 1 + item;
    g.w8(count, g.u8(count) + 1);
    g.ret(item);
}

// () The level tier 1..5 from the player's level: one tier per 8 levels.
void player_update_level_tier(uint8_t* rdram, MipsContext* ctx) {
    using namespace settlement_detail;
    Guest g(rdram, ctx);
    const uint32_t level = g.u16(sym::player_attributes + rec::kAttrLevel);
    const uint32_t tier = level / kTierLevels + 1;
    g.w16(sym::player_attributes + rec::kAttrPowerLevel, tier < kTierMax ? tier : kTierMax);
}

// () Stores side A's record into the player's attributes and move table, adds
// the battle's linked actions to the lifetime totals of both sides, gives the
// items back and marks the defeated opponent.
void battle_store_player_record(uint8_t* rdram, MipsContext* ctx) {
    using namespace settlement_detail;
    Guest g(rdram, ctx);
    const uint32_t a = sym::combatant_a;
    const uint32_t p = sym::player_attributes;
    g.w16(p + rec::kAttrHp, g.u16(a + rec::kHp));
    for (uint32_t i = 0; i < kAttrBehaviourCount; i++) {
        g.w8(p + rec::kAttrBehaviourBytes + i, g.u8(a + rec::kBehaviourBytes + i));
    }
    for (uint32_t n = 0; n < rec::kMoveCount; n++) {
        const uint32_t slot = a + rec::kMoveSlots + rec::kMoveSlotSize * n;
        const uint32_t out = sym::ability_table + rec::kMoveSlotSize * n;
        const uint32_t usable = g.u8(slot + rec::kSlotUsable);
        const bool pending = usable == kSlotPending;
        g.w8(out + rec::kSlotUsable, pending ? 1 : usable);
        g.w16(out + rec::kSlotValue, pending ? 0 : g.u16(slot + rec::kSlotValue));
    }
    struct Block {
        uint32_t from, to;
    };
    for (const Block& b :
         {Block{rec::kEffectLevels, rec::kAttrEffectLevels}, Block{rec::kFirstLevels, rec::kAttrLevels},
          Block{rec::kSecondLevels, rec::kAttrLevels + kSetBytes}, Block{rec::kFirstValues, rec::kAttrValues},
          Block{rec::kSecondValues, rec::kAttrValues + kSetBytes}}) {
        for (uint32_t i = 0; i < kSetBytes; i++) g.w8(p + b.to + i, g.u8(a + b.from + i));
    }
    add_link_totals(g, a, rec::kAttrLinksActing, rec::kAttrHitsActing, rec::kAttrHitRatio);
    add_link_totals(g, sym::combatant_b, rec::kAttrLinksOpponent, rec::kAttrHitsOpponent, rec::kAttrOpponentHitRatio);
    call(rdram, ctx, sym::battle_core::battle_items_sync, a, 0);
    const uint32_t k = g.u8(sym::combatant_b + rec::kStatRowIndex);
    if (k != kNoOpponent && k < kOpponentMarkCount) {
        mark_opponent(g, k);
        if (k == kPairedOpponent) mark_opponent(g, k + 1);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_award_item, 0x284),
    QV_FN(player_update_level_tier, 0x70),
    QV_FN(battle_store_player_record, 0x538))
// clang-format on

}  // namespace game::battle
