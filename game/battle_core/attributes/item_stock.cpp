// Item suitability: whether an item suits a fighter's gauge sizes, the test by
// which the battle overlay picks a random item for the player. (The copy of
// the item counts between the player's item rows and the record is
// battle_items_sync, with the record services.)
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"

namespace game::battle_core {

namespace item_stock_detail {
// The gauge an item's window is measured on, and the window's ends.
enum class Gauge { kAlways, kNever, kFirst, kSecond };
struct Window {
    Gauge gauge;
    int32_t low, high;
};
inline constexpr int32_t kNoLimit = 0x7FFF, kNoFloor = -0x8000;
inline constexpr Window kAlways{Gauge::kAlways, 0, 0}, kNever{Gauge::kNever, 0, 0};
inline constexpr Window first(int32_t low, int32_t high) { return {Gauge::kFirst, low, high}; }
inline constexpr Window second(int32_t low, int32_t high) { return {Gauge::kSecond, low, high}; }
// Items 1..37.
inline constexpr Window kWindows[37] = {
    first(kNoFloor, 400),
    first(300, 1200),
    first(700, kNoLimit),
    first(1200, kNoLimit),  // 1-4
    second(kNoFloor, 300),
    second(kNoFloor, 500),
    second(300, kNoLimit),
    second(500, kNoLimit),  // 5-8
    first(200, 600),
    first(400, 1200),
    first(800, kNoLimit),
    first(1500, kNoLimit),  // 9-12
    kAlways,
    kAlways,
    first(300, kNoLimit),  // 13-15
    kNever,
    kNever,
    kNever,
    kAlways,  // 16-19
    first(kNoFloor, 500),
    kNever,
    first(kNoFloor, 700),
    kNever,  // 20-23
    first(kNoFloor, 900),
    kNever,
    kNever,
    kNever,  // 24-27
    kNever,
    kNever,  // 28-29
    kAlways,
    kAlways,
    kAlways,
    kAlways,  // 30-33
    kAlways,
    kAlways,
    kAlways,
    kAlways,  // 34-37
};
}  // namespace item_stock_detail

// (record, item) -> 0 when the item suits the record's gauge maxima (signed),
// 1 when it does not; item 0 and items from 38 on suit.
void func_80379230_1333F00(uint8_t* rdram, MipsContext* ctx) {
    using namespace item_stock_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const uint32_t item = g.a1() & 0xFF;
    if (item == 0 || item > 37) {
        g.ret(0);
        return;
    }
    const Window& w = kWindows[item - 1];
    bool suits = w.gauge == Gauge::kAlways;
    if (w.gauge == Gauge::kFirst || w.gauge == Gauge::kSecond) {
        const int32_t v =
            g.s16(r + (w.gauge == Gauge::kFirst ? game::combatant::kHpMax : game::combatant::kStaminaMax));
        suits = v >= w.low && v <= w.high;
    }
    g.ret(suits ? 0 : 1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(func_80379230_1333F00, 0x1E0))
// clang-format on

}  // namespace game::battle_core
