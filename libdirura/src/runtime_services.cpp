#include "dirura/runtime_services.h"

#include <atomic>
#include <cstdio>

#include "hostos/platform/platform.h"

namespace dirura {

namespace {
std::atomic<void (*)(const char*)> g_error_sink{nullptr};
}  // namespace

PortServices& port_services() {
    static PortServices services;
    return services;
}

OsServices& os_services() {
    static OsServices services;
    return services;
}

void report_error(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    if (auto show = g_error_sink.load()) show(message.c_str());
}

void set_error_sink(void (*show_error_message)(const char* message)) { g_error_sink.store(show_error_message); }

void exit_with_status(int status, const char* function, const char* file, int line) {
    std::fprintf(stderr, "Exiting with exit status '%i'. Function %s, at file %s:%i\n", status, function, file, line);
    hostos::platform::immediate_exit(status);
}

}  // namespace dirura
