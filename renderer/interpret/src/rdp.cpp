#include "lumo/interpret/rdp.h"

namespace Lumo {

namespace rdp_detail {
constexpr std::array<uint8_t, 64> makeCommandLengths() {
    std::array<uint8_t, 64> lengths{};
    for (auto& l : lengths) l = 1;
    // Triangles: 4 units of edges, 8 more with shade, 8 with texture and 2
    // with depth coefficients.
    for (uint32_t i = 0x08; i <= 0x0F; i++) {
        lengths[i] = static_cast<uint8_t>(4 + ((i & 4) ? 8 : 0) + ((i & 2) ? 8 : 0) + ((i & 1) ? 2 : 0));
    }
    lengths[0x24] = 2;  // texture rectangles
    lengths[0x25] = 2;
    return lengths;
}
}  // namespace rdp_detail

const std::array<uint8_t, 64> RDP::commandLengths = rdp_detail::makeCommandLengths();

RDP::RDP(State* state) : state(state) { reset(); }

void RDP::reset() {}

}  // namespace Lumo
