// End to end on the runtime's own threads, with a renderer context that only
// counts display lists: the boot reaches the main loop, and the scheduler
// submits graphics tasks at the retrace rate.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "dirura/game.h"
#include "dirura/lookup.h"
#include "dirura/pi.h"
#include "dirura/runtime.h"
#include "game/kit.h"
#include "hostos/renderer_context.h"
#include "hostos/vi.h"
#include "qv/runtime_services.h"
#include "qv/startup.h"
#include "sym/main.h"
#include "testkit/files.h"

namespace {

constexpr const char* kGameId = "qv.e2e";

std::atomic<uint64_t> g_frames{0};
std::atomic<uint64_t> g_display_lists{0};
std::atomic<uint64_t> g_screen_updates{0};

class CountingContext final : public hostos::renderer::RendererContext {
public:
    bool valid() override { return true; }
    bool update_config(const hostos::renderer::GraphicsConfig&, const hostos::renderer::GraphicsConfig&) override {
        return true;
    }
    void enable_present_early() override {}
    void send_dl(const hostos::OSTask*) override { g_display_lists++; }
    void send_dummy_workload(const hostos::DummyWorkloadAction&) override {}
    void update_screen() override { g_screen_updates++; }
    void shutdown() override {}
    uint32_t get_display_refresh_rate() const override { return 60; }
    float get_resolution_scale() const override { return 1.0f; }
};

std::unique_ptr<hostos::renderer::RendererContext> create_counting_context(uint8_t*, hostos::WindowHandle, bool) {
    return std::make_unique<CountingContext>();
}

void nothing(uint8_t*, MipsContext*) {}
void count_frame(uint8_t*, MipsContext*) { g_frames++; }

// The game's file load: loading the main segment (file 8) brings its code in.
void file_load(uint8_t*, MipsContext* ctx) {
    if (static_cast<uint32_t>(ctx->r4) == 8) load_overlay_by_index(0, ctx->r5);
}

// Routines of areas this program does not link, answered the simplest way.
void on_start(uint8_t* rdram, MipsContext*) {
    qv::on_game_start(rdram);
    for (uint32_t a : {sym::cart_handles_init, sym::pad_init, sym::pad_read, sym::rumble_update,
                       sym::resource_table_clear, sym::heap_init, sym::process_system_init, sym::process_create_root,
                       sym::scene_load_gate_update, sym::gfx_draw_frame, sym::load_list_process, sym::gfx_init_work}) {
        register_function_override(a, nothing);
    }
    register_function_override(sym::process_run_all, count_frame);  // once per frame
    register_function_override(sym::file_load, file_load);
}

void boot_entry_trampoline(uint8_t* rdram, MipsContext* ctx) { get_function(sym::boot_entry)(rdram, ctx); }

void put_be32(std::vector<uint8_t>& image, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) image[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

void put_be64(std::vector<uint8_t>& image, size_t at, double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    put_be32(image, at, static_cast<uint32_t>(bits >> 32));
    put_be32(image, at + 4, static_cast<uint32_t>(bits));
}

// Cartridge offset of a boot-segment address.
size_t boot_rom(uint32_t vram) { return game::sections::boot.rom + (vram - game::sections::boot.ram); }

std::vector<uint8_t> make_image() {
    std::vector<uint8_t> image(0x101000, 0);  // the boot segment copy reads 1 MiB
    const uint8_t magic[4] = {0x80, 0x37, 0x12, 0x40};
    std::memcpy(image.data(), magic, 4);
    // The play-time clock's unit, and a pacing unit so small that no frame waits.
    put_be64(image, boot_rom(sym::play_clock_unit), 1e6 / 60.0);
    put_be64(image, boot_rom(sym::frame_pacing_unit), 1e-3);
    // VI mode 0: NTSC 320 x 240, 16-bit.
    const size_t mode = boot_rom(sym::vi_mode_table);
    put_be32(image, mode + 0x04, 0x311E);
    put_be32(image, mode + 0x08, 320);
    put_be32(image, mode + 0x28, 640);
    put_be32(image, mode + 0x2C, 0x400);
    put_be32(image, mode + 0x30, 0x002501FF);
    return image;
}

[[noreturn]] void run_boot_and_exit() {
    testkit::TempFolder data;
    dirura::set_data_folder(data.path());
    const auto image = make_image();
    GameRegistration game;
    game.rom_hash = dirura::rom_digest(image);
    game.display_name = "Quorvale end-to-end";
    game.game_id = kGameId;
    game.entrypoint_address = sext32(sym::boot_entry);
    game.entrypoint = boot_entry_trampoline;
    game.on_init_callback = on_start;
    register_game(game);
    testkit::write_file(dirura::stored_rom_path(kGameId), image);
    qv::register_runtime_services();  // the port's services, as main registers them
    qv::register_code_sections();

    dirura::RuntimeConfig config;
    config.window_handle = {nullptr, 0};
    config.renderer.create_render_context = create_counting_context;
    config.gfx.update_gfx = [](void*) {
        using clock = std::chrono::steady_clock;
        static const auto start = clock::now();
        if (clock::now() - start > std::chrono::milliseconds(2000)) hostos::quit();
    };
    dirura::start_game(kGameId);
    const auto t0 = std::chrono::steady_clock::now();
    const uint64_t vi0 = hostos::get_vi_count();
    dirura::start(config);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const uint64_t vis = hostos::get_vi_count() - vi0;
    const uint64_t frames = g_frames.load(), lists = g_display_lists.load();
    std::fprintf(stderr, "e2e: %.2f s, %llu VIs, %llu frames, %llu display lists, %llu screen updates\n", seconds,
                 static_cast<unsigned long long>(vis), static_cast<unsigned long long>(frames),
                 static_cast<unsigned long long>(lists), static_cast<unsigned long long>(g_screen_updates.load()));
    // Every frame's display list reaches the renderer; at least one frame
    // for every three retraces of the run, and never more than one per retrace.
    const bool ok = frames >= 20 && lists + 2 >= frames && lists <= frames && 3 * lists >= vis && lists <= vis + 2;
    std::fflush(nullptr);
    std::_Exit(ok ? 0 : 1);
}

TEST(BootEndToEnd, BootReachesTheMainLoopAndSubmitsFramesAtTheRetraceRate) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_boot_and_exit(), testing::ExitedWithCode(0), "e2e: ");
}

}  // namespace
