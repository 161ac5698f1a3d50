// The technique effect process: the wait for technique-go and the dispatch by
// move, each move's effects with their colours, sizes, lifetimes and sounds,
// the second stages of moves 19 and 35-37, the end waits with their biases,
// and a spawn that gives no effect counting as an effect that ended.
#include <gtest/gtest.h>

#include <vector>

#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using dirura::bits_f32;
namespace cr = game::combatant;

constexpr uint32_t kFighter = 0x80300000, kAnim = 0x80300100, kObject = 0x80300200, kModel = 0x80300300;
constexpr uint32_t kSelf = 0x80301000;   // the technique effect process
constexpr uint32_t kOther = 0x80302000;  // another process the core kept last
constexpr uint32_t kEffect = 0x80303000;
constexpr uint32_t kList = 0x8030F000;
constexpr uint32_t kTechniqueGo = sym::game_state + 0x1035;
constexpr uint32_t kEnded = 0x4C, kSpawned = 0x4E;
constexpr uint32_t kModel285 = 285;

// One recorded spawn: the function and its argument words.
struct Spawned {
    uint32_t fn;
    std::vector<uint32_t> w;
};

// The short spawns' colour bytes, element count, lifetime, scale and flags.
struct Short {
    uint32_t fn, type;
    std::vector<uint32_t> colours;
    uint32_t elements, lifetime;
    float scale;
    uint32_t flags;
};

class TechniqueEffectTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(cr::kLivePtr, kFighter);
        put32(kFighter + 0x24, kObject);
        put32(kObject + 0x2C, kModel);
        put32(kFighter + 0x5C, kAnim);
        put32(kSelf + 0x0C, kFighter);
        put32(sym::battle_core::core_effect_process, kSelf);
        putf(kModel + 0x04, 10.0f);
        putf(kModel + 0x08, 20.0f);
        putf(kModel + 0x0C, 30.0f);
        put16(kModel + 0x12, 0x0400);
        put16(kAnim + 0x0E, 77);
        putf(sym::battle_core::tech_effect_size_m13_14, 1.25f);
        putf(sym::battle_core::tech_effect_size_default, 1.5f);
        putf(sym::battle_core::tech_effect_size_m33_34, 1.75f);
        putd(sym::battle_core::tech_effect_m19_box_factor, 0.0625);
        putf(sym::battle_core::tech_effect_size_m19_second, 2.25f);
        putf(sym::battle_core::tech_effect_size_burst9, 2.5f);
        putf(sym::battle_core::tech_effect_size_burst10, 2.75f);
        for (uint32_t fn :
             {sym::common::effect_spawn, sym::common::effect_spawn_at, sym::common::effect_spawn_at_ext}) {
            fake(fn).does([this, fn](uint8_t*, MipsContext* c) {
                Spawned s{fn, {}};
                const uint32_t sp = static_cast<uint32_t>(c->r29);
                for (unsigned i = 0; i < 28; i++)
                    s.w.push_back(i < 4 ? static_cast<uint32_t>(c->gprs()[4 + i]) : get32(sp + 4 * i));
                spawns_.push_back(s);
                c->r2 = static_cast<int32_t>(spawn_result_);
                // The effect system counts a spawned effect in its owner.
                if (spawn_result_ != 0) put16(s.w[0] + kSpawned, get16(s.w[0] + kSpawned) + 1);
            });
        }
        sound_ = &fake(sym::sound_play);
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
        box_ =
            &fake(sym::battle::battle_contact_box_from_corners).records_stack(4).does([this](uint8_t*, MipsContext* c) {
                const uint32_t out = static_cast<uint32_t>(c->r5);
                putf(out + 8, box_half_x_);
                putf(out + 12, box_half_z_);
            });
        fake(sym::angle_cos).returns_f(0.5f);
        fake(sym::angle_sin).returns_f(-0.25f);
    }

    void fresh() {
        TearDown();
        spawns_.clear();
        spawn_result_ = kEffect;
        SetUp();
    }

    void expect_short(size_t i, const Short& s) {
        ASSERT_GT(spawns_.size(), i);
        const Spawned& c = spawns_[i];
        EXPECT_EQ(c.fn, s.fn);
        EXPECT_EQ(c.w[0], kSelf);
        EXPECT_EQ(c.w[1], s.type);
        for (unsigned k = 0; k < 8; k++) EXPECT_EQ(c.w[5 + k], s.colours[k]) << "colour byte " << k;
        EXPECT_EQ(c.w[13], s.elements);
        EXPECT_EQ(c.w[14], s.lifetime);
        EXPECT_EQ(bits_f32(c.w[15]), s.scale);
        EXPECT_EQ(c.w[16], s.flags);
    }
    void expect_position(size_t i, float x, float y, float z) {
        ASSERT_GT(spawns_.size(), i);
        EXPECT_EQ(bits_f32(spawns_[i].w[2]), x);
        EXPECT_EQ(bits_f32(spawns_[i].w[3]), y);
        EXPECT_EQ(bits_f32(spawns_[i].w[4]), z);
    }
    uint32_t handed_to() const { return goto_->count() ? goto_->calls().back().a[1] : 0; }
    std::vector<uint32_t> sounds() const {
        std::vector<uint32_t> out;
        for (const auto& c : sound_->calls()) out.push_back(c.a[0]);
        return out;
    }
    void set_origin(float x, float y, float z) {
        putf(kSelf + 0x6C, x);
        putf(kSelf + 0x70, y);
        putf(kSelf + 0x74, z);
    }
    void set_counts(uint16_t ended, uint16_t spawned) {
        put16(kSelf + kEnded, ended);
        put16(kSelf + kSpawned, spawned);
    }
    void run_handler(uint32_t h) {
        args({kSelf, kList});
        run_at(h);
    }

    std::vector<Spawned> spawns_;
    uint32_t spawn_result_ = kEffect;
    float box_half_x_ = 0, box_half_z_ = 0;
    testkit::Fake *sound_, *goto_, *destroy_, *box_;
};

TEST_F(TechniqueEffectTest, WaitsForTechniqueGoHoldingTheCounterAtZero) {
    for (uint8_t go : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "technique-go " << int(go));
        fresh();
        put8(kTechniqueGo, go);
        put16(kSelf + kEnded, 7);
        const auto before = snapshot();
        run_handler(sym::battle_core::func_80358820_13134F0);
        EXPECT_EQ(get16(kSelf + kEnded), 0);
        EXPECT_EQ(goto_->count(), 0u);
        expect_only_changed(before, {{kSelf + kEnded, kSelf + kEnded + 2}});
    }
}

TEST_F(TechniqueEffectTest, RecordsTheFighterAndDispatchesByMove) {
    struct Case {
        uint8_t move;
        uint32_t next;
    };
    const Case cases[] = {
        {13, sym::battle_core::tech_effect_m13_14},  {14, sym::battle_core::tech_effect_m13_14},
        {15, sym::battle_core::tech_effect_default}, {16, sym::battle_core::tech_effect_default},
        {0, sym::battle_core::tech_effect_default},  {19, sym::battle_core::tech_effect_m19},
        {33, sym::battle_core::tech_effect_m33_34},  {34, sym::battle_core::tech_effect_m33_34},
        {35, sym::battle_core::tech_effect_m35_37},  {36, sym::battle_core::tech_effect_m35_37},
        {37, sym::battle_core::tech_effect_m35_37},  {38, sym::battle_core::tech_effect_default},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << int(c.move));
        fresh();
        put8(kTechniqueGo, 1);
        put8(kSelf + 0x30, c.move);
        put8(sym::combatant_b + cr::kHitMark, 3);  // the opponent's connect byte
        put8(sym::combatant_a + cr::kHitMark, 9);
        run_handler(sym::battle_core::func_80358820_13134F0);
        ASSERT_EQ(goto_->count(), 1u);
        EXPECT_EQ(goto_->call().a[0], kSelf);
        EXPECT_EQ(handed_to(), c.next);
        EXPECT_EQ(getf(kSelf + 0x6C), 10.0f);
        EXPECT_EQ(getf(kSelf + 0x70), 20.0f);
        EXPECT_EQ(getf(kSelf + 0x74), 30.0f);
        EXPECT_EQ(get16(kSelf + 0x78), 0x0400);
        EXPECT_EQ(get16(kSelf + 0x7A), 77);
        EXPECT_EQ(get32(kSelf + 0x8C), kFighter);
        EXPECT_EQ(get8(kSelf + 0x7C), 3);
    }
}

TEST_F(TechniqueEffectTest, TheCoresLastProcessGivesTheMoveAndTakesTheCounter) {
    put32(sym::battle_core::core_effect_process, kOther);
    put8(kOther + 0x30, 19);
    put8(kSelf + 0x30, 13);
    put16(kOther + kEnded, 5);
    put8(kTechniqueGo, 1);
    run_handler(sym::battle_core::func_80358820_13134F0);
    EXPECT_EQ(get16(kOther + kEnded), 0);
    EXPECT_EQ(handed_to(), sym::battle_core::tech_effect_m19);
}

TEST_F(TechniqueEffectTest, FirstStageEffectsOfMoves13To15And33To34) {
    struct Case {
        uint32_t handler;
        uint8_t move;
        Short spawn;
        uint32_t sound, next;
    };
    const uint32_t at = sym::common::effect_spawn_at, ext = sym::common::effect_spawn_at_ext;
    const Case cases[] = {
        {sym::battle_core::tech_effect_m13_14,
         13,
         {ext, 4, {0, 208, 255, 255, 0, 208, 255, 0}, 7, 10, 1.25f, 12},
         272,
         sym::battle_core::tech_effect_end_wait1},
        {sym::battle_core::tech_effect_m13_14,
         14,
         {ext, 4, {0, 255, 64, 255, 0, 255, 64, 0}, 7, 10, 1.25f, 12},
         272,
         sym::battle_core::tech_effect_end_wait1},
        {sym::battle_core::tech_effect_default,
         15,
         {ext, 5, {255, 215, 0, 160, 255, 255, 255, 32}, 6, 60, 1.5f, 12},
         273,
         sym::battle_core::tech_effect_end_wait1},
        {sym::battle_core::tech_effect_m33_34,
         33,
         {at, 2, {255, 0, 0, 255, 255, 0, 0, 0}, 30, 90, 1.75f, 9},
         266,
         sym::battle_core::func_80358C2C_13138FC},
        {sym::battle_core::tech_effect_m33_34,
         34,
         {at, 2, {255, 96, 0, 255, 255, 96, 0, 0}, 30, 90, 1.75f, 9},
         266,
         sym::battle_core::func_80358C2C_13138FC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << int(c.move));
        fresh();
        put8(kSelf + 0x30, c.move);
        set_origin(1.0f, 2.0f, 3.0f);
        run_handler(c.handler);
        ASSERT_EQ(spawns_.size(), 1u);
        expect_short(0, c.spawn);
        expect_position(0, 1.0f, 2.0f, 3.0f);
        EXPECT_EQ(sounds(), std::vector<uint32_t>{c.sound});
        EXPECT_EQ(get16(kSelf + kEnded), 1);
        EXPECT_EQ(get16(kSelf + kSpawned), 1);
        EXPECT_EQ(handed_to(), c.next);
    }
}

TEST_F(TechniqueEffectTest, Move19PillarCountFollowsStanceOrAnimationTime) {
    struct Case {
        uint16_t model;
        uint32_t flags;
        uint8_t special;
        float time;
        uint32_t n;
    };
    const Case cases[] = {
        {77, 0x00080000, 0, 30.0f, 2},  // a stance class
        {77, 0x00100000, 0, 30.0f, 2},
        {77, 0, 0, 14.9f, 4},             // trunc(14.9 / 3)
        {77, 0, 0, 2.9f, 1},              // a count of 0 becomes 1
        {77, 0, 0, 780.0f, 4},            // 260 keeps its low byte
        {285, 0x00180000, 0, 30.0f, 5},   // kind 285 ignores the stance class
        {285, 0x00000008, 2, 30.0f, 10},  // ... but follows the time in its special stance
        {285, 0x00000008, 2, 1.0f, 0},    // with no lower limit
        {285, 0x00000008, 1, 30.0f, 5},
        {285, 0, 2, 30.0f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " flags " << std::hex << c.flags << " time "
                                        << c.time);
        fresh();
        put16(kSelf + 0x7A, c.model);
        put32(sym::combatant_a + cr::kFlags, c.flags);
        put8(sym::combatant_a + 0x390, c.special);
        putf(kAnim + 0x50, c.time);
        run_handler(sym::battle_core::tech_effect_m19);
        ASSERT_EQ(spawns_.size(), 1u);
        EXPECT_EQ(spawns_[0].w[21], c.n);
        EXPECT_EQ(spawns_[0].w[22], 10 * c.n + 40);
    }
}

TEST_F(TechniqueEffectTest, Move19PillarSizeColoursAndNextByConnect) {
    for (uint8_t connects : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "connects " << int(connects));
        fresh();
        set_origin(4.0f, 5.0f, 6.0f);
        put8(kSelf + 0x7C, connects);
        for (uint32_t i = 0; i < 6; i++) putf(kAnim + 0xC8 + 4 * i, 100.0f + i);
        box_half_x_ = 24.0f;
        box_half_z_ = 40.0f;
        run_handler(sym::battle_core::tech_effect_m19);
        ASSERT_EQ(box_->count(), 1u);
        const auto& b = box_->call();
        EXPECT_EQ(b.a[0], kFighter);
        EXPECT_EQ(bits_f32(b.a[2]), 100.0f);
        EXPECT_EQ(bits_f32(b.a[3]), 101.0f);
        for (unsigned i = 0; i < 4; i++) EXPECT_EQ(bits_f32(b.stack[i]), 102.0f + i);

        ASSERT_EQ(spawns_.size(), 1u);
        const Spawned& s = spawns_[0];
        EXPECT_EQ(s.fn, sym::common::effect_spawn);
        EXPECT_EQ(s.w[0], kSelf);
        EXPECT_EQ(s.w[1], 11u);
        expect_position(0, 4.0f, 5.0f, 6.0f);
        const std::vector<uint32_t> colours(s.w.begin() + 5, s.w.begin() + 21);
        EXPECT_EQ(colours,
                  (std::vector<uint32_t>{112, 255, 255, 0, 112, 255, 255, 192, 0, 160, 255, 0, 0, 160, 255, 0}));
        for (unsigned k = 23; k < 26; k++) EXPECT_EQ(bits_f32(s.w[k]), 3.5f);  // 40 x 0.0625 + 1
        EXPECT_EQ(bits_f32(s.w[26]), connects ? 1.0f : 0.0f);
        EXPECT_EQ(s.w[27], 12u);
        EXPECT_EQ(sounds(), std::vector<uint32_t>{269});
        EXPECT_EQ(get16(kSelf + kEnded), 1);
        EXPECT_EQ(handed_to(),
                  connects ? sym::battle_core::tech_effect_end_wait3 : sym::battle_core::tech_effect_m19_second);
    }
}

TEST_F(TechniqueEffectTest, Move19SecondWaitsAboveTwoAndMovesAlongTheYawFor285) {
    set_origin(4.0f, 5.0f, 6.0f);
    put16(kSelf + 0x78, 0x0123);
    put16(kSelf + kEnded, 2);
    run_handler(sym::battle_core::tech_effect_m19_second);
    EXPECT_TRUE(spawns_.empty());
    EXPECT_EQ(goto_->count(), 0u);

    for (uint16_t model : {uint16_t{77}, uint16_t{kModel285}}) {
        SCOPED_TRACE(testing::Message() << "model " << model);
        fresh();
        set_origin(4.0f, 5.0f, 6.0f);
        put16(kSelf + 0x78, 0x0123);
        put16(kSelf + 0x7A, model);
        put16(kSelf + kEnded, 3);
        run_handler(sym::battle_core::tech_effect_m19_second);
        ASSERT_EQ(spawns_.size(), 1u);
        expect_short(0, {sym::common::effect_spawn_at, 12, {48, 128, 160, 255, 48, 128, 160, 0}, 20, 20, 2.25f, 9});
        if (model == kModel285) {
            expect_position(0, 4.5f, 5.0f, 5.75f);
        } else {
            expect_position(0, 4.0f, 5.0f, 6.0f);
        }
        EXPECT_TRUE(sounds().empty());
        EXPECT_EQ(get16(kSelf + kEnded), 3);  // left alone
        EXPECT_EQ(handed_to(), sym::battle_core::func_80359194_1313E64);
    }
}

TEST_F(TechniqueEffectTest, ColouredHoldBurstByMoveAndConnect) {
    struct Case {
        uint8_t move, connects;
        uint8_t r, g, b;
    };
    const Case cases[] = {
        {35, 1, 255, 64, 0}, {36, 1, 0, 128, 255}, {37, 1, 255, 255, 0}, {35, 0, 255, 64, 0}, {37, 0, 255, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << int(c.move) << " connects " << int(c.connects));
        fresh();
        put8(kSelf + 0x30, c.move);
        put8(kSelf + 0x7C, c.connects);
        for (uint32_t i = 0; i < 6; i++) putf(kAnim + 0xB0 + 4 * i, 50.0f + i);
        box_half_x_ = 64.0f;
        box_half_z_ = -8.0f;
        run_handler(sym::battle_core::tech_effect_m35_37);
        ASSERT_EQ(box_->count(), 1u);
        EXPECT_EQ(bits_f32(box_->call().a[2]), 50.0f);
        EXPECT_EQ(get8(kSelf + 0x34), c.r);
        EXPECT_EQ(get8(kSelf + 0x35), c.g);
        EXPECT_EQ(get8(kSelf + 0x36), c.b);
        ASSERT_EQ(spawns_.size(), 1u);
        expect_short(0, {sym::common::effect_spawn_at,
                         8,
                         {c.r, c.g, c.b, 255, c.r, c.g, c.b, 0},
                         1,
                         c.connects ? 20u : 10u,
                         2.0f,  // 64 / 32
                         12});
        EXPECT_EQ(sounds(), std::vector<uint32_t>{267});
        if (c.connects) {
            EXPECT_EQ(get16(kSelf + kEnded), 1);
            EXPECT_EQ(get16(kSelf + kSpawned), 1);
            EXPECT_EQ(handed_to(), sym::battle_core::tech_effect_m35_37_second);
        } else {
            EXPECT_EQ(get16(kSelf + kEnded), 3);
            EXPECT_EQ(get16(kSelf + kSpawned), 3);
            EXPECT_EQ(handed_to(), sym::battle_core::tech_effect_end_wait2);
        }
    }
}

TEST_F(TechniqueEffectTest, ColouredHoldSecondBurstsAfterTheFirstPhaseEnds) {
    put8(kSelf + 0x34, 0);
    put8(kSelf + 0x35, 128);
    put8(kSelf + 0x36, 255);
    set_origin(7.0f, 8.0f, 9.0f);
    set_counts(1, 1);  // the own 1; the first burst still runs
    run_handler(sym::battle_core::tech_effect_m35_37_second);
    EXPECT_TRUE(spawns_.empty());
    EXPECT_EQ(goto_->count(), 0u);

    set_counts(2, 1);
    run_handler(sym::battle_core::tech_effect_m35_37_second);
    ASSERT_EQ(spawns_.size(), 2u);
    expect_short(0, {sym::common::effect_spawn_at, 9, {0, 128, 255, 255, 0, 128, 255, 0}, 20, 30, 2.5f, 9});
    expect_short(1, {sym::common::effect_spawn_at, 10, {0, 128, 255, 255, 0, 128, 255, 0}, 20, 30, 2.75f, 9});
    expect_position(1, 7.0f, 8.0f, 9.0f);
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(handed_to(), sym::battle_core::tech_effect_end_wait2);
}

// An effect owner ends when its end count reaches its spawn count plus the
// bias: 0x8000 plus the counts it added itself.
TEST_F(TechniqueEffectTest, EndWaitsRemoveTheProcessAtSpawnCountPlusBias) {
    struct Case {
        uint32_t handler;
        uint16_t own;
    };
    const Case cases[] = {
        {sym::battle_core::tech_effect_end_wait1, 1}, {sym::battle_core::func_80358C2C_13138FC, 1},
        {sym::battle_core::tech_effect_end_wait2, 2}, {sym::battle_core::tech_effect_end_wait3, 3},
        {sym::battle_core::func_80359194_1313E64, 3},
    };
    for (const Case& c : cases) {
        for (uint16_t spawned : {uint16_t{0}, uint16_t{4}}) {
            SCOPED_TRACE(testing::Message()
                         << "handler " << std::hex << c.handler << std::dec << " spawned " << spawned);
            fresh();
            const uint16_t done = static_cast<uint16_t>(0x8000 + spawned + c.own);
            set_counts(static_cast<uint16_t>(spawned + c.own + 5), spawned);  // no stop request
            run_handler(c.handler);
            set_counts(static_cast<uint16_t>(done - 1), spawned);
            run_handler(c.handler);
            EXPECT_EQ(destroy_->count(), 0u);
            set_counts(done, spawned);
            run_handler(c.handler);
            ASSERT_EQ(destroy_->count(), 1u);
            EXPECT_EQ(destroy_->call().a[0], kSelf);
        }
    }
}

TEST_F(TechniqueEffectTest, ThirdEndWaitReadsTheCoresCounterAgainstItsOwnSpawnCount) {
    put32(sym::battle_core::core_effect_process, kOther);
    set_counts(0x9000, 2);
    put16(kOther + kEnded, 0x8004);
    put16(kOther + kSpawned, 0);
    run_handler(sym::battle_core::tech_effect_end_wait3);
    EXPECT_EQ(destroy_->count(), 0u);
    put16(kOther + kEnded, 0x8005);
    run_handler(sym::battle_core::tech_effect_end_wait3);
    EXPECT_EQ(destroy_->count(), 1u);
}

// A spawn that gives no effect counts as an effect spawned and ended with all
// its phases: the hold states still see the pillar's first phase end and the
// process still reaches its end.
TEST_F(TechniqueEffectTest, FailedSpawnCountsAsEnded) {
    spawn_result_ = 0;
    run_handler(sym::battle_core::tech_effect_m19);
    EXPECT_EQ(get16(kSelf + kSpawned), 1);
    EXPECT_EQ(get16(kSelf + kEnded), 3);  // the own 1 and both phases of the pillar
    // The hold adds its count and sets the stop request.
    put16(kSelf + kEnded, get16(kSelf + kEnded) + 1 + 0x8000);
    run_handler(sym::battle_core::tech_effect_end_wait3);
    EXPECT_EQ(destroy_->count(), 1u);

    struct Case {
        uint32_t handler;
        uint8_t connects;
        uint16_t ended, spawned;
    };
    const Case cases[] = {
        {sym::battle_core::tech_effect_m13_14, 0, 2, 1},
        {sym::battle_core::tech_effect_m35_37, 1, 3, 1},  // both phases of the first burst
        {sym::battle_core::tech_effect_m35_37, 0, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "handler " << std::hex << c.handler);
        fresh();
        spawn_result_ = 0;
        put8(kSelf + 0x30, 35);
        put8(kSelf + 0x7C, c.connects);
        run_handler(c.handler);
        EXPECT_EQ(get16(kSelf + kEnded), c.ended);
        EXPECT_EQ(get16(kSelf + kSpawned), c.spawned);
    }

    // The second bursts of a connecting coloured hold: each failed one counts once.
    fresh();
    spawn_result_ = 0;
    set_counts(3, 1);
    run_handler(sym::battle_core::tech_effect_m35_37_second);
    EXPECT_EQ(get16(kSelf + kEnded), 5);
    EXPECT_EQ(get16(kSelf + kSpawned), 3);
    put16(kSelf + kEnded, get16(kSelf + kEnded) | 0x8000);
    run_handler(sym::battle_core::tech_effect_end_wait2);
    EXPECT_EQ(destroy_->count(), 1u);
}

}  // namespace
