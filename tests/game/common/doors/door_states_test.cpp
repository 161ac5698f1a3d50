// The doors' set-up and state callbacks: the model entry chosen by flags, the
// unlock, the held camera shot, the rows of the registered doors and the
// redirected leaving transition.
#include "door_callback_fixture.h"

namespace door_callback_test {
namespace {

class DoorStatesTest : public DoorCallbackTest {
protected:
    void SetUp() override {
        DoorCallbackTest::SetUp();
        put_row(1, 7, 2.0f);  // model entries A = 4 and B = 5, model table 7
    }
    uint32_t shown() const { return get32(kDoor + 0x74); }
    static uint32_t entry(uint32_t n) { return entry_address(7, n); }
    const std::string row_call(uint32_t row) const {
        return "row " + std::to_string(kDoor) + " " + std::to_string(row);
    }
};

TEST_F(DoorStatesTest, ModelEntryFollowsTheFlags) {
    const struct {
        std::set<uint32_t> flags;
        uint32_t by_flags, by_flag3, bound;  // entries of the three set-ups
        Calls tests;                         // flags tested by the first
    } cases[] = {
        {{}, 4, 4, 5, {"test 5", "test 6", "test 10"}},
        {{6}, 5, 4, 5, {"test 5", "test 6", "test 10"}},
        {{5}, 5, 4, 5, {"test 5", "test 3", "test 10"}},
        {{5, 6}, 5, 4, 5, {"test 5", "test 3", "test 10"}},
        {{5, 3}, 4, 5, 4, {"test 5", "test 3", "test 6", "test 10"}},
        {{5, 3, 6}, 5, 5, 4, {"test 5", "test 3", "test 6", "test 10"}},
        {{3}, 4, 5, 4, {"test 5", "test 6", "test 10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.by_flags);
        flags = c.flags;
        EXPECT_EQ(run_side(sym::common::door_setup_model_by_flags, 1), c.tests);
        EXPECT_EQ(shown(), entry(c.by_flags));
        run_side(sym::common::door_setup_model_by_flag3, 1);
        EXPECT_EQ(shown(), entry(c.by_flag3));
        EXPECT_EQ(run_side(sym::common::door_setup_bind_by_flag3, 1),
                  (Calls{"test 3", "bind " + std::to_string(kDoor) + " 120 " + (c.bound == 4 ? "1" : "0")}));
        EXPECT_EQ(shown(), entry(c.bound));
        EXPECT_EQ(get8(kDoor + 0x90), kKind);
    }
}

TEST_F(DoorStatesTest, Flag10MovesTheDoorToRowTwoShowingEntryBOfItsOldRow) {
    for (uint32_t vram : {sym::common::door_setup_model_by_flags, sym::common::door_setup_model_by_flag3}) {
        put8(kDoor + 0x90, kKind);
        put8(kDoor + 0x93, 3);
        putf(kDoor + 0x94, 9.0f);
        flags = {10};
        const Calls calls = run_side(vram, 1);
        EXPECT_EQ(calls.back(), row_call(2));
        EXPECT_EQ(shown(), entry(5));
        EXPECT_EQ(get8(kDoor + 0x90), 2);
        EXPECT_EQ(getf(kDoor + 0x94), 0.0f);
    }
}

TEST_F(DoorStatesTest, BindsEntryOneOfModelTable120) {
    EXPECT_EQ(run_side(sym::common::door_bind_model120, 0), Calls{"bind " + std::to_string(kDoor) + " 120 1"});
}

TEST_F(DoorStatesTest, UnlocksOnlyALockedDoorOnceItsFlagIsSet) {
    const struct {
        uint32_t vram, flag;
    } entries[] = {{sym::common::door_unlock_on_flag_284, 284},
                   {sym::common::door_unlock_on_flag_285, 285},
                   {sym::common::door_unlock_on_flag_290, 290},
                   {sym::common::door_unlock_on_flag_291, 291}};
    for (const auto& e : entries) {
        const std::string test = "test " + std::to_string(e.flag);
        flags = {e.flag};
        put8(kDoor + 0x91, 0xBF);
        EXPECT_EQ(run_side(e.vram, 1), Calls{});
        EXPECT_EQ(get8(kDoor + 0x91), 0xBF);
        flags = {};
        put8(kDoor + 0x91, 0xFF);
        EXPECT_EQ(run_side(e.vram, 1), Calls{test});
        EXPECT_EQ(get8(kDoor + 0x91), 0xFF);
        flags = {e.flag};
        EXPECT_EQ(run_side(e.vram, 1), Calls{test});
        EXPECT_EQ(get8(kDoor + 0x91), 0xBF);
    }
}

TEST_F(DoorStatesTest, HoldsTheCameraOnItsCurrentViewAndStartsPhaseOne) {
    put_camera({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f});
    const struct {
        uint32_t vram, data, id;
    } entries[] = {{sym::common::door_hold_camera_192, sym::common::door_hold_shot_192, 192},
                   {sym::common::door_hold_camera_209, sym::common::door_hold_shot_209, 209}};
    for (const auto& e : entries) {
        auto& shot = fake(sym::camera_set_shot).returns(2).records_stack(13);
        put8(kDoor + 0x93, 0);
        putf(kDoor + 0x94, 5.0f);
        EXPECT_EQ(run_door(e.vram), 0u);
        ASSERT_EQ(shot.count(), 1u);
        const auto& c = shot.call();
        EXPECT_EQ(std::vector<uint32_t>(c.a, c.a + 4), (std::vector<uint32_t>{e.data, e.id, kDoor, 0}));
        const uint32_t m1 = 0xFFFFFFFF;
        EXPECT_EQ(c.stack,
                  (std::vector<uint32_t>{1, 0, f32_bits(1.0f), f32_bits(2.0f), f32_bits(3.0f), 0, f32_bits(4.0f),
                                         f32_bits(5.0f), f32_bits(6.0f), 0, 0x420C0000, m1, m1}));
        EXPECT_EQ(get8(kDoor + 0x93), 1);
        EXPECT_EQ(getf(kDoor + 0x94), 0.0f);
    }
}

TEST_F(DoorStatesTest, RegisteredDoorsTakeTheirRowsAndMissingOnesAreSkipped) {
    const uint32_t doors[4] = {0x80240000, 0x80240100, 0, 0x80240300};
    fake(sym::game_state_list_get).does([&](uint8_t*, MipsContext* c) {
        c->r2 = static_cast<int32_t>(doors[c->r4 & 3]);
    });
    run_side(sym::common::door_rows_13_11_10_12, 0);
    EXPECT_EQ(log, (Calls{"row " + std::to_string(doors[0]) + " 13", "row " + std::to_string(doors[1]) + " 11",
                          "row " + std::to_string(doors[3]) + " 12"}));
    EXPECT_EQ(get8(doors[3] + 0x90), 12);
}

TEST_F(DoorStatesTest, RedirectsTheLeavingTransitionOnItsValue) {
    const struct {
        uint32_t vram;
        uint8_t value;
    } entries[] = {{sym::common::door_redirect_when_3, 3},
                   {sym::common::door_redirect_when_4_a, 4},
                   {sym::common::door_redirect_when_4_b, 4}};
    for (const auto& e : entries) {
        for (uint8_t value : {uint8_t(3), uint8_t(4), uint8_t(0)}) {
            put8(gs(0xF6), value);
            put16(kDoor + 0x9E, 77);
            put8(kDoor + 0x91, 0x41);
            const bool hit = value == e.value;
            EXPECT_EQ(run_side(e.vram, 1), hit ? Calls{"play 8"} : Calls{});
            EXPECT_EQ(get16(kDoor + 0x9E), hit ? 118 : 77);
            EXPECT_EQ(get8(kDoor + 0x91), hit ? 0x49 : 0x41);
        }
    }
}

}  // namespace
}  // namespace door_callback_test
