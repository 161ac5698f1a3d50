#include "lumo/app/support_services.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "hostos/platform/platform.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace Lumo {

namespace support_services_detail {

struct LibraryEntry {
    const char* name;
    bool required;
};

// The shader compiler of the DXIL format, loaded only where the Direct3D 12
// back end exists.
[[maybe_unused]] constexpr LibraryEntry libraries[] = {{"dxil.dll", true}, {"dxcompiler.dll", true}};

RenderHookInit hookInit = nullptr;
RenderHookDraw hookDraw = nullptr;
RenderHookDeinit hookDeinit = nullptr;

}  // namespace support_services_detail

bool loadDynamicLibraries() {
#if defined(_WIN32)
    using namespace support_services_detail;
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&loadDynamicLibraries), &module)) {
        std::fprintf(stderr, "GetModuleHandleExW failed with error code 0x%lX\n", GetLastError());
        return false;
    }
    wchar_t fileName[520];
    const DWORD length = GetModuleFileNameW(module, fileName, 520);
    if (length == 0 || length == 520) {
        std::fprintf(stderr, "GetModuleFileNameW failed with error code 0x%lX\n", GetLastError());
        return false;
    }
    const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    for (const LibraryEntry& entry : libraries) {
        const std::filesystem::path path = folder / std::filesystem::u8path(entry.name);
        if (LoadLibraryW(path.c_str()) == nullptr && entry.required) {
            std::fprintf(stderr, "LoadLibraryW with path %ls failed with error code 0x%lX\n", path.c_str(),
                         GetLastError());
            return false;
        }
    }
#endif
    return true;
}

int threadNiceness(int32_t priority) {
    switch (static_cast<ThreadPriority>(priority)) {
        case ThreadPriority::Idle: return 19;
        case ThreadPriority::Lowest: return 10;
        case ThreadPriority::BelowNormal: return 5;
        case ThreadPriority::AboveNormal: return -5;
        case ThreadPriority::Highest: return -10;
        default: return 0;
    }
}

void setCurrentThreadName(const std::string& name) { hostos::platform::set_current_thread_name(name); }

void setCurrentThreadPriority(int32_t priority) {
#if defined(_WIN32)
    static constexpr int levels[] = {THREAD_PRIORITY_IDLE,   THREAD_PRIORITY_LOWEST,       THREAD_PRIORITY_BELOW_NORMAL,
                                     THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST};
    const int level = priority >= 0 && priority <= 5 ? levels[priority] : THREAD_PRIORITY_NORMAL;
    SetThreadPriority(GetCurrentThread(), level);
#else
    // A thread's niceness is its own on this system; refusals are ignored.
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    (void)setpriority(PRIO_PROCESS, thread, threadNiceness(priority));
#endif
}

void sleepMilliseconds(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void setRenderHooks(RenderHookInit init, RenderHookDraw draw, RenderHookDeinit deinit) {
    support_services_detail::hookInit = init;
    support_services_detail::hookDraw = draw;
    support_services_detail::hookDeinit = deinit;
}

RenderHookInit getRenderHookInit() { return support_services_detail::hookInit; }
RenderHookDraw getRenderHookDraw() { return support_services_detail::hookDraw; }
RenderHookDeinit getRenderHookDeinit() { return support_services_detail::hookDeinit; }

}  // namespace Lumo
