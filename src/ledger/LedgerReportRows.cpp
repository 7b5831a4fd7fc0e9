/*
 * Supplies ledger reports with their data and grid rows: code ranges, headers in a chosen order,
 * the lines of a header, and the grids these are written to. HeaderScan sets the key and steps
 * through the header file until a header lies past the range; LineReader then collects one
 * header's lines with their account names. Codes are compared as the strings Code2SortString
 * gives, not as typed. The scans move the current record of the files they are given, so other
 * reads of the same file object must not come between their steps.
 */
#include "ledger/LedgerReportRows.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "ledger/RepGlJrn.h"
#include "shell/ReportLayout.h"
#include "shell/StringGrid.h"

#include <cstring>
#include <limits>

namespace vx {

namespace {


// The header key an order reads by.
TKeyNumber headerKey(JournalOrder aOrder)
{
    switch (aOrder) {
    case JournalOrder::Entries:
        return keys::GLTH::Journal;
    case JournalOrder::JournalDate:
        return keys::GLTH::JournalTransDate;
    case JournalOrder::Date:
        return keys::GLTH::TransDate;
    }
    // Reached only by a value outside the enum; every named order returns above.
    return keys::GLTH::Journal;
}

}  // namespace

QString glModeText(char aMode)
{
    // Other modes give an empty text, among them the 'N' that WriteGlTransaction stores.
    switch (aMode) {
    case 'P': return QStringLiteral("Panaikintas");
    case 'v': return QStringLiteral("Išvirskščias");
    default: return {};
    }
}

QString dashes(int aCount) { return QString(std::max(0, aCount), QLatin1Char('-')); }

// The text Suma at width 10 becomes Suma------. A label longer than the width stays whole, because
// dashes turns a negative count into 0.
QString paddedLabel(const QString& aLabel, int aWidth) { return aLabel + dashes(aWidth - int(aLabel.size())); }

code_type codeOfText(const QString& aText)
{
    code_type c{};
    c.setText(aText.trimmed());
    return c;
}

// Reads the whole chart in code order, so the first detail account met is the lowest and the last
// one met the highest. It leaves the file on the code key with its position at the end, and throws
// when there is no detail account.
LedgerCodeRange detailAccountRange(TVexaBtrieve& aAccounts)
{
    LedgerCodeRange r;
    aAccounts.SetKeyNumber(keys::ACCT::Code);
    for (bool found = aAccounts.FirstRecord(); found; found = aAccounts.NextRecord()) {
        const auto& a = rec<account_record_type>(aAccounts);
        if (a.AccType != 'D')
            continue;
        if (r.First.isEmpty())
            r.First = a.Code.text().trimmed();
        r.Last = a.Code.text().trimmed();
    }
    if (r.First.isEmpty())
        throw EVexadorException(1020, QStringLiteral("sąskaitų plano"));
    return r;
}

LedgerBounds journalBounds(const QString& aFrom, const QString& aTo)
{
    return {Code2SortString(codeOfText(aFrom)), Code2SortString(codeOfText(aTo))};
}

LedgerBounds propertyBounds(const QString& aFrom, const QString& aTo)
{
    return {Code2SortString(codeOfText(aFrom)), Code2SortString(codeOfText(aTo))};
}

// Tells whether the chosen range cuts something off the full one. With properties A to K, the
// choice A to K gives false and B to K gives true; limits wider than the full range also give
// false.
bool propertyNarrowed(const QString& aFrom, const QString& aTo, const QString& aFirst, const QString& aLast)
{
    return Code2SortString(codeOfText(aFrom)) > Code2SortString(codeOfText(aFirst)) ||
           Code2SortString(codeOfText(aTo)) < Code2SortString(codeOfText(aLast));
}

HeaderScan::HeaderScan(TVexaBtrieve& aHeaders, JournalOrder aOrder, const code_type& aFromJournal,
                       const code_type& aToJournal, int32_t aFromDate, int32_t aToDate)
    : headers_(aHeaders), key_(headerKey(aOrder)), byDate_(aOrder == JournalOrder::Date), toDate_(aToDate)
{
    // from_ and to_ are laid out like the key itself, so the date order holds a date in the first
    // bytes and the other orders a journal code.
    if (aOrder == JournalOrder::Date) {
        std::memcpy(from_, &aFromDate, sizeof aFromDate);
        std::memcpy(to_, &aToDate, sizeof aToDate);
    } else {
        std::memcpy(from_, aFromJournal.Chars, code_type::Size);
        // With key 5 the range ends after every date of the to-journal.
        std::memcpy(to_, aToJournal.Chars, code_type::Size);
        // The highest possible date behind the journal code makes the upper limit cover all days
        // of the last journal.
        const int32_t lastDate = std::numeric_limits<int32_t>::max();
        std::memcpy(to_ + code_type::Size, &lastDate, sizeof lastDate);
        toJournal_ = Code2SortString(aToJournal);
    }
}

// Must run before next: it sets the key and the position that next goes on from. It lands on the
// first header at or after the lower limit, which may already lie past the upper one; the result
// is then false.
bool HeaderScan::first()
{
    headers_.SetKeyNumber(key_);
    std::memcpy(headers_.Key(), from_, sizeof from_);
    return headers_.FindGreaterOrEqualRecord() && inRange();
}

bool HeaderScan::next() { return headers_.NextRecord() && inRange(); }

// Checks the upper limit only, because the search in first has passed the lower one and the key
// gives the headers in rising order. Both limits are included.
bool HeaderScan::inRange() const
{
    const auto& h = rec<gl_trans_header_record_type>(headers_);
    if (byDate_)
        return h.TransDate <= toDate_;
    return Code2SortString(h.Journal) <= toJournal_;
}

// Counts over the same key and limits as the scan, for use as an estimate and not as the end of
// the loop.
int HeaderScan::estimate() const { return RecordsInKeyRange(headers_, key_, from_, to_); }

LineReader::LineReader(const LedgerReportFiles& aFiles) : accounts_(*aFiles.Accounts), lines_(*aFiles.Lines) {}

// The first search may land on a line of a later header: if header 7 has no lines, it finds one of
// header 8, the loop breaks at once and the result is empty.
std::vector<LedgerLine> LineReader::of(int32_t aHeaderNo, const QString& aWhat)
{
    std::vector<LedgerLine> out;
    for (bool found = findGreaterOrEqual(lines_, keys::GLTD::HeaderNo, &aHeaderNo, sizeof aHeaderNo); found;
         found = lines_.NextRecord()) {
        const auto l = rec<trans_detail_record_type>(lines_);
        if (l.HeaderNo != aHeaderNo)
            break;
        const QByteArray raw = l.Account.raw();
        auto it = known_.find(raw);
        // Each account is looked up once and kept in known_ under its raw code bytes, as many
        // lines share few accounts. A code missing from the chart ends the report with an error
        // that names it.
        if (it == known_.end()) {
            if (!findEqual(accounts_, keys::ACCT::Code, l.Account.Chars, code_type::Size))
                throw EVexadorException(1052, aWhat, l.Account.text());
            const auto& a = rec<account_record_type>(accounts_);
            it = known_.emplace(raw, Account{a.Name.text(), a.Group}).first;
        }
        out.push_back({l.Account.text(), it->second.Name, Code2SortString(l.Account), it->second.Group, l.Status,
                       DrCr{l.Bal.Debit, l.Bal.Credit}});
    }
    return out;
}

void startReportGrids(TReportGrids& g, int aColumns, const std::vector<QStringList>& aPageHeader)
{
    // Both grids are emptied and given the same column count, so page heading and body line up.
    for (TStringGrid* grid : {&g.sgNewPage, &g.sgReportLines}) {
        grid->clear();
        grid->setColCount(aColumns);
        grid->FixedCols = 1;
        grid->setRowCount(1);
    }
    for (const QStringList& row : aPageHeader)
        g.sgNewPage.appendRow(row);
    // Used[1] is left out here; startJournalGrids sets it along with filling sgHeader.
    g.Used[0] = g.Used[2] = g.Used[3] = true;
}

void startJournalGrids(TReportGrids& g, int aColumns, const std::vector<QStringList>& aPageHeader)
{
    g.sgHeader.clear();
    g.sgHeader.setColCount(aColumns);
    g.sgHeader.setRowCount(1);
    g.sgHeader.setCell(2, 0, QStringLiteral("TEXT"));
    startReportGrids(g, aColumns, aPageHeader);
    g.Used[1] = true;
}

// The first row joins both numbers, so TransNo 42 with HeaderNo 1907 shows as 42/1907, and aTail
// adds the columns after the fifth.
void appendHeaderRows(TStringGrid& aBody, const gl_trans_header_record_type& aHeader, const QStringList& aTail)
{
    QStringList row{QStringLiteral("mBeg"), aHeader.Journal.text().trimmed(),
                    QString::number(aHeader.TransNo) + QLatin1Char('/') + QString::number(aHeader.HeaderNo),
                    IntDate2Str4(aHeader.TransDate), aHeader.Description[0].text()};
    row << aTail;
    aBody.appendRow(row);
    // Further description lines get a row of their own only when filled, with four blank cells
    // that place the text under the first description.
    for (int i = 1; i < 3; ++i)
        if (!aHeader.Description[i].text().isEmpty())
            aBody.appendRow({QString(), QString(), QString(), QString(), aHeader.Description[i].text()});
}

}  // namespace vx
