// Kind-actor faces: the per-frame dispatch, the idle and still frames drawn
// at random, the mouth frames of the talk state, the speaker test and the
// gauge face of kind 285.
#include <gtest/gtest.h>

#include <deque>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kProcess = 0x80280000;
constexpr uint32_t kRecord = 0x80281000;
constexpr uint32_t kSet = 0x80282000;
constexpr uint32_t kRow = 6;
constexpr uint32_t kSetId = 0x0123;
constexpr uint32_t kLayer2Id = 0x0456;

uint32_t gs(uint32_t off) { return sym::game_state + off; }

class FacesTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x5C, kRecord);
        set_kind(100);
        // The set: special frame, 15 list entries; slot s holds 0x1000 + s.
        put16(kSet, kSetId);
        put16(kSet + 2, 0x100 | 15);
        for (uint32_t s = 2; s < 4 + 15; s++) put16(kSet + 2 * s, 0x1000 + s);
        put16(sym::face_set_layer2, kLayer2Id);
        put16(sym::face_set_layer2 + 2, 6);
        for (uint32_t s = 2; s < 4 + 6; s++) put16(sym::face_set_layer2 + 2 * s, 0x2000 + s);
        put32(sym::kind_table + 32 * kRow + 0x14, kSet);
        find_ = &fake(sym::kind_table_find).returns(kRow);
        bind1_ = &fake(sym::model_bind_word40);
        bind2_ = &fake(sym::model_bind_word44);
        battle_ = &fake(sym::battle_flag_get).returns(0);
        fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            uint32_t v = 0;
            if (!randoms_.empty()) {
                v = randoms_.front();
                randoms_.pop_front();
            }
            c->r2 = v;
        });
    }

    void set_kind(uint32_t kind) { put16(kRecord + 0x0E, kind); }
    // The entries bound on each layer, in order.
    std::vector<uint32_t> first_layer() const { return entries(*bind1_, kSetId); }
    std::vector<uint32_t> second_layer() const { return entries(*bind2_, kLayer2Id); }
    static std::vector<uint32_t> entries(const testkit::Fake& f, uint32_t id) {
        std::vector<uint32_t> out;
        for (const auto& c : f.calls()) {
            EXPECT_EQ(c.a[0], kProcess);
            EXPECT_EQ(c.a[1], id);
            out.push_back(c.a[2]);
        }
        return out;
    }
    uint32_t run_routine(uint32_t routine) { return call(routine, {kProcess, kSet}); }

    std::deque<uint32_t> randoms_;
    testkit::Fake* find_ = nullptr;
    testkit::Fake* bind1_ = nullptr;
    testkit::Fake* bind2_ = nullptr;
    testkit::Fake* battle_ = nullptr;
};

TEST_F(FacesTest, UpdateDispatchesByStateAndStopsOnTheStatusFlag) {
    auto& idle = fake(sym::kind_face_anim_idle);
    auto& still = fake(sym::kind_face_anim_still);
    auto& talk = fake(sym::func_8013C3CC_1034B9C).returns(2);
    auto& gauge = fake(sym::kind_face_anim_by_gauge);
    struct Case {
        uint32_t kind, state, talk_slot, flags;
        size_t idle, still, talk, gauge;
    };
    const Case cases[] = {
        {100, 2, 2, 0, 1, 0, 0, 0}, {100, 1, 2, 0, 0, 1, 0, 0}, {100, 0, 2, 0, 0, 1, 1, 0},
        {100, 7, 4, 0, 0, 0, 1, 0}, {285, 2, 2, 0, 0, 0, 0, 1}, {100, 2, 2, 0x10, 0, 0, 0, 0},
        {0, 2, 2, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const size_t i0 = idle.count(), s0 = still.count(), t0 = talk.count(), g0 = gauge.count();
        set_kind(c.kind);
        put8(kRecord + 0x9D, c.state);
        put16(gs(0xEF0), c.flags);
        talk.returns(c.talk_slot);
        call(sym::kind_face_anim_update, {kProcess});
        EXPECT_EQ(idle.count() - i0, c.idle) << c.kind << "/" << c.state;
        EXPECT_EQ(still.count() - s0, c.still) << c.kind << "/" << c.state;
        EXPECT_EQ(talk.count() - t0, c.talk) << c.kind << "/" << c.state;
        EXPECT_EQ(gauge.count() - g0, c.gauge) << c.kind << "/" << c.state;
    }
    ASSERT_GE(idle.count(), 1u);
    EXPECT_EQ(idle.call().a[1], kSet);

    // A kind missing from the table, or whose row has no face set, has no face.
    put16(gs(0xEF0), 0);
    set_kind(100);
    put8(kRecord + 0x9D, 2);
    const size_t before = idle.count();
    find_->returns(255);
    call(sym::kind_face_anim_update, {kProcess});
    find_->returns(kRow);
    put32(sym::kind_table + 32 * kRow + 0x14, 0);
    call(sym::kind_face_anim_update, {kProcess});
    EXPECT_EQ(idle.count(), before);
}

TEST_F(FacesTest, IdleDrawsSpecialAndListFramesAndHoldsThem) {
    // r = 290: the special frame, then list entry 14 replaces it.
    randoms_ = {290, 3, 4};
    run_routine(sym::kind_face_anim_idle);
    EXPECT_EQ(first_layer(), (std::vector<uint32_t>{0x1003, 0x1000 + 4 + 14}));
    EXPECT_EQ(get16(kRecord + 0x9E), 4u + 5u);

    // The hold counts down and the neutral frame returns at 0.
    for (uint32_t i = 0; i < 9; i++) run_routine(sym::kind_face_anim_idle);
    EXPECT_EQ(get16(kRecord + 0x9E), 0u);
    EXPECT_EQ(first_layer().back(), 0x1002u);
    EXPECT_EQ(first_layer().size(), 3u);

    // Odd frames with the timer at 0 change nothing on either layer.
    set_kind(321);
    put16(gs(0x30), 1);
    randoms_ = {0, 0, 0};
    run_routine(sym::kind_face_anim_idle);
    EXPECT_EQ(first_layer().size(), 3u);
    EXPECT_TRUE(second_layer().empty());
    EXPECT_EQ(randoms_.size(), 3u);

    // Without the special flag and with no list, only neutral frames are bound.
    put16(gs(0x30), 0);
    put16(kSet + 2, 0);
    put16(kRecord + 0xA0, 5);
    randoms_ = {290};
    run_routine(sym::kind_face_anim_idle);
    EXPECT_EQ(first_layer().size(), 3u);
    EXPECT_EQ(get16(kRecord + 0xA0), 4u) << "the second layer's timer runs on even frames";
}

TEST_F(FacesTest, IdleSecondLayerDrawsOnOddFramesOnly) {
    set_kind(322);
    put16(kRecord + 0x9E, 3);  // first layer busy
    put16(gs(0x30), 1);
    randoms_ = {39, 5, 2};
    run_routine(sym::kind_face_anim_idle);
    EXPECT_EQ(second_layer(), (std::vector<uint32_t>{0x2000 + 4 + 5}));
    EXPECT_EQ(get16(kRecord + 0xA0), 2u + 5u);
    EXPECT_EQ(get16(kRecord + 0x9E), 2u);

    put16(kRecord + 0xA0, 0);
    randoms_ = {40};
    run_routine(sym::kind_face_anim_idle);
    EXPECT_EQ(second_layer().size(), 1u) << "r of 40 draws nothing";

    put16(kRecord + 0xA0, 1);
    run_routine(sym::kind_face_anim_idle);
    EXPECT_EQ(second_layer().back(), 0x2002u);
}

TEST_F(FacesTest, StillShowsTheSpecialFrameRarelyOnOddFrames) {
    put16(gs(0x30), 1);
    randoms_ = {19, 2};
    run_routine(sym::kind_face_anim_still);
    EXPECT_EQ(first_layer(), (std::vector<uint32_t>{0x1003}));
    EXPECT_EQ(get16(kRecord + 0x9E), 7u);

    put16(kRecord + 0x9E, 0);
    randoms_ = {20};
    run_routine(sym::kind_face_anim_still);
    put16(gs(0x30), 2);
    randoms_ = {0};
    run_routine(sym::kind_face_anim_still);
    EXPECT_EQ(first_layer().size(), 1u);

    put16(kRecord + 0x9E, 1);
    run_routine(sym::kind_face_anim_still);
    EXPECT_EQ(first_layer().back(), 0x1002u);
}

TEST_F(FacesTest, TalkSlotFollowsTheMouthClassAndRenewsEveryThirdFrame) {
    put16(gs(0x34E), 8);  // speaker code 8: kinds 51 and 52
    struct Case {
        uint32_t kind, mouth, slot;
    };
    const Case cases[] = {{54, 64, 4}, {55, 64, 5}, {55, 16, 4}, {55, 48, 5}, {55, 80, 5}, {55, 17, 2}};
    for (const Case& c : cases) {
        set_kind(c.kind);
        put16(gs(0x350), c.mouth);
        fake(sym::kind_actor_is_speaker).returns(1);
        put16(kRecord + 0xA0, 1);
        EXPECT_EQ(run_routine(sym::func_8013C3CC_1034B9C), c.slot) << c.kind << "/" << c.mouth;
        EXPECT_EQ(first_layer().back(), 0x1000 + c.slot) << c.kind << "/" << c.mouth;
        EXPECT_EQ(get16(kRecord + 0xA0), 3u);
    }
    const size_t bound = first_layer().size();
    EXPECT_EQ(run_routine(sym::func_8013C3CC_1034B9C), 2u);
    EXPECT_EQ(run_routine(sym::func_8013C3CC_1034B9C), 2u);
    EXPECT_EQ(first_layer().size(), bound) << "the mouth frame is held for three frames";
    run_routine(sym::func_8013C3CC_1034B9C);
    EXPECT_EQ(first_layer().size(), bound + 1);

    // Not the speaker: neutral every frame.
    fake(sym::kind_actor_is_speaker).returns(0);
    put16(gs(0x350), 64);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(run_routine(sym::func_8013C3CC_1034B9C), 2u);
        EXPECT_EQ(first_layer().back(), 0x1002u);
        EXPECT_EQ(get16(kRecord + 0xA0), 1u);
    }
    EXPECT_EQ(first_layer().size(), bound + 3);

    // Kinds 321 and 322 talk on the second layer; an empty list binds nothing.
    set_kind(321);
    run_routine(sym::func_8013C3CC_1034B9C);
    EXPECT_EQ(second_layer(), (std::vector<uint32_t>{0x2002}));
    set_kind(60);
    put16(kSet + 2, 0x100);
    run_routine(sym::func_8013C3CC_1034B9C);
    EXPECT_EQ(first_layer().size(), bound + 3);
}

TEST_F(FacesTest, SpeakerCodesNameKinds) {
    put32(sym::speaker_kind_pairs + 0, (3u << 16) | 77);
    put32(sym::speaker_kind_pairs + 4, (9u << 16) | 88);
    put32(sym::speaker_kind_pairs + 8, (9u << 16) | 99);
    put32(sym::speaker_kind_pairs + 12, 0);
    put32(sym::speaker_kind_pairs + 16, (12u << 16) | 66);
    struct Case {
        uint32_t code, kind, speaks;
    };
    const Case cases[] = {
        {1, 41, 1}, {1, 44, 1}, {1, 45, 0}, {2, 321, 1}, {2, 322, 1}, {2, 323, 0}, {6, 283, 1}, {6, 284, 1},
        {8, 51, 1}, {8, 53, 0}, {3, 77, 1}, {3, 78, 0},  {9, 88, 1},  {9, 99, 0},  {12, 66, 0}, {5, 0, 0},
    };
    for (const Case& c : cases) {
        put16(gs(0x34E), c.code);
        set_kind(c.kind);
        EXPECT_EQ(call(sym::kind_actor_is_speaker, {kProcess}), c.speaks) << c.code << "/" << c.kind;
    }
}

TEST_F(FacesTest, GaugeFaceInBattleByTheSidesGauge) {
    putd(sym::face_gauge_upper_factor, 0.5);
    putd(sym::face_gauge_lower_factor, 0.25);
    put32(gs(0xDC), kProcess);
    struct Case {
        uint32_t battle;
        int16_t max, current;
        uint32_t slot;
    };
    const Case cases[] = {{0, 100, 0, 2},  {1, 100, 0, 5},  {1, 100, 25, 5},
                          {1, 100, 26, 4}, {1, 100, 51, 2}, {2, 100, 0, 2}};
    for (const Case& c : cases) {
        battle_->returns(c.battle);
        put16(sym::combatant_a, c.max);
        put16(sym::combatant_a + 2, c.current);
        run_routine(sym::kind_face_anim_by_gauge);
        EXPECT_EQ(first_layer().back(), 0x1000 + c.slot) << c.battle << "/" << c.current;
    }
    // Another process reads side B's gauge.
    battle_->returns(1);
    put32(gs(0xDC), kProcess + 0x100);
    put16(sym::combatant_b, 100);
    put16(sym::combatant_b + 2, 90);
    run_routine(sym::kind_face_anim_by_gauge);
    EXPECT_EQ(first_layer().back(), 0x1002u);
}

}  // namespace
