#pragma once
// The audit file's asset transactions: SourceDocuments' AssetTransactions, derived from the
// ledger entries of the reported period that move a fixed-asset account. An entry on an
// asset's cost account is the acquisition or the disposal of the first card it matches (by
// value, or by book value for a disposal); an entry on accumulated depreciation alone gives
// one depreciation transaction for each card depreciated in its month. An entry that
// matches no card stops the run unless the cards show that such entries are to be let
// pass. Reads the journal, the asset files and the customers; writes nothing to the books.
// UI thread only.

namespace vx::saft {

class SaftRun;
class SaftXml;

// "AssetTransactions" when the assets' data type is on and an entry of the period moves a
// fixed-asset account: the count of the transactions, then each. Raises 1051 and 1052.
void WriteSaftAssetTransactions(SaftRun& aRun, SaftXml& aXml);

}  // namespace vx::saft
