// POSIX forms of the fault layer: SIGSEGV and SIGBUS handled on an alternate
// stack; a guard leaves through siglongjmp.
#include "hostos/platform/fault.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <csetjmp>
#include <cstring>

namespace hostos::platform {

namespace fault_detail {

constexpr size_t kAltStackSize = 256 * 1024;

struct GuardState {
    sigjmp_buf* jump = nullptr;
    FaultInfo* out = nullptr;
};
thread_local GuardState tls_guard;

std::atomic<UnhandledFaultHandler> g_unhandled{nullptr};
std::atomic<bool> g_installed{false};
std::atomic<size_t> g_mapped_stacks{0};

// The calling thread's alternate stack: page-aligned memory of our own with an
// inaccessible guard page below it, so that a handler running out of stack
// faults instead of writing over a neighbour. The stack the thread had before
// (none, or one a tool set up) is put back when the thread ends, and ours is
// unmapped: no signal can then run on memory that is gone, and a tool that
// releases its own stack at thread exit finds its own.
class AltStack {
public:
    AltStack() = default;
    AltStack(const AltStack&) = delete;
    AltStack& operator=(const AltStack&) = delete;
    ~AltStack() { release(); }

    void install() {
        if (mapping_) return;
        const size_t page = page_size();
        const size_t length = kAltStackSize + page;
        void* mapping = mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) return;
        char* stack = static_cast<char*>(mapping) + page;
        if (mprotect(stack, kAltStackSize, PROT_READ | PROT_WRITE) != 0) {
            munmap(mapping, length);
            return;
        }
        stack_t ss;
        std::memset(&ss, 0, sizeof ss);
        ss.ss_sp = stack;
        ss.ss_size = kAltStackSize;
        if (sigaltstack(&ss, &previous_) != 0) {
            munmap(mapping, length);
            return;
        }
        mapping_ = mapping;
        length_ = length;
        g_mapped_stacks.fetch_add(1);
    }

    void release() {
        if (!mapping_) return;
        stack_t current;
        if (sigaltstack(nullptr, &current) != 0) return;
        if (current.ss_sp == static_cast<char*>(mapping_) + page_size()) {
            // A handler still running on it keeps it mapped.
            if (current.ss_flags & SS_ONSTACK) return;
            // previous_ carries SS_DISABLE when the thread had no stack before.
            if (sigaltstack(&previous_, nullptr) != 0) return;
        }
        munmap(mapping_, length_);
        mapping_ = nullptr;
        g_mapped_stacks.fetch_sub(1);
    }

private:
    static size_t page_size() {
        const long page = sysconf(_SC_PAGESIZE);
        return page > 0 ? static_cast<size_t>(page) : 4096;
    }

    void* mapping_ = nullptr;
    size_t length_ = 0;
    stack_t previous_{};
};

// Its destructor is the fault layer's thread-exit hook.
thread_local AltStack tls_alt_stack;

void fill_fault(FaultInfo& f, int sig, const siginfo_t* info, void* uc_void) {
    f = FaultInfo{};
    f.code = static_cast<uint32_t>(sig);
    f.address = info ? info->si_addr : nullptr;
#if defined(__x86_64__) && defined(__linux__)
    if (uc_void) {
        const auto* uc = static_cast<const ucontext_t*>(uc_void);
        const greg_t* g = uc->uc_mcontext.gregs;
        f.has_registers = true;
        f.rip = static_cast<uint64_t>(g[REG_RIP]);
        f.rsp = static_cast<uint64_t>(g[REG_RSP]);
        f.rbp = static_cast<uint64_t>(g[REG_RBP]);
        f.rax = static_cast<uint64_t>(g[REG_RAX]);
        f.rbx = static_cast<uint64_t>(g[REG_RBX]);
        f.rcx = static_cast<uint64_t>(g[REG_RCX]);
        f.rdx = static_cast<uint64_t>(g[REG_RDX]);
        f.rsi = static_cast<uint64_t>(g[REG_RSI]);
        f.rdi = static_cast<uint64_t>(g[REG_RDI]);
        f.r8 = static_cast<uint64_t>(g[REG_R8]);
        f.r9 = static_cast<uint64_t>(g[REG_R9]);
        f.r10 = static_cast<uint64_t>(g[REG_R10]);
        f.r11 = static_cast<uint64_t>(g[REG_R11]);
        f.r12 = static_cast<uint64_t>(g[REG_R12]);
        f.r13 = static_cast<uint64_t>(g[REG_R13]);
        f.r14 = static_cast<uint64_t>(g[REG_R14]);
        f.r15 = static_cast<uint64_t>(g[REG_R15]);
        f.instruction = reinterpret_cast<const void*>(f.rip);
    }
#else
    (void)uc_void;
#endif
}

void on_fault(int sig, siginfo_t* info, void* uc) {
    GuardState& guard = tls_guard;
    if (guard.jump) {
        fill_fault(*guard.out, sig, info, uc);
        sigjmp_buf* jump = guard.jump;
        guard.jump = nullptr;
        siglongjmp(*jump, 1);
    }
    if (UnhandledFaultHandler handler = g_unhandled.load()) {
        FaultInfo f;
        fill_fault(f, sig, info, uc);
        handler(f);
    }
    // Back to the default action: returning re-runs the faulting instruction,
    // which now ends the process.
    signal(sig, SIG_DFL);
}

void install_handlers() {
    if (g_installed.exchange(true)) return;
    // The first back trace loads the unwinder; do it here, not in a handler.
    void* frames[4];
    backtrace(frames, 4);
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = on_fault;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGSEGV, &sa, nullptr);
    sigaction(SIGBUS, &sa, nullptr);
}

}  // namespace fault_detail

void prepare_thread_for_faults() {
    // Kept for the thread's life: a handler may run on it at any time.
    fault_detail::tls_alt_stack.install();
}

size_t mapped_fault_stacks() { return fault_detail::g_mapped_stacks.load(); }

bool run_with_fault_guard(void (*fn)(void*), void* arg, FaultInfo& fault) {
    using namespace fault_detail;
    install_handlers();
    prepare_thread_for_faults();
    sigjmp_buf jump;
    GuardState saved = tls_guard;
    if (sigsetjmp(jump, 1) != 0) {
        tls_guard = saved;
        return true;
    }
    tls_guard.jump = &jump;
    tls_guard.out = &fault;
    fn(arg);
    tls_guard = saved;
    return false;
}

void install_unhandled_fault_handler(UnhandledFaultHandler handler) {
    fault_detail::g_unhandled.store(handler);
    fault_detail::install_handlers();
    prepare_thread_for_faults();
}

int capture_backtrace(void** frames, int max) { return backtrace(frames, max); }

bool module_of(const void* address, char* path, size_t path_size, uintptr_t& base) {
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_fname || path_size == 0) return false;
    std::strncpy(path, info.dli_fname, path_size - 1);
    path[path_size - 1] = '\0';
    base = reinterpret_cast<uintptr_t>(info.dli_fbase);
    return true;
}

int open_report_file(const char* path, bool append) {
    return open(path, O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
}

void write_report_file(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0) return;
        p += n;
        size -= static_cast<size_t>(n);
    }
}

void close_report_file(int fd) {
    if (fd >= 0) close(fd);
}

}  // namespace hostos::platform
