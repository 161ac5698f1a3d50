// Window captures: the BMP form (54-byte header, 32-bit rows bottom up) and
// a window's client area read from the virtual X server. The window test is
// skipped without DISPLAY.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "qv/lumo_context.h"

namespace {

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

std::filesystem::path scratch(const char* name) {
    return std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()) + ".bmp");
}

TEST(WindowCaptureTest, BitmapsHoldTheirRowsBottomUp) {
    // 2 x 2: top row blue, white; bottom row red, green (B, G, R, x).
    const uint8_t pixels[] = {255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0};
    const std::filesystem::path path = scratch("qv-bmp");
    ASSERT_TRUE(qv::write_bmp(path.c_str(), 2, 2, pixels));
    const std::vector<uint8_t> b = readFile(path);
    std::filesystem::remove(path);
    ASSERT_EQ(b.size(), 54u + 16u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(u32(b, 2), 70u);   // file size
    EXPECT_EQ(u32(b, 10), 54u);  // pixel offset
    EXPECT_EQ(u32(b, 14), 40u);  // info header
    EXPECT_EQ(u32(b, 18), 2u);
    EXPECT_EQ(u32(b, 22), 2u);  // positive height: bottom up
    EXPECT_EQ(b[26] | b[27] << 8, 1);
    EXPECT_EQ(b[28] | b[29] << 8, 32);
    EXPECT_EQ(u32(b, 30), 0u);  // no compression
    EXPECT_EQ(u32(b, 34), 16u);
    // The bottom row first.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 54, b.begin() + 62), std::vector<uint8_t>(pixels + 8, pixels + 16));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 62, b.end()), std::vector<uint8_t>(pixels, pixels + 8));

    EXPECT_FALSE(qv::write_bmp(path.c_str(), 0, 2, pixels));
    EXPECT_FALSE(qv::write_bmp("/nonexistent-folder/capture.bmp", 2, 2, pixels));
    EXPECT_FALSE(qv::capture_sdl_window_bmp(nullptr, path.c_str()));
}

TEST(WindowCaptureTest, TheClientAreaOfAWindow) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: window tests run under xvfb-run";
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("capture", 50, 50, 40, 30, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 255));
    const SDL_Rect top{0, 0, 40, 10};
    SDL_FillRect(surface, &top, SDL_MapRGB(surface->format, 255, 0, 0));
    SDL_UpdateWindowSurface(window);
    SDL_PumpEvents();

    const std::filesystem::path path = scratch("qv-capture");
    const bool written = qv::capture_sdl_window_bmp(window, path.c_str());
    const std::vector<uint8_t> b = readFile(path);
    std::filesystem::remove(path);
    SDL_DestroyWindow(window);
    SDL_Quit();
    ASSERT_TRUE(written);
    ASSERT_EQ(b.size(), 54u + 40u * 30u * 4u);
    EXPECT_EQ(u32(b, 18), 40u);
    EXPECT_EQ(u32(b, 22), 30u);
    // The first stored row is the window's bottom row: blue; the last is red.
    EXPECT_EQ(b[54], 255);
    EXPECT_EQ(b[56], 0);
    const size_t last = 54 + 29u * 40u * 4u;
    EXPECT_EQ(b[last], 0);
    EXPECT_EQ(b[last + 2], 255);
}

}  // namespace
