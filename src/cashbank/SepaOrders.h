#pragma once
// The SEPA credit-transfer file (ISO 20022 pain.001.001.03) of the bank export: every
// payment order of the range becomes a payment information block of its own with one
// transaction. The document is streamed into the file (the memory does not grow with the
// number of orders); every order is checked before anything is written, and the file is put
// in place only when complete. Direct debits of the range are skipped. UI thread only.
#include "cashbank/BankOrderWalk.h"
#include "data/Iban.h"

#include <QString>
#include <cstdint>

class QDateTime;

namespace vx {

inline const QString kPainNamespace = QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.001.001.03");

// The digits of a register code (of its first 35 characters): "LT-123 456" is "123456".
QString RegisterDigits(const QString& aRegister);
// The party country: the typed country in capitals when it is two letters A-Z, else "LT".
QString sepaCountry(const QString& aCountry);
// "PMT" and n with at least four digits: PMT0001 ... PMT9999, PMT10000 ...
QString sepaPaymentId(int n);
// "MSG", the date and time and a suffix that keeps two files of one second apart.
QString sepaMessageId(const QDateTime& aNow);

struct SepaFileResult {
    QString Path;       // the file written: aPath with the extension ".XML"
    int Orders = 0;
    int64_t Cents = 0;  // the sum, in euro cents
};

// Writes the payment orders of aRange into aPath with the extension ".XML". Refuses (no file)
// a range without payment orders (1097), an order with a missing or invalid IBAN, an order in
// another currency than the euro and an amount of zero or less, naming the order.
SepaFileResult WriteSepaFile(const QString& aPath, const BankOrderRange& aRange, const BankOrderSource& aSource,
                             const BankFileOptions& aOptions = {});

}  // namespace vx
