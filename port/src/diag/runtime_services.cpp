#include "qv/runtime_services.h"

#include "dirura/runtime_services.h"
#include "qv/data_folder.h"
#include "qv/diag/crash.h"
#include "qv/diag/diag.h"
#include "qv/diag/init_game.h"

namespace qv {

void register_runtime_services() {
    auto& services = dirura::port_services();
    services.data_folder = get_data_folder;
    services.wrapper_addresses = wrapper_addresses;
    services.address_wrapper = address_wrapper;
    services.init_game = init_game;
    services.report_entry_crash = report_entry_crash;
}

}  // namespace qv
