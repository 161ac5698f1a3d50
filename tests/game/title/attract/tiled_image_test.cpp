// The title's tiled image: its object, the display list written once into a
// heap block (head, fifteen tiles column by column, end), the retry after a
// failed creation and a failed heap request; and the notice's four lines.
#include "attract_fixture.h"

namespace {

using attract_test::AttractTest;

class TiledImageTest : public AttractTest {
protected:
    static constexpr uint32_t kObject = 0x80400000, kSlotRec = 0x80410000, kBlock = 0x80500000;

    void SetUp() override {
        AttractTest::SetUp();
        stub(sym::kind_slot_spawn);
        stub(sym::object_create).returns(kObject);
        stub(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            put32(sym::process_object_list, kObject);
            c->r2 = 1;
        });
        put32(kObject + attract_test::kSlot, kSlotRec);
        put16(kSlotRec, 0x77);
        stub(sym::heap_alloc_zeroed).returns(kBlock);
        stub(sym::memory_is_expanded).returns(0);
        // Each tile's image is its table word marked with the resource.
        stub(sym::resource_pointer).does([](uint8_t*, MipsContext* c) {
            c->r2 = sext32(0x80600000 + (static_cast<uint32_t>(c->r5) & 0xFFFF));
        });
        for (uint32_t r = 0; r < 3; r++) {
            for (uint32_t c = 0; c < 5; c++) put32(sym::title::title_tile_table + 20 * r + 4 * c, 0x1000 * (r * 5 + c));
        }
    }

    std::pair<uint32_t, uint32_t> command(uint32_t i) const {
        return {get32(kBlock + 8 * i), get32(kBlock + 8 * i + 4)};
    }
};

TEST_F(TiledImageTest, DisplayListDrawsFifteenTilesColumnByColumn) {
    const auto before = snapshot();
    run_state(sym::title::title_tiled_image_setup);
    EXPECT_EQ(of(sym::kind_slot_spawn).call().a[0], 128u);
    EXPECT_EQ(of(sym::object_create).call().a[1], sym::spawn_slot_object_descriptor);
    EXPECT_EQ(of(sym::heap_alloc_zeroed).call().a[0], 0x1000u);
    EXPECT_EQ(get16(kObject + 0x28), 128u);
    EXPECT_EQ(get32(kObject + 0x24), 0x80000600u);
    EXPECT_EQ(get32(kSlotRec + 0x28), kBlock);
    EXPECT_EQ(get16(kSlotRec), 0u);
    EXPECT_EQ(handler(kProcess), sym::title::func_801C0F64_11BAA34);

    const std::pair<uint32_t, uint32_t> head[] = {
        {0xE7000000, 0},          {0xE3000A01, 0},          {0xE3000C00, 0x00080000}, {0xD9F1FBFF, 0},
        {0xED000000, 0x004FC3BC}, {0xE200001C, 0x0F0A4000}, {0xFCFFFFFF, 0xFFFCF67B}, {0xD7000002, 0xFFFFFFFF},
        {0xE3000F00, 0},          {0xE2001E01, 0},          {0xF9000000, 1},          {0xE3001201, 0x2000},
        {0xE3001001, 0},          {0xE3000C00, 0}};
    for (uint32_t i = 0; i < 14; i++) EXPECT_EQ(command(i), head[i]) << i;
    const auto& res = of(sym::resource_pointer);
    ASSERT_EQ(res.count(), 15u);
    uint32_t i = 14;
    for (uint32_t c = 0; c < 5; c++) {
        for (uint32_t r = 0; r < 3; r++, i += 10) {
            const uint32_t n = c * 3 + r;
            EXPECT_EQ(res.call(n).a[0], 121u);
            EXPECT_EQ(res.call(n).a[1], 0x1000 * (r * 5 + c));
            EXPECT_EQ(command(i), std::make_pair(0xFD100000u, 0x80600000 + 0x1000 * (r * 5 + c))) << c << r;
            EXPECT_EQ(command(i + 1), std::make_pair(0xF5100000u, 0x0709C260u));
            EXPECT_EQ(command(i + 2), std::make_pair(0xE6000000u, 0u));
            EXPECT_EQ(command(i + 3), std::make_pair(0xF3000000u, 0x077FF080u));
            EXPECT_EQ(command(i + 4), std::make_pair(0xE7000000u, 0u));
            EXPECT_EQ(command(i + 5), std::make_pair(0xF5102000u, 0x0009C260u));
            EXPECT_EQ(command(i + 6), std::make_pair(0xF2000000u, 0x000FC07Cu));
            const uint32_t x0 = 64 * c, y0 = 56 + 32 * r;
            EXPECT_EQ(command(i + 7),
                      std::make_pair(0xE4000000u | ((x0 + 64) * 4) << 12 | (y0 + 32) * 4, (x0 * 4) << 12 | y0 * 4))
                << c << r;
            EXPECT_EQ(command(i + 8), std::make_pair(0xE1000000u, 0u));
            EXPECT_EQ(command(i + 9), std::make_pair(0xF1000000u, 0x04000400u));
        }
    }
    EXPECT_EQ(command(14 + 7), std::make_pair(0xE4100160u, 0x000000E0u));   // the first tile
    EXPECT_EQ(command(154 + 7), std::make_pair(0xE4500260u, 0x004001E0u));  // the last: (256, 120)-(320, 152)
    EXPECT_EQ(command(164), std::make_pair(0xD7000000u, 0x80008000u));
    EXPECT_EQ(command(165), std::make_pair(0xDF000000u, 0u));
    // Nothing past the 166 commands, nothing outside the block and the object.
    expect_only_changed(before, {{kBlock, kBlock + 166 * 8},
                                 {kObject, kObject + 0x34},
                                 {kSlotRec, kSlotRec + 0x50},
                                 {kProcess, kProcess + 0x20},
                                 {sym::process_object_list, sym::process_object_list + 4}});

    // The empty handler leaves the list as it is.
    const auto after = snapshot();
    step(kProcess);
    expect_only_changed(after, {});
}

TEST_F(TiledImageTest, ExpandedMemoryWidensTheScissor) {
    of(sym::memory_is_expanded).returns(1);
    run_state(sym::title::title_tiled_image_setup);
    EXPECT_EQ(command(4), std::make_pair(0xED000000u, 0x009FC77Cu));
}

TEST_F(TiledImageTest, FailedCreationRetriesAndFailedHeapWritesNoList) {
    of(sym::object_create).returns(0);
    for (int f = 0; f < 2; f++) run_state(sym::title::title_tiled_image_setup);
    EXPECT_EQ(of(sym::kind_slot_spawn).count(), 2u);
    EXPECT_EQ(of(sym::heap_alloc_zeroed).count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);

    of(sym::object_create).returns(kObject);
    of(sym::heap_alloc_zeroed).returns(0);
    const auto before = snapshot();
    run_state(sym::title::title_tiled_image_setup);
    EXPECT_EQ(get32(kSlotRec + 0x28), 0u);
    EXPECT_EQ(of(sym::resource_pointer).count(), 0u);
    EXPECT_EQ(handler(kProcess), sym::title::func_801C0F64_11BAA34);
    expect_only_changed(before, {{kObject, kObject + 0x34},
                                 {kSlotRec, kSlotRec + 0x50},
                                 {kProcess, kProcess + 0x20},
                                 {sym::process_object_list, sym::process_object_list + 4}});
}

TEST_F(TiledImageTest, NoticeComposesFourCentredLines) {
    run_state(sym::title::title_notice_start);
    EXPECT_EQ(handler(kProcess), sym::title::title_notice_compose);
    step(kProcess);
    EXPECT_EQ(getf(kProcess + 0x90), 150.0f);
    ASSERT_EQ(compose_->count(), 4u);
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(text(i).slot, 1 + i);
        EXPECT_EQ(text(i).x, 2000u);
        EXPECT_EQ(text(i).y, 80 + 10 * i);
        EXPECT_EQ(text(i).text, sym::title::title_notice_texts + 28 * i);
    }
    EXPECT_EQ(handler(kProcess), sym::title::func_801C1034_11BAB04);
    step(kProcess);
    EXPECT_EQ(compose_->count(), 4u);
}

}  // namespace
