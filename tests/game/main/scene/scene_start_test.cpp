// The scene start: per-scene fields back to their starting values over a
// game state full of the previous scene's values, the player model choice,
// the resident-resource load by load mode and the light directions.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }
constexpr uint32_t kManager = 0x80250000;
constexpr uint32_t kSceneIndex = gs(0x04);
constexpr uint32_t kGameMode = gs(0x2C);
constexpr uint32_t kLoadMode = gs(0x180);
constexpr uint32_t kAttrModelChosen = sym::player_attributes + 0x152;
constexpr uint32_t kAttrModel = sym::player_attributes + 0x14C;

class SceneStartTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        kind_ = &fake(sym::scene_transition_kind).returns(1);
        for (uint32_t f : {sym::event_flags_b_clear_all, sym::actor_links_reset, sym::particle_table_bytes_reset,
                           sym::demo_state_reset, sym::pause_disable, sym::resource_use_release_all,
                           sym::func_80124ED0_101D6A0, sym::staged_load_begin, sym::process_goto}) {
            fakes_[f] = &fake(f);
        }
        // The previous scene's state: every byte of the block set.
        std::vector<uint8_t> junk(0x1200, 0xA5);
        put_bytes(sym::game_state, junk);
        put16(kSceneIndex, 42);
        put16(kGameMode, 1);
        put8(kLoadMode, 0);
        for (uint32_t i = 0; i < 32; i++) put8(sym::neutral_pad + i, static_cast<uint8_t>(0x40 + i));
        for (uint32_t i = 0; i < 6; i++) putf(sym::light_direction_norms + 4 * i, 1694.0f);
    }

    void start() {
        args({kManager, sym::process_object_list});
        run_at(sym::scene_start_reset);
    }

    testkit::Fake& faked(uint32_t vram) { return *fakes_.at(vram); }

    testkit::Fake* kind_ = nullptr;
    std::map<uint32_t, testkit::Fake*> fakes_;
};

TEST_F(SceneStartTest, PerSceneFieldsGetTheirStartingValues) {
    put16(sym::pad_record + 3 * 0x20 + 2, 0x2000);
    put16(sym::frame_parity, 1);
    for (uint32_t i = 0; i < 4; i++) put16(sym::clear_color + 2 * i, 0x1234);
    start();

    struct Field {
        uint32_t offset, width, value;
    };
    const Field fields[] = {
        {0x24, 4, 0},           {0x28, 1, 0},           {0x2E, 2, 42},          {0x32, 2, 0x1000},
        {0xDC, 4, 0},           {0xE0, 4, 0},           {0xF4, 1, 0},           {0xF5, 1, 0},
        {0xF8, 4, 0},           {0xFC, 1, 1},           {0x100, 4, 0x41200000}, {0x104, 2, 1},
        {0x108, 1, 1},          {0x164, 1, 0},          {0x17E, 1, 4},          {0x18C, 2, 0},
        {0x18E, 2, 0},          {0x190, 2, 0},          {0x198, 4, 0},          {0x1A0, 4, 0},
        {0x1A4, 2, 0},          {0x1AC, 4, 0},          {0x1B0, 4, 0},          {0x1E4, 4, 0},
        {0x20C, 4, 0},          {0x218, 4, 0},          {0x22C, 4, 70},         {0x230, 1, 0},
        {0x238, 4, 0},          {0x23C, 4, 0x41900000}, {0x244, 2, 0},          {0x254, 1, 0},
        {0x294, 4, 0},          {0x298, 1, 0},          {0x299, 1, 1},          {0x29A, 1, 0xFF},
        {0x29C, 4, 0x40A00000}, {0x2A0, 4, 0x44E10000}, {0x2A4, 4, 0x40A00000}, {0x2A8, 4, 0x44E10000},
        {0x2AD, 1, 0},          {0x2B0, 4, 0},          {0x2BC, 4, 0},          {0x304, 4, 0},
        {0x30C, 4, 0x420C0000}, {0x314, 4, 0x420C0000}, {0x31E, 2, 0},          {0x324, 4, 0},
        {0x33C, 4, 0},          {0x3A4, 2, 0},          {0x3B8, 2, 0},          {0x430, 4, 0},
        {0x435, 1, 0},          {0x72A, 1, 0},          {0xAD0, 1, 0},          {0xBA2, 1, 0},
        {0xBA3, 1, 1},          {0xBA4, 1, 0},          {0xCE8 + 0x24, 4, 0},   {0xD2C, 4, 0},
        {0xE80 + 0x24, 4, 0},   {0xEC4, 4, 0},          {0xEEC, 4, 0},          {0xEF0, 2, 0},
        {0xEF8, 4, 0},          {0xF20, 1, 128},        {0xF23, 1, 255},        {0xF29, 1, 0},
        {0xF36, 1, 128},        {0xF39, 1, 255},        {0x1035, 1, 0},         {0x1036, 1, 0},
        {0x1048, 4, 0},         {0x112C, 4, 0},         {0x1158, 4, gs(0xF70)}, {0x115C, 4, gs(0xFA0)},
        {0x1160, 4, gs(0xFF0)},
    };
    for (const Field& f : fields) {
        const uint32_t got = f.width == 1   ? get8(gs(f.offset))
                             : f.width == 2 ? get16(gs(f.offset))
                                            : get32(gs(f.offset));
        EXPECT_EQ(got, f.value) << std::hex << "+0x" << f.offset;
    }
    // Kept: the blocks' words past the first ten, and fields the start does not own.
    EXPECT_EQ(get32(gs(0xBA8 + 0x28)), 0xA5A5A5A5u);
    EXPECT_EQ(get8(gs(0xF2F)), 0xA5u);
    EXPECT_EQ(get16(kSceneIndex), 42u);
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(get16(sym::clear_color + 2 * i), 0u);
    for (uint32_t slot : {0x5Cu, 0x7Cu, 0x9Cu, 0xBCu}) {
        EXPECT_EQ(get_bytes(gs(slot), 32), get_bytes(sym::neutral_pad, 32)) << std::hex << slot;
    }
    // Light directions from the norms: 13, 25, 30 over sqrt(1694), in hundredths.
    EXPECT_EQ(get_bytes(gs(0xF26), 3), (std::vector<uint8_t>{31, 60, 72}));
    EXPECT_EQ(get_bytes(gs(0xF2C), 3), (std::vector<uint8_t>{0xE1, 60, 0xB8}));
    EXPECT_EQ(get_bytes(gs(0xF3C), 3), (std::vector<uint8_t>{31, 60, 72})) << "saved copy";
    EXPECT_EQ(get_bytes(gs(0xF32), 4), (std::vector<uint8_t>{0, 0, 0, 185})) << "scene tint";
    EXPECT_EQ(get_bytes(gs(0xF45), 4), (std::vector<uint8_t>{0, 0, 0, 185})) << "saved tint";

    const std::vector<uint32_t> order = {
        sym::scene_transition_kind,      sym::event_flags_b_clear_all, sym::actor_links_reset,
        sym::particle_table_bytes_reset, sym::demo_state_reset,        sym::pause_disable,
        sym::resource_use_release_all,   sym::func_80124ED0_101D6A0,   sym::process_goto};
    EXPECT_EQ(call_log(), order);
    EXPECT_EQ(kind_->count(), 1u);
    // The load gate starts the scene open, with nothing released or owned.
    for (uint32_t off : {0x181u, 0x182u, 0x186u, 0x187u}) EXPECT_EQ(get8(gs(off)), 0u) << std::hex << off;
    EXPECT_EQ(get16(gs(0x184)), 0u);
    EXPECT_EQ(get32(gs(0x188)), 0u);
}

TEST_F(SceneStartTest, TransitionKind24KeepsTheStartPosition) {
    kind_->returns(24);
    putf(gs(0x198), 12.0f);
    putf(gs(0x19C), -3.0f);
    putf(gs(0x1A0), 80.0f);
    start();
    EXPECT_EQ(getf(gs(0x198)), 12.0f);
    EXPECT_EQ(getf(gs(0x19C)), -3.0f);
    EXPECT_EQ(getf(gs(0x1A0)), 80.0f);
    EXPECT_EQ(get16(gs(0x32)), 0x1000u) << "the angle is reset all the same";
}

TEST_F(SceneStartTest, PlayerModelChoice) {
    struct Case {
        uint8_t chosen;
        uint16_t model, scene, mode;
        uint8_t choice;
    };
    const Case cases[] = {{0, 0, 19, 1, 1},  {0, 0, 20, 1, 0}, {0, 0, 100, 1, 1}, {0, 0, 101, 1, 0}, {1, 41, 5, 1, 0},
                          {1, 42, 50, 1, 1}, {1, 0, 50, 1, 1}, {0, 0, 19, 11, 0}, {1, 42, 50, 11, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.chosen} << " " << c.model << " " << c.scene << " " << c.mode);
        put8(kAttrModelChosen, c.chosen);
        put16(kAttrModel, c.model);
        put16(kSceneIndex, c.scene);
        put16(kGameMode, c.mode);
        start();
        EXPECT_EQ(get8(gs(0xF4)), c.choice);
    }
}

TEST_F(SceneStartTest, ResidentResourcesByLoadMode) {
    struct Case {
        uint8_t load_mode;
        bool resident;
        uint32_t staged;  // 0: no staged load
    };
    for (const Case& c : {Case{0, true, 0}, Case{1, false, 0x3000}, Case{2, true, 0xFFFFFFFF}, Case{3, true, 0}}) {
        SCOPED_TRACE(int{c.load_mode});
        put16(kGameMode, 7);
        put8(kLoadMode, c.load_mode);
        const size_t resident_before = faked(sym::func_80124ED0_101D6A0).count();
        const size_t staged_before = faked(sym::staged_load_begin).count();
        start();
        std::vector<uint32_t> tail;
        if (c.resident) tail.push_back(sym::func_80124ED0_101D6A0);
        if (c.staged != 0) tail.push_back(sym::staged_load_begin);
        tail.push_back(sym::process_goto);
        const auto& log = call_log();
        ASSERT_GE(log.size(), tail.size());
        EXPECT_EQ(std::vector<uint32_t>(log.end() - tail.size(), log.end()), tail);
        EXPECT_EQ(faked(sym::func_80124ED0_101D6A0).count() - resident_before, c.resident ? 1u : 0u);
        EXPECT_EQ(faked(sym::staged_load_begin).count() - staged_before, c.staged != 0 ? 1u : 0u);
        if (c.resident) {
            EXPECT_EQ(faked(sym::func_80124ED0_101D6A0).calls().back().a[0], 7u);
        }
        if (c.staged != 0) {
            EXPECT_EQ(faked(sym::staged_load_begin).calls().back().a[0], c.staged);
        }
        const testkit::FakeCall& go = faked(sym::process_goto).calls().back();
        EXPECT_EQ(go.a[0], kManager);
        EXPECT_EQ(go.a[1], sym::func_801243DC_101CBAC);
        EXPECT_EQ(get8(kLoadMode), c.load_mode);
    }
}

}  // namespace
