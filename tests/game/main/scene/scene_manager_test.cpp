// The scene manager: a transition carried out frame by frame with its
// fade-out and fade-in, the refusal of further requests while it runs, the
// dispatch by scene class and the waits of the scene begin.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }
constexpr uint32_t kManager = 0x80250000;
constexpr uint32_t kNewManager = 0x80251000;
constexpr uint32_t kPlayer = 0x80252000;
constexpr uint32_t kPlayerObject = 0x80253000;
constexpr uint32_t kCamera = 0x80254000;
constexpr uint32_t kCameraObject = 0x80255000;
constexpr uint32_t kHandler = 0x18;  // a process's main handler word
constexpr uint32_t kPending = gs(0x17D);
constexpr uint32_t kState = gs(0x17E);
constexpr uint32_t kClass = gs(0x17F);
constexpr uint32_t kFadeBusy = gs(0x164);
constexpr uint32_t kSceneIndex = gs(0x04);
constexpr uint32_t kGameMode = gs(0x2C);

class SceneManagerTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        pad_ = &fake(sym::pad_dispatch);
        rumble_ = &fake(sym::rumble_request_stop);
        destroy_ = &fake(sym::process_destroy);
        replace_ = &fake(sym::process_replace);
        create_root_ = &fake(sym::process_create_root).returns(kNewManager);
        source_ = &fake(sym::input_source_next_get).returns(0);
        for (uint32_t f : {sym::shake_step, sym::random_below, sym::actor_states_capture, sym::actor_states_respawn,
                           sym::input_source_set}) {
            fake(f);
        }
        fake(sym::process_goto).does([](uint8_t* rdram, MipsContext* c) {
            dirura::mem_w32(rdram, static_cast<uint32_t>(c->r4) + kHandler, static_cast<uint32_t>(c->r5));
        });
        // A fade of style 0 or 6 needs no waiting; any other keeps the busy
        // byte set for two frames.
        auto fade = [this](uint32_t style_byte) {
            return [this, style_byte](uint8_t* rdram, MipsContext* c) {
                const uint8_t style = dirura::mem_u8(rdram, style_byte);
                if (style == 0 || style == 6) {
                    c->r2 = 0;
                    return;
                }
                dirura::mem_w8(rdram, kFadeBusy, 1);
                fade_frames_ = 2;
                c->r2 = 1;
            };
        };
        fake(sym::func_8012FD1C_10284EC).does(fade(gs(0x166)));
        fake(sym::func_8012FBC4_1028394).does(fade(gs(0x165)));
        // The restart, the scene start and the scene load stand in as the
        // states they are: one frame each, the load two.
        auto step = [](uint8_t state, uint32_t next) {
            return [state, next](uint8_t* rdram, MipsContext* c) {
                dirura::mem_w8(rdram, kState, state);
                dirura::mem_w32(rdram, static_cast<uint32_t>(c->r4) + kHandler, next);
            };
        };
        fake(sym::func_80123934_101C104).does(step(3, sym::scene_start_reset));
        fake(sym::scene_start_reset).does(step(4, sym::func_801243DC_101CBAC));
        fake(sym::func_801243DC_101CBAC).does([this](uint8_t* rdram, MipsContext* c) {
            dirura::mem_w8(rdram, kState, 5);
            if (++load_frames_ < 2) return;
            dirura::mem_w32(rdram, gs(0xDC), kPlayer);
            dirura::mem_w32(rdram, gs(0x54), kCamera);
            dirura::mem_w32(rdram, static_cast<uint32_t>(c->r4) + kHandler, sym::scene_begin);
        });

        put32(kPlayer + 0x24, kPlayerObject);
        put32(kCamera + 0x24, kCameraObject);
        put32(sym::run_current_process, kManager);
        put32(kManager + kHandler, sym::scene_manager_run);
        put32(kNewManager + kHandler, sym::scene_start_reset);
        put16(kGameMode, 1);
    }

    // One frame of the tree: the current manager's handler, then the fade.
    uint8_t frame() {
        const uint32_t manager = get32(sym::run_current_process);
        args({manager, sym::process_object_list});
        run_at(get32(manager + kHandler));
        if (get8(kFadeBusy) != 0 && --fade_frames_ == 0) put8(kFadeBusy, 0);
        return get8(kState);
    }

    uint32_t request(uint32_t kind, uint32_t scene, uint32_t fade_in, uint32_t fade_out) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, kind).a(1, scene).a(2, fade_in).a(3, fade_out).stack(4, 0).call(sym::func_8012FE50_1028620);
        return c.v0();
    }

    testkit::Fake *pad_, *rumble_, *destroy_, *replace_, *create_root_, *source_;
    int fade_frames_ = 0;
    int load_frames_ = 0;
};

TEST_F(SceneManagerTest, TransitionWithFadesFrameByFrame) {
    EXPECT_EQ(frame(), 8u);
    EXPECT_EQ(get32(kManager + kHandler), sym::scene_manager_run) << "nothing pending";

    ASSERT_EQ(request(1, 115, 1, 1), 1u);
    // Fade-out start, two frames of fade, restart, start, load twice, begin
    // with the fade-in start, two frames of fade-in, running again.
    const std::vector<uint8_t> states = {8, 9, 9, 3, 4, 5, 5, 6, 7, 7};
    for (size_t i = 0; i < states.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(request(9, 200, 0, 0), 0u) << "a second request is refused while the first is pending";
        EXPECT_EQ(get16(kSceneIndex), 115u);
        EXPECT_EQ(get8(kPending), 1u);
        EXPECT_EQ(frame(), states[i]);
    }
    EXPECT_EQ(get8(kPending), 0u);
    EXPECT_EQ(get32(kManager + kHandler), sym::scene_manager_run);
    EXPECT_EQ(frame(), 8u);
    EXPECT_EQ(pad_->count(), 5u) << "three running frames and two fade-out waits read the pads";
    EXPECT_EQ(rumble_->count(), 4u);
    EXPECT_EQ(get32(gs(0xE0)), kPlayerObject);
    EXPECT_EQ(get32(gs(0xE4)), kCamera);
    EXPECT_EQ(get32(gs(0xE8)), kCameraObject);
    EXPECT_EQ(request(9, 200, 0, 0), 1u) << "taken once the fade-in has ended";
}

TEST_F(SceneManagerTest, FadesThatNeedNoWaitShortCutTheWaitStates) {
    put32(gs(0x3A8), 0x11111111);
    ASSERT_EQ(request(10, 42, 6, 0), 1u);  // class 4
    EXPECT_EQ(frame(), 8u) << "the dispatcher runs in the running handler's frame";
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kManager);
    EXPECT_EQ(create_root_->call().a[0], sym::scene_manager_descriptor);
    EXPECT_EQ(get32(sym::run_current_process), kNewManager);
    EXPECT_EQ(get32(gs(0x3A8)), 0u);
    for (uint8_t state : {4, 5, 5}) EXPECT_EQ(frame(), state);
    EXPECT_EQ(frame(), 6u);
    EXPECT_EQ(get8(kPending), 0u) << "the scene begin ends the transition itself";
    EXPECT_EQ(get32(kNewManager + kHandler), sym::scene_manager_run);
    EXPECT_EQ(frame(), 8u);
}

TEST_F(SceneManagerTest, DispatchByClass) {
    struct Case {
        uint8_t scene_class;
        uint32_t handler;  // the manager's handler afterwards
        bool clears, destroys, replaces;
    };
    const Case cases[] = {
        {0, sym::func_80123934_101C104, true, false, false},
        {1, 0xDEAD0000, false, true, false},
        {2, sym::engine_restart_minimal, true, false, false},
        {3, 0xDEAD0000, true, false, true},
        {4, 0xDEAD0000, true, true, false},
        {5, sym::engine_soft_reset, true, false, false},
        {6, 0xDEAD0000, true, false, false},
        {200, 0xDEAD0000, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.scene_class});
        put32(sym::run_current_process, kManager);
        put32(kManager + kHandler, 0xDEAD0000);
        put8(kClass, c.scene_class);
        put8(gs(0x3A6), 1);
        put8(gs(0x3A7), 2);
        for (uint32_t off : {0x3A8u, 0x3ACu, 0x3B0u, 0x3B4u}) put32(gs(off), 0x12345678);
        put16(sym::frame_hold_word, 2);
        put16(sym::system_work + 0xA6, 7);
        const size_t rumbles = rumble_->count(), destroys = destroy_->count(), replaces = replace_->count();
        call(sym::func_80124D48_101D518, {kManager});
        EXPECT_EQ(get32(kManager + kHandler), c.handler);
        EXPECT_EQ(get8(gs(0x3A6)) == 0 && get32(gs(0x3B4)) == 0, c.clears);
        EXPECT_EQ(get8(gs(0x3A7)) == 0 && get32(gs(0x3A8)) == 0, c.clears);
        ASSERT_EQ(rumble_->count() - rumbles, 4u) << "rumble stops on every class";
        for (uint32_t port = 0; port < 4; port++) EXPECT_EQ(rumble_->calls()[rumbles + port].a[0], port);
        EXPECT_EQ(destroy_->count() - destroys, c.destroys ? 1u : 0u);
        EXPECT_EQ(get32(sym::run_current_process), c.destroys ? kNewManager : kManager);
        EXPECT_EQ(replace_->count() - replaces, c.replaces ? 1u : 0u);
        if (c.replaces) {
            EXPECT_EQ(replace_->calls().back().a[1], sym::scene_handoff_descriptor);
            EXPECT_EQ(get16(sym::frame_hold_word), 0u);
            EXPECT_EQ(get16(sym::system_work + 0xA6), 0u);
        } else {
            EXPECT_EQ(get16(sym::frame_hold_word), 2u);
        }
    }
}

TEST_F(SceneManagerTest, GameMode16SkipsThePadsOnlyWhileRunning) {
    put16(kGameMode, 16);
    frame();
    EXPECT_EQ(pad_->count(), 0u);
    put32(kManager + kHandler, sym::scene_manager_fade_out_wait);
    put8(kFadeBusy, 1);
    fade_frames_ = 5;
    EXPECT_EQ(frame(), 9u);
    EXPECT_EQ(pad_->count(), 1u);
}

TEST_F(SceneManagerTest, SceneBeginWaitsForLoadsAndThePlayerObject) {
    put32(kManager + kHandler, sym::scene_begin);
    put8(gs(0x165), 1);
    put8(kPending, 1);
    put32(gs(0x54), kCamera);
    put8(gs(0x182), 1);
    EXPECT_EQ(frame(), 6u);
    EXPECT_EQ(get16(gs(0xEF0)) & 0x10, 0x10) << "loads pending";
    put8(gs(0x182), 0);
    put32(gs(0xDC), 0);
    EXPECT_EQ(frame(), 6u);
    EXPECT_EQ(get16(gs(0xEF0)) & 0x10, 0);
    EXPECT_EQ(get32(kManager + kHandler), sym::scene_begin) << "no player process yet";
    put32(gs(0xDC), kPlayer);
    put32(kPlayer + 0x24, 0);
    EXPECT_EQ(frame(), 6u);
    EXPECT_EQ(get32(kManager + kHandler), sym::scene_begin) << "no player object yet";

    put32(kPlayer + 0x24, kPlayerObject);
    struct Case {
        uint32_t source;
        bool resets;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, false}, Case{4, true}}) {
        SCOPED_TRACE(c.source);
        source_->returns(c.source);
        put32(kManager + kHandler, sym::scene_begin);
        put16(gs(0x2A), 0x55);
        put16(gs(0x30), 0x66);
        put16(sym::system_work + 0xA8, 0x77);
        put8(gs(0x1D), 2);
        put16(gs(0x17A), 0);
        frame();
        EXPECT_EQ(get32(kManager + kHandler), sym::scene_manager_fade_in_wait);
        EXPECT_EQ(get16(gs(0x2A)), c.resets ? 0u : 0x55u);
        EXPECT_EQ(get16(gs(0x30)), c.resets ? 0u : 0x66u);
        EXPECT_EQ(get16(sym::system_work + 0xA8), c.resets ? 0u : 0x77u);
        EXPECT_EQ(get16(gs(0x17A)), c.resets ? 3u : 0u);
        EXPECT_EQ(get8(gs(0x1D)), c.resets ? 0u : 2u);
    }
}

}  // namespace
