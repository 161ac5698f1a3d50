// Item rules (the page table look-ups, the item classes, whether an item may
// be used now) and the model icons and preview models built from the table.
#include "menu_window_fixture.h"

namespace menu_test {
namespace {

class ItemRulesTest : public WindowTest {};

TEST_F(ItemRulesTest, TableLookups) {
    EXPECT_EQ(call(sym::item_cell_index, {3, 4}), 19u);
    EXPECT_EQ(call(sym::item_cell_index, {0, 0}), 0u);
    EXPECT_EQ(call(sym::item_cell_index, {0x103, 0x201}), 7u);  // only the low bytes count

    plain_table();
    entry(0, 0, 1, 9, 1);
    entry(1, 5, 1, 33, 1);
    entry(2, 19, 1, 33, 1);  // the later duplicate is not found
    EXPECT_EQ(call(sym::item_table_find, {33}), 25u);
    EXPECT_EQ(call(sym::item_table_find, {0}), 1u);  // the first empty cell
    EXPECT_EQ(call(sym::item_table_find, {44}), 60u);
    EXPECT_EQ(call(sym::item_table_find, {0x109}), 0u);

    select(1, 5);
    EXPECT_EQ(call(sym::item_cell_has_item, {kWindow}), 1u);
    select(1, 6);
    EXPECT_EQ(call(sym::item_cell_has_item, {kWindow}), 0u);
}

TEST_F(ItemRulesTest, ItemClasses) {
    for (uint32_t code = 0; code < 256; code++) {
        const bool a = code == 19 || code == 35 || code == 36 || code == 37;
        const bool b = code >= 20 && code <= 29;
        EXPECT_EQ(call(sym::item_is_class_a, {code}), a ? 1u : 0u) << code;
        EXPECT_EQ(call(sym::item_is_class_b, {code}), b ? 1u : 0u) << code;
    }
}

TEST_F(ItemRulesTest, UsableNowByModeBattleAndFighters) {
    constexpr uint32_t kPlayer = 0x80330000, kFoe = 0x80331000, kPlayerModel = 0x80332000, kFoeModel = 0x80333000;
    constexpr uint32_t kOwner = 0x80334000;
    put32(kLivePtr, kPlayer);
    put32(kOpponent, kFoe);
    put32(kPlayer + 0x5C, kPlayerModel);
    put32(kFoe + 0x5C, kFoeModel);
    put32(kWindow + 0x98, kOwner);
    put32(kWindow + 0x9C, kCombatantA);
    struct Case {
        const char* what;
        uint8_t code;
        uint16_t mode;
        uint32_t battle, facing;
        uint8_t player_model_9c, foe_model_9c, owner_33;
        uint32_t usable;
    };
    const Case cases[] = {
        {"field, any item", 22, 3, 0, 0, 2, 2, 0x80, 1},
        {"mode 17 in the field", 5, 17, 0, 1, 0, 0, 0, 0},
        {"mode 17 in a battle", 5, 17, 1, 1, 0, 0, 0, 0},
        {"battle, plain item, not facing", 5, 3, 1, 0, 2, 2, 0x80, 1},
        {"battle, class A, all well", 19, 3, 1, 1, 0, 0, 0, 1},
        {"battle, class B, not facing", 22, 3, 1, 0, 0, 0, 0, 0},
        {"battle, class B, target model byte 2", 22, 3, 1, 1, 2, 0, 0, 0},
        {"battle, class B, foe's byte does not count", 22, 3, 1, 1, 0, 2, 0, 1},
        {"battle, class A, owner byte negative", 36, 3, 1, 1, 0, 0, 0xFF, 0},
    };
    plain_table();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        entry(0, 0, 3, c.code, 1);
        select(0, 0);
        put16(kGameMode, c.mode);
        battle_ = c.battle;
        facing_ = c.facing;
        put8(kPlayerModel + 0x9C, c.player_model_9c);
        put8(kFoeModel + 0x9C, c.foe_model_9c);
        put8(kOwner + 0x33, c.owner_33);
        EXPECT_EQ(call(sym::item_usable_now, {kWindow}), c.usable);
    }
}

TEST_F(ItemRulesTest, FacingIsAskedOfTheSidesFighterAndTargetFollowsTheOtherCombatant) {
    constexpr uint32_t kPlayer = 0x80330000, kFoe = 0x80331000, kPlayerModel = 0x80332000, kFoeModel = 0x80333000;
    put32(kLivePtr, kPlayer);
    put32(kOpponent, kFoe);
    put32(kPlayer + 0x5C, kPlayerModel);
    put32(kFoe + 0x5C, kFoeModel);
    put32(kWindow + 0x98, 0x80334000);
    auto& faces = fake(sym::battle::battle_actor_faces_axis_strict).returns(1);
    plain_table();
    entry(0, 0, 3, 25, 1);
    select(0, 0);
    battle_ = 1;
    put8(kBattleSide, 1);
    put32(kWindow + 0x9C, kOwnerB);  // not combatant_a: the foe is the target
    put8(kFoeModel + 0x9C, 2);
    EXPECT_EQ(call(sym::item_usable_now, {kWindow}), 0u);
    EXPECT_EQ(faces.call().a[0], kFoe);
    put8(kBattleSide, 0);
    put8(kFoeModel + 0x9C, 0);
    EXPECT_EQ(call(sym::item_usable_now, {kWindow}), 1u);
    EXPECT_EQ(faces.calls().back().a[0], kPlayer);
}

class ModelIconTest : public WindowTest {
protected:
    uint32_t create(uint32_t id, uint32_t entry_index, float x, float y, float z, uint32_t style) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, kWindow).a(1, id).a(2, entry_index).a(3, game::f32_bits(x)).stackf(4, y).stackf(5, z).stack(6, style);
        c.call(sym::model_icon_create);
        return c.v0();
    }

    uint32_t item_model(uint32_t owner, uint32_t code, float x, float y, float z, uint32_t part) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, owner).a(1, code).a(2, game::f32_bits(x)).a(3, game::f32_bits(y)).stackf(4, z).stack(5, part);
        c.call(sym::item_model_create);
        return c.v0();
    }
};

TEST_F(ModelIconTest, StylesSetAnglesScaleFlagsRenderWordAndColour) {
    struct Case {
        uint32_t style;
        uint8_t page;
        uint16_t ax, ay, az;
        float y, scale;
        uint32_t flags, render;
        uint8_t colour;
    };
    const uint32_t icon_render = sym::item_icon_render_list | 0x40000000;
    const uint32_t overlay_render = sym::item_overlay_render_list | 0x40000000;
    const Case cases[] = {
        {0, 0, 4096, 1024, 614, 59.0f, kIconScale, 0x102, icon_render, 0},
        {0, 1, 4096, 2730, 614, 59.0f, kIconScale, 0x102, icon_render, 0},
        {0, 2, 4096, 1137, 614, 61.0f, kIconScale, 0x102, icon_render, 0},
        {1, 2, 4352, 0, 408, 59.0f, kPreviewScale, 0x102, icon_render, 0},
        {2, 2, 4352, 0, 408, 59.0f, kPreviewScale, 0x902, overlay_render, 1},
    };
    model(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " page " << int(c.page));
        put8(kWindow + 0x91, c.page);
        const uint32_t object = create(7, 3, 42.0f, 59.0f, 0.0f, c.style);
        ASSERT_NE(object, 0u);
        const uint32_t slot = get32(object + 0x30);
        EXPECT_EQ(created_descriptors_.back().priority, 0x80000900u);
        EXPECT_EQ(created_descriptors_.back().u8_field, 16u);
        EXPECT_EQ(created_descriptors_.back().type, 12u);
        EXPECT_EQ(getf(slot + 4), 42.0f);
        EXPECT_EQ(getf(slot + 8), c.y);
        EXPECT_EQ(getf(slot + 12), 0.0f);
        EXPECT_EQ(get16(slot + 16), c.ax);
        EXPECT_EQ(get16(slot + 18), c.ay);
        EXPECT_EQ(get16(slot + 20), c.az);
        EXPECT_EQ(get32(slot + 36), c.flags);
        EXPECT_EQ(get16(slot + 0), 1007u);
        EXPECT_EQ(get16(slot + 44), 2007u);
        EXPECT_EQ(get32(slot + 40), 0x06000703u);
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(slot + 24 + 4 * i), c.scale);
        EXPECT_EQ(get32(slot + 48), c.render);
        EXPECT_EQ(get8(slot + 72), c.colour);
    }
    EXPECT_EQ(kind_remove_->count(), 0u);
}

TEST_F(ModelIconTest, WithoutADisplayObjectTheOwnerIsDestroyedAndKindSixteenCleared) {
    model(7);
    free_objects_ = 0;
    EXPECT_EQ(create(7, 0, 1.0f, 2.0f, 0.0f, 1), 0u);
    ASSERT_EQ(process_destroy_->count(), 1u);
    EXPECT_EQ(process_destroy_->call().a[0], kWindow);
    ASSERT_EQ(kind_remove_->count(), 1u);
    EXPECT_EQ(kind_remove_->call().a[0], 16u);
    EXPECT_EQ(palette_->count(), 0u);
}

TEST_F(ModelIconTest, ItemModelTakesTheEntrysPartsAndMakesNothingForUnknownCodes) {
    plain_table();
    entry(1, 4, 1, 12, 9, 5, 6);
    const uint32_t part1 = item_model(kWindow, 12, 10.0f, 20.0f, 0.0f, 1);
    const uint32_t part2 = item_model(kWindow, 12, 10.0f, 20.0f, 0.0f, 2);
    ASSERT_NE(part1, 0u);
    ASSERT_NE(part2, 0u);
    EXPECT_EQ(get32(get32(part1 + 0x30) + 40), 0x06000905u);
    EXPECT_EQ(get32(get32(part1 + 0x30) + 36), 0x102u);
    EXPECT_EQ(get32(get32(part2 + 0x30) + 40), 0x06000906u);
    EXPECT_EQ(get32(get32(part2 + 0x30) + 36), 0x902u);

    const uint32_t made = made_;
    EXPECT_EQ(item_model(kWindow, 44, 10.0f, 20.0f, 0.0f, 1), 0u);
    EXPECT_EQ(item_model(kWindow, 12, 10.0f, 20.0f, 0.0f, 3), 0u);
    EXPECT_EQ(made_, made);
    EXPECT_EQ(process_destroy_->count(), 0u);
}

TEST_F(ModelIconTest, PreviewSpawnMakesPartTwoInAPreviewProcess) {
    plain_table();
    entry(0, 3, 1, 12, 9, 5, 6);
    for (uint32_t i = 0; i < 5; i++) put32(sym::item_preview_descriptor + 4 * i, 0x11110000 + i);
    put32(gs(0x3C), 0x80370000);
    const uint32_t part1 = make(kWindow, 12, 0);
    const uint32_t slot1 = get32(part1 + 0x30);
    putf(slot1 + 4, 50.0f);
    putf(slot1 + 8, 60.0f);
    putf(slot1 + 12, 0.0f);
    put16(slot1 + 18, 0x123);
    putf(slot1 + 24, 1.5f);

    call(sym::item_preview_spawn, {kWindow, part1, 12});
    ASSERT_EQ(spawn_->count(), 1u);
    const testkit::FakeCall& s = spawn_->call();
    EXPECT_EQ(s.a[0], 0x80370000u);
    EXPECT_EQ(s.a[1], 0x11110000u);
    EXPECT_EQ(s.a[3], 0x11110002u);
    EXPECT_EQ(s.stack[0], 0x11110003u);
    EXPECT_EQ(s.stack[1], 0x11110004u);
    EXPECT_EQ(s.stack[2], 8u);
    EXPECT_EQ(get16(kModelViewMode), 2u);
    EXPECT_EQ(get32(sym::item_preview_process), kPreview);
    EXPECT_EQ(get8(kPreview + 0x90), 12u);
    const uint32_t part2 = get32(sym::item_preview_models + 4);
    ASSERT_NE(part2, 0u);
    EXPECT_EQ(owner_.at(part2), kPreview);
    EXPECT_EQ(get32(sym::item_preview_models), part1);
    const uint32_t slot2 = get32(part2 + 0x30);
    EXPECT_EQ(getf(slot2 + 4), 50.0f);
    EXPECT_EQ(getf(slot2 + 8), 60.0f);
    EXPECT_EQ(get16(slot2 + 18), 0x123u);  // synchronised with part 1
    EXPECT_EQ(getf(slot2 + 24), 1.5f);
    EXPECT_EQ(get32(get32(part2 + 0x30) + 40), 0x06000906u);
    EXPECT_EQ(static_cast<int8_t>(get8(gs(0xF2F))), -0x30);
    EXPECT_EQ(get8(gs(0xF30)), 0x41u);
    EXPECT_EQ(get8(gs(0xF31)), 0x52u);

    // Removal: part 2 goes at once, the process after five frames, releasing
    // the item's resource.
    held_ = {312};
    call(sym::item_preview_remove);
    EXPECT_TRUE(destroyed_.count(part2));
    EXPECT_FALSE(destroyed_.count(part1));
    EXPECT_EQ(get32(sym::item_preview_models), 0u);
    EXPECT_EQ(get32(sym::item_preview_models + 4), 0u);
    EXPECT_EQ(get16(kModelViewMode), 0u);
    for (int i = 1; i <= 4; i++) frame(kPreview);
    EXPECT_TRUE(releases_.empty());
    EXPECT_EQ(process_destroy_->count(), 0u);
    frame(kPreview);
    EXPECT_EQ(releases_, std::vector<uint32_t>{312});
    ASSERT_EQ(process_destroy_->count(), 1u);
    EXPECT_EQ(process_destroy_->call().a[0], kPreview);
}

TEST_F(ModelIconTest, PreviewSpawnStopsWithoutPartOneProcessOrObject) {
    plain_table();
    entry(0, 3, 1, 12, 9, 5, 6);
    put32(sym::item_preview_process, 0x80399000);
    call(sym::item_preview_spawn, {kWindow, 0, 12});
    EXPECT_EQ(spawn_->count(), 0u);
    EXPECT_EQ(get16(kModelViewMode), 0u);

    const uint32_t part1 = make(kWindow, 12, 0);
    spawn_result_ = 0;
    call(sym::item_preview_spawn, {kWindow, part1, 12});
    EXPECT_EQ(made_, 1u);
    EXPECT_EQ(get32(sym::item_preview_process), 0x80399000u);

    // The preview process is destroyed for want of an object: nothing more is
    // done with it.
    spawn_result_ = kPreview;
    free_objects_ = 0;
    call(sym::item_preview_spawn, {kWindow, part1, 12});
    EXPECT_EQ(process_destroy_->count(), 1u);
    EXPECT_EQ(get32(sym::item_preview_process), 0x80399000u);
    EXPECT_EQ(get32(sym::item_preview_models), 0u);
    EXPECT_EQ(get32(sym::item_preview_models + 4), 0u);
}

TEST_F(ModelIconTest, PreviewTurnWrapsAndCarriesPartOnesPlace) {
    const uint32_t part1 = make(kWindow, 12, 0), part2 = make(kWindow, 12, 0);
    put32(sym::item_preview_models, part1);
    put32(sym::item_preview_models + 4, part2);
    const uint32_t s1 = get32(part1 + 0x30), s2 = get32(part2 + 0x30);
    putf(s1 + 4, 7.0f);
    put16(s1 + 16, 11);
    put16(s1 + 20, 13);
    putf(s1 + 24, 3.0f);
    putf(s2 + 24, 1.0f);
    put16(kWindow + 0xA0, 0x1FC0);
    for (int i = 0; i < 64; i++) call(sym::item_preview_turn, {kWindow, 128});
    EXPECT_EQ(get16(kWindow + 0xA0), 0x3FC0u);  // one full turn of 0x2000, 16-bit
    EXPECT_EQ(get16(s1 + 18), 0x3FC0u);
    EXPECT_EQ(get16(s2 + 18), 0x3FC0u);
    EXPECT_EQ(getf(s2 + 4), 7.0f);
    EXPECT_EQ(get16(s2 + 16), 11u);
    EXPECT_EQ(get16(s2 + 20), 13u);
    EXPECT_EQ(getf(s2 + 24), 1.0f);  // the scale is not copied
    call(sym::item_preview_turn, {kWindow, 0xFFFF8000});
    EXPECT_EQ(get16(kWindow + 0xA0), 0xBFC0u);
}

TEST_F(ModelIconTest, ModelPairAndModelPoint) {
    for (uint32_t i = 0; i < 4; i++) put32(sym::spawn_slot_object_descriptor + 4 * i, 0x00000100 * i);
    put16(sym::spawn_slot_object_descriptor + 10, 12);
    put32(kWindow + 0x90, 100);
    args({kWindow, kList});
    run_at(sym::model_pair_setup);
    ASSERT_EQ(created_descriptors_.size(), 2u);
    EXPECT_EQ(created_descriptors_[0].priority, 101u);
    EXPECT_EQ(created_descriptors_[1].priority, 99u);
    const std::vector<uint32_t> objects = chain(kWindow);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(get32(get32(objects[0] + 0x30) + 0x30), sym::model_pair_first_setup);
    EXPECT_EQ(get32(get32(objects[1] + 0x30) + 0x30), sym::highlight_view_dl);
    EXPECT_EQ(get32(kWindow + 0x1C), sym::func_80147D48_1040518);
    frame();  // the pair's handler does nothing

    constexpr uint32_t kOut = 0x80390000, kFighter = 0x80391000;
    put32(kFighter + 0x5C, 0x80392000);
    fake(sym::model_get_point_position).does([this](uint8_t*, MipsContext* c) {
        EXPECT_EQ(static_cast<uint32_t>(c->r5), kList);
        EXPECT_EQ(static_cast<uint32_t>(c->r6), 0x80392000u);
        EXPECT_EQ(static_cast<uint32_t>(c->r7), 3u);
        const uint32_t out = static_cast<uint32_t>(c->r4);
        putf(out, 1.0f);
        putf(out + 4, -2.0f);
        putf(out + 8, 3.5f);
    });
    call(sym::model_point_get, {kOut, kFighter, 0x10003});
    EXPECT_EQ(getf(kOut), 1.0f);
    EXPECT_EQ(getf(kOut + 4), -2.0f);
    EXPECT_EQ(getf(kOut + 8), 3.5f);
}

TEST_F(ModelIconTest, ModelPairWritesNothingThroughAMissingObject) {
    put32(kWindow + 0x90, 100);
    const uint32_t stale = make(kParent, 12, 0);
    put32(kList, stale);
    const uint32_t stale_slot = get32(stale + 0x30);
    free_objects_ = 0;
    args({kWindow, kList});
    run_at(sym::model_pair_setup);
    EXPECT_EQ(get32(stale_slot + 0x30), 0u);
    EXPECT_EQ(get32(kWindow + 0x1C), sym::func_80147D48_1040518);
}

}  // namespace
}  // namespace menu_test
