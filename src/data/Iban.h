#pragma once
// International bank account numbers: the written form (no blanks, capitals), the ISO 13616
// check of the two check digits, and the refusal of a typed account that has an IBAN's shape
// but not its check digits. Any thread.
#include "data/VxError.h"

#include <QString>

namespace vx {

// An account that looks like an IBAN (two letters and two digits first) whose check digits
// are wrong: a typing error that a payment would carry to the bank.
class BadIban : public Error {
public:
    explicit BadIban(const QString& aAccount);
};

// An account as the file writes it: without blanks, in capitals.
QString normalIban(const QString& aAccount);
// Two letters, two check digits, letters and digits up to 15 to 34 characters, ISO 13616
// modulo 97; aIban as normalIban gives it.
bool validIban(const QString& aIban);
// Whether a typed account is to be refused: it has an IBAN's country and check digits but
// fails the check. An account of another form (a bank's own numbering) is not judged.
bool badIban(const QString& aTyped);

}  // namespace vx
