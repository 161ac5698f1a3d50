// The shared steps of the field object kinds' display set-ups: the slot
// record and work-area field offsets, and the set-up helper that copies the
// slot descriptor, makes and lists the objects and fills their slot records.
#pragma once

#include <initializer_list>

#include "boot/process/display_object.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field::display_setups {

// display_object: visible byte and slot record.
constexpr uint32_t kObjVisible = 0x22, kObjSlot = 0x30;
// display_slot fields.
constexpr uint32_t kSlotPos = 0x04, kSlotRot = 0x10, kSlotScale = 0x18, kSlotFlags = 0x24, kSlotMaterial = 0x30;
constexpr uint32_t kSlotSeg9 = 0x40, kSlotPrim = 0x48, kSlotEnv = 0x4C;
constexpr uint32_t kDrawPrim = 0x100, kDrawPrimEnv = 0x300, kDrawFog = 0x400, kKindFogMaterial = 0x13;
constexpr uint32_t kDrawGlowMatrix = 0x60300;
constexpr uint32_t kEmitAlways = 0x40000000;
// Work-area fields.
constexpr uint32_t kWorkFlags = 0x2C, kWorkTimer = 0x3C, kWorkVelocity = 0x40, kWorkModelEntry = 0x74;
constexpr uint32_t kWorkHome = 0x78, kWorkHomeRotX = 0x84, kWorkHomeRotY = 0x86, kWorkHomeRotZ = 0x88;
constexpr uint32_t kWorkKind = 0x91, kWorkCounter = 0x92, kWorkPos = 0x94, kWorkRot = 0xA0, kWorkSpin = 0xA6;
constexpr uint32_t kWorkParam = 0xA8, kWorkSpawnFlags = 0xAC;
constexpr uint32_t kWorkHomed = 0x800;
constexpr uint32_t kSpawnTintLit = 0x01, kSpawnHalo = 0x20, kSpawnHidden = 0x40;
constexpr uint32_t kKindYellow = 0x11;
constexpr uint32_t kClusterSpin = 0x1C7;
// Slot descriptor copy and the priority words of the family.
constexpr uint32_t kDescSize = 16, kDescPriority = 4;
constexpr uint32_t kPrioHigh = boot::draw_priority(0x900), kPrioMid = boot::draw_priority(0x600),
                   kPrioLow = boot::draw_priority(0x300);
// game_state: the area's four fog bytes.
constexpr uint32_t kAreaFogBytes = 0xF32;
// Model tables.
constexpr uint32_t kModelFog = 0xCF, kModelHalo = 0xE2, kModelProps = 3, kModelHomedD2 = 0xD2, kModelHomedD4 = 0xD4;
constexpr uint32_t kModelFogDa = 0xDA, kModelTint = 0xD7, kModelD0 = 0xD0, kModelSeg9 = 1, kModelPlaced = 0xC8;
constexpr float kAnimRate = 2.0f;

struct Setup {
    uint8_t* rdram;
    MipsContext* ctx;
    Guest g;
    uint32_t process, list, count = 0;

    Setup(uint8_t* r, MipsContext* c) : rdram(r), ctx(c), g(r, c), process(g.a0()), list(g.a1()) {}

    // Makes one object per priority word (0 skips a conditional object), then
    // lists them.
    void make(std::initializer_list<uint32_t> priorities) {
        {
            GuestFrame frame(ctx, kDescSize);
            for (uint32_t i = 0; i < kDescSize; i += 4) {
                g.w32(frame.addr(i), g.u32(sym::spawn_slot_object_descriptor + i));
            }
            for (uint32_t p : priorities) {
                if (p == 0) continue;
                g.w32(frame.addr(kDescPriority), p);
                call(rdram, ctx, sym::object_create, process, frame.addr());
            }
        }
        count = call(rdram, ctx, sym::process_list_objects, process);
    }
    // Binds object i's model entry; false when object i was not made.
    bool model(uint32_t i, uint32_t id, uint32_t e) {
        if (i >= count) return false;
        call(rdram, ctx, sym::object_set_model_entry, process, i, id, e);
        return true;
    }
    // Whether object i was made.
    bool live(uint32_t i) const { return i < count; }
    uint32_t object(uint32_t i) const { return g.u32(list + 4 * i); }
    uint32_t slot(uint32_t i) const { return g.u32(object(i) + kObjSlot); }

    void or_flags(uint32_t s, uint32_t bits) const { g.w32(s + kSlotFlags, g.u32(s + kSlotFlags) | bits); }
    void uniform(uint32_t s, uint32_t at) const {
        const float v = g.f32(at);
        g.wf32(s + kSlotScale + 8, v);
        g.wf32(s + kSlotScale + 4, v);
        g.wf32(s + kSlotScale, v);
    }
    void flat(uint32_t s, uint32_t xy, uint32_t z) const {
        g.wf32(s + kSlotScale, g.f32(xy));
        g.wf32(s + kSlotScale + 4, g.f32(xy));
        g.wf32(s + kSlotScale + 8, g.f32(z));
    }
    void fog_bytes(uint32_t s) const {
        for (uint32_t k = 0; k < 4; k++) g.w8(s + kSlotEnv + k, g.u8(sym::game_state + kAreaFogBytes + k));
    }
    void fog(uint32_t s) const {
        or_flags(s, kDrawFog);
        g.w32(s + kSlotMaterial, sym::material_table_kind21 | kEmitAlways);
        fog_bytes(s);
    }
    // Material kind 19 by the draw's own choice, then fog.
    void kind_fog(uint32_t i, uint32_t scale) const {
        const uint32_t s = slot(i);
        g.w32(s + kSlotFlags, kKindFogMaterial);
        g.w32(s + kSlotMaterial, call(rdram, ctx, sym::func_8000C3B0_CFB0, object(i)));
        uniform(s, scale);
        or_flags(s, kDrawFog);
        fog_bytes(s);
    }
    void colour(uint32_t at, uint32_t r, uint32_t gr, uint32_t b) const {
        g.w8(at, r);
        g.w8(at + 1, gr);
        g.w8(at + 2, b);
    }
    void colour(uint32_t at, uint32_t r, uint32_t gr, uint32_t b, uint32_t a) const {
        colour(at, r, gr, b);
        g.w8(at + 3, a);
    }
    void place(uint32_t s) const {
        for (uint32_t k = 0; k < 3; k++) g.wf32(s + kSlotPos + 4 * k, g.f32(process + kWorkPos + 4 * k));
    }
    void turn(uint32_t s) const {
        for (uint32_t k = 0; k < 3; k++) g.w16(s + kSlotRot + 2 * k, g.u16(process + kWorkRot + 2 * k));
    }
    void turn_y(uint32_t s) const { g.w16(s + kSlotRot + 2, g.u16(process + kWorkRot + 2)); }
    void seg9(uint32_t id, uint32_t e) {
        if (count == 0) return;
        call(rdram, ctx, sym::model_table_resolve_entry, process, slot(0) + kSlotSeg9, id, e);
    }
    // The movable collision model: its entry and its home place and yaw.
    void homed(uint32_t id, uint32_t e) {
        g.w32(process + kWorkFlags, g.u32(process + kWorkFlags) | kWorkHomed);
        g.w32(process + kWorkModelEntry, call(rdram, ctx, sym::model_table_entry_address, id, e));
        g.w16(process + kWorkHomeRotX, 0);
        g.w16(process + kWorkHomeRotZ, 0);
        for (uint32_t k = 0; k < 3; k++) g.wf32(process + kWorkHome + 4 * k, g.f32(process + kWorkPos + 4 * k));
        g.w16(process + kWorkHomeRotY, g.u16(process + kWorkRot + 2));
    }
    uint32_t random_below(uint32_t n) { return call(rdram, ctx, sym::random_below, n); }
    float trig(uint32_t fn, uint32_t angle) { return GuestCall(rdram, ctx).a(0, angle).call(fn).f0(); }
};

}  // namespace game::field::display_setups
