// The field marker effects: the owner's set-up and end, the two halves placed
// at the owner (the pulse that settles and shrinks, the rise), the emitter
// placed at the opponent with its particle every 32 frames and its fade-out,
// and the particles that shrink and fade, or end at once without an opponent.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kProcess = 0x80600000, kList = 0x80601000, kOwner = 0x80602000, kOwnerObject = 0x80602100;
constexpr uint32_t kOwnerSlot = 0x80602200, kOpponent = 0x80603000, kOpponentObject = 0x80603100;
constexpr uint32_t kOpponentModel = 0x80603200, kChild = 0x80604000;
constexpr uint32_t kObjects = 0x80610000, kSlots = 0x80620000;

class MarkerEffectsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        created.clear();
        fake(sym::object_create).does([this](uint8_t*, MipsContext* c) {
            std::vector<uint32_t> words;
            for (uint32_t i = 0; i < 16; i += 4) words.push_back(get32(static_cast<uint32_t>(c->r5) + i));
            const uint32_t o = kObjects + 0x40 * created.size(), slot = kSlots + 0x50 * created.size();
            put32(o + 0x30, slot);
            put32(slot + 0x24, 0x13);
            put8(slot + 0x4B, 255);
            if (!created.empty()) put32(kObjects + 0x40 * (created.size() - 1) + 0x10, o);
            put32(kList + 4 * created.size(), o);
            created.push_back(words);
            c->r2 = static_cast<int32_t>(o);
        });
        fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) { c->r2 = created.size(); });
        model_gate_ = &fake(sym::process_model_load_gated).does([this](uint8_t*, MipsContext* c) { c->r2 = ready; });
        resource_gate_ =
            &fake(sym::process_resource_load_gated).does([this](uint8_t*, MipsContext* c) { c->r2 = ready; });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = std::sin(static_cast<float>(c->r4 & 0x1FFF) * 3.14159265f / 4096.0f);
        });
        fake(sym::func_8000C3B0_CFB0).returns(sym::tinted_slot_display_list);
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
        child_ = &fake(sym::process_create_child).returns(kChild);
        entry_ = &fake(sym::object_set_model_entry);
        kind_entry_ = &fake(sym::object_set_model_entry_of_kind);
        place_ = &fake(sym::object_place_from_spawn_record);
        colours_ = &fake(sym::object_set_palette_colors);
        blend_ = &fake(sym::object_pulse_palette_colors).records_stack(3);
        levels_ = &fake(sym::pulse_phases_set);
        anim_ = &fake(sym::model_sequence_start_on).records_stack(2);
        release_ = &fake(sym::field::field_release_resource_deferred);
        for (uint32_t i = 0; i < 16; i += 4) put32(sym::spawn_slot_object_descriptor + i, 0x11110000 + i);
        put32(sym::field::field_marker_owner, kOwner);
        put32(kOwner + 0x24, kOwnerObject);
        put32(kOwnerObject + 0x30, kOwnerSlot);
        putf(kOwnerSlot + 4, 10.5f);
        putf(kOwnerSlot + 8, -3.25f);
        putf(kOwnerSlot + 12, 7.0f);
        put16(kOwnerSlot + 0x12, 0x0456);
        put16(kProcess + 0x72, 0x1D);
        put32(sym::game_state + 0xEC, kOpponent);
        put32(kOpponent + 0x24, kOpponentObject);
        put32(kOpponentObject + 0x2C, kOpponentModel);
        putf(kOpponentModel + 4, -20.0f);
        putf(kOpponentModel + 8, 5.5f);
        putf(kOpponentModel + 12, 33.0f);
        putf(sym::field::field_marker_owner_scale, 0.5f);
        putf(sym::field::field_marker_a_scale_xz, 1.5f);
        putd(sym::field::field_marker_a_pulse, 0.7);
        putd(sym::field::field_marker_a_shrink_rate, 0.5);
        putd(sym::field::field_marker_a_shrink_end, 0.1);
        putf(sym::field::field_marker_b_scale_xz, 2.5f);
        putf(sym::field::field_marker_b_scale_y, 3.5f);
        putd(sym::field::field_marker_b_rise_step, 0.3);
        putd(sym::field::field_marker_emitter_scale, 0.1);
        for (uint32_t i = 0; i < 8; i++) putf(sym::field::field_marker_emitter_scales + 4 * i, 1.0f + 0.5f * i);
        putf(sym::field::field_marker_particle_scale, 0.25f);
        putd(sym::field::field_marker_particle_height, 6.1);
        putd(sym::field::field_marker_particle_shrink, 0.9);
    }
    uint32_t slot(size_t i) const { return kSlots + 0x50 * i; }
    void run(uint32_t handler, int frames = 1) {
        for (int i = 0; i < frames; i++) call(handler, {kProcess, kList});
    }
    uint32_t last_goto() const { return goto_->count() ? goto_->call(goto_->count() - 1).a[1] : 0; }

    uint32_t ready = 1;
    std::vector<std::vector<uint32_t>> created;
    testkit::Fake *model_gate_, *resource_gate_, *goto_, *destroy_, *child_, *entry_, *kind_entry_, *place_;
    testkit::Fake *colours_, *blend_, *levels_, *anim_, *release_;
};

TEST_F(MarkerEffectsTest, OwnerWaitsForItsFileThenIdlesAndEndsClearingItsWord) {
    put32(sym::field::field_marker_owner, 0);
    ready = 0;
    run(sym::field::field_marker_owner_start);
    EXPECT_EQ(get32(sym::field::field_marker_owner), kProcess);
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(resource_gate_->call().a[1], sym::field::field_marker_owner_end);
    ready = 1;
    run(sym::field::field_marker_owner_start);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0], (std::vector<uint32_t>{0x11110000, 0x80000C00, 0x11110008, 0x1111000C}));
    EXPECT_EQ(place_->call().a[1], 0u);
    EXPECT_EQ(kind_entry_->count(), 1u);
    EXPECT_EQ(get32(slot(0) + 0x30), sym::tinted_slot_display_list);
    for (uint32_t at : {0x18u, 0x1Cu, 0x20u}) EXPECT_EQ(getf(slot(0) + at), 0.5f);
    EXPECT_EQ(last_goto(), sym::field::field_marker_owner_idle);

    run(sym::field::field_marker_owner_end);
    EXPECT_EQ(get32(sym::field::field_marker_owner), 0u);
    EXPECT_EQ(last_goto(), sym::process_release_deferred);
}

TEST_F(MarkerEffectsTest, HalvesAreSetUpAtTheOwner) {
    struct Case {
        uint32_t start, priority, data, idle;
        float xz, y;
        uint32_t alpha;
    };
    const Case cases[] = {
        {sym::field::field_marker_a_start, 0x80000600, 0xC0216F30, sym::field::field_marker_a_idle, 1.5f, 0.0f, 150},
        {sym::field::field_marker_b_start, 0x800002FF, 0xC0216F98, sym::field::field_marker_b_idle, 2.5f, 3.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.priority);
        created.clear();
        const size_t gates = model_gate_->count();
        ready = 0;
        run(c.start, 2);
        EXPECT_TRUE(created.empty());
        ready = 1;
        run(c.start);
        const auto& gate = model_gate_->call(gates);
        EXPECT_EQ(gate.a[1], sym::process_release_deferred);
        EXPECT_EQ(gate.a[2], 0x1Du);
        EXPECT_EQ(gate.a[3], 551u);
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(created[0][1], c.priority);
        EXPECT_EQ(created[0][2], 0x11110008u);
        const auto& e = entry_->call(entry_->count() - 1);
        EXPECT_EQ(e.a[2], 551u);
        EXPECT_EQ(e.a[3], 2u);
        EXPECT_EQ(get32(slot(0) + 0x24), 0x313u);
        EXPECT_EQ(get32(slot(0) + 0x30), c.data);
        EXPECT_EQ(getf(slot(0) + 4), 10.5f);
        EXPECT_EQ(getf(slot(0) + 8), -3.25f);
        EXPECT_EQ(getf(slot(0) + 12), 7.0f);
        EXPECT_EQ(get16(slot(0) + 0x10), 0u);
        EXPECT_EQ(get16(slot(0) + 0x12), 0x0456u);
        EXPECT_EQ(get16(slot(0) + 0x14), 0u);
        EXPECT_EQ(getf(slot(0) + 0x18), c.xz);
        EXPECT_EQ(getf(slot(0) + 0x1C), c.y);
        EXPECT_EQ(getf(slot(0) + 0x20), c.xz);
        EXPECT_EQ(get8(slot(0) + 0x4B), c.alpha);
        EXPECT_EQ(last_goto(), c.idle);
    }
    // Half A alone pulses: its animation, palette, phase and blend levels.
    ASSERT_EQ(anim_->count(), 1u);
    EXPECT_EQ(anim_->call().a[1], 551u);
    EXPECT_EQ(anim_->call().a[2], 1u);
    EXPECT_EQ(anim_->call().a[3], game::f32_bits(0.1f));
    EXPECT_EQ(anim_->call().stack, (std::vector<uint32_t>{1, 0}));
    ASSERT_EQ(colours_->count(), 1u);
    EXPECT_EQ(colours_->call().a[1], 3u);
    EXPECT_EQ(colours_->call().a[2], 3u);
    EXPECT_EQ(levels_->call().a[0], 0x1800u);
}

TEST_F(MarkerEffectsTest, HalfAPulsesFor25FramesSettlesAtAlpha100AndShrinksAway) {
    run(sym::field::field_marker_a_start);
    put8(kObjects + 0x22, 1);
    run(sym::field::field_marker_a_idle);
    EXPECT_EQ(get8(kObjects + 0x22), 0u);
    EXPECT_EQ(get16(kProcess + 0x3C), 0u);
    for (int f = 1; f <= 25; f++) {
        const int16_t phase = static_cast<int16_t>(get16(kProcess + 0x92));
        const size_t gotos = goto_->count();
        run(sym::field::field_marker_a_appear);
        EXPECT_EQ(get8(kObjects + 0x22), 1u);
        const float sine = std::sin(static_cast<float>(phase & 0x1FFF) * 3.14159265f / 4096.0f);
        EXPECT_EQ(getf(slot(0) + 0x1C), static_cast<float>(0.7 * (1.0 + static_cast<double>(sine)))) << f;
        EXPECT_EQ(goto_->count(), gotos + (f == 25 ? 1 : 0)) << f;
    }
    EXPECT_EQ(last_goto(), sym::field::field_marker_a_settle);
    ASSERT_EQ(blend_->count(), 16u);
    EXPECT_EQ(blend_->call().a[0], kObjects);
    EXPECT_EQ(blend_->call().a[1], 256u);
    EXPECT_EQ(blend_->call().a[3], 3u);
    EXPECT_EQ(blend_->call().stack, (std::vector<uint32_t>{1, 3, 5}));

    // 150 -> 140 -> 130 -> 120 -> 110 -> 100, then held at 100.
    for (uint32_t a : {140u, 130u, 120u, 110u, 100u, 100u, 100u}) {
        run(sym::field::field_marker_a_settle);
        EXPECT_EQ(get8(slot(0) + 0x4B), a);
    }

    put32(sym::field::field_marker_a_process, kProcess);
    putf(slot(0) + 0x1C, 0.8f);
    run(sym::field::field_marker_a_shrink, 3);  // 0.4, 0.2, then 0.1 is not below the end
    EXPECT_EQ(getf(slot(0) + 0x1C), 0.1f);
    EXPECT_EQ(destroy_->count(), 0u);
    run(sym::field::field_marker_a_shrink);
    EXPECT_EQ(getf(slot(0) + 0x1C), 0.1f);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(get32(sym::field::field_marker_a_process), 0u);
    EXPECT_EQ(release_->call().a[0], 300u);
}

TEST_F(MarkerEffectsTest, HalfBRisesAndEnds) {
    run(sym::field::field_marker_b_start);
    put16(kProcess + 0x3C, 9);
    run(sym::field::field_marker_b_idle);
    EXPECT_EQ(get16(kProcess + 0x3C), 0u);
    run(sym::field::field_marker_b_rise, 2);
    EXPECT_EQ(getf(slot(0) + 8), static_cast<float>(static_cast<float>(-3.25 + 0.3) + 0.3));
    put32(sym::field::field_marker_b_process, kProcess);
    run(sym::field::field_marker_b_end);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
    EXPECT_EQ(get32(sym::field::field_marker_b_process), 0u);
    EXPECT_EQ(release_->call().a[0], 300u);
}

TEST_F(MarkerEffectsTest, EmitterSitsOnTheOpponentSendsAParticleEvery32FramesAndFadesOut) {
    ready = 0;
    run(sym::field::field_marker_emitter_start);
    EXPECT_EQ(get32(sym::field::field_marker_emitter), 0u);
    ready = 1;
    run(sym::field::field_marker_emitter_start);
    EXPECT_EQ(model_gate_->call().a[3], 549u);
    EXPECT_EQ(get32(sym::field::field_marker_emitter), kProcess);
    ASSERT_EQ(created.size(), 4u);
    for (uint32_t i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(created[i][1], 0x11110004u);
        EXPECT_EQ(entry_->call(i).a[1], i);
        EXPECT_EQ(entry_->call(i).a[3], 1u);
        EXPECT_EQ(colours_->call(i).a[0], kObjects + 0x40 * i);
        EXPECT_EQ(colours_->call(i).a[2], 13u);
        EXPECT_EQ(get32(slot(i) + 0x24), 0x313u);
        EXPECT_EQ(get32(slot(i) + 0x30), 0xC0216F30u);
        EXPECT_EQ(getf(slot(i) + 4), -20.0f);
        EXPECT_EQ(getf(slot(i) + 8), i == 3 ? 1.5f : 5.5f);
        EXPECT_EQ(getf(slot(i) + 12), 33.0f);
        const float a = 1.0f + 1.0f * i, b = 1.5f + 1.0f * i;
        EXPECT_EQ(getf(slot(i) + 0x18), static_cast<float>(static_cast<double>(b) * 0.1));
        EXPECT_EQ(getf(slot(i) + 0x1C), static_cast<float>(static_cast<double>(a) * 0.1));
        EXPECT_EQ(getf(slot(i) + 0x20), static_cast<float>(static_cast<double>(b) * 0.1));
        EXPECT_EQ(anim_->call(i).a[2], 0u);
        EXPECT_EQ(anim_->call(i).a[3], game::f32_bits(1.0f));
        EXPECT_EQ(anim_->call(i).stack, (std::vector<uint32_t>{1, i}));
    }
    EXPECT_EQ(last_goto(), sym::field::field_marker_emitter_run);

    put16(kProcess + 0x3C, 0);
    run(sym::field::field_marker_emitter_run, 31);
    EXPECT_EQ(child_->count(), 0u);
    run(sym::field::field_marker_emitter_run, 33);
    ASSERT_EQ(child_->count(), 2u);
    EXPECT_EQ(child_->call().a[0], kProcess);
    EXPECT_EQ(child_->call().a[1], sym::field::field_marker_particle_descriptor);

    // The close fades the whole chain by 5 and ends once an object is hidden.
    for (uint32_t i = 0; i < 4; i++) put8(slot(i) + 0x4B, 12);
    run(sym::field::field_marker_emitter_close, 2);
    EXPECT_EQ(get8(slot(3) + 0x4B), 2u);
    EXPECT_EQ(destroy_->count(), 0u);
    run(sym::field::field_marker_emitter_close);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(get32(sym::field::field_marker_emitter), 0u);
    EXPECT_EQ(release_->call().a[0], 298u);
}

TEST_F(MarkerEffectsTest, ParticleRisesFromTheOpponentShrinksAndFades) {
    run(sym::field::field_marker_particle_start);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(entry_->call().a[3], 2u);
    EXPECT_EQ(get32(slot(0) + 0x30), 0xC0216F30u);
    EXPECT_EQ(colours_->call().a[1], 1u);
    EXPECT_EQ(getf(slot(0) + 4), -20.0f);
    EXPECT_EQ(getf(slot(0) + 8), static_cast<float>(5.5 + 6.1));
    EXPECT_EQ(getf(slot(0) + 12), 33.0f);
    for (uint32_t at : {0x18u, 0x1Cu, 0x20u}) EXPECT_EQ(getf(slot(0) + at), 0.25f);
    EXPECT_EQ(get16(slot(0) + 0x10), 0xF800u);
    EXPECT_EQ(last_goto(), sym::field::field_marker_particle_fade);

    put8(slot(0) + 0x4B, 3);
    run(sym::field::field_marker_particle_fade);
    EXPECT_EQ(getf(slot(0) + 0x18), static_cast<float>(0.25 * 0.9));
    EXPECT_EQ(getf(slot(0) + 0x20), 0.25f);
    EXPECT_EQ(get8(slot(0) + 0x4B), 1u);
    EXPECT_EQ(destroy_->count(), 0u);
    run(sym::field::field_marker_particle_fade);
    EXPECT_EQ(destroy_->count(), 1u);
}

TEST_F(MarkerEffectsTest, ParticleWithoutAnOpponentEndsInItsFirstFrameWithoutAnObject) {
    put32(sym::game_state + 0xEC, 0);
    run(sym::field::field_marker_particle_start);
    EXPECT_TRUE(created.empty());
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
    EXPECT_EQ(goto_->count(), 0u);
}

}  // namespace
