// Spawn-serial selection over the layer parents and their children, and the
// process colour list.
#include <gtest/gtest.h>

#include "object_api_fixture.h"

namespace {

using object_api_test::ObjectApiTest;

constexpr uint32_t kSelected = sym::game_state + 0x108;

class SpawnSerialTest : public ObjectApiTest {
protected:
    // Layer parents 0x40, 0x44, 0x4C and 0x50, each with two children, and a
    // grandchild under the body parent's first child.
    void SetUp() override {
        ObjectApiTest::SetUp();
        const uint32_t slots[] = {0x40, 0x44, 0x4C, 0x50};
        for (uint32_t l = 0; l < 4; l++) {
            put32(sym::game_state + slots[l], parent(l));
            put32(parent(l) + 0x08, child(l, 0));
            put32(child(l, 0), child(l, 1));
        }
        put32(child(3, 0) + 0x08, grandchild());
    }
    static uint32_t parent(uint32_t l) { return 0x80300000 + 0x1000 * l; }
    static uint32_t child(uint32_t l, uint32_t i) { return parent(l) + 0x200 * (i + 1); }
    static uint32_t grandchild() { return 0x80380000; }
    void serial(uint32_t p, uint8_t s) { put8(p + 0x35, s); }
    uint32_t has_serial(uint32_t p) { return call(sym::process_or_child_has_serial, {p}); }
};

TEST_F(SpawnSerialTest, SerialIsFoundOnTheProcessOrADirectChildOnly) {
    put8(kSelected, 9);
    EXPECT_EQ(has_serial(parent(0)), 0u);
    serial(child(0, 1), 9);
    EXPECT_EQ(has_serial(parent(0)), 1u) << "last child of the sibling chain";
    serial(parent(1), 9);
    EXPECT_EQ(has_serial(parent(1)), 1u);
    serial(grandchild(), 9);
    EXPECT_EQ(has_serial(parent(3)), 0u) << "two levels down is not searched";
    put8(kSelected, 0);
    serial(parent(2), 0);
    EXPECT_EQ(has_serial(parent(2)), 0u) << "serial 0 is no serial";
}

TEST_F(SpawnSerialTest, SelectionStepsToTheNextSerialInUse) {
    serial(child(2, 1), 12);
    serial(grandchild(), 8);
    put8(kSelected, 5);
    call(sym::spawn_serial_select_step, {0x303});  // the low byte: 3
    EXPECT_EQ(get8(kSelected), 12u) << "8 is too deep; 12 is a child of layer 1";
    call(sym::spawn_serial_select_step, {255});  // backwards by one, round the byte
    EXPECT_EQ(get8(kSelected), 12u) << "no other serial: back at the start";

    // A step of 0 stops at once; a step from 250 wraps to 4.
    serial(parent(0), 4);
    call(sym::spawn_serial_select_step, {0});
    EXPECT_EQ(get8(kSelected), 12u);
    put8(kSelected, 250);
    call(sym::spawn_serial_select_step, {2});
    EXPECT_EQ(get8(kSelected), 4u);
}

TEST_F(SpawnSerialTest, ColourListSetsThePrimitiveColour) {
    const uint32_t p = 0x80390000, obj = 0x803A0000;
    put32(p + 0x24, obj);
    game::GuestCall c(rdram(), ctx());
    c.a(0, p).a(1, 0x1FF).a(2, 0x280).a(3, 0x10).stack(4, 0xABC7).call(sym::process_color_display_list);
    EXPECT_EQ(c.v0(), p + 0x9C);
    EXPECT_EQ(get32(obj + 0x24), 0x80000600u);
    const uint32_t expected[6] = {0xDE000000, sym::process_color_shape_list, 0xFA000000, 0xFF8010C7, 0xDF000000, 0};
    for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(get32(p + 0x9C + 4 * i), expected[i]) << i;
}

}  // namespace
