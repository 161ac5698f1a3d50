// The direction markers of the reaction menu: eight markers at 45-degree
// steps (a ring) or two at right angles to either side (a pair) around the
// fighter of the side the command process does not belong to, floating 1.0
// above its reference point, with the caption bar and label that then fly to
// the upper left while the player picks a direction.
#include <cstdint>

#include "battle/command_menu/command_menu.h"
#include "battle/control/battle_control.h"
#include "boot/process/display_object.h"
#include "boot/process/process.h"
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace direction_markers_detail {

namespace cm = ::game::battle::command_menu;
namespace obj = ::game::boot::display_object;
namespace proc = ::game::boot::process_record;

// One variant of the markers.
struct Variant {
    uint32_t count;
    uint32_t yaw_step;  // yaw of marker i: i x yaw_step + yaw_base, added to the fighter's yaw
    int32_t yaw_base;
    uint32_t scale_x, scale_y, scale_z;  // addresses of the three scale floats (+0x18, +0x1C, +0x20)
    int32_t x, y;                        // the caption bar and label, as offsets from the screen centre
    uint32_t label;
    uint32_t picker;
};

// The scale floats of each variant lie in reverse order in the overlay's data.
inline constexpr uint32_t kRingScales = sym::battle::marker_ring_scales;
inline constexpr uint32_t kPairScales = sym::battle::marker_pair_scales;

inline constexpr Variant kRing = {
    8, 0x400, 0, kRingScales + 8, kRingScales + 4, kRingScales, 0, -20, 12, sym::battle::battle_command_ring_select};
inline constexpr Variant kPair = {2,
                                  0x1000,
                                  -0x800,
                                  kPairScales + 8,
                                  kPairScales + 4,
                                  kPairScales,
                                  -70,
                                  0,
                                  15,
                                  sym::battle::battle_command_pair_select};

// A marker: an object from the main segment's slot-object descriptor, given
// the menu model's entry 0.
inline constexpr uint32_t kDescriptor = sym::spawn_slot_object_descriptor;
inline constexpr uint32_t kDescriptorBytes = ::game::boot::display_object_descriptor::size;
inline constexpr uint32_t kMarkerModel = 544, kMarkerEntry = 0;
inline constexpr uint32_t kMarkerColour = 13;

// Slot record of a 3D slot object, and the model record the fighter's place
// and yaw come from.
inline constexpr uint32_t kPosX = 0x04, kPosY = 0x08, kPosZ = 0x0C;
inline constexpr uint32_t kPitch = 0x10, kYaw = 0x12, kRoll = 0x14;
inline constexpr uint32_t kScaleX = 0x18, kScaleY = 0x1C, kScaleZ = 0x20;
inline constexpr uint32_t kDisplayFlags = 0x24, kMarkerDisplayFlags = 0x300;
inline constexpr uint32_t kGraphics = 0x30, kGraphicsSecond = 0x34;
inline constexpr uint32_t kGraphicsSegment = 0x40000000;
inline constexpr float kMarkerLift = 1.0f;

// The pad auto-repeat of the stick directions on the other side's controller.
inline constexpr uint32_t kRepeatMask = 0x0F000000, kRepeatDelay = 8, kRepeatInterval = 2;

// The caption: a narrow bar in colours 1 and 3 with its label in colour 1.
inline constexpr uint32_t kBarColour = 1, kBarColourSecond = 3, kLabelColour = 1;

inline constexpr uint32_t kSideByte = sym::battle_acting_side;
// game_state word +0x448: the address of the word that holds side B's fighter process.
inline constexpr uint32_t kSideBFighterRef = control::gs(0x448);

uint32_t s16_word(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

// The model record of the fighter the markers surround: side A's when the
// side byte is 1, else side B's.
uint32_t fighter_model(const Guest& g) {
    if (g.u8(kSideByte) == 1) return g.u32(g.u32(control::kPlayerObjectPtr) + obj::model);
    const uint32_t fighter = g.u32(g.u32(kSideBFighterRef));
    return g.u32(g.u32(fighter + proc::first_object) + obj::model);
}

void markers_open(uint8_t* rdram, MipsContext* ctx, const Variant& v) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    GuestFrame local(ctx, kDescriptorBytes);
    for (uint32_t o = 0; o < kDescriptorBytes; o += 4) g.w32(local.addr(o), g.u32(kDescriptor + o));

    call(rdram, ctx, sym::process_destroy_objects, process);
    call(rdram, ctx, sym::pad_set_auto_repeat, kRepeatMask, kRepeatDelay, kRepeatInterval, g.u8(kSideByte) ^ 1);

    for (uint32_t i = 0; i < v.count; i++) {
        call(rdram, ctx, sym::object_create, process, local.addr());
        call(rdram, ctx, sym::process_list_objects, process);
        call(rdram, ctx, sym::object_set_model_entry, process, i, kMarkerModel, kMarkerEntry);
        const uint32_t marker = g.u32(objects + 4 * i);
        const uint32_t slot = g.u32(marker + obj::slot);
        const uint32_t model = fighter_model(g);
        g.wf32(slot + kPosX, g.f32(model + kPosX));
        g.wf32(slot + kPosY, g.f32(model + kPosY) + kMarkerLift);
        g.wf32(slot + kPosZ, g.f32(model + kPosZ));
        g.w16(slot + kPitch, 0);
        g.w16(slot + kYaw,
              static_cast<uint32_t>(g.s16(model + kYaw) + static_cast<int32_t>(i * v.yaw_step) + v.yaw_base));
        g.w16(slot + kRoll, 0);
        g.wf32(slot + kScaleX, g.f32(v.scale_x));
        g.wf32(slot + kScaleY, g.f32(v.scale_y));
        g.wf32(slot + kScaleZ, g.f32(v.scale_z));
        g.w32(slot + kDisplayFlags, g.u32(slot + kDisplayFlags) | kMarkerDisplayFlags);
        if (call(rdram, ctx, sym::is_hires_mode) == 1) {
            g.w32(slot + kGraphics, sym::battle::marker_graphics_hires | kGraphicsSegment);
            g.w32(slot + kGraphicsSecond, sym::battle::marker_graphics_hires_second | kGraphicsSegment);
        } else {
            g.w32(slot + kGraphics, sym::battle::marker_graphics | kGraphicsSegment);
        }
        call(rdram, ctx, sym::object_set_palette_colors, marker, kMarkerColour, kMarkerColour);
    }

    {
        GuestCall c(rdram, ctx);
        c.a(0, process).a(1, objects).a(2, cm::kBarNarrow).a(3, s16_word(v.x));
        c.stack(4, s16_word(v.y)).stack(5, kBarColour).stack(6, kBarColourSecond);
        c.call(sym::battle::menu_bar_create);
    }
    {
        GuestCall c(rdram, ctx);
        c.a(0, process).a(1, objects).a(2, v.label).a(3, s16_word(v.x));
        c.stack(4, s16_word(v.y)).stack(5, kLabelColour);
        c.call(sym::battle::menu_label_create);
    }
    const uint32_t bar = g.u32(objects + 4 * v.count);
    g.w32(sym::battle::menu_chosen_bar, bar);
    g.w32(sym::battle::menu_chosen_label, g.u32(objects + 4 * (v.count + 1)));
    g.w32(sym::battle::menu_trail_anchor, g.u32(bar + obj::process_prev));

    g.w16(process + cm::kFrames, 0);
    g.w8(process + cm::kNewRows, v.count);
    g.w8(process + cm::kCursor, 0);
    call(rdram, ctx, sym::process_goto, process, v.picker);
}

}  // namespace direction_markers_detail

// (process, objects) Eight markers at 45-degree steps from the fighter's own
// yaw, then the eight-way picker.
void battle_command_ring_markers_open(uint8_t* rdram, MipsContext* ctx) {
    direction_markers_detail::markers_open(rdram, ctx, direction_markers_detail::kRing);
}

// (process, objects) Two markers a quarter turn to either side of the
// fighter's yaw, then the two-way picker.
void battle_command_pair_markers_open(uint8_t* rdram, MipsContext* ctx) {
    direction_markers_detail::markers_open(rdram, ctx, direction_markers_detail::kPair);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_command_ring_markers_open, 0x3B0),
    QV_FN(battle_command_pair_markers_open, 0x3B0))
// clang-format on

}  // namespace game::battle
