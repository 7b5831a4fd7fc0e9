/*
 * Closes accounting periods and, when asked, deletes the posted ledger entries dated in them.
 * ClosePeriods settles which periods are meant, then opens the files and begins a transaction in
 * which it checks that nothing unfinished is left, changes the period table and deletes the
 * entries. Deleting an entry also clears its number in the document files that link to it. The
 * period table is a shared global, so a guard puts it back unless the commit succeeds.
 */
#include "ledger/PClose.h"

#include "data/Adv_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/DocStatus.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/Inv_Dat.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Vexa_DB.h"
#include "data/Wage_Dat.h"
#include "data/WayB_Dat.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"

#include <cstring>

namespace {

#pragma pack(push, 1)
// A search key laid over the bytes of the file's own key: one for the status, then four for the
// date. Without packing, padding after the status would shift the date and the searches would
// miss.
struct [[gnu::packed]] StatusDateKey {
    char Status;
    int32_t TransDate;
};
#pragma pack(pop)

// The first segment of key aKey (1-based) of a catalogue file.
const TKeyDescription& firstSegmentOf(db_type aDb, TKeyNumber aKey)
{
    // The index counts from 1, and a result below 1 means that the file has no such key.
    if (const int first = KeySegmentIndex(aDb, aKey); first > 0)
        return DbIndDescr(aDb)[std::size_t(first - 1)].Specs;
    throw vx::AssertionFailure(QStringLiteral("ERROR in PClose->DeleteTransactionLink->db not Open"));
}

}  // namespace

// Clears the field that ties a document record to the ledger header, leaving the record itself. A
// header that nothing links to is no error, but a file that is not open is.
void DeleteTransactionLink(int32_t HeaderNo, TVexaBtrieve* aFile, TKeyNumber aKey)
{
    if (aFile == nullptr || !aFile->Active())
        throw vx::AssertionFailure(QStringLiteral("ERROR in PClose->DeleteTransactionLink->db not Open"));
    const TKeyDescription& segment = firstSegmentOf(aFile->ldDb, aKey);
    // The link keys are unique (a cleared link leaves them), so one record at most links here.
    if (vx::findEqual(*aFile, aKey, &HeaderNo, sizeof HeaderNo)) {
        // KeyPosition counts from 1: a segment at position 5 with length 4 clears bytes 4 to 7 of
        // the record. The place comes from the key's description, so one routine serves files with
        // different records.
        std::memset(static_cast<char*>(aFile->Data()) + segment.KeyPosition - 1, 0, segment.KeyLength);
        aFile->UpdateRecord();
    }
}

// Returns the number of headers deleted, not of their lines. All the files must be open even if no
// document links to an entry, because each is tried for each header.
int32_t DeleteGLTransactions(const TGLLinkFiles& aFiles, const from_to_date_type& aRange, const vx::RunHooks& aHooks)
{
    if (aFiles.glth == nullptr || !aFiles.glth->Active())
        throw vx::AssertionFailure(QStringLiteral("ERROR in PClose->DeleteGLTransactions->dbGLTH not Open"));
    if (aFiles.gltd == nullptr || !aFiles.gltd->Active())
        throw vx::AssertionFailure(QStringLiteral("ERROR in PClose->DeleteGLTransactions->dbGLTD not Open"));
    TBtrieve& glth = *aFiles.glth;
    TBtrieve& gltd = *aFiles.gltd;
    // Each file is paired with its key that begins with the header number. A new kind of document
    // that links to the ledger needs a row here, or its links would outlive the entries.
    const struct {
        TVexaBtrieve* file;
        TKeyNumber key;
    } links[] = {{aFiles.mpth, keys::MPTH::TransNo}, {aFiles.faln, keys::FALN::TransNo},
                 {aFiles.fahd, keys::FAHD::TransNo}, {aFiles.dcln, keys::DCLN::TransNo},
                 {aFiles.pdln, keys::PDLN::TransNo}, {aFiles.oaln, keys::OALN::TransNo},
                 {aFiles.invc, keys::INVC::TransNo}, {aFiles.avhd, keys::AVHD::TransNo},
                 {aFiles.wphd, keys::WPHD::TransNo}, {aFiles.pchd, keys::PCHD::TransNo},
                 {aFiles.wayb, keys::WAYB::TransNo}};
    int32_t deleted = 0;
    const StatusDateKey from{vx::kGlPosted, aRange.FromDate};
    // Each deletion takes the header out of the key, so the search from the start finds the next.
    while (vx::findGreaterOrEqual(glth, keys::GLTH::StatusTransDate, &from, sizeof from)) {
        const gl_trans_header_record_type& h = vx::rec<gl_trans_header_record_type>(glth);
        // The search may land on a later date or another status; either means that no posted entry
        // of the range is left.
        if (h.Status != vx::kGlPosted || h.TransDate > aRange.ToDate)
            break;
        aHooks.step();
        // Copied out, because h refers to the file's buffer and the number is still needed after
        // the header is deleted.
        const int32_t headerNo = h.HeaderNo;
        // The same search repeats until it fails, since each deletion lets the next line of the
        // header be found.
        while (vx::findEqual(gltd, keys::GLTD::HeaderNo, &headerNo, sizeof headerNo))
            gltd.DeleteRecord();
        glth.DeleteRecord();
        // The header is not asked which document made it, so every file in the table is searched
        // for its number.
        for (const auto& l : links)
            DeleteTransactionLink(headerNo, l.file, l.key);
        ++deleted;
    }
    return deleted;
}

namespace vx {

GLLinkFileSet::GLLinkFileSet()
{
    const db_type kinds[13] = {dbGLTH, dbGLTD, dbMPTH, dbPCHD, dbWPHD, dbAVHD, dbINVC,
                               dbOALN, dbPDLN, dbDCLN, dbFAHD, dbFALN, dbWAYB};
    // Runs parallel to the list of kinds: the file at index i goes to the place at index i, so
    // both lists must change together. The places hold plain pointers, valid only as long as this
    // set lives.
    TVexaBtrieve** places[13] = {&Files.glth, &Files.gltd, &Files.mpth, &Files.pchd, &Files.wphd,
                                &Files.avhd, &Files.invc, &Files.oaln, &Files.pdln, &Files.dcln,
                                &Files.fahd, &Files.faln, &Files.wayb};
    for (int i = 0; i < 13; ++i) {
        owned_[i] = openDataFile(kinds[i]);
        *places[i] = owned_[i].get();
    }
}

GLLinkFileSet::~GLLinkFileSet() = default;

// Takes a byte copy of the whole table, so it must be made before the first change to a period.
PeriodDatesGuard::PeriodDatesGuard()
    : saved_(reinterpret_cast<const char*>(&PeriodDates), sizeof PeriodDates)
{
}

PeriodDatesGuard::~PeriodDatesGuard()
{
    // Without a call of Keep, leaving by an exception or a return puts the old statuses back in
    // memory.
    if (!keep_)
        std::memcpy(&PeriodDates, saved_.constData(), sizeof PeriodDates);
}

namespace {

// One document file of the check: its date key and what makes a record final.
struct DocumentCheck {
    db_type Db;
    TKeyNumber DateKey;
    QString StatusText;
    // These functions get the raw record buffer and cast it, so they must fit the record type of
    // the file named in Db.
    std::function<int32_t(const void*)> Date;
    std::function<bool(const void*)> Final;
    std::function<QString(const void*)> Kind;
    bool Sheet;  // dated by the month of the sheet
};

QString moneyOrdersOfKind(char aOrderType)
{
    switch (aOrderType) {
    case motPAYMENT_ORDER: return QStringLiteral("Mokėjimo nurodymų");
    case motCASH_EXPENSE: return QStringLiteral("Kasos išlaidų orderių");
    case motDIRECT_DEBIT: return QStringLiteral("Debeto pavedimų");
    case motRECEIPT: return QStringLiteral("Pinigų priėmimo kvito");
    case motCASH_INCOME: return QStringLiteral("Kasos pajamų orderių");
    case motRECEIPT_RECEIVED: return QStringLiteral("Gautų pinigų priėmimo kvito");
    // An order type not listed is reported by its file's name, so the message still says where to
    // look.
    default: return QStringLiteral("vexaMPTH.db");
    }
}

std::vector<DocumentCheck> documentChecks()
{
    using MP = mp_trans_header_record_type;
    using INV = invoice_header_record_type;
    using WB = way_bill_header_record_type;
    using AV = advance_header_record_type;
    using WP = wage_payment_header_record_type;
    using PR = purchase_header_record_type;
    // The files are checked in this order, and the first unfinished document found is the one
    // reported. Some kinds keep their state in Status and others in Mode, hence a separate test
    // for each.
    return {
        {dbMPTH, keys::MPTH::DateOrderType, QStringLiteral("Tikrinam neužfiksuotus mokėjimo pavedimus ..."),
         [](const void* r) { return static_cast<const MP*>(r)->Date; },
         [](const void* r) { return IsFinalMoneyOrder(static_cast<const MP*>(r)->Status); },
         [](const void* r) { return moneyOrdersOfKind(static_cast<const MP*>(r)->OrderType); }, false},
        {dbINVC, keys::INVC::Date, QStringLiteral("Tikrinam neužfiksuotas sąskaitas ..."),
         [](const void* r) { return static_cast<const INV*>(r)->Date; },
         [](const void* r) { return IsFinalInvoice(static_cast<const INV*>(r)->Mode); },
         [](const void*) { return QStringLiteral("Sąskaitų"); }, false},
        {dbWAYB, keys::WAYB::Date, QStringLiteral("Tikrinam neužfiksuotus gabenimo važtaraščius"),
         [](const void* r) { return static_cast<const WB*>(r)->Date; },
         [](const void* r) { return IsFinalWaybill(static_cast<const WB*>(r)->Status); },
         [](const void*) { return QStringLiteral("Gabenimo važtaraščių"); }, false},
        {dbAVHD, keys::AVHD::PeriodDate, QStringLiteral("Tikrinam neužfiksuotus avansų žiniaraščius"),
         [](const void* r) { return static_cast<const AV*>(r)->PeriodDate; },
         [](const void* r) { return IsFinalWageSheet(static_cast<const AV*>(r)->Status); },
         [](const void*) { return QStringLiteral("Avansų žiniaraščių"); }, true},
        {dbWPHD, keys::WPHD::PeriodDate, QStringLiteral("Tikrinam neužfiksuotus algų žiniaraščius"),
         [](const void* r) { return static_cast<const WP*>(r)->PeriodDate; },
         [](const void* r) { return IsFinalWageSheet(static_cast<const WP*>(r)->Status); },
         [](const void*) { return QStringLiteral("Atlyginimų žiniaraščių"); }, true},
        {dbPCHD, keys::PCHD::Date, QStringLiteral("Tikrinam neužfiksuotas Įsigijimo sąskaitas ..."),
         [](const void* r) { return static_cast<const PR*>(r)->Date; },
         [](const void* r) { return IsFinalPurchase(static_cast<const PR*>(r)->Mode); },
         [](const void*) { return QStringLiteral("Įsigijimo sąskaitų"); }, false},
    };
}

// The caller uses the result without testing it, so each file listed in documentChecks needs its
// case here.
TVexaBtrieve* fileOf(const TGLLinkFiles& aFiles, db_type aDb)
{
    switch (aDb) {
    case dbMPTH: return aFiles.mpth;
    case dbINVC: return aFiles.invc;
    case dbWAYB: return aFiles.wayb;
    case dbAVHD: return aFiles.avhd;
    case dbWPHD: return aFiles.wphd;
    case dbPCHD: return aFiles.pchd;
    default: return nullptr;
    }
}

void CheckUnpostedEntries(TBtrieve& aGlth, const from_to_date_type& aRange)
{
    // One search is enough: the key orders by status and then date, so the first hit is the
    // earliest unposted entry from the start of the range. If that one is past the end, so are the
    // rest.
    const StatusDateKey from{vx::kGlUnposted, aRange.FromDate};
    if (!findGreaterOrEqual(aGlth, keys::GLTH::StatusTransDate, &from, sizeof from))
        return;
    const gl_trans_header_record_type& h = rec<gl_trans_header_record_type>(aGlth);
    if (h.Status == vx::kGlUnposted && h.TransDate <= aRange.ToDate)
        throw EVexadorException(1113, QStringLiteral("ORŽ"), QString::number(PeriodOfDate(h.TransDate)));
}

void CheckDocuments(const TGLLinkFiles& aFiles, const from_to_date_type& aRange, const RunHooks& aHooks)
{
    for (const DocumentCheck& c : documentChecks()) {
        aHooks.showStatus(c.StatusText);
        TBtrieve& f = *fileOf(aFiles, c.Db);
        // The date leads every date key; the order type after it in the money orders' key
        // starts at its lowest value.
        for (bool ok = findGreaterOrEqual(f, c.DateKey, &aRange.FromDate, sizeof aRange.FromDate); ok;
             ok = f.NextRecord()) {
            // Points into the file's buffer and is taken anew for each record, as NextRecord
            // replaces the contents.
            const void* r = f.Data();
            const int32_t date = c.Date(r);
            // Records come in date order, so the first one past the range ends the check of this
            // file.
            if (date > aRange.ToDate)
                break;
            // The first unfinished document stops the whole run. A wage sheet is named by its
            // date, another document by the number of its period.
            if (!c.Final(r))
                throw EVexadorException(1139, c.Kind(r),
                                        c.Sheet ? IntDate2Str4(date) : QString::number(PeriodOfDate(date)));
        }
    }
}

}  // namespace

CloseResult ClosePeriods(const CloseOptions& aOptions, const RunHooks& aHooks, const std::function<bool()>& aEditRight)
{
    CloseResult result;
    const period_entry_type* last = periodEntry(PeriodDates, uint8_t(std::clamp(aOptions.ToPeriod, 0, 60)));
    if (aOptions.ToPeriod < 1 || last == nullptr)
        throw EVexadorException(106, QString::number(aOptions.ToPeriod));
    const uint8_t a = uint8_t(aOptions.ToPeriod);
    from_to_date_type range{0, last->EndDate};

    // Set ahead of the questions, so that each early return below reports a stopped run.
    result.Outcome = RunOutcome::Stopped;
    if (aOptions.DeleteEntries) {
        // Asked before any file is opened. The edit right is asked for only after a yes, and only
        // when entries are to be deleted.
        if (ConfirmYesNo(QStringLiteral("ORŽ įrašai bus ištrinti. Ar Jūs įsitikinęs?")) != mrYes)
            return result;
        if (aEditRight && !aEditRight())
            return result;
    }
    aHooks.showStatus(QStringLiteral("Tikrinam baigtus laikotarpius ..."));
    // Goes back to the period after the last finished one, so that no gap stays open. Closing up
    // to 6 with 3 finished and 4 and 5 not: s goes from 6 to 5 to 4 and stops, and periods 4 to 6
    // are closed.
    uint8_t s = a;
    while (s > 1 && periodEntry(PeriodDates, uint8_t(s - 1))->Status != psFINISHED)
        --s;
    int32_t unused = 0;
    // Only the start is wanted; the range already ends with the last day of the chosen period.
    PeriodBounds(s, range.FromDate, unused);
    // The walk back steps only onto unfinished periods, so this can be true only when s is still
    // the chosen period, finished along with the one before it or being the first.
    if (periodEntry(PeriodDates, s)->Status == psFINISHED
        && ConfirmYesNo(QString::number(s) + QStringLiteral("-as laikotarpis jau užbaigtas. Tęsti?")) != mrYes)
        return result;
    result.FromPeriod = s;
    result.ToPeriod = a;

    // The order of these three matters: they are destroyed in reverse, so an uncommitted
    // transaction ends first, then the period table is put back, and the files close last.
    GLLinkFileSet files;
    PeriodDatesGuard periods;
    const std::unique_ptr<RunTransaction> transaction = aHooks.begin(*files.Files.glth);
    aHooks.showStatus(QStringLiteral("Tikrinam neužfiksuotus įrašus ..."));
    // Both checks come before the first change, and they throw, so a refused closing has altered
    // nothing.
    CheckUnpostedEntries(*files.Files.glth, range);
    CheckDocuments(files.Files, range, aHooks);

    // periodEntry gives a pointer to const into the global table; the table itself may be changed,
    // so the cast is allowed.
    for (uint8_t p = s; p <= a; ++p)
        const_cast<period_entry_type*>(periodEntry(PeriodDates, p))->Status = psFINISHED;
    // Closing up to 6 makes period 7 active, unless it is finished already. The limit keeps a + 1
    // within the periods counted.
    if (a < periodsInYear(PeriodDates, 0)) {
        auto* next = const_cast<period_entry_type*>(periodEntry(PeriodDates, uint8_t(a + 1)));
        if (next->Status != psFINISHED)
            next->Status = psACTIVE;
    }
    // Written while the transaction is open, before the deletions, from the table already changed
    // in memory.
    PutGnrl(sizeof PeriodDates, &PeriodDates);

    if (aOptions.DeleteEntries) {
        // A copy, so that moving the start back a day affects the deletion alone.
        from_to_date_type deletion = range;
        // Posted entries dated on the last day before the open years go too.
        if (deletion.FromDate == PeriodDates.BegDate)
            deletion.FromDate = IncIntDate(deletion.FromDate, -1, 0, 0);
        // The total counts every header in the file, not just those in the range, so the steps may
        // end well short of it.
        aHooks.startProgress(files.Files.glth->RecordCount(), QStringLiteral("Pabaigiam laikotarpį"));
        result.Deleted = DeleteGLTransactions(files.Files, deletion, aHooks);
        aHooks.stopProgress();
    }
    // The commit comes before Keep: if it throws, the guard still puts the old period table back.
    transaction->Commit();
    periods.Keep();
    result.Outcome = RunOutcome::Done;
    aHooks.showStatus(QStringLiteral("PERIODO PABAIGA SĖKMINGAI ATLIKTA."));
    return result;
}

}  // namespace vx
