// The debts report's shared rules (DrCr_RepBuild.h): ranges, reads, customer rows, titles.
#include "debts/DrCr_RepBuild.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Vexa_DB.h"
#include "debts/DebtCardLines.h"
#include "debts/DebtDocs.h"
#include "ledger/LedgerRun.h"
#include "shell/ReportLayout.h"

#include <cstring>

namespace vx::drcrrep {

namespace {

constexpr int kColumns = 9;  // the marker column and eight
constexpr int kDocWidth = 20;
const QString kNoDue = QStringLiteral("-------");
const QString kRule = QStringLiteral("--------");

bool currencyMode() { return settingIs(DefaultCredit, gnrl::CurrencyRecurringAt, 'T'); }

// A whole number of at least one day, else none.
int termDaysOf(const code_type& aTerms)
{
    // The whole trimmed text must be a number: " 30 " gives 30, while "30d", "0" and "-5" all give
    // 0.
    bool ok = false;
    const int days = aTerms.text().trimmed().toInt(&ok);
    return ok && days >= 1 ? days : 0;
}

}  // namespace

// Turns a code into the byte string that range tests compare. The buffer starts zeroed, so the
// bytes behind the code are the same each time and equal codes give equal images.
QByteArray imageOf(db_type aDb, TKeyNumber aKey, const code_type& aCode)
{
    TKeyBuff buffer{};
    std::memcpy(buffer, aCode.Chars, sizeof aCode.Chars);
    QByteArray image;
    Key2SortString(aDb, aKey, buffer, image);
    return image;
}

namespace {

// Both ends go through the same imageOf() as the values tested later, so they compare like with
// like. Text beyond ten characters is cut off.
LedgerBounds boundsOf(db_type aDb, TKeyNumber aKey, const QString& aFrom, const QString& aTo)
{
    return {imageOf(aDb, aKey, codeOfText(aFrom.left(10))), imageOf(aDb, aKey, codeOfText(aTo.left(10)))};
}

}  // namespace

// Settles once how the choices affect each other. TermColumn reads WithDocs, and DocColumn reads
// TermColumn, so the class must declare them in that order, as members are initialised in
// declaration order. Merge holds only for the Account and Attribute orders, while MergeHeader
// keeps the plain choice. Without documents, a term of Yes becomes the overdue-only report.
Options::Options(const DebtsReportRequest& r)
    : Order(r.Order),
      WithDocs(r.Docs != DebtsDocs::No),
      PayLeftOut(r.Docs == DebtsDocs::NoPayments),
      PaidShown(r.Paid),
      Nulls(r.Nulls),
      TermHeader(r.Term != DebtsTerm::No),
      TermColumn(WithDocs && r.Term != DebtsTerm::No),
      AllTerms(r.Term == DebtsTerm::All),
      OverdueOnly(r.Docs == DebtsDocs::No && r.Term == DebtsTerm::Yes),
      Merge(r.Merge && (r.Order == DebtsOrder::Account || r.Order == DebtsOrder::Attribute)),
      MergeHeader(r.Merge),
      Negatives(r.Negatives),
      DocColumn((r.Order == DebtsOrder::Account || r.Order == DebtsOrder::Attribute) &&
                        r.Negatives == DebtsNegatives::Only && !TermColumn
                    ? 5
                    : 6)
{
}

// The three ranges are turned into images here once, so each card later needs only its own images
// built. The account, invoice and purchase files are dereferenced at once and must be present.
Build::Build(const DebtReportFiles& aFiles, const DebtsReportRequest& aRequest, TReportGrids& aGrids,
             const RunHooks& aHooks)
    : files_(aFiles),
      request_(aRequest),
      opt_(aRequest),
      grids_(aGrids),
      body_(aGrids.sgReportLines),
      hooks_(aHooks),
      groups_(*aFiles.Accounts),
      accounts_(boundsOf(dbACCT, keys::ACCT::Code, aRequest.FrAcct, aRequest.ToAcct)),
      codes_(boundsOf(dbCUST, keys::CUST::Code, aRequest.FrCode, aRequest.ToCode)),
      attributes_(boundsOf(dbCUST, keys::CUST::Proprty, aRequest.FrPty, aRequest.ToPty)),
      lines_(1, currencyMode(), 1),
      docs_(*aFiles.Invoices, *aFiles.Purchases)
{
    lines_.Duplicates = true;
}

// Shapes the grids, then lets the chosen order drive the walk. Side and Net share bySide(),
// Account and Attribute share byGroup(), with the flag telling them apart. The result is count_,
// which the walks keep.
int Build::run()
{
    grids_.sgHeader.setColCount(kColumns);
    grids_.sgHeader.setRowCount(1);
    grids_.sgHeader.setCell(2, 0, QStringLiteral("mRight NUMBER0.00"));
    body_.setColCount(kColumns);
    body_.FixedCols = 1;
    // The body starts with one empty row, because its last row is the open one that cell() fills
    // and closeRow() leaves behind.
    body_.setRowCount(1);
    grids_.sgNewPage.setColCount(kColumns);
    grids_.sgNewPage.FixedCols = 1;
    grids_.sgNewPage.setRowCount(1);
    for (int i = 0; i < 4; ++i)
        grids_.Used[std::size_t(i)] = true;
    switch (opt_.Order) {
    case DebtsOrder::Customer: byCustomer(); break;
    case DebtsOrder::Account: byGroup(false); break;
    case DebtsOrder::Side: bySide(false); break;
    case DebtsOrder::Net: bySide(true); break;
    case DebtsOrder::Attribute: byGroup(true); break;
    }
    hooks_.stopProgress();
    return count_;
}

// ---- ranges and reads ----

bool Build::accountInRange(const code_type& aAccount) const
{
    return accounts_.holds(imageOf(dbACCT, keys::ACCT::Code, aAccount));
}

bool Build::codeInRange(const code_type& aCode) const { return codes_.holds(imageOf(dbCUST, keys::CUST::Code, aCode)); }

// The card's own code and account are tested first, as the attribute needs the customer record. A
// code with no customer still goes through the attribute test, with the blank entry that
// customer() gives.
bool Build::customerPasses(const drcr_header_record_type& aCard)
{
    if (!codeInRange(aCard.Code) || !accountInRange(aCard.CtrlAcct))
        return false;
    code_type attribute{};
    attribute.setRaw(customer(aCard.Code).Proprty);
    return attributes_.holds(imageOf(dbCUST, keys::CUST::Proprty, attribute));
}

// The control account decides the side when there is one. Without it the card's type does: 'L'
// gives 'T' and 'D' gives a lower-case 'l'. Other types have no side and raise the exception.
char Build::cardSide(const drcr_header_record_type& aCard)
{
    if (!aCard.CtrlAcct.isEmpty())
        return groups_.groupOf(aCard.CtrlAcct);
    if (aCard._Type == 'L')
        return 'T';
    if (aCard._Type == 'D')
        return 'l';
    throw EVexadorException(1087, QStringLiteral("Kontrolinė sąskaita"));
}

// Reads each customer once and answers from customers_ afterwards. A code that is not found is
// stored too, with blank details, so it is not searched for again. The reference points into the
// cache and must not outlive this Build.
const CustomerInfo& Build::customer(const code_type& aCode)
{
    const QByteArray code = aCode.raw();
    if (auto it = customers_.find(code); it != customers_.end())
        return it->second;
    CustomerInfo info;
    TVexaBtrieve& f = *files_.Customers;
    if (findEqual(f, keys::CUST::Code, aCode.Chars, sizeof aCode.Chars)) {
        const auto& c = rec<customer_record_type>(f);
        info.Name = c.Name.text();
        info.Proprty = c.Proprty.raw();
        info.TermDays = termDaysOf(c.TermsCode);
    }
    return customers_.emplace(code, info).first->second;
}

// Lines dated on the to-date are included. The from-date is not applied here, because the balance
// needs the earlier lines as well; printCustomer() uses it to choose rows.
std::vector<drcr_line_record_type> Build::cardLines(const drcr_header_record_type& aCard)
{
    std::vector<drcr_line_record_type> out;
    eachCardLine(*files_.Lines, aCard, [&](const drcr_line_record_type& l) {
        if (l.Date <= request_.ToDate)
            out.push_back(l);
    });
    return out;
}

int64_t Build::sumOf(const std::vector<drcr_line_record_type>& aLines)
{
    int64_t sum = 0;
    for (const drcr_line_record_type& l : aLines)
        sum += groups_.roundedSignedAmount(l);
    return sum;
}

int Build::addLines(const std::vector<drcr_line_record_type>& aLines)
{
    for (const drcr_line_record_type& l : aLines) {
        auto item = std::make_unique<drcr_line_class_type>(l);
        // The number is the count before the insert, so the first line put into an empty
        // collection gets 0.
        item->Line.tmpNo = lines_.Count();
        static_cast<void>(lines_.Insert(std::move(item)));  // Duplicates: every line is taken
    }
    return int(aLines.size());
}

// The rows point at the lines held in lines_ and do not copy them, so lines_ must stay unchanged
// while the rows are in use.
std::vector<NettedLine> Build::matchedRows()
{
    lines_.SetRange();
    std::vector<NettedLine> rows;
    rows.reserve(std::size_t(lines_.Count()));
    for (const drcr_line_class_type* item : lines_) {
        const int64_t s = groups_.signedAmount(item->Line);
        // Both amounts start equal. printCustomer() takes a later difference between Amount and
        // Before as the sign that netting changed the line.
        rows.push_back({&item->Line, s, s});
    }
    return rows;
}

// Each row is rounded before it is added, so the balance equals the sum of the amounts in cents.
// Two rows of 0.004 give 0.00, where rounding the sum would give 0.01.
int64_t Build::balanceOf(const std::vector<NettedLine>& aRows)
{
    int64_t b = 0;
    for (const NettedLine& r : aRows)
        b += roundedToCents(r.Amount);
    return b;
}

// ---- the customer's rows ----

char Build::listedKind(const drcr_line_record_type& aLine)
{
    // A 'C' line takes its kind from the group of its control account: 'T' makes it 'L', any other
    // group 'D'. Other types keep their own letter.
    if (aLine._Type == 'C')
        return groups_.groupOf(aLine.CtrlAcct) == 'T' ? 'L' : 'D';
    return aLine._Type;
}

// Returns 0 when the line has no due date. A document that is found decides alone, even when its
// terms give no date; the customer's terms are used only when there is no document.
int32_t Build::dueDate(const drcr_line_record_type& aLine, char aKind, int64_t aAmount, bool aOpenOrFollowing,
                       const CustomerInfo& aCustomer)
{
    if (aKind != 'L' && aKind != 'D')
        return 0;
    const DocTerms& doc = aKind == 'L' ? docs_.invoice(aLine.Doc) : docs_.purchase(aLine.Doc);
    if (doc.Found)
        return aOpenOrFollowing && doc.DueDays > 0 ? IncIntDate(doc.Date, doc.DueDays, 0, 0) : 0;
    // An 'L' line is owed when positive, a 'D' line when negative. With 30 term days and no
    // document, a 'D' line of -100.00 dated 1 January falls due on 31 January, while one of
    // +100.00 gets no due date.
    const bool owedOnItsSide = aKind == 'L' ? aAmount > 0 : aAmount < 0;
    if (!opt_.bySide() && owedOnItsSide && aCustomer.TermDays >= 1)
        return IncIntDate(aLine.Date, aCustomer.TermDays, 0, 0);
    return 0;
}

// Writes the customer's rows and returns the balance less the listed amounts not yet due. With
// rows of 100.00 already due and 50.00 due after the to-date, the balance is 150.00 and the result
// 100.00. When due dates are not asked for, the result is the balance itself.
int64_t Build::printCustomer(const code_type& aCode, const std::vector<NettedLine>& aRows, int64_t aBalance)
{
    int64_t v = aBalance;
    if (aBalance == 0 && !opt_.Nulls)
        return v;
    const CustomerInfo& who = customer(aCode);
    const QString code = aCode.text();
    clearCells(0);  // a line listed without a row of its own may have left its cells
    cell(1, code);
    cell(2, who.Name);
    // Without documents or overdue amounts the customer takes one row, and the lines are not
    // looked at.
    if (!opt_.WithDocs && !opt_.OverdueOnly) {
        cell(3, Money2Text(aBalance));
        if (opt_.negativesOnly())
            cell(4, IntDate2Str4(request_.ToDate));
        closeRow();
        return v;
    }
    const bool dueDates = opt_.TermColumn || opt_.OverdueOnly;
    bool listedAny = false, docRow = false;
    int64_t lastAmount = 0;
    for (const NettedLine& r : aRows) {
        const drcr_line_record_type& l = *r.Line;
        const bool open = l.LineNo == 1;
        // Once one line is listed, all that follow are listed too, so the order of aRows matters.
        // For lines that are paid, open, paid, the first is skipped unless paid lines are shown
        // from its date or rows are merged; the other two appear.
        const bool listed = open || listedAny || (opt_.PaidShown && l.Date >= request_.FrDate) ||
                            (opt_.grouped() && opt_.Merge);
        if (!listed)
            continue;
        const bool openOrFollowing = open || listedAny;
        listedAny = true;
        lastAmount = roundedToCents(r.Amount);
        const int rowsBefore = body_.RowCount();
        // Clearing from column 3 leaves the code and name in place, so they stand on the
        // customer's first printed row.
        clearCells(3);
        cell(3, Money2Text(r.Amount));
        cell(4, IntDate2Str4(l.Date));
        const char kind = listedKind(l);
        bool hidden = false;  // not yet due, and only "Visus" shows such a line
        if (dueDates) {
            const int32_t due = dueDate(l, kind, r.Amount, openOrFollowing, who);
            if (due == 0) {
                cell(5, kNoDue);
            } else {
                if (due <= request_.ToDate || opt_.AllTerms)
                    cell(5, IntDate2Str4(due));
                // The amount leaves the overdue sum even when the line itself is not printed. A
                // due date equal to the to-date counts as due.
                if (due > request_.ToDate) {
                    v -= roundedToCents(r.Amount);
                    hidden = !opt_.AllTerms;
                }
            }
        }
        // With payments left out, only 'L' lines above zero and 'D' lines below zero are shown.
        const bool shownKind = !opt_.PayLeftOut || (kind == 'L' && r.Amount > 0) || (kind == 'D' && r.Amount < 0);
        // A customer's sole line is printed even when not yet due. Its amount normally equals the
        // balance, so no total row would follow and the customer would be missing from the list.
        const bool onlyLine = hidden && aRows.size() == 1;
        if (!opt_.OverdueOnly && shownKind && (!hidden || onlyLine)) {
            if (onlyLine)
                cell(5, opt_.bySide() ? QString() : kNoDue);
            QString doc;
            DocRef2String(l.Doc, kDocWidth, doc);
            cell(opt_.DocColumn, doc);
            if (opt_.Merge && r.Amount != r.Before)
                cell(opt_.DocColumn + 1, Money2Text(r.Before));
            if (opt_.negativesOnly())
                cell(1, code);
            closeRow();
        }
        // Shrinking the grid makes the row just written the open one again. The next line
        // overwrites it from column 3 on, and the code and name remain for the first row that
        // stays.
        if (opt_.Order == DebtsOrder::Customer && l.Date < request_.FrDate && body_.RowCount() > rowsBefore)
            body_.setRowCount(rowsBefore);  // before the from-date: its row is taken back
        if (body_.RowCount() > rowsBefore) {
            docRow = true;
            docRowInReport_ = true;
        }
    }
    // In this mode the loop printed nothing and only worked out v. The customer gets one row,
    // balance in column 3 and overdue part in column 5, unless nothing is overdue.
    if (opt_.OverdueOnly) {
        if (v != 0) {
            clearCells(3);
            cell(3, Money2Text(aBalance));
            cell(5, Money2Text(v));
            closeRow();
        }
        return v;
    }
    if (listedAny) {
        // A total that would repeat the last listed amount is left out. Rows of 100.00 and 50.00
        // call for a total of 150.00; a single row of 100.00 does not.
        const bool total = aBalance != lastAmount &&
                           (opt_.AllTerms || v != 0 ||
                            (opt_.Order == DebtsOrder::Customer && docRow && opt_.TermColumn));
        if (!total)
            return v;
        clearCells(3);
        cell(2, QStringLiteral("VISO"));
        cell(3, Money2Text(aBalance));
        if (opt_.TermColumn && v != 0)
            cell(5, Money2Text(v));
        if (opt_.bySide())
            cell(4, kNoDue);
        if (opt_.grouped()) {
            if (opt_.TermColumn)
                cell(4, kNoDue);
            if (opt_.WithDocs)
                cell(opt_.DocColumn, kNoDue);
        }
    } else {
        // No line was listed, so the row already holding the code and name just receives the
        // balance.
        cell(3, Money2Text(aBalance));
    }
    if (opt_.negativesOnly()) {
        cell(1, code);
        cell(4, IntDate2Str4(request_.ToDate));
    }
    closeRow();
    return v;
}

// ---- titles, rules, totals ----

void Build::appendHeaderRows(TStringGrid& aGrid)
{
    // The document and sum titles follow DocColumn, so they land in columns 5 and 6 or in 6 and 7.
    // The document title cannot overwrite the term title: DocColumn is 5 only without a term
    // column, and with documents listed that also means no term header.
    const int doc = opt_.DocColumn;
    auto row = [&](const QStringList& aCells) {
        QStringList cells(kColumns);
        for (int c = 0; c <= 3; ++c)
            cells[c] = aCells[c];
        if (opt_.TermHeader) {
            cells[4] = aCells[4];
            cells[5] = aCells[5];
        }
        if (opt_.WithDocs)
            cells[doc] = aCells[6];
        if (opt_.MergeHeader)
            cells[doc + 1] = aCells[7];
        aGrid.appendRow(cells);
    };
    const QStringList rule{QString(), dashes(10), dashes(42), dashes(8), dashes(7), dashes(8), dashes(10), dashes(8)};
    row(rule);
    row({QString(), QStringLiteral("Kodas"), QStringLiteral("Klientas"), QStringLiteral("Skola"), QStringLiteral("Data"),
         QStringLiteral("Terminas"), QStringLiteral("Dokumentas"), QStringLiteral("  Suma  ")});
    row(rule);
}

void Build::writeTitle(char aSide)
{
    QString text = IntDate2Str4(request_.ToDate);
    if (opt_.OverdueOnly)
        text += aSide == 'T' ? QStringLiteral(" VĖLUOJANTYS SKOLININKAI") : QStringLiteral(" MŪSŲ VĖLUOJANCIOS SKOLOS");
    else
        text += aSide == 'T' ? QStringLiteral(" SKOLININKAI") : QStringLiteral(" MŪSŲ SKOLOS");
    // The first title goes to the title grid and its column heads to the new-page grid. Later
    // titles, for a further section, are written into the body with their own heads.
    if (!titleWritten_) {
        titleWritten_ = true;
        grids_.sgTitle.appendRow({text});
        TStringGrid& page = grids_.sgNewPage;
        appendHeaderRows(page);
        // The new-page grid gives up its last row, whereas the body keeps it as the open row for
        // cell().
        page.setRowCount(page.RowCount() - 1);
        return;
    }
    clearCells(0);
    cell(2, text);
    closeRow();
    appendHeaderRows(body_);
}

void Build::writeRule()
{
    clearCells(0);
    for (int c = 1; c <= 3; ++c)
        cell(c, kRule);
    if (opt_.TermColumn) {
        cell(4, kRule);
        cell(5, kRule);
    }
    if (opt_.WithDocs)
        cell(opt_.DocColumn, kRule);
    closeRow();
}

void Build::writeReportTotal(int64_t aBalance, int64_t aOverdue, bool aOverdueWithTerm)
{
    clearCells(0);
    cell(2, QStringLiteral("IŠ VISO:"));
    if (opt_.OverdueOnly) {
        cell(5, Money2Text(aOverdue));
    } else {
        // When documents are listed without all terms, and nothing is overdue, the balance is left
        // out and only the label stands in the row.
        if (!opt_.WithDocs || opt_.AllTerms || aOverdue != 0)
            cell(3, Money2Text(aBalance));
        if (aOverdueWithTerm)
            cell(5, Money2Text(aOverdue));
    }
    closeRow();
}

// Writes into the last row of the body, so text set before closeRow() can still be replaced.
void Build::cell(int aCol, const QString& aText) { body_.setCell(aCol, body_.RowCount() - 1, aText); }

void Build::clearCells(int aFrom)
{
    for (int c = aFrom; c < kColumns; ++c)
        cell(c, QString());
}

// Adds the next open row. Callers clear the cells they do not set, since an open row may hold text
// from an entry that was given up.
void Build::closeRow() { body_.setRowCount(body_.RowCount() + 1); }

void Build::startWalk(int aMaximum) { hooks_.startProgress(aMaximum, QStringLiteral("minutėlę...")); }

// Called per card; the status and progress are updated before the stop check, so they show the
// card at which a run was stopped.
void Build::stepCard(const QByteArray& aFirst, const QByteArray& aSecond)
{
    hooks_.showStatus(Kbl2String(aFirst) + QLatin1Char(' ') + Kbl2String(aSecond));
    hooks_.step();
    hooks_.checkStop();
}

}  // namespace vx::drcrrep
