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
