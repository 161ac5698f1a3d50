// Energy effects: the levels of moves and codes, the point beside the struck
// fighter, the controller's creation at a point of the striking fighter and
// the director's creation, the controller's colours and states, and the
// director's first handler.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using dirura::bits_f32;
using dirura::f32_bits;
namespace cr = game::combatant;

constexpr uint32_t kAttacker = 0x80300000, kVictim = 0x80300800;
constexpr uint32_t kAttackerAnim = 0x80300100, kVictimAnim = 0x80300900;
constexpr uint32_t kController = 0x80301000, kDirector = 0x80302000, kOut = 0x80303000;
constexpr uint32_t kList = 0x80304000;
constexpr uint32_t kFrameCounter = sym::system_work + 0xA8;
constexpr uint32_t kEnded = 0x4C, kSpawned = 0x4E;
constexpr uint32_t kTarget = 0x80;

struct Vec {
    float x, y, z;
};

class EnergyTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(cr::kLivePtr, kAttacker);
        put32(cr::kOpponentFighterPtr, kVictim);
        put32(kAttacker + 0x5C, kAttackerAnim);
        put32(kVictim + 0x5C, kVictimAnim);
        put32(kController + 0x0C, kAttacker);
        put32(kDirector + 0x0C, kVictim);
        points_ = &fake(sym::model_get_point_position).does([this](uint8_t*, MipsContext* c) {
            const uint32_t out = static_cast<uint32_t>(c->r4);
            const Vec p = point(static_cast<uint32_t>(c->r6), static_cast<uint32_t>(c->r7));
            putf(out, p.x);
            putf(out + 4, p.y);
            putf(out + 8, p.z);
        });
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        create_ = &fake(sym::process_create_child).returns(kController);
        list_ = &fake(sym::process_list_objects);
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
        sound_ = &fake(sym::sound_play);
        spawn_ = &fake(sym::common::effect_spawn_at_ext2).records_stack(15).does([this](uint8_t*, MipsContext* c) {
            c->r2 = static_cast<int32_t>(spawn_result_);
            const uint32_t owner = static_cast<uint32_t>(c->r4);
            if (spawn_result_ != 0) put16(owner + kSpawned, get16(owner + kSpawned) + 1);
        });
        hit_ = &fake(sym::battle_core::energy_hit_start);
        for (uint32_t i = 0; i < 7; i++) putf(sym::battle_core::energy_flash_scale + 4 * i, 1.0f + i);
    }
    void fresh() {
        TearDown();
        spawn_result_ = 0x80305000;
        SetUp();
    }

    // Part i of an animation record: a distinct point per record and index.
    static Vec point(uint32_t anim, uint32_t i) {
        const float base = anim == kVictimAnim ? 1000.0f : 0.0f;
        return {base + 10.0f * i, 1.0f + i, base - 3.0f * i};
    }
    Vec read_vec(uint32_t a) const { return {getf(a), getf(a + 4), getf(a + 8)}; }
    void run_handler(uint32_t process, uint32_t h) {
        args({process, kList});
        run_at(h);
    }
    uint32_t handed_to() const { return goto_->count() ? goto_->calls().back().a[1] : 0; }
    std::vector<uint32_t> listed() const {
        std::vector<uint32_t> out;
        for (const auto& c : list_->calls()) out.push_back(c.a[0]);
        return out;
    }
    static uint32_t arg(const testkit::FakeCall& c, unsigned i) { return i < 4 ? c.a[i] : c.stack.at(i - 4); }
    // A spawn's type, position source, colours (r, g, b, start alpha, end alpha) x2,
    // element count, lifetime, scale and flags.
    struct Spawn {
        uint32_t type;
        uint32_t alpha, elements, lifetime;
        float scale;
        uint32_t flags;
    };
    void expect_spawn(size_t i, const Spawn& s, const Vec& at, const std::vector<uint32_t>& colours) {
        ASSERT_GT(spawn_->count(), i);
        const testkit::FakeCall& c = spawn_->call(i);
        EXPECT_EQ(c.a[0], kController);
        EXPECT_EQ(c.a[1], s.type);
        EXPECT_EQ(bits_f32(c.a[2]), at.x);
        EXPECT_EQ(bits_f32(c.a[3]), at.y);
        EXPECT_EQ(bits_f32(arg(c, 4)), at.z);
        const std::vector<uint32_t> want{colours[0], colours[1], colours[2], s.alpha, 0,
                                         colours[3], colours[4], colours[5], s.alpha, 0};
        for (unsigned k = 0; k < 10; k++) EXPECT_EQ(arg(c, 5 + k), want[k]) << "colour word " << k;
        EXPECT_EQ(arg(c, 15), s.elements);
        EXPECT_EQ(arg(c, 16), s.lifetime);
        EXPECT_EQ(bits_f32(arg(c, 17)), s.scale);
        EXPECT_EQ(arg(c, 18), s.flags);
    }

    uint32_t spawn_result_ = 0x80305000;
    testkit::Fake *points_, *create_, *list_, *goto_, *destroy_, *sound_, *spawn_, *hit_;
};

TEST_F(EnergyTest, LevelsOfMovesAndCodes) {
    for (uint32_t v = 0; v < 0x200; v++) {
        const uint32_t m = v & 0xFF;
        uint32_t move_level = 0, code_level = 0;
        if (m == 20 || m == 21) move_level = 1;
        if (m == 22 || m == 23) move_level = 2;
        if (m == 26 || m == 27) move_level = 3;
        if (m == 28 || m == 29) move_level = 4;
        if (m == 0 || m == 5) code_level = 1;
        if (m == 1 || m == 6) code_level = 2;
        if (m == 3) code_level = 3;
        if (m == 4) code_level = 4;
        EXPECT_EQ(call(sym::battle_core::func_8035A380_1315050, {v}), move_level) << "move " << v;
        EXPECT_EQ(call(sym::battle_core::func_8035A3D8_13150A8, {v}), code_level) << "code " << v;
    }
}

TEST_F(EnergyTest, LevelOfRecordByActionState) {
    struct Case {
        uint8_t state, move;
        uint32_t level;
    };
    const Case cases[] = {
        {12, 22, 2}, {12, 24, 0}, {12, 25, 0}, {12, 29, 4}, {12, 4, 0},
        {19, 4, 4},  {19, 22, 0}, {19, 2, 0},  {11, 22, 0}, {18, 5, 0},
    };
    for (const Case& c : cases) {
        put8(sym::combatant_b + cr::kActionState, c.state);
        put8(sym::combatant_b + cr::kMoveIndex, c.move);
        EXPECT_EQ(call(sym::battle_core::energy_level_of_record, {sym::combatant_b}), c.level)
            << "state " << int(c.state) << " move " << int(c.move);
    }
}

TEST_F(EnergyTest, PointBesideTargetAlternatesSidesEveryFrame) {
    // Part 1 of the victim at (1010, 2, 997); the reference 3 back along x and 4 along z.
    const Vec p = point(kVictimAnim, 1);
    struct Case {
        uint16_t frame;
        uint8_t side;
        float r;
    };
    const Case cases[] = {{0, 0, 5.0f}, {1, 0, -5.0f}, {2, 3, 8.0f}, {0xFFFF, 3, -8.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " side byte " << int(c.side));
        put16(kFrameCounter, c.frame);
        put8(kVictim + 0x4C, c.side);
        args({kOut, kVictim, kList, f32_bits(p.x - 3.0f)});
        {
            // The reference's y and z on the stack.
            game::GuestFrame frame(ctx(), 24);
            put32(frame.addr(16), f32_bits(123.0f));
            put32(frame.addr(20), f32_bits(p.z - 4.0f));
            run_at(sym::battle_core::point_beside_target);
        }
        ASSERT_EQ(points_->count(), 1u);
        EXPECT_EQ(points_->call().a[1], kList);
        EXPECT_EQ(points_->call().a[2], kVictimAnim);
        EXPECT_EQ(points_->call().a[3], 1u);
        const Vec q = read_vec(kOut);
        EXPECT_EQ(q.x, p.x + c.r * 4.0f / 5.0f);
        EXPECT_EQ(q.y, p.y);
        EXPECT_EQ(q.z, p.z - c.r * 3.0f / 5.0f);
        fresh();
    }
}

// With the reference straight above part 1 there is no side to go to: the
// part's own position, not a division by zero.
TEST_F(EnergyTest, PointBesideTargetAtZeroDistanceIsThePartItself) {
    const Vec p = point(kVictimAnim, 1);
    args({kOut, kVictim, kList, f32_bits(p.x)});
    game::GuestFrame frame(ctx(), 24);
    put32(frame.addr(16), f32_bits(-50.0f));
    put32(frame.addr(20), f32_bits(p.z));
    run_at(sym::battle_core::point_beside_target);
    const Vec q = read_vec(kOut);
    EXPECT_EQ(q.x, p.x);
    EXPECT_EQ(q.y, p.y);
    EXPECT_EQ(q.z, p.z);
}

TEST_F(EnergyTest, ControllerSpawnAimsAtTheVictimsAttachmentOrBesideIt) {
    for (uint8_t connects : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "connects " << int(connects));
        fresh();
        put8(sym::combatant_a + cr::kHitMark, connects);
        put8(sym::combatant_a + cr::kHitEvent, 1);
        put16(kController + 0x3C, 9);
        put16(kFrameCounter, 0);
        put32(sym::battle_core::core_effect_process, 0x80306000);
        game::GuestFrame frame(ctx(), 24);
        put32(frame.addr(16), f32_bits(30.0f));
        put32(frame.addr(20), 3);
        args({kAttacker, kList, f32_bits(1000.0f + 10.0f), f32_bits(20.0f)});
        run_at(sym::battle_core::energy_controller_spawn);
        EXPECT_EQ(v0(), kController);
        ASSERT_EQ(create_->count(), 1u);
        EXPECT_EQ(create_->call().a[0], kAttacker);
        EXPECT_EQ(create_->call().a[1], sym::battle_core::energy_controller_descriptor);
        EXPECT_EQ(get32(sym::battle_core::core_effect_process), kController);
        EXPECT_EQ(get8(kController + 0x40), 3);
        EXPECT_EQ(getf(kController + 0x6C), 1010.0f);
        EXPECT_EQ(getf(kController + 0x70), 20.0f);
        EXPECT_EQ(getf(kController + 0x74), 30.0f);
        EXPECT_EQ(listed(), (std::vector<uint32_t>{kVictim, kAttacker}));
        ASSERT_EQ(points_->count(), 1u);
        EXPECT_EQ(points_->call().a[2], kVictimAnim);
        const Vec t = read_vec(kController + kTarget);
        if (connects) {
            EXPECT_EQ(points_->call().a[0], kController + kTarget);
            EXPECT_EQ(points_->call().a[3], 26u);
        } else {
            // Beside part 1 (1010, 2, 997), the reference straight along z: 5 units along x.
            EXPECT_EQ(points_->call().a[3], 1u);
            EXPECT_EQ(t.x, 1010.0f + 5.0f);
            EXPECT_EQ(t.z, 997.0f);
        }
        EXPECT_EQ(get32(kController + 0x8C), kAttacker);
        EXPECT_EQ(get32(kController + 0x90), kVictim);
        EXPECT_EQ(get16(kController + 0x3C), 0);
        EXPECT_EQ(get8(kController + 0x7C), connects);
        EXPECT_EQ(get8(sym::combatant_a + cr::kHitEvent), 0);
    }
}

TEST_F(EnergyTest, ControllerSpawnWithoutAProcessWritesNothingElse) {
    create_->returns(0);
    put32(sym::battle_core::core_effect_process, 0x80306000);
    const auto before = snapshot();
    args({kVictim, kList, 0, 0});
    run_at(sym::battle_core::energy_controller_spawn);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(get32(sym::battle_core::core_effect_process), 0u);
    EXPECT_EQ(list_->count(), 0u);
    expect_only_changed(before, {{sym::battle_core::core_effect_process, sym::battle_core::core_effect_process + 4}});
}

TEST_F(EnergyTest, SpawnersAnchorAtPointsOfTheAttacker) {
    // Side B strikes: its record gives the level, side A is the victim.
    struct Case {
        uint32_t fn;
        uint8_t state, move;
        std::vector<uint32_t> points;
        uint32_t level;
    };
    const Case cases[] = {
        {sym::battle_core::energy_spawn_at_point29, 12, 27, {29}, 3},
        {sym::battle_core::energy_spawn_at_point29, 19, 6, {29}, 2},
        {sym::battle_core::energy_spawn_points_12_9, 12, 27, {12, 9}, 0},  // by code: 27 is none
        {sym::battle_core::energy_spawn_points_6_32, 19, 1, {6, 32}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fn " << std::hex << c.fn);
        fresh();
        put8(sym::combatant_b + cr::kActionState, c.state);
        put8(sym::combatant_b + cr::kMoveIndex, c.move);
        auto& spawn = fake(sym::battle_core::energy_controller_spawn).records_stack(2).returns(kController);
        EXPECT_EQ(call(c.fn, {kVictim, kList}), kController);
        ASSERT_EQ(points_->count(), c.points.size());
        for (size_t i = 0; i < c.points.size(); i++) {
            EXPECT_EQ(points_->call(i).a[1], kList);
            EXPECT_EQ(points_->call(i).a[2], kVictimAnim);
            EXPECT_EQ(points_->call(i).a[3], c.points[i]);
        }
        Vec want = point(kVictimAnim, c.points[0]);
        if (c.points.size() == 2) {
            const Vec q = point(kVictimAnim, c.points[1]);
            want = {(want.x + q.x) / 2.0f, (want.y + q.y) / 2.0f, (want.z + q.z) / 2.0f};
        }
        ASSERT_EQ(spawn.count(), 1u);
        const auto& s = spawn.call();
        EXPECT_EQ(s.a[0], kVictim);
        EXPECT_EQ(s.a[1], kList);
        EXPECT_EQ(bits_f32(s.a[2]), want.x);
        EXPECT_EQ(bits_f32(s.a[3]), want.y);
        EXPECT_EQ(bits_f32(s.stack[0]), want.z);
        EXPECT_EQ(s.stack[1], c.level);
    }
}

TEST_F(EnergyTest, DirectorSpawnUnderTheVictim) {
    create_->returns(kDirector);
    put8(sym::combatant_a + cr::kMoveIndex, 23);
    put8(sym::combatant_a + cr::kHitMark, 1);
    put16(kAttacker + 0x44, 0x1234);
    for (uint32_t o : {0x46u, kEnded, kSpawned}) put16(kDirector + o, 0x5555);
    put8(kDirector + 0x31, 2);
    EXPECT_EQ(call(sym::battle_core::hit_effect_director_spawn, {kAttacker, 0x102}), kDirector);
    EXPECT_EQ(create_->call().a[0], kVictim);
    EXPECT_EQ(create_->call().a[1], sym::battle_core::hit_effect_director_descriptor);
    EXPECT_EQ(get32(sym::battle_core::hit_effect_director_ptr), kDirector);
    EXPECT_EQ(get8(kDirector + 0x30), 23);
    EXPECT_EQ(get8(kDirector + 0x40), 2);
    EXPECT_EQ(get8(kDirector + 0x7C), 1);
    EXPECT_EQ(get32(kDirector + 0x8C), kVictim);
    EXPECT_EQ(get32(kDirector + 0x90), kAttacker);
    for (uint32_t o : {0x46u, kEnded, kSpawned}) EXPECT_EQ(get16(kDirector + o), 0);
    EXPECT_EQ(get8(kDirector + 0x31), 0);
    EXPECT_EQ(get16(kAttacker + 0x44), 0);

    fresh();
    create_->returns(0);
    put32(sym::battle_core::hit_effect_director_ptr, kDirector);
    put16(kAttacker + 0x44, 0x1234);
    const auto before = snapshot();
    EXPECT_EQ(call(sym::battle_core::hit_effect_director_spawn, {kAttacker, 1}), 0u);
    EXPECT_EQ(get32(sym::battle_core::hit_effect_director_ptr), 0u);
    expect_only_changed(before,
                        {{sym::battle_core::hit_effect_director_ptr, sym::battle_core::hit_effect_director_ptr + 4}});
}

TEST_F(EnergyTest, ControllerColoursByLevel) {
    struct Case {
        uint8_t level;
        std::vector<uint8_t> colours;
    };
    const Case cases[] = {
        {1, {255, 255, 255, 255, 255, 0, 0, 0}},     {2, {255, 255, 255, 255, 0, 160, 255, 0}},
        {3, {255, 255, 255, 255, 77, 115, 165, 0}},  {4, {255, 255, 255, 255, 255, 160, 0, 0}},
        {0, {255, 160, 255, 255, 190, 0, 255, 0}},   {5, {255, 160, 255, 255, 190, 0, 255, 0}},
        {200, {255, 160, 255, 255, 190, 0, 255, 0}},
    };
    for (const Case& c : cases) {
        put8(kController + 0x40, c.level);
        put32(kController + 0x34, 0x11111111);
        put32(kController + 0x38, 0x11111111);
        call(sym::battle_core::func_8035A938_1315608, {kController});
        EXPECT_EQ(get_bytes(kController + 0x34, 8), c.colours) << "level " << int(c.level);
    }
}

TEST_F(EnergyTest, ControllerStartFlashesUnlessKind328) {
    for (uint16_t kind : {uint16_t{7}, uint16_t{328}}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        fresh();
        put16(kAttacker + 0x36, kind);
        put8(kController + 0x40, 2);
        put16(kController + kEnded, 0x8003);
        put8(kController + 0x7D, 1);
        const Vec o{1.0f, 2.0f, 3.0f};
        putf(kController + 0x6C, o.x);
        putf(kController + 0x70, o.y);
        putf(kController + 0x74, o.z);
        run_handler(kController, sym::battle_core::energy_controller_start);
        const std::vector<uint32_t> colours{255, 255, 255, 0, 160, 255};
        size_t i = 0;
        if (kind != 328) expect_spawn(i++, {13, 255, 1, 24, 1.0f, 5}, o, colours);
        expect_spawn(i++, {27, 255, 1, 10, 2.0f, 5}, o, colours);
        EXPECT_EQ(spawn_->count(), i);
        EXPECT_EQ(get16(kController + kEnded), 0);
        EXPECT_EQ(get8(kController + 0x7D), 0);
        EXPECT_EQ(handed_to(), sym::battle_core::energy_controller_wait);
    }
}

TEST_F(EnergyTest, ControllerWaitsForTheOutcome) {
    run_handler(kController, sym::battle_core::energy_controller_wait);
    EXPECT_EQ(goto_->count(), 0u);

    // A miss: straight to following, nothing else.
    put8(kController + 0x7D, 1);
    const auto before = snapshot();
    run_handler(kController, sym::battle_core::energy_controller_wait);
    EXPECT_EQ(handed_to(), sym::battle_core::energy_controller_follow);
    EXPECT_EQ(spawn_->count(), 0u);
    EXPECT_EQ(hit_->count(), 0u);
    expect_only_changed(before, {});
}

TEST_F(EnergyTest, ConnectingStrikeStartsOrRetriggersTheDirector) {
    struct Case {
        uint16_t kind;
        bool director;
    };
    for (const Case c : {Case{7, false}, Case{7, true}, Case{328, false}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " director " << c.director);
        fresh();
        put16(kAttacker + 0x36, c.kind);
        put8(kController + 0x40, 4);
        put8(kController + 0x7C, 1);
        put8(kController + 0x7D, 1);
        put8(kController + 0x34, 9);
        put8(kController + 0x35, 8);
        put8(kController + 0x36, 7);
        put8(kController + 0x38, 6);
        put8(kController + 0x39, 5);
        put8(kController + 0x3A, 4);
        const Vec t{11.0f, 12.0f, 13.0f};
        putf(kController + kTarget, t.x);
        putf(kController + kTarget + 4, t.y);
        putf(kController + kTarget + 8, t.z);
        if (c.director) put32(sym::battle_core::hit_effect_director_ptr, kDirector);
        auto& director = fake(sym::battle_core::hit_effect_director_spawn);
        run_handler(kController, sym::battle_core::energy_controller_wait);
        EXPECT_EQ(get8(sym::combatant_a + cr::kHitEvent), 1);
        if (c.director) {
            EXPECT_EQ(director.count(), 0u);
            EXPECT_EQ(get8(kDirector + 0x31), 1);
        } else {
            ASSERT_EQ(director.count(), 1u);
            EXPECT_EQ(director.call().a[0], kAttacker);
            EXPECT_EQ(director.call().a[1], 4u);
        }
        ASSERT_EQ(hit_->count(), 1u);
        EXPECT_EQ(hit_->call().a[0], kController);
        const std::vector<uint32_t> colours{9, 8, 7, 6, 5, 4};
        ASSERT_EQ(spawn_->count(), 3u);
        expect_spawn(0, {17, 192, 10, 40, 3.0f, 1}, t, colours);
        if (c.kind == 328) {
            expect_spawn(1, {31, 255, 1, 24, 4.0f, 5}, t, colours);
            expect_spawn(2, {32, 255, 1, 30, 5.0f, 1}, t, colours);
        } else {
            expect_spawn(1, {29, 255, 1, 24, 6.0f, 5}, t, colours);
            expect_spawn(2, {30, 255, 1, 30, 7.0f, 1}, t, colours);
        }
        EXPECT_EQ(handed_to(), sym::battle_core::energy_controller_follow);
    }
}

TEST_F(EnergyTest, MissedStrikeFollowsBesideTheVictimUntilItsEffectsEnd) {
    putf(kController + 0x6C, 1010.0f);
    putf(kController + 0x70, 0.0f);
    putf(kController + 0x74, 997.0f + 4.0f);
    put32(kController + 0x90, kVictim);
    put16(kController + kSpawned, 2);
    put16(kController + kEnded, 1);
    put32(sym::battle_core::core_effect_process, kController);
    for (uint16_t frame : {0, 1}) {
        put16(kFrameCounter, frame);
        run_handler(kController, sym::battle_core::energy_controller_follow);
        EXPECT_EQ(getf(kController + kTarget), frame ? 1010.0f + 5.0f : 1010.0f - 5.0f);
        EXPECT_EQ(getf(kController + kTarget + 8), 997.0f);
    }
    EXPECT_EQ(listed(), (std::vector<uint32_t>{kVictim, kController, kVictim, kController}));
    EXPECT_EQ(destroy_->count(), 0u);

    put16(kController + kEnded, 2);
    run_handler(kController, sym::battle_core::energy_controller_follow);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kController);
    EXPECT_EQ(get32(sym::battle_core::core_effect_process), 0u);
}

TEST_F(EnergyTest, ConnectedControllerWaitsAndKeepsAnotherCoreProcess) {
    put8(kController + 0x7C, 1);
    put16(kController + kSpawned, 3);
    put16(kController + kEnded, 2);
    put32(sym::battle_core::core_effect_process, 0x80306000);
    const auto before = snapshot();
    run_handler(kController, sym::battle_core::energy_controller_follow);
    EXPECT_EQ(list_->count(), 0u);
    EXPECT_EQ(points_->count(), 0u);
    expect_only_changed(before, {});

    put16(kController + kEnded, 4);
    run_handler(kController, sym::battle_core::energy_controller_follow);
    EXPECT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(get32(sym::battle_core::core_effect_process), 0x80306000u);
}

// A failed spawn counts as one that ended: the controller still goes.
TEST_F(EnergyTest, ControllerWithFailedSpawnsStillEnds) {
    spawn_result_ = 0;
    run_handler(kController, sym::battle_core::energy_controller_start);
    EXPECT_EQ(get16(kController + kSpawned), 2);
    EXPECT_EQ(get16(kController + kEnded), 2);
    run_handler(kController, sym::battle_core::energy_controller_follow);
    EXPECT_EQ(destroy_->count(), 1u);
}

TEST_F(EnergyTest, DirectorStartsTheLevelsReleaseAfterTenShownFrames) {
    struct Case {
        uint8_t level;
        uint32_t sound, next;
    };
    const Case cases[] = {
        {1, 261, sym::battle_core::hit_burst_level1}, {2, 262, sym::battle_core::hit_burst_level2},
        {3, 264, sym::battle_core::hit_burst_level3}, {4, 265, sym::battle_core::hit_burst_level4},
        {0, 263, sym::battle_core::hit_burst_level0}, {9, 263, sym::battle_core::hit_burst_level0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << int(c.level));
        fresh();
        put8(kDirector + 0x40, c.level);
        put16(kDirector + 0x3C, 77);
        // Frames without a reaction class are not counted.
        run_handler(kDirector, sym::battle_core::func_8035B0E0_1315DB0);
        EXPECT_EQ(get16(kDirector + 0x46), 0);
        put8(sym::combatant_b + cr::kKnockOutMark, 2);
        for (int i = 0; i < 9; i++) run_handler(kDirector, sym::battle_core::func_8035B0E0_1315DB0);
        EXPECT_EQ(get16(kDirector + 0x46), 9);
        EXPECT_EQ(goto_->count(), 0u);
        run_handler(kDirector, sym::battle_core::func_8035B0E0_1315DB0);
        ASSERT_EQ(sound_->count(), 1u);
        EXPECT_EQ(sound_->call().a[0], c.sound);
        EXPECT_EQ(handed_to(), c.next);
        EXPECT_EQ(get16(kDirector + 0x3C), c.level == 4 ? 0 : 77);
        EXPECT_EQ(get8(kDirector + 0x40), c.level);
    }
}

TEST_F(EnergyTest, DirectorHeldBackByReactionSixKeepsCounting) {
    put8(kDirector + 0x40, 1);
    put8(sym::combatant_b + cr::kKnockOutMark, 6);
    for (int i = 0; i < 12; i++) run_handler(kDirector, sym::battle_core::func_8035B0E0_1315DB0);
    EXPECT_EQ(get16(kDirector + 0x46), 12);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(sound_->count(), 0u);
    put8(sym::combatant_b + cr::kKnockOutMark, 1);
    run_handler(kDirector, sym::battle_core::func_8035B0E0_1315DB0);
    EXPECT_EQ(handed_to(), sym::battle_core::hit_burst_level1);
}

}  // namespace
