// The whole road through the runtime: a guest thread submits a display list
// as a graphics task; the runtime's Gfx Thread hands it to the port's renderer
// context, which interprets and draws it; the DP completion reaches the guest
// thread only once the picture is in guest memory; a screen update shows the
// picture in the window, read back through the X server. These tests need a
// display: the test script runs them under a virtual X server (xvfb-run);
// without DISPLAY they are skipped.
#include <SDL.h>
#include <xxhash.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <thread>

#include "display_list_writer.h"
#include "guest_os_fixture.h"
#include "hostos/events.h"
#include "hostos/rsp.h"
#include "hostos/runtime.h"
#include "lumo/app/gbi_database.h"
#include "lumo/app/vi_output_pass.h"
#include "qv/host_io.h"

// After everything else: the X headers define short macro names.
#include "window_readback.h"

namespace picture_test {
namespace {

using Events = std::vector<std::string>;

constexpr uint32_t kDpMq = 0x80500100;
constexpr uint32_t kOut = 0x80510000;
constexpr uint32_t kTask = 0x80520000;
// The synthetic microcode's segments.
constexpr uint32_t kText = 0x600000;
constexpr uint32_t kData = 0x608000;
constexpr uint32_t kTextSize = 0x100;
constexpr uint32_t kDataSize = 0x80;

// Detection knows a microcode by the digests of prefixes of its text and data
// segments as they lie in host memory. This build exists only here: its
// segments are a pattern, and the built-in database learns their digests.
void installSyntheticMicrocode(uint8_t* rdram) {
    static std::deque<Lumo::GBIRecord> records;
    for (uint32_t i = 0; i < kTextSize; i += 4) dirura::mem_w32(rdram, 0x80000000u | (kText + i), 0x51A7E000u ^ i);
    for (uint32_t i = 0; i < kDataSize; i += 4) dirura::mem_w32(rdram, 0x80000000u | (kData + i), 0xDA7A0000u ^ i);
    if (!records.empty()) return;
    records.push_back({"F3DEX2 picture test", Lumo::GBITypeF3DEX2, {0, 0, 0, 0}, 0});
    Lumo::GBIDatabase& database = Lumo::builtinGbiDatabase();
    database.textEntries.push_back({kTextSize, XXH3_64bits(rdram + kText, kTextSize), {&records.back()}});
    database.dataEntries.push_back({kDataSize, XXH3_64bits(rdram + kData, kDataSize), {&records.back()}});
}

class RuntimePictureTest : public hostos_test::GuestOsTest {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no DISPLAY: window tests run under a virtual X server (xvfb-run)";
        }
        // The renderer's device on the validation layer; its messages go to
        // the standard output, which the test reads at the end.
        beginValidation();
        capturing = true;
        GuestOsTest::SetUp();
        installSyntheticMicrocode(rdram());
        hostos::RendererCallbacks callbacks;
        callbacks.create_render_context = qv::create_render_context;
        hostos::set_renderer_callbacks(callbacks);
        qv::create_gfx();
        window = qv::create_window(nullptr);
        hostos::start_event_threads(rdram(), window);
        started = true;
    }

    void TearDown() override {
        if (started) {
            hostos::set_exiting();
            hostos::signal_graphics_shutdown();
            hostos::join_event_threads();
            hostos::clear_exiting_for_tests();
        }
        if (window.window != nullptr) SDL_DestroyWindow(static_cast<SDL_Window*>(window.window));
        GuestOsTest::TearDown();
        if (capturing) endValidation();
    }

    uint32_t windowPixel(int x, int y) const {
        return picture_test::windowPixel(static_cast<SDL_Window*>(window.window), x, y);
    }

    hostos::WindowHandle window;
    bool started = false;
    bool capturing = false;
};

TEST_F(RuntimePictureTest, TaskDrawsIntoGuestMemoryBeforeItsCompletionAndTheWindowShowsIt) {
    // A blue background and a red triangle over the image's centre.
    const uint16_t blue = rgba5551(0, 0, 31, 1);
    const uint16_t red = rgba5551(31, 0, 0, 1);
    for (uint32_t i = 0; i < imageWidth * imageHeight; i++) put16(0x80000000u | (colorAddress + 2 * i), 0);
    writeScreenSpaceTransforms(rdram(), dataAddress);
    const uint32_t vertices = dataAddress + 0x100;
    writeVertexRecords(rdram(), vertices,
                       {{2, 2, 0, 0xFF, 0, 0, 0xFF}, {30, 4, 0, 0xFF, 0, 0, 0xFF}, {16, 30, 0, 0xFF, 0, 0, 0xFF}});
    ListWriter list(rdram(), listAddress);
    list.segment(0, 0);
    list.colorImage(colorAddress, 2, imageWidth);
    list.otherModes(otherModeHigh(3), 0);
    list.fillColor(uint32_t(blue) << 16 | blue);
    list.fillRect(0, 0, (imageWidth - 1) * 4, (imageHeight - 1) * 4);
    list.matrix(dataAddress, true);
    list.matrix(dataAddress + 0x40, false);
    list.viewport(dataAddress + 0x80);
    list.otherModes(otherModeHigh(0), 0);
    list.combine(combinerShade);
    list.geometryMode(0, 0x200004);
    list.vertices(vertices, 3, 0);
    list.triangle(0, 1, 2);
    list.fullSync();
    list.end();

    for (uint32_t i = 0; i < 16; i++) put32(kTask + 4 * i, 0);
    put32(kTask + 0x00, hostos::kTaskTypeGraphics);
    put32(kTask + 0x10, 0x80000000u | kText);
    put32(kTask + 0x18, 0x80000000u | kData);
    put32(kTask + 0x30, 0x80000000u | listAddress);

    make_queue(kDpMq, 4);
    hostos::osSetEventMesg(rdram(), hostos::OS_EVENT_DP, kDpMq, 0xD9);
    uint16_t cornerAtCompletion = 0;
    uint16_t centreAtCompletion = 0;
    make_thread(1, 10, [&](uint8_t* rdram, MipsContext*) {
        hostos::submit_rsp_task(rdram, kTask);
        hostos::osRecvMesg(rdram, kDpMq, kOut, hostos::OS_MESG_BLOCK);
        note("dp " + std::to_string(dirura::mem_u32(rdram, kOut)));
        cornerAtCompletion = dirura::mem_u16(rdram, 0x80000000u | colorAddress);
        centreAtCompletion = dirura::mem_u16(rdram, 0x80000000u | (colorAddress + 2 * (16 * imageWidth + 16)));
        finish();
    });
    hostos::osStartThread(rdram(), thread_record(1));
    ASSERT_TRUE(wait_finished(std::chrono::seconds(60)));
    EXPECT_EQ(events(), (Events{"dp 217"}));
    EXPECT_EQ(cornerAtCompletion, blue);
    EXPECT_EQ(centreAtCompletion, red);

    // A screen update with the VI showing the image on a full NTSC screen: the
    // window shows it fitted, keeping its aspect ratio, each image pixel a
    // flat block (the default filtering is pixel scaling). The blue pixel is
    // read one in from the left edge: at the edge the software device's
    // filter reaches into the black border even at a texel's centre.
    std::array<uint32_t, 14> vi{};
    vi[0] = 0x3002;                         // 16-bit colour
    vi[1] = colorAddress + 2 * imageWidth;  // the origin is one line in
    vi[2] = imageWidth;
    vi[9] = 0x006C02EC;   // 640 active columns
    vi[10] = 0x00250205;  // 480 active half-lines
    vi[12] = 1024 * imageWidth / 640;
    vi[13] = 2048 * imageHeight / 480 - 8;  // 30 lines, shown as 32
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window.window), &width, &height);
    Lumo::VI registers;
    registers.status = vi[0];
    registers.origin = vi[1];
    registers.width = vi[2];
    registers.hStart = vi[9];
    registers.vStart = vi[10];
    registers.xScale = vi[12];
    registers.yScale = vi[13];
    prism::RenderViewport fit;
    prism::RenderRect scissor;
    Lumo::fitVIToOutput(uint32_t(width), uint32_t(height), registers, {1.0f, 1.0f, 1.0f, 1.0f}, 1, true, fit, scissor);
    const int cornerX = int(fit.x + fit.width / imageWidth * 1.5f);
    const int cornerY = int(fit.y + fit.height / imageHeight * 8.5f);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < deadline) {
        hostos::queue_gfx_action(hostos::ScreenUpdateAction{vi});
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        SDL_PumpEvents();
        shown = windowPixel(cornerX, cornerY) == 0x0000FF && windowPixel(width / 2, height / 2) == 0xFF0000;
    }
    EXPECT_TRUE(shown) << std::hex << "corner 0x" << windowPixel(cornerX, cornerY) << ", centre 0x"
                       << windowPixel(width / 2, height / 2);
}

}  // namespace
}  // namespace picture_test
