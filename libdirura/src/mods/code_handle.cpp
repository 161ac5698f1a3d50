// The interpreted code handle and the pool of bound host entries that lets a
// plain host function stand for one mod function (or one bound call).
#include <array>
#include <atomic>
#include <bit>
#include <cstdio>
#include <mutex>
#include <utility>

#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "dirura/mods/code.h"
#include "dirura/mods/lookups.h"
#include "dirura/mods/symbols.h"
#include "dirura/runtime_services.h"

namespace dirura::mods {

// ---- Bound host entries ----------------------------------------------------

namespace {

constexpr size_t kTrampolineSlots = 4096;

struct TrampolineSlot {
    std::atomic<BoundGuestFn*> target{nullptr};
    std::atomic<uint64_t> value{0};
    bool used = false;  // guarded by pool_mutex
};

std::array<TrampolineSlot, kTrampolineSlots>& slots() {
    static std::array<TrampolineSlot, kTrampolineSlots> table;
    return table;
}

std::mutex& pool_mutex() {
    static std::mutex mutex;
    return mutex;
}

template <size_t N>
void bound_entry(uint8_t* rdram, MipsContext* ctx) {
    TrampolineSlot& slot = slots()[N];
    BoundGuestFn* target = slot.target.load(std::memory_order_acquire);
    if (target != nullptr) target(rdram, ctx, slot.value.load(std::memory_order_relaxed));
}

template <size_t... N>
constexpr std::array<dirura::GuestFn*, sizeof...(N)> make_entries(std::index_sequence<N...>) {
    return {&bound_entry<N>...};
}

constexpr auto kEntries = make_entries(std::make_index_sequence<kTrampolineSlots>{});

}  // namespace

Trampoline::Trampoline(BoundGuestFn* target, uint64_t value) {
    std::lock_guard lock(pool_mutex());
    auto& table = slots();
    for (size_t i = 0; i < kTrampolineSlots; ++i) {
        if (table[i].used) continue;
        table[i].used = true;
        table[i].value.store(value, std::memory_order_relaxed);
        table[i].target.store(target, std::memory_order_release);
        slot_ = i;
        entry_ = kEntries[i];
        return;
    }
}

Trampoline::~Trampoline() {
    if (entry_ == nullptr) return;
    std::lock_guard lock(pool_mutex());
    TrampolineSlot& slot = slots()[slot_];
    slot.target.store(nullptr, std::memory_order_release);
    slot.value.store(0, std::memory_order_relaxed);
    slot.used = false;
}

size_t trampoline_capacity() { return kTrampolineSlots; }

// ---- The interpreted code handle --------------------------------------------

namespace {

// A relocation of one instruction word, as the handle keeps it.
struct WordReloc {
    uint32_t type = 0;
    uint16_t target_section = 0;
    uint32_t target_offset = 0;
    uint32_t symbol_index = 0;
    bool reference = false;
    size_t reference_slot = SIZE_MAX;  // for calls into game functions
};

}  // namespace

struct InterpretedCodeHandle::Impl {
    struct Function {
        uint32_t linked_vram = 0;
        uint16_t section = 0;
        uint32_t section_offset = 0;  // from the section's linked address
        std::vector<uint32_t> words;
        std::unordered_map<size_t, WordReloc> relocs;  // by word index
        std::unique_ptr<Trampoline> entry;
        InterpretedCodeHandle* owner = nullptr;
        size_t index = 0;
    };
    struct ReferenceSymbol {
        uint16_t section_index = 0;
        uint32_t offset = 0;
        dirura::GuestFn* func = nullptr;
    };

    std::vector<Function> functions;
    std::vector<uint32_t> section_vrams;   // linked addresses
    std::vector<int32_t> local_addresses;  // one per section; empty when regenerated
    std::vector<uint16_t> game_section_indices;
    std::vector<ReferenceSymbol> references;
    std::vector<FunctionHandle> imports;
    HookSlotMap entry_hooks;
    HookSlotMap return_hooks;
    bool regenerated = false;
    size_t compiled = 0;
    std::mutex failure_mutex;
    MipsRunResult failure;

    const std::vector<uint32_t>& game_addresses(const ModCodeServices& s) const {
        return s.reference_section_addresses != nullptr ? *s.reference_section_addresses
                                                        : dirura::base_section_addresses();
    }

    // The current address of a section of this code.
    uint32_t local_address(const ModCodeServices& s, size_t section) const {
        if (!regenerated) return section < local_addresses.size() ? static_cast<uint32_t>(local_addresses[section]) : 0;
        const auto& table = game_addresses(s);
        const size_t game = section < game_section_indices.size() ? game_section_indices[section] : SIZE_MAX;
        return game < table.size() ? table[game] : 0;
    }

    // Where a relocation points now.
    uint32_t target_address(const ModCodeServices& s, const WordReloc& r) const {
        if (r.reference) {
            const auto& table = game_addresses(s);
            return (r.target_section < table.size() ? table[r.target_section] : 0) + r.target_offset;
        }
        return local_address(s, r.target_section) + r.target_offset;
    }

    uint32_t run_address(const ModCodeServices& s, const Function& f) const {
        return local_address(s, f.section) + f.section_offset;
    }
};

namespace {

// The interpreter's view of one function of the handle.
class HandleEnvironment final : public MipsEnvironment {
public:
    HandleEnvironment(InterpretedCodeHandle::Impl& impl, const ModCodeServices& services,
                      const InterpretedCodeHandle::Impl::Function& function)
        : impl_(impl), s_(services), f_(function) {}

    uint32_t fixup(size_t index, uint32_t word) override {
        auto it = f_.relocs.find(index);
        if (it == f_.relocs.end()) return word;
        const WordReloc& r = it->second;
        if (r.target_section == kSectionImport || r.target_section == kSectionEvent) return word;
        const uint32_t t = impl_.target_address(s_, r);
        switch (r.type) {
            case kRelocMipsHi16: return (word & 0xFFFF0000u) | (((t + 0x8000u) >> 16) & 0xFFFFu);
            case kRelocMipsLo16: return (word & 0xFFFF0000u) | (t & 0xFFFFu);
            case kRelocMips26: return (word & 0xFC000000u) | ((t >> 2) & 0x3FFFFFFu);
            default: return word;
        }
    }

    bool call(uint8_t* rdram, MipsContext* ctx, size_t index, uint32_t target) override {
        auto it = f_.relocs.find(index);
        if (it != f_.relocs.end() && it->second.type == kRelocMips26) {
            const WordReloc& r = it->second;
            if (r.target_section == kSectionImport) {
                if (r.symbol_index >= impl_.imports.size() || impl_.imports[r.symbol_index].func == nullptr) {
                    return false;
                }
                impl_.imports[r.symbol_index].func(rdram, ctx);
                return true;
            }
            if (r.target_section == kSectionEvent) {
                if (s_.dirura_trigger_event == nullptr) return false;
                s_.dirura_trigger_event(rdram, ctx, s_.base_event_index + r.symbol_index);
                return true;
            }
            if (r.reference && r.reference_slot < impl_.references.size() &&
                impl_.references[r.reference_slot].func != nullptr) {
                impl_.references[r.reference_slot].func(rdram, ctx);
                return true;
            }
        }
        dirura::GuestFn* fn = s_.get_function != nullptr ? s_.get_function(target) : get_function(target);
        if (fn == nullptr) return false;
        fn(rdram, ctx);
        return true;
    }

    gpr cop0_read(MipsContext* ctx, unsigned reg) override {
        if (reg == 12 && s_.cop0_status_read != nullptr) return s_.cop0_status_read(ctx);
        return MipsEnvironment::cop0_read(ctx, reg);
    }
    void cop0_write(MipsContext* ctx, unsigned reg, gpr value) override {
        if (reg == 12 && s_.cop0_status_write != nullptr) return s_.cop0_status_write(ctx, value);
        MipsEnvironment::cop0_write(ctx, reg, value);
    }
    void on_break(uint32_t address) override {
        if (s_.do_break != nullptr) return s_.do_break(address);
        MipsEnvironment::on_break(address);
    }

private:
    InterpretedCodeHandle::Impl& impl_;
    const ModCodeServices& s_;
    const InterpretedCodeHandle::Impl::Function& f_;
};

uint32_t word_value(uint32_t raw) {
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(raw);
    return raw;
}

void run_bound_function(uint8_t* rdram, MipsContext* ctx, uint64_t value) {
    auto* f = reinterpret_cast<InterpretedCodeHandle::Impl::Function*>(static_cast<uintptr_t>(value));
    f->owner->run(rdram, ctx, f->index);
}

}  // namespace

InterpretedCodeHandle::InterpretedCodeHandle(const ModSymbols& context, const ModCodeServices& services,
                                             HookSlotMap entry_hooks, HookSlotMap return_hooks,
                                             std::vector<uint16_t> game_section_indices, bool regenerated)
    : impl_(std::make_unique<Impl>()), services_(services) {
    Impl& m = *impl_;
    m.regenerated = regenerated;
    m.entry_hooks = std::move(entry_hooks);
    m.return_hooks = std::move(return_hooks);
    m.game_section_indices = std::move(game_section_indices);
    for (const auto& section : context.sections) m.section_vrams.push_back(section.vram);
    if (!regenerated) m.local_addresses.assign(context.sections.size(), 0);
    m.imports.resize(context.imports.size());

    // Reference symbols: game functions the code calls, each (section, offset) once.
    std::map<std::pair<uint16_t, uint32_t>, size_t> reference_index;

    m.functions.resize(context.functions.size());
    for (size_t i = 0; i < context.functions.size(); ++i) {
        const ModSymbolFunction& src = context.functions[i];
        Impl::Function& f = m.functions[i];
        f.owner = this;
        f.index = i;
        f.linked_vram = src.vram;
        f.section = src.section_index;
        // The symbol set keeps each word's bytes as stored (big-endian); the
        // interpreter takes instruction values.
        f.words.reserve(src.words.size());
        for (uint32_t raw : src.words) f.words.push_back(word_value(raw));
        const uint32_t section_vram =
            src.section_index < m.section_vrams.size() ? m.section_vrams[src.section_index] : 0;
        f.section_offset = src.vram - section_vram;
        if (src.section_index >= context.sections.size()) continue;
        for (const ModSymbolReloc& r : context.sections[src.section_index].relocs) {
            if (r.address < src.vram || r.address >= src.vram + 4 * src.words.size()) continue;
            WordReloc w{r.type & 0xFF, r.target_section, r.target_offset, r.symbol_index, r.reference_symbol};
            const bool game_call = r.reference_symbol && w.type == kRelocMips26 && r.target_section != kSectionImport &&
                                   r.target_section != kSectionEvent;
            if (game_call) {
                const auto key = std::make_pair(r.target_section, r.target_offset);
                auto [it, added] = reference_index.emplace(key, m.references.size());
                if (added) m.references.push_back({r.target_section, r.target_offset, nullptr});
                w.reference_slot = it->second;
            }
            f.relocs[(r.address - src.vram) / 4] = w;
        }
    }

    // "Compile": every word of every function must be one the interpreter
    // runs; the first function that fails stops the pass.
    for (Impl::Function& f : m.functions) {
        const MipsCode code{f.linked_vram, f.words.data(), f.words.size()};
        const size_t bad = first_unknown_word(code);
        if (bad != code.count) {
            std::fprintf(stderr, "Mod function at 0x%08X: unknown MIPS instruction 0x%08X at 0x%08X\n", f.linked_vram,
                         f.words[bad], f.linked_vram + static_cast<uint32_t>(4 * bad));
            return;
        }
        f.entry = std::make_unique<Trampoline>(&run_bound_function, reinterpret_cast<uintptr_t>(&f));
        if (!f.entry->good()) {
            std::fprintf(stderr, "Mod function at 0x%08X: no host entry left for it\n", f.linked_vram);
            f.entry.reset();
            return;
        }
        ++m.compiled;
    }
    good_ = true;
}

InterpretedCodeHandle::~InterpretedCodeHandle() = default;

void InterpretedCodeHandle::set_imported_function(size_t import_index, FunctionHandle handle) {
    if (import_index < impl_->imports.size()) impl_->imports[import_index] = handle;
}

CodeModLoadingError InterpretedCodeHandle::populate_reference_symbols(const ModSymbols&, std::string& error_parameter) {
    for (auto& ref : impl_->references) {
        ref.func = get_function_by_section_index(ref.section_index, ref.offset);
        if (ref.func == nullptr) {
            char text[64];
            std::snprintf(text, sizeof text, "section: %x func offset: 0x%x", ref.section_index, ref.offset);
            error_parameter = text;
            return CodeModLoadingError::ReferenceSymbolMissing;
        }
    }
    return CodeModLoadingError::Good;
}

void InterpretedCodeHandle::set_local_section_address(size_t section_index, int32_t address) {
    if (section_index < impl_->local_addresses.size()) impl_->local_addresses[section_index] = address;
}

FunctionHandle InterpretedCodeHandle::get_function_handle(size_t function_index) {
    if (function_index >= impl_->functions.size() || !impl_->functions[function_index].entry) return {};
    return {impl_->functions[function_index].entry->entry(), 0};
}

size_t InterpretedCodeHandle::compiled_count() const { return impl_->compiled; }

MipsRunResult InterpretedCodeHandle::last_failure() const {
    std::lock_guard lock(impl_->failure_mutex);
    return impl_->failure;
}

MipsRunResult InterpretedCodeHandle::run(uint8_t* rdram, MipsContext* ctx, size_t function_index) {
    Impl& m = *impl_;
    if (function_index >= m.functions.size()) return {MipsStop::NoCallee, 0, 0};
    const Impl::Function& f = m.functions[function_index];
    if (services_.run_hook != nullptr) {
        if (auto it = m.entry_hooks.find(function_index); it != m.entry_hooks.end()) {
            services_.run_hook(rdram, ctx, it->second);
        }
    }
    HandleEnvironment env(m, services_, f);
    const MipsCode code{m.run_address(services_, f), f.words.data(), f.words.size()};
    const MipsRunResult result = run_mips(rdram, ctx, code, env);
    if (!result.ok()) {
        {
            std::lock_guard lock(m.failure_mutex);
            if (m.failure.ok()) m.failure = result;
        }
        if (fail_hard_) {
            dirura::report_error(describe_mips_stop(result));
            dirura::exit_with_status(1, __func__, __FILE__, __LINE__);
        }
        return result;
    }
    if (services_.run_hook != nullptr) {
        if (auto it = m.return_hooks.find(function_index); it != m.return_hooks.end()) {
            services_.run_hook(rdram, ctx, it->second);
        }
    }
    return result;
}

}  // namespace dirura::mods
