/*
 * Shows one row per data file and three memory rows, filled in a second step. The constructor
 * builds empty rows and posts the after-create step last; CreateForm then writes the figures. The
 * two meet in Rows by position: the two files that are already open come first, then the kinds in
 * the order of vx::StatusFileKinds(), so both places must change together.
 */
#include "maintenance/FileStat.h"

#include "data/Gnrl_Dat.h"
#include "data/Vexa_DB.h"
#include "data/lBtrieve.h"
#include "shell/About.h"
#include "shell/DialogRegistry.h"
#include "shell/StartUp.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const bool statusFormRegistered = registerDialogClass<TStatusForm>(QStringLiteral("TStatusForm"));

void showOpenFile(const vx::DataFileRow& aRow, TBtrieve* aFile)
{
    // With a null or closed file the row keeps the look it was built with.
    if (aFile && aFile->Active())
        aRow.show(aFile->RecordCount(), uint8_t(aFile->FileVersion()));
}

}  // namespace

TStatusForm::TStatusForm(QWidget* aOwner) : TPookupForm(aOwner, QStringLiteral("TStatusForm"), {bbiSAVE})
{
    setWindowTitle(QStringLiteral("Būvis"));
    Memory = [] {
        return MemoryFigures{TotalPhysicalMemory(), AvailablePhysicalMemory(), AvailableVirtualMemory()};
    };

    QGridLayout* grid = vx::DataFileGrid(this);
    Rows << vx::DataFileRow::add(grid, QStringLiteral("Sys"), QStringLiteral("–"), QStringLiteral("vexaSCR.db"));
    Rows << vx::DataFileRow::add(grid, QStringLiteral("Data"), QStringLiteral("General"), vx::dataFileName(dbGNRL));
    for (const vx::DataFileKind& k : vx::StatusFileKinds())
        Rows << vx::addDataFileRow(grid, k);
    const auto memoryRow = [&](const char* aLabel) {
        const vx::DataFileRow r = vx::DataFileRow::add(grid, QStringLiteral("Atmintis"), QString::fromUtf8(aLabel));
        r.Version->hide();
        return r.Count;
    };
    eRAM = memoryRow("RAM");
    eFree = memoryRow("Laisva");
    eFreeVirtual = memoryRow("Laisva virtuali");
    grid->setRowStretch(grid->rowCount(), 1);

    if (QToolButton* next = Button(bbiSAVE)) {
        // The stock save button serves as "continue" here; the connections it already has to this
        // form are cut first, or a click would run them as well.
        next->disconnect(this);
        next->setEnabled(true);
        next->setToolTip(QStringLiteral("Tęsti"));
        connect(next, &QToolButton::clicked, this, [this] { Continue(); });
    }
    ControlsBuilt();
    resize(420, 560);
    PostAfterCreate();
}

void TStatusForm::CreateForm()
{
    TPookupForm::CreateForm();
    // The filling holds the UI thread, so each repaint draws at once what would otherwise wait for
    // the event loop.
    repaint();
    showOpenFile(Rows.at(0), DescriptionFile);
    showOpenFile(Rows.at(1), SettingsFile);
    const auto kinds = vx::StatusFileKinds();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        TVexaBtrieve file(kinds[i].Db);
        file.Open();
        // Two rows stand before the kinds, so kind 0 goes to row 2 and kind 3 to row 5.
        Rows.at(int(i) + 2).show(file.RecordCount(), uint8_t(file.FileVersion()));
        file.Close();
        repaint();
    }
    const MemoryFigures m = Memory();
    eRAM->setText(vx::MemoryText(m.Total));
    eFree->setText(vx::MemoryText(m.Available));
    eFreeVirtual->setText(vx::MemoryText(m.AvailableVirtual));
}

void TStatusForm::Continue() { close(); }
