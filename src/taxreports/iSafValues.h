#pragma once
// The values the tax files (i.SAF, i.VAZ, the SAF-T file's name and entity) take from stored
// records: a company code as a file identifier, a partner's registration number and country
// from its card, and an amount as the files write it. Pure functions: a card comes with
// whether it was found (the last read on the customers file succeeded). Any thread.
#include <QString>
#include <cstdint>

struct customer_record_type;

// The capitals A-Z of aText (Lithuanian capitals as their Latin letters) in their order, then
// its digits in theirs; "A" when neither is there; the empty text stays empty.
QString CompanyCodeToId(const QString& aText);
// Whether aText may stand as a file identifier: CompanyCodeToId gives it back unchanged.
bool IsTaxFileId(const QString& aText);

// The partner's registration number: the whole code (or "ND") for a partner without a VAT
// number; for one with a VAT number the first 11 characters of the code, its digits only
// when the VAT number is Lithuanian, or the empty text when it has no code.
QString PartnerRegistrationNumber(const customer_record_type& aCard, bool aFound);
// The digits of a registration code in their order: "400 000 077" and "400000077" are one code.
QString RegistrationDigits(const QString& aCode);
// The partner's two-letter country: the card's country when it has two characters, else
// the start of a VAT number that begins with a letter, else "LT" (also for no card).
QString PartnerCountryCode(const customer_record_type& aCard, bool aFound);

// An amount (x 10000) to whole cents, halves away from zero, with '.' and two decimals.
QString FixedTaxAmount(int64_t aAmount);
// FixedTaxAmount without ".00" on a whole amount: 1234.50, 1234, -12.05, 0.
QString FormatTaxAmount(int64_t aAmount);
