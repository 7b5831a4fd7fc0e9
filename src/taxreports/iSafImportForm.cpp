/*
 * Lets the user pick an XML file in a folder, shows what it holds and runs its import, for sales
 * or purchases as side_ says. A click on a file row reads it beside the window into document_ and
 * documentPath_, then scan checks it against the customer cards and presets the Ne/Taip radio.
 * Execute follows the answer about the backup, and runImport checks the file against its schema
 * before calling the import it was given. The flags reading_, choosingFolder_ and inProgress, with
 * the open state of customerPicker_, keep these actions from starting inside one another, since
 * events still arrive while a file is read.
 */
#include "taxreports/iSafImportForm.h"

#include "cashbank/StatementXml.h"
#include "cashbank/XmlFileIndex.h"
#include "cashbank/XmlFileModel.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerReportForm.h"
#include "shell/Comps.h"
#include "shell/DialogTransaction.h"
#include "shell/ExceptionReport.h"
#include "shell/FileList.h"
#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "shell/BesideRun.h"
#include "shell/MyDlgs.h"
#include "shell/mmDropDownPanel.h"
#include "taxreports/TaxFileDialog.h"
#include "taxreports/iSafFileScan.h"
#include "taxreports/iSafImport.h"

#include <QAction>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kWait = QStringLiteral("minutėlę...");
constexpr int kDesignWidth = 634;  // the width the lookup's columns are drawn for

// Both kinds of slash count as an ending, so a path typed either way does not get a second
// separator.
QString withSeparator(const QString& aFolder)
{
    if (aFolder.endsWith(QLatin1Char('/')) || aFolder.endsWith(QLatin1Char('\\')))
        return aFolder;
    return aFolder + QDir::separator();
}

QLineEdit* summaryEdit(QWidget* aParent, const char* aName)
{
    auto* e = new QLineEdit(aParent);
    e->setObjectName(QLatin1String(aName));
    e->setReadOnly(true);
    return e;
}

// A group of the two radios "Ne" and "Taip".
QGroupBox* noYesBox(QWidget* aParent, const char* aName, const QString& aTitle, const char* aNo, const char* aYes,
                    QRadioButton*& aNoButton, QRadioButton*& aYesButton)
{
    auto* box = new QGroupBox(aTitle, aParent);
    box->setObjectName(QLatin1String(aName));
    auto* row = new QHBoxLayout(box);
    // Radios exclude each other among the children of one parent. With box as the parent, a choice
    // in one group leaves the other group of the dialog alone.
    aNoButton = new QRadioButton(QStringLiteral("Ne"), box);
    aNoButton->setObjectName(QLatin1String(aNo));
    aYesButton = new QRadioButton(QStringLiteral("Taip"), box);
    aYesButton->setObjectName(QLatin1String(aYes));
    row->addWidget(aNoButton);
    row->addWidget(aYesButton);
    return box;
}

}  // namespace

TiSAFImportForm::TiSAFImportForm(QWidget* aOwner, const QString& aName, iSafSide aSide)
    : TPookupForm(aOwner, aName, {bbiPREV, bbiCOPY, bbiSAVE, bbiCANCEL, _bbiEXIT}), side_(aSide)
{
    const bool sales = side_ == iSafSide::Sales;
    setWindowTitle(sales ? QStringLiteral("i.SAF išrašytų sąskaitų importas") : QStringLiteral("i.SAF gautų sąskaitų importas"));
    // The side decides which header and line files are open; importFiles must ask for the same
    // ones. They are opened before the controls are filled because elCustomerCode takes its
    // Btr(dbCUST) below.
    if (sales)
        OpenBtrs({dbCUST, dbACCT, dbINVC, dbWDED, dbINLN});
    else
        OpenBtrs({dbCUST, dbACCT, dbWDED, dbPCHD, dbPCLN});
    buildControls();
    if (QToolButton* run = ExecuteButton())
        run->setToolTip(QStringLiteral("Vykdyti"));
    vx::setReportButtons(*this, [this] { OKClick(); });
    elCustomerCode->fBtr = Btr(dbCUST);
    dtInvcFrDate->SetDate({});
    dtInvcToDate->SetDate({});
    // The new text fires textChanged, so ePathChange lists the folder at once. This needs the
    // controls and connections that buildControls made.
    elPath->setText(withSeparator(QDir::toNativeSeparators(HomeFolder)));
    rzrbNo->setChecked(true);
    // setChecked does not emit clicked, so gbCheckArchiveClick does not run here and Execute is
    // not touched by this line.
    rbArchiveNo->setChecked(true);

    const QString code = sales ? vx::ownCompanyCode() : vx::ownPurchaseCompanyCode();
    // The own company must have a customer card. Without one the constructor throws and no dialog
    // comes about.
    if (!vx::findByCode(*Btr(dbCUST), keys::CUST::Code, String2Code(code).raw()))
        throw EVexadorException(1052, (sales ? QStringLiteral("Pardavėjas \"") : QStringLiteral("Pirkėjas \"")) + code,
                                QString());
    custCode = code;
    elCustomerCode->setText(code);
    ControlsBuilt();
    // Filling elPath above ran ePathChange, which switched Execute off, so it is switched on again
    // here. A run started before any file is read works on an empty content.
    if (QToolButton* run = ExecuteButton())
        run->setEnabled(true);
    PostAfterCreate();
}

TiSAFImportForm::~TiSAFImportForm() = default;

void TiSAFImportForm::buildControls()
{
    const bool sales = side_ == iSafSide::Sales;
    auto* layout = new QVBoxLayout(this);
    if (NavPanel)
        layout->addWidget(NavPanel);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    gb = GroupBox1;
    layout->addWidget(GroupBox1, 1);
    auto* row = new QHBoxLayout(GroupBox1);
    auto* left = new QVBoxLayout;
    row->addLayout(left, 1);

    auto* own = new QHBoxLayout;
    own->addWidget(new QLabel(sales ? QStringLiteral("Prekių (paslaugų) PARDAVĖJAS")
                                    : QStringLiteral("Prekių (paslaugų) PIRKĖJAS"),
                              GroupBox1));
    elCustomerCode = vx::codeEdit(GroupBox1, QStringLiteral("elCustomerCode"), QString());
    vx::onSearch(elCustomerCode, [this] { sbCustomerClick(); });
    own->addWidget(elCustomerCode, 1);
    left->addLayout(own);

    gbFile = new QGroupBox(QStringLiteral("Iš failo"), GroupBox1);
    gbFile->setObjectName(QStringLiteral("gbFile"));
    auto* file = new QVBoxLayout(gbFile);
    elPath = new TLookupEdit(gbFile);
    elPath->setObjectName(QStringLiteral("elPath"));
    elPath->LeftButton()->setVisible(false);
    elPath->RightButton()->setProperty("ImageIndex", 0);
    connect(elPath->RightButton(), &QAction::triggered, this, [this] { sbPathClick(); });
    // textChanged comes from typing as well as from setText, so each change of the path lists the
    // folder anew and drops the summary.
    connect(elPath, &QLineEdit::textChanged, this, [this] { ePathChange(); });
    file->addWidget(elPath);
    lvFiles = vx::makeFileList(gbFile, vx::FileSizeUnit::Kilobytes, vx::FileListWidth::NameStretched);
    connect(lvFiles, &QTreeWidget::itemClicked, this, [this] { lvFilesClick(); });
    file->addWidget(lvFiles, 1);
    left->addWidget(gbFile, 1);

    gbInvoices = new QGroupBox(sales ? QStringLiteral("IŠRAŠYTOS SĄSKAITOS") : QStringLiteral("GAUTOS SĄSKAITOS"),
                               GroupBox1);
    gbInvoices->setObjectName(QStringLiteral("gbInvoices"));
    auto* grid = new QGridLayout(gbInvoices);
    rzeFrInvoice = summaryEdit(gbInvoices, "rzeFrInvoice");
    rzeToInvoice = summaryEdit(gbInvoices, "rzeToInvoice");
    rzeFrCustomer = summaryEdit(gbInvoices, "rzeFrCustomer");
    rzeToCustomer = summaryEdit(gbInvoices, "rzeToCustomer");
    dtInvcFrDate = new TMyDateTimePicker(gbInvoices);
    dtInvcFrDate->setObjectName(QStringLiteral("dtInvcFrDate"));
    dtInvcToDate = new TMyDateTimePicker(gbInvoices);
    dtInvcToDate->setObjectName(QStringLiteral("dtInvcToDate"));
    // The dates only show the range found in the file, like the read-only edits beside them; they
    // do not filter what is imported.
    dtInvcFrDate->setEnabled(false);
    dtInvcToDate->setEnabled(false);
    const auto range = [&](int aRow, const QString& aFrom, QWidget* aFr, QWidget* aTo) {
        grid->addWidget(new QLabel(aFrom, gbInvoices), aRow, 0);
        grid->addWidget(aFr, aRow, 1);
        grid->addWidget(new QLabel(QStringLiteral("Iki"), gbInvoices), aRow, 2);
        grid->addWidget(aTo, aRow, 3);
    };
    range(0, QStringLiteral("Nuo sąskaitos"), rzeFrInvoice, rzeToInvoice);
    range(1, sales ? QStringLiteral("Nuo pirkėjo") : QStringLiteral("Nuo tiekėjo"), rzeFrCustomer, rzeToCustomer);
    range(2, QStringLiteral("Nuo datos"), dtInvcFrDate, dtInvcToDate);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    left->addWidget(gbInvoices);

    auto* choices = new QHBoxLayout;
    rzrgAnonymous = noYesBox(GroupBox1, "rzrgAnonymous",
                             sales ? QStringLiteral("Anoniminiai Pirkėjai") : QStringLiteral("Nauji Tiekėjai"), "rzrbNo",
                             "rzrbYes", rzrbNo, rzrbYes);
    // The purchase side only shows what the file holds: unknown suppliers are always created.
    rzrgAnonymous->setEnabled(sales);
    choices->addWidget(rzrgAnonymous);
    gbCheckArchive = noYesBox(GroupBox1, "gbCheckArchive", QStringLiteral("Atsarginė kopija yra"), "rbArchiveNo",
                              "rbArchiveYes", rbArchiveNo, rbArchiveYes);
    // Both radios are connected, so that going back to Ne switches Execute off again just as Taip
    // may switch it on.
    for (QRadioButton* b : {rbArchiveNo, rbArchiveYes})
        connect(b, &QRadioButton::clicked, this, [this] { gbCheckArchiveClick(); });
    choices->addWidget(gbCheckArchive);
    left->addLayout(choices);

    tvXML = new QTreeView(GroupBox1);
    tvXML->setObjectName(QStringLiteral("tvXML"));
    tvXML->setHeaderHidden(true);
    row->addWidget(tvXML, 1);

    lStatus = new QLabel(this);
    lStatus->setObjectName(QStringLiteral("StatusPanel"));
    // The width hint of the text is left out of the layout, so a long status cannot push the
    // window wider.
    lStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A long result takes more lines rather than running past the window's edge.
    lStatus->setWordWrap(true);
    layout->addWidget(lStatus);
    resize(880, 560);
}

void TiSAFImportForm::CreateForm()
{
    TPookupForm::CreateForm();
    update();
}

// Copy starts the same action as Execute. runImport repeats these tests and adds the one for
// inProgress.
void TiSAFImportForm::CopyStart()
{
    if (!reading_ && !choosingFolder_ && !customerPicker_.Open())
        OKClick();
}

// Besides the folder choice, this refuses a close in the short spans of readFile where reading_ is
// set but readingRun_ is not yet there or already gone.
bool TiSAFImportForm::FormClose()
{
    // A close while a file is read stops the reading; the dialog closes once it has ended.
    if (choosingFolder_ || (reading_ && !readingRun_))
        return false;
    return TPookupForm::FormClose();
}

// Escape during a reading is used up here and does not reach the base form. readFile answers the
// stop in its vx::RunStopped branch, which leaves the former document in place.
bool TiSAFImportForm::FormKeyDown(QKeyEvent* e)
{
    if (readingRun_ && e->key() == Qt::Key_Escape) {
        readingRun_->stop();
        return true;
    }
    return TPookupForm::FormKeyDown(e);
}

// aWhole is for a text the label shows shortened: the hint then carries the whole of it. Without
// it the hint repeats the label.
void TiSAFImportForm::setStatus(const QString& aText, const QString& aWhole)
{
    lStatus->setText(aText);
    lStatus->setToolTip(aWhole.isEmpty() ? aText : aWhole);
}

QString TiSAFImportForm::StatusText() const { return lStatus->text(); }

// ---- The folder and its files ----------------------------------------------------------------

void TiSAFImportForm::sbPathClick()
{
    if (reading_ || choosingFolder_ || inProgress || customerPicker_.Open())
        return;
    const QString current = elPath->text();
    QString chosen;
    {
        // The scope lives only as long as the folder choice. It is given choosingFolder_, which
        // the other actions test to stay out meanwhile.
        vx::FolderChoiceScope scope(this, GroupBox1, choosingFolder_);
        chosen = SelectFolder(side_ == iSafSide::Sales ? QStringLiteral("i.SAF išrašytų sąskaitų katalogas")
                                                       : QStringLiteral("i.SAF gautų sąskaitų katalogas"),
                              current);
    }
    // cleanPath drops the closing separator, so "/data/isaf/" in the field and "/data/isaf" from
    // the choice are the same folder. Nothing is then set, and the list, the summary and Execute
    // stay as they were.
    if (chosen.isEmpty() || QDir::cleanPath(chosen) == QDir::cleanPath(current))
        return;
    elPath->setText(withSeparator(QDir::toNativeSeparators(QDir::cleanPath(chosen))));
}

void TiSAFImportForm::ePathChange()
{
    lvFiles->clear();
    // Column 0 must hold a path that QFileInfo can find: lvFilesClick and fileRowReady take the
    // file's path back from it.
    for (const iSafFileRow& f : ListXmlFiles(elPath->text()))
        (new QTreeWidgetItem(lvFiles, {f.Caption, f.Date, QString::number(f.SizeKb)}))->setToolTip(0, f.Caption);
    // document_ is kept, but the cleared list has no current row, so fileRowReady answers false
    // until a file is chosen again.
    if (QToolButton* run = ExecuteButton())
        run->setEnabled(false);
    clearSummary();
}

void TiSAFImportForm::clearSummary()
{
    for (QLineEdit* e : {rzeFrInvoice, rzeToInvoice, rzeFrCustomer, rzeToCustomer})
        e->clear();
    dtInvcFrDate->SetDate({});
    dtInvcToDate->SetDate({});
}

// ---- Reading a file --------------------------------------------------------------------------

void TiSAFImportForm::lvFilesClick()
{
    if (reading_ || inProgress || choosingFolder_)
        return;
    if (QToolButton* run = ExecuteButton())
        run->setEnabled(false);
    // Cleared before the reading, since readFile and scan only ever set it. A fault of the former
    // file must not hold back this one.
    errFlag = false;
    const QTreeWidgetItem* row = lvFiles->currentItem();
    if (!row)
        return;
    const QString path = row->text(0);
    // A file removed since the folder was listed is passed over, with Execute already off.
    if (!QFileInfo(path).isFile())
        return;
    readFile(path);
    // After a stopped reading errFlag is still false, yet Execute does not come on for the wrong
    // file: with A read and B stopped, the row says B and documentPath_ says A, so fileRowReady
    // answers false.
    if (!errFlag)
        gbCheckArchiveClick();
}

namespace {

// What the reading beside the window makes: the file's invoices and the tree of its view.
struct iSafReadOfFile {
    iSafFileContent Content;
    // Null when TreeFault is set; the invoices in Content are good for the import all the same.
    std::shared_ptr<const vx::XmlFileIndex> Tree;
    QString TreeFault;  // the view's loader refused the file the reader took
};

}  // namespace

// The reading has three ends. A full one replaces the document, its view and the summary; a stop
// leaves all three; an EiSafFileError clears them and sets errFlag, which keeps Execute off. Other
// exceptions go on to the caller, with the flags given back by the guard.
void TiSAFImportForm::readFile(const QString& aPath)
{
    reading_ = true;
    setStatus(QString());
    bool closeAsked = false;
    {
        // The file is read twice beside the window, for the invoices and then for the view's
        // tree, each a work of its own; the document read before and its view are replaced only
        // once both ended, so that a stop changes nothing.
        vx::DialogRun run(*this, GroupBox1, {ExecuteButton()});
        readingRun_ = &run;
        // Declared after run, so it is carried out while run still exists. readingRun_ has to be
        // null before run is destroyed, or Escape would call stop on a dead object.
        const auto ended = qScopeGuard([&] {
            closeAsked = run.end();
            readingRun_ = nullptr;
            reading_ = false;
        });
        std::optional<iSafReadOfFile> read;
        const vx::statement::XmlFileRules rules = taxFileXmlRules(QStringLiteral("i.SAF rinkmena"));
        const vx::RunHooks hooks = run.hooks(kWait);
        try {
            iSafReadOfFile r;
            r.Content = vx::runBeside<iSafFileContent>(hooks, kWait, [&aPath, &rules](vx::BesideWork& aWork) {
                return readISafFile(aPath, rules.Limit,
                                    [&](qint64 aDone, qint64 aTotal) { aWork.report(aDone, aTotal); });
            });
            // A fault of the tree loader is caught here and costs only the view. A stop during
            // this second reading goes to the outer branch instead, and the invoices already read
            // are dropped with it.
            try {
                r.Tree = vx::readTaxFileTree(aPath, QStringLiteral("i.SAF rinkmena"), hooks, kWait);
            } catch (const EXmlFileError& e) {
                r.TreeFault = e.message();
            }
            // Filled only when both readings are through; the code below replaces the old document
            // on this sign alone.
            read = std::move(r);
        } catch (const vx::RunStopped&) {
            read.reset();
            setStatus(QStringLiteral("Failo skaitymas nutrauktas: niekas nepakeista."));
        } catch (const EiSafFileError& e) {
            // What was read before is gone: the file chosen now is refused.
            errFlag = true;
            document_.reset();
            documentPath_.clear();
            vx::ShowXmlIndex(tvXML, nullptr);
            clearSummary();
            ShowError(e.message());
        }
        if (read) {
            clearSummary();
            document_ = std::move(read->Content);
            documentPath_ = aPath;
            // The file was read; only its picture may be missing.
            vx::ShowXmlIndex(tvXML, read->Tree);
            if (read->Tree)
                tvXML->setFocus();
            // TreeFault is empty when the tree was loaded, which simply clears the status line.
            setStatus(read->TreeFault);
            const iSafFileRanges r = iSafRangesOf(*document_, side_ == iSafSide::Sales);
            rzeFrCustomer->setText(r.FrPartner);
            rzeToCustomer->setText(r.ToPartner);
            rzeFrInvoice->setText(r.FrInvoice);
            rzeToInvoice->setText(r.ToInvoice);
            dtInvcFrDate->SetDate(IntDate2DateTime(r.FrDate));
            dtInvcToDate->SetDate(IntDate2DateTime(r.ToDate));
        }
    }
    // The close waits until the block has ended the run and cleared reading_, because FormClose
    // refuses while reading_ is set without a run.
    if (closeAsked) {
        close();
        return;
    }
    // After a stop document_ may still be that of another file. Comparing the paths keeps it from
    // being scanned in the name of the file just clicked.
    if (document_ && documentPath_ == aPath && !errFlag) {
        scan();
        // scan starts the progress but does not stop it. It catches std::exception itself, so this
        // line is reached after a failed check too.
        ProgressStop();
    }
}

void TiSAFImportForm::scan()
{
    const bool sales = side_ == iSafSide::Sales;
    // The maximum is at least 1: a file with no invoices on this side gives 1, one with 40 gives
    // 40.
    ProgressStart(kWait, int(std::max<size_t>(1, (sales ? document_->Sales : document_->Purchases).size())));
    // The user cannot change this radio on the purchase side, so the answer for the former file is
    // taken back first, in case the check below fails.
    if (!sales)
        rzrbNo->setChecked(true);
    const auto stepped = [this] { ProgressStep(1); };
    try {
        const bool yes = sales ? iSafAnonymousBuyers(*document_, *Btr(dbCUST), stepped)
                               : iSafNewSuppliers(*document_, *Btr(dbCUST), stepped);
        (yes ? rzrbYes : rzrbNo)->setChecked(true);
    } catch (const std::exception& e) {
        // Any fault refuses the file: a check that did not finish must not let Execute on.
        errFlag = true;
        // An EVexadorException leaves its text in the status line too; after other faults the line
        // keeps what readFile put there.
        if (const auto* own = dynamic_cast<const EVexadorException*>(&e))
            setStatus(own->message());
        ShowException(e);
    }
}

// ---- Execute's enabling ----------------------------------------------------------------------

bool TiSAFImportForm::fileRowReady() const
{
    // The current row must be the one document_ was read from, as the selection can move without a
    // reading. The file must still exist because runImport reads it again for the schema check.
    const QTreeWidgetItem* row = lvFiles->currentItem();
    return row && document_ && row->text(0) == documentPath_ && QFileInfo(row->text(0)).isFile();
}

void TiSAFImportForm::gbCheckArchiveClick()
{
    // Four things are needed at once: the backup answered with Taip, no fault in the last file, no
    // reading under way, and a current row that belongs to document_.
    if (QToolButton* run = ExecuteButton())
        run->setEnabled(rbArchiveYes->isChecked() && !errFlag && !reading_ && fileRowReady());
}

// ---- The partner lookup ----------------------------------------------------------------------

void TiSAFImportForm::sbCustomerClick()
{
    if (reading_ || choosingFolder_ || inProgress || customerPicker_.Open())
        return;
    // The column widths follow the window by integer division. At 880 wide the narrow columns get
    // 880 * 90 / 634 = 124 and the name 880 * 300 / 634 = 416.
    const int w = std::max(width(), 1);
    vx::PickRequest r;
    r.File = Btr(dbCUST);
    r.Key = keys::CUST::Code;
    r.Start = elCustomerCode->text();
    r.Columns = {{QStringLiteral("Vardas"), QStringLiteral("Požymis"), QStringLiteral("Pavadinimas")},
                 {w * 90 / kDesignWidth, w * 90 / kDesignWidth, w * 300 / kDesignWidth},
                 [](const void* aRecord, TLookupItem& aItem) {
                     // The record comes untyped. The cast holds because r.File is the customer
                     // file; another file there would need other casts here and in Picked.
                     const auto& c = *static_cast<const customer_record_type*>(aRecord);
                     aItem.Caption = c.Code.text();
                     aItem.SubItems << c.Proprty.text() << c.Name.text();
                 }};
    r.Picked = [this](const void* aRecord) {
        elCustomerCode->setText(static_cast<const customer_record_type*>(aRecord)->Code.text().trimmed());
    };
    customerPicker_.Start(GroupBox1, "LookupFromCustomer", r);
}

// ---- Execute -----------------------------------------------------------------------------------

iSafImportFiles TiSAFImportForm::importFiles() const
{
    const bool sales = side_ == iSafSide::Sales;
    // The order is that of the fields of iSafImportFiles: customers, tax codes, headers, lines.
    // All four have one type, so the compiler would not notice two of them swapped.
    return {Btr(dbCUST), Btr(dbWDED), Btr(sales ? dbINVC : dbPCHD), Btr(sales ? dbINLN : dbPCLN)};
}

// aRun does the import and answers a count. aStart stands in the status line meanwhile, aNone
// replaces it for a count of 0, and otherwise aDone follows the number directly, so 12 gives "12"
// and aDone, which must bring its own leading space.
void TiSAFImportForm::runImport(const QString& aStart, const QString& aNone, const QString& aDone,
                                const std::function<int(const iSafFileContent&, const iSafImportHooks&)>& aRun)
{
    QToolButton* run = ExecuteButton();
    if (reading_ || choosingFolder_ || inProgress || customerPicker_.Open() || !run)
        return;
    run->setEnabled(false);
    GroupBox1->setEnabled(false);
    setStatus(aStart);
    // Taken from the field again, as the lookup may have put another card there since the
    // constructor set custCode.
    custCode = elCustomerCode->text().trimmed();
    // Stands in when no file was read. It has to live as long as document, which may refer to it.
    const iSafFileContent none;
    const iSafFileContent& document = document_ ? *document_ : none;
    const size_t invoices = (side_ == iSafSide::Sales ? document.Sales : document.Purchases).size();
    // A stopped run closes the dialog only once End has given everything back: a close let in
    // by End's own event processing would leave End working on a closed dialog.
    bool stopped = false;
    // Locals are destroyed in reverse order, so this guard, declared before end, acts after it.
    // Moving it below end would turn that round.
    const auto closeWhenStopped = qScopeGuard([this, &stopped] {
        if (stopped)
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
    struct End {
        TiSAFImportForm* f;
        QToolButton* run;
        // Runs on every way out, a return or an exception, so the dialog cannot be left disabled.
        // Execute comes on again without asking gbCheckArchiveClick.
        ~End()
        {
            f->inProgress = false;
            f->ProgressStop();
            f->GroupBox1->setEnabled(true);
            run->setEnabled(true);
        }
    } end{this, run};
    inProgress = true;
    ProgressStart(kWait, int(std::max<size_t>(1, invoices)));
    iSafImportHooks hooks;
    // Any answer but Yes gives false, which ends the run at that invoice.
    hooks.SkipExisting = [](const QString& aQuestion) { return ConfirmYesNo(aQuestion) == vx::mrYes; };
    // When aWrites throws, Commit is not reached and the transaction goes out of scope
    // uncommitted; the exception passes on to the import and then to the branches below.
    hooks.Atomically = [this](const std::function<void()>& aWrites) {
        vx::DialogTransaction transaction(*this);
        aWrites();
        transaction.Commit();
    };
    // The count covers a whole group, so the bar moves in leaps and not invoice by invoice.
    hooks.Step = [this](int aInvoices) { ProgressStep(aInvoices); };
    QStringList noTaxCode;
    hooks.NoTaxCode = [&noTaxCode](const QString& aLine) { noTaxCode << aLine; };
    try {
        // The file is the tax authority's form before anything of it is written: checked beside
        // the window, a close meanwhile stops the import before its first write.
        if (document_) {
            vx::RunHooks checking;
            checking.progressStart = [this](int aMaximum, const QString& aTitle) { ProgressStart(aTitle, aMaximum); };
            checking.progressStep = [this] { ProgressStep(1); };
            // inProgress serves as the stop sign as well: once it is cleared while the check runs,
            // the check is asked to stop.
            checking.stopRequested = [this] { return !inProgress; };
            // The work gets a copy of its own, so it does not read a member of the form from
            // beside the window.
            const QString path = documentPath_;
            vx::runBesideWork(checking, kWait, [&path](vx::BesideWork& aWork) {
                checkISafSchema(path, [&aWork](qint64 aDone, qint64 aTotal) { aWork.report(aDone, aTotal); });
            });
            // The check ran the bar to a maximum of its own, so it starts anew with the number of
            // invoices.
            ProgressStart(kWait, int(std::max<size_t>(1, invoices)));
        }
        const int count = aRun(document, hooks);
        const QString result = count == 0 ? aNone : QString::number(count) + aDone;
        // A line left without a tax code shows pink on its invoice: the result says why. Of many
        // such lines the first few are shown, every one in the hint.
        if (noTaxCode.isEmpty()) {
            setStatus(result);
        } else {
            // With 7 such lines the label shows the first 5 and then "… (iš viso 7)", while the
            // hint lists all 7. With 5 or fewer both show the same text.
            constexpr qsizetype kShownLines = 5;
            const QString why = result + QStringLiteral(" Įmonėje nėra PVM kodo su tarifu: ");
            const QString whole = why + noTaxCode.join(QStringLiteral("; ")) + QLatin1Char('.');
            if (noTaxCode.size() <= kShownLines)
                setStatus(whole);
            else
                setStatus(why + noTaxCode.first(kShownLines).join(QStringLiteral("; ")) +
                              QStringLiteral("; … (iš viso %1).").arg(noTaxCode.size()),
                          whole);
        }
    } catch (const vx::RunStopped&) {
        // Only a close stops it: the dialog closes once the run has given everything back.
        setStatus(QStringLiteral("Importas nutrauktas: nieko neįrašyta."));
        // The stop sign is wired to the schema check alone, which ends before aRun is called; that
        // is why the status can say nothing was written.
        stopped = true;
    } catch (const std::exception& e) {
        // A vx::Error brings its own message, and the text of others is read as UTF-8. Groups
        // committed before the fault stay stored, since only the group at work is undone.
        const auto* own = dynamic_cast<const vx::Error*>(&e);
        setStatus(own ? own->message() : QString::fromUtf8(e.what()));
        ShowException(e);
    }
}
