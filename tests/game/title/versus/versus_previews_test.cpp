// Fighter previews of the versus set-up screen: the first frame's placement and
// colour, the fighter line, stepping through a player's fighters with the
// successor preview, the fade while the fighter is taken, spin and sparkles.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/main.h"
#include "sym/title.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kGs = sym::game_state;

class PreviewTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80300000, kObject = 0x80301000, kModel = 0x80302000;
    static constexpr uint32_t kSlotObject = 0x80303000, kSlotModel = 0x80304000, kSpawnRecord = 0x80305000;
    static constexpr uint32_t kChild = 0x80306000, kSparkle = 0x80307000, kSuccessor = 0x80308000;
    static constexpr uint32_t kSceneRoot = 0x80309000;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x24, kObject);
        put32(kObject + 0x2C, kModel);
        put32(kProcess + 0x5C, kSpawnRecord);
        putf(kSpawnRecord + 0x50, 20.0f);
        put32(kGs + 0x3C, kSceneRoot);
        for (uint32_t p = 0; p < 2; p++) put32(kGs + 0x28C + 4 * p, kSlotObject);
        put32(kSlotObject + 0x2C, kSlotModel);
        for (uint32_t i = 0; i < 3; i++) putf(sym::title::two_player_preview_point + 4 * i, 1.5f + i);
        for (uint32_t i = 0; i < 5; i++) put32(sym::title::versus_preview_descriptor + 4 * i, 0xD0000000 + i);

        goto_ = &fake(sym::process_goto);
        child_ = &fake(sym::process_create_child).does([this](uint8_t*, MipsContext* c) {
            const uint32_t d = static_cast<uint32_t>(c->r5);
            c->r2 = sext32(d == sym::title::versus_sparkle_descriptor ? kSparkle : kChild);
        });
        model_data_ = &fake(sym::process_models_override);
        rgb_ = &fake(sym::process_set_rgb).records_stack(1);
        taken_ = &fake(sym::title::versus_same_fighter_taken);
        ready_ = &fake(sym::title::versus_both_ready);
        leave_ = &fake(sym::title::versus_leave_chosen);
        table_ = &fake(sym::location_word_by_id).returns(77);
        compose_ = &fake(sym::text_slot_compose).records_stack(2);
        sound_ = &fake(sym::sound_play);
        spawn_ = &fake(sym::process_spawn).records_stack(3).returns(kSuccessor);
        destroy_ = &fake(sym::process_destroy);
    }

    void player(uint32_t p) { put8(kProcess + 0x90, p); }
    void run(uint32_t handler) { call(handler, {kProcess, 0}); }
    void update() { run(sym::title::versus_preview_update); }
    // Player p's fighters: n of them, the index on i, and the panel cursor.
    void fighters(uint32_t p, uint32_t n, uint32_t i, uint32_t cursor = 1) {
        put8(sym::title::versus_fighter_counts + p, n);
        put8(sym::title::two_player_selection + p, i);
        put8(sym::title::two_player_cursor_row + p, cursor);
    }
    void stick(uint32_t p, uint16_t bits) { put16(sym::pad_record + 32 * p + 0x0C, bits); }
    uint32_t last_model_data() const { return model_data_->calls().back().a[1]; }
    uint32_t last_alpha() const { return rgb_->calls().back().stack[0]; }

    testkit::Fake *goto_, *child_, *model_data_, *rgb_, *taken_, *ready_, *leave_, *table_, *compose_, *sound_, *spawn_,
        *destroy_;
};

TEST_F(PreviewTest, StartPlacesTheModelAndTheKindSlotObject) {
    struct Case {
        uint32_t player, fighter, taken;
        uint32_t model_data, alpha;
        float b;
    };
    const uint32_t free_data = sym::title::versus_model_free | 0x40000000;
    const uint32_t taken_data = sym::title::versus_model_taken | 0x40000000;
    for (const Case& c : {Case{0, 12, 0, free_data, 255, 0.0f}, Case{1, 250, 1, taken_data, 0, 2.0f}}) {
        SCOPED_TRACE(c.player);
        player(c.player);
        put16(sym::title::two_player_kind + 2 * c.player, c.fighter);
        put16(kModel + 0x12, 0x1234);
        for (uint32_t f : {0x94u, 0x96u, 0x98u, 0x9Au, 0x3Cu}) put16(kProcess + f, 0x5555);
        taken_->returns(c.taken);
        put8(kChild + 0x90, 9);
        run(sym::title::versus_preview_start);

        EXPECT_EQ(child_->calls().back().a[1], sym::title::versus_preview_child_descriptor);
        EXPECT_EQ(get8(kChild + 0x90), c.player);
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(kModel + 4 + 4 * i), 1.5f + i);
        EXPECT_EQ(get16(kModel + 0x12), c.player == 0 ? 0u : 0x1234u);
        EXPECT_EQ(taken_->calls().back().a[0], c.player);
        EXPECT_EQ(last_model_data(), c.model_data);
        EXPECT_EQ(last_alpha() & 0xFF, c.alpha);
        for (uint32_t f : {0x94u, 0x96u, 0x98u, 0x9Au, 0x3Cu}) EXPECT_EQ(get16(kProcess + f), 0u) << f;
        // h = 20 - 18 = 2.
        EXPECT_EQ(getf(kSlotModel + 0x34), 8.0f);
        EXPECT_EQ(getf(kSlotModel + 0x40), 18.0f);
        EXPECT_EQ(getf(kSlotModel + 0x44), c.b);
        EXPECT_EQ(getf(kSlotModel + 0x38), 25.0f + c.b);
        EXPECT_EQ(getf(kSlotModel + 0x28), 50.0f + c.b);
        EXPECT_EQ(goto_->calls().back().a[1], sym::title::versus_preview_update);
    }
}

TEST_F(PreviewTest, FighterLineColourFollowsTheCursorAndStopsOnceBothAreReady) {
    player(1);
    put16(sym::title::two_player_kind + 2, 41);
    putf(sym::title::versus_panel_positions + 12, 170.75f);
    for (uint32_t cursor : {1u, 3u}) {
        fighters(1, 3, 0, cursor);
        update();
        const auto& c = compose_->calls().back();
        EXPECT_EQ(table_->calls().back().a[0], 41u);
        EXPECT_EQ(c.a[0], 3u);
        EXPECT_EQ(c.a[1], 1170u);
        EXPECT_EQ(c.a[2], 145u);
        EXPECT_EQ(c.a[3], cursor == 1 ? sym::title::versus_fighter_text_chosen : sym::title::versus_fighter_text);
        EXPECT_EQ(c.stack[0], cursor == 1 ? 221u : 120u);
        EXPECT_EQ(c.stack[1], 77u);
    }
    ready_->returns(1);
    const size_t before = compose_->count();
    update();
    EXPECT_EQ(compose_->count(), before);
}

TEST_F(PreviewTest, StickStepsThroughThePlayersFighters) {
    struct Case {
        uint32_t n, i, cursor, leave;
        uint16_t stick;
        uint32_t next;
        bool changed;
    };
    const Case cases[] = {
        {5, 0, 1, 0, 0x200, 4, true},  {5, 4, 1, 0, 0x100, 0, true},  {5, 2, 1, 0, 0x100, 3, true},
        {1, 0, 1, 0, 0x200, 0, true},  {1, 0, 1, 0, 0x100, 0, true},  {5, 2, 1, 0, 0x300, 2, true},
        {5, 2, 1, 0, 0x000, 2, false}, {5, 2, 2, 0, 0x100, 2, false}, {5, 2, 1, 1, 0x100, 2, false},
        {0, 0, 1, 0, 0x200, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.i << " " << c.stick << " cursor " << c.cursor);
        player(1);
        fighters(1, c.n, c.i, c.cursor);
        stick(0, 0x300);  // the other controller does not count
        stick(1, c.stick);
        leave_->returns(c.leave);
        const size_t sounds = sound_->count(), spawns = spawn_->count();
        update();
        EXPECT_EQ(get8(sym::title::two_player_selection + 1), c.next);
        EXPECT_EQ(sound_->count() - sounds, c.changed ? 1u : 0u);
        EXPECT_EQ(spawn_->count() - spawns, c.changed ? 1u : 0u);
    }
}

TEST_F(PreviewTest, StepHandsOverToASuccessorAndEnds) {
    player(1);
    fighters(1, 3, 0);
    stick(1, 0x100);
    put32(kProcess + 0x08, kChild);
    put8(kObject + 0x22, 1);
    put16(kProcess + 0x94, 7);
    update();
    EXPECT_EQ(sound_->call().a[0], 768u);
    const auto& s = spawn_->call();
    EXPECT_EQ(s.a[0], kSceneRoot);
    EXPECT_EQ(s.a[1], 0xD0000000u);
    EXPECT_EQ(s.a[3], 0xD0000002u);
    EXPECT_EQ((std::vector<uint32_t>{s.stack[0], s.stack[1], s.stack[2]}),
              (std::vector<uint32_t>{0xD0000003u, 0xD0000004u, 3u}));
    EXPECT_EQ(get8(kSuccessor + 0x90), 1u);
    EXPECT_EQ(get8(kObject + 0x22), 0u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kChild);
    EXPECT_EQ(goto_->call().a[1], sym::actor_release_deferred);
    // Nothing else this frame: no tint, no spin.
    EXPECT_EQ(rgb_->count(), 0u);
    EXPECT_EQ(get16(kProcess + 0x94), 7u);

    // Without a child and without a successor the preview still ends.
    spawn_->returns(0);
    put32(kProcess + 0x08, 0);
    update();
    EXPECT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(goto_->count(), 2u);
}

TEST_F(PreviewTest, ModelFadesWhileTheFighterIsTaken) {
    struct Case {
        uint32_t taken, alpha, next;
    };
    for (const Case& c : {Case{1, 100, 92}, Case{1, 5, 0}, Case{1, 0, 0}, Case{0, 100, 108}, Case{0, 250, 255},
                          Case{0, 255, 255}, Case{0, 0, 8}}) {
        SCOPED_TRACE(testing::Message() << c.taken << " " << c.alpha);
        fighters(0, 2, 0, 3);
        taken_->returns(c.taken);
        put8(kModel + 0x4B, c.alpha);
        update();
        EXPECT_EQ(last_alpha() & 0xFF, c.next);
        EXPECT_EQ(last_model_data(),
                  (c.taken ? sym::title::versus_model_taken : sym::title::versus_model_free) | 0x40000000);
        EXPECT_EQ(rgb_->calls().back().a[1] | rgb_->calls().back().a[2] | rgb_->calls().back().a[3], 0u);
    }
}

TEST_F(PreviewTest, SpinsAndThrowsASparkleEveryTenFrames) {
    player(1);
    fighters(1, 2, 0, 2);
    put32(kProcess + 0x5C, kSpawnRecord);
    put16(kProcess + 0x98, 0xFFF0);
    for (int frame = 0; frame < 21; frame++) update();
    EXPECT_EQ(get16(kProcess + 0x3C), 21u);
    EXPECT_EQ(get16(kProcess + 0x94), 21u * 50);
    EXPECT_EQ(get16(kProcess + 0x96), 21u * 100);
    EXPECT_EQ(get16(kProcess + 0x98), (0xFFF0u + 21u * 150) & 0xFFFF);
    ASSERT_EQ(child_->count(), 3u);  // frames 0, 10 and 20
    for (const auto& c : child_->calls()) EXPECT_EQ(c.a[1], sym::title::versus_sparkle_descriptor);
    // The last sparkle carries the angles after that frame's spin.
    EXPECT_EQ(get16(kSparkle + 0x94), 21u * 50);
    EXPECT_EQ(get16(kSparkle + 0x96), 21u * 100);
    EXPECT_EQ(get16(kSparkle + 0x98), (0xFFF0u + 21u * 150) & 0xFFFF);
    EXPECT_EQ(get8(kSparkle + 0x90), 1u);
    EXPECT_EQ(get32(kSparkle + 0x5C), kSpawnRecord);
}

}  // namespace
