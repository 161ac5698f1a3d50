// The save editor's operations on the running game and the attribute tools:
// growth sums, raising a slot's attribute, the Ostrel maximum, the live save
// through the game's own routines, item and ability names, and the dumps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "save_fixture.h"
#include "sym/boot.h"

namespace {

using namespace save_test;
using ::testing::HasSubstr;

constexpr uint32_t kAttributes = sym::player_attributes;

TEST(GrowthTest, EachRowAddsUpToItsAttributesWholeRange) {
    const int sums[6] = {6115, 1098, 2859, 2849, 506, 5952};
    for (int a = 0; a < 6; a++) {
        int sum = 0;
        for (int k = 0; k < 99; k++) {
            EXPECT_GT(qv::growth_step(a, k), 0) << a << " step " << k;
            sum += qv::growth_step(a, k);
        }
        EXPECT_EQ(sum, sums[a]) << a;
        EXPECT_EQ(qv::growth_between(a, 0, 99), sums[a]);
        EXPECT_EQ(qv::growth_between(a, 99, 0), -sums[a]);
    }
}

TEST(AreaTableTest, ListedScenesComeFirstThenTheArithmetic) {
    const struct {
        int scene, area, part;
    } cases[] = {{0, 1, 1},  {2, 1, 2},  {30, 3, 6}, {31, 4, 1}, {32, 3, 7},
                 {60, 6, 6}, {62, 6, 7}, {70, 8, 1}, {80, 9, 1}, {95, 10, 3}};
    for (const auto& c : cases) {
        const qv::AreaPart p = qv::scene_to_area(c.scene);
        EXPECT_EQ(p.area, c.area) << c.scene;
        EXPECT_EQ(p.part, c.part) << c.scene;
    }
}

class LiveSaveTest : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        write_pak(pak_with(Note{}.title().seal_header().bytes()).bytes());
        ASSERT_TRUE(qv::load_save_image());
    }
    int word(int slot, size_t k) const {
        const auto& b = qv::save_edit_image().bytes();
        const size_t base = qv::kSlotsOffset + 0xD00 * static_cast<size_t>(slot);
        return b[base + (k ^ 3)] << 8 | b[base + ((k + 1) ^ 3)];
    }
};

TEST_F(LiveSaveTest, RaisingAnAttributeAddsItsGrowthAndStaysInRange) {
    auto& image = qv::save_edit_image();
    const struct {
        const char* name;
        int attribute, from, word_before, delta, level_after, word_after;
    } cases[] = {
        {"RESISTENCIA 8 to 9", 1, 8, 100, 1, 9, 102},    {"RESISTENCIA 9 to 10", 1, 9, 100, 1, 10, 104},
        {"RESISTENCIA 0 to 99", 1, 0, 0, 99, 99, 1098},  {"RESISTENCIA 0 past 99", 1, 0, 0, 150, 99, 1098},
        {"RESISTENCIA 99 to 0", 1, 99, 1098, -99, 0, 0}, {"falling never below 0", 1, 99, 500, -99, 0, 0},
        {"capped at 9999", 5, 19, 9990, 1, 20, 9999},    {"nothing at the top", 2, 99, 700, 1, 99, 700},
    };
    const size_t words[6] = {0x00, 0x08, 0x40, 0x42, 0x46, 0x44};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        image.set_attribute_level(0, c.attribute, 0);
        // Put the level in place, then the word (the level writer moves the word).
        image.set_attribute_level(0, c.attribute, c.from);
        const int shown_index = c.attribute == 1 ? 2 : (c.attribute == 5 ? 5 : 3);
        image.set_value_word(0, shown_index, c.word_before);
        ASSERT_EQ(word(0, words[c.attribute]), c.word_before);
        qv::raise_slot_attribute(0, c.attribute, c.delta);
        EXPECT_EQ(image.attribute_level(0, c.attribute), c.level_after);
        EXPECT_EQ(word(0, words[c.attribute]), c.word_after);
        EXPECT_EQ(word(0, 0x48), image.slot_level(0));
    }
}

TEST_F(LiveSaveTest, HpRaisesBothItsWordsAndARoundTripRestoresThem) {
    auto& image = qv::save_edit_image();
    image.set_value_word(1, 0, 30);
    image.set_value_word(1, 1, 20);
    qv::raise_slot_attribute(1, 0, 1);
    EXPECT_EQ(image.value_word(1, 0), 35);
    EXPECT_EQ(image.value_word(1, 1), 25);
    image.set_attribute_level(1, 3, 10);
    const int at_ten = image.value_word(1, 4);
    image.set_attribute_level(1, 3, 12);
    EXPECT_EQ(image.value_word(1, 4), at_ten + 4 + 4);
    image.set_attribute_level(1, 3, 10);
    EXPECT_EQ(image.value_word(1, 4), at_ten);
}

TEST_F(LiveSaveTest, MaximumTouchesOnlyTheAttributeBlockAndTheAbilities) {
    const uint32_t levels[6] = {0x04, 0x0A, 0x52, 0x53, 0x55, 0x54};
    const uint32_t words[6] = {0x00, 0x08, 0x40, 0x42, 0x46, 0x44};
    for (int a = 0; a < 6; a++) put8(kAttributes + levels[a], 99);
    put8(kAttributes + levels[4], 98);  // REFLEJOS one short: gains its last step, 19
    put16(kAttributes + words[4], 300);
    put16(kAttributes + words[0], 9000);
    const testkit::Snapshot before = snapshot();
    qv::max_live_attributes(rdram());
    EXPECT_EQ(get8(kAttributes + levels[4]), 99);
    EXPECT_EQ(get16(kAttributes + words[4]), 319);
    EXPECT_EQ(get16(kAttributes + words[0]), 9000);  // already at 99: unchanged
    for (uint32_t p = 0; p < 12; p++) EXPECT_EQ(get16(kAttributes + 0x10 + 2 * p), 99) << p;
    EXPECT_EQ(get16(kAttributes + 0x28), 0);  // group 2 is not touched
    EXPECT_EQ(get16(kAttributes + 0x48), (6 * 99 + 9) / 6);
    for (uint32_t k : {0u, 85u}) {
        EXPECT_EQ(get8(sym::ability_table + 6 * k), 1);
        EXPECT_EQ(get8(sym::ability_table_second + 6 * k), 1);
    }
    put8(sym::ability_row_bytes + 3, 7);
    qv::max_live_attributes(rdram());
    EXPECT_EQ(get8(sym::ability_row_bytes + 3), 0);
    expect_only_changed(before, {{kAttributes, kAttributes + 0x58},
                                 {sym::ability_table, sym::ability_table + 6 * 86},
                                 {sym::ability_table_second, sym::ability_table_second + 6 * 86},
                                 {sym::ability_row_bytes, sym::ability_row_bytes + 88}});

    const testkit::Snapshot keyed = snapshot();
    const uint32_t code_key = sym::item_table + 8 + 8 * 38 + 4;
    put8(code_key, 3);
    qv::remove_code_key(rdram());
    EXPECT_EQ(get8(code_key), 0);
    expect_only_changed(keyed, {{code_key & ~7u, (code_key & ~7u) + 8}});
}

TEST_F(LiveSaveTest, ItemNamesFollowTheTableAndSharedNamesMirrorTheirCounts) {
    constexpr uint32_t kTexts = 0x80300000;
    uint32_t next = kTexts;
    auto text = [&](const std::string& s) {
        const uint32_t at = next;
        for (size_t i = 0; i < s.size(); i++) put8(at + static_cast<uint32_t>(i), static_cast<uint8_t>(s[i]));
        put8(at + static_cast<uint32_t>(s.size()), 0);
        next += 64;
        return at;
    };
    auto item_word = [&](int i) { return sym::item_table + 8 + 8 * static_cast<uint32_t>(i); };
    // Items 10..13 through the pointer word, 9 and 14 through the name words.
    const char* sizes[] = {" S", " M", " L", " X"};
    for (int i = 0; i < 4; i++) {
        const uint32_t pointer = next;
        next += 8;
        put32(pointer, text(std::string("POTION") + sizes[i]));
        put32(item_word(10 + i), pointer);
    }
    put32(sym::item_name_words + 4 * 9, text("POTION SP X"));
    put32(sym::item_name_words + 4 * 14, text("ETHER S"));
    put32(sym::item_name_words + 4 * 15, text("CAF\xC9\xC9 NOIR"));
    put32(sym::move_name_table + 4 * 2, text("UPPERCUT"));

    EXPECT_EQ(qv::item_name(10), "POTION S");
    EXPECT_EQ(qv::item_name(9), "POTION SP X");
    EXPECT_EQ(qv::item_name(15), "CAF  NOIR");
    EXPECT_EQ(qv::item_name(0), "ITEM 1");
    EXPECT_EQ(qv::item_name(45), "");
    EXPECT_EQ(qv::ability_name(2), "UPPERCUT");
    EXPECT_EQ(qv::ability_name(85), "TECH 86");
    const struct {
        int item, partner;
    } cases[] = {{10, 13}, {11, 12}, {12, 11}, {13, 10}, {9, 9}, {14, 14}, {44, 44}, {50, 50}};
    for (const auto& c : cases) EXPECT_EQ(qv::item_count_partner(c.item), c.partner) << c.item;

    qv::set_hook_rdram(nullptr);
    EXPECT_EQ(qv::item_name(10), "ITEM 11");
    EXPECT_EQ(qv::item_count_partner(11), 11);
}

TEST_F(LiveSaveTest, LiveSaveStoresTheGamesSlotAndItsSummary) {
    constexpr uint32_t kBlock = 0x80400000;
    auto& alloc = fake(sym::heap_alloc_zeroed).returns(kBlock);
    auto& fill = fake(sym::slot_save_to_buffer).does([](uint8_t* mem, MipsContext* ctx) {
        const uint32_t buffer = static_cast<uint32_t>(ctx->r4);
        for (uint32_t k = 0; k < 0xD00; k++) dirura::mem_w8(mem, buffer + k, static_cast<uint8_t>(k * 3 + 1));
    });
    auto& free = fake(sym::heap_free);
    fake(sym::current_area_code).returns(0x0407);
    put16(sym::game_state + 0x04, 30);
    put16(sym::game_state + 0x0A, 0x0203);
    put8(sym::game_state + 0x1D, 1);
    const MipsContext before = *ctx();

    testing::internal::CaptureStderr();
    ASSERT_TRUE(qv::save_live(8, rdram(), ctx()));
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                HasSubstr("[save] save_live slot 8: scene=30 -> AREA 3-6 TIME=515 DIFF=1 | fn8280=00000407"));
    EXPECT_EQ(alloc.call().a[0], 0xD00u);
    EXPECT_EQ(fill.call().a[0], kBlock);
    EXPECT_EQ(free.call().a[0], kBlock);
    EXPECT_EQ(ctx()->r29, before.r29);
    EXPECT_EQ(ctx()->r4, before.r4);

    const std::vector<uint8_t> file = pak();
    for (size_t k : {size_t{0}, size_t{0x123}, size_t{0xCFB}}) {
        EXPECT_EQ(slot_byte(file, 8, k), static_cast<uint8_t>(k * 3 + 1)) << k;
    }
    const auto level = static_cast<uint8_t>(qv::save_edit_image().slot_level(8));
    const qv::SlotSummary expected{1, 3, 6, level, 0x02, 0x03, 0, 1};
    EXPECT_EQ(std::memcmp(file.data() + qv::kSummariesOffset + 8 * 8, &expected, 8), 0);
}

TEST_F(LiveSaveTest, LiveSaveWithoutHeapRoomLeavesImageAndFileAlone) {
    fake(sym::heap_alloc_zeroed).returns(0);
    auto& fill = fake(sym::slot_save_to_buffer);
    const std::vector<uint8_t> image = qv::save_edit_image().bytes();
    const std::vector<uint8_t> file = pak();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(qv::save_live(8, rdram(), ctx()));
    EXPECT_FALSE(qv::save_live(74, rdram(), ctx()));
    EXPECT_FALSE(qv::save_live(8, rdram(), nullptr));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("[save] save_live: no se pudo reservar 0xD00\n"));
    EXPECT_THAT(log, HasSubstr("[save] save_live: slot 74 no válido (loaded=1)\n"));
    EXPECT_EQ(fill.count(), 0u);
    EXPECT_EQ(qv::save_edit_image().bytes(), image);
    EXPECT_EQ(pak(), file);
}

TEST_F(LiveSaveTest, DumpsListOnlyWhatHoldsSomething) {
    put32(sym::scene_table + 4 * 23, 0x80310000);
    put_bytes(0x80310000, {0xDE, 0xAD});
    put16(sym::game_state + 4, 41);
    put_bytes(0x80320000 + 0x20, {7});
    qv::dump_save_state(rdram(), "t");
    qv::dump_slot_buffer(rdram(), 0x80320000, "b");
    qv::dump_slot_buffer(rdram(), 0x00320000, "never");
    qv::dump_save_state(nullptr, "never");
    const std::string log = testkit::read_text(folder_.path() / "qv_trace.log");
    EXPECT_THAT(log, HasSubstr("[save-dump][t]  idx= 23 (N=2 P=3) rec=80310000  bytes=de ad 00 "));
    EXPECT_EQ(log.find("idx=  0"), std::string::npos);
    EXPECT_THAT(log, HasSubstr("[save-dump][t] progreso global [+4]=41 nivel [+8]=0"));
    EXPECT_THAT(log, HasSubstr("[save-dump][b] === buffer 0xD00 en 80320000 ===\n"));
    EXPECT_THAT(log, HasSubstr("[save-dump][b]  +020 07 00 "));
    EXPECT_EQ(log.find("[save-dump][b]  +000"), std::string::npos);
    EXPECT_EQ(log.find("never"), std::string::npos);
}

}  // namespace
