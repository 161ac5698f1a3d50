// Image-swap records: registration and the bounded table, the frame pattern of
// a step (choose, bind for f frames, choose again, wrap), the two sets and bind
// modes, a record whose process has no display object, and enable and select.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"

namespace {

namespace ss = sym::scene_script;

constexpr uint32_t kRecordSize = 68;
constexpr uint32_t kProcess = 0x80300000, kObject = 0x80300400;
constexpr uint32_t kPatternA = 0x80310000, kPatternB = 0x80310100;
constexpr uint32_t kMinus1 = 0xFFFFFFFF;

// Record words.
constexpr uint32_t kBindMode = 0x24, kPattern = 0x28, kSetSelect = 0x2C, kEnabled = 0x30;
constexpr uint32_t kActive = 0x34, kPosition = 0x38, kState = 0x3C, kFramesLeft = 0x40;

class ImageSwapTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        bind40 = &fake(sym::model_bind_word40);
        bind44 = &fake(sym::model_bind_word44);
        put32(kProcess + 0x24, kObject);
        put32(ss::scene_image_swap_patterns, kPatternA);
        put32(ss::scene_image_swap_patterns + 4, kPatternB);
        // Pattern 0: state 0 for 2 frames, state 1 for 1 frame.
        put_pattern(kPatternA, {{0, 2}, {1, 1}});
        // Pattern 1: state 1 for 0 frames (shown for ever).
        put_pattern(kPatternB, {{1, 0}});
        call(ss::scene_image_swap_reset);
    }

    void put_pattern(uint32_t at, std::vector<std::pair<int32_t, int32_t>> entries) {
        for (auto [state, frames] : entries) {
            put32(at, static_cast<uint32_t>(state));
            put32(at + 4, static_cast<uint32_t>(frames));
            at += 8;
        }
        put32(at, kMinus1);
        put32(at + 4, 0);
    }

    // Images: set 0 (10, 100) and (11, 101); set 1 (12, 102) and (13, 103).
    uint32_t add(uint32_t mode, uint32_t pattern, uint32_t set) {
        return call(ss::scene_image_swap_register, {kProcess, 10, 100, 11, 101, 12, 102, 13, 103, mode, pattern, set});
    }
    static uint32_t rec(uint32_t n) { return ss::scene_image_swaps + kRecordSize * (n - 1); }
    void step(uint32_t n) { call(ss::scene_image_swap_step, {n}); }

    // Every bind of either routine so far, as (routine, process, id, entry).
    std::vector<std::vector<uint32_t>> binds() const {
        std::vector<std::vector<uint32_t>> out;
        for (const testkit::Fake* f : {bind40, bind44})
            for (size_t i = 0; i < f->count(); i++)
                out.push_back({f == bind40 ? 40u : 44u, f->call(i).a[0], f->call(i).a[1], f->call(i).a[2]});
        return out;
    }

    testkit::Fake* bind40 = nullptr;
    testkit::Fake* bind44 = nullptr;
};

TEST_F(ImageSwapTest, ResetEmptiesTheTableWithMinusOneForPatternAndState) {
    for (uint32_t a = ss::scene_image_swaps; a < rec(11); a += 4) put32(a, 0x5A5A5A5A);
    put32(ss::scene_image_swap_count, 7);
    call(ss::scene_image_swap_reset);
    EXPECT_EQ(get32(ss::scene_image_swap_count), 0u);
    for (uint32_t n = 1; n <= 10; n++)
        for (uint32_t o = 0; o < kRecordSize; o += 4)
            EXPECT_EQ(get32(rec(n) + o), (o == kPattern || o == kState) ? kMinus1 : 0u) << n << " +" << o;
}

TEST_F(ImageSwapTest, RegisterAppendsAnEnabledRecordAndAnswersItsNumber) {
    EXPECT_EQ(add(1, 0, 0), 1u);
    EXPECT_EQ(add(2, 1, 5), 2u);
    EXPECT_EQ(get32(ss::scene_image_swap_count), 2u);
    const uint32_t r = rec(2);
    const std::vector<uint32_t> want = {kProcess, 10, 100, 11, 101, 12, 102, 13, 103, 2, 1, 5, 1, 0, 0, kMinus1, 0};
    for (uint32_t i = 0; i < want.size(); i++) EXPECT_EQ(get32(r + 4 * i), want[i]) << "word " << i;
}

// Past the tenth record the count goes on as the game's does, but nothing is
// written beyond the table.
TEST_F(ImageSwapTest, RegistrationsPastTheTenthWriteNothing) {
    for (uint32_t n = 1; n <= 10; n++) ASSERT_EQ(add(1, 0, 0), n);
    const auto before = snapshot();
    EXPECT_EQ(add(1, 0, 0), 11u);
    expect_only_changed(before, {{ss::scene_image_swap_count, ss::scene_image_swap_count + 4}});
    EXPECT_EQ(get32(ss::scene_image_swap_count), 11u);
}

// Each entry with f frames: one choosing frame, then f binding frames; the end
// of the list wraps to entry 0.
TEST_F(ImageSwapTest, StepFollowsThePatternAndWraps) {
    add(1, 0, 0);
    std::vector<int32_t> shown;  // per frame: the state bound, or -1 for none
    for (int frame = 0; frame < 9; frame++) {
        const size_t before = bind40->count();
        step(1);
        shown.push_back(bind40->count() == before ? -1 : static_cast<int32_t>(bind40->call(before).a[1]) - 10);
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{-1, 0, 0, -1, 1, -1, 0, 0, -1}));
    EXPECT_EQ(get32(rec(1) + kPosition), 2u);  // entry 0 taken again after the wrap, then entry 1
    EXPECT_TRUE(bind44->count() == 0);
    EXPECT_EQ(bind40->call(0).a[0], kProcess);
    EXPECT_EQ(bind40->call(0).a[2], 100u);
}

TEST_F(ImageSwapTest, BindModeAndSetChooseRoutineAndImages) {
    struct Case {
        uint32_t mode, set;
        std::vector<std::vector<uint32_t>> want;  // the bind of state 0
    };
    const Case cases[] = {
        {1, 0, {{40, kProcess, 10, 100}}},
        {2, 0, {{44, kProcess, 10, 100}}},
        {2, 3, {{44, kProcess, 12, 102}}},
        {1, 1, {{40, kProcess, 12, 102}}},
        {3, 0, {}},  // no routine: nothing is bound, the pattern still runs
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        add(c.mode, 0, c.set);
        step(1);
        step(1);
        EXPECT_EQ(binds(), c.want) << c.mode << "/" << c.set;
        EXPECT_EQ(get32(rec(1) + kFramesLeft), 1u);
    }
}

TEST_F(ImageSwapTest, AnEntryOfZeroFramesIsShownForEver) {
    add(2, 1, 1);
    for (int i = 0; i < 6; i++) step(1);
    ASSERT_EQ(bind44->count(), 5u);
    for (size_t i = 0; i < 5; i++) EXPECT_EQ(bind44->call(i).a[1], 13u);
    EXPECT_EQ(get32(rec(1) + kFramesLeft), static_cast<uint32_t>(-5));
    EXPECT_EQ(get32(rec(1) + kActive), 1u);
}

TEST_F(ImageSwapTest, WithoutADisplayObjectOnlyTheChoiceAdvances) {
    add(1, 0, 0);
    put32(kProcess + 0x24, 0);
    step(1);
    EXPECT_EQ(get32(rec(1) + kActive), 1u);
    EXPECT_EQ(get32(rec(1) + kFramesLeft), 2u);
    EXPECT_EQ(get32(rec(1) + kPosition), 1u);
    const auto before = snapshot();
    step(1);
    step(1);
    expect_only_changed(before, {});
    EXPECT_EQ(bind40->count(), 0u);
}

TEST_F(ImageSwapTest, ADisabledRecordIsNotStepped) {
    add(1, 0, 0);
    put32(rec(1) + kEnabled, 0);
    const auto before = snapshot();
    step(1);
    expect_only_changed(before, {});
}

TEST_F(ImageSwapTest, EnableZeroFreezesOnTheStateZeroImageOfTheSet) {
    add(2, 0, 1);
    step(1);
    call(ss::scene_image_swap_enable, {1, 0});
    EXPECT_EQ(get32(rec(1) + kEnabled), 0u);
    EXPECT_EQ(binds(), (std::vector<std::vector<uint32_t>>{{44, kProcess, 12, 102}}));
    step(1);
    EXPECT_EQ(bind44->count(), 1u);
    call(ss::scene_image_swap_enable, {1, 1});
    EXPECT_EQ(get32(rec(1) + kEnabled), 1u);
    EXPECT_EQ(bind44->count(), 1u);
}

TEST_F(ImageSwapTest, SelectSwitchesTheSetAndShowsItsStateZeroImage) {
    add(1, 0, 0);
    call(ss::scene_image_swap_select, {1, 1});
    EXPECT_EQ(get32(rec(1) + kSetSelect), 1u);
    call(ss::scene_image_swap_select, {1, 0});
    EXPECT_EQ(get32(rec(1) + kSetSelect), 0u);
    EXPECT_EQ(binds(), (std::vector<std::vector<uint32_t>>{{40, kProcess, 12, 102}, {40, kProcess, 10, 100}}));
}

TEST_F(ImageSwapTest, EnableAndSelectWithoutADisplayObjectChangeNothing) {
    add(1, 0, 0);
    put32(rec(1) + kEnabled, 0);
    put32(kProcess + 0x24, 0);
    const auto before = snapshot();
    call(ss::scene_image_swap_enable, {1, 1});
    call(ss::scene_image_swap_enable, {1, 0});
    call(ss::scene_image_swap_select, {1, 1});
    expect_only_changed(before, {});
    EXPECT_TRUE(binds().empty());
}

// Numbers outside 1 to 10 name no record: nothing is read or written.
TEST_F(ImageSwapTest, RecordNumbersOutsideTheTableAreRefused) {
    for (uint32_t n = 1; n <= 10; n++) add(1, 0, 0);
    // Words just past the table and just before it that a record 0 or 11 would use.
    for (uint32_t o = 0; o < kRecordSize; o += 4) {
        put32(rec(11) + o, 1);
        put32(rec(0) + o, 1);
    }
    put32(rec(11), kProcess);
    put32(rec(0), kProcess);
    const auto before = snapshot();
    for (uint32_t n : {0u, 11u, 0x80000000u}) {
        step(n);
        call(ss::scene_image_swap_enable, {n, 0});
        call(ss::scene_image_swap_select, {n, 1});
    }
    expect_only_changed(before, {});
    EXPECT_TRUE(binds().empty());
}

}  // namespace
