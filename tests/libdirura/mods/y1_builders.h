// Builders of the files a code mod and a ROM-patch mod carry: a BPS patch
// encoder written from the format's definition, a mod_syms.bin writer, and a
// mod file handle held in memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dirura/mods/bps.h"
#include "dirura/mods/files.h"

namespace modload {

using Bytes = std::vector<uint8_t>;

// ---- BPS ----

inline void bps_number(Bytes& out, uint64_t value) {
    for (;;) {
        const uint8_t x = value & 0x7F;
        value >>= 7;
        if (value == 0) {
            out.push_back(0x80 | x);
            return;
        }
        out.push_back(x);
        value--;
    }
}

inline void le32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Patch actions in order; finish() appends the three checksums.
struct BpsWriter {
    Bytes bytes;
    BpsWriter(uint64_t source_size, uint64_t target_size, const std::string& metadata = "") {
        bytes = {'B', 'P', 'S', '1'};
        bps_number(bytes, source_size);
        bps_number(bytes, target_size);
        bps_number(bytes, metadata.size());
        bytes.insert(bytes.end(), metadata.begin(), metadata.end());
    }
    BpsWriter& source_read(uint64_t length) {
        bps_number(bytes, ((length - 1) << 2) | 0);
        return *this;
    }
    BpsWriter& target_read(const Bytes& data) {
        bps_number(bytes, ((data.size() - 1) << 2) | 1);
        bytes.insert(bytes.end(), data.begin(), data.end());
        return *this;
    }
    static uint64_t signed_delta(int64_t delta) {
        return delta < 0 ? (uint64_t(-delta) << 1) | 1 : uint64_t(delta) << 1;
    }
    BpsWriter& source_copy(uint64_t length, int64_t delta) {
        bps_number(bytes, ((length - 1) << 2) | 2);
        bps_number(bytes, signed_delta(delta));
        return *this;
    }
    BpsWriter& target_copy(uint64_t length, int64_t delta) {
        bps_number(bytes, ((length - 1) << 2) | 3);
        bps_number(bytes, signed_delta(delta));
        return *this;
    }
    Bytes finish(const Bytes& source, const Bytes& target) const {
        Bytes out = bytes;
        le32(out, dirura::mods::crc32_ieee(source.data(), source.size()));
        le32(out, dirura::mods::crc32_ieee(target.data(), target.size()));
        le32(out, dirura::mods::crc32_ieee(out.data(), out.size()));
        return out;
    }
};

// ---- mod_syms.bin ----

struct SymsFunction {
    uint32_t offset = 0;
    uint32_t size = 0;
};
struct SymsReloc {
    uint32_t offset = 0;
    uint32_t type = 2;
    uint32_t target_offset = 0;
    uint32_t target = 0x80000000u;
};
struct SymsSection {
    uint32_t flags = 0;
    uint32_t file_offset = 0;
    uint32_t vram = 0x80400000u;
    uint32_t size = 0;
    uint32_t bss = 0;
    std::vector<SymsFunction> functions;
    std::vector<SymsReloc> relocs;
};
struct SymsName {
    uint32_t start = 0;
    uint32_t size = 0;
};
struct SymsFile {
    uint32_t version = 1;
    std::string strings;  // padded to a multiple of 4 unless string_size is set
    int64_t string_size = -1;
    std::vector<SymsSection> sections;
    std::vector<SymsName> dependencies;
    struct Import {
        SymsName name;
        uint32_t dependency = 0;
    };
    std::vector<Import> imports;
    std::vector<Import> dependency_events;
    struct Quad {
        uint32_t a = 0, b = 0, c = 0, d = 0;
    };
    std::vector<Quad> replacements;
    struct Export {
        uint32_t function = 0;
        SymsName name;
    };
    std::vector<Export> exports;
    struct Callback {
        uint32_t event = 0, function = 0;
    };
    std::vector<Callback> callbacks;
    std::vector<SymsName> events;
    std::vector<Quad> hooks;  // function, section rom, vram, flags

    // The offset of a name added to the string data.
    SymsName name(const std::string& text) {
        SymsName n{static_cast<uint32_t>(strings.size()), static_cast<uint32_t>(text.size())};
        strings += text;
        return n;
    }

    Bytes bytes() const {
        std::string data = strings;
        while (data.size() % 4) data.push_back('\0');
        Bytes out = {'N', '6', '4', 'R', 'S', 'Y', 'M', 'S'};
        le32(out, version);
        for (size_t n : {sections.size(), dependencies.size(), imports.size(), dependency_events.size(),
                         replacements.size(), exports.size(), callbacks.size(), events.size(), hooks.size()}) {
            le32(out, static_cast<uint32_t>(n));
        }
        le32(out, string_size >= 0 ? static_cast<uint32_t>(string_size) : static_cast<uint32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
        for (const SymsSection& s : sections) {
            for (uint32_t v : {s.flags, s.file_offset, s.vram, s.size, s.bss, uint32_t(s.functions.size()),
                               uint32_t(s.relocs.size())}) {
                le32(out, v);
            }
            for (const auto& f : s.functions) {
                le32(out, f.offset);
                le32(out, f.size);
            }
            for (const auto& r : s.relocs) {
                for (uint32_t v : {r.offset, r.type, r.target_offset, r.target}) le32(out, v);
            }
        }
        for (const auto& d : dependencies) {
            for (uint32_t v : {0u, d.start, d.size}) le32(out, v);
        }
        for (const auto& i : imports) {
            for (uint32_t v : {i.name.start, i.name.size, i.dependency}) le32(out, v);
        }
        for (const auto& e : dependency_events) {
            for (uint32_t v : {e.name.start, e.name.size, e.dependency}) le32(out, v);
        }
        for (const auto& q : replacements) {
            for (uint32_t v : {q.a, q.b, q.c, q.d}) le32(out, v);
        }
        for (const auto& e : exports) {
            for (uint32_t v : {e.function, e.name.start, e.name.size}) le32(out, v);
        }
        for (const auto& c : callbacks) {
            for (uint32_t v : {c.event, c.function}) le32(out, v);
        }
        for (const auto& e : events) {
            for (uint32_t v : {e.start, e.size}) le32(out, v);
        }
        for (const auto& q : hooks) {
            for (uint32_t v : {q.a, q.b, q.c, q.d}) le32(out, v);
        }
        return out;
    }
};

// ---- Files of a mod, in memory ----

class MemoryFiles final : public dirura::mods::ModFileHandle {
public:
    explicit MemoryFiles(std::map<std::string, Bytes> files) : files_(std::move(files)) {}
    std::vector<uint8_t> read_file(const std::string& name, bool& exists) override {
        auto it = files_.find(name);
        exists = it != files_.end();
        return exists ? it->second : Bytes{};
    }
    bool file_exists(const std::string& name) override { return files_.contains(name); }

private:
    std::map<std::string, Bytes> files_;
};

}  // namespace modload
