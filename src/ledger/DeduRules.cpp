/*
 * Keeps the rules of a deduction card: the stored letters behind its choices, the trial evaluation
 * of its formula lines, the match between line A1 and the VAT classifier's rate, and the
 * renumbering of references when lines move. TDeduCodes ties them together: values() turns a
 * record into what the card shows, and read() checks the card and fills the record only once every
 * check has passed. Refusals are raised as EVexadorException, and callbacks announce the field or
 * row beforehand so the caller knows where it stood. The trial evaluation uses the parser's
 * formula cells, which must be cleared and loaded before a line is evaluated.
 */
#include "ledger/DeduRules.h"

#include "data/Acct_Dat.h"
#include "data/KBL.h"
#include "data/MCParser.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "data/TxBtrieve.h"
#include "data/Utils.h"
#include "data/lBtrieve.h"
#include "ledger/CardRecords.h"
#include "ledger/VatCodes.h"

#include <algorithm>
#include <cstring>

namespace vx {

namespace {

struct Choice {
    char Letter;
    const char16_t* Caption;
};
// The position is the index the card works with, the letter is what the record stores. Letters are
// case-sensitive, and changing one would leave stored records without a matching choice.
constexpr Choice kModes[DeduModeCount] = {
    {'s', u"Nuo sumos"},  {'A', u"Atskirai"},           {'P', u"Papildomai"},
    {'T', u"Tame tarpe"}, {'r', u"T.t. trečios šalies"}, {char(0xE1), u"Nuo į rankas"},
};
constexpr Choice kTaxTypes[DeduTaxTypeCount] = {{'P', u"PVM"}, {'l', u"PM"}, {'O', u"Kitas"}};

template <std::size_t N>
int indexOf(const Choice (&aTable)[N], char aLetter)
{
    for (std::size_t i = 0; i < N; ++i)
        if (aTable[i].Letter == aLetter)
            return int(i);
    return -1;
}

template <class R>
const R& readRec(TBtrieve& aFile)
{
    return *static_cast<const R*>(aFile.Data());
}

QByteArray replaced(QByteArray aText, const QByteArray& aFrom, const QByteArray& aTo)
{
    return aText.replace(aFrom, aTo);
}

// Writes the length byte and the characters of a line, keeping the rest of its slot.
void putLine(wage_formula_string_type& aLine, const QByteArray& aText, int aMax)
{
    // The limit counts bytes after conversion; longer text is cut without an error. It must not
    // exceed 255, the most the length byte can hold.
    const int n = std::min<int>(int(aText.size()), aMax);
    aLine.Length = uint8_t(n);
    std::memcpy(aLine.Chars, aText.constData(), size_t(n));
}

// The classifier's entry of aGroup; none for an empty group or one the classifier lacks.
const isaf_vat_code_type* classifierEntry(const QString& aGroup)
{
    // The classifier's numbering starts at 1 and 0 means not found, hence the step back by one for
    // the array.
    const int index = aGroup.isEmpty() ? 0 : iSafVatCodeIndex(aGroup);
    return index == 0 ? nullptr : &iSafVatCodeList[index - 1];
}

}  // namespace

QString deduModeCaption(int aIndex)
{
    return aIndex >= 0 && aIndex < DeduModeCount ? QString::fromUtf16(kModes[aIndex].Caption) : QString();
}
char deduModeLetter(int aIndex) { return aIndex >= 0 && aIndex < DeduModeCount ? kModes[aIndex].Letter : 0; }
int deduModeIndex(char aLetter) { return indexOf(kModes, aLetter); }

QString deduTaxTypeCaption(int aIndex)
{
    return aIndex >= 0 && aIndex < DeduTaxTypeCount ? QString::fromUtf16(kTaxTypes[aIndex].Caption) : QString();
}
char deduTaxTypeLetter(int aIndex)
{
    return aIndex >= 0 && aIndex < DeduTaxTypeCount ? kTaxTypes[aIndex].Letter : 0;
}
// An unset type makes the round trip: index -1 is stored as a zero byte, and a zero byte reads
// back as -1.
int deduTaxTypeIndex(char aLetter) { return aLetter == 0 ? -1 : indexOf(kTaxTypes, aLetter); }

// Tries each line against test values and raises the parser's error for the first one that fails.
// Results are discarded and not carried into the following lines, so this proves that a line can
// be evaluated, not what it yields.
void checkDeduFormulas(const QStringList& aRows, const DeductionVariables& aVariables,
                       const std::function<void(int)>& aAtRow)
{
    FormulaCellsScope cells;
    ClearFormulaCells();
    // The test values i * i + 1 (1, 2, 5, 10 and so on) are all different and never zero, so
    // dividing by a line or by the difference of two lines does not fail in the trial.
    for (int i = 0; i <= DeduLineCount; ++i)
        SetFormulaCell(1, i, double(i * i + 1));
    // A variable's cell follows its place in the list, so an unnamed one leaves a gap instead of
    // shifting the rest. Cents become units: 1250 gives 12.5.
    for (int n = 0; n < int(aVariables.size()); ++n)
        if (!aVariables[size_t(n)].Name.isEmpty())
            SetFormulaCell(2, n + 1, double(aVariables[size_t(n)].Cents) / 100);
    SetFormulaCell(3, 0, 0);
    for (int row = 1; row <= DeduLineCount && row <= aRows.size(); ++row) {
        // Called before the row is examined, so that after an exception the caller still stands on
        // the refused row.
        if (aAtRow)
            aAtRow(row);
        QByteArray line = String2Kbl(aRows[row - 1].trimmed());
        if (line.isEmpty())
            continue;
        // Variables are bound while their names stand as typed; a name containing MIN would no
        // longer match once the replacement below had run.
        line = bindDeductionVariables(line, aVariables);
        line = replaced(replaced(line, "MIN", "C0"), "PNPD", "D0");
        const FormulaResult r = evaluateFormula(line);
        if (r.errorCode != 0) {
            // Puts the two words back for the message; the variables stay in their bound form.
            const QString shown = Kbl2String(line).replace(QStringLiteral("D0"), QStringLiteral("PNPD"))
                                      .replace(QStringLiteral("C0"), QStringLiteral("MIN"));
            throw EVexadorException(r.errorCode, shown, QString(), QString(), r.errorNumber);
        }
    }
}

// A rate of 21 gives "A0*21%".
QString VatRateFormula(double aRate) { return QStringLiteral("A0*%1%").arg(aRate); }

// Negative rates in the classifier are markers, not percentages, and give no formula; a rate of 0
// does give one, "A0*0%".
QString VatLine1Form(const QString& aGroup)
{
    const isaf_vat_code_type* entry = classifierEntry(aGroup);
    return entry && entry->Rate >= 0 ? VatRateFormula(entry->Rate) : QString();
}

// A group outside the classifier passes unchecked. An entry marked -99 is refused whatever the
// line says, one marked -1 demands an empty line A1, and for the rest the line's rate must equal
// the entry's.
void checkVatClassifier(const QString& aGroup, const QString& aLine1)
{
    const isaf_vat_code_type* entry = classifierEntry(aGroup);
    if (!entry)
        return;
    if (entry->Rate == -99)
        throw EVexadorException(1051, QStringLiteral(" (nenaudojamas) "), aGroup);
    if (entry->Rate == -1) {
        if (!aLine1.trimmed().isEmpty())
            throw EVexadorException(1143, aGroup, QStringLiteral("formulė"));
        return;
    }
    // The pointer difference plus one restores the classifier's own numbering. Entries that pass
    // this test may leave line A1 empty.
    if (aLine1.trimmed().isEmpty() && iSafNilRateIndex(int(entry - iSafVatCodeList) + 1))
        return;
    // The line alone is no subject when it is empty ("nelygus 21,0." said nothing).
    if (vatRateOfFormulaLine(aLine1) != double(entry->Rate))
        // The message shows the form the check wants: a rate typed as "21" or "21%" is no formula.
        throw EVexadorException(1160, QStringLiteral("Formulės A1 \"") + aLine1 + QStringLiteral("\" tarifas"),
                                Float2Str6(entry->Rate) + QStringLiteral(". A1 eilutėje įrašykite formulę ") +
                                    VatRateFormula(entry->Rate));
}

// Shifts references to lines aLow through aHigh by aDelta and copies everything else as it stands:
// with 3, 9 and +1, "A2+A3" becomes "A2+A4".
QString renumberLineRefs(const QString& aText, int aLow, int aHigh, int aDelta)
{
    QString out;
    out.reserve(aText.size() + 4);
    const auto digit = [&](qsizetype i) {
        return i < aText.size() && aText[i] >= QLatin1Char('0') && aText[i] <= QLatin1Char('9');
    };
    for (qsizetype i = 0; i < aText.size();) {
        if (aText[i] == QLatin1Char('A') && digit(i + 1)) {
            const qsizetype digits = digit(i + 2) ? 2 : 1;  // a third digit is not read
            const int j = aText.mid(i + 1, digits).toInt();
            out += QLatin1Char('A');
            out += j >= aLow && j <= aHigh ? QString::number(j + aDelta) : aText.mid(i + 1, digits);
            i += 1 + digits;
            continue;
        }
        out += aText[i++];
    }
    return out;
}

void insertFormulaLine(QStringList& aRows, int aRow)
{
    while (aRows.size() < DeduLineCount)
        aRows << QString();
    if (aRow < 1 || aRow > DeduLineCount)
        return;
    // Runs from the bottom up so that each row is read before it is overwritten; the last line
    // drops out. Inserting at 2 moves "A2+A1" from row 3 to row 4 as "A3+A1", while the rows above
    // the new one keep their text.
    for (int r = DeduLineCount; r > aRow; --r)
        aRows[r - 1] = renumberLineRefs(aRows[r - 2], aRow, DeduLineCount - 1, +1);
    aRows[aRow - 1].clear();
}

void deleteFormulaLine(QStringList& aRows, int aRow)
{
    while (aRows.size() < DeduLineCount)
        aRows << QString();
    if (aRow < 1 || aRow > DeduLineCount)
        return;
    for (int r = aRow; r < DeduLineCount; ++r)
        aRows[r - 1] = renumberLineRefs(aRows[r], aRow + 1, DeduLineCount + 1, -1);
    aRows[DeduLineCount - 1].clear();
}

// Narrower than checkAccount(), which tests the account's type but not its group.
bool deduAccountSuits(DeduAccountEdit aEdit, const account_record_type& aAccount)
{
    if (aAccount.AccType != 'D')
        return false;
    return aEdit == DeduAccountEdit::Credit ? aAccount.Group == 'K' || aAccount.Group == 'l'
                                            : aAccount.Group == 'T' || aAccount.Group == 'b';
}

TDeduCodes::TDeduCodes(TxBtrieve& aWded, TxBtrieve& aAcct) : wded_(aWded), acct_(aAcct) {}

DeduCardValues TDeduCodes::values(const deduction_record_type& aRec)
{
    DeduCardValues v;
    v.Code = aRec.Code.text();
    v.Group = aRec.GroupCode.text();
    v.Name = aRec.Name.text();
    v.CrAccount = aRec.Account.text();
    v.DbAccount = Code2String(aRec.DebitAccount);
    v.ModeIndex = deduModeIndex(aRec.Mode);
    v.TaxTypeIndex = deduTaxTypeIndex(aRec.TaxType);
    for (int i = 0; i < DeduLineCount; ++i) {
        QByteArray line = aRec.Formulas[i].raw();
        if (i == DeduLineCount - 1)
            line.truncate(DeduLastLineMax);  // a damaged length never shows the account's bytes
        v.Formulas << Kbl2String(line);
    }
    return v;
}

// A blank or unknown code gives an empty name instead of an error, unlike checkAccount().
QString TDeduCodes::accountName(const QString& aCode)
{
    if (aCode.trimmed().isEmpty() || !findByCode(acct_, keys::ACCT::Code, String2Kbl(aCode.trimmed()).left(10)))
        return {};
    return readRec<account_record_type>(acct_).Name.text();
}

// An empty code passes, so both accounts of a card are optional.
void TDeduCodes::checkAccount(const QString& aCode)
{
    if (aCode.isEmpty())
        return;
    if (!findByCode(acct_, keys::ACCT::Code, String2Kbl(aCode)))
        throw EVexadorException(1052, QStringLiteral("sąskaitos"), aCode);
    if (readRec<account_record_type>(acct_).AccType != 'D')
        throw EVexadorException(1093, QStringLiteral("\"%1\"").arg(aCode), QStringLiteral("Detalinė"));
}

void TDeduCodes::read(const DeduCardValues& aValues, const QByteArray& aOldCode,
                      const DeductionVariables& aVariables, deduction_record_type& aRec,
                      const std::function<void(DeduField)>& aAtField, const std::function<void(int)>& aAtRow)
{
    const auto at = [&](DeduField f) {
        if (aAtField)
            aAtField(f);
    };
    at(DeduField::Code);
    const code_type code = String2Code(LtUpperCase(aValues.Code));
    if (code.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Kodas"));
    // An unchanged code is not looked up, since the record being edited would be found as its own
    // duplicate.
    if (code.raw() != aOldCode && findByCode(wded_, keys::WDED::Code, code.raw()))
        throw EVexadorException(1094, QStringLiteral("Kodas \"%1\"").arg(code.text()));

    at(DeduField::Group);
    const QString group = LtUpperCase(aValues.Group.trimmed());
    at(DeduField::TaxType);
    at(DeduField::Name);
    QString name = aValues.Name;
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);

    at(DeduField::CrAccount);
    const QString credit = aValues.CrAccount.trimmed().left(10);
    checkAccount(credit);
    at(DeduField::DbAccount);
    const QString debit = aValues.DbAccount.trimmed().left(10);
    checkAccount(debit);

    at(DeduField::Formulas);
    checkDeduFormulas(aValues.Formulas, aVariables, aAtRow);
    if (aAtRow)
        aAtRow(1);  // the VAT check is of line A1: a refusal stands there
    checkVatClassifier(group, aValues.Formulas.value(0));

    // Nothing has been written to aRec before this point, so a refusal above leaves the caller's
    // record as it was.
    aRec.Code = code;
    aRec.GroupCode.setText(group);
    aRec.TaxType = deduTaxTypeLetter(aValues.TaxTypeIndex);
    aRec.Name.setText(name);
    aRec.Account = String2Code(credit);
    aRec.Mode = deduModeLetter(aValues.ModeIndex);
    // The last line has its own limit because the debit account's bytes lie in the rest of its
    // slot; putLine() does not touch them.
    for (int i = 0; i < DeduLineCount; ++i)
        putLine(aRec.Formulas[i], String2Kbl(aValues.Formulas.value(i)),
                i == DeduLineCount - 1 ? DeduLastLineMax : DeduLineMax);
    aRec.DebitAccount = String2Code(debit);
}

}  // namespace vx
