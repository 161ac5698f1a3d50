// The learned-moves and item reward screens: the row timing and the A/Z
// hurry rule, the page change, the end wait and who reports the results
// over (the item screen when an item is won in the item game mode, else the
// moves screen, also when no process is free for the item screen), and the
// item window's build and removal, skipping pieces that were not made.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace bc = sym::battle_core;

inline constexpr uint32_t kProcess = 0x80600000, kParent = 0x80600400, kItemProcess = 0x80600800;
inline constexpr uint32_t kHeld = sym::pad_record + 2, kPressed = sym::pad_record + 4;
inline constexpr uint32_t kGainRecord = sym::battle::battle_hit_scratch;
inline constexpr uint32_t kGameMode = sym::game_state + 0x2C;
inline constexpr uint32_t kObjects = 0x80610000, kNames = 0x80620000;

class MovesScreen : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        text_ = &fake(sym::text_slot_compose).records_stack(3);
        bar_ = &fake(bc::results_image_create).records_stack(4);
        goto_ = &fake(sym::process_goto);
        child_ = &fake(sym::process_create_child).returns(kItemProcess);
        destroy_ = &fake(sym::process_destroy);
        object_destroy_ = &fake(sym::object_destroy);
        roll_ = &fake(sym::battle::battle_award_item).records_stack(1).returns(0);
        list_ = &fake(sym::process_list_objects).returns(7);
        window_ = &fake(sym::field::open_message_window).records_stack(8);
        name_ = &fake(sym::item_get_name).returns(kNames + 0x100);
        release_ = &fake(sym::resource_release);
        put32(kProcess + 0x0C, kParent);
        put32(kItemProcess + 0x0C, kParent);
        for (uint32_t i = 0; i < 7; i++) {
            const uint32_t object = kObjects + 0x100 * i;
            put32(sym::process_object_list + 4 * i, object);
            put32(object + 0x30, object + 0x80);  // slot record
        }
    }
    void handle(uint32_t handler, uint32_t process = kProcess) {
        args({process});
        run_at(handler);
    }
    uint32_t went_to() const { return goto_->calls().back().a[1]; }
    void learn(std::vector<uint8_t> moves) {
        for (size_t i = 0; i < moves.size(); i++) {
            put8(kGainRecord + i, moves[i]);
            // The move's record: its first word points to the name text.
            const uint32_t record = kNames + 0x20 * moves[i];
            put32(sym::battle_move_table + 28 * moves[i], record);
            put32(record, kNames + 0x1000 + moves[i]);
        }
        put8(kGainRecord + 0x20, static_cast<uint8_t>(moves.size()));
    }
    // Runs the list from its first row with no input; answers the frame of
    // each row's drawing, counted from the first frame of the delay.
    std::vector<uint32_t> row_frames() {
        std::vector<uint32_t> frames;
        uint32_t state = bc::result_moves_delay, frame = 0;
        put16(kProcess + 0xB0, 10);
        while (state != bc::result_moves_none && frame < 1000) {
            frame++;
            const size_t before = goto_->count();
            handle(state);
            if (state == bc::result_moves_list) frames.push_back(frame);
            if (goto_->count() != before) state = went_to();
        }
        return frames;
    }

    testkit::Fake *text_ = nullptr, *bar_ = nullptr, *goto_ = nullptr, *child_ = nullptr, *destroy_ = nullptr,
                  *object_destroy_ = nullptr, *roll_ = nullptr, *list_ = nullptr, *window_ = nullptr, *name_ = nullptr,
                  *release_ = nullptr;
};

TEST_F(MovesScreen, RowsComeTwelveFramesApartAndFiftyTwoAfterAPage) {
    learn({3, 9, 4, 1, 2, 7, 8});
    put16(kHeld, 0);
    put16(kPressed, 0);
    const std::vector<uint32_t> frames = row_frames();
    EXPECT_EQ(frames, (std::vector<uint32_t>{12, 24, 36, 48, 60, 112, 124}));
    EXPECT_EQ(get8(kProcess + 0xA9), 7u);
    EXPECT_EQ(get16(kProcess + 0xB0), 200u);
}

TEST_F(MovesScreen, RowShowsBarAndNameAndTheSixthStartsANewPage) {
    learn({3, 9, 4, 1, 2, 7});
    put16(kHeld, 0);
    put16(kPressed, 0);
    row_frames();
    ASSERT_EQ(bar_->count(), 6u);
    ASSERT_EQ(text_->count(), 6u + 5u);
    for (uint32_t k = 0; k < 6; k++) {
        const uint32_t r = k % 5;
        const auto& b = bar_->call(k);
        EXPECT_EQ((std::vector<uint32_t>{b.a[0], b.a[1], b.a[2], b.a[3], b.stack[0], b.stack[1], b.stack[2]}),
                  (std::vector<uint32_t>{kProcess, 40, 90 + 20 * r, 160, 160, 160, 23}));
    }
    const uint8_t moves[] = {3, 9, 4, 1, 2};
    for (uint32_t k = 0; k < 5; k++) {
        const auto& t = text_->call(k);
        EXPECT_EQ((std::vector<uint32_t>{t.a[0], t.a[1], t.a[2], t.a[3], t.stack[0], t.stack[1]}),
                  (std::vector<uint32_t>{k, 92, 93 + 20 * k, bc::moves_row_format, 4, kNames + 0x1000 + moves[k]}));
    }
    // The page is cleared from slot 4 down, with bars 6 down to 2.
    for (uint32_t s = 0; s < 5; s++) {
        const auto& t = text_->call(5 + s);
        EXPECT_EQ((std::vector<uint32_t>{t.a[0], t.a[1], t.a[2], t.a[3]}),
                  (std::vector<uint32_t>{4 - s, 0, 0, bc::moves_page_clear_text}));
        EXPECT_EQ(object_destroy_->call(s).a[0], kObjects + 0x100 * (6 - s));
    }
    const auto& sixth = text_->call(10);
    EXPECT_EQ((std::vector<uint32_t>{sixth.a[0], sixth.a[1], sixth.a[2], sixth.stack[1]}),
              (std::vector<uint32_t>{0, 92, 93, kNames + 0x1000 + 7}));
}

TEST_F(MovesScreen, AMissingBarIsNotDestroyedAtThePageChange) {
    learn({1, 2, 3, 4, 5, 6});
    list_->returns(5);  // band, header and three bars
    put8(kProcess + 0xA9, 4);
    put16(kProcess + 0xB0, 0);
    handle(bc::battle_moves_next_row);
    ASSERT_EQ(object_destroy_->count(), 3u);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(object_destroy_->call(i).a[0], kObjects + 0x100 * (4 - i));
    EXPECT_EQ(went_to(), bc::result_moves_list);
}

TEST_F(MovesScreen, HeldAOrZHurriesOnlyRowsOffTheFourthAPressAlwaysDoes) {
    learn({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    struct Case {
        uint8_t row;
        uint16_t held, pressed;
        bool advances;
    };
    const Case cases[] = {
        {1, 0x8000, 0, true},  {3, 0x2000, 0, true},  {0, 0x8000, 0, false},
        {4, 0x2000, 0, false}, {8, 0x8000, 0, false}, {0, 0, 0x8000, true},
        {4, 0, 0x2000, true},  {1, 0, 0x8000, false}, {2, 0x4000, 0x4000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << int(c.row) << " held " << c.held << " pressed " << c.pressed);
        put8(kProcess + 0xA9, c.row);
        put16(kProcess + 0xB0, 10);
        put16(kHeld, c.held);
        put16(kPressed, c.pressed);
        const size_t before = goto_->count();
        handle(bc::battle_moves_next_row);
        EXPECT_EQ(goto_->count() != before, c.advances);
        EXPECT_EQ(get8(kProcess + 0xA9), c.advances ? c.row + 1u : c.row);
        EXPECT_EQ(get16(kProcess + 0xB0), 9u);
    }
}

TEST_F(MovesScreen, NoLearnedMoveEndsOnTheFirstFrame) {
    learn({});
    put16(kGameMode, 3);
    put16(kPressed, 0);
    args({kProcess});
    run_at(bc::result_moves_caption_start);
    EXPECT_EQ(went_to(), bc::result_moves_none);
    EXPECT_EQ(bar_->count(), 0u);
    handle(bc::result_moves_none);
    EXPECT_EQ(get8(kParent + 0xB3), 1u);
    ASSERT_EQ(destroy_->count(), 1u);
}

TEST_F(MovesScreen, EndWaitsThenReportsOrStartsTheItemScreen) {
    struct Case {
        uint16_t mode;
        uint32_t item, child;
        bool rolled, item_screen, done;
    };
    const Case cases[] = {
        {5, 12, kItemProcess, true, true, false},   // item won: the item screen ends the chain
        {5, 0, kItemProcess, true, false, true},    // nothing won
        {5, 12, 0, true, false, true},              // no free process: reported over at once
        {3, 12, kItemProcess, false, false, true},  // the battle overlay rolls its own item
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " item " << c.item << " child " << c.child);
        put16(kGameMode, c.mode);
        roll_->returns(c.item);
        child_->returns(c.child);
        put8(kParent + 0xB3, 0);
        put8(kItemProcess + 0xA1, 0);
        const size_t rolls = roll_->count(), children = child_->count(), destroyed = destroy_->count();
        const size_t texts = text_->count();
        put16(kProcess + 0xB0, 200);
        put16(kPressed, 0);
        for (int i = 0; i < 200; i++) handle(bc::result_moves_none);
        EXPECT_EQ(destroy_->count(), destroyed);  // still waiting
        handle(bc::result_moves_none);
        ASSERT_EQ(destroy_->count(), destroyed + 1);
        EXPECT_EQ(destroy_->calls().back().a[0], kProcess);
        ASSERT_EQ(text_->count(), texts + 5);
        for (uint32_t s = 0; s < 5; s++) {
            const auto& t = text_->call(texts + s);
            EXPECT_EQ((std::vector<uint32_t>{t.a[0], t.a[1], t.a[2], t.a[3]}),
                      (std::vector<uint32_t>{s, 0, 0, bc::moves_end_clear_text}));
        }
        EXPECT_EQ(roll_->count(), rolls + (c.rolled ? 1 : 0));
        if (c.rolled) {
            const auto& r = roll_->calls().back();
            EXPECT_EQ((std::vector<float>{r.f12, r.f14}), (std::vector<float>{0.0f, 0.0f}));
            EXPECT_EQ((std::vector<uint32_t>{r.a[2], r.a[3], r.stack[0]}), (std::vector<uint32_t>{0, 0, 0}));
        }
        const bool made = c.rolled && c.item != 0;
        EXPECT_EQ(child_->count(), children + (made ? 1 : 0));
        if (made) {
            EXPECT_EQ(child_->calls().back().a[0], kParent);
            EXPECT_EQ(child_->calls().back().a[1], bc::battle_item_reward_descriptor);
        }
        EXPECT_EQ(get8(kItemProcess + 0xA1), c.item_screen ? c.item : 0u);
        EXPECT_EQ(get8(kParent + 0xB3), c.done ? 1u : 0u);
    }
}

TEST_F(MovesScreen, EndHurriesOnANewPressOfAOrZ) {
    put16(kGameMode, 3);
    put16(kProcess + 0xB0, 200);
    put16(kPressed, 0x2000);
    handle(bc::result_moves_none);
    EXPECT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(get8(kParent + 0xB3), 1u);
}

TEST_F(MovesScreen, ItemScreenShowsTheNameInAWindowAndEndsTheChain) {
    put8(kItemProcess + 0xA1, 21);
    put8(kParent + 0xB3, 0);
    list_->returns(3);
    handle(bc::item_message_start, kItemProcess);
    EXPECT_EQ(name_->call().a[0], 21u);
    ASSERT_EQ(text_->count(), 1u);
    const auto& t = text_->call(0);
    EXPECT_EQ((std::vector<uint32_t>{t.a[0], t.a[1], t.a[2], t.a[3], t.stack[0], t.stack[1], t.stack[2]}),
              (std::vector<uint32_t>{0, 0x486, 176, bc::item_reward_format, 4, 0, kNames + 0x100}));
    ASSERT_EQ(window_->count(), 3u);
    const std::vector<std::vector<uint32_t>> pieces = {{0x66, 80, 16}, {0x76, 96, 128}, {0x66, 224, 16}};
    for (uint32_t i = 0; i < 3; i++) {
        const auto& w = window_->call(i);
        EXPECT_EQ(w.a[0], kItemProcess);
        EXPECT_EQ((std::vector<uint32_t>{w.a[2], w.a[3], w.stack[0], w.stack[1], w.stack[2], w.stack[3], w.stack[4],
                                         w.stack[5], w.stack[6], w.stack[7]}),
                  (std::vector<uint32_t>{pieces[i][0], pieces[i][1], 166, pieces[i][2], 32, 0, 0, 255, 203, i}));
        const uint32_t slot = kObjects + 0x100 * i + 0x80;
        EXPECT_EQ((std::vector<uint32_t>{get8(slot + 8), get8(slot + 9), get8(slot + 10), get8(slot + 12),
                                         get8(slot + 13), get8(slot + 14)}),
                  (std::vector<uint32_t>{192, 192, 192, 0, 0, 0}));
    }
    EXPECT_EQ(went_to(), bc::battle_item_reward_close);
    // Shown for 62 frames, then the text and the window go.
    for (int f = 0; f < 61; f++) handle(bc::battle_item_reward_close, kItemProcess);
    EXPECT_EQ(object_destroy_->count(), 0u);
    handle(bc::battle_item_reward_close, kItemProcess);
    ASSERT_EQ(object_destroy_->count(), 3u);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(object_destroy_->call(i).a[0], kObjects + 0x100 * (2 - i));
    EXPECT_EQ(text_->calls().back().a[3], bc::item_reward_clear_text);
    EXPECT_EQ(went_to(), bc::battle_item_reward_end);
    // Seven frames later the results are over.
    for (int f = 0; f < 6; f++) handle(bc::battle_item_reward_end, kItemProcess);
    EXPECT_EQ(get8(kParent + 0xB3), 0u);
    handle(bc::battle_item_reward_end, kItemProcess);
    EXPECT_EQ(get8(kParent + 0xB3), 1u);
    EXPECT_EQ(release_->call().a[0], 0xC1u);
    EXPECT_EQ(destroy_->call().a[0], kItemProcess);
}

TEST_F(MovesScreen, ItemWindowPiecesThatWereNotMadeAreSkipped) {
    list_->returns(1);
    const uint32_t missing = kObjects + 0x100 + 0x80;
    put8(missing + 8, 7);
    handle(bc::item_message_start, kItemProcess);
    EXPECT_EQ(get8(missing + 8), 7u);
    put16(kItemProcess + 0xB0, static_cast<uint16_t>(-1));
    handle(bc::battle_item_reward_close, kItemProcess);
    ASSERT_EQ(object_destroy_->count(), 1u);
    EXPECT_EQ(object_destroy_->call().a[0], kObjects);
}

}  // namespace
