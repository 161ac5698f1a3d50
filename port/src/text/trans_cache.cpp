// trans.bin: every decoded game file seen so far, untranslated, so that a
// later run places a file in guest memory without decoding it again. The file
// is held whole in memory; an append writes only the new entry and the count.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "dirura/log.h"
#include "guest_bytes.h"
#include "qv/file_replace.h"
#include "qv/text.h"

namespace qv {

namespace {

using File = TranslationCacheFile;

// The start value of the source-key hash (FNV-1a steps with their usual prime).
constexpr uint64_t kSourceKeyStart = 0x51564452414E5331ull;
constexpr uint64_t kSourceKeyPrime = 0x100000001b3ull;

uint32_t get_u32(const std::vector<uint8_t>& v, size_t at) {
    return uint32_t{v[at]} | (uint32_t{v[at + 1]} << 8) | (uint32_t{v[at + 2]} << 16) | (uint32_t{v[at + 3]} << 24);
}
uint64_t get_u64(const std::vector<uint8_t>& v, size_t at) {
    return uint64_t{get_u32(v, at)} | (uint64_t{get_u32(v, at + 4)} << 32);
}
void put_u32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(value >> (8 * i));
}
void put_u64(uint8_t* p, uint64_t value) {
    put_u32(p, static_cast<uint32_t>(value));
    put_u32(p + 4, static_cast<uint32_t>(value >> 32));
}

void fresh_header(std::vector<uint8_t>& image, uint64_t source_key) {
    image.assign(File::kHeaderSize, 0);
    std::memcpy(image.data(), File::kMagic, File::kMagicSize);
    put_u32(image.data() + File::kVersionOffset, File::kVersion);
    put_u64(image.data() + File::kSourceKeyOffset, source_key);
}

bool header_valid(const std::vector<uint8_t>& image, uint64_t source_key) {
    return image.size() >= File::kHeaderSize && std::memcmp(image.data(), File::kMagic, File::kMagicSize) == 0 &&
           get_u32(image, File::kVersionOffset) == File::kVersion &&
           get_u64(image, File::kSourceKeyOffset) == source_key;
}

bool write_all(std::FILE* f, const uint8_t* data, size_t n) { return n == 0 || std::fwrite(data, 1, n, f) == n; }

}  // namespace

uint64_t cache_source_key(const uint8_t* data, size_t size) {
    uint64_t h = kSourceKeyStart;
    for (size_t i = 0; i < size; i++) h = (h ^ data[i]) * kSourceKeyPrime;
    return h;
}

void TranslationCache::load() {
    index_.clear();
    image_.clear();
    file_matches_ = false;

    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);

    // Only a regular file is read (a folder of that name opens on some systems
    // and reports a nonsense size).
    const uintmax_t size = std::filesystem::is_regular_file(path_, ec) ? std::filesystem::file_size(path_, ec) : 0;
    if (!ec && size > File::kHeaderSize) {
        if (std::FILE* f = std::fopen(path_.string().c_str(), "rb")) {
            try {
                image_.resize(static_cast<size_t>(size));
                if (std::fread(image_.data(), 1, image_.size(), f) != image_.size()) image_.clear();
            } catch (const std::bad_alloc&) {
                image_.clear();
            }
            std::fclose(f);
        }
    }

    if (!header_valid(image_, source_key_)) {
        fresh_header(image_, source_key_);
        return;
    }

    size_t pos = File::kHeaderSize;
    uint32_t entries = 0;
    while (image_.size() - pos >= File::kEntryHeadSize) {
        const uint32_t length = get_u32(image_, pos + 8);
        if (length > File::kMaxLength || pos + File::kEntryHeadSize + length > image_.size()) break;
        const uint32_t src = get_u32(image_, pos);
        const uint32_t size = get_u32(image_, pos + 4);
        index_[cache_entry_key(src, size)] = CacheEntry{pos + File::kEntryHeadSize, length};
        pos += File::kEntryHeadSize + length;
        entries++;
    }
    file_matches_ = true;
    if (pos != image_.size()) {
        // A damaged or cut tail (an interrupted append, a foreign write): keep
        // the entries before it; the next append writes the file whole.
        log_printf("[trans] cache dañado en el byte %zu de %zu: se conservan %u entradas y se descarta el resto (%s)\n",
                   pos, image_.size(), entries, path_.string().c_str());
        image_.resize(pos);
        put_u32(image_.data() + File::kCountOffset, entries);
        file_matches_ = false;
    }
    log_printf("[trans] cache cargado: %zu entradas, %.1f MB (%s)\n", index_.size(),
               static_cast<double>(image_.size()) / 1048576.0, path_.string().c_str());
}

void TranslationCache::save(uint32_t src, uint32_t size, const uint8_t* data, uint32_t length) {
    if (!header_valid(image_, source_key_)) {
        fresh_header(image_, source_key_);
        index_.clear();
        file_matches_ = false;
    }
    const size_t offset = image_.size();
    uint8_t head[File::kEntryHeadSize] = {};
    put_u32(head, src);
    put_u32(head + 4, size);
    put_u32(head + 8, length);
    image_.insert(image_.end(), head, head + File::kEntryHeadSize);
    if (length > 0) image_.insert(image_.end(), data, data + length);
    index_[cache_entry_key(src, size)] = CacheEntry{offset + File::kEntryHeadSize, length};
    put_u32(image_.data() + File::kCountOffset, get_u32(image_, File::kCountOffset) + 1);

    if (file_matches_) {
        if (std::FILE* f = std::fopen(path_.string().c_str(), "r+b")) {
            bool ok = std::fseek(f, 0, SEEK_END) == 0 && std::ftell(f) == static_cast<long>(offset) &&
                      write_all(f, image_.data() + offset, image_.size() - offset) &&
                      std::fseek(f, static_cast<long>(File::kCountOffset), SEEK_SET) == 0 &&
                      write_all(f, image_.data() + File::kCountOffset, 8);
            ok = std::fclose(f) == 0 && ok;
            if (ok) return;
        }
    }
    write_whole_file();
}

// Writes the image through a temporary file renamed over the old one, so that
// a failed write leaves the old file as it was.
void TranslationCache::write_whole_file() {
    file_matches_ = false;
    const std::string_view bytes(reinterpret_cast<const char*>(image_.data()), image_.size());
    if (!replace_file(path_, bytes).ok()) return;
    file_matches_ = true;
}

void TranslationCache::store_guest_block(const uint8_t* rdram, uint32_t src, uint32_t size, uint32_t dst,
                                         uint32_t length) {
    if (length < 1 || length > File::kMaxLength || contains(src, size)) return;
    std::vector<uint8_t> bytes(length);
    if (!text_detail::read_guest_bytes(rdram, dst, bytes.data(), length)) return;
    save(src, size, bytes.data(), length);
}

const uint8_t* TranslationCache::find(uint32_t src, uint32_t size, uint32_t* length) const {
    auto it = index_.find(cache_entry_key(src, size));
    if (it == index_.end()) return nullptr;
    if (length) *length = it->second.length;
    return image_.data() + it->second.offset;
}

bool TranslationCache::contains(uint32_t src, uint32_t size) const {
    return index_.count(cache_entry_key(src, size)) != 0;
}

TranslationCache& translation_cache() {
    static TranslationCache cache;
    return cache;
}

void load_translation_cache() { translation_cache().load(); }

void save_translation_cache(uint32_t src, uint32_t size, const uint8_t* data, uint32_t length) {
    translation_cache().save(src, size, data, length);
}

void cache_store_guest_block(const uint8_t* rdram, uint32_t src, uint32_t size, uint32_t dst, uint32_t length) {
    translation_cache().store_guest_block(rdram, src, size, dst, length);
}

}  // namespace qv
