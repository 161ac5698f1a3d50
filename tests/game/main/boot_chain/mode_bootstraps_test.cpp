// The mode bootstraps' restart of the engine, call by call, and the camera
// controller's start with its two children.
#include <vector>

#include "game/kit.h"
#include "sym/logo.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

class ModeBootstrapTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t fn : {sym::func_80020744_21344, sym::heap_init, sym::resource_table_clear,
                            sym::process_system_init, sym::resource_alloc_shared_block, sym::file_load_to_shared_block,
                            sym::process_create_root, sym::set_frame_time_target}) {
            fakes_.push_back(&fake(fn).records_stack(1));
        }
    }

    // Each call in order: the routine and its first arguments.
    struct Call {
        uint32_t fn;
        std::vector<uint32_t> a;
        bool operator==(const Call&) const = default;
    };

    std::vector<Call> calls() const {
        std::vector<Call> out;
        std::vector<size_t> next(fakes_.size(), 0);
        for (uint32_t fn : call_log()) {
            for (size_t i = 0; i < fakes_.size(); i++) {
                if (fakes_[i]->vram() != fn) continue;
                const testkit::FakeCall& c = fakes_[i]->call(next[i]++);
                std::vector<uint32_t> a(c.a, c.a + 4);
                if (fn == sym::process_system_init) a.push_back(c.stack.at(0));
                out.push_back({fn, a});
            }
        }
        return out;
    }

    std::vector<testkit::Fake*> fakes_;
};

TEST_F(ModeBootstrapTest, LogoModeRestartsWithSmallPoolsAndLoadsTheLogoFile) {
    run_at(sym::mode_bootstrap_logos);
    const std::vector<Call> got = calls();
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got[0].fn, sym::func_80020744_21344);
    EXPECT_EQ(got[0].a[0], 1u);
    EXPECT_EQ(got[1].fn, sym::heap_init);
    EXPECT_EQ(got[1].a[0], game::sections::file_9.ram);
    EXPECT_EQ(got[1].a[1], 0x1D0660u);
    EXPECT_EQ(got[2].fn, sym::resource_table_clear);
    EXPECT_EQ(got[3], (Call{sym::process_system_init, {10, 20, 20, 20, 20}}));
    EXPECT_EQ(got[4].fn, sym::resource_alloc_shared_block);
    EXPECT_EQ(got[4].a[0], 0xC000u);
    EXPECT_EQ(got[5].fn, sym::file_load_to_shared_block);
    EXPECT_EQ(got[5].a[0], 55u);
    EXPECT_EQ(got[6].fn, sym::process_create_root);
    EXPECT_EQ(got[6].a[0], sym::logo::logo_mode_first_descriptor);
    EXPECT_EQ(got[7].fn, sym::process_create_root);
    EXPECT_EQ(got[7].a[0], sym::logo::logo_mode_second_descriptor);
    EXPECT_EQ(got[8].fn, sym::set_frame_time_target);
    EXPECT_EQ(got[8].a[0], 0xFFFFFFFFu);
}

TEST_F(ModeBootstrapTest, LargeModeRestartsWithLargePoolsAndKeepsTheFrameTimeTarget) {
    run_at(sym::mode_bootstrap_large);
    const std::vector<Call> got = calls();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].fn, sym::func_80020744_21344);
    EXPECT_EQ(got[1].fn, sym::heap_init);
    EXPECT_EQ(got[1].a[0], game::sections::file_9.ram);
    EXPECT_EQ(got[1].a[1], 0x1D0660u);
    EXPECT_EQ(got[2].fn, sym::resource_table_clear);
    EXPECT_EQ(got[3], (Call{sym::process_system_init, {100, 300, 400, 200, 300}}));
    EXPECT_EQ(got[4].fn, sym::process_create_root);
    EXPECT_EQ(got[4].a[0], sym::mode_large_root_descriptor);
}

class CameraControllerStartTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kController = 0x80300000;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        goto_ = &fake(sym::process_goto);
    }

    void start() {
        args({kController, 0x80320000});
        run_at(sym::camera_controller_start);
    }

    testkit::Fake* goto_ = nullptr;
};

TEST_F(CameraControllerStartTest, CreatesTheCameraAndTheKindObjectOwnerThenPassesOn) {
    uint32_t next = 0x80301000;
    auto& child = fake(sym::process_create_child).does([&next](uint8_t*, MipsContext* c) {
        c->r2 = next;
        next += 0x100;
    });
    start();
    ASSERT_EQ(child.count(), 2u);
    EXPECT_EQ(child.call(0).a[0], kController);
    EXPECT_EQ(child.call(0).a[1], sym::first_camera_process_descriptor);
    EXPECT_EQ(child.call(1).a[0], kController);
    EXPECT_EQ(child.call(1).a[1], sym::kind_object_owner_descriptor);
    EXPECT_EQ(get32(sym::game_state + 0x24C), 0x80301000u);
    EXPECT_EQ(get32(sym::game_state + 0x250), 0x80301100u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kController);
    EXPECT_EQ(goto_->call().a[1], sym::func_8010DD4C_100651C);
}

TEST_F(CameraControllerStartTest, ExhaustedPoolRecordsZeroesAndStillPassesOn) {
    put32(sym::game_state + 0x24C, 0x12345678);
    put32(sym::game_state + 0x250, 0x12345678);
    fake(sym::process_create_child).returns(0);
    start();
    EXPECT_EQ(get32(sym::game_state + 0x24C), 0u);
    EXPECT_EQ(get32(sym::game_state + 0x250), 0u);
    EXPECT_EQ(goto_->count(), 1u);
}

}  // namespace
