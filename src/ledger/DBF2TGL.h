#pragma once
// The import of the ledger exchange file (ledger/TGL2DBF.h): every row without a result
// becomes a journal entry through the journal-entry form's own checks and save, and the
// row's RESULT field gets "UŽREGISTRUOTAS " or the error's text, so that a second run takes
// only the rows still open. A refused row is corrected in the form, passed over or ends the
// import, as the user chose. Rows are read by the built-in field positions. The run works
// without widgets through the ledger it is given. UI thread only.
#include "ledger/GlLink.h"
#include "ledger/LedgerRun.h"
#include "ledger/LedgerRunForm.h"
#include "shell/Run.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QButtonGroup;
class TLookupEdit;
struct TReportGrids;

namespace vx {

inline constexpr uint16_t kGlImportProtocolReport = 1036;

enum class GlImportOnError : uint8_t { Edit, Skip, Stop };  // "Redaguoti", "Praleisti", "Nutraukti"

// How the rows reach the ledger. Save raises EVexadorException for a refused entry and
// answers the new header's number. Correct shows a refused entry for the user to put right
// and answers how that ended, with the header's number when it was saved.
struct GlImportLedger {
    std::function<int32_t(const GlProposal&)> Save;
    std::function<GlWaitOutcome(const GlProposal& aProposal, const QString& aError, int32_t& aHeaderNo)> Correct;
};

struct GlImportResult {
    int Registered = 0;
    int Rows = 0;          // the file's
    bool Stopped = false;  // by "Nutraukti" or a correction that ended without an answer
    QString Error;         // the text that stopped it
    std::vector<int32_t> HeaderNos;  // the entries registered, in file order
};

// The import of aPath after the file's check (whose errors it raises). A row that fails
// while it is read, an input/output failure (100, 101) and any other exception end it; a
// RESULT that cannot be written after its entry was saved ends it with 101 naming the row.
GlImportResult importGlExchangeFile(const QString& aPath, GlImportOnError aMode, const GlImportLedger& aLedger,
                                    const RunHooks& aHooks = {});

// "Importas užbaigtas. Įregistruota " … with the rows passed over when there are any.
QString glImportSummary(const GlImportResult& aResult);

// The protocol of the registered entries (report 1036) after what the caller put in the
// title (the company rows). 1052 ("Sąskaita") for a line's missing account.
void fillGlImportProtocol(const LedgerReportFiles& aFiles, const std::vector<int32_t>& aHeaderNos,
                          TReportGrids& aGrids);

}  // namespace vx

// TDBF2TGlForm ("ORŽ operacijų įkėlimas"): the import dialog. Its run (F10, the edit right
// asked first) imports the file of the path by the error mode chosen, shows the final text
// and the protocol of the registered entries. Not created without accounts (1020).
class TDBF2TGlForm : public vx::TLedgerRunForm {
    Q_OBJECT
public:
    explicit TDBF2TGlForm(QWidget* aOwner);

    void F10Click() override;
    void sbFromPathClick();

    TLookupEdit* elFromPath = nullptr;
    QButtonGroup* rgOnError = nullptr;
    QString DBFileName;
};
