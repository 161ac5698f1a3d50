// The engine restarts: the order of the rebuild, the overlay area and pools
// they lay out, the area registration by scene, and the soft reset's first
// transition.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/logo.h"
#include "sym/main.h"
#include "sym/script_library.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }
constexpr uint32_t kManager = 0x80250000;
constexpr uint32_t kRoot = 0x80251000;
constexpr uint32_t kCursor = 0x80230000;  // behind the scene's overlays

class EngineRestartTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t f :
             {sym::resource_table_clear, sym::heap_init, sym::process_system_init, sym::resource_free_shared_block,
              sym::resource_alloc_shared_block, sym::file_load_to_shared_block, sym::actor_records_clear,
              sym::logo::area_actor_records_register, sym::func_801256C4_101DE94, sym::sound_play,
              sym::pad_reset_auto_repeat_all, sym::pad_set_auto_repeat, sym::event_flags_b_clear_all,
              sym::event_flags_c_clear_all, sym::event_flags_clear_all, sym::state_byte_16_put,
              sym::process_create_child, sym::process_goto, sym::memory_expanded_at_boot}) {
            fakes_.push_back(&fake(f));
        }
        kind_ = &fake(sym::scene_transition_kind).returns(1);
        root_ = &fake(sym::process_create_root).returns(kRoot);
        fake(sym::func_801251BC_101D98C).does([](uint8_t* rdram, MipsContext*) {
            dirura::mem_w32(rdram, sym::file_load_cursor, kCursor);
        });
        fake(sym::mem_zero).does([](uint8_t* rdram, MipsContext* c) {
            for (uint32_t i = 0; i < static_cast<uint32_t>(c->r5); i++) {
                dirura::mem_w8(rdram, static_cast<uint32_t>(c->r4) + i, 0);
            }
        });
        put32(sym::run_current_process, kManager);
    }

    testkit::Fake& of(uint32_t vram) {
        for (testkit::Fake* f : fakes_) {
            if (f->vram() == vram) return *f;
        }
        throw std::runtime_error("no fake");
    }
    void restart(uint32_t handler) {
        args({kManager, sym::process_object_list});
        run_at(handler);
    }
    void expect_pools(std::vector<uint32_t> counts) {
        const testkit::FakeCall& c = of(sym::process_system_init).calls().back();
        EXPECT_EQ((std::vector<uint32_t>{c.a[0], c.a[1], c.a[2], c.a[3], c.stack.at(0)}), counts);
    }

    std::vector<testkit::Fake*> fakes_;
    testkit::Fake *kind_, *root_;
};

TEST_F(EngineRestartTest, FullRestartLoadsTheSceneAndBuildsTheHeapBehindIt) {
    put16(gs(0x04), 20);
    put32(gs(0x20), 0x80300000);
    restart(sym::func_80123934_101C104);
    EXPECT_EQ(get8(gs(0x17E)), 3u);
    EXPECT_EQ(get16(sym::frame_hold_word), 2u) << "scene 20 keeps the last picture";
    const std::vector<uint32_t> order = {
        sym::resource_table_clear,       sym::func_801251BC_101D98C,       sym::heap_init,
        sym::resource_free_shared_block, sym::resource_alloc_shared_block, sym::file_load_to_shared_block,
        sym::scene_transition_kind,      sym::actor_records_clear,         sym::logo::area_actor_records_register,
        sym::resource_free_shared_block, sym::func_801256C4_101DE94,       sym::process_system_init,
        sym::process_create_root};
    EXPECT_EQ(call_log(), order);
    EXPECT_EQ(of(sym::heap_init).call().a[0], kCursor);
    EXPECT_EQ(of(sym::heap_init).call().a[1], 0x8038F800u - kCursor);
    EXPECT_EQ(of(sym::resource_alloc_shared_block).call().a[0], 0xC000u);
    EXPECT_EQ(of(sym::file_load_to_shared_block).call().a[0], 55u);
    EXPECT_EQ(of(sym::logo::area_actor_records_register).call().a[0], 2u);
    expect_pools({150, 500, 400, 250, 300});
    EXPECT_EQ(root_->call().a[0], sym::scene_manager_descriptor);
    EXPECT_EQ(get32(sym::run_current_process), kRoot);
    EXPECT_EQ(get32(gs(0x20)), 0u);
}

TEST_F(EngineRestartTest, AreaRegistrationByScene) {
    struct Case {
        uint16_t scene;
        uint32_t kind;
        int area;  // -1: none
        bool first;
    };
    const Case cases[] = {{0, 1, 0, true},    {5, 1, 0, false},    {6, 1, -1, false},  {10, 1, 1, true},
                          {19, 1, 1, false},  {22, 1, -1, false},  {24, 1, 2, false},  {37, 1, 3, false},
                          {38, 1, -1, false}, {56, 1, 5, false},   {57, 1, -1, false}, {60, 1, 6, true},
                          {61, 1, -1, false}, {63, 1, 6, true},    {70, 1, 7, false},  {73, 1, -1, false},
                          {76, 1, 7, true},   {77, 1, 7, false},   {80, 1, 8, true},   {93, 1, 9, false},
                          {94, 1, -1, false}, {118, 1, -1, false}, {10, 24, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scene << " kind " << c.kind);
        put16(gs(0x04), c.scene);
        put16(gs(0x02), 0x40);
        kind_->returns(c.kind);
        const size_t registered = of(sym::logo::area_actor_records_register).count();
        const size_t cleared = of(sym::actor_records_clear).count();
        restart(sym::func_80123934_101C104);
        const bool listed = c.area >= 0;
        ASSERT_EQ(of(sym::logo::area_actor_records_register).count() - registered, listed ? 1u : 0u);
        EXPECT_EQ(of(sym::actor_records_clear).count() - cleared, listed ? 1u : 0u);
        if (listed) {
            EXPECT_EQ(of(sym::logo::area_actor_records_register).calls().back().a[0], uint32_t(c.area));
        }
        EXPECT_EQ(get16(gs(0x02)), c.first ? 1u : 0x40u);
    }
}

TEST_F(EngineRestartTest, MinimalRestart) {
    for (uint32_t i = 0; i < 4; i++) put16(sym::clear_color + 2 * i, 0x7777);
    put16(gs(0x04), 20);
    restart(sym::engine_restart_minimal);
    EXPECT_EQ(get8(gs(0x17E)), 1u);
    EXPECT_EQ(get16(sym::frame_hold_word), 0u);
    EXPECT_EQ(of(sym::heap_init).call().a[0], game::sections::file_9.ram);
    EXPECT_EQ(of(sym::heap_init).call().a[1], 0x1D0660u);
    expect_pools({100, 200, 400, 200, 100});
    EXPECT_EQ(of(sym::resource_alloc_shared_block).call().a[0], 0x4000u);
    EXPECT_EQ(of(sym::file_load_to_shared_block).call().a[0], 99u);
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(get16(sym::clear_color + 2 * i), 0u);
    EXPECT_EQ(root_->call().a[0], sym::minimal_root_descriptor);
    EXPECT_EQ(get32(sym::run_current_process), kRoot);
}

TEST_F(EngineRestartTest, SoftResetPostsTheFirstTransitionOverAClearedState) {
    struct Case {
        uint32_t buttons;
        uint8_t select;
        uint32_t expanded;
        uint8_t kind;
        uint16_t scene;
    };
    const Case cases[] = {{0, 1, 1, 36, 118}, {0x8000, 1, 0, 7, 260}, {0x8000, 0, 0, 17, 115}, {0x8000, 0, 1, 33, 119}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buttons << " " << int{c.select} << " " << c.expanded);
        std::vector<uint8_t> junk(0x1160, 0x5A);
        put_bytes(sym::game_state, junk);
        put32(sym::pad_record, c.buttons);
        put8(sym::soft_reset_select_byte, c.select);
        of(sym::memory_expanded_at_boot).returns(c.expanded);
        put8(sym::staged_load_state, 0);
        put32(sym::pause_word, 1);
        restart(sym::engine_soft_reset);
        EXPECT_EQ(get8(gs(0x17C)), c.kind);
        EXPECT_EQ(get16(gs(0x04)), c.scene);
        EXPECT_EQ(get8(gs(0x17D)), 1u);
        EXPECT_EQ(get8(gs(0x165)), 0u) << "the fades are cleared after the request";
        EXPECT_EQ(get8(gs(0x166)), 0u);
        EXPECT_EQ(get8(gs(0x17E)), 0u);
        EXPECT_EQ(get16(gs(0x02)), 1u);
        EXPECT_EQ(get_bytes(gs(0x17), 6), (std::vector<uint8_t>{0, 1, 1, 0, 1, 1}));
        EXPECT_EQ(get32(gs(0x100)), 0u) << "zero-filled";
        EXPECT_EQ(get32(gs(0x1154)), 0u);
        EXPECT_EQ(get8(gs(0x1158)), 0x5Au) << "the frame records stay";
        EXPECT_EQ(get32(sym::pause_word), 0u);
        expect_pools({100, 200, 400, 200, 100});
        EXPECT_EQ(of(sym::file_load_to_shared_block).calls().back().a[0], 55u);
        EXPECT_EQ(of(sym::sound_play).calls().back().a[0], 1u);
        EXPECT_EQ(root_->calls().back().a[0], sym::soft_reset_root_descriptor);
    }
    // Staged loading still on: the request is refused, nothing is pending.
    put8(sym::staged_load_state, 1);
    put32(sym::pad_record, 0);
    restart(sym::engine_soft_reset);
    EXPECT_EQ(get8(gs(0x17D)), 0u);
    EXPECT_EQ(get8(sym::staged_load_state), 0u);
    const std::vector<uint32_t> flags = {sym::event_flags_b_clear_all, sym::event_flags_c_clear_all,
                                         sym::event_flags_clear_all};
    std::vector<uint32_t> seen;
    for (uint32_t v : call_log()) {
        if (v == flags[0] || v == flags[1] || v == flags[2]) seen.push_back(v);
    }
    EXPECT_EQ(std::vector<uint32_t>(seen.end() - 3, seen.end()), flags);
}

TEST_F(EngineRestartTest, ScriptModeHandsTheProcessToTheScriptLibrary) {
    put16(gs(0x06), 9);
    put32(gs(0x258), 1);
    put32(gs(0x294), 1);
    restart(sym::script_mode_enter);
    EXPECT_EQ(get8(gs(0x17E)), 2u);
    EXPECT_EQ(get32(gs(0x258)), 0u);
    EXPECT_EQ(get32(gs(0x294)), 0u);
    EXPECT_EQ(get16(gs(0x06)), 0u);
    EXPECT_EQ(get8(gs(0x2AD)), 1u);
    EXPECT_EQ(get8(gs(0x2AE)), 0xFFu);
    const testkit::Fake& child = of(sym::process_create_child);
    ASSERT_EQ(child.count(), 4u);
    const std::vector<uint32_t> want = {sym::camera_process_descriptor, sym::engine_child_descriptor_a,
                                        sym::engine_child_descriptor_b, sym::engine_child_descriptor_c};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(child.calls()[i].a[0], kManager);
        EXPECT_EQ(child.calls()[i].a[1], want[i]);
    }
    const testkit::FakeCall& rep = of(sym::pad_set_auto_repeat).call();
    EXPECT_EQ((std::vector<uint32_t>{rep.a[0], rep.a[1], rep.a[2], rep.a[3]}),
              (std::vector<uint32_t>{0x0C000C0C, 10, 2, 0}));
    EXPECT_EQ(of(sym::process_goto).call().a[1], sym::script_library::scene_channel2_owner_start);
}

}  // namespace
