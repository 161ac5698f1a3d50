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
// The wrapper of the first list that holds the address and is on (the always
// list, QV_CHAINTRACE asked now, QV_TBLTRACE or QV_LSTTRACE read once); null
// for none. A wrapper calls the function the map holds at its address at the
// moment of the call.
dirura::GuestFn* address_wrapper(uint32_t address);

// The port's body for every call of the game's decoder of compressed files
// (0x80003824): called by that address's wrapper with the guest memory base,
// the register context and the decoder found at the address, in place of a
// plain call of the decoder. Null (the default) calls the decoder itself.
using FileDecodeHook = void (*)(uint8_t* rdram, MipsContext* ctx, dirura::GuestFn* decoder);
void set_file_decode_hook(FileDecodeHook hook);
