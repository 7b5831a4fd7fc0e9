/*
 * Lists terminal files by folder and name pattern, shows the chosen one, and turns its ticked
 * documents into filled purchase and invoice forms, one after the other. Selecting a file fills
 * data_, the grid and the two tick lists. F10Click then fills prodList for the chosen store,
 * builds the documents from data_.Rows and hands them one by one to runDocument, which opens a
 * form, fills it and waits for its outcome. The run and a close of the dialog meet in inProgress,
 * closeAsked_ and the guarded pointers pcForm and ivForm.
 */
#include "maintenance/Ciph_imp.h"

#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/FolderList.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/Inv_Dat.h"
#include "data/LtPlural.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/GlLink.h"
#include "maintenance/FilledForm.h"
#include "platform/files/FolderText.h"
#include "purchases/Prch_Dlg.h"
#include "sales/Inv_Dlg.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/FileList.h"
#include "shell/FormWait.h"
#include "shell/GlobalHandler.h"
#include "shell/MyDlgs.h"
#include "shell/Run.h"
#include "shell/RunMark.h"
#include "shell/ToolFrame.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>
#include <functional>
#include <vector>

namespace {

const bool cipherLabImportRegistered =
    registerDialogClass<TCipherLabImportForm>(QStringLiteral("TCipherLabImportForm"));

// Pixel widths in the order of the column titles set in the constructor. A field added to
// kCipherFields without a width here would get a column of width 0.
constexpr int kCipherGridWidths[vx::kCipherFields] = {90, 96, 50, 60, 26};

// A list of document numbers under its caption and hint.
QListWidget* cipherDocumentList(QWidget* aParent, QGridLayout* aGrid, int aColumn, const char* aName,
                                const QString& aCaption, const QString& aHint)
{
    auto* caption = new QLabel(aCaption, aParent);
    auto* list = new QListWidget(aParent);
    list->setObjectName(QLatin1String(aName));
    list->setToolTip(aHint);
    caption->setBuddy(list);
    aGrid->addWidget(caption, 0, aColumn);
    aGrid->addWidget(list, 1, aColumn);
    return list;
}

QList<QListWidgetItem*> cipherTickedItems(QListWidget* aList)
{
    // Items come in list order, which becomes the order the forms open in. The pointers belong to
    // the list and last until it is cleared.
    QList<QListWidgetItem*> ticked;
    for (int i = 0; i < aList->count(); ++i)
        if (aList->item(i)->checkState() == Qt::Checked)
            ticked << aList->item(i);
    return ticked;
}

// A settings code (10 bytes) of "DEFAULT PURCHASE" or "DEFAULT INVOICE" into a code field.
void cipherSettingsCode(const QByteArray& aRecord, int aAt, code_type& aCode)
{
    aCode.setRaw(aRecord.mid(aAt, int(code_type::Size)));
}

// Frees a document form that did not go away by itself.
struct CipherFormOwner {
    // QPointer turns null when the form is deleted elsewhere, and the destructor then deletes
    // nothing. Otherwise the form goes on whichever way runDocument is left, a throw included.
    QPointer<TLookupForm> form;
    ~CipherFormOwner() { delete form.data(); }
};

}  // namespace

// Builds the controls, collects the stores from the cards, lists the files, and only then connects
// the file fields. The card count decides whether the form may exist at all, sizes the progress
// and is handed to prodList.
TCipherLabImportForm::TCipherLabImportForm(QWidget* aOwner)
    : TProdForm(aOwner, QStringLiteral("TCipherLabImportForm"), {bbiPREV, bbiCOPY, bbiSAVE, bbiCANCEL})
{
    setWindowTitle(QStringLiteral("CipherLab duomenų įkėlimas"));
    OpenBtrs({dbCUST, dbACCT, dbRATE});
    TVexaBtrieve& cards = *Btr(dbPDHD);

    const vx::ToolFrame frame = vx::buildToolFrame(*this, vx::ToolPage::None);
    GroupBox1 = frame.Box;
    QVBoxLayout* page = frame.Column;

    lvFiles = vx::makeFileList(GroupBox1, vx::FileSizeUnit::Bytes);
    lvFiles->setToolTip(QStringLiteral("Pasirinkite CipherLab duomenų failą"));
    lvFiles->setMaximumHeight(110);
    lvFiles->setColumnWidth(0, 360);
    page->addWidget(lvFiles);

    auto* fileRow = new QHBoxLayout;
    ePath = new TLookupEdit(GroupBox1);
    ePath->setObjectName(QStringLiteral("ePath"));
    ePath->setToolTip(QStringLiteral("Duomenų katalogas"));
    ePath->LeftButton()->setVisible(false);
    connect(ePath->RightButton(), &QAction::triggered, this, [this] { sbPathClick(); });
    eFile = new QLineEdit(GroupBox1);
    eFile->setObjectName(QStringLiteral("eFile"));
    eFile->setToolTip(QStringLiteral("Duomenų failo pavadinimo pradžia"));
    // Five characters hold the starting value TERM* exactly; the extension is kept apart in the
    // read-only eDatName.
    eFile->setMaxLength(5);
    eDatName = new QLineEdit(GroupBox1);
    eDatName->setObjectName(QStringLiteral("eDatName"));
    eDatName->setToolTip(QStringLiteral("CipherLab duomenų failas"));
    eDatName->setReadOnly(true);
    eFile->setMaximumWidth(80);
    eDatName->setMaximumWidth(60);
    fileRow->addWidget(ePath, 1);
    fileRow->addWidget(eFile);
    fileRow->addWidget(eDatName);
    page->addLayout(fileRow);

    EmiStringGrid1 = new TEmiStringGrid(GroupBox1);
    EmiStringGrid1->setObjectName(QStringLiteral("EmiStringGrid1"));
    EmiStringGrid1->setToolTip(QStringLiteral("CipherLab failo duomenys"));
    EmiStringGrid1->setColCount(vx::kCipherFields);
    EmiStringGrid1->setRowCount(1);
    EmiStringGrid1->setFixedCols(0);
    EmiStringGrid1->setFixedRows(1);
    EmiStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EmiStringGrid1->setColTitles({QStringLiteral("Dokumentas"), QStringLiteral("Barkodas"), QStringLiteral("Kiekis"),
                                  QStringLiteral("Kaina"), QStringLiteral("i/p")});
    for (int c = 0; c < vx::kCipherFields; ++c)
        EmiStringGrid1->setColumnWidth(c, kCipherGridWidths[c]);
    EmiStringGrid1->verticalHeader()->setDefaultSectionSize(EmiStringGrid1->fontMetrics().height() + 6);
    page->addWidget(EmiStringGrid1, 1);

    auto* bottom = new QGridLayout;
    auto* storeCaption = new QLabel(QStringLiteral("Sandėlis"), GroupBox1);
    cbStore = new QComboBox(GroupBox1);
    cbStore->setObjectName(QStringLiteral("cbStore"));
    cbStore->setToolTip(QStringLiteral("Į kurį / iš kurio sandėlio"));
    storeCaption->setBuddy(cbStore);
    bottom->addWidget(storeCaption, 0, 0);
    bottom->addWidget(cbStore, 1, 0, Qt::AlignTop);
    clbPurchases = cipherDocumentList(GroupBox1, bottom, 1, "clbPurchases", QStringLiteral("Pajamavimas"),
                                      QStringLiteral("Pajamavimo sąskaitos"));
    clbInvoices = cipherDocumentList(GroupBox1, bottom, 2, "clbInvoices", QStringLiteral("Išdavimas"),
                                     QStringLiteral("Išdavimo sąskaitos"));
    imOK = vx::runMark(GroupBox1, "imOK", QStyle::SP_DialogApplyButton, false, vx::kSmallRunMark);
    bottom->addWidget(imOK, 1, 3, Qt::AlignTop);
    for (QListWidget* list : {clbPurchases, clbInvoices}) {
        list->setMaximumHeight(120);
        connect(list, &QListWidget::itemChanged, this, [this] { clbClickCheck(); });
    }
    page->addLayout(bottom);

    vx::setToolButtons(*this, std::nullopt);

    const int32_t count = cards.RecordCount();
    if (count == 0)
        throw EVexadorNotice(1020, QStringLiteral("Atsargų kortelės"));
    ProgressStart(QString(), count);
    // This key puts the cards of one store next to each other, so a comparison with the previous
    // card is enough: stores A, A, B give the items A and B. In another order a store could be
    // listed several times.
    cards.SetKeyNumber(keys::PDHD::StoreProdCodeCtrlAcct);
    QByteArray lastStore;
    for (bool ok = cards.FirstRecord(); ok; ok = cards.NextRecord()) {
        const auto& card = *static_cast<const product_header_record_type*>(cards.Data());
        const QByteArray store = card.Store.raw();
        // The count test adds the first card's store even if its bytes equal the still empty
        // lastStore. The raw bytes go in as item data, and F10Click takes the store from them, not
        // from the shown text.
        if (cbStore->count() == 0 || store != lastStore)
            cbStore->addItem(card.Store.text(), store);
        lastStore = store;
        ProgressStep(1);
    }
    ProgressStop();

    ePath->setText(vx::withTrailingSeparator(ProgramRoot));
    eFile->setText(QStringLiteral("TERM*"));
    eDatName->setText(QStringLiteral(".DAT"));
    prodList = std::make_unique<TCipherCollection>(count);
    // Called once by hand, since the text fields are connected only below; connected earlier, the
    // setText calls above would list the folder as well.
    ePathChange();
    connect(ePath, &QLineEdit::textChanged, this, [this] { ePathChange(); });
    connect(eFile, &QLineEdit::textChanged, this, [this] { ePathChange(); });
    connect(lvFiles, &QTreeWidget::itemSelectionChanged, this,
            [this] { vx::notifyCatching([this] { lvFilesClick(); return true; }); });
    clbClickCheck();

    Active = nullptr;
    ldMode = ldLOOKUP;
    ControlsBuilt();
    resize(560, 520);
    PostAfterCreate();
}

TCipherLabImportForm::~TCipherLabImportForm() = default;

// The starting texts TERM* and .DAT give the pattern TERM*.DAT.
QString TCipherLabImportForm::FilePattern() const { return eFile->text() + eDatName->text(); }

void TCipherLabImportForm::ePathChange()
{
    // Clearing the list drops its selection, which could otherwise run lvFilesClick and wipe the
    // documents shown. With the signals blocked, data_, the grid and the ticks outlast a new
    // listing until the user selects a file.
    const QSignalBlocker block(lvFiles);
    lvFiles->clear();
    for (const TFolderEntry& entry : ListFolder(ePath->text(), FilePattern())) {
        if (!entry.ArchiveOnly())
            continue;
        auto* item = new QTreeWidgetItem(lvFiles);
        // The name is appended as it stands, so the folder text has to end with a separator; the
        // constructor and sbPathClick add one. lvFilesClick later opens the file by the full path
        // in this cell.
        item->setText(0, ePath->text() + entry.Name);
        item->setText(1, vx::fileListDate(entry.Date));
        item->setText(2, QString::number(entry.Size));
    }
}

void TCipherLabImportForm::sbPathClick()
{
    if (inProgress)
        return;
    const QString chosen = SelectFolder(QStringLiteral("Importo katalogas"), ePath->text());
    // An empty choice leaves the folder as it was. A new text raises textChanged, and that
    // connection lists the files again.
    if (!chosen.isEmpty() && vx::withTrailingSeparator(chosen) != ePath->text())
        ePath->setText(vx::withTrailingSeparator(chosen));
}

// Empties everything shown before it reads, so a throw from the reader leaves the run button
// disabled too. During a run it does nothing, because F10Click holds pointers to the list items
// and still needs data_.
void TCipherLabImportForm::lvFilesClick()
{
    if (inProgress)
        return;
    data_ = {};
    EmiStringGrid1->setRowCount(1);
    for (QListWidget* list : {clbPurchases, clbInvoices}) {
        const QSignalBlocker block(list);
        list->clear();
    }
    imOK->setVisible(false);
    clbClickCheck();
    const QList<QTreeWidgetItem*> selected = lvFiles->selectedItems();
    if (selected.isEmpty())
        return;
    // Read and checked whole first: a file refused shows nothing of itself.
    vx::CipherTerminalData data = vx::readCipherTerminalFile(selected.front()->text(0));
    data_ = std::move(data);
    EmiStringGrid1->setRowCount(int(data_.Rows.size()) + 1);
    // Grid row 0 holds the titles, so data row r goes to grid row r + 1; setCells takes the column
    // first.
    for (int r = 0; r < int(data_.Rows.size()); ++r)
        for (int c = 0; c < vx::kCipherFields; ++c)
            EmiStringGrid1->setCells(c, r + 1, data_.Rows[std::size_t(r)][std::size_t(c)]);
    const auto fill = [](QListWidget* aList, const QStringList& aNumbers) {
        // Flags and check states raise itemChanged. The items start unticked and the button is
        // already disabled, so those calls of clbClickCheck would change nothing.
        const QSignalBlocker block(aList);
        for (const QString& number : aNumbers) {
            auto* item = new QListWidgetItem(number, aList);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    };
    fill(clbPurchases, data_.Purchases);
    fill(clbInvoices, data_.Invoices);
    // A box of a few lines: a file of many bad lines is said by its first ones and a count.
    constexpr qsizetype kLinesShown = 20;
    if (!data_.LeftOut.isEmpty()) {
        // With 25 lines left out, the first 20 are shown and a last line counts the other 5; with
        // exactly 20 there is no such line.
        QStringList shown = data_.LeftOut.mid(0, kLinesShown);
        if (data_.LeftOut.size() > kLinesShown)
            shown << QStringLiteral("Ir dar ") +
                         LtCount(data_.LeftOut.size() - kLinesShown, u"eilutė", u"eilutės", u"eilučių") + u'.';
        ShowInfo(shown.join(u'\n'));
    }
}

// F10Click takes the button's enabled state as leave to start. Unticking a document during a run
// also arrives here through itemChanged and is ignored; AfterCipherRun makes up for it at the end.
void TCipherLabImportForm::clbClickCheck()
{
    if (inProgress)
        return;
    if (QToolButton* run = Button(bbiCOPY))
        run->setEnabled(!cipherTickedItems(clbPurchases).isEmpty() || !cipherTickedItems(clbInvoices).isEmpty());
}

// F10Click throws again whatever broke off a run, such as a number already taken or a quantity
// that cannot be read, and notifyCatching receives it here.
void TCipherLabImportForm::CopyStart()
{
    vx::notifyCatching([this] {
        F10Click();
        return true;
    });
}

// Works in three phases: fill the barcode index, make all documents, then open one form per
// document until runDocument returns false or inProgress is cleared. A stop during the first phase
// skips the other two but still goes through the common ending.
void TCipherLabImportForm::F10Click()
{
    QToolButton* run = Button(bbiCOPY);
    if (inProgress || !run || !run->isEnabled())
        return;
    const QList<QListWidgetItem*> purchases = cipherTickedItems(clbPurchases);
    const QList<QListWidgetItem*> invoices = cipherTickedItems(clbInvoices);
    if (purchases.isEmpty() && invoices.isEmpty())
        return;
    imOK->setVisible(false);
    // FormClose sets this during the run. A value left from an earlier run would end this one
    // after its first document.
    closeAsked_ = false;
    bool closeNow = false;
    try {
        // However the run ends, the files are listed again and "Vykdyti" follows the ticks.
        struct AfterCipherRun {
            // The object is declared before dialogRun and so destroyed after it. The order matters
            // because clbClickCheck returns without effect while inProgress is set.
            TCipherLabImportForm* form;
            ~AfterCipherRun()
            {
                form->ePathChange();
                form->clbClickCheck();
            }
        } after{this};
        vx::DialogRun dialogRun(*this, GroupBox1, {run});
        const vx::RunHooks hooks = dialogRun.hooks(QStringLiteral("minutėlę..."));
        TVexaBtrieve& cards = *Btr(dbPDHD);
        code_type store{};
        store.setRaw(cbStore->currentData().toByteArray());
        QStringList repeats;
        bool stopped = false;
        try {
            hooks.startProgress(cards.RecordCount());
            repeats = prodList->Fill(cards, store, hooks);
        } catch (const vx::RunStopped&) {
            stopped = true;
        }
        dialogRun.stopProgress();
        if (!stopped) {
            // Repeats reported by Fill are shown one by one and do not end the run.
            for (const QString& repeat : repeats)
                ShowInfo(vx::numberedErrorMessage(1094, repeat, QString(), QString(), 0));
            vx::RateFileRecords rates(*Btr(dbRATE));
            std::vector<vx::CipherDocumentWanted> wanted;
            QList<QListWidgetItem*> items;
            // Both containers grow together and cipherDocuments keeps the order, so documents[i]
            // belongs to items[i]. With two purchases and one invoice ticked, index 2 is the
            // invoice.
            for (QListWidgetItem* item : purchases + invoices) {
                wanted.push_back({item->listWidget() == clbPurchases, item->text()});
                items << item;
            }
            const std::vector<vx::CipherDocument> documents =
                vx::cipherDocuments(wanted, data_.Rows, *prodList, cards, store, TodayDate, rates);
            for (std::size_t i = 0; i < documents.size() && inProgress; ++i)
                if (!runDocument(documents[i], items[int(i)]))
                    break;
        }
        // The call of end() stands first so that it is made in either case; after a true
        // closeAsked_ the || would skip it.
        closeNow = dialogRun.end() || closeAsked_;
    } catch (...) {
        // Queued, so that the dialog closes from the event loop after the error has left this
        // method, and not while it is still passing through.
        if (closeAsked_)
            QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        throw;
    }
    // Placed behind the try block, so that dialogRun and the listing guard are destroyed before
    // the dialog closes.
    if (closeNow)
        close();
}

// Takes one form from creation to outcome. A form the user cancelled or closed still returns true,
// so the run goes on with the next document; a number already in the file throws and ends the
// whole run.
bool TCipherLabImportForm::runDocument(const vx::CipherDocument& aDocument, QListWidgetItem* aItem)
{
    opDone = opCanceled = opDestroyed = false;
    const auto untick = [aItem] { aItem->setCheckState(Qt::Unchecked); };
    // The form becomes a child of the dialog's parent, not of the dialog, so Qt does not delete it
    // along with the dialog.
    QWidget* mainWindow = parentWidget();
    CipherFormOwner owner;
    if (aDocument.Purchase) {
        pcForm = new TPrchForm(mainWindow);
        owner.form = pcForm.data();
    } else {
        ivForm = new TInvcForm(mainWindow);
        owner.form = ivForm.data();
    }
    const int tag = vx::newFormTag();
    vx::setControlTag(owner.form, tag);
    // The watch gets the tag the form already bears and exists before the form is shown. Declared
    // after owner, it is destroyed before owner deletes the form.
    vx::FormOutcomeWatch watch(this, aDocument.Purchase ? dbPCHD : dbINVC, tag);
    owner.form->ShowBuilt();
    // A close of this dialog asked while the last form was open takes effect before this one waits.
    QCoreApplication::processEvents();
    // The events just handled may have closed and deleted the form, so the guarded pointer is
    // tested before anything is read through it.
    if (!owner.form || !owner.form->ldBtr) {
        // It closed while it was shown (a refused password): it said why.
        untick();
        return false;
    }

    long_code_type number{};
    number.setText(aDocument.Number);
    TKeyBuff key{};
    std::memcpy(key, number.Chars, sizeof number.Chars);
    owner.form->ldBtr->FindKey(aDocument.Purchase ? keys::PCHD::PrchCode : keys::INVC::InvCode, key);
    // A record found is the failure here: the number is taken. The throw leaves the form to owner,
    // and F10Click passes the error on.
    if (owner.form->ldBtr->IsamOK) {
        untick();
        throw EVexadorException(1094, QStringLiteral("Sąskaita Nr. ") + u' ' + aDocument.Number, QString());
    }

    if (aDocument.Purchase)
        fillPurchase(*pcForm, aDocument);
    else
        fillInvoice(*ivForm, aDocument);
    // AddStart may leave the form in another mode than ldADD; the fill method then returns early,
    // with no lines entered, and there is nothing to wait for.
    if (!owner.form || owner.form->ldMode != ldADD) {
        untick();
        return false;
    }

    const vx::FormOutcome outcome = watch.wait(owner.form, Qt::BusyCursor);
    // Returns before the flags or the tick are touched, unlike the other outcomes.
    if (outcome == vx::FormOutcome::Terminated)
        return false;
    // At most one of the three flags becomes true. The mark imOK appears with the first saved
    // document and stays, even if a later one is cancelled.
    opDone = outcome == vx::FormOutcome::Done;
    opCanceled = outcome == vx::FormOutcome::Cancelled;
    opDestroyed = outcome == vx::FormOutcome::Closed;
    if (opDone)
        imOK->setVisible(true);
    untick();
    return !closeAsked_;
}

namespace {

// What both document headers take from the terminal and from their defaults record.
template <class Header>
void fillCipherHeader(Header& aHeader, long_code_type& aNumber, const QString& aText, const QByteArray& aDefaults,
                      int aTaxCodeAt, int aCurrencyAt)
{
    // aNumber refers to a field inside aHeader; it is passed separately because the field is
    // PrchCode in one record type and InvCode in the other. The amounts start at 0 and the callers
    // recalculate once the lines are in.
    aNumber.clear();
    aNumber.setText(aText);
    aHeader.Date = TodayDate;
    aHeader.Status = 'P';
    aHeader.Mode = 'P';
    aHeader.Amount = 0;
    aHeader.AmountPayed = 0;
    cipherSettingsCode(aDefaults, aTaxCodeAt, aHeader.Tax.Code);
    aHeader.Currency.setRaw(vx::countedTextAt(aDefaults, aCurrencyAt, 3));
}

}  // namespace

// Header first, lines second: SetData runs on the finished header, and the total is recalculated
// only when the lines exist. When AddStart does not reach ldADD the method returns early, and
// runDocument sees that by the mode.
void TCipherLabImportForm::fillPurchase(TPrchForm& aForm, const vx::CipherDocument& aDocument)
{
    aForm.ldDataRef = 0;
    std::memset(&aForm.CurPcHd(), 0, sizeof(purchase_header_record_type));
    aForm.AddStart();
    if (aForm.ldMode != ldADD)
        return;
    purchase_header_record_type& h = aForm.CurPcHd();
    fillCipherHeader(h, h.PrchCode, aDocument.Number, DefaultPurchase, vx::gnrl::PurchaseTaxCodeAt,
                     vx::gnrl::PurchaseCurrencyAt);
    cipherSettingsCode(DefaultPurchase, vx::gnrl::PurchaseCompanyAt, h.SoldTo.Code);
    aForm.SetData();

    // Lines the form may already hold are dropped, so that only the terminal's rows remain,
    // numbered from 0 in file order.
    aForm.lnList->FreeAll();
    uint16_t lineNo = 0;
    for (const vx::CipherDocumentLine& l : aDocument.Lines) {
        purchase_detail_record_type line{};
        line.PrchCode = h.PrchCode;
        line.LineNo = lineNo++;
        line.ItemCtrlAcct = l.CtrlAcct;
        line.ItemProdCode = l.ProdCode;
        line.ItemStore = l.Store;
        line.ItemName = l.Name;
        line.ItemMeasure = l.Measure;
        line.Decimal = l.Decimal;
        // Units are a whole number scaled by Decimal, so the two have to be copied together. The
        // price is in home-currency cents: 12.34 arrives as 1234.
        line.Quantity = l.Units;
        line.PrchPrice = l.Price;
        line.UnitCost = 0;
        line.decFlag = 0;
        (void)aForm.lnList->Insert(std::make_unique<purchase_detail_class_type>(line));
    }
    vx::showFilledLines(aForm, [&aForm] { aForm.RecalcTotal(); });
}

// Follows the same order as fillPurchase, but the card data goes into the nested Item and the
// terminal's price becomes the sale price.
void TCipherLabImportForm::fillInvoice(TInvcForm& aForm, const vx::CipherDocument& aDocument)
{
    aForm.ldDataRef = 0;
    std::memset(&aForm.CurInvc(), 0, sizeof(invoice_header_record_type));
    aForm.AddStart();
    if (aForm.ldMode != ldADD)
        return;
    invoice_header_record_type& h = aForm.CurInvc();
    fillCipherHeader(h, h.InvCode, aDocument.Number, DefaultInvoice, vx::gnrl::InvoiceTaxCodeAt,
                     vx::gnrl::InvoiceCurrencyAt);
    cipherSettingsCode(DefaultInvoice, vx::gnrl::InvoiceCompanyAt, h.Customer.Code);
    aForm.SetData();

    aForm.lnList.FreeAll();
    uint16_t lineNo = 0;
    for (const vx::CipherDocumentLine& l : aDocument.Lines) {
        invoice_detail_record_type line{};
        line.InvCode = h.InvCode;
        line.LineNo = lineNo++;
        line.Item.CtrlAcct = l.CtrlAcct;
        line.Item.ProdCode = l.ProdCode;
        line.Item.Store = l.Store;
        line.Item.Name = l.Name;
        line.Item.Measure = l.Measure;
        line.Item.Decimal = l.Decimal;
        line.Item.Units = l.Units;
        line.UnitSale.Price = l.Price;
        line.Prch.UnitCost = 0;
        // Set only for a line whose card was read; a line made from the index key or the bare
        // barcode keeps 0.
        line.decFlag = l.CardRead ? 1 : 0;
        (void)aForm.lnList.Insert(std::make_unique<invoice_detail_class_type>(line));
    }
    // The tax is recalculated before the total.
    vx::showFilledLines(aForm, [&aForm] {
        aForm.RecalcTax();
        aForm.RecalcTotal();
    });
}

// Outside a run this is the base class's close. During one, each document form still alive gets a
// queued close, bound to the form so that it is dropped if the form is deleted first. runDocument
// then finds closeAsked_ set and returns false, which ends the loop.
bool TCipherLabImportForm::FormClose()
{
    if (inProgress) {
        closeAsked_ = true;
        for (QWidget* form : {static_cast<QWidget*>(pcForm.data()), static_cast<QWidget*>(ivForm.data())})
            if (form)
                QMetaObject::invokeMethod(form, [form] { form->close(); }, Qt::QueuedConnection);
    }
    return TProdForm::FormClose();
}
