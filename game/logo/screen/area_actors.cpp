// The area actor table of the logo overlay: the starting records of the
// game's persistent actors, one 16-byte row each, tied to a scene number
// (area times 10 plus part). When play begins in an area, the rows of that
// area become its actor state records.
#include "game/kit.h"
#include "sym/logo.h"
#include "sym/main.h"

namespace game::logo::screen {

namespace {

// A table row, in the layout of the actor state records.
constexpr uint32_t kRowSize = 16;
constexpr uint32_t kFlags = 0, kByte1 = 1, kX = 2, kY = 4, kZ = 6, kAngle = 8, kId = 10;
constexpr uint32_t kByte12 = 12, kByte13 = 13, kScene = 14;

// Hands one row to the actor state records (which may refuse it).
void add_row(uint8_t* rdram, MipsContext* ctx, uint32_t row) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.f12(static_cast<float>(g.s16(row + kX))).f14(static_cast<float>(g.s16(row + kY)));
    c.a(2, f32_bits(static_cast<float>(g.s16(row + kZ)))).a(3, static_cast<uint32_t>(g.s16(row + kAngle)));
    c.stack(4, g.u16(row + kId)).stack(5, g.u8(row + kByte12)).stack(6, g.u8(row + kByte13));
    c.stack(7, g.u16(row + kScene)).stack(8, g.u8(row + kFlags)).stack(9, g.u8(row + kByte1));
    c.call(sym::actor_state_add_b);
}

}  // namespace

// () Hands every row of the table to the actor state records.
void area_actor_records_register_all(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t row = sym::logo::area_actor_table; g.u16(row + kId) != 0; row += kRowSize) add_row(rdram, ctx, row);
}

// (area) -> the number of rows of the area, each handed to the actor state
// records whether they took it or not.
void area_actor_records_register(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t area = g.a0() & 0xFFFF;
    uint32_t count = 0;
    for (uint32_t row = sym::logo::area_actor_table; g.u16(row + kId) != 0; row += kRowSize) {
        if (((g.u16(row + kScene) / 10) & 0xFFFF) != area) continue;
        add_row(rdram, ctx, row);
        count++;
    }
    g.ret(count);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_55,
    QV_FN(area_actor_records_register_all, 0xA8),
    QV_FN(area_actor_records_register, 0x118))
// clang-format on

}  // namespace game::logo::screen
