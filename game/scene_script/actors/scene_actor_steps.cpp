// Small steps shared by several scene actor modules beside the common core:
// the fade step and the model-table entry given to one part.
#include "scene_script/actors/scene_actor_steps.h"

#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script::scene_actor_steps {

namespace scene_actor_steps_detail {

// Display object: model record. Model record: resource ids and entry word.
constexpr uint32_t kObjectModel = 0x2C;
constexpr uint32_t kFirstResource = 0x00, kEntryWord = 0x28, kSecondResource = 0x2C;
// Model-table record: header (two u16 resource ids) and entry array.
constexpr uint32_t kRecordHeader = 0, kRecordEntries = 4;
// A part's model record: draw flags, set-up list, colour and alpha bytes.
constexpr uint32_t kFlags = 0x24, kSetupList = 0x30, kColour = 0x48, kAlpha = 0x4B;
constexpr uint32_t kUseColour = 0x100, kPartKind21 = 21, kSegmentBit = 0x40000000;

}  // namespace scene_actor_steps_detail

void fade_step(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t busy_word) {
    const Guest g(rdram, ctx);
    call(rdram, ctx, sym::process_list_objects, process);
    const bool ended = call(rdram, ctx, sym::scene_script::scene_actor_fade_step, process) != 0;
    g.w32(busy_word, ended ? 0 : 1);
}

void give_part_entry(uint8_t* rdram, MipsContext* ctx, uint32_t part, uint32_t table_id, uint32_t entry) {
    using namespace scene_actor_steps_detail;
    const Guest g(rdram, ctx);
    const uint32_t model = g.u32(g.u32(sym::process_object_list + 4 * part) + kObjectModel);
    const uint32_t record = g.u32(sym::model_table + 4 * (table_id - 1));
    const uint32_t header = g.u32(record + kRecordHeader);
    g.w32(model + kEntryWord, g.u32(g.u32(record + kRecordEntries) + 4 * entry));
    g.w16(model + kFirstResource, g.u16(header));
    g.w16(model + kSecondResource, g.u16(header + 2));
}

void paint_parts(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint8_t colour, uint8_t alpha,
                 uint32_t list_kind21, uint32_t list_other) {
    using namespace scene_actor_steps_detail;
    const Guest g(rdram, ctx);
    for_each_drawn_part(g, process, [&](uint32_t model) {
        const uint32_t flags = g.u32(model + kFlags) | kUseColour;
        g.w32(model + kFlags, flags);
        g.w32(model + kSetupList, kSegmentBit | ((flags & 0xFF) == kPartKind21 ? list_kind21 : list_other));
        for (uint32_t c = 0; c < 3; c++) g.w8(model + kColour + c, colour);
        g.w8(model + kAlpha, alpha);
    });
}

}  // namespace game::scene_script::scene_actor_steps
