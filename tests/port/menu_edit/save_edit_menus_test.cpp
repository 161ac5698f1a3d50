// The save-edit and level-select screens over synthetic pak images: the items
// show the edited slot, the menu's operations change it in the image, SAVE,
// ELIMINAR and the level select reach the file, and GO TO AREA starts an
// area in a running game or through the template slot.
#include "../extras/extras_fixture.h"

namespace {

using extras_test::ExtrasTest;
using save_test::Note;
namespace fs = std::filesystem;

class SaveEditMenusTest : public ExtrasTest {
protected:
    // As the driver does: an operation, then the item's effect when the
    // screen stayed the same.
    int drive(int (*op)()) {
        const int before = qv::current_menu_screen()->id;
        const int m = op();
        qv::MenuScreen* s = qv::current_menu_screen();
        if (m != qv::kMenuNothing && s->id == before && s->cursor >= 0) {
            const qv::MenuItem item = s->items.at(static_cast<size_t>(s->cursor));
            qv::apply_save_edit_item(item, s->id, rdram(), ctx());
        }
        return m;
    }
    // Opens the screen on the item of that code, moves its value right n times.
    void right(int screen_id, uint32_t code, int n) {
        point_at(screen_id, code);
        for (int i = 0; i < n; i++) drive(qv::menu_right);
    }
    void accept(int screen_id, uint32_t code) {
        point_at(screen_id, code);
        drive(qv::menu_accept);
    }
    // The edited slot becomes `slot` through CARGAR.
    void load_slot(int slot) { right(qv::kSaveEditScreen, qv::edit_code::kLoad, slot - qv::edit_slot()); }
    // The number item of a screen with that code and aux.
    static qv::MenuItem& numbered(int screen_id, uint32_t code, int aux) {
        for (qv::MenuItem& it : screen(screen_id).items)
            if (it.code == code && it.aux == aux) return it;
        throw std::runtime_error("no item");
    }
    // Sets a number item and applies it, as a change.
    void set_number(int screen_id, uint32_t code, int aux, int value) {
        qv::MenuItem& it = numbered(screen_id, code, aux);
        it.index = value;
        const qv::MenuItem copy = it;
        qv::apply_save_edit_effect(copy, screen_id, qv::kMenuChanged, rdram(), ctx());
    }
    static qv::SaveEditImage& img() { return qv::save_edit_image(); }

    // Slot 2 with known fields.
    static Note sample_note() {
        Note n;
        n.title().seal_header();
        game_word(n, 2, 0x566, 20);                       // progress: pair 3-1
        const uint8_t levels[6] = {10, 20, 30, 5, 1, 0};  // HP .. VELOCIDAD
        const size_t level_at[6] = {0x04, 0x0A, 0x52, 0x53, 0x55, 0x54};
        for (int a = 0; a < 6; a++) n.slots[2][level_at[a]] = levels[a];
        game_word(n, 2, 0x00, 1234);
        game_word(n, 2, 0x02, 1234);
        game_word(n, 2, 0x08, 40);           // RESISTENCIA's word
        game_word(n, 2, 0x10, 3);            // group 0, part 0
        game_word(n, 2, 0x10 + 2 * 2, 7);    // group 0, part 2 (RIGHT ARM)
        image_byte(n, 2, 0x1A0 + 4) = 9;     // item 4
        image_byte(n, 2, 0x9E + 3 * 5) = 1;  // ability 5
        return n;
    }
};

TEST_F(SaveEditMenusTest, AreaTablesMapScenesPairsAndLevelSelectEntries) {
    struct Case {
        int scene, index;
    };
    // (scene, pair index): first pair with that scene number; 0 when none.
    for (const Case& c : {Case{0, 0}, Case{2, 1}, Case{30, 8}, Case{32, 9}, Case{31, 0}, Case{40, 13}, Case{60, 20},
                          Case{62, 21}, Case{70, 25}, Case{999, 0}})
        EXPECT_EQ(qv::area_index_of_scene(c.scene), c.index) << c.scene;
    for (const Case& c : {Case{40, 13}, Case{80, 28}, Case{0, 29}, Case{0, -1}, Case{22, 4}})
        EXPECT_EQ(qv::scene_of_area_index(c.index), c.scene) << c.index;
    ASSERT_EQ(qv::area_labels().size(), 29u);
    EXPECT_EQ(qv::area_labels()[9], "3-7");
    EXPECT_EQ(qv::area_labels()[28], "9-1");
    const int warps[] = {0, 10, 20, 30, 40, 50, 75, 80, 90, 0};
    for (int i = 0; i < 10; i++) EXPECT_EQ(qv::warp_scene_index(i), warps[i]) << i;
    EXPECT_EQ(qv::warp_area_labels()[6], "7-0");
}

TEST_F(SaveEditMenusTest, EditorStateSettersPutValuesOutOfRangeBack) {
    struct Case {
        void (*set)(int);
        int (*get)();
        int good, bad, fallback;
    };
    const Case cases[] = {
        {qv::set_edit_slot, qv::edit_slot, 73, 74, 0},          {qv::set_save_target, qv::save_target, 74, 75, 0},
        {qv::set_delete_choice, qv::delete_choice, 74, 0, 1},   {qv::set_state_group, qv::state_group, 1, 2, 0},
        {qv::set_abilities_mode, qv::abilities_mode, 2, -1, 0},
    };
    for (const Case& c : cases) {
        c.set(c.good);
        EXPECT_EQ(c.get(), c.good);
        c.set(c.bad);
        EXPECT_EQ(c.get(), c.fallback);
    }
}

TEST_F(SaveEditMenusTest, ScreensShowTheEditedSlot) {
    // Without a pak every field reads 0.
    EXPECT_EQ(item(qv::kSaveEditScreen, qv::edit_code::kProgress).index, 0);
    EXPECT_EQ(labels(qv::kSaveEditScreen)[6], "NIVEL 1");
    EXPECT_EQ(labels(qv::kSaveEditScreen),
              (std::vector<std::string>{"CARGAR", "SAVE", "ELIMINAR", "RESTAURAR", "", "PROGRESS", "NIVEL 1",
                                        "ATRIBUTOS", "STATE", "ABILITIES", "ITEMS"}));
    EXPECT_EQ(labels(qv::kGoToAreaScreen), (std::vector<std::string>{"CARGAR", "SAVE", "ELIMINAR", "", "AREA"}));
    EXPECT_EQ(item(qv::kSaveEditScreen, qv::edit_code::kSave).options.at(0), "NEW GAME");
    EXPECT_EQ(item(qv::kSaveEditScreen, qv::edit_code::kLoad).options.at(73), "PARTIDA 74");

    write_note(sample_note());
    reset();
    load_slot(2);
    EXPECT_EQ(qv::edit_slot(), 2);
    EXPECT_EQ(item(qv::kSaveEditScreen, qv::edit_code::kProgress).options.at(3), "3-1");
    EXPECT_EQ(item(qv::kSaveEditScreen, qv::edit_code::kProgress).index, 3);
    EXPECT_EQ(labels(qv::kSaveEditScreen)[6], "NIVEL 12");  // (66 + 9) / 6

    EXPECT_EQ(labels(qv::kStateScreen), (std::vector<std::string>{"TIPO", "TODOS", "HEAD", "BODY", "LEFT ARM",
                                                                  "RIGHT ARM", "LEFT LEG", "RIGHT LEG"}));
    EXPECT_EQ(item(qv::kStateScreen, qv::edit_code::kAllParts).index, 7);
    EXPECT_EQ(screen(qv::kStateScreen).items[4].aux, 3);  // LEFT ARM is part 3
    EXPECT_EQ(screen(qv::kStateScreen).items[5].index, 7);
    EXPECT_EQ(screen(qv::kStateScreen).items[5].prefix, "NIVEL ");

    const qv::MenuItem& hp = numbered(qv::kAttributesScreen, qv::edit_code::kAttribute, 0);
    EXPECT_EQ(hp.index, 10);
    EXPECT_EQ(hp.suffix, " 1234");
    EXPECT_EQ(numbered(qv::kAttributesScreen, qv::edit_code::kAttribute, 1).suffix, "   40");
    EXPECT_EQ(item(qv::kAttributesScreen, qv::edit_code::kAllAttributes).index, 30);
    EXPECT_EQ(labels(qv::kAttributesScreen)[0], "NIVEL 12");

    ASSERT_EQ(screen(qv::kItemsScreen).items.size(), 45u);
    EXPECT_EQ(screen(qv::kItemsScreen).items[4].index, 9);
    EXPECT_EQ(screen(qv::kItemsScreen).items[4].label, "ITEM 5");

    ASSERT_EQ(screen(qv::kAbilitiesScreen).items.size(), 88u);
    EXPECT_EQ(screen(qv::kAbilitiesScreen).items[2 + 5].selected, 1);
    EXPECT_EQ(screen(qv::kAbilitiesScreen).items[2 + 4].selected, 0);
}

TEST_F(SaveEditMenusTest, ChangesGoIntoTheEditedSlot) {
    write_note(sample_note());
    reset();
    load_slot(2);

    set_number(qv::kStateScreen, qv::edit_code::kAllParts, -1, 50);
    for (int p = 0; p < 6; p++) EXPECT_EQ(img().part_level(2, p, 0), 50) << p;
    EXPECT_EQ(img().part_level(2, 0, 1), 0);
    right(qv::kStateScreen, qv::edit_code::kStateGroup, 1);  // DEFENSIVE
    EXPECT_EQ(qv::state_group(), 1);
    EXPECT_EQ(item(qv::kStateScreen, qv::edit_code::kAllParts).index, 0);
    set_number(qv::kStateScreen, qv::edit_code::kPartLevel, 4, 33);
    EXPECT_EQ(img().part_level(2, 4, 1), 33);
    EXPECT_EQ(img().part_level(2, 4, 0), 50);

    // RESISTENCIA 20 -> 22 -> 20 gives its word back.
    const int word = img().value_word(2, 2);
    set_number(qv::kAttributesScreen, qv::edit_code::kAttribute, 1, 22);
    EXPECT_EQ(img().attribute_level(2, 1), 22);
    EXPECT_EQ(img().value_word(2, 2), word + 12);  // steps 20 and 21: 6 each
    EXPECT_EQ(numbered(qv::kAttributesScreen, qv::edit_code::kAttribute, 1).suffix, "   52");
    set_number(qv::kAttributesScreen, qv::edit_code::kAttribute, 1, 20);
    EXPECT_EQ(img().value_word(2, 2), word);

    set_number(qv::kAttributesScreen, qv::edit_code::kAllAttributes, -1, 40);
    for (int a = 0; a < 6; a++) EXPECT_EQ(img().attribute_level(2, a), 40) << a;
    EXPECT_EQ(labels(qv::kSaveEditScreen)[6], "NIVEL 41");  // (6 x 40 + 9) / 6

    set_number(qv::kItemsScreen, qv::edit_code::kItemCount, 4, 17);
    EXPECT_EQ(img().item_count(2, 4), 17);
    right(qv::kSaveEditScreen, qv::edit_code::kProgress, 1);  // 3-1 -> 3-2
    EXPECT_EQ(img().progress(2), 22);
    EXPECT_EQ(img().location(2), 22);
    // Nothing of this is in the file yet.
    EXPECT_EQ(save_test::slot_byte(pak(), 2, 0x567), 20);
}

TEST_F(SaveEditMenusTest, SaveWritesTheEditedGameIntoTheChosenSlotOnAcceptOnly) {
    Note n = sample_note();
    n.entry(0, {1, 1, 1, 1, 0, 0, 0, 0}).seal_header();  // slot 0 holds a game; slot 1 is the first without
    write_note(n);
    reset();
    load_slot(2);
    set_number(qv::kAttributesScreen, qv::edit_code::kAttribute, 3, 9);  // DEFENSA 5 -> 9

    right(qv::kSaveEditScreen, qv::edit_code::kSave, 1);   // browsing the targets writes nothing
    right(qv::kSaveEditScreen, qv::edit_code::kSave, 74);  // round to NEW GAME again
    EXPECT_EQ(save_test::slot_byte(pak(), 2, 0x53), 5);
    EXPECT_EQ(qv::save_target(), 0);

    EXPECT_EQ(screen(qv::kSaveScreen).items.size(), 2u);  // NEW GAME and slot 0
    accept(qv::kSaveEditScreen, qv::edit_code::kSave);
    EXPECT_EQ(screen(qv::kSaveScreen).items.size(), 3u);  // the slot lists follow the image
    const std::vector<uint8_t> file = pak();
    EXPECT_EQ(save_test::slot_byte(file, 1, 0x53), 9);  // NEW GAME: the first slot without a summary
    EXPECT_EQ(save_test::slot_byte(file, 1, 0x567), 20);
    EXPECT_EQ(save_test::slot_byte(file, 2, 0x53), 9);
    EXPECT_EQ(file.at(qv::kSummariesOffset + 8), 1);       // slot 1 is now a saved game
    EXPECT_EQ(file.at(qv::kSummariesOffset + 8 + 3), 13);  // its level: (10+20+30+9+1+0+9)/6
}

TEST_F(SaveEditMenusTest, SaveToNewGameTakesSlot44WhenSlots0To44AreAllSaved) {
    Note n = sample_note();
    for (int s = 0; s < 45; s++) {
        n.summaries[static_cast<size_t>(s)].present = 1;
        if (s < 30) n.entry(s, {1, 1, 1, 1, 0, 0, 0, 0});
    }
    n.seal_header();
    write_note(n);
    reset();
    load_slot(2);
    accept(qv::kSaveEditScreen, qv::edit_code::kSave);
    EXPECT_EQ(save_test::slot_byte(pak(), 44, 0x567), 20);
}

TEST_F(SaveEditMenusTest, EliminarDeletesTheChosenSlotInTheFile) {
    Note n = sample_note();
    n.entry(2, {1, 3, 1, 12, 0, 0, 0, 0}).seal_header();
    write_note(n);
    reset();
    right(qv::kSaveEditScreen, qv::edit_code::kDelete, 2);
    EXPECT_EQ(save_test::slot_byte(pak(), 2, 0x567), 20);  // choosing deletes nothing
    accept(qv::kSaveEditScreen, qv::edit_code::kDelete);
    EXPECT_EQ(qv::delete_choice(), 3);
    const std::vector<uint8_t> file = pak();
    EXPECT_EQ(save_test::slot_byte(file, 2, 0x567), 0);
    EXPECT_EQ(file.at(qv::kSummariesOffset + 16), 0);
    EXPECT_EQ(item(qv::kSaveEditScreen, qv::edit_code::kDelete).index, 2);
}

TEST_F(SaveEditMenusTest, EliminarThatCannotWriteThePakDoesNotReportItPersisted) {
    write_note(sample_note());
    reset();
    fs::create_directories(pak_path().string() + ".tmp");  // the temporary file cannot be opened
    const std::string log = stderr_of([&] { accept(qv::kSaveEditScreen, qv::edit_code::kDelete); });
    EXPECT_EQ(log.find("(persistido)"), std::string::npos) << log;
    EXPECT_NE(log.find("ELIMINAR slot 0"), std::string::npos) << log;
    EXPECT_EQ(pak(), save_test::pak_with(sample_note().bytes()).bytes());
}

TEST_F(SaveEditMenusTest, AbilityModesSetClearAndPutTheSnapshotBack) {
    write_note(sample_note());
    reset();
    load_slot(2);  // takes the snapshot: only ability 5 learnt
    auto learnt = [] {
        int n = 0;
        for (int i = 0; i < 86; i++) n += img().ability_flag(2, i) != 0;
        return n;
    };
    // A check item toggles its ability.
    point_at(qv::kAbilitiesScreen, 0);
    qv::find_menu_screen(qv::kAbilitiesScreen)->cursor = 2 + 7;
    drive(qv::menu_accept);
    EXPECT_EQ(img().ability_flag(2, 7), 1);

    right(qv::kAbilitiesScreen, qv::edit_code::kAbilityMode, 1);  // TODO SÍ shown, not yet accepted
    EXPECT_EQ(learnt(), 2);
    accept(qv::kAbilitiesScreen, qv::edit_code::kAbilityMode);
    EXPECT_EQ(learnt(), 86);
    EXPECT_EQ(qv::abilities_mode(), 1);
    right(qv::kAbilitiesScreen, qv::edit_code::kAbilityMode, 1);
    accept(qv::kAbilitiesScreen, qv::edit_code::kAbilityMode);  // TODO NO
    EXPECT_EQ(learnt(), 0);
    right(qv::kAbilitiesScreen, qv::edit_code::kAbilityMode, 1);
    accept(qv::kAbilitiesScreen, qv::edit_code::kAbilityMode);  // RESET
    EXPECT_EQ(learnt(), 1);
    EXPECT_EQ(img().ability_flag(2, 5), 1);
    EXPECT_EQ(screen(qv::kAbilitiesScreen).items[2 + 5].selected, 1);
}

TEST_F(SaveEditMenusTest, RestaurarPutsTheSlotBackAsLoaded) {
    write_note(sample_note());
    reset();
    load_slot(2);
    set_number(qv::kItemsScreen, qv::edit_code::kItemCount, 4, 60);
    accept(qv::kSaveEditScreen, qv::edit_code::kRestore);
    EXPECT_EQ(img().item_count(2, 4), 9);
    EXPECT_EQ(screen(qv::kItemsScreen).items[4].index, 9);
}

TEST_F(SaveEditMenusTest, GoToAreaInARunningGameRequestsTheScene) {
    qv::set_game_loaded(1);
    right(qv::kGoToAreaScreen, qv::edit_code::kGoToArea, 6);  // "7-0"
    EXPECT_TRUE(transitions().empty());
    accept(qv::kGoToAreaScreen, qv::edit_code::kGoToArea);
    EXPECT_EQ(transitions(), (std::vector<std::vector<uint32_t>>{{15, 75, 1, 6, 0}}));
    EXPECT_EQ(qv::take_level_warp(), -1);
}

TEST_F(SaveEditMenusTest, GoToAreaWithoutAGamePreparesTheTemplateAndTakesTheContinueRow) {
    Note n = sample_note();  // slots 0 and 2 have progress; slot 1 is the first without
    game_word(n, 0, 0x566, 10);
    write_note(n);
    std::vector<uint8_t> tmpl(0xD00, 0);
    tmpl[0x366] = 0;
    tmpl[0x367] = 30;  // the template's location: 3-0
    write_template(tmpl);
    reset();

    right(qv::kGoToAreaScreen, qv::edit_code::kGoToArea, 3);  // "4-0"
    accept(qv::kGoToAreaScreen, qv::edit_code::kGoToArea);
    EXPECT_TRUE(transitions().empty());
    EXPECT_EQ(get8(sym::title::title_menu_cursor), 1u);
    EXPECT_TRUE(qv::inject_accept());
    const std::vector<uint8_t> file = pak();
    EXPECT_EQ(file.at(qv::kSlotsOffset + 0xD00 + 0x367), 30);  // the template is slot 1
    EXPECT_EQ(file.at(qv::kSummariesOffset + 8), 1);
    EXPECT_EQ(save_test::slot_byte(file, 0, 0x567), 10);
    EXPECT_EQ(qv::take_level_warp(), 30);
}

}  // namespace
