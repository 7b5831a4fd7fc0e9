// What both stores share: the statement cache of a connection, the busy wait, and the test
// shims that inject failures and count writes.
#include "platform/btrieve/BtrInternal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace vx::btr {
namespace {

// setFault replaces this as a whole and armedFaultFor counts against it, both under faultMutex, so
// a newly armed fault starts its count from zero.
struct Fault {
    CallKind kind = CallKind::Other;  // Other: no fault armed
    int nth = 0;
    int16_t code = kOk;  // kOk for a busy fault: the call's own busy status
    bool always = false;
    int seen = 0;
};

// A file that reads as a damaged one would: the statistics' count off by countSkew; records
// unreadable along one path; physical steps that go back to the start after every loopAfter.
struct Damage {
    // Added to nothing here: countSkew hands it out, and zero means the count is left true.
    int64_t countSkew = 0;
    ReadPath unreadablePath = ReadPath::Key;
    std::set<int64_t> unreadable;
    int loopAfter = 0;  // 0: no loop
    int stepsSeen = 0;
};

// Lives as long as the process: the engine's snapshot reaper may step at exit.
std::mutex& faultMutex = *new std::mutex;
Fault& fault = *new Fault;
Damage& damage = *new Damage;

// A whole decimal number, with an optional sign.
bool readNumber(const std::string& s, int64_t& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    v = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && *end == 0;
}

}  // namespace

// Raised only after the fault or damage behind them is stored. The damage queries test damageArmed
// before locking, so a run with nothing armed takes no lock there.
std::atomic<bool> faultArmed{false}, damageArmed{false};

// The environment is read at the first call and the answer kept. An unset, zero, negative or
// non-numeric value gives 5000 ms.
int busyTimeoutMs() {
    static const int ms = [] {
        const char* v = std::getenv("VEXADOR_BTRIEVE_BUSY_MS");
        int n = v ? std::atoi(v) : 0;
        return n > 0 ? n : 5000;
    }();
    return ms;
}

namespace {

// Reads the environment's fault once, when the library is loaded.
const int faultFromEnvironment = [] {
    // setFault clears before it parses, so a malformed value leaves nothing armed.
    const char* v = std::getenv("VEXADOR_BTRIEVE_FAULT");
    return v ? setFault(v) : 0;
}();

}  // namespace

void killPoint(const char* step) {
    const char* wanted = std::getenv("VEXADOR_BTRIEVE_KILL");
    // SIGKILL cannot be caught: no destructor, rollback or flush of the process runs after it.
    if (wanted && std::strcmp(wanted, step) == 0) ::raise(SIGKILL);
}

namespace {

// Runs inside setFault, which already holds faultMutex and has cleared the old damage. It must not
// lock again, as the mutex is not recursive.
int setDamage(const std::vector<std::string>& parts) {
    int64_t n = 0;
    if (parts[0] == "count") {
        if (parts.size() != 2 || !readNumber(parts[1], n) || n == 0) return -1;
        damage.countSkew = n;
        damageArmed = true;
        return 0;
    }
    if (parts[0] == "loop") {
        if (parts.size() != 2 || !readNumber(parts[1], n) || n < 1 || n > INT32_MAX) return -1;
        damage.loopAfter = int(n);
        damageArmed = true;
        return 0;
    }
    static const std::map<std::string, ReadPath> paths{{"key", ReadPath::Key},
                                                       {"keyonly", ReadPath::KeyOnly},
                                                       {"next", ReadPath::StepForward},
                                                       {"prev", ReadPath::StepBackward},
                                                       {"copy", ReadPath::Copy}};
    if (parts.size() != 3) return -1;
    auto p = paths.find(parts[1]);
    if (p == paths.end()) return -1;
    // Built aside and moved in at the end, so a bad number halfway through the list arms nothing.
    Damage d;
    d.unreadablePath = p->second;
    for (size_t start = 0;;) {
        size_t comma = parts[2].find(',', start);
        // For "unreadable:key:12,40" the pieces are "12" and "40". An empty piece, as in "12,,40"
        // or after a trailing comma, fails readNumber and refuses the whole list.
        if (!readNumber(parts[2].substr(start, comma == std::string::npos ? std::string::npos : comma - start), n) ||
            n < 1)
            return -1;
        d.unreadable.insert(n);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    damage = std::move(d);
    damageArmed = true;
    return 0;
}

}  // namespace

int64_t countSkew() {
    if (!damageArmed) return 0;
    std::lock_guard lock(faultMutex);
    return damage.countSkew;
}

// Needs no look at damageArmed to be right: with no damage set the list of ids is empty and the
// answer is false.
bool armedUnreadableAlong(ReadPath path, int64_t id) {
    std::lock_guard lock(faultMutex);
    return damage.unreadablePath == path && damage.unreadable.count(id) > 0;
}

// Returns a copy made under the lock, in ascending order of id as the set keeps them.
std::vector<int64_t> unreadableOn(ReadPath path) {
    if (!damageArmed) return {};
    std::lock_guard lock(faultMutex);
    if (damage.unreadablePath != path) return {};
    return {damage.unreadable.begin(), damage.unreadable.end()};
}

bool stepLoopsBack() {
    if (!damageArmed) return false;
    std::lock_guard lock(faultMutex);
    if (!damage.loopAfter) return false;
    // With loopAfter 3, calls one to three answer false, the fourth answers true and sets the
    // count back, and the eighth is the next true. The count is shared by all callers in the
    // process.
    if (++damage.stepsSeen <= damage.loopAfter) return false;
    damage.stepsSeen = 0;
    return true;
}

// Arms one fault or one damage at a time, and null or an empty string only disarms.
// "insert:3:full" fails the third insert with kDiskFull; "insert:3:full:always" fails the third
// and each one after it. Returns 0, or -1 for a spec it refuses.
int setFault(const char* spec) {
    std::lock_guard lock(faultMutex);
    fault = Fault{};
    damage = Damage{};
    faultArmed = false;
    damageArmed = false;
    if (!spec || !*spec) return 0;
    std::string s(spec);
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        size_t colon = s.find(':', start);
        parts.push_back(s.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    // Damage specs have two or three parts of their own form, so they must branch off before the
    // part count of a fault is checked.
    if (parts[0] == "count" || parts[0] == "loop" || parts[0] == "unreadable") return setDamage(parts);
    if (parts.size() < 3 || parts.size() > 4) return -1;
    static const std::map<std::string, CallKind> kinds{{"read", CallKind::Read},
                                                       {"insert", CallKind::Insert},
                                                       {"update", CallKind::Update},
                                                       {"delete", CallKind::Delete},
                                                       {"commit", CallKind::Commit},
                                                       {"rename", CallKind::Rename},
                                                       {"drop", CallKind::Drop},
                                                       {"create", CallKind::Create},
                                                       {"copy", CallKind::Copy},
                                                       {"snapshot", CallKind::Snapshot}};
    static const std::map<std::string, int16_t> codes{
        {"ioerr", kIoError}, {"full", kDiskFull}, {"busy", kOk}, {"cantopen", kIoError}};
    auto k = kinds.find(parts[0]);
    auto c = codes.find(parts[2]);
    // Text that is no number gives 0 here and is refused by the test for nth below 1.
    int nth = std::atoi(parts[1].c_str());
    if (k == kinds.end() || c == codes.end() || nth < 1) return -1;
    if (parts.size() == 4 && parts[3] != "always") return -1;
    fault = Fault{k->second, nth, c->second, parts.size() == 4, 0};
    faultArmed = true;
    return 0;
}

int16_t armedFaultFor(CallKind kind, int16_t busy) {
    (void)faultFromEnvironment;
    std::lock_guard lock(faultMutex);
    // Other stands for an unarmed fault, so a call that itself has kind Other must not match it.
    // Calls of a different kind do not move the count.
    if (fault.kind == CallKind::Other || fault.kind != kind) return kOk;
    ++fault.seen;
    // For "read:2:busy" the first read passes, the second gets the caller's own busy status and
    // the third passes again.
    if (fault.seen == fault.nth || (fault.always && fault.seen > fault.nth)) return fault.code ? fault.code : busy;
    return kOk;
}

namespace {

struct WriteTally {
    long inserts = 0, updates = 0, deletes = 0;
};
std::map<std::string, WriteTally>& tallies = *new std::map<std::string, WriteTally>;
// Writes are tallied from the first mark on: until a test asks for the tally, a write costs no
// lock and no look-up of its file's name.
std::atomic<bool> tallying{false};

// Changes ASCII letters only, whatever the locale; other bytes stay as they are, and null becomes
// an empty name.
std::string lowerName(const char* name) {
    std::string s(name ? name : "");
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

}  // namespace

// The name is used as given, while writesSinceMark looks it up in lower case, so it must arrive in
// lower case to be found.
void countWrite(const std::string& fileName, CallKind kind) {
    // Relaxed order is enough, because the tallies themselves are read and changed only under
    // faultMutex.
    if (!tallying.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(faultMutex);
    WriteTally& t = tallies[fileName];
    if (kind == CallKind::Insert) ++t.inserts;
    else if (kind == CallKind::Update) ++t.updates;
    else if (kind == CallKind::Delete) ++t.deletes;
}

void markWrites() {
    std::lock_guard lock(faultMutex);
    tallies.clear();
    tallying = true;
}

// A null or empty kind gives the sum of the three counts, an unknown kind -1, and a file without
// writes since the mark 0.
long writesSinceMark(const char* fileName, const char* kind) {
    std::lock_guard lock(faultMutex);
    const auto it = tallies.find(lowerName(fileName));
    const WriteTally t = it == tallies.end() ? WriteTally{} : it->second;
    const std::string k(kind ? kind : "");
    if (k.empty()) return t.inserts + t.updates + t.deletes;
    if (k == "insert") return t.inserts;
    if (k == "update") return t.updates;
    if (k == "delete") return t.deletes;
    return -1;
}

// ---- Connection ----

const std::vector<std::string>& catalogueColumnsV1() {
    static const std::vector<std::string> v{"id", "name", "spec", "records", "dist", "owner"};
    return v;
}

const std::vector<std::string>& catalogueColumns() {
    // The newer column stands last, where addChangedColumn's ALTER TABLE puts it, so new and
    // upgraded catalogues have the same column order.
    static const std::vector<std::string> v{"id", "name", "spec", "records", "dist", "owner", "changed"};
    return v;
}

// Milliseconds of the wall clock, which can step back when the system's time is set.
int64_t changeStamp() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

Connection::~Connection() = default;

// One statement is kept per SQL text. Preparing the same text again resets that same object, which
// ends a walk still being read from it. The reference holds until forgetStatements.
Stmt& Connection::prepare(const std::string& sql) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) return it->second->reset();
    auto& slot = cache_[sql];
    try {
        slot = makeStmt(sql);
    } catch (...) {
        // The slot was made before the statement; left empty, it would be found by the next
        // prepare of this text and dereferenced as null.
        cache_.erase(sql);
        throw;
    }
    return *slot;
}

void Connection::exec(const std::string& sql, CallKind kind, int16_t busy) {
    Stmt& s = prepare(sql);
    // Steps once, so further rows are dropped. If it throws, the reset below is skipped and the
    // next prepare of the text does it.
    s.step(kind, busy);
    s.reset();
}

// Gives one entry per value, in order: 1 where the statement found a row, 0 where not. The
// statement takes the bytes as parameter 1 and the number as 2, and is reset after each value
// because SQLite refuses to bind to one still stepped.
std::vector<char> Connection::answersEach(Stmt& s, const std::vector<BytesAndNumber>& values, CallKind kind,
                                         int16_t busy) {
    std::vector<char> answers;
    answers.reserve(values.size());
    for (const auto& [bytes, number] : values) {
        s.bind(1, *bytes).bind(2, number);
        answers.push_back(s.step(kind, busy));
        s.reset();
    }
    return answers;
}

// Without a row *count keeps its value. The statement is reset on failure too, before the
// exception goes on to the caller.
void Connection::countInto(Stmt& s, int64_t* count, CallKind kind, int16_t busy) {
    try {
        if (s.step(kind, busy)) *count = s.int64(0);
    } catch (...) {
        s.reset();
        throw;
    }
    s.reset();
}

void Connection::undo(const char* savepoint) {
    try {
        if (savepoint) {
            exec(std::string("ROLLBACK TO ") + savepoint);
            // ROLLBACK TO undoes the work but leaves the savepoint open; RELEASE removes it.
            exec(std::string("RELEASE ") + savepoint);
        } else if (inTransaction()) {
            exec("ROLLBACK");
        }
    } catch (const StoreFailure&) {
    }
}

void Connection::endSnapshot() {
    try {
        exec("COMMIT");
    } catch (const StoreFailure&) {
        // A failed COMMIT can leave the transaction open, so it is rolled back.
        undo();
    }
}

// Every reference that prepare gave out is dead after this, and generation_ tells the statements
// of before from those of after. detachSqlite calls it first, as a database cannot be detached
// while a statement still reads it.
void Connection::forgetStatements() {
    cache_.clear();
    ++generation_;
}

void giveLine(const std::string& text, char* out, size_t size) {
    if (!out || size == 0) return;
    // One byte is kept for the terminator, and the cut moves back to the start of a UTF-8
    // character. A three-byte "aé" with size 3 starts at n = 2, finds a continuation byte there
    // and keeps only "a".
    size_t n = std::min(text.size(), size - 1);
    while (n > 0 && n < text.size() && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

}  // namespace vx::btr
