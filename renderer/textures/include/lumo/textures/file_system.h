// Read-only access to a replacement pack: a folder on disk or a ZIP archive
// (".rtz"). Paths given to and returned by a file system are UTF-8 text
// relative to the pack root; archive entries use "/" as separator.
//
// readFile, fileSize, fileExists and canonicalPath may be called from several
// threads at once; an iterator is used by one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Lumo {

class FileSystemIteratorImplementation {
public:
    virtual ~FileSystemIteratorImplementation() = default;
    // The current file's path relative to the root.
    virtual const std::string& current() = 0;
    virtual void advance() = 0;
    virtual bool equals(const FileSystemIteratorImplementation& other) const = 0;
};

using FileSystemIterator = std::shared_ptr<FileSystemIteratorImplementation>;

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Iteration lists files only, never folders, in no particular order.
    virtual FileSystemIterator begin() = 0;
    virtual FileSystemIterator end() = 0;
    // Fills `buffer` (at least `capacity` bytes) with the file's contents.
    virtual bool readFile(const std::string& path, uint8_t* buffer, uint64_t capacity) const = 0;
    // 0 when the file is absent.
    virtual uint64_t fileSize(const std::string& path) const = 0;
    virtual bool fileExists(const std::string& path) const = 0;
    // The path in the form the file system itself uses; empty when it cannot
    // be formed.
    virtual std::string canonicalPath(const std::string& path) const = 0;

    // The whole file into `bytes`; false for an absent or empty file.
    bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) const;
};

// A folder. No file outside the folder is ever read: a path that leads out of
// it, through ".." or a link, counts as absent.
class FileSystemDirectory : public FileSystem {
public:
    explicit FileSystemDirectory(const std::filesystem::path& rootPath);
    // Does not check the folder (the caller has).
    static std::unique_ptr<FileSystem> create(const std::filesystem::path& path);

    FileSystemIterator begin() override;
    FileSystemIterator end() override;
    bool readFile(const std::string& path, uint8_t* buffer, uint64_t capacity) const override;
    uint64_t fileSize(const std::string& path) const override;
    bool fileExists(const std::string& path) const override;
    std::string canonicalPath(const std::string& path) const override;

private:
    // The file inside the folder that `path` names, links resolved; empty when
    // it leads outside or does not exist.
    std::filesystem::path resolveInside(const std::string& path) const;

    std::filesystem::path rootPath;
    FileSystemIterator endIterator;
};

// A whole file mapped read-only.
class MemoryMappedFile {
public:
    MemoryMappedFile() = default;
    ~MemoryMappedFile();
    MemoryMappedFile(const MemoryMappedFile&) = delete;
    MemoryMappedFile& operator=(const MemoryMappedFile&) = delete;

    bool open(const std::filesystem::path& path);
    void close();
    const uint8_t* data() const { return view; }
    int64_t size() const { return byteCount; }

private:
    int fileHandle = -1;
    const uint8_t* view = nullptr;
    int64_t byteCount = 0;
};

// Where a pack is: a folder, or an archive with the folder inside it that is
// the pack's root (empty for the archive's root; ignored for folders).
struct ReplacementDirectory {
    std::filesystem::path path;
    std::string zipBasePath;
};

enum class FileSystemZipMethod : uint32_t { Stored = 0, Deflate = 1, Zstd = 2 };

struct FileSystemZipEntry {
    uint64_t index = 0;  // position in the central directory
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint32_t crc32 = 0;
    FileSystemZipMethod method = FileSystemZipMethod::Stored;
};

// A ZIP archive, never unpacked: mapped once, its central directory read once,
// each file decompressed from the mapped bytes when asked for. Stored, deflate
// and Zstandard entries are taken; entries of other methods do not exist.
class FileSystemZip : public FileSystem {
public:
    // `basePath`: the folder inside the archive that is the pack's root (empty
    // for the archive's root). Null when the archive cannot be read.
    static std::unique_ptr<FileSystem> create(const std::filesystem::path& path, const std::string& basePath);
    ~FileSystemZip() override;

    FileSystemIterator begin() override;
    FileSystemIterator end() override;
    bool readFile(const std::string& path, uint8_t* buffer, uint64_t capacity) const override;
    uint64_t fileSize(const std::string& path) const override;
    bool fileExists(const std::string& path) const override;
    std::string canonicalPath(const std::string& path) const override;

    struct State;

private:
    FileSystemZip(const std::filesystem::path& path, const std::string& basePath);
    std::unique_ptr<State> state;
};

}  // namespace Lumo
