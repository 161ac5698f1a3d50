// The tracked fog pair and the tinted set-ups: their objects, model entries,
// slot fields and work-area fields, the tracked point on the body's place, and
// that an object the pools could not make is never written.
#include "object_pool_fixture.h"

#include <vector>

#include "boot/process/display_object.h"
#include "game/kit.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using pool_fixture::kList;
using pool_fixture::kObjects;
using pool_fixture::kProcess;
using pool_fixture::kStale;
using pool_fixture::kStaleSlot;
using pool_fixture::kTypeFlags;
constexpr uint8_t kFog[4] = {10, 20, 30, 40};

class FogPairSetupTest : public pool_fixture::PoolTest {
protected:
    void SetUp() override {
        PoolTest::SetUp();
        load_registered_functions();
        fake_pool();
        entry_ = &fake(sym::object_set_model_entry);
        bind_ = &fake(sym::object_bind_word44).records_stack(1);
        animate_ = &fake(sym::model_sequence_start_on).records_stack(2);
        sound_ = &fake(sym::field::field_play_positional_sound).records_stack(1);
        track_ = &fake(sym::tracked_point_add).records_stack(1);
        for (uint32_t i = 0; i < 4; i++) put8(sym::game_state + 0xF32 + i, kFog[i]);
        for (uint32_t a = sym::field::field_setup_pair_d9_scale; a <= sym::field::field_setup_faded_scale; a += 4) {
            putf(a, 1.0f + static_cast<float>(a & 0xFF) / 256.0f);
        }
        fill_stale_list();
        putf(kProcess + 0x94, 11.0f);
        putf(kProcess + 0x98, -12.0f);
        putf(kProcess + 0x9C, 13.0f);
        put16(kProcess + 0xA0, 0x0111);
        put16(kProcess + 0xA2, 0x0222);
        put16(kProcess + 0x3C, 9);
        put16(kProcess + 0x92, 9);
    }
    void prepare_slot(uint32_t slot) override {
        for (uint32_t k = 0; k < 4; k++) put8(slot + 0x4C + k, 0x77);
    }
    std::vector<float> scale(uint32_t i) const {
        return {getf(slot(i) + 0x18), getf(slot(i) + 0x1C), getf(slot(i) + 0x20)};
    }
    std::vector<float> pos(uint32_t i) const { return {getf(slot(i) + 4), getf(slot(i) + 8), getf(slot(i) + 12)}; }
    std::vector<uint32_t> model_call(size_t n) const {
        const auto& c = entry_->call(n);
        return {c.a[0], c.a[1], c.a[2], c.a[3]};
    }
    std::vector<uint32_t> bind_call(size_t n) const {
        const auto& c = bind_->call(n);
        return {c.a[0], c.a[1], c.a[2], c.a[3], c.stack.at(0)};
    }

    testkit::Fake *entry_, *bind_, *animate_, *sound_, *track_;
};

using Bytes = std::vector<uint8_t>;
using Floats = std::vector<float>;
using Words = std::vector<uint32_t>;

TEST_F(FogPairSetupTest, TrackedPairMakesAFoggedBodyAndAHiddenLayer) {
    run(sym::field::field_setup_fog_pair_tracked_d9);
    ASSERT_EQ(made, 2u);
    EXPECT_EQ(priorities, (Words{0x80000900, 0x80000600}));
    ASSERT_EQ(entry_->count(), 2u);
    EXPECT_EQ(model_call(0), (Words{kProcess, 0, 0xD9, 0}));
    EXPECT_EQ(model_call(1), (Words{kProcess, 1, 0xD9, 1}));
    ASSERT_EQ(bind_->count(), 1u);
    EXPECT_EQ(bind_call(0), (Words{kProcess, 0xD9, 2, 1, 0}));

    const float body = getf(sym::field::field_setup_pair_d9_scale);
    EXPECT_EQ(get32(slot(0) + 0x24), 0x13u | 0x400u);
    EXPECT_EQ(get32(slot(0) + 0x30), 0xC017AF90u);
    EXPECT_EQ(scale(0), (Floats{body, body, body}));
    EXPECT_EQ(env(0), Bytes(kFog, kFog + 4));

    const float xz = getf(sym::field::field_setup_pair_d9_layer_scale_xz);
    const float y = getf(sym::field::field_setup_pair_d9_layer_scale_y);
    EXPECT_EQ(get32(slot(1) + 0x24), kTypeFlags | 0x4100u);
    EXPECT_EQ(get32(slot(1) + 0x30), sym::field::field_setup_layer_material | 0x40000000u);
    EXPECT_EQ(scale(1), (Floats{xz, y, xz}));
    EXPECT_EQ(prim(1), (Bytes{0, 0x40, 0xFF, 0}));
    EXPECT_EQ(env(1), (Bytes{0, 0x66, 0xCD, 0x4C}));
    EXPECT_EQ(get8(kObjects + 0x40 + 0x22), 0u);
    EXPECT_EQ(get8(kObjects + 0x22), 1u);
    // Neither object's place is written.
    EXPECT_EQ(pos(0), (Floats{0, 0, 0}));

    EXPECT_EQ(get16(kProcess + 0x3C), 0u);
    EXPECT_EQ(get16(kProcess + 0x92), 0u);
    EXPECT_EQ(get16(kProcess + 0xA6), 22u);
    EXPECT_EQ(get16(kProcess + 0xA0), 0x0222u);
    EXPECT_EQ(get32(kProcess + 0x8C), sym::field::field_object_end_tracked);

    // The tracked point is object 0 with its pos floats.
    ASSERT_EQ(track_->count(), 1u);
    const auto& t = track_->call();
    EXPECT_EQ(t.a[0], kObjects);
    EXPECT_EQ(t.a[2], slot(0) + 4);
    EXPECT_EQ(t.a[3], slot(0) + 8);
    EXPECT_EQ(t.stack.at(0), slot(0) + 12);
}

TEST_F(FogPairSetupTest, TintedSinglesDifferInScaleAlphaEnvAndSound) {
    struct Case {
        uint32_t setup, scale;
        uint8_t alpha;
        bool env, sound;
    };
    for (const Case& c :
         {Case{sym::field::field_setup_tinted_single_4b7_sound, sym::field::field_setup_tinted_sound_scale, 0xDC, true,
               true},
          Case{sym::field::field_setup_tinted_single_4b7, sym::field::field_setup_tinted_scale, 0xDC, true, false},
          Case{sym::field::field_setup_faded_single_4b7, sym::field::field_setup_faded_scale, 0, false, false}}) {
        SCOPED_TRACE(c.setup);
        made = 0;
        priorities.clear();
        const size_t e0 = entry_->count(), b0 = bind_->count(), s0 = sound_->count();
        run(c.setup);
        ASSERT_EQ(made, 1u);
        EXPECT_EQ(priorities, (Words{0x80000600}));
        ASSERT_EQ(entry_->count(), e0 + 1);
        EXPECT_EQ(model_call(e0), (Words{kProcess, 0, 3, 0}));
        ASSERT_EQ(bind_->count(), b0 + 1);
        EXPECT_EQ(bind_call(b0), (Words{kProcess, 0x4B7, 0, 0, 0}));
        EXPECT_EQ(get32(slot(0) + 0x24), kTypeFlags | 0x60300u);
        EXPECT_EQ(get32(slot(0) + 0x30), sym::field::field_setup_tinted_material | 0x40000000u);
        const float s = getf(c.scale);
        EXPECT_EQ(scale(0), (Floats{s, s, s}));
        EXPECT_EQ(pos(0), (Floats{11.0f, -12.0f, 13.0f}));
        EXPECT_EQ(prim(0), (Bytes{0xFF, 0xFF, 0xFF, c.alpha}));
        EXPECT_EQ(env(0), c.env ? (Bytes{0x66, 0xCD, 0x4C, 0x77}) : (Bytes{0x77, 0x77, 0x77, 0x77}));
        ASSERT_EQ(sound_->count(), s0 + (c.sound ? 1 : 0));
        if (c.sound) {
            const auto& snd = sound_->call(s0);
            EXPECT_EQ(snd.f12, 11.0f);
            EXPECT_EQ(snd.f14, -12.0f);
            EXPECT_EQ(snd.a[2], game::f32_bits(13.0f));
            EXPECT_EQ(snd.a[3], game::f32_bits(400.0f));
            EXPECT_EQ(snd.stack.at(0), 0x223u);
        }
    }
}

TEST_F(FogPairSetupTest, AnimatedTripleBindsAndAnimatesItsObjects) {
    run(sym::field::field_setup_animated_triple_4b2);
    ASSERT_EQ(made, 3u);
    EXPECT_EQ(priorities, (Words{game::boot::draw_priority(0x300), game::boot::draw_priority(0x300),
                                 game::boot::draw_priority(0x300)}));
    ASSERT_EQ(entry_->count(), 3u);
    EXPECT_EQ(model_call(0), (Words{kProcess, 0, 0x4B2, 0}));
    EXPECT_EQ(model_call(1), (Words{kProcess, 1, 0x4B5, 0}));
    EXPECT_EQ(model_call(2), (Words{kProcess, 2, 3, 3}));
    ASSERT_EQ(animate_->count(), 1u);
    const auto& a = animate_->call();
    EXPECT_EQ((Words{a.a[0], a.a[1], a.a[2], a.a[3], a.stack.at(0), a.stack.at(1)}),
              (Words{kProcess, 0x4B2, 1, 0x3F800000, 1, 0}));
    ASSERT_EQ(bind_->count(), 1u);
    EXPECT_EQ(bind_call(0), (Words{kProcess, 0x4B5, 1, 1, 0}));

    const float xz = getf(sym::field::field_setup_triple_scale_xz), y = getf(sym::field::field_setup_triple_scale_y);
    const float b = getf(sym::field::field_setup_triple_scale_b), c = getf(sym::field::field_setup_triple_scale_c);
    EXPECT_EQ(get32(slot(0) + 0x24), kTypeFlags | 0x60300u);
    EXPECT_EQ(get32(slot(1) + 0x24), kTypeFlags | 0x300u);
    EXPECT_EQ(get32(slot(2) + 0x24), kTypeFlags | 0x300u);
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(get32(slot(i) + 0x30), sym::field::field_setup_tinted_material | 0x40000000u) << i;
        EXPECT_EQ(pos(i), (Floats{11.0f, -12.0f, 13.0f})) << i;
    }
    EXPECT_EQ(scale(0), (Floats{xz, y, xz}));
    EXPECT_EQ(scale(1), (Floats{b, b, b}));
    EXPECT_EQ(scale(2), (Floats{c, c, c}));
    EXPECT_EQ(prim(0), (Bytes{0xFF, 0xE6, 0, 0}));
    EXPECT_EQ(env(0), (Bytes{0xFF, 0, 0, 0x77}));
    EXPECT_EQ(prim(1), (Bytes{0xFF, 0xFF, 0xFF, 0xF0}));
    EXPECT_EQ(env(1), (Bytes{0x66, 0xCD, 0x4C, 0x77}));
    EXPECT_EQ(prim(2), (Bytes{0xFF, 0xFF, 0xFF, 0}));
    EXPECT_EQ(env(2), (Bytes{0x66, 0xCD, 0x4C, 0x77}));
    EXPECT_EQ(get16(kProcess + 0x3C), 0u);
    EXPECT_EQ(get16(kProcess + 0x92), 0u);
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().stack.at(0), 0x317u);
}

// Objects the pools could not make are never written (the list entries past
// the count are stale), and the tracked pair then registers no point.
TEST_F(FogPairSetupTest, UnmadeObjectsAreLeftAlone) {
    struct Case {
        uint32_t setup, room;
    };
    for (const Case& c :
         {Case{sym::field::field_setup_fog_pair_tracked_d9, 0}, Case{sym::field::field_setup_fog_pair_tracked_d9, 1},
          Case{sym::field::field_setup_tinted_single_4b7_sound, 0}, Case{sym::field::field_setup_faded_single_4b7, 0},
          Case{sym::field::field_setup_animated_triple_4b2, 1}}) {
        SCOPED_TRACE(c.setup);
        made = 0;
        room = c.room;
        put8(kStale + 0x22, 1);
        for (uint32_t k = 0; k < 0x50; k += 4) put32(kStaleSlot + k, 0);
        const size_t t0 = track_->count();
        run(c.setup);
        EXPECT_EQ(get8(kStale + 0x22), 1u);
        EXPECT_EQ(get_bytes(kStaleSlot, 0x50), Bytes(0x50, 0));
        if (c.setup == sym::field::field_setup_fog_pair_tracked_d9) {
            EXPECT_EQ(track_->count() - t0, c.room == 0 ? 0u : 1u);
        }
    }
}

// A tracked pair that leaves the field's box lets go of its point before it
// ends, so no point outlives its body; other objects remove nothing.
TEST_F(FogPairSetupTest, TrackedPairLeavingTheBoundsRemovesItsPoint) {
    constexpr uint32_t kBehaviour = 0x80700100, kKind = 7;
    auto& remove = fake(sym::tracked_point_remove);
    auto& destroy = fake(sym::process_destroy);
    fake(sym::process_goto);
    fake(sym::state_flag_bc025).returns(0);
    fake(kBehaviour).returns(1);
    put8(kProcess + 0x91, kKind);
    put32(sym::field::field_variant_update_routines + 4 * kKind, kBehaviour);
    run(sym::field::field_setup_fog_pair_tracked_d9);
    put32(kList, kObjects);

    putf(kProcess + 0x94, 1000.0f);
    call(sym::field::field_object_update, {kProcess, kList});
    EXPECT_EQ(remove.count(), 0u);

    putf(kProcess + 0x94, 1000.5f);
    call(sym::field::field_object_update, {kProcess, kList});
    ASSERT_EQ(remove.count(), 1u);
    EXPECT_EQ(remove.call().a[0], kObjects);
    EXPECT_EQ(destroy.count(), 1u);

    put32(kProcess + 0x8C, 0);
    call(sym::field::field_object_update, {kProcess, kList});
    EXPECT_EQ(remove.count(), 1u);
    EXPECT_EQ(destroy.count(), 2u);
}

}  // namespace
