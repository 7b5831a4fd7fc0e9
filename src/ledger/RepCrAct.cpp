/*
 * Reports which accounts stand against which in the ledger entries, with opening balance, period
 * movement and closing balance of each account. crossActivityDefaults proposes ranges and dates,
 * crossActivityScope settles the dates and journals really used, and buildCrossActivity needs that
 * scope to fill the grids. CrossBuild gathers the accounts into a sorted list, reads the unposted
 * entries one at a time and matches their accounts pairwise, rolls the result up into the summary
 * accounts, and prints from the list. The gathering must be complete before the entries are read,
 * because an entry's account without an item is passed over.
 */
#include "ledger/RepCrAct.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Tran_Dat.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/AccountBalance.h"
#include "ledger/LedgerReportRows.h"
#include "ledger/RepGlAct.h"
#include "ledger/RepGlJrn.h"
#include "shell/ReportLayout.h"
#include "shell/StringGrid.h"

#include <QHash>
#include <QSet>
#include <climits>
#include <cstring>

namespace vx {

namespace {

using repbal::IncludeRows;

constexpr int kCrossColumns = 5;  // the row marker, account, description, debit, credit
// The width of the description column, equal to the 65 dashes under its heading.
constexpr int kLabelWidth = 65;

// Turns a typed code into the sort image used by the lists, so codes can be compared and searched
// as bytes.
QByteArray accountImage(const QString& aText)
{
    TKeyBuff key{};
    String2Key(dbACCT, keys::ACCT::Code, aText, key);
    QByteArray image;
    Key2SortString(dbACCT, keys::ACCT::Code, key, image);
    return image;
}

// The item of a sorted list with the key image aImage, made by aMake when there is none.
template <class Row, class Make>
Row& findOrAdd(repbal::BalanceRows<Row>& aList, const QByteArray& aImage, Make aMake)
{
    Row key;
    key.SortKey = aImage;
    const Row* k = &key;
    // Search() leaves here the place where the missing key belongs, so inserting at that index
    // keeps the list sorted for the next search.
    int32_t index = 0;
    if (aList.Search(k, index))
        return *aList.At(index);
    std::unique_ptr<Row> made = aMake();
    // The image is set here and not by aMake, so an inserted item cannot carry a key other than
    // the one searched for.
    made->SortKey = aImage;
    aList.AtInsert(index, std::move(made));
    return *aList.At(index);
}

// GLTH key 4 from (aStatus, aDate).
void seekStatusDate(TVexaBtrieve& aHeaders, char aStatus, int32_t aDate)
{
    // Only prepares the key; the caller decides with its find call whether to go forward or back
    // from it.
    gl_trans_header_record_type probe{};
    probe.Status = aStatus;
    probe.TransDate = aDate;
    TKeyBuff key{};
    Record2Key(dbGLTH, &probe, keys::GLTH::StatusTransDate, key);
    aHeaders.SetKeyNumber(keys::GLTH::StatusTransDate);
    std::memcpy(aHeaders.Key(), key, sizeof key);
}

QStringList emptyRow() { return QStringList(kCrossColumns, QString()); }

// Columns 0 and 1, the marker and the account, stay empty for the caller to fill.
QStringList amountRow(const QString& aLabel, const QString& aDr, const QString& aCr)
{
    QStringList r = emptyRow();
    r[2] = aLabel;
    r[3] = aDr;
    r[4] = aCr;
    return r;
}

// One run of the report. It keeps references to its arguments, so they must outlive it, and it
// writes straight into the caller's grids.
class CrossBuild {
public:
    CrossBuild(const CrossActivityFiles& aFiles, const period_dates_record_type& aPeriods,
          const CrossActivityRequest& aRequest, const CrossActivityScope& aScope, TReportGrids& aGrids,
          const RunHooks& aHooks)
        : files_(aFiles), request_(aRequest), scope_(aScope), grids_(aGrids), body_(aGrids.sgReportLines),
          hooks_(aHooks), posted_(repbal::postedPeriods(aPeriods, aScope.From, aScope.To)),
          properties_(propertyBounds(aRequest.FrPty, aRequest.ToPty)),
          range_{accountImage(aRequest.FrAcct), accountImage(aRequest.ToAcct)}
    {
    }

    // The order is fixed: the accounts come before the entries that are booked on them, the
    // roll-up follows the last entry, and printing reads the finished list. Title and page header
    // are already written when print() answers 0 for a run without correspondences.
    int run()
    {
        exclusion();
        title();
        pageHeader();
        hooks_.startProgress(files_.Accounts->RecordCount() + files_.Headers->RecordCount(),
                             QStringLiteral("minutėlę..."));
        accounts();
        // A report of detail accounts needs no hierarchy, so neither the accounts below nor the
        // roll-up are worked out for it.
        if (request_.Include != IncludeRows::Detail)
            accountsBelow();
        entries();
        if (found_ && request_.Include != IncludeRows::Detail)
            rollUp();
        return print();
    }

private:
    void step()
    {
        hooks_.checkStop();
        hooks_.step();
    }

    // A blank code, no file of standard transactions or an unknown code all leave haveExcl_ false,
    // and then no correspondence is left out.
    void exclusion()
    {
        if (request_.Excl.trimmed().isEmpty() || !files_.StdTrans)
            return;
        TKeyBuff key{};
        String2Key(dbTRAN, keys::TRAN::Code, request_.Excl, key);
        haveExcl_ = findEqual(*files_.StdTrans, keys::TRAN::Code, key, sizeof key);
        if (haveExcl_)
            excl_ = rec<trans_record_type>(*files_.StdTrans);
    }

    void title()
    {
        TStringGrid& t = grids_.sgTitle;
        t.setColCount(1);
        // The chosen journals name themselves; the whole range has the general title.
        if (scope_.Journals.Narrowed) {
            // One journal chosen gives "ŽURNALAS A", a range "ŽURNALAI A..C".
            t.appendRow({scope_.FrJournal == scope_.ToJournal
                             ? QStringLiteral("ŽURNALAS ") + scope_.FrJournal
                             : QStringLiteral("ŽURNALAI ") + scope_.FrJournal + QStringLiteral("..") + scope_.ToJournal});
            t.appendRow({QStringLiteral("SĄSKAITŲ TARPUSAVIO AKTYVUMAS")});
        } else {
            t.appendRow({LtUpperCase(QStringLiteral("Didžiosios knygos sąskaitų tarpusavio aktyvumas"))});
        }
        t.appendRow({QStringLiteral("NUO") + QLatin1Char(' ') + IntDate2Str4(scope_.From) + QLatin1Char(' ') +
                     QStringLiteral("IKI") + QLatin1Char(' ') + IntDate2Str4(scope_.To)});
        // The property line appears only for a narrowed range, in a short form when both ends are
        // the same and not empty.
        if (propertyNarrowed(request_.FrPty, request_.ToPty, request_.FirstPty, request_.LastPty))
            t.appendRow({request_.FrPty == request_.ToPty && !request_.FrPty.isEmpty()
                             ? QStringLiteral("Požymis") + QStringLiteral(": ") + request_.FrPty
                             : QStringLiteral("Nuo požymio ") + request_.FrPty + QStringLiteral("iki požymio ") +
                                   request_.ToPty});
        t.appendRow({QString()});
    }

    void pageHeader()
    {
        repbal::startBalanceGrids(grids_, kCrossColumns, 2, 3);
        grids_.sgHeader.setCell(1, 0, QStringLiteral("TEXT"));
        grids_.sgNewPage.appendRow({QString(), QStringLiteral(" Sąskaita"), QStringLiteral("Aprašymas"),
                                    QStringLiteral("Debetai"), QStringLiteral("Kreditai")});
        grids_.sgNewPage.appendRow({QString(), dashes(12), dashes(65), dashes(8), dashes(8)});
    }

    // An item of the account, the posted amounts on the side of its group.
    void take(const account_record_type& aAccount, const QByteArray& aImage)
    {
        // An account already in the list is left as it is, so accountsBelow() may meet accounts
        // that accounts() has taken without loading their posted amounts twice.
        findOrAdd(list_, aImage, [&] {
            auto b = std::make_unique<td_balance_class_type>();
            b->Account = aAccount.Code;
            // Created with the item, so later steps can use Cross without testing it.
            b->Cross = std::make_unique<TcCollection>();
            b->Level = aAccount.Level;
            b->Parent = aAccount.Parent;
            b->AccType = aAccount.AccType;
            b->Group = aAccount.Group;
            b->Name = aAccount.Name.text().trimmed();
            // Posted amounts go into Opening and Period but not into OwnOpening and OwnPeriod.
            // rollUp() passes on just the own amounts, so posted amounts are not added again to a
            // summary account, which has them from its own record.
            const int64_t opening = repbal::PostedOpeningAmount(aAccount, posted_.From);
            const int64_t period = repbal::PostedPeriodAmount(aAccount, posted_.From, posted_.To);
            // The posted amounts are single signed numbers, and the group decides the side: debit
            // for 'T', 'b' and 'd', credit for 'K', 'N', 'P' and 'l'. Another group gets no posted
            // amounts.
            switch (aAccount.Group) {
            case 'T': case 'b': case 'd':
                b->Opening.Dr = opening;
                b->Period.Dr = period;
                break;
            case 'K': case 'N': case 'P': case 'l':
                b->Opening.Cr = opening;
                b->Period.Cr = period;
                break;
            default:
                break;
            }
            return b;
        });
    }

    void accounts()
    {
        // Without ledger lines there can be no correspondence, so the list stays empty and the
        // report ends with 0.
        if (files_.Lines->RecordCount() == 0)
            return;
        TVexaBtrieve& acct = *files_.Accounts;
        TKeyBuff from{};
        String2Key(dbACCT, keys::ACCT::Code, request_.FrAcct, from);
        for (bool found = findGreaterOrEqual(acct, keys::ACCT::Code, from, sizeof from); found; found = acct.NextRecord()) {
            step();
            const auto& a = rec<account_record_type>(acct);
            const QByteArray image = repbal::accountSortKey(a.Code);
            // The accounts come in key order from the lower bound, so the first one outside the
            // range ends the scan.
            if (image < range_.From || image > range_.To)
                break;
            // A report of summary accounts takes the detail accounts too, since their amounts feed
            // the roll-up; print() leaves them out again.
            if (request_.Include != IncludeRows::Detail || a.AccType == 'D')
                take(a, image);
        }
    }

    // The accounts below the taken summary accounts, one level of the chart at a time, and
    // the bounds widened to all of them.
    void accountsBelow()
    {
        TVexaBtrieve& acct = *files_.Accounts;
        bool higher = true;
        // Each pass needs the parents taken by the one before. If a summary account of level '2'
        // is in the list, pass '3' takes its children and pass '4' the children of those. higher
        // ends the loop early: when the deepest account has level '4', pass '4' sees nothing
        // deeper and is the last.
        for (char level = '2'; level <= '9' && higher; ++level) {
            higher = false;
            acct.SetKeyNumber(keys::ACCT::Code);
            for (bool found = acct.FirstRecord(); found; found = acct.NextRecord()) {
                step();
                const auto& a = rec<account_record_type>(acct);
                higher = higher || a.Level > level;
                if (a.Level == level && list_.Find(a.Parent))
                    take(a, repbal::accountSortKey(a.Code));
            }
        }
        // print() filters by range_, so without this the accounts taken from outside the asked
        // range would be gathered but not printed.
        if (list_.Count() > 0) {
            range_.From = std::min(range_.From, list_.At(0)->SortKey);
            range_.To = std::max(range_.To, list_.At(list_.Count() - 1)->SortKey);
        }
    }

    // The unposted entries up to the to-date: before the from-date into the openings, from
    // it every account of an entry against every other.
    void entries()
    {
        TVexaBtrieve& glth = *files_.Headers;
        // With openings asked, the scan starts from date 0 to collect what precedes the from-date;
        // otherwise it starts at the from-date and no unposted amount reaches an opening.
        seekStatusDate(glth, 'N', request_.Opening ? 0 : scope_.From);
        for (bool found = glth.FindGreaterOrEqualRecord(); found; found = glth.NextRecord()) {
            step();
            const auto h = rec<gl_trans_header_record_type>(glth);
            // The key runs by status and then date, so the first record with another status or a
            // later date ends the scan.
            if (h.Status != 'N' || h.TransDate > scope_.To)
                break;
            if (!repbal::IsReportedLine(h.Status, h, scope_.To, scope_.Journals) ||
                !properties_.holds(Code2SortString(h.Proprty)))
                continue;
            readLines(h.HeaderNo);
            if (h.TransDate < scope_.From)
                toOpenings();
            else
                correspond();
            // entry_ holds a single entry; lines left in it would be matched against the next one.
            entry_.FreeAll();
        }
    }

    void readLines(int32_t aHeaderNo)
    {
        TVexaBtrieve& gltd = *files_.Lines;
        for (bool found = findGreaterOrEqual(gltd, keys::GLTD::HeaderNo, &aHeaderNo, sizeof aHeaderNo); found;
             found = gltd.NextRecord()) {
            const auto& line = rec<trans_detail_record_type>(gltd);
            // The lines are read in order of header number, so the first line of another header
            // ends the entry. An entry without lines leaves the list empty, and the next steps
            // then do nothing.
            if (line.HeaderNo != aHeaderNo)
                break;
            const DrCr pair{line.Bal.Debit, line.Bal.Credit};
            // Two lines on one account are one line of the entry.
            td_activity_class_type& a = findOrAdd(entry_, repbal::accountSortKey(line.Account), [&] {
                auto made = std::make_unique<td_activity_class_type>();
                made->Account = line.Account;
                return made;
            });
            a.Bal = AddDrCr(a.Bal, '+', pair);
        }
    }

    void toOpenings()
    {
        for (int32_t i = 0; i < entry_.Count(); ++i) {
            const td_activity_class_type& line = *entry_.At(i);
            // Accounts of the entry that the report has not taken have no item and are skipped.
            if (td_balance_class_type* b = itemOf(line.SortKey)) {
                b->Opening = AddDrCr(b->Opening, '+', line.Bal);
                // The amount is kept twice: Opening also receives the amounts of lower accounts in
                // rollUp(), while OwnOpening stays the account's own.
                b->OwnOpening = AddDrCr(b->OwnOpening, '+', line.Bal);
            }
        }
    }

    // Sets each account of the entry against the others, taking their amounts whole without
    // sharing them out. For debit A 100 and credit B 100, A gets a correspondence B with credit
    // 100, and B gets A with debit 100. Three accounts, all in the list, give six correspondences.
    // An entry with a single account gives none.
    void correspond()
    {
        for (int32_t i = 0; i < entry_.Count(); ++i) {
            td_balance_class_type* b = itemOf(entry_.At(i)->SortKey);
            if (!b)
                continue;
            for (int32_t j = 0; j < entry_.Count(); ++j) {
                if (j == i)
                    continue;
                const td_activity_class_type& other = *entry_.At(j);
                addCross(*b->Cross, other.SortKey, other.Account, other.Bal);
                // The movement is taken from the counter-accounts with the sign turned: what the
                // others were credited is what this account was debited. block() turns the sign
                // back for the period row.
                b->Period = AddDrCr(b->Period, '-', other.Bal);
                b->OwnPeriod = AddDrCr(b->OwnPeriod, '-', other.Bal);
                total_ = AddDrCr(total_, '-', other.Bal);
                found_ = true;
            }
        }
    }

    // Repeated correspondences with one counter-account are summed into a single line.
    static void addCross(TcCollection& aList, const QByteArray& aImage, const code_type& aAccount, const DrCr& aBal)
    {
        td_cross_class_type& c = findOrAdd(aList, aImage, [&] {
            auto made = std::make_unique<td_cross_class_type>();
            made->Account = aAccount;
            return made;
        });
        c.Bal = AddDrCr(c.Bal, '+', aBal);
    }

    // Searches by sort image and answers null for an account that was not taken; the list keeps
    // ownership.
    td_balance_class_type* itemOf(const QByteArray& aImage) const
    {
        td_balance_class_type key;
        key.SortKey = aImage;
        const td_balance_class_type* k = &key;
        int32_t index = 0;
        return list_.Search(k, index) ? list_.At(index) : nullptr;
    }

    // What every account holds of the unposted entries goes into each account above it, the
    // correspondences of the detail accounts too, each once.
    void rollUp()
    {
        for (int32_t i = 0; i < list_.Count(); ++i) {
            step();
            const td_balance_class_type& own = *list_.At(i);
            // Starts with the account itself, so a chart in which an account is its own ancestor
            // is noticed before anything is added to it.
            QSet<QByteArray> walked{own.SortKey};
            const td_balance_class_type* row = &own;
            // Climbs until level '1' or until a parent is not in the list; accounts above the
            // taken ones receive nothing.
            while (row->Level > '1') {
                td_balance_class_type* parent = list_.Find(row->Parent);
                if (!parent)
                    break;
                // A parent met twice means a loop in the chart. Stopping with 1094 prevents an
                // endless climb and amounts added twice.
                if (walked.contains(parent->SortKey))
                    throw EVexadorException(1094, QStringLiteral("sąskaitų plano"),
                                            QStringLiteral("Sąskaita") + QLatin1Char(' ') + Code2String(parent->Account));
                walked.insert(parent->SortKey);
                // Own amounts are passed on, not the totals. With A below B below C and 100 on A,
                // both B and C get 100 from A; on B's turn its own amount is 0, so C does not get
                // the 100 again.
                parent->Opening = AddDrCr(parent->Opening, '+', own.OwnOpening);
                parent->Period = AddDrCr(parent->Period, '+', own.OwnPeriod);
                // The correspondences of a summary account may already include those of the
                // accounts below it, so passing them on as well would double them higher up.
                if (own.AccType == 'D')
                    for (int32_t c = 0; c < own.Cross->Count(); ++c) {
                        const td_cross_class_type& cross = *own.Cross->At(c);
                        addCross(*parent->Cross, cross.SortKey, cross.Account, cross.Bal);
                    }
                row = parent;
            }
        }
    }

    // An account type other than 'D' counts as a summary account.
    bool ofKindAsked(const td_balance_class_type& aItem) const
    {
        switch (request_.Include) {
        case IncludeRows::Detail: return aItem.AccType == 'D';
        case IncludeRows::Summary: return aItem.AccType != 'D';
        case IncludeRows::All: break;
        }
        return true;
    }

    int print()
    {
        if (!found_)
            return 0;
        // Compared by key image and not by text, so two spellings that give the same key are one
        // account.
        const bool severalAccounts = accountImage(request_.FrAcct) != accountImage(request_.ToAcct);
        int counted = 0;
        for (int32_t i = 0; i < list_.Count(); ++i) {
            td_balance_class_type& item = *list_.At(i);
            if (!ofKindAsked(item) || item.SortKey < range_.From || item.SortKey > range_.To)
                continue;
            // Counted before the test for correspondences: of three detail accounts with one
            // lacking any, two are printed and the answer is 3. A single asked account is printed
            // even without correspondences.
            ++counted;
            if (item.Cross->Count() == 0 && request_.Include == IncludeRows::Detail && severalAccounts)
                continue;
            hooks_.showStatus(QStringLiteral("Sąskaita") + QLatin1Char(' ') + Code2String(item.Account));
            block(item, counted == 1);
        }
        // The total row makes sense for several accounts only. total_ was gathered by subtraction,
        // so its sign is turned for printing.
        if (counted > 1) {
            body_.appendRow(emptyRow());
            body_.appendRow(amountRow(QStringLiteral("Įrašai, viso"), Money2Text(-total_.Dr), Money2Text(-total_.Cr)));
        }
        return counted;
    }

    // Whether the standard transaction leaves the correspondence out.
    bool excluded(const td_cross_class_type& aCross) const
    {
        if (!haveExcl_)
            return false;
        for (const trans_record_type::account_line_type& line : excl_.Accounts) {
            if (line.Account.isEmpty() || repbal::accountSortKey(line.Account) != aCross.SortKey)
                continue;
            // A negative amount on one side counts as an amount on the other. A 'D' line therefore
            // leaves out a correspondence with debit 50 and also one with credit -50; the 'K' test
            // below mirrors this.
            if (line.DrCr == 'D' && (aCross.Bal.Dr > 0 || aCross.Bal.Cr < 0))
                return true;
            if (line.DrCr == 'K' && (aCross.Bal.Cr > 0 || aCross.Bal.Dr < 0))
                return true;
        }
        return false;
    }

    QString nameOf(const td_cross_class_type& aCross)
    {
        // Looks in the report's own items first, then among names already read, and goes to the
        // file last.
        if (const td_balance_class_type* b = itemOf(aCross.SortKey))
            return b->Name;
        const auto known = names_.constFind(aCross.SortKey);
        if (known != names_.constEnd())
            return *known;
        // An account gone from the chart prints without a description.
        QString name;
        if (repbal::findAccount(*files_.Accounts, aCross.Account))
            name = rec<account_record_type>(*files_.Accounts).Name.text().trimmed();
        // An empty name is stored as well, so an account missing from the chart is searched for
        // just once.
        names_.insert(aCross.SortKey, name);
        return name;
    }

    void block(td_balance_class_type& aItem, bool aFirst)
    {
        QString dr, cr;
        // Netted in a copy, for display and for the test below; the closing balance starts from
        // the two separate sides in the item.
        DrCr opening = aItem.Opening;
        NetDrCr(opening);
        DrCr2Strings(opening, aItem.Group, dr, cr);
        QStringList head = amountRow(aItem.Name, dr, cr);
        // Column 0 carries the markers of the block: "mBeg" on its first row, "mEnd" on its last
        // and "mNewPage" after it when each account has its own page.
        head[0] = QStringLiteral("mBeg");
        head[1] = Code2String(aItem.Account);
        body_.appendRow(head);

        for (int32_t c = 0; c < aItem.Cross->Count(); ++c) {
            const td_cross_class_type& cross = *aItem.Cross->At(c);
            if (excluded(cross)) {
                // Left-out correspondences are gathered into one row without a name. Period was
                // already formed in correspond(), so the exclusion shortens the listing but does
                // not change the balances.
                aItem.Excluded = AddDrCr(aItem.Excluded, '+', cross.Bal);
                continue;
            }
            QStringList r = amountRow(nameOf(cross), Money2Text(cross.Bal.Dr), Money2Text(cross.Bal.Cr));
            r[1] = QStringLiteral("    ") + Code2String(cross.Account);
            body_.appendRow(r);
        }
        if (!IsZeroDrCr(aItem.Excluded)) {
            DrCr2Strings(aItem.Excluded, aItem.Group, dr, cr);
            body_.appendRow(amountRow(QString(), dr, cr));
        }

        const DrCr& period = aItem.Period;
        const bool both = period.Dr != 0 && period.Cr != 0;
        const bool any = period.Dr != 0 || period.Cr != 0;
        const QString label = QStringLiteral("Šį periodą").rightJustified(kLabelWidth);
        const QString rule(8, QLatin1Char('='));
        // With a page per account, the period row appears only if both sides moved; otherwise one
        // moved side is enough.
        if (both || (!request_.ByPage && any)) {
            // Amounts are printed if there is an opening balance, or if both sides moved and this
            // is not the first account. In the other cases the label just gets the rule: with no
            // opening and a credit of 80 alone, the row reads "Šį periodą" and two rules.
            if ((both && !aFirst) || !IsZeroDrCr(opening)) {
                // Seen from the counter-accounts: a debit shows in the credit column.
                DrCr2Strings(DrCr{-period.Dr, -period.Cr}, aItem.Group, dr, cr);
                body_.appendRow(amountRow(label, dr, cr));
                body_.appendRow(amountRow(QString(), rule, rule));
            } else {
                body_.appendRow(amountRow(label, rule, rule));
            }
        }

        // Adds the period to both sides first and nets afterwards, so the result stands on one
        // side.
        DrCr closing = AddDrCr(aItem.Opening, '+', period);
        NetDrCr(closing);
        DrCr2Strings(closing, aItem.Group, dr, cr);
        body_.appendRow(amountRow(QStringLiteral("Likutis"), dr, cr));
        QStringList end = amountRow(QString(), dashes(12), dashes(12));
        end[0] = QStringLiteral("mEnd");
        body_.appendRow(end);
        if (request_.ByPage) {
            QStringList page = emptyRow();
            page[0] = QStringLiteral("mNewPage");
            body_.appendRow(page);
        }
    }

    const CrossActivityFiles& files_;
    const CrossActivityRequest& request_;
    const CrossActivityScope& scope_;
    TReportGrids& grids_;
    TStringGrid& body_;
    const RunHooks& hooks_;
    const repbal::PostedPeriods posted_;
    const LedgerBounds properties_;
    // Not const, because accountsBelow() widens it; print() therefore compares the asked accounts
    // from the request and not from here.
    LedgerBounds range_;
    TbCollection list_;
    TaCollection entry_;
    // Shared by all accounts of the run and printed once, in the total row.
    DrCr total_;  // less every counter-line gathered
    bool found_ = false;  // a correspondence
    trans_record_type excl_{};
    bool haveExcl_ = false;
    QHash<QByteArray, QString> names_;
};

}  // namespace

CrossActivityRequest crossActivityDefaults(const LedgerReportFiles& aFiles, const period_dates_record_type& aPeriods,
                                           int32_t aToday)
{
    int32_t date = aToday;
    TVexaBtrieve& glth = *aFiles.Headers;
    // The highest possible date with a search backwards finds the latest entry of status 'N'. If
    // there is none, the search can land on an entry of another status, so the status is checked
    // before the date is used; without a match aToday stays.
    seekStatusDate(glth, 'N', INT32_MAX);
    if (glth.FindLessOrEqualRecord()) {
        const auto& latest = rec<gl_trans_header_record_type>(glth);
        if (latest.Status == 'N')
            date = latest.TransDate;
    }
    // The ranges and the period of a date are the account activity report's.
    const GlActivityRequest a = glActivityDefaults(aFiles, aPeriods, date);
    CrossActivityRequest r;
    r.FrAcct = a.FrAcct;
    r.ToAcct = a.ToAcct;
    r.FrJournal = a.FrJournal;
    r.ToJournal = a.ToJournal;
    r.FrPty = a.FrPty;
    r.ToPty = a.ToPty;
    // The first and last property go along with the chosen ones so that title() can tell a
    // narrowed range from the whole.
    r.FirstPty = a.FirstPty;
    r.LastPty = a.LastPty;
    r.From = a.From;
    r.To = a.To;
    return r;
}

CrossActivityScope crossActivityScope(const LedgerReportFiles& aFiles, const period_dates_record_type& aPeriods,
                                      const CrossActivityRequest& aRequest)
{
    repbal::JournalRange journals = repbal::journalRange(*aFiles.Journals, aRequest.FrJournal, aRequest.ToJournal);
    const repbal::AccountBounds range{accountImage(aRequest.FrAcct), accountImage(aRequest.ToAcct)};
    const repbal::AlignedDates dates =
        repbal::AlignReportDates(*aFiles.Headers, *aFiles.Accounts, aPeriods, aRequest.From, aRequest.To, range);
    // The filter goes when the aligned dates call for it or when the chosen journals do not narrow
    // anything; the title then takes its general form.
    if (dates.ClearNarrowed || !journals.Bounds.Narrowed)
        repbal::dropJournalFilter(journals);
    return {dates.From, dates.To, journals.Bounds, journals.From, journals.To};
}

// Answers the number of accounts counted, or 0 when the scope holds no correspondence.
int buildCrossActivity(const CrossActivityFiles& aFiles, const period_dates_record_type& aPeriods,
                       const CrossActivityRequest& aRequest, const CrossActivityScope& aScope, TReportGrids& aGrids,
                       const RunHooks& aHooks)
{
    return CrossBuild(aFiles, aPeriods, aRequest, aScope, aGrids, aHooks).run();
}

}  // namespace vx
