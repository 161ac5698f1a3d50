// The player's attribute block and the templates that give it its starting
// contents: the new-game set and the smaller set a demonstration plays with.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace player_attributes_detail {
inline constexpr uint32_t kRecordSize = 158;
inline constexpr uint32_t kRecord0 = sym::player_attributes;
inline constexpr uint32_t kRecord1 = sym::player_attributes + 0x9E;
inline constexpr uint32_t kLocationBlock = sym::player_attributes + 0x13C;
inline constexpr uint32_t kLocationBlockSize = 40;
inline constexpr uint32_t kExtraWord = sym::player_attributes + 0x164;
inline constexpr uint32_t kExtraHalf = sym::player_attributes + 0x168;
inline constexpr uint32_t kSmallRecords = sym::player_attributes + 0x2D4;
inline constexpr uint32_t kSmallRecordsCopy = sym::player_attributes + 0x2EC;
inline constexpr uint32_t kSmallRecordSize = 7, kSmallRecordCount = 3;
inline constexpr uint32_t kAbilityRowSize = 6, kAbilityRowCount = 86;
inline constexpr uint32_t kItemRowSize = 8, kItemCountByte = 4;
inline constexpr uint32_t kLastItem = 45;

// Byte by byte: the records and rows are not word aligned.
inline void copy_bytes(const Guest& g, uint32_t dst, uint32_t src, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) g.w8(dst + i, g.u8(src + i));
}

inline uint32_t item_count(uint32_t item) { return sym::item_table + kItemRowSize * item + kItemCountByte; }
}  // namespace player_attributes_detail

// () A new game: both attribute records, no items but one each of items 40
// and 41, both copies of the small records and of the ability rows, the
// location block and the closing word and half-word from the new-game set.
void player_template_load(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_attributes_detail;
    Guest g(rdram, ctx);
    copy_bytes(g, kRecord1, sym::new_game_attribute_template, kRecordSize);
    copy_bytes(g, kRecord0, sym::new_game_attribute_template, kRecordSize);
    for (uint32_t n = 1; n <= kLastItem; n++) g.w8(item_count(n), n == 40 || n == 41 ? 1 : 0);
    for (uint32_t r = 0; r < kSmallRecordCount; r++) {
        const uint32_t src = sym::new_game_record_template + kSmallRecordSize * r;
        copy_bytes(g, kSmallRecordsCopy + kSmallRecordSize * r, src, kSmallRecordSize);
        copy_bytes(g, kSmallRecords + kSmallRecordSize * r, src, kSmallRecordSize);
    }
    for (uint32_t r = 0; r < kAbilityRowCount; r++) {
        const uint32_t src = sym::new_game_ability_template + kAbilityRowSize * r;
        copy_bytes(g, sym::ability_table + kAbilityRowSize * r, src, kAbilityRowSize);
        copy_bytes(g, sym::ability_table_second + kAbilityRowSize * r, src, kAbilityRowSize);
        g.w8(sym::ability_row_bytes + r, 0);
    }
    copy_bytes(g, kLocationBlock, sym::new_game_location_template, kLocationBlockSize);
    g.w32(kExtraWord, g.u32(sym::new_game_extra_template));
    g.w16(kExtraHalf, g.u16(sym::new_game_extra_template + 4));
}

// () A demonstration: only the first record, the first copies of the small
// records and ability rows and the location block; items 1 to 37 count 1, 2,
// 3, 4, 1, 2 ... and the others keep theirs.
void player_template_load_demo(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_attributes_detail;
    Guest g(rdram, ctx);
    copy_bytes(g, kRecord0, sym::demo_attribute_template, kRecordSize);
    for (uint32_t n = 1; n <= 37; n++) g.w8(item_count(n), (n - 1) % 4 + 1);
    copy_bytes(g, kSmallRecords, sym::demo_record_template, kSmallRecordSize * kSmallRecordCount);
    for (uint32_t r = 0; r < kAbilityRowCount; r++) {
        copy_bytes(g, sym::ability_table + kAbilityRowSize * r, sym::demo_ability_template + kAbilityRowSize * r,
                   kAbilityRowSize);
        g.w8(sym::ability_row_bytes + r, 0);
    }
    copy_bytes(g, kLocationBlock, sym::demo_location_template, kLocationBlockSize);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(player_template_load, 0x3C8),
    QV_FN(player_template_load_demo, 0x288))
// clang-format on

}  // namespace game::main
