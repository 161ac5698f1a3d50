// The boot logo screen: the logos' timeline frame by frame, START ignored for
// the first 20 frames and then skipping ahead phase by phase, the images'
// display-list commands, and the list kept inside its buffer.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/logo.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

class LogoTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80300000;
    static constexpr uint32_t kBuffer = 0x80310000;  // 376 bytes

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(sym::logo::logo_dl_buffer, kBuffer);
        fresh_screen();
        expanded_ = &fake(sym::memory_is_expanded).returns(0);
        sound_ = &fake(sym::sound_play);
        frame_time_ = &fake(sym::set_frame_time_target);
        replace_ = &fake(sym::process_replace);
    }

    // The state words as the set-up leaves them (the visible words as the
    // file holds them: 0 here).
    void fresh_screen() {
        for (uint32_t a = sym::logo::logo_done; a <= sym::logo::logo_c_shown; a += 4) put32(a, 0);
        put32(sym::logo::logo_input_lock, 20);
    }

    // The images drawn in one frame, by name, with their alphas.
    using Drawn = std::map<std::string, uint32_t>;
    void watch_draws() {
        fake(sym::logo::logo_draw_image).does([this](uint8_t*, MipsContext* c) {
            const uint32_t t = static_cast<uint32_t>(c->r4);
            const char* name = t == sym::logo::logo_first_textures    ? "first"
                               : t == sym::logo::logo_second_textures ? "second"
                                                                      : "between";
            drawn_[name] = static_cast<uint32_t>(c->r7);
        });
    }
    Drawn frame(uint16_t pressed = 0) {
        put16(sym::pad_record + 4, pressed);
        drawn_.clear();
        call(sym::logo::logo_screen_frame, {kProcess, 0});
        return drawn_;
    }
    // Runs frames without START until the screen ends; answers the frame
    // count from the first frame.
    int run_to_end(int first_frame) {
        for (int n = first_frame; n < 2000; n++) {
            frame();
            if (replace_->count() != 0) return n;
        }
        return -1;
    }

    testkit::Fake *expanded_, *sound_, *frame_time_, *replace_;
    Drawn drawn_;
};

TEST_F(LogoTest, TimelineWithoutStart) {
    watch_draws();
    std::map<int, Drawn> seen;
    int n = 1;
    for (; n <= 417 && replace_->count() == 0; n++) seen[n] = frame();
    EXPECT_EQ(n - 1, 417) << "the screen ends in frame 417";
    const std::map<int, Drawn> expected = {
        {1, {{"first", 12}}},
        {20, {{"first", 240}}},
        {21, {{"first", 255}}},
        {22, {{"first", 255}, {"between", 255}}},
        {190, {{"first", 255}, {"between", 255}}},
        {191, {{"first", 246}, {"between", 255}}},
        {217, {{"first", 12}, {"between", 255}}},
        {218, {{"first", 0}, {"between", 255}, {"second", 3}}},
        {219, {{"between", 255}, {"second", 6}}},
        {297, {{"between", 255}, {"second", 240}}},
        {298, {{"between", 255}, {"second", 255}}},
        {299, {{"second", 255}}},
        {395, {{"second", 255}}},
        {396, {{"second", 243}}},
        {416, {{"second", 0}}},
    };
    for (const auto& [f, d] : expected) EXPECT_EQ(seen[f], d) << "frame " << f;
    EXPECT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], 1u);
    EXPECT_EQ(get8(sym::logo::logo_done), 1u);
    ASSERT_EQ(frame_time_->count(), 1u);
    EXPECT_EQ(frame_time_->call().a[0], 2u);
    EXPECT_EQ(replace_->call().a[0], kProcess);
    EXPECT_EQ(replace_->call().a[1], sym::logo_successor_descriptor);
}

TEST_F(LogoTest, StartIsIgnoredForTwentyFramesThenSkipsTheFirstLogo) {
    watch_draws();
    for (int n = 1; n <= 20; n++) {
        const Drawn d = frame(0x1000);  // held all along
        ASSERT_EQ(d, (Drawn{{"first", 12u * n > 240 ? 255u : 12u * n}})) << n;
    }
    EXPECT_EQ(get32(sym::logo::logo_input_lock), 0u);
    // Frame 21: the first logo goes at once, the second holds at 255; the
    // between-logos image is never shown.
    EXPECT_EQ(frame(0x1000), (Drawn{{"second", 255}}));
    for (int n = 22; n <= 117; n++) ASSERT_EQ(frame(), (Drawn{{"second", 255}})) << n;
    EXPECT_EQ(frame(), (Drawn{{"second", 243}}));
    EXPECT_EQ(run_to_end(119), 139);
}

TEST_F(LogoTest, StartSkipsAheadPhaseByPhase) {
    watch_draws();
    struct Case {
        const char* what;
        int press_at;            // the frame START is pressed in
        Drawn after;             // drawn in that frame
        int hold_frames_at_255;  // the second logo's frames at 255 from then on, that frame included
    };
    const Case cases[] = {
        // The between-logos image goes in the same frame: the hold clears it.
        {"first logo's hold", 100, {{"second", 255}}, 97},     {"first logo's fade out", 200, {{"second", 255}}, 97},
        {"second logo's fade in", 250, {{"second", 255}}, 97}, {"second logo's hold", 320, {{"second", 243}}, 0},
        {"second logo's fade out", 400, {{"second", 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_screen();
        for (int n = 1; n < c.press_at; n++) frame();
        Drawn before = drawn_;
        const Drawn d = frame(0x1000);
        if (std::string(c.what) == "second logo's fade out") {
            // Nothing changes: the fade goes on by 12.
            EXPECT_EQ(d.at("second"), before.at("second") - 12);
            continue;
        }
        EXPECT_EQ(d, c.after);
        int at_255 = d.count("second") && d.at("second") == 255 ? 1 : 0;
        for (int n = 0; n < 200; n++) {
            const Drawn next = frame();
            if (!(next.count("second") && next.at("second") == 255)) break;
            at_255++;
        }
        EXPECT_EQ(at_255, c.hold_frames_at_255);
    }
}

TEST_F(LogoTest, SecondStateOutsideItsCasesDoesNothing) {
    watch_draws();
    put32(sym::logo::logo_a_phase, 3);
    put32(sym::logo::logo_b_phase, 5);
    put32(sym::logo::logo_b_shown, 1);
    put8(sym::logo::logo_b_alpha, 77);
    for (int n = 0; n < 500; n++) frame();
    EXPECT_EQ(replace_->count(), 0u);
    EXPECT_EQ(drawn_, (Drawn{{"second", 77}}));
}

// Descriptors and placements of a small image at fixed addresses.
class DrawImageTest : public LogoTest {
protected:
    static constexpr uint32_t kTextures = 0x80320000, kPalette = 0x80321000, kPlacements = 0x80322000;

    void texture(uint32_t i, uint16_t w, uint16_t h, uint32_t texels) {
        put16(kTextures + 12 * i, w);
        put16(kTextures + 12 * i + 2, h);
        put32(kTextures + 12 * i + 8, texels);
    }
    void placement(uint32_t i, uint8_t flags, uint8_t w, uint8_t h, int16_t x, int16_t y, uint16_t s, uint16_t t) {
        const uint32_t p = kPlacements + 12 * i;
        put_bytes(p, {flags, w, h, 0});
        put16(p + 4, static_cast<uint16_t>(x));
        put16(p + 6, static_cast<uint16_t>(y));
        put16(p + 8, s);
        put16(p + 10, t);
    }
    std::vector<uint32_t> draw(uint32_t alpha) {
        put32(sym::logo::logo_dl_cursor, kBuffer);
        call(sym::logo::logo_draw_image, {kTextures, kPalette, kPlacements, alpha});
        std::vector<uint32_t> words;
        for (uint32_t a = kBuffer; a < get32(sym::logo::logo_dl_cursor); a += 4) words.push_back(get32(a));
        return words;
    }
    static std::vector<uint32_t> common(uint32_t alpha) {
        return {0xDE000000, sym::logo::logo_setup_dl,
                0xFA000000, 0xFFFFFF00 | alpha,
                0xFD100000, kPalette,
                0xE8000000, 0,
                0xF5000100, 0x07000000,
                0xE6000000, 0,
                0xF0000000, 0x073FC000,
                0xE7000000, 0};
    }
};

TEST_F(DrawImageTest, CommandsOfTextureLoadsAndRectangles) {
    texture(0, 64, 32, 0x80330000);
    texture(1, 4, 2, 0x80331000);
    placement(0, 0x10, 32, 16, 10, 20, 0x0123, 0xFFE0);
    placement(1, 0x00, 8, 8, -8, 0, 0, 0);  // draws with the texture already loaded
    placement(2, 0x90, 4, 2, 100, 200, 0, 0);
    placement(3, 0x10, 1, 1, 0, 0, 0, 0);  // behind the last placement: not drawn
    std::vector<uint32_t> expected = common(0x80);
    // clang-format off
    const std::vector<uint32_t> rest = {
        // 64 x 32 texels: 1023 words of four, 256 lines per word step.
        0xFD500000, 0x80330000,  0xF5500000, 0x07064190,  0xE6000000, 0,  0xF3000000, 0x073FF100,
        0xE7000000, 0,  0xF5481000, 0x00064190,  0xF2000000, 0x000FC07C,
        0xE40A8090, 0x00028050,  0xE1000000, 0x0123FFE0,  0xF1000000, 0x04000400,
        // No load; x -8 is a 12-bit field.
        0xE4000020, 0x00FE0000,  0xE1000000, 0,  0xF1000000, 0x04000400,
        // 4 x 2 texels: a line of less than one word steps by 0x800.
        0xFD500000, 0x80331000,  0xF5500000, 0x07064190,  0xE6000000, 0,  0xF3000000, 0x07003800,
        0xE7000000, 0,  0xF5480200, 0x00064190,  0xF2000000, 0x0000C004,
        0xE41A0328, 0x00190320,  0xE1000000, 0,  0xF1000000, 0x04000400,
    };
    // clang-format on
    expected.insert(expected.end(), rest.begin(), rest.end());
    const std::vector<uint32_t> words = draw(0x80);
    ASSERT_EQ(words.size(), expected.size());
    for (size_t i = 0; i < words.size(); i++) EXPECT_EQ(words[i], expected[i]) << "word " << i;
}

TEST_F(DrawImageTest, LoadBlockWordsByTextureSize) {
    struct Case {
        uint16_t w, h;
        uint32_t load, tile, size;
    };
    const Case cases[] = {
        {256, 64, 0x077FF040, 0xF5484000, 0x003FC0FC},  // 8191 texel pairs are capped at 0x7FF
        {12, 3, 0x07011800, 0xF5480400, 0x0002C008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        texture(0, c.w, c.h, 0x80330000);
        placement(0, 0x90, 1, 1, 0, 0, 0, 0);
        const std::vector<uint32_t> words = draw(255);
        ASSERT_EQ(words.size(), 2 * (8u + 7u + 3u));
        EXPECT_EQ(words[16 + 7], c.load);
        EXPECT_EQ(words[16 + 10], c.tile);
        EXPECT_EQ(words[16 + 13], c.size);
    }
}

TEST_F(DrawImageTest, ExpandedMemoryDoublesTheCornersAndHalvesTheStep) {
    expanded_->returns(1);
    placement(0, 0x80, 32, 16, 10, 20, 0x40, 0x20);
    std::vector<uint32_t> expected = common(255);
    for (uint32_t w : {0xE4150120u, 0x000500A0u, 0xE1000000u, 0x00400020u, 0xF1000000u, 0x02000200u})
        expected.push_back(w);
    EXPECT_EQ(draw(255), expected);
}

TEST_F(DrawImageTest, ListStaysInsideItsBuffer) {
    // Three visible images of twenty loading placements each would need far
    // more than the buffer's 47 commands.
    for (uint32_t i = 0; i < 20; i++) {
        texture(i, 8, 8, 0x80330000 + 0x100 * i);
        placement(i, i == 19 ? 0x90 : 0x10, 8, 8, static_cast<int16_t>(8 * i), 0, 0, 0);
    }
    for (uint32_t image : {0u, 1u, 2u}) {
        const uint32_t t[] = {sym::logo::logo_between_textures, sym::logo::logo_first_textures,
                              sym::logo::logo_second_textures};
        const uint32_t p[] = {sym::logo::logo_between_placements, sym::logo::logo_first_placements,
                              sym::logo::logo_second_placements};
        for (uint32_t i = 0; i < 20 * 12; i += 4) {
            put32(t[image] + i, get32(kTextures + i));
            put32(p[image] + i, get32(kPlacements + i));
        }
    }
    put32(sym::logo::logo_c_shown, 1);
    put32(sym::logo::logo_a_shown, 1);
    put32(sym::logo::logo_b_shown, 1);
    for (uint32_t a = kBuffer + 376; a < kBuffer + 1024; a += 4) put32(a, 0x5A5A5A5A);
    call(sym::logo::logo_build_display_list, {0, kBuffer});
    const uint32_t end = v0();
    ASSERT_LE(end, kBuffer + 376);
    EXPECT_EQ(get32(end - 8), 0xDF000000u);
    EXPECT_EQ(get32(end - 4), 0u);
    for (uint32_t a = kBuffer + 376; a < kBuffer + 1024; a += 4) ASSERT_EQ(get32(a), 0x5A5A5A5Au) << std::hex << a;
    // The first image's set-up and the three whole placements that fit (8 +
    // 3 x 10 commands), then the end command; the other images find no room
    // for their set-up with a first placement.
    EXPECT_EQ(end, kBuffer + 8 * 39);
    EXPECT_EQ(get32(kBuffer + 8 * 28), 0xFD500000u) << "the third placement's load is whole";
    EXPECT_EQ(get32(kBuffer + 8 * 37), 0xF1000000u);
}

TEST_F(DrawImageTest, BuildDrawsTheVisibleImagesInOrderThenEnds) {
    for (uint32_t p :
         {sym::logo::logo_between_placements, sym::logo::logo_first_placements, sym::logo::logo_second_placements})
        put_bytes(p, {0x80, 1, 1, 0});
    put8(sym::logo::logo_a_alpha, 0x33);
    put8(sym::logo::logo_b_alpha, 0x44);
    struct Case {
        uint32_t between, first, second;
        std::vector<uint32_t> colours;  // primitive colours in the list, in order
    };
    const Case cases[] = {
        {1, 1, 1, {0xFFFFFFFF, 0xFFFFFF33, 0xFFFFFF44}},
        {0, 1, 0, {0xFFFFFF33}},
        {2, 0, 1, {0xFFFFFF44}},  // only the value 1 shows an image
        {0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        put32(sym::logo::logo_c_shown, c.between);
        put32(sym::logo::logo_a_shown, c.first);
        put32(sym::logo::logo_b_shown, c.second);
        call(sym::logo::logo_build_display_list, {0, kBuffer});
        const uint32_t end = v0();
        EXPECT_EQ(end, kBuffer + 8 * (11 * c.colours.size() + 1));
        EXPECT_EQ(get32(end - 8), 0xDF000000u);
        std::vector<uint32_t> colours;
        for (uint32_t a = kBuffer; a < end; a += 8)
            if (get32(a) == 0xFA000000) colours.push_back(get32(a + 4));
        EXPECT_EQ(colours, c.colours);
    }
}

}  // namespace
