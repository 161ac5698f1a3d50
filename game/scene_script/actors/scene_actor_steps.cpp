// Steps shared by several scene actor modules beside the common core: the
// timed image schedule, the extra display object, the fade step and the
// model-table entry given to one part.
#include "scene_script/actors/scene_actor_steps.h"

#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script::scene_actor_steps {

namespace scene_actor_steps_detail {

// process_record: first display object. display_object: visibility byte and
// model record. Model record: resource ids, position, rotation, scale, kind
// word and entry word.
constexpr uint32_t kFirstObject = 0x24;
constexpr uint32_t kVisible = 0x22, kObjectModel = 0x2C;
constexpr uint32_t kFirstResource = 0x00, kPosition = 0x04, kRotationY = 0x12, kScale = 0x18;
constexpr uint32_t kKindWord = 0x24, kEntryWord = 0x28, kSecondResource = 0x2C;
constexpr uint32_t kExtraKindBits = 0x40015;
constexpr float kExtraScale = 5.0f;
// Schedule table entries: float due time, s32 mode; modes 0 to 2 bind.
constexpr uint32_t kEntrySize = 8, kEntryMode = 4, kBindModes = 3;
// Model-table record: header (two u16 resource ids) and entry array.
constexpr uint32_t kRecordHeader = 0, kRecordEntries = 4;

// Writes entry `entry` of model-table id `table_id` and the header's resource
// ids into a model record.
void give_entry(const Guest& g, uint32_t model, uint32_t table_id, uint32_t entry) {
    const uint32_t record = g.u32(sym::model_table + 4 * (table_id - 1));
    const uint32_t header = g.u32(record + kRecordHeader);
    g.w32(model + kEntryWord, g.u32(g.u32(record + kRecordEntries) + 4 * entry));
    g.w16(model + kFirstResource, g.u16(header));
    g.w16(model + kSecondResource, g.u16(header + 2));
}

uint64_t scene_time(uint8_t* rdram, MipsContext* ctx) {
    return GuestCall(rdram, ctx).call(sym::scene_script::scene_clock_elapsed_us).v64();
}

void store_start(const Guest& g, uint32_t start, uint64_t now) {
    g.w32(start, static_cast<uint32_t>(now >> 32));
    g.w32(start + 4, static_cast<uint32_t>(now));
}

}  // namespace scene_actor_steps_detail

void set_timed(uint8_t* rdram, MipsContext* ctx, uint32_t process_word, const Schedule& s) {
    using namespace scene_actor_steps_detail;
    const Guest g(rdram, ctx);
    const uint32_t on = g.a0();
    g.w32(s.timed_word, on);
    if (on != 0) {
        store_start(g, s.start, scene_time(rdram, ctx));
        g.w32(s.index, 0);
        return;
    }
    call(rdram, ctx, sym::model_bind_word40, g.u32(process_word), s.table_id, 0);
}

void timed_step(uint8_t* rdram, MipsContext* ctx, uint32_t process, const Schedule& s) {
    using namespace scene_actor_steps_detail;
    const Guest g(rdram, ctx);
    const uint64_t begun = (uint64_t{g.u32(s.start)} << 32) | g.u32(s.start + 4);
    const uint64_t elapsed = scene_time(rdram, ctx) - begun;
    const double whole = GuestCall(rdram, ctx).a64(0, elapsed).call(sym::u64_to_double).d0();
    const double t = whole / g.f64(s.unit);
    const int32_t index = static_cast<int32_t>(g.u32(s.index));
    const uint32_t entry = s.table + kEntrySize * static_cast<uint32_t>(index);
    if (!(t >= static_cast<double>(g.f32(entry)))) return;
    const uint32_t mode = g.u32(entry + kEntryMode);
    if (mode < kBindModes) call(rdram, ctx, sym::model_bind_word40, process, s.table_id, mode);
    const int32_t next = index + 1;
    if (next >= s.entries) store_start(g, s.start, scene_time(rdram, ctx));
    g.w32(s.index, static_cast<uint32_t>(next % s.entries));
}

void extra_handler(uint8_t* rdram, MipsContext* ctx, const Extra& e, uint32_t process, uint32_t objects, uint32_t self,
                   uint32_t next) {
    using namespace scene_actor_steps_detail;
    const Guest g(rdram, ctx);
    if (g.u32(process + kFirstObject) == 0) {
        call(rdram, ctx, sym::process_goto, process, self);
        return;
    }
    if (g.u32(e.option_a) == 0) {
        g.w32(e.object_word, 0);
        g.w32(e.option_b, 0);
    } else {
        const uint32_t parent = g.u32(objects + 4 * e.part);
        const uint32_t object = call(rdram, ctx, sym::object_create_under, process, parent, e.descriptor);
        g.w32(e.object_word, object);
        // No display object was free: the module goes on without its extra object.
        if (object != 0) {
            const uint32_t model = g.u32(object + kObjectModel);
            give_entry(g, model, e.table_id, 0);
            for (uint32_t i = 0; i < 3; i++) g.wf32(model + kPosition + 4 * i, 0.0f);
            g.w16(model + kRotationY, 0);
            for (uint32_t i = 0; i < 3; i++) g.wf32(model + kScale + 4 * i, kExtraScale);
            g.w32(model + kKindWord, g.u32(model + kKindWord) | kExtraKindBits);
            g.w8(object + kVisible, static_cast<uint8_t>(g.u32(e.option_b)));
        }
    }
    call(rdram, ctx, sym::process_goto, process, next);
}

void extra_visibility(uint8_t* rdram, MipsContext* ctx, const Extra& e) {
    using namespace scene_actor_steps_detail;
    const Guest g(rdram, ctx);
    if (g.u32(e.option_a) == 0) return;
    // Option word a set after the extra handler made no object: nothing to show.
    if (const uint32_t object = g.u32(e.object_word); object != 0) {
        g.w8(object + kVisible, static_cast<uint8_t>(g.u32(e.option_b)));
    }
}

void fade_step(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t busy_word) {
    const Guest g(rdram, ctx);
    call(rdram, ctx, sym::process_list_objects, process);
    const bool ended = call(rdram, ctx, sym::scene_script::scene_actor_fade_step, process) != 0;
    g.w32(busy_word, ended ? 0 : 1);
}

void give_part_entry(uint8_t* rdram, MipsContext* ctx, uint32_t part, uint32_t table_id, uint32_t entry) {
    using namespace scene_actor_steps_detail;
    const Guest g(rdram, ctx);
    give_entry(g, g.u32(g.u32(sym::process_object_list + 4 * part) + kObjectModel), table_id, entry);
}

}  // namespace game::scene_script::scene_actor_steps
