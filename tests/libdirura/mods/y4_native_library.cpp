// A tiny native mod library for the tests: an API version and one function of
// the guest-function form.
#include <cstdint>

#include "dirura/context.h"

extern "C" {
#ifndef QV_NO_API_VERSION
__attribute__((visibility("default"))) uint32_t dirura_api_version = QV_API_VERSION;
#endif
__attribute__((visibility("default"))) void native_add(uint8_t*, MipsContext* ctx) { ctx->r2 = ctx->r4 + ctx->r5; }
}

#ifdef QV_CODE_LIBRARY
// The variables a code library offers the runtime, and two mod functions:
// function 0 exported as "mod_main", function 1 as "mod_func_1".
#define QV_EXPORT __attribute__((visibility("default")))
extern "C" {
QV_EXPORT void (*imported_funcs[2])(uint8_t*, MipsContext*);
QV_EXPORT void (*reference_symbol_funcs[1])(uint8_t*, MipsContext*);
QV_EXPORT uint32_t base_event_index;
QV_EXPORT void (*dirura_trigger_event)(uint8_t*, MipsContext*, uint32_t);
QV_EXPORT void* get_function;
QV_EXPORT void* cop0_status_write;
QV_EXPORT void* cop0_status_read;
QV_EXPORT void* switch_error;
QV_EXPORT void* do_break;
QV_EXPORT const uint32_t* reference_section_addresses;
#ifndef QV_NO_SECTION_ADDRESSES
QV_EXPORT int32_t section_addresses[2];
#endif
// Calls import 1 and then raises the mod's event 1 with a0 unchanged.
QV_EXPORT void mod_main(uint8_t* rdram, MipsContext* ctx) {
    imported_funcs[1](rdram, ctx);
    dirura_trigger_event(rdram, ctx, base_event_index + 1);
}
QV_EXPORT void mod_func_1(uint8_t*, MipsContext* ctx) {
#ifndef QV_NO_SECTION_ADDRESSES
    ctx->r2 = section_addresses[1];
#endif
}
}
#endif
