/*
 * Shows the journal rows as a tickable list and runs the repair of the ticked ones. The
 * constructor reads the rows once; each list item keeps its own copy, and the ticks, the Execute
 * button and the run all work from those copies. A tick that a row's rule forbids is taken back at
 * once, and Execute is open only with the backup confirmed and something ticked. RunTool asks its
 * questions, repairs in one transaction, then brings the list into line with what was done instead
 * of reading the files again.
 */
#include "maintenance/JournalCheckForm.h"

#include "shell/DialogRegistry.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The constant exists for its initialiser, which registers the form by name during static
// initialisation.
const bool journalCheckFormRegistered =
    registerDialogClass<TJournalCheckForm>(QStringLiteral("TJournalCheckForm"), {.SingleInstance = true});

}  // namespace

// Row is a copy, so the item does not depend on the vector it was filled from.
TMyListItem::TMyListItem(const vx::JournalCheckRow& aRow) : Row(aRow)
{
    setFlags(flags() | Qt::ItemIsUserCheckable);
    setCheckState(0, Row.TickedAtFirst() ? Qt::Checked : Qt::Unchecked);
    ShowTexts();
}

// The texts do not follow Row by themselves; call this after a change to Row.
void TMyListItem::ShowTexts()
{
    setText(0, Row.CodeText());
    setText(1, QString::number(Row.Entries));
    setText(2, Row.PerYear());
    setText(3, Row.MaxText());
}

TJournalCheckForm::TJournalCheckForm(QWidget* aOwner)
    : TMaintenanceToolForm(aOwner, {.Name = QStringLiteral("TJournalCheckForm"),
                                    .Caption = QStringLiteral("Registravimo žurnalų peržiūra"),
                                    .Buttons = {bbiCOPY, bbiSAVE, bbiCANCEL, _bbiEXIT},
                                    .Files = {dbGLJL, dbGLTH, dbGLTD},
                                    .MainFile = dbNONE,
                                    .Word = QString(),
                                    .Right = std::nullopt,
                                    .Backup = vx::BackupControl::RadioGroup,
                                    .RunTitle = QStringLiteral("Atstatome duomenis")})
{
    Fields->setRowVisible(lToDate, false);

    lvJournals = new QTreeWidget(GroupBox1);
    lvJournals->setObjectName(QStringLiteral("lvJournals"));
    lvJournals->setRootIsDecorated(false);
    lvJournals->setHeaderLabels({QStringLiteral("Kodas"), QStringLiteral("Įrašų, viso"), QStringLiteral("Per metus"),
                                 QStringLiteral("Max")});
    const int widths[4] = {90, 80, 240, 200};
    for (int c = 0; c < 4; ++c)
        lvJournals->header()->resizeSection(c, widths[c]);
    Fields->addRow(lvJournals);
    cbDelete = new QCheckBox(QStringLiteral("Ištrinti/Pataisyti"), GroupBox1);
    cbDelete->setObjectName(QStringLiteral("cbDelete"));
    cbDelete->setChecked(true);
    cbDelete->setEnabled(false);
    Fields->addRow(cbDelete);

    // The cast relies on the frame having given GroupBox1 a QVBoxLayout.
    auto* inside = static_cast<QVBoxLayout*>(GroupBox1->layout());
    StatusBar2 = new QStatusBar(GroupBox1);
    StatusBar2->setObjectName(QStringLiteral("StatusBar2"));
    StatusBar2->setSizeGripEnabled(false);
    inside->addWidget(StatusBar2);

    const std::vector<vx::JournalCheckRow> rows = vx::JournalCheckRows(*Btr(dbGLJL), *Btr(dbGLTH));
    for (const vx::JournalCheckRow& r : rows)
        lvJournals->addTopLevelItem(new TMyListItem(r));
    ShowStatusLine(1, QStringLiteral(" "));
    // Attached after the filling, so that it raised no tick events.
    connect(lvJournals, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* aItem, int aColumn) {
        if (aColumn == 0)
            lvJournalsItemChecked(aItem);
    });
    // A click on either backup answer can open or close Execute, so both lead to the same check.
    for (QRadioButton* b : {rbArchiveNo, rbArchiveYes})
        connect(b, &QRadioButton::clicked, this, [this] { UpdateExecute(); });
    ToolReady(vx::ToolSizing::Resizable, false);
    // The ticks set while filling reached no handler, so Execute's first state is worked out here.
    UpdateExecute();
}

TMyListItem* TJournalCheckForm::Row(int aIndex) const
{
    // The cast holds because the constructor adds only TMyListItem objects to the list.
    return static_cast<TMyListItem*>(lvJournals->topLevelItem(aIndex));
}

void TJournalCheckForm::lvJournalsItemChecked(QTreeWidgetItem* aItem)
{
    // Taking a tick back raises itemChanged again from inside this handler; the flag makes that
    // inner call return at once. For a journal with 3 entries and Stored equal to Max, the tick is
    // removed and UpdateExecute runs once, from the outer call.
    if (reversing_)
        return;
    auto* item = static_cast<TMyListItem*>(aItem);
    if (item->checkState(0) == Qt::Checked && !item->Row.MayTick()) {
        reversing_ = true;
        item->setCheckState(0, Qt::Unchecked);
        reversing_ = false;
    }
    UpdateExecute();
}

void TJournalCheckForm::UpdateExecute()
{
    bool any = false;
    for (int i = 0; i < lvJournals->topLevelItemCount(); ++i)
        any = any || Row(i)->checkState(0) == Qt::Checked;
    if (QToolButton* run = ExecuteButton())
        run->setEnabled(BackupConfirmed() && any);
}

void TJournalCheckForm::ShowStatusLine(int aLine, const QString& aText)
{
    QStatusBar* bar = aLine == 1 ? StatusLine : aLine == 2 ? StatusBar2 : nullptr;
    if (!bar)
        return;
    bar->showMessage(aText);
    // The text is drawn now, since the work that follows may keep the event loop waiting.
    // processEvents also delivers other pending events, so slots may run before this returns.
    bar->repaint();
    QCoreApplication::processEvents();
}

vx::ToolOutcome TJournalCheckForm::RunTool(const vx::RunHooks& aHooks)
{
    std::vector<vx::JournalCheckRow> rows;
    std::vector<bool> ticked, deleteAnswered;
    for (int i = 0; i < lvJournals->topLevelItemCount(); ++i) {
        rows.push_back(Row(i)->Row);
        ticked.push_back(Row(i)->checkState(0) == Qt::Checked);
    }
    // Every question before the transaction, so that none waits inside it.
    for (size_t i = 0; i < rows.size(); ++i) {
        // Every row gets an answer, false when no question was asked, so the answers stay parallel
        // to the rows. With three rows, only the second ticked and without entries, a yes gives
        // false, true, false.
        bool yes = false;
        if (ticked[i] && rows[i].Entries == 0) {
            ShowStatusLine(1, QStringLiteral("Ištrinam ORŽ: ") + rows[i].CodeText());
            yes = ConfirmYesNo(vx::journalDeletionQuestion(rows[i])) == vx::mrYes;
            ShowStatusLine(1, QStringLiteral(" "));
        }
        deleteAnswered.push_back(yes);
    }
    std::vector<vx::JournalRepair> done;
    {
        // The block ends the transaction before the list is touched. If the repair raises, neither
        // Commit nor the list changes below are reached.
        const std::unique_ptr<vx::RunTransaction> transaction = aHooks.begin(*Btr(dbGLJL));
        done = vx::RepairJournals(*Btr(dbGLJL), rows, ticked, deleteAnswered);
        transaction->Commit();
    }
    bool changed = false;
    // Backwards, because removing item i shifts those after it: with rows 1 and 3 deleted, taking
    // 3 first leaves 1 in its place.
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        TMyListItem* item = Row(i);
        if (done[size_t(i)] == vx::JournalRepair::Corrected) {
            // The copy now matches what was written, so MayTick refuses the row from here on.
            item->Row.Stored = item->Row.Max;
            item->ShowTexts();
            item->setCheckState(0, Qt::Unchecked);
            changed = true;
        } else if (done[size_t(i)] == vx::JournalRepair::Deleted) {
            // takeTopLevelItem hands the item over to the caller, so it must be deleted here.
            delete lvJournals->takeTopLevelItem(i);
            changed = true;
        }
    }
    UpdateExecute();
    lvJournals->viewport()->update();
    vx::ToolOutcome outcome;
    // When every deletion was declined or every journal was gone, nothing changed and the result
    // is a blank.
    outcome.Result = changed ? QStringLiteral("Žurnalai perrašyti sėkmingai.") : QStringLiteral(" ");
    return outcome;
}
