// Redirects of game functions, the bound calls that carry a value into a plain
// host function, hook wrappers, and the planning of hooked functions.
#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "dirura/mods/code.h"
#include "dirura/mods/hooks.h"
#include "dirura/mods/redirects.h"

namespace dirura::mods {

std::atomic<bool> g_function_redirects_active{false};

namespace {

// ---- Bound calls: the code handles' trampolines, owned here by entry ----

struct BoundCalls {
    std::mutex mutex;
    std::unordered_map<dirura::GuestFn*, std::unique_ptr<Trampoline>> owned;
};

BoundCalls& bound_calls() {
    static BoundCalls pool;
    return pool;
}

// ---- Redirect table and hook wrappers ----

struct HookWrapper {
    dirura::GuestFn* inner = nullptr;  // the replacement, or the game function itself
    size_t entry_slot = SIZE_MAX;
    size_t return_slot = SIZE_MAX;
    dirura::GuestFn* thunk = nullptr;
};

struct Redirects {
    std::unordered_map<dirura::GuestFn*, dirura::GuestFn*> targets;
    std::deque<HookWrapper> wrappers;  // stable addresses; indexed by bound value
};

Redirects& redirects() {
    static Redirects r;
    return r;
}

void run_hook_wrapper(uint8_t* rdram, MipsContext* ctx, uint64_t index) {
    const HookWrapper& w = redirects().wrappers[index];
    if (w.entry_slot != SIZE_MAX) run_hook(rdram, ctx, w.entry_slot);
    w.inner(rdram, ctx);
    if (w.return_slot != SIZE_MAX) run_hook(rdram, ctx, w.return_slot);
}

std::string location_text(uint32_t rom, uint32_t vram) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "section: 0x%x func: 0x%08x", rom, vram);
    return buf;
}

ModLoadError planning_error(CodeModLoadingError error, const HookTarget& t) {
    return {"", ModLoadingError::CodeLoadFailed,
            code_mod_loading_error_text(error) + ":" + location_text(t.section_rom, t.function_vram)};
}

// The section and function walk shared by both planners.
struct SectionAccess {
    uint32_t (*ram)(uint16_t);
    SectionRelocations (*relocations)(uint16_t);
    bool (*entry)(uint16_t, uint32_t, SectionFunction&);
    bool patch_sections;
};

std::vector<ModLoadError> plan(const std::vector<PendingHook>& hooks, const std::map<uint32_t, size_t>& by_rom,
                               const std::unordered_map<dirura::GuestFn*, BasePatchRef>* base_patched,
                               const SectionAccess& access, RegenerationPlan& out) {
    bool have_section = false;
    uint32_t section_rom = 0;
    uint32_t section_ram = 0;
    SectionRelocations relocs{};
    size_t scan = 0;
    bool have_function = false;
    uint32_t function_vram = 0;
    bool function_patched = false;
    BasePatchRef patch_ref{};

    for (const PendingHook& hook : hooks) {
        const HookTarget& t = hook.target;
        if (!have_section || t.section_rom != section_rom) {
            auto it = by_rom.find(t.section_rom);
            if (it == by_rom.end()) return {planning_error(CodeModLoadingError::HookedFunctionMissing, t)};
            const auto index = static_cast<uint16_t>(it->second);
            section_rom = t.section_rom;
            section_ram = access.ram(index);
            relocs = access.relocations(index);
            scan = 0;
            have_section = true;
            have_function = false;
            out.sections.push_back({section_rom, section_ram, index, out.functions.size(), out.relocations.size(),
                                    !access.patch_sections && relocs.count > 0});
        }
        if (!have_function || t.function_vram != function_vram) {
            const uint32_t offset = t.function_vram - section_ram;
            SectionFunction entry{};
            if (!access.entry(out.sections.back().section_index, offset, entry) || !entry.func) {
                return {planning_error(CodeModLoadingError::HookedFunctionMissing, t)};
            }
            // A body shared by several guest functions cannot be redirected for one of them.
            if (entry.size == 0 || (!access.patch_sections && host_function_shared(entry.func))) {
                return {planning_error(CodeModLoadingError::FunctionNotHookable, t)};
            }
            have_function = true;
            function_vram = t.function_vram;
            function_patched = false;
            if (base_patched) {
                auto p = base_patched->find(entry.func);
                if (p != base_patched->end()) {
                    function_patched = true;
                    patch_ref = p->second;
                }
            }
            if (!function_patched) {
                out.functions.push_back({offset, entry.size});
                out.host_entries.push_back(entry.func);
                const uint64_t end = uint64_t{offset} + entry.size;
                while (scan < relocs.count && relocs.entries[scan].offset < offset) scan++;
                while (scan < relocs.count && relocs.entries[scan].offset < end) {
                    const SectionRelocation& r = relocs.entries[scan++];
                    out.relocations.push_back({r.offset, r.target_section, r.target_offset, r.type});
                }
            }
        }
        if (function_patched) {
            out.patched_hooks.push_back({patch_ref, hook});
        } else if (t.at_return) {
            out.return_hooks[out.functions.size() - 1] = hook.slot;
        } else {
            out.entry_hooks[out.functions.size() - 1] = hook.slot;
        }
    }
    return {};
}

}  // namespace

bool host_function_shared(dirura::GuestFn* host) {
    const dirura::SectionTable table = dirura::code_sections();
    size_t uses = 0;
    for (size_t s = 0; s < table.count; s++) {
        const CodeSection& section = table.sections[s];
        for (size_t f = 0; f < section.num_funcs; f++) {
            // Entries at one offset (aliases of one guest function) count once.
            if (section.funcs[f].func == host && (f == 0 || section.funcs[f - 1].offset != section.funcs[f].offset) &&
                ++uses > 1) {
                return true;
            }
        }
    }
    return false;
}

dirura::GuestFn* make_bound_call(void (*fn)(uint8_t*, MipsContext*, uint64_t), uint64_t value) {
    auto trampoline = std::make_unique<Trampoline>(fn, value);
    if (!trampoline->good()) return nullptr;
    dirura::GuestFn* entry = trampoline->entry();
    auto& pool = bound_calls();
    std::lock_guard lock(pool.mutex);
    pool.owned[entry] = std::move(trampoline);
    return entry;
}

void release_bound_call(dirura::GuestFn* call) {
    if (!call) return;
    auto& pool = bound_calls();
    std::lock_guard lock(pool.mutex);
    pool.owned.erase(call);
}

void set_function_redirect(dirura::GuestFn* host, dirura::GuestFn* target) {
    redirects().targets[host] = target;
    g_function_redirects_active.store(true, std::memory_order_release);
}

void remove_function_redirect(dirura::GuestFn* host) {
    auto& r = redirects();
    r.targets.erase(host);
    if (r.targets.empty()) g_function_redirects_active.store(false, std::memory_order_release);
}

dirura::GuestFn* lookup_function_redirect(dirura::GuestFn* host) {
    const auto& targets = redirects().targets;
    auto it = targets.find(host);
    return it == targets.end() ? host : it->second;
}

void clear_function_redirects() {
    auto& r = redirects();
    g_function_redirects_active.store(false, std::memory_order_release);
    r.targets.clear();
    for (const HookWrapper& w : r.wrappers) release_bound_call(w.thunk);
    r.wrappers.clear();
}

bool install_hook_wrapper(dirura::GuestFn* host, size_t entry_slot, size_t return_slot) {
    auto& r = redirects();
    const size_t index = r.wrappers.size();
    dirura::GuestFn* thunk = make_bound_call(run_hook_wrapper, index);
    if (!thunk) return false;
    r.wrappers.push_back({lookup_function_redirect(host), entry_slot, return_slot, thunk});
    set_function_redirect(host, thunk);
    return true;
}

std::vector<ModLoadError> plan_hook_regeneration(
    const std::vector<PendingHook>& hooks, const std::map<uint32_t, size_t>& sections_by_rom,
    const std::unordered_map<dirura::GuestFn*, BasePatchRef>& base_patched_functions, RegenerationPlan& plan_out) {
    const SectionAccess access{get_section_ram, get_section_relocations, get_section_function_entry, false};
    return plan(hooks, sections_by_rom, &base_patched_functions, access, plan_out);
}

std::vector<ModLoadError> plan_patch_hook_regeneration(const std::vector<PendingHook>& hooks,
                                                       const std::map<uint32_t, size_t>& patch_sections_by_rom,
                                                       RegenerationPlan& plan_out) {
    const SectionAccess access{get_patch_section_ram, get_patch_section_relocations, get_patch_section_function_entry,
                               true};
    return plan(hooks, patch_sections_by_rom, nullptr, access, plan_out);
}

bool apply_regeneration(const RegenerationPlan& p) {
    for (size_t i = 0; i < p.host_entries.size(); i++) {
        auto e = p.entry_hooks.find(i);
        auto r = p.return_hooks.find(i);
        if (!install_hook_wrapper(p.host_entries[i], e == p.entry_hooks.end() ? SIZE_MAX : e->second,
                                  r == p.return_hooks.end() ? SIZE_MAX : r->second)) {
            return false;
        }
    }
    return true;
}

std::vector<ModLoadError> regenerate_hooked_functions(
    ModContext&, const std::vector<PendingHook>& hooks, const std::map<uint32_t, size_t>& sections_by_rom,
    const std::unordered_map<dirura::GuestFn*, BasePatchRef>& base_patched_functions) {
    const ModLoadError no_wrapper{"", ModLoadingError::CodeLoadFailed,
                                  code_mod_loading_error_text(CodeModLoadingError::InternalError)};
    RegenerationPlan game_plan;
    if (auto errors = plan_hook_regeneration(hooks, sections_by_rom, base_patched_functions, game_plan);
        !errors.empty()) {
        return errors;
    }
    if (!game_plan.patched_hooks.empty()) {
        // Hooks on functions the project's patches replaced move onto the
        // patch functions, planned over the patch sections.
        std::vector<PendingHook> patch_hooks;
        for (const PatchedHook& ph : game_plan.patched_hooks) {
            PendingHook moved = ph.hook;
            moved.target.section_rom = get_patch_section_rom(static_cast<uint16_t>(ph.patch.patch_section_index));
            const SectionFunction* f = get_patch_section_function(static_cast<uint16_t>(ph.patch.patch_section_index),
                                                                  ph.patch.function_index);
            const uint32_t ram = get_patch_section_ram(static_cast<uint16_t>(ph.patch.patch_section_index));
            moved.target.function_vram = f ? ram + f->offset : 0;
            patch_hooks.push_back(moved);
        }
        std::stable_sort(patch_hooks.begin(), patch_hooks.end(), [](const PendingHook& a, const PendingHook& b) {
            return std::pair(a.target.section_rom, a.target.function_vram) <
                   std::pair(b.target.section_rom, b.target.function_vram);
        });
        RegenerationPlan patch_plan;
        if (auto errors = plan_patch_hook_regeneration(patch_hooks, get_patch_sections_by_rom(), patch_plan);
            !errors.empty()) {
            return errors;
        }
        if (!apply_regeneration(game_plan) || !apply_regeneration(patch_plan)) return {no_wrapper};
        return {};
    }
    if (!apply_regeneration(game_plan)) return {no_wrapper};
    return {};
}

}  // namespace dirura::mods
