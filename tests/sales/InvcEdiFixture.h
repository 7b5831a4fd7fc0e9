#pragma once
// The EDI export tests: a RunCompany with a seller, a buyer and a delivery place carrying
// ILN codes and addresses, product cards with bar codes and Viada codes, tax codes with VAT
// groups, invoices with their lines, an export folder in a temporary directory, and the
// written files compared with golden files after canonicalisation (xmllint --c14n).
// VX_UPDATE_GOLDEN=1 writes the golden files instead of comparing.
#include "data/Cust_Dat.h"
#include "data/DcmRound.h"
#include "data/Inv_Dat.h"
#include "data/Vexa_DB.h"
#include "shell/Lookup.h"
#include "sales/InvcEdiXml.h"
#include "support/RunCompany.h"

#include <QDomDocument>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

class TInvoiceEdiForm;

namespace vxtest {

struct EdiCustomer {
    const char* Code;
    const char* Name;
    const char* Iln = "";  // 13 digits or empty
    const char* Register = "";
    const char* VatCode = "";
    const char* Address[3] = {"", "", ""};
    const char* City = "";
    const char* PostCode = "";
    const char* Country = "";
};

struct EdiLine {
    const char* ProdCode;  // a card of account "2010", store "S" when set
    int32_t Units;
    double Price;          // cents per unit
    double Tax = 0;        // cents per unit
    char TaxMode = 'P';
    const char* TaxCode = "PVM21";
    const char* Measure = "vnt.";
    uint8_t Decimal = 0;
    const char* Name = "Prekė";
    double Discount = 0;   // cents per unit
};

struct EdiInvoice {
    const char* Code;
    int32_t Date = 20240305;
    char Status = 'P';
    const char* Seller = "SAVAS";
    const char* Buyer = "PIRK";
    const char* Delivery = "PARD";
    const char* OrderNo = "";  // stored in the Baltic code page, as the invoice dialog does
    int32_t OrderDate = 0;
    uint8_t DueDays = 30;
    const char* TaxCode = "PVM21";
    int64_t Tax = 0;       // money
    int64_t Amount = 0;    // money
    int64_t DiscAmnt = 0;  // money
};

// A refused send: the invoices and cards it needs, and the message it must give.
struct EdiRefusal {
    const char* Name;
    std::function<void(class EdiExport&)> Arrange;
    const char* Message;
};

class EdiExport : public RunCompanyTest {
public:
    EdiExport();
    ~EdiExport() override;

    void addCustomer(const EdiCustomer& aSpec);
    void addProduct(const char* aProdCode, const char* aBarCode, const char* aViadaCode = "");
    void addTaxCode(const char* aCode, const char* aGroup);
    void addInvoice(const EdiInvoice& aSpec, const std::vector<EdiLine>& aLines = {});
    vx::EdiFiles files();
    // A1: a carded line (2 units at 10,00 + 2,10 VAT, mode 'P', "vnt.") and a service line.
    void addMixedInvoice();

    // The export folder with its final separator.
    QString folder() const { return out.path() + u'/'; }
    QStringList written() const;
    // Compares the file with tests/sales/golden/<aGolden> after canonicalisation.
    void expectGolden(const QString& aFile, const char* aGolden);
    // The text of the first element reached by the path of names ("A/B/C") from the root.
    static QString textAt(const QDomDocument& aDoc, const QString& aPath);
    static QDomElement elementAt(const QDomDocument& aDoc, const QString& aPath);

    // Each refusal on fresh invoices and lines: its message raised and in the status line,
    // no file written, the send button enabled again. aOpen gives the dialog for an invoice.
    void expectRefusals(const std::vector<EdiRefusal>& aCases,
                        const std::function<TInvoiceEdiForm*(const QString&)>& aOpen, TsbName aSend);

    // Invoices "A.1", "A.2" and "X/../Y" sent one after another; the files written, sorted.
    QStringList sentFileNames(const std::function<void(const QString&)>& aSend);

    QTemporaryDir out;

private:
    uint8_t savedDecimals_;
    vx::MoneyDisplayRateScope noRate_{0};
};

}  // namespace vxtest
