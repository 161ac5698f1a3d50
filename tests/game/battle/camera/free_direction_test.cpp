// The free-direction probe: the eight probe points around the camera's
// look-at point, the choice from the previous direction and the blocked ones,
// the stored previous direction (also when no choice is made) and the status
// texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/kit.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kCameraObject = 0x80300000, kCameraRecord = 0x80300100;
constexpr uint32_t kOut = 0x80300200;
constexpr float kX = 10.0f, kY = 5.0f, kZ = -20.0f, kR = 100.0f, kH = 7.0f;

// angle(d): the base turned by (4 - d) eighths, reduced to 13 bits; 4 is the
// base as passed.
int32_t angle_of(int32_t base, uint32_t d) { return d == 4 ? base : (base + (4 - int32_t(d)) * 0x400) & 0x1FFF; }

float turn(uint32_t angle, double (*fn)(double)) {
    return static_cast<float>(fn((angle & 0x1FFF) * (2.0 * 3.14159265358979323846 / 8192.0)));
}

class FreeDirectionTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(sym::game_state + 0xE8, kCameraObject);
        put32(kCameraObject + 0x2C, kCameraRecord);
        putf(kCameraRecord + 0x3C, kX), putf(kCameraRecord + 0x40, kY), putf(kCameraRecord + 0x44, kZ);
        fake(sym::angle_cos).does([this](uint8_t*, MipsContext* c) {
            last_angle_ = static_cast<uint32_t>(c->r4);
            c->f0.fl = turn(last_angle_, std::cos);
        });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = turn(static_cast<uint32_t>(c->r4), std::sin);
        });
        probe_ = &fake(sym::collision_probe_c_excl6).records_stack(3).does([this](uint8_t*, MipsContext* c) {
            const uint32_t d = direction_of(last_angle_);
            probed_.push_back(d);
            c->r2 = d < 8 ? blocked_[d] : 0;
        });
        text_ = &fake(sym::text_slot_printf).records_stack(9);
    }
    // (base, r 100, h 7, -, stack: the output s16)
    void run_probe() {
        game::GuestCall c(rdram(), ctx());
        c.a(0, static_cast<uint32_t>(base_)).a(1, game::f32_bits(kR)).a(2, game::f32_bits(kH)).a(3, 0x12345678);
        c.stack(4, kOut).call(sym::battle::func_80233430_10FD350);
    }
    uint32_t direction_of(uint32_t angle) const {
        for (uint32_t d = 0; d < 8; d++)
            if (static_cast<uint32_t>(angle_of(base_, d)) == angle) return d;
        return 99;
    }
    // Runs the probe with the previous direction and the blocked directions
    // (bit d); answers the chosen direction from the output s16.
    uint32_t pick(uint32_t previous, uint32_t blocked_mask) {
        for (uint32_t d = 0; d < 8; d++) blocked_[d] = (blocked_mask >> d) & 1;
        put8(sym::battle::free_direction_previous, previous);
        put16(kOut, 0x7777);
        probed_.clear();
        run_probe();
        const uint32_t d = direction_of(static_cast<uint32_t>(static_cast<int16_t>(get16(kOut))));
        EXPECT_EQ(get8(sym::battle::free_direction_previous), d);
        return d;
    }
    int32_t base_ = 0x0800;
    uint32_t last_angle_ = 0;
    uint32_t blocked_[8] = {};
    std::vector<uint32_t> probed_;
    testkit::Fake *probe_ = nullptr, *text_ = nullptr;
};

// Each direction is probed once, in the order 4, 0, 3, 2, 1, 5, 6, 7, from
// the look-at point to the point r away at height h; straight ahead probes
// the base angle as passed (negative here), the others its 13-bit turns.
TEST_F(FreeDirectionTest, ProbesEightPointsAroundTheLookAt) {
    base_ = -0x100;  // angle(3) wraps to 0x300, angle(0) to 0xF00
    pick(4, 0);
    EXPECT_EQ(probed_, (std::vector<uint32_t>{4, 0, 3, 2, 1, 5, 6, 7}));
    ASSERT_EQ(probe_->count(), 8u);
    for (size_t i = 0; i < 8; i++) {
        const auto& call = probe_->call(i);
        const uint32_t angle = static_cast<uint32_t>(angle_of(base_, probed_[i]));
        EXPECT_EQ(call.a[0], 1u);
        EXPECT_EQ(call.a[1], game::f32_bits(kX));
        EXPECT_EQ(call.a[2], game::f32_bits(kY));
        EXPECT_EQ(call.a[3], game::f32_bits(kZ));
        EXPECT_EQ(call.stack[0], game::f32_bits(kX - kR * turn(angle, std::cos))) << probed_[i];
        EXPECT_EQ(call.stack[1], game::f32_bits(kH));
        EXPECT_EQ(call.stack[2], game::f32_bits(kZ - kR * turn(angle, std::sin))) << probed_[i];
    }
    // Straight ahead keeps the caller's angle unreduced.
    EXPECT_EQ(get16(kOut), 0xFF00u);
}

// Blocked directions as a bit mask (bit d).
constexpr uint32_t bits(std::initializer_list<uint32_t> ds) {
    uint32_t m = 0;
    for (uint32_t d : ds) m |= 1u << d;
    return m;
}
constexpr uint32_t kAll = 0xFF;
uint32_t all_but(std::initializer_list<uint32_t> ds) { return kAll & ~bits(ds); }

TEST_F(FreeDirectionTest, ChoiceFromPreviousAndBlocked) {
    const struct {
        const char* what;
        uint32_t previous, blocked, chosen;
    } cases[] = {
        // All free: straight ahead, except from the opposite direction.
        {"free from 4", 4, 0, 4},
        {"free from 3", 3, 0, 4},
        {"free from 2", 2, 0, 4},
        {"free from 1", 1, 0, 4},
        {"free from 5", 5, 0, 4},
        {"free from 6", 6, 0, 4},
        {"free from 7", 7, 0, 4},
        {"free from 0", 0, 0, 6},
        // All blocked: the previous direction stays.
        {"blocked 4", 4, kAll, 4},
        {"blocked 3", 3, kAll, 3},
        {"blocked 2", 2, kAll, 2},
        {"blocked 1", 1, kAll, 1},
        {"blocked 5", 5, kAll, 5},
        {"blocked 6", 6, kAll, 6},
        {"blocked 7", 7, kAll, 7},
        {"blocked 0", 0, kAll, 0},
        // From 4: the negative side first at equal distance.
        {"4: 5 before 3", 4, bits({4}), 5},
        {"4: then 3", 4, bits({4, 5}), 3},
        {"4: last the opposite", 4, all_but({0}), 0},
        // From 3: back to 4 only with 5 free as well.
        {"3: 5 blocked keeps 3", 3, bits({5}), 3},
        {"3: blocked, 4 free", 3, bits({3}), 4},
        {"3: blocked, 2 next", 3, bits({3, 4}), 2},
        {"3: blocked, 7 last", 3, all_but({7}), 7},
        // From 2.
        {"2: 5 blocked steps to 3", 2, bits({5}), 3},
        {"2: 3 blocked keeps 2", 2, bits({3}), 2},
        {"2: 4 blocked keeps 2", 2, bits({4}), 2},
        {"2: blocked, 3 free", 2, bits({2, 4}), 3},
        {"2: blocked, 0 before 5", 2, bits({2, 4, 3, 1}), 0},
        {"2: blocked, 6 last", 2, all_but({6}), 6},
        // From 1.
        {"1: 5 blocked, 2 free: 3", 1, bits({5}), 3},
        {"1: 5 and 2 blocked: 1", 1, bits({5, 2}), 1},
        {"1: 3 blocked: 1", 1, bits({3}), 1},
        {"1: 4 blocked, 2 and 3 free: 2", 1, bits({4}), 2},
        {"1: 4 and 3 blocked: 1", 1, bits({4, 3}), 1},
        {"1: blocked, 2 next", 1, bits({1, 4}), 2},
        {"1: blocked, 0 before 3", 1, bits({1, 4, 2}), 0},
        {"1: blocked, 5 last", 1, all_but({5}), 5},
        // 5, 6, 7 mirror 3, 2, 1.
        {"5: 3 blocked keeps 5", 5, bits({3}), 5},
        {"5: blocked, 6 next", 5, bits({5, 4}), 6},
        {"5: blocked, 1 last", 5, all_but({1}), 1},
        {"6: 3 blocked steps to 5", 6, bits({3}), 5},
        {"6: blocked, 2 last", 6, all_but({2}), 2},
        {"7: 4 blocked, 6 and 5 free: 6", 7, bits({4}), 6},
        {"7: 3 blocked, 6 free: 5", 7, bits({3}), 5},
        {"7: blocked, 0 before 5", 7, bits({7, 4, 6}), 0},
        // From 0: never straight ahead.
        {"0: 7 blocked, 3 2 1 free: 2", 0, bits({7}), 2},
        {"0: 7 and 1 blocked: 0", 0, bits({7, 1}), 0},
        {"0: blocked: 7", 0, bits({0}), 7},
        {"0: blocked, 1 next", 0, bits({0, 7}), 1},
        {"0: only 4 free: 0", 0, all_but({4}), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(pick(c.previous, c.blocked), c.chosen) << c.what;
}

// A stored direction of 8 or more chooses nothing: the caller's angle stays,
// and the byte becomes its direction when it is one of the eight.
TEST_F(FreeDirectionTest, NoChoiceFromAnUnknownPrevious) {
    const uint32_t two = static_cast<uint32_t>(angle_of(base_, 2));
    put8(sym::battle::free_direction_previous, 8);
    put16(kOut, static_cast<uint16_t>(two));
    run_probe();
    EXPECT_EQ(get16(kOut), two);
    EXPECT_EQ(get8(sym::battle::free_direction_previous), 2u);

    put8(sym::battle::free_direction_previous, 200);
    put16(kOut, 0x0123);
    run_probe();
    EXPECT_EQ(get16(kOut), 0x0123u);
    EXPECT_EQ(get8(sym::battle::free_direction_previous), 200u);
}

// Slot 8: the probe results of 0..7 and 0 again; slot 9: the marked string of
// the stored direction and the plain one of the others, the ninth by 0.
TEST_F(FreeDirectionTest, StatusTexts) {
    const uint32_t marks = sym::battle::free_direction_marks;
    for (uint32_t stored : {3u, 0u}) {
        const size_t first = text_->count();
        // From 3 with 3 and 4 blocked the choice is 2; from 0 with 0 free and 1 and 7 blocked it is 0.
        const uint32_t blocked = stored == 3 ? bits({3, 4}) : bits({1, 7});
        const uint32_t chosen = pick(stored, blocked);
        ASSERT_EQ(text_->count(), first + 2);
        const auto& results = text_->call(first);
        EXPECT_EQ(results.a[0], 8u);
        EXPECT_EQ(results.a[1], 20u);
        EXPECT_EQ(results.a[2], 110u);
        EXPECT_EQ(results.a[3], sym::battle::free_direction_result_format);
        for (uint32_t i = 0; i < 9; i++) EXPECT_EQ(results.stack[i], (blocked >> (i % 8)) & 1) << i;
        const auto& texts = text_->call(first + 1);
        EXPECT_EQ(texts.a[0], 9u);
        EXPECT_EQ(texts.a[1], 20u);
        EXPECT_EQ(texts.a[2], 120u);
        EXPECT_EQ(texts.a[3], sym::battle::free_direction_mark_format);
        for (uint32_t d = 0; d < 9; d++)
            EXPECT_EQ(texts.stack[d], marks + 8 * d + (d % 8 == chosen ? 0 : 4)) << "stored " << chosen << " d " << d;
    }
}

}  // namespace
