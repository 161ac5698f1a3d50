// The move chain save menu: opening it under side A's fighter, storing a
// chain into a saved slot, the yes/no and slot states, and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace bc = sym::battle_core;

constexpr uint32_t kMenu = 0x80302000, kOwner = 0x80302400, kFighter = 0x80302800;
constexpr uint32_t kListWindow = 0x80303000, kValue = 0x12345678;
constexpr uint32_t kRow = 0x90, kChoice = 0x91, kOwnerField = 0x94, kListOffset = 0x98;
constexpr uint32_t kNewButtons = sym::fighter_input_record + 0x04, kNewStick = sym::fighter_input_record + 0x0C;
constexpr uint32_t kA = 0x8000, kUp = 0x800, kDown = 0x400, kLeft = 0x200, kRight = 0x100;
constexpr uint32_t kClass = sym::combatant_a + 0x375, kChain = sym::combatant_a + 0x378;
inline uint32_t name_of(uint32_t r) { return 0x80310000 + 0x10 * r; }

struct Text {
    uint32_t slot, x, y, format;
    std::vector<uint32_t> args;
};

class ChainSaveMenuTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        sound_ = &fake(sym::sound_play);
        text_ = &fake(sym::text_slot_compose).records_stack(4);
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
        object_destroy_ = &fake(sym::object_destroy);
        window_ = &fake(sym::ui_panel_create_bordered).records_stack(12);
        repeat_ = &fake(sym::pad_set_auto_repeat);
        reset_ = &fake(sym::pad_reset_auto_repeat);
        name_ = &fake(sym::chain_slot_symbols_build).does([](uint8_t*, MipsContext* c) {
            c->r2 = static_cast<int32_t>(name_of(static_cast<uint32_t>(c->r4)));
        });
        put32(bc::chain_menu_value_pair, 0xDEADBEEF);
        put32(bc::chain_menu_value_pair + 4, kValue);
        put32(sym::process_object_list + 8, kListWindow);
    }
    void press(uint32_t buttons, uint32_t stick) {
        put16(kNewButtons, buttons);
        put16(kNewStick, stick);
    }
    void step(uint32_t handler) { call(handler, {kMenu, sym::process_object_list}); }
    std::vector<Text> texts() const {
        std::vector<Text> out;
        for (const auto& c : text_->calls()) out.push_back({c.a[0], c.a[1], c.a[2], c.a[3], c.stack});
        return out;
    }
    uint32_t went_to() const { return goto_->count() == 0 ? 0 : goto_->call(goto_->count() - 1).a[1]; }
    testkit::Fake *sound_ = nullptr, *text_ = nullptr, *goto_ = nullptr, *destroy_ = nullptr,
                  *object_destroy_ = nullptr, *window_ = nullptr, *repeat_ = nullptr, *reset_ = nullptr,
                  *name_ = nullptr;
};

TEST_F(ChainSaveMenuTest, OpenCreatesTheMenuUnderSideAsFighter) {
    put32(game::combatant::kLivePtr, kFighter);
    auto& create = fake(sym::process_create_child).returns(kMenu);
    EXPECT_EQ(call(bc::battle_link_child_spawn, {kOwner}), kMenu);
    EXPECT_EQ(create.call().a[0], kFighter);
    EXPECT_EQ(create.call().a[1], bc::chain_menu_descriptor);
    EXPECT_EQ(get32(kMenu + kOwnerField), kOwner);

    // No free record: nothing is written anywhere.
    create.returns(0);
    const auto before = snapshot();
    EXPECT_EQ(call(bc::battle_link_child_spawn, {kOwner}), 0u);
    expect_only_changed(before, {});
}

TEST_F(ChainSaveMenuTest, StoreCopiesTheChainIntoSideAsSlot) {
    struct Case {
        uint8_t cls;
        uint32_t row;
        std::vector<uint8_t> want;  // the whole 7-byte entry afterwards
    };
    const Case cases[] = {
        {4, 0, {5, 10, 11, 12, 13, 14, 0xEE}},
        {1, 2, {2, 10, 11, 0xEE, 0xEE, 0xEE, 0xEE}},
        {0, 1, {1, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {5, 1, {6, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.cls});
        for (uint32_t i = 0; i < 3 * 7; i++) put8(sym::chain_slots + i, 0xEE);
        for (uint32_t i = 0; i < 5; i++) put8(kChain + i, 10 + i);
        put8(kClass, c.cls);
        const uint32_t entry = sym::chain_slots + 7 * c.row;
        const auto before = snapshot();
        // The row is taken from the low byte; the record's side does not matter.
        call(bc::chain_slot_store, {0x100 | c.row, sym::combatant_a});
        EXPECT_EQ(get_bytes(entry, 7), c.want);
        expect_only_changed(before, {{entry, entry + 7}});
    }
}

TEST_F(ChainSaveMenuTest, ConfirmTogglesOnceAndShowsTheChoice) {
    // Left and right in the same frame: one toggle, one sound.
    press(0, kLeft | kRight);
    step(bc::combo_list_window_update);
    EXPECT_EQ(get8(kMenu + kChoice), 1);
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], 0x300u);
    ASSERT_EQ(text_->count(), 1u);
    auto t = texts()[0];
    EXPECT_EQ((std::vector<uint32_t>{t.slot, t.x, t.y, t.format}),
              (std::vector<uint32_t>{2, 192, 181, bc::chain_confirm_format}));
    EXPECT_EQ(t.args, (std::vector<uint32_t>{0, 3, 1, 0}));

    press(0, kRight);
    step(bc::combo_list_window_update);
    EXPECT_EQ(get8(kMenu + kChoice), 0);
    EXPECT_EQ(texts()[1].args, (std::vector<uint32_t>{1, 0, 0, 3}));

    press(0, 0);
    step(bc::combo_list_window_update);
    EXPECT_EQ(get8(kMenu + kChoice), 0);
    EXPECT_EQ(sound_->count(), 2u);
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(ChainSaveMenuTest, ConfirmNoCloses) {
    put8(kMenu + kChoice, 1);
    press(kA, 0);
    step(bc::combo_list_window_update);
    EXPECT_EQ(went_to(), bc::chain_menu_close);
    EXPECT_EQ(object_destroy_->count(), 0u);
    EXPECT_EQ(window_->count(), 0u);
    EXPECT_EQ(sound_->count(), 0u);
}

TEST_F(ChainSaveMenuTest, ConfirmYesOpensTheSlotList) {
    put8(kMenu + kRow, 2);
    put8(kMenu + kListOffset, 1);
    put32(sym::process_object_list + 12, kListWindow + 0x40);
    press(kA, 0);
    step(bc::combo_list_window_update);
    EXPECT_EQ(get8(kMenu + kRow), 0);
    ASSERT_EQ(object_destroy_->count(), 1u);
    EXPECT_EQ(object_destroy_->call().a[0], kListWindow + 0x40);  // entry 2 + list offset
    const auto t = texts();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ((std::vector<uint32_t>{t[1].slot, t[1].x, t[1].y, t[1].format}),
              (std::vector<uint32_t>{6, 0, 0, bc::chain_confirm_clear_0}));
    EXPECT_EQ((std::vector<uint32_t>{t[2].slot, t[2].x, t[2].y, t[2].format}),
              (std::vector<uint32_t>{7, 0, 0, bc::chain_confirm_clear_1}));
    EXPECT_EQ((std::vector<uint32_t>{t[3].slot, t[3].x, t[3].y, t[3].format, t[3].args[0], t[3].args[1]}),
              (std::vector<uint32_t>{1, 66, 87, bc::chain_slots_heading, 4, 0}));
    ASSERT_EQ(window_->count(), 1u);
    const auto& w = window_->call();
    EXPECT_EQ(w.a[0], kMenu);
    EXPECT_EQ((std::vector<uint32_t>{w.a[2], w.a[3]}), (std::vector<uint32_t>{60, 120}));
    EXPECT_EQ(w.stack, (std::vector<uint32_t>{168, 40, 11, 32, 32, 32, 128, 2, 32, 32, 32, 64}));
    ASSERT_EQ(repeat_->count(), 1u);
    EXPECT_EQ(
        (std::vector<uint32_t>{repeat_->call().a[0], repeat_->call().a[1], repeat_->call().a[2], repeat_->call().a[3]}),
        (std::vector<uint32_t>{0x0C000C00, 10, 3, 0}));
    EXPECT_EQ(went_to(), bc::chain_slot_select);
}

TEST_F(ChainSaveMenuTest, SelectWrapsTheRowAndColoursTheSelectedRow) {
    struct Case {
        int8_t row_before;
        uint32_t stick;
        uint8_t choice;
        int8_t row_after;
        std::vector<uint32_t> colours;
    };
    const Case cases[] = {
        {0, kUp, 0, 2, {3, 3, 0}},         {2, kDown, 0, 0, {0, 3, 3}},
        {1, kUp | kDown, 0, 0, {0, 3, 3}},                           // up is tested first
        {1, 0, 0, 1, {3, 0, 3}},           {1, 0, 1, 1, {3, 3, 3}},  // cancel selected: no row highlighted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row_before);
        text_ = &fake(sym::text_slot_compose).records_stack(4);
        sound_ = &fake(sym::sound_play);
        put8(kMenu + kRow, static_cast<uint8_t>(c.row_before));
        put8(kMenu + kChoice, c.choice);
        press(0, c.stick);
        step(bc::chain_slot_select);
        EXPECT_EQ(static_cast<int8_t>(get8(kMenu + kRow)), c.row_after);
        EXPECT_EQ(sound_->count(), c.stick != 0 ? 1u : 0u);
        const auto t = texts();
        ASSERT_EQ(t.size(), 7u);
        EXPECT_EQ((std::vector<uint32_t>{t[0].slot, t[0].x, t[0].y, t[0].format}),
                  (std::vector<uint32_t>{2, 192, 181, bc::chain_select_format}));
        const uint32_t names[] = {bc::chain_slot_name_format_0, bc::chain_slot_name_format_1,
                                  bc::chain_slot_name_format_2};
        const uint32_t values[] = {bc::chain_slot_value_format_0, bc::chain_slot_value_format_1,
                                   bc::chain_slot_value_format_2};
        for (uint32_t r = 0; r < 3; r++) {
            const auto& n = t[1 + r];
            EXPECT_EQ((std::vector<uint32_t>{n.slot, n.x, n.y, n.format}),
                      (std::vector<uint32_t>{3 + r, 66, 121 + 12 * r, names[r]}));
            EXPECT_EQ((std::vector<uint32_t>(n.args.begin(), n.args.begin() + 3)),
                      (std::vector<uint32_t>{1, c.colours[r], name_of(r)}));
            const auto& v = t[4 + r];
            EXPECT_EQ((std::vector<uint32_t>{v.slot, v.x, v.y, v.format}),
                      (std::vector<uint32_t>{6 + r, 122, 121 + 12 * r, values[r]}));
            EXPECT_EQ((std::vector<uint32_t>(v.args.begin(), v.args.begin() + 3)),
                      (std::vector<uint32_t>{1, c.colours[r], kValue}));
        }
        EXPECT_EQ(goto_->count(), 0u);
    }
    ASSERT_EQ(name_->count(), 15u);
    EXPECT_EQ(name_->call(1).a[1], sym::combatant_a);
}

TEST_F(ChainSaveMenuTest, SelectConfirmStoresOnlyWhenOk) {
    for (uint8_t choice : {0, 1}) {
        SCOPED_TRACE(int{choice});
        sound_ = &fake(sym::sound_play);
        for (uint32_t i = 0; i < 3 * 7; i++) put8(sym::chain_slots + i, 0xEE);
        for (uint32_t i = 0; i < 5; i++) put8(kChain + i, 20 + i);
        put8(kClass, 2);
        put8(kMenu + kRow, 1);
        put8(kMenu + kChoice, choice);
        press(kA, 0);
        step(bc::chain_slot_select);
        ASSERT_EQ(sound_->count(), 1u);
        EXPECT_EQ(sound_->call().a[0], 0x104u);
        const std::vector<uint8_t> stored = {3, 20, 21, 22, 0xEE, 0xEE, 0xEE};
        const std::vector<uint8_t> untouched(7, 0xEE);
        EXPECT_EQ(get_bytes(sym::chain_slots + 7, 7), choice == 0 ? stored : untouched);
        EXPECT_EQ(get_bytes(sym::chain_slots, 7), untouched);
        EXPECT_EQ(went_to(), bc::chain_menu_close);
    }
}

TEST_F(ChainSaveMenuTest, CloseClearsTextsAndSendsTheOwnerOn) {
    put32(kMenu + kOwnerField, kOwner);
    step(bc::chain_menu_close);
    ASSERT_EQ(reset_->count(), 1u);
    EXPECT_EQ(reset_->call().a[0], 0u);
    const auto t = texts();
    ASSERT_EQ(t.size(), 8u);
    for (uint32_t i = 0; i < 8; i++) {
        EXPECT_EQ((std::vector<uint32_t>{t[i].slot, t[i].x, t[i].y, t[i].format}),
                  (std::vector<uint32_t>{1 + i, 0, 0, bc::chain_menu_clear_texts + 4 * i}));
    }
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kOwner);
    EXPECT_EQ(goto_->call().a[1], sym::battle::battle_control_link_end);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kMenu);
    // The owner is sent on before the menu ends.
    const auto& log = call_log();
    const auto at = [&](uint32_t f) { return std::find(log.begin(), log.end(), f) - log.begin(); };
    EXPECT_LT(at(sym::process_goto), at(sym::process_destroy));
}

}  // namespace
