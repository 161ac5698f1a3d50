// The object matrix routines and the ten matrix modes of the model draw.
#include <gtest/gtest.h>

#include "objects_fixture.h"

namespace {

using namespace game::boot;
using objects_test::Cmd;
using objects_test::Cmds;
using objects_test::ObjectsTest;
namespace mo = model_object;

class ObjectMatrixTest : public ObjectsTest {
protected:
    static constexpr uint32_t kOut = 0x80340000;
    static constexpr uint32_t kB = 0x80340100;
    std::vector<float> matrix(uint32_t a) const {
        std::vector<float> m;
        for (uint32_t i = 0; i < 16; i++) m.push_back(getf(a + 4 * i));
        return m;
    }
    void from_transform(float tx, float ty, float tz, int16_t rx, int16_t ry, int16_t rz, float sx, float sy,
                        float sz) {
        args({kOut, bits(tx), bits(ty), bits(tz), static_cast<uint32_t>(0xABCD0000u | static_cast<uint16_t>(rx)),
              static_cast<uint16_t>(ry), static_cast<uint16_t>(rz), bits(sx), bits(sy), bits(sz)});
        run_at(sym::mtxf_from_transform);
    }
};

TEST_F(ObjectMatrixTest, TransformFromAnglesScaleAndTranslation) {
    from_transform(1, 2, 3, 0, 0, 0x2000, 1, 1, 1);  // a whole turn is no turn
    EXPECT_EQ(matrix(kOut), (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}));

    // A quarter turn about x: y goes to z, z to −y. Only the low 16 bits of the stack word count.
    from_transform(0, 0, 0, 0x800, 0, 0, 1, 1, 1);
    const auto m = matrix(kOut);
    EXPECT_EQ(std::vector<float>(m.begin() + 4, m.begin() + 12), (std::vector<float>{0, 0, 1, 0, 0, -1, 0, 0}));

    // The scale applies before the rotation: row 0 × 2, row 1 × 3 (a quarter turn about z).
    from_transform(0, 0, 0, 0, 0, 0x800, 2, 3, 4);
    EXPECT_EQ(matrix(kOut), (std::vector<float>{0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}));
}

TEST_F(ObjectMatrixTest, AffineProductForcesTheLastColumn) {
    const float a[4][4] = {{1, 2, 3, 9}, {4, 5, 6, 9}, {7, 8, 9, 9}, {10, 11, 12, 2}};
    const float id[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    put_matrix(kOut, a);
    put_matrix(kB, id);
    args({kOut, kB});
    run_at(sym::mtxf_mul_affine);
    // Row 3 takes A[3][3] × B's translation (0 here).
    EXPECT_EQ(matrix(kOut), (std::vector<float>{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1}));

    // A × A in place, with a translation in B's row 3 weighted by A[3][3].
    const float t[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 2}};
    put_matrix(kOut, t);
    args({kOut, kOut});
    run_at(sym::mtxf_mul_affine);
    EXPECT_EQ(matrix(kOut), (std::vector<float>{-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 4, 17, 21, 1}));
}

TEST_F(ObjectMatrixTest, FloatToFixedHalves) {
    struct Case {
        float v;
        uint16_t integer, fraction;
    };
    for (const Case& c : {Case{1.0f, 0x0001, 0x0000}, Case{-0.5f, 0xFFFF, 0x8000}, Case{1.5f / 65536.0f, 0, 1},
                          Case{-1.5f / 65536.0f, 0xFFFF, 0xFFFF}}) {
        float m[4][4] = {};
        m[2][1] = c.v;  // element 9: the low half of word 4
        put_matrix(kB, m);
        args({kB, kOut});
        run_at(sym::mtxf_to_mtx);
        EXPECT_EQ(get16(kOut + 18), c.integer) << c.v;
        EXPECT_EQ(get16(kOut + 32 + 18), c.fraction) << c.v;
        EXPECT_EQ(get16(kOut + 16), 0) << c.v;
    }
}

TEST_F(ObjectMatrixTest, FacingTheCamera) {
    const uint32_t view = object(1, 1);
    const uint32_t cam = record(view);
    put32(sym::current_view_object, view);
    putf(cam + 0x30, 1.0f);  // eye
    putf(cam + 0x34, 2.0f);
    putf(cam + 0x38, 3.0f);
    putf(cam + 0x3C, 4.0f);  // look-at
    putf(cam + 0x40, 10.0f);
    putf(cam + 0x44, 7.0f);
    const uint32_t o = object(0, 12);
    put16(record(o) + mo::rotation, 0x123);

    atan2_results_ = {0x1800, 0x0345};
    args({o});
    run_at(sym::object_face_camera);
    EXPECT_EQ(get16(record(o) + mo::rotation + 2), 0x0800);  // 0x1800 + a half turn, wrapped
    EXPECT_EQ(get16(record(o) + mo::rotation), 0x0345);

    atan2_results_ = {0x1000};
    args({o});
    run_at(sym::object_face_camera_yaw);
    EXPECT_EQ(get16(record(o) + mo::rotation + 2), 0);
    EXPECT_EQ(get16(record(o) + mo::rotation), 0);

    // With no view drawn the angles stay.
    put32(sym::current_view_object, 0);
    put16(record(o) + mo::rotation, 0x55);
    args({o});
    run_at(sym::object_face_camera);
    EXPECT_EQ(get16(record(o) + mo::rotation), 0x55);
}

TEST_F(ObjectMatrixTest, FacingArguments) {
    const uint32_t view = object(1, 1);
    const uint32_t cam = record(view);
    put32(sym::current_view_object, view);
    putf(cam + 0x3C, 3.0f);   // dx = 3
    putf(cam + 0x40, -2.0f);  // dy = -2
    putf(cam + 0x44, 4.0f);   // dz = 4
    auto& atan2 = fake(sym::angle_atan2);
    atan2.returns(0);
    const uint32_t o = object(0, 6);
    args({o});
    run_at(sym::object_face_camera);
    ASSERT_EQ(atan2.count(), 2u);
    EXPECT_EQ(atan2.call(0).f12, 3.0f);
    EXPECT_EQ(atan2.call(0).f14, 4.0f);
    EXPECT_EQ(atan2.call(1).f12, -2.0f);
    EXPECT_EQ(atan2.call(1).f14, 5.0f);  // the horizontal distance
    EXPECT_EQ(get16(record(o) + mo::rotation + 2), 0x1000);
}

// Mode m of a child at (1, 0, 0), turned a quarter about z, under a parent at
// (10, 20, 30) whose matrix was built this frame.
class MatrixModeTest : public ObjectsTest {
protected:
    static constexpr uint32_t kParentMtx = 0x80400800;
    static constexpr uint32_t kMtx = 0x80400840;
    void SetUp() override {
        ObjectsTest::SetUp();
        parent_ = object(1, 6);
        put32(parent_ + 0x1C, kParentMtx);
        // The parent's Mtx: identity with translation (10, 20, 30).
        for (uint32_t i = 0; i < 64; i += 4) put32(kParentMtx + i, 0);
        put16(kParentMtx + 0, 1);
        put16(kParentMtx + 10, 1);
        put16(kParentMtx + 20, 1);
        put16(kParentMtx + 24, 10);
        put16(kParentMtx + 26, 20);
        put16(kParentMtx + 28, 30);
        put16(kParentMtx + 30, 1);
        view_ = object(2, 1);
        put32(sym::current_view_object, view_);
        putf(record(view_) + 0x3C, 1.0f);
    }
    uint32_t child(uint32_t type) {
        const uint32_t o = object(0, type);
        put32(o + 0x0C, parent_);
        const uint32_t rec = record(o);
        putf(rec + mo::position, 1.0f);
        put16(rec + mo::rotation + 4, 0x800);
        for (uint32_t i = 0; i < 3; i++) putf(rec + mo::scale + 4 * i, 1.0f);
        return o;
    }
    uint32_t parent_ = 0, view_ = 0;
};

TEST_F(MatrixModeTest, EachModeCommandsAndMatrix) {
    const Cmd load{0xDA380003, kMtx - 0x80000000};
    const Cmd seg6{0xDB060018, kMtx - 0x80000000};
    const Cmd seg7{0xDB06001C, kParentMtx - 0x80000000};
    struct Case {
        uint32_t mode;
        Cmds cmds;
        double tx, ty;   // translation of the result
        bool world;      // world position stored
        uint16_t pitch;  // rotation x after the call (0x2000: as it was, a whole turn)
    };
    const Case cases[] = {
        {0, {load}, 1, 0, false, 0x2000},
        {1, {}, 1, 0, false, 0x2000},
        {2, {load}, 11, 20, false, 0x2000},
        {3, {}, 11, 20, false, 0x2000},
        {4, {load, seg6, seg7}, 11, 20, true, 0x2000},
        {5, {seg6, seg7}, 11, 20, true, 0x2000},
        {6, {load}, 1, 0, false, 0x0222},
        {7, {}, 1, 0, false, 0x0222},
        {8, {load}, 1, 0, false, 0},
        {9, {}, 1, 0, false, 0},
    };
    for (const Case& c : cases) {
        put32(sym::gfx_dl_cursor, kDl);
        for (uint32_t i = 0; i < 64; i += 4) put32(kMtx + i, 0xEEEEEEEE);
        const uint32_t o = child(6);
        const uint32_t rec = record(o);
        put16(rec + mo::rotation, 0x2000);
        for (uint32_t i = 0; i < 3; i++) put32(rec + mo::world_position + 4 * i, 0);
        atan2_results_ = {0x0111, 0x0222};
        EXPECT_EQ(draw(sym::object_matrix_setup, {o, c.mode << 16, kMtx}), c.cmds) << c.mode;
        EXPECT_EQ(mtx_element(kMtx, 3, 0), c.tx) << c.mode;
        EXPECT_EQ(mtx_element(kMtx, 3, 1), c.ty) << c.mode;
        EXPECT_EQ(get16(rec + mo::rotation), c.pitch) << c.mode;
        if (c.mode < 6) {
            // local × parent: the child's quarter turn about z stays in the upper rows.
            EXPECT_EQ(mtx_element(kMtx, 0, 1), 1.0) << c.mode;
            EXPECT_EQ(mtx_element(kMtx, 1, 0), -1.0) << c.mode;
        } else {
            EXPECT_EQ(get16(rec + mo::rotation + 2), 0x1111) << c.mode;
        }
        EXPECT_EQ(getf(rec + mo::world_position), c.world ? 11.0f : 0.0f) << c.mode;
        EXPECT_EQ(getf(rec + mo::world_position + 8), c.world ? 30.0f : 0.0f) << c.mode;
    }
}

TEST_F(MatrixModeTest, ModeAboveNineLeavesTheMatrixAndSlotObjectsStoreNoWorldPosition) {
    for (uint32_t i = 0; i < 64; i += 4) put32(kMtx + i, 0xEEEEEEEE);
    const uint32_t o = child(6);
    EXPECT_TRUE(draw(sym::object_matrix_setup, {o, 10u << 16, kMtx}).empty());
    EXPECT_EQ(get32(kMtx), 0xEEEEEEEEu);

    const uint32_t s = child(12);
    const auto before = snapshot();
    EXPECT_EQ(draw(sym::object_matrix_setup, {s, 4u << 16, kMtx}).size(), 3u);
    expect_only_changed(before, {{kMtx, kMtx + 64}, {kDl, kDl + 24}, {sym::gfx_dl_cursor, sym::gfx_dl_cursor + 4}});
    EXPECT_EQ(mtx_element(kMtx, 3, 2), 30.0);
}

TEST_F(MatrixModeTest, ParentWithoutAMatrixLeavesTheLocalTransform) {
    put32(parent_ + 0x1C, 0);
    const uint32_t o = child(6);
    EXPECT_EQ(draw(sym::object_matrix_setup, {o, 2u << 16, kMtx}), (Cmds{{0xDA380003, kMtx - 0x80000000}}));
    EXPECT_EQ(mtx_element(kMtx, 3, 0), 1.0);
    EXPECT_EQ(mtx_element(kMtx, 3, 1), 0.0);
}

}  // namespace
