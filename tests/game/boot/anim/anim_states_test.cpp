// Part animation states: merging the parts' states, stepping ticks by the
// flags, and writing poses and states back into the parts.
#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "boot/anim/anim.h"
#include "game/kit.h"

namespace anim_test {
namespace {

constexpr uint32_t kCollect = sym::anim_states_collect;
constexpr uint32_t kStep = sym::anim_state_step;

class AnimStatesTest : public AnimTest {
protected:
    std::vector<uint16_t> map(uint32_t n) {
        std::vector<uint16_t> m;
        for (uint32_t i = 0; i < n; i++) m.push_back(get16(sym::part_state_map + 2 * i));
        return m;
    }
    // One frame as the per-frame driver runs it: collect, then step every state.
    uint32_t frame(uint32_t count) {
        const uint32_t n =
            game::call(rdram(), ctx(), kCollect, kParts, count, sym::anim_state_table, sym::part_state_map);
        uint32_t ended = 0;
        for (uint32_t u = 0; u < n; u++) {
            const uint32_t r = game::call(rdram(), ctx(), kStep, u, kParts, count);
            if (u == 0) ended = r;
        }
        return ended;
    }
};

TEST_F(AnimStatesTest, EqualStatesMergeWhateverTheirTimeScale) {
    make_model(6);
    for (uint32_t i = 0; i < 576; i += 4) put32(sym::anim_state_table + i, 0xDEADBEEF);
    set_state(record(1) + 0x5C, 0x10002, 3, 0x0100, 1.0f);
    set_state(record(2) + 0x5C, 0x10002, 3, 0x0100, 2.0f);  // same but for the time scale
    set_state(record(3) + 0x5C, 0x10002, 4, 0x0100, 1.0f);  // another tick
    set_state(record(4) + 0x5C, 0x10002, 3, 0x0110, 1.0f);  // other flags
    set_state(record(5) + 0x5C, 0x10003, 3, 0x0100, 1.0f);  // other id

    args({kParts, 6, sym::anim_state_table, sym::part_state_map});
    run(game::boot::anim_states_collect);
    EXPECT_EQ(v0(), 4u);
    EXPECT_EQ(map(7), (std::vector<uint16_t>{0xFFFF, 0, 0, 1, 2, 3, 0xFFFF}));
    EXPECT_EQ(getf(sym::anim_state_table + 8), 1.0f);  // the first part's time scale
    EXPECT_EQ(get16(sym::anim_state_table + 12 + 4), 4u);
    EXPECT_EQ(get32(sym::anim_state_table + 36), 0x10003u);
    EXPECT_EQ(get32(sym::anim_state_table + 48), 0u);  // the rest of the table is cleared

    // All parts alike: one state, every part mapped to it.
    for (uint32_t i = 2; i < 6; i++) set_state(record(i) + 0x5C, 0x10002, 3, 0x0100, 1.0f);
    args({kParts, 6, sym::anim_state_table, sym::part_state_map});
    run(game::boot::anim_states_collect);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(map(6), (std::vector<uint16_t>{0xFFFF, 0, 0, 0, 0, 0}));

    // A part count below 2 still takes part 1.
    args({kParts, 1, sym::anim_state_table, sym::part_state_map});
    run(game::boot::anim_states_collect);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(map(3), (std::vector<uint16_t>{0xFFFF, 0, 0xFFFF}));
}

TEST_F(AnimStatesTest, MaskedCollectTakesOnlyTheMaskedParts) {
    make_model(5);
    for (uint32_t i = 1; i < 5; i++) set_state(record(i) + 0x5C, 0x10000 + i, 0, 0, 1.0f);
    args({kParts, 5, sym::anim_state_table, sym::part_state_map, 0b101});
    run(game::boot::anim_states_collect_masked);
    EXPECT_EQ(v0(), 2u);
    EXPECT_EQ(map(5), (std::vector<uint16_t>{0xFFFF, 0, 0xFFFF, 1, 0xFFFF}));
    EXPECT_EQ(get32(sym::anim_state_table), 0x10001u);
    EXPECT_EQ(get32(sym::anim_state_table + 12), 0x10003u);

    // Bits past the part count are ignored; no bit or too few parts: nothing.
    args({kParts, 3, sym::anim_state_table, sym::part_state_map, 0xFFFFFF});
    run(game::boot::anim_states_collect_masked);
    EXPECT_EQ(v0(), 2u);
    for (uint32_t mask_count : {0u, 1u}) {
        args(
            {kParts, mask_count == 0 ? 5u : 1u, sym::anim_state_table, sym::part_state_map, mask_count == 0 ? 0u : 1u});
        run(game::boot::anim_states_collect_masked);
        EXPECT_EQ(v0(), 0u);
        EXPECT_EQ(map(3), (std::vector<uint16_t>{0xFFFF, 0xFFFF, 0xFFFF}));
    }
}

TEST_F(AnimStatesTest, SingleStateMapsEveryPart) {
    make_model(4);
    args({kParts, 4, sym::anim_state_table_b, sym::part_state_map_b, 0x20007, 0x00050110, 0x3FC00000});
    run(game::boot::anim_states_single);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(get32(sym::anim_state_table_b), 0x20007u);
    EXPECT_EQ(get16(sym::anim_state_table_b + 4), 5u);
    EXPECT_EQ(get16(sym::anim_state_table_b + 6), 0x0110u);
    EXPECT_EQ(getf(sym::anim_state_table_b + 8), 1.5f);
    EXPECT_EQ(get32(sym::anim_state_table_b + 12), 0u);
    for (uint32_t i = 0; i < 5; i++)
        EXPECT_EQ(get16(sym::part_state_map_b + 2 * i), i == 0 || i == 4 ? 0xFFFF : 0) << i;
}

// The tables hold 48 parts: a larger model's further parts are left out and
// nothing is written past the tables into the neighbouring buffers.
TEST_F(AnimStatesTest, PartsBeyondTheTablesAreLeftOut) {
    AnimSpec spec;
    spec.tracks = 60;
    const uint32_t id = add_animation(1, 0, spec);
    make_model(52);
    for (uint32_t i = 1; i < 52; i++) set_state(record(i) + 0x5C, id, static_cast<uint16_t>(i), 0, 1.0f);

    auto before = snapshot();
    args({kParts, 52, sym::anim_state_table, sym::part_state_map});
    run(game::boot::anim_states_collect);
    EXPECT_EQ(v0(), 47u);
    expect_only_changed(before, {{sym::anim_state_table, sym::anim_state_table + 576},
                                 {sym::part_state_map, sym::part_state_map + 96}});

    before = snapshot();
    args({kParts, 52, sym::anim_state_table, sym::part_state_map, 0xFFFFFFFF});
    run(game::boot::anim_states_collect_masked);
    EXPECT_EQ(v0(), 32u);  // a mask reaches part 32 at most
    args({kParts, 52, sym::anim_state_table_b, sym::part_state_map_b, id, 0, 0x3F800000});
    run(game::boot::anim_states_single);
    expect_only_changed(before, {{sym::anim_state_table, sym::anim_state_table + 576},
                                 {sym::part_state_map, sym::part_state_map + 96},
                                 {sym::anim_state_table_b, sym::anim_state_table_b + 576},
                                 {sym::part_state_map_b, sym::part_state_map_b + 96}});

    // Posing: at most 48 parts, the first pose table only.
    for (uint32_t i = 0; i < 48; i++) put16(sym::part_state_map + 2 * i, i == 0 ? 0xFFFF : 0);
    set_state(sym::anim_state_table, id, 0, 0, 1.0f);
    before = snapshot();
    const uint32_t out = 0x80200000;
    args({0, kParts, 52, sym::part_state_map, sym::anim_state_table, sym::part_pose_table, out, out + 2});
    run_at(sym::anim_state_pose);
    EXPECT_EQ(v0(), 48u);
    expect_only_changed(before, {{sym::part_pose_table, sym::part_pose_table + 47 * 20},
                                 {sym::anim_key_block, sym::anim_key_block + 1152},
                                 {sym::anim_header_buffer, sym::anim_header_buffer + 16},
                                 {out, out + 4}});
}

// Tick advance by flags, with last tick 10 (duration 11, 11 keyframes).
TEST_F(AnimStatesTest, StepAdvancesTheTickByTheFlags) {
    struct Row {
        uint16_t flags;
        bool loop;
        uint16_t tick;
        uint16_t next;
        uint32_t ended;
        uint16_t flags_after;
    };
    const Row rows[] = {
        {0x0000, false, 0, 1, 0, 0x0000},   {0x0000, false, 9, 10, 0, 0x0000},
        {0x0000, false, 10, 10, 1, 0x0000},                                    // end, no repeat
        {0x0000, false, 12, 10, 1, 0x0000},                                    // past the end: pulled back, ended
        {0x0100, false, 10, 0, 0, 0x0100},  {0x0100, true, 10, 1, 0, 0x0100},  // a loop skips the repeated end tick
        {0x0200, false, 10, 0, 0, 0x0210},                                     // every wrap toggles mirroring
        {0x0210, true, 10, 1, 0, 0x0200},   {0x0002, false, 5, 4, 0, 0x0002},
        {0x0002, false, 0, 0, 1, 0x0002},   {0x0102, false, 0, 10, 0, 0x0102},
        {0x0102, true, 0, 9, 0, 0x0102},    {0x0202, false, 0, 10, 0, 0x0212},
        {0x0001, false, 4, 4, 0, 0x0001},    // hold
        {0x0001, false, 13, 10, 0, 0x0001},  // hold past the end: pulled to last
        {0x0001, true, 13, 9, 0, 0x0001},    // ... or last - 1 with the loop flag
        {0x0101, false, 10, 10, 0, 0x0101},
    };
    make_model(2);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << r.flags << " loop " << r.loop << std::dec << " tick "
                                        << r.tick);
        AnimSpec spec;
        spec.key_count = 11;
        spec.duration = r.loop ? 0x800B : 11;
        spec.tracks = 1;
        const uint32_t id = add_animation(1, 0, spec);
        set_state(record(1) + 0x5C, id, r.tick, r.flags, 1.0f);
        put8(record(1) + 0x6A, 0x55);
        EXPECT_EQ(frame(2), r.ended);
        EXPECT_EQ(get16(record(1) + 0x60), r.next);
        EXPECT_EQ(get16(record(1) + 0x62), r.flags_after);
        EXPECT_EQ(get8(record(1) + 0x6A), r.ended);
    }
}

// A forward animation over several frames: each frame shows the pose of the
// tick before the advance; after the end it stays there and reports ended.
TEST_F(AnimStatesTest, FramesShowTheTickBeforeTheAdvance) {
    AnimSpec spec;
    spec.key_count = 4;
    spec.duration = 4;  // ticks 0..3 on keyframes 0..3
    spec.tracks = 2;
    spec.elements = 2;
    const uint32_t id = add_animation(1, 0, spec);
    for (uint32_t k = 0; k < 4; k++) {
        part_key(spec, k, 0, 0, static_cast<int16_t>(0x10 * k), 0, 0);
        part_key(spec, k, 0, 1, static_cast<int16_t>(256 + k), 256, 256);
    }
    make_model(3);
    set_state(record(1) + 0x5C, id, 0, 0, 1.0f);
    set_state(record(2) + 0x5C, id, 0, 0, 3.0f);  // merged with part 1
    put32(record(2) + 0x28, 0);                   // but without geometry

    std::vector<uint32_t> angles, ticks, ended;
    for (int f = 0; f < 6; f++) {
        ended.push_back(frame(3));
        angles.push_back(get16(record(1) + 0x10));
        ticks.push_back(get16(record(1) + 0x60));
        // The first frame reads the cartridge once for the merged state; from
        // then on the part without geometry, whose tick stays, is a state of
        // its own.
        if (f == 0) {
            EXPECT_EQ(rom_reads_->count(), 1u);
        }
    }
    EXPECT_EQ(angles, (std::vector<uint32_t>{0x00, 0x10, 0x20, 0x30, 0x30, 0x30}));
    EXPECT_EQ(ticks, (std::vector<uint32_t>{1, 2, 3, 3, 3, 3}));
    EXPECT_EQ(ended, (std::vector<uint32_t>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(getf(record(1) + 0x18), (256 + 3) / 256.0f);
    EXPECT_EQ(rom_reads_->count(), 1u + 2u * 5u);
    // The part without geometry kept its state and pose.
    EXPECT_EQ(get16(record(2) + 0x60), 0u);
    EXPECT_EQ(getf(record(2) + 0x64), 3.0f);
    EXPECT_EQ(get16(record(2) + 0x10), 0u);
}

TEST_F(AnimStatesTest, MergedPartsTakeTheFirstPartsTimeScale) {
    AnimSpec spec;
    spec.tracks = 3;
    const uint32_t id = add_animation(1, 0, spec);
    make_model(4);
    set_state(record(1) + 0x5C, id, 1, 0, 1.0f);
    set_state(record(2) + 0x5C, id, 1, 0, 0.5f);
    set_state(record(3) + 0x5C, id, 2, 0, 2.0f);  // its own state
    frame(4);
    EXPECT_EQ(getf(record(2) + 0x64), 1.0f);
    EXPECT_EQ(get16(record(2) + 0x60), 2u);
    EXPECT_EQ(getf(record(3) + 0x64), 2.0f);
    EXPECT_EQ(get16(record(3) + 0x60), 3u);
    EXPECT_EQ(rom_reads_->count(), 2u);
}

}  // namespace
}  // namespace anim_test
