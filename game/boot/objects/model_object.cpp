// The model objects (types 6 and 12): their set-up from the type data, their
// per-frame draw (segments, material list, colours, lights, matrix, geometry)
// and the sprite quads a model may carry in place of geometry.
#include "boot/objects/objects.h"

namespace game::boot {

namespace model_object_detail {

namespace mo = model_object;
namespace md = model_object_data;

// The fields both record kinds share: position, rotation, flags, the segment 3
// and 13 resources, the geometry word, the material word and the scale.
void init_common(const Guest& g, uint32_t object, uint32_t rec, uint32_t data) {
    g.w8(object + display_object::shown, 1);
    for (uint32_t i = 0; i < 3; i++) g.w32(rec + mo::position + 4 * i, g.u32(data + md::position + 4 * i));
    for (uint32_t i = 0; i < 3; i++) g.w16(rec + mo::rotation + 2 * i, g.u16(data + md::rotation + 2 * i));
    g.w32(rec + mo::flags, g.u32(data + md::flags));
    g.w16(rec + mo::resource3, g.u16(data + md::resource3));
    g.w32(rec + mo::geometry, g.u32(data + md::geometry));
    g.w32(rec + mo::material, call(g.rdram(), g.ctx(), sym::func_8000C3B0_CFB0, object));
    g.w32(rec + mo::geometry2, 0);
    g.w8(rec + mo::byte_3a, 0);
    g.w16(rec + mo::resource13, g.u16(data + md::resource13));
    // A scale y of 0.0 selects the uniform scale x; a scale x of 0.0 too selects 1.0.
    const float sx = g.f32(data + md::scale), sy = g.f32(data + md::scale + 4);
    if (sy != 0.0f) {
        for (uint32_t i = 0; i < 3; i++) g.w32(rec + mo::scale + 4 * i, g.u32(data + md::scale + 4 * i));
    } else {
        const uint32_t s = sx != 0.0f ? g.u32(data + md::scale) : 0x3F800000;  // 1.0
        for (uint32_t i = 0; i < 3; i++) g.w32(rec + mo::scale + 4 * i, s);
    }
}

void colour_a_opaque_black(const Guest& g, uint32_t rec) {
    g.w8(rec + mo::colour_a + 0, 0);
    g.w8(rec + mo::colour_a + 1, 0);
    g.w8(rec + mo::colour_a + 2, 0);
    g.w8(rec + mo::colour_a + 3, 255);
}

// The gSPFogPosition factors of a fog distance byte: a near value of 10·d (or
// 800 + d from 100 on) and a far value of 1000. The byte 200 would put the
// near value on the far one; it is taken as 199.
void fog_factors(uint32_t d, int32_t& fm, int32_t& fo) {
    const int32_t di = static_cast<int32_t>(d);
    if (di < 100) {
        const int32_t divisor = 1000 - 10 * di;
        fm = 128000 / divisor;
        fo = (128000 - 2560 * di) / divisor;
    } else {
        int32_t divisor = 200 - di;
        if (divisor == 0) divisor = 1;
        fm = 128000 / divisor;
        fo = (-76800 - 256 * di) / divisor;
    }
}

// The material list copied into the frame list command by command, so that a
// vertex block embedded in it travels with it: the marker's copy becomes a
// branch over the copied block, and vertex loads after the block that read
// from it are pointed at the copy. The source cursor is last_material_dl.
void copy_material_inline(const Guest& g) {
    namespace w = objects_work;
    const uint32_t end0 = g.u32(sym::dl_end_pattern), end1 = g.u32(sym::dl_end_pattern + 4);
    const uint32_t marker = g.u32(sym::vertex_block_marker);
    uint32_t q = g.u32(sym::last_material_dl);
    uint32_t d = g.u32(sym::gfx_dl_cursor);
    auto at_end = [&](uint32_t a) { return g.u32(a) == end0 && g.u32(a + 4) == end1; };
    if (at_end(q)) return;
    uint32_t block_src = 0, block_dst = 0, block_end = 0, passed = 0;
    // A list without its end pattern stops after a whole frame list's worth of commands.
    for (uint32_t n = 0; n < 0x2000; n++) {
        const uint32_t w0 = g.u32(q), w1 = g.u32(q + 4);
        g.w32(d, w0);
        g.w32(d + 4, w1);
        if (w0 == marker) {
            block_src = q;
            block_dst = d;
            block_end = w1;
        }
        if (block_end != 0 && q == block_end) {
            g.w32(block_dst, 0xDE010000);
            g.w32(block_dst + 4, d);
            passed = d;
        }
        if (passed != 0 && (w0 >> 24) == 0x01 && block_src <= w1 && w1 < block_end) {
            g.w32(d + 4, block_dst + (w1 - block_src));
        }
        q += 8;
        d += 8;
        g.w32(sym::last_material_dl, q);
        g.w32(sym::gfx_dl_cursor, d);
        if (at_end(q)) return;
    }
}

// Whether the four vertices of one more quad fit at the sprite vertex cursor:
// the cursor must lie in one of the two pools with 64 bytes left before that
// pool's end word. Pools that were never set up (start 0) hold nothing, so a
// piece is never written over low memory or past its pool.
bool vertex_pool_has_room(const Guest& g, uint32_t cursor) {
    if (cursor == 0) return false;
    for (uint32_t i = 0; i < 2; i++) {
        const uint32_t start = g.u32(sym::sprite_vertex_pool + 8 * i);
        const uint32_t end = g.u32(sym::sprite_vertex_pool + 8 * i + 4);
        if (start != 0 && start <= cursor && cursor < end && end - cursor >= 64) return true;
    }
    return false;
}

}  // namespace model_object_detail

// (display object of type 6, model_object_data)
void model_object_init(uint8_t* rdram, MipsContext* ctx) {
    namespace d = model_object_detail;
    namespace mo = model_object;
    namespace md = model_object_data;
    Guest g(rdram, ctx);
    const uint32_t object = g.a0(), data = g.a1();
    const uint32_t rec = g.u32(object + display_object::model);
    d::init_common(g, object, rec, data);
    g.wf32(rec + mo::blend_counter, 0.0f);
    g.w32(rec + mo::word_54, 0);
    g.w16(rec + mo::resource4, 0);
    g.w32(rec + mo::segment9, 0);
    g.w32(rec + mo::segment10, 0);
    for (uint32_t i = 0; i < 3; i++) g.w32(rec + mo::anim_state + 4 * i, g.u32(data + md::anim_state + 4 * i));
    g.w8(rec + mo::track, g.u8(data + md::track));
    g.w8(rec + mo::track_mirrored, g.u8(data + md::track_mirrored));
    g.w16(rec + mo::half_6c, 0);
    g.w32(rec + mo::word_70, 0);
    g.w16(rec + mo::half_74, 0);
    for (uint32_t i = 0; i < 6; i++) g.w32(rec + mo::world_position + 4 * i, 0);
    d::colour_a_opaque_black(g, rec);
}

// (display object of type 12, model_object_data) The common fields only.
void model_object_init_slot(uint8_t* rdram, MipsContext* ctx) {
    namespace d = model_object_detail;
    Guest g(rdram, ctx);
    const uint32_t object = g.a0(), data = g.a1();
    const uint32_t rec = g.u32(object + display_object::slot);
    d::init_common(g, object, rec, data);
    g.w32(rec + model_object::segment9, 0);
    d::colour_a_opaque_black(g, rec);
}

// (quads) Two vertex pools of quads × 64 bytes, one per frame buffer.
void sprite_vertex_pools_alloc(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t size = (g.a0() & 0xFFFF) * 64;
    for (uint32_t i = 0; i < 2; i++) {
        const uint32_t block = call(rdram, ctx, sym::heap_alloc, size);
        g.w32(sym::sprite_vertex_pool + 8 * i, block);
        g.w32(sym::sprite_vertex_pool + 8 * i + 4, block + size);
    }
}

// (vertex) Flag 0, colour opaque white.
void vertex_set_white(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t v = g.a0();
    g.w16(v + 6, 0);
    for (uint32_t i = 0; i < 4; i++) g.w8(v + 12 + i, 255);
}

// (display object) Each piece of the record's sprite list as a textured quad in
// the object's space: x right, y up, later pieces in front. A piece whose
// vertices no longer fit the vertex pool is left out.
void sprite_quads_draw(uint8_t* rdram, MipsContext* ctx) {
    namespace d = model_object_detail;
    namespace mo = model_object;
    namespace sp = sprite_piece;
    using namespace objects_dl;
    Guest g(rdram, ctx);
    const uint32_t rec = object_record(g, g.a0());
    gfx::DlWriter dl(g);
    const uint32_t list =
        call_around(dl, g, sym::resource_pointer, g.u16(rec + mo::resource3), g.u32(rec + mo::geometry));
    const uint32_t flags = g.u32(rec + mo::flags);
    load_tlut_256(dl, 0x04000000);
    const uint32_t n = g.u16(list + sprite_list::count + 2);
    const bool four_bit = g.u8(list + sprite_list::depth) == 0;
    for (uint32_t k = 0; k < n; k++) {
        if (!d::vertex_pool_has_room(g, g.u32(sym::sprite_vertex_cursor))) continue;
        const uint32_t piece = list + sprite_list::pieces + sp::size * k;
        const int32_t w = g.u8(piece + sp::width), h = g.u8(piece + sp::height);
        const int32_t x = g.s16(piece + sp::x), y = g.s16(piece + sp::y);
        int32_t x0 = x, x1 = x + w, y0 = -(y + h), y1 = -y;
        uint32_t f = g.u8(piece + sp::flags);
        if (flags & mo::kMirrorX) {
            x0 = -(x + w);
            x1 = -x;
            f ^= 1;
        }
        if (flags & mo::kFlipY) {
            y0 = y;
            y1 = y + h;
            f ^= 2;
        }
        int32_t s0 = 0, s1 = w * 64, t0 = h * 64, t1 = 0;
        if (f & 1) std::swap(s0, s1);
        if (f & 2) std::swap(t0, t1);

        const CiBlockShape shape = ci_block_shape(w, h, four_bit);
        const uint32_t pal = g.u8(piece + sp::palette) & 0xF;
        load_ci_block(dl, {g.u32(piece + sp::texture), 0x070DC370, shape.texels_minus_1, shape.dxt,
                           (four_bit ? 0xF5400000u : 0xF5480000u) | (shape.line << 9),
                           (four_bit ? pal << 20 : 0u) | 0x000DC370, tile_size_word(w, h)});
        dl.cmd(0x01004008, g.u32(sym::sprite_vertex_cursor));
        const int32_t corners[4][4] = {{x0, y0, s0, t0}, {x0, y1, s0, t1}, {x1, y0, s1, t0}, {x1, y1, s1, t1}};
        for (const auto& c : corners) {
            const uint32_t v = g.u32(sym::sprite_vertex_cursor);
            g.w16(v + 0, static_cast<uint32_t>(c[0]));
            g.w16(v + 2, static_cast<uint32_t>(c[1]));
            g.w16(v + 4, k);
            g.w16(v + 8, static_cast<uint32_t>(c[2]));
            g.w16(v + 10, static_cast<uint32_t>(c[3]));
            call_around(dl, g, sym::vertex_set_white, v);
            g.w32(sym::sprite_vertex_cursor, v + 16);
        }
        dl.cmd(0x06000206, 0x00060400);  // triangles 0-1-3 and 3-2-0
    }
}

// (display object of type 6 or 12)
void model_object_draw(uint8_t* rdram, MipsContext* ctx) {
    namespace d = model_object_detail;
    namespace mo = model_object;
    namespace w = objects_work;
    using namespace objects_dl;
    Guest g(rdram, ctx);
    const uint32_t object = g.a0();
    gfx::DlWriter dl(g);
    const uint32_t mtx = call_around(dl, g, sym::gfx_alloc_matrix);
    g.w32(object + display_object::matrix, mtx);
    const bool has_model = g.u32(object + display_object::model) != 0;
    const uint32_t rec = object_record(g, object);
    auto b = [&](uint32_t off) { return uint32_t{g.u8(rec + off)}; };

    // Segments.
    if (has_model) {
        if (const uint32_t id = g.u16(rec + mo::resource4)) resource_segment(dl, g, 4, id);
        if (const uint32_t s = g.u32(rec + mo::segment10)) segment(dl, 10, s);
    }
    if (const uint32_t s = g.u32(rec + mo::segment9)) segment(dl, 9, s);
    resource_segment(dl, g, 3, g.u16(rec + mo::resource3));
    resource_segment(dl, g, 13, g.u16(rec + mo::resource13));

    // Material list: called, skipped when the previous model's is the same, or copied inline.
    const uint32_t mword = g.u32(rec + mo::material);
    const uint32_t mlist = mword & 0x8FFFFFFF;
    if (((mword & 0x40000000) == 0 && g.u32(sym::last_material_dl) == mlist) || mlist == 0) {
        dl.pipe_sync();
    } else {
        g.w32(sym::last_material_dl, mlist);
        if ((mword & 0x20000000) == 0) {
            display_list(dl, mlist);
        } else {
            dl.flush();
            d::copy_material_inline(g);
            dl.reload();
        }
    }

    uint32_t f = g.u32(rec + mo::flags);
    switch (f & mo::kColourBField) {
        case mo::kEnvColour: dl.cmd(0xFB000000, rgba(g, rec + mo::colour_b)); break;
        case mo::kFog: {
            int32_t fm = 0, fo = 0;
            d::fog_factors(b(mo::colour_b + 3), fm, fo);
            dl.cmd(0xDB080000, (static_cast<uint32_t>(fm) << 16) | (static_cast<uint32_t>(fo) & 0xFFFF));
            dl.cmd(0xF8000000,
                   (b(mo::colour_b) << 24) | (b(mo::colour_b + 1) << 16) | (b(mo::colour_b + 2) << 8) | 0xFF);
            break;
        }
        case mo::kTile0FromB:
            dl.cmd(0xF2000000 | (b(mo::colour_b) << 12) | b(mo::colour_b + 1),
                   (b(mo::colour_b + 2) << 12) | b(mo::colour_b + 3));
            break;
        default: break;
    }
    if (f & (mo::kPrimColour | mo::kReflection | mo::kLookatOnly | mo::kLights | mo::kTile1FromA)) {
        const auto lookat = [&]() {
            const uint32_t p = g.u32(objects_work::kReflectionLookatPtr);
            dl.cmd(0xDC08000A, p);
            dl.cmd(0xDC08030A, p + 16);
        };
        if (f & mo::kPrimColour) prim_colour(dl, rgba(g, rec + mo::colour_a));
        if (f & mo::kReflection) {
            g.w32(object + display_object::priority, 0x80000500);
            lookat();
            const uint32_t scroll = g.u32(objects_work::kReflectionScrollPtr);
            for (uint32_t tile = 0; tile < 2; tile++) {
                const uint32_t s = g.u32(scroll + 8 * tile), t = g.u32(scroll + 8 * tile + 4);
                dl.cmd(0xF2000000 | ((s & 0xFFF) << 12) | (t & 0xFFF),
                       (tile << 24) | (((s + 124) & 0xFFF) << 12) | ((t + 124) & 0xFFF));
            }
        }
        if (f & mo::kLookatOnly) lookat();
        if (f & mo::kLights) {
            dl.cmd(0xDB020000, 48);  // two lights
            dl.cmd(0xDC08060A, objects_work::kModelLight1);
            dl.cmd(0xDC08090A, objects_work::kModelLight2);
            dl.cmd(0xDC080C0A, objects_work::kModelLights);  // ambient
        }
        if (f & mo::kTile1FromA) {
            dl.cmd(0xF2000000 | (b(mo::colour_a) << 12) | b(mo::colour_a + 1),
                   0x01000000 | (b(mo::colour_a + 2) << 12) | b(mo::colour_a + 3));
        }
    }

    if (g.u32(rec + mo::geometry) == 0) return;
    call_around(dl, g, sym::object_matrix_setup, object, f, mtx);
    f = g.u32(rec + mo::flags);
    if (f & mo::kSpriteQuads) {
        call_around(dl, g, sym::sprite_quads_draw, object);
        return;
    }
    display_list(dl, g.u32(rec + mo::geometry));
    if (const uint32_t second = g.u32(rec + mo::geometry2)) display_list(dl, second);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(model_object_init, 0x178),
    QV_FN(model_object_init_slot, 0x11C),
    QV_FN(sprite_vertex_pools_alloc, 0x68),
    QV_FN(vertex_set_white, 0x1C),
    QV_FN(sprite_quads_draw, 0x738),
    QV_FN(model_object_draw, 0x998))
// clang-format on

}  // namespace game::boot
