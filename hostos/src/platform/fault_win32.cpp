// Windows forms of the fault layer: structured exception handling for the
// guard and the process's top-level exception filter.
#include "hostos/platform/fault.h"

#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <cstring>

namespace hostos::platform {

namespace fault_detail {

std::atomic<UnhandledFaultHandler> g_unhandled{nullptr};

void fill_fault(FaultInfo& f, const EXCEPTION_POINTERS* ep) {
    f = FaultInfo{};
    const EXCEPTION_RECORD* r = ep->ExceptionRecord;
    f.code = r->ExceptionCode;
    f.instruction = r->ExceptionAddress;
    if (r->NumberParameters >= 2) f.address = reinterpret_cast<const void*>(r->ExceptionInformation[1]);
#if defined(_M_X64)
    if (const CONTEXT* c = ep->ContextRecord) {
        f.has_registers = true;
        f.rip = c->Rip;
        f.rsp = c->Rsp;
        f.rbp = c->Rbp;
        f.rax = c->Rax;
        f.rbx = c->Rbx;
        f.rcx = c->Rcx;
        f.rdx = c->Rdx;
        f.rsi = c->Rsi;
        f.rdi = c->Rdi;
        f.r8 = c->R8;
        f.r9 = c->R9;
        f.r10 = c->R10;
        f.r11 = c->R11;
        f.r12 = c->R12;
        f.r13 = c->R13;
        f.r14 = c->R14;
        f.r15 = c->R15;
    }
#endif
}

int guard_filter(const EXCEPTION_POINTERS* ep, FaultInfo* out) {
    if (ep->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION) return EXCEPTION_CONTINUE_SEARCH;
    fill_fault(*out, ep);
    return EXCEPTION_EXECUTE_HANDLER;
}

LONG WINAPI top_level_filter(EXCEPTION_POINTERS* ep) {
    if (UnhandledFaultHandler handler = g_unhandled.load()) {
        FaultInfo f;
        fill_fault(f, ep);
        handler(f);
    }
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace fault_detail

bool run_with_fault_guard(void (*fn)(void*), void* arg, FaultInfo& fault) {
    __try {
        fn(arg);
    } __except (fault_detail::guard_filter(GetExceptionInformation(), &fault)) {
        return true;
    }
    return false;
}

void install_unhandled_fault_handler(UnhandledFaultHandler handler) {
    fault_detail::g_unhandled.store(handler);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(fault_detail::top_level_filter);
}

// Exception handling on Windows runs on the faulting thread's own stack.
void prepare_thread_for_faults() {}

size_t mapped_fault_stacks() { return 0; }

int capture_backtrace(void** frames, int max) {
    return CaptureStackBackTrace(0, static_cast<DWORD>(max), frames, nullptr);
}

bool module_of(const void* address, char* path, size_t path_size, uintptr_t& base) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(address), &module)) {
        return false;
    }
    if (!GetModuleFileNameA(module, path, static_cast<DWORD>(path_size))) return false;
    base = reinterpret_cast<uintptr_t>(module);
    return true;
}

int open_report_file(const char* path, bool append) {
    int fd = -1;
    _sopen_s(&fd, path, _O_WRONLY | _O_CREAT | _O_BINARY | (append ? _O_APPEND : _O_TRUNC), _SH_DENYNO,
             _S_IREAD | _S_IWRITE);
    return fd;
}

void write_report_file(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const int n = _write(fd, p, static_cast<unsigned>(size > 0x40000000 ? 0x40000000 : size));
        if (n <= 0) return;
        p += n;
        size -= static_cast<size_t>(n);
    }
}

void close_report_file(int fd) {
    if (fd >= 0) _close(fd);
}

}  // namespace hostos::platform
