// The battle HUD process from its creation to the moment it is ready: the
// status windows of both sides (three tiles, a power gauge of two bars and
// four pips, a stamina bar with its loss panel, and the hit-point numbers or a
// ring) created outside the screen, an 18-frame wait, the slide of both
// windows into the screen and the ready flag that lets the fight begin; and
// the small switches that say whether the windows and side B's window show.
#include <cmath>
#include <cstdint>

#include "battle/hud/battle_hud.h"
#include "boot/process/process.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace hud_setup_detail {

using namespace ::game::battle::hud;
namespace rec = ::game::combatant;

// The auto-repeat of the C buttons on the fourth controller.
constexpr uint32_t kRepeatMask = 0xF000000, kRepeatDelay = 8, kRepeatInterval = 2, kRepeatController = 3;
// The kinds whose display objects the battle HUD spawns.
constexpr uint32_t kKindA = 0x200, kKindB = 0x400, kKindC = 0x800;

constexpr uint32_t kWaitLength = 18;
constexpr uint32_t kSlideLength = 60;  // the call after the 60th moves on
constexpr float kSlideDivisor = 12.0f;
constexpr float kRingFull = 8192.0f;
constexpr uint32_t kRingDrawPasses = 2048;

constexpr uint32_t kImageParts = 521, kImageTiles = 522, kImageVersusTiles = 524;
constexpr uint32_t kRingTemplateA = 11, kRingTemplateB = 24;

// A pip is lit while the power is above its hundred (strict).
constexpr int32_t kHundred = 100;
constexpr uint32_t kPips = 4;

uint32_t game_mode(const Guest& g) { return g.u16(control::kGameMode); }

// Creates the HUD's objects in order, keeping the creation counter, the list
// indices of the groups and the sum of the failures.
class Builder {
public:
    Builder(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list, uint32_t counter)
        : rdram_(rdram), ctx_(ctx), g_(rdram, ctx), process_(process), list_(list), counter_(counter) {}

    // Keeps the index of the next object as the group's list index.
    void mark(uint32_t k) const { g_.w8(kState + k, count()); }
    uint32_t count() const { return g_.u8(counter_); }
    uint32_t failures() const { return failures_ & 0xFF; }

    // A textured sprite; true when it was created.
    bool sprite(uint32_t flags, int32_t x, int32_t y, uint32_t w, uint32_t h, uint32_t s, uint32_t image,
                uint32_t frame) {
        return counted(
            call(rdram_, ctx_, sym::ui_sprite_create, process_, counter_, flags, x, y, w, h, s, 0, 255, image, frame));
    }
    // A single-colour panel.
    bool panel(int32_t x, int32_t y, uint32_t w, uint32_t h, uint32_t flags, uint32_t r, uint32_t gr, uint32_t b,
               uint32_t a) {
        return counted(call(rdram_, ctx_, sym::ui_panel_create, process_, counter_, x, y, w, h, flags, r, gr, b, a));
    }
    // A ring object (type 12) at a float place.
    void ring(float x, uint32_t y_bits, uint32_t ring_template) {
        counted(
            call(rdram_, ctx_, sym::gauge_object_create, process_, 1, counter_, f32_bits(x), y_bits, ring_template));
    }
    // A four-digit number; its digits are counted by the number's own counter.
    void number(uint32_t value, int32_t x, int32_t y) {
        call(rdram_, ctx_, sym::ui_digits_create, process_, list_, value, x, y);
        g_.w8(counter_, count() + 4);
    }
    // The number of the process's objects, which is the list index of the
    // next one.
    uint32_t listed_count() const { return call(rdram_, ctx_, sym::process_list_objects, process_); }
    uint32_t object(uint32_t index) const { return listed(g_, list_, index); }

    void colors(uint32_t index, uint32_t c1, uint32_t c2) const {
        call(rdram_, ctx_, sym::object_set_palette_colors, object(index), c1, c2);
    }

    // The window tiles of a side; a tile that could not be created is not
    // coloured (its list entry belongs to no object of this process).
    void tiles(int32_t x, int32_t y, uint32_t image, uint32_t first_frame) {
        for (uint32_t i = 0; i < 3; i++) {
            const uint32_t index = listed_count();
            if (sprite(102, x + 64 * static_cast<int32_t>(i), y, 64, 32, 0, image, first_frame + i)) {
                colors(index, 1, 0);
            }
        }
    }
    // The ring's background sprite, drawn in its own pass, and its cover.
    void ring_back(int32_t x, int32_t y) {
        const uint32_t index = listed_count();
        if (!sprite(38, x, y, 32, 32, 0, kImageParts, 0)) return;
        g_.w16(object(index) + object::group_mask, kRingDrawPasses);
        call(rdram_, ctx_, sym::object_set_palette_color, object(index), 0);
    }
    void ring_cover(int32_t x, int32_t y) { sprite(4, x, y, 32, 32, 0, kImageParts, 2); }

    // The stamina loss panel and bar of a side.
    void stamina(int32_t x, int32_t y, uint32_t bar_flags, uint32_t bar_s, uint32_t panel_k, uint32_t bar_k) {
        mark(panel_k);
        panel(x, y, 80, 4, 2, 0, 0, 255, 128);
        mark(bar_k);
        const uint32_t index = count();
        if (sprite(bar_flags, x, y, 32, 4, bar_s, kImageParts, 4)) colors(index, 5, 3);
    }
    // The two power bars and the dark and red pips of a side; pips step by
    // `pip_step` pixels from the first.
    void power(int32_t bar_x, int32_t bar_y, int32_t pip_x, int32_t pip_y, int32_t pip_step, uint32_t bar1_k,
               uint32_t bar2_k, uint32_t dark_k, uint32_t red_k) {
        mark(bar1_k);
        panel(bar_x, bar_y, 119, 3, 2, 250, 20, 10, 160);
        mark(bar2_k);
        panel(bar_x, bar_y, 119, 3, 2, 128, 128, 0, 128);
        mark(dark_k);
        for (uint32_t i = 0; i < kPips; i++) {
            panel(pip_x + pip_step * static_cast<int32_t>(i), pip_y, 28, 2, 0, 0, 0, 128, 255);
        }
        mark(red_k);
        for (uint32_t i = 0; i < kPips; i++) {
            panel(pip_x + pip_step * static_cast<int32_t>(i), pip_y, 28, 2, 0, 255, 0, 0, 255);
        }
    }

private:
    bool counted(uint32_t result) {
        failures_ += result;
        return result == 0;
    }

    uint8_t* rdram_;
    MipsContext* ctx_;
    Guest g_;
    uint32_t process_, list_, counter_;
    uint32_t failures_ = 0;
};

// The ring fill of a record's hit points, 0..8192 for empty..full.
uint32_t ring_fill(const Guest& g, uint32_t record) {
    const float hp = static_cast<float>(g.s16(record + rec::kHp));
    const float max = static_cast<float>(g.s16(record + rec::kHpMax));
    const float fill = hp / max * kRingFull;
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(static_cast<int32_t>(fill))));
}

void show_ring(uint8_t* rdram, MipsContext* ctx, uint32_t fill, uint32_t side, uint32_t ring) {
    call(rdram, ctx, sym::gauge_fill_set, fill, side);
    call(rdram, ctx, sym::gauge_color_by_level, fill, ring);
}

// The x an object slides from, or false for an object that does not slide.
bool slide_x(const Guest& g, uint32_t obj, int32_t& x) {
    const uint32_t type = g.u16(obj + object::type);
    const uint32_t slot = slot_of(g, obj);
    if (type == kTypeFlat) {
        x = g.s16(slot + kFlatX);
        return true;
    }
    if (type == kTypeRing) {
        x = static_cast<int16_t>(static_cast<int32_t>(g.f32(slot + kRingX)));
        return true;
    }
    return false;
}

uint32_t slide_target(uint32_t i) { return sym::battle::battle_hud_slide_target + 2 * i; }

}  // namespace hud_setup_detail

// (value) Keeps whether the windows are shown (its low byte).
void battle_hud_set_shown(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(sym::battle::battle_hud_shown, g.a0());
}

// -> 1 while the windows are shown, else 0.
void battle_hud_get_shown(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(sym::battle::battle_hud_shown));
}

// -> the visible value of side B's objects.
void battle_hud_side_b_visible(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(sym::battle::battle_hud_side_b_flag));
}

// () Side B's window is hidden in a battle and shown in game modes 10 and 11;
// outside both the flag keeps its value.
void battle_hud_init_side_b_flag(uint8_t* rdram, MipsContext* ctx) {
    using namespace hud_setup_detail;
    Guest g(rdram, ctx);
    if (call(rdram, ctx, sym::battle_flag_get) == 1) g.w8(sym::battle::battle_hud_side_b_flag, 0);
    if (static_cast<uint32_t>(game_mode(g) - control::kModeVersus) < 2) g.w8(sym::battle::battle_hud_side_b_flag, 1);
}

// (object list) Gives every object of side B's window the side's visible
// value.
void battle_hud_show_side_b(uint8_t* rdram, MipsContext* ctx) {
    using namespace hud_setup_detail;
    Guest g(rdram, ctx);
    const uint32_t list = g.a0();
    for (uint32_t i = index_at(g, kSideACount); i < index_at(g, kTotal); i++) {
        set_visible(g, listed(g, list, i), call(rdram, ctx, sym::battle::battle_hud_side_b_visible));
    }
}

// (record) The lit pips of the record's side from its power: pip i is lit
// while the power is above (i + 1) hundred.
void battle_hud_init_pip_flags(uint8_t* rdram, MipsContext* ctx) {
    using namespace hud_setup_detail;
    Guest g(rdram, ctx);
    const uint32_t record = g.a0();
    const uint32_t lit = sym::battle::battle_hud_pip_lit + kPips * side_of(record);
    const int32_t power = g.s16(record + rec::kPower);
    for (uint32_t i = 0; i < kPips; i++) {
        g.w8(lit + i, kHundred * static_cast<int32_t>(i) + kHundred < power ? 1 : 0);
    }
}

// (object list, visible) Shows or hides the stamina panels and bars, the
// power bars and the pips of both sides.
void battle_hud_set_bars_visible(uint8_t* rdram, MipsContext* ctx) {
    using namespace hud_setup_detail;
    Guest g(rdram, ctx);
    const uint32_t list = g.a0(), value = g.a1() & 0xFF;
    struct Run {
        uint32_t k, count;
    };
    constexpr Run kRuns[] = {{kStaminaPanelA, 2}, {kPowerBar1A, 2}, {kRedPipsA, 4}, {kDarkPipsA, 4},
                             {kStaminaPanelB, 2}, {kPowerBar1B, 2}, {kRedPipsB, 4}, {kDarkPipsB, 4}};
    for (const Run& r : kRuns) call(rdram, ctx, sym::object_list_set_visible, list, index_at(g, r.k), r.count, value);
}

// (process, object list, address of the u8 creation counter) -> the number
// of window objects that could not be created (the digits do not count).
// Both windows are placed 300 pixels outside their final places: side A to
// the right, side B to the left. In an ordinary battle side A shows its hit
// points as two numbers; in game modes 10 and 11 it has a ring like side B,
// and its tiles come from the versus image.
void battle_hud_create_objects(uint8_t* rdram, MipsContext* ctx) {
    using namespace hud_setup_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1(), counter = g.a2();
    Builder b(rdram, ctx, process, list, counter);
    const bool versus = call(rdram, ctx, sym::is_game_mode_10_or_11) != 0;

    b.mark(kTilesA);
    b.tiles(324, 23, versus ? kImageVersusTiles : kImageTiles, versus ? 2 : 0);
    b.stamina(364, 34, 102, 0, kStaminaPanelA, kStaminaBarA);
    b.power(364, 24, 364, 28, 30, kPowerBar1A, kPowerBar2A, kDarkPipsA, kRedPipsA);
    if (!versus) {
        b.mark(kHpDigitsA);
        b.number(g.u16(sym::combatant_a + rec::kHp), 403, 45);
        b.mark(kHpMaxDigitsA);
        b.number(g.u16(sym::combatant_a + rec::kHpMax), 443, 45);
    } else {
        b.mark(kRingBackA);
        b.ring_back(327, 19);
        b.mark(kRingA);
        b.ring(342.0f, f32_bits(35.0f), kRingTemplateA);
        b.mark(kRingCoverA);
        b.ring_cover(327, 19);
    }

    b.mark(kSideACount);
    b.mark(kTilesB);
    b.tiles(-196, 185, kImageVersusTiles, 5);
    b.stamina(-124, 202, 230, 32, kStaminaPanelB, kStaminaBarB);
    b.power(-163, 210, -72, 214, -30, kPowerBar1B, kPowerBar2B, kDarkPipsB, kRedPipsB);
    b.mark(kRingBackB);
    b.ring_back(-39, 187);
    b.mark(kRingB);
    b.ring(-24.5f, g.u32(sym::battle::battle_hud_ring_b_y), kRingTemplateB);
    b.mark(kRingCoverB);
    b.ring_cover(-39, 187);
    b.mark(kTotal);
    g.ret(b.failures());
}

// (process, object list) The first state of the HUD process: clears its
// flash and ready fields, lights the pips of both sides, creates the windows
// outside the screen with side B's hidden in an ordinary battle, shows the
// rings' fill and gives the stamina and power bars their first values; then
// waits. When a window object could not be created the process ends at once
// and releases its kind slots 0x200 and 0x400; the control process's word
// that names it is cleared first, so that the control process sees the HUD
// gone instead of reading the ended process.
void battle_hud_setup(uint8_t* rdram, MipsContext* ctx) {
    using namespace hud_setup_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    call(rdram, ctx, sym::pad_set_auto_repeat, kRepeatMask, kRepeatDelay, kRepeatInterval, kRepeatController);
    g.w16(process + kFlashTimerB, 0);
    g.w16(process + kFlashTimerA, 0);
    g.w8(process + kFlashRunningA + 1, 0);
    g.w8(process + kFlashRunningA, 0);
    g.w8(process + kFlashPipA + 1, 0);
    g.w8(process + kFlashPipA, 0);
    call(rdram, ctx, sym::battle::battle_hud_init_pip_flags, sym::combatant_a);
    call(rdram, ctx, sym::battle::battle_hud_init_pip_flags, sym::combatant_b);
    g.w8(process + kReady, 0);
    g.wf32(kState + kRingShownA, static_cast<float>(g.s16(sym::combatant_a + rec::kShownHp)));
    g.wf32(kState + kRingShownB, static_cast<float>(g.s16(sym::combatant_b + rec::kShownHp)));
    call(rdram, ctx, sym::battle::battle_hud_set_shown, 0);
    call(rdram, ctx, sym::battle::battle_hud_init_side_b_flag);
    call(rdram, ctx, sym::alarm_active_set, 0);
    call(rdram, ctx, sym::alarm_mute_set, 0);
    call(rdram, ctx, sym::kind_slot_spawn, kKindA);
    call(rdram, ctx, sym::kind_slot_spawn, kKindB);
    call(rdram, ctx, sym::kind_slot_spawn, kKindC);

    uint32_t failures;
    {
        GuestFrame counter(ctx, 8);
        g.w8(counter.addr(), 0);
        failures = call(rdram, ctx, sym::battle::battle_hud_create_objects, process, list, counter.addr()) & 0xFF;
    }
    call(rdram, ctx, sym::battle::battle_hud_show_side_b, list);

    // The rings' fill. A record without maximum hit points keeps the fill
    // shown before it (none before side A's: an empty ring). After a failed
    // creation the list entries of the rings may name no object of this
    // process, so nothing is coloured.
    if (failures == 0) {
        uint32_t fill = 0;
        if (call(rdram, ctx, sym::is_game_mode_10_or_11) != 0) {
            if (g.u16(sym::combatant_a + rec::kHpMax) != 0) fill = ring_fill(g, sym::combatant_a);
            show_ring(rdram, ctx, fill, 0, object_at(g, list, kRingA));
        }
        if (g.u16(sym::combatant_b + rec::kHpMax) != 0) fill = ring_fill(g, sym::combatant_b);
        show_ring(rdram, ctx, fill, 1, object_at(g, list, kRingB));
    }

    for (const uint32_t r : {sym::combatant_a, sym::combatant_b}) {
        g.w16(r + rec::kStaminaBarValue, g.u16(r + rec::kStamina));
        g.w16(r + rec::kShownStamina, g.u16(r + rec::kStaminaBarValue));
        g.w16(r + rec::kShownPower, g.u16(r + rec::kPower));
    }

    if (failures != 0) {
        const uint32_t parent = g.u32(process + boot::process_record::parent);
        if (parent != 0 && g.u32(parent + control::kHudProcess) == process) g.w32(parent + control::kHudProcess, 0);
        call(rdram, ctx, sym::process_destroy, process);
        call(rdram, ctx, sym::kind_slot_remove, kKindA);
        call(rdram, ctx, sym::kind_slot_remove, kKindB);
        return;
    }
    g.w16(process + kWaitFrames, 0);
    call(rdram, ctx, sym::process_goto, process, sym::battle::battle_hud_wait);
}

// (process) Waits 18 frames before the slide.
void battle_hud_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace hud_setup_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t frames = (g.u16(process + kWaitFrames) + 1) & 0xFFFF;
    g.w16(process + kWaitFrames, frames);
    if (frames >= kWaitLength) call(rdram, ctx, sym::process_goto, process, sym::battle::battle_hud_slide_prepare);
}

// (process, object list) The target of every object's slide, 300 pixels to
// the left of side A's objects and to the right of side B's; the gauges stay
// hidden while the windows slide.
void battle_hud_slide_prepare(uint8_t* rdram, MipsContext* ctx) {
    using namespace hud_setup_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t side_b = index_at(g, kSideACount), total = index_at(g, kTotal);
    for (uint32_t i = 0; i < total; i++) {
        int32_t x;
        if (!slide_x(g, listed(g, list, i), x)) continue;
        g.w16(slide_target(i), x + (i < side_b ? -kSlideDistance : kSlideDistance));
    }
    call(rdram, ctx, sym::battle::battle_hud_set_bars_visible, list, 0);
    call(rdram, ctx, sym::process_goto, process, sym::battle::battle_hud_slide_in);
}

// (process, object list) Moves every object a twelfth of the way to its
// target, at least one pixel; after the 61st frame the HUD is ready and runs
// its gauges. Every frame clears window_busy.
void battle_hud_slide_in(uint8_t* rdram, MipsContext* ctx) {
    using namespace hud_setup_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t frames = (g.u16(process + kSlideFrames) + 1) & 0xFFFF;
    g.w16(process + kSlideFrames, frames);
    const uint32_t total = index_at(g, kTotal);
    for (uint32_t i = 0; i < total; i++) {
        const uint32_t obj = listed(g, list, i);
        int32_t x;
        if (!slide_x(g, obj, x)) continue;
        float d = static_cast<float>(g.s16(slide_target(i)) - x) / kSlideDivisor;
        if (d != 0.0f && std::fabs(d) < 1.0f) d = d / std::fabs(d);
        const int32_t step = static_cast<int32_t>(d);
        const uint32_t slot = slot_of(g, obj);
        if (g.u16(obj + object::type) == kTypeRing) {
            g.wf32(slot + kRingX, g.f32(slot + kRingX) + static_cast<float>(static_cast<int16_t>(step)));
        } else {
            g.w16(slot + kFlatX, g.s16(slot + kFlatX) + step);
        }
    }
    if (frames > kSlideLength) {
        g.w8(process + kReady, 1);
        call(rdram, ctx, sym::process_goto, process, sym::battle::battle_hud_frame);
    }
    g.w8(kWindowBusy, 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_hud_set_shown, 0x10),
    QV_FN(battle_hud_get_shown, 0xC),
    QV_FN(battle_hud_side_b_visible, 0xC),
    QV_FN(battle_hud_init_side_b_flag, 0x54),
    QV_FN(battle_hud_show_side_b, 0x78),
    QV_FN(battle_hud_create_objects, 0x9E0),
    QV_FN(battle_hud_set_bars_visible, 0xDC),
    QV_FN(battle_hud_init_pip_flags, 0x88),
    QV_FN(battle_hud_setup, 0x24C),
    QV_FN(battle_hud_wait, 0x40),
    QV_FN(battle_hud_slide_prepare, 0x174),
    QV_FN(battle_hud_slide_in, 0x238))
// clang-format on

}  // namespace game::battle
