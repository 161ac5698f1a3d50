// Win-loss tally: the image blocks of the six elements, the timeline of the
// row (label, icon, pause, emblem, bars of ten, pips of one) for counts with
// and without bars, the flash levels, the end at phase 14, and a row whose
// images cannot all be created.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kProcess = 0x80302000;
constexpr uint32_t kBankRecord = 0x80303000, kHeader = 0x80303100, kImages = 0x80303200;
constexpr uint32_t kObjects = 0x80310000;  // 0x100 apart; slot record at +0x80
constexpr uint32_t kPhase = sym::game_state + 0x1031;
constexpr uint32_t kCounts = sym::battle_series_block;  // won, then lost
constexpr uint32_t kStale = 0x80340000;                 // an object the process does not have

uint32_t image(uint32_t n) { return 0x80500000 + 0x100 * n; }

struct Created {
    int frame;
    int16_t x, y;
    uint16_t w, h;
    std::vector<uint8_t> colours;  // +0x08..+0x0F
    uint16_t flags, resource;
    uint32_t image;
    std::vector<uint16_t> sizes;  // +0x28, +0x2A, +0x2C, +0x2E, +0x30, +0x32
};

class WinlossTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(sym::model_table + 4 * 523, kBankRecord);
        put32(kBankRecord, kHeader);
        put32(kBankRecord + 4, kImages);
        put16(kHeader, 0x4321);
        for (uint32_t n = 0; n < 12; n++) put32(kImages + 4 * n, image(n));
        put8(kPhase, 5);
        put32(kStale + 0x30, kStale + 0x80);
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = static_cast<float>(std::sin(static_cast<int32_t>(c->r4 & 0x1FFF) * 2.0 * M_PI / 8192.0));
        });
        create_ = &fake(sym::object_create_counted).does([this](uint8_t*, MipsContext* c) {
            const uint32_t b = get32(sym::ui_object_descriptor + 0x0C);
            std::vector<uint16_t> sizes;
            for (uint32_t o = 0x28; o <= 0x32; o += 2) sizes.push_back(get16(b + o));
            created_.push_back({frame_, static_cast<int16_t>(get16(b)), static_cast<int16_t>(get16(b + 2)),
                                get16(b + 4), get16(b + 6), get_bytes(b + 8, 8), get16(b + 0x10), get16(b + 0x18),
                                get32(b + 0x1C), sizes});
            if (fail_.count(static_cast<int>(created_.size()) - 1)) {
                c->r2 = 1;
                return;
            }
            const uint32_t o = kObjects + 0x100 * objects_;
            objects_++;
            put32(o + 0x10, 0);
            put32(o + 0x30, o + 0x80);
            for (uint32_t i = 0; i < 60; i++) put8(o + 0x80 + i, get8(b + i));
            uint32_t at = static_cast<uint32_t>(c->r4) + 0x24;
            while (get32(at) != 0) at = get32(at) + 0x10;
            put32(at, o);
            const uint32_t count = static_cast<uint32_t>(c->r6);
            put8(count, get8(count) + 1);
            c->r2 = 0;
        });
        list_ = &fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            c->r2 = fill_list(static_cast<uint32_t>(c->r4));
        });
        fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + 0x1C, static_cast<uint32_t>(c->r5));
        });
        destroy_ = &fake(sym::process_destroy);
    }

    uint32_t fill_list(uint32_t process) {
        uint32_t n = 0;
        for (uint32_t o = get32(process + 0x24); o != 0; o = get32(o + 0x10))
            put32(sym::process_object_list + 4 * n++, o);
        return n;
    }

    // The process as the results handler leaves it, after its first state
    // (the label, listed, frame 0, the label's flash next).
    void start(uint8_t side, uint8_t count) {
        put8(kProcess + 0xA8, side);
        put8(kCounts + (side != 0 ? 1 : 0), count);
        frame_ = 1;
        for (uint32_t i = 0; i < 64; i++) put32(sym::process_object_list + 4 * i, kStale);
        GameTest::call(sym::battle_core::marker_image_create, {kProcess, 50, 80, side, 8, kCounter, 0});
        put16(kProcess + 0xB0, 0);
        put32(kProcess + 0x1C, sym::battle_core::marker_label_update);
    }
    // One frame of the process loop.
    void frame() {
        frame_++;
        fill_list(kProcess);
        args({kProcess, sym::process_object_list});
        run_at(get32(kProcess + 0x1C));
    }
    void run_until_waiting(int limit = 400) {
        while (get32(kProcess + 0x1C) != sym::battle_core::winloss_wait_end && frame_ < limit) frame();
    }
    std::vector<const Created*> of_image(uint32_t n) const {
        std::vector<const Created*> out;
        for (const auto& c : created_)
            if (c.image == image(n)) out.push_back(&c);
        return out;
    }
    uint8_t flash(uint32_t object) { return get8(kObjects + 0x100 * object + 0x80 + 0x0C); }

    static constexpr uint32_t kCounter = 0x80303800;
    int frame_ = 0;
    uint32_t objects_ = 0;
    std::set<int> fail_;
    std::vector<Created> created_;
    testkit::Fake *create_ = nullptr, *list_ = nullptr, *destroy_ = nullptr;
};

TEST_F(WinlossTest, ImageBlocks) {
    struct Case {
        uint32_t side, image, n;
        int16_t x, y;
        uint16_t w, h;
        std::vector<uint8_t> rgb;
    };
    const Case cases[] = {
        {0, 0, 0, 128, 80, 32, 24, {160, 0, 0}},    {1, 0, 0, 128, 80, 32, 24, {0, 0, 255}},
        {0, 1, 0, 130, 80, 32, 24, {160, 0, 0}},    {1, 1, 0, 130, 80, 32, 24, {0, 0, 255}},
        {1, 8, 0, 50, 86, 56, 16, {255, 255, 0}},   {1, 9, 0, 108, 86, 16, 16, {255, 160, 0}},
        {0, 10, 8, 260, 80, 16, 16, {0, 160, 160}}, {1, 11, 8, 244, 94, 8, 8, {255, 255, 0}},
    };
    for (const auto& c : cases) {
        created_.clear();
        EXPECT_EQ(
            GameTest::call(sym::battle_core::marker_image_create, {kProcess, 50, 80, c.side, c.image, kCounter, c.n}),
            0u);
        ASSERT_EQ(created_.size(), 1u);
        const Created& b = created_[0];
        SCOPED_TRACE(c.image);
        EXPECT_EQ(b.x, c.x);
        EXPECT_EQ(b.y, c.y);
        EXPECT_EQ(b.w, c.w);
        EXPECT_EQ(b.h, c.h);
        std::vector<uint8_t> colours = c.rgb;
        colours.insert(colours.end(), {255, 0, 0, 0, 255});
        EXPECT_EQ(b.colours, colours);
        EXPECT_EQ(b.flags, 0x66);
        EXPECT_EQ(b.resource, 0x4321);
        EXPECT_EQ(b.image, image(c.image));
        EXPECT_EQ(b.sizes, (std::vector<uint16_t>{c.w, c.h, 0, 0, c.w, c.h}));
        EXPECT_EQ(create_->calls().back().a[1], sym::ui_object_descriptor);
        EXPECT_EQ(create_->calls().back().a[2], kCounter);
    }
    // A sprite that cannot be made answers 1.
    created_.clear();
    fail_ = {0};
    EXPECT_EQ(GameTest::call(sym::battle_core::marker_image_create, {kProcess, 50, 80, 0, 8, kCounter, 0}), 1u);
}

TEST_F(WinlossTest, NinetyNineShowsNineBarsAndNinePips) {
    start(0, 99);
    run_until_waiting();
    ASSERT_EQ(get32(kProcess + 0x1C), sym::battle_core::winloss_wait_end);
    const auto icon = of_image(9), emblem = of_image(0), bars = of_image(10), pips = of_image(11);
    ASSERT_EQ(icon.size(), 1u);
    EXPECT_EQ(icon[0]->frame, 10);
    ASSERT_EQ(emblem.size(), 1u);
    EXPECT_EQ(emblem[0]->frame, 29);
    EXPECT_EQ(emblem[0]->x, 128);
    EXPECT_EQ(of_image(1).size(), 0u);
    ASSERT_EQ(bars.size(), 9u);
    ASSERT_EQ(pips.size(), 9u);
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(bars[i]->x, 164 + 12 * i);
        EXPECT_EQ(bars[i]->frame, 38);
        EXPECT_EQ(pips[i]->x, 164 + 10 * i);
        EXPECT_EQ(pips[i]->y, 94);
        EXPECT_EQ(pips[i]->frame, 47 + 5 * i);  // the bars flash 8 frames, each pip 4
    }
    EXPECT_EQ(get8(kProcess + 0x90), 9);
    EXPECT_EQ(get8(kProcess + 0xAB), 21);

    // The row stays until the results are over.
    for (uint8_t phase : {5, 13, 15}) {
        put8(kPhase, phase);
        frame();
    }
    EXPECT_EQ(destroy_->count(), 0u);
    put8(kPhase, 14);
    frame();
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
}

TEST_F(WinlossTest, CountsWithoutBarsOrWithoutPips) {
    struct Case {
        uint8_t side, count;
        size_t bars, pips;
        int waiting_frame;  // frame counter left at the end
    };
    const Case cases[] = {{1, 7, 0, 7, 0}, {0, 1, 0, 1, 0}, {0, 20, 2, 0, 8}, {1, 10, 1, 0, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.count));
        created_.clear();
        objects_ = 0;
        for (uint32_t o = 0x24; o < 0xB4; o += 4) put32(kProcess + o, 0);
        start(c.side, c.count);
        put8(kCounts + (c.side != 0 ? 0 : 1), 55);  // the other count is not shown
        run_until_waiting();
        ASSERT_EQ(get32(kProcess + 0x1C), sym::battle_core::winloss_wait_end);
        EXPECT_EQ(of_image(10).size(), c.bars);
        const auto pips = of_image(11);
        ASSERT_EQ(pips.size(), c.pips);
        for (size_t i = 0; i < pips.size(); i++) EXPECT_EQ(pips[i]->frame, 38 + 5 * static_cast<int>(i));
        EXPECT_EQ(get16(kProcess + 0xB0), c.waiting_frame);
        const auto emblem = of_image(c.side);
        ASSERT_EQ(emblem.size(), 1u);
        EXPECT_EQ(emblem[0]->x, c.side ? 130 : 128);
        EXPECT_EQ(emblem[0]->colours[2], 255 * c.side);
    }
}

TEST_F(WinlossTest, FlashRisesAndIsCleared) {
    start(0, 3);
    std::vector<uint8_t> label;
    for (int i = 0; i < 9; i++) {
        frame();
        label.push_back(flash(0));
    }
    const auto level = [](int c) {
        return static_cast<uint8_t>(std::fabs(static_cast<float>(std::sin(c * 0x200 * 2.0 * M_PI / 8192.0))) * 255.0f);
    };
    for (int c = 0; c < 8; c++) EXPECT_EQ(label[c], level(c)) << c;
    EXPECT_EQ(label[4], 255);
    EXPECT_EQ(label[8], 0);
    EXPECT_EQ(get8(kObjects + 0x80 + 0x0D), 0);
    EXPECT_EQ(get8(kObjects + 0x80 + 0x0E), 0);

    // A pip flashes over four frames with the faster step.
    run_until_waiting();
    ASSERT_EQ(of_image(11).size(), 3u);
    EXPECT_EQ(flash(5), 0);
}

TEST_F(WinlossTest, ImagesThatCannotBeCreatedAreLeftOut) {
    // The label, the icon, the emblem and every pip fail; a stale list entry
    // must never be flashed.
    fail_ = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    start(0, 4);
    run_until_waiting();
    ASSERT_EQ(get32(kProcess + 0x1C), sym::battle_core::winloss_wait_end);
    EXPECT_EQ(of_image(11).size(), 4u);
    EXPECT_EQ(get8(kProcess + 0x90), 4);
    EXPECT_EQ(get_bytes(kStale + 0x80, 16), std::vector<uint8_t>(16, 0));

    // Bars of a count of 25 with the bars failing: only the objects made are flashed.
    created_.clear();
    objects_ = 0;
    for (uint32_t o = 0x24; o < 0xB4; o += 4) put32(kProcess + o, 0);
    fail_ = {3, 4};
    start(0, 25);
    run_until_waiting();
    EXPECT_EQ(of_image(10).size(), 2u);
    EXPECT_EQ(of_image(11).size(), 5u);
    EXPECT_EQ(get8(kProcess + 0xAB), 8);
    EXPECT_EQ(get_bytes(kStale + 0x80, 16), std::vector<uint8_t>(16, 0));
}

}  // namespace
