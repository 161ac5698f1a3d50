// The scene library's holder processes A and B: their wait and run states
// driven frame by frame as the object system's run loop would, the readiness
// tests, the rewait handler's round trip, the registration counts and the
// release of holder B's asset tables over the engine's real asset records.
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

constexpr uint32_t kRecords = 0x80300000;             // nine channel records, 0x200 apart
constexpr uint32_t kProcess = 0x80401000;             // the holder's process record
constexpr uint32_t kList = sym::process_object_list;  // the object list the run loop hands over
constexpr uint32_t kHandler = 0x80600000;             // a handler named by a holder's table
constexpr uint32_t kMainHandler = 0x1C;               // process record: main handler
constexpr uint32_t kFirstBlock = 0x80500000;
constexpr uint32_t kNone = 0xFFFFFFFF;

constexpr uint32_t record(uint32_t c) { return kRecords + 0x200 * c; }
constexpr uint32_t pair(uint32_t k) { return lib::scene_holder_b_pairs + 24 * k; }
constexpr uint32_t single(uint32_t k) { return lib::scene_holder_b_singles + 12 * k; }

struct Holder {
    const char* name;
    uint32_t channel;
    uint32_t start, wait, run, ready, rewait;
    uint32_t ready_word, process, objects, handlers, command;
    uint32_t nops[2];
};

const std::vector<Holder>& holders() {
    static const std::vector<Holder> all = {
        {"holder A",
         2,
         lib::scene_channel2_owner_start,
         lib::scene_channel2_owner_wait,
         lib::scene_holder_a_run,
         lib::scene_channel2_ready,
         lib::scene_channel2_owner_rewind,
         lib::scene_channel2_ready_word,
         lib::scene_channel2_owner_process,
         lib::scene_channel2_owner_objects,
         lib::scene_holder_a_handlers,
         lib::scene_holder_a_command,
         {lib::scene_lib_command_nop, lib::func_8038B964_1365C74}},
        {"holder B",
         3,
         lib::scene_channel3_owner_start,
         lib::scene_channel3_owner_wait,
         lib::scene_holder_b_run,
         lib::scene_channel3_ready,
         lib::scene_channel3_owner_rewind,
         lib::scene_channel3_ready_word,
         lib::scene_channel3_owner_process,
         lib::scene_channel3_owner_objects,
         lib::scene_holder_b_handlers,
         lib::scene_holder_b_command,
         {lib::func_8038BBB4_1365EC4, lib::func_8038BBF4_1365F04}},
    };
    return all;
}

class HolderProcessesTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t c = 0; c < 9; c++) put32(ss::channel_table + 4 * c, record(c));
        active_ = 0;
        fake(ss::scene_is_active).does([this](uint8_t*, MipsContext* c) { c->r2 = active_; });
        // The object system's goto: the next frame calls the new handler.
        go_ = &fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + kMainHandler, static_cast<uint32_t>(c->r5));
        });
        // Freeing a record's files: the resource table and the heap.
        unregister_ = &fake(ss::scene_resource_unregister);
        free_ = &fake(sym::heap_free);
    }

    // One frame of the run loop for the holder's process.
    void frame() {
        args({kProcess, kList});
        run_at(get32(kProcess + kMainHandler));
    }
    void hold(uint32_t c, uint32_t word, uint32_t arg1, uint32_t arg2) {
        put32(record(c) + SceneChannel::kCommand, word);
        put32(record(c) + SceneChannel::kArg1, arg1);
        put32(record(c) + SceneChannel::kArg2, arg2);
    }
    // A record loaded with files at block addresses.
    void loaded_pair(uint32_t at, uint32_t id, uint32_t block) {
        put32(at + 0, id);
        put32(at + 4, id + 1);
        put32(at + 12, block);
        put32(at + 16, block + 0x100);
    }
    void expect_empty_pair(uint32_t at, const char* what, uint32_t k) {
        EXPECT_EQ(get32(at + 0), kNone) << what << k;
        EXPECT_EQ(get32(at + 4), kNone) << what << k;
        EXPECT_EQ(get32(at + 12), 0u) << what << k;
        EXPECT_EQ(get32(at + 16), 0u) << what << k;
    }
    void expect_empty_single(uint32_t at, uint32_t k) {
        EXPECT_EQ(get32(at + 0), kNone) << "single " << k;
        EXPECT_EQ(get32(at + 4), 0u) << "single " << k;
        EXPECT_EQ(get32(at + 8), 0u) << "single " << k;
    }

    uint32_t active_ = 0;
    testkit::Fake* go_ = nullptr;
    testkit::Fake* unregister_ = nullptr;
    testkit::Fake* free_ = nullptr;
};

// From creation: the start state, then the wait state every frame until the
// engine is active (ready from the first wait on), then the run state every
// frame. The process word is 0 until the first run and holds the process from
// then on; the channel's pending command runs in every run frame.
TEST_F(HolderProcessesTest, StartWaitsUntilTheSceneIsActiveThenRunsEveryFrame) {
    for (const Holder& h : holders()) {
        TearDown();
        SetUp();
        put32(kProcess + kMainHandler, h.start);
        put32(h.ready_word, 1);
        put32(h.process, 0x80BADBAD);
        put32(h.handlers + 4, kHandler);
        testkit::Fake& handler = fake(kHandler);

        frame();  // start
        EXPECT_EQ(call(h.ready), 0u) << h.name;
        EXPECT_EQ(get32(h.process), 0u) << h.name;
        EXPECT_EQ(get32(kProcess + kMainHandler), h.wait) << h.name;
        hold(h.channel, 0x60000, 1, 2);

        for (int i = 0; i < 2; i++) {  // wait, engine not active yet
            frame();
            EXPECT_EQ(call(h.ready), 1u) << h.name;
            EXPECT_EQ(get32(kProcess + kMainHandler), h.wait) << h.name;
        }
        active_ = 1;
        frame();  // wait: on to the run state
        EXPECT_EQ(get32(kProcess + kMainHandler), h.run) << h.name;
        EXPECT_EQ(get32(h.process), 0u) << h.name;
        EXPECT_EQ(handler.count(), 0u) << h.name;

        for (uint32_t i = 1; i <= 3; i++) {
            put32(h.process, 0);
            frame();
            EXPECT_EQ(get32(h.process), kProcess) << h.name;
            EXPECT_EQ(get32(h.objects), kList) << h.name;
            EXPECT_EQ(handler.count(), i) << h.name;
            EXPECT_EQ(get32(h.command + SceneCommand::kWord), 0x60000u) << h.name;
        }
        EXPECT_EQ(call(h.ready), 1u) << h.name;
    }
}

// A pending command that reaches the rewait entry sends the holder back to
// wait: it alternates between run and wait every frame while the command
// stays pending, and runs on again once the timeline posts another.
TEST_F(HolderProcessesTest, RewaitCommandAlternatesRunAndWait) {
    for (const Holder& h : holders()) {
        TearDown();
        SetUp();
        active_ = 1;
        // The handler table as the data image has it: the rewait entry in the
        // middle between the two handlers that do nothing.
        put32(h.handlers + 0, h.nops[0]);
        put32(h.handlers + 4, h.rewait);
        put32(h.handlers + 8, h.nops[1]);
        put32(kProcess + kMainHandler, h.run);
        hold(h.channel, 0x60000, 0, 0);
        for (int i = 0; i < 3; i++) {
            put32(h.ready_word, 0);
            frame();
            EXPECT_EQ(get32(kProcess + kMainHandler), h.wait) << h.name << " frame " << i;
            frame();
            EXPECT_EQ(get32(h.ready_word), 1u) << h.name;
            EXPECT_EQ(get32(kProcess + kMainHandler), h.run) << h.name << " frame " << i;
        }
        EXPECT_EQ(go_->count(), 6u) << h.name;
        hold(h.channel, 0x70000, 0, 0);
        for (int i = 0; i < 2; i++) frame();
        EXPECT_EQ(get32(kProcess + kMainHandler), h.run) << h.name;
        EXPECT_EQ(go_->count(), 6u) << h.name;
    }
}

TEST_F(HolderProcessesTest, WaitWritesOnlyItsReadyWord) {
    for (const Holder& h : holders()) {
        TearDown();
        SetUp();
        put32(kProcess + kMainHandler, h.wait);
        const testkit::Snapshot before = snapshot();
        frame();
        EXPECT_EQ(go_->count(), 0u) << h.name;
        expect_only_changed(before, {{h.ready_word, h.ready_word + 4}});
    }
}

// Registering into holder B's tables: the first 19 registrations answer 1 and
// the 20th answers 0; further registrations are refused and leave the count
// at 20, so the release frees exactly the twenty records of the table.
TEST_F(HolderProcessesTest, RegistrationsStopAtTwentyRecords) {
    struct Count {
        const char* name;
        uint32_t fn, count;
    };
    const Count counts[] = {{"pairs", lib::scene_count_to_20_a, lib::scene_channel3_asset_pair_count},
                            {"singles", lib::scene_count_to_20_b, lib::scene_channel3_resource_count}};
    for (const Count& c : counts) {
        TearDown();
        SetUp();
        put32(kProcess + kMainHandler, lib::scene_channel3_owner_start);
        frame();
        for (uint32_t k = 1; k <= 19; k++) {
            EXPECT_EQ(call(c.fn), 1u) << c.name << " " << k;
            EXPECT_EQ(get32(c.count), k) << c.name;
        }
        EXPECT_EQ(call(c.fn), 0u) << c.name;
        EXPECT_EQ(get32(c.count), 20u) << c.name;
        for (int k = 0; k < 2; k++) {
            EXPECT_EQ(call(c.fn), 0u) << c.name;
            EXPECT_EQ(get32(c.count), 20u) << c.name;
        }
        // Every record holds files; the release frees the twenty there are
        // and reaches nothing beyond the table.
        for (uint32_t k = 0; k < 20; k++) {
            loaded_pair(pair(k), 100 + 2 * k, kFirstBlock + 0x1000 * k);
            put32(single(k), 300 + k);
            put32(single(k) + 4, 0x800);
            put32(single(k) + 8, kFirstBlock + 0x100000 + 0x1000 * k);
        }
        const uint32_t after_singles = single(20);
        put32(after_singles, 0x12345678);
        EXPECT_EQ(call(lib::scene_holder_b_release_all), 1u) << c.name;
        const bool pairs = c.fn == lib::scene_count_to_20_a;
        ASSERT_EQ(free_->count(), pairs ? 40u : 20u) << c.name;
        for (uint32_t k = 0; k < 20; k++) {
            if (pairs) {
                EXPECT_EQ(free_->call(2 * k).a[0], kFirstBlock + 0x1000 * k) << k;
                EXPECT_EQ(free_->call(2 * k + 1).a[0], kFirstBlock + 0x1000 * k + 0x100) << k;
            } else {
                EXPECT_EQ(free_->call(k).a[0], kFirstBlock + 0x100000 + 0x1000 * k) << k;
            }
        }
        EXPECT_EQ(get32(after_singles), 0x12345678u);
        EXPECT_EQ(get32(c.count), 0u) << c.name;
    }
}

// The release frees every registered record of both tables in table order,
// unregistering each file, and leaves both tables empty and both counts 0;
// records beyond the counts are emptied without being freed.
TEST_F(HolderProcessesTest, ReleaseAllFreesTheRegisteredRecordsAndEmptiesTheTables) {
    put32(lib::scene_channel3_asset_pair_count, 2);
    put32(lib::scene_channel3_resource_count, 3);
    loaded_pair(pair(0), 10, 0x80500000);
    put32(pair(1) + 0, 12);  // the second file was resident: only the first was loaded
    put32(pair(1) + 4, kNone);
    put32(pair(1) + 12, 0x80510000);
    loaded_pair(pair(2), 14, 0x80520000);  // loaded but never registered
    for (uint32_t k = 0; k < 3; k++) {
        put32(single(k), 40 + k);
        put32(single(k) + 4, 0x400);
        put32(single(k) + 8, 0x80600000 + 0x1000 * k);
    }
    EXPECT_EQ(call(lib::scene_holder_b_release_all), 1u);

    std::vector<uint32_t> ids, blocks;
    for (const auto& c : unregister_->calls()) ids.push_back(c.a[0]);
    for (const auto& c : free_->calls()) blocks.push_back(c.a[0]);
    EXPECT_EQ(ids, (std::vector<uint32_t>{10, 11, 12, 40, 41, 42}));
    EXPECT_EQ(blocks, (std::vector<uint32_t>{0x80500000, 0x80500100, 0x80510000, 0x80600000, 0x80601000, 0x80602000}));
    EXPECT_EQ(get32(lib::scene_channel3_asset_pair_count), 0u);
    EXPECT_EQ(get32(lib::scene_channel3_resource_count), 0u);
    for (uint32_t k = 0; k < 20; k++) {
        expect_empty_pair(pair(k), "pair ", k);
        expect_empty_single(single(k), k);
    }
}

TEST_F(HolderProcessesTest, ReleaseAllWithNothingRegisteredOnlyEmptiesTheTables) {
    for (uint32_t k = 0; k < 20; k++) {
        put32(pair(k), 0x11111111);
        put32(single(k) + 8, 0x22222222);
    }
    const testkit::Snapshot before = snapshot();
    EXPECT_EQ(call(lib::scene_holder_b_release_all), 1u);
    EXPECT_EQ(unregister_->count(), 0u);
    EXPECT_EQ(free_->count(), 0u);
    for (uint32_t k = 0; k < 20; k++) {
        expect_empty_pair(pair(k), "pair ", k);
        expect_empty_single(single(k), k);
    }
    expect_only_changed(before, {{lib::scene_channel3_asset_pair_count, lib::scene_channel3_resource_count + 4},
                                 {lib::scene_holder_b_pairs, lib::scene_holder_b_pairs + 24 * 20},
                                 {lib::scene_holder_b_singles, lib::scene_holder_b_singles + 12 * 20}});
}

// Holder A's release frees what its single pair record holds and empties it.
TEST_F(HolderProcessesTest, HolderAReleaseFreesItsPairRecord) {
    loaded_pair(lib::scene_holder_a_pair, 725, 0x80500000);
    const testkit::Snapshot before = snapshot();
    EXPECT_EQ(call(lib::scene_holder_a_release), 1u);
    std::vector<uint32_t> blocks;
    for (const auto& c : free_->calls()) blocks.push_back(c.a[0]);
    EXPECT_EQ(blocks, (std::vector<uint32_t>{0x80500000, 0x80500100}));
    expect_empty_pair(lib::scene_holder_a_pair, "holder A pair", 0);
    expect_only_changed(before, {{lib::scene_holder_a_pair, lib::scene_holder_a_pair + 24}});

    // Released again, the empty record frees nothing.
    EXPECT_EQ(call(lib::scene_holder_a_release), 1u);
    EXPECT_EQ(free_->count(), 2u);
}

}  // namespace
