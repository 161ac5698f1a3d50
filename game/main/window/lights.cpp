// The light table: records of one ambient and one directional light, each
// colour kept twice, whose colours and direction these routines set or shift.
#include "game/kit.h"
#include "sym/main.h"
#include "ui_object.h"

namespace game::main::lights {

namespace {

using ui::lo8;

inline constexpr uint32_t kRecordSize = 24;
inline constexpr uint32_t kAmbient = 0, kAmbientCopy = 4, kLight = 8, kLightCopy = 12, kDirection = 16;

uint32_t record(const Guest& g) { return sym::light_table + kRecordSize * lo8(g.a0()); }

// (record, R, G, B) into both copies of the colour at `first`.
void set_color(const Guest& g, uint32_t first, uint32_t copy) {
    const uint32_t r = record(g);
    const uint32_t v[3] = {g.a1(), g.a2(), g.a3()};
    for (uint32_t c = 0; c < 3; c++) {
        g.w8(r + first + c, v[c]);
        g.w8(r + copy + c, v[c]);
    }
}

// (record, three signed byte deltas) added to the copy, stored in both.
void add_color(const Guest& g, uint32_t first, uint32_t copy) {
    const uint32_t r = record(g);
    const uint32_t d[3] = {g.a1(), g.a2(), g.a3()};
    for (uint32_t c = 0; c < 3; c++) {
        const uint32_t v = (g.u8(r + copy + c) + static_cast<uint32_t>(static_cast<int8_t>(d[c]))) & 0xFF;
        g.w8(r + first + c, v);
        g.w8(r + copy + c, v);
    }
}

}  // namespace

// (record, R, G, B) The ambient colour.
void light_set_ambient(uint8_t* rdram, MipsContext* ctx) { set_color(Guest(rdram, ctx), kAmbient, kAmbientCopy); }

// (record, R, G, B) The light's colour.
void light_set_color(uint8_t* rdram, MipsContext* ctx) { set_color(Guest(rdram, ctx), kLight, kLightCopy); }

// (record, R, G, B deltas) Shifts the ambient colour, wrapping.
void light_add_ambient(uint8_t* rdram, MipsContext* ctx) { add_color(Guest(rdram, ctx), kAmbient, kAmbientCopy); }

// (record, R, G, B deltas) Shifts the light's colour, wrapping.
void light_add_color(uint8_t* rdram, MipsContext* ctx) { add_color(Guest(rdram, ctx), kLight, kLightCopy); }

// (record, x, y, z) The light's direction.
void light_set_direction(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t r = record(g);
    g.w8(r + kDirection, g.a1());
    g.w8(r + kDirection + 1, g.a2());
    g.w8(r + kDirection + 2, g.a3());
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(light_set_ambient, 0x48),
    QV_FN(light_set_color, 0x48),
    QV_FN(light_add_ambient, 0x78),
    QV_FN(light_add_color, 0x78),
    QV_FN(light_set_direction, 0x54))
// clang-format on

}  // namespace game::main::lights
