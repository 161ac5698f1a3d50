// The hit banner's set-up: roles of the two combatants, bar positions (a
// chain shifts the target's bar), text slots and the two bars; and the
// routines its later states share: a bar, a label's text, the label style
// and a bar's grey level.
#include "battle_core/displays/hit_banner.h"

#include "game/kit.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace hit_banner_detail {
using namespace hit_banner;

inline constexpr uint32_t kGameMode = sym::game_state + 0x2C;  // u16
inline constexpr uint32_t kBarImage = 6;                       // entry of the image set's pointer array

uint32_t target_record(const Guest& g) {
    return g.u8(sym::battle_acting_side) != 0 ? sym::combatant_b : sym::combatant_a;
}
uint32_t attacker_record(const Guest& g) {
    return g.u8(sym::battle_acting_side) != 0 ? sym::combatant_a : sym::combatant_b;
}

uint32_t move_name(const Guest& g, uint32_t move) { return g.u32(sym::move_name_table + 4 * move); }
uint32_t state_text(const Guest& g, uint32_t state) {
    return g.u32(sym::battle_core::banner_state_texts + 4 * (state - kStateFirstText));
}

// The banner's composed text: the template, the state text over its start,
// then the suffix; the template's own bytes (and zero) follow.
uint32_t compose(const Guest& g, uint32_t process, uint32_t state) {
    const uint32_t buf = process + kComposed;
    for (uint32_t i = 0; i < kComposedSize; i++) g.w8(buf + i, g.u8(sym::battle_core::hit_banner_template_text + i));
    uint32_t at = 0;
    const uint32_t text = state_text(g, state);
    for (uint32_t i = 0; at < kComposedSize && g.u8(text + i) != 0; i++) g.w8(buf + at++, g.u8(text + i));
    for (uint32_t i = 0; i < 8 && at < kComposedSize && g.u8(sym::battle_core::hit_banner_suffix_text + i) != 0; i++)
        g.w8(buf + at++, g.u8(sym::battle_core::hit_banner_suffix_text + i));
    return buf;
}

}  // namespace hit_banner_detail

void hit_banner_bar_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_banner_detail;
    namespace sp = main::ui::sprite;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t x = g.a1() & 0xFFFF, y = g.a2() & 0xFFFF;
    const bool red = (g.a3() & 0xFF) != 0;
    const uint32_t counter = g.arg(4);

    const GuestFrame f(ctx, sp::kSize + 4);
    const uint32_t b = f.addr();
    g.w16(b + sp::kX, x);
    g.w16(b + sp::kY, y);
    g.w16(b + sp::kWidth, 256);
    g.w16(b + sp::kHeight, 16);
    g.w8(b + kBarColour + 0, red ? 160 : 0);
    g.w8(b + kBarColour + 1, red ? 0 : 160);
    g.w8(b + kBarColour + 2, 0);
    g.w8(b + kBarColour + 3, 255);
    for (uint32_t i = 0; i < 4; i++) g.w8(b + kBarColour2 + i, i == 3 ? 255 : 0);
    g.w16(b + sp::kFlags, 230);
    g.w16(b + sp::kBorderWidth, 0);
    const uint32_t set = g.u32(sym::battle_image_set_ptr);
    g.w16(b + sp::kResource, g.u16(g.u32(set)));
    g.w32(b + sp::kImage, g.u32(g.u32(set + 4) + 4 * kBarImage));
    g.w16(b + sp::kTileWidth, 128);
    g.w16(b + sp::kTileHeight, 16);
    g.w16(b + sp::kT, 0);
    g.w16(b + sp::kS, 0);
    g.w16(b + sp::kWidthAgain, 128);
    g.w16(b + sp::kHeightAgain, 16);
    g.w32(sym::ui_object_descriptor + 0x0C, b);
    call(rdram, ctx, sym::object_create_counted, process, sym::ui_object_descriptor, counter);
}

void hit_banner_label_text(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_banner_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    uint32_t text;
    if (g.a1() == 0) {
        const uint32_t state = g.u8(process + kTargetState);
        const uint32_t move = g.u8(process + kTargetMove);
        if (state == 11 || state == 12)
            text = call(rdram, ctx, sym::item_get_name, move);
        else if (state == 19)
            text = state_text(g, 19);
        else
            text = move_name(g, move);
    } else {
        const uint32_t state = g.u8(process + kAttackerState);
        const uint32_t move = g.u8(process + kAttackerMove);
        const bool owner14 = g.u8(process + kOwnerByte) != 0 && state == 14;
        if (g.u8(process + kTargetFlag) != 0 || state <= 2 || state == 9 || state == 10) {
            text = state == 19 ? sym::battle_core::hit_banner_finish_text : move_name(g, move);
        } else if (state < kStateFirstText || state > kStateLastText) {
            // No state text exists for this state: an empty label.
            text = process + kComposed;
            g.w8(text, 0);
        } else if (g.u8(process + kAttackerExtra) != 0 || state == 20) {
            text = owner14 ? sym::battle_core::hit_banner_owner_text : state_text(g, state);
        } else {
            text = owner14 ? sym::battle_core::hit_banner_owner_plain_text : compose(g, process, state);
        }
    }
    g.ret(text);
}

void hit_banner_label_style(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_banner_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    for (uint32_t k = 0; k < 2; k++) {
        g.w8(process + kStyle + k, 4);
        g.w8(process + kYOffset + k, 0);
    }
}

void hit_banner_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_banner_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t parent = g.u32(process + kParent);
    const uint32_t side = g.u8(sym::battle_acting_side);
    const uint32_t target = target_record(g), attacker = attacker_record(g);

    g.w8(process + kSide, side);
    g.w8(process + kAttackerState, g.u8(attacker + kRecState));
    g.w8(process + kAttackerMove, g.u8(attacker + kRecMove));
    const uint32_t target_state = g.u8(target + kRecState);
    g.w8(process + kTargetState, target_state);
    g.w8(process + kTargetMove, g.u8(target + kRecMove));
    g.w8(process + kTargetFlag, g.u8(target + kRecFlag));
    g.w8(process + kAttackerExtra, g.u8(attacker + kRecExtra));
    g.w8(process + kOwnerByte, g.u8(parent + kParentOwner));
    g.w8(parent + kBannerDone, 0);
    g.w16(process + kCounter, 0);

    const uint32_t mode = g.u16(kGameMode);
    const int32_t y2 = (mode == 10 || mode == 11) ? 170 : 198;

    int32_t x0 = -20, y0 = 60, x1 = 60, y1 = y2;
    uint32_t slot0 = kSlot0, slot1 = kSlot1, step = 0;
    if (target_state == kStateChain) {
        const int32_t n = g.u8(target + kRecChainClass);
        step = static_cast<uint32_t>(n);
        if (side == 0) {
            x0 = 8 * n - 20, y0 = 60 + 4 * n;
            if (n != 0) slot0 = step;
        } else {
            x1 = 60 - 8 * n, y1 = y2 - 4 * n;
            if (n != 0) slot1 = step;
        }
    }
    g.w8(process + kChainStep, step);
    g.w8(process + kSlot, slot0);
    g.w8(process + kSlot + 1, slot1);

    // The bars, each counted when made; a bar that was not made stays
    // missing for the later states.
    const GuestFrame f(ctx, 8);
    const uint32_t counter = f.addr();
    g.w8(counter, 0);
    call(rdram, ctx, sym::battle_core::hit_banner_bar_create, process, x0, y0, side & 0xFF, counter);
    uint32_t made = g.u8(counter) != 0 ? 1 : 0;
    const uint32_t before = g.u8(counter);
    call(rdram, ctx, sym::battle_core::hit_banner_bar_create, process, x1, y1, (side ^ 1) & 0xFF, counter);
    if (g.u8(counter) != before) made |= 2;
    g.w8(process + kBarsMade, made);

    g.w8(process + kObjectCount, call(rdram, ctx, sym::process_list_objects, process));
    call(rdram, ctx, sym::process_goto, process, sym::battle_core::hit_banner_fade_in);
}

void hit_banner_bar_grey(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_banner_detail;
    const Guest g(rdram, ctx);
    const uint32_t slot = bar_slot(g, g.a1());
    const uint32_t level = g.a2() & 0xFF;
    for (uint32_t i = 0; i < 3; i++) {
        g.w8(slot + kBarColour + i, level);
        g.w8(slot + kBarColour2 + i, level);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(hit_banner_bar_create, 0x108),
    QV_FN(hit_banner_label_text, 0x294),
    QV_FN(hit_banner_label_style, 0xD8),
    QV_FN(hit_banner_init, 0x218),
    QV_FN(hit_banner_bar_grey, 0x40))
// clang-format on

}  // namespace game::battle_core
