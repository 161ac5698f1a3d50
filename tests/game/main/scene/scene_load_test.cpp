// The scene load: waiting on the load command list, the process tree of each
// game mode with its slots, the fighters' models and the spawn passes after.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/battle.h"
#include "sym/common.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }
constexpr uint32_t kManager = 0x80250000;
constexpr uint32_t kFirstChild = 0x80260000;  // children are created 0x100 apart

// Descriptors in short.
constexpr uint32_t kCam = sym::camera_process_descriptor;
constexpr uint32_t kEff = sym::effect_parent_descriptor;
constexpr uint32_t kBody = sym::body_parent_descriptor;
constexpr uint32_t kLayer = sym::layer_parent_descriptor;
constexpr uint32_t kExtra = sym::mode4_extra_descriptor;
constexpr uint32_t kPlayer = sym::common::player_process_descriptor;
constexpr uint32_t kFieldA = sym::field::field_child_descriptor_a;
constexpr uint32_t kFieldB = sym::field::field_child_descriptor_b;
constexpr uint32_t kBattle = sym::battle::battle_scene_child_descriptor;
constexpr uint32_t kFightA = sym::fighter_a_descriptor;
constexpr uint32_t kFightB = sym::fighter_b_descriptor;
constexpr uint32_t kE1 = sym::engine_child_descriptor_a;
constexpr uint32_t kE2 = sym::engine_child_descriptor_b;
constexpr uint32_t kE3 = sym::engine_child_descriptor_c;
constexpr uint32_t kE4 = sym::engine_child_descriptor_d;
constexpr uint32_t kLast = sym::scene_tail_descriptor;

class SceneLoadTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        commands_ = &fake(sym::func_80125968_101E138).returns(1);
        demo_ = &fake(sym::demo_data_load);
        slots_clear_ = &fake(sym::actor_slots_clear);
        spawns_ = &fake(sym::func_801262D4_101EAA4);
        groups_ = &fake(sym::spawn_group_request);
        goto_ = &fake(sym::process_goto);
        create_ = &fake(sym::process_create_child).does([this](uint8_t*, MipsContext* c) {
            const uint32_t n = static_cast<uint32_t>(created_.size());
            created_.push_back(static_cast<uint32_t>(c->r5));
            c->r2 = (fail_at_ == static_cast<int>(n)) ? 0 : kFirstChild + 0x100 * n;
        });
        put16(gs(0x02), 0x0003);
        put16(gs(0x04), 231);
        put16(gs(0x06), 0x0010);
    }

    void load(uint16_t mode) {
        put16(gs(0x2C), mode);
        args({kManager, sym::process_object_list});
        run_at(sym::func_801243DC_101CBAC);
    }
    static uint32_t nth(uint32_t n) { return kFirstChild + 0x100 * n; }

    testkit::Fake *commands_, *demo_, *slots_clear_, *spawns_, *groups_, *goto_, *create_;
    std::vector<uint32_t> created_;
    int fail_at_ = -1;
};

TEST_F(SceneLoadTest, WaitsForTheCommandListThenPlacesTheScene) {
    put16(gs(0x18C), 0x0240);
    commands_->returns(0);
    load(1);
    EXPECT_EQ(get8(gs(0x17E)), 5u);
    EXPECT_EQ(get16(gs(0x06)), 0x0240u) << "the pending group mask replaces the scene's";
    EXPECT_EQ(get16(gs(0x18C)), 0u);
    EXPECT_TRUE(created_.empty());
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(commands_->call().a[0], 231u);
    EXPECT_EQ(commands_->call().a[1], 3u);

    commands_->returns(1);
    put16(gs(0x06), 0x0008);  // set by the scene's commands
    load(1);
    EXPECT_EQ(get16(gs(0x06)), 0x0008u) << "+0x18C was cleared";
    EXPECT_EQ(demo_->count(), 1u);
    ASSERT_EQ(spawns_->count(), 1u);
    EXPECT_EQ(spawns_->call().a[0], 231u);
    EXPECT_EQ(spawns_->call().a[1], 3u);
    ASSERT_EQ(groups_->count(), 1u);
    EXPECT_EQ(groups_->call().a[0], 0x0008u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kManager);
    EXPECT_EQ(goto_->call().a[1], sym::scene_begin);
    const std::vector<uint32_t> order = {sym::func_80125968_101E138, sym::func_80125968_101E138, sym::demo_data_load,
                                         sym::process_create_child};
    EXPECT_EQ(std::vector<uint32_t>(call_log().begin(), call_log().begin() + 4), order);
    EXPECT_EQ(call_log().back(), sym::process_goto);
}

TEST_F(SceneLoadTest, TreeOfEachGameMode) {
    struct Case {
        uint16_t mode;
        std::vector<uint32_t> children;
        // Indexes of the children in the slots +0x54, +0x44, +0x4C, +0x50, +0x40 and +0xDC.
        int camera, effect, layer1, body, layer0, live;
        uint8_t byte_2ae;
    };
    const std::vector<uint32_t> plain = {kCam, kEff, kBody, kE1, kE2, kE3, kLast};
    const Case cases[] = {
        {1, plain, 0, 1, 2, 2, 2, 2, 0xEE},
        {17, plain, 0, 1, 2, 2, 2, 2, 0xEE},
        {127, plain, 0, 1, 2, 2, 2, 2, 0xEE},
        {200, {kCam, kEff, kBody, kE1, kE2, kE3, kE4, kLast}, 0, 1, 2, 2, 2, 2, 0xEE},
        {4,
         {kExtra, kCam, kEff, kLayer, kFieldA, kFieldB, kPlayer, kBody, kLayer, kE1, kE2, kE3, kE4, kLast},
         1,
         2,
         8,
         7,
         6,
         6,
         2},
        {5, {kCam, kEff, kBattle, kFieldA, kPlayer, kBody, kLayer, kE1, kE2, kE3, kLast}, 0, 1, 6, 5, 4, 4, 3},
        {11, {kCam, kEff, kBattle, kFieldA, kPlayer, kBody, kLayer, kE1, kE2, kE3, kLast}, 0, 1, 6, 5, 4, 4, 8},
        {10, {kCam, kEff, kBattle, kFieldA, kFightA, kFightB, kBody, kE1, kE2, kE3, kLast}, 0, 1, 5, 6, 4, 4, 8},
        {15, {kCam, kEff, kFieldA, kBattle, kLayer, kBody, kE1, kE2, kE3}, 0, 1, 4, 5, 5, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        created_.clear();
        put8(gs(0x298), 0);
        put8(gs(0x2AE), 0xEE);
        const size_t clears = slots_clear_->count();
        load(c.mode);
        EXPECT_EQ(created_, c.children);
        for (size_t i = 0; i < create_->count(); i++) EXPECT_EQ(create_->calls()[i].a[0], kManager);
        EXPECT_EQ(get32(gs(0x3C)), kManager);
        EXPECT_EQ(get32(gs(0x54)), nth(c.camera));
        EXPECT_EQ(get32(gs(0x44)), nth(c.effect));
        EXPECT_EQ(get32(gs(0x4C)), nth(c.layer1));
        EXPECT_EQ(get32(gs(0x50)), nth(c.body));
        EXPECT_EQ(get32(gs(0x40)), nth(c.layer0));
        EXPECT_EQ(get32(gs(0xDC)), nth(c.live));
        EXPECT_EQ(get8(gs(0x2AE)), c.byte_2ae);
        const bool plain_mode = c.children.front() == kCam && c.children[2] == kBody;
        EXPECT_EQ(slots_clear_->count() - clears, plain_mode ? 0u : 1u);
        if (c.mode == 4) {
            EXPECT_EQ(get32(gs(0x248)), nth(0));
            EXPECT_EQ(get32(gs(0x58)), nth(3));
        }
        EXPECT_EQ(goto_->calls().back().a[1], sym::scene_begin);
    }
}

TEST_F(SceneLoadTest, Mode4KeepsCameraBytesTheCommandsSet) {
    put8(gs(0x298), 1);
    put8(gs(0x2AD), 7);
    put8(gs(0x2AE), 7);
    put8(gs(0x2B5), 7);
    load(4);
    EXPECT_EQ(get8(gs(0x2AD)), 7u);
    EXPECT_EQ(get8(gs(0x2AE)), 7u);
    EXPECT_EQ(get8(gs(0x2B5)), 7u);
}

TEST_F(SceneLoadTest, ModesWithoutATreeBuildNothingAndTryAgain) {
    for (uint16_t mode : {0, 12, 14, 18, 99, 128, 199, 201}) {
        SCOPED_TRACE(mode);
        put32(gs(0x3C), 0x1234);
        load(mode);
        EXPECT_TRUE(created_.empty());
        EXPECT_EQ(get32(gs(0x3C)), 0x1234u);
        EXPECT_EQ(spawns_->count(), 0u);
        EXPECT_EQ(goto_->count(), 0u);
    }
    EXPECT_EQ(commands_->count(), 8u) << "the command list runs again each frame";
}

TEST_F(SceneLoadTest, FightersTakeTheirModelsOrTheDefaults) {
    struct Case {
        uint16_t attr_a, attr_b, model_a, model_b;
    };
    for (const Case& c : {Case{0, 0, 41, 284}, Case{77, 0, 77, 284}, Case{0, 300, 41, 300}}) {
        created_.clear();
        put16(sym::player_attributes + 0x14C, c.attr_a);
        put16(sym::player_attributes + 0x14E, c.attr_b);
        load(10);
        EXPECT_EQ(get16(nth(4) + 0x36), c.model_a);
        EXPECT_EQ(get16(nth(5) + 0x36), c.model_b);
        EXPECT_EQ(get16(sym::player_attributes + 0x14C), c.attr_a) << "the attribute keeps its 0";
        EXPECT_EQ(get16(sym::player_attributes + 0x14E), c.attr_b);
    }
    // A fighter the pool could not give gets no model and leaves its slot 0.
    created_.clear();
    fail_at_ = 4;
    load(10);
    EXPECT_EQ(get32(gs(0x40)), 0u);
    EXPECT_EQ(get32(gs(0xDC)), 0u);
    EXPECT_EQ(created_.size(), 11u) << "the following children are still created";
}

}  // namespace
