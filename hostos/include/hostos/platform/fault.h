// Host faults (access violations): a guard that catches them below a call, a
// handler for the ones nothing catches, and what a crash report needs (the
// faulting registers, a back trace, the module of an address).
#pragma once

#include <cstddef>
#include <cstdint>

namespace hostos::platform {

struct FaultInfo {
    uint32_t code = 0;              // the exception code, or the signal number
    const void* address = nullptr;  // the data address that faulted
    const void* instruction = nullptr;
    bool has_registers = false;
    uint64_t rip = 0, rsp = 0, rbp = 0, rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0;
    uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
};

// Runs fn(arg). An access violation anywhere below it on this thread abandons
// fn and returns true with `fault` filled; false when fn returned normally.
bool run_with_fault_guard(void (*fn)(void*), void* arg, FaultInfo& fault);

// A handler for faults that no guard catches. It runs on an alternate stack
// and may only do what a signal handler may (write to open descriptors); the
// process ends when it returns, with no system error dialog.
using UnhandledFaultHandler = void (*)(const FaultInfo& fault);
void install_unhandled_fault_handler(UnhandledFaultHandler handler);

// Gives the calling thread an alternate stack for fault handling (idempotent).
// The stack is released when the thread ends.
void prepare_thread_for_faults();

// How many alternate stacks the fault layer holds now, one per live thread
// that has one (always 0 where the system needs none).
size_t mapped_fault_stacks();

// Up to max return addresses of the calling thread, innermost first.
int capture_backtrace(void** frames, int max);

// The file and load address of the module holding an address; false when unknown.
bool module_of(const void* address, char* path, size_t path_size, uintptr_t& base);

// Report files a fault handler may write: no locks, no allocation.
// open_report_file returns -1 on failure.
int open_report_file(const char* path, bool append);
void write_report_file(int fd, const void* data, size_t size);
void close_report_file(int fd);
inline constexpr int kStderrReportFile = 2;

}  // namespace hostos::platform
