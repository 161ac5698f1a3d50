#include "qv/trace_log.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "dirura/log.h"
#include "qv/data_folder.h"

namespace qv {

namespace {
std::mutex g_mutex;
FILE* g_trace = nullptr;

// "[HH:MM:SS.mmm] " for the current moment in local time, as the runtime's
// log writes it.
std::string stamp_now() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return dirura::log::format_timestamp(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100);
}
}  // namespace

int trace_log_printf(const char* format, ...) {
    // The text is formatted first, so a line goes out in one write and lines
    // of two threads never interleave.
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        va_end(args);
        return -1;
    }
    std::string line = stamp_now();
    const size_t head = line.size();
    line.resize(head + static_cast<size_t>(n) + 1);
    std::vsnprintf(line.data() + head, static_cast<size_t>(n) + 1, format, args);
    va_end(args);
    line.resize(head + static_cast<size_t>(n));

    std::lock_guard lock(g_mutex);
    if (!g_trace) {
        const auto path = get_data_folder() / "qv_trace.log";
        g_trace = std::fopen(path.string().c_str(), "a");
        if (!g_trace) return -1;
    }
    const size_t written = std::fwrite(line.data(), 1, line.size(), g_trace);
    std::fflush(g_trace);
    return static_cast<int>(written);
}

void reset_trace_log_for_tests() {
    std::lock_guard lock(g_mutex);
    if (g_trace) std::fclose(g_trace);
    g_trace = nullptr;
}

}  // namespace qv
