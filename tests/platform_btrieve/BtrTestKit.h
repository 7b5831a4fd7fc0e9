#pragma once
// Test kit of the record manager's tests: a temporary folder, create buffers built
// from segment lists, and a file handle that drives the C entries directly.
#include "platform/btrieve/btrieve.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace btrtest {

// Operation codes and statuses as the callers use them.
enum : uint16_t {
    OPEN = 0, CLOSE = 1, INSERT = 2, UPDATE = 3, DELETE = 4, GET_EQUAL = 5, GET_NEXT = 6, GET_PREV = 7,
    GET_GT = 8, GET_GE = 9, GET_LT = 10, GET_LE = 11, GET_FIRST = 12, GET_LAST = 13, CREATE = 14, STAT = 15,
    BEGIN = 19, END = 20, ABORT = 21, GET_POS = 22, GET_DIRECT = 23, STEP_NEXT = 24, VERSION = 26, UNLOCK = 27,
    RESET = 28, SET_OWNER = 29, CLEAR_OWNER = 30, STEP_FIRST = 33, STEP_LAST = 34, STEP_PREV = 35,
    CONTINUOUS = 42, KEY_ONLY = 50
};

// Key flags and types of a segment specification.
enum : uint16_t { DUP = 0x1, MOD = 0x2, BIN = 0x4, NUL = 0x8, SEG = 0x10, ACS = 0x20, DESC = 0x40, EXT = 0x100 };
enum : uint8_t { T_STRING = 0, T_INTEGER = 1, T_DATE = 3, T_LSTRING = 10, T_ZSTRING = 11, T_UNSIGNED = 14, T_AUTOINC = 15 };

struct SegDef {
    uint16_t pos;  // 1-based
    uint16_t len;
    uint16_t flags;
    uint8_t type = 0;
    uint8_t nullValue = 0;
};
using KeyDef = std::vector<SegDef>;

// The sort weights of the file's collating sequence "vexaLIE2".
const std::array<uint8_t, 256>& lie2Weights();

// A create buffer: header, segments (the follow flag set on all but a key's last),
// and the collating block when any segment asks for it.
std::string createBuffer(uint16_t recordLength, const std::vector<KeyDef>& keys, uint16_t fileFlags = 0,
                         uint16_t pageSize = 4096);

// Whether this run's folders are server folders (VX_TEST_STORE=server): the same cases then
// run against the server store.
bool onServer();

// A fresh folder, removed with its contents at the end; on a server run, a server folder
// of a schema of its own.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& schema() const { return schema_; }  // on a server run

private:
    std::string path_;
    std::string schema_;
};

// The folder's store changed or read behind the engine, as a damaged or foreign file would
// be: the first column of the first row of a query, and a statement with at most one blob
// bound as ?1. On a server run the query is the server's text, its column as bytes in hex.
std::string storeValue(const TempFolder& dir, const std::string& query, const std::string& serverQuery);
void storeWrite(const TempFolder& dir, std::string sql, const std::string& blob = {});

std::array<uint8_t, 16> clientId(uint16_t n);

// One position block on one file, calling with a client identifier.
class File {
public:
    explicit File(uint16_t client = 1) : client_(clientId(client)) {}
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int16_t call(uint16_t op, void* data, uint32_t& len, void* key, int8_t keyNum, uint8_t keyLen = 255);
    int16_t create(const std::string& path, const std::string& spec);
    int16_t open(const std::string& path, const std::string& owner = "");
    int16_t close();
    // Insert/update of rec; rec receives numbers the engine filled in.
    int16_t insert(std::string& rec, int8_t keyNum = 0);
    int16_t update(const std::string& rec, int8_t keyNum = 0);
    int16_t remove(int8_t keyNum = 0);
    // A get: keyBuf in (search value, padded to 255) and out (found key value).
    int16_t get(uint16_t op, int8_t keyNum, std::string& keyBuf, std::string& rec);
    int16_t getKeyOnly(uint16_t op, int8_t keyNum, std::string& keyBuf);
    int16_t step(uint16_t op, std::string& rec);
    int16_t position(uint32_t& pos);
    int16_t direct(uint32_t pos, int8_t keyNum, std::string& rec, std::string* keyBuf = nullptr);
    int16_t stat(std::string& out);
    int16_t begin() { return txn(BEGIN); }
    int16_t end() { return txn(END); }
    int16_t abort() { return txn(ABORT); }
    int16_t txn(uint16_t op);
    std::array<uint8_t, 16>& client() { return client_; }
    uint8_t* pb() { return pb_; }

private:
    std::array<uint8_t, 16> client_;
    uint8_t pb_[128] = {};
    bool open_ = false;
};

// While it lives, this thread obeys file and folder permissions even when it runs as
// root (the overriding capabilities leave its effective set), so that a read-only folder
// is read-only to the engine's calls made on this thread.
class PermissionsObeyed {
public:
    PermissionsObeyed();
    ~PermissionsObeyed();
    PermissionsObeyed(const PermissionsObeyed&) = delete;
    PermissionsObeyed& operator=(const PermissionsObeyed&) = delete;

private:
    struct Sets {
        uint32_t effective[2], permitted[2], inheritable[2];
    };
    static bool exchange(bool set, Sets& sets);
    Sets saved_{};
};

std::string padKey(const std::string& v);  // to the 255-byte key buffer
std::string hex(const std::string& bytes);  // two lower-case digits a byte
std::string le32(int32_t v);
std::string le16(uint16_t v);
int32_t readLe32(const std::string& s, size_t at);
uint16_t readLe16(const std::string& s, size_t at);

}  // namespace btrtest
