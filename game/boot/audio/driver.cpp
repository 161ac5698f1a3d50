// The audio driver's start-up, its thread, the building of each audio frame
// and the sample-fetch cache of cartridge data.
#include "boot/audio/audio.h"
#include "game/kit.h"

namespace game::boot {

namespace audio_detail {

using namespace audio;

inline uint32_t dma_entry(uint32_t i) { return sym::audio_dma_buffer + dma_buffer::kSize * i; }

inline uint32_t physical(uint8_t* rdram, MipsContext* ctx, uint32_t a) {
    return call(rdram, ctx, sym::virtual_to_physical, a);
}

inline uint32_t heap_alloc(uint8_t* rdram, MipsContext* ctx, uint32_t count, uint32_t size) {
    GuestCall c(rdram, ctx);
    return c.a(0, 0).a(1, 0).a(2, sym::audio_heap).a(3, count).a(4, size).call(sym::audio_heap_alloc).v0();
}

// The used buffer that was used longest ago, taken out of the used list.
inline uint32_t take_oldest_used(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t head = g.u32(sym::audio_dma_state + dma_state::used);
    uint32_t oldest = head;
    for (uint32_t b = head; b != 0; b = g.u32(b + dma_buffer::next)) {
        if (g.u32(b + dma_buffer::last_frame) < g.u32(oldest + dma_buffer::last_frame)) oldest = b;
    }
    if (oldest == head) g.w32(sym::audio_dma_state + dma_state::used, g.u32(head + dma_buffer::next));
    call(rdram, ctx, sym::list_unlink, oldest);
    g.w32(oldest + dma_buffer::next, 0);
    g.w32(oldest + dma_buffer::prev, 0);
    return oldest;
}

}  // namespace audio_detail

using namespace audio;
namespace fr = audio::frame_record;
namespace db = audio::dma_buffer;
namespace ds = audio::dma_state;

// a0 = synthesizer configuration, a1 = the thread's priority, a2 = manager
// configuration: frame sizes, the synthesizer, every buffer from the audio
// heap, the three queues and the audio thread.
void audio_manager_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t config = g.a0();
    const uint32_t priority = g.a1();
    const uint32_t mconfig = g.a2();
    g.w32(config + synth_config::dma_new, sym::audio_dma_new);
    const uint32_t rate = call(rdram, ctx, sym::ai_set_frequency, g.u32(mconfig + manager_config::output_rate));
    g.w32(config + synth_config::output_rate, rate);

    const int32_t fpr = g.s32(mconfig + manager_config::frames_per_retrace);
    const float f = static_cast<float>(static_cast<int32_t>(rate) * fpr) / 60.0f;
    int32_t n = trunc_to_s32(f);
    if (static_cast<float>(n) < f) n++;
    if ((n & 0xF) != 0) n = (n & ~0xF) + 16;
    g.w32(sym::audio_frame_nominal, static_cast<uint32_t>(n));
    g.w32(sym::audio_frame_min, static_cast<uint32_t>(n - 16));
    g.w32(sym::audio_frame_max, static_cast<uint32_t>(n + kHeadroom));

    call(rdram, ctx, sym::synth_init, sym::synth_globals, config);

    g.w32(sym::audio_dma_buffer + db::next, 0);
    g.w32(sym::audio_dma_buffer + db::prev, 0);
    for (uint32_t i = 0; i + 1 < kDmaBuffers; i++) {
        const uint32_t e = audio_detail::dma_entry(i);
        call(rdram, ctx, sym::list_link, audio_detail::dma_entry(i + 1), e);
        g.w32(e + db::buffer, audio_detail::heap_alloc(rdram, ctx, 1, kDmaBufferSize));
    }
    g.w32(audio_detail::dma_entry(kDmaBuffers - 1) + db::buffer,
          audio_detail::heap_alloc(rdram, ctx, 1, kDmaBufferSize));

    const uint32_t list_bytes = g.u32(mconfig + manager_config::commands) * 8;
    for (uint32_t i = 0; i < kCommandLists; i++) {
        g.w32(sym::audio_manager + manager::cmd_lists + 4 * i, audio_detail::heap_alloc(rdram, ctx, 1, list_bytes));
    }
    const uint32_t max = g.u32(sym::audio_frame_max);
    for (uint32_t i = 0; i < kOutputRecords; i++) {
        const uint32_t r = audio_detail::heap_alloc(rdram, ctx, 1, fr::kSize);
        g.w32(sym::audio_manager + manager::records + 4 * i, r);
        g.w16(r + fr::msg, static_cast<uint16_t>(kMsgFrameDone));
        g.w32(r + fr::msg_self, r);
        g.w32(r + fr::samples_buf, audio_detail::heap_alloc(rdram, ctx, 1, 4 * max));
    }

    call(rdram, ctx, sym::osCreateMesgQueue, sym::audio_reply_queue, sym::audio_reply_messages, kQueueSlots);
    call(rdram, ctx, sym::osCreateMesgQueue, sym::audio_frame_queue, sym::audio_frame_messages, kQueueSlots);
    call(rdram, ctx, sym::osCreateMesgQueue, sym::audio_dma_queue, sym::audio_dma_messages, kQueueSlots);

    GuestCall c(rdram, ctx);
    c.a(0, sym::audio_thread_record).a(1, kThreadId).a(2, sym::audio_thread_main).a(3, 0);
    c.a(4, sym::audio_dma_state).a(5, priority).call(sym::osCreateThread);
    call(rdram, ctx, sym::osStartThread, sym::audio_thread_record);
}

// The audio thread: one frame per retrace message, then the wait for the
// frame's task. Never returns.
void audio_thread_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    GuestFrame frame(ctx, 16);
    const uint32_t client = frame.addr(0);
    const uint32_t msg = frame.addr(8);
    call(rdram, ctx, sym::sched_add_client, sym::rcp_scheduler, client, sym::audio_frame_queue);
    g.w32(sym::audio_sched_cmd_queue, call(rdram, ctx, sym::sched_get_sp_task_queue, sym::rcp_scheduler));
    uint32_t previous = 0;
    for (;;) {
        call(rdram, ctx, sym::osRecvMesg, sym::audio_frame_queue, msg, 1);
        if (g.s16(g.u32(msg)) != kMsgRetrace) continue;
        const uint32_t index = g.u32(sym::audio_frame_count) % kOutputRecords;
        const uint32_t record = g.u32(sym::audio_manager + manager::records + 4 * index);
        if (call(rdram, ctx, sym::audio_frame_build, record, previous) == 0) continue;
        call(rdram, ctx, sym::osRecvMesg, sym::audio_reply_queue, msg, 1);
        const uint32_t done = g.u32(g.u32(msg) + 4);
        call(rdram, ctx, sym::audio_frame_done, done);
        previous = done;
    }
}

// a0 = this frame's output record, a1 = the previous frame's or 0: hands the
// previous samples to the audio interface, sizes the frame, lets the
// synthesizer write its commands and sends them as an audio task. v0 = 1
// when a task was sent.
void audio_frame_build(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t record = g.a0();
    const uint32_t previous = g.a1();
    call(rdram, ctx, sym::audio_dma_reclaim);
    const uint32_t out = audio_detail::physical(rdram, ctx, g.u32(record + fr::samples_buf));
    if (previous != 0) {
        call(rdram, ctx, sym::ai_set_next_buffer, g.u32(previous + fr::samples_buf),
             static_cast<uint32_t>(g.s16(previous + fr::samples) * 4));
    }
    const uint32_t left = call(rdram, ctx, sym::ai_get_length) / 4;
    const uint32_t sum = g.u32(sym::audio_frame_nominal) - left + kHeadroom;
    int32_t samples = static_cast<int16_t>(sum & 0xFFF0);
    if (samples < g.s32(sym::audio_frame_min)) samples = g.s32(sym::audio_frame_min);
    g.w16(record + fr::samples, static_cast<uint32_t>(samples));

    const uint32_t list = g.u32(sym::audio_manager + manager::cmd_lists + 4 * g.u32(sym::audio_cmdlist_index));
    GuestFrame frame(ctx, 8);
    const uint32_t count = frame.addr();
    g.w32(count, 0);
    GuestCall c(rdram, ctx);
    const uint32_t end =
        c.a(0, list).a(1, count).a(2, out).a(3, static_cast<uint32_t>(samples)).call(sym::synth_frame).v0();
    if (g.s32(count) == 0) {
        g.ret(0);
        return;
    }
    g.w32(record + fr::link, 0);
    g.w32(record + fr::type, kTaskTypeAudio);
    g.w32(record + fr::flags, 0);
    g.w32(record + fr::boot_ucode, sym::gfx_boot_microcode);
    g.w32(record + fr::boot_ucode_size, sym::gfx_microcode_text - sym::gfx_boot_microcode);
    g.w32(record + fr::ucode, sym::audio_microcode);
    g.w32(record + fr::ucode_data, sym::audio_microcode_data);
    g.w32(record + fr::ucode_data_size, kMicrocodeDataSize);
    g.w32(record + fr::data_ptr, list);
    g.w32(record + fr::data_size, (end - list) & ~7u);
    g.w32(record + fr::yield_ptr, 0);
    g.w32(record + fr::yield_size, 0);
    g.w32(record + fr::reply_queue, sym::audio_reply_queue);
    g.w32(record + fr::reply_msg, record + fr::msg);
    call(rdram, ctx, sym::osSendMesg, g.u32(sym::audio_sched_cmd_queue), record + fr::task, 1);
    g.w32(sym::audio_cmdlist_index, g.u32(sym::audio_cmdlist_index) ^ 1);
    g.ret(1);
}

// a0 = an output record whose task is done: only asks the interface's length.
void audio_frame_done(uint8_t* rdram, MipsContext* ctx) { call(rdram, ctx, sym::ai_get_length); }

// a0 = cartridge address, a1 = length: the physical address where the bytes
// will be when the frame's task runs, from a cached 2560-byte buffer or a
// new transfer into the buffer taken from the free list.
void audio_dma_fetch(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t address = g.a0();
    const uint32_t length = g.a1();
    const uint32_t frame = g.u32(sym::audio_frame_count);
    uint32_t prev = 0;
    for (uint32_t b = g.u32(sym::audio_dma_state + ds::used); b != 0; b = g.u32(b + db::next)) {
        const uint32_t start = g.u32(b + db::rom);
        if (address < start) break;
        if (static_cast<int32_t>(address + length) <= static_cast<int32_t>(start + kDmaBufferSize)) {
            g.w32(b + db::last_frame, frame);
            g.ret(audio_detail::physical(rdram, ctx, g.u32(b + db::buffer)) + (address - start));
            return;
        }
        prev = b;
    }

    uint32_t b = g.u32(sym::audio_dma_state + ds::free);
    if (b != 0) {
        g.w32(sym::audio_dma_state + ds::free, g.u32(b + db::next));
        call(rdram, ctx, sym::list_unlink, b);
    } else {
        // Every buffer is in use: the one used longest ago serves the fetch,
        // and the place in address order is looked for again without it.
        b = audio_detail::take_oldest_used(rdram, ctx);
        prev = 0;
        for (uint32_t u = g.u32(sym::audio_dma_state + ds::used); u != 0; u = g.u32(u + db::next)) {
            if (address < g.u32(u + db::rom)) break;
            prev = u;
        }
    }
    const uint32_t head = g.u32(sym::audio_dma_state + ds::used);
    if (prev != 0) {
        call(rdram, ctx, sym::list_link, b, prev);
    } else if (head != 0) {
        g.w32(b + db::next, head);
        g.w32(b + db::prev, 0);
        g.w32(head + db::prev, b);
        g.w32(sym::audio_dma_state + ds::used, b);
    } else {
        g.w32(b + db::next, 0);
        g.w32(b + db::prev, 0);
        g.w32(sym::audio_dma_state + ds::used, b);
    }
    const uint32_t odd = address & 1;
    g.w32(b + db::rom, address - odd);
    g.w32(b + db::last_frame, frame);

    // The request records have room for 64 fetches a frame; later fetches of
    // the same frame share them, as the runtime does not read them.
    const uint32_t n = g.u32(sym::audio_dma_count);
    GuestCall c(rdram, ctx);
    c.a(0, sym::audio_pi_requests + kPiRequestSize * (n % kPiRequests)).a(1, 0).a(2, 0).a(3, address - odd);
    c.a(4, g.u32(b + db::buffer)).a(5, kDmaBufferSize).a(6, sym::audio_dma_queue).call(sym::start_pi_dma);
    g.w32(sym::audio_dma_count, n + 1);
    g.ret(audio_detail::physical(rdram, ctx, g.u32(b + db::buffer)) + odd);
}

// a0 = the word that receives the state pointer: sets the cache up on the
// first call; v0 = the fetch routine.
void audio_dma_new(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u8(sym::audio_dma_state + ds::initialised) == 0) {
        g.w32(sym::audio_dma_state + ds::used, 0);
        g.w32(sym::audio_dma_state + ds::free, sym::audio_dma_buffer);
        g.w8(sym::audio_dma_state + ds::initialised, 1);
    }
    g.w32(g.a0(), sym::audio_dma_state);
    g.ret(sym::audio_dma_fetch);
}

// At each frame start: drains the last frame's completion messages and
// returns buffers unused for more than four frames to the free list.
void audio_dma_reclaim(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t fetches = g.u32(sym::audio_dma_count);
    {
        GuestFrame frame(ctx, 8);
        for (uint32_t i = 0; i < fetches; i++) call(rdram, ctx, sym::osRecvMesg, sym::audio_dma_queue, frame.addr(), 0);
    }
    const uint32_t now = g.u32(sym::audio_frame_count);
    uint32_t b = g.u32(sym::audio_dma_state + ds::used);
    while (b != 0) {
        const uint32_t next = g.u32(b + db::next);
        if (g.u32(b + db::last_frame) + kDmaKeepFrames < now) {
            if (b == g.u32(sym::audio_dma_state + ds::used)) g.w32(sym::audio_dma_state + ds::used, next);
            call(rdram, ctx, sym::list_unlink, b);
            const uint32_t free = g.u32(sym::audio_dma_state + ds::free);
            if (free != 0) {
                call(rdram, ctx, sym::list_link, b, free);
            } else {
                g.w32(sym::audio_dma_state + ds::free, b);
                g.w32(b + db::next, 0);
                g.w32(b + db::prev, 0);
            }
        }
        b = next;
    }
    g.w32(sym::audio_dma_count, 0);
    g.w32(sym::audio_frame_count, now + 1);
}

// The driver's start: the audio heap, the six sound-bank files, the
// synthesizer and the manager, then the driver's synthesizer client.
void audio_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::audio_heap_init, sym::audio_heap, sym::audio_heap_area, kHeapSize);
    uint32_t dest = sym::audio_bank_area;
    for (uint32_t i = 0; i < kBankFiles; i++) {
        const uint32_t start = g.u32(sym::audio_bank_rom_start + 4 * i);
        const uint32_t length = g.u32(sym::audio_bank_rom_end + 4 * i) - start;
        g.w32(sym::audio_bank_files + 4 * i, dest);
        call(rdram, ctx, sym::memory_clear, dest, length);
        call(rdram, ctx, sym::rom_read, start, dest, length);
        dest += length;
    }
    for (uint32_t i = 0; i < kBankFiles; i++) {
        call(rdram, ctx, sym::bank_file_init, g.u32(sym::audio_bank_files + 4 * i),
             g.u32(sym::audio_bank_sample_rom + 4 * i));
    }
    GuestFrame frame(ctx, synth_config::kSize + manager_config::kSize);
    const uint32_t sc = frame.addr(0);
    const uint32_t mc = frame.addr(synth_config::kSize);
    g.w32(sc + synth_config::max_voices, kSoundVoices);
    g.w32(sc + synth_config::max_physical, kSoundVoices);
    g.w32(sc + synth_config::max_updates, 160);
    g.w32(sc + synth_config::heap, sym::audio_heap);
    g.w8(sc + synth_config::fx_type, 6);
    g.w32(sc + synth_config::fx_params, sym::audio_effect_params);
    g.w32(mc + manager_config::output_rate, kOutputRate);
    g.w32(mc + manager_config::frames_per_retrace, kFramesPerRetrace);
    g.w32(mc + manager_config::commands, kCommandsPerFrame);
    call(rdram, ctx, sym::audio_manager_init, sc, kThreadPriority, mc);
    call(rdram, ctx, sym::audio_client_register, sym::audio_client);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(audio_manager_init, 0x308),
    QV_FN(audio_thread_main, 0x16C),
    QV_FN(audio_frame_build, 0x1A8),
    QV_FN(audio_frame_done, 0x40),
    QV_FN(audio_dma_fetch, 0x17C),
    QV_FN(audio_dma_new, 0x38),
    QV_FN(audio_dma_reclaim, 0x120),
    QV_FN(audio_start, 0x1F4))
// clang-format on

}  // namespace game::boot
