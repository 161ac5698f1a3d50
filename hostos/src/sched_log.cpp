// The scheduler log: "qv_sched.log", only under QV_DIAG, capped at 16 MiB.
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "dirura/diag.h"
#include "threads_internal.h"

namespace hostos::detail {

void sched_log(const char* format, ...) {
    if (!is_diag_enabled()) return;
    static std::mutex mutex;
    static FILE* file = nullptr;
    static double opened_at = 0;
    static size_t written = 0;
    static bool stopped = false;
    std::lock_guard lock(mutex);
    if (stopped) return;
    if (!file) {
        file = std::fopen("qv_sched.log", "w");
        if (!file) {
            stopped = true;
            return;
        }
        opened_at = get_elapsed_seconds();
    }
    int n = std::fprintf(file, "[SCH] t=%.3f ", get_elapsed_seconds() - opened_at);
    va_list args;
    va_start(args, format);
    n += std::vfprintf(file, format, args);
    va_end(args);
    std::fflush(file);
    written += n > 0 ? static_cast<size_t>(n) : 0;
    if (written > 0x1000000) stopped = true;
}

}  // namespace hostos::detail
