// Part keyframes: reading one or two keyframes of an animation's part keys from
// the cartridge and turning them into a pose per part, mirrored when asked.
#include "anim_math.h"
#include "anim_records.h"
#include "boot/anim/anim.h"
#include "game/kit.h"

namespace game::boot {

using namespace anim;

// a0, a1, a2 = addresses of the s16 angles x, y, z; a3 = track number.
// Mirrors the angles for that track. Returns -1.
void anim_angles_mirror(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t px = g.a0();
    const uint32_t py = g.a1();
    const uint32_t pz = g.a2();
    const uint16_t track = static_cast<uint16_t>(g.a3());
    switch (track) {
        case 0:
            g.w16(px, 0x3000 - g.s16(px));
            g.w16(pz, 0x3000 - g.s16(pz));
            break;
        case 5:
            g.w16(px, 0x200A - g.s16(px));
            g.w16(py, 0x2000 - g.s16(py));
            break;
        default:
            g.w16(px, 0x2000 - g.s16(px));
            g.w16(py, 0x2000 - g.s16(py));
            break;
    }
    g.ret(0xFFFFFFFFu);
}

// a0 = model_record, a1 = track: mirrors the record's rotation.
void part_angles_mirror(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t rec = g.a0();
    game::call(rdram, ctx, sym::anim_angles_mirror, rec + model_record::angle_x, rec + model_record::angle_x + 2,
               rec + model_record::angle_x + 4, g.a1());
}

// a0, a1, a2 = anim_state by value; a3 = fraction (f32 bits); stack 4 = pose
// table, 5 = keyframe index, 6 = part count, 7 = parts, 8 = part-state map,
// 9 = state index. Poses every part mapped to the state and returns the
// usable part count.
void anim_pose_read(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0();
    const uint16_t flags = static_cast<uint16_t>(g.a1());
    const uint32_t fraction_bits = g.a3();
    float fraction;
    std::memcpy(&fraction, &fraction_bits, 4);
    const uint32_t pose_table = g.arg(4);
    const uint16_t keyframe = static_cast<uint16_t>(g.arg(5));
    uint16_t count = static_cast<uint16_t>(g.arg(6));
    const uint32_t parts = g.arg(7);
    const uint32_t map = g.arg(8);
    const uint16_t u = static_cast<uint16_t>(g.arg(9));

    GuestCall c(rdram, ctx);
    c.a(0, id).call(sym::anim_file_rom_offset);
    const uint32_t file_offset = c.v1();
    c.a(0, id).call(sym::anim_header_load);

    const uint32_t tracks = g.u8(sym::anim_header_buffer + anim_header::tracks);
    const uint32_t elements = g.u8(sym::anim_header_buffer + anim_header::elements);
    const uint32_t keyframe_size = tracks * elements * 6;
    const uint32_t keys = fraction == 0.0f ? 1 : 2;
    const uint32_t source =
        file_offset + ((g.u32(sym::anim_header_buffer + anim_header::part_keys) + keyframe * keyframe_size) & 0xFFFFFF);
    c.a(0, source).a(1, sym::anim_key_block).a(2, keyframe_size * keys).call(sym::anim_rom_read);

    if (tracks + 1 < count) count = static_cast<uint16_t>(tracks + 1);
    // The pose tables hold 48 parts; parts beyond them are not posed.
    if (count > kMaxParts) count = kMaxParts;
    if (count < 2) {
        g.ret(count);
        return;
    }
    const uint32_t second = sym::anim_key_block + ((tracks * elements) & 0xFF) * 6;
    for (uint32_t i = 1; i < count; i++) {
        if (g.u16(map + 2 * i) != u) continue;
        const uint32_t rec = g.u32(g.u32(parts + 4 * i) + display_object::model);
        if (g.u32(rec + model_record::model_entry) == 0) continue;
        const bool mirrored = (flags & anim_state::mirrored) != 0;
        const uint32_t track = g.u8(rec + (mirrored ? model_anim::mirror_track : model_record::part_number));
        const uint32_t e = (track * elements) & 0xFF;
        const uint32_t pose = pose_table + (i - 1) * part_pose::size;

        for (uint32_t axis = 0; axis < 3; axis++) {
            int16_t angle = g.s16(sym::anim_key_block + e * 6 + 2 * axis);
            if (fraction != 0.0f) {
                const int16_t next = g.s16(second + e * 6 + 2 * axis);
                const int32_t d = angle_short_delta(static_cast<uint16_t>(next - angle));
                angle =
                    static_cast<int16_t>(trunc_to_s32(static_cast<float>(d) * fraction + static_cast<float>(angle)));
            }
            g.w16(pose + part_pose::rot_x + 2 * axis, static_cast<uint16_t>(angle));
        }
        if (mirrored) {
            game::call(rdram, ctx, sym::anim_angles_mirror, pose + part_pose::rot_x, pose + part_pose::rot_x + 2,
                       pose + part_pose::rot_x + 4, track);
        }
        for (uint32_t axis = 0; axis < 3; axis++) {
            float scale = 1.0f;
            if (elements == 2) {
                const int16_t s = g.s16(sym::anim_key_block + (e + 1) * 6 + 2 * axis);
                scale = static_cast<float>(static_cast<double>(s) * 0.00390625);
                if (fraction != 0.0f) {
                    const int16_t n = g.s16(second + (e + 1) * 6 + 2 * axis);
                    const double from = scale;
                    scale = static_cast<float>(from + (static_cast<double>(n) * 0.00390625 - from) *
                                                          static_cast<double>(fraction));
                }
            }
            g.wf32(pose + part_pose::scale_x + 4 * axis, scale);
        }
    }
    g.ret(count);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(anim_angles_mirror, 0xE4),
    QV_FN(part_angles_mirror, 0x38),
    QV_FN(anim_pose_read, 0x4D8))
// clang-format on

}  // namespace game::boot
