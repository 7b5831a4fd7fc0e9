/*
 * Turns a stored payment code into the card's plain values and turns such values back into a
 * record, checking them against the account and deduction files. values() goes from record to
 * text; read() goes the other way and throws at the first field it refuses. Both files are
 * searched through findCode, which leaves the record it finds in the buffer of the wrapper it was
 * given. A lookup therefore moves that wrapper, and its buffer holds good only until the next one.
 */
#include "payroll/ExtraCodes.h"

#include "data/Acct_Dat.h"
#include "data/Data_Utl.h"
#include "data/MyErrors.h"
#include "data/PayValues.h"
#include "data/TaxMode.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dsc.h"
#include "ledger/LedgerRun.h"
#include "shell/RecordSearch.h"

#include <cstring>

namespace vx {

namespace {

code_type codeFrom(const QString& aText)
{
    code_type c{};
    c.setText(aText);
    return c;
}

// The whole Chars array is the key, not just the letters typed. An empty code answers false
// without searching, so a record with a blank key is never taken for a match.
bool findCode(TBtrieve& aFile, TKeyNumber aKey, const QString& aCode)
{
    const code_type c = codeFrom(aCode);
    return !c.isEmpty() && findEqual(aFile, aKey, c.Chars, sizeof c.Chars);
}

QString quoted(const QString& aText) { return QLatin1Char('"') + aText + QLatin1Char('"'); }

}  // namespace

RecordSearchColumns deductionPickColumns(int aWidth, int aBase)
{
    // The widths add up to 666, so with the base of 438 that the card passes, the columns together
    // take about one and a half times aWidth.
    return keyOrderColumns({QStringLiteral("Kodas"), QStringLiteral("Grupė"), QStringLiteral("Pavadinimas"),
                            QStringLiteral("Sąskaita"), QStringLiteral("Formulė")},
                           {90, 96, 200, 80, 200}, {0, 1, 2, 3, 4}, aWidth, aBase, [](const void* aRecord) {
                               const auto& d = *static_cast<const deduction_record_type*>(aRecord);
                               return QStringList{d.Code.text().trimmed(), d.GroupCode.text().trimmed(),
                                                  d.Name.text().trimmed(), d.Account.text().trimmed(),
                                                  d.Formulas[0].text()};
                           });
}

// The accept filter in TExtraForm::dbDeduClick lists the same three modes, so a mode added here
// has to be added there before it can be picked.
bool extraDeductionMode(char aMode) { return aMode == tmxFROM_SUM || aMode == tmxSEPARATE || aMode == tmxADDED; }

// Only references are kept: the three wrappers must outlive this object.
TExtraCodes::TExtraCodes(TVexaBtrieve& aWext, TxBtrieve& aAcct, TxBtrieve& aWded)
    : wext_(aWext), acct_(aAcct), wded_(aWded)
{
}

ExtraCardValues TExtraCodes::values(const extra_payment_record_type& aRec)
{
    ExtraCardValues v;
    const auto item = [&](std::uint8_t aItem) {
        QString text;
        Data2String(wext_, &aRec, aItem, text);
        return text;
    };
    v.Code = item(items::WEXT::Code).trimmed();
    v.Group = item(items::WEXT::GroupCode).trimmed();
    v.Name = item(items::WEXT::Name);
    v.Amount = item(items::WEXT::Amount).trimmed();
    v.Account = item(items::WEXT::Account).trimmed();
    // strchr also finds the closing zero of the list, so without the test a zero _Type would get
    // the index just past the last letter instead of -1. The second letter of the list gives 1.
    const char* kind = aRec._Type ? std::strchr(pay::paymentKinds, aRec._Type) : nullptr;
    v.TypeIndex = kind ? int(kind - pay::paymentKinds) : -1;
    v.Dept = item(items::WEXT::Dept).trimmed();
    v.OrderDate = pay::shownDate(aRec.OrderDate);
    v.EndDate = pay::shownDate(aRec.EndDate);
    for (int i = 0; i < ExtraDeductionSlots; ++i)
        v.Deductions[std::size_t(i)] = item(std::uint8_t(items::WEXT::Deduction1 + i)).trimmed();
    return v;
}

QString TExtraCodes::accountName(const QString& aCode)
{
    if (!findCode(acct_, keys::ACCT::Code, aCode.trimmed()))
        return {};
    return static_cast<const account_record_type*>(acct_.Data())->Name.text().trimmed();
}

std::optional<deduction_record_type> TExtraCodes::deduction(const QString& aCode)
{
    if (!findCode(wded_, keys::WDED::Code, aCode.trimmed()))
        return std::nullopt;
    // Returned as a copy, so that the next lookup through wded_ cannot change a record the caller
    // still holds.
    return *static_cast<const deduction_record_type*>(wded_.Data());
}

void TExtraCodes::read(const ExtraCardValues& aValues, const QByteArray& aOldCode, std::int32_t aOwnPosition,
                       extra_payment_record_type& aRec, const std::function<void(ExtraField, int)>& aAtField)
{
    // Called before the checks of a field, so when one of them throws, the last field reported is
    // the one refused.
    const auto at = [&](ExtraField aField, int aSlot = 0) {
        if (aAtField)
            aAtField(aField, aSlot);
    };
    at(ExtraField::Code);
    const QString code = aValues.Code.trimmed();
    const code_type wanted = codeFrom(code);
    if (wanted.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Kodas"));
    // The record being edited is found under its own code in other letter case: no duplicate.
    if (wanted.raw() != aOldCode && findEqual(wext_, keys::WEXT::Code, wanted.Chars, sizeof wanted.Chars)
        && (aOwnPosition == 0 || wext_.Position() != aOwnPosition))
        throw EVexadorException(1094, QStringLiteral("Kodas ") + quoted(code), QString());

    // From here on aRec is filled while later fields are still unchecked, so a refusal leaves it
    // partly written; the caller should pass a copy.
    String2Data(code, wext_, items::WEXT::Code, &aRec);
    String2Data(aValues.Group.trimmed(), wext_, items::WEXT::GroupCode, &aRec);
    String2Data(TrimRightSpaces(aValues.Name), wext_, items::WEXT::Name, &aRec);
    String2Data(aValues.Amount.trimmed(), wext_, items::WEXT::Amount, &aRec);

    at(ExtraField::Account);
    // Cut before the lookup, so that the code checked and the code stored are the same text. An
    // empty account is allowed and skips the checks.
    const QString account = aValues.Account.trimmed().left(10);
    if (!account.isEmpty()) {
        if (!findCode(acct_, keys::ACCT::Code, account))
            throw EVexadorException(1052, QStringLiteral("sąskaitos"), account);
        if (static_cast<const account_record_type*>(acct_.Data())->AccType != 'D')
            throw EVexadorException(1093, quoted(account), QStringLiteral("Detalinė"));
    }
    String2Data(account, wext_, items::WEXT::Account, &aRec);

    // An index outside the list, -1 included, is stored as zero, which values() reads back as -1.
    aRec._Type = aValues.TypeIndex >= 0 && aValues.TypeIndex < int(std::strlen(pay::paymentKinds))
                     ? pay::paymentKinds[aValues.TypeIndex]
                     : char(0);
    String2Data(aValues.Dept.trimmed(), wext_, items::WEXT::Dept, &aRec);
    aRec.OrderDate = pay::storedDate(aValues.OrderDate);
    aRec.EndDate = pay::storedDate(aValues.EndDate);

    // With tmxADDED codes in slots 1 and 4, slot 1 sets the flag and slot 4 is refused with 1105.
    // Empty slots between filled ones are allowed and stay where they are.
    bool added = false;  // a 'P' code met in an earlier slot
    for (int i = 0; i < ExtraDeductionSlots; ++i) {
        const QString slot = aValues.Deductions[std::size_t(i)].trimmed();
        if (!slot.isEmpty()) {
            at(ExtraField::Deduction, i);
            const std::optional<deduction_record_type> d = deduction(slot);
            if (!d)
                throw EVexadorException(1052, QStringLiteral("Atskaitymo"), slot);
            if (!extraDeductionMode(d->Mode))
                throw EVexadorException(1122, quoted(slot), QStringLiteral("Nuo sumos,Atskirai"));
            if (d->Mode == tmxADDED) {
                if (added)
                    throw EVexadorException(1105, QStringLiteral("Papildomų atskaitymų skaičius asmeniui"),
                                            QStringLiteral("1"));
                added = true;
            }
        }
        // Empty slots are written too; otherwise a code the user cleared would stay in the record.
        String2Data(slot, wext_, std::uint8_t(items::WEXT::Deduction1 + i), &aRec);
    }
}

}  // namespace vx
