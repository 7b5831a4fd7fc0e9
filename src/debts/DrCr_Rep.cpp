// The five orders of the debts report and its entry points (DrCr_Rep.h).
#include "debts/DrCr_Rep.h"

#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "debts/DebtCardLines.h"
#include "debts/DrCr_RepBuild.h"
#include "ledger/LedgerRun.h"
#include "shell/ReportLayout.h"

#include <cstring>
#include <set>

namespace vx {

namespace {

QString firstAttribute(TVexaBtrieve& aCustomers, bool aLast)
{
    aCustomers.SetKeyNumber(keys::CUST::Proprty);
    if (!(aLast ? aCustomers.LastRecord() : aCustomers.FirstRecord()))
        return {};
    return rec<customer_record_type>(aCustomers).Proprty.text();
}

}  // namespace

DebtsReportRequest debtsReportDefaults(const DebtReportFiles& aFiles, int32_t aToday)
{
    const DebtCardRanges cards = debtCardRanges(*aFiles.Cards);
    if (aFiles.Customers->RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("Kliento"));
    DebtsReportRequest r;
    r.FrAcct = cards.FrAcct;
    r.ToAcct = cards.ToAcct;
    r.FrCode = cards.FrCode;
    r.ToCode = cards.ToCode;
    r.FrPty = firstAttribute(*aFiles.Customers, false);
    r.ToPty = firstAttribute(*aFiles.Customers, true);
    r.ToDate = aToday;
    return r;
}

int buildDebtsReport(const DebtReportFiles& aFiles, const DebtsReportRequest& aRequest, TReportGrids& aGrids,
                     const RunHooks& aHooks)
{
    drcrrep::Build build(aFiles, aRequest, aGrids, aHooks);
    return build.run();
}

}  // namespace vx

namespace vx::drcrrep {

namespace {

const drcr_header_record_type& cardIn(TVexaBtrieve& aCards) { return rec<drcr_header_record_type>(aCards); }

// The first card of key 1 at or after an account.
bool firstCardFrom(TVexaBtrieve& aCards, const QString& aAccount)
{
    const code_type from = codeOfText(aAccount.left(10));
    // The bytes after the account stay zero, below any customer code and kind, so the search stops
    // at the account's first card.
    TKeyBuff key{};
    std::memcpy(key, from.Chars, sizeof from.Chars);
    return findGreaterOrEqual(aCards, keys::DCHD::CtrlAcctCodeType, key, sizeof key);
}

}  // namespace

// ---- "Klientą" ----

void Build::eachCustomer(const std::function<void(const drcr_header_record_type&)>& aCard,
                         const std::function<void(const code_type&)>& aEnd)
{
    // NextRecord goes on from the file's current position, so the callbacks must not move the
    // cards file. The key orders cards by customer first, which keeps each customer's cards
    // together.
    TVexaBtrieve& cards = *files_.Cards;
    startWalk(cards.RecordCount());
    bool ok = firstByKey(cards, keys::DCHD::CodeCtrlAcctType);
    while (ok) {
        drcr_header_record_type card = cardIn(cards);
        stepCard(card.Code.raw(), card.CtrlAcct.raw());
        if (!customerPasses(card)) {
            ok = cards.NextRecord();
            continue;
        }
        lines_.FreeAll();
        const code_type code = card.Code;
        for (;;) {
            aCard(card);
            ok = cards.NextRecord();
            if (!ok)
                break;
            card = cardIn(cards);
            if (!sameCode(card.Code, code))
                break;  // the next customer's first card, tested at the top
            stepCard(card.Code.raw(), card.CtrlAcct.raw());
        }
        // Called for each customer that passed, even when its cards added no lines; a caller that
        // cares tests the line list.
        aEnd(code);
    }
}

// Nets a customer's cards within the account range into one balance, under the single title 'T'.
// Here count_ counts customers, also those without lines, while the other orders add up lines
// read.
void Build::byCustomer()
{
    writeTitle('T');
    int64_t balance = 0, overdue = 0;
    eachCustomer(
        [this](const drcr_header_record_type& aCard) {
            if (accountInRange(aCard.CtrlAcct))
                addLines(cardLines(aCard));
        },
        [&](const code_type& aCode) {
            ++count_;
            const std::vector<NettedLine> rows = matchedRows();
            const int64_t b = balanceOf(rows);
            balance += b;
            overdue += printCustomer(aCode, rows, b);
        });
    writeRule();
    writeReportTotal(balance, overdue, opt_.TermColumn && docRowInReport_);
}

// ---- "Mums/mūsų" and "DB/CR" ----

std::vector<char> Build::sidesPresent()
{
    std::set<char> sides;
    TVexaBtrieve& cards = *files_.Cards;
    startWalk(cards.RecordCount());
    for (bool ok = firstCardFrom(cards, request_.FrAcct); ok; ok = cards.NextRecord()) {
        const drcr_header_record_type card = cardIn(cards);
        if (imageOf(dbACCT, keys::ACCT::Code, card.CtrlAcct) > accounts_.To)
            break;
        stepCard(card.Code.raw(), card.CtrlAcct.raw());
        sides.insert(cardSide(card));
        // bySide also files a card under its counter account's group, so that letter needs a
        // section even if no control account has it.
        if (!card.Account.isEmpty())
            sides.insert(groups_.groupOf(card.Account));
    }
    return {sides.begin(), sides.end()};
}

// Sums a customer's lines over all its cards, for the sign test that places a card in the order by
// net. One customer's sums are kept at a time, which is enough because eachCustomer brings its
// cards one after another; only the signs given to the 'C' groups depend on aSide.
int64_t Build::netTestSum(const drcr_header_record_type& aCard, char aSide)
{
    if (!net_.Ready || net_.Code != aCard.Code.raw()) {
        net_ = NetSums{aCard.Code.raw(), true, {}, 0, 0};
        drcr_line_record_type probe{};
        probe.Code = aCard.Code;
        eachLineFrom(*files_.Lines, probe, [&](const drcr_line_record_type& l) {
            if (!sameCode(l.Code, aCard.Code))
                return false;
            // A later line is skipped rather than ending the scan, since lines of the customer's
            // other cards may still follow.
            if (l.Date > request_.ToDate)
                return true;
            const int64_t net = roundedToCents(drcrLineNet(l));
            if (l._Type == 'C')
                net_.ByGroup[groups_.groupOf(l.CtrlAcct)] += net;
            else if (l._Type == 'L')
                net_.L += net;
            else if (l._Type == 'D')
                net_.D += net;
            return true;
        });
    }
    // A 'C' line counts against this card when its account is of another group, and the
    // whole is turned for a card that is not a debtor's.
    int64_t c = 0;
    for (const auto& [group, sum] : net_.ByGroup)
        c += group == aSide ? sum : -sum;
    if (aSide != 'T')
        c = -c;
    // With 'C' sums of 100 for 'T', 30 for 'l' and 10 for another group, L 50 and D 20, a 'T' card
    // gets 100 - 30 - 10 = 60, then 60 + 50 - 20 = 90. An 'l' card gets 30 - 100 - 10 = -80,
    // turned to 80, then 110.
    return c + net_.L - net_.D;
}

// Walks all customers once per side letter. A card is a candidate by its own side or its counter
// account's group, and the sign of a test sum then decides: the card's own sum, or with aByNet the
// customer's net.
void Build::bySide(bool aByNet)
{
    const std::vector<char> sides = sidesPresent();
    int64_t grand = 0, grandOverdue = 0;
    int lastLines = 0;
    for (const char letter : sides) {
        writeTitle(letter);
        int64_t section = 0, sectionOverdue = 0;
        eachCustomer(
            [&](const drcr_header_record_type& aCard) {
                if (!accountInRange(aCard.CtrlAcct))
                    return;
                const char side = cardSide(aCard);
                const char accountSide = aCard.Account.isEmpty() ? side : groups_.groupOf(aCard.Account);
                if (side != letter && accountSide != letter)
                    return;
                const std::vector<drcr_line_record_type> own = cardLines(aCard);
                const int64_t t = aByNet ? netTestSum(aCard, side) : sumOf(own);
                // A card that is a candidate for both a debit and a credit letter with sum -50 is
                // left out of the debit section and taken in the credit one; a sum of 0 passes in
                // both.
                if (isDebitSide(letter) ? t >= 0 : t <= 0)
                    count_ += addLines(own);
            },
            [&](const code_type& aCode) {
                if (lines_.Count() == 0)
                    return;
                lastLines = lines_.Count();
                const std::vector<NettedLine> rows = matchedRows();
                const int64_t b = balanceOf(rows);
                const int64_t v = printCustomer(aCode, rows, b);
                section += b;
                grand += b;
                sectionOverdue += v;
                grandOverdue += v;
            });
        writeRule();
        writeReportTotal(section, sectionOverdue, opt_.TermColumn && sectionOverdue != 0);
        closeRow();
    }
    // Equal counts mean that one customer in one section supplied every line, so the section total
    // already says all. With customers of 7 and 3 lines, 3 != 10 and the grand total is written.
    if (lastLines != count_) {
        closeRow();
        writeReportTotal(grand, grandOverdue, false);
    }
}

// ---- "Kontr.sąsk." and "Požymį" ----

TdcCollection::TdcCollection(bool aDuplicates) : TSortedCollection(1, 1, CollectionCap::Uncapped)
{
    Duplicates = aDuplicates;
}

// Phase 2 of byGroup gathers neighbours only, so items of one group and customer must sort
// together. The kind is compared as unsigned, whatever sign char has on the platform.
int32_t TdcCollection::Compare(const dc_activity_class_type* const& a, const dc_activity_class_type* const& b) const
{
    if (int c = a->AccountImage.compare(b->AccountImage))
        return c < 0 ? -1 : 1;
    if (int c = a->CodeImage.compare(b->CodeImage))
        return c < 0 ? -1 : 1;
    if (a->_Type != b->_Type)
        return uint8_t(a->_Type) < uint8_t(b->_Type) ? -1 : 1;
    return 0;
}

namespace {

bool holdsAccount(const dc_activity_class_type& aItem, const code_type& aAccount)
{
    for (int i = 0; i < aItem.nAccts; ++i)
        if (sameCode(aItem.CtrlAccts[i], aAccount))
            return true;
    return false;
}

}  // namespace

// Works in two passes. The cards are first filed as sorted items, because the group may be the
// counter account or the attribute and so differ from the file's order; then each customer's lines
// are read again, matched and printed under its group.
void Build::byGroup(bool aByAttribute)
{
    TVexaBtrieve& cards = *files_.Cards;
    TdcCollection items(aByAttribute);

    // Phase 1: the grouping items.
    {
        const code_type from = codeOfText(request_.FrAcct.left(10)), to = codeOfText(request_.ToAcct.left(10));
        TKeyBuff fromKey{}, toKey{};
        std::memcpy(fromKey, from.Chars, sizeof from.Chars);
        std::memcpy(toKey, to.Chars, sizeof to.Chars);
        std::memset(toKey + sizeof to.Chars, 0xFF, 11);  // every card of the last account
        startWalk(RecordsInKeyRange(cards, keys::DCHD::CtrlAcctCodeType, fromKey, toKey));
    }
    for (bool ok = firstCardFrom(cards, request_.FrAcct); ok; ok = cards.NextRecord()) {
        const drcr_header_record_type card = cardIn(cards);
        if (imageOf(dbACCT, keys::ACCT::Code, card.CtrlAcct) > accounts_.To)
            break;
        stepCard(card.CtrlAcct.raw(), card.Code.raw());
        if (!codeInRange(card.Code))
            continue;
        code_type attribute{};
        attribute.setRaw(customer(card.Code).Proprty);
        if (!attributes_.holds(imageOf(dbCUST, keys::CUST::Proprty, attribute)))
            continue;
        const char side = groups_.groupOf(card.CtrlAcct);
        const std::vector<drcr_line_record_type> lines = cardLines(card);
        const int64_t m = sumOf(lines);
        if (opt_.Negatives == DebtsNegatives::Only && m >= 0)
            continue;
        auto item = std::make_unique<dc_activity_class_type>();
        item->Account = aByAttribute ? attribute : card.CtrlAcct;
        // On a debit account a card with sum -300 and a counter account is filed under the latter;
        // a sum of 0 moves as well. Without a counter account the card stays where it is.
        if (!aByAttribute && opt_.Negatives == DebtsNegatives::No && !card.Account.isEmpty() &&
            (isDebitSide(side) ? m <= 0 : m >= 0))
            item->Account = card.Account;  // a card on its wrong side goes under its counter account
        item->Code = card.Code;
        item->_Type = card._Type;
        item->nAccts = 1;
        // The real control account, even when the item is filed under the counter account: phase 2
        // reads the card's lines by it.
        item->CtrlAccts[0] = card.CtrlAcct;
        item->AccountImage = imageOf(dbACCT, keys::ACCT::Code, item->Account);
        item->CodeImage = imageOf(dbCUST, keys::CUST::Code, item->Code);
        if (aByAttribute) {
            // Each card keeps an item of its own here, equal ones included, as the collection was
            // made to allow duplicates; phase 2 joins them by customer.
            static_cast<void>(items.Insert(std::move(item)));
            continue;
        }
        int32_t at = 0;
        // Search compares group, customer and kind, so a match is another card of that customer
        // filed under the same account, such as a card on B moved to A beside the one on A.
        if (!items.Search(item.get(), at)) {
            if (m != 0 || opt_.Nulls)
                static_cast<void>(items.Insert(std::move(item)));
            continue;
        }
        dc_activity_class_type& held = *items.At(at);
        // A zero-sum card adds nothing, and an account listed twice would have its lines read
        // twice.
        if (m == 0 || holdsAccount(held, card.CtrlAcct))
            continue;
        // CtrlAccts holds ten, so the eleventh account must raise before the store below writes
        // past the array.
        if (held.nAccts == 10)
            throw EVexadorException(1133, QStringLiteral("Klientas \"") + card.Code.text() +
                                              QStringLiteral("\" turi daugiau nei 10 skolų kortelių"));
        held.CtrlAccts[held.nAccts++] = card.CtrlAcct;
    }

    // Phase 2: the customers of each group.
    startWalk(items.Count());
    int64_t groupBalance = 0, groupOverdue = 0, balance = 0, overdue = 0;
    code_type group{};
    bool haveGroup = false, groupPrinted = false, titlePending = false;
    int lastLines = 0;
    for (int32_t i = 0; i < items.Count();) {
        const dc_activity_class_type& first = *items.At(i);
        stepCard(first.Account.raw(), first.Code.raw());
        drcr_header_record_type probe{};
        probe.CtrlAcct = first.CtrlAccts[0];
        probe.Code = first.Code;
        probe._Type = first._Type;
        TKeyBuff key{};
        Record2Key(dbDCHD, &probe, keys::DCHD::CtrlAcctCodeType, key);
        if (!findEqual(cards, keys::DCHD::CtrlAcctCodeType, key, sizeof key))
            break;  // the card is gone
        // haveGroup is needed because group starts as a blank code, which a customer without an
        // attribute can have as well.
        const bool newGroup = !haveGroup || !sameCode(first.Account, group);
        if (newGroup && groupPrinted) {
            writeGroupTotal(group.raw(), aByAttribute, groupBalance, groupOverdue);
            groupPrinted = false;
        }
        // The title waits for the first customer to be printed, so a group whose customers are all
        // left out gets none.
        if (newGroup)
            titlePending = true;
        group = first.Account;
        haveGroup = true;
        const code_type code = cardIn(cards).Code;

        lines_.FreeAll();
        int32_t j = i;
        for (; j < items.Count() && sameCode(items.At(j)->Code, code) && sameCode(items.At(j)->Account, group); ++j) {
            const dc_activity_class_type& item = *items.At(j);
            if (j > i)
                stepCard(item.Account.raw(), item.Code.raw());
            for (int a = 0; a < item.nAccts; ++a) {
                drcr_header_record_type card{};
                card.CtrlAcct = item.CtrlAccts[a];
                card.Code = item.Code;
                card._Type = item._Type;
                count_ += addLines(cardLines(card));
            }
        }
        // Must be moved on before the continue below, or a left-out customer would be taken again
        // without end.
        i = j;
        lastLines = lines_.Count();

        std::vector<NettedLine> rows = matchedRows();
        if (opt_.Negatives == DebtsNegatives::Only)
            netNegatives(rows);
        if (opt_.Merge)
            netDocuments(rows);
        const int64_t b = balanceOf(rows);
        const char side = aByAttribute ? 'T' : groups_.groupOf(group);
        // On a debit side a balance of -40 leaves the customer out of the rows and of both totals,
        // though its lines stay in count_; a balance of 0 goes on.
        if (opt_.Negatives == DebtsNegatives::No && (isDebitSide(side) ? b < 0 : b > 0))
            continue;
        // The same condition under which printCustomer prints the customer; the two must agree, or
        // rows would stand without a title.
        if (b != 0 || opt_.Nulls) {
            groupPrinted = true;
            if (titlePending) {
                clearCells(0);
                closeRow();
                writeTitle(side);
                titlePending = false;
            }
        }
        const int64_t v = printCustomer(code, rows, b);
        groupBalance += b;
        groupOverdue += v;
        balance += b;
        overdue += v;
    }
    if (groupPrinted)
        writeGroupTotal(group.raw(), aByAttribute, groupBalance, groupOverdue);
    if (lastLines != count_) {
        closeRow();
        writeReportTotal(balance, overdue, opt_.TermColumn && overdue != 0);
    }
}

// Zeroes both sums through the references, so the caller's next group starts from nothing.
void Build::writeGroupTotal(const QByteArray& aGroup, bool aByAttribute, int64_t& aBalance, int64_t& aOverdue)
{
    writeRule();
    const QString label = aByAttribute ? QStringLiteral("Požymis ") : QStringLiteral("Kontrolinė sąskaita ");
    cell(2, label + Kbl2String(aGroup).leftJustified(10, QLatin1Char(' ')));
    if (opt_.OverdueOnly) {
        cell(5, Money2Text(aOverdue));
    } else {
        // The balance stays blank when documents are listed, AllTerms is off and nothing is
        // overdue.
        if (!opt_.WithDocs || opt_.AllTerms || aOverdue != 0)
            cell(3, Money2Text(aBalance));
        if (opt_.TermColumn)
            cell(5, Money2Text(aOverdue));
    }
    closeRow();
    aBalance = 0;
    aOverdue = 0;
}

}  // namespace vx::drcrrep
