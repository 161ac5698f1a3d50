// The field objects' state routines: marking an object busy, taking the player
// over for an encounter, the fall step, the reset of the listed parts' vector,
// the encounter flag, the event flags and flag group that the spawn record
// names, the appearance test and the pacified test.
#include "object_kit.h"

namespace game::field::object_kit {

namespace {

constexpr uint32_t kStateBusyFlagsFirst = 0x60, kStateBusyFlagsThen = 0xB00;
// The advantage of an object that the player caught from behind.
constexpr uint32_t kStateAdvantageBehind = 2;
constexpr uint32_t kStateFallBit = 0x4;
constexpr uint32_t kStatePartsVectorMode = 6;
constexpr uint32_t kStatePartsMask = 0x1FFFFF;
constexpr int32_t kStateCounterLimit = 150;
constexpr uint32_t kStateFlagClear = 0, kStateFlagSet = 1;

uint32_t state_spawn_u16(const Guest& g, uint32_t process, uint32_t field) {
    return g.u16(spawn_record(g, process) + field);
}

}  // namespace

void field_object_mark_busy(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(process + kWorkBusy, 1);
    g.w32(process + kWorkFlags, g.u32(process + kWorkFlags) | kStateBusyFlagsFirst);
    g.w32(process + kWorkFlags, g.u32(process + kWorkFlags) | kStateBusyFlagsThen);
}

void field_take_over_player(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t animation = g.u32(process + kWorkAnimation);
    call(rdram, ctx, sym::sound_channels_save);
    if (g.u8(process + kWorkAdvantage) != kStateAdvantageBehind) {
        call(rdram, ctx, sym::kind_actor_sound_play, process, 0);
    }
    g.w16(gs(kControlState), 1);
    g.w16(gs(kControlThird), 1);
    g.w16(gs(kControlRequest), 1);
    g.w16(animation + kAnimationChange, 1);
}

void field_object_fall_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const double gravity = static_cast<double>(g.u8(process + kWorkGravity)) / 25.0;
    const float v = static_cast<float>(static_cast<double>(g.f32(process + kWorkVelocityY)) - gravity);
    g.wf32(process + kWorkVelocityY, v);
    if (static_cast<double>(v) < -10.0) {
        g.wf32(process + kWorkVelocityY, -10.0f);
        return;
    }
    if ((g.u32(process + kWorkMotionFlags) & kStateFallBit) != 0 && v < 0.0f && v > -0.5f) {
        g.wf32(process + kWorkVelocityY, -0.5f);
    }
}

void field_listed_parts_reset_vector(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t vector = sym::field::field_parts_vector;
    const uint32_t first = g.u32(vector);
    g.w16(vector + kStatePartsVectorMode, 0);
    GuestCall c(rdram, ctx);
    c.a(0, sym::process_object_list).a(1, first).a(2, g.u32(vector + 4)).a(3, g.u32(vector + 8));
    c.stack(4, kStatePartsMask).call(sym::model_set_parts_vec3);
}

void field_object_counter_above_150(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.s16(g.a0() + kWorkHeight) > kStateCounterLimit ? 1 : 0);
}

void field_encounter_flag_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(sym::field::field_encounter_flag) != 0 ? 1 : 0);
}

void field_object_no_encounter_id(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(state_spawn_u16(g, g.a0(), kSpawnEncounterId) == 0 ? 1 : 0);
}

void field_object_group_flag_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t base = state_spawn_u16(g, g.a0(), kSpawnGroupBase);
    g.ret(call(rdram, ctx, sym::event_flag_test, base) != 0 ? 1 : 0);
}

void field_object_group_empty(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t base = state_spawn_u16(g, g.a0(), kSpawnGroupBase);
    g.ret(call(rdram, ctx, sym::field::event_flags_get5, base) == 0 ? 1 : 0);
}

void field_object_event_flag_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t flag = state_spawn_u16(g, g.a0(), kSpawnEventFlag);
    if (flag == 0) {
        g.ret(0);
        return;
    }
    g.ret(call(rdram, ctx, sym::event_flag_test, flag) != 0 ? 1 : 0);
}

void field_object_event_flag_put(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), mode = g.a1() & 0xFF;
    const uint32_t flag = state_spawn_u16(g, process, kSpawnEventFlag);
    if (flag == 0) {
        g.ret(0);
        return;
    }
    if (mode == kStateFlagSet) {
        call(rdram, ctx, sym::event_flag_set, flag);
    } else if (mode == kStateFlagClear) {
        call(rdram, ctx, sym::event_flag_clear, flag);
    }
    g.ret(1);
}

void field_encounter_flag_put(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::field::field_encounter_flag, g.a0());
}

void field_object_not_appearing(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (state_spawn_u16(g, process, kSpawnEncounterId) != 0) {
        g.ret(1);
        return;
    }
    g.ret(g.u8(process + kWorkAppearing) == 0 ? 1 : 0);
}

void field_object_pacified(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::state_flag_bc025) == 0) {
        g.ret(0);
        return;
    }
    const uint32_t mode = call(rdram, ctx, sym::door_passage_side_get);
    const uint32_t index = call(rdram, ctx, sym::door_passage_index_get);
    const uint32_t mask = call(rdram, ctx, sym::door_room_value_get, index & 0xFFFF, mode & 0xFFFF);
    g.ret((state_spawn_u16(g, process, kSpawnResourceWord) & mask) == 0 ? 1 : 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_object_mark_busy, 0x20),
    QV_FN(field_take_over_player, 0x64),
    QV_FN(field_object_fall_step, 0xD8),
    QV_FN(field_listed_parts_reset_vector, 0x58),
    QV_FN(field_object_counter_above_150, 0x24),
    QV_FN(field_encounter_flag_get, 0x24),
    QV_FN(field_object_no_encounter_id, 0x28),
    QV_FN(field_object_group_flag_set, 0x34),
    QV_FN(field_object_group_empty, 0x38),
    QV_FN(field_object_event_flag_get, 0x50),
    QV_FN(field_object_event_flag_put, 0x6C),
    QV_FN(field_encounter_flag_put, 0xC),
    QV_FN(field_object_not_appearing, 0x44),
    QV_FN(field_object_pacified, 0x68))
// clang-format on

}  // namespace game::field::object_kit
