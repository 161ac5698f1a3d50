// Kind actors' part states and kind sounds: the fixed-mask part setters over a
// real part list, the kind's state copied out, and the sound chosen by sound
// code and variant.
#include <gtest/gtest.h>

#include <array>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kProcess = 0x80280000;
constexpr uint32_t kRecord = 0x80281000;
constexpr uint32_t kPartWords = 0x80281800;
constexpr uint32_t kList = 0x80282000;
constexpr uint32_t kObjects = 0x80290000;  // part i's object at + 0x100 * i
constexpr uint32_t kModels = 0x802A0000;   // part i's model record at + 0x100 * i
constexpr uint32_t kKindState = 0x802B0000;
constexpr uint32_t kDest = 0x802B1000;
constexpr uint32_t kParts = 25;

constexpr std::array<uint32_t, 3> kOwn = {0x00450003, 0x00100000, 0x3F800000};
constexpr std::array<uint32_t, 3> kTail = {0x00880001, 0x00200004, 0x40000000};
constexpr std::array<uint32_t, 3> kPart19 = {0x00990002, 0x00300008, 0x3F000000};

uint32_t model_of(uint32_t part) { return kModels + 0x100 * part; }

class KindPartStatesTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x5C, kRecord);
        put16(kProcess + 0x36, 100);
        put32(kRecord + 0x04, kPartWords);
        for (uint32_t i = 0; i < kParts; i++) {
            put32(kList + 4 * i, kObjects + 0x100 * i);
            put32(kObjects + 0x100 * i + 0x18, kProcess);
            put32(kObjects + 0x100 * i + 0x2C, model_of(i));
            put32(kPartWords + 4 * i, i);
        }
        set_parts(kParts);
        put_state(kKindState, kOwn);
        put_state(sym::kind_fixed_state_tail, kTail);
        put_state(sym::kind_fixed_state_part19, kPart19);
        // Row 3 of the kind table is this kind's row.
        find_ = &fake(sym::kind_table_find).returns(3);
        put32(sym::kind_table + 32 * 3 + 0x18, kKindState);
    }

    void set_parts(uint32_t n) { put16(kRecord + 0x0C, n); }
    void put_state(uint32_t at, const std::array<uint32_t, 3>& s) {
        for (uint32_t i = 0; i < 3; i++) put32(at + 4 * i, s[i]);
    }
    std::array<uint32_t, 3> state_at(uint32_t at) const { return {get32(at), get32(at + 4), get32(at + 8)}; }

    // The parts whose state is w, as a bit mask by part index.
    uint32_t parts_with(const std::array<uint32_t, 3>& w) const {
        uint32_t m = 0;
        for (uint32_t i = 0; i < kParts; i++)
            if (state_at(model_of(i) + 0x5C) == w) m |= 1u << i;
        return m;
    }

    void run_setter(uint32_t setter, uint32_t fixed) {
        args({kProcess, kList, fixed});
        run_at(setter);
    }

    testkit::Fake* find_ = nullptr;
};

TEST_F(KindPartStatesTest, MaskSelectsPartZeroAndOneTogetherThenOnePartABit) {
    struct Case {
        uint32_t mask, parts;
        bool record;
    };
    const Case cases[] = {{0x0, 0x0, false}, {0x1, 0x3, true}, {0x2, 0x4, false}, {0xE00000, 0x1C00000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        for (uint32_t i = 0; i < kParts; i++) put_state(model_of(i) + 0x5C, {0, 0, 0});
        put_state(kRecord + 0x1C, {0, 0, 0});
        put8(kRecord + 0x76, 0);
        game::GuestCall call(rdram(), ctx());
        call.a(0, kList).a(1, kOwn[0]).a(2, kOwn[1]).a(3, kOwn[2]).stack(4, c.mask).call(sym::model_set_parts_vec3);
        EXPECT_EQ(parts_with(kOwn), c.parts);
        EXPECT_EQ(state_at(kRecord + 0x1C) == kOwn, c.record);
        EXPECT_EQ(get8(kRecord + 0x76), c.record ? 1u : 0u);
    }
}

TEST_F(KindPartStatesTest, TailPartsTakeTheKindsStateOrTheFixedOne) {
    run_setter(sym::kind_set_part_vec3, 0);
    EXPECT_EQ(parts_with(kOwn), 0x1C00000u);  // parts 22, 23 and 24
    EXPECT_EQ(find_->call().a[0], 100u);
    EXPECT_EQ(get8(kRecord + 0x76), 0u);

    run_setter(sym::kind_set_part_vec3, 0x100);  // only the low byte is the flag
    EXPECT_EQ(parts_with(kOwn), 0x1C00000u);

    run_setter(sym::kind_set_part_vec3, 1);
    EXPECT_EQ(parts_with(kTail), 0x1C00000u);
}

TEST_F(KindPartStatesTest, FourKindsReplaceTheFixedTailAnimation) {
    for (uint32_t kind : {249u, 250u, 251u, 240u}) {
        SCOPED_TRACE(kind);
        put16(kProcess + 0x36, kind);
        run_setter(sym::kind_set_part_vec3, 1);
        EXPECT_EQ(parts_with({0x019100B3, kTail[1], kTail[2]}), 0x1C00000u);
        run_setter(sym::kind_set_part_vec3, 0);  // the kind's own state stays as it is
        EXPECT_EQ(parts_with(kOwn), 0x1C00000u);
    }
}

TEST_F(KindPartStatesTest, PartNineteenTakesTheKindsStateOrTheFixedOne) {
    set_parts(23);  // too few for the tail parts, enough for part 19
    run_setter(sym::kind_set_part_vec3, 1);
    EXPECT_EQ(parts_with(kTail), 0u);
    run_setter(sym::kind_set_part19_vec3, 0);
    EXPECT_EQ(parts_with(kOwn), 1u << 19);
    run_setter(sym::kind_set_part19_vec3, 1);
    EXPECT_EQ(parts_with(kPart19), 1u << 19);
}

TEST_F(KindPartStatesTest, PartNineteenIsLeftAloneWhenItCannotTakeAState) {
    struct Case {
        const char* what;
        uint32_t parts, kind;
        int32_t part19_word;
    };
    const Case cases[] = {
        {"19 parts", 19, 100, 19},
        {"part 19 without mesh", kParts, 100, -1},
        {"kind 87", kParts, 0x057, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_parts(c.parts);
        put16(kProcess + 0x36, c.kind);
        put32(kPartWords + 4 * 19, static_cast<uint32_t>(c.part19_word));
        for (uint32_t fixed : {0u, 1u}) run_setter(sym::kind_set_part19_vec3, fixed);
        EXPECT_EQ(parts_with(kOwn) | parts_with(kPart19), 0u);
    }
}

TEST_F(KindPartStatesTest, AKindWithoutItsOwnStateChangesNothing) {
    // A kind missing from the table, and a row whose state word is 0.
    for (uint32_t row : {255u, 3u}) {
        SCOPED_TRACE(row);
        find_->returns(row);
        if (row == 3) put32(sym::kind_table + 32 * 3 + 0x18, 0);
        put_state(kDest, {1, 2, 3});
        const auto before = snapshot();
        run_setter(sym::kind_set_part_vec3, 0);
        run_setter(sym::kind_set_part19_vec3, 0);
        args({kDest, kProcess});
        run_at(sym::kind_get_vec3);
        expect_only_changed(before, {});
    }
}

TEST_F(KindPartStatesTest, GetCopiesTheKindsState) {
    args({kDest, kProcess});
    run_at(sym::kind_get_vec3);
    EXPECT_EQ(state_at(kDest), kOwn);
    EXPECT_EQ(find_->call().a[0], 100u);
}

// The sound tables: low codes (rows of 10 bytes, slots 0 to 3) and high codes
// (rows of 14 bytes, variants 1 to 6). Each id is 1000 * row code + field.
class KindSoundTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kObject = 0x80283000, kModel = 0x80283100;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x5C, kRecord);
        put32(kProcess + 0x24, kObject);
        put32(kObject + 0x2C, kModel);
        putf(kModel + 0x04, 1.5f);
        putf(kModel + 0x08, -2.0f);
        putf(kModel + 0x0C, 40.25f);
        const uint32_t low[] = {20, 34, 35, 0};
        for (uint32_t r = 0; r < 4; r++) {
            put16(sym::kind_sound_table_low + 10 * r, low[r]);
            for (uint32_t s = 0; s < 4; s++) put16(sym::kind_sound_table_low + 10 * r + 2 + 2 * s, id(low[r], s));
        }
        const uint32_t high[] = {36, 40, 41, 45, 46, 0};
        for (uint32_t r = 0; r < 6; r++) {
            put16(sym::kind_sound_table_high + 14 * r, high[r]);
            for (uint32_t v = 1; v <= 6; v++) put16(sym::kind_sound_table_high + 14 * r + 2 * v, id(high[r], v));
        }
        marked_ = &fake(sym::common::ground_is_marked_floor);
        play_ = &fake(sym::common::sound_play_at).records_stack(1);
    }

    static uint32_t id(uint32_t code, uint32_t field) { return 1000 * code + 100 + field; }

    uint32_t play(uint32_t code, uint32_t variant) {
        put16(kRecord + 0x1A, code);
        args({kProcess, variant});
        run_at(sym::kind_actor_sound_play);
        return v0();
    }

    testkit::Fake* marked_ = nullptr;
    testkit::Fake* play_ = nullptr;
};

TEST_F(KindSoundTest, CodeAndVariantChooseTheId) {
    struct Case {
        uint32_t code, variant;
        bool marked;
        uint32_t id;
    };
    const Case cases[] = {
        {20, 0, false, id(20, 0)},
        {20, 3, false, id(20, 3)},
        {20, 4, false, id(20, 1)},  // variants 4, 5 and 6 read slots 1, 2 and 1
        {20, 5, false, id(20, 2)},
        {20, 6, false, id(20, 1)},
        {20, 0x10003, false, id(20, 3)},  // only the low 16 bits are the variant
        {20, 7, false, 0},                // no such variant
        {21, 2, false, id(0, 2)},         // no row of its own: the default row
        {34, 1, false, id(34, 1)},
        {34, 1, true, id(35, 1)},  // on a marked floor
        {35, 1, true, id(35, 1)},
        {40, 0, false, 0},  // high codes have no variant 0
        {40, 3, false, id(40, 3)},
        {40, 3, true, id(41, 3)},
        {45, 6, true, id(46, 6)},
        {41, 2, true, id(41, 2)},  // not a code with a marked-floor sound
        {99, 1, false, id(0, 1)},  // the default row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.variant << " " << c.marked);
        marked_->returns(c.marked ? 1 : 0);
        const size_t plays = play_->count();
        EXPECT_EQ(play(c.code, c.variant), c.id);
        ASSERT_EQ(play_->count(), plays + (c.id != 0 ? 1 : 0));
        if (c.id == 0) continue;
        const auto& p = play_->calls().back();
        EXPECT_EQ(p.a[0], game::f32_bits(1.5f));
        EXPECT_EQ(p.a[1], game::f32_bits(-2.0f));
        EXPECT_EQ(p.a[2], game::f32_bits(40.25f));
        EXPECT_EQ(p.a[3], c.id);
        EXPECT_EQ(p.stack[0], game::f32_bits(1.5f));
    }
}

TEST_F(KindSoundTest, FloorIsProbedOnlyForCodesWithAMarkedFloorSound) {
    for (uint32_t code : {20u, 35u, 36u, 39u, 41u, 44u, 46u}) play(code, 1);
    EXPECT_EQ(marked_->count(), 0u);
    for (uint32_t code : {34u, 38u, 40u, 43u, 45u}) play(code, 1);
    ASSERT_EQ(marked_->count(), 5u);
    EXPECT_EQ(marked_->call().a[0], kProcess);
    play(34, 7);  // refused before the floor is probed
    play(40, 0);
    EXPECT_EQ(marked_->count(), 5u);
}

TEST_F(KindSoundTest, ATableWhoseFirstRowIsTheDefaultAndAnIdOfZero) {
    put16(sym::kind_sound_table_low, 0);
    EXPECT_EQ(play(35, 2), id(20, 2));  // row 0 holds the ids of every code
    put16(sym::kind_sound_table_low + 2 + 2 * 2, 0);
    EXPECT_EQ(play(35, 2), 0u);
    EXPECT_EQ(play_->count(), 1u);
}

TEST_F(KindSoundTest, FixedPartNineteenThenTheSound) {
    auto& part19 = fake(sym::kind_set_part19_vec3);
    args({kProcess, kList, 0x20004});
    put16(kRecord + 0x1A, 20);
    run_at(sym::kind_set_part19_fixed_with_sound);
    EXPECT_EQ(v0(), id(20, 1));
    ASSERT_EQ(part19.count(), 1u);
    EXPECT_EQ(part19.call().a[0], kProcess);
    EXPECT_EQ(part19.call().a[1], kList);
    EXPECT_EQ(part19.call().a[2], 1u);
    const std::vector<uint32_t> order = {sym::kind_set_part19_vec3, sym::common::sound_play_at};
    EXPECT_EQ(call_log(), order);
}

}  // namespace
