/*
 * Rescales the money stored in one company's files by a single factor, in place, and puts the
 * target currency on the documents that name one. convertCompanyFiles runs the steps in a fixed
 * order. Plain files go through denmConvertFile, one record after another; debt,
 * accountable-person and fixed-asset cards are walked together with their lines, so that rounding
 * differences between a sum and its parts can be settled. MoneyConversion carries the factor, the
 * files, the progress hooks and the callbacks through the steps. The factor works on whatever is
 * stored, so a second run over the same files scales them again.
 */
#include "maintenance/FileDenm.h"

#include "data/Acct_Dat.h"
#include "data/Adv_Dat.h"
#include "data/FAss_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Inv_Dat.h"
#include "data/MP_Dat.h"
#include "data/Pers_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/WayB_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/Data_Utl.h"
#include "data/Dedu_Dat.h"
#include "data/DrCr_Dat.h"
#include "data/FixedPoint.h"
#include "data/KBL.h"
#include "data/OnAcc_Dat.h"
#include "data/Tran_Dat.h"
#include "data/Vexa_Dat.h"
#include "data/Wage_Dat.h"
#include "ledger/LedgerRun.h"

#include <QBuffer>
#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace vx {

namespace {

// Needed because a 64-bit amount times a 53-bit mantissa does not fit in 64 bits; __extension__
// keeps pedantic builds from complaining about the non-standard type.
__extension__ typedef __int128 DenmWide;

const QString kDenmProgressTitle = QStringLiteral("minutėlę...");
// Amounts are counted in ten-thousandths of a unit, so a cent is 100 and this limit lies just
// under half a cent.
constexpr std::int64_t kDenmCardThreshold = 49;  // 0.0049 of a unit
// Stored in the added rounding lines themselves: in Notes on a debt card, in the document code on
// an accountable person's card.
const char kDenmRoundingNote[] = "Apvalinimo paklaida";

// Ends the conversion by throwing, so callers need no result after it. Seventeen significant
// digits are enough to identify the factor's exact double value in the message.
[[noreturn]] void denmOverflow(std::int64_t aAmount, double aFactor)
{
    throw AssertionFailure(QStringLiteral("FILEDENM -> %1 x %2 leaves the money range")
                               .arg(aAmount)
                               .arg(aFactor, 0, 'g', 17));
}

// Stored amounts are rounded as stored, never in a shown currency.
double denmRoundStored(std::uint8_t aMode, double aValue)
{
    // The scope must be a named local: it has to live until RoundMoney has returned.
    const MoneyDisplayRateScope stored(0);
    return RoundMoney(-2, aMode, aValue);
}

// A pass over one file in the order of aKey, every record converted and written back when
// the conversion says so.
template <class R, class Convert, class Shown>
void denmConvertFile(MoneyConversion& aRun, db_type aDb, TKeyNumber aKey, const QString& aTitle, Convert aConvert,
                 Shown aShown)
{
    // The walk follows aKey while its records are being rewritten, so aConvert must not change a
    // field of that key; a record moved within the order could be met twice or passed over.
    TVexaBtrieve& file = aRun.File(aDb);
    aRun.Hooks.showStatus(aTitle);
    aRun.Hooks.startProgress(file.RecordCount(), kDenmProgressTitle);
    file.SetKeyNumber(aKey);
    for (bool found = file.FirstRecord(); found; found = file.NextRecord()) {
        // r refers to the file's own record buffer, so what aConvert changes in it is what
        // UpdateRecord writes. Anything aConvert calls must leave this file's buffer and position
        // alone.
        R& r = rec<R>(file);
        aRun.Hooks.step();
        aRun.Hooks.showStatus(aTitle + QLatin1Char(' ') + aShown(r));
        // A conversion that returns false leaves the stored record untouched and saves the write;
        // convertDeductionCodes relies on this.
        if (aConvert(r))
            file.UpdateRecord();
    }
    aRun.Hooks.stopProgress();
}

// The sum a card's lines must come to after the conversion, and the line to add when the
// converted lines stray from it by 0.0049 or more: zero when none is needed.
std::int64_t denmRoundingDifference(std::int64_t aExpected, std::int64_t aAfter)
{
    // Positive when the converted lines fall short of the expected sum, negative when they exceed
    // it. With 5792 expected and 5800 reached the result is -8, which is dropped as 0; a
    // difference of exactly 49 or -49 is returned.
    const std::int64_t d = aExpected - aAfter;
    return (d >= kDenmCardThreshold || d <= -kDenmCardThreshold) ? d : 0;
}

// The marked lines of a card file unmarked, every other line deleted: a line no card reached
// belongs to none.
template <class L, class Shown>
void denmCleanUpLines(MoneyConversion& aRun, db_type aDb, TKeyNumber aKey, const QString& aTitle, Shown aShown)
{
    TVexaBtrieve& lines = aRun.File(aDb);
    aRun.Hooks.showStatus(aTitle);
    aRun.Hooks.startProgress(lines.RecordCount(), kDenmProgressTitle);
    lines.SetKeyNumber(aKey);
    // The loop head has no step of its own, because a kept line and a deleted one move on in
    // different ways.
    for (bool found = lines.FirstRecord(); found;) {
        L& l = rec<L>(lines);
        aRun.Hooks.step();
        aRun.Hooks.showStatus(aTitle + QLatin1Char(' ') + aShown(l));
        // denmConvertCardLines sets -1 on the lines it reached or added. The mark is taken off
        // here, since one left behind would shield a line without a card in a later run.
        if (l.tmpNo == -1) {
            l.tmpNo = 0;
            lines.UpdateRecord();
            found = lines.NextRecord();
        } else {
            // The walk goes on from the deleted line's key.
            TKeyBuff key{};
            // The key is built while the line is still in the buffer, before the delete takes away
            // the record the walk stood on.
            Record2Key(aDb, &l, aKey, key);
            lines.DeleteRecord();
            std::memcpy(lines.Key(), key, sizeof key);
            found = lines.FindGreaterOrEqualRecord();
        }
    }
    aRun.Hooks.stopProgress();
}

// A signed balance: debit less credit, with both discounts added on the debit side.
std::int64_t denmDebtLineBalance(const drcr_line_record_type& l) { return l.DB - l.CR + l.Discount[0] + l.Discount[1]; }

}  // namespace

std::int64_t scaleMoney(std::int64_t aAmount, double aFactor)
{
    // Tested before the zero shortcut, so a NaN or infinite factor is reported even when the
    // amount is 0.
    if (!std::isfinite(aFactor))
        denmOverflow(aAmount, aFactor);
    if (aAmount == 0 || aFactor == 0)
        return 0;
    // factor = mantissa x 2^exponent exactly, the mantissa a 53-bit integer.
    int exponent = 0;
    // frexp gives a fraction of at least 0.5 and below 1 in size; times 2^53 it is a whole number,
    // so the cast loses nothing. A factor of 0.5 becomes mantissa 2^52 with a final exponent of
    // -53.
    const double fraction = std::frexp(aFactor, &exponent);
    const auto mantissa = static_cast<std::int64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    const DenmWide product = DenmWide(aAmount) * DenmWide(mantissa);  // below 2^116 in size
    DenmWide result = 0;
    if (exponent >= 0) {
        // Neither operand is zero here, so a shift of more than 63 bits is certain to leave the
        // range; stopping now also keeps the shifts below within the width of the type.
        if (exponent > 63)
            denmOverflow(aAmount, aFactor);
        // The range is tested before multiplying, so the 128-bit product cannot overflow. The
        // lower bound is one further out because (-limit - 1) x 2^exponent is exactly the smallest
        // 64-bit value, which is allowed.
        const DenmWide limit = DenmWide(std::numeric_limits<std::int64_t>::max()) >> exponent;
        if (product > limit || product < -limit - 1)
            denmOverflow(aAmount, aFactor);
        result = product * (DenmWide(1) << exponent);
    } else if (-exponent < 118) {
        const int shift = -exponent;
        // Because the shift rounds down, the rest is never negative and one rule serves both
        // signs. A product of -5 with shift 1 gives quotient -3 and rest 1; that equals half and
        // -3 is odd, so the result goes up to -2.
        DenmWide quotient = product >> shift;  // towards minus infinity
        const DenmWide rest = product - quotient * (DenmWide(1) << shift);
        const DenmWide half = DenmWide(1) << (shift - 1);
        if (rest > half || (rest == half && (quotient & 1) != 0))
            ++quotient;
        result = quotient;
    }  // else the product is below a sixteenth of one: 0
    // Checked after rounding, which can itself carry the value past the limit, and before the
    // cast, which would silently drop the high bits.
    if (result > DenmWide(std::numeric_limits<std::int64_t>::max()) || result < DenmWide(std::numeric_limits<std::int64_t>::min()))
        denmOverflow(aAmount, aFactor);
    return static_cast<std::int64_t>(result);
}

// Only a euro run rounds the scaled amount once more; other runs keep what scaleMoney gives.
// Account balances and journal lines both go through here, so the two sides of the ledger are
// rounded alike.
std::int64_t scaleMoneyToCents(const MoneyConversion& aRun, std::int64_t aAmount)
{
    const std::int64_t scaled = scaleMoney(aAmount, aRun.Factor);
    if (!aRun.Euro)
        return scaled;
    return moneyFromDouble(denmRoundStored(2, double(scaled)));
}

// Rounds in a different mode from scaleMoneyToCents and does not depend on aRun.Euro, so the two
// are not interchangeable. Card lines are only compared through it, whereas fixed-asset
// depreciation is stored as it returns.
std::int64_t storedCents(std::int64_t aAmount) { return moneyFromDouble(denmRoundStored(1, double(aAmount))); }

// Amount follows the factor only when the extra is of type wpAMOUNT; under another type the number
// stays as stored.
void scaleExtra(new_extra_payment_type& aExtra, double aFactor)
{
    if (aExtra._Type == wpAMOUNT)
        aExtra.Amount = scaleMoney(aExtra.Amount, aFactor);
}

// An empty Target leaves the currency text alone while the callers still scale the amounts. A
// longer target is cut to three characters.
void convertCurrency(const MoneyConversion& aRun, currency_picture_string_type& aCurrency)
{
    if (!aRun.Target.isEmpty())
        aCurrency.setText(aRun.Target.left(3));
}

// Scales a formula line only when the whole line is a plain number: "12.5", "-3" and ".5" qualify,
// while "1e3", "1,5" or a line with a space do not. The result has two decimals, so "100" at
// 0.28962 becomes "28.96". Returns true only when the text changed, which also happens at a factor
// of 1, where "100" becomes "100.00".
bool convertFormulaLine(wage_formula_string_type& aLine, double aFactor)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString text = aLine.text();
    if (!number.match(text).hasMatch())
        return false;
    const QByteArray product = QByteArray::number(text.toDouble() * aFactor, 'f', 2);
    if (product == aLine.raw())
        return false;
    // The stored length byte is capped at the array size before it is used as a byte count.
    const std::size_t old = std::min<std::size_t>(aLine.Length, wage_formula_string_type::MaxLength);
    const std::size_t now = std::min<std::size_t>(std::size_t(product.size()), wage_formula_string_type::MaxLength);
    // Wipes what the shorter text no longer covers: "1000.00" at 0.28962 becomes "289.62", and the
    // seventh byte is cleared so no old character stays in the record.
    if (now < old)
        std::memset(aLine.Chars + now, 0, old - now);
    std::memcpy(aLine.Chars, product.constData(), now);
    aLine.Length = std::uint8_t(now);
    return true;
}

// Each balance is mapped by itself and nothing is added up again, so after rounding a total can
// differ slightly from the sum of its periods. A new money field of the account has to be listed
// here to be converted.
void mapAccountAmounts(account_record_type& aAccount, const std::function<std::int64_t(std::int64_t)>& aMap)
{
    account_record_type& a = aAccount;
    a.BalanceYTD = aMap(a.BalanceYTD);
    a.BegBal = aMap(a.BegBal);
    a.BegBalLY = aMap(a.BegBalLY);
    a.CurrentBal = aMap(a.CurrentBal);
    a.ThisPerLY = aMap(a.ThisPerLY);
    a.ThisPeriod = aMap(a.ThisPeriod);
    a.TotalLY = aMap(a.TotalLY);
    for (std::size_t p = 0; p < std::size(a.PeriodAmounts); ++p)
        a.PeriodAmounts[p] = aMap(a.PeriodAmounts[p]);
}

void convertAccounts(MoneyConversion& aRun)
{
    denmConvertFile<account_record_type>(
        aRun, dbACCT, keys::ACCT::Code, QStringLiteral("Konvertuojame Sąskaitų planą..."),
        [&](account_record_type& a) {
            // A copy, not a reference: a is the file's buffer and is overwritten by the next
            // statement, while the callback needs the old and the new amounts side by side.
            const account_record_type before = a;
            mapAccountAmounts(a, [&](std::int64_t aAmount) { return scaleMoneyToCents(aRun, aAmount); });
            // Runs before the account is written back, so the callback must not move the account
            // file or load another record into its buffer.
            if (aRun.AccountConverted)
                aRun.AccountConverted(before, a);
            return true;
        },
        [](const account_record_type& a) { return a.Code.text(); });
}

void convertCustomers(MoneyConversion& aRun)
{
    denmConvertFile<customer_record_type>(
        aRun, dbCUST, keys::CUST::Code, QStringLiteral("Konvertuojame Klientus..."),
        [&](customer_record_type& c) {
            // The discount follows the factor only if it is an amount. The balances below are
            // scaled without the extra euro rounding that the accounts get.
            scaleExtra(c.Discount, aRun.Factor);
            c.CreditLimit = scaleMoney(c.CreditLimit, aRun.Factor);
            c.BegBal = scaleMoney(c.BegBal, aRun.Factor);
            c.Balance = scaleMoney(c.Balance, aRun.Factor);
            c.LastPayment = scaleMoney(c.LastPayment, aRun.Factor);
            return true;
        },
        [](const customer_record_type& c) { return c.Code.text(); });
}

namespace {

// The cards whose lines carry their balance, debt and accountable-person ones: what differs
// between the two walks below.
struct DenmDebtCards {
    using Card = drcr_header_record_type;
    using Line = drcr_line_record_type;
    static constexpr db_type CardDb = dbDCHD, LineDb = dbDCLN;
    static constexpr TKeyNumber CardKey = keys::DCHD::CodeCtrlAcctType;
    static constexpr TKeyNumber LineKey = keys::DCLN::CodeCtrlAcctTypeLineNoDate;
    // Progress here advances on lines alone; DenmAccountableCards also steps once for each card.
    static constexpr bool StepPerCard = false;

    static QString code(const Card& h) { return h.Code.text(); }
    static QString code(const Line& l) { return l.Code.text(); }
    // Builds the search start for a card's lines: the key fields that name the card are filled and
    // the rest, the line number among them, stay zero, so a greater-or-equal search lands on the
    // card's first line.
    static Line firstLine(const Card& h)
    {
        Line l{};
        l.Code = h.Code;
        l.CtrlAcct = h.CtrlAcct;
        l._Type = h._Type;
        return l;
    }
    // The code is compared as typed in any case; the line takes the card's spelling.
    static auto owner(const Card& h)
    {
        // The upper-case code is worked out once for each card and kept by value, but h is held by
        // reference, so the test is valid only while that card is in the buffer.
        return [code = LtUpperCase(h.Code.text()), &h](const Line& l) {
            return LtUpperCase(l.Code.text()) == code && l.CtrlAcct.raw() == h.CtrlAcct.raw() && l._Type == h._Type;
        };
    }
    // The line's whole balance is rounded, not each of its amounts, so the walk compares sums of
    // balances.
    static std::int64_t cents(const Line& l) { return storedCents(denmDebtLineBalance(l)); }
    static void scale(Line& l, const Card& h, double aFactor)
    {
        l.Code = h.Code;
        const auto scaled = [&](std::int64_t aAmount) { return scaleMoney(aAmount, aFactor); };
        l.DB = scaled(l.DB);
        l.CR = scaled(l.CR);
        l.Discount[0] = scaled(l.Discount[0]);
        l.Discount[1] = scaled(l.Discount[1]);
        l.tmpPaid = scaled(l.tmpPaid);
        // A line that names a currency keeps its Cash amounts, which are in that currency, and
        // only the rate is scaled: 3.4528 at 0.28962 becomes about 1. Scaling both would apply the
        // factor twice. Without a currency the Cash amounts are scaled like the others.
        if (!l.Cash.Currency.Curr.isEmpty()) {
            l.Cash.Currency.Rate2015 = float(double(l.Cash.Currency.Rate2015) * aFactor);
        } else {
            l.Cash.DB = scaled(l.Cash.DB);
            l.Cash.CR = scaled(l.Cash.CR);
            l.Cash.Discount = scaled(l.Cash.Discount);
        }
    }
    // The difference goes to the side that keeps the stored amount positive: 76 becomes a debit of
    // 76, -76 a credit of 76, and debit less credit gives the difference back in both cases. Line
    // number, date and mark are filled in by denmConvertCardLines.
    static Line roundingLine(const Card& h, std::int64_t aDifference)
    {
        Line r{};
        r._Type = h._Type;
        r.CtrlAcct = h.CtrlAcct;
        r.Code = h.Code;
        if (aDifference > 0)
            r.DB = aDifference;
        else
            r.CR = -aDifference;
        r.Notes.setRaw(kDenmRoundingNote);
        return r;
    }
    // Subscription prices sit in the card itself, so no line pass reaches them; they are
    // multiplied directly, without scaleMoney's rounding.
    static void finishCard(Card& h, double aFactor)
    {
        for (drcr_subscriber_record_type& s : h.Subscription)
            s.UnitSalePrice *= aFactor;
    }
    static QString cleanUpText(const Line& l) { return l.Code.text(); }
};

// Offers the same members as DenmDebtCards, as denmConvertCardLines needs. A line here holds one
// signed Amount instead of debit, credit and discounts.
struct DenmAccountableCards {
    using Card = on_account_header_record_type;
    using Line = on_account_line_record_type;
    static constexpr db_type CardDb = dbOAHD, LineDb = dbOALN;
    static constexpr TKeyNumber CardKey = keys::OAHD::PersonCode;
    static constexpr TKeyNumber LineKey = keys::OALN::PersonCodeLineNo;
    static constexpr bool StepPerCard = true;

    static QString code(const Card& h) { return h.PersonCode.text(); }
    static QString code(const Line& l) { return l.PersonCode.text(); }
    static Line firstLine(const Card& h)
    {
        Line l{};
        l.PersonCode = h.PersonCode;
        return l;
    }
    // Compares the full character array byte for byte: case counts, unlike on the debt cards, and
    // so do the bytes after the end of the code.
    static auto owner(const Card& h)
    {
        return [&h](const Line& l) {
            return std::memcmp(l.PersonCode.Chars, h.PersonCode.Chars, sizeof h.PersonCode.Chars) == 0;
        };
    }
    static std::int64_t cents(const Line& l) { return storedCents(l.Amount); }
    static void scale(Line& l, const Card&, double aFactor) { l.Amount = scaleMoney(l.Amount, aFactor); }
    // Amount is signed, so the difference is stored as it is, without choosing a side.
    static Line roundingLine(const Card& h, std::int64_t aDifference)
    {
        Line r{};
        r.PersonCode = h.PersonCode;
        r.Doc.Code.setRaw(kDenmRoundingNote);
        r.Amount = aDifference;
        return r;
    }
    static void finishCard(Card&, double) {}
    // Shows the line through its whole key rather than the person's code alone, so the text also
    // moves on between lines of one person.
    static QString cleanUpText(const Line& l)
    {
        TKeyBuff key{};
        Record2Key(LineDb, &l, LineKey, key);
        QString text;
        Key2String(LineDb, LineKey, key, text);
        return text;
    }
};

// Each card's lines scaled, the card's balance the old sum scaled, and the rounding difference
// between the two on one more line of the card.
template <class Kind>
void denmConvertCardLines(MoneyConversion& aRun, const QString& aTitle)
{
    using Card = typename Kind::Card;
    using Line = typename Kind::Line;
    TVexaBtrieve& cards = aRun.File(Kind::CardDb);
    TVexaBtrieve& lines = aRun.File(Kind::LineDb);
    aRun.Hooks.showStatus(aTitle);
    aRun.Hooks.startProgress(lines.RecordCount(), kDenmProgressTitle);
    cards.SetKeyNumber(Kind::CardKey);
    for (bool card = cards.FirstRecord(); card; card = cards.NextRecord()) {
        Card& h = rec<Card>(cards);
        if constexpr (Kind::StepPerCard)
            aRun.Hooks.step();
        aRun.Hooks.showStatus(aTitle + QLatin1Char(' ') + Kind::code(h));
        const auto owns = Kind::owner(h);
        std::int64_t before = 0;
        std::int64_t after = 0;
        std::uint16_t lastLineNo = 0;
        std::int32_t lastDate = 0;

        // Starts the line walk at this card: the probe's key is placed in the line file's key
        // buffer, which the greater-or-equal search reads.
        const Line probe = Kind::firstLine(h);
        TKeyBuff key{};
        Record2Key(Kind::LineDb, &probe, Kind::LineKey, key);
        std::memcpy(lines.Key(), key, sizeof key);
        lines.SetKeyNumber(Kind::LineKey);
        for (bool found = lines.FindGreaterOrEqualRecord(); found; found = lines.NextRecord()) {
            Line& l = rec<Line>(lines);
            // A card's lines stand together in this key's order, so the first line of another
            // owner ends the walk.
            if (!owns(l))
                break;
            aRun.Hooks.step();
            aRun.Hooks.showStatus(aTitle + QLatin1Char(' ') + Kind::code(l));
            // The old balance must be added before scale overwrites the line in its buffer; the
            // new one is added after it through the same rounding, so the two sums can be
            // compared.
            before += Kind::cents(l);
            Kind::scale(l, h, aRun.Factor);
            after += Kind::cents(l);
            // Marks the line as reached by a card; denmCleanUpLines deletes the lines that lack
            // the mark.
            l.tmpNo = -1;
            lastLineNo = std::max(lastLineNo, l.LineNo);
            lastDate = std::max(lastDate, l.Date);
            lines.UpdateRecord();
        }

        // The old sum is scaled once, which avoids adding up a rounding error from each line. This
        // value also replaces the card's stored Balance, so the earlier balance has no influence
        // and a card without lines ends at 0.
        const std::int64_t expected = scaleMoney(before, aRun.Factor);
        // Twenty lines of 10000 at 0.28962 make 57924 expected; if each converted line counts as
        // 2900 they reach 58000, so d is -76 and a line is added. With two such lines the
        // difference is 5792 - 5800 = -8 and none is.
        if (const std::int64_t d = denmRoundingDifference(expected, after)) {
            Line r = Kind::roundingLine(h, d);
            // The new line takes the number after the card's highest one, so it follows the
            // existing lines in key order.
            r.LineNo = std::uint16_t(lastLineNo + 1);
            // A card without lines has no difference and does not get here, so today's date serves
            // only when none of the card's lines carries a date.
            r.Date = lastDate != 0 ? lastDate : TodayIntDate();
            // Without the mark the clean-up would delete the line just added.
            r.tmpNo = -1;
            // InsertRecord writes from the file's buffer, which still holds the last record read,
            // so the whole record is replaced.
            std::memcpy(lines.Data(), &r, sizeof r);
            lines.InsertRecord();
        }
        // The card's record buffer is its own: the line walk did not touch it.
        h.Balance = expected;
        Kind::finishCard(h, aRun.Factor);
        cards.UpdateRecord();
    }
    aRun.Hooks.stopProgress();

    // Only after the last card: a clean-up any earlier would delete lines whose card had not been
    // reached yet.
    denmCleanUpLines<Line>(aRun, Kind::LineDb, Kind::LineKey, aTitle, &Kind::cleanUpText);
}

}  // namespace

void convertDebtCards(MoneyConversion& aRun)
{
    denmConvertCardLines<DenmDebtCards>(aRun, QStringLiteral("Konvertuojame Debitorius/Kreditorius..."));
}

void convertAccountableCards(MoneyConversion& aRun)
{
    denmConvertCardLines<DenmAccountableCards>(aRun,
                                               QStringLiteral("Konvertuojame Atskaitingų asmenų korteles..."));
}

// The sheet's total and its lines are scaled separately and the total is not added up again. Two
// lines of 3 at 0.5 become 2 each, while their total of 6 becomes 3, so small differences can
// remain.
void convertAdvanceSheets(MoneyConversion& aRun)
{
    const QString title = QStringLiteral("Konvertuojame Avansinius žiniaraščius   ");
    denmConvertFile<advance_header_record_type>(
        aRun, dbAVHD, keys::AVHD::PeriodDate, title,
        [&](advance_header_record_type& h) {
            h.Sume = scaleMoney(h.Sume, aRun.Factor);
            return true;
        },
        [](const advance_header_record_type& h) { return QString::number(h.PeriodDate); });
    denmConvertFile<advance_line_record_type>(
        aRun, dbAVLN, keys::AVLN::PeriodDateLineNo, title,
        [&](advance_line_record_type& l) {
            l.Amount = scaleMoney(l.Amount, aRun.Factor);
            return true;
        },
        [](const advance_line_record_type& l) { return QString::number(l.PeriodDate); });
}

// Scales each card and then its monthly lines. Depreciation is rounded month by month; the
// difference this leaves is put into the last month that had a positive amount, and no line is
// added as it is on the debt cards.
void convertFixedAssets(MoneyConversion& aRun)
{
    const QString title = QStringLiteral("Konvertuojame Ilgalaikį turtą...");
    TVexaBtrieve& cards = aRun.File(dbFAHD);
    TVexaBtrieve& lines = aRun.File(dbFALN);
    constexpr TKeyNumber lineKey = keys::FALN::CodeYearMonth;
    aRun.Hooks.showStatus(title);
    aRun.Hooks.startProgress(lines.RecordCount(), kDenmProgressTitle);
    cards.SetKeyNumber(keys::FAHD::Code);
    for (bool card = cards.FirstRecord(); card; card = cards.NextRecord()) {
        fixed_assets_header_record_type& h = rec<fixed_assets_header_record_type>(cards);
        aRun.Hooks.step();
        aRun.Hooks.showStatus(title + QLatin1Char(' ') + h.Code.text());
        const auto scaled = [&](std::int64_t aAmount) { return scaleMoney(aAmount, aRun.Factor); };
        h.StartValue = scaled(h.StartValue);
        h.Depreciation = scaled(h.Depreciation);
        h.FirstSume = scaled(h.FirstSume);
        h.MonthDepr = scaled(h.MonthDepr);
        h.EndValue = scaled(h.EndValue);
        h.Revaluation = scaled(h.Revaluation);
        // The card is written before its lines are walked; h stays readable afterwards because the
        // lines use another file's buffer.
        cards.UpdateRecord();

        std::int64_t before = 0;
        std::int64_t after = 0;
        std::int32_t lastPositive = 0;  // its record position; 0 = none
        fixed_assets_line_record_type probe{};
        probe.Code = h.Code;
        TKeyBuff key{};
        Record2Key(dbFALN, &probe, lineKey, key);
        std::memcpy(lines.Key(), key, sizeof key);
        lines.SetKeyNumber(lineKey);
        for (bool found = lines.FindGreaterOrEqualRecord(); found; found = lines.NextRecord()) {
            fixed_assets_line_record_type& l = rec<fixed_assets_line_record_type>(lines);
            if (l.Code.raw() != h.Code.raw())
                break;
            aRun.Hooks.step();
            aRun.Hooks.showStatus(QStringLiteral("%1 %2: %3.%4").arg(title, h.Code.text()).arg(l.Year).arg(l.Month));
            // The old amounts are added as stored, without storedCents; only the converted ones
            // are rounded.
            before += l.Depreciation;
            // Must look at the old amount, before the next statement replaces it. The position is
            // kept so the line can be fetched again once the walk has passed it.
            if (l.Depreciation > 0)
                lastPositive = lines.Position();
            l.Depreciation = storedCents(scaled(l.Depreciation));
            lines.UpdateRecord();
            after += l.Depreciation;
        }
        const std::int64_t expected = scaled(before);
        const std::int64_t d = expected - after;
        // Only a difference beyond 49 either way is settled here; exactly 49 stays. With no
        // positive month there is no line to take the difference, and it is left.
        if ((d > kDenmCardThreshold || d < -kDenmCardThreshold) && lastPositive != 0) {
            // The walk has ended on another card's line or at the end of the file, so the chosen
            // line has to be loaded again before it is changed.
            lines.GetDirect(lastPositive);
            fixed_assets_line_record_type& l = rec<fixed_assets_line_record_type>(lines);
            // Depreciation is not allowed to go below zero: 2900 with a difference of -76 becomes
            // 2824, but 50 with -76 becomes 0 and the other 26 stay unsettled.
            l.Depreciation = std::max<std::int64_t>(0, d + l.Depreciation);
            lines.UpdateRecord();
        }
    }
    aRun.Hooks.stopProgress();
}

// Debit and credit are rounded line by line, so an entry that balanced before may be slightly off
// afterwards. The RebalanceEntries callback therefore comes after this whole pass.
void convertJournalLines(MoneyConversion& aRun)
{
    denmConvertFile<trans_detail_record_type>(
        aRun, dbGLTD, keys::GLTD::HeaderNo, QStringLiteral("Konvertuojame Operacijų registravimo žurnalų įrašus ..."),
        [&](trans_detail_record_type& l) {
            const trans_detail_record_type before = l;
            l.Bal.Debit = scaleMoneyToCents(aRun, l.Bal.Debit);
            l.Bal.Credit = scaleMoneyToCents(aRun, l.Bal.Credit);
            if (aRun.JournalLineConverted)
                aRun.JournalLineConverted(before, l);
            return true;
        },
        [](const trans_detail_record_type& l) { return QString::number(l.HeaderNo); });
}

// Asks whether invoices in other currencies should be converted to euros as if written in litas.
// Yes scales their amounts as they stand; no makes convertInvoices bring them to litas first.
QString foreignInvoicesQuestion()
{
    return QStringLiteral("Yra išrašytų sąskaitų, kuriose nurodyta valiuta ne \"LT\". Jas konvertuoti į Eurus kaip "
                          "išrašytas Litais?");
}

namespace {

// Both "LTL" and "LT" count as litas. The stored text is compared exactly, so lower case or an
// empty code counts as foreign.
bool denmForeignInvoice(const invoice_header_record_type& h)
{
    const QByteArray code = h.Currency.raw();
    return code != "LTL" && code != "LT";
}

// Every sales invoice written in another currency than litas brought to litas by the rate
// of its day; its currency becomes litas also when the rate is 1.
void denmInvoiceToLitas(MoneyConversion& aRun, RateRecords& aRates, invoice_header_record_type& h)
{
    // The code is trimmed and upper-cased only for the rate lookup. The rate is narrowed to float,
    // so one that equals 1 at that precision skips the scaling.
    const auto rate = float(homeRate(aRates, LtUpperCase(h.Currency.text().trimmed()), h.Date));
    if (rate != 1.0f) {
        const double r = rate;
        h.Tax.Amnt = scaleMoney(h.Tax.Amnt, r);
        h.DiscAmnt = scaleMoney(h.DiscAmnt, r);
        h.Amount = scaleMoney(h.Amount, r);
        h.AmountPayed = scaleMoney(h.AmountPayed, r);
        scaleExtra(h.DiscTaken, r);
        scaleExtra(h.ExtraTax, r);
        // These lines get only the day's rate; the company factor reaches them in the line pass of
        // convertInvoices, which must therefore come later. They are in another file than the
        // heads, so the head walk keeps its place.
        TVexaBtrieve& lines = aRun.File(dbINLN);
        invoice_detail_record_type probe{};
        probe.InvCode = h.InvCode;
        TKeyBuff key{};
        Record2Key(dbINLN, &probe, keys::INLN::InvCodeLineNo, key);
        std::memcpy(lines.Key(), key, sizeof key);
        lines.SetKeyNumber(keys::INLN::InvCodeLineNo);
        for (bool found = lines.FindGreaterOrEqualRecord(); found; found = lines.NextRecord()) {
            invoice_detail_record_type& l = rec<invoice_detail_record_type>(lines);
            if (l.InvCode.raw() != h.InvCode.raw())
                break;
            l.UnitSale.Price *= r;
            l.UnitSale.DiscAmnt *= r;
            l.UnitSale.Tax.Amnt *= r;
            l.UnitSale.Revenue *= r;
            l.Prch.UnitCost *= r;
            scaleExtra(l.UnitSale.DiscTaken, r);
            lines.UpdateRecord();
        }
    }
    h.Currency.setRaw("LTL");
}

}  // namespace

void convertInvoices(MoneyConversion& aRun)
{
    const QString title = QStringLiteral("Konvertuojame Sąskaitas...");
    bool toLitas = false;
    // Only a conversion from litas looks for foreign invoices, and the search stops at the first
    // one, since a single case is enough to ask.
    if (aRun.Source == QLatin1String("LTL")) {
        TVexaBtrieve& invoices = aRun.File(dbINVC);
        invoices.SetKeyNumber(keys::INVC::InvCode);
        bool any = false;
        for (bool found = invoices.FirstRecord(); found && !any; found = invoices.NextRecord())
            any = denmForeignInvoice(rec<invoice_header_record_type>(invoices));
        // True only when there is such an invoice, someone can be asked and the answer is no.
        // Without a Confirm callback the foreign amounts are scaled as if they were litas.
        toLitas = any && aRun.Confirm && !aRun.Confirm(foreignInvoicesQuestion());
    }
    // Declared outside the condition because rates may point into it until the head pass is over;
    // it is filled only when the caller gave no rates and they are needed.
    std::optional<RateFileRecords> fileRates;
    RateRecords* rates = aRun.Rates;
    if (toLitas && rates == nullptr)
        rates = &fileRates.emplace(aRun.File(dbRATE));
    denmConvertFile<invoice_header_record_type>(
        aRun, dbINVC, keys::INVC::InvCode, title,
        [&](invoice_header_record_type& h) {
            // Has to come before the scaling below, which expects litas. An amount of 1000000 at a
            // rate of 3.4528 becomes 3452800, and the factor 0.28962 then gives 1000000 again.
            if (toLitas && denmForeignInvoice(h))
                denmInvoiceToLitas(aRun, *rates, h);
            const auto scaled = [&](std::int64_t aAmount) { return scaleMoney(aAmount, aRun.Factor); };
            h.Tax.Amnt = scaled(h.Tax.Amnt);
            h.DiscAmnt = scaled(h.DiscAmnt);
            h.Amount = scaled(h.Amount);
            h.AmountPayed = scaled(h.AmountPayed);
            scaleExtra(h.DiscTaken, aRun.Factor);
            scaleExtra(h.ExtraTax, aRun.Factor);
            convertCurrency(aRun, h.Currency);
            return true;
        },
        [](const invoice_header_record_type& h) { return h.InvCode.text(); });
    // Runs after the whole head pass and covers all invoice lines, so a line already brought to
    // litas receives the company factor here exactly once.
    denmConvertFile<invoice_detail_record_type>(
        aRun, dbINLN, keys::INLN::InvCodeLineNo, title,
        [&](invoice_detail_record_type& l) {
            l.UnitSale.Price *= aRun.Factor;
            l.UnitSale.DiscAmnt *= aRun.Factor;
            l.UnitSale.Tax.Amnt *= aRun.Factor;
            l.UnitSale.Revenue *= aRun.Factor;
            l.Prch.UnitCost *= aRun.Factor;
            scaleExtra(l.UnitSale.DiscTaken, aRun.Factor);
            return true;
        },
        [](const invoice_detail_record_type& l) { return l.InvCode.text(); });
}

void convertPosts(MoneyConversion& aRun)
{
    denmConvertFile<job_record_type>(
        aRun, dbJOB, keys::JOB::Code, QStringLiteral("Konvertuojame Pareigybių duomenis"),
        [&](job_record_type& j) {
            scaleExtra(j.Extra, aRun.Factor);
            return true;
        },
        [](const job_record_type& j) { return j.Code.text(); });
}

void convertMoneyDocuments(MoneyConversion& aRun)
{
    // An empty file is left before its title and progress are shown.
    if (aRun.File(dbMPTH).RecordCount() == 0)
        return;
    denmConvertFile<mp_trans_header_record_type>(
        aRun, dbMPTH, keys::MPTH::CodeOrderType, QStringLiteral("Konvertuojame Banką ir kasą..."),
        [&](mp_trans_header_record_type& d) {
            d.Payer.Amount = scaleMoney(d.Payer.Amount, aRun.Factor);
            convertCurrency(aRun, d.Payer.Currency);
            return true;
        },
        [](const mp_trans_header_record_type& d) { return d.Code.text(); });
}

void convertPurchases(MoneyConversion& aRun)
{
    const QString title = QStringLiteral("Konvertuojame Įsigijimo sąskaitas...");
    denmConvertFile<purchase_header_record_type>(
        aRun, dbPCHD, keys::PCHD::PrchCode, title,
        [&](purchase_header_record_type& h) {
            h.Tax.Amnt = scaleMoney(h.Tax.Amnt, aRun.Factor);
            h.Amount = scaleMoney(h.Amount, aRun.Factor);
            h.AmountPayed = scaleMoney(h.AmountPayed, aRun.Factor);
            scaleExtra(h.DiscTakenIntoCost, aRun.Factor);
            scaleExtra(h.ExtraAmnt, aRun.Factor);
            scaleExtra(h.ExtraTax, aRun.Factor);
            convertCurrency(aRun, h.Currency);
            return true;
        },
        [](const purchase_header_record_type& h) { return h.PrchCode.text(); });
    denmConvertFile<purchase_detail_record_type>(
        aRun, dbPCLN, keys::PCLN::PrchCodeLineNo, title,
        [&](purchase_detail_record_type& l) {
            // Unit prices are multiplied directly and keep their fraction; the tax amounts below
            // are whole ten-thousandths and go through scaleMoney.
            l.PrchPrice *= aRun.Factor;
            l.UnitCost *= aRun.Factor;
            l.iSAF.Tax.Amnt = scaleMoney(l.iSAF.Tax.Amnt, aRun.Factor);
            l.iSAF.TaxableAmnt = scaleMoney(l.iSAF.TaxableAmnt, aRun.Factor);
            return true;
        },
        [](const purchase_detail_record_type& l) { return l.PrchCode.text(); });
}

void convertProducts(MoneyConversion& aRun)
{
    const QString title = QStringLiteral("Konvertuojame Atsargas...");
    denmConvertFile<product_header_record_type>(
        aRun, dbPDHD, keys::PDHD::ProdCodeStoreCtrlAcct, title,
        [&](product_header_record_type& p) {
            p.UnitSalePrice *= aRun.Factor;
            // Cost is indexed with the size of Sale, so the two arrays must keep the same length.
            for (std::size_t i = 0; i < std::size(p.Sale); ++i) {
                p.Sale[i] *= aRun.Factor;
                p.Cost[i] *= aRun.Factor;
            }
            // OnHand takes the factor too, so it is treated as a value and not as a quantity.
            p.OnHand *= aRun.Factor;
            p.Customs.Price = scaleMoney(p.Customs.Price, aRun.Factor);
            return true;
        },
        [](const product_header_record_type& p) { return p.ProdCode.text(); });
    denmConvertFile<product_line_record_type>(
        aRun, dbPDLN, keys::PDLN::CtrlAcctProdCodeStoreDateNo, title,
        [&](product_line_record_type& l) {
            l.Cost *= aRun.Factor;
            // SetUnitSalePrice is scaled only on lines of type 'S'; on the others it stays as
            // stored.
            if (l._type == 'S')
                l.SetUnitSalePrice *= aRun.Factor;
            return true;
        },
        [](const product_line_record_type& l) { return l.ProdCode.text(); });
}

void convertEmployees(MoneyConversion& aRun)
{
    denmConvertFile<person_record_type>(
        aRun, dbPERS, keys::PERS::PersonCode, QStringLiteral("Konvertuojame Darbuotojų korteles..."),
        [&](person_record_type& p) {
            p.Privileges = scaleMoney(p.Privileges, aRun.Factor);
            p.PrivSume = scaleMoney(p.PrivSume, aRun.Factor);
            p.PNPD = scaleMoney(p.PNPD, aRun.Factor);
            scaleExtra(p.Advance, aRun.Factor);
            // Each wage's extra follows the factor only when it is an amount, as the advance above
            // does.
            for (person_wage_record_type& w : p.Wages)
                scaleExtra(w.Extra, aRun.Factor);
            return true;
        },
        [](const person_record_type& p) { return p.PersonCode.text(); });
}

void convertWayBills(MoneyConversion& aRun)
{
    denmConvertFile<way_bill_header_record_type>(
        aRun, dbWAYB, keys::WAYB::No, QStringLiteral("Konvertuojame Gabenimo važtaraščius..."),
        [&](way_bill_header_record_type& w) {
            w.Tax.Amnt = scaleMoney(w.Tax.Amnt, aRun.Factor);
            w.Amount = scaleMoney(w.Amount, aRun.Factor);
            // The rows lie inside the way bill's own record, so this one pass converts them and a
            // single write stores both.
            for (way_bill_detail_record_type& d : w.Details)
                d.Cost = scaleMoney(d.Cost, aRun.Factor);
            convertCurrency(aRun, w.Currency);
            return true;
        },
        [](const way_bill_header_record_type& w) { return QString::number(w.No); });
}

// Heads and lines are converted in two separate passes. Sums on the heads are scaled, not added up
// again from the lines, so they can differ by a rounding remainder.
void convertPaySheets(MoneyConversion& aRun)
{
    const QString title = QStringLiteral("Konvertuojame Atlyginimų žiniaraščius   ");
    denmConvertFile<wage_payment_header_record_type>(
        aRun, dbWPHD, keys::WPHD::PeriodDate, title,
        [&](wage_payment_header_record_type& h) {
            h.Sume = scaleMoney(h.Sume, aRun.Factor);
            for (wage_tax_record_type& t : h.AddTaxes)
                t.Amnt = scaleMoney(t.Amnt, aRun.Factor);
            h.AmountToPay = scaleMoney(h.AmountToPay, aRun.Factor);
            return true;
        },
        [](const wage_payment_header_record_type& h) { return QString::number(h.PeriodDate); });
    denmConvertFile<wage_payment_line_record_type>(
        aRun, dbWPLN, keys::WPLN::PeriodDateLineNo, title,
        [&](wage_payment_line_record_type& l) {
            l.PrivSume = scaleMoney(l.PrivSume, aRun.Factor);
            l.Advance = scaleMoney(l.Advance, aRun.Factor);
            for (std::size_t i = 0; i < std::size(l.AddTaxes); ++i)
                l.AddTaxes[i] = scaleMoney(l.AddTaxes[i], aRun.Factor);
            for (wage_type& w : l.Wages)
                w.Amount = scaleMoney(w.Amount, aRun.Factor);
            for (wage_tax_record_type& t : l.Taxes)
                t.Amnt = scaleMoney(t.Amnt, aRun.Factor);
            return true;
        },
        [](const wage_payment_line_record_type& l) { return QString::number(l.PeriodDate); });
}

namespace {

// The five named payroll amounts: whole cents in six bytes, one in each entry.
void denmConvertWages(const MoneyConversion& aRun, QByteArray& aRecord)
{
    using namespace gnrl;
    for (int n = 0; n < WagesVariables; ++n) {
        const int at = WagesVariablesAt + WagesVariableSize * n + WagesVariableCentsOffset;
        // A record too short for an entry's six bytes ends the loop, so nothing past its data is
        // read or written.
        if (at + 6 > aRecord.size())
            break;
        auto* bytes = reinterpret_cast<unsigned char*>(aRecord.data() + at);
        const std::int64_t amount = Money62Money(std::span<const unsigned char, 6>(bytes, 6));
        Money2Money6(scaleMoney(amount, aRun.Factor), std::span<unsigned char, 6>(bytes, 6));
    }
}

// The target becomes the first currency, the others move down one place and the last goes.
void denmConvertCurrencies(const MoneyConversion& aRun, QByteArray& aRecord)
{
    using namespace gnrl;
    const QByteArray target = String2Kbl(aRun.Target.left(3));
    // With the target already in first place nothing moves, so repeating the step does not push
    // the last currency out of the table.
    if (target.isEmpty() || countedTextAt(aRecord, CurrencyEntryAt + CurrencyCodeOffset, 3) == target)
        return;
    const int end = CurrencyEntryAt + CurrencyEntries * CurrencyEntrySize;
    // The shift below replaces whole entries, so a shorter record is first filled with zeros up to
    // the end of the table.
    if (aRecord.size() < end)
        aRecord.resize(end, '\0');
    // Copied out before the write because the source and the destination overlap. Leaving out the
    // last entry keeps the table at its size.
    const QByteArray kept = aRecord.mid(CurrencyEntryAt, (CurrencyEntries - 1) * CurrencyEntrySize);
    aRecord.replace(CurrencyEntryAt + CurrencyEntrySize, kept.size(), kept);
    // The first place still holds the previous first currency; clearing it keeps that currency's
    // words from standing beside the new code.
    aRecord.replace(CurrencyEntryAt, CurrencyEntrySize, QByteArray(CurrencyEntrySize, '\0'));
    setCountedTextAt(aRecord, CurrencyEntryAt + CurrencyCodeOffset, 3, target);
    // Only the euro gets its unit and cent words; for another target these fields stay empty.
    if (target == "EUR") {
        setCountedTextAt(aRecord, CurrencyEntryAt + CurrencyUnitOffset, 11, "euras");
        setCountedTextAt(aRecord, CurrencyEntryAt + CurrencyCentOffset, 11, "centas");
    }
}

// The field takes four bytes, a length and three characters; a record that does not reach that far
// is left unchanged.
void denmConvertDocumentCurrency(const MoneyConversion& aRun, QByteArray& aRecord, int aAt)
{
    if (!aRun.Target.isEmpty() && aRecord.size() >= aAt + 4)
        setCountedTextAt(aRecord, aAt, 3, String2Kbl(aRun.Target.left(3)));
}

}  // namespace

// Walks the settings file record by record, converts the four kinds that hold money or a currency,
// and then reloads their global copies, so that memory matches the file. Throws when the settings
// file is not open.
void convertSettings(MoneyConversion& aRun)
{
    if (SettingsFile == nullptr)
        throw AssertionFailure(QStringLiteral("FILEDENM -> no settings file"));
    TxBtrieve& file = *SettingsFile;
    struct Loaded {
        const char* KeyWord;
        QByteArray* Global;
    };
    const Loaded loaded[] = {{"DEFAULT WAGES", &DefaultWages},
                             {"CURRENCIES", &Currencies},
                             {"DEFAULT INVOICE", &DefaultInvoice},
                             {"DEFAULT PURCHASE", &DefaultPurchase}};
    std::vector<const Loaded*> written;
    QBuffer body;
    body.open(QIODevice::ReadWrite);
    for (bool found = file.StepFirstRecord(&body); found;) {
        // A real copy of the fixed part, because the file's buffer is used again for the write and
        // for the next step.
        const QByteArray fixed(static_cast<const char*>(file.Data()), gnrl::HeaderSize);
        QByteArray keyWord = fixed.left(gnrl::VarLenAt);
        // The key word is padded with zero bytes or spaces; without trimming it would not equal
        // the names in the table.
        while (!keyWord.isEmpty() && (keyWord.endsWith('\0') || keyWord.endsWith(' ')))
            keyWord.chop(1);
        const Loaded* which = nullptr;
        for (const Loaded& l : loaded)
            if (keyWord == l.KeyWord)
                which = &l;
        if (which != nullptr) {
            // The fixed part and the body are joined because the gnrl offsets count from the start
            // of the whole record.
            QByteArray record = fixed + body.data();
            if (which->Global == &DefaultWages)
                denmConvertWages(aRun, record);
            else if (which->Global == &Currencies)
                denmConvertCurrencies(aRun, record);
            else
                denmConvertDocumentCurrency(aRun, record,
                                            which->Global == &DefaultInvoice ? gnrl::InvoiceCurrencyAt
                                                                             : gnrl::PurchaseCurrencyAt);
            // The stored body keeps its length: a grown image is cut back to it.
            QByteArray newBody = record.mid(gnrl::HeaderSize, body.data().size());
            // The fixed part goes back just as it was read; only the bytes after it come from the
            // converted image.
            std::memcpy(file.Data(), fixed.constData(), gnrl::HeaderSize);
            QBuffer out(&newBody);
            out.open(QIODevice::ReadOnly);
            file.UpdateRecord(&out);
            written.push_back(which);
        }
        // Emptied and rewound before each step, or the end of a longer body would stay behind a
        // shorter one and be written back with it.
        body.buffer().clear();
        body.seek(0);
        found = file.StepNextRecord(&body);
    }
    // Loaded after the walk: a keyed read in it would move the walk's place in the file.
    for (const Loaded* l : written)
        GetGnrl(l->KeyWord, gnrlRecordSize(l->KeyWord), *l->Global);
}

void convertStandardTransactions(MoneyConversion& aRun)
{
    denmConvertFile<trans_record_type>(
        aRun, dbTRAN, keys::TRAN::Code, QStringLiteral("Konvertuojame Standartines operacijas..."),
        [&](trans_record_type& t) {
            t.Amount = scaleMoney(t.Amount, aRun.Factor);
            return true;
        },
        [](const trans_record_type& t) { return t.Code.text(); });
}

void convertDeductionCodes(MoneyConversion& aRun)
{
    denmConvertFile<deduction_record_type>(
        aRun, dbWDED, keys::WDED::Code, QStringLiteral("Konvertuojame Atskaitymus..."),
        [&](deduction_record_type& d) {
            bool changed = false;
            // The conversion stands before the || on purpose: the other way round, the first
            // changed line would keep the later ones from being converted.
            for (wage_formula_string_type& line : d.Formulas)
                changed = convertFormulaLine(line, aRun.Factor) || changed;
            return changed;
        },
        [](const deduction_record_type& d) { return d.Code.text(); });
}

void convertPayrollExtras(MoneyConversion& aRun)
{
    denmConvertFile<extra_payment_record_type>(
        aRun, dbWEXT, keys::WEXT::Code, QStringLiteral("Konvertuojame Išmokas..."),
        [&](extra_payment_record_type& e) {
            // A stored 1 is a marker, not one ten-thousandth of a unit.
            if (e.Amount != 1)
                e.Amount = scaleMoney(e.Amount, aRun.Factor);
            return true;
        },
        [](const extra_payment_record_type& e) { return e.Code.text(); });
}

// Runs the whole conversion in its required order. An exception goes straight to the caller with
// the files before it already rewritten, so undoing them is the caller's task.
void convertCompanyFiles(MoneyConversion& aRun)
{
    convertAccounts(aRun);
    // Called once the whole chart is converted, when the old and new amounts of each account have
    // already gone to AccountConverted.
    if (aRun.AccountsConverted)
        aRun.AccountsConverted();
    convertAdvanceSheets(aRun);
    convertCustomers(aRun);
    convertDebtCards(aRun);
    convertFixedAssets(aRun);
    convertJournalLines(aRun);
    // Entries can be balanced again only when all their lines hold converted amounts; the euro
    // corrections follow, so they meet entries that have been through this step.
    if (aRun.RebalanceEntries)
        aRun.RebalanceEntries();
    if (aRun.Euro && aRun.CorrectionEntries)
        aRun.CorrectionEntries();
    convertSettings(aRun);
    convertInvoices(aRun);
    convertPosts(aRun);
    convertMoneyDocuments(aRun);
    convertAccountableCards(aRun);
    convertPurchases(aRun);
    convertProducts(aRun);
    convertEmployees(aRun);
    convertStandardTransactions(aRun);
    convertWayBills(aRun);
    convertDeductionCodes(aRun);
    convertPayrollExtras(aRun);
    convertPaySheets(aRun);
}

}  // namespace vx
