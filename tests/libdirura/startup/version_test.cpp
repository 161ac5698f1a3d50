// Version strings of mod manifests: three 16-bit numbers and an optional suffix.
#include <gtest/gtest.h>

#include "dirura/runtime_version.h"

namespace {

TEST(ParseVersionString, AcceptsThreeNumbersAndAnOptionalSuffix) {
    const struct {
        const char* text;
        bool ok;
        uint32_t major, minor, patch;
        const char* suffix;
    } cases[] = {
        {"0.7.3", true, 0, 7, 3, ""},
        {"1.2.3-beta", true, 1, 2, 3, "-beta"},
        {"1.2.3+build.5", true, 1, 2, 3, "+build.5"},
        {"65535.0.65535", true, 65535, 0, 65535, ""},
        {"65536.0.0", false},   // larger than 16 bits
        {"000001.0.0", false},  // longer than a 16-bit number
        {"1.2", false},
        {"1..3", false},
        {"1.2.", false},
        {"1.2.3x", false},
        {"1.2.3.4", false},
        {"a.2.3", false},
        {"-1.2.3", false},
        {"", false},
    };
    for (const auto& c : cases) {
        dirura::ProjectVersion v{9, 9, 9, "kept"};
        EXPECT_EQ(dirura::parse_version_string(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v.major, c.major) << c.text;
            EXPECT_EQ(v.minor, c.minor) << c.text;
            EXPECT_EQ(v.patch, c.patch) << c.text;
            EXPECT_EQ(v.suffix, c.suffix) << c.text;
        } else {
            EXPECT_EQ(v.suffix, "kept") << c.text << ": a failed parse leaves the record alone";
        }
    }
}

}  // namespace
