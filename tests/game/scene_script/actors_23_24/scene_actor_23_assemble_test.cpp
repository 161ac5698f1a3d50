// The assemble sequence of module 23 driven frame by frame over a synthetic
// character: hide, collect, grow along the keyframes, fly out, restore and
// darken; and the matrix split into position, size and angles.
#include <cmath>
#include <utility>
#include <vector>

#include "actors_23_24_fixture.h"

namespace {

using namespace actors_23_24;

// Element i of the sequence is display object 23 - i; elements 4 and 9 do
// not count (no display object, no matrix).
uint32_t element_object(uint32_t i) { return 23 - i; }

class AssembleTest : public Actors2324Test {
protected:
    void SetUp() override {
        Actors2324Test::SetUp();
        atan_args_.clear();
        for (uint32_t i = 0; i < 24; i++) put32(ss::scene_assemble_elements + 4 * i, element_object(i));
        put32(sym::process_object_list + 4 * element_object(4), 0);
        put32(object(element_object(9)) + 0x1C, 0);
        for (uint32_t i = 0; i < kParts; i++) {
            putf(model(i) + 0x04, 1.0f + i);
            putf(model(i) + 0x08, 2.0f);
            putf(model(i) + 0x0C, -3.0f);
            for (uint32_t k = 0; k < 3; k++) putf(model(i) + 0x18 + 4 * k, 1.0f);
        }
        // Keyframes: frames 2, 0, 1, 0, ...; values 0, 1, 2, ...; factor 0.5.
        const int32_t frames[10] = {2, 0, 1, 0, 0, 0, 0, 0, 0, 0};
        for (uint32_t k = 0; k < 10; k++) {
            put32(ss::scene_assemble_keyframes + 8 * k, static_cast<uint32_t>(frames[k]));
            putf(ss::scene_assemble_keyframes + 8 * k + 4, static_cast<float>(k));
        }
        putf(ss::scene_assemble_size_factor, 0.5f);
        putf(ss::scene_assemble_angle_threshold, 0.001f);
        // The fixed-point matrix of display object j becomes a pure
        // translation to (10 j, 20 j, 30 j) with row 0 scaled by 2.
        fake(sym::matrix_fixed_to_float).does([this](uint8_t*, MipsContext* c) {
            const uint32_t out = static_cast<uint32_t>(c->r4), in = static_cast<uint32_t>(c->r5);
            const float j = static_cast<float>((in - kMatrixBase) / 0x40);
            const float m[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10 * j, 20 * j, 30 * j, 1};
            for (uint32_t k = 0; k < 16; k++) putf(out + 4 * k, m[k]);
        });
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        atan_ = &fake(sym::angle_atan2).does([this](uint8_t*, MipsContext* c) {
            atan_args_.emplace_back(c->f12.fl, c->f14.fl);
            c->r2 = static_cast<int64_t>(0x10000 + atan_args_.size());
        });
    }
    uint32_t step() { return call(sym::scene_script::func_801D7798_11E1DB8); }
    void setup(float x, float y, float z) {
        ctx()->f12.fl = x;
        ctx()->f14.fl = y;
        args({0, 0, dirura::f32_bits(z)});
        ctx()->f12.fl = x;
        ctx()->f14.fl = y;
        run_at(ss::scene_actor23_assemble_setup);
    }
    bool counts(uint32_t i) const { return i != 4 && i != 9; }
    uint32_t elem_model(uint32_t i) const { return model(element_object(i)); }
    float size(uint32_t i) const { return getf(elem_model(i) + 0x18); }
    float pos(uint32_t i, uint32_t a) const { return getf(elem_model(i) + 0x04 + 4 * a); }

    testkit::Fake* atan_ = nullptr;
    std::vector<std::pair<float, float>> atan_args_;
};

// The whole sequence over its states, checking each state's frames.
TEST_F(AssembleTest, RunsHideCollectGrowFlyRestoreDarken) {
    put32(model(element_object(6)) + 0x24, 0xABCD0015u);  // a part of kind 21 among the elements
    setup(4.0f, 8.0f, 95.0f);
    EXPECT_EQ(getf(ss::scene_assemble_target + 8), 95.0f);
    EXPECT_EQ(get32(ss::scene_assemble_state), 0u);
    EXPECT_EQ(paint(3), (Paint{0xABCD0115u, 0x40000000u | ss::scene_assemble_list_kind21, 0, 0, 0, 255}));
    EXPECT_EQ(paint(2), (Paint{0xABCD0107u, 0x40000000u | ss::scene_assemble_list, 0, 0, 0, 255}));

    // State 0: frozen, parts white and clear, the first object put in place.
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(get32(ss::scene_actor23_freeze), 1u);
    EXPECT_EQ(paint(2), (Paint{0xABCD0107u, 0x40000000u | ss::scene_assemble_list, 255, 255, 255, 0}));
    EXPECT_EQ(getf(model(0) + 0x04), 0.0f);
    EXPECT_EQ(getf(model(0) + 0x0C), 95.0f);
    EXPECT_EQ(get16(model(0) + 0x12), 0x1000u);

    // State 1: the counting elements lose their flags' upper half and size
    // and stand on the target; the others are untouched.
    const Paint skipped = paint(element_object(9));
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(get32(ss::scene_assemble_state), 2u);
    for (uint32_t i = 0; i < 24; i++) {
        SCOPED_TRACE(i);
        const uint32_t m = elem_model(i);
        if (!counts(i)) {
            EXPECT_EQ(size(i), 1.0f);
            continue;
        }
        EXPECT_EQ(get32(m + 0x24) >> 16, 0u);
        EXPECT_EQ(size(i), 0.0f);
        EXPECT_EQ(pos(i, 0), 4.0f);
        EXPECT_EQ(pos(i, 2), 95.0f);
        // Row 0 is scaled by 2 and so has c = 1: the angles come from atan2.
        EXPECT_NE(get16(m + 0x10), 0u);
        const float j = static_cast<float>(element_object(i));
        EXPECT_EQ(getf(ss::scene_assemble_world_positions + 12 * i + 4), 20 * j);
        // Object 0 was moved by state 0 before its position was saved.
        EXPECT_EQ(getf(ss::scene_assemble_saved_positions + 12 * i), j == 0 ? 0.0f : 1.0f + j);
    }
    EXPECT_EQ(paint(element_object(9)), skipped);
    EXPECT_EQ(get8(model(element_object(9)) + 0x4B), 0u);

    // State 2: one shared size each frame along the keyframes; a segment of
    // no frames stands at its first value for its one frame.
    std::vector<float> sizes;
    while (get32(ss::scene_assemble_state) == 2u) {
        EXPECT_EQ(step(), 0u);
        sizes.push_back(size(0));
        EXPECT_EQ(size(23), size(0));
        EXPECT_EQ(get8(elem_model(0) + 0x4B), 255u);
    }
    // Times the factor 0.5: segment 0 (2 frames, values 0 to 1) gives 0,
    // 0.5, 1; segment 1 (no frames) its first value 1; segment 2 (1 frame)
    // 2, 3; segment 3 (none) 3; segments 4 to 8 their first values 4 to 8.
    const std::vector<float> want{0.0f, 0.25f, 0.5f, 0.5f, 1.0f, 1.5f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f};
    EXPECT_EQ(sizes, want);
    EXPECT_EQ(size(4), 1.0f);

    // State 3: from the target at counter 0 to the world position at 255.
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(pos(0, 1), 8.0f);
    for (int f = 1; f < 255; f++) step();
    EXPECT_EQ(get32(ss::scene_assemble_state), 3u);
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(get32(ss::scene_assemble_state), 4u);
    EXPECT_EQ(pos(0, 0), 230.0f);
    EXPECT_EQ(pos(0, 1), 460.0f);
    EXPECT_EQ(get32(ss::scene_actor23_freeze), 1u);

    // State 4: positions, flags and size come back; the freeze ends.
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(get32(ss::scene_actor23_freeze), 0u);
    EXPECT_EQ(pos(0, 0), 24.0f);
    EXPECT_EQ(pos(0, 2), -3.0f);
    EXPECT_EQ(size(0), 1.0f);
    EXPECT_EQ(get32(elem_model(0) + 0x24), 0xABCD0107u);
    EXPECT_EQ(get32(elem_model(6) + 0x24), 0xABCD0115u);

    // State 5: the colour falls by 255/90 a frame, truncated, to 0 at the 91st.
    std::vector<uint8_t> colours;
    for (int f = 0; f < 91; f++) {
        EXPECT_EQ(step(), 0u);
        colours.push_back(get8(model(2) + 0x48));
        EXPECT_EQ(get8(model(2) + 0x4B), 255u);
    }
    EXPECT_EQ(colours[0], 255u);
    EXPECT_EQ(colours[1], 252u);
    EXPECT_EQ(colours[2], 249u);
    EXPECT_EQ(colours[90], 0u);
    EXPECT_EQ(get8(model(element_object(9)) + 0x4B), 255u);
    EXPECT_EQ(get32(ss::scene_assemble_frame), 91u);
    EXPECT_EQ(step(), 1u);
    EXPECT_EQ(step(), 1u);

    // A state word out of range does nothing.
    put32(ss::scene_assemble_state, 9);
    const auto before = snapshot();
    EXPECT_EQ(step(), 0u);
    expect_only_changed(before, {});
}

// The matrix split: position from row 3, sizes from rows 0 to 2 (normalised
// in place, a zero row left alone) and the angles by the cases of c.
TEST_F(AssembleTest, MatrixDecomposeAndAngles) {
    constexpr uint32_t kOut = 0x80300000, kM = 0x80300100;
    struct Case {
        const char* name;
        float m[16];
        bool c_zero;
    };
    const float s = std::sqrt(2.0f);
    const Case cases[] = {
        {"rotation", {0, 3, 4, 0, 0, 2, 0, 0, 0, 0, 0, 0, 1, 2, 3, 1}, false},
        // Row 0 along z: c = 0 with the 0x200 preset, angle x = 0, z from row 1.
        {"row0_along_z", {0, 0, 5, 0, 0, s, s, 0, 1, 0, 0, 0, 0, 0, 0, 1}, true},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.name);
        for (uint32_t k = 0; k < 16; k++) putf(kM + 4 * k, c.m[k]);
        const uint32_t sp = static_cast<uint32_t>(ctx()->r29);
        const uint32_t stack[6] = {kOut + 14, kOut + 16, kOut + 20, kOut + 24, kOut + 28, kM};
        for (uint32_t k = 0; k < 6; k++) put32(sp + 16 + 4 * k, stack[k]);
        args({kOut, kOut + 4, kOut + 8, kOut + 12});
        run_at(ss::scene_actor23_matrix_decompose);
        EXPECT_EQ(getf(kOut), c.m[12]);
        EXPECT_EQ(getf(kOut + 8), c.m[14]);
        const float row0 = std::sqrt(c.m[0] * c.m[0] + c.m[1] * c.m[1] + c.m[2] * c.m[2]);
        EXPECT_EQ(getf(kOut + 20), row0);
        EXPECT_EQ(getf(kM + 8), c.m[2] / row0);
        const float row2 = std::sqrt(c.m[8] * c.m[8] + c.m[9] * c.m[9] + c.m[10] * c.m[10]);
        EXPECT_EQ(getf(kOut + 28), row2);
        EXPECT_EQ(getf(kM + 32), row2 == 0.0f ? 0.0f : c.m[8] / row2);
        const float cc = std::sqrt(getf(kM) * getf(kM) + getf(kM + 4) * getf(kM + 4));
        EXPECT_EQ(cc == 0.0f, c.c_zero);
        ASSERT_GE(atan_args_.size(), 2u);
        EXPECT_EQ(atan_args_[0].first, -getf(kM + 8));
        EXPECT_EQ(atan_args_[0].second, cc);
        EXPECT_EQ(get16(kOut + 14), 0x0001u);
        if (c.c_zero) {
            ASSERT_EQ(atan_args_.size(), 2u);
            EXPECT_EQ(get16(kOut + 12), 0u);
            EXPECT_EQ(atan_args_[1].first, -getf(kM + 16));
            EXPECT_EQ(atan_args_[1].second, getf(kM + 20));
            EXPECT_EQ(get16(kOut + 16), 0x0002u);
        } else {
            ASSERT_EQ(atan_args_.size(), 3u);
            EXPECT_EQ(get16(kOut + 12), 0x0002u);
            EXPECT_EQ(atan_args_[1].first, getf(kM + 24) / cc);
            EXPECT_EQ(atan_args_[1].second, getf(kM + 40) / cc);
            EXPECT_EQ(atan_args_[2].first, getf(kM + 4) / cc);
            EXPECT_EQ(atan_args_[2].second, getf(kM + 0) / cc);
            EXPECT_EQ(get16(kOut + 16), 0x0003u);
        }
    }
}

// Below the threshold: c above 0, or 0 with the preset bit, gives angle x 0
// and z from (-M10, M11); c = 0 without the bit gives 0x200 and (M10, -M11).
TEST_F(AssembleTest, MatrixAnglesBelowThreshold) {
    constexpr uint32_t kOut = 0x80300000, kM = 0x80300100;
    struct Case {
        float c;
        uint16_t preset, angle_x;
        float y, x;
    };
    const Case cases[] = {
        {0.0005f, 0, 0, -3.0f, 5.0f}, {0.0f, 0x200, 0, -3.0f, 5.0f}, {0.0f, 0x1FF, 0x200, 3.0f, -5.0f}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.preset);
        putf(kM + 16, 3.0f);
        putf(kM + 20, 5.0f);
        put16(kOut, c.preset);
        put32(static_cast<uint32_t>(ctx()->r29) + 16, kM);
        args({kOut, kOut + 2, kOut + 4, dirura::f32_bits(c.c)});
        run_at(ss::scene_actor23_matrix_angles);
        EXPECT_EQ(get16(kOut), c.angle_x);
        ASSERT_EQ(atan_args_.size(), 2u);
        EXPECT_EQ(atan_args_[1], std::make_pair(c.y, c.x));
        EXPECT_EQ(get16(kOut + 4), 0x0002u);
    }
}

}  // namespace
