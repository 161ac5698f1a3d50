// The scheduler log: "qv_sched.log", only under QV_DIAG, capped at 16 MiB.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "dirura/diag.h"
#include "threads_internal.h"

namespace hostos {

namespace {

// One handle for every writer of the file, so that no record overwrites
// another's.
struct SchedLogFile {
    std::mutex mutex;
    FILE* file = nullptr;
    double opened_at = 0;
    size_t written = 0;
    bool stopped = false;

    // The open file, or null once writing stopped; call under the mutex.
    FILE* get() {
        if (stopped) return nullptr;
        if (!file) {
            file = std::fopen("qv_sched.log", "w");
            if (!file) {
                stopped = true;
                return nullptr;
            }
            opened_at = get_elapsed_seconds();
        }
        return file;
    }
    void count(int n) {
        written += n > 0 ? static_cast<size_t>(n) : 0;
        if (written > 0x1000000) stopped = true;
    }
};

SchedLogFile& sched_log_file() {
    static SchedLogFile log;
    return log;
}

}  // namespace

void sched_log_line(const char* line) {
    SchedLogFile& log = sched_log_file();
    std::lock_guard lock(log.mutex);
    FILE* file = log.get();
    if (!file) return;
    const int n = std::fputs(line, file) >= 0 ? static_cast<int>(std::strlen(line)) : 0;
    std::fflush(file);
    log.count(n);
}

namespace detail {

void sched_log(const char* format, ...) {
    if (!is_diag_enabled()) return;
    SchedLogFile& log = sched_log_file();
    std::lock_guard lock(log.mutex);
    FILE* file = log.get();
    if (!file) return;
    int n = std::fprintf(file, "[SCH] t=%.3f ", get_elapsed_seconds() - log.opened_at);
    va_list args;
    va_start(args, format);
    n += std::vfprintf(file, format, args);
    va_end(args);
    std::fflush(file);
    log.count(n);
}

}  // namespace detail

}  // namespace hostos
