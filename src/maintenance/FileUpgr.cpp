/*
 * Runs the conversion of the data files and shows its course in one row per file. F10Click passes
 * the gate, hands vx::ConvertDataFiles a set of hooks and stays in that call until the run ends;
 * the hooks write counts and versions into the rows and move the progress bar. A close during the
 * run reaches it through inProgress, which the copy hook reads and answers by raising
 * vx::RunStopped.
 */
#include "maintenance/FileUpgr.h"

#include "data/Globals.h"
#include "maintenance/ConvertDataFile.h"
#include "shell/DestructiveGate.h"
#include "shell/DialogRegistry.h"
#include "shell/Run.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

namespace {

const bool upgradeFormRegistered = registerDialogClass<TUpgradeForm>(QStringLiteral("TUpgradeForm"));

const QString kWarning = QStringLiteral("DĖMESIO: visi duomenų failai bus perrašyti dabartiniu formatu.");

// The count and the progress move on every this many records, and at a table's last one.
constexpr int32_t kShownEvery = 500;

}  // namespace

TUpgradeForm::TUpgradeForm(QWidget* aOwner)
    : TPookupForm(aOwner, QStringLiteral("TUpgradeForm"), {bbiSTOP, bbiCOPY, bbiCANCEL})
{
    setWindowTitle(QStringLiteral("Konvertuoti į dabartinį formatą"));
    setToolTip(kWarning);

    QGridLayout* grid = vx::DataFileGrid(this);
    // The rows are keyed by kind because the hooks name a file only by its kind; Row() raises for
    // a kind that has no row here.
    for (db_type db : vx::ConvertedKinds())
        rows_.emplace(db, vx::addDataFileRow(grid, vx::DataFileKindOf(db)));
    grid->setRowStretch(grid->rowCount(), 1);

    const auto wire = [this](TsbName aButton, const QString& aHint, auto aClick) {
        if (QToolButton* b = Button(aButton)) {
            b->disconnect(this);
            b->setEnabled(true);
            b->setToolTip(aHint);
            connect(b, &QToolButton::clicked, this, aClick);
        }
    };
    wire(bbiCOPY, QStringLiteral("Konvertuoti"), [this] { F10Click(); });
    wire(bbiCANCEL, QStringLiteral("Grįžti"), [this] { Cancel(); });
    wire(bbiSTOP, kWarning, [this] { Cancel(); });
    ControlsBuilt();
    resize(420, 560);
}

void TUpgradeForm::F10Click()
{
    // The check of inProgress stands first, so a click during a run returns without asking the
    // gate's question again.
    if (inProgress || !vx::ConfirmDestructive(*this))
        return;
    vx::DialogRun run(*this, gb, {Button(bbiSTOP), Button(bbiCOPY), Button(bbiCANCEL)});

    int32_t shown = 0;
    vx::ConvertHooks hooks;
    hooks.Opened = [this](db_type aDb, int32_t aRecords, uint8_t aVersion) {
        Row(aDb).show(aRecords, aVersion);
        repaint();
    };
    hooks.CopyStarted = [this, &shown](db_type aDb, int32_t aRecords) {
        // The counter starts again with each table. Left at 1200 from the last one, it would hold
        // back the next table's display until record 1700, or its end.
        shown = 0;
        ProgressStart(QStringLiteral("minutėlę..."), aRecords);
        Row(aDb).showCount(0);
    };
    hooks.Copied = [this, &shown](db_type aDb, int32_t aCopied) {
        // With 1200 records reported one by one and the bar's maximum at 1200, the display moves
        // at 500, 1000 and 1200. The stop check below runs at the same steps, so a close may wait
        // up to 500 records to be noticed.
        if (aCopied - shown < kShownEvery && aCopied < fPB->maximum())
            return;
        // A close asked meanwhile: nothing of the run stays.
        if (!inProgress)
            throw vx::RunStopped();
        ProgressStep(aCopied - shown);
        shown = aCopied;
        Row(aDb).showCount(aCopied);
    };
    hooks.Converted = [this](db_type aDb, uint8_t aVersion) { Row(aDb).showVersion(aVersion); };
    hooks.CopyEnded = [this] { ProgressStop(); };
    try {
        // Only the stop is swallowed here; another exception leaves the method before run.end()
        // and the close.
        vx::ConvertDataFiles({.CompanyFolder = CompanyFolder, .GeneralFolder = GeneralFolder, .Hooks = hooks});
    } catch (const vx::RunStopped&) {
    }
    if (run.end())
        close();
}

void TUpgradeForm::Cancel() { close(); }
