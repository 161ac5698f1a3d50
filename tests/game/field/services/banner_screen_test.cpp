// The full-screen banner: its states and their lengths, the tally, the two
// rectangles and sixteen tiles and the records they are made from, the white
// layer's quarter-sine fade, the tile fade, drop, slide and glow, and a
// banner whose objects could not all be created.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/kit.h"
#include "math_fakes.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace {

constexpr uint32_t kProcess = 0x80600000, kObjects = 0x80610000, kSlots = 0x80620000;
constexpr uint32_t kImageSet = 0x80630000, kImageEntries = 0x80630100;
constexpr uint32_t kStale = 0x80640000, kStaleSlot = 0x80640100;
constexpr uint32_t kList = sym::process_object_list;
constexpr uint32_t kTally = sym::player_attributes + 0x164;

class BannerScreenTest : public field_test::MathFakedTest {
protected:
    void SetUp() override {
        MathFakedTest::SetUp();
        load_registered_functions();
        fake_angle_math();
        failing.clear();
        records.clear();
        attempts_ = created_ = 0;
        rumble_ = &fake(sym::rumble_request_stop);
        sound_ = &fake(sym::sound_play);
        goto_ = &fake(sym::process_goto);
        option_ = &fake(sym::input_source_get).does([this](uint8_t*, MipsContext* c) { c->r2 = option; });
        kind_ = &fake(sym::kind_slot_spawn);
        release_ = &fake(sym::resource_release);
        gate_ = &fake(sym::resource_load_gated).does([this](uint8_t*, MipsContext* c) { c->r2 = loaded ? 1 : 0; });
        create_ = &fake(sym::object_create_counted).does([this](uint8_t*, MipsContext* c) { create(c); });
        fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            uint32_t n = 0;
            for (uint32_t o = get32(static_cast<uint32_t>(c->r4) + 0x24); o != 0; o = get32(o + 0x10)) {
                put32(kList + 4 * n++, o);
            }
            c->r2 = n;
        });
        // The image set: header 0x1234 and one entry per image index.
        put32(sym::banner_tile_image_set, kImageSet);
        put16(kImageSet, 0x1234);
        put32(kImageSet + 4, kImageEntries);
        for (uint32_t i = 0; i < 16; i++) put32(kImageEntries + 4 * i, 0xA0000000 + i);
        // The list is long and holds a stale object of another process.
        for (uint32_t i = 0; i < 40; i++) put32(kList + 4 * i, kStale);
        put32(kStale + 0x30, kStaleSlot);
        put_bytes(kStaleSlot, {0, 1, 0, 2, 0, 3, 0, 4, 10, 20, 30, 40, 50, 60, 70, 80});
        state_ = sym::field::field_banner_start;
    }

    // A created object joins the process's chain; its slot record starts as
    // a copy of the type data's first sixteen bytes.
    void create(MipsContext* c) {
        const uint32_t descriptor = static_cast<uint32_t>(c->r5), count = static_cast<uint32_t>(c->r6);
        EXPECT_EQ(static_cast<uint32_t>(c->r4), kProcess);
        EXPECT_EQ(descriptor, sym::field::field_banner_descriptor);
        const uint32_t rec = get32(descriptor + 0x0C);
        records.push_back(get_bytes(rec, 52));
        const bool fails = failing.count(attempts_++) != 0;
        c->r2 = fails ? 1 : 0;
        if (fails) return;
        const uint32_t o = kObjects + 0x40 * created_, slot = kSlots + 0x40 * created_;
        created_++;
        put32(o + 0x30, slot);
        put_bytes(slot, get_bytes(rec, 16));
        uint32_t at = kProcess + 0x24;
        while (get32(at) != 0) at = get32(at) + 0x10;
        put32(at, o);
        put8(count, get8(count) + 1);
    }
    uint32_t slot(uint32_t i) const { return kSlots + 0x40 * i; }

    // Runs the current state for one frame; follows a state change.
    void frame() {
        const size_t gotos = goto_->count();
        call(state_, {kProcess, kList});
        if (goto_->count() > gotos) {
            EXPECT_EQ(goto_->calls().back().a[0], kProcess);
            state_ = goto_->calls().back().a[1];
        }
    }
    // Runs frames until the state changes; answers the number run.
    uint32_t frames_in_state() {
        const uint32_t at = state_;
        uint32_t n = 0;
        while (state_ == at && n < 1000) {
            frame();
            n++;
        }
        return n;
    }
    void run_to(uint32_t state) {
        for (uint32_t n = 0; state_ != state && n < 1000; n++) frame();
        ASSERT_EQ(state_, state);
    }

    uint32_t option = 0;
    bool loaded = true;
    std::set<uint32_t> failing;
    std::vector<std::vector<uint8_t>> records;
    uint32_t attempts_ = 0, created_ = 0, state_ = 0;
    testkit::Fake *rumble_, *sound_, *goto_, *option_, *kind_, *release_, *gate_, *create_;
};

TEST_F(BannerScreenTest, StatesRunForTheirFramesAndEndInTheEnding) {
    put16(sym::game_state + 0x30, 3);
    struct Step {
        uint32_t state, frames;
    };
    const Step steps[] = {
        {sym::field::field_banner_start, 1},       {sym::field::field_banner_wait, 32},
        {sym::field::field_banner_build, 1},       {sym::field::field_banner_flash, 130},
        {sym::field::field_banner_show_tiles, 34}, {sym::field::field_banner_fade_tiles, 61},
        {sym::field::field_banner_drop_tiles, 7},  {sym::field::field_banner_slide_tiles, 9},
        {sym::field::field_banner_glow, 58},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.state);
        ASSERT_EQ(state_, s.state);
        EXPECT_EQ(frames_in_state(), s.frames);
    }
    EXPECT_EQ(state_, sym::field::field_banner_arm_repeat);
    EXPECT_EQ(get16(kProcess + 0xB0), 0u);
    EXPECT_EQ(get8(kProcess + 0x90), 255u);

    ASSERT_EQ(rumble_->count(), 4u);
    for (uint32_t p = 0; p < 4; p++) EXPECT_EQ(rumble_->call(p).a[0], p);
    ASSERT_EQ(sound_->count(), 2u);
    EXPECT_EQ(sound_->call(0).a[0], 15u);
    EXPECT_EQ(sound_->call(1).a[0], 130u);
    ASSERT_EQ(kind_->count(), 1u);
    EXPECT_EQ(kind_->call().a[0], 128u);
    ASSERT_EQ(release_->count(), 2u);
    EXPECT_EQ(release_->call(0).a[0], 295u);
    EXPECT_EQ(release_->call(1).a[0], 293u);
    ASSERT_EQ(gate_->count(), 1u);
    EXPECT_EQ(gate_->call().a[0], kProcess);
    EXPECT_EQ(gate_->call().a[1], 296u);
    EXPECT_EQ(get8(kProcess + 0xAA), 1u);

    // Eighteen objects: the background at screen size, the white layer faded
    // out, the first layer faded to black (its red glowing to 126), dropped 6
    // and slid 8; the second layer's second colour down to 0.
    ASSERT_EQ(created_, 18u);
    EXPECT_EQ(get_bytes(slot(0), 12), (std::vector<uint8_t>{0, 0, 0, 0, 1, 0x40, 1, 0, 0, 0, 0, 255}));
    EXPECT_EQ(get8(slot(1) + 0x0B), 0u);
    for (uint32_t i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(get16(slot(2 + i)), 32 + 32 * i + 8);
        EXPECT_EQ(get16(slot(2 + i) + 2), 96u);
        EXPECT_EQ(get_bytes(slot(2 + i) + 8, 8), (std::vector<uint8_t>{126, 0, 0, 255, 0, 0, 0, 255}));
        EXPECT_EQ(get16(slot(10 + i)), 32 + 32 * i);
        EXPECT_EQ(get16(slot(10 + i) + 2), 90u);
        EXPECT_EQ(get_bytes(slot(10 + i) + 8, 8), (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0, 255}));
    }
}

TEST_F(BannerScreenTest, ObjectsAreMadeFromTheirTypeDataRecords) {
    run_to(sym::field::field_banner_fade_tiles);
    ASSERT_EQ(records.size(), 18u);
    ASSERT_EQ(create_->count(), 18u);
    // Rectangles: x, y, width, height, colour, (4 unwritten), kind 11,
    // parameter 0, second colour 0.
    auto rect = [](std::vector<uint8_t> r) {
        r.erase(r.begin() + 0x0C, r.begin() + 0x10);
        r.resize(20);
        return r;
    };
    EXPECT_EQ(rect(records[0]), (std::vector<uint8_t>{0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 255, 0, 11, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rect(records[1]),
              (std::vector<uint8_t>{0, 0, 0, 0, 1, 0x40, 1, 0, 255, 255, 255, 0, 0, 11, 0, 0, 0, 0, 0, 0}));
    for (uint32_t i = 0; i < 16; i++) {
        SCOPED_TRACE(i);
        const std::vector<uint8_t>& r = records[2 + i];
        const uint32_t x = 32 + 32 * (i % 8), image = i < 8 ? 8 + i : i - 8;
        EXPECT_EQ(std::vector<uint8_t>(r.begin(), r.begin() + 0x14), (std::vector<uint8_t>{static_cast<uint8_t>(x >> 8),
                                                                                           static_cast<uint8_t>(x),
                                                                                           0,
                                                                                           90,
                                                                                           0,
                                                                                           32,
                                                                                           0,
                                                                                           64,
                                                                                           255,
                                                                                           255,
                                                                                           255,
                                                                                           255,
                                                                                           255,
                                                                                           255,
                                                                                           255,
                                                                                           255,
                                                                                           0,
                                                                                           102,
                                                                                           0,
                                                                                           0}));
        EXPECT_EQ(std::vector<uint8_t>(r.begin() + 0x18, r.begin() + 0x1A), (std::vector<uint8_t>{0x12, 0x34}));
        EXPECT_EQ(std::vector<uint8_t>(r.begin() + 0x1C, r.begin() + 0x20),
                  (std::vector<uint8_t>{0xA0, 0, 0, static_cast<uint8_t>(image)}));
        EXPECT_EQ(std::vector<uint8_t>(r.begin() + 0x28, r.begin() + 0x34),
                  (std::vector<uint8_t>{0, 32, 0, 64, 0, 0, 0, 0, 0, 32, 0, 64}));
    }
    // The count byte goes up with each object.
    for (uint32_t i = 0; i < 18; i++) EXPECT_EQ(create_->call(i).a[2], create_->call(i < 2 ? 0 : 2).a[2]);
}

TEST_F(BannerScreenTest, WhiteLayerRisesAsAQuarterSineAndTheLoadIsRetried) {
    run_to(sym::field::field_banner_flash);
    loaded = false;
    std::vector<uint32_t> alpha;
    while (state_ == sym::field::field_banner_flash) {
        if (get16(kProcess + 0xB0) == 60) loaded = true;
        frame();
        alpha.push_back(get8(slot(1) + 0x0B));
    }
    ASSERT_EQ(alpha.size(), 130u);
    EXPECT_EQ(alpha[0], 0u);
    EXPECT_EQ(alpha[1], 3u);
    EXPECT_EQ(alpha[64], 180u);
    EXPECT_EQ(alpha[127], 254u);
    EXPECT_EQ(alpha[128], 255u);
    for (size_t i = 1; i < alpha.size(); i++) EXPECT_GE(alpha[i], alpha[i - 1]);
    // Asked from d = 53 until it succeeds at d = 60.
    EXPECT_EQ(gate_->count(), 8u);
    EXPECT_EQ(get8(kProcess + 0xAA), 1u);
}

TEST_F(BannerScreenTest, TallyCountsOnlyWhenAllowed) {
    struct Case {
        uint16_t tally;
        uint32_t option;
        uint16_t mode;
        uint8_t gate_a, gate_b;
        uint16_t expected;
    };
    const Case cases[] = {
        {7, 0, 0, 0, 0, 8},           {7, 0, 0, 1, 1, 8},           {7, 0, 0, 1, 0, 7},
        {0xFFFF, 0, 0, 0, 0, 0xFFFF}, {0xFFFE, 0, 0, 0, 0, 0xFFFF}, {7, 2, 0, 0, 0, 7},
        {7, 1, 0, 0, 0, 8},           {7, 0, 10, 0, 0, 7},          {7, 0, 11, 0, 0, 8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.tally << " " << k.option << " " << k.mode << " " << int(k.gate_a) << " "
                                        << int(k.gate_b));
        put16(kTally, k.tally);
        option = k.option;
        put16(sym::game_state + 0x2C, k.mode);
        put8(sym::player_attributes + 0x152, k.gate_a);
        put8(sym::player_attributes + 0x153, k.gate_b);
        call(sym::field::field_banner_build, {kProcess, kList});
        EXPECT_EQ(get16(kTally), k.expected);
    }
}

TEST_F(BannerScreenTest, SlideMovesOnlyOnFramesCountedInThrees) {
    for (uint32_t counter : {6u, 7u}) {
        SCOPED_TRACE(counter);
        TearDown();
        SetUp();
        put16(sym::game_state + 0x30, counter);
        run_to(sym::field::field_banner_slide_tiles);
        run_to(sym::field::field_banner_glow);
        for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(get16(slot(2 + i)), 32 + 32 * i + (counter % 3 == 0 ? 8 : 0));
        EXPECT_EQ(get16(kProcess + 0xB0), 248u);
    }
}

TEST_F(BannerScreenTest, ObjectsAfterTheFirstRectangleIndexFromIt) {
    // Two objects of the process come before the banner's.
    put32(kProcess + 0x24, kObjects + 0x1000);
    put32(kObjects + 0x1000 + 0x10, kObjects + 0x1040);
    put32(kObjects + 0x1000 + 0x30, kSlots + 0x1000);
    put32(kObjects + 0x1040 + 0x30, kSlots + 0x1040);
    put8(kProcess + 0xAB, 2);
    run_to(sym::field::field_banner_drop_tiles);
    EXPECT_EQ(get16(slot(0) + 4), 320u);
    EXPECT_EQ(get8(slot(1) + 0x0B), 255u);
    EXPECT_EQ(get8(slot(2) + 0x08), 0u);
    EXPECT_EQ(get8(slot(10) + 0x08), 255u);
    EXPECT_EQ(get_bytes(kSlots + 0x1000, 16), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(get_bytes(kSlots + 0x1040, 16), std::vector<uint8_t>(16, 0));
}

TEST_F(BannerScreenTest, ObjectsThatCouldNotBeCreatedAreSkipped) {
    struct Case {
        const char* name;
        std::set<uint32_t> failing;
        uint32_t created;
    };
    const Case cases[] = {
        {"no white layer, no tiles", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, 1},
        {"no objects", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, 0},
        {"last five tiles", {13, 14, 15, 16, 17}, 13},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        failing = k.failing;
        put16(sym::game_state + 0x30, 3);
        run_to(sym::field::field_banner_arm_repeat);
        EXPECT_EQ(created_, k.created);
        EXPECT_EQ(get_bytes(kStaleSlot, 16),
                  (std::vector<uint8_t>{0, 1, 0, 2, 0, 3, 0, 4, 10, 20, 30, 40, 50, 60, 70, 80}));
    }
}

}  // namespace
