// The fight camera and the side battle camera: the start on the fighters or
// the area's entry, the distance that grows with the fighters' separation,
// the alignment and its flag, the yaw easing, the wall probe, the player kept
// in view, pending shots, the frozen phase and the idle gate.
#include "camera_mode_fixture.h"
#include "sym/battle.h"

namespace {

using namespace camera_test;

struct BattleMode {
    const char* name;
    uint32_t start, align, update, descriptor, state, saved_look, idle;
    double growth;                     // of the distance per 20.0 beyond 20.0
    uint32_t align_factor, align_eye;  // the alignment's doubles
    uint32_t far_factor, far_eye;      // the follow handler's doubles
    uint32_t side_offset;              // the wanted yaw is the fighters' line less this
};

const BattleMode kFight = {"fight",
                           sym::fight_camera_start,
                           sym::fight_camera_align,
                           sym::fight_camera_update,
                           sym::fight_camera_object_descriptor,
                           sym::fight_camera_state,
                           sym::fight_camera_saved_look,
                           sym::fight_camera_idle_frames,
                           0.25,
                           sym::fight_camera_distance_factor,
                           sym::fight_camera_eye_height,
                           sym::fight_camera_far_factor,
                           sym::fight_camera_far_eye_height,
                           0x200};
const BattleMode kSide = {"side",
                          sym::side_camera_start,
                          sym::side_camera_align,
                          sym::side_camera_update,
                          sym::side_camera_object_descriptor,
                          sym::side_camera_state,
                          sym::side_camera_saved_look,
                          sym::side_camera_idle_frames,
                          0.5,
                          sym::side_camera_align_factor,
                          sym::side_camera_align_eye_height,
                          sym::side_camera_far_factor,
                          sym::side_camera_far_eye_height,
                          0x800};
const BattleMode kBattleModes[] = {kFight, kSide};

class BattleCameraTest : public CameraModeTest {
protected:
    static constexpr uint32_t kOpponent = 0x80340000, kOpponentObject = 0x80340100, kOpponentRec = 0x80340200,
                              kOpponentEntry = 0x80340300;
    static constexpr uint32_t kGate = 0x80350000, kLive = 0x80360000, kAnimation = 0x80360100;

    void SetUp() override {
        CameraModeTest::SetUp();
        bind_running_camera();
        put32(kOpponent + 0x24, kOpponentObject);
        put32(kOpponentObject + 0x2C, kOpponentRec);
        put32(kOpponentEntry, kOpponent);
        put32(gs(0x448), kOpponentEntry);
        put32(gs(0xF0), kOpponentObject);
        put8(gs(0xF5), 1);
        put8(gs(0x230), 1);
        put8(gs(0x231), 1);
        put32(gs(0x40), kGate);
        put32(kGate + 0x24, 0x80350100);
        put32(gs(0xDC), kLive);
        put32(kLive + 0x5C, kAnimation);
        putd(sym::fight_camera_distance_factor, 80.0);
        putd(sym::fight_camera_eye_height, 12.0);
        putd(sym::fight_camera_far_factor, 90.0);
        putd(sym::fight_camera_far_eye_height, 14.0);
        putd(sym::side_camera_align_factor, 70.0);
        putd(sym::side_camera_align_eye_height, 10.0);
        putd(sym::side_camera_far_factor, 60.0);
        putd(sym::side_camera_far_eye_height, 16.0);
        excl2_ = &fake(sym::collision_probe_excl2).records_stack(2);
        entry_ = &fake(sym::start_point_get);
        ahead_ = &fake(sym::start_point_behind_get);
        frame_pair_ = &fake(sym::two_point_view_place).records_stack(9).does([this](uint8_t*, MipsContext*) {
            set_view(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f);
        });
        pick_ = &fake(sym::battle::func_80233430_10FD350).records_stack(1).does([this](uint8_t*, MipsContext* c) {
            put16(get32(static_cast<uint32_t>(c->r29) + 16), picked_);
        });
        index_ = &fake(sym::battle::battle_actor_state_index).does([this](uint8_t*, MipsContext* c) {
            c->r2 = state_index_;
        });
        phase_dispatch_ = &fake(sym::func_80114728_100CEF8);
        animation_dispatch_ = &fake(sym::func_80114758_100CF28);
    }

    void set_opponent(float x, float y, float z) {
        putf(kOpponentRec + 0x04, x);
        putf(kOpponentRec + 0x08, y);
        putf(kOpponentRec + 0x0C, z);
    }
    void set_phase(uint8_t phase) { put8(gs(0x1031), phase); }
    void set_yaw(const BattleMode& m, uint16_t yaw) { put16(m.state, yaw); }
    uint16_t yaw(const BattleMode& m) const { return get16(m.state); }
    // The next answers of the heading routine, the first one the fighters'
    // direction.
    void headings(std::initializer_list<uint32_t> answers) { atan2_answers_.assign(answers); }
    float view(uint32_t offset) const { return getf(kView + offset); }

    // Fighters standing `separation` apart along x, the look-at kept on their
    // middle, the camera turned so that the wanted yaw is 0.
    void fighters_apart(const BattleMode& m, float separation) {
        set_player(0.0f, 2.0f, 0.0f);
        set_opponent(separation, 4.0f, 0.0f);
        putf(m.saved_look, separation / 2);
        putf(m.saved_look + 4, 0.0f);
        putf(m.saved_look + 8, 0.0f);
        set_yaw(m, 0);
        picked_ = 0;
        headings({m.side_offset});
    }

    uint16_t picked_ = 0;
    uint32_t state_index_ = 0;
    testkit::Fake *excl2_ = nullptr, *entry_ = nullptr, *ahead_ = nullptr, *frame_pair_ = nullptr, *pick_ = nullptr,
                  *index_ = nullptr, *phase_dispatch_ = nullptr, *animation_dispatch_ = nullptr;
};

TEST_F(BattleCameraTest, StartFramesTheFightersOrTheEntryAndHandsOverByPhase) {
    struct Case {
        bool ready;
        uint8_t phase;
    };
    const Case cases[] = {{true, 0}, {true, 4}, {false, 0}};
    for (const BattleMode& m : kBattleModes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(m.name) + " phase " + std::to_string(c.phase) + (c.ready ? "" : " entry"));
            objects_made_ = 0;
            put32(kProcess + 0x24, 0);
            put32(gs(0xE8), 0);
            put8(gs(0xF5), c.ready ? 1 : 0);
            put8(gs(0x299), 1);
            set_phase(c.phase);
            set_player(10.0f, 11.0f, 12.0f);
            set_opponent(20.0f, 21.0f, 22.0f);
            set_view(0, 0, 0, 0, 0, 0);
            const size_t pairs = frame_pair_->count(), puts = put_points_->count(), finished = finish_->count();
            const size_t entries = entry_->count();
            run_handler(m.start);

            EXPECT_EQ(create_->calls().back().a[0], kProcess);
            EXPECT_EQ(create_->calls().back().a[1], m.descriptor);
            EXPECT_EQ(get32(gs(0x54)), kProcess);
            EXPECT_EQ(get32(gs(0xE4)), kProcess);
            EXPECT_EQ(get32(gs(0xE8)), kCamera);
            if (c.ready) {
                EXPECT_EQ(entries, entry_->count());
                for (uint32_t i = 0; i < 3; i++) {
                    EXPECT_EQ(getf(m.state + 0x1C + 4 * i), 10.0f + i);
                    EXPECT_EQ(getf(m.state + 0x28 + 4 * i), 20.0f + i);
                }
            } else {
                // The entry point and the point ahead of it, with one facing.
                ASSERT_EQ(entry_->count(), entries + 1);
                const testkit::FakeCall &e = entry_->calls().back(), &a = ahead_->calls().back();
                for (uint32_t i = 0; i < 3; i++) {
                    EXPECT_EQ(e.a[i], m.state + 0x1C + 4 * i);
                    EXPECT_EQ(a.a[i], m.state + 0x28 + 4 * i);
                }
                EXPECT_EQ(e.a[3], a.a[3]);
            }
            // The fight camera keeps the current set once the battle runs.
            const bool framed = m.start == sym::side_camera_start || c.phase == 0;
            ASSERT_EQ(frame_pair_->count(), pairs + (framed ? 1 : 0));
            EXPECT_EQ(put_points_->count(), puts + (framed ? 0 : 1));
            if (framed) {
                const testkit::FakeCall& f = frame_pair_->calls().back();
                const float samples[6] = {getf(m.state + 0x1C), getf(m.state + 0x20), getf(m.state + 0x24),
                                          getf(m.state + 0x28), getf(m.state + 0x2C), getf(m.state + 0x30)};
                EXPECT_EQ(f.f12, samples[0]);
                EXPECT_EQ(f.f14, samples[1]);
                EXPECT_EQ(f.a[2], game::f32_bits(samples[2]));
                EXPECT_EQ(f.a[3], game::f32_bits(samples[3]));
                EXPECT_EQ(f.stack[0], game::f32_bits(samples[4]));
                EXPECT_EQ(f.stack[1], game::f32_bits(samples[5]));
                for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(f.stack[2 + i], kView + 0x30 + 4 * i);
                EXPECT_EQ(f.stack[8], m.state);
                // The look-at the framing gave is remembered.
                for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(m.saved_look + 4 * i), 4.0f + i);
            } else {
                EXPECT_EQ(put_points_->calls().back().a[0], 0u);
            }
            EXPECT_EQ(finish_->count(), finished + 1);
            EXPECT_EQ(get8(gs(0x299)), 0u);
            EXPECT_EQ(view(0x24), 0.25f);
            EXPECT_EQ(view(0x28), 4096.0f);
            EXPECT_EQ(goto_->calls().back().a[0], kProcess);
            EXPECT_EQ(goto_->calls().back().a[1], c.phase == 0 ? m.align : m.update);
        }
    }
}

TEST_F(BattleCameraTest, StartWithoutAFreeDisplayObjectMakesNoCamera) {
    free_objects_ = 0;
    for (const BattleMode& m : kBattleModes) {
        SCOPED_TRACE(m.name);
        put32(kProcess + 0x24, 0);
        put32(gs(0xE8), 0x80399990);  // the camera of the mode that ran before
        const auto before = snapshot();
        run_handler(m.start);
        expect_only_changed(before, {});
    }
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(finish_->count(), 0u);
    EXPECT_EQ(frame_pair_->count(), 0u);
}

// Fighters 20 apart or less give 55.0; beyond that the distance grows by the
// mode's share of its factor for each further 20.
TEST_F(BattleCameraTest, DistanceGrowsWithTheSeparation) {
    struct Handler {
        const BattleMode* mode;
        bool align;
    };
    const Handler handlers[] = {{&kFight, true}, {&kFight, false}, {&kSide, true}, {&kSide, false}};
    for (const Handler& h : handlers) {
        const BattleMode& m = *h.mode;
        const double factor = getd(h.align ? m.align_factor : m.far_factor);
        const double height = getd(h.align ? m.align_eye : m.far_eye);
        for (float separation : {10.0f, 20.0f, 40.0f}) {
            SCOPED_TRACE(std::string(m.name) + (h.align ? " align " : " update ") + std::to_string(separation));
            fighters_apart(m, separation);
            run_handler(h.align ? m.align : m.update);
            const float distance =
                separation <= 20.0f ? 55.0f : static_cast<float>((1.0 + m.growth) * factor);  // 40 apart
            EXPECT_EQ(view(0x3C), separation / 2);
            EXPECT_EQ(view(0x40), 11.0f);  // 8.0 above the fighters' mean height
            EXPECT_EQ(view(0x44), 0.0f);
            EXPECT_EQ(view(0x30), separation / 2 - distance);
            EXPECT_EQ(view(0x34), static_cast<float>(3.0 + height));
            EXPECT_EQ(view(0x38), 0.0f);
            EXPECT_EQ(yaw(m), 0u);
        }
    }
}

TEST_F(BattleCameraTest, FightAlignmentTurnsBy0x30UntilWithin0x30) {
    fighters_apart(kFight, 10.0f);
    set_phase(2);
    set_yaw(kFight, 0x100);
    const uint16_t turned[] = {0xD0, 0xA0, 0x70, 0x40, 0x10};
    for (uint16_t expected : turned) {
        headings({0x200});
        run_handler(sym::fight_camera_align);
        EXPECT_EQ(yaw(kFight), expected);
        EXPECT_EQ(get8(gs(0x299)), 0u);
        EXPECT_EQ(goto_->count(), 0u);
    }
    // The sixth frame places the camera on the line, raises the flag and
    // hands over; the opponent's angle is measured from last frame's eye.
    const float last_eye_x = view(0x30), last_eye_z = view(0x38);
    headings({0x200, 0x100, 0x1F00});
    run_handler(sym::fight_camera_align);
    EXPECT_EQ(yaw(kFight), 0u);
    EXPECT_EQ(view(0x30), 5.0f - 55.0f);
    EXPECT_EQ(get8(gs(0x299)), 1u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::fight_camera_update);
    EXPECT_EQ(get16(sym::fight_camera_opponent_angle), 0x200u);
    const testkit::FakeCall& to_opponent = atan2_->calls()[atan2_->count() - 2];
    EXPECT_EQ(to_opponent.f12, 0.0f - last_eye_z);
    EXPECT_EQ(to_opponent.f14, 10.0f - last_eye_x);
}

TEST_F(BattleCameraTest, SideAlignmentTurnsBy48UntilWithin48) {
    struct Case {
        uint16_t from, to;
        bool aligned;
    };
    // The side direction is 0 here.
    const Case cases[] = {
        {0x1FCF, 0x1FFF, false},  // 49 short: one step of 48
        {0x0031, 0x0001, false},  // 49 beyond
        {0x1FD0, 0x0000, true},   // 48 short: on the side direction
        {0x0030, 0x0000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        fighters_apart(kSide, 10.0f);
        set_yaw(kSide, c.from);
        put8(gs(0x299), 0);
        const size_t gotos = goto_->count();
        run_handler(sym::side_camera_align);
        EXPECT_EQ(yaw(kSide), c.to);
        EXPECT_EQ(get8(gs(0x299)), c.aligned ? 1u : 0u);
        ASSERT_EQ(goto_->count(), gotos + (c.aligned ? 1 : 0));
        if (c.aligned) {
            EXPECT_EQ(goto_->calls().back().a[1], sym::side_camera_update);
        }
    }

    // From the start's yaw of the line + 0x600 the camera turns by -48 for 74
    // frames and reaches the side direction on the 75th.
    set_yaw(kSide, 0xE00);
    put8(gs(0x299), 0);
    int frames = 0;
    while (get8(gs(0x299)) == 0 && frames < 100) {
        headings({0x800});
        run_handler(sym::side_camera_align);
        frames++;
        if (get8(gs(0x299)) == 0) {
            EXPECT_EQ(yaw(kSide), 0xE00 - 48 * frames);
        }
    }
    EXPECT_EQ(frames, 75);
    EXPECT_EQ(yaw(kSide), 0u);
}

TEST_F(BattleCameraTest, AlignmentHandsOverOnceTheBattleRunsAndWaitsForTheFighters) {
    for (const BattleMode& m : kBattleModes) {
        SCOPED_TRACE(m.name);
        fighters_apart(m, 10.0f);
        set_yaw(m, 0x1000);
        set_phase(4);
        set_view(1.0f, 2.0f, 3.0f, 0, 0, 0);
        const size_t gotos = goto_->count();
        run_handler(m.align);
        ASSERT_EQ(goto_->count(), gotos + 1);
        EXPECT_EQ(goto_->calls().back().a[1], m.update);
        EXPECT_EQ(view(0x3C), 5.0f);  // the look-at is placed
        EXPECT_EQ(view(0x30), 1.0f);  // the eye is not
        EXPECT_EQ(yaw(m), 0x1000u);
        EXPECT_EQ(get8(gs(0x299)), 0u);

        // Without the opponent's object nothing happens.
        set_phase(0);
        put32(gs(0xF0), 0);
        const auto before = snapshot();
        run_handler(m.align);
        expect_only_changed(before, {});
        put32(gs(0xF0), kOpponentObject);
    }
}

TEST_F(BattleCameraTest, AWallPullsTheEyeInInXAndZOnly) {
    struct Handler {
        uint32_t handler;
        testkit::Fake* probe;  // none: no probe is made
    };
    const Handler handlers[] = {{sym::fight_camera_align, excl2_},
                                {sym::fight_camera_update, excl2_},
                                {sym::side_camera_align, probe_},
                                {sym::side_camera_update, nullptr}};
    excl2_->returns(1);
    probe_->returns(1);
    putf(gs(0x380), 7.0f);
    putf(gs(0x384), 99.0f);
    putf(gs(0x388), 9.0f);
    for (const Handler& h : handlers) {
        const BattleMode& m =
            h.handler == sym::fight_camera_align || h.handler == sym::fight_camera_update ? kFight : kSide;
        SCOPED_TRACE(h.handler);
        fighters_apart(m, 10.0f);
        const size_t probes = excl2_->count() + probe_->count();
        run_handler(h.handler);
        if (h.probe == nullptr) {
            EXPECT_EQ(excl2_->count() + probe_->count(), probes);
            EXPECT_EQ(view(0x30), 5.0f - 55.0f);
            continue;
        }
        ASSERT_EQ(excl2_->count() + probe_->count(), probes + 1);
        // From the look-at point toward the unclipped eye.
        const testkit::FakeCall& p = h.probe->calls().back();
        EXPECT_EQ(p.f12, 5.0f);
        EXPECT_EQ(p.f14, 11.0f);
        EXPECT_EQ(p.a[2], game::f32_bits(0.0f));
        EXPECT_EQ(p.a[3], game::f32_bits(-50.0f));
        EXPECT_EQ(p.stack[0], game::f32_bits(view(0x34)));
        EXPECT_EQ(p.stack[1], game::f32_bits(0.0f));
        EXPECT_EQ(view(0x30), 7.0f);
        EXPECT_NE(view(0x34), 99.0f);
        EXPECT_EQ(view(0x38), 9.0f);
    }
}

TEST_F(BattleCameraTest, FollowYawEasesTowardTheTarget) {
    struct Case {
        const BattleMode* mode;
        uint16_t from, target;
        bool fast_turn;
        uint32_t state_index;
        uint16_t to;
    };
    const Case cases[] = {
        {&kFight, 0x0100, 0x00F7, false, 1, 0x0100},  // -9 / 16 is 0
        {&kFight, 0x0100, 0x00F7, true, 1, 0x00FF},   // -9 / 8 is -1
        {&kFight, 0x0100, 0x00F7, true, 2, 0x0100},   // not the turning animation
        {&kFight, 0x1FF0, 0x0010, false, 0, 0x1FF2},  // across 0
        {&kFight, 0x0100, 0x0200, false, 0, 0x0110}, {&kSide, 0x0100, 0x00F1, false, 0, 0x0100},  // -15 / 16 is 0
        {&kSide, 0x0100, 0x00F0, false, 0, 0x00FF},                                               // -16 / 16 is -1
        {&kSide, 0x1FF0, 0x0010, false, 0, 0x1FF2},
    };
    for (const Case& c : cases) {
        const BattleMode& m = *c.mode;
        SCOPED_TRACE(std::string(m.name) + " " + std::to_string(c.from) + " -> " + std::to_string(c.target));
        fighters_apart(m, 10.0f);
        set_yaw(m, c.from);
        picked_ = c.target;
        headings({(c.target + m.side_offset) & 0x1FFF});
        put8(sym::fight_camera_fast_turn, c.fast_turn ? 1 : 0);
        state_index_ = c.state_index;
        const size_t indexed = index_->count();
        run_handler(m.update);
        EXPECT_EQ(yaw(m), c.to);
        EXPECT_EQ(get16(gs(0x232)), c.to);  // the control heading follows
        EXPECT_EQ(index_->count(), indexed + (c.fast_turn ? 1 : 0));
        if (c.fast_turn) {
            EXPECT_EQ(index_->calls().back().a[0], kAnimation);
        }
    }
    // The battle picks the fight camera's yaw around the fighters' line less
    // 0x200 (here 0x400 less 0x200), at the frame's distance and look-at
    // height.
    const testkit::FakeCall& p = pick_->calls().back();
    EXPECT_EQ(p.a[0], 0x0200u);
    EXPECT_EQ(p.a[1], game::f32_bits(55.0f));
    EXPECT_EQ(p.a[2], game::f32_bits(11.0f));
    EXPECT_EQ(p.a[3], 0u);
}

TEST_F(BattleCameraTest, FightFollowKeepsThePlayerWithinTheBand) {
    struct Case {
        uint16_t yaw, to_player;
        bool turned;
    };
    // The look-at turns to 0x800 from the eye when the player strays beyond
    // 0x180 either side.
    const Case cases[] = {{0x7FF, 0x97F, false}, {0x7FF, 0x980, true}, {0x801, 0x681, false}, {0x801, 0x680, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to_player);
        fighters_apart(kFight, 10.0f);
        set_yaw(kFight, c.yaw);
        picked_ = c.yaw;
        headings({0, c.to_player});
        run_handler(sym::fight_camera_update);
        const float eye_x = view(0x30), eye_z = view(0x38);
        EXPECT_EQ(view(0x3C), c.turned ? eye_x : 5.0f);
        EXPECT_EQ(view(0x44), c.turned ? eye_z + 55.0f : 0.0f);
        // The drift goes on from the look-at before the turn.
        EXPECT_EQ(getf(sym::fight_camera_saved_look), 5.0f);
        EXPECT_EQ(getf(sym::fight_camera_saved_look + 8), 0.0f);
    }
}

TEST_F(BattleCameraTest, FollowFrameEndsWithTheOpponentAngleEyeAndPlayer) {
    const uint32_t last_player[] = {sym::fight_camera_last_player_pos, sym::side_camera_last_player_pos};
    for (uint32_t i = 0; i < 2; i++) {
        const BattleMode& m = kBattleModes[i];
        SCOPED_TRACE(m.name);
        fighters_apart(m, 10.0f);
        if (i == 0) headings({0, 0, 0x100, 0x1F00});
        run_handler(m.update);
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(m.state + 0x34 + 4 * k), view(0x30 + 4 * k));
        EXPECT_EQ(getf(last_player[i] + 4), 2.0f);
        EXPECT_EQ(getf(m.state + 0x04), 0.0f);   // P1
        EXPECT_EQ(getf(m.state + 0x10), 10.0f);  // P2
    }
    EXPECT_EQ(get16(sym::fight_camera_opponent_angle), 0x200u);
    ASSERT_EQ(angles_->count(), 1u);
    EXPECT_EQ(angles_->call().a[0], sym::fight_camera_state + 0x40);
    EXPECT_EQ(angles_->call().a[1], sym::fight_camera_state + 0x02);
}

TEST_F(BattleCameraTest, SideFollowPrintsTheSeparation) {
    fighters_apart(kSide, 37.96f);
    run_handler(sym::side_camera_update);
    const auto lines = prints_in_slot(8);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->a[1], 20u);
    EXPECT_EQ(lines[0]->a[2], 110u);
    EXPECT_EQ(lines[0]->a[3], sym::side_camera_readout_format);
    EXPECT_EQ(lines[0]->stack[0], 37u);
    EXPECT_EQ(lines[0]->stack[1], 9u);
}

TEST_F(BattleCameraTest, FollowSamplesTheOpponentWhileItsSideFlagIsSet) {
    for (const BattleMode& m : kBattleModes) {
        SCOPED_TRACE(m.name);
        fighters_apart(m, 10.0f);
        set_phase(10);
        set_opponent(12.0f, 4.0f, 0.0f);
        run_handler(m.update);
        EXPECT_EQ(getf(m.state + 0x28), 12.0f);
        EXPECT_EQ(getf(m.state + 0x10), 12.0f);

        // With the flags clear the last samples stand.
        put8(gs(0x230), 0);
        put8(gs(0x231), 0);
        set_player(-3.0f, 2.0f, 0.0f);
        set_opponent(30.0f, 4.0f, 0.0f);
        headings({m.side_offset});
        run_handler(m.update);
        EXPECT_EQ(getf(m.state + 0x04), 0.0f);
        EXPECT_EQ(getf(m.state + 0x10), 12.0f);
        put8(gs(0x230), 1);
        put8(gs(0x231), 1);
        set_phase(0);
    }
}

TEST_F(BattleCameraTest, FollowPendingShotsByKind) {
    for (const BattleMode& m : kBattleModes) {
        SCOPED_TRACE(m.name);
        // Kind 2 goes back to the alignment and ends the frame.
        fighters_apart(m, 10.0f);
        set_view(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f);
        pend(2);
        run_handler(m.update);
        EXPECT_EQ(goto_->calls().back().a[0], kProcess);
        EXPECT_EQ(goto_->calls().back().a[1], m.align);
        EXPECT_EQ(view(0x30), 1.0f);
        EXPECT_EQ(get8(gs(0x2AD)), 1u);

        // Kind 1 puts the target set on and finishes the shot; kind 3 is
        // dropped. Either way the frame goes on.
        for (uint8_t kind : {1, 3}) {
            const size_t applied = apply_->count(), finished = finish_->count();
            fighters_apart(m, 10.0f);
            pend(kind);
            run_handler(m.update);
            EXPECT_EQ(apply_->count(), applied + (kind == 1 ? 1 : 0));
            if (kind == 1) {
                EXPECT_EQ(apply_->calls().back().a[0], 1u);
            }
            EXPECT_EQ(finish_->count(), finished + (kind == 1 ? 1 : 0));
            EXPECT_EQ(get8(gs(0x2AD)), kind == 1 ? 1u : 0u);  // the fake finish leaves it
            EXPECT_EQ(get8(gs(0x2B5)), kind == 1 ? 1u : 0u);
            EXPECT_EQ(view(0x30), 5.0f - 55.0f);
        }
        put8(gs(0x2AD), 0);
    }
}

TEST_F(BattleCameraTest, FollowFreezesInPhase15AndIdlesWithoutTheGateObject) {
    for (const BattleMode& m : kBattleModes) {
        SCOPED_TRACE(m.name);
        fighters_apart(m, 10.0f);
        set_phase(15);
        put32(m.idle, 5);
        auto before = snapshot();
        run_handler(m.update);
        expect_only_changed(before, {});

        set_phase(0);
        put32(kGate + 0x24, 0);
        before = snapshot();
        run_handler(m.update);
        EXPECT_EQ(get32(m.idle), 6u);
        // The view parameters and the opponent's sample are taken first.
        expect_only_changed(before,
                            {{m.idle, m.idle + 4}, {kView + 0x24, kView + 0x2C}, {m.state + 0x10, m.state + 0x34}});

        put32(kGate + 0x24, 0x80350100);
        run_handler(m.update);
        EXPECT_EQ(get32(m.idle), 0u);
        EXPECT_EQ(view(0x30), 5.0f - 55.0f);
    }
}

TEST_F(BattleCameraTest, DebugDispatchWhileTheSwitchIsOn) {
    const uint32_t handlers[] = {sym::fight_camera_start, sym::fight_camera_align, sym::fight_camera_update,
                                 sym::side_camera_update};
    for (uint32_t handler : handlers) {
        SCOPED_TRACE(handler);
        for (bool cleared_between : {false, true}) {
            fighters_apart(handler == sym::side_camera_update ? kSide : kFight, 10.0f);
            objects_made_ = 0;
            put32(sym::debug_switch_word, 0x01000000);
            phase_dispatch_->does([this, cleared_between](uint8_t*, MipsContext*) {
                if (cleared_between) put32(sym::debug_switch_word, 0);
            });
            const size_t phases = phase_dispatch_->count(), animations = animation_dispatch_->count();
            run_handler(handler);
            EXPECT_EQ(phase_dispatch_->count(), phases + 1);
            EXPECT_EQ(animation_dispatch_->count(), animations + (cleared_between ? 0 : 1));
        }
    }
    // Off, and in the handlers without it, nothing is dispatched.
    put32(sym::debug_switch_word, 0x01000000);
    phase_dispatch_->does(nullptr);
    const size_t phases = phase_dispatch_->count();
    for (uint32_t handler : {sym::side_camera_start, sym::side_camera_align}) {
        objects_made_ = 0;
        run_handler(handler);
    }
    put32(sym::debug_switch_word, 0);
    for (uint32_t handler : handlers) {
        objects_made_ = 0;
        run_handler(handler);
    }
    EXPECT_EQ(phase_dispatch_->count(), phases);
}

}  // namespace
