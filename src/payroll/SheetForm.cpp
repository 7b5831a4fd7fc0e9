/*
 * Runs the form flow of a monthly sheet and leaves its contents to the hooks of the derived
 * dialog. ldMode steers it: while browsing, Add, Edit and Delete act on the whole sheet, otherwise
 * the same methods pass to the line commands. A command that adds or removes a line changes the
 * lines through a hook, then shows them, marks the record changed and sets the buttons again.
 * iSel, the chosen line's index or -1, is shared by the list, the buttons and these commands.
 * buildSheetBox must run before addSheetList, which places its widgets in the same box.
 */
#include "payroll/SheetForm.h"

#include "data/MyErrors.h"
#include "data/PayValues.h"
#include "data/Pers_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerRun.h"
#include "payroll/ErrorShade.h"
#include "payroll/PaySheet.h"
#include "payroll/PersonLink.h"
#include "payroll/SheetDialog.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/mmDropDownPanel.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QToolButton>

TSheetForm::TSheetForm(QWidget* aOwner, const QString& aName, sb_set_type aButtons)
    : TLookupForm(aOwner, aName, aButtons)
{
}

TSheetForm::~TSheetForm() = default;

QGridLayout* TSheetForm::buildSheetBox(const QString& aDone, int aStatusColumns)
{
    GroupBox1 = vx::addFieldsBox(this, 48);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QGridLayout(GroupBox1);
    g->setContentsMargins(6, 6, 6, 0);
    elPeriod = new TLookupEdit(GroupBox1);
    elPeriod->setObjectName(QStringLiteral("elPeriod"));
    elPeriod->setMaxLength(7);
    vx::setControlTag(elPeriod, vx::tagSearch);
    elPeriod->LeftButton()->setVisible(false);
    elPeriod->RightButton()->setProperty("ImageIndex", 0);
    connect(elPeriod->RightButton(), &QAction::triggered, this, [this] { sbWagesClick(); });
    connect(elPeriod, &QLineEdit::textChanged, this, [this] { ePeriodChange(); });
    sPeriod = new QLabel(GroupBox1);
    auto* payPlace = new QWidget(GroupBox1);
    vx::setControlTag(payPlace, vx::tagData);
    payPlace->setFixedHeight(21);
    payPlace->setMinimumWidth(110);
    g->addWidget(new QLabel(QStringLiteral("Laikotarpis"), GroupBox1), 0, 0);
    g->addWidget(elPeriod, 0, 1);
    g->addWidget(sPeriod, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Išmokėjimo data"), GroupBox1), 0, 3);
    g->addWidget(payPlace, 0, 4);
    dtPayDate = new TDemoDate(payPlace);
    dtPayDate->GetControl()->setObjectName(QStringLiteral("dtPayDate"));
    dtPayDate->setOnChange([this](QObject*) { markChanged(); });

    auto* status = new QGroupBox(QStringLiteral("Būvis"), GroupBox1);
    auto* statusRow = new QHBoxLayout(status);
    // The ids are the statuses: 0 is prepared and 1 is aDone. Clear, AddStart and showHeadFields
    // select by these numbers.
    rgStatus = new QButtonGroup(this);
    const QStringList statuses{QStringLiteral("Paruoštas"), aDone};
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(statuses[i], status);
        rgStatus->addButton(r, i);
        statusRow->addWidget(r);
    }
    // Qt emits idClicked for a click, not for setChecked, so selecting a status from code does not
    // by itself mark the record changed.
    connect(rgStatus, &QButtonGroup::idClicked, this, [this] { markChanged(); });
    g->addWidget(status, 1, 0, 1, aStatusColumns);
    return g;
}

void TSheetForm::addSheetList(QGridLayout* aGrid, int aRow, int aColumns, QLabel* aSecond)
{
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    sHeader1 = new QLabel(GroupBox1);
    sTotal = new QLabel(GroupBox1);
    lbLines = new QListWidget(GroupBox1);
    lbLines->setObjectName(QStringLiteral("lbLines"));
    QList<QLabel*> labels{sHeader1};
    if (aSecond)
        labels << aSecond;
    labels << sTotal;
    // Headings, rows and totals are separate widgets whose columns line up only because they share
    // one fixed-width font.
    lbLines->setFont(fixed);
    // The headings and the totals stand over the list's rows, past its frame.
    for (QLabel* l : labels) {
        l->setFont(fixed);
        l->setContentsMargins(lbLines->frameWidth() + 2, 0, 0, 0);
    }
    connect(lbLines, &QListWidget::currentRowChanged, this, [this](int row) { LineSelect(row); });
    // With aRow 2 and no aSecond, the headings take row 2, the list 3, the total 4 and the link
    // text 5; aSecond moves the last three down by one.
    int row = aRow;
    aGrid->addWidget(sHeader1, row++, 0, 1, aColumns);
    if (aSecond)
        aGrid->addWidget(aSecond, row++, 0, 1, aColumns);
    aGrid->setRowStretch(row, 1);
    aGrid->addWidget(lbLines, row++, 0, 1, aColumns);
    aGrid->addWidget(sTotal, row++, 0, 1, aColumns);
    sRegistered = new QLabel(GroupBox1);
    sRegistered->setObjectName(QStringLiteral("sRegistered"));
    aGrid->addWidget(sRegistered, row, 0, 1, aColumns);
    aGrid->setColumnStretch(2, 1);
}

void TSheetForm::connectSheetButtons()
{
    // Button gives null for a button the form does not have, so each one is tested before use.
    if (QToolButton* alt = Button(bbiALT_EDIT)) {
        alt->setToolTip(QStringLiteral("Paredaguoti"));
        connect(alt, &QToolButton::clicked, this, [this] { AltEditStart(); });
    }
    if (QToolButton* cancel = Button(bbiCANCEL))
        cancel->setToolTip(QStringLiteral("Grįžti"));
    if (QToolButton* reg = Button(bbiREG_GL)) {
        reg->setToolTip(QStringLiteral("Užregistruoti bendrajame žurnale"));
        connect(reg, &QToolButton::clicked, this, [this] { CtrlF10Click(); });
    }
}

void TSheetForm::showLastSheet()
{
    Clear();
    SetMode(ldLOOKUP);
    LastItem();
    // With no sheet on file there is no record to move to, so the empty form is filled by its own
    // SetData call.
    if (ldBtr->ldPosition == ldpEMPTY)
        SetData();
    SetStretched(strHORIZONTAL | strVERTICAL);
    TLookupForm::CreateForm();
}

void TSheetForm::Clear()
{
    TLookupForm::Clear();
    vx::checkRadio(rgStatus, 0);
    oldPeriod = 0;
    iSel = -1;
}

void TSheetForm::SetMode(ld_mode_type aMode)
{
    // The month is the search key while browsing, a field otherwise: its role is set before the
    // base shows the mode, which lays out its button by it.
    vx::setControlTag(elPeriod, aMode == ldLOOKUP ? vx::tagSearch : vx::tagData);
    TLookupForm::SetMode(aMode);
    elPeriod->setReadOnly(aMode == ldEDIT);  // a stored sheet keeps its month
    // ldBtr is tested before head(), so the mode can be set while no file is attached yet.
    if (QToolButton* alt = Button(bbiALT_EDIT))
        alt->setEnabled(aMode == ldLOOKUP && ldBtr && head().PeriodDate != 0);
    // The entry's form saves outside the sheet's edit: a sheet being edited has no say in it.
    if (QToolButton* reg = Button(bbiREG_GL); reg && aMode != ldLOOKUP)
        reg->setEnabled(false);
    lineButtons();
}

void TSheetForm::markChanged()
{
    if (!showing_)
        vx::markCardChanged(*this);
}

std::int32_t TSheetForm::linkedEntry(std::int32_t aTransNo) const
{
    // Only a positive number is looked up; 0 and negative numbers come back as they are.
    if (aTransNo > 0 && !vx::findEqual(*Btr(dbGLTH), keys::GLTH::HeaderNo, &aTransNo, sizeof aTransNo))
        return 0;
    return aTransNo;
}

void TSheetForm::showHeadFields(std::int32_t aPeriodDate, std::int32_t aPaymentDate, char aStatus)
{
    oldPeriod = aPeriodDate;
    // Setting the text runs ePeriodChange, which refreshes the period's name and the error shade.
    // The caller's showing_ keeps this from counting as a change by the user.
    elPeriod->setText(aPeriodDate ? vx::sheetPeriodText(aPeriodDate) : QString());
    dtPayDate->setDate(vx::pay::shownDate(aPaymentDate));
    // Any status other than 'I' shows as prepared.
    vx::checkRadio(rgStatus, aStatus == 'I' ? 1 : 0);
}

void TSheetForm::showRows(const QStringList& aRows)
{
    // Without the block, clearing the list would call LineSelect, which resets iSel before the
    // chosen row can be restored below.
    const QSignalBlocker block(lbLines);
    lbLines->clear();
    lbLines->addItems(aRows);
    // An index past the end is dropped: iSel 4 with four rows left becomes -1.
    if (iSel >= 0 && iSel < lbLines->count())
        lbLines->setCurrentRow(iSel);
    else
        iSel = -1;
}

void TSheetForm::enableBrowseButtons(bool aAdd)
{
    const SheetHead h = head();
    const bool shown = h.PeriodDate != 0, lines = shown && lineCount() > 0;
    const auto enable = [this](TsbName b, bool on) {
        if (QToolButton* button = Button(b))
            button->setEnabled(on);
    };
    enable(bbiADD, aAdd);
    enable(bbiALT_EDIT, shown);
    // Edit and Delete need status 'P', while "Paredaguoti" above is open for a shown sheet of any
    // status.
    enable(bbiEDIT, shown && h.Status == 'P');
    enable(bbiDELETE, shown && h.Status == 'P');
    // The advance sheet has no second print: its button is none.
    enable(bbiPRINT, lines);
    enable(bbiALT_PRINT, lines);
    // A linked entry can be opened whatever the status; a new one needs lines and a status other
    // than 'P'. CtrlF10Click tests the same rule again.
    enable(bbiREG_GL, h.TransNo != 0 || (lines && h.Status != 'P'));
}

void TSheetForm::registeredText()
{
    sRegistered->setText(ldMode == ldLOOKUP ? vx::sheetLinkText(*Btr(dbGLTH), head().TransNo) : QString());
}

void TSheetForm::lineButtons() { vx::sheetLineButtons(*this, iSel >= 0, lineCount() == 0); }

// ---- Starting, editing, saving and deleting a sheet ----------------------------------------

void TSheetForm::AddStart()
{
    if (ldMode != ldLOOKUP) {
        LineAdd();
        return;
    }
    TLookupForm::AddStart();
    // The base may leave the mode as it was; then no sheet has been started and nothing more is
    // set up.
    if (ldMode != ldADD)
        return;
    vx::checkRadio(rgStatus, 0);
    startSheet();
    sRegistered->clear();
    // A new sheet can be saved as startSheet made it, before any field is touched.
    ChangesPending = true;
    vx::enableSave(*this, true);
    for (TsbName b : {bbiALT_EDIT, bbiREG_GL})
        if (QToolButton* button = Button(b))
            button->setEnabled(false);
    lineButtons();
}

void TSheetForm::EditStart()
{
    if (ldMode != ldLOOKUP) {
        LineEdit();
        return;
    }
    TLookupForm::EditStart();
    if (ldMode != ldEDIT)
        return;
    // An ordinary edit brings the lines up to date with the person cards; altFlag_ is set only by
    // AltEditStart, which keeps them as stored.
    if (!altFlag_)
        recomputeAll();
    lineButtons();
}

void TSheetForm::AltEditStart()
{
    if (ldMode != ldLOOKUP)
        return;
    altFlag_ = true;
    // The guard resets the flag even when EditStart throws, otherwise the next ordinary edit would
    // skip the computing.
    const auto reset = qScopeGuard([this] { altFlag_ = false; });
    EditStart();
}

void TSheetForm::EditSave()
{
    iSel = -1;
    TLookupForm::EditSave();
    // Back in browsing mode the save has ended, so the record is shown afresh; in any other mode
    // the edit goes on with its fields untouched.
    if (ldMode == ldLOOKUP)
        SetData();
}

void TSheetForm::Delete()
{
    if (ldMode != ldLOOKUP) {
        LineDelete();
        return;
    }
    TLookupForm::Delete();
}

// ---- The lines -----------------------------------------------------------------------------

void TSheetForm::LineSelect(int aRow)
{
    // Lines cannot be chosen while browsing, so the list's selection is taken back. The signal is
    // blocked because setCurrentRow would otherwise call this method again.
    if (ldMode == ldLOOKUP) {
        if (aRow >= 0) {
            const QSignalBlocker block(lbLines);
            lbLines->setCurrentRow(-1);
        }
        iSel = -1;
        return;
    }
    iSel = aRow;
    lineButtons();
}

void TSheetForm::LineAdd()
{
    if (ldMode == ldLOOKUP)
        return;
    vx::PickRequest r;
    r.File = Btr(dbPERS);
    r.Key = keys::PERS::PersonCode;
    r.Columns = vx::sheetPersonColumns(contentsRect().width());
    // A person already on the sheet is not offered again.
    r.Accept = [this](const void* aRecord) { return !hasLineOf(*static_cast<const person_record_type*>(aRecord)); };
    r.Picked = [this](const void* aRecord) {
        // A copy, so that nothing the hooks read from the person file can change the person while
        // the line is being made.
        const person_record_type person = *static_cast<const person_record_type*>(aRecord);
        try {
            // The answered index becomes the selection before showSheet, so the new line is the
            // chosen row. If insertLineOf throws, iSel keeps its value and the message is shown
            // here.
            iSel = insertLineOf(person);
            showSheet();
            markChanged();
            lineButtons();
        } catch (const EVexadorException& e) {
            ShowError(e.message());
        }
    };
    pick_.Start(GroupBox1, "LookupPerson", r);
}

void TSheetForm::LineEdit()
{
    if (ldMode == ldLOOKUP || iSel < 0 || iSel >= lineCount())
        return;
    // Kept apart from iSel, so that the card, its prefilling and the computing afterwards all
    // speak of the same line.
    const int line = iSel;
    // The sheet's fields are off while the card is open and come back on both ways out, also when
    // opening the card throws.
    GroupBox1->setEnabled(false);
    vx::FormOutcome outcome = vx::FormOutcome::Closed;
    try {
        outcome = vx::OpenPersonCard(this, {lineCode(line), [this, line](person_record_type& p) { prefillPerson(line, p); }});
    } catch (...) {
        GroupBox1->setEnabled(true);
        throw;
    }
    GroupBox1->setEnabled(true);
    // Only a card finished with Done has the line computed again; any other outcome leaves it
    // alone.
    if (outcome != vx::FormOutcome::Done)
        return;
    lineEdited(line);
}

void TSheetForm::LineDelete()
{
    if (ldMode == ldLOOKUP || iSel < 0 || iSel >= lineCount())
        return;
    removeLine(iSel);
    if (iSel >= lineCount())
        iSel = lineCount() - 1;
    showSheet();
    markChanged();
    lineButtons();
}

// ---- Fields, the sheet browser and the journal entry ---------------------------------------

void TSheetForm::ePeriodChange()
{
    const QString text = elPeriod->text().trimmed();
    const std::int32_t period = vx::periodOfText(text);
    // An empty field is no error; only a text that gives no period is shaded, and its period name
    // is then empty.
    vx::shadeError(elPeriod, !text.isEmpty() && period == 0);
    sPeriod->setText(vx::sheetPeriodName(period));
    // While browsing, the month is a search key, so typing it changes no record.
    if (!showing_ && ldMode != ldLOOKUP)
        markChanged();
}

void TSheetForm::sbWagesClick()
{
    if (ldMode != ldLOOKUP)
        return;
    // A readable month starts the search at its date number; otherwise the search starts with an
    // empty text.
    const std::int32_t period = vx::periodOfText(elPeriod->text());
    const TKeyNumber byPeriod{1};  // both kinds of sheet
    search_.Start(GroupBox1, "LookupWages", byPeriod, period != 0 ? QString::number(period) : QString(),
                  sheetColumns(contentsRect().width()));
}

void TSheetForm::CtrlF10Click()
{
    if (ldMode != ldLOOKUP || ldDataRef == 0)
        return;
    const SheetHead h = head();
    if (h.TransNo == 0 && (h.Status == 'P' || lineCount() == 0))
        return;
    // The link text is read again on every way out, since the entry may have been saved or the
    // link cleared meanwhile. When the application is closing, the form and its files are left
    // alone.
    const auto restore = qScopeGuard([this] {
        if (!QCoreApplication::closingDown())
            registeredText();
    });
    vx::openSheetJournalEntry(*this, h.TransNo, [this] { return glProposal(); }, [this] { clearShownTransNo(); });
}

bool TSheetForm::event(QEvent* e)
{
    if (int(e->type()) == WM_DBCHANGED && ldBtr) {
        const auto& m = *static_cast<const TWindowMessage*>(e);
        // The base handles the message first and its answer is returned unchanged. Only the low
        // byte of WParam is compared, so higher bits do not matter.
        const bool ret = TLookupForm::event(e);
        if ((m.WParam & 0xFF) == dbGNRL)
            showSheet();  // the columns or the names may have changed
        return ret;
    }
    return TLookupForm::event(e);
}
