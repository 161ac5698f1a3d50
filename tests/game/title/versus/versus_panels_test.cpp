// The versus set-up screen's player panels: opening, the cursor lines,
// handicap, ready and leave, and the colours and alpha of their lines.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "versus_fixture.h"

namespace {

using versus_test::kProcess;
using versus_test::VersusTest;

constexpr uint32_t kA = 0x8000, kB = 0x4000;
constexpr uint32_t kUp = 0x800, kDown = 0x400, kRight = 0x100, kLeft = 0x200;
constexpr uint32_t kCursors = sym::title::two_player_cursor_row;
constexpr uint32_t kReady = sym::title::versus_ready_words;
constexpr uint32_t kHandicaps = sym::title::versus_handicaps;

class PanelTest : public VersusTest {
protected:
    void SetUp() override {
        VersusTest::SetUp();
        taken_ = &fake(sym::title::versus_same_fighter_taken);
        mark_ = &fake(sym::title::versus_ready_mark);
        colours_ = &fake(sym::title::versus_panel_colours);
        lines_ = &fake(sym::title::versus_line_colours);
        putf(sym::title::versus_panel_positions, 80.75f);
        putf(sym::title::versus_panel_positions + 12, -3.5f);
    }
    void player(uint32_t p) { put8(kProcess + 0x90, p); }
    testkit::Fake *taken_, *mark_, *colours_, *lines_;
};

TEST_F(PanelTest, OpensInThirteenFramesThenShowsItsHeading) {
    auto& number = fake(sym::attribute_record_level_get).returns(9);
    auto& alpha = fake(sym::title::versus_panel_alpha);
    for (uint32_t p = 0; p < 2; p++) {
        SCOPED_TRACE(p);
        player(p);
        set_turn(p, 0);
        for (int f = 0; f < 12; f++) {
            frame(sym::title::versus_panel_open);
            EXPECT_TRUE(gotos().empty());
        }
        EXPECT_EQ(static_cast<int16_t>(turn(p)), -12 * 341);
        frame(sym::title::versus_panel_open);
        EXPECT_EQ(turn(p), 4096u);
        EXPECT_EQ(number.calls().back().a[0], p);
        const auto c = composed();
        ASSERT_EQ(c.size(), 1u);
        // x: the integer part of the panel's float, centred on it.
        EXPECT_EQ((std::vector<uint32_t>{c[0].a[0], c[0].a[1], c[0].a[2], c[0].a[3], c[0].stack[0]}),
                  (std::vector<uint32_t>{p, p == 0 ? 1080u : 997u, 130, sym::title::versus_panel_heading_text, 9}));
        EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::versus_panel_edit});
        EXPECT_EQ(alpha.count(), 13u * (p + 1));
        EXPECT_EQ(alpha.calls().back().a[0], p);
    }
}

TEST_F(PanelTest, CursorReadyAndLeaveRules) {
    struct Case {
        const char* what;
        uint8_t cursor;
        uint16_t buttons, stick;
        uint32_t taken;
        uint8_t after;
        uint32_t ready;
        std::vector<uint32_t> sounds;
        std::vector<uint32_t> gotos;
    };
    const Case cases[] = {
        {"up on line 1", 1, 0, kUp, 0, 1, 0, {}, {}},
        {"up", 3, 0, kUp, 0, 2, 0, {768}, {}},
        {"down", 1, 0, kDown, 0, 2, 0, {768}, {}},
        {"down on line 3", 3, 0, kDown, 0, 3, 0, {}, {}},
        {"A moves on", 2, kA, 0, 0, 3, 0, {768}, {}},
        {"right to leave", 3, 0, kRight, 0, 4, 0, {768}, {}},
        {"left from leave", 4, 0, kLeft, 0, 3, 0, {768}, {}},
        {"right on leave", 4, 0, kRight, 0, 4, 0, {}, {}},
        {"ready", 3, kA, 0, 0, 3, 1, {260}, {sym::title::versus_panel_ready}},
        {"taken", 3, kA, 0, 1, 3, 0, {}, {}},
        {"up wins over A", 3, kA, kUp, 0, 2, 0, {768}, {}},
        {"leave", 4, kA, 0, 0, 4, 0, {260, 7}, {sym::title::versus_leave}},
    };
    for (uint32_t p = 0; p < 2; p++) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " player " << p);
            player(p);
            put8(kCursors + p, c.cursor);
            put32(kReady + 4 * p, 0);
            put32(sym::title::versus_leave_word, 0);
            put8(sym::title::versus_last_ready, 9);
            put16(kProcess + 0x3C, 0);
            pad(p, c.buttons, c.stick);
            pad(1 - p, kA | kB, kUp | kDown | kRight | kLeft);  // the other controller is not read
            taken_->returns(c.taken);
            const size_t marks = mark_->count(), lines = lines_->count();
            frame(sym::title::versus_panel_edit);
            EXPECT_EQ(get8(kCursors + p), c.after);
            EXPECT_EQ(get32(kReady + 4 * p), c.ready);
            EXPECT_EQ(sounds(), c.sounds);
            EXPECT_EQ(gotos(), c.gotos);
            const bool changed = c.sounds.size() == 1;
            EXPECT_EQ(lines_->count(), lines + (changed ? 1 : 0));
            if (c.ready) {
                ASSERT_EQ(mark_->count(), marks + 1);
                EXPECT_EQ(mark_->calls().back().a[1], 1u);
                EXPECT_EQ(get8(sym::title::versus_last_ready), p);
            } else {
                EXPECT_EQ(mark_->count(), marks);
            }
            const bool leaving = c.sounds.size() == 2;
            EXPECT_EQ(get32(sym::title::versus_leave_word), leaving ? 1u : 0u);
            EXPECT_EQ(get16(kProcess + 0x3C), leaving ? 20u : 0u);
        }
    }
}

TEST_F(PanelTest, HandicapMovesSilentlyBetweenMinusTenAndTen) {
    struct Case {
        uint8_t cursor;
        int8_t handicap;
        uint16_t stick;
        int8_t after;
        uint32_t text, colour;
    };
    const uint32_t plus = sym::title::versus_handicap_plus_text, plain = sym::title::versus_handicap_text;
    const Case cases[] = {
        {2, 0, kRight, 1, plus, 255},     {2, 10, kRight, 10, plus, 255}, {2, -9, kLeft, -10, plain, 255},
        {2, -10, kLeft, -10, plain, 255}, {2, 1, kLeft, 0, plain, 255},   {1, 4, kRight, 4, plus, 120},
    };
    player(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.cursor) << " " << int(c.handicap) << " " << c.stick);
        put8(kCursors + 1, c.cursor);
        put8(kHandicaps + 1, static_cast<uint8_t>(c.handicap));
        pad(1, 0, c.stick);
        frame(sym::title::versus_panel_edit);
        EXPECT_EQ(static_cast<int8_t>(get8(kHandicaps + 1)), c.after);
        EXPECT_TRUE(sounds().empty());
        const auto t = composed();
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ((std::vector<uint32_t>{t[0].a[0], t[0].a[1], t[0].a[2], t[0].a[3], t[0].stack[0], t[0].stack[1]}),
                  (std::vector<uint32_t>{5, 997, 171, c.text, c.colour, static_cast<uint32_t>(int32_t{c.after})}));
    }
}

TEST_F(PanelTest, ReadyIsTakenBackWithBUntilBothAreReady) {
    auto& both = fake(sym::title::versus_both_ready);
    player(0);
    put32(kReady, 1);
    pad(0, 0, 0);
    frame(sym::title::versus_panel_ready);
    EXPECT_TRUE(gotos().empty());

    pad(0, kB, 0);
    both.returns(1);
    frame(sym::title::versus_panel_ready);
    EXPECT_TRUE(gotos().empty());
    EXPECT_EQ(get32(kReady), 1u);

    both.returns(0);
    frame(sym::title::versus_panel_ready);
    EXPECT_EQ(get32(kReady), 0u);
    ASSERT_EQ(mark_->count(), 1u);
    EXPECT_EQ(mark_->call().a[1], 0u);
    EXPECT_EQ(colours_->count(), 1u);
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::versus_panel_edit});
}

// The second player to confirm makes both ready; the first player's B in the
// same frame then takes nothing back.
TEST_F(PanelTest, SecondReadyLocksTheFirst) {
    constexpr uint32_t kOther = kProcess + 0x200;
    put8(kOther + 0x90, 0);
    put32(kReady, 1);
    player(1);
    put8(kCursors + 1, 3);
    pad(1, kA, 0);
    pad(0, kB, 0);
    frame(sym::title::versus_panel_edit);
    EXPECT_EQ(get32(kReady + 4), 1u);
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::versus_panel_ready});

    frame(sym::title::versus_panel_ready, kOther);
    EXPECT_EQ(get32(kReady), 1u);
    EXPECT_TRUE(gotos().empty());
}

TEST_F(PanelTest, LeaveChangesTheSceneAfterTwentyFrames) {
    put16(kProcess + 0x3C, 20);
    for (int f = 0; f < 20; f++) {
        frame(sym::title::versus_leave);
        EXPECT_TRUE(requests().empty());
    }
    frame(sym::title::versus_leave);
    const auto r = requests();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ((std::vector<uint32_t>{r[0].a[0], r[0].a[1], r[0].a[2], r[0].a[3], r[0].stack[0]}),
              (std::vector<uint32_t>{28, 190, 1, 1, 0}));
    EXPECT_EQ(get16(sym::game_state + 0x04), 190u);

    put32(sym::title::versus_leave_word, 1);
    EXPECT_EQ(call(sym::title::versus_leave_chosen), 1u);
    put32(sym::title::versus_leave_word, 0);
    EXPECT_EQ(call(sym::title::versus_leave_chosen), 0u);
}

TEST_F(VersusTest, SameFighterTakenOnlyByTheOtherReadyPlayer) {
    struct Case {
        uint32_t p, other_ready;
        uint16_t mine, theirs;
        uint32_t taken;
    };
    const Case cases[] = {{0, 1, 41, 41, 1}, {1, 1, 41, 41, 1}, {0, 0, 41, 41, 0}, {0, 1, 41, 42, 0}, {1, 2, 7, 7, 0}};
    for (const Case& c : cases) {
        const uint32_t q = 1 - c.p;
        put32(kReady + 4 * c.p, 0);
        put32(kReady + 4 * q, c.other_ready);
        put16(sym::title::two_player_kind + 2 * c.p, c.mine);
        put16(sym::title::two_player_kind + 2 * q, c.theirs);
        EXPECT_EQ(call(sym::title::versus_same_fighter_taken, {c.p}), c.taken);
    }
}

TEST_F(VersusTest, ReadyMarkBindsItsEntry) {
    auto& bind = fake(sym::object_bind_word44).records_stack(1);
    put8(kProcess + 0x90, 1);
    put8(sym::title::two_player_picture_index + 1, 17);
    for (uint32_t on : {1u, 0u}) {
        call(sym::title::versus_ready_mark, {kProcess, on});
        const auto& c = bind.calls().back();
        EXPECT_EQ((std::vector<uint32_t>{c.a[0], c.a[1], c.a[2], c.a[3], c.stack[0]}),
                  (std::vector<uint32_t>{kProcess, 553, 6 + on, 17, 0}));
    }
}

TEST_F(VersusTest, PanelAlphaFollowsTheTurn) {
    struct Case {
        uint16_t turn;
        uint8_t alpha;
    };
    // Shut (0, 8192) and edge-on show nothing; open (4096) shows all.
    const Case cases[] = {{0, 0}, {8192, 0}, {2047, 0}, {4096, 255}, {3072, 180}, {0x1000 + 0x2000, 255}, {6144, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        set_turn(1, c.turn);
        call(sym::title::versus_panel_alpha, {1});
        for (uint32_t i = 1; i <= 5; i++) EXPECT_EQ(get8(slot(object(1, i)) + 0x4B), c.alpha) << i;
        EXPECT_EQ(get8(slot(object(1, 6)) + 0x4B), 0u);  // only the first five lines
        for (uint32_t i = 11; i <= 14; i++) EXPECT_EQ(get8(slot(object(1, i)) + 0x4B), c.alpha) << i;
        EXPECT_EQ(get8(slot(object(0, 1)) + 0x4B), 0u);
    }
}

// The colours each object got: first colour with its fourth byte, second colour.
class ColourTest : public VersusTest {
protected:
    void SetUp() override {
        VersusTest::SetUp();
        fake(sym::object_set_rgb).records_stack(1).does([this](uint8_t*, MipsContext* c) { record(c, 0); });
        fake(sym::object_set_rgb2).records_stack(1).does([this](uint8_t*, MipsContext* c) { record(c, 1); });
        taken_ = &fake(sym::title::versus_same_fighter_taken);
        for (uint32_t l = 0; l <= 5; l++) {
            put_bytes(sym::title::versus_line_rows + 3 * l,
                      {uint8_t(10 * l), uint8_t(10 * l + 1), uint8_t(10 * l + 2)});
            put_bytes(sym::title::versus_line_rows_second + 3 * l,
                      {uint8_t(100 + l), uint8_t(110 + l), uint8_t(120 + l)});
        }
        put8(kProcess + 0x90, 0);
    }
    using Colour = std::vector<uint32_t>;  // r, g, b, fourth
    void record(MipsContext* c, int which) {
        const uint32_t o = static_cast<uint32_t>(c->r4);
        Colour v = {static_cast<uint32_t>(c->r5), static_cast<uint32_t>(c->r6), static_cast<uint32_t>(c->r7),
                    get32(static_cast<uint32_t>(c->r29) + 16)};
        (which == 0 ? first_ : second_)[o] = v;
    }
    static Colour row(uint32_t l, uint32_t fourth) { return {10 * l, 10 * l + 1, 10 * l + 2, fourth}; }
    static Colour row2(uint32_t l) { return {100 + l, 110 + l, 120 + l, 255}; }
    uint32_t line_a(uint32_t l) const { return object(0, 1 + 2 * l); }
    uint32_t line_b(uint32_t l) const { return object(0, 2 + 2 * l); }

    std::map<uint32_t, Colour> first_, second_;
    testkit::Fake* taken_;
};

TEST_F(ColourTest, PanelLinesByCursorReadyAndTaken) {
    const Colour grey = {80, 80, 80, 255}, black = {0, 0, 0, 255};
    struct Case {
        const char* what;
        uint8_t cursor;
        uint32_t ready, taken;
    };
    for (const Case& c : {Case{"on line 2", 2, 0, 0}, Case{"on ready", 3, 0, 0}, Case{"ready", 3, 1, 0},
                          Case{"taken, on ready", 3, 0, 1}, Case{"taken, on line 1", 1, 0, 1}}) {
        SCOPED_TRACE(c.what);
        first_.clear();
        second_.clear();
        put8(kCursors, c.cursor);
        put32(kReady, c.ready);
        taken_->returns(c.taken);
        call(sym::title::versus_panel_colours, {kProcess});

        EXPECT_EQ(first_[object(0, 1)], (Colour{32, 160, 0, 112}));
        EXPECT_EQ(second_[object(0, 2)], (Colour{64, 160, 0, 255}));
        for (uint32_t l = 1; l <= 4; l++) {
            SCOPED_TRACE(l);
            const uint32_t a = line_a(l), b = line_b(l);
            const bool on = c.cursor == l;
            if (l == 3 && on && c.ready) {
                EXPECT_EQ(first_[a], row(5, 112));
                EXPECT_EQ(second_[b], black);
                EXPECT_EQ(first_[b], row(5, 255));
            } else if (l == 3 && c.taken) {
                EXPECT_EQ(first_[a], (Colour{56, 56, 56, 192}));
                EXPECT_EQ(first_[b], grey);
            } else if (on) {
                EXPECT_EQ(first_[a], row(l, 112));
                EXPECT_EQ(second_[a], row(l, 255));
                EXPECT_EQ(first_[b], row(l, 255));
                EXPECT_EQ(second_[b], row2(l));
            } else {
                EXPECT_EQ(first_[a], row(l, 112));
                EXPECT_EQ(first_[b], grey);
                EXPECT_EQ(second_[b], black);
            }
            EXPECT_EQ(get8(a + 0x22), on ? 1u : 0u);
        }
        const uint32_t conflict = object(0, 15);
        const Colour want = !c.taken ? Colour{255, 255, 255, 255} : c.cursor == 3 ? Colour{0, 0, 0, 128} : grey;
        EXPECT_EQ(first_[conflict], want);
    }
}

TEST_F(ColourTest, MarkersBrightOnTheCursorLine) {
    for (uint8_t cursor : {1, 2, 3}) {
        SCOPED_TRACE(int(cursor));
        put8(kCursors, cursor);
        call(sym::title::versus_line_colours, {kProcess});
        for (uint32_t k = 0; k < 4; k++) {
            const uint32_t m = object(0, 11 + k);
            const bool bright = (k < 2 ? 1 : 2) == cursor;
            EXPECT_EQ(first_[m], bright ? (Colour{255, 207, 207, 255}) : (Colour{96, 48, 48, 255})) << k;
            const Colour second = second_[m];
            EXPECT_EQ((Colour{second[0], second[1], second[2]}), bright ? (Colour{255, 32, 32}) : (Colour{64, 0, 0}));
        }
    }
}

}  // namespace
