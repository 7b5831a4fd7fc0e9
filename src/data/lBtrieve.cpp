/*
 * Wraps one record-manager file: its calls go through EngineCall, which picks the engine entry,
 * keeps the status and records possible changes for changeStamp. Open must succeed before records
 * can be used, because the statistics it loads give the record length that sizes the record
 * buffer. Reads fill a shared call buffer and copy the fixed part to Data and the rest to a
 * stream; writes take the reverse path. A status is either tolerated as "not found" or raised as
 * EBtrieveException. A lock type is a one-time setting, used up by the next read or transaction
 * begin. Change stamps are kept per thread and client identifier, so they cover what this thread's
 * wrappers did, not other programs.
 */
#include "data/lBtrieve.h"
#include "data/ChangeStamp.h"

#include <QFile>
#include <QIODevice>
#include <QtGlobal>

#include "data/KBL.h"
#include "data/lBtrAPI.h"
#include "data/lBtrErr.h"
#include "platform/btrieve/btrieve.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <unistd.h>
#include <unordered_map>

namespace {

using namespace vxbtr;

// The wrapper raises some statuses itself, before or instead of an engine call: kFileNotOpen,
// kBadFileName for a path that does not fit the engine's 255-byte key buffer, kFileInUse for
// CreateTable on an open object, kInvalidOperation for chunk transfers (not offered), kIoError
// when the variable-part stream cannot be read or written, kDataBufferLength.

constexpr int kMaxPathLength = 254;  // the path and its NUL within the 255-byte key

// The name is kept in the stored code page, the engine opens file system paths: a folder
// with Lithuanian letters is found only in the file system's own encoding.
QByteArray enginePath(const QByteArray& aName) { return QFile::encodeName(Kbl2String(aName)); }

// Reads that run off either end answer kEndOfFile, an exact search answers kKeyNotFound; each read
// passes the one set that fits, so the other status still raises.
const TBtrErrorSet kToleratesEnd{kEndOfFile};
const TBtrErrorSet kToleratesNotFound{kKeyNotFound};
const TBtrErrorSet kToleratesNothing{};

// Path or name, NUL-terminated, in a zeroed key buffer.
void putCString(uint8_t (&key)[255], const QByteArray& text)
{
    // Zeroing first and copying at most 254 bytes leaves the last byte 0, so the text is
    // terminated whatever its length. Open and CreateTable refuse longer paths beforehand; a
    // longer server name is cut.
    std::memset(key, 0, sizeof key);
    std::memcpy(key, text.constData(), std::min<qsizetype>(text.size(), sizeof key - 1));
}

// For calls whose data buffer the engine does not read; never hand it a null pointer.
struct Scratch {
    uint8_t bytes[4]{};
};

// The identifier has room for 16 bits: thread 70000 becomes 70000 - 65536 = 4464.
uint16_t currentThreadLow16() { return static_cast<uint16_t>(gettid() & 0xFFFF); }

// What a client has done that may change its files, for changeStamp. Files go by the last
// part of their names: one path spelt two ways must not pass for two files, and two files
// of one name only cost a reader a needless read.
struct StampClientChanges {
    // Outside a transaction changeStamp answers 0, whatever the other fields hold.
    bool InTransaction = false;
    uint64_t Last = 0;   // the latest stamp given
    uint64_t Epoch = 0;  // the stamp of the latest begin, end or abort
    std::unordered_map<QByteArray, uint64_t> Writes;
};

// The map is thread-local, so it needs no lock, but the same client identifier used on two threads
// has two separate histories. A client not met before gets an entry with zero stamps.
StampClientChanges& stampChangesOf(const TBtrClientID& aClient)
{
    thread_local std::map<QByteArray, StampClientChanges> clients;
    return clients[QByteArray(reinterpret_cast<const char*>(&aClient), sizeof aClient)];
}

// "C:\DATA\Stock.dat" and "data/STOCK.DAT" both give "stock.dat". Without a separator both
// searches give -1, so the cut starts at 0 and the whole name is kept.
QByteArray stampFileKey(const QByteArray& aPath)
{
    const qsizetype cut = std::max(aPath.lastIndexOf('/'), aPath.lastIndexOf('\\'));
    return aPath.mid(cut + 1).toLower();
}

// Runs after each call made through EngineCall. Operations that leave records as they are return
// early, a record write stamps its one file, and the rest move the client's Epoch, which outdates
// its files together. A write is stamped even when its status is an error: that costs a needless
// read at worst.
void stampEngineCall(const TBtrClientID& aClient, const QByteArray& aPath, uint16_t aOp, int16_t aStatus)
{
    // Lock biases and transaction kinds must be multiples of 100 for this to work: operation 12
    // with lock type 300 arrives as 312 and gives 12 again.
    const uint16_t op = aOp % 100;  // without lock biases and the transaction's kind
    if (op == opKeyOnly || (op > opKeyOnly && op <= opKeyOnly + opStepPrevious))
        return;  // a key-only read
    // An operation missing from this list falls through to the Epoch step below, so a new harmless
    // one costs extra reads, not stale data.
    switch (op) {
    case opGetEqual: case opGetNext: case opGetPrevious: case opGetGreater: case opGetGreaterOrEqual:
    case opGetLess: case opGetLessOrEqual: case opGetFirst: case opGetLast: case opStat: case opGetPosition:
    case opGetDirect: case opStepNext: case opStepFirst: case opStepLast: case opStepPrevious: case opVersion:
    case opOpen: case opClose: case opUnlock: case opSetOwner: case opClearOwner: case opContinuous:
    case opBeginReadSnapshot: case opEndReadSnapshot: case opChangeStamp: case opBeginOnePass:
    case opEndOnePass:
        return;
    default: break;
    }
    if (op == opInsert || op == opUpdate || op == opDelete) {
        // A run writes a few files call after call: their entries are found again without
        // building the file's key and the client's.
        struct Seen {
            // The pointers lead into this thread's maps. They stay valid when the maps grow, since
            // neither std::map nor std::unordered_map moves its elements, but removing an entry
            // would leave them dangling.
            TBtrClientID Client{};
            QByteArray Path;
            StampClientChanges* Changes = nullptr;
            uint64_t* Written = nullptr;
        };
        thread_local std::array<Seen, 4> seen;
        thread_local size_t next = 0;
        for (Seen& s : seen) {
            // The file's own name shares its bytes with the entry made from it: equal at once.
            const bool samePath =
                (s.Path.constData() == aPath.constData() && s.Path.size() == aPath.size()) || s.Path == aPath;
            // A null Written marks a slot not yet used. The client is compared too, because one
            // thread may write the same file under two identifiers.
            if (s.Written && samePath && std::memcmp(&s.Client, &aClient, sizeof aClient) == 0) {
                *s.Written = ++s.Changes->Last;
                return;
            }
        }
        StampClientChanges& c = stampChangesOf(aClient);
        uint64_t& written = c.Writes[stampFileKey(aPath)];
        written = ++c.Last;
        // Entries of the maps stay where they are: none is ever removed.
        seen[next] = {aClient, aPath, &c, &written};
        // Slots are replaced in turn, 0, 1, 2, 3, then 0 again. A fifth file pushes out the oldest
        // slot but not its stamp, which stays in Writes.
        next = (next + 1) % seen.size();
        return;
    }
    StampClientChanges& c = stampChangesOf(aClient);
    // A begin, end, abort, reset, create or anything unknown: whatever was read may be gone.
    c.Epoch = ++c.Last;
    // A begin counts when the engine answered kOk; an end, abort or reset clears the flag whatever
    // its status.
    if (op == opBeginTransaction)
        c.InTransaction = aStatus == kOk;
    else if (op == opEndTransaction || op == opAbortTransaction || op == opReset)
        c.InTransaction = false;
}

}  // namespace

// The thread number is that of the constructing thread and does not change if the object is later
// used on another. The twelve node bytes stay zero from the member's initialiser.
TBtrieve::TBtrieve()
{
    fClientID.applicationID[0] = 'V';
    fClientID.applicationID[1] = 'X';
    fClientID.threadID = currentThreadLow16();
}

TBtrieve::TBtrieve(CreateClientID a) : TBtrieve()
{
    // Four bytes go over the two letters and the two-byte thread number that follows them in the
    // packed structure. On a little-endian machine 0x00015856 gives the bytes 56 58 01 00: "VX"
    // and thread 1.
    std::memcpy(&fClientID.applicationID, &a.aClientID, sizeof a.aClientID);
    fUseClientID = true;
}

TBtrieve::TBtrieve(CreateByPID a) : TBtrieve()
{
    // Replaces everything the delegated constructor put there. The sixteen bytes are read here and
    // not kept by pointer, so the caller's buffer may go afterwards.
    std::memcpy(&fClientID, a.aPID, sizeof fClientID);
    fUseClientID = true;
}

TBtrieve::~TBtrieve()
{
    if (!fActive)
        return;
    try {
        // Named with its class because the derived part is already destroyed here: an override of
        // Close does not run, so a derived class must do its own closing work in its own
        // destructor.
        TBtrieve::Close();
    } catch (const EBtrieveException& e) {
        // A destructor cannot pass the failure on; leave a trace of it.
        qWarning("%s", e.what());
    }
}

// The single path to the engine for this class. It does not raise: callers follow it with
// RaiseOnError or test fStatus, and must save an earlier status they still need, since fStatus is
// overwritten.
int32_t TBtrieve::EngineCall(uint16_t op, void* posBlock, void* data, uint32_t* dataLen, void* key, uint8_t keyLen,
                             int32_t keyNum)
{
    // The engine's key number is a signed byte, so the 255 that GetFileStatus passes goes out as
    // -1.
    const auto engineKeyNum = static_cast<int8_t>(keyNum);
    const int16_t status = fUseClientID
                               ? CallBtrieveID(op, posBlock, data, dataLen, key, keyLen, engineKeyNum, &fClientID)
                               : CallBtrieve(op, posBlock, data, dataLen, key, keyLen, engineKeyNum);
    fStatus = status;
    // Without a client identifier the call is booked under an all-zero one; changeStamp makes the
    // same choice, and the two must agree. The file goes by the name set at this moment.
    stampEngineCall(fUseClientID ? fClientID : TBtrClientID{}, fName, op, status);
    return fStatus;
}

// Lets a reader keep what it read while the stamp stays the same. After begin (1), a write to A
// (2) and a write to B (3), A answers 2, B answers 3 and an untouched file 1. A begin makes Epoch
// at least 1, so within a transaction the answer is not 0, the value for "no transaction".
uint64_t vx::changeStamp(const TBtrieve& aFile)
{
    StampClientChanges& c = stampChangesOf(aFile.UseClientID() ? aFile.ClientID() : TBtrClientID{});
    if (!c.InTransaction)
        return 0;
    // Looked up with find so that merely asking does not add an entry.
    const auto written = c.Writes.find(stampFileKey(aFile.Name()));
    return std::max(c.Epoch, written == c.Writes.end() ? 0 : written->second);
}

std::optional<vx::StoredStamp> vx::storedStamp(TBtrieve& aFile)
{
    StoredStamp stamp;
    if (!aFile.ReadChangeStamp(stamp.Bytes.data()))
        return std::nullopt;
    return stamp;
}

// aStamp must have room for 24 bytes. An engine error or an answer of another length gives false
// without raising, with the engine's status left in Status(); a closed object still raises.
bool TBtrieve::ReadChangeStamp(uint8_t* aStamp)
{
    RequireOpen();
    uint32_t len = 24;
    TKeyBuff key{};
    EngineCall(opChangeStamp, fPosBlock, aStamp, &len, key, 255, 0);
    return fStatus == kOk && len == 24;
}

// For statuses found by the wrapper itself. Storing the status first keeps Status() in agreement
// with the exception.
void TBtrieve::Raise(int32_t status)
{
    fStatus = status;
    throw EBtrieveException(fName, status);
}

void TBtrieve::RaiseOnError()
{
    if (fStatus != 0)
        throw EBtrieveException(fName, fStatus);
}

void TBtrieve::RequireOpen()
{
    if (!fActive)
        Raise(kFileNotOpen);
}

// Goes through the virtual Open and Close, so a derived class's versions run.
void TBtrieve::SetActive(bool aActive)
{
    if (aActive == fActive)
        return;
    if (aActive)
        Open();
    else
        Close();
}

void TBtrieve::Open()
{
    if (fActive)
        return;
    const QByteArray path = enginePath(fName);
    if (path.size() > kMaxPathLength)
        Raise(kBadFileName);
    // A copy, because the engine takes a writable pointer and fOwner must stay as it was set. An
    // empty owner goes as a lone NUL with length 1.
    QByteArray owner = fOwner;
    uint32_t len = static_cast<uint32_t>(owner.size()) + 1;  // with its NUL
    TKeyBuff key;
    putCString(key, path);
    // The mode travels in the key number, lowered by 64: mode 0 goes as -64, mode -1 as -65. The
    // result has to fit a signed byte.
    EngineCall(opOpen, fPosBlock, owner.data(), &len, key, 255, fOpenMode - 64);
    RaiseOnError();
    // Must be set before the statistics are read, since GetFileStatus refuses a closed object.
    fActive = true;
    try {
        LoadFileStat();
    } catch (const EBtrieveException&) {
        // Without its statistics the record length is unknown: never stay open like that.
        const int32_t failed = fStatus;
        uint32_t closeLen = 0;
        Scratch scratch;
        // Calls the engine directly instead of Close, so that a failing close cannot raise and
        // replace the exception being handled. The close overwrites fStatus, hence the saved value
        // put back below.
        EngineCall(opClose, fPosBlock, scratch.bytes, &closeLen, fKey, static_cast<uint8_t>(fKeyLen), fKeyNumber);
        fActive = false;
        fStatus = failed;
        throw;
    }
    fData.assign(fRecSize, 0);
}

// If the engine refuses, the exception leaves the object active with its record buffer intact, so
// Close can be tried again. The key buffer, key number and statistics survive a successful close.
void TBtrieve::Close()
{
    if (!fActive)
        return;
    uint32_t len = 0;
    Scratch scratch;
    EngineCall(opClose, fPosBlock, scratch.bytes, &len, fKey, static_cast<uint8_t>(fKeyLen), fKeyNumber);
    RaiseOnError();
    fActive = false;
    fData.clear();
}

// Does not need an open file. On success this object counts as closed without a separate Close;
// other wrappers' flags are not touched here.
void TBtrieve::Reset()
{
    TKeyBuff key{};
    uint32_t len = 0;
    Scratch scratch;
    EngineCall(opReset, fPosBlock, scratch.bytes, &len, key, 255, 0);
    RaiseOnError();
    fActive = false;
    fData.clear();
}

// The name is cut or padded with blanks to eight bytes: "ABC" gets five blanks, "LONGOWNER"
// becomes "LONGOWNE". It goes out in both the data and the key buffer, so a search value in Key()
// is overwritten and must be set again. aMode travels as the key number.
void TBtrieve::SetOwner(uint8_t aMode)
{
    RequireOpen();
    const QByteArray owner = fOwner.left(8).leftJustified(8, ' ');
    std::memcpy(fKey, owner.constData(), 8);
    fKey[8] = 0;
    char data[9];
    std::memcpy(data, owner.constData(), 8);
    data[8] = 0;
    uint32_t len = sizeof data;
    EngineCall(opSetOwner, fPosBlock, data, &len, fKey, static_cast<uint8_t>(fKeyLen), aMode);
    RaiseOnError();
}

void TBtrieve::ClearOwner()
{
    RequireOpen();
    uint32_t len = 0;
    Scratch scratch;
    EngineCall(opClearOwner, fPosBlock, scratch.bytes, &len, fKey, static_cast<uint8_t>(fKeyLen), 0);
    RaiseOnError();
}

void TBtrieve::GetFileStatus(TBtrieveAlternateFileStat& aFileStat)
{
    RequireOpen();
    // The engine may fill less than the structure; zeroing keeps the unused key entries from
    // holding stray bytes.
    std::memset(&aFileStat, 0, sizeof aFileStat);
    uint32_t len = sizeof aFileStat;
    TKeyBuff key{};
    EngineCall(opStat, fPosBlock, &aFileStat, &len, key, 255, 255);
    RaiseOnError();
    ApplyFileStat(aFileStat);
}

void TBtrieve::LoadFileStat()
{
    TBtrieveAlternateFileStat stat;
    GetFileStatus(stat);
}

// fRecSize decides how many bytes reads and writes copy, so the record buffer has to follow it.
// During Open the buffer is still empty and Open sizes it itself. A resize may move the bytes:
// fetch Data() again after GetFileStatus, LoadFileStat or RecordCount.
void TBtrieve::ApplyFileStat(const TBtrieveAlternateFileStat& stat)
{
    fRecSize = stat.RecordLen;
    fVarRec = (stat.FileFlag & 1) != 0;
    fRecordCount = stat.NumOfRec;
    fKeyCount = stat.NumOfIdx;
    fFileVersion = stat.FileVer;
    // The record buffer always matches the declared record length.
    if (fActive && !fData.empty() && fData.size() != fRecSize)
        fData.resize(fRecSize, 0);
}

void TBtrieve::CreateTable(const void* aDataBuf, uint32_t aDataBufLen)
{
    if (fActive)
        Raise(kFileInUse);
    const QByteArray path = enginePath(fName);
    if (path.size() > kMaxPathLength)
        Raise(kBadFileName);
    // The engine takes a writable buffer, so the caller's specification is copied. The object is
    // still closed afterwards; Open is a separate step.
    std::vector<uint8_t> spec(static_cast<const uint8_t*>(aDataBuf), static_cast<const uint8_t*>(aDataBuf) + aDataBufLen);
    uint32_t len = aDataBufLen;
    TKeyBuff key;
    putCString(key, path);
    EngineCall(opCreate, fPosBlock, spec.data(), &len, key, 255, fKeyNumber);
    RaiseOnError();
}

// The lock type serves one call and is cleared even if that call then fails. With lock type 300,
// operation 12 goes out as 312 and the next as plain 12. fMultiLock outlasts the call, because
// Unlock and UnlockAll need to know which kind of lock is held.
uint16_t TBtrieve::TakeLockBias(uint16_t op)
{
    if (fLockType >= 300)
        fMultiLock = true;
    op = static_cast<uint16_t>(op + fLockType);
    fLockType = 0;
    return op;
}

// Allocated at the first read or write and kept at full size. Reads and writes share it, so it
// holds leftovers of the last call.
std::vector<uint8_t>& TBtrieve::callBuffer()
{
    if (fCallBuffer.size() != MaxBufferSize)
        fCallBuffer.assign(MaxBufferSize, 0);
    return fCallBuffer;
}

// Common body of the reads. A tolerated status returns false before Data is touched; with
// fIgnoreException off, every non-zero status raises instead. The lock type is taken when the
// engine is called, so a refusal by the checks above leaves it pending.
bool TBtrieve::GetOperation(uint16_t op, QIODevice* aVarRec, const TBtrErrorSet& tolerated)
{
    RequireOpen();
    if (fUseChunkOperation)
        Raise(kInvalidOperation);
    if (fRecSize > MaxBufferSize)
        Raise(kDataBufferLength);
    std::vector<uint8_t>& buffer = callBuffer();
    // A record shorter than the layout must not show the previous record's bytes.
    std::memset(buffer.data(), 0, std::max<size_t>(fRecSize, sizeof fInternalPos));
    // A direct read takes the record's position from the first four bytes of the buffer in which
    // the record then arrives; that is why at least four bytes were cleared.
    if (op == opGetDirect)
        std::memcpy(buffer.data(), &fInternalPos, sizeof fInternalPos);
    // Offers the whole buffer, not just fRecSize, so that a variable part can follow the fixed
    // one.
    uint32_t len = MaxBufferSize;
    EngineCall(TakeLockBias(op), fPosBlock, buffer.data(), &len, fKey, static_cast<uint8_t>(fKeyLen), fKeyNumber);
    if (fIgnoreException && tolerated.Tolerates(fStatus)) {
        fStatus = 0;
        return false;
    }
    RaiseOnError();
    if (fRecSize > 0)
        std::memcpy(fData.data(), buffer.data(), fRecSize);
    // With fRecSize 100 and 130 bytes returned, the last 30 go to the stream. Without a stream
    // they are dropped silently. If the stream fails, the exception comes after Data was already
    // replaced.
    if (fVarRec && aVarRec && len > fRecSize) {
        const qint64 varLen = std::min<qint64>(len, MaxBufferSize) - fRecSize;
        if (aVarRec->write(reinterpret_cast<const char*>(buffer.data()) + fRecSize, varLen) != varLen)
            Raise(kIoError);
    }
    return true;
}

// Common body of insert and update. It adds no lock bias, so a pending lock type waits for the
// next read or transaction begin.
void TBtrieve::PutOperation(uint16_t op, QIODevice* aVarRec)
{
    RequireOpen();
    if (fUseChunkOperation)
        Raise(kInvalidOperation);
    if (fRecSize > MaxBufferSize)
        Raise(kDataBufferLength);
    std::vector<uint8_t>& buffer = callBuffer();
    if (fRecSize > 0)
        std::memcpy(buffer.data(), fData.data(), fRecSize);
    uint32_t len = fRecSize;
    if (fVarRec && aVarRec) {
        // Counts from the stream's current position, so a stream just written must be moved back
        // first. Sending leaves it at its end. Without a stream just the fixed part goes out, even
        // for a variable-length file.
        const qint64 rest = std::max<qint64>(0, aVarRec->size() - aVarRec->pos());
        // Refused before the engine is called, so nothing is cut or half written: with a fixed
        // part of 287 bytes the stream may bring at most 12000.
        if (rest > static_cast<qint64>(MaxBufferSize - fRecSize))
            Raise(kDataBufferLength);
        if (rest > 0 && aVarRec->read(reinterpret_cast<char*>(buffer.data()) + fRecSize, rest) != rest)
            Raise(kIoError);
        len += static_cast<uint32_t>(rest);
    }
    EngineCall(op, fPosBlock, buffer.data(), &len, fKey, static_cast<uint8_t>(fKeyLen), fKeyNumber);
    RaiseOnError();
    // The engine writes assigned autoincrement values into the buffer; keep Data in step.
    if (op == opInsert && fRecSize > 0)
        std::memcpy(fData.data(), buffer.data(), fRecSize);
}

// GetOperation picks the position up from fInternalPos. No status is tolerated here, so a return
// means success and failure comes as an exception.
bool TBtrieve::GetDirect(int32_t aPos, QIODevice* aVarRec)
{
    fInternalPos = aPos;
    return GetOperation(opGetDirect, aVarRec, kToleratesNothing);
}

bool TBtrieve::GetShown(int32_t aPos)
{
    if (aPos == 0)
        return false;
    try {
        return GetDirect(aPos);
    } catch (const EBtrieveException& e) {
        // A vanished record is an ordinary answer here, but Status() keeps the engine's code,
        // unlike the tolerated ends of the other reads.
        if (e.ErrorCode() != vxbtr::kInvalidAddress)
            throw;
        return false;
    }
}

// These four walk in the order of the key chosen with SetKeyNumber. Next and previous continue
// from the position an earlier read left in the position block.
bool TBtrieve::FirstRecord(QIODevice* aVarRec) { return GetOperation(opGetFirst, aVarRec, kToleratesEnd); }
bool TBtrieve::NextRecord(QIODevice* aVarRec) { return GetOperation(opGetNext, aVarRec, kToleratesEnd); }
bool TBtrieve::PrevRecord(QIODevice* aVarRec) { return GetOperation(opGetPrevious, aVarRec, kToleratesEnd); }
bool TBtrieve::LastRecord(QIODevice* aVarRec) { return GetOperation(opGetLast, aVarRec, kToleratesEnd); }
// The caller puts the wanted value in Key() first.
bool TBtrieve::FindEqualRecord(QIODevice* aVarRec)
{
    return GetOperation(opGetEqual, aVarRec, kToleratesNotFound);
}
// A search for a neighbour that finds none has run off the file, so its "not found" is kEndOfFile,
// not kKeyNotFound.
bool TBtrieve::FindGreaterRecord(QIODevice* aVarRec)
{
    return GetOperation(opGetGreater, aVarRec, kToleratesEnd);
}
bool TBtrieve::FindGreaterOrEqualRecord(QIODevice* aVarRec)
{
    return GetOperation(opGetGreaterOrEqual, aVarRec, kToleratesEnd);
}
bool TBtrieve::FindLessRecord(QIODevice* aVarRec) { return GetOperation(opGetLess, aVarRec, kToleratesEnd); }
bool TBtrieve::FindLessOrEqualRecord(QIODevice* aVarRec)
{
    return GetOperation(opGetLessOrEqual, aVarRec, kToleratesEnd);
}
// The step reads follow the physical order of the records, not a key.
bool TBtrieve::StepFirstRecord(QIODevice* aVarRec) { return GetOperation(opStepFirst, aVarRec, kToleratesEnd); }
bool TBtrieve::StepNextRecord(QIODevice* aVarRec) { return GetOperation(opStepNext, aVarRec, kToleratesEnd); }
bool TBtrieve::StepPrevRecord(QIODevice* aVarRec)
{
    return GetOperation(opStepPrevious, aVarRec, kToleratesEnd);
}
bool TBtrieve::StepLastRecord(QIODevice* aVarRec) { return GetOperation(opStepLast, aVarRec, kToleratesEnd); }

void TBtrieve::InsertRecord(QIODevice* aVarRec) { PutOperation(opInsert, aVarRec); }
void TBtrieve::UpdateRecord(QIODevice* aVarRec) { PutOperation(opUpdate, aVarRec); }

// Acts on the current record, so a read must come first. Data keeps the deleted record's bytes.
void TBtrieve::DeleteRecord()
{
    RequireOpen();
    uint32_t len = 0;
    Scratch scratch;
    EngineCall(opDelete, fPosBlock, scratch.bytes, &len, fKey, static_cast<uint8_t>(fKeyLen), fKeyNumber);
    RaiseOnError();
}

// The answer goes to a local variable, so Data is untouched. The value can later be given to
// GetDirect or GetShown.
int32_t TBtrieve::Position()
{
    RequireOpen();
    int32_t pos = 0;
    uint32_t len = sizeof pos;
    EngineCall(opGetPosition, fPosBlock, &pos, &len, fKey, static_cast<uint8_t>(fKeyLen), fKeyNumber);
    RaiseOnError();
    return pos;
}

// Asks the engine afresh each time, which costs a call and needs an open file.
int32_t TBtrieve::RecordCount()
{
    LoadFileStat();
    return fRecordCount;
}

void TBtrieve::BeginTransaction()
{
    // Transaction type and lock type are both added to the operation: types 1000 and 200 raise it
    // by 1200. No open file is required, since a transaction belongs to the client.
    const auto op = TakeLockBias(static_cast<uint16_t>(opBeginTransaction + fTransactionType));
    uint32_t len = 0;
    Scratch scratch;
    EngineCall(op, fPosBlock, scratch.bytes, &len, fKey, static_cast<uint8_t>(fKeyLen), 0);
    RaiseOnError();
}

void TBtrieve::EndTransaction()
{
    uint32_t len = 0;
    Scratch scratch;
    EngineCall(opEndTransaction, fPosBlock, scratch.bytes, &len, fKey, static_cast<uint8_t>(fKeyLen), 0);
    RaiseOnError();
}

// Data is not reloaded: it may still hold values the abort has undone, so read the record again
// before using it.
void TBtrieve::AbortTransaction()
{
    uint32_t len = 0;
    Scratch scratch;
    EngineCall(opAbortTransaction, fPosBlock, scratch.bytes, &len, fKey, static_cast<uint8_t>(fKeyLen), 0);
    RaiseOnError();
}

void TBtrieve::Unlock()
{
    // Also serves as the check for an open file. The address tells the engine which one of several
    // locks to release.
    int32_t pos = Position();
    uint32_t len = sizeof pos;
    // Key number -1 releases the one record of a multiple lock, 0 a single lock. fMultiLock stays
    // set because other records may still be locked.
    EngineCall(opUnlock, fPosBlock, &pos, &len, fKey, static_cast<uint8_t>(fKeyLen), fMultiLock ? -1 : 0);
    RaiseOnError();
}

void TBtrieve::UnlockAll()
{
    RequireOpen();
    uint32_t len = 0;
    Scratch scratch;
    EngineCall(opUnlock, fPosBlock, scratch.bytes, &len, fKey, static_cast<uint8_t>(fKeyLen), fMultiLock ? -2 : 0);
    // Cleared before the status is checked, so the flag falls even when the engine reports an
    // error.
    fMultiLock = false;
    RaiseOnError();
}

// Uses a position block of its own, so the open file's block is not disturbed. Key number 0 starts
// for the listed names, 2 ends for them, and 1 ends for all and sends no list.
void TBtrieve::ContinuousOperation(int32_t keyNum, const QByteArray* aFileNames)
{
    TPosBlock posBlock{};
    QByteArray names = aFileNames ? *aFileNames : QByteArray();
    uint32_t len = aFileNames ? static_cast<uint32_t>(names.size()) + 1 : 0;  // with its NUL
    EngineCall(opContinuous, posBlock, names.data(), &len, fKey,
               static_cast<uint8_t>(fKeyLen), keyNum);
    RaiseOnError();
}

void TBtrieve::StartContinuousOperation(const QByteArray& aFileNames) { ContinuousOperation(0, &aFileNames); }
void TBtrieve::EndContinuousOperation(const QByteArray& aFileNames) { ContinuousOperation(2, &aFileNames); }
void TBtrieve::EndAllContinuousOperation() { ContinuousOperation(1, nullptr); }

// There is room for one 5-byte entry. The blank position block keeps the question apart from the
// object's file.
int TBtrieve::GetClientVersion(TVersionDescriptor& VerData)
{
    TPosBlock posBlock{};
    uint32_t len = sizeof VerData;
    EngineCall(opVersion, posBlock, &VerData, &len, fKey, static_cast<uint8_t>(fKeyLen), 0);
    RaiseOnError();
    return static_cast<int>(len / sizeof(TVersionDescriptor));
}

// Asks through this object's own position block. The buffer holds three entries; an answer of 10
// bytes gives 2.
int TBtrieve::GetServerVersion(TFullVersion& VerData)
{
    uint32_t len = sizeof VerData;
    EngineCall(opVersion, fPosBlock, &VerData, &len, fKey, static_cast<uint8_t>(fKeyLen), 0);
    RaiseOnError();
    return static_cast<int>(len / sizeof(TVersionDescriptor));
}

int TBtrieve::GetServerVersionByName(const QByteArray& ServerName, TFullVersion& VerData)
{
    TPosBlock posBlock{};
    TKeyBuff key;
    putCString(key, ServerName);
    uint32_t len = sizeof VerData;
    EngineCall(opVersion, posBlock, &VerData, &len, key, 255, 0);
    RaiseOnError();
    return static_cast<int>(len / sizeof(TVersionDescriptor));
}

// The key length sent is fKeyLen, 255 by default, so KeyBuf must be that large. DataLen is the
// buffer's size going in and the answer's length coming out. The wrapper's state is bypassed: no
// check for an open file, no lock bias, and Data and Active() do not follow what the call does. A
// normal return gives 0.
int32_t TBtrieve::BtrieveCallDirect(uint16_t Operation, void* DataBuf, uint32_t& DataLen, void* KeyBuf,
                                    TKeyNumber KeyNum)
{
    EngineCall(Operation, fPosBlock, DataBuf, &DataLen, KeyBuf, static_cast<uint8_t>(fKeyLen), KeyNum.engineIndex());
    RaiseOnError();
    return fStatus;
}
