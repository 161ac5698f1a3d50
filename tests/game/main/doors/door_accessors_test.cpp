// The passage accessors over the door list, the nearest-door search and the
// player's walk through a door.
#include <gtest/gtest.h>

#include "door_fixture.h"

namespace door_test {
namespace {

constexpr uint32_t kDoorB = 0x80240000, kSpawnB = 0x80241000;
constexpr uint32_t kResult = 0x80250000;

class DoorAccessorsTest : public DoorTest {
protected:
    void list(uint32_t slot, uint32_t door) {
        put32(gs(0x3BC) + 4 * slot, door);
        put16(gs(0x3B8), 30);
    }
    void passage(uint32_t slot) {
        put8(gs(0x435), 1);
        put16(gs(0x1B0), slot);
    }
};

TEST_F(DoorAccessorsTest, ListAndPassageReaders) {
    for (uint32_t i = 0; i < 30; i++) put32(gs(0x3BC) + 4 * i, 0x80900000 + i);
    put32(gs(0x3BC) + 4 * 30, 0x8090FFFF);  // the word after the list
    EXPECT_EQ(call(sym::game_state_list_get, {29}), 0u) << "no door listed since the scene began";
    put16(gs(0x3B8), 30);
    EXPECT_EQ(call(sym::game_state_list_get, {29}), 0x8090001Du);
    EXPECT_EQ(call(sym::game_state_list_get, {0x10001}), 0x80900001u);
    EXPECT_EQ(call(sym::game_state_list_get, {30}), 0u);
    EXPECT_EQ(call(sym::game_state_list_get, {0xFFFF}), 0u);

    put16(gs(0x1B0), 4);
    put8(gs(0x435), 0xFE);
    EXPECT_EQ(call(sym::state_flag_bc025), 0u);
    EXPECT_EQ(call(sym::door_passage_index_get), 0xFFFFFFFFu);
    put8(gs(0x435), 0x03);
    EXPECT_EQ(call(sym::state_flag_bc025), 1u);
    EXPECT_EQ(call(sym::door_passage_index_get), 4u);
}

TEST_F(DoorAccessorsTest, PassageSideOfThePassageDoor) {
    list(6, kDoor);
    struct Case {
        uint8_t passage, side;
        uint32_t want;
    };
    const Case cases[] = {{1, 1, 1}, {1, 2, 2}, {1, 0, 0}, {1, 3, 0}, {0, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.passage) << " " << int(c.side));
        passage(6);
        put8(gs(0x435), c.passage);
        put8(kDoor + 0x92, c.side);
        EXPECT_EQ(call(sym::door_passage_side_get), c.want);
    }
}

TEST_F(DoorAccessorsTest, AFreeSlotIsSkippedAndAnswersZero) {
    put16(gs(0x3B8), 30);
    passage(2);
    // Guest address 0 holds what a read through a free slot would see.
    for (uint32_t a = 0; a < 0x100; a += 4) put32(0x80000000 + a, 0x01010101);
    EXPECT_EQ(call(sym::door_passage_side_get), 0u);
    EXPECT_EQ(call(sym::door_room_value_get, {2, 1}), 0u);
    EXPECT_EQ(call(sym::door_room_value_get, {2, 2}), 0u);
    EXPECT_EQ(call(sym::door_find_near, {0, 0, 0, kResult}), 0u);
}

TEST_F(DoorAccessorsTest, RoomValueBySide) {
    list(4, kDoor);
    put16(kDoor + 0xA0, 0x0011);
    put16(kDoor + 0xA2, 0x0022);
    struct Case {
        uint32_t slot, side, want;
    };
    const Case cases[] = {{4, 1, 0x11},        {4, 2, 0x22},        {0x10004, 0x20001, 0x11},
                          {4, 0, 0xFFFF0000u}, {4, 3, 0xFFFF0000u}, {30, 1, 0xFFFF0000u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slot << " " << c.side);
        EXPECT_EQ(call(sym::door_room_value_get, {c.slot, c.side}), c.want);
    }
    put16(gs(0x3B8), 0);
    EXPECT_EQ(call(sym::door_room_value_get, {4, 1}), 0xFFFF0000u);
}

TEST_F(DoorAccessorsTest, SetKindResetsTheHookState) {
    put8(kDoor + 0x93, 3);
    putf(kDoor + 0x94, 7.0f);
    call(sym::door_set_kind, {kDoor, 0x1205});
    EXPECT_EQ(get8(kDoor + 0x90), 5);
    EXPECT_EQ(get8(kDoor + 0x93), 0);
    EXPECT_EQ(timer(), 0.0f);
}

class DoorFindNearTest : public DoorAccessorsTest {
protected:
    void SetUp() override {
        DoorAccessorsTest::SetUp();
        putf(sym::door_find_near_limit, 1000.0f);
        // Door A: home (10.0, 5.0, -20.0) facing 0x345, leaf at (10, 5, -20).
        put_spawn(100, 50, -200);
        put16(kSpawn + 0x0C, 0x345);
        put_leaf(0, 10.0f, 5.0f, -20.0f);
        // Door B: another process with its own leaf.
        put32(kDoorB + 0x38, kSpawnB);
        put32(kDoorB + 0x24, object(1));
        put16(kSpawnB + 0x06, 0);
        put16(kSpawnB + 0x08, 50);
        put16(kSpawnB + 0x0A, 0);
        put16(kSpawnB + 0x0C, 0x777);
        put_leaf(1, 0.0f, 5.0f, 0.0f);
        list(3, kDoor);
        list(8, kDoorB);
    }
    uint32_t find(float x, float y, float z) {
        args({0, 0, f32_bits(z), kResult});
        ctx()->f12.fl = x;
        ctx()->f14.fl = y;
        run_at(sym::door_find_near);
        return v0();
    }
};

TEST_F(DoorFindNearTest, FindsTheNearestDoorWithinReachOfItsFloor) {
    ASSERT_EQ(find(8.0f, 6.0f, -18.0f), 1u);
    EXPECT_EQ(getf(kResult + 0x00), 10.0f);
    EXPECT_EQ(getf(kResult + 0x04), 5.0f);
    EXPECT_EQ(getf(kResult + 0x08), -20.0f);
    EXPECT_EQ(get16(kResult + 0x0C), 0x345);
    EXPECT_EQ(get16(kResult + 0x0E), 3);

    // Between the two, the nearer wins.
    ASSERT_EQ(find(3.0f, 5.0f, -4.0f), 1u);
    EXPECT_EQ(get16(kResult + 0x0E), 8);
    EXPECT_EQ(get16(kResult + 0x0C), 0x777);
}

TEST_F(DoorFindNearTest, IgnoresDoorsOutOfReach) {
    struct Case {
        float x, y, z;
        uint32_t found;
    };
    const Case cases[] = {
        {40.5f, 5.0f, -20.0f, 0},   // 30.5 from A, far from B
        {40.0f, 5.0f, -20.0f, 1},   // 30.0 from A
        {10.0f, 4.9f, -20.0f, 0},   // below A's floor
        {10.0f, 23.0f, -20.0f, 1},  // 18.0 above it
        {10.0f, 23.5f, -20.0f, 0},  // more than 18.0 above it
    };
    put32(gs(0x3BC) + 4 * 8, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y);
        put32(kResult, 0xDEADBEEF);
        EXPECT_EQ(find(c.x, c.y, c.z), c.found);
        if (!c.found) {
            EXPECT_EQ(get32(kResult), 0xDEADBEEFu);
        }
    }
    // The search starts from the data's limit.
    putf(sym::door_find_near_limit, 2.0f);
    EXPECT_EQ(find(8.0f, 6.0f, -18.0f), 0u);
}

class DoorWalkTest : public DoorTest {
protected:
    void SetUp() override {
        DoorTest::SetUp();
        putf(sym::door_walk_speed, 2.25f);
        start_ = &fake(sym::common::player_action_start).returns(1).does([this](uint8_t* r, MipsContext* c) {
            record_.clear();
            for (uint32_t i = 0; i < 32; i++) record_.push_back(dirura::mem_u8(r, static_cast<uint32_t>(c->r5) + i));
            c->r2 = accept_;
        });
        put_ = &fake(sym::common::live_word54_put);
        put32(kLive + 0x2C, 0xFFFF);
        putf(kLive + 0x44, -3.0f);
    }
    void walk(float x, float z) {
        ctx()->f12.fl = x;
        ctx()->f14.fl = z;
        run_at(sym::player_action_start_2_at);
    }
    testkit::Fake *start_, *put_;
    std::vector<uint8_t> record_;
    uint32_t accept_ = 1;
};

TEST_F(DoorWalkTest, StartsTheWalkToThePoint) {
    walk(1.5f, -2.0f);
    EXPECT_EQ(v0(), 1u);
    ASSERT_EQ(start_->count(), 1u);
    EXPECT_EQ(start_->call().a[0], 2u);
    const std::vector<uint8_t> want = {0x3F, 0xC0, 0,    0,    0xC0, 0,    0, 0, 0x40, 0x10, 0, 0,  0x11, 0x00, 0, 0,
                                       0x01, 0x68, 0x00, 0x3F, 0x3F, 0x80, 0, 0, 0,    0,    0, 60, 0,    0,    0, 0};
    EXPECT_EQ(record_, want);
    ASSERT_EQ(put_->count(), 1u);
    EXPECT_EQ(put_->call().a[0], 0u);
    EXPECT_EQ(get32(kLive + 0x2C), 0xFFBFu);
    EXPECT_EQ(getf(kLive + 0x44), 0.0f);
}

TEST_F(DoorWalkTest, ARefusedWalkLeavesThePlayerAlone) {
    accept_ = 0;
    walk(1.5f, -2.0f);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(put_->count(), 0u);
    EXPECT_EQ(get32(kLive + 0x2C), 0xFFFFu);
    EXPECT_EQ(getf(kLive + 0x44), -3.0f);
}

TEST_F(DoorWalkTest, ActionTargetTest) {
    auto& get = fake(sym::common::player_action_param1_get).returns(kDoor);
    EXPECT_EQ(call(sym::player_action_param1_is, {kDoor}), 1u);
    EXPECT_EQ(call(sym::player_action_param1_is, {kDoor + 4}), 0u);
    EXPECT_EQ(get.count(), 2u);
}

}  // namespace
}  // namespace door_test
