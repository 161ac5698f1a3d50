// The item message process: its waits, the window and lines it builds with
// the heal applied on opening, the hold, the end, and a whole run after a use.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "game/kit.h"
#include "items_fixture.h"

namespace items_test {
namespace {

constexpr uint32_t kLoadWait = sym::companion::item_message_load_wait;
constexpr uint32_t kMenuWait = sym::companion::item_message_menu_wait;
constexpr uint32_t kOpen = sym::companion::item_message_open;
constexpr uint32_t kHold = sym::companion::item_message_hold;
constexpr uint32_t kEnd = sym::companion::item_message_end;
constexpr uint32_t kTileCreate = sym::companion::item_message_tile_create;

struct Line {
    uint32_t slot, x, y, text;
    std::vector<uint32_t> words;  // the format words the line uses
};

class ItemMessageTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        tiles_ = &fake(kTileCreate).records_stack(1);
    }
    // The lines composed from call `first` on, with the given number of
    // format words of each.
    std::vector<Line> lines(size_t first, const std::vector<size_t>& words) const {
        std::vector<Line> out;
        for (size_t i = first; i < compose_->count(); i++) {
            const auto& c = compose_->call(i);
            const size_t n = i - first < words.size() ? words[i - first] : 0;
            out.push_back(
                {c.a[0], c.a[1], c.a[2], c.a[3], std::vector<uint32_t>(c.stack.begin(), c.stack.begin() + n)});
        }
        return out;
    }
    // The frame of item_message_open that builds the window.
    void open_now() {
        put8(kMessage + kOpenWait, 10);
        step(kOpen);
    }
    testkit::Fake* tiles_;
};

void PrintTo(const Line& l, std::ostream* os) {
    *os << "{slot " << l.slot << " at " << l.x << "," << l.y << " text 0x" << std::hex << l.text << std::dec
        << " words";
    for (uint32_t w : l.words) *os << " " << w;
    *os << "}";
}

bool operator==(const Line& a, const Line& b) {
    return a.slot == b.slot && a.x == b.x && a.y == b.y && a.text == b.text && a.words == b.words;
}

TEST_F(ItemMessageTest, WaitsForItsResourceThenForTheItemWindowToClose) {
    loaded_ = 0;
    step(kLoadWait);
    step(kLoadWait);
    EXPECT_EQ(goto_->count(), 0u);
    loaded_ = 1;
    step(kLoadWait);
    ASSERT_EQ(load_->count(), 3u);
    for (const auto& c : load_->calls()) {
        EXPECT_EQ(c.a[0], kMessage);
        EXPECT_EQ(c.a[1], 303u);
        EXPECT_EQ(c.a[2], 0u);
    }
    EXPECT_EQ(state(), kMenuWait);

    for (uint8_t phase : {0, 2, 3}) {
        put8(kPhase, phase);
        step(kMenuWait);
    }
    EXPECT_EQ(state(), kMenuWait);
    put8(kPhase, 1);
    step(kMenuWait);
    EXPECT_EQ(state(), kOpen);
}

TEST_F(ItemMessageTest, OpensTheWindowOnItsEleventhFrame) {
    auto& tiles = *tiles_;
    put16(kMessage + kHeal, 100);
    put16(kMessage + kHealItem, 1);
    for (int frame = 1; frame <= 10; frame++) step(kOpen);
    EXPECT_TRUE(call_log().empty());
    EXPECT_EQ(get16(kHealthNow), 900u);

    step(kOpen);
    EXPECT_EQ(get16(kHealthNow), 1000u);
    ASSERT_EQ(kind_->count(), 1u);
    EXPECT_EQ(kind_->call().a[0], 16u);
    ASSERT_EQ(tiles.count(), 14u);
    const uint32_t counter = tiles.call(0).stack[0];
    for (uint32_t i = 0; i < 14; i++) {
        SCOPED_TRACE(i);
        const auto& t = tiles.call(i);
        EXPECT_EQ(t.a[0], kMessage);
        EXPECT_EQ(t.a[1], 46 + 16 * i);
        EXPECT_EQ(t.a[2], 51u);
        EXPECT_EQ(t.a[3], i == 0 ? 0u : i == 13 ? 2u : 1u);
        EXPECT_EQ(t.stack[0], counter);
    }
    ASSERT_EQ(list_->count(), 1u);
    EXPECT_EQ(list_->call().a[0], kMessage);
    // The spawn, the tiles, the listing, then the lines.
    const auto& log = call_log();
    EXPECT_EQ(log.front(), sym::kind_slot_spawn);
    const auto listed = std::find(log.begin(), log.end(), sym::process_list_objects);
    EXPECT_EQ(std::count(log.begin(), listed, kTileCreate), 14);
    EXPECT_EQ(std::count(listed, log.end(), sym::text_slot_compose), 2);
    EXPECT_EQ(get32(kMessage + kCountdown), 60u);
    EXPECT_EQ(state(), kHold);
}

TEST_F(ItemMessageTest, LinesNameTheItemAndItsEffect) {
    struct Case {
        uint8_t selector;
        uint16_t item, heal, increase;
        std::vector<Line> expected;
        std::vector<size_t> words;
    };
    const uint32_t heal_name = sym::companion::item_text_heal_name;
    const Case cases[] = {
        {0,
         9,
         100,
         0,
         {{3, 58, 63, heal_name, {4, kNames + 0x90}}, {4, 58, 75, sym::companion::item_text_heal_amount, {4, 2, 100}}},
         {2, 3}},
        {0,
         4,
         0xFFFF,
         0,  // the restore has its own text
         {{3, 58, 63, heal_name, {4, kNames + 0x40}}, {4, 58, 75, sym::companion::item_text_heal_full, {4, 2, 0}}},
         {2, 3}},
        {0,
         12,
         0xFFFF,
         0,
         {{3, 58, 63, heal_name, {4, kNames + 0xC0}}, {4, 58, 75, sym::companion::item_text_heal_full, {4, 2, 0}}},
         {2, 3}},
        {1,
         0,
         0,
         17,
         {{3, 58, 63, sym::companion::item_text_offence_name, {4, kNames + 0x100}},
          {4, 58, 75, sym::companion::item_text_offence_raise, {4, 2, 17}}},
         {2, 3}},
        {2,
         0,
         0,
         20,
         {{3, 58, 63, sym::companion::item_text_defence_name, {4, kNames + 0x110}},
          {4, 58, 75, sym::companion::item_text_defence_raise, {4, 2, 20}}},
         {2, 3}},
        {3,
         0,
         0,
         16,
         {{3, 58, 63, sym::companion::item_text_reflex_name, {4, kNames + 0x120}},
          {4, 58, 75, sym::companion::item_text_reflex_raise, {4, 2, 16}}},
         {2, 3}},
        {4, 0, 0, 16, {}, {}},  // no such selector: no text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        const size_t first = compose_->count();
        put8(kMessage + kSelector, c.selector);
        put16(kMessage + kHealItem, c.item);
        put16(kMessage + kHeal, c.heal);
        put16(kMessage + kIncrease, c.increase);
        put16(kHealthNow, 900);
        open_now();
        EXPECT_EQ(lines(first, c.words), c.expected);
        if (c.selector != 0) {
            EXPECT_EQ(get16(kHealthNow), 900u);
        }
    }
}

TEST_F(ItemMessageTest, HealIsAppliedOnOpeningAndNeverPassesTheMaximum) {
    struct Case {
        uint16_t max, now, heal, after;
    };
    const Case cases[] = {
        {1000, 900, 100, 1000},   {1000, 100, 250, 350},  {1000, 1000, 0, 1000},
        {1000, 10, 0xFFFF, 1000}, {1000, 950, 100, 1000},  // more than is missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heal);
        put16(kHealthMax, c.max);
        put16(kHealthNow, c.now);
        put8(kMessage + kSelector, 0);
        put16(kMessage + kHealItem, c.heal == 0xFFFF ? 4 : 1);
        put16(kMessage + kHeal, c.heal);
        open_now();
        EXPECT_EQ(get16(kHealthNow), c.after);
    }
}

// The tile routine itself (not faked here).
using TileTest = ItemsTest;

TEST_F(TileTest, TileIsAFrameOfTheWindowImage) {
    constexpr uint32_t kImage = 0x80610000, kHeader = 0x80610100, kFrames = 0x80610200, kCounter = 0x80610300;
    put32(sym::model_table + 4 * 553, kImage);  // image 554
    put32(kImage, kHeader);
    put32(kImage + 4, kFrames);
    put16(kHeader, 0x0123);
    for (uint32_t f = 0; f < 3; f++) put32(kFrames + 4 * f, 0x09000100 + f);

    std::vector<uint8_t> block;
    auto& create = fake(sym::object_create_counted).does([&](uint8_t*, MipsContext* c) {
        block = get_bytes(get32(sym::companion::item_message_tile_descriptor + 0x0C), 0x34);
        put8(static_cast<uint32_t>(c->r6), get8(static_cast<uint32_t>(c->r6)) + 1);
        c->r2 = 0;
    });
    game::GuestCall c(rdram(), ctx());
    c.a(0, kMessage).a(1, 0xFFFFFFF6).a(2, 0x10033).a(3, 0x102);  // x -10, y 51, frame 2
    c.stack(4, kCounter).call(kTileCreate);

    ASSERT_EQ(create.count(), 1u);
    EXPECT_EQ(create.call().a[0], kMessage);
    EXPECT_EQ(create.call().a[1], sym::companion::item_message_tile_descriptor);
    EXPECT_EQ(create.call().a[2], kCounter);
    EXPECT_EQ(get8(kCounter), 1u);
    const std::vector<uint8_t> expected = {
        0xFF, 0xF6, 0x00, 0x33, 0x00, 0x10, 0x00, 0x30,  // x, y, width 16, height 48
        0xA0, 0xA0, 0xA0, 0xFF, 0x00, 0x00, 0x00, 0xFF,  // the two colours
        0x00, 0x66, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // flags, border
        0x01, 0x23, 0x00, 0x00, 0x09, 0x00, 0x01, 0x02,  // resource, frame 2's image
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
        0x00, 0x10, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00,  // tile 16 x 48, offsets 0
        0x00, 0x10, 0x00, 0x30,                          // size again
    };
    EXPECT_EQ(block, expected);
}

TEST_F(ItemMessageTest, HoldsTheMessageSixtyOneFramesThenClearsIt) {
    give_objects(14);
    put8(kPhase, 2);
    put32(kMessage + kCountdown, 60);
    for (int frame = 1; frame <= 61; frame++) step(kHold);
    EXPECT_TRUE(call_log().empty());

    step(kHold);
    const std::vector<Line> cleared = {{3, 0, 0, sym::companion::item_text_clear_line1, {}},
                                       {4, 0, 0, sym::companion::item_text_clear_line2, {}}};
    EXPECT_EQ(lines(0, {}), cleared);
    ASSERT_EQ(object_destroy_->count(), 14u);
    for (uint32_t i = 0; i < 14; i++) EXPECT_EQ(object_destroy_->call(i).a[0], kObjects + 0x40 * (13 - i));
    EXPECT_EQ(get32(kMessage + kCountdown), 5u);
    EXPECT_EQ(state(), kEnd);
}

TEST_F(ItemMessageTest, ClosesAtOnceWhenTheItemUseIsOver) {
    give_objects(14);
    put8(kPhase, 0);
    put32(kMessage + kCountdown, 60);
    step(kHold);
    EXPECT_EQ(object_destroy_->count(), 14u);
    EXPECT_EQ(state(), kEnd);
}

// With fewer tiles than the window has (the object pool ran out), only the
// tiles that exist are destroyed, never stale entries of the list.
TEST_F(ItemMessageTest, DestroysOnlyTheTilesThatExist) {
    give_objects(14);
    give_objects(9);
    put32(kMessage + kCountdown, 0xFFFFFFFF);
    step(kHold);
    ASSERT_EQ(object_destroy_->count(), 9u);
    for (uint32_t i = 0; i < 9; i++) EXPECT_EQ(object_destroy_->call(i).a[0], kObjects + 0x40 * (8 - i));
}

TEST_F(ItemMessageTest, EndsOnItsSeventhFrame) {
    put32(kMessage + kCountdown, 5);
    for (int frame = 1; frame <= 6; frame++) step(kEnd);
    EXPECT_TRUE(call_log().empty());
    step(kEnd);
    ASSERT_EQ(release_->count(), 1u);
    EXPECT_EQ(release_->call().a[0], 303u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kMessage);
    EXPECT_EQ(call_log().back(), sym::process_destroy);
}

// A health item used at 900 of 1000 (code 0x101 acts as code 1) heals 100
// when its message opens, and the process ends by itself.
TEST_F(ItemMessageTest, UseOfAHealthItemRunsToTheEnd) {
    destroy_->does([this](uint8_t*, MipsContext*) { put32(kMessage + kMainHandler, 0); });
    use(0x101);
    put32(kMessage + kMainHandler, kLoadWait);
    give_objects(14);
    put8(kPhase, 1);
    int frames = 0;
    while (state() != 0 && frames < 200) {
        if (state() == kHold) {
            EXPECT_EQ(get16(kHealthNow), 1000u);
        } else if (state() != kEnd) {
            EXPECT_EQ(get16(kHealthNow), 900u);
        }
        step(state());
        frames++;
    }
    EXPECT_EQ(frames, 1 + 1 + 11 + 62 + 7);
    EXPECT_EQ(get16(kHealthNow), 1000u);
    EXPECT_EQ(tiles_->count(), 14u);
    EXPECT_EQ(object_destroy_->count(), 14u);
    EXPECT_EQ(release_->count(), 1u);
}

}  // namespace
}  // namespace items_test
