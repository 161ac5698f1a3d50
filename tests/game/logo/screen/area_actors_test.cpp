// The area actor table: the rows of one area handed to the actor state
// records with their fields, counted whether taken or not, and the walk of the
// whole table.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/logo.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

struct Row {
    uint8_t flags, byte1;
    int16_t x, y, z, angle;
    uint16_t id;
    uint8_t byte12, byte13;
    uint16_t scene;
};

class AreaActorsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        add_ = &fake(sym::actor_state_add_b).records_stack(6).returns(1);
    }
    void table(std::initializer_list<Row> rows) {
        uint32_t a = sym::logo::area_actor_table;
        for (const Row& r : rows) {
            put_bytes(a, {r.flags, r.byte1});
            put16(a + 2, static_cast<uint16_t>(r.x));
            put16(a + 4, static_cast<uint16_t>(r.y));
            put16(a + 6, static_cast<uint16_t>(r.z));
            put16(a + 8, static_cast<uint16_t>(r.angle));
            put16(a + 10, r.id);
            put_bytes(a + 12, {r.byte12, r.byte13});
            put16(a + 14, r.scene);
            a += 16;
        }
        for (uint32_t i = 0; i < 16; i += 4) put32(a + i, 0);
    }
    testkit::Fake* add_;
};

TEST_F(AreaActorsTest, RowsOfTheAreaAreHandedOnWithTheirFields) {
    table({
        {0x40, 7, -300, 25, 1200, -16384, 0x8001, 3, 4, 60},
        {0x00, 0, 1, 2, 3, 4, 0x8002, 0, 0, 70},  // area 7
        {0x00, 0, 5, 6, 7, 8, 0x8003, 0, 0, 69},
        {0x00, 0, 0, 0, 0, 0, 0x0004, 0, 0, 65},  // refused by the records, still counted
    });
    int n = 0;
    add_->does([&n](uint8_t*, MipsContext* c) { c->r2 = n++ < 2 ? 1 : 0; });
    EXPECT_EQ(call(sym::logo::area_actor_records_register, {0xABCD0006}), 3u);
    ASSERT_EQ(add_->count(), 3u);
    const auto& c = add_->call(0);
    EXPECT_EQ(c.f12, -300.0f);
    EXPECT_EQ(c.f14, 25.0f);
    EXPECT_EQ(dirura::bits_f32(c.a[2]), 1200.0f);
    EXPECT_EQ(static_cast<int16_t>(c.a[3]), -16384);
    EXPECT_EQ(c.stack, (std::vector<uint32_t>{0x8001, 3, 4, 60, 0x40, 7}));
    EXPECT_EQ(add_->call(1).stack[0], 0x8003u);
    EXPECT_EQ(add_->call(2).stack[0], 0x0004u);
}

TEST_F(AreaActorsTest, EmptyTableAndOtherAreasRegisterNothing) {
    table({});
    EXPECT_EQ(call(sym::logo::area_actor_records_register, {6}), 0u);
    table({{0, 0, 0, 0, 0, 0, 0x8001, 0, 0, 59}, {0, 0, 0, 0, 0, 0, 0x8002, 0, 0, 70}});
    EXPECT_EQ(call(sym::logo::area_actor_records_register, {6}), 0u);
    EXPECT_EQ(add_->count(), 0u);
}

TEST_F(AreaActorsTest, RegisterAllWalksTheWholeTable) {
    table({{0, 0, 0, 0, 0, 0, 0x8001, 0, 0, 59},
           {0, 0, 0, 0, 0, 0, 0x8002, 0, 0, 70},
           {0, 0, 0, 0, 0, 0, 0x0003, 0, 0, 11}});
    call(sym::logo::area_actor_records_register_all);
    ASSERT_EQ(add_->count(), 3u);
    EXPECT_EQ(add_->call(2).stack[0], 0x0003u);
}

}  // namespace
