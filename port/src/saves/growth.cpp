// The attribute growth tables: for each attribute, the value gained at each
// level step.
#include <algorithm>
#include <array>
#include <cstdint>

#include "qv/save_edit.h"

namespace qv {

namespace {

using Row = std::array<uint16_t, 99>;

// Repeats each value of `values` `times` times into `row` from `at`.
template <size_t N>
constexpr size_t fill(Row& row, size_t at, const uint16_t (&values)[N], size_t times) {
    for (uint16_t v : values) {
        for (size_t i = 0; i < times; i++) row[at++] = v;
    }
    return at;
}

constexpr Row hp_row() {
    Row r{};
    size_t at = 0;
    r[at++] = 5;
    at = fill(r, at, {10}, 2);
    at = fill(r, at, {15}, 3);
    at = fill(r, at, {20}, 4);
    for (uint16_t v = 25; v <= 105; v += 5) at = fill(r, at, {v}, 5);
    at = fill(r, at, {110}, 4);
    return at == r.size() ? r : Row{};
}

constexpr Row resistance_row() {
    Row r{};
    size_t at = fill(r, 0, {2}, 9);
    for (uint16_t v = 4; v <= 20; v += 2) at = fill(r, at, {v}, 10);
    return at == r.size() ? r : Row{};
}

constexpr Row offence_row() {
    return {36, 8,  8,  6,  7,  6,  6,  5,  6,  6,  5,  6,  5,  5,  6,  5,   6,   5,   6,   5,   6,   6,   6,   6,  6,
            6,  6,  6,  7,  6,  7,  6,  7,  7,  7,  7,  8,  7,  8,  8,  8,   8,   8,   9,   9,   9,   9,   9,   9,  10,
            10, 10, 11, 10, 11, 11, 12, 11, 12, 12, 13, 1,  1,  1,  2,  2,   3,   5,   5,   6,   7,   9,   11,  12, 14,
            17, 19, 22, 25, 29, 33, 37, 42, 48, 54, 61, 68, 76, 87, 96, 108, 121, 135, 151, 169, 188, 209, 233, 260};
}

constexpr Row defence_row() {
    return {24, 6,  6,  4,  5,  4,  4,  5,  4,  4,  4,  4,  4,  4,  4,  4,   5,   4,   4,   5,   4,   5,   4,   5,  5,
            5,  5,  5,  5,  6,  5,  6,  6,  6,  6,  6,  6,  7,  7,  6,  8,   7,   7,   8,   8,   8,   8,   9,   9,  9,
            9,  10, 10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14,  15,  1,   1,   2,   2,   4,   5,   6,  8,
            10, 11, 15, 17, 20, 25, 28, 33, 39, 46, 52, 61, 70, 80, 93, 106, 122, 139, 159, 181, 207, 235, 268, 304};
}

constexpr Row reflex_row() {
    Row r{};
    size_t at = 0;
    r[at++] = 4;
    at = fill(r, at, {1}, 25);
    at = fill(r, at, {2, 1, 1, 2, 1,  2,  1,  2,  2,  1,  2,  2,  2,  2,  2,  2,  3,  2,  2,  3,  3,  2,  3, 3, 3,
                      3, 3, 4, 3, 4,  4,  4,  4,  4,  5,  4,  5,  5,  5,  6,  5,  6,  6,  6,  7,  7,  7,  7, 7, 8,
                      9, 8, 9, 9, 10, 10, 10, 11, 11, 11, 12, 13, 13, 13, 14, 15, 15, 16, 16, 17, 18, 18, 19},
              1);
    return at == r.size() ? r : Row{};
}

constexpr Row speed_row() {
    return {10,  5,   5,   6,   6,   6,   6,   7,   7,   7,   7,   8,   8,   8,   9,   9,   9,   10,  10,  11,
            11,  11,  12,  12,  13,  13,  14,  15,  15,  15,  17,  16,  18,  18,  19,  20,  20,  22,  22,  23,
            24,  25,  26,  27,  28,  29,  31,  31,  33,  34,  36,  37,  38,  40,  42,  43,  45,  47,  49,  50,
            53,  54,  57,  60,  61,  64,  67,  69,  72,  75,  78,  81,  84,  88,  91,  94,  99,  102, 107, 111,
            115, 120, 125, 129, 135, 141, 145, 152, 158, 164, 171, 177, 185, 192, 199, 208, 216, 224, 234};
}

constexpr std::array<Row, kAttributes> kGrowth = {hp_row(),      resistance_row(), offence_row(),
                                                  defence_row(), reflex_row(),     speed_row()};

// Every row is whole (a row built short comes out all zero).
static_assert(kGrowth[0][0] == 5 && kGrowth[0][98] == 110);
static_assert(kGrowth[1][0] == 2 && kGrowth[1][98] == 20);
static_assert(kGrowth[2][98] == 260 && kGrowth[3][98] == 304);
static_assert(kGrowth[4][0] == 4 && kGrowth[4][98] == 19 && kGrowth[5][98] == 234);

}  // namespace

int growth_step(int attribute, int k) {
    if (attribute < 0 || attribute >= kAttributes || k < 0 || k >= 99) return 0;
    return kGrowth[static_cast<size_t>(attribute)][static_cast<size_t>(k)];
}

int growth_between(int attribute, int from, int to) {
    from = std::clamp(from, 0, 99);
    to = std::clamp(to, 0, 99);
    int sum = 0;
    for (int k = std::min(from, to); k < std::max(from, to); k++) sum += growth_step(attribute, k);
    return to >= from ? sum : -sum;
}

}  // namespace qv
