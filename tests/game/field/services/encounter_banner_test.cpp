// The encounter banners: the wait for the picture file, the pieces of each
// banner, the two colour flashes and the 61-frame hold, the fade toward
// white with its wrapping blue byte, and the end that frees the shared
// process word and releases the file; pieces that were never created are
// never touched.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kProcess = 0x80600000, kList = 0x80601000, kForeign = 0x80602000, kForeignSlot = 0x80602100;
constexpr uint32_t kObjects = 0x80610000, kSlots = 0x80620000;

struct Piece {
    uint32_t x, width, picture;
};

class EncounterBannerTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        loaded = true;
        failing.clear();
        attempts_ = created_ = state_ = 0;
        gate_ = &fake(sym::resource_load_gated).does([this](uint8_t*, MipsContext* c) { c->r2 = loaded ? 1 : 0; });
        kind_ = &fake(sym::kind_slot_spawn);
        sprite_ = &fake(sym::ui_sprite_create).records_stack(8).does([this](uint8_t*, MipsContext* c) {
            c->r2 = create_piece() ? 0 : 1;
        });
        colours_ = &fake(sym::object_set_palette_colors);
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
        release_ = &fake(sym::field::field_release_resource_deferred);
        spawn_ = &fake(sym::process_spawn);
        put32(sym::field::field_shared_process, kProcess);
        // The run loop's list holds a stale object of another process.
        put32(kList, kForeign);
        put32(kList + 4, kForeign);
        put32(kForeign + 0x30, kForeignSlot);
        put8(kForeign + 0x22, 1);
        put_bytes(kForeignSlot + 8, {10, 20, 30, 255});
    }

    // A created piece joins the process's chain, shown, with full alpha.
    bool create_piece() {
        const uint32_t n = attempts_++;
        for (uint32_t f : failing) {
            if (f == n) return false;
        }
        const uint32_t o = kObjects + 0x40 * created_, slot = kSlots + 0x50 * created_;
        created_++;
        put32(o + 0x30, slot);
        put8(o + 0x22, 1);
        put_bytes(slot + 8, {0, 0, 0, 255});
        uint32_t at = kProcess + 0x24;
        while (get32(at) != 0) at = get32(at) + 0x10;
        put32(at, o);
        return true;
    }
    uint32_t piece(uint32_t i) const { return kObjects + 0x40 * i; }
    uint32_t slot(uint32_t i) const { return kSlots + 0x50 * i; }

    // Runs the current state for one frame; follows a state change.
    void frame() {
        const size_t gotos = goto_->count();
        call(state_, {kProcess, kList});
        if (goto_->count() > gotos) {
            EXPECT_EQ(goto_->calls().back().a[0], kProcess);
            state_ = goto_->calls().back().a[1];
        }
    }
    // The colour pairs set since `from`, as (object, first, second).
    std::vector<std::vector<uint32_t>> colours_since(size_t from) const {
        std::vector<std::vector<uint32_t>> out;
        for (size_t i = from; i < colours_->count(); i++) {
            const auto& c = colours_->call(i);
            out.push_back({c.a[0], c.a[1], c.a[2]});
        }
        return out;
    }
    std::vector<std::vector<uint32_t>> pairs(uint32_t n, uint32_t colour) const {
        std::vector<std::vector<uint32_t>> out;
        for (uint32_t i = 0; i < n; i++) out.push_back({piece(i), colour, colour});
        return out;
    }
    void expect_pieces(const std::vector<Piece>& pieces) {
        ASSERT_EQ(sprite_->count(), pieces.size());
        for (size_t i = 0; i < pieces.size(); i++) {
            SCOPED_TRACE(i);
            const auto& c = sprite_->call(i);
            EXPECT_EQ(c.a[0], kProcess);
            EXPECT_EQ(c.a[2], 0x66u);
            EXPECT_EQ(c.a[3], pieces[i].x);
            // y, width, height, two words, alpha, image, sub-picture.
            EXPECT_EQ(c.stack, (std::vector<uint32_t>{150, pieces[i].width, 32, 0, 0, 255, 525, pieces[i].picture}));
        }
    }
    void expect_foreign_untouched() {
        EXPECT_EQ(get8(kForeign + 0x22), 1u);
        EXPECT_EQ(get_bytes(kForeignSlot + 8, 4), (std::vector<uint8_t>{10, 20, 30, 255}));
    }

    bool loaded = true;
    std::vector<uint32_t> failing;
    uint32_t attempts_ = 0, created_ = 0;
    uint32_t state_ = 0;
    testkit::Fake *gate_, *kind_, *sprite_, *colours_, *goto_, *destroy_, *release_, *spawn_;
};

TEST_F(EncounterBannerTest, PlainBannerWaitsFlashesHoldsFadesAndEnds) {
    state_ = sym::field::field_encounter_banner_start;
    loaded = false;
    frame();
    frame();
    EXPECT_EQ(sprite_->count() + kind_->count() + goto_->count(), 0u);
    ASSERT_EQ(gate_->count(), 2u);
    EXPECT_EQ(gate_->call().a[0], kProcess);
    EXPECT_EQ(gate_->call().a[1] & 0xFFFF, 274u);
    EXPECT_EQ(gate_->call().a[2] & 0xFF, 0u);

    loaded = true;
    put8(kProcess + 0x90, 0x33);
    frame();
    ASSERT_EQ(kind_->count(), 1u);
    EXPECT_EQ(kind_->call().a[0], 0x200u);
    expect_pieces({{120, 64, 0}, {184, 16, 1}});
    EXPECT_EQ(colours_since(0), pairs(2, 0));
    EXPECT_EQ(get8(kProcess + 0x90), 0u);
    EXPECT_EQ(state_, sym::field::field_encounter_banner_show);

    // The show state: colours 1 on its second frame, 3 on its fourth, and
    // the fade after the 61st.
    std::vector<std::vector<uint32_t>> expected = pairs(2, 0);
    for (uint32_t f = 1; f <= 61; f++) {
        SCOPED_TRACE(f);
        EXPECT_EQ(state_, sym::field::field_encounter_banner_show);
        frame();
        if (f == 2) expected = pairs(2, 1);
        if (f == 4) expected = pairs(2, 3);
        EXPECT_EQ(colours_since(colours_->count() - 2), expected);
    }
    EXPECT_EQ(colours_->count(), 6u);
    EXPECT_EQ(state_, sym::field::field_encounter_banner_fade);

    // Blue rises by 15 with wrapping and green follows it.
    put8(slot(1) + 0x0A, 250);
    frame();
    EXPECT_EQ(get_bytes(slot(0) + 8, 4), (std::vector<uint8_t>{0, 15, 15, 238}));
    EXPECT_EQ(get_bytes(slot(1) + 8, 4), (std::vector<uint8_t>{0, 9, 9, 238}));

    // A second banner is refused while this one lives.
    EXPECT_EQ(call(sym::field::field_spawn_shared_object), 0u);
    EXPECT_EQ(spawn_->count(), 0u);

    // Alpha 0 on the fifteenth fade frame, hidden and ended on the sixteenth.
    for (uint32_t f = 2; f <= 15; f++) frame();
    EXPECT_EQ(get8(slot(0) + 0x0B), 0u);
    EXPECT_EQ(get8(piece(0) + 0x22), 1u);
    EXPECT_EQ(destroy_->count(), 0u);
    EXPECT_EQ(get32(sym::field::field_shared_process), kProcess);
    frame();
    EXPECT_EQ(get8(piece(0) + 0x22), 0u);
    EXPECT_EQ(get32(sym::field::field_shared_process), 0u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
    ASSERT_EQ(release_->count(), 1u);
    EXPECT_EQ(release_->call().a[0] & 0xFFFF, 274u);
    expect_foreign_untouched();
}

TEST_F(EncounterBannerTest, AdvantageBannerPiecesAndSecondColourBySide) {
    struct Case {
        uint8_t advantage;
        std::vector<Piece> pieces;
        uint32_t second_colour;
    };
    const Case cases[] = {
        {1, {{32, 64, 6}, {96, 64, 7}, {160, 64, 8}, {224, 64, 9}}, 3},
        {2, {{60, 64, 2}, {124, 64, 3}, {188, 64, 4}, {252, 8, 5}}, 27},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.advantage);
        TearDown();
        SetUp();
        put8(kProcess + 0xAF, k.advantage);
        state_ = sym::field::field_advantage_banner_start;
        frame();
        expect_pieces(k.pieces);
        EXPECT_EQ(colours_since(0), pairs(4, 0));
        EXPECT_EQ(state_, sym::field::field_advantage_banner_show);
        for (uint32_t f = 1; f <= 4; f++) frame();
        EXPECT_EQ(colours_since(4), [&] {
            auto v = pairs(4, 1);
            for (auto& p : pairs(4, k.second_colour)) v.push_back(p);
            return v;
        }());
        for (uint32_t f = 5; f <= 61; f++) frame();
        EXPECT_EQ(state_, sym::field::field_advantage_banner_fade);

        frame();
        for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(get_bytes(slot(i) + 8, 4), (std::vector<uint8_t>{0, 15, 15, 238}));
        for (uint32_t f = 2; f <= 16; f++) frame();
        EXPECT_EQ(destroy_->count(), 1u);
        EXPECT_EQ(release_->count(), 1u);
        EXPECT_EQ(get32(sym::field::field_shared_process), 0u);
    }
}

// An advantage the callers never pass: no pieces, no colours, and the
// banner ends on its first fade frame instead of holding the shared word.
TEST_F(EncounterBannerTest, AdvantageBannerWithoutASideTouchesNoObject) {
    for (uint8_t advantage : {0, 3}) {
        SCOPED_TRACE(advantage);
        TearDown();
        SetUp();
        put8(kProcess + 0xAF, advantage);
        state_ = sym::field::field_advantage_banner_start;
        for (uint32_t f = 0; f <= 62 && destroy_->count() == 0; f++) frame();
        EXPECT_EQ(sprite_->count(), 0u);
        EXPECT_EQ(colours_->count(), 0u);
        EXPECT_EQ(destroy_->count(), 1u);
        EXPECT_EQ(get32(sym::field::field_shared_process), 0u);
        expect_foreign_untouched();
    }
}

// A piece that could not be created is skipped: the colours and the fade
// reach only the pieces of the banner's own process.
TEST_F(EncounterBannerTest, PieceNotCreatedIsSkipped) {
    failing = {1};
    state_ = sym::field::field_encounter_banner_start;
    frame();
    EXPECT_EQ(sprite_->count(), 2u);
    EXPECT_EQ(colours_since(0), pairs(1, 0));
    for (uint32_t f = 1; f <= 61; f++) frame();
    EXPECT_EQ(colours_->count(), 3u);
    for (uint32_t f = 1; f <= 16; f++) frame();
    EXPECT_EQ(destroy_->count(), 1u);
    expect_foreign_untouched();
}

}  // namespace
