// Camera keyframe playback: eye, look-at point and a seventh value of a camera
// object, one tick per call.
#include "anim_math.h"
#include "anim_records.h"
#include "boot/anim/anim.h"
#include "game/kit.h"

namespace game::boot {

using namespace anim;

// a0 = camera display object, a1 = keyframe_anim_desc. Returns 1 on the call
// that finds the track's end.
void camera_keyframe_play(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t rec = g.u32(g.a0() + display_object::model);
    const uint32_t desc = g.a1();
    const uint32_t track = game::call(rdram, ctx, sym::resource_pointer, g.u16(desc + keyframe_desc::resource),
                                      g.u32(desc + keyframe_desc::pointer));
    if (track != g.u32(rec + model_anim::camera_track)) {
        g.wf32(rec + model_anim::camera_tick, 0.0f);
        g.w32(rec + model_anim::camera_track, track);
    }
    const float tick = g.f32(rec + model_anim::camera_tick);
    const float last = g.f32(track) - 1.0f;
    float length = static_cast<float>(g.u16(desc + keyframe_desc::length) & 0x7FFF);
    if (length == 0.0f) length = last;

    // A track of a single key has no length: it shows its key and ends at once
    // (the step would be 0 / 0).
    float pos = 0.0f;
    if (length != 0.0f) {
        pos = tick * (last / length);
        if (pos > last) pos = last;
    }
    const int32_t i = trunc_to_s32(pos);
    const float f = pos - static_cast<float>(i);
    const uint32_t key0 = track + 4 + 28 * static_cast<uint32_t>(i);
    const uint32_t key1 = key0 + 28;

    constexpr uint32_t kFields[7] = {model_anim::camera_eye_x,      model_anim::camera_eye_x + 4,
                                     model_anim::camera_eye_x + 8,  model_anim::camera_eye_x + 12,
                                     model_anim::camera_eye_x + 16, model_anim::camera_eye_x + 20,
                                     model_anim::camera_extra};
    const bool exact = pos == static_cast<float>(i);
    for (uint32_t k = 0; k < 7; k++) {
        const float from = g.f32(key0 + 4 * k);
        g.wf32(rec + kFields[k], exact ? from : from + (g.f32(key1 + 4 * k) - from) * f);
    }

    if (tick >= length) {
        if (g.u16(desc + keyframe_desc::length) & keyframe_desc::loop) g.wf32(rec + model_anim::camera_tick, 0.0f);
        g.ret(1);
        return;
    }
    g.wf32(rec + model_anim::camera_tick, tick + 1.0f);
    g.ret(0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(camera_keyframe_play, 0x288))
// clang-format on

}  // namespace game::boot
