/*
 * Works out advance sheets from person cards and pay codes, and lays their lines out as
 * fixed-width text. A new sheet runs from the month to the period date and then to one computed
 * line per person; a stored line goes through the same computation again, so both follow one rule.
 * Reading, saving and deleting lines is left to the helpers shared with other sheets. Dates travel
 * as integers of the form year, month, day, and the tables passed in are moved by the searches.
 */
#include "payroll/Advance.h"

#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Pers_Dat.h"
#include "data/Vexa_Dat.h"
#include "data/Wage_Dat.h"
#include "data/Wage_Utl.h"
#include "ledger/LedgerRun.h"
#include "payroll/PayGlProposal.h"
#include "payroll/PaySheet.h"
#include "payroll/SheetLines.h"

#include <QDate>
#include <algorithm>
#include <cstring>

namespace vx {

namespace {

// 20240315 splits into 2024, 3 and 15; advanceIntOf puts the same parts together again.
QDate advanceDateOf(std::int32_t aDate) { return QDate(aDate / 10000, aDate / 100 % 100, aDate % 100); }
std::int32_t advanceIntOf(const QDate& aDate) { return aDate.year() * 10000 + aDate.month() * 100 + aDate.day(); }

QString advanceCentred(const QString& aText, int aWidth)
{
    // An odd space goes to the right: 8 characters in a width of 11 get 1 blank before and 2
    // after. Text wider than aWidth keeps its full length.
    const int left = std::max(0, (aWidth - int(aText.size())) / 2);
    return (QString(left, u' ') + aText).leftJustified(aWidth);
}

}  // namespace

advance_line_record_type computeAdvanceLine(const person_record_type& aPerson, TBtrieve& aPayCodes,
                                            std::int32_t aPeriodDate)
{
    advance_line_record_type l{};
    l.PeriodDate = aPeriodDate;
    l.PersonCode = aPerson.PersonCode;
    l.ControlAcct = aPerson.ControlAcct;
    l.Dept = aPerson.Dept;
    l.Name = aPerson.Name;
    const new_extra_payment_type spec = aPerson.Advance;
    // A fixed amount returns before the wage entries are looked at, so it needs no pay codes.
    if (spec._Type == wpAMOUNT) {
        l.Amount = spec.Amount;
        return l;
    }
    std::int64_t wages = 0;
    for (int k = 0; k < 8; ++k) {
        const person_wage_record_type entry = aPerson.Wages[k];
        // The search moves aPayCodes to the code's record, which the next lines read; an empty or
        // unknown code adds nothing to the sum.
        if (entry.Code.isEmpty() || !findEqual(aPayCodes, keys::WEXT::Code, entry.Code.Chars, sizeof entry.Code.Chars))
            continue;
        const extra_payment_record_type code = *static_cast<const extra_payment_record_type*>(aPayCodes.Data());
        wages += ApplyPaySpec('+', entry.Extra, code.Amount);
    }
    // Percent is a fraction, so wages of 1000.00 at 0.30 give 300.00, while a factor of 2 gives
    // 2000.00. A card with another type of specification keeps the amount 0, and newAdvanceLines
    // then leaves the person out.
    if (spec._Type == wpPERCENT)
        l.Amount = moneyFromDouble(double(wages) * double(spec.Percent));
    else if (spec._Type == wpTIMES)
        l.Amount = moneyFromDouble(double(wages) * double(spec.Times));
    return l;
}

std::int32_t newAdvanceMonth(TBtrieve& aAdvanceSheets, std::int32_t aToday)
{
    QDate from = advanceDateOf(aToday);
    // After a last sheet of 20240115 the new month is answered as 20240201, whatever aToday is;
    // aToday counts only while there is no sheet.
    if (const std::int32_t last = lastSheetPeriod(aAdvanceSheets); last > 0)
        from = advanceDateOf(last).addMonths(1);
    return advanceIntOf(QDate(from.year(), from.month(), 1));
}

std::int32_t advancePeriodDate(std::int32_t aMonth, std::int32_t aPayDate)
{
    const QDate month = advanceDateOf(aMonth);
    const QDate pay = aPayDate > 0 ? advanceDateOf(aPayDate) : QDate();
    // Pay day 31 in February 2024 becomes 29. A missing or invalid pay date gives the month's last
    // day, which checkedAdvancePeriod refuses at the save.
    const int day = pay.isValid() ? std::min(pay.day(), month.daysInMonth()) : month.daysInMonth();
    return advanceIntOf(QDate(month.year(), month.month(), day));
}

std::vector<advance_line_record_type> newAdvanceLines(TBtrieve& aPersons, TBtrieve& aPayCodes,
                                                      std::int32_t aPeriodDate)
{
    std::vector<person_record_type> persons;
    aPersons.SetKeyNumber(keys::PERS::PersonCode);
    for (bool found = aPersons.FirstRecord(); found; found = aPersons.NextRecord())
        persons.push_back(*static_cast<const person_record_type*>(aPersons.Data()));
    std::vector<advance_line_record_type> lines;
    for (const person_record_type& p : persons) {
        advance_line_record_type l = computeAdvanceLine(p, aPayCodes, aPeriodDate);
        if (l.Amount == 0)
            continue;
        // The number is taken before the line is added and counts only kept lines: if the second
        // of three persons has no advance, the others get 0 and 1.
        l.LineNo = std::uint16_t(lines.size());
        lines.push_back(l);
    }
    return lines;
}

advance_line_record_type recomputedAdvanceLine(const advance_line_record_type& aLine, TBtrieve& aPersons,
                                               TBtrieve& aPayCodes, std::int32_t aPeriodDate)
{
    // The amount comes from the rule that made the line at first, so a changed card or pay code
    // shows up in it.
    return recomputedFromCard(aLine, aPersons, aPeriodDate, [&](const person_record_type& aPerson) {
        return computeAdvanceLine(aPerson, aPayCodes, aPeriodDate);
    });
}

std::int32_t checkedAdvancePeriod(const QString& aText, std::int32_t aPayDate, std::int32_t aOldPeriod,
                                  TBtrieve& aAdvanceSheets, TBtrieve& aPaySheets)
{
    const QString text = aText.trimmed();
    if (text.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Periodas"));
    const std::int32_t monthEnd = periodOfText(text);
    if (monthEnd == 0)
        throw EVexadorException(1037, text, Kbl2String(dateSettings().datePicture));
    const QDate end = advanceDateOf(monthEnd);
    const std::int32_t period = advancePeriodDate(monthEnd, aPayDate);
    // Pay day 31 in March 2024 gives 20240331, the month's end, and is refused; the message names
    // 20240301 to 20240330 as the range allowed. A sheet without a pay date ends here too.
    if (period == monthEnd)
        throw EVexadorException(1017, IntDate2Str4(period), IntDate2Str4(advanceIntOf(QDate(end.year(), end.month(), 1))),
                                IntDate2Str4(advanceIntOf(end.addDays(-1))));
    return freeSheetPeriod(period, text, aOldPeriod, aAdvanceSheets, keys::AVHD::PeriodDate, aPaySheets);
}

std::vector<advance_line_record_type> readAdvanceLines(TBtrieve& aLines, std::int32_t aPeriodDate)
{
    return readSheetLines<advance_line_record_type>(aLines, keys::AVLN::PeriodDateLineNo, aPeriodDate);
}

void saveAdvanceLines(TBtrieve& aLines, std::int32_t aPeriodDate, std::vector<advance_line_record_type>& aSheet)
{
    saveSheetLinesOf(aLines, keys::AVLN::PeriodDateLineNo, aPeriodDate, aSheet);
}

void deleteAdvanceLines(TBtrieve& aLines, const std::vector<advance_line_record_type>& aSheet)
{
    deleteSheetLinesOf(aLines, aSheet);
}

AdvanceListText advanceListText(const std::vector<advance_line_record_type>& aLines)
{
    AdvanceListText t;
    if (aLines.empty()) {
        // With no lines to measure, the columns take fixed widths of 26 and 10, and the blanks of
        // the total row below must match them.
        t.Header = QStringLiteral("   | Pavardė, vardas          | Išmokėti |");
        t.Total = QStringLiteral("   |") + QString(26, u' ') + QStringLiteral("|") + QString(10, u' ') +
                  QStringLiteral("|");
        return t;
    }
    const QString nameCaption = QStringLiteral("Pavardė, vardas");
    const QString amountCaption = QStringLiteral("Išmokėti");
    int name = 0;
    int amount = 0;
    for (const advance_line_record_type& l : aLines) {
        name = std::max(name, int(l.Name.text().size()));
        amount = std::max(amount, int(Money2Text(l.Amount).size()));
    }
    const QString total = Money2Text(advanceSheetTotal(aLines));
    // The total is measured with the amounts because it can be the widest text; the extra 1 keeps
    // a blank before the widest figure.
    amount = std::max({amount, int(total.size()), int(amountCaption.size())}) + 1;
    name = std::max(name, int(nameCaption.size()));
    t.Header = advanceCentred(QStringLiteral("Nr"), 3) + u'|' + advanceCentred(nameCaption, name) + u'|' +
               advanceCentred(amountCaption, amount) + u'|';
    for (std::size_t i = 0; i < aLines.size(); ++i)
        t.Rows << QString::number(i + 1).rightJustified(3) + u'|' + aLines[i].Name.text().leftJustified(name) + u'|' +
                      Money2Text(aLines[i].Amount).rightJustified(amount) + u'|';
    t.Total = QStringLiteral("   |") + QString(name, u' ') + u'|' + total.rightJustified(amount) + u'|';
    return t;
}

bool paidInCash(const advance_line_record_type& aLine, TBtrieve& aPersons)
{
    const person_code_type code = aLine.PersonCode;
    // The blank code is tested first, so no search is made for it. A person who is found stays the
    // current record of aPersons, which is read next.
    if (code.text().trimmed().isEmpty() || !findEqual(aPersons, keys::PERS::PersonCode, code.Chars, sizeof code.Chars))
        return true;
    const auto& p = *static_cast<const person_record_type*>(aPersons.Data());
    // A transfer needs both the bank code and the account, so one of them blank is enough for
    // cash.
    return p.BankCode.text().trimmed().isEmpty() || p.BankAccount.text().trimmed().isEmpty();
}

}  // namespace vx
