// The save slot: the round trip of the live game through a slot image, the
// slot's byte layout, the bonus fold of saving, the checksum that guards both
// loaders, and the character part loaded into either character.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t P = sym::player_attributes;
constexpr uint32_t G = sym::game_state;
constexpr uint32_t kBuf = 0x80300000;
constexpr uint32_t kBuf2 = 0x80301000;
constexpr uint32_t kSlotSize = 0xD00;

class SaveSlotTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        capture_ = &fake(sym::actor_states_capture);
        fake(sym::slot_block_address).returns(sym::actor_state_records);
        fake(sym::slot_block_size).returns(512);
        sounds_ = &fake(sym::sound_channels_save).returns(1);
        put_bytes(sym::attribute_bonus_initial, {0, 1, 2, 3, 0, 4});
    }

    // Fills n bytes with a pattern that differs from byte to byte.
    void fill(uint32_t a, uint32_t n, uint8_t seed) {
        for (uint32_t i = 0; i < n; i++) put8(a + i, static_cast<uint8_t>(seed + 7 * i + (i >> 8)));
    }
    // Every live place a slot saves or restores, with the character's bonus.
    void fill_live(uint8_t seed) {
        fill(P, 0x400, seed);
        fill(sym::ability_table, 86 * 6, seed + 1);
        fill(sym::ability_table_second, 86 * 6, seed + 2);
        fill(sym::event_flags, 100, seed + 3);
        fill(sym::actor_state_records, 512, seed + 4);
        fill(G, 0x20, seed + 5);
        fill(G + 0x39D, 1, seed + 6);
        fill(G + 0xB20, 45, seed + 7);
    }
    void save(uint32_t buf) {
        args({buf});
        run_at(sym::slot_save_to_buffer);
    }
    uint32_t slot_sum(uint32_t buf) const {
        uint32_t s = 0;
        for (uint32_t i = 0; i < kSlotSize - 1; i++) s += get8(buf + i);
        return s & 0xFF;
    }

    testkit::Fake* capture_;
    testkit::Fake* sounds_;
};

TEST_F(SaveSlotTest, SaveLoadAndSaveAgainGiveTheSameBytes) {
    fill_live(0x10);
    put16(sym::ability_table + 6 * 5 + 2, 0x0123);
    put8(G + 0x18, 0x85);
    fill(kBuf, kSlotSize, 0x99);  // whatever the buffer held is overwritten
    save(kBuf);
    EXPECT_EQ(capture_->count(), 1u);
    EXPECT_EQ(sounds_->count(), 1u);
    EXPECT_EQ(get8(kBuf + 0xCFF), slot_sum(kBuf));
    const std::vector<uint8_t> first = get_bytes(kBuf, kSlotSize);
    for (uint32_t off : {0x1E8u, 0x2FFu, 0x581u, 0xCFEu}) EXPECT_EQ(first[off], 0u) << std::hex << off;

    fill_live(0x60);  // everything a load restores is different now
    args({kBuf});
    run_at(sym::slot_load_from_buffer);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(get16(sym::ability_table + 6 * 5 + 2), 0x0023u);
    EXPECT_EQ(get8(G + 0x18), 0x85u);
    EXPECT_EQ(get16(G + 0x18C), get16(G + 0x06));

    put_bytes(P + 0x164, {0, 0, 0, 0, 0, 0});  // no pending bonus
    save(kBuf2);
    EXPECT_EQ(get_bytes(kBuf2, kSlotSize), first);
}

TEST_F(SaveSlotTest, FieldsLieAtTheirSlotOffsets) {
    struct Case {
        uint32_t live;
        std::vector<uint8_t> value;
        uint32_t slot;
        std::vector<uint8_t> stored;
    } cases[] = {
        {G + 0x02, {0xA1, 0xA2}, 0x564, {0xA1, 0xA2}},
        {G + 0x04, {0xB1, 0xB2}, 0x566, {0xB1, 0xB2}},
        {G + 0x06, {0xC1, 0xC2}, 0x568, {0xC1, 0xC2}},
        {G + 0x08, {0xD1, 0xD2}, 0x576, {0xD1, 0xD2}},
        {G + 0x0A, {0x12, 0x34}, 0x57B, {0x12, 0x34}},  // the time at an odd offset
        {G + 0x16, {0x85}, 0x572, {0x00, 0x85}},        // zero-extended
        {G + 0x17, {0x17}, 0x579, {0x17}},
        {G + 0x18, {0x85}, 0x574, {0xFF, 0x85}},  // sign-extended
        {G + 0x19, {0x19}, 0x578, {0x19}},
        {G + 0x1A, {0x1A}, 0x57D, {0x1A}},
        {G + 0x1B, {0x1B}, 0x57E, {0x1B}},
        {G + 0x1C, {0x1C}, 0x57F, {0x1C}},
        {G + 0x1D, {0x02}, 0x580, {0x02}},
        {G + 0x39D, {0x9D}, 0x57A, {0x9D}},
        {sym::event_flags, {0xE0}, 0x300, {0xE0}},
        {sym::event_flags + 99, {0xE9}, 0x363, {0xE9}},
        {sym::actor_state_records, {0x51}, 0x364, {0x51}},
        {sym::actor_state_records + 511, {0x52}, 0x563, {0x52}},
        {P + 0x00, {0x31}, 0x000, {0x31}},
        {P + 0x9D, {0x32}, 0x09D, {0x32}},
        {sym::ability_table + 6 * 85, {0x41, 0x42, 0x43, 0x44, 0x45, 0x46}, 0x09E + 3 * 85, {0x41, 0x44, 0x45}},
        {P + 0x3C8, {0x61}, 0x1A0, {0x61}},           // item 1's count
        {P + 0x3C8 + 8 * 44, {0x62}, 0x1CC, {0x62}},  // item 45's count
        {P + 0x2D4, {0x71}, 0x1CD, {0x71}},
        {P + 0x2E8, {0x72}, 0x1E1, {0x72}},
        {P + 0x13E, {0x73}, 0x1E2, {0x73}},
        {P + 0x143, {0x74}, 0x1E7, {0x74}},
    };
    for (const Case& c : cases) put_bytes(c.live, c.value);
    put8(G + 0x0E, 0x55);  // refreshed by the sound store before it is written
    sounds_->does([](uint8_t* rdram, MipsContext* ctx) {
        for (uint32_t ch = 0; ch < 4; ch++) dirura::mem_w16(rdram, G + 0x0E + 2 * ch, 0x0100 + ch);
        ctx->r2 = 1;
    });
    save(kBuf);
    for (const Case& c : cases) EXPECT_EQ(get_bytes(kBuf + c.slot, c.stored.size()), c.stored) << std::hex << c.slot;
    for (uint32_t ch = 0; ch < 4; ch++) EXPECT_EQ(get16(kBuf + 0x56A + 2 * ch), 0x0100u + ch) << ch;
    EXPECT_EQ(get8(kBuf + 0xCFF), slot_sum(kBuf));
}

TEST_F(SaveSlotTest, ItemsOutsideOneToFortyFiveAreNeitherSavedNorRestored) {
    put8(P + 0x3C0, 0x11);           // item 0's count
    put8(P + 0x3C8 + 8 * 45, 0x12);  // item 46's count
    put32(P + 0x3C4, 0x80123456);    // item 1's definition pointer
    save(kBuf);
    EXPECT_EQ(get8(kBuf + 0x1CD), 0u);  // right after item 45 come the records
    put8(P + 0x3C0, 0x21);
    put8(P + 0x3C8 + 8 * 45, 0x22);
    put32(P + 0x3C4, 0x80654321);
    args({kBuf});
    run_at(sym::slot_load_from_buffer);
    EXPECT_EQ(get8(P + 0x3C0), 0x21u);
    EXPECT_EQ(get8(P + 0x3C8 + 8 * 45), 0x22u);
    EXPECT_EQ(get32(P + 0x3C4), 0x80654321u);
}

TEST_F(SaveSlotTest, SavingFoldsThePendingBonusForGood) {
    put16(P + 0x9C, 0xFFF0);
    put8(P + 0x88, 0xFE);
    put8(P + 0x89, 10);
    put16(P + 0x8A, 1000);
    put_bytes(P + 0x164, {0x00, 0x20, 0x03, 0x05, 0x01, 0x00});  // +0x20, +3, +5, +256
    save(kBuf);
    const struct {
        uint32_t off;
        uint32_t value;
        bool wide;
    } folded[] = {{0x9C, 0x0010, true}, {0x88, 0x01, false}, {0x89, 15, false}, {0x8A, 1256, true}};
    for (const auto& f : folded) {
        const uint32_t live = f.wide ? get16(P + f.off) : get8(P + f.off);
        const uint32_t slot = f.wide ? get16(kBuf + f.off) : get8(kBuf + f.off);
        EXPECT_EQ(live, f.value) << std::hex << f.off;
        EXPECT_EQ(slot, f.value) << std::hex << f.off;
    }
    EXPECT_EQ(get_bytes(P + 0x164, 6), (std::vector<uint8_t>{0, 1, 2, 3, 0, 4}));
}

TEST_F(SaveSlotTest, AnyChangedByteMakesBothLoadersRefuseAndChangeNothing) {
    fill_live(0x20);
    save(kBuf);
    fill_live(0x70);
    for (uint32_t off : {0x000u, 0x0A0u, 0x1E8u, 0x300u, 0x400u, 0x57Bu, 0x900u, 0xCFEu, 0xCFFu}) {
        put8(kBuf + off, get8(kBuf + off) ^ 0x40);
        const auto before = snapshot();
        args({kBuf});
        run_at(sym::slot_load_from_buffer);
        EXPECT_EQ(v0(), 14u) << std::hex << off;
        for (uint32_t mode : {0u, 1u}) {
            args({mode, kBuf});
            run_at(sym::slot_unpack_attributes);
            EXPECT_EQ(v0(), 14u) << std::hex << off << " mode " << mode;
        }
        expect_only_changed(before, {});
        put8(kBuf + off, get8(kBuf + off) ^ 0x40);
    }
}

TEST_F(SaveSlotTest, AZeroSlotLoadsAsAGameOfZeros) {
    fill_live(0x30);
    args({kBuf});  // fresh memory: 0xD00 zero bytes
    run_at(sym::slot_load_from_buffer);
    EXPECT_EQ(v0(), 0u);
    for (uint32_t a : {P, P + 0x9D, sym::event_flags + 50, sym::actor_state_records + 300, G + 0x0A, G + 0x1D})
        EXPECT_EQ(get8(a), 0u) << std::hex << a;
    EXPECT_EQ(get16(sym::ability_table + 2), 0u);
    EXPECT_NE(get8(sym::ability_table + 1), 0u);  // bytes +1 and +5 keep their values
}

TEST_F(SaveSlotTest, TheCharacterPartGoesIntoTheCharacterTheModeNames) {
    fill_live(0x40);
    save(kBuf);
    const std::vector<uint8_t> part = get_bytes(kBuf, 0x1E8);
    for (uint32_t mode : {1u, 3u}) {
        fill_live(0x90);
        const auto before = snapshot();
        args({mode, kBuf});
        run_at(sym::slot_unpack_attributes);
        EXPECT_EQ(v0(), 0u);
        EXPECT_EQ(get_bytes(P + 0x9E, 0x9E), std::vector<uint8_t>(part.begin(), part.begin() + 0x9E));
        for (uint32_t i = 0; i < 86; i++) {
            EXPECT_EQ(get8(sym::ability_table_second + 6 * i), part[0x9E + 3 * i]) << i;
            EXPECT_EQ(get16(sym::ability_table_second + 6 * i + 2), part[0x9F + 3 * i]) << i;
            EXPECT_EQ(get8(sym::ability_table_second + 6 * i + 4), part[0xA0 + 3 * i]) << i;
        }
        EXPECT_EQ(get_bytes(G + 0xB20, 45), std::vector<uint8_t>(part.begin() + 0x1A0, part.begin() + 0x1CD));
        EXPECT_EQ(get_bytes(P + 0x2EC, 21), std::vector<uint8_t>(part.begin() + 0x1CD, part.begin() + 0x1E2));
        EXPECT_EQ(get_bytes(P + 0x144, 6), std::vector<uint8_t>(part.begin() + 0x1E2, part.end()));
        // The first character, the flags, the records and the rest of game_state stay.
        expect_only_changed(before, {{P + 0x9E, P + 0x13C},
                                     {P + 0x144, P + 0x14A},
                                     {P + 0x2EC, P + 0x301},
                                     {sym::ability_table_second, sym::ability_table_second + 86 * 6},
                                     {G + 0xB20, G + 0xB20 + 45}});
    }

    fill_live(0x90);
    args({2, kBuf});  // bit 0 clear: the first character
    run_at(sym::slot_unpack_attributes);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(get_bytes(P, 0x9E), std::vector<uint8_t>(part.begin(), part.begin() + 0x9E));
    EXPECT_EQ(get_bytes(P + 0x13E, 6), std::vector<uint8_t>(part.begin() + 0x1E2, part.end()));
}

TEST_F(SaveSlotTest, ThePartRoutinesAdvanceTheirCursor) {
    const uint32_t cursor = 0x80302000;
    for (uint32_t fn : {sym::attributes_pack, sym::attributes_unpack, sym::attributes_unpack_second}) {
        put32(cursor, kBuf + 0x10);
        args({cursor});
        run_at(fn);
        EXPECT_EQ(get32(cursor), kBuf + 0x10 + 0x1E8) << std::hex << fn;
    }
}

}  // namespace
