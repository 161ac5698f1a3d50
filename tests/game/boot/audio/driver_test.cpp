// The audio driver's start-up, frame sizing, frame building with its one
// outstanding task, and the sample-fetch cache.
#include <gtest/gtest.h>

#include <vector>

#include "boot/audio/audio.h"
#include "game/kit.h"
#include "testkit/guest.h"

namespace {
using namespace game::boot::audio;
namespace fr = game::boot::audio::frame_record;
namespace db = game::boot::audio::dma_buffer;
namespace ds = game::boot::audio::dma_state;

constexpr uint32_t kNtscClock = 48681812;

struct EndThread {};

class AudioDriverTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fake(sym::virtual_to_physical).does([](uint8_t*, MipsContext* c) { c->r2 = c->r4 & 0x1FFFFFFF; });
    }
    // Runs the manager's start with the interface answering `rate`; the heap
    // hands out consecutive blocks from 0x80300000.
    void init_manager(uint32_t rate) {
        fake(sym::ai_set_frequency).returns(rate);
        fake(sym::audio_heap_alloc).records_stack(1).does([this](uint8_t*, MipsContext* c) {
            const uint32_t size = get32(static_cast<uint32_t>(c->r29) + 16) * static_cast<uint32_t>(c->r7);
            c->r2 = static_cast<int32_t>(next_block_);
            next_block_ += (size + 15) & ~15u;
        });
        for (uint32_t f : {sym::synth_init, sym::osCreateMesgQueue, sym::osCreateThread, sym::osStartThread}) fake(f);
        put32(0x80200000 + manager_config::output_rate, kOutputRate);
        put32(0x80200000 + manager_config::frames_per_retrace, 1);
        put32(0x80200000 + manager_config::commands, kCommandsPerFrame);
        call(sym::audio_manager_init, {0x80201000, kThreadPriority, 0x80200000});
    }
    uint32_t next_block_ = 0x80300000;
};

TEST_F(AudioDriverTest, InterfaceRateFromTheVideoClock) {
    put32(sym::video_clock, kNtscClock);
    EXPECT_EQ(call(sym::ai_set_frequency, {44100}), 44095u);
    EXPECT_EQ(get32(sym::ai_dac_rate_reg), 1103u);  // DAC rate 1104, less one
    EXPECT_EQ(get32(sym::ai_bit_rate_reg), 15u);    // 16 at most, less one
}

TEST_F(AudioDriverTest, FrameSizesFromTheAnsweredRate) {
    struct Case {
        uint32_t rate;
        int32_t nominal;
    };
    // 44095 / 60 = 734.9 rounds up to 735, then to 736; 57600 / 60 = 960 is
    // kept; 32000 / 60 = 533.3 gives 534, then 544.
    for (const Case c : {Case{44095, 736}, Case{57600, 960}, Case{32000, 544}, Case{48000, 800}}) {
        next_block_ = 0x80300000;
        init_manager(c.rate);
        EXPECT_EQ(static_cast<int32_t>(get32(sym::audio_frame_nominal)), c.nominal) << c.rate;
        EXPECT_EQ(static_cast<int32_t>(get32(sym::audio_frame_min)), c.nominal - 16) << c.rate;
        EXPECT_EQ(static_cast<int32_t>(get32(sym::audio_frame_max)), c.nominal + 256) << c.rate;
        EXPECT_EQ(get32(0x80201000 + synth_config::output_rate), c.rate);
    }
}

TEST_F(AudioDriverTest, ManagerCarvesItsBuffersAndChainsTheFetchEntries) {
    init_manager(44095);
    EXPECT_EQ(get32(0x80201000 + synth_config::dma_new), sym::audio_dma_new);
    // 39 fetch buffers, two command lists, three records each with its samples.
    for (uint32_t i = 0; i < kDmaBuffers; i++) {
        const uint32_t e = sym::audio_dma_buffer + db::kSize * i;
        EXPECT_EQ(get32(e + db::buffer), 0x80300000 + kDmaBufferSize * i) << i;
        EXPECT_EQ(get32(e + db::next), i + 1 < kDmaBuffers ? e + db::kSize : 0u) << i;
        EXPECT_EQ(get32(e + db::prev), i > 0 ? e - db::kSize : 0u) << i;
    }
    const uint32_t lists = 0x80300000 + kDmaBuffers * kDmaBufferSize;
    EXPECT_EQ(get32(sym::audio_manager), lists);
    EXPECT_EQ(get32(sym::audio_manager + 4), lists + 32768);
    uint32_t at = lists + 2 * 32768;
    for (uint32_t i = 0; i < 3; i++) {
        const uint32_t r = get32(sym::audio_manager + 8 + 4 * i);
        EXPECT_EQ(r, at);
        EXPECT_EQ(get16(r + fr::msg), 2);
        EXPECT_EQ(get32(r + fr::msg_self), r);
        EXPECT_EQ(get32(r + fr::samples_buf), r + 112);  // 104 rounded to 16
        at = r + 112 + 3968;                             // 4 x 992 bytes
    }
}

TEST_F(AudioDriverTest, StartLoadsTheBankFilesBackToBack) {
    const uint32_t lengths[6] = {0x10, 0x7, 0x21, 0x0, 0x3, 0x100};
    uint32_t rom = 0x200000;
    for (uint32_t i = 0; i < 6; i++) {
        put32(sym::audio_bank_rom_start + 4 * i, rom);
        put32(sym::audio_bank_rom_end + 4 * i, rom + lengths[i]);
        put32(sym::audio_bank_sample_rom + 4 * i, 0xB0000000 + i);
        rom += lengths[i] + 0x40;
    }
    fake(sym::audio_heap_init);
    fake(sym::memory_clear);
    auto& rom_read = fake(sym::rom_read);
    auto& bank_init = fake(sym::bank_file_init);
    auto& client = fake(sym::audio_client_register);
    auto& manager = fake(sym::audio_manager_init).does([this](uint8_t*, MipsContext* c) {
        const uint32_t sc = static_cast<uint32_t>(c->r4), mc = static_cast<uint32_t>(c->r6);
        EXPECT_EQ(get32(sc + synth_config::max_voices), 16u);
        EXPECT_EQ(get32(sc + synth_config::max_updates), 160u);
        EXPECT_EQ(get32(sc + synth_config::heap), sym::audio_heap);
        EXPECT_EQ(get8(sc + synth_config::fx_type), 6);
        EXPECT_EQ(get32(sc + synth_config::fx_params), sym::audio_effect_params);
        EXPECT_EQ(get32(mc), 44100u);
        EXPECT_EQ(get32(mc + 4), 1u);
        EXPECT_EQ(get32(mc + 8), 4096u);
        EXPECT_EQ(c->r5, 12);
    });
    run_at(sym::audio_start);
    ASSERT_EQ(manager.count(), 1u);
    uint32_t dest = sym::audio_bank_area;
    const auto& reads = rom_read.calls();
    const auto& inits = bank_init.calls();
    ASSERT_EQ(reads.size(), 6u);
    for (uint32_t i = 0; i < 6; i++) {
        EXPECT_EQ(get32(sym::audio_bank_files + 4 * i), dest) << i;
        EXPECT_EQ(reads[i].a[1], dest);
        EXPECT_EQ(reads[i].a[2], lengths[i]);
        EXPECT_EQ(inits[i].a[0], dest);
        EXPECT_EQ(inits[i].a[1], 0xB0000000 + i);
        dest += lengths[i];
    }
    EXPECT_EQ(client.call().a[0], sym::audio_client);
}

class FrameBuildTest : public AudioDriverTest {
protected:
    static constexpr uint32_t kRecord = 0x80310000;
    void SetUp() override {
        AudioDriverTest::SetUp();
        put32(sym::audio_frame_nominal, 736);
        put32(sym::audio_frame_min, 720);
        put32(sym::audio_frame_max, 992);
        put32(sym::audio_manager, 0x80320000);
        put32(sym::audio_manager + 4, 0x80328000);
        put32(kRecord + fr::samples_buf, 0x80330000);
        put32(sym::audio_sched_cmd_queue, 0x8005C4B8);
        fake(sym::audio_dma_reclaim);
        next_buffer_ = &fake(sym::ai_set_next_buffer);
        send_ = &fake(sym::osSendMesg);
        length_ = &fake(sym::ai_get_length);
        synth_ = &fake(sym::synth_frame).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r5), commands_);
            c->r2 = static_cast<int32_t>(static_cast<uint32_t>(c->r4) + 8 * commands_ + 4);
        });
    }
    // Builds a frame with `left` stereo samples still queued and a
    // synthesizer that writes `commands` commands.
    uint32_t build(uint32_t left, uint32_t commands, uint32_t previous = 0) {
        length_->returns(left * 4);
        commands_ = commands;
        return call(sym::audio_frame_build, {kRecord, previous});
    }
    uint32_t commands_ = 0;
    testkit::Fake* next_buffer_ = nullptr;
    testkit::Fake* send_ = nullptr;
    testkit::Fake* length_ = nullptr;
    testkit::Fake* synth_ = nullptr;
};

TEST_F(FrameBuildTest, FrameTopsTheInterfaceQueueUpWithAMinimum) {
    struct Case {
        uint32_t left;
        int16_t samples;
    };
    for (const Case c :
         {Case{0, 992}, Case{100, 880}, Case{272, 720}, Case{273, 720}, Case{993, 720}, Case{5000, 720}}) {
        build(c.left, 1);
        EXPECT_EQ(static_cast<int16_t>(get16(kRecord + fr::samples)), c.samples) << c.left;
        EXPECT_EQ(synth_->calls().back().a[3], static_cast<uint32_t>(c.samples)) << c.left;
    }
}

TEST_F(FrameBuildTest, TaskIsSentAndListsAlternateOnlyWhenCommandsWereWritten) {
    put32(0x80340000 + fr::samples_buf, 0x80350000);
    put16(0x80340000 + fr::samples, 880);
    EXPECT_EQ(build(0, 3, 0x80340000), 1u);
    const auto& next = next_buffer_->call();
    EXPECT_EQ(next.a[0], 0x80350000u);
    EXPECT_EQ(next.a[1], 880u * 4);
    const auto& synth = synth_->call();
    EXPECT_EQ(synth.a[0], 0x80320000u);
    EXPECT_EQ(synth.a[2], 0x00330000u);  // the physical output address
    EXPECT_EQ(get32(kRecord + fr::type), 2u);
    EXPECT_EQ(get32(kRecord + fr::boot_ucode), sym::gfx_boot_microcode);
    EXPECT_EQ(get32(kRecord + fr::boot_ucode_size), 0xD0u);
    EXPECT_EQ(get32(kRecord + fr::ucode), sym::audio_microcode);
    EXPECT_EQ(get32(kRecord + fr::ucode_data), sym::audio_microcode_data);
    EXPECT_EQ(get32(kRecord + fr::ucode_data_size), 2048u);
    EXPECT_EQ(get32(kRecord + fr::data_ptr), 0x80320000u);
    EXPECT_EQ(get32(kRecord + fr::data_size), 24u);  // end rounded down to whole commands
    EXPECT_EQ(get32(kRecord + fr::reply_queue), sym::audio_reply_queue);
    EXPECT_EQ(get32(kRecord + fr::reply_msg), kRecord + fr::msg);
    const auto& send = send_->call();
    EXPECT_EQ(send.a[0], 0x8005C4B8u);
    EXPECT_EQ(send.a[1], kRecord + fr::task);
    EXPECT_EQ(send.a[2], 1u);
    EXPECT_EQ(get32(sym::audio_cmdlist_index), 1u);

    EXPECT_EQ(build(0, 0), 0u);  // no commands: no task, same list next time
    EXPECT_EQ(send_->count(), 1u);
    EXPECT_EQ(get32(sym::audio_cmdlist_index), 1u);
    EXPECT_EQ(next_buffer_->count(), 1u);
    build(0, 2);
    EXPECT_EQ(synth_->calls().back().a[0], 0x80328000u);
    EXPECT_EQ(get32(sym::audio_cmdlist_index), 0u);
}

TEST_F(AudioDriverTest, ThreadWaitsForEachTaskBeforeTheNextRetrace) {
    for (uint32_t i = 0; i < 3; i++) put32(sym::audio_manager + 8 + 4 * i, 0x80310000 + 0x100 * i);
    for (uint32_t i = 0; i < 3; i++) put32(0x80310000 + 0x100 * i + fr::msg_self, 0x80310000 + 0x100 * i);
    put16(0x80400000, 1);  // retrace
    put16(0x80400010, 7);  // something else
    // Scheduler messages, in the order the queues are read: each frame
    // queue message, and each done message.
    const std::vector<uint32_t> script = {0x80400000, 0, 0x80400000, 0x80400010, 0x80400000, 0};
    std::vector<uint32_t> queues;
    size_t next = 0;
    auto& add_client = fake(sym::sched_add_client);
    fake(sym::sched_get_sp_task_queue).returns(0x8005C4B8);
    fake(sym::osRecvMesg).does([&](uint8_t*, MipsContext* c) {
        queues.push_back(static_cast<uint32_t>(c->r4));
        if (next == script.size()) throw EndThread{};
        uint32_t m = script[next++];
        if (static_cast<uint32_t>(c->r4) == sym::audio_reply_queue) {
            m = get32(sym::audio_manager + 8 + 4 * ((get32(sym::audio_frame_count) + 2) % 3)) + fr::msg;
        }
        put32(static_cast<uint32_t>(c->r5), m);
    });
    std::vector<uint32_t> built;
    fake(sym::audio_frame_build).does([&](uint8_t*, MipsContext* c) {
        built.push_back(static_cast<uint32_t>(c->r4));
        built.push_back(static_cast<uint32_t>(c->r5));
        put32(sym::audio_frame_count, get32(sym::audio_frame_count) + 1);
        c->r2 = built.size() == 4 ? 0 : 1;  // the second frame writes no commands
    });
    auto& done = fake(sym::audio_frame_done);
    try {
        get_function(sym::audio_thread_main)(rdram(), ctx());
    } catch (const EndThread&) {
    }
    EXPECT_EQ(get32(sym::audio_sched_cmd_queue), 0x8005C4B8u);
    EXPECT_EQ(add_client.call().a[2], sym::audio_frame_queue);
    const uint32_t F = sym::audio_frame_queue, R = sym::audio_reply_queue;
    EXPECT_EQ(queues, (std::vector<uint32_t>{F, R, F, F, F, R, F}));
    // Records 0, 1, 2 in turn; the previous record is the last one whose task finished.
    EXPECT_EQ(built, (std::vector<uint32_t>{0x80310000, 0, 0x80310100, 0x80310000, 0x80310200, 0x80310000}));
    ASSERT_EQ(done.count(), 2u);
    EXPECT_EQ(done.call(1).a[0], 0x80310200u);
}

class FetchCacheTest : public AudioDriverTest {
protected:
    void SetUp() override {
        AudioDriverTest::SetUp();
        for (uint32_t i = 0; i < kDmaBuffers; i++) {
            put32(sym::audio_dma_buffer + db::kSize * i + db::buffer, 0x80500000 + 0x1000 * i);
            if (i + 1 < kDmaBuffers)
                call(sym::list_link,
                     {sym::audio_dma_buffer + db::kSize * (i + 1), sym::audio_dma_buffer + db::kSize * i});
        }
        EXPECT_EQ(call(sym::audio_dma_new, {0x80400000}), sym::audio_dma_fetch);
        EXPECT_EQ(get32(0x80400000), sym::audio_dma_state);
        pi_ = &fake(sym::start_pi_dma).records_stack(3);
        recv_ = &fake(sym::osRecvMesg);
    }
    testkit::Fake* pi_ = nullptr;
    testkit::Fake* recv_ = nullptr;
    uint32_t fetch(uint32_t rom, uint32_t length) { return call(sym::audio_dma_fetch, {rom, length, 0}); }
    std::vector<uint32_t> used() const {
        std::vector<uint32_t> out;
        uint32_t prev = 0;
        for (uint32_t b = get32(sym::audio_dma_state + ds::used); b != 0 && out.size() < 50; b = get32(b + db::next)) {
            EXPECT_EQ(get32(b + db::prev), prev);
            out.push_back(get32(b + db::rom));
            prev = b;
        }
        return out;
    }
    size_t free_count() const {
        size_t n = 0;
        for (uint32_t b = get32(sym::audio_dma_state + ds::free); b != 0 && n < 50; b = get32(b + db::next)) n++;
        return n;
    }
};

TEST_F(FetchCacheTest, HitsMissesAndAddressOrder) {
    EXPECT_EQ(fetch(0x1000, 0x10), 0x00500000u);              // miss: entry 0
    EXPECT_EQ(fetch(0x1001, 0x10), 0x00500001u);              // inside the same buffer
    EXPECT_EQ(fetch(0x1000 + 2550, 10), 0x00500000u + 2550);  // ends exactly at the buffer's end
    EXPECT_EQ(fetch(0x3001, 4), 0x00501001u);                 // odd miss: from the even address below, buffer + 1
    EXPECT_EQ(fetch(0x0800, 4), 0x00502000u);                 // below every buffer: the new head
    EXPECT_EQ(fetch(0x1000 + 2550, 11), 0x00503000u);         // runs past the end: a new transfer
    EXPECT_EQ(used(), (std::vector<uint32_t>{0x0800, 0x1000, 0x1000 + 2550, 0x3000}));
    EXPECT_EQ(free_count(), kDmaBuffers - 4);
    const auto& pi = pi_->calls();
    ASSERT_EQ(pi.size(), 4u);
    EXPECT_EQ(pi[1].a[0], sym::audio_pi_requests + 24);
    EXPECT_EQ(pi[1].a[3], 0x3000u);
    EXPECT_EQ(pi[1].stack, (std::vector<uint32_t>{0x80501000, 2560, sym::audio_dma_queue}));
    EXPECT_EQ(get32(sym::audio_dma_count), 4u);
}

TEST_F(FetchCacheTest, BuffersReturnFiveFramesAfterTheirLastUse) {
    fetch(0x1000, 8);  // frame 0
    fetch(0x9000, 8);
    for (uint32_t frame = 1; frame <= 4; frame++) {
        run_at(sym::audio_dma_reclaim);
        fetch(0x9000, 8);  // kept in use
    }
    EXPECT_EQ(recv_->count(), 2u);   // the two transfers of frame 0 drained
    run_at(sym::audio_dma_reclaim);  // count 4: 0 + 4 is not below it
    EXPECT_EQ(used().size(), 2u);
    run_at(sym::audio_dma_reclaim);  // count 5: 0 + 4 < 5
    EXPECT_EQ(used(), (std::vector<uint32_t>{0x9000}));
    EXPECT_EQ(free_count(), kDmaBuffers - 1);
    EXPECT_EQ(get32(sym::audio_frame_count), 6u);
    EXPECT_EQ(get32(sym::audio_dma_count), 0u);
}

TEST_F(FetchCacheTest, AFullCacheServesAMissFromTheOldestBuffer) {
    for (uint32_t i = 0; i < kDmaBuffers; i++) {
        put32(sym::audio_frame_count, i == 5 ? 0 : 10 + i);
        fetch(0x10000 * (i + 1), 8);
    }
    ASSERT_EQ(free_count(), 0u);
    put32(sym::audio_frame_count, 60);
    const uint32_t oldest_buffer = 0x00505000;  // entry 5, used in frame 0
    EXPECT_EQ(fetch(0x8000, 8), oldest_buffer);
    const auto list = used();
    ASSERT_EQ(list.size(), kDmaBuffers);
    EXPECT_EQ(list.front(), 0x8000u);
    EXPECT_EQ(std::count(list.begin(), list.end(), 0x60000u), 0);
}

TEST_F(FetchCacheTest, MoreThanSixtyFourFetchesShareTheRequestRecords) {
    put32(sym::audio_dma_queue, 0x5A5A5A5A);
    for (uint32_t i = 0; i < 65; i++) fetch(0x100000 + 0x1000 * i, 8);
    const auto& pi = pi_->calls();
    ASSERT_EQ(pi.size(), 65u);
    EXPECT_EQ(pi[63].a[0], sym::audio_pi_requests + 24 * 63);
    EXPECT_EQ(pi[64].a[0], sym::audio_pi_requests);  // never past the 64 records into the queue
    EXPECT_EQ(get32(sym::audio_dma_count), 65u);
    EXPECT_EQ(get32(sym::audio_dma_queue), 0x5A5A5A5Au);
}

}  // namespace
