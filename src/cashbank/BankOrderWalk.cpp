/*
 * Walks a key range of money documents and turns the orders a caller accepts into lines of a
 * payment file. writeBankOrders opens a BankFile, lets walkBankOrders read the range in key order,
 * writes a line for an accepted order and commits at the end. An exception before the commit
 * destroys the BankFile, and with it the temporary file. Two small helpers settle the file's
 * extension and the wording of the message for an empty run.
 */
#include "cashbank/BankOrderWalk.h"

#include "cashbank/MP_Number.h"
#include "data/Data_Utl.h"
#include "data/DocStatus.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "data/TxBtrieve.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <filesystem>

namespace vx {

namespace {

constexpr TKeyNumber kCodeKey = keys::MPTH::CodeOrderType;

// Stops the progress on every way out of a walk.
class ProgressScope {
public:
    explicit ProgressScope(const RunHooks& aHooks) : hooks_(aHooks) {}
    ~ProgressScope() { hooks_.stopProgress(); }

private:
    const RunHooks& hooks_;
};

}  // namespace

void MpCodeToKey(const QString& aText, char aKind, TKeyBuff& aKey)
{
    // A typed bound takes the stored form of numbers, or "2" would miss "         2".
    moneyNumberKey(aText, aKind, aKey);
}

void walkBankOrders(TVexaBtrieve& aOrders, const BankOrderRange& aRange, const RunHooks& aHooks,
                    const std::function<void(const mp_trans_header_record_type&)>& aVisit)
{
    aOrders.ldPosition = ldpNONE;
    // The estimate moves the file's position, so it comes before the walk's first read.
    const int32_t estimate = RecordsInKeyRange(aOrders, kCodeKey, aRange.From, aRange.To);
    QByteArray upper, current;
    Key2SortString(dbMPTH, kCodeKey, aRange.To, upper);
    ProgressScope progress(aHooks);
    aHooks.startProgress(estimate, QStringLiteral("minutėlę..."));
    TKeyBuff key{};
    bool found = findGreaterOrEqual(aOrders, kCodeKey, aRange.From, std::size_t(KeyLength(dbMPTH, kCodeKey)));
    while (found) {
        const auto& order = *static_cast<const mp_trans_header_record_type*>(aOrders.Data());
        Record2Key(dbMPTH, &order, kCodeKey, key);
        Key2SortString(dbMPTH, kCodeKey, key, current);
        // Only a key above the upper bound ends the walk, so an order equal to To is still
        // visited: with To at 20, order 20 goes out and 21 does not.
        if (current > upper)
            break;
        aHooks.step();
        // The order lies in the buffer of aOrders, so aVisit must copy what it keeps and must not
        // move this file: NextRecord goes on from the current position.
        aVisit(order);
        found = aOrders.NextRecord();
    }
}

// ---- The output file ---------------------------------------------------------------------

BankFile::BankFile(const QString& aPath, const BankFileOpen& aOpen) : path_(aPath), out_(aPath, aOpen)
{
    const QFileInfo target(aPath);
    // Checked before the open, so a missing folder gives code 3 and not the 5 of a failed open.
    if (!target.absoluteDir().exists())
        throw EVexadorException(3, aPath);
    if (target.isDir() || target.fileName().isEmpty())
        throw EVexadorException(5, aPath);
    if (!out_.open())
        throw EVexadorException(5, aPath);
}

void BankFile::FailWrite(int aItem) const { throw EVexadorException(101, path_, {}, {}, aItem); }

QIODevice& BankFile::Device() { return out_.device(); }

void BankFile::WriteLine(const QByteArray& aLine)
{
    static const QByteArray crLf("\r\n");
    if (Device().write(aLine) != aLine.size() || Device().write(crLf) != crLf.size())
        FailWrite(lines_ + 1);
    ++lines_;
}

void BankFile::Commit()
{
    if (out_.commit())
        return;
    if (out_.renameFailed())
        throw EVexadorException(5, path_);
    FailWrite(lines_ + 1);
}

int writeBankOrders(const QString& aPath, const BankOrderRange& aRange, TVexaBtrieve& aOrders,
                    const std::function<bool(const mp_trans_header_record_type&)>& aTakes,
                    const std::function<QByteArray(const mp_trans_header_record_type&)>& aLine,
                    const QString& aWhat, const BankFileOptions& aOptions)
{
    BankFile file(aPath, aOptions.Open);
    walkBankOrders(aOrders, aRange, aOptions.Hooks, [&](const mp_trans_header_record_type& aOrder) {
        if (aTakes(aOrder))
            file.WriteLine(aLine(aOrder));
    });
    // An empty run raises before Commit, so an earlier file at aPath stays as it was.
    if (file.Lines() == 0)
        throw EVexadorException(1097, aWhat);
    file.Commit();
    return file.Lines();
}

QString withExtension(const QString& aPath, const QString& aExtension)
{
    const qsizetype slash = aPath.lastIndexOf(u'/');
    const qsizetype dot = aPath.lastIndexOf(u'.');
    // A dot before the last slash belongs to a folder: with .xml, a.b/pay becomes a.b/pay.xml, and
    // a/pay.txt becomes a/pay.xml.
    return (dot > slash ? aPath.left(dot) : aPath) + aExtension;
}

QString bankOrderWords(char aKind)
{
    return aKind == motDIRECT_DEBIT ? QStringLiteral("debeto pavedimo") : QStringLiteral("mokėjimo nurodymo");
}

}  // namespace vx
