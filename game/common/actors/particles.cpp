// Particles: small processes with one display object that fly with a
// velocity and a vertical acceleration, may grow, fade by a fixed step each
// frame and end when fully faded. A spawn from a particle kind with explicit
// colours remembers them with the fade step in the colour memory; a repeat
// spawn takes the remembered ones.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common {

namespace {

// The particle process.
constexpr uint32_t kParticleFlags = 0x2C;
constexpr uint32_t kParticleEndWord = 0x30;
constexpr uint32_t kParticleCounter = 0x3C;
constexpr uint32_t kParticleVelocity = 0x40;
constexpr uint32_t kParticleKind = 0x90;
constexpr uint32_t kParticleSpawnFlags = 0x91;
constexpr uint32_t kParticleFade = 0x92;
constexpr uint32_t kParticleLift = 0x94;
constexpr uint32_t kParticleRepeatFlags = 0x60;
constexpr uint32_t kParticleEndRequest = 0x20;
// Its display object's record.
constexpr uint32_t kParticleObjectRecord = 0x30;
constexpr uint32_t kParticleSlotPos = 0x04;
constexpr uint32_t kParticleSlotAngles = 0x10;
constexpr uint32_t kParticleSlotScale = 0x18;
constexpr uint32_t kParticleSlotKind = 0x24;
constexpr uint32_t kParticleSlotDraw = 0x30;
constexpr uint32_t kParticleSlotBound = 0x40;
constexpr uint32_t kParticleSlotColour = 0x48;
constexpr uint32_t kParticleSlotAlpha = 0x4B;
constexpr uint32_t kParticleSlotColour2 = 0x4C;
constexpr uint32_t kParticleSlotAlpha2 = 0x4F;
constexpr uint16_t kParticleFlatAngle = 0x1800;
constexpr uint32_t kParticleDrawDirect = 0x40000000;
// The kind rows.
constexpr uint32_t kParticleRowSize = 28;
constexpr uint32_t kParticleRowFile = 0x00;
constexpr uint32_t kParticleRowModel = 0x02;
constexpr uint32_t kParticleRowAnimation = 0x06;
constexpr uint32_t kParticleRowBound = 0x0A;
constexpr uint32_t kParticleRowPriority = 0x10;
constexpr uint32_t kParticleRowSlotKind = 0x14;
constexpr uint32_t kParticleRowDraw = 0x18;
// The colour memory: one byte at the start of each 4-byte slot.
constexpr uint32_t kMemoryRed = 0x00;
constexpr uint32_t kMemoryRed2 = 0x0C;
constexpr uint32_t kMemoryAlpha = 0x18;
constexpr uint32_t kMemoryFade = 0x1C;
constexpr uint32_t kMemorySlot = 4;
// The process descriptor (five words, passed by value) and the object
// descriptor, whose priority word is replaced by the kind's.
constexpr uint32_t kParticleDescriptorWords = 5;
constexpr uint32_t kParticleLayer = 4;
constexpr uint32_t kParticleObjectDescriptorSize = 16;
constexpr uint32_t kParticleObjectPriority = 4;
// game_state: the spawn base and the second colour.
constexpr uint32_t kParticleSpawnBase = 0x3C;
constexpr uint32_t kParticleColour2 = 0xF32;
constexpr uint16_t kParticlePaused = 0x10;
constexpr float kParticleAnimationSpeed = 1.0f;
constexpr float kParticleRepeatLift = 25.0f;
constexpr int32_t kParticleFileMissing = -1;

uint32_t particle_memory(uint32_t offset) { return sym::common::particle_colour_memory + offset; }

// The spawn's place, velocity, lift, scale, kind and flags.
struct ParticleSpawn {
    float x, y, z;
    uint32_t velocity[3];
    float lift;
    uint32_t scale;
    uint8_t kind, flags;
};

// Creates the particle process with its object from the kind row and sets
// what both spawns share up to the colours; 0 when the kind's file is not
// loaded or the process or its object cannot be made. `prepare` sets the
// process's own fields before its object is made.
template <typename Prepare>
uint32_t particle_create(uint8_t* rdram, MipsContext* ctx, const ParticleSpawn& p, uint32_t descriptor, uint32_t row,
                         Prepare prepare) {
    Guest g(rdram, ctx);
    if (static_cast<int32_t>(call(rdram, ctx, sym::resource_find_slot, g.u16(row + kParticleRowFile))) ==
        kParticleFileMissing) {
        return 0;
    }
    GuestCall spawn(rdram, ctx);
    spawn.a(0, g.u32(sym::game_state + kParticleSpawnBase));
    for (uint32_t k = 0; k < kParticleDescriptorWords; k++) spawn.a(1 + k, g.u32(descriptor + 4 * k));
    spawn.stack(1 + kParticleDescriptorWords, kParticleLayer);
    const uint32_t process = spawn.call(sym::process_spawn).v0();
    if (process == 0) return 0;
    for (uint32_t k = 0; k < 3; k++) g.w32(process + kParticleVelocity + 4 * k, p.velocity[k]);
    g.wf32(process + kParticleLift, p.lift);
    prepare(process);
    g.w8(process + kParticleSpawnFlags, p.flags);
    g.w16(process + kParticleCounter, 0);
    g.w8(process + kParticleKind, p.kind);

    GuestFrame frame(ctx, kParticleObjectDescriptorSize);
    for (uint32_t k = 0; k < kParticleObjectDescriptorSize; k += 4) {
        g.w32(frame.addr(k), g.u32(sym::spawn_slot_object_descriptor + k));
    }
    g.w32(frame.addr(kParticleObjectPriority), g.u32(row + kParticleRowPriority));
    // Without its object the particle would write through whatever the object
    // list last held: it ends at once instead.
    if (call(rdram, ctx, sym::object_create, process, frame.addr()) == 0) {
        call(rdram, ctx, sym::process_destroy, process);
        return 0;
    }
    call(rdram, ctx, sym::process_list_objects, process);
    const uint32_t slot = g.u32(g.u32(sym::process_object_list) + kParticleObjectRecord);
    g.wf32(slot + kParticleSlotPos, p.x);
    g.wf32(slot + kParticleSlotPos + 4, p.y);
    g.wf32(slot + kParticleSlotPos + 8, p.z);
    g.w16(slot + kParticleSlotAngles, kParticleFlatAngle);
    g.w16(slot + kParticleSlotAngles + 2, 0);
    g.w16(slot + kParticleSlotAngles + 4, 0);
    for (uint32_t k = 0; k < 3; k++) g.w32(slot + kParticleSlotScale + 4 * k, p.scale);
    return process;
}

// The model, the animation and the draw words of the kind.
void particle_model(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t row, uint8_t flags) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::object_set_model_entry, process, 0, g.u16(row + kParticleRowModel),
         g.u16(row + kParticleRowModel + 2));
    if (g.u16(row + kParticleRowAnimation) != 0) {
        GuestCall c(rdram, ctx);
        c.a(0, process).a(1, g.u16(row + kParticleRowAnimation)).a(2, g.u16(row + kParticleRowAnimation + 2));
        c.a(3, f32_bits(kParticleAnimationSpeed)).stack(4, flags & 1u);
        c.call(sym::model_sequence_start_first);
    }
}

void particle_draw_words(const Guest& g, uint32_t slot, uint32_t row) {
    g.w32(slot + kParticleSlotKind, g.u32(row + kParticleRowSlotKind));
    g.w32(slot + kParticleSlotDraw, g.u32(row + kParticleRowDraw) | kParticleDrawDirect);
}

uint32_t particle_slot(const Guest& g) { return g.u32(g.u32(sym::process_object_list) + kParticleObjectRecord); }

// The place (f12, f14, a2) and velocity (a3 and the stack words 4 and 5) of
// a spawn's arguments.
ParticleSpawn particle_place_args(const Guest& g) {
    ParticleSpawn p{};
    p.x = g.f12();
    p.y = g.f14();
    p.z = bits_f32(g.a2());
    p.velocity[0] = g.a3();
    p.velocity[1] = g.arg(4);
    p.velocity[2] = g.arg(5);
    return p;
}

// One frame: moves by the velocity, grows when asked, adds the lift to the
// vertical velocity, fades, and ends when faded out or asked to. Paused while
// the pause menu is open.
void particle_step(uint8_t* rdram, MipsContext* ctx, bool grow) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t list = g.a1();
    if ((g.u16(sym::player_status_flags) & kParticlePaused) != 0) {
        call(rdram, ctx, sym::process_set_pausable, process);
        return;
    }
    call(rdram, ctx, sym::process_clear_pausable, process);
    const uint32_t slot = g.u32(g.u32(list) + kParticleObjectRecord);
    for (uint32_t k = 0; k < 3; k++) {
        const uint32_t at = slot + kParticleSlotPos + 4 * k;
        g.wf32(at, g.f32(at) + g.f32(process + kParticleVelocity + 4 * k));
    }
    if (grow) {
        const double growth = g.D(sym::common::particle_growth);
        for (uint32_t k = 0; k < 3; k++) {
            const uint32_t at = slot + kParticleSlotScale + 4 * k;
            g.wf32(at, static_cast<float>(static_cast<double>(g.f32(at)) + growth));
        }
    }
    const uint32_t vy = process + kParticleVelocity + 4;
    g.wf32(vy, g.f32(vy) + g.f32(process + kParticleLift));
    int32_t alpha = g.u8(slot + kParticleSlotAlpha) + g.s16(process + kParticleFade);
    if (alpha < 0) alpha = 0;
    if (alpha > 0xFF) alpha = 0xFF;
    g.w8(slot + kParticleSlotAlpha, static_cast<uint32_t>(alpha));
    if ((g.u32(process + kParticleEndWord) & kParticleEndRequest) != 0 || alpha == 0) {
        call(rdram, ctx, sym::process_destroy, process);
    }
}

}  // namespace

void particle_frame_grow(uint8_t* rdram, MipsContext* ctx) { particle_step(rdram, ctx, true); }

void particle_frame(uint8_t* rdram, MipsContext* ctx) { particle_step(rdram, ctx, false); }

// White, opaque and no fade.
void particle_colour_memory_reset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t at = kMemoryRed; at <= kMemoryAlpha; at += kMemorySlot) g.w8(particle_memory(at), 0xFF);
    g.w8(particle_memory(kMemoryFade), 0);
}

// A particle of a kind at (x, y, z) with a velocity, a lift, its first colour
// and alpha, a fade step per frame and a scale; the second colour is the
// scene's. The colours and the fade step are remembered. v0 = 1 when made.
void particle_spawn(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    ParticleSpawn p = particle_place_args(g);
    p.lift = bits_f32(g.arg(6));
    const uint8_t rgb[3] = {static_cast<uint8_t>(g.arg(7)), static_cast<uint8_t>(g.arg(8)),
                            static_cast<uint8_t>(g.arg(9))};
    const uint8_t alpha = static_cast<uint8_t>(g.arg(13));
    const uint8_t fade = static_cast<uint8_t>(g.arg(14));
    p.scale = g.arg(15);
    p.kind = static_cast<uint8_t>(g.arg(16));
    p.flags = static_cast<uint8_t>(g.arg(17));

    const uint32_t row = sym::common::particle_kind_rows + kParticleRowSize * p.kind;
    const uint32_t descriptor =
        p.kind == 0 ? sym::common::particle_descriptor_kind0 : sym::common::particle_descriptor_other;
    const uint32_t process = particle_create(rdram, ctx, p, descriptor, row, [&](uint32_t made) {
        g.w8(particle_memory(kMemoryFade), fade);
        g.w16(made + kParticleFade, static_cast<uint32_t>(int32_t{g.s8(particle_memory(kMemoryFade))}));
    });
    if (process == 0) {
        g.ret(0);
        return;
    }
    const uint32_t slot = particle_slot(g);
    for (uint32_t k = 0; k < 3; k++) {
        g.w8(particle_memory(kMemoryRed + kMemorySlot * k), rgb[k]);
        g.w8(slot + kParticleSlotColour + k, rgb[k]);
    }
    g.w8(particle_memory(kMemoryAlpha), alpha);
    g.w8(slot + kParticleSlotAlpha, alpha);
    for (uint32_t k = 0; k < 3; k++) {
        const uint8_t v = g.u8(sym::game_state + kParticleColour2 + k);
        g.w8(particle_memory(kMemoryRed2 + kMemorySlot * k), v);
        g.w8(slot + kParticleSlotColour2 + k, v);
    }
    particle_model(rdram, ctx, process, row, p.flags);
    if (g.u16(row + kParticleRowBound) != 0) {
        call(rdram, ctx, sym::model_table_resolve_entry, process, slot + kParticleSlotBound,
             g.u16(row + kParticleRowBound), g.u16(row + kParticleRowBound + 2));
    }
    particle_draw_words(g, slot, row);
    g.ret(1);
}

// A particle of a kind in the remembered colours and fade step, with 25
// times the given lift. v0 = 1 when made.
void particle_spawn_repeat(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    ParticleSpawn p = particle_place_args(g);
    p.lift = kParticleRepeatLift * bits_f32(g.arg(6));
    p.scale = g.arg(7);
    p.kind = static_cast<uint8_t>(g.arg(8));
    p.flags = static_cast<uint8_t>(g.arg(9));

    const uint32_t row = sym::common::particle_kind_rows + kParticleRowSize * p.kind;
    const uint32_t process =
        particle_create(rdram, ctx, p, sym::common::particle_descriptor_kind0, row, [&](uint32_t made) {
            g.w32(made + kParticleFlags, g.u32(made + kParticleFlags) | kParticleRepeatFlags);
            g.w16(made + kParticleFade, static_cast<uint32_t>(int32_t{g.s8(particle_memory(kMemoryFade))}));
        });
    if (process == 0) {
        g.ret(0);
        return;
    }
    const uint32_t slot = particle_slot(g);
    for (uint32_t k = 0; k < 3; k++) {
        g.w8(slot + kParticleSlotColour + k, g.u8(particle_memory(kMemoryRed + kMemorySlot * k)));
        g.w8(slot + kParticleSlotColour2 + k, g.u8(particle_memory(kMemoryRed2 + kMemorySlot * k)));
    }
    g.w8(slot + kParticleSlotAlpha, g.u8(particle_memory(kMemoryAlpha)));
    g.w8(slot + kParticleSlotAlpha2, g.u8(particle_memory(kMemoryAlpha)));
    particle_model(rdram, ctx, process, row, p.flags);
    particle_draw_words(g, slot, row);
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(particle_frame_grow, 0x158),
    QV_FN(particle_frame, 0xFC),
    QV_SHARED(particle_colour_reset, 0x48, particle_colour_memory_reset),
    QV_FN(particle_spawn, 0x36C),
    QV_FN(particle_spawn_repeat, 0x314))
// clang-format on

}  // namespace game::common
