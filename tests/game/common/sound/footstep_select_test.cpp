// The footstep selectors: the class of a footstep id, the player's and the
// other actors' rows, the variant table and the dispatch by process.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/common.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kLive = 0x80240000, kOther = 0x80241000;
constexpr uint32_t kRequest = 0x80242000, kSound = 0x80242100, kVolume = 0x80242104;
constexpr uint32_t kScene = 0x0123, kClass = 2, kMaterial = 1;
constexpr uint32_t kPlain = 0x01680002, kQuietA = 0x01900220, kQuietB = 0x019001E6;

class FootstepSelectTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(sym::game_state + 0xDC, kLive);
        put16(sym::game_state + 0x04, kScene);
        put8(sym::game_state + 0x35B, kMaterial);
        put8(sym::common::scene_footstep_class + kScene, kClass);
        // Remap row k, class c: 0x700 + 0x10k + c; variant side s, v, step r: 0x800 + 0x100s + 0x10v + (r - 1).
        for (uint32_t row = 0; row < 3; row++) {
            for (uint32_t c = 0; c < 6; c++)
                put16(sym::common::footstep_remap_table + 12 * row + 2 * c, 0x700 + 0x10 * row + c);
        }
        for (uint32_t side = 0; side < 2; side++) {
            for (uint32_t v = 0; v < 4; v++) {
                for (uint32_t r = 0; r < 2; r++) {
                    put16(sym::common::footstep_variant_table + 16 * side + 4 * v + 2 * r,
                          0x800 + 0x100 * side + 0x10 * v + r);
                }
            }
        }
        putf(sym::common::footstep_player_volume, 0.25f);
        putf(sym::common::footstep_other_volume, 0.3f);
        putf(sym::common::footstep_variant_volume, 0.4f);
        fake(sym::common::anim_step_lookup).does([this](uint8_t*, MipsContext* c) {
            EXPECT_EQ(static_cast<uint32_t>(c->r4), kRequest);
            c->r2 = step_;
        });
    }
    // One selection: step result, base id and animation; S and V start as 0xFFFF and 1.0.
    void prepare(uint32_t step, uint16_t base, uint32_t anim) {
        step_ = step;
        put16(sym::common::footstep_id_table + 16 * kClass + 2 * kMaterial, base);
        put32(kRequest, anim);
        put16(kSound, 0xFFFF);
        putf(kVolume, 1.0f);
    }

    uint32_t step_ = 0;
};

TEST_F(FootstepSelectTest, ClassOfAFootstepId) {
    const std::pair<uint32_t, uint32_t> cases[] =
        {
            {0x660, 0}, {0x661, 0}, {0x66F, 0}, {0x670, 1}, {0x679, 1},   {0x67A, 2},
            {0x67F, 2}, {0x67C, 3}, {0x67D, 3}, {0x672, 4}, {0x673, 4},   {0x674, 5},
            {0x675, 5}, {0x676, 0}, {0x677, 0}, {0x680, 0}, {0x10670, 1},  // only the low half counts
        };
    for (const auto& [id, group] : cases) EXPECT_EQ(call(sym::common::func_801DCC50_10A77A0, {id}), group) << id;
}

struct SelectCase {
    uint32_t step;
    uint16_t base;
    uint32_t anim;
    uint16_t sound;
    float volume;
};

TEST_F(FootstepSelectTest, PlayerRow) {
    const SelectCase cases[] = {
        {1, 0x673, kQuietA, 0x673, 0.25f},  // light step: the base id, never remapped
        {1, 0x670, kPlain, 0x670, 1.0f},   {2, 0x673, kPlain, 0x673, 0.75f}, {2, 0x670, kQuietB, 0x701, 0.75f},
        {3, 0x661, kPlain, 0x700, 1.0f},   {3, 0x67C, kPlain, 0x703, 1.0f},  {0, 0x670, kPlain, 0, 1.0f},
        {4, 0x670, kPlain, 0, 1.0f},
    };
    for (const auto& c : cases) {
        prepare(c.step, c.base, c.anim);
        call(sym::common::footstep_select_player, {kRequest, kSound, kVolume});
        EXPECT_EQ(get16(kSound), c.sound) << c.step << " " << c.base;
        EXPECT_EQ(getf(kVolume), c.volume) << c.step << " " << c.base;
    }
}

TEST_F(FootstepSelectTest, OtherActorRows) {
    const SelectCase cases[] = {
        {1, 0x670, kPlain, 0x711, 1.0f},  {2, 0x67C, kPlain, 0x723, 0.75f}, {3, 0x67A, kPlain, 0x722, 1.0f},
        {3, 0x674, kPlain, 0x674, 1.0f},  {2, 0x670, kQuietB, 0x721, 0.3f},  // the animation's factor, not 0.75
        {1, 0x661, kQuietA, 0x710, 0.3f}, {0, 0x670, kPlain, 0, 1.0f},      {5, 0x670, kPlain, 0, 1.0f},
    };
    for (const auto& c : cases) {
        prepare(c.step, c.base, c.anim);
        call(sym::common::footstep_select_other, {kRequest, kSound, kVolume});
        EXPECT_EQ(get16(kSound), c.sound) << c.step << " " << c.base;
        EXPECT_EQ(getf(kVolume), c.volume) << c.step << " " << c.base;
    }
}

TEST_F(FootstepSelectTest, VariantTable) {
    struct Case {
        uint32_t process, step, variant, anim;
        uint16_t sound;
        float volume;
    } cases[] = {
        {kLive, 1, 0, kPlain, 0x800, 1.0f},      {kOther, 2, 5, kPlain, 0x921, 0.75f},  // variant 5 is variant 2
        {kLive, 3, 4, kPlain, 0x811, 1.0f},       // the heavy step reads the half step's id at full volume
        {kOther, 1, 0x103, kPlain, 0x900, 1.0f},  // the low byte of the variant word
        {kLive, 1, 2, kQuietA, 0x820, 0.4f},     {kLive, 0, 1, kPlain, 0, 1.0f},
        {kLive, 4, 1, kPlain, 0, 1.0f},  // beyond the heavy step: no sound rather than the next variant's id
        {kOther, 0xFF, 0, kPlain, 0, 1.0f},
    };
    for (const auto& c : cases) {
        prepare(c.step, 0x670, c.anim);
        call(sym::common::footstep_select_variant, {c.process, kRequest, kSound, kVolume, c.variant});
        EXPECT_EQ(get16(kSound), c.sound) << c.step << " " << c.variant;
        EXPECT_EQ(getf(kVolume), c.volume) << c.step << " " << c.variant;
    }
}

TEST_F(FootstepSelectTest, DispatchByTheLiveProcess) {
    auto& player = fake(sym::common::footstep_select_player).returns(7);
    auto& other = fake(sym::common::footstep_select_other).returns(9);
    EXPECT_EQ(call(sym::common::footstep_select, {kLive, kRequest, kSound, kVolume}), 7u);
    EXPECT_EQ(call(sym::common::footstep_select, {kOther, kRequest, kSound, kVolume}), 9u);
    ASSERT_EQ(player.count(), 1u);
    ASSERT_EQ(other.count(), 1u);
    for (const auto* f : {&player, &other}) {
        EXPECT_EQ(f->call().a[0], kRequest);
        EXPECT_EQ(f->call().a[1], kSound);
        EXPECT_EQ(f->call().a[2], kVolume);
    }
}

}  // namespace
