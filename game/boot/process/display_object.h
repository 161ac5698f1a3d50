// Display objects: drawable nodes of a process, kept in their own tree of
// priority-ordered draw lists, each with a type (1 to 13) and one type record.
#pragma once

#include <cstdint>

#include "boot/process/model_record.h"
#include "dirura/context.h"
#include "sym/boot.h"

namespace game::boot {

// display_object: 52 bytes in guest memory, big-endian.
namespace display_object {
inline constexpr uint32_t next = 0x00; /* 0x00 */          // next in its draw list; on the free list: next free record
inline constexpr uint32_t prev = 0x04; /* 0x04 */          // (the first root object points to the root sentinel)
inline constexpr uint32_t first_child = 0x08;              /* 0x08 */
inline constexpr uint32_t parent = 0x0C; /* 0x0C */        // 0 in the root draw list
inline constexpr uint32_t process_next = 0x10; /* 0x10 */  // next object of the same process
inline constexpr uint32_t process_prev = 0x14;             /* 0x14 */
inline constexpr uint32_t process = 0x18; /* 0x18 */       // owning process_record
inline constexpr uint32_t matrix = 0x1C; /* 0x1C */        // matrix built this frame, 0 = not drawn
inline constexpr uint32_t id = 0x20; /* 0x20 */            // u16: low half of the descriptor's id
inline constexpr uint32_t shown = 0x22; /* 0x22 */         // u8: 0 hides the object and its subtree
inline constexpr uint32_t unused_23 = 0x23; /* 0x23 */     // u8
inline constexpr uint32_t priority = 0x24; /* 0x24 */      // u32, lists sorted highest first
inline constexpr uint32_t group_mask = 0x28; /* 0x28 */    // u16: bit n = display group n
inline constexpr uint32_t type = 0x2A; /* 0x2A */          // u16, 1 to 13
inline constexpr uint32_t model = 0x2C; /* 0x2C */         // model_record (types other than 12, 13), else 0
inline constexpr uint32_t slot = 0x30; /* 0x30 */          // slot_record (types 12, 13), else 0
inline constexpr uint32_t size = 0x34; /* 0x34 */          // 52 bytes
}  // namespace display_object

// A descriptor's priority word: the priority with bit 31 set, which puts the
// object ahead of every plain priority (a word, not an address).
constexpr uint32_t draw_priority(uint32_t priority) { return 0x80000000u | priority; }

// display_object_descriptor: 16 bytes, read-only, in an overlay's data.
namespace display_object_descriptor {
inline constexpr uint32_t id = 0x00; /* 0x00 */          // word; its low 16 bits become the object's id
inline constexpr uint32_t priority = 0x04;               /* 0x04 */
inline constexpr uint32_t group_mask = 0x08; /* 0x08 */  // u16
inline constexpr uint32_t type = 0x0A; /* 0x0A */        // u16
inline constexpr uint32_t type_data = 0x0C; /* 0x0C */   // address handed to the type's init routine
inline constexpr uint32_t size = 0x10;
}  // namespace display_object_descriptor

// The routines of each display-object type. Types 12 and 13 take a
// slot_record, all others a model_record.
struct DisplayObjectType {
    uint32_t init;
    uint32_t draw;
};
inline constexpr DisplayObjectType kDisplayObjectTypes[14] = {
    {0, 0},                                                      // 0: no type
    {sym::view_lookat_persp_init, sym::view_lookat_persp_draw},  // 1: perspective look-at view
    {sym::view_angles_persp_init, sym::view_angles_persp_draw},  // 2: perspective view from angles
    {sym::view_lookat_ortho_init, sym::view_lookat_ortho_draw},  // 3: orthographic look-at view
    {sym::view_angles_ortho_init, sym::view_angles_ortho_draw},  // 4: orthographic view from angles
    {sym::func_80008E60_9A60, sym::func_80008F30_9B30},          // 5: screen view
    {sym::model_object_init, sym::model_object_draw},            // 6: model
    {sym::sprite_object_init, sym::sprite_object_draw},          // 7
    {sym::box_object_init, sym::rect_object_draw},               // 8: box
    {sym::text_object_init, sym::text_strip_draw},               // 9: text strip
    {sym::func_8000A060_AC60, sym::glyph_line_draw},             // 10: glyph line
    {sym::tile_layer_init, sym::tile_layer_draw},                // 11
    {sym::model_object_init_slot, sym::model_object_draw},       // 12: drawn as type 6
    {sym::rect_sprite_init, sym::rect_sprite_draw},              // 13
};
inline constexpr bool type_takes_slot_record(uint32_t type) { return type == 12 || type == 13; }

void slot_record_alloc(uint8_t* rdram, MipsContext* ctx);
void model_record_alloc(uint8_t* rdram, MipsContext* ctx);
void object_attach_type_record(uint8_t* rdram, MipsContext* ctx);
void object_create(uint8_t* rdram, MipsContext* ctx);
void object_create_with_priority(uint8_t* rdram, MipsContext* ctx);
void object_create_forward(uint8_t* rdram, MipsContext* ctx);
void object_create_with_priority_forward(uint8_t* rdram, MipsContext* ctx);
void object_create_under(uint8_t* rdram, MipsContext* ctx);
void object_destroy(uint8_t* rdram, MipsContext* ctx);
void object_replace(uint8_t* rdram, MipsContext* ctx);
void process_list_objects(uint8_t* rdram, MipsContext* ctx);
void object_find_in_tree(uint8_t* rdram, MipsContext* ctx);
void object_find_by_id(uint8_t* rdram, MipsContext* ctx);
void object_set_priority(uint8_t* rdram, MipsContext* ctx);
void object_append_to_process(uint8_t* rdram, MipsContext* ctx);
void object_alloc_linked(uint8_t* rdram, MipsContext* ctx);
void object_link_by_priority(uint8_t* rdram, MipsContext* ctx);
void object_free_one(uint8_t* rdram, MipsContext* ctx);
void func_800065EC_71EC(uint8_t* rdram, MipsContext* ctx);

}  // namespace game::boot
