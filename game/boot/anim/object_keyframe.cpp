// Rigid keyframe playback: a short track moves one display object as a whole,
// one tick per call, with the playback state kept in its model record.
#include "anim_math.h"
#include "anim_records.h"
#include "boot/anim/anim.h"
#include "game/kit.h"

namespace game::boot {

using namespace anim;

namespace object_keyframe_detail {

// Keys of rotation, then position (24 bytes each).
struct RotationAndPosition {
    static constexpr bool rotation_only = false;
    static constexpr uint32_t key_size = 24;
    static constexpr uint32_t divisors = sym::keyframe_rotation_divisors;
};

// Keys of rotation alone (12 bytes each); a resource id of 0 means the
// descriptor holds the track's address.
struct RotationOnly {
    static constexpr bool rotation_only = true;
    static constexpr uint32_t key_size = 12;
    static constexpr uint32_t divisors = sym::keyframe_rotation_only_divisors;
};

// a0 = display object, a1 = keyframe_anim_desc. Writes the pose of the current
// tick and advances it; returns 1 on the tick that reaches the track's end.
template <typename Keys>
void play(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t rec = g.u32(g.a0() + display_object::model);
    const uint32_t desc = g.a1();
    const uint16_t resource = g.u16(desc + keyframe_desc::resource);
    const uint32_t pointer = g.u32(desc + keyframe_desc::pointer);
    const uint32_t track = (Keys::rotation_only && resource == 0)
                               ? pointer
                               : game::call(rdram, ctx, sym::resource_pointer, resource, pointer);
    if (track != g.u32(rec + model_anim::keyframe_track)) {
        g.wf32(rec + model_anim::keyframe_tick, 0.0f);
        g.w32(rec + model_anim::keyframe_track, track);
    }
    const float tick = g.f32(rec + model_anim::keyframe_tick);
    const float key_count = g.f32(track);
    float length = static_cast<float>(g.u16(desc + keyframe_desc::length) & 0x7FFF);
    if (length == 0.0f) length = key_count - 1.0f;

    float f = 0.0f;
    uint32_t key0 = track + 4;
    if (Keys::rotation_only ? length > 0.0f : length != 0.0f) {
        const float last = key_count - 1.0f;
        float pos = last / length * tick;
        int32_t i;
        if constexpr (Keys::rotation_only) {
            if (pos >= last) {
                i = trunc_to_s32(last);
            } else {
                i = trunc_to_s32(pos);
                f = pos - static_cast<float>(i);
            }
        } else {
            if (pos > last) pos = last;
            i = trunc_to_s32(pos);
            f = pos - static_cast<float>(i);
        }
        key0 = track + 4 + Keys::key_size * static_cast<uint32_t>(i);
    }
    const uint32_t key1 = key0 + Keys::key_size;

    if (f == 0.0f) {
        const double exact = g.D(Keys::divisors + 24);
        for (uint32_t j = 0; j < 3; j++) {
            g.w16(rec + model_record::angle_x + 2 * j,
                  static_cast<uint32_t>(trunc_to_s32(static_cast<double>(g.f32(key0 + 4 * j)) / exact)));
        }
        if constexpr (!Keys::rotation_only) {
            for (uint32_t j = 0; j < 3; j++) g.w32(rec + model_record::pos_x + 4 * j, g.u32(key0 + 12 + 4 * j));
        }
    } else {
        GuestCall c(rdram, ctx);
        for (uint32_t j = 0; j < 3; j++) {
            const float from = g.f32(key0 + 4 * j);
            c.f12(g.f32(key1 + 4 * j) - from).call(sym::float_wrap_centered);
            const float r = from + f * c.f0();
            g.w16(rec + model_record::angle_x + 2 * j,
                  static_cast<uint32_t>(trunc_to_s32(static_cast<double>(r) / g.D(Keys::divisors + 8 * j))));
        }
        if constexpr (!Keys::rotation_only) {
            for (uint32_t j = 0; j < 3; j++) {
                const float from = g.f32(key0 + 12 + 4 * j);
                g.wf32(rec + model_record::pos_x + 4 * j, from + (g.f32(key1 + 12 + 4 * j) - from) * f);
            }
        }
    }

    if (tick < length) {
        g.wf32(rec + model_anim::keyframe_tick, tick + 1.0f);
        g.ret(0);
        return;
    }
    if (g.u16(desc + keyframe_desc::length) & keyframe_desc::loop) g.wf32(rec + model_anim::keyframe_tick, 0.0f);
    g.ret(1);
}

}  // namespace object_keyframe_detail

void object_keyframe_play(uint8_t* rdram, MipsContext* ctx) {
    object_keyframe_detail::play<object_keyframe_detail::RotationAndPosition>(rdram, ctx);
}

void object_keyframe_play_rotation(uint8_t* rdram, MipsContext* ctx) {
    object_keyframe_detail::play<object_keyframe_detail::RotationOnly>(rdram, ctx);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(object_keyframe_play, 0x39C),
    QV_FN(object_keyframe_play_rotation, 0x328))
// clang-format on

}  // namespace game::boot
