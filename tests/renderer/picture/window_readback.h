// What the window tests share: the renderer's device on the validation layer
// with its messages read from the standard output, and the window's pixels
// read back through the X server. Include it after everything else: the X
// headers define short macro names.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace picture_test {

// Devices made from now on run on the validation layer, which reports to the
// standard output; the output is captured until endValidation.
inline void beginValidation() {
    setenv("VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation", 1);
    testing::internal::CaptureStdout();
}

// Fails the test on a validation message. The test's own failures went to
// the captured output too: it is shown when the test failed.
inline void endValidation() {
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.find("Validation"), std::string::npos) << output;
    if (testing::Test::HasFailure()) std::fprintf(stderr, "%s", output.c_str());
    unsetenv("VK_INSTANCE_LAYERS");
}

inline int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The window's pixel as 0xRRGGBB, or 0xFFFFFFFF when it cannot be read.
inline uint32_t windowPixel(SDL_Window* window, int x, int y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return 0xFFFFFFFFu;
    Display* display = info.info.x11.display;
    XSetErrorHandler(ignoreXError);
    XSync(display, False);
    XImage* image = XGetImage(display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0xFFFFFFFFu;
    const uint32_t value = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return value;
}

}  // namespace picture_test
