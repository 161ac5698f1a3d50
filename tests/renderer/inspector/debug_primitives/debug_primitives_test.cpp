// The debug-primitive context over a frame: layers, the far-to-near merge of
// the sorted lists, the draw entries of unsorted lists and texts, and the
// application input read at the start of a frame.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "lumo/inspector/debug_primitives.h"

namespace Lumo {
namespace {

using Context = DebugPrimitiveContext;

// A primitive of `kind` whose vertices all lie at squared distance `d2` from
// the origin (on the x axis), tagged by its colour.
void add(Context& c, uint32_t layer, uint32_t kind, bool sorted, float d2, uint32_t tag) {
    for (uint32_t v = 0; v < Context::verticesPerPrimitive[kind]; v++) {
        DebugVertex vertex;
        vertex.position[0] = std::sqrt(d2);
        vertex.color = tag;
        c.vertices(layer, kind, sorted).push(vertex);
    }
}

struct Entry {
    uint32_t layerId, kind, vertexCount;
    std::vector<uint32_t> tags;  // the colour of each primitive's first vertex
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> entries(const Context& c) {
    std::vector<Entry> out;
    for (uint32_t i = 0; i < c.drawList().size(); i++) {
        const Context::DrawEntry& e = c.drawList()[i];
        Entry entry{e.layerId, e.kind, e.vertexCount, {}};
        const uint32_t n = Context::verticesPerPrimitive[e.kind];
        for (uint32_t v = 0; v < e.vertexCount; v += n) entry.tags.push_back(e.vertices[v].color);
        out.push_back(entry);
    }
    return out;
}

TEST(DebugPrimitives, EmptyFrameEndsWithEmptyLists) {
    Context c;
    EXPECT_EQ(c.layerCount(), 1u);
    EXPECT_EQ(c.layerId(0), 0u);
    c.newFrame();
    c.endFrame();
    EXPECT_TRUE(c.endFrameDone());
    EXPECT_TRUE(c.sortDone());
    EXPECT_EQ(c.drawList().size(), 0u);
    EXPECT_EQ(c.textDrawList().size(), 0u);
}

TEST(DebugPrimitives, SortedListsMergeFarthestFirst) {
    struct Prim {
        uint32_t kind;
        float d2;
        uint32_t tag;
    };
    struct Case {
        const char* name;
        std::vector<Prim> prims;
        std::vector<Entry> expected;
    };
    const Case cases[] = {
        {"a tie goes to the kind at the cursor",
         {{0, 4, 1}, {0, 9, 2}, {1, 9, 3}},
         {{0, 0, 3, {2}}, {0, 1, 2, {3}}, {0, 0, 3, {1}}}},
        {"one kind in one entry, sorted back to front", {{2, 1, 1}, {2, 16, 2}, {2, 4, 3}}, {{0, 2, 3, {2, 3, 1}}}},
        {"after the cursor moved, a tie goes to the kind there",
         {{1, 25, 1}, {0, 9, 2}, {1, 9, 3}, {2, 9, 4}},
         {{0, 1, 4, {1, 3}}, {0, 2, 1, {4}}, {0, 0, 3, {2}}}},
        {"interleaved kinds start new entries",
         {{0, 1, 1}, {1, 2, 2}, {0, 3, 3}, {2, 4, 4}},
         {{0, 2, 1, {4}}, {0, 0, 3, {3}}, {0, 1, 2, {2}}, {0, 0, 3, {1}}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Context c;
        c.newFrame();
        for (const Prim& p : k.prims) add(c, 0, p.kind, true, p.d2, p.tag);
        c.endFrame();
        EXPECT_EQ(entries(c), k.expected);
    }
}

TEST(DebugPrimitives, LayersAndUnsortedListsInTheDrawList) {
    Context c;
    c.pushLayerId(7);
    EXPECT_EQ(c.currentLayerIndex(), 1u);
    c.pushLayerId(0);
    EXPECT_EQ(c.currentLayerIndex(), 0u);
    c.pushLayerId(7);  // known: no new layer
    EXPECT_EQ(c.layerCount(), 2u);

    c.input.viewOrigin[0] = 0;
    c.newFrame();
    add(c, 1, 1, false, 1, 10);
    add(c, 0, 2, false, 1, 11);
    add(c, 0, 0, false, 1, 12);
    add(c, 1, 0, true, 4, 13);
    add(c, 1, 0, true, 16, 14);
    add(c, 0, 1, true, 1, 15);
    DebugText text;
    c.texts(1).push(text);
    c.texts(1).push(text);
    c.endFrame();
    // Unsorted lists in layer-major, kind order, then each layer's sorted
    // primitives.
    const std::vector<Entry> expected = {
        {0, 0, 3, {12}}, {0, 2, 1, {11}}, {7, 1, 2, {10}}, {0, 1, 2, {15}}, {7, 0, 6, {14, 13}},
    };
    EXPECT_EQ(entries(c), expected);
    ASSERT_EQ(c.textDrawList().size(), 1u);
    EXPECT_EQ(c.textDrawList()[0].layerId, 7u);
    EXPECT_EQ(c.textDrawList()[0].count, 2u);

    // When the sort ran earlier in the frame, endFrame does not sort again
    // and the sorted entries stand first.
    c.newFrame();
    EXPECT_EQ(c.drawList().size(), 0u);
    EXPECT_EQ(c.vertices(1, 0, true).size(), 0u);
    add(c, 0, 1, true, 1, 20);
    c.sortPrimitives();
    add(c, 0, 0, false, 1, 21);
    c.endFrame();
    EXPECT_EQ(entries(c), (std::vector<Entry>{{0, 1, 2, {20}}, {0, 0, 3, {21}}}));
}

TEST(DebugPrimitives, FrameInputKeysAndPlanes) {
    Context c;
    EXPECT_EQ(c.hotDepth, FLT_MAX);
    c.input.viewDirection[0] = 3;
    c.input.viewDirection[1] = 4;
    c.input.viewDirection[2] = 0;
    for (uint32_t i : {0u, 2u, 5u}) c.input.cullPlanes[i] = {{0, 1, 0, float(i)}};
    c.input.cullPlanes[3] = {{0, 1, 0, -INFINITY}};
    c.newFrame();
    EXPECT_FLOAT_EQ(c.input.viewDirection[0], 0.6f);
    EXPECT_FLOAT_EQ(c.input.viewDirection[1], 0.8f);
    ASSERT_EQ(c.planeCount(), 3u);
    EXPECT_EQ(c.plane(0).v[3], 0.0f);
    EXPECT_EQ(c.plane(2).v[3], 5.0f);
    c.input.orthographic = true;  // plane 0 is not used
    c.newFrame();
    ASSERT_EQ(c.planeCount(), 2u);
    EXPECT_EQ(c.plane(0).v[3], 2.0f);

    // Rising edges only: key 4 before 2 before 3; key 1 flips the local
    // flag; either clears the hot and active ids and the hot depth.
    struct Step {
        std::vector<uint32_t> down;
        uint32_t mode;
        bool local;
        bool reset;
    };
    const Step steps[] = {
        {{2}, 1, false, true},    {{2}, 1, false, false},   {{3, 4}, 0, false, true}, {{}, 0, false, false},
        {{2, 3}, 1, false, true}, {{0}, 1, false, false},   {{1}, 1, true, true},     {{1}, 1, true, false},
        {{}, 1, true, false},     {{1, 3}, 2, false, true},
    };
    for (const Step& s : steps) {
        c.hotId = c.activeId = 5;
        c.hotDepth = 1.0f;
        for (bool& k : c.input.keys) k = false;
        for (uint32_t k : s.down) c.input.keys[k] = true;
        c.newFrame();
        EXPECT_EQ(c.gizmoMode, s.mode);
        EXPECT_EQ(c.gizmoLocal, s.local);
        EXPECT_EQ(c.hotId == 0 && c.activeId == 0 && c.hotDepth == FLT_MAX, s.reset);
        EXPECT_EQ(c.hotId == 5 && c.activeId == 5 && c.hotDepth == 1.0f, !s.reset);
    }
}

}  // namespace
}  // namespace Lumo
