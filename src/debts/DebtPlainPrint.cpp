/*
 * Builds a card's plain print as text rows and, separately, works out the balance of the
 * customer's other cards, which the print receives ready in its input. The print copies the form's
 * lines up to the end date, normalises and perhaps thins the copies, and sums them into opening
 * balance and turnover. Only then does it write the list part, taking the text of the lines from
 * the form's own rows.
 */
#include "debts/DebtPlainPrint.h"

#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dsc.h"
#include "debts/DebtSides.h"
#include "debts/DrCrCard.h"
#include "debts/DrCrLines.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace vx {

const std::array<QString, 4> DebtListHeadings = {
    QString(111, u'-'),
    QStringLiteral(
        "|  Data  | Dokumento Nr.      | DB ---- grąžinta ---- CR| Diskontai  | Terminas, sąlygos                       |"),
    QString(111, u'-'),
    QStringLiteral(
        "|  Data  | Dokumento Nr.      | CR ---- grąžinta ---- DB| Diskontai  | Terminas, sąlygos                       |"),
};

namespace {

// DCHD and CUST items of the print.
enum : uint8_t { dcCtrlAcct = 2, dcCode = 3, dcBalance = 4 };
enum : uint8_t { custName = 2, custPhone = 9, custFax = 10 };

// Items are numbered from 1. The name begins with its length byte, capped here at the room behind
// it so that the read stays inside the field; without a description the caption is empty.
QString caption(TVexaBtrieve& aFile, uint8_t aItem)
{
    if (!aFile.DDDPtr || aItem == 0 || aItem > data_items_max)
        return {};
    const data_item_type& item = aFile.DDDPtr->Items[aItem - 1];
    const int n = std::min<int>(item.Name[0], int(sizeof item.Name) - 1);
    return RemoveTildes(Kbl2String(QByteArray(reinterpret_cast<const char*>(item.Name + 1), n)));
}

QString label(TVexaBtrieve& aFile, uint8_t aItem) { return PadRight(caption(aFile, aItem) + QStringLiteral(": "), 9); }

QString plainFieldText(TVexaBtrieve& aFile, const void* aRecord, uint8_t aItem)
{
    QString t;
    Data2String(aFile, aRecord, aItem, t);
    return t;
}

void customerRows(TVexaBtrieve& aCust, const code_type& aCode, QStringList& aRows)
{
    customer_record_type c{};
    TKeyBuff key{};
    std::memcpy(key, aCode.Chars, sizeof aCode.Chars);
    int32_t ref = 0;
    aCust.FindRecord(keys::CUST::Code, key, ref, &c);
    if (!aCust.IsamOK)
        return;
    aRows << label(aCust, custName) + plainFieldText(aCust, &c, custName);
    aRows << c.Location.Address[0].text();
    QStringList more;
    for (int i = 1; i < 3; ++i)
        if (const QString a = c.Location.Address[i].text(); !a.trimmed().isEmpty())
            more << a;
    if (const QString joined = more.join(QStringLiteral(", ")); !joined.isEmpty())
        aRows << PadLeft(joined, 10);
    const QString phone = plainFieldText(aCust, &c, custPhone).trimmed();
    const QString fax = plainFieldText(aCust, &c, custFax).trimmed();
    QString row;
    if (!phone.isEmpty())
        row = label(aCust, custPhone) + phone;
    if (!fax.isEmpty())
        row += (row.isEmpty() ? QString() : QStringLiteral(",  ")) + caption(aCust, custFax) + QStringLiteral(": ") + fax;
    if (!row.isEmpty())
        aRows << row;
}

}  // namespace

QStringList debtPlainPrint(const DebtPlainPrintInput& in)
{
    const DebtPrintOptions& o = in.Options;
    int width = 0;
    for (const QString& r : in.CardRows)
        width = std::max(width, int(r.size()));
    QStringList rows;
    rows << QString(width, u'-');
    rows << label(in.Dchd, dcCode) + plainFieldText(in.Dchd, &in.Card, dcCode) + QStringLiteral(", ") +
                caption(in.Dchd, dcCtrlAcct) + QStringLiteral(": ") + plainFieldText(in.Dchd, &in.Card, dcCtrlAcct);
    customerRows(in.Cust, in.Card.Code, rows);

    // The card's own lines as a print takes them; a line of kind 'C' is on the card's side.
    TDrCrLineCollection lines(1, in.CardLines.cryFlag, 1);
    // Set before the inserts, so that lines equal in sort order are kept. The lines are copies
    // because the steps below rewrite amounts and kinds, while the form still holds the originals.
    lines.Duplicates = true;
    for (const drcr_line_class_type* item : in.CardLines)
        if (item->Line.Date <= o.To)
            static_cast<void>(lines.Insert(std::make_unique<drcr_line_class_type>(item->Line)));
    const char own = in.dcGroup;
    for (drcr_line_class_type* item : lines)
        normalisePrintLine(item->Line, [own](const code_type&) { return own; });
    // Runs before the sums, so settled lines count neither in the opening balance nor in the
    // turnover: on side 'T' a debt of 100 and a later payment of 100 both go.
    if (o.UnpaidOnly)
        unpaidOnlyPass(lines, own);

    int64_t opening = 0;
    new_balance_record_type end{};
    for (const drcr_line_class_type* item : lines) {
        const drcr_line_record_type& l = item->Line;
        const int64_t c = roundedToCents(l.CR);
        // The net plus the credit gives the debit with the discounts folded in, so d - c is the
        // line's rounded net.
        const int64_t d = roundedToCents(drcrLineNet(l)) + c;
        if (l.Date < o.From) {
            opening += d - c;
            continue;
        }
        // A negative amount turns over on the other side as a positive one: d of -30 adds 30 to
        // Credit. Debit minus Credit still grows by d - c.
        if (d > 0)
            end.Debit += d;
        else
            end.Credit -= d;
        if (l.CR > 0)
            end.Credit += c;
        else
            end.Debit -= c;
    }
    rows << label(in.Dchd, dcBalance) + Money2Str(12, opening);
    rows << DebtListHeadings[0] << DebtListHeadings[isDebitSide(own) ? 1 : 3] << DebtListHeadings[2];
    for (const drcr_line_class_type* item : lines) {
        if (item->Line.Date < o.From)
            continue;
        // A copy may stand at another position than its original, so the form's line is sought by
        // its No and its index then picks the row.
        for (int32_t i = 0; i < in.CardLines.Count() && i < in.CardRows.size(); ++i)
            if (in.CardLines.At(i)->Line.No == item->Line.No) {
                rows << in.CardRows[i];
                break;
            }
    }
    rows << DebtListHeadings[2];
    const int64_t period = end.Debit - end.Credit;
    // The turnover is left out where the balances already tell it: an opening of 0 and a debit of
    // 100 alone close at 100.
    if ((end.Debit != 0 && end.Credit != 0) || (opening != 0 && period != 0)) {
        const QString debit = Money2Str(12, end.Debit).trimmed(), credit = Money2Str(12, end.Credit).trimmed();
        const bool debitFirst = own == 'l' && byteAt(DefaultCredit, gnrl::DebitLeftAt) == 'T';
        rows << QString(31, u' ') + (debitFirst ? PadRight(debit, 13) + credit : PadRight(credit, 13) + debit);
    }
    QString closing = label(in.Dchd, dcBalance) + Money2Str(12, opening + period);
    if (in.OtherCards != 0)
        closing += QStringLiteral(" vs. ") + Money2Str(12, in.OtherCards);
    rows << closing;
    rows << QString(width, u'-');
    return rows;
}

int64_t OtherCardsBalanceAt(int32_t aDate, const drcr_header_record_type& aCard, TxBtrieve& aDchd,
                            TxBtrieve& aAcct, TxBtrieve& aDcln)
{
    const DrCrCardKey card = cardKeyOf(aCard);
    const char side = counterSideOf(aAcct, card);
    // Without a side there is nothing to sign the other cards against, so the result is 0.
    if (side == 0)
        return 0;
    std::vector<DrCrCardKey> others;
    drcr_header_record_type other{};
    TKeyBuff key{};
    // Only the code is filled in and the rest of the key stays zero, so the walk starts at the
    // customer's first card; it ends when the code changes.
    std::memcpy(key, aCard.Code.Chars, sizeof aCard.Code.Chars);
    int32_t ref = 0;
    for (aDchd.SearchRecord(keys::DCHD::CodeCtrlAcctType, key, ref, &other);
         aDchd.IsamOK && vx::sameBytes(other.Code, aCard.Code);
         aDchd.xNextRecord(keys::DCHD::CodeCtrlAcctType, key, ref, &other))
        if (other._Type != aCard._Type || !vx::sameBytes(other.CtrlAcct, aCard.CtrlAcct))
            others.push_back(cardKeyOf(other));
    int64_t sum = 0;
    for (const DrCrCardKey& o : others) {
        const int sign = otherCardSign(aAcct, o, side);
        if (sign == 0)
            continue;
        TDrCrLineCollection lines(1, false, 1);
        const DrCrLoadResult read = loadCardLines(aDcln, o, lines, aDcln.RecordCount());
        // A partly read card would give a wrong balance, so it raises an error instead.
        if (read.Truncated)
            throw EDrCrLineCount(Kbl2String(aDcln.Name()), read.FileRecords);
        // Each line is rounded to cents before it is added, as the print does with its own lines.
        int64_t s = 0;
        for (const drcr_line_class_type* item : lines)
            if (item->Line.Date <= aDate)
                s += drcrLineRoundedNet(item->Line);
        sum += sign * s;
    }
    return sum;
}

}  // namespace vx
