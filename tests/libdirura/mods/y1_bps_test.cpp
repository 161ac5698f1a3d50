// BPS cartridge patches: every action kind against a source image, and the
// damaged patches that must be refused with the output left untouched.
#include <gtest/gtest.h>

#include "y1_builders.h"

namespace {

using namespace dirura::mods;
using modload::BpsWriter;
using modload::Bytes;

const Bytes kSource = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};

BpsResult apply(const Bytes& source, const Bytes& patch, Bytes& out) {
    return apply_bps_patch(source.data(), source.size(), patch.data(), patch.size(), out);
}

TEST(ModBpsPatch, CrcMatchesTheStandardCheckValue) {
    const std::string text = "123456789";
    EXPECT_EQ(crc32_ieee(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0xCBF43926u);
}

TEST(ModBpsPatch, EveryActionKindBuildsTheTarget) {
    // "abcd" read from the source, "XY" from the patch, "ef" copied from the
    // source at 4, "efefe" repeated from the output at 6 (a copy that reads
    // what it writes), "ab" copied from the source going back to 0.
    const Bytes target = {'a', 'b', 'c', 'd', 'X', 'Y', 'e', 'f', 'e', 'f', 'e', 'f', 'e', 'a', 'b'};
    BpsWriter w(kSource.size(), target.size(), "meta data");
    w.source_read(4).target_read({'X', 'Y'}).source_copy(2, 4).target_copy(5, 6).source_copy(2, -6);
    Bytes out = {1, 2, 3};
    ASSERT_EQ(apply(kSource, w.finish(kSource, target), out), BpsResult::Success);
    EXPECT_EQ(out, target);
}

TEST(ModBpsPatch, DamagedPatchesAreRefusedAndLeaveTheOutput) {
    const Bytes target = {'a', 'b', 'Z'};
    const auto good = [&] {
        BpsWriter w(kSource.size(), target.size());
        w.source_read(2).target_read({'Z'});
        return w.finish(kSource, target);
    };
    struct Case {
        const char* name;
        Bytes patch;
        BpsResult expected;
    };
    std::vector<Case> cases;
    {
        Bytes p = good();
        p[0] = 'X';
        cases.push_back({"bad magic", p, BpsResult::Malformed});
    }
    {
        BpsWriter w(kSource.size() + 1, target.size());
        w.source_read(2).target_read({'Z'});
        cases.push_back({"source size differs", w.finish(kSource, target), BpsResult::SourceSizeMismatch});
    }
    {
        Bytes p = good();
        p[p.size() - 12] ^= 1;
        cases.push_back({"source crc", p, BpsResult::ChecksumMismatch});
    }
    {
        Bytes p = good();
        p[p.size() - 8] ^= 1;
        cases.push_back({"target crc", p, BpsResult::ChecksumMismatch});
    }
    {
        Bytes p = good();
        p[p.size() - 4] ^= 1;
        cases.push_back({"patch crc", p, BpsResult::ChecksumMismatch});
    }
    {
        Bytes p = good();
        p.resize(p.size() - 13);  // last action byte and the checksums short
        cases.push_back({"truncated", p, BpsResult::Malformed});
    }
    cases.push_back({"shorter than a header", {'B', 'P', 'S', '1', 0x80}, BpsResult::Malformed});
    {
        BpsWriter w(kSource.size(), 9);
        w.source_read(9);  // one byte past the source
        cases.push_back({"source read past the source", w.finish(kSource, Bytes(9, 0)), BpsResult::Malformed});
    }
    {
        BpsWriter w(kSource.size(), 4);
        w.source_copy(4, 6);  // 6..9 of an 8-byte source
        cases.push_back({"source copy past the source", w.finish(kSource, Bytes(4, 0)), BpsResult::Malformed});
    }
    {
        BpsWriter w(kSource.size(), 4);
        w.source_copy(1, -1);  // before the source
        cases.push_back({"source copy before the source", w.finish(kSource, Bytes(4, 0)), BpsResult::Malformed});
    }
    {
        BpsWriter w(kSource.size(), 4);
        w.target_copy(2, 0);  // nothing written yet to copy from
        cases.push_back({"target copy of unwritten output", w.finish(kSource, Bytes(4, 0)), BpsResult::Malformed});
    }
    {
        BpsWriter w(kSource.size(), 2);
        w.source_read(3);  // output longer than the declared target
        cases.push_back({"action past the declared target", w.finish(kSource, Bytes(3, 0)), BpsResult::Malformed});
    }
    {
        BpsWriter w(kSource.size(), 2, std::string(40, 'm'));
        Bytes p = w.bytes;
        p[6] = 0x80 | 100;  // metadata size 100, past the patch
        modload::le32(p, 0);
        modload::le32(p, 0);
        modload::le32(p, 0);
        cases.push_back({"metadata size past the patch", p, BpsResult::Malformed});
    }
    {
        Bytes p = {'B', 'P', 'S', '1'};
        for (int i = 0; i < 12; i++) p.push_back(0x7F);  // a number that never ends inside the patch
        for (int i = 0; i < 12; i++) p.push_back(0);
        cases.push_back({"endless number", p, BpsResult::Malformed});
    }
    for (const Case& c : cases) {
        Bytes out = {7, 7};
        EXPECT_EQ(apply(kSource, c.patch, out), c.expected) << c.name;
        EXPECT_EQ(out, (Bytes{7, 7})) << c.name;
    }
}

}  // namespace
