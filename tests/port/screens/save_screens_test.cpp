// The native DATA LOAD and DATA SAVE screens over stand-in game bodies and
// synthetic pak images: loading, removing and leaving on the load screen;
// saving, failing to save, removing and leaving on the save screen; the
// game's input masked underneath; and the game's own texts blanked, filtered
// or restored as the F8 choice says.
#include <gmock/gmock.h>

#include <string>
#include <utility>
#include <vector>

#include "screens_fixture.h"

namespace {

using save_test::Note;
using save_test::pak_with;
using screens_test::BodyCall;
using screens_test::g_calls;
using screens_test::g_latches;
using screens_test::g_pressed;
using screens_test::ScreensTest;
namespace ti = sym::title;
namespace co = sym::companion;

constexpr uint32_t kPadHeld = sym::pad_record + 0x02;
constexpr uint32_t kPadPressed = sym::pad_record + 0x04;
constexpr uint16_t A = 0x8000, B = 0x4000, Z = 0x2000, DOWN = 0x0400;

qv::SlotSummary present(uint8_t area) {
    qv::SlotSummary s;
    s.present = 1;
    s.area = area;
    s.part = 1;
    s.level = 10;
    return s;
}

class SaveScreensTest : public ScreensTest {
protected:
    void write_slots(const std::vector<int>& slots) {
        Note note;
        note.title();
        for (int s : slots) {
            note.summaries[static_cast<size_t>(s)] = present(static_cast<uint8_t>(s + 1));
            note.entry(s, present(static_cast<uint8_t>(s + 1)));
        }
        note.seal_header();
        write_pak(pak_with(note.bytes()).bytes());
    }
    // Whether the pak file, read afresh, holds a game in the slot.
    bool slot_on_disk(int slot) {
        qv::unload_save_image();
        return qv::save_edit_image().slot_present(slot);
    }
    void load_frame(uint16_t pressed = 0) {
        g_pressed = pressed;
        run(qv::hook_load_screen);
    }
    void save_frame(uint16_t pressed = 0) {
        g_pressed = pressed;
        run(qv::hook_save_capsule_screen);
    }
    // Down held for one frame, then released: flips a yes/no question.
    void flip(bool save_screen) {
        put16(kPadHeld, DOWN);
        save_screen ? save_frame() : load_frame();
        put16(kPadHeld, 0);
        save_screen ? save_frame() : load_frame();
    }
    // The stand-ins that let the game's own routine serialise the run.
    void fake_live_save(uint32_t block) {
        fake(sym::heap_alloc_zeroed).returns(block);
        fake(sym::slot_save_to_buffer).does([block](uint8_t* mem, MipsContext*) {
            for (uint32_t k = 0; k < 0xD00; k++) dirura::mem_w8(mem, block + k, static_cast<uint8_t>(k));
        });
        fake(sym::heap_free);
        fake(sym::current_area_code).returns(0x0101);
    }
    // Whether the menu list published last shows the text.
    static bool shown(const std::string& text) {
        const qv::OverlayDrawList list = qv::overlay_copy_shared_list();
        for (const qv::OverlayText& t : list.texts)
            if (t.text == text) return true;
        return false;
    }
    static bool has_call(uint32_t fn, std::vector<uint32_t> args) {
        for (const BodyCall& c : calls_of(fn)) {
            bool same = true;
            for (size_t i = 0; i < args.size(); i++) same = same && c.a[i] == args[i];
            if (same) return true;
        }
        return false;
    }
};

// ---- DATA LOAD ----

TEST_F(SaveScreensTest, LoadScreenAcceptLoadsTheSlotAndContinuesTheGame) {
    write_slots({2, 5});
    put16(kPadPressed, A);
    load_frame(A);  // the first frame only latches the buttons
    EXPECT_EQ(g_latches, 1);
    EXPECT_TRUE(qv::port_save_screen_active());
    EXPECT_EQ(qv::menu_stack(), (std::vector<int>{0, 19}));
    ASSERT_EQ(calls_of(ti::title_file_select).size(), 1u);
    EXPECT_EQ(calls_of(ti::title_file_select)[0].pad_pressed, 0) << "the game's handler sees no press";
    EXPECT_EQ(get16(kPadPressed), A) << "and the word is restored after it";
    EXPECT_TRUE(calls_of(sym::slot_load).empty());

    load_frame(A);
    ASSERT_EQ(calls_of(sym::slot_load).size(), 1u);
    EXPECT_TRUE(has_call(sym::slot_load, {0, 2}));
    EXPECT_EQ(get8(ti::D_801CC8CC), 2);
    EXPECT_TRUE(has_call(sym::message_window_open, {0}));
    EXPECT_TRUE(has_call(ti::title_veil_spawn, {10}));
    EXPECT_TRUE(has_call(sym::process_goto, {kProcess, ti::title_area_name_open}));
    EXPECT_EQ(calls_of(ti::title_file_select).size(), 1u) << "the game's handler does not run as the port leaves";
    EXPECT_FALSE(qv::port_save_screen_active());
    EXPECT_FALSE(qv::load_visit_open());
    EXPECT_EQ(screens_test::g_cues, std::vector<int>{1});
}

TEST_F(SaveScreensTest, LoadScreenBackLeavesForTheTitleMenuThroughTheSceneTransition) {
    write_slots({2});
    put8(ti::title_menu_cursor, 3);
    load_frame();
    load_frame(B);
    ASSERT_EQ(calls_of(sym::func_8012FE50_1028620).size(), 1u);
    const BodyCall t = calls_of(sym::func_8012FE50_1028620)[0];
    EXPECT_EQ(std::vector<uint32_t>(t.a, t.a + 4), (std::vector<uint32_t>{23, 115, 1, 1}));
    EXPECT_EQ(t.stack16, 0u);
    EXPECT_TRUE(has_call(sym::process_goto, {kProcess, ti::func_801C40EC_11BDBBC}));
    EXPECT_EQ(get8(ti::title_menu_cursor), 0);
    EXPECT_FALSE(qv::port_save_screen_active());
    EXPECT_EQ(qv::menu_stack(), std::vector<int>{0});
    EXPECT_TRUE(calls_of(sym::slot_load).empty());
}

TEST_F(SaveScreensTest, LoadScreenRemovesASlotOnlyAfterYes) {
    write_slots({2, 5});
    load_frame();
    load_frame(Z);
    EXPECT_EQ(qv::load_phase(), 1);
    EXPECT_EQ(qv::load_slot(), 2);
    EXPECT_EQ(qv::load_choice(), 1);
    // No: back to the list, nothing removed.
    flip(false);
    EXPECT_EQ(qv::load_choice(), 0);
    load_frame(A);
    EXPECT_EQ(qv::load_phase(), 0);
    EXPECT_TRUE(slot_on_disk(2));
    // Yes: removed from the pak, "Remove completed." until the next accept.
    load_frame(Z);
    load_frame(A);
    EXPECT_EQ(qv::load_phase(), 3);
    EXPECT_FALSE(slot_on_disk(2));
    EXPECT_TRUE(slot_on_disk(5));
    load_frame();
    EXPECT_EQ(qv::load_phase(), 3);
    load_frame(A);
    EXPECT_EQ(qv::load_phase(), 0);
    EXPECT_EQ(qv::current_menu_screen()->cursor, 5) << "the cursor is on the slot left";
    EXPECT_TRUE(calls_of(sym::slot_load).empty());
}

// A removal whose pak write fails is not reported as done: the screen stays at
// its question and the damaged file is left as it is.
TEST_F(SaveScreensTest, ARemovalThatCannotBeWrittenKeepsTheQuestion) {
    const std::vector<uint8_t> damaged = {'Q', 'V', 'P', 'K', 9, 9, 9, 9, 1, 2, 3};
    for (const bool save_screen : {false, true}) {
        SCOPED_TRACE(save_screen ? "DATA SAVE" : "DATA LOAD");
        reset_all();
        write_slots({0});
        if (save_screen) {
            save_frame();
            qv::set_save_phase(1);
            qv::current_menu_screen()->cursor = 1;  // slot 0 after NEW GAME
            save_frame(Z);
            ASSERT_EQ(qv::save_phase(), 4);
        } else {
            load_frame();
            load_frame(Z);
            ASSERT_EQ(qv::load_phase(), 1);
        }
        write_pak(damaged);  // someone else's write left the file damaged
        save_screen ? save_frame(A) : load_frame(A);
        EXPECT_EQ(save_screen ? qv::save_phase() : qv::load_phase(), save_screen ? 4 : 1);
        EXPECT_EQ(pak(), damaged);
    }
}

TEST_F(SaveScreensTest, LoadScreenWithoutDataIgnoresAcceptAndRemove) {
    load_frame();
    load_frame(Z);
    load_frame(A);
    EXPECT_EQ(qv::load_phase(), 0);
    EXPECT_TRUE(calls_of(sym::slot_load).empty());
    EXPECT_TRUE(screens_test::g_cues.empty());
    EXPECT_TRUE(qv::port_save_screen_active());
}

TEST_F(SaveScreensTest, WithTheOverlayOffTheGameKeepsItsInput) {
    write_slots({2});
    setenv("QV_OVERLAY", "0", 1);
    qv::overlay_read_enabled_switch();
    put16(kPadPressed, A);
    load_frame();
    load_frame(A);
    EXPECT_TRUE(calls_of(sym::slot_load).empty());
    ASSERT_EQ(calls_of(ti::title_file_select).size(), 2u);
    EXPECT_EQ(calls_of(ti::title_file_select)[1].pad_pressed, A);
    // The game's own texts stay: message windows are not reset.
    EXPECT_TRUE(calls_of(sym::message_windows_reset).empty());
}

// ---- DATA SAVE ----

TEST_F(SaveScreensTest, SaveIntoANewSlotShowsSaveCompletedAndLeavesTheCapsule) {
    write_slots({0});
    fake_live_save(0x80300000);
    save_frame(A);  // opening frame
    EXPECT_EQ(qv::save_phase(), 0);
    put16(kPadPressed, A);
    save_frame(A);  // "Save play data?" yes
    EXPECT_EQ(get16(kPadPressed), 0) << "the game's newly pressed word stays cleared";
    EXPECT_EQ(qv::save_phase(), 1);
    save_frame(A);  // NEW GAME
    EXPECT_EQ(qv::save_phase(), 2);
    EXPECT_EQ(qv::save_slot(), -1);
    EXPECT_TRUE(shown("Saving current play data here."));
    save_frame(A);  // "Saving current play data here." yes
    EXPECT_EQ(qv::save_phase(), 5);
    EXPECT_TRUE(shown("Save completed."));
    EXPECT_EQ(qv::save_slot(), 1);
    EXPECT_TRUE(slot_on_disk(1));
    EXPECT_TRUE(calls_of(co::save_capsule_after_save).empty());

    save_frame(A);  // "Save completed." accepted
    EXPECT_TRUE(has_call(sym::rumble_init, {0}));
    EXPECT_TRUE(has_call(sym::pad_reset_auto_repeat, {0}));
    EXPECT_TRUE(has_call(sym::process_goto, {kProcess, co::save_capsule_after_save}));
    EXPECT_FALSE(qv::port_save_screen_active());
    EXPECT_FALSE(qv::save_visit_open());
    // The game's screen ran on the frames the port did not leave.
    EXPECT_EQ(calls_of(co::save_capsule_save_screen).size(), 4u);
}

TEST_F(SaveScreensTest, AFailedSaveKeepsTheQuestionAndNeverReportsCompletion) {
    write_slots({0});
    const std::vector<uint8_t> before = pak();
    fake(sym::heap_alloc_zeroed).returns(0);  // the game's heap has no room
    save_frame();
    save_frame(A);
    save_frame(A);
    for (int attempt = 0; attempt < 2; attempt++) {
        save_frame(A);
        EXPECT_EQ(qv::save_phase(), 2);
        EXPECT_EQ(qv::save_choice(), 1);
        EXPECT_TRUE(shown("Saving current play data here."));
        EXPECT_FALSE(shown("Save completed."));
    }
    EXPECT_EQ(pak(), before);
    EXPECT_TRUE(calls_of(sym::process_goto).empty());
    // The user can still decline.
    flip(true);
    save_frame(A);
    EXPECT_EQ(qv::save_phase(), 3);

    // Without a pak at all the save fails the same way.
    reset_all();
    std::filesystem::remove(pak_path());
    save_frame();
    save_frame(A);
    save_frame(A);
    save_frame(A);
    EXPECT_EQ(qv::save_phase(), 2);
}

TEST_F(SaveScreensTest, SaveScreenQuestionsLeadWhereTheyShould) {
    write_slots({0, 3});
    save_frame();
    // "Save play data?" no -> "Exit without saving?" no -> the slot list.
    flip(true);
    save_frame(A);
    EXPECT_EQ(qv::save_phase(), 3);
    EXPECT_EQ(qv::save_choice(), 1);
    flip(true);
    save_frame(A);
    EXPECT_EQ(qv::save_phase(), 1);
    // Z on a slot with data asks to remove it; no keeps it.
    put16(kPadHeld, DOWN);  // the cursor moves from NEW GAME to slot 0
    save_frame();
    put16(kPadHeld, 0);
    save_frame(Z);
    EXPECT_EQ(qv::save_phase(), 4);
    EXPECT_EQ(qv::save_slot(), 0);
    flip(true);
    save_frame(A);
    EXPECT_EQ(qv::save_phase(), 1);
    EXPECT_TRUE(slot_on_disk(0));
    // Yes removes it, "Remove completed." returns to the list.
    save_frame(Z);
    save_frame(A);
    EXPECT_EQ(qv::save_phase(), 6);
    EXPECT_FALSE(slot_on_disk(0));
    EXPECT_TRUE(slot_on_disk(3));
    save_frame(A);
    EXPECT_EQ(qv::save_phase(), 1);
    // Z on NEW GAME does nothing.
    qv::current_menu_screen()->cursor = 0;
    save_frame(Z);
    EXPECT_EQ(qv::save_phase(), 1);
    // Back to "Exit without saving?": yes leaves the capsule.
    qv::set_save_phase(3);
    save_frame(A);
    EXPECT_TRUE(has_call(sym::process_goto, {kProcess, co::save_capsule_after_save}));
    EXPECT_FALSE(qv::port_save_screen_active());
}

TEST_F(SaveScreensTest, SaveCapsuleSetupMarksThePortScreenAndRunsTheGame) {
    qv::hook_save_capsule_setup(rdram(), ctx());
    EXPECT_TRUE(qv::port_save_screen_active());
    EXPECT_EQ(calls_of(co::save_capsule_save_setup).size(), 1u);
}

// ---- the game's texts ----

TEST_F(SaveScreensTest, FilteredTextsBecomeSpacesEndedByZero) {
    struct Case {
        const char* what;
        uint32_t address;
        bool save_screen;
        uint32_t blanked;  // bytes written, 0 when untouched
    };
    const Case cases[] = {
        {"save title", sym::load_frame_title, true, 20},
        {"save subtitle", sym::save_frame_subtitle, true, 16},
        {"time format", sym::row_time_format, true, 20},
        {"title text while a save screen is up", ti::title_menu_cursor_text, true, 0},
        {"inside the first title block", ti::title_menu_texts_first + 0x30, false, 16},
        {"inside the third title block", ti::title_menu_texts_third + 111, false, 16},
        {"just past the second block", ti::title_menu_texts_second + 112, false, 0},
        {"battle menu row", ti::title_battle_menu_texts + 0x28, false, 20},
        {"series menu row", ti::title_series_menu_texts + 0x20, false, 12},
        {"save text on the title", sym::load_frame_title, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qv::set_port_save_screen_active(c.save_screen);
        for (uint32_t i = 0; i < 24; i++) put8(c.address + i, 'x');
        qv::filter_game_text(rdram(), c.address);
        std::string expected(24, 'x');
        for (uint32_t i = 0; i < c.blanked; i++) expected[i] = i + 1 < c.blanked ? ' ' : '\0';
        const std::vector<uint8_t> got = get_bytes(c.address, 24);
        EXPECT_EQ(std::string(got.begin(), got.end()), expected);
    }
    // With the game's own menu chosen nothing is filtered.
    setenv("QV_NATIVE", "1", 1);
    reset_all();
    qv::set_port_save_screen_active(true);
    put8(sym::load_frame_title, 'x');
    qv::filter_game_text(rdram(), sym::load_frame_title);
    EXPECT_EQ(get8(sym::load_frame_title), 'x');
}

TEST_F(SaveScreensTest, GameTextHooksStepAsideWhileThePortScreenShows) {
    qv::set_port_save_screen_active(true);
    ctx()->r7 = sym::load_frame_title;
    run(qv::hook_text_slot_compose);
    ctx()->r7 = sym::blank_text;
    run(qv::hook_text_slot_compose);
    run(qv::hook_text_window_set_params);
    run(qv::hook_message_window_open);
    ASSERT_EQ(calls_of(sym::text_slot_compose).size(), 1u);
    EXPECT_EQ(calls_of(sym::text_slot_compose)[0].a[3], sym::blank_text);
    EXPECT_TRUE(calls_of(sym::text_window_set_params).empty());
    EXPECT_TRUE(calls_of(sym::message_window_open).empty());

    // On the title a filtered text is blanked before the game composes it.
    qv::set_port_save_screen_active(false);
    put8(ti::title_menu_cursor_text, 'x');
    ctx()->r7 = ti::title_menu_cursor_text;
    run(qv::hook_text_slot_compose);
    run(qv::hook_text_window_set_params);
    run(qv::hook_message_window_open);
    EXPECT_EQ(calls_of(sym::text_slot_compose).size(), 2u);
    EXPECT_EQ(get8(ti::title_menu_cursor_text), ' ');
    EXPECT_EQ(calls_of(sym::text_window_set_params).size(), 1u);
    EXPECT_EQ(calls_of(sym::message_window_open).size(), 1u);
}

TEST_F(SaveScreensTest, F8ShowsTheGamesOwnScreenAndComposesItAgain) {
    setenv("QV_NATIVE", "yes", 1);
    reset_all();
    write_slots({2});
    EXPECT_TRUE(qv::is_game_menu_visible());
    load_frame();
    EXPECT_TRUE(qv::port_save_screen_active());
    EXPECT_FALSE(qv::is_port_save_screen_active());
    EXPECT_TRUE(calls_of(sym::message_windows_reset).empty()) << "the game's texts stay";
    EXPECT_TRUE(calls_of(sym::screen_frame_load).empty());

    qv::toggle_game_menu();
    EXPECT_FALSE(qv::is_game_menu_visible());
    EXPECT_TRUE(qv::is_port_save_screen_active());
    load_frame();
    EXPECT_EQ(calls_of(sym::screen_frame_load).size(), 1u) << "composed again on the next frame";
    EXPECT_EQ(calls_of(sym::message_windows_reset).size(), 1u);
    load_frame();
    EXPECT_EQ(calls_of(sym::screen_frame_load).size(), 1u) << "once per change";
    EXPECT_FALSE(qv::take_game_menu_change());
    qv::toggle_game_menu();
    EXPECT_TRUE(qv::take_game_menu_change());
    EXPECT_FALSE(qv::take_game_menu_change());
}

TEST_F(SaveScreensTest, FileSelectTextsAreBlankedAndRestoredFromTheirBackup) {
    constexpr uint32_t kBase = 0x80300000;
    // The seven ranges (offset, length) and a byte outside them.
    const std::vector<std::pair<uint32_t, uint32_t>> ranges = {
        {0xFA14, 112}, {0xFACC, 112}, {0xFF70, 112}, {0xFB5C, 16}, {0xFC04, 100}, {0xFC70, 16}, {0xFC84, 56}};
    for (const auto& [offset, length] : ranges)
        for (uint32_t i = 0; i < length; i++) put8(kBase + offset + i, static_cast<uint8_t>('a' + i % 26));
    put8(kBase + 0xFA13, 'q');

    qv::blank_file_select_text_at(rdram(), 0);  // not loaded: nothing
    EXPECT_EQ(get8(kBase + 0xFA14), 'a');

    qv::blank_file_select_text_at(rdram(), kBase);
    for (const auto& [offset, length] : ranges) {
        for (uint32_t i = 0; i < length; i++) {
            ASSERT_EQ(get8(kBase + offset + i), i % 16 == 15 ? 0 : ' ') << std::hex << offset << " + " << i;
        }
    }
    EXPECT_EQ(get8(kBase + 0xFA13), 'q');

    // F8: the first-seen contents come back.
    qv::toggle_game_menu();
    qv::blank_file_select_text_at(rdram(), kBase);
    for (const auto& [offset, length] : ranges)
        for (uint32_t i = 0; i < length; i++) ASSERT_EQ(get8(kBase + offset + i), 'a' + i % 26);
}

}  // namespace
