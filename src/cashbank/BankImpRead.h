#pragma once
// Reading a camt.053 statement or camt.052 account report into the import items: the
// company card, recognition, the owner check, the entries with their parties, identified
// and classed. Reading writes nothing to the data files.
#include "cashbank/BankImpClassify.h"
#include "cashbank/BankImpItems.h"
#include "shell/Run.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace vx {
class XmlFileIndex;
namespace statement {
struct Element;
}
}

struct BankReadResult {
    BankImportCounts Counts;
    int32_t FirstDate = 20991231;  // the lowest entry date
    int32_t LastDate = 0;          // the highest
    QString Owner;                 // the owner identification of the file
    bool OtherCompany = false;     // the file belongs to another company: nothing was read
    QString StopText;              // why reading stopped before the end; empty when it ran through
    int UnreadStatements = 0;      // further statements or reports of the file, not read
    QString Status;                // the status bar text
    std::shared_ptr<const vx::statement::Element> Tree;  // the whole file as read, for its tree (statementTree)

    // Execute may post these items (the dialog also asks for its backup confirmation).
    bool postable(const TBankImportCollection& aItems) const
    {
        return StopText.isEmpty() && !OtherCompany && aItems.Count() > 0;
    }
};

class TBankStatementReader {
public:
    TBankStatementReader(BankImportFiles aFiles, const TBankCustomerCollection& aIndex, BankAccountChoice aChoose);

    // Reads the file into aItems (emptied first). A refused or broken file, one of a kind
    // other than camt.052 and camt.053 or without a statement, or a missing company card,
    // raises and leaves aItems empty. aHooks show the progress of the file's reading (in
    // thousandths) and then of its entries, and may stop it: vx::RunStopped, aItems empty.
    BankReadResult read(const QString& aPath, const QString& aCompanyCode, TBankImportCollection& aItems,
                        const vx::RunHooks& aHooks = {});
    // The company as the last reading loaded it from its card.
    const BankImportCompany& company() const { return company_; }

private:
    BankImportCompany loadCompany(const QString& aCompanyCode);
    BankReadResult readEntries(const QString& aPath, const QString& aCompanyCode, TBankImportCollection& aItems,
                               const vx::RunHooks& aHooks);

    BankImportFiles files_;
    TBankImportClassifier classifier_;
    BankImportCompany company_;
};

namespace vx {

// The tree view's index (XmlFileModel.h) of a statement a reading loaded into aRoot from the
// file aFileName, made beside the window under aHooks (on the calling thread without them): a
// stop raises RunStopped, and nothing of it stays. aRoot is let go there too: the loaded tree of
// a large statement takes longer to free than the window may wait.
std::shared_ptr<const XmlFileIndex> statementTree(std::shared_ptr<const statement::Element> aRoot,
                                                  const QString& aFileName, const RunHooks& aHooks);

}  // namespace vx
