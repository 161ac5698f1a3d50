// The diamond gauge: the model object and its colours, the eased value, the
// alarm switching, the colour by level and the placing of the moving
// vertices.
#include <gtest/gtest.h>

#include <cstring>

#include "ui_fixture.h"

namespace {

using window_test::UiTest;

constexpr uint32_t kCounter = 0x80330000;

class GaugeTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        sound_ = &fake(sym::func_80020744_21344);
        battle_ = &fake(sym::battle_flag_get).returns(1);
        putf(sym::gauge_scale, 1.5f);
        putf(sym::gauge_scale_11, 0.25f);
        putf(sym::gauge_scale_24, 0.75f);
        // Gauge model 521: header resource ids 0x0123 and 0x0456.
        const uint32_t record = 0x80333000, header = 0x80333100;
        put32(sym::model_table + 4 * 520, record);
        put32(record, header);
        put16(header, 0x0123);
        put16(header + 2, 0x0456);
        // Quadrants 0..3 move vertices 1, 3, 5, 7 to (42, 0), (0, -42), (-42, 0), (0, 42).
        put_bytes(sym::gauge_corner_index, {1, 3, 5, 7});
        put_bytes(sym::gauge_corner_steps, {1, 0, 0, 0xFF, 0xFF, 0, 0, 1});
    }
    uint32_t create(uint32_t variant) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, kProcess).a(1, 0xDEAD).a(2, kCounter).a(3, game::f32_bits(-60.0f));
        return c.stack(4, game::f32_bits(80.0f)).stack(5, variant).call(sym::gauge_object_create).v0();
    }
    static uint32_t word(const std::vector<uint8_t>& b, uint32_t off) {
        return (uint32_t{b[off]} << 24) | (uint32_t{b[off + 1]} << 16) | (uint32_t{b[off + 2]} << 8) | b[off + 3];
    }
    static float flt(const std::vector<uint8_t>& b, uint32_t off) {
        const uint32_t w = word(b, off);
        float f;
        std::memcpy(&f, &w, 4);
        return f;
    }
    void mode(uint32_t m) { put16(sym::game_state + 0x2C, static_cast<uint16_t>(m)); }
    std::vector<int16_t> vertex(uint32_t buffer, uint32_t index) const {
        const uint32_t v = buffer + 16 * index;
        return {int16_t(get16(v)), int16_t(get16(v + 2)), int16_t(get16(v + 8)), int16_t(get16(v + 10))};
    }
    void fill(uint32_t level, uint32_t buffer = 0) { call(sym::gauge_fill_set, {level, buffer}); }

    testkit::Fake* sound_ = nullptr;
    testkit::Fake* battle_ = nullptr;
};

TEST_F(GaugeTest, CreateMakesTheBlueModelObject) {
    make(kProcess, 13);
    put8(kCounter, 1);
    EXPECT_EQ(create(11), 0u);
    EXPECT_EQ(get8(kCounter), 2u);
    ASSERT_EQ(descriptors_.size(), 1u);
    const std::vector<uint8_t>& d = descriptors_[0];
    EXPECT_EQ(word(d, 0), 0u);
    EXPECT_EQ(word(d, 4), 0x80000900u);
    EXPECT_EQ(word(d, 8), 0x0400000Cu);
    const std::vector<uint8_t>& b = blocks_.at(1);
    EXPECT_EQ(flt(b, 0x00), -60.0f);
    EXPECT_EQ(flt(b, 0x04), 80.0f);
    EXPECT_EQ(flt(b, 0x08), 0.0f);
    EXPECT_EQ(word(b, 0x0C), 0x10000000u);
    EXPECT_EQ(word(b, 0x10) >> 16, 0u);
    EXPECT_EQ(word(b, 0x14), 0x30Fu);
    EXPECT_EQ(word(b, 0x18) >> 16, 0x0123u);
    EXPECT_EQ(word(b, 0x20) >> 16, 0x0456u);
    EXPECT_EQ(word(b, 0x1C), sym::gauge_display_list_11);
    EXPECT_EQ(flt(b, 0x30), 0.25f);
    EXPECT_EQ(flt(b, 0x34), 0.25f);
    EXPECT_EQ(flt(b, 0x38), 1.0f);
    // The object at list index counter - 1: its draw word and blue colours.
    const uint32_t o = kObjects + kObjectStride;
    EXPECT_EQ(get_bytes(slot(o) + 72, 3), (std::vector<uint8_t>{0, 96, 255}));
    EXPECT_EQ(get32(slot(o) + 0x30), sym::gauge_slot_display_list | 0x40000000u);
    EXPECT_EQ(get_bytes(slot(o) + 76, 3), (std::vector<uint8_t>{0, 48, 127}));
}

TEST_F(GaugeTest, CreateSetsColoursButKeepsAlphas) {
    put8(kCounter, 0);
    put8(kSlots + 75, 0x11), put8(kSlots + 79, 0x22);
    EXPECT_EQ(create(24), 0u);
    EXPECT_EQ(get_bytes(kSlots + 72, 8), (std::vector<uint8_t>{0, 96, 255, 0x11, 0, 48, 127, 0x22}));
    EXPECT_EQ(word(blocks_[0], 0x1C), sym::gauge_display_list_24);
    EXPECT_EQ(flt(blocks_[0], 0x30), 0.75f);
    // Another variant: the default scale and no display list.
    reset();
    EXPECT_EQ(create(5), 0u);
    EXPECT_EQ(word(blocks_[0], 0x1C), 0u);
    EXPECT_EQ(flt(blocks_[0], 0x34), 1.5f);
}

TEST_F(GaugeTest, FailedCreateReportsOneAndWritesNothing) {
    free_objects_ = 0;
    const uint32_t stale = make(kProcess2, 12);
    put32(kList, stale);
    put8(kCounter, 1);
    const testkit::Snapshot before = snapshot();
    EXPECT_EQ(create(11), 1u);
    expect_only_changed(before, {});
}

TEST_F(GaugeTest, SmoothStepEasesAnEighthOfTheWay) {
    const uint32_t record = 0x80334000;
    put16(record + 2, 80);
    game::GuestCall c(rdram(), ctx());
    EXPECT_EQ(c.a(0, record).a(1, 0x103).call(sym::value_smooth_step).f0(), 10.0f);
    EXPECT_EQ(c.a(0, record).a(1, 3).call(sym::value_smooth_step).f0(), 18.75f);
    EXPECT_EQ(getf(sym::smooth_value_table + 12), 18.75f);
    put16(record + 2, 0xFFF8);  // -8
    putf(sym::smooth_value_table, 0.0f);
    EXPECT_EQ(c.a(0, record).a(1, 0).call(sym::value_smooth_step).f0(), -1.0f);
}

TEST_F(GaugeTest, AlarmRunsOnlyInABattleOfModeFourOrFive) {
    struct Case {
        uint32_t mode, battle, low, active;
        int sound;  // -1 none
        uint32_t active_after;
    };
    const Case cases[] = {
        {4, 1, 1, 0, 1404, 1}, {5, 1, 1, 0, 1404, 1}, {4, 1, 0, 1, 1608, 0}, {4, 1, 1, 1, -1, 1}, {4, 1, 0, 0, -1, 0},
        {3, 1, 1, 0, -1, 0},   {6, 1, 1, 0, -1, 0},   {4, 0, 1, 0, -1, 0},   {5, 0, 0, 1, -1, 1}, {4, 1, 2, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.battle << " " << c.low << " " << c.active);
        reset();
        mode(c.mode);
        battle_->returns(c.battle);
        put8(sym::alarm_active, static_cast<uint8_t>(c.active));
        call(sym::alarm_update, {c.low});
        ASSERT_EQ(sound_->count(), c.sound < 0 ? 0u : 1u);
        if (c.sound >= 0) EXPECT_EQ(sound_->call().a[0], static_cast<uint32_t>(c.sound));
        EXPECT_EQ(get8(sym::alarm_active), c.active_after);
    }
}

TEST_F(GaugeTest, SilencedAlarmNeverStartsAgain) {
    mode(4);
    call(sym::alarm_silence);
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], 1608u);
    EXPECT_EQ(get8(sym::alarm_muted), 1u);
    call(sym::alarm_update, {1});
    EXPECT_EQ(sound_->count(), 1u);
    EXPECT_EQ(get8(sym::alarm_active), 0u);
    call(sym::alarm_mute_set, {0});
    call(sym::alarm_update, {1});
    EXPECT_EQ(sound_->count(), 2u);
    call(sym::alarm_active_set, {0x100});
    EXPECT_EQ(get8(sym::alarm_active), 0u);
}

TEST_F(GaugeTest, ColourFollowsTheLevelAndTheSecondColourIsHalf) {
    struct Case {
        uint32_t level;
        std::vector<uint8_t> colors;  // first R G B A, second R G B A
        int alarm;                    // the low flag passed to the alarm, -1 no call
    };
    const Case cases[] = {
        {0x2000, {0x80, 0x41, 0xFF, 1, 0x40, 0x20, 0x7F, 0xEE}, -1},
        {0x0800, {0x80, 0x41, 0xFF, 1, 0x40, 0x20, 0x7F, 0xEE}, -1},
        {0x07FF, {10, 20, 30, 2, 5, 10, 15, 0xEE}, 0},
        {0x0400, {10, 20, 30, 2, 5, 10, 15, 0xEE}, 0},
        {0x03FF, {255, 3, 0, 3, 127, 1, 0, 0xEE}, 1},
        {0x0000, {255, 3, 0, 3, 127, 1, 0, 0xEE}, 1},
        {0xFFFF, {7, 9, 11, 13, 3, 4, 5, 0xEE}, -1},  // negative: no colour, no alarm, still halved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        reset();
        put_bytes(sym::ui_palette + 4 * 28, {0x80, 0x41, 0xFF, 1});
        put_bytes(sym::ui_palette + 4 * 5, {10, 20, 30, 2});
        put_bytes(sym::ui_palette + 4 * 3, {255, 3, 0, 3});
        mode(4);
        auto& alarm = fake(sym::alarm_update);
        const uint32_t o = make(kProcess, 12);
        put_bytes(slot(o) + 72, {7, 9, 11, 13, 0xEE, 0xEE, 0xEE, 0xEE});
        call(sym::gauge_color_by_level, {c.level, o});
        EXPECT_EQ(get_bytes(slot(o) + 72, 8), c.colors);
        ASSERT_EQ(alarm.count(), c.alarm < 0 ? 0u : 1u);
        if (c.alarm >= 0) EXPECT_EQ(alarm.call().a[0], static_cast<uint32_t>(c.alarm));
    }
}

TEST_F(GaugeTest, LowLevelStartsAndMiddleLevelStopsTheAlarm) {
    mode(5);
    const uint32_t o = make(kProcess, 12);
    call(sym::gauge_color_by_level, {0x3FF, o});
    call(sym::gauge_color_by_level, {0x3FF, o});
    call(sym::gauge_color_by_level, {0x800, o});
    call(sym::gauge_color_by_level, {0x400, o});
    ASSERT_EQ(sound_->count(), 2u);
    EXPECT_EQ(sound_->call(0).a[0], 1404u);
    EXPECT_EQ(sound_->call(1).a[0], 1608u);
}

TEST_F(GaugeTest, FillPlacesTheMovingVertices) {
    using V = std::vector<int16_t>;
    for (uint32_t i = 0; i < 8; i++) put_bytes(sym::gauge_vertices + 16 * i, std::vector<uint8_t>(16, 0x55));
    // Level 0: every quadrant full, texture coordinates untouched.
    fill(0);
    EXPECT_EQ(vertex(sym::gauge_vertices, 1), (V{42, 0, 0x5555, 0x5555}));
    EXPECT_EQ(vertex(sym::gauge_vertices, 3), (V{0, -42, 0x5555, 0x5555}));
    EXPECT_EQ(vertex(sym::gauge_vertices, 5), (V{-42, 0, 0x5555, 0x5555}));
    EXPECT_EQ(vertex(sym::gauge_vertices, 7), (V{0, 42, 0x5555, 0x5555}));
    EXPECT_EQ(get16(sym::gauge_vertices + 16 * 1 + 4), 0x5555u);  // z untouched
    // Level 0x2000: quadrant 0 at angle 0, the others at angle -1: their start corners.
    fill(0x2000);
    EXPECT_EQ(vertex(sym::gauge_vertices, 1), (V{0, 42, 2048, 2048}));
    EXPECT_EQ(vertex(sym::gauge_vertices, 3)[0], 42);
    EXPECT_EQ(vertex(sym::gauge_vertices, 3)[1], 0);
    EXPECT_EQ(vertex(sym::gauge_vertices, 5)[0], 0);
    EXPECT_EQ(vertex(sym::gauge_vertices, 5)[1], -42);
    EXPECT_EQ(vertex(sym::gauge_vertices, 7)[0], -42);
    EXPECT_EQ(vertex(sym::gauge_vertices, 7)[1], 0);
    // Level 0x1000: quadrants 0 and 1 full, 2 at angle 0, 3 at angle -1.
    fill(0x1000);
    EXPECT_EQ(vertex(sym::gauge_vertices, 1), (V{42, 0, 2048, 2048}));
    EXPECT_EQ(vertex(sym::gauge_vertices, 3)[0], 0);
    EXPECT_EQ(vertex(sym::gauge_vertices, 3)[1], -42);
    EXPECT_EQ(vertex(sym::gauge_vertices, 5), (V{0, -42, 2048, 2048}));
    EXPECT_EQ(vertex(sym::gauge_vertices, 7)[0], -42);
    EXPECT_EQ(vertex(sym::gauge_vertices, 7)[1], 0);
    // Level 0x1C00: quadrant 0 at an eighth of a turn, half way along its edge.
    fill(0x1C00);
    EXPECT_EQ(vertex(sym::gauge_vertices, 1), (V{21, 21, 1024, 1024}));
}

TEST_F(GaugeTest, FillChoosesTheBufferByItsSign) {
    fill(0, 0x100);  // the low byte 0: buffer 0
    EXPECT_EQ(vertex(sym::gauge_vertices, 1)[0], 42);
    EXPECT_EQ(vertex(sym::gauge_vertices_b, 1)[0], 0);
    fill(0, 0xFF);
    EXPECT_EQ(vertex(sym::gauge_vertices_b, 1)[0], 42);
    EXPECT_EQ(vertex(sym::gauge_vertices_b, 7)[1], 42);
}

}  // namespace
