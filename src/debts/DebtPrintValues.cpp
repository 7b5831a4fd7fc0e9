/*
 * Turns a debt print tag number into the text printed for it. The company, bank and customer texts
 * are read up front into an array indexed by tag number; headerValue works out dates and balances
 * from the shared state and falls back to that array for other tags. lineValue depends on the line
 * and running balance passed in, and asks the document cache for payment terms. The texts, state
 * and cache are held by reference, so they must outlive the DebtPrintValues object.
 */
#include "debts/DebtPrintValues.h"

#include "data/AmountWords.h"
#include "data/Bank_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/SysUtils.h"
#include "data/Vexa_DB.h"
#include "debts/DebtDocs.h"
#include "debts/DebtSides.h"

#include <algorithm>
#include <cstring>

namespace vx {

namespace {

// CUST items of the texts.
enum : uint8_t {
    itemName = 2, itemRegister = 3, itemContact = 5, itemAddress2 = 7, itemAddress3 = 8, itemPhone = 9,
    itemFax = 10, itemBankCode = 13, itemBankAccount = 14
};

// The code's bytes are copied to the front of a zeroed key, so nothing stray follows them. An
// empty code is answered false without a search.
template <class R>
bool findByCode(TxBtrieve& aFile, const code_type& aCode, R& aRecord)
{
    if (aCode.raw().isEmpty())
        return false;
    TKeyBuff key{};
    std::memcpy(key, aCode.Chars, sizeof aCode.Chars);
    int32_t ref = 0;
    aFile.FindRecord(keys::First, key, ref, &aRecord);
    return aFile.IsamOK;
}

QString item(TVexaBtrieve& aCust, const customer_record_type& aRecord, uint8_t aItem)
{
    QString text;
    Data2String(aCust, &aRecord, aItem, text);
    return text;
}

QString bankName(TxBtrieve& aBank, const code_type& aCode)
{
    bank_record_type b{};
    return findByCode(aBank, aCode, b) ? b.Name.text() : QString();
}

// Clamped before the narrowing cast: a width of 300 becomes 255, where the bare cast would wrap it
// to 44.
QString money(int aWidth, int64_t aAmount) { return Money2Str(uint8_t(std::clamp(aWidth, 0, 255)), aAmount); }
QString moneyAbove0(int aWidth, int64_t aAmount) { return aAmount > 0 ? money(aWidth, aAmount) : QString(); }

// A line's date with its four-digit year; a field of a template too narrow for it (a numbered
// tag laid out for the two-digit year) gets the two-digit year whole rather than a cut date.
// No width: a field without a limit.
QString lineDate(int aWidth, int32_t aDate)
{
    const QString whole = IntDate2Str4(aDate);
    return aWidth > 0 && whole.size() > aWidth ? IntDate2Str(aDate) : whole;
}

QString document(const drcr_line_record_type& aLine)
{
    QString text;
    DocRef2String(aLine.Doc, 20, text);
    return text;
}

}  // namespace

// One record buffer serves the company first and the customer second. A record not found leaves
// its own tags empty; tags 14 and 48 don't depend on either lookup.
DebtPrintTexts debtPrintTexts(TVexaBtrieve& aCust, TxBtrieve& aBank, const code_type& aCustomer)
{
    DebtPrintTexts t;
    auto& v = t.ByTag;
    customer_record_type c{};
    code_type own{};
    // The size check keeps the copy within the setting's bytes when it is shorter than expected.
    if (DefaultInvoice.size() >= gnrl::InvoiceCompanyAt + int(sizeof own.Chars))
        std::memcpy(own.Chars, DefaultInvoice.constData() + gnrl::InvoiceCompanyAt, sizeof own.Chars);
    // Name, register code, three address lines, phone and fax from tag aFirst on.
    const auto addressTexts = [&aCust, &c, &v](int aFirst) {
        // The order here is the tag order: aFirst 7 fills tags 7–13 and aFirst 15 fills 15–21.
        const QString texts[] = {item(aCust, c, itemName),     item(aCust, c, itemRegister),
                                 c.Location.Address[0].text(), item(aCust, c, itemAddress2),
                                 item(aCust, c, itemAddress3), item(aCust, c, itemPhone),
                                 item(aCust, c, itemFax)};
        std::copy(std::begin(texts), std::end(texts), v.begin() + aFirst);
    };
    if (findByCode(aCust, own, c)) {
        addressTexts(7);
        v[45] = item(aCust, c, itemBankAccount);
        v[46] = bankName(aBank, c.BankCode);
        v[47] = item(aCust, c, itemBankCode);
    }
    v[14] = managerName(gnrl::ChiefAccountantAt);
    v[48] = managerName(gnrl::ManagerAt);
    // Cleared so that nothing of the company's record carries over into the customer's.
    c = {};
    if (findByCode(aCust, aCustomer, c)) {
        addressTexts(15);
        v[22] = item(aCust, c, itemBankAccount);
        v[23] = bankName(aBank, c.BankCode);
        v[24] = item(aCust, c, itemBankCode);
        v[25] = item(aCust, c, itemContact);
    }
    return t;
}

// The width matters to amounts only; dates and stored texts are returned whole. A tag outside 1–63
// gives an empty text.
QString DebtPrintValues::headerValue(int aTag, int aWidth)
{
    const DebtPrintSums& s = state_.Sums;
    const DebtPrintOptions& o = state_.Options;
    const bool debtor = state_.G == 'T';
    switch (aTag) {
    case 1: return IntDate2LongStr4(TodayDate);
    case 2: return IntDate2Str4(TodayDate);
    case 3: return IntDate2LongStr4(o.From);
    case 4: return IntDate2Str4(o.From);
    case 5: return IntDate2LongStr4(o.To);
    case 6: return IntDate2Str4(o.To);
    case 26:
        // Net debit over both balance pairs: 100 debit and 30 credit with 0 and 20 gives 50. A net
        // credit comes out negative.
        return money(aWidth, (s.BegBal.Debit - s.BegBal.Credit) + (s.vsBegBal.Debit - s.vsBegBal.Credit));
    case 34: return moneyAbove0(aWidth, s.EndBal.Debit);
    case 35: return moneyAbove0(aWidth, s.EndBal.Credit);
    case 36: return moneyAbove0(aWidth, s.vsEndBal.Debit);
    case 37: return moneyAbove0(aWidth, s.vsEndBal.Credit);
    case 38:
        // With Sume at -500, tag 38 gives 500 only off the 'T' side with Term set, while tag 39
        // gives 500 regardless.
        if (s.Sume > 0)
            return money(aWidth, s.Sume);
        return !debtor && o.Term && s.Sume < 0 ? money(aWidth, -s.Sume) : QString();
    case 39: return moneyAbove0(aWidth, -s.Sume);
    case 43: return moneyAbove0(aWidth, debtor ? s.tSume : -s.tSume);
    // Sume 700 and tSume 200 give 500 on the 'T' side and -500 on the other; unlike tag 43, no
    // sign is blanked.
    case 44: return money(aWidth, debtor ? s.Sume - s.tSume : s.tSume - s.Sume);
    case 55: {
        // Only a zero sum is blank here, so a negative one is still printed.
        const int64_t d = s.EndBal.Debit + s.vsEndBal.Debit;
        return d != 0 ? money(aWidth, d) : QString();
    }
    case 56: {
        const int64_t c = s.EndBal.Credit + s.vsEndBal.Credit;
        return c != 0 ? money(aWidth, c) : QString();
    }
    default: return aTag > 0 && aTag < int(texts_.ByTag.size()) ? texts_.ByTag[std::size_t(aTag)] : QString();
    }
}

// Falls back to the line's own date when the document isn't found or has no positive number of
// days. Here debt means type 'L', which lineValue calls loan.
int32_t DebtPrintValues::dueDate(const drcr_line_record_type& aLine)
{
    const bool debt = aLine._Type == 'L';
    const DocTerms& terms = debt ? docs_.invoice(aLine.Doc) : docs_.purchase(aLine.Doc);
    return terms.Found && terms.DueDays > 0 ? IncIntDate(terms.Date, terms.DueDays, 0, 0) : aLine.Date;
}

QString DebtPrintValues::lineValue(int aTag, int aWidth, const drcr_line_record_type& l, int aRowNo,
                                   int64_t aRunning)
{
    const bool loan = l._Type == 'L', debt = l._Type == 'D';
    const bool term = state_.Options.Term;
    switch (aTag) {
    case 27: return QString::number(aRowNo).rightJustified(aWidth);
    case 28: return lineDate(aWidth, l.Date);
    case 29: return document(l);
    // Type 'D' lines mirror 'L' lines: with Term set, a 'D' line with CR 300 gives 300 in tag 30,
    // and its DB goes to tag 31. Without Term both stay blank for it.
    case 30:
        if (loan && l.DB > 0)
            return money(aWidth, l.DB);
        return term && debt && l.CR > 0 ? money(aWidth, l.CR) : QString();
    case 31:
        if (loan && l.CR > 0)
            return money(aWidth, l.CR);
        return term && debt && l.DB > 0 ? money(aWidth, l.DB) : QString();
    case 32: return debt ? moneyAbove0(aWidth, l.DB) : QString();
    case 33: return debt ? moneyAbove0(aWidth, l.CR) : QString();
    case 41: return loan || debt ? lineDate(aWidth, dueDate(l)) : QString();
    // Positive when the line raises the balance of its own type: an 'L' line with only CR 80 gives
    // -80.
    case 42: return loan ? money(aWidth, l.DB - l.CR) : debt ? money(aWidth, l.CR - l.DB) : QString();
    // Tags 49–54 go by the amounts alone, whatever the line's type.
    case 49: return l.DB > 0 ? lineDate(aWidth, l.Date) : QString();
    case 50: return l.DB > 0 ? document(l) : QString();
    case 51: return moneyAbove0(aWidth, l.DB);
    case 52: return l.CR > 0 ? lineDate(aWidth, l.Date) : QString();
    case 53: return l.CR > 0 ? document(l) : QString();
    case 54: return moneyAbove0(aWidth, l.CR);
    // The sign follows the card's side, not the print side: off the debit side, -250 prints as
    // 250.
    case 57: return money(aWidth, isDebitSide(state_.dcGroup) ? aRunning : -aRunning);
    default: return {};  // 58–63 belong to the spreadsheet act
    }
}

QString DebtPrintValues::words()
{
    QString unit, cent;
    GetCurrencyWords(homeCurrencyCode(), Currencies, unit, cent);
    const int64_t sume = state_.Sums.Sume;
    QString text = Amount2WordsLt(unit, cent, sume < 0 ? -sume : sume).trimmed();
    // Only the first letter is raised; the rest stays as worded.
    if (!text.isEmpty())
        text = LtUpperCase(text.left(1)) + text.mid(1);
    return text.left(256);
}

}  // namespace vx
