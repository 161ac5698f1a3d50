// Model icons and item preview models: one model object from a model-table
// entry at a screen position, by item code; the two preview parts kept
// together and turning; the short-lived preview process; a model point's world
// position; and the pair of objects around a process's priority.
#include "boot/process/display_object.h"
#include "menu_window.h"

namespace game::main::menu_window {

namespace {

// model_icon_params, behind its 16-byte display object descriptor.
constexpr uint32_t kDescriptorSize = 16, kParamsSize = 60;
constexpr uint32_t kParamX = 0, kParamY = 4, kParamZ = 8, kParamAngles = 12, kParamFlags = 20;
constexpr uint32_t kParamHeaderFirst = 24, kParamEntry = 28, kParamHeaderSecond = 32, kParamScale = 48;
constexpr uint32_t kModelSlotRender = 0x30;
constexpr uint32_t kDisplayWordBit = 0x40000000;
constexpr uint32_t kPreviewLayer = 8;

// Copies part 1's position (and its angles and scale, as asked) into part 2.
void copy_part(const Guest& g, bool all_angles, bool scale) {
    const uint32_t from = slot_of(g, g.u32(kPreviewPart1)), to = slot_of(g, g.u32(kPreviewPart2));
    for (uint32_t off : {kSlotX, kSlotY, kSlotZ}) g.w32(to + off, g.u32(from + off));
    g.w16(to + kSlotAngleX, g.u16(from + kSlotAngleX));
    if (all_angles) g.w16(to + kSlotAngleY, g.u16(from + kSlotAngleY));
    g.w16(to + kSlotAngleZ, g.u16(from + kSlotAngleZ));
    if (scale) {
        for (uint32_t off : {kSlotScaleX, kSlotScaleY, kSlotScaleZ}) g.w32(to + off, g.u32(from + off));
    }
}

}  // namespace

// a0 = owner, a1 = model id, a2 = entry index, a3/sp+16/sp+20 = x, y, z,
// sp+24 = style 0-2; v0 = the object, 0 (owner destroyed) when none.
void model_icon_create(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t owner = g.a0(), id = g.a1() & 0xFFFF, entry = g.a2() & 0xFF;
    const float x = bits_f32(g.a3()), z = bits_f32(g.arg(5));
    float y = bits_f32(g.arg(4));
    const uint32_t style = g.arg(6) & 0xFF;

    const uint32_t record = g.u32(sym::model_table + 4 * (id - 1));
    const uint32_t header = g.u32(record), entries = g.u32(record + 4);
    uint16_t angle_x = 4352, angle_y = 0, angle_z = 408;
    uint32_t scale_word = sym::item_preview_scale;
    if (style == 0) {
        angle_x = 4096;
        angle_z = 614;
        scale_word = sym::item_icon_scale;
        switch (g.s8(owner + kPage)) {
            case 1: angle_y = 2730; break;
            case 2:
                angle_y = 1137;
                y += 2.0f;
                break;
            default: angle_y = 1024; break;
        }
    }
    const float scale = g.f32(scale_word);

    GuestFrame frame(ctx, kDescriptorSize + kParamsSize);
    const uint32_t descriptor = frame.addr(), params = frame.addr(kDescriptorSize);
    for (uint32_t i = 0; i < frame.size(); i += 4) g.w32(frame.addr(i), 0);
    g.w32(descriptor + 0, 0);
    g.w32(descriptor + 4, boot::draw_priority(0x900));
    g.w16(descriptor + 8, 16);
    g.w16(descriptor + 10, 12);
    g.w32(descriptor + 12, params);
    g.wf32(params + kParamX, x);
    g.wf32(params + kParamY, y);
    g.wf32(params + kParamZ, z);
    g.w16(params + kParamAngles + 0, angle_x);
    g.w16(params + kParamAngles + 2, angle_y);
    g.w16(params + kParamAngles + 4, angle_z);
    g.w32(params + kParamFlags, style == 2 ? 0x902 : 0x102);
    g.w16(params + kParamHeaderFirst, g.u16(header));
    g.w32(params + kParamEntry, g.u32(entries + 4 * entry));
    g.w16(params + kParamHeaderSecond, g.u16(header + 2));
    for (uint32_t i = 0; i < 3; i++) g.wf32(params + kParamScale + 4 * i, scale);

    const uint32_t object = call(rdram, ctx, sym::object_create, owner, descriptor);
    if (object != 0) {
        call(rdram, ctx, sym::process_list_objects, owner);
        const uint32_t render = style == 2 ? sym::item_overlay_render_list : sym::item_icon_render_list;
        g.w32(slot_of(g, object) + kModelSlotRender, render | kDisplayWordBit);
        call(rdram, ctx, sym::object_set_palette_color, object, style == 2 ? 1u : 0u);
    } else {
        call(rdram, ctx, sym::process_destroy, owner);
        call(rdram, ctx, sym::kind_slot_remove, 16u);
    }
    g.ret(object);
}

// a0 = owner, a1 = item code, a2/a3/sp+16 = x, y, z, sp+20 = part 1 or 2;
// v0 = the object. A code that is not in the page table makes nothing.
void item_model_create(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t owner = g.a0(), code = g.a1() & 0xFF, x = g.a2(), y = g.a3(), z = g.arg(4);
    const uint32_t part = g.arg(5) & 0xFF;
    const uint32_t index = call(rdram, ctx, sym::item_table_find, code);
    if (index >= kEntryCount || (part != 1 && part != 2)) return g.ret(0);
    const uint32_t entry = sym::item_page_table + kEntrySize * index;
    GuestCall c(rdram, ctx);
    c.a(0, owner).a(1, g.u16(entry + kEntryModel)).a(2, g.u8(entry + (part == 1 ? kEntryPart1 : kEntryPart2)));
    c.a(3, x).stack(4, y).stack(5, z).stack(6, part).call(sym::model_icon_create);
    g.ret(c.v0());
}

// a0 = window, a1 = angle step: turns both preview parts.
void item_preview_turn(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    const uint16_t angle = static_cast<uint16_t>(g.u16(window + kAngle) + g.a1());
    g.w16(window + kAngle, angle);
    copy_part(g, false, false);
    g.w16(slot_of(g, g.u32(kPreviewPart1)) + kSlotAngleY, angle);
    g.w16(slot_of(g, g.u32(kPreviewPart2)) + kSlotAngleY, angle);
}

// The preview's light direction from the item lighting record, x negated.
void item_preview_light_copy(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(kLightDirection, static_cast<uint32_t>(-static_cast<int32_t>(g.s8(sym::item_preview_light + 16))));
    g.w8(kLightDirection + 1, g.u8(sym::item_preview_light + 17));
    g.w8(kLightDirection + 2, g.u8(sym::item_preview_light + 18));
}

// Part 2 takes part 1's position, angles and scale.
void item_preview_sync(uint8_t* rdram, MipsContext* ctx) {
    copy_part(Guest(rdram, ctx), true, true);
    call(rdram, ctx, sym::item_preview_light_copy);
}

// a0 = caller's process, a1 = part-1 object, a2 = item code.
void item_preview_spawn(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t caller = g.a0(), part1 = g.a1(), code = g.a2() & 0xFF;
    if (part1 == 0) return;
    g.w16(kModelViewMode, 2);
    GuestCall spawn(rdram, ctx);
    spawn.a(0, g.u32(kSpawnParent));
    for (uint32_t i = 0; i < 5; i++) spawn.a(1 + i, g.u32(sym::item_preview_descriptor + 4 * i));
    spawn.stack(6, kPreviewLayer).call(sym::process_spawn);
    const uint32_t preview = spawn.v0();
    if (preview == 0) return;
    g.w8(preview + 0x90, code);
    const uint32_t slot = slot_of(g, part1);
    GuestCall make(rdram, ctx);
    make.a(0, preview).a(1, code).a(2, g.u32(slot + kSlotX)).a(3, g.u32(slot + kSlotY));
    make.stack(4, g.u32(slot + kSlotZ)).stack(5, 2).call(sym::item_model_create);
    const uint32_t part2 = make.v0();
    // Without a display object the preview process is gone already.
    if (part2 == 0) return;
    g.w32(sym::item_preview_process, preview);
    g.w32(kPreviewPart2, part2);
    g.w32(kPreviewPart1, part1);
    call(rdram, ctx, sym::item_preview_light_copy);
    call(rdram, ctx, sym::item_preview_sync);
    call(rdram, ctx, sym::process_list_objects, caller);
}

// Ends the preview: part 2 goes at once, the process after its countdown.
void item_preview_remove(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::object_destroy, g.u32(kPreviewPart2));
    g.w16(kModelViewMode, 0);
    g.w32(kPreviewPart2, 0);
    g.w32(kPreviewPart1, 0);
    const uint32_t preview = g.u32(sym::item_preview_process);
    g.w16(preview + kCountdown, 5);
    call(rdram, ctx, sym::process_goto, preview, sym::item_preview_expire);
}

void item_preview_expire(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t preview = g.a0();
    if (!countdown_ends(g, preview)) return;
    const uint32_t id = call(rdram, ctx, sym::item_resource_id, g.u8(preview + 0x90)) & 0xFFFF;
    call(rdram, ctx, sym::resource_release, id);
    call(rdram, ctx, sym::process_destroy, preview);
}

void item_preview_follow(uint8_t* rdram, MipsContext* ctx) { call(rdram, ctx, sym::item_preview_sync); }

// a0 = three floats (out), a1 = process, a2 = model point.
void model_point_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t out = g.a0(), process = g.a1(), point = g.a2() & 0xFFFF;
    call(rdram, ctx, sym::process_list_objects, process);
    GuestFrame frame(ctx, 12);
    call(rdram, ctx, sym::model_get_point_position, frame.addr(), sym::process_object_list,
         g.u32(process + kProcessWork5C), point);
    for (uint32_t i = 0; i < 3; i++) g.w32(out + 4 * i, g.u32(frame.addr(4 * i)));
}

// Two objects of the slot descriptor one above and one below the process's
// priority word +0x90, each with its own render set-up.
void model_pair_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    GuestFrame frame(ctx, kDescriptorSize);
    const uint32_t descriptor = frame.addr();
    for (uint32_t i = 0; i < kDescriptorSize; i += 4) {
        g.w32(descriptor + i, g.u32(sym::spawn_slot_object_descriptor + i));
    }
    const struct {
        int32_t priority_step;
        uint32_t list_index, render;
    } kParts[] = {{1, 0, sym::model_pair_first_setup}, {-1, 1, sym::highlight_view_dl}};
    for (const auto& part : kParts) {
        g.w32(descriptor + 4, g.u32(process + 0x90) + static_cast<uint32_t>(part.priority_step));
        const uint32_t object = call(rdram, ctx, sym::object_create, process, descriptor);
        call(rdram, ctx, sym::process_list_objects, process);
        // A missing object leaves the list entry stale: nothing is written then.
        if (object == 0) continue;
        const uint32_t listed = g.u32(sym::process_object_list + 4 * part.list_index);
        g.w32(slot_of(g, listed) + kModelSlotRender, part.render);
    }
    call(rdram, ctx, sym::process_goto, process, sym::func_80147D48_1040518);
}

// The pair's handler: nothing to do each frame.
void func_80147D48_1040518(uint8_t*, MipsContext*) {}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(model_pair_setup, 0xCC),
    QV_FN(func_80147D48_1040518, 0x8),
    QV_FN(model_icon_create, 0x210),
    QV_FN(item_preview_turn, 0xC0),
    QV_FN(model_point_get, 0x68),
    QV_FN(item_preview_light_copy, 0x30),
    QV_FN(item_preview_sync, 0x104),
    QV_FN(item_model_create, 0xDC),
    QV_FN(item_preview_spawn, 0x104),
    QV_FN(item_preview_remove, 0x60),
    QV_FN(item_preview_follow, 0x24),
    QV_FN(item_preview_expire, 0x5C))
// clang-format on

}  // namespace game::main::menu_window
