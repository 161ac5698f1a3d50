// The second members of the display set-ups: the objects each makes, their
// model entries and slot fields, the work-area fields, the probe, the sound and
// the colour table, and that an object the pools could not make is never
// written.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kProcess = 0x80600000, kList = 0x80601000, kObjects = 0x80610000, kSlots = 0x80620000;
constexpr uint32_t kStale = 0x80630000, kStaleSlot = 0x80631000, kEntryAddress = 0x80640040;
constexpr uint32_t kTypeFlags = 0x05;
constexpr uint32_t kFogMaterial = 0xC017AF90;
constexpr uint8_t kFog[4] = {10, 20, 30, 40};
// A draw priority word: bit 31 with the priority.
constexpr uint32_t prio(uint32_t p) { return 0x80000000u | p; }
using Words = std::vector<uint32_t>;
using Bytes = std::vector<uint8_t>;

class DisplaySetupBTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fake(sym::object_create).does([this](uint8_t*, MipsContext* c) {
            priorities.push_back(get32(static_cast<uint32_t>(c->r5) + 4));
            if (made >= room) {
                c->r2 = 0;
                return;
            }
            const uint32_t o = kObjects + 0x40 * made, slot = kSlots + 0x50 * made;
            put32(o + 0x30, slot);
            put32(slot + 0x24, kTypeFlags);
            // The type init leaves these; "not set" fields must keep them.
            for (uint32_t k = 0; k < 3; k++) putf(slot + 0x04 + 4 * k, -7.0f);
            for (uint32_t k = 0; k < 3; k++) put16(slot + 0x10 + 2 * k, 0x77);
            made++;
            c->r2 = static_cast<int32_t>(o);
        });
        fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            for (uint32_t i = 0; i < made; i++) put32(kList + 4 * i, kObjects + 0x40 * i);
            c->r2 = made;
        });
        entry_ = &fake(sym::object_set_model_entry);
        resolve_ = &fake(sym::model_table_resolve_entry);
        address_ = &fake(sym::model_table_entry_address).returns(kEntryAddress);
        random_ = &fake(sym::random_below).returns(162);
        probe_ = &fake(sym::collision_probe_excl5).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = contact;
        });
        sound_ = &fake(sym::field::field_play_positional_sound).records_stack(1);
        for (uint32_t i = 0; i < 16; i += 4) put32(sym::spawn_slot_object_descriptor + i, 0x11110000 + i);
        for (uint32_t i = 0; i < 4; i++) put8(sym::game_state + 0xF32 + i, kFog[i]);
        for (uint32_t a = sym::field::field_setup_seg9_tint_scale_xy; a <= sym::field::field_setup_param_tint_e7_scale;
             a += 4) {
            putf(a, 1.0f + static_cast<float>(a & 0xFF) / 256.0f);
        }
        for (uint32_t i = 0; i < 8; i++) put32(kList + 4 * i, kStale);
        put32(kStale + 0x30, kStaleSlot);
        putf(kProcess + 0x94, 11.0f);
        putf(kProcess + 0x98, 0.1f);
        putf(kProcess + 0x9C, 13.0f);
        put16(kProcess + 0xA0, 0x0111);
        put16(kProcess + 0xA2, 0x0222);
        put16(kProcess + 0xA4, 0x0333);
        put32(kProcess + 0x2C, 0x1);
        put8(kProcess + 0x90, 2);
        put8(kProcess + 0xB0, 1);  // the difficulty the start left
        for (uint32_t f : {0x3Cu, 0x84u, 0x86u, 0x88u, 0x92u}) put16(kProcess + f, 0x5555);
    }
    void run(uint32_t setup) {
        made = 0;
        priorities.clear();
        entry_base = entry_->count();
        args({kProcess, kList});
        run_at(setup);
    }
    uint32_t slot(uint32_t i) const { return kSlots + 0x50 * i; }
    Bytes prim(uint32_t i) const { return get_bytes(slot(i) + 0x48, 4); }
    Bytes env(uint32_t i) const { return get_bytes(slot(i) + 0x4C, 4); }
    Words rot(uint32_t i) const { return {get16(slot(i) + 0x10), get16(slot(i) + 0x12), get16(slot(i) + 0x14)}; }
    std::vector<float> pos(uint32_t i) const {
        return {getf(slot(i) + 0x04), getf(slot(i) + 0x08), getf(slot(i) + 0x0C)};
    }
    void expect_fog(uint32_t i) const {
        EXPECT_EQ(get32(slot(i) + 0x24), kTypeFlags | 0x400) << i;
        EXPECT_EQ(get32(slot(i) + 0x30), kFogMaterial) << i;
        EXPECT_EQ(env(i), Bytes(kFog, kFog + 4)) << i;
    }
    void expect_uniform(uint32_t i, uint32_t at) const {
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(slot(i) + 0x18 + 4 * k), getf(at)) << i << " axis " << k;
    }
    Words models() const {
        Words out;
        for (size_t n = entry_base; n < entry_->count(); n++) {
            const auto& c = entry_->call(n);
            EXPECT_EQ(c.a[0], kProcess);
            out.insert(out.end(), {c.a[1], c.a[2], c.a[3]});
        }
        return out;
    }
    Words last_address() const {
        const auto& c = address_->call(address_->count() - 1);
        return {c.a[0], c.a[1]};
    }
    const std::vector<float> kPlaced{11.0f, 0.1f, 13.0f};
    const std::vector<float> kUnplaced{-7.0f, -7.0f, -7.0f};
    const Words kTurned{0x111, 0x222, 0x333};
    const Words kFlatTurn{0, 0x222, 0};

    uint32_t made = 0, room = 8, contact = 1;
    size_t entry_base = 0;
    Words priorities;
    testkit::Fake *entry_, *resolve_, *address_, *random_, *probe_, *sound_;
};

TEST_F(DisplaySetupBTest, TintedSeg9SingleResolvesSegment9AndTints) {
    run(sym::field::field_setup_tinted_seg9_single);
    EXPECT_EQ(priorities, Words{prio(0x600)});
    EXPECT_EQ(models(), (Words{0, 3, 2}));
    ASSERT_EQ(resolve_->count(), 1u);
    EXPECT_EQ(resolve_->call().a[1], slot(0) + 0x40);
    EXPECT_EQ(resolve_->call().a[2], 1u);
    EXPECT_EQ(resolve_->call().a[3], 0u);
    EXPECT_EQ(get32(slot(0) + 0x24), kTypeFlags | 0x300);
    EXPECT_EQ(get32(slot(0) + 0x30), 0xC0217B00u);
    EXPECT_EQ(getf(slot(0) + 0x18), getf(sym::field::field_setup_seg9_tint_scale_xy));
    EXPECT_EQ(getf(slot(0) + 0x1C), getf(slot(0) + 0x18));
    EXPECT_EQ(getf(slot(0) + 0x20), getf(sym::field::field_setup_seg9_tint_scale_z));
    EXPECT_EQ(pos(0), kPlaced);
    EXPECT_EQ(rot(0), kTurned);
    EXPECT_EQ(prim(0), (Bytes{255, 255, 255, 200}));
    EXPECT_EQ(env(0), (Bytes{0, 0, 255, 0}));
    EXPECT_EQ(get16(kProcess + 0x3C), 0x5555u);  // no work-area field
}

TEST_F(DisplaySetupBTest, FogStackPutsItsSecondObjectSixAbove) {
    run(sym::field::field_setup_fog_stack_d8);
    EXPECT_EQ(priorities, (Words{prio(0x900), prio(0x900)}));
    EXPECT_EQ(models(), (Words{0, 0xD8, 1, 1, 0xD8, 0}));
    for (uint32_t i = 0; i < 2; i++) {
        expect_fog(i);
        EXPECT_EQ(rot(i), kFlatTurn);
    }
    EXPECT_EQ(pos(0), kPlaced);
    EXPECT_EQ(pos(1), (std::vector<float>{11.0f, 0.1f + 6.0f, 13.0f}));
    expect_uniform(0, sym::field::field_setup_stack_d8_scale_a);
    expect_uniform(1, sym::field::field_setup_stack_d8_scale_b);
    EXPECT_EQ(get32(kProcess + 0x2C), 0x801u);
    EXPECT_EQ(last_address(), (Words{0xD8, 2}));
    EXPECT_EQ(get32(kProcess + 0x74), kEntryAddress);
    for (uint32_t f : {0x3Cu, 0x84u, 0x88u, 0x92u}) EXPECT_EQ(get16(kProcess + f), 0u) << f;
    EXPECT_EQ(get16(kProcess + 0x86), 0x222u);
}

TEST_F(DisplaySetupBTest, FogSoundPlaysInBothCasesAndRaisesTheStateOnFlag) {
    for (const auto& [flags, state] : {std::pair{0x00, 2}, std::pair{0x01, 9}, std::pair{0xFE, 2}}) {
        SCOPED_TRACE(flags);
        put8(kProcess + 0xAC, flags);
        put8(kProcess + 0x90, 2);
        const size_t sounds = sound_->count();
        run(sym::field::field_setup_fog_sound_d1);
        EXPECT_EQ(priorities, Words{prio(0x900)});
        EXPECT_EQ(models(), (Words{0, 0xD1, 0}));
        expect_fog(0);
        EXPECT_EQ(pos(0), kPlaced);
        EXPECT_EQ(rot(0), (Words{0x77, 0x77, 0x77}));
        expect_uniform(0, sym::field::field_setup_sound_d1_scale);
        EXPECT_EQ(get8(kProcess + 0x90), static_cast<uint32_t>(state));
        EXPECT_EQ(get16(kProcess + 0x92), 0u);
        ASSERT_EQ(sound_->count(), sounds + 1);
        const auto& c = sound_->call(sounds);
        EXPECT_EQ(c.f12, 11.0f);
        EXPECT_EQ(c.f14, 0.1f);
        float z, range;
        std::memcpy(&z, &c.a[2], 4);
        std::memcpy(&range, &c.a[3], 4);
        EXPECT_EQ(z, 13.0f);
        EXPECT_EQ(range, 400.0f);
        EXPECT_EQ(c.stack.at(0), 790u);
    }
}

TEST_F(DisplaySetupBTest, OptionalPairsMakeThePartnerOnlyWithoutTheAloneFlag) {
    struct Member {
        uint32_t setup, alone_id, pair_id, fog_scale, prim_scale;
    };
    const Member members[] = {
        {sym::field::field_setup_fog_optional_prim_db, 0xDB, 0xDE, sym::field::field_setup_optional_db_fog_scale,
         sym::field::field_setup_optional_db_prim_scale},
        {sym::field::field_setup_fog_optional_prim_dc, 0xDC, 0xDF, sym::field::field_setup_optional_dc_fog_scale,
         sym::field::field_setup_optional_dc_prim_scale},
        {sym::field::field_setup_fog_optional_prim_dd, 0xDD, 0xE0, sym::field::field_setup_optional_dd_fog_scale,
         sym::field::field_setup_optional_dd_prim_scale},
    };
    for (const Member& m : members) {
        for (uint8_t flags : {0x10, 0x00}) {
            SCOPED_TRACE(testing::Message() << m.alone_id << " flags " << int{flags});
            put8(kProcess + 0xAC, flags);
            put32(kProcess + 0x2C, 0x1);
            put16(kProcess + 0x3C, 7);
            put16(kProcess + 0x92, 7);
            run(m.setup);
            expect_fog(0);
            EXPECT_EQ(pos(0), kUnplaced);
            EXPECT_EQ(rot(0), kTurned);
            expect_uniform(0, m.fog_scale);
            if (flags != 0) {
                EXPECT_EQ(priorities, Words{prio(0x900)});
                EXPECT_EQ(models(), (Words{0, m.alone_id, 0}));
                EXPECT_EQ(last_address(), (Words{m.alone_id, 1}));
            } else {
                EXPECT_EQ(priorities, (Words{prio(0x900), prio(0x600)}));
                EXPECT_EQ(models(), (Words{0, m.pair_id, 0, 1, m.pair_id, 1}));
                EXPECT_EQ(last_address(), (Words{m.pair_id, 2}));
                EXPECT_EQ(get32(slot(1) + 0x24), kTypeFlags | 0x100);
                EXPECT_EQ(get32(slot(1) + 0x30), 0xC0217B60u);
                EXPECT_EQ(pos(1), kUnplaced);
                EXPECT_EQ(rot(1), kTurned);
                expect_uniform(1, m.prim_scale);
                EXPECT_EQ(prim(1), (Bytes{255, 0, 0, 255}));
            }
            EXPECT_EQ(get32(kProcess + 0x74), kEntryAddress);
            EXPECT_EQ(get16(kProcess + 0x3C), 0u);
            EXPECT_EQ(get16(kProcess + 0x92), 0u);
            EXPECT_EQ(get32(kProcess + 0x2C), 0x801u);
        }
    }
}

TEST_F(DisplaySetupBTest, ProbedPairTurnsOverOnlyWhenNothingIsBelow) {
    for (const uint32_t touching : {1u, 0u}) {
        SCOPED_TRACE(touching);
        contact = touching;
        put16(kProcess + 0xA4, 0x0333);
        const size_t probes = probe_->count();
        run(sym::field::field_setup_tinted_pair_probed_e1);
        EXPECT_EQ(priorities, (Words{prio(0x400), prio(0x400)}));
        EXPECT_EQ(models(), (Words{1, 0xE1, 0, 0, 0xE1, 1}));
        for (uint32_t i = 0; i < 2; i++) {
            EXPECT_EQ(get32(slot(i) + 0x24), kTypeFlags | 0x300);
            EXPECT_EQ(get32(slot(i) + 0x30), 0xC0217C08u);
            EXPECT_EQ(pos(i), kPlaced);
            EXPECT_EQ(rot(i), (Words{0, 0x222, 0x333}));  // the angle before the probe
        }
        expect_uniform(1, sym::field::field_setup_probed_scale_a);
        expect_uniform(0, sym::field::field_setup_probed_scale_b);
        EXPECT_EQ(prim(1), (Bytes{255, 255, 255, 200}));
        EXPECT_EQ(env(1), (Bytes{0, 0, 255, 0}));
        EXPECT_EQ(prim(0), (Bytes{255, 0, 0, 255}));
        EXPECT_EQ(env(0), (Bytes{128, 0, 0, 0}));
        ASSERT_EQ(probe_->count(), probes + 1);
        const auto& p = probe_->call(probes);
        EXPECT_EQ(p.f12, 11.0f);
        EXPECT_EQ(p.f14, 0.1f);
        float below;
        std::memcpy(&below, &p.stack.at(0), 4);
        EXPECT_EQ(below, static_cast<float>(static_cast<double>(0.1f) - 2.0));
        EXPECT_EQ(get16(kProcess + 0xA4), touching ? 0x333u : 0x1000u);
        EXPECT_EQ(get16(kProcess + 0x3C), 0u);
        EXPECT_EQ(random_->call(random_->count() - 1).a[0], 163u);
        EXPECT_EQ(get16(kProcess + 0xA6), 162u);
    }
}

TEST_F(DisplaySetupBTest, FogSinglesAndHomedSingles) {
    struct Case {
        uint32_t setup, id, scale;
        bool homed;
    };
    const Case cases[] = {
        {sym::field::field_setup_fog_single_e2, 0xE2, sym::field::field_setup_single_e2_scale, false},
        {sym::field::field_setup_fog_single_e3, 0xE3, sym::field::field_setup_single_e3_scale, false},
        {sym::field::field_setup_fog_homed_e4, 0xE4, sym::field::field_setup_homed_e4_scale, true},
        {sym::field::field_setup_fog_homed_e5, 0xE5, sym::field::field_setup_homed_e5_scale, true},
        {sym::field::field_setup_fog_homed_e6, 0xE6, sym::field::field_setup_homed_e6_scale, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        put16(kProcess + 0x3C, 7);
        run(c.setup);
        EXPECT_EQ(priorities, Words{prio(0x900)});
        EXPECT_EQ(models(), (Words{0, c.id, 0}));
        expect_fog(0);
        EXPECT_EQ(pos(0), kPlaced);
        EXPECT_EQ(rot(0), c.homed ? kFlatTurn : kTurned);
        expect_uniform(0, c.scale);
        EXPECT_EQ(get16(kProcess + 0x3C), 0u);
        if (!c.homed) continue;
        EXPECT_EQ(last_address(), (Words{c.id, 1}));
        EXPECT_EQ(get32(kProcess + 0x74), kEntryAddress);
        EXPECT_EQ(get32(kProcess + 0x2C) & 0x800, 0x800u);
        EXPECT_EQ(get16(kProcess + 0x84), 0u);
        EXPECT_EQ(get16(kProcess + 0x88), 0u);
        EXPECT_EQ(get16(kProcess + 0x86), 0x222u);
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(kProcess + 0x78 + 4 * k), kPlaced[k]);
    }
}

TEST_F(DisplaySetupBTest, HomedSingleTakesItsLevelFromANonZeroParameter) {
    for (const auto& [param, level] : {std::pair{0u, 1u}, std::pair{0x0105u, 5u}, std::pair{0x100u, 0u}}) {
        SCOPED_TRACE(param);
        put32(kProcess + 0xA8, param);
        put8(kProcess + 0xB0, 1);
        run(sym::field::field_setup_fog_homed_e4);
        EXPECT_EQ(get8(kProcess + 0xB0), level);
    }
}

TEST_F(DisplaySetupBTest, ParamTintPairTakesItsColourFromTheTable) {
    for (uint32_t i = 0; i < 3; i++) {
        put32(sym::field::field_flag_marker_colours + 4 * i, 0x10203040 + 0x01010101 * i);
    }
    put32(kProcess + 0xA8, 2);
    run(sym::field::field_setup_fog_pair_param_tint_e7);
    EXPECT_EQ(priorities, (Words{prio(0x900), prio(0x600)}));
    EXPECT_EQ(models(), (Words{0, 0xE7, 0, 1, 0xE7, 1}));
    expect_fog(0);
    expect_uniform(0, sym::field::field_setup_param_tint_e7_fog_scale);
    expect_uniform(1, sym::field::field_setup_param_tint_e7_scale);
    EXPECT_EQ(get32(slot(1) + 0x24), kTypeFlags | 0x100);
    EXPECT_EQ(get32(slot(1) + 0x30), 0xC0217B60u);
    for (uint32_t i = 0; i < 2; i++) {
        EXPECT_EQ(pos(i), kPlaced);
        EXPECT_EQ(rot(i), kTurned);
    }
    EXPECT_EQ(prim(1), (Bytes{0x12, 0x22, 0x32, 0x42}));
    EXPECT_EQ(get16(kProcess + 0x3C), 0u);
}

// Objects past the count the list returns are stale entries: no member writes
// them, while its work-area fields are still set.
TEST_F(DisplaySetupBTest, ObjectsThePoolCouldNotMakeAreNeverWritten) {
    const Bytes stale = get_bytes(kStale, 0x40), stale_slot = get_bytes(kStaleSlot, 0x50);
    const uint32_t pairs[] = {
        sym::field::field_setup_fog_stack_d8,          sym::field::field_setup_fog_optional_prim_db,
        sym::field::field_setup_tinted_pair_probed_e1, sym::field::field_setup_fog_pair_param_tint_e7,
        sym::field::field_setup_tinted_seg9_single,    sym::field::field_setup_fog_homed_e5};
    for (const uint32_t room_left : {1u, 0u}) {
        room = room_left;
        for (const uint32_t setup : pairs) {
            SCOPED_TRACE(testing::Message() << std::hex << setup << " room " << room_left);
            put8(kProcess + 0xAC, 0);
            put32(kProcess + 0xA8, 1);
            put16(kProcess + 0x3C, 7);
            const size_t resolves = resolve_->count();
            run(setup);
            EXPECT_EQ(entry_->count() - entry_base, std::min<size_t>(room_left, priorities.size()));
            if (room_left == 0) EXPECT_EQ(resolve_->count(), resolves);
            EXPECT_EQ(get_bytes(kStale, 0x40), stale);
            EXPECT_EQ(get_bytes(kStaleSlot, 0x50), stale_slot);
            if (setup != sym::field::field_setup_tinted_seg9_single) EXPECT_EQ(get16(kProcess + 0x3C), 0u);
        }
    }
}

}  // namespace
