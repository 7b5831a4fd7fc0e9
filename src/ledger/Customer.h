#pragma once
// The rules of the customers and suppliers register without its widgets: the customer's
// debt over its debt cards, the record read from the card's texts with its checks, and the
// rewrite of a changed customer code in every file and settings record that refers to it.
// The rewrite runs inside the caller's save transaction; the loaded settings globals follow
// only after that transaction is committed (applyOwnCustomerCode). UI thread only.
#include "data/Cust_Dat.h"
#include "data/Vexa_Dat.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class TxBtrieve;

namespace vx {

// A code as the card stores what was typed: trimmed, upper case, in the stored code page.
QByteArray typedCode(const QString& aText);

// The debt of a customer over its debt cards: the signed sum of the lines, rounded to cents
// line by line, the latest line date and the signed amount of the last line read.
struct CreditBalance {
    std::int64_t Debt = 0;
    std::int32_t LastDate = 0;
    std::int64_t LastAmount = 0;
};
// The side of a debt card, the letter its amounts are read by: a card of kind 'C' the
// Group of its control account (0 when ACCT has no such account), 'D' 'l', 'L' 'T', any
// other kind 0. 'T' and 'b' are the debtor sides, 'K' and 'l' the creditor sides.
char debtCardSide(TxBtrieve& acct, char aType, const code_type& aCtrlAcct);
// DCHD and DCLN read on key 2 from the customer's code only; ACCT gives a customer card's side.
CreditBalance evaluateCreditBalance(TxBtrieve& dchd, TxBtrieve& dcln, TxBtrieve& acct, const code_type& customer);

// The card's texts as typed.
struct CustomerInput {
    QString Code, Register, Name, Property, VatCode, Iln, Address;  // address: up to five lines
    QString Country, Contact, Phone, Phone2, Fax, City, PostCode;
    QString BankCode, BankAccount, SecondAccount, CreditLimit, Discount, Terms, MsgCode;
    QString CustomsTrans, CustomsDelivery, CustomsTransp, CustomsSender;
    std::uint8_t Color = 0;  // the colour mark as stored (see colourMarkOfIndex)
    QString Sort;            // the sort mark
};

// The steps of reading the card, in order; a failing step names the control to focus.
enum class CustomerStep { Code, Register, Names, Iln, Address, Contacts, Bank, Accounts, Message, Marks };

// What reading the card needs besides the texts.
struct CustomerReadContext {
    TxBtrieve& Cust;
    TxBtrieve& Bank;
    TxBtrieve& Msg;
    QString OldCode;             // the code when editing began, empty for a new record
    std::int32_t Position = 0;   // the edited record's position, 0 for a new one
    CreditBalance Evaluated;     // stored as the record's balance and last date
    TxBtrieve* DebtCards = nullptr;  // DCHD: a renamed code must not meet a deleted customer's cards
};

// Fills aRecord (zeroed first) from the texts. Errors 1087, 1094, 1017, 1052, 1086, 11;
// aStep holds the step that was running.
void readCustomerInput(const CustomerInput& aInput, const CustomerReadContext& aContext,
                       customer_record_type& aRecord, CustomerStep& aStep);

// The fields the card does not show (opening balance, last payment, first invoice date),
// taken over from the stored record, so that saving the card never clears them.
void keepStoredCustomerFields(const customer_record_type& aStored, customer_record_type& aRecord);

// The Intrastat defaults' lists, each without the empty first item; a stored code is the
// item text cut to the code's length (2, 3 and 2 characters).
const QStringList& intrastatTransactionNatures();
const QStringList& intrastatDeliveryTerms();
const QStringList& intrastatTransportModes();

// The colour mark saved for a chosen colour index of the colour combo, and back.
std::uint8_t colourMarkOfIndex(int aIndex);
int colourIndexOfMark(std::uint8_t aMark);

// Files the code rewrite goes through; every one is open on the saving thread.
using CustomerFileOf = std::function<TxBtrieve&(db_type)>;
// Files a changed code is rewritten in (besides the settings file).
const db_set_type& customerCodeFiles();
// A progress text when each file's rewrite starts, with the records it may visit.
using CustomerProgress = std::function<void(const QString& aText, int aMax)>;
// One record visited (or, for the keyed files, rewritten).
using CustomerProgressStep = std::function<void()>;

// Rewrites every reference to aOld as aNew: money orders, invoices, purchases, waybills,
// stock lines, debt lines and cards, asset cards' suppliers and the company's own customer
// in the money, invoice and purchase settings records. Nothing when aOld is empty or equal.
void propagateCustomerCode(const CustomerFileOf& aFiles, const code_type& aOld, const code_type& aNew,
                           const CustomerProgress& aProgress = {}, const CustomerProgressStep& aStep = {});
// The loaded settings globals after a committed rewrite.
void applyOwnCustomerCode(const code_type& aOld, const code_type& aNew);

}  // namespace vx
