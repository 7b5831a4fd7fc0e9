#pragma once
// The settings the invoice's journal entry and debt line are made by: accounts and the
// journal of "DEFAULT INVOICE", "DEFAULT PURCHASE" and "DEFAULT PRODUCT", and the flags they
// are read with. UI thread only (the loaded settings globals).
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vx {

// "DEFAULT INVOICE"
inline constexpr int InterClearingAt = 63;
// The save's questions: 1 stock unasked, 2 its answer Yes; 4 debt line unasked, 8 its
// answer Yes; 16 journal entry unasked, 32 its answer No.
inline constexpr int QuestionFlagsAt = 64;
inline constexpr int InvoiceJournalAt = 72;
inline constexpr int CreditSalesAcctAt = 82;
inline constexpr int TaxDebitAcctAt = 92;
inline constexpr int TaxCreditAcctAt = 102;
inline constexpr int AsmExpandAt = 151;
inline constexpr int ProductionAt = 154;
inline constexpr int CashSalesAcctAt = 172;
inline constexpr int ServiceRevenueAcctAt = 183;
// "DEFAULT PURCHASE"
inline constexpr int PrchTaxDebitAcctAt = 52;
// The purchase save's questions, bits as in QuestionFlagsAt.
inline constexpr int PrchQuestionFlagsAt = 63;
inline constexpr int PrchServiceExpenseAcctAt = 83;
// "DEFAULT PRODUCT"
inline constexpr int CostOfSalesAcctAt = 40;
// "DEFAULT CR MODE": 0 "Kartu", 1 "Atskirai", 2 "Įvairiai"
inline constexpr int DrCrModeAt = 18;

// The code field at aAt of a loaded settings record, trimmed; empty when unset.
QString invoiceSettingCode(int aAt);
QString invoiceSettingCode(int aAt, const QByteArray& aRecord);

// Where the company settings form keeps a setting: "Paruošimas -> Įmonės nuostatos ->
// Pradiniai duomenys -> <page> -> <caption>".
QString companySettingPath(const QString& aPage, const QString& aCaption);
// aCode as it is; an empty one adds the path of the setting it came from to aMissing (once),
// so that a proposal can say which setting would have named the account.
QString notedSetting(const QString& aCode, const QString& aPage, const QString& aCaption, QStringList& aMissing);

}  // namespace vx
