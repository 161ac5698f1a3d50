// The lookup's per-address wrappers over fake game functions in the function
// map: which lookups get a wrapper, what each records with its switch on and
// off, and the few that change what happens (dropped handler stores, restored
// stack pointers).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "dirura/lookup.h"
#include "qv/diag/address_wrappers.h"
#include "qv/diag/diag.h"
#include "qv/diag/frame_counter.h"
#include "qv/diag/watch_window.h"
#include "qv/runtime_services.h"
#include "report_text.h"
#include "hostos/threads.h"
#include "testkit/files.h"
#include "testkit/guest.h"

namespace {

namespace fs = std::filesystem;

using diag_test::count_of;

// Every log file of the wrappers goes to the working folder, opened on first
// use: the whole program runs in one scratch folder. The port's services are
// registered and the switches read once are read here, with none set, as at a
// plain start.
testkit::TempFolder& scratch() {
    static testkit::TempFolder folder("qv_wrappers_");
    return folder;
}
class Start : public ::testing::Environment {
public:
    void SetUp() override {
        fs::current_path(scratch().path());
        for (const char* v : {"QV_CHAINTRACE", "QV_TBLTRACE", "QV_LSTTRACE", "QV_M55SPFIX", "QV_NO_B280",
                              "QV_NO_DISABLE", "QV_FRAMERATE", "QV_LDTRACE", "QV_B280TRACE", "QV_DIAG"}) {
            unsetenv(v);
        }
        // The child of the test of both lists starts with the table list on.
        if (std::getenv("QV_TEST_BOTH_LISTS")) setenv("QV_LSTTRACE", "1", 1);
        qv::register_runtime_services();
        register_function_override(0x80000000, [](uint8_t*, MipsContext*) {});
        (void)get_function(0x80000000);  // reads the lookup's switches
        dirura::reset_lookup_for_tests();
        (void)address_wrapper(0x801E39F8);
    }
};
[[maybe_unused]] auto* const g_start = ::testing::AddGlobalTestEnvironment(new Start);

std::string log_text(const char* name) { return testkit::read_text(scratch().path() / name); }

// Sets an environment variable for one test.
class ScopedEnv {
public:
    explicit ScopedEnv(const char* name, const char* value = "1") : name_(name) { setenv(name, value, 1); }
    ~ScopedEnv() { unsetenv(name_); }

private:
    const char* name_;
};

class WrapperTest : public testkit::GameTest {
protected:
    // Calls what the lookup returns for the address, as game code does.
    void call_through_lookup(uint32_t vram) { get_function(vram)(rdram(), ctx()); }
    std::string captured(uint32_t vram) {
        ::testing::internal::CaptureStderr();
        call_through_lookup(vram);
        return ::testing::internal::GetCapturedStderr();
    }
    // A fake that moves sp by delta and returns v0.
    testkit::Fake& sp_mover(uint32_t vram, int delta, uint32_t v0 = 0) {
        return fake(vram).does([delta, v0](uint8_t*, MipsContext* c) {
            c->r29 += delta;
            c->r2 = v0;
        });
    }
    uint32_t sp() const { return static_cast<uint32_t>(const_cast<WrapperTest*>(this)->ctx()->r29); }
};

// ---- which lookups get a wrapper ----

TEST_F(WrapperTest, AlwaysListWithoutSwitchesAndChainListWhileItsSwitchIsSet) {
    auto& load = fake(0x80004838).returns(1);
    auto& stack_fn = fake(0x80000EC8);
    auto& table_fn = fake(0x801E39F8);
    auto plain = [&](uint32_t vram) { return get_function(vram) == dirura::lookup_mapped(vram); };

    EXPECT_FALSE(plain(0x80004838));  // the code-file load wrapper, with no variable set
    EXPECT_TRUE(plain(0x80000EC8));
    EXPECT_TRUE(plain(0x801E39F8));  // table list: its switches were unset at the first lookup
    {
        ScopedEnv chain("QV_CHAINTRACE", "");  // set, also when empty
        EXPECT_FALSE(plain(0x80000EC8));
        ScopedEnv table("QV_LSTTRACE");  // read once: stays off
        EXPECT_TRUE(plain(0x801E39F8));
    }
    EXPECT_TRUE(plain(0x80000EC8));  // cleared while running: the function itself again

    args({57, 0x80358820});
    call_through_lookup(0x80004838);
    EXPECT_EQ(load.count(), 1u);
    EXPECT_EQ(load.call().a[0], 57u);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(stack_fn.count(), 0u);
    EXPECT_EQ(table_fn.count(), 0u);
}

TEST_F(WrapperTest, AWrapperCallsTheFunctionMappedWhenItRuns) {
    auto& first = fake(0x800058F4).returns(1);
    dirura::GuestFn* w = get_function(0x800058F4);
    ASSERT_NE(w, dirura::lookup_mapped(0x800058F4));
    auto& second = fake(0x800058F4).returns(2);  // an overlay swap put another body there
    get_function(0x800058F4)(rdram(), ctx());
    EXPECT_EQ(first.count(), 0u);
    EXPECT_EQ(second.count(), 1u);
    EXPECT_EQ(v0(), 2u);
}

// With QV_CHAINTRACE and QV_LSTTRACE both set (the table list read at the
// first lookup), the chain list wins for the three addresses in both lists
// with different wrappers: 0x8000433C gets its stack check, not the PROC trace.
// Table-list wrappers call the function of the overlay now loaded. Runs in a
// child whose start read QV_LSTTRACE set; failures come back as bits.
int both_lists_in_child() {
    testkit::TempFolder folder("qv_lists_");
    fs::current_path(folder.path());
    setenv("QV_CHAINTRACE", "1", 1);
    testkit::GuestMemory mem;
    MipsContext ctx;
    ctx.r29 = sext32(0x80E00000);
    dirura::mem_w32(mem.rdram(), 0x800894F4, 0x12345678);  // a PROC slot in use
    register_function_override(0x8000433C, [](uint8_t*, MipsContext* c) { c->r29 -= 8; });
    int failures = 0;

    ::testing::internal::CaptureStderr();
    get_function(0x8000433C)(mem.rdram(), &ctx);
    failures |= int(::testing::internal::GetCapturedStderr().find("PROC slots=") != std::string::npos) << 0;
    failures |= int(testkit::read_text("qv_spchk.log").find("[SPCHK] FUN_8000433c") == std::string::npos) << 1;

    unsetenv("QV_CHAINTRACE");
    ::testing::internal::CaptureStderr();
    get_function(0x8000433C)(mem.rdram(), &ctx);
    failures |= int(::testing::internal::GetCapturedStderr().find("PROC slots=12345678,00000000") == std::string::npos)
                << 2;

    // The overlay at 0x801E1BE0 swapped: the same address reaches the new body.
    register_function_override(0x801E39F8, [](uint8_t*, MipsContext* c) { c->r2 = 1; });
    get_function(0x801E39F8)(mem.rdram(), &ctx);
    failures |= int(ctx.r2 != 1) << 3;
    register_function_override(0x801E39F8, [](uint8_t*, MipsContext* c) { c->r2 = 2; });
    ctx.r4 = 0xAB;
    ::testing::internal::CaptureStderr();
    get_function(0x801E39F8)(mem.rdram(), &ctx);
    failures |= int(::testing::internal::GetCapturedStderr().find("M25C@39f8 a0=000000AB") == std::string::npos) << 4;
    failures |= int(ctx.r2 != 2) << 5;
    fs::current_path("/");
    return failures;
}

TEST(WrapperListsTest, ChainListWinsOverTheTableList) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("QV_TEST_BOTH_LISTS", "1", 1);
    EXPECT_EXIT(std::exit(both_lists_in_child()), ::testing::ExitedWithCode(0), "");
    unsetenv("QV_TEST_BOTH_LISTS");
}

// ---- stack checks ----

TEST_F(WrapperTest, StackCheckWritesOnlyWhenSpComesBackMoved) {
    ScopedEnv chain("QV_CHAINTRACE");
    struct Case {
        uint32_t vram;
        uint32_t entry_sp;
        int delta;
        const char* line;  // null: no line
    };
    const Case cases[] = {
        {0x80000EC8, 0x80E00000, -16,
         "[SPCHK] FUN_80000ec8             entry=80E00000 exit=80DFFFF0 delta=-16 ra=80001234\n"},
        {0x80379410, 0x80E00000, 8,
         "[SPCHK] M55_FUN_80379410         entry=80E00000 exit=80E00008 delta=+8 ra=80001234\n"},
        {0x8012FE50, 0x80E00000, 0, nullptr},
        {0x80026E58, 0, 16, nullptr},  // no sp at entry: nothing to compare
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vram);
        sp_mover(c.vram, c.delta);
        const std::string before = log_text("qv_spchk.log");
        ctx()->r29 = sext32(c.entry_sp);
        ctx()->r31 = sext32(0x80001234);
        call_through_lookup(c.vram);
        const std::string added = log_text("qv_spchk.log").substr(before.size());
        EXPECT_EQ(added, c.line ? c.line : "");
        EXPECT_EQ(sp(), c.entry_sp + c.delta);  // without QV_M55SPFIX nothing is restored
    }
}

TEST_F(WrapperTest, BattleWrappersRestoreSpAndRecordEveryCallUnderTheFix) {
    ScopedEnv chain("QV_CHAINTRACE");
    ScopedEnv fix("QV_M55SPFIX");
    sp_mover(0x80379424, 0);
    sp_mover(0x80379444, -32, 7);
    ctx()->r29 = sext32(0x80E00000);
    call_through_lookup(0x80379424);  // sp unchanged: still a record
    call_through_lookup(0x80379444);
    EXPECT_EQ(sp(), 0x80E00000u);
    EXPECT_EQ(v0(), 7u);
    call_through_lookup(0x80379444);
    const std::string text = log_text("qv_m55spfix.log");
    EXPECT_NE(text.find("[M55SPFIX] M55_FUN_80379424 n=0 vi=0 sp=80E00000->80E00000 (restaurado)\n"),
              std::string::npos);
    EXPECT_NE(text.find("[M55SPFIX] M55_FUN_80379444 n=0 vi=0 sp=80E00000->80DFFFE0 (restaurado)\n"),
              std::string::npos);
    EXPECT_NE(text.find("[M55SPFIX] M55_FUN_80379444 n=1 "), std::string::npos);  // counted per wrapper
}

TEST_F(WrapperTest, ProcessLoopLogsItsListAndRestoresSpUnderTheFix) {
    ScopedEnv chain("QV_CHAINTRACE");
    sp_mover(0x80005270, 24);
    // Two processes on the list: head -> 0x80100000 -> 0x80100100 -> end.
    put32(0x80089378, 0x80100000);
    put32(0x80100000, 0x80100100);
    put32(0x80100018, 0xA);
    put32(0x8010001C, 0xB);
    put32(0x80100020, 0xC);
    put32(0x80100100, 0);

    ctx()->r29 = sext32(0x80E00000);
    call_through_lookup(0x80005270);  // the switch unset: sp stays moved
    EXPECT_EQ(sp(), 0x80E00018u);

    ScopedEnv fix("QV_M55SPFIX");
    ctx()->r29 = sext32(0x80E00000);
    args({0x80055555});
    call_through_lookup(0x80005270);
    EXPECT_EQ(sp(), 0x80E00000u);
    EXPECT_EQ(log_text("qv_disp.log"),
              "[DISP] n=0 vi=0 a0=80055555 head=80100000 [80100000 18=0000000A 1C=0000000B 20=0000000C]"
              " [80100100 18=00000000 1C=00000000 20=00000000]\n");
    EXPECT_NE(log_text("qv_m55spfix.log").find("[DISP-SPFIX] n=0 vi=0 sp=80E00000->80E00018 (restaurado)\n"),
              std::string::npos);
    EXPECT_NE(log_text("qv_spchk.log").find("[SPCHK] FUN_80005270 "), std::string::npos);
}

// ---- the process-handler store ----

// A handler store that writes a1 into the process record at a0 + 8.
void store_handler(uint8_t* rdram, MipsContext* c) {
    dirura::mem_w32(rdram, static_cast<uint32_t>(c->r4) + 8, static_cast<uint32_t>(c->r5));
}

TEST_F(WrapperTest, DroppedHandlerStoresLeaveTheProcessAsItWas) {
    auto& store = fake(0x800058DC).does(store_handler);
    constexpr uint32_t kProcess = 0x80120000;
    put32(kProcess + 8, 0x80200000);

    args({kProcess, 0x8021B280});
    call_through_lookup(0x800058DC);  // no switch: stored
    EXPECT_EQ(get32(kProcess + 8), 0x8021B280u);

    put32(kProcess + 8, 0x80200000);
    ScopedEnv no_b280("QV_NO_B280");
    for (int i = 1; i <= 21; i++) {
        args({kProcess, 0x8021B280});
        const std::string err = captured(0x800058DC);
        EXPECT_EQ(err, i <= 20 ? "[NO_B280] obj=80120000 handler=8021B280 (publicacion ignorada)\n" : "") << i;
    }
    EXPECT_EQ(get32(kProcess + 8), 0x80200000u);
    args({kProcess, 0x80201000});  // another handler still goes through
    call_through_lookup(0x800058DC);
    EXPECT_EQ(get32(kProcess + 8), 0x80201000u);
    EXPECT_EQ(store.count(), 2u);
}

TEST_F(WrapperTest, DisabledCallbackStoresAreDroppedAndRecorded) {
    auto& store = fake(0x800058DC).does(store_handler);
    constexpr uint32_t kProcess = 0x80120000;
    // The stack scan reads RDRAM only: a stack inside the console's 8 MiB,
    // with two return addresses and a word that is not one.
    ctx()->r29 = sext32(0x80300000);
    put32(0x80300000 + 8, 0x80001111);
    put32(0x80300000 + 100, 0x80002222);
    put32(0x80300000 + 12, 0x12345678);

    for (uint32_t cb : {0xFF7F84CDu, 0xFFFF84CDu}) {
        args({kProcess, cb});
        call_through_lookup(0x800058DC);  // stored without the switch, but recorded
        EXPECT_EQ(get32(kProcess + 8), cb);
    }
    put32(kProcess + 8, 0);
    ScopedEnv no_disable("QV_NO_DISABLE");
    args({kProcess, 0xFF7F84CD});
    EXPECT_EQ(captured(0x800058DC), "[NO_DISABLE] obj=80120000 cb=FF7F84CD (escritura ignorada)\n");
    EXPECT_EQ(get32(kProcess + 8), 0u);
    EXPECT_EQ(store.count(), 2u);

    const std::string venom = log_text("qv_venom.log");
    EXPECT_EQ(count_of(venom, "=== VENOM #"), 3u);
    EXPECT_NE(venom.find("=== VENOM #2 [800058dc] obj=80120000 cb=FFFF84CD a2=00000000 a3=00000000 ra=00000000 "
                         "sp=80300000 ===\n  stack-RA:\n    +008: 80001111 80002222\n"),
              std::string::npos);
}

// "qv_disp.log", "qv_venom.log" and "qv_sched.log" have two writers each
// (the lookup's trace and the process-loop wrapper; the watch window and the
// callback check; the runtime's scheduler and the scheduler wrapper): a
// record of one must survive the other's first write.
TEST_F(WrapperTest, SharedLogsKeepTheRecordsOfEveryWriter) {
    {
        std::lock_guard lock(dispatch_log_mutex());
        ASSERT_NE(dispatch_log(), nullptr);
        std::fputs("[DISP] tgt=80001454 s0=00000000 flag=0000\n", dispatch_log());
        std::fflush(dispatch_log());
    }
    {
        std::lock_guard lock(qv::diag::venom_log_mutex());
        ASSERT_NE(qv::diag::venom_log(), nullptr);
        std::fputs("=== VENOM #1 t=0.000 ===\n", qv::diag::venom_log());
        std::fflush(qv::diag::venom_log());
    }
    hostos::sched_log_line("[SCH] t=0.000 runtime\n");
    sp_mover(0x80005270, 0);
    ScopedEnv fix("QV_M55SPFIX");
    call_through_lookup(0x80005270);
    ctx()->r29 = sext32(0x80300000);
    ctx()->r5 = sext32(0xFF7F84CD);
    check_venom_callback("shared", rdram(), ctx());

    const std::string disp = log_text("qv_disp.log");
    EXPECT_NE(disp.find("[DISP] tgt=80001454 s0=00000000 flag=0000\n"), std::string::npos);
    EXPECT_NE(disp.find("[DISP] n="), std::string::npos);
    const std::string venom = log_text("qv_venom.log");
    EXPECT_NE(venom.find("=== VENOM #1 t=0.000 ===\n"), std::string::npos);
    EXPECT_NE(venom.find("[shared] obj="), std::string::npos);

    {
        ScopedEnv chain("QV_CHAINTRACE");
        fake(0x80004BB0);
        args({0x11, 0x22});
        call_through_lookup(0x80004BB0);
    }
    hostos::sched_log_line("[SCH] t=0.001 runtime again\n");
    EXPECT_EQ(log_text("qv_sched.log"),
              "[SCH] t=0.000 runtime\n"
              "[SCHED] vi=0 sample=0 a0=00000011 a1=00000022 42CC=00000000 42BC=00000000 42D0=00000000 42C8=00\n"
              "[SCH] t=0.001 runtime again\n");
}

// ---- main loop, code-file load and decoder ----

TEST_F(WrapperTest, MainLoopCountsFramesAndTracesUnderFramerate) {
    fake(0x80001454);
    const uint64_t before = qv::diag::frame_counter.load();
    EXPECT_EQ(captured(0x80001454), "");
    EXPECT_EQ(qv::diag::frame_counter.load(), before + 1);
    ScopedEnv rate("QV_FRAMERATE");
    const std::string err = captured(0x80001454);
    EXPECT_EQ(qv::diag::frame_counter.load(), before + 2);
    if (before + 2 <= 40) {
        EXPECT_EQ(err, "[FRM] n=" + std::to_string(before + 2) + " vi=0 in=0\n");
    }
}

TEST_F(WrapperTest, CodeFileLoadTracesFile57OnlyWhenTheLoadCompleted) {
    auto& load = fake(0x80004838);
    ScopedEnv table("QV_TBLTRACE");  // the trace line is asked on each call
    args({57, 0x80358820});
    EXPECT_EQ(captured(0x80004838), "");  // v0 = 0: not complete
    load.returns(1);
    args({57, 0x80358820});
    EXPECT_EQ(captured(0x80004838), "[STREAM] id=57 dst=80358820 -> registrar src=69E416\n");
    args({56, 0x80358820});
    EXPECT_EQ(captured(0x80004838), "");
    EXPECT_EQ(load.count(), 3u);
}

TEST_F(WrapperTest, DecoderTraceAroundTheDecode) {
    auto& decoder = fake(0x80003824).returns(0x801BF200);
    ScopedEnv trace("QV_LDTRACE");
    args({0x00123456, 0x801BF1A0, 0x40});
    ctx()->r31 = sext32(0x80004000);
    const std::string err = captured(0x80003824);
    EXPECT_EQ(decoder.count(), 1u);
    EXPECT_EQ(v0(), 0x801BF200u);
    EXPECT_EQ(err.rfind("[LD384] a0=00123456 a1=801BF1A0 a2=00000040 a3=00000000 vi=0 gframe=", 0), 0u);
    EXPECT_NE(err.find(" s=0 ra=80004000\n"), std::string::npos);
    EXPECT_EQ(err.find("post dst="), std::string::npos);  // the post line belongs to QV_TBLTRACE
}

// ---- the message lists ----

TEST_F(WrapperTest, PushAndPopLinesAndTheWatchOfTwoQueuesNodes) {
    ScopedEnv chain("QV_CHAINTRACE");
    auto& push = fake(0x80000934);
    fake(0x80000984);
    qv::diag::set_diag_rdram(rdram());
    constexpr uint32_t kObj = 0x8005C4B0;
    put32(kObj + 0x888, 0x80161000);
    put32(0x80162000, 0x80161000);  // the node's next and queue words
    put32(0x80162004, 0x8005C288);

    args({kObj, 0x80162100, 0x80050000});  // another queue: not watched
    EXPECT_EQ(captured(0x80000934), "[PUSH] tid=-1 obj=8005C4B0 node=80162100 q=80050000 oldhead=80161000\n");
    args({kObj, 0x80162000, 0x8005C288});
    EXPECT_EQ(captured(0x80000934),
              "[PUSH] tid=-1 obj=8005C4B0 node=80162000 q=8005C288 oldhead=80161000\n"
              "[NODEWATCH] vigilando node=80162000 next=80161000 q=8005C288\n");
    EXPECT_EQ(push.count(), 2u);
    args({kObj, 0x80162000});
    EXPECT_EQ(captured(0x80000984), "[POP ] tid=-1 obj=8005C4B0 node=80162000\n");
    qv::diag::set_diag_rdram(nullptr);
}

TEST_F(WrapperTest, BroadcastCheckReportsABadListOncePerHead) {
    ScopedEnv chain("QV_CHAINTRACE");
    fake(0x80000A0C);
    constexpr uint32_t kObj = 0x80130000;
    // A good queue: 4 messages, 1 valid, first 0, messages at 0x80140000.
    auto queue = [&](uint32_t q) {
        put32(q + 8, 1);
        put32(q + 12, 0);
        put32(q + 16, 4);
        put32(q + 20, 0x80140000);
    };
    queue(0x80150000);
    queue(0x80150100);
    put32(0x80160000, 0x80160010);  // node 1 -> node 2
    put32(0x80160004, 0x80150000);
    put32(0x80160010, 0);  // node 2, last
    put32(0x80160014, 0x80150100);
    put32(kObj + 0x888, 0x80160000);
    args({kObj, 0x11});
    const std::string first = captured(0x80000A0C);
    EXPECT_NE(first.find("obj=80130000 msg=00000011 head=80160000 [node=80160000 q=80150000] "
                         "[node=80160010 q=80150100]\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(scratch().path() / "qv_bcorrupt.log"));

    put32(0x80160010, 0x80160000);  // node 2 points back: a cycle
    for (int i = 0; i < 2; i++) {
        args({kObj, 0x22});
        captured(0x80000A0C);
    }
    const std::string bad = log_text("qv_bcorrupt.log");
    EXPECT_EQ(count_of(bad, "[BCORRUPT]"), 1u);
    EXPECT_NE(bad.find("obj=80130000 msg=00000022 head=80160000 plen=2 sp=80E00000\n"
                       "      [0] node=80160000 next=80160010 q=80150000 qok=1\n"
                       "      [1] node=80160010 next=80160000 q=80150100 qok=1\n"
                       "      last:"),
              std::string::npos);
}

TEST_F(WrapperTest, BroadcastCheckEndsTheWalkAtABadQueue) {
    ScopedEnv chain("QV_CHAINTRACE");
    fake(0x80000A0C);
    constexpr uint32_t kObj = 0x80131000;
    put32(0x80170000, 0x80170010);
    put32(0x80170004, 0x80150200);  // a queue with no messages
    put32(kObj + 0x888, 0x80170000);
    args({kObj, 0x33});
    captured(0x80000A0C);
    EXPECT_NE(log_text("qv_bcorrupt.log")
                  .find("head=80170000 plen=1 sp=80E00000\n"
                        "      [0] node=80170000 next=80170010 q=80150200 qok=0\n"),
              std::string::npos);
}

TEST_F(WrapperTest, B280CountsCallsPerObjectAndNestingDepth) {
    ScopedEnv chain("QV_CHAINTRACE");
    int nested = 1;
    fake(0x8021B280).does([&](uint8_t* rdram, MipsContext* c) {
        if (nested-- > 0) get_function(0x8021B280)(rdram, c);  // calls itself once
    });
    args({0x80180000, 1});
    call_through_lookup(0x8021B280);
    args({0x80180100, 2});
    call_through_lookup(0x8021B280);
    const std::string text = log_text("qv_b280call.log");
    EXPECT_NE(
        text.find("[B280CALL] n=1 vi=0 tid=-1 depth=1 obj=80180000 a1=00000001 sp=80E00000 ra=00000000 objcount=1\n"
                  "[B280CALL] n=2 vi=0 tid=-1 depth=2 obj=80180000 a1=00000001 sp=80E00000 ra=00000000 objcount=2\n"
                  "[B280CALL] n=3 vi=0 tid=-1 depth=1 obj=80180100 a1=00000002 sp=80E00000 ra=00000000 objcount=1\n"),
        std::string::npos);
}

TEST_F(WrapperTest, ChainWrappersLogBeforeAndAfter) {
    ScopedEnv chain("QV_CHAINTRACE");
    fake(0x8021B240).returns(0x55);
    fake(0x8021B1A8);
    args({0xA0, 0xA1});
    call_through_lookup(0x8021B1A8);
    call_through_lookup(0x8021B240);
    EXPECT_EQ(log_text("qv_chain.log"),
              "[CHAIN] vi=0 sample=0 b1A8-in    a0=000000A0 a1=000000A1 extra=00000000\n"
              "[CHAIN] vi=0 sample=0 b240-in    a0=000000A0 a1=000000A1 extra=00000000\n"
              "[CHAIN] vi=0 sample=0 b240-out   a0=000000A0 a1=000000A1 extra=00000055\n");
}

// ---- shared routines ----

TEST(TraceRoutinesTest, TimelineCheckWritesWhenTheValueChanges) {
    testkit::GuestMemory mem;
    auto check = [&](int slot, uint32_t value) {
        ::testing::internal::CaptureStderr();
        log_timeline_check(slot, "CHK", value, mem.rdram());
        return ::testing::internal::GetCapturedStderr();
    };
    EXPECT_NE(check(4, 7).find("CHAIN CHK -> 00000007 (tl="), std::string::npos);
    EXPECT_EQ(check(4, 7), "");  // the same value again, outside VI 780-835
    EXPECT_NE(check(5, 7), "");  // each slot remembers its own
    EXPECT_NE(check(4, 8), "");
    EXPECT_EQ(check(8, 9), "");  // slots above 7 are ignored
}

TEST(TraceRoutinesTest, ListLookupFollowsTheTableWithoutFaulting) {
    testkit::GuestMemory mem;
    uint8_t* rdram = mem.rdram();
    MipsContext ctx;
    dirura::mem_w32(rdram, 0x80171CEC + 4 * 3, 0x80190000);
    dirura::mem_w32(rdram, 0x80190000, 0x80190100);
    dirura::mem_w16(rdram, 0x80190100, 330);
    dirura::mem_w16(rdram, 0x80190102, 12);
    auto line = [&](uint32_t idx) {
        ctx.r4 = static_cast<int32_t>(idx);
        ctx.r5 = 0x44;
        ::testing::internal::CaptureStderr();
        log_list_lookup(rdram, &ctx, "M24C@2420");
        const std::string s = ::testing::internal::GetCapturedStderr();
        return s.substr(s.find(" M24C"));
    };
    EXPECT_EQ(line(3), " M24C@2420 idx=3 arg=00000044 p=80190100 id1=330 id2=12\n");
    EXPECT_EQ(line(4), " M24C@2420 idx=4 arg=00000044 p=00000000 id1=65535 id2=65535\n");
    dirura::mem_w32(rdram, 0x80171CEC + 4 * 5, 0xDEADBEEF);  // a wild pointer is read masked, not followed out
    EXPECT_EQ(line(5).rfind(" M24C@2420 idx=5 arg=00000044 p=", 0), 0u);
}

}  // namespace
