// A game test whose angle and square-root library of the boot segment is faked
// with the host's mathematics: 13-bit angles (0x2000 a turn), f32 results.
#pragma once

#include <cmath>

#include "sym/boot.h"
#include "testkit/guest.h"

namespace field_test {

class MathFakedTest : public testkit::GameTest {
protected:
    void fake_angle_math() {
        fake(sym::angle_atan2).does([](uint8_t*, MipsContext* c) {
            const double a = std::atan2(static_cast<double>(c->f12.fl), static_cast<double>(c->f14.fl));
            c->r2 = static_cast<int32_t>(std::lround(a / (2.0 * M_PI) * 8192.0)) & 0x1FFF;
        });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = static_cast<float>(std::sin((static_cast<uint32_t>(c->r4) & 0x1FFF) * 2.0 * M_PI / 8192.0));
        });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = static_cast<float>(std::cos((static_cast<uint32_t>(c->r4) & 0x1FFF) * 2.0 * M_PI / 8192.0));
        });
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
    }
};

}  // namespace field_test
