// The view mirror: the display object of kind 64, whose view record follows
// the camera's view record, so that what it draws is seen from the main
// camera. Its owner process copies the camera's record again every frame.
#include "camera_mode.h"

namespace game::main::view_mirror {

using camera::gs;
using camera::kCameraObject;
using camera::kRecord;

namespace {

constexpr uint32_t kSlots = gs(0x258);
constexpr uint32_t kMirrorKind = 0x40;

// The camera's view record into another record, field by field in ascending
// order: the scissor halfwords, the viewport words, the perspective
// normalisation, then every word from the field of view to +0x58. The
// halfword at +0x1A stays as the object's type set it up.
void copy_view(const Guest& g, uint32_t to) {
    const uint32_t from = g.u32(g.u32(kCameraObject) + kRecord);
    for (uint32_t off = 0x00; off <= 0x06; off += 2) g.w16(to + off, g.u16(from + off));
    for (uint32_t off = 0x08; off <= 0x14; off += 4) g.w32(to + off, g.u32(from + off));
    g.w16(to + 0x18, g.u16(from + 0x18));
    for (uint32_t off = 0x1C; off <= 0x58; off += 4) g.w32(to + off, g.u32(from + off));
}

}  // namespace

// (owner process, display-object descriptor) Makes the mirror object, makes
// the owner copy the camera every frame from now on and copies it once now;
// v0 = the object. Without a free display object v0 = 0 and the owner's
// handler is left as it was.
void view_mirror_create(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), descriptor = g.a1();
    const uint32_t object = call(rdram, ctx, sym::object_create, process, descriptor);
    if (object == 0) {
        g.ret(0);
        return;
    }
    call(rdram, ctx, sym::process_goto, process, sym::view_mirror_update);
    copy_view(g, g.u32(object + kRecord));
    g.ret(object);
}

// (process, object list) The owner's handler: the camera's view record into
// the mirror's, when the mirror's slot holds one.
void view_mirror_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t slot = kSlots + 4 * call(rdram, ctx, sym::lowest_set_bit, kMirrorKind);
    const uint32_t object = g.u32(slot);
    if (object == 0) return;
    copy_view(g, g.u32(object + kRecord));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(view_mirror_create, 0x210),
    QV_FN(view_mirror_update, 0x1C4))
// clang-format on

}  // namespace game::main::view_mirror
