// The scene fades: both starters for every style, and the special fades'
// processes with their marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "object_api_fixture.h"

namespace {

using object_api_test::ObjectApiTest;

constexpr uint32_t kManager = 0x80300000;
constexpr uint32_t kFadeIn = sym::game_state + 0x165;
constexpr uint32_t kFadeOut = sym::game_state + 0x166;
constexpr uint32_t kBusy = sym::game_state + 0x164;
constexpr uint32_t kFadeMode = sym::game_state + 0x15D;

class SceneFadeTest : public ObjectApiTest {
protected:
    void SetUp() override {
        ObjectApiTest::SetUp();
        for (uint32_t i = 0; i < 5; i++) {
            put32(sym::special_fade_a_descriptor + 4 * i, 0xA0 + i);
            put32(sym::special_fade_b_descriptor + 4 * i, 0xB0 + i);
            put32(sym::special_fade_c_descriptor + 4 * i, 0xC0 + i);
        }
    }
    // process_spawn handing out fresh processes, 0 for the calls in `fail`.
    testkit::Fake& spawner(std::vector<size_t> fail = {}) {
        auto& spawn = fake(sym::process_spawn).records_stack(3);
        spawn.does([this, fail, &spawn](uint8_t*, MipsContext* c) {
            const size_t n = spawn.count() - 1;
            const bool fails = std::find(fail.begin(), fail.end(), n) != fail.end();
            c->r2 = fails ? 0 : sext32(0x80400000 + 0x200 * static_cast<uint32_t>(n));
        });
        return spawn;
    }
    static uint32_t spawned(size_t n) { return 0x80400000 + 0x200 * static_cast<uint32_t>(n); }
};

TEST_F(SceneFadeTest, StartersByStyle) {
    struct Case {
        bool out;
        uint32_t style;
        uint32_t result;
        int draw_mode;  // -1: unchanged
        int colour;     // fade_start's colour, -1: no colour fade
        uint32_t special;
    };
    const Case cases[] = {
        {true, 0, 0, 0, -1, 0},
        {true, 1, 1, 0, 0, 0},
        {true, 2, 1, 0, 255, 0},
        {true, 3, 1, 0, -1, sym::special_fade_five},
        {true, 4, 1, 0, -1, sym::special_fade_pair_b},
        {true, 5, 1, 0, -1, sym::special_fade_pair_c},
        {true, 6, 0, 2, -1, 0},
        {true, 7, 0, -1, -1, 0},
        {true, 200, 0, -1, -1, 0},
        {false, 0, 0, 0, -1, 0},
        {false, 1, 1, 2, 0, 0},
        {false, 2, 1, 2, 255, 0},
        {false, 3, 1, 0, -1, sym::special_fade_five},
        {false, 4, 1, 0, -1, sym::special_fade_pair_b},
        {false, 5, 1, 0, -1, sym::special_fade_pair_c},
        {false, 6, 0, 2, -1, 0},
        {false, 7, 0, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.out ? "out" : "in") << " style " << c.style);
        reset();
        auto& fade = fake(sym::fade_start).records_stack(4);
        auto& reset_fade = fake(sym::fade_reset);
        testkit::Fake* specials[] = {&fake(sym::special_fade_five).returns(0), &fake(sym::special_fade_pair_b),
                                     &fake(sym::special_fade_pair_c)};
        put8(c.out ? kFadeOut : kFadeIn, static_cast<uint8_t>(c.style));
        put8(c.out ? kFadeIn : kFadeOut, 1);
        put16(sym::frame_hold_word, 7);
        put8(kBusy, 1);
        put8(kFadeMode, 0x81);
        const auto before = snapshot();
        EXPECT_EQ(call(c.out ? sym::func_8012FD1C_10284EC : sym::func_8012FBC4_1028394, {kManager}), c.result);
        EXPECT_EQ(get16(sym::frame_hold_word), c.draw_mode < 0 ? 7u : static_cast<uint32_t>(c.draw_mode));
        if (c.colour >= 0) {
            ASSERT_EQ(fade.count(), 1u);
            const auto& f = fade.call();
            const uint32_t col = static_cast<uint32_t>(c.colour);
            EXPECT_EQ(f.a[0], kManager);
            EXPECT_EQ(f.a[1], col);
            EXPECT_EQ(f.a[2], col);
            EXPECT_EQ(f.a[3], col);
            EXPECT_EQ(f.stack, (std::vector<uint32_t>{15, 0, c.out ? 1u : 2u, 0}));
            EXPECT_EQ(get8(kBusy), 0u) << "the fade process sets it again";
            EXPECT_EQ(get8(kFadeMode), c.out ? 0u : 0x81u);
            EXPECT_EQ(reset_fade.count(), c.out ? 0u : 1u);
        } else {
            EXPECT_EQ(fade.count(), 0u);
            EXPECT_EQ(reset_fade.count(), 0u);
            expect_only_changed(before, {{sym::frame_hold_word, sym::frame_hold_word + 2}});
        }
        for (testkit::Fake* s : specials) {
            EXPECT_EQ(s->count(), s->vram() == c.special ? 1u : 0u);
            if (s->count() == 1) {
                EXPECT_EQ(s->call().a[0], kManager);
                EXPECT_EQ(s->call().a[1], c.out ? 1u : 0u);
            }
        }
    }
}

TEST_F(SceneFadeTest, FadeAMarksFiveProcessesWithDirectionAndIndex) {
    for (uint32_t direction : {0u, 1u}) {
        SCOPED_TRACE(direction);
        reset();
        auto& spawn = spawner({2});
        EXPECT_EQ(call(sym::special_fade_five, {kManager, direction}), spawned(4));
        ASSERT_EQ(spawn.count(), 5u);
        for (size_t i = 0; i < 5; i++) {
            EXPECT_EQ(spawn.call(i).a[0], kManager);
            EXPECT_EQ(spawn.call(i).a[1], 0xA0u);
            EXPECT_EQ(spawn.call(i).a[3], 0xA2u);
            EXPECT_EQ(spawn.call(i).stack, (std::vector<uint32_t>{0xA3, 0xA4, 3}));
            if (i == 2) continue;  // that spawn failed and is skipped
            EXPECT_EQ(get16(spawned(i) + 0x92), direction == 0 ? 1u : 0u);
            EXPECT_EQ(get16(spawned(i) + 0x98), i);
        }
    }
    // The fifth spawn failing gives 0.
    reset();
    spawner({4});
    EXPECT_EQ(call(sym::special_fade_five, {kManager, 1}), 0u);
}

TEST_F(SceneFadeTest, FadesBAndCMarkTheirPair) {
    struct Case {
        uint32_t fn, descriptor_word, direction;
    };
    for (const Case c : {Case{sym::special_fade_pair_b, 0xB0, 0}, Case{sym::special_fade_pair_b, 0xB0, 1},
                         Case{sym::special_fade_pair_c, 0xC0, 0}, Case{sym::special_fade_pair_c, 0xC0, 1}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.descriptor_word << " direction " << c.direction);
        reset();
        auto& spawn = spawner();
        EXPECT_EQ(call(c.fn, {kManager, c.direction}), spawned(1));
        ASSERT_EQ(spawn.count(), 2u);
        EXPECT_EQ(spawn.call(1).a[1], c.descriptor_word);
        EXPECT_EQ(spawn.call(1).stack, (std::vector<uint32_t>{c.descriptor_word + 3, c.descriptor_word + 4, 3}));
        EXPECT_EQ(get8(spawned(0) + 0x90), c.direction);
        EXPECT_EQ(get8(spawned(1) + 0x90), 2u);
    }
    // A failed first spawn still creates the second; a failed second gives 0.
    reset();
    auto& spawn = spawner({0});
    EXPECT_EQ(call(sym::special_fade_pair_c, {kManager, 1}), spawned(1));
    EXPECT_EQ(spawn.count(), 2u);
    reset();
    spawner({1});
    EXPECT_EQ(call(sym::special_fade_pair_b, {kManager, 1}), 0u);
    EXPECT_EQ(get8(spawned(0) + 0x90), 1u);
}

TEST_F(SceneFadeTest, OtherDirectionsCreateNothing) {
    for (uint32_t fn : {sym::special_fade_five, sym::special_fade_pair_b, sym::special_fade_pair_c}) {
        auto& spawn = spawner();
        EXPECT_EQ(call(fn, {kManager, 2}), 0u);
        EXPECT_EQ(spawn.count(), 0u);
    }
}

}  // namespace
