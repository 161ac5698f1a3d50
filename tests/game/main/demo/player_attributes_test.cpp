// The new-game and demonstration templates of the player's attribute block.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t P = sym::player_attributes;
constexpr uint32_t kItemDefinition = 0x80400000;  // stands in for every row's definition pointer
constexpr uint8_t kOld = 0xEE;                    // what the block held before; no template byte has it

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

class PlayerTemplateTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fill(P, 0x400, kOld);
        fill(sym::ability_table, 86 * 6, kOld);
        fill(sym::ability_table_second, 86 * 6, kOld);
        fill(sym::ability_row_bytes, 86, kOld);
        for (uint32_t n = 0; n <= 45; n++) put32(sym::item_table + 8 * n, kItemDefinition + n);
        // Each template byte tells its table and place apart from every other.
        const uint32_t tables[] = {
            sym::new_game_attribute_template, sym::new_game_record_template, sym::new_game_ability_template,
            sym::new_game_location_template,  sym::new_game_extra_template,  sym::demo_attribute_template,
            sym::demo_record_template,        sym::demo_ability_template,    sym::demo_location_template};
        for (uint32_t t = 0; t < 9; t++) {
            for (uint32_t i = 0; i < 516; i++) put8(tables[t] + i, static_cast<uint8_t>((t * 29 + i) % 0xE0));
        }
    }

    void fill(uint32_t addr, uint32_t n, uint8_t v) {
        for (uint32_t i = 0; i < n; i++) put8(addr + i, v);
    }
    void expect_copy(uint32_t dst, uint32_t src, uint32_t n) {
        EXPECT_EQ(get_bytes(dst, n), get_bytes(src, n)) << std::hex << dst << " from " << src;
    }
    static uint32_t count_of(uint32_t item) { return sym::item_table + 8 * item + 4; }
    static void add_item_counts(Ranges& r, uint32_t first, uint32_t last) {
        for (uint32_t n = first; n <= last; n++) r.push_back({count_of(n), count_of(n) + 1});
    }
};

TEST_F(PlayerTemplateTest, NewGameFillsEveryRegionAndNothingBetween) {
    const auto before = snapshot();
    call(sym::player_template_load);

    expect_copy(P, sym::new_game_attribute_template, 158);
    expect_copy(P + 0x9E, sym::new_game_attribute_template, 158);
    for (uint32_t n = 1; n <= 45; n++) {
        EXPECT_EQ(get8(count_of(n)), n == 40 || n == 41 ? 1u : 0u) << "item " << n;
        EXPECT_EQ(get32(sym::item_table + 8 * n), kItemDefinition + n) << "item " << n;
    }
    expect_copy(P + 0x2D4, sym::new_game_record_template, 21);
    expect_copy(P + 0x2EC, sym::new_game_record_template, 21);
    expect_copy(sym::ability_table, sym::new_game_ability_template, 516);
    expect_copy(sym::ability_table_second, sym::new_game_ability_template, 516);
    EXPECT_EQ(get_bytes(sym::ability_row_bytes, 86), std::vector<uint8_t>(86, 0));
    expect_copy(P + 0x13C, sym::new_game_location_template, 40);
    expect_copy(P + 0x164, sym::new_game_extra_template, 6);

    Ranges allowed = {{P, P + 0x16A},
                      {P + 0x2D4, P + 0x2E9},
                      {P + 0x2EC, P + 0x301},
                      {sym::ability_table, sym::ability_table + 516},
                      {sym::ability_table_second, sym::ability_table_second + 516},
                      {sym::ability_row_bytes, sym::ability_row_bytes + 86}};
    add_item_counts(allowed, 1, 45);
    expect_only_changed(before, allowed);
}

TEST_F(PlayerTemplateTest, DemoFillsOnlyTheFirstCopiesAndTheFirst37Items) {
    const auto before = snapshot();
    call(sym::player_template_load_demo);

    expect_copy(P, sym::demo_attribute_template, 158);
    for (uint32_t n = 1; n <= 37; n++) EXPECT_EQ(get8(count_of(n)), (n - 1) % 4 + 1) << "item " << n;
    expect_copy(P + 0x2D4, sym::demo_record_template, 21);
    expect_copy(sym::ability_table, sym::demo_ability_template, 516);
    EXPECT_EQ(get_bytes(sym::ability_row_bytes, 86), std::vector<uint8_t>(86, 0));
    expect_copy(P + 0x13C, sym::demo_location_template, 40);

    // The second record, the second copies, the word and half-word after the
    // location block and the counts of items 38 to 45 stay as they were.
    Ranges allowed = {{P, P + 0x9E},
                      {P + 0x13C, P + 0x164},
                      {P + 0x2D4, P + 0x2E9},
                      {sym::ability_table, sym::ability_table + 516},
                      {sym::ability_row_bytes, sym::ability_row_bytes + 86}};
    add_item_counts(allowed, 1, 37);
    expect_only_changed(before, allowed);
}

}  // namespace
