/*
 * Fills a spreadsheet template with the values of one cash order. A first pass turns the tag names
 * in the cells into codes, a second asks for the value of each coded cell and writes it. Values
 * come from a set shared by all kinds, then from the set of the order's kind; parties, amount
 * parts and the split description are worked out once and kept for the rest of the print. The
 * description of a receipt order is measured against its cell between the two passes, so the
 * passes cannot be swapped or merged.
 */
#include "cashbank/CashOrderPrint.h"

#include "cashbank/CashOrderForm.h"
#include "cashbank/MoneyDocEdits.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/Pers_Dat.h"
#include "data/SysUtils.h"
#include "ledger/PrintParty.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "sales/Inv_FormText.h"
#include "shell/TemplateFiller.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QStringList>

#include <array>
#include <cmath>
#include <map>
#include <optional>

namespace vx {

namespace {

// Receipt orders and vouchers.
const std::array<const char*, 41> kReceiptTags = {
    "NO", "DATE_STRING", "DATE", "DATE_YEAR_LAST", "DATE_MONTH_STRING", "DATE_DAY", "PAYEE.NAME",
    "PAYEE.REGISTER", "PAYER.NAME", "PAYER.REGISTER", "PERSON_NAME", "DESCRIPTION1", "DESCRIPTION2",
    "DESCRIPTION3", "AMOUNT_WHOLE", "AMOUNT_1", "AMOUNT_2", "WHOLE_WORDS1", "WHOLE_WORDS2", "ACCOUNTANT",
    "CASHIER", "CONTROL_ACCOUNT", "CODE1", "CODE2", "DATE_YEAR_FOUR_DIGIT", "WHOLE_WORDS01", "WHOLE_WORDS02",
    "DESCRIPTION01", "DESCRIPTION02", "CURRENCY", "DESCRIPTIONEW1", "DESCRIPTIONEW2", "DESCRIPTIONEW3",
    "COMPANY.MANAGER", "COMPANY.ACCOUNTANT", "COMPANY.CASHIER", "PAYEE.VAT_REGISTER", "PAYER.VAT_REGISTER",
    "NUMBER.SERIAL", "NUMBER.NO", "ON_ACCOUNT_NAME"};
// Disbursement orders.
const std::array<const char*, 26> kExpenseTags = {
    "NO", "DATE_STRING", "DATE", "DATE_YEAR_LAST", "DATE_MONTH_STRING", "DATE_DAY", "PAYEE.NAME",
    "PAYEE.REGISTER", "PAYER.NAME", "PAYER.REGISTER", "PERSON_NAME", "DESCRIPTION1", "DESCRIPTION2",
    "DESCRIPTION3", "AMOUNT_WHOLE", "WORDS", "ACCOUNTANT", "CASHIER", "CONTROL_ACCOUNT", "CODE1", "CODE2",
    "PERSON_NOTES", "AMOUNT_1", "AMOUNT_2", "WHOLE_WORDS", "CURRENCY"};

// Codes count from 1 in the order of kReceiptTags, 0 meaning no tag: NO is 1 and DESCRIPTION01 is
// 28. Inserting or moving a name in that table shifts this constant and the literal 26 and 27 in
// run().
constexpr int kDescription01 = 28;
// Pixels of one character of column width: the digit width of the default 11-point font.
constexpr double kPixelsPerCharacter = 7;

// Reads a counted text at a given offset of a raw settings record and converts it from the stored
// encoding; aLength is the field's maximum, so offset and length must belong to the same field.
QString staffName(const QByteArray& aRecord, int aAt, int aLength)
{
    return Kbl2String(countedTextAt(aRecord, aAt, aLength)).trimmed();
}

// The money picture "#########,00" for the time of a print, the company's back on every way out.
class PlainMoneyPicture {
public:
    // MoneyPicture is a global that Money2Text depends on, so the object should live just as long
    // as the one conversion that needs the plain form.
    PlainMoneyPicture() : saved_(MoneyPicture) { MoneyPicture = DefaultMoneyPicture; }
    ~PlainMoneyPicture() { MoneyPicture = saved_; }
    // Copying is barred because each copy would put the saved picture back at its own end,
    // possibly over a later change.
    PlainMoneyPicture(const PlainMoneyPicture&) = delete;
    PlainMoneyPicture& operator=(const PlainMoneyPicture&) = delete;

private:
    QString saved_;
};

// The tag set is built on the first call and shared by later prints, so the returned reference
// stays valid between them.
const TemplateTags& receiptTags()
{
    static const TemplateTags tags(kReceiptTags);
    return tags;
}

const TemplateTags& expenseTags()
{
    static const TemplateTags tags(kExpenseTags);
    return tags;
}

// One object serves one print: its cached values are not refreshed, so a second order needs a new
// object. The form, workbook and progress are held by reference and must outlive it.
class CashOrderFill {
public:
    CashOrderFill(TCashOrderForm& aForm, TemplateWorkbook& aBook, const TemplateProgress& aProgress)
        : form_(aForm), book_(aBook), progress_(aProgress), mp_(aForm.CurMpTh()),
          expense_(aForm.kind() == TCashOrderForm::Kind::Expense),
          voucher_(aForm.kind() == TCashOrderForm::Kind::Voucher)
    {
    }

    void run();

private:
    // A code has meaning only within the table of its kind: 16 is AMOUNT_1 on a receipt order but
    // WORDS on a disbursement order.
    const TemplateTags& tags() const { return expense_ ? expenseTags() : receiptTags(); }
    QString value(int n);
    QString receiptValue(const QString& aName);
    QString expenseValue(const QString& aName);
    QString commonValue(const QString& aName, bool& aFound);
    void amountParts();
    void splitDescription(int aRow, int aCol);
    QString description(int aLine) const { return mp_.Description[aLine].text(); }
    QString words(const QString& aCurrency, bool aEuro) const;

    TCashOrderForm& form_;
    TemplateWorkbook& book_;
    const TemplateProgress& progress_;
    // Refers to the form's current order rather than a copy, so values are read from it as the
    // cells are filled.
    const mp_trans_header_record_type& mp_;
    const bool expense_, voucher_;
    int R = 0, W = 0;
    // These stay empty until a tag asks for them; a template without party tags therefore causes
    // no customer lookup.
    std::optional<PrintParty> payee_, payer_;
    std::optional<std::pair<QString, QString>> amount_;   // AMOUNT_1, AMOUNT_2
    std::optional<DescriptionSplit> description_;
};

void CashOrderFill::run()
{
    // The sheet is chosen before its size is read, since R and W bound the area given to the
    // filler.
    book_.selectSheet(1);
    R = book_.rowCount();
    W = book_.columnCount();
    TemplateFiller filler(book_, tags(), R, W, TemplateFiller::Cells::TextsAndResults, progress_);
    std::optional<std::pair<int, int>> firstDescription;
    // Notes the first cell whose last tag is DESCRIPTION01. Later cells with the same tag get the
    // same split, measured for this first one.
    filler.namesToCodes([&](const TagCell& aCell) {
        if (!firstDescription && aCell.last() == kDescription01)
            firstDescription = {aCell.row, aCell.col};
    });
    // The kind has to be checked as well as the cell, for a voucher shares the receipt table but
    // prints its description lines unsplit. The split is ready before filling, so DESCRIPTION02
    // may stand in a cell ahead of DESCRIPTION01.
    if (!expense_ && !voucher_ && firstDescription)
        splitDescription(firstDescription->first, firstDescription->second);
    // Collects the voucher's cells of codes 26 and 27, WHOLE_WORDS01 and WHOLE_WORDS02, to be
    // written again with wrapping once the pass over the cells is over.
    std::vector<std::pair<std::pair<int, int>, QString>> wrapped;
    filler.fillHeader([&](const TagCell& aCell) {
        // A cell yields one value, that of its last tag.
        const int n = aCell.last();
        if (n == 0)
            return;  // "@" of an e-mail address or a tag of another form: kept as it stands
        const QString text = value(n);
        book_.writeText(aCell.row, aCell.col, text);
        if (voucher_ && (n == 26 || n == 27))
            wrapped.push_back({{aCell.row, aCell.col}, text});
    });
    // The voucher's words wrap in their cells, the rows fitted to them.
    for (const auto& [place, text] : wrapped)
        book_.writeWrappedText(place.first, place.second, text);
}

QString CashOrderFill::words(const QString& aCurrency, bool aEuro) const
{
    // A zero amount leaves the words blank instead of spelling out zero.
    if (mp_.Payer.Amount == 0)
        return {};
    QString result;
    amountInWords(Money2Text(mp_.Payer.Amount), aCurrency, aEuro, result);
    return result;
}

// Splits the amount at its decimal comma and keeps both halves for AMOUNT_1, AMOUNT_2 and WORDS. A
// text "1234,50" gives "1234" and "50"; without a comma all of it is the first half and the second
// is empty.
void CashOrderFill::amountParts()
{
    if (amount_)
        return;
    QString text;
    {
        // The inner block ends right after the conversion, so the company's picture is back before
        // any other value is formatted.
        PlainMoneyPicture plain;
        text = Money2Text(mp_.Payer.Amount);
    }
    // The sign goes before the trim, so that a blank left between number and sign is trimmed too.
    if (text.endsWith(EuroSign))
        text.chop(EuroSign.size());
    text = text.trimmed();
    const qsizetype comma = text.lastIndexOf(u',');
    amount_ = comma < 0 ? std::pair{text, QString()} : std::pair{text.left(comma), text.mid(comma + 1, 2)};
}

void CashOrderFill::splitDescription(int aRow, int aCol)
{
    const QString text = (description(0) + u' ' + description(1)).trimmed();
    // An unmerged cell and a merged one are handled alike: the widths of all columns in the area
    // add up to the room for the text.
    const CellArea area = book_.mergedArea(aRow, aCol);
    int pixels = 0;
    // Each column is rounded to whole pixels before adding: a width of 10.5 gives 73.5 and so 74
    // pixels, and two such columns give 148, not 147.
    for (int c = area.firstCol; c <= area.lastCol; ++c)
        pixels += int(std::floor(book_.columnWidth(c) * kPixelsPerCharacter + 0.5));
    const CellFont font = book_.cellFont(aRow, aCol);
    description_ = splitByWidth(text, font.name, font.size, font.bold, font.italic, pixels);
}

// aFound tells a known tag with an empty value from a name this method does not know; without it
// an order with no date would fall through to the kind's own values.
QString CashOrderFill::commonValue(const QString& aName, bool& aFound)
{
    aFound = true;
    const int32_t date = mp_.Date;
    const QString date2 = date > 0 ? IntDate2Str(date) : QString();
    const QString date4 = date > 0 ? IntDate2Str4(date) : QString();
    // Reads the customer on first use and keeps the result, so name, register and VAT code of one
    // party share a single read.
    auto party = [this](std::optional<PrintParty>& aParty, const code_type& aCode) -> const PrintParty& {
        if (!aParty)
            aParty = ReadPrintParty(form_.Btr(dbCUST), nullptr, aCode, nullptr);
        return *aParty;
    };
    if (aName == u"NO") return mp_.Code.text().trimmed();
    if (aName == u"DATE_STRING") return IntDate2LongStr4(date);
    if (aName == u"DATE") return date4;
    // Both orders print the year whole, as the other prints do.
    if (aName == u"DATE_YEAR_LAST") return date4.left(4);
    // An unset date is 0, so the month is worked out only for a positive one.
    if (aName == u"DATE_MONTH_STRING") return date > 0 ? GenitiveMonthName(IntDate2DateRaw(date).month()) : QString();
    // The day is the seventh and eighth characters of the short date; an empty date gives an empty
    // day.
    if (aName == u"DATE_DAY") return date2.mid(6, 2);
    if (aName == u"PAYEE.NAME") return party(payee_, mp_.Payee.Code).Name;
    if (aName == u"PAYEE.REGISTER") return party(payee_, mp_.Payee.Code).Register;
    if (aName == u"PAYER.NAME") return party(payer_, mp_.Payer.Code).Name;
    if (aName == u"PAYER.REGISTER") return party(payer_, mp_.Payer.Code).Register;
    if (aName == u"PERSON_NAME") return mp_.PersonName.text();
    if (aName == u"DESCRIPTION1") return description(0);
    if (aName == u"DESCRIPTION2") return description(1);
    if (aName == u"DESCRIPTION3") return description(2);
    // Uses the company's money picture, unlike AMOUNT_1 and AMOUNT_2, which come from the plain
    // one.
    if (aName == u"AMOUNT_WHOLE") return Money2Text(mp_.Payer.Amount);
    // The comma operator runs amountParts first, so amount_ is filled before it is read.
    if (aName == u"AMOUNT_1") return amountParts(), amount_->first;
    if (aName == u"AMOUNT_2") return amountParts(), amount_->second;
    if (aName == u"CONTROL_ACCOUNT") return mp_.DBAccount.text();
    if (aName == u"CODE1") return mp_.Code1.text();
    if (aName == u"CODE2") return mp_.Code2.text();
    aFound = false;
    return {};
}

QString CashOrderFill::receiptValue(const QString& aName)
{
    const QString currency = mp_.Payer.Currency.text();
    const bool euro = euroSignBooks();
    if (aName == u"WHOLE_WORDS1")
        return mp_.Payer.Amount == 0 ? QString() : PrintWordsLt(QString(), QString(), mp_.Payer.Amount);
    if (aName == u"ACCOUNTANT") return staffName(DefaultReceipt, gnrl::ReceiptAccountantAt, gnrl::StaffNameMax);
    if (aName == u"CASHIER") return staffName(DefaultReceipt, gnrl::ReceiptCashierAt, gnrl::StaffNameMax);
    if (aName == u"DATE_YEAR_FOUR_DIGIT") return mp_.Date > 0 ? IntDate2Str4(mp_.Date).left(4) : QString();
    // A voucher keeps its own currency here even in euro books, and CURRENCY below follows the
    // same rule, so words and sign agree.
    if (aName == u"WHOLE_WORDS01") return words(currency, euro && !voucher_);
    if (aName == u"DESCRIPTION01" || aName == u"DESCRIPTION02") {
        if (voucher_)
            return description(aName == u"DESCRIPTION01" ? 0 : 1);
        // A template that has DESCRIPTION02 alone thus still prints the whole description there,
        // with the first part empty.
        if (!description_)  // no cell of the first part: nothing is measured
            description_ = DescriptionSplit{{}, (description(0) + u' ' + description(1)).trimmed()};
        return aName == u"DESCRIPTION01" ? description_->first : description_->rest;
    }
    if (aName == u"CURRENCY") return euro && !voucher_ ? EuroSign : currency;
    if (aName == u"DESCRIPTIONEW1") return description(0);
    if (aName == u"DESCRIPTIONEW2") return description(1);
    if (aName == u"DESCRIPTIONEW3") return description(2);
    if (aName == u"COMPANY.MANAGER") return managerName(gnrl::ManagerAt).trimmed();
    if (aName == u"COMPANY.ACCOUNTANT") return managerName(gnrl::ChiefAccountantAt).trimmed();
    if (aName == u"COMPANY.CASHIER") return staffName(DefaultManager, gnrl::ManagerCashierAt, gnrl::ManagerNameMax);
    // Shares payee_ and payer_ with commonValue, so whichever tag comes first does the read.
    auto vat = [this](std::optional<PrintParty>& aParty, const code_type& aCode) {
        if (!aParty)
            aParty = ReadPrintParty(form_.Btr(dbCUST), nullptr, aCode, nullptr);
        return aParty->VatCode;
    };
    if (aName == u"PAYEE.VAT_REGISTER") return vat(payee_, mp_.Payee.Code);
    if (aName == u"PAYER.VAT_REGISTER") return vat(payer_, mp_.Payer.Code);
    if (aName == u"NUMBER.SERIAL" || aName == u"NUMBER.NO") {
        QString serial, no;
        SplitDocumentNumber(mp_.Code.text(), serial, no);
        return aName == u"NUMBER.SERIAL" ? serial : no;
    }
    if (aName == u"ON_ACCOUNT_NAME") return mp_.OnAcc.PersonName.text();
    return {};  // WHOLE_WORDS2, WHOLE_WORDS02
}

QString CashOrderFill::expenseValue(const QString& aName)
{
    // Despite its name this tag prints digits: the two amount halves joined again by a comma, such
    // as "1234,50".
    if (aName == u"WORDS") {
        amountParts();
        return amount_->first.isEmpty() ? QString() : amount_->first + u',' + amount_->second;
    }
    if (aName == u"ACCOUNTANT") return {};
    if (aName == u"CASHIER") return staffName(DefaultCashOrd, gnrl::CashOrdCashierAt, gnrl::StaffNameMax);
    // The notes come from the employee file through the order's person code; an employee not found
    // leaves the cell blank.
    if (aName == u"PERSON_NOTES") {
        person_record_type p{};
        return findByCode(form_.Btr(dbPERS), mp_.PersonCode.text(), 12, p) ? p.Notes.text() : QString();
    }
    if (aName == u"WHOLE_WORDS") {
        // Integer division drops the fraction, amounts being kept in ten-thousandths: 12345678
        // becomes 12340000, spelled as 1234 whole units. Anything below one unit, such as 9999,
        // becomes 0 and prints nothing.
        const int64_t units = mp_.Payer.Amount / 10000 * 10000;
        return units == 0 ? QString() : PrintWordsLt(QString(), QString(), units);
    }
    if (aName == u"CURRENCY") {
        if (euroSignBooks())
            return EuroSign;
        // Keeps the first letter and lowers the rest, "EUR" becoming "Eur"; an empty code stays
        // empty.
        const QString c = mp_.Payer.Currency.text();
        return c.left(1) + c.mid(1).toLower();
    }
    return {};
}

// The shared values are tried first, so a tag that differs by kind, such as CURRENCY or CASHIER,
// must stay out of commonValue or the kind's own version is not reached.
QString CashOrderFill::value(int n)
{
    const QString& name = tags().name(n);
    bool found = false;
    QString v = commonValue(name, found);
    if (found)
        return v;
    return expense_ ? expenseValue(name) : receiptValue(name);
}

}  // namespace

// Puts as many leading words as fit within aPixels into the first part and the others into the
// rest. If even the first word is too wide, the first part is empty and the whole text goes to the
// rest; words are not cut.
DescriptionSplit splitByWidth(const QString& aText, const QString& aFont, double aPoints, bool aBold, bool aItalic,
                              int aPixels)
{
    QFont font(aFont);
    // Qt needs a point size above zero, so a cell without one is measured at 11 points.
    font.setPointSizeF(aPoints > 0 ? aPoints : 11);
    font.setBold(aBold);
    font.setItalic(aItalic);
    // Measured at 96 dots per inch whatever the screen: the split follows the sheet, not the monitor.
    QImage device(1, 1, QImage::Format_ARGB32);
    // 3780 dots per metre is 96 per inch, as 96 / 0.0254 is about 3779.5.
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    const QFontMetricsF metrics(font, &device);
    // Empty parts are skipped, so runs of blanks shrink to one when the words are joined again.
    const QStringList words = aText.split(u' ', Qt::SkipEmptyParts);
    DescriptionSplit split;
    qsizetype taken = 0;
    for (; taken < words.size(); ++taken) {
        // The whole candidate line is measured each time, blanks included, instead of adding up
        // word widths.
        const QString longer = taken == 0 ? words[0] : split.first + u' ' + words[taken];
        if (metrics.horizontalAdvance(longer) > aPixels)
            break;
        split.first = longer;
    }
    // When every word fitted, "taken" equals the word count and the rest is empty.
    split.rest = words.mid(taken).join(u' ');
    return split;
}

void fillCashOrderTemplate(TCashOrderForm& aForm, TemplateWorkbook& aBook, const TemplateProgress& aProgress)
{
    // The filler object lives for this one statement, which keeps its references to the arguments
    // valid throughout.
    CashOrderFill(aForm, aBook, aProgress).run();
}

}  // namespace vx
