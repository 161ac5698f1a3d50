// The save screen from its reset to its result, the list cursor, the
// pak-number wrappers, the entry getters and the directory clearing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "screen_fixture.h"

namespace {

using save_screen_test::Entry;
using save_screen_test::kA;
using save_screen_test::kDown;
using save_screen_test::kUp;

class SaveScreenTest : public save_screen_test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        fake_windows();
        // The pak's directory: slot 0 holds a game, slots 1-3 are empty.
        header_read->does([this](uint8_t*, MipsContext* c) {
            put_entry(static_cast<uint32_t>(c->r5), 0, Entry{1, 1, 3, 9, 0x0203, 1, 0});
            c->r2 = 0;
        });
        put16(sym::player_attributes + 0x48, 0x0107);
        put16(sym::game_state + 0x0A, 0x0105);
        put16(sym::game_state + 0x08, 0x1203);
        put8(sym::game_state + 0x1D, 2);
    }
};

struct SaveCase {
    const char* name;
    bool battle_save;
    uint32_t save_status, write_status;
    uint8_t area;  // expected area byte of the saved entry
};

TEST_F(SaveScreenTest, SaveRunsFromResetToItsResult) {
    const SaveCase cases[] = {
        {"field save", false, 0, 0, 4},
        {"battle save", true, 0, 0, 255},
        {"slot write fails", false, 10, 0, 0},
        {"header write fails", false, 0, 7, 4},
    };
    for (const SaveCase& t : cases) {
        SCOPED_TRACE(t.name);
        TearDown();
        SetUp();
        slot_save->returns(t.save_status);
        header_write->returns(t.write_status);
        put8(sym::game_state, 1);
        call(sym::save_screen_reset);
        EXPECT_EQ(get8(sym::game_state), 0u);
        EXPECT_EQ(get8(sym::pak_select), 1u);
        EXPECT_EQ(open->call().a[0], sym::save_open_text);
        EXPECT_EQ(list_window->call(0).a[1], 255u);  // an empty list
        if (t.battle_save) put8(sym::game_state, 1);

        EXPECT_EQ(frame(sym::save_screen_open), 0u);  // reads pak 1's directory
        ASSERT_EQ(header_read->count(), 1u);
        EXPECT_EQ(header_read->call().a[0], 0u);
        EXPECT_EQ(header_read->call().a[1], sym::pak_directory_a);
        EXPECT_EQ(list_window->call(1).a[1], 0u);
        press(0, 0, kDown);
        EXPECT_EQ(frame(sym::save_screen_open), 0u);  // highlight moves to slot 1
        EXPECT_EQ(highlight->calls().back().a[1], 1u);
        press(0, kA);
        EXPECT_EQ(frame(sym::save_screen_open), 0u);  // confirm
        EXPECT_EQ(frame(sym::save_screen_open), 0u);  // save
        ASSERT_EQ(slot_save->count(), 1u);
        EXPECT_EQ(slot_save->call().a[0], 0u);
        EXPECT_EQ(slot_save->call().a[1], 1u);
        EXPECT_EQ(rumble->count(), 0u);
        EXPECT_EQ(frame(sym::save_screen_open), 1u);
        EXPECT_EQ(rumble->count(), 1u);
        EXPECT_EQ(repeat_reset->count(), 1u);

        const bool saved = t.save_status == 0;
        const bool ok = saved && t.write_status == 0;
        const std::vector<uint32_t> said_expected = {sym::save_confirm_text,
                                                     ok ? sym::save_done_text : sym::save_failed_text};
        EXPECT_EQ(said(), said_expected);
        EXPECT_EQ(header_write->count(), saved ? 1u : 0u);
        const std::vector<uint8_t> entry = get_bytes(sym::pak_directory_a + 8, 8);
        if (saved) {
            EXPECT_EQ(entry, (std::vector<uint8_t>{1, 1, t.area, 7, 0x01, 0x05, 3, 2}));
        } else {
            EXPECT_EQ(entry, std::vector<uint8_t>(8, 0));
        }
        // The list is redrawn from the view's first entry only after a good save.
        EXPECT_EQ(list_window->count(), ok ? 3u : 2u);
        if (ok) {
            EXPECT_EQ(list_window->call(2).a[2], sym::pak_directory_a);
        }
    }
}

TEST_F(SaveScreenTest, AnswersAtTheOpeningMessageAndWaiting) {
    call(sym::save_screen_reset);
    // Answer 1 keeps the screen at its first phase without reading the pak.
    set_choice(1);
    EXPECT_EQ(frame(sym::save_screen_open), 0u);
    EXPECT_EQ(header_read->count(), 0u);
    EXPECT_EQ(get8(sym::screen_phase), 0u);
    // While a message runs, nothing happens.
    set_choice(2);
    idle->returns(0);
    EXPECT_EQ(frame(sym::save_screen_open), 0u);
    EXPECT_EQ(get8(sym::screen_phase), 0u);
    // Answer 2 leaves without reading: 1 at the next idle frame.
    idle->returns(1);
    EXPECT_EQ(frame(sym::save_screen_open), 0u);
    EXPECT_EQ(frame(sym::save_screen_open), 1u);
    EXPECT_EQ(header_read->count(), 0u);
    EXPECT_EQ(slot_save->count(), 0u);
}

TEST_F(SaveScreenTest, RunningScrollHoldsThePhase) {
    call(sym::save_screen_reset);
    put8(sym::list_busy_a, 1);
    scroll_step->returns(0);
    EXPECT_EQ(frame(sym::save_screen_open), 0u);
    EXPECT_EQ(get8(sym::list_busy_a), 1u);
    scroll_step->returns(1);
    EXPECT_EQ(frame(sym::save_screen_open), 0u);
    EXPECT_EQ(get8(sym::list_busy_a), 0u);
    EXPECT_EQ(dim_all->count(), 2u);
    EXPECT_EQ(header_read->count(), 0u);
}

struct MoveCase {
    uint8_t cursor, row;
    uint16_t stick;
    uint8_t cursor_after, row_after;
    int scroll_direction;  // -1: no scroll
    uint32_t scroll_entry;
};

TEST_F(SaveScreenTest, CursorMovesTheHighlightOrScrollsTheView) {
    constexpr uint32_t kDir = 0x80310000;
    const MoveCase cases[] = {
        {1, 1, kUp, 0, 0, -1, 0},          // lower row: the highlight moves up
        {1, 0, kUp, 0, 0, 1, 0},           // upper row: the view scrolls up
        {0, 0, kUp, 0, 0, -1, 0},          // first entry
        {2, 0, kDown, 3, 1, -1, 0},        // upper row: the highlight moves down
        {2, 1, kDown, 3, 1, 0, 3},         // lower row: the view scrolls down
        {3, 1, kDown, 3, 1, -1, 0},        // last entry
        {2, 1, kUp | kDown, 2, 1, -1, 0},  // up, then down again on the same call
    };
    for (int side = 0; side < 2; side++) {
        const uint32_t cursor = side ? sym::list_cursor_b : sym::list_cursor_a;
        const uint32_t row = side ? sym::list_row_b : sym::list_row_a;
        const uint32_t busy = side ? sym::list_busy_b : sym::list_busy_a;
        for (const MoveCase& t : cases) {
            SCOPED_TRACE(testing::Message() << "side " << side << " cursor " << int(t.cursor) << " row " << int(t.row)
                                            << " stick " << t.stick);
            put8(cursor, t.cursor);
            put8(row, t.row);
            put8(busy, 0);
            press(1, 0, t.stick);
            const size_t before = scroll_start->count();
            call(side ? sym::list_cursor_move_b : sym::list_cursor_move_a, {1, 4, kDir});
            EXPECT_EQ(get8(cursor), t.cursor_after);
            EXPECT_EQ(get8(row), t.row_after);
            if (t.scroll_direction < 0) {
                EXPECT_EQ(scroll_start->count(), before);
                EXPECT_EQ(get8(busy), 0u);
            } else {
                ASSERT_EQ(scroll_start->count(), before + 1);
                const auto& c = scroll_start->calls().back();
                EXPECT_EQ(c.a[0], static_cast<uint32_t>(side));
                EXPECT_EQ(c.a[1], static_cast<uint32_t>(t.scroll_direction));
                EXPECT_EQ(c.a[2], kDir + 8 * t.scroll_entry);
                EXPECT_EQ(get8(busy), 1u);
            }
        }
    }
}

TEST_F(SaveScreenTest, PakNumberWrappersUseTheChannelOfPakOneOrTwo) {
    struct Wrapper {
        uint32_t routine;
        testkit::Fake* op;
    };
    auto& create = fake(sym::save_file_create).returns(12);
    header_read->returns(14);
    const Wrapper wrappers[] = {{sym::pak_save_file_create, &create},
                                {sym::pak_header_read, header_read},
                                {sym::pak_header_write, header_write},
                                {sym::pak_slot_load, slot_load},
                                {sym::pak_slot_save, slot_save}};
    header_read->does(nullptr);
    slot_load->returns(9);
    for (const Wrapper& w : wrappers) {
        for (uint32_t pak : {0u, 3u, 255u}) {
            EXPECT_EQ(call(w.routine, {pak, 2}), 0u);
            EXPECT_EQ(w.op->count(), 0u);
        }
        for (uint32_t pak : {1u, 2u}) {
            const uint32_t r = call(w.routine, {pak, 2});
            EXPECT_EQ(w.op->calls().back().a[0], pak - 1);
            if (w.routine != sym::pak_save_file_create) {
                EXPECT_EQ(w.op->calls().back().a[1], 2u);
            }
            if (w.op == slot_load) {
                EXPECT_EQ(r, 9u);
            }
        }
    }
    EXPECT_EQ(call(sym::pak_save_file_create, {2}), 12u);
}

TEST_F(SaveScreenTest, EntryAreaUnderTheCursor) {
    put_entry(sym::pak_directory_a, 1, Entry{1, 1, 255, 0, 0, 0, 0});
    put_entry(sym::pak_directory_a, 2, Entry{0, 1, 7, 0, 0, 0, 0});
    put_entry(sym::pak_directory_b, 3, Entry{1, 1, 6, 0, 0, 0, 0});
    put8(sym::list_cursor_b, 3);
    struct Case {
        uint8_t cursor;
        uint32_t area;
    };
    for (const Case& t : {Case{1, 255}, Case{2, 0}, Case{0, 0}}) {
        put8(sym::list_cursor_a, t.cursor);
        EXPECT_EQ(call(sym::file_select_entry_area), t.area);
        EXPECT_EQ(call(sym::directory_a_cursor_area), t.area);
    }
    EXPECT_EQ(call(sym::directory_b_cursor_area), 6u);
}

TEST_F(SaveScreenTest, DirectoryClearKeepsDifficultiesAndTheFourthHeadByte) {
    const uint32_t head = sym::pak_directory_b - 4;
    put_bytes(head, std::vector<uint8_t>(36, 0xAB));
    call(sym::save_directory_clear, {head});
    std::vector<uint8_t> expected = {0, 0, 0, 0xAB};
    for (int k = 0; k < 4; k++) expected.insert(expected.end(), {0, 0, 0, 0, 0, 0, 0, 0xAB});
    EXPECT_EQ(get_bytes(head, 36), expected);
}

}  // namespace
