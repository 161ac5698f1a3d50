#include "dirura/host_services.h"

#include <cstdio>

#include "hostos/platform/platform.h"

namespace dirura {

HostServices& host_services() {
    static HostServices services;
    return services;
}

}  // namespace dirura

void idle_yield_loop(uint8_t* rdram, MipsContext* ctx) {
    if (auto fn = dirura::host_services().idle_yield_loop) fn(rdram, ctx);
    // The installed loop never returns; without one there is nothing to wait for.
    std::fprintf(stderr, "idle_yield_loop: no thread layer installed\n");
    hostos::platform::immediate_exit(1);
}

void port_frame_yield(uint8_t* rdram, MipsContext* ctx) {
    if (auto fn = dirura::host_services().frame_yield) fn(rdram, ctx);
}
