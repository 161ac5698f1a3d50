#include "testkit/guest.h"

#include <array>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "dirura/lookup.h"
#include "dirura/thread_context.h"
#include "game/kit.h"
#include "game/registration.h"
#include "testkit/registered.h"

namespace testkit {

GuestMemory::GuestMemory() : rdram_(dirura::allocate_guest_memory()) {
    if (!rdram_) throw std::runtime_error("cannot allocate guest memory");
}

GuestMemory::~GuestMemory() { dirura::release_guest_memory(rdram_); }

void Fake::invoke(uint8_t* rdram, MipsContext* ctx) {
    FakeCall c{};
    c.vram = vram_;
    for (int i = 0; i < 4; i++) c.a[i] = static_cast<uint32_t>(ctx->gprs()[4 + i]);
    c.f12 = ctx->f12.fl;
    c.f14 = ctx->f14.fl;
    c.d12 = ctx->f12.d;
    c.d14 = ctx->f14.d;
    c.sp = static_cast<uint32_t>(ctx->r29);
    for (unsigned i = 0; i < stack_words_; i++) c.stack.push_back(dirura::mem_u32(rdram, c.sp + 16 + 4 * i));
    calls_.push_back(std::move(c));
    if (log_) log_->push_back(vram_);
    if (body_) {
        body_(rdram, ctx);
        return;
    }
    ctx->r2 = sext32(v0_);
    if (has_f0_) ctx->f0.fl = f0_;
}

namespace {
// Overrides must be plain host functions, so each fake gets one of a fixed set
// of thunks that forwards to its slot.
constexpr size_t kMaxFakes = 256;
std::array<Fake*, kMaxFakes> g_slots{};

template <size_t I>
void thunk(uint8_t* rdram, MipsContext* ctx) {
    if (g_slots[I]) g_slots[I]->invoke(rdram, ctx);
}

template <size_t... I>
constexpr std::array<dirura::GuestFn*, kMaxFakes> make_thunks(std::index_sequence<I...>) {
    return {&thunk<I>...};
}
constexpr auto kThunks = make_thunks(std::make_index_sequence<kMaxFakes>{});
}  // namespace

Snapshot::Snapshot(const uint8_t* rdram) : Snapshot(rdram, {{0x80000000u, 0x81000000u}}) {}

Snapshot::Snapshot(const uint8_t* rdram, const std::vector<std::pair<uint32_t, uint32_t>>& ranges) {
    for (const auto& [begin, end] : ranges) {
        const uint32_t offset = begin - 0x80000000u;
        ranges_.push_back({offset, std::vector<uint8_t>(rdram + offset, rdram + offset + (end - begin))});
    }
}

std::vector<uint32_t> Snapshot::changed_outside(const uint8_t* rdram,
                                                std::vector<std::pair<uint32_t, uint32_t>> allowed) const {
    std::vector<uint32_t> out;
    for (const auto& range : ranges_) {
        const uint8_t* now = rdram + range.offset;
        const auto& bytes = range.bytes;
        for (size_t off = 0; off < bytes.size(); off += 8) {
            const size_t n = std::min<size_t>(8, bytes.size() - off);
            if (std::memcmp(&bytes[off], now + off, n) == 0) continue;
            for (size_t i = off; i < off + n; i++) {
                if (bytes[i] == now[i]) continue;
                // Host offset to guest address of the byte (bytes are stored at a ^ 3).
                const uint32_t addr = 0x80000000u + ((range.offset + static_cast<uint32_t>(i)) ^ 3u);
                bool ok = false;
                for (auto& [b, e] : allowed) ok = ok || (addr >= b && addr < e);
                if (!ok) out.push_back(addr);
            }
        }
    }
    return out;
}

void GameTest::SetUp() {
    mem_ = std::make_unique<GuestMemory>();
    dirura::reset_lookup_for_tests();
    ctx_.reset();
    ctx_.r29 = sext32(kStackTop);
    g_slots.fill(nullptr);
    dirura::current_context() = &ctx_;
}

void GameTest::TearDown() {
    dirura::current_context() = nullptr;
    g_slots.fill(nullptr);
    dirura::reset_lookup_for_tests();
    fakes_.clear();
    mem_.reset();
}

void GameTest::put_bytes(uint32_t addr, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) put8(addr++, b);
}

void GameTest::put_bytes(uint32_t addr, const std::vector<uint8_t>& bytes) {
    dirura::copy_to_guest(rdram(), addr, bytes.data(), bytes.size());
}

std::vector<uint8_t> GameTest::get_bytes(uint32_t addr, size_t n) const {
    std::vector<uint8_t> out(n);
    dirura::copy_from_guest(rdram(), addr, out.data(), n);
    return out;
}

Fake& GameTest::fake(uint32_t vram) {
    if (fakes_.size() >= kMaxFakes) throw std::runtime_error("too many fakes");
    auto f = std::make_unique<Fake>();
    f->vram_ = vram;
    f->log_ = &call_log_;
    const size_t slot = fakes_.size();
    g_slots[slot] = f.get();
    register_function_override(vram, kThunks[slot]);
    fakes_.push_back(std::move(f));
    return *fakes_.back();
}

void GameTest::run(dirura::GuestFn* fn) {
    const gpr sp = ctx_.r29;
    fn(rdram(), &ctx_);
    EXPECT_EQ(ctx_.r29, sp) << "sp not restored";
}

void GameTest::run_at(uint32_t vram) { run(get_function(vram)); }

void GameTest::load_registered_functions() {
    for (const auto& section : game::kAllSections) install_registered_functions(section);
}

uint32_t GameTest::call(uint32_t vram, std::initializer_list<uint32_t> a) {
    game::GuestCall c(rdram(), ctx());
    unsigned i = 0;
    for (uint32_t v : a) c.a(i++, v);
    return c.call(vram).v0();
}

void GameTest::args(std::initializer_list<uint32_t> a) {
    unsigned i = 0;
    for (uint32_t v : a) {
        if (i < 4) {
            ctx_.gprs()[4 + i] = sext32(v);
        } else {
            put32(static_cast<uint32_t>(ctx_.r29) + 4 * i, v);
        }
        i++;
    }
}

void GameTest::expect_only_changed(const Snapshot& before, std::vector<std::pair<uint32_t, uint32_t>> allowed) {
    allowed.push_back({kStackTop - kStackSize, kStackTop + 0x100});
    const auto changed = before.changed_outside(rdram(), allowed);
    if (!changed.empty()) {
        std::string list;
        for (size_t i = 0; i < changed.size() && i < 16; i++) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%08X ", changed[i]);
            list += buf;
        }
        ADD_FAILURE() << changed.size() << " stray byte(s) written, first at: " << list;
    }
}

}  // namespace testkit
