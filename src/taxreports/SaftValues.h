#pragma once
// The text forms the SAF-T audit file gives its values: amounts, quantities, dates, free
// texts, registration numbers and the company's identifier. Every section writes its
// numbers and dates through these, never by itself, so that the file reads the same
// whatever the machine's locale or the company's money picture. Pure functions; any thread.
#include "data/Money.h"

#include <QString>
#include <cstdint>

// A money amount (x 10000) with '.' and exactly two decimals, no grouping: 1234.50, -0.50.
QString FormatSaftAmount(std::int64_t aAmount);
// The same for a floating amount in cents (the invoice lines' values).
QString FormatSaftCents(double aCents);
// A quantity with '.' and exactly ten decimals.
QString FormatSaftQuantity(double aQuantity);
// A date yyyymmdd as yyyy-mm-dd; the empty text for the date 0.
QString FormatSaftDate(std::int32_t aDate);
// The text on one line: each line break becomes "; ".
QString SaftFlattenText(const QString& aText);
// The digits of the first 35 characters of a registration number field.
QString SaftRegistrationDigits(const QString& aText);
// The company code as the file's entity: CompanyCodeToId, and "A" also for an empty code.
QString SaftEntityId(const QString& aCompanyCode);
// An account's balance pair as the file's two amounts; a zero pair writes "0.00" on the
// side the group letter keeps its balance on (as DrCr2Strings), the other side empty.
void SaftBalanceTexts(const vx::DrCr& aPair, char aGroup, QString& aDebit, QString& aCredit);
