#pragma once
// The audit file's account balance list and its GeneralLedgerAccounts. The list holds every
// detail account with an opening balance or postings up to the selection's end, every account
// an unposted transaction of the selection moves, and the accounts the later sections name:
// the partners' debt-card accounts, the products' expense accounts, the assets' accounts and
// the document settings' accounts. Built once after the account checks; the later sections
// look accounts up in it and add the ones they meet, and it is written when they are done.
// UI thread only.
#include "taxreports/SaftCollections.h"

#include <QString>
#include <QStringList>

struct account_record_type;

namespace vx::saft {

class SaftRun;
class SaftXml;

// The listed item of aCode, nullptr when the list does not hold it.
account_balance_class_type* FindSaftAccount(SaftRun& aRun, const code_type& aCode);

// Adds aAccount to the run's list: its books' opening and period amounts for the selection
// (the posted ones and the unposted lines of the run's walk) and its classifier code under
// the run's chart. An account already listed stays as it is. Raises what SaftAccountClass
// raises. Returns the listed item.
account_balance_class_type& AddSaftAccount(SaftRun& aRun, const account_record_type& aAccount);

// The listed item of aCode, the account read from the chart and added when it is not listed
// yet; EVexadorException 1052 with aMissing + aCode as its text when the chart lacks it.
account_balance_class_type& ListedSaftAccount(SaftRun& aRun, const code_type& aCode, const QString& aMissing);

// The message of every account the books use up to the selection's end (an opening, a posting
// or an unposted line) that the chart choice cannot classify, each as AddSaftAccount would raise
// it, in code order. Reads alone: the run's list and totals stay as they are; the chart's
// accounts and the unposted transactions it read are kept for the run (SaftRun::Checked).
QStringList SaftUnclassifiedAccounts(SaftRun& aRun);

// The list of the run in its passes, the entries' count and totals with it.
void BuildSaftAccountBalances(SaftRun& aRun);

// MasterFiles' GeneralLedgerAccounts from the list as it stands, when the reported period
// ends with the selection and the selection has an entry: each account with its classifier
// entry and type, and its opening and closing balances netted.
void WriteSaftGeneralLedgerAccounts(SaftRun& aRun, SaftXml& aXml);

}  // namespace vx::saft
