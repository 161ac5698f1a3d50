// The load and save slot screens over a synthetic pak image: the slot texts
// (area, level, time), which slots appear and enable CONTINUE, the visits the
// native screens open and close, and the help lines and difficulty initial.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "menu_fixture.h"

namespace {

using menu_test::MenuTest;
using save_test::Note;
using save_test::pak_with;

qv::SlotSummary present(uint8_t area, uint8_t part, uint8_t level, uint16_t time, uint8_t difficulty) {
    qv::SlotSummary s;
    s.present = 1;
    s.area = area;
    s.part = part;
    s.level = level;
    s.time_high = static_cast<uint8_t>(time >> 8);
    s.time_low = static_cast<uint8_t>(time);
    s.difficulty = difficulty;
    return s;
}

class SlotScreensTest : public MenuTest {
protected:
    // A pak whose save note carries these summaries (slot, summary).
    void write_slots(const std::vector<std::pair<int, qv::SlotSummary>>& slots) {
        Note note;
        for (const auto& [slot, s] : slots) note.summaries[static_cast<size_t>(slot)] = s;
        write_pak(pak_with(note.bytes()).bytes());
    }
    static std::vector<int> slots_of(int screen_id) {
        std::vector<int> out;
        for (const qv::MenuItem& it : screen(screen_id).items) out.push_back(it.aux);
        return out;
    }
};

TEST_F(SlotScreensTest, PresentSlotsListAreaLevelAndTime) {
    write_slots({{3, present(3, 2, 17, 125, 1)},
                 {7, present(1, 1, 5, 59, 0)},
                 {44, present(9, 1, 255, 0xFFFF, 2)},
                 {45, present(8, 1, 80, 600, 0)}});
    EXPECT_EQ(qv::slot_summary_text(3), "AREA\t3-2\nLEVEL\tH\t17\nTIME\t2:05");
    EXPECT_EQ(qv::slot_summary_text(7), "AREA\t1-1\nLEVEL\tN\t5\nTIME\t0:59");
    EXPECT_EQ(qv::slot_summary_text(44), "AREA\t9-1\nLEVEL\tU\t255\nTIME\t1092:15");
    EXPECT_EQ(qv::slot_summary_text(0), "NO DATA");
    EXPECT_EQ(qv::slot_summary_text(45), "") << "slots past 44 have no text";

    // The load screen: all 45 slots, only those with data enabled, the cursor on the first.
    const qv::MenuScreen& load = screen(19);
    ASSERT_EQ(load.items.size(), 45u);
    for (int slot = 0; slot < 45; slot++) {
        const qv::MenuItem& it = load.items[static_cast<size_t>(slot)];
        EXPECT_EQ(it.aux, slot);
        EXPECT_EQ(it.code, qv::kLoadSlotCode);
        EXPECT_EQ(it.enabled, slot == 3 || slot == 7 || slot == 44) << slot;
        EXPECT_EQ(it.label, qv::slot_summary_text(slot));
    }
    EXPECT_EQ(load.cursor, 3);

    // The save screen: NEW GAME, then the slots with data in order (45 never).
    EXPECT_EQ(slots_of(20), (std::vector<int>{-1, 3, 7, 44}));
    EXPECT_EQ(screen(20).items[0].label, "NEW GAME");
    EXPECT_EQ(screen(20).items[0].code, qv::kSaveNewGameCode);
    EXPECT_EQ(screen(20).items[2].code, qv::kSaveSlotCode);
    EXPECT_TRUE(item(0, 1).enabled) << "CONTINUE";
}

TEST_F(SlotScreensTest, SlotsPast44NeitherShowNorEnableContinue) {
    write_slots({{45, present(8, 1, 80, 600, 0)}, {73, present(2, 1, 9, 60, 0)}});
    EXPECT_FALSE(item(0, 1).enabled);
    EXPECT_EQ(screen(0).cursor, 1);
    EXPECT_EQ(slots_of(20), std::vector<int>{-1});
}

TEST_F(SlotScreensTest, WithoutAPakEverySlotIsEmpty) {
    const qv::MenuScreen& load = screen(19);
    ASSERT_EQ(load.items.size(), 45u);
    for (const qv::MenuItem& it : load.items) {
        EXPECT_EQ(it.label, "NO DATA");
        EXPECT_FALSE(it.enabled);
    }
    EXPECT_EQ(load.cursor, 0);
    EXPECT_EQ(slots_of(20), std::vector<int>{-1});
    EXPECT_FALSE(item(0, 1).enabled);

    // Opening the load screen on nothing keeps its cursor on the first (disabled) slot.
    EXPECT_EQ(qv::open_load_screen(), 1);
    EXPECT_EQ(qv::current_menu_screen()->id, 19);
    EXPECT_EQ(qv::current_menu_screen()->cursor, 0);
    EXPECT_EQ(qv::menu_accept(), qv::kMenuNothing);
}

TEST_F(SlotScreensTest, RefreshFollowsTheImageAndContinueFollowsTheSlots) {
    write_slots({{5, present(2, 1, 9, 60, 0)}, {9, present(4, 3, 30, 600, 1)}});
    qv::open_save_screen();
    screen(20).cursor = 2;
    qv::open_load_screen();
    EXPECT_EQ(qv::current_menu_screen()->cursor, 0 + 5);

    // Slot 5 removed: the load cursor goes to slot 9, the save cursor stays
    // inside the shorter list only when it can.
    qv::save_edit_image().delete_slot(5);
    qv::refresh_slot_screens_and_continue();
    EXPECT_EQ(screen(19).cursor, 9);
    EXPECT_EQ(slots_of(20), (std::vector<int>{-1, 9}));
    EXPECT_EQ(screen(20).cursor, 0);
    EXPECT_TRUE(item(0, 1).enabled);

    qv::save_edit_image().delete_slot(9);
    qv::refresh_slot_screens_and_continue();
    EXPECT_FALSE(item(0, 1).enabled);
    EXPECT_EQ(screen(19).cursor, 9) << "no slot with data: a cursor inside the list stays";
}

TEST_F(SlotScreensTest, VisitsOpenOnceAndLeaveTheStackAsTheyFoundIt) {
    write_slots({{2, present(2, 1, 9, 60, 0)}});
    qv::set_load_phase(3);
    qv::set_load_choice(0);
    qv::set_load_slot(7);
    EXPECT_EQ(qv::open_load_screen(), 1);
    EXPECT_EQ(qv::load_phase(), 0);
    EXPECT_EQ(qv::load_choice(), 1);
    EXPECT_EQ(qv::load_slot(), -1);
    EXPECT_TRUE(qv::load_visit_open());
    EXPECT_EQ(qv::menu_stack(), (std::vector<int>{0, 19}));
    qv::set_load_phase(1);
    EXPECT_EQ(qv::open_load_screen(), 0);
    EXPECT_EQ(qv::load_phase(), 1) << "the visit's state is the native screen's";
    EXPECT_EQ(qv::menu_stack(), (std::vector<int>{0, 19}));

    // A visit still open under another stack is put back on [0, 19] without starting again.
    qv::menu_push(19);
    EXPECT_EQ(qv::open_load_screen(), 0);
    EXPECT_EQ(qv::menu_stack(), (std::vector<int>{0, 19}));

    qv::set_load_slot(2);
    qv::menu_push(19);
    qv::leave_load_screens();
    EXPECT_FALSE(qv::load_visit_open());
    EXPECT_EQ(qv::load_slot(), -1);
    EXPECT_EQ(qv::menu_stack(), std::vector<int>{0});
    qv::menu_reset_to(5);
    qv::leave_load_screens();
    EXPECT_EQ(qv::menu_stack(), (std::vector<int>{0, 5})) << "only trailing 19s go";

    // The save screen: a new visit starts at phase 0, choice 1, slot -1, cursor 0.
    qv::set_save_phase(4);
    qv::set_save_slot(3);
    screen(20).cursor = 1;
    EXPECT_EQ(qv::open_save_screen(), 1);
    EXPECT_EQ(qv::save_phase(), 0);
    EXPECT_FALSE(qv::save_phase_active());
    EXPECT_EQ(qv::save_choice(), 1);
    EXPECT_EQ(qv::save_slot(), -1);
    EXPECT_EQ(screen(20).cursor, 0);
    EXPECT_EQ(qv::menu_stack(), (std::vector<int>{0, 20}));
    qv::set_save_phase(2);
    screen(20).cursor = 1;
    EXPECT_EQ(qv::open_save_screen(), 0);
    EXPECT_TRUE(qv::save_phase_active());
    EXPECT_EQ(screen(20).cursor, 1);
    qv::close_save_screen();
    EXPECT_FALSE(qv::save_visit_open());
    EXPECT_EQ(qv::open_save_screen(), 1);
}

TEST_F(SlotScreensTest, HelpLinesNameTheBoundControls) {
    qv::MenuServices services;
    services.pad_binding_label = [](const std::string& action) {
        return action == "a" ? std::string("A") : action == "z" ? std::string("X") : std::string("-");
    };
    services.key_binding_label = [](const std::string& action) {
        return action == "a" ? std::string("ENTER") : action == "z" ? std::string("X") : std::string("Q");
    };
    qv::set_menu_services(services);
    EXPECT_EQ(qv::binding_pair_label("a"), "A/ENTER");
    EXPECT_EQ(qv::binding_pair_label("z"), "X") << "the same name once";
    EXPECT_EQ(qv::binding_pair_label("b"), "Q") << "no pad button: the key";
    EXPECT_EQ(qv::load_help_text(), "Select play data to be loaded\npressing A/ENTER or X\nto remove.");
    EXPECT_EQ(qv::save_help_text(), "Select location in which to\nsave play data pressing A/ENTER or X\nto remove.");

    services.key_binding_label = [](const std::string&) { return std::string("-"); };
    qv::set_menu_services(services);
    EXPECT_EQ(qv::binding_pair_label("a"), "A");
    qv::set_menu_services({});
    EXPECT_EQ(qv::binding_pair_label("a"), "");
}

TEST_F(SlotScreensTest, TranslatedHelpLinesFillOnlyTheirTwoMarks) {
    // A language file is outside input: marks other than the two %s must not
    // make the formatting read arguments it was never given.
    use_language("es",
                 "Select play data to be loaded\\npressing %s or %s\\nto remove. = "
                 "Pulsa %s o %s %d%n %x %s 100%% fin\n"
                 "Select location in which to\\nsave play data pressing %s or %s\\nto remove. = " +
                     std::string(254, 'x') + "ñyyy\n");
    qv::MenuServices services;
    services.pad_binding_label = [](const std::string& a) { return a == "a" ? std::string("A") : std::string("Z"); };
    qv::set_menu_services(services);
    EXPECT_EQ(qv::load_help_text(), "Pulsa A o Z %d%n %x %s 100% fin");
    const std::string cut = qv::save_help_text();
    EXPECT_EQ(cut, std::string(254, 'x')) << "at most 255 bytes, never half a character";
}

TEST_F(SlotScreensTest, DifficultyInitialIsTheFirstCharacterOfTheTranslatedName) {
    EXPECT_EQ(qv::difficulty_initial(0), "N");
    EXPECT_EQ(qv::difficulty_initial(1), "H");
    EXPECT_EQ(qv::difficulty_initial(2), "U");
    EXPECT_EQ(qv::difficulty_initial(7), "N");
    use_language("es", "HARD = ÉPICO\nULTIMATE = 究極\nNORMAL = NORMAL\n");
    EXPECT_EQ(qv::difficulty_initial(1), "É");
    EXPECT_EQ(qv::difficulty_initial(2), "究");
    EXPECT_EQ(qv::difficulty_initial(0), "N");
}

}  // namespace
