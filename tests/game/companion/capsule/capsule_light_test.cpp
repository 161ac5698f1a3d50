// The capsule light and the light effect processes: the type table, the
// creation of a process and its sprites, the type-1 fade, tint and swap, its
// 80-frame timeline, and the light ending even when its objects or its process
// could not be made.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "companion/damage/damage.h"
#include "testkit/guest.h"

namespace {

using game::f32_bits;
using game::companion::damage::gs;

constexpr uint32_t kParent = 0x80600000;
constexpr uint32_t kEffect = 0x80600200;
constexpr uint32_t kList = 0x80600400;
constexpr uint32_t kObjects = 0x80601000;  // object i at + 0x100 * i
constexpr uint32_t kRecords = 0x80603000;  // its record at + 0x100 * i
constexpr uint32_t kPlayer = 0x80605000;
constexpr uint32_t kPlayerObject = 0x80605100;
constexpr uint32_t kPlayerModel = 0x80605200;
constexpr uint32_t kModelRecord = 0x80606000;
constexpr uint32_t kModelResources = 0x80606100;
constexpr uint32_t kModelEntries = 0x80606200;
constexpr uint32_t kType1Handler = 0x80606300;  // a handler word in the type table
constexpr uint32_t kType3Handler = 0x80606310;

constexpr uint32_t kActive = sym::companion::capsule_light_active;
constexpr uint32_t kTimer = sym::companion::light_effect_timer;

class LightTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        // Types 3 and 1, then the end row.
        put_row(0, kType3Handler, 0x11111111, 3);
        put_row(1, kType1Handler, sym::companion::light_effect_drawing_plain, 1);
        put_row(2, 0, 0, 0xFF);
        for (uint32_t k = 0; k < 16; k += 4) put32(sym::companion::light_effect_sprite_template + k, 0xA0B0C0D0 + k);
        putf(sym::companion::light_effect_size_factor, 2.0f);
        putd(sym::companion::light_effect_type1_width, 1.5);
        putd(sym::companion::capsule_light_distance, 8.0);
        // Model-table id 0x371: resources 5 and 6, entries 0x0E000000 + index.
        put32(sym::model_table + 4 * (0x371 - 1), kModelRecord);
        put32(kModelRecord, kModelResources);
        put32(kModelRecord + 4, kModelEntries);
        put16(kModelResources, 5);
        put16(kModelResources + 2, 6);
        for (uint32_t i = 0; i < 4; i++) put32(kModelEntries + 4 * i, 0x0E000000 + i);
        // The player: process, first display object, model record.
        put32(gs(0xDC), kPlayer);
        put32(kPlayer + 0x24, kPlayerObject);
        put32(kPlayerObject + 0x2C, kPlayerModel);
        put32(gs(0xE0), kPlayerObject);
        putf(kPlayerModel + 0x04, 10.0f);
        putf(kPlayerModel + 0x08, 20.0f);
        putf(kPlayerModel + 0x0C, 30.0f);
        put16(kPlayerModel + 0x12, 0x0400);
        put32(kEffect + 0x0C, kParent);

        child_ = &fake(sym::process_create_child).does([this](uint8_t*, MipsContext* c) { c->r2 = child_result_; });
        created_ = &fake(sym::object_create_counted).does([this](uint8_t* r, MipsContext* c) {
            const size_t i = attempt_++;
            const bool ok = i >= fail_.size() || !fail_[i];
            if (ok) {
                const uint32_t counter = static_cast<uint32_t>(c->r6);
                dirura::mem_w8(r, counter, dirura::mem_u8(r, counter) + 1);
                const uint32_t object = kObjects + 0x100 * made_;
                put32(object + 0x30, kRecords + 0x100 * made_);
                put32(kEffect + 0x24, kObjects);  // the process's first object
                made_++;
            }
            c->r2 = ok ? 0 : 1;
        });
        listed_ = &fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            for (uint32_t i = 0; i < made_; i++) put32(sym::process_object_list + 4 * i, kObjects + 0x100 * i);
            c->r2 = made_;
        });
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
        anim_start_ = &fake(sym::model_sequence_start_first).records_stack(1);
        anim_step_ = &fake(sym::model_sequence_step_all);
        fade_ = &fake(sym::common::effect_fade_step);
        tint_ = &fake(sym::common::effect_ambient_tint);
        tint_rgba_ = &fake(sym::common::effect_ambient_tint_alpha);
        sound_ = &fake(sym::sound_play);
        pausable_ = &fake(sym::process_set_pausable);
        fake(sym::angle_sin).returns_f(0.5f);
        fake(sym::angle_cos).returns_f(-0.25f);
    }

    void put_row(uint32_t i, uint32_t handler, uint32_t drawing, uint8_t type) {
        const uint32_t row = sym::companion::light_effect_types + 12 * i;
        put32(row, handler);
        put32(row + 4, drawing);
        put8(row + 8, type);
    }

    // light_effect_create(parent, type, x, y, z, colours, count, period).
    uint32_t create(uint32_t type, const std::array<uint8_t, 16>& colours, uint32_t count, uint32_t period) {
        std::vector<uint32_t> words = {f32_bits(3.0f)};
        for (uint8_t b : colours) words.push_back(0xFFFFFF00u | b);  // only the low byte counts
        words.push_back(0x100 | count);
        words.push_back(0xABCD0000 | period);
        ctx()->r29 -= 0x80;
        for (size_t i = 0; i < words.size(); i++) put32(static_cast<uint32_t>(ctx()->r29) + 16 + 4 * i, words[i]);
        args({kParent, type, f32_bits(1.0f), f32_bits(2.0f)});
        run_at(sym::companion::light_effect_create);
        ctx()->r29 += 0x80;
        return v0();
    }

    // A light effect process as light_effect_create leaves it.
    void make_effect(uint8_t count, uint16_t period) {
        putf(kEffect + 0x6C, 1.0f);
        putf(kEffect + 0x70, 2.0f);
        putf(kEffect + 0x74, 3.0f);
        const uint8_t colours[16] = {255, 255, 255, 0, 255, 255, 255, 255, 0, 255, 0, 255, 0, 255, 0, 255};
        for (uint32_t i = 0; i < 16; i++) put8(kEffect + 0x78 + i, colours[i]);
        put32(kEffect + 0x88, sym::companion::light_effect_drawing_plain);
        put16(kEffect + 0x90, period);
        put8(kEffect + 0x94, count);
        put8(kEffect + 0x95, 1);
    }

    void step(uint32_t handler, uint32_t process = kEffect) {
        args({process, kList});
        run_at(handler);
    }
    uint32_t went_to() const { return goto_->count() == 0 ? 0 : goto_->calls().back().a[1]; }
    std::vector<uint8_t> colours() const { return get_bytes(kEffect + 0x78, 16); }

    uint32_t child_result_ = kEffect;
    std::vector<bool> fail_;  // by attempt since attempt_ was last reset
    size_t attempt_ = 0;
    uint32_t made_ = 0;
    testkit::Fake *child_, *created_, *listed_, *goto_, *destroy_, *anim_start_, *anim_step_, *fade_, *tint_;
    testkit::Fake *tint_rgba_, *sound_, *pausable_;
};

TEST_F(LightTest, TypeFindStopsAtTheEndRow) {
    const uint32_t rows = sym::companion::light_effect_types;
    struct Case {
        uint32_t type;
        uint32_t row;
    };
    for (const Case& c : {Case{3, rows}, Case{1, rows + 12}, Case{0x201, rows + 12}, Case{2, 0}, Case{0xFF, 0}}) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(call(sym::companion::light_effect_type_find, {c.type}), c.row);
    }
    put8(rows + 8, 0xFF);  // the end row first
    EXPECT_EQ(call(sym::companion::light_effect_type_find, {3}), 0u);
}

TEST_F(LightTest, CreateFillsTheProcessFromTheTypeRow) {
    put32(kEffect + 0x2C, 0xFFFFFFFF);
    put32(kEffect + 0x30, 0xFFFFFFFF);
    const std::array<uint8_t, 16> colours = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(create(0x101, colours, 7, 40), kEffect);
    ASSERT_EQ(child_->count(), 1u);
    EXPECT_EQ(child_->call().a[0], kParent);
    EXPECT_EQ(child_->call().a[1], sym::companion::light_effect_descriptor);
    EXPECT_EQ(get32(sym::companion::light_effect_descriptor + 0x0C), kType1Handler);
    EXPECT_EQ(get32(kEffect + 0x2C), 0u);
    EXPECT_EQ(get32(kEffect + 0x30), 0u);
    EXPECT_EQ(getf(kEffect + 0x6C), 1.0f);
    EXPECT_EQ(getf(kEffect + 0x70), 2.0f);
    EXPECT_EQ(getf(kEffect + 0x74), 3.0f);
    EXPECT_EQ(get_bytes(kEffect + 0x78, 16), std::vector<uint8_t>(colours.begin(), colours.end()));
    EXPECT_EQ(get32(kEffect + 0x88), sym::companion::light_effect_drawing_plain);
    EXPECT_EQ(get32(kEffect + 0x8C), kType1Handler);
    EXPECT_EQ(get16(kEffect + 0x90), 40u);
    EXPECT_EQ(get16(kEffect + 0x92), 0u);
    EXPECT_EQ(get8(kEffect + 0x94), 7u);
    EXPECT_EQ(get8(kEffect + 0x95), 1u);
}

TEST_F(LightTest, CreateWithoutAProcessOrAnUnknownTypeWritesNothing) {
    child_result_ = 0;
    auto before = snapshot();
    EXPECT_EQ(create(1, {}, 1, 40), 0u);
    EXPECT_EQ(child_->count(), 1u);
    expect_only_changed(
        before, {{sym::companion::light_effect_descriptor + 0x0C, sym::companion::light_effect_descriptor + 0x10}});

    child_result_ = kEffect;
    before = snapshot();
    EXPECT_EQ(create(2, {}, 1, 40), 0u);
    EXPECT_EQ(child_->count(), 1u);  // no process asked for
    expect_only_changed(before, {});
}

TEST_F(LightTest, PlainCreateLeavesColoursCAndDZero) {
    put8(kEffect + 0x80, 0x55);
    put8(kEffect + 0x87, 0x55);
    std::vector<uint32_t> words = {f32_bits(3.0f), 1, 2, 3, 4, 5, 6, 7, 8, 9, 12};
    ctx()->r29 -= 0x40;
    for (size_t i = 0; i < words.size(); i++) put32(static_cast<uint32_t>(ctx()->r29) + 16 + 4 * i, words[i]);
    args({kParent, 1, f32_bits(1.0f), f32_bits(2.0f)});
    run_at(sym::companion::light_effect_create_plain);
    ctx()->r29 += 0x40;
    EXPECT_EQ(v0(), kEffect);
    EXPECT_EQ(get_bytes(kEffect + 0x78, 16), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(get8(kEffect + 0x94), 9u);
    EXPECT_EQ(get16(kEffect + 0x90), 12u);
    EXPECT_EQ(getf(kEffect + 0x74), 3.0f);
}

TEST_F(LightTest, SpritesAreMadeFromTheModelEntryWithTheStartColours) {
    struct Case {
        uint32_t drawing;
        uint32_t flags;
        uint32_t display;
    };
    const Case cases[] = {
        {sym::companion::light_effect_drawing_plain, 0x30F, sym::companion::light_effect_sprite_dl_plain | 0x40000000},
        {0x11111111, 0x6030F, sym::companion::light_effect_sprite_dl | 0x40000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        made_ = 0;
        make_effect(3, 40);
        put32(kEffect + 0x88, c.drawing);
        put8(kList, 0);
        EXPECT_EQ(call(sym::companion::light_effect_sprites_create_entry, {kEffect, 0x10371, 0x10002, kList}), 0u);
        EXPECT_EQ(get8(kList), 3u);
        for (uint32_t i = 0; i < 3; i++) {
            const uint32_t rec = sym::companion::light_effect_sprite_records + 64 * i;
            EXPECT_EQ(getf(rec), 1.0f);
            EXPECT_EQ(getf(rec + 8), 3.0f);
            EXPECT_EQ(get_bytes(rec + 0x0C, 6), std::vector<uint8_t>(6, 0));
            EXPECT_EQ(get32(rec + 0x14), c.flags);
            EXPECT_EQ(get16(rec + 0x18), 5u);
            EXPECT_EQ(get32(rec + 0x1C), 0x0E000002u);
            EXPECT_EQ(get16(rec + 0x20), 6u);
            EXPECT_EQ(getf(rec + 0x38), 2.0f);
            const uint32_t desc = sym::companion::light_effect_sprite_descriptors + 16 * i;
            EXPECT_EQ(get32(desc), 0xA0B0C0D0u);
            EXPECT_EQ(get16(desc + 8), 0x1000u);
            EXPECT_EQ(get32(desc + 12), rec);
            EXPECT_EQ(created_->calls()[created_->count() - 3 + i].a[1], desc);
            const uint32_t sprite = kRecords + 0x100 * i;
            EXPECT_EQ(get32(sprite + 0x30), c.display);
            EXPECT_EQ(get_bytes(sprite + 0x48, 8), (std::vector<uint8_t>{255, 255, 255, 0, 0, 255, 0, 255}));
        }
    }
}

TEST_F(LightTest, SpriteCountIsCutTo32) {
    make_effect(40, 40);
    call(sym::companion::light_effect_sprites_create, {kEffect, 0x371, 0, kList});
    EXPECT_EQ(get8(kEffect + 0x94), 32u);
    EXPECT_EQ(created_->count(), 32u);
}

// Objects that could not be made are counted; the process then keeps only the
// objects it has and never writes into list entries of other processes.
TEST_F(LightTest, SpritesThatCouldNotBeMadeAreLeftOut) {
    make_effect(3, 40);
    fail_ = {false, true, true};
    const uint32_t stranger = kRecords + 0x100 * 5;
    put32(sym::process_object_list + 4, kObjects + 0x100 * 5);  // stale entries
    put32(sym::process_object_list + 8, kObjects + 0x100 * 5);
    put32(kObjects + 0x100 * 5 + 0x30, stranger);
    EXPECT_EQ(call(sym::companion::light_effect_sprites_create, {kEffect, 0x371, 0, kList}), 2u);
    EXPECT_EQ(get8(kEffect + 0x94), 1u);
    EXPECT_EQ(get32(kRecords + 0x30), sym::companion::light_effect_sprite_dl_plain | 0x40000000);
    EXPECT_EQ(get32(stranger + 0x30), 0u);
    EXPECT_EQ(get32(stranger + 0x48), 0u);
}

TEST_F(LightTest, Type1BeginWidensTheSpriteAndTintsTheAmbientLight) {
    make_effect(9, 40);
    putf(kEffect + 0x6C, 1.0f);
    step(sym::companion::light_effect_type1_begin);
    EXPECT_EQ(get8(kEffect + 0x94), 1u);
    ASSERT_EQ(created_->count(), 1u);
    EXPECT_EQ(get32(sym::companion::light_effect_sprite_records + 0x1C), 0x0E000001u);
    ASSERT_EQ(anim_start_->count(), 1u);
    const auto& a = anim_start_->call();
    EXPECT_EQ(a.a[0], kEffect);
    EXPECT_EQ(a.a[1], 0x371u);
    EXPECT_EQ(a.a[2], 0u);
    EXPECT_EQ(a.a[3], f32_bits(1.0f));
    EXPECT_EQ(a.stack[0], 1u);
    // The fresh object's record gets the size factors it was made with.
    putf(kRecords + 0x18, 2.0f);
    putf(kRecords + 0x1C, 2.0f);
    putf(kRecords + 0x20, 2.0f);
    made_ = 0;
    put16(kTimer, 99);
    step(sym::companion::light_effect_type1_begin);
    EXPECT_EQ(getf(kRecords + 0x18), 3.0f);
    EXPECT_EQ(getf(kRecords + 0x1C), 5.0f);
    EXPECT_EQ(getf(kRecords + 0x20), 3.0f);
    ASSERT_EQ(tint_->count(), 2u);
    EXPECT_EQ(tint_->call(1).a[0], 255u);
    EXPECT_EQ(tint_->call(1).a[1], 255u);
    EXPECT_EQ(tint_->call(1).a[2], 255u);
    EXPECT_EQ(tint_->call(1).a[3], f32_bits(0.8f));
    EXPECT_EQ(get16(kTimer), 0u);
    EXPECT_EQ(went_to(), sym::companion::light_effect_type1_update);
}

TEST_F(LightTest, Type1BeginWithoutItsSpriteTouchesNoObject) {
    make_effect(1, 40);
    fail_ = {true};
    put32(sym::process_object_list, kObjects + 0x100 * 5);
    step(sym::companion::light_effect_type1_begin);
    EXPECT_EQ(get8(kEffect + 0x94), 0u);
    EXPECT_EQ(anim_start_->count(), 0u);
    EXPECT_EQ(getf(kRecords + 0x100 * 5 + 0x18), 0.0f);
    EXPECT_EQ(went_to(), sym::companion::light_effect_type1_update);
}

// Runs the update with one sprite whose colours follow the effect's colours
// A and C (as the real fade would at its start), as the object list shows it.
class Type1UpdateTest : public LightTest {
protected:
    void SetUp() override {
        LightTest::SetUp();
        make_effect(1, 40);
        put32(kList, kObjects);
        put32(kObjects + 0x30, kRecords);
        fade_->does([this](uint8_t*, MipsContext*) {
            for (uint32_t k = 0; k < 4; k++) {
                put8(kRecords + 0x48 + k, get8(kEffect + 0x78 + k));
                put8(kRecords + 0x4C + k, get8(kEffect + 0x80 + k) ^ 0x11);
            }
        });
        put8(kActive, 1);
        put16(kTimer, 0);
    }
};

TEST_F(Type1UpdateTest, ModelAndAmbientLightFollowTheFirstSprite) {
    step(sym::companion::light_effect_type1_update);
    EXPECT_EQ(anim_step_->count(), 1u);
    EXPECT_EQ(get_bytes(kPlayerModel + 0x4C, 4), (std::vector<uint8_t>{0x11, 0xEE, 0x11, 0xEE}));
    ASSERT_EQ(tint_rgba_->count(), 1u);
    EXPECT_EQ(tint_rgba_->call().a[0], 255u);
    EXPECT_EQ(tint_rgba_->call().a[3], 0u);
    EXPECT_EQ(get16(kEffect + 0x92), 1u);
    EXPECT_EQ(get16(kTimer), 1u);
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(Type1UpdateTest, PairsSwapAfterEachPeriodAndTheLightEndsOnThe81stRun) {
    const auto start = colours();
    std::vector<uint8_t> swapped(start.begin() + 4, start.begin() + 8);
    swapped.insert(swapped.end(), start.begin(), start.begin() + 4);
    swapped.insert(swapped.end(), start.begin() + 12, start.end());
    swapped.insert(swapped.end(), start.begin() + 8, start.begin() + 12);
    for (uint32_t run = 1; run <= 80; run++) {
        step(sym::companion::light_effect_type1_update);
        if (run == 40) EXPECT_EQ(colours(), start);
        if (run == 41) {
            EXPECT_EQ(colours(), swapped);  // the fade has reached B and D at phase 40
            EXPECT_EQ(get16(kEffect + 0x92), 0u);
        }
        ASSERT_EQ(get8(kActive), 1u) << run;
        ASSERT_EQ(goto_->count(), 0u) << run;
    }
    step(sym::companion::light_effect_type1_update);
    EXPECT_EQ(colours(), swapped);
    EXPECT_EQ(get8(kActive), 0u);
    EXPECT_EQ(went_to(), sym::companion::light_effect_end);
}

TEST_F(Type1UpdateTest, ParentBit8000SwapsEveryFrameAndAClearedFlagEndsAtOnce) {
    put16(kParent + 0x2C, 0x8000);
    const auto start = colours();
    step(sym::companion::light_effect_type1_update);
    EXPECT_NE(colours(), start);
    EXPECT_EQ(get16(kEffect + 0x92), 0u);
    step(sym::companion::light_effect_type1_update);
    EXPECT_EQ(colours(), start);
    EXPECT_EQ(goto_->count(), 0u);

    put8(kActive, 0);
    step(sym::companion::light_effect_type1_update);
    EXPECT_EQ(went_to(), sym::companion::light_effect_end);
}

TEST_F(Type1UpdateTest, WithoutSpritesOnlyTheTimerRuns) {
    put8(kEffect + 0x94, 0);
    put32(kList, 0);  // nothing listed: reading entry 0 would fault
    put16(kTimer, 80);
    step(sym::companion::light_effect_type1_update);
    EXPECT_EQ(get_bytes(kPlayerModel + 0x4C, 4), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(tint_rgba_->count(), 0u);
    EXPECT_EQ(get8(kActive), 0u);
    EXPECT_EQ(went_to(), sym::companion::light_effect_end);
}

TEST_F(LightTest, EndCountsItselfInTheParent) {
    put16(kParent + 0x2C, 0x8001);
    step(sym::companion::light_effect_end);
    EXPECT_EQ(get16(kParent + 0x2C), 0x8002u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kEffect);
}

TEST_F(LightTest, CapsuleLightStartsATypeOneEffectInFrontOfThePlayer) {
    auto& create = fake(sym::companion::light_effect_create).records_stack(19).returns(kEffect);
    put8(kParent + 0x79, 7);
    put8(kParent + 0x7B, 7);
    step(sym::companion::capsule_light_start, kParent);
    ASSERT_EQ(pausable_->count(), 1u);
    EXPECT_EQ(pausable_->call().a[0], kParent);
    EXPECT_EQ(get8(kParent + 0x79), 0u);
    EXPECT_EQ(get8(kParent + 0x7B), 0u);
    ASSERT_EQ(create.count(), 1u);
    const auto& c = create.call();
    EXPECT_EQ(c.a[0], kParent);
    EXPECT_EQ(c.a[1], 1u);
    EXPECT_EQ(c.a[2], f32_bits(14.0f));  // 10 + 0.5 * 8
    EXPECT_EQ(c.a[3], f32_bits(21.0f));
    EXPECT_EQ(c.stack[0], f32_bits(28.0f));  // 30 - 0.25 * 8
    const std::vector<uint32_t> colours(c.stack.begin() + 1, c.stack.begin() + 17);
    EXPECT_EQ(colours, (std::vector<uint32_t>{255, 255, 255, 0, 255, 255, 255, 255, 0, 255, 0, 255, 0, 255, 0, 255}));
    EXPECT_EQ(c.stack[17], 1u);
    EXPECT_EQ(c.stack[18], 40u);
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], 0x10Du);
    EXPECT_EQ(went_to(), sym::companion::capsule_light_step);

    step(sym::companion::capsule_light_step, kParent);
    EXPECT_EQ(went_to(), sym::companion::capsule_light_wait_end);
    step(sym::companion::capsule_light_wait_end, kParent);
    EXPECT_EQ(destroy_->count(), 0u);
    put16(kParent + 0x2C, 1);
    step(sym::companion::capsule_light_wait_end, kParent);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kParent);
}

// The whole light under the capsule light process: the flag returns to 0
// after 81 updates, and the process ends once its effect has ended, also
// when the effect could not make its sprite or could not be made at all.
TEST_F(LightTest, CapsuleLightActiveAlwaysReturnsToZero) {
    put_row(1, sym::companion::light_effect_type1_begin, sym::companion::light_effect_drawing_plain, 1);
    for (int variant = 0; variant < 3; variant++) {
        SCOPED_TRACE(variant);
        made_ = 0;
        attempt_ = 0;
        fail_ = {variant == 1};
        child_result_ = variant == 2 ? 0 : kEffect;
        for (uint32_t a = 0; a < 0x100; a += 4) {
            put32(kParent + a, 0);
            put32(kEffect + a, 0);
        }
        put32(kEffect + 0x0C, kParent);
        put32(sym::process_object_list, 0);
        put8(kActive, 1);
        step(sym::companion::capsule_light_start, kParent);
        if (variant == 2) {
            EXPECT_EQ(get8(kActive), 0u);
        } else {
            EXPECT_EQ(get32(kEffect + 0x8C), sym::companion::light_effect_type1_begin);
            step(sym::companion::light_effect_type1_begin);
            EXPECT_EQ(get8(kEffect + 0x94), variant == 1 ? 0u : 1u);
            int runs = 0;
            while (went_to() != sym::companion::light_effect_end && runs < 200) {
                args({kEffect, sym::process_object_list});
                run_at(sym::companion::light_effect_type1_update);
                runs++;
            }
            EXPECT_EQ(runs, 81);
            EXPECT_EQ(get8(kActive), 0u);
            step(sym::companion::light_effect_end);
        }
        const size_t destroyed = destroy_->count();
        step(sym::companion::capsule_light_wait_end, kParent);
        ASSERT_EQ(destroy_->count(), destroyed + 1);
        EXPECT_EQ(destroy_->calls().back().a[0], kParent);
    }
}

}  // namespace
