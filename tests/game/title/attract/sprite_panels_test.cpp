// The title's sprite panels: the row, the grid and band, their group heads
// past any earlier objects, every sprite starting clear; and the three
// slot-record objects with their draw tables, places, scales and colours.
#include "attract_fixture.h"

namespace {

using attract_test::AttractTest;

class SpritePanelsTest : public AttractTest {
protected:
    static constexpr uint32_t kObjects = 0x80400000, kSlots = 0x80500000;

    struct Sprite {
        uint32_t flags, x, y, w, h, o1, o2, alpha, id, entry;
        bool operator==(const Sprite&) const = default;
    };

    void SetUp() override {
        AttractTest::SetUp();
        sprites_ = &stub(sym::ui_sprite_create).records_stack(8).does([this](uint8_t*, MipsContext* c) {
            if (refuse_) {
                c->r2 = 0;
                return;
            }
            const auto& call = sprites_->calls().back();
            const uint32_t o = add_object(static_cast<uint8_t>(call.stack[5]));
            put8(call.a[1], get8(call.a[1]) + 1);
            c->r2 = sext32(o);
        });
        stub(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            for (uint32_t i = 0; i < count_; i++) put32(sym::process_object_list + 4 * i, object(i));
            c->r2 = count_;
        });
        stub(sym::process_set_palette_colors);
    }

    uint32_t object(uint32_t i) const { return kObjects + 0x40 * i; }
    uint32_t alpha(uint32_t i) const { return get8(kSlots + 0x60 * i + 0x0B); }
    // Appends an object with a slot record of the given alpha to the chain.
    uint32_t add_object(uint8_t a) {
        const uint32_t o = object(count_);
        put32(o + attract_test::kSlot, kSlots + 0x60 * count_);
        put8(kSlots + 0x60 * count_ + 0x0B, a);
        put32(o + attract_test::kNext, 0);
        if (count_ > 0) put32(object(count_ - 1) + attract_test::kNext, o);
        count_++;
        return o;
    }
    Sprite sprite(size_t i) const {
        const auto& c = sprites_->call(i);
        return {c.a[2],     c.a[3],     c.stack[0], c.stack[1], c.stack[2],
                c.stack[3], c.stack[4], c.stack[5], c.stack[6], c.stack[7]};
    }
    // After each sprite the palette colours (a, b) go to the last object.
    void expect_palettes(size_t from, size_t n, uint32_t a, uint32_t b) {
        const auto& pal = of(sym::process_set_palette_colors);
        for (size_t i = from; i < from + n; i++) {
            EXPECT_EQ(pal.call(i).a[0], kProcess);
            EXPECT_EQ(pal.call(i).a[1], a);
            EXPECT_EQ(pal.call(i).a[2], b);
        }
    }
    void expect_all_tagged_and_clear() {
        for (uint32_t i = 0; i < count_; i++) {
            EXPECT_EQ(get16(object(i) + 0x28), 256u) << i;
            EXPECT_EQ(alpha(i), 0u) << i;
        }
    }

    uint32_t count_ = 0;
    bool refuse_ = false;
    testkit::Fake* sprites_ = nullptr;
};

TEST_F(SpritePanelsTest, RowOfFiveAfterTheProcessesEarlierObjects) {
    add_object(77);
    add_object(88);
    run_state(sym::title::title_sprite_row_setup);
    ASSERT_EQ(sprites_->count(), 5u);
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(sprite(i), (Sprite{102, 64 * i + 16, 188, 64, 32, 0, 0, 0, 552, 21 + i})) << i;
    }
    EXPECT_EQ(sprite(4), (Sprite{102, 272, 188, 32, 32, 0, 0, 0, 552, 25}));
    // One scratch counter byte on the guest stack serves every call.
    const uint32_t counter = sprites_->call(0).a[1];
    for (const auto& c : sprites_->calls()) EXPECT_EQ(c.a[1], counter);
    EXPECT_GE(counter, kStackTop - kStackSize);
    EXPECT_LT(counter, kStackTop);
    EXPECT_EQ(of(sym::process_set_palette_colors).count(), 5u);
    expect_palettes(0, 5, 1, 0);
    // Sprite and palette calls alternate.
    std::vector<uint32_t> order;
    for (uint32_t v : call_log()) {
        if (v == sym::ui_sprite_create || v == sym::process_set_palette_colors) order.push_back(v);
    }
    for (size_t i = 0; i < order.size(); i++) {
        EXPECT_EQ(order[i], i % 2 == 0 ? sym::ui_sprite_create : sym::process_set_palette_colors);
    }
    EXPECT_EQ(get32(sym::title::title_sprite_row_first), object(2));
    expect_all_tagged_and_clear();
    EXPECT_EQ(get16(kProcess + attract_test::kCounter), 0u);
    EXPECT_EQ(handler(kProcess), sym::title::title_group_c_fade_in);
}

TEST_F(SpritePanelsTest, GridAndBandStartClearWithTheirHeads) {
    add_object(5);
    put16(kProcess + attract_test::kCounter, 40);
    run_state(sym::title::title_sprite_panel_setup);
    ASSERT_EQ(sprites_->count(), 21u);
    for (uint32_t r = 0; r < 3; r++) {
        for (uint32_t c = 0; c < 4; c++) {
            EXPECT_EQ(sprite(4 * r + c),
                      (Sprite{102, 64 * c + 24, 32 * r + 56, 64, 32, 0, 0, 255, 552, 9 + 4 * r + c}));
        }
    }
    for (uint32_t s = 0; s < 8; s++) EXPECT_EQ(sprite(12 + s), (Sprite{102, 32 * s + 24, 72, 32, 64, 0, 0, 0, 552, s}));
    EXPECT_EQ(sprite(20), (Sprite{102, 280, 72, 16, 64, 0, 0, 0, 552, 8}));
    expect_palettes(0, 12, 1, 31);
    expect_palettes(12, 9, 13, 13);
    EXPECT_EQ(get32(sym::title::title_sprite_grid_first), object(1));
    EXPECT_EQ(get32(sym::title::title_sprite_band_first), object(13));
    // The grid was made opaque and starts clear with the rest.
    expect_all_tagged_and_clear();
    EXPECT_EQ(get16(kProcess + attract_test::kCounter), 0u);
    EXPECT_EQ(handler(kProcess), sym::title::title_group_b_fade_in);
}

TEST_F(SpritePanelsTest, ObjectsAreCountedAsAByte) {
    for (int i = 0; i < 253; i++) add_object(9);
    run_state(sym::title::title_sprite_row_setup);
    ASSERT_EQ(count_, 258u);
    // 258 counts as 2: only the first two objects are touched.
    EXPECT_EQ(alpha(0), 0u);
    EXPECT_EQ(alpha(1), 0u);
    EXPECT_EQ(alpha(2), 9u);
    EXPECT_EQ(get16(object(2) + 0x28), 0u);
    EXPECT_EQ(get32(sym::title::title_sprite_row_first), object(253));
}

TEST_F(SpritePanelsTest, RefusedSpritesLeaveNoHeadPastTheList) {
    add_object(9);
    refuse_ = true;
    put32(sym::title::title_sprite_grid_first, 0x12345678);
    put32(sym::process_object_list + 4, 0x87654321);  // a stale entry past the list
    run_state(sym::title::title_sprite_panel_setup);
    EXPECT_EQ(get32(sym::title::title_sprite_grid_first), 0u);
    EXPECT_EQ(get32(sym::title::title_sprite_band_first), 0u);
    EXPECT_EQ(alpha(0), 0u);
    EXPECT_EQ(handler(kProcess), sym::title::title_group_b_fade_in);
}

class SlotModelsTest : public SpritePanelsTest {
protected:
    void SetUp() override {
        SpritePanelsTest::SetUp();
        for (uint32_t i = 0; i < 4; i++) put32(sym::spawn_slot_object_descriptor + 4 * i, 0xDE5C0000 + i);
        create_ = &stub(sym::object_create).does([this](uint8_t*, MipsContext* c) {
            const uint32_t desc = static_cast<uint32_t>(c->r5);
            descriptor_copied_ = get32(desc) == 0xDE5C0000 && get32(desc + 12) == 0xDE5C0003 &&
                                 desc != sym::spawn_slot_object_descriptor;
            c->r2 = refuse_next_ ? 0 : sext32(add_object(0));
            refuse_next_ = false;
        });
        stub(sym::object_set_model_entry);
        stub(sym::object_bind_word44).records_stack(1);
        // The draw table of the object's kind at the time of the call.
        stub(sym::func_8000C3B0_CFB0).does([this](uint8_t*, MipsContext* c) {
            const uint32_t rec = get32(static_cast<uint32_t>(c->r4) + attract_test::kSlot);
            c->r2 = get32(rec + 0x24) == 20 ? sym::material_table_kind20 : 0;
        });
        const float scales[] = {0.5f, 1.5f, 2.5f, 3.5f, 4.5f};
        const uint32_t at[] = {sym::title::title_slot_model0_scale, sym::title::title_slot_model1_scale_xz,
                               sym::title::title_slot_model1_scale_y, sym::title::title_slot_model2_scale_xz,
                               sym::title::title_slot_model2_scale_y};
        for (int i = 0; i < 5; i++) putf(at[i], scales[i]);
    }
    uint32_t rec(uint32_t i) const { return kSlots + 0x60 * i; }
    std::vector<float> floats(uint32_t at, int n) const {
        std::vector<float> v;
        for (int i = 0; i < n; i++) v.push_back(getf(at + 4 * i));
        return v;
    }

    testkit::Fake* create_ = nullptr;
    bool descriptor_copied_ = false, refuse_next_ = false;
};

TEST_F(SlotModelsTest, ThreeObjectsWithTheirTablesPlacesAndColours) {
    run_state(sym::title::title_slot_models_setup);
    ASSERT_EQ(create_->count(), 3u);
    EXPECT_TRUE(descriptor_copied_);
    const auto& entry = of(sym::object_set_model_entry);
    ASSERT_EQ(entry.count(), 3u);
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(entry.call(i).a[0], kProcess);
        EXPECT_EQ(entry.call(i).a[1], i);
        EXPECT_EQ(entry.call(i).a[2], 552u);
        EXPECT_EQ(entry.call(i).a[3], 43 + i);
    }
    const auto& bind = of(sym::object_bind_word44);
    ASSERT_EQ(bind.count(), 1u);
    EXPECT_EQ(bind.call().a[0], kProcess);
    EXPECT_EQ(bind.call().a[1], 552u);
    EXPECT_EQ(bind.call().a[2], 46u);
    EXPECT_EQ(bind.call().a[3], 2u);
    EXPECT_EQ(bind.call().stack[0], 0u);

    for (uint32_t i = 0; i < 2; i++) {
        EXPECT_EQ(get32(rec(i) + 0x24), 20u);
        EXPECT_EQ(get32(rec(i) + 0x30), sym::material_table_kind20);
    }
    EXPECT_EQ(floats(rec(0) + 0x04, 3), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(floats(rec(0) + 0x18, 3), (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(get16(rec(0) + 0x12), 0u);
    EXPECT_EQ(floats(rec(1) + 0x04, 3), (std::vector<float>{-500.0f, 200.0f, 0.0f}));
    EXPECT_EQ(floats(rec(1) + 0x18, 3), (std::vector<float>{1.5f, 2.5f, 1.5f}));
    EXPECT_EQ(get16(rec(1) + 0x12), 0x1800u);
    EXPECT_EQ(get32(rec(2) + 0x24), 0x4100u);
    EXPECT_EQ(get32(rec(2) + 0x30), sym::title::title_slot_model_table | 0x40000000u);
    EXPECT_EQ(floats(rec(2) + 0x04, 3), (std::vector<float>{-500.0f, 190.0f, 0.0f}));
    EXPECT_EQ(floats(rec(2) + 0x18, 3), (std::vector<float>{3.5f, 4.5f, 3.5f}));
    EXPECT_EQ(get16(rec(2) + 0x12), 0x1800u);
    EXPECT_EQ(get_bytes(rec(2) + 0x48, 8), (std::vector<uint8_t>{144, 64, 48, 255, 0, 0, 255, 255}));
    EXPECT_EQ(get16(kProcess + attract_test::kCounter), 0u);
    EXPECT_EQ(handler(kProcess), sym::title::title_object_frame_tick);
}

TEST_F(SlotModelsTest, AnObjectThatCannotBeMadeIsLeftOut) {
    refuse_next_ = true;
    run_state(sym::title::title_slot_models_setup);
    ASSERT_EQ(count_, 2u);
    // The two objects made are the second and third pieces, at list 0 and 1.
    EXPECT_EQ(of(sym::object_set_model_entry).call(0).a[3], 44u);
    EXPECT_EQ(of(sym::object_set_model_entry).call(1).a[1], 1u);
    EXPECT_EQ(of(sym::object_bind_word44).call().a[3], 1u);
    EXPECT_EQ(floats(rec(0) + 0x04, 2), (std::vector<float>{-500.0f, 200.0f}));
    EXPECT_EQ(get_bytes(rec(1) + 0x48, 4), (std::vector<uint8_t>{144, 64, 48, 255}));
    EXPECT_EQ(get32(0x30), 0u);
    EXPECT_EQ(handler(kProcess), sym::title::title_object_frame_tick);
}

}  // namespace
