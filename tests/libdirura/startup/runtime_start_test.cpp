// The runtime's start: the Game Start Thread runs the selected game's entry
// function on the stored image, in the order its boot-log lines show; a quit
// before any game ends it; a damaged stored image and a host access violation
// under the entry end the process with their reports.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "dirura/runtime.h"
#include "hostos/audio_interface.h"
#include "hostos/events.h"
#include "hostos/messages.h"
#include "hostos/renderer_context.h"
#include "hostos/threads.h"
#include "hostos/vi.h"
#include "qv/host_io.h"
#include "qv/port_state.h"
#include "qv/runtime_services.h"
#include "startup_fixture.h"

namespace {

using namespace startup_test;

// A renderer context that takes every display list and draws nothing: these
// tests are about the start sequence, not the picture (the port's own context
// opens a graphics device, whose driver holds memory past the process's end).
class HeadlessRenderContext final : public hostos::renderer::RendererContext {
public:
    bool valid() override { return true; }
    bool update_config(const hostos::renderer::GraphicsConfig&, const hostos::renderer::GraphicsConfig&) override {
        return true;
    }
    void enable_present_early() override {}
    void send_dl(const hostos::OSTask*) override {}
    void send_dummy_workload(const hostos::DummyWorkloadAction&) override {}
    void update_screen() override {}
    void shutdown() override {}
    uint32_t get_display_refresh_rate() const override { return 60; }
    float get_resolution_scale() const override { return 1.0f; }
};

std::unique_ptr<hostos::renderer::RendererContext> create_headless_context(uint8_t*, hostos::WindowHandle, bool) {
    return std::make_unique<HeadlessRenderContext>();
}

// What the trivial entry function saw.
struct EntrySeen {
    std::atomic<bool> ran{false};
    uint32_t a0 = 0;
    uint32_t memory_size = 0;
    uint32_t first_boot_word = 0;
    bool on_start_first = false;
};
EntrySeen g_seen;
std::atomic<bool> g_on_start_called{false};

void on_start(uint8_t* rdram, MipsContext*) {
    qv::set_hook_rdram(rdram);
    g_on_start_called = true;
}

void trivial_entry(uint8_t* rdram, MipsContext* ctx) {
    g_seen.a0 = static_cast<uint32_t>(ctx->r4);
    g_seen.memory_size = dirura::mem_u32(rdram, 0x80000318);
    g_seen.first_boot_word = dirura::mem_u32(rdram, 0x80000400);
    g_seen.on_start_first = g_on_start_called;
    g_seen.ran = true;
    hostos::quit();
}

void throwing_entry(uint8_t*, MipsContext*) { throw std::runtime_error("ROM DMA write unimplemented"); }

void crashing_entry(uint8_t* rdram, MipsContext* ctx) {
    ctx->r31 = sext32(0x80001234);
    // Far outside the readable part of guest memory (guest 0xD0000000).
    volatile uint8_t* p = rdram + 0x50000000ull;
    *p = 1;
}

// The scratch folder of a test, kept in the environment so that a death test's
// child process (which runs the test again) uses the same one.
std::filesystem::path shared_folder(const char* var) {
    if (const char* v = std::getenv(var)) return v;
    static TempFolder folder;  // removed when the parent ends
    setenv(var, folder.path().c_str(), 1);
    return folder.path();
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QV_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(QV_TEST_SANITIZED)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Leaves the process 1 GiB of address space above what it uses now: far less
// than the 4 GiB block of guest memory.
void cap_address_space_below_guest_memory() {
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    const rlim_t cap = static_cast<rlim_t>(pages) * 4096 + (rlim_t{1} << 30);
    const rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);
}

class RuntimeStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        qv::register_runtime_services();  // as main does first
        hostos::clear_exiting_for_tests();
        dirura::reset_game_registry_for_tests();
        dirura::reset_saving_for_tests();
        dirura::reset_lookup_for_tests();
        hostos::reset_callbacks_for_tests();
        g_seen.ran = false;
        g_on_start_called = false;
        qv::set_hook_rdram(nullptr);
    }
    void TearDown() override {
        hostos::reset_events_for_tests();
        hostos::reset_vi_for_tests();
        hostos::reset_threads_for_tests();
        hostos::clear_exiting_for_tests();
        dirura::reset_saving_for_tests();
        dirura::reset_game_registry_for_tests();
    }

    // A stored image for a registered test game whose entry is `entry`.
    std::vector<uint8_t> prepare_game(const std::filesystem::path& data, dirura::GuestFn* entry) {
        dirura::set_data_folder(data);
        auto image = make_image(0x3000);
        image[0x1000] = 0x12;  // the boot segment's first word
        image[0x1001] = 0x34;
        image[0x1002] = 0x56;
        image[0x1003] = 0x78;
        auto game = test_registration(dirura::rom_digest(image), 3);
        game.entrypoint = entry;
        game.on_init_callback = on_start;
        register_game(game);
        write_file(dirura::stored_rom_path(kGameId), image);
        return image;
    }

    dirura::RuntimeConfig config() {
        dirura::RuntimeConfig c;
        c.window_handle = {nullptr, 0};
        c.renderer.create_render_context = create_headless_context;
        return c;
    }
};

TEST_F(RuntimeStartTest, TheSelectedGameRunsItsEntryAfterTheStartSequence) {
    const auto data = shared_folder("QV_TEST_START_DIR");
    const auto boot_log_path = data / "boot.log";
    setenv("QV_BOOTLOG", boot_log_path.c_str(), 1);  // read at the first boot-log line
    const auto image = prepare_game(data, trivial_entry);

    dirura::start_game(kGameId);  // selected before the runtime starts
    EXPECT_TRUE(dirura::start(config()));

    ASSERT_TRUE(g_seen.ran);
    EXPECT_TRUE(g_seen.on_start_first);
    EXPECT_EQ(g_seen.a0, 0x800E5F40u);
    EXPECT_EQ(g_seen.memory_size, 0x400000u);
    EXPECT_EQ(g_seen.first_boot_word, 0x12345678u);
    const auto rom = dirura::get_rom();
    EXPECT_EQ(rom.size, image.size());
    EXPECT_EQ(dirura::get_save_file_path(), data / "saves" / "qv.test.bin");
    EXPECT_TRUE(std::filesystem::is_directory(data / "mods"));

    const std::string log = read_text(boot_log_path);
    size_t at = 0;
    for (const char* line : {"init_heap at 0x81000000\n", "init_heap done\n", "init_saving done\n",
                             "Calling entrypoint\n", "Entrypoint returned\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "in\n" << log;
        at = found;
    }
}

TEST_F(RuntimeStartTest, AQuitBeforeAnyGameEndsTheStartWithoutRunningIt) {
    TempFolder data;
    prepare_game(data.path(), trivial_entry);
    dirura::RuntimeConfig c = config();
    c.gfx.update_gfx = [](void*) { hostos::quit(); };
    dirura::start(c);
    EXPECT_EQ(dirura::game_status(), dirura::GameStatus::quit);
}

TEST_F(RuntimeStartTest, AQuitAfterTheSelectionEndsTheStartQuietlyWithoutRunningIt) {
    TempFolder data;
    prepare_game(data.path(), trivial_entry);
    dirura::start_game(kGameId);
    hostos::quit();  // clears the current game; the status stays selected
    ::testing::internal::CaptureStderr();
    dirura::start(config());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(dirura::game_status(), dirura::GameStatus::selected);
    EXPECT_FALSE(g_seen.ran);
    EXPECT_EQ(said.find("Error opening stored ROM!"), std::string::npos) << said;
}

TEST_F(RuntimeStartTest, GameOptionsListTheGamesAndSelectNoneWithoutAModGameId) {
    TempFolder data;
    const struct {
        std::vector<const char*> args;
        const char* says;
    } cases[] = {
        {{"qv", "--game"},
         "No argument was specified for the game. Possible options are:\n\"\" (Quorvale test) (No ROM)\n"},
        {{"qv", "--game", "qv.test"}, "Game \"qv.test\" is not available. Possible options are:\n"},
        {{"qv", "--game-mode"}, "The game must be specified first to show the options.\n"},
    };
    for (const auto& c : cases) {
        SetUp();
        prepare_game(data.path(), trivial_entry);
        std::filesystem::remove(dirura::stored_rom_path(kGameId));
        std::vector<char*> argv;
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        dirura::RuntimeConfig config = this->config();
        config.argc = static_cast<int>(argv.size());
        config.argv = argv.data();
        config.gfx.update_gfx = [](void*) { hostos::quit(); };
        ::testing::internal::CaptureStderr();
        dirura::start(config);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_FALSE(g_seen.ran);
        TearDown();
    }
}

// Guest memory cannot be reserved (the address space is capped below the 4 GiB
// block): the start says so and tells its caller, which ends with status 1.
TEST_F(RuntimeStartTest, AStartWithoutGuestMemoryReportsItAndReturnsFalse) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than the cap leaves";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder data;
    EXPECT_EXIT(
        {
            prepare_game(data.path(), trivial_entry);
            cap_address_space_below_guest_memory();
            std::_Exit(dirura::start(config()) ? 0 : 3);
        },
        ::testing::ExitedWithCode(3), "Failed to allocate memory!");
}

TEST_F(RuntimeStartTest, AnExceptionFromTheEntryEndsTheProgramOnTheErrorPath) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder data;
    EXPECT_EXIT(
        {
            prepare_game(data.path(), throwing_entry);
            dirura::start_game(kGameId);
            dirura::start(config());
        },
        ::testing::ExitedWithCode(1), "Game Start Thread ended by an exception: ROM DMA write unimplemented");
}

TEST_F(RuntimeStartTest, ADamagedStoredImageIsDeletedReportedAndNotRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto data = shared_folder("QV_TEST_DAMAGED_DIR");
    auto image = prepare_game(data, trivial_entry);
    image[0x2000] ^= 1;
    write_file(dirura::stored_rom_path(kGameId), image);
    EXPECT_EXIT(
        {
            dirura::start_game(kGameId);
            dirura::start(config());
        },
        ::testing::ExitedWithCode(1), "Error opening stored ROM! Please restart this program.");
    EXPECT_FALSE(std::filesystem::exists(data / "qv.test.z64"));
}

TEST_F(RuntimeStartTest, AHostAccessViolationUnderTheEntryWritesTheCrashReport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto data = shared_folder("QV_TEST_CRASH_DIR");
    const auto boot_log_path = data / "crash_boot.log";
    EXPECT_EXIT(
        {
            setenv("QV_BOOTLOG", boot_log_path.c_str(), 1);
            std::filesystem::current_path(data);  // reports go to the working folder
            prepare_game(data, crashing_entry);
            dirura::start_game(kGameId);
            dirura::start(config());
        },
        ::testing::ExitedWithCode(1), "");

    const std::string boot = read_text(boot_log_path);
    EXPECT_NE(boot.find("Entrypoint ACCESS VIOLATION\n"), std::string::npos) << boot;
    EXPECT_NE(boot.find("Crash N64 addr = 0xD0000000\n"), std::string::npos) << boot;
    EXPECT_EQ(boot.find("Entrypoint returned"), std::string::npos);

    const std::string report = read_text(data / "qv_crash.log");
    EXPECT_EQ(report.rfind("=== QV crash (entrypoint SEH) n64_addr=0xD0000000 VI=", 0), 0u) << report;
    EXPECT_NE(report.find("[CRASH] guest r31/ra=80001234"), std::string::npos) << report;
    EXPECT_NE(report.find("qv_crash_rdram_"), std::string::npos) << report;
    size_t dumps = 0;
    for (const auto& e : std::filesystem::directory_iterator(data)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("qv_crash_rdram_", 0) == 0) {
            EXPECT_EQ(std::filesystem::file_size(e.path()), 0x800000u);
            dumps++;
        }
        if (name.rfind("qv_crash_dmem_", 0) == 0) EXPECT_EQ(std::filesystem::file_size(e.path()), 0x1000u);
    }
    EXPECT_EQ(dumps, 1u);
}

}  // namespace
