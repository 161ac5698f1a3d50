// Hit spheres: collection, sampling, the contact test and the battle hit pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gfx_fixture.h"

namespace {

using namespace game::boot;
using game::call;
using game::f32_bits;
using game::GuestCall;
using gfx_test::GfxTest;

constexpr uint32_t kLists = sym::hit_lists;
constexpr uint32_t kCounts = sym::hit_lists + 3 * 7920;
constexpr uint32_t kSideA = sym::game_state + 0x44C;
constexpr uint32_t kSideB = sym::game_state + 0x7E8;

uint32_t record(uint32_t list, uint32_t i) { return kLists + list * 7920 + i * 132; }

class HitTest : public GfxTest {
protected:
    // A shown type-6 model with hit flags, radius, position and sweep.
    uint32_t model(uint32_t index, uint16_t flags, float radius, float x = 0, float y = 0, float z = 0) {
        const uint32_t o = object(index, 6, 5, 0x0001);
        const uint32_t m = get32(o + 0x2C);
        put16(m + 0x6C, flags);
        putf(m + 0x70, radius);
        putf(m + 0x04, x);
        putf(m + 0x08, y);
        putf(m + 0x0C, z);
        return o;
    }
    void sweep(uint32_t o, float sx, float sy, float sz, float ex, float ey, float ez) {
        const uint32_t m = get32(o + 0x2C);
        putf(m + 0xA4, sx);
        putf(m + 0xA8, sy);
        putf(m + 0xAC, sz);
        putf(m + 0x98, ex);
        putf(m + 0x9C, ey);
        putf(m + 0xA0, ez);
    }
    // hit_sample_segment(record, start point).
    void sample_segment(uint32_t rec, float x, float y, float z) {
        GuestCall(rdram(), ctx())
            .a(0, rec)
            .a(1, f32_bits(x))
            .a(2, f32_bits(y))
            .a(3, f32_bits(z))
            .call(sym::hit_sample_segment);
    }
    std::vector<float> centre(uint32_t rec, uint32_t k) {
        return {getf(rec + 4 + 12 * k), getf(rec + 8 + 12 * k), getf(rec + 12 + 12 * k)};
    }
};

TEST_F(HitTest, CollectionSortsBySideAndSkipsWhatDoesNotQualify) {
    const uint32_t a = model(0, 0x0016, 1);        // side A and B: A wins
    const uint32_t b = model(1, 0x0014, 1);        // side B
    const uint32_t other = model(2, 0x0010, 1);    // neither side
    const uint32_t no_kind = model(3, 0x0300, 1);  // kind 0: not collected
    const uint32_t hidden = model(4, 0x0010, 1);
    put8(hidden + 0x22, 0);
    const uint32_t hidden_child = model(5, 0x0010, 1);  // under a hidden parent
    const uint32_t not_in_group = model(6, 0x0010, 1);
    put16(not_in_group + 0x28, 0x0002);
    const uint32_t child_of_outsider = model(7, 0x0012, 1);
    link_siblings({a, b, other, no_kind, hidden, not_in_group});
    add_child(hidden, hidden_child);
    add_child(not_in_group, child_of_outsider);
    args({0xFFFF0001, a});  // only the low 16 bits of the mask count
    run_at(sym::hit_collect_models);
    EXPECT_EQ(get8(kCounts + 0), 2u);
    EXPECT_EQ(get8(kCounts + 1), 1u);
    EXPECT_EQ(get8(kCounts + 2), 1u);
    EXPECT_EQ(get32(record(0, 0)), a);
    EXPECT_EQ(get32(record(0, 1)), child_of_outsider);
    EXPECT_EQ(get32(record(1, 0)), b);
    EXPECT_EQ(get32(record(2, 0)), other);
}

TEST_F(HitTest, CollectionStopsAtSixtyPerList) {
    std::vector<uint32_t> objects;
    for (uint32_t i = 0; i < 70; i++) objects.push_back(model(i, 0x0012, 1));
    for (size_t i = 1; i < objects.size(); i++) put32(objects[i - 1], objects[i]);
    put32(record(1, 0), 0xDEADBEEF);  // the next list's first record stays untouched
    args({1, objects[0]});
    run_at(sym::hit_collect_models);
    EXPECT_EQ(get8(kCounts + 0), 60u);
    EXPECT_EQ(get32(record(0, 59)), objects[59]);
    EXPECT_EQ(get32(record(1, 0)), 0xDEADBEEFu);
}

TEST_F(HitTest, SegmentSamplingCounts) {
    struct Case {
        float length_in_radii;
        uint32_t count;
    } cases[] = {{0.0f, 1}, {1.4f, 1}, {4.9f, 4}, {30.0f, 10}, {1000.0f, 10}};
    for (const auto& c : cases) {
        const uint32_t o = model(0, 0x0010, 2.0f);
        sweep(o, 0, 0, 0, 2.0f * c.length_in_radii, 0, 0);
        const uint32_t e = record(0, 0);
        put32(e, o);
        sample_segment(e, 0, 0, 0);
        ASSERT_EQ(get8(e + 0x80), c.count) << c.length_in_radii;
        const float end = 2.0f * c.length_in_radii;
        for (uint32_t k = 0; k < c.count; k++) {
            const float want = c.length_in_radii == 0.0f ? 0.0f : end * (k + 1) / (c.count + 1);
            EXPECT_NEAR(centre(e, k)[0], want, 1e-4 + 1e-6 * want) << c.length_in_radii << " centre " << k;
        }
        EXPECT_NEAR(getf(e + 0x7C), end, 1e-4);
    }
}

// The segment's length comes from vec3_distance through the lookup, so a hook
// on it sees the call and decides the length and the count.
TEST_F(HitTest, SegmentLengthComesFromTheDistanceRoutine) {
    const uint32_t o = model(0, 0x0010, 2.0f);
    sweep(o, 0, 0, 0, 4.0f, 5.0f, 6.0f);
    const uint32_t e = record(0, 0);
    put32(e, o);
    auto& distance = fake(sym::vec3_distance).records_stack(2).returns_f(9.0f);
    sample_segment(e, 1.0f, 1.0f, 1.0f);
    ASSERT_EQ(distance.count(), 1u);
    const auto& c = distance.call();
    EXPECT_EQ((std::vector<float>{c.f12, c.f14, game::bits_f32(c.a[2]), game::bits_f32(c.a[3]),
                                  game::bits_f32(c.stack[0]), game::bits_f32(c.stack[1])}),
              (std::vector<float>{3.0f, 4.0f, 5.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(getf(e + 0x7C), 9.0f);
    EXPECT_EQ(get8(e + 0x80), 4u);  // 9 / 2 = 4.5 radii
}

TEST_F(HitTest, ZeroRadiusStillGivesACountFromOneToTen) {
    const uint32_t o = model(0, 0x0010, 0.0f);
    const uint32_t e = record(0, 0);
    put32(e, o);
    sweep(o, 0, 0, 0, 0, 0, 0);
    GuestCall(rdram(), ctx()).a(0, e).a(1, 0).a(2, 0).a(3, 0).call(sym::hit_sample_segment);
    EXPECT_EQ(get8(e + 0x80), 1u);  // 0 / 0
    sweep(o, 0, 0, 0, 5, 0, 0);
    GuestCall(rdram(), ctx()).a(0, e).a(1, 0).a(2, 0).a(3, 0).call(sym::hit_sample_segment);
    EXPECT_EQ(get8(e + 0x80), 10u);  // 5 / 0
    putf(get32(o + 0x2C) + 0x70, -0.0f);
    GuestCall(rdram(), ctx()).a(0, e).a(1, 0).a(2, 0).a(3, 0).call(sym::hit_sample_segment);
    EXPECT_EQ(get8(e + 0x80), 1u);  // 5 / -0: minus infinity
}

class ContactTest : public HitTest {
protected:
    void SetUp() override {
        HitTest::SetUp();
        attacker_ = model(0, 0x0212, 10.0f);
        target_ = model(1, 0x0110, 5.0f);
        put8(get32(target_ + 0x2C) + 0x68, 3);  // part number
        a_ = record(0, 0);
        t_ = record(2, 0);
        put32(a_, attacker_);
        put32(t_, target_);
        put8(a_ + 0x80, 1);
        put8(t_ + 0x80, 1);
        putf(kSideA + 0x2EC, 1.5f);  // reach: threshold 1.5 x 10 + 5 = 20
        put8(kSideA + 0x2DE, 1);
    }
    void place(float attacker_x, float target_x) {
        putf(a_ + 4, attacker_x);
        putf(t_ + 4, target_x);
    }
    void test_pair() { game::call(rdram(), ctx(), sym::hit_test_pair, a_, t_, kSideA); }
    uint32_t attacker_model() const { return get32(attacker_ + 0x2C); }
    uint32_t attacker_, target_, a_, t_;
};

TEST_F(ContactTest, ThresholdIsExclusiveAndContactIsRecorded) {
    place(0, 20.0f);  // exactly the threshold: no contact
    test_pair();
    EXPECT_EQ(get16(attacker_model() + 0x74), 0u);
    EXPECT_EQ(get8(kSideA + 0x2E8), 0u);

    place(0, 19.5f);
    test_pair();
    EXPECT_EQ(get16(attacker_model() + 0x74), 0x0201u);
    EXPECT_EQ(get32(attacker_model() + 0x78), target_);
    EXPECT_EQ(get8(kSideA + 0x2E8), 1u);
    EXPECT_EQ(get8(kSideA + 0x2DF), 1u);
    EXPECT_EQ(get8(kSideA + 0x2E0), 4u);  // part number + 1

    test_pair();  // a second contact in the same frame
    EXPECT_EQ(get16(attacker_model() + 0x74), 0x0202u);
    EXPECT_EQ(get32(attacker_model() + 0x7C), target_);

    place(0, 100.0f);  // contact over: the side's testing is switched off
    test_pair();
    EXPECT_EQ(get8(kSideA + 0x2E8), 2u);
    EXPECT_EQ(get8(kSideA + 0x2DE), 0u);
}

TEST_F(ContactTest, SlotsAndPartsStopAtEight) {
    place(0, 1.0f);
    for (int i = 0; i < 12; i++) test_pair();
    EXPECT_EQ(get16(attacker_model() + 0x74), 0x020Cu);
    EXPECT_EQ(get8(kSideA + 0x2DF), 8u);
    EXPECT_EQ(get32(attacker_model() + 0x94), target_);  // slot 8
    EXPECT_EQ(getf(attacker_model() + 0x98), 0.0f);      // the sweep end after it is untouched
}

TEST_F(ContactTest, HitPassTestsTheArmedSideAgainstTheOtherLists) {
    // Side A armed: a kind-0x30 attacker of side A and a kind-0x10 target in list 2.
    const uint32_t view = object(10, 5, 0xFFFFFFFF, 0x0001);
    put16(get32(attacker_ + 0x2C) + 0x6C, 0x0232);
    sweep(attacker_, 0, 0, 0, 1, 2, 3);
    putf(get32(target_ + 0x2C) + 0x04, 1);
    putf(get32(target_ + 0x2C) + 0x08, 2);
    putf(get32(target_ + 0x2C) + 0x0C, 30);
    const uint32_t b_attacker = model(2, 0x0214, 1.0f);  // side B attacker: side B not armed
    link_siblings({view, attacker_, target_, b_attacker});
    put32(sym::root_object_sentinel, view);
    put16(get32(attacker_ + 0x2C) + 0x74, 0x0205);  // last frame's contacts
    auto& test = fake(sym::hit_test_pair);
    run_at(sym::func_80006AF0_76F0);
    ASSERT_EQ(test.count(), 1u);
    EXPECT_EQ(test.call().a[0], record(0, 0));
    EXPECT_EQ(test.call().a[1], record(2, 0));
    EXPECT_EQ(test.call().a[2], kSideA);
    EXPECT_EQ(centre(record(0, 0), 0), (std::vector<float>{1, 2, 3}));   // the sweep end
    EXPECT_EQ(centre(record(2, 0), 0), (std::vector<float>{1, 2, 30}));  // the position
    EXPECT_EQ(get16(get32(attacker_ + 0x2C) + 0x74), 0u);                // contact words cleared
}

TEST_F(ContactTest, HitPassDoesNothingWhileNoSideIsArmed) {
    put8(kSideA + 0x2DE, 0);
    put8(kCounts, 7);
    auto& test = fake(sym::hit_test_pair);
    run_at(sym::func_80006AF0_76F0);
    EXPECT_EQ(test.count(), 0u);
    EXPECT_EQ(get8(kCounts), 7u);
}

// What the pass makes of each hit kind, in list order.
TEST_F(ContactTest, HitPassSamplesEachKind) {
    put8(kSideA + 0x2DE, 1);
    auto& test = fake(sym::hit_test_pair);
    const uint32_t view = object(20, 5, 0xFFFFFFFF, 0x0001);
    const uint32_t link = model(10, 0x0120, 4.0f);  // to the next record's sweep end
    sweep(link, 0, 0, 0, 10, 0, 0);
    const uint32_t mid = model(11, 0x0140, 1.0f);  // midpoint of its sweep
    sweep(mid, 0, 0, 0, 4, 6, 8);
    const uint32_t mid9 = model(12, 0x0290, 1.0f);
    sweep(mid9, 2, 2, 2, 4, 4, 4);
    const uint32_t swept = model(13, 0x01A0, 3.0f);  // its own sweep: length 9, three radii
    sweep(swept, 0, 0, 0, 0, 0, 9);
    const uint32_t unsampled = model(14, 0x01B0, 1.0f);
    const uint32_t passive = model(15, 0x0010, 1.0f);  // neither target nor attacker
    const uint32_t last_link = model(16, 0x0120, 1.0f);
    sweep(last_link, 0, 0, 0, 7, 8, 9);
    link_siblings({view, link, mid, mid9, swept, unsampled, passive, last_link});
    put32(sym::root_object_sentinel, view);
    for (uint32_t i = 0; i < 7; i++) {
        put8(record(2, i) + 0x80, 5);
        putf(record(2, i) + 4, -1.0f);
    }
    for (uint32_t o : {link, mid, unsampled, passive}) put16(get32(o + 0x2C) + 0x74, 0x0203);

    run_at(sym::func_80006AF0_76F0);
    ASSERT_EQ(get8(kCounts + 2), 7u);
    EXPECT_EQ(test.count(), 0u);  // side A has no attacker
    // Link: from (4, 6, 8) to (10, 0, 0), length sqrt(136) = 2.9 radii: two centres.
    EXPECT_EQ(get8(record(2, 0) + 0x80), 2u);
    const std::vector<float> first = centre(record(2, 0), 0), second = centre(record(2, 0), 1);
    EXPECT_NEAR(first[0], 6.0f, 1e-5);
    EXPECT_NEAR(first[1], 4.0f, 1e-5);
    EXPECT_NEAR(first[2], 8.0f - 8.0f / 3.0f, 1e-5);
    EXPECT_NEAR(second[0], 8.0f, 1e-5);
    EXPECT_NEAR(second[2], 8.0f - 16.0f / 3.0f, 1e-5);
    EXPECT_EQ(centre(record(2, 1), 0), (std::vector<float>{2, 3, 4}));
    EXPECT_EQ(get8(record(2, 1) + 0x80), 1u);
    EXPECT_EQ(centre(record(2, 2), 0), (std::vector<float>{3, 3, 3}));
    EXPECT_EQ(get8(record(2, 3) + 0x80), 2u);
    EXPECT_EQ(centre(record(2, 3), 0), (std::vector<float>{0, 0, 3}));
    EXPECT_EQ(centre(record(2, 3), 1), (std::vector<float>{0, 0, 6}));
    EXPECT_EQ(get8(record(2, 4) + 0x80), 0u);  // kinds from 0xB0 test with no centre
    EXPECT_EQ(get8(record(2, 5) + 0x80), 5u);  // not sampled
    EXPECT_EQ(getf(record(2, 5) + 4), -1.0f);
    // The last kind-0x20 record of its list links to itself: its sweep end.
    EXPECT_EQ(get8(record(2, 6) + 0x80), 1u);
    EXPECT_EQ(centre(record(2, 6), 0), (std::vector<float>{7, 8, 9}));
    for (uint32_t o : {link, mid, unsampled, passive}) EXPECT_EQ(get16(get32(o + 0x2C) + 0x74), 0u);
}

// With both sides armed, each side's attackers meet the targets of the two
// other lists, side A first; an attacker of list 2 never attacks.
TEST_F(ContactTest, HitPassWithBothSidesArmed) {
    put8(kSideA + 0x2DE, 1);
    put8(kSideB + 0x2DE, 1);
    auto& test = fake(sym::hit_test_pair);
    const uint32_t view = object(20, 5, 0xFFFFFFFF, 0x0001);
    const uint32_t a_attacker = model(10, 0x0212, 1.0f);
    const uint32_t a_target = model(11, 0x0112, 1.0f);
    const uint32_t b_both = model(12, 0x0314, 1.0f);
    const uint32_t other_both = model(13, 0x0310, 1.0f);
    link_siblings({view, a_attacker, a_target, b_both, other_both});
    put32(sym::root_object_sentinel, view);
    run_at(sym::func_80006AF0_76F0);
    std::vector<std::vector<uint32_t>> calls;
    for (const auto& c : test.calls()) calls.push_back({c.a[0], c.a[1], c.a[2]});
    EXPECT_EQ(calls, (std::vector<std::vector<uint32_t>>{{record(0, 0), record(1, 0), kSideA},
                                                         {record(0, 0), record(2, 0), kSideA},
                                                         {record(1, 0), record(0, 1), kSideB},
                                                         {record(1, 0), record(2, 0), kSideB}}));
}

// Frame after frame through the pass: a contact is recorded in the attacker's
// model and in side A's record, again in slot 1 of the next frame, and ends
// the side's testing once the models part.
TEST_F(ContactTest, HitPassRecordsContactsOverFrames) {
    const uint32_t view = object(20, 5, 0xFFFFFFFF, 0x0001);
    const uint32_t attacker = model(10, 0x0212, 2.0f, 0, 0, 0);
    const uint32_t target = model(11, 0x0110, 2.0f, 3, 0, 0);
    put8(get32(target + 0x2C) + 0x68, 5);
    putf(kSideA + 0x2EC, 1.0f);  // threshold 4
    link_siblings({view, attacker, target});
    put32(sym::root_object_sentinel, view);
    const uint32_t am = get32(attacker + 0x2C);

    for (int frame = 0; frame < 2; frame++) {
        run_at(sym::func_80006AF0_76F0);
        EXPECT_EQ(get16(am + 0x74), 0x0201u) << frame;
        EXPECT_EQ(get32(am + 0x78), target) << frame;
        EXPECT_EQ(get8(kSideA + 0x2E8), 1u);
        EXPECT_EQ(get8(kSideA + 0x2DF), frame + 1u);
        EXPECT_EQ(get8(kSideA + 0x2E0 + frame), 6u);
        EXPECT_EQ(get8(kSideA + 0x2DE), 1u);
    }
    putf(get32(target + 0x2C) + 0x04, 10);
    run_at(sym::func_80006AF0_76F0);
    EXPECT_EQ(get16(am + 0x74), 0u);
    EXPECT_EQ(get8(kSideA + 0x2E8), 2u);
    EXPECT_EQ(get8(kSideA + 0x2DE), 0u);
    putf(get32(target + 0x2C) + 0x04, 3);  // touching again: the side is off now
    run_at(sym::func_80006AF0_76F0);
    EXPECT_EQ(get16(am + 0x74), 0u);
    EXPECT_EQ(get8(kSideA + 0x2E8), 2u);
}

TEST_F(HitTest, VectorRoutines) {
    GuestCall c(rdram(), ctx());
    c.f12(1)
        .f14(2)
        .a(2, f32_bits(3))
        .a(3, f32_bits(4))
        .stack(4, f32_bits(6))
        .stack(5, f32_bits(3))
        .call(sym::vec3_distance);
    EXPECT_EQ(c.f0(), 5.0f);  // (3, 4, 0)
    // Fake the sine table routines: a quarter turn.
    fake(sym::angle_sin).returns_f(1.0f);
    fake(sym::angle_cos).returns_f(0.0f);
    putf(0x80370000, 1);
    putf(0x80370004, 2);
    putf(0x80370008, 3);
    game::call(rdram(), ctx(), sym::vec3_rotate_x, 0x80370000, 0x800);  // rotate about x
    EXPECT_EQ(getf(0x80370000), 1.0f);
    EXPECT_EQ(getf(0x80370004), -3.0f);
    EXPECT_EQ(getf(0x80370008), 2.0f);
    game::call(rdram(), ctx(), sym::vec3_rotate_z, 0x80370000, 0x800);  // rotate about z
    EXPECT_EQ(getf(0x80370000), 3.0f);
    EXPECT_EQ(getf(0x80370004), 1.0f);
}

}  // namespace
