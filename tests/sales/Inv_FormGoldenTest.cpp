// Every placeholder of the invoice template printed for three invoices (issued with three
// VAT rates, a kit and a line without a card; returned; in US dollars), once from a
// template naming them and once from one using their codes; both must give the cells of
// the golden table of the golden folder. VX_UPDATE_GOLDEN=1 rewrites the table from the run.
#include "InvValuesFixture.h"

#include "data/Bank_Dat.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Msg_Dat.h"
#include "data/SysUtils.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "sales/Inv_FormFields.h"
#include "support/FixedClock.h"

#include <QFile>

namespace {

using vxtest::InvoiceValuesLine;
using vxtest::TemplateCellSpec;

// Prints three invoices, each from two equivalent templates, and compares the dumped cells with a
// stored text. The fixture's constructor fills the records a print looks up, invoice() and lines()
// build what is printed, form() lays the placeholders out on a sheet, and dump() writes that
// template, prints it and turns the workbook into text. The by-name dumps are joined into one
// string, which is either compared with the golden file or written over it. Any change to the
// records or to the layout in form() therefore changes the expected text.
QString goldenFile() { return QStringLiteral(VX_SALES_GOLDEN "/invoice_placeholders.txt"); }

class InvoiceGolden : public vxtest::InvoiceValues {
protected:
    // The clock is set before the body runs, so records inserted below and everything printed
    // later see 15 March 2024, 9:30. A moving date would make the golden text differ from day to
    // day.
    InvoiceGolden() : clock_(QDateTime(QDate(2024, 3, 15), QTime(9, 30)))
    {
        customers.addCustomer({.Code = "PARD", .Register = "111111", .VatCode = "LT111", .BankCode = "B1",
                               .BankAccount = "LT701010", .SecondAccount = "LT702020", .Name = "UAB Pardavėjas"});
        customers.addCustomer({.Code = "PIRK2", .Register = "222222", .VatCode = "LT222", .BankCode = "B2",
                               .BankAccount = "LT803030", .Name = "UAB Pirkėjas"});
        customers.addCustomer({.Code = "VEZ", .Register = "333333", .Name = "UAB Vežėjas"});
        customers.addCustomer({.Code = "PRIST", .Name = "Parduotuvė"});
        // B1 names B3 as its correspondent and has an account there, while B2 leaves both empty,
        // so the seller's and the buyer's bank placeholders cover both cases.
        bank("B1", "Bankas Vienas", "BNKALT2X", "B3", "DE1100");
        bank("B2", "Bankas Du", "BNKBLT2X", "", "");
        bank("B3", "Korespondentas", "CORRDE2X", "", "");
        // N2 fills several description lines and N3 only one. The invoice also carries the code
        // N4, for which no message is inserted here.
        note("N2", {"Pirma eilutė", "Antra", "Trečia"});
        note("N3", {"Tik viena"});
        product("0451", 1.5, 2, 1200, 'N', "4770001", "LT");
        product("4510", 0, 0, 0, 'N', "", "");
        product("KIT", 0, 0, 4000, 'T', "", "");
        product("K1", 0.5, 0.6, 0, 'N', "", "");
        product("K2", 0, 0, 0, 'N', "", "");
        const product_header_record_type card = vxtest::productCard("2010", "0451", "S");
        // The receipt of 1 March is the layer the sale below draws on: its LayerDate equals this
        // Date and both have cost 600. The sale's document AB-0012 is the code of the first
        // invoice only.
        product_line_record_type receipt = vxtest::stockLine(card, {.Kind = '+', .Date = 20240301, .Units = 10,
                                                                    .Cost = 600, .Doc = "PIR-1", .DocDb = dbPCHD});
        receipt.Descr.setText(QStringLiteral("Partija 7"));
        insert(dbPDLN, receipt);
        products.addLine(card, {.Kind = 'F', .Date = 20240310, .Units = -2, .Cost = 600, .Doc = "AB-0012",
                                .LayerDate = 20240301});
        customers.addCard('D', "2410", "PIRK2", "", vxtest::units(100));
        customers.addRate(20240310, {{"USD", 1.25f}, {"EUR", 1.0f}});
        changeSettings("DEFAULT PRODUCT", [](QByteArray& r) {
            // The record is only ever lengthened, with zero bytes, so the write at TransferNotesAt
            // stays in range and longer settings keep their tail.
            r.resize(std::max<qsizetype>(r.size(), vx::gnrl::TransferNotesAt + 1), '\0');
            r[vx::gnrl::TransferNotesAt] = 'T';
        });
        changeSettings("DEFAULT MANAGER", [](QByteArray& r) {
            // Each name is stored as a length byte followed by its text. The slots start 64 bytes
            // apart or a multiple of it (18, 82, 210), and 274 is 210 + 64, the end of the last
            // one.
            r.resize(std::max<qsizetype>(r.size(), 274), '\0');
            for (const auto& [at, name] : {std::pair{18, "Vadovas"}, {82, "Buhalteris"}, {210, "Sandėlininkas"}}) {
                const QByteArray kbl = String2Kbl(QString::fromUtf8(name));
                r[at] = char(kbl.size());
                // As many bytes are replaced as are put in, so the record keeps its length and the
                // following slots their offsets.
                r.replace(at + 1, kbl.size(), kbl);
            }
        });
    }

    void bank(const char* aCode, const char* aName, const char* aSwift, const char* aCorresp, const char* aAccount)
    {
        bank_record_type b{};
        b.Code.setRaw(aCode);
        b.Name.setText(QString::fromUtf8(aName));
        b.SWIFT.setRaw(aSwift);
        b.CorrespBank.setRaw(aCorresp);
        b._CorrespAccount.setRaw(aAccount);
        insert(dbBANK, b);
    }
    void note(const char* aCode, const std::vector<const char*>& aLines)
    {
        message_record_type m{};
        m.Code.setRaw(aCode);
        m.Warning = 'N';
        // The index isn't checked, so aLines must not be longer than Description. Lines not given
        // stay zero from the initialisation above.
        for (size_t i = 0; i < aLines.size(); ++i)
            m.Description[i].setText(QString::fromUtf8(aLines[i]));
        insert(dbMSG, m);
    }
    void product(const char* aCode, double aWeight, double aBrutto, double aSalePrice, char aAssembly, const char* aBarCode,
                 const char* aOrigin)
    {
        product_header_record_type c = vxtest::productCard("2010", aCode, "S", 0, 'F', aAssembly);
        c.Weight = aWeight;
        c.Customs.WeightBrutto = aBrutto;
        c.UnitSalePrice = aSalePrice;
        c.BarCode.setRaw(aBarCode);
        // Copies the letters without a terminator; an empty origin copies nothing and leaves the
        // field zero.
        std::memcpy(c.Customs.Origin, aOrigin, std::strlen(aOrigin));
        products.addCard(c);
    }

    static invoice_header_record_type invoice(const char* aCode, char aStatus, const char* aCurrency)
    {
        invoice_header_record_type h = header(aCode, aStatus);
        h.Payee.Code.setRaw("PIRK2");
        h.Payee.BankCode.setRaw("B2");
        h.Payee._Account.setRaw("LT803030");
        h.Customer.Code.setRaw("PARD");
        h.Customer.BankCode.setRaw("B1");
        h.Customer._Account.setRaw("LT701010");
        h.Currency.setRaw(aCurrency);
        h.Tax.Code.setRaw("PVM21");
        // The totals agree with lines(), in hundredths of its figures: 2*1000 + 500 + 3000 + 3*100
        // = 5800 gives 580000 before tax, 2*210 + 45 + 630 + 3*5 = 1110 gives 111000 tax, together
        // 691000. The discount 29000 is 5 percent of 580000. Change lines and header together.
        h.Tax.Amnt = 111000;
        h.Amount = 691000;
        h.AmountPayed = 200000;
        h.DiscAmnt = 29000;
        h.DiscTaken._Type = wpPERCENT;
        h.DiscTaken.Percent = 0.05f;
        h.DueDays = 21;
        const char* codes[] = {"VEZ", "N2", "N3", "N4"};
        // AddCodes is one buffer of ten-byte slots, so code k starts at 10 * k and must not exceed
        // ten characters.
        for (int k = 0; k < 4; ++k)
            std::memcpy(h.AddCodes + 10 * k, codes[k], std::strlen(codes[k]));
        h.ediSoftOrderNo.setRaw("ORD-77");
        h.ediSoftDeliveryCode.setRaw("PRIST");
        return h;
    }
    static std::vector<invoice_detail_record_type> lines()
    {
        // K1 and K2 follow KIT without a price of their own, an empty record sits in the middle,
        // and NERA has no product card.
        return {InvoiceValuesLine("0451", 2, 1000, "PVM21", 210, 600), InvoiceValuesLine("4510", 1, 500, "PVM9", 45, 300),
                InvoiceValuesLine("KIT", 1, 3000, "PVM21", 630),       InvoiceValuesLine("K1", 2, 0, "", 0, 700),
                InvoiceValuesLine("K2", 1, 0, "", 0, 300),             invoice_detail_record_type{},
                InvoiceValuesLine("NERA", 3, 100, "PVM5", 5, 50)};
    }

    // Header placeholders eight to a row from row 1, then the line placeholders in one row.
    static std::vector<TemplateCellSpec> form(bool aByCode)
    {
        std::vector<TemplateCellSpec> cells;
        std::vector<QString> texts;
        const auto place = [&](int aRow, int aCol, int n) {
            texts.push_back(aByCode ? vx::InvoiceFieldCode(n) : u'@' + vx::InvoiceFieldName(n));
            cells.push_back({aRow, aCol, texts.back()});
        };
        int k = 0;
        for (int n = 1; n <= vx::kInvoiceFieldCount; ++n)
            if (!vx::IsInvoiceLineField(n)) {
                place(1 + k / 8, 1 + k % 8, n);
                ++k;
            }
        // Leaves at least one blank row between the blocks. With 127 header placeholders the last
        // is in row 16 and the lines go to row 3 + 127 / 8 = 18.
        const int lineRow = 3 + k / 8;
        int col = 1;
        for (int n = 1; n <= vx::kInvoiceFieldCount; ++n)
            if (vx::IsInvoiceLineField(n))
                place(lineRow, col++, n);
        return cells;
    }

    QString dump(TInvcPrtForm* aForm, bool aByCode)
    {
        return vxtest::dumpWorkbook(
            printWorkbook(aForm, vxtest::writeInvoiceTemplate(templatePath("forma.xlsx"), form(aByCode))));
    }

private:
    // A member, so that the fixed time lasts through the test body and not just the constructor.
    vxtest::FixedClock clock_;
};

TEST_F(InvoiceGolden, EveryPlaceholderByNameAndByCode)
{
    const struct {
        const char* code;
        char status;
        const char* currency;
    } invoices[] = {{"AB-0012", invsISSUED, "EUR"}, {"AB0013", invsRETURNED, "EUR"}, {"0007", invsPREPARED, "USD"}};
    QString actual;
    for (const auto& i : invoices) {
        TInvcPrtForm* f = showing(invoice(i.code, i.status, i.currency), lines());
        const QString byName = dump(f, false);
        // The words of the total wrap and their row grows.
        vx::TemplateWorkbook book(invoiceFile(f, "xlsx"));
        EXPECT_TRUE(book.style(book.cellStyle(4, 4)).wrapText) << i.code;
        EXPECT_GT(book.rowHeight(4), 15) << i.code;
        EXPECT_EQ(dump(f, true), byName) << i.code << ": the codes print what the names print";
        actual += QStringLiteral("== %1 %2 %3\n").arg(QString::fromUtf8(i.code), QChar(i.status), QString::fromUtf8(i.currency)) +
                  byName + u'\n';
    }
    QFile golden(goldenFile());
    // An updating run returns without comparing, so it checks only that names and codes agree and
    // the wrapped cell.
    if (qEnvironmentVariableIntValue("VX_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
        golden.write(actual.toUtf8());
        return;
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << goldenFile().toStdString();
    EXPECT_EQ(actual.toStdString(), QString::fromUtf8(golden.readAll()).toStdString());
}

}  // namespace
