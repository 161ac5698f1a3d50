// The command menu's panels: where the bars, labels and cursor marks of each
// layout go, the rows of a list page and of the ready-made sequences with
// their hidden row holders, the dimming of closed choices and disabled rows,
// the rows of a page, and the text length.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "battle/command_menu/command_menu.h"
#include "boot/process/display_object.h"
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace cm = game::battle::command_menu;
namespace obj = game::boot::display_object;
namespace s = sym::battle;

constexpr uint32_t kProcess = 0x80300000;
constexpr uint32_t kList = 0x80301000;
constexpr uint32_t kObjects = 0x80302000, kObjectSize = 0x40;
constexpr uint32_t kSlots = 0x80304000, kSlotSize = 0x10;
constexpr uint32_t kRecord = 0x80305000;
constexpr uint32_t kTable = 0x80306000;
constexpr uint32_t kMoveRows = 0x80307000, kNames = 0x80308000;
constexpr uint32_t kLabels = 0x80309000;

// A sprite as ui_sprite_create made it.
struct Made {
    uint32_t flags;
    int32_t x, y;
    uint32_t width, height, image, sub;
};

class MenuPanelTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        made_.clear();
        colours_.clear();
        objects_ = 0;
        // The window routines: each sprite is a new object of the process,
        // chained after the last, with its place and size in its slot record.
        fake(sym::ui_sprite_create).records_stack(8).does([this](uint8_t*, MipsContext* c) {
            const uint32_t sp = static_cast<uint32_t>(c->r29);
            Made m{static_cast<uint32_t>(c->r6) & 0xFFFF,
                   static_cast<int32_t>(c->r7),
                   static_cast<int32_t>(get32(sp + 0x10)),
                   get32(sp + 0x14),
                   get32(sp + 0x18),
                   get32(sp + 0x28),
                   get32(sp + 0x2C)};
            made_.push_back(m);
            add_object(static_cast<int16_t>(m.x), static_cast<int16_t>(m.width));
            c->r2 = 0;  // made and counted
        });
        fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) { c->r2 = objects_; });
        fake(sym::object_set_palette_colors).does([this](uint8_t*, MipsContext* c) {
            colours_.push_back(
                {static_cast<uint32_t>(c->r4), {static_cast<uint32_t>(c->r5), static_cast<uint32_t>(c->r6)}});
        });
        fake(sym::object_set_palette_color).does([this](uint8_t*, MipsContext* c) {
            colours_.push_back({static_cast<uint32_t>(c->r4), {static_cast<uint32_t>(c->r5)}});
        });
        put_bytes(s::menu_bar_kinds, {1, 2});
        put32(kProcess + cm::kRecord, kRecord);
    }

    // An object of the process (the cursor marks, say) with its slot record.
    uint32_t add_object(int16_t x, int16_t width) {
        const uint32_t o = kObjects + kObjectSize * objects_, slot = kSlots + kSlotSize * objects_;
        put32(o + obj::slot, slot);
        put32(o + obj::process_next, 0);
        put8(o + obj::shown, 1);
        put16(slot + 0x00, static_cast<uint16_t>(x));
        put16(slot + 0x04, static_cast<uint16_t>(width));
        if (objects_ > 0) put32(kObjects + kObjectSize * (objects_ - 1) + obj::process_next, o);
        put32(kList + 4 * objects_, o);
        objects_++;
        return o;
    }
    uint32_t object(uint32_t n) const { return kObjects + kObjectSize * n; }
    int16_t slot_x(uint32_t n) const { return static_cast<int16_t>(get16(kSlots + kSlotSize * n)); }

    void panel(int8_t count, int8_t side) {
        put8(kProcess + cm::kNewRows, static_cast<uint8_t>(count));
        put8(kProcess + cm::kSlide, static_cast<uint8_t>(side));
    }
    void build(uint32_t labels, uint32_t kind_index, uint32_t layout) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, kProcess).a(1, kList).a(2, labels).a(3, kind_index).stack(4, layout);
        c.call(s::menu_panel_build);
    }
    // The colours last given to an object, or empty.
    std::vector<uint32_t> colours_of(uint32_t o) const {
        std::vector<uint32_t> r;
        for (const auto& [who, c] : colours_) {
            if (who == o) r = c;
        }
        return r;
    }
    // A list table of n entries: entry k's enabled byte and the name "k..."
    // of `len` bytes reached through the move row.
    void list_table(uint32_t n, const std::vector<uint8_t>& enabled, uint32_t len = 6) {
        put8(kTable, static_cast<uint8_t>(n));
        for (uint32_t k = 0; k < n; k++) {
            const uint32_t entry = kTable + 4 + 8 * k, row = kMoveRows + 0x20 * k, name = kNames + 0x20 * k;
            put8(entry, k < enabled.size() ? enabled[k] : 1);
            put32(entry + 4, row);
            put32(row, row + 0x10);
            put32(row + 0x10, name);
            for (uint32_t b = 0; b < len; b++) put8(name + b, static_cast<uint8_t>(0x41 + b));
            put8(name + len, 0);
        }
        put32(kProcess + cm::kListTable, kTable);
        put8(kProcess + cm::kListEntries, static_cast<uint8_t>(n));
    }
    uint32_t row(uint32_t i, uint32_t field) const { return cm::row_address(i) + field; }

    std::vector<Made> made_;
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> colours_;
    uint32_t objects_ = 0;
};

TEST_F(MenuPanelTest, VerticalPanelsStandCentredAndSlideInFromTheSide) {
    struct Case {
        int8_t count, side;
        uint32_t kind_index;
        std::vector<int32_t> tops;
        int32_t centre;
    };
    const Case cases[] = {
        {2, 0, 0, {113, 131}, 160},  {3, 0, 0, {104, 122, 140}, 160}, {5, 0, 0, {86, 104, 122, 140, 158}, 160},
        {2, 1, 0, {113, 131}, -120}, {2, -1, 1, {113, 131}, 440},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << int(c.count) << " side " << int(c.side));
        TearDown();
        SetUp();
        add_object(0, 32);  // the two cursor marks
        add_object(0, 33);
        put_bytes(kLabels, {11, 12, 13, 14, 15});
        put8(row(4, cm::menu_row::enabled), 0);
        panel(c.count, c.side);
        build(kLabels, c.kind_index, cm::kLayoutLabels);

        const size_t n = static_cast<size_t>(c.count);
        ASSERT_EQ(made_.size(), 2 * n);
        const bool wide = c.kind_index == 1;
        for (size_t i = 0; i < n; i++) {
            const Made& bar = made_[i];
            const Made& label = made_[n + i];
            EXPECT_EQ(bar.y, c.tops[i]);
            EXPECT_EQ(bar.x + static_cast<int32_t>(bar.width) / 2, c.centre);
            EXPECT_EQ(bar.flags, wide ? 0xE6u : 0x66u);
            EXPECT_EQ(bar.sub, wide ? 2u : 1u);
            EXPECT_EQ(bar.height, 16u);
            EXPECT_EQ(bar.image, 544u);
            EXPECT_EQ(label.y, c.tops[i]);
            EXPECT_EQ(label.x + 52, c.centre);
            EXPECT_EQ(label.width, 104u);
            EXPECT_EQ(label.flags, 0x26u);
            EXPECT_EQ(label.sub, 11u + i);
            EXPECT_EQ(colours_of(object(2 + i)), (std::vector<uint32_t>{8, 9}));
            EXPECT_EQ(colours_of(object(2 + n + i)), (std::vector<uint32_t>{2}));
        }
        // Every row is enabled again by the build.
        for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(get8(row(i, cm::menu_row::enabled)), 1u);
        EXPECT_EQ(get32(s::menu_new_bars), kList + 4 * 2);
        EXPECT_EQ(get32(s::menu_new_labels), kList + 4 * (2 + n));
        // Marks centred on 80 and 240 (widths 32 and 33).
        EXPECT_EQ(slot_x(0), 64);
        EXPECT_EQ(slot_x(1), 224);
    }
}

TEST_F(MenuPanelTest, PairLayoutDimsTheClosedChoices) {
    for (uint32_t open = 0; open < 4; open++) {
        SCOPED_TRACE(testing::Message() << "open " << open);
        TearDown();
        SetUp();
        add_object(0, 16);
        add_object(0, 16);
        put_bytes(kLabels, {7, 8});
        put8(kProcess + cm::kOpenChoices, static_cast<uint8_t>(open));
        panel(2, 0);
        build(kLabels, 0, cm::kLayoutPair);

        ASSERT_EQ(made_.size(), 4u);
        EXPECT_EQ(made_[0].x, -70 + 96);
        EXPECT_EQ(made_[1].x, 70 + 96);
        EXPECT_EQ(made_[0].y, 122);
        EXPECT_EQ(made_[2].x, -70 + 108);
        EXPECT_EQ(made_[3].x, 70 + 108);
        EXPECT_EQ(made_[3].sub, 8u);
        const bool left = (open & 2) != 0, right = (open & 1) != 0;
        EXPECT_EQ(colours_of(object(2)), (left ? std::vector<uint32_t>{1, 7} : std::vector<uint32_t>{8, 9}));
        EXPECT_EQ(colours_of(object(3)), (right ? std::vector<uint32_t>{1, 7} : std::vector<uint32_t>{8, 9}));
        EXPECT_EQ(colours_of(object(4)), (left ? std::vector<uint32_t>{1} : std::vector<uint32_t>{2}));
        EXPECT_EQ(colours_of(object(5)), (right ? std::vector<uint32_t>{1} : std::vector<uint32_t>{2}));
        EXPECT_EQ(slot_x(0), 160 - 11 - 8);
        EXPECT_EQ(slot_x(1), 160 + 12 - 8);
    }
}

TEST_F(MenuPanelTest, ListPageRowsCarryTheEntriesAndHiddenHolders) {
    add_object(0, 20);
    add_object(0, 20);
    // 12 entries, the last page (3) holds entries 10 and 11; entry 11 is disabled.
    list_table(12, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}, 7);
    put8(kProcess + cm::kPage, 3);
    panel(2, -1);
    build(0, 1, cm::kLayoutList);

    ASSERT_EQ(made_.size(), 4u);
    for (uint32_t i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(get32(row(i, cm::menu_row::text)), kNames + 0x20 * (10 + i));
        EXPECT_EQ(static_cast<int16_t>(get16(row(i, cm::menu_row::x))), 440);
        EXPECT_EQ(static_cast<int16_t>(get16(row(i, cm::menu_row::y))), 133 - 18 + 18 * static_cast<int32_t>(i));
        const Made& holder = made_[2 + i];
        EXPECT_EQ(holder.x, 440);
        EXPECT_EQ(holder.y, 115 + 18 * static_cast<int32_t>(i));
        EXPECT_EQ(holder.width, 24u);  // 8 x (7 / 2)
        EXPECT_EQ(holder.sub, 3u);
        EXPECT_EQ(get8(object(4 + i) + obj::shown), 0u);
    }
    EXPECT_EQ(get8(row(0, cm::menu_row::enabled)), 1u);
    EXPECT_EQ(get8(row(1, cm::menu_row::enabled)), 0u);
    // Only the disabled row's bar is dimmed; the marks stay shown.
    EXPECT_EQ(colours_of(object(2)), (std::vector<uint32_t>{8, 9}));
    EXPECT_EQ(colours_of(object(3)), (std::vector<uint32_t>{2, 14}));
    EXPECT_EQ(get8(object(0) + obj::shown), 1u);
    EXPECT_EQ(slot_x(0), 160 - 120 - 10);
    EXPECT_EQ(slot_x(1), 160 + 120 - 10);
    // Rows past the count stay enabled.
    for (uint32_t i = 2; i < 5; i++) EXPECT_EQ(get8(row(i, cm::menu_row::enabled)), 1u);
}

TEST_F(MenuPanelTest, PageRowCountsFiveAPageUpToNinePages) {
    struct Case {
        uint8_t entries;
        int8_t page;
        uint32_t rows;
    };
    const Case cases[] = {
        {12, 1, 5}, {12, 2, 5},  {12, 3, 2},  {12, 4, 0},  // pages of 5, 5 and 2
        {0, 1, 0},                                         // an empty list's one page has no rows
        {7, 2, 2},  {7, 1, 5},   {45, 9, 5},  {45, 8, 5},   {5, 1, 5},     {5, 2, 0}, {200, 9, 5},  // pages stop at 9
        {12, 0, 0}, {12, -1, 0}, {45, 10, 0}, {45, 127, 0}, {45, -128, 0},                          // no such page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.entries) << " entries, page " << int(c.page));
        put8(kProcess + cm::kListEntries, c.entries);
        put8(kProcess + cm::kPage, static_cast<uint8_t>(c.page));
        EXPECT_EQ(call(s::menu_page_row_count, {kProcess}), c.rows);
    }
}

TEST_F(MenuPanelTest, ListRowsBelowPageOneAreNotBuilt) {
    list_table(12, {});
    for (int8_t page : {0, -1}) {
        SCOPED_TRACE(int(page));
        put8(kProcess + cm::kPage, static_cast<uint8_t>(page));
        put8(kProcess + cm::kNewRows, 5);
        const auto before = snapshot({{s::menu_rows, s::menu_rows + 64}});
        call(s::menu_list_rows_create, {kProcess, kList});
        EXPECT_TRUE(made_.empty());
        expect_only_changed(before, {});
    }
}

TEST_F(MenuPanelTest, AHolderThatIsNotMadeLeavesTheListedObjectsShown) {
    add_object(0, 20);
    // A stale entry after the listed objects, as a longer list left it.
    put32(kList + 4, object(5));
    put8(object(5) + obj::shown, 1);
    fake(sym::ui_sprite_create).returns(1);  // nothing made
    list_table(3, {});
    put8(kProcess + cm::kPage, 1);
    put8(kProcess + cm::kNewRows, 1);
    call(s::menu_list_rows_create, {kProcess, kList});
    EXPECT_EQ(get8(object(5) + obj::shown), 1u);
    EXPECT_EQ(get8(object(0) + obj::shown), 1u);
    EXPECT_EQ(get32(row(0, cm::menu_row::text)), kNames);
}

TEST_F(MenuPanelTest, AnEmptyListPageBuildsNoRows) {
    add_object(0, 20);
    add_object(0, 20);
    list_table(0, {});
    put8(kProcess + cm::kPage, 1);
    panel(0, 0);
    build(0, 1, cm::kLayoutList);
    EXPECT_TRUE(made_.empty());
    EXPECT_TRUE(colours_.empty());
    EXPECT_EQ(get32(s::menu_new_bars), kList + 8);
    EXPECT_EQ(get32(s::menu_new_labels), kList + 8);
}

TEST_F(MenuPanelTest, SequenceRowsTakeTheFirstTwoTextsThenBuiltOnes) {
    add_object(0, 20);
    add_object(0, 20);
    std::vector<std::string> log;
    auto& tier =
        fake(sym::battle_core::combatant_tier_level_set).does([&](uint8_t*, MipsContext*) { log.push_back("tier"); });
    auto& usable = fake(sym::chain_can_start).does([&](uint8_t*, MipsContext* c) {
        log.push_back("usable " + std::to_string(c->r5));
        c->r2 = c->r5 == 3 ? 0 : 1;  // sequence 3 cannot be used
    });
    auto& text = fake(sym::chain_slot_symbols_build).does([&](uint8_t*, MipsContext* c) {
        log.push_back("text " + std::to_string(c->r4));
        c->r2 = 0x80310000 + 6 * static_cast<uint32_t>(c->r4);
    });
    panel(5, 0);
    build(0, 1, cm::kLayoutSequence);

    EXPECT_EQ(tier.call().a[0], kRecord);
    EXPECT_EQ(usable.call(4).a[0], kRecord);
    EXPECT_EQ(text.call(0).a[1], kRecord);
    EXPECT_EQ(log, (std::vector<std::string>{"tier", "usable 0", "usable 1", "usable 2", "text 0", "usable 3", "text 1",
                                             "usable 4", "text 2"}));
    EXPECT_EQ(get32(row(0, cm::menu_row::text)), s::menu_sequence_text_first);
    EXPECT_EQ(get32(row(1, cm::menu_row::text)), s::menu_sequence_text_second);
    EXPECT_EQ(get32(row(2, cm::menu_row::text)), 0x80310000u);
    EXPECT_EQ(get32(row(4, cm::menu_row::text)), 0x80310000u + 12);
    ASSERT_EQ(made_.size(), 10u);
    for (uint32_t i = 0; i < 5; i++) {
        EXPECT_EQ(made_[5 + i].width, 16u);
        EXPECT_EQ(made_[5 + i].y, 88 + 18 * static_cast<int32_t>(i));
        EXPECT_EQ(get8(object(7 + i) + obj::shown), 0u);
        EXPECT_EQ(get8(row(i, cm::menu_row::enabled)), i == 3 ? 0u : 1u);
    }
    EXPECT_EQ(colours_of(object(2 + 3)), (std::vector<uint32_t>{2, 14}));
    EXPECT_EQ(colours_of(object(2 + 4)), (std::vector<uint32_t>{8, 9}));
}

TEST_F(MenuPanelTest, BarOfAnUnknownKindIsNotMade) {
    for (uint32_t kind : {0u, 3u, 255u}) {
        SCOPED_TRACE(kind);
        game::GuestCall c(rdram(), ctx());
        c.a(0, kProcess).a(1, kList).a(2, kind).a(3, 0).stack(4, 0).stack(5, 8).stack(6, 9);
        c.call(s::menu_bar_create);
        EXPECT_EQ(c.v0(), 0u);
    }
    EXPECT_TRUE(made_.empty());
    EXPECT_TRUE(colours_.empty());
    // A known kind returns the new bar.
    add_object(0, 8);
    game::GuestCall c(rdram(), ctx());
    c.a(0, kProcess).a(1, kList).a(2, 2).a(3, 0xFFF6).stack(4, 0xFFFFFFF0).stack(5, 8).stack(6, 9);
    c.call(s::menu_bar_create);
    EXPECT_EQ(c.v0(), object(1));
    ASSERT_EQ(made_.size(), 1u);
    EXPECT_EQ(made_[0].x, -10 + 32);
    EXPECT_EQ(made_[0].y, -16 + 122);
}

TEST_F(MenuPanelTest, TextLengthCountsBytesBeforeTheZero) {
    const std::pair<std::vector<uint8_t>, uint32_t> cases[] = {
        {{0}, 0}, {{0x82, 0xA0, 0}, 2}, {{1, 2, 3, 4, 5, 0, 7}, 5}};
    for (const auto& [bytes, n] : cases) {
        put_bytes(kNames + 1, bytes);  // an unaligned start
        EXPECT_EQ(call(s::battle_text_length, {kNames + 1}), n);
    }
}

}  // namespace
