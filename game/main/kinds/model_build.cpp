// The kind-actor model build: one display object of type 6 per part of the
// kind's model, posed from the body's animation state, with the body measures
// and the process's size bytes taken from the model's part offsets.
#include <cmath>

#include "boot/process/display_object.h"
#include "main/kinds/kind_actor.h"

namespace game::main {

namespace model_build {
using namespace kind_actor;

inline constexpr uint32_t kMaxParts = 32;
inline constexpr uint32_t kExtraStateFrom = 19;  // parts that take the kind's extra state
inline constexpr uint32_t kSplitMeshPart = 6;    // of kinds 41 to 44, from the model of id 40
inline constexpr uint32_t kSplitMeshModel = 40;

// part_descriptor, the data of a type-6 display object.
inline constexpr uint32_t kDescSize = 64;
inline constexpr uint32_t kDescPosition = 0x00;  // 3 floats
inline constexpr uint32_t kDescAngles = 0x0C;    // 3 s16
inline constexpr uint32_t kDescFlags = 0x14;
inline constexpr uint32_t kDescResource = 0x18;  // u16
inline constexpr uint32_t kDescMesh = 0x1C;
inline constexpr uint32_t kDescSecondId = 0x20;  // u16
inline constexpr uint32_t kDescState = 0x24;     // part_anim_state
inline constexpr uint32_t kDescScale = 0x30;     // 3 floats
inline constexpr uint32_t kDescTrack = 0x3C;     // u8
inline constexpr uint32_t kDescAux = 0x3D;       // u8

inline constexpr uint32_t kRootFlags = 0x10008, kNoMeshFlags = 0x50008;
inline constexpr uint32_t kFlaggedMeshFlags = 0x40013, kMeshFlags = 0x40015;

// display_object_descriptor of a part.
inline constexpr uint32_t kObjDescSize = 16;
inline constexpr uint32_t kPartPriority = boot::draw_priority(0x900);
inline constexpr uint32_t kPartType = 6;

// Part model record fields written after the objects exist.
inline constexpr uint32_t kModelScale = 0x18;  // 3 floats
inline constexpr uint32_t kModelWord30 = 0x30;
inline constexpr uint32_t kModelColour = 0x48;  // 4 bytes
inline constexpr uint32_t kModelShade = 0x4C;   // 4 bytes
inline constexpr uint32_t kModelValue = 0x70;   // float
inline constexpr uint32_t kPart1Mark = 0x40000000;

inline uint32_t desc(uint32_t i) { return sym::part_build_descs + kDescSize * i; }

inline void set_three_floats(const Guest& g, uint32_t a, float v) {
    for (uint32_t k = 0; k < 12; k += 4) g.wf32(a + k, v);
}

inline float square_root(uint8_t* rdram, MipsContext* ctx, float v) {
    GuestCall c(rdram, ctx);
    c.f12(v).call(sym::math_sqrtf);
    return c.f0();
}

// The length of the offset of index k (from 1) of an offset array.
inline float offset_length(uint8_t* rdram, MipsContext* ctx, uint32_t offsets, uint32_t k) {
    const Guest g(rdram, ctx);
    const uint32_t o = offsets + (k - 1) * 12;
    const float x = g.f32(o), y = g.f32(o + 4), z = g.f32(o + 8);
    return square_root(rdram, ctx, x * x + y * y + z * z);
}

// A measure as a size byte: rounded by the game's constant and truncated; a
// negative value gives 0xFF, any other its low 8 bits.
inline uint32_t size_byte(const Guest& g, float measure) {
    const int32_t v = trunc_to_s32(static_cast<double>(measure) + g.D(sym::kind_size_rounding));
    return v < 0 ? 0xFF : static_cast<uint32_t>(v) & 0xFF;
}

inline uint32_t control_mode(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t mode = g.u16(kGameMode);
    if (mode == 2) return 0x3000;
    if (mode == 5 || mode == 10 || mode == 11 || mode == 15) return 0x1000;
    return call(rdram, ctx, sym::battle_flag_get) == 1 ? 0x1000 : 0;
}
}  // namespace model_build

// (list, descriptor array, count) Entry i of the object list names part i's
// parent and descriptor; the list's first halfword then holds the count.
void part_object_list_build(uint8_t* rdram, MipsContext* ctx) {
    using namespace model_build;
    Guest g(rdram, ctx);
    const uint32_t list = g.a0(), descs = g.a1(), count = g.a2() & 0xFFFF;
    for (uint32_t i = 0; i < count; i++) {
        g.w16(list + 8 * i, g.u16(sym::part_parent_table + 2 * i));
        g.w32(list + 8 * i + 4, descs + kObjDescSize * i);
    }
    g.w16(list, count);
}

// () The part flags that choose the alternative mesh flag word.
void part_build_flags_clear(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < model_build::kMaxParts; i++) g.w8(sym::part_build_flags + i, 0);
}

void part_build_flags_set_all(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < model_build::kMaxParts; i++) g.w8(sym::part_build_flags + i, 1);
}

// (part index)
void part_build_flag_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(sym::part_build_flags + (g.a0() & 0xFF), 1);
}

// (part index)
void part_build_flag_clear(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(sym::part_build_flags + (g.a0() & 0xFF), 0);
}

// (count, body state, extra state or 0) Both states get the rate 1.0; parts
// below 19 take the body state, the others the extra state when there is one.
void part_anim_states_spread(uint8_t* rdram, MipsContext* ctx) {
    using namespace model_build;
    Guest g(rdram, ctx);
    const uint32_t count = g.a0() & 0xFFFF, body = g.a1(), extra = g.a2();
    g.wf32(body + 8, 1.0f);
    if (extra != 0) g.wf32(extra + 8, 1.0f);
    for (uint32_t i = 0; i < count; i++)
        copy_state(g, desc(i) + kDescState, (i < kExtraStateFrom || extra == 0) ? body : extra);
}

// (model_animation record, part-offset array) The nine body measures, in
// hundredths of the offsets.
void body_measures_compute(uint8_t* rdram, MipsContext* ctx) {
    using namespace model_build;
    Guest g(rdram, ctx);
    const uint32_t record = g.a0(), offsets = g.a1();
    const auto off = [&](uint32_t k, uint32_t axis) { return g.f32(offsets + (k - 1) * 12 + 4 * axis); };
    const auto len = [&](uint32_t k) { return offset_length(rdram, ctx, offsets, k); };
    constexpr float kHundred = 100.0f;

    g.wf32(record + kRecShoulder, (off(3, 0) - off(2, 0) + off(6, 0)) / kHundred);
    float a = len(12), b = len(11), c = len(29);
    g.wf32(record + kRecArmA, (a + b + c) / kHundred);
    a = len(9), b = len(8), c = len(28);
    g.wf32(record + kRecArmB, (a + b + c) / kHundred);
    g.wf32(record + kRecHip, off(1, 1) / kHundred);
    g.wf32(record + kRecHeight, -off(32, 1) / kHundred + g.f32(record + kRecShoulder) + g.f32(record + kRecHip));
    a = len(23), b = len(22), c = len(24);
    g.wf32(record + kRecLeg, (a + b + c) / kHundred);
    g.wf32(record + kRecWidth, len(10) / kHundred);
    g.wf32(record + kRecDepthA, std::fabs(off(26, 1)) / kHundred);
    g.wf32(record + kRecDepthB, std::fabs(off(27, 1)) / kHundred);
}

// (process, model_animation record, extra state or 0, display word) -> 0 when
// the model is built, 1 when one of its display objects cannot be made.
void func_80139894_1032064(uint8_t* rdram, MipsContext* ctx) {
    using namespace model_build;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), record = g.a1(), extra = g.a2(), display = g.a3() & 0xFFFF;
    const uint32_t n = g.u16(record + kRecPartCount);
    const uint32_t kind = g.u16(record + kRecKindWord) & 0xFFF;
    const uint32_t model = model_record(g, kind);
    const uint32_t id0 = model_first_id(g, model), id1 = model_second_id(g, model);
    const uint32_t offsets = model_pointer(g, model, g.u32(record + kRecOffsets));
    const uint32_t words = g.u32(record + kRecPartWords);

    for (uint32_t k = 0; k < 12; k += 4) g.w32(record + kRecCleared + k, 0);
    g.w32(record + kRecProcess, process);
    g.w16(record + kRecControl, control_mode(rdram, ctx));

    const uint32_t role = g.u8(record + kRecRole);
    if (role == 0 || role == 2) {
        g.w32(kLivePtr, process);
        g.w32(kLiveModel, record);
        g.w32(kPlayerObject, g.u32(process + kProcFirstObject));
    } else if (role == 1 || role == 3) {
        g.w32(kOpponentFighter, process);
        g.w32(kOpponentModel, record);
        g.w32(kOpponentObject, g.u32(process + kProcFirstObject));
    }

    const bool split = kind >= 41 && kind <= 44;
    const uint32_t split_model = split ? model_record(g, kSplitMeshModel) : 0;

    call(rdram, ctx, sym::part_anim_states_spread, n, record + kRecBodyState, extra);
    call(rdram, ctx, sym::part_object_list_build, sym::part_object_list, sym::part_object_descs, n);

    GuestFrame pose(ctx, 0x14);
    for (uint32_t i = 0; i < n; i++) {
        const uint32_t d = desc(i);
        if (i == 0) {
            g.w32(process + kProcRecord, record);
            for (uint32_t k = 0; k < 6; k += 2) g.w16(d + kDescAngles + k, 0);
            g.w8(d + kDescTrack, 0xFF);
            set_three_floats(g, d + kDescPosition, 1.0f);
            set_three_floats(g, d + kDescScale, 1.0f);
            g.w32(d + kDescFlags, kRootFlags);
            g.w16(d + kDescResource, 0);
            g.w32(d + kDescMesh, sym::part_empty_mesh);
            g.w16(d + kDescSecondId, 0);
            g.w8(d + kDescAux, 0xFF);
        } else {
            g.w8(d + kDescTrack, i - 1);
            g.w8(d + kDescAux, g.u8(sym::part_aux_table + i) - 1);
            GuestCall key(rdram, ctx);
            key.a(0, g.u32(d + kDescState)).a(1, g.u32(d + kDescState + 4)).a(2, g.u32(d + kDescState + 8));
            key.a(3, i - 1).stack(4, pose.addr()).call(sym::anim_fetch_part_key);
            for (uint32_t k = 0; k < 6; k += 2) g.w16(d + kDescAngles + k, g.u16(pose.addr(k)));
            for (uint32_t k = 0; k < 12; k += 4) g.w32(d + kDescScale + k, g.u32(pose.addr(8 + k)));
            const int32_t w = g.s32(words + 4 * i);
            if (w < 0) {
                g.w32(d + kDescMesh, sym::part_empty_mesh);
                g.w16(d + kDescResource, 0);
                g.w16(d + kDescSecondId, 0);
                g.w32(d + kDescFlags, kNoMeshFlags);
            } else {
                const bool from_split = split && i == kSplitMeshPart;
                g.w16(d + kDescResource, from_split ? id1 : id0);
                g.w32(d + kDescMesh, model_pointer(g, from_split ? split_model : model, static_cast<uint32_t>(w)));
                g.w16(d + kDescSecondId, id1);
                g.w32(d + kDescFlags, g.u8(sym::part_build_flags + i) != 0 ? kFlaggedMeshFlags : kMeshFlags);
            }
            const uint32_t position = call(rdram, ctx, sym::resource_pointer, id0, offsets + (i - 1) * 12);
            copy_state(g, d + kDescPosition, position);
        }
        const uint32_t od = sym::part_object_descs + kObjDescSize * i;
        g.w32(od + 0x00, 0);
        g.w32(od + 0x04, kPartPriority);
        g.w16(od + 0x08, display);
        g.w16(od + 0x0A, kPartType);
        g.w32(od + 0x0C, d);
    }
    g.w32(record + kRecPart1Height, g.u32(desc(1) + kDescPosition + 4));

    if (call(rdram, ctx, sym::object_tree_create, process, sym::part_object_list) != 0) return g.ret(1);

    call(rdram, ctx, sym::process_list_objects, process);
    const auto part_model = [&](uint32_t i) { return g.u32(g.u32(sym::process_object_list + 4 * i) + kObjModel); };
    const uint32_t part1 = part_model(1);
    g.w32(part1 + kModelWord30, g.u32(part1 + kModelWord30) | kPart1Mark);

    const uint32_t values_entry = g.u32(record + kRecValues);
    const uint32_t values = values_entry == 0xFFFF
                                ? 0
                                : call(rdram, ctx, sym::resource_pointer, id0, model_pointer(g, model, values_entry));
    for (uint32_t i = 0; i < n; i++) {
        const uint32_t m = part_model(i);
        g.wf32(m + kModelValue, values != 0 ? g.f32(values + 4 * i) : 0.0f);
        if (g.s32(words + 4 * i) >= 0) {
            for (uint32_t k = 0; k < 4; k++) g.w8(m + kModelColour + k, 0xFF);
            for (uint32_t k = 0; k < 4; k++) g.w8(m + kModelShade + k, g.u8(kPartColour + k));
        }
    }
    set_three_floats(g, part_model(0) + kModelScale, g.f32(sym::kind_root_scale));

    call(rdram, ctx, sym::body_measures_compute, record, call(rdram, ctx, sym::resource_pointer, id0, offsets));

    const uint32_t size_a = size_byte(g, g.f32(record + kRecWidth));
    g.w8(process + kProcSizeA, size_a);
    g.w8(process + kProcSizeB, size_byte(g, g.f32(record + kRecHeight)));
    g.w8(process + kProcSizeC,
         g.f32(record + kRecDepthA) > g.f32(record + kRecWidth) ? size_byte(g, g.f32(record + kRecDepthA)) : size_a);
    g.ret(0);
}

// (process, model_animation record, extra state or 0) The build with the
// display word 0x1000.
void kind_model_build_std(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), record = g.a1(), extra = g.a2();
    g.ret(call(rdram, ctx, sym::func_80139894_1032064, process, record, extra, 0x1000));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(part_object_list_build, 0xFC),
    QV_FN(part_build_flags_clear, 0x28),
    QV_FN(part_build_flags_set_all, 0x34),
    QV_FN(part_build_flag_set, 0x1C),
    QV_FN(part_build_flag_clear, 0x18),
    QV_FN(part_anim_states_spread, 0x88),
    QV_FN(body_measures_compute, 0x2B0),
    QV_FN(func_80139894_1032064, 0x900),
    QV_FN(kind_model_build_std, 0x20))
// clang-format on

}  // namespace game::main
