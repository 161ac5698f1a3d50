// The controller-pak screen: its start, the note list and the notices by
// accessory status, confirm and stick input, the look at the port every 16
// frames, the wait for a message and the way out.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

class PakNoteScreenTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80300000;
    static constexpr uint32_t kListing = sym::pak_note_listing;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        child_ = &fake(sym::process_create_child);
        repeat_ = &fake(sym::pad_set_auto_repeat);
        repeat_reset_ = &fake(sym::pad_reset_auto_repeat);
        goto_ = &fake(sym::process_goto);
        replace_ = &fake(sym::process_replace);
        probe_ = &fake(sym::func_80002BE0_37E0).does([this](uint8_t*, MipsContext* c) {
            c->r2 = port_answers_.empty() ? port_status_ : port_answers_.front();
            if (!port_answers_.empty()) port_answers_.pop_front();
        });
        read_ = &fake(sym::pak_directory_read).does([this](uint8_t*, MipsContext*) {
            put8(kListing + 0x200, static_cast<uint8_t>(port_status_));
            put8(kListing + 0x201, port_status_ == 0 ? 77 : 0);
        });
        window_ = &fake(sym::text_window_set_params).records_stack(11);
        compose_ = &fake(sym::text_slot_compose).records_stack(5).does([this](uint8_t* r, MipsContext* c) {
            // The extension string is read while the line is composed.
            const uint32_t sp = static_cast<uint32_t>(c->r29);
            if (static_cast<uint32_t>(c->r7) == sym::pak_screen_line_text ||
                static_cast<uint32_t>(c->r7) == sym::pak_screen_cursor_line_text) {
                const uint32_t ext = dirura::mem_u32(r, sp + 0x1C);
                extensions_.push_back({get8(ext), get8(ext + 1), get8(ext + 2)});
            }
        });
        say_ = &fake(sym::message_set_if_idle);
        idle_ = &fake(sym::message_is_idle).returns(1);
        // A listing of sixteen notes: names, extensions and sizes.
        for (uint32_t i = 0; i < 16; i++) {
            put8(kListing + 0x412 + 9 * i, static_cast<uint8_t>(0xA0 + i));
            put8(kListing + 0x412 + 9 * i + 1, static_cast<uint8_t>(0xB0 + i));
            put8(kListing + 0x412 + 9 * i + 2, 0xCC);
            put8(kListing + 0x4A2 + i, static_cast<uint8_t>(i * 3));
        }
    }

    void start() { call(sym::pak_screen_start, {kProcess}); }
    void frame(uint16_t pressed = 0, uint16_t stick = 0) {
        put16(sym::pad_record + 4, pressed);
        put16(sym::pad_record + 12, stick);
        call(sym::func_80107B60_1000330, {kProcess});
        put16(sym::pad_record + 4, 0);
        put16(sym::pad_record + 12, 0);
    }
    // A screen showing the list after its first frame, at frame count 1.
    void shown() {
        start();
        frame();
        clear_logs();
    }
    void clear_logs() {
        compose_before_ = compose_->count();
        goto_before_ = goto_->count();
        say_before_ = say_->count();
        probe_before_ = probe_->count();
        extensions_.clear();
    }
    std::vector<testkit::FakeCall> composed() const {
        return {compose_->calls().begin() + static_cast<long>(compose_before_), compose_->calls().end()};
    }
    size_t gotos() const { return goto_->count() - goto_before_; }
    size_t says() const { return say_->count() - say_before_; }
    size_t probes() const { return probe_->count() - probe_before_; }
    uint8_t cursor() const { return get8(sym::pak_screen_cursor); }
    uint8_t choice() const { return get8(sym::pak_screen_choice); }

    testkit::Fake *child_, *repeat_, *repeat_reset_, *goto_, *replace_, *probe_, *read_, *window_, *compose_, *say_,
        *idle_;
    uint32_t port_status_ = 0;
    std::deque<uint32_t> port_answers_;
    std::vector<std::vector<uint8_t>> extensions_;
    size_t compose_before_ = 0, goto_before_ = 0, say_before_ = 0, probe_before_ = 0;
};

TEST_F(PakNoteScreenTest, StartMakesHelpersAndSetsTheScreenUp) {
    put8(sym::pak_screen_cursor, 9);
    put8(sym::pak_screen_choice, 1);
    put8(sym::pak_screen_frame, 33);
    start();
    ASSERT_EQ(child_->count(), 3u);
    const uint32_t descriptors[3] = {sym::engine_child_descriptor_e, sym::engine_child_descriptor_c,
                                     sym::engine_child_descriptor_d};
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(child_->call(i).a[0], kProcess);
        EXPECT_EQ(child_->call(i).a[1], descriptors[i]);
    }
    EXPECT_EQ(get8(sym::pak_screen_redraw), 1);
    EXPECT_EQ(get8(sym::pak_screen_rescan), 1);
    EXPECT_EQ(cursor(), 0);
    EXPECT_EQ(choice(), 0);
    EXPECT_EQ(get8(sym::pak_screen_frame), 0);
    ASSERT_EQ(repeat_->count(), 1u);
    const auto& r = repeat_->call();
    EXPECT_EQ((std::vector<uint32_t>{r.a[0], r.a[1], r.a[2], r.a[3]}), (std::vector<uint32_t>{0x0C000C0C, 10, 2, 0}));
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::func_80107B60_1000330);
}

// The first frame reads the pak of port 1 and lays out the window, the title,
// the choice line with the free pages and the sixteen note lines.
TEST_F(PakNoteScreenTest, FirstFrameListsTheNotes) {
    start();
    put8(sym::pak_screen_cursor, 5);
    frame();
    ASSERT_EQ(read_->count(), 1u);
    EXPECT_EQ(read_->call().a[0], 0u);
    EXPECT_EQ(read_->call().a[1], kListing);
    EXPECT_EQ(get8(sym::pak_screen_redraw), 0);
    EXPECT_EQ(get8(sym::pak_screen_rescan), 0);
    EXPECT_EQ(get8(sym::pak_screen_frame), 1);

    ASSERT_EQ(window_->count(), 1u);
    const auto& w = window_->call();
    EXPECT_EQ(w.a[0], 0u);
    EXPECT_EQ(w.a[1], sym::pak_screen_window_keys);
    EXPECT_EQ(w.a[2], 0x24u);
    EXPECT_EQ(w.a[3], 0x32u);
    EXPECT_EQ(w.stack, (std::vector<uint32_t>{0xF8, 0xA6, 1, 0, 0, 0, 0xA0, 0xFF, 0xFF, 0xFF, 0xFF}));

    const auto c = composed();
    ASSERT_EQ(c.size(), 3u + 16u);
    EXPECT_EQ((std::vector<uint32_t>{c[0].a[0], c[0].a[1], c[0].a[2], c[0].a[3], c[0].stack[0]}),
              (std::vector<uint32_t>{1, 2000, 0x15, sym::pak_screen_title_text, 4}));
    EXPECT_EQ((std::vector<uint32_t>{c[1].a[0], c[1].a[1], c[1].a[2], c[1].a[3]}),
              (std::vector<uint32_t>{2, 0x38, 0x23, sym::pak_screen_choice_a_text}));
    EXPECT_EQ((std::vector<uint32_t>(c[1].stack.begin(), c[1].stack.begin() + 4)),
              (std::vector<uint32_t>{4, 6, 0, 77}));
    EXPECT_EQ((std::vector<uint32_t>{c[2].a[0], c[2].a[1], c[2].a[2], c[2].a[3], c[2].stack[0]}),
              (std::vector<uint32_t>{3, 0, 0, sym::pak_screen_list_text, 4}));
    for (uint32_t i = 0; i < 16; i++) {
        SCOPED_TRACE(i);
        const auto& line = c[3 + i];
        const bool at = i == 5;
        EXPECT_EQ((std::vector<uint32_t>{line.a[0], line.a[1], line.a[2], line.a[3]}),
                  (std::vector<uint32_t>{4 + i, 0x28, 0x32 + 10 * i,
                                         at ? sym::pak_screen_cursor_line_text : sym::pak_screen_line_text}));
        EXPECT_EQ(line.stack[0], at ? 0u : 6u);
        EXPECT_EQ(line.stack[1], i + 1);
        EXPECT_EQ(line.stack[2], kListing + 0x202 + 33 * i);
        EXPECT_EQ(line.stack[4], i * 3);
        EXPECT_EQ(extensions_.at(i),
                  (std::vector<uint8_t>{static_cast<uint8_t>(0xA0 + i), static_cast<uint8_t>(0xB0 + i), 0}));
    }
}

// Every accessory status other than a readable pak: its notice in slot 3,
// its line text on the sixteen lines and the cursor back to 0; a controller
// failure and a device or identification error post their message and wait.
// The other statuses draw nothing beyond the choice line.
TEST_F(PakNoteScreenTest, NoticesByStatus) {
    struct Case {
        uint32_t status;
        uint32_t x, y, text, line, message;  // text 0: nothing drawn
    };
    const Case cases[] = {
        {1, 2000, 0x78, sym::pak_screen_no_pak_text, sym::pak_screen_no_pak_line, 0},
        {3, 0, 0, sym::pak_screen_failure_text, sym::pak_screen_failure_line, sym::pak_failure_message},
        {4, 0, 0, sym::pak_screen_error_text, sym::pak_screen_error_line, sym::pak_error_message},
        {5, 0, 0, sym::pak_screen_error_text, sym::pak_screen_error_line, sym::pak_error_message},
        {7, 2000, 0x78, sym::pak_screen_rumble_text, sym::pak_screen_rumble_line, 0},
        {15, 2000, 0x78, sym::pak_screen_transfer_text, sym::pak_screen_transfer_line, 0},
        {2, 0, 0, 0, 0, 0},
        {6, 0, 0, 0, 0, 0},
        {14, 0, 0, 0, 0, 0},
        {16, 0, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.status);
        port_status_ = k.status;
        start();
        put8(sym::pak_screen_cursor, 7);
        clear_logs();
        frame();
        const auto c = composed();
        if (k.text == 0) {
            EXPECT_EQ(c.size(), 2u);
            EXPECT_EQ(cursor(), 7);
            EXPECT_EQ(says(), 0u);
            continue;
        }
        ASSERT_EQ(c.size(), 3u + 16u);
        EXPECT_EQ(c[1].stack[3], 0u);  // no free pages
        EXPECT_EQ((std::vector<uint32_t>{c[2].a[0], c[2].a[1], c[2].a[2], c[2].a[3], c[2].stack[0]}),
                  (std::vector<uint32_t>{3, k.x, k.y, k.text, 4}));
        for (uint32_t i = 0; i < 16; i++) {
            const auto& l = c[3 + i];
            EXPECT_EQ((std::vector<uint32_t>{l.a[0], l.a[1], l.a[2], l.a[3], l.stack[0]}),
                      (std::vector<uint32_t>{4 + i, 0, 0, k.line, 4}));
        }
        EXPECT_EQ(cursor(), 0);
        if (k.message != 0) {
            ASSERT_EQ(says(), 1u);
            EXPECT_EQ(say_->calls().back().a[0], k.message);
            ASSERT_EQ(gotos(), 1u);
            EXPECT_EQ(goto_->calls().back().a[1], sym::pak_screen_wait_message);
        } else {
            EXPECT_EQ(says(), 0u);
            EXPECT_EQ(gotos(), 0u);
        }
    }
}

// A confirm (A, Z or START) while a redraw or rescan is pending is ignored
// and the stick still counts; on a readable pak with the first choice it
// posts the note message with the cursor's note; on an unreadable pak it
// does nothing, not even the stick; with the second choice it leaves.
TEST_F(PakNoteScreenTest, Confirm) {
    for (uint16_t button : {0x8000, 0x2000, 0x1000}) {
        SCOPED_TRACE(button);
        port_status_ = 0;
        shown();
        put8(sym::pak_screen_cursor, 3);
        put8(sym::pak_screen_redraw, 1);
        frame(button, 0x0400);
        EXPECT_EQ(says(), 0u);
        EXPECT_EQ(gotos(), 0u);
        EXPECT_EQ(cursor(), 4);

        put16(gs(0x352), 0x5555);
        frame(button);
        ASSERT_EQ(says(), 1u);
        EXPECT_EQ(say_->calls().back().a[0], sym::pak_note_message);
        EXPECT_EQ(get16(gs(0x352)), 0);
        EXPECT_EQ(get16(gs(0x354)), 4);
        ASSERT_EQ(gotos(), 1u);
        EXPECT_EQ(goto_->calls().back().a[1], sym::pak_screen_wait_message);
        EXPECT_EQ(get8(sym::pak_screen_redraw), 1);
        EXPECT_EQ(get8(sym::pak_screen_rescan), 1);
        EXPECT_EQ(get8(sym::pak_screen_frame), 3);
    }

    port_status_ = 1;
    shown();
    clear_logs();
    const uint8_t frame_count = get8(sym::pak_screen_frame);
    frame(0x8000, 0x0400);
    EXPECT_EQ(says(), 0u);
    EXPECT_EQ(gotos(), 0u);
    EXPECT_EQ(cursor(), 0);
    EXPECT_EQ(composed().size(), 0u);
    EXPECT_EQ(get8(sym::pak_screen_frame), frame_count + 1);

    port_status_ = 0;
    shown();
    put8(sym::pak_screen_choice, 1);
    frame(0x1000);
    ASSERT_EQ(gotos(), 1u);
    EXPECT_EQ(goto_->calls().back().a[1], sym::pak_screen_leave);
    EXPECT_EQ(says(), 0u);
}

// Up and down move the cursor round the sixteen lines, left and right each
// toggle the choice, and every move redraws that frame.
TEST_F(PakNoteScreenTest, StickMovesCursorAndChoice) {
    struct Case {
        uint16_t stick;
        uint8_t cursor, choice, new_cursor, new_choice;
    };
    const Case cases[] = {
        {0x0400, 15, 0, 0, 0}, {0x0800, 0, 0, 15, 0}, {0x0400, 6, 1, 7, 1},
        {0x0200, 6, 0, 6, 1},  {0x0100, 6, 0, 6, 1},  {0x0100, 6, 1, 6, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.stick << " " << int(k.cursor) << " " << int(k.choice));
        shown();
        put8(sym::pak_screen_cursor, k.cursor);
        put8(sym::pak_screen_choice, k.choice);
        frame(0, k.stick);
        EXPECT_EQ(cursor(), k.new_cursor);
        EXPECT_EQ(choice(), k.new_choice);
        const auto c = composed();
        ASSERT_EQ(c.size(), 3u + 16u);
        EXPECT_EQ(c[1].a[3], k.new_choice == 0 ? sym::pak_screen_choice_a_text : sym::pak_screen_choice_b_text);
        EXPECT_EQ(c[3 + k.new_cursor].a[3], sym::pak_screen_cursor_line_text);
    }
}

// The port is probed every 16 frames (a new pak once more); a pak taken out
// shows the no-pak notice within 16 frames, with the cursor back to 0.
TEST_F(PakNoteScreenTest, PakRemovedWhileListed) {
    shown();
    put8(sym::pak_screen_cursor, 9);
    for (int i = 1; i < 16; i++) frame();
    EXPECT_EQ(probes(), 0u);
    EXPECT_EQ(composed().size(), 0u);

    port_status_ = 1;
    frame();                  // frame count 16
    EXPECT_EQ(probes(), 2u);  // the look at the port, then the rescan's
    ASSERT_EQ(read_->count(), 2u);
    const auto c = composed();
    ASSERT_EQ(c.size(), 3u + 16u);
    EXPECT_EQ(c[2].a[3], sym::pak_screen_no_pak_text);
    EXPECT_EQ(cursor(), 0);

    // A new pak is probed once more, and its second answer counts.
    for (uint32_t second : {0u, 1u}) {
        SCOPED_TRACE(second);
        port_status_ = 0;
        shown();
        put8(sym::pak_screen_frame, 0x20);
        port_answers_ = {2, second};
        frame();
        EXPECT_EQ(probes(), second == 0 ? 2u : 3u);
        EXPECT_EQ(composed().empty(), second == 0);
    }
}

TEST_F(PakNoteScreenTest, WaitMessageThenRescan) {
    put8(sym::pak_screen_redraw, 0);
    put8(sym::pak_screen_rescan, 0);
    idle_->returns(0);
    call(sym::pak_screen_wait_message, {kProcess});
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(get8(sym::pak_screen_rescan), 0);

    idle_->returns(1);
    call(sym::pak_screen_wait_message, {kProcess});
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kProcess);
    EXPECT_EQ(goto_->call().a[1], sym::func_80107B60_1000330);
    EXPECT_EQ(get8(sym::pak_screen_redraw), 1);
    EXPECT_EQ(get8(sym::pak_screen_rescan), 1);
}

TEST_F(PakNoteScreenTest, LeaveRestoresRepeatAndReplacesTheProcess) {
    call(sym::pak_screen_leave, {kProcess});
    ASSERT_EQ(repeat_reset_->count(), 1u);
    EXPECT_EQ(repeat_reset_->call().a[0], 0u);
    ASSERT_EQ(replace_->count(), 1u);
    EXPECT_EQ(replace_->call().a[0], kProcess);
    EXPECT_EQ(replace_->call().a[1], sym::scene_handoff_descriptor);
    EXPECT_EQ(call_log(), (std::vector<uint32_t>{sym::pad_reset_auto_repeat, sym::process_replace}));
}

}  // namespace
