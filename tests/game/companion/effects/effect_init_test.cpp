// The effect kinds' init functions: each member's object (priority, model
// entry, image or frame animation, flags, list, position, rotation, scale,
// colours and presets) from one table of cases; the order of the common
// sequence and of the random draws; the alternating phase; the crossed pair's
// two objects; and a pool with no object left.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "boot/process/display_object.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using dirura::f32_bits;
namespace co = sym::companion;

constexpr uint32_t kAreaPrim = sym::game_state + 0x204, kAreaEnv = sym::game_state + 0x208;
constexpr uint32_t kReissue = 0x40000000;
constexpr uint32_t kNear = game::boot::draw_priority(0x600), kFar = game::boot::draw_priority(0x300);
constexpr uint32_t kUntouched32 = 0xA5A5A5A5;
constexpr int kKeep = -1;  // a field the member leaves as it was

enum class Image { none, resolve, bind, anim };
// Scales that are no constant of the overlay's pool.
constexpr int kOne = -1, kHalf = -2, kRandomA = -3, kRandomB = -4;

struct Case {
    const char* name;
    uint32_t fn;
    uint32_t priority;
    uint32_t table, entry;
    Image image;
    uint32_t image_table, image_entry, anim_mode;
    uint32_t flags;  // with 0x1 left by the type's init
    uint32_t dl;
    int rotation[3];
    int scale[3];  // offsets into the constant pool, or the specials above
    int prim[4];
    int env[3];
    int timer;
    std::vector<uint32_t> draws;
};

const Case kCases[] = {
    {"fixed_blue",
     co::effect_init_fixed_blue,
     kNear,
     207,
     7,
     Image::none,
     0,
     0,
     0,
     0x101,
     sym::prop_render_kind10,
     {0x1800, 0, 0},
     {0x00, 0x00, 0x04},
     {64, 128, 255, 172},
     {kKeep, kKeep, kKeep},
     kKeep,
     {}},
    {"area_tint",
     co::effect_init_area_tint,
     kNear,
     3,
     0,
     Image::resolve,
     884,
     0,
     0,
     0x60300,
     co::effect_sprite_dl,
     {kKeep, kKeep, kKeep},
     {0x08, 0x08, 0x08},
     {11, 22, 33, 128},
     {44, 55, 66},
     kKeep,
     {}},
    {"pink_anim",
     co::effect_init_pink_anim,
     kFar,
     3,
     2,
     Image::anim,
     1201,
     0,
     1,
     0x60301,
     sym::effect_pink_anim_dl,
     {kKeep, kKeep, kKeep},
     {kRandomA, kRandomA, kRandomA},
     {255, 255, 255, 0},
     {255, 26, 64},
     kKeep,
     {150}},
    {"white_red",
     co::effect_init_white_red,
     kNear,
     3,
     0,
     Image::resolve,
     884,
     0,
     0,
     0x60300,
     co::effect_sprite_dl,
     {kKeep, kKeep, kKeep},
     {0x20, 0x20, 0x20},
     {255, 255, 255, 255},
     {255, 0, 0},
     kKeep,
     {}},
    {"tint_anim_delayed",
     co::effect_init_tint_anim_delayed,
     kNear,
     1202,
     0,
     Image::anim,
     1202,
     1,
     1,
     0x60300,
     co::effect_sprite_dl,
     {kKeep, kKeep, kKeep},
     {0x24, 0x24, 0x24},
     {11, 22, 33, 0},
     {44, 55, 66},
     7 + 4,
     {4}},
    {"tint_alternating",
     co::effect_init_tint_alternating,
     kFar,
     1204,
     0,
     Image::resolve,
     1204,
     1,
     0,
     0x300,
     co::effect_sprite_dl,
     {kKeep, kKeep, kKeep},
     {kOne, 0x28, kOne},
     {11, 22, 33, 0},
     {44, 55, 66},
     0,
     {}},
    {"tint_stretched",
     co::effect_init_tint_stretched,
     kFar,
     3,
     3,
     Image::none,
     0,
     0,
     0,
     0x300,
     co::effect_sprite_dl,
     {kKeep, kKeep, kKeep},
     {0x2C, 0x30, 0x2C},
     {11, 22, 33, 0},
     {44, 55, 66},
     0,
     {}},
    {"grey_stretched",
     co::effect_init_grey_stretched,
     kFar,
     3,
     3,
     Image::none,
     0,
     0,
     0,
     0x300,
     co::effect_sprite_dl,
     {kKeep, kKeep, kKeep},
     {0x34, 0x38, 0x34},
     {64, 64, 64, 0},
     {0, 0, 0},
     0,
     {}},
    {"random_turn",
     co::effect_init_random_turn,
     kFar,
     3,
     2,
     Image::bind,
     1,
     0,
     0,
     0x300,
     co::effect_sprite_dl,
     {7, 8, 9},
     {0x3C, 0x3C, 0x3C},
     {0, 0, 0, 0},
     {0, 0, 0},
     0,
     {0x2000, 0x2000, 0x2000}},
    {"anim_once",
     co::effect_init_anim_once,
     kFar,
     3,
     4,
     Image::anim,
     1,
     1,
     0,
     0x60300,
     co::effect_sprite_dl,
     {kKeep, kKeep, kKeep},
     {kRandomB, kRandomB, kRandomB},
     {255, 255, 255, 140},
     {64, 64, 64},
     0,
     {60}},
    {"random_env",
     co::effect_init_random_env,
     kNear,
     3,
     0,
     Image::resolve,
     884,
     0,
     0,
     0x60300,
     co::effect_sprite_dl,
     {kKeep, kKeep, kKeep},
     {0x50, 0x50, 0x50},
     {255, 255, 255, 0},
     {7 + 64, 8 + 64, 9 + 64},
     kKeep,
     {191, 191, 191, 0x2000}},
    {"blue_anim",
     co::effect_init_blue_anim,
     kFar,
     3,
     2,
     Image::anim,
     1201,
     0,
     1,
     0x60301,
     co::effect_sprite_dl,
     {kKeep, kKeep, kKeep},
     {0x54, 0x54, 0x54},
     {255, 255, 255, 0},
     {0, 25, 255},
     kKeep,
     {}},
    {"yellow_shown",
     co::effect_init_yellow_shown,
     kNear,
     1205,
     0,
     Image::bind,
     1205,
     1,
     0,
     0x300,
     co::effect_sprite_dl,
     {kKeep, kKeep, kKeep},
     {0x58, 0x58, 0x58},
     {255, 243, 34, 192},
     {255, 102, 0},
     kKeep,
     {}},
    {"yellow_hidden",
     co::effect_init_yellow_hidden,
     kNear,
     1205,
     0,
     Image::bind,
     1205,
     2,
     0,
     0x300,
     co::effect_sprite_dl,
     {kKeep, kKeep, kKeep},
     {0x5C, 0x5C, 0x5C},
     {255, 243, 34, 0},
     {255, 102, 0},
     kKeep,
     {}},
    {"orange_stretched",
     co::effect_init_orange_stretched,
     kNear,
     1204,
     0,
     Image::bind,
     1204,
     1,
     0,
     0x300,
     co::effect_sprite_dl,
     {kKeep, kKeep, 0x800},
     {kHalf, 0x60, kHalf},
     {255, 255, 255, 0},
     {255, 64, 0},
     kKeep,
     {}},
    {"crossed_pair",
     co::effect_init_crossed_pair,
     kFar,
     3,
     2,
     Image::bind,
     1,
     0,
     0,
     0x300,
     co::effect_sprite_dl,
     {kKeep, 0x800, kKeep},
     {0x64, 0x64, 0x64},
     {200, 200, 255, 220},
     {0, 100, 255},
     kKeep,
     {}},
    {"blue_stretched",
     co::effect_init_blue_stretched,
     kNear,
     3,
     3,
     Image::none,
     0,
     0,
     0,
     0x300,
     co::effect_sprite_dl,
     {kKeep, kKeep, kKeep},
     {0x6C, 0x70, 0x6C},
     {255, 255, 255, 192},
     {0, 64, 255},
     0,
     {}},
};

class EffectInitTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kEffect = 0x80310000, kList = sym::process_object_list;
    static constexpr uint32_t kObjects = 0x80320000, kSlots = 0x80330000;

    static uint32_t object(unsigned n) { return kObjects + 0x100 * n; }
    static uint32_t slot(unsigned n) { return kSlots + 0x100 * n; }

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        made_ = 0;
        objects_available_ = 2;
        next_random_ = 7;
        descriptors_.clear();
        prim_red_at_draw_.clear();
        for (uint32_t o = 0; o < 0xB4; o += 4) put32(kEffect + o, kUntouched32);
        putf(kEffect + 0x94, 10.0f);
        putf(kEffect + 0x98, 20.0f);
        putf(kEffect + 0x9C, 30.0f);
        for (unsigned n = 0; n < 2; n++) {
            put32(object(n) + 0x2C, 0);
            put32(object(n) + 0x30, slot(n));
            for (uint32_t o = 0; o < 0x50; o += 4) put32(slot(n) + o, kUntouched32);
            put32(slot(n) + 0x24, 0x1);
        }
        for (uint32_t i = 0; i < 4; i++) put32(sym::spawn_slot_object_descriptor + 4 * i, 0x0B1E0000 | i);
        for (uint32_t o = 0; o < 0x78; o += 4) putf(co::effect_init_constants + o, 1.0f + static_cast<float>(o));
        putd(co::effect_init_constants + 0x10, 150.0);
        putd(co::effect_init_constants + 0x18, 0.5);
        putd(co::effect_init_constants + 0x40, 60.0);
        putd(co::effect_init_constants + 0x48, 0.25);
        put_bytes(kAreaPrim, {11, 22, 33});
        put_bytes(kAreaEnv, {44, 55, 66});

        create_ = &fake(sym::object_create).does([this](uint8_t* r, MipsContext* c) {
            std::vector<uint32_t> words;
            for (uint32_t i = 0; i < 4; i++) words.push_back(dirura::mem_u32(r, static_cast<uint32_t>(c->r5) + 4 * i));
            descriptors_.push_back(words);
            c->r2 = made_ < objects_available_ ? sext32(object(made_++)) : 0;
        });
        list_ = &fake(sym::process_list_objects).does([this](uint8_t* r, MipsContext* c) {
            for (unsigned n = 0; n < made_; n++) dirura::mem_w32(r, kList + 4 * n, object(n));
            c->r2 = made_;
        });
        entry_ = &fake(sym::object_set_model_entry);
        resolve_ = &fake(sym::model_table_resolve_entry);
        bind_ = &fake(sym::object_bind_word44).records_stack(1);
        anim_ = &fake(sym::model_sequence_start_first).records_stack(1);
        random_ = &fake(sym::random_below).does([this](uint8_t* r, MipsContext* c) {
            prim_red_at_draw_.push_back(dirura::mem_u8(r, slot(0) + 0x48));
            c->r2 = next_random_++;
        });
    }

    void run_init(uint32_t fn) { call(fn, {kEffect, kList}); }

    std::vector<uint32_t> random_args() const {
        std::vector<uint32_t> out;
        for (const auto& c : random_->calls()) out.push_back(c.a[0]);
        return out;
    }

    float expected_scale(int spec) const {
        switch (spec) {
            case kOne: return 1.0f;
            case kHalf: return 0.5f;
            case kRandomA: return static_cast<float>(7.0 / 150.0 + 0.5);
            case kRandomB: return static_cast<float>(7.0 / 60.0 + 0.25);
            default: return getf(co::effect_init_constants + static_cast<uint32_t>(spec));
        }
    }

    unsigned made_ = 0, objects_available_ = 2;
    uint32_t next_random_ = 7;
    std::vector<std::vector<uint32_t>> descriptors_;
    std::vector<uint8_t> prim_red_at_draw_;
    testkit::Fake *create_ = nullptr, *list_ = nullptr, *entry_ = nullptr, *resolve_ = nullptr, *bind_ = nullptr;
    testkit::Fake *anim_ = nullptr, *random_ = nullptr;
};

TEST_F(EffectInitTest, EachMemberMakesItsObjectWithItsLook) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        run_init(c.fn);

        ASSERT_GE(create_->count(), 1u);
        EXPECT_EQ(create_->call().a[0], kEffect);
        EXPECT_EQ(descriptors_[0], (std::vector<uint32_t>{0x0B1E0000, c.priority, 0x0B1E0002, 0x0B1E0003}));
        ASSERT_EQ(list_->count(), 1u);
        EXPECT_EQ(list_->call().a[0], kEffect);
        ASSERT_GE(entry_->count(), 1u);
        EXPECT_EQ(entry_->call().a[0], kEffect);
        EXPECT_EQ(entry_->call().a[1], 0u);
        EXPECT_EQ(entry_->call().a[2], c.table);
        EXPECT_EQ(entry_->call().a[3], c.entry);

        EXPECT_EQ(resolve_->count(), c.image == Image::resolve ? 1u : 0u);
        EXPECT_EQ(bind_->count() > 0, c.image == Image::bind);
        EXPECT_EQ(anim_->count(), c.image == Image::anim ? 1u : 0u);
        if (c.image == Image::resolve) {
            const auto& r = resolve_->call();
            EXPECT_EQ(r.a[1], slot(0) + 0x40);
            EXPECT_EQ(r.a[2], c.image_table);
            EXPECT_EQ(r.a[3], c.image_entry);
        } else if (c.image == Image::bind) {
            const auto& b = bind_->call();
            EXPECT_EQ(b.a[0], kEffect);
            EXPECT_EQ(b.a[1], c.image_table);
            EXPECT_EQ(b.a[2], c.image_entry);
            EXPECT_EQ(b.a[3], 0u);
            EXPECT_EQ(b.stack[0], 0u);
        } else if (c.image == Image::anim) {
            const auto& a = anim_->call();
            EXPECT_EQ(a.a[0], kEffect);
            EXPECT_EQ(a.a[1], c.image_table);
            EXPECT_EQ(a.a[2], c.image_entry);
            EXPECT_EQ(a.a[3], f32_bits(1.0f));
            EXPECT_EQ(a.stack[0], c.anim_mode);
        }

        EXPECT_EQ(get32(slot(0) + 0x24), c.flags);
        EXPECT_EQ(get32(slot(0) + 0x30), c.dl | kReissue);
        const bool x_only = c.fn == co::effect_init_random_env;
        EXPECT_EQ(getf(slot(0) + 0x04), 10.0f);
        EXPECT_EQ(get32(slot(0) + 0x08), x_only ? kUntouched32 : f32_bits(20.0f));
        EXPECT_EQ(get32(slot(0) + 0x0C), x_only ? kUntouched32 : f32_bits(30.0f));
        for (unsigned i = 0; i < 3; i++) {
            EXPECT_EQ(get16(slot(0) + 0x10 + 2 * i), c.rotation[i] == kKeep ? 0xA5A5u : uint32_t(c.rotation[i]))
                << "rotation " << i;
            EXPECT_EQ(getf(slot(0) + 0x18 + 4 * i), expected_scale(c.scale[i])) << "scale " << i;
        }
        for (unsigned i = 0; i < 4; i++) EXPECT_EQ(get8(slot(0) + 0x48 + i), uint32_t(c.prim[i])) << "prim " << i;
        for (unsigned i = 0; i < 3; i++) {
            EXPECT_EQ(get8(slot(0) + 0x4C + i), c.env[i] == kKeep ? 0xA5u : uint32_t(c.env[i])) << "env " << i;
        }
        EXPECT_EQ(get8(slot(0) + 0x4F), 0xA5u);  // the environment alpha is never written
        EXPECT_EQ(get16(kEffect + 0x3C), c.timer == kKeep ? 0xA5A5u : uint32_t(c.timer));
        EXPECT_EQ(random_args(), c.draws);
    }
}

TEST_F(EffectInitTest, CommonSequenceRunsInOrderAndPresetsTheDelay) {
    next_random_ = 0;
    run_init(co::effect_init_tint_anim_delayed);
    EXPECT_EQ(call_log(),
              (std::vector<uint32_t>{sym::object_create, sym::process_list_objects, sym::object_set_model_entry,
                                     sym::model_sequence_start_first, sym::random_below}));
    EXPECT_EQ(get8(kEffect + 0xA8), 0u);
    EXPECT_EQ(get16(kEffect + 0x3C), 4u);
    EXPECT_EQ(get16(kEffect + 0xA6), 0u);

    next_random_ = 3;
    made_ = 0;
    run_init(co::effect_init_tint_anim_delayed);
    EXPECT_EQ(get16(kEffect + 0x3C), 7u);
}

TEST_F(EffectInitTest, RandomDrawsComeAfterOrBeforeTheColours) {
    // The pink animation draws its scale once its colours are set; the
    // one-shot animation draws first; the random colour draws its angle last.
    run_init(co::effect_init_pink_anim);
    made_ = 0;
    put8(slot(0) + 0x48, 0xA5);
    run_init(co::effect_init_anim_once);
    EXPECT_EQ(prim_red_at_draw_, (std::vector<uint8_t>{255, 0xA5}));
    EXPECT_EQ(get8(kEffect + 0xA8), 0u);  // the pink animation's phase

    made_ = 0;
    next_random_ = 100;
    run_init(co::effect_init_random_env);
    EXPECT_EQ(get_bytes(slot(0) + 0x4C, 3), (std::vector<uint8_t>{164, 165, 166}));
    EXPECT_EQ(get16(kEffect + 0xA0), 103u);
}

TEST_F(EffectInitTest, AlternatingPhaseFollowsTheOverlayFlagAcrossEffects) {
    put8(co::effect_alternate_flag, 5);
    std::vector<uint32_t> phases;
    for (int i = 0; i < 3; i++) {
        made_ = 0;
        put8(kEffect + 0xA8, 0xA5);
        run_init(co::effect_init_tint_alternating);
        phases.push_back(get8(kEffect + 0xA8));
        EXPECT_EQ(get16(kEffect + 0xA6), 0u);
    }
    EXPECT_EQ(phases, (std::vector<uint32_t>{5, 0, 1}));
    EXPECT_EQ(get8(co::effect_alternate_flag), 0u);
}

TEST_F(EffectInitTest, CrossedPairSetsUpItsSecondObjectOrOnlyTheFirst) {
    run_init(co::effect_init_crossed_pair);
    ASSERT_EQ(create_->count(), 2u);
    EXPECT_EQ(descriptors_[1][1], kFar);
    ASSERT_EQ(list_->count(), 1u);
    ASSERT_EQ(entry_->count(), 2u);
    EXPECT_EQ(entry_->call(1).a[1], 1u);
    EXPECT_EQ(entry_->call(1).a[2], 1205u);
    EXPECT_EQ(entry_->call(1).a[3], 0u);
    ASSERT_EQ(bind_->count(), 2u);
    EXPECT_EQ(bind_->call(1).a[1], 1205u);
    EXPECT_EQ(bind_->call(1).a[2], 1u);
    EXPECT_EQ(bind_->call(1).a[3], 1u);
    EXPECT_EQ(get32(slot(1) + 0x24), 0x300u);
    EXPECT_EQ(get32(slot(1) + 0x30), get32(slot(0) + 0x30));
    EXPECT_EQ(getf(slot(1) + 0x0C), 30.0f);
    EXPECT_EQ(get16(slot(1) + 0x10), 0xA5A5u);
    EXPECT_EQ(get16(slot(1) + 0x12), 0xA5A5u);
    EXPECT_EQ(get16(slot(1) + 0x14), 0x1800u);
    EXPECT_EQ(getf(slot(1) + 0x1C), getf(co::effect_init_constants + 0x68));
    EXPECT_EQ(get_bytes(slot(1) + 0x48, 7), (std::vector<uint8_t>{200, 200, 255, 220, 0, 100, 255}));

    TearDown();
    SetUp();
    objects_available_ = 1;
    run_init(co::effect_init_crossed_pair);
    EXPECT_EQ(get32(slot(0) + 0x30), co::effect_sprite_dl | kReissue);
    EXPECT_EQ(entry_->count(), 1u);
    EXPECT_EQ(bind_->count(), 1u);
    EXPECT_EQ(get32(slot(1) + 0x30), kUntouched32);
    EXPECT_EQ(get32(slot(1) + 0x18), kUntouched32);
}

TEST_F(EffectInitTest, WithNoObjectLeftAMemberStopsAfterTheCreation) {
    objects_available_ = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto before = snapshot({{kEffect, kEffect + 0xB8}, {kSlots, kSlots + 0x200}});
        const size_t logged = call_log().size();
        run_init(c.fn);
        EXPECT_EQ(std::vector<uint32_t>(call_log().begin() + logged, call_log().end()),
                  std::vector<uint32_t>(c.fn == co::effect_init_crossed_pair ? 2 : 1, sym::object_create));
        expect_only_changed(before, {});
    }
}

}  // namespace
