// Shared pieces of the extras' and the save-edit menus' tests: the menu
// fixture's scratch data folder and config.ini, plus one synthetic code
// section holding stand-ins of the game functions the extras hook and call,
// each recording the arguments it saw.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../menu/menu_fixture.h"
#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "qv/extras.h"
#include "qv/hook_set.h"
#include "qv/menu_driver.h"
#include "qv/saves/point_cycle.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/main.h"
#include "sym/title.h"

namespace extras_test {

// One call of a stand-in: its function, a0..a3 and the fifth argument word.
struct Seen {
    uint32_t fn;
    uint32_t a[4];
    uint32_t fifth;
    uint32_t field_damage;  // the pending field damage while the body ran
};

struct StandIns {
    std::vector<Seen> calls;
    uint32_t probe_answer = 7;       // the accessory probe's status byte
    uint32_t transition_answer = 1;  // the scene transition request accepts
    std::vector<Seen> of(uint32_t fn) const {
        std::vector<Seen> out;
        for (const Seen& s : calls)
            if (s.fn == fn) out.push_back(s);
        return out;
    }
};
inline StandIns g_stand_ins;

template <uint32_t Fn>
void stand_in(uint8_t* rdram, MipsContext* ctx) {
    Seen s{Fn, {}, 0, dirura::mem_u16(rdram, sym::companion::field_damage_amount)};
    for (int i = 0; i < 4; i++) s.a[i] = static_cast<uint32_t>(ctx->gprs()[4 + i]);
    if (Fn == sym::func_8012FE50_1028620) {
        s.fifth = dirura::mem_u32(rdram, static_cast<uint32_t>(ctx->r29) + 16);
        ctx->r2 = g_stand_ins.transition_answer;
    }
    if (Fn == sym::func_80002BE0_37E0) ctx->r2 = g_stand_ins.probe_answer;
    g_stand_ins.calls.push_back(s);
}

inline constexpr uint32_t kSectionRam = 0x80000400;
inline SectionFunction g_stand_in_funcs[] = {
    {stand_in<sym::pad_read>, sym::pad_read - kSectionRam, 8},
    {stand_in<sym::func_80002BE0_37E0>, sym::func_80002BE0_37E0 - kSectionRam, 8},
    {stand_in<sym::func_8012FE50_1028620>, sym::func_8012FE50_1028620 - kSectionRam, 8},
    {stand_in<sym::item_add_count>, sym::item_add_count - kSectionRam, 8},
    {stand_in<sym::attributes_unpack>, sym::attributes_unpack - kSectionRam, 8},
    {stand_in<sym::player_template_load>, sym::player_template_load - kSectionRam, 8},
    {stand_in<sym::battle::combatant_apply_damage>, sym::battle::combatant_apply_damage - kSectionRam, 8},
    {stand_in<sym::companion::func_80379F04_1303514>, sym::companion::func_80379F04_1303514 - kSectionRam, 8},
};
inline CodeSection g_stand_in_section[] = {
    {0x1000, kSectionRam, 0x400000 - 0x400, g_stand_in_funcs, std::size(g_stand_in_funcs), nullptr, 0, 0}};

class ExtrasTest : public menu_test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        dirura::reset_lookup_for_tests();
        register_overlays(g_stand_in_section, 1, 1, nullptr, 0);
        init_overlays();
        load_overlay(0, sext32(kSectionRam));
        g_stand_ins = StandIns{};
        unsetenv("QV_NO_INF_GAUGES");
        reset_all();
    }
    void TearDown() override {
        reset_all();
        qv::set_menu_services({});
        dirura::reset_lookup_for_tests();
        MenuTest::TearDown();
    }
    static void reset_all() {
        qv::reset_extras_for_tests();
        qv::reset_save_edit_menus_for_tests();
        qv::reset_point_cycle_for_tests();
        qv::reset_menu_driver_for_tests();
        reset();
    }
    // The menu, the records and the image forgotten, the editor's state with
    // them; the menu fills the save-edit screens as the program has it do.
    static void reset() {
        MenuTest::reset();
        qv::reset_save_edit_menus_for_tests();
        qv::MenuServices services;
        services.refresh_save_edit_screens = qv::refresh_save_edit_screens;
        qv::set_menu_services(services);
    }

    // Slot s of a note: the game's byte k, and the image offset j (the
    // editor's fields named by image offsets).
    static void game_word(save_test::Note& n, int s, size_t k, uint16_t v) {
        n.slots[s][k] = static_cast<uint8_t>(v >> 8);
        n.slots[s][k + 1] = static_cast<uint8_t>(v);
    }
    static uint8_t& image_byte(save_test::Note& n, int s, size_t j) { return n.slots[s][j ^ 3]; }
    void write_note(const save_test::Note& n) const { write_pak(save_test::pak_with(n.bytes()).bytes()); }

    // The template slot file of the level select.
    void write_template(const std::vector<uint8_t>& bytes) const {
        testkit::write_file(folder_.path() / "saves" / "templates" / "template_slot.bin", bytes);
    }

    // The transitions requested of the game: (kind, scene, fade-in, fade-out, fifth).
    std::vector<std::vector<uint32_t>> transitions() const {
        std::vector<std::vector<uint32_t>> out;
        for (const Seen& s : g_stand_ins.of(sym::func_8012FE50_1028620))
            out.push_back({s.a[0], s.a[1], s.a[2], s.a[3], s.fifth});
        return out;
    }
};

}  // namespace extras_test
