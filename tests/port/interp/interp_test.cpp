// The frame-interpolation hooks against a synthetic frame: the game's draw
// routines are stand-ins that append one command of their own at the
// display-list cursor, the camera is a record in guest memory, and the frame
// number is the test's own counter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../code_loads_fixture.h"
#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "qv/hook_set.h"
#include "qv/interp.h"
#include "sym/boot.h"
#include "testkit/guest.h"
#include "testkit/main_log.h"

namespace {

constexpr uint32_t kList = 0x80400000;    // where the frame's display list begins
constexpr uint32_t kCamera = 0x80300000;  // the camera object
constexpr uint32_t kRecord = 0x80300100;  // its record
constexpr uint32_t kRoot = 0x80310000;    // the root display object
constexpr uint32_t kObject = 0x80310100;  // an object under it
constexpr uint32_t kModel = 0x80320000;
constexpr uint32_t kNodeWord = 0x80330000;  // holds an FX node
constexpr uint32_t kGameCommand = 0xDE000000;
constexpr uint32_t kMarker0 = 0xE0525464, kMarker1 = 0x10000064;
constexpr uint32_t kPush = 0x6400000C, kPop = 0x6400000D;

uint64_t g_frame = 0;
uint64_t test_frame() { return g_frame; }
bool g_title = false;
bool title_showing() { return g_title; }

// A stand-in of a game routine: one command of its own, tagged with its address.
template <uint32_t Address>
void game_routine(uint8_t* rdram, MipsContext*) {
    const uint32_t cursor = dirura::mem_u32(rdram, sym::gfx_dl_cursor);
    dirura::mem_w32(rdram, cursor, kGameCommand);
    dirura::mem_w32(rdram, cursor + 4, Address);
    dirura::mem_w32(rdram, sym::gfx_dl_cursor, cursor + 8);
}

// clang-format off
constexpr game::FunctionDecl kBoot[] = {
    {sym::draw_object_tree, 0x10, &game_routine<sym::draw_object_tree>, "tree"},
    {sym::func_800069A8_75A8, 0x10, &game_routine<sym::func_800069A8_75A8>, "dispatch"},
    {sym::hit_sample_link, 0x10, &game_routine<sym::hit_sample_link>, "fx_link"},
    {sym::view_lookat_persp_draw, 0x10, &game_routine<sym::view_lookat_persp_draw>, "type1"},
    {sym::view_angles_persp_draw, 0x10, &game_routine<sym::view_angles_persp_draw>, "type2"},
    {sym::view_lookat_ortho_draw, 0x10, &game_routine<sym::view_lookat_ortho_draw>, "type3"},
    {sym::view_angles_ortho_draw, 0x10, &game_routine<sym::view_angles_ortho_draw>, "type4"},
    {sym::func_80008F30_9B30, 0x10, &game_routine<sym::func_80008F30_9B30>, "type5"},
    {sym::text_strip_draw, 0x10, &game_routine<sym::text_strip_draw>, "type9"},
    {sym::model_object_draw, 0x10, &game_routine<sym::model_object_draw>, "type6"},
    {sym::sprite_object_draw, 0x10, &game_routine<sym::sprite_object_draw>, "type7"},
    {sym::glyph_line_draw, 0x10, &game_routine<sym::glyph_line_draw>, "type10"},
    {sym::tile_layer_draw, 0x10, &game_routine<sym::tile_layer_draw>, "type11"},
};
// clang-format on

class InterpTest : public ::testing::Test {
protected:
    void SetUp() override { start({}); }
    void TearDown() override {
        qv::reset_interp_for_tests({});
        dirura::reset_lookup_for_tests();
    }

    void start(const qv::InterpSwitches& switches) {
        dirura::reset_lookup_for_tests();
        code_loads_test::install_sections(table_, {{&game::sections::boot, kBoot}});
        qv::reset_interp_for_tests(switches);
        qv::set_interp_frame_source(test_frame);
        qv::set_title_showing_query(title_showing);
        g_frame = 1;
        g_title = false;
        put32(sym::game_state + 0xE8, kCamera);
        put32(kCamera + 0x2C, kRecord);
        camera({0, 0, 0}, {0, 0, -10});
        object(kRoot, 1);
        object(kObject, 2);
        list_start();
    }

    void put32(uint32_t a, uint32_t v) { dirura::mem_w32(mem_.rdram(), a, v); }
    uint32_t get32(uint32_t a) const { return dirura::mem_u32(mem_.rdram(), a); }
    void camera(std::array<float, 3> eye, std::array<float, 3> at) {
        for (int i = 0; i < 3; i++) {
            dirura::mem_wf32(mem_.rdram(), kRecord + 0x30 + 4 * i, eye[i]);
            dirura::mem_wf32(mem_.rdram(), kRecord + 0x3C + 4 * i, at[i]);
        }
    }
    void object(uint32_t at, uint16_t type, uint32_t model = kModel) {
        dirura::mem_w16(mem_.rdram(), at + 0x2A, type);
        put32(at + 0x2C, model);
    }
    void list_start() { put32(sym::gfx_dl_cursor, kList); }
    // The words written since list_start.
    std::vector<uint32_t> list() const {
        std::vector<uint32_t> words;
        for (uint32_t a = kList; a < get32(sym::gfx_dl_cursor); a += 4) words.push_back(get32(a));
        return words;
    }

    // Runs the hook of a guest address with a0, a1.
    void hook(uint32_t address, uint32_t a0, uint32_t a1 = 0) {
        dirura::GuestFn* fn = qv::interp_hook_for(address);
        ASSERT_NE(fn, nullptr);
        ctx_.r4 = sext32(a0);
        ctx_.r5 = sext32(a1);
        fn(mem_.rdram(), &ctx_);
    }
    // One frame: the tree walk of the root, then the dispatcher for `object`
    // from inside it; answers the words of the frame's list.
    std::vector<uint32_t> frame(uint32_t object_address) {
        list_start();
        hook(sym::draw_object_tree, kRoot, kRoot);
        hook(sym::func_800069A8_75A8, object_address);
        return list();
    }
    // The id of the first group pushed in a list.
    static uint32_t first_id(const std::vector<uint32_t>& words) {
        for (size_t i = 0; i + 1 < words.size(); i++)
            if (words[i] == kPush) return words[i + 1];
        return 0xFFFFFFFF;
    }

    testkit::GuestMemory mem_;
    MipsContext ctx_{};
    game::SectionTable table_;
};

std::vector<uint32_t> game_only(uint32_t address) { return {kGameCommand, address}; }
std::vector<uint32_t> grouped(uint32_t id, uint32_t flags, uint32_t address, uint32_t pop = 1) {
    return {kMarker0, kMarker1, kPush, id, flags, 0, kGameCommand, address, kPop, pop};
}

TEST_F(InterpTest, SwitchesFromTheEnvironment) {
    struct Case {
        const char* name;
        const char* value;
        bool qv::InterpSwitches::*field;
        bool expected;
    };
    const Case cases[] = {
        {"QV_MTXGROUP", "0", &qv::InterpSwitches::mtxgroup, false},
        {"QV_MTXGROUP", "", &qv::InterpSwitches::mtxgroup, true},
        {"QV_EMIT_TAG", "0", &qv::InterpSwitches::fx_emit, false},
        {"QV_FX_EMIT", "0ff", &qv::InterpSwitches::fx_emit, false},
        {"QV_EMIT_PROJ", "", &qv::InterpSwitches::emit_proj, false},
        {"QV_EMIT_PROJ", "1", &qv::InterpSwitches::emit_proj, true},
        {"QV_FX_2D_IGNORE", "0", &qv::InterpSwitches::fx_2d_ignore, false},
        {"QV_C768_ALL", "yes", &qv::InterpSwitches::c768_all, true},
        {"QV_MTXGROUP_LOG", "", &qv::InterpSwitches::log, true},
        {"QV_MTXGROUP_LOG", "0", &qv::InterpSwitches::log, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        const char* old = std::getenv(c.name);
        const std::string saved = old ? old : "";
        setenv(c.name, c.value, 1);
        EXPECT_EQ(qv::interp_switches_from_environment().*(c.field), c.expected);
        if (old) {
            setenv(c.name, saved.c_str(), 1);
        } else {
            unsetenv(c.name);
        }
    }
    struct Skip {
        const char* text;
        uint32_t bits;
    };
    for (const Skip& s : {Skip{"5, 7", 0xA0}, Skip{"15", 0x8000}, Skip{"1,,2 ", 0x6}, Skip{"32, x, 3, 007", 0x8},
                          Skip{"", 0}, Skip{"31", 0x80000000u}}) {
        EXPECT_EQ(qv::parse_emit_skip_bits(s.text), s.bits) << s.text;
    }
}

TEST_F(InterpTest, ASlotLastsWhileItsObjectIsDrawnWithItsModelAtMostTwoFramesApart) {
    g_frame = 10;
    const uint32_t slot = qv::stable_slot(kObject, kModel);
    EXPECT_NE(qv::stable_slot(kRoot, kModel), slot);
    g_frame = 12;
    EXPECT_EQ(qv::stable_slot(kObject, kModel), slot);
    EXPECT_NE(qv::stable_slot(kObject, kModel + 4), slot);  // another model: another slot
    const uint32_t other = qv::stable_slot(kObject, kModel + 4);
    g_frame = 15;
    const uint32_t later = qv::stable_slot(kObject, kModel + 4);
    EXPECT_NE(later, other);
    // Across the purge at frame 128 a slot in use survives.
    g_frame = 126;
    const uint32_t kept = qv::stable_slot(kRoot, kModel);
    g_frame = 128;
    EXPECT_EQ(qv::stable_slot(kRoot, kModel), kept);
}

// The camera moves or turns between two frames; the first frame with a
// valid camera after none is a cut too.
TEST_F(InterpTest, CameraCuts) {
    struct Case {
        const char* what;
        std::array<float, 3> eye, at;
        bool cut;
    };
    const float turn80 = 80.0f * 3.14159265f / 180.0f, turn100 = 100.0f * 3.14159265f / 180.0f;
    const Case cases[] = {
        {"moves 91 units", {91, 0, 0}, {91, 0, -10}, true},
        {"moves 89 units and turns by 80 degrees",
         {89, 0, 0},
         {89 - 10 * std::sin(turn80), 0, -10 * std::cos(turn80)},
         false},
        {"turns by 100 degrees in place", {0, 0, 0}, {-10 * std::sin(turn100), 0, -10 * std::cos(turn100)}, true},
        {"stands still", {0, 0, 0}, {0, 0, -10}, false},
        {"eye on the look-at point", {0, 0, -10}, {0, 0, -10}, false},
        {"eye not finite", {NAN, 0, 0}, {0, 0, -10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start({});
        frame(kObject);
        ASSERT_EQ(qv::interp_counters().camera_cuts, 1u);  // the first valid frame
        uint64_t generation = 0;
        EXPECT_TRUE(qv::take_camera_cut(&generation));
        EXPECT_EQ(generation, 2u);
        EXPECT_FALSE(qv::take_camera_cut(nullptr));

        g_frame = 2;
        camera(c.eye, c.at);
        frame(kObject);
        EXPECT_EQ(qv::interp_counters().camera_cuts, c.cut ? 2u : 1u);
        EXPECT_EQ(qv::take_camera_cut(&generation), c.cut);
        EXPECT_EQ(generation, c.cut ? 3u : 2u);
    }
    // No camera: no cut; the next valid frame is one.
    start({});
    put32(sym::game_state + 0xE8, 0);
    frame(kObject);
    EXPECT_EQ(qv::interp_counters().camera_cuts, 0u);
    g_frame = 2;
    put32(sym::game_state + 0xE8, kCamera);
    frame(kObject);
    EXPECT_EQ(qv::interp_counters().camera_cuts, 1u);
    // The detector runs once per frame, however many trees are walked.
    camera({500, 0, 0}, {500, 0, -10});
    frame(kObject);
    EXPECT_EQ(qv::interp_counters().camera_cuts, 1u);
}

TEST_F(InterpTest, DispatcherGroupsByType) {
    struct Case {
        uint16_t type;
        bool fx_auto, fx_2d_ignore;
        uint32_t flags;  // 0: untracked (id 0, flags 1); ~0: no group at all
    };
    const Case cases[] = {
        {1, false, true, 0},          {4, false, true, 0},   {2, true, true, 0x20200AD},
        {5, false, true, 0x20000AD},  {13, true, true, 0},   {9, false, false, 0x20000AD},
        {12, false, true, 0x20000AD}, {0, false, true, ~0u}, {14, false, true, ~0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        qv::InterpSwitches sw;
        sw.fx_auto = c.fx_auto;
        sw.fx_2d_ignore = c.fx_2d_ignore;
        start(sw);
        object(kObject, c.type);
        const std::vector<uint32_t> words = frame(kObject);
        std::vector<uint32_t> expected = game_only(sym::draw_object_tree);
        std::vector<uint32_t> drawn;
        if (c.flags == ~0u) {
            drawn = game_only(sym::func_800069A8_75A8);
        } else if (c.flags == 0) {
            drawn = grouped(0, 1, sym::func_800069A8_75A8);
        } else {
            drawn = grouped(first_id(words), c.flags, sym::func_800069A8_75A8);
            EXPECT_NE(first_id(words), 0u);
        }
        expected.insert(expected.end(), drawn.begin(), drawn.end());
        EXPECT_EQ(words, expected);
        EXPECT_EQ(qv::interp_counters().dispatcher_groups, c.flags == ~0u ? 0u : 1u);
    }
    // Without a valid root nothing is grouped.
    start({});
    list_start();
    hook(sym::draw_object_tree, kRoot, 0);
    hook(sym::func_800069A8_75A8, kObject);
    std::vector<uint32_t> expected = game_only(sym::draw_object_tree);
    for (uint32_t w : game_only(sym::func_800069A8_75A8)) expected.push_back(w);
    EXPECT_EQ(list(), expected);
}

// The same object keeps its id from frame to frame until a camera cut.
TEST_F(InterpTest, GroupIdsStayUntilACameraCut) {
    qv::InterpSwitches sw;
    sw.fx_auto = true;
    start(sw);
    const uint32_t first = first_id(frame(kObject));
    g_frame = 2;
    EXPECT_EQ(first_id(frame(kObject)), first);
    list_start();
    hook(sym::view_angles_persp_draw, kObject);
    const uint32_t routine = first_id(list());
    EXPECT_NE(routine, first);

    g_frame = 3;
    camera({200, 0, 0}, {200, 0, -10});
    const uint32_t after_cut = first_id(frame(kObject));
    EXPECT_NE(after_cut, first);
    list_start();
    hook(sym::view_angles_persp_draw, kObject);
    EXPECT_NE(first_id(list()), routine);
    g_frame = 4;
    EXPECT_EQ(first_id(frame(kObject)), after_cut);
}

TEST_F(InterpTest, DrawRoutinesUnderTheirSwitches) {
    const uint32_t routines[] = {sym::view_angles_persp_draw, sym::view_lookat_ortho_draw, sym::view_angles_ortho_draw,
                                 sym::func_80008F30_9B30,     sym::sprite_object_draw,     sym::glyph_line_draw,
                                 sym::tile_layer_draw};
    qv::InterpSwitches sw;
    sw.emit_mv_skip = qv::parse_emit_skip_bits("5, 7");
    start(sw);
    for (uint32_t r : routines) {
        SCOPED_TRACE(std::to_string(r));
        list_start();
        hook(r, kObject);
        const bool skipped = r == sym::view_angles_persp_draw || r == sym::view_angles_ortho_draw;
        EXPECT_EQ(list(), skipped ? game_only(r) : grouped(first_id(list()), 0x20200AD, r));
    }
    // The type-1 routine: a projection group only on request.
    list_start();
    hook(sym::view_lookat_persp_draw, kObject);
    EXPECT_EQ(list(), game_only(sym::view_lookat_persp_draw));
    sw.emit_proj = true;
    start(sw);
    hook(sym::view_lookat_persp_draw, kObject);
    EXPECT_EQ(list(), grouped(first_id(list()), 0x20200AF, sym::view_lookat_persp_draw, 0x101));
    // Routines that are only traced, and an invalid object.
    list_start();
    hook(sym::text_strip_draw, kObject);
    hook(sym::func_80008F30_9B30, 0x00800000);
    std::vector<uint32_t> expected = game_only(sym::text_strip_draw);
    for (uint32_t w : game_only(sym::func_80008F30_9B30)) expected.push_back(w);
    EXPECT_EQ(list(), expected);
}

TEST_F(InterpTest, TheModelRoutineIsLeftAloneOnTheTitleScreen) {
    hook(sym::model_object_draw, kObject);
    EXPECT_EQ(list(), grouped(first_id(list()), 0x20200AD, sym::model_object_draw));
    g_title = true;
    list_start();
    hook(sym::model_object_draw, kObject);
    EXPECT_EQ(list(), game_only(sym::model_object_draw));
    qv::InterpSwitches sw;
    sw.c768_all = true;
    start(sw);
    g_title = true;
    hook(sym::model_object_draw, kObject);
    EXPECT_EQ(list().size(), 10u);
    sw.emit_mv_skip = 1u << 15;
    start(sw);
    hook(sym::model_object_draw, kObject);
    EXPECT_EQ(list(), game_only(sym::model_object_draw));
}

TEST_F(InterpTest, FxNodesAreGroupedByTheNodeTheirArgumentPointsTo) {
    put32(kNodeWord, kObject);
    hook(sym::hit_sample_link, 0, kNodeWord);
    EXPECT_EQ(list(), grouped(first_id(list()), 0x20200AD, sym::hit_sample_link));
    EXPECT_EQ(qv::interp_counters().fx_node_groups, 1u);
    put32(kNodeWord, 0);
    list_start();
    hook(sym::hit_sample_link, 0, kNodeWord);
    EXPECT_EQ(list(), game_only(sym::hit_sample_link));
    EXPECT_EQ(qv::interp_counters().fx_node_groups, 1u);
}

TEST_F(InterpTest, WithTheMasterSwitchOffNothingIsWrittenAndNoCutDetected) {
    qv::InterpSwitches sw;
    sw.mtxgroup = false;
    sw.fx_auto = true;
    start(sw);
    put32(kNodeWord, kObject);
    std::vector<uint32_t> expected;
    for (uint32_t r : {sym::draw_object_tree, sym::func_800069A8_75A8, sym::view_angles_persp_draw,
                       sym::model_object_draw, sym::hit_sample_link}) {
        hook(r, r == sym::hit_sample_link ? 0 : kObject, r == sym::draw_object_tree ? kRoot : kNodeWord);
        for (uint32_t w : game_only(r)) expected.push_back(w);
    }
    EXPECT_EQ(list(), expected);
    EXPECT_EQ(qv::interp_counters().camera_cuts, 0u);
    EXPECT_FALSE(qv::take_camera_cut(nullptr));
}

// Under QV_MTXGROUP_LOG: the start line once, a root line per new root, the
// cut line, and a routine's line at most once in 30 frames.
TEST_F(InterpTest, TracesUnderTheLogSwitch) {
    testkit::MainLogInFolder log("interp_traces");
    qv::InterpSwitches sw;
    sw.log = true;
    start(sw);
    for (uint64_t f = 1; f <= 31; f++) {
        g_frame = f;
        if (f == 2) camera({200, 0, 0}, {200, 0, -10});
        list_start();
        hook(sym::draw_object_tree, kRoot, kRoot);
        hook(sym::view_angles_persp_draw, kObject);
    }
    EXPECT_EQ(log.lines_with({"[qv-mtxgroup] hook OBJETO activo (0x800068C0); QV_MTXGROUP=ON HOOK_OPCODE=E0 "
                              "EXT_OPCODE=64 MAGIC=525464"}),
              1);
    EXPECT_EQ(log.lines_with({"[qv-mtxgroup] root=80310000 slot=1 type=1 model=80320000", "(1/240)"}), 1);
    EXPECT_EQ(log.lines_with({"[qv-interp] corte de camara: gen=3 dist=200.0 dot=1.000"}), 1);
    EXPECT_EQ(log.lines_with({"[qv-emit] 82C4 f=1 cur=80400020->80400028 d=8 vtx=0 tri=0 tex=0 ops=DE:1  a0=80310100"}),
              1);
    EXPECT_EQ(log.lines_with({"[qv-emit] 82C4 f=31"}), 1);
    EXPECT_EQ(log.lines_with({"[qv-emit]"}), 2);
}

}  // namespace
