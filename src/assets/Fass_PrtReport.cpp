/*
 * Builds the fixed-asset list in the report grids, with subtotals by account and, if asked, by
 * responsible person. The cards are read once in account order and each accepted one becomes an
 * Entry with ready cells and its sums. The entries are then walked in passes: one for the whole
 * list, or one per person. A pass watches for a change of account to close a group and adds into a
 * grand total shared by all passes. The set of columns is fixed at construction, and headings,
 * rows and subtotals all follow it.
 */
#include "assets/Fass_PrtReport.h"

#include "assets/FAssStoredRows.h"
#include "data/Acct_Dat.h"
#include "data/Collect.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/FAss_Dat.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace vx::fa {

namespace {

const QString kTotal = QStringLiteral("IŠ VISO:");

// The nine columns of the full report; the optional ones may be left out.
enum Column { cMarker, cName, cCode, cStart, cEnd, cValue, cMonth, cTotal, cResidual, kAllColumns };
// Dashes per column in a rule row, indexed by Column. The marker column gets none.
constexpr int kRuleWidths[kAllColumns] = {0, 40, 8, 10, 10, 10, 8, 8, 7};

// Amounts of one asset or of a group. Month is already contained in Total, and the residual value
// is not stored but worked out as Base - Total.
struct Sums {
    int64_t Base = 0, Month = 0, Total = 0;

    void add(const Sums& o)
    {
        Base += o.Base;
        Month += o.Month;
        Total += o.Total;
    }
    // pass() compares sums to see whether a subtotal would only repeat another line.
    bool operator==(const Sums&) const = default;
};

// One listed asset: its row's cells and what groups it.
struct Entry {
    QStringList Cells;
    code_type Account{};
    QString PersonName;
    person_code_type PersonCode{};
    QByteArray PersonSort;
    Sums Values;
    int Person = 0;  // the person's place in the collection
};

// The responsible persons of a person-grouped report, in the order of FAHD key 4.
struct pers_code_class_type {
    person_code_type PersCode{};
    QByteArray Sort;
};

// Compare looks at the sort bytes alone, so two entries with equal bytes count as the same person,
// and a search needs only Sort to be filled.
class TpersCollection : public TSortedCollection<pers_code_class_type> {
public:
    TpersCollection() : TSortedCollection(16, 16, vx::CollectionCap::Uncapped) {}
    int32_t Compare(const pers_code_class_type* const& a, const pers_code_class_type* const& b) const override
    {
        return a->Sort < b->Sort ? -1 : (b->Sort < a->Sort ? 1 : 0);
    }
};

QByteArray personSort(const person_code_type& aCode)
{
    // The key also contains the asset code. Building it from a blank card with only the person set
    // leaves that part equal for everyone, so the bytes differ by person alone.
    fixed_assets_header_record_type c{};
    c.PersonCode = aCode;
    return recordKeySort(dbFAHD, keys::FAHD::PersonCodeCode, &c, int(sizeof(TKeyBuff)));
}

// One run of the list. columns_ decides which cells exist and in what order; heads(), take() and
// subtotal() have to agree with it.
class AssetList {
public:
    AssetList(const ListRequest& aRequest, ListFiles aFiles, TReportGrids& aGrids, const RunHooks& aHooks)
        : req_(aRequest), files_(aFiles), grids_(aGrids), hooks_(aHooks), filter_(aRequest)
    {
        columns_ = {cMarker, cName};
        if (req_.PrintCode)
            columns_.push_back(cCode);
        if (req_.PrintStartDate)
            columns_.push_back(cStart);
        if (req_.PrintEndDate)
            columns_.push_back(cEnd);
        // Taken before the amounts are added, so it is the last text column. With the code alone
        // the columns are marker, name, code: the label stands at 2 and the amounts at 3 to 6.
        // With no optional column it stands at 1, in the name column.
        labelAt_ = std::max(1, int(columns_.size()) - 1);
        for (Column c : {cValue, cMonth, cTotal, cResidual})
            columns_.push_back(c);
    }

    int run()
    {
        // The headings are written before anything is read, so the grids hold them even when the
        // run returns 0.
        heads();
        std::vector<Entry> entries = read();
        if (entries.empty())
            return 0;
        // The passes point into entries, which must not grow or be reordered from here on.
        std::vector<std::vector<const Entry*>> passes;
        if (req_.Sort == ListSort::Person) {
            TpersCollection persons;
            for (const Entry& e : entries) {
                auto p = std::make_unique<pers_code_class_type>();
                p->PersCode = e.PersonCode;
                p->Sort = e.PersonSort;
                (void)persons.Insert(std::move(p));
            }
            // One pass per place in the collection, so the persons come in its sorted order.
            passes.resize(std::size_t(persons.Count()));
            for (Entry& e : entries) {
                pers_code_class_type key;
                key.Sort = e.PersonSort;
                int32_t at = 0;
                // Each person was put in above, so the search finds the place, which is also the
                // number of the pass. Entries are handed out in reading order and stay sorted by
                // account within a person.
                persons.Search(&key, at);
                passes[std::size_t(at)].push_back(&e);
            }
        } else {
            passes.emplace_back();
            for (const Entry& e : entries)
                passes.front().push_back(&e);
        }
        // Goes by reference through all passes and becomes the closing total.
        Sums grand;
        for (std::size_t k = 0; k < passes.size(); ++k)
            pass(passes[k], k == 0, grand);
        if (req_.Sort == ListSort::Person)
            row({});
        subtotal(QString(), grand);
        return int(entries.size());
    }

private:
    int width() const { return int(columns_.size()); }

    void row(const QStringList& aCells)
    {
        // Short rows are filled up with empty cells to the report's width, so row({}) writes an
        // empty line.
        QStringList r = aCells;
        while (r.size() < width())
            r << QString();
        grids_.sgReportLines.appendRow(r);
    }
    QStringList ruleRow() const
    {
        QStringList r;
        for (Column c : columns_)
            r << QString(kRuleWidths[c], QLatin1Char('-'));
        return r;
    }
    // A title and the label with the four amounts after it; with no optional column the
    // label follows the title in column 1.
    void subtotal(const QString& aTitle, const Sums& aSums)
    {
        QStringList r(width());
        if (labelAt_ == 1) {
            // Name and label share one cell here, set apart by four spaces; without a title the
            // label stands alone.
            r[1] = aTitle.isEmpty() ? kTotal : aTitle + QStringLiteral("    ") + kTotal;
        } else {
            r[1] = aTitle;
            r[labelAt_] = kTotal;
        }
        // The four amounts take the columns straight after the label, in the order of cValue to
        // cResidual.
        r[labelAt_ + 1] = Money2Text(aSums.Base);
        r[labelAt_ + 2] = Money2Text(aSums.Month);
        r[labelAt_ + 3] = Money2Text(aSums.Total);
        r[labelAt_ + 4] = Money2Text(aSums.Base - aSums.Total);
        row(r);
    }
    QString accountTitle(const code_type& aAccount)
    {
        if (findEqual(files_.Accounts, keys::ACCT::Code, aAccount.Chars, sizeof aAccount.Chars))
            return aAccount.text() + QStringLiteral(": ") + rec<account_record_type>(files_.Accounts).Name.text();
        // An account missing from the chart is titled by its code after the word "Sąskaita:".
        return QStringLiteral("Sąskaita:") + QLatin1Char(' ') + aAccount.text();
    }
    // The title and subtotal of a closed account group: none for the empty account of a
    // later pass's start.
    void groupTotal(const code_type& aAccount, const Sums& aSums, bool aFirstPass)
    {
        if (!aFirstPass && aAccount.isEmpty())
            return;
        subtotal(aAccount.isEmpty() ? QString() : accountTitle(aAccount), aSums);
    }

    void pass(const std::vector<const Entry*>& aEntries, bool aFirst, Sums& aGrand)
    {
        if (aEntries.empty())
            return;
        // The first pass opens its group with its first asset; a later one from an empty
        // account, which that asset closes with an empty row alone.
        bool open = !aFirst;
        // A later pass starts with this empty account already open. If its first asset has account
        // 2400, the codes differ: no rule or subtotal is written for the empty group, only the
        // empty row that sets this person apart from the one before.
        code_type group{};
        Sums groupSums, personSums;
        QString personName;
        for (const Entry* e : aEntries) {
            if (!open) {
                open = true;
                group = e->Account;
            } else if (e->Account.text() != group.text()) {
                if (aFirst || !group.isEmpty())
                    row(ruleRow());
                groupTotal(group, groupSums, aFirst);
                row({});
                // Only the account's sums start again; the person's and the grand total run on.
                groupSums = {};
                group = e->Account;
            }
            row(e->Cells);
            groupSums.add(e->Values);
            personSums.add(e->Values);
            aGrand.add(e->Values);
            // The name shown under a person's pass is the one on the last asset written.
            personName = e->PersonName;
        }
        row(ruleRow());
        // Grouped by account, a list with one account of 1000 has the same sums as the report
        // total that follows, so the subtotal is left out. With accounts of 1000 and 500 the last
        // group has 500 against 1500 and gets its line.
        if (!(groupSums == aGrand)) {
            groupTotal(group, groupSums, aFirst);
            if (req_.Sort == ListSort::Account)
                row({});
        }
        if (req_.Sort == ListSort::Person) {
            const QString label = QStringLiteral("Atsakingas: ") + personName;
            if (!(groupSums == personSums)) {
                row({});
                subtotal(label, personSums);
            } else {
                row({QString(), label});
            }
        }
    }

    void heads()
    {
        grids_.sgTitle.setColCount(1);
        // The title grid is not cleared, unlike the others. An empty one first gets a row, so the
        // titles are added after it.
        if (grids_.sgTitle.RowCount() == 0)
            grids_.sgTitle.setRowCount(1);
        grids_.sgTitle.appendRow({QStringLiteral("ILGALAIKIS TURTAS")});
        grids_.sgTitle.appendRow({QStringLiteral("NUO") + QLatin1Char(' ') + IntDate2Str4(req_.FrDate) +
                                  QLatin1Char(' ') + QStringLiteral("IKI") + QLatin1Char(' ') +
                                  IntDate2Str4(req_.Date)});
        grids_.Used[0] = true;

        TStringGrid& types = grids_.sgHeader;
        types.clear();
        types.setColCount(width());
        types.setRowCount(1);
        if (req_.PrintCode)
            types.setCell(1, 0, QStringLiteral("TEXT"));
        grids_.Used[1] = true;

        // Both grids start with one empty row, and the headings and lines are added below it. The
        // marker column is the fixed one.
        for (TStringGrid* g : {&grids_.sgNewPage, &grids_.sgReportLines}) {
            g->clear();
            g->setColCount(width());
            g->setRowCount(1);
            g->FixedCols = 1;
        }
        grids_.Used[2] = grids_.Used[3] = true;
        // The two heading lines are indexed by Column and must keep its order. "Nusidė" and
        // "vėjimas" are one word spread over the month and total columns.
        const QString head1[kAllColumns] = {QString(),
                                            QStringLiteral("Pavadinimas"),
                                            QStringLiteral("Kodas"),
                                            QStringLiteral("Ekspl."),
                                            QStringLiteral("Ekspl."),
                                            QStringLiteral("Įsigij.vertė"),
                                            QStringLiteral("Nusidė"),
                                            QStringLiteral("vėjimas"),
                                            QStringLiteral("Likutinė")};
        const QString head2[kAllColumns] = {QString(),
                                            QString(),
                                            QString(),
                                            QStringLiteral("pradžia"),
                                            QStringLiteral("pabaiga"),
                                            QStringLiteral("Perkainav."),
                                            IntDate2YearMonth(req_.Date),
                                            QStringLiteral("iš viso"),
                                            QStringLiteral("vertė")};
        QStringList r1, r2;
        for (Column c : columns_) {
            r1 << head1[c];
            r2 << head2[c];
        }
        grids_.sgNewPage.appendRow(ruleRow());
        grids_.sgNewPage.appendRow(r1);
        grids_.sgNewPage.appendRow(r2);
        grids_.sgNewPage.appendRow(ruleRow());
    }

    // The asset's entry when it passes the selection; a finished asset in use is kept
    // while a value is left of its base over the stored amounts.
    bool take(const fixed_assets_header_record_type& c, Entry& aEntry)
    {
        if (!filter_.inRanges(c) || !filter_.inDates(c))
            return false;
        const std::vector<fixed_assets_line_record_type> lines = StoredAssetLines(files_.Lines, c.Code);
        Sums v;
        v.Base = baseValue(c);
        for (const fixed_assets_line_record_type& l : lines) {
            const int32_t index = faLineMonthIndex(l);
            // Lines of months after the report's month are left out, as are those the filter does
            // not count.
            if (!filter_.counted(l) || index > filter_.monthIndex())
                continue;
            // Each line is rounded before it is added, so the totals agree with rounded amounts:
            // two lines of 10,004 give 20,00, where rounding their sum would give 20,01.
            const int64_t rounded = roundedToCents(l.Depreciation);
            v.Total += rounded;
            // The report month's lines go into both sums.
            if (index == filter_.monthIndex())
                v.Month += rounded;
        }
        // What is left is measured with the filter's own sum and not with v.Total, which was
        // rounded line by line.
        if (filter_.endedInUse(c) && v.Base - filter_.depreciationUpTo(lines) == 0)
            return false;
        if (!filter_.modeTaken(c, lines))
            return false;

        // The entry is filled only after every check has passed; a refused card leaves it
        // untouched.
        aEntry.Values = v;
        aEntry.Account = c.ControlAccount;
        aEntry.PersonName = c.PersonName.text();
        aEntry.PersonCode = c.PersonCode;
        aEntry.PersonSort = personSort(c.PersonCode);
        QStringList& r = aEntry.Cells;
        // Cells are added in the order of columns_: marker, name, the chosen optional ones, then
        // the four amounts. A column added in the constructor needs its cell at the same place
        // here.
        r << QString() << c.ItemName.text();
        if (req_.PrintCode)
            r << c.Code.text();
        if (req_.PrintStartDate)
            r << IntDate2Str4(c.StartDate);
        if (req_.PrintEndDate)
            r << IntDate2Str4(c.EndDate);
        r << Money2Text(v.Base) << Money2Text(v.Month) << Money2Text(v.Total) << Money2Text(v.Base - v.Total);
        return true;
    }

    // The listed assets in key-1 order (account, code).
    std::vector<Entry> read()
    {
        std::vector<Entry> out;
        hooks_.startProgress(files_.Cards.RecordCount(), QStringLiteral("minutėlę..."));
        // pass() relies on this order: a group ends where the account changes, so an account
        // scattered over the file would get several subtotals.
        for (bool more = firstByKey(files_.Cards, keys::FAHD::ControlAccountCode); more;
             more = files_.Cards.NextRecord()) {
            hooks_.checkStop();
            hooks_.step();
            const fixed_assets_header_record_type c = rec<fixed_assets_header_record_type>(files_.Cards);
            // A new entry for each card, since take() appends to its cells.
            Entry e;
            if (take(c, e))
                out.push_back(std::move(e));
        }
        hooks_.stopProgress();
        return out;
    }

    // The request, grids and hooks belong to the caller and must outlive the run.
    const ListRequest& req_;
    ListFiles files_;
    TReportGrids& grids_;
    const RunHooks& hooks_;
    const AssetFilter filter_;
    std::vector<Column> columns_;
    int labelAt_ = 1;
};

}  // namespace

int buildAssetList(const ListRequest& aRequest, ListFiles aFiles, TReportGrids& aGrids, const RunHooks& aHooks)
{
    return AssetList(aRequest, aFiles, aGrids, aHooks).run();
}

}  // namespace vx::fa
