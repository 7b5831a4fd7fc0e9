/*
 * Turns requests on whole files and whole stores into calls of the engine's C interface, and the
 * status codes that come back into exceptions. Paths go in as bytes of the file system's encoding,
 * and names the engine gives back are decoded the same way. The file functions pass the calling
 * thread's client and raise through one shared status check; the store runs that have a message
 * buffer raise StoreError with the engine's text. The two classes at the end tie a transaction and
 * an exclusive hold to an object's lifetime, so leaving a scope early ends both.
 */
#include "data/BtrFiles.h"

#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/lBtrAPI.h"
#include "data/lBtrErr.h"
#include "data/lBtrieve.h"

#include <QDir>
#include <QFile>

#include <climits>

#include <vector>

namespace vx {
namespace {

// The result must outlive the engine call that reads its constData(): a temporary within the
// call's own expression does, since it lasts to the end of that expression.
QByteArray enginePath(const QString& aPath) { return QFile::encodeName(aPath); }

// Returns only on kOk. A held file becomes program message 5 with the path as its argument; other
// codes keep their number in EBtrieveException.
void check(int16_t aStatus, const QString& aPath)
{
    if (aStatus == vxbtr::kOk)
        return;
    if (aStatus == vxbtr::kFileHeld)
        throw EVexadorException(5, aPath);
    throw EBtrieveException(enginePath(aPath), aStatus);
}

}  // namespace

bool btrFileExists(const QString& aPath)
{
    TBtrClientID client = TBtrieve().ClientID();
    const int16_t st = CallBtrieveFileExists(enginePath(aPath).constData(), &client);
    // Only this status means absent. Other failures raise, so a file that could not be examined is
    // not reported as missing.
    if (st == vxbtr::kFileNotFound)
        return false;
    check(st, aPath);
    return true;
}

void btrDeleteFile(const QString& aPath)
{
    TBtrClientID client = TBtrieve().ClientID();
    check(CallBtrieveFileDelete(enginePath(aPath).constData(), &client), aPath);
}

void btrRenameFile(const QString& aFrom, const QString& aTo)
{
    TBtrClientID client = TBtrieve().ClientID();
    const int16_t st = CallBtrieveFileRename(enginePath(aFrom).constData(), enginePath(aTo).constData(), &client);
    // The name that is taken is the one to show.
    check(st, st == vxbtr::kFileExists ? aTo : aFrom);
}

void btrCopyFile(const QString& aFrom, const QString& aTo)
{
    TBtrClientID client = TBtrieve().ClientID();
    const int16_t st = CallBtrieveFileCopy(enginePath(aFrom).constData(), enginePath(aTo).constData(), &client);
    // A held status is put down to the target, which the copy replaces; other failures name the
    // source.
    check(st, st == vxbtr::kFileHeld ? aTo : aFrom);
}

QList<BtrFileInfo> btrListFiles(const QString& aFolder, const QString& aMask)
{
    TBtrClientID client = TBtrieve().ClientID();
    const QByteArray folder = enginePath(aFolder), mask = enginePath(aMask);
    // A first guess. When the list does not fit, count tells the room needed: 100 files lead to a
    // second try with 116 entries.
    std::vector<vxbtrieve_file_info> files(64);
    uint32_t count = 0;
    int16_t st;
    // Another client may make files between the two calls: ask until they fit.
    while ((st = CallBtrieveFileList(folder.constData(), mask.constData(), files.data(), uint32_t(files.size()),
                                     &count, &client)) == vxbtr::kDataBufferLength)
        files.resize(size_t(count) + 16);
    // A server folder whose schema holds no store yet answers as a store file's folder does.
    if (st == vxbtr::kFileNotFound)
        return {};
    check(st, aFolder);
    QList<BtrFileInfo> out;
    for (uint32_t i = 0; i < count; ++i) {
        const vxbtrieve_file_info& f = files[i];
        BtrFileInfo info;
        info.name = QFile::decodeName(f.name);
        info.recordLength = f.recordLength;
        info.records = f.records;
        info.version = f.version;
        // Zero or less leaves the date invalid instead of showing a moment in 1970.
        if (f.changedMs > 0)
            info.changed = QDateTime::fromMSecsSinceEpoch(f.changedMs, Qt::UTC);
        info.bytes = f.bytes;
        out.append(info);
    }
    return out;
}

void btrSnapshot(const QString& aFolder, const QString& aTarget)
{
    // Zeroed, so that a failure without text yields an empty message rather than stray bytes.
    char message[1024] = {};
    const int st = CallBtrieveCopyStore(enginePath(aFolder).constData(), enginePath(aTarget).constData(), message,
                                        sizeof message);
    if (st != vxbtr::kOk)
        throw StoreError(st, QString::fromUtf8(message));
}

QString btrStoreIdentity(const QString& aFolder)
{
    char identity[PATH_MAX + 512] = {};
    if (CallBtrieveStoreIdentity(enginePath(aFolder).constData(), identity, sizeof identity) != vxbtr::kOk)
        return {};
    return QFile::decodeName(identity);
}

bool btrVerifyStore(const QString& aFile)
{
    return CallBtrieveVerifyStore(enginePath(aFile).constData()) == vxbtr::kOk;
}

void btrReplaceStore(const QString& aFolder, const QString& aFrom)
{
    char message[1024] = {};
    const int16_t st = CallBtrieveReplaceStore(enginePath(aFolder).constData(), enginePath(aFrom).constData(),
                                               message, sizeof message);
    // A store in use gets this fixed sentence; other failures show the engine's own text.
    if (st == vxbtr::kFileInUse)
        throw StoreError(st, QStringLiteral("Negalima: įmonės duomenis naudoja kita programa."));
    if (st != vxbtr::kOk)
        throw StoreError(st, QString::fromUtf8(message));
}

void btrReplaceFiles(const QString& aFolder, const QString& aFrom)
{
    TBtrClientID client = TBtrieve().ClientID();
    char message[1024] = {};
    const int16_t st = CallBtrieveReplaceFiles(enginePath(aFolder).constData(), enginePath(aFrom).constData(), message,
                                               sizeof message, &client);
    if (st != vxbtr::kOk)
        throw StoreError(st, QString::fromUtf8(message));
}

void btrLetGoOfStore(const QString& aFolder) { check(CallBtrieveLetGoStore(enginePath(aFolder).constData()), aFolder); }

bool btrOneServer(const QString& aFolder, const QString& aOther)
{
    // A server folder's identity: "server", the server's lines as one connection reaches it, and
    // the schema last.
    const auto serverOf = [](const QString& aIdentity) {
        // Cuts off the schema: "server\nhost\nbooks" gives "server\nhost". A store file's identity
        // gives an empty string.
        return aIdentity.startsWith(QLatin1String("server\n")) ? aIdentity.left(aIdentity.lastIndexOf(u'\n'))
                                                               : QString();
    };
    const QString one = serverOf(btrStoreIdentity(aFolder));
    // Without the empty test, two store files or two unreadable folders would compare equal.
    return !one.isEmpty() && one == serverOf(btrStoreIdentity(aOther));
}

FolderTransaction::FolderTransaction(const QString& aFolder) : transaction_(std::make_unique<TBtrieve>())
{
    // Listed and opened before the transaction begins; a folder without files leaves the anchor
    // unopened.
    const QList<BtrFileInfo> files = btrListFiles(aFolder);
    TBtrieve anchor;
    if (!files.isEmpty()) {
        anchor.SetName(String2Kbl(QDir(aFolder).filePath(files.front().name)));
        anchor.Open();
    }
    transaction_->BeginTransaction();
    running_ = true;
    anchor.Close();
}

FolderTransaction::~FolderTransaction() { abort(); }

void FolderTransaction::commit()
{
    // Cleared before the call, so that if the commit raises, the destructor does not abort a
    // transaction that has already ended.
    running_ = false;
    transaction_->EndTransaction();
}

void FolderTransaction::abort()
{
    if (!running_)
        return;
    running_ = false;
    // The destructor comes through here, and an exception leaving a destructor would end the
    // program.
    try {
        transaction_->AbortTransaction();
    } catch (const Error&) {
        // The store gave the transaction up itself: nothing of it stays.
    }
}

ExclusiveStore::ExclusiveStore(const QString& aFolder) : folder_(enginePath(aFolder))
{
    // 1 takes the hold and 0 gives it back. If this constructor raises, the destructor does not
    // run, so a refused hold is never given back.
    const int16_t st = CallBtrieveExclusive(folder_.constData(), 1);
    if (st == vxbtr::kFileInUse)
        throw StoreError(st, QStringLiteral("Negalima: įmonės duomenis naudoja kita programa."));
    if (st != vxbtr::kOk)
        throw EBtrieveException(folder_, st);
}

ExclusiveStore::~ExclusiveStore()
{
    // Giving back fails only when the engine is gone, and then nothing is held.
    CallBtrieveExclusive(folder_.constData(), 0);
}

}  // namespace vx
