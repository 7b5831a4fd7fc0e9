/*
 * Runs the data-restore dialog: it builds the tick boxes and seven status lines, and drives the
 * salvage routines from the user's ticks. RunTool wraps the tool frame's run hooks into salvage
 * hooks, does the ledger first and then each ticked pair, and stops at the first routine that
 * reports a stop. The ledger step adds two questions of its own, asked through a small modal
 * window. Progress texts return through ShowStatusLine, which also lets the window's events run.
 * The server flag, set once in the constructor, keeps both the button and the run itself from
 * starting.
 */
#include "maintenance/Rebuild.h"
#include "shell/ButtonImages.h"

#include "data/Globals.h"
#include "ledger/GlEntry.h"
#include "maintenance/SalvageGeneralLedger.h"
#include "maintenance/SalvageHeaderLine.h"
#include "shell/DialogRegistry.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// The value itself is not read here; the constant exists so that the registration runs during
// static initialisation.
const bool rebuildFormRegistered =
    registerDialogClass<TRebuildForm>(QStringLiteral("TRebuildForm"), {.SingleInstance = true});

struct PairBox {
    const char* Name;
    const char* Caption;
};
// The position is the link to the data: entry i labels cbPairs[i], and RunTool salvages
// SalvagePairs()[i] for it. Moving a row without moving its salvage pair would make a box rebuild
// other tables than its caption says.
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
    Fields->setRowVisible(lToDate, false);

    auto* boxes = new QVBoxLayout;
    cbGL = new QCheckBox(QStringLiteral("ORŽ įrašus"), GroupBox1);
    cbGL->setObjectName(QStringLiteral("cbGL"));
    boxes->addWidget(cbGL);
    for (std::size_t i = 0; i < cbPairs.size(); ++i) {
        // The captions hold Lithuanian letters and must be decoded as UTF-8; the object names are
        // plain ASCII.
        cbPairs[i] = new QCheckBox(QString::fromUtf8(kPairBoxes[i].Caption), GroupBox1);
        cbPairs[i]->setObjectName(QString::fromLatin1(kPairBoxes[i].Name));
        boxes->addWidget(cbPairs[i]);
    }
    // clicked is sent for the user's clicks but not for setChecked, so code that ticks a box
    // itself must call cbClick afterwards to bring the button up to date.
    for (QCheckBox* c : cbPairs)
        connect(c, &QCheckBox::clicked, this, [this] { cbClick(); });
    connect(cbGL, &QCheckBox::clicked, this, [this] { cbClick(); });
    Fields->addRow(boxes);

    // Lines 1 to 6 above the frame's own line, which is line 7.
    auto* inside = static_cast<QVBoxLayout*>(GroupBox1->layout());
    const int at = inside->indexOf(StatusLine);
    // Each insertion pushes the frame's own line one place down, so at + i keeps the new bars in
    // order above it. Object names count the other way from the array: i = 0 gives StatusBars[0],
    // the top line, named StatusBar7, and i = 5 gives StatusBars[5], named StatusBar2.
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
    // Must be known before the cbClick call below, which reads it to decide whether the button may
    // be enabled.
    onServer_ = QFile::exists(CompanyFolder + QStringLiteral("vexador.server"));
    ToolReady(vx::ToolSizing::Resizable, false);
    cbClick();
    // Possible only now that all seven StatusBars are filled, because ShowStatusLine uses the
    // pointer without a null test.
    if (onServer_)
        ShowStatusLine(7, QStringLiteral("Serveryje laikomų įmonės duomenų restauruoti nereikia: serveris pats saugo "
                                         "lenteles nepažeistas, o restauravimas taiso pažeistą saugyklos failą ir "
                                         "senąjį palieka šalia naujojo. Patikrinkite žurnalus arba grąžinkite "
                                         "duomenis iš kopijos."));
}

void TRebuildForm::cbClick()
{
    bool any = cbGL->isChecked();
    for (QCheckBox* c : cbPairs)
        any = any || c->isChecked();
    // The button may be absent, in which case there is nothing to switch.
    if (QToolButton* run = ExecuteButton())
        run->setEnabled(!onServer_ && BackupConfirmed() && any);
}

void TRebuildForm::ShowStatusLine(int aLine, const QString& aText)
{
    // Numbers outside 1 to 7 are ignored, so a salvage routine reporting another line does no harm
    // to the array access below.
    if (aLine < 1 || aLine > 7)
        return;
    QStatusBar* bar = StatusBars[std::size_t(aLine - 1)];
    if (aText.isEmpty())
        bar->clearMessage();
    else
        bar->showMessage(aText);
    bar->repaint();
    // The salvage calls this from the UI thread, so without it clicks would wait until the run is
    // over. Handlers may therefore run inside this call, and callers must not assume the form's
    // state is unchanged after it.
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
    // A second guard beside the disabled button: an empty outcome is returned before any table is
    // touched.
    if (onServer_)
        return outcome;
    for (int i = 1; i <= 7; ++i)
        ShowStatusLine(i, QString());
    vx::SalvageHooks hooks;
    // The lambdas hold aHooks by reference, which is sound only while this call lasts; the hooks
    // must not be stored beyond it.
    hooks.Status = [this](int aLine, const QString& aText) { ShowStatusLine(aLine, aText); };
    hooks.ProgressStart = [&aHooks](int aMaximum) { aHooks.startProgress(aMaximum, QStringLiteral("minutėlę...")); };
    hooks.ProgressStep = [&aHooks] { aHooks.step(); };
    hooks.Confirm = [](const QString& aQuestion) { return ConfirmYesNo(aQuestion) == vx::mrYes; };
    hooks.Info = [](const QString& aText) { ShowInfo(aText); };
    // An unset stopRequested counts as no stop asked.
    hooks.StopRequested = [&aHooks] { return aHooks.stopRequested && aHooks.stopRequested(); };
    // Only a stop ends the run here; after any other end of the ledger's salvage the ticked pairs
    // still follow.
    if (cbGL->isChecked() && SalvageGeneralLedger(hooks, outcome) == vx::GlSalvageEnd::Stopped)
        return outcome;
    for (std::size_t i = 0; i < cbPairs.size(); ++i) {
        if (!cbPairs[i]->isChecked())
            continue;
        // Asked between pairs as well, so that a stop does not open the next one. Pairs already
        // swapped stay swapped, and their result is still returned.
        if (hooks.StopRequested())
            break;
        const vx::SalvagePair& pair = vx::SalvagePairs()[qsizetype(i)];
        vx::SalvageCounts counts;
        const vx::SalvageEnd end = vx::SalvageHeaderLineFiles(CompanyFolder, pair, hooks, counts);
        if (end == vx::SalvageEnd::Stopped)
            break;
        if (end == vx::SalvageEnd::Swapped) {
            // Each swap overwrites the result, the ledger's included: with the ledger and two
            // pairs swapped, the outcome carries the second pair's text only.
            outcome.Result = vx::salvageResult(counts);
            ShowStatusLine(7, outcome.Result);
            // What was read and what lost is said every time, so that fewer records than the
            // store could read are never taken in unsaid.
            ShowInfo(pair.Name + QStringLiteral(":\n") + vx::salvageReport(counts));
        }
        // Outside the swap test, so records left out are listed for every end except a stop.
        if (!counts.LeftOut.isEmpty())
            ShowInfo(QStringLiteral("Neatstatyti įrašai (") + pair.Name + QStringLiteral("):\n") +
                     counts.LeftOut.join(u'\n'));
    }
    return outcome;
}

namespace {

// A small modal question of the salvage: a caption, a two-column radio group and the one
// button that closes it with "OK".
class TRebuildChoice {
public:
    // An aFontSize of 0 keeps the default font. Positions follow from aSize: for 216 x 132 the
    // group is 208 x 76 at (4, 6), ending at 82, and the button's frame sits at (93, 95), leaving
    // 13 pixels between them.
    TRebuildChoice(QWidget* aOwner, const QString& aCaption, const QString& aGroup, const QString& aFirst,
                   const QString& aSecond, QSize aSize, int aFontSize)
        : form_(new TOKForm(aOwner, QString()))
    {
        form_->setPersistent(false);
        form_->setObjectName(QStringLiteral("TRebuildChoice"));
        form_->setWindowTitle(aCaption);
        auto* group = new QGroupBox(aGroup, form_.get());
        group->setObjectName(QStringLiteral("rgChoice"));
        if (aFontSize > 0) {
            QFont font = group->font();
            font.setPointSize(aFontSize);
            group->setFont(font);
        }
        auto* row = new QHBoxLayout(group);
        row->setContentsMargins(4, 2, 4, 2);
        row->setSpacing(4);
        first_ = new QRadioButton(aFirst, group);
        second_ = new QRadioButton(aSecond, group);
        // One item is always chosen, so pressing the button at once answers with the first.
        first_->setChecked(true);
        row->addWidget(first_);
        row->addWidget(second_);
        group->setGeometry(4, 6, aSize.width() - 8, aSize.height() - 56);

        auto* panel = new QFrame(form_.get());
        panel->setFrameShape(QFrame::Box);
        panel->setLineWidth(3);
        panel->setGeometry((aSize.width() - 29) / 2, aSize.height() - 29 - 8, 29, 29);
        auto* save = new QToolButton(panel);
        save->setObjectName(QStringLiteral("Issaugoti"));
        save->setGeometry(3, 3, 20, 20);
        save->setIcon(vx::standardIcon(QStyle::SP_DialogSaveButton));
        save->setToolTip(QStringLiteral("Išsaugoti"));
        QObject::connect(save, &QToolButton::clicked, form_.get(), [save] { TOKForm::OKClick(save); });
        form_->setFixedSize(aSize);
        if (aOwner) {
            const QRect o = aOwner->frameGeometry();
            form_->move(o.left() + (o.width() - aSize.width()) / 2, o.top() + (o.height() - aSize.height()) / 2);
        }
    }
    // The second item chosen, or none when the window was closed without its button.
    std::optional<bool> ask()
    {
        // No answer must stay distinct from false, which means the first item was confirmed.
        if (form_->exec() != vx::mrOk)
            return std::nullopt;
        return second_->isChecked();
    }

private:
    std::unique_ptr<TOKForm> form_;
    QRadioButton* first_ = nullptr;
    QRadioButton* second_ = nullptr;
};

}  // namespace

vx::GlSalvageEnd TRebuildForm::SalvageGeneralLedger(const vx::SalvageHooks& aHooks, vx::ToolOutcome& aOutcome)
{
    vx::GlSalvageHooks hooks;
    // Copies the shared part of the hooks, so the ledger reports and stops through the same run;
    // the two questions are then added to it.
    static_cast<vx::SalvageHooks&>(hooks) = aHooks;
    // True, the second item, keeps the old entry numbers; false is the preselected answer, and a
    // closed window passes on no answer.
    hooks.KeepNumbers = [this] {
        return TRebuildChoice(this,
                              QStringLiteral("Nuskaitytų įrašų skaičius nesutampa su užregistruotu. Ar restauruoti "
                                             "duomenų bazę?"),
                              QStringLiteral("Palikti senus ORŽ įrašų numerius"), QStringLiteral("Ne"),
                              QStringLiteral("Taip"), QSize(216, 132), 9)
            .ask();
    };
    hooks.JournalKind = [this](const QString& aCode) -> std::optional<char> {
        const std::optional<bool> adjustments =
            TRebuildChoice(this, QStringLiteral("Žurnalas") + QStringLiteral(" ") + aCode, QString(),
                           QStringLiteral("Bendrasis"), QStringLiteral("Koregavimų"), QSize(200, 102), 0)
                .ask();
        // A closed window is passed on as no answer rather than taken as the preselected general
        // journal.
        if (!adjustments)
            return std::nullopt;
        return *adjustments ? jkADJUSTMENT : jkGENERAL;
    };
    vx::GlSalvageCounts counts;
    const vx::GlSalvageEnd end = vx::SalvageGeneralLedger(CompanyFolder, hooks, counts);
    if (end == vx::GlSalvageEnd::Swapped) {
        aOutcome.Result = vx::glSalvageResult(counts);
        ShowStatusLine(7, aOutcome.Result);
    } else if (end == vx::GlSalvageEnd::JournalsRewritten) {
        aOutcome.Result = StatusLineText(7);
    }
    QStringList left;
    if (end == vx::GlSalvageEnd::Swapped)
        if (const QString report = vx::glSalvageReport(counts); !report.isEmpty())
            left << report;
    if (!counts.LeftOut.isEmpty())
        left << QStringLiteral("Neatstatyti ORŽ įrašai:") << counts.LeftOut;
    if (!counts.LinksCut.isEmpty())
        left << QStringLiteral("Dokumentai, kurių ryšys su ORŽ įrašu panaikintas:") << counts.LinksCut;
    // The report, the entries left out and the cut links come in one window, and only after a
    // swap.
    if (end == vx::GlSalvageEnd::Swapped && !left.isEmpty())
        ShowInfo(left.join(u'\n'));
    return end;
}
