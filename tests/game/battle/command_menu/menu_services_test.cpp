// The command menu's services: one auxiliary process and one dim panel at a
// time, the file reload that goes on where memory stopped it, and the dim
// panel's fade in to 102 and out to its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/control/battle_control.h"
#include "boot/process/display_object.h"
#include "boot/process/process.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace ctl = game::battle::control;
namespace obj = game::boot::display_object;
namespace proc = game::boot::process_record;
namespace s = sym::battle;

constexpr uint32_t kParent = 0x80300000;
constexpr uint32_t kPanelProcess = 0x80300200;
constexpr uint32_t kPanel = 0x80300400;
constexpr uint32_t kPanelSlot = 0x80300480;
constexpr uint32_t kChild = 0x80300800;

class MenuServicesTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
        direct_ = &fake(s::battle_flag_1a_get).returns(0);
        load_ = &fake(sym::resource_load_gated).does([this](uint8_t*, MipsContext* c) {
            c->r2 = answers_.empty() ? 1 : answers_.front();
            if (!answers_.empty()) answers_.erase(answers_.begin());
        });
        for (uint32_t i = 0; i < 3; i++) put16(s::menu_file_set + 2 * i, static_cast<uint16_t>(100 + i));
        for (uint32_t i = 0; i < 4; i++) {
            put16(s::menu_file_set_direct + 2 * i, static_cast<uint16_t>(200 + i));
            put16(s::menu_file_set_versus + 2 * i, static_cast<uint16_t>(300 + i));
        }
        put32(kPanelProcess + proc::first_object, kPanel);
        put32(kPanel + obj::slot, kPanelSlot);
        putd(s::battle_dim_panel_limit, 102.0);
    }

    std::vector<uint32_t> files_asked(size_t from = 0) const {
        std::vector<uint32_t> out;
        for (size_t k = from; k < load_->count(); k++) out.push_back(load_->call(k).a[1]);
        return out;
    }
    uint8_t alpha() const { return get8(kPanelSlot + 0x0B); }

    std::vector<uint32_t> answers_;
    testkit::Fake *goto_ = nullptr, *destroy_ = nullptr, *direct_ = nullptr, *load_ = nullptr;
};

TEST_F(MenuServicesTest, OneAuxiliaryProcessAtATime) {
    auto& create = fake(sym::process_create_child).returns(kChild);
    EXPECT_EQ(call(s::battle_aux_process_start, {kParent}), 1u);
    EXPECT_EQ(call(s::battle_aux_process_start, {kParent}), 0u);
    ASSERT_EQ(create.count(), 1u);
    EXPECT_EQ(create.call().a[0], kParent);
    EXPECT_EQ(create.call().a[1], s::battle_aux_descriptor);
    EXPECT_EQ(get32(s::battle_aux_process), kChild);
}

TEST_F(MenuServicesTest, DimPanelOpensOnceAndClosesOnlyWhenThere) {
    EXPECT_EQ(call(s::menu_dim_close), 0u);
    EXPECT_EQ(goto_->count(), 0u);

    auto& spawn = fake(sym::process_spawn).records_stack(3).returns(kPanelProcess);
    put32(sym::game_state + 0x3C, 0x80310000);
    const uint32_t d = s::menu_dim_descriptor;
    for (uint32_t k = 0; k < 5; k++) put32(d + 4 * k, 0x11110000 + k);
    EXPECT_EQ(call(s::menu_dim_open), 1u);
    EXPECT_EQ(call(s::menu_dim_open), 0u);
    ASSERT_EQ(spawn.count(), 1u);
    const auto& c = spawn.call();
    EXPECT_EQ(c.a[0], 0x80310000u);
    EXPECT_EQ(c.a[1], 0x11110000u);
    EXPECT_EQ(c.a[2], 0x11110001u);
    EXPECT_EQ(c.a[3], 0x11110002u);
    EXPECT_EQ(c.stack, (std::vector<uint32_t>{0x11110003u, 0x11110004u, 3}));
    EXPECT_EQ(get32(s::menu_dim_process), kPanelProcess);

    EXPECT_EQ(call(s::menu_dim_close), 1u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kPanelProcess);
    EXPECT_EQ(goto_->call().a[1], s::battle_dim_panel_fade_out);
}

TEST_F(MenuServicesTest, FileSetByModeAndFlag) {
    struct Case {
        const char* name;
        uint16_t mode;
        uint32_t direct;
        std::vector<uint32_t> files;
    };
    const Case cases[] = {
        {"usual", ctl::kModeEnemy, 0, {100, 101, 102}},
        {"direct entry", ctl::kModeEnemy, 1, {200, 201, 202, 203}},
        {"versus", ctl::kModeVersus, 1, {300, 301, 302, 303}},
        {"second versus", ctl::kModeVersusSecond, 0, {300, 301, 302, 303}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put16(ctl::kGameMode, c.mode);
        direct_->returns(c.direct);
        call(s::menu_files_progress_reset);
        const size_t before = load_->count();
        EXPECT_EQ(call(s::menu_files_load_step, {kParent}), 1u);
        EXPECT_EQ(files_asked(before), c.files);
        EXPECT_EQ(get8(s::menu_files_progress), 0xFFu);
        EXPECT_EQ(load_->call(before).a[0], kParent);
        EXPECT_EQ(load_->call(before).a[2], 0u);
    }
}

TEST_F(MenuServicesTest, DeferredFileIsAskedForAgainAndTheEndIsKept) {
    put16(ctl::kGameMode, ctl::kModeEnemy);
    call(s::menu_files_progress_reset);
    answers_ = {1, 0};
    EXPECT_EQ(call(s::menu_files_load_step, {kParent}), 0u);
    EXPECT_EQ(get8(s::menu_files_progress), 1u);
    EXPECT_EQ(files_asked(), (std::vector<uint32_t>{100, 101}));

    answers_ = {0};
    EXPECT_EQ(call(s::menu_files_load_step, {kParent}), 0u);
    EXPECT_EQ(files_asked(2), (std::vector<uint32_t>{101}));

    EXPECT_EQ(call(s::menu_files_load_step, {kParent}), 1u);
    EXPECT_EQ(files_asked(3), (std::vector<uint32_t>{101, 102}));

    const size_t asked = load_->count();
    EXPECT_EQ(call(s::menu_files_load_step, {kParent}), 1u);
    EXPECT_EQ(load_->count(), asked);

    call(s::menu_files_ready_set, {0x101});
    EXPECT_EQ(get8(s::menu_files_ready), 1u);
}

TEST_F(MenuServicesTest, DimPanelFadesInToItsHoldAndOutToItsEnd) {
    put32(s::menu_dim_process, kPanelProcess);
    std::vector<uint32_t> shown;
    for (int k = 0; k < 7; k++) {
        call(s::battle_dim_panel_fade_in, {kPanelProcess});
        shown.push_back(alpha());
    }
    EXPECT_EQ(shown, (std::vector<uint32_t>{20, 40, 60, 80, 100, 102, 102}));

    shown.clear();
    while (destroy_->count() == 0 && shown.size() < 10) {
        call(s::battle_dim_panel_fade_out, {kPanelProcess});
        shown.push_back(alpha());
    }
    EXPECT_EQ(shown, (std::vector<uint32_t>{82, 62, 42, 22, 2, 2}));
    EXPECT_EQ(destroy_->call().a[0], kPanelProcess);
    EXPECT_EQ(get32(s::menu_dim_process), 0u);
}

TEST_F(MenuServicesTest, FadeOutTestsBeforeLowering) {
    struct Case {
        uint8_t from;
        size_t frames;  // frames until the process ends, the ending one included
    };
    for (const Case& c : {Case{40, 3}, Case{20, 2}, Case{19, 1}}) {
        SCOPED_TRACE(int{c.from});
        put8(kPanelSlot + 0x0B, c.from);
        put32(s::menu_dim_process, kPanelProcess);
        const size_t before = destroy_->count();
        size_t frames = 0;
        while (destroy_->count() == before && frames < 10) {
            call(s::battle_dim_panel_fade_out, {kPanelProcess});
            frames++;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(get32(s::menu_dim_process), 0u);
    }
}

// A dim process whose panel could not be made: the fade-in leaves it, the
// fade-out ends it at once instead of reading an object at address 0.
TEST_F(MenuServicesTest, DimProcessWithoutAPanelEndsOnItsFadeOut) {
    put32(kPanelProcess + proc::first_object, 0);
    put32(s::menu_dim_process, kPanelProcess);
    const testkit::Snapshot before = snapshot();
    call(s::battle_dim_panel_fade_in, {kPanelProcess});
    expect_only_changed(before, {});
    call(s::battle_dim_panel_fade_out, {kPanelProcess});
    EXPECT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(get32(s::menu_dim_process), 0u);
}

}  // namespace
