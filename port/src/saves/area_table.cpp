// The areas of the game and their parts, by scene number.
#include <array>

#include "qv/save_edit.h"

namespace qv {

namespace {

// The (area, part) pairs in list order; a pair's scene number is
// (area - 1) x 10 + (part - 1) x 2.
constexpr std::array<AreaPart, kAreaPairCount> kAreaList = {{
    {1, 1}, {1, 2}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7},
    {4, 1}, {4, 2}, {4, 3}, {5, 1}, {5, 2}, {6, 1}, {6, 2}, {6, 3}, {6, 4}, {6, 5},
    {6, 6}, {6, 7}, {7, 1}, {7, 2}, {7, 3}, {8, 1}, {8, 2}, {8, 3}, {9, 1},
}};

}  // namespace

const std::array<AreaPart, kAreaPairCount>& area_list() { return kAreaList; }

int scene_of_pair(const AreaPart& p) { return (p.area - 1) * 10 + (p.part - 1) * 2; }

AreaPart scene_to_area(int scene) {
    for (const AreaPart& p : kAreaList) {
        if (scene_of_pair(p) == scene) return p;
    }
    return {scene / 10 + 1, (scene % 10) / 2 + 1};
}

}  // namespace qv
