// The scene library's engine-driven modules (camera, fade, message, sound):
// their inits, readiness tests and per-frame functions, over the real channel
// records and command runner, and the small bodies the modules share.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "scene_script/channels/scene_channel.h"
#include "sym/boot.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"
#include "testkit/guest.h"

namespace {

using game::scene_script::SceneChannel;
using game::scene_script::SceneCommand;
namespace ss = sym::scene_script;
namespace lib = sym::script_library;

constexpr uint32_t kRecords = 0x80300000;  // nine channel records, 0x200 apart
constexpr uint32_t kProcess = 0x80401000;  // what a module's process word holds
constexpr uint32_t kObjects = 0x80402000;  // and its object-list word
constexpr uint32_t kHandler = 0x80500000;  // a handler named by a module's table

constexpr uint32_t record(uint32_t c) { return kRecords + 0x200 * c; }

struct Module {
    const char* name;
    uint32_t channel;
    uint32_t init, frame, ready;
    uint32_t ready_word, process, objects, handlers, command;
    uint32_t init_hook, frame_hook;
    uint32_t nops[3];  // the module's own command handlers
};

const std::vector<Module>& modules() {
    static const std::vector<Module> all = {
        {"camera",
         0,
         lib::scene_channel0_init,
         lib::scene_channel0_frame,
         lib::scene_channel0_ready,
         lib::scene_lib_camera_ready_word,
         lib::scene_lib_camera_process,
         lib::scene_lib_camera_objects,
         lib::scene_lib_camera_handlers,
         lib::scene_lib_camera_command,
         lib::camera_shot_default,
         lib::scene_lib_return_one,
         {lib::func_8038C5DC_13668EC, lib::func_8038C5E8_13668F8, lib::func_8038C5F4_1366904}},
        {"fade",
         6,
         lib::scene_channel6_init,
         lib::scene_channel6_frame,
         lib::scene_channel6_ready,
         lib::scene_lib_fade_ready_word,
         lib::scene_lib_fade_process,
         lib::scene_lib_fade_objects,
         lib::scene_lib_fade_handlers,
         lib::scene_lib_fade_command,
         lib::scene_lib_init_hook,
         lib::func_8038CA0C_1366D1C,
         {lib::func_8038CA14_1366D24, lib::func_8038CA20_1366D30, lib::func_8038CA2C_1366D3C}},
        {"message",
         7,
         lib::scene_channel7_init,
         lib::scene_channel7_frame,
         lib::scene_channel7_ready,
         lib::scene_lib_message_ready_word,
         lib::scene_lib_message_process,
         lib::scene_lib_message_objects,
         lib::scene_lib_message_handlers,
         lib::scene_lib_message_command,
         lib::func_8038D1A0_13674B0,
         lib::func_8038D1B0_13674C0,
         {lib::func_8038D1B8_13674C8, lib::func_8038D1C4_13674D4, lib::func_8038D1D0_13674E0}},
        {"sound",
         8,
         lib::scene_channel8_init,
         lib::scene_channel8_frame,
         lib::scene_channel8_ready,
         lib::scene_lib_sound_ready_word,
         lib::scene_lib_sound_process,
         lib::scene_lib_sound_objects,
         lib::scene_lib_sound_handlers,
         lib::scene_lib_sound_command,
         lib::func_8038D7D4_1367AE4,
         lib::func_8038D7E4_1367AF4,
         {lib::func_8038D7EC_1367AFC, lib::func_8038D7F8_1367B08, lib::func_8038D804_1367B14}},
    };
    return all;
}

class SceneLibraryModulesTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        log_start_ = call_log().size();
        for (uint32_t c = 0; c < 9; c++) put32(ss::channel_table + 4 * c, record(c));
    }

    // Fills a channel record with a different word at every offset.
    void fill(uint32_t c) {
        for (uint32_t off = 0; off < SceneChannel::kSize; off += 4) put32(record(c) + off, 0xA5000000u | off);
    }
    void hold(uint32_t c, uint32_t word, uint32_t arg1, uint32_t arg2) {
        put32(record(c) + SceneChannel::kCommand, word);
        put32(record(c) + SceneChannel::kArg1, arg1);
        put32(record(c) + SceneChannel::kArg2, arg2);
    }
    std::vector<uint32_t> log() const { return {call_log().begin() + log_start_, call_log().end()}; }

private:
    size_t log_start_ = 0;
};

// Every init: the ready word is 0 while the hook runs (a readiness test made
// then answers 0), the hook gets the process and object-list words as they
// are, the channel is reset after the hook, and the module is ready after.
TEST_F(SceneLibraryModulesTest, InitRunsTheHookWhileNotReadyThenResetsItsChannel) {
    for (const Module& m : modules()) {
        TearDown();
        SetUp();
        put32(m.ready_word, 1);  // left from the scene before
        put32(m.process, kProcess);
        put32(m.objects, kObjects);
        fill(m.channel);
        uint32_t ready_in_hook = 99, command_in_hook = 0;
        testkit::Fake& hook = fake(m.init_hook).does([&](uint8_t* rdram, MipsContext* ctx) {
            ready_in_hook = game::call(rdram, ctx, m.ready);
            command_in_hook = get32(record(m.channel) + SceneChannel::kCommand);
            ctx->r2 = 1;
        });
        fake(lib::camera_set_fov);
        run_at(m.init);

        ASSERT_EQ(hook.count(), 1u) << m.name;
        EXPECT_EQ(hook.call().a[0], kProcess) << m.name;
        EXPECT_EQ(hook.call().a[1], kObjects) << m.name;
        EXPECT_EQ(ready_in_hook, 0u) << m.name;
        EXPECT_EQ(command_in_hook, 0xA5000000u | SceneChannel::kCommand) << m.name;
        EXPECT_EQ(get32(record(m.channel) + SceneChannel::kCommand), SceneCommand::kIdle) << m.name;
        EXPECT_EQ(get32(record(m.channel) + SceneChannel::kIndex), m.channel) << m.name;
        EXPECT_EQ(get32(m.ready_word), 1u) << m.name;
        EXPECT_EQ(call(m.ready), 1u) << m.name;
        // The init does not touch the words the per-frame function clears.
        EXPECT_EQ(get32(m.process), kProcess) << m.name;
        EXPECT_EQ(get32(m.objects), kObjects) << m.name;
    }
}

// Whatever the scene before left, the camera's init clears the path stack,
// the scaling flag and the option, sets near 10 and far 2000 and the default
// field of view, and writes nothing else.
TEST_F(SceneLibraryModulesTest, CameraInitRestoresTheCameraDefaults) {
    put32(lib::camera_path_scaling, 1);
    put32(lib::camera_option, 1);
    put32(lib::camera_path_count, 5);
    for (uint32_t off = 0; off < 128; off += 4) put32(lib::camera_path_stack + off, 0x11110000u + off);
    putf(sym::game_state + 0x29C, 3.0f);
    putf(sym::game_state + 0x2A0, 40.0f);
    putf(lib::scene_lib_default_fov, 41.5f);
    fake(lib::camera_shot_default).returns(1);
    testkit::Fake& fov = fake(lib::camera_set_fov);
    const testkit::Snapshot before = snapshot();
    run_at(lib::scene_channel0_init);

    EXPECT_EQ(log(), (std::vector<uint32_t>{lib::camera_shot_default, lib::camera_set_fov}));
    ASSERT_EQ(fov.count(), 1u);
    EXPECT_EQ(fov.call().f12, 41.5f);
    EXPECT_EQ(get32(lib::camera_path_scaling), 0u);
    EXPECT_EQ(get32(lib::camera_option), 0u);
    EXPECT_EQ(get32(lib::camera_path_count), 0u);
    for (uint32_t off = 0; off < 128; off += 4) EXPECT_EQ(get32(lib::camera_path_stack + off), 0u) << off;
    EXPECT_EQ(getf(sym::game_state + 0x29C), 10.0f);
    EXPECT_EQ(getf(sym::game_state + 0x2A0), 2000.0f);
    expect_only_changed(before, {{lib::scene_lib_camera_ready_word, lib::scene_lib_camera_ready_word + 4},
                                 {lib::camera_path_scaling, lib::camera_option + 4},
                                 {lib::camera_path_count, lib::camera_path_count + 4},
                                 {lib::camera_path_stack, lib::camera_path_stack + 128},
                                 {sym::game_state + 0x29C, sym::game_state + 0x2A4},
                                 {record(0), record(0) + SceneChannel::kSize}});
}

TEST_F(SceneLibraryModulesTest, MessageInitForgetsTheOpenedMessage) {
    put32(lib::scene_message_opened, 1);
    run_at(lib::scene_channel7_init);
    EXPECT_EQ(get32(lib::scene_message_opened), 0u);
    EXPECT_EQ(get32(lib::scene_lib_message_ready_word), 1u);
}

// While the scene is not active a per-frame function changes nothing and runs
// no command.
TEST_F(SceneLibraryModulesTest, FrameDoesNothingWhileTheSceneIsInactive) {
    for (const Module& m : modules()) {
        TearDown();
        SetUp();
        fake(ss::scene_is_active).returns(0);
        put32(m.process, kProcess);
        put32(m.objects, kObjects);
        hold(m.channel, SceneCommand::kFirstHandler + 0x10000, 5, 6);
        put32(m.handlers + 4, kHandler);
        fake(kHandler);
        fake(lib::camera_path_advance);
        const testkit::Snapshot before = snapshot();
        run_at(m.frame);
        EXPECT_EQ(log(), (std::vector<uint32_t>{ss::scene_is_active})) << m.name;
        expect_only_changed(before, {});
    }
}

// An active frame clears the process and object-list words, runs the
// channel's command through the module's table and buffer, then the camera
// path step (camera only) and the frame hook.
TEST_F(SceneLibraryModulesTest, ActiveFrameRunsTheChannelCommandThenTheHooks) {
    for (const Module& m : modules()) {
        TearDown();
        SetUp();
        fake(ss::scene_is_active).returns(1);
        testkit::Fake& run = fake(ss::scene_command_run);
        fake(lib::camera_path_advance);
        fake(m.frame_hook).returns(1);
        put32(m.process, kProcess);
        put32(m.objects, kObjects);
        run_at(m.frame);

        ASSERT_EQ(run.count(), 1u) << m.name;
        EXPECT_EQ(run.call().a[0], m.handlers) << m.name;
        EXPECT_EQ(run.call().a[1], m.channel) << m.name;
        EXPECT_EQ(run.call().a[2], m.command) << m.name;
        EXPECT_EQ(get32(m.process), 0u) << m.name;
        EXPECT_EQ(get32(m.objects), 0u) << m.name;
        std::vector<uint32_t> expected{ss::scene_is_active, ss::scene_command_run};
        if (m.channel == 0) expected.push_back(lib::camera_path_advance);
        expected.push_back(m.frame_hook);
        EXPECT_EQ(log(), expected) << m.name;
    }
}

// A command of type 0x60000 pending on the module's channel reaches the
// handler that the module's table names, with the command's two arguments,
// every frame it stays pending; the module's own handlers do nothing.
TEST_F(SceneLibraryModulesTest, HandlerCommandReachesTheTableEntryWithItsArguments) {
    for (const Module& m : modules()) {
        TearDown();
        SetUp();
        fake(ss::scene_is_active).returns(1);
        fake(lib::camera_path_advance);
        for (uint32_t k = 0; k < 3; k++) put32(m.handlers + 4 * k, m.nops[k]);
        put32(m.handlers + 4, kHandler);
        testkit::Fake& handler = fake(kHandler);
        hold(m.channel, 0x60000, 0xBEEF0007, 0x12345678);  // the u16 argument is the high half
        run_at(m.frame);
        run_at(m.frame);
        ASSERT_EQ(handler.count(), 2u) << m.name;
        EXPECT_EQ(handler.call().a[0], 0xBEEFu) << m.name;
        EXPECT_EQ(handler.call().a[1], 0x12345678u) << m.name;
        EXPECT_EQ(get32(m.command + SceneCommand::kWord), 0x60000u) << m.name;

        // The module's own handlers, as its table lists them: nothing happens
        // beyond the frame's own words.
        for (uint32_t k = 0; k < 3; k++) {
            put32(m.handlers + 4, m.nops[1]);
            hold(m.channel, SceneCommand::kFirstHandler + 0x10000 * k, 3, 4);
            run_at(m.frame);
            const testkit::Snapshot before = snapshot();
            run_at(m.frame);
            expect_only_changed(before, {});
        }
    }
}

// Each shared body at each of its addresses: the frame hooks and init hooks
// answer 1, the command handlers answer nothing, and none writes memory.
TEST_F(SceneLibraryModulesTest, SharedBodiesAtEveryAddress) {
    struct Body {
        uint32_t at;
        bool answers_one;
    };
    std::vector<Body> bodies = {
        {lib::scene_lib_return_one, true},   {lib::func_8038CA0C_1366D1C, true},  {lib::func_8038D1B0_13674C0, true},
        {lib::func_8038D7E4_1367AF4, true},  {lib::scene_lib_init_hook, true},    {lib::func_8038D1A0_13674B0, true},
        {lib::func_8038D7D4_1367AE4, true},  {lib::scene_lib_command_nop, false}, {lib::func_8038B964_1365C74, false},
        {lib::func_8038BBB4_1365EC4, false}, {lib::func_8038BBF4_1365F04, false},
    };
    for (const Module& m : modules())
        for (uint32_t nop : m.nops) bodies.push_back({nop, false});
    for (const Body& b : bodies) {
        TearDown();
        SetUp();
        const testkit::Snapshot before = snapshot();
        args({7, 0x80400000, 9, 10});
        ctx()->r2 = 0x55;
        run_at(b.at);
        EXPECT_EQ(v0(), b.answers_one ? 1u : 0x55u) << std::hex << b.at;
        expect_only_changed(before, {});
    }
}

}  // namespace
