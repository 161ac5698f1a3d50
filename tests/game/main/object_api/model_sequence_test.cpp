// Frame sequences over a synthetic model-table record: starts, countdowns,
// the end of a play-once sequence, loops, restarts and hiding.
#include <gtest/gtest.h>

#include "object_api_fixture.h"

namespace {

using object_api_test::ObjectApiTest;

constexpr uint32_t kBase = 0x80250000;
constexpr uint32_t kRecord = 0x80200000, kEntries = 0x80200100, kFrames = 0x80200200;
constexpr uint32_t kId = 5;

class ModelSequenceTest : public ObjectApiTest {
protected:
    void SetUp() override {
        ObjectApiTest::SetUp();
        fake_resources({{40, kBase}, {41, 0x80380000}});
        o_ = put_process(2, true);
    }
    // Sequence 1 (entry 0) of the id: frames with the given durations; frame k
    // shows the piece at offset 0x100 * (k + 1) of the first resource.
    void put_frames(std::initializer_list<uint8_t> durations) {
        std::vector<uint32_t> words;
        uint32_t k = 0;
        for (uint8_t d : durations) {
            put32(kFrames + 8 * k, 0x06000000 + 0x100 * (k + 1));
            put8(kFrames + 8 * k + 4, d);
            k++;
        }
        put_table_record(kId, kRecord, 40, 41, kEntries, {kFrames});
    }
    uint32_t shown(uint32_t k) const { return ((kBase + 0x100 * (k + 1)) & 0xFFFFFF); }
    void start(float speed, uint32_t mode, uint32_t i = 0) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, o_.process).a(1, kId).a(2, 0).a(3, game::f32_bits(speed)).stack(4, mode).stack(5, i);
        c.call(sym::model_sequence_start_on);
    }
    void step_all() { call(sym::model_sequence_step_all, {o_.process}); }
    uint32_t rec(uint32_t i = 0) const { return o_.model[i]; }
    uint32_t ended() const { return get32(o_.process + 0x30) & 0x20; }
    uint32_t shown_byte(uint32_t i = 0) const { return get8(o_.objects[i] + 0x22); }

    Objects o_;
};

TEST_F(ModelSequenceTest, PlayOnceShowsEachFrameForItsDurationThenEnds) {
    put_frames({3, 2, 0});
    start(1.0f, 0);
    EXPECT_EQ(get32(o_.process + 0x2C) & 0x2, 0x2u);
    EXPECT_EQ(shown_byte(), 1u);
    EXPECT_EQ(get16(rec() + 0x38), kId);
    EXPECT_EQ(get8(rec() + 0x3A), 1u);
    EXPECT_EQ(get8(rec() + 0x3D), 10u);
    // Bound frame per game frame, the start's frame first.
    const uint32_t expected[] = {shown(0), shown(0), shown(0), shown(1), shown(1)};
    for (uint32_t f = 0; f < 5; f++) {
        SCOPED_TRACE(f);
        EXPECT_EQ(get32(rec() + 0x40), expected[f]);
        EXPECT_EQ(ended(), 0u);
        step_all();
    }
    EXPECT_EQ(get8(rec() + 0x3A), 0u);
    EXPECT_EQ(ended(), 0x20u);
    EXPECT_EQ(get16(rec() + 0x3E) & 0x2, 0x2u);
    EXPECT_EQ(get32(rec() + 0x40), shown(1)) << "the last frame stays bound";
    EXPECT_EQ(shown_byte(), 1u);
    // Once ended, the step leaves the record alone.
    const auto before = snapshot();
    step_all();
    expect_only_changed(before, {});
}

TEST_F(ModelSequenceTest, RestartLoopAndHideByMode) {
    struct Case {
        const char* name;
        std::initializer_list<uint8_t> durations;
        uint32_t mode;
        uint16_t flags_before;
        uint32_t steps;
        uint32_t bound;  // frame bound after the steps
        bool ended;
        bool hidden;
    };
    const Case cases[] = {
        {"0xFF restarts in play-once mode", {1, 1, 0xFF}, 0, 0, 2, 0, false, false},
        {"a loop goes back at the terminator", {1, 1, 0}, 1, 0, 2, 0, false, false},
        {"mode 2 hides at the end", {1, 0}, 2, 0, 1, 0, true, true},
        {"a start does not clear an earlier hide", {1, 0}, 0, 0x4, 1, 0, true, true},
        {"mode 0 leaves the object shown", {1, 0}, 0, 0, 1, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_frames(c.durations);
        put32(o_.process + 0x30, 0);
        put16(rec() + 0x3E, c.flags_before);
        start(1.0f, c.mode);
        for (uint32_t s = 0; s < c.steps; s++) step_all();
        EXPECT_EQ(get32(rec() + 0x40), shown(c.bound));
        EXPECT_EQ(ended() != 0, c.ended);
        EXPECT_EQ(shown_byte() == 0, c.hidden);
        EXPECT_EQ(get8(rec() + 0x3A) == 0, c.ended);
    }
}

TEST_F(ModelSequenceTest, CountdownScalesTheDurationBySpeed) {
    struct Case {
        uint8_t duration;
        float speed;
        uint32_t speed_byte, countdown;
    };
    const Case cases[] = {
        {3, 1.0f, 10, 3}, {1, 0.5f, 5, 1}, {4, 2.0f, 20, 8}, {255, 25.5f, 255, 102}, {0, 1.0f, 10, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        put_frames({c.duration, 0});
        start(c.speed, 0);
        EXPECT_EQ(get8(rec() + 0x3D), c.speed_byte);
        EXPECT_EQ(get8(rec() + 0x3C), c.countdown);
    }
}

TEST_F(ModelSequenceTest, StepsEveryObjectOfTheProcessOnlyWhenEnabled) {
    put_frames({1, 1, 0});
    start(1.0f, 0, 1);  // object 1 only; object 0 has no sequence
    EXPECT_EQ(get8(rec(1) + 0x3A), 1u);
    put32(o_.process + 0x2C, 0);
    step_all();
    EXPECT_EQ(get32(rec(1) + 0x40), shown(0)) << "sequences off: nothing steps";
    put32(o_.process + 0x2C, 0x2);
    const auto before = snapshot();
    step_all();
    EXPECT_EQ(get32(rec(1) + 0x40), shown(1));
    expect_only_changed(before, {{rec(1) + 0x38, rec(1) + 0x44}});
}

TEST_F(ModelSequenceTest, StartOnAnIdAboveTheTableEndsAtTheFirstFrameChange) {
    constexpr uint32_t kHighId = 0x1001;
    put_table_record(kHighId, kRecord, 40, 41, kEntries, {kFrames});
    put32(kFrames, 0x06000100);
    put8(kFrames + 4, 1);
    auto& list = fake(sym::process_list_objects).returns(2);
    game::GuestCall c(rdram(), ctx());
    c.a(0, o_.process).a(1, kHighId).a(2, 0).a(3, game::f32_bits(1.0f)).stack(4, 1).stack(5, 0);
    c.call(sym::model_sequence_start_on);
    step_all();
    ASSERT_EQ(list.count(), 1u);
    EXPECT_EQ(list.call().a[0], o_.process);
    EXPECT_EQ(shown_byte(), 0u);
    EXPECT_EQ(ended(), 0x20u);
    EXPECT_EQ(get8(rec() + 0x3A), 1u) << "the sequence number stays set";
}

}  // namespace
