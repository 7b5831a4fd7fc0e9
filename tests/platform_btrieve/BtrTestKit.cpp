/*
 * Wraps BTRCALLID for tests, builds and reads the byte buffers it takes, and reaches the store
 * underneath by plain SQL. A File keeps one position block and one client id: a successful open
 * fills the block, and the later record calls work through it until close. The choice made by
 * onServer() decides whether a TempFolder also gets a PostgreSQL schema, and whether storeValue
 * and storeWrite go to that schema or to the SQLite file in the folder. PermissionsObeyed stands
 * apart from these and changes the capabilities of the calling thread for its own lifetime.
 */
#include "BtrTestKit.h"

#include "support/PgServer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace btrtest {

const std::array<uint8_t, 256>& lie2Weights() {
    static const std::array<uint8_t, 256> t = [] {
        std::array<uint8_t, 256> w{};
        // The first 64 bytes weigh their own value, and the twelve rows of sixteen fill the other
        // 192.
        for (int i = 0; i < 0x40; ++i) w[size_t(i)] = uint8_t(i);
        const uint8_t rows[12][16] = {
            {0x40, 0x41, 0x45, 0x47, 0x4B, 0x4D, 0x53, 0x55, 0x57, 0x59, 0x5F, 0x61, 0x63, 0x65, 0x67, 0x69},
            {0x6B, 0x6D, 0x6F, 0x71, 0x75, 0x77, 0x7D, 0x7F, 0x81, 0x5D, 0x83, 0x87, 0x88, 0x89, 0x8A, 0x8B},
            {0x8C, 0x41, 0x45, 0x47, 0x4B, 0x4D, 0x53, 0x55, 0x57, 0x59, 0x5F, 0x61, 0x63, 0x65, 0x67, 0x69},
            {0x6B, 0x6D, 0x6F, 0x71, 0x75, 0x77, 0x7D, 0x7F, 0x81, 0x5D, 0x83, 0x8D, 0x8E, 0x8F, 0x90, 0x91},
            {0x92, 0x94, 0x96, 0x98, 0x9A, 0x9C, 0x9E, 0xA0, 0xA2, 0xA4, 0xA6, 0xA8, 0xAA, 0xAC, 0xAE, 0xB0},
            {0xB2, 0xB4, 0xB6, 0xB8, 0xBA, 0xBC, 0xBE, 0xC0, 0xC2, 0xC4, 0xC6, 0xC8, 0xCA, 0xCC, 0xCE, 0xD0},
            {0x92, 0x94, 0x96, 0x98, 0x9A, 0x9C, 0x9E, 0xA0, 0xA2, 0xA4, 0xA6, 0xA8, 0xAA, 0xAC, 0xAE, 0xB0},
            {0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE0, 0xE1},
            {0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1},
            {0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0x43, 0x43, 0x49, 0x49},
            {0xB2, 0xB4, 0xB6, 0xB8, 0xBA, 0xBC, 0xBE, 0xC0, 0xC2, 0xC4, 0xC6, 0xC8, 0xCA, 0xCC, 0xCE, 0xD0},
            {0x4F, 0x4F, 0x51, 0x51, 0x5B, 0x5B, 0x73, 0x73, 0x79, 0x79, 0x7B, 0x7B, 0x85, 0x85, 0xFE, 0xFF},
        };
        // Row r, column c lands at 0x40 + 16 * r + c, so row 2, column 1 is the weight of byte
        // 0x61 and the last cell that of 0xFF.
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 16; ++c) w[size_t(0x40 + 16 * r + c)] = rows[r][c];
        return w;
    }();
    return t;
}

// The calling thread's capability sets: read them, or set them from `sets`.
bool PermissionsObeyed::exchange(bool set, Sets& sets) {
    // Version 3 splits each 64-bit set over two 32-bit words, hence the two data elements; pid 0
    // means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (set)
        for (int i = 0; i < 2; ++i) data[i] = {sets.effective[i], sets.permitted[i], sets.inheritable[i]};
    // A failed read returns before `sets` is touched.
    if (syscall(set ? SYS_capset : SYS_capget, &header, data) != 0) return false;
    if (!set)
        for (int i = 0; i < 2; ++i) {
            sets.effective[i] = data[i].effective;
            sets.permitted[i] = data[i].permitted;
            sets.inheritable[i] = data[i].inheritable;
        }
    return true;
}

// File permission checks are skipped for a thread holding these capabilities, as root usually
// does. Only the effective set is lowered: the permitted set stays whole, and without it the
// destructor could not raise them again.
PermissionsObeyed::PermissionsObeyed() {
    if (!exchange(false, saved_)) throw std::runtime_error("capget");
    Sets lowered = saved_;
    // The capability number picks word and bit: CAP_DAC_READ_SEARCH is 2, so bit 2 of word 0 is
    // cleared.
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        lowered.effective[cap / 32] &= ~(1u << (cap % 32));
    if (!exchange(true, lowered)) throw std::runtime_error("capset");
}

// Capabilities belong to a thread, so the object must be destroyed on the thread that made it.
PermissionsObeyed::~PermissionsObeyed() { exchange(true, saved_); }

// Low byte first: 0x1234 gives 34 12.
std::string le16(uint16_t v) { return std::string{char(v & 0xff), char(v >> 8)}; }
std::string le32(int32_t v) {
    uint32_t u = uint32_t(v);
    return std::string{char(u & 0xff), char((u >> 8) & 0xff), char((u >> 16) & 0xff), char(u >> 24)};
}
// Starts at the highest byte and shifts down to the lowest. The uint8_t cast keeps a byte over
// 0x7F from spreading its sign, and at() throws when fewer than four bytes are left.
int32_t readLe32(const std::string& s, size_t at) {
    uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | uint8_t(s.at(at + size_t(i)));
    return int32_t(u);
}
uint16_t readLe16(const std::string& s, size_t at) { return uint16_t(uint8_t(s.at(at)) | uint8_t(s.at(at + 1)) << 8); }

// The header takes 16 bytes and each key segment 16 more. The count in the header is of keys, not
// segments: two keys, one of them in two segments, give a count of 2 and 16 + 3 * 16 = 64 bytes.
std::string createBuffer(uint16_t recordLength, const std::vector<KeyDef>& keys, uint16_t fileFlags,
                         uint16_t pageSize) {
    std::string b = le16(recordLength) + le16(pageSize) + le16(uint16_t(keys.size())) + std::string(4, '\0') +
                    le16(fileFlags) + std::string(4, '\0');
    bool acs = false;
    for (const KeyDef& k : keys) {
        for (size_t i = 0; i < k.size(); ++i) {
            const SegDef& s = k[i];
            // SEG marks a segment that another one of the same key follows, so the last segment of
            // a key goes without it.
            uint16_t flags = uint16_t(s.flags | (i + 1 < k.size() ? SEG : 0));
            acs = acs || (flags & ACS);
            b += le16(s.pos) + le16(s.len) + le16(flags) + std::string(4, '\0');
            b += char(s.type);
            b += char(s.nullValue);
            b += std::string(2, '\0');
            b += char(1);
            b += char(0);
        }
    }
    // The collating table is appended once, however many segments ask for it: a signature byte, an
    // eight-byte name and 256 weights, 265 bytes in all.
    if (acs) {
        b += char(0xAC);
        b += "vexaLIE2";
        b.append(reinterpret_cast<const char*>(lie2Weights().data()), 256);
    }
    return b;
}

// The variable is read on the first call only, so a later change of it has no effect. Unset, or
// anything but exactly "server", means SQLite.
bool onServer() {
    static const bool server = [] {
        const char* v = std::getenv("VX_TEST_STORE");
        return v && std::string(v) == "server";
    }();
    return server;
}

TempFolder::TempFolder() {
    // mkdtemp overwrites the six X in place, so it needs a writable string, which then holds the
    // real path.
    std::string tmpl = (std::filesystem::temp_directory_path() / "vxbtrXXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    path_ = tmpl;
    if (onServer()) {
        const vxtest::PgServer& server = vxtest::PgServer::instance();
        schema_ = server.freshSchema();
        server.makeServerFolder(path_, schema_);
    }
}

namespace {

// Takes two digits a byte, so "4a4b" gives two bytes; an odd last digit is dropped and empty text
// gives no bytes.
std::string bytesOfHex(const std::string& hex) {
    std::string b;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) b += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return b;
}

// The search path travels in the same text as the statement, so unqualified table names resolve in
// the folder's own schema.
std::string onSchema(const TempFolder& dir, const std::string& sql) {
    return "SET search_path TO \"" + dir.schema() + "\"; " + sql;
}

}  // namespace

// Returns the first column of the first row as raw bytes, empty when there is no row. The two
// queries differ in form: serverQuery must return its value as hex text, while the SQLite query
// returns the value itself.
std::string storeValue(const TempFolder& dir, const std::string& query, const std::string& serverQuery) {
    if (onServer()) return bytesOfHex(vxtest::PgServer::instance().query(onSchema(dir, serverQuery)));
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(dir.file("vexador.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &s, nullptr), SQLITE_OK);
    std::string value;
    // The bytes are copied here because the column pointer is valid only until the statement is
    // finalized.
    if (sqlite3_step(s) == SQLITE_ROW)
        value.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)), size_t(sqlite3_column_bytes(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return value;
}

// Runs one statement, with `blob` in the place of ?1 if the text has it. SQLite compiles only the
// first statement of a text, so sql should hold just one.
void storeWrite(const TempFolder& dir, std::string sql, const std::string& blob) {
    const size_t param = sql.find("?1");
    if (onServer()) {
        // The blob is written into the text as a literal: the bytes "AB" become decode('4142',
        // 'hex'). Hex digits need no quoting.
        if (param != std::string::npos) sql.replace(param, 2, "decode('" + hex(blob) + "', 'hex')");
        vxtest::PgServer::instance().query(onSchema(dir, sql));
        return;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("vexador.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    if (param != std::string::npos) sqlite3_bind_blob(s, 1, blob.data(), int(blob.size()), SQLITE_TRANSIENT);
    // SQLITE_DONE is expected at the first step, so a statement that returns rows fails the test.
    EXPECT_EQ(sqlite3_step(s), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// The error_code overload keeps a failed removal from throwing out of the destructor. Only the
// folder is removed here, not the server schema.
TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string h;
    // Taken as unsigned, or a byte over 0x7F could give a negative index into digits.
    for (unsigned char c : bytes) {
        h += digits[c >> 4];
        h += digits[c & 15];
    }
    return h;
}

// The number goes in low byte first, so 258 ends the id with 2, 1, and different numbers give
// different clients.
std::array<uint8_t, 16> clientId(uint16_t n) {
    std::array<uint8_t, 16> id{};
    id[12] = 'V';
    id[13] = 'X';
    id[14] = uint8_t(n);
    id[15] = uint8_t(n >> 8);
    return id;
}

File::~File() {
    if (open_) close();
}

// `len` goes in as the size of the data buffer and comes back as the length the call set.
int16_t File::call(uint16_t op, void* data, uint32_t& len, void* key, int8_t keyNum, uint8_t keyLen) {
    return BTRCALLID(op, pb_, data, &len, key, keyLen, keyNum, client_.data());
}

int16_t File::create(const std::string& path, const std::string& spec) {
    std::string buf = spec;
    uint32_t len = uint32_t(buf.size());
    std::string key = padKey(path);
    // A position block of its own leaves pb_ alone, so a file can be created while this object has
    // another one open.
    uint8_t scratch[128] = {};
    return BTRCALLID(CREATE, scratch, buf.data(), &len, key.data(), 255, 0, client_.data());
}

int16_t File::open(const std::string& path, const std::string& owner) {
    // The owner name goes with its terminating zero, so an empty owner is sent as one byte.
    std::string data = owner + '\0';
    uint32_t len = uint32_t(data.size());
    std::string key = padKey(path);
    int16_t st = call(OPEN, data.data(), len, key.data(), -64);
    open_ = st == 0;
    return st;
}

int16_t File::close() {
    uint32_t len = 0;
    char key[255] = {};
    int16_t st = call(CLOSE, nullptr, len, key, 0);
    // A close that fails leaves open_ set, and the destructor then tries once more.
    if (st == 0) open_ = false;
    return st;
}

// The caller's own string is the data buffer, so what the call writes back into the record shows
// there; update works on a copy instead.
int16_t File::insert(std::string& rec, int8_t keyNum) {
    uint32_t len = uint32_t(rec.size());
    char key[255] = {};
    return call(INSERT, rec.data(), len, key, keyNum);
}

int16_t File::update(const std::string& rec, int8_t keyNum) {
    std::string r = rec;
    uint32_t len = uint32_t(r.size());
    char key[255] = {};
    return call(UPDATE, r.data(), len, key, keyNum);
}

// Deletes the current record, so a call that positions the file must come first.
int16_t File::remove(int8_t keyNum) {
    uint32_t len = 0;
    char key[255] = {};
    return call(DELETE, nullptr, len, key, keyNum);
}

// keyBuf carries the search value in and the found key out. It stays 255 bytes long afterwards, so
// compare only its leading bytes. On a non-zero status the record comes back empty.
int16_t File::get(uint16_t op, int8_t keyNum, std::string& keyBuf, std::string& rec) {
    keyBuf.resize(255, '\0');
    std::string buf(12287, '\0');
    uint32_t len = uint32_t(buf.size());
    int16_t st = call(op, buf.data(), len, keyBuf.data(), keyNum);
    rec = st == 0 ? buf.substr(0, len) : std::string();
    return st;
}

// Positions without fetching the record: the data length is zero, and scratch only supplies a
// valid pointer.
int16_t File::getKeyOnly(uint16_t op, int8_t keyNum, std::string& keyBuf) {
    keyBuf.resize(255, '\0');
    uint32_t scratch = 0;
    uint32_t len = 0;
    return call(uint16_t(op + KEY_ONLY), &scratch, len, keyBuf.data(), keyNum);
}

int16_t File::step(uint16_t op, std::string& rec) {
    std::string buf(12287, '\0');
    uint32_t len = uint32_t(buf.size());
    char key[255] = {};
    int16_t st = call(op, buf.data(), len, key, 0);
    rec = st == 0 ? buf.substr(0, len) : std::string();
    return st;
}

// The position returned can be given to direct; it is 0 when the call fails.
int16_t File::position(uint32_t& pos) {
    std::string buf(4, '\0');
    uint32_t len = 4;
    char key[255] = {};
    int16_t st = call(GET_POS, buf.data(), len, key, 0);
    pos = st == 0 ? uint32_t(readLe32(buf, 0)) : 0;
    return st;
}

int16_t File::direct(uint32_t pos, int8_t keyNum, std::string& rec, std::string* keyBuf) {
    std::string buf(12287, '\0');
    // GET_DIRECT takes the position from the first four bytes of the buffer that the record then
    // overwrites.
    std::memcpy(buf.data(), &pos, 4);
    uint32_t len = uint32_t(buf.size());
    std::string key(255, '\0');
    int16_t st = call(GET_DIRECT, buf.data(), len, key.data(), keyNum);
    rec = st == 0 ? buf.substr(0, len) : std::string();
    if (keyBuf) *keyBuf = key;
    return st;
}

int16_t File::stat(std::string& out) {
    out.assign(1920, '\0');
    uint32_t len = 1920;
    std::string key(255, '\0');
    int16_t st = call(STAT, out.data(), len, key.data(), -1);
    // Cut to the length the call returned, or to nothing on failure.
    out.resize(st == 0 ? len : 0);
    return st;
}

// A transaction belongs to the client id rather than to a file, so a blank position block will do,
// no file need be open, and other File objects with the same id are covered too.
int16_t File::txn(uint16_t op) {
    uint32_t len = 0;
    char key[255] = {};
    uint8_t pb[128] = {};
    return BTRCALLID(op, pb, nullptr, &len, key, 0, 0, client_.data());
}

// Zero-fills to the full 255 bytes, so the call has room to write a key back; a longer value is
// cut.
std::string padKey(const std::string& v) {
    std::string k = v;
    k.resize(255, '\0');
    return k;
}

}  // namespace btrtest
