/*
 * Lists general ledger transactions as rows of report grids and marks the journals covered as
 * printed. A request, which unpostedJournalRequest can fill from the files, goes through
 * runGeneralJournal: buildGeneralJournal writes title, headings and body, and markJournalsPrinted
 * follows if something was listed. The build scans the headers in the requested order, filters
 * them, and reads the lines of those that pass. The functions share the caller's open files and
 * move their current record and key, so a caller must not count on its position afterwards. The
 * marks are the one write to the database, kept in a transaction.
 */
#include "ledger/RepGlJrn.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerReportRows.h"
#include "shell/ReportLayout.h"

#include <algorithm>
#include <cstring>

namespace vx {

namespace {

// Must agree with the nine cells of separatorRow and of the line rows in buildGeneralJournal;
// heading rows may be shorter.
constexpr int kJournalColumns = 9;

// Goes under the lines of each transaction. The first cell holds mEnd, where the line rows have an
// empty one. The list is built on the first call and shared after that.
const QStringList& separatorRow()
{
    static const QStringList row{QStringLiteral("mEnd"), QString(), QString(), dashes(10), dashes(40),
                                 dashes(12), dashes(12), dashes(5), dashes(8)};
    return row;
}

void writeJournalColumns(TReportGrids& g)
{
    const std::vector<QStringList> pageHeader{
        {QString(), QString(), QStringLiteral("Įrašo"), QStringLiteral("Data /"), QStringLiteral("Aprašymas")},
        {QString(), QStringLiteral("Žurnalas"), QStringLiteral("nr."), QStringLiteral("Sąskaita"), QString(),
         QStringLiteral("Debetai"), QStringLiteral("Kreditai"), QStringLiteral("Perk."), QStringLiteral("Tipas")},
        {QString(), dashes(10), dashes(9), dashes(8), dashes(40), dashes(12), dashes(12), dashes(5), dashes(8)},
    };
    startJournalGrids(g, kJournalColumns, pageHeader);
}

void writeJournalTitle(TReportGrids& g, const GeneralJournalRequest& r)
{
    g.sgTitle.appendRow({QStringLiteral("Operacijų registravimo žurnalas")});
    g.sgTitle.appendRow({QStringLiteral("NUO ") + IntDate2Str4(r.FromDate) + QStringLiteral(" IKI ") +
                         IntDate2Str4(r.ToDate)});
    // An unposted listing covers every journal and property, so its title gives just the dates.
    // Otherwise a range with equal ends shrinks to one code: GJ to GJ gives "Žurnalas GJ", while
    // GJ to SJ gives both ends.
    if (!r.Unposted) {
        if (r.FromJournal != r.ToJournal)
            g.sgTitle.appendRow({QStringLiteral("Nuo : ") + r.FromJournal + QStringLiteral("    Iki : ") + r.ToJournal});
        else
            g.sgTitle.appendRow({QStringLiteral("Žurnalas ") + r.FromJournal});
        if (propertyNarrowed(r.FromProperty, r.ToProperty, r.FirstProperty, r.LastProperty)) {
            if (r.FromProperty != r.ToProperty)
                g.sgTitle.appendRow({QStringLiteral("Nuo  požymio: ") + r.FromProperty +
                                     QStringLiteral("    Iki požymio: ") + r.ToProperty});
            else
                g.sgTitle.appendRow({QStringLiteral("Požymis: ") + r.FromProperty});
        }
    }
    g.sgTitle.appendRow({QString()});
}

}  // namespace

// The two ends of the code key are the lowest and highest codes, so no scan is needed. The file is
// left on its last record with the code key selected.
LedgerCodeRange journalCodeRange(TVexaBtrieve& aJournals)
{
    LedgerCodeRange r;
    aJournals.SetKeyNumber(keys::GLJL::Code);
    if (aJournals.FirstRecord())
        r.First = rec<gl_journal_record_type>(aJournals).Code.text().trimmed();
    if (aJournals.LastRecord())
        r.Last = rec<gl_journal_record_type>(aJournals).Code.text().trimmed();
    return r;
}

// Relies on a key that orders the headers by property first, so its ends carry the lowest and
// highest property.
LedgerCodeRange propertyCodeRange(TVexaBtrieve& aHeaders)
{
    LedgerCodeRange r;
    aHeaders.SetKeyNumber(keys::GLTH::ProprtyTransDate);
    if (aHeaders.FirstRecord())
        r.First = rec<gl_trans_header_record_type>(aHeaders).Proprty.text().trimmed();
    if (aHeaders.LastRecord())
        r.Last = rec<gl_trans_header_record_type>(aHeaders).Proprty.text().trimmed();
    return r;
}

GeneralJournalRequest unpostedJournalRequest(const LedgerReportFiles& aFiles,
                                             const period_dates_record_type& aPeriods, int aPeriod,
                                             JournalOrder aOrder)
{
    GeneralJournalRequest r;
    r.Unposted = true;
    r.Order = aOrder;
    const LedgerCodeRange journals = journalCodeRange(*aFiles.Journals);
    if (aFiles.Journals->RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("žurnalo"));
    if (aFiles.Headers->RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("Operacijų registravimo"));
    const LedgerCodeRange properties = propertyCodeRange(*aFiles.Headers);
    r.FromJournal = journals.First;
    r.ToJournal = journals.Last;
    r.FromProperty = r.FirstProperty = properties.First;
    r.ToProperty = r.LastProperty = properties.Last;
    // The period is cut to eight bits for the lookup and is not checked here, so the caller must
    // pass one that fits.
    periodBounds(aPeriods, uint8_t(aPeriod), r.FromDate, r.ToDate);
    return r;
}

int buildGeneralJournal(const LedgerReportFiles& aFiles, const GeneralJournalRequest& aRequest,
                        TReportGrids& aGrids, const RunHooks& aHooks)
{
    const GeneralJournalRequest& r = aRequest;
    writeJournalTitle(aGrids, r);
    writeJournalColumns(aGrids);

    const LedgerBounds journals = journalBounds(r.FromJournal, r.ToJournal);
    const LedgerBounds properties = propertyBounds(r.FromProperty, r.ToProperty);
    const code_type fromJournal = codeOfText(r.FromJournal);

    TVexaBtrieve& headers = *aFiles.Headers;
    HeaderScan scan(headers, r.Order, fromJournal, codeOfText(r.ToJournal), r.FromDate, r.ToDate);
    aHooks.startProgress(scan.estimate(), QStringLiteral("minutėlę..."));

    LineReader lines(aFiles);
    TStringGrid& body = aGrids.sgReportLines;
    DrCr grand;
    char lastGroup = 0;
    int listed = 0;
    for (bool found = scan.first(); found; found = scan.next()) {
        // Comes before the filters, so a stop request is noticed even while a long run of headers
        // is being skipped.
        aHooks.checkStop();
        aHooks.step();
        // A copy, not a reference: h must keep its values while the lines are read and the file's
        // record buffer may change.
        const auto h = rec<gl_trans_header_record_type>(headers);
        if (r.Unposted && h.Status == 'I')
            continue;
        // The scan follows one order, so a header it returns is still tested against the dates,
        // journals and properties together.
        if (h.TransDate < r.FromDate || h.TransDate > r.ToDate || !journals.holds(Code2SortString(h.Journal)) ||
            !properties.holds(Code2SortString(h.Proprty)))
            continue;
        const QString mode = glModeText(h.Mode);
        appendHeaderRows(body, h, {QString(), QString(), h.Status == 'I' ? QStringLiteral("Taip") : QString(), mode});
        DrCr sum;
        for (const LedgerLine& l : lines.of(h.HeaderNo, QStringLiteral("Sąskaita"))) {
            QString dr, cr;
            DrCr2Strings(l.Amount, l.Group, dr, cr);
            // The total has no account of its own; it is formatted later with the group of the
            // last line listed.
            lastGroup = l.Group;
            body.appendRow({QString(), QString(), QString(), l.Code, l.Name, dr, cr,
                            l.Status == 'I' ? QStringLiteral("Taip") : QString(), mode});
            // Transactions in another mode are listed but not summed. Two of mode N with 100.00
            // and 50.00 on each side and one of another mode with 30.00 give a total of 150.00 and
            // a count of 3.
            if (h.Mode == 'N')
                sum = AddDrCrRounded(sum, '+', l.Amount);
        }
        body.appendRow(separatorRow());
        grand = AddDrCrRounded(grand, '+', sum);
        ++listed;
    }
    if (listed > 0) {
        QString dr, cr;
        DrCr2Strings(grand, lastGroup, dr, cr);
        body.appendRow({QString()});
        body.appendRow({QString(), QString(), QString(), QString(), QStringLiteral("Įrašai, viso"), dr, cr});
    }
    return listed;
}

void markJournalsPrinted(TVexaBtrieve& aJournals, const period_dates_record_type& aPeriods,
                         const QString& aFromJournal, const QString& aToJournal, int32_t aFromDate,
                         int32_t aToDate, const RunHooks& aHooks)
{
    // A from-date before the periods gives 0, which is raised to 1 because Printed[p - 1] needs p
    // of at least 1.
    const int firstPeriod = std::max(1, int(periodOfDate(aPeriods, aFromDate)));
    const int lastPeriod = periodOfDate(aPeriods, aToDate);
    const QByteArray to = Code2SortString(codeOfText(aToJournal));
    const code_type from = codeOfText(aFromJournal);
    // Leaving by an exception before Commit destroys the transaction, which undoes the marks
    // already written.
    const std::unique_ptr<RunTransaction> transaction = aHooks.begin(aJournals);
    // NextRecord follows the code key set by findEqual, so the loop can stop at the first code
    // past the end. That needs the key's order to agree with Code2SortString.
    for (bool found = findEqual(aJournals, keys::GLJL::Code, from.Chars, sizeof from.Chars); found;
         found = aJournals.NextRecord()) {
        // Must stay a reference: the marks are set in the file's own record buffer, which
        // UpdateRecord writes back.
        auto& j = rec<gl_journal_record_type>(aJournals);
        if (Code2SortString(j.Code) > to)
            break;
        // Dates in periods 3 and 5 set Printed[2] to Printed[4]. The array size caps the loop
        // whatever the last period is.
        for (int p = firstPeriod; p <= lastPeriod && p <= int(sizeof j.Printed); ++p)
            j.Printed[p - 1] = 'T';
        aJournals.UpdateRecord();
    }
    transaction->Commit();
}

int runGeneralJournal(const LedgerReportFiles& aFiles, const period_dates_record_type& aPeriods,
                      const GeneralJournalRequest& aRequest, TReportGrids& aGrids, const RunHooks& aHooks)
{
    // An exception or a stop during the build leaves here, before any journal is marked.
    const int listed = buildGeneralJournal(aFiles, aRequest, aGrids, aHooks);
    // A journal counts as printed only when a page of it exists.
    if (listed > 0)
        markJournalsPrinted(*aFiles.Journals, aPeriods, aRequest.FromJournal, aRequest.ToJournal, aRequest.FromDate,
                            aRequest.ToDate, aHooks);
    return listed;
}

}  // namespace vx
