// Shared pieces of the controller-pak tests: a scratch working folder (the pak
// image is "saves/mempak.bin" there, as before the game sets its save file),
// the pak log in that folder, guest memory with a stack, and image builders.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "dirura/memory.h"
#include "dirura/pak.h"
#include "testkit/files.h"
#include "testkit/guest.h"

namespace pak_test {

namespace fs = std::filesystem;
using dirura::pak::PakFileEntry;

// Little-endian image bytes, record by record.
class ImageBytes {
public:
    explicit ImageBytes(uint32_t count) : bytes_{'Q', 'V', 'P', 'K'} { le(count, 4); }
    // A record: the header and, when given, data bytes (any length).
    ImageBytes& record(uint8_t in_use, uint16_t company, uint32_t game, uint32_t name, uint32_t ext, uint32_t size,
                       const std::vector<uint8_t>& data = {}) {
        bytes_.push_back(in_use);
        le(company, 2);
        le(game, 4);
        le(name, 4);
        le(ext, 4);
        le(size, 4);
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    ImageBytes& raw(std::initializer_list<uint8_t> extra) {
        bytes_.insert(bytes_.end(), extra);
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    void le(uint32_t v, int n) {
        for (int i = 0; i < n; i++) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t> bytes_;
};

inline std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++) v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

class PakTest : public ::testing::Test {
protected:
    static constexpr uint32_t kStack = 0x80E00000;
    static constexpr uint32_t kRecord = 0x80300000;  // the caller's pak record
    static constexpr uint32_t kName = 0x80301000;
    static constexpr uint32_t kExt = 0x80301010;
    static constexpr uint32_t kOut = 0x80301020;  // file number and other results
    static constexpr uint32_t kBuffer = 0x80310000;
    static constexpr uint16_t kCompany = 0x3459;
    static constexpr uint32_t kGame = 0x4E515645;

    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(folder_.path());
        for (const char* v : {"QV_PAKTEST", "QV_PAK_NEWPACK"}) unsetenv(v);
        setenv("QV_PAKLOG", log_path().c_str(), 1);
        dirura::pak::reset_pak_for_tests();
        set_name("SAVE", "DAT0");
    }
    void TearDown() override {
        dirura::pak::reset_pak_for_tests();
        unsetenv("QV_PAKLOG");
        fs::current_path(previous_);
    }

    uint8_t* rdram() const { return mem_.rdram(); }
    fs::path image_path() const { return folder_.path() / "saves" / "mempak.bin"; }
    fs::path log_path() const { return folder_.path() / "pak.log"; }
    std::string log_text() const { return testkit::read_text(log_path()); }
    void write_image(const std::vector<uint8_t>& bytes) const { testkit::write_file(image_path(), bytes); }
    std::vector<uint8_t> image() const { return testkit::read_file(image_path()); }

    // The identity's name and extension as four text bytes each, in host order.
    void set_name(const char* name, const char* ext) {
        std::memcpy(rdram() + dirura::guest_offset(kName), name, 4);
        std::memcpy(rdram() + dirura::guest_offset(kExt), ext, 4);
    }

    // Runs a pak call with a0..a3 and the stack words from sp + 16; returns v0.
    int32_t call(dirura::GuestFn* fn, std::initializer_list<uint32_t> a, std::initializer_list<uint32_t> stack = {}) {
        ctx_ = MipsContext{};
        ctx_.r29 = sext32(kStack);
        ctx_.r31 = sext32(0x80001234);
        gpr* regs = &ctx_.r4;
        for (size_t i = 0; i < a.size(); i++) regs[i] = sext32(a.begin()[i]);
        uint32_t at = kStack + 16;
        for (uint32_t w : stack) {
            dirura::mem_w32(rdram(), at, w);
            at += 4;
        }
        fn(rdram(), &ctx_);
        return static_cast<int32_t>(ctx_.r2);
    }

    // The common calls on the fixture's identity.
    int32_t allocate(int32_t size) {
        return call(dirura::pak::osPfsAllocateFile, {kRecord, kCompany, kGame, kName},
                    {kExt, static_cast<uint32_t>(size), kOut});
    }
    int32_t find() { return call(dirura::pak::osPfsFindFile, {kRecord, kCompany, kGame, kName}, {kExt, kOut}); }
    int32_t remove() { return call(dirura::pak::osPfsDeleteFile, {kRecord, kCompany, kGame, kName}, {kExt}); }
    int32_t read_write(uint32_t file, bool write, int32_t offset, int32_t size) {
        return call(dirura::pak::osPfsReadWriteFile, {kRecord, file, write ? 1u : 0u, static_cast<uint32_t>(offset)},
                    {static_cast<uint32_t>(size), kBuffer});
    }
    uint32_t out() const { return dirura::mem_u32(rdram(), kOut); }
    uint32_t free_bytes() {
        call(dirura::pak::osPfsFreeBlocks, {kRecord, kOut});
        return out();
    }
    std::vector<PakFileEntry> files() const { return dirura::pak::pak_view().files; }

    testkit::TempFolder folder_{"qv_pak_"};
    testkit::GuestMemory mem_;
    MipsContext ctx_;

private:
    fs::path previous_;
};

}  // namespace pak_test
