// The HUD traces, the menu list dump and the F7 capture, in a scratch working
// folder with a hand-driven clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qv/hud.h"

namespace {

namespace fs = std::filesystem;

std::atomic<int64_t> fakeNow{1000};
int64_t fakeClock() { return fakeNow.load(); }

bool writePicture(const char* path) {
    std::ofstream(path, std::ios::binary) << "BM";
    return true;
}
bool failPicture(const char*) { return false; }

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Cmd {
    uint32_t w0, w1;
};

class HudTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"QV_HUD_TRACE", "QV_HUD_REWRITE_TRACE", "QV_HUD_SCISSOR_TRACE", "QV_HUD_DRAWS_TRACE",
                                 "QV_MENUTRACE", "QV_NO_HUD_REWRITE", "QV_MAP_CROP"}) {
            unsetenv(name);
        }
        previous = fs::current_path();
        folder = fs::temp_directory_path() / ("qv-hud-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::current_path(folder);
        qv::hud_reset_for_tests();
        qv::hud_set_clock_for_tests(fakeClock);
        memory.assign(0x800000 / 4, 0);
        // The texture hashing to 0x37A5C505 (a left-edge piece) and a list
        // hashing to 0xE59A0172.
        word(0x200038) = 0x000009CD;
        word(0x20003C) = 0xE8E60000;
        put(0x181860, {{0xE7000000, 0x00013979}, {0xDF000000, 0x959F0000}});
    }
    void TearDown() override {
        qv::hud_reset_for_tests();
        qv::hud_set_clock_for_tests(nullptr);
        fs::current_path(previous);
        fs::remove_all(folder);
    }

    uint8_t* rdram() { return reinterpret_cast<uint8_t*>(memory.data()); }
    uint32_t& word(uint32_t physical) { return memory[physical / 4]; }
    void put(uint32_t physical, const std::vector<Cmd>& cmds) {
        for (const Cmd& c : cmds) {
            word(physical) = c.w0;
            word(physical + 4) = c.w1;
            physical += 8;
        }
    }
    // A left-edge texture rectangle and the black map fill.
    void putHudList() {
        put(0x100000, {{0xFD100000, 0x00200000},
                       {0xE40D00F8, 0x00050078},  // (20,30)-(52,62)
                       {0xE1000000, 0},
                       {0xF1000000, 0x04000400},
                       {0xF7000000, 0},
                       {0xF645437C, 0x0031423C},  // (197,143)-(277,223)
                       {0xDF000000, 0}});
    }
    void frame() {
        qv::hud_trace_display_list(rdram(), 0x100000);
        qv::hud_rewrite_display_list(rdram(), 0x100000);
    }

    fs::path previous;
    fs::path folder;
    std::vector<uint32_t> memory;
};

TEST_F(HudTraceTest, TheTraceSwitchIsOffOnlyWhenUnsetEmptyOrZero) {
    struct Case {
        const char* value;
        bool on;
    };
    for (const Case& c : {Case{nullptr, false}, Case{"", false}, Case{"0", false}, Case{"00", true}, Case{"1", true}}) {
        qv::hud_reset_for_tests();
        if (c.value == nullptr) {
            unsetenv("QV_HUD_TRACE");
        } else {
            setenv("QV_HUD_TRACE", c.value, 1);
        }
        EXPECT_EQ(qv::hud_trace_enabled(), c.on) << (c.value ? c.value : "unset");
    }
}

TEST_F(HudTraceTest, TheWalkLogsEachPieceOnceToTheHudLog) {
    setenv("QV_HUD_TRACE", "1", 1);
    put(0x100000, {{0xDB060018, 0x00181800},  // segment 6
                   {0x6400000C, 0x00000001},  // a 16-byte extended command
                   {0xDE000000, 0x00000000},
                   {0xFD100000, 0x00200000},
                   {0xE40D00F8, 0x00050078},
                   {0xE1000000, 0},
                   {0xF1000000, 0x04000400},
                   {0xF7000000, 0xFF0000FF},
                   {0xF60780A0, 0x00028050},  // (10,20)-(30,40)
                   {0xF64FC3BC, 0x00000000},  // the whole screen: no name
                   {0xDE000000, 0x80181860},
                   {0xDE010000, 0x06000060}});
    qv::hud_trace_display_list(rdram(), 0x100000);
    qv::hud_trace_display_list(rdram(), 0x100000);
    EXPECT_EQ(readFile("qv_hud.log"),
              "tex:0x00200000#37a5c505 x 20..52 y 30..62 rect\n"
              "fill:0xff0000ff@10,20,30,40 x 10..30 y 20..40 rect\n"
              "call dl:0x80181860#e59a0172 phys 0x00181860\n"
              "branch dl:0x06000060#e59a0172 phys 0x00181860\n");
}

TEST_F(HudTraceTest, CaptureRecordsTheNextFrameAndThePicture) {
    putHudList();
    testing::internal::CaptureStderr();
    qv::hud_capture_toggle();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[QV] F7: captura 1 -> qv_cap_1.bmp + qv_cap_1.log\n");
    EXPECT_TRUE(qv::hud_trace_enabled());
    frame();
    frame();
    fakeNow += 50;
    EXPECT_FALSE(qv::hud_capture_ready());
    EXPECT_FALSE(qv::hud_capture_step(writePicture));
    fakeNow += 1;
    EXPECT_TRUE(qv::hud_capture_step(writePicture));
    EXPECT_FALSE(qv::hud_trace_enabled());
    EXPECT_EQ(readFile("qv_cap_1.bmp"), "BM");

    const std::string walk =
        "tex:0x00200000#37a5c505 x 20..52 y 30..62 rect\n"
        "fill:0x00000000@197,143,277,223 x 197..277 y 143..223 rect\n";
    const std::string texRect =
        "rect_begin cls=1 have_scissor=0 sc=-1,-1..-1,-1 (320x240)\n"
        "tex rect tex:0x00200000#37a5c505 class 1 box 20,30,52,62\n"
        "tex:0x00200000#37a5c505 cls=1 box=20,30,52,62 prim=0,0,0,0 env=0,0,0,0\n";
    const std::string mapFill = "fill negro box=197,143..277,223 sc=-1,-1..-1,-1 have_panel=0 canon=1\n";
    const std::string fillRect = "fill rect fill:0x00000000@197,143,277,223 class 2 box 197,143,277,223\n";
    // The element lines of the second frame are not logged again; the
    // rectangle's begin line is.
    EXPECT_EQ(readFile("qv_cap_1.log"),
              walk + texRect + mapFill + fillRect + "rect_begin cls=1 have_scissor=0 sc=-1,-1..-1,-1 (320x240)\n");

    // A new capture logs the walk's and the rewrite's element lines again;
    // the black-fill trace keeps its seen-set.
    qv::hud_capture_toggle();
    frame();
    fakeNow += 51;
    EXPECT_TRUE(qv::hud_capture_step(writePicture));
    EXPECT_EQ(readFile("qv_cap_2.log"), walk + texRect + fillRect);
}

TEST_F(HudTraceTest, F7TwiceCancelsAndTheNextCaptureTakesTheNextNumber) {
    testing::internal::CaptureStderr();
    qv::hud_capture_toggle();
    qv::hud_capture_toggle();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[QV] F7: captura 1 -> qv_cap_1.bmp + qv_cap_1.log\n[QV] F7: captura cancelada\n");
    EXPECT_FALSE(qv::hud_trace_enabled());
    fakeNow += 1000;
    EXPECT_FALSE(qv::hud_capture_ready());

    // No list arrives: the picture is taken after half a second.
    qv::hud_capture_toggle();
    EXPECT_STREQ(qv::hud_capture_bmp_path(), "qv_cap_2.bmp");
    fakeNow += 500;
    EXPECT_FALSE(qv::hud_capture_ready());
    fakeNow += 1;
    EXPECT_TRUE(qv::hud_capture_step(failPicture));
    EXPECT_TRUE(fs::exists("qv_cap_2.log"));
    EXPECT_FALSE(qv::hud_trace_enabled());

    // A log that cannot be opened leaves the capture idle.
    fs::create_directory("qv_cap_3.log");
    testing::internal::CaptureStderr();
    qv::hud_capture_toggle();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[QV] F7: no se pudo abrir qv_cap_3.log\n");
    EXPECT_FALSE(qv::hud_trace_enabled());
}

TEST_F(HudTraceTest, TogglingWhileTracingNeverWritesAClosedLog) {
    putHudList();
    std::atomic<bool> done{false};
    testing::internal::CaptureStderr();
    std::thread input([&] {
        for (int i = 0; i < 300; i++) qv::hud_capture_toggle();
        done.store(true);
    });
    while (!done.load()) frame();
    input.join();
    frame();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(qv::hud_trace_enabled());  // an even number of presses
}

TEST_F(HudTraceTest, ScissorAndDrawTracesNameThePanelPieces) {
    setenv("QV_HUD_REWRITE_TRACE", "1", 1);
    setenv("QV_HUD_SCISSOR_TRACE", "1", 1);
    setenv("QV_HUD_DRAWS_TRACE", "1", 1);
    // Viewport record: scale and translation (640, 480) in quarter pixels.
    for (uint32_t a : {0x310000u, 0x310008u}) {
        word(a) = 0x028001E0;
        word(a + 4) = 0x01FF0000;
    }
    put(0x100000, {{0xDC080008, 0x80310000},
                   {0xED310230, 0x00460388},  // the panel scissor (196,140)-(280,226)
                   {0xDE000000, 0x80300000},
                   {0xDF000000, 0}});
    put(0x300000, {{0xF7000000, 0xFFFFFFFF},
                   {0xF6438370, 0x00320258},  // (200,150)-(270,220)
                   {0xDF000000, 0}});
    ASSERT_NE(qv::hud_rewrite_display_list(rdram(), 0x100000), 0u);
    ASSERT_NE(qv::hud_rewrite_display_list(rdram(), 0x100000), 0u);
    std::vector<std::string> lines;
    std::istringstream text(readFile("qv_hud.log"));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    const std::string fill = "fill:0xffffffff@200,150,270,220";
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "panel derecho estructural @ 196,140..280,226",
                         lines.size() > 1 ? lines[1] : "",  // the call, named by its list's hash
                         lines.size() > 2 ? lines[2] : "",
                         "fill rect " + fill + " class 2 box 200,150,270,220",
                         fill + " cls=2 have=1 scissor=196,140..280,226",
                         "fill      " + fill + " vp=0,0..320,240 (dc080008 80310000) sc=196,140..280,226",
                         "c2 196.00,140.00..280.00,226.00 -> -123.00,141.00..-41.00,225.00",
                     }));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1].rfind("call dl:0x80300000#", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(" class 2 box -1,-1,-1,-1"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].rfind("dl:0x80300000#", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find(" cls=2 have=1 scissor=196,140..280,226"), std::string::npos) << lines[2];
}

TEST_F(HudTraceTest, MenuDumpWritesEveryCommandOfTheTask) {
    setenv("QV_MENUTRACE", "1", 1);
    put(0x100000, {{0xFD100000, 0x00200000},
                   {0x6400000C, 0x00000001},
                   {0x00000003, 0x00000000},
                   {0xDE000000, 0x80181860},
                   {0xDF000000, 0}});
    qv::menu_dl_trace(rdram(), 0x80100000);
    qv::menu_dl_trace(nullptr, 0x80100000);
    EXPECT_EQ(readFile("qv_menudl.log"),
              "100000: FD  FD100000 00200000\n"
              "        TEX phys=200000\n"
              "100008: 64  6400000C 00000001\n"
              "100018: DE  DE000000 80181860\n"
              "181860: E7  E7000000 00013979\n"
              "181868: DF  DF000000 959F0000\n"
              "100020: DF  DF000000 00000000\n"
              "==== DL CON TEX 0x80100000 (7 DPs) ====\n");
}

}  // namespace
