/*
 * Finds the month and pay-out date of a pay sheet, computes its lines from the person cards,
 * checks what was typed for it and picks the persons who get a cash order. Dates travel as
 * yyyymmdd integers and a period is the last day of its month, so plain integer comparison puts
 * periods in order. New and recomputed lines both go through ComputePayLine, which keeps them
 * alike. The functions hold no state of their own, but their lookups move the position of the
 * files passed in.
 */
#include "payroll/PaySheet.h"

#include "data/DUtils.h"
#include "data/Dedu_Dat.h"
#include "data/KBL.h"
#include "data/LineRewrite.h"
#include "data/MyErrors.h"
#include "data/Pers_Dat.h"
#include "data/TaxMode.h"
#include "data/Adv_Dat.h"
#include "ledger/LedgerRun.h"
#include "payroll/PaySheetLines.h"
#include "payroll/SheetLines.h"

#include <QDate>
#include <algorithm>
#include <cstring>
#include <optional>

namespace vx {

namespace {

QDate dateOf(std::int32_t aDate) { return QDate(aDate / 10000, aDate / 100 % 100, aDate % 100); }
std::int32_t intOf(const QDate& aDate) { return aDate.year() * 10000 + aDate.month() * 100 + aDate.day(); }
std::int32_t monthEnd(const QDate& aDate) { return intOf(QDate(aDate.year(), aDate.month(), aDate.daysInMonth())); }

// Decides whether a person gets a line in a new sheet. PrivSume, AddTaxes and AddPTax are not
// looked at, so a line with nothing but those is dropped; a negative amount counts.
bool hasAmounts(const wage_payment_line_record_type& aLine)
{
    if (aLine.Advance != 0)
        return true;
    for (const wage_type& w : aLine.Wages)
        if (w.Amount != 0)
            return true;
    for (const wage_tax_record_type& t : aLine.Taxes)
        if (t.Amnt != 0)
            return true;
    return false;
}

}  // namespace

QString sheetPeriodText(std::int32_t aPeriodDate) { return IntDate2Str4(aPeriodDate).left(7); }

std::int32_t periodOfText(const QString& aText)
{
    int error = 0;
    // Only the first seven characters count, so "2024.06" and "2024.06.15" both become 20240601
    // and answer 20240630.
    const std::int32_t first = Str2IntDate(aText.trimmed().left(7) + QStringLiteral(".01"), error);
    const QDate d = error == 0 && first > 0 ? dateOf(first) : QDate();
    return d.isValid() ? monthEnd(d) : 0;
}

std::int32_t lastSheetPeriod(TBtrieve& aSheets)
{
    aSheets.SetKeyNumber(TKeyNumber{1});
    if (!aSheets.LastRecord())
        return 0;
    std::int32_t date = 0;
    std::memcpy(&date, aSheets.Data(), sizeof date);
    return date;
}

std::int32_t freeSheetPeriod(std::int32_t aPeriod, const QString& aText, std::int32_t aOldPeriod, TBtrieve& aSheets,
                             TKeyNumber aPeriodKey, TBtrieve& aOtherSheets)
{
    // An edited sheet that keeps its month must leave here, because the lookup below would find
    // the sheet itself and raise 1094.
    if (aPeriod == aOldPeriod)
        return aPeriod;
    if (findEqual(aSheets, aPeriodKey, &aPeriod, sizeof aPeriod))
        throw EVexadorException(1094, QStringLiteral("Periodas:") + aText, QString());
    for (TBtrieve* sheets : {&aSheets, &aOtherSheets})
        if (const std::int32_t last = lastSheetPeriod(*sheets); last >= aPeriod)
            throw EVexadorException(1102, aText, sheetPeriodText(last));
    return aPeriod;
}

std::int32_t newSheetPeriod(TBtrieve& aSheets, TBtrieve& aAdvanceSheets, std::int32_t aToday)
{
    std::int32_t from = aToday;
    // From a last sheet of 20240531, addDays(-30) gives 20240501 and addMonths(1) gives 20240601.
    // An advance sheet of 20240731 is greater and takes its place; one of 20240531 is not.
    if (const std::int32_t last = lastSheetPeriod(aSheets); last > 0)
        from = intOf(dateOf(last).addDays(1 - dateOf(last).day()).addMonths(1));
    if (const std::int32_t advance = lastSheetPeriod(aAdvanceSheets); advance > from)
        from = advance;
    return monthEnd(dateOf(from));
}

std::int32_t sheetPayDate(std::int32_t aPeriodDate, int aPayDay)
{
    const QDate month = dateOf(aPeriodDate);
    // The clamp keeps the date valid: day 31 in June becomes 30 and pays on 20240630. Day 10 of
    // the same sheet is 15 or less, so 20240610 moves on to 20240710.
    const int day = std::clamp(aPayDay, 1, month.daysInMonth());
    const QDate pay(month.year(), month.month(), day);
    return intOf(day <= 15 ? pay.addMonths(1) : pay);
}

std::vector<wage_payment_line_record_type> newSheetLines(TBtrieve& aPersons, const PayLineContext& aSheet)
{
    // The cards are copied before any line is computed, so the walk along the key cannot be upset
    // by reads made while computing.
    std::vector<person_record_type> persons;
    aPersons.SetKeyNumber(keys::PERS::PersonCode);
    for (bool found = aPersons.FirstRecord(); found; found = aPersons.NextRecord())
        persons.push_back(*static_cast<const person_record_type*>(aPersons.Data()));
    std::vector<wage_payment_line_record_type> lines;
    for (const person_record_type& p : persons) {
        wage_payment_line_record_type l{};
        ComputePayLine(p, aSheet, l);
        if (!hasAmounts(l))
            continue;
        // Taken before the push, so the numbers run 0, 1, 2 without gaps for the persons left out.
        l.LineNo = std::uint16_t(lines.size());
        lines.push_back(l);
    }
    return lines;
}

wage_payment_line_record_type recomputedLine(const wage_payment_line_record_type& aLine, TBtrieve& aPersons,
                                             const PayLineContext& aSheet)
{
    return recomputedFromCard(aLine, aPersons, aSheet.PeriodDate, [&](const person_record_type& aPerson) {
        // Starts from an empty line, so no old amount survives when the card no longer yields it.
        wage_payment_line_record_type l{};
        ComputePayLine(aPerson, aSheet, l);
        return l;
    });
}

std::int32_t checkedSheetPeriod(const QString& aText, std::int32_t aOldPeriod, TBtrieve& aSheets,
                                TBtrieve& aAdvanceSheets)
{
    const QString text = aText.trimmed();
    if (text.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Periodas"));
    const std::int32_t period = periodOfText(text);
    if (period == 0)
        throw EVexadorException(1037, text, Kbl2String(dateSettings().datePicture));
    return freeSheetPeriod(period, text, aOldPeriod, aSheets, keys::WPHD::PeriodDate, aAdvanceSheets);
}

code_type checkedEmployerTax(const QString& aText, TBtrieve& aDeductions)
{
    code_type code{};
    const QString text = aText.trimmed();
    code.setText(text);
    if (code.isEmpty())
        return code;
    if (!findEqual(aDeductions, keys::WDED::Code, code.Chars, sizeof code.Chars))
        throw EVexadorException(1052, QStringLiteral("Atskaitymo"), text);
    if (static_cast<const deduction_record_type*>(aDeductions.Data())->Mode != tmxADDED)
        throw EVexadorException(1122, QLatin1Char('"') + text + QLatin1Char('"'), QStringLiteral("Papildomai"));
    return code;
}

void saveSheetLines(TBtrieve& aLines, std::int32_t aPeriodDate, std::vector<wage_payment_line_record_type>& aSheet)
{
    saveSheetLinesOf(aLines, keys::WPLN::PeriodDateLineNo, aPeriodDate, aSheet);
}

int wageCashOrders(const std::vector<wage_payment_line_record_type>& aLines, TBtrieve& aPersons,
                   const std::function<bool(const wage_payment_line_record_type&, const person_record_type*,
                                            std::int64_t)>& aOrder)
{
    int made = 0;
    for (const wage_payment_line_record_type& l : aLines) {
        const std::int64_t pay = NetToPay(l);
        if (pay <= 0)
            continue;
        const person_code_type code = l.PersonCode;
        // Copied out of the file's buffer, so the pointer given to aOrder stays good during the
        // call even if aOrder reads the person file.
        std::optional<person_record_type> person;
        if (findEqual(aPersons, keys::PERS::PersonCode, code.Chars, sizeof code.Chars))
            person = *static_cast<const person_record_type*>(aPersons.Data());
        if (person && !person->BankCode.isEmpty())
            continue;  // paid by bank
        // A refused order is not counted, and the lines after it are not tried.
        if (!aOrder(l, person ? &*person : nullptr, pay))
            break;
        ++made;
    }
    return made;
}

void deleteSheetLines(TBtrieve& aLines, const std::vector<wage_payment_line_record_type>& aSheet)
{
    deleteSheetLinesOf(aLines, aSheet);
}

}  // namespace vx
