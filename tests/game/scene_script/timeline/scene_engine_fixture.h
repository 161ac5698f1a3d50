// A scene-script engine in guest memory for the playback tests: nine channel
// records behind channel_table, a bump area for synthetic timelines, script
// tables and event lists, a scene clock the test sets (scene_time_reached
// answers against it), and a recording fake of the channel post.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "sym/boot.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"

namespace scene_engine_test {

namespace ss = ::sym::scene_script;

inline constexpr uint32_t kChannelRecords = 0x80610000;  // nine 0x200-byte records
inline constexpr uint32_t kChannelStride = 0x200;
inline constexpr uint32_t kDataArea = 0x80620000;
inline constexpr uint32_t kEntryState = 0x0C, kEntrySaved = 0x10, kEntrySize = 24;
inline constexpr uint32_t kCommandWord = 0x1E8;

struct Post {
    uint32_t channel, word, argument, argument2;
    bool operator==(const Post&) const = default;
};

inline void PrintTo(const Post& p, std::ostream* os) {
    *os << "{ch " << p.channel << ", " << std::hex << p.word << ", " << p.argument << ", " << p.argument2 << "}";
}

class SceneEngineTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        log_start_ = call_log().size();  // the log outlives a TearDown
        next_ = kDataArea;
        now_us = 0;
        for (uint32_t c = 0; c < 9; c++) put32(ss::channel_table + 4 * c, channel(c));
        clock_ = &fake(ss::scene_time_reached).does([this](uint8_t*, MipsContext* c) {
            const uint64_t due = (uint64_t{static_cast<uint32_t>(c->r4)} << 32) | static_cast<uint32_t>(c->r5);
            c->r2 = now_us >= due ? 1 : 0;
        });
        post_ = &fake(ss::scene_channel_post_command).returns(1);
    }

    static uint32_t channel(uint32_t c) { return kChannelRecords + kChannelStride * c; }
    static uint32_t state_at(uint32_t c, uint32_t k) { return channel(c) + kEntryState + kEntrySize * k; }
    uint32_t state(uint32_t c, uint32_t k) const { return get32(state_at(c, k)); }

    // Writes words into the bump area and answers their address.
    uint32_t words(const std::vector<uint32_t>& w) {
        const uint32_t at = next_;
        for (uint32_t v : w) {
            put32(next_, v);
            next_ += 4;
        }
        next_ = (next_ + 15) & ~15u;
        return at;
    }

    // The fakes called since SetUp, in order.
    std::vector<uint32_t> log() const { return {call_log().begin() + log_start_, call_log().end()}; }

    std::vector<Post> posts() const {
        std::vector<Post> out;
        for (const auto& c : post_->calls()) out.push_back({c.a[0], c.a[1], c.a[2], c.a[3]});
        return out;
    }

    uint64_t now_us = 0;
    testkit::Fake* clock_ = nullptr;
    testkit::Fake* post_ = nullptr;

private:
    uint32_t next_ = kDataArea;
    size_t log_start_ = 0;
};

}  // namespace scene_engine_test
