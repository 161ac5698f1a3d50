// Animation data: model-table lookup, header copy, tick to keyframe position,
// coordinate quantisation.
#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "boot/anim/anim.h"

namespace anim_test {
namespace {

using game::boot::anim_file_rom_offset;
using game::boot::anim_frame_position;
using game::boot::anim_header_load;
using game::boot::coord_quantize;

class AnimDataTest : public AnimTest {};

TEST_F(AnimDataTest, ModelTableGivesFileOffsetAndHeader) {
    AnimSpec spec;
    spec.part_keys = 0xAB001234;
    spec.root_track = 0x12005678;
    spec.key_count = 7;
    spec.duration = 0x8020;
    spec.tracks = 9;
    spec.elements = 2;
    add_animation(2, 0, AnimSpec{});
    const uint32_t id = add_animation(2, 3, spec);

    args({id});
    run(anim_file_rom_offset);
    EXPECT_EQ(static_cast<uint32_t>(ctx()->r2), 0u);  // high word
    EXPECT_EQ(static_cast<uint32_t>(ctx()->r3), kFileBase * kFileId);

    const auto before = snapshot();
    args({id});
    run(anim_header_load);
    EXPECT_EQ(get32(sym::anim_header_buffer), 0xAB001234u);
    EXPECT_EQ(get32(sym::anim_header_buffer + 4), 0x12005678u);
    EXPECT_EQ(get16(sym::anim_header_buffer + 8), 7u);
    EXPECT_EQ(get16(sym::anim_header_buffer + 10), 0x8020u);
    EXPECT_EQ(get8(sym::anim_header_buffer + 12), 9u);
    EXPECT_EQ(get8(sym::anim_header_buffer + 13), 2u);
    expect_only_changed(before, {{sym::anim_header_buffer, sym::anim_header_buffer + 16}});
}

// The tick of a state mapped to a keyframe position, for time scales, loop
// flags and ticks past the end.
TEST_F(AnimDataTest, TickToKeyPositionTable) {
    struct Row {
        float time_scale;
        uint16_t duration;
        uint16_t key_count;
        uint16_t tick;
        float position, fraction;
        uint16_t length_word, last;
    };
    const Row rows[] = {
        {1.0f, 30, 30, 0, 0.0f, 0.0f, 30, 29},
        {1.0f, 30, 30, 29, 29.0f, 0.0f, 30, 29},
        {1.0f, 30, 30, 40, 29.0f, 0.0f, 30, 29},  // past the end (time scale lowered)
        {1.0f, 9, 5, 3, 1.5f, 0.5f, 9, 8},        // 3 * 4 / 8
        {1.0f, 9, 5, 7, 3.5f, 0.5f, 9, 8},
        {0.5f, 31, 16, 7, 7.0f, 0.0f, 16, 15},            // 15.5 + 0.5 = 16 ticks
        {1.5f, 3, 3, 1, 0.5f, 0.5f, 5, 4},                // 4.5 + 0.5 = 5 ticks
        {0.25f, 1, 5, 3, 0.0f, 0.0f, 0, 0},               // below half a tick: last 0
        {1.0f, 1, 5, 0, 0.0f, 0.0f, 1, 0},                // one tick: last 0
        {1.0f, 0x8014, 21, 19, 20.0f, 0.0f, 0x8014, 19},  // loop bit kept apart
        // The product is taken in single precision: 0.7f * 5 rounds to 3.5 and
        // then to 4 ticks; in double it would stay below 3.5 (3 ticks).
        {0.7f, 5, 4, 3, 3.0f, 0.0f, 4, 3},
    };
    const uint32_t state = 0x80200000, out = 0x80200100;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "scale " << r.time_scale << " duration " << r.duration << " tick "
                                        << r.tick);
        AnimSpec spec;
        spec.duration = r.duration;
        spec.key_count = r.key_count;
        set_state(state, add_animation(1, 0, spec), r.tick, 0, r.time_scale);
        args({state, out, out + 4, out + 8, out + 10});
        run(anim_frame_position);
        EXPECT_EQ(ctx()->f0.fl, static_cast<float>(r.key_count) - 1.0f);
        EXPECT_EQ(getf(out), r.position);
        EXPECT_EQ(getf(out + 4), r.fraction);
        EXPECT_EQ(get16(out + 8), r.length_word);
        EXPECT_EQ(get16(out + 10), r.last);
    }
}

TEST_F(AnimDataTest, CoordQuantizeRoundsHalvesAwayFromZero) {
    const std::pair<float, float> rows[] = {
        {0.00048828125f, 0.0009765625f},
        {-0.00048828125f, -0.0009765625f},
        {1.2f, 1229.0f / 1024.0f},
        {-1.2f, -1229.0f / 1024.0f},
        {0.0004f, 0.0f},
        {-0.0004f, 0.0f},
        {3.0f, 3.0f},
        {-7.0f, -7.0f},
        {1000.123f, 1000.123046875f},  // 1024125.9375 + 0.5, truncated
    };
    for (auto [in, want] : rows) {
        ctx()->f12.fl = in;
        run(coord_quantize);
        EXPECT_EQ(ctx()->f0.fl, want) << "coord_quantize(" << in << ")";
    }
}

}  // namespace
}  // namespace anim_test
