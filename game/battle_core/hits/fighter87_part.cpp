// The last part of a kind-87 fighter knocked off by its special reaction: a
// process of its own takes the part's place where it came off, flies with
// the battle's hit vector (its rise capped), falls with gravity while it
// spins, and ends when it drops to its owner's height or after 151 frames.
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace fighter87_part_detail {

// Work area of the detached part's process.
inline constexpr uint32_t kStartPosition = 0x2C;  // 3 x f32
inline constexpr uint32_t kModelValueA = 0x38;    // u16: the part model record's u16 +0x00
inline constexpr uint32_t kModelValueB = 0x3A;    // u16: its u16 +0x2C
inline constexpr uint32_t kModelWord = 0x40;      // word: its word +0x28
inline constexpr uint32_t kModelFlags = 0x44;     // word: its word +0x24
inline constexpr uint32_t kVelocity = 0x48;       // 3 x f32
inline constexpr uint32_t kFramesAbove = 0x54;    // u8

// The part's model record fields copied.
inline constexpr uint32_t kPartValueA = 0x00, kPartValueB = 0x2C, kPartWord = 0x28, kPartFlags = 0x24;

inline constexpr uint32_t kDetachedPart = 19;
inline constexpr uint32_t kLastFlightFrame = 151;
// The moved record (word +0x30 of the part's display object).
inline constexpr uint32_t kObjectMoved = 0x30;
inline constexpr uint32_t kMovedX = 0x04, kMovedY = 0x08, kMovedZ = 0x0C, kMovedAngleA = 0x10, kMovedAngleB = 0x12;
inline constexpr uint32_t kSpinA = 0x50, kSpinB = 0x70;

}  // namespace fighter87_part_detail

// (fighter, part list): the flying part that takes the place of part 19.
void fighter87_detach_part(uint8_t* rdram, MipsContext* ctx) {
    using namespace fighter87_part_detail;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t list = g.a1();
    const uint32_t p = call(rdram, ctx, sym::process_create_child, fighter, sym::battle_core::detached_part_descriptor);
    if (p == 0) return;
    call(rdram, ctx, sym::model_get_point_position, p + kStartPosition, list, records::model_of(g, fighter),
         kDetachedPart);
    const uint32_t part = g.u32(g.u32(list + 4 * kDetachedPart) + records::kObjectModel);
    g.w16(p + kModelValueA, g.u16(part + kPartValueA));
    g.w16(p + kModelValueB, g.u16(part + kPartValueB));
    g.w32(p + kModelWord, g.u32(part + kPartWord));
    g.w32(p + kModelFlags, g.u32(part + kPartFlags));

    const double cap = g.f64(sym::battle_core::detached_part_lift_cap);
    const float rise = g.f32(records::kHitPosition + 4);
    g.w32(p + kVelocity, g.u32(records::kHitPosition));
    g.wf32(p + kVelocity + 4, static_cast<double>(rise) > cap ? static_cast<float>(cap) : rise);
    g.w32(p + kVelocity + 8, g.u32(records::kHitPosition + 8));
}

// Handler of the detached part: gravity, the flight and the spin; the end
// at or below the owner's height or on the 151st frame above it.
void detached_part_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace fighter87_part_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t list = g.a1();
    const float vy = static_cast<float>(static_cast<double>(g.f32(self + kVelocity + 4)) -
                                        g.f64(sym::battle_core::detached_part_gravity));
    g.wf32(self + kVelocity + 4, vy);

    const uint32_t moved = g.u32(g.u32(list) + kObjectMoved);
    g.wf32(moved + kMovedX, g.f32(moved + kMovedX) + g.f32(self + kVelocity));
    g.wf32(moved + kMovedZ, g.f32(moved + kMovedZ) + g.f32(self + kVelocity + 8));
    const float y = g.f32(moved + kMovedY) + vy;
    g.wf32(moved + kMovedY, y);
    g.w16(moved + kMovedAngleA, g.u16(moved + kMovedAngleA) + kSpinA);
    g.w16(moved + kMovedAngleB, g.u16(moved + kMovedAngleB) + kSpinB);

    const uint32_t owner = g.u32(self + records::kProcParent);
    const float owner_y = g.f32(records::root_of(g, owner) + records::kRootY);
    if (owner_y < y) {
        const uint8_t n = static_cast<uint8_t>(g.u8(self + kFramesAbove) + 1);
        g.w8(self + kFramesAbove, n);
        if (n < kLastFlightFrame) return;
    }
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::func_80367788_1322458);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fighter87_detach_part, 0xE0),
    QV_FN(detached_part_handler, 0xD0))
// clang-format on

}  // namespace game::battle_core
