// Cartridge save storage: the save buffer that mirrors the save memory, its
// file in the "saves" folder, and the save thread that writes it back.
#include <atomic>
#include <cstdio>
#include <system_error>
#include <thread>

#include "dirura/game.h"
#include "dirura/mods.h"
#include "dirura/pi.h"
#include "dirura/runtime_services.h"
#include "hostos/platform/platform.h"
#include "runtime_state.h"

namespace dirura {

using detail::g_runtime;

namespace save_detail {

constexpr int kMaxMergedRequests = 128;
constexpr int64_t kRequestWaitMicros = 10000;

std::thread g_thread;
std::atomic<bool> g_stop{false};
std::atomic<bool> g_running{false};
std::atomic<bool> g_dirty{false};             // a write failed and is still owed
std::atomic<bool> g_failure_reported{false};  // one report per run of failures
std::atomic<uint64_t> g_writes{0};
std::atomic<uint64_t> g_failures{0};

// Writes the whole buffer through path.temp, keeping the previous file as
// path.bak. On failure the file on disk stays as it was.
void write_save_file() {
    auto& save = g_runtime.save;
    std::filesystem::path path;
    std::vector<uint8_t> bytes;
    {
        std::lock_guard lock(save.mutex);
        path = save.path;
        bytes = save.buffer;
    }
    bool ok = false;
    if (std::ofstream out = mods::open_output_with_backup(path)) {
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        ok = static_cast<bool>(out);
    }
    ok = ok && mods::finalize_output_with_backup(path);
    if (ok) {
        g_writes.fetch_add(1);
        g_dirty.store(false);
        g_failure_reported.store(false);
        return;
    }
    // A partial temporary file is not kept; anything else in its place is not ours.
    std::error_code ec;
    const std::filesystem::path temp = mods::with_suffix(path, ".temp");
    if (std::filesystem::is_regular_file(temp, ec)) std::filesystem::remove(temp, ec);
    g_failures.fetch_add(1);
    g_dirty.store(true);
    if (!g_failure_reported.exchange(true)) {
        dirura::report_error(
            "Failed to write to the save file. Check your file permissions and whether the save folder has been moved "
            "to Dropbox or similar, as this can cause issues.");
    }
}

void save_thread_body() {
    hostos::platform::set_current_thread_name("Save Thread");
    auto& save = g_runtime.save;
    while (!g_stop.load()) {
        int requests = 0;
        while (requests < kMaxMergedRequests && save.write_requests.wait(kRequestWaitMicros)) requests++;
        if (requests > 0) write_save_file();
        if (save.swap_pending.tryWait()) save.swap_ready.signal();
    }
    // Saves made just before the quit, or owed after a failed write, are not lost.
    bool pending = g_dirty.load();
    while (save.write_requests.tryWait()) pending = true;
    if (pending) write_save_file();
    if (save.swap_pending.tryWait()) save.swap_ready.signal();
}

// Reads the save file (or its ".bak") into the buffer; with neither the buffer is zero.
void read_save_file() {
    auto& save = g_runtime.save;
    std::lock_guard lock(save.mutex);
    std::error_code ec;
    std::filesystem::create_directories(save.path.parent_path(), ec);
    if (ec) {
        std::fprintf(stderr, "Cannot create the save folder %s: %s\n", save.path.parent_path().string().c_str(),
                     ec.message().c_str());
    }
    std::ifstream in = mods::open_input_with_backup(save.path);
    if (!in.is_open()) {
        std::fill(save.buffer.begin(), save.buffer.end(), 0);
        return;
    }
    in.read(reinterpret_cast<char*>(save.buffer.data()), static_cast<std::streamsize>(save.buffer.size()));
}

// A single plain name: no separators, no "." or "..", no drive or stream colon.
bool is_plain_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

std::filesystem::path from_utf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace save_detail

size_t save_buffer_size(uint32_t save_type) {
    switch (save_type) {
        case 1: return 512;
        case 2: return 2048;
        case 3: return 0x8000;
        case 4:
        case 5: return 0x20000;
        default: return 0;
    }
}

void init_saving(uint8_t*) {
    using namespace save_detail;
    auto& save = g_runtime.save;
    {
        std::lock_guard lock(save.mutex);
        save.path = get_data_folder() / g_runtime.save_folder_name / (current_game_id() + ".bin");
        save.buffer.resize(save_buffer_size(get_save_type()), 0);
    }
    read_save_file();
    if (!g_running.exchange(true)) {
        g_stop.store(false);
        g_thread = std::thread(save_thread_body);
    }
}

std::filesystem::path get_save_file_path() {
    std::lock_guard lock(g_runtime.save.mutex);
    return g_runtime.save.path;
}

bool change_save_file(const std::string& subfolder, const std::string& name) {
    using namespace save_detail;
    if (!is_plain_name(name) || (!subfolder.empty() && !is_plain_name(subfolder))) {
        std::fprintf(stderr, "Refused save file \"%s\" in \"%s\": it must stay inside the saves folder\n", name.c_str(),
                     subfolder.c_str());
        return false;
    }
    auto& save = g_runtime.save;
    if (g_running.load()) {
        // The save thread finishes any write to the old file first.
        save.swap_pending.signal();
        save.swap_ready.wait();
    }
    {
        std::lock_guard lock(save.mutex);
        std::filesystem::path path = get_data_folder() / g_runtime.save_folder_name;
        if (!subfolder.empty()) path /= from_utf8(subfolder);
        save.path = path / from_utf8(name + ".bin");
    }
    read_save_file();
    return true;
}

void join_save_thread() {
    using namespace save_detail;
    if (!g_running.load()) return;
    g_stop.store(true);
    if (g_thread.joinable()) g_thread.join();
    g_running.store(false);
}

std::vector<uint8_t> save_buffer_copy() {
    std::lock_guard lock(g_runtime.save.mutex);
    return g_runtime.save.buffer;
}

uint64_t save_file_writes() { return save_detail::g_writes.load(); }
uint64_t save_write_failures() { return save_detail::g_failures.load(); }

void reset_saving_for_tests() {
    using namespace save_detail;
    join_save_thread();
    auto& save = g_runtime.save;
    while (save.write_requests.tryWait()) {
    }
    while (save.swap_pending.tryWait()) {
    }
    while (save.swap_ready.tryWait()) {
    }
    std::lock_guard lock(save.mutex);
    save.buffer.clear();
    save.path.clear();
    g_dirty.store(false);
    g_failure_reported.store(false);
    g_writes.store(0);
    g_failures.store(0);
}

}  // namespace dirura
