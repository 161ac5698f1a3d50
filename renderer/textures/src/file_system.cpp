#include "lumo/textures/file_system.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zstd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace Lumo {

namespace fs = std::filesystem;

namespace {

fs::path pathFromUtf8(const std::string& text) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string utf8FromPath(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace

bool FileSystem::readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) const {
    const uint64_t size = fileSize(path);
    if (size == 0) return false;
    try {
        bytes.resize(size);
    } catch (const std::exception&) {
        // No memory for a file of that size.
        return false;
    }
    return readFile(path, bytes.data(), size);
}

// Folder.

namespace {

class FileSystemDirectoryIterator : public FileSystemIteratorImplementation {
public:
    // An ended iterator when `start` is false.
    FileSystemDirectoryIterator(const fs::path& rootPath, bool start) : rootPath(rootPath) {
        if (start) {
            enumeration = fs::recursive_directory_iterator(rootPath);
            skipToFile();
        }
    }

    const std::string& current() override {
        if (!currentValid) {
            const fs::path relative =
                fs::weakly_canonical(enumeration->path()).lexically_relative(fs::weakly_canonical(rootPath));
            currentPath = utf8FromPath(relative);
            currentValid = true;
        }
        return currentPath;
    }

    void advance() override {
        currentValid = false;
        ++enumeration;
        skipToFile();
    }

    bool equals(const FileSystemIteratorImplementation& other) const override {
        const auto* o = dynamic_cast<const FileSystemDirectoryIterator*>(&other);
        return o != nullptr && enumeration == o->enumeration;
    }

private:
    void skipToFile() {
        while (enumeration != fs::recursive_directory_iterator() && !enumeration->is_regular_file()) ++enumeration;
    }

    fs::recursive_directory_iterator enumeration;
    fs::path rootPath;
    std::string currentPath;
    bool currentValid = false;
};

}  // namespace

FileSystemDirectory::FileSystemDirectory(const fs::path& rootPath)
    : rootPath(rootPath), endIterator(std::make_shared<FileSystemDirectoryIterator>(rootPath, false)) {}

std::unique_ptr<FileSystem> FileSystemDirectory::create(const fs::path& path) {
    return std::make_unique<FileSystemDirectory>(path);
}

FileSystemIterator FileSystemDirectory::begin() {
    return std::make_shared<FileSystemDirectoryIterator>(rootPath, true);
}

FileSystemIterator FileSystemDirectory::end() { return endIterator; }

fs::path FileSystemDirectory::resolveInside(const std::string& path) const {
    if (path.empty()) return {};
    std::error_code error;
    const fs::path resolved = fs::canonical(rootPath / pathFromUtf8(path), error);
    if (error) return {};
    const fs::path root = fs::weakly_canonical(rootPath, error);
    if (error) return {};
    const fs::path relative = resolved.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") return {};
    return resolved;
}

bool FileSystemDirectory::readFile(const std::string& path, uint8_t* buffer, uint64_t capacity) const {
    const fs::path resolved = resolveInside(path);
    if (resolved.empty()) return false;
    FILE* file = std::fopen(resolved.c_str(), "rb");
    if (file == nullptr) return false;
    std::fread(buffer, 1, capacity, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

uint64_t FileSystemDirectory::fileSize(const std::string& path) const {
    const fs::path resolved = resolveInside(path);
    if (resolved.empty()) return 0;
    std::error_code error;
    const uintmax_t size = fs::file_size(resolved, error);
    return error ? 0 : size;
}

bool FileSystemDirectory::fileExists(const std::string& path) const { return !resolveInside(path).empty(); }

std::string FileSystemDirectory::canonicalPath(const std::string& path) const {
    const fs::path resolved = resolveInside(path);
    if (resolved.empty()) return {};
    std::error_code error;
    const fs::path root = fs::weakly_canonical(rootPath, error);
    if (error) return {};
    return utf8FromPath(resolved.lexically_relative(root));
}

// Memory-mapped file.

MemoryMappedFile::~MemoryMappedFile() { close(); }

bool MemoryMappedFile::open(const fs::path& path) {
    close();
    fileHandle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fileHandle < 0) {
        std::fprintf(stderr, "CreateFileW for %s failed with error %lu.\n", utf8FromPath(path).c_str(),
                     static_cast<unsigned long>(errno));
        fileHandle = -1;
        return false;
    }
    struct stat status {};
    if (fstat(fileHandle, &status) != 0) {
        std::fprintf(stderr, "GetFileSizeEx failed with error %lu.\n", static_cast<unsigned long>(errno));
        close();
        return false;
    }
    byteCount = status.st_size;
    void* mapped = mmap(nullptr, static_cast<size_t>(byteCount), PROT_READ, MAP_PRIVATE, fileHandle, 0);
    if (mapped == MAP_FAILED) {
        std::fprintf(stderr, "MapViewOfFile failed with error %lu.\n", static_cast<unsigned long>(errno));
        close();
        return false;
    }
    view = static_cast<const uint8_t*>(mapped);
    return true;
}

void MemoryMappedFile::close() {
    if (view != nullptr) munmap(const_cast<uint8_t*>(view), static_cast<size_t>(byteCount));
    view = nullptr;
    byteCount = 0;
    if (fileHandle >= 0) ::close(fileHandle);
    fileHandle = -1;
}

// Archive.

struct FileSystemZip::State {
    std::unordered_map<std::string, FileSystemZipEntry> entries;
    FileSystemIterator endIterator;
    fs::path archivePath;
    MemoryMappedFile mappedFile;
    std::string basePath;
    bool valid = false;
    // The archive reader over the mapped bytes. It keeps a read position, so
    // reads through it take `readMutex`.
    zip_t* archive = nullptr;
    mutable std::mutex readMutex;
};

namespace {

using ZipEntries = std::unordered_map<std::string, FileSystemZipEntry>;

class FileSystemZipIterator : public FileSystemIteratorImplementation {
public:
    explicit FileSystemZipIterator(ZipEntries::const_iterator position) : position(position) {}
    const std::string& current() override { return position->first; }
    void advance() override { ++position; }
    bool equals(const FileSystemIteratorImplementation& other) const override {
        const auto* o = dynamic_cast<const FileSystemZipIterator*>(&other);
        return o != nullptr && position == o->position;
    }

private:
    ZipEntries::const_iterator position;
};

// The largest size a method makes of `compressed` bytes: deflate expands at
// most 1032 times, a Zstandard block of 4 bytes repeats a byte at most 128 KiB
// times.
uint64_t maximumUncompressedSize(FileSystemZipMethod method, uint64_t compressed) {
    switch (method) {
        case FileSystemZipMethod::Stored: return compressed;
        case FileSystemZipMethod::Deflate: return compressed > UINT64_MAX / 1032 ? UINT64_MAX : compressed * 1032;
        case FileSystemZipMethod::Zstd: return compressed > UINT64_MAX / 32768 ? UINT64_MAX : compressed * 32768;
    }
    return 0;
}

// Reads `size` bytes of the entry at `index`, decompressed by the archive
// reader unless `raw`. False when fewer bytes come or the reader reports an
// error (a damaged stream or a CRC mismatch).
bool readZipEntry(zip_t* archive, uint64_t index, bool raw, uint8_t* buffer, uint64_t size) {
    zip_file_t* file = zip_fopen_index(archive, index, raw ? ZIP_FL_COMPRESSED : 0);
    if (file == nullptr) return false;
    uint64_t done = 0;
    bool ok = true;
    while (done < size) {
        const zip_int64_t n = zip_fread(file, buffer + done, size - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<uint64_t>(n);
    }
    zip_fclose(file);
    return ok && done == size;
}

}  // namespace

FileSystemZip::FileSystemZip(const fs::path& path, const std::string& basePath) : state(std::make_unique<State>()) {
    State& s = *state;
    s.archivePath = path;
    s.basePath = basePath.empty() ? std::string() : basePath + "/";
    if (s.mappedFile.open(path)) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source =
            zip_source_buffer_create(s.mappedFile.data(), static_cast<zip_uint64_t>(s.mappedFile.size()), 0, &error);
        if (source != nullptr) {
            s.archive = zip_open_from_source(source, ZIP_RDONLY, &error);
            if (s.archive == nullptr) zip_source_free(source);
        }
        zip_error_fini(&error);
        s.valid = s.archive != nullptr;
    }
    if (s.valid) {
        const zip_int64_t count = zip_get_num_entries(s.archive, 0);
        for (zip_int64_t i = 0; i < count; i++) {
            zip_stat_t stat;
            zip_stat_init(&stat);
            constexpr zip_uint64_t needed =
                ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
            if (zip_stat_index(s.archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
                (stat.valid & needed) != needed) {
                s.valid = false;
                break;
            }
            std::string name = stat.name;
            if (!name.empty() && (name.back() == '/' || name.back() == '\\')) continue;
            for (char& c : name) {
                if (c == '\\') c = '/';
            }
            if (!s.basePath.empty()) {
                if (name.compare(0, s.basePath.size(), s.basePath) != 0) continue;
                name.erase(0, s.basePath.size());
            }
            FileSystemZipEntry entry;
            switch (stat.comp_method) {
                case 0: entry.method = FileSystemZipMethod::Stored; break;
                case 8: entry.method = FileSystemZipMethod::Deflate; break;
                case 93: entry.method = FileSystemZipMethod::Zstd; break;
                default: continue;
            }
            // A size that the method cannot reach from the stored bytes is
            // damage; the entry is left out rather than read into a buffer of
            // that size.
            if (stat.size > maximumUncompressedSize(entry.method, stat.comp_size)) continue;
            entry.index = static_cast<uint64_t>(i);
            entry.compressedSize = stat.comp_size;
            entry.uncompressedSize = stat.size;
            entry.crc32 = stat.crc;
            s.entries[name] = entry;
        }
    }
    s.endIterator = std::make_shared<FileSystemZipIterator>(s.entries.cend());
}

FileSystemZip::~FileSystemZip() {
    if (state->archive != nullptr) zip_discard(state->archive);
}

std::unique_ptr<FileSystem> FileSystemZip::create(const fs::path& path, const std::string& basePath) {
    std::unique_ptr<FileSystemZip> zip(new FileSystemZip(path, basePath));
    if (!zip->state->valid) return nullptr;
    return zip;
}

FileSystemIterator FileSystemZip::begin() { return std::make_shared<FileSystemZipIterator>(state->entries.cbegin()); }

FileSystemIterator FileSystemZip::end() { return state->endIterator; }

bool FileSystemZip::readFile(const std::string& path, uint8_t* buffer, uint64_t capacity) const {
    const auto it = state->entries.find(path);
    if (it == state->entries.end()) return false;
    const FileSystemZipEntry& entry = it->second;
    if (capacity < entry.uncompressedSize) return false;
    if (entry.method != FileSystemZipMethod::Zstd) {
        std::lock_guard lock(state->readMutex);
        return readZipEntry(state->archive, entry.index, false, buffer, entry.uncompressedSize);
    }
    // The archive reader cannot decode Zstandard: take the compressed bytes
    // and decode the frame here.
    if (entry.compressedSize > static_cast<uint64_t>(state->mappedFile.size())) return false;
    std::vector<uint8_t> compressed(entry.compressedSize);
    {
        std::lock_guard lock(state->readMutex);
        if (!readZipEntry(state->archive, entry.index, true, compressed.data(), compressed.size())) return false;
    }
    const size_t frameSize = ZSTD_findFrameCompressedSize(compressed.data(), compressed.size());
    if (ZSTD_isError(frameSize)) return false;
    const size_t decoded = ZSTD_decompress(buffer, entry.uncompressedSize, compressed.data(), frameSize);
    return !ZSTD_isError(decoded) && decoded == entry.uncompressedSize;
}

uint64_t FileSystemZip::fileSize(const std::string& path) const {
    const auto it = state->entries.find(path);
    return it == state->entries.end() ? 0 : it->second.uncompressedSize;
}

bool FileSystemZip::fileExists(const std::string& path) const { return state->entries.count(path) != 0; }

std::string FileSystemZip::canonicalPath(const std::string& path) const { return path; }

}  // namespace Lumo
