// Message queues in guest memory, and the external messages through which
// host threads reach them.
//
// Guest operations run on guest threads under the run lock. Host threads never
// touch a guest ring: they post with enqueue_external_message,
// send_event_message or send_targeted_message, and guest threads deliver the
// posted messages at their next send, receive or idle wait.
//
// Implemented in messages.cpp (rings, pending map, external queue) and
// message_traces.cpp (the QV_ trace files).
#pragma once

#include <cstddef>
#include <cstdint>

#include "hostos/runtime.h"

namespace hostos {

// GuestMesgQueue fields (guest offsets, 32-bit words).
namespace guest_mq {
inline constexpr uint32_t kRecvList = 0;
inline constexpr uint32_t kSendList = 4;
inline constexpr uint32_t kValidCount = 8;
inline constexpr uint32_t kFirst = 12;
inline constexpr uint32_t kCapacity = 16;
inline constexpr uint32_t kMessages = 20;
}  // namespace guest_mq

inline constexpr int32_t OS_MESG_NOBLOCK = 0;
inline constexpr int32_t OS_MESG_BLOCK = 1;

// One posted message.
struct QueuedMessage {
    uint32_t mq = 0;
    uint32_t msg = 0;
    bool jam = false;
    bool requeue = false;
    uint32_t target = 0;  // 0 = any thread
};

// True for a multiple of 4 within 0x80000000..0x807FFFFF.
bool is_valid_queue_address(uint32_t mq);

// --- Guest operations (0 success, -1 failure) ---
void osCreateMesgQueue(uint8_t* rdram, uint32_t mq, uint32_t msgs, int32_t count);
int32_t osSendMesg(uint8_t* rdram, uint32_t mq, uint32_t msg, int32_t flags);
int32_t jam_message(uint8_t* rdram, uint32_t mq, uint32_t msg, int32_t flags);
int32_t osRecvMesg(uint8_t* rdram, uint32_t mq, uint32_t out, int32_t flags);

// --- Host-side posting (any thread; never blocks) ---
void enqueue_external_message(uint32_t mq, uint32_t msg, bool jam, bool requeue);
void send_event_message(uint32_t mq, uint32_t msg, bool jam, EventKind kind);
// A message only `target` may receive. Completion messages travel this way:
// they are never dropped, whatever the state of the ring.
void send_targeted_message(uint32_t mq, uint32_t msg, bool jam, uint32_t target);

// --- Delivery (guest threads) ---
void dequeue_external_messages();
// Delivers one posted message, waiting with the run lock released: forever
// when timeout_ms < 0, else at most timeout_ms. True when one was delivered.
bool wait_for_external_message(int timeout_ms = -1);
size_t external_queue_size();

// The guest's yield after a send or receive, as QV_NO_MQYIELD / QV_MQYIELD /
// QV_MQYIELD_QUANTUM_MS decide.
bool mq_yield_wanted();

// Empties the external queue and the pending map (tests only).
void reset_messages_for_tests();

}  // namespace hostos
