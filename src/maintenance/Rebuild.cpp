#include "maintenance/Rebuild.h"

#include "data/Globals.h"
#include "maintenance/SalvageHeaderLine.h"
#include "shell/DialogRegistry.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/mmDropDownPanel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const bool rebuildFormRegistered =
    registerDialogClass<TRebuildForm>(QStringLiteral("TRebuildForm"), {.SingleInstance = true});

struct PairBox {
    const char* Name;
    const char* Caption;
};
const PairBox kPairBoxes[9] = {
    {"cbInvoices", "Sąskaitas"},          {"cbReports", "Ataskaitų formas"},
    {"cbPurchases", "Įsigijimo sąskaitas"}, {"cbProducts", "Atsargas"},
    {"cbFixedAssets", "Ilgalaikį turtą"},   {"cbCredits", "Skolas"},
    {"cbOnAccounts", "Atskaitingus asmenis"}, {"cbAdvances", "Avansinius žiniaraščius"},
    {"cbWagePayments", "Atlyginimų žiniaraščius"},
};

}  // namespace

TRebuildForm::TRebuildForm(QWidget* aOwner)
    : TMaintenanceToolForm(aOwner, {.Name = QStringLiteral("TRebuildForm"),
                                    .Caption = QStringLiteral("Duomenų restauravimas"),
                                    .Buttons = {bbiCOPY, bbiSAVE, bbiCANCEL, _bbiEXIT},
                                    .Files = {},
                                    .MainFile = dbNONE,
                                    .Word = QString(),
                                    .Right = pwCONTROL,
                                    .Backup = vx::BackupControl::RadioGroup,
                                    .RunTitle = QStringLiteral("Atstatome duomenis")})
{
    // No date here.
    lToDate->hide();
    dtToDate->GetControl()->parentWidget()->hide();

    auto* boxes = new QVBoxLayout;
    cbGL = new QCheckBox(QStringLiteral("ORŽ įrašus"), GroupBox1);
    cbGL->setObjectName(QStringLiteral("cbGL"));
    // The general ledger's salvage is not part of this tool yet.
    cbGL->setEnabled(false);
    boxes->addWidget(cbGL);
    for (std::size_t i = 0; i < cbPairs.size(); ++i) {
        cbPairs[i] = new QCheckBox(QString::fromUtf8(kPairBoxes[i].Caption), GroupBox1);
        cbPairs[i]->setObjectName(QString::fromLatin1(kPairBoxes[i].Name));
        boxes->addWidget(cbPairs[i]);
    }
    for (QCheckBox* c : cbPairs)
        connect(c, &QCheckBox::clicked, this, [this] { cbClick(); });
    connect(cbGL, &QCheckBox::clicked, this, [this] { cbClick(); });
    Fields->addRow(boxes);

    // Lines 1 to 6 above the frame's own line, which is line 7.
    auto* inside = static_cast<QVBoxLayout*>(GroupBox1->layout());
    const int at = inside->indexOf(StatusLine);
    for (int i = 0; i < 6; ++i) {
        auto* bar = new QStatusBar(GroupBox1);
        bar->setObjectName(QStringLiteral("StatusBar%1").arg(7 - i));
        bar->setSizeGripEnabled(false);
        inside->insertWidget(at + i, bar);
        StatusBars[std::size_t(i)] = bar;
    }
    StatusBars[6] = StatusLine;

    for (QRadioButton* b : {rbArchiveNo, rbArchiveYes})
        connect(b, &QRadioButton::clicked, this, [this] { cbClick(); });
    onServer_ = QFile::exists(CompanyFolder + QStringLiteral("vexador.server"));
    ToolReady(vx::ToolSizing::Resizable, false);
    cbClick();
    if (onServer_)
        ShowStatusLine(7, QStringLiteral("Serveryje laikomų įmonės duomenų restauruoti nereikia. Patikrinkite "
                                         "žurnalus arba grąžinkite duomenis iš kopijos."));
}

void TRebuildForm::cbClick()
{
    bool any = cbGL->isChecked();
    for (QCheckBox* c : cbPairs)
        any = any || c->isChecked();
    if (QToolButton* run = ExecuteButton())
        run->setEnabled(!onServer_ && BackupConfirmed() && any);
}

void TRebuildForm::ShowStatusLine(int aLine, const QString& aText)
{
    if (aLine < 1 || aLine > 7)
        return;
    QStatusBar* bar = StatusBars[std::size_t(aLine - 1)];
    if (aText.isEmpty())
        bar->clearMessage();
    else
        bar->showMessage(aText);
    bar->repaint();
    QCoreApplication::processEvents();
}

QString TRebuildForm::StatusLineText(int aLine) const
{
    if (aLine < 1 || aLine > 7)
        return {};
    return StatusBars[std::size_t(aLine - 1)]->currentMessage();
}

vx::ToolOutcome TRebuildForm::RunTool(const vx::RunHooks& aHooks)
{
    vx::ToolOutcome outcome;
    if (onServer_)
        return outcome;
    for (int i = 1; i <= 7; ++i)
        ShowStatusLine(i, QString());
    vx::SalvageHooks hooks;
    hooks.Status = [this](int aLine, const QString& aText) { ShowStatusLine(aLine, aText); };
    hooks.ProgressStart = [&aHooks](int aMaximum) { aHooks.startProgress(aMaximum, QStringLiteral("minutėlę...")); };
    hooks.ProgressStep = [&aHooks] { aHooks.step(); };
    hooks.Confirm = [](const QString& aQuestion) { return ConfirmYesNo(aQuestion) == vx::mrYes; };
    hooks.Info = [](const QString& aText) { ShowInfo(aText); };
    hooks.StopRequested = [&aHooks] { return aHooks.stopRequested && aHooks.stopRequested(); };
    for (std::size_t i = 0; i < cbPairs.size(); ++i) {
        if (!cbPairs[i]->isChecked())
            continue;
        if (hooks.StopRequested())
            break;
        const vx::SalvagePair& pair = vx::SalvagePairs()[qsizetype(i)];
        vx::SalvageCounts counts;
        const vx::SalvageEnd end = vx::SalvageHeaderLineFiles(CompanyFolder, pair, hooks, counts);
        if (end == vx::SalvageEnd::Stopped)
            break;
        if (end == vx::SalvageEnd::Swapped) {
            outcome.Result = vx::salvageResult(counts);
            ShowStatusLine(7, outcome.Result);
        }
        if (!counts.LeftOut.isEmpty())
            ShowInfo(QStringLiteral("Neatstatyti įrašai (") + pair.Name + QStringLiteral("):\n") +
                     counts.LeftOut.join(u'\n'));
    }
    return outcome;
}
