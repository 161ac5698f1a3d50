// The player's live word +0x54, the status readers and the floor current.
#include <gtest/gtest.h>

#include "free_control_fixture.h"

namespace free_control_test {
namespace {

class LiveWordTest : public FreeControlTest {};

TEST_F(LiveWordTest, StoresOrsOrClearsTheLowHalfAndAppliesIt) {
    struct Case {
        uint32_t routine, before, arg, after;
    };
    const Case cases[] = {
        {sym::field::live_word54_apply, 0xFFFF0000, 0x12345, 0x2345},
        {sym::field::live_word54_or_apply, 0xABCD0001, 0x310F0, 0xABCD10F1},
        {sym::field::live_word54_clear_apply, 0xFFFFFFFF, 0x10001, 0xFFFFFFFE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        put32(kLive + 0x54, c.before);
        uint32_t word_when_applied = 0;
        auto& apply = fake(sym::common::func_801C4A5C_108F5AC).does([&](uint8_t*, MipsContext*) {
            word_when_applied = get32(kLive + 0x54);
        });
        const auto before = snapshot();
        call(c.routine, {c.arg});
        EXPECT_EQ(get32(kLive + 0x54), c.after);
        expect_only_changed(before, {{kLive + 0x54, kLive + 0x58}});
        ASSERT_EQ(apply.count(), 1u);
        EXPECT_EQ(apply.call().a[0], kLive);
        EXPECT_EQ(apply.call().a[1], 0u);
        EXPECT_EQ(word_when_applied, c.after);
    }
}

class StatusReaderTest : public FreeControlTest {};

TEST_F(StatusReaderTest, BusyCountCountsOnlyTheBusyBits) {
    const std::pair<uint16_t, uint32_t> cases[] = {
        {0xE9A1, 0}, {0x165E, 8}, {0xFFFF, 8}, {0x0000, 0}, {0x1000, 1}, {0x0402, 2},
    };
    for (const auto& [status, count] : cases) {
        put16(kStatus, status);
        EXPECT_EQ(call(sym::field::player_status_busy_count), count) << std::hex << status;
    }
}

TEST_F(StatusReaderTest, ByteReadersReadTheirOwnBytes) {
    put8(gs(0xEF6), 0x9C);
    put8(gs(0xEF7), 0x41);
    EXPECT_EQ(call(sym::field::player_floor_type_get), 0x9Cu);
    EXPECT_EQ(call(sym::field::game_state_byte_ef7_get), 0x41u);
}

class FloorCurrentTest : public FreeControlTest {
protected:
    void SetUp() override {
        FreeControlTest::SetUp();
        place(10.5f, -3.25f, 7.0f);
        velocity(1.1f, -2.5f, -0.7f);
        putd(sym::field::floor_current_damping, 0.9);
        put32(gs(0x38C), 0x80240000);
        trig(0.5f, -0.25f);
        query_ = &fake(sym::fieldmod16::floor_current_query).does([this](uint8_t* rdram, MipsContext* ctx) {
            game::Guest g(rdram, ctx);
            g.w16(g.a1() + 0x0C, 0xF000);
            g.wf32(g.a1() + 0x10, 3.0f);
        });
    }
    // The probe answers `hit` and leaves `attribute` as the floor attribute.
    testkit::Fake& floor(uint32_t hit, uint8_t attribute) {
        return fake(sym::common::collision_probe_excl1_hit).does([this, hit, attribute](uint8_t*, MipsContext* ctx) {
            put8(gs(0x35A), attribute);
            ctx->r2 = hit;
        });
    }
    testkit::Fake* query_ = nullptr;
};

TEST_F(FloorCurrentTest, ACurrentReplacesTheVelocityWithItsPush) {
    auto& probe = floor(1, 37);
    EXPECT_EQ(call(sym::field::player_floor_current_step), 1u);
    ASSERT_EQ(probe.count(), 1u);
    const auto& p = probe.call();
    EXPECT_EQ(p.f12, 10.5f);
    EXPECT_EQ(p.f14, -1.25f);
    EXPECT_EQ(bits_f32(p.a[2]), 7.0f);
    EXPECT_EQ(bits_f32(p.a[3]), 10.5f);
    EXPECT_EQ(bits_f32(p.stack[0]), -5.25f);
    EXPECT_EQ(bits_f32(p.stack[1]), 7.0f);
    ASSERT_EQ(query_->count(), 1u);
    EXPECT_EQ(query_->call().a[0], 0x80240000u);
    EXPECT_EQ(call_log(),
              (std::vector<uint32_t>{sym::common::collision_probe_excl1_hit, sym::fieldmod16::floor_current_query,
                                     sym::angle_sin, sym::angle_cos}));
    EXPECT_EQ(getf(kLive + 0x40), -1.5f);
    EXPECT_EQ(getf(kLive + 0x44), 0.0f);
    EXPECT_EQ(getf(kLive + 0x48), 0.75f);
}

TEST_F(FloorCurrentTest, TheCurrentsAngleIsPassedSignExtended) {
    floor(1, 37);
    auto& sin = fake(sym::angle_sin).returns_f(0.0f);
    call(sym::field::player_floor_current_step);
    ASSERT_EQ(sin.count(), 1u);
    EXPECT_EQ(sin.call().a[0], 0xFFFFF000u);
}

TEST_F(FloorCurrentTest, AnyOtherFloorDampsOnlyTheHorizontalVelocity) {
    const std::pair<uint32_t, uint8_t> floors[] = {{1, 36}, {1, 0}, {0, 37}};
    for (const auto& [hit, attribute] : floors) {
        SCOPED_TRACE(static_cast<int>(attribute));
        velocity(1.1f, -2.5f, -0.7f);
        floor(hit, attribute);
        const auto before = snapshot();
        EXPECT_EQ(call(sym::field::player_floor_current_step), 0u);
        EXPECT_EQ(getf(kLive + 0x40), static_cast<float>(static_cast<double>(1.1f) * 0.9));
        EXPECT_EQ(getf(kLive + 0x44), -2.5f);
        EXPECT_EQ(getf(kLive + 0x48), static_cast<float>(static_cast<double>(-0.7f) * 0.9));
        expect_only_changed(before, {{kLive + 0x40, kLive + 0x4C}, {gs(0x358), gs(0x35C)}});
    }
    EXPECT_EQ(query_->count(), 0u);
}

}  // namespace
}  // namespace free_control_test
