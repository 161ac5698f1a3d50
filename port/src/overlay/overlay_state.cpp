// The overlay's process-wide state: the shared draw list, the image requests
// and load, the fades, the flash, the blackout, the hold deadline, the
// readouts and the frame counter.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "qv/overlay.h"
#include "qv/overlay/state.h"

// The image decoder, private to this file. The port's images are PNG.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#include <stb/stb_image.h>

namespace qv {

namespace {

constexpr uint64_t kBlackoutLimitMs = 30000;

// Flags and values are written by one side and read by the other once per
// frame; they are atomics so that a read never tears.
struct OverlayState {
    std::atomic<bool> enabled{true};

    std::mutex list_mutex;
    OverlayDrawList shared_list;

    std::mutex image_mutex;
    std::string requested_path;
    std::string loaded_path;
    std::atomic<bool> load_pending{false};
    std::atomic<bool> loading{false};
    std::atomic<bool> show_when_loaded{false};
    std::atomic<bool> image_loaded{false};
    std::atomic<bool> image_visible{false};
    std::atomic<bool> requested_black{false};
    std::atomic<bool> black{false};
    std::atomic<int> image_width{0};
    std::atomic<int> image_height{0};

    std::atomic<int> alpha{255};
    std::atomic<int> brightness{255};
    std::atomic<int> fade_start_brightness{255};
    std::atomic<int> image_fade_ms{0};
    std::atomic<uint64_t> image_fade_start{0};
    std::atomic<int> list_fade_ms{0};
    std::atomic<uint64_t> list_fade_start{0};
    std::atomic<int> flash_ms{0};
    std::atomic<uint64_t> flash_start{0};
    std::atomic<bool> blackout_on{false};
    std::atomic<uint64_t> blackout_start{0};

    std::atomic<bool> fps_on{false};
    std::atomic<int> fps_value{0};
    std::atomic<bool> index_on{false};
    std::atomic<int> index_value{0};

    std::atomic<uint64_t> hold_deadline{0};
    std::atomic<uint64_t> frames{0};
    std::atomic<float> virtual_width{320.0f};
};

// Lives until the process ends: the render hooks may run during exit.
OverlayState& state() {
    static OverlayState* s = new OverlayState();
    return *s;
}

std::atomic<uint64_t (*)()> g_test_clock{nullptr};

uint64_t steady_ms() {
    if (auto clock = g_test_clock.load(std::memory_order_acquire)) return clock();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

int clamp_byte(int v) { return std::clamp(v, 0, 255); }

// Reads a whole file; false when it does not open.
bool read_file(const std::string& path, std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    bytes.clear();
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size > 0 && std::fseek(f, 0, SEEK_SET) == 0) {
            bytes.resize(static_cast<size_t>(size));
            const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
            if (got != bytes.size()) bytes.clear();  // a short read gives nothing
        }
    }
    std::fclose(f);
    return true;
}

}  // namespace

uint64_t overlay_now_ms() {
    if (auto clock = g_test_clock.load(std::memory_order_acquire)) return clock();
    static const std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - origin).count());
}

// ---------------------------------------------------------------------------
// The list

void OverlayDrawList::publish() {
    OverlayState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.list_mutex);
        s.shared_list = std::move(*this);
    }
    *this = OverlayDrawList{};
}

void overlay_fade_out_list(int ms) {
    if (ms <= 0) return;
    OverlayState& s = state();
    s.list_fade_start = overlay_now_ms();
    s.list_fade_ms = ms;
}

OverlayDrawList overlay_copy_shared_list() {
    OverlayState& s = state();
    std::lock_guard<std::mutex> lock(s.list_mutex);
    return s.shared_list;
}

void overlay_step_list_fade(OverlayDrawList& copy) {
    OverlayState& s = state();
    const int duration = s.list_fade_ms;
    if (duration <= 0) return;
    const uint64_t now = overlay_now_ms();
    const uint64_t start = s.list_fade_start;
    const int64_t elapsed = now > start ? static_cast<int64_t>(now - start) : 0;
    if (elapsed < duration) {
        const uint32_t b = static_cast<uint32_t>(255 - elapsed * 255 / duration);
        auto scale = [b](uint32_t& colour) {
            const uint32_t a = colour >> 24;
            colour = (colour & 0x00FFFFFFu) | ((a * b / 255) << 24);
        };
        for (OverlayText& t : copy.texts) scale(t.colour);
        for (OverlayTtfText& t : copy.ttf_texts) scale(t.colour);
        return;
    }
    s.list_fade_ms = 0;
    copy = OverlayDrawList{};
    OverlayDrawList empty;
    {
        std::lock_guard<std::mutex> lock(s.list_mutex);
        std::swap(s.shared_list, empty);
    }
    // `empty` now holds the old list and is destroyed outside the lock.
}

// ---------------------------------------------------------------------------
// The image

void overlay_preload_image(const std::string& path, bool black_background) {
    OverlayState& s = state();
    std::lock_guard<std::mutex> lock(s.image_mutex);
    s.requested_black = black_background;
    const bool already_loaded = s.image_loaded && s.loaded_path == path;
    const bool already_requested = s.requested_path == path && (s.load_pending || s.loading);
    if (already_loaded || already_requested) return;
    s.requested_path = path;
    s.show_when_loaded = false;
    s.load_pending = true;
}

void overlay_show_image(const std::string& path, bool black_background) {
    OverlayState& s = state();
    std::unique_lock<std::mutex> lock(s.image_mutex);
    s.requested_black = black_background;
    const bool already_loaded = s.image_loaded && s.loaded_path == path;
    const bool already_requested = s.requested_path == path && (s.load_pending || s.loading);
    s.image_fade_ms = 0;
    s.show_when_loaded = true;
    if (already_loaded) {
        lock.unlock();
        s.black = s.requested_black.load();
        s.image_visible = true;
        return;
    }
    if (!already_requested) {
        s.requested_path = path;
        s.load_pending = true;
    }
}

void overlay_set_image_alpha(int alpha, int brightness) {
    OverlayState& s = state();
    s.alpha = clamp_byte(alpha);
    s.brightness = clamp_byte(brightness);
}

void overlay_fade_out_image(int ms) {
    OverlayState& s = state();
    if (ms <= 0) {
        s.image_fade_ms = 0;
        s.image_visible = false;
        return;
    }
    s.fade_start_brightness = s.brightness.load();
    s.image_fade_start = overlay_now_ms();
    s.image_fade_ms = ms;
}

void overlay_flash(int ms) {
    OverlayState& s = state();
    s.flash_start = overlay_now_ms();
    s.flash_ms = std::max(ms, 1);
}

void overlay_run_pending_image_load(const OverlayTextureMaker& make_texture) {
    OverlayState& s = state();
    if (!s.load_pending) return;
    std::string path;
    bool show = false;
    {
        std::lock_guard<std::mutex> lock(s.image_mutex);
        s.load_pending = false;
        s.loading = true;
        show = s.show_when_loaded;
        path = s.requested_path;
    }
    struct ClearLoading {
        OverlayState& s;
        ~ClearLoading() { s.loading = false; }
    } clear_loading{s};

    std::vector<uint8_t> bytes;
    if (path.empty() || !read_file(path, bytes)) {
        std::fprintf(stderr, "[overlay] no se pudo abrir la imagen: %s\n", path.c_str());
        return;
    }
    if (bytes.empty()) return;
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), INT32_MAX)),
                                            &width, &height, &channels, 4);
    if (pixels == nullptr) return;
    const bool made = width > 0 && height > 0 && make_texture && make_texture(width, height, pixels);
    stbi_image_free(pixels);
    if (!made) return;

    s.image_width = width;
    s.image_height = height;
    {
        std::lock_guard<std::mutex> lock(s.image_mutex);
        s.loaded_path = path;
    }
    s.black = s.requested_black.load();
    s.image_loaded = true;
    if (show) s.image_visible = true;
    std::fprintf(stderr, "[overlay] imagen cargada%s: %dx%d (%s)\n", show ? "" : " (preload)", width, height,
                 path.c_str());
}

void overlay_step_image_fade() {
    OverlayState& s = state();
    const int duration = s.image_fade_ms;
    if (duration <= 0) return;
    const uint64_t now = overlay_now_ms();
    const uint64_t start = s.image_fade_start;
    const int64_t elapsed = now > start ? static_cast<int64_t>(now - start) : 0;
    if (elapsed < duration) {
        const int64_t from = s.fade_start_brightness;
        s.brightness = static_cast<int>(from - elapsed * from / duration);
        return;
    }
    s.image_fade_ms = 0;
    s.brightness = 255;
    s.image_visible = false;
}

OverlayImageView overlay_image_view() {
    OverlayState& s = state();
    OverlayImageView v;
    v.loaded = s.image_loaded;
    v.visible = s.image_visible;
    v.black_background = s.black;
    v.width = s.image_width;
    v.height = s.image_height;
    v.alpha = s.alpha;
    v.brightness = s.brightness;
    return v;
}

void overlay_forget_image() {
    OverlayState& s = state();
    std::lock_guard<std::mutex> lock(s.image_mutex);
    s.image_loaded = false;
    s.image_visible = false;
    s.image_width = 0;
    s.image_height = 0;
    s.loaded_path.clear();
}

// ---------------------------------------------------------------------------
// Screen-wide

int overlay_flash_alpha() {
    OverlayState& s = state();
    const int duration = s.flash_ms;
    if (duration <= 0) return 0;
    const uint64_t now = overlay_now_ms();
    const uint64_t start = s.flash_start;
    const int64_t elapsed = now > start ? static_cast<int64_t>(now - start) : 0;
    return elapsed < duration ? static_cast<int>(255 - elapsed * 255 / duration) : 0;
}

void overlay_set_blackout(bool on) {
    OverlayState& s = state();
    if (on && !s.blackout_on) s.blackout_start = overlay_now_ms();
    s.blackout_on = on;
}

bool overlay_blackout_live() {
    OverlayState& s = state();
    if (!s.blackout_on) return false;
    const uint64_t now = overlay_now_ms();
    const uint64_t start = s.blackout_start;
    return now < start || now - start < kBlackoutLimitMs;
}

void overlay_hold_for(uint32_t ms) { state().hold_deadline = steady_ms() + ms; }

uint32_t overlay_hold_remaining_ms() {
    const uint64_t deadline = state().hold_deadline;
    const uint64_t now = steady_ms();
    return deadline > now ? static_cast<uint32_t>(std::min<uint64_t>(deadline - now, UINT32_MAX)) : 0;
}

bool overlay_enabled() { return state().enabled; }
uint64_t overlay_frame_count() { return state().frames.load(); }
void overlay_count_frame() { state().frames.fetch_add(1); }
float overlay_virtual_width() { return state().virtual_width; }
void overlay_store_virtual_width(float width) { state().virtual_width = width; }

void overlay_set_fps_readout(bool on, int value) {
    OverlayState& s = state();
    s.fps_on = on;
    s.fps_value = value;
}

void overlay_set_index_readout(bool on, int value) {
    OverlayState& s = state();
    s.index_on = on;
    s.index_value = value;
}

OverlayReadouts overlay_readouts() {
    OverlayState& s = state();
    return {s.fps_on, s.fps_value, s.index_on, s.index_value};
}

// Read by register_overlay_render_hooks.
void overlay_read_enabled_switch() {
    const char* v = std::getenv("QV_OVERLAY");
    state().enabled = !(v != nullptr && v[0] == '0');
}

// ---------------------------------------------------------------------------
// Tests

OverlayRequestView overlay_request_view() {
    OverlayState& s = state();
    OverlayRequestView v;
    {
        std::lock_guard<std::mutex> lock(s.image_mutex);
        v.requested_path = s.requested_path;
        v.loaded_path = s.loaded_path;
    }
    v.load_pending = s.load_pending;
    v.loading = s.loading;
    v.show_when_loaded = s.show_when_loaded;
    v.requested_black_background = s.requested_black;
    v.image_fade_ms = s.image_fade_ms;
    v.list_fade_ms = s.list_fade_ms;
    v.flash_ms = s.flash_ms;
    v.blackout_on = s.blackout_on;
    v.blackout_start = s.blackout_start;
    return v;
}

void overlay_set_clock_for_tests(uint64_t (*now_ms)()) { g_test_clock.store(now_ms, std::memory_order_release); }

void overlay_reset_for_tests() {
    OverlayState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.list_mutex);
        s.shared_list = OverlayDrawList{};
    }
    {
        std::lock_guard<std::mutex> lock(s.image_mutex);
        s.requested_path.clear();
        s.loaded_path.clear();
    }
    s.enabled = true;
    s.load_pending = s.loading = s.show_when_loaded = false;
    s.image_loaded = s.image_visible = s.requested_black = s.black = false;
    s.image_width = s.image_height = 0;
    s.alpha = s.brightness = s.fade_start_brightness = 255;
    s.image_fade_ms = s.list_fade_ms = s.flash_ms = 0;
    s.image_fade_start = s.list_fade_start = s.flash_start = 0;
    s.blackout_on = false;
    s.blackout_start = 0;
    s.fps_on = s.index_on = false;
    s.fps_value = s.index_value = 0;
    s.hold_deadline = 0;
    s.frames = 0;
    s.virtual_width = 320.0f;
}

}  // namespace qv
