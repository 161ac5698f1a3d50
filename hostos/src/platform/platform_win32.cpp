// Windows forms of the platform layer.
#include "hostos/platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <timeapi.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace hostos::platform {

void* vm_reserve(size_t size) { return VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS); }

bool vm_protect_rw(void* base, size_t size) { return VirtualAlloc(base, size, MEM_COMMIT, PAGE_READWRITE) != nullptr; }

void vm_release(void* base, size_t) {
    if (base) VirtualFree(base, 0, MEM_RELEASE);
}

void set_current_thread_name(const std::string& name) {
    std::wstring wide(name.begin(), name.end());
    SetThreadDescription(GetCurrentThread(), wide.c_str());
}

std::filesystem::path executable_path() {
    wchar_t buffer[32768];
    DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
    return std::filesystem::path(std::wstring(buffer, n));
}

uintptr_t executable_base() { return reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr)); }

const char* get_env(const char* name) { return std::getenv(name); }

void set_env(const char* name, const char* value) { _putenv_s(name, value); }

void local_time(std::time_t t, std::tm* out) { localtime_s(out, &t); }

unsigned long process_id() { return GetCurrentProcessId(); }

void immediate_exit(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

void raise_timer_resolution() { timeBeginPeriod(1); }

bool running_under_wine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace hostos::platform
