// Crash reports: host and guest registers, a back trace and a dump of guest memory.
//
// crash_exception_filter runs inside the fault handler, so everything here
// writes to plain file descriptors through fixed buffers.
#include "qv/diag/crash.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "dirura/memory.h"
#include "dirura/thread_context.h"
#include "hostos/rsp.h"
#include "hostos/vi.h"
#include "qv/port_state.h"

namespace crash_report {

namespace hp = hostos::platform;

std::atomic<unsigned long> g_dump_number{0};
std::atomic<bool> g_filter_reported{false};
std::atomic<bool> g_entry_reported{false};
int g_crash_log_fd = -1;  // opened when the filter is installed

constexpr uint32_t kDumpBytes = 0x800000;
constexpr uint32_t kDumpPiece = 0x40000;

uint32_t lo32(gpr v) { return static_cast<uint32_t>(v); }

unsigned long long vi_count() { return static_cast<unsigned long long>(hostos::get_vi_count()); }

void write_backtrace_lines(int fd, bool to_log) {
    void* frames[48];
    const int n = hp::capture_backtrace(frames, 48);
    const uintptr_t exe = hp::executable_base();
    if (to_log) report_printf(fd, "[CRASH] host backtrace (%u frames):\n", static_cast<unsigned>(n));
    for (int i = 0; i < n; i++) {
        char path[512];
        uintptr_t base = 0;
        const bool known = hp::module_of(frames[i], path, sizeof path, base);
        if (to_log) {
            report_printf(fd, "  bt[%02u] %p (exe+0x%llX)\n", static_cast<unsigned>(i), frames[i],
                          static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(frames[i]) - exe));
        } else {
            report_printf(
                fd, "[SEGV] bt[%02u] %p%s+0x%llX\n", static_cast<unsigned>(i), frames[i], known ? " (exe)" : "",
                known ? static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(frames[i]) - base) : 0ull);
        }
    }
}

}  // namespace crash_report

void report_printf(int fd, const char* format, ...) {
    if (fd < 0) return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n <= 0) return;
    hostos::platform::write_report_file(fd, buffer, n < static_cast<int>(sizeof buffer) ? n : sizeof buffer - 1);
}

void dump_guest_memory(int log_fd, const char* prefix) {
    namespace hp = hostos::platform;
    const unsigned long n = crash_report::g_dump_number.fetch_add(1);
    const unsigned long pid = hp::process_id();
    char rdram_name[256];
    char dmem_name[256];
    std::snprintf(rdram_name, sizeof rdram_name, "%s_rdram_%lu_%lu.bin", prefix, pid, n);
    std::snprintf(dmem_name, sizeof dmem_name, "%s_dmem_%lu_%lu.bin", prefix, pid, n);

    if (const uint8_t* rdram = qv::get_hook_rdram()) {
        const int fd = hp::open_report_file(rdram_name, false);
        size_t written = 0;
        if (fd >= 0) {
            for (uint32_t off = 0; off < crash_report::kDumpBytes; off += crash_report::kDumpPiece) {
                hp::write_report_file(fd, rdram + off, crash_report::kDumpPiece);
                written += crash_report::kDumpPiece;
            }
            hp::close_report_file(fd);
        }
        report_printf(log_fd, "[QV] %s escrito: %zu bytes\n", rdram_name, written);
    } else {
        report_printf(log_fd, "[CRASH] rdram no disponible (crash durante el arranque?)\n");
    }
    const int fd = hp::open_report_file(dmem_name, false);
    if (fd >= 0) {
        hp::write_report_file(fd, hostos::rsp::dmem.data(), hostos::rsp::dmem.size());
        hp::close_report_file(fd);
    }
}

void write_guest_register_dump(int fd) {
    using crash_report::lo32;
    const MipsContext* c = dirura::current_context();
    if (!c) {
        report_printf(fd, "[CRASH] guest ctx no disponible (hilo fuera del juego?)\n");
        return;
    }
    report_printf(fd, "[CRASH] guest r31/ra=%08X r29/sp=%08X r30/fp=%08X r28/gp=%08X\n", lo32(c->r31), lo32(c->r29),
                  lo32(c->r30), lo32(c->r28));
    report_printf(fd, "[CRASH] guest r4=%08X r5=%08X r6=%08X r7=%08X r2=%08X r3=%08X\n", lo32(c->r4), lo32(c->r5),
                  lo32(c->r6), lo32(c->r7), lo32(c->r2), lo32(c->r3));
    report_printf(fd, "[CRASH] guest r8=%08X r9=%08X r10=%08X r11=%08X r12=%08X r13=%08X r14=%08X r15=%08X\n",
                  lo32(c->r8), lo32(c->r9), lo32(c->r10), lo32(c->r11), lo32(c->r12), lo32(c->r13), lo32(c->r14),
                  lo32(c->r15));
    report_printf(fd, "[CRASH] guest r16=%08X r17=%08X r18=%08X r19=%08X r20=%08X r21=%08X r22=%08X r23=%08X\n",
                  lo32(c->r16), lo32(c->r17), lo32(c->r18), lo32(c->r19), lo32(c->r20), lo32(c->r21), lo32(c->r22),
                  lo32(c->r23));
    report_printf(fd, "[CRASH] guest r24=%08X r25=%08X r26=%08X r27=%08X hi=%08X lo=%08X\n", lo32(c->r24), lo32(c->r25),
                  lo32(c->r26), lo32(c->r27), lo32(c->hi), lo32(c->lo));
}

void write_context_register_lines(int fd, int index, uint32_t thread_id, const MipsContext* c) {
    using crash_report::lo32;
    report_printf(fd, "[HANG] ctx%d tid=%d ra=%08X sp=%08X fp=%08X gp=%08X r2=%08X r3=%08X r4=%08X r5=%08X\n", index,
                  static_cast<int>(thread_id), lo32(c->r31), lo32(c->r29), lo32(c->r30), lo32(c->r28), lo32(c->r2),
                  lo32(c->r3), lo32(c->r4), lo32(c->r5));
    report_printf(fd, "[HANG]   r6=%08X r7=%08X r8=%08X r9=%08X r10=%08X r11=%08X r12=%08X r13=%08X\n", lo32(c->r6),
                  lo32(c->r7), lo32(c->r8), lo32(c->r9), lo32(c->r10), lo32(c->r11), lo32(c->r12), lo32(c->r13));
    report_printf(fd, "[HANG]   r14=%08X r15=%08X r16=%08X r17=%08X r18=%08X r19=%08X r20=%08X r21=%08X\n",
                  lo32(c->r14), lo32(c->r15), lo32(c->r16), lo32(c->r17), lo32(c->r18), lo32(c->r19), lo32(c->r20),
                  lo32(c->r21));
    report_printf(fd, "[HANG]   r22=%08X r23=%08X r24=%08X r25=%08X r26=%08X r27=%08X hi=%08X lo=%08X\n", lo32(c->r22),
                  lo32(c->r23), lo32(c->r24), lo32(c->r25), lo32(c->r26), lo32(c->r27), lo32(c->hi), lo32(c->lo));
}

void write_stack_scan(int fd, uint32_t sp) {
    const uint8_t* rdram = qv::get_hook_rdram();
    if (!rdram) return;
    report_printf(fd, "[HANG]   stack-scan sp=%08X:", sp);
    int printed = 0;
    for (uint32_t off = 0; off <= 1020 && printed < 24; off += 4) {
        const uint64_t addr = uint64_t{sp} + off;
        if (!dirura::in_rdram(addr, 4)) break;
        uint32_t word;
        std::memcpy(&word, rdram + (addr - 0x80000000u), 4);
        if (word < 0x80000400u || word > 0x804E5F3Fu) continue;
        if (printed > 0 && printed % 6 == 0) report_printf(fd, "\n[HANG]    ");
        report_printf(fd, " +%03X=%08X", off, word);
        printed++;
    }
    report_printf(fd, "\n");
}

void crash_exception_filter(const hostos::platform::FaultInfo& f) {
    namespace hp = hostos::platform;
    const int err = hp::kStderrReportFile;
    report_printf(err, "\n[SEGV] code=%08lX addr=%p rip=%p\n", static_cast<unsigned long>(f.code), f.address,
                  f.instruction);
    char module[512];
    uintptr_t module_base = 0;
    const bool module_known = hp::module_of(f.instruction, module, sizeof module, module_base);
    const auto module_offset =
        static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(f.instruction) - module_base);
    if (module_known) report_printf(err, "[SEGV] rip en modulo: %s +0x%llX\n", module, module_offset);
    if (f.has_registers) {
        report_printf(err, "[SEGV] rax=%p rbx=%p rcx=%p rdx=%p rsp=%p rbp=%p rsi=%p rdi=%p\n",
                      reinterpret_cast<void*>(f.rax), reinterpret_cast<void*>(f.rbx), reinterpret_cast<void*>(f.rcx),
                      reinterpret_cast<void*>(f.rdx), reinterpret_cast<void*>(f.rsp), reinterpret_cast<void*>(f.rbp),
                      reinterpret_cast<void*>(f.rsi), reinterpret_cast<void*>(f.rdi));
    }
    crash_report::write_backtrace_lines(err, false);

    if (crash_report::g_filter_reported.exchange(true)) return;
    int log = crash_report::g_crash_log_fd;
    if (log < 0) log = hp::open_report_file("qv_crash.log", true);
    if (log < 0) return;
    report_printf(log, "=== QV crash code=%08lX fault=%p rip=%p VI=%llu ===\n", static_cast<unsigned long>(f.code),
                  f.address, f.instruction, crash_report::vi_count());
    if (module_known) report_printf(log, "[CRASH] modulo: %s +0x%llX\n", module, module_offset);
    if (f.has_registers) {
        report_printf(log, "rip=%016llX rsp=%016llX rbp=%016llX\n", static_cast<unsigned long long>(f.rip),
                      static_cast<unsigned long long>(f.rsp), static_cast<unsigned long long>(f.rbp));
        report_printf(log, "rax=%016llX rbx=%016llX rcx=%016llX rdx=%016llX\n", static_cast<unsigned long long>(f.rax),
                      static_cast<unsigned long long>(f.rbx), static_cast<unsigned long long>(f.rcx),
                      static_cast<unsigned long long>(f.rdx));
        report_printf(log, "rsi=%016llX rdi=%016llX r8=%016llX r9=%016llX r10=%016llX r11=%016llX\n",
                      static_cast<unsigned long long>(f.rsi), static_cast<unsigned long long>(f.rdi),
                      static_cast<unsigned long long>(f.r8), static_cast<unsigned long long>(f.r9),
                      static_cast<unsigned long long>(f.r10), static_cast<unsigned long long>(f.r11));
        report_printf(log, "r12=%016llX r13=%016llX r14=%016llX r15=%016llX\n", static_cast<unsigned long long>(f.r12),
                      static_cast<unsigned long long>(f.r13), static_cast<unsigned long long>(f.r14),
                      static_cast<unsigned long long>(f.r15));
    }
    write_guest_register_dump(log);
    crash_report::write_backtrace_lines(log, true);
    dump_guest_memory(log, "qv_crash");
    hp::close_report_file(log);
    crash_report::g_crash_log_fd = -1;
}

void install_crash_filter() {
    // Opened now: the filter itself only writes.
    if (crash_report::g_crash_log_fd < 0) {
        crash_report::g_crash_log_fd = hostos::platform::open_report_file("qv_crash.log", true);
    }
    hostos::platform::install_unhandled_fault_handler(crash_exception_filter);
}

void report_entry_crash(uint32_t n64_address) {
    if (crash_report::g_entry_reported.exchange(true)) return;
    const int log = hostos::platform::open_report_file("qv_crash.log", true);
    if (log < 0) return;
    report_printf(log, "=== QV crash (entrypoint SEH) n64_addr=0x%08X VI=%llu ===\n", n64_address,
                  crash_report::vi_count());
    write_guest_register_dump(log);
    dump_guest_memory(log, "qv_crash");
    hostos::platform::close_report_file(log);
}
