#include "qv/trace_log.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "hostos/platform/platform.h"
#include "qv/data_folder.h"

namespace qv {

namespace {
std::mutex g_mutex;
FILE* g_trace = nullptr;

// "[HH:MM:SS.mmm] " for the current moment in local time.
std::string stamp_now() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long ms_total = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    const long long seconds = ms_total / 1000;
    const unsigned ms = static_cast<unsigned>(ms_total - seconds * 1000);
    std::tm tm{};
    hostos::platform::local_time(static_cast<std::time_t>(seconds), &tm);
    char clock[32];
    std::strftime(clock, sizeof clock, "%H:%M:%S", &tm);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[%s.%03u] ", clock, ms);
    return stamp;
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
