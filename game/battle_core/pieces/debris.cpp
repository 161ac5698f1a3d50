// The first handler of a flying piece thrown off a struck fighter: it fills
// the shared type data from the piece's work area (its start position, two
// model values and a model word, the fixed kind 21 and the piece's scale),
// creates the piece's display object from it and hands the piece to its
// flight; a piece whose object cannot be made ends on its next frame.
#include "game/kit.h"
#include "sym/battle_core.h"
#include "sym/boot.h"

namespace game::battle_core {

namespace debris_detail {

// Work area of the piece's process, written by its creator.
inline constexpr uint32_t kStartPosition = 0x2C;  // 3 x f32
inline constexpr uint32_t kModelValueA = 0x38;    // u16
inline constexpr uint32_t kModelValueB = 0x3A;    // u16
inline constexpr uint32_t kModelWord = 0x40;      // word
inline constexpr uint32_t kAge = 0x54;            // u8, counted by the flight

// The type data block (debris_type_data).
inline constexpr uint32_t kTypePosition = 0x00;                                        // 3 x f32
inline constexpr uint32_t kTypeAngleX = 0x0C, kTypeAngleY = 0x0E, kTypeAngleZ = 0x10;  // u16
inline constexpr uint32_t kTypeKind = 0x14;                                            // word
inline constexpr uint32_t kTypeValueA = 0x18;                                          // u16
inline constexpr uint32_t kTypeWord = 0x1C;                                            // word
inline constexpr uint32_t kTypeValueB = 0x20;                                          // u16
inline constexpr uint32_t kTypeScaleX = 0x30, kTypeScaleY = 0x34, kTypeScaleZ = 0x38;  // f32
inline constexpr uint32_t kPieceKind = 21;

}  // namespace debris_detail

// Handler (piece process, list): builds the piece's display object and starts
// its flight with an age of 0, or ends the piece when no object can be made.
void debris_object_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace debris_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t type = sym::battle_core::debris_type_data;
    for (uint32_t i = 0; i < 3; i++) g.w32(type + kTypePosition + 4 * i, g.u32(process + kStartPosition + 4 * i));
    g.w16(type + kTypeAngleZ, 0);
    g.w16(type + kTypeAngleY, g.u16(type + kTypeAngleZ));
    g.w16(type + kTypeAngleX, g.u16(type + kTypeAngleZ));
    g.w32(type + kTypeKind, kPieceKind);
    g.w16(type + kTypeValueA, g.u16(process + kModelValueA));
    g.w32(type + kTypeWord, g.u32(process + kModelWord));
    g.w16(type + kTypeValueB, g.u16(process + kModelValueB));
    const uint32_t scale = g.u32(sym::battle_core::debris_scale);
    g.w32(type + kTypeScaleZ, scale);
    g.w32(type + kTypeScaleY, scale);
    g.w32(type + kTypeScaleX, scale);

    if (call(rdram, ctx, sym::object_create, process, sym::battle_core::debris_object_descriptor) == 0) {
        call(rdram, ctx, sym::process_goto, process, sym::battle_core::func_80367788_1322458);
        return;
    }
    g.w8(process + kAge, 0);
    call(rdram, ctx, sym::process_goto, process, sym::battle_core::detached_part_handler);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(debris_object_start, 0xC0))
// clang-format on

}  // namespace game::battle_core
