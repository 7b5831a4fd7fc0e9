#pragma once
// The customers register of a RunCompany, its files opened on this thread: fixture
// customers, invoices and purchases, debt cards and lines, money documents, banks and
// employees, the documents of a customer in every file a code change rewrites, every
// customer code those documents hold, and the exchange rates of the shared folder.
#include "data/Vexa_DB.h"
#include "support/RunCompany.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace vxtest {

constexpr std::int64_t units(std::int64_t n) { return n * 10000; }

struct CustomerSpec {
    const char* Code;
    const char* Register = "";
    std::int64_t CreditLimit = 0;
    const char* Proprty = "";    // the grouping attribute
    const char* TermsCode = "";  // a leading number is the payment term in days
    const char* VatCode = "";
    const char* Discount = "";  // as typed: "5%", "x0,9", an amount
    const char* BankCode = "";
    const char* BankAccount = "";
    const char* SecondAccount = "";
    const char* Name = "";  // UTF-8; empty: "Klientas " and the code
    const char* Country = "";
    const char* Address[2] = {"", ""};  // UTF-8, the first two address lines
};

// A money document of vexaMPTH. Code is stored as given, leading blanks included.
struct MoneyDocSpec {
    char OrderType;
    const char* Code;
    std::int32_t Date;
    const char* Payee = "";
    const char* PersonName = "";
    std::int64_t Amount = 0;
    char Status = 0;
    std::int32_t TransNo = 0;
    const char* Description = "";  // line 1
    const char* Account = "";      // the payer's bank account
};

// What a debt line carries besides its kind, card, number, date and amounts.
struct DebtLineExtra {
    std::int64_t Discount = 0;  // Discount[1]
    uint8_t DocKind = 0;        // db_type of the source document, 0 typed by hand
    const char* Doc = "";
    std::int32_t TransNo = 0;   // its journal entry
    std::int32_t DocTransNo = 0;
    const char* Currency = "";  // with the amounts in that currency
    float Rate = 0;
    std::int64_t CashDB = 0;
    std::int64_t CashCR = 0;
    const char* Notes = "";
};

// A purchase of PCHD as the purchase dialog shows it.
struct PurchaseSpec {
    const char* Code;
    const char* Supplier = "";
    std::int32_t Date = 0;
    char Status = 'P';
    char Mode = 'P';        // stock state
    char InvType = 'P';
    std::int32_t TransNo = 0;
    std::int32_t DebtLinkNo = 0;  // a DCHD position
    std::int32_t oaLinkNo = 0;    // an OALN No
    std::int32_t RcptDate = 0;
    std::int64_t Amount = 0;
    std::int64_t AmountPayed = 0;
    const char* TaxCode = "";
    std::int64_t Tax = 0;
    const char* Buyer = "";
};
// A line of PCLN; price in cents per unit.
struct PurchaseLineSpec {
    const char* PrchCode;
    std::uint16_t LineNo;
    const char* Name = "";
    std::int32_t Quantity = 1;
    std::uint8_t Decimal = 0;
    double Price = 0;
    const char* ProdCode = "";
    const char* Store = "";
    const char* TaxCode = "";
    std::int64_t Tax = 0;
};

// A line of an accountable-person card (OALN); Amount above 0 paid out to the person, else
// returned or accounted for.
struct OnAccLineSpec {
    const char* Person;
    std::uint16_t LineNo;
    std::int32_t Date;
    std::int64_t Amount;
    uint8_t DocKind = 0;  // db_type of the source document
    const char* Doc = "";
    std::int32_t TransNo = 0;
    const char* Notes = "";  // UTF-8
};

class CustomerFiles {
public:
    explicit CustomerFiles(RunCompany& aCompany);

    TVexaBtrieve& file(db_type db) { return company_.file(db); }

    template <typename R>
    void insert(db_type db, const R& record)
    {
        company_.insert(db, record);
    }
    // Every record of the file in physical order.
    template <typename R>
    std::vector<R> all(db_type db)
    {
        std::vector<R> out;
        for (bool ok = file(db).StepFirstRecord(); ok; ok = file(db).StepNextRecord())
            out.push_back(*static_cast<const R*>(file(db).Data()));
        return out;
    }

    void addCustomer(const CustomerSpec& aSpec);
    void addInvoice(const char* aCode, const char* aCustomer, std::int32_t aDate, uint8_t aDueDays,
                    std::int32_t aTransNo = 0);
    // Lines 1 to aLines of the invoice, empty but for their keys, numbered by the file.
    void addInvoiceLines(const char* aCode, std::uint16_t aLines);
    void addPurchase(const char* aCode, const char* aSupplier, std::int32_t aDate, uint8_t aDueDays,
                     std::int32_t aTransNo = 0);
    // Returns the purchase's record position.
    std::int32_t addPurchase(const PurchaseSpec& aSpec);
    void addPurchaseLine(const PurchaseLineSpec& aSpec);
    // aCounter: the card's counter account; aBalance its stored balance. Returns its position.
    std::int32_t addCard(char aType, const char* aAccount, const char* aCustomer, const char* aCounter = "",
                 std::int64_t aBalance = 0);
    void addLine(char aType, const char* aAccount, const char* aCustomer, std::uint16_t aLineNo, std::int32_t aDate,
                 std::int64_t aDb, std::int64_t aCr, const DebtLineExtra& aExtra = {});
    // A bank of the BANK file.
    void addBank(const char* aCode, const char* aName);
    // A tax code of WDED: its mode letter and its formula lines from line 1.
    void addTaxCode(const char* aCode, char aMode, const std::vector<const char*>& aFormulas,
                    const char* aGroup = "");
    // Payroll taxes of the mode 'P' that VAT on top shares, which a document's tax lists leave
    // out: SODRAD of a social-insurance group (named "sodra" in the payroll settings), GPMP of
    // the SAF-T type income tax and KITAS of the type other.
    void addPayrollTaxCodes();
    // Returns the document's record position.
    std::int32_t addMoneyDocument(const MoneyDocSpec& aSpec);
    // An employee of vexaPERS; the name and notes are UTF-8.
    void addPerson(const char* aCode, const char* aName, const char* aNotes = "", const char* aCtrlAcct = "",
                   const char* aDept = "");
    // An accountable-person card (OAHD); the name is UTF-8. Returns its position.
    std::int32_t addOnAccCard(const char* aCtrlAcct, const char* aPerson, const char* aName,
                              std::int64_t aBalance = 0, std::int32_t aLastDate = 0);
    // Returns the line's No.
    std::int32_t addOnAccLine(const OnAccLineSpec& aSpec);
    // Accountable persons over RunCompany::addStandardLedger: the detail account "2440"
    // ("Atskaitingi asmenys"), employees JONAS, PETRAS, ONA and LAISVAS, and cards on 2440:
    // JONAS paid 100,00 (a money order, linked to the standard ledger's last entry), back
    // 30,00 (a purchase) and paid 50,00 again, balance 120,00; PETRAS paid 50,00 and
    // accounted for 100,00 (the running balance +50,00, then -50,00: the company owes);
    // ONA without lines. LAISVAS has no card.
    void addStandardOnAccount();
    // A record of the shared rate file: the currencies' rates in its slots, in order.
    void addRate(std::int32_t aDate, const std::vector<std::pair<const char*, float>>& aRates);

    // A money order, an invoice, a purchase, a waybill, three stock lines, a customer and a
    // supplier debt card (three lines of one unit on the first, account 2410), an asset card.
    void addDocumentsOf(const char* aWho);
    // Every customer code the documents hold, in file order.
    std::vector<QByteArray> documentCodes();

    // The debts of RunCompany::addStandardLedger: customers with terms, attributes and codes,
    // their invoices and purchases, cards of kinds 'C', 'D' and 'L', and rates before and
    // after 2015 with gaps and an empty slot.
    void addStandardDebts();

private:
    RunCompany& company_;
};

}  // namespace vxtest
