// Display-object tree and model services: building a tree of objects from a
// table, flag operations over a tree, the kind table of a model, and the
// fixed-to-float matrix conversion.
#include "boot/gfx/gfx.h"
#include "sym/main.h"

namespace game::boot {

// Entries of the array of created objects that object_tree_create keeps.
inline constexpr uint32_t kObjectTreeEntries = 100;

// (process, object_tree_table) -> 0 when every object was created, 1 on failure.
void object_tree_create(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), table = g.a1();
    const uint32_t root = call(rdram, ctx, sym::object_create, process, g.u32(table + 4));
    if (root == 0) {
        g.ret(1);
        return;
    }
    // The created objects, index 0 = the root. The array holds 100 entries; a
    // table with more gets its first 100 objects and the result 1.
    GuestFrame created(ctx, 4 * kObjectTreeEntries);
    g.w32(created.addr(), root);
    const uint32_t n = g.u16(table);
    for (uint32_t i = 1; i < n && i < kObjectTreeEntries; i++) {
        const uint32_t parent_index = g.u16(table + 8 * i);
        // A parent index must name an earlier entry; anything else has no parent object.
        const uint32_t parent = parent_index < i ? g.u32(created.addr(4 * parent_index)) : 0;
        const uint32_t o = call(rdram, ctx, sym::object_create_under, process, parent, g.u32(table + 8 * i + 4));
        g.w32(created.addr(4 * i), o);
        if (o == 0) {
            g.ret(1);
            return;
        }
    }
    g.ret(n > kObjectTreeEntries ? 1 : 0);
}

namespace object_services_detail {

void change_flags(const Guest& g, uint32_t object, uint32_t bits, uint32_t op) {
    const uint32_t rec = g.u32(object + display_object::model);
    const uint32_t word = rec + model_record::anim_request + 6;  // +0x62
    const uint16_t f = g.u16(word);
    switch (op) {
        case 1: g.w16(word, f | bits); break;
        case 2: g.w16(word, f & ~bits); break;
        case 3: g.w16(word, f ^ bits); break;
        default: g.w16(word, bits); break;
    }
}

}  // namespace object_services_detail

// (object, bits, op, include following siblings)
void object_tree_model_flags(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t bits = g.a1() & 0xFFFF, op = g.a2() & 0xFF, siblings = g.a3() & 0xFF;
    for (uint32_t o = g.a0(); o != 0; o = g.u32(o + display_object::next)) {
        object_services_detail::change_flags(g, o, bits, op);
        if (const uint32_t child = g.u32(o + display_object::first_child)) {
            call(rdram, ctx, sym::object_tree_model_flags, child, bits, op, 1);
        }
        if (siblings == 0) break;
    }
}

// The main segment's data table for the kind of a display object's model.
void func_8000C3B0_CFB0(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t object = g.a0();
    uint32_t model = g.u32(object + display_object::model);
    if (model == 0) model = g.u32(object + display_object::slot);
    const uint32_t word = g.u32(model + 0x24);
    uint32_t result = 0, mark = 0;
    switch (word & 0xFF) {
        case 1: result = sym::material_table_kind1; break;
        case 2: result = sym::material_table_kind2; break;
        case 14:
            result = sym::material_table_kind14 | 0x40000000u;
            mark = 0x100;
            break;
        case 15:
            result = sym::material_table_kind15 | 0x40000000u;
            mark = 0x100;
            break;
        case 18:
            result = sym::process_color_shape_list | 0x40000000u;
            mark = 0x100;
            break;
        case 19:
            result = sym::tinted_slot_display_list;
            mark = 0x400;
            break;
        case 20: result = sym::material_table_kind20; break;
        case 21:
            result = sym::material_table_kind21;
            mark = 0x400;
            break;
        default: break;
    }
    if (mark) g.w32(model + 0x24, word | mark);
    g.ret(result);
}

// (source fixed_matrix, destination float_matrix)
void mtxf_from_fixed(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t src = g.a0(), dst = g.a1();
    constexpr float kScale = 1.0f / 65536.0f;  // 0x37800000
    for (uint32_t k = 0; k < 8; k++) {
        const uint32_t i = g.u32(src + 4 * k), f = g.u32(src + 32 + 4 * k);
        const int32_t e0 = static_cast<int32_t>((i & 0xFFFF0000u) | (f >> 16));
        const int32_t e1 = static_cast<int32_t>((i << 16) | (f & 0xFFFF));
        g.wf32(dst + 8 * k, static_cast<float>(e0) * kScale);
        g.wf32(dst + 8 * k + 4, static_cast<float>(e1) * kScale);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(mtxf_from_fixed, 0xE8),
    QV_FN(func_8000C3B0_CFB0, 0xF8),
    QV_FN(object_tree_create, 0xD4),
    QV_FN(object_tree_model_flags, 0x120))
// clang-format on

}  // namespace game::boot
