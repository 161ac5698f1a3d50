// The event pairs as the VI Thread delivers them, under the events mutex.
#pragma once

#include <functional>

#include "hostos/events.h"

namespace hostos::events_state {

void with_events_locked(const std::function<void(const EventPair& vi, const EventPair& ai)>& fn);

}  // namespace hostos::events_state
