// Animation states of selected parts of a multi-part model, and the world
// position of a part or an attachment point from the matrices of the last draw.
#include "main/kinds/kind_actor.h"

namespace game::main {

namespace model_points {
using namespace kind_actor;

inline constexpr uint32_t kFirstPoint = 25;  // indices from here on are attachment points

inline uint32_t part_model(const Guest& g, uint32_t list, uint32_t k) { return g.u32(g.u32(list + 4 * k) + kObjModel); }

inline void put_state(const Guest& g, uint32_t dest, uint32_t w0, uint32_t w1, uint32_t w2) {
    g.w32(dest, w0);
    g.w32(dest + 4, w1);
    g.w32(dest + 8, w2);
}

// model_set_parts_vec3 with the caller's list and state and a fixed mask.
inline void set_parts_masked(uint8_t* rdram, MipsContext* ctx, uint32_t mask) {
    Guest g(rdram, ctx);
    const uint32_t list = g.a0(), w0 = g.a1(), w1 = g.a2(), w2 = g.a3();
    GuestCall c(rdram, ctx);
    c.a(0, list).a(1, w0).a(2, w1).a(3, w2).stack(4, mask).call(sym::model_set_parts_vec3);
}

// Writes the position of point `index` of the model to `out`.
inline void point_position(uint8_t* rdram, MipsContext* ctx, uint32_t out, uint32_t list, uint32_t record,
                           uint32_t index) {
    const Guest g(rdram, ctx);
    const uint32_t root = g.u32(list);
    if (g.u32(root + kObjMatrix) == 0) return copy_state(g, out, sym::point_position_default);
    if (index == 0) return copy_state(g, out, g.u32(root + kObjModel) + kPartPosition);

    GuestFrame frame(ctx, 64);
    const uint32_t mf = frame.addr();
    const auto matrix_of = [&](uint32_t part) {
        const uint32_t fixed = g.u32(g.u32(list + 4 * part) + kObjMatrix);
        if (fixed != 0) call(rdram, ctx, sym::mtxf_from_fixed, fixed, mf);
        return fixed != 0;
    };
    const auto at = [&](uint32_t r, uint32_t c) { return g.f32(mf + 16 * r + 4 * c); };
    const auto write = [&](float x, float y, float z) {
        g.wf32(out, x);
        g.wf32(out + 4, y);
        g.wf32(out + 8, z);
    };

    if (index < kFirstPoint) {
        if (!matrix_of(index)) return copy_state(g, out, sym::point_position_default);
        return write(at(3, 0), at(3, 1), at(3, 2));
    }

    const uint32_t model = model_record(g, g.u16(record + kRecKindWord) & 0xFFF);
    const uint32_t entry = model_pointer(g, model, g.u32(record + kRecOffsets));
    const uint32_t offsets = call(rdram, ctx, sym::resource_pointer, model_first_id(g, model), entry);
    const uint32_t o = offsets + (index - 1) * 12;
    const float x = g.f32(o), y = g.f32(o + 4), z = g.f32(o + 8);
    if (!matrix_of(g.u16(sym::part_parent_table + 2 * index))) return copy_state(g, out, sym::point_position_default);
    write(x * at(0, 0) + y * at(1, 0) + z * at(2, 0) + at(3, 0), x * at(0, 1) + y * at(1, 1) + z * at(2, 1) + at(3, 1),
          x * at(0, 2) + y * at(1, 2) + z * at(2, 2) + at(3, 2));
}
}  // namespace model_points

// (part list, part_anim_state as three words, mask) Part 0 follows bit 0 and
// part k bit k - 1, so bit 0 selects parts 0 and 1. Bit 0 also sets the body's
// state in the model_animation record and marks it set.
void model_set_parts_vec3(uint8_t* rdram, MipsContext* ctx) {
    using namespace model_points;
    Guest g(rdram, ctx);
    const uint32_t list = g.a0(), w0 = g.a1(), w1 = g.a2(), w2 = g.a3();
    uint32_t mask = g.arg(4);
    const uint32_t process = g.u32(g.u32(list) + kObjProcess);
    const uint32_t record = g.u32(process + kProcRecord);
    const uint32_t n = g.u16(record + kRecPartCount) & 0xFF;
    if (mask & 1) {
        g.w8(record + kRecStateSet, 1);
        put_state(g, record + kRecBodyState, w0, w1, w2);
        put_state(g, part_model(g, list, 0) + kPartState, w0, w1, w2);
    }
    if (mask == 0 || n < 2) return;
    for (uint32_t k = 1;; k = (k + 1) & 0xFF) {
        const uint32_t bit = mask & 1;
        mask >>= 1;
        if (bit) put_state(g, part_model(g, list, k) + kPartState, w0, w1, w2);
        if (mask == 0 || k + 1 == n) break;
    }
}

// (part list, state) Parts 0 to 18.
void model_set_parts_vec3_18(uint8_t* rdram, MipsContext* ctx) { model_points::set_parts_masked(rdram, ctx, 0x3FFFF); }

// (part list, state) Parts 0 to 24.
void model_set_parts_vec3_24(uint8_t* rdram, MipsContext* ctx) { model_points::set_parts_masked(rdram, ctx, 0xFFFFFF); }

// (output, part list, model_animation record, point index) -> the output.
// Index 0 is the root's own position, 1 to 24 the translation of a part's
// matrix, 25 and up an attachment point: its offset from the model's offset
// array carried through its parent part's matrix. Anything not drawn yet
// gives the default position.
void model_get_point_position(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t out = g.a0(), list = g.a1(), record = g.a2();
    const uint32_t index = g.a3() & 0xFFFF;
    model_points::point_position(rdram, ctx, out, list, record, index);
    g.ret(out);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(model_set_parts_vec3, 0xD8),
    QV_FN(model_set_parts_vec3_18, 0x54),
    QV_FN(model_set_parts_vec3_24, 0x54),
    QV_FN(model_get_point_position, 0x2B4))
// clang-format on

}  // namespace game::main
