#pragma once
// A company for the i.SAF writer: its own card MES (registration code 123456789), buyers and
// suppliers, VAT codes S21 (PVM1), S9 (PVM2), S0 (PVM12, 0 %), ATV (PVM21, no rate), and
// invoices and purchases with their lines written to the files as the dialogs store them.
// Amounts are money (x 10000); sale lines per unit in cents.
#include "data/Cust_Dat.h"
#include "data/Inv_Dat.h"
#include "data/Prch_Dat.h"
#include "support/RunCompany.h"
#include "taxreports/iSafWriter.h"

#include <QDomDocument>
#include <QString>
#include <QStringList>
#include <memory>

namespace vxtest {

struct iSafPartySpec {
    const char* Code;
    const char* Name = "";
    const char* Vat = "";
    const char* Register = "";
    const char* Country = "";
    const char* Proprty = "";
};

class iSafCompany : public RunCompanyTest {
protected:
    iSafCompany();

    void addParty(const iSafPartySpec& aSpec);
    void addVatCode(const char* aCode, const char* aGroup, const char* aLine1);
    invoice_header_record_type addSale(const char* aNumber, const char* aBuyer, int32_t aDate, const char* aTaxCode,
                                       int64_t aVat, int64_t aAmount, char aStatus = 'I');
    // One unit at aPrice cents with aVat cents of VAT.
    void addSaleLine(const char* aNumber, uint16_t aLineNo, const char* aTaxCode, char aMode, double aPrice,
                     double aVat);
    purchase_header_record_type addPurchase(const char* aNumber, const char* aSupplier, int32_t aDate,
                                            const char* aTaxCode, int64_t aVat, int64_t aAmount, char aStatus = 'P',
                                            char aKind = 'P', int32_t aRcptDate = 0);
    // A purchase line's tax part; all zero is a line without one.
    void addPurchaseLine(const char* aNumber, uint16_t aLineNo, const char* aTaxCode, char aMode, int64_t aVat,
                         int64_t aTaxable);

    iSafSelection both() const;
    iSafFiles files();
    std::unique_ptr<TiSafWriter> writer(const iSafSelection& aSelection, const TaxStatusShow& aShow = {});
    // Writes the file checked by the writer, then checks it again with xmllint; its document.
    QDomDocument written(TiSafWriter& aWriter);
    QString path() const;
    // The writer's file of every issued invoice and purchase of the company, at aPath.
    void writeDocuments(const QString& aPath);
};

// The texts of every element of that name in document order.
QStringList elementTexts(const QDomDocument& aDoc, const QString& aName);
// Whether the document has an element of that name.
bool hasElement(const QDomDocument& aDoc, const QString& aName);

}  // namespace vxtest
