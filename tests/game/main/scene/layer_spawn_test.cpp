// Process spawning by layer: the parent of each layer, the layer limits, the
// fields of a new process, and the spawners with a display object.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kGs = sym::game_state;
constexpr uint32_t kSceneRoot = kGs + 0x3C, kLayer0 = kGs + 0x40, kEffect = kGs + 0x44, kLayer1 = kGs + 0x4C,
                   kBody = kGs + 0x50, kLayer4Limit = kGs + 0x22C;
constexpr uint32_t kRecord = 0xB4;  // bytes of a process record

class LayerSpawnTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kParents = 0x80300000;   // one record per layer word
    static constexpr uint32_t kChildren = 0x80310000;  // existing children
    static constexpr uint32_t kPool = 0x80380000;      // records handed out by the fake

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        const uint32_t words[] = {kSceneRoot, kLayer0, kEffect, kLayer1, kBody};
        for (uint32_t i = 0; i < 5; i++) put32(words[i], kParents + kRecord * i);
        put32(kLayer4Limit, 70);
        create_ = &fake(sym::process_create_child).does([this](uint8_t* r, MipsContext* c) {
            const uint32_t parent = static_cast<uint32_t>(c->r4);
            const uint32_t p = kPool + kRecord * next_++;
            for (uint32_t o = 0x2C; o < kRecord; o += 4) dirura::mem_w32(r, p + o, 0);
            link(parent, p);
            c->r2 = sext32(p);
        });
    }

    void link(uint32_t parent, uint32_t child) {
        put32(child + 0x00, get32(parent + 0x08));
        put32(parent + 0x08, child);
    }
    void add_children(uint32_t parent, uint32_t n, uint8_t layer) {
        for (uint32_t i = 0; i < n; i++) {
            const uint32_t c = kChildren + kRecord * used_++;
            put8(c + 0x34, layer);
            link(parent, c);
        }
    }
    uint32_t parent_of(uint32_t word) { return get32(word); }

    // process_spawn(parent, descriptor by value, layer), the descriptor words
    // 0x11..0x55.
    uint32_t spawn(uint32_t fn, uint32_t layer, uint32_t explicit_parent = 0, float x = 0, float y = 0, float z = 0) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, explicit_parent).a(1, 0x11).a(2, 0x22).a(3, 0x33).stack(4, 0x44).stack(5, 0x55);
        c.stack(6, 0xFFFFFF00 | layer).stackf(7, x).stackf(8, y).stackf(9, z);
        return c.call(fn).v0();
    }

    testkit::Fake* create_ = nullptr;
    uint32_t next_ = 0, used_ = 0;
};

TEST_F(LayerSpawnTest, ParentOfEachLayer) {
    struct Case {
        uint32_t layer;
        uint32_t word;
    };
    for (const Case& c :
         {Case{0, kLayer0}, Case{1, kLayer1}, Case{2, kBody}, Case{3, kEffect}, Case{4, kEffect}, Case{6, kEffect},
          Case{7, kBody}, Case{8, kSceneRoot}, Case{9, kSceneRoot}, Case{255, kSceneRoot}, Case{0x104, kEffect}}) {
        EXPECT_EQ(call(sym::func_8012C3A0_1024B70, {0x80123450, c.layer}), parent_of(c.word)) << c.layer;
    }
    EXPECT_EQ(call(sym::func_8012C3A0_1024B70, {0x80123450, 5}), 0x80123450u);
    EXPECT_EQ(call(sym::func_8012C3A0_1024B70, {0, 5}), 0u);
    put32(kEffect, 0);
    for (uint32_t layer : {3u, 4u, 6u}) {
        EXPECT_EQ(spawn(sym::process_spawn, layer), 0u) << layer;
    }
    EXPECT_EQ(create_->count(), 0u);
}

TEST_F(LayerSpawnTest, LimitsCountOnlyTheirOwnLayer) {
    struct Case {
        const char* what;
        uint32_t word;
        uint8_t layer;
        uint32_t existing;
        int32_t limit4;
        bool spawns;
    };
    const Case cases[] = {
        {"layer 6: a 31st", kEffect, 6, 30, 70, true},        {"layer 6: no 32nd", kEffect, 6, 31, 70, false},
        {"layer 7: a 49th", kBody, 7, 48, 70, true},          {"layer 7: no 50th", kBody, 7, 49, 70, false},
        {"layer 4: a 71st", kEffect, 4, 70, 70, true},        {"layer 4: no 72nd", kEffect, 4, 71, 70, false},
        {"layer 4 limit 0: one", kEffect, 4, 0, 0, true},     {"layer 4 limit 0: no second", kEffect, 4, 1, 0, false},
        {"layer 4 limit -1: none", kEffect, 4, 0, -1, false}, {"layer 200: no limit", kSceneRoot, 200, 1500, 70, true},
        {"layer 8: 999 + 1", kSceneRoot, 8, 1000, 70, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        put32(kLayer4Limit, static_cast<uint32_t>(c.limit4));
        add_children(parent_of(c.word), c.existing, c.layer);
        const uint32_t p = spawn(sym::process_spawn, c.layer);
        EXPECT_EQ(p != 0, c.spawns);
        if (p != 0) {
            EXPECT_EQ(create_->call().a[0], parent_of(c.word));
        }
    }
    // Other layers under the same parent do not count: 49 of layer 7 leave
    // layer 2 free, 40 of layer 8 leave layer 8 under its limit, and children
    // without a layer count as layer 0.
    TearDown();
    SetUp();
    add_children(parent_of(kBody), 49, 7);
    EXPECT_NE(spawn(sym::process_spawn, 2), 0u);
    EXPECT_EQ(spawn(sym::process_spawn, 7), 0u);
    add_children(parent_of(kSceneRoot), 40, 200);
    add_children(parent_of(kSceneRoot), 999, 8);
    EXPECT_NE(spawn(sym::process_spawn, 8), 0u);
}

TEST_F(LayerSpawnTest, NewProcessFields) {
    put32(kPool + 0x30, 0xFFFFFFFF);
    create_->does([this](uint8_t*, MipsContext* c) {
        // The descriptor arrives as five consecutive words.
        const uint32_t d = static_cast<uint32_t>(c->r5);
        for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(get32(d + 4 * i), 0x11u * (i + 1));
        put32(kPool + 0x30, 0xFFFFFFFF);
        c->r2 = sext32(kPool);
    });
    EXPECT_EQ(spawn(sym::process_spawn, 0x106), kPool);
    EXPECT_EQ(get8(kPool + 0x34), 6);
    EXPECT_EQ(get8(kPool + 0x3E), 25);
    EXPECT_EQ(get32(kPool + 0x30), 0u);

    create_->returns(0).does(nullptr);
    EXPECT_EQ(spawn(sym::process_spawn, 3), 0u) << "an empty pool";
}

TEST_F(LayerSpawnTest, SpawnWithSlotOrModelPlacesTheObject) {
    constexpr uint32_t kObject = 0x80390000, kModelRec = 0x80390100, kSlotRec = 0x80390200;
    auto& object = fake(sym::object_create_forward).returns(kObject);
    auto& destroy = fake(sym::process_destroy);
    put32(kObject + 0x2C, kModelRec);
    put32(kObject + 0x30, kSlotRec);

    const uint32_t p = spawn(sym::process_spawn_with_slot, 4, 0, 1.5f, -2.0f, 300.0f);
    ASSERT_NE(p, 0u);
    EXPECT_EQ(object.call().a[0], p);
    EXPECT_EQ(object.call().a[1], sym::spawn_slot_object_descriptor);
    EXPECT_EQ(getf(kSlotRec + 4), 1.5f);
    EXPECT_EQ(getf(kSlotRec + 8), -2.0f);
    EXPECT_EQ(getf(kSlotRec + 12), 300.0f);
    EXPECT_EQ(get32(p + 0x30), 1u);
    EXPECT_EQ(get8(p + 0x34), 4);
    EXPECT_EQ(get8(p + 0x3E), 25);

    const uint32_t q = spawn(sym::process_spawn_with_model, 1, 0, 7.0f, 8.0f, 9.0f);
    ASSERT_NE(q, 0u);
    EXPECT_EQ(object.call(1).a[1], sym::spawn_model_object_descriptor);
    EXPECT_EQ(getf(kModelRec + 4), 7.0f);
    EXPECT_EQ(get32(q + 0x30), 1u);

    // No display object: the process is freed again.
    object.returns(0);
    EXPECT_EQ(spawn(sym::process_spawn_with_slot, 4), 0u);
    ASSERT_EQ(destroy.count(), 1u);
    EXPECT_EQ(destroy.call().a[0], kPool + 2 * kRecord);
}

TEST_F(LayerSpawnTest, DestroyHandlerAndErrorStop) {
    auto& destroy = fake(sym::process_destroy);
    call(sym::process_destroy_handler, {0x80345670, sym::process_object_list});
    ASSERT_EQ(destroy.count(), 1u);
    EXPECT_EQ(destroy.call().a[0], 0x80345670u);

    put32(0x80000000, 0xDEADBEEF);
    game::GuestCall c(rdram(), ctx());
    c.a(0, 1).call(sym::error_stop);
    EXPECT_EQ(get32(0x80000000), 0u) << "the word at guest address 0";
}

}  // namespace
