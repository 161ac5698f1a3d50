// The walk-through actor (its start, part values, placement and stick walk)
// and the placement tool (selection, turning, moving, printing, and nothing
// done without a selected child).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;
using game::f32_bits;

constexpr uint32_t kProcess = 0x80240000, kAnim = 0x80240200;
constexpr uint32_t kObjects = 0x80241000, kModels = 0x80242000;  // 0x40 and 0x80 apart
constexpr uint32_t kPlayer = 0x80243000, kPlayerModel = 0x80243100;
constexpr uint32_t kTouched = 0x80244000;
constexpr uint32_t kParent = 0x80245000, kChildren = 0x80246000;  // children 0x100 apart
constexpr uint32_t kPad = sym::pad_record;

class WalkThroughTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        goto_ = &fake(sym::process_goto);
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = quarter_sin(c->r4); });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = quarter_sin(c->r4 + 0x800); });
        put32(gs(0xE0), kPlayer);
        put32(kPlayer + 0x2C, kPlayerModel);
    }

    // Sine of a 13-bit angle: exact at quarter turns, 0.5 at the twelfth.
    static float quarter_sin(uint64_t angle) {
        const uint32_t a = static_cast<uint32_t>(angle) & 0x1FFF;
        if ((a & 0x7FF) == 0) return std::vector<float>{0.0f, 1.0f, 0.0f, -1.0f}[a >> 11];
        return static_cast<float>(std::sin(a * 6.283185307179586 / 8192.0));
    }
    static uint32_t gs(uint32_t off) { return sym::game_state + off; }
    static uint32_t model(uint32_t i) { return kModels + 0x80 * i; }

    void put_player(float x, float y, float z) {
        putf(kPlayerModel + 0x04, x);
        putf(kPlayerModel + 0x08, y);
        putf(kPlayerModel + 0x0C, z);
    }
    std::vector<float> player() const {
        return {getf(kPlayerModel + 0x04), getf(kPlayerModel + 0x08), getf(kPlayerModel + 0x0C)};
    }
    void put_stored(float x, float y, float z, uint16_t yaw) {
        putf(gs(0x198), x);
        putf(gs(0x19C), y);
        putf(gs(0x1A0), z);
        put16(gs(0x32), yaw);
    }
    void put_probe_position(float x, float y, float z) {
        putf(gs(0x374), x);
        putf(gs(0x378), y);
        putf(gs(0x37C), z);
    }
    // The six floats of a probed segment.
    static std::vector<float> segment(const testkit::FakeCall& c) {
        return {c.f12, c.f14, bits_f32(c.a[2]), bits_f32(c.a[3]), bits_f32(c.stack[0]), bits_f32(c.stack[1])};
    }

    testkit::Fake* goto_ = nullptr;
};

TEST_F(WalkThroughTest, StartNumbersTheProcessAndStartsKindActor41) {
    auto& start = fake(sym::actor_start_by_kind).records_stack(1);
    put16(gs(0x104), 0x12FF);
    call(sym::common::walk_actor_start, {kProcess});
    EXPECT_EQ(get8(kProcess + 0x35), 0xFF);
    EXPECT_EQ(get16(gs(0x104)), 0x1300);
    ASSERT_EQ(start.count(), 1u);
    const auto& c = start.call();
    EXPECT_EQ((std::vector<uint32_t>{c.a[0], c.a[1], c.a[2], c.a[3], c.stack[0]}),
              (std::vector<uint32_t>{kProcess, 41, 0, 0, sym::common::func_801DAC84_10A57D4}));
}

TEST_F(WalkThroughTest, PartValuesGoToTheFirst17PartsAndBit1ToAll) {
    const float a[5] = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f}, b[4] = {6.5f, 7.5f, 8.5f, 9.25f};
    for (uint32_t k = 0; k < 5; k++) putf(sym::common::walk_part_values_a + 4 * k, a[k]);
    for (uint32_t k = 0; k < 4; k++) putf(sym::common::walk_part_values_b + 4 * k, b[k]);
    const uint32_t parts = 19;
    put32(kProcess + 0x5C, kAnim);
    put16(kAnim + 0x0C, parts);
    for (uint32_t i = 0; i < parts; i++) {
        put32(kObjects + 4 * i, kObjects + 0x100 + 0x40 * i);
        put32(kObjects + 0x100 + 0x40 * i + 0x2C, model(i));
        putf(model(i) + 0x70, -1.0f);
        put16(model(i) + 0x6C, 0x8001);
    }
    call(sym::common::func_801DAC84_10A57D4, {kProcess, kObjects});
    const float values[17] = {50.0f, b[0], b[1], b[2], 9.5f, b[3], a[0], a[1], b[3],
                              a[0],  a[1], a[2], a[3], a[4], a[2], a[3], a[4]};
    const uint16_t words[17] = {16, 816, 816, 816, 816, 800, 800, 816, 800, 800, 816, 800, 800, 816, 800, 800, 816};
    for (uint32_t i = 0; i < 17; i++) {
        EXPECT_EQ(getf(model(i) + 0x70), values[i]) << i;
        EXPECT_EQ(get16(model(i) + 0x6C), words[i] | 2) << i;
    }
    for (uint32_t i = 17; i < parts; i++) {
        EXPECT_EQ(getf(model(i) + 0x70), -1.0f) << i;
        EXPECT_EQ(get16(model(i) + 0x6C), 0x8003) << i;
    }
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::common::walk_actor_place);
}

TEST_F(WalkThroughTest, NoPartsWritesNothingAndGoesOn) {
    put32(kProcess + 0x5C, kAnim);
    const auto before = snapshot();
    call(sym::common::func_801DAC84_10A57D4, {kProcess, kObjects});
    expect_only_changed(before, {});
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kProcess);
}

TEST_F(WalkThroughTest, PlacePutsThePlayerOnTheStoredPositionAndClearsTheSelection) {
    put8(sym::common::placement_index, 9);
    put_stored(1.5f, -2.5f, 3.25f, 0x1234);
    call(sym::common::walk_actor_place, {kProcess});
    EXPECT_EQ(get8(sym::common::placement_index), 0);
    EXPECT_EQ(player(), (std::vector<float>{1.5f, -2.5f, 3.25f}));
    EXPECT_EQ(get16(kPlayerModel + 0x12), 0x1234);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ((std::vector<uint32_t>{goto_->call().a[0], goto_->call().a[1]}),
              (std::vector<uint32_t>{kProcess, sym::common::walk_actor_frame}));
}

class WalkFrameTest : public WalkThroughTest {
protected:
    void SetUp() override {
        WalkThroughTest::SetUp();
        point_ = &fake(sym::collision_probe_b_any).returns(0);
        probe_ = &fake(sym::collision_probe_any).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            const bool hit = probe_hits.size() > probe_->count() - 1 && probe_hits[probe_->count() - 1];
            c->r2 = hit ? 1 : 0;
        });
        atan_ = &fake(sym::angle_atan2).returns(0);
        put_player(10.0f, 5.0f, 20.0f);
        put16(kPlayerModel + 0x12, 0x0555);
    }
    void frame() { call(sym::common::walk_actor_frame, {kProcess, kObjects}); }

    testkit::Fake* point_ = nullptr;
    testkit::Fake* probe_ = nullptr;
    testkit::Fake* atan_ = nullptr;
    std::vector<bool> probe_hits;  // contact by probe number
};

TEST_F(WalkFrameTest, StickAtRestSettlesThePlayerDownWithoutTurningOrMoving) {
    put16(kPad + 0x0A, 0x00FF);
    put8(gs(0x230), 1);
    frame();
    EXPECT_EQ(get8(gs(0x230)), 0);
    EXPECT_EQ(player(), (std::vector<float>{10.0f, 3.0f, 20.0f}));
    EXPECT_EQ(get16(kPlayerModel + 0x12), 0x0555);
    EXPECT_EQ(atan_->count(), 0u);
    ASSERT_EQ(point_->count(), 1u);
    EXPECT_EQ(point_->call().f12, 10.0f);
    EXPECT_EQ(point_->call().f14, 5.0f);
    EXPECT_EQ(point_->call().a[2], f32_bits(20.0f));
    ASSERT_EQ(probe_->count(), 2u);
    EXPECT_EQ(segment(probe_->call(0)), (std::vector<float>{10.0f, 5.0f, 20.0f, 10.0f, 3.0f, 20.0f}));
    EXPECT_EQ(segment(probe_->call(1)), (std::vector<float>{10.0f, 3.0f, 20.0f, 10.0f, 3.0f, 20.0f}));
}

TEST_F(WalkFrameTest, TheStickWalksTwoUnitsTurnedByTheHeadingOffset) {
    put16(kPad + 0x06, static_cast<uint16_t>(-50));
    put16(kPad + 0x08, 60);
    put16(kPad + 0x0A, 0x0A00);
    put16(gs(0x232), 0x2400);
    atan_->returns(0x1000);
    frame();
    EXPECT_EQ(get8(gs(0x230)), 1);
    EXPECT_EQ(atan_->call().f12, 60.0f);
    EXPECT_EQ(atan_->call().f14, 50.0f);
    // h = (0x1000 - 0x800 + 0x2400) & 0x1FFF = 0x0C00: cos -0.5 (about), sin 0.866.
    const float c = quarter_sin(0x0C00 + 0x800), s = quarter_sin(0x0C00);
    EXPECT_EQ(get16(kPlayerModel + 0x12), (0x800 - 0xC00) & 0x1FFF);
    EXPECT_EQ(player(), (std::vector<float>{10.0f + 2.0f * c, 3.0f, 20.0f + 2.0f * s}));
    EXPECT_EQ(segment(probe_->call(1)),
              (std::vector<float>{10.0f, 3.0f, 20.0f, 10.0f + 2.0f * c, 3.0f, 20.0f + 2.0f * s}));
}

TEST_F(WalkFrameTest, ContactsAdoptTheProbePosition) {
    // The point test and the ground step each put the player on the probe's position.
    put16(kPad + 0x0A, 0);
    point_->returns(1);
    put_probe_position(1.0f, 2.0f, 3.0f);
    probe_hits = {false, false};
    frame();
    EXPECT_EQ(segment(probe_->call(0)), (std::vector<float>{1.0f, 2.0f, 3.0f, 1.0f, 0.0f, 3.0f}));
    EXPECT_EQ(player(), (std::vector<float>{1.0f, 0.0f, 3.0f}));
    probe_ = &fake(sym::collision_probe_any).records_stack(2).returns(1);
    point_->returns(0);
    put_probe_position(4.0f, 4.5f, 6.0f);
    frame();
    EXPECT_EQ(segment(probe_->call(1)), (std::vector<float>{4.0f, 4.5f, 6.0f, 4.0f, 4.5f, 6.0f}));
    EXPECT_EQ(player(), (std::vector<float>{4.0f, 4.5f, 6.0f}));
}

TEST_F(WalkFrameTest, WallsOfAttribute6And7MarkTheRecordAndReturnThePlayer) {
    const struct {
        uint8_t attribute;
        bool back;
    } cases[] = {{5, false}, {6, true}, {7, true}, {8, false}};
    for (const auto& w : cases) {
        SCOPED_TRACE(w.attribute);
        probe_ = &fake(sym::collision_probe_any).records_stack(2).does([](uint8_t*, MipsContext* c) {
            // Only the walk's probe (the second) touches the wall.
            c->r2 = c->f14.fl == 3.0f && bits_f32(static_cast<uint32_t>(c->r7)) != 10.0f ? 1 : 0;
        });
        put_player(10.0f, 5.0f, 20.0f);
        put16(kPlayerModel + 0x12, 0x0555);
        put16(kPad + 0x0A, 0x0100);
        atan_->returns(0x800);  // h = 0: x + 2
        put_probe_position(11.0f, 3.0f, 20.5f);
        put_stored(-1.0f, -2.0f, -3.0f, 0x0777);
        put8(gs(0x35A), w.attribute);
        put32(gs(0x38C), kTouched);
        put8(kTouched + 0x90, 0);
        frame();
        ASSERT_EQ(probe_->count(), 2u);
        if (w.back) {
            EXPECT_EQ(player(), (std::vector<float>{-1.0f, -2.0f, -3.0f}));
            EXPECT_EQ(get16(kPlayerModel + 0x12), 0x0777);
            EXPECT_EQ(get8(kTouched + 0x90), w.attribute);
        } else {
            EXPECT_EQ(player(), (std::vector<float>{11.0f, 3.0f, 20.5f}));
            EXPECT_EQ(get16(kPlayerModel + 0x12), 0x0800);
            EXPECT_EQ(get8(kTouched + 0x90), 0);
        }
    }
}

class PlacementToolTest : public WalkThroughTest {
protected:
    static constexpr uint32_t kObject = 0x80247000, kSlot = 0x80247100;
    void SetUp() override {
        WalkThroughTest::SetUp();
        text_ = &fake(sym::text_slot_compose).records_stack(1);
        // Four children; child 2 has an object with a slot record.
        put32(gs(0x50), kParent);
        put32(kParent + 0x08, child(0));
        for (uint32_t i = 0; i < 4; i++) put32(child(i), i < 3 ? child(i + 1) : 0);
        put32(child(2) + 0x24, kObject);
        put32(kObject + 0x30, kSlot);
        putf(kSlot + 0x04, 10.0f);
        putf(kSlot + 0x0C, -20.0f);
        put16(kSlot + 0x12, 0x07FF);
        put8(sym::common::placement_index, 2);
    }
    static uint32_t child(uint32_t i) { return kChildren + 0x100 * i; }
    void frame(uint16_t held, uint16_t pressed = 0) {
        put16(kPad + 0x02, held);
        put16(kPad + 0x04, pressed);
        call(sym::common::placement_tool_frame, {kProcess, kObjects});
    }

    testkit::Fake* text_ = nullptr;
};

TEST_F(PlacementToolTest, TheIndexStepsWithTheDPadAndNeverStaysAt0) {
    const struct {
        uint8_t from;
        uint16_t pressed;
        uint8_t to;
    } cases[] = {{1, 0x0400, 1}, {255, 0x0800, 1}, {3, 0x0800, 4}, {3, 0x0C00, 3}, {0, 0, 1}, {7, 0x0400, 6}};
    for (const auto& c : cases) {
        put8(sym::common::placement_index, c.from);
        frame(0, c.pressed);
        EXPECT_EQ(get8(sym::common::placement_index), c.to) << int{c.from} << " " << c.pressed;
    }
}

TEST_F(PlacementToolTest, TurnsMovesAndPrintsTheSelectedChildsObject) {
    // D-right turns to 0x800 first; C-right then moves by sin 1 and cos 0.
    frame(0x0100 | 0x0001);
    EXPECT_EQ(get16(kSlot + 0x12), 0x0800);
    EXPECT_EQ(getf(kSlot + 0x04), 11.0f);
    EXPECT_EQ(getf(kSlot + 0x0C), -20.0f);
    ASSERT_EQ(text_->count(), 3u);
    const uint32_t f = sym::common::placement_tool_formats;
    const std::vector<std::vector<uint32_t>> want = {
        {20, 100, 100, f, 0x800}, {21, 100, 108, f + 12, 11}, {22, 100, 116, f + 24, static_cast<uint32_t>(-20)}};
    for (uint32_t i = 0; i < 3; i++) {
        const auto& c = text_->call(i);
        EXPECT_EQ((std::vector<uint32_t>{c.a[0], c.a[1], c.a[2], c.a[3], c.stack[0]}), want[i]);
    }

    // Each C button, and all four at once (which cancel), at yaw 0 (sin 0,
    // cos 1) and at yaw 0x800 (sin 1, cos 0).
    const struct {
        uint16_t yaw, held;
        float x, z;
    } moves[] = {{0, 0x0001, 5.0f, 4.0f},     {0, 0x0002, 5.0f, 6.0f},     {0, 0x0008, 5.0f, 6.0f},
                 {0, 0x0004, 5.0f, 4.0f},     {0, 0x000F, 5.0f, 5.0f},     {0x800, 0x0001, 6.0f, 5.0f},
                 {0x800, 0x0002, 4.0f, 5.0f}, {0x800, 0x0008, 6.0f, 5.0f}, {0x800, 0x0004, 4.0f, 5.0f}};
    for (const auto& m : moves) {
        put16(kSlot + 0x12, m.yaw);
        putf(kSlot + 0x04, 5.0f);
        putf(kSlot + 0x0C, 5.0f);
        frame(m.held);
        EXPECT_EQ(getf(kSlot + 0x04), m.x) << m.yaw << " " << m.held;
        EXPECT_EQ(getf(kSlot + 0x0C), m.z) << m.yaw << " " << m.held;
    }

    // D-left turns below 0 to a negative yaw, printed as a negative word;
    // positions are printed truncated toward zero.
    put16(kSlot + 0x12, 0);
    putf(kSlot + 0x04, -7.75f);
    putf(kSlot + 0x0C, 7.75f);
    frame(0x0200);
    EXPECT_EQ(get16(kSlot + 0x12), 0xFFFF);
    EXPECT_EQ(text_->calls().back().stack[0], 7u);
    EXPECT_EQ(text_->call(text_->count() - 3).stack[0], 0xFFFFFFFFu);
    EXPECT_EQ(text_->call(text_->count() - 2).stack[0], static_cast<uint32_t>(-7));
}

TEST_F(PlacementToolTest, WithoutASelectedChildNothingIsReadOrWrittenThroughIt) {
    // Index beyond the children, a child without an object, and no parent.
    const struct {
        uint8_t index;
        uint32_t parent;
    } cases[] = {{4, kParent}, {9, kParent}, {1, kParent}, {2, 0}};
    for (const auto& c : cases) {
        put8(sym::common::placement_index, c.index);
        put32(gs(0x50), c.parent);
        put16(kPad + 0x02, 0x0F0F);
        const auto before = snapshot();
        call(sym::common::placement_tool_frame, {kProcess, kObjects});
        expect_only_changed(before, {{sym::common::placement_index & ~7u, (sym::common::placement_index & ~7u) + 8}});
        EXPECT_EQ(text_->count(), 0u) << int{c.index};
    }
}

}  // namespace
