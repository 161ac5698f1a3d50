// What the driver's and the drawing's sources share.
#pragma once

#include "qv/menu_driver.h"

namespace qv {

// The services handed over with set_menu_driver_services.
const MenuDriverServices& services();
// Forgets the drawing's state (part of reset_menu_driver_for_tests).
void reset_menu_draw_for_tests();

}  // namespace qv
