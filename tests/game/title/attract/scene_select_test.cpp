// The scene select menu: its opening states, the lines of both layouts, the
// cursor with its wrap-round and mark, and the scene each confirm requests.
#include "attract_fixture.h"

namespace {

using attract_test::AttractTest;

constexpr uint32_t kLayout = sym::system_work + 0x42FE;
constexpr uint32_t kSceneIndex = sym::game_state + 0x04;

class SceneSelectTest : public AttractTest {
protected:
    void SetUp() override {
        AttractTest::SetUp();
        for (uint32_t s : {sym::process_create_child, sym::pad_set_auto_repeat, sym::func_80152238_104AA08,
                           sym::func_80152230_104AA00, sym::kind_slot_remove, sym::title::title_root_destroy}) {
            stub(s);
        }
        request_ = &stub(sym::func_8012FE50_1028620);
        request_->records_stack(1);
    }

    uint16_t cursor() const { return get16(kProcess + 0x92); }
    uint16_t frames() const { return get16(kProcess + 0x90); }

    // Composes the menu of a layout and clears the log of texts.
    void open_menu(uint8_t layout) {
        put8(kLayout, layout);
        run_state(sym::title::scene_select_compose);
        compose_->calls();
        compose_count_ = compose_->count();
    }
    // One frame of the menu with the given presses.
    void frame(uint16_t buttons, uint16_t stick = 0) {
        press(buttons, stick);
        compose_count_ = compose_->count();
        step(kProcess);
    }
    // The cursor mark composed in the last frame.
    Text mark() const { return text(compose_count_); }

    testkit::Fake* request_ = nullptr;
    size_t compose_count_ = 0;
};

TEST_F(SceneSelectTest, OpeningRunsItsStatesOneFrameEach) {
    put32(sym::title::scene_select_process, 0x12345678);
    run_state(sym::title::scene_select_keep_process);
    EXPECT_EQ(get32(sym::title::scene_select_process), kProcess);
    put32(kProcess + kMainHandler, 0);
    call(sym::title::scene_select_open);
    EXPECT_EQ(handler(kProcess), sym::title::scene_select_start);

    put16(kProcess + 0x90, 55);
    for (uint32_t i = 0; i < 4; i++) put16(sym::system_work + 0x92 + 2 * i, 0xAAAA);
    step(kProcess);  // start
    EXPECT_EQ(of(sym::process_create_child).call().a[0], kProcess);
    EXPECT_EQ(of(sym::process_create_child).call().a[1], sym::engine_child_descriptor_d);
    EXPECT_EQ(get32(sym::title::scene_select_work_ptr), kProcess + 0x90);
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(of(sym::pad_set_auto_repeat).call().a[0], 0x0C000C0Cu);
    EXPECT_EQ(handler(kProcess), sym::title::scene_select_first_frame);

    step(kProcess);  // first frame
    EXPECT_EQ(frames(), 1u);
    EXPECT_EQ(of(sym::func_80152238_104AA08).count(), 1u);
    EXPECT_EQ(handler(kProcess), sym::title::scene_select_clear_title);
    EXPECT_EQ(of(sym::title::title_root_destroy).count(), 0u);

    step(kProcess);  // the title goes
    EXPECT_EQ(of(sym::kind_slot_remove).call().a[0], 128u);
    EXPECT_EQ(of(sym::title::title_root_destroy).count(), 1u);
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(get16(sym::system_work + 0x92 + 2 * i), 0u);
    EXPECT_EQ(handler(kProcess), sym::title::scene_select_compose);

    step(kProcess);  // compose
    EXPECT_EQ(of(sym::pad_set_auto_repeat).count(), 2u);
    EXPECT_EQ(handler(kProcess), sym::title::func_801BF630_11B9100);
    EXPECT_EQ(of(sym::func_8012FE50_1028620).count(), 0u);
}

TEST_F(SceneSelectTest, ShortLayoutComposesSevenLines) {
    put16(kProcess + 0x90, 9);
    put16(kProcess + 0x92, 4);
    open_menu(1);
    ASSERT_EQ(compose_->count(), 8u);
    EXPECT_EQ(text(0).slot, 0u);
    EXPECT_EQ(text(0).x, 140u);
    EXPECT_EQ(text(0).y, 80u);
    EXPECT_EQ(text(0).text, sym::title::scene_select_short_heading);
    const uint32_t slots[] = {2, 4, 6, 8, 10, 12, 13};
    for (uint32_t n = 0; n < 7; n++) {
        const Text t = text(1 + n);
        EXPECT_EQ(t.slot, slots[n]);
        EXPECT_EQ(t.x, 128u);
        EXPECT_EQ(t.y, 96 + 12 * n);
        EXPECT_EQ(t.text, sym::title::scene_select_short_lines + 0x1C * n);
        EXPECT_EQ(t.extra, (std::vector<uint32_t>{3, 2}));
    }
    EXPECT_EQ(cursor(), 0u);
    EXPECT_EQ(frames(), 0u);
}

TEST_F(SceneSelectTest, AnyOtherLayoutComposesSixteenLines) {
    for (uint8_t layout : {0, 2, 255}) {
        const size_t before = compose_->count();
        open_menu(layout);
        ASSERT_EQ(compose_->count() - before, 17u);
        const Text h = text(before);
        EXPECT_EQ(h.slot, 0u);
        EXPECT_EQ(h.x, 2000u);
        EXPECT_EQ(h.y, 25u);
        EXPECT_EQ(h.text, sym::title::scene_select_long_heading);
        EXPECT_EQ(h.extra[0], 2u);
        const uint32_t ys[] = {44, 62, 70, 78, 86, 94, 102, 110, 118, 126, 134, 142, 158, 166, 174, 190};
        for (uint32_t n = 0; n < 16; n++) {
            const Text t = text(before + 1 + n);
            EXPECT_EQ(t.slot, 2 + n);
            EXPECT_EQ(t.x, 116u);
            EXPECT_EQ(t.y, ys[n]);
            EXPECT_EQ(t.text, n == 0 ? sym::title::scene_select_long_line0
                                     : sym::title::scene_select_long_lines + 12 * (n - 1));
            EXPECT_EQ(t.extra[0], 2u);
        }
    }
}

// Up and down (D-pad, C buttons or stick) move the cursor with wrap-round; in
// one frame up comes first. The mark follows the new cursor.
TEST_F(SceneSelectTest, CursorMovesWrapsAndCarriesItsMark) {
    struct Case {
        uint8_t layout;
        uint16_t from, buttons, stick, to;
    } cases[] = {
        {1, 0, 0x0800, 0, 6},  {1, 6, 0x0400, 0, 0},      {1, 3, 0x0008, 0, 2},      {1, 3, 0x0004, 0, 4},
        {1, 3, 0, 0x0800, 2},  {1, 3, 0, 0x0400, 4},      {1, 3, 0x0C00, 0, 3},      {1, 0, 0x0808, 0x0400, 0},
        {1, 2, 0, 0, 2},       {1, 2, 0x0200, 0x0200, 2}, {0, 0, 0x0800, 0, 15},     {0, 15, 0x0004, 0, 0},
        {0, 15, 0, 0x0400, 0}, {0, 7, 0x0008, 0, 6},      {0, 0, 0x0808, 0x0C00, 0},
    };
    for (const Case& c : cases) {
        open_menu(c.layout);
        put16(kProcess + 0x92, c.from);
        put16(kProcess + 0x90, 40);
        frame(c.buttons, c.stick);
        const std::string what = std::to_string(c.layout) + " from " + std::to_string(c.from);
        EXPECT_EQ(cursor(), c.to) << what;
        const bool moved = ((c.buttons & 0x0C0C) | (c.stick & 0x0C00)) != 0;
        EXPECT_EQ(frames(), moved ? 1u : 41u) << what;
        ASSERT_EQ(compose_->count(), compose_count_ + 1) << what;
        const Text m = mark();
        EXPECT_EQ(m.slot, 1u) << what;
        if (c.layout == 1) {
            EXPECT_EQ(m.x, 100u) << what;
            EXPECT_EQ(m.y, 96u + 12u * c.to) << what;
            EXPECT_EQ(m.text, sym::title::scene_select_short_mark) << what;
            EXPECT_EQ(m.extra[0], 1u) << what;
        } else {
            const uint32_t ys[] = {44, 62, 70, 78, 86, 94, 102, 110, 118, 126, 134, 142, 158, 166, 174, 190};
            EXPECT_EQ(m.x, 106u) << what;
            EXPECT_EQ(m.y, ys[c.to]) << what;
            EXPECT_EQ(m.text, sym::title::scene_select_long_marks + 8u * c.to) << what;
            EXPECT_EQ(m.extra, (std::vector<uint32_t>{5, 2})) << what;
        }
    }
    EXPECT_EQ(request_->count(), 0u);
}

// Each line's confirm: the request of its row, with the scene index as the
// previous frame left it; the scene index then follows the cursor.
TEST_F(SceneSelectTest, ConfirmRequestsTheLinesScene) {
    struct Case {
        uint8_t layout;
        uint16_t line;
        uint32_t kind, scene, fifth;
        bool empty_call;
        uint16_t index_after;
    } cases[] = {
        {1, 0, 7, 500, 2, false, 0},    {1, 1, 7, 500, 0, false, 260},  {1, 5, 7, 500, 0, false, 120},
        {1, 6, 20, 190, 0, false, 194}, {0, 0, 15, 500, 2, false, 260}, {0, 1, 15, 500, 0, true, 0},
        {0, 8, 15, 500, 0, true, 75},   {0, 14, 15, 500, 0, true, 154}, {0, 15, 20, 190, 0, false, 190},
    };
    for (const Case& c : cases) {
        open_menu(c.layout);
        put16(kProcess + 0x92, c.line);
        put16(kSceneIndex, 500);
        put8(sym::game_state + 0xF6, 9);
        const size_t requests = request_->count(), empties = of(sym::func_80152230_104AA00).count();
        frame(0x8000);
        const std::string what = std::to_string(c.layout) + " line " + std::to_string(c.line);
        ASSERT_EQ(request_->count(), requests + 1) << what;
        const auto& r = request_->call(requests);
        EXPECT_EQ(r.a[0], c.kind) << what;
        EXPECT_EQ(r.a[1], c.scene) << what;
        EXPECT_EQ(r.a[2], 0u) << what;
        EXPECT_EQ(r.a[3], 0u) << what;
        EXPECT_EQ(r.stack[0], c.fifth) << what;
        EXPECT_EQ(of(sym::func_80152230_104AA00).count() - empties, c.empty_call ? 1u : 0u) << what;
        EXPECT_EQ(get16(kSceneIndex), c.index_after) << what;
        EXPECT_EQ(get8(sym::game_state + 0xF6), c.layout == 1 ? 9u : 0u) << what;
        EXPECT_EQ(handler(kProcess), sym::title::func_801BF630_11B9100) << what;
    }
}

// The scene index a confirm requests lags one frame behind the cursor; B
// confirms here too.
TEST_F(SceneSelectTest, ConfirmUsesThePreviousFramesSceneIndex) {
    put16(kSceneIndex, 77);
    open_menu(0);
    frame(0x4000 | 0x0004);  // B and down in the menu's first frame
    EXPECT_EQ(cursor(), 1u);
    ASSERT_EQ(request_->count(), 1u);
    EXPECT_EQ(request_->call(0).a[1], 77u);  // the index from before the menu
    EXPECT_EQ(request_->call(0).a[0], 15u);
    EXPECT_EQ(get16(kSceneIndex), 0u);

    frame(0x1000 | 0x0004);  // START and down: the request still names line 1
    EXPECT_EQ(cursor(), 2u);
    EXPECT_EQ(request_->call(1).a[1], 0u);
    EXPECT_EQ(get16(kSceneIndex), 10u);

    frame(0x2000);
    EXPECT_EQ(request_->call(2).a[1], 10u);
    frame(0);
    EXPECT_EQ(request_->count(), 3u);
}

}  // namespace
