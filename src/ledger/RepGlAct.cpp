/*
 * Lists the ledger lines of a range of accounts into report grids in three calls:
 * glActivityDefaults proposes a request, glActivityScope settles its dates and journals, and
 * buildGlActivity runs one AccountActivityBuild over both. The build walks the account file, takes
 * posted sums from the account record, then reads the account's lines and finds their headers
 * through a one-record cache. Lines that pass the filters gather in a sorted TTDACollection, which
 * is emptied before the next account. Property codes to be rewritten are noted by header position
 * and stored after the last account. The scope comes first because posted sums cover whole periods
 * and the dates have to agree with them.
 */
#include "ledger/RepGlAct.h"

#include "data/Acct_Dat.h"
#include "data/ByValue.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/AccountBalance.h"
#include "ledger/GlLinkedFiles.h"
#include "ledger/LedgerReportRows.h"
#include "ledger/RepBal.h"
#include "shell/ReportLayout.h"
#include "shell/StringGrid.h"

#include <cstring>
#include <map>

namespace vx {

namespace {


// Goes from text to key buffer to sortable bytes, so that a bound typed as text can be compared
// bytewise with the sort keys of account records.
QByteArray glActKeyImage(db_type aDb, TKeyNumber aKey, const QString& aText)
{
    TKeyBuff key{};
    String2Key(aDb, aKey, aText, key);
    QByteArray image;
    Key2SortString(aDb, aKey, key, image);
    return image;
}

// A property code as the report keeps it: capitals, no trailing blanks or control bytes.
QByteArray normalProperty(const code_type& aProperty) { return KblUpperCase(TrimRightA(aProperty.raw())); }

// A zero status byte counts as unposted, just like 'N'; any other value is taken as already
// contained in the account's posted amounts.
bool unposted(char aStatus) { return aStatus == 'N' || aStatus == 0; }

// Where the cells of a line row go in the plain and the sorted layout.
struct Layout {
    bool Sorted = false;
    bool Link = false;
    int Cols = 8;
    int Dr = 5;
    int Cr = 6;
    int Label = 7;
    QStringList Separator;  // the dash row of the column headers

    explicit Layout(const GlActivityRequest& aRequest) : Sorted(aRequest.Sort), Link(aRequest.CheckLink)
    {
        // Plain rows use cells 0 to 7 with amounts in 5 and 6 and the label in 7; sorted rows use
        // 0 to 9 with amounts in 7 and 8 and the label in 9. The link check adds one cell after
        // the label, 8 or 10.
        Cols = (Sorted ? 10 : 8) + (Link ? 1 : 0);
        Dr = Sorted ? 7 : 5;
        Cr = Dr + 1;
        Label = Dr + 2;
        const std::vector<int> widths = Sorted ? std::vector<int>{8, 9, 9, 20, 8, 40, 12, 12}
                                               : std::vector<int>{8, 6, 9, 65, 12, 12};
        // An empty cell on each side of the dashes stands for the mark column and the label
        // column: six widths make 8 cells, eight widths make 10. The link column has no cell here,
        // which separator() allows for.
        Separator << QString();
        for (int w : widths)
            Separator << dashes(w);
        Separator << QString();
    }
    QStringList row() const { return QStringList(Cols, QString()); }
    QStringList amounts(const QString& aDr, const QString& aCr, const QString& aLabel = {}) const
    {
        QStringList r = row();
        r[Dr] = aDr;
        r[Cr] = aCr;
        r[Label] = aLabel;
        return r;
    }
};

// Meant for a single run: the result, the total and the noted rewrites accumulate and are not
// reset. It keeps references to the files, request, scope, grids and hooks, so these must outlive
// it.
class AccountActivityBuild {
public:
    AccountActivityBuild(const GlActivityFiles& aFiles, const period_dates_record_type& aPeriods,
                         const GlActivityRequest& aRequest, const GlActivityScope& aScope, TReportGrids& aGrids,
                         const RunHooks& aHooks)
        : files_(aFiles), request_(aRequest), scope_(aScope), grids_(aGrids), body_(aGrids.sgReportLines),
          hooks_(aHooks), layout_(aRequest), lines_(aRequest.SortBy),
          posted_(repbal::postedPeriods(aPeriods, aScope.From, aScope.To)),
          journals_(journalBounds(aScope.FrJournal, aScope.ToJournal)),
          properties_(propertyBounds(aRequest.FrPty, aRequest.ToPty)),
          accounts_{glActKeyImage(dbACCT, keys::ACCT::Code, aRequest.FrAcct),
                    glActKeyImage(dbACCT, keys::ACCT::Code, aRequest.ToAcct)}
    {
    }

    // The grids get their column counts before any body row is added, and the progress total is
    // the count of all ledger lines, so a narrow account range ends well before it.
    GlActivity run()
    {
        title();
        grids();
        hooks_.startProgress(files_.Lines->RecordCount(), QStringLiteral("minutėlę..."));
        accounts();
        // With one account printed its own turnover is enough. The total sums the unposted lines
        // listed; posted lines are shown in the body but not added here.
        if (result_.Printed > 1) {
            body_.appendRow(layout_.row());
            QStringList total = layout_.row();
            total[5] = Money2Text(total_.Dr);
            total[6] = Money2Text(total_.Cr);
            total[7] = QStringLiteral("Įrašai, viso");
            body_.appendRow(total);
        }
        // An exception raised while listing, such as a stop asked for by the user, leaves before
        // this call, so no header has been changed by then.
        rewriteProperties();
        return result_;
    }

private:
    void title()
    {
        TStringGrid& t = grids_.sgTitle;
        t.setColCount(1);
        // A narrowed scope names its journals in the title: one code when both ends are equal,
        // otherwise the two ends joined by dots.
        if (scope_.Narrowed) {
            t.appendRow({scope_.FrJournal == scope_.ToJournal
                             ? QStringLiteral("ŽURNALAS ") + scope_.FrJournal
                             : QStringLiteral("ŽURNALAI ") + scope_.FrJournal + QStringLiteral("..") + scope_.ToJournal});
            t.appendRow({QStringLiteral("SĄSKAITŲ AKTYVUMAS")});
        } else {
            t.appendRow({LtUpperCase(QStringLiteral("Didžiosios knygos sąskaitų aktyvumas"))});
        }
        t.appendRow({QStringLiteral("NUO") + QLatin1Char(' ') + IntDate2Str4(scope_.From) + QLatin1Char(' ') +
                     QStringLiteral("IKI") + QLatin1Char(' ') + IntDate2Str4(scope_.To)});
        if (propertyNarrowed(request_.FrPty, request_.ToPty, request_.FirstPty, request_.LastPty))
            t.appendRow({request_.FrPty != request_.ToPty ? QStringLiteral("Nuo požymio ") + request_.FrPty +
                                                                QStringLiteral("iki požymio ") + request_.ToPty
                                                          : QStringLiteral("Požymis") + QStringLiteral(": ") +
                                                                request_.FrPty});
    }

    void grids()
    {
        TStringGrid& types = grids_.sgHeader;
        types.clear();
        types.setColCount(layout_.Cols);
        types.setRowCount(1);
        types.setCell(3, 0, QStringLiteral("TEXT"));
        for (TStringGrid* g : {&grids_.sgNewPage, &body_}) {
            g->setColCount(layout_.Cols);
            g->FixedCols = 1;
            if (g->RowCount() == 0)
                g->setRowCount(1);
        }
        // Column captions go into the page header in the plain layout alone. The sorted layout
        // gets its captions from write(), in the body under the first printed account.
        if (!layout_.Sorted) {
            QStringList first = layout_.row(), second = layout_.row();
            const QString top[] = {QStringLiteral("Žurnalo"), QStringLiteral("Įrašo"), QStringLiteral("Sąskaita/")};
            const QString names[] = {QStringLiteral("  kodas"), QStringLiteral("    nr."), QStringLiteral(" Data"),
                                     QStringLiteral("Aprašymas"), QStringLiteral("Debetai"),
                                     QStringLiteral("Kreditai")};
            for (int c = 0; c < 3; ++c)
                first[c + 1] = top[c];
            for (int c = 0; c < 6; ++c)
                second[c + 1] = names[c];
            grids_.sgNewPage.appendRow(first);
            grids_.sgNewPage.appendRow(second);
            grids_.sgNewPage.appendRow(separator());
        }
        grids_.Used[0] = grids_.Used[1] = grids_.Used[2] = grids_.Used[3] = true;
    }

    QStringList separator() const
    {
        QStringList r = layout_.row();
        // Both sizes are checked because the dash row is one cell shorter than a row with the link
        // column: 8 cells against 9 in the plain layout. The extra cell stays empty.
        for (int c = 0; c < layout_.Separator.size() && c < r.size(); ++c)
            r[c] = layout_.Separator[c];
        return r;
    }

    void accounts()
    {
        TVexaBtrieve& acct = *files_.Accounts;
        TKeyBuff from{};
        String2Key(dbACCT, keys::ACCT::Code, request_.FrAcct, from);
        acct.SetKeyNumber(keys::ACCT::Code);
        std::memcpy(acct.Key(), from, sizeof from);
        for (bool found = acct.FindGreaterOrEqualRecord(); found; found = acct.NextRecord()) {
            // Taken by value, so the account stays as read for the whole of account(), whatever
            // happens to the file's record buffer.
            const auto a = rec<account_record_type>(acct);
            const QByteArray image = repbal::accountSortKey(a.Code);
            // The walk follows the account code key, so the first code past the upper bound ends
            // it; later records could not be in the range either.
            if (image < accounts_.From || image > accounts_.To)
                break;
            if (a.AccType == 'D')
                account(a);
        }
    }

    // Returns a reference to the single cached header, which the next lookup of another number
    // overwrites. Changes made by normalise() stay in the cache, so later lines of the same header
    // see the adjusted property code.
    gl_trans_header_record_type& headerOf(int32_t aHeaderNo)
    {
        // haveHeader_ is needed because the cache starts zeroed: without it a line with header
        // number 0 would match a header that was not read.
        if (haveHeader_ && header_.HeaderNo == aHeaderNo)
            return header_;
        TVexaBtrieve& glth = *files_.Headers;
        if (!findEqual(glth, keys::GLTH::HeaderNo, &aHeaderNo, sizeof aHeaderNo)) {
            TKeyBuff key{};
            std::memcpy(key, &aHeaderNo, sizeof aHeaderNo);
            QString number;
            Key2String(dbGLTH, keys::GLTH::HeaderNo, key, number);
            // A line without its header stops the whole report; the number is formatted through
            // the header key for the message.
            throw EVexadorException(1052, QStringLiteral("Įrašo #"), number);
        }
        header_ = rec<gl_trans_header_record_type>(glth);
        // Taken right after the find, while the file still stands on this header;
        // rewriteProperties() returns to the record by it.
        headerPosition_ = glth.Position();
        haveHeader_ = true;
        return header_;
    }

    // The header's property code as the report goes by it; the stored one is put right once
    // per build, after the listing.
    void normalise(gl_trans_header_record_type& aHeader)
    {
        // Only the cached copy is changed here. The comparison keeps headers that are already in
        // normal form out of the rewrite list.
        const QByteArray normal = normalProperty(aHeader.Proprty);
        if (normal == aHeader.Proprty.raw())
            return;
        aHeader.Proprty.setRaw(normal);
        // emplace leaves an existing entry alone, so a header met again under another account is
        // still listed once.
        rewrites_.emplace(vx::byValue(aHeader.HeaderNo), headerPosition_);
    }

    void account(const account_record_type& aAccount)
    {
        DrCr opening, turnover;
        // Posted money comes from the amounts kept in the account record, by period. The ledger
        // lines read below add just the unposted part to it.
        const int64_t posted = repbal::PostedOpeningAmount(aAccount, posted_.From);
        const int64_t movement = repbal::PostedPeriodAmount(aAccount, posted_.From, posted_.To);
        // The account record holds one amount per period rather than a debit and a credit, so it
        // is placed whole on the normal side of the group. A group with neither side starts with
        // zeros.
        switch (normalSideOfGroup(aAccount.Group)) {
        case 'C':
            opening.Cr = posted;
            turnover.Cr = movement;
            break;
        case 'D':
            opening.Dr = posted;
            turnover.Dr = movement;
            break;
        default:
            break;
        }

        TVexaBtrieve& gltd = *files_.Lines;
        // Codes are compared in capitals, so a line whose account code differs from the account's
        // in letter case alone still belongs to it.
        const QByteArray code = KblUpperCase(aAccount.Code.raw());
        for (bool found = findGreaterOrEqual(gltd, keys::GLTD::Account, aAccount.Code.Chars, code_type::Size); found;
             found = gltd.NextRecord()) {
            const auto line = rec<trans_detail_record_type>(gltd);
            if (KblUpperCase(line.Account.raw()) != code)
                break;
            hooks_.checkStop();
            hooks_.step();
            gl_trans_header_record_type& h = headerOf(line.HeaderNo);
            // A line past the end date is skipped and does not end the loop, since the walk relies
            // on the account code and not on dates being in order. Mode 'v' counts only when the
            // line itself has status 'I'.
            if (h.TransDate > scope_.To || !(h.Mode == 'N' || (h.Mode == 'v' && line.Status == 'I')))
                continue;
            // Must come before the property test, which compares the normal form with the bounds.
            // It also precedes the journal test, so headers outside a narrowed journal range are
            // noted for rewriting as well.
            normalise(h);
            if (scope_.Narrowed) {
                // The trimmed journal code goes into a local copy, leaving the cached header with
                // the code as stored.
                code_type journal{};
                journal.setRaw(TrimRightA(h.Journal.raw()));
                if (!journals_.holds(Code2SortString(journal)))
                    continue;
            }
            if (!properties_.holds(Code2SortString(h.Proprty)))
                continue;
            const DrCr pair{line.Bal.Debit, line.Bal.Credit};
            // Lines before the from-date are not listed; the unposted ones are folded into the
            // opening balance. With 100 posted and an earlier unposted debit of 20 on a debit
            // account, the opening becomes 120.
            if (h.TransDate < scope_.From) {
                // Posted lines before the from-date are in the period amounts already.
                if (!unposted(h.Status))
                    continue;
                // An unposted line without a date cannot be assigned to a time before or within
                // the report, so the build stops instead of counting it in the opening.
                if (h.TransDate == 0)
                    throw EVexadorException(1051, QStringLiteral("ORŽ įrašas (data) #"), QString::number(h.HeaderNo));
                opening = AddDrCrRounded(opening, '+', pair);
                continue;
            }
            auto listed = std::make_unique<td_activity_record_type>();
            listed->Journal = h.Journal;
            listed->TransDate = h.TransDate;
            listed->TransNo = h.TransNo;
            listed->HeaderNo = h.HeaderNo;
            std::memcpy(&listed->Descr, &h.Description, sizeof h.Description);
            listed->Bal = pair;
            listed->Status = h.Status;
            lines_.Add(std::move(listed));
            // Posted and unposted lines are both listed, but the posted ones are already in the
            // turnover through the period amounts. Adding them here would count them twice.
            if (unposted(h.Status)) {
                turnover = AddDrCrRounded(turnover, '+', pair);
                total_ = AddDrCrRounded(total_, '+', pair);
            }
        }
        // Lines or an opening balance make an account print. Printed is raised before write(),
        // which recognises the first account by the value 1.
        if (lines_.Count() > 0 || !IsZeroDrCr(opening)) {
            ++result_.Printed;
            write(aAccount, opening, turnover);
        }
        // Runs for skipped accounts too; the next account must start with an empty list.
        lines_.FreeAll();
    }

    // The four-letter code of the first document file that links the line's transaction.
    QString linkedFile(int32_t aHeaderNo) const
    {
        // The callback may be left unset, which gives an empty cell; the same happens when no file
        // links the header.
        if (!files_.Linked)
            return {};
        // The order of kGlLinkFiles decides which code is shown when several files link the same
        // header, as the search ends at the first hit. Files the callback does not supply are
        // passed over.
        for (const GlLinkFile& f : kGlLinkFiles) {
            TVexaBtrieve* file = files_.Linked(f.Db);
            if (!file)
                continue;
            TKeyBuff key{};
            std::memcpy(key, &aHeaderNo, sizeof aHeaderNo);
            file->FindKey(f.Key, key);
            if (file->IsamOK)
                return QString::fromLatin1(DbFileCode[f.Db]);
        }
        return {};
    }

    void lineRows(const td_activity_record_type& aLine, bool aFirst)
    {
        QStringList r = layout_.row();
        // The first line carries no mark because the account row above it has already opened the
        // group with mBeg.
        if (!aFirst)
            r[0] = QStringLiteral("mBeg");
        r[1] = Code2String(aLine.Journal);
        r[2] = QString::number(aLine.TransNo) + QLatin1Char('/') + QString::number(aLine.HeaderNo);
        r[3] = IntDate2Str4(aLine.TransDate);
        if (layout_.Sorted) {
            // The sorted layout has its own columns for document and company, so known lead-ins
            // are cut off: "Sąskaita Nr. 125" leaves "125". Text without the expected lead-in is
            // kept whole.
            static const QString document = QStringLiteral("Sąskaita Nr. ");
            static const QString buyer = QStringLiteral("Pirkėjas: ");
            const QString first = aLine.Descr[0].text();
            r[4] = first.startsWith(document) ? first.mid(document.size()) : first;
            const QString second = aLine.Descr[1].text();
            if (second.startsWith(buyer)) {
                r[5] = QStringLiteral("Pirkėjas");
                r[6] = second.mid(buyer.size());
            } else {
                r[6] = second;
            }
        } else {
            r[4] = aLine.Descr[0].text();
        }
        r[layout_.Dr] = Money2Text(roundToCents(aLine.Bal.Dr));
        r[layout_.Cr] = Money2Text(roundToCents(aLine.Bal.Cr));
        r[layout_.Label] = aLine.Status == 'I' ? QStringLiteral("Taip") : QStringLiteral("Ne");
        if (layout_.Link)
            r[layout_.Label + 1] = linkedFile(aLine.HeaderNo);
        body_.appendRow(r);
        // In the plain layout the second and third description each take a row of their own, and
        // empty ones take none. The sorted layout has the second in its company column and leaves
        // out the third.
        if (!layout_.Sorted)
            for (int k = 1; k < 3; ++k)
                if (const QString more = aLine.Descr[k].text(); !more.isEmpty()) {
                    QStringList extra = layout_.row();
                    extra[4] = more;
                    body_.appendRow(extra);
                }
        // A line's rows stay together on a page, and the first with the account row.
        const int last = body_.RowCount() - 2;
        if (body_.Cells(0, last) != QLatin1String("mBeg"))
            body_.setCell(0, last, QStringLiteral("mEnd"));
    }

    // Takes the pair by value because netting changes it; the caller's running sum keeps its
    // separate debit and credit.
    void balanceRow(DrCr aPair, char aGroup, const QString& aLabel)
    {
        NetDrCr(aPair);
        QString dr, cr;
        DrCr2Strings(aPair, aGroup, dr, cr);
        body_.appendRow(layout_.amounts(dr, cr, aLabel));
    }

    void subtotal(const DrCr& aSum)
    {
        body_.appendRow(separator());
        body_.appendRow(layout_.amounts(Money2Text(aSum.Dr), Money2Text(aSum.Cr), QStringLiteral("Apyv.")));
    }

    // The opening is netted once here, and that netted pair serves the account row, the daily
    // balances and the closing balance alike.
    void write(const account_record_type& aAccount, DrCr aOpening, const DrCr& aTurnover)
    {
        QString code, name;
        Data2String(*files_.Accounts, &aAccount, vx::acctCode, code);
        Data2String(*files_.Accounts, &aAccount, vx::acctName, name);
        NetDrCr(aOpening);
        QString dr, cr;
        DrCr2Strings(aOpening, aAccount.Group, dr, cr);
        QStringList head = layout_.amounts(dr, cr, QStringLiteral("Lik."));
        head[0] = QStringLiteral("mBeg");
        head[layout_.Sorted ? 5 : 3] = QLatin1Char('\'') + code.trimmed();
        head[layout_.Sorted ? 6 : 4] = name.trimmed();
        body_.appendRow(head);
        // The captions appear once in the whole body, between the first account row and its lines.
        // The last caption row bears the mark SORT in the mark column.
        if (layout_.Sorted && result_.Printed == 1) {
            const QString names[] = {QStringLiteral("Žurnalas"),  QStringLiteral("Įrašo nr."), QStringLiteral(" Data"),
                                     QStringLiteral("Dokumentas"), QStringLiteral(" "),        QStringLiteral("Įmonė"),
                                     QStringLiteral("Debetai"),   QStringLiteral("Kreditai")};
            QStringList captions = layout_.row();
            for (int c = 0; c < 8; ++c)
                captions[c + 1] = names[c];
            body_.appendRow(separator());
            body_.appendRow(captions);
            QStringList third = separator();
            third[0] = QStringLiteral("SORT");
            body_.appendRow(third);
        }

        // ByDay has two meanings by order: with lines by date it gives a balance after each day,
        // with lines by journal a subtotal for each journal.
        const bool daily = request_.ByDay && request_.SortBy == ActivityOrder::Date;
        const bool subtotals = request_.ByDay && request_.SortBy == ActivityOrder::Journals;
        DrCr running;
        int32_t day = 0;
        code_type journal{};
        bool subtotalShown = false;
        if (lines_.Count() > 0) {
            if (daily) {
                // Daily figures are balances and so start from the opening; journal subtotals are
                // plain turnover and start from zero.
                running = aOpening;
                day = lines_.At(0)->TransDate;
            }
            journal = lines_.At(0)->Journal;
        }
        for (int32_t i = 0; i < lines_.Count(); ++i) {
            const td_activity_record_type& line = *lines_.At(i);
            // A change of journal is seen on the first line of the next one, so the finished
            // journal's subtotal must be written before that line is added and printed.
            if (subtotals && !sameCode(line.Journal, journal)) {
                subtotal(running);
                running = {};
                subtotalShown = true;
            }
            journal = line.Journal;
            if (daily || subtotals)
                running = AddDrCr(running, '+', line.Bal);
            lineRows(line, i == 0);
            // The balance is written when the next line has another date. With opening 100, a
            // debit of 50 on day 1 and a credit of 30 on day 2, a row with 150 follows day 1; day
            // 2 gets none, as the closing balance comes right after it.
            if (daily && i + 1 < lines_.Count() && lines_.At(i + 1)->TransDate != day) {
                body_.appendRow(separator());
                balanceRow(running, aAccount.Group, QStringLiteral("Lik."));
                day = lines_.At(i + 1)->TransDate;
            }
        }
        // With a single journal no subtotal has been shown, and this one is left out because it
        // would just repeat the account's turnover. A last journal that sums to zero gets none
        // either.
        if (subtotals && subtotalShown && !IsZeroDrCr(running))
            subtotal(running);
        if (layout_.Sorted)
            body_.appendRow(layout_.amounts(dashes(12), dashes(12)));

        // Turnover on both sides is always printed. On one side, and without a page per account,
        // the row appears if there was an opening balance or Null is set: from zero, a debit of 70
        // would equal the closing 70, so just the double rule is drawn.
        const bool both = aTurnover.Dr != 0 && aTurnover.Cr != 0;
        const bool one = (aTurnover.Dr != 0) != (aTurnover.Cr != 0);
        if (both || (one && !request_.ByPage)) {
            if (both || !IsZeroDrCr(aOpening) || request_.Null)
                body_.appendRow(layout_.amounts(Money2Text(aTurnover.Dr), Money2Text(aTurnover.Cr),
                                                QStringLiteral("Apyv.")));
            const QString rule(8, QLatin1Char('='));
            body_.appendRow(layout_.amounts(rule, rule));
        }
        // The closing balance is worked out from opening and turnover, not from the running sum,
        // so it does not depend on the day or journal options.
        balanceRow(AddDrCr(aOpening, '+', aTurnover), aAccount.Group, QStringLiteral("Likutis"));
        QStringList end = layout_.amounts(dashes(12), dashes(12));
        end[0] = QStringLiteral("mEnd");
        body_.appendRow(end);
        // A short block needs no mark of its own four rows up.
        const int at = body_.RowCount() - 2 - 4;
        if (at >= 0 && body_.Cells(0, at) == QLatin1String("mEnd"))
            body_.setCell(0, at, QString());
        // Follows every printed account, the last one included.
        if (request_.ByPage)
            body_.appendRow({QStringLiteral("mNewPage")});
    }

    // The property codes put right, in one short transaction after the listing.
    void rewriteProperties()
    {
        // Without anything to rewrite no transaction is started.
        if (rewrites_.empty())
            return;
        TVexaBtrieve& glth = *files_.Headers;
        const std::unique_ptr<RunTransaction> t = hooks_.begin(glth);
        for (const auto& [headerNo, position] : rewrites_) {
            // The listing read these headers outside the transaction, so each is fetched again by
            // position before it is changed.
            if (!glth.GetDirect(position))
                continue;  // deleted by another user meanwhile
            // A reference into the file's record buffer: UpdateRecord stores what is changed
            // through it. All other fields keep the values just read, including what other users
            // saved since the listing.
            auto& h = rec<gl_trans_header_record_type>(glth);
            const QByteArray normal = normalProperty(h.Proprty);
            // The code may have been put in order since the listing; such a header is neither
            // written nor counted in Rewritten.
            if (normal == h.Proprty.raw())
                continue;
            h.Proprty.setRaw(normal);
            glth.UpdateRecord();
            ++result_.Rewritten;
        }
        t->Commit();
    }

    const GlActivityFiles& files_;
    const GlActivityRequest& request_;
    const GlActivityScope& scope_;
    TReportGrids& grids_;
    TStringGrid& body_;
    const RunHooks& hooks_;
    const Layout layout_;
    TTDACollection lines_;
    const repbal::PostedPeriods posted_;
    const LedgerBounds journals_;
    const LedgerBounds properties_;
    const LedgerBounds accounts_;
    GlActivity result_;
    DrCr total_;  // the unposted lines listed
    gl_trans_header_record_type header_{};
    // Belongs to header_ and changes with it; meaningful once haveHeader_ is set.
    int32_t headerPosition_ = 0;
    bool haveHeader_ = false;
    std::map<int32_t, int32_t> rewrites_;  // header number -> position
};

// Reads the accounts of the range, every type, until aVisit answers that it needs no more.
void walkRange(TVexaBtrieve& aAccounts, const QString& aFrom, const LedgerBounds& aRange,
               const std::function<bool(const account_record_type&)>& aVisit)
{
    TKeyBuff from{};
    String2Key(dbACCT, keys::ACCT::Code, aFrom, from);
    aAccounts.SetKeyNumber(keys::ACCT::Code);
    std::memcpy(aAccounts.Key(), from, sizeof from);
    for (bool found = aAccounts.FindGreaterOrEqualRecord(); found; found = aAccounts.NextRecord()) {
        // Refers to the file's own record buffer, so a visitor must not read on in the account
        // file or keep the reference past its call.
        const auto& a = rec<account_record_type>(aAccounts);
        if (!aRange.holds(repbal::accountSortKey(a.Code)) || aVisit(a))
            return;
    }
}

}  // namespace

int32_t TTDACollection::Compare(const td_activity_record_type* const& aKey1,
                                const td_activity_record_type* const& aKey2) const
{
    // Zero is answered solely for an item compared with itself. For equal keys the answer is 1
    // whichever item comes first, so the arguments must not be swapped on the assumption that the
    // sign turns.
    const int c = aKey1->SortKey.compare(aKey2->SortKey);
    if (c < 0)
        return -1;
    return c > 0 || aKey1 != aKey2 ? 1 : 0;
}

// The sort key has to be complete before Insert, which places the line by comparing keys. The list
// takes over ownership of the line.
void TTDACollection::Add(std::unique_ptr<td_activity_record_type> aLine)
{
    const QByteArray journal = Code2SortString(aLine->Journal);
    const QByteArray date = LongInt2SortKey(aLine->TransDate);
    // Day 10 in journal B and day 11 in journal A: by date the first leads, by journal the second
    // does. The entry number settles what is left in both orders.
    aLine->SortKey = order_ == ActivityOrder::Date ? date + journal : journal + date;
    aLine->SortKey += LongInt2SortKey(aLine->TransNo);
    // Never declined: no two items compare equal.
    static_cast<void>(Insert(std::move(aLine)));
}

GlActivityRequest glActivityDefaults(const LedgerReportFiles& aFiles, const period_dates_record_type& aPeriods,
                                     int32_t aToday)
{
    GlActivityRequest r;
    const LedgerCodeRange accounts = detailAccountRange(*aFiles.Accounts);
    r.FrAcct = accounts.First;
    r.ToAcct = accounts.Last;
    // Checked before the range is read, so that an empty journal file ends with its own message.
    if (aFiles.Journals->RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("žurnalo"));
    const LedgerCodeRange journals = journalCodeRange(*aFiles.Journals);
    r.FrJournal = journals.First;
    r.ToJournal = journals.Last;
    // Period 0 means that no period contains today; the fallback is the count of periods in the
    // first year, which is also the number of its last period.
    int period = periodOfDate(aPeriods, aToday);
    if (period == 0)
        period = periodsInYear(aPeriods, 0);
    periodBounds(aPeriods, uint8_t(period), r.From, r.To);
    const LedgerCodeRange properties = propertyCodeRange(*aFiles.Headers);
    // The first and last codes are kept apart from the editable bounds, so that title() can later
    // tell whether the user narrowed the property range.
    r.FrPty = r.FirstPty = properties.First;
    r.ToPty = r.LastPty = properties.Last;
    return r;
}

GlActivityScope glActivityScope(const LedgerReportFiles& aFiles, const period_dates_record_type& aPeriods,
                                const GlActivityRequest& aRequest)
{
    GlActivityScope s{aRequest.From, aRequest.To, false, aRequest.FrJournal, aRequest.ToJournal};
    TKeyBuff first{}, last{}, fr{}, to{};
    aFiles.Journals->FirstKey(keys::GLJL::Code, first);
    if (!aFiles.Journals->IsamOK)
        throw EVexadorException(1020, QStringLiteral("žurnalo"));
    aFiles.Journals->LastKey(keys::GLJL::Code, last);
    String2Key(dbGLJL, keys::GLJL::Code, aRequest.FrJournal, fr);
    String2Key(dbGLJL, keys::GLJL::Code, aRequest.ToJournal, to);
    // The range is narrowed when either end differs from the file's first or last journal,
    // compared as key bytes so that the way a code was typed does not matter.
    s.Narrowed = std::memcmp(fr, first, code_type::Size) != 0 || std::memcmp(to, last, code_type::Size) != 0;

    // Posted amounts exist per period only: a date inside a period that holds them for an
    // account of the range goes to the period's bound.
    const int p1 = periodOfDate(aPeriods, s.From);
    // Example: a request for days 10 to 20 of a period running from day 1 to 31 becomes 1 to 31 if
    // an account of the range has posted amounts there. A date in no period has p of 0 and stays
    // as asked.
    const int p2 = periodOfDate(aPeriods, s.To);
    int32_t b1 = 0, e1 = 0, b2 = 0, e2 = 0;
    if (p1 != 0)
        periodBounds(aPeriods, uint8_t(p1), b1, e1);
    if (p2 != 0)
        periodBounds(aPeriods, uint8_t(p2), b2, e2);
    const LedgerBounds range{glActKeyImage(dbACCT, keys::ACCT::Code, aRequest.FrAcct),
                             glActKeyImage(dbACCT, keys::ACCT::Code, aRequest.ToAcct)};
    TVexaBtrieve& accounts = *aFiles.Accounts;
    bool moved = false;
    // These read the scope anew on each call, so a date counts as settled as soon as it has been
    // moved to its bound, and the walks can end early.
    auto fromOpen = [&] { return p1 != 0 && s.From != b1; };
    auto toOpen = [&] { return p2 != 0 && s.To != e2; };
    auto amountOf = [](const account_record_type& a, int p) { return repbal::PostedPeriodAmount(a, p, p); };
    // Moves the dates still inside their periods for which aAccount holds posted amounts;
    // true when nothing is left to move of those asked.
    auto moveBy = [&](const account_record_type& a, bool aFrom, bool aTo) {
        // One account with a posted amount in the period is enough to move the date. The amount is
        // asked for that single period.
        if (aFrom && fromOpen() && amountOf(a, p1) != 0) {
            s.From = b1;
            moved = true;
        }
        if (aTo && toOpen() && amountOf(a, p2) != 0) {
            s.To = e2;
            moved = true;
        }
        return !(aFrom && fromOpen()) && !(aTo && toOpen());
    };
    bool fromMoved = false;
    // Accounts are walked here only if the period has posted headers. The walk ends at the first
    // account that moves the date.
    if (fromOpen() && repbal::postedWithin(*aFiles.Headers, b1, e1)) {
        walkRange(accounts, aRequest.FrAcct, range, [&](const account_record_type& a) { return moveBy(a, true, false); });
        fromMoved = !fromOpen();
    }
    if (toOpen() && repbal::postedWithin(*aFiles.Headers, b2, e2)) {
        // Once the start has moved, the end follows without a look at the accounts, provided its
        // own period has posted headers.
        if (fromMoved) {
            s.To = e2;
            moved = true;
        } else {
            walkRange(accounts, aRequest.FrAcct, range,
                      [&](const account_record_type& a) { return moveBy(a, false, true); });
        }
    }
    // Dates still inside a period get a last walk that does not ask for posted headers, because
    // account records can hold amounts for the period without them.
    if (fromOpen() || toOpen())
        walkRange(accounts, aRequest.FrAcct, range, [&](const account_record_type& a) { return moveBy(a, true, true); });
    // Posted amounts are kept by account and period with no split by journal, so dates moved to
    // include them cannot go with a narrowed journal range.
    if (moved)
        s.Narrowed = false;
    // Applies to requests that were not narrowed as well: the journal texts are rewritten from the
    // file's own first and last keys.
    if (!s.Narrowed) {
        Key2String(dbGLJL, keys::GLJL::Code, first, s.FrJournal);
        Key2String(dbGLJL, keys::GLJL::Code, last, s.ToJournal);
    }
    return s;
}

// Expects the scope that glActivityScope made for the same request and periods. With other dates
// inside a period, whole-period posted amounts would be set beside lines of only part of it.
GlActivity buildGlActivity(const GlActivityFiles& aFiles, const period_dates_record_type& aPeriods,
                           const GlActivityRequest& aRequest, const GlActivityScope& aScope, TReportGrids& aGrids,
                           const RunHooks& aHooks)
{
    return AccountActivityBuild(aFiles, aPeriods, aRequest, aScope, aGrids, aHooks).run();
}

}  // namespace vx
