/*
 * Writes one payment for each ledger entry of the period with a line on a cash or bank account.
 * eachPaymentEntry picks the entries and runs twice: first to count them and sum their lines,
 * since those figures stand ahead of the payments, then to write them. writePayment finds the
 * money document and takes reference, kind and description from it; writePaymentLine settles
 * customer and supplier line by line. The run's account, customer and supplier lists must be
 * filled beforehand, because cash lines and parties are recognised through them.
 */
#include "taxreports/SaftPayments.h"

#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/Inv_Dat.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "ledger/RepBal.h"
#include "taxreports/SaftAccounts.h"
#include "taxreports/SaftDescriptionSearch.h"
#include "taxreports/SaftDocuments.h"
#include "taxreports/SaftInvoiceParts.h"
#include "taxreports/SaftLedgerAccounts.h"
#include "taxreports/SaftLedgerWalk.h"
#include "taxreports/SaftParties.h"
#include "taxreports/SaftRun.h"
#include "taxreports/SaftValues.h"
#include "taxreports/SaftXml.h"

#include <memory>
#include <optional>
#include <vector>

namespace vx::saft {

namespace {

// MPTH's item of the description lines.
constexpr uint8_t kMoneyDescriptionItem = 18;

// An account missing from the run's list makes no cash line. The test goes by the listed account's
// classifier code, not by the account's own code.
bool isPaymentCashLine(SaftRun& aRun, const trans_detail_record_type& aLine)
{
    const account_balance_class_type* item = FindSaftAccount(aRun, aLine.Account);
    return item && IsCashOrBankAccount(Code2String(item->SaftCode));
}

// A line's side and its amount made positive.
struct PaymentSide {
    bool Debit = true;
    std::int64_t Amount = 0;
};

// A negative amount changes sides: a debit of -500 comes out as a credit of 500. The debit is
// looked at first, so the credit counts only when the debit is zero; a line with both at zero is a
// debit of 0.
PaymentSide paymentSide(const trans_detail_record_type& aLine)
{
    const std::int64_t debit = aLine.Bal.Debit, credit = aLine.Bal.Credit;
    if (debit > 0)
        return {true, debit};
    if (debit < 0)
        return {false, -debit};
    if (credit > 0)
        return {false, credit};
    return {true, -credit};
}

// The entries of the reported period but the cancelled ones, with their cash lines.
template <class Each>
void eachPaymentEntry(SaftRun& aRun, const Each& aEach)
{
    gl_trans_header_record_type from{};
    from.TransDate = aRun.Reported.From;
    WalkSaftHeaders(
        aRun, keys::GLTH::TransDate, from,
        [&aRun](const gl_trans_header_record_type& h) { return h.TransDate <= aRun.Reported.To; },
        [&](const gl_trans_header_record_type& h) {
            if (h.Mode == 'P')
                return;
            aRun.step();
            // The lines are collected first, because an entry is known to be a payment only once a
            // cash line turns up, and its callback needs them together.
            std::vector<trans_detail_record_type> cash;
            WalkSaftLines(aRun, h.HeaderNo, [&](const trans_detail_record_type& aLine) {
                if (isPaymentCashLine(aRun, aLine))
                    cash.push_back(aLine);
            });
            if (!cash.empty())
                aEach(h, cash);
        });
}

struct PaymentKind {
    const char* Method;
    const char* Word;
};

// An unlisted type, and the 0 passed for an entry without a document, give "KT" and an empty word.
// The word appears only in the message about a repeated reference.
PaymentKind paymentKindOf(char aOrderType)
{
    switch (aOrderType) {
    case 'B': return {"BP", "Banko"};
    case 'C': return {"KIO", "KIO"};
    case 'D': return {"KT", "Pareikalavimo"};
    case 'P': return {"KV", "PPK"};
    case 'R': return {"KPO", "KPO"};
    case 'U': return {"KV", "PPP"};
    default: return {"KT", ""};
    }
}

// The money documents of one date in the order of the date key (by kind, then as stored),
// read once for all the entries of that date.
class PaymentDayDocuments {
public:
    // The entries come in date order, so keeping one date is enough. The returned reference is to
    // the single list held here, whose contents change at the next call with another date.
    const std::vector<mp_trans_header_record_type>& of(SaftRun& aRun, std::int32_t aDate)
    {
        if (read_ && date_ == aDate)
            return documents_;
        documents_.clear();
        TVexaBtrieve& orders = aRun.file(dbMPTH);
        mp_trans_header_record_type from{};
        // With the order type left at zero the key sorts ahead of the date's documents, so the
        // search lands on the first of them. When the date has none it lands on a later date and
        // the loop takes nothing.
        from.Date = aDate;
        TKeyBuff key{};
        Record2Key(dbMPTH, &from, keys::MPTH::DateOrderType, key);
        for (bool ok = findGreaterOrEqual(orders, keys::MPTH::DateOrderType, key,
                                          std::size_t(KeyLength(dbMPTH, keys::MPTH::DateOrderType)));
             ok && rec<mp_trans_header_record_type>(orders).Date == aDate; ok = orders.NextRecord())
            documents_.push_back(rec<mp_trans_header_record_type>(orders));
        date_ = aDate;
        read_ = true;
        return documents_;
    }

private:
    bool read_ = false;
    std::int32_t date_ = 0;
    std::vector<mp_trans_header_record_type> documents_;
};

// The money document of the entry: the one linked to it, else the first of its date (by
// kind, then as stored) whose number stands in the entry's description.
std::optional<mp_trans_header_record_type> paymentDocument(SaftRun& aRun, PaymentDayDocuments& aDay,
                                                           const gl_trans_header_record_type& aHeader,
                                                           const QString& aDescription)
{
    TVexaBtrieve& orders = aRun.file(dbMPTH);
    const std::int32_t no = aHeader.HeaderNo;
    // The link wins over the text search. What is returned is a copy, so later reads on this file
    // leave the document as it was.
    if (findEqual(orders, keys::MPTH::TransNo, &no, sizeof no))
        return rec<mp_trans_header_record_type>(orders);
    // The blanks give a number at the very start or end of the description a neighbour on both
    // sides, like one in the middle.
    const QString padded = u' ' + aDescription + u' ';
    for (const mp_trans_header_record_type& order : aDay.of(aRun, aHeader.TransDate))
        if (SaftTextNamesNumber(padded, order.Code.text()))
            return order;
    return std::nullopt;
}

bool paymentPartyListed(SaftRun& aRun, const code_type& aCode, bool aCustomer)
{
    return aCustomer ? FindSaftCustomer(aRun, aCode) != nullptr : FindSaftSupplier(aRun, aCode) != nullptr;
}

struct PaymentParties {
    code_type Customer{};
    code_type Supplier{};
};

// The payer of money received is the line's customer, the payee of money paid out its
// supplier, whichever document the money pays; the other side is the company itself.
PaymentParties paymentPartyOnSide(bool aReceived, const code_type& aParty)
{
    return aReceived ? PaymentParties{aParty, {}} : PaymentParties{{}, aParty};
}

// The line's customer and supplier as the document, the entry's invoice or its partner
// name them: the document's other party than the company, on the side the money moves.
PaymentParties paymentFirstChoice(SaftRun& aRun, const gl_trans_header_record_type& aHeader,
                                  const std::optional<mp_trans_header_record_type>& aDocument,
                                  const trans_detail_record_type& aLine)
{
    // A document sets one direction for all cash lines of the entry. Without it each line goes by
    // its own side, so in a transfer between two cash accounts the debited line names the partner
    // as customer and the credited line as supplier.
    if (aDocument) {
        const bool received = SaftMoneyReceived(*aDocument);
        return paymentPartyOnSide(received, received ? aDocument->Payer.Code : aDocument->Payee.Code);
    }
    // A cash line's debit is money received, as its indicator is written.
    const bool received = paymentSide(aLine).Debit;
    // The sales invoice is tried before the purchase, and both before the partner in the entry's
    // header; the first one found decides.
    const std::int32_t no = aHeader.HeaderNo;
    TVexaBtrieve& invoices = aRun.file(dbINVC);
    if (findEqual(invoices, keys::INVC::TransNo, &no, sizeof no))
        return paymentPartyOnSide(received, rec<invoice_header_record_type>(invoices).Payee.Code);
    TVexaBtrieve& purchases = aRun.file(dbPCHD);
    if (findEqual(purchases, keys::PCHD::TransNo, &no, sizeof no))
        return paymentPartyOnSide(received, rec<purchase_header_record_type>(purchases).From.Code);
    // A blank partner, or one without a party card, leaves both codes empty.
    if (Code2String(aHeader.Proprty).trimmed().isEmpty() || !FindSaftPartyCard(aRun, aHeader.Proprty))
        return {};
    return paymentPartyOnSide(received, aHeader.Proprty);
}

// A customer known only as a supplier, or a supplier known only as a customer, changes
// places; a code of neither list is dropped.
void checkPaymentParties(SaftRun& aRun, PaymentParties& aParties)
{
    // Example: money paid to K1, listed only as a customer, arrives as Supplier K1. This block
    // passes over the empty Customer and the next one swaps, leaving Customer K1. A code swapped
    // in this block is a listed supplier, so the next block cannot swap it back.
    if (!aParties.Customer.isEmpty() && !paymentPartyListed(aRun, aParties.Customer, true)) {
        if (paymentPartyListed(aRun, aParties.Customer, false))
            std::swap(aParties.Customer, aParties.Supplier);
        else
            aParties.Customer = code_type{};
    }
    if (!aParties.Supplier.isEmpty() && !paymentPartyListed(aRun, aParties.Supplier, false)) {
        if (paymentPartyListed(aRun, aParties.Supplier, true))
            std::swap(aParties.Customer, aParties.Supplier);
        else
            aParties.Supplier = code_type{};
    }
}

void writePaymentLine(SaftRun& aRun, SaftXml& aXml, const gl_trans_header_record_type& aHeader,
                      const std::optional<mp_trans_header_record_type>& aDocument,
                      const trans_detail_record_type& aLine, int aNumber)
{
    PaymentParties parties = paymentFirstChoice(aRun, aHeader, aDocument, aLine);
    checkPaymentParties(aRun, parties);
    TVexaBtrieve& accounts = aRun.file(dbACCT);
    // A successful findAccount leaves the account's card current, and the name below is read from
    // there, so no other read of this file may come between. A missing card throws 1052.
    if (!repbal::findAccount(accounts, aLine.Account))
        throw EVexadorException(1052, QStringLiteral("Sąskaita"), Code2String(aLine.Account));
    const QString name = rec<account_record_type>(accounts).Name.text().trimmed();
    const PaymentSide side = paymentSide(aLine);
    aXml.start(QStringLiteral("Line"));
    aXml.text(QStringLiteral("LineNumber"), QString::number(aNumber));
    aXml.text(QStringLiteral("AccountID"), Code2String(aLine.Account));
    aXml.text(QStringLiteral("CustomerID"), Code2String(parties.Customer));
    aXml.text(QStringLiteral("SupplierID"), Code2String(parties.Supplier));
    aXml.text(QStringLiteral("Description"), name);
    aXml.text(QStringLiteral("DebitCreditIndicator"), side.Debit ? QStringLiteral("D") : QStringLiteral("K"));
    aXml.start(QStringLiteral("PaymentLineAmount"));
    aXml.text(QStringLiteral("Amount"), FormatSaftAmount(side.Amount));
    aXml.close();
    aXml.close();
}

// The references written, each once per document kind, with the entry that used it.
class PaymentReferences {
public:
    // aKey is what must be unique; aReference is only shown in the message. The entry number is
    // stored with the key so that a later repeat can name both entries.
    void take(const QString& aKey, const QString& aWord, const QString& aReference, std::int32_t aHeaderNo)
    {
        payment_class_type key;
        key.Reference = aKey;
        const payment_class_type* k = &key;
        int32_t index = 0;
        if (list_.Search(k, index))
            throw EVexadorException(1051, aWord + QStringLiteral(" dokumentas \"") + aReference +
                                              QStringLiteral("\" kartojasi ORŽ įraše ") + QString::number(aHeaderNo) +
                                              QStringLiteral(" ir ") + QString::number(list_.At(index)->TransNo));
        auto item = std::make_unique<payment_class_type>();
        item->Reference = aKey;
        item->TransNo = aHeaderNo;
        static_cast<void>(list_.Insert(std::move(item)));
    }

private:
    TAPaymentCollection list_;
};

void writePayment(SaftRun& aRun, SaftXml& aXml, PaymentReferences& aReferences, PaymentDayDocuments& aDay,
                  const gl_trans_header_record_type& aHeader, const std::vector<trans_detail_record_type>& aCash)
{
    const QString description = SaftTransactionDescription(aRun, aHeader);
    const std::optional<mp_trans_header_record_type> document = paymentDocument(aRun, aDay, aHeader, description);
    // Without a document the entry is its own reference: entry 123 becomes RŽ#123.
    const QString reference = document ? document->Code.text().trimmed()
                                       : QStringLiteral("RŽ#") + QString::number(aHeader.HeaderNo);
    const PaymentKind kind = paymentKindOf(document ? document->OrderType : 0);
    // Each kind of document is numbered on its own.
    aReferences.take(document ? QString(QLatin1Char(document->OrderType)) + u'\t' + reference : reference,
                     QString::fromUtf8(kind.Word), reference, aHeader.HeaderNo);
    aXml.start(QStringLiteral("Payment"));
    aXml.text(QStringLiteral("PaymentRefNo"), reference);
    // The date is a whole number with the year in front: 20240315 / 10000 gives 2024.
    aXml.text(QStringLiteral("PeriodYear"), QString::number(aHeader.TransDate / 10000));
    aXml.text(QStringLiteral("TransactionID"), QString::number(aHeader.HeaderNo));
    aXml.text(QStringLiteral("TransactionDate"), FormatSaftDate(aHeader.TransDate));
    QString text = description;
    if (document) {
        aXml.text(QStringLiteral("PaymentMethod"), QString::fromLatin1(kind.Method));
        const QString account = document->Payee._Account.text().trimmed();
        // The account is the payee's, and only a document of type B that has one gets this
        // element.
        if (document->OrderType == 'B' && !account.isEmpty()) {
            aXml.start(QStringLiteral("BankAccount"));
            aXml.text(QStringLiteral("BankAccountNumber"), account);
            aXml.close();
        }
        QString own;
        // The document's own description replaces the entry's, with no falling back to the entry's
        // text.
        Data2String(aRun.file(dbMPTH), &*document, kMoneyDescriptionItem, own);
        text = SaftFlattenText(own);
    }
    aXml.text(QStringLiteral("Description"), text);
    aXml.text(QStringLiteral("SystemID"), reference);
    aXml.start(QStringLiteral("Lines"));
    // The lines are netted: 500 in and 200 out give a GrossTotal of 300, and an even transfer
    // between two cash accounts gives 0. The section's totals add up each side apart instead.
    std::int64_t sum = 0;
    int number = 0;
    for (const trans_detail_record_type& line : aCash) {
        writePaymentLine(aRun, aXml, aHeader, document, line, ++number);
        sum += line.Bal.Debit - line.Bal.Credit;
    }
    aXml.close();
    aXml.text(QStringLiteral("GrossTotal"), FormatSaftAmount(std::llabs(sum)));
    aXml.close();
}

}  // namespace

void WriteSaftPayments(SaftRun& aRun, SaftXml& aXml)
{
    gl_trans_header_record_type from{}, to{};
    from.TransDate = aRun.Reported.From;
    to.TransDate = aRun.Reported.To;
    // Doubled because both passes step the same bar.
    aRun.Hooks.startProgress(2 * SaftHeadersBetween(aRun, keys::GLTH::TransDate, from, to),
                             QStringLiteral("Mokėjimai->"));
    int count = 0;
    std::int64_t debit = 0, credit = 0;
    // The totals are those of the lines as written: each amount on its written side.
    eachPaymentEntry(aRun, [&](const gl_trans_header_record_type&, const std::vector<trans_detail_record_type>& aCash) {
        ++count;
        for (const trans_detail_record_type& line : aCash) {
            const PaymentSide side = paymentSide(line);
            (side.Debit ? debit : credit) += side.Amount;
        }
    });
    // A period without payments gets no Payments element at all.
    if (count > 0) {
        aXml.start(QStringLiteral("Payments"));
        aXml.text(QStringLiteral("NumberOfEntries"), QString::number(count));
        aXml.text(QStringLiteral("TotalDebit"), FormatSaftAmount(debit));
        aXml.text(QStringLiteral("TotalCredit"), FormatSaftAmount(credit));
        // Both last for the whole second pass, so a reference is checked against every payment
        // written before it.
        PaymentReferences references;
        PaymentDayDocuments day;
        eachPaymentEntry(aRun, [&](const gl_trans_header_record_type& aHeader,
                                   const std::vector<trans_detail_record_type>& aCash) {
            ShowSaftDate(aRun, aHeader.TransDate);
            writePayment(aRun, aXml, references, day, aHeader, aCash);
        });
        aXml.close();
    }
    ShowSaftText(aRun, QString());
    aRun.Hooks.stopProgress();
}

}  // namespace vx::saft
