/*
 * Fills a template workbook for the social-insurance report by finding marks in its cells and
 * writing values over them. The company's values come from the loaded settings and the persons
 * from the same SamListed rows that the e-form uses. fillSamWorkbook first finds the place of each
 * numbered tag on all sheets, then writes the single values, and last puts the persons into the
 * "@11" cells of the first sheet. Since marks are recognised by cell text, a mark that is
 * overwritten can't be found again.
 */
#include "payroll/SamWorkbook.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/KBL.h"
#include "data/SysUtils.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "shell/Run.h"

#include <map>

namespace vx {

namespace {

constexpr int kPersonTag = 11;
const QString kPersonMark = QStringLiteral("@11");

// The tag number of a cell's text: "@" and two digits of 1 to 22 other than 11; 0 for none.
int tagOf(const QString& aText)
{
    // Only the first three characters count, so "@07 abc" is tag 7. "@11" gives 0 to keep the
    // person cells out of the single values, which would otherwise blank the first of them.
    if (aText.size() < 3 || aText[0] != QLatin1Char('@'))
        return 0;
    bool ok = false;
    const int t = aText.mid(1, 2).toInt(&ok);
    return ok && t >= 1 && t <= 22 && t != kPersonTag ? t : 0;
}

struct Place {
    int Sheet, Row, Col;
};

// Moves the last word to the front when the first name stands at the end: "AAA BBB CCC" becomes
// "CCC AAA BBB". A single word stays as it is.
QString workbookName(const QString& aName, bool aNameAtEnd)
{
    const QString name = aName.trimmed();
    const qsizetype blank = name.lastIndexOf(QLatin1Char(' '));
    if (!aNameAtEnd || blank < 0)
        return name;
    return name.mid(blank + 1) + QLatin1Char(' ') + name.left(blank).trimmed();
}

// Rounded to whole cents before the division, so the cell gets the rounded amount and not hidden
// further digits.
double currencyUnits(std::int64_t aMoney) { return double(centsHalfEven(aMoney)) / 100; }

}  // namespace

// Fills only what the settings hold; the dates, rates and name order in the result are left for
// the caller to set. The phone is not trimmed, since its characters are later laid into the
// picture by position.
SamWorkbookValues loadedSamWorkbookValues()
{
    using namespace gnrl;
    SamWorkbookValues v;
    v.InsurerName = Kbl2String(countedTextAt(CompanyInfo, CompanyNameAt, 40));
    v.InsurerCode = Kbl2String(CompanyInfo.mid(CompanyInsurerCodeAt, 7).split('\0').value(0));
    v.InsurerPrefix = Kbl2String(CompanyInfo.mid(CompanyInsurerCode2At, 3).split('\0').value(0));
    v.Address1 = Kbl2String(countedTextAt(CompanyInfo, CompanyAddressAt, CompanyAddressLineMax));
    v.Address2 = Kbl2String(countedTextAt(CompanyInfo, CompanyAddressAt + CompanyAddressLineSize, CompanyAddressLineMax));
    v.PhoneChars = phoneChars(CompanyInfo.mid(CompanyPhoneAt, CompanyPhoneSize));
    v.PhonePicture = phonePicture();
    return v;
}

namespace {

// Looks at year and month and not at the days: 20240401 to 20240630 is a quarter because 6 = 4 +
// 2, while an end in July is not.
bool oneQuarter(std::int32_t aFrom, std::int32_t aTo)
{
    const int year = aFrom / 10000, month = aFrom / 100 % 100, toMonth = aTo / 100 % 100;
    return year == aTo / 10000 && (month == 1 || month == 4 || month == 7 || month == 10) && toMonth == month + 2;
}

}  // namespace

std::pair<QString, QString> samPeriodWords(std::int32_t aFrom, std::int32_t aTo)
{
    if (oneQuarter(aFrom, aTo))
        return {QStringLiteral("metų"), QStringLiteral("ketvirtis")};
    return {QStringLiteral("–"), QString()};
}

std::pair<QString, QString> samPeriodTags(std::int32_t aFrom, std::int32_t aTo)
{
    const int year = aFrom / 10000, month = aFrom / 100 % 100;
    if (oneQuarter(aFrom, aTo)) {
        static const QString quarters[] = {QStringLiteral("I-ą"), QStringLiteral("II-ą"), QStringLiteral("III-ą"),
                                           QStringLiteral("IV-ą")};
        // Month 4 gives index (4 - 1) / 3 = 1, the second quarter. The same oneQuarter test
        // decides here and in samPeriodWords, so the tags and the words around them agree.
        return {QString::number(year), quarters[(month - 1) / 3]};
    }
    return {IntDate2Str4(aFrom), IntDate2Str4(aTo)};
}

void fillSamWorkbook(TemplateWorkbook& aBook, const SamWorkbookValues& aValues, const std::vector<SamListed>& aPersons,
                     const RunHooks& aHooks)
{
    // Step 1: the first cell of each tag, over the largest extent of all sheets.
    int rows = 0, cols = 0;
    // All sheets are then scanned over this common extent, which makes the step count below
    // exactly sheets * rows * cols.
    for (int s = 1; s <= aBook.sheetCount(); ++s) {
        aBook.selectSheet(s);
        rows = std::max(rows, aBook.rowCount());
        cols = std::max(cols, aBook.columnCount());
    }
    aHooks.startProgress(aBook.sheetCount() * rows * cols, QString());
    std::map<int, Place> tags;
    for (int s = 1; s <= aBook.sheetCount(); ++s) {
        aBook.selectSheet(s);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) {
                aHooks.step();
                // The first cell wins, by sheet, then row, then column; a later cell with the same
                // tag keeps its text.
                if (const int t = tagOf(aBook.cellText(r, c)); t != 0 && !tags.contains(t))
                    tags.emplace(t, Place{s, r, c});
            }
    }
    aHooks.stopProgress();

    // Step 2.
    const auto [period1, period2] = samPeriodTags(aValues.FrDate, aValues.ToDate);
    const auto [words1, words2] = samPeriodWords(aValues.FrDate, aValues.ToDate);
    QString address = aValues.Address1;
    if (address.isEmpty())
        address = aValues.Address2;
    else if (!aValues.Address2.isEmpty())
        address += QStringLiteral(", ") + aValues.Address2;
    // An insurer code with a prefix is joined by a hyphen, "12" and "345" giving "12-345". The
    // phone is padded on the left to ten characters, so a short number takes the last places of
    // the picture.
    const std::map<int, QString> values{
        {1, aValues.InsurerName},
        {2, aValues.InsurerPrefix.isEmpty() ? aValues.InsurerCode : aValues.InsurerPrefix + u'-' + aValues.InsurerCode},
        {3, address},
        {4, phoneThroughPicture(aValues.PhoneChars.rightJustified(10), aValues.PhonePicture)},
        {5, period1},
        {6, period2},
        {7, IntDate2Str4(aValues.Today)},
        {8, words1},
        {9, words2},
        {21, aValues.InsurerRate},
        {22, aValues.InsuredRate},
    };
    for (const auto& [tag, place] : tags) {
        aBook.selectSheet(place.Sheet);
        const auto value = values.find(tag);
        // A tag that is in the template but has no value here, such as 10 or 12 to 20, is blanked
        // so that the mark does not show.
        aBook.writeText(place.Row, place.Col, value == values.end() ? QString() : value->second);
    }

    // Step 3: the persons into the "@11" cells of the first sheet, row by row.
    aBook.selectSheet(1);
    const int lastRow = aBook.rowCount(), lastCol = aBook.columnCount();
    int row = 1, col = 0;
    // Goes on from where the last call stopped: row and col are kept outside, and ++col steps past
    // the cell just used. On true they point at the mark; on false they are past the last row.
    const auto nextMark = [&]() -> bool {
        for (; row <= lastRow; ++row, col = 0)
            for (++col; col <= lastCol; ++col)
                if (aBook.cellText(row, col) == kPersonMark)
                    return true;
        return false;
    };
    for (const SamListed& p : aPersons) {
        if (!nextMark())
            break;
        const _3_SD_line_record_type& r = p.Row;
        const std::int64_t payed = r.Payed, taxes = r.STaxes;
        // The other values have fixed distances from the mark, so the template's columns must keep
        // this layout. The identity cells are left untouched for a person without a card.
        aBook.writeText(row, col, workbookName(r.Name.text(), aValues.NameAtEnd));
        if (p.OnFile) {
            aBook.writeText(row, col + 2, p.PersonID.trimmed());
            aBook.writeText(row, col + 4, p.SocialID.trimmed());
        }
        aBook.writeNumber(row, col + 5, currencyUnits(payed));
        aBook.writeNumber(row, col + 7, currencyUnits(taxes));
        // No rate is written when there is no income to divide by.
        if (payed != 0)
            aBook.writeText(row, col + 8, Percent2Str(double(taxes) / double(payed)) + u'%');
    }
    // Clears the marks left over: with ten marks and seven persons the last three are blanked.
    for (int r = 1; r <= lastRow; ++r)
        for (int c = 1; c <= lastCol; ++c)
            if (aBook.cellText(r, c) == kPersonMark)
                aBook.writeText(r, c, QString());
}

}  // namespace vx
