#include "lumo/render/replacement_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dds_writer.h"

namespace Lumo {
namespace {

using dds_test::code;
using dds_test::Header;

TEST(DDSHeader, LegacyPixelFormatsGiveTheirDXGIFormat) {
    struct Case {
        const char* name;
        uint32_t pfFlags, fourCC, bits;
        uint32_t masks[4];
        uint32_t dxgi;
        prism::RenderFormat kit;
    };
    using F = prism::RenderFormat;
    const Case cases[] = {
        {"DXT1", 0x4, code("DXT1"), 0, {}, 71, F::BC1_UNORM},
        {"DXT4", 0x4, code("DXT4"), 0, {}, 77, F::BC3_UNORM},
        {"BC5S", 0x4, code("BC5S"), 0, {}, 84, F::BC5_SNORM},
        {"D3D format 113", 0x4, 113, 0, {}, 10, F::R16G16B16A16_FLOAT},
        {"32-bit RGBA", 0x41, 0, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, 28, F::R8G8B8A8_UNORM},
        {"32-bit BGRA", 0x41, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 87, F::B8G8R8A8_UNORM},
        {"32-bit BGR without alpha", 0x40, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0}, 88, F::UNKNOWN},
        {"16-bit 565", 0x40, 0, 16, {0xF800, 0x7E0, 0x1F, 0}, 85, F::UNKNOWN},
        {"16-bit two channels", 0x40, 0, 32, {0xFFFF, 0xFFFF0000, 0, 0}, 35, F::R16G16_UNORM},
        {"luminance with alpha", 0x20001, 0, 16, {0xFF, 0, 0, 0xFF00}, 49, F::R8G8_UNORM},
        {"luminance 16", 0x20000, 0, 16, {0xFFFF, 0, 0, 0}, 56, F::R16_UNORM},
        {"bump 8 bits a channel", 0x80000, 0, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, 31, F::R8G8B8A8_SNORM},
    };
    for (const Case& c : cases) {
        Header h;
        h.pfFlags = c.pfFlags;
        h.fourCC = c.fourCC;
        h.bits = c.bits;
        std::copy(c.masks, c.masks + 4, h.masks);
        DDSDescription d;
        ASSERT_TRUE(decodeDDSHeader(dds_test::file(h, 0), d)) << c.name;
        EXPECT_EQ(d.dxgiFormat, c.dxgi) << c.name;
        EXPECT_EQ(d.type, DDSType::Texture2D) << c.name;
        EXPECT_EQ(d.headerSize, 128u) << c.name;
        EXPECT_EQ(renderFormatFromDXGI(d.dxgiFormat), c.kit) << c.name;
    }
}

TEST(DDSHeader, TypesAndRefusals) {
    DDSDescription d;
    Header dx10;
    dx10.dx10 = true;
    dx10.dxgiFormat = 98;  // BC7
    dx10.miscFlag = 0x4;
    ASSERT_TRUE(decodeDDSHeader(dds_test::file(dx10, 0), d));
    EXPECT_EQ(d.type, DDSType::CubeMap);
    EXPECT_EQ(d.headerSize, 148u);
    EXPECT_TRUE(d.compressed);
    EXPECT_EQ(d.bitsPerTexel, 128u);
    dx10.miscFlag = 0;
    dx10.resourceDimension = 2;
    ASSERT_TRUE(decodeDDSHeader(dds_test::file(dx10, 0), d));
    EXPECT_EQ(d.type, DDSType::Texture1D);

    Header volume;
    volume.caps2 = 0x200000;
    ASSERT_TRUE(decodeDDSHeader(dds_test::file(volume, 0), d));
    EXPECT_EQ(d.type, DDSType::Texture3D);
    Header cube;
    cube.caps2 = 0xFE00;
    ASSERT_TRUE(decodeDDSHeader(dds_test::file(cube, 0), d));
    EXPECT_EQ(d.type, DDSType::CubeMap);

    // Zero sizes read as 1.
    Header zero;
    zero.width = zero.height = zero.mipCount = 0;
    ASSERT_TRUE(decodeDDSHeader(dds_test::file(zero, 0), d));
    EXPECT_EQ(d.width, 1u);
    EXPECT_EQ(d.mipCount, 1u);

    struct Bad {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    Header someFaces;
    someFaces.caps2 = 0x200 | 0x400 | 0x800;
    Header tooManyMips;
    tooManyMips.mipCount = 4;  // a 4x4 image has 3
    Header huge;
    huge.width = 1u << 20;
    Header unknownFormat;
    unknownFormat.masks[3] = 0x12;
    Header arrayOfNone = dx10;
    arrayOfNone.arraySize = 0;
    std::vector<uint8_t> badMagic = dds_test::file(Header{}, 0);
    badMagic[3] = 'X';
    std::vector<uint8_t> badSize = dds_test::file(Header{}, 0);
    badSize[4] = 100;
    std::vector<uint8_t> shortDX10 = dds_test::file(dx10, 0);
    shortDX10.resize(140);
    const Bad bad[] = {
        {"cube map missing faces", dds_test::file(someFaces, 0)},
        {"more mips than the size has", dds_test::file(tooManyMips, 0)},
        {"larger than any texture", dds_test::file(huge, 0)},
        {"pixel format matching no row", dds_test::file(unknownFormat, 0)},
        {"array of no textures", dds_test::file(arrayOfNone, 0)},
        {"wrong magic", badMagic},
        {"wrong header size", badSize},
        {"DX10 header cut short", shortDX10},
        {"shorter than a header", std::vector<uint8_t>(badMagic.begin(), badMagic.begin() + 100)},
    };
    for (const Bad& b : bad) EXPECT_FALSE(decodeDDSHeader(b.bytes, d)) << b.name;
}

TEST(DDSStaging, LevelsStartOn512BytesWithRowsOn256) {
    // 6x6 BC1 with three levels: 8x8 blocks-rounded, level rows of 16, 8, 8 bytes.
    Header h;
    h.width = h.height = 6;
    h.mipCount = 3;
    h.pfFlags = 0x4;
    h.fourCC = code("DXT1");
    const size_t payload = 2 * 16 + 1 * 8 + 1 * 8;
    const auto bytes = dds_test::file(h, payload);
    DDSDescription d;
    ASSERT_TRUE(decodeDDSHeader(bytes, d));
    const DDSStagingLayout layout = ddsStagingLayout(d);
    EXPECT_EQ(layout.width, 8u);
    EXPECT_EQ(layout.height, 8u);
    ASSERT_EQ(layout.levels.size(), 3u);
    struct Expect {
        uint64_t offset;
        uint32_t rowBytes, pitch, rows, width;
    };
    const Expect expected[] = {{0, 16, 256, 2, 8}, {512, 8, 256, 1, 4}, {1024, 8, 256, 1, 2}};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(layout.levels[i].offset, expected[i].offset) << i;
        EXPECT_EQ(layout.levels[i].rowBytes, expected[i].rowBytes) << i;
        EXPECT_EQ(layout.levels[i].pitch, expected[i].pitch) << i;
        EXPECT_EQ(layout.levels[i].rows, expected[i].rows) << i;
        EXPECT_EQ(layout.levels[i].width, expected[i].width) << i;
    }
    EXPECT_EQ(layout.size, 1024u + 256u);

    std::vector<uint8_t> staging(layout.size, 0xEE);
    ASSERT_TRUE(fillDDSStaging(d, layout, bytes, staging.data()));
    EXPECT_EQ(staging[0], 0);
    EXPECT_EQ(staging[15], 15);
    EXPECT_EQ(staging[16], 0);  // padding of the row is cleared
    EXPECT_EQ(staging[256], 16);
    EXPECT_EQ(staging[512], 32);
    EXPECT_EQ(staging[1024 + 7], 47);

    // One byte short of the last level: refused, nothing read past the end.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(fillDDSStaging(d, layout, cut, staging.data()));
}

class PNGFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(convert)) GTEST_SKIP() << convert << " is not installed";
        folder = std::filesystem::temp_directory_path() / ("qv_png_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
    std::vector<uint8_t> make(const std::string& args) {
        const auto out = folder / "out.png";
        std::string command = convert;
        for (const std::string& part : {std::string(args), std::string(out.string())}) command.append(" ").append(part);
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(out, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static constexpr const char* convert = "/usr/bin/convert-im6.q16";
    std::filesystem::path folder;
};

TEST_F(PNGFiles, AnyChannelCountDecodesToRGBA) {
    // Grey with alpha: two channels in the file.
    const auto bytes = make("-size 3x2 xc:'graya(50%,0.25)' -define png:color-type=4");
    std::vector<uint8_t> pixels;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(decodePNG(bytes, pixels, w, h));
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
    ASSERT_EQ(pixels.size(), 3u * 2 * 4);
    EXPECT_NEAR(pixels[0], 128, 1);
    EXPECT_EQ(pixels[0], pixels[1]);
    EXPECT_EQ(pixels[0], pixels[2]);
    EXPECT_NEAR(pixels[3], 64, 1);

    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + bytes.size() / 2);
    EXPECT_FALSE(decodePNG(cut, pixels, w, h));
    EXPECT_FALSE(decodePNG({}, pixels, w, h));

    // A chunk declaring far more bytes than the file holds is refused before
    // anything is reserved for it.
    std::vector<uint8_t> lying = bytes;
    const auto idat = std::search(lying.begin(), lying.end(), std::begin("IDAT"), std::end("IDAT") - 1);
    ASSERT_NE(idat, lying.end());
    const std::array<uint8_t, 4> huge = {0x76, 0x00, 0x00, 0x00};
    std::copy(huge.begin(), huge.end(), idat - 4);
    EXPECT_FALSE(decodePNG(lying, pixels, w, h));
}

}  // namespace
}  // namespace Lumo
