// Root motion: places the body relative to the root and moves the model through
// the world by the motion of its animation's root track.
#include "anim_math.h"
#include "anim_records.h"
#include "boot/anim/anim.h"
#include "game/kit.h"

namespace game::boot {

using namespace anim;

// f12 = coordinate; returns it rounded to a multiple of 1/1024 in f0, halves
// away from zero.
void coord_quantize(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float p = g.f12() * 1024.0f;
    const double rounded = static_cast<double>(p) + (p >= 0.0f ? 0.5 : -0.5);
    const int32_t k = trunc_to_s32(rounded);
    g.retf(static_cast<float>(static_cast<double>(static_cast<float>(k)) * 0.0009765625));
}

// a0 = parts, a1 = model_animation.
void model_root_motion(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t parts = g.a0();
    const uint32_t anim = g.a1();
    const uint32_t root = g.u32(g.u32(parts + 0) + display_object::model);
    const uint32_t body = g.u32(g.u32(parts + 4) + display_object::model);
    const uint32_t state = anim + model_animation::state;
    const uint16_t flags = g.u16(anim + model_animation::state_flags);

    GuestFrame frame(ctx, 16);
    const uint32_t position_addr = frame.addr(0);
    const uint32_t fraction_addr = frame.addr(4);
    const uint32_t length_addr = frame.addr(8);
    const uint32_t last_addr = frame.addr(10);
    GuestCall c(rdram, ctx);
    c.a(0, g.u32(state + anim_state::id)).call(sym::anim_file_rom_offset);
    const uint32_t file_offset = c.v1();
    c.a(0, state).a(1, position_addr).a(2, fraction_addr).a(3, length_addr).stack(4, last_addr);
    c.call(sym::anim_frame_position);
    const float last_key = c.f0();
    const float pos = g.f32(position_addr);
    const float frac = g.f32(fraction_addr);
    const uint16_t length_word = g.u16(length_addr);
    const uint16_t last = g.u16(last_addr);
    const uint32_t root_track = g.u32(sym::anim_header_buffer + anim_header::root_track);

    const uint32_t k = to_u32(pos) & 0xFFFF;
    c.a(0, file_offset + ((root_track + k * root_key::size) & 0xFFFFFF))
        .a(1, sym::root_key_pair)
        .a(2, 2 * root_key::size);
    c.call(sym::anim_rom_read);
    const uint32_t a = sym::root_key_pair;
    const uint32_t b = sym::root_key_pair + root_key::size;

    float body_x = g.f32(a + root_key::body_x) - g.f32(a + root_key::root_x);
    float body_z = g.f32(a + root_key::body_z) - g.f32(a + root_key::root_z);
    float p[3] = {g.f32(a + root_key::root_x), g.f32(a + root_key::root_y), g.f32(a + root_key::root_z)};
    float h = g.f32(a + root_key::body_height);
    if (frac != 0.0f) {
        const float to_x = g.f32(b + root_key::body_x) - g.f32(b + root_key::root_x);
        const float to_z = g.f32(b + root_key::body_z) - g.f32(b + root_key::root_z);
        body_x = body_x + (to_x - body_x) * frac;
        body_z = body_z + (to_z - body_z) * frac;
        for (uint32_t axis = 0; axis < 3; axis++) {
            p[axis] = p[axis] + (g.f32(b + root_key::root_x + 4 * axis) - p[axis]) * frac;
        }
        h = h + (g.f32(b + root_key::body_height) - h) * frac;
    }

    // At a loop's wrap the reference restarts where the animation restarts.
    const uint32_t reference = anim + model_animation::reference;
    const uint16_t tick = g.u16(anim + model_animation::state_tick);
    if (length_word & anim_header::loop) {
        uint32_t seed = 0;
        uint32_t seed_rom = 0xFFFFFFFFu;
        if ((flags & anim_state::backwards) == 0) {
            if (tick == 1) {
                if (k == 0) {
                    seed = a;
                } else {
                    seed_rom = file_offset + (root_track & 0xFFFFFF);
                }
            }
        } else if (last == tick + 1) {
            const uint32_t last_index = to_u32(last_key) & 0xFFFF;
            if (k == (to_u32(last_key - 1.0f) & 0xFFFF)) {
                seed = b;
            } else if (k == last_index) {
                seed = a;
            } else {
                seed_rom = file_offset + ((root_track + last_index * root_key::size) & 0xFFFFFF);
            }
        }
        if (seed != 0) {
            for (uint32_t axis = 0; axis < 3; axis++) g.w32(reference + 4 * axis, g.u32(seed + 4 * axis));
        } else if (seed_rom != 0xFFFFFFFFu) {
            c.a(0, seed_rom).a(1, reference).a(2, 12).call(sym::anim_rom_read);
        }
    }

    float delta[3] = {0.0f, 0.0f, 0.0f};
    const double start = (flags & anim_state::backwards) ? static_cast<double>(last_key) : 0.0;
    if (g.u8(anim + model_animation::reset) != 0 || (flags & anim_state::hold) || static_cast<double>(pos) == start) {
        g.w8(anim + model_animation::reset, 0);
    } else {
        for (uint32_t axis = 0; axis < 3; axis++) delta[axis] = p[axis] - g.f32(reference + 4 * axis);
    }

    const float body_y = static_cast<float>(static_cast<double>(h * g.f32(anim + model_animation::body_height_factor)) /
                                            g.D(sym::body_height_divisor));
    if (flags & anim_state::mirrored) {
        body_x = -body_x;
        delta[0] = -delta[0];
    }
    g.wf32(body + model_record::pos_x, body_x);
    g.wf32(body + model_record::pos_x + 4, body_y);
    g.wf32(body + model_record::pos_x + 8, body_z);
    for (uint32_t axis = 0; axis < 3; axis++) g.wf32(reference + 4 * axis, p[axis]);

    for (uint32_t axis = 0; axis < 3; axis++) {
        delta[axis] = delta[axis] * g.f32(root + model_record::scale_x + 4 * axis);
        g.wf32(anim + model_animation::delta + 4 * axis, delta[axis]);
    }

    const uint32_t yaw = static_cast<uint32_t>(static_cast<int32_t>(g.s16(root + model_record::angle_y)));
    c.a(0, yaw).call(sym::angle_sin);
    const float s = c.f0();
    c.a(0, yaw).call(sym::angle_cos);
    const float co = c.f0();
    const float motion_x = delta[0] * co + s * delta[2];
    const float motion_z = co * delta[2] - delta[0] * s;
    g.wf32(anim + model_animation::world_motion, motion_x);
    g.wf32(anim + model_animation::world_motion + 4, delta[1]);
    g.wf32(anim + model_animation::world_motion + 8, motion_z);

    if ((flags & (anim_state::hold | anim_state::motion_not_applied)) == 0) {
        g.wf32(root + model_record::pos_x, g.f32(root + model_record::pos_x) + motion_x);
        g.wf32(root + model_record::pos_x + 8, g.f32(root + model_record::pos_x + 8) + motion_z);
        if ((flags & anim_state::vertical_motion_not_applied) == 0) {
            g.wf32(root + model_record::pos_x + 4, g.f32(root + model_record::pos_x + 4) + delta[1]);
        }
    }
    for (uint32_t axis = 0; axis < 3; axis++) {
        const uint32_t at = root + model_record::pos_x + 4 * axis;
        c.f12(g.f32(at)).call(sym::coord_quantize);
        g.wf32(at, c.f0());
    }

    for (uint32_t off = 0; off < anim_state::size; off += 4) {
        const uint32_t word = g.u32(body + model_record::anim_request + off);
        g.w32(root + model_record::anim_request + off, word);
        g.w32(state + off, word);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(coord_quantize, 0x80),
    QV_FN(model_root_motion, 0x808))
// clang-format on

}  // namespace game::boot
