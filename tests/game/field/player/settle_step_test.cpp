// The player's settle step before a take-over and its idle in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "player_step_fixture.h"

namespace free_control_test {
namespace {

constexpr uint32_t kSettle = sym::field::func_801EF6F8_10B97B8;
constexpr uint32_t kIdleInPlace = sym::field::player_idle_step_in_place;
constexpr uint32_t kControlState = sym::game_state + 0x190;
constexpr uint32_t kResting = sym::game_state + 0xEFC;

class SettleStepTest : public PlayerStepTest {
protected:
    void SetUp() override {
        PlayerStepTest::SetUp();
        state_code_ = &fake(sym::common::camera_mode_set);
        posture_ = &fake(sym::common::player_posture_save);
        // The animation would move the model; the settle step holds it.
        animate_->does([this](uint8_t*, MipsContext* ctx) {
            place(99.0f, 98.0f, 97.0f);
            ctx->r2 = 0x10001;
        });
        for (uint32_t routine : {sym::field::field_player_run_jump, sym::field::field_player_stand_jump,
                                 sym::field::player_air_step, sym::field::func_801E95D4_10B3694,
                                 sym::field::func_801E6BCC_10B0C8C, sym::field::player_idle_step_in_place}) {
            if (routine == kIdleInPlace && !fake_idle_) continue;
            steps_[routine] = &fake(routine).records_stack(1);
        }
        put32(kResting, 0xABCD1234);
        put16(kControlState, 3);
        put16(kStatus, 0x0F3E);
        put32(kLive + 0x2C, 0x100);
        velocity(2.0f, -1.5f, 3.0f);
    }
    size_t steps_run() const {
        size_t n = 0;
        for (const auto& [routine, f] : steps_) n += f->count();
        return n;
    }
    uint32_t settle() {
        run_step(kSettle, 0xDEAD);
        return v0();
    }
    bool fake_idle_ = true;
    std::map<uint32_t, testkit::Fake*> steps_;
    testkit::Fake* state_code_ = nullptr;
    testkit::Fake* posture_ = nullptr;
};

TEST_F(SettleStepTest, ControlStates5And6SettleAtOnceWithoutAnyStep) {
    for (uint16_t control : {5, 6}) {
        SCOPED_TRACE(control);
        SetUp();
        put16(kControlState, control);
        request(0x1680053, 0, 0, 1.0f);  // even in mid-air
        EXPECT_EQ(settle(), 1u);
        EXPECT_EQ(animate_->count() + apply_->count() + steps_run(), 0u);
        ASSERT_EQ(state_code_->count(), 1u);
        EXPECT_EQ(state_code_->call().a[0], 1u);
        ASSERT_EQ(live_word_->count(), 1u);
        EXPECT_EQ(live_word_->call().a[0], 0x1234u);
        EXPECT_EQ(posture_->count(), 1u);
        EXPECT_EQ(get16(kStatus), (0x0F3Eu & 0xF0F1u) | 0x20u);
        EXPECT_EQ(work(), 0x100u);
        EXPECT_EQ(vx(), 2.0f);
        EXPECT_EQ(vz(), 3.0f);
    }
}

// Each movement in progress runs one frame through the step that owns it, with
// the model held and the frame's animation end; the horizontal velocity stops.
TEST_F(SettleStepTest, MovementsRunTheirOwnStepWhileNotSettled) {
    struct Case {
        uint32_t id, routine;
        bool air;
        int fifth;  // -1: four arguments
    };
    const Case cases[] = {
        {0x168004C, sym::field::field_player_run_jump, true, -1},
        {0x168004F, sym::field::field_player_stand_jump, true, static_cast<int>(kPad)},
        {0x1680050, sym::field::field_player_stand_jump, true, static_cast<int>(kPad)},
        {0x168002A, sym::field::player_air_step, true, -1},
        {0x1680051, sym::field::player_air_step, true, -1},
        {0x1680052, sym::field::player_air_step, true, -1},
        {0x1680053, sym::field::player_air_step, true, -1},
        {0x1680016, sym::field::func_801E95D4_10B3694, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        SetUp();
        request(c.id, 3, 0x10, 1.0f);
        EXPECT_EQ(settle(), 0u);
        ASSERT_EQ(steps_run(), 1u);
        ASSERT_EQ(steps_[c.routine]->count(), 1u);
        const auto& call = steps_[c.routine]->call();
        EXPECT_EQ(call.a[0], kLive);
        EXPECT_EQ(call.a[1], kList);
        EXPECT_EQ(call.a[2], kAnimation);
        EXPECT_EQ(call.a[3], 1u) << "the animation's end, low half";
        if (c.fifth >= 0) {
            EXPECT_EQ(call.stack[0], static_cast<uint32_t>(c.fifth));
        }
        EXPECT_EQ(getf(kModel + 4), 10.0f);
        EXPECT_EQ(getf(kModel + 8), 20.0f);
        EXPECT_EQ(getf(kModel + 12), 30.0f);
        EXPECT_EQ(apply_->count(), 0u);
        EXPECT_EQ(get16(kStatus), (0x0F3Eu | (c.air ? 0x200u : 0u)) & ~0x20u);
        EXPECT_EQ(vx(), 0.0f);
        EXPECT_EQ(vy(), -1.5f);
        EXPECT_EQ(vz(), 0.0f);
        EXPECT_EQ(state_code_->count() + posture_->count() + live_word_->count(), 0u);
    }
}

TEST_F(SettleStepTest, CrouchPosturesPutTheirRequestBackOnlyOnce) {
    for (uint32_t id : {0x1680012u, 0x1680013u, 0x1680014u}) {
        SCOPED_TRACE(id);
        SetUp();
        request(id, 5, 0x40, 1.0f);
        EXPECT_EQ(settle(), 0u);
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), (Request{id, 5, 0x42, 1.0f}));
        settle();
        EXPECT_EQ(apply_->count(), 1u);
        ASSERT_EQ(steps_[sym::field::func_801E95D4_10B3694]->count(), 2u);
        EXPECT_EQ(steps_[sym::field::func_801E95D4_10B3694]->call(1).stack[0], 0u);
    }
}

TEST_F(SettleStepTest, CrawlingRestartsGettingUpAtHalfRate) {
    for (uint32_t id : {0x1680015u, 0x1680017u}) {
        SetUp();
        request(id, 7, 0x2, 1.0f);
        EXPECT_EQ(settle(), 0u);
        ASSERT_EQ(state_code_->count(), 1u);
        EXPECT_EQ(state_code_->call().a[0], 13u);
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), (Request{0x1680016, 0, 0, 0.5f}));
        ASSERT_EQ(live_word_->count(), 1u);
        EXPECT_EQ(live_word_->call().a[0], 0x1234u);
        const auto& crouch = *steps_[sym::field::func_801E95D4_10B3694];
        ASSERT_EQ(crouch.count(), 1u);
        EXPECT_EQ(crouch.call().stack[0], 0u);
        // The crouch step runs after the request is put on.
        EXPECT_LT(std::find(call_log().begin(), call_log().end(), sym::model_set_parts_vec3_18),
                  std::find(call_log().begin(), call_log().end(), sym::field::func_801E95D4_10B3694));
    }
}

TEST_F(SettleStepTest, AFidgetSettlesInTheSameCall) {
    for (uint16_t control : {1, 3}) {
        SCOPED_TRACE(control);
        SetUp();
        put16(kControlState, control);
        request(0x1680056, 4, 0x100, 2.0f);
        EXPECT_EQ(settle(), 1u);
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), (Request{0x1680041, 0, 0, 1.0f}));
        EXPECT_EQ(animate_->count() + steps_run(), 0u);
        EXPECT_EQ(work(), 0x1E0u);
        EXPECT_EQ(get16(kStatus), (0x0F3Eu & 0xF0F1u) | 0x20u);
        EXPECT_EQ(posture_->count(), 1u);
        ASSERT_EQ(live_word_->count(), control == 1 ? 2u : 1u);
        EXPECT_EQ(live_word_->call(0).a[0], 0x1234u);
        if (control == 1) {
            EXPECT_EQ(live_word_->call(1).a[0], 0x3Fu) << "a take-over's live word comes last";
        }
        EXPECT_EQ(vx(), 0.0f);
        EXPECT_EQ(vy(), -1.5f);
    }
}

TEST_F(SettleStepTest, SettlesWhenTheStepHasLandedIntoTheStand) {
    request(0x1680052, 1, 0, 3.0f);
    steps_[sym::field::player_air_step]->does([this](uint8_t*, MipsContext*) { request(0x1680041, 0, 0, 1.0f); });
    EXPECT_EQ(settle(), 1u);
    EXPECT_EQ(work(), 0x1E0u);
    EXPECT_EQ(get16(kStatus), ((0x0F3Eu | 0x200u) & 0xF0F1u) | 0x20u);
}

TEST_F(SettleStepTest, AnyOtherAnimationIdlesInPlace) {
    for (uint32_t id : {0x1680011u, 0x1680023u, 0x168002Bu, 0x168004Bu, 0x168004Du, 0x1680059u, 0x1680041u}) {
        SCOPED_TRACE(id);
        SetUp();
        request(id, 0, 0, 1.0f);
        if (id == 0x1680041) request(0x1680040, 0, 0, 1.0f);
        EXPECT_EQ(settle(), 0u);
        ASSERT_EQ(steps_[kIdleInPlace]->count(), 1u);
        EXPECT_EQ(steps_run(), 1u);
        EXPECT_EQ(animate_->count(), 0u);
        EXPECT_EQ(vx(), 0.0f);
        EXPECT_EQ(vz(), 0.0f);
    }
}

class IdleInPlaceTest : public SettleStepTest {
protected:
    void SetUp() override {
        fake_idle_ = false;
        SettleStepTest::SetUp();
    }
};

TEST_F(IdleInPlaceTest, ClearsTheFlagsAndStandsWithTheModelHeld) {
    request(0x1680023, 6, 0x102, 0.75f);
    args({kLive, kList, kAnimation});
    run_at(kIdleInPlace);
    EXPECT_EQ(getf(kModel + 4), 10.0f);
    EXPECT_EQ(getf(kModel + 12), 30.0f);
    EXPECT_EQ(get8(sym::game_state + 0x230), 1u);
    ASSERT_EQ(apply_->count(), 1u);
    EXPECT_EQ(applied(), (Request{0x1680023, 6, 0, 0.75f}));
    const auto& stand = *steps_[sym::field::func_801E6BCC_10B0C8C];
    ASSERT_EQ(stand.count(), 1u);
    EXPECT_EQ(stand.call().a[2], kAnimation);
    EXPECT_EQ(stand.call().a[3], 1u);
}

}  // namespace
}  // namespace free_control_test
