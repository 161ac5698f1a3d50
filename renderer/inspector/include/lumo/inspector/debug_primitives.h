// An immediate-mode store of 3D debug primitives (triangles, lines, points)
// and texts, kept per interface frame and grouped by layer. At the end of a
// frame its draw list holds each layer's unsorted primitives and then its
// sorted ones merged far to near from the view origin. The inspector host
// cycles the program's one context once per frame, on the thread that draws
// the inspector, inside the host's interface lock.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace Lumo {

// A growable array: reserving n keeps room for max(n, 8) elements; a full
// array grows to 1.5 times its count (at least 8). Elements are plain data.
template <typename T>
class DebugArray {
public:
    DebugArray() = default;
    DebugArray(const DebugArray&) = delete;
    DebugArray& operator=(const DebugArray&) = delete;
    DebugArray(DebugArray&& other) noexcept : items(other.items), count(other.count), room(other.room) {
        other.items = nullptr;
        other.count = other.room = 0;
    }
    ~DebugArray() { ::operator delete(items, std::align_val_t(alignof(T))); }

    void reserve(uint32_t n) {
        if (n < 8) n = 8;
        if (n <= room) return;
        T* grown = static_cast<T*>(::operator new(sizeof(T) * n, std::align_val_t(alignof(T))));
        if (count != 0) std::memcpy(static_cast<void*>(grown), items, sizeof(T) * count);
        ::operator delete(items, std::align_val_t(alignof(T)));
        items = grown;
        room = n;
    }
    void push(const T& value) {
        if (count == room) reserve(count + count / 2);
        items[count++] = value;
    }
    void pop() { count--; }
    void clear() { count = 0; }
    void resize(uint32_t n) {
        reserve(n);
        count = n;
    }
    uint32_t size() const { return count; }
    uint32_t capacity() const { return room; }
    bool empty() const { return count == 0; }
    T* data() { return items; }
    const T* data() const { return items; }
    T& operator[](uint32_t i) { return items[i]; }
    const T& operator[](uint32_t i) const { return items[i]; }
    T& back() { return items[count - 1]; }
    const T& back() const { return items[count - 1]; }

private:
    T* items = nullptr;
    uint32_t count = 0;
    uint32_t room = 0;
};

struct DebugVertex {
    float position[3] = {};
    float size = 0.0f;
    uint32_t color = 0;
};

// A text recorded into a layer.
struct DebugText {
    float position[3] = {};
    uint32_t color = 0;
    float size = 0.0f;
    const char* text = nullptr;
};

class DebugPrimitiveContext {
public:
    enum Kind : uint32_t { Triangles = 0, Lines = 1, Points = 2, KindCount = 3 };
    static constexpr uint32_t verticesPerPrimitive[KindCount] = {3, 2, 1};
    static constexpr uint32_t primitiveNone = 3;
    static constexpr uint32_t keyCount = 5;

    struct DrawEntry {
        uint32_t layerId = 0;
        uint32_t kind = 0;
        const DebugVertex* vertices = nullptr;
        uint32_t vertexCount = 0;
    };
    struct TextDrawEntry {
        uint32_t layerId = 0;
        const DebugText* texts = nullptr;
        uint32_t count = 0;
        uint32_t frameValue = 0;
    };
    struct Plane {
        float v[4];
    };
    // What the application hands over for the frame (read by newFrame).
    struct AppInput {
        bool keys[keyCount] = {};
        float viewOrigin[3] = {};
        float viewDirection[3] = {0.0f, 0.0f, 1.0f};
        bool orthographic = false;
        Plane cullPlanes[6];
        AppInput();
    };
    struct SortEntry {
        float key = 0.0f;
        const DebugVertex* first = nullptr;
    };

    DebugPrimitiveContext();
    ~DebugPrimitiveContext();
    DebugPrimitiveContext(const DebugPrimitiveContext&) = delete;
    DebugPrimitiveContext& operator=(const DebugPrimitiveContext&) = delete;

    // Makes `id` the current layer, creating it on first use.
    void pushLayerId(uint32_t id);
    void newFrame();
    void endFrame();
    // Puts each layer's sorted primitives in far-to-near order and merges
    // them into the draw list.
    void sortPrimitives();

    // The layer lists: `sorted` picks the list whose primitives are put in
    // depth order at the end of the frame.
    DebugArray<DebugVertex>& vertices(uint32_t layerIndex, uint32_t kind, bool sorted) {
        return sorted ? sortedVertices[layerIndex * KindCount + kind] : unsortedVertices[layerIndex * KindCount + kind];
    }
    DebugArray<DebugText>& texts(uint32_t layerIndex) { return textLists[layerIndex]; }
    uint32_t layerCount() const { return layerIds.size(); }
    uint32_t layerId(uint32_t layerIndex) const { return layerIds[layerIndex]; }
    uint32_t currentLayerIndex() const { return currentLayer; }

    const DebugArray<DrawEntry>& drawList() const { return draws; }
    const DebugArray<TextDrawEntry>& textDrawList() const { return textDraws; }
    bool sortDone() const { return sorted; }
    bool endFrameDone() const { return frameEnded; }

    AppInput input;
    // The planes of input.cullPlanes in use this frame (infinite ones left out).
    uint32_t planeCount() const { return planesInUse.size(); }
    const Plane& plane(uint32_t i) const { return planesInUse[i]; }
    uint32_t gizmoMode = 0;  // 0, 1 or 2
    bool gizmoLocal = false;
    uint32_t hotId = 0;
    uint32_t activeId = 0;
    float hotDepth;

private:
    DebugArray<float> matrixStack;  // 16 per entry
    DebugArray<uint32_t> colorStack;
    DebugArray<float> alphaStack;
    DebugArray<float> sizeStack;
    DebugArray<bool> sortingStack;
    DebugArray<uint32_t> layerIdStack;
    DebugArray<uint32_t> idStack;

    DebugArray<uint32_t> layerIds;
    uint32_t currentLayer = 0;
    // Layer-major, then kind.
    std::vector<DebugArray<DebugVertex>> unsortedVertices;
    std::vector<DebugArray<DebugVertex>> sortedVertices;
    std::vector<DebugArray<DebugText>> textLists;

    DebugArray<DrawEntry> draws;
    DebugArray<TextDrawEntry> textDraws;
    bool sorted = false;
    bool frameEnded = false;
    uint32_t primitiveMode = primitiveNone;
    uint32_t primitiveVertexCount = 0;
    uint32_t frameValue = 0;

    bool previousKeys[keyCount] = {};
    bool currentKeys[keyCount] = {};
    DebugArray<Plane> planesInUse;

    DebugArray<SortEntry> sortScratch[KindCount];
    DebugArray<DebugVertex> reorderScratch;

    void addLayer(uint32_t id);
};

// The program's one context.
DebugPrimitiveContext& debugPrimitives();

}  // namespace Lumo
