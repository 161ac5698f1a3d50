// What the layers above the runtime's game layer lend it. The game layer never
// includes or links them: it declares these tables, and the layer that owns
// each service fills its entry at start-up. An empty entry means the runtime
// does without.
//
//   - The port (qv::register_runtime_services, first thing in main, before the
//     first log line): the data folder of the main log, the lookup's address
//     wrappers, the game's memory preparation and the entry crash report.
//   - The runtime's start (dirura::start, over the operating-system layer):
//     the VI count for trace lines, and the PI completion sink (pi.h).
//
// The error path lives here too, so that every layer reports the same way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dirura/context.h"

namespace dirura {

// The wrapper lists of the lookup: an address in the "always" list always gets
// its wrapper; the chain-trace list while QV_CHAINTRACE is set (asked on each
// lookup), the table-trace list when QV_TBLTRACE or QV_LSTTRACE is set.
enum class WrapperList { none, always, chain_trace, table_trace };
struct WrapperAddress {
    uint32_t address;
    WrapperList list;
};

struct PortServices {
    // The folder of the main log "qv.log"; without it the main log is not written.
    std::filesystem::path (*data_folder)() = nullptr;
    // Every membership of an address in a wrapper list, and the host wrapper
    // for an address (null when none of its lists is on).
    std::vector<WrapperAddress> (*wrapper_addresses)() = nullptr;
    GuestFn* (*address_wrapper)(uint32_t address) = nullptr;
    // Prepares guest memory and the diagnostics for the boot segment before the
    // game's entry function runs.
    void (*init_game)(uint8_t* rdram, MipsContext* ctx, gpr entry) = nullptr;
    // Writes the crash report of a host access violation under the game's
    // entry function (the guest address of the fault).
    void (*report_entry_crash)(uint32_t n64_address) = nullptr;
};
PortServices& port_services();

struct OsServices {
    // VI interrupts counted since start (trace lines show it).
    uint64_t (*vi_count)() = nullptr;
};
OsServices& os_services();

// Prints the message and a line feed on the error output, then hands it to
// the error sink when one is set. Does not end the process.
void report_error(const std::string& message);
// Where report_error shows its messages besides the error output (the port's
// message box, through the operating-system layer's error callbacks); null
// for none.
void set_error_sink(void (*show_error_message)(const char* message));

// Prints "Exiting with exit status '%i'. Function %s, at file %s:%i" on the
// error output and ends the process at once (no static destructors).
[[noreturn]] void exit_with_status(int status, const char* function, const char* file, int line);

}  // namespace dirura
