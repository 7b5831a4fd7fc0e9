/*
 * Picking a file parses it into a tree and docList; the ticks in the document list then decide
 * whether the run button is enabled, and F10Click turns the ticked rows into checked values before
 * it opens forms one by one. Row i of the document list and record i of docList belong together
 * throughout. Events still arrive while a run waits on a form, so inProgress has two uses: it bars
 * a second run, and a close request clears it to ask the run to stop. Guarded pointers tell
 * whether the dialog and the form outlived the wait.
 */
#include "maintenance/PrestImp.h"
#include "data/WaitCursor.h"

#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/GnrlLayout.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "ledger/GlLink.h"
#include "ledger/LedgerRun.h"
#include "maintenance/FilledForm.h"
#include "maintenance/ImportFileList.h"
#include "maintenance/PrestaPurchase.h"
#include "platform/files/FolderText.h"
#include "purchases/Prch_Dlg.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/ExceptionReport.h"
#include "shell/FileList.h"
#include "shell/FormWait.h"
#include "shell/MyDlgs.h"
#include "shell/RunMark.h"
#include "shell/ToolFrame.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const bool prestaImportFormRegistered =
    registerDialogClass<TPrestaImportForm>(QStringLiteral("TPrestaImportForm"));

// Nodes with children expanded when a file is shown, in tree order.
constexpr int kPrestaExpandedNodes = 33;

// The purchase form of one document in add mode: the header as the document gives it with the
// purchase defaults, one line of the goods at the document's sum, changes pending.
void fillPrestaPurchaseForm(TPrchForm& aForm, const vx::PrestaPurchaseValues& aValues)
{
    aForm.AddStart();
    // If AddStart did not bring the form into add mode, filling it could change a record already
    // there, so the run stops with an error.
    if (aForm.ldMode != ldADD)
        throw EVexadorException(1025);
    // A reference into the form's own record: the header is filled in place and must be complete
    // before SetData is called.
    purchase_header_record_type& h = aForm.CurPcHd();
    h.PrchCode.setText(aValues.Number);
    h.Date = aValues.Date;
    h.Status = 'P';
    h.From.Code.setText(aValues.Supplier);
    h.SoldTo.Code.setText(vx::settingCode(DefaultPurchase, vx::gnrl::PurchaseCompanyAt));
    h.Tax.Code.setText(vx::settingCode(DefaultPurchase, vx::gnrl::PurchaseTaxCodeAt));
    h.Currency.setRaw(vx::countedTextAt(DefaultPurchase, vx::gnrl::PurchaseCurrencyAt, 3));
    h.Mode = 'P';
    h.Amount = 0;
    h.AmountPayed = 0;
    h.ExtraTax = {};
    // The type says that the extra tax is given as an amount, which is how the document states its
    // VAT correction.
    h.ExtraTax._Type = wpAMOUNT;
    h.ExtraTax.Amount = aValues.Vat;
    aForm.SetData();

    purchase_detail_record_type line{};
    line.PrchCode = h.PrchCode;
    line.ItemName.setText(QStringLiteral("Prekės"));
    line.ItemMeasure.setText(QStringLiteral("vnt."));
    line.Quantity = 1;
    // With a quantity of 1 the unit price is the line's whole sum: a document of 12.50 in home
    // currency gives a price of 1250 cents and a line of the same value.
    line.PrchPrice = aValues.Price;
    // Lines that the form already holds are dropped first, so the document's line is the only one
    // when the total is recalculated.
    aForm.lnList->FreeAll();
    aForm.lnList->Insert(std::make_unique<purchase_detail_class_type>(line));
    vx::showFilledLines(aForm, [&aForm] { aForm.RecalcTotal(); });
}

}  // namespace

TPrestaImportForm::TPrestaImportForm(QWidget* aOwner)
    : TPookupForm(aOwner, QStringLiteral("TPrestaImportForm"), {bbiPREV, bbiCOPY, bbiSAVE, bbiCANCEL})
{
    setWindowTitle(QStringLiteral("Presta duomenų įkėlimas"));
    OpenBtrs({dbCUST, dbPCHD, dbRATE});

    const vx::ToolFrame frame = vx::buildToolFrame(*this, vx::ToolPage::None);
    GroupBox1 = frame.Box;
    QVBoxLayout* inside = frame.Column;

    lvFiles = vx::makeFileList(GroupBox1, vx::FileSizeUnit::Bytes, vx::FileListWidth::NameStretched);
    lvFiles->setMaximumHeight(120);
    inside->addWidget(lvFiles);

    auto* fileBox = new QGroupBox(QStringLiteral("Iš failo"), GroupBox1);
    fileBox->setObjectName(QStringLiteral("gbFile"));
    auto* fileRow = new QHBoxLayout(fileBox);
    elPath = new TLookupEdit(fileBox);
    elPath->setObjectName(QStringLiteral("elPath"));
    elPath->LeftButton()->setVisible(false);
    fileRow->addWidget(elPath, 3);
    eFile = new QLineEdit(fileBox);
    eFile->setObjectName(QStringLiteral("eFile"));
    fileRow->addWidget(eFile, 1);
    eDatName = new QLineEdit(fileBox);
    eDatName->setObjectName(QStringLiteral("eDatName"));
    eDatName->setReadOnly(true);
    eDatName->setMaximumWidth(60);
    fileRow->addWidget(eDatName);
    inside->addWidget(fileBox);

    auto* split = new QSplitter(Qt::Horizontal, GroupBox1);
    tvXML = new QTreeWidget(split);
    tvXML->setObjectName(QStringLiteral("tvXML"));
    tvXML->setHeaderHidden(true);
    gbPurchases = new QGroupBox(QStringLiteral("Pajamavimas"), split);
    gbPurchases->setObjectName(QStringLiteral("gbPurchases"));
    gbPurchases->setToolTip(QStringLiteral("Įsigijimo sąskaitos-faktūros"));
    auto* purchases = new QVBoxLayout(gbPurchases);
    clbPurchases = new QListWidget(gbPurchases);
    clbPurchases->setObjectName(QStringLiteral("clbPurchases"));
    purchases->addWidget(clbPurchases, 1);
    imOK = vx::runMark(gbPurchases, "imOK", QStyle::SP_DialogApplyButton);
    purchases->addWidget(imOK);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 1);
    inside->addWidget(split, 1);

    vx::setToolButtons(*this, false);

    // The starting texts are set before the signals are connected, so the list is built once, by
    // the call below, and not again for each text. Together they search the program's folder for
    // PURCHASES*.XML.
    elPath->setText(vx::withTrailingSeparator(ProgramRoot));
    eFile->setText(QStringLiteral("PURCHASES*"));
    eDatName->setText(QStringLiteral(".XML"));
    ePathChange();
    connect(elPath, &QLineEdit::textChanged, this, [this] { ePathChange(); });
    connect(eFile, &QLineEdit::textChanged, this, [this] { ePathChange(); });
    connect(elPath->RightButton(), &QAction::triggered, this, [this] { sbPathClick(); });
    connect(lvFiles, &QTreeWidget::itemSelectionChanged, this, [this] { lvFilesClick(); });
    connect(clbPurchases, &QListWidget::itemChanged, this, [this] { clbClickCheck(); });

    ldMode = ldLOOKUP;
    ControlsBuilt();
    resize(640, 560);
    PostAfterCreate();
}

// The purchase form is a child of this dialog's parent, not of the dialog, so it has to be deleted
// here. The guarded pointer is null if the form has already gone, and deleting null does nothing.
TPrestaImportForm::~TPrestaImportForm() { delete pcForm.data(); }

void TPrestaImportForm::ePathChange()
{
    // A list made anew chooses no file: the documents shown stay.
    const QSignalBlocker quiet(lvFiles);
    vx::listImportFiles(*lvFiles, elPath->text(), eFile->text() + eDatName->text(), vx::FileSizeUnit::Bytes);
}

void TPrestaImportForm::sbPathClick()
{
    // The flag keeps a second folder choice from starting over the first, and FormCloseQuery
    // refuses to close the dialog while it is set.
    if (choosingFolder_ || inProgress)
        return;
    choosingFolder_ = true;
    QString chosen;
    try {
        chosen = SelectFolder(QStringLiteral("Importo katalogas"), elPath->text());
    } catch (...) {
        // Cleared on an error too; left set, it would bar further folder choices and keep the
        // dialog from closing.
        choosingFolder_ = false;
        throw;
    }
    choosingFolder_ = false;
    // An empty answer leaves the path alone. A changed one rebuilds the file list through the
    // textChanged connection.
    if (!chosen.isEmpty())
        elPath->setText(vx::withTrailingSeparator(chosen));
}

void TPrestaImportForm::lvFilesClick()
{
    // A run holds row numbers of the document list, so the list must not be replaced under it.
    if (inProgress)
        return;
    clbPurchases->clear();
    imOK->setVisible(false);
    // Clearing the list does not emit itemChanged, so the run button is disabled by an explicit
    // call.
    clbClickCheck();
    const QList<QTreeWidgetItem*> chosen = lvFiles->selectedItems();
    if (chosen.isEmpty())
        return;
    const QString path = chosen.front()->text(colFile);
    // The old tree and records go before the new file is read, so a file that fails leaves nothing
    // of the previous one on show.
    tvXML->clear();
    docList.clear();
    vx::PrestaPurchases file;
    try {
        const vx::WaitCursor wait;
        file = vx::readPrestaPurchasesFile(path);
    } catch (const vx::EPrestaXmlError& e) {
        ShowInfo(e.message());
        return;
    } catch (const std::exception& e) {
        ShowException(e);
        return;
    }
    showDocument(file);
}

void TPrestaImportForm::showDocument(const vx::PrestaPurchases& aFile)
{
    tvXML->setUpdatesEnabled(false);
    std::vector<QTreeWidgetItem*> items;
    items.reserve(aFile.Nodes.size());
    for (const vx::PrestaNode& n : aFile.Nodes) {
        // A parent always stands before its children in Nodes, so its item already exists. Items
        // are kept in the same order, which makes a node's index valid for both lists.
        auto* item = n.Parent < 0 ? new QTreeWidgetItem(tvXML) : new QTreeWidgetItem(items[std::size_t(n.Parent)]);
        item->setText(0, n.Name);
        items.push_back(item);
    }
    // An element's attributes come after its child nodes.
    for (std::size_t i = 0; i < aFile.Nodes.size(); ++i)
        for (const auto& [name, value] : aFile.Nodes[i].Attributes)
            (new QTreeWidgetItem(items[i]))->setText(0, name + u'=' + value);
    int expanded = 0;
    for (QTreeWidgetItemIterator it(tvXML); *it && expanded < kPrestaExpandedNodes; ++it)
        if ((*it)->childCount() > 0) {
            (*it)->setExpanded(true);
            ++expanded;
        }
    tvXML->setUpdatesEnabled(true);
    if (tvXML->topLevelItemCount() > 0)
        tvXML->scrollToItem(tvXML->topLevelItem(0));

    docList = aFile.Records;
    // Setting flags and check states emits itemChanged for each entry; the signals are held back
    // and the button is set once at the end.
    const QSignalBlocker quiet(clbPurchases);
    for (const presta_record& r : docList) {
        auto* entry = new QListWidgetItem(r.DOCNR, clbPurchases);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
    clbClickCheck();
}

void TPrestaImportForm::clbClickCheck()
{
    bool ticked = false;
    // The loop stops at the first tick found, as one is enough to enable the button.
    for (int i = 0; i < clbPurchases->count() && !ticked; ++i)
        ticked = clbPurchases->item(i)->checkState() == Qt::Checked;
    if (QToolButton* run = Button(bbiCOPY))
        run->setEnabled(ticked && !inProgress);
}

void TPrestaImportForm::F10Click()
{
    QToolButton* run = Button(bbiCOPY);
    // The run can also be asked for without the button, so its enabled state is checked here as
    // well.
    if (inProgress || !run || !run->isEnabled())
        return;
    // The rows are noted before the run because buildPurchase unticks each entry as it finishes.
    // With rows 0, 2 and 3 ticked, values[1] belongs to row 2.
    std::vector<int> ticked;
    for (int i = 0; i < clbPurchases->count() && i < int(docList.size()); ++i)
        if (clbPurchases->item(i)->checkState() == Qt::Checked)
            ticked.push_back(i);
    if (ticked.empty())
        return;
    imOK->setVisible(false);
    run->setEnabled(false);
    GroupBox1->setEnabled(false);
    inProgress = true;
    // The program's end may free the dialog while it waits on a form: nothing of it is used then.
    const QPointer<TPrestaImportForm> alive(this);
    bool normalEnd = false;
    bool progressOn = false;
    try {
        // Every document first: a file with a bad one opens no form at all.
        vx::RateFileRecords rates(*Btr(dbRATE));
        std::vector<vx::PrestaPurchaseValues> values;
        // An unreadable value throws here, while no form is open and no entry has been unticked.
        for (int entry : ticked)
            values.push_back(vx::prestaPurchaseValues(docList[std::size_t(entry)], *Btr(dbCUST), rates));
        ProgressStart(QStringLiteral("minutėlę..."), int(clbPurchases->count()));
        progressOn = true;
        bool goOn = true;
        for (std::size_t k = 0; k < ticked.size() && goOn; ++k) {
            goOn = buildPurchase(ticked[k], values[k]);
            // The dialog was destroyed during the wait: even the progress and button clean-up
            // below would touch freed members.
            if (!alive)
                return;
            ProgressStep(1);
        }
        normalEnd = goOn;
    } catch (const std::exception& e) {
        if (!alive)
            return;
        if (progressOn)
            ProgressStop();
        progressOn = false;
        ShowException(e);
    }
    if (progressOn)
        ProgressStop();
    // The run set inProgress to true, so finding it false means that FormCloseQuery refused a
    // close meanwhile. This must be read before the flag is reset.
    const bool closeAsked = !inProgress;
    inProgress = false;
    GroupBox1->setEnabled(true);
    clbClickCheck();
    if (closeAsked) {
        // With inProgress now false, the close refused during the run can go through.
        close();
        return;
    }
    // Only a run that reached its last document refreshes the file list; an error or an early stop
    // leaves the list as it was.
    if (normalEnd)
        ePathChange();
}

bool TPrestaImportForm::buildPurchase(int aEntry, const vx::PrestaPurchaseValues& aValues)
{
    long_code_type number{};
    number.setText(aValues.Number);
    TVexaBtrieve& stored = *Btr(dbPCHD);
    // Looked up just before each form opens, so a number stored by an earlier form of the same run
    // is found too. The error is thrown before the clean-up object exists, so this entry keeps its
    // tick while those already handled have lost theirs.
    if (vx::findEqual(stored, keys::PCHD::PrchCode, number.Chars, sizeof number.Chars))
        throw EVexadorException(1094, QStringLiteral("Sąskaita Nr. ") + u' ' + aValues.Number);

    // The form goes however this ends, unless it went by itself; the entry is unticked.
    struct Done {
        QPointer<TPrestaImportForm> dialog;
        int entry;
        ~Done()
        {
            // When the dialog has gone, its destructor has already deleted the form and the list
            // no longer exists.
            if (!dialog)
                return;
            delete dialog->pcForm.data();
            dialog->pcForm = nullptr;
            if (QListWidgetItem* item = dialog->clbPurchases->item(entry)) {
                // Unticking would otherwise call clbClickCheck for each document; F10Click calls
                // it once when the run ends.
                const QSignalBlocker quiet(dialog->clbPurchases);
                item->setCheckState(Qt::Unchecked);
            }
        }
    } done{this, aEntry};
    const QPointer<TPrestaImportForm> alive(this);
    pcForm = new TPrchForm(parentWidget());
    vx::setControlTag(pcForm, vx::newFormTag());
    // The watch is given the form's tag, so the tag must be set first. The watch is also made
    // before the form is shown, so that it is in place for whatever the form does from then on.
    vx::FormOutcomeWatch watch(this, dbPCHD, vx::controlTag(pcForm));
    pcForm->ShowBuilt();
    // A form that went while being shown leaves the guarded pointer null; the run goes on to the
    // next document unless a close was asked.
    if (!pcForm)
        return inProgress;
    fillPrestaPurchaseForm(*pcForm, aValues);
    const vx::FormOutcome outcome = watch.wait(pcForm, Qt::BusyCursor);
    // The dialog's own pointer is tested first, because nothing of the dialog may be used after it
    // has been destroyed.
    if (!alive || outcome == vx::FormOutcome::Terminated)
        return false;
    if (outcome == vx::FormOutcome::Done)
        imOK->setVisible(true);
    // A close asked meanwhile ends the run after this form.
    return inProgress;
}

bool TPrestaImportForm::FormCloseQuery()
{
    if (inProgress) {
        // The first close request during a run is refused and only clears the flag; buildPurchase
        // then returns false and F10Click closes the dialog itself.
        inProgress = false;
        return false;
    }
    return !choosingFolder_ && TPookupForm::FormCloseQuery();
}

bool TPrestaImportForm::FormClose()
{
    // The base is asked first: if it refuses, the dialog stays open and must keep its records and
    // its form.
    if (!TPookupForm::FormClose())
        return false;
    docList.clear();
    if (pcForm)
        pcForm->close();
    return true;
}
