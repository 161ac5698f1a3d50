// Particle spawners: the kind-8 particle's fields from its eighteen arguments,
// the reserve of free process records, the kinds 0 to 7 with their layers,
// priority and size, and the scale of a process's first display object.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kGs = sym::game_state;
constexpr uint32_t kSceneRoot = kGs + 0x3C, kEffect = kGs + 0x44, kLayer4Limit = kGs + 0x22C;
constexpr uint32_t kRecord = 0xB4;  // bytes of a process record

class ParticleSpawnTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kRoot = 0x80300000, kEffectParent = 0x80300100;
    static constexpr uint32_t kChildren = 0x80310000;
    static constexpr uint32_t kPool = 0x80380000;
    static constexpr uint32_t kObject = 0x80390000, kSlotRec = 0x80390200;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kSceneRoot, kRoot);
        put32(kEffect, kEffectParent);
        put32(kLayer4Limit, 70);
        // Each descriptor word tells its kind and index: 0xD0000000 | kind << 8 | i.
        for (uint32_t kind = 0; kind < 9; kind++) {
            for (uint32_t i = 0; i < 5; i++)
                put32(sym::particle_descriptors + 20 * kind + 4 * i, 0xD0000000 | kind << 8 | i);
        }
        free_ = &fake(sym::process_count_free).returns(200);
        priority_ = &fake(sym::object_set_priority);
        object_ = &fake(sym::object_create_forward).returns(kObject);
        put32(kObject + 0x2C, 0);
        put32(kObject + 0x30, kSlotRec);
        create_ = &fake(sym::process_create_child).does([this](uint8_t* r, MipsContext* c) {
            const uint32_t parent = static_cast<uint32_t>(c->r4);
            const uint32_t d = static_cast<uint32_t>(c->r5);
            descriptor_kind_ = (dirura::mem_u32(r, d) >> 8) & 0xFF;
            for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(dirura::mem_u32(r, d + 4 * i) & 0xFF, i);
            const uint32_t p = kPool + kRecord * next_++;
            for (uint32_t o = 0x00; o < kRecord; o += 4) dirura::mem_w32(r, p + o, 0xA5A5A5A5);
            dirura::mem_w32(r, p + 0x00, dirura::mem_u32(r, parent + 0x08));
            dirura::mem_w32(r, p + 0x08, 0);
            dirura::mem_w32(r, p + 0x24, kObject);
            dirura::mem_w32(r, parent + 0x08, p);
            c->r2 = sext32(p);
        });
    }

    void add_children(uint32_t parent, uint32_t n, uint8_t layer) {
        for (uint32_t i = 0; i < n; i++) {
            const uint32_t c = kChildren + kRecord * used_++;
            put8(c + 0x34, layer);
            put32(c + 0x00, get32(parent + 0x08));
            put32(parent + 0x08, c);
        }
    }

    uint32_t positioned(uint8_t alpha_step = 0xFB) {
        game::GuestCall c(rdram(), ctx());
        c.f12(1.5f).f14(-2.25f).a(2, dirura::f32_bits(300.0f)).a(3, dirura::f32_bits(0.5f));
        c.stackf(4, -1.0f).stackf(5, 4.0f).stackf(6, -0.125f);
        // Colour R, G, B, second colour R, G, B, alpha: only the low bytes count.
        const uint32_t bytes[] = {0xFFFFFF10, 0x20, 0x130, 0x40, 0x50, 0x60, 0x7F};
        for (unsigned i = 0; i < 7; i++) c.stack(7 + i, bytes[i]);
        c.stack(14, 0xFFFFFF00 | alpha_step).stackf(15, 2.5f).stack(16, 0x103).stack(17, 0x8001);
        return c.call(sym::spawn_positioned_process).v0();
    }

    uint32_t kinded(uint32_t kind, float size = 3.0f) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, 0x80123450).a(1, dirura::f32_bits(10.0f)).a(2, dirura::f32_bits(-20.0f)).a(3, dirura::f32_bits(30.0f));
        c.stackf(4, size).stack(5, kind);
        return c.call(sym::func_8012A0F0_10228C0).v0();
    }

    testkit::Fake *free_ = nullptr, *priority_ = nullptr, *object_ = nullptr, *create_ = nullptr;
    uint32_t next_ = 0, used_ = 0, descriptor_kind_ = 0xFF;
};

TEST_F(ParticleSpawnTest, PositionedParticleTakesItsEighteenArguments) {
    ASSERT_EQ(positioned(), 1u);
    const uint32_t p = kPool;
    EXPECT_EQ(create_->call().a[0], kEffectParent);
    EXPECT_EQ(descriptor_kind_, 8u);
    EXPECT_EQ(get8(p + 0x34), 4);
    EXPECT_EQ(get32(p + 0x30), 0u) << "its display object comes from its start handler";
    EXPECT_EQ(object_->count(), 0u);
    EXPECT_EQ(getf(p + 0x98), 1.5f);
    EXPECT_EQ(getf(p + 0x9C), -2.25f);
    EXPECT_EQ(getf(p + 0xA0), 300.0f);
    EXPECT_EQ(getf(p + 0x40), 0.5f);
    EXPECT_EQ(getf(p + 0x44), -1.0f);
    EXPECT_EQ(getf(p + 0x48), 4.0f);
    EXPECT_EQ(getf(p + 0x94), -0.125f);
    const uint8_t colours[] = {0x10, 0x20, 0x30, 0x7F, 0x40, 0x50, 0x60};  // +0xA8 .. +0xAE
    for (uint32_t i = 0; i < 7; i++) EXPECT_EQ(get8(p + 0xA8 + i), colours[i]) << i;
    EXPECT_EQ(get16(p + 0x92), 0xFFFBu);
    EXPECT_EQ(getf(p + 0xA4), 2.5f);
    EXPECT_EQ(get8(p + 0x90), 3);
    EXPECT_EQ(get8(p + 0x91), 1);
    EXPECT_EQ(get16(p + 0x3C), 0u);

    ASSERT_EQ(positioned(0x7F), 1u);
    EXPECT_EQ(get16(kPool + kRecord + 0x92), 0x7Fu);
}

TEST_F(ParticleSpawnTest, PositionedParticleLeavesTheLast32Records) {
    struct Case {
        uint32_t free;
        uint32_t made;
    };
    for (const Case& c : {Case{33, 1}, Case{32, 0}, Case{0, 0}, Case{1000, 1}}) {
        free_->returns(c.free);
        const size_t before = create_->count();
        EXPECT_EQ(positioned(), c.made) << c.free;
        EXPECT_EQ(create_->count() - before, c.made) << c.free;
    }
    // A full layer 4 or an empty pool: no particle.
    put32(kLayer4Limit, -1);
    EXPECT_EQ(positioned(), 0u);
    put32(kLayer4Limit, 70);
    create_->does(nullptr).returns(0);
    EXPECT_EQ(positioned(), 0u);
}

TEST_F(ParticleSpawnTest, KindedParticleAtItsLayerWithPriorityAndSize) {
    for (uint32_t kind = 0; kind < 8; kind++) {
        SCOPED_TRACE(kind);
        put32(kSlotRec + 0x18, 0), put32(kSlotRec + 0x1C, 0), put32(kSlotRec + 0x20, 0);
        const uint32_t p = kinded(kind, 0.75f + kind);
        ASSERT_EQ(p, kPool + kRecord * kind);
        EXPECT_EQ(descriptor_kind_, kind);
        EXPECT_EQ(create_->call(kind).a[0], kEffectParent);
        EXPECT_EQ(get8(p + 0x34), kind == 3 || kind == 7 ? 6 : 4);
        EXPECT_EQ(get32(p + 0x30) & 1u, 1u);
        EXPECT_EQ(getf(kSlotRec + 4), 10.0f);
        EXPECT_EQ(getf(kSlotRec + 12), 30.0f);
        ASSERT_EQ(priority_->count(), kind + 1);
        EXPECT_EQ(priority_->call(kind).a[0], kObject);
        // A draw priority, not an address. symbol-scan: off
        EXPECT_EQ(priority_->call(kind).a[1], 0x80000300u);
        // symbol-scan: on
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(kSlotRec + 0x18 + 4 * i), 0.75f + kind);
    }
    for (uint32_t kind : {8u, 9u, 0x80000000u, 0xFFFFFFFFu}) EXPECT_EQ(kinded(kind), 0u) << kind;
    EXPECT_EQ(create_->count(), 8u);

    // No display object: no particle, no priority.
    object_->returns(0);
    fake(sym::process_destroy);
    EXPECT_EQ(kinded(0), 0u);
    EXPECT_EQ(priority_->count(), 8u);
}

TEST_F(ParticleSpawnTest, KindsThreeAndSevenCountTowardLayerSix) {
    add_children(kEffectParent, 31, 6);
    EXPECT_EQ(kinded(3), 0u);
    EXPECT_EQ(kinded(7), 0u);
    EXPECT_NE(kinded(0), 0u) << "layer 4 is not full";
    EXPECT_NE(kinded(5), 0u);
}

TEST_F(ParticleSpawnTest, ScaleGoesToTheModelRecordBeforeTheSlotRecord) {
    constexpr uint32_t kProcess = 0x80340000, kModelRec = 0x80390100;
    put32(kProcess + 0x24, kObject);
    put32(kObject + 0x2C, kModelRec);
    game::GuestCall c(rdram(), ctx());
    c.a(0, kProcess).a(1, dirura::f32_bits(-4.5f)).call(sym::process_set_scale);
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(getf(kModelRec + 0x18 + 4 * i), -4.5f);
        EXPECT_EQ(get32(kSlotRec + 0x18 + 4 * i), 0u);
    }
}

}  // namespace
