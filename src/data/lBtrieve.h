#pragma once
// TBtrieve: one record-manager file (position block, key buffer, record buffer, client
// identifier) with every engine operation the system uses. Each read names the statuses
// that mean "not found" (false, Status 0, Data untouched); every other non-zero status
// raises EBtrieveException. All wrappers created on one thread share one client
// identifier and therefore one transaction. An object belongs to one thread at a time.
#include "data/lBtrType.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

class QIODevice;

class TBtrieve {
public:
    // The two other constructors of the system, told apart by their argument type.
    struct CreateClientID {
        int32_t aClientID;  // written over the application letters and the thread number
    };
    struct CreateByPID {
        const void* aPID;  // sixteen bytes copied as the whole client identifier
    };

    static constexpr uint32_t MaxBufferSize = 12287;  // largest record plus variable part
    static constexpr uint32_t ChunkSize = 8191;

    TBtrieve();
    explicit TBtrieve(CreateClientID a);
    explicit TBtrieve(CreateByPID a);
    virtual ~TBtrieve();
    TBtrieve(const TBtrieve&) = delete;
    TBtrieve& operator=(const TBtrieve&) = delete;

    virtual void Open();
    virtual void Close();
    void Reset();
    void SetOwner(uint8_t aMode);
    void ClearOwner();
    void GetFileStatus(TBtrieveAlternateFileStat& aFileStat);
    void LoadFileStat();
    // aDataBuf: the file and key specification; the object must not be open (else 85).
    void CreateTable(const void* aDataBuf, uint32_t aDataBufLen);

    // Reads: true when a record arrived in Data; aVarRec receives the variable part.
    bool GetDirect(int32_t aPos, QIODevice* aVarRec = nullptr);
    // GetDirect of a position a list showed: false as well for none (0) and for a record
    // that went meanwhile (43).
    bool GetShown(int32_t aPos);
    bool FirstRecord(QIODevice* aVarRec = nullptr);
    bool NextRecord(QIODevice* aVarRec = nullptr);
    bool PrevRecord(QIODevice* aVarRec = nullptr);
    bool LastRecord(QIODevice* aVarRec = nullptr);
    bool FindEqualRecord(QIODevice* aVarRec = nullptr);
    bool FindGreaterRecord(QIODevice* aVarRec = nullptr);
    bool FindGreaterOrEqualRecord(QIODevice* aVarRec = nullptr);
    bool FindLessRecord(QIODevice* aVarRec = nullptr);
    bool FindLessOrEqualRecord(QIODevice* aVarRec = nullptr);
    bool StepFirstRecord(QIODevice* aVarRec = nullptr);
    bool StepNextRecord(QIODevice* aVarRec = nullptr);
    bool StepPrevRecord(QIODevice* aVarRec = nullptr);
    bool StepLastRecord(QIODevice* aVarRec = nullptr);

    // Writes: the record in Data, then aVarRec from its current position to its end.
    void InsertRecord(QIODevice* aVarRec = nullptr);
    void UpdateRecord(QIODevice* aVarRec = nullptr);
    void DeleteRecord();

    void BeginTransaction();
    void EndTransaction();
    void AbortTransaction();
    void Unlock();
    void UnlockAll();

    // aFileNames: the 8-bit list of file names the engine expects.
    void StartContinuousOperation(const QByteArray& aFileNames);
    void EndContinuousOperation(const QByteArray& aFileNames);
    void EndAllContinuousOperation();

    // Each returns how many 5-byte version entries the engine gave.
    int GetClientVersion(TVersionDescriptor& VerData);
    int GetServerVersion(TFullVersion& VerData);
    int GetServerVersionByName(const QByteArray& ServerName, TFullVersion& VerData);

    // A raw call on this file's position block. Raises on any non-zero status.
    int32_t BtrieveCallDirect(uint16_t Operation, void* DataBuf, uint32_t& DataLen, void* KeyBuf, TKeyNumber KeyNum);

    // Properties. Owner is set with SetOwnerName: SetOwner is the engine's set-owner operation.
    const QByteArray& Name() const { return fName; }
    void SetName(const QByteArray& aName) { fName = aName; }
    const QByteArray& Owner() const { return fOwner; }
    void SetOwnerName(const QByteArray& aOwner) { fOwner = aOwner; }
    int32_t Status() const { return fStatus; }
    uint16_t RecSize() const { return fRecSize; }
    bool VarRec() const { return fVarRec; }
    int32_t KeyCount() const { return fKeyCount; }
    int32_t FileVersion() const { return fFileVersion; }
    const TBtrClientID& ClientID() const { return fClientID; }
    int32_t KeyLen() const { return fKeyLen; }
    void* Data() { return fData.empty() ? nullptr : fData.data(); }
    bool Active() const { return fActive; }
    void SetActive(bool aActive);
    bool UseClientID() const { return fUseClientID; }
    void SetUseClientID(bool aUse) { fUseClientID = aUse; }
    // The key the record operations of this wrapper go by.
    TKeyNumber KeyNumber() const { return TKeyNumber(std::uint8_t(fKeyNumber + 1)); }
    void SetKeyNumber(TKeyNumber aKey) { fKeyNumber = aKey.engineIndex(); }
    int32_t LockType() const { return fLockType; }
    void SetLockType(int32_t aLockType) { fLockType = aLockType; }
    int32_t TransactionType() const { return fTransactionType; }
    void SetTransactionType(int32_t aType) { fTransactionType = aType; }
    int32_t OpenMode() const { return fOpenMode; }
    void SetOpenMode(int32_t aMode) { fOpenMode = aMode; }
    bool UseChunkOperation() const { return fUseChunkOperation; }
    void SetUseChunkOperation(bool aUse) { fUseChunkOperation = aUse; }
    bool IgnoreException() const { return fIgnoreException; }
    void SetIgnoreException(bool aIgnore) { fIgnoreException = aIgnore; }
    uint8_t* Key() { return fKey; }
    int32_t Position();
    void SetPosition(int32_t aPos) { GetDirect(aPos); }
    int32_t RecordCount();
    // The engine's change stamp of the file into aStamp (24 bytes); false when it answered none.
    bool ReadChangeStamp(uint8_t* aStamp);

protected:
    // One engine call through the entry the object uses; the status lands in fStatus.
    int32_t EngineCall(uint16_t op, void* posBlock, void* data, uint32_t* dataLen, void* key, uint8_t keyLen,
                       int32_t keyNum);
    [[noreturn]] void Raise(int32_t status);
    void RaiseOnError();    // raises when fStatus is not 0
    void RequireOpen();     // raises 3 on a closed object, without calling the engine

    int32_t fOpenMode = 0;
    QByteArray fName;
    QByteArray fOwner;
    int32_t fStatus = 0;
    TPosBlock fPosBlock{};
    bool fActive = false;
    uint16_t fRecSize = 0;
    bool fVarRec = false;
    int32_t fKeyCount = 0;
    int32_t fRecordCount = 0;
    int32_t fFileVersion = 0;
    TBtrClientID fClientID{};
    bool fUseClientID = true;
    int32_t fKeyNumber = 0;
    TKeyBuff fKey{};
    int32_t fKeyLen = 255;
    bool fMultiLock = false;
    int32_t fLockType = 0;
    int32_t fTransactionType = 0;
    bool fUseChunkOperation = false;
    std::vector<uint8_t> fData;  // fRecSize bytes while open, empty while closed
    std::vector<uint8_t> fCallBuffer;  // the engine's data buffer, made once and reused by every call
    bool fIgnoreException = true;
    int32_t fInternalPos = 0;

private:
    uint16_t TakeLockBias(uint16_t op);
    std::vector<uint8_t>& callBuffer();
    bool GetOperation(uint16_t op, QIODevice* aVarRec, const TBtrErrorSet& tolerated);
    void PutOperation(uint16_t op, QIODevice* aVarRec);
    void ContinuousOperation(int32_t keyNum, const QByteArray* aFileNames);
    void ApplyFileStat(const TBtrieveAlternateFileStat& stat);
};
