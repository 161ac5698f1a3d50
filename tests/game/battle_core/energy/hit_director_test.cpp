// The hit effect director's release states, run frame by frame as the process
// system would run them: the bursts of each level (every row's parameters,
// where and on which frame), the triggers' answers and restarts, the rumbles,
// the level-4 wait's random draws, and the end state that destroys the
// director only with its stop request set and its effects all ended.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/kit.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

inline constexpr uint32_t kDirector = 0x80300000;
inline constexpr uint32_t kStruck = 0x80300200;
inline constexpr uint32_t kObject = 0x80300400, kModel = 0x80300500, kNode = 0x80300600;
inline constexpr uint32_t kEffect = 0x80310000;
inline constexpr float kX = 10.0f, kY = 20.0f, kZ = -30.0f;

// A burst as effect_spawn_at_ext2 receives it (argument words 1 and 5 on).
struct Row {
    uint32_t type;
    uint32_t c1[5], c2[5];
    uint32_t count, life, scale, flags;
};
// Scale i of the burst data: a distinct value per offset.
float scale_at(uint32_t offset) { return 1.0f + static_cast<float>(offset) / 4.0f; }

const Row kL0 = {35, {160, 64, 255, 255, 128}, {128, 160, 192, 255, 32}, 24, 50, 0x1C, 1};
const Row kL1a = {33, {255, 255, 64, 192, 0}, {255, 32, 0, 255, 0}, 32, 50, 0x00, 2};
const Row kL1b = {34, {255, 255, 64, 192, 0}, {255, 32, 0, 255, 0}, 10, 50, 0x04, 1};
const Row kL2a = {35, {255, 255, 255, 128, 0}, {128, 160, 192, 255, 0}, 10, 50, 0x08, 1};
const Row kL2b = {45, {255, 255, 255, 128, 0}, {128, 160, 192, 255, 0}, 1, 30, 0x0C, 4};
const Row kL2c = {36, {255, 255, 255, 255, 0}, {128, 160, 192, 255, 0}, 1, 40, 0x10, 4};
const Row kL2d = {12, {255, 255, 255, 255, 0}, {128, 160, 192, 255, 0}, 8, 28, 0x14, 1};
const Row kL2e = {38, {255, 255, 255, 255, 0}, {128, 160, 192, 255, 0}, 10, 30, 0x18, 4};
const Row kL3b = {42, {255, 255, 255, 255, 0}, {77, 115, 165, 255, 0}, 3, 50, 0x3C, 5};
const Row kL4a = {43, {255, 255, 0, 255, 0}, {255, 0, 0, 255, 0}, 12, 25, 0x44, 1};
const Row kL4b = {44, {255, 255, 0, 255, 0}, {255, 0, 0, 255, 0}, 1, 30, 0x48, 1};
const Row kL4c = {45, {255, 255, 0, 128, 0}, {255, 0, 0, 255, 0}, 1, 40, 0x4C, 4};

class HitDirectorTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kDirector + 0x0C, kStruck);
        put32(kStruck + 0x24, kObject);
        put32(kObject + 0x2C, kModel);
        put32(kStruck + 0x5C, kNode);
        putf(kModel + 0x04, kX);
        putf(kModel + 0x08, kY);
        putf(kModel + 0x0C, kZ);
        put32(sym::battle_core::hit_effect_director_ptr, kDirector);
        for (uint32_t o = 0; o <= 0x4C; o += 4) putf(sym::battle_core::hit_burst_scales + o, scale_at(o));
        putd(sym::battle_core::hit_burst_scales + 0x24, 0.5);   // the level-3 size factor
        putd(sym::battle_core::hit_burst_scales + 0x2C, 2.0);   // the smallest size kept
        putf(sym::battle_core::hit_burst_scales + 0x34, 2.5f);  // the size below it

        go = &fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + 0x1C, static_cast<uint32_t>(c->r5));
        });
        destroy = &fake(sym::process_destroy);
        sound = &fake(sym::sound_play);
        rumble = &fake(sym::battle::battle_actor_rumble_pulse);
        random = &fake(sym::random_below);
        ext2 = &fake(sym::common::effect_spawn_at_ext2).records_stack(15).returns(kEffect);
        full = &fake(sym::common::effect_spawn).records_stack(24).returns(kEffect);
        box = &fake(sym::battle::battle_contact_box_from_corners).records_stack(4);
        box->does([this](uint8_t*, MipsContext* c) {
            const uint32_t out = static_cast<uint32_t>(c->r5);
            putf(out, box_out[0]);
            putf(out + 4, box_out[1]);
            putf(out + 8, box_out[2]);
            putf(out + 12, box_out[3]);
        });
    }

    // Starts the director in a state and runs n frames of whatever state it is in.
    void start(uint32_t state) { put32(kDirector + 0x1C, state); }
    void frames(unsigned n) {
        for (unsigned i = 0; i < n; i++) {
            args({kDirector});
            run_at(get32(kDirector + 0x1C));
        }
    }
    uint32_t state() const { return get32(kDirector + 0x1C); }
    uint16_t counter() const { return get16(kDirector + 0x3E); }
    void trigger() { put8(kDirector + 0x31, 1); }

    // The ext2 bursts from call i on equal the rows, at the position.
    void expect_bursts(size_t first, std::initializer_list<const Row*> rows, float x, float y, float z) {
        ASSERT_GE(ext2->count(), first + rows.size());
        size_t i = first;
        for (const Row* r : rows) {
            const testkit::FakeCall& c = ext2->call(i++);
            SCOPED_TRACE(testing::Message() << "burst type " << r->type);
            EXPECT_EQ(c.a[0], kDirector);
            EXPECT_EQ(c.a[1], r->type);
            EXPECT_EQ(game::bits_f32(c.a[2]), x);
            EXPECT_EQ(game::bits_f32(c.a[3]), y);
            EXPECT_EQ(game::bits_f32(c.stack[0]), z);
            for (unsigned k = 0; k < 5; k++) {
                EXPECT_EQ(c.stack[1 + k], r->c1[k]) << "colour 1 byte " << k;
                EXPECT_EQ(c.stack[6 + k], r->c2[k]) << "colour 2 byte " << k;
            }
            EXPECT_EQ(c.stack[11], r->count);
            EXPECT_EQ(c.stack[12], r->life);
            EXPECT_EQ(game::bits_f32(c.stack[13]), scale_at(r->scale));
            EXPECT_EQ(c.stack[14], r->flags);
        }
    }
    void expect_rumble(size_t i, uint32_t length, uint32_t strength) {
        ASSERT_GT(rumble->count(), i);
        EXPECT_EQ(rumble->call(i).a[0], kDirector);
        EXPECT_EQ(rumble->call(i).a[1], length);
        EXPECT_EQ(rumble->call(i).a[2], strength);
    }

    float box_out[4] = {1.0f, -2.0f, 3.0f, 6.0f};
    testkit::Fake *go, *destroy, *sound, *rumble, *random, *ext2, *full, *box;
};

struct ShortLevel {
    uint32_t state;
    uint32_t sound, strength;
    std::vector<const Row*> rows;
};

TEST_F(HitDirectorTest, LevelsZeroAndOneBurstOnceThenEndAfterFiftyFrames) {
    const ShortLevel levels[] = {{sym::battle_core::hit_burst_level0, 263, 0, {&kL0}},
                                 {sym::battle_core::hit_burst_level1, 261, 2, {&kL1a, &kL1b}}};
    for (const ShortLevel& l : levels) {
        SCOPED_TRACE(l.sound);
        TearDown();
        SetUp();
        start(l.state);
        frames(1);
        ASSERT_EQ(ext2->count(), l.rows.size());
        for (size_t i = 0; i < l.rows.size(); i++) expect_bursts(i, {l.rows[i]}, kX, kY, kZ);
        EXPECT_EQ(rumble->count(), 0u);
        frames(49);
        EXPECT_EQ(state(), l.state);
        frames(1);  // the counter read 50 before this frame
        EXPECT_EQ(state(), sym::battle_core::hit_effect_director_end);
        EXPECT_EQ(ext2->count(), l.rows.size());

        // A trigger on the first frame: sound, answer, rumble, and no burst;
        // a later one only restarts the count.
        TearDown();
        SetUp();
        start(l.state);
        trigger();
        frames(1);
        EXPECT_EQ(ext2->count(), 0u);
        EXPECT_EQ(get8(kDirector + 0x31), 2);
        ASSERT_EQ(sound->count(), 1u);
        EXPECT_EQ(sound->call().a[0], l.sound);
        expect_rumble(0, 50, l.strength);
        EXPECT_EQ(counter(), 2);
        frames(30);
        trigger();
        frames(49);
        EXPECT_EQ(state(), l.state);
        frames(1);
        EXPECT_EQ(state(), sym::battle_core::hit_effect_director_end);
        EXPECT_EQ(ext2->count(), 0u);
    }
}

TEST_F(HitDirectorTest, LevelTwoBurstsOnItsSecondAndFifthFramesThenWaitsAndLingers) {
    start(sym::battle_core::hit_burst_level2);
    frames(1);
    EXPECT_EQ(ext2->count(), 0u);
    frames(1);
    expect_bursts(0, {&kL2a}, kX, kY, kZ);
    frames(2);
    EXPECT_EQ(ext2->count(), 1u);
    EXPECT_EQ(state(), sym::battle_core::hit_burst_level2);
    frames(1);
    expect_bursts(1, {&kL2b, &kL2c}, kX, kY, kZ);
    EXPECT_EQ(state(), sym::battle_core::hit_burst_level2_wait);
    EXPECT_EQ(counter(), 0);

    frames(20);
    EXPECT_EQ(ext2->count(), 3u);
    frames(1);
    expect_bursts(3, {&kL2d, &kL2e}, kX, kY, kZ);
    EXPECT_EQ(state(), sym::battle_core::hit_burst_level2_linger);
    frames(30);
    EXPECT_EQ(state(), sym::battle_core::hit_burst_level2_linger);
    frames(1);
    EXPECT_EQ(state(), sym::battle_core::hit_effect_director_end);
    EXPECT_EQ(rumble->count(), 0u);
}

TEST_F(HitDirectorTest, LevelTwoTriggerRestartsTheBursts) {
    start(sym::battle_core::hit_burst_level2);
    frames(5 + 7);
    trigger();
    frames(1);
    EXPECT_EQ(state(), sym::battle_core::hit_burst_level2);
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(get8(kDirector + 0x31), 2);
    ASSERT_EQ(sound->count(), 1u);
    EXPECT_EQ(sound->call().a[0], 262u);
    expect_rumble(0, 5, 7);
    frames(5);
    expect_bursts(3, {&kL2a, &kL2b, &kL2c}, kX, kY, kZ);
    EXPECT_EQ(state(), sym::battle_core::hit_burst_level2_wait);
}

TEST_F(HitDirectorTest, LevelThreeBurstsAtTheContactBoxSizedByIt) {
    // The box's centre offset is (1, -2); its larger half extent 6 gives 3.0.
    start(sym::battle_core::hit_burst_level3);
    for (uint32_t i = 0; i < 6; i++) putf(kNode + 0xB0 + 4 * i, 100.0f + static_cast<float>(i));
    frames(1);
    ASSERT_EQ(box->count(), 1u);
    EXPECT_EQ(box->call().a[0], kStruck);
    EXPECT_EQ(game::bits_f32(box->call().a[2]), 100.0f);
    EXPECT_EQ(game::bits_f32(box->call().a[3]), 101.0f);
    for (unsigned k = 0; k < 4; k++) EXPECT_EQ(game::bits_f32(box->call().stack[k]), 102.0f + static_cast<float>(k));
    const float x = kX + 1.0f, z = kZ - 2.0f;
    EXPECT_EQ(getf(kDirector + 0x6C), x);
    EXPECT_EQ(getf(kDirector + 0x70), kY);
    EXPECT_EQ(getf(kDirector + 0x74), z);

    ASSERT_EQ(full->count(), 2u);
    expect_bursts(0, {&kL3b}, x, kY, z);
    struct Full {
        uint32_t type;
        uint32_t colours[16];
        uint32_t count, life;
        float sx, sy, sz;
        uint32_t flags;
    };
    const float s3 = scale_at(0x40);
    const Full expected[] = {
        {40,
         {255, 255, 255, 192, 255, 255, 255, 0, 77, 115, 165, 255, 77, 115, 165, 0},
         6,
         60,
         3.0f,
         scale_at(0x38),
         3.0f,
         4},
        {41, {255, 255, 255, 255, 255, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0}, 2, 40, s3, s3, s3, 5}};
    for (size_t i = 0; i < 2; i++) {
        const testkit::FakeCall& c = full->call(i);
        const Full& e = expected[i];
        SCOPED_TRACE(e.type);
        EXPECT_EQ(c.a[0], kDirector);
        EXPECT_EQ(c.a[1], e.type);
        EXPECT_EQ(game::bits_f32(c.a[2]), x);
        EXPECT_EQ(game::bits_f32(c.a[3]), kY);
        EXPECT_EQ(game::bits_f32(c.stack[0]), z);
        for (unsigned k = 0; k < 16; k++) EXPECT_EQ(c.stack[1 + k], e.colours[k]) << "colour byte " << k;
        EXPECT_EQ(c.stack[17], e.count);
        EXPECT_EQ(c.stack[18], e.life);
        EXPECT_EQ(game::bits_f32(c.stack[19]), e.sx);
        EXPECT_EQ(game::bits_f32(c.stack[20]), e.sy);
        EXPECT_EQ(game::bits_f32(c.stack[21]), e.sz);
        EXPECT_EQ(game::bits_f32(c.stack[22]), 0.0f);
        EXPECT_EQ(c.stack[23], e.flags);
    }
    expect_rumble(0, 60, 4);
    EXPECT_EQ(state(), sym::battle_core::hit_burst_level3_wait);

    // A small box takes the smallest size instead: 3.0 x 0.5 is below 2.0.
    box_out[2] = 3.0f;
    box_out[3] = -8.0f;
    start(sym::battle_core::hit_burst_level3);
    frames(1);
    ASSERT_EQ(full->count(), 4u);
    EXPECT_EQ(game::bits_f32(full->call(2).stack[19]), 2.5f);
    EXPECT_EQ(game::bits_f32(full->call(2).stack[21]), 2.5f);
}

TEST_F(HitDirectorTest, LevelThreeWaitBurstsAgainOnATriggerOrCountsOneEndedAndEnds) {
    start(sym::battle_core::hit_burst_level3_wait);
    put16(kDirector + 0x4C, 2);
    frames(5);
    trigger();
    frames(1);
    EXPECT_EQ(state(), sym::battle_core::hit_burst_level3);
    EXPECT_EQ(counter(), 0);
    ASSERT_EQ(sound->count(), 1u);
    EXPECT_EQ(sound->call().a[0], 264u);
    frames(1);  // a new burst at the current box
    EXPECT_EQ(full->count(), 2u);
    EXPECT_EQ(state(), sym::battle_core::hit_burst_level3_wait);

    frames(40);
    EXPECT_EQ(state(), sym::battle_core::hit_burst_level3_wait);
    EXPECT_EQ(get16(kDirector + 0x4C), 2);
    frames(1);
    EXPECT_EQ(state(), sym::battle_core::hit_effect_director_end);
    EXPECT_EQ(get16(kDirector + 0x4C), 3);
}

TEST_F(HitDirectorTest, LevelFourBurstsOnItsFirstAndSixteenthFramesAndItsWaitDrawsTwice) {
    start(sym::battle_core::hit_burst_level4);
    frames(1);
    expect_bursts(0, {&kL4a}, kX, kY, kZ);
    expect_rumble(0, 25, 7);
    EXPECT_EQ(get16(kDirector + 0x3C), 1);
    frames(14);
    EXPECT_EQ(ext2->count(), 1u);
    frames(1);
    expect_bursts(1, {&kL4b}, kX, kY + 10.0f, kZ);
    expect_bursts(2, {&kL4c}, kX, kY, kZ);
    frames(4);
    EXPECT_EQ(state(), sym::battle_core::hit_burst_level4);
    frames(1);
    EXPECT_EQ(state(), sym::battle_core::hit_burst_level4_wait);
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(random->count(), 0u);

    frames(3);
    ASSERT_EQ(random->count(), 6u);
    for (size_t i = 0; i < 6; i++) EXPECT_EQ(random->call(i).a[0], i % 2 == 0 ? 2u : 20u);
    trigger();
    frames(1);
    EXPECT_EQ(random->count(), 8u);
    EXPECT_EQ(state(), sym::battle_core::hit_burst_level4);
    ASSERT_EQ(sound->count(), 1u);
    EXPECT_EQ(sound->call().a[0], 265u);
    frames(1);  // the sequence again, with a second pulse
    EXPECT_EQ(ext2->count(), 4u);
    EXPECT_EQ(get16(kDirector + 0x3C), 2);

    start(sym::battle_core::hit_burst_level4_wait);
    put16(kDirector + 0x3E, 0);
    frames(30);
    EXPECT_EQ(state(), sym::battle_core::hit_burst_level4_wait);
    frames(1);
    EXPECT_EQ(state(), sym::battle_core::hit_effect_director_end);
}

TEST_F(HitDirectorTest, EndWaitsForTheStopRequestAndEveryEffect) {
    struct Case {
        uint16_t ended, spawned;
        bool destroyed;
    };
    const Case cases[] = {
        {5, 5, false},           // all ended, no stop request
        {0x8000 + 4, 5, false},  // stop request, one effect alive
        {0x8000 + 5, 5, true},   // stop request, all ended
        {0x8000 + 6, 5, true},   // counts of its own past the spawns
        {0x8000, 0, true},       // nothing spawned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ended << " ended of " << c.spawned);
        TearDown();
        SetUp();
        put16(kDirector + 0x4C, c.ended);
        put16(kDirector + 0x4E, c.spawned);
        start(sym::battle_core::hit_effect_director_end);
        const testkit::Snapshot before = snapshot();
        frames(1);
        if (c.destroyed) {
            ASSERT_EQ(destroy->count(), 1u);
            EXPECT_EQ(destroy->call().a[0], kDirector);
            EXPECT_EQ(get32(sym::battle_core::hit_effect_director_ptr), 0u);
        } else {
            EXPECT_EQ(destroy->count(), 0u);
            expect_only_changed(before, {});
        }
    }
}

TEST_F(HitDirectorTest, ASpawnThatMakesNoEffectCountsAsEnded) {
    ext2->returns(0);
    full->returns(0);
    put16(kDirector + 0x4C, 3);
    put16(kDirector + 0x4E, 3);
    start(sym::battle_core::hit_burst_level3);
    frames(1);  // three spawns, none made
    EXPECT_EQ(get16(kDirector + 0x4E), 6);
    EXPECT_EQ(get16(kDirector + 0x4C), 6);
}

}  // namespace
