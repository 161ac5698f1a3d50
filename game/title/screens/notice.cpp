// The notice screen: the title panel image, a heading and two to four lines
// chosen by the difficulty and the saved games, left with A, Z or START.
#include "screens.h"

namespace game::title::screens::notice {

namespace {

constexpr uint32_t kCoverWindow = 0, kCoverStyle = 8;
constexpr uint32_t kCentre = 2000, kTextArg = 4;
constexpr uint32_t kLeaveKind = 23, kLeaveScene = 115;

struct Line {
    uint32_t y;
    uint32_t text;
};
struct Lines {
    uint32_t count;
    Line line[4];
};

// The lines in slots 1 and up, by difficulty and whether the saved games have
// the flag that difficulty looks at (bit 2 for hard, bit 4 for ultimate).
Lines notice_lines(uint32_t difficulty, uint32_t flags) {
    switch (difficulty) {
        case 0: return {2, {{130, sym::title::notice_normal_line1}, {150, sym::title::notice_normal_line2}}};
        case 1:
            if ((flags & 2) == 0)
                return {2, {{130, sym::title::notice_hard_line1}, {150, sym::title::notice_hard_line2}}};
            return {4,
                    {{110, sym::title::notice_hard_cleared_line1},
                     {130, sym::title::notice_hard_cleared_line2},
                     {150, sym::title::notice_hard_cleared_line3},
                     {170, sym::title::notice_hard_cleared_line4}}};
        case 2:
            if ((flags & 4) == 0)
                return {2, {{130, sym::title::notice_ultimate_line1}, {150, sym::title::notice_ultimate_line2}}};
            return {3,
                    {{120, sym::title::notice_ultimate_cleared_line1},
                     {150, sym::title::notice_ultimate_cleared_line2},
                     {170, sym::title::notice_ultimate_cleared_line3}}};
        default: return {0, {}};
    }
}

}  // namespace

// (process, objects) Covers the screen and goes on to the panel.
void notice_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::battle_flag_set, 0);
    call(rdram, ctx, sym::kind_slot_spawn, 0x100);
    set_cover_window(rdram, ctx, kCoverWindow, sym::title::notice_cover_keys, kCoverStyle, 255);
    go(rdram, ctx, process, sym::title::notice_panel_setup);
}

// (process, objects) Builds the title panel image behind the opaque cover.
void notice_panel_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    title_panel_setup(rdram, ctx, g.a0(), sym::title::notice_panel_keys, sym::title::notice_show);
}

// (process, objects) Once no fade runs and the scene is steady, composes the
// heading and the lines, once.
void notice_show(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u8(kFadeBusy) != 0 || g.u8(kSceneManagerState) != kSceneSteady) return;
    const uint32_t flags = call(rdram, ctx, sym::area255_difficulty_flags) & 0xF;
    compose(rdram, ctx, 0, kCentre, 80, sym::title::notice_heading, kTextArg);
    set_cover_window(rdram, ctx, kCoverWindow, sym::title::notice_window_keys, kCoverStyle, 128);
    const Lines lines = notice_lines(g.u8(kDifficulty), flags);
    for (uint32_t i = 0; i < lines.count; i++)
        compose(rdram, ctx, i + 1, kCentre, lines.line[i].y, lines.line[i].text, kTextArg);
    go(rdram, ctx, process, sym::title::notice_wait);
}

// (process, objects) Every frame with A, Z or START, requests the way out;
// the transition tears the screen down.
void notice_wait(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if ((pad_presses(g) & kConfirm) != 0) request_transition(rdram, ctx, kLeaveKind, kLeaveScene);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(notice_setup, 0x98),
    QV_FN(notice_panel_setup, 0x1AC),
    QV_FN(notice_show, 0x2D4),
    QV_FN(notice_wait, 0x50))
// clang-format on

}  // namespace game::title::screens::notice
