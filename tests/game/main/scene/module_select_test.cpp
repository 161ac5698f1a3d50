// The module selector's overlay sets, the companion overlay and the resident
// resources of each game mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kOverlayBase = game::sections::file_9.ram;

class ModuleSelectTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        files_ = &fake(sym::file_load_at_cursor);
        flag_ = &fake(sym::battle_flag_set);
        resources_ = &fake(sym::resource_load).returns(1);
        alloc_ = &fake(sym::resource_alloc_shared_block);
        shared_ = &fake(sym::file_load_to_shared_block);
    }

    static std::vector<uint32_t> first_args(const testkit::Fake& f) {
        std::vector<uint32_t> v;
        for (const auto& c : f.calls()) v.push_back(c.a[0]);
        return v;
    }

    // Selects scene index 7 whose module code is `code`, in the given area.
    std::vector<uint32_t> select(uint16_t code, uint16_t area) {
        const auto before = files_->count();
        put16(sym::module_code_table + 2 * 7, code);
        put16(sym::game_state + 0x04, area * 10 + 3);
        put32(sym::file_load_cursor, 0);
        call(sym::func_801251BC_101D98C, {0x10007});  // only the low 16 bits index the table
        EXPECT_EQ(get32(sym::file_load_cursor), kOverlayBase);
        EXPECT_EQ(get16(sym::game_state + 0x2C), code);
        const auto all = first_args(*files_);
        return {all.begin() + static_cast<long>(before), all.end()};
    }

    // Model-table entry k with its first resource file.
    void put_model(uint32_t k, uint16_t file) {
        const uint32_t rec = 0x80210000 + 0x10 * k;
        put32(sym::model_table - 4 + 4 * k, rec);
        put32(rec, rec + 8);
        put16(rec + 8, file);
        put16(rec + 10, 999);  // the second file is not loaded here
    }

    std::vector<uint32_t> resident(uint16_t mode) {
        put16(sym::game_state + 0x2C, mode);
        const auto before = resources_->count();
        call(sym::func_80124ED0_101D6A0, {0});
        const auto all = first_args(*resources_);
        return {all.begin() + static_cast<long>(before), all.end()};
    }

    testkit::Fake* files_ = nullptr;
    testkit::Fake* flag_ = nullptr;
    testkit::Fake* resources_ = nullptr;
    testkit::Fake* alloc_ = nullptr;
    testkit::Fake* shared_ = nullptr;
};

using Files = std::vector<uint32_t>;

TEST_F(ModuleSelectTest, OverlaySetOfEachModuleCode) {
    struct Case {
        uint16_t code, area;
        Files files;
        bool battle_flag_cleared;
    };
    const Case cases[] = {
        {1, 3, {9, 10}, false},
        {8, 3, {9, 10}, false},
        {5, 14, {9, 10, 11, 12}, false},
        {15, 18, {9, 10, 11, 12}, false},
        {10, 21, {9, 10, 11, 12}, false},
        {6, 19, {9, 10, 11}, false},
        {11, 20, {9, 10, 11}, false},
        {5, 13, {9, 10, 11}, false},
        {9, 0, {24}, false},
        {16, 0, {24}, false},
        {17, 0, {24}, false},
        {100, 5, {25, 26}, false},
        {127, 5, {25, 53}, false},
        {200, 2, {9, 10, 11, 54}, false},
        {0, 0, {9, 10, 11, 13}, true},
        {4, 6, {9, 10, 11, 19}, true},
        {99, 10, {9, 10, 11, 23}, true},
        {128, 11, {9, 10, 11}, true},
        {201, 25, {9, 10, 11}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " area " << c.area);
        const auto flags_before = flag_->count();
        put8(sym::game_state + 0x3A0, 1);
        EXPECT_EQ(select(c.code, c.area), c.files);
        EXPECT_EQ(flag_->count() - flags_before, c.battle_flag_cleared ? 1u : 0u);
        if (c.battle_flag_cleared) EXPECT_EQ(flag_->calls().back().a[0], 0u);
    }
}

TEST_F(ModuleSelectTest, DefaultSetClearsTheBattleFlagBeforeLoading) {
    select(0, 4);
    const auto& log = call_log();
    const auto flag = std::find(log.begin(), log.end(), sym::battle_flag_set);
    const auto load = std::find(log.begin(), log.end(), sym::file_load_at_cursor);
    ASSERT_NE(flag, log.end());
    EXPECT_LT(flag, load);
}

TEST_F(ModuleSelectTest, CompanionOverlayByGameMode) {
    struct Case {
        uint16_t mode;
        uint32_t result, size, file;
    };
    const Case cases[] = {{4, 1, 0x1A000, 56},   {17, 1, 0x1A000, 56}, {15, 1, 0x1A000, 56}, {100, 1, 0x4000, 100},
                          {127, 1, 0x4000, 100}, {16, 0, 0, 0},        {200, 0, 0, 0},       {128, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto allocs = alloc_->count();
        put16(sym::game_state + 0x2C, c.mode);
        EXPECT_EQ(call(sym::func_801256C4_101DE94), c.result);
        if (c.result == 0) {
            EXPECT_EQ(alloc_->count(), allocs);
            continue;
        }
        ASSERT_EQ(alloc_->count(), allocs + 1);
        EXPECT_EQ(alloc_->calls().back().a[0], c.size);
        EXPECT_EQ(shared_->calls().back().a[0], c.file);
    }
}

TEST_F(ModuleSelectTest, ResidentResourcesOfEachGameMode) {
    EXPECT_EQ(resident(1), (Files{143, 126, 118, 115}));
    EXPECT_EQ(resident(100), (Files{143, 126, 118, 115}));
    EXPECT_EQ(resident(9), (Files{24, 115}));
    EXPECT_EQ(resident(16), (Files{143, 248, 260, 244, 126}));
    EXPECT_EQ(resident(17), (Files{305, 270}));
    EXPECT_EQ(resident(200), (Files{115}));
}

TEST_F(ModuleSelectTest, DefaultResidentRowEndsWithThePlayerModels) {
    const Files row = {191, 118, 494, 495, 305, 195, 196, 270, 115, 224, 192, 124, 116, 204, 294, 430};
    for (uint32_t k : {41u, 44u, 45u, 80u, 283u, 284u}) put_model(k, static_cast<uint16_t>(600 + k % 20));
    struct Case {
        uint8_t form, variant;
        Files models;
    };
    const Case cases[] = {
        {0, 0, {601, 143}}, {0, 1, {604, 248}}, {1, 0, {604, 143}}, {1, 1, {603, 248}},
        {2, 1, {605, 143}}, {3, 1, {600}},      {4, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "form " << int(c.form) << " variant " << int(c.variant));
        put8(sym::game_state + 0xF7, c.form);
        put8(sym::game_state + 0xF4, c.variant);
        Files expected = row;
        expected.insert(expected.end(), c.models.begin(), c.models.end());
        EXPECT_EQ(resident(0), expected);
    }
}

TEST_F(ModuleSelectTest, GameMode10FillsEmptyPlayerModelWords) {
    put_model(41, 611);
    put_model(284, 612);
    put_model(321, 613);
    Files expected = {191, 118, 494, 495, 305, 195, 196, 270, 115, 224, 192, 124, 116, 204, 294, 430};
    Files first = expected;
    first.insert(first.end(), {611, 143, 612, 248});
    EXPECT_EQ(resident(10), first);
    EXPECT_EQ(get16(sym::player_attributes + 0x14C), 41u);
    EXPECT_EQ(get16(sym::player_attributes + 0x14E), 284u);

    put16(sym::player_attributes + 0x14C, 0x1000 + 321);  // only the low 12 bits name the model
    expected.insert(expected.end(), {613, 260, 612, 248});
    EXPECT_EQ(resident(10), expected);
    EXPECT_EQ(get16(sym::player_attributes + 0x14C), 0x1000u + 321);
}

}  // namespace
