#include "dirura/log.h"

#include <chrono>
#include <cstdarg>
#include <filesystem>

#include "dirura/runtime_services.h"
#include "hostos/platform/platform.h"

namespace dirura::log {

std::string format_timestamp(long long ticks) {
    const long long seconds = ticks / 10'000'000;
    const unsigned ms = static_cast<unsigned>(ticks / 10'000 - seconds * 1000);
    std::tm tm{};
    hostos::platform::local_time(static_cast<std::time_t>(seconds), &tm);
    char clock[32];
    std::strftime(clock, sizeof clock, "%H:%M:%S", &tm);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[%s.%03u] ", clock, ms);
    return stamp;
}

void write_timestamp(FILE* out) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
    std::fputs(format_timestamp(ticks).c_str(), out);
}

namespace {
FILE* g_main_log = nullptr;
FILE* g_boot_log = nullptr;

void write_line(FILE* f, const char* format, va_list args) {
    // One write per line so that lines of several threads never tear.
    char stack_buffer[1024];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(stack_buffer, sizeof stack_buffer, format, copy);
    va_end(copy);
    if (n < 0) return;
    std::string line;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    line = format_timestamp(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100);
    if (static_cast<size_t>(n) < sizeof stack_buffer) {
        line.append(stack_buffer, static_cast<size_t>(n));
    } else {
        std::string big(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), format, args);
        line.append(big.data(), static_cast<size_t>(n));
    }
    std::fwrite(line.data(), 1, line.size(), f);
    std::fflush(f);
}
}  // namespace

void reset_main_log_for_tests() {
    if (g_main_log) std::fclose(g_main_log);
    g_main_log = nullptr;
}

}  // namespace dirura::log

void log_printf(const char* format, ...) {
    using namespace dirura::log;
    if (!g_main_log) {
        const auto folder = dirura::port_services().data_folder;
        if (!folder) return;
        const std::filesystem::path path = folder() / "qv.log";
        g_main_log = std::fopen(path.string().c_str(), "w");
        if (!g_main_log) return;
    }
    va_list args;
    va_start(args, format);
    write_line(g_main_log, format, args);
    va_end(args);
}

void boot_log(const char* format, ...) {
    using namespace dirura::log;
    static const char* path = hostos::platform::get_env("QV_BOOTLOG");
    if (!path) return;
    if (!g_boot_log) {
        g_boot_log = std::fopen(path, "w");
        if (!g_boot_log) return;
    }
    va_list args;
    va_start(args, format);
    write_line(g_boot_log, format, args);
    va_end(args);
}
