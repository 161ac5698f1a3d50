// The paired shove: the offset turned on the ground plane, the wall probes
// around both fighters (the far probe beyond the opponent after a wall behind
// the leader, the side probes of the leader before the opponent's, none for
// the second move kind), the probe counter that lets only the first call after
// a reset probe, the shove pair by walls, move kind and stance, and the frame
// of the shove that both models play.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "../fighter/pair_fixture.h"

namespace {

using namespace pair_test;
using namespace game::combatant;
using game::bits_f32;
using game::f32_bits;

using Gotos = std::vector<std::pair<uint32_t, uint32_t>>;

class PairedShoveTest : public PairTest {
protected:
    void SetUp() override {
        PairTest::SetUp();
        refake(false);
        // The leader at the origin facing +z (yaw 0), the opponent 30 units ahead.
        place(kA, 0.0f, 5.0f, 0.0f);
        place(kB, 0.0f, 5.0f, 30.0f);
    }
    // Fresh fakes of the callees; the wall probe itself stays real unless asked.
    void refake(bool fake_probe = true) {
        if (fake_probe) fake_all({sym::battle_core::fighter_pair_wall_probe});
        fake_all({sym::battle_core::fighter_pair_sequence_start, sym::battle_core::fighter_keep_spacing,
                  sym::battle::battle_side_flag_store, sym::battle::battle_fill_state_request,
                  sym::model_set_parts_vec3_18, sym::model_animate, sym::process_list_objects, sym::process_goto,
                  sym::collision_probe_any, sym::angle_sin, sym::angle_cos});
        faked(sym::angle_sin).returns_f(0.0f);
        faked(sym::angle_cos).returns_f(1.0f);
        // The request: id, frame 0, flags 0x10 in stance 3, speed from the record.
        faked(sym::battle::battle_fill_state_request).does([this](uint8_t*, MipsContext* ctx) {
            const uint32_t req = static_cast<uint32_t>(ctx->r4), fighter = static_cast<uint32_t>(ctx->r5);
            const uint32_t record = fighter == kA.process ? kA.record : kB.record;
            put32(req, static_cast<uint32_t>(ctx->r6));
            put32(req + 4, ((get32(record + kFlags) & kFlagStanceMask) == kFlagStanceMask) ? 0x10 : 0);
            put32(req + 8, 0x3F800000);
        });
    }
    void place(const Side& s, float x, float y, float z) {
        putf(s.model + 4, x);
        putf(s.model + 8, y);
        putf(s.model + 12, z);
    }
    Gotos gotos() {
        Gotos out;
        for (const auto& c : faked(sym::process_goto).calls()) out.push_back({c.a[0], c.a[1]});
        return out;
    }
    void set_second_kind(uint32_t record, bool on) {
        const uint32_t w = get32(record + kFlags2);
        put32(record + kFlags2, on ? w | kFlags2MenuHalf : w & ~kFlags2MenuHalf);
    }
    // Walls at the given probe end points (x, z); the probes made, as
    // (start x, start z, end x, end z).
    using Probe = std::tuple<float, float, float, float>;
    void walls(std::set<std::pair<float, float>> ends) {
        faked(sym::collision_probe_any).does([this, ends](uint8_t*, MipsContext* ctx) {
            const float x0 = ctx->f12.fl, y0 = ctx->f14.fl, z0 = bits_f32(static_cast<uint32_t>(ctx->r6));
            const float x1 = bits_f32(static_cast<uint32_t>(ctx->r7));
            const uint32_t sp = static_cast<uint32_t>(ctx->r29);
            const float y1 = getf(sp + 16), z1 = getf(sp + 20);
            EXPECT_EQ(y0, y1);
            probes_.push_back({x0, z0, x1, z1});
            ctx->r2 = ends.count({x1, z1}) ? 1 : 0;
        });
        probes_.clear();
    }
    uint32_t probe_walls() { return call(sym::battle_core::fighter_pair_wall_probe, {kA.process}); }

    std::vector<Probe> probes_;
};

TEST_F(PairedShoveTest, OffsetIsTurnedOnTheGroundPlane) {
    const uint32_t out = 0x80320000;
    putf(out + 4, 9.0f);
    game::GuestCall c(rdram(), ctx());
    c.a(0, out).a(1, f32_bits(2.0f)).a(2, f32_bits(3.0f)).a(3, f32_bits(0.5f)).stack(4, f32_bits(0.25f));
    EXPECT_EQ(c.call(sym::battle_core::offset_rotate_xz).v0(), out);
    EXPECT_EQ(getf(out), 2.0f * 0.25f + 3.0f * 0.5f);
    EXPECT_EQ(getf(out + 4), 0.0f);
    EXPECT_EQ(getf(out + 8), 3.0f * 0.25f - 2.0f * 0.5f);
}

TEST_F(PairedShoveTest, WallProbesBuildTheMask) {
    struct Case {
        const char* name;
        bool second_kind;
        std::set<std::pair<float, float>> walls;
        uint32_t mask;
        std::vector<Probe> probes;
    };
    const Probe behind{0, 0, 0, -20}, beyond{0, 30, 0, 50}, beyond_far{0, 30, 0, 70};
    const Probe l_side1{0, 0, 20, 0}, o_side1{0, 30, 20, 30}, l_side2{0, 0, -20, 0}, o_side2{0, 30, -20, 30};
    const Case cases[] = {
        {"open space", false, {}, 0, {behind, beyond, l_side1, o_side1, l_side2, o_side2}},
        {"wall behind: the far probe beyond",
         false,
         {{0, -20}},
         1,
         {behind, beyond_far, l_side1, o_side1, l_side2, o_side2}},
        {"wall beyond", false, {{0, 50}}, 2, {behind, beyond, l_side1, o_side1, l_side2, o_side2}},
        {"leader's first side: the opponent's is not probed",
         false,
         {{20, 0}},
         4,
         {behind, beyond, l_side1, l_side2, o_side2}},
        {"opponent's second side", false, {{-20, 30}}, 8, {behind, beyond, l_side1, o_side1, l_side2, o_side2}},
        {"walls everywhere", false, {{0, -20}, {0, 70}, {20, 0}, {-20, 0}}, 15, {behind, beyond_far, l_side1, l_side2}},
        {"second kind, wall behind", true, {{0, -20}}, 13, {behind, beyond_far}},
        {"second kind, open", true, {}, 0, {behind, beyond}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refake(false);
        walls(c.walls);
        set_second_kind(kA.record, c.second_kind);
        EXPECT_EQ(probe_walls(), c.mask);
        EXPECT_EQ(probes_, c.probes);
    }
}

TEST_F(PairedShoveTest, ProbesFollowTheLeadersYaw) {
    // A quarter turn: sine 1, cosine 0; "behind" the leader is then -x.
    put16(kA.model + 0x12, 0x0800);
    faked(sym::angle_sin).returns_f(1.0f);
    faked(sym::angle_cos).returns_f(0.0f);
    walls({{-20, 0}});
    EXPECT_EQ(probe_walls() & 1u, 1u);
    EXPECT_EQ(faked(sym::angle_sin).call().a[0], 0x0800u);
    ASSERT_GE(probes_.size(), 2u);
    EXPECT_EQ(probes_[1], (Probe{0, 30, 40, 30}));
}

TEST_F(PairedShoveTest, OnlyTheFirstCallAfterAResetProbes) {
    struct Case {
        uint8_t counter_in, counter_out;
        bool probes;
    };
    for (const Case& c : {Case{0, 1, true}, Case{1, 2, false}, Case{255, 0, true}, Case{7, 8, false}}) {
        SCOPED_TRACE(static_cast<int>(c.counter_in));
        refake();
        put8(sym::battle_core::pair_probe_counter, c.counter_in);
        call(sym::battle_core::fighter_pair_push_start, {kA.process, kA.list});
        EXPECT_EQ(get8(sym::battle_core::pair_probe_counter), c.counter_out);
        EXPECT_EQ(calls_of(sym::battle_core::fighter_pair_wall_probe), c.probes ? 1u : 0u);
        // The probe's mask is 0 here: the sequence starts either way.
        ASSERT_EQ(calls_of(sym::battle_core::fighter_pair_sequence_start), 1u);
        EXPECT_EQ(faked(sym::battle_core::fighter_pair_sequence_start).call().a[0], kA.process);
        EXPECT_EQ(faked(sym::battle_core::fighter_pair_sequence_start).call().a[1], kA.list);
        EXPECT_TRUE(gotos().empty());
    }
}

TEST_F(PairedShoveTest, ShovePairByWallsMoveKindAndStance) {
    struct Case {
        uint32_t mask;
        bool second_kind;
        uint32_t stance;
        uint32_t leader_id, opponent_id;  // 0: no shove
    };
    const Case cases[] = {
        {0, false, 2, 0, 0},
        {15, false, 2, 0, 0},
        {2, false, 2, 0x01900084, 0x01900085},
        {2 | 4, true, 2, 0x019000A4, 0x019000A5},
        {1, false, 3, 0x01900082, 0x01900083},
        {13, true, 2, 0x019000A2, 0x019000A3},
        {3, false, 2, 0x01900086, 0x01900087},
        {8, false, 2, 0x01900088, 0x01900089},
        {8, false, 3, 0x01900086, 0x01900087},
        {4, false, 3, 0x01900088, 0x01900089},
        {4, false, 2, 0x01900086, 0x01900087},
        {3 | 8, false, 2, 0x01900088, 0x01900089},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " " << c.second_kind << " " << c.stance);
        refake();
        faked(sym::battle_core::fighter_pair_wall_probe).returns(c.mask);
        put8(sym::battle_core::pair_probe_counter, 0);
        set_second_kind(kA.record, c.second_kind);
        set_stance(kA.record, c.stance);
        set_stance(kB.record, 3);
        call(sym::battle_core::fighter_pair_push_start, {kA.process, kA.list});
        if (c.leader_id == 0) {
            EXPECT_EQ(calls_of(sym::battle_core::fighter_pair_sequence_start), 1u);
            EXPECT_EQ(calls_of(sym::model_set_parts_vec3_18), 0u);
            continue;
        }
        EXPECT_EQ(calls_of(sym::battle_core::fighter_pair_sequence_start), 0u);
        ASSERT_EQ(calls_of(sym::model_set_parts_vec3_18), 2u);
        const auto& l = faked(sym::model_set_parts_vec3_18).call(0);
        const auto& o = faked(sym::model_set_parts_vec3_18).call(1);
        EXPECT_EQ(std::vector<uint32_t>({l.a[0], l.a[1], l.a[2], l.a[3]}),
                  std::vector<uint32_t>({kA.list, c.leader_id, c.stance == 3 ? 0x10u : 0u, 0x3F800000u}));
        EXPECT_EQ(std::vector<uint32_t>({o.a[0], o.a[1], o.a[2], o.a[3]}),
                  std::vector<uint32_t>({sym::process_object_list, c.opponent_id, 0x10u, 0x3F800000u}));
        EXPECT_EQ(faked(sym::battle::battle_fill_state_request).call(1).a[1], kB.process);
        EXPECT_EQ(gotos(), (Gotos{{kA.process, sym::battle_core::fighter_pair_push_update},
                                  {kB.process, sym::battle_core::process_idle_handler}}));
        const auto& lists = faked(sym::process_list_objects).calls();
        ASSERT_EQ(lists.size(), 2u);
        EXPECT_EQ(lists[0].a[0], kB.process);
        EXPECT_EQ(lists[1].a[0], kA.process);
    }
}

TEST_F(PairedShoveTest, UpdateAnimatesBothModelsAndGoesOnAtTheLeadersEnd) {
    for (bool ended : {false, true}) {
        SCOPED_TRACE(ended);
        refake();
        fake_all({sym::battle_core::fighter_pair_push_start});
        faked(sym::model_animate).does([ended](uint8_t*, MipsContext* ctx) {
            ctx->r2 = (ended && static_cast<uint32_t>(ctx->r5) == kA.node) ? 1 : 0;
        });
        call(sym::battle_core::fighter_pair_push_update, {kA.process, kA.list});
        const auto& flags = faked(sym::battle::battle_side_flag_store).calls();
        ASSERT_EQ(flags.size(), 2u);
        EXPECT_EQ(flags[0].a[0], kA.process);
        EXPECT_EQ(flags[0].a[1], 1u);
        EXPECT_EQ(flags[1].a[0], kB.process);
        EXPECT_EQ(flags[1].a[1], 1u);
        const auto& anims = faked(sym::model_animate).calls();
        ASSERT_EQ(anims.size(), 2u);
        EXPECT_EQ(anims[0].a[0], sym::process_object_list);
        EXPECT_EQ(anims[0].a[1], kB.node);
        EXPECT_EQ(anims[1].a[0], kA.list);
        EXPECT_EQ(anims[1].a[1], kA.node);
        EXPECT_EQ(faked(sym::process_list_objects).calls().back().a[0], kA.process);
        EXPECT_EQ(calls_among({sym::battle_core::fighter_keep_spacing, sym::battle_core::fighter_pair_push_start}),
                  ended ? std::vector<uint32_t>(
                              {sym::battle_core::fighter_keep_spacing, sym::battle_core::fighter_pair_push_start})
                        : std::vector<uint32_t>());
        if (ended) {
            EXPECT_EQ(faked(sym::battle_core::fighter_keep_spacing).call().a[0], kA.process);
            EXPECT_EQ(faked(sym::battle_core::fighter_keep_spacing).call().a[1], 0u);
            EXPECT_EQ(faked(sym::battle_core::fighter_pair_push_start).call().a[1], kA.list);
        }
    }
}

}  // namespace
