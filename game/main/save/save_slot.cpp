// The save slot: one saved game of 0xD00 bytes, exactly as it lies in the pak
// note. It holds the first character's attributes, the story flags, the saved
// actor states and the game-state fields, sealed by a byte-sum checksum in its
// last byte. Saving folds the pending bonus into the character for good;
// loading restores everything or, when the checksum fails, nothing.
#include "game/kit.h"
#include "save_bytes.h"
#include "sym/main.h"

namespace game::main::save_slot {

namespace {

namespace sb = save_bytes;

constexpr uint32_t kSlotSize = sb::kSlotSize;
constexpr uint32_t kChecksum = kSlotSize - 1;
constexpr uint32_t kFlagsAt = 0x300;
constexpr uint32_t kFlagsSize = 100;
constexpr uint32_t kRecordsAt = 0x364;
constexpr uint32_t kPartSize = 0x1E8;

// The character part: where each of its blocks lies in the slot, and the live
// places of one character.
constexpr uint32_t kBlockSize = 0x9E;
constexpr uint32_t kAbilitiesAt = 0x09E;
constexpr uint32_t kAbilityCount = 86;
constexpr uint32_t kAbilitySize = 6;
constexpr uint32_t kItemsAt = 0x1A0;
constexpr uint32_t kItemCount = 45;
constexpr uint32_t kTriplesAt = 0x1CD;
constexpr uint32_t kTriplesSize = 21;
constexpr uint32_t kBitsAt = 0x1E2;
constexpr uint32_t kBitsSize = 6;

struct Character {
    uint32_t block;
    uint32_t abilities;
    uint32_t items;  // count byte of the first saved item
    uint32_t item_stride;
    uint32_t triples;
    uint32_t bits;
};

constexpr uint32_t P = sym::player_attributes;
constexpr uint32_t kItemRows = P + 0x3BC;  // 8-byte rows from item 0, count byte at +4
constexpr Character kFirst{P, sym::ability_table, kItemRows + 8 + 4, 8, P + 0x2D4, P + 0x13E};
constexpr Character kSecond{P + 0x9E, sym::ability_table_second, sym::game_state + 0xB20, 1, P + 0x2EC, P + 0x144};

// The first character's base values and the pending bonus folded into them.
constexpr uint32_t kBonus = P + 0x164;
constexpr uint32_t kBonusSize = 6;

// Game-state fields: their place in the slot and in game_state. A one-byte
// field stored in two slot bytes is widened, signed or not, and read back
// from its low byte.
enum class Width : uint8_t { u8, u16, u8_in_u16, s8_in_u16 };
struct Field {
    uint16_t slot;
    uint16_t state;
    Width width;
};
constexpr Field kFields[] = {
    {0x564, 0x02, Width::u16}, {0x566, 0x04, Width::u16},       {0x568, 0x06, Width::u16},
    {0x56A, 0x0E, Width::u16}, {0x56C, 0x10, Width::u16},       {0x56E, 0x12, Width::u16},
    {0x570, 0x14, Width::u16}, {0x572, 0x16, Width::u8_in_u16}, {0x574, 0x18, Width::s8_in_u16},
    {0x576, 0x08, Width::u16}, {0x578, 0x19, Width::u8},        {0x579, 0x17, Width::u8},
    {0x57A, 0x39D, Width::u8}, {0x57B, 0x0A, Width::u16},       {0x57D, 0x1A, Width::u8},
    {0x57E, 0x1B, Width::u8},  {0x57F, 0x1C, Width::u8},        {0x580, 0x1D, Width::u8},
};
constexpr uint32_t kLoadedScene = 0x18C;  // takes the restored +0x06

bool checksum_matches(const Guest& g, uint32_t buf) { return sb::sum(g, buf, kChecksum) == g.u8(buf + kChecksum); }

// Reads a character part at the cursor into one character's places.
void unpack_into(uint8_t* rdram, MipsContext* ctx, const Character& c) {
    Guest g(rdram, ctx);
    const uint32_t cursor = g.a0();
    const uint32_t p = g.u32(cursor);
    sb::copy(g, c.block, p, kBlockSize);
    for (uint32_t i = 0; i < kAbilityCount; i++) {
        const uint32_t from = p + kAbilitiesAt + 3 * i;
        const uint32_t rec = c.abilities + kAbilitySize * i;
        g.w8(rec + 0, g.u8(from + 0));
        g.w16(rec + 2, g.u8(from + 1));
        g.w8(rec + 4, g.u8(from + 2));
    }
    for (uint32_t i = 0; i < kItemCount; i++) g.w8(c.items + c.item_stride * i, g.u8(p + kItemsAt + i));
    sb::copy(g, c.triples, p + kTriplesAt, kTriplesSize);
    sb::copy(g, c.bits, p + kBitsAt, kBitsSize);
    g.w32(cursor, p + kPartSize);
}

// Reads the character part of a slot image through a cursor word on the stack.
void unpack_part(uint8_t* rdram, MipsContext* ctx, uint32_t buf, bool second) {
    GuestFrame frame(ctx, 4);
    Guest g(rdram, ctx);
    g.w32(frame.addr(), buf);
    call(rdram, ctx, second ? sym::attributes_unpack_second : sym::attributes_unpack, frame.addr());
}

}  // namespace

// Folds the pending bonus into the first character and writes its part at the
// cursor.
void attributes_pack(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t cursor = g.a0();
    g.w16(P + 0x9C, g.u16(P + 0x9C) + g.u16(kBonus + 0));
    g.w8(P + 0x88, g.u8(P + 0x88) + g.u8(kBonus + 2));
    g.w8(P + 0x89, g.u8(P + 0x89) + g.u8(kBonus + 3));
    g.w16(P + 0x8A, g.u16(P + 0x8A) + g.u16(kBonus + 4));
    sb::copy(g, kBonus, sym::attribute_bonus_initial, kBonusSize);

    const Character& c = kFirst;
    const uint32_t p = g.u32(cursor);
    sb::copy(g, p, c.block, kBlockSize);
    for (uint32_t i = 0; i < kAbilityCount; i++) {
        const uint32_t to = p + kAbilitiesAt + 3 * i;
        const uint32_t rec = c.abilities + kAbilitySize * i;
        g.w8(to + 0, g.u8(rec + 0));
        g.w8(to + 1, g.u8(rec + 3));
        g.w8(to + 2, g.u8(rec + 4));
    }
    for (uint32_t i = 0; i < kItemCount; i++) g.w8(p + kItemsAt + i, g.u8(c.items + c.item_stride * i));
    sb::copy(g, p + kTriplesAt, c.triples, kTriplesSize);
    sb::copy(g, p + kBitsAt, c.bits, kBitsSize);
    g.w32(cursor, p + kPartSize);
}

void attributes_unpack(uint8_t* rdram, MipsContext* ctx) { unpack_into(rdram, ctx, kFirst); }

void attributes_unpack_second(uint8_t* rdram, MipsContext* ctx) { unpack_into(rdram, ctx, kSecond); }

// Fills a slot image from the live game and seals it.
void slot_save_to_buffer(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t buf = g.a0();
    sb::zero(g, buf, kSlotSize);
    {
        GuestFrame frame(ctx, 4);
        g.w32(frame.addr(), buf);
        call(rdram, ctx, sym::attributes_pack, frame.addr());
    }
    sb::copy(g, buf + kFlagsAt, sym::event_flags, kFlagsSize);
    call(rdram, ctx, sym::actor_states_capture);
    const uint32_t records = call(rdram, ctx, sym::slot_block_address);
    const uint32_t size = call(rdram, ctx, sym::slot_block_size);
    sb::copy(g, buf + kRecordsAt, records, size);
    call(rdram, ctx, sym::sound_channels_save);

    constexpr uint32_t G = sym::game_state;
    for (const Field& f : kFields) {
        const uint32_t to = buf + f.slot;
        switch (f.width) {
            case Width::u8: g.w8(to, g.u8(G + f.state)); break;
            case Width::u16: sb::put16(g, to, g.u16(G + f.state)); break;
            case Width::u8_in_u16: sb::put16(g, to, g.u8(G + f.state)); break;
            case Width::s8_in_u16: sb::put16(g, to, static_cast<uint32_t>(g.s8(G + f.state))); break;
        }
    }
    g.w8(buf + kChecksum, sb::sum(g, buf, kChecksum));
}

// Restores the whole game from a slot image; 14 and no change when its
// checksum fails.
void slot_load_from_buffer(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t buf = g.a0();
    if (!checksum_matches(g, buf)) {
        g.ret(sb::kMismatch);
        return;
    }
    unpack_part(rdram, ctx, buf, false);
    sb::copy(g, sym::event_flags, buf + kFlagsAt, kFlagsSize);
    const uint32_t size = call(rdram, ctx, sym::slot_block_size);
    const uint32_t records = call(rdram, ctx, sym::slot_block_address);
    sb::copy(g, records, buf + kRecordsAt, size);

    constexpr uint32_t G = sym::game_state;
    for (const Field& f : kFields) {
        const uint32_t from = buf + f.slot;
        switch (f.width) {
            case Width::u8: g.w8(G + f.state, g.u8(from)); break;
            case Width::u16: g.w16(G + f.state, sb::get16(g, from)); break;
            case Width::u8_in_u16:
            case Width::s8_in_u16: g.w8(G + f.state, g.u8(from + 1)); break;
        }
    }
    g.w16(G + kLoadedScene, g.u16(G + 0x06));
    g.ret(0);
}

// Restores only the character part of a slot image: into the second character
// when bit 0 of the mode is set, else into the first.
void slot_unpack_attributes(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const bool second = (g.a0() & 1) != 0;
    const uint32_t buf = g.a1();
    if (!checksum_matches(g, buf)) {
        g.ret(sb::kMismatch);
        return;
    }
    unpack_part(rdram, ctx, buf, second);
    g.ret(0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(slot_load_from_buffer, 0x220),
    QV_FN(slot_save_to_buffer, 0x254),
    QV_FN(slot_unpack_attributes, 0xC4),
    QV_FN(attributes_pack, 0x228),
    QV_FN(attributes_unpack, 0x1AC),
    QV_FN(attributes_unpack_second, 0x1AC))
// clang-format on

}  // namespace game::main::save_slot
