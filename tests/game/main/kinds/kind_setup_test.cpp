// The kind actor's set-up frame, its two behaviour handlers, the placement
// from the parent's spawn record, the release and the four starters.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/battle.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kProcess = 0x80280000;
constexpr uint32_t kParent = 0x80280400;
constexpr uint32_t kSpawn = 0x80280800;
constexpr uint32_t kRecord = 0x80281000;
constexpr uint32_t kLive = 0x80281800, kLiveObject = 0x80281900;
constexpr uint32_t kOpponent = 0x80281A00, kOpponentObject = 0x80281B00;
constexpr uint32_t kObjects = 0x80290000;  // part i's object at + 0x100 * i
constexpr uint32_t kModels = 0x802A0000;   // part i's model record at + 0x100 * i
constexpr uint32_t kFaceSet = 0x802B0000;
constexpr uint32_t kBehaviour = 0x802B1000;
constexpr uint32_t kChild = 0x802B2000;
constexpr uint32_t kExtraState = 0x802B3000;
constexpr uint32_t kList = sym::process_object_list;
constexpr uint32_t kRow = 5;
constexpr uint32_t kRowAddr = sym::kind_table + 32 * kRow;
constexpr uint32_t kParts = 4;

uint32_t gs(uint32_t off) { return sym::game_state + off; }
uint32_t model_of(uint32_t part) { return kModels + 0x100 * part; }

class KindSetupTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x5C, kRecord);
        put16(kProcess + 0x36, 100);
        put16(kProcess + 0x70, 0x1234);
        put32(kProcess + 0x64, kBehaviour);
        put16(kRecord + 0x0C, kParts);
        put16(kRecord + 0x0E, 100);
        put16(kRecord + 0x9E, 7);
        put16(kRecord + 0xA0, 7);
        for (uint32_t i = 0; i < kParts; i++) {
            put32(kList + 4 * i, kObjects + 0x100 * i);
            put32(kObjects + 0x100 * i + 0x2C, model_of(i));
            put16(sym::kind_part_flag_words + 2 * i, 0x0100 * (i + 1));
        }
        putf(model_of(0) + 0x04, 7.0f);  // where the build left the model
        put16(model_of(0) + 0x12, 0x0777);
        put32(kRowAddr + 0x18, kExtraState);
        put32(gs(0xDC), kLive);
        put32(kLive + 0x24, kLiveObject);
        put32(gs(0xEC), kOpponent);
        put32(kOpponent + 0x24, kOpponentObject);
        put16(gs(0x2C), 3);  // a field mode

        find_ = &fake(sym::kind_table_find).returns(kRow);
        clear_ = &fake(sym::part_build_flags_clear);
        flag_ = &fake(sym::part_build_flag_set);
        build_ = &fake(sym::func_80139894_1032064);
        destroy_ = &fake(sym::process_destroy);
        goto_ = &fake(sym::process_goto);
        child_ = &fake(sym::process_create_child).returns(kChild);
        place_ = &fake(sym::object_place_from_spawn_record);
        place_parent_ = &fake(sym::object_place_from_parent_spawn_record);
        bind40_ = &fake(sym::model_bind_word40);
        bind44_ = &fake(sym::model_bind_word44);
        register_b_ = &fake(sym::func_8012B1E4_10239B4);
        part19_ = &fake(sym::kind_set_part19_vec3);
        tail_ = &fake(sym::kind_set_part_vec3);
    }

    void set_up(uint32_t role, uint32_t start_flags = 0) {
        put8(kRecord + 0x74, role);
        put8(kProcess + 0x61, start_flags);
        args({kProcess, kList});
        run_at(sym::kind_actor_setup_handler);
    }

    testkit::Fake *find_, *clear_, *flag_, *build_, *destroy_, *goto_, *child_, *place_, *place_parent_;
    testkit::Fake *bind40_, *bind44_, *register_b_, *part19_, *tail_;
};

TEST_F(KindSetupTest, BuildsWithTheKindsPartFlagsStateAndDisplayWord) {
    struct Case {
        uint8_t choice;
        std::vector<uint32_t> parts;
    };
    const Case cases[] = {{0, {}}, {1, {6}}, {2, {19, 6}}, {3, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.choice});
        put8(kRowAddr + 0x11, c.choice);
        const size_t clears = clear_->count(), flags = flag_->count(), builds = build_->count();
        put16(kProcess + 0x70, 0x1234);
        set_up(4);
        EXPECT_EQ(clear_->count(), clears + 1);
        ASSERT_EQ(flag_->count(), flags + c.parts.size());
        for (size_t i = 0; i < c.parts.size(); i++) EXPECT_EQ(flag_->call(flags + i).a[0], c.parts[i]);
        ASSERT_EQ(build_->count(), builds + 1);
        const auto& b = build_->calls().back();
        EXPECT_EQ((std::vector<uint32_t>{b.a[0], b.a[1], b.a[2], b.a[3]}),
                  (std::vector<uint32_t>{kProcess, kRecord, kExtraState, 0x1234}));
    }
    EXPECT_EQ(find_->call().a[0], 100u);
}

TEST_F(KindSetupTest, AFailedBuildDestroysTheProcessAndStops) {
    build_->returns(1);
    set_up(0);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(part19_->count(), 0u);
    EXPECT_EQ(get8(kProcess + 0x63), 0u);
    EXPECT_EQ(get32(gs(0xE0)), 0u);
    EXPECT_EQ(getf(model_of(0) + 0x04), 7.0f);
}

TEST_F(KindSetupTest, PlacesTheModelByRole) {
    putf(gs(0x198), 1.0f);
    putf(gs(0x19C), 2.0f);
    putf(gs(0x1A0), 3.0f);
    put16(gs(0x32), 0x1ABC);
    putf(gs(0x111C), -4.0f);
    putf(gs(0x1120), -5.0f);
    putf(gs(0x1124), -6.0f);
    struct Case {
        const char* what;
        uint32_t role, mode, flags;
        float x, y, z;
        uint32_t yaw;
        bool point_switch;
        size_t spawn, parent;
        float opponent_yaw = 0.0f;
    };
    const Case cases[] = {
        {"role 0: the player's start", 0, 3, 0x12, 1.0f, 2.0f, 3.0f, 0x1ABC, true, 0, 0},
        {"role 1 in mode 10: the opponent's start", 1, 10, 0x12, -4.0f, -5.0f, -6.0f, 0x04D2, false, 0, 0, 1234.9f},
        {"a negative yaw truncates toward zero", 1, 10, 0x02, -4.0f, -5.0f, -6.0f, 0xFFFB, false, 0, 0, -5.7f},
        {"role 1 elsewhere: the spawn record", 1, 4, 0xF2, 7.0f, 8.0f, 9.0f, 0x0777, false, 1, 0},
        {"role 3: the parent's spawn record", 3, 10, 0x03, 7.0f, 8.0f, 9.0f, 0x0777, false, 0, 1},
        {"other placements keep the built position", 1, 4, 0x01, 7.0f, 8.0f, 9.0f, 0x0777, false, 0, 0},
        {"role 2 places and sets the switch", 2, 3, 0x02, 7.0f, 8.0f, 9.0f, 0x0777, true, 1, 0},
        {"role 2 without placement", 2, 3, 0x00, 7.0f, 8.0f, 9.0f, 0x0777, true, 0, 0},
        {"role 4 from the parent", 4, 3, 0x83, 7.0f, 8.0f, 9.0f, 0x0777, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        putf(model_of(0) + 0x04, 7.0f);
        putf(model_of(0) + 0x08, 8.0f);
        putf(model_of(0) + 0x0C, 9.0f);
        put16(model_of(0) + 0x12, 0x0777);
        put8(gs(0xF5), 0);
        put16(gs(0x2C), c.mode);
        putf(gs(0x1128), c.opponent_yaw);
        const size_t spawn = place_->count(), parent = place_parent_->count();
        set_up(c.role, c.flags);
        EXPECT_EQ(getf(model_of(0) + 0x04), c.x);
        EXPECT_EQ(getf(model_of(0) + 0x08), c.y);
        EXPECT_EQ(getf(model_of(0) + 0x0C), c.z);
        EXPECT_EQ(get16(model_of(0) + 0x12), c.yaw);
        EXPECT_EQ(get8(gs(0xF5)), c.point_switch ? 1u : 0u);
        ASSERT_EQ(place_->count(), spawn + c.spawn);
        ASSERT_EQ(place_parent_->count(), parent + c.parent);
        for (const testkit::Fake* f : {place_, place_parent_}) {
            if (f->count() == 0) continue;
            EXPECT_EQ(f->calls().back().a[0], kProcess);
            EXPECT_EQ(f->calls().back().a[1], 0u);
        }
    }
}

TEST_F(KindSetupTest, BindsTheFirstFaceFrames) {
    put16(kFaceSet, 0x0123);
    put16(kFaceSet + 4, 0x0045);
    put16(sym::face_set_kind285, 0x0200);
    put16(sym::face_set_kind285 + 4, 0x0006);
    put16(sym::face_set_layer2, 0x0300);
    put16(sym::face_set_layer2 + 4, 0x0009);
    struct Case {
        uint32_t set, kind;
        std::vector<std::pair<uint32_t, uint32_t>> bind40, bind44;
        uint32_t timer9e, timer_a0;
    };
    const Case cases[] = {
        {0, 100, {}, {}, 7, 7},  // no face set: the timers stay as the start left them
        {kFaceSet, 100, {{0x123, 0x45}}, {}, 1, 7},
        {0, 285, {{0x200, 6}}, {}, 7, 1},
        {kFaceSet, 285, {{0x123, 0x45}, {0x200, 6}}, {}, 1, 1},
        {0, 321, {}, {{0x300, 9}}, 7, 1},
        {kFaceSet, 322, {{0x123, 0x45}}, {{0x300, 9}}, 1, 1},
        {0, 0x4000 + 285, {}, {}, 7, 7},  // the whole kind word is compared
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.set << " " << c.kind);
        put32(kRowAddr + 0x14, c.set);
        put16(kRecord + 0x0E, c.kind);
        put16(kRecord + 0x9E, 7);
        put16(kRecord + 0xA0, 7);
        const size_t n40 = bind40_->count(), n44 = bind44_->count();
        set_up(4);
        ASSERT_EQ(bind40_->count(), n40 + c.bind40.size());
        ASSERT_EQ(bind44_->count(), n44 + c.bind44.size());
        for (size_t i = 0; i < c.bind40.size(); i++) {
            const auto& b = bind40_->call(n40 + i);
            EXPECT_EQ(b.a[0], kProcess);
            EXPECT_EQ(b.a[1], c.bind40[i].first);
            EXPECT_EQ(b.a[2], c.bind40[i].second);
        }
        for (size_t i = 0; i < c.bind44.size(); i++) {
            const auto& b = bind44_->call(n44 + i);
            EXPECT_EQ(b.a[0], kProcess);
            EXPECT_EQ(b.a[1], c.bind44[i].first);
            EXPECT_EQ(b.a[2], c.bind44[i].second);
        }
        EXPECT_EQ(get16(kRecord + 0x9E), c.timer9e);
        EXPECT_EQ(get16(kRecord + 0xA0), c.timer_a0);
    }
}

TEST_F(KindSetupTest, RegistersTheBodyAndMarksThePartsBySide) {
    struct Case {
        uint32_t role;
        uint32_t player, opponent, side_a, side_b;
        size_t register_b;
        uint16_t side_bit;
    };
    const Case cases[] = {
        {0, kLiveObject, 0, 1, 0, 0, 2},     {2, kLiveObject, 0, 1, 0, 0, 2}, {1, 0, kOpponentObject, 0, 1, 1, 4},
        {3, 0, kOpponentObject, 0, 1, 1, 4}, {4, 0, 0, 0, 0, 0, 4},           {9, 0, 0, 0, 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        for (uint32_t off : {0xE0u, 0xF0u}) put32(gs(off), 0);
        put16(gs(0x230), 0);
        const size_t before = register_b_->count();
        set_up(c.role);
        EXPECT_EQ(get32(gs(0xE0)), c.player);
        EXPECT_EQ(get32(gs(0xF0)), c.opponent);
        EXPECT_EQ(get8(gs(0x230)), c.side_a);
        EXPECT_EQ(get8(gs(0x231)), c.side_b);
        ASSERT_EQ(register_b_->count(), before + c.register_b);
        if (c.register_b) {
            EXPECT_EQ(register_b_->calls().back().a[0], kProcess);
            EXPECT_EQ(register_b_->calls().back().a[1], 0u);
        }
        for (uint32_t i = 0; i < kParts; i++) EXPECT_EQ(get16(model_of(i) + 0x6C), 0x0100 * (i + 1) | c.side_bit);
        EXPECT_EQ(get16(model_of(kParts) + 0x6C), 0u);  // past the part count
    }
}

TEST_F(KindSetupTest, HandsOverToTheBehaviourThenSetsTheKindsParts) {
    set_up(4);
    EXPECT_EQ(get16(kProcess + 0x70), 0u);
    EXPECT_EQ(get8(kProcess + 0x63), 1u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kProcess);
    EXPECT_EQ(goto_->call().a[1], kBehaviour);
    EXPECT_EQ(get32(kProcess + 0x64), 0u);  // a field mode makes no child
    EXPECT_EQ(child_->count(), 0u);
    ASSERT_EQ(part19_->count(), 1u);
    ASSERT_EQ(tail_->count(), 1u);
    EXPECT_EQ((std::vector<uint32_t>{part19_->call().a[0], part19_->call().a[1], part19_->call().a[2]}),
              (std::vector<uint32_t>{kProcess, kList, 0}));
    EXPECT_EQ((std::vector<uint32_t>{tail_->call().a[0], tail_->call().a[1], tail_->call().a[2]}),
              (std::vector<uint32_t>{kProcess, kList, 1}));
    const auto& log = call_log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], sym::kind_set_part19_vec3);
    EXPECT_EQ(log.back(), sym::kind_set_part_vec3);
}

TEST_F(KindSetupTest, BattleModesGiveTheActorAChild) {
    for (uint32_t mode : {4u, 5u, 10u, 11u, 15u, 2u, 12u}) {
        SCOPED_TRACE(mode);
        const bool child = mode != 2 && mode != 12;
        put16(gs(0x2C), mode);
        put32(kProcess + 0x64, kBehaviour);
        const size_t before = child_->count();
        set_up(4);
        EXPECT_EQ(goto_->calls().back().a[1], kBehaviour);
        ASSERT_EQ(child_->count(), before + (child ? 1 : 0));
        EXPECT_EQ(get32(kProcess + 0x64), child ? kChild : 0u);
        if (child) {
            EXPECT_EQ(child_->calls().back().a[0], kProcess);
            EXPECT_EQ(child_->calls().back().a[1], sym::common::kind_actor_battle_child_descriptor);
        }
    }
}

class KindBehaviourTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x5C, kRecord);
        reset();
        goto_ = &fake(sym::process_goto);
    }

    void reset() {
        put8(kProcess + 0x3E, 0);
        put8(kProcess + 0x3F, 9);
        for (uint32_t off = 0x4C; off < 0x50; off++) put8(kProcess + off, 0);
        put8(kProcess + 0x4F, 9);
        put32(kProcess + 0x54, 0x10000);
        put32(kProcess + 0x2C, 0x4001);
        put32(gs(0xEFC), 0);
    }

    void expect_battle_fields(bool set) {
        EXPECT_EQ(get8(kProcess + 0x3F), set ? 0u : 9u);
        EXPECT_EQ(get8(kProcess + 0x4F), set ? 1u : 9u);
        EXPECT_EQ(get32(kProcess + 0x54), set ? 0xE7Fu : 0x10000u);
        EXPECT_EQ(get32(gs(0xEFC)), set ? 0xE7Fu : 0u);
    }

    testkit::Fake* goto_ = nullptr;
};

TEST_F(KindBehaviourTest, BattleControlGoesToTheFighterHandlerOthersToTheViewer) {
    struct Case {
        uint16_t control;
        bool live;
        uint32_t handler;
        bool fields;
    };
    const Case cases[] = {
        {0x1000, true, sym::battle::func_8021D8D0_10E77F0, true},
        {0x1FFF, false, sym::battle::func_8021D8D0_10E77F0, false},
        {0x0000, true, sym::model_viewer_frame, false},
        {0x3000, true, sym::model_viewer_frame, false},
        {0x2000, true, sym::model_viewer_frame, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        reset();
        put16(kRecord + 0x18, c.control);
        put32(gs(0xDC), c.live ? kProcess : kLive);
        args({kProcess});
        run_at(sym::kind_actor_enter_behaviour);
        EXPECT_EQ(get8(kRecord + 0x9D), 2u);
        EXPECT_EQ(goto_->calls().back().a[0], kProcess);
        EXPECT_EQ(goto_->calls().back().a[1], c.handler);
        expect_battle_fields(c.fields);
        EXPECT_EQ(get32(kProcess + 0x2C), 0x4001u);
    }
    EXPECT_EQ(goto_->count(), std::size(cases));
}

TEST_F(KindBehaviourTest, RoleZeroPassesToBattleControlAtOnce) {
    auto& pose = fake(sym::common::func_801C4A5C_108F5AC);
    args({kProcess});
    run_at(sym::kind_actor_to_battle_control);
    expect_battle_fields(true);
    EXPECT_EQ(get32(kProcess + 0x2C), 0x43E1u);
    ASSERT_EQ(pose.count(), 1u);
    EXPECT_EQ(pose.call().a[0], kProcess);
    EXPECT_EQ(pose.call().a[1], 0u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::battle::func_8021D8D0_10E77F0);
    const std::vector<uint32_t> order = {sym::common::func_801C4A5C_108F5AC, sym::process_goto};
    EXPECT_EQ(call_log(), order);
}

TEST_F(KindBehaviourTest, PlacesFromTheParentsSpawnRecord) {
    put32(kProcess + 0x0C, kParent);
    put32(kParent + 0x38, kSpawn);
    put16(kSpawn + 6, static_cast<uint16_t>(-15));
    put16(kSpawn + 8, 333);
    put16(kSpawn + 10, 1);
    put16(kSpawn + 12, 0xF123);
    put32(sym::process_object_list + 8, kObjects + 0x200);
    put32(kObjects + 0x200 + 0x2C, model_of(2));
    args({kProcess, 2});
    run_at(sym::object_place_from_parent_spawn_record);
    EXPECT_EQ(getf(model_of(2) + 0x04), -1.5f);
    EXPECT_EQ(getf(model_of(2) + 0x08), 33.3f);  // 333 / 10.0 rounded once to a float
    EXPECT_EQ(getf(model_of(2) + 0x0C), 0.1f);
    EXPECT_EQ(get16(model_of(2) + 0x12), 0xF123u);
}

TEST_F(KindBehaviourTest, ReleaseFreesTheSlotThenDestroys) {
    fake(sym::actor_slot_release);
    auto& destroy = fake(sym::process_destroy);
    args({kProcess});
    run_at(sym::kind_actor_release_and_destroy);
    const std::vector<uint32_t> order = {sym::actor_slot_release, sym::process_destroy};
    EXPECT_EQ(call_log(), order);
    EXPECT_EQ(destroy.call().a[0], kProcess);
}

TEST_F(KindBehaviourTest, StartersMakeTheProcessAnActorOfItsOwnKind) {
    struct Case {
        const char* what;
        uint32_t starter, mode, role, handler;
        uint32_t flags, flags2;
        uint8_t size_a, size_c, b3e, b4f;
    };
    const Case cases[] = {
        {"role 4", sym::kind_actor_start_role4, 3, 4, 0, 0, 0x10000, 10, 10, 0, 9},
        {"role 1 in mode 10", sym::kind_actor_start_role1or3, 10, 1, 0, 0x4001, 0x10000, 10, 10, 5, 1},
        {"role 1 in mode 11", sym::kind_actor_start_role1or3, 11, 1, 0, 0x4001, 0x10000, 10, 10, 5, 1},
        {"role 3 elsewhere", sym::kind_actor_start_role1or3, 5, 3, 0, 0x4001, 0x10000, 10, 10, 5, 1},
        {"role 2", sym::kind_actor_start_role2, 3, 2, 0, 0x3E0, 0x100E1, 10, 10, 5, 1},
        {"role 0", sym::kind_actor_start_role0, 3, 0, sym::kind_actor_to_battle_control, 0x4001, 0x10000, 0, 0, 5, 1},
    };
    auto& start = fake(sym::actor_start_by_kind).records_stack(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        const size_t before = start.count();
        put16(kProcess + 0x36, 0x0123);
        put16(gs(0x2C), c.mode);
        args({kProcess});
        run_at(c.starter);
        EXPECT_EQ(get32(kProcess + 0x2C), c.flags);
        EXPECT_EQ(get32(kProcess + 0x54), c.flags2);
        EXPECT_EQ(get8(kProcess + 0x4C), c.size_a);
        EXPECT_EQ(get8(kProcess + 0x4D), 18u);
        EXPECT_EQ(get8(kProcess + 0x4E), c.size_c);
        EXPECT_EQ(get8(kProcess + 0x3E), c.b3e);
        EXPECT_EQ(get8(kProcess + 0x4F), c.b4f);
        ASSERT_EQ(start.count(), before + 1);
        const auto& s = start.calls().back();
        EXPECT_EQ((std::vector<uint32_t>{s.a[0], s.a[1], s.a[2], s.a[3], s.stack[0]}),
                  (std::vector<uint32_t>{kProcess, 0x0123, 2, c.role, c.handler}));
    }
}

}  // namespace
