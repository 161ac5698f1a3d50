// The port's diagnostics over the runtime's: the wrapper lists of the lookup.
#pragma once

#include <cstdint>
#include <vector>

#include "dirura/diag.h"
#include "dirura/runtime_services.h"

// Which list an address belongs to, and the host wrapper for an address (null
// when it has none).
dirura::WrapperList wrapper_list_of(uint32_t address);
// Every membership of an address in a wrapper list (an address may be in several).
std::vector<dirura::WrapperAddress> wrapper_addresses();
dirura::GuestFn* address_wrapper(uint32_t address);
