// Battle sounds: the ids substituted by the fighters' kinds and the floor, the
// sound at a fighter's model, and the ambient child of kind 283 that sounds on
// every 301st counted fight frame.
#include <gtest/gtest.h>

#include <vector>

#include "battle/actors/battle_actor.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::battle;
namespace rec = game::combatant;

constexpr uint32_t kA = 0x80300000, kB = 0x80300400;  // fighter processes
constexpr uint32_t kObject = 0x80301000, kModel = 0x80301100, kNode = 0x80301200;
constexpr uint32_t kChild = 0x80302000;
constexpr uint32_t kGameMode = sym::game_state + 0x2C;

class BattleSoundsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(rec::kLivePtr, kA);
        put32(rec::kOpponentFighterPtr, kB);
        for (uint32_t i = 0; i < 4; i++) put16(sym::battle::battle_sound_pair_table + 2 * i, 900 + i);
        fake(sym::common::ground_material_flags).does([this](uint8_t*, MipsContext* c) {
            put8(static_cast<uint32_t>(c->r5), floor_f);
            put8(static_cast<uint32_t>(c->r6), floor_w);
        });
        sound = &fake(sym::sound_play);
    }
    std::vector<uint32_t> played() const {
        std::vector<uint32_t> v;
        for (const auto& c : sound->calls()) v.push_back(c.a[0]);
        return v;
    }
    uint8_t floor_f = 0, floor_w = 0;
    testkit::Fake* sound = nullptr;
};

TEST_F(BattleSoundsTest, SubstitutesByKindOpponentAndFloor) {
    struct Case {
        uint16_t kind, other, id;
        uint8_t f, w;
        std::vector<uint32_t> plays;
    } cases[] = {
        {41, 80, 641, 1, 0, {901}},                                                                 // floor pair [w][f]
        {41, 80, 641, 0, 1, {902}},       {89, 80, 641, 1, 1, {903}},  {80, 80, 641, 1, 1, {641}},  // not a floor kind
        {245, 80, 641, 0, 0, {557, 553}}, {245, 80, 635, 0, 0, {555}}, {244, 80, 640, 0, 0, {640}},
        {246, 80, 949, 0, 0, {553}},      {246, 80, 955, 0, 0, {955}}, {246, 80, 956, 0, 0, {956}},
        {246, 80, 957, 0, 0, {560}},      {80, 246, 949, 0, 0, {557}}, {80, 244, 948, 0, 0, {556}},
        {80, 244, 950, 0, 0, {950}},      {80, 245, 955, 0, 0, {554}}, {80, 245, 956, 0, 0, {559}},
        {80, 245, 957, 0, 0, {560}},      {80, 245, 947, 0, 0, {555}}, {80, 245, 635, 0, 0, {555}},
        {80, 245, 641, 0, 0, {641}},  // only the fighter's own shell kind plays the pair
        {80, 80, 700, 0, 0, {700}},       {246, 80, 700, 0, 0, {700}}, {80, 246, 700, 0, 0, {700}},
    };
    for (const Case& c : cases) {
        SetUp();
        put16(kA + actor::kFighterKind, c.kind);
        put16(kB + actor::kFighterKind, c.other);
        floor_f = c.f;
        floor_w = c.w;
        call(sym::battle::func_802264D0_10F03F0, {kA, c.id});
        EXPECT_EQ(played(), c.plays) << c.kind << " vs " << c.other << " id " << c.id;
    }
}

TEST_F(BattleSoundsTest, OpponentSoundUsesTheOtherFighter) {
    put16(kA + actor::kFighterKind, 80);
    put16(kB + actor::kFighterKind, 245);
    call(sym::battle::battle_sound_for_opponent, {kA, 641});
    EXPECT_EQ(played(), (std::vector<uint32_t>{557, 553}));
}

TEST_F(BattleSoundsTest, SoundAtPassesTheModelPositionAndFactor) {
    put32(kA + actor::kFirstObject, kObject);
    put32(kObject + actor::kObjectModel, kModel);
    putf(kModel + actor::kModelX, 1.5f);
    putf(kModel + actor::kModelY, -2.0f);
    putf(kModel + actor::kModelZ, 30.25f);
    auto& at = fake(sym::common::sound_play_at).records_stack(1);
    call(sym::battle::battle_actor_sound_at, {kA, 0x10507, game::f32_bits(0.5f)});
    ASSERT_EQ(at.count(), 1u);
    const auto& c = at.call();
    EXPECT_EQ(c.a[0], game::f32_bits(1.5f));
    EXPECT_EQ(c.a[1], game::f32_bits(-2.0f));
    EXPECT_EQ(c.a[2], game::f32_bits(30.25f));
    EXPECT_EQ(c.a[3], 0x0507u);
    EXPECT_EQ(c.stack.at(0), game::f32_bits(0.5f));
}

TEST_F(BattleSoundsTest, AmbientChildOnlyForSideBKind283OutsideVersus) {
    struct Case {
        uint16_t mode, kind;
        uint8_t side;
        uint32_t made;
        bool create, written;
    } cases[] = {
        {4, 283, 3, kChild, true, true},   {10, 283, 3, kChild, false, false}, {11, 283, 3, kChild, true, true},
        {4, 282, 3, kChild, false, false}, {4, 283, 1, kChild, false, false},  {4, 283, 3, 0, true, false},
    };
    for (const Case& c : cases) {
        SetUp();
        put16(kGameMode, c.mode);
        put16(kB + actor::kFighterKind, c.kind);
        put32(kB + actor::kNode, kNode);
        put8(kNode + actor::kNodeSide, c.side);
        put16(kChild + 0x6C, 77);
        auto& create = fake(sym::process_create_child).returns(c.made);
        call(sym::battle::battle_ambient_sound_start, {kB});
        ASSERT_EQ(create.count(), c.create ? 1u : 0u) << c.mode << " " << c.kind;
        if (c.create) EXPECT_EQ(create.call().a[1], sym::battle::battle_ambient_sound_descriptor);
        EXPECT_EQ(get16(kChild + 0x6C), c.written ? 0u : 77u);
        EXPECT_EQ(get32(kChild + 0x70), c.written ? kB : 0u);
    }
}

class AmbientHandlerTest : public BattleSoundsTest {
protected:
    void SetUp() override {
        BattleSoundsTest::SetUp();
        put32(kChild + actor::kParent, kB);
        put16(sym::combatant_a + rec::kHp, 50);
        put16(sym::combatant_b + rec::kHp, 50);
        put8(sym::battle_phase, 5);
        at = &fake(sym::battle::battle_actor_sound_at);
        go = &fake(sym::process_goto);
    }
    void frame() { call(sym::battle::battle_ambient_sound_handler, {kChild}); }
    testkit::Fake* at = nullptr;
    testkit::Fake* go = nullptr;
};

TEST_F(AmbientHandlerTest, SoundsOnEvery301stCountedFrame) {
    for (int i = 0; i < 300; i++) frame();
    EXPECT_EQ(at->count(), 0u);
    frame();
    ASSERT_EQ(at->count(), 1u);
    EXPECT_EQ(at->call().a[0], kB);
    EXPECT_EQ(at->call().a[1], 1287u);
    EXPECT_EQ(at->call().a[2], game::f32_bits(1.0f));
    EXPECT_EQ(get16(kChild + 0x6C), 0u);
    for (int i = 0; i < 301; i++) frame();
    EXPECT_EQ(at->count(), 2u);
    EXPECT_EQ(go->count(), 0u);
}

TEST_F(AmbientHandlerTest, CountsOnlyInTheFightAndRestartsOnOtherLinkMoves) {
    put16(kChild + 0x6C, 100);
    put32(sym::combatant_b + rec::kFlags, 0x00080000u);  // end-pose bits stop the count
    frame();
    EXPECT_EQ(get16(kChild + 0x6C), 100u);
    put32(sym::combatant_b + rec::kFlags, 0);
    put8(sym::battle_phase, 7);
    put8(sym::combatant_a + rec::kMoveIndex, 13);  // a listed move keeps the count
    frame();
    EXPECT_EQ(get16(kChild + 0x6C), 100u);
    put8(sym::combatant_a + rec::kMoveIndex, 12);
    frame();
    EXPECT_EQ(get16(kChild + 0x6C), 0u);
}

TEST_F(AmbientHandlerTest, LeavesForTheDestroyHandlerWhenTheFightIsOver) {
    struct Case {
        uint8_t phase;
        int16_t hp_a, hp_b;
        uint32_t flags_a, flags_b;
        bool ends;
    } cases[] = {
        {5, 50, 50, 0, 0, false},
        {15, 50, 50, 0, 0, false},
        {10, 50, 50, 0, 0, true},
        {5, 0, 50, 0, 0, true},
        {5, 50, 0, 0, 0, true},
        {5, 50, 50, 0x20000000u, 0, true},
        {5, 50, 50, 0, 0x40000000u, true},
    };
    for (const Case& c : cases) {
        SetUp();
        put8(sym::battle_phase, c.phase);
        put16(sym::combatant_a + rec::kHp, static_cast<uint16_t>(c.hp_a));
        put16(sym::combatant_b + rec::kHp, static_cast<uint16_t>(c.hp_b));
        put32(sym::combatant_a + rec::kFlags, c.flags_a);
        put32(sym::combatant_b + rec::kFlags, c.flags_b);
        frame();
        ASSERT_EQ(go->count(), c.ends ? 1u : 0u) << int(c.phase) << " " << c.hp_a << " " << c.hp_b;
        if (c.ends) EXPECT_EQ(go->call().a[1], sym::battle::func_8022693C_10F085C);
    }
    // The count still runs in the frame the child leaves.
    SetUp();
    put16(sym::combatant_a + rec::kHp, 0);
    frame();
    EXPECT_EQ(get16(kChild + 0x6C), 1u);
}

}  // namespace
