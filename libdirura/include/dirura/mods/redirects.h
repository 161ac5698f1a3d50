// Redirection of game functions to mod code, consulted by get_function.
//
// Game functions are never rewritten in memory: a replaced or hooked game
// function is redirected through a table keyed by its host function. The
// lookup consults it after the function map, so whatever guest address the
// function is mapped at (also after its section was reloaded), callers reach
// the redirect target.
#pragma once

#include <atomic>
#include <cstdint>

#include "dirura/context.h"

namespace dirura::mods {

// A plain host function that calls fn(rdram, ctx, value): a code-handle
// trampoline (dirura/mods/code.h) kept until released. Null when the
// trampoline pool is exhausted.
dirura::GuestFn* make_bound_call(void (*fn)(uint8_t*, MipsContext*, uint64_t), uint64_t value);
// Frees a bound call for reuse (null is ignored).
void release_bound_call(dirura::GuestFn* call);

// Calls of host reach target instead. Written only while mods load or unload
// (no guest code runs then), read by every lookup.
void set_function_redirect(dirura::GuestFn* host, dirura::GuestFn* target);
void remove_function_redirect(dirura::GuestFn* host);
// Removes every redirect and every hook wrapper.
void clear_function_redirects();

extern std::atomic<bool> g_function_redirects_active;
dirura::GuestFn* lookup_function_redirect(dirura::GuestFn* host);

// The redirect target of host, or host itself when it has none.
inline dirura::GuestFn* redirected_function(dirura::GuestFn* host) {
    return g_function_redirects_active.load(std::memory_order_relaxed) ? lookup_function_redirect(host) : host;
}

// Whether host is the body of more than one guest function in the game's
// code sections: redirecting it would redirect all of them, so hooks and
// replacements of such a body are refused.
bool host_function_shared(dirura::GuestFn* host);

// Makes host's redirect a wrapper that runs entry_slot (when not SIZE_MAX),
// then the function's current target (its replacement, or host itself), then
// return_slot (when not SIZE_MAX). False when no wrapper is free.
bool install_hook_wrapper(dirura::GuestFn* host, size_t entry_slot, size_t return_slot);

}  // namespace dirura::mods
