// The scene channels: reset, the posting rule, the command dispatch, the
// channel accessors and the scene library's owners of channels 2 and 3.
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
using game::scene_script::SceneChannelEntry;
using game::scene_script::SceneCommand;
namespace ss = sym::scene_script;
namespace lib = sym::script_library;

constexpr uint32_t kRecords = 0x80300000;  // nine channel records, 0x200 apart
constexpr uint32_t kStray = 0x80310000;    // what the words beside the channel table point at
constexpr uint32_t kBuffer = 0x80311000;   // an owner's command buffer
constexpr uint32_t kTable = 0x80311100;    // an owner's handler table
constexpr uint32_t kHandlers[] = {0x80320000, 0x80320100, 0x80320200};
constexpr uint32_t kOwner = 0x80312000;  // an owner process

constexpr uint32_t record(uint32_t c) { return kRecords + 0x200 * c; }

class SceneChannelsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t c = 0; c < 9; c++) put32(ss::channel_table + 4 * c, record(c));
        // The words just outside the table hold pointers too: an index past
        // either end must not be taken for a channel.
        put32(ss::channel_table - 4, kStray);
        put32(ss::channel_table + 4 * 9, kStray);
    }

    // The memory the channel functions could reach: the records, buffers and
    // tables of the tests, the channel table with its neighbours, the scene
    // library's words, and the bottom of memory that a null record would hit.
    testkit::Snapshot watched() const {
        return snapshot({{0x80000000, 0x80001000},
                         {(ss::channel_table & ~7u) - 0x100, (ss::channel_table & ~7u) + 0x100},
                         {kRecords, 0x80330000},
                         {lib::scene_channel2_owner_process & ~7u, lib::scene_channel2_ready_word + 8}});
    }

    // Fills a channel record with a different word at every offset.
    void fill(uint32_t c) {
        for (uint32_t off = 0; off < SceneChannel::kSize; off += 4)
            put32(record(c) + off, 0xA5000000u | (c << 16) | off);
    }
    uint32_t filled(uint32_t c, uint32_t off) const { return 0xA5000000u | (c << 16) | off; }

    uint32_t word(uint32_t c) const { return get32(record(c) + SceneChannel::kCommand); }
    void hold(uint32_t c, uint32_t w, uint32_t arg = 0, uint32_t arg2 = 0) {
        put32(record(c) + SceneChannel::kCommand, w);
        put32(record(c) + SceneChannel::kArg1, arg);
        put32(record(c) + SceneChannel::kArg2, arg2);
    }
};

TEST_F(SceneChannelsTest, ResetClearsTheEntriesAndIdlesKeepingTheOtherWords) {
    fill(4);
    const testkit::Snapshot before = watched();
    EXPECT_EQ(call(ss::scene_channel_reset, {4}), 1u);
    expect_only_changed(before, {{record(4), record(4) + SceneChannel::kSize}});

    const uint32_t r = record(4);
    EXPECT_EQ(get32(r + SceneChannel::kIndex), 4u);
    EXPECT_EQ(get32(r + 0x004), filled(4, 0x004));
    for (uint32_t k = 0; k < 20; k++) {
        const uint32_t e = r + SceneChannel::entry(k);
        EXPECT_EQ(get32(e + SceneChannelEntry::kChannel), 4u) << k;
        EXPECT_EQ(get32(e + SceneChannelEntry::kState), 0u) << k;
        EXPECT_EQ(get32(e + SceneChannelEntry::kSavedState), 0u) << k;
        for (uint32_t off = 0x0C; off < 0x18; off += 4) EXPECT_EQ(get32(e + off), filled(4, e + off - r)) << k;
    }
    EXPECT_EQ(get32(r + SceneChannel::kCommand), SceneCommand::kIdle);
    EXPECT_EQ(get16(r + SceneChannel::kArg1), 0u);
    EXPECT_EQ(get16(r + 0x1EE), static_cast<uint16_t>(filled(4, 0x1EC)));
    EXPECT_EQ(get32(r + SceneChannel::kArg2), 0u);
    EXPECT_EQ(get32(r + 0x1F4), filled(4, 0x1F4));
}

TEST_F(SceneChannelsTest, ResetAllResetsChannelsZeroToEightInOrder) {
    for (uint32_t c = 0; c < 9; c++) fill(c);
    EXPECT_EQ(call(ss::scene_channels_reset_all), 1u);
    for (uint32_t c = 0; c < 9; c++) {
        EXPECT_EQ(get32(record(c) + SceneChannel::kIndex), c);
        EXPECT_EQ(get32(record(c) + SceneChannel::entry(19) + SceneChannelEntry::kChannel), c);
        EXPECT_EQ(word(c), SceneCommand::kIdle);
    }

    TearDown();
    SetUp();
    testkit::Fake& reset = fake(ss::scene_channel_reset).returns(1);
    call(ss::scene_channels_reset_all);
    std::vector<uint32_t> order;
    for (const testkit::FakeCall& c : reset.calls()) order.push_back(c.a[0]);
    EXPECT_EQ(order, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

// The command word is the channel's priority: a plain post only raises it, a
// forced post replaces anything and keeps only the type.
TEST_F(SceneChannelsTest, PostTakesOnlyAHigherWordUnlessForced) {
    struct Case {
        uint32_t held, posted;
        uint32_t taken, stored;
    };
    const Case cases[] = {
        {0x50003, 0x50003, 0, 0x50003},  // the same word is refused
        {0x50003, 0x50004, 1, 0x50004},  // same type, later order
        {0x50003, 0x50002, 0, 0x50003},  // lower
        {0x40000, 0x10000, 0, 0x40000},  // a reset channel refuses types 1 to 3
        {0x40000, 0x30000, 0, 0x40000},          {0x40000, 0x50000, 1, 0x50000},  // and takes a handler command
        {0x70000, 0x80010000, 1, 0x10000},                                        // forced over anything
        {0x10000, 0x80010000, 1, 0x10000},                                        // forced over the same type
        {0x40000, 0x80050007, 1, 0x50000},                                        // forced keeps only the type
        {0x7FFF0000, 0x7FFFFFFF, 1, 0x7FFFFFFF},                                  // unsigned comparison at the top
    };
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        hold(6, k.held, 0x11112222, 0x33334444);
        const testkit::Snapshot before = watched();
        EXPECT_EQ(call(ss::scene_channel_post_command, {6, k.posted, 0x00070009, 0xCAFEF00D}), k.taken)
            << std::hex << k.held << " " << k.posted;
        EXPECT_EQ(word(6), k.stored) << std::hex << k.held << " " << k.posted;
        if (k.taken) {
            // The argument word is stored whole: argument 1 in its high half.
            EXPECT_EQ(get16(record(6) + SceneChannel::kArg1), 7u);
            EXPECT_EQ(get16(record(6) + 0x1EE), 9u);
            EXPECT_EQ(get32(record(6) + SceneChannel::kArg2), 0xCAFEF00Du);
        } else {
            EXPECT_EQ(get32(record(6) + SceneChannel::kArg1), 0x11112222u);
            EXPECT_EQ(get32(record(6) + SceneChannel::kArg2), 0x33334444u);
        }
        expect_only_changed(before, {{record(6) + SceneChannel::kCommand, record(6) + 0x1F4}});
    }
}

TEST_F(SceneChannelsTest, AccessorsReachTheChannelRecords) {
    fill(2);
    put32(record(2) + SceneChannel::kSize, 0x5A5A5A5A);
    put32(0x80313000 + SceneChannel::kSize, 0x77777777);
    EXPECT_EQ(call(ss::scene_channel_copy, {2, 0x80313000}), 1u);
    for (uint32_t off = 0; off < SceneChannel::kSize; off += 4)
        ASSERT_EQ(get32(0x80313000 + off), filled(2, off)) << off;
    EXPECT_EQ(get32(0x80313000 + SceneChannel::kSize), 0x77777777u);  // 504 bytes, no more

    EXPECT_EQ(call(ss::scene_channel_lookup, {5, 0x80313400}), 1u);
    EXPECT_EQ(get32(0x80313400), record(5));
    EXPECT_EQ(call(ss::scene_channel_get, {8}), record(8));
    EXPECT_EQ(call(ss::scene_channel_get, {0}), record(0));

    hold(3, 0x60002, 0xFFFE0001, 0x12345678);
    EXPECT_EQ(call(ss::scene_channel_fetch_command, {3, kBuffer}), 1u);
    EXPECT_EQ(get32(kBuffer + SceneCommand::kWord), 0x60002u);
    EXPECT_EQ(get32(kBuffer + SceneCommand::kArg1), 0xFFFE0001u);
    EXPECT_EQ(get32(kBuffer + SceneCommand::kArg2), 0x12345678u);

    const std::pair<uint32_t, uint32_t> bits[] = {{0xFFFFFFFF, 0}, {0, 1}, {3, 8}, {8, 0x100}};
    for (const auto& [c, bit] : bits) EXPECT_EQ(call(ss::scene_channel_bit, {c}), bit) << static_cast<int32_t>(c);
}

// Indices outside 0 to 8 name no channel: every channel function refuses them
// and writes nothing, not even through the words beside the channel table.
TEST_F(SceneChannelsTest, IndicesOutsideTheNineChannelsAreRefused) {
    struct Case {
        const char* what;
        uint32_t fn;
        std::vector<uint32_t> a;
    };
    std::vector<Case> cases;
    for (uint32_t c : {9u, 0xFFFFFFFFu, 32u}) {
        cases.push_back({"copy", ss::scene_channel_copy, {c, 0x80313000}});
        cases.push_back({"lookup", ss::scene_channel_lookup, {c, 0x80313400}});
        cases.push_back({"get", ss::scene_channel_get, {c}});
        cases.push_back({"reset", ss::scene_channel_reset, {c}});
        cases.push_back({"post", ss::scene_channel_post_command, {c, 0x80010000, 1, 2}});
        cases.push_back({"fetch", ss::scene_channel_fetch_command, {c, kBuffer}});
        cases.push_back({"run", ss::scene_command_run, {kTable, c, kBuffer}});
        cases.push_back({"bit", ss::scene_channel_bit, {c}});
    }
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        put32(0x80313400, 0x13131313);
        put32(kBuffer, SceneCommand::kRunScript);
        put32(kTable, kHandlers[0]);
        testkit::Fake& script = fake(ss::scene_script_run);
        testkit::Fake& handler = fake(kHandlers[0]);
        const testkit::Snapshot before = watched();
        {
            game::GuestCall c(rdram(), ctx());
            for (unsigned i = 0; i < k.a.size(); i++) c.a(i, k.a[i]);
            EXPECT_EQ(c.call(k.fn).v0(), 0u)
                << k.what << " " << static_cast<int32_t>(k.a[k.fn == ss::scene_command_run]);
        }
        expect_only_changed(before, {});
        EXPECT_EQ(script.count() + handler.count(), 0u) << k.what;
    }
}

// A channel's current command, executed by its owner: types 1 to 4 call the
// engine's action with (channel, buffer), types 5 and up an entry of the
// owner's table with (argument 1, argument 2), anything else nothing.
TEST_F(SceneChannelsTest, RunExecutesTheCurrentCommandByItsType) {
    struct Case {
        uint32_t word;
        uint32_t target;  // 0: nothing is called
        bool handler;
    };
    const Case cases[] = {
        {0x10000, ss::scene_script_run, false},
        {0x20000, ss::scene_command_suspend_entry, false},
        {0x30000, ss::scene_command_resume_entry, false},
        {0x40000, ss::scene_command_idle, false},
        {0, 0, false},
        {0x10001, 0, false},  // types 1 to 4 with a non-zero low half name nothing
        {0x4FFFF, 0, false},
        {0x50000, kHandlers[0], true},
        {0x50007, kHandlers[0], true},  // the low half only orders commands of a type
        {0x60000, kHandlers[1], true},
        {0x7ABCD, kHandlers[2], true},
    };
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        for (uint32_t i = 0; i < 3; i++) put32(kTable + 4 * i, kHandlers[i]);
        std::vector<testkit::Fake*> fakes;
        for (uint32_t f : {ss::scene_script_run, ss::scene_command_suspend_entry, ss::scene_command_resume_entry,
                           ss::scene_command_idle, kHandlers[0], kHandlers[1], kHandlers[2]}) {
            fakes.push_back(&fake(f).returns(0));  // the callee's result is not the run's
        }
        hold(7, k.word, 0xFFFE0001, 0x12345678);

        const testkit::Snapshot before = watched();
        for (int frame = 0; frame < 2; frame++) {
            EXPECT_EQ(call(ss::scene_command_run, {kTable, 7, kBuffer}), k.target ? 1u : 0u) << std::hex << k.word;
        }
        expect_only_changed(before, {{kBuffer, kBuffer + SceneCommand::kSize}});
        EXPECT_EQ(get32(kBuffer + SceneCommand::kWord), k.word);
        EXPECT_EQ(get32(kBuffer + SceneCommand::kArg1), 0xFFFE0001u);
        EXPECT_EQ(get32(kBuffer + SceneCommand::kArg2), 0x12345678u);
        EXPECT_EQ(word(7), k.word);  // running does not consume the command

        for (testkit::Fake* f : fakes) {
            if (f->vram() != k.target) {
                EXPECT_EQ(f->count(), 0u) << std::hex << k.word << " called " << f->vram();
                continue;
            }
            ASSERT_EQ(f->count(), 2u) << std::hex << k.word;  // every frame
            const testkit::FakeCall& c = f->call(1);
            if (k.handler) {
                EXPECT_EQ(c.a[0], 0xFFFEu);  // argument 1, zero-extended
                EXPECT_EQ(c.a[1], 0x12345678u);
            } else {
                EXPECT_EQ(c.a[0], 7u);
                EXPECT_EQ(c.a[1], kBuffer);
            }
        }
    }
}

TEST_F(SceneChannelsTest, PostedCommandRunsUntilReplaced) {
    fake(ss::scene_script_run);
    testkit::Fake& handler = fake(kHandlers[1]);
    put32(kTable + 4, kHandlers[1]);
    call(ss::scene_channel_reset, {1});
    EXPECT_EQ(call(ss::scene_channel_post_command, {1, 0x10000, 0, 0}), 0u);  // below idle
    EXPECT_EQ(call(ss::scene_channel_post_command, {1, 0x60002, 0x00050000, 99}), 1u);
    EXPECT_EQ(call(ss::scene_command_run, {kTable, 1, kBuffer}), 1u);
    ASSERT_EQ(handler.count(), 1u);
    EXPECT_EQ(handler.call().a[0], 5u);
    EXPECT_EQ(handler.call().a[1], 99u);
    EXPECT_EQ(call(ss::scene_channel_post_command, {1, 0x80010000, 0, 0}), 1u);
    call(ss::scene_command_run, {kTable, 1, kBuffer});
    EXPECT_EQ(handler.count(), 1u);
    EXPECT_EQ(call_log().back(), ss::scene_script_run);
}

// The scene library's owners of channels 2 and 3: their set-up and rewind.
struct OwnerWords {
    const char* name;
    uint32_t start, rewind, wait, assets_reset, process_word;
    uint32_t channel;
    std::vector<uint32_t> cleared;
};

std::vector<OwnerWords> owners() {
    return {
        {"channel 2",
         lib::scene_channel2_owner_start,
         lib::scene_channel2_owner_rewind,
         lib::scene_channel2_owner_wait,
         lib::scene_channel2_assets_reset,
         lib::scene_channel2_owner_process,
         2,
         {lib::scene_channel2_ready_word, lib::scene_channel2_owner_process, lib::scene_channel2_owner_objects}},
        {"channel 3",
         lib::scene_channel3_owner_start,
         lib::scene_channel3_owner_rewind,
         lib::scene_channel3_owner_wait,
         lib::scene_channel3_assets_reset,
         lib::scene_channel3_owner_process,
         3,
         {lib::scene_channel3_ready_word, lib::scene_channel3_owner_process, lib::scene_channel3_owner_objects,
          lib::scene_channel3_asset_pair_count, lib::scene_channel3_resource_count}},
    };
}

TEST_F(SceneChannelsTest, OwnerStartResetsItsChannelAndWaits) {
    for (const OwnerWords& o : owners()) {
        TearDown();
        SetUp();
        for (uint32_t w : o.cleared) put32(w, 0xDEADBEEF);
        fill(o.channel);
        testkit::Fake& assets = fake(o.assets_reset);
        testkit::Fake& go = fake(sym::process_goto);
        const size_t logged = call_log().size();
        args({kOwner, 0x80312400});
        run_at(o.start);

        for (uint32_t w : o.cleared) EXPECT_EQ(get32(w), 0u) << o.name << " " << std::hex << w;
        EXPECT_EQ(word(o.channel), SceneCommand::kIdle) << o.name;
        EXPECT_EQ(get32(record(o.channel) + SceneChannel::kIndex), o.channel) << o.name;
        EXPECT_EQ(assets.count(), 1u) << o.name;
        ASSERT_EQ(go.count(), 1u) << o.name;
        EXPECT_EQ(go.call().a[0], kOwner) << o.name;
        EXPECT_EQ(go.call().a[1], o.wait) << o.name;
        EXPECT_EQ(std::vector<uint32_t>(call_log().begin() + logged, call_log().end()),
                  (std::vector<uint32_t>{o.assets_reset, sym::process_goto}))
            << o.name;
    }
}

TEST_F(SceneChannelsTest, OwnerRewindSendsTheKnownOwnerBackToWait) {
    for (const OwnerWords& o : owners()) {
        TearDown();
        SetUp();
        testkit::Fake& go = fake(sym::process_goto);
        put32(o.process_word, kOwner);
        run_at(o.rewind);
        ASSERT_EQ(go.count(), 1u) << o.name;
        EXPECT_EQ(go.call().a[0], kOwner) << o.name;
        EXPECT_EQ(go.call().a[1], o.wait) << o.name;

        // Before the owner has run its commands no process is known: nothing
        // is sent (the process word 0 is no process record).
        put32(o.process_word, 0);
        const testkit::Snapshot before = watched();
        run_at(o.rewind);
        EXPECT_EQ(go.count(), 1u) << o.name;
        expect_only_changed(before, {});
    }
}

}  // namespace
