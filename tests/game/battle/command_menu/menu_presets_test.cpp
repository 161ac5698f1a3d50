// The command menu's presets: the rows, labels, bar kind and layout each one
// builds with, the choice of the category rows by the fighters' states, the
// list presets' page rows, the record tests and the start gate.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/command_menu/command_menu.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "testkit/guest.h"

namespace {

namespace cm = game::battle::command_menu;
namespace rec = game::combatant;
namespace s = sym::battle;

constexpr uint32_t kProcess = 0x80300000;
constexpr uint32_t kList = 0x80301000;
constexpr uint32_t kOwn = 0x80302000, kOther = 0x80303000;

// One build of menu_panel_build as its fake saw it.
struct Build {
    uint32_t process, list, kind_index, layout;
    int32_t rows;
    std::vector<uint8_t> labels;  // the copy the preset passed (rows bytes), empty without a table
};

class MenuPresetsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        builds_.clear();
        fake(s::menu_panel_build).does([this](uint8_t*, MipsContext* c) {
            const uint32_t labels = static_cast<uint32_t>(c->r6);
            Build b{static_cast<uint32_t>(c->r4),
                    static_cast<uint32_t>(c->r5),
                    static_cast<uint32_t>(c->r7),
                    get32(static_cast<uint32_t>(c->r29) + 0x10),
                    static_cast<int8_t>(get8(kProcess + cm::kNewRows)),
                    {}};
            if (labels != 0) b.labels = get_bytes(labels, b.rows > 0 ? static_cast<size_t>(b.rows) : 0);
            builds_.push_back(b);
        });
        put_bytes(s::menu_label_bytes_top_pair, {21, 22});
        put_bytes(s::menu_label_bytes_two_rows, {31, 32});
        put_bytes(s::menu_label_bytes_extra_row, {41, 42, 43});
        put_bytes(s::menu_label_bytes_by_state, {51, 52, 53, 54, 55});
        put_bytes(s::menu_label_bytes_two_rows_no_text, {61, 62});
        put32(kProcess + cm::kRecord, kOwn);
        put32(kProcess + cm::kOtherRecord, kOther);
    }
    const Build& only_build() {
        EXPECT_EQ(builds_.size(), 1u);
        return builds_.back();
    }

    std::vector<Build> builds_;
};

TEST_F(MenuPresetsTest, FixedPresetsBuildTheirRowsLabelsAndLayout) {
    struct Case {
        const char* name;
        uint32_t preset;
        uint8_t picks;
        int32_t rows;
        std::vector<uint8_t> labels;
        uint32_t layout;
    };
    const Case cases[] = {
        {"top pair", s::menu_preset_top_pair, 0, 2, {21, 22}, cm::kLayoutPair},
        {"two rows", s::menu_preset_two_rows, 0, 2, {31, 32}, cm::kLayoutLabels},
        {"extra row, no picks", s::menu_preset_extra_row, 0, 2, {41, 42}, cm::kLayoutLabels},
        {"extra row, one pick", s::menu_preset_extra_row, 1, 2, {41, 42}, cm::kLayoutLabels},
        {"extra row, two picks", s::menu_preset_extra_row, 2, 3, {41, 42, 43}, cm::kLayoutLabels},
        {"extra row, 255 picks", s::menu_preset_extra_row, 255, 3, {41, 42, 43}, cm::kLayoutLabels},
        {"two rows without text", s::menu_preset_two_rows_no_text, 0, 2, {61, 62}, cm::kLayoutLabels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        builds_.clear();
        put8(s::battle_choice_three_lines, c.picks);
        put8(kProcess + cm::kPage, 3);
        const uint32_t sp = static_cast<uint32_t>(ctx()->r29);
        call(c.preset, {kProcess, kList});
        const Build& b = only_build();
        EXPECT_EQ(b.process, kProcess);
        EXPECT_EQ(b.list, kList);
        EXPECT_EQ(b.kind_index, 0u);
        EXPECT_EQ(b.layout, c.layout);
        EXPECT_EQ(b.rows, c.rows);
        EXPECT_EQ(b.labels, c.labels);
        EXPECT_EQ(static_cast<uint32_t>(ctx()->r29), sp);
        // Only the preset without text resets the page.
        EXPECT_EQ(get8(kProcess + cm::kPage), c.preset == s::menu_preset_two_rows_no_text ? 0u : 3u);
    }
}

TEST_F(MenuPresetsTest, CategoryRowsFollowTheFightersStates) {
    struct Case {
        const char* name;
        bool flag38, other_state;
        uint16_t power;
        int32_t rows;
        std::vector<uint8_t> labels;
    };
    const Case cases[] = {
        {"ready flag: last label alone", true, true, 500, 1, {55}},
        {"other's state: last two", false, true, 500, 2, {54, 55}},
        {"gauge 200: first three", false, false, 200, 3, {51, 52, 53}},
        {"gauge 199: first two", false, false, 199, 2, {51, 52}},
        {"gauge 0: first two", false, false, 0, 2, {51, 52}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        builds_.clear();
        put32(kOwn + rec::kFlags2, c.flag38 ? rec::kFlagBit31 : 0);
        put32(kOther + rec::kFlags, c.other_state ? 0x00080000u : 0);
        put16(kOwn + rec::kPower, c.power);
        call(s::menu_preset_by_state, {kProcess, kList});
        const Build& b = only_build();
        EXPECT_EQ(b.process, kProcess);
        EXPECT_EQ(b.list, kList);
        EXPECT_EQ(b.layout, cm::kLayoutLabels);
        EXPECT_EQ(b.rows, c.rows);
        EXPECT_EQ(b.labels, c.labels);
    }
}

TEST_F(MenuPresetsTest, ListPresetsTakeTheirListAndThePageRows) {
    struct Case {
        uint32_t preset, kind, table;
    };
    const Case cases[] = {
        {s::menu_preset_list_a, 2, sym::battle_core::battle_menu_choice_data},
        {s::menu_preset_list_b, 3, sym::battle_core::command_list_b},
        {s::menu_preset_list_c, 4, sym::battle_core::command_list_c},
    };
    struct Page {
        uint8_t entries;
        int8_t page;
        int32_t rows;
    };
    const Page pages[] = {{7, 2, 2}, {7, 1, 5}, {0, 1, 0}, {12, 3, 2}};
    for (const Case& c : cases) {
        for (const Page& p : pages) {
            SCOPED_TRACE(testing::Message()
                         << "kind " << c.kind << ", " << int(p.entries) << " entries, page " << int(p.page));
            builds_.clear();
            put8(c.table, p.entries);
            put8(kProcess + cm::kPage, static_cast<uint8_t>(p.page));
            call(c.preset, {kProcess, kList});
            const Build& b = only_build();
            EXPECT_EQ(b.list, kList);
            EXPECT_EQ(b.kind_index, 1u);
            EXPECT_EQ(b.layout, cm::kLayoutList);
            EXPECT_EQ(b.rows, p.rows);
            EXPECT_TRUE(b.labels.empty());
            EXPECT_EQ(get8(kProcess + cm::kListKind), c.kind);
            EXPECT_EQ(get32(kProcess + cm::kListTable), c.table);
            EXPECT_EQ(get8(kProcess + cm::kListEntries), p.entries);
        }
    }
}

TEST_F(MenuPresetsTest, RecordTests) {
    struct Case {
        const char* name;
        uint32_t own30, own38, other30;
        uint16_t power_max, power;
        uint8_t facing, open;
        int8_t page;
        uint32_t mask, full, at200, own_state, flag38, other_state;
    };
    const Case cases[] = {
        {"all clear", 0, 0, 0, 500, 100, 0, 0, 0, 2, 0, 0, 0, 0, 0},
        {"facing", 0, 0, 0, 500, 100, 1, 0, 0, 3, 0, 0, 0, 0, 0},
        {"facing, bit 7 set", 0x80, 0, 0, 500, 100, 1, 0, 0, 2, 0, 0, 0, 0, 0},
        {"ready flag", 0, 0x80000000u, 0, 500, 100, 1, 0, 0, 1, 0, 0, 0, 1, 0},
        {"full gauge, right open", 0, 0, 0, 300, 300, 0, 1, 0, 2, 1, 1, 0, 0, 0},
        {"full gauge, right closed", 0, 0, 0, 300, 300, 0, 2, 0, 2, 0, 1, 0, 0, 0},
        {"full gauge, negative page", 0, 0, 0, 300, 300, 0, 1, -1, 2, 0, 1, 0, 0, 0},
        {"gauge 199", 0, 0, 0, 500, 199, 0, 0, 0, 2, 0, 0, 0, 0, 0},
        {"own state 1", 0x00080000u, 0, 0, 500, 0, 0, 0, 0, 2, 0, 0, 1, 0, 0},
        {"own state 2", 0x00100000u, 0, 0, 500, 0, 0, 0, 0, 2, 0, 0, 1, 0, 0},
        {"neighbour bits only", 0x00260000u, 0x7FFFFFFFu, 0x00E7FFFFu, 500, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0},
        {"other state 3", 0, 0, 0x00180000u, 500, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put32(kOwn + rec::kFlags, c.own30);
        put32(kOwn + rec::kFlags2, c.own38);
        put32(kOther + rec::kFlags, c.other30);
        put16(kOwn + rec::kPowerMax, c.power_max);
        put16(kOwn + rec::kPower, c.power);
        put8(kProcess + cm::kFacing, c.facing);
        put8(kProcess + cm::kOpenChoices, c.open);
        put8(kProcess + cm::kPage, static_cast<uint8_t>(c.page));
        EXPECT_EQ(call(s::menu_pair_open_mask, {kProcess}), c.mask);
        EXPECT_EQ(call(s::menu_tier_full_test, {kProcess}), c.full);
        EXPECT_EQ(call(s::menu_tier_at_200, {kProcess}), c.at200);
        EXPECT_EQ(call(s::menu_own_state_test, {kProcess}), c.own_state);
        EXPECT_EQ(call(s::menu_own_flag38_test, {kProcess}), c.flag38);
        EXPECT_EQ(call(s::menu_other_state_test, {kProcess}), c.other_state);
    }
}

TEST_F(MenuPresetsTest, StartGateOpensOnceUntilCleared) {
    EXPECT_EQ(call(s::menu_start_gate), 1u);
    EXPECT_EQ(get8(s::menu_start_gate_byte), 1u);
    EXPECT_EQ(call(s::menu_start_gate), 0u);
    EXPECT_EQ(call(s::menu_start_gate), 0u);
    put8(s::menu_start_gate_byte, 0);
    EXPECT_EQ(call(s::menu_start_gate), 1u);
}

}  // namespace
