/*
 * Builds fixture records for the register's files and stores them through the RunCompany. The
 * single-record methods start from a value-initialised record, fill in what their arguments and
 * defaults give, and insert it. Headers and lines are written independently, and no balance is
 * worked out from the lines. The two standard sets combine these methods and link to journal
 * entries, so the company's standard ledger must be made before them. documentCodes reads the
 * customer codes back from the files that addDocumentsOf fills.
 */
#include "support/CustomerFiles.h"

#include "data/Bank_Dat.h"
#include "data/Cust_Dat.h"
#include "data/Dedu_Dat.h"
#include "data/DrCr_Dat.h"
#include "data/FAss_Dat.h"
#include "data/GnrlSettings.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/MP_Dat.h"
#include "data/OnAcc_Dat.h"
#include "data/Pers_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Rate_Dat.h"
#include "data/Wage_Utl.h"
#include "data/WayB_Dat.h"
#include "shell/Run.h"

#include <stdexcept>

namespace vxtest {

CustomerFiles::CustomerFiles(RunCompany& aCompany) : company_(aCompany)
{
    // addStandardDebts relies on this list: CUST, INVC, PCHD, DCHD and DCLN, which it writes
    // inside a transaction, are opened here, so it has only RATE left to open beforehand. A file
    // added to that set must be opened here or before its transaction starts.
    for (db_type db : {dbCUST, dbBANK, dbMSG, dbACCT, dbDCHD, dbDCLN, dbMPTH, dbINVC, dbPCHD, dbPCLN, dbWAYB, dbPDLN, dbFAHD})
        company_.file(db);
}

void CustomerFiles::addCustomer(const CustomerSpec& aSpec)
{
    customer_record_type c{};
    // Codes go in as bytes through setRaw, while text a person reads is decoded from UTF-8 and
    // passed to setText. Fixture names with Lithuanian letters depend on that second path.
    c.Code.setRaw(aSpec.Code);
    c.Name.setText(*aSpec.Name ? QString::fromUtf8(aSpec.Name) : QStringLiteral("Klientas ") + QString::fromLatin1(aSpec.Code));
    c._Register.setRaw(aSpec.Register);
    c.CreditLimit = aSpec.CreditLimit;
    c.Proprty.setRaw(aSpec.Proprty);
    c.TermsCode.setRaw(aSpec.TermsCode);
    c.newVATRegisterCode.setRaw(aSpec.VatCode);
    std::int32_t errorPos = 0;
    // The discount goes through the program's own parser, so the record holds what typing the text
    // would give. A position other than 0 marks text that does not parse, and the throw comes
    // before the customer is inserted.
    String2ExtraPayment(QString::fromUtf8(aSpec.Discount), c.Discount, errorPos);
    if (errorPos != 0)
        throw std::logic_error("a fixture discount that does not read");
    c.BankCode.setRaw(aSpec.BankCode);
    c.BankAccount.setRaw(aSpec.BankAccount);
    c.SecondAccount.setRaw(aSpec.SecondAccount);
    c.Location.Country.setText(QString::fromUtf8(aSpec.Country));
    for (int i = 0; i < 2; ++i)
        c.Location.Address[i].setText(QString::fromUtf8(aSpec.Address[i]));
    insert(dbCUST, c);
}

void CustomerFiles::addBank(const char* aCode, const char* aName)
{
    bank_record_type b{};
    b.Code.setRaw(aCode);
    b.Name.setText(QString::fromUtf8(aName));
    insert(dbBANK, b);
}

void CustomerFiles::addTaxCode(const char* aCode, char aMode, const std::vector<const char*>& aFormulas,
                               const char* aGroup)
{
    deduction_record_type d{};
    if (aFormulas.size() > std::size(d.Formulas))
        throw std::logic_error("more formula lines than a tax code holds");
    d.Code.setRaw(aCode);
    d.Name.setRaw(aCode);
    d.GroupCode.setRaw(aGroup);
    d.Mode = aMode;
    for (std::size_t i = 0; i < aFormulas.size(); ++i)
        d.Formulas[i].setRaw(aFormulas[i]);
    insert(dbWDED, d);
}

void CustomerFiles::addPayrollTaxCodes()
{
    addTaxCode("SODRAD", 'P', {"A0*3%"}, "SODRA");
    // These two are filled in here and not through addTaxCode because they need a TaxType, which
    // that method does not take. They also carry no group, unlike SODRAD.
    for (const auto& [code, type] : {std::pair{"GPMP", 'l'}, std::pair{"KITAS", 'O'}}) {
        deduction_record_type d{};
        d.Code.setRaw(code);
        d.Name.setRaw(code);
        d.Mode = 'P';
        d.TaxType = type;
        d.Formulas[0].setRaw("A0*20%");
        insert(dbWDED, d);
    }
    company_.changeSettings("DEFAULT WAGES2", [](QByteArray& r) {
        // Overwrites six bytes with six, so the settings record keeps its length and the fields
        // behind this one keep their offsets. The explicit length of 6 brings in the closing zero
        // byte, which ends the name even if a longer one stood there.
        r.replace(vx::gnrl::WagesAddTaxAt + vx::gnrl::CodeSize, 6, QByteArray("sodra\0", 6));
    });
}

void CustomerFiles::addInvoice(const char* aCode, const char* aCustomer, std::int32_t aDate, uint8_t aDueDays,
                               std::int32_t aTransNo)
{
    invoice_header_record_type inv{};
    inv.InvCode.setRaw(aCode);
    // The same customer is both payee and buyer here, whereas addDocumentsOf fills only the buyer.
    inv.Payee.Code.setRaw(aCustomer);
    inv.Customer.Code.setRaw(aCustomer);
    inv.Date = aDate;
    inv.DueDays = aDueDays;
    inv.TransNo = aTransNo;
    insert(dbINVC, inv);
}

void CustomerFiles::addInvoiceLines(const char* aCode, std::uint16_t aLines)
{
    for (std::uint16_t n = 1; n <= aLines; ++n) {
        invoice_detail_record_type l{};
        l.InvCode.setRaw(aCode);
        l.LineNo = n;
        insert(dbINLN, l);
    }
}

void CustomerFiles::addPurchase(const char* aCode, const char* aSupplier, std::int32_t aDate, uint8_t aDueDays,
                                std::int32_t aTransNo)
{
    // This short form leaves Status, Mode and InvType at zero and the buyer blank. The
    // PurchaseSpec overload sets all three letters to 'P' by default, so the two forms do not
    // store equal purchases for the same code, supplier and date.
    purchase_header_record_type p{};
    p.PrchCode.setRaw(aCode);
    p.From.Code.setRaw(aSupplier);
    p.Date = aDate;
    p.DueDays = aDueDays;
    p.TransNo = aTransNo;
    insert(dbPCHD, p);
}

std::int32_t CustomerFiles::addPurchase(const PurchaseSpec& aSpec)
{
    purchase_header_record_type p{};
    p.PrchCode.setRaw(aSpec.Code);
    p.From.Code.setRaw(aSpec.Supplier);
    p.SoldTo.Code.setRaw(aSpec.Buyer);
    p.Date = aSpec.Date;
    p.Status = aSpec.Status;
    p.Mode = aSpec.Mode;
    p.InvType = aSpec.InvType;
    p.TransNo = aSpec.TransNo;
    p.DebtLinkNo = aSpec.DebtLinkNo;
    p.oaLinkNo = aSpec.oaLinkNo;
    p.RcptDate = aSpec.RcptDate;
    p.Amount = aSpec.Amount;
    p.AmountPayed = aSpec.AmountPayed;
    p.Tax.Code.setRaw(aSpec.TaxCode);
    p.Tax.Amnt = aSpec.Tax;
    // Calls the company directly because this class's own insert drops the record position, which
    // the caller needs, for instance to link other records to this purchase.
    return company_.insert(dbPCHD, p);
}

void CustomerFiles::addPurchaseLine(const PurchaseLineSpec& aSpec)
{
    purchase_detail_record_type l{};
    l.PrchCode.setRaw(aSpec.PrchCode);
    l.LineNo = aSpec.LineNo;
    l.ItemName.setText(QString::fromUtf8(aSpec.Name));
    l.Quantity = aSpec.Quantity;
    l.Decimal = aSpec.Decimal;
    l.PrchPrice = aSpec.Price;
    l.ItemProdCode.setRaw(aSpec.ProdCode);
    l.ItemStore.setRaw(aSpec.Store);
    l.iSAF.Tax.Code.setRaw(aSpec.TaxCode);
    l.iSAF.Tax.Amnt = aSpec.Tax;
    insert(dbPCLN, l);
}

std::int32_t CustomerFiles::addCard(char aType, const char* aAccount, const char* aCustomer, const char* aCounter,
                                    std::int64_t aBalance)
{
    drcr_header_record_type h{};
    h._Type = aType;
    h.CtrlAcct.setRaw(aAccount);
    h.Code.setRaw(aCustomer);
    h.Account.setRaw(aCounter);
    // Stored as given. Lines added later do not change it, so a test that reads the balance must
    // pass one that agrees with its lines.
    h.Balance = aBalance;
    return company_.insert(dbDCHD, h);
}

void CustomerFiles::addLine(char aType, const char* aAccount, const char* aCustomer, std::uint16_t aLineNo,
                            std::int32_t aDate, std::int64_t aDb, std::int64_t aCr, const DebtLineExtra& aExtra)
{
    // Writes the line alone: it neither looks for the card nor creates it, so lines may be added
    // before their card, as addDocumentsOf does. The debit and credit are independent arguments,
    // and callers here pass 0 for the side not used.
    drcr_line_record_type l{};
    l._Type = aType;
    l.CtrlAcct.setRaw(aAccount);
    l.Code.setRaw(aCustomer);
    l.LineNo = aLineNo;
    l.Date = aDate;
    l.DB = aDb;
    l.CR = aCr;
    l.Discount[1] = aExtra.Discount;
    l.Doc.Db = aExtra.DocKind;
    l.Doc.Code.setRaw(aExtra.Doc);
    l.TransNo = aExtra.TransNo;
    l.docTransNo = aExtra.DocTransNo;
    l.Cash.Currency.Curr.setRaw(aExtra.Currency);
    l.Cash.Currency.Rate2015 = aExtra.Rate;
    l.Cash.DB = aExtra.CashDB;
    l.Cash.CR = aExtra.CashCR;
    l.Notes.setText(QString::fromUtf8(aExtra.Notes));
    insert(dbDCLN, l);
}

void CustomerFiles::addRate(std::int32_t aDate, const std::vector<std::pair<const char*, float>>& aRates)
{
    currency_rates_record_type r{};
    // Guards the fixed slots of the record, as the loop writes one slot per pair. A currency left
    // out takes no slot at all, while one given with the rate 0 keeps its slot; addStandardDebts
    // uses both cases.
    if (aRates.size() > std::size(r.Origin))
        throw std::logic_error("more rates than a rate record holds");
    r.Date = aDate;
    for (std::size_t i = 0; i < aRates.size(); ++i) {
        r.Origin[i].Picture.setRaw(aRates[i].first);
        r.Origin[i].Rate2015 = aRates[i].second;
    }
    company_.insert(dbRATE, r);
}

std::int32_t CustomerFiles::addMoneyDocument(const MoneyDocSpec& aSpec)
{
    mp_trans_header_record_type mp{};
    mp.OrderType = aSpec.OrderType;
    mp.Code.setRaw(aSpec.Code);
    mp.Date = aSpec.Date;
    mp.Payee.Code.setRaw(aSpec.Payee);
    mp.PersonName.setText(QString::fromUtf8(aSpec.PersonName));
    mp.Payer.Amount = aSpec.Amount;
    mp.Payer._Account.setText(QString::fromUtf8(aSpec.Account));
    mp.Status = aSpec.Status;
    mp.TransNo = aSpec.TransNo;
    mp.Description[0].setText(QString::fromUtf8(aSpec.Description));
    return company_.insert(dbMPTH, mp);
}

void CustomerFiles::addPerson(const char* aCode, const char* aName, const char* aNotes, const char* aCtrlAcct,
                              const char* aDept)
{
    person_record_type p{};
    p.PersonCode.setRaw(aCode);
    p.ControlAcct.setRaw(aCtrlAcct);
    p.Dept.setRaw(aDept);
    p.Name.setText(QString::fromUtf8(aName));
    p.Notes.setText(QString::fromUtf8(aNotes));
    insert(dbPERS, p);
}

std::int32_t CustomerFiles::addOnAccCard(const char* aCtrlAcct, const char* aPerson, const char* aName,
                                         std::int64_t aBalance, std::int32_t aLastDate)
{
    on_account_header_record_type h{};
    h.ControlAcct.setRaw(aCtrlAcct);
    h.PersonCode.setRaw(aPerson);
    h.Name.setText(QString::fromUtf8(aName));
    h.Balance = aBalance;
    h.LastDate = aLastDate;
    return company_.insert(dbOAHD, h);
}

std::int32_t CustomerFiles::addOnAccLine(const OnAccLineSpec& aSpec)
{
    on_account_line_record_type l{};
    l.PersonCode.setRaw(aSpec.Person);
    l.LineNo = aSpec.LineNo;
    l.Date = aSpec.Date;
    l.Amount = aSpec.Amount;
    l.Doc.Db = aSpec.DocKind;
    l.Doc.Code.setRaw(aSpec.Doc);
    l.TransNo = aSpec.TransNo;
    l.Notes.setText(QString::fromUtf8(aSpec.Notes));
    const std::int32_t at = company_.insert(dbOALN, l);
    // The insert answers a position, not the line's No, and No is not set above. The stored record
    // is therefore fetched by that position and its No read from the file's buffer, which also
    // leaves the file positioned on this line.
    TVexaBtrieve& f = file(dbOALN);
    f.GetDirect(at);
    return static_cast<const on_account_line_record_type*>(f.Data())->No;
}

void CustomerFiles::addStandardOnAccount()
{
    const std::vector<MadeEntry>& entries = company_.entries();
    // The first advance below links to the last ledger entry, and back() needs at least one.
    if (entries.empty())
        throw std::logic_error("the accountable persons link to an entry of the standard ledger");
    company_.addAccount({"2440", '3', "24", 'D', 'T', "Atskaitingi asmenys"});
    for (db_type db : {dbPERS, dbOAHD, dbOALN})
        file(db);  // no file opens inside a transaction
    vx::TransactionScope written(file(dbOAHD));
    addPerson("JONAS", "Jonas Jonaitis", "", "2440", "ADMIN");
    addPerson("PETRAS", "Petras Petraitis", "", "2440", "SAND");
    addPerson("ONA", "Ona Onaitė", "", "2440", "ADMIN");
    addPerson("LAISVAS", "Laisvas Laisvūnas", "", "2440", "SAND");
    // The balance is typed in by hand and must follow the lines below: 100 - 30 + 50 = 120.
    // Amounts are in ten-thousandths, so units(120) stores 1200000.
    addOnAccCard("2440", "JONAS", "Jonas Jonaitis", units(120), 20240402);
    addOnAccLine({"JONAS", 0, 20240402, units(100), dbMPTH, "KIO-1", entries.back().HeaderNo, "Avansas"});
    addOnAccLine({"JONAS", 1, 20240410, -units(30), dbPCHD, "P-7", 0, "Kuras"});
    addOnAccLine({"JONAS", 2, 20240420, units(50), dbMPTH, "KIO-2"});
    // Again matched by hand to the lines: 50 - 100 = -50.
    addOnAccCard("2440", "PETRAS", "Petras Petraitis", -units(50), 20240501);
    addOnAccLine({"PETRAS", 0, 20240501, units(50), dbCASH, "KIO-3"});
    addOnAccLine({"PETRAS", 1, 20240503, -units(100), dbPCHD, "P-8", 0, "Prekės"});
    addOnAccCard("2440", "ONA", "Ona Onaitė");
    written.Commit();
}

void CustomerFiles::addDocumentsOf(const char* aWho)
{
    const QByteArray who(aWho);
    mp_trans_header_record_type mp{};
    // For "JAV" the documents are MP-JAV, SF-JAV, P-JAV and the asset FA-JAV. The money order's
    // payer, the invoice's payee and the waybill's customer stay unset, so a code change can also
    // be checked to leave other fields alone.
    mp.Code.setRaw("MP-" + who);
    mp.Payee.Code.setRaw(who);
    insert(dbMPTH, mp);
    invoice_header_record_type inv{};
    inv.InvCode.setRaw("SF-" + who);
    inv.Customer.Code.setRaw(who);
    insert(dbINVC, inv);
    purchase_header_record_type p{};
    p.PrchCode.setRaw("P-" + who);
    p.From.Code.setRaw(who);
    p.SoldTo.Code.setRaw(who);
    insert(dbPCHD, p);
    way_bill_header_record_type w{};
    w.Receiver.Code.setRaw(who);
    w.Transporter.Code.setRaw(who);
    insert(dbWAYB, w);
    for (int i = 0; i < 3; ++i) {
        product_line_record_type l{};
        l.CustCode.setRaw(who);
        insert(dbPDLN, l);
        // The dates are plain yyyymmdd numbers, so adding i gives 20240101 to 20240103; this works
        // only while the days stay within the month.
        addLine('C', "2410", aWho, std::uint16_t(i + 1), 20240101 + i, units(1), 0);
    }
    addCard('C', "2410", aWho);
    addCard('D', "4430", aWho);
    fixed_assets_header_record_type fa{};
    fa.Code.setRaw("FA-" + who);
    fa.FromCode.setRaw(who);
    insert(dbFAHD, fa);
}

std::vector<QByteArray> CustomerFiles::documentCodes()
{
    // Blank codes and repeats are kept, so positions can be compared before and after a change.
    // With one addDocumentsOf call on otherwise empty files the list has 18 entries: 15 with the
    // customer's code and 3 unset.
    std::vector<QByteArray> out;
    for (const auto& r : all<mp_trans_header_record_type>(dbMPTH))
        out.insert(out.end(), {r.Payee.Code.raw(), r.Payer.Code.raw()});
    for (const auto& r : all<invoice_header_record_type>(dbINVC))
        out.insert(out.end(), {r.Payee.Code.raw(), r.Customer.Code.raw()});
    for (const auto& r : all<purchase_header_record_type>(dbPCHD))
        out.insert(out.end(), {r.From.Code.raw(), r.SoldTo.Code.raw()});
    for (const auto& r : all<way_bill_header_record_type>(dbWAYB))
        out.insert(out.end(), {r.Customer.Code.raw(), r.Receiver.Code.raw(), r.Transporter.Code.raw()});
    for (const auto& r : all<product_line_record_type>(dbPDLN))
        out.push_back(r.CustCode.raw());
    for (const auto& r : all<drcr_line_record_type>(dbDCLN))
        out.push_back(r.Code.raw());
    for (const auto& r : all<drcr_header_record_type>(dbDCHD))
        out.push_back(r.Code.raw());
    for (const auto& r : all<fixed_assets_header_record_type>(dbFAHD))
        out.push_back(r.FromCode.raw());
    return out;
}

void CustomerFiles::addStandardDebts()
{
    const std::vector<MadeEntry>& entries = company_.entries();
    if (entries.size() < 4)
        throw std::logic_error("the standard debts link to the entries of the standard ledger");
    // The order of the ledger's entries matters here: the second is taken as the purchase, the
    // third as the sale and the fourth as the payment. Reordering the standard ledger would link
    // these debts to the wrong entries.
    const int32_t purchase = entries[1].HeaderNo, sale = entries[2].HeaderNo, payment = entries[3].HeaderNo;
    file(dbRATE);  // no file opens inside a transaction
    vx::TransactionScope written(file(dbCUST));

    addCustomer({"PIRK", "111111111", units(1000), "VILNIUS", "30 d.", "LT111111111"});
    addCustomer({"TIEK", "222222222", 0, "KAUNAS", "14", "LT222222222"});
    addCustomer({"SKOL", "", 0, "VILNIUS"});
    addCustomer({"JAV", "", 0, "UZSIENIS", "60"});
    addCustomer({"SAVAS", "333333333", 0, "", "", "LT333333333"});

    // Only SF-1 and P-1 carry a journal entry; the other three invoices keep TransNo 0. The due
    // days repeat the customer's terms where there are any: 30 for PIRK, 60 for JAV, 14 for TIEK.
    addInvoice("SF-1", "PIRK", 20240205, 30, sale);
    addInvoice("SF-2", "SKOL", 20240115, 0);
    addInvoice("SF-3", "SKOL", 20240201, 10);
    addInvoice("SF-4", "JAV", 20240301, 60);
    addPurchase("P-1", "TIEK", 20240120, 14, purchase);

    // The ledger's sale and its payment on the buyer's card.
    addCard('C', "2410", "PIRK");
    // The lines leave 500 - 300 = 200 open, yet the card's stored balance stays 0, as on every
    // card of this set. MP-1 to MP-3 are named on lines only; this method adds no money documents.
    addLine('C', "2410", "PIRK", 1, 20240205, units(500), 0, {.DocKind = dbINVC, .Doc = "SF-1", .TransNo = sale});
    addLine('C', "2410", "PIRK", 2, 20240215, 0, units(300), {.DocKind = dbMPTH, .Doc = "MP-1", .TransNo = payment});
    // A debtor card with 100, 50 and a payment of 120, stored out of line order.
    addCard('C', "2410", "SKOL");
    // Stored as 3, 1, 2, so a reader that trusts physical order meets the payment before the debts
    // it pays. In line order the card runs 100, 150, 30.
    addLine('C', "2410", "SKOL", 3, 20240220, 0, units(120), {.DocKind = dbMPTH, .Doc = "MP-2"});
    addLine('C', "2410", "SKOL", 1, 20240115, units(100), 0, {.DocKind = dbINVC, .Doc = "SF-2"});
    addLine('C', "2410", "SKOL", 2, 20240201, units(50), 0, {.DocKind = dbINVC, .Doc = "SF-3"});
    // A supplier's purchase of 200 paid with 150 after a discount of 4.
    addCard('C', "4430", "TIEK");
    addLine('C', "4430", "TIEK", 1, 20240120, 0, units(200),
            {.Discount = units(4), .DocKind = dbPCHD, .Doc = "P-1", .TransNo = purchase});
    addLine('C', "4430", "TIEK", 2, 20240305, units(150), 0, {.DocKind = dbMPTH, .Doc = "MP-3"});
    // A sale of 100 USD at 1,08 for one euro.
    addCard('C', "2410", "JAV");
    // 100 / 1.08 = 92.59 rounded to cents: DB holds the euro value and CashDB the dollars, so the
    // two must change together with the rate.
    addLine('C', "2410", "JAV", 1, 20240301, RunCompany::money(92.59), 0,
            {.DocKind = dbINVC, .Doc = "SF-4", .Currency = "USD", .Rate = 1.08f, .CashDB = units(100)});
    // The further kinds the reports read.
    addCard('D', "2410", "PIRK");
    // Same account and customer as the first card; only the type 'D' tells these records from
    // those of type 'C'.
    addLine('D', "2410", "PIRK", 1, 20240131, units(20), 0, {.Notes = "Delspinigiai"});
    addCard('L', "4480", "TIEK");
    addLine('L', "4480", "TIEK", 1, 20240325, 0, units(40), {.Notes = "Sukaupta nuoma"});

    // Litas per unit up to 2014, units per euro later; March 2024 has no GBP, and January
    // 2024 an empty GBP slot.
    addRate(20141231, {{"USD", 2.8f}, {"GBP", 4.4f}, {"PLN", 0.8f}});
    addRate(20150102, {{"USD", 1.2f}, {"PLN", 4.3f}});
    // GBP fills the second slot with a zero rate and PLN follows in the third, so a reader must go
    // on past the empty rate to find PLN.
    addRate(20240102, {{"USD", 1.09f}, {"GBP", 0.0f}, {"PLN", 4.35f}});
    addRate(20240301, {{"USD", 1.08f}});
    written.Commit();
}

}  // namespace vxtest
