/*
 * Fills a workbook template with one person's advance report for a period. fillAdvanceReport
 * builds a Filler, which totals the lines once, writes the single placeholders, expands up to two
 * line blocks and finally removes the income blocks when nothing was paid out. Placeholders are
 * known by number, 1 to 44, the position of their name in kPersonActNames. The name table, the
 * line placeholder list and the switches all rely on those numbers and have to change together.
 */
#include "debts/OnAccPrint.h"

#include "data/AmountWords.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "data/Vexa_Dat.h"
#include "debts/OnAccLines.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "shell/TemplateFiller.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

namespace vx {

namespace {

// Has to equal the count of names below: with fewer names the array still compiles and ends in
// null pointers.
constexpr int kPlaceholders = 44;
// These numbers are left alone by the header step and filled row by row in lineBlock; the
// constants below name the same eight.
constexpr std::array<int, 8> kLinePlaceholders{8, 9, 10, 11, 12, 13, 43, 44};
constexpr int kLineNo = 8, kLineDb = 9, kLineCr = 10, kLineAmount = 11, kLineDate = 12, kLineDocument = 13,
              kLineNotes = 43, kLineDocAndNotes = 44;
const QString kIncomeHeading = QStringLiteral("Įplaukų dokumentų sąrašas:");
// Counts the heading row itself, so a heading in row 20 takes rows 20 to 25 with it.
constexpr int kIncomeBlockRows = 6;

// Position gives the number, counted from 1: LINE.# is the eighth name and so placeholder 8. A
// name inserted in the middle would shift all later numbers away from their cases.
const std::array<const char*, kPlaceholders> kPersonActNames{
    "CURRENT.LONG_DATE_STRING",
    "CURRENT.LONG_DATE",
    "FROM.LONG_DATE_STRING",
    "FROM.LONG_DATE",
    "TO.LONG_DATE_STRING",
    "TO.LONG_DATE",
    "BEGINNING_BALANCE",
    "LINE.#",
    "LINE.DB",
    "LINE.CR",
    "LINE.AMOUNT",
    "LINE.DATE",
    "LINE.DOCUMENT",
    "PERIOD.DB",
    "PERIOD.CR",
    "ENDING_BALANCE",
    "PERSON",
    "ACCOUNTANT",
    "PERIOD.DEBIT.WORDS1",
    "PERIOD.DEBIT.WORDS2",
    "PERIOD.DEBIT.WORDS3",
    "PERIOD.CREDIT.WORDS1",
    "PERIOD.CREDIT.WORDS2",
    "PERIOD.CREDIT.WORDS3",
    "MANAGER",
    "COMPANY.NAME",
    "COMPANY.REGISTER",
    "COMPANY.ADDRESS",
    "PERIOD.WHOLE_CR",
    "PERIOD.REST_CR",
    "CURRENT.LONG_DATE_YEAR",
    "CURRENT.LONG_DATE_MONTH_STRING",
    "CURRENT.LONG_DATE_DAY",
    "DEPARTMENT",
    "POST",
    "SPRECIALITY",
    "CTRL_ACCOUNT",
    "PERIOD.WHOLE_DB",
    "PERIOD.REST_DB",
    "TO.LONG_DATE_YEAR",
    "TO.LONG_DATE_MONTH_STRING",
    "TO.LONG_DATE_DAY",
    "LINE.NOTES",
    "LINE.DOC_AND_NOTES",
};

// Built on the first call and kept until the program ends, so every caller shares one table.
const TemplateTags& advanceTags()
{
    static const TemplateTags tags(kPersonActNames, kLinePlaceholders);
    return tags;
}

// The six sums in words, whose cells get text wrapping in single().
bool isWordsPlaceholder(int n) { return n >= 19 && n <= 24; }

// The amount's whole and cents parts as the system writes it with two decimals.
std::pair<QString, QString> wholeAndCents(int64_t aAmount)
{
    // With no display rate, 1234567 becomes 12345.67 cents, is rounded to 12346 and written as
    // 123.46, giving 123 and 46.
    double cents = double(aAmount) / 100;
    // A rate of 0 means no conversion and must not reach the division.
    if (MoneyDisplayRate != 0)
        cents /= MoneyDisplayRate;
    const QString text = QString::number(std::round(cents) / 100, 'f', 2);
    const qsizetype at = std::max(text.lastIndexOf(u','), text.lastIndexOf(u'.'));
    if (at < 0)
        return {text, QString()};
    return {text.left(at), text.mid(at + 1)};
}

// Only the first letter is raised to upper case; an empty text is returned as it is.
QString inWords(const AdvanceReportValues& v, int64_t aAmount)
{
    QString text = Amount2WordsLt(v.UnitWord, v.CentWord, aAmount).trimmed();
    if (!text.isEmpty())
        text = LtUpperCase(text.left(1)) + text.mid(1);
    return text;
}

// The sums the single placeholders show.
struct PersonSums {
    int64_t Beginning = 0, Ending = 0, PaidOut = 0, Returned = 0;
    bool AnyPaidOut = false;
};

// Rounded amounts of 10000 before the period, 5000 and -3000 inside it and 2000 after it give
// Beginning 10000, PaidOut 5000, Returned 3000 and Ending 12000. Both end dates belong to the
// period. With From not after To, Ending equals Beginning plus PaidOut minus Returned.
PersonSums sumsOf(const AdvanceReportValues& v)
{
    PersonSums s;
    for (const on_account_line_record_type& l : v.Lines) {
        const int64_t a = onAccRounded(l.Amount);
        if (l.Date < v.From)
            s.Beginning += a;
        if (l.Date <= v.To)
            s.Ending += a;
        if (l.Date < v.From || l.Date > v.To)
            continue;
        if (a > 0) {
            s.PaidOut += a;
            s.AnyPaidOut = true;
        } else if (a < 0) {
            // Subtracting a negative amount keeps Returned positive, as the report shows it.
            s.Returned -= a;
        }
    }
    return s;
}

// A cell's new content.
struct Value {
    enum Kind { Text, Number, Date } kind = Text;
    QString text;
    double number = 0;
    QDate date;
};

// Holds references to the book, the values and the progress object, so all three must outlive it.
// The sums are fixed at construction, and the lines must not change afterwards.
class Filler {
public:
    Filler(TemplateWorkbook& aBook, const AdvanceReportValues& aValues, const TemplateProgress& aProgress)
        : book_(aBook), v_(aValues), progress_(aProgress), sums_(sumsOf(aValues))
    {
    }

    void run()
    {
        book_.selectSheet(1);
        R_ = book_.rowCount();
        C_ = book_.columnCount();
        // A sheet without rows or columns cannot be a template, so it is refused with the file's
        // name before anything is written.
        if (R_ <= 0 || C_ <= 0)
            throw EVexadorException(11, book_.fileName());
        TemplateFiller filler(book_, advanceTags(), R_, C_, TemplateFiller::Cells::TextsAndResults, progress_);
        // Runs first because the later steps look placeholders up by number.
        filler.namesToCodes();
        filler.fillHeader([this](const TagCell& aCell) { single(aCell); });
        // A template may have separate blocks for paid out and returned money. Each pass takes the
        // topmost row still holding a line placeholder, so the second finds the next block once
        // the first is filled; with none left it does nothing.
        for (int pass = 0; pass < 2; ++pass)
            lineBlock(filler);
        if (!sums_.AnyPaidOut)
            dropIncomeBlocks();
    }

private:
    void single(const TagCell& aCell)
    {
        const int found = aCell.last();
        if (found == 0 || advanceTags().isLine(found))
            return;  // a line placeholder waits for its block
        // The one number from last() decides the whole text of the cell.
        book_.writeText(aCell.row, aCell.col, single(found));
        if (isWordsPlaceholder(found))
            book_.setCellStyle(aCell.row, aCell.col, styleWith(book_.cellStyle(aCell.row, aCell.col), &CellStyle::wrapText, true));
    }

    QString single(int n) const
    {
        // The year and day placeholders cut these texts by position, characters 0 to 3 and 8 to 9,
        // so they depend on a year-first form such as yyyy/mm/dd.
        const QString today = IntDate2Str4(v_.Today), to = IntDate2Str4(v_.To);
        switch (n) {
        case 1: return IntDate2LongStr4(v_.Today);
        case 2: return today;
        case 3: return IntDate2LongStr4(v_.From);
        case 4: return IntDate2Str4(v_.From);
        case 5: return IntDate2LongStr4(v_.To);
        case 6: return to;
        case 7: return Money2Str(12, sums_.Beginning).trimmed();
        case 14: return Money2Text(sums_.PaidOut);
        case 15: return Money2Text(sums_.Returned);
        case 16: return Money2Str(12, sums_.Ending).trimmed();
        case 17: return v_.Person;
        case 18: return v_.Accountant;
        // All three numbers show the full wording; it is not split between them, which is why
        // their cells wrap.
        case 19:
        case 20:
        case 21: return inWords(v_, sums_.PaidOut);
        case 22:
        case 23:
        case 24: return inWords(v_, sums_.Returned);
        case 25: return v_.Manager;
        case 26: return v_.CompanyName;
        case 27: return v_.CompanyRegister;
        case 28: return v_.CompanyAddress;
        // Whole part and cents come from the same split of the same sum, so the two cells agree.
        case 29: return wholeAndCents(sums_.Returned).first;
        case 30: return wholeAndCents(sums_.Returned).second;
        case 31: return u'\'' + today.left(4);
        case 32: return GenitiveMonthName(IntDate2DateRaw(v_.Today).month());
        case 33: return today.mid(8, 2);
        case 34: return v_.Department;
        case 35: return v_.Post;
        case 36: return v_.Speciality;
        case 37: return v_.CtrlAcct;
        case 38: return wholeAndCents(sums_.PaidOut).first;
        case 39: return wholeAndCents(sums_.PaidOut).second;
        case 40: return u'\'' + to.left(4);
        case 41: return GenitiveMonthName(IntDate2DateRaw(v_.To).month());
        case 42: return to.mid(8, 2);
        default: return {};
        }
    }

    bool rowHolds(const TemplateFiller& aFiller, int r, int n) const
    {
        for (int c = 1; c <= C_; ++c)
            if (aFiller.tagText(r, c).contains(TemplateFieldName(n)))
                return true;
        return false;
    }

    // What a line shows; its document and notes as a returned block names them.
    struct LineTexts {
        const on_account_line_record_type* line;
        bool blank;  // a row of a returned block for what was not returned
        QString document, notes;
    };

    void lineBlock(TemplateFiller& aFiller)
    {
        // The first row from the top that holds a line placeholder.
        const int row = aFiller.lineBlock().first;
        if (row == 0)
            return;
        // The row's own placeholders choose its lines, and must be read before filling replaces
        // them. For amounts 50, -30 and 0 in the period, a row with both LINE.DB and LINE.CR takes
        // all three, one with only LINE.DB takes 50, one with only LINE.CR takes -30, and one with
        // neither takes none.
        const bool paidOut = rowHolds(aFiller, row, kLineDb), returned = rowHolds(aFiller, row, kLineCr);
        std::vector<LineTexts> taken;
        for (const on_account_line_record_type& l : v_.Lines) {
            if (l.Date < v_.From || l.Date > v_.To)
                continue;
            if ((paidOut && returned) || (paidOut && l.Amount > 0) || (returned && l.Amount < 0))
                taken.push_back(lineTexts(l, paidOut));
        }
        // A block without lines shows none: its placeholders go, the rows below stay.
        aFiller.fillLineBlock({row, row}, int(taken.size()),
                              [&](int k, const TagCell& aCell) { fillLine(aCell, taken[size_t(k)], k); });
    }

    static LineTexts lineTexts(const on_account_line_record_type& l, bool aPaidOutBlock)
    {
        // Rows of a returned block name only what was returned.
        LineTexts t{&l, l.Amount >= 0 && !aPaidOutBlock, {}, l.Notes.text()};
        if (!t.blank) {
            DocRef2String(l.Doc, 20, t.document);
            // A negative dbCASH line changes only the prefix: KIO 123 is shown as KPO 123.
            if (l.Doc.Db == dbCASH && l.Amount < 0 && t.document.startsWith(QStringLiteral("KIO ")))
                t.document.replace(0, 4, QStringLiteral("KPO "));
        }
        return t;
    }

    void fillLine(const TagCell& aCell, const LineTexts& aLine, int k)
    {
        const on_account_line_record_type& l = *aLine.line;
        const int64_t amount = l.Amount;
        const bool blank = aLine.blank;
        const QString& document = aLine.document;
        const QString& notes = aLine.notes;
        const int r = aCell.row, c = aCell.col;
        Value value;
        switch (aCell.last()) {
        // k counts from 0 within the block, so numbering starts at 1 again in each block.
        case kLineNo: value.text = blank ? QString() : QString::number(k + 1); break;
        case kLineDb: value.text = amount > 0 ? Money2Text(amount) : QString(); break;
        // Written as a number with the sign turned, so -30 shows as 30.00; a positive amount
        // leaves the cell empty. LINE.DB is written as text instead.
        case kLineCr:
            if (amount <= 0)
                value = Value{Value::Number, {}, -Money2Float(amount), {}};
            break;
        case kLineAmount: value.text = Money2Text(amount); break;
        case kLineDate:
            if (!blank)
                value = Value{Value::Date, {}, 0, IntDate2DateRaw(l.Date)};
            break;
        case kLineDocument: value.text = document; break;
        case kLineNotes: value.text = notes; break;
        // Trimming removes the joining space when the notes are empty.
        case kLineDocAndNotes: value.text = document.isEmpty() ? notes : (document + u' ' + notes).trimmed(); break;
        default: break;
        }
        // Numbers and dates go in as real values and need a number format to be readable; the rest
        // of the cell's style is kept.
        switch (value.kind) {
        case Value::Number:
            book_.writeNumber(r, c, value.number);
            book_.setCellStyle(r, c, styleWith(book_.cellStyle(r, c), &CellStyle::numberFormat, QStringLiteral("0.00")));
            break;
        case Value::Date:
            book_.writeDate(r, c, value.date);
            book_.setCellStyle(r, c, styleWith(book_.cellStyle(r, c), &CellStyle::numberFormat, QStringLiteral("yyyy/mm/dd")));
            break;
        case Value::Text: book_.writeText(r, c, value.text); break;
        }
    }

    // Searches the filled sheet for the heading and removes each block found with its fixed number
    // of rows.
    void dropIncomeBlocks()
    {
        std::vector<int> rows;
        for (int r = 1; r <= R_; ++r)
            for (int c = 1; c <= C_; ++c)
                if (book_.cellText(r, c).contains(kIncomeHeading)) {
                    rows.push_back(r);
                    // One hit is enough: a row listed twice would have its block deleted twice,
                    // taking the rows that moved up.
                    break;
                }
        // From the bottom, so that each heading's rows are still where the table found them.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            book_.deleteRows(*it, *it + kIncomeBlockRows - 1);
    }

    // A style like aBase with one field changed; one new style per base and change.
    template <class T>
    int styleWith(int aBase, T CellStyle::*aField, const T& aValue)
    {
        CellStyle changed = book_.style(aBase);
        // The base already has the wanted value, so no style is added to the book.
        if (changed.*aField == aValue)
            return aBase;
        changed.*aField = aValue;
        // Only the number format and wrapping enter the key, the two fields changed here. Changing
        // another field through this method needs it in the key too, or different styles would
        // share one entry.
        const QString key = QString::number(aBase) + u'|' + changed.numberFormat + u'|' + QString::number(changed.wrapText);
        auto [it, made] = styles_.try_emplace(key, 0);
        if (made)
            it->second = book_.addStyle(aBase, changed);
        return it->second;
    }

    TemplateWorkbook& book_;
    const AdvanceReportValues& v_;
    const TemplateProgress& progress_;
    const PersonSums sums_;
    int R_ = 0, C_ = 0;
    std::map<QString, int> styles_;
};

}  // namespace

// Numbers run from 1, so 8 gives LINE.#; anything outside 1 to 44 gives an empty string.
QString advancePlaceholderName(int n)
{
    return n >= 1 && n <= kPlaceholders ? QLatin1String(kPersonActNames[std::size_t(n - 1)]) : QString();
}

// Changes aBook in place; an exception from the run passes to the caller with the cells written so
// far left as they are.
void fillAdvanceReport(TemplateWorkbook& aBook, const AdvanceReportValues& aValues, const TemplateProgress& aProgress)
{
    Filler(aBook, aValues, aProgress).run();
}

}  // namespace vx
