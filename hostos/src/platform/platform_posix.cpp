// POSIX forms of the platform layer.
#include "hostos/platform/platform.h"

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace hostos::platform {

void* vm_reserve(size_t size) {
    void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

bool vm_protect_rw(void* base, size_t size) { return mprotect(base, size, PROT_READ | PROT_WRITE) == 0; }

void vm_release(void* base, size_t size) {
    if (base) munmap(base, size);
}

void set_current_thread_name(const std::string& name) {
    // Linux allows 15 characters and the terminator.
    std::string shortened = name.substr(0, 15);
    pthread_setname_np(pthread_self(), shortened.c_str());
}

std::filesystem::path executable_path() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return p;
}

uintptr_t executable_base() {
    static const uintptr_t base = [] {
        uintptr_t b = 0;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* data) -> int {
                *static_cast<uintptr_t*>(data) = info->dlpi_addr;
                return 1;  // the first object is the executable
            },
            &b);
        return b;
    }();
    return base;
}

const char* get_env(const char* name) { return std::getenv(name); }

void set_env(const char* name, const char* value) { setenv(name, value, 1); }

void local_time(std::time_t t, std::tm* out) { localtime_r(&t, out); }

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

void immediate_exit(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

void raise_timer_resolution() {}

bool running_under_wine() { return false; }

}  // namespace hostos::platform
