// The battle pause screen: the hint chosen from the pausing side's record,
// the message phase's text, the lines and footer composed each frame, B
// leading to the close, and the close resuming the battle where it paused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace bc = sym::battle_core;

inline constexpr uint32_t A = sym::combatant_a, B = sym::combatant_b;
inline constexpr uint32_t kProcess = 0x80600000, kBattle = 0x80600400;
inline constexpr uint32_t kPressed = sym::game_state + 0x9C + 4;  // side A's newly pressed buttons
inline uint32_t text_word(uint32_t row, uint32_t i) { return 0x80700000 + 0x10 * row + 4 * i; }
inline uint32_t hint_format(uint32_t k, uint32_t line) { return bc::pause_hint_formats + 24 * k + 8 * line; }

class PauseScreen : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t row = 0; row < 42; row++) {
            for (uint32_t i = 0; i < 3; i++) put32(bc::battle_pause_text_rows + 12 * row + 4 * i, text_word(row, i));
        }
        text_ = &fake(sym::text_slot_compose).records_stack(2);
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
        unpause_ = &fake(sym::pause_disable);
        phase_ = &fake(sym::battle::battle_message_phase);
        put8(kProcess + 0x92, 4);  // default row
        put8(kProcess + 0x93, 2);  // alternative row
        put32(kProcess + 0xA4, kBattle);
    }
    void handle(uint32_t handler) {
        args({kProcess});
        run_at(handler);
    }
    // The three lines of a frame: row and formats, checked as composed.
    void expect_lines(uint32_t row, uint32_t format0, uint32_t format1, uint32_t format2, uint32_t footer) {
        ASSERT_EQ(text_->count(), 4u);
        const uint32_t formats[3] = {format0, format1, format2};
        for (uint32_t i = 0; i < 3; i++) {
            const auto& c = text_->call(i);
            EXPECT_EQ((std::vector<uint32_t>{c.a[0], c.a[1], c.a[2], c.a[3], c.stack[0], c.stack[1]}),
                      (std::vector<uint32_t>{16 + i, 28, 158 + 14 * i, formats[i], 4, text_word(row, i)}))
                << "line " << i;
        }
        const auto& f = text_->call(3);
        EXPECT_EQ((std::vector<uint32_t>{f.a[0], f.a[1], f.a[2], f.a[3], f.stack[0], f.stack[1]}),
                  (std::vector<uint32_t>{19, 170, 200, footer, 2, 0}));
    }

    testkit::Fake *text_ = nullptr, *goto_ = nullptr, *destroy_ = nullptr, *unpause_ = nullptr, *phase_ = nullptr;
};

struct HintCase {
    std::string what;
    uint32_t side;
    std::vector<std::pair<uint32_t, uint32_t>> words32;  // address, value
    std::vector<std::pair<uint32_t, uint16_t>> words16;
    uint32_t row, k;
};

TEST_F(PauseScreen, HintComesFromTheFirstCaseThatHolds) {
    const uint32_t kFree = 1u << 7, kBusy19 = 1u << 19, kBusy20 = 1u << 20, kClass = 1u << 27, kTop = 1u << 31;
    const std::vector<HintCase> cases = {
        {"B free", 0, {{B + 0x30, kFree}, {A + 0x30, kFree}}, {{A + 0x9E, 1}}, 12, 0},
        {"A free", 0, {{A + 0x30, kFree}}, {{A + 0x9E, 1}}, 11, 1},
        {"B free but busy (19)", 0, {{B + 0x30, kFree | kBusy19}}, {{A + 0x9E, 1}}, 14, 2},
        {"A free but busy (20)", 0, {{A + 0x30, kFree | kBusy20}}, {}, 4, 11},
        {"side B: free flags ignored", 1, {{A + 0x30, kFree}, {B + 0x30, kFree}}, {{B + 0x2BC, 0x8000}}, 16, 4},
        {"last use", 0, {}, {{A + 0x9E, 0xFFFF}, {A + 0x2BA, 0xFFFF}}, 14, 2},
        {"part 0x2BA", 0, {}, {{A + 0x2BA, 0xFFFF}, {A + 0xA0, 1}}, 15, 3},
        {"part 0x2BE", 0, {}, {{A + 0x2BE, 0x8000}}, 17, 5},
        {"part 0x2C0", 0, {}, {{A + 0x2C0, 0xFFFE}}, 18, 6},
        {"part 0x2C2", 0, {}, {{A + 0x2C2, 0x8001}}, 19, 7},
        {"positive parts skipped, modifier", 0, {{A + 0x38, kTop}}, {{A + 0x2BA, 0x7FFF}, {A + 0xA0, 2}}, 13, 8},
        {"status top bit: alternative row", 0, {{A + 0x38, kTop}, {A + 0x30, kClass}}, {}, 9, 9},
        {"class bits", 0, {{A + 0x30, kClass}}, {}, 10, 10},
        {"side B reads its own record", 1, {{B + 0x30, 1u << 25}}, {{A + 0x9E, 1}}, 10, 10},
        {"nothing: default row", 0, {{B + 0x38, kTop}}, {}, 4, 11},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint32_t r : {A, B}) {
            for (uint32_t i = 0; i < 0x400; i += 4) put32(r + i, 0);
        }
        for (const auto& [at, v] : c.words32) put32(at, v);
        for (const auto& [at, v] : c.words16) put16(at, v);
        put8(kProcess + 0x90, static_cast<uint8_t>(c.side));
        const size_t before = text_->count();
        handle(bc::dim_screen_menu_a);
        ASSERT_EQ(text_->count(), before + 4);
        const auto& line = text_->call(before);
        EXPECT_EQ(line.a[3], hint_format(c.k, 0));
        EXPECT_EQ(line.stack[1], text_word(c.row, 0));
        EXPECT_EQ(text_->call(before + 2).a[3], hint_format(c.k, 2));
        EXPECT_EQ(text_->call(before + 3).a[3], bc::pause_hint_formats + 0x120);
    }
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(PauseScreen, HintScreenComposesEveryFrameAndClosesOnB) {
    put16(kPressed, 0x8000);  // A does nothing
    handle(bc::dim_screen_menu_a);
    expect_lines(4, hint_format(11, 0), hint_format(11, 1), hint_format(11, 2), bc::pause_hint_formats + 0x120);
    EXPECT_EQ(goto_->count(), 0u);
    put16(kPressed, 0x4000);
    handle(bc::dim_screen_menu_a);
    EXPECT_EQ(text_->count(), 8u);  // the frame's text is still composed
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kProcess);
    EXPECT_EQ(goto_->call().a[1], bc::battle_pause_close);
}

TEST_F(PauseScreen, PhaseScreenShowsThePhaseText) {
    struct Case {
        uint32_t phase, status, row;
    };
    const Case cases[] = {{0, 0, 19},        {3, 0, 22},        {16, 0, 35},   {1, 0, 20},
                          {1, 1u << 31, 41}, {2, 1u << 31, 21}, {0x105, 0, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        phase_->returns(c.phase);
        put32(A + 0x38, c.status);
        const size_t before = text_->count();
        handle(bc::dim_screen_menu_b);
        ASSERT_EQ(text_->count(), before + 4);
        for (uint32_t i = 0; i < 3; i++) {
            EXPECT_EQ(text_->call(before + i).a[3], bc::pause_phase_formats + 8 * i);
            EXPECT_EQ(text_->call(before + i).stack[1], text_word(c.row, i));
        }
        const auto& f = text_->call(before + 3);
        EXPECT_EQ((std::vector<uint32_t>{f.a[0], f.a[1], f.a[2], f.a[3], f.stack[0], f.stack[1]}),
                  (std::vector<uint32_t>{19, 170, 200, bc::pause_phase_formats + 0x18, 2, 0}));
    }
    EXPECT_EQ(goto_->count(), 0u);
    put16(kPressed, 0x4000);
    handle(bc::dim_screen_menu_b);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], bc::battle_pause_close);
}

TEST_F(PauseScreen, CloseClearsResumesTheBattleAndEnds) {
    for (uint32_t mode : {0u, 1u}) {
        SCOPED_TRACE(mode);
        put8(kProcess + 0x94, static_cast<uint8_t>(mode));
        const size_t before = text_->count(), gone = destroy_->count();
        handle(bc::battle_pause_close);
        ASSERT_EQ(text_->count(), before + 4);
        const uint32_t ys[4] = {158, 172, 172, 172};
        for (uint32_t i = 0; i < 4; i++) {
            const auto& c = text_->call(before + i);
            EXPECT_EQ((std::vector<uint32_t>{c.a[0], c.a[1], c.a[2], c.a[3]}),
                      (std::vector<uint32_t>{16 + i, 28, ys[i], bc::pause_clear_texts + 4 * i}));
        }
        ASSERT_EQ(goto_->count(), mode + 1);
        EXPECT_EQ(goto_->calls().back().a[0], kBattle);
        EXPECT_EQ(goto_->calls().back().a[1],
                  mode == 0 ? sym::battle::battle_control_frame : sym::battle::battle_control_link_wait);
        ASSERT_EQ(destroy_->count(), gone + 1);
        EXPECT_EQ(destroy_->calls().back().a[0], kProcess);
        EXPECT_EQ(unpause_->count(), mode + 1);
    }
    // The pause word is cleared before the process ends.
    const auto& log = call_log();
    EXPECT_EQ(log[log.size() - 2], sym::pause_disable);
    EXPECT_EQ(log.back(), sym::process_destroy);
}

}  // namespace
