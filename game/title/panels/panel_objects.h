// Display objects of the title's set-ups: creation with the process's object
// list refreshed, and the fields of an object's record that the set-ups write.
#pragma once

#include "title/common.h"

namespace game::title::panels {

// display_object fields.
inline constexpr uint32_t kObjectU28 = 0x28;    // u16
inline constexpr uint32_t kModelRecord = 0x2C;  // word
inline constexpr uint32_t kSlotRecord = 0x30;   // word
// Descriptor fields.
inline constexpr uint32_t kDescriptorSize = 16;
inline constexpr uint32_t kDescriptorPriority = 4;  // word
inline constexpr uint32_t kDescriptorU28 = 8;       // u16, copied to the object's u16 +0x28
// Record fields (model_display_record).
inline constexpr uint32_t kPosition = 0x04;  // 3 floats
inline constexpr uint32_t kAngles = 0x10;    // 3 s16
inline constexpr uint32_t kScale = 0x18;     // 3 floats
inline constexpr uint32_t kDrawKind = 0x24;  // word
inline constexpr uint32_t kTypeData = 0x30;  // word
inline constexpr uint32_t kColor = 0x48;     // red, green, blue, alpha
inline constexpr uint32_t kColor2 = 0x4C;    // second colour
// An overlay or main-segment data address handed to the draw routine as a
// record's type data carries bit 30.
inline constexpr uint32_t kDataAddressBit = 0x40000000;

// Model-table ids of the title's pieces.
inline constexpr uint32_t kPanelModel = 553, kBackdropModel = 552;
inline constexpr uint32_t kQuarterTurn = 2048;

// Process work-area fields.
inline constexpr uint32_t kPlayer = 0x90;  // byte

inline void set_vec3(const Guest& g, uint32_t a, float x, float y, float z) {
    g.wf32(a, x);
    g.wf32(a + 4, y);
    g.wf32(a + 8, z);
}
inline void set_angles(const Guest& g, uint32_t rec, uint32_t x, uint32_t y, uint32_t z) {
    g.w16(rec + kAngles, x);
    g.w16(rec + kAngles + 2, y);
    g.w16(rec + kAngles + 4, z);
}
// Creates a display object of the process from a descriptor (under a parent
// object when one is given) and lists the process's objects again. Returns the
// object, 0 when the pool had none.
inline uint32_t create_listed(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t descriptor,
                              uint32_t parent = 0) {
    const uint32_t object = parent != 0 ? call(rdram, ctx, sym::object_create_under, process, parent, descriptor)
                                        : call(rdram, ctx, sym::object_create, process, descriptor);
    call(rdram, ctx, sym::process_list_objects, process);
    return object;
}

// A created object gets its model-table entry by its list index, which then
// moves on; a missing object takes no index, so the indices of the objects
// after it stay those of the list.
inline uint32_t create_with_entry(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t descriptor,
                                  uint32_t parent, uint32_t& index, uint32_t id, uint32_t entry) {
    const uint32_t object = create_listed(rdram, ctx, process, descriptor, parent);
    if (object == 0) return 0;
    call(rdram, ctx, sym::object_set_model_entry, process, index, id, entry);
    index++;
    return object;
}

}  // namespace game::title::panels
