// The effects' display objects: up to 32 objects made from one template, all
// at the effect's position with its scale and start colours and one model
// entry chosen by the effect's object kind; their removal; and the random
// placement around the effect's position.
#include "effect_record.h"
#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common {

using namespace effect;

namespace {

constexpr uint32_t kMaxObjects = 32;
constexpr uint32_t kObjFirst = 0x24;

// The display object's slot record and the fields the builders write.
constexpr uint32_t kObjSlotWord = 0x30;
constexpr uint32_t kSlotPos = 0x04;
constexpr uint32_t kSlotDrawWord = 0x30;
constexpr uint32_t kSlotBound = 0x40;
constexpr uint32_t kObjSlotColours = 0x48;

// One parameter record (64 bytes) and one descriptor (16 bytes) per object.
constexpr uint32_t kParamsSize = 64;
constexpr uint32_t kParamsRender = 0x14;
constexpr uint32_t kParamsResA = 0x18;
constexpr uint32_t kParamsEntry = 0x1C;
constexpr uint32_t kParamsResB = 0x20;
constexpr uint32_t kParamsScale = 0x30;
constexpr uint32_t kDescriptorSize = 16;
constexpr uint32_t kDescriptorFlags = 8;
constexpr uint32_t kDescriptorData = 12;

// Draw flags: bit 0 and bit 1 choose the render word, bit 2 the draw word,
// bit 3 the effect pass.
constexpr uint32_t kRenderPlain = 0x30F, kRenderBit0 = 0x6030F, kRenderBit1 = 0x8030F;
constexpr uint32_t kDrawPlain = 0xC01E0DA0, kDrawBit2 = 0xC01E0E00;
constexpr uint16_t kPassEffect = 0x40, kPassPlain = 0x1000;

// The kind rows: basic (id, entry index), bound and animated (id, entry,
// index into the model words).
constexpr uint32_t kFirstBoundKind = 6;
constexpr uint32_t kFirstAnimatedKind = 13;
constexpr uint32_t kRepeatingKind = 16;
constexpr uint32_t kAnimatedBasicKind = 5;
constexpr uint32_t kBasicRowSize = 4;
constexpr uint32_t kKindRowSize = 6;
constexpr uint32_t kBasicAnimationModel = 0x371;
constexpr uint32_t kModeRepeat = 1, kModeOnce = 2;

constexpr uint32_t kFramesPerSecond = 24;
constexpr double kRaise = 18.0;

// The model-table record of id n (the table is 1-based).
uint32_t model_record(const Guest& g, uint32_t id) { return g.u32(sym::model_table - 4 + 4 * id); }

uint32_t slot_of(const Guest& g, uint32_t object) { return g.u32(object + kObjSlotWord); }

// Starts the animation of object i of the effect.
void animation_start(uint8_t* rdram, MipsContext* ctx, uint32_t effect, uint32_t id, uint32_t entry, float speed,
                     uint32_t mode, uint32_t i) {
    GuestCall c(rdram, ctx);
    c.a(0, effect).a(1, id).a(2, entry).a(3, f32_bits(speed)).stack(4, mode).stack(5, i);
    c.call(sym::model_sequence_start_on);
}

// Builds the objects of a bound or animated kind from its row (model-table
// id, entry, index into the model words); returns the build's result.
uint32_t build_from_row(uint8_t* rdram, MipsContext* ctx, uint32_t effect, uint32_t count_byte, uint32_t row) {
    Guest g(rdram, ctx);
    const uint32_t word = g.u32(sym::common::effect_model_words + 4 * g.u16(row + 4));
    return call(rdram, ctx, sym::common::effect_build_objects, effect, g.u16(row), word, count_byte);
}

}  // namespace

// Makes the effect's objects (at most 32; a larger object_count is cut to 32
// first) showing the entry word a2 of model-table id a1, counting each in the
// byte at a3. v0 = 0, or the failure count when an object could not be made,
// in which case the objects made so far are destroyed again.
void effect_build_objects(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t id = static_cast<uint16_t>(g.a1());
    const uint32_t entry = g.a2();
    const uint32_t count_byte = g.a3();

    const uint32_t header = g.u32(model_record(g, id));
    const uint16_t res_a = g.u16(header);
    const uint16_t res_b = g.u16(header + 2);
    const uint8_t flags = g.u8(effect + kDrawFlags);
    const uint32_t render = (flags & 2) ? kRenderBit1 : (flags & 1) ? kRenderBit0 : kRenderPlain;
    const uint32_t draw = (flags & 4) ? kDrawBit2 : kDrawPlain;
    const uint16_t pass = (flags & 8) ? kPassEffect : kPassPlain;
    if (g.u8(effect + kObjectCount) > kMaxObjects) g.w8(effect + kObjectCount, kMaxObjects);

    uint32_t failed = 0;
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t params = sym::common::effect_object_params + kParamsSize * i;
        for (uint32_t k = 0; k < 3; k++) {
            g.w32(params + 4 * k, g.u32(effect + kPos + 4 * k));
            g.w16(params + 0x0C + 2 * k, 0);
            g.w32(params + kParamsScale + 4 * k, g.u32(effect + kScale + 4 * k));
        }
        g.w32(params + kParamsRender, render);
        g.w16(params + kParamsResA, res_a);
        g.w32(params + kParamsEntry, entry);
        g.w16(params + kParamsResB, res_b);

        const uint32_t desc = sym::common::effect_object_descriptors + kDescriptorSize * i;
        for (uint32_t k = 0; k < kDescriptorSize; k += 4) {
            g.w32(desc + k, g.u32(sym::common::effect_object_descriptor_template + k));
        }
        g.w16(desc + kDescriptorFlags, pass);
        g.w32(desc + kDescriptorData, params);

        failed += call(rdram, ctx, sym::object_create_counted, effect, desc, count_byte);
        if (failed != 0) {
            if (i > 0) {
                call(rdram, ctx, sym::process_list_objects, effect);
                for (uint32_t k = 0; k < i; k++) {
                    call(rdram, ctx, sym::object_destroy, g.u32(sym::process_object_list + 4 * k));
                }
            }
            g.ret(failed);
            return;
        }
    }

    call(rdram, ctx, sym::process_list_objects, effect);
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t slot = slot_of(g, g.u32(sym::process_object_list + 4 * i));
        g.w32(slot + kSlotDrawWord, draw);
        for (uint32_t k = 0; k < 8; k++) g.w8(slot + kObjSlotColours + k, g.u8(effect + kColor1Start + k));
    }
    g.ret(0);
}

// Kinds 0-5: the entry word straight from the model table; kind 5 animates
// every object, repeating.
void effect_build_objects_basic(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t count_byte = g.a1();
    const uint8_t kind = g.u8(effect + kObjectKind);
    const uint32_t row = sym::common::effect_kind_models_basic + kBasicRowSize * kind;
    const uint16_t id = g.u16(row);
    const uint16_t index = g.u16(row + 2);
    const uint32_t entry = g.u32(g.u32(model_record(g, id) + 4) + 4 * index);

    const uint32_t r = call(rdram, ctx, sym::common::effect_build_objects, effect, id, entry, count_byte);
    if (r == 0 && kind == kAnimatedBasicKind) {
        for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
            animation_start(rdram, ctx, effect, kBasicAnimationModel, 0, 1.0f, kModeRepeat, i);
        }
    }
    g.ret(r);
}

// Kinds 6-12: one of the model words, with an entry bound through the first
// object and copied to the others. An effect without objects binds nothing.
void effect_build_objects_bound(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t count_byte = g.a1();
    const uint32_t row =
        sym::common::effect_kind_models_bound + kKindRowSize * (g.u8(effect + kObjectKind) - kFirstBoundKind);
    const uint16_t id = g.u16(row);
    const uint16_t bind = g.u16(row + 2);
    const uint32_t r = build_from_row(rdram, ctx, effect, count_byte, row);
    if (r != 0) {
        g.ret(r);
        return;
    }
    const uint32_t first = g.u32(effect + kObjFirst);
    if (first != 0) {
        const uint32_t bound = slot_of(g, first) + kSlotBound;
        call(rdram, ctx, sym::model_table_resolve_entry, effect, bound, id, bind);
        if (g.u8(effect + kObjectCount) > 1) {
            call(rdram, ctx, sym::process_list_objects, effect);
            for (uint32_t i = 1; i < g.u8(effect + kObjectCount); i++) {
                g.w32(slot_of(g, g.u32(sym::process_object_list + 4 * i)) + kSlotBound, g.u32(bound));
            }
        }
    }
    g.ret(0);
}

// Kinds 13-21: one of the model words, every object animated; kind 16
// repeats at speed 1, the others run once over the effect's duration.
void effect_build_objects_animated(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t count_byte = g.a1();
    const uint8_t kind = g.u8(effect + kObjectKind);
    const uint32_t row = sym::common::effect_kind_models_animated + kKindRowSize * (kind - kFirstAnimatedKind);
    const uint16_t id = g.u16(row);
    const uint16_t animation = g.u16(row + 2);
    const uint32_t r = build_from_row(rdram, ctx, effect, count_byte, row);
    if (r != 0) {
        g.ret(r);
        return;
    }
    float speed = 1.0f;
    uint32_t mode = kModeRepeat;
    if (kind != kRepeatingKind) {
        speed = static_cast<float>(static_cast<double>(static_cast<float>(g.u16(effect + kDuration))) /
                                   static_cast<double>(kFramesPerSecond));
        mode = kModeOnce;
    }
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        animation_start(rdram, ctx, effect, id, animation, speed, mode, i);
    }
    g.ret(0);
}

// Builds the effect's objects by its object kind (a1 = the count byte). v0 =
// 0 when they exist; otherwise non-zero, and the effect goes to effect_end.
void effect_create_objects(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t count_byte = g.a1();
    const uint8_t kind = g.u8(effect + kObjectKind);
    const uint32_t builder = kind < kFirstBoundKind      ? sym::common::effect_build_objects_basic
                             : kind < kFirstAnimatedKind ? sym::common::effect_build_objects_bound
                                                         : sym::common::effect_build_objects_animated;
    const uint8_t r = static_cast<uint8_t>(call(rdram, ctx, builder, effect, count_byte));
    if (r != 0) call(rdram, ctx, sym::process_goto, effect, sym::common::effect_end);
    g.ret(r);
}

// Destroys the first object_count objects of the list a1.
void effect_destroy_objects(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    for (uint16_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        call(rdram, ctx, sym::object_destroy, g.u32(list + 4 * i));
    }
}

// Places the slot record a1 at random around the effect's position: x and z
// within -5.0 .. +4.9, y up to 19 steps above.
void effect_scatter_position(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t slot = g.a1();
    const double step = g.f64(sym::common::effect_scatter_rise);
    const int32_t rx = static_cast<int32_t>(call(rdram, ctx, sym::random_below, 100));
    g.wf32(slot + kSlotPos, static_cast<float>(static_cast<double>(g.f32(effect + kPos)) +
                                               static_cast<double>(static_cast<float>(rx - 50)) / 10.0));
    const int32_t ry = static_cast<int32_t>(call(rdram, ctx, sym::random_below, 20));
    g.wf32(slot + kSlotPos + 4,
           static_cast<float>(static_cast<double>(g.f32(effect + kPos + 4)) + static_cast<double>(ry) * step));
    const int32_t rz = static_cast<int32_t>(call(rdram, ctx, sym::random_below, 100));
    g.wf32(slot + kSlotPos + 8, static_cast<float>(static_cast<double>(g.f32(effect + kPos + 8)) +
                                                   static_cast<double>(static_cast<float>(rz - 50)) / 10.0));
}

// As effect_scatter_position, 18 higher.
void effect_scatter_position_raised(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t slot = g.a1();
    call(rdram, ctx, sym::common::effect_scatter_position, effect, slot);
    g.wf32(slot + kSlotPos + 4, static_cast<float>(static_cast<double>(g.f32(slot + kSlotPos + 4)) + kRaise));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(effect_build_objects, 0x2D8),
    QV_FN(effect_build_objects_basic, 0x11C),
    QV_FN(effect_build_objects_bound, 0x15C),
    QV_FN(effect_build_objects_animated, 0x18C),
    QV_FN(effect_create_objects, 0x88),
    QV_FN(effect_destroy_objects, 0x68),
    QV_FN(effect_scatter_position, 0xE0),
    QV_FN(effect_scatter_position_raised, 0x44))
// clang-format on

}  // namespace game::common
