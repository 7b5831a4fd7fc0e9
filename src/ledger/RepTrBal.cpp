/*
 * Builds the trial balance from the posted amounts in the account records and the unposted ledger
 * lines, and runs its dialog. One build object goes through a fixed order: ranges and aligned
 * dates, account rows, opening correction, lines, summaries, final amounts; the later steps work
 * on the rows the earlier ones left in the shared result. The finished rows are then turned into
 * grid cells. A build can also write: it may even out the opening totals and repair line statuses,
 * in transactions the dialog supplies. A cancelled build comes back with a flag, which the dialog
 * turns into an exception.
 */
#include "ledger/RepTrBal.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Period_Dat.h"
#include "data/Utils.h"
#include "ledger/AccountBalance.h"
#include "ledger/Accounts.h"
#include "ledger/LedgerReportForm.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/DialogTransaction.h"
#include "shell/FieldColour.h"
#include "shell/Lookup.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/NumInput.h"
#include "shell/Report.h"
#include "shell/ReportChoices.h"
#include "shell/ReportLayout.h"
#include "shell/ReportPreview.h"
#include "shell/ReportRun.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace vx {

namespace {

using namespace repbal;

// The keys of the reads below.
constexpr int64_t kOneCent = 100;
const char kOpeningDifferenceAccount[] = "3985";
// The lines of an account range are read in number order when its accounts are at least this
// share of the chart (one in kNumberOrderShare), and so, as a rule, its lines of the file: a
// line read along the account key costs some eight to ten read in number order.
constexpr int64_t kNumberOrderShare = 8;

QString homeCurrency() { return Kbl2String(vx::countedTextAt(Currencies, gnrl::CurrencyEntryAt, 3)); }

// Gives two forms of one text: the raw key in aKey_ for positioning in the file, and the returned
// image, whose bytes compare in key order. ranges needs both, as the file calls take keys and the
// range tests compare images.
QByteArray imageOf(db_type aDb, TKeyNumber aKey, const QString& aText, TKeyBuff& aKey_)
{
    String2Key(aDb, aKey, aText, aKey_);
    QByteArray image;
    Key2SortString(aDb, aKey, aKey_, image);
    return image;
}

// Runs aWrite in its own record-manager transaction on aFile unless the caller gives one.
void runWrite(const TrialBalanceHooks& aHooks, TVexaBtrieve& aFile, const std::function<void()>& aWrite)
{
    // The caller's wrapper then owns begin, commit and undo; starting a second transaction here
    // would nest them.
    if (aHooks.InTransaction) {
        aHooks.InTransaction(aWrite);
        return;
    }
    aFile.BeginTransaction();
    try {
        aWrite();
    } catch (...) {
        // An exception from the writes undoes what they did so far and goes on to the caller;
        // EndTransaction is reached on success alone.
        aFile.AbortTransaction();
        throw;
    }
    aFile.EndTransaction();
}

// Whether a line's account lies in the range a walk along the account key would take it
// from: each account's image is made once.
class LineAccounts {
public:
    LineAccounts(const TKeyBuff& aFrom, const QByteArray& aToImage) : to_(aToImage)
    {
        Key2SortString(dbGLTD, keys::GLTD::Account, aFrom, from_);
    }
    bool contains(const trans_detail_record_type& aLine)
    {
        // The map key is the full fixed-length code, taken by size and not up to a terminator, so
        // padding counts as well. The entry goes in as false and is settled below when the account
        // is first seen.
        auto [at, fresh] = known_.try_emplace(std::string(aLine.Account.Chars, sizeof aLine.Account.Chars), false);
        if (fresh) {
            TKeyBuff key{};
            Record2Key(dbGLTD, &aLine, keys::GLTD::Account, key);
            QByteArray image;
            Key2SortString(dbGLTD, keys::GLTD::Account, key, image);
            // Both ends belong to the range, and an empty upper image means that it has no upper
            // end.
            at->second = image >= from_ && (to_.isEmpty() || image <= to_);
        }
        return at->second;
    }

private:
    QByteArray from_, to_;
    std::unordered_map<std::string, bool> known_;
};

// Keeps references to the caller's arguments and so lives within one call. accounts, lines and
// summaries return false when the user stops the build, with Cancelled already set in result; the
// caller must then not go on to the next step.
struct TrialBalanceBuild {
    const TrialBalanceFiles& files;
    const period_dates_record_type& periods;
    const TrialBalanceRequest& request;
    const TrialBalanceHooks& hooks;
    TrialBalance result;
    JournalBounds journals;
    PostedPeriods posted;
    BalanceVariant variant = trialBalanceVariant();

    // Moves the progress and polls for a stop in one; lines also needs the two apart, because its
    // walk in number order passes records that the progress does not count.
    bool cancelled()
    {
        stepProgress();
        return stopAsked();
    }
    void stepProgress()
    {
        if (hooks.ProgressStep)
            hooks.ProgressStep();
    }
    bool stopAsked()
    {
        if (hooks.Cancelled && hooks.Cancelled()) {
            result.Cancelled = true;
            return true;
        }
        return false;
    }
    void progress(int aMax)
    {
        if (hooks.ProgressStart)
            hooks.ProgressStart(aMax);
    }

    void ranges(TKeyBuff& aFrAcct, TKeyBuff& aToAcct)
    {
        JournalRange range = journalRange(*files.Journals, request.FrJournal, request.ToJournal);

        result.Show.Range.From = imageOf(dbACCT, keys::ACCT::Code, request.FrAcct, aFrAcct);
        result.Show.Range.To = imageOf(dbACCT, keys::ACCT::Code, request.ToAcct, aToAcct);
        // An empty image means there is no upper limit. Filling the key with 0xFF bytes puts it
        // above the real keys, so the key-range counts run to the end of the file.
        if (result.Show.Range.To.isEmpty())
            std::memset(aToAcct, 0xFF, sizeof(TKeyBuff));
        result.Show.Include = request.Include;
        result.Show.FromLevel = levelOf(request.FrLevel, '1');
        result.Show.ToLevel = levelOf(request.ToLevel, '9');
        result.Show.Inactive = request.Inactive;

        // Needs result.Show.Range, set just above. The posted periods and the line tests later use
        // the aligned dates in result, not those of the request.
        const AlignedDates d =
            AlignReportDates(*files.Headers, *files.Accounts, periods, request.From, request.To, result.Show.Range);
        result.From = d.From;
        result.To = d.To;
        if (d.ClearNarrowed || !range.Bounds.Narrowed)
            dropJournalFilter(range);
        journals = range.Bounds;
        result.FrJournal = range.From;
        result.ToJournal = range.To;
        result.Narrowed = journals.Narrowed;
        posted = postedPeriods(periods, result.From, result.To);
    }

    // Rows of the range's accounts; the opening totals D (debit groups) and C (credit
    // groups) of the detail rows. False when cancelled.
    bool accounts(const TKeyBuff& aFrAcct, const TKeyBuff& aToAcct, int64_t& aD, int64_t& aC)
    {
        TVexaBtrieve& acct = *files.Accounts;
        progress(RecordsInKeyRange(acct, keys::ACCT::Code, aFrAcct, aToAcct));
        acct.SetKeyNumber(keys::ACCT::Code);
        // The search starts from the key buffer, so the walk begins at the first account equal to
        // or after the lower bound.
        std::memcpy(acct.Key(), aFrAcct, sizeof(TKeyBuff));
        for (bool found = acct.FindGreaterOrEqualRecord(); found; found = acct.NextRecord()) {
            if (cancelled())
                return false;
            const auto a = *static_cast<const account_record_type*>(acct.Data());
            const QByteArray image = accountSortKey(a.Code);
            if (!result.Show.Range.contains(image))
                break;
            account_balance_class_type* row = result.Rows->Add(rowOfAccount(a, posted));
            // Summary accounts repeat the amounts of their details and would count them twice, so
            // they get a row but stay out of the two opening totals.
            if (row->AccType != 'D')
                continue;
            const char side = normalSideOfGroup(row->Group);
            if (side == 'D')
                aD += row->TDAmount;
            else if (side == 'C')
                aC += row->TDAmount;
        }
        return true;
    }

    // The whole chart lies in the range: its first and its last account.
    bool wholeChart()
    {
        TVexaBtrieve& acct = *files.Accounts;
        acct.SetKeyNumber(keys::ACCT::Code);
        // The range is one stretch of the key order, so holding the first and the last account is
        // enough to hold those between; an empty chart gives false. The account file's current
        // record is moved on the way.
        if (!acct.FirstRecord())
            return false;
        if (!result.Show.Range.contains(accountSortKey(static_cast<const account_record_type*>(acct.Data())->Code)))
            return false;
        acct.LastRecord();
        return result.Show.Range.contains(accountSortKey(static_cast<const account_record_type*>(acct.Data())->Code));
    }

    // The euro changeover left the opening totals a rounding difference apart: it goes into
    // the opening balance of "3985", on the side that evens them.
    void openingCorrection(int64_t aD, int64_t aC)
    {
        const int64_t diff = aD - aC;
        // In these units one cent is 100, so smaller differences are left alone. A part of the
        // chart need not balance, hence the demand for the whole; that test comes last because it
        // reads the file.
        if (std::llabs(diff) < kOneCent || homeCurrency() != QLatin1String("EUR") || !wholeChart())
            return;
        code_type code{};
        code.setRaw(QByteArray(kOpeningDifferenceAccount));
        TVexaBtrieve& acct = *files.Accounts;
        if (!findAccount(acct, code))
            return;
        auto* a = static_cast<account_record_type*>(acct.Data());
        // Only a detail account of a side takes part in the totals it is to even.
        const char side = normalSideOfGroup(a->Group);
        if (a->AccType != 'D' || side == 0)
            return;
        // With debit total 10250 and credit total 10000 diff is 250. A credit account gets 250
        // more, lifting the credit side to 10250; a debit account gets 250 less, bringing the
        // debit side down to 10000.
        const int64_t amount = side == 'C' ? diff : -diff;
        // The record is read again by position inside the transaction, so the amount is added to
        // the balance as it stands then and not to the earlier copy.
        const int32_t position = acct.Position();
        runWrite(hooks, acct, [&] {
            if (!acct.GetDirect(position))
                throw EVexadorException(1052, QStringLiteral("sąskaitos"), QString::fromLatin1(kOpeningDifferenceAccount));
            static_cast<account_record_type*>(acct.Data())->BegBal += amount;
            acct.UpdateRecord();
        });
        // The rows were made before the record changed, so the same amount goes into the row.
        // zFlag can be switched on here but is not switched off.
        if (account_balance_class_type* row = result.Rows->Find(code)) {
            row->TDAmount += amount;
            row->zFlag = row->TDAmount != 0 || row->ThisAmount != 0 || row->zFlag;
        }
        result.Correction = amount;
    }

    bool lines(const TKeyBuff& aFrAcct, const TKeyBuff& aToAcct)
    {
        TVexaBtrieve& gltd = *files.Lines;
        TVexaBtrieve& glth = *files.Headers;
        progress(RecordsInKeyRange(gltd, keys::GLTD::Account, aFrAcct, aToAcct));
        struct Repair {
            int32_t Position;
            char Status;
        };
        // Statuses are noted during the walk and written after it, so the file is not updated
        // while it is being read through, and a stopped walk writes none.
        std::vector<Repair> repairs;
        const LineVisit visit = [&](const trans_detail_record_type& line, const gl_trans_header_record_type& header) {
            // The line's status follows its transaction's before it is tested.
            if (line.Status != header.Status)
                repairs.push_back({gltd.Position(), header.Status});
            // Judged by the header's status, so a line whose own status lags behind is treated
            // like its transaction even before its repair is written.
            if (!IsReportedLine(unpostedStatus(header.Status, header, variant), header, result.To, journals))
                return;
            ++result.Taken;
            account_balance_class_type* row = result.Rows->Find(line.Account);
            if (!row)
                throw EVexadorException(1052, QStringLiteral("sąskaitos"), Code2String(line.Account));
            PlaceLine(*row, DrCr{line.Bal.Debit, line.Bal.Credit}, header.TransDate, result.From, variant);
        };
        // With a chart of 1000 accounts and a share of 8, a range of 125 rows gives 1000 and is
        // read in number order; 124 rows give 992 and are read along the account key. The product
        // is taken in 64 bits so that it cannot overflow a 32-bit count.
        bool walked = false;
        // Along the account key every line is a read of its own somewhere in the store; in number
        // order they lie one after another. A range that holds a good share of the accounts is
        // read in that order, the lines of other accounts passed over.
        if (int64_t(result.Rows->Count()) * kNumberOrderShare >= int64_t(files.Accounts->RecordCount())) {
            LineAccounts accounts(aFrAcct, result.Show.Range.To);
            // A stop is polled throughout, but the progress moves just for lines of the range,
            // since its maximum counts no others.
            walked = walkAllLines(gltd, glth, [this] { return !stopAsked(); }, visit,
                                  [&](const trans_detail_record_type& line) {
                                      if (!accounts.contains(line))
                                          return false;
                                      stepProgress();
                                      return true;
                                  });
        } else {
            walked = walkLines(gltd, glth, aFrAcct, result.Show.Range.To, [this] { return !cancelled(); }, {}, visit);
        }
        if (!walked)
            return false;
        // One short transaction for every repair of the build.
        if (!repairs.empty()) {
            runWrite(hooks, gltd, [&] {
                for (const Repair& r : repairs) {
                    if (!gltd.GetDirect(r.Position))
                        continue;  // deleted by another user meanwhile
                    static_cast<trans_detail_record_type*>(gltd.Data())->Status = r.Status;
                    gltd.UpdateRecord();
                }
            });
            result.Repaired = int(repairs.size());
        }
        return true;
    }

    bool summaries()
    {
        if (!RollUpWanted(result.Taken, request.Include, variant))
            return true;
        progress(9 * result.Rows->Count());
        bool stop = false;
        // The step returns nothing to the two calls below, so the request is held in stop and
        // tested after them. Once it is set, the short circuit ends both the polling and the
        // progress.
        auto step = [&] { stop = stop || cancelled(); };
        // Comes first, because the roll-up adds into the parents' rows and needs them present.
        CompleteAncestorRows(*result.Rows, *files.Accounts, posted, variant, step);
        if (stop)
            return false;
        RollUpUnposted(*result.Rows, step);
        return !stop;
    }

    void finish()
    {
        for (int32_t i = 0; i < result.Rows->Count(); ++i) {
            account_balance_class_type& row = *result.Rows->At(i);
            if (row.AccType == 'D' || request.Include != IncludeRows::Detail)
                FinishBalanceRow(row, request.Form);
            // Tested after the row is finished, as hasAmount looks at the debit and credit pairs
            // too. Listed thus counts rows that are both visible and nonzero.
            if (IsShownRow(row, result.Show) && hasAmount(row))
                ++result.Listed;
        }
    }

    static bool hasAmount(const account_balance_class_type& aRow)
    {
        return aRow.TDAmount != 0 || aRow.ThisAmount != 0 || !IsZeroDrCr(aRow.ToDateBal) ||
               !IsZeroDrCr(aRow.ThisPeriod) || !IsZeroDrCr(aRow.Current);
    }
};

}  // namespace

TrialBalanceRequest trialBalanceDefaults(const TrialBalanceFiles& aFiles, const period_dates_record_type& aPeriods,
                                         int32_t aToday)
{
    TrialBalanceRequest r;
    r.To = aToday;
    const uint8_t today = periodOfDate(aPeriods, aToday);
    int32_t begin = 0, end = 0;
    r.From = aToday;
    if (today != 0) {
        periodBounds(aPeriods, today, begin, end);
        r.From = begin;
    }
    TVexaBtrieve& glth = *aFiles.Headers;
    glth.SetKeyNumber(keys::GLTH::TransDate);
    // The latest transaction outweighs today. With monthly periods, today 10 May and a last
    // transaction on 22 March, the defaults become 1 to 22 March. A last date outside the periods
    // changes To alone.
    if (glth.LastRecord()) {
        r.To = static_cast<const gl_trans_header_record_type*>(glth.Data())->TransDate;
        if (const uint8_t p = periodOfDate(aPeriods, r.To); p != 0) {
            periodBounds(aPeriods, p, begin, end);
            r.From = begin;
        }
    }
    TKeyBuff key{};
    aFiles.Journals->FirstKey(keys::GLJL::Code, key);
    // Without a first key the call ends here with 1020, so the LastKey below needs no test of its
    // own; the accounts are handled alike.
    if (!aFiles.Journals->IsamOK)
        throw EVexadorException(1020, QStringLiteral("žurnalo"));
    Key2String(dbGLJL, keys::GLJL::Code, key, r.FrJournal);
    aFiles.Journals->LastKey(keys::GLJL::Code, key);
    Key2String(dbGLJL, keys::GLJL::Code, key, r.ToJournal);
    aFiles.Accounts->FirstKey(keys::ACCT::Code, key);
    if (!aFiles.Accounts->IsamOK)
        throw EVexadorException(1020, QStringLiteral("sąskaitų plano"));
    Key2String(dbACCT, keys::ACCT::Code, key, r.FrAcct);
    aFiles.Accounts->LastKey(keys::ACCT::Code, key);
    Key2String(dbACCT, keys::ACCT::Code, key, r.ToAcct);
    return r;
}

TrialBalance buildTrialBalance(const TrialBalanceFiles& aFiles, const period_dates_record_type& aPeriods,
                               const TrialBalanceRequest& aRequest, const TrialBalanceHooks& aHooks)
{
    TrialBalanceBuild b{aFiles, aPeriods, aRequest, aHooks, {}, {}, {}, trialBalanceVariant()};
    b.result.Rows = std::make_unique<TABalCollection>();
    TKeyBuff frAcct{}, toAcct{};
    b.ranges(frAcct, toAcct);
    int64_t d = 0, c = 0;
    // A stopped build returns what it has so far, with unfinished rows; the caller must look at
    // Cancelled before using them. std::move is spelled out because returning a member does not
    // move it by itself.
    if (!b.accounts(frAcct, toAcct, d, c))
        return std::move(b.result);
    b.openingCorrection(d, c);
    if (!b.lines(frAcct, toAcct) || !b.summaries())
        return std::move(b.result);
    b.finish();
    return std::move(b.result);
}

void fillTrialBalance(const TrialBalance& aBalance, const TrialBalanceRequest& aRequest, TVexaBtrieve& aAccounts,
                      TReportGrids& aGrids)
{
    (void)aRequest;
    TStringGrid& title = aGrids.sgTitle;
    title.setColCount(1);
    // Follows the filter as the build used it, not the request: it may have been dropped on the
    // way.
    if (aBalance.Narrowed) {
        title.appendRow({aBalance.FrJournal == aBalance.ToJournal
                             ? QStringLiteral("ŽURNALAS ") + aBalance.FrJournal
                             : QStringLiteral("ŽURNALAI ") + aBalance.FrJournal + QStringLiteral("..") +
                                   aBalance.ToJournal});
        title.appendRow({QStringLiteral("DALINIS BALANSAS")});
    } else {
        title.appendRow({LtUpperCase(QStringLiteral("Bandomasis balansas"))});
    }
    title.appendRow({QStringLiteral("NUO") + QLatin1Char(' ') + IntDate2Str4(aBalance.From) + QLatin1Char(' ') +
                     QStringLiteral("IKI") + QLatin1Char(' ') + IntDate2Str4(aBalance.To)});
    title.appendRow({QString()});

    startBalanceGrids(aGrids, 9, 2, 7);
    TStringGrid& body = aGrids.sgReportLines;
    TStringGrid& page = aGrids.sgNewPage;
    // Row 0 of the page header never sizes a column: the heads, wider than the amounts under
    // them, start at row 1.
    page.appendRow({});
    page.appendRow({QString(), QString(), QString(), QStringLiteral("IKI ŠIO"), QStringLiteral("PERIODO"),
                    QStringLiteral("PER ŠĮ"), QStringLiteral("PERIODĄ"), QStringLiteral("DABARTINIS"),
                    QStringLiteral("BALANSAS")});
    page.appendRow({QString(), QStringLiteral("Sąskaita"), QStringLiteral("Pavadinimas"), QStringLiteral("Debetas"),
                    QStringLiteral("Kreditas"), QStringLiteral("Debetas"), QStringLiteral("Kreditas"),
                    QStringLiteral("Debetas"), QStringLiteral("Kreditas")});
    page.appendRow({QString(), QString(8, QLatin1Char('-')), QString(41, QLatin1Char('-')),
                    QString(7, QLatin1Char('-')), QString(8, QLatin1Char('-')), QString(7, QLatin1Char('-')),
                    QString(8, QLatin1Char('-')), QString(9, QLatin1Char('-')), QString(8, QLatin1Char('-'))});

    BalanceTotals totals;
    for (int32_t i = 0; i < aBalance.Rows->Count(); ++i) {
        const account_balance_class_type& row = *aBalance.Rows->At(i);
        // Called ahead of the display test, so rows that are not printed are offered to the totals
        // too.
        addToTotals(totals, row);
        if (!IsShownRow(row, aBalance.Show))
            continue;
        QString name;
        if (findAccount(aAccounts, row.Account))
            name = static_cast<const account_record_type*>(aAccounts.Data())->Name.text().trimmed();
        // Three leading cells and three debit and credit pairs make the nine columns given to
        // startBalanceGrids.
        QStringList cells{QString(), Code2String(row.Account), name};
        for (const DrCr* pair : {&row.ToDateBal, &row.ThisPeriod, &row.Current}) {
            QString dr, cr;
            DrCr2Strings(*pair, row.Group, dr, cr);
            cells << dr << cr;
        }
        body.appendRow(cells);
    }
    QStringList rule{QStringLiteral("mRepeat"), QString(), QString()};
    for (int c = 3; c <= 8; ++c)
        rule << QStringLiteral("=");
    body.appendRow(rule);
    QStringList sums{QString(), QString(), QString()};
    for (const DrCr* pair : {&totals.ToDateBal, &totals.ThisPeriod, &totals.Current})
        sums << Money2Text(pair->Dr) << Money2Text(pair->Cr);
    body.appendRow(sums);
}

}  // namespace vx

// ---- TTrialBalForm ------------------------------------------------------------------

namespace {

constexpr uint16_t kTrialBalanceReport = 1020;

const bool trialBalFormRegistered =
    registerDialogClass<TTrialBalForm>(QStringLiteral("TTrialBalForm"), {.ShowAtOnce = true});

TLookupEdit* rangeEdit(QWidget* aParent, const char* aName, int aLength)
{
    auto* e = new TLookupEdit(aParent);
    e->setObjectName(QLatin1String(aName));
    e->setMaxLength(aLength);
    return e;
}

}  // namespace

TTrialBalForm::TTrialBalForm(QWidget* aOwner)
    : TBalanceReportForm(aOwner, QStringLiteral("TTrialBalForm"), QStringLiteral("Bandomasis balansas"), 376)
{
    QGridLayout* grid = Grid;
    auto* frImage = new QLabel(GroupBox1);
    frImage->setObjectName(QStringLiteral("frImage"));
    auto* toImage = new QLabel(GroupBox1);
    toImage->setObjectName(QStringLiteral("toImage"));
    elFrAcct = rangeEdit(GroupBox1, "elFrAcct", 10);
    elToAcct = rangeEdit(GroupBox1, "elToAcct", 10);
    eFrLevel = new TNumInp(GroupBox1);
    eFrLevel->setObjectName(QStringLiteral("eFrLevel"));
    eFrLevel->setMaxLength(1);
    eToLevel = new TNumInp(GroupBox1);
    eToLevel->setObjectName(QStringLiteral("eToLevel"));
    eToLevel->setMaxLength(1);
    const std::array<std::pair<QString, QWidget*>, 10> rows{{
        {QStringLiteral("Nuo datos"), frImage}, {QStringLiteral("Iki"), toImage},
        {QStringLiteral("Nuo žurnalo"), elFrJournal}, {QStringLiteral("Iki"), elToJournal},
        {QStringLiteral("Nuo sąskaitos"), elFrAcct}, {QStringLiteral("Iki"), elToAcct},
        {QStringLiteral("Nuo lygio"), eFrLevel}, {QStringLiteral("Iki"), eToLevel},
        {QString(), nullptr}, {QString(), nullptr},
    }};
    const char* const labelNames[] = {"lFrDate", "lToDate", "lFrJournal", "lToJournal", "lFrAcct",
                                      "lToAcct", "lFrLevel", "lToLevel"};
    // Two label and field pairs share a grid row: i = 5, the upper account, falls in row 2 with
    // its label in column 2 and its field in column 3.
    for (int i = 0; i < 8; ++i) {
        auto* label = new QLabel(rows[std::size_t(i)].first, GroupBox1);
        label->setObjectName(QLatin1String(labelNames[i]));
        grid->addWidget(label, i / 2, (i % 2) * 2);
        grid->addWidget(rows[std::size_t(i)].second, i / 2, (i % 2) * 2 + 1);
    }
    // Request casts the checked id to IncludeRows, and that of the next group to BalanceForm, so
    // the captions must keep the order of those enums.
    rgGeneral = vx::optionGroup(GroupBox1, "rgGeneral", QStringLiteral("Įtraukti sąskaitas"),
                           {QStringLiteral("Detalines"), QStringLiteral("Visas"), QStringLiteral("Sumines")},
                           rgGeneralButtons);
    rgDC = vx::optionGroup(GroupBox1, "rgDC", QStringLiteral("Forma"),
                      {QStringLiteral("Likučiai"), QStringLiteral("DR/CR"), QStringLiteral("Apyvarta")}, rgDCButtons);
    rgInact = vx::optionGroup(GroupBox1, "rgInact", QStringLiteral("Neaktyvias"), {QStringLiteral("Ne"), QStringLiteral("Taip")},
                         rgInactButtons);
    grid->addWidget(rgGeneral, 4, 0, 1, 2);
    grid->addWidget(rgDC, 4, 2, 1, 1);
    grid->addWidget(rgInact, 4, 3, 1, 1);
    resize(560, 360);
    dtFrDate = new TDemoDate(frImage);
    dtToDate = new TDemoDate(toImage);
    for (TDemoDate* d : {dtFrDate, dtToDate})
        d->setOnChange([this](QObject*) { dtDateChange(); });
    connect(eFrLevel, &QLineEdit::textChanged, this, [this] { eLevelChange(); });
    connect(eToLevel, &QLineEdit::textChanged, this, [this] { eLevelChange(); });
    for (TLookupEdit* e : {elFrAcct, elToAcct}) {
        vx::onSearch(e, [this, e] { sbAcctClick(e); });
        // textEdited comes from the user's editing and not from setText, so the setText inside
        // does not call this again. setText moves the cursor to the end; without the saved
        // position, typing in the middle of the text would jump.
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            const int at = e->cursorPosition();
            e->setText(LtUpperCase(t));
            e->setCursorPosition(at);
        });
    }
    ControlsBuilt();
    PostAfterCreate();
}

void TTrialBalForm::CreateForm()
{
    TPookupForm::CreateForm();
    OpenBtrs({dbACCT, dbGLJL, dbGLTH, dbGLTD});
    const vx::TrialBalanceRequest d = vx::trialBalanceDefaults(
        {Btr(dbACCT), Btr(dbGLJL), Btr(dbGLTH), Btr(dbGLTD)}, PeriodDates, TodayDate);
    const QDate earliest = IntDate2DateTime(PeriodDates.BegDate);
    for (TDemoDate* c : {dtFrDate, dtToDate})
        if (earliest.isValid())
            c->setMinDate(earliest);
    dtFrDate->setDate(IntDate2DateTime(d.From));
    dtToDate->setDate(IntDate2DateTime(d.To));
    elFrJournal->setText(d.FrJournal);
    elToJournal->setText(d.ToJournal);
    elFrAcct->setText(d.FrAcct);
    elToAcct->setText(d.ToAcct);
    // The offered range is kept so that F10Click can pass it with the chosen one to the choices
    // text.
    offeredAccounts_ = {d.FrAcct, d.ToAcct};
    // On a fresh form the upper level is still empty here, so for a moment "" < "1" marks the
    // levels bad and disables Print; the "9" set next clears it.
    eFrLevel->setText(QStringLiteral("1"));
    eToLevel->setText(QStringLiteral("9"));
    for (QButtonGroup* g : {rgGeneralButtons, rgDCButtons, rgInactButtons})
        g->button(0)->setChecked(true);
    Active = nullptr;
    dtDateChange();
}

vx::TrialBalanceRequest TTrialBalForm::Request() const
{
    vx::TrialBalanceRequest r;
    r.From = DateTime2IntDate(dtFrDate->Date());
    r.To = DateTime2IntDate(dtToDate->Date());
    r.FrJournal = elFrJournal->text();
    r.ToJournal = elToJournal->text();
    r.FrAcct = elFrAcct->text();
    r.ToAcct = elToAcct->text();
    r.FrLevel = eFrLevel->text();
    r.ToLevel = eToLevel->text();
    // checkedId is -1 when no button is checked; max turns that into 0, the first option.
    r.Include = vx::repbal::IncludeRows(std::max(0, rgGeneralButtons->checkedId()));
    r.Form = vx::repbal::BalanceForm(std::max(0, rgDCButtons->checkedId()));
    r.Inactive = rgInactButtons->checkedId() == 1;
    return r;
}

void TTrialBalForm::dtDateChange() { CheckDates(dtFrDate, dtToDate); }

void TTrialBalForm::eLevelChange()
{
    // A text comparison, which orders the levels rightly because both edits hold one character at
    // most; with longer texts "10" would come before "9". Equal levels are allowed.
    const bool bad = eToLevel->text() < eFrLevel->text();
    const QColor c = bad ? kDateErrorColor : palette().color(QPalette::Base);
    vx::setBaseColour(eFrLevel, c);
    vx::setBaseColour(eToLevel, c);
    if (QToolButton* print = Button(bbiPRINT))
        print->setEnabled(!bad);
}

void TTrialBalForm::F10Click()
{
    // CheckLicence stands last, so it is not asked when a run is going on or the account file is
    // not open.
    if (inProgress || !Btr(dbACCT) || !CheckLicence(pwREPORT))
        return;
    const vx::TrialBalanceRequest request = Request();
    // The title states the journals and the period.
    vx::ReportChoices choices;
    choices.range(QStringLiteral("sąskaitos"), request.FrAcct, request.ToAcct, offeredAccounts_[0], offeredAccounts_[1]);
    choices.range(QStringLiteral("lygiai"), request.FrLevel, request.ToLevel, QStringLiteral("1"), QStringLiteral("9"));
    for (const QButtonGroup* g : {rgGeneralButtons, rgDCButtons, rgInactButtons})
        choices.option(g);
    vx::runDialogReport(
        *this,
        {.ReportNo = kTrialBalanceReport,
         .Caption = QStringLiteral("Bandomasis Balansas"),
         .Options = GroupBox1,
         .ProgressTitle = QStringLiteral("minutėlę..."),
         .OnePass = true},
        [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
            aGrids.Choices = choices.text();
            vx::TrialBalanceHooks hooks;
            hooks.Cancelled = aHooks.stopRequested;
            hooks.ProgressStart = [&aHooks](int aMax) { aHooks.startProgress(aMax); };
            hooks.ProgressStep = [&aHooks] { aHooks.step(); };
            // Gives the build the dialog's transaction for its writes. If aWrite throws, Commit is
            // passed over and the exception goes on.
            hooks.InTransaction = [this](const std::function<void()>& aWrite) {
                vx::DialogTransaction t(*this);
                aWrite();
                t.Commit();
            };
            const vx::TrialBalance result = vx::buildTrialBalance(
                {Btr(dbACCT), Btr(dbGLJL), Btr(dbGLTH), Btr(dbGLTD)}, PeriodDates, request, hooks);
            // Done for a stopped build as well: ranges settles these values before the first stop
            // test, so they are filled in either way.
            ftDate = {result.From, result.To};
            dtFrDate->setDate(IntDate2DateTime(result.From));
            dtToDate->setDate(IntDate2DateTime(result.To));
            elFrJournal->setText(result.FrJournal);
            elToJournal->setText(result.ToJournal);
            // A stop comes back from the build as a flag; from here it travels as RunStopped, and
            // no partly built rows reach the grids.
            if (result.Cancelled)
                throw vx::RunStopped();
            // Nothing to show gives 0 with no title or rows written; a filled report gives 1.
            if (!result.shows())
                return 0;
            vx::fillTrialBalance(result, request, *Btr(dbACCT), aGrids);
            return 1;
        });
}

void TTrialBalForm::sbAcctClick(TLookupEdit* aEdit) { vx::askChartForEdit(this, aEdit); }

bool TTrialBalForm::event(QEvent* e)
{
    // The chart's pick first: the base may delete the form (a deferred delete).
    if (vx::takeChartPick(e, Btr(dbACCT), Active))
        return true;
    return TPookupForm::event(e);
}
