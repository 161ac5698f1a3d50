// The few operating-system facilities the runtime needs, behind one small layer.
// One implementation per host system lives in hostos/src/platform/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

namespace hostos::platform {

// Virtual memory: reserve address space with no access, then make a prefix of it
// readable and writable. Committed pages read as zero.
void* vm_reserve(size_t size);
bool vm_protect_rw(void* base, size_t size);
void vm_release(void* base, size_t size);

// Names the calling thread (truncated where the system allows shorter names).
void set_current_thread_name(const std::string& name);

// The running executable's path and load address.
std::filesystem::path executable_path();
uintptr_t executable_base();

// Environment variables.
const char* get_env(const char* name);  // null when unset
void set_env(const char* name, const char* value);

// Local calendar time of a time_t.
void local_time(std::time_t t, std::tm* out);

// Process id.
unsigned long process_id();

// Ends the process at once, after flushing C streams; no destructors run.
[[noreturn]] void immediate_exit(int status);

// Raises the system timer resolution where the system has one (1 ms).
void raise_timer_resolution();

// True when this Windows build runs under Wine (its ntdll exports
// "wine_get_version"); always false on other hosts.
bool running_under_wine();

}  // namespace hostos::platform
