// The port menu's model: the tree, the stack, the cursor that skips what
// cannot be selected, value changes of numbers and choices, accepting on the
// three kinds of screen, and the dump the driver traces.
#include <gtest/gtest.h>

#include "menu_fixture.h"

namespace {

using menu_test::MenuTest;
using qv::ItemKind;
using qv::MenuItem;

class MenuModelTest : public MenuTest {
protected:
    // Screen 9 has no items of its own: the tests put theirs there.
    static qv::MenuScreen& scratch(std::vector<MenuItem> items, qv::ScreenKind kind = qv::ScreenKind::Menu) {
        qv::menu_reset_to(9);
        qv::MenuScreen& s = screen(9);
        s.kind = kind;
        s.items = std::move(items);
        s.cursor = 0;
        return s;
    }
    static MenuItem number(int value, int min, int max, int step) {
        MenuItem it;
        it.label = "N";
        it.kind = ItemKind::Number;
        it.index = value;
        it.min = min;
        it.max = max;
        it.step = step;
        return it;
    }
    static MenuItem choice(std::vector<std::string> options, int index) {
        MenuItem it;
        it.label = "C";
        it.kind = ItemKind::Choice;
        it.options = std::move(options);
        it.index = index;
        return it;
    }
};

TEST_F(MenuModelTest, TreeStartsAtTheRootWithCursorsOffDisabledItemsAndSeparators) {
    EXPECT_EQ(qv::menu_stack(), std::vector<int>{0});
    EXPECT_EQ(labels(0), (std::vector<std::string>{"CONTINUE", "NEW GAME", "BATTLE MODE", "SETTINGS", "EXIT"}));
    // No save: CONTINUE is disabled and the cursor starts below it.
    EXPECT_FALSE(screen(0).items[0].enabled);
    EXPECT_EQ(screen(0).cursor, 1);
    EXPECT_EQ(qv::menu_cursor_up(), qv::kMenuChanged);
    EXPECT_EQ(screen(0).cursor, 4) << "wraps to EXIT past the disabled CONTINUE";
    EXPECT_EQ(qv::menu_cursor_down(), qv::kMenuChanged);
    EXPECT_EQ(screen(0).cursor, 1);

    // BATTLE MODE: the disabled VS MODE is never the cursor's, and accepting it gives 0.
    qv::menu_reset_to(3);
    EXPECT_EQ(qv::current_menu_screen()->cursor, 1);
    EXPECT_EQ(qv::menu_cursor_down(), qv::kMenuNothing) << "the only selectable item";
    EXPECT_EQ(qv::menu_cursor_up(), qv::kMenuNothing);
    qv::find_menu_screen(3)->cursor = 0;  // put on VS MODE behind the model's back
    EXPECT_EQ(qv::menu_accept(), qv::kMenuAccepted) << "moved to CREATURE BATTLE first";
    EXPECT_EQ(qv::find_menu_screen(3)->cursor, 1);

    // A separator in the middle is skipped both ways.
    MenuItem sep;
    MenuItem a;
    a.label = "A";
    MenuItem b;
    b.label = "B";
    scratch({a, sep, b});
    EXPECT_EQ(qv::menu_cursor_down(), qv::kMenuChanged);
    EXPECT_EQ(qv::current_menu_screen()->cursor, 2);
    EXPECT_EQ(qv::menu_cursor_down(), qv::kMenuChanged);
    EXPECT_EQ(qv::current_menu_screen()->cursor, 0);
}

TEST_F(MenuModelTest, DisabledItemUnderTheCursorAcceptsNothing) {
    MenuItem off;
    off.label = "OFF";
    off.enabled = 0;
    qv::MenuScreen& s = scratch({off});
    EXPECT_EQ(s.cursor, 0) << "no selectable item: the cursor stays";
    EXPECT_EQ(qv::menu_accept(), qv::kMenuNothing);
    EXPECT_EQ(qv::menu_cursor_down(), qv::kMenuNothing);
}

TEST_F(MenuModelTest, LinksPushTheirScreensAndBackStopsAtTheRoot) {
    EXPECT_EQ(qv::menu_back(), qv::kMenuNothing);
    EXPECT_EQ(qv::menu_stack(), std::vector<int>{0});

    const std::pair<uint32_t, int> links[] = {{4, 3},   {10, 1},  {11, 2},  {12, 5},  {13, 6},  {14, 7},
                                              {15, 8},  {16, 9},  {17, 10}, {18, 18}, {19, 11}, {20, 12},
                                              {24, 13}, {26, 14}, {32, 15}, {36, 17}};
    for (const auto& [code, target] : links) {
        MenuItem link;
        link.label = "L";
        link.kind = ItemKind::Link;
        link.code = code;
        scratch({link});
        EXPECT_EQ(qv::menu_accept(), qv::kMenuAccepted) << code;
        EXPECT_EQ(qv::menu_stack(), (std::vector<int>{0, 9, target})) << code;
    }
    MenuItem dead;
    dead.label = "L";
    dead.kind = ItemKind::Link;
    dead.code = 99;
    scratch({dead});
    EXPECT_EQ(qv::menu_accept(), qv::kMenuNothing);
    EXPECT_EQ(qv::menu_depth(), 2);

    // SETTINGS then SOUND from the real tree, and back twice.
    qv::menu_reset_to(0);
    point_at(0, 12);
    EXPECT_EQ(qv::menu_accept(), qv::kMenuAccepted);
    point_at(5, 15);
    qv::menu_push(5);
    qv::menu_push(8);
    qv::menu_push(42);  // no such screen
    EXPECT_EQ(qv::menu_stack(), (std::vector<int>{0, 5, 5, 8}));
    EXPECT_EQ(qv::menu_back(), qv::kMenuBack);
    EXPECT_EQ(qv::menu_back(), qv::kMenuBack);
    EXPECT_EQ(qv::menu_back(), qv::kMenuBack);
    EXPECT_EQ(qv::menu_back(), qv::kMenuNothing);
}

TEST_F(MenuModelTest, ResetToKeepsTheRootUnderneathAndIgnoresUnknownIds) {
    screen(0).cursor = 3;
    qv::menu_reset_to(21);
    EXPECT_EQ(qv::menu_stack(), std::vector<int>{0});
    EXPECT_EQ(screen(0).cursor, 3);
    qv::menu_reset_to(5);
    EXPECT_EQ(qv::menu_stack(), (std::vector<int>{0, 5}));
    qv::menu_reset_to(0);
    EXPECT_EQ(qv::menu_stack(), std::vector<int>{0});
    EXPECT_EQ(screen(0).cursor, 1) << "zeroed, then moved off the disabled CONTINUE";
}

TEST_F(MenuModelTest, EmptyScreensAnswerEveryOperationWithNothing) {
    for (int id : {9, 16}) {
        qv::menu_reset_to(id);
        EXPECT_EQ(qv::current_menu_screen()->id, id);
        for (int (*op)() : {qv::menu_cursor_down, qv::menu_cursor_up, qv::menu_left, qv::menu_right, qv::menu_accept})
            EXPECT_EQ(op(), qv::kMenuNothing) << id;
        EXPECT_EQ(qv::current_menu_screen()->cursor, 0);
        EXPECT_EQ(qv::menu_back(), qv::kMenuBack);
    }
}

TEST_F(MenuModelTest, NumbersStepWithinTheirBoundsAndCycleOnAccept) {
    struct Case {
        MenuItem item;
        int (*op)();
        int result;
        int value;
    };
    const Case cases[] = {
        {number(5, 0, 10, 2), qv::menu_right, 1, 7},
        {number(5, 0, 10, 2), qv::menu_left, 1, 3},
        {number(10, 0, 10, 1), qv::menu_right, 0, 10},  // no wrap at max
        {number(0, 0, 10, 1), qv::menu_left, 0, 0},     // nor at min
        {number(9, 0, 10, 2), qv::menu_right, 0, 9},    // the step would leave the range
        {number(5, 0, 10, 0), qv::menu_right, 0, 5},    // step 0
        {number(10, 0, 10, 1), qv::menu_accept, 1, 0},  // accept cycles to min
        {number(4, 0, 10, 3), qv::menu_accept, 1, 7},
        {choice({"A", "B", "C"}, 0), qv::menu_left, 1, 2},  // choices wrap
        {choice({"A", "B", "C"}, 2), qv::menu_right, 1, 0},
        {choice({"ONLY"}, 0), qv::menu_right, 0, 0},
        {choice({"ONLY"}, 0), qv::menu_left, 0, 0},
        {choice({}, 0), qv::menu_right, 0, 0},
        {choice({"A", "B"}, 0), qv::menu_accept, 2, 0},  // accepted for the driver, unchanged
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case& c = cases[i];
        scratch({c.item});
        EXPECT_EQ(c.op(), c.result) << "case " << i;
        EXPECT_EQ(qv::current_menu_screen()->items[0].index, c.value) << "case " << i;
    }
}

TEST_F(MenuModelTest, AcceptSelectsOneListEntryTogglesChecksAndLeavesRadiosOnMenus) {
    // The difficulty list: NORMAL is chosen at first; HARD replaces it.
    qv::menu_reset_to(2);
    EXPECT_EQ(screen(2).items[2].selected, 1);
    EXPECT_EQ(qv::menu_cursor_down(), qv::kMenuChanged);
    EXPECT_EQ(qv::menu_accept(), qv::kMenuAccepted);
    EXPECT_EQ(screen(2).items[0].selected, 0);
    EXPECT_EQ(screen(2).items[1].selected, 1);
    EXPECT_EQ(screen(2).items[2].selected, 0);

    MenuItem check;
    check.label = "X";
    check.kind = ItemKind::Check;
    scratch({check}, qv::ScreenKind::Toggle);
    EXPECT_EQ(qv::menu_accept(), qv::kMenuAccepted);
    EXPECT_EQ(qv::current_menu_screen()->items[0].selected, 1);
    EXPECT_EQ(qv::menu_accept(), qv::kMenuAccepted);
    EXPECT_EQ(qv::current_menu_screen()->items[0].selected, 0);

    // A check or radio item on a Menu screen does nothing.
    MenuItem radio = check;
    radio.kind = ItemKind::Radio;
    scratch({check, radio});
    EXPECT_EQ(qv::menu_accept(), qv::kMenuNothing);
    EXPECT_EQ(qv::menu_cursor_down(), qv::kMenuChanged);
    EXPECT_EQ(qv::menu_accept(), qv::kMenuNothing);
    EXPECT_EQ(qv::current_menu_screen()->items[1].selected, 0);
}

TEST_F(MenuModelTest, StateDumpShowsCursorValuesBindingsMarksAndGreyItems) {
    EXPECT_EQ(qv::menu_state_dump(),
              "screen=0 kind=Menu cursor=1\n"
              "  CONTINUE (gris)\n"
              "> NEW GAME\n"
              "  BATTLE MODE\n"
              "  SETTINGS\n"
              "  EXIT\n");
    MenuItem bind;
    bind.label = "AIM";
    bind.kind = ItemKind::Binding;
    bind.binding_text = "RB / E";
    MenuItem on;
    on.label = "T";
    on.kind = ItemKind::Check;
    on.selected = 1;
    scratch({choice({"NO", "YES"}, 1), bind, on}, qv::ScreenKind::Toggle);
    EXPECT_EQ(qv::menu_state_dump(),
              "screen=9 kind=Toggle cursor=0\n"
              "> C < YES >\n"
              "  AIM : RB / E\n"
              "  T [x]\n");
}

TEST_F(MenuModelTest, MenuTextNamesLanguagesInTheirOwnLanguageAndTranslatesTheRest) {
    use_language("es", "SETTINGS = AJUSTES\nINGLÉS = nunca\n");
    const std::pair<std::string, std::string> cases[] = {
        {"INGLÉS", "ENGLISH"}, {"ESPAÑOL", "ESPAÑOL"},  {"CATALÁN", "CATALÀ"},   {"FRANCÉS", "FRANÇAIS"},
        {"ALEMÁN", "DEUTSCH"}, {"JAPONÉS", "ニホンゴ"}, {"SETTINGS", "AJUSTES"}, {"EXIT", "EXIT"},
    };
    for (const auto& [word, shown] : cases) EXPECT_EQ(qv::menu_text(word), shown) << word;
}

}  // namespace
