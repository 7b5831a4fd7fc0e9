/*
 * Builds the account journal in one pass over the transaction headers, after a first pass over the
 * chart that finds the name width and the last account's group. AccountJournalBuild carries the
 * running sums and writes the balance, turnover and signature rows, while buildAccountJournal
 * decides when a day or period ends. At each such end the turnover is printed, added to the
 * balance and cleared, in that order. This works only when the headers come in date order, which
 * accountJournalOrder provides for in the forms with balances. Chart and headers are walked by
 * cursor, so code called inside a walk must leave that cursor alone.
 */
#include "ledger/RepAccGl.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "ledger/AccountBalance.h"
#include "ledger/LedgerReportRows.h"
#include "shell/ReportLayout.h"

#include <algorithm>

namespace vx {

namespace {

// The first cell of a row is a marker such as mEnd, mCenter or mNewPage, or empty; the other seven
// are the columns of the page header.
constexpr int kColumns = 8;

const QString kUnderline = QStringLiteral("______________");

// The accounts from aFrom (which must exist) up to aTo in code order, of every type.
template <class F>
void forAccountRange(TVexaBtrieve& aAccounts, const QString& aFrom, const QString& aTo, F aEach)
{
    const code_type from = codeOfText(aFrom);
    const QByteArray to = Code2SortString(codeOfText(aTo));
    if (!findEqual(aAccounts, keys::ACCT::Code, from.Chars, sizeof from.Chars))
        throw EVexadorException(1052, QStringLiteral("sąskaitos"), aFrom);
    do {
        const auto a = rec<account_record_type>(aAccounts);
        // The test comes before the call, so a range whose start sorts above its end yields no
        // account, although aFrom must exist even then. Sort images are compared because they
        // follow the order in which the codes are read.
        if (Code2SortString(a.Code) > to)
            break;
        // aEach must not move the chart's cursor, since NextRecord goes on from wherever it
        // stands.
        aEach(a);
    } while (aAccounts.NextRecord());
}

QString financeManager() { return managerName(gnrl::ChiefAccountantAt); }

// A cashier entered among the managers is used as it is. Without one, the name from the receipt
// defaults is taken, with the job title put in front.
QString cashier()
{
    const QString own = managerName(gnrl::ManagerCashierAt);
    if (!own.isEmpty())
        return own;
    return QStringLiteral("Kasininkas ") +
           Kbl2String(countedTextAt(DefaultReceipt, gnrl::ReceiptCashierAt, gnrl::StaffNameMax));
}

// The body of one build: its running state and the rows it writes.
class AccountJournalBuild {
public:
    // The request and the body grid are kept by reference, so both must outlive this object.
    AccountJournalBuild(const AccountJournalRequest& aRequest, TReportGrids& aGrids, int aNameWidth)
        : r_(aRequest), body_(aGrids.sgReportLines), q_(aNameWidth)
    {
        // Cells 1 to 3 are used again by totalRow and closingRow as dashes under the journal,
        // number and account columns, so their widths have to match those in writeColumns.
        sep_ = {QStringLiteral("mEnd"), dashes(10), dashes(9), dashes(8), dashes(q_), dashes(9), dashes(9), dashes(8)};
        // Chooses between the labels for a day and for a period; the short cash book alone treats
        // its whole range as one period.
        daily_ = r_.Form != AccountJournalForm::ShortCash;
    }

    void openingRow(int32_t aDate)
    {
        moneyRow({QString(), QString(), QString(), IntDate2Str4(aDate),
                  paddedLabel(daily_ ? QStringLiteral("Likutis dienos pradžioje")
                                     : QStringLiteral("Likutis laikotarpio pradžioje"),
                              q_)},
                 netted(X));
    }
    // The turnover is printed with both sides as they are, unlike the opening and closing
    // balances, which are netted first.
    void totalRow(int32_t aDate)
    {
        moneyRow({QString(), sep_[1], sep_[2], IntDate2Str4(aDate),
                  paddedLabel(daily_ ? QStringLiteral("Iš viso per dieną") : QStringLiteral("Iš viso per laikotarpį"),
                              q_)},
                 T);
    }
    void closingRow(bool aDashes)
    {
        const QString label = daily_ ? paddedLabel(QStringLiteral("Likutis dienos pabaigoje"), q_)
                                     : QStringLiteral("Likutis laikotarpio pabaigoje");
        moneyRow({QString(), aDashes ? sep_[1] : QString(), aDashes ? sep_[2] : QString(),
                  aDashes ? sep_[3] : QString(), label},
                 netted(X));
    }
    enum class Spacing { None, AfterText, Full };  // empty rows between the text and the names
    void signatures(Spacing aSpacing)
    {
        body_.appendRow({QString()});
        body_.appendRow({QStringLiteral("mCenter"), QString(), QString(), QString(),
                         QStringLiteral("Įrašus patikrinau ir priėmiau .......... pajamų bei .......... išlaidų "
                                        "dokumentus")});
        if (aSpacing != Spacing::None)
            body_.appendRow({QString()});
        body_.appendRow({QString(), QString(), QString(), QString(), financeManager(), kUnderline});
        if (aSpacing == Spacing::Full)
            body_.appendRow({QString()});
        body_.appendRow({QString(), QString(), QString(), QString(), cashier(), kUnderline});
    }
    void pageBreak() { body_.appendRow({QStringLiteral("mNewPage")}); }
    void separator() { body_.appendRow(sep_); }

    // X is the balance up to the start of the open day or period, T the turnover since then, and G
    // the sum over every line listed. X and T stay apart until the day ends, so a row printed in
    // between shows the balance without the day's entries.
    DrCr X, T, G;
    // The group handed to DrCr2Strings for the sum rows: that of the line written last, or of the
    // range's last account while no line has been written.
    char LastGroup = 0;

private:
    // Works on a copy, so X keeps its gross debit and credit sides for the additions that follow.
    static DrCr netted(DrCr aPair)
    {
        NetDrCr(aPair);
        return aPair;
    }
    void moneyRow(QStringList aCells, const DrCr& aPair)
    {
        QString dr, cr;
        DrCr2Strings(aPair, LastGroup, dr, cr);
        aCells << dr << cr;
        body_.appendRow(aCells);
    }

    const AccountJournalRequest& r_;
    TStringGrid& body_;
    int q_;
    QStringList sep_;
    bool daily_;
};

// The two heading rows read downwards: "Įrašo" continues in "nr." and "Data /" in "Sąskaita".
void writeColumns(TReportGrids& g, int aNameWidth)
{
    const std::vector<QStringList> pageHeader{
        {QString(), QString(), QStringLiteral("Įrašo"), QStringLiteral("Data /")},
        {QString(), QStringLiteral("Žurnalas"), QStringLiteral("nr."), QStringLiteral("Sąskaita"),
         QStringLiteral("Aprašymas"), QStringLiteral("Debetai"), QStringLiteral("Kreditai"), QStringLiteral("Tipas")},
        {QString(), dashes(10), dashes(9), dashes(8), dashes(aNameWidth), dashes(9), dashes(9), dashes(8)},
    };
    startJournalGrids(g, kColumns, pageHeader);
}

void writeTitle(TReportGrids& g, const AccountJournalRequest& r, bool aJournalsNarrowed)
{
    TStringGrid& t = g.sgTitle;
    if (aJournalsNarrowed)
        t.appendRow({r.FromJournal == r.ToJournal ? QStringLiteral("ŽURNALAS ") + r.FromJournal
                                                  : QStringLiteral("ŽURNALAI ") + r.FromJournal +
                                                        QStringLiteral("..") + r.ToJournal});
    t.appendRow({r.Title});
    t.appendRow({QString()});
    bool any = false;
    const QString fromJournal = aJournalsNarrowed ? QStringLiteral("Nuo : ") + r.FromJournal : QString();
    const QString toJournal = aJournalsNarrowed ? QStringLiteral("Iki : ") + r.ToJournal : QString();
    // The cash book leaves the date range out of the title, since its balance rows carry the date
    // of each day. It names the journals here only when they are narrowed.
    if (r.Form != AccountJournalForm::CashBook) {
        t.appendRow({QStringLiteral("NUO ") + IntDate2Str4(r.FromDate) + QStringLiteral("  ") + fromJournal});
        t.appendRow({QStringLiteral("IKI ") + IntDate2Str4(r.ToDate) + QStringLiteral("  ") + toJournal});
        any = true;
    } else if (aJournalsNarrowed) {
        t.appendRow({fromJournal});
        t.appendRow({toJournal});
        any = true;
    }
    if (propertyNarrowed(r.FromProperty, r.ToProperty, r.FirstProperty, r.LastProperty)) {
        t.appendRow({r.FromProperty == r.ToProperty
                         ? QStringLiteral("Požymis: ") + r.FromProperty
                         : QStringLiteral("Nuo požymio ") + r.FromProperty + QStringLiteral("iki požymio ") +
                               r.ToProperty});
        any = true;
    }
    // The empty row closes the block of ranges, so it is left out when no range was written.
    if (any)
        t.appendRow({QString()});
}

// A line whose sides are equal passes both selections. Debit 50 with credit 0 passes Debits (0 <=
// 50) and fails Credits (50 <= 0), while 0 with 0 passes either.
bool selected(DrCrSelection aSelect, const DrCr& aLine)
{
    switch (aSelect) {
    case DrCrSelection::Debits:
        return aLine.Cr <= aLine.Dr;
    case DrCrSelection::Credits:
        return aLine.Dr <= aLine.Cr;
    case DrCrSelection::All:
        break;
    }
    return true;
}

// The mode is tested before the status, so a header with mode 'v' and status 'I' is described by
// its mode. A header that meets none of the tests gets an empty type.
QString typeText(const gl_trans_header_record_type& h)
{
    if (h.Mode == 'P')
        return QStringLiteral("Panaikintas");
    if (h.Mode == 'v')
        return QStringLiteral("Išvirskščias");
    if (h.Status == 'I')
        return QStringLiteral("Taip");
    return {};
}

}  // namespace

bool journalsNarrowed(const QString& aFrom, const QString& aTo, const LedgerCodeRange& aAll)
{
    const LedgerBounds range = journalBounds(aFrom, aTo);
    const LedgerBounds all = journalBounds(aAll.First, aAll.Last);
    return range.From != all.From || range.To != all.To;
}

JournalOrder accountJournalOrder(AccountJournalForm aForm, JournalOrder aOrder)
{
    // Only the storing order is replaced; any other order the caller chose is passed on.
    if (aForm != AccountJournalForm::Journal && aOrder == JournalOrder::Entries)
        return JournalOrder::Date;
    return aOrder;
}

DrCr accountRangeOpening(const LedgerReportFiles& aFiles, const period_dates_record_type& aPeriods,
                         const QString& aFromAccount, const QString& aToAccount, const QString& aFromJournal,
                         const QString& aToJournal, int32_t aDate, const RunHooks& aHooks)
{
    const LedgerBounds journals = journalBounds(aFromJournal, aToJournal);
    const BalanceJournals bounds{journals.From, journals.To};
    const BalanceFiles files{aFiles.Accounts, aFiles.Headers, aFiles.Lines};
    // The codes first: the balance moves the chart's cursor.
    std::vector<std::pair<QString, char>> detail;
    forAccountRange(*aFiles.Accounts, aFromAccount, aToAccount, [&](const account_record_type& a) {
        if (a.AccType == 'D')
            detail.emplace_back(a.Code.text(), a.Group);
    });
    // Balances are summed on the normal side of each account's group. A debit account with 300 and
    // a credit account with 120 give Dr 300 and Cr 120, and a negative balance stays on its side
    // with its sign. A group with neither side adds nothing.
    DrCr x;
    for (const auto& [code, group] : detail) {
        aHooks.showStatus(QStringLiteral("Sąskaita: ") + code);
        aHooks.checkStop();
        const std::optional<int64_t> b = accountBalanceAt(files, aPeriods, code, aDate, {}, &bounds);
        if (!b)
            throw EVexadorException(1052, QStringLiteral("sąskaitos"), code);
        const char side = normalSideOfGroup(group);
        if (side == 'C')
            x.Cr += *b;
        else if (side == 'D')
            x.Dr += *b;
    }
    return x;
}

int buildAccountJournal(const LedgerReportFiles& aFiles, const period_dates_record_type& aPeriods,
                        const AccountJournalRequest& aRequest, TReportGrids& aGrids, const RunHooks& aHooks)
{
    const AccountJournalRequest& r = aRequest;
    const AccountJournalForm form = r.Form;
    const LedgerCodeRange allJournals = journalCodeRange(*aFiles.Journals);
    const LedgerBounds journals = journalBounds(r.FromJournal, r.ToJournal);
    const bool narrowed = journalsNarrowed(
        r.FromJournal, r.ToJournal,
        {r.FirstJournal.isEmpty() ? allJournals.First : r.FirstJournal,
         r.LastJournal.isEmpty() ? allJournals.Last : r.LastJournal});
    const LedgerBounds accounts = {Code2SortString(codeOfText(r.FromAccount)),
                                   Code2SortString(codeOfText(r.ToAccount))};
    const LedgerBounds properties = propertyBounds(r.FromProperty, r.ToProperty);

    int q = 0;
    char lastGroup = 0;
    // This pass also raises 1052 for a missing from-account before anything is written to the
    // grids.
    forAccountRange(*aFiles.Accounts, r.FromAccount, r.ToAccount, [&](const account_record_type& a) {
        q = std::max(q, int(a.Name.text().size()));
        lastGroup = a.Group;
    });
    writeTitle(aGrids, r, narrowed);
    writeColumns(aGrids, q);

    AccountJournalBuild b(r, aGrids, q);
    b.LastGroup = lastGroup;
    // The plain journal prints no balances, so it is spared the reading of every account's
    // balance.
    if (form != AccountJournalForm::Journal)
        b.X = accountRangeOpening(aFiles, aPeriods, r.FromAccount, r.ToAccount, r.FromJournal, r.ToJournal,
                                  IncIntDate(r.FromDate, -1, 0, 0), aHooks);

    // The period length on the integer dates, as the forms have always counted it.
    int32_t z = 0;
    // With days numbered 1000 to 1030, z is 31. An entry on day 1005 opens the period, and one on
    // 1030 is 25 later, less than 31, so the period stays open to the end. With z at 1, any later
    // date closes the day before it.
    if (form == AccountJournalForm::ShortCash)
        z = r.ToDate - r.FromDate + 1;
    else if (form != AccountJournalForm::Journal)
        z = 1;
    const bool cash = form == AccountJournalForm::CashBook || form == AccountJournalForm::ShortCash;
    // The date of the open day or period; 0 means that no entry has been listed yet.
    int32_t u = 0;

    TVexaBtrieve& headers = *aFiles.Headers;
    // The scan covers every journal of the file, not the requested range; the loop below applies
    // the journal, property and date limits itself.
    HeaderScan scan(headers, accountJournalOrder(form, r.Order), codeOfText(allJournals.First),
                    codeOfText(allJournals.Last), r.FromDate, r.ToDate);
    aHooks.startProgress(scan.estimate(), QStringLiteral("minutėlę..."));
    LineReader reader(aFiles);
    TStringGrid& body = aGrids.sgReportLines;
    int listed = 0;
    for (bool found = scan.first(); found; found = scan.next()) {
        // Counted before the filter, so the progress also moves over headers that are passed by.
        aHooks.step();
        const auto h = rec<gl_trans_header_record_type>(headers);
        if (h.TransDate < r.FromDate || h.TransDate > r.ToDate || !journals.holds(Code2SortString(h.Journal)) ||
            !properties.holds(Code2SortString(h.Proprty)))
            continue;
        aHooks.showStatus(QString::number(h.HeaderNo));
        aHooks.checkStop();
        const std::vector<LedgerLine> lines = reader.of(h.HeaderNo, QStringLiteral("sąskaitos"));
        // One and the same line has to lie in the account range and pass the selection. With
        // Credits chosen, an entry that debits an account of the range and credits one outside it
        // is not listed.
        const bool listedHere = std::any_of(lines.begin(), lines.end(), [&](const LedgerLine& l) {
            return accounts.holds(l.Image) && selected(r.Select, l.Amount);
        });
        if (!listedHere)
            continue;

        // An entry of a new day first closes the day before. The first listed entry takes the same
        // branch with u at 0: it prints the opening balance, and T is still zero, so adding it
        // leaves X as it was.
        if (form != AccountJournalForm::Journal && h.TransDate - u >= z) {
            if (u != 0)
                b.totalRow(u);
            else
                b.openingRow(form == AccountJournalForm::ShortCash ? r.FromDate : h.TransDate);
            b.X = AddDrCr(b.X, '+', b.T);
            // The closing row has to follow the addition to X, and the total row above has to
            // precede the clearing of T; otherwise one of them would show the wrong day's sum.
            if (u != 0) {
                b.closingRow(true);
                // The daily form has no signatures or page break here, and no opening row for the
                // next day: the closing balance just printed serves as one.
                if (cash) {
                    b.signatures(AccountJournalBuild::Spacing::None);
                    b.pageBreak();
                    if (r.ToDate - u >= z)
                        b.openingRow(h.TransDate);
                }
            }
            u = h.TransDate;
            b.T = {};
        }

        const QString type = typeText(h);
        appendHeaderRows(body, h, {QString(), QString(), type});
        for (const LedgerLine& l : lines) {
            b.LastGroup = l.Group;
            QString dr, cr;
            DrCr2Strings(l.Amount, l.Group, dr, cr);
            body.appendRow({QString(), QString(), QString(), l.Code, l.Name, dr, cr, type});
            // The turnover takes lines of the account range alone, and just those of mode 'N', or
            // of mode 'v' with line status 'I'; others are listed without counting. G takes every
            // listed line. An entry with debit 100 inside the range and credit 100 outside adds Dr
            // 100 to T, but 100 on both sides to G.
            if (accounts.holds(l.Image) && (h.Mode == 'N' || (h.Mode == 'v' && l.Status == 'I')))
                b.T = AddDrCrRounded(b.T, '+', l.Amount);
            b.G = AddDrCrRounded(b.G, '+', l.Amount);
        }
        b.separator();
        ++listed;
    }

    // No entry was listed, so X is still the opening balance and each day opens and closes with
    // it. A range of three days gives three pages and counts as 3 in the result. The last day gets
    // no signatures here because the end of the method writes them.
    if (form == AccountJournalForm::CashBook && u == 0) {
        // A page for every day, each with its balance.
        for (int32_t d = r.FromDate; d <= r.ToDate; d = IncIntDate(d, 1, 0, 0)) {
            b.openingRow(d);
            b.closingRow(true);
            if (d != r.ToDate) {
                b.signatures(AccountJournalBuild::Spacing::AfterText);
                b.pageBreak();
            }
            ++listed;
        }
    }
    // The loop closes a day when a later entry arrives, so the last open day or period is closed
    // here. The short cash book dates its total by the end of the range, not by its first entry.
    if (form != AccountJournalForm::Journal && u != 0) {
        b.totalRow(form == AccountJournalForm::ShortCash ? r.ToDate : u);
        b.X = AddDrCr(b.X, '+', b.T);
        b.closingRow(false);
        b.T = {};
    }
    aHooks.stopProgress();
    // Only the plain journal prints G. The cash forms end with signatures instead, also when no
    // entry was found, and the daily form ends with its closing balance.
    if (form == AccountJournalForm::Journal) {
        QString dr, cr;
        DrCr2Strings(b.G, b.LastGroup, dr, cr);
        body.appendRow({QString(), QString(), QString(), QString(), paddedLabel(QStringLiteral("Viso:"), q), dr, cr});
    } else if (cash) {
        b.signatures(AccountJournalBuild::Spacing::Full);
    }
    return listed;
}

}  // namespace vx
