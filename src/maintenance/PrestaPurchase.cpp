/*
 * Turns the attribute texts of one document into typed purchase values, throwing at the first that
 * cannot be used. The date is read before the sum because the exchange rate depends on it; the
 * customer file is only searched, for the supplier's code.
 */
#include "maintenance/PrestaPurchase.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/KBL.h"
#include "data/LtPlural.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/TxBtrieve.h"

namespace vx {

namespace {

[[noreturn]] void refusePrestaValue(const char* aAttribute, const presta_record& aDoc, const QString& aText)
{
    throw EVexadorException(1051, QLatin1String(aAttribute) + QStringLiteral(" (") + aDoc.DOCNR + QStringLiteral(") "),
                            aText);
}

}  // namespace

QString customerCodeByRegister(TxBtrieve& aCustomers, const QString& aRegister)
{
    const QByteArray stored = String2Kbl(aRegister);
    customer_record_type probe{};
    // An empty code, or one longer than the field, cannot be looked up and counts as not found.
    if (stored.isEmpty() || stored.size() > qsizetype(probe._Register.MaxLength))
        return {};
    probe._Register.setRaw(stored);
    TKeyBuff key{};
    Record2Key(dbCUST, &probe, keys::CUST::Register, key);
    customer_record_type found{};
    int32_t ref = 0;
    aCustomers.FindRecord(keys::CUST::Register, key, ref, &found);
    return aCustomers.IsamOK ? found.Code.text() : QString();
}

PrestaPurchaseValues prestaPurchaseValues(const presta_record& aDoc, TxBtrieve& aCustomers, RateRecords& aRates)
{
    PrestaPurchaseValues v;
    // The length is taken after conversion, in the bytes that will be stored: 20 pass, 21 are
    // refused.
    if (String2Kbl(aDoc.DOCNR).size() > kPrestaNumberLength)
        throw EVexadorException(1105, QStringLiteral("Dokumento numeris"),
                                LtCount(kPrestaNumberLength, u"simbolis", u"simboliai", u"simbolių"));
    v.Number = aDoc.DOCNR;
    if (!aDoc.DOCDATE.trimmed().isEmpty()) {
        int error = 0;
        v.Date = Str2IntDate(aDoc.DOCDATE, error);
        if (error != 0 || v.Date == 0)
            refusePrestaValue("DOCDATE", aDoc, aDoc.DOCDATE);
    }
    v.Supplier = customerCodeByRegister(aCustomers, aDoc.SUPPLIER);
    // An unknown supplier does not stop the import.
    if (v.Supplier.isEmpty())
        v.Supplier = aDoc.SUPPLIER.left(10);
    int32_t error = 0;
    v.Vat = Str2Money(aDoc.VAT, error);
    if (error != 0)
        refusePrestaValue("VAT", aDoc, aDoc.VAT);
    try {
        v.Price = Str2HomeAmount(aDoc.SUM, v.Date, aRates);
    } catch (const EVexadorException& e) {
        // Only error 106 is reworded to name the attribute and the document; others, such as a
        // missing rate, pass unchanged.
        if (e.ErrorCode() != 106)
            throw;
        refusePrestaValue("SUM", aDoc, aDoc.SUM);
    }
    return v;
}

}  // namespace vx
