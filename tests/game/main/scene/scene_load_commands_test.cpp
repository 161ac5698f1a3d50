// The scene load command list: the commands' effects, the transition kinds
// that skip some of them, and a list resumed across frames in staged loading.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kRecord = 0x80220000;
constexpr uint32_t kList = 0x80221000;
constexpr uint32_t kModelRecords = 0x80222000;
constexpr uint16_t kScene = 42;

class SceneLoadCommandsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(sym::scene_table + 4 * kScene, kRecord);
        put32(kRecord + 0x0C, kList);
        kind_ = &fake(sym::scene_transition_kind).returns(0);
        fake(sym::resource_find_free_slot).returns(3);
        slot_id_ = &fake(sym::resource_slot_id).returns(0);
        load_ = &fake(sym::resource_load).returns(1);
        sound_ = &fake(sym::sound_play);
        fake(sym::staged_load_reset).does([](uint8_t* rdram, MipsContext*) {
            dirura::mem_w8(rdram, sym::staged_load_state + 0x00, 0);
            dirura::mem_w8(rdram, sym::staged_load_state + 0x21, 0);
        });
    }

    void put_list(const std::vector<int16_t>& words) {
        for (size_t i = 0; i < words.size(); i++)
            put16(kList + 2 * static_cast<uint32_t>(i), static_cast<uint16_t>(words[i]));
    }

    // Model-table id k with its two resource files.
    void put_model(uint32_t k, uint16_t first, uint16_t second) {
        const uint32_t rec = kModelRecords + 0x10 * k;
        put32(sym::model_table - 4 + 4 * k, rec);
        put32(rec, rec + 8);
        put16(rec + 8, first);
        put16(rec + 10, second);
    }

    uint32_t run_list(uint32_t variant = 0) { return call(sym::func_80125968_101E138, {0x10000u + kScene, variant}); }

    std::vector<uint32_t> loaded() const {
        std::vector<uint32_t> v;
        for (const auto& c : load_->calls()) v.push_back(c.a[0]);
        return v;
    }

    float gsf(uint32_t off) const { return getf(sym::game_state + off); }

    testkit::Fake* kind_ = nullptr;
    testkit::Fake* slot_id_ = nullptr;
    testkit::Fake* load_ = nullptr;
    testkit::Fake* sound_ = nullptr;
};

TEST_F(SceneLoadCommandsTest, EmptyListEndsAtOnceAndSwitchesStagedLoadingOff) {
    put_list({-1});
    put8(sym::staged_load_state, 1);
    put32(sym::staged_load_state + 0x24, 0x1234);
    EXPECT_EQ(run_list(), 1u);
    EXPECT_EQ(get8(sym::staged_load_state), 0u);
    EXPECT_EQ(get8(sym::staged_load_state + 0x21), 0u);
    EXPECT_EQ(get32(sym::staged_load_state + 0x24), 0u);
    EXPECT_TRUE(load_->calls().empty());

    // A scene index without a record ends the same way.
    put8(sym::staged_load_state, 1);
    EXPECT_EQ(call(sym::func_80125968_101E138, {kScene + 1, 0}), 1u);
    EXPECT_EQ(get8(sym::staged_load_state), 0u);
    EXPECT_EQ(get8(sym::staged_load_state + 0x21), 0u);
}

TEST_F(SceneLoadCommandsTest, CommandsWriteTheirFieldsAndConsumeTheirOperands) {
    auto& mode = fake(sym::scene_script::scene_set_timeline_mode);
    auto& timeline = fake(sym::scene_script::scene_set_timeline);
    put16(sym::game_state + 0x32, 99);
    put_list({3,  10,    -20, 30,  // start position, angle 0
              4,  0x101, 2,   3,    5,  4,   5, 6,  6,  7,  8,  9, 7,  10,
              11, 12,    8,   13,   14, 15,  9, 16, 17, 18, 19, 2, 77,  // nothing
              11, 1,     2,   3,    -4, 5,   6, 7,  8,  9,              // parameters
              12, -1,    6,                                             // timeline
              0,  500,   22,  600,  -7, 700,                            // unknown opcodes skip one word
              14, 0x30,                                                 // group mask
              16, 100,   200, 0x10,                                     // mask matches +0x06
              20, 1,     2,   3,    -1});
    put32(sym::game_state + 0x1128, 0xFFFFFFFF);
    EXPECT_EQ(run_list(), 1u);
    EXPECT_EQ(gsf(0x198), 10.0f);
    EXPECT_EQ(gsf(0x19C), -20.0f);
    EXPECT_EQ(gsf(0x1A0), 30.0f);
    EXPECT_EQ(get16(sym::game_state + 0x32), 0u);
    EXPECT_EQ(get_bytes(sym::game_state + 0xF20, 15),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(get_bytes(sym::game_state + 0xF32, 4), (std::vector<uint8_t>{16, 17, 18, 19}));
    EXPECT_EQ(get_bytes(sym::game_state + 0xF36, 19),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(get8(sym::game_state + 0x2AD), 1u);
    EXPECT_EQ(get8(sym::game_state + 0x2AE), 2u);
    EXPECT_EQ(get8(sym::game_state + 0x2B5), 3u);
    EXPECT_EQ(gsf(0x2C0), -4.0f);
    EXPECT_EQ(gsf(0x2CC), 5.0f);
    EXPECT_EQ(gsf(0x2D8), 6.0f);
    EXPECT_EQ(gsf(0x2E8), 7.0f);
    EXPECT_EQ(gsf(0x2F4), 8.0f);
    EXPECT_EQ(gsf(0x300), 9.0f);
    EXPECT_EQ(get8(sym::game_state + 0x298), 1u);
    ASSERT_EQ(mode.count(), 1u);
    EXPECT_EQ(mode.call().a[0], 0xFFFFFFFFu);  // sign-extended
    EXPECT_EQ(timeline.call().a[0], 6u);
    EXPECT_EQ(get16(sym::game_state + 0x06), 0x30u);
    EXPECT_EQ(gsf(0x29C), 100.0f);
    EXPECT_EQ(gsf(0x2A0), 200.0f);
    EXPECT_EQ(gsf(0x2A4), 100.0f);
    EXPECT_EQ(gsf(0x2A8), 200.0f);
    EXPECT_EQ(gsf(0x111C), 1.0f);
    EXPECT_EQ(gsf(0x1120), 2.0f);
    EXPECT_EQ(gsf(0x1124), 3.0f);
    EXPECT_EQ(gsf(0x1128), 0.0f);
    EXPECT_TRUE(load_->calls().empty());
}

TEST_F(SceneLoadCommandsTest, SceneValuesAreCopiedEvenWhenTheMaskMisses) {
    putf(sym::game_state + 0x29C, 1.5f);
    putf(sym::game_state + 0x2A0, -2.5f);
    for (uint16_t group : {0, 0x01}) {
        put16(sym::game_state + 0x06, group);
        put_list({16, 100, 200, 0x10, -1});
        EXPECT_EQ(run_list(), 1u);
        EXPECT_EQ(gsf(0x29C), 1.5f) << group;
        EXPECT_EQ(gsf(0x2A4), 1.5f) << group;
        EXPECT_EQ(gsf(0x2A8), -2.5f) << group;
    }
    put_list({18, 4, -8, 17, 1, 2, 3, 0x1800, -1});
    EXPECT_EQ(run_list(), 1u);
    EXPECT_EQ(gsf(0x29C), 4.0f);
    EXPECT_EQ(gsf(0x2A4), 4.0f);
    EXPECT_EQ(gsf(0x2A0), -8.0f);
    EXPECT_EQ(gsf(0x2A8), -8.0f);
    EXPECT_EQ(get16(sym::game_state + 0x32), 0x1800u);
    EXPECT_EQ(gsf(0x1A0), 3.0f);
}

TEST_F(SceneLoadCommandsTest, TransitionKindsSkipTheirCommandsButNotTheOperands) {
    struct Case {
        uint32_t kind;
        bool positions_written, sounds_and_mask_written;
    };
    for (const Case c : {Case{24, false, false}, Case{9, true, false}, Case{31, true, false}, Case{25, true, true}}) {
        SCOPED_TRACE(c.kind);
        kind_->returns(c.kind);
        const auto sounds = sound_->count();
        for (uint32_t off : {0x198u, 0x111Cu}) putf(sym::game_state + off, -1.0f);
        put16(sym::game_state + 0x06, 0);
        put_list({3, 5, 5, 5, 17, 5, 5, 5, 1, 20, 5, 5, 5, 21, 5, 5, 5, 5, 13, 40, 41, 0, 14, 7, 4, 9, 9, 9, -1});
        EXPECT_EQ(run_list(), 1u);
        EXPECT_EQ(gsf(0x198), c.positions_written ? 5.0f : -1.0f);
        EXPECT_EQ(gsf(0x111C), c.positions_written ? 5.0f : -1.0f);
        EXPECT_EQ(sound_->count() - sounds, c.sounds_and_mask_written ? 2u : 0u);
        EXPECT_EQ(get16(sym::game_state + 0x06), c.sounds_and_mask_written ? 7u : 0u);
        EXPECT_EQ(get8(sym::game_state + 0xF20), 9u);  // the command after them still runs
    }
}

TEST_F(SceneLoadCommandsTest, SoundListsEndAtTheirZeroWord) {
    put_list({13, 0, 4, 1, 2, 3, 13, 30, 31, 32, 0, 4, 7, 7, 7, -1});
    EXPECT_EQ(run_list(), 1u);
    EXPECT_EQ(get8(sym::game_state + 0xF20), 7u);
    ASSERT_EQ(sound_->count(), 3u);
    for (size_t i = 0; i < 3; i++) EXPECT_EQ(sound_->call(i).a[0], 30u + i);
}

TEST_F(SceneLoadCommandsTest, ModelAndFileLoadsByMaskAndFreeSlot) {
    put_model(7, 301, 302);
    put_model(8, 311, 312);
    put_list({1, 7, 10, 0x4, 8, 10, 0x2, 7, 15, 400, -1});
    EXPECT_EQ(run_list(0x10002), 1u);  // only the low 16 bits of the flags count
    EXPECT_EQ(loaded(), (std::vector<uint32_t>{301, 302, 301, 302, 400}));

    slot_id_->returns(5);  // the resource table is full: the loads are left out
    EXPECT_EQ(run_list(0xFFFF), 1u);
    EXPECT_EQ(loaded().size(), 5u);
}

TEST_F(SceneLoadCommandsTest, StagedListResumesAtTheUnfinishedCommandAcrossFrames) {
    put_model(9, 501, 502);
    put_list({13, 60, 0, 4, 1, 2, 3, 1, 9, 15, 503, 5, 4, 5, 6, -1});
    put8(sym::staged_load_state, 1);  // staged loading on
    // 501 arrives on the third try, 502 on the second, 503 on the first.
    std::vector<uint32_t> answers = {0, 0, 1, 0, 1, 1};
    size_t next = 0;
    load_->does([&](uint8_t*, MipsContext* c) { c->r2 = answers.at(next++); });

    const std::vector<uint32_t> results = {0, 0, 0, 1};
    for (size_t frame = 0; frame < results.size(); frame++) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(run_list(), results[frame]);
        if (results[frame] == 0) {
            EXPECT_EQ(get8(sym::staged_load_state + 0x21), 1u);
            EXPECT_EQ(get32(sym::staged_load_state + 0x04), kList + 2 * 7);  // the opcode 1 command
            EXPECT_EQ(get8(sym::game_state + 0xF23), 0u);
        }
        put8(sym::game_state + 0xF20, 0);  // a command run again would write it back
    }
    EXPECT_EQ(loaded(), (std::vector<uint32_t>{501, 501, 501, 502, 502, 503}));
    EXPECT_EQ(sound_->count(), 1u);
    EXPECT_EQ(get8(sym::game_state + 0xF20), 0u);
    EXPECT_EQ(get8(sym::game_state + 0xF23), 4u);
    EXPECT_EQ(get8(sym::staged_load_state + 0x0C), 0u);
    EXPECT_EQ(get8(sym::staged_load_state + 0x21), 0u);
}

TEST_F(SceneLoadCommandsTest, StagedFileLoadStopsTheListToo) {
    put_list({15, 77, 4, 8, 8, 8, -1});
    put8(sym::staged_load_state, 1);
    load_->returns(0);
    EXPECT_EQ(run_list(), 0u);
    EXPECT_EQ(run_list(), 0u);
    EXPECT_EQ(get8(sym::game_state + 0xF20), 0u);
    load_->returns(1);
    EXPECT_EQ(run_list(), 1u);
    EXPECT_EQ(loaded(), (std::vector<uint32_t>{77, 77, 77}));
    EXPECT_EQ(get8(sym::game_state + 0xF20), 8u);
}

TEST_F(SceneLoadCommandsTest, DemonstrationSetUp) {
    auto& set_a = fake(sym::input_source_next_set);
    auto& set_c = fake(sym::demo_live_set);
    auto& set_d = fake(sym::demo_number_set);
    auto& get_c = fake(sym::demo_live_get);
    auto& get_d = fake(sym::demo_number_get);
    auto& reset = fake(sym::player_template_load_demo);
    struct Case {
        int16_t a, b;
        uint16_t mode;
        uint32_t resets, gauge;
        std::vector<uint32_t> sounds;
    };
    const Case cases[] = {
        {0, 0, 4, 1, 0, {109}}, {0, 3, 10, 1, 0, {110}}, {0, 2, 15, 0, 1365, {110}},
        {0, 1, 5, 0, 0, {110}}, {1, 2, 4, 0, 1365, {}},  {0, 1, 6, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a " << c.a << " b " << c.b << " mode " << c.mode);
        const auto resets = reset.count();
        const auto sounds = sound_->count();
        put16(sym::player_attributes, 0);
        put16(sym::player_attributes + 2, 0);
        put16(sym::game_state + 0x2C, c.mode);
        get_c.returns(static_cast<uint32_t>(c.a));
        get_d.returns(static_cast<uint32_t>(c.b));
        put_list({19, c.a, static_cast<int16_t>(c.b + 0x100), -1});
        EXPECT_EQ(run_list(), 1u);
        EXPECT_EQ(set_a.calls().back().a[0], 2u);
        EXPECT_EQ(set_c.calls().back().a[0], static_cast<uint32_t>(c.a));
        EXPECT_EQ(set_d.calls().back().a[0], static_cast<uint32_t>(c.b));  // low byte only
        EXPECT_EQ(reset.count() - resets, c.resets);
        EXPECT_EQ(get16(sym::player_attributes), c.gauge);
        EXPECT_EQ(get16(sym::player_attributes + 2), c.gauge);
        std::vector<uint32_t> played;
        for (size_t i = sounds; i < sound_->count(); i++) played.push_back(sound_->call(i).a[0]);
        EXPECT_EQ(played, c.sounds);
    }
}

}  // namespace
