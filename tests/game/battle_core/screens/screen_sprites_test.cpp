// The battle screens' picture creators: the block each one hands to the
// object creation (place, sizes, colours, flags, image), the descriptor it
// points at the block, and the creation's answer when nothing is free.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sym/battle_core.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace bc = sym::battle_core;

inline constexpr uint32_t kProcess = 0x80600000;
inline constexpr uint32_t kCounter = 0x80600800;
inline constexpr uint32_t kBattleBank = 0x80640000, kMenuBank = 0x80641000;
inline uint32_t image_of(uint32_t bank, uint32_t n) { return bank + 0x10000 + 0x100 * n; }

class ScreenSprites : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t bank : {kBattleBank, kMenuBank}) {
            put32(bank, bank + 0x100);
            put16(bank + 0x100, bank == kBattleBank ? 0x1234 : 0x5678);
            put32(bank + 4, bank + 0x200);
            for (uint32_t n = 0; n < 30; n++) put32(bank + 0x200 + 4 * n, image_of(bank, n));
        }
        put32(sym::battle_sprite_bank, kBattleBank);
        put32(sym::menu_sprite_bank, kMenuBank);
        create_ = &fake(sym::object_create_counted).does([this](uint8_t*, MipsContext* ctx) {
            const uint32_t descriptor = static_cast<uint32_t>(ctx->r5);
            descriptors_.push_back(descriptor);
            blocks_.push_back(get_bytes(get32(descriptor + 0x0C), 0x3C));
            if (full_) {
                ctx->r2 = 1;
                return;
            }
            const uint32_t counter = static_cast<uint32_t>(ctx->r6);
            put8(counter, get8(counter) + 1);
            ctx->r2 = 0;
        });
    }
    // Reads of the last created block.
    uint32_t b16(uint32_t at) const { return (blocks_.back()[at] << 8) | blocks_.back()[at + 1]; }
    uint32_t b8(uint32_t at) const { return blocks_.back()[at]; }
    uint32_t b32(uint32_t at) const { return (b16(at) << 16) | b16(at + 2); }
    std::vector<uint32_t> colours() const {
        std::vector<uint32_t> out;
        for (uint32_t i = 8; i < 16; i++) out.push_back(b8(i));
        return out;
    }

    testkit::Fake* create_ = nullptr;
    std::vector<uint32_t> descriptors_;
    std::vector<std::vector<uint8_t>> blocks_;
    bool full_ = false;
};

struct SpriteCase {
    const char* what;
    uint32_t routine;
    std::vector<uint32_t> args;  // after the process
    uint32_t x, y, shown_w, shown_h, image_w, image_h, offset_y;
    std::vector<uint32_t> colours;  // both colours
    uint32_t flags, bank, n;
};

TEST_F(ScreenSprites, EachSpriteCreatorFillsItsBlock) {
    const std::vector<SpriteCase> cases = {
        {"label 12",
         bc::results_image_create,
         {5, 6, 10, 20, 30, 12, kCounter},
         5,
         6,
         32,
         16,
         32,
         16,
         0,
         {10, 20, 30, 255, 0, 0, 0, 255},
         0x66,
         kBattleBank,
         12},
        {"label 13",
         bc::results_image_create,
         {5, 6, 1, 2, 3, 13, kCounter},
         5,
         6,
         80,
         16,
         80,
         16,
         0,
         {1, 2, 3, 255, 0, 0, 0, 255},
         0x66,
         kBattleBank,
         13},
        {"label 25",
         bc::results_image_create,
         {5, 6, 1, 2, 3, 25, kCounter},
         5,
         6,
         128,
         16,
         128,
         16,
         0,
         {1, 2, 3, 255, 0, 0, 0, 255},
         0x66,
         kBattleBank,
         25},
        {"band 23 stretched",
         bc::results_image_create,
         {0, 72, 160, 160, 160, 23, kCounter},
         0,
         72,
         256,
         16,
         128,
         16,
         0,
         {160, 160, 160, 255, 0, 0, 0, 255},
         0xE6,
         kBattleBank,
         23},
        {"label other, low bytes",
         bc::results_image_create,
         {0xFFFFFFF6, 0x10008, 0x1FF, 2, 3, 0x108, kCounter},
         0xFFF6,
         8,
         64,
         16,
         64,
         16,
         0,
         {255, 2, 3, 255, 0, 0, 0, 255},
         0x66,
         kBattleBank,
         8},
        {"icon 3",
         bc::action_message_image_create,
         {46, 96, 80, 80, 255, 3, kCounter},
         46,
         96,
         64,
         16,
         64,
         16,
         0,
         {80, 80, 255, 255, 0, 0, 0, 255},
         0x66,
         kBattleBank,
         3},
        {"icon 4",
         bc::action_message_image_create,
         {110, 116, 192, 192, 0, 4, kCounter},
         110,
         116,
         32,
         8,
         32,
         8,
         0,
         {192, 192, 0, 255, 0, 0, 0, 255},
         0x66,
         kBattleBank,
         4},
        {"grade 0",
         bc::battle_grade_sprite_create,
         {124, 158, 1, 2, 3, 0, kCounter},
         124,
         158,
         16,
         16,
         128,
         16,
         0,
         {1, 2, 3, 255, 0, 0, 0, 255},
         0x66,
         kBattleBank,
         14},
        {"grade 6",
         bc::battle_grade_sprite_create,
         {124, 158, 1, 2, 3, 6, kCounter},
         124,
         158,
         16,
         16,
         128,
         16,
         96,
         {1, 2, 3, 255, 0, 0, 0, 255},
         0x66,
         kBattleBank,
         14},
        {"body part 0",
         bc::func_80382B2C_133D7FC,
         {242, 90, 0, kCounter},
         250,
         90,
         16,
         16,
         16,
         16,
         0,
         {255, 255, 255, 255, 0, 0, 0, 255},
         0x66,
         kBattleBank,
         15},
        {"body part 1",
         bc::func_80382B2C_133D7FC,
         {242, 90, 1, kCounter},
         250,
         106,
         16,
         32,
         16,
         32,
         0,
         {255, 255, 255, 255, 0, 0, 0, 255},
         0x66,
         kBattleBank,
         16},
        {"body part 2",
         bc::func_80382B2C_133D7FC,
         {242, 90, 2, kCounter},
         242,
         106,
         16,
         32,
         16,
         32,
         0,
         {255, 255, 255, 255, 0, 0, 0, 255},
         0x66,
         kBattleBank,
         17},
        {"body part 3",
         bc::func_80382B2C_133D7FC,
         {242, 90, 3, kCounter},
         258,
         106,
         16,
         32,
         16,
         32,
         0,
         {255, 255, 255, 255, 0, 0, 0, 255},
         0x66,
         kBattleBank,
         18},
        {"body part 4",
         bc::func_80382B2C_133D7FC,
         {242, 90, 4, kCounter},
         242,
         138,
         16,
         32,
         16,
         32,
         0,
         {255, 255, 255, 255, 0, 0, 0, 255},
         0x66,
         kBattleBank,
         19},
        {"body part 5",
         bc::func_80382B2C_133D7FC,
         {242, 90, 5, kCounter},
         258,
         138,
         16,
         32,
         16,
         32,
         0,
         {255, 255, 255, 255, 0, 0, 0, 255},
         0x66,
         kBattleBank,
         20},
        {"body part 6 at the corner",
         bc::func_80382B2C_133D7FC,
         {242, 92, 6, kCounter},
         242,
         92,
         32,
         64,
         32,
         64,
         0,
         {160, 160, 160, 128, 0, 0, 0, 255},
         0x66,
         kBattleBank,
         21},
        {"body part 7 at the corner",
         bc::func_80382B2C_133D7FC,
         {242, 156, 7, kCounter},
         242,
         156,
         32,
         16,
         32,
         16,
         0,
         {160, 160, 160, 128, 0, 0, 0, 255},
         0x66,
         kBattleBank,
         22},
        {"menu frame",
         bc::battle_menu_frame_sprite_create,
         {100, 40, 2, kCounter},
         100,
         40,
         16,
         48,
         16,
         48,
         0,
         {160, 160, 160, 255, 0, 0, 0, 255},
         0x66,
         kMenuBank,
         2},
    };
    for (const SpriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        blocks_.clear();
        descriptors_.clear();
        put8(kCounter, 3);
        std::vector<uint32_t> a = {kProcess};
        a.insert(a.end(), c.args.begin(), c.args.end());
        for (size_t i = 0; i < a.size(); i++) {
            if (i < 4) {
                ctx()->gprs()[4 + i] = static_cast<int32_t>(a[i]);
            } else {
                put32(static_cast<uint32_t>(ctx()->r29) + 4 * static_cast<uint32_t>(i), a[i]);
            }
        }
        run_at(c.routine);
        ASSERT_EQ(create_->calls().back().a[0], kProcess);
        EXPECT_EQ(create_->calls().back().a[2], kCounter);
        ASSERT_EQ(descriptors_, std::vector<uint32_t>{bc::battle_sprite_descriptor});
        EXPECT_EQ(b16(0x00), c.x);
        EXPECT_EQ(b16(0x02), c.y);
        EXPECT_EQ(b16(0x04), c.shown_w);
        EXPECT_EQ(b16(0x06), c.shown_h);
        EXPECT_EQ(colours(), c.colours);
        EXPECT_EQ(b16(0x10), c.flags);
        EXPECT_EQ(b16(0x12), 0u);
        EXPECT_EQ(b16(0x18), c.bank == kBattleBank ? 0x1234u : 0x5678u);
        EXPECT_EQ(b32(0x1C), image_of(c.bank, c.n));
        EXPECT_EQ(b16(0x28), c.image_w);
        EXPECT_EQ(b16(0x2A), c.image_h);
        EXPECT_EQ(b16(0x2C), 0u);
        EXPECT_EQ(b16(0x2E), c.offset_y);
        // The tile is the image's size, except the grade glyph's 16 x 16 window.
        EXPECT_EQ(b16(0x30), c.routine == bc::battle_grade_sprite_create ? 16u : c.image_w);
        EXPECT_EQ(b16(0x32), c.image_h);
        EXPECT_EQ(get8(kCounter), 4u);
        EXPECT_EQ(v0(), 0u);
    }
}

TEST_F(ScreenSprites, DimPanelTakesAllFifteenArguments) {
    put8(kCounter, 0);
    args({kProcess, kCounter, 0, 0, 320, 256, 32, 33, 34, 128, 0x1ABCD, 1, 2, 3, 4});
    run_at(bc::dim_panel_create);
    ASSERT_EQ(descriptors_, std::vector<uint32_t>{bc::battle_dim_panel_descriptor});
    EXPECT_EQ(create_->call().a[0], kProcess);
    EXPECT_EQ(create_->call().a[2], kCounter);
    const std::vector<uint8_t> want = {0, 0, 0, 0, 0x01, 0x40, 0x01, 0x00, 32, 33, 34, 128,
                                       0, 0, 0, 0, 0,    11,   0xAB, 0xCD, 1,  2,  3,  4};
    EXPECT_EQ(std::vector<uint8_t>(blocks_[0].begin(), blocks_[0].begin() + 24), want);
    EXPECT_EQ(get8(kCounter), 1u);
}

TEST_F(ScreenSprites, NoFreeObjectAnswersOneAndLeavesTheCounter) {
    full_ = true;
    put8(kCounter, 2);
    args({kProcess, 5, 6, 1, 2, 3, 12, kCounter});
    run_at(bc::results_image_create);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(get8(kCounter), 2u);
    args({kProcess, kCounter, 0, 0, 320, 256, 32, 32, 32, 128, 0, 0, 0, 0, 0});
    run_at(bc::dim_panel_create);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(get8(kCounter), 2u);
}

}  // namespace
