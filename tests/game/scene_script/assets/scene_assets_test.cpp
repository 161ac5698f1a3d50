// Scene asset pairs and single resources against a model table and a resource
// slot table modelled by the fakes, the rumble reset and the tile scroll of
// the engine's static display list.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"

namespace {

namespace ss = sym::scene_script;

constexpr uint32_t kModel = 5;
constexpr uint32_t kModelRecord = 0x80300000;
constexpr uint32_t kHeader = 0x80300100;
constexpr uint32_t kRecords = 0x80310000;
constexpr uint32_t kFirstBlock = 0x80400000;
constexpr uint32_t kNone = 0xFFFFFFFF;

class SceneAssetTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        resident_.clear();
        next_block_ = kFirstBlock;
        // The resource slot table: first slot of an id, -1 when none.
        find_ = &fake(sym::resource_find_slot).does([this](uint8_t*, MipsContext* c) {
            auto it = resident_.find(static_cast<uint32_t>(c->r4));
            c->r2 = it == resident_.end() ? -1 : it->second;
        });
        load_ = &fake(sym::file_load_resource).does([this](uint8_t*, MipsContext* c) {
            const uint32_t id = static_cast<uint32_t>(c->r4);
            if (heap_full_) {
                c->r2 = 0;
                return;
            }
            resident_[id] = static_cast<int32_t>(resident_.size());
            c->r2 = sext32(next_block_);
            next_block_ += 0x1000;
        });
        parts_ = &fake(sym::file_attachments_load).returns(1);
        alloc_ = &fake(sym::heap_alloc).does([this](uint8_t*, MipsContext* c) {
            c->r2 = heap_full_ ? 0 : sext32(next_block_);
            if (!heap_full_) next_block_ += 0x1000;
        });
        free_ = &fake(sym::heap_free);
        register_ = &fake(sym::resource_register).does([this](uint8_t*, MipsContext* c) {
            resident_[static_cast<uint32_t>(c->r4)] = static_cast<int32_t>(resident_.size());
            c->r2 = 0;
        });
        remove_ = &fake(sym::resource_remove_slot).returns(0);
        model(kModel, 0x101, 0x102);
    }
    void model(uint32_t m, uint16_t first, uint16_t second) {
        put32(sym::model_table + (m - 1) * 4, kModelRecord);
        put32(kModelRecord, kHeader);
        put16(kHeader, first);
        put16(kHeader + 2, second);
    }
    std::vector<uint32_t> words(uint32_t a, uint32_t n) const {
        std::vector<uint32_t> r;
        for (uint32_t i = 0; i < n; i++) r.push_back(get32(a + 4 * i));
        return r;
    }
    void put_words(uint32_t a, const std::vector<uint32_t>& w) {
        for (size_t i = 0; i < w.size(); i++) put32(a + 4 * i, w[i]);
    }

    std::map<uint32_t, int32_t> resident_;
    uint32_t next_block_ = kFirstBlock;
    bool heap_full_ = false;
    testkit::Fake *find_ = nullptr, *load_ = nullptr, *parts_ = nullptr, *alloc_ = nullptr, *free_ = nullptr,
                  *register_ = nullptr, *remove_ = nullptr;
};

TEST_F(SceneAssetTest, InitEmptiesRecords) {
    for (uint32_t i = 0; i < 4 * 6; i++) put32(kRecords + 4 * i, 0x11110000 + i);
    call(ss::scene_asset_pairs_init, {3, kRecords});
    for (uint32_t r = 0; r < 3; r++) {
        EXPECT_EQ(words(kRecords + 24 * r, 6),
                  (std::vector<uint32_t>{kNone, kNone, 0x11110002 + 6 * r, 0, 0, 0x11110005 + 6 * r}))
            << r;
    }
    EXPECT_EQ(get32(kRecords + 72), 0x11110012u) << "the fourth record stays";

    for (uint32_t i = 0; i < 4 * 3; i++) put32(kRecords + 4 * i, 0x22220000 + i);
    call(ss::scene_resources_init, {3, kRecords});
    for (uint32_t r = 0; r < 3; r++) EXPECT_EQ(words(kRecords + 12 * r, 3), (std::vector<uint32_t>{kNone, 0, 0}));
    EXPECT_EQ(get32(kRecords + 36), 0x22220009u);

    const auto before = snapshot();
    call(ss::scene_asset_pairs_init, {0, kRecords});
    call(ss::scene_resources_init, {0xFFFFFFFF, kRecords});
    expect_only_changed(before, {});
}

// Each half whose file is neither resident nor id 0 is loaded into a block of
// its own and its parts loaded into it; a resident or zero id leaves its half
// as it was.
TEST_F(SceneAssetTest, PairLoad) {
    const struct {
        const char* name;
        uint16_t first, second;
        bool first_resident, second_resident;
        std::vector<uint32_t> record;
    } cases[] = {
        {"both", 0x101, 0x102, false, false, {0x101, 0x102, 0x77, kFirstBlock, kFirstBlock + 0x1000, 0x88}},
        {"first resident", 0x101, 0x102, true, false, {kNone, 0x102, 0x77, 0, kFirstBlock, 0x88}},
        {"second resident", 0x101, 0x102, false, true, {0x101, kNone, 0x77, kFirstBlock, 0, 0x88}},
        {"second id 0", 0x101, 0, false, false, {0x101, kNone, 0x77, kFirstBlock, 0, 0x88}},
        {"both resident", 0x101, 0x102, true, true, {kNone, kNone, 0x77, 0, 0, 0x88}},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.name);
        model(kModel, c.first, c.second);
        if (c.first_resident) resident_[c.first] = 0;
        if (c.second_resident) resident_[c.second] = 1;
        put_words(kRecords, {kNone, kNone, 0x77, 0, 0, 0x88});
        EXPECT_EQ(call(ss::scene_asset_pair_load, {kModel, kRecords}), 1u);
        EXPECT_EQ(words(kRecords, 6), c.record);
        ASSERT_EQ(parts_->count(), load_->count());
        for (size_t i = 0; i < load_->count(); i++) {
            EXPECT_EQ(parts_->call(i).a[0], load_->call(i).a[0]);
            EXPECT_EQ(parts_->call(i).a[1], kFirstBlock + 0x1000 * i);
        }
    }
}

// A file the heap has no room for leaves its half empty, loads no parts and
// is reported with 0.
TEST_F(SceneAssetTest, PairLoadWithoutHeapReportsZero) {
    heap_full_ = true;
    put_words(kRecords, {kNone, kNone, 0x77, 0, 0, 0x88});
    EXPECT_EQ(call(ss::scene_asset_pair_load, {kModel, kRecords}), 0u);
    EXPECT_EQ(words(kRecords, 6), (std::vector<uint32_t>{kNone, kNone, 0x77, 0, 0, 0x88}));
    EXPECT_EQ(load_->count(), 2u);
    EXPECT_EQ(parts_->count(), 0u);
}

// Freeing a pair unregisters and frees only the halves that hold a file; the
// ids stay.
TEST_F(SceneAssetTest, PairFreeReleasesOnlyLoadedHalves) {
    resident_[0x101] = 0;
    put_words(kRecords, {kNone, kNone, 0x77, 0, 0, 0x88});
    call(ss::scene_asset_pair_load, {kModel, kRecords});
    ASSERT_EQ(resident_.count(0x102), 1u);
    find_ = &fake(sym::resource_find_slot).returns(6);
    EXPECT_EQ(call(ss::scene_asset_pair_free, {kRecords}), 1u);
    EXPECT_EQ(words(kRecords, 6), (std::vector<uint32_t>{kNone, 0x102, 0x77, 0, 0, 0x88}));
    ASSERT_EQ(find_->count(), 1u);
    EXPECT_EQ(find_->call().a[0], 0x102u);
    ASSERT_EQ(remove_->count(), 1u);
    EXPECT_EQ(remove_->call().a[0], 6u);
    ASSERT_EQ(free_->count(), 1u);
    EXPECT_EQ(free_->call().a[0], kFirstBlock);

    EXPECT_EQ(call(ss::scene_asset_pair_free, {kRecords}), 1u);
    EXPECT_EQ(free_->count(), 1u) << "nothing left to free";
}

// A single resource: the model's first or second id into a buffer of the
// record's size. Resident, id 0, size 0 and an exhausted heap report 0 and
// leave the record as it was.
TEST_F(SceneAssetTest, ResourceLoad) {
    const struct {
        const char* name;
        uint32_t routine;
        uint32_t size;
        bool resident, heap_full;
        uint16_t second;
        uint32_t result;
        uint32_t id;
    } cases[] = {
        {"first", ss::scene_resource_list_load, 0xE000, false, false, 0x102, 1, 0x101},
        {"second", ss::scene_resource_list_load_second, 0xE000, false, false, 0x102, 1, 0x102},
        {"resident", ss::scene_resource_list_load, 0xE000, true, false, 0x102, 0, 0},
        {"second id 0", ss::scene_resource_list_load_second, 0xE000, false, false, 0, 0, 0},
        {"no size", ss::scene_resource_list_load, 0, false, false, 0x102, 0, 0},
        {"heap exhausted", ss::scene_resource_list_load, 0xE000, false, true, 0x102, 0, 0},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.name);
        model(kModel, 0x101, c.second);
        if (c.resident) resident_[0x101] = 3;
        heap_full_ = c.heap_full;
        put_words(kRecords, {kNone, c.size, 0});
        EXPECT_EQ(call(c.routine, {kModel, kRecords}), c.result);
        if (c.result == 0) {
            EXPECT_EQ(words(kRecords, 3), (std::vector<uint32_t>{kNone, c.size, 0}));
            EXPECT_EQ(register_->count(), 0u);
            EXPECT_EQ(parts_->count(), 0u);
            continue;
        }
        EXPECT_EQ(words(kRecords, 3), (std::vector<uint32_t>{c.id, c.size, kFirstBlock}));
        ASSERT_EQ(alloc_->count(), 1u);
        EXPECT_EQ(alloc_->call().a[0], c.size);
        ASSERT_EQ(register_->count(), 1u);
        EXPECT_EQ(register_->call().a[0], c.id);
        EXPECT_EQ(register_->call().a[1], kFirstBlock);
        ASSERT_EQ(parts_->count(), 1u);
        EXPECT_EQ(parts_->call().a[0], c.id);
        EXPECT_EQ(parts_->call().a[1], kFirstBlock);

        // Loading the same record again finds the file resident.
        EXPECT_EQ(call(c.routine, {kModel, kRecords}), 0u);
        EXPECT_EQ(words(kRecords, 3), (std::vector<uint32_t>{c.id, c.size, kFirstBlock}));
        EXPECT_EQ(alloc_->count(), 1u);
    }
}

TEST_F(SceneAssetTest, ResourceFree) {
    put_words(kRecords, {0x101, 0xE000, 0});
    EXPECT_EQ(call(ss::scene_resource_free, {kRecords}), 0u);
    EXPECT_EQ(find_->count(), 0u);
    EXPECT_EQ(free_->count(), 0u);
    EXPECT_EQ(words(kRecords, 3), (std::vector<uint32_t>{0x101, 0xE000, 0}));

    put_words(kRecords, {0x101, 0xE000, kFirstBlock});
    resident_[0x101] = 9;
    EXPECT_EQ(call(ss::scene_resource_free, {kRecords}), 1u);
    EXPECT_EQ(words(kRecords, 3), (std::vector<uint32_t>{0x101, 0, 0}));
    ASSERT_EQ(remove_->count(), 1u);
    EXPECT_EQ(remove_->call().a[0], 9u);
    ASSERT_EQ(free_->count(), 1u);
    EXPECT_EQ(free_->call().a[0], kFirstBlock);
}

// The id's slot is looked up by its low 16 bits and removed; -1 needs no
// lookup.
TEST_F(SceneAssetTest, Unregister) {
    resident_[0x0005] = 12;
    const struct {
        uint32_t id;
        uint32_t remove_result;
        uint32_t result;
        int removed_slot;  // -1: no removal
    } cases[] = {
        {0x0005, 0, 1, 12}, {0x10005, 0, 1, 12}, {0x0006, 0, 0, -1}, {0x0005, kNone, 0, 12}, {kNone, 0, 1, -1},
    };
    for (const auto& c : cases) {
        remove_ = &fake(sym::resource_remove_slot).returns(c.remove_result);
        const size_t finds = find_->count();
        EXPECT_EQ(call(ss::scene_resource_unregister, {c.id}), c.result) << std::hex << c.id;
        if (c.id == kNone) {
            EXPECT_EQ(find_->count(), finds);
        } else {
            EXPECT_EQ(find_->calls().back().a[0], c.id & 0xFFFF);
        }
        if (c.removed_slot < 0) {
            EXPECT_EQ(remove_->count(), 0u);
        } else {
            ASSERT_EQ(remove_->count(), 1u);
            EXPECT_EQ(remove_->call().a[0], static_cast<uint32_t>(c.removed_slot));
        }
    }
}

TEST_F(SceneAssetTest, RumbleInit) {
    auto& rumble = fake(sym::rumble_init_all);
    call(ss::scene_rumble_init);
    EXPECT_EQ(rumble.count(), 1u);
}

// The tile-size command for tile 0 and its four operand words in the static
// display list; nothing else changes.
TEST_F(SceneAssetTest, TileScroll) {
    constexpr uint32_t kXY = 0x80320000;
    const uint32_t command = ss::scene_tile_display_list + 0x98;
    const uint32_t origin = ss::scene_tile_display_list + 0xA8;
    const struct {
        int32_t x, y;
        uint32_t word0;
    } cases[] = {
        {10, 3, 0xF202800C},
        {0, 0, 0xF2000000},
        {-1, 1024, 0xF2FFC000},  // 4x and 4y keep 12 bits
        {1, 2, 0xF2004008},
    };
    for (const auto& c : cases) {
        put32(kXY, static_cast<uint32_t>(c.x));
        put32(kXY + 4, static_cast<uint32_t>(c.y));
        const auto before = snapshot();
        call(ss::scene_tile_scroll_set, {kXY});
        expect_only_changed(before, {{command, command + 8}, {origin, origin + 16}});
        EXPECT_EQ(words(command, 2), (std::vector<uint32_t>{c.word0, 0x00080080})) << c.x << " " << c.y;
        EXPECT_EQ(words(origin, 4),
                  (std::vector<uint32_t>{static_cast<uint32_t>(4 * c.x), static_cast<uint32_t>(4 * c.y), 128, 128}));
    }
}

}  // namespace
