/*
 * Builds the index from bank account to customer and formats an entry as a row of the list. build
 * walks the customer cards and adds up to two accounts for each, and find then answers from
 * memory, so the identification sees the cards as they were at the last build. bankImportRow
 * chooses what to show for each party by the same equality of id and IBAN that the classification
 * uses.
 */
#include "cashbank/BankImpItems.h"

#include "data/Cust_Dat.h"
#include "data/TxBtrieve.h"
#include "data/Vexa_Dat.h"

#include <memory>

const bank_customer_class_type* TBankCustomerCollection::find(const QString& aIban) const
{
    int32_t index = 0;
    // The item returned belongs to the collection, so the pointer ends with the next build, which
    // frees everything first.
    return !aIban.isEmpty() && Search(aIban, index) ? At(index) : nullptr;
}

void TBankCustomerCollection::build(TxBtrieve& aCustomers)
{
    FreeAll();
    customer_record_type c{};
    TKeyBuff key{};
    int32_t ref = 0;
    for (aCustomers.SearchRecord(keys::CUST::Code, key, ref, &c); aCustomers.IsamOK;
         aCustomers.xNextRecord(keys::CUST::Code, key, ref, &c)) {
        QString a1 = c.BankAccount.text();
        QString a2 = c.SecondAccount.text();
        // A first field of 15 characters and a second of 5 make one account of 20, while a second
        // of 20 or more is an account of its own.
        if (!a2.isEmpty() && a2.size() < 20) {
            a1 += a2;
            a2.clear();
        }
        if (a1.isEmpty()) {
            a1 = a2;
            a2.clear();
        }
        for (const QString& iban : {a1, a2}) {
            if (iban.isEmpty())
                continue;
            auto entry = std::make_unique<bank_customer_class_type>(
                bank_customer_class_type{c.Code.text(), c.Name.text(), c._Register.text(), iban});
            static_cast<void>(Insert(std::move(entry)));  // an account already held stays its first card's
        }
    }
}

namespace vx {

std::array<QString, 6> bankImportRow(const bank_import_item_class_type& i)
{
    const QString colon = QStringLiteral(":");
    QString debtor, creditor;
    // Both sides of an own transfer are the company, so only the accounts tell them apart.
    if (i._type == u"S") {
        debtor = i.DbtrCode + colon + i.DbtrIBAN;
        creditor = i.CdtrCode + colon + i.CdtrIBAN;
    } else {
        // An id equal to the IBAN marks an account without a known customer; there is no code to
        // show, so the name stands in its place.
        debtor = i.DbtrId == i.DbtrIBAN ? i.DbtrId + colon + i.DbtrNm : i.DbtrId + colon + i.DbtrCode;
        if (i.CdtrId.isEmpty())
            creditor = i.CdtrOthr + colon + i.CdtrCode + colon + i.CdtrNm;
        else if (i.CdtrId == i.CdtrIBAN)
            creditor = i.CdtrId + colon + i.CdtrNm;
        else
            creditor = i.CdtrId + colon + i.CdtrCode;
    }
    // The sign is only for display: "12.50" paid out is shown as "-12.50", while Amt itself has
    // none added.
    QString amount = (i.CdtDbtInd == u"DBIT" ? QStringLiteral("-") : QString()) + i.Amt;
    if (!i.CurrencyFault.isEmpty())
        amount += QLatin1Char(' ') + i.Ccy;
    // An entry still open shows its bank codes before the text, for example "CCRD+OTHR+text".
    const QString remark =
        i._type == u"?" ? i.FmlyCd + QStringLiteral("+") + i.SubFmlyCd + QStringLiteral("+") + i.Ustrd : i.Ustrd;
    return {i.Dt, i._type, amount, debtor, creditor, remark};
}

}  // namespace vx
