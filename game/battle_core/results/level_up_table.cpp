// The results' level-up table: a window with the six attribute labels twice,
// the action block on orange plates and the defence block on blue ones, all
// dimmed at first; one highlight process per attribute that rose lights its
// row, and a pulse marks an item of the table.
#include <cmath>

#include "battle_core/results/results_screen.h"
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace level_up_table_detail {

namespace res = results;

// battle_result_tally: the numbers of action and defence rows.
inline constexpr uint32_t kActionCount = sym::battle::battle_hit_scratch + 0x21;
inline constexpr uint32_t kDefenceCount = sym::battle::battle_hit_scratch + 0x22;
// Table process work area.
inline constexpr uint32_t kSpawnCursor = 0x9C;  // u8
// Highlight and pulse processes: the attribute (6 means none).
inline constexpr uint32_t kAttribute = res::kRowCursor;
inline constexpr uint32_t kNoAttribute = 6;
// Pulse phase: the game-state frame counter.
inline constexpr uint32_t kPulsePhase = sym::game_state + 0x30;  // u16

// Listed objects of the table: the window, six items, the action block's
// plate and label per attribute, then the defence block's.
inline constexpr uint32_t kItemsFirst = 1;
inline constexpr uint32_t kActionFirst = 7, kDefenceFirst = 19, kBlocksEnd = 31;
inline constexpr uint32_t kAttributes = 6;
inline constexpr uint32_t kPlateLabel = 6;
inline constexpr uint32_t kLabelStyle = 32;
inline constexpr int32_t kItemX = 242;
inline constexpr int32_t kHighlightFrames = 33, kBrightenFrames = 17;

// One highlight's colours at v = |sin|: the item, and the plate's changed
// channels (the label takes w, w, w).
struct Highlight {
    uint32_t block_first;
    res::Rgb (*item)(float v);
    void (*plate)(const Guest& g, uint32_t slot, float v);
};

inline uint32_t byte_of(float f) { return static_cast<uint32_t>(static_cast<int32_t>(f)) & 0xFF; }
inline float brighten(float v) { return 63.0f + 191.0f * v; }

inline void put_rgb(const Guest& g, uint32_t slot, res::Rgb c) {
    g.w8(slot + res::kSlotRed, c.r);
    g.w8(slot + res::kSlotGreen, c.g);
    g.w8(slot + res::kSlotBlue, c.b);
}

inline float abs_sin(uint8_t* rdram, MipsContext* ctx, uint32_t angle) {
    GuestCall c(rdram, ctx);
    c.a(0, angle).call(sym::angle_sin);
    return std::fabs(c.f0());
}

inline void highlight_row(uint8_t* rdram, MipsContext* ctx, const Highlight& h) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t k = g.u8(process + kAttribute);
    if (k == kNoAttribute) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    const int32_t frame = g.s16(process + res::kFrames);
    call(rdram, ctx, sym::process_list_objects, g.u32(process + res::kProcParent));
    const float v = abs_sin(rdram, ctx, static_cast<uint32_t>(frame * 128));
    if (frame < kHighlightFrames) put_rgb(g, res::listed_slot(g, kItemsFirst + k), h.item(v));
    if (frame < kBrightenFrames) {
        h.plate(g, res::listed_slot(g, h.block_first + 2 * k), v);
        const uint32_t w = byte_of(brighten(v));
        put_rgb(g, res::listed_slot(g, h.block_first + 2 * k + 1), {w, w, w});
    }
    const int32_t next = frame + 1;
    g.w16(process + res::kFrames, static_cast<uint32_t>(next));
    if (static_cast<int16_t>(next) >= kHighlightFrames) call(rdram, ctx, sym::process_destroy, process);
}

// White to orange and back; the orange plate brightens.
inline constexpr Highlight kActionHighlight{
    kActionFirst,
    [](float v) -> res::Rgb {
        return {255, byte_of(255.0f - 128.0f * v), byte_of(255.0f - 255.0f * v)};
    },
    [](const Guest& g, uint32_t slot, float v) {
        g.w8(slot + res::kSlotRed, byte_of(brighten(v)));
        g.w8(slot + res::kSlotGreen, byte_of(32.0f + 96.0f * v));
    },
};
// White to light blue and back; the blue plate brightens.
inline constexpr Highlight kDefenceHighlight{
    kDefenceFirst,
    [](float v) -> res::Rgb {
        return {byte_of(255.0f - 255.0f * v), byte_of(255.0f - 80.0f * v), 255};
    },
    [](const Guest& g, uint32_t slot, float v) {
        g.w8(slot + res::kSlotGreen, byte_of(40.0f + 120.0f * v));
        g.w8(slot + res::kSlotBlue, byte_of(brighten(v)));
    },
};

inline void item(uint8_t* rdram, MipsContext* ctx, uint32_t process, int32_t y, uint32_t n, uint32_t counter) {
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, static_cast<uint32_t>(kItemX)).a(2, static_cast<uint32_t>(y)).a(3, n).stack(4, counter);
    c.call(sym::battle_core::func_80382B2C_133D7FC);
}

inline void label(uint8_t* rdram, MipsContext* ctx, uint32_t process, int32_t x, int32_t y, uint32_t n,
                  uint32_t counter) {
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, static_cast<uint32_t>(x)).a(2, static_cast<uint32_t>(y)).a(3, kLabelStyle);
    c.stack(4, n).stack(5, counter);
    c.call(sym::battle_core::attribute_label_create);
}

// The six plates and labels of a block, the plate colour chosen by the
// acting-side byte.
inline void label_block(uint8_t* rdram, MipsContext* ctx, uint32_t process, int32_t top, uint32_t side,
                        uint32_t counter) {
    const Guest g(rdram, ctx);
    g.w8(sym::battle_acting_side, side);
    for (uint32_t i = 0; i < kAttributes; i++) {
        const int32_t x = 40 + 68 * static_cast<int32_t>(i / 2);
        const int32_t y = top + 24 * static_cast<int32_t>(i % 2);
        label(rdram, ctx, process, x, y, kPlateLabel, counter);
        label(rdram, ctx, process, x, y, i, counter);
    }
}

}  // namespace level_up_table_detail

// Builds the table with every plate and label dimmed to a quarter and hands
// over to the row highlights, the action rows first when there are any; with
// no level-up at all it only waits for the confirm button.
void result_table_start(uint8_t* rdram, MipsContext* ctx) {
    namespace d = level_up_table_detail;
    namespace res = results;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t actions = g.u8(d::kActionCount), defences = g.u8(d::kDefenceCount);
    if (actions == 0 && defences == 0) {
        g.w16(process + res::kFrames, 0);
        call(rdram, ctx, sym::process_goto, process, sym::battle_core::result_table_confirm_wait);
        return;
    }
    {
        const GuestFrame f(ctx, 8);
        const uint32_t counter = f.addr();
        g.w8(counter, 0);
        res::window_panel(rdram, ctx, process, counter, 36, 56, 240, 140);
        for (uint32_t i = 0; i < d::kAttributes; i++) d::item(rdram, ctx, process, 90, i, counter);
        d::label_block(rdram, ctx, process, 72, 0, counter);
        d::label_block(rdram, ctx, process, 144, 1, counter);
        res::results_image(rdram, ctx, process, 40, 60, {255, 128, 0}, 8, counter);
        res::results_image(rdram, ctx, process, 40, 132, {0, 128, 255}, 9, counter);
        d::item(rdram, ctx, process, 92, 6, counter);
        d::item(rdram, ctx, process, 156, 7, counter);
    }
    const uint32_t listed = call(rdram, ctx, sym::process_list_objects, process) & 0xFF;
    g.w8(process + res::kListed, listed);
    // Only objects that were created and listed are dimmed.
    const uint32_t end = listed < d::kBlocksEnd ? listed : d::kBlocksEnd;
    for (uint32_t i = d::kActionFirst; i < end; i++) {
        const uint32_t slot = res::listed_slot(g, i);
        for (uint32_t c = res::kSlotRed; c <= res::kSlotBlue; c++) g.w8(slot + c, g.u8(slot + c) >> 2);
    }
    g.w8(process + res::kRowCursor, 0);
    g.w8(process + d::kSpawnCursor, 0);
    g.w16(process + res::kFrames, 10);
    call(rdram, ctx, sym::process_goto, process,
         actions != 0 ? sym::battle_core::result_action_rows_spawn : sym::battle_core::result_defence_rows_spawn);
}

// Lights an action row over 17 frames and pulses its item orange over 33.
void result_action_row_highlight(uint8_t* rdram, MipsContext* ctx) {
    level_up_table_detail::highlight_row(rdram, ctx, level_up_table_detail::kActionHighlight);
}

// Lights a defence row over 17 frames and pulses its item light blue over 33.
void result_defence_row_highlight(uint8_t* rdram, MipsContext* ctx) {
    level_up_table_detail::highlight_row(rdram, ctx, level_up_table_detail::kDefenceHighlight);
}

// Pulses green and blue of one of the parent's objects with the game's frame
// counter.
void result_row_pulse(uint8_t* rdram, MipsContext* ctx) {
    namespace d = level_up_table_detail;
    namespace res = results;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::process_list_objects, g.u32(process + res::kProcParent));
    const float v = d::abs_sin(rdram, ctx, static_cast<uint32_t>(g.u16(d::kPulsePhase)) * 128);
    const uint32_t level = d::byte_of(192.0f * v);
    const uint32_t slot = res::listed_slot(g, g.u8(process + d::kAttribute));
    g.w8(slot + res::kSlotGreen, level);
    g.w8(slot + res::kSlotBlue, level);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(result_table_start, 0x418),
    QV_FN(result_action_row_highlight, 0x64C),
    QV_FN(result_defence_row_highlight, 0x644),
    QV_FN(result_row_pulse, 0x15C))
// clang-format on

}  // namespace game::battle_core
