// The point-cycle index and its skip list.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

#include "qv/data_folder.h"
#include "qv/saves/point_cycle.h"

namespace qv {

namespace {

constexpr int kPoints = 100;
constexpr int kMaxTries = 400;
constexpr int kDefaultSkips[] = {5,  6,  7,  8,  9,  28, 29, 38, 39, 57, 58, 59, 65, 66,
                                 67, 68, 69, 73, 74, 78, 79, 85, 86, 87, 88, 89, 98, 99};

std::atomic<int> g_index{0};
std::atomic<bool> g_changed{false};
std::atomic<bool> g_first_step{true};

// The list is read from the input poll and from the game thread; a reload
// swaps in a whole new set under the lock.
struct SkipList {
    std::mutex mutex;
    std::set<int> indices;
    bool loaded = false;
    std::optional<std::filesystem::file_time_type> time;
};
SkipList& skip_list() {
    static SkipList list;
    return list;
}

std::filesystem::path skip_file() { return get_data_folder() / "saves" / "skip_indices.txt"; }

std::set<int> parse(std::istream& in) {
    std::set<int> out;
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream words(line);
        int n;
        while (words >> n) out.insert(n);
    }
    return out;
}

void write_default(const std::filesystem::path& path, const std::set<int>& indices) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::trunc);
    if (!out) return;
    out << "# Indices del CICLO DE PUNTOS (F5/F6) que se SALTAN (cuelgan). Uno por linea.\n"
        << "# Editable sin dirurailar; se relee al pulsar. Ver plan 2026-09-29.\n";
    for (int i : indices) out << i << "\n";
}

void load_locked(SkipList& list, bool force) {
    const std::filesystem::path path = skip_file();
    std::error_code ec;
    const bool exists = std::filesystem::is_regular_file(path, ec) && !ec;
    if (!exists) {
        if (list.loaded && !force) return;
        std::set<int> defaults(std::begin(kDefaultSkips), std::end(kDefaultSkips));
        write_default(path, defaults);
        list.indices = std::move(defaults);
        list.loaded = true;
        list.time.reset();
        return;
    }
    const auto time = std::filesystem::last_write_time(path, ec);
    const bool changed = ec || !list.time || *list.time != time;
    if (!force && list.loaded && !changed) return;
    if (ec) {
        list.time.reset();
    } else {
        list.time = time;
    }
    std::ifstream in(path);
    list.indices = in ? parse(in) : std::set<int>{};
    list.loaded = true;
}

}  // namespace

void load_skip_list(bool force) {
    SkipList& list = skip_list();
    std::lock_guard lock(list.mutex);
    load_locked(list, force);
}

bool is_skipped_point(int index) {
    SkipList& list = skip_list();
    std::lock_guard lock(list.mutex);
    load_locked(list, false);
    return list.indices.count(index) != 0;
}

void point_cycle_step(int count, int step) {
    int index = g_index.load();
    if (g_first_step.exchange(false) && count > 0) {
        index = 0;
    } else {
        int s = std::max(step, 1);
        if (count < 0) s = -s;
        for (int i = 0; i < kMaxTries; i++) {
            index += s;
            if (index >= kPoints) index = 0;
            if (index < 0) index = kPoints - 1;
            if (!is_skipped_point(index)) break;
        }
    }
    g_index.store(index);
    g_changed.store(true);
}

void point_cycle_reset() {
    g_index.store(0);
    g_first_step.store(false);
    g_changed.store(true);
}

int point_cycle_index() { return g_index.load(); }

bool take_point_changed() { return g_changed.exchange(false); }

void reset_point_cycle_for_tests() {
    g_index.store(0);
    g_changed.store(false);
    g_first_step.store(true);
    SkipList& list = skip_list();
    std::lock_guard lock(list.mutex);
    list.indices.clear();
    list.loaded = false;
    list.time.reset();
}

}  // namespace qv
