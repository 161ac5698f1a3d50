// One host function per guest address of the lookup's wrapper lists. Each
// calls the function that the function map holds for its address at the
// moment of the call, with its own logic around it, and passes arguments and
// v0 through unchanged.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <utility>

#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "hostos/platform/platform.h"
#include "hostos/timers.h"
#include "hostos/vi.h"
#include "qv/diag/diag.h"
#include "qv/diag/frame_counter.h"

namespace {

constexpr std::array<uint32_t, 9> kAlways = {0x80001454, 0x80001BB0, 0x80003824, 0x80004838, 0x800058DC,
                                             0x800058F4, 0x80126A0C, 0x80126CC0, 0x801C0A30};

constexpr std::array<uint32_t, 49> kChainTrace = {
    0x80000934, 0x80000984, 0x80000A0C, 0x80000EC8, 0x80001060, 0x80001B30, 0x80001BC0, 0x80001D5C, 0x800021B4,
    0x8000290C, 0x8000433C, 0x80004ADC, 0x80004BB0, 0x80004D20, 0x80005270, 0x80006214, 0x80006790, 0x80006AF0,
    0x8001E978, 0x8001EAA4, 0x8001F718, 0x8001F76C, 0x80026E58, 0x80026F58, 0x80029FA0, 0x80032890, 0x80034AB8,
    0x80034C24, 0x80126744, 0x80126944, 0x801277B0, 0x8012B1E4, 0x8012BFA0, 0x8012C9C0, 0x8012CE10, 0x8012FE50,
    0x80133AA0, 0x8021B1A8, 0x8021B200, 0x8021B240, 0x8021B280, 0x8022C314, 0x8022C478, 0x8022C5AC, 0x8022C7A4,
    0x80379410, 0x80379424, 0x80379444, 0x80379464};

constexpr std::array<uint32_t, 65> kTableTrace = {
    0x80000934, 0x80000984, 0x80000A0C, 0x80000ED0, 0x80004310, 0x8000433C, 0x80004560, 0x800045E8, 0x8000469C,
    0x80005270, 0x80017014, 0x80017064, 0x80017384, 0x800173B8, 0x8001FBA8, 0x8001FD14, 0x80020460, 0x8002059C,
    0x800207D0, 0x80020F60, 0x80021EB8, 0x80022044, 0x80022B6C, 0x8002C4D0, 0x8002C7F4, 0x80031190, 0x80035050,
    0x80124C54, 0x80124ED8, 0x801257DC, 0x80125808, 0x80125814, 0x80125968, 0x801267C0, 0x80126A18, 0x8012FD1C,
    0x8012FE50, 0x801BF1CC, 0x801BF398, 0x801BF610, 0x801BF61C, 0x801BF850, 0x801BFA58, 0x801BFAA0, 0x801BFF20,
    0x801BFFAC, 0x801C012C, 0x801C0190, 0x801C02FC, 0x801C0464, 0x801C0B8C, 0x801C0C68, 0x801C1508, 0x801C2050,
    0x801C2420, 0x801C242C, 0x801C5A0C, 0x801CBDC0, 0x801CBE88, 0x801E389C, 0x801E39F8, 0x8038BCE0, 0x8038C914,
    0x8038CA8C, 0x8038D224};

template <size_t N>
constexpr bool contains(const std::array<uint32_t, N>& list, uint32_t a) {
    return std::find(list.begin(), list.end(), a) != list.end();
}

void call_mapped(uint32_t address, uint8_t* rdram, MipsContext* ctx) {
    if (dirura::GuestFn* fn = dirura::lookup_mapped(address)) fn(rdram, ctx);
}

const bool g_framerate = hostos::platform::get_env("QV_FRAMERATE") != nullptr;

// Prints a rate line once a second for a counter (QV_FRAMERATE).
void rate_line(const char* what, std::atomic<uint64_t>& last_count, std::atomic<double>& last_time, uint64_t count) {
    const double now = get_elapsed_seconds();
    const double since = now - last_time.load();
    if (since < 1.0) return;
    const uint64_t before = last_count.exchange(count);
    last_time.store(now);
    std::fprintf(stderr, "[FPS] %s %.1f/s\n", what, static_cast<double>(count - before) / since);
}

std::atomic<uint64_t> g_empty_routine_calls{0};

std::atomic<FileDecodeHook> g_file_decode_hook{nullptr};

bool env_set(const char* name) {
    const char* v = hostos::platform::get_env(name);
    return v != nullptr && v[0] != '\0' && v[0] != '0';
}

// The game's decoder of compressed files: the port's file-decode hook runs in
// its place, then the code section that the source designates, if any, is
// bound at the destination.
void decode_stream_wrapper(uint8_t* rdram, MipsContext* ctx, dirura::GuestFn* decoder) {
    const uint32_t source = static_cast<uint32_t>(ctx->r4);
    const uint32_t dest = static_cast<uint32_t>(ctx->r5);
    const bool table_trace = env_set("QV_TBLTRACE");
    if (table_trace || env_set("QV_LDTRACE")) {
        std::fprintf(stderr, "[LD384] a0=%08X a1=%08X a2=%08X a3=%08X vi=%llu gframe=%llu s=%llu ra=%08X\n", source,
                     dest, static_cast<uint32_t>(ctx->r6), static_cast<uint32_t>(ctx->r7),
                     static_cast<unsigned long long>(hostos::get_vi_count()),
                     static_cast<unsigned long long>(qv::diag::frame_counter.load()),
                     static_cast<unsigned long long>(hostos::get_replay_sample_index()),
                     static_cast<uint32_t>(ctx->r31));
    }
    if (decoder == nullptr) {
        // Nothing is mapped at the address: no decode to run.
    } else if (FileDecodeHook hook = g_file_decode_hook.load()) {
        hook(rdram, ctx, decoder);
    } else {
        decoder(rdram, ctx);
    }
    if (table_trace) {
        const unsigned cursor = dest == 0x801BF1A0u ? dirura::mem_u8(rdram, 0x801CC8C4u) : 255u;
        std::fprintf(stderr, "[LD384] post dst=%08X 0x801CC8C4=%02X\n", dest, cursor);
    }
    load_overlay_by_source(source, static_cast<gpr>(static_cast<int32_t>(dest)));
}

template <uint32_t Address>
void wrapper(uint8_t* rdram, MipsContext* ctx) {
    if constexpr (Address == 0x80001454) {
        // main_loop: the port's frame counter, and a check that the guest stack
        // pointer comes back unchanged.
        const uint64_t frames = qv::diag::frame_counter.fetch_add(1) + 1;
        if (g_framerate) {
            static std::atomic<uint64_t> last{0};
            static std::atomic<double> at{0};
            rate_line("frames", last, at, frames);
        }
        const uint32_t sp_before = static_cast<uint32_t>(ctx->r29);
        call_mapped(Address, rdram, ctx);
        const uint32_t sp_after = static_cast<uint32_t>(ctx->r29);
        if (sp_after != sp_before) {
            if (FILE* f = std::fopen("qv_spchk.log", "a")) {
                std::fprintf(f, "main_loop sp %08X -> %08X (frame %llu)\n", sp_before, sp_after,
                             static_cast<unsigned long long>(frames));
                std::fclose(f);
            }
        }
    } else if constexpr (Address == 0x80001BB0) {
        const uint64_t n = g_empty_routine_calls.fetch_add(1) + 1;
        if (g_framerate) {
            static std::atomic<uint64_t> last{0};
            static std::atomic<double> at{0};
            rate_line("1BB0", last, at, n);
        }
        call_mapped(Address, rdram, ctx);
    } else if constexpr (Address == 0x80003824) {
        decode_stream_wrapper(rdram, ctx, dirura::lookup_mapped(Address));
    } else if constexpr (Address == 0x80004838) {
        // file_load_staged: a completed load of file 57 may carry a module.
        const uint32_t file = static_cast<uint32_t>(ctx->r4);
        const gpr dest = ctx->r5;
        call_mapped(Address, rdram, ctx);
        if (ctx->r2 != 0 && file == 57) load_overlay_by_source(0x69E416, dest);
    } else {
        call_mapped(Address, rdram, ctx);
    }
}

template <const auto& List, size_t... I>
dirura::GuestFn* pick(uint32_t address, std::index_sequence<I...>) {
    dirura::GuestFn* out = nullptr;
    ((List[I] == address ? (out = &wrapper<List[I]>, true) : false) || ...);
    return out;
}

}  // namespace

namespace qv::diag {
std::atomic<uint64_t> frame_counter{0};
}

void set_file_decode_hook(FileDecodeHook hook) { g_file_decode_hook.store(hook); }

dirura::WrapperList wrapper_list_of(uint32_t address) {
    if (contains(kAlways, address)) return dirura::WrapperList::always;
    if (contains(kChainTrace, address)) return dirura::WrapperList::chain_trace;
    if (contains(kTableTrace, address)) return dirura::WrapperList::table_trace;
    return dirura::WrapperList::none;
}

std::vector<dirura::WrapperAddress> wrapper_addresses() {
    std::vector<dirura::WrapperAddress> out;
    for (uint32_t a : kAlways) out.push_back({a, dirura::WrapperList::always});
    for (uint32_t a : kChainTrace) out.push_back({a, dirura::WrapperList::chain_trace});
    for (uint32_t a : kTableTrace) out.push_back({a, dirura::WrapperList::table_trace});
    return out;
}

dirura::GuestFn* address_wrapper(uint32_t address) {
    if (auto* w = pick<kAlways>(address, std::make_index_sequence<kAlways.size()>{})) return w;
    if (auto* w = pick<kChainTrace>(address, std::make_index_sequence<kChainTrace.size()>{})) return w;
    return pick<kTableTrace>(address, std::make_index_sequence<kTableTrace.size()>{});
}
