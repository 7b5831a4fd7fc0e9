#pragma once
// The sales invoice as its form works on it, without widgets: the header being shown or
// edited, its lines, the running totals and the texts of the discount, tax-code and VAT
// correction fields, with the routines that compute discount, VAT and totals, show the
// seller and the buyer with the buyer's debt check, summarise the invoice's links for the
// status bar and convert an amount into the invoice currency. The invoice form binds its
// controls to it; the terminal import and the stock routines call the same members. Line
// amounts are per-unit cents (doubles), header amounts money (x 10000). Reads only. UI
// thread only.
#include "data/Inv_Dat.h"
#include "data/InvLines.h"
#include "data/Vexa_Dat.h"
#include "shell/LookupMode.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

class TVexaBtrieve;
class TxBtrieve;
struct customer_record_type;

// The running totals of the form, not stored; saving copies them into the header.
struct tmp_inv_record_type {
    new_money_tax_record_type Tax;        // Code as typed, Mode the code's letter or 's', Amnt the VAT total
    new_extra_payment_type ExtraTax;      // the VAT correction as typed
    new_extra_payment_type DiscTaken;     // the discount as typed
    int64_t DiscAmnt;
    int64_t Amount;
    int64_t AmountPayed;
};

// The error shade of an edit whose code is unknown: a light red, as the window system's
// colour value (blue, green and red bytes from the high end).
constexpr uint32_t kErrorShade = 0xE0E0FA;

// A party's data as the form shows them beside its code edit.
struct PartyView {
    QString Name, Register, VatRegister, Address, BankAccount, BankName;
    bool Found = false;   // the code is a customer's
    bool Shaded = false;  // the edit in kErrorShade and Save disabled
};

// The paid field: a plain edit of the amount paid, or the drop-down of the buyer's debts.
struct PayedField {
    bool DropDown = false;
    QStringList Items;    // credit limit "L", overdue "!", net debt "?"
    QString Text;
    bool Shaded = false;  // the text in kErrorShade
};

// One debt card of a party as FindCustomerDebtCards lists it.
struct DebtCardEntry {
    char Type;           // 'C', 'D' or 'L'
    char Class;          // 'L' the party owes (a 'C' card of group 'T'), 'D' the company owes, 0 none
    code_type CtrlAcct;
    int32_t Position;    // record position in DCHD
};
// The cards found and the positions of the last card of each kind and class, 0 = none.
struct CustomerDebtCards {
    int Count = 0;
    std::array<DebtCardEntry, 7> Cards{};
    int32_t CreditD = 0;  // kind 'C' classed 'D'
    int32_t CreditL = 0;  // kind 'C' classed 'L'
    int32_t Debit = 0;    // kind 'D'
    int32_t Loan = 0;     // kind 'L'
};

// The first seven debt cards of a party (DCHD key 2), classed by their control account's
// group. False for an empty code, and after message 1052 (shown, not raised) for a 'C'
// card whose control account is not in the chart.
bool FindCustomerDebtCards(const r255_doc_customer_record_type& aParty, TxBtrieve& aDchd, TxBtrieve& aAcct,
                           CustomerDebtCards& aCards);
// The same by the customer's code.
bool FindCustomerDebtCards(const code_type& aCode, TxBtrieve& aDchd, TxBtrieve& aAcct, CustomerDebtCards& aCards);

// The stock part of the status bar: the status's name, " sandėlyje" once the stock moved,
// "Užfiksuota: " or "ANULIUOTA: " in front for a locked or annulled invoice, else "(NE) "
// when the stock state does not follow the status.
QString InvoiceStockText(char aStatus, char aMode);

namespace vx {

// The debt card at aPosition into the file's buffer; false for 0 and for a position that
// holds no record any more (a deleted card).
bool readDebtCardAt(TVexaBtrieve& aCards, int32_t aPosition);

// Every stored line of the invoice in line order (INLN key invoice number + line number);
// aTake returns false to stop.
void forEachInvoiceLine(TVexaBtrieve& aLines, const long_code_type& aInvCode,
                        const std::function<bool(const invoice_detail_record_type&)>& aTake);

// The form's open file of a kind: CUST, BANK, WDED, PDHD, DCHD, DCLN, ACCT, INVC, GLTH, RATE.
using InvoiceFileOf = std::function<TVexaBtrieve&(db_type)>;

class InvoiceModel {
public:
    explicit InvoiceModel(InvoiceFileOf aFiles);

    // Discount, tax and total of the lines from the three texts; always run in this order
    // (only RecalcDiscount resets Revenue). RecalcTax is true when the header's or a line's
    // tax code is in the tax-code file.
    void RecalcDiscount();
    bool RecalcTax();
    void RecalcTotal();

    // The seller's and the buyer's edit changed to aText; the buyer's also takes the
    // buyer's terms and discount and runs the debt check while adding or editing.
    PartyView eCustomerCodeChange(const QString& aSellerText);
    PartyView ePayeeCodeChange(const QString& aBuyerText, const QString& aSellerText);

    // The status-bar summary of the invoice's journal entry, debt and stock state; browse
    // mode only, StatusText is left as it is otherwise.
    void EvaluateGLTrans();

    // M (company money) in the invoice's currency at a rate dated exactly the invoice date;
    // error 1107 without one.
    double MoneyToCurrency(double M);

    invoice_header_record_type CurInvc{};
    int32_t ldDataRef = 0;  // CurInvc's position in INVC, 0 = none
    TInvCollection lnList{10, 10};
    tmp_inv_record_type tmpInv{};
    ld_mode_type ldMode = ldLOOKUP;
    bool Changed = false;   // a party edit changed while adding or editing

    // Texts of the fields the routines read: eDiscount, cbTax, eExtraTax, niDueDays.
    QString DiscountText, TaxText, ExtraTaxText, DueDaysText;
    // Texts they show: aeSume, aeDiscountAmount, aeTaxAmount, aeAmount; panel 0 of the status bar.
    QString SumeText, DiscountAmountText, TaxAmountText, AmountText;
    QString StatusText;
    PayedField Payed;

private:
    bool editing() const { return ldMode == ldADD || ldMode == ldEDIT; }
    PartyView showParty(const QString& aText, const r255_doc_customer_record_type& aStored,
                        customer_record_type* aCard);
    void checkDebts(const customer_record_type& aBuyer);

    InvoiceFileOf files_;
};

}  // namespace vx
