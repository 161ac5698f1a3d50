// The scene select menu: a text menu that replaces the title screen, lists
// scenes by their scene index and requests the chosen one with a scene
// transition. Its layout byte picks a short menu of 7 lines or a long one of
// 16.
#include "attract.h"

namespace game::title::attract {

namespace {

constexpr uint32_t kFrames = kWork90 + 0;  // u16 frame counter
constexpr uint32_t kCursor = kWork90 + 2;  // u16 selected line
constexpr uint32_t kLayout = sym::system_work + 0x42FE;
constexpr uint32_t kShortLayout = 1;
constexpr uint32_t kClearedWords = sym::system_work + 0x92;  // four u16
constexpr uint32_t kSceneIndex = sym::game_state + 0x04;
constexpr uint32_t kSceneByteF6 = sym::game_state + 0xF6;

constexpr uint32_t kUpButtons = 0x0808, kUpStick = 0x0800;
constexpr uint32_t kDownButtons = 0x0404, kDownStick = 0x0400;
constexpr uint32_t kSelectConfirm = 0xF000;  // A, B, Z or START
constexpr uint32_t kMarkSlot = 1;

// One line of a menu: its text slot, y, the scene index it selects and the
// transition kind and fifth argument of its request; a line with a fixed
// scene requests that one instead of the scene index.
struct Line {
    uint8_t slot;
    uint8_t y;
    uint16_t scene;
    uint8_t kind;
    uint8_t fifth;
    bool fixed_scene;
};

constexpr Line kShortLines[] = {
    {2, 96, 0, 7, 2, false},     {4, 108, 260, 7, 0, false},  {6, 120, 140, 7, 0, false},  {8, 132, 110, 7, 0, false},
    {10, 144, 130, 7, 0, false}, {12, 156, 120, 7, 0, false}, {13, 168, 194, 20, 0, true},
};
constexpr Line kLongLines[] = {
    {2, 44, 260, 15, 2, false},   {3, 62, 0, 15, 0, false},     {4, 70, 10, 15, 0, false},
    {5, 78, 20, 15, 0, false},    {6, 86, 30, 15, 0, false},    {7, 94, 40, 15, 0, false},
    {8, 102, 50, 15, 0, false},   {9, 110, 60, 15, 0, false},   {10, 118, 75, 15, 0, false},
    {11, 126, 80, 15, 0, false},  {12, 134, 90, 15, 0, false},  {13, 142, 100, 15, 0, false},
    {14, 158, 140, 15, 0, false}, {15, 166, 150, 15, 0, false}, {16, 174, 154, 15, 0, false},
    {17, 190, 190, 20, 0, true},
};
constexpr uint32_t kFixedScene = 190;

constexpr uint32_t kShortX = 128, kShortHeadingX = 140, kShortHeadingY = 80, kShortMarkX = 100;
constexpr uint32_t kShortLineStride = 0x1C;
constexpr uint32_t kLongX = 116, kLongHeadingY = 25, kLongMarkX = 106;
constexpr uint32_t kLongLineStride = 12, kLongMarkStride = 8;

bool short_menu(const Guest& g) { return g.u8(kLayout) == kShortLayout; }

}  // namespace

// () Sends the scene select process to its first state.
void scene_select_open(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    go(rdram, ctx, g.u32(sym::title::scene_select_process), sym::title::scene_select_start);
}

// (process, objects) Keeps the process in scene_select_process.
void scene_select_keep_process(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::title::scene_select_process, g.a0());
}

// (process, objects) The menu's child, its fields and the up/down repeat.
void scene_select_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::process_create_child, process, sym::engine_child_descriptor_d);
    g.w32(sym::title::scene_select_work_ptr, process + kWork90);
    g.w16(process + kFrames, 0);
    up_down_auto_repeat(rdram, ctx);
    go(rdram, ctx, process, sym::title::scene_select_first_frame);
}

// (process, objects) One frame's wait before the title goes.
void scene_select_first_frame(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    go(rdram, ctx, process, sym::title::scene_select_clear_title);
    g.w16(process + kFrames, g.u16(process + kFrames) + 1);
    call(rdram, ctx, sym::func_80152238_104AA08);
}

// (process, objects) The title screen goes: its kind object, the root with
// its children and the veil.
void scene_select_clear_title(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::kind_slot_remove, kTitleKind);
    for (uint32_t i = 0; i < 4; i++) g.w16(kClearedWords + 2 * i, 0);
    call(rdram, ctx, sym::title::title_root_destroy);
    go(rdram, ctx, process, sym::title::scene_select_compose);
}

// (process, objects) Composes the heading and the lines of the layout.
void scene_select_compose(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (short_menu(g)) {
        compose(rdram, ctx, 0, kShortHeadingX, kShortHeadingY, sym::title::scene_select_short_heading);
        uint32_t text = sym::title::scene_select_short_lines;
        for (const Line& l : kShortLines) {
            compose(rdram, ctx, l.slot, kShortX, l.y, text, 3, 2);
            text += kShortLineStride;
        }
    } else {
        compose(rdram, ctx, 0, kCentred, kLongHeadingY, sym::title::scene_select_long_heading, 2);
        compose(rdram, ctx, kLongLines[0].slot, kLongX, kLongLines[0].y, sym::title::scene_select_long_line0, 2);
        uint32_t text = sym::title::scene_select_long_lines;
        for (size_t n = 1; n < std::size(kLongLines); n++) {
            compose(rdram, ctx, kLongLines[n].slot, kLongX, kLongLines[n].y, text, 2);
            text += kLongLineStride;
        }
    }
    g.w16(process + kFrames, 0);
    g.w16(process + kCursor, 0);
    up_down_auto_repeat(rdram, ctx);
    go(rdram, ctx, process, sym::title::func_801BF630_11B9100);
}

// (process, objects) Each frame: up and down move the cursor with wrap-round,
// the cursor mark follows, a confirm requests the line's scene, and the scene
// index follows the cursor. The request reads the scene index before this
// frame's update.
void func_801BF630_11B9100(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const bool is_short = short_menu(g);
    const Line* lines = is_short ? kShortLines : kLongLines;
    const uint32_t last = is_short ? std::size(kShortLines) - 1 : std::size(kLongLines) - 1;
    const uint32_t pressed = pad_pressed(rdram, ctx);
    const uint32_t stick = stick_pressed(rdram, ctx);

    uint32_t cursor = g.u16(process + kCursor);
    if ((pressed & kUpButtons) != 0 || (stick & kUpStick) != 0) {
        cursor = cursor == 0 ? last : cursor - 1;
        g.w16(process + kCursor, cursor);
        g.w16(process + kFrames, 0);
    }
    if ((pressed & kDownButtons) != 0 || (stick & kDownStick) != 0) {
        cursor = cursor == last ? 0 : cursor + 1;
        g.w16(process + kCursor, cursor);
        g.w16(process + kFrames, 0);
    }
    // The cursor only leaves the menu's lines when its field was written from
    // outside; such a value selects nothing.
    const Line* line = cursor <= last ? &lines[cursor] : nullptr;

    if (line != nullptr) {
        if (is_short) {
            compose(rdram, ctx, kMarkSlot, kShortMarkX, cursor * 12 + lines[0].y, sym::title::scene_select_short_mark,
                    1);
        } else {
            compose(rdram, ctx, kMarkSlot, kLongMarkX, line->y,
                    sym::title::scene_select_long_marks + kLongMarkStride * cursor, 5, 2);
        }
    }

    if (line != nullptr && (pressed & kSelectConfirm) != 0) {
        if (!is_short && !line->fixed_scene && cursor != 0) call(rdram, ctx, sym::func_80152230_104AA00);
        const uint32_t scene = line->fixed_scene ? kFixedScene : g.u16(kSceneIndex);
        GuestCall c(rdram, ctx);
        c.a(0, line->kind).a(1, scene).a(2, 0).a(3, 0).stack(4, line->fifth);
        c.call(sym::func_8012FE50_1028620);
    }

    if (line != nullptr) {
        g.w16(kSceneIndex, line->scene);
        if (!is_short) g.w8(kSceneByteF6, 0);
    }
    g.w16(process + kFrames, g.u16(process + kFrames) + 1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(scene_select_open, 0x2C),
    QV_FN(scene_select_keep_process, 0x10),
    QV_FN(scene_select_start, 0x6C),
    QV_FN(scene_select_first_frame, 0x40),
    QV_FN(scene_select_clear_title, 0x54),
    QV_FN(scene_select_compose, 0x354),
    QV_FN(func_801BF630_11B9100, 0x500))
// clang-format on

}  // namespace game::title::attract
