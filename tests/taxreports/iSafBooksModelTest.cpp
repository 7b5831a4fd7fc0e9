// The i.SAF run over random books, read from outside: each seed lays out partners (with and
// without cards, foreign, without a VAT number, special-scheme ones, names with Lithuanian
// letters and XML's own characters), tax codes of several classifier rates (exempt, rateless,
// grouped under a blank group, without a card of their own, a few unusable ones) and issued
// and received invoices around the window (several VAT codes on one document, quantities
// with decimals, half cents, credit notes, annulled and returned ones, receipt dates on the
// other side of the window, foreign currency, headers a cent off their lines), and a random
// choice of the dialog's sides and boxes. The real run writes the file; it is checked with
// xmllint, then a model script beside this test reads it, and the run's summary report rows,
// against the books. A refused run must leave no file and name the document the model refuses.
#include "taxreports/iSafRun.h"

#include "shell/Run.h"
#include "taxreports/TaxFileModelCases.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#ifndef VX_ISAF_BOOKS_MODEL
#error "VX_ISAF_BOOKS_MODEL names the model script"
#endif

namespace {

constexpr int32_t kFrom = 20240301, kTo = 20240331;

struct TaxCode {
    const char* Code;
    const char* Group;
    const char* Line1;
    double Rate;  // what the books' lines charge
};

// The codes the fixture's company has, and more: the last three cannot be told to the tax
// authority (a retired classifier code, a rate that is not its code's, a formula on a
// rateless code).
const TaxCode kCodes[] = {
    {"S21", "PVM1", "A0*21%", 21}, {"S9", "PVM2", "A0*9%", 9},  {"S0", "PVM12", "", 0},
    {"ATV", "PVM21", "", 0},       {"PVM1", "", "A0*21%", 21}, {"PVM3", "", "A0*5%", 5},
    {"L5", "PVM5", "", 0},         {"S4", "PVM4", "A0*21%", 21}, {"S9X", "PVM2", "A0*21%", 21},
    {"L5F", "PVM5", "A0*5%", 5},
};
constexpr int kUsableCodes = 7;
// A code without a card of its own: its own text is its classifier code.
const TaxCode kCardless = {"PVM9", "", "", 21};

struct Party {
    const char* Code;
    const char* Name;
    const char* Vat;
    const char* Register;
    const char* Country;
    const char* Proprty;
};

const Party kParties[] = {
    {"PIRK", "UAB „Šilas & Ko“", "LT100000011", "300000001", "LT", ""},
    {"TIEK", "<Tėvas> ir \"sūnūs\"", "LT200000022", "LT-400 001", "", ""},
    {"VOKI", "Mueller & Soehne GmbH", "DE123456789", "HRB 12345678", "DE", ""},
    {"ESTI", "Oun OU", "EE100", "", "Eesti", ""},
    {"ASMU", "Žygimantas Ąžuolas", "", "38001010000", "LT", ""},
    {"BEKO", "", "", "", "", ""},
    {"ADV", "Senienos 'Ūla'", "LT300000033", "500000001", "LT", "ADVNTR"},
    {"LATV", "SIA Abele", "LV40000000001", "", "LV", ""},
    // A name as long as the card holds.
    {"ILGA", "Ilgas vardas su ĄČĘĖĮŠŲŪŽ ąčęėįšųūž ir <&>'\" ženklai.", "LT999999999999", "ABC", "", ""},
};
// A partner code with no card.
constexpr const char* kNoCard = "NERA";

class Books : public vxtest::SeededChoices {
public:
    using SeededChoices::SeededChoices;
    // A line's code: mostly usable ones, now and then a cardless or an unusable one.
    const TaxCode& code()
    {
        if (chance(0.06))
            return kCardless;
        if (chance(0.012))
            return kCodes[kUsableCodes + pick(int(std::size(kCodes)) - kUsableCodes)];
        return kCodes[pick(kUsableCodes)];
    }
    const char* partner() { return chance(0.1) ? kNoCard : oneOf(kParties).Code; }
    // Half cents, so that every product with a quarter quantity is exact.
    double halfCents(int aMax) { return pick(aMax * 2) / 2.0 + 0.5; }
};

class iSafBooksModel : public vxtest::TaxFileModelCompany {
protected:
    iSafBooksModel()
    {
        // The fixture's own codes are part of kCodes.
        clearFile(dbWDED);
        for (const TaxCode& c : kCodes)
            addVatCode(c.Code, c.Group, c.Line1);
        for (const Party& p : kParties)
            addParty({p.Code, p.Name, p.Vat, p.Register, p.Country, p.Proprty});
        for (const TaxCode& c : kCodes)
            taxCodes_.append(QJsonObject{{"code", c.Code}, {"group", c.Group}, {"line1", c.Line1}});
        parties_.append(QJsonObject{{"code", "MES"},
                                    {"name", "UAB Mes"},
                                    {"vat", "LT100000001"},
                                    {"register", "123456789"},
                                    {"country", "LT"},
                                    {"proprty", ""}});
        for (const Party& p : kParties)
            parties_.append(QJsonObject{{"code", p.Code},
                                        {"name", QString::fromUtf8(p.Name)},
                                        {"vat", p.Vat},
                                        {"register", p.Register},
                                        {"country", p.Country},
                                        {"proprty", p.Proprty}});
    }

    static QString letter(char aChar) { return aChar ? QString(QLatin1Char(aChar)) : QString(); }

    // The fields an issued and a received header share; the header's tax code.
    template <typename Header>
    static const TaxCode& fillHeader(Books& aBooks, Header& aHeader, int aIndex, const char* aStatuses,
                                     const char* aKinds)
    {
        aHeader.Status = aBooks.letterOf(aStatuses);
        aHeader.InvType = aBooks.letterOf(aKinds);
        aHeader.TransNo = aBooks.chance(0.7) ? 1 + aIndex : 0;
        aHeader.Currency.setRaw(aBooks.chance(0.2) ? "USD" : "EUR");
        const TaxCode& code = aBooks.code();
        aHeader.Tax.Code.setRaw(code.Code);
        aHeader.Tax.Mode = 'P';
        return code;
    }

    // What an issued and a received header share, for the model.
    template <typename Header>
    static QJsonObject headerJson(const QString& aNumber, const Header& aHeader, const char* aTaxCode,
                                  const QJsonArray& aLines)
    {
        return QJsonObject{{"number", aNumber},
                           {"date", int(aHeader.Date)},
                           {"status", letter(aHeader.Status)},
                           {"mode", letter(aHeader.Mode)},
                           {"kind", letter(aHeader.InvType)},
                           {"transNo", int(aHeader.TransNo)},
                           {"taxCode", aTaxCode},
                           {"vat", qint64(aHeader.Tax.Amnt)},
                           {"amount", qint64(aHeader.Amount)},
                           {"lines", aLines}};
    }

    void addSales(Books& aBooks, QJsonArray& aOut, unsigned aSeed)
    {
        static const int32_t kDates[] = {20240229, kFrom, 20240310, 20240315, kTo, 20240401};
        const int count = 2 + aBooks.pick(6);
        for (int i = 0; i < count; ++i) {
            invoice_header_record_type h{};
            const QString number = i == 0 && aSeed % 3 == 0
                                       ? QStringLiteral("S%1-%2").arg(aSeed).arg(i).leftJustified(20, u'9')
                                       : QStringLiteral("S%1-%2").arg(aSeed).arg(i);
            h.InvCode.setText(number);
            h.Payee.Code.setRaw(aBooks.partner());
            h.Customer.Code = h.Payee.Code;
            h.Date = aBooks.oneOf(kDates);
            h.Mode = aBooks.chance(0.1) ? 'n' : 'I';
            const TaxCode& headerCode = fillHeader(aBooks, h, i, "PIIGAkUNeX", "PPPPPVnS");
            QJsonArray lines;
            double vatCents = 0, netCents = 0;
            const int lineCount = 1 + aBooks.pick(3);
            for (int n = 0; n < lineCount; ++n) {
                static const std::pair<int32_t, uint8_t> kUnits[] = {{1, 0}, {3, 0}, {25, 1}, {125, 2}, {0, 0},
                                                                     {-1, 0}, {1, 0}};
                const auto [units, decimal] = aBooks.oneOf(kUnits);
                const TaxCode& c = aBooks.chance(0.2) ? headerCode : aBooks.code();
                const bool own = !aBooks.chance(0.15);  // else the header's code
                const char mode = aBooks.chance(0.03) ? 'N' : aBooks.chance(0.25) ? 'T' : 'P';
                const double price = aBooks.halfCents(20000);
                const double disc = aBooks.chance(0.2) ? aBooks.halfCents(int(price / 4) + 1) : 0;
                const double vat = std::round((mode == 'T' ? price : price - disc) * c.Rate / 50.0) / 2.0;
                invoice_detail_record_type l{};
                l.InvCode = h.InvCode;
                l.LineNo = uint16_t(n + 1);
                l.Item.ProdCode.setRaw("PREKE");
                l.Item.Units = units;
                l.Item.Decimal = decimal;
                l.UnitSale.Price = price;
                l.UnitSale.DiscAmnt = disc;
                l.UnitSale.Tax.Code.setRaw(own ? c.Code : "");
                l.UnitSale.Tax.Mode = mode;
                l.UnitSale.Tax.Amnt = vat;
                insert(dbINLN, l);
                const double q = units / std::pow(10.0, decimal);
                vatCents += std::round(q * vat);
                netCents += std::round(q * (price - disc - (mode == 'T' ? vat : 0)));
                lines.append(QJsonObject{{"taxCode", own ? c.Code : ""},
                                         {"mode", letter(mode)},
                                         {"units", units},
                                         {"decimal", decimal},
                                         {"price", price},
                                         {"disc", disc},
                                         {"vat", vat}});
            }
            // A header a cent off its lines now and then: the header's amounts are the file's.
            h.Tax.Amnt = int64_t(vatCents + (aBooks.chance(0.15) ? 1 : 0)) * 100;
            h.Amount = int64_t(netCents) * 100 + h.Tax.Amnt;
            insert(dbINVC, h);
            QJsonObject sale = headerJson(number, h, headerCode.Code, lines);
            sale["buyer"] = h.Payee.Code.text();
            aOut.append(sale);
        }
    }

    void addPurchases(Books& aBooks, QJsonArray& aOut, unsigned aSeed)
    {
        static const int32_t kDates[] = {20230331, 20230401, 20230915, 20240229, kFrom,    20240305, 20240320,
                                         20240325, kTo,      kTo,      20240401, 20240615, 20250415, 20250601};
        static const int32_t kReceipts[] = {0, 0, 0, 20240229, 20240305, 20240315, kTo, 20240401};
        const int count = 3 + aBooks.pick(8);
        for (int i = 0; i < count; ++i) {
            purchase_header_record_type h{};
            const QString number = QStringLiteral("P%1-%2").arg(aSeed).arg(i);
            h.PrchCode.setText(number);
            h.From.Code.setRaw(aBooks.partner());
            h.Date = aBooks.oneOf(kDates);
            h.RcptDate = aBooks.oneOf(kReceipts);
            h.Mode = aBooks.letterOf("GGGPa");
            const TaxCode& headerCode = fillHeader(aBooks, h, i, "PPGGNAKZ", "PPPPKinX");
            // Lines without a tax part stand for the header's code.
            const bool bare = aBooks.chance(0.2);
            const bool extra = aBooks.chance(0.2);
            QJsonArray lines;
            int64_t vat = 0, taxable = 0;
            const int lineCount = bare ? 1 : 1 + aBooks.pick(3);
            for (int n = 0; n < lineCount; ++n) {
                const TaxCode& c = aBooks.chance(0.3) ? headerCode : aBooks.code();
                const bool own = !aBooks.chance(0.1);
                const char mode = aBooks.chance(0.03) ? 'r' : 'P';
                const int64_t lineTaxable = bare ? 0 : int64_t(aBooks.pick(2000000)) * 100;
                const int64_t lineVat = bare ? 0 : int64_t(std::llround(lineTaxable * c.Rate / 10000.0)) * 100;
                purchase_detail_record_type l{};
                l.PrchCode = h.PrchCode;
                l.LineNo = uint16_t(n + 1);
                l.ItemProdCode.setRaw("PREKE");
                l.Quantity = 1;
                if (!bare) {
                    l.iSAF.Tax.Code.setRaw(own ? c.Code : "");
                    l.iSAF.Tax.Mode = mode;
                    l.iSAF.Tax.Amnt = lineVat;
                    l.iSAF.TaxableAmnt = lineTaxable;
                }
                insert(dbPCLN, l);
                vat += lineVat;
                taxable += lineTaxable;
                lines.append(QJsonObject{{"taxCode", bare || !own ? "" : c.Code},
                                         {"mode", bare ? QString() : letter(mode)},
                                         {"vat", qint64(l.iSAF.Tax.Amnt)},
                                         {"taxable", qint64(l.iSAF.TaxableAmnt)}});
            }
            if (bare) {
                taxable = int64_t(aBooks.pick(1000000)) * 100;
                vat = int64_t(std::llround(taxable * headerCode.Rate / 10000.0)) * 100;
            }
            // Cents off the lines: up to 0,05 is the header's rounding, above it a fault.
            static const int64_t kOff[] = {0, 0, 0, 0, 0, 0, 0, 100, -300, 500, 600};
            h.Tax.Amnt = vat + aBooks.oneOf(kOff);
            h.Amount = taxable + vat;
            if (extra) {
                h.ExtraTax._Type = wpAMOUNT;
                h.ExtraTax.Amount = int64_t(1 + aBooks.pick(500)) * 100;
                h.Amount += h.ExtraTax.Amount;
            }
            insert(dbPCHD, h);
            QJsonObject purchase = headerJson(number, h, headerCode.Code, lines);
            purchase["supplier"] = h.From.Code.text();
            purchase["rcpt"] = int(h.RcptDate);
            purchase["extra"] = qint64(extra ? h.ExtraTax.Amount : 0);
            aOut.append(purchase);
        }
    }

    static iSafRequest request(Books& aBooks, QJsonObject& aOut)
    {
        iSafRequest r;
        iSafSelection& s = r.Selection;
        s.Issued = aBooks.chance(0.8);
        s.Received = !s.Issued || aBooks.chance(0.75);
        s.IssuedFrom = s.ReceivedFrom = kFrom;
        s.IssuedTo = s.ReceivedTo = kTo;
        s.PartNumber = QStringLiteral("MES2403111234");
        s.RegistrationByReceipt = aBooks.chance(0.5);
        r.WidenReceived = aBooks.chance(0.8);
        r.ToPurchase = r.ToInvoice = QString(20, QLatin1Char('Z'));
        r.ToVendor = r.ToCustomer = QString(10, QLatin1Char('Z'));
        r.PrchTax = !aBooks.chance(0.1);
        r.PrchReceipt = aBooks.chance(0.5);
        r.PrchNoTax = aBooks.chance(0.5);
        r.PrchBuyer = aBooks.chance(0.8);
        for (bool& b : r.PrchStatus)
            b = aBooks.chance(0.75);
        r.PrchOnlyGl = aBooks.chance(0.2);
        r.InvcTax = !aBooks.chance(0.1);
        r.InvcWaybill = aBooks.chance(0.5);
        r.InvcNoTax = aBooks.chance(0.5);
        for (bool& b : r.InvcStatus)
            b = aBooks.chance(0.75);
        r.InvcOnlyGl = aBooks.chance(0.2);
        const auto boxes = [](const auto& aBoxes) {
            QJsonArray a;
            for (bool b : aBoxes)
                a.append(b);
            return a;
        };
        aOut = QJsonObject{{"issued", s.Issued},
                           {"received", s.Received},
                           {"issuedFrom", kFrom},
                           {"issuedTo", kTo},
                           {"receivedFrom", kFrom},
                           {"receivedTo", kTo},
                           {"byReceipt", s.RegistrationByReceipt},
                           {"widen", r.WidenReceived},
                           {"prchTax", r.PrchTax},
                           {"prchReceipt", r.PrchReceipt},
                           {"prchNoTax", r.PrchNoTax},
                           {"prchBuyer", r.PrchBuyer},
                           {"prchStatus", boxes(r.PrchStatus)},
                           {"prchOnlyGl", r.PrchOnlyGl},
                           {"invcTax", r.InvcTax},
                           {"invcWaybill", r.InvcWaybill},
                           {"invcNoTax", r.InvcNoTax},
                           {"invcStatus", boxes(r.InvcStatus)},
                           {"invcOnlyGl", r.InvcOnlyGl},
                           {"numberOfParts", s.NumberOfParts},
                           {"partNumber", s.PartNumber}};
        return r;
    }

    // The summary report's rows of a run, their list slots by index from 1, the empty ones left out.
    static QJsonArray rowsJson(const std::vector<iSAFExcel_record>& aRows)
    {
        QJsonArray out;
        for (const iSAFExcel_record& r : aRows) {
            QJsonObject taken;
            for (std::size_t k = 0; k < r.VAT.size(); ++k)
                if (r.VAT[k][0] != 0 || r.VAT[k][1] != 0)
                    taken[QString::number(k + 1)] = QJsonArray{qint64(r.VAT[k][0]), qint64(r.VAT[k][1])};
            out.append(QJsonObject{{"date", r.Date},
                                   {"number", r.InvNo},
                                   {"returned", r.Returned},
                                   {"vatReg", r.VATReg},
                                   {"name", r.Name},
                                   {"slots", taken}});
        }
        return out;
    }

    // One seed's books, run; its case for the model.
    QJsonObject runSeed(unsigned aSeed)
    {
        for (db_type db : {dbINVC, dbINLN, dbPCHD, dbPCLN})
            clearFile(db);
        Books books(aSeed);
        QJsonArray sales, purchases;
        addSales(books, sales, aSeed);
        addPurchases(books, purchases, aSeed);
        QJsonObject req;
        const iSafRequest r = request(books, req);
        iSafRunResult result;
        const QJsonObject outcome = vxtest::fileOutcome(
            [&] { result = runISaf({&file(dbINVC), &file(dbPCHD), files()}, r, path(), vx::RunHooks{}); }, path(),
            QStringLiteral("isaf_1_2.xsd"), kept(aSeed));
        return QJsonObject{{"seed", int(aSeed)},
                           {"books", vxtest::taxFileBooks(QJsonObject{{"parties", parties_},
                                                                      {"taxcodes", taxCodes_},
                                                                      {"sales", sales},
                                                                      {"purchases", purchases}})},
                           {"request", req},
                           {"outcome", outcome},
                           {"rows", QJsonObject{{"sales", rowsJson(result.InvoiceRows)},
                                                {"purchases", rowsJson(result.PurchaseRows)}}}};
    }

    QJsonArray parties_, taxCodes_;
};

}  // namespace

TEST_F(iSafBooksModel, RandomBooksAgreeWithTheModel)
{
    expectModelAgrees([&](unsigned aSeed) { return runSeed(aSeed); }, QStringLiteral(VX_ISAF_BOOKS_MODEL));
}
