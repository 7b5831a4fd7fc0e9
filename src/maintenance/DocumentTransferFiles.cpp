/*
 * Handles a document transfer set: three tables for headers, lines and a third part, kept under a
 * common prefix in the store of a folder on this computer. One group of functions maps kind and
 * part to file endings, databases and keys, and the rest builds on that mapping.
 * DocumentTransferFiles owns the open tables, and each of its opening methods first closes what
 * was open before. Writing goes through holdStore and then openForWrite; reading goes through
 * openForRead, after which checkTransferSet can examine the tables. TransferSelect picks headers
 * by date, number and partner, either walking the date key or judging a record it is given.
 */
#include "maintenance/DocumentTransferFiles.h"

#include "data/BtrFiles.h"
#include "data/Data_Utl.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/ReadSnapshot.h"
#include "data/Vexa_Dsc.h"
#include "platform/files/FolderText.h"
#include "shell/FileList.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace vx {
namespace transfer_files {

// These lengths serve twice: typed bounds are cut to so many characters, and sort forms are filled
// up to at least so many bytes.
constexpr int kNumberSortLength = 20;
constexpr int kPartnerSortLength = 10;

const QString kServerFile = QStringLiteral("vexador.server");
const QString kStoreFile = QStringLiteral("vexador.sqlite");

[[noreturn]] void refuseServerFolder()
{
    throw ETransferSetRefused(QStringLiteral("Perdavimo rinkinys laikomas tik šio kompiuterio aplanke."));
}

QByteArray sortForm(const QByteArray& aStored, int aLength)
{
    // Zero filling makes short forms comparable byte by byte. Without it a three-byte bound would
    // rank below the same three bytes followed by zeros, and an upper bound equal to a number
    // would shut that number out. Longer forms are not cut.
    QByteArray out = SortString(aStored);
    if (out.size() < aLength)
        out.append(aLength - out.size(), '\0');
    return out;
}

// The typed bound as the selection compares it: cut to its field's characters, then stored.
QByteArray typedSort(const QString& aText, int aLength)
{
    return sortForm(String2Kbl(aText.left(aLength)), aLength);
}

// The record is read through the layout the kind names, so aRecord must be a header of that same
// kind; nothing in the bytes tells the two apart. The same holds for the three functions that
// follow.
int32_t headerDate(TransferKind aKind, const void* aRecord)
{
    if (aKind == TransferKind::Purchase)
        return static_cast<const purchase_header_record_type*>(aRecord)->Date;
    return static_cast<const invoice_header_record_type*>(aRecord)->Date;
}

QByteArray headerNumber(TransferKind aKind, const void* aRecord)
{
    if (aKind == TransferKind::Purchase)
        return static_cast<const purchase_header_record_type*>(aRecord)->PrchCode.raw();
    return static_cast<const invoice_header_record_type*>(aRecord)->InvCode.raw();
}

QByteArray headerPartner(TransferKind aKind, const void* aRecord)
{
    if (aKind == TransferKind::Purchase)
        return static_cast<const purchase_header_record_type*>(aRecord)->From.Code.raw();
    return static_cast<const invoice_header_record_type*>(aRecord)->Payee.Code.raw();
}

// The stored length byte of the header's currency, the one counted text of either header.
uint8_t currencyLength(TransferKind aKind, const void* aRecord)
{
    if (aKind == TransferKind::Purchase)
        return static_cast<const purchase_header_record_type*>(aRecord)->Currency.Length;
    return static_cast<const invoice_header_record_type*>(aRecord)->Currency.Length;
}

TKeyNumber numberKey(TransferKind aKind) { return aKind == TransferKind::Purchase ? keys::PCHD::PrchCode : keys::INVC::InvCode; }
TKeyNumber lineKey(TransferKind aKind)
{
    return aKind == TransferKind::Purchase ? keys::PCLN::PrchCodeLineNo : keys::INLN::InvCodeLineNo;
}

// The line's document number and its line number; both layouts start with No, the 21-byte
// number and the line number.
struct [[gnu::packed]] LineHead {
    int32_t No;
    long_code_type Code;
    uint16_t LineNo;
};
// LineHead is laid over the lines of both kinds, so its offsets must match both records. A change
// to either layout then fails to build instead of reading numbers from the wrong bytes.
static_assert(offsetof(purchase_detail_record_type, PrchCode) == offsetof(LineHead, Code));
static_assert(offsetof(invoice_detail_record_type, InvCode) == offsetof(LineHead, Code));
static_assert(offsetof(purchase_detail_record_type, LineNo) == offsetof(LineHead, LineNo));
static_assert(offsetof(invoice_detail_record_type, LineNo) == offsetof(LineHead, LineNo));

// Copies the head out, so its fields stay valid after the file's buffer takes another record.
LineHead lineHead(const void* aRecord)
{
    LineHead h;
    std::memcpy(&h, aRecord, sizeof h);
    return h;
}

[[noreturn]] void refuseRecord(const QString& aFile, const QByteArray& aNumber, int aLine, const QString& aFault)
{
    QString record = QStringLiteral("dokumentas „%1“").arg(Kbl2String(aNumber));
    // A negative line number means the fault lies in a header, and the line part is left out; 3
    // adds ", eilutė 3".
    if (aLine >= 0)
        record += QStringLiteral(", eilutė %1").arg(aLine);
    // The three texts are filled in by one arg call, so a "%1" or "%2" inside a document number is
    // not taken for a placeholder.
    throw ETransferSetRefused(
        QStringLiteral("Perdavimo rinkinio failas %1 netinkamas: %2: %3.").arg(aFile, record, aFault));
}

bool isCalendarDay(int32_t aDate) { return IntDate2DateRaw(aDate).isValid(); }

}  // namespace transfer_files

namespace dtf = transfer_files;

// The order is that of TransferPart, because callers index the list by part. Each ending is three
// letters and ".DB", a length pickTransferSet counts on.
QStringList transferEndings(TransferKind aKind)
{
    if (aKind == TransferKind::Purchase)
        return {QStringLiteral("PHD.DB"), QStringLiteral("PLN.DB"), QStringLiteral("PRD.DB")};
    return {QStringLiteral("IHD.DB"), QStringLiteral("ILN.DB"), QStringLiteral("IRD.DB")};
}

db_type transferDb(TransferKind aKind, TransferPart aPart)
{
    // Both kinds share dbPDHD as their third database, though its table has a different ending in
    // each set.
    static constexpr db_type purchase[3] = {dbPCHD, dbPCLN, dbPDHD};
    static constexpr db_type sales[3] = {dbINVC, dbINLN, dbPDHD};
    return aKind == TransferKind::Purchase ? purchase[aPart] : sales[aPart];
}

QString transferDbName(TransferKind aKind, TransferPart aPart)
{
    static const char* const purchase[3] = {"dbPCHD", "dbPCLN", "dbPDHD"};
    static const char* const sales[3] = {"dbINVC", "dbINLN", "dbPDHD"};
    return QLatin1String(aKind == TransferKind::Purchase ? purchase[aPart] : sales[aPart]);
}

TKeyNumber transferDateKey(TransferKind aKind) { return aKind == TransferKind::Purchase ? keys::PCHD::Date : keys::INVC::Date; }

TKeyNumber transferPartnerKey(TransferKind aKind)
{
    return aKind == TransferKind::Purchase ? keys::PCHD::FromCodeStatus : keys::INVC::PayeeCodeStatus;
}

bool isServerFolder(const QString& aFolder)
{
    return QFileInfo::exists(vx::withTrailingSeparator(aFolder) + dtf::kServerFile);
}

// Gives an empty list for a folder that is missing, belongs to a server or has no writable store,
// where the opening methods would throw for a server folder.
QList<TransferFileRow> listTransferFiles(const QString& aFolder, const QString& aPrefix, TransferKind aKind)
{
    const QString folder = vx::withTrailingSeparator(aFolder);
    QList<TransferFileRow> rows;
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || isServerFolder(folder))
        return rows;
    // A store that may only be read is passed over, as a read-only file would be.
    const QFileInfo store(folder + dtf::kStoreFile);
    if (!store.exists() || !store.isWritable())
        return rows;
    for (const QString& ending : transferEndings(aKind)) {
        for (const BtrFileInfo& f : btrListFiles(folder, aPrefix + ending)) {
            // The store keeps names in lower case; the fixed ending is shown as the set names it.
            const QString shown = f.name.left(f.name.size() - ending.size()) + ending;
            // A table without a valid change time gets date 0.
            const int32_t date = f.changed.isValid() ? DateTime2IntDate(f.changed.toLocalTime()) : 0;
            // The size is in whole kilobytes, rounded down: 5000 bytes show as 4 and 1023 as 0.
            rows.append({folder + shown, fileListDate(date), f.bytes / 1024});
        }
    }
    return rows;
}

// Returns the path and prefix that openForRead expects, or an empty text when no row is chosen or
// one of the three tables is missing under the typed prefix. The result is cut from the row's
// path, not from the typed text.
QString pickTransferSet(const QString& aFolder, const QString& aPrefix, TransferKind aKind, const QString& aRowPath)
{
    if (aRowPath.isEmpty())
        return {};
    const QString typed = vx::withTrailingSeparator(aFolder) + aPrefix;
    for (const QString& ending : transferEndings(aKind))
        if (!btrFileExists(typed + ending))
            return {};
    // Drops the three letters before ".DB" together with the rest: in "/d/A1PHD.DB" the dot is at
    // 8, so the first 5 characters, "/d/A1", remain. The test below keeps the cut from going
    // negative.
    const qsizetype dot = aRowPath.indexOf(QStringLiteral(".DB"), 0, Qt::CaseInsensitive);
    if (dot < 3)
        return {};
    return aRowPath.left(dot - 3);
}

DocumentTransferFiles::DocumentTransferFiles(TransferKind aKind) : kind_(aKind) {}

DocumentTransferFiles::~DocumentTransferFiles() = default;

// Opens the header table, creating it if needed, and keeps it open in hold_. A table created here
// is remembered in made_, so that dropMadeTable can remove it again.
void DocumentTransferFiles::holdStore(const QString& aFolder, const QString& aPrefix)
{
    close();
    const QString folder = vx::withTrailingSeparator(aFolder);
    if (isServerFolder(folder))
        dtf::refuseServerFolder();
    const QString header = folder + aPrefix + transferEndings(kind_)[tpHeader];
    // Must be found out before the next call, after which the table exists in any case.
    const bool existed = QFileInfo::exists(folder + dtf::kStoreFile) && btrFileExists(header);
    OpenOrCreateDataFile(transferDb(kind_, tpHeader), header, hold_);
    made_ = existed ? QString() : header;
}

// Removes the header table only if holdStore created it; one that was there before stays. The
// tables are closed first, since the one to delete may still be open. The name is then cleared, so
// a second call deletes nothing.
void DocumentTransferFiles::dropMadeTable()
{
    close();
    if (!made_.isEmpty() && btrFileExists(made_))
        btrDeleteFile(made_);
    made_.clear();
}

void DocumentTransferFiles::openForWrite(const QString& aFolder, const QString& aPrefix, bool aOverwrite)
{
    // Closed inside the transaction, the table holdStore holds keeps the store taken until the
    // transaction ends.
    close();
    const QString folder = vx::withTrailingSeparator(aFolder);
    if (isServerFolder(folder))
        dtf::refuseServerFolder();
    base_ = folder + aPrefix;
    const QStringList endings = transferEndings(kind_);
    // Old tables must go before the loop below, which would otherwise open them with their records
    // and add to them.
    if (aOverwrite)
        for (const QString& ending : endings)
            if (btrFileExists(base_ + ending))
                btrDeleteFile(base_ + ending);
    for (int p = tpHeader; p <= tpCard; ++p) {
            // Made from the catalogue when missing; one kept by an append is taken as it is.
        OpenOrCreateDataFile(transferDb(kind_, TransferPart(p)), base_ + endings[p], files_[std::size_t(p)]);
    }
}

// Opens an existing set and gives each table its field and index descriptions. A failure part way
// leaves the tables opened so far in files_ until the next close.
void DocumentTransferFiles::openForRead(const QString& aBase)
{
    close();
    base_ = aBase;
    const QString folder = QFileInfo(aBase).path() + u'/';
    if (isServerFolder(folder))
        dtf::refuseServerFolder();
    const auto isFolder = [&](const QString& aOther) {
        return !aOther.isEmpty() && QFileInfo(folder) == QFileInfo(vx::withTrailingSeparator(aOther));
    };
    // The store of the company's own or the general folder is not examined here; only a set lying
    // elsewhere is.
    const bool ownFolder = isFolder(CompanyFolder) || isFolder(GeneralFolder);
    // The examination reads the store file alone: one with its log beside is being written on
    // this machine (an export just made), and only the log holds its latest pages; the import
    // only reads the set, and every table's layout is checked below either way.
    const QString store = folder + dtf::kStoreFile;
    // SQLite keeps its write-ahead log in a file with this ending. A missing log has size 0 and so
    // counts as not live.
    const bool live = QFileInfo(store + QStringLiteral("-wal")).size() > 0;
    if (!ownFolder && !live && QFileInfo::exists(store) && !btrVerifyStore(store))
        throw ETransferSetRefused(
            QStringLiteral("Perdavimo rinkinio aplanko %1 duomenų bazė netinkama.").arg(QDir::toNativeSeparators(folder)));
    const QStringList endings = transferEndings(kind_);
    for (int p = tpHeader; p <= tpCard; ++p) {
        const db_type db = transferDb(kind_, TransferPart(p));
        auto file = std::make_unique<TVexaBtrieve>(db);
        file->SetName(String2Kbl(aBase + endings[p]));
        // The plain open: a missing table of a set is an error, never made anew.
        file->TBtrieve::Open();
        // The descriptions set below assume the record length of this database, so a table of
        // another length is closed and refused before they are attached.
        if (file->RecSize() != DbRecordLength[db]) {
            file->Close();
            throw EVexadorException(1135, QStringLiteral("?"), transferDbName(kind_, TransferPart(p)));
        }
        file->DDDPtr = DataDescrOf(db);
        file->DIDPtr = DbIndDescr(db);
        // The plain pointer is taken before the move, which leaves file empty. files_ owns the
        // table; readable_ only gives access to it under its fuller type.
        readable_[std::size_t(p)] = file.get();
        files_[std::size_t(p)] = std::move(file);
    }
}

// Drops the plain pointers along with the tables they point into. base_ and made_ are kept, so
// path still names the set and dropMadeTable still knows what to remove.
void DocumentTransferFiles::close()
{
    readable_ = {};
    for (auto& f : files_)
        f.reset();
    hold_.reset();
}

TxBtrieve& DocumentTransferFiles::file(TransferPart aPart)
{
    if (!files_[std::size_t(aPart)])
        throw EVexadorException(1002, path(aPart));
    return *files_[std::size_t(aPart)];
}

// Works only after openForRead, since openForWrite fills files_ alone; file() works after either.
TVexaBtrieve& DocumentTransferFiles::bound(TransferPart aPart)
{
    if (!readable_[std::size_t(aPart)])
        throw EVexadorException(1002, path(aPart));
    return *readable_[std::size_t(aPart)];
}

QString DocumentTransferFiles::path(TransferPart aPart) const { return base_ + transferEndings(kind_)[aPart]; }

// Finds the lowest and highest partner, number and date by reading the first and last record along
// each of three keys. An empty table gives empty texts, and today for both dates. The file is left
// on its date key, so a walk along another key must choose it again.
TransferBounds transferSetBounds(TxBtrieve& aHeader, TransferKind aKind)
{
    TransferBounds b;
    const TKeyNumber ends[3] = {transferPartnerKey(aKind), dtf::numberKey(aKind), transferDateKey(aKind)};
    for (int k = 0; k < 3; ++k) {
        aHeader.SetKeyNumber(ends[k]);
        for (const bool last : {false, true}) {
            const bool found = last ? aHeader.LastRecord() : aHeader.FirstRecord();
            const void* r = aHeader.Data();
            if (k == 0)
                (last ? b.PartnerTo : b.PartnerFrom) = found ? Kbl2String(dtf::headerPartner(aKind, r)) : QString();
            else if (k == 1)
                (last ? b.NumberTo : b.NumberFrom) = found ? Kbl2String(dtf::headerNumber(aKind, r)) : QString();
            else
                (last ? b.DateTo : b.DateFrom) = found ? dtf::headerDate(aKind, r) : TodayIntDate();
        }
    }
    return b;
}

QByteArray transferNumberSort(const QByteArray& aStored) { return dtf::sortForm(aStored, dtf::kNumberSortLength); }
QByteArray transferPartnerSort(const QByteArray& aStored) { return dtf::sortForm(aStored, dtf::kPartnerSortLength); }

TransferSelect::TransferSelect(TxBtrieve& aHeader, TransferKind aKind, const TransferSelection& aSelection)
    : header_(aHeader), kind_(aKind), dateFrom_(aSelection.DateFrom), dateTo_(aSelection.DateTo),
      numberFrom_(dtf::typedSort(aSelection.NumberFrom, dtf::kNumberSortLength)),
      numberTo_(dtf::typedSort(aSelection.NumberTo, dtf::kNumberSortLength)),
      partnerFrom_(dtf::typedSort(aSelection.PartnerFrom, dtf::kPartnerSortLength)),
      partnerTo_(dtf::typedSort(aSelection.PartnerTo, dtf::kPartnerSortLength))
{
    const db_type db = transferDb(aKind, tpHeader);
    // A header that is zero but for its date gives the starting key, so the search begins at the
    // front of the first wanted day.
    QByteArray first(DbRecordLength[db], '\0');
    if (aKind == TransferKind::Purchase)
        reinterpret_cast<purchase_header_record_type*>(first.data())->Date = aSelection.DateFrom;
    else
        reinterpret_cast<invoice_header_record_type*>(first.data())->Date = aSelection.DateFrom;
    TKeyBuff key{};
    Record2Key(db, first.constData(), transferDateKey(aKind), key);
    header_.SetKeyNumber(transferDateKey(aKind));
    // The first call of next searches from this key buffer, so the header file must not be used
    // for another search between construction and that call.
    std::memcpy(header_.Key(), key, sizeof key);
}

// Both ends belong to the range. All four bounds and both fields pass through the same sort form,
// which is what makes the plain byte comparison valid.
bool TransferSelect::inRanges(const void* r) const
{
    const QByteArray number = transferNumberSort(dtf::headerNumber(kind_, r));
    const QByteArray partner = transferPartnerSort(dtf::headerPartner(kind_, r));
    return !(number < numberFrom_) && !(number > numberTo_) && !(partner < partnerFrom_) && !(partner > partnerTo_);
}

// Moves to the next chosen header and leaves it in the file's buffer; false means the end or a
// stop. Once false, it stays false without reading further.
bool TransferSelect::next(const std::function<bool()>& aRead)
{
    while (!done_) {
        // The first call seeks the starting key and later ones step on from the file's current
        // place, so a caller must not move the header file between calls.
        const bool found = started_ ? header_.NextRecord() : header_.FindGreaterOrEqualRecord();
        started_ = true;
        // Headers come in date order, so the first one past the last day ends the walk.
        if (!found || dtf::headerDate(kind_, header_.Data()) > dateTo_) {
            done_ = true;
            break;
        }
        // Called for each header within the dates, even one the other ranges then reject, so
        // progress and a stop request keep working through long stretches without a match.
        if (aRead && !aRead()) {
            done_ = stopped_ = true;
            break;
        }
        if (inRanges(header_.Data()))
            return true;
    }
    return false;
}

// Judges a record by itself, without moving the file. It therefore tests the lower date too, which
// next gets from its starting key.
bool TransferSelect::takes(const void* aHeader) const
{
    const int32_t date = dtf::headerDate(kind_, aHeader);
    return date >= dateFrom_ && date <= dateTo_ && inRanges(aHeader);
}

// Throws at the first fault and changes nothing. Headers are checked only if the selection takes
// them, while lines are checked throughout, whether or not their document is selected.
void checkTransferSet(DocumentTransferFiles& aSet, const TransferSelection& aSelection)
{
    // One snapshot for the whole check: the set's store is locked once, not at every read.
    const OnePass pass;
    const ReadSnapshot snapshot;
    const TransferKind kind = aSet.kind();
    TxBtrieve& header = aSet.file(tpHeader);
    TxBtrieve& line = aSet.file(tpLine);
    const QString headerFile = QDir::toNativeSeparators(aSet.path(tpHeader));
    const QString lineFile = QDir::toNativeSeparators(aSet.path(tpLine));
    const int recSize = header.RecSize();
    QByteArray record(recSize, '\0');

    // Both files are read in the order they are stored and each line's document found along
    // the index alone: a set written in number order and read in date order, or the other way
    // round, would otherwise cost a scattered read for every record of a large set.
    const TransferSelect select(header, kind, aSelection);
    for (bool found = header.StepFirstRecord(); found; found = header.StepNextRecord()) {
        if (!select.takes(header.Data()))
            continue;
        std::memcpy(record.data(), header.Data(), std::size_t(recSize));
        const QByteArray number = dtf::headerNumber(kind, record.constData());
        // A stored length above the field's capacity would make the currency text run on into the
        // bytes behind it.
        if (dtf::currencyLength(kind, record.constData()) > currency_picture_string_type::MaxLength)
            dtf::refuseRecord(headerFile, number, -1, QStringLiteral("valiutos teksto ilgis viršija lauką"));
        if (!dtf::isCalendarDay(dtf::headerDate(kind, record.constData())))
            dtf::refuseRecord(headerFile, number, -1,
                         QStringLiteral("data %1 nėra kalendoriaus diena").arg(dtf::headerDate(kind, record.constData())));
    }

    // A line must belong to a header of the set; one that does not would be imported nowhere or
    // into a document of the company that has the same number.
    for (bool found = line.StepFirstRecord(); found; found = line.StepNextRecord()) {
        const dtf::LineHead h = dtf::lineHead(line.Data());
        TKeyBuff key{};
        std::memcpy(key, h.Code.Chars, sizeof h.Code.Chars);
        // Looks up the number in the index without reading the header record. This moves the
        // header file's place, which is harmless only because the pass over the headers has ended.
        header.FindKey(dtf::numberKey(kind), key);
        if (!header.IsamOK)
            dtf::refuseRecord(lineFile, h.Code.raw(), h.LineNo, QStringLiteral("rinkinyje nėra šio dokumento"));
    }
}

}  // namespace vx
