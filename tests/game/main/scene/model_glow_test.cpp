// Particles from model parts and the model glow sequence: the part cycle and
// pacing of the emitter, and the whole sequence run frame by frame over a
// four-part model whose part 2 is left out.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kGs = sym::game_state;
constexpr uint32_t kFrame = kGs + 0x30, kState = kGs + 0xB9A, kTimer = kGs + 0xB9C, kLevel = kGs + 0xB9E,
                   kEmitPart = kGs + 0xBA0;

struct Spawned {
    float x, y, z, size;
    uint32_t kind, particle;
};

class ModelGlowTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80300000, kRecord = 0x80301000, kWords = 0x80301100;
    static constexpr uint32_t kObjects = 0x80310000, kRecords = 0x80320000;
    static constexpr uint32_t kParticles = 0x80340000, kParticleSlots = 0x80350000;
    static constexpr uint32_t kParts = 4;

    static uint32_t object(uint32_t i) { return kObjects + 0x100 * i; }
    static uint32_t record(uint32_t i) { return kRecords + 0x100 * i; }
    static uint32_t slot_of(uint32_t particle) { return kParticleSlots + (particle - kParticles); }

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x24, object(0));
        put32(kProcess + 0x5C, kRecord);
        put16(kRecord + 0x0C, kParts);
        put32(kRecord + 0x04, kWords);
        for (uint32_t i = 0; i < kParts; i++) {
            put32(kWords + 4 * i, i == 2 ? 0xFFFFFFFF : i);
            put32(object(i) + 0x2C, record(i));
            put8(object(i) + 0x22, 1);
            put32(sym::process_object_list + 4 * i, object(i));
            put32(record(i) + 0x24, 0x05);
            put32(record(i) + 0x48, 0x11223344);
            putf(record(i) + 0x18, 1.0f), putf(record(i) + 0x1C, 1.0f), putf(record(i) + 0x20, 1.0f);
        }
        putd(sym::glow_swell_step, 0.25);
        putf(sym::glow_burst_size, 1.25f);
        putf(sym::glow_burst_rise, 0.75f);
        putf(sym::glow_spark_size, 0.5f);
        random_ = &fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            const uint32_t n = static_cast<uint32_t>(c->r4);
            c->r2 = sext32(draw_ < n ? draw_ : n - 1);
        });
        sound_ = &fake(sym::sound_play);
        priority_ = &fake(sym::object_set_priority);
        // Part i's point is (10 i, 10 i + 1, 10 i + 2).
        fake(sym::model_get_point_position).does([this](uint8_t*, MipsContext* c) {
            const uint32_t out = static_cast<uint32_t>(c->r4), part = static_cast<uint32_t>(c->r7);
            EXPECT_EQ(static_cast<uint32_t>(c->r5), sym::process_object_list);
            EXPECT_EQ(static_cast<uint32_t>(c->r6), kRecord);
            for (uint32_t k = 0; k < 3; k++) putf(out + 4 * k, static_cast<float>(10 * part + k));
        });
        spawn_ = &fake(sym::func_8012A0F0_10228C0).does([this](uint8_t*, MipsContext* c) {
            EXPECT_EQ(static_cast<uint32_t>(c->r4), kProcess);
            const uint32_t sp = static_cast<uint32_t>(c->r29);
            const uint32_t p = refuse_ ? 0 : kParticles + 0xC0 * static_cast<uint32_t>(spawned_.size());
            if (p != 0) put32(p + 0x24, kObjects + 0x8000 + (p - kParticles));
            if (p != 0) put32(kObjects + 0x8000 + (p - kParticles) + 0x30, slot_of(p));
            spawned_.push_back({dirura::bits_f32(static_cast<uint32_t>(c->r5)),
                                dirura::bits_f32(static_cast<uint32_t>(c->r6)),
                                dirura::bits_f32(static_cast<uint32_t>(c->r7)), getf(sp + 16), get32(sp + 20), p});
            c->r2 = sext32(p);
        });
    }

    void emit(float v) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, kProcess).a(1, dirura::f32_bits(v)).call(sym::model_part_particles_emit);
    }
    uint32_t glow(uint32_t cap = 255, uint32_t frames = 64) {
        return call(sym::func_80129554_1021D24, {kProcess, cap, frames});
    }
    uint32_t colour_of(uint32_t particle) { return get32(slot_of(particle) + 0x48); }

    testkit::Fake *random_ = nullptr, *sound_ = nullptr, *priority_ = nullptr, *spawn_ = nullptr;
    std::vector<Spawned> spawned_;
    uint32_t draw_ = 0;
    bool refuse_ = false;
};

TEST_F(ModelGlowTest, EmitterCyclesThroughThePartsAtItsPace) {
    // With four parts: 0 -> 3 -> 1 -> 2 -> 3 -> 1 -> 2.
    std::vector<uint32_t> parts;
    for (uint32_t n = 0; n < 6; n++) {
        emit(0.0f);
        parts.push_back(get16(kEmitPart));
    }
    EXPECT_EQ(parts, (std::vector<uint32_t>{3, 1, 2, 3, 1, 2}));
    ASSERT_EQ(spawned_.size(), 6u);
    EXPECT_EQ(spawned_[0].x, 30.0f);
    EXPECT_EQ(spawned_[1].z, 12.0f);
    EXPECT_EQ(spawned_[0].kind, 7u);
    EXPECT_EQ(spawned_[0].size, 0.1f);
    EXPECT_EQ(colour_of(spawned_[0].particle) & 0xFFFFFF00, 0xFFFFC800u);
    EXPECT_EQ(getf(spawned_[0].particle + 0x9C), 0.0f);

    // v = 0.0: every 8th frame; otherwise every 2nd frame, with v as speed.
    struct Case {
        uint16_t frame;
        float v;
        bool emits;
    };
    for (const Case& c : {Case{1, 0.0f, false}, Case{4, 0.0f, false}, Case{16, 0.0f, true}, Case{3, 0.5f, false},
                          Case{6, 0.5f, true}}) {
        const size_t before = spawned_.size();
        put16(kFrame, c.frame);
        draw_ = 9;
        emit(c.v);
        ASSERT_EQ(spawned_.size() - before, c.emits ? 1u : 0u) << c.frame;
        if (!c.emits) continue;
        EXPECT_EQ(spawned_.back().size, 1.0f);
        if (c.v != 0.0f) {
            EXPECT_EQ(colour_of(spawned_.back().particle) & 0xFFFFFF00, 0xFFFFFF00u);
            EXPECT_EQ(getf(spawned_.back().particle + 0x9C), 0.5f);
        }
    }
    // A refused particle still moves the cycle on.
    refuse_ = true;
    put16(kFrame, 0);
    const uint32_t part = get16(kEmitPart);
    emit(0.0f);
    EXPECT_NE(get16(kEmitPart), part);
}

TEST_F(ModelGlowTest, GlowSequenceFrameByFrame) {
    draw_ = 1;
    std::vector<uint32_t> results;
    uint32_t first_done = 0;
    for (uint32_t n = 1; n <= 200 && first_done == 0; n++) {
        const uint32_t r = glow();
        if (r == 1) first_done = n;
        if (n == 1) {
            EXPECT_EQ(get16(kState), 1u);
            EXPECT_EQ(get16(kTimer), 63u);
            ASSERT_EQ(sound_->count(), 1u);
            EXPECT_EQ(sound_->call().a[0], 309u);
        }
        if (n == 64) EXPECT_EQ(get16(kState), 1u) << "step 1 lasts 64 calls";
        if (n == 65) {
            EXPECT_EQ(get16(kState), 2u);
            EXPECT_EQ(get16(kTimer), 95u);
            EXPECT_EQ(sound_->call(1).a[0], 310u);
            ASSERT_EQ(priority_->count(), 1u);
            EXPECT_EQ(priority_->call().a[0], object(0));
            EXPECT_EQ(priority_->call().a[1], 0x80000900u);
            for (uint32_t i : {1u, 3u}) {
                EXPECT_EQ(get32(record(i) + 0x24), 0x105u);
                EXPECT_EQ(get32(record(i) + 0x30), 0xC017AFE8u);
                EXPECT_EQ(get32(record(i) + 0x48), 0x000000FFu);
            }
            EXPECT_EQ(get32(record(2) + 0x24), 0x05u) << "a part with a negative word is left out";
            EXPECT_EQ(get32(record(0) + 0x48), 0x11223344u);
        }
        if (n == 66) {
            // Level 3: R = trunc(1 + 4.5) = 5, G = B = 3 + 1.
            EXPECT_EQ(get16(kLevel), 3u);
            EXPECT_EQ(get32(record(1) + 0x48), 0x050404FFu);
            EXPECT_EQ(get32(record(2) + 0x48), 0x11223344u);
        }
        if (n == 160) {
            EXPECT_EQ(get16(kState), 2u);
            EXPECT_EQ(get16(kLevel), 285u);
        }
        if (n == 161) {
            // The last glow frame: level 288 capped at 255, the burst, the
            // first fade frame.
            EXPECT_EQ(get16(kState), 3u);
            EXPECT_EQ(get16(kTimer), 30u);
            EXPECT_EQ(get32(record(1) + 0x48) >> 8, 0xFFFFFFu);
            EXPECT_EQ(get8(record(0) + 0x4B), 250);
            EXPECT_EQ(sound_->calls().back().a[0], 311u);
        }
    }
    EXPECT_EQ(first_done, 192u);
    EXPECT_EQ(get16(kState), 4u);
    EXPECT_EQ(get8(object(0) + 0x22), 0);
    EXPECT_EQ(get8(object(1) + 0x22), 1);
    EXPECT_EQ(get8(record(0) + 0x4B), 95);
    EXPECT_EQ(get8(record(3) + 0x4B), 95);
    EXPECT_EQ(get8(record(1) + 0x4B), 255) << "part 1 keeps its alpha";
    // The root swelled 96 times in x and z only.
    EXPECT_EQ(getf(record(0) + 0x18), 25.0f);
    EXPECT_EQ(getf(record(0) + 0x20), 25.0f);
    EXPECT_EQ(getf(record(0) + 0x1C), 1.0f);

    // The burst: kind 1 at part 1, a spark for part 3 from part 1's point 2.0
    // higher, two flames at part 1.
    std::vector<Spawned> burst;
    for (const Spawned& s : spawned_) {
        if (s.kind != 7) burst.push_back(s);
    }
    ASSERT_EQ(burst.size(), 4u);
    EXPECT_EQ(burst[0].kind, 1u);
    EXPECT_EQ(burst[0].x, 10.0f);
    EXPECT_EQ(burst[0].size, 1.25f);
    EXPECT_EQ(get32(burst[0].particle + 0x90), 0x000A0A05u);
    EXPECT_EQ(get16(burst[0].particle + 0x3C), 30u);
    EXPECT_EQ(getf(burst[0].particle + 0x44), 0.75f);
    EXPECT_EQ(colour_of(burst[0].particle), 0xFFFFFFC0u);
    EXPECT_EQ(burst[1].kind, 1u);
    EXPECT_EQ(burst[1].y, 13.0f);
    EXPECT_EQ(burst[1].size, 0.5f);
    EXPECT_EQ(get32(burst[1].particle + 0x90), 0x00030302u);
    EXPECT_EQ(get16(burst[1].particle + 0x3C), 3u);
    EXPECT_EQ(colour_of(burst[1].particle), 0xFFFFFFFFu);
    for (uint32_t k : {2u, 3u}) {
        EXPECT_EQ(burst[k].kind, 6u);
        EXPECT_EQ(burst[k].x, 10.0f);
        EXPECT_EQ(burst[k].size, 0.0f);
    }
    EXPECT_EQ(get16(burst[2].particle + 0x3C), 30u);
    EXPECT_EQ(get16(burst[3].particle + 0x3C), 32u);

    // Finished stays finished until the state is reset.
    const size_t sounds = sound_->count();
    EXPECT_EQ(glow(), 1u);
    EXPECT_EQ(sound_->count(), sounds);
    put16(kState, 0);
    EXPECT_EQ(glow(255, 110), 0u);
    EXPECT_EQ(get16(kTimer), 109u);
}

TEST_F(ModelGlowTest, CapBoundsTheGlowAndUnknownStatesDoNothing) {
    draw_ = 19;
    put16(kState, 2);  // the battle core enters the glow directly
    put16(kTimer, 5);
    put16(kLevel, 60);
    EXPECT_EQ(glow(70), 0u);
    // Level 63: R = trunc(19 + 94.5) = 113, G = B = 82; all capped at 70.
    EXPECT_EQ(get32(record(3) + 0x48) >> 8, 0x464646u);
    EXPECT_EQ(glow(200), 0u);
    EXPECT_EQ(get32(record(3) + 0x48) >> 8, 0x765555u) << "R 118 = 19 + 66 x 1.5, G = B = 66 + 19";
    EXPECT_EQ(glow(200), 0u);
    EXPECT_EQ(get32(record(3) + 0x48) >> 8, 0x7A5858u) << "R 122 = trunc(19 + 103.5), G = B = 69 + 19";

    const size_t spawns = spawned_.size(), draws = random_->count();
    put16(kState, 5);
    put16(kTimer, 7);
    EXPECT_EQ(glow(), 0u);
    EXPECT_EQ(get16(kState), 5u);
    EXPECT_EQ(get16(kTimer), 7u);
    EXPECT_EQ(spawned_.size(), spawns);
    EXPECT_EQ(random_->count(), draws);
}

}  // namespace
