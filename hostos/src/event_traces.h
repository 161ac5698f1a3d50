// The event and display-list traces ("qv_evt.log", "qv_dl.log"), written while
// QV_MQLOG_ALL is set (read again for every line).
#pragma once

#include <cstdint>

#include "hostos/rsp.h"

namespace hostos::traces {

void event_line(const char* stage, uint32_t event, uint32_t mq, uint32_t msg);
void dl_line(const char* stage, const OSTask& task);

}  // namespace hostos::traces
