// The scene transition fades of styles 3 to 5, each made of ordinary processes
// that the fade starters create: four sliding panels that close over the
// picture or open away from it, the held picture that dissolves over the new
// scene, and the held picture broken into strips that drift, spin and fade.
#include "boot/engine/frame.h"
#include "boot/process/display_object.h"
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

// ---- held picture and scattering strips ----

namespace {

// The three framebuffers of 320 x 240 RGBA 16-bit pixels; the fades draw
// the picture kept in the third.
constexpr uint32_t kHeldPicture = boot::frame::color_image_address(false, 2);
constexpr uint32_t kFramebufferIndex = sym::rcp_scheduler + 0x898;  // word: rotation position 0-2
constexpr uint32_t kStripRows = 6, kRowBytes = 640;
constexpr uint32_t kStripCount = 39;
constexpr uint32_t kListBufferSize = 4096;

// Work area of the picture and strip processes.
constexpr uint32_t kFadeMode = 0x90;  // u8: 0 picture or strips, 1 hold, 2 extra object
constexpr uint32_t kModePicture = 0, kModeHold = 1, kModeExtra = 2;
constexpr uint32_t kReleaseCountdown = 0x90;  // u16, once the picture is hidden
constexpr uint32_t kPictureValue = 0x94;      // f32
constexpr uint32_t kListBuffer = 0x98;        // the display-list block
constexpr uint32_t kPicturePriority = boot::draw_priority(0x600);
constexpr uint32_t kSlotDrawsList = 0x100;

// Writes F3DEX2 commands one after the other.
class ListWriter {
public:
    ListWriter(const Guest& g, uint32_t at) : g_(g), at_(at) {}
    void cmd(uint32_t w0, uint32_t w1) {
        g_.w32(at_, w0);
        g_.w32(at_ + 4, w1);
        at_ += 8;
    }
    uint32_t at() const { return at_; }

private:
    const Guest& g_;
    uint32_t at_;
};

// Loads rows 6j to 6j + 5 of the held picture into tile 0.
void load_strip_texture(ListWriter& dl, uint32_t j) {
    dl.cmd(0xFD100000, kHeldPicture + j * kStripRows * kRowBytes);  // texture image, RGBA 16-bit
    dl.cmd(0xF5100000, 0x07098290);                                 // load tile 7
    dl.cmd(0xE6000000, 0x00000000);                                 // load sync
    dl.cmd(0xF3000000, 0x0777F01A);                                 // load block: 320 x 6 texels
    dl.cmd(0xE7000000, 0x00000000);                                 // pipe sync
    dl.cmd(0xF510A000, 0x00098290);                                 // tile 0, 640-byte lines
    dl.cmd(0xF2000000, 0x004FC014);                                 // tile 0 size (0, 0)-(319, 5)
}

constexpr uint32_t kTextureOff = 0xD7000000, kTextureOffScale = 0x80008000;
constexpr uint32_t kEndList = 0xDF000000;

// The held picture's list: one-cycle textured rectangles blended by the
// primitive alpha, one strip of six rows each, over screen rows 0 to 233.
void write_picture_list(const Guest& g, uint32_t buffer) {
    ListWriter dl(g, buffer);
    dl.cmd(0xE7000000, 0x00000000);  // pipe sync
    dl.cmd(0xE3000A01, 0x00000000);  // one cycle
    dl.cmd(0xE3000C00, 0x00080000);  // perspective correction on
    dl.cmd(0xD9F1FBFF, 0x00000000);  // no culling, lighting or texture generation
    dl.cmd(0xED000000, 0x004FC3BC);  // scissor (0, 0)-(319, 239)
    dl.cmd(0xE200001C, 0x00504340);  // blended surface
    dl.cmd(0xFCFFFFFF, 0xFFFCF67B);  // colour texel 0, alpha primitive
    dl.cmd(0xD7000002, 0xFFFFFFFF);  // texture on, tile 0
    dl.cmd(0xE3000F00, 0x00000000);  // texture LOD off
    dl.cmd(0xE2001E01, 0x00000000);  // no alpha compare
    dl.cmd(0xF9000000, 0x00000001);  // blend colour
    dl.cmd(0xE3001201, 0x00002000);  // bilinear filter
    dl.cmd(0xE3001001, 0x00000000);  // no look-up table
    dl.cmd(0xE3000C00, 0x00000000);  // perspective correction off
    for (uint32_t j = 0; j < kStripCount; j++) {
        load_strip_texture(dl, j);
        const uint32_t top = 4 * kStripRows * j, bottom = 4 * kStripRows * (j + 1);  // 10.2 fixed point
        dl.cmd(0xE4500000 | bottom, top);                                            // rectangle x 0 to 320
        dl.cmd(0xE1000000, 0x00000000);                                              // s, t = 0
        dl.cmd(0xF1000000, 0x04000400);                                              // one texel a pixel
    }
    dl.cmd(kTextureOff, kTextureOffScale);
    dl.cmd(kEndList, 0);
}

// The first frame's choice by mode, the same for both picture fades: the
// extra process (mode 2) makes its object and idles, the others mark the fade
// busy, the hold (mode 1) waits to freeze the screen; true only for the
// picture itself (mode 0), which the caller then builds.
template <typename MakeExtra>
bool picture_mode_starts(uint8_t* rdram, MipsContext* ctx, uint32_t process, MakeExtra make_extra, uint32_t idle,
                         uint32_t hold) {
    Guest g(rdram, ctx);
    const uint32_t mode = g.u8(process + kFadeMode);
    if (mode == kModeExtra) {
        make_extra();
        go(rdram, ctx, process, idle);
        return false;
    }
    g.w8(kFadeBusy, 1);
    if (mode == kModeHold) {
        go(rdram, ctx, process, hold);
        return false;
    }
    return mode == kModePicture;
}

// The second frame of both picture fades: the new scene may start while the
// held picture stays out of the framebuffer rotation.
void let_scene_start(uint8_t* rdram, MipsContext* ctx, uint32_t next) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w8(kFadeBusy, 0);
    g.w16(kFramebufferKeep, 1);
    go(rdram, ctx, process, next);
}

}  // namespace

// (process, objects) First frame of the held-picture fade: mode 2 asks for
// the kind-4 object and idles, mode 1 waits to freeze the screen, and mode 0
// makes the object that draws the held picture through its own display list.
// Without a list buffer the object draws nothing and no list is written.
void fade_picture_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const auto kind_object = [&] { call(rdram, ctx, sym::kind_slot_spawn, 4); };
    if (!picture_mode_starts(rdram, ctx, process, kind_object, sym::idle_handler, sym::fade_hold_when_ready)) return;
    if (call(rdram, ctx, sym::object_create, process, sym::spawn_slot_object_descriptor) == 0) return;
    call(rdram, ctx, sym::process_list_objects, process);
    const uint32_t object = first_object(g, sym::process_object_list);
    g.w16(object + kObjPassMask, 4);
    g.w32(process + kWorkFlags, g.u32(process + kWorkFlags) | kWorkDrawn);
    const uint32_t buffer = call(rdram, ctx, sym::heap_alloc_zeroed, kListBufferSize);
    const uint32_t slot = slot_of(g, object);
    g.w32(process + kListBuffer, buffer);
    g.w32(slot + kSlotEntry, buffer);
    g.w32(slot + kSlotFlags, g.u32(slot + kSlotFlags) | kSlotDrawsList);
    g.w16(slot + kSlotResource, 0);
    g.w32(object + kObjPriority, kPicturePriority);
    go(rdram, ctx, process, sym::fade_picture_start);
    g.wf32(process + kPictureValue, 127.0f);
    if (buffer != 0) write_picture_list(g, buffer);
}

// (process, objects) Once the framebuffer rotation is back at the first
// buffer, the last frame drawn lies in the third: keeps that buffer out of
// the rotation, stops building frames and releases the fade.
void fade_hold_when_ready(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u32(kFramebufferIndex) != 0) return;
    g.w16(kFramebufferKeep, 1);
    g.w16(sym::frame_hold_word, kHoldPicture);
    g.w8(kFadeBusy, 0);
    call(rdram, ctx, sym::process_destroy, process);
}

// (process, objects)
void fade_picture_start(uint8_t* rdram, MipsContext* ctx) { let_scene_start(rdram, ctx, sym::fade_picture_dissolve); }

// (process, objects) Lowers the picture's alpha; once the value is down to
// 1.5 the picture is hidden and the framebuffer returns to the rotation.
void fade_picture_dissolve(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t object = first_object(g, objects);
    const float value = g.f32(process + kPictureValue);
    g.w8(slot_of(g, object) + kSlotAlpha, static_cast<uint32_t>(trunc_to_s32(2.0 * value)));
    const float next = static_cast<float>(static_cast<double>(value) - g.D(sym::fade_picture_step));
    g.wf32(process + kPictureValue, next);
    if (next <= 1.5f) {
        g.w8(object + kObjShown, 0);
        g.w16(kFramebufferKeep, 0);
        g.w16(process + kReleaseCountdown, 5);
        go(rdram, ctx, process, sym::fade_picture_release);
    }
}

// (process, objects) Frees the list buffer on the sixth frame after the
// picture was hidden, when no frame in flight draws it any more, and ends.
void fade_picture_release(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t countdown = g.u16(process + kReleaseCountdown);
    if (countdown != 0) {
        g.w16(process + kReleaseCountdown, countdown - 1);
        return;
    }
    g.w16(process + kReleaseCountdown, 0xFFFF);
    if (const uint32_t buffer = g.u32(process + kListBuffer); buffer != 0) {
        call(rdram, ctx, sym::heap_free, buffer);
    }
    call(rdram, ctx, sym::process_destroy, process);
}

namespace {

// Work area of the strips process beyond the picture's.
constexpr uint32_t kLastStrip = 0x91;        // u8: N, strips 0 to N
constexpr uint32_t kStripsRemaining = 0x94;  // s16
constexpr uint32_t kStripsLast = kStripCount - 1;
constexpr uint32_t kStripListSize = 88;
constexpr uint32_t kStripsFadeFrames = 126;
constexpr double kStripSpin = 56.0;

// Strip i's list: the texture load of its six rows and a quad from its
// vertex block.
void write_strip_list(const Guest& g, uint32_t at, uint32_t i) {
    ListWriter dl(g, at);
    load_strip_texture(dl, i);
    dl.cmd(0x01004008, sym::fade_strip_vertices + 64 * i);  // vertices 0 to 3
    dl.cmd(0x06000204, 0x00020604);                         // triangles (0, 1, 2) and (1, 3, 2)
    dl.cmd(kTextureOff, kTextureOffScale);
    dl.cmd(kEndList, 0);
}

float angle_fn(uint8_t* rdram, MipsContext* ctx, uint32_t fn, uint32_t angle) {
    GuestCall c(rdram, ctx);
    c.a(0, angle).call(fn);
    return c.f0();
}

// old + 56 * w, formed in double precision and truncated toward zero.
uint32_t spun(int16_t old, float w) {
    return static_cast<uint32_t>(trunc_to_s32(static_cast<double>(old) + kStripSpin * static_cast<double>(w)));
}

}  // namespace

// (process, objects) First frame of the scattering-strips fade: mode 2 makes
// its extra object and idles, mode 1 waits to freeze the screen, and mode 0
// cuts the held picture into 39 strip objects, each drawing its own list.
// Without a list buffer the strips draw nothing and no list is written.
void fade_strips_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w8(process + kLastStrip, kStripsLast);
    const auto extra_object = [&] { call(rdram, ctx, sym::object_create, process, sym::fade_strips_extra_descriptor); };
    if (!picture_mode_starts(rdram, ctx, process, extra_object, sym::func_80133730_102BF00,
                             sym::func_80133458_102BC28)) {
        return;
    }
    g.w32(process + kWorkFlags, g.u32(process + kWorkFlags) | kWorkDrawn);
    const uint32_t last = g.u8(process + kLastStrip);
    for (uint32_t i = 0; i <= last; i++) {
        if (call(rdram, ctx, sym::object_create, process, sym::spawn_slot_object_descriptor) == 0) return;
    }
    call(rdram, ctx, sym::process_list_objects, process);
    const uint32_t buffer = call(rdram, ctx, sym::heap_alloc_zeroed, kListBufferSize);
    g.w32(process + kListBuffer, buffer);
    const float scale_xy = g.F(sym::fade_strip_scale_xy), scale_z = g.F(sym::fade_strip_scale_z);
    for (uint32_t i = 0; i <= last; i++) {
        const uint32_t object = g.u32(sym::process_object_list + 4 * i), slot = slot_of(g, object);
        g.w16(object + kObjPassMask, 1);
        g.w32(object + kObjPriority, kPicturePriority);
        g.w32(slot + kSlotShape, sym::fade_strip_shape | kShapeInline);
        g.w32(slot + kSlotFlags, g.u32(slot + kSlotFlags) | kSlotDrawsList);
        g.w16(slot + kSlotResource, 0);
        g.wf32(slot + kSlotX, 0.0f);
        g.wf32(slot + kSlotY, 0.0f);
        g.wf32(slot + kSlotZ, 0.0f);
        g.w16(slot + kSlotYaw, kPanelYaw);
        g.wf32(slot + kSlotScale, scale_xy);
        g.wf32(slot + kSlotScale + 4, scale_xy);
        g.wf32(slot + kSlotScale + 8, scale_z);
        const uint32_t list = buffer != 0 ? buffer + kStripListSize * i : 0;
        g.w32(slot + kSlotEntry, list);
        if (list != 0) write_strip_list(g, list, i);
    }
    go(rdram, ctx, process, sym::fade_strips_start);
    g.w16(process + kStripsRemaining, kStripsFadeFrames);
}

// (process, objects)
void fade_strips_start(uint8_t* rdram, MipsContext* ctx) { let_scene_start(rdram, ctx, sym::fade_strips_scatter); }

// (process, objects) Every strip but the first drifts along its own heading,
// comes nearer, spins and fades; when the fade has run out the framebuffer
// returns to the rotation and the process ends with its strips. The list
// buffer stays allocated until the game heap is next set up, so that no list
// a frame in flight still draws is overwritten.
void fade_strips_scatter(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t last = g.u8(process + kLastStrip);
    for (uint32_t i = 1; i <= last; i++) {
        const uint32_t slot = slot_of(g, g.u32(objects + 4 * i));
        const int32_t k = static_cast<int32_t>(0x2000 * i) / static_cast<int32_t>(kStripsLast);
        g.w8(slot + kSlotAlpha, static_cast<uint32_t>(2 * g.s16(process + kStripsRemaining)));
        const uint32_t a = static_cast<uint16_t>(2 * k);
        const float sin_a = angle_fn(rdram, ctx, sym::angle_sin, a);
        const float cos_a = angle_fn(rdram, ctx, sym::angle_cos, a);
        g.wf32(slot + kSlotX, static_cast<float>(static_cast<double>(g.f32(slot + kSlotX)) + sin_a));
        g.wf32(slot + kSlotY, static_cast<float>(static_cast<double>(g.f32(slot + kSlotY)) + cos_a));
        g.wf32(slot + kSlotZ, g.f32(slot + kSlotZ) + 1.0f);
        const uint32_t b = static_cast<uint16_t>(trunc_to_s32(1.5 * k));
        const float sin_b = angle_fn(rdram, ctx, sym::angle_sin, b);
        const float cos_b = angle_fn(rdram, ctx, sym::angle_cos, b);
        g.w16(slot + kSlotAngles + 0, spun(g.s16(slot + kSlotAngles + 0), sin_b));
        g.w16(slot + kSlotAngles + 2, spun(g.s16(slot + kSlotAngles + 2), cos_b));
        g.w16(slot + kSlotAngles + 4, spun(g.s16(slot + kSlotAngles + 4), cos_b));
    }
    const int32_t remaining = g.s16(process + kStripsRemaining) - 2;
    g.w16(process + kStripsRemaining, static_cast<uint32_t>(remaining));
    if (static_cast<int16_t>(remaining) == 0) {
        g.w16(kFramebufferKeep, 0);
        call(rdram, ctx, sym::process_destroy, process);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(fade_panel_init, 0x45C),
    QV_FN(fade_panel_arm, 0x30),
    QV_FN(fade_panel_slide, 0xAC),
    QV_FN(fade_panel_end, 0x44),
    QV_FN(idle_handler, 0x8),
    QV_FN(fade_picture_init, 0x9D0),
    QV_FN(fade_hold_when_ready, 0x4C),
    QV_FN(fade_picture_start, 0x3C),
    QV_FN(fade_picture_dissolve, 0x120),
    QV_FN(fade_picture_release, 0x48),
    QV_FN(fade_strips_init, 0x504),
    QV_FN(fade_strips_start, 0x3C),
    QV_SHARED(func_80133458_102BC28, 0x4C, fade_hold_when_ready),
    QV_FN(fade_strips_scatter, 0x28C),
    QV_SHARED(func_80133730_102BF00, 0x8, idle_handler))
// clang-format on

}  // namespace game::main::transitions
