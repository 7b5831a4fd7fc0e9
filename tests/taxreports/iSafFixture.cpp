#include "taxreports/iSafFixture.h"

#include "data/Dedu_Dat.h"
#include "support/SchemaCheck.h"

#include <QFile>
#include <gtest/gtest.h>

namespace vxtest {

iSafCompany::iSafCompany() : RunCompanyTest({.Today = QDate(2024, 4, 2), .OpenYears = 1})
{
    putOwnCompany("MES");
    addParty({"MES", "UAB Mes", "LT100000001", "123456789", "LT"});
    addVatCode("S21", "PVM1", "A0*21%");
    addVatCode("S9", "PVM2", "A0*9%");
    addVatCode("S0", "PVM12", "");
    addVatCode("ATV", "PVM21", "");
}

void iSafCompany::addParty(const iSafPartySpec& aSpec)
{
    customer_record_type c{};
    c.Code.setRaw(aSpec.Code);
    c.Name.setText(QString::fromUtf8(aSpec.Name));
    c.newVATRegisterCode.setRaw(aSpec.Vat);
    c._Register.setRaw(aSpec.Register);
    c.Location.Country.setRaw(aSpec.Country);
    c.Proprty.setRaw(aSpec.Proprty);
    insert(dbCUST, c);
}

void iSafCompany::addVatCode(const char* aCode, const char* aGroup, const char* aLine1)
{
    deduction_record_type d{};
    d.Code.setRaw(aCode);
    d.GroupCode.setRaw(aGroup);
    d.Name.setRaw(aCode);
    d.Mode = 'P';
    d.TaxType = 'P';
    d.Formulas[0].setRaw(aLine1);
    insert(dbWDED, d);
}

invoice_header_record_type iSafCompany::addSale(const char* aNumber, const char* aBuyer, int32_t aDate,
                                                const char* aTaxCode, int64_t aVat, int64_t aAmount, char aStatus)
{
    invoice_header_record_type h{};
    h.InvCode.setRaw(aNumber);
    h.Payee.Code.setRaw(aBuyer);
    h.Customer.Code.setRaw(aBuyer);
    h.Date = aDate;
    h.Status = aStatus;
    h.Tax.Code.setRaw(aTaxCode);
    h.Tax.Mode = 'P';
    h.Tax.Amnt = aVat;
    h.Amount = aAmount;
    h.InvType = 'P';
    insert(dbINVC, h);
    return h;
}

void iSafCompany::addSaleLine(const char* aNumber, uint16_t aLineNo, const char* aTaxCode, char aMode, double aPrice,
                              double aVat)
{
    invoice_detail_record_type l{};
    l.InvCode.setRaw(aNumber);
    l.LineNo = aLineNo;
    l.Item.ProdCode.setRaw("PREKE");
    l.Item.Store.setRaw("S1");
    l.Item.Units = 1;
    l.UnitSale.Price = aPrice;
    l.UnitSale.Tax.Code.setRaw(aTaxCode);
    l.UnitSale.Tax.Mode = aMode;
    l.UnitSale.Tax.Amnt = aVat;
    insert(dbINLN, l);
}

purchase_header_record_type iSafCompany::addPurchase(const char* aNumber, const char* aSupplier, int32_t aDate,
                                                     const char* aTaxCode, int64_t aVat, int64_t aAmount,
                                                     char aStatus, char aKind, int32_t aRcptDate)
{
    purchase_header_record_type h{};
    h.PrchCode.setRaw(aNumber);
    h.From.Code.setRaw(aSupplier);
    h.Date = aDate;
    h.RcptDate = aRcptDate;
    h.Status = aStatus;
    h.Tax.Code.setRaw(aTaxCode);
    h.Tax.Mode = 'P';
    h.Tax.Amnt = aVat;
    h.Amount = aAmount;
    h.InvType = aKind;
    insert(dbPCHD, h);
    return h;
}

void iSafCompany::addPurchaseLine(const char* aNumber, uint16_t aLineNo, const char* aTaxCode, char aMode,
                                  int64_t aVat, int64_t aTaxable)
{
    purchase_detail_record_type l{};
    l.PrchCode.setRaw(aNumber);
    l.LineNo = aLineNo;
    l.ItemProdCode.setRaw("PREKE");
    l.Quantity = 1;
    l.iSAF.Tax.Code.setRaw(aTaxCode);
    l.iSAF.Tax.Mode = aMode;
    l.iSAF.Tax.Amnt = aVat;
    l.iSAF.TaxableAmnt = aTaxable;
    insert(dbPCLN, l);
}

iSafSelection iSafCompany::both() const
{
    iSafSelection s;
    s.Issued = s.Received = true;
    s.IssuedFrom = s.ReceivedFrom = 20240301;
    s.IssuedTo = s.ReceivedTo = 20240331;
    s.PartNumber = QStringLiteral("MES2403111234");
    return s;
}

iSafFiles iSafCompany::files() { return {&file(dbCUST), &file(dbINLN), &file(dbPCLN), &file(dbWDED)}; }

std::unique_ptr<TiSafWriter> iSafCompany::writer(const iSafSelection& aSelection, const TaxStatusShow& aShow)
{
    return std::make_unique<TiSafWriter>(aSelection, files(), aShow);
}

void iSafCompany::writeDocuments(const QString& aPath)
{
    auto w = writer(both());
    for (const QByteArray& r : records(dbINVC))
        w->addIssued(*reinterpret_cast<const invoice_header_record_type*>(r.constData()));
    for (const QByteArray& r : records(dbPCHD))
        w->addReceived(*reinterpret_cast<const purchase_header_record_type*>(r.constData()));
    w->write(aPath);
}

QString iSafCompany::path() const { return install.spool() + QStringLiteral("/iSAF_MES2403111234.XML"); }

QDomDocument iSafCompany::written(TiSafWriter& aWriter)
{
    aWriter.write(path());
    const QString errors = schemaErrors(path(), QStringLiteral("isaf_1_2.xsd"));
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    QFile f(path());
    QDomDocument doc;
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f, true))
        ADD_FAILURE() << "the written file is not XML";
    return doc;
}

QStringList elementTexts(const QDomDocument& aDoc, const QString& aName)
{
    QStringList out;
    const QDomNodeList nodes = aDoc.elementsByTagName(aName);
    for (int i = 0; i < nodes.size(); ++i)
        out << nodes.at(i).toElement().text();
    return out;
}

bool hasElement(const QDomDocument& aDoc, const QString& aName) { return !aDoc.elementsByTagName(aName).isEmpty(); }

}  // namespace vxtest
