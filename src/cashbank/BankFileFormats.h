#pragma once
// The legacy bank payment files: the comma-separated file in its four variants (0, 1, 3,
// 4), the fixed-width file of 421 characters a line and the tab-separated file of 25
// fields, one line per order ending in CR LF, text in Windows-1257 or, where the bank
// asks, through the bank's own letter table. Amounts come from the stored 64-bit value
// (cents, halves to even). An order that cannot be a payment (no positive amount, or a
// field that would shift the bank's columns) is refused with a message naming it, and the
// file is not written. Called by the bank export dialog; UI thread only.
#include "cashbank/BankOrderWalk.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>

class TVexaBtrieve;
struct mp_trans_header_record_type;

namespace vx {

// One order and the two customers it names, read once for all its fields.
struct BankOrderParty {
    bool Found = false;
    QString Code;  // the order's code field (empty when the order names none)
    QString Name;
    QString Register;
    QString Country;        // as typed
    QString Address[2];     // the first two address lines
};

// The customers a run has looked up, by stored code: a run reads each customer once.
using BankOrderParties = std::map<QByteArray, BankOrderParty>;

struct BankOrderFields {
    // Looks the payer and the payee up in aCustomers by key 1 (in aParties first, which
    // keeps what it read); the order must outlive this.
    BankOrderFields(TVexaBtrieve& aOrders, TVexaBtrieve& aCustomers, const mp_trans_header_record_type& aOrder,
                    int32_t aToday = 0, BankOrderParties* aParties = nullptr);

    const mp_trans_header_record_type& Order;
    QString Code;         // without surrounding blanks
    QString Description;  // the lines joined by two blanks
    QString PaymentCode;
    QString Contract;
    BankOrderParty Payer, Payee;
    int32_t Today;        // the run's date (the tab-separated file's field 2)

    // The customer whose name comes first in the comma- and tab-separated files: the payer
    // of a payment order, the payee of a direct debit; Second is the other one.
    const BankOrderParty& First() const;
    const BankOrderParty& Second() const;
};

// Texts shared by the formats.
QString dottedDate(int32_t aDate);               // 2024.03.15; 0 gives "0.."
QString amountText(int64_t aAmount);             // "12.50", "-0.05"
QString amountCents(int64_t aAmount);            // "1250"
QString bankCurrency(const QString& aCurrency);  // "LT" is "LTL"
// aText with its quotation marks doubled and enclosed in them, within aWidth characters
// (0: no limit): a longer text is cut inside the quotes, never between a doubled pair.
QString quotedWithin(const QString& aText, int aWidth);
// Stored-text letters as the bank's table writes them; other characters in Windows-1257.
QByteArray bankTextBytes(const QString& aText);

inline constexpr int kCsvFieldsB = 15;
inline constexpr int kCsvFieldsD = 20;
inline constexpr int kFixedBankFields = 16;
inline constexpr int kFixedBankLineLength = 421;
inline constexpr int kTabBankFields = 25;

}  // namespace vx

// Field aField (1-based) of the current order after its format's cut, fill and conversion.
QByteArray FormatCsvField(const vx::BankOrderFields& aFields, int aField, int aVariant);
QByteArray FormatFixedBankField(const vx::BankOrderFields& aFields, int aField);
QByteArray FormatTabBankField(const vx::BankOrderFields& aFields, int aField);

// The writers: the orders of the range into the file at aPath (see BankOrderWalk.h for the
// file and its failures); they return the lines written. The comma- and tab-separated
// writers take orders of aSource.Kind, the fixed-width writer payment orders only.
int WriteCsvOrders(int aVariant, const QString& aPath, const vx::BankOrderRange& aRange,
                   const vx::BankOrderSource& aSource, const vx::BankFileOptions& aOptions = {});
int WriteFixedBankOrders(const QString& aPath, const vx::BankOrderRange& aRange, const vx::BankOrderSource& aSource,
                         const vx::BankFileOptions& aOptions = {});
int WriteTabBankOrders(const QString& aPath, const vx::BankOrderRange& aRange, const vx::BankOrderSource& aSource,
                       const vx::BankFileOptions& aOptions = {});
