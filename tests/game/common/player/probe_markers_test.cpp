// The probe point markers: sixteen objects sized from the overlay's data, then
// following the sweep-end probe points.
#include <gtest/gtest.h>

#include "player_fixture.h"

namespace player_test {
namespace {

class ProbeMarkersTest : public PlayerTest {
protected:
    static constexpr uint32_t kMarker = 0x80240000;
    static constexpr uint32_t kObjects = 0x80241000, kSlots = 0x80242000;
    static constexpr uint32_t kArray = 0x80243000;

    // Sixteen display objects, each with its slot record; the array at `array`.
    void objects(uint32_t array) {
        for (uint32_t i = 0; i < 16; i++) {
            put32(array + 4 * i, kObjects + 0x40 * i);
            put32(kObjects + 0x40 * i + 0x30, kSlots + 0x40 * i);
        }
    }
    uint32_t slot(uint32_t i) const { return kSlots + 0x40 * i; }
};

TEST_F(ProbeMarkersTest, InitCreatesSizesAndModelsSixteenMarkers) {
    auto& create = fake(sym::object_create);
    auto& list =
        fake(sym::process_list_objects).does([this](uint8_t*, MipsContext*) { objects(sym::process_object_list); });
    auto& entry = fake(sym::object_set_model_entry);
    auto& go = fake(sym::process_goto);
    putf(sym::common::probe_marker_size, 0.75f);
    for (uint32_t i = 0; i < 16; i++) {
        put16(sym::common::probe_marker_models + 6 * i, 100 + i);
        put16(sym::common::probe_marker_models + 6 * i + 2, 200 + i);
        put16(sym::common::probe_marker_models + 6 * i + 4, 0xFFFF);
        put16(kSlots + 0x40 * i + 0x12, 0x1234);
    }
    call(sym::common::probe_markers_init, {kMarker});

    ASSERT_EQ(create.count(), 16u);
    for (const auto& c : create.calls()) {
        EXPECT_EQ(c.a[0], kMarker);
        EXPECT_EQ(c.a[1], sym::common::probe_marker_object_descriptor);
    }
    ASSERT_EQ(list.count(), 1u);
    EXPECT_EQ(list.call().a[0], kMarker);
    ASSERT_EQ(entry.count(), 16u);
    for (uint32_t i = 0; i < 16; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entry.call(i).a[0], kMarker);
        EXPECT_EQ(entry.call(i).a[1], i);
        EXPECT_EQ(entry.call(i).a[2], 100 + i);
        EXPECT_EQ(entry.call(i).a[3], 200 + i);
        EXPECT_EQ(getf(slot(i) + 0x18), 0.75f);
        EXPECT_EQ(getf(slot(i) + 0x1C), 0.75f);
        EXPECT_EQ(getf(slot(i) + 0x20), 0.75f);
        EXPECT_EQ(get16(slot(i) + 0x12), 0);
    }
    ASSERT_EQ(go.count(), 1u);
    EXPECT_EQ(go.call().a[0], kMarker);
    EXPECT_EQ(go.call().a[1], sym::common::probe_markers_update);
    // Every object exists before any is given its model.
    EXPECT_EQ(call_log()[16], sym::process_list_objects);
}

TEST_F(ProbeMarkersTest, UpdateFollowsTheSweepEndSetOnly) {
    objects(kArray);
    for (uint32_t i = 0; i < 16; i++) {
        putf(gs(0xD40 + 4 * i), -1.0f);  // sweep-start set: not shown
        putf(gs(0xE00 + 4 * i), 1.0f + i);
        putf(gs(0xE40 + 4 * i), 100.0f + i);
        putf(gs(0xE80 + 4 * i), -0.5f * i);
        put16(slot(i) + 0x12, 0x0ABC);
    }
    const auto before = snapshot();
    call(sym::common::probe_markers_update, {kMarker, kArray});
    std::vector<std::pair<uint32_t, uint32_t>> touched;
    for (uint32_t i = 0; i < 16; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(getf(slot(i) + 4), 1.0f + i);
        EXPECT_EQ(getf(slot(i) + 8), 100.0f + i);
        EXPECT_EQ(getf(slot(i) + 12), -0.5f * i);
        touched.push_back({slot(i) + 4, slot(i) + 16});
    }
    expect_only_changed(before, touched);
}

}  // namespace
}  // namespace player_test
