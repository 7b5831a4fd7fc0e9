#pragma once
// The audit file's GeneralLedgerEntries: the count and the totals of the selection's entries,
// then the transactions of the reported period journal by journal, posted or not, each with
// its lines. Cancelled transactions and system journals are left out. Written when the
// reported period ends with the selection and the selection has an entry. UI thread only.

namespace vx::saft {

class SaftRun;
class SaftXml;

void WriteSaftGeneralLedgerEntries(SaftRun& aRun, SaftXml& aXml);

}  // namespace vx::saft
