// Test fixtures for game code and the runtime: guest memory, a guest stack, a
// cleared function map, fakes of called guest functions, big-endian record
// writers and memory snapshots.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dirura/context.h"
#include "dirura/memory.h"

namespace testkit {

// The real guest memory block (4 GiB reserved, 1 GiB usable), zero-filled.
class GuestMemory {
public:
    GuestMemory();
    ~GuestMemory();
    GuestMemory(const GuestMemory&) = delete;
    GuestMemory& operator=(const GuestMemory&) = delete;
    uint8_t* rdram() const { return rdram_; }

private:
    uint8_t* rdram_;
};

// One recorded call of a fake.
struct FakeCall {
    uint32_t vram;
    uint32_t a[4];
    float f12, f14;
    double d12, d14;
    uint32_t sp;
    std::vector<uint32_t> stack;  // words at sp + 16 and up (as many as asked for)
};

// A fake guest function, registered as an override of its address.
class Fake {
public:
    uint32_t vram() const { return vram_; }
    // Returns v (in v0) on every call.
    Fake& returns(uint32_t v) {
        v0_ = v;
        return *this;
    }
    Fake& returns_f(float f) {
        f0_ = f;
        has_f0_ = true;
        return *this;
    }
    // Runs a body instead (after recording); the body sets results itself.
    Fake& does(std::function<void(uint8_t*, MipsContext*)> body) {
        body_ = std::move(body);
        return *this;
    }
    // How many stack argument words (sp + 16 on) to record per call.
    Fake& records_stack(unsigned words) {
        stack_words_ = words;
        return *this;
    }
    const std::vector<FakeCall>& calls() const { return calls_; }
    size_t count() const { return calls_.size(); }
    const FakeCall& call(size_t i = 0) const { return calls_.at(i); }

    void invoke(uint8_t* rdram, MipsContext* ctx);

private:
    friend class GameTest;
    uint32_t vram_ = 0;
    uint32_t v0_ = 0;
    float f0_ = 0;
    bool has_f0_ = false;
    unsigned stack_words_ = 4;
    std::function<void(uint8_t*, MipsContext*)> body_;
    std::vector<FakeCall> calls_;
    std::vector<uint32_t>* log_ = nullptr;
};

// A copy of guest memory [0x80000000, 0x81000000) to diff against later.
class Snapshot {
public:
    // The first 16 MiB of guest memory.
    explicit Snapshot(const uint8_t* rdram);
    // The given [begin, end) guest address ranges (KSEG0, 8-byte aligned): a
    // check only proves something over the memory the code under test can touch.
    Snapshot(const uint8_t* rdram, const std::vector<std::pair<uint32_t, uint32_t>>& ranges);
    // Guest addresses of every byte that differs now, outside the given
    // [begin, end) ranges.
    std::vector<uint32_t> changed_outside(const uint8_t* rdram,
                                          std::vector<std::pair<uint32_t, uint32_t>> allowed) const;

private:
    struct Range {
        uint32_t offset;  // host offset of the first byte
        std::vector<uint8_t> bytes;
    };
    std::vector<Range> ranges_;
};

class GameTest : public ::testing::Test {
protected:
    static constexpr uint32_t kStackTop = 0x80E00000;
    static constexpr uint32_t kStackSize = 0x10000;

    void SetUp() override;
    void TearDown() override;

    uint8_t* rdram() const { return mem_->rdram(); }
    MipsContext* ctx() { return &ctx_; }

    // Big-endian writers for building records, and readers.
    void put_bytes(uint32_t addr, std::initializer_list<uint8_t> bytes);
    void put_bytes(uint32_t addr, const std::vector<uint8_t>& bytes);
    void put8(uint32_t addr, uint8_t v) { dirura::mem_w8(rdram(), addr, v); }
    void put16(uint32_t addr, uint16_t v) { dirura::mem_w16(rdram(), addr, v); }
    void put32(uint32_t addr, uint32_t v) { dirura::mem_w32(rdram(), addr, v); }
    void putf(uint32_t addr, float v) { dirura::mem_wf32(rdram(), addr, v); }
    void putd(uint32_t addr, double v) { dirura::mem_wf64(rdram(), addr, v); }
    uint8_t get8(uint32_t addr) const { return dirura::mem_u8(rdram(), addr); }
    uint16_t get16(uint32_t addr) const { return dirura::mem_u16(rdram(), addr); }
    uint32_t get32(uint32_t addr) const { return dirura::mem_u32(rdram(), addr); }
    float getf(uint32_t addr) const { return dirura::mem_f32(rdram(), addr); }
    double getd(uint32_t addr) const { return dirura::mem_f64(rdram(), addr); }
    std::vector<uint8_t> get_bytes(uint32_t addr, size_t n) const;

    // Registers a fake at a guest address (an override of the function map).
    Fake& fake(uint32_t vram);
    // Every fake call so far, in order, by guest address.
    const std::vector<uint32_t>& call_log() const { return call_log_; }

    // Runs a host function with the fixture's context; checks that sp comes back.
    void run(dirura::GuestFn* fn);
    // Runs the function mapped at a guest address, as a guest call would.
    void run_at(uint32_t vram);
    // Maps every game function registered in this test program at its
    // section's default address (fakes registered afterwards take precedence).
    void load_registered_functions();
    // Sets argument registers before run().
    void args(std::initializer_list<uint32_t> a);
    // Calls the function mapped at a guest address with integer arguments, as
    // game code does through the lookup, and answers its v0.
    uint32_t call(uint32_t vram, std::initializer_list<uint32_t> a = {});

    Snapshot snapshot() const { return Snapshot(rdram()); }
    Snapshot snapshot(const std::vector<std::pair<uint32_t, uint32_t>>& ranges) const {
        return Snapshot(rdram(), ranges);
    }
    // Fails the test if memory changed outside the allowed ranges (the guest
    // stack is always allowed).
    void expect_only_changed(const Snapshot& before, std::vector<std::pair<uint32_t, uint32_t>> allowed);

    uint32_t v0() const { return static_cast<uint32_t>(ctx_.r2); }

private:
    std::unique_ptr<GuestMemory> mem_;
    MipsContext ctx_;
    std::vector<std::unique_ptr<Fake>> fakes_;
    std::vector<uint32_t> call_log_;
};

}  // namespace testkit
