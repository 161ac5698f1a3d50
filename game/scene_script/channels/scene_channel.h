// The records of the scene channels, shared by the whole engine: a channel
// with its twenty entries and its current command, the command as a channel's
// owner executes it, and the timeline step that posts one.
#pragma once

#include <cstdint>

namespace game::scene_script {

// One channel record (504 bytes); the nine are reached through channel_table.
struct SceneChannel {
    static constexpr uint32_t kCount = 9;     // channels 0 to 8
    static constexpr uint32_t kEntries = 20;  // entries per channel
    static constexpr uint32_t kSize = 0x1F8;
    static constexpr uint32_t kIndex = 0x000;       // s32 channel index
    static constexpr uint32_t kFirstEntry = 0x008;  // kEntries entries of SceneChannelEntry::kSize bytes
    static constexpr uint32_t kCommand = 0x1E8;     // u32 current command word
    static constexpr uint32_t kArg1 = 0x1EC;        // u16 argument 1 (the high half of the posted argument word)
    static constexpr uint32_t kArg2 = 0x1F0;        // u32 argument 2

    // Offset of entry k inside the channel record.
    static constexpr uint32_t entry(uint32_t k) { return kFirstEntry + 24 * k; }
};

// One entry of a channel: a scripted actor or task advanced by its callbacks.
struct SceneChannelEntry {
    static constexpr uint32_t kSize = 24;
    static constexpr uint32_t kChannel = 0x00;     // s32 channel index
    static constexpr uint32_t kState = 0x04;       // s32 callback state
    static constexpr uint32_t kSavedState = 0x08;  // s32 state kept while suspended
};

// A command as its channel's owner executes it (12 bytes), and the command words.
struct SceneCommand {
    static constexpr uint32_t kSize = 12;
    static constexpr uint32_t kWord = 0x0;  // u32 command word
    static constexpr uint32_t kArg1 = 0x4;  // u16 argument 1 (+0x6 is copied along)
    static constexpr uint32_t kArg2 = 0x8;  // u32 argument 2

    static constexpr uint32_t kRunScript = 0x10000;     // run the entries' callbacks
    static constexpr uint32_t kSuspendEntry = 0x20000;  // suspend entry (argument 1)
    static constexpr uint32_t kResumeEntry = 0x30000;   // resume entry (argument 1)
    static constexpr uint32_t kIdle = 0x40000;          // what a reset channel holds
    static constexpr uint32_t kFirstHandler = 0x50000;  // and up: entry (word - this) >> 16 of the owner's table
    static constexpr uint32_t kForced = 0x80000000;     // a post that replaces whatever the channel holds
    static constexpr uint32_t kTypeMask = 0x7FFF0000;   // what a forced post leaves of its word
};

// One step of a timeline (24 bytes).
struct SceneTimelineStep {
    static constexpr uint32_t kSize = 24;
    static constexpr uint32_t kDueHigh = 0x00;  // u32 due time in microseconds, high word
    static constexpr uint32_t kDueLow = 0x04;   // u32 low word; bit 31 marks the phase's end step
    static constexpr uint32_t kMask = 0x08;     // u32 channel mask (bits 0 to 8)
    static constexpr uint32_t kWord = 0x0C;     // u32 command word
    static constexpr uint32_t kArg1 = 0x10;     // u16 argument 1 (+0x12 copied along)
    static constexpr uint32_t kArg2 = 0x14;     // u32 argument 2
    static constexpr uint32_t kEndStep = 0x80000000;
};

}  // namespace game::scene_script
