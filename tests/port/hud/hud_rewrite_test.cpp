// The HUD rewrite against golden command words: synthetic display lists in
// guest memory, the copy read back from the output areas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "qv/hud.h"

namespace {

struct Cmd {
    uint32_t w0, w1;
};

constexpr uint32_t kList = 0x100000;
const std::vector<uint32_t> kMarker = {0xE0525464, 0x10000064};
const std::vector<uint32_t> kEnd = {0xDF000000, 0};

// Edge origins as the extended commands carry them.
constexpr uint32_t kBothRightScissor = 0x400 << 14 | 0x400 << 2;
constexpr uint32_t kBothRightFill = 0x400 << 12 | 0x400;
constexpr uint32_t kBothNone = 0x800 << 12 | 0x800;

uint32_t pack(int hi, int lo) { return uint32_t(uint16_t(hi)) << 16 | uint16_t(lo); }

// 16 texture words whose FNV-1a hash (each word fed low byte first) is 0x37A5C505.
std::vector<uint32_t> leftEdgeTexture() {
    std::vector<uint32_t> words(14, 0);
    words.push_back(0x000009CD);
    words.push_back(0xE8E60000);
    return words;
}
// A list whose first commands hash to 0xE59A0172; placed at 0x181860 it is the
// list named "dl:0x80181860#e59a0172".
const std::vector<Cmd> kNamedLeftList = {{0xE7000000, 0x00013979}, {0xDF000000, 0x959F0000}};

class HudRewriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"QV_NO_HUD_REWRITE", "QV_MAP_CROP", "QV_FULL_FRAME", "QV_HUD_TRACE",
                                 "QV_HUD_REWRITE_TRACE", "QV_HUD_SCISSOR_TRACE", "QV_HUD_DRAWS_TRACE"}) {
            unsetenv(name);
        }
        qv::hud_reset_for_tests();
        memory.assign(0x800000 / 4, 0);
    }
    void TearDown() override { qv::hud_reset_for_tests(); }

    uint8_t* rdram() { return reinterpret_cast<uint8_t*>(memory.data()); }
    uint32_t& word(uint32_t physical) { return memory[(physical & 0x7FFFFF) / 4]; }
    void put(uint32_t physical, const std::vector<Cmd>& cmds) {
        for (const Cmd& c : cmds) {
            word(physical) = c.w0;
            word(physical + 4) = c.w1;
            physical += 8;
        }
    }
    void putWords(uint32_t physical, const std::vector<uint32_t>& words) {
        for (uint32_t w : words) {
            word(physical) = w;
            physical += 4;
        }
    }
    // The copy's words, as many as expected, and two zero words behind them.
    std::vector<uint32_t> copyAt(uint32_t address, size_t count) {
        std::vector<uint32_t> words;
        for (size_t i = 0; i < count + 2; i++) words.push_back(word(address + 4 * uint32_t(i)));
        return words;
    }
    static std::vector<uint32_t> join(std::initializer_list<std::vector<uint32_t>> parts) {
        std::vector<uint32_t> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    }
    void expectCopy(uint32_t copy, std::vector<uint32_t> expected) {
        ASSERT_NE(copy, 0u);
        const size_t n = expected.size();
        expected.push_back(0);
        expected.push_back(0);
        EXPECT_EQ(copyAt(copy, n), expected);
    }

    std::vector<uint32_t> memory;
};

TEST_F(HudRewriteTest, LeftEdgeTextureRectangleIsAnchoredToTheLeftEdge) {
    putWords(0x200000, leftEdgeTexture());
    put(kList, {{0xED080040, 0x00480380},  // scissor (32,16)-(288,224)
                {0xFD100000, 0x00200000},
                {0xE40D00F8, 0x00050078},  // (20,30)-(52,62)
                {0xE1000000, 0x00000000},
                {0xF1000000, 0x04000400},
                {0xDF000000, 0}});
    const uint32_t copy = qv::hud_rewrite_display_list(rdram(), 0x80000000 | kList);
    EXPECT_EQ(copy, 0x80000000 | qv::kHudAreaA);
    expectCopy(copy, join({kMarker,
                           {0xED080040, 0x00480380, 0xFD100000, 0x00200000},
                           {0x64000005, 0, pack(128, 64), pack(1152, 896)},  // the scissor, left origins
                           {0x64000006, 0, 0, 0},
                           {0xE40D00F8, 0x00050078, 0xE1000000, 0, 0xF1000000, 0x04000400},
                           {0x64000006, kBothNone, 0, 0},
                           {0xED080040, 0x00480380},
                           kEnd}));
}

TEST_F(HudRewriteTest, BlackMapFillBecomesThePanelShrunkByTheMapCrop) {
    struct Case {
        const char* crop;
        bool wide;  // a 640-wide colour image
        int ulx, uly, lrx, lry;
    };
    const Case cases[] = {
        {"1", false, -488, 576, -176, 888},
        {"0", false, -492, 572, -172, 892},
        {"3", false, -480, 584, -184, 880},
        {"1", true, -980, 1148, -348, 1780},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("crop ") + c.crop + (c.wide ? " wide" : ""));
        SetUp();
        setenv("QV_MAP_CROP", c.crop, 1);
        std::vector<Cmd> list;
        if (c.wide) list.push_back({0xFF10027F, 0x00400000});
        list.push_back({0xF7000000, 0});
        // (197,143)-(277,223) in 320 units.
        list.push_back(c.wide ? Cmd{0xF68A86F8, 0x00628478} : Cmd{0xF645437C, 0x0031423C});
        list.push_back({0xDF000000, 0});
        put(kList, list);
        const uint32_t box0 = pack(c.ulx, c.uly), box1 = pack(c.lrx, c.lry);
        std::vector<uint32_t> head = kMarker;
        if (c.wide) head.insert(head.end(), {0xFF10027F, 0x00400000});
        expectCopy(qv::hud_rewrite_display_list(rdram(), kList), join({head,
                                                                       {0xF7000000, 0},
                                                                       {0x64000005, kBothRightScissor, box0, box1},
                                                                       {0x64000003, kBothRightFill, box0, box1},
                                                                       {0x64000005, kBothRightScissor, box0, box1},
                                                                       kEnd}));
    }
}

// A call made under a panel-shaped scissor is a right-panel element: its copy
// sits inline behind a branch over it, its scissors become the panel's.
TEST_F(HudRewriteTest, CallUnderThePanelScissorIsCopiedInlineAndAnchoredRight) {
    put(kList, {{0xDB060004, 0x00300000},  // segment 1 = 0x300000
                {0xDC080008, 0x80310000},  // viewport
                {0xED310230, 0x00460388},  // scissor (196,140)-(280,226): the panel
                {0xDE000000, 0x01000040},
                {0xDF000000, 0}});
    put(0x300040, {{0xED000000, 0x005003C0}, {0xDF000000, 0}});
    const uint32_t panel0 = pack(784 + 4 - 1280, 560 + 4), panel1 = pack(1120 - 1280 - 4, 904 - 4);
    const std::vector<uint32_t> panelScissor = {0x64000005, kBothRightScissor, panel0, panel1};
    expectCopy(qv::hud_rewrite_display_list(rdram(), kList),
               join({kMarker,
                     {0xDB060004, 0x00300000, 0xDC080008, 0x80310000, 0xED310230, 0x00460388},
                     {0xDE010000, 0x807A0048},  // over the copy
                     kMarker,                   // 0x7A0028: the called list's copy
                     panelScissor,
                     kEnd,
                     panelScissor,  // 0x7A0048: the element opens
                     {0x64000007, 0x400, pack(-1280, 0), 0},
                     {0xDE000000, 0x807A0028},
                     kMarker,
                     {0x64000007, 0x800, 0, 0},
                     {0xDC080008, 0x80310000, 0xED000000, 0x005003C0},
                     kEnd}));
}

TEST_F(HudRewriteTest, BranchToANamedLeftListOpensAnElementThatTheEndCloses) {
    put(0x181860, kNamedLeftList);
    put(kList, {{0xED080040, 0x00480380}, {0xDE010000, 0x80181860}});
    expectCopy(qv::hud_rewrite_display_list(rdram(), kList), join({kMarker,
                                                                   {0xED080040, 0x00480380},
                                                                   {0x64000005, 0, pack(128, 64), pack(1152, 896)},
                                                                   {0x64000007, 0, 0, 0},
                                                                   {0xE7000000, 0x00013979},
                                                                   {0x64000007, 0x800, 0, 0},
                                                                   {0xED080040, 0x00480380},
                                                                   {0xDF000000, 0x959F0000}}));
}

TEST_F(HudRewriteTest, CallsNestedTenDeepCallTheGamesList) {
    // List i calls list i + 1; list 11 only ends.
    for (uint32_t i = 0; i < 11; i++)
        put(kList + 0x100 * i, {{0xDE000000, 0x80000000 | (kList + 0x100 * (i + 1))}, {0xDF000000, 0}});
    put(kList + 0xB00, {{0xDF000000, 0}});
    const uint32_t copy = qv::hud_rewrite_display_list(rdram(), kList);
    ASSERT_NE(copy, 0u);
    int intoArea = 0, intoGame = 0;
    for (uint32_t a = qv::kHudAreaA; a < qv::kHudAreaA + 0x1000; a += 8) {
        if (word(a) != 0xDE000000) continue;
        if ((word(a + 4) & 0x1FFFFFFF) >= qv::kHudAreaA) {
            intoArea++;
        } else {
            EXPECT_EQ(word(a + 4), 0x80000000 | (kList + 0xB00));
            intoGame++;
        }
    }
    EXPECT_EQ(intoArea, 10);  // lists 1 to 10 are copied
    EXPECT_EQ(intoGame, 1);   // list 10's call stays the game's
}

TEST_F(HudRewriteTest, ListsThatDoNotFitOrDoNotEndAreSentUnchanged) {
    // More commands than an area holds.
    std::vector<Cmd> longList(0x5000, Cmd{0xE7000000, 0});
    longList.push_back({0xDF000000, 0});
    put(kList, longList);
    EXPECT_EQ(qv::hud_rewrite_display_list(rdram(), kList), 0u);
    // A branch to itself never ends.
    put(0x200000, {{0xDE010000, 0x80200000}});
    EXPECT_EQ(qv::hud_rewrite_display_list(rdram(), 0x200000), 0u);
    // A list running into the end of guest memory.
    for (uint32_t a = 0x7FF000; a < 0x800000; a += 8) put(a, {{0xE7000000, 0}});
    EXPECT_EQ(qv::hud_rewrite_display_list(rdram(), 0x7FF000), 0u);
    // A short list still gets its copy afterwards.
    put(0x300000, {{0xDF000000, 0}});
    EXPECT_NE(qv::hud_rewrite_display_list(rdram(), 0x300000), 0u);
}

TEST_F(HudRewriteTest, CopiesAlternateBetweenTheTwoAreasUnlessSwitchedOff) {
    put(kList, {{0xDF000000, 0}});
    EXPECT_EQ(qv::hud_rewrite_display_list(rdram(), kList), 0x807A0000u);
    EXPECT_EQ(qv::hud_rewrite_display_list(rdram(), kList), 0x807C8000u);
    EXPECT_EQ(qv::hud_rewrite_display_list(rdram(), kList), 0x807A0000u);
    EXPECT_EQ(qv::hud_rewrite_display_list(nullptr, kList), 0u);
    qv::hud_reset_for_tests();
    setenv("QV_NO_HUD_REWRITE", "1", 1);
    EXPECT_EQ(qv::hud_rewrite_display_list(rdram(), kList), 0u);
}

TEST_F(HudRewriteTest, MapCropStartsFromTheSwitchAndNeverGoesBelowZero) {
    struct Case {
        const char* value;  // null: unset
        int crop;
    };
    for (const Case& c : {Case{nullptr, 1}, Case{"", 1}, Case{"0", 0}, Case{"3", 3}}) {
        qv::hud_reset_for_tests();
        if (c.value == nullptr) {
            unsetenv("QV_MAP_CROP");
        } else {
            setenv("QV_MAP_CROP", c.value, 1);
        }
        EXPECT_EQ(qv::hud_map_crop(), c.crop) << (c.value ? c.value : "unset");
    }
    qv::hud_reset_for_tests();
    setenv("QV_MAP_CROP", "0", 1);
    testing::internal::CaptureStderr();
    qv::hud_adjust_map_crop(-1);
    EXPECT_EQ(qv::hud_map_crop(), 0);
    qv::hud_adjust_map_crop(+1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[qv] recorte del mapa = 0 px\n[qv] recorte del mapa = 1 px\n");
    EXPECT_EQ(qv::hud_map_crop(), 1);
}

TEST(HudClassifyTest, NamesAndBoxesGiveTheirClasses) {
    struct Case {
        const char* name;
        int ulx, uly, lrx, lry;
        int cls;
    };
    const Case cases[] = {
        {"dl:0x80181860#e59a0172", -1, -1, -1, -1, 1},
        {"dl:0x80181860#e59a0173", -1, -1, -1, -1, 0},
        {"fill:0x00000000@10,24,190,38", 10, 24, 190, 38, 1},
        {"fill:0x00000000@10,24,191,38", 10, 24, 191, 38, 0},
        {"fill:0x00000000@10,23,100,30", 10, 23, 100, 30, 0},
        {"fill:0x00000000@10,30,100,39", 10, 30, 100, 39, 0},
        {"tex:0x00200000#dde74e45", 0, 0, 0, 0, 1},
        {"tex:0x00200000#49f54bfa", 0, 0, 0, 0, 1},
        {"tex:0x00200000#18bafa7e", 0, 0, 0, 0, 1},
        {"tex:0x00200000#2d78f1b6", 0, 0, 0, 0, 1},
        {"tex:0x00200000#37a5c505", 0, 0, 0, 0, 1},
        {"tex:0x00200000#26092cb3", 0, 0, 0, 0, 1},
        {"tex:0x00200000#a3036828", 27, 19, 59, 51, 1},
        {"tex:0x00200000#a3036828", 27, 19, 59, 52, 0},
        {"tex:0x00200000#dfde6ac5", 27, 19, 59, 51, 1},
        {"tex:0x00200000#12345678", 10, 24, 100, 30, 0},  // textures ignore the box rule
        {"tex:0x00200000", 10, 24, 100, 30, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qv::hud_classify(c.name, c.ulx, c.uly, c.lrx, c.lry), c.cls)
            << c.name << " " << c.ulx << "," << c.uly << "," << c.lrx << "," << c.lry;
    }
}

class ScissorSnapTest : public HudRewriteTest {
protected:
    // Overscan scissors of both sizes, in a called list, after a branch and
    // behind extended commands of both lengths.
    void SetUp() override {
        HudRewriteTest::SetUp();
        put(kList, {{0x64000005, 0},
                    {0xED040020, 0x004C03A0},  // a 16-byte extended command
                    {0xED040020, 0x024C03A0},  // mode 2
                    {0xDE000000, 0x80100100},
                    {0xDE010000, 0x80100200}});
        put(0x100100, {{0xED080040, 0x00980740}, {0xDF000000, 0}});
        put(0x100200, {{0xED040020, 0x004C03A1},  // another box
                       {0x6400000D, 0x00000001},  // an 8-byte extended command
                       {0xED040020, 0x004C03A0},
                       {0xDF000000, 0}});
    }
};

TEST_F(ScissorSnapTest, OverscanScissorsBecomeFullFrameOnWidenedPictures) {
    struct Case {
        const char* aspect;
        bool snapped;
    };
    for (const Case& c : {Case{"expand", true}, Case{"auto", true}, Case{"16:9", true}, Case{"16:10", true},
                          Case{"21:9", true}, Case{"original", false}, Case{"4:3", false}}) {
        SCOPED_TRACE(c.aspect);
        SetUp();
        testing::internal::CaptureStderr();
        EXPECT_EQ(qv::scissor_snap_full_frame_for(rdram(), kList, c.aspect), c.snapped ? 3 : 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(word(kList + 8), 0xED040020u) << "inside the extended command";
        EXPECT_EQ(word(kList + 0x14), c.snapped ? 0x025003C0u : 0x024C03A0u);
        EXPECT_EQ(word(kList + 0x10), c.snapped ? 0xED000000u : 0xED040020u);
        EXPECT_EQ(word(0x100104), c.snapped ? 0x00A00780u : 0x00980740u);
        EXPECT_EQ(word(0x100204), 0x004C03A1u);
        EXPECT_EQ(word(0x100214), c.snapped ? 0x005003C0u : 0x004C03A0u);
        EXPECT_EQ(err, c.snapped ? "[VIDEO] QV_FULL_FRAME: scissor snap ON (3)\n" : "");
    }
    SetUp();
    setenv("QV_FULL_FRAME", "0", 1);
    EXPECT_EQ(qv::scissor_snap_full_frame_for(rdram(), kList, "expand"), 0);
    EXPECT_EQ(word(kList + 0x14), 0x024C03A0u);
}

}  // namespace
