// Timed image schedules and prop objects of the scene actor modules.
#include "scene_script/actors/scene_actor_schedule.h"

#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script::scene_actor_schedule {

namespace scene_actor_schedule_detail {

constexpr uint32_t kEntrySize = 8, kEntryMode = 4, kModes = 3;
constexpr uint32_t kFirstObject = 0x24, kObjectModel = 0x2C, kVisible = 0x22;
// Entry 12 of the object list: the part the prop hangs under.
constexpr uint32_t kPropParent = 0x30;
constexpr uint32_t kModelImage = 0x28, kModelFlags = 0x24, kPropFlags = 0x00040015;

uint64_t clock(uint8_t* rdram, MipsContext* ctx) {
    return GuestCall(rdram, ctx).call(sym::scene_script::scene_clock_elapsed_us).v64();
}

void store_start(const Guest& g, uint32_t start, uint64_t us) {
    g.w32(start, static_cast<uint32_t>(us >> 32));
    g.w32(start + 4, static_cast<uint32_t>(us));
}

void bind(uint8_t* rdram, MipsContext* ctx, const Bind& b, uint32_t process) {
    if (b.fn != 0) call(rdram, ctx, b.fn, process, b.id, b.entry);
}

}  // namespace scene_actor_schedule_detail

void set_timed(uint8_t* rdram, MipsContext* ctx, const Schedule& s) {
    using namespace scene_actor_schedule_detail;
    const Guest g(rdram, ctx);
    const uint32_t on = g.a0();
    g.w32(s.timed_word, on);
    if (on == 0) {
        bind(rdram, ctx, s.off, g.u32(s.process_word));
        return;
    }
    if (s.last_started != 0) g.w32(s.last_started, s.last_started_value);
    store_start(g, s.start, clock(rdram, ctx));
    g.w32(s.index, 0);
}

void timed_step(uint8_t* rdram, MipsContext* ctx, const Schedule& s) {
    using namespace scene_actor_schedule_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint64_t begun = (uint64_t{g.u32(s.start)} << 32) | g.u32(s.start + 4);
    const uint64_t elapsed = clock(rdram, ctx) - begun;
    const double t = GuestCall(rdram, ctx).a64(0, elapsed).call(sym::u64_to_double).d0() / g.f64(s.unit);
    const uint32_t index = g.u32(s.index);
    const uint32_t entry = s.table + kEntrySize * index;
    if (t < static_cast<double>(g.f32(entry))) return;
    const uint32_t mode = g.u32(entry + kEntryMode);
    if (mode < kModes) bind(rdram, ctx, s.modes[mode], process);
    const uint32_t next = index + 1;
    if (next >= s.count) store_start(g, s.start, clock(rdram, ctx));
    g.w32(s.index, next % s.count);
}

void prop_handler(uint8_t* rdram, MipsContext* ctx, const Prop& p) {
    using namespace scene_actor_schedule_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    if (g.u32(process + kFirstObject) == 0) {
        call(rdram, ctx, sym::process_goto, process, p.self);
        return;
    }
    if (g.u32(p.option_a) == 0) {
        g.w32(p.prop_word, 0);
        g.w32(p.option_b, 0);
        call(rdram, ctx, sym::process_goto, process, p.main_handler);
        return;
    }
    const uint32_t prop =
        call(rdram, ctx, sym::object_create_under, process, g.u32(objects + kPropParent), p.descriptor);
    g.w32(p.prop_word, prop);
    // No display object was free: the module goes on without its prop.
    if (prop != 0) {
        const uint32_t m = g.u32(prop + kObjectModel);
        const uint32_t record = g.u32(sym::model_table + 4 * (p.table_id - 1));
        const uint32_t header = g.u32(record), entries = g.u32(record + 4);
        g.w32(m + kModelImage, g.u32(entries + 4 * p.entry));
        g.w16(m + 0x00, g.u16(header));
        g.w16(m + 0x2C, g.u16(header + 2));
        for (uint32_t i = 0; i < 3; i++) g.wf32(m + 0x04 + 4 * i, 0.0f);
        g.w16(m + 0x12, 0);
        for (uint32_t i = 0; i < 3; i++) g.wf32(m + 0x18 + 4 * i, p.factor);
        g.w32(m + kModelFlags, g.u32(m + kModelFlags) | kPropFlags);
        g.w8(prop + kVisible, g.u32(p.option_b) & 0xFF);
    }
    call(rdram, ctx, sym::process_goto, process, p.main_handler);
}

void prop_byte(uint8_t* rdram, MipsContext* ctx, const Prop& p) {
    using namespace scene_actor_schedule_detail;
    const Guest g(rdram, ctx);
    if (g.u32(p.option_a) == 0) return;
    // Without a prop object (none was free, or option a came too late) there
    // is nothing to write to.
    if (const uint32_t prop = g.u32(p.prop_word); prop != 0) g.w8(prop + kVisible, g.u32(p.option_b) & 0xFF);
}

}  // namespace game::scene_script::scene_actor_schedule
