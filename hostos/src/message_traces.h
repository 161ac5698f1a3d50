// Trace files of the message queues, each off unless its QV_ switch is set.
#pragma once

#include <cstdint>

namespace hostos::traces {

// "qv_mq_all.log" (QV_MQLOG_ALL, optionally restricted by QV_MQLOG_MQ).
void queue_event(uint8_t* rdram, const char* event, uint32_t mq, uint32_t msg, int extra);
// "qv_mq.log" for the scheduler's queue 0x8005C268 (QV_DIAG).
void watched_queue(uint8_t* rdram, const char* event, uint32_t mq, uint32_t msg, int extra);
// "qv_wait.log" (QV_WAITLOG): the start and end of a blocking receive.
void wait_begin(uint32_t mq);
void wait_end(uint8_t* rdram, uint32_t mq, uint32_t msg);
// "qv_wait.log" (QV_WAITLOG): a send to a watched queue.
void wait_send(uint8_t* rdram, uint32_t mq, uint32_t msg);
// "[GATE2]" lines for the two gate queues (QV_GATELOG, read at every use).
void gate(uint8_t* rdram, const char* event, uint32_t mq, uint32_t msg);
// "qv_ring2_%d.log" (QV_DIAG): call-ring dumps when a game-stack thread blocks
// receiving on the command queue (its 3rd to 8th time).
void command_queue_block(uint32_t mq);
// Per-message taps of received messages ("qv_cmds.log", "[R560]").
void received(uint32_t mq, uint32_t msg);

}  // namespace hostos::traces
