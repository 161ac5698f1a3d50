// A code mod's loaded code: the handle through which the rest of mod support
// reaches the mod's functions, hands the code the addresses it needs at run
// time and has it resolve its references into the game.
//
// Mod functions run in the MIPS interpreter (dirura/mods/mips.h). Each one is
// reached through a host function of the dirurailed-function form (a
// FunctionHandle) that the function map, hook slots, event callbacks and
// redirects can hold like any game function; calling it interprets the mod
// function with the caller's register context.
//
// ModRecord::code_handle holds a ModCodeHandle (dirura/mods/context.h); the
// handles made here derive from ModCodeOps, which adds the handle's operations
// in their slot order. code_ops() reaches them from the record's pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dirura/context.h"
#include "dirura/mods/context.h"
#include "dirura/mods/errors.h"
#include "dirura/mods/mips.h"

namespace dirura::mods {

struct ModSymbols;

// One host function of the dirurailed-function form; the alternative is always 0.
struct FunctionHandle {
    dirura::GuestFn* func = nullptr;
    uint8_t alternative = 0;
};

// Calls the mod event with that global number (a0..a3 and the context as the
// trigger received them).
using EventTriggerFn = void(uint8_t* rdram, MipsContext* ctx, uint32_t event_index);
// Runs the callbacks of one hook slot.
using HookRunFn = void(uint8_t* rdram, MipsContext* ctx, uint64_t slot);

// The runtime routines a code handle receives. Null members fall back to the
// runtime's own routine of that name (dirura/lookup.h, dirura/memory.h).
struct ModCodeServices {
    uint32_t base_event_index = 0;  // global number of the mod's first event; 0 when regenerated
    EventTriggerFn* dirura_trigger_event = nullptr;
    dirura::GuestFn* (*get_function)(uint32_t vram) = nullptr;
    void (*cop0_status_write)(MipsContext* ctx, gpr value) = nullptr;
    gpr (*cop0_status_read)(MipsContext* ctx) = nullptr;
    void (*switch_error)(const char* func, uint32_t vram, uint32_t jtbl) = nullptr;
    void (*do_break)(uint32_t vram) = nullptr;
    // Current load address of every game code section, by section index
    // (dirura::base_section_addresses() when null).
    const std::vector<uint32_t>* reference_section_addresses = nullptr;
    // Called at the entry of a function with an entry hook and where a
    // function with a return hook returns.
    HookRunFn* run_hook = nullptr;
};

// The operations of a mod's loaded code, in slot order after the destructor.
class ModCodeOps : public ModCodeHandle {
public:
    virtual bool good() = 0;
    virtual uint32_t get_api_version() = 0;
    virtual void set_imported_function(size_t import_index, FunctionHandle handle) = 0;
    virtual CodeModLoadingError populate_reference_symbols(const ModSymbols& context, std::string& error_parameter) = 0;
    virtual uint32_t get_base_event_index() = 0;
    virtual void set_local_section_address(size_t section_index, int32_t address) = 0;
    virtual FunctionHandle get_function_handle(size_t function_index) = 0;
};

// The operations of a record's handle; null for a handle made elsewhere.
inline ModCodeOps* code_ops(ModCodeHandle* handle) { return dynamic_cast<ModCodeOps*>(handle); }

// A host function bound to a fixed 64-bit value: calling entry() with
// (rdram, ctx) calls target(rdram, ctx, value). Used for imports that need
// the importing mod's index and for the unmet-dependency handler. Bindings
// come from a fixed pool of host entries; good() is false when it ran out.
using BoundGuestFn = void(uint8_t* rdram, MipsContext* ctx, uint64_t value);
class Trampoline {
public:
    Trampoline(BoundGuestFn* target, uint64_t value);
    ~Trampoline();
    Trampoline(const Trampoline&) = delete;
    Trampoline& operator=(const Trampoline&) = delete;
    bool good() const { return entry_ != nullptr; }
    dirura::GuestFn* entry() const { return entry_; }

private:
    dirura::GuestFn* entry_ = nullptr;
    size_t slot_ = 0;
};
// The number of bindings the pool holds at once.
size_t trampoline_capacity();

// Hook maps: function index in the context -> hook slot index.
using HookSlotMap = std::unordered_map<size_t, size_t>;

// The code handle over the interpreter (in place of a live compiler): the
// mod's functions are checked instruction by instruction at construction
// ("compiled"); a function with a word outside the interpreter's set stops
// construction there and the handle is not good.
class InterpretedCodeHandle final : public ModCodeOps {
public:
    // context: the parsed symbol file (read only; everything needed is copied).
    // game_section_indices: in regenerated mode, element n names the game
    // section that context section n stands for; regenerated code reads its
    // own sections' addresses from the game's section table.
    InterpretedCodeHandle(const ModSymbols& context, const ModCodeServices& services, HookSlotMap entry_hooks,
                          HookSlotMap return_hooks, std::vector<uint16_t> game_section_indices, bool regenerated);
    ~InterpretedCodeHandle() override;

    bool good() override { return good_; }
    uint32_t get_api_version() override { return 1; }
    void set_imported_function(size_t import_index, FunctionHandle handle) override;
    CodeModLoadingError populate_reference_symbols(const ModSymbols& context, std::string& error_parameter) override;
    uint32_t get_base_event_index() override { return services_.base_event_index; }
    void set_local_section_address(size_t section_index, int32_t address) override;
    FunctionHandle get_function_handle(size_t function_index) override;

    // The number of functions that passed the check (all of them when good).
    size_t compiled_count() const;
    // The first run failure of this handle's code, for reports and tests
    // (a failure at run time also goes to report_error and ends the process
    // unless set_fail_hard(false)).
    MipsRunResult last_failure() const;
    void set_fail_hard(bool fail_hard) { fail_hard_ = fail_hard; }

    // Interprets function n with the given context (what its FunctionHandle does).
    MipsRunResult run(uint8_t* rdram, MipsContext* ctx, size_t function_index);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    ModCodeServices services_;
    bool good_ = false;
    bool fail_hard_ = true;
};

}  // namespace dirura::mods
