// Hardware data watchpoints of QV_DRWATCH.
//
// Each watched word is a perf breakpoint event (break on data writes, four
// bytes) in every thread of the process: the arming thread arms itself, and a
// detached watcher arms the threads it finds in /proc/self/task every 250 ms.
// An event's overflow raises a real-time signal on the writing thread; its
// handler runs on the alternate stack, writes the record with write(2) to the
// log opened when the watchpoints were armed, and leaves the memory dump to the
// watcher. A signal of the same number that none of our events raised goes to
// the handler that was there before; SIGTRAP (a debugger's single steps) is
// never touched.
#include "qv/diag/data_watch.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "dirura/diag.h"
#include "hostos/events.h"
#include "hostos/platform/fault.h"
#include "hostos/platform/platform.h"
#include "qv/diag/watch_window.h"

#if defined(__linux__)
#include <dirent.h>
#include <fcntl.h>
#include <linux/hw_breakpoint.h>
#include <linux/perf_event.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>
#endif

namespace qv::diag {

namespace {

namespace hp = hostos::platform;

constexpr int kMaxDataWatchRecords = 200000;
constexpr int kBacktraceFrames = 24;
constexpr size_t kDumpBytes = 0x800000;
constexpr int kMaxTrackedFd = 1 << 16;

struct DataWatchState {
    DataWatchpoint points[kMaxDataWatchpoints];
    int count = 0;
    uint8_t* rdram = nullptr;
    std::atomic<bool> active{false};

    // Shared by every thread that can raise the signal, under `busy`.
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    int log_fd = -1;
    int records = 0;
    bool dump_taken = false;
    uint8_t* dump = nullptr;  // kDumpBytes, allocated when armed
    std::atomic<bool> dump_pending{false};
    char record[24 * 1024];

    // The slot (plus 1) of each of our event descriptors; 0 for any other.
    std::atomic<int8_t> slot_of_fd[kMaxTrackedFd] = {};

    // Threads armed (or tried) and their descriptors.
    struct Armed {
        long tid;
        int fds[kMaxDataWatchpoints];
    };
    std::mutex armed_mutex;
    std::vector<Armed> armed;
    int signal_number = 0;
#if defined(__linux__)
    struct sigaction previous {};
#endif
};
DataWatchState& state() {
    static DataWatchState* s = new DataWatchState;  // lives until the process ends
    return *s;
}

// printf into the record buffer; the tail of a record that does not fit is cut.
struct RecordWriter {
    char* out;
    size_t size;
    size_t used = 0;
    template <typename... Args>
    void put(const char* format, Args... args) {
        if (used + 1 >= size) return;
        const int n = std::snprintf(out + used, size - used, format, args...);
        if (n > 0) used += static_cast<size_t>(n) < size - used ? static_cast<size_t>(n) : size - used - 1;
    }
};

void write_pending_dump() {
    DataWatchState& s = state();
    if (!s.dump_pending.exchange(false)) return;
    if (FILE* f = std::fopen("qv_drwatch_rdram.bin", "wb")) {
        std::fwrite(s.dump, 1, kDumpBytes, f);
        std::fclose(f);
    }
}

long current_tid() {
#if defined(__linux__)
    return static_cast<long>(syscall(SYS_gettid));
#else
    return 0;
#endif
}

#if defined(__linux__)

long perf_event_open(perf_event_attr* attr, long tid) {
    return syscall(SYS_perf_event_open, attr, tid, -1, -1, PERF_FLAG_FD_CLOEXEC);
}

perf_event_attr breakpoint_on(const void* address) {
    perf_event_attr attr;
    std::memset(&attr, 0, sizeof attr);
    attr.type = PERF_TYPE_BREAKPOINT;
    attr.size = sizeof attr;
    attr.bp_type = HW_BREAKPOINT_W;
    attr.bp_addr = reinterpret_cast<uintptr_t>(address);
    attr.bp_len = HW_BREAKPOINT_LEN_4;
    attr.sample_period = 1;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    return attr;
}

// Whether this system's hardware breakpoints work here: one on a word of our
// own, written once, must count the write. Fills `reason` when they do not.
bool hardware_breakpoints_work(char* reason, size_t size) {
    static volatile uint32_t probe = 0;
    perf_event_attr attr = breakpoint_on(const_cast<uint32_t*>(&probe));
    const long fd = perf_event_open(&attr, 0);
    if (fd < 0) {
        std::snprintf(reason, size, "perf_event_open: %s", std::strerror(errno));
        return false;
    }
    probe = probe + 1;
    uint64_t count = 0;
    const bool read_ok = read(static_cast<int>(fd), &count, sizeof count) == static_cast<ssize_t>(sizeof count);
    close(static_cast<int>(fd));
    if (!read_ok || count == 0) {
        std::snprintf(reason, size, "el punto de parada de prueba no se dispara");
        return false;
    }
    return true;
}

void chain_to_previous(int sig, siginfo_t* info, void* uc) {
    const struct sigaction& prev = state().previous;
    if (prev.sa_flags & SA_SIGINFO) {
        if (prev.sa_sigaction) prev.sa_sigaction(sig, info, uc);
        return;
    }
    if (prev.sa_handler == SIG_IGN) return;
    if (prev.sa_handler == SIG_DFL) {
        // The default action, as if we had never been installed.
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    prev.sa_handler(sig);
}

void data_watch_handler(int sig, siginfo_t* info, void* uc) {
    DataWatchState& s = state();
    const int fd = info && info->si_code > 0 ? info->si_fd : -1;
    const int slot = fd >= 0 && fd < kMaxTrackedFd ? s.slot_of_fd[fd].load(std::memory_order_acquire) - 1 : -1;
    if (slot < 0) {
        chain_to_previous(sig, info, uc);
        return;
    }
    auto& thread = dirura::host_thread_state();
    if (thread.data_watch_busy) return;
    thread.data_watch_busy = 1;
    const int saved_errno = errno;
    uintptr_t instruction = 0;
#if defined(__x86_64__)
    if (uc) instruction = static_cast<uintptr_t>(static_cast<ucontext_t*>(uc)->uc_mcontext.gregs[REG_RIP]);
#endif
    while (s.busy.test_and_set(std::memory_order_acquire)) {
    }
    const size_t n = format_data_watch_hit(slot, instruction, s.record, sizeof s.record);
    if (n > 0 && s.log_fd >= 0) hp::write_report_file(s.log_fd, s.record, n);
    s.busy.clear(std::memory_order_release);
    errno = saved_errno;
    thread.data_watch_busy = 0;
}

void install_handler() {
    DataWatchState& s = state();
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = data_watch_handler;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(s.signal_number, &sa, &s.previous);
}

// Opens the thread's events, one per watchpoint; false (and none kept) when
// any cannot be opened.
bool arm_thread_watchpoints(long tid, int (&fds)[kMaxDataWatchpoints]) {
    DataWatchState& s = state();
    for (int& fd : fds) fd = -1;
    for (int i = 0; i < s.count; i++) {
        perf_event_attr attr = breakpoint_on(s.points[i].host);
        const long fd = perf_event_open(&attr, tid);
        bool ok = fd >= 0 && fd < kMaxTrackedFd;
        if (ok) {
            fds[i] = static_cast<int>(fd);
            s.slot_of_fd[fd].store(static_cast<int8_t>(i + 1), std::memory_order_release);
            f_owner_ex owner{F_OWNER_TID, static_cast<pid_t>(tid)};
            ok = fcntl(fds[i], F_SETOWN_EX, &owner) == 0 && fcntl(fds[i], F_SETSIG, s.signal_number) == 0 &&
                 fcntl(fds[i], F_SETFL, O_ASYNC | O_NONBLOCK) == 0;
        } else if (fd >= 0) {
            close(static_cast<int>(fd));
        }
        if (!ok) {
            for (int& f : fds) {
                if (f < 0) continue;
                s.slot_of_fd[f].store(0);
                close(f);
                f = -1;
            }
            return false;
        }
    }
    return true;
}

void remember_armed(long tid, const int (&fds)[kMaxDataWatchpoints]) {
    DataWatchState& s = state();
    DataWatchState::Armed entry{tid, {}};
    std::memcpy(entry.fds, fds, sizeof entry.fds);
    std::lock_guard lock(s.armed_mutex);
    s.armed.push_back(entry);
}

bool is_armed(long tid) {
    DataWatchState& s = state();
    std::lock_guard lock(s.armed_mutex);
    for (const auto& a : s.armed) {
        if (a.tid == tid) return true;
    }
    return false;
}

// Threads that ended give their descriptors back; a later thread that gets
// the same id is armed afresh.
void forget_ended_threads(const std::vector<long>& live) {
    DataWatchState& s = state();
    std::lock_guard lock(s.armed_mutex);
    for (auto it = s.armed.begin(); it != s.armed.end();) {
        bool alive = false;
        for (long t : live) alive = alive || t == it->tid;
        if (alive) {
            ++it;
            continue;
        }
        for (int f : it->fds) {
            if (f < 0) continue;
            s.slot_of_fd[f].store(0);
            close(f);
        }
        it = s.armed.erase(it);
    }
}

void data_watch_thread() {
    const long self = current_tid();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        write_pending_dump();
        DIR* dir = opendir("/proc/self/task");
        if (!dir) continue;
        std::vector<long> live;
        while (dirent* e = readdir(dir)) {
            char* end = nullptr;
            const long tid = std::strtol(e->d_name, &end, 10);
            if (end == e->d_name || *end) continue;
            live.push_back(tid);
            if (tid == self || is_armed(tid)) continue;
            int fds[kMaxDataWatchpoints];
            arm_thread_watchpoints(tid, fds);  // counted as armed also when it failed
            remember_armed(tid, fds);
        }
        closedir(dir);
        forget_ended_threads(live);
    }
}

#endif  // __linux__

}  // namespace

int parse_data_watchpoints(const char* text, uint8_t* rdram, DataWatchpoint* out) {
    if (!text || !rdram) return 0;
    char buffer[256];
    std::strncpy(buffer, text, 255);
    buffer[255] = '\0';
    int n = 0;
    char* save = nullptr;
    for (char* token = strtok_r(buffer, ",", &save); token && n < kMaxDataWatchpoints;
         token = strtok_r(nullptr, ",", &save)) {
        const uint32_t address = static_cast<uint32_t>(std::strtoul(token, nullptr, 16));
        if (address & 3) continue;
        auto* host = reinterpret_cast<uint32_t*>(rdram + (address & 0x1FFFFFFFu));
        out[n++] = {host, *host};
    }
    return n;
}

size_t format_data_watch_hit(int slot, uintptr_t instruction, char* out, size_t size) {
    DataWatchState& s = state();
    if (slot < 0 || slot >= s.count) return 0;
    DataWatchpoint& p = s.points[slot];
    const uint32_t now = s.rdram ? *reinterpret_cast<volatile uint32_t*>(p.host) : 0;
    const uint32_t old = p.last;
    if (now == old) return 0;
    p.last = now;
    if (s.log_fd < 0 || s.records > kMaxDataWatchRecords) return 0;
    s.records++;

    const uintptr_t base = get_image_base();
    RecordWriter w{out, size};
    const uint32_t guest = static_cast<uint32_t>(reinterpret_cast<uint8_t*>(p.host) - s.rdram) | 0x80000000u;
    w.put("[DR] slot=%d guest=%08X old=%08X new=%08X tid=%lu rip=exe+0x%llX\n", slot, guest, old, now,
          static_cast<unsigned long>(current_tid()), image_relative(instruction, base));
    void* frames[kBacktraceFrames];
    const int n = hp::capture_backtrace(frames, kBacktraceFrames);
    w.put("     bt:");
    for (int i = 0; i < n; i++) w.put(" 0x%llX", image_relative(reinterpret_cast<uintptr_t>(frames[i]), base));
    w.put("\n");
    if (const MipsContext* ctx = dirura::current_context()) {
        auto lo = [](gpr v) { return static_cast<uint32_t>(v); };
        w.put("     guest ra=%08X sp=%08X s0=%08X a0=%08X a1=%08X a2=%08X a3=%08X\n", lo(ctx->r31), lo(ctx->r29),
              lo(ctx->r16), lo(ctx->r4), lo(ctx->r5), lo(ctx->r6), lo(ctx->r7));
    }
    if (w.used + 1 < size) w.used += format_thread_contexts(out + w.used, size - w.used);
    if (!s.dump_taken) {
        s.dump_taken = true;
        if (s.rdram && s.dump) {
            std::memcpy(s.dump, s.rdram, kDumpBytes);
            s.dump_pending.store(true);
        }
    }
    return w.used;
}

void arm_data_watchpoints(uint8_t* rdram) {
    const char* text = hp::get_env("QV_DRWATCH");
    if (!text || !*text) return;
    uint8_t* base = hostos::get_runtime_rdram();
    if (!base) base = rdram;
    if (!base) return;
    DataWatchState& s = state();
    DataWatchpoint points[kMaxDataWatchpoints];
    const int count = parse_data_watchpoints(text, base, points);
    if (count == 0) return;

#if defined(__linux__)
    char reason[160];
    if (!hardware_breakpoints_work(reason, sizeof reason)) {
        std::fprintf(stderr, "[DRWATCH] watchpoints de hardware no soportados (%s)\n", reason);
        return;
    }
    std::memcpy(s.points, points, sizeof points);
    s.count = count;
    s.rdram = base;
    s.dump = new (std::nothrow) uint8_t[kDumpBytes];
    s.log_fd = hp::open_report_file("qv_drwatch.log", false);
    // The first back trace loads the unwinder: not inside the handler.
    void* frames[4];
    hp::capture_backtrace(frames, 4);
    s.signal_number = SIGRTMIN + 4;
    install_handler();
    hp::prepare_thread_for_faults();
    int fds[kMaxDataWatchpoints];
    arm_thread_watchpoints(current_tid(), fds);
    remember_armed(current_tid(), fds);
    s.active.store(true);
    std::thread(data_watch_thread).detach();
    std::fprintf(stderr, "[DRWATCH] %d watchpoint(s) de hardware armados\n", count);
#else
    (void)s;
    std::fprintf(stderr, "[DRWATCH] watchpoints de hardware no soportados (sistema)\n");
#endif
}

int store_data_watchpoints_for_tests(uint8_t* rdram, const char* text) {
    DataWatchState& s = state();
    s.count = parse_data_watchpoints(text, rdram, s.points);
    s.rdram = rdram;
    if (!s.dump) s.dump = new uint8_t[kDumpBytes];
    if (s.log_fd < 0) s.log_fd = hp::open_report_file("qv_drwatch.log", false);
    return s.count;
}

void write_pending_data_watch_dump_for_tests() { write_pending_dump(); }

int install_data_watch_handler_for_tests() {
#if defined(__linux__)
    DataWatchState& s = state();
    s.signal_number = SIGRTMIN + 4;
    install_handler();
    return s.signal_number;
#else
    return 0;
#endif
}

int data_watchpoint_count() { return state().count; }
bool data_watchpoints_active() { return state().active.load(); }

}  // namespace qv::diag
