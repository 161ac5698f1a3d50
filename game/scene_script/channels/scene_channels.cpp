// The nine scene channels and their commands. A channel holds the states of
// its twenty entries and one current command; posts replace the command only
// by raising its word (or when forced), and the channel's owner executes the
// current command once every frame: run the entries' callbacks, suspend or
// resume one entry, idle, or call one function of the owner's handler table.
// The scene library's owners of channels 2 and 3 reset their channel when
// they are created and can be sent back to wait for the engine.
#include "game/kit.h"
#include "scene_script/channels/scene_channel.h"
#include "sym/boot.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"

namespace game::scene_script {

namespace scene_channels_detail {

// Only channels 0 to 8 exist: any other index is refused instead of reading
// the words beside the channel table as a channel record.
bool channel_valid(uint32_t c) { return c < SceneChannel::kCount; }

uint32_t channel_record(const Guest& g, uint32_t c) { return g.u32(sym::scene_script::channel_table + 4 * c); }

// Sends a channel owner back to its waiting handler. The owner is known only
// once it has run its commands; before that there is nothing to send.
void owner_rewind(uint8_t* rdram, MipsContext* ctx, uint32_t owner_process, uint32_t wait) {
    const uint32_t process = Guest(rdram, ctx).u32(owner_process);
    if (process == 0) return;
    call(rdram, ctx, sym::process_goto, process, wait);
}

}  // namespace scene_channels_detail

// (channel, destination): copies the channel's whole record, word by word in
// address order; 0 for an index outside 0 to 8, with nothing written.
void scene_channel_copy(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t c = g.a0();
    const uint32_t dst = g.a1();
    if (!scene_channels_detail::channel_valid(c)) {
        g.ret(0);
        return;
    }
    const uint32_t rec = scene_channels_detail::channel_record(g, c);
    for (uint32_t off = 0; off < SceneChannel::kSize; off += 4) g.w32(dst + off, g.u32(rec + off));
    g.ret(1);
}

// (channel, pointer address): stores the channel's record there; 0 for an
// index outside 0 to 8, with nothing written.
void scene_channel_lookup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t c = g.a0();
    if (!scene_channels_detail::channel_valid(c)) {
        g.ret(0);
        return;
    }
    g.w32(g.a1(), scene_channels_detail::channel_record(g, c));
    g.ret(1);
}

// (channel): the channel's record; 0 for an index outside 0 to 8.
void scene_channel_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t c = g.a0();
    g.ret(scene_channels_detail::channel_valid(c) ? scene_channels_detail::channel_record(g, c) : 0);
}

// (channel): every entry back to state 0 in this channel, and the channel
// idle. The entries' other words and the record's unused words stay.
void scene_channel_reset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t c = g.a0();
    if (!scene_channels_detail::channel_valid(c)) {
        g.ret(0);
        return;
    }
    const uint32_t rec = scene_channels_detail::channel_record(g, c);
    g.w32(rec + SceneChannel::kIndex, c);
    for (uint32_t k = 0; k < SceneChannel::kEntries; k++) {
        const uint32_t e = rec + SceneChannel::entry(k);
        g.w32(e + SceneChannelEntry::kChannel, c);
        g.w32(e + SceneChannelEntry::kState, 0);
        g.w32(e + SceneChannelEntry::kSavedState, 0);
    }
    g.w32(rec + SceneChannel::kCommand, SceneCommand::kIdle);
    g.w16(rec + SceneChannel::kArg1, 0);
    g.w32(rec + SceneChannel::kArg2, 0);
    g.ret(1);
}

// (channel, command word, argument word, argument 2): the command word is the
// channel's priority. A forced word (bit 31) always replaces the current
// command and is stored as its type alone; a plain word is taken only when it
// is above the current word. The argument word is stored whole; its high half
// is argument 1. 1 when taken, 0 when refused (and for an index outside 0 to 8).
void scene_channel_post_command(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t c = g.a0();
    const uint32_t word = g.a1();
    const uint32_t arg = g.a2();
    const uint32_t arg2 = g.a3();
    if (!scene_channels_detail::channel_valid(c)) {
        g.ret(0);
        return;
    }
    const uint32_t rec = scene_channels_detail::channel_record(g, c);
    const bool forced = (word & SceneCommand::kForced) != 0;
    if (!forced && g.u32(rec + SceneChannel::kCommand) >= word) {
        g.ret(0);
        return;
    }
    g.w32(rec + SceneChannel::kCommand, word);
    g.w32(rec + SceneChannel::kArg1, arg);
    g.w32(rec + SceneChannel::kArg2, arg2);
    if (forced) g.w32(rec + SceneChannel::kCommand, word & SceneCommand::kTypeMask);
    g.ret(1);
}

// (handler table, channel, command buffer): executes the channel's current
// command, which stays current. Types 1 to 4 call the engine's action with
// (channel, buffer); types 5 and up call entry (word - 0x50000) >> 16 of the
// handler table with (argument 1, argument 2). 1 when a function was called,
// 0 for a word that names none (and for an index outside 0 to 8).
void scene_command_run(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t table = g.a0();
    const uint32_t c = g.a1();
    const uint32_t buf = g.a2();
    if (call(rdram, ctx, sym::scene_script::scene_channel_fetch_command, c, buf) == 0) {
        g.ret(0);
        return;
    }
    const uint32_t word = g.u32(buf + SceneCommand::kWord);
    if (word < SceneCommand::kFirstHandler) {
        uint32_t action = 0;
        switch (word) {
            case SceneCommand::kRunScript: action = sym::scene_script::scene_script_run; break;
            case SceneCommand::kSuspendEntry: action = sym::scene_script::scene_command_suspend_entry; break;
            case SceneCommand::kResumeEntry: action = sym::scene_script::scene_command_resume_entry; break;
            case SceneCommand::kIdle: action = sym::scene_script::scene_command_idle; break;
            default: g.ret(0); return;
        }
        call(rdram, ctx, action, c, buf);
        g.ret(1);
        return;
    }
    const uint32_t handler = g.u32(table + 4 * ((word - SceneCommand::kFirstHandler) >> 16));
    call(rdram, ctx, handler, g.u16(buf + SceneCommand::kArg1), g.u32(buf + SceneCommand::kArg2));
    g.ret(1);
}

// (channel or -1): the channel's bit in a channel mask; 0 for -1 and for any
// other index outside 0 to 8.
void scene_channel_bit(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t c = g.a0();
    g.ret(scene_channels_detail::channel_valid(c) ? 1u << c : 0);
}

// Resets channels 0 to 8 in order.
void scene_channels_reset_all(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t c = 0; c < SceneChannel::kCount; c++) call(rdram, ctx, sym::scene_script::scene_channel_reset, c);
    g.ret(1);
}

// (channel, 12-byte buffer): the channel's current command into the buffer;
// 0 for an index outside 0 to 8, with nothing written.
void scene_channel_fetch_command(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t c = g.a0();
    const uint32_t buf = g.a1();
    if (!scene_channels_detail::channel_valid(c)) {
        g.ret(0);
        return;
    }
    const uint32_t rec = scene_channels_detail::channel_record(g, c);
    g.w32(buf + SceneCommand::kWord, g.u32(rec + SceneChannel::kCommand));
    g.w32(buf + SceneCommand::kArg1, g.u32(rec + SceneChannel::kArg1));
    g.w32(buf + SceneCommand::kArg2, g.u32(rec + SceneChannel::kArg2));
    g.ret(1);
}

// The scene library's owners of channels 2 and 3.

// Main handler of the channel-2 owner at creation: not ready, no process
// known yet, channel 2 reset and its asset pair emptied; then it waits.
void scene_channel2_owner_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(sym::script_library::scene_channel2_ready_word, 0);
    g.w32(sym::script_library::scene_channel2_owner_process, 0);
    g.w32(sym::script_library::scene_channel2_owner_objects, 0);
    call(rdram, ctx, sym::scene_script::scene_channel_reset, 2u);
    call(rdram, ctx, sym::script_library::scene_channel2_assets_reset);
    call(rdram, ctx, sym::process_goto, process, sym::script_library::scene_channel2_owner_wait);
}

// Sends the channel-2 owner back to its waiting handler (once it is known).
void scene_channel2_owner_rewind(uint8_t* rdram, MipsContext* ctx) {
    scene_channels_detail::owner_rewind(rdram, ctx, sym::script_library::scene_channel2_owner_process,
                                        sym::script_library::scene_channel2_owner_wait);
}

// Main handler of the channel-3 owner at creation: not ready, no process
// known yet, channel 3 reset and its asset pairs and resources emptied; then
// it waits.
void scene_channel3_owner_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(sym::script_library::scene_channel3_ready_word, 0);
    g.w32(sym::script_library::scene_channel3_owner_process, 0);
    g.w32(sym::script_library::scene_channel3_owner_objects, 0);
    g.w32(sym::script_library::scene_channel3_resource_count, 0);
    g.w32(sym::script_library::scene_channel3_asset_pair_count, 0);
    call(rdram, ctx, sym::scene_script::scene_channel_reset, 3u);
    call(rdram, ctx, sym::script_library::scene_channel3_assets_reset);
    call(rdram, ctx, sym::process_goto, process, sym::script_library::scene_channel3_owner_wait);
}

// Sends the channel-3 owner back to its waiting handler (once it is known).
void scene_channel3_owner_rewind(uint8_t* rdram, MipsContext* ctx) {
    scene_channels_detail::owner_rewind(rdram, ctx, sym::script_library::scene_channel3_owner_process,
                                        sym::script_library::scene_channel3_owner_wait);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_channel_copy, 0x58),
    QV_FN(scene_channel_lookup, 0x30),
    QV_FN(scene_channel_get, 0x14),
    QV_FN(scene_channel_reset, 0xDC),
    QV_FN(scene_channel_post_command, 0xB0),
    QV_FN(scene_command_run, 0x118),
    QV_FN(scene_channel_bit, 0x30),
    QV_FN(scene_channels_reset_all, 0x44),
    QV_FN(scene_channel_fetch_command, 0x30))

QV_REGISTER_FUNCTIONS(file_100,
    QV_FN(scene_channel2_owner_start, 0x58),
    QV_FN(scene_channel2_owner_rewind, 0x34),
    QV_FN(scene_channel3_owner_start, 0x6C),
    QV_FN(scene_channel3_owner_rewind, 0x34))
// clang-format on

}  // namespace game::scene_script
