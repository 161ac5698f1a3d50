// A player's process held by a take-over: its model, animation and pad, the
// owner process with its reference record, and every routine the take-over
// states call faked and logged (angles and square roots computed for real).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "companion/takeover/takeover.h"
#include "testkit/guest.h"

namespace takeover_test {

using game::companion::takeover::gs;

constexpr uint32_t kProcess = 0x80600000;
constexpr uint32_t kAnimation = 0x80600200;
constexpr uint32_t kList = 0x80600400;
constexpr uint32_t kPlayerObject = 0x80600500;
constexpr uint32_t kModel = 0x80600600;
constexpr uint32_t kPad = 0x80600700;
constexpr uint32_t kOwnerProcess = 0x80600800;
constexpr uint32_t kOwnerObject = 0x80600900;
constexpr uint32_t kReference = 0x80600A00;

constexpr uint32_t kStatus = sym::player_status_flags;
constexpr uint32_t kKind = gs(0xEF5);
constexpr uint32_t kOwner = gs(0xEF8);
constexpr uint32_t kWaitOwner = gs(0x24);
constexpr uint32_t kAttribute = gs(0x35A);
constexpr uint32_t kFreeControl = sym::field::func_801E5010_10AF0D0;
constexpr uint32_t kCounter = sym::companion::takeover_counter;

struct Record {
    uint32_t id;
    uint16_t frame, flags;
    float rate;
    bool operator==(const Record&) const = default;
};

// The game's 13-bit sine and cosine, exact on the quarter turns.
inline float sin13(uint32_t a) {
    a &= 0x1FFF;
    if ((a & 0x7FF) == 0) {
        static constexpr float kQuarters[4] = {0.0f, 1.0f, 0.0f, -1.0f};
        return kQuarters[a >> 11];
    }
    return static_cast<float>(std::sin(a * (2.0 * M_PI / 8192.0)));
}
inline float cos13(uint32_t a) { return sin13(a + 0x800); }
inline uint32_t atan13(float x, float z) {
    if (x == 0.0f && z == 0.0f) return 0;
    return static_cast<uint32_t>(std::lround(std::atan2(x, z) * (8192.0 / (2.0 * M_PI)))) & 0x1FFF;
}

class TakeoverTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x5C, kAnimation);
        put32(kProcess + 0x68, kPad);
        put32(gs(0xE0), kPlayerObject);
        put32(kPlayerObject + 0x2C, kModel);
        put32(kOwnerProcess + 0x24, kOwnerObject);
        put32(kOwnerObject + 0x30, kReference);
        put32(kOwner, kOwnerProcess);
        put32(gs(0xEFC), 7);
        put_record(sym::field::field_offset_vector, {0x1680041, 0, 0, 1.0f});
        put_record(sym::companion::object_use_anim_a, {0x1680070, 0, 0x10, 1.0f});
        put_record(sym::companion::object_use_anim_b, {0x1680071, 0, 0x20, 0.5f});
        put_record(kAnimation + 0x1C, {0x1680041, 9, 0, 0.75f});

        animate_ = &fake(sym::model_animate).does([this](uint8_t*, MipsContext* c) {
            // The animation moves the model, as a walking one does.
            putf(kModel + 0x04, getf(kModel + 0x04) + animate_shift_);
            c->r2 = ended_;
        });
        blend_ = &fake(sym::model_animate_ex).records_stack(2);
        parts_ = &fake(sym::model_set_parts_vec3_18);
        goto_ = &fake(sym::process_goto);
        stance_ = &fake(sym::common::func_801C4A5C_108F5AC).does([this](uint8_t*, MipsContext*) {
            applied_.push_back(get32(kProcess + 0x54));
        });
        camera_ = &fake(sym::common::camera_mode_set);
        sin_ = &fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = sin13(c->r4); });
        cos_ = &fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = cos13(c->r4); });
        atan_ = &fake(sym::angle_atan2).does([](uint8_t*, MipsContext* c) { c->r2 = atan13(c->f12.fl, c->f14.fl); });
        sqrt_ = &fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        probe_ = &fake(sym::common::collision_probe_excl1_hit).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            std::pair<bool, uint8_t> hit{contact_, attribute_};
            if (!probes_.empty()) {
                hit = probes_.front();
                probes_.pop_front();
            }
            put8(kAttribute, hit.first ? hit.second : 0);
            c->r2 = hit.first ? 1 : 0;
        });
        word54_ = &fake(sym::field::live_word54_apply);
        approach_ = &fake(sym::field::player_approach_point).records_stack(1).does([this](uint8_t*, MipsContext* c) {
            c->r2 = arrived_;
        });
        climb_ = &fake(sym::field::player_surface_hold_step);
        traverse_ = &fake(sym::field::func_801ED2D4_10B7394);
        reset_ = &fake(sym::common::player_posture_reset);
    }

    void put_record(uint32_t at, const Record& r) {
        put32(at, r.id);
        put16(at + 4, r.frame);
        put16(at + 6, r.flags);
        putf(at + 8, r.rate);
    }
    Record record(uint32_t at) const { return {get32(at), get16(at + 4), get16(at + 6), getf(at + 8)}; }
    Record current() const { return record(kAnimation + 0x1C); }
    // The record that a model_set_parts_vec3_18 call put on the parts.
    Record started(size_t i) const {
        const auto& c = parts_->call(i);
        return {c.a[1], static_cast<uint16_t>(c.a[2] >> 16), static_cast<uint16_t>(c.a[2]), game::bits_f32(c.a[3])};
    }

    void player_at(float x, float y, float z, uint16_t yaw) {
        putf(kModel + 0x04, x);
        putf(kModel + 0x08, y);
        putf(kModel + 0x0C, z);
        put16(kModel + 0x12, yaw);
    }
    void stick(int16_t x, int16_t y) {
        put16(kPad + 0x06, static_cast<uint16_t>(x));
        put16(kPad + 0x08, static_cast<uint16_t>(y));
    }
    void kind(uint8_t k) { put8(kKind, k); }
    uint8_t kind() const { return get8(kKind); }
    uint16_t yaw() const { return get16(kModel + 0x12); }
    float vel(int i) const { return getf(kProcess + 0x40 + 4 * i); }
    void velocity(float x, float y, float z) {
        putf(kProcess + 0x40, x);
        putf(kProcess + 0x44, y);
        putf(kProcess + 0x48, z);
    }
    uint32_t went_to() const { return goto_->count() == 0 ? 0 : goto_->calls().back().a[1]; }

    // One frame of the take-over state of the player's process.
    void frame() {
        args({kProcess, kList});
        run_at(sym::companion::func_8037BE10_1305420);
    }

    uint32_t ended_ = 0;
    float animate_shift_ = 0.0f;
    bool contact_ = true;
    uint8_t attribute_ = 0;
    std::deque<std::pair<bool, uint8_t>> probes_;
    uint32_t arrived_ = 0;
    std::vector<uint32_t> applied_;  // the stance words applied, in order
    testkit::Fake *animate_, *blend_, *parts_, *goto_, *stance_, *camera_, *sin_, *cos_, *atan_, *sqrt_, *probe_;
    testkit::Fake *word54_, *approach_, *climb_, *traverse_, *reset_;
};

}  // namespace takeover_test
