// The fighters' status lights: the byte pulse, the part order of the model
// tree and the light entries of its parts, the light process's start, and the
// update: the status colour and its priority, the gate of the lasting
// effects, the hurt parts by kind and part count, the runs bound to the light
// entries, the pulse phases of both fighters, the models lit by other effects
// and the end with the fight.
#include <gtest/gtest.h>

#include <vector>

#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace cb = game::combatant;

constexpr uint32_t kFighterA = 0x80300000, kFighterB = 0x80300400;
constexpr uint32_t kLight = 0x80302000, kChild = 0x80302400;
constexpr uint32_t kModel = 0x80303000;
constexpr uint32_t kObjects = 0x80310000, kParts = 0x80320000;
constexpr uint32_t kDlistBit = 0x40000000;
constexpr uint32_t kLightsOn = sym::game_state + 0x1C;
constexpr uint32_t kScene = sym::game_state + 0xF20;
constexpr uint32_t kPhase = sym::game_state + 0x1031;

uint32_t object(uint32_t i) { return kObjects + 0x40 * i; }
uint32_t part(uint32_t i) { return kParts + 0x100 * i; }
uint32_t colour(uint32_t k) { return sym::battle_core::fighter_part_colour + k; }
uint32_t order(uint32_t k) { return sym::battle_core::fighter_part_order + k; }

class StatusLightsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(cb::kLivePtr, kFighterA);
        put32(cb::kOpponentFighterPtr, kFighterB);
        putd(sym::battle_core::light_pulse_period_body, 64.0);
        putd(sym::battle_core::light_pulse_period_hurt, 32.0);
        put_bytes(kScene, {0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x10, 0xF0, 0x7F});
        put8(kLightsOn, 1);
        put8(kPhase, 5);
        list_ = &fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            for (uint32_t i = 0; i < listed_.size(); i++) put32(sym::process_object_list + 4 * i, listed_[i]);
            c->r2 = static_cast<int32_t>(listed_.size());
        });
        unmark_ = &fake(sym::process_parts_unmark).returns(1);
        mark_ = &fake(sym::process_parts_mark).returns(1);
        ambient_ = &fake(sym::light_set_ambient);
        colour_ = &fake(sym::light_set_color);
        direction_ = &fake(sym::light_set_direction);
        sin_ = &fake(sym::angle_sin).returns_f(1.0f);
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
    }
    // A fighter of n parts whose tree is a chain in list order.
    void fighter(uint32_t f, uint32_t n, uint16_t kind = 1) {
        put32(f + 0x24, object(0));
        put32(f + 0x5C, kModel);
        put16(f + 0x36, kind);
        put16(kModel + 0x0C, static_cast<uint16_t>(n));
        listed_.clear();
        for (uint32_t i = 0; i < n; i++) {
            put32(object(i) + 0x2C, part(i));
            put32(object(i) + 0x08, i + 1 < n ? object(i + 1) : 0);
            listed_.push_back(object(i));
        }
    }
    void light_of(uint32_t f) {
        put32(kLight + 0x2C, f);
        put8(kLight + 0x30, f == kFighterA ? 0 : 1);
    }
    void update() { call(sym::battle_core::fighter_light_update, {kLight, sym::process_object_list}); }
    uint32_t pulse(uint32_t a, uint32_t b, float t) {
        ctx()->f12.fl = t;
        return call(sym::battle_core::byte_pulse, {a, b});
    }
    std::vector<uint32_t> args3(const testkit::Fake& f, size_t i) const {
        return {f.call(i).a[0], f.call(i).a[1], f.call(i).a[2], f.call(i).a[3]};
    }

    std::vector<uint32_t> listed_;
    testkit::Fake *list_, *unmark_, *mark_, *ambient_, *colour_, *direction_, *sin_, *goto_, *destroy_;
};

TEST_F(StatusLightsTest, BytePulseRunsFromTheSecondByteToTheFirst) {
    struct Case {
        uint32_t a, b;
        float t;
        uint32_t want;
    };
    const Case cases[] = {
        {0xFF, 0x40, 1.0f, 0xFE},  // mid 0x9F plus half 0x5F
        {0xFF, 0x40, -1.0f, 0x40},  {0xFF, 0x40, 0.0f, 0x9F},
        {0x40, 0xFF, 1.0f, 0x40},  // half rounds toward zero: -0x5F
        {0x40, 0xFF, -1.0f, 0xFE},  {0x00, 0xC0, 0.5f, 0x30},
        {0xC0, 0xC0, -1.0f, 0xC0},   // equal ends stay put
        {0x1FF, 0x140, 1.0f, 0xFE},  // only the low bytes count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b << ", " << c.t);
        EXPECT_EQ(pulse(c.a, c.b, c.t), c.want);
    }
}

TEST_F(StatusLightsTest, PartOrderFollowsTheTreeInPreOrder) {
    // Tree: 0 -> {1 -> {2}, 3 -> {4, 5}}, node 5 missing from the list; the
    // list holds the nodes in another order.
    fighter(kFighterA, 6);
    for (uint32_t i = 0; i < 6; i++) {
        put32(object(i) + 0x00, 0);
        put32(object(i) + 0x08, 0);
    }
    put32(object(0) + 0x08, object(1));
    put32(object(1) + 0x08, object(2));
    put32(object(1) + 0x00, object(3));
    put32(object(3) + 0x08, object(4));
    put32(object(4) + 0x00, object(5));
    const uint32_t list = 0x80304000;
    const uint32_t in_list[] = {object(0), object(3), object(1), object(4), object(2), 0x80399990};
    for (uint32_t i = 0; i < 6; i++) put32(list + 4 * i, in_list[i]);
    call(sym::battle_core::fighter_part_order_build, {kFighterA, list});
    EXPECT_EQ(get_bytes(order(0), 6), (std::vector<uint8_t>{0, 2, 4, 1, 3, 6}));

    for (uint32_t value : {0u, 1u, 2u, 3u, 4u})
        EXPECT_EQ(call(sym::battle_core::fighter_part_order_find, {kFighterA, 0x100 + value}),
                  (std::vector<uint32_t>{0, 3, 1, 4, 2})[value]);
    EXPECT_EQ(call(sym::battle_core::fighter_part_order_find, {kFighterA, 5}), 0xFFu);

    // A tree shorter than the part count leaves the rest absent.
    put16(kModel + 0x0C, 8);
    for (uint32_t i = 6; i < 8; i++) put32(list + 4 * i, 0x80399000 + i);
    const auto before = snapshot();
    call(sym::battle_core::fighter_part_order_build, {kFighterA, list});
    EXPECT_EQ(get_bytes(order(0), 8), (std::vector<uint8_t>{0, 2, 4, 1, 3, 8, 8, 8}));
    expect_only_changed(
        before,
        {{order(0), order(32)}, {sym::battle_core::fighter_part_stack, sym::battle_core::fighter_part_stack + 4 * 28}});
}

TEST_F(StatusLightsTest, ColourRangeIsClampedAndSkipsAbsentIndices) {
    fighter(kFighterA, 6);
    put_bytes(order(0), {0, 2, 4, 1, 3, 9});  // index 5 absent
    for (uint32_t k = 0; k < 6; k++) put8(colour(k), 0xFF);
    call(sym::battle_core::fighter_part_colour_set_range, {kFighterA, 0x102, 3, 40});
    EXPECT_EQ(get_bytes(colour(0), 7), (std::vector<uint8_t>{0xFF, 0xFF, 2, 0xFF, 2, 0xFF, 0}));
    call(sym::battle_core::fighter_part_colour_set_range, {kFighterA, 3, 2, 1});  // from > to: nothing
    EXPECT_EQ(get_bytes(colour(0), 6), (std::vector<uint8_t>{0xFF, 0xFF, 2, 0xFF, 2, 0xFF}));
}

TEST_F(StatusLightsTest, StartMakesTheLightProcessOfTheFightersSide) {
    for (uint32_t f : {kFighterA, kFighterB}) {
        SCOPED_TRACE(f);
        fighter(f, 20);
        auto& create = fake(sym::process_create_child).returns(kChild);
        call(sym::battle_core::battle_core_companion_child, {f});
        ASSERT_EQ(unmark_->count(), 1u);
        EXPECT_EQ(unmark_->call().a[0], f);
        ASSERT_EQ(create.count(), 1u);
        EXPECT_EQ(create.call().a[0], f);
        EXPECT_EQ(create.call().a[1], sym::battle_core::fighter_light_descriptor);
        EXPECT_EQ(get8(kChild + 0x30), f == kFighterA ? 0 : 1);
        EXPECT_EQ(get32(kChild + 0x2C), f);
        EXPECT_EQ(get8(kChild + 0x31), 20);
        TearDown();
        SetUp();
    }
    fighter(kFighterA, 20);
    fake(sym::process_create_child).returns(0);
    const auto before = snapshot();
    call(sym::battle_core::battle_core_companion_child, {kFighterA});
    expect_only_changed(before, {});
}

TEST_F(StatusLightsTest, StatusColourPulsesAndTheFirstStatusDecides) {
    struct Case {
        const char* what;
        uint8_t hold_strength;
        uint32_t hold_mode;
        uint16_t timed;
        uint8_t effects;
        float s;
        uint8_t code, r, g, b;
    };
    const Case cases[] = {
        {"hold request, steady", 5, 0, 0, 0, 1.0f, 1, 0x00, 0xC0, 0xC0},
        {"hold request, other end", 5, 0, 0, 0, -1.0f, 1, 0x00, 0xC0, 0xC0},
        {"hold mode 4", 0, 4, 0, 0, 1.0f, 1, 0x00, 0xC0, 0xC0},
        {"timed status", 0, 0, 30, 0, 1.0f, 2, 0xC0, 0x00, 0xFE},
        {"timed status at the ambient end", 0, 0, 30, 0, -1.0f, 2, 0x20, 0x30, 0x40},
        {"both effects", 0, 0, 0, 0xC0, 1.0f, 12, 0x00, 0xFE, 0x00},
        {"effect 6", 0, 0, 0, 0x40, 1.0f, 4, 0x40, 0xFE, 0x00},
        {"effect 7", 0, 0, 0, 0x80, 1.0f, 8, 0xC0, 0x80, 0x00},
        {"hold beats the rest", 1, 0, 30, 0xC0, 1.0f, 1, 0x00, 0xC0, 0xC0},
        {"timed beats the effects", 0, 3, 30, 0xC0, 1.0f, 2, 0xC0, 0x00, 0xFE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fighter(kFighterB, 20);
        light_of(kFighterB);
        sin_->returns_f(c.s);
        put8(sym::combatant_b + cb::kHoldStrength, c.hold_strength);
        put32(sym::combatant_b + cb::kFlags, c.hold_mode << 25);
        put16(sym::combatant_b + cb::kTimedStatus1, c.timed);
        put8(sym::combatant_b + cb::kItemEffectBits, c.effects);
        update();
        EXPECT_EQ(get8(kLight + 0x33), c.code);
        EXPECT_EQ(get_bytes(kLight + 0x39, 3), (std::vector<uint8_t>{c.r, c.g, c.b}));
        ASSERT_EQ(ambient_->count(), 1u);
        EXPECT_EQ(args3(*ambient_, 0), (std::vector<uint32_t>{1, c.r, c.g, c.b}));
        ASSERT_EQ(colour_->count(), 1u);
        EXPECT_EQ(args3(*colour_, 0), (std::vector<uint32_t>{1, 0x50, 0x60, 0x70}));
        ASSERT_EQ(direction_->count(), 1u);
        EXPECT_EQ(args3(*direction_, 0), (std::vector<uint32_t>{1, 0x10, 0xFFFFFFF0, 0x7F}));
        // The whole body under light entry 1: one run from node 0.
        EXPECT_EQ(get_bytes(colour(0), 20), std::vector<uint8_t>(20, 1));
        ASSERT_EQ(mark_->count(), 1u);
        EXPECT_EQ(args3(*mark_, 0), (std::vector<uint32_t>{kFighterB, 1, 0, 19}));
        EXPECT_EQ(get8(kLight + 0x34), get8(kLight + 0x38));
        EXPECT_EQ(get_bytes(kLight + 0x35, 3), get_bytes(kLight + 0x39, 3));
        TearDown();
        SetUp();
    }
}

TEST_F(StatusLightsTest, LastingEffectsAndHurtPartsShowOnlyWhileTheGateIsOpen) {
    fighter(kFighterA, 20);
    light_of(kFighterA);
    put8(kLightsOn, 0);
    put8(sym::combatant_a + cb::kItemEffectBits, 0xC0);
    for (uint32_t i = 0; i < 6; i++) put16(sym::combatant_a + cb::kBodyPartStates + 2 * i, 0xFFFF);
    put8(kLight + 0x33, 4);  // a status shown before stays recorded
    update();
    EXPECT_EQ(get8(kLight + 0x38), 0);
    EXPECT_EQ(get8(kLight + 0x3C), 0);
    EXPECT_EQ(get8(kLight + 0x33), 4);
    EXPECT_EQ(ambient_->count(), 0u);
    EXPECT_EQ(mark_->count(), 0u);
    EXPECT_EQ(sin_->count(), 0u);
    // One run without a light: node 0's object gets the default lights.
    EXPECT_EQ(get32(part(0) + 0x34), sym::highlight_view_dl | kDlistBit);
    EXPECT_EQ(unmark_->count(), 1u);

    put8(kLightsOn, 1);
    update();
    EXPECT_EQ(get8(kLight + 0x38), 0x0C);
    EXPECT_EQ(get8(kLight + 0x3C), 0x3F);
}

TEST_F(StatusLightsTest, HurtPartsTakeTheRedEntryByKindAndPartCount) {
    struct Case {
        const char* what;
        uint16_t kind;
        uint32_t parts;
        uint32_t state;  // index of the negative part state
        std::vector<uint32_t> lit;
    };
    const Case cases[] = {
        {"head of a 20-part fighter", 1, 20, 0, {6, 19}},
        {"head of a 24-part fighter", 1, 24, 0, {6, 19, 20, 21}},
        {"head of a 19-part fighter", 1, 19, 0, {6}},
        {"head of a 21-part special kind", 86, 21, 0, {3, 19, 20}},
        {"body of an ordinary kind", 1, 20, 1, {1, 2, 3}},
        {"body of a special kind", 246, 20, 1, {1, 2}},
        {"state 2", 90, 20, 2, {10, 11, 12}},
        {"state 3", 91, 20, 3, {7, 8, 9}},
        {"state 4", 1, 20, 4, {16, 17, 18}},
        {"state 5", 1, 20, 5, {13, 14, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fighter(kFighterB, c.parts, c.kind);
        light_of(kFighterB);
        put16(sym::combatant_b + cb::kBodyPartStates + 2 * c.state, 0x8000);
        update();
        std::vector<uint8_t> want(c.parts, 0xFF);
        for (uint32_t i : c.lit) want[i] = 3;
        EXPECT_EQ(get_bytes(colour(0), c.parts), want);
        // Red against the scene ambient (0x20, 0x30, 0x40), in entry 3.
        EXPECT_EQ(get_bytes(kLight + 0x3D, 3), (std::vector<uint8_t>{0xFE, 0x40, 0x40}));
        ASSERT_EQ(ambient_->count(), 1u);
        EXPECT_EQ(args3(*ambient_, 0), (std::vector<uint32_t>{3, 0xFE, 0x40, 0x40}));
        TearDown();
        SetUp();
    }
}

TEST_F(StatusLightsTest, RunsAreBoundFromTheNodeBeforeTheirFirstNode) {
    fighter(kFighterA, 20);
    light_of(kFighterA);
    put16(sym::combatant_a + cb::kBodyPartStates, 0xFFFF);  // nodes 6 and 19
    update();
    // Runs: no light from node 1, entry 2 from node 6, none from node 7,
    // entry 2 from node 19.
    ASSERT_EQ(mark_->count(), 2u);
    EXPECT_EQ(args3(*mark_, 0), (std::vector<uint32_t>{kFighterA, 2, 5, 19}));
    EXPECT_EQ(args3(*mark_, 1), (std::vector<uint32_t>{kFighterA, 2, 18, 19}));
    for (uint32_t i = 0; i < 20; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(get32(part(i) + 0x34), i == 0 || i == 6 ? sym::highlight_view_dl | kDlistBit : 0u);
    }
    EXPECT_EQ(list_->count(), 2u);
    EXPECT_EQ(unmark_->count(), 1u);
}

TEST_F(StatusLightsTest, HurtPartsPulseAgainstTheBodyColourWhileAStatusShows) {
    fighter(kFighterA, 20);
    light_of(kFighterA);
    put8(sym::combatant_a + cb::kHoldStrength, 1);
    put16(sym::combatant_a + cb::kBodyPartStates + 4, 0xFFFF);  // nodes 10-12
    update();
    EXPECT_EQ(get_bytes(kLight + 0x3D, 3), (std::vector<uint8_t>{0xFE, 0x40, 0x40}));
    ASSERT_EQ(ambient_->count(), 2u);
    EXPECT_EQ(args3(*ambient_, 0), (std::vector<uint32_t>{0, 0x00, 0xC0, 0xC0}));
    EXPECT_EQ(args3(*ambient_, 1), (std::vector<uint32_t>{2, 0xFE, 0x40, 0x40}));
    std::vector<uint8_t> want(20, 0);
    for (uint32_t i : {10, 11, 12}) want[i] = 2;
    EXPECT_EQ(get_bytes(colour(0), 20), want);
    ASSERT_EQ(mark_->count(), 3u);
    EXPECT_EQ(args3(*mark_, 0), (std::vector<uint32_t>{kFighterA, 0, 0, 19}));
    EXPECT_EQ(args3(*mark_, 1), (std::vector<uint32_t>{kFighterA, 2, 9, 19}));
    EXPECT_EQ(args3(*mark_, 2), (std::vector<uint32_t>{kFighterA, 0, 12, 19}));
    // The s = -1 end of the hurt pulse is the body colour itself.
    sin_->returns_f(-1.0f);
    update();
    EXPECT_EQ(get_bytes(kLight + 0x3D, 3), (std::vector<uint8_t>{0x00, 0xC0, 0xC0}));
}

TEST_F(StatusLightsTest, TheFightersPulseAThirdOfATurnApart) {
    put16(cb::kFrameCounter, 100);  // 8192 x 100 / 64 = 12800, 0x1200 in 13 bits
    for (uint32_t f : {kFighterA, kFighterB}) {
        fighter(f, 20);
        light_of(f);
        put8((f == kFighterA ? sym::combatant_a : sym::combatant_b) + cb::kHoldStrength, 1);
        put16((f == kFighterA ? sym::combatant_a : sym::combatant_b) + cb::kBodyPartStates, 0xFFFF);
        update();
    }
    // Body period 64, hurt period 32 (8192 x 100 / 32 = 25600, 0x400).
    ASSERT_EQ(sin_->count(), 4u);
    EXPECT_EQ(sin_->call(0).a[0], 0x1200u + 0xAAA);
    EXPECT_EQ(sin_->call(1).a[0], 0x400u + 0xAAA);
    EXPECT_EQ(sin_->call(2).a[0], 0x1200u);
    EXPECT_EQ(sin_->call(3).a[0], 0x400u);
}

TEST_F(StatusLightsTest, AModelLitByAnotherEffectKeepsItsLights) {
    for (uint32_t hook :
         {sym::common::effect_pass_dlist, sym::battle_core::status_tint_hook_a, sym::battle_core::status_tint_hook_b}) {
        SCOPED_TRACE(hook);
        fighter(kFighterA, 20);
        light_of(kFighterA);
        for (uint32_t i = 0; i < 20; i++) put32(part(i) + 0x34, 0x12345678);
        put32(part(0) + 0x34, hook);
        put8(sym::combatant_a + cb::kHoldStrength, 1);
        put8(kPhase, 10);
        update();
        EXPECT_EQ(get32(part(0) + 0x34), hook);
        for (uint32_t i = 1; i < 19; i++) EXPECT_EQ(get32(part(i) + 0x34), 0u);
        EXPECT_EQ(get32(part(19) + 0x34), sym::highlight_view_dl | kDlistBit);
        EXPECT_EQ(unmark_->count(), 0u);
        EXPECT_EQ(ambient_->count(), 0u);
        EXPECT_EQ(goto_->count(), 0u);
        TearDown();
        SetUp();
    }
}

TEST_F(StatusLightsTest, LightsFreezeInPhase15AndEndFromPhase10) {
    fighter(kFighterA, 20);
    light_of(kFighterA);
    put8(kPhase, 15);
    const auto before = snapshot();
    update();
    expect_only_changed(before, {});
    EXPECT_EQ(list_->count(), 0u);
    for (uint8_t phase : {9, 10, 14, 16}) {
        SCOPED_TRACE(int(phase));
        put8(kPhase, phase);
        const size_t gotos = goto_->count();
        update();
        if (phase == 9) {
            EXPECT_EQ(goto_->count(), gotos);
        } else {
            ASSERT_EQ(goto_->count(), gotos + 1);
            EXPECT_EQ(goto_->calls().back().a[1], sym::battle_core::fighter_light_end);
        }
    }
}

TEST_F(StatusLightsTest, InitAndEnd) {
    put_bytes(kLight + 0x33, {8, 5, 1, 2, 3, 9});
    call(sym::battle_core::fighter_light_init, {kLight});
    EXPECT_EQ(get_bytes(kLight + 0x33, 6), (std::vector<uint8_t>{0, 0, 1, 2, 3, 0}));
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::battle_core::fighter_light_update);

    put32(kLight + 0x2C, kFighterB);
    call(sym::battle_core::fighter_light_end, {kLight, sym::process_object_list});
    ASSERT_EQ(unmark_->count(), 1u);
    EXPECT_EQ(unmark_->call().a[0], kFighterB);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kLight);
}

}  // namespace
