// The item gift display of scripted field events: the gift's icon appears on
// screen where the item is given, flies to a corner of the screen, waits
// there and flies on to the player, while the item's name stands in the
// window bar at the bottom of the screen. The stock and the player's control
// are left to the event; the world keeps running.
#include "companion/items/items.h"
#include "game/kit.h"
#include "sym/companion.h"
#include "sym/main.h"

namespace game::companion::host {

namespace item_gift_detail {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

// game_state fields.
constexpr uint32_t kPlayerObjectPtr = gs(0xE0);

// item_gift_request fields.
constexpr uint32_t kRequestItem = 0x00, kRequestPoint = 0x04, kRequestWords = 5;

// Display object and record fields.
constexpr uint32_t kObjectModel = 0x2C, kObjectRecord = 0x30;
constexpr uint32_t kX = 0x04, kY = 0x08, kZ = 0x0C, kSpin = 0x12;
constexpr uint32_t kSize = 0x18;  // three size factors

constexpr uint32_t kResource = 193;
constexpr uint32_t kKindSlot = 16;

// The message line.
constexpr uint32_t kTextSlot = 15, kTextCentred = 2000, kTextY = 176, kTextColour = 4;

// The icon's flight.
constexpr float kIconX = 225.0f, kIconY = 80.0f;
constexpr float kPlayerRise = 14.0f;
constexpr uint32_t kIconStyle = 1;
constexpr uint32_t kSpinStep = 0x80;
constexpr int32_t kFlyOutFrames = 20, kHeldUntil = 51, kFlightEnd = 70;

uint32_t model_of(const Guest& g, uint32_t object) { return g.u32(object + kObjectModel); }

using items::screen_point;

}  // namespace item_gift_detail

// (item, x, y, z, two further floats) Keeps the gift's item (its low byte)
// and the five floats in the request record.
void item_gift_set(uint8_t* rdram, MipsContext* ctx) {
    using namespace item_gift_detail;
    Guest g(rdram, ctx);
    g.w16(sym::companion::item_gift_request + kRequestItem, g.a0() & 0xFF);
    for (uint32_t i = 0; i < kRequestWords; i++) {
        g.w32(sym::companion::item_gift_request + kRequestPoint + 4 * i, g.arg(1 + i));
    }
}

// (gift process, list) Once the gift resource is in: the icon appears at the
// screen point of the gift, the window bar opens and the item's name is
// shown.
void item_gift_begin(uint8_t* rdram, MipsContext* ctx) {
    using namespace item_gift_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::resource_load_gated, process, kResource, 0) == 0) return;
    call(rdram, ctx, sym::kind_slot_spawn, kKindSlot);
    g.w16(sym::companion::item_gift_fly_timer, 0);
    const uint32_t item = g.u16(sym::companion::item_gift_request + kRequestItem) & 0xFF;

    GuestCall create(rdram, ctx);
    create.a(0, process).a(1, item).a(2, f32_bits(kIconX)).a(3, f32_bits(kIconY));
    create.stackf(4, 0.0f).stack(5, kIconStyle).call(sym::item_model_create);
    const uint32_t icon = create.v0();
    g.w32(sym::companion::item_gift_icon, icon);

    const uint32_t point = sym::companion::item_gift_request + kRequestPoint;
    float sx = 0.0f, sy = 0.0f;
    screen_point(rdram, ctx, g.f32(point), g.f32(point + 4), g.f32(point + 8), sx, sy);
    // An icon that could not be made has no record to place.
    if (icon != 0) {
        const uint32_t record = g.u32(icon + kObjectRecord);
        g.wf32(record + kX, sx);
        g.wf32(record + kY, sy);
        const uint32_t size = g.u32(sym::companion::item_gift_icon_size);
        for (uint32_t i = 0; i < 12; i += 4) g.w32(record + kSize + i, size);
    }
    call(rdram, ctx, sym::item_preview_spawn, process, icon, item);
    g.w32(sym::companion::item_window_process,
          call(rdram, ctx, sym::process_create_child, process, sym::companion::pickup_window_descriptor));

    const uint32_t name = call(rdram, ctx, sym::item_get_name, item);
    GuestCall text(rdram, ctx);
    text.a(0, kTextSlot).a(1, kTextCentred).a(2, kTextY).a(3, sym::companion::item_gift_text);
    text.stack(4, kTextColour).stack(5, 0).stack(6, name).call(sym::text_slot_compose);
    call(rdram, ctx, sym::process_goto, process, sym::companion::item_gift_icon_fly);
}

// (gift process, list) The icon's flight over 72 frames: out to the corner of
// the screen while shrinking, held there, then on to the player while
// growing; then the message, the window bar and the icon go and the gift
// process ends.
void item_gift_icon_fly(uint8_t* rdram, MipsContext* ctx) {
    using namespace item_gift_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t t = g.s16(sym::companion::item_gift_fly_timer);
    const uint32_t icon = g.u32(sym::companion::item_gift_icon);
    if (icon == 0) {
        // Without an icon the gift ends at once (its window bar with it); the
        // process is gone, so only the timer moves on.
        call(rdram, ctx, sym::process_destroy, process);
        g.w16(sym::companion::item_gift_fly_timer, static_cast<uint32_t>(t + 1));
        return;
    }

    const uint32_t record = g.u32(icon + kObjectRecord);
    g.w16(record + kSpin, g.u16(record + kSpin) + kSpinStep);
    if (t < kFlyOutFrames || t >= kHeldUntil) {
        const bool out = t < kFlyOutFrames;
        float tx = kIconX, ty = kIconY;
        if (!out) {
            const uint32_t model = model_of(g, g.u32(kPlayerObjectPtr));
            screen_point(rdram, ctx, g.f32(model + kX), g.f32(model + kY) + kPlayerRise, g.f32(model + kZ), tx, ty);
        }
        const double factor =
            out ? g.D(sym::companion::item_gift_icon_shrink) : g.D(sym::companion::item_gift_icon_grow);
        items::icon_step(g, record, tx, ty, factor, !out);
    }

    g.w16(sym::companion::item_gift_fly_timer, static_cast<uint32_t>(t + 1));
    if (t <= kFlightEnd) return;
    call(rdram, ctx, sym::text_slot_compose, kTextSlot, 0, 0, sym::companion::item_gift_text_clear);
    // A window bar that found no process record has nothing to close.
    const uint32_t window = g.u32(sym::companion::item_window_process);
    if (window != 0) call(rdram, ctx, sym::process_destroy, window);
    call(rdram, ctx, sym::object_destroy, icon);
    call(rdram, ctx, sym::item_preview_remove);
    call(rdram, ctx, sym::kind_slot_remove, kKindSlot);
    call(rdram, ctx, sym::resource_release, kResource);
    call(rdram, ctx, sym::process_destroy, process);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(item_gift_set, 0x44),
    QV_FN(item_gift_begin, 0x1B4),
    QV_FN(item_gift_icon_fly, 0x2E0))
// clang-format on

}  // namespace game::companion::host
