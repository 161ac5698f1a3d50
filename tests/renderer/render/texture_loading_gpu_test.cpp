// Replacement images made into GPU textures on lavapipe, from files written by
// ImageMagick.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dds_writer.h"
#include "gpu_fixture.h"
#include "lumo/render/texture_cache.h"

namespace Lumo {
namespace {

constexpr const char* convert = "/usr/bin/convert-im6.q16";

class TextureLoading : public prism_test::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        folder = std::filesystem::temp_directory_path() / ("qv_dds_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        staging.reset();
        GpuTest::TearDown();
    }

    // Writes an 8x4 RGBA image whose texels are all different and converts it.
    std::vector<uint8_t> convertImage(const std::string& options, const std::string& name) {
        const auto in = folder / "in.pam";
        std::ofstream pam(in, std::ios::binary);
        pam << "P7\nWIDTH 8\nHEIGHT 4\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
        for (int i = 0; i < 32; i++) {
            for (int c = 0; c < 3; c++) pam.put(char((i * 37 + c * 11 + 5) & 255));
            pam.put(char(200 + i));
        }
        pam.close();
        const auto out = folder / name;
        std::string command = convert;
        for (const std::string& part : {std::string(in.string()), std::string(options), std::string(out.string())})
            command.append(" ").append(part);
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream file(out, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }

    Texture* load(std::span<const uint8_t> bytes) {
        list->begin();
        Texture* texture = TextureCache::loadTextureFromBytes(device.get(), list.get(), bytes, staging);
        submitAndWait();
        return texture;
    }

    std::filesystem::path folder;
    std::unique_ptr<prism::RenderBuffer> staging;
};

TEST_F(TextureLoading, UncompressedDDSLoadsWithEveryMipLevel) {
    if (!std::filesystem::exists(convert)) GTEST_SKIP() << convert << " is not installed";
    const auto bytes = convertImage("-define dds:compression=none -define dds:mipmaps=3", "out.dds");
    std::unique_ptr<Texture> texture(load(bytes));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->format, prism::RenderFormat::B8G8R8A8_UNORM);
    EXPECT_EQ(texture->width, 8u);
    EXPECT_EQ(texture->height, 4u);
    uint32_t mipCount;
    std::memcpy(&mipCount, bytes.data() + 28, 4);
    ASSERT_GE(mipCount, 3u);
    EXPECT_EQ(texture->mipmaps, mipCount);
    // Levels at 512-byte boundaries, rows 256 bytes apart: 4 rows, 2, then 1.
    EXPECT_EQ(texture->memorySize, 1024u + 512u + 512u * (mipCount - 3) + 256u);

    // Each level holds the bytes the converter wrote for it (BGRA, tightly
    // packed after the 128-byte header), and level 0 is the source image.
    size_t offset = 128;
    for (uint32_t level = 0; level < mipCount; level++) {
        const uint32_t w = std::max(1u, 8u >> level), h = std::max(1u, 4u >> level);
        const auto texels = readTexture(texture->texture.get(), level);
        ASSERT_EQ(texels.size(), size_t(w) * h * 4);
        ASSERT_LE(offset + texels.size(), bytes.size());
        EXPECT_TRUE(std::equal(texels.begin(), texels.end(), bytes.begin() + offset)) << "level " << level;
        offset += texels.size();
    }
    const auto level0 = readTexture(texture->texture.get(), 0);
    EXPECT_EQ(level0[0], (0 * 11 + 5 + 2 * 11) & 255);  // blue of texel 0
    EXPECT_EQ(level0[2], 5);                            // red
    EXPECT_EQ(level0[4 * 9 + 3], 209);                  // alpha of texel 9
    EXPECT_TRUE(log->take().empty());
}

TEST_F(TextureLoading, BlockCompressedDDSIsRoundedToWholeBlocks) {
    if (!std::filesystem::exists(convert)) GTEST_SKIP() << convert << " is not installed";
    const auto bytes = convertImage("-resize 6x6! -define dds:compression=dxt1 -define dds:mipmaps=0", "bc1.dds");
    std::unique_ptr<Texture> texture(load(bytes));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->format, prism::RenderFormat::BC1_UNORM);
    EXPECT_EQ(texture->width, 8u);
    EXPECT_EQ(texture->height, 8u);
    EXPECT_EQ(texture->mipmaps, 1u);
    EXPECT_EQ(texture->memorySize, 2u * 256u);
    EXPECT_TRUE(log->take().empty());
}

TEST_F(TextureLoading, PNGLoadsAsOneLevelOfRGBA) {
    if (!std::filesystem::exists(convert)) GTEST_SKIP() << convert << " is not installed";
    const auto bytes = convertImage("", "out.png");
    std::unique_ptr<Texture> texture(load(bytes));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->format, prism::RenderFormat::R8G8B8A8_UNORM);
    EXPECT_EQ(texture->mipmaps, 1u);
    EXPECT_EQ(texture->memorySize, 4u * 256u);
    const auto texels = readTexture(texture->texture.get(), 0);
    for (int i = 0; i < 32; i++) {
        EXPECT_EQ(texels[i * 4 + 0], (i * 37 + 5) & 255) << i;
        EXPECT_EQ(texels[i * 4 + 3], 200 + i) << i;
    }
    EXPECT_TRUE(log->take().empty());
}

TEST_F(TextureLoading, BadFilesGiveNoTexture) {
    dds_test::Header bgrx;
    bgrx.masks[3] = 0;  // B8G8R8X8: the kit has no such format
    dds_test::Header cube;
    cube.caps2 = 0xFE00;
    dds_test::Header cut;   // 4x4 BGRA needs 64 bytes
    dds_test::Header huge;  // 16384 x 16384 of 16-byte texels: 4 GiB announced
    huge.dx10 = true;
    huge.dxgiFormat = 2;
    huge.width = huge.height = 16384;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"neither DDS nor PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}},
        {"three bytes", {'D', 'D', 'S'}},
        {"format without a kit format", dds_test::file(bgrx, 64)},
        {"cube map", dds_test::file(cube, 6 * 64)},
        {"file shorter than its levels", dds_test::file(cut, 63)},
        {"header announcing far more than its file", dds_test::file(huge, 64)},
        {"PNG signature only", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
    };
    for (const Case& c : cases) {
        list->begin();
        EXPECT_EQ(TextureCache::loadTextureFromBytes(device.get(), list.get(), c.bytes, staging), nullptr) << c.name;
        list->end();
    }
    EXPECT_TRUE(log->take().empty());
}

}  // namespace
}  // namespace Lumo
