// The shared spawns and small field services: the field core's single shared
// process, the field marker pair and the close of its emitter, a process that
// releases a resource a few frames later, the alpha fades of a chain of
// display objects, the five-flag counter, the spawn record's top byte and the
// end of a field object that lets the main segment spawn its follow-up.
#include "game/kit.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace {

constexpr uint32_t kSpawnParent = sym::game_state + 0x3C;
// process_record: work fields of the spawned processes and their owners.
constexpr uint32_t kSpawnsSpawnRecord = 0x38, kSpawnsResource = 0x72, kSpawnsSharedByte = 0xAF;
constexpr uint32_t kSpawnsPairA = 0xAC, kSpawnsPairB = 0xB0;
constexpr uint32_t kReleaseFrames = 0x3C, kReleaseId = 0x94;
constexpr uint32_t kReleaseDelay = 5;
// spawn_record: the word of two parameters.
constexpr uint32_t kSpawnsRecordParams = 0x10;
// display_object: next object, visible byte, slot record; the slot record's
// alpha in the 3D and the 2D layout.
constexpr uint32_t kSpawnsObjectNext = 0x10, kSpawnsObjectVisible = 0x22, kSpawnsObjectSlot = 0x30;
constexpr uint32_t kSpawnsAlpha3d = 0x4B, kSpawnsAlpha2d = 0x0B;
constexpr uint32_t kSpawnsFadeStep2d = 17;
constexpr uint32_t kSpawnsLayerShared = 8, kSpawnsLayerRelease = 3, kSpawnsLayerMarker = 1;
constexpr uint32_t kCounterBits = 5;

// process_spawn with a descriptor's five words passed by value and the layer.
uint32_t spawns_spawn(uint8_t* rdram, MipsContext* ctx, uint32_t parent, uint32_t descriptor, uint32_t layer) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, parent).a(1, g.u32(descriptor)).a(2, g.u32(descriptor + 4)).a(3, g.u32(descriptor + 8));
    c.stack(4, g.u32(descriptor + 12)).stack(5, g.u32(descriptor + 16)).stack(6, layer);
    return c.call(sym::process_spawn).v0();
}

// Lowers the alpha byte of every object of a chain by the step; an object
// whose alpha would go below 0 is hidden instead. True when none was hidden.
bool spawns_fade(const Guest& g, uint32_t first, uint32_t alpha_at, uint32_t step) {
    bool none_hidden = true;
    for (uint32_t o = first; o != 0; o = g.u32(o + kSpawnsObjectNext)) {
        const uint32_t alpha = g.u32(o + kSpawnsObjectSlot) + alpha_at;
        const int16_t v = static_cast<int16_t>(g.u8(alpha) - step);
        if (v >= 0) {
            g.w8(alpha, static_cast<uint32_t>(v));
        } else {
            g.w8(o + kSpawnsObjectVisible, 0);
            none_hidden = false;
        }
    }
    return none_hidden;
}

// Switches the owner's marker pair (a0) to two states; v0 1 when there is an
// owner. An owner whose pair was not created has nothing to switch.
void spawns_pair_switch(uint8_t* rdram, MipsContext* ctx, uint32_t state_a, uint32_t state_b) {
    Guest g(rdram, ctx);
    const uint32_t owner = g.a0();
    if (owner != 0) {
        const uint32_t a = g.u32(owner + kSpawnsPairA), b = g.u32(owner + kSpawnsPairB);
        if (a != 0) call(rdram, ctx, sym::process_goto, a, state_a);
        if (b != 0) call(rdram, ctx, sym::process_goto, b, state_b);
    }
    g.ret(owner != 0 ? 1 : 0);
}

}  // namespace

void field_object_finish(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::field::field_proximity_flag_set, 0);
    call(rdram, ctx, sym::process_goto, process, sym::actor_release_deferred);
}

void event_flags_put5(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t base = g.a0() & 0xFFFF, value = g.a1() & 0xFF;
    for (uint32_t i = 0; i < kCounterBits; i++) {
        const uint32_t flag = (base + 1 + i) & 0xFFFF;
        call(rdram, ctx, (value >> i) & 1 ? sym::event_flag_set : sym::event_flag_clear, flag);
    }
}

void event_flags_get5(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t base = g.a0() & 0xFFFF;
    uint32_t value = 0;
    for (uint32_t i = 0; i < kCounterBits; i++) {
        if (call(rdram, ctx, sym::event_flag_test, (base + 1 + i) & 0xFFFF) != 0) value += 1u << i;
    }
    g.ret(value & 0xFF);
}

void field_flag_counter_take(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (call(rdram, ctx, sym::field::field_encounter_flag_get) == 0) {
        g.ret(0);
        return;
    }
    const uint32_t base = g.u16(sym::field::field_flag_counter_base);
    const uint32_t n = call(rdram, ctx, sym::field::event_flags_get5, base) & 0xFF;
    call(rdram, ctx, sym::field::event_flags_put5, base, n > 0 ? n - 1 : 0);
    g.ret(1);
}

void field_flag_counter_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t w = g.u32(g.u32(g.a0() + kSpawnsSpawnRecord) + kSpawnsRecordParams);
    g.w16(sym::field::field_flag_counter_base, w >> 16);
    g.w8(sym::field::field_flag_counter_byte, w & 0xFF);
}

void field_objects_fade_alpha(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(spawns_fade(g, g.a0(), kSpawnsAlpha3d, g.a1() & 0xFF) ? 1 : 0);
}

void field_objects_fade_alpha17(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    spawns_fade(g, g.a0(), kSpawnsAlpha2d, kSpawnsFadeStep2d);
}

void field_spawn_shared_object(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u32(sym::field::field_shared_process) != 0) {
        g.ret(0);
        return;
    }
    const uint32_t p =
        spawns_spawn(rdram, ctx, g.u32(kSpawnParent), sym::field::field_shared_descriptor, kSpawnsLayerShared);
    g.w32(sym::field::field_shared_process, p);
    g.ret(p != 0 ? 1 : 0);
}

void field_spawn_shared_object_with_byte(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t byte = g.a0() & 0xFF;
    if (g.u32(sym::field::field_shared_process) != 0) {
        g.ret(0);
        return;
    }
    const uint32_t p = spawns_spawn(rdram, ctx, 0, sym::field::field_shared_byte_descriptor, kSpawnsLayerShared);
    g.w32(sym::field::field_shared_process, p);
    if (p != 0) g.w8(p + kSpawnsSharedByte, byte);
    g.ret(p != 0 ? 1 : 0);
}

void field_spawn_object_pair(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t owner = g.a0();
    if (owner == 0) {
        g.ret(0);
        return;
    }
    struct Half {
        uint32_t descriptor, word, owner_field;
    };
    const Half halves[] = {
        {sym::field::field_marker_a_descriptor, sym::field::field_marker_a_process, kSpawnsPairA},
        {sym::field::field_marker_b_descriptor, sym::field::field_marker_b_process, kSpawnsPairB},
    };
    for (const Half& h : halves) {
        const uint32_t p = spawns_spawn(rdram, ctx, 0, h.descriptor, kSpawnsLayerMarker);
        g.w32(h.word, p);
        if (p == 0) continue;
        g.w16(p + kSpawnsResource, g.u16(owner + kSpawnsResource));
        g.w32(owner + h.owner_field, p);
    }
    g.ret(1);
}

void field_object_pair_goto_a(uint8_t* rdram, MipsContext* ctx) {
    spawns_pair_switch(rdram, ctx, sym::field::field_marker_a_appear, sym::field::field_marker_b_rise);
}

void field_object_pair_goto_b(uint8_t* rdram, MipsContext* ctx) {
    spawns_pair_switch(rdram, ctx, sym::field::field_marker_a_shrink, sym::field::field_marker_b_end);
}

void field_object_c_close(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t emitter = g.u32(sym::field::field_marker_emitter);
    if (emitter != 0) call(rdram, ctx, sym::process_goto, emitter, sym::field::field_marker_emitter_close);
    g.ret(emitter != 0 ? 1 : 0);
}

void spawn_record_top_byte(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.ret(process == 0 ? 0 : g.u32(g.u32(process + kSpawnsSpawnRecord) + kSpawnsRecordParams) >> 24);
}

void field_release_resource_deferred(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0() & 0xFFFF;
    const uint32_t p =
        spawns_spawn(rdram, ctx, g.u32(kSpawnParent), sym::field::field_release_descriptor, kSpawnsLayerRelease);
    if (p != 0) {
        g.w16(p + kReleaseFrames, kReleaseDelay);
        g.w16(p + kReleaseId, id);
    }
    g.ret(p != 0 ? 1 : 0);
}

void field_release_resource_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t left = g.u16(process + kReleaseFrames);
    g.w16(process + kReleaseFrames, left - 1);
    if (left != 1) return;
    call(rdram, ctx, sym::resource_release, g.u16(process + kReleaseId));
    call(rdram, ctx, sym::process_destroy, process);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_object_finish, 0x38),
    QV_FN(event_flags_put5, 0x8C),
    QV_FN(event_flags_get5, 0x88),
    QV_FN(field_flag_counter_take, 0x5C),
    QV_FN(field_flag_counter_setup, 0x28),
    QV_FN(field_objects_fade_alpha, 0x54),
    QV_FN(field_objects_fade_alpha17, 0x44),
    QV_FN(field_spawn_shared_object, 0x94),
    QV_FN(field_spawn_shared_object_with_byte, 0x9C),
    QV_FN(field_spawn_object_pair, 0x10C),
    QV_FN(field_object_pair_goto_a, 0x54),
    QV_FN(field_object_pair_goto_b, 0x54),
    QV_FN(field_object_c_close, 0x3C),
    QV_FN(spawn_record_top_byte, 0x24),
    QV_FN(field_release_resource_deferred, 0x8C),
    QV_FN(field_release_resource_step, 0x4C))
// clang-format on

}  // namespace game::field
