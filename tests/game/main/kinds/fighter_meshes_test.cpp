// The mesh pairs of parts 9 and 12 of the fighter kinds.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kList = 0x80400000, kObjects = 0x80410000, kModels = 0x80420000, kProcess = 0x80430000;
constexpr uint32_t kRecord = sym::actor_slot_records + 224 * 4;
constexpr uint32_t kHeaders = 0x80450000;

uint32_t model(uint32_t i) { return kModels + 0x80 * i; }

class FighterMeshesTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t i = 0; i < 25; i++) {
            put32(kList + 4 * i, kObjects + 0x40 * i);
            put32(kObjects + 0x40 * i + 0x2C, model(i));
            put32(model(i) + 0x28, 0xAAAA0000 + i);
            put16(model(i) + 0x00, 0x77);
        }
        put32(kProcess + 0x5C, kRecord);
        // Model id k's pointer table holds 0x0600kkii at entry ii.
        for (uint32_t id = 1; id <= 20; id++) {
            const uint32_t header = kHeaders + 0x100 * id;
            put32(sym::model_table + 4 * (id - 1), header);
            put32(header + 4, header + 0x10);
            for (uint32_t e = 0; e < 8; e++) put32(header + 0x10 + 4 * e, 0x06000000 | (id << 8) | e);
        }
        // Table t, pair n: part 9 from model t + 1 entry n, part 12 from model t + 11 entry n + 4.
        for (uint32_t t = 0; t < 8; t++)
            for (uint32_t n = 0; n < 3; n++) {
                const uint32_t pair = sym::fighter_mesh_tables + 24 * t + 8 * n;
                put16(pair, t + 1);
                put16(pair + 2, n);
                put16(pair + 4, t + 11);
                put16(pair + 6, n + 4);
            }
    }
};

TEST_F(FighterMeshesTest, EachKindWordHasItsTableAndOnlyTwoMeshWordsChange) {
    struct Case {
        uint32_t kind, table;
    };
    const Case cases[] = {{0x029, 0}, {0x02B, 1}, {0x02C, 2}, {0x02D, 3},
                          {0x11B, 4}, {0x11C, 5}, {0x057, 6}, {0x4057, 7}};
    for (const Case& c : cases) {
        for (uint32_t n = 0; n < 3; n++) {
            SCOPED_TRACE(testing::Message() << std::hex << "kind " << c.kind << " pair " << n);
            put16(kRecord + 0x0E, c.kind);
            const auto before = snapshot();
            call(sym::fighter_part_meshes_set, {kProcess, kList, 0x100 | n});
            EXPECT_EQ(get32(model(9) + 0x28), 0x06000000u | ((c.table + 1) << 8) | n);
            EXPECT_EQ(get32(model(12) + 0x28), 0x06000000u | ((c.table + 11) << 8) | (n + 4));
            expect_only_changed(before, {{model(9) + 0x28, model(9) + 0x2C}, {model(12) + 0x28, model(12) + 0x2C}});
        }
    }
}

TEST_F(FighterMeshesTest, OtherKindsChangeNothing) {
    for (uint32_t kind : {0x02Au, 0x157u, 0x1057u, 0x000u}) {
        SCOPED_TRACE(kind);
        put16(kRecord + 0x0E, kind);
        const auto before = snapshot();
        call(sym::fighter_part_meshes_set, {kProcess, kList, 1});
        expect_only_changed(before, {});
    }
}

}  // namespace
