// The replacements of the game's operating-system entry points: each reads
// its arguments as the MIPS calling convention places them and writes its
// result to v0 (v1, f0), every 32-bit half sign-extended.
#include "hostos/os_overrides.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "dirura/pak.h"
#include "env.h"
#include "hostos/audio_interface.h"
#include "hostos/controllers.h"
#include "hostos/events.h"
#include "hostos/messages.h"
#include "hostos/threads.h"
#include "hostos/timers.h"

namespace hostos {

namespace os_entries {

uint32_t a0(MipsContext* c) { return static_cast<uint32_t>(c->r4); }
uint32_t a1(MipsContext* c) { return static_cast<uint32_t>(c->r5); }
uint32_t a2(MipsContext* c) { return static_cast<uint32_t>(c->r6); }
uint32_t a3(MipsContext* c) { return static_cast<uint32_t>(c->r7); }
// The 32-bit argument word n (n >= 4) on the guest stack: sp + 4 * n.
uint32_t stack_arg(uint8_t* rdram, MipsContext* c, uint32_t n) {
    return dirura::mem_u32(rdram, static_cast<uint32_t>(c->r29) + 4 * n);
}
uint64_t pair(gpr hi, gpr lo) { return (uint64_t{static_cast<uint32_t>(hi)} << 32) | static_cast<uint32_t>(lo); }
void ret(MipsContext* c, uint32_t v0) { c->r2 = sext32(v0); }
void ret64(MipsContext* c, uint64_t v) {
    c->r2 = sext32(static_cast<uint32_t>(v >> 32));
    c->r3 = sext32(static_cast<uint32_t>(v));
}

ReportCap bad_queue_reports(40);

void report_bad_queue(MipsContext* ctx, const char* name, uint32_t mq) {
    if (mq != 0 && !is_valid_queue_address(mq) && bad_queue_reports.take()) {
        std::fprintf(stderr, "[BADMQ] %s mq=%08X ra=%08X\n", name, mq, static_cast<uint32_t>(ctx->r31));
    }
}

// --- Threads and messages ---

void osSendMesg_wrapper(uint8_t* rdram, MipsContext* ctx) {
    report_bad_queue(ctx, "osSendMesg", a0(ctx));
    ret(ctx, static_cast<uint32_t>(osSendMesg(rdram, a0(ctx), a1(ctx), static_cast<int32_t>(a2(ctx)))));
}
void osRecvMesg_wrapper(uint8_t* rdram, MipsContext* ctx) {
    report_bad_queue(ctx, "osRecvMesg", a0(ctx));
    ret(ctx, static_cast<uint32_t>(osRecvMesg(rdram, a0(ctx), a1(ctx), static_cast<int32_t>(a2(ctx)))));
}
void jam_message_wrapper(uint8_t* rdram, MipsContext* ctx) {
    ret(ctx, static_cast<uint32_t>(jam_message(rdram, a0(ctx), a1(ctx), static_cast<int32_t>(a2(ctx)))));
}
void osCreateMesgQueue_wrapper(uint8_t* rdram, MipsContext* ctx) {
    osCreateMesgQueue(rdram, a0(ctx), a1(ctx), static_cast<int32_t>(a2(ctx)));
}
void osCreateThread_wrapper(uint8_t* rdram, MipsContext* ctx) {
    osCreateThread(rdram, a0(ctx), static_cast<int32_t>(a1(ctx)), a2(ctx), a3(ctx), stack_arg(rdram, ctx, 4),
                   static_cast<int32_t>(stack_arg(rdram, ctx, 5)));
}
void osStartThread_wrapper(uint8_t* rdram, MipsContext* ctx) { osStartThread(rdram, a0(ctx)); }
void stop_thread_wrapper(uint8_t* rdram, MipsContext* ctx) { stop_thread(rdram, a0(ctx)); }
void destroy_thread_wrapper(uint8_t* rdram, MipsContext* ctx) { destroy_thread(rdram, a0(ctx)); }
void set_thread_priority_wrapper(uint8_t* rdram, MipsContext* ctx) {
    set_thread_priority(rdram, a0(ctx), static_cast<int32_t>(a1(ctx)));
}
void get_thread_priority_wrapper(uint8_t*, MipsContext* ctx) {
    ret(ctx, static_cast<uint32_t>(get_thread_priority(a0(ctx))));
}

// --- Events and RSP tasks ---

void osSetEventMesg_wrapper(uint8_t* rdram, MipsContext* ctx) { osSetEventMesg(rdram, a0(ctx), a1(ctx), a2(ctx)); }
void submit_rsp_task_wrapper(uint8_t* rdram, MipsContext* ctx) { submit_rsp_task(rdram, a0(ctx)); }

std::atomic<unsigned long long> yield_calls{0};
std::atomic<unsigned long long> yielded_calls{0};

void yield_sp_task(uint8_t*, MipsContext*) {
    static const bool shared = env::is_set("QV_SP_SHARED");
    const unsigned long long n = ++yield_calls;
    if (env::verbose() && n <= 200) std::fprintf(stderr, "[YLD] yield n=%llu shared=%d\n", n, shared ? 1 : 0);
    if (!shared) fire_sp_complete(get_current_thread());
}
void sp_task_yielded(uint8_t* rdram, MipsContext* ctx) {
    const unsigned long long n = ++yielded_calls;
    if (env::verbose() && n <= 200) {
        const uint32_t task = a0(ctx);
        const uint32_t flags = task ? dirura::mem_u32(rdram, task + 4) : 0;
        std::fprintf(stderr, "[YLD] yielded n=%llu task=%08X flags=%08X\n", n, task, flags);
    }
    ret(ctx, 0);
}

// --- Arithmetic ---

void divide_u64(uint8_t*, MipsContext* ctx) {
    const uint64_t dividend = pair(ctx->r4, ctx->r5);
    const uint64_t divisor = pair(ctx->r6, ctx->r7);
    // A zero divisor gives all ones, as the processor's own unsigned division does.
    ret64(ctx, divisor == 0 ? ~uint64_t{0} : dividend / divisor);
}
void multiply_64(uint8_t*, MipsContext* ctx) { ret64(ctx, pair(ctx->r4, ctx->r5) * pair(ctx->r6, ctx->r7)); }
void u64_to_double(uint8_t*, MipsContext* ctx) { ctx->f0.d = static_cast<double>(pair(ctx->r4, ctx->r5)); }

// --- Clock and memory ---

void get_count_wrapper(uint8_t*, MipsContext* ctx) { ret(ctx, get_count()); }
void osGetTime_wrapper(uint8_t*, MipsContext* ctx) { ret64(ctx, osGetTime()); }
void set_timer_wrapper(uint8_t* rdram, MipsContext* ctx) {
    const uint64_t countdown = pair(ctx->r6, ctx->r7);
    const uint64_t interval = (uint64_t{stack_arg(rdram, ctx, 4)} << 32) | stack_arg(rdram, ctx, 5);
    ret(ctx, static_cast<uint32_t>(
                 set_timer(rdram, a0(ctx), countdown, interval, stack_arg(rdram, ctx, 6), stack_arg(rdram, ctx, 7))));
}
void virtual_to_physical_wrapper(uint8_t*, MipsContext* ctx) { ret(ctx, virtual_to_physical(a0(ctx))); }
void get_memory_size(uint8_t*, MipsContext* ctx) { ret(ctx, 0x400000); }
void initialize_noop(uint8_t*, MipsContext*) {}
void return_zero(uint8_t*, MipsContext* ctx) { ret(ctx, 0); }

// --- Controllers ---

void init_controllers_wrapper(uint8_t* rdram, MipsContext* ctx) {
    uint8_t pattern = dirura::mem_u8(rdram, a1(ctx));
    const int32_t r = init_controllers(rdram, a0(ctx), &pattern, a2(ctx));
    dirura::mem_w8(rdram, a1(ctx), pattern);
    ret(ctx, static_cast<uint32_t>(r));
}
void start_controller_read_wrapper(uint8_t* rdram, MipsContext* ctx) {
    ret(ctx, static_cast<uint32_t>(start_controller_read(rdram, a0(ctx))));
}
void read_controllers_wrapper(uint8_t* rdram, MipsContext* ctx) {
    std::array<ControllerData, 4> pads{};
    read_controllers(pads);
    const uint32_t base = a0(ctx);
    for (uint32_t i = 0; i < 4; i++) {
        const uint32_t rec = base + 6 * i;
        dirura::mem_w16(rdram, rec + 0, pads[i].buttons);
        dirura::mem_w8(rdram, rec + 2, static_cast<uint8_t>(pads[i].stick_x));
        dirura::mem_w8(rdram, rec + 3, static_cast<uint8_t>(pads[i].stick_y));
        dirura::mem_w8(rdram, rec + 4, pads[i].error);
    }
    if (env::is_set("QV_INLOG")) {
        static std::atomic<int> last{-1};
        if (last.exchange(pads[0].buttons) != pads[0].buttons) {
            std::fprintf(stderr, "[PAD] c0 button=0x%04X err=%u\n", pads[0].buttons, pads[0].error);
        }
    }
}
void motor_access_wrapper(uint8_t* rdram, MipsContext* ctx) {
    ret(ctx, static_cast<uint32_t>(motor_access(rdram, a0(ctx), static_cast<int32_t>(a1(ctx)))));
}
void osMotorInit_wrapper(uint8_t* rdram, MipsContext* ctx) {
    ret(ctx, static_cast<uint32_t>(osMotorInit(rdram, a0(ctx), a1(ctx), static_cast<int32_t>(a2(ctx)))));
}
void discard_float_argument(uint8_t*, MipsContext*) {}

// --- Audio ---

void ai_get_length_wrapper(uint8_t* rdram, MipsContext* ctx) { ret(ctx, ai_get_length(rdram)); }
void ai_set_next_buffer_wrapper(uint8_t* rdram, MipsContext* ctx) {
    ret(ctx, static_cast<uint32_t>(ai_set_next_buffer(rdram, a0(ctx), static_cast<int32_t>(a1(ctx)))));
}

// --- Cartridge entries, served by the runtime's cartridge layer ---

std::mutex pi_mutex;
PiEntries pi;

void forward_pi(dirura::GuestFn* PiEntries::*entry, const char* name, uint8_t* rdram, MipsContext* ctx) {
    dirura::GuestFn* fn;
    {
        std::lock_guard lock(pi_mutex);
        fn = pi.*entry;
    }
    if (fn) {
        fn(rdram, ctx);
        return;
    }
    static ReportCap missing(5);
    if (missing.take()) std::fprintf(stderr, "%s: the cartridge layer is not installed\n", name);
    ret(ctx, 0xFFFFFFFF);
}
void cart_rom_init(uint8_t* rdram, MipsContext* ctx) {
    forward_pi(&PiEntries::cart_rom_init, "cart_rom_init", rdram, ctx);
}
void start_pi_dma(uint8_t* rdram, MipsContext* ctx) {
    forward_pi(&PiEntries::start_pi_dma, "start_pi_dma", rdram, ctx);
}
void start_pi_dma_with_handle(uint8_t* rdram, MipsContext* ctx) {
    forward_pi(&PiEntries::start_pi_dma_with_handle, "start_pi_dma_with_handle", rdram, ctx);
}

}  // namespace os_entries

void set_pi_entries(const PiEntries& entries) {
    std::lock_guard lock(os_entries::pi_mutex);
    os_entries::pi = entries;
}

void reset_os_overrides_for_tests() { os_entries::bad_queue_reports.reset(); }

namespace oe = os_entries;
namespace pak = dirura::pak;

const std::array<OsOverride, kOsOverrideCount> os_override_table = {{
    {0x80026300, oe::osSendMesg_wrapper},
    {0x80026450, pak::osPfsFreeBlocks},
    {0x800265F0, oe::stop_thread_wrapper},
    {0x800266B0, oe::osRecvMesg_wrapper},
    {0x800267F0, empty_function},
    {0x80026B0C, empty_function},
    {0x80026C9C, oe::submit_rsp_task_wrapper},
    {0x80026CE0, oe::destroy_thread_wrapper},
    {0x80026E58, oe::divide_u64},
    {0x80026F58, oe::multiply_64},
    {0x80027A90, oe::motor_access_wrapper},
    {0x80027D04, oe::osMotorInit_wrapper},
    {0x80027F20, oe::init_controllers_wrapper},
    {0x80028260, oe::osCreateThread_wrapper},
    {0x800283B0, oe::start_controller_read_wrapper},
    {0x80028434, oe::read_controllers_wrapper},
    {0x80028A10, oe::virtual_to_physical_wrapper},
    {0x80028A90, empty_function},
    {0x80028B10, oe::initialize_noop},
    {0x80029690, oe::yield_sp_task},
    {0x80029784, pak::osPfsReadWriteFile},
    {0x8002A350, pak::osPfsAllocateFile},
    {0x8002A7D0, pak::osPfsIsPlug},
    {0x8002AC60, empty_function},
    {0x8002BF90, oe::get_count_wrapper},
    {0x8002BFA0, oe::start_pi_dma},
    {0x8002C0B0, oe::get_memory_size},
    {0x8002EE40, pak::osPfsFindFile},
    {0x8002FB60, oe::osSetEventMesg_wrapper},
    {0x800304A0, empty_function},
    {0x800304F0, oe::start_pi_dma_with_handle},
    {0x80030610, oe::osCreateMesgQueue_wrapper},
    {0x80030640, empty_function},
    {0x800306C0, empty_function},
    {0x800308D0, pak::osPfsRepairId},
    {0x80030A10, oe::jam_message_wrapper},
    {0x80030B60, oe::set_thread_priority_wrapper},
    {0x80030C40, oe::get_thread_priority_wrapper},
    {0x80030FF0, oe::sp_task_yielded},
    {0x80031190, oe::osGetTime_wrapper},
    {0x80031BC0, pak::osPfsDeleteFile},
    {0x80031FF0, pak::osGbpakInit},
    {0x800326D0, empty_function},
    {0x80032AB0, pak::osPfsNumFiles},
    {0x80032BE0, oe::cart_rom_init},
    {0x80032DC0, oe::return_zero},
    {0x80032DD0, pak::osPfsFileState},
    {0x80032FB0, pak::osPfsInitPak},
    {0x800332C0, pak::osPfsChecker},
    {0x80033C60, oe::ai_get_length_wrapper},
    {0x80033CD0, empty_function},
    {0x80034560, oe::set_timer_wrapper},
    {0x800349E0, empty_function},
    {0x80034C24, oe::u64_to_double},
    {0x80034C90, oe::osStartThread_wrapper},
    {0x80034DE0, oe::discard_float_argument},
    {0x80034F70, oe::ai_set_next_buffer_wrapper},
    {0x80035090, empty_function},
}};

void register_os_overrides() {
    for (const auto& e : os_override_table) register_function_override(e.vram, e.func);
}

}  // namespace hostos
