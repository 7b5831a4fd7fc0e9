/*
 * Stamps the lock letter on documents by walking a data file in date order and rewriting the
 * records that are not yet final. What differs between money orders, invoices, purchases and
 * waybills is packed into a LockTarget of small functions, so one loop serves them all.
 * ProtectDocuments builds a ProtectRun, whose Run turns the date into a period end, lists the
 * targets and hands them to LockFile in turn. The period end and the running total live in
 * result_, which LockFile reads and adds to, so the date must be settled before the first file.
 */
#include "ledger/Protect.h"

#include "data/DUtils.h"
#include "data/DocStatus.h"
#include "data/Gnrl_Utl.h"
#include "data/Inv_Dat.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Vexa_DB.h"
#include "data/WayB_Dat.h"
#include "ledger/LedgerRun.h"
#include "shell/MyDlgs.h"

namespace vx {

// The row for kind 0 has to stay first, because orderKindTextsOf falls back to front().
const std::vector<OrderKindTexts>& orderKindTexts()
{
    static const std::vector<OrderKindTexts> texts{
        {0, QStringLiteral("Banką/kasą"), QStringLiteral("Banko/kasos"), QStringLiteral("Užfiksuoti banką/kasą"),
         QStringLiteral("Bankas/kasa"), QStringLiteral("Bankas/kasa užfiksuoti sėkmingai.")},
        {motPAYMENT_ORDER, QStringLiteral("Mokėjimo nurodymus"), QStringLiteral("Mokėjimo nurodymo"),
         QStringLiteral("Užfiksuoti mokėjimo nurodymus"), QStringLiteral("Mokėjimo nurodymas"),
         QStringLiteral("Mokėjimo nurodymai užfiksuoti sėkmingai.")},
        {motCASH_EXPENSE, QStringLiteral("Kasos išlaidų orderius"), QStringLiteral("Kasos išlaidų orderio"),
         QStringLiteral("Užfiksuoti kasos išlaidų orderius"), QStringLiteral("Kasos išlaidų orderis"),
         QStringLiteral("Kasos išlaidų orderiai užfiksuoti sėkmingai.")},
        {motDIRECT_DEBIT, QStringLiteral("Debeto pavedimus"), QStringLiteral("Debeto pavedimo"),
         QStringLiteral("Užfiksuoti debeto pavedimus"), QStringLiteral("Debeto pavedimas"),
         QStringLiteral("Debeto pavedimai užfiksuoti sėkmingai.")},
        {motRECEIPT, QStringLiteral("Pinigų priėmimo kvitus"), QStringLiteral("Pinigų priėmimo kvito"),
         QStringLiteral("Užfiksuoti pinigų priėmimo kvitus"), QStringLiteral("Pinigų priėmimo kvitas"),
         QStringLiteral("Pinigų priėmimo kvitai užfiksuoti sėkmingai.")},
        {motCASH_INCOME, QStringLiteral("Kasos pajamų orderius"), QStringLiteral("Kasos pajamų orderio"),
         QStringLiteral("Užfiksuoti kasos pajamų orderius"), QStringLiteral("Kasos pajamų orderis"),
         QStringLiteral("Kasos pajamų orderiai užfiksuoti sėkmingai.")},
        {motRECEIPT_RECEIVED, QStringLiteral("Gautus pinigų priėm.kvitus"), QStringLiteral("Gautų pinigų priėmimo kvito"),
         QStringLiteral("Užfiksuoti gautus pinigų priėmimo kvitus"), QStringLiteral("Gautas pinigų priėmimo kvitas"),
         QStringLiteral("Gauti pinigų priėmimo kvitai užfiksuoti sėkmingai.")},
    };
    return texts;
}

// A linear search by kind. An unknown kind gets the texts of row 0 rather than an error, and the
// reference stays valid because the table is static.
const OrderKindTexts& orderKindTextsOf(char aKind)
{
    for (const OrderKindTexts& t : orderKindTexts())
        if (t.Kind == aKind)
            return t;
    return orderKindTexts().front();
}

namespace {

// One file's shape for the lock: its date key, and how a record is read and locked.
struct LockTarget {
    db_type Db;
    TKeyNumber DateKey;
    // A non-zero value needs Kind to be set; the three document files leave Kind empty and use 0
    // here.
    char OrderKind;  // money orders of one kind; 0 for every record
    QString Genitive;
    // Empty for the three document files; LockFile then shows PerDocument as the opening status.
    QString Running;
    QString PerDocument;
    QString Success;
    std::function<int32_t(const void*)> Date;
    std::function<char(const void*)> Kind;  // the order type of a money order
    // Changes only the record in memory. The caller has to write it back when this returns true.
    std::function<bool(void*)> Lock;        // false when the document is already final
    std::function<QString(const void*)> Number;
};

// With aKind 0 the target covers the whole file in one pass; otherwise LockFile filters by Kind.
// The functions cast the raw record pointer to the MPTH header type, so they may be used only on
// records of the file named in Db.
LockTarget moneyOrders(char aKind)
{
    const OrderKindTexts& t = orderKindTextsOf(aKind);
    using R = mp_trans_header_record_type;
    // The key used here orders by date first, which lets the scan end at the first later date.
    // Orders of other kinds lie between the wanted ones, so they are skipped and do not end the
    // scan.
    return {dbMPTH, keys::MPTH::DateOrderType, aKind, t.Genitive, t.Running, t.PerDocument, t.Success,
            [](const void* r) { return static_cast<const R*>(r)->Date; },
            [](const void* r) { return static_cast<const R*>(r)->OrderType; },
            [](void* r) {
                R& m = *static_cast<R*>(r);
                if (IsFinalMoneyOrder(m.Status))
                    return false;
                m.Status = mpsLOCKED;
                return true;
            },
            [](const void* r) { return static_cast<const R*>(r)->Code.text(); }};
}

LockTarget invoices()
{
    using R = invoice_header_record_type;
    return {dbINVC, keys::INVC::Date, 0, QStringLiteral("Sąskaitos"), QString(), QStringLiteral("Sąskaita"),
            QStringLiteral("Sąskaitos užfiksuotos sėkmingai"),
            [](const void* r) { return static_cast<const R*>(r)->Date; }, nullptr,
            [](void* r) {
                R& m = *static_cast<R*>(r);
                if (IsFinalInvoice(m.Mode))
                    return false;
                m.Mode = invLOCKED;
                return true;
            },
            [](const void* r) { return static_cast<const R*>(r)->InvCode.text(); }};
}

LockTarget purchases()
{
    using R = purchase_header_record_type;
    return {dbPCHD, keys::PCHD::Date, 0, QStringLiteral("Įsigijimo sąskaitos"), QString(), QStringLiteral("Įsigijimo sąskaita"),
            QStringLiteral("Įsigijimo sąskaitos užfiksuotos sėkmingai"),
            [](const void* r) { return static_cast<const R*>(r)->Date; }, nullptr,
            [](void* r) {
                R& m = *static_cast<R*>(r);
                if (IsFinalPurchase(m.Mode))
                    return false;
                m.Mode = prchLOCKED;
                return true;
            },
            [](const void* r) { return static_cast<const R*>(r)->PrchCode.text(); }};
}

LockTarget waybills()
{
    using R = way_bill_header_record_type;
    return {dbWAYB, keys::WAYB::Date, 0, QStringLiteral("Gabenimo važtaraščio"), QString(), QStringLiteral("Gabenimo važtaraščis"),
            QStringLiteral("Gabenimo važtaraščiai užfiksuoti sėkmingai"),
            [](const void* r) { return static_cast<const R*>(r)->Date; }, nullptr,
            [](void* r) {
                R& m = *static_cast<R*>(r);
                if (IsFinalWaybill(m.Status))
                    return false;
                m.Status = wbLOCKED;
                return true;
            },
            [](const void* r) { return QString::number(static_cast<const R*>(r)->No); }};
}

// Carries one run: the options, hooks and right are held by reference, so they must outlive it.
// ProtectDocuments meets this by finishing the run before it returns.
class ProtectRun {
public:
    ProtectRun(const ProtectOptions& aOptions, const RunHooks& aHooks, const std::function<bool()>& aRight)
        : options_(aOptions), hooks_(aHooks), right_(aRight)
    {
    }
    ProtectResult Run();

private:
    bool HasDocuments(TBtrieve& aFile, const LockTarget& aTarget);
    // False when the user stopped the run.
    bool LockFile(const LockTarget& aTarget);

    const ProtectOptions& options_;
    const RunHooks& hooks_;
    const std::function<bool()>& right_;
    // Total adds up over the files, while LockFile counts the current file in its own n.
    ProtectResult result_;
};

// Looks for a single document of the target's kind, whatever its date or status. This is what
// separates message 1052 (no such documents at all) from 1097 (there are some, but none was
// locked).
bool ProtectRun::HasDocuments(TBtrieve& aFile, const LockTarget& aTarget)
{
    for (bool ok = firstByKey(aFile, keys::First); ok; ok = aFile.NextRecord())
        if (aTarget.OrderKind == 0 || aTarget.Kind(aFile.Data()) == aTarget.OrderKind)
            return true;
    return false;
}

// Handles one target from the right check to the closing message. True means the run may go on to
// the next target, also when this one was refused or had nothing to lock; false comes only from a
// stop.
bool ProtectRun::LockFile(const LockTarget& aTarget)
{
    // A refusal skips this target before its file is even opened.
    if (right_ && !right_())
        return true;
    std::unique_ptr<TVexaBtrieve> file = openDataFile(aTarget.Db);
    if (!HasDocuments(*file, aTarget)) {
        // In a run over all documents a missing kind is no news, so the message is left out and
        // Run reports once at the end.
        if (!options_.All)
            ShowInfo(EVexadorException(1052, aTarget.Genitive, QString()).message());
        return true;
    }
    int32_t n = 0;
    bool stopped = false;
    hooks_.showStatus(aTarget.Running.isEmpty() ? aTarget.PerDocument : aTarget.Running);
    {
        const std::unique_ptr<RunTransaction> transaction = hooks_.begin(*file);
        // The progress is sized for the whole file, although the scan usually ends earlier, at the
        // first date past the period.
        hooks_.startProgress(file->RecordCount());
        for (bool ok = firstByKey(*file, aTarget.DateKey); ok; ok = file->NextRecord()) {
            // Asked before the next record is touched, so the document in hand has already been
            // written. The loop is left by break, not by return, so that the Commit below still
            // keeps the locks made so far.
            if (hooks_.stopRequested && hooks_.stopRequested()) {
                stopped = true;
                break;
            }
            hooks_.step();
            void* r = file->Data();
            // Dates rise along the key, so nothing after this record can qualify. The period's
            // last day itself is still locked.
            if (aTarget.Date(r) > result_.ToDate)
                break;
            if (aTarget.OrderKind != 0 && aTarget.Kind(r) != aTarget.OrderKind)
                continue;
            // Already final: neither counted nor rewritten.
            if (!aTarget.Lock(r))
                continue;
            ++n;
            ++result_.Total;
            hooks_.showStatus(aTarget.PerDocument + QStringLiteral("  ") + aTarget.Number(r));
            // Lock changed only the file's record buffer; this stores it.
            file->UpdateRecord();
        }
        hooks_.stopProgress();
        hooks_.showStatus(QString());
        // Has to be reached for the locks to be kept. An exception in the loop leaves the block
        // without it.
        transaction->Commit();
    }
    if (stopped)
        return false;
    if (n == 0 && !options_.All)
        ShowInfo(EVexadorException(1097, aTarget.Genitive).message());
    else
        hooks_.showStatus(aTarget.Success);
    return true;
}

// Settles the period end, builds the list of targets, then locks them in the order listed: money
// orders, invoices, purchases, waybills. With no option set the list is empty and the outcome is
// Nothing.
ProtectResult ProtectRun::Run()
{
    int32_t begin = 0;
    // Any day of a period stands for all of it: if a period runs from 1 to 31 March, 10 March
    // locks documents up to 31 March.
    PeriodBounds(PeriodOfDate(options_.ToDate), begin, result_.ToDate);
    // An end of 0 means the date lies in no period, and the run ends before any file is opened.
    if (result_.ToDate == 0)
        throw EVexadorException(1104, IntDate2Str4(options_.ToDate), QString());
    std::vector<LockTarget> targets;
    // One pass with kind 0 covers all money orders, so OrderKinds is ignored here even when it is
    // filled. Otherwise each chosen kind gets its own pass and its own transaction.
    if (options_.All || options_.Cash)
        targets.push_back(moneyOrders(0));
    else
        for (char kind : options_.OrderKinds)
            targets.push_back(moneyOrders(kind));
    if (options_.All || options_.Invoices)
        targets.push_back(invoices());
    if (options_.All || options_.Purchases)
        targets.push_back(purchases());
    if (options_.All || options_.Waybills)
        targets.push_back(waybills());
    for (const LockTarget& t : targets)
        if (!LockFile(t)) {
            // Files finished before the stop stay locked, and Total still counts them along with
            // those of the interrupted file.
            result_.Outcome = RunOutcome::Stopped;
            return result_;
        }
    result_.Outcome = result_.Total > 0 ? RunOutcome::Done : RunOutcome::Nothing;
    // The single closing message that replaces the per-file ones LockFile held back.
    if (options_.All) {
        if (result_.Total > 0)
            hooks_.showStatus(QStringLiteral("Pirminiai dokumentai užfiksuoti sėkmingai"));
        else
            ShowInfo(EVexadorException(1097).message());
    }
    return result_;
}

}  // namespace

ProtectResult ProtectDocuments(const ProtectOptions& aOptions, const RunHooks& aHooks,
                               const std::function<bool()>& aPostingRight)
{
    ProtectRun run(aOptions, aHooks, aPostingRight);
    return run.Run();
}

}  // namespace vx
