// The signal-processor model: segment addressing, reset, family constants, the
// matrix stacks with their limits, projection loading and the s15.16 format.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "lumo/interpret/transform.h"
#include "lumo_fixture.h"

namespace {

using namespace Lumo;

float4x4 toMatrix(const float3x4& rows) {
    float4x4 m = float4x4::identity();
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 4; c++) m[r][c] = rows[r][c];
    }
    return m;
}

class Rsp : public lumo_test::LumoTest {
protected:
    // F3DEX2 matrix parameters.
    static constexpr uint8_t push = 0x1, load = 0x2, projection = 0x4;

    Rsp() { selectFamily(GBITypeF3DEX2); }

    // Writes an s15.16 matrix at a guest offset, as the game lays it out.
    void putFixedMatrix(uint32_t offset, const int32_t (&fixed)[16]) {
        for (int i = 0; i < 16; i++) {
            dirura::mem_w16(rdram, 0x80000000u | (offset + 2 * i), static_cast<uint16_t>(fixed[i] >> 16));
            dirura::mem_w16(rdram, 0x80000000u | (offset + 32 + 2 * i), static_cast<uint16_t>(fixed[i]));
        }
    }
    RSP& rsp() { return *state.rsp; }
};

TEST_F(Rsp, SegmentResolution) {
    const struct {
        bool extended;
        uint32_t segment6;
        uint32_t address;
        uint32_t resolved, unmasked;
    } cases[] = {
        {false, 0, 0x00000057, 0x50, 0x57},                      // segment 0, empty table
        {false, 0x100000, 0x06000123, 0x100120, 0x100123},       // base + offset, 8-byte aligned
        {false, 0x100000, 0x86000010, 0x100010, 0x100010},       // bits 28-31 ignored
        {false, 0x00FFFFF8, 0x06000010, 0x000008, 0x01000008},   // 24-bit wrap of the DMA
        {true, 0, 0x80123457, 0x00123457, 0x80123457},           // physical: bit 31 dropped, no mask
        {true, 0x80200000, 0x06000013, 0x00200013, 0x80200013},  // base with bit 31: no mask
        {true, 0x100000, 0x06000013, 0x100010, 0x100013},        // ordinary segment
    };
    for (const auto& c : cases) {
        state.setExtendedAddressing(c.extended);
        rsp().setSegment(6, c.segment6);
        EXPECT_EQ(rsp().fromSegmented(c.address), c.resolved) << std::hex << c.address;
        EXPECT_EQ(rsp().fromSegmentedUnmasked(c.address), c.unmasked) << std::hex << c.address;
    }
}

TEST_F(Rsp, ResetKeepsFamilyConstantsAndClearsTheRest) {
    rsp().setSegment(1, 0x1234);
    rsp().modelViewStackSize = 5;
    rsp().curProjectionIndex = 3;
    rsp().reset();
    EXPECT_EQ(rsp().segments[1], 0u);
    EXPECT_EQ(rsp().modelViewStackSize, 1);
    EXPECT_EQ(rsp().curProjectionIndex, -1);  // the first vertex load opens a projection
    EXPECT_EQ(rsp().clipRatios, (std::array<int16_t, 4>{1, 1, -1, -1}));
    EXPECT_EQ(rsp().otherModeStack[0].H, 0x00080CFFu);
    EXPECT_EQ(rsp().geometryModeStack[0], 0x800000u);
    EXPECT_TRUE(rsp().fogChanged);
    EXPECT_EQ(rsp().extraMatrixAB, float4x4::identity());
    EXPECT_EQ(rsp().modelViewGroupStack[0].id, 0xFFFFFFFFu);
    EXPECT_EQ(rsp().pushMask, 0x1u);  // set by the family, not by the reset
    EXPECT_EQ(rsp().cullBothMask, 0x600u);

    GBIDescriptor partial;
    partial.flags[1] = 1;
    partial.constantMap[GBIConstantCullBoth] = 0x3000;
    rsp().setGBI(partial);
    EXPECT_EQ(rsp().noNearClipping, 1);
    EXPECT_EQ(rsp().cullBothMask, 0x3000u);
    EXPECT_EQ(rsp().shadingSmoothMask, 0u);  // a missing constant reads as 0
}

TEST_F(Rsp, ModelViewStackPushAndPopLimits) {
    const float4x4 t = translationMatrix({1, 2, 3});
    rsp().applyMatrix(float4x4::identity(), 0x100, load);
    for (int i = 0; i < 40; i++) rsp().applyMatrix(t, 0x200 + i, push);
    // 31 pushes fit; the others multiply the top in place.
    EXPECT_EQ(rsp().modelViewStackSize, RSP::modelViewStackLimit);
    EXPECT_FLOAT_EQ(rsp().modelViewTop()[3][0], 40.0f);
    EXPECT_FLOAT_EQ(rsp().modelViewStack[30][3][0], 30.0f);
    EXPECT_EQ(rsp().modelViewSegmentedAddresses[31], 0x200u + 39);

    rsp().modelViewProjChanged = false;
    rsp().popMatrix(50);
    EXPECT_EQ(rsp().modelViewStackSize, 1);
    EXPECT_TRUE(rsp().modelViewProjChanged);
    EXPECT_EQ(rsp().modelViewTop(), float4x4::identity());

    rsp().modelViewProjChanged = false;
    rsp().popMatrix(1);  // at one level: nothing
    EXPECT_FALSE(rsp().modelViewProjChanged);
}

TEST_F(Rsp, ProjectionStackPushAndPopLimits) {
    rsp().applyMatrix(translationMatrix({5, 0, 0}), 0x300, projection | load);
    for (int i = 0; i < 20; i++) rsp().pushProjectionMatrix();
    EXPECT_EQ(rsp().projectionMatrixStackSize, RSP::projectionStackLimit);
    EXPECT_EQ(rsp().viewProjMatrixStack[15], translationMatrix({5, 0, 0}));
    EXPECT_EQ(rsp().projectionSegmentedAddresses[15], 0x300u);

    rsp().projectionMatrixChanged = false;
    for (int i = 0; i < 20; i++) rsp().popProjectionMatrix();
    EXPECT_EQ(rsp().projectionMatrixStackSize, 1);
    EXPECT_TRUE(rsp().projectionMatrixChanged);
    EXPECT_FALSE(rsp().invViewProjValid);
    // A matrix command never pushes the projection stack.
    rsp().applyMatrix(float4x4::identity(), 0, projection | push | load);
    EXPECT_EQ(rsp().projectionMatrixStackSize, 1);
}

TEST_F(Rsp, ProjectionLoadsSplitCameraFromLens) {
    float4x4 perspective = float4x4::zero();
    perspective[0][0] = 1.5f;
    perspective[1][1] = 2.0f;
    perspective[2][2] = -1.01f;
    perspective[2][3] = -1.0f;
    perspective[3][2] = -2.0f;
    float4x4 ortho = float4x4::identity();
    ortho[0][0] = 0.01f;

    for (const float4x4& lens : {perspective, ortho}) {
        rsp().applyMatrix(lens, 0, projection | load);
        EXPECT_EQ(rsp().projMatrixStack[0], lens);
        EXPECT_EQ(rsp().viewMatrixStack[0], float4x4::identity());
    }

    // A camera multiplied into the lens (m33 neither 0 nor 1) is taken apart.
    const float4x4 camera = translationMatrix({0, 0, -10}) * toMatrix(rotationMatrixY(0.5f));
    const float4x4 mixed = camera * perspective;
    ASSERT_TRUE(isMixedProjection(mixed));
    rsp().applyMatrix(mixed, 0, projection | load);
    EXPECT_EQ(rsp().viewProjMatrixStack[0], mixed);
    EXPECT_LT(matrixDifference(rsp().viewMatrixStack[0] * rsp().projMatrixStack[0], mixed), 1e-4f);
    EXPECT_LT(matrixDifference(rsp().projMatrixStack[0], perspective), 1e-4f);

    // Multiplying by a translation moves the camera; by the identity, the lens.
    rsp().applyMatrix(perspective, 0, projection | load);
    rsp().applyMatrix(translationMatrix({1, 0, 0}), 0, projection);
    EXPECT_EQ(rsp().viewMatrixStack[0], translationMatrix({1, 0, 0}));
    EXPECT_EQ(rsp().projMatrixStack[0], perspective);
    rsp().applyMatrix(float4x4::identity(), 0, projection);
    EXPECT_EQ(rsp().viewMatrixStack[0], translationMatrix({1, 0, 0}));
    EXPECT_EQ(rsp().projectionType(), 1);
}

TEST_F(Rsp, FixedPointMatrixRoundTrip) {
    // s15.16 words whose value a float holds exactly, and one it rounds.
    const int32_t fixed[16] = {0x00010000, 0x00008000,  -0x00008000, 0x7FFF0000,   //
                               INT32_MIN,  0x00000001,  0x0012C000,  -0x00010000,  //
                               0x00ABCDEF, -0x00ABCDEF, 0x00FFFFFF,  0x7FFFFFFF,   //
                               0,          0x00020000,  0x00000100,  -0x00000001};
    putFixedMatrix(0x8000, fixed);
    rsp().setSegment(2, 0x8000);
    rsp().matrix(0x02000000, load);
    const float4x4& m = rsp().modelViewTop();
    for (int i = 0; i < 16; i++) {
        const float expected = static_cast<float>(fixed[i]) / 65536.0f;
        EXPECT_EQ(m[i / 4][i % 4], expected) << i;
    }
    EXPECT_EQ(m[0][0], 1.0f);
    EXPECT_EQ(m[0][1], 0.5f);
    EXPECT_EQ(m[0][2], -0.5f);
    EXPECT_EQ(m[1][0], -32768.0f);
    EXPECT_EQ(m[2][3], 32768.0f);  // 0x7FFF.FFFF needs 31 bits: rounds up
    EXPECT_EQ(rsp().modelViewPhysicalAddresses[0], 0x8000u);

    // Back to s15.16 through the half setters: the integer half, then the
    // fraction half (which keeps the integer half), rebuild every element.
    float4x4 edited;
    for (int i = 0; i < 16; i++) {
        setMatrixInteger(edited, i / 4, i % 4, static_cast<int16_t>(fixed[i] >> 16));
        setMatrixFraction(edited, i / 4, i % 4, static_cast<uint16_t>(fixed[i]));
    }
    EXPECT_EQ(edited, m);
    setMatrixFraction(edited, 0, 0, 0x8000);
    EXPECT_EQ(edited[0][0], 1.5f);
    setMatrixInteger(edited, 0, 0, -1);
    EXPECT_EQ(edited[0][0], -0.5f);
}

TEST_F(Rsp, ModifyMatrixAddressesHalvesOfTheThreeMatrices) {
    rsp().modelViewProjMatrix = float4x4::identity();
    rsp().modifyMatrix(0x20, 0x80004000);  // fraction halves of (0,0) and (0,1) of the combined matrix
    EXPECT_EQ(rsp().modelViewProjMatrix[0][0], 1.5f);
    EXPECT_EQ(rsp().modelViewProjMatrix[0][1], 0.25f);
    EXPECT_TRUE(rsp().modelViewProjInserted);

    rsp().viewProjTop() = float4x4::zero();
    rsp().modifyMatrix(0xFFC8, 0x0002FFFF);  // integer halves of (1,0) and (1,1) of the projection
    EXPECT_EQ(rsp().viewProjTop()[1][0], 2.0f);
    EXPECT_EQ(rsp().viewProjTop()[1][1], -1.0f);
    EXPECT_TRUE(rsp().projectionMatrixChanged);

    const float4x4 before = rsp().modelViewTop();
    rsp().modifyMatrix(0x40, 0x12345678);  // beyond the three matrices: ignored
    EXPECT_EQ(rsp().modelViewTop(), before);
    rsp().modifyMatrix(0xFF9E, 0x00030004);  // misaligned at the last element: nothing past it
    EXPECT_EQ(rsp().modelViewTop()[3][3], 3.0f);
    EXPECT_EQ(rsp().modelViewTop()[0][0], 0.0f);
}

TEST_F(Rsp, ForcedCombinedMatrixUntilTheNextMatrix) {
    const int32_t doubled[16] = {0x20000, 0, 0, 0, 0, 0x20000, 0, 0, 0, 0, 0x20000, 0, 0, 0, 0, 0x10000};
    putFixedMatrix(0x9000, doubled);
    rsp().forceMatrix(0x9000);
    EXPECT_EQ(rsp().modelViewProjMatrix[0][0], 2.0f);
    EXPECT_TRUE(rsp().modelViewProjInserted);
    EXPECT_FALSE(rsp().modelViewProjChanged);
    rsp().applyMatrix(float4x4::identity(), 0, load);
    EXPECT_TRUE(rsp().modelViewProjChanged);  // recalculation wins at the next load
    rsp().viewProjTop() = translationMatrix({0, 1, 0});
    rsp().computeCombinedMatrix();
    EXPECT_EQ(rsp().modelViewProjMatrix, translationMatrix({0, 1, 0}));
    EXPECT_FALSE(rsp().modelViewProjInserted);
}

}  // namespace
