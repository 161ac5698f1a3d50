// The scene transition fades of styles 3 to 5, each made of ordinary processes
// that the fade starters create: four sliding panels that close over the
// picture or open away from it, the held picture that dissolves over the new
// scene, and the held picture broken into strips that drift, spin and fade.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main::transitions {

namespace {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

constexpr uint32_t kFadeBusy = gs(0x164);                       // u8
constexpr uint32_t kViewMode = gs(0x168);                       // u16: 1 selects the fixed view
constexpr uint32_t kPanelObjectOwner = gs(0x54);                // the process the extra object belongs to
constexpr uint32_t kFramebufferKeep = sym::system_work + 0xA6;  // u16
constexpr uint32_t kHoldPicture = 2;                            // frame_hold: no frame is built

// Process work area.
constexpr uint32_t kWorkFlags = 0x2C;
constexpr uint32_t kWorkDrawn = 0x20;

// Display object and its slot record.
constexpr uint32_t kObjShown = 0x22, kObjPriority = 0x24, kObjPassMask = 0x28, kObjSlot = 0x30;
constexpr uint32_t kSlotResource = 0x00, kSlotX = 0x04, kSlotY = 0x08, kSlotZ = 0x0C;
constexpr uint32_t kSlotAngles = 0x10, kSlotYaw = 0x12;
constexpr uint32_t kSlotScale = 0x18, kSlotFlags = 0x24, kSlotEntry = 0x28, kSlotShape = 0x30, kSlotAlpha = 0x4B;
constexpr uint32_t kShapeInline = 0x40000000;  // the shape word's mark for data kept inline

uint32_t first_object(const Guest& g, uint32_t objects) { return g.u32(objects); }
uint32_t slot_of(const Guest& g, uint32_t object) { return g.u32(object + kObjSlot); }

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

// ---- sliding panels ----

// Panel process work area.
constexpr uint32_t kPanelCountdown = 0x90;  // u16
constexpr uint32_t kPanelOpening = 0x92;    // s16: 0 closing, 1 opening
constexpr uint32_t kPanelStart = 0x94;      // s16
constexpr uint32_t kPanelStep = 0x96;       // s16
constexpr uint32_t kPanelIndex = 0x98;      // s16: 0-3 panels, 4 the extra object
constexpr uint32_t kExtraIndex = 4;
constexpr uint32_t kPanelModel = 5;
constexpr uint32_t kSlideFrames = 35;
constexpr int32_t kSlideDistance = 144, kSlideStep = 4;
constexpr float kPanelY = 7.0f;
constexpr uint32_t kPanelYaw = 0x1000;
constexpr uint32_t kPanelFlagsKeep = 0x1000;

struct PanelRow {
    bool positive_x;
    float z;
    uint32_t scale;  // 0: the common scale only
    uint32_t entry;
    uint32_t priority;
    bool keep_flags;  // set bit 0x1000 and keep the rest, else clear the word
    uint32_t shape;
};
constexpr PanelRow kPanelRows[4] = {
    {true, 60.0f, sym::fade_panel_scale_0, 0, 0x80000000, true, sym::fade_panel_near_shape},
    {true, 110.0f, 0, 2, 0x80000100, false, sym::fade_panel_far_shape},
    {false, 60.0f, sym::fade_panel_scale_2, 1, 0x80000000, true, sym::fade_panel_near_shape},
    {false, 110.0f, 0, 3, 0x80000100, false, sym::fade_panel_far_shape},
};

bool panel_moves_right(const Guest& g, uint32_t process) { return g.s16(process + kPanelIndex) < 2; }

}  // namespace

// (process, objects) First frame of a sliding panel: selects the fixed view,
// makes the panel's object and places it at the start of its slide; the
// fifth process only makes one object for the panel owner and idles.
void fade_panel_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w16(kViewMode, 1);
    const uint32_t index = static_cast<uint32_t>(g.s16(process + kPanelIndex));
    if (index == kExtraIndex) {
        call(rdram, ctx, sym::object_create, g.u32(kPanelObjectOwner), sym::fade_panel_extra_descriptor);
        go(rdram, ctx, process, sym::idle_handler);
        return;
    }
    if (call(rdram, ctx, sym::object_create, process, sym::spawn_slot_object_descriptor) == 0) return;
    call(rdram, ctx, sym::process_list_objects, process);
    const uint32_t object = first_object(g, sym::process_object_list);
    g.w16(object + kObjPassMask, 1);
    g.w8(kFadeBusy, 1);
    const bool opening = g.s16(process + kPanelOpening) != 0;
    g.w16(process + kPanelStart, opening ? 0 : kSlideDistance);
    g.w16(process + kPanelStep, static_cast<uint32_t>(opening ? kSlideStep : -kSlideStep));
    g.w32(process + kWorkFlags, g.u32(process + kWorkFlags) | kWorkDrawn);

    const uint32_t slot = slot_of(g, object);
    const float scale = g.F(sym::fade_panel_scale);
    for (uint32_t i = 0; i < 3; i++) g.wf32(slot + kSlotScale + 4 * i, scale);
    if (index < 4) {
        const PanelRow& row = kPanelRows[index];
        if (row.scale != 0) {
            const float s = g.F(row.scale);
            for (uint32_t i = 0; i < 3; i++) g.wf32(slot + kSlotScale + 4 * i, s);
        }
        call(rdram, ctx, sym::object_set_model_entry, process, 0, kPanelModel, row.entry);
        g.w32(object + kObjPriority, row.priority);
        g.w32(slot + kSlotFlags, row.keep_flags ? g.u32(slot + kSlotFlags) | kPanelFlagsKeep : 0);
        g.w32(slot + kSlotShape, row.shape | kShapeInline);
        const float start = static_cast<float>(g.s16(process + kPanelStart));
        g.wf32(slot + kSlotX, row.positive_x ? start : -start);
        g.wf32(slot + kSlotY, kPanelY);
        g.wf32(slot + kSlotZ, row.z);
        g.w16(slot + kSlotYaw, kPanelYaw);
    }
    go(rdram, ctx, process, sym::fade_panel_arm);
}

// (process, objects) Arms the slide's countdown.
void fade_panel_arm(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w16(process + kPanelCountdown, kSlideFrames);
    go(rdram, ctx, process, sym::fade_panel_slide);
}

// (process, objects) Moves the panel one step; after the last step the
// process ends on the next frame.
void fade_panel_slide(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t slot = slot_of(g, first_object(g, objects));
    const float step = static_cast<float>(g.s16(process + kPanelStep));
    const float x = g.f32(slot + kSlotX);
    g.wf32(slot + kSlotX, panel_moves_right(g, process) ? x + step : x - step);
    const uint32_t countdown = g.u16(process + kPanelCountdown);
    if (countdown != 0) {
        g.w16(process + kPanelCountdown, countdown - 1);
    } else {
        g.w16(process + kPanelCountdown, 0xFFFF);
        go(rdram, ctx, process, sym::fade_panel_end);
    }
}

// (process, objects) Releases the fade; a closing slide keeps the covered
// picture on screen until the next scene's fade-in.
void fade_panel_end(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w8(kFadeBusy, 0);
    if (g.s16(process + kPanelOpening) == 0) g.w16(sym::frame_hold_word, kHoldPicture);
    call(rdram, ctx, sym::process_destroy, process);
}

// (process, objects) A state that does nothing.
void idle_handler(uint8_t*, MipsContext*) {}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(fade_panel_init, 0x45C),
    QV_FN(fade_panel_arm, 0x30),
    QV_FN(fade_panel_slide, 0xAC),
    QV_FN(fade_panel_end, 0x44),
    QV_FN(idle_handler, 0x8))
// clang-format on

}  // namespace game::main::transitions
