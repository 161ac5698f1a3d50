// Particles: the spawn from a kind row with its colour memory, the repeat
// spawn in the remembered colours, the memory's reset, and the frame's move,
// growth, lift, fade and end.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;
using game::f32_bits;

class ParticleTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kParticle = 0x80230000, kObject = 0x80240000, kSlot = 0x80240080;
    static constexpr uint32_t kList = sym::process_object_list;
    static constexpr uint32_t kMemory = sym::common::particle_colour_memory;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t k = 0; k < 5; k++) {
            put32(sym::common::particle_descriptor_kind0 + 4 * k, 0x11110000 + k);
            put32(sym::common::particle_descriptor_other + 4 * k, 0x22220000 + k);
        }
        for (uint32_t k = 0; k < 4; k++) put32(sym::spawn_slot_object_descriptor + 4 * k, 0x33330000 + k);
        put32(sym::game_state + 0x3C, 0x80250000);
        put_bytes(sym::game_state + 0xF32, {0x40, 0x50, 0x60});
        row(0, 0x101, 0, 0);
        row(2, 0x102, 0x0700, 0x0900);
        put32(kObject + 0x30, kSlot);

        find_ = &fake(sym::resource_find_slot).does([this](uint8_t*, MipsContext* c) {
            c->r2 = static_cast<uint32_t>(static_cast<uint16_t>(c->r4) == missing_file_ ? -1 : 3);
        });
        spawn_ = &fake(sym::process_spawn).records_stack(3).does([this](uint8_t*, MipsContext* c) {
            c->r2 = process_ok_ ? kParticle : 0;
        });
        create_ = &fake(sym::object_create).does([this](uint8_t*, MipsContext* c) {
            descriptor_.clear();
            for (uint32_t k = 0; k < 4; k++) descriptor_.push_back(get32(static_cast<uint32_t>(c->r5) + 4 * k));
            c->r2 = object_ok_ ? kObject : 0;
        });
        lists_ = &fake(sym::process_list_objects).does([this](uint8_t*, MipsContext*) { put32(kList, kObject); });
        model_ = &fake(sym::object_set_model_entry);
        anim_ = &fake(sym::model_sequence_start_first).records_stack(1);
        resolve_ = &fake(sym::model_table_resolve_entry);
        destroy_ = &fake(sym::process_destroy);
        pausable_ = &fake(sym::process_set_pausable);
        unpausable_ = &fake(sym::process_clear_pausable);
    }

    // Kind row k: its file, model (0x20, 0x21), animation and bound table ids.
    void row(uint32_t k, uint16_t file, uint16_t animation, uint16_t bound) {
        const uint32_t r = sym::common::particle_kind_rows + 28 * k;
        put16(r + 0x00, file);
        put16(r + 0x02, 0x20);
        put16(r + 0x04, 0x21);
        put16(r + 0x06, animation);
        put16(r + 0x08, 0x31);
        put16(r + 0x0A, bound);
        put16(r + 0x0C, 0x41);
        put32(r + 0x10, 0x1234 + k);
        put32(r + 0x14, 0x5600 + k);
        put32(r + 0x18, 0x00ABC000 + k);
    }

    uint32_t spawn(uint8_t kind, uint8_t flags = 1) {
        ctx()->f12.fl = 1.0f;
        ctx()->f14.fl = 2.0f;
        return call(sym::common::particle_spawn,
                    {0, 0, f32_bits(3.0f), f32_bits(0.5f), f32_bits(0.0f), f32_bits(-0.5f), f32_bits(-0.25f), 10, 20,
                     30, 0xEE, 0xEE, 0xEE, 200, static_cast<uint32_t>(-3), f32_bits(1.5f), kind, flags});
    }

    uint32_t repeat(uint8_t kind) {
        ctx()->f12.fl = 1.0f;
        ctx()->f14.fl = 2.0f;
        return call(sym::common::particle_spawn_repeat, {0, 0, f32_bits(3.0f), f32_bits(0.5f), f32_bits(0.0f),
                                                         f32_bits(-0.5f), f32_bits(0.125f), f32_bits(1.5f), kind, 0});
    }

    std::vector<uint8_t> memory() const {
        std::vector<uint8_t> out;
        for (uint32_t k = 0; k < 8; k++) out.push_back(get8(kMemory + 4 * k));
        return out;
    }

    void expect_placed() {
        EXPECT_EQ(getf(kParticle + 0x40), 0.5f);
        EXPECT_EQ(getf(kParticle + 0x44), 0.0f);
        EXPECT_EQ(getf(kParticle + 0x48), -0.5f);
        EXPECT_EQ(getf(kSlot + 0x04), 1.0f);
        EXPECT_EQ(getf(kSlot + 0x08), 2.0f);
        EXPECT_EQ(getf(kSlot + 0x0C), 3.0f);
        EXPECT_EQ(get16(kSlot + 0x10), 0x1800);
        EXPECT_EQ(get16(kSlot + 0x12), 0);
        EXPECT_EQ(get16(kSlot + 0x14), 0);
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(kSlot + 0x18 + 4 * k), 1.5f);
    }

    uint16_t missing_file_ = 0xFFFF;
    bool process_ok_ = true, object_ok_ = true;
    std::vector<uint32_t> descriptor_;
    testkit::Fake *find_ = nullptr, *spawn_ = nullptr, *create_ = nullptr, *lists_ = nullptr, *model_ = nullptr;
    testkit::Fake *anim_ = nullptr, *resolve_ = nullptr, *destroy_ = nullptr, *pausable_ = nullptr,
                  *unpausable_ = nullptr;
};

TEST_F(ParticleTest, SpawnBuildsTheParticleFromItsKindAndRemembersItsColours) {
    put16(sym::common::particle_kind_rows + 28 * 2 + 0x0E, 0xBEEF);
    EXPECT_EQ(spawn(2, 3), 1u);
    ASSERT_EQ(find_->count(), 1u);
    EXPECT_EQ(find_->call().a[0], 0x102u);
    ASSERT_EQ(spawn_->count(), 1u);
    const testkit::FakeCall& s = spawn_->call();
    EXPECT_EQ(s.a[0], 0x80250000u);
    EXPECT_EQ(s.a[1], 0x22220000u);  // kind 2: the other descriptor, by value
    EXPECT_EQ(s.a[3], 0x22220002u);
    EXPECT_EQ(s.stack, (std::vector<uint32_t>{0x22220003, 0x22220004, 4}));
    EXPECT_EQ(descriptor_, (std::vector<uint32_t>{0x33330000, 0x1236, 0x33330002, 0x33330003}));
    EXPECT_EQ(create_->call().a[0], kParticle);

    expect_placed();
    EXPECT_EQ(getf(kParticle + 0x94), -0.25f);
    EXPECT_EQ(get16(kParticle + 0x92), 0xFFFD);
    EXPECT_EQ(get8(kParticle + 0x91), 3);
    EXPECT_EQ(get16(kParticle + 0x3C), 0);
    EXPECT_EQ(get8(kParticle + 0x90), 2);
    EXPECT_EQ(get_bytes(kSlot + 0x48, 7), (std::vector<uint8_t>{10, 20, 30, 200, 0x40, 0x50, 0x60}));
    EXPECT_EQ(memory(), (std::vector<uint8_t>{10, 20, 30, 0x40, 0x50, 0x60, 200, 0xFD}));

    ASSERT_EQ(model_->count(), 1u);
    EXPECT_EQ(model_->call().a[1], 0u);
    EXPECT_EQ(model_->call().a[2], 0x20u);
    EXPECT_EQ(model_->call().a[3], 0x21u);
    ASSERT_EQ(anim_->count(), 1u);
    EXPECT_EQ(anim_->call().a[1], 0x0700u);
    EXPECT_EQ(anim_->call().a[2], 0x31u);
    EXPECT_EQ(bits_f32(anim_->call().a[3]), 1.0f);
    EXPECT_EQ(anim_->call().stack[0], 1u);  // flags bit 0
    ASSERT_EQ(resolve_->count(), 1u);
    EXPECT_EQ(resolve_->call().a[1], kSlot + 0x40);
    EXPECT_EQ(resolve_->call().a[2], 0x0900u);
    EXPECT_EQ(resolve_->call().a[3], 0x41u);
    EXPECT_EQ(get32(kSlot + 0x24), 0x5602u);
    EXPECT_EQ(get32(kSlot + 0x30), 0x40ABC002u);
}

TEST_F(ParticleTest, KindZeroUsesItsOwnDescriptorAndSkipsTheAbsentTables) {
    EXPECT_EQ(spawn(0), 1u);
    EXPECT_EQ(spawn_->call().a[1], 0x11110000u);
    EXPECT_EQ(anim_->count(), 0u);
    EXPECT_EQ(resolve_->count(), 0u);
    EXPECT_EQ(model_->count(), 1u);
}

TEST_F(ParticleTest, SpawnFailsWithoutItsFileProcessOrObject) {
    struct Case {
        const char* what;
        bool file, process, object;
    };
    const Case cases[] = {{"file", false, true, true}, {"process", true, false, true}, {"object", true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        call(sym::common::particle_colour_reset);
        missing_file_ = c.file ? 0xFFFF : 0x102;
        process_ok_ = c.process;
        object_ok_ = c.object;
        put8(kSlot + 0x48, 0x77);
        const size_t destroyed = destroy_->count();
        EXPECT_EQ(spawn(2), 0u);
        EXPECT_EQ(get8(kSlot + 0x48), 0x77);  // no object written
        EXPECT_EQ(memory()[0], 0xFF);         // the colours are not remembered
        EXPECT_EQ(model_->count(), 0u);
        // A process without its object ends at once.
        EXPECT_EQ(destroy_->count(), destroyed + (c.object ? 0 : 1));
        if (!c.file) EXPECT_EQ(spawn_->count(), 0u);
    }
}

TEST_F(ParticleTest, RepeatAfterTheResetIsWhiteOpaqueAndDoesNotFade) {
    put8(kMemory, 1);
    put8(kMemory + 0x1C, 5);
    call(sym::common::particle_colour_reset);
    EXPECT_EQ(memory(), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0}));
    put32(kParticle + 0x2C, 0x100);
    EXPECT_EQ(repeat(2), 1u);
    EXPECT_EQ(spawn_->call().a[1], 0x11110000u);  // always the first descriptor
    expect_placed();
    EXPECT_EQ(getf(kParticle + 0x94), 3.125f);  // 25 times the lift
    EXPECT_EQ(get32(kParticle + 0x2C), 0x160u);
    EXPECT_EQ(get16(kParticle + 0x92), 0);
    EXPECT_EQ(get_bytes(kSlot + 0x48, 8), std::vector<uint8_t>(8, 0xFF));
    EXPECT_EQ(anim_->count(), 1u);
    EXPECT_EQ(resolve_->count(), 0u);
    EXPECT_EQ(get32(kSlot + 0x30), 0x40ABC002u);
}

TEST_F(ParticleTest, RepeatTakesTheColoursAndFadeOfTheLastSpawn) {
    spawn(2);
    put_bytes(kSlot + 0x48, {0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(repeat(0), 1u);
    EXPECT_EQ(get_bytes(kSlot + 0x48, 8), (std::vector<uint8_t>{10, 20, 30, 200, 0x40, 0x50, 0x60, 200}));
    EXPECT_EQ(get16(kParticle + 0x92), 0xFFFD);
    EXPECT_EQ(memory(), (std::vector<uint8_t>{10, 20, 30, 0x40, 0x50, 0x60, 200, 0xFD}));
}

TEST_F(ParticleTest, FrameMovesThenLiftsFadesAndEnds) {
    struct Case {
        uint32_t handler;
        int16_t fade;
        uint8_t alpha, want_alpha;
        uint32_t end_word;
        bool ends;
        float scale;
    };
    const uint32_t grow = sym::common::particle_frame_grow, plain = sym::common::particle_frame;
    const Case cases[] = {
        {grow, -3, 100, 97, 0, false, 1.25f},  {plain, -3, 100, 97, 0, false, 1.0f},
        {plain, -3, 2, 0, 0, true, 1.0f},       // faded out
        {plain, 20, 250, 255, 0, false, 1.0f},  // saturates
        {plain, 0, 50, 50, 0x20, true, 1.0f},   // asked to end
        {plain, 0, 50, 50, 0x10, false, 1.0f},
    };
    putd(sym::common::particle_growth, 0.25);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fade << " " << int(c.alpha));
        putf(kParticle + 0x40, 0.5f);
        putf(kParticle + 0x44, 0.0f);
        putf(kParticle + 0x48, -1.0f);
        putf(kParticle + 0x94, -0.25f);
        put16(kParticle + 0x92, static_cast<uint16_t>(c.fade));
        put32(kParticle + 0x30, c.end_word);
        for (uint32_t k = 0; k < 3; k++) {
            putf(kSlot + 0x04 + 4 * k, 1.0f);
            putf(kSlot + 0x18 + 4 * k, 1.0f);
        }
        put8(kSlot + 0x4B, c.alpha);
        put32(kList, kObject);
        const size_t destroyed = destroy_->count();
        call(c.handler, {kParticle, kList});
        EXPECT_EQ(getf(kSlot + 0x04), 1.5f);
        EXPECT_EQ(getf(kSlot + 0x08), 1.0f);  // the lift comes after the move
        EXPECT_EQ(getf(kSlot + 0x0C), 0.0f);
        EXPECT_EQ(getf(kParticle + 0x44), -0.25f);
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(kSlot + 0x18 + 4 * k), c.scale);
        EXPECT_EQ(get8(kSlot + 0x4B), c.want_alpha);
        EXPECT_EQ(destroy_->count(), destroyed + (c.ends ? 1 : 0));
        EXPECT_EQ(unpausable_->call(unpausable_->count() - 1).a[0], kParticle);
    }
}

TEST_F(ParticleTest, FrameOnlyMarksThePausableWhileThePauseMenuIsOpen) {
    put16(sym::player_status_flags, 0x10);
    put8(kSlot + 0x4B, 1);
    put16(kParticle + 0x92, static_cast<uint16_t>(-5));
    putf(kParticle + 0x40, 1.0f);
    put32(kList, kObject);
    const auto before = snapshot({{0x80230000, 0x80250000}});
    for (uint32_t handler : {sym::common::particle_frame, sym::common::particle_frame_grow}) {
        call(handler, {kParticle, kList});
    }
    expect_only_changed(before, {});
    ASSERT_EQ(pausable_->count(), 2u);
    EXPECT_EQ(pausable_->call().a[0], kParticle);
    EXPECT_EQ(unpausable_->count(), 0u);
    EXPECT_EQ(destroy_->count(), 0u);
}

}  // namespace
