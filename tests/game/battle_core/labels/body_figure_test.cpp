// The body status figure: when it is built, the pieces' places and sizes,
// their colours by the record's conditions, the side's origin and the
// parent's side mask.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

#include "label_fixture.h"

namespace {

using namespace labels_test;
namespace bc = sym::battle_core;

inline constexpr uint32_t A = sym::combatant_a, B = sym::combatant_b;
inline constexpr uint32_t kGameMode = sym::game_state + 0x2C, kFrameCounter = sym::game_state + 0x30;
inline constexpr uint32_t kFlags = 0x30, kTimed1 = 0x9E, kTimed2 = 0xA0, kEffectBits = 0xA6, kParts = 0x2B8;
inline constexpr uint32_t kRecord = 0x94, kParentSides = 0x9B;
using Bytes = std::vector<uint8_t>;
const Bytes kWhite{255, 255, 255, 255}, kViolet{128, 0, 255, 255}, kBlue{0, 0, 255, 255};

class BodyFigure : public LabelTest {
protected:
    void SetUp() override {
        LabelTest::SetUp();
        list_->returns(6);
        put32(kSelf + kRecord, A);
    }
    std::vector<Bytes> colours() const {
        std::vector<Bytes> out;
        for (const Created& c : created_) out.push_back(c.rgba(kColour1));
        return out;
    }
};

TEST_F(BodyFigure, WaitsWhileNothingToShow) {
    put16(A + kParts + 6, 5);
    put32(A + kFlags, 0xFFE7FFFF);  // every flag but the turned state
    put8(A + kEffectBits, 0xDF);
    step(bc::body_figure_start);
    EXPECT_TRUE(created_.empty());
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(get8(kParent + kParentSides), 0);
}

TEST_F(BodyFigure, HurtPartIsRedAndPiecesKeepTheirLayout) {
    put16(A + kParts + 2 * 3, 0xFFFF);
    put16(kFrameCounter, 5);
    put8(kParent + kParentSides, 0x80);
    step(bc::body_figure_start);
    ASSERT_EQ(created_.size(), 6u);
    const double a = (5 * 128) * (2.0 * M_PI / 8192.0);
    const auto v = static_cast<uint8_t>(static_cast<int32_t>(255.0f * std::fabs(static_cast<float>(std::sin(a)))));
    const std::vector<Bytes> expected{kWhite, kWhite, kWhite, Bytes{255, v, v, 255}, kWhite, kWhite};
    EXPECT_EQ(colours(), expected);
    struct Place {
        int16_t x, y;
        uint16_t w, h;
    };
    const Place places[] = {{220, 22, 16, 8}, {224, 30, 8, 16}, {220, 30, 8, 16},
                            {228, 30, 8, 16}, {220, 38, 8, 16}, {228, 38, 8, 16}};
    for (uint32_t i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        const Created& c = created_[i];
        EXPECT_EQ(c.s16(kBlockX), places[i].x);
        EXPECT_EQ(c.s16(kBlockY), places[i].y);
        EXPECT_EQ(c.u16(kBlockWidth), places[i].w);
        EXPECT_EQ(c.u16(kBlockHeight), places[i].h);
        EXPECT_EQ(c.u16(kBlockWidth3), places[i].w);
        EXPECT_EQ(c.u16(kBlockHeight2), places[i].h);
        EXPECT_EQ(c.u16(kBlockStyle), 38);
        EXPECT_EQ(c.rgba(kColour2), (Bytes{0, 0, 0, 255}));
        EXPECT_EQ(c.u32(kBlockImage), image_ptr(i));
        EXPECT_EQ(c.u16(kBlockSetId), kSetId);
    }
    EXPECT_EQ(get8(kParent + kParentSides), 0x81);
    EXPECT_EQ(get8(kSelf + kListed), 6);
    EXPECT_EQ(went_to(), bc::body_figure_update);
}

TEST_F(BodyFigure, StatusColoursOverrideParts) {
    struct Case {
        uint16_t timed1, timed2;
        uint8_t bits;
        uint32_t flags;
        Bytes colour;
    };
    for (const Case& c : {Case{30, 30, 0x20, 0, kViolet}, Case{0, 4, 0, 0, kBlue}, Case{0, 0, 0x20, 0, kBlue},
                          Case{0, 0, 0, 0x00080000, kWhite}, Case{0, 0, 0, 0x00100000, kWhite}}) {
        SCOPED_TRACE(testing::Message() << c.timed1 << "/" << c.timed2 << "/" << int{c.bits} << "/" << c.flags);
        created_.clear();
        put16(B + kTimed1, c.timed1);
        put16(B + kTimed2, c.timed2);
        put8(B + kEffectBits, c.bits);
        put32(B + kFlags, c.flags);
        if (c.colour != kWhite) put16(B + kParts, 0x8000);  // a hurt part gives way to the status
        put32(kSelf + kRecord, B);
        step(bc::body_figure_start);
        ASSERT_EQ(created_.size(), 6u);
        EXPECT_EQ(colours(), std::vector<Bytes>(6, c.colour));
        EXPECT_EQ(get8(kParent + kParentSides) & 2, 2);
        put16(B + kParts, 0);
    }
}

TEST_F(BodyFigure, SideBOriginByMode) {
    put32(kSelf + kRecord, B);
    put16(B + kTimed2, 1);
    for (const auto& [mode, x, y] : {std::tuple{10, 80, 180}, std::tuple{11, 80, 180}, std::tuple{3, 270, 190}}) {
        created_.clear();
        put16(kGameMode, static_cast<uint16_t>(mode));
        step(bc::body_figure_start);
        ASSERT_EQ(created_.size(), 6u);
        EXPECT_EQ(created_[0].s16(kBlockX), x);
        EXPECT_EQ(created_[0].s16(kBlockY), y);
    }
    EXPECT_EQ(get8(kParent + kParentSides), 2);
}

}  // namespace
