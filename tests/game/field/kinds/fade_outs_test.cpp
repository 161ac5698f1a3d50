// The fade-out kinds: how many frames each lives from full alpha, the alpha
// wrap, growth in double precision, the position copy and the gate byte.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kProcess = 0x80600000, kList = 0x80601000, kObject = 0x80602000, kSlot = 0x80603000;
constexpr uint32_t kGate = sym::game_state + 0x186;

struct FadeMember {
    const char* name;
    uint32_t routine;
    uint32_t last_call;  // the call returning 0, from alpha 0xFF
    bool follows;
    uint32_t growth;
};

const FadeMember kMembers[] = {
    {"fade_out_16", sym::field::field_fade_out_16, 15, true, 0},
    {"fade_out_16_still", sym::field::field_fade_out_16_still, 15, false, 0},
    {"fade_out_16_gated", sym::field::field_fade_out_16_gated, 15, false, 0},
    {"grow_fade_out_24", sym::field::field_grow_fade_out_24, 10, true, sym::field::field_grow_fade_out_24_growth},
    {"grow_fade_out_24_alt", sym::field::field_grow_fade_out_24_alt, 10, true,
     sym::field::field_grow_fade_out_24_alt_growth},
};

class FadeOutTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fill();
    }
    void fill() {
        put32(kList, kObject);
        put32(kObject + 0x30, kSlot);
        putf(kProcess + 0x94, 3.5f);
        putf(kProcess + 0x98, -7.25f);
        putf(kProcess + 0x9C, 100.0f);
        putf(kSlot + 0x04, 1.0f);
        putf(kSlot + 0x08, 2.0f);
        putf(kSlot + 0x0C, 3.0f);
        putf(kSlot + 0x18, 1.0f);
        putf(kSlot + 0x1C, 0.3f);
        putf(kSlot + 0x20, 9.0f);
        putd(sym::field::field_grow_fade_out_24_growth, 0.1);
        putd(sym::field::field_grow_fade_out_24_alt_growth, 0.07);
        put8(kGate, 0);
    }
    uint32_t call(uint32_t routine) {
        args({kProcess, kList});
        run_at(routine);
        return v0();
    }
    uint8_t alpha() const { return get8(kSlot + 0x4B); }
};

TEST_F(FadeOutTest, EachMemberLivesItsFramesFromFullAlpha) {
    for (const auto& m : kMembers) {
        SCOPED_TRACE(m.name);
        fill();
        put8(kSlot + 0x4B, 0xFF);
        float sx = 1.0f, sy = 0.3f;
        for (uint32_t n = 1; n <= m.last_call; n++) {
            const uint32_t kept = call(m.routine);
            if (m.growth != 0) {
                sx = static_cast<float>(static_cast<double>(sx) + getd(m.growth));
                sy = static_cast<float>(static_cast<double>(sy) + getd(m.growth));
            }
            ASSERT_EQ(kept, n < m.last_call ? 1u : 0u) << "call " << n;
        }
        EXPECT_EQ(alpha(), 15);
        EXPECT_EQ(getf(kSlot + 0x18), sx);
        EXPECT_EQ(getf(kSlot + 0x1C), sy);
        EXPECT_EQ(getf(kSlot + 0x20), 9.0f);
        if (m.follows) {
            EXPECT_EQ(getf(kSlot + 0x04), 3.5f);
            EXPECT_EQ(getf(kSlot + 0x08), -7.25f);
            EXPECT_EQ(getf(kSlot + 0x0C), 100.0f);
        } else {
            EXPECT_EQ(getf(kSlot + 0x04), 1.0f);
            EXPECT_EQ(getf(kSlot + 0x0C), 3.0f);
        }
    }
}

TEST_F(FadeOutTest, ThresholdsAndTheAlphaWrap) {
    struct Case {
        uint32_t routine;
        uint8_t start, after;
        uint32_t kept;
    };
    const Case cases[] = {
        {sym::field::field_fade_out_16, 10, 250, 1},  // below the step wraps to a full fade
        {sym::field::field_fade_out_16, 41, 25, 1},   // exactly the threshold stays
        {sym::field::field_fade_out_16, 40, 24, 0},
        {sym::field::field_fade_out_16_gated, 40, 24, 1},  // the gated kind keeps 16..24
        {sym::field::field_fade_out_16_gated, 32, 16, 1},
        {sym::field::field_fade_out_16_gated, 31, 15, 0},
        {sym::field::field_grow_fade_out_24, 49, 25, 1},
        {sym::field::field_grow_fade_out_24, 48, 24, 0},
        {sym::field::field_grow_fade_out_24_alt, 20, 252, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.routine << std::dec << " from " << int(c.start));
        put8(kSlot + 0x4B, c.start);
        EXPECT_EQ(call(c.routine), c.kept);
        EXPECT_EQ(alpha(), c.after);
    }
}

TEST_F(FadeOutTest, GatedKindEndsAtOnceWhileTheGateIsSet) {
    put8(kSlot + 0x4B, 0xFF);
    put8(kGate, 1);
    EXPECT_EQ(call(sym::field::field_fade_out_16_gated), 0u);
    EXPECT_EQ(alpha(), 0xFF);
    put8(kGate, 0);
    EXPECT_EQ(call(sym::field::field_fade_out_16_gated), 1u);
    EXPECT_EQ(alpha(), 0xEF);
}

}  // namespace
