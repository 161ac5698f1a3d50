// The player's six attributes by index (a value and a level byte each, at
// places of player_attributes that follow no stride) and the player's overall
// level, the rounded mean of the six levels, kept as a high-water mark.
#include <cstdint>

#include "game/kit.h"
#include "sym/battle_core.h"
#include "sym/main.h"

namespace game::battle_core {

namespace player_attributes_detail {

inline constexpr uint32_t kAttributes = 6;
// By attribute index: HP, stamina, offence, defence, reflex, speed.
inline constexpr uint32_t kValueAt[kAttributes] = {0x00, 0x08, 0x40, 0x42, 0x46, 0x44};  // u16
inline constexpr uint32_t kLevelAt[kAttributes] = {0x04, 0x0A, 0x52, 0x53, 0x55, 0x54};  // u8, from 0
inline constexpr uint32_t kOverallLevel = 0x48;                                          // u16, only raised

// An index of 6 or more reads attribute 0.
inline uint32_t attribute_index(uint32_t a0) {
    const uint32_t index = a0 & 0xFF;
    return index < kAttributes ? index : 0;
}

}  // namespace player_attributes_detail

// () The overall level: the mean of the six 1-based levels in single
// precision, rounded half up, replaces the stored level when that is lower.
void player_overall_level_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_attributes_detail;
    Guest g(rdram, ctx);
    int32_t sum = 0;
    for (uint32_t k = 0; k < kAttributes; k++) sum += g.u8(sym::player_attributes + kLevelAt[k]);
    sum += static_cast<int32_t>(kAttributes);
    const float mean = static_cast<float>(sum) / 6.0f;
    const int32_t rounded = static_cast<int32_t>(static_cast<double>(mean) + 0.5) & 0xFF;
    if (g.s16(sym::player_attributes + kOverallLevel) < rounded)
        g.w16(sym::player_attributes + kOverallLevel, static_cast<uint32_t>(rounded));
}

// (index) -> the attribute's level counted from 1.
void player_attribute_level(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_attributes_detail;
    Guest g(rdram, ctx);
    g.ret((g.u8(sym::player_attributes + kLevelAt[attribute_index(g.a0())]) + 1) & 0xFF);
}

// (index) -> the attribute's value.
void player_attribute_value(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_attributes_detail;
    Guest g(rdram, ctx);
    g.ret(g.u16(sym::player_attributes + kValueAt[attribute_index(g.a0())]));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(player_overall_level_update, 0x108),
    QV_FN(player_attribute_level, 0xB8),
    QV_FN(player_attribute_value, 0x80))
// clang-format on

}  // namespace game::battle_core
