// TDBF2TGlForm: the import dialog of the ledger exchange file (ledger/DBF2TGL.h).
#include "ledger/DBF2TGL.h"

#include "data/Globals.h"
#include "data/MyErrors.h"
#include "ledger/LedgerReportForm.h"
#include "ledger/TGL2DBF.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Lookup.h"
#include "shell/MyDlgs.h"
#include "shell/MyForms.h"
#include "shell/Report.h"
#include "shell/ReportRun.h"

#include <QButtonGroup>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>

namespace {

// Initialising this constant is what performs the registration, while the program's statics are
// being set up.
const bool dbf2TGlFormRegistered =
    registerDialogClass<TDBF2TGlForm>(QStringLiteral("TDBF2TGlForm"), {.ShowAtOnce = true});

}  // namespace

TDBF2TGlForm::TDBF2TGlForm(QWidget* aOwner)
    : TLedgerRunForm(aOwner, QStringLiteral("TDBF2TGlForm"), QStringLiteral("ORŽ operacijų įkėlimas"))
{
    OpenBtrs({dbACCT, dbGLJL, dbGLTH, dbGLTD});
    if (Btr(dbACCT)->RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("sąskaitos"));
    elFromPath = new TLookupEdit(GroupBox1);
    elFromPath->setObjectName(QStringLiteral("elFromPath"));
    Fields->addRow(QStringLiteral("Iš failo"), elFromPath);
    // The captions must stay in the order of GlImportOnError, because F10Click casts the checked
    // button's id straight to that type.
    rgOnError = vx::addRadioGroup(GroupBox1, Fields, QStringLiteral("rgOnError"), QStringLiteral("Klaidas"),
                                  {QStringLiteral("Redaguoti"), QStringLiteral("Praleisti"), QStringLiteral("Nutraukti")});
    vx::onSearch(elFromPath, [this] { sbFromPathClick(); });
    resize(480, 220);
    ControlsBuilt();
    elFromPath->setText(QDir(ProgramRoot).filePath(QString::fromLatin1(vx::kGlExchangeFileName)));
    PostAfterCreate();
}

void TDBF2TGlForm::sbFromPathClick()
{
    const QString chosen =
        SelectOpenFile(windowTitle(), elFromPath->text(), QStringLiteral("DBF failai (*.dbf *.DBF)"));
    if (!chosen.isEmpty())
        elFromPath->setText(chosen);
}

void TDBF2TGlForm::F10Click()
{
    // A second F10 during a run is ignored.
    if (inProgress || !CheckLicence(pwEDIT))
        return;
    DBFileName = elFromPath->text().trimmed();
    // Checked before the run starts, so that an unsuitable file costs only a message; the importer
    // reads the layout again for itself.
    try {
        vx::ValidateGlExchangeFile(DBFileName);
    } catch (const EVexadorException& e) {
        ShowInfo(e.message());
        return;
    }
    // With no button checked the id is -1, which becomes 0 and so Edit.
    const auto mode = vx::GlImportOnError(std::max(0, rgOnError->checkedId()));
    QWidget* mainForm = vx::mainFormOf(this);
    vx::GlImportLedger ledger;
    ledger.Save = [mainForm](const vx::GlProposal& p) { return vx::SaveProposal(mainForm, p); };
    // The error is shown before the entry form opens. The callback writes the saved number through
    // a reference to the importer's local variable, so it may be called only while this call is
    // still waiting.
    ledger.Correct = [this](const vx::GlProposal& p, const QString& aError, int32_t& aHeaderNo) {
        ShowError(aError);
        return vx::OpenJournalEntry(this, 0, p, [&aHeaderNo](int32_t aSaved) { aHeaderNo = aSaved; });
    };
    vx::GlImportResult result;
    // Stays false after a user's stop, a refusal that ended the import or a file without rows; the
    // protocol is then not shown, even if some entries were registered.
    bool ended = false;
    Run(QStringLiteral("Operacijų įkėlimas"), [&] {
        try {
            result = vx::importGlExchangeFile(DBFileName, mode, ledger, Hooks());
        } catch (const vx::RunStopped&) {
            return;
        } catch (const EVexadorException& e) {
            // 1097, a file without rows, is only news for the user; other errors go on to Run.
            if (e.ErrorCode() != 1097)
                throw;
            ShowInfo(e.message());
            return;
        }
        ended = !result.Stopped;
        StatusText()->setText(result.Stopped ? result.Error : vx::glImportSummary(result));
    });
    if (!ended || result.Registered == 0)
        return;
    // Built after the run, from the header numbers it collected.
    vx::ReportRun report(*this, vx::kGlImportProtocolReport, QStringLiteral("Bendrasis žurnalas"));
    report.build([&](TReportGrids& aGrids) {
        vx::fillGlImportProtocol({Btr(dbACCT), Btr(dbGLJL), Btr(dbGLTH), Btr(dbGLTD)}, result.HeaderNos, aGrids);
        return result.Registered;
    });
}
