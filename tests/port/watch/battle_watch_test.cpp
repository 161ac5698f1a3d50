// The F12 battle watch over synthetic battle records: numbered logs per
// restart, the state blocks' report limits, the live battle record and its
// pointer checks, a file that cannot be opened, and the per-file line cap.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sym/boot.h"
#include "sym/main.h"
#include "watch_fixture.h"

namespace {

using watch_test::lines_with;
using watch_test::read_lines;

// The whole lines of a file that hold `text`.
std::vector<std::string> whole_lines(const std::filesystem::path& file, const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : read_lines(file))
        if (line.find(text) != std::string::npos) out.push_back(line);
    return out;
}

constexpr uint32_t kRecord = 0x80300000;  // a battle record somewhere in guest RAM
constexpr uint32_t kRecordPointer = sym::game_state + 0xDC;
constexpr uint32_t kPlainWord = sym::game_state + 0x10;  // only in the game_state block
constexpr uint32_t kStateWord = sym::player_attributes + 0x20;

class BattleWatchTest : public watch_test::WatchTest {
protected:
    // Turns the watch on and runs the frame that starts the numbered log.
    void start() {
        qv::toggle_battle_watch();
        ASSERT_TRUE(qv::battle_watch_on());
        step();
    }
    void step() { qv::battle_watch_step(rdram()); }
    // The numbered log of restart 0, where a started watch writes.
    std::vector<std::string> log0(const std::string& text = "") const {
        return lines_with(path("qv_battle_watch_0.log"), text);
    }
};

TEST_F(BattleWatchTest, F12TurnsTheWatchOnAndOffAndEachStartOpensTheNextNumberedLog) {
    EXPECT_FALSE(qv::battle_watch_on());
    step();  // off: nothing happens
    EXPECT_FALSE(std::filesystem::exists(path("qv_battle_watch_0.log")));

    qv::toggle_battle_watch();
    EXPECT_TRUE(qv::battle_watch_on());
    EXPECT_FALSE(std::filesystem::exists(path("qv_battle_watch_0.log")));  // the next game frame opens it
    step();
    EXPECT_TRUE(std::filesystem::exists(path("qv_battle_watch_0.log")));

    qv::toggle_battle_watch();
    EXPECT_FALSE(qv::battle_watch_on());
    step();
    EXPECT_FALSE(std::filesystem::exists(path("qv_battle_watch_1.log")));
    qv::toggle_battle_watch();
    step();
    EXPECT_TRUE(std::filesystem::exists(path("qv_battle_watch_1.log")));

    EXPECT_EQ(main_log("[battle] watch O").size(), 3u);
    EXPECT_EQ(main_log("[battle] watch ON").size(), 2u);
    EXPECT_EQ(main_log("[battle] watch log -> qv_battle_watch_1.log").size(), 1u);
}

TEST_F(BattleWatchTest, QvBattleTraceStartsOnAndTheFirstF12TurnsItOff) {
    setenv("QV_BATTLE_TRACE", "1", 1);
    qv::reset_watch_for_tests();
    EXPECT_TRUE(qv::battle_watch_on());
    qv::toggle_battle_watch();
    EXPECT_FALSE(qv::battle_watch_on());
    EXPECT_EQ(main_log("[battle] watch OFF").size(), 1u);
}

TEST_F(BattleWatchTest, StateWordsAreReportedSixtyFourTimesOtherWordsOnce) {
    start();
    for (uint32_t frame = 1; frame <= 70; frame++) {
        put32(kStateWord, frame);
        put32(kPlainWord, frame);
        step();
    }
    char address[16];
    std::snprintf(address, sizeof(address), "addr=%08X", kStateWord);
    const std::vector<std::string> state = log0(std::string("STATE vi=0 ") + address);
    ASSERT_EQ(state.size(), 64u);
    EXPECT_EQ(state.front(), std::string("STATE vi=0 ") + address + " 00000000->00000001");
    EXPECT_EQ(state.back(), std::string("STATE vi=0 ") + address + " 0000003F->00000040");

    // Whole lines: the blocks without the state flag have no prefix.
    std::snprintf(address, sizeof(address), "addr=%08X", kPlainWord);
    const std::string plain = std::string("vi=0 ") + address + " 00000000->00000001";
    EXPECT_EQ(whole_lines(path("qv_battle_watch_0.log"), address), std::vector<std::string>{plain});

    // A restart zeroes the counters and starts from the values of that moment.
    qv::toggle_battle_watch();
    qv::toggle_battle_watch();
    step();
    put32(kPlainWord, 100);
    step();
    EXPECT_EQ(whole_lines(path("qv_battle_watch_1.log"), address),
              std::vector<std::string>{std::string("vi=0 ") + address + " 00000046->00000064"});
}

TEST_F(BattleWatchTest, LiveRecordWordsAreComparedWithTheBaselineOfTheirPointer) {
    put32(kRecord + 8, 5);
    start();
    put32(kRecordPointer, kRecord);
    step();  // a new pointer: baseline taken, nothing compared
    EXPECT_EQ(main_log("[battle] live_ptr=80300000").size(), 1u);
    EXPECT_TRUE(log0("LIVE").empty());

    put32(kRecord + 8, 6);
    put32(kRecord + 0xFC, 1);
    step();
    put32(kRecord + 0x100, 9);  // behind the record's 256 bytes
    step();
    EXPECT_EQ(log0("LIVE"), (std::vector<std::string>{"LIVE vi=0 addr=80300008 00000005->00000006",
                                                      "LIVE vi=0 addr=803000FC 00000000->00000001"}));
}

TEST_F(BattleWatchTest, PointersOutsideGuestRamAreNeitherTakenNorRead) {
    start();
    put32(kRecordPointer, kRecord);
    step();
    put32(kRecord, 1);
    for (uint32_t bad : {0u, 0x7FFFFFFCu, 0x80400000u, 0xA0000000u}) {
        put32(kRecordPointer, bad);
        step();
    }
    EXPECT_EQ(main_log("[battle] live_ptr=").size(), 1u);
    EXPECT_TRUE(log0("LIVE").empty());
    // Back on the same record: still its old baseline, so the change shows.
    put32(kRecordPointer, kRecord);
    step();
    EXPECT_EQ(log0("LIVE"), std::vector<std::string>{"LIVE vi=0 addr=80300000 00000000->00000001"});
}

TEST_F(BattleWatchTest, AFileThatCannotBeOpenedIsTriedAgainAndChangesStillReachTheSnapshot) {
    // Folders in the way of both file names.
    std::filesystem::create_directory(path("qv_battle_watch_0.log"));
    std::filesystem::create_directory(path("qv_battle_watch.log"));
    start();
    put32(kStateWord, 1);
    step();  // reported, but nowhere to write

    std::filesystem::remove(path("qv_battle_watch.log"));
    put32(kStateWord, 2);
    step();
    char expected[64];
    std::snprintf(expected, sizeof(expected), "STATE vi=0 addr=%08X 00000001->00000002", kStateWord);
    EXPECT_EQ(read_lines(path("qv_battle_watch.log")), std::vector<std::string>{expected});
}

TEST_F(BattleWatchTest, AFileTakesAtMostTwoHundredThousandLines) {
    start();
    put32(kRecordPointer, kRecord);
    step();
    // 64 changed words per frame.
    const uint32_t frames = qv::kBattleWatchLineCap / 64 + 10;
    for (uint32_t frame = 1; frame <= frames; frame++) {
        for (uint32_t i = 0; i < 64; i++) put32(kRecord + 4 * i, frame);
        step();
    }
    EXPECT_EQ(read_lines(path("qv_battle_watch_0.log")).size(), qv::kBattleWatchLineCap);
}

}  // namespace
