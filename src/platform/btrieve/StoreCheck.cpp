// The checks of a folder's store file made before it is attached. SQLite takes a damaged
// file, a foreign one or a log it cannot read without a word, and attaching writes to them
// (the log is set up; a log it cannot read is started afresh, losing what it held), so what
// is wrong is found here, from the raw bytes, while the files are still untouched. Only the
// header, the log's header and the chain of free pages are read: a full check of every page
// belongs to the maintenance tools.
#include "platform/btrieve/BtrInternal.h"
#include "platform/btrieve/SqliteStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vx::btr {
namespace {

constexpr size_t kSqliteHeaderSize = 100;
constexpr size_t kLogHeaderSize = 32;
constexpr char kMagic[] = "SQLite format 3";  // and its NUL: 16 bytes

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

class ReadFile {
public:
    explicit ReadFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~ReadFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;
    bool ok() const { return fd_ >= 0; }
    bool regular() const {
        struct stat st{};
        return ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    }
    off_t size() const {
        struct stat st{};
        return ::fstat(fd_, &st) == 0 ? st.st_size : -1;
    }
    bool read(off_t at, void* out, size_t n) const { return ::pread(fd_, out, n, at) == ssize_t(n); }

private:
    int fd_;
};

// The log's own checksum of its header (the byte order named by the magic's low bit).
bool logHeaderWhole(const uint8_t* h) {
    const uint32_t magic = be32(h);
    if ((magic & ~1u) != 0x377f0682u) return false;
    const bool bigEndian = magic & 1;
    uint32_t s1 = 0, s2 = 0;
    for (size_t i = 0; i < 24; i += 8) {
        s1 += (bigEndian ? be32(h + i) : le32(h + i)) + s2;
        s2 += (bigEndian ? be32(h + i + 4) : le32(h + i + 4)) + s1;
    }
    return s1 == be32(h + 24) && s2 == be32(h + 28);
}

// A log that is present must be one SQLite can read: an empty one, or a whole header of a
// known version and of the store's page size (0: of any).
bool logReadable(const std::string& file, uint32_t pageSize) {
    ReadFile log(file + "-wal");
    if (!log.ok()) return errno == ENOENT;
    const off_t n = log.size();
    if (n == 0) return true;
    uint8_t h[kLogHeaderSize];
    if (n < off_t(kLogHeaderSize) || !log.read(0, h, sizeof h)) return false;
    return logHeaderWhole(h) && be32(h + 4) == 3007000 && (pageSize == 0 || be32(h + 8) == pageSize);
}

// The free pages: a chain of trunk pages, each listing leaf pages, all inside the store and
// as many as the header counts.
bool freePagesWhole(const ReadFile& store, const uint8_t* header, uint32_t pageSize, uint32_t pages) {
    const uint32_t usable = pageSize - header[20];
    const uint32_t maxLeaves = usable / 4 - 2;
    const uint32_t count = be32(header + 36);
    uint32_t trunk = be32(header + 32), seen = 0;
    std::string leaves;
    while (trunk != 0) {
        if (trunk < 2 || trunk > pages || seen >= count) return false;
        uint8_t head[8];
        if (!store.read(off_t(trunk - 1) * pageSize, head, sizeof head)) return false;
        const uint32_t n = be32(head + 4);
        if (n > maxLeaves || n > count - seen - 1) return false;
        leaves.resize(size_t(n) * 4);
        if (n && !store.read(off_t(trunk - 1) * pageSize + 8, leaves.data(), leaves.size())) return false;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t leaf = be32(reinterpret_cast<const uint8_t*>(leaves.data()) + 4 * i);
            if (leaf < 2 || leaf > pages) return false;
        }
        seen += 1 + n;
        trunk = be32(head);
    }
    return seen == count;
}

}  // namespace

int16_t checkStoreFile(const std::string& file, bool& empty) {
    empty = true;
    ReadFile store(file);
    if (!store.ok()) return errno == ENOENT ? kFileNotFound : kIoError;
    empty = false;
    if (!store.regular()) return kNotBtrieveFile;  // a folder, a device in the store's place
    const off_t size = store.size();
    if (size == 0) {
        // A new store's first pages stay in its log until they are written back; with no log
        // it holds nothing (a first create failed before it wrote).
        struct stat st{};
        empty = ::stat((file + "-wal").c_str(), &st) != 0 || st.st_size == 0;
        return logReadable(file, 0) ? kOk : kNotBtrieveFile;
    }
    uint8_t h[kSqliteHeaderSize];
    if (size < off_t(kSqliteHeaderSize) || !store.read(0, h, sizeof h) || std::memcmp(h, kMagic, sizeof kMagic) != 0)
        return kNotBtrieveFile;
    const uint32_t pageSize = h[16] == 0 && h[17] == 1 ? 65536u : uint32_t(h[16]) << 8 | h[17];
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || h[20] > pageSize - 480) return kNotBtrieveFile;
    // Every store of this system keeps a log (versions 2); a file without one is another
    // program's database, which attaching would change.
    if (h[18] != 2 || h[19] != 2) return kNotBtrieveFile;
    if (!logReadable(file, pageSize)) return kNotBtrieveFile;
    struct stat st{};
    const bool logKept = ::stat((file + "-wal").c_str(), &st) == 0 && st.st_size > 0;
    // With a log, the newest pages are in the log and the file may lag behind its header;
    // without one (every program closed the store) the file is whole by itself.
    if (logKept) return kOk;
    if (size % pageSize != 0) return kNotBtrieveFile;
    const uint32_t filePages = uint32_t(size / pageSize);
    const bool counted = be32(h + 28) != 0 && std::memcmp(h + 24, h + 92, 4) == 0;
    const uint32_t pages = counted ? be32(h + 28) : filePages;
    if (pages > filePages) return kNotBtrieveFile;  // cut short
    return freePagesWhole(store, h, pageSize, pages) ? kOk : kNotBtrieveFile;
}

}  // namespace vx::btr
