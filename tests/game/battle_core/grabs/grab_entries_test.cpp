// The grab rows of a record, the gripping body point, the grab window and the
// grab place next to the opponent.
#include "grab_fixture.h"

namespace grab_test {
namespace {

class GrabEntries : public GrabTest {
protected:
    void SetUp() override {
        GrabTest::SetUp();
        fake_all({sym::battle_core::fighter_limb_point, sym::battle::battle_side_flag_store,
                  sym::battle_core::reaction_side_mirrored, sym::angle_sin, sym::angle_cos});
    }
    uint32_t find(uint32_t record) {
        args({record});
        run_at(sym::battle_core::grab_entry_find);
        return v0();
    }
};

TEST_F(GrabEntries, UnlistedMoveFallsBackToMove62) {
    set_move(R, 30);
    put32(R + cb::kMoveRow, 0x12345678);
    put8(R + 0x2DC, 2);
    EXPECT_EQ(find(R), row_of(62));
    EXPECT_EQ(get8(R + cb::kMoveIndex), 62u);
    EXPECT_EQ(get32(R + cb::kMoveRow), sym::battle_move_table + 28 * 62);
    EXPECT_EQ(get8(R + 0x2DC), 0u);
}

TEST_F(GrabEntries, ExchangeFlagPicksTheVariantOfMove64Only) {
    struct Case {
        uint32_t move, flag, key;
    };
    for (const Case& k : {Case{64, 0, 64}, Case{64, 1, 0xC0}, Case{63, 1, 63}, Case{62, 1, 62}}) {
        fresh();
        set_move(Q, k.move);
        put8(sym::battle_core::reaction_exchange_flag, k.flag);
        EXPECT_EQ(find(Q), row_of(k.key)) << k.move << " flag " << k.flag;
        EXPECT_EQ(get8(Q + cb::kMoveIndex), k.move);
    }
}

TEST_F(GrabEntries, TableWithoutMove62AnswersZeroInsteadOfSearchingForever) {
    table({{63, 0, 0, 1, 2, 0, kSeq63, kAnim63}});
    set_move(R, 30);
    EXPECT_EQ(find(R), 0u);
    EXPECT_EQ(get8(R + cb::kMoveIndex), 62u);
}

TEST_F(GrabEntries, GripPointExchangesLeftAndRightInTheMirroredStance) {
    struct Case {
        uint32_t stance, code, used;
    };
    for (const Case& k : {Case{3, 2, 3}, Case{3, 1, 0}, Case{3, 5, 5}, Case{3, 7, 7}, Case{2, 2, 2}, Case{0, 1, 1}}) {
        fresh();
        table({{62, static_cast<uint8_t>(k.code), 0, 5, 9, 0, kSeq62, kAnim62}});
        set_move(R, 62);
        set_flag_field(R, kStanceMask, kStanceShift, k.stance);
        args({0x80346000, kF, kList});
        run_at(sym::battle_core::grab_point_position);
        auto& limb = faked(sym::battle_core::fighter_limb_point);
        ASSERT_EQ(limb.count(), 1u);
        EXPECT_EQ(limb.call().a[0], 0x80346000u);
        EXPECT_EQ(limb.call().a[1], kF);
        EXPECT_EQ(limb.call().a[2], kList);
        EXPECT_EQ(limb.call().a[3], k.used) << "stance " << k.stance << " code " << k.code;
    }
}

TEST_F(GrabEntries, GripPointOfAMoveWithoutARowWritesNothing) {
    set_move(R, 30);
    args({0x80346000, kF, kList});
    run_at(sym::battle_core::grab_point_position);
    EXPECT_EQ(calls_of(sym::battle_core::fighter_limb_point), 0u);
    EXPECT_EQ(get8(R + cb::kMoveIndex), 30u);
}

TEST_F(GrabEntries, WindowIncludesBothScaledFrames) {
    // Move 62: grip 5, release 9; at speed 2.0 the window is frames 10 to 18.
    struct Case {
        uint16_t frame;
        float want;
    };
    for (const Case& k : {Case{9, 0.0f}, Case{10, 1.0f}, Case{14, 1.0f}, Case{18, 1.0f}, Case{19, 0.0f}}) {
        fresh();
        set_move(R, 62);
        putf(kM + 0x24, 2.0f);
        put16(kM + 0x20, k.frame);
        putf(R + cb::kGrabWindow, -1.0f);
        args({kF});
        run_at(sym::battle_core::grab_active_window);
        EXPECT_EQ(ctx()->f0.fl, k.want) << k.frame;
        EXPECT_EQ(getf(R + cb::kGrabWindow), k.want) << k.frame;
    }
}

TEST_F(GrabEntries, OffsetDistanceTurnsTheOffsetByTheYaw) {
    putf(kRootF + 4, 1.0f);
    putf(kRootF + 0xC, 2.0f);
    putf(kRootO + 4, 10.0f);
    putf(kRootO + 0xC, 20.0f);
    // sideways 3, forward 4, sine 0.6, cosine 0.8:
    // dx = (3*0.8 + 4*0.6) + 10 - 1 = 13.8, dz = (4*0.8 - 3*0.6) + 20 - 2 = 19.4.
    ctx()->r4 = kRootF;
    ctx()->r5 = kRootO;
    ctx()->r6 = f32_bits(3.0f);
    ctx()->r7 = f32_bits(4.0f);
    const uint32_t sp = static_cast<uint32_t>(ctx()->r29);
    put32(sp + 16, f32_bits(0.6f));
    put32(sp + 20, f32_bits(0.8f));
    run_at(sym::battle_core::offset_point_dist_sq);
    const float dx = (3.0f * 0.8f + 4.0f * 0.6f) + 10.0f - 1.0f;
    const float dz = (4.0f * 0.8f - 3.0f * 0.6f) + 20.0f - 2.0f;
    EXPECT_EQ(ctx()->f0.fl, dx * dx + dz * dz);
}

class GrabPlace : public GrabEntries {
protected:
    void SetUp() override {
        GrabEntries::SetUp();
        faked(sym::angle_sin).returns_f(0.0f);
        faked(sym::angle_cos).returns_f(1.0f);
        putd(sym::battle_core::grab_side_factor_1, 0.5);
        putd(sym::battle_core::grab_side_factor_2, 2.0);
        putf(kN + 0x68, 4.0f);  // O's clearance
        putf(kM + 0x50, 3.0f);  // F's reach values: d = 0.5*4 + 2*(3-1) = 6
        putf(kM + 0x60, 1.0f);
        set_move(R, 62);
    }
    // O at the origin facing yaw 0; F at (x, z).
    void place_f(float x, float z) {
        putf(kRootF + 4, x);
        putf(kRootF + 0xC, z);
    }
    std::vector<float> offset() {
        args({0x80346000, kF, kList});
        run_at(sym::battle_core::grab_place_offset);
        return {getf(0x80346000), getf(0x80346004), getf(0x80346008)};
    }
};

TEST_F(GrabPlace, TurnedOpponentIsTakenFromTheNearerOfFrontAndBack) {
    struct Case {
        float z, want;
    };
    // Ties (z = 2.5: 13.5 from both) take the front.
    for (const Case& k : {Case{20.0f, 16.0f}, Case{-20.0f, -11.0f}, Case{2.5f, 16.0f}}) {
        fresh();
        set_flag_field(Q, kTurnedMask, kTurnedShift, 1);
        place_f(0.0f, k.z);
        EXPECT_EQ(offset(), (std::vector<float>{0.0f, 0.0f, k.want})) << k.z;
        EXPECT_EQ(calls_of(sym::battle_core::reaction_side_mirrored), 0u);
        ASSERT_EQ(calls_of(sym::battle::battle_side_flag_store), 1u);
        EXPECT_EQ(faked(sym::battle::battle_side_flag_store).call().a[1], 1u);
    }
}

TEST_F(GrabPlace, OtherwiseBehindOrAtTheSideByTheReachValues) {
    struct Case {
        uint32_t turned, mirrored, move;
        float x, z;
        std::vector<float> want;
        uint32_t flag;
    };
    const Case cases[] = {
        {0, 0, 62, 0.0f, -30.0f, {0.0f, 0.0f, -16.0f}, 0},  // behind is nearer
        {0, 0, 62, 8.0f, 2.0f, {6.0f, 0.0f, 1.0f}, 0},      // the side is nearer
        {2, 1, 62, -8.0f, 2.0f, {-6.0f, 0.0f, 1.0f}, 0},    // mirrored: the other side
        {0, 0, 64, 8.0f, 2.0f, {6.0f, 0.0f, 1.0f}, 1},      // move 64 marks its variant
        {0, 0, 64, 0.0f, -30.0f, {0.0f, 0.0f, -16.0f}, 0},
        // A tie (|(6,1) - (3,-7.5)| = |(0,-16) - (3,-7.5)|) takes the first.
        {3, 0, 64, 3.0f, -7.5f, {0.0f, 0.0f, -16.0f}, 0},
    };
    for (const Case& k : cases) {
        fresh();
        set_move(R, k.move);
        set_flag_field(Q, kTurnedMask, kTurnedShift, k.turned);
        faked(sym::battle_core::reaction_side_mirrored).returns(k.mirrored);
        place_f(k.x, k.z);
        EXPECT_EQ(offset(), k.want) << k.x << "," << k.z;
        EXPECT_EQ(get8(sym::battle_core::reaction_exchange_flag), k.flag) << k.x << "," << k.z;
    }
}

TEST_F(GrabPlace, OffsetIsTurnedByTheOpponentsYawAndTheFlagStaysSet) {
    // O faces a quarter turn: sine 1, cosine 0; the behind candidate (0, -16)
    // lies at (-16, 0) and the side candidate (6, 1) at (1, -6).
    put16(kRootO + 0x12, 0x800);
    faked(sym::angle_sin).returns_f(1.0f);
    faked(sym::angle_cos).returns_f(0.0f);
    set_move(R, 64);
    place_f(1.0f, -7.0f);
    EXPECT_EQ(offset(), (std::vector<float>{1.0f, 0.0f, -6.0f}));
    EXPECT_EQ(faked(sym::angle_sin).call().a[0], 0x800u);
    EXPECT_EQ(faked(sym::battle_core::reaction_side_mirrored).call().a[1], 0x800u);
    EXPECT_EQ(get8(sym::battle_core::reaction_exchange_flag), 1u);
    // Later look-ups of the same grab keep finding its variant row, even when
    // the place changes to the one behind.
    place_f(-30.0f, 0.0f);
    EXPECT_EQ(offset(), (std::vector<float>{-16.0f, 0.0f, 0.0f}));
    EXPECT_EQ(get8(sym::battle_core::reaction_exchange_flag), 1u);
    args({R});
    run_at(sym::battle_core::grab_entry_find);
    EXPECT_EQ(v0(), row_of(0xC0));
}

}  // namespace
}  // namespace grab_test
