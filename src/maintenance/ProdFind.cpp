/*
 * Builds the window that looks for products used in documents without a card and rebuilds such a
 * card, both from one button. The constructor makes the controls that F10Click reads: the code
 * edit picks the job, the date limits a search, and the tick box lets a rebuild write. F10Click
 * gathers text lines during the run and shows them in the memo afterwards. After a search they
 * also go into the pick list, from which ComboBox1Select carries an item back to the code edit for
 * the next press.
 */
#include "maintenance/ProdFind.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerReportForm.h"
#include "maintenance/ProdFindRun.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/ReportLayout.h"
#include "shell/ReportRun.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace prodfind {
namespace {

constexpr uint16_t kReportNo = 1049;
constexpr int kTypedCodeLength = 13;

const bool productRestoreFormRegistered =
    registerDialogClass<TProductRestoreForm>(QStringLiteral("TProductRestoreForm"));

}  // namespace
}  // namespace prodfind

TProductRestoreForm::TProductRestoreForm(QWidget* aOwner)
    : TProdForm(aOwner, QStringLiteral("TProductRestoreForm"), {bbiPREV, bbiSAVE, bbiPRINT, bbiCANCEL})
{
    setWindowTitle(QStringLiteral("Prekių kodų atstatymas"));
    OpenBtrs({dbPDLN, dbINVC, dbINLN, dbPCHD, dbPCLN});

    auto* layout = new QVBoxLayout(this);
    if (NavPanel)
        layout->addWidget(NavPanel);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    gb = GroupBox1;
    layout->addWidget(GroupBox1, 1);
    auto* grid = new QGridLayout(GroupBox1);

    eProdCode = new QLineEdit(GroupBox1);
    eProdCode->setObjectName(QStringLiteral("eProdCode"));
    // Typed codes are upper case and short; a pick-list item put in whole carries its store,
    // account and dates after the code.
    connect(eProdCode, &QLineEdit::textEdited, eProdCode, [this](const QString& aText) {
        QString text = aText.toUpper();
        if (!text.contains(u'|'))
            text.truncate(prodfind::kTypedCodeLength);
        // setText does not raise textEdited, so the correction does not call this handler again.
        // It is made only when the text differs, because setText also moves the cursor to the end.
        if (text != aText)
            eProdCode->setText(text);
    });
    auto* lCode = new QLabel(QStringLiteral("Kodas"), GroupBox1);
    lCode->setBuddy(eProdCode);
    grid->addWidget(lCode, 0, 0);
    grid->addWidget(eProdCode, 0, 1);

    // The label only holds the grid cell until the date control exists. replaceWidget takes it out
    // of the layout but leaves it as a child of the group box, so it has to be hidden as well.
    auto* frImage = new QLabel(GroupBox1);
    frImage->setObjectName(QStringLiteral("frImage"));
    grid->addWidget(frImage, 1, 1);
    dtFrDate = new TDemoDate(frImage);
    grid->replaceWidget(frImage, dtFrDate->GetControl());
    frImage->hide();
    auto* lFrDate = new QLabel(QStringLiteral("Nuo datos"), GroupBox1);
    lFrDate->setBuddy(dtFrDate->GetControl());
    grid->addWidget(lFrDate, 1, 0);

    cbRestore = new QCheckBox(QStringLiteral("Atstatyti"), GroupBox1);
    cbRestore->setObjectName(QStringLiteral("cbRestore"));
    grid->addWidget(cbRestore, 2, 1);

    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    grid->addWidget(ComboBox1, 3, 0, 1, 2);
    // activated comes from the user's choice alone. The items that F10Click adds after a search
    // therefore do not fill the code edit, which would turn the next press into a rebuild.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Select(); });

    Memo1 = new QPlainTextEdit(GroupBox1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    grid->addWidget(Memo1, 4, 0, 1, 2);
    grid->setRowStretch(4, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);

    vx::setReportButtons(*this, [this] { F10Click(); });
    if (QToolButton* print = Button(bbiPRINT))
        print->setEnabled(true);

    dtFrDate->setDate(QDate(IntDate2DateTime(TodayDate).year(), 1, 1));
    ldMode = ldLOOKUP;
    ControlsBuilt();
    resize(560, 460);
    PostAfterCreate();
}

TProductRestoreForm::~TProductRestoreForm() = default;

void TProductRestoreForm::ComboBox1Select()
{
    if (ComboBox1->currentIndex() >= 0)
        eProdCode->setText(ComboBox1->currentText());
}

void TProductRestoreForm::F10Click()
{
    if (inProgress)
        return;
    const QString code = eProdCode->text();
    const bool search = code.isEmpty();
    // The tick box counts only with a code present; a search ignores it and needs no licence
    // check.
    const bool restore = !search && cbRestore->isChecked();
    // The rebuild writes a card and its lines.
    if (restore && !CheckLicence(pwADD))
        return;
    // The members are filled by position and are all files of one type, so two swapped entries
    // would compile and send the run to the wrong file.
    const prodfind::ProdFindFiles files{Btr(dbPDHD), Btr(dbPDLN), Btr(dbPCHD),
                                        Btr(dbPCLN), Btr(dbINVC), Btr(dbINLN)};
    const int32_t frDate = DateTime2IntDate(dtFrDate->Date());
    QStringList lines;
    Memo1->clear();
    vx::runDialogReport(*this,
                        {.ReportNo = prodfind::kReportNo,
                         .Caption = QStringLiteral("Dingusių atsargų ataskaita"),
                         .Options = GroupBox1,
                         .Buttons = {Button(bbiPRINT)}},
                        [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
                            // The heads come first because they clear the body to which the run
                            // then appends its rows.
                            prodfind::prodFindHeads(aGrids);
                            // The report has no title: a search is named by its first date, a
                            // card's report by the card.
                            aGrids.Choices = search ? QStringLiteral("nuo ") + IntDate2Str4(frDate) : code;
                            if (search)
                                return prodfind::searchMissingCards(files, frDate, aGrids, aHooks, lines);
                            // The date edit has no part here: a rebuild reads the key's lines of
                            // every date.
                            return prodfind::rebuildCard(files, prodfind::parseProdKey(code), restore, aGrids,
                                                         aHooks, lines);
                        });
    Memo1->setPlainText(lines.join(u'\n'));
    if (search) {
        // Items of earlier searches stay in the list. The text compared includes the dates, so a
        // key whose last date has moved since then is added as a second item beside the old one.
        for (const QString& item : std::as_const(lines)) {
            const QString upper = item.toUpper();
            if (ComboBox1->findText(upper) < 0)
                ComboBox1->addItem(upper);
        }
        ComboBox1->model()->sort(0);
    }
}
