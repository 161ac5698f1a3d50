// The life cycle that every field object shares: a placed object waits for
// its resource and copies its spawn record, every object then runs its
// variant's one-time set-up and per-frame routine with the common motion step,
// leaves when it is out of the field's box, and retires a while before the
// main segment ends it and spawns its follow-up.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace {

// field_object work fields.
constexpr uint32_t kLifeFirstHandler = 0x18, kLifeLastHandler = 0x20, kLifeFollowUp = 0x36, kLifeSpawnRecord = 0x38;
constexpr uint32_t kLifeFrames = 0x3C, kLifeVelocity = 0x40, kLifeState = 0x90, kLifeVariant = 0x91;
constexpr uint32_t kLifeCleared92 = 0x92, kLifePosition = 0x94, kLifeParamA0 = 0xA0, kLifeAngle = 0xA2;
constexpr uint32_t kLifeParamA4 = 0xA4, kLifeClearedA6 = 0xA6, kLifeParamWord = 0xA8, kLifeOption = 0xAC;
constexpr uint32_t kLifeDifficultyByte = 0xB0, kLifeStartState = 2;
constexpr uint32_t kLifeEndRoutine = 0x8C;  // routine taking the process and its object list
// spawn_record fields copied at the start.
constexpr uint32_t kLifeRecordPosition = 0x06, kLifeRecordAngle = 0x0C, kLifeRecordVariant = 0x10;
constexpr uint32_t kLifeRecordOptions = 0x11, kLifeRecordShortFlag = 0x12, kLifeRecordWord = 0x14;
constexpr uint32_t kLifeRecordFlag = 0x18, kLifeHideWhenFlagSet = 0x04;
// display_object: its tracked point's record; the record's x, y and z words.
constexpr uint32_t kLifeObjectPoint = 0x30;

constexpr uint32_t kLifeDifficulty = sym::game_state + 0x1D, kLifeLoadPending = sym::game_state + 0x181;
constexpr uint32_t kLifeFreeProcessesNeeded = 25, kLifeRetireFrames = 30;

uint32_t life_variant_entry(const Guest& g, uint32_t table, uint32_t process) {
    return g.u32(table + 4 * g.u8(process + kLifeVariant));
}

// A coordinate in tenths of a world unit.
float life_tenths(const Guest& g, uint32_t at) {
    return static_cast<float>(static_cast<double>(static_cast<float>(g.s16(at))) / 10.0);
}

// Retires an object with a follow-up, destroys any other. True when destroyed.
bool life_end(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    Guest g(rdram, ctx);
    if (g.u16(process + kLifeFollowUp) != 0) {
        call(rdram, ctx, sym::process_goto, process, sym::field::field_object_retire);
        return false;
    }
    call(rdram, ctx, sym::process_destroy, process);
    return true;
}

// Removes the tracked point whose owner is the object's first display object.
void life_untrack(uint8_t* rdram, MipsContext* ctx, uint32_t objects) {
    Guest g(rdram, ctx);
    const uint32_t first = g.u32(objects);
    const uint32_t point = g.u32(first + kLifeObjectPoint);
    GuestCall c(rdram, ctx);
    c.a(0, first).a(1, 0).a(2, point + 4).a(3, point + 8).stack(4, point + 12).call(sym::tracked_point_remove);
}

}  // namespace

void field_object_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::process_resource_load_gated, process, sym::process_release_deferred) == 0) return;
    const uint32_t record = g.u32(process + kLifeSpawnRecord);
    uint32_t flag = g.u16(record + kLifeRecordFlag);
    if (flag == 0) flag = g.u8(record + kLifeRecordShortFlag);
    if ((g.u8(record + kLifeRecordOptions) & kLifeHideWhenFlagSet) != 0 && flag != 0 &&
        call(rdram, ctx, sym::event_flag_test, flag) != 0) {
        call(rdram, ctx, sym::process_goto, process, sym::field::field_object_retire);
        return;
    }
    g.w8(process + kLifeState, kLifeStartState);
    g.w8(process + kLifeVariant, g.u8(record + kLifeRecordVariant));
    for (uint32_t i = 0; i < 3; i++) {
        g.wf32(process + kLifePosition + 4 * i, life_tenths(g, record + kLifeRecordPosition + 2 * i));
        g.wf32(process + kLifeVelocity + 4 * i, 0.0f);
    }
    g.w16(process + kLifeParamA0, 0);
    g.w16(process + kLifeParamA4, 0);
    g.w16(process + kLifeFrames, 0);
    g.w16(process + kLifeCleared92, 0);
    g.w16(process + kLifeClearedA6, 0);
    g.w16(process + kLifeAngle, g.u16(record + kLifeRecordAngle));
    g.w8(process + kLifeOption, g.u8(record + kLifeRecordOptions));
    g.w32(process + kLifeParamWord, g.u32(record + kLifeRecordWord));
    call(rdram, ctx, sym::process_goto, process, sym::field::field_object_setup);
}

void field_object_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    // An object made by another keeps a few processes free for the placed ones.
    if (g.u32(process + kLifeSpawnRecord) == 0 && static_cast<int32_t>(call(rdram, ctx, sym::process_count_free)) <
                                                      static_cast<int32_t>(kLifeFreeProcessesNeeded)) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    call(rdram, ctx, sym::process_set_pausable, process);
    const uint32_t params = life_variant_entry(g, sym::field::field_variant_params, process);
    if (params != 0) g.w8(process + kLifeDifficultyByte, g.u8(params + g.u8(kLifeDifficulty)));
    const uint32_t setup = life_variant_entry(g, sym::field::field_variant_setup_routines, process);
    if (setup != 0) call(rdram, ctx, setup, process, objects);
    call(rdram, ctx, sym::process_goto, process, sym::field::field_object_update);
}

void field_object_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t update = life_variant_entry(g, sym::field::field_variant_update_routines, process);
    if (update == 0) return;
    if (call(rdram, ctx, update, process, objects) == 0) {
        life_end(rdram, ctx, process);
        return;
    }
    GuestCall bounds(rdram, ctx);
    bounds.f12(g.f32(process + kLifePosition)).f14(g.f32(process + kLifePosition + 4));
    bounds.a(2, g.u32(process + kLifePosition + 8)).call(sym::field::position_outside_bounds);
    if (bounds.v0() == 1) {
        // An object that keeps a tracked point lets go of it before it leaves,
        // so no point outlives the display object it follows.
        if (g.u32(process + kLifeEndRoutine) == sym::field::field_object_end_tracked) life_untrack(rdram, ctx, objects);
        if (life_end(rdram, ctx, process)) return;
    }
    if (call(rdram, ctx, sym::state_flag_bc025) != 0) return;
    for (uint32_t i = 0; i < 3; i++) {
        const uint32_t at = process + kLifePosition + 4 * i;
        g.wf32(at, g.f32(at) + g.f32(process + kLifeVelocity + 4 * i));
    }
}

void field_object_retire(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w16(process + kLifeFrames, 0);
    call(rdram, ctx, sym::process_goto, process, sym::field::field_object_retire_wait);
}

void field_object_retire_wait(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t t = g.u16(process + kLifeFrames);
    g.w16(process + kLifeFrames, t + 1);
    if (t < kLifeRetireFrames || g.u8(kLifeLoadPending) != 0) return;
    g.w32(process + kLifeFirstHandler, 0);
    g.w32(process + kLifeLastHandler, 0);
    call(rdram, ctx, sym::process_goto, process, sym::process_release_deferred);
}

void field_object_end_tracked(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    life_untrack(rdram, ctx, objects);
    call(rdram, ctx, sym::process_goto, process, sym::process_release_deferred);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_object_start, 0x16C),
    QV_FN(field_object_setup, 0xC0),
    QV_FN(field_object_update, 0x108),
    QV_FN(field_object_retire, 0x2C),
    QV_FN(field_object_retire_wait, 0x58),
    QV_FN(field_object_end_tracked, 0x58))
// clang-format on

}  // namespace game::field
