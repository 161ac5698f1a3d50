#include "testkit/minicart.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "dirura/memory.h"

namespace testkit {

namespace stream {

namespace {

constexpr size_t kWindow = 1023;
constexpr size_t kMaxCopy = 33;
constexpr size_t kMaxLiteral = 31;
constexpr size_t kMaxFill = 33;
constexpr size_t kMaxZeros = 257;
constexpr size_t kChainDepth = 48;

struct Encoder {
    std::span<const uint8_t> d;
    Tokens out;
    std::vector<uint8_t> literal;
    std::vector<int64_t> head = std::vector<int64_t>(1 << 16, -1);
    std::vector<int64_t> prev;

    explicit Encoder(std::span<const uint8_t> data) : d(data), prev(data.size(), -1) {}

    void end_token() { out.ends.push_back(out.bytes.size()); }

    void flush_literal() {
        if (literal.empty()) return;
        out.bytes.push_back(static_cast<uint8_t>(0x80 | literal.size()));
        out.bytes.insert(out.bytes.end(), literal.begin(), literal.end());
        end_token();
        literal.clear();
    }

    uint32_t hash(size_t i) const { return (uint32_t{d[i]} << 8 | d[i + 1]) ^ (uint32_t{d[i + 2]} << 5); }

    void insert(size_t i) {
        if (i + 2 >= d.size()) return;
        const uint32_t h = hash(i) & 0xFFFF;
        prev[i] = head[h];
        head[h] = static_cast<int64_t>(i);
    }

    size_t run_of(size_t i, uint8_t b, size_t cap) const {
        size_t n = 0;
        while (i + n < d.size() && d[i + n] == b && n < cap) n++;
        return n;
    }

    // Longest match (overlap allowed) for position i: {length, distance}.
    std::pair<size_t, size_t> match(size_t i) const {
        size_t best = 0, dist = 0;
        if (i + 2 >= d.size()) return {0, 0};
        int64_t c = head[hash(i) & 0xFFFF];
        for (size_t depth = 0; c >= 0 && depth < kChainDepth; depth++, c = prev[c]) {
            const size_t back = i - static_cast<size_t>(c);
            if (back > kWindow) break;
            size_t n = 0;
            while (n < kMaxCopy && i + n < d.size() && d[c + n] == d[i + n]) n++;
            if (n > best) {
                best = n;
                dist = back;
            }
        }
        return {best, dist};
    }

    void run() {
        size_t i = 0;
        while (i < d.size()) {
            const size_t zeros = run_of(i, 0, kMaxZeros);
            const size_t same = run_of(i, d[i], kMaxFill);
            const auto [len, dist] = match(i);
            size_t step = 0;
            if (zeros >= 2 && zeros >= len) {
                flush_literal();
                step = zeros;
                if (step <= 32) {
                    out.bytes.push_back(static_cast<uint8_t>(0xE0 + step - 2));
                } else {
                    out.bytes.push_back(0xFF);
                    out.bytes.push_back(static_cast<uint8_t>(step - 2));
                }
                end_token();
            } else if (same >= 3 && same >= len) {
                flush_literal();
                step = same;
                out.bytes.push_back(static_cast<uint8_t>(0xA0 | (step - 2)));
                out.bytes.push_back(d[i]);
                end_token();
            } else if (len >= 3) {
                flush_literal();
                step = len;
                out.bytes.push_back(static_cast<uint8_t>(((len - 2) << 2) | (dist >> 8)));
                out.bytes.push_back(static_cast<uint8_t>(dist & 0xFF));
                end_token();
            } else {
                literal.push_back(d[i]);
                if (literal.size() == kMaxLiteral) flush_literal();
                step = 1;
            }
            for (size_t k = 0; k < step; k++) insert(i + k);
            i += step;
        }
        flush_literal();
    }
};

}  // namespace

Tokens encode_tokens(std::span<const uint8_t> data) {
    Encoder e(data);
    e.run();
    return std::move(e.out);
}

std::vector<uint8_t> memory_stream(std::span<const uint8_t> data) {
    const Tokens t = encode_tokens(data);
    const uint32_t n = static_cast<uint32_t>(t.bytes.size() + 4);
    std::vector<uint8_t> out{static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                             static_cast<uint8_t>(n)};
    out.insert(out.end(), t.bytes.begin(), t.bytes.end());
    return out;
}

void StreamBuilder::put32(uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out_.push_back(static_cast<uint8_t>(v >> s));
}

void StreamBuilder::start_block() {
    if (out_.empty()) return;
    while ((at_ + out_.size()) % 16 != 0) out_.push_back(pad_);
}

std::vector<uint8_t> StreamBuilder::padded() const {
    std::vector<uint8_t> v = out_;
    while ((at_ + v.size()) % 16 != 0) v.push_back(pad_);
    return v;
}

StreamBuilder& StreamBuilder::block(const std::vector<uint8_t>& tokens) {
    start_block();
    put32(block_header(static_cast<uint32_t>(tokens.size() + 4)));
    out_.insert(out_.end(), tokens.begin(), tokens.end());
    return *this;
}

StreamBuilder& StreamBuilder::planes(const std::vector<std::vector<uint8_t>>& plane_tokens) {
    start_block();
    for (size_t p = 0; p < plane_tokens.size(); p++) {
        const uint32_t n = static_cast<uint32_t>(plane_tokens[p].size() + 4);
        put32(p == 0 ? block_header(n, static_cast<uint32_t>(plane_tokens.size())) : n);
        out_.insert(out_.end(), plane_tokens[p].begin(), plane_tokens[p].end());
    }
    return *this;
}

StreamBuilder& StreamBuilder::data(std::span<const uint8_t> bytes, size_t max_block) {
    const Tokens t = encode_tokens(bytes);
    size_t begin = 0;
    for (size_t k = 0; k < t.ends.size(); k++) {
        const bool last = k + 1 == t.ends.size();
        if (last || t.ends[k + 1] - begin > max_block) {
            block(std::vector<uint8_t>(t.bytes.begin() + static_cast<ptrdiff_t>(begin),
                                       t.bytes.begin() + static_cast<ptrdiff_t>(t.ends[k])));
            begin = t.ends[k];
        }
    }
    return *this;
}

StreamBuilder& StreamBuilder::plane_data(std::span<const uint8_t> bytes, unsigned planes) {
    std::vector<std::vector<uint8_t>> tokens(planes);
    for (unsigned p = 0; p < planes; p++) {
        std::vector<uint8_t> elements;
        for (size_t i = p; i < bytes.size(); i += planes) elements.push_back(bytes[i]);
        tokens[p] = encode_tokens(elements).bytes;
    }
    return this->planes(tokens);
}

StreamBuilder& StreamBuilder::raw(std::span<const uint8_t> bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return *this;
}

}  // namespace stream

std::vector<uint8_t> sample_data(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> d;
    d.reserve(n);
    while (d.size() < n) {
        const size_t len = std::min<size_t>(n - d.size(), 1 + rng() % 300);
        switch (rng() % 5) {
            case 0:  // noise
                for (size_t i = 0; i < len; i++) d.push_back(static_cast<uint8_t>(rng()));
                break;
            case 1:  // zeros
                d.insert(d.end(), len, 0);
                break;
            case 2:  // one byte repeated
                d.insert(d.end(), len, static_cast<uint8_t>(rng()));
                break;
            case 3:  // a repeat of recent bytes
                if (!d.empty()) {
                    const size_t back = 1 + rng() % std::min<size_t>(d.size(), 1100);
                    for (size_t i = 0; i < len; i++) d.push_back(d[d.size() - back]);
                }
                break;
            default:  // a short cycle
                for (size_t i = 0; i < len; i++) d.push_back(static_cast<uint8_t>("QVRL"[i % 4] + (len & 3)));
                break;
        }
    }
    return d;
}

MiniCart& MiniCart::plain_file(uint16_t id, std::vector<uint8_t> bytes, int64_t unpacked) {
    File f;
    f.unpacked_size = unpacked < 0 ? static_cast<uint32_t>(bytes.size()) : static_cast<uint32_t>(unpacked);
    f.unpacked = bytes;
    f.stored = std::move(bytes);
    files_[id] = std::move(f);
    laid_out_ = false;
    return *this;
}

MiniCart& MiniCart::compressed_file(uint16_t id, std::vector<uint8_t> unpacked, size_t max_block, int64_t image_size) {
    File f;
    f.unpacked_size = image_size < 0 ? static_cast<uint32_t>(unpacked.size()) : static_cast<uint32_t>(image_size);
    f.unpacked = std::move(unpacked);
    f.compressed = true;
    f.encode = true;
    f.max_block = max_block;
    files_[id] = std::move(f);
    laid_out_ = false;
    return *this;
}

MiniCart& MiniCart::stored_file(uint16_t id, std::vector<uint8_t> stored, bool compressed, uint32_t unpacked) {
    File f;
    f.stored = std::move(stored);
    f.compressed = compressed;
    f.unpacked_size = unpacked;
    files_[id] = std::move(f);
    laid_out_ = false;
    return *this;
}

MiniCart& MiniCart::align_file(uint16_t id, uint32_t alignment) {
    files_.at(id).alignment = alignment;
    laid_out_ = false;
    return *this;
}

MiniCart& MiniCart::archive(uint16_t file_id, uint16_t first_item, std::vector<std::vector<uint8_t>> items,
                            uint8_t tag) {
    Archive a{file_id, first_item, {}, tag};
    std::vector<uint8_t> bytes;
    for (auto& item : items) {
        a.offsets.push_back(static_cast<uint32_t>(bytes.size()));
        bytes.insert(bytes.end(), item.begin(), item.end());
    }
    plain_file(file_id, std::move(bytes));
    archives_.push_back(std::move(a));
    std::sort(archives_.begin(), archives_.end(),
              [](const Archive& x, const Archive& y) { return x.first_item < y.first_item; });
    return *this;
}

MiniCart& MiniCart::segment(uint16_t id_limit, uint16_t seg) {
    segments_.push_back({id_limit, seg});
    return *this;
}

MiniCart& MiniCart::attachments(uint16_t file_id, std::vector<std::pair<uint32_t, uint32_t>> list,
                                uint32_t end_target) {
    lists_[file_id] = List{std::move(list), end_target};
    return *this;
}

void MiniCart::layout() {
    if (laid_out_) return;
    image_.assign(data_start_, 0);
    entries_.assign(kFileEntries, 0);
    for (uint32_t id = 0; id < kFileEntries; id++) {
        auto it = files_.find(static_cast<uint16_t>(id));
        if (it != files_.end() && id >= 1 && id <= kLastFileId) {
            File& f = it->second;
            while (image_.size() % f.alignment != 0) image_.push_back(0);
            if (f.encode) {
                f.stored =
                    stream::StreamBuilder(static_cast<uint32_t>(image_.size())).data(f.unpacked, f.max_block).bytes();
            }
        }
        entries_[id] = static_cast<uint32_t>(image_.size());
        if (it != files_.end() && id >= 1 && id <= kLastFileId) {
            const File& f = it->second;
            if (f.compressed) entries_[id] |= 0x80000000u;
            image_.insert(image_.end(), f.stored.begin(), f.stored.end());
        }
    }
    laid_out_ = true;
}

const std::vector<uint8_t>& MiniCart::image() {
    layout();
    return image_;
}

uint32_t MiniCart::offset(uint16_t id) {
    layout();
    return entries_.at(id) & 0x7FFFFFFFu;
}

uint32_t MiniCart::packed_size(uint16_t id) { return offset(static_cast<uint16_t>(id + 1)) - offset(id); }

uint32_t MiniCart::unpacked_size(uint16_t id) const {
    auto it = files_.find(id);
    return it == files_.end() ? 0 : it->second.unpacked_size;
}

bool MiniCart::compressed(uint16_t id) const {
    auto it = files_.find(id);
    return it != files_.end() && it->second.compressed;
}

std::vector<uint8_t> MiniCart::contents(uint16_t id) const { return files_.at(id).unpacked; }

uint32_t MiniCart::attachment_list(uint16_t file_id) {
    uint32_t at = kAttachmentLists + 8;  // the shared empty list comes first
    for (auto& [id, list] : lists_) {
        if (id == file_id) return at;
        at += static_cast<uint32_t>(list.records.size() + 1) * 8;
    }
    return kAttachmentLists;
}

void MiniCart::install(uint8_t* rdram) {
    using dirura::mem_w16;
    using dirura::mem_w32;
    layout();
    for (uint32_t id = 0; id < kFileEntries; id++) mem_w32(rdram, kFileTable + id * 4, entries_[id]);
    for (uint32_t id = 1; id <= kLastFileId; id++) {
        const uint32_t rec = kExtentTable + (id - 1) * 8;
        const uint32_t start = 0x80400000u + id * 0x100;  // only the difference counts
        mem_w32(rdram, rec, start);
        mem_w32(rdram, rec + 4, start + unpacked_size(static_cast<uint16_t>(id)));
    }
    uint32_t rec = kSegmentTable;
    for (auto [limit, seg] : segments_) {
        mem_w16(rdram, rec, limit);
        mem_w16(rdram, rec + 2, seg);
        rec += 4;
    }
    mem_w32(rdram, rec, 0);
    rec = kArchiveTable;
    for (const Archive& a : archives_) {
        mem_w16(rdram, rec, a.first_item);
        mem_w16(rdram, rec + 2, a.file_id);
        rec += 4;
        for (size_t k = 0; k < a.offsets.size(); k++) {
            mem_w32(rdram, kItemOffsetTable + (a.first_item - kFirstItem + static_cast<uint32_t>(k)) * 4,
                    (uint32_t{a.tag} << 24) | a.offsets[k]);
        }
    }
    mem_w32(rdram, rec, 0);
    // Attachment lists: an empty list shared by every file without one, then
    // the files' own lists.
    mem_w32(rdram, kAttachmentLists, 0);
    mem_w32(rdram, kAttachmentLists + 4, 0);
    for (uint32_t id = 0; id < kFileEntries; id++) mem_w32(rdram, kAttachmentTable + id * 4, kAttachmentLists);
    for (auto& [id, list] : lists_) {
        uint32_t at = attachment_list(id);
        mem_w32(rdram, kAttachmentTable + id * 4u, at);
        for (auto [item, target] : list.records) {
            mem_w32(rdram, at, item);
            mem_w32(rdram, at + 4, target);
            at += 8;
        }
        mem_w32(rdram, at, 0);
        mem_w32(rdram, at + 4, list.end_target);
    }
}

void MiniCart::dma(uint8_t* rdram, uint32_t rom, uint32_t ram, uint32_t size) {
    layout();
    transfers_.push_back({rom, ram, size});
    for (uint32_t i = 0; i < size; i++) {
        const uint64_t at = uint64_t{rom} + i;
        dirura::mem_w8(rdram, ram + i, at < image_.size() ? image_[at] : 0);
    }
}

void MiniCart::serve_rom_read(uint8_t* rdram, MipsContext* ctx) {
    dma(rdram, static_cast<uint32_t>(ctx->r4), static_cast<uint32_t>(ctx->r5), static_cast<uint32_t>(ctx->r6));
}

}  // namespace testkit
