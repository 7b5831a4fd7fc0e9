/*
 * Lets the user choose a bank statement file, reads it, shows it as a tree and as a table, and
 * posts or prints its entries. ReadFile fills bankImportList through the reader and sets
 * postable_; Execute needs that flag, a non-empty list and the confirmed backup, and OKClick hands
 * the list to the posting. reading_ is set while a file is read and inProgress while entries are
 * posted, and the handlers test them to keep the steps from overlapping. Changes to these states
 * must be followed by updateExecute, and by updatePrint where printing is affected.
 */
#include "cashbank/BankImp.h"

#include "cashbank/BankImpChecks.h"
#include "cashbank/BankImpPost.h"
#include "cashbank/BankImpPrint.h"
#include "cashbank/BankImpRead.h"
#include "cashbank/StatementXml.h"
#include "cashbank/XmlFileIndex.h"
#include "cashbank/XmlFileModel.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/ReadSnapshot.h"
#include "data/SysUtils.h"
#include "ledger/Accounts.h"
#include "ledger/LedgerReportForm.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/ExceptionReport.h"
#include "shell/FileList.h"
#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/MyForms.h"
#include "shell/ReportRun.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstring>

namespace {

const bool bankImportFormRegistered = registerDialogClass<TBankImportForm>(QStringLiteral("TBankImportForm"));

const QString kWait = QStringLiteral("minutėlę...");
const QString kReadingStopped = QStringLiteral("Failo skaitymas nutrauktas: nieko neperskaityta.");
// The file part's share of the design width. It serves both as the layout's stretch and, in
// resizeEvent, as the ratio for the smallest width of that part.
constexpr int kFilesPart = 436;
constexpr int kDesignWidth = 1176;
constexpr int kFilesMinimum = 300;
constexpr int kAccountEditWidth = 90;

const QString kFolderValue = QStringLiteral("BankStatementFolder");
const QString kBankValue = QStringLiteral("BankAccount");
const QString kOtherValue = QStringLiteral("OtherBankAccount");

// A company's values under a group named by its folder's digest: a folder's text holds
// separators, which the settings would take for groups.
QString keptKey(const QString& aSubKey, const QString& aName)
{
    // The digest is taken of the folder's text as it stands, so the same company opened by another
    // path has its own set of kept values.
    const QByteArray company = QCryptographicHash::hash(CompanyFolder.toUtf8(), QCryptographicHash::Sha1).toHex();
    return aSubKey + QStringLiteral("/Companies/") + QString::fromLatin1(company) + u'/' + aName;
}

// Undoes the dialog's disabled state on every way out.
class DisabledScope {
public:
    explicit DisabledScope(QWidget* aBox) : box_(aBox) { box_->setEnabled(false); }
    ~DisabledScope() { box_->setEnabled(true); }
    DisabledScope(const DisabledScope&) = delete;
    DisabledScope& operator=(const DisabledScope&) = delete;

private:
    QWidget* box_;
};

// Brings a folder to one form so that two paths can be compared as texts: "C:\Bank" and "C:/Bank/"
// both give "C:/Bank/".
QString withSlash(QString aFolder)
{
    aFolder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!aFolder.endsWith(QLatin1Char('/')))
        aFolder += QLatin1Char('/');
    return aFolder;
}

std::optional<customer_record_type> customerByCode(TxBtrieve& aCustomers, const QString& aCode)
{
    const code_type code = String2Code(aCode);
    // The buffer is zeroed first, so the bytes after the code are defined when the key is
    // compared.
    TKeyBuff key{};
    std::memcpy(key, code.Chars, sizeof code.Chars);
    customer_record_type c{};
    int32_t ref = 0;
    aCustomers.FindRecord(keys::CUST::Code, key, ref, &c);
    if (!aCustomers.IsamOK)
        return std::nullopt;
    // Handed out by value, so the answer stays good after the file's cursor has moved on.
    return c;
}

}  // namespace

TBankImportForm::TBankImportForm(QWidget* aOwner)
    : TPookupForm(aOwner, QStringLiteral("TBankImportForm"), {bbiPREV, bbiCOPY, bbiSAVE, bbiPRINT, bbiCANCEL, _bbiEXIT})
{
    setWindowTitle(QStringLiteral("Banko išrašų importas"));
    // 1. Execute is the panel's copy button.
    if (QToolButton* run = Button(bbiCOPY))
        run->setToolTip(QStringLiteral("Vykdyti"));
    if (QToolButton* print = Button(bbiPRINT)) {
        print->setToolTip(QStringLiteral("Spausdinti"));
        connect(print, &QToolButton::clicked, this, [this] { F2Click(); });
    }
    if (QToolButton* prev = Button(bbiPREV))
        prev->setEnabled(false);
    buildControls();
    ControlsBuilt();
    // 2. The files.
    OpenBtrs({dbCUST, dbACCT, dbOAHD, dbDCHD, dbDCLN, dbBKPS});
    // The edit gets its file only now, since the controls are built before the files are opened.
    elCustomerCode->fBtr = Btr(dbCUST);
    // 3. The period.
    setPeriod(TodayDate, TodayDate);
    // 4. The folder.
    elPath->setText(BankStatementFolder());
    // Setting the text lists the folder through textChanged. This second call returns at once when
    // that found files, and looks again when the list is empty.
    ePathChange();
    // 5. The company and 6. the accounts.
    loadCompany();
    elBankAcct1->setText(vx::SettingsCodeAt(DefaultMP, vx::gnrl::MpBankAccountAt));
    elBankAcct3->setText(vx::SettingsCodeAt(DefaultMP2, vx::gnrl::MpExpenseAccountAt));
    elBankAcct2->setText(QStringLiteral("2715"));
    // The default is a fixed number that this company's chart may lack; then the edit starts empty
    // and no error is shown.
    try {
        vx::CheckBankImportAccount(*Btr(dbACCT), elBankAcct2->text(), vx::BankImportAccountRole::Bank);
    } catch (const EVexadorException&) {
        elBankAcct2->clear();
    }
    // The accounts used last, while the chart still takes them.
    for (auto [edit, name] : {std::pair{elBankAcct1, kBankValue}, std::pair{elBankAcct2, kOtherValue}}) {
        const QString kept = KeptValue(name);
        // A null text means nothing was ever kept, so the default stays. An empty text is a kept
        // choice and blanks the edit without a check.
        if (kept.isNull())
            continue;
        try {
            if (!kept.isEmpty())
                vx::CheckBankImportAccount(*Btr(dbACCT), kept, vx::BankImportAccountRole::Bank);
            edit->setText(kept);
        } catch (const EVexadorException&) {
            // An account gone from the chart since gives way to the default.
        }
    }
    // 7. The start message.
    SetStretched(strHORIZONTAL | strVERTICAL);
    PostAfterCreate();
    // 8. The account index.
    ProgressStartAnimated(kWait);
    // The progress display must be ended before the exception leaves the constructor, or it would
    // go on running with no window behind it. The list built here is what the reader later uses to
    // match accounts.
    try {
        bankCustList.build(*Btr(dbCUST));
    } catch (...) {
        ProgressStop();
        throw;
    }
    ProgressStop();
    // 9. The tree page.
    RzPageControl1->setCurrentIndex(0);
    // Brings both buttons into line with the starting state: no statement has been read, so
    // neither Execute nor Print is available.
    updateExecute();
    updatePrint();
}

TBankImportForm::~TBankImportForm() = default;

// Creates the widgets only. It runs before the files are opened, so nothing in it may read a
// record; the constructor fills in the values afterwards.
void TBankImportForm::buildControls()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    outer->addWidget(GroupBox1, 1);
    auto* row = new QHBoxLayout(GroupBox1);
    row->addWidget(buildFilePart(GroupBox1), kFilesPart);
    row->addWidget(buildPages(GroupBox1), kDesignWidth - kFilesPart);
    lStatus = new QLabel(this);
    lStatus->setObjectName(QStringLiteral("lStatus"));
    lStatus->setToolTip(EntryLettersLegend());
    outer->addWidget(lStatus);
    // Leaves room at the bottom for the button panel, so that it does not cover the status line.
    if (NavPanel)
        outer->addSpacing(NavPanel->height());
    resize(kDesignWidth * 3 / 4, 560);
}

QWidget* TBankImportForm::buildFilePart(QWidget* aParent)
{
    GroupBox2 = new QGroupBox(QStringLiteral("Iš failo"), aParent);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setMinimumWidth(kFilesMinimum);
    auto* box = new QVBoxLayout(GroupBox2);

    elPath = new TLookupEdit(GroupBox2);
    elPath->setObjectName(QStringLiteral("elPath"));
    elPath->setToolTip(QStringLiteral("Duomenų katalogas"));
    elPath->RightButton()->setVisible(false);
    elPath->LeftButton()->setProperty("ImageIndex", 0);
    connect(elPath->LeftButton(), &QAction::triggered, this, [this] { sbPathClick(); });
    connect(elPath, &QLineEdit::textChanged, this, [this] { ePathChange(); });
    // Only a folder that exists is remembered, so a half-typed path does not come back the next
    // time. The file list itself follows each change of the text through ePathChange.
    connect(elPath, &QLineEdit::editingFinished, this, [this] {
        if (QFileInfo(elPath->text()).isDir())
            SetBankStatementFolder(withSlash(elPath->text()));
    });
    box->addWidget(elPath);

    lvFiles = vx::makeFileList(GroupBox2, vx::FileSizeUnit::Kilobytes);
    connect(lvFiles, &QTreeWidget::itemClicked, this, [this] { lvFilesClick(); });
    box->addWidget(lvFiles, 1);

    gbBank = new QGroupBox(QStringLiteral("Banko išrašai"), GroupBox2);
    gbBank->setObjectName(QStringLiteral("gbBank"));
    auto* bank = new QVBoxLayout(gbBank);
    rzgbPeriod = new QGroupBox(QStringLiteral("Nuo datos ............. iki"), gbBank);
    rzgbPeriod->setObjectName(QStringLiteral("rzgbPeriod"));
    auto* period = new QHBoxLayout(rzgbPeriod);
    dtFrDate = new TMyDateTimePicker(rzgbPeriod);
    dtFrDate->setObjectName(QStringLiteral("dtFrDate"));
    dtToDate = new TMyDateTimePicker(rzgbPeriod);
    dtToDate->setObjectName(QStringLiteral("dtToDate"));
    period->addWidget(dtFrDate);
    period->addWidget(dtToDate);
    // The period is for showing only: ePathChange sets it to today and a finished reading sets it
    // to the statement's first and last dates. The report takes its range from here.
    rzgbPeriod->setEnabled(false);
    bank->addWidget(rzgbPeriod);

    auto* fields = new QFormLayout;
    elCustomerCode = vx::codeEdit(gbBank, QStringLiteral("elCustomerCode"), QStringLiteral("Pardavėjas"));
    vx::onSearch(elCustomerCode, [this] { sbCustomerClick(); });
    fields->addRow(QStringLiteral("ĮMONĖ"), elCustomerCode);
    bank->addLayout(fields);

    gbCheckArchive = new QGroupBox(QStringLiteral("Atsarginė kopija yra"), gbBank);
    gbCheckArchive->setObjectName(QStringLiteral("gbCheckArchive"));
    auto* archive = new QHBoxLayout(gbCheckArchive);
    rbArchiveNo = new QRadioButton(QStringLiteral("Ne"), gbCheckArchive);
    rbArchiveNo->setObjectName(QStringLiteral("rbArchiveNo"));
    rbArchiveYes = new QRadioButton(QStringLiteral("Taip"), gbCheckArchive);
    rbArchiveYes->setObjectName(QStringLiteral("rbArchiveYes"));
    // Chosen before the signals are connected, so gbCheckArchiveClick does not run while the
    // window is half built.
    rbArchiveNo->setChecked(true);
    archive->addWidget(rbArchiveNo);
    archive->addWidget(rbArchiveYes);
    for (QRadioButton* b : {rbArchiveNo, rbArchiveYes})
        connect(b, &QRadioButton::toggled, this, [this] { gbCheckArchiveClick(); });
    bank->addWidget(gbCheckArchive);

    rzgbAccounts = new QGroupBox(QStringLiteral("Sąskaitų planas (bankas)"), gbBank);
    rzgbAccounts->setObjectName(QStringLiteral("rzgbAccounts"));
    auto* accounts = new QFormLayout(rzgbAccounts);
    // Makes one account row: the edit, its search button and, if aShown is given, a label under
    // it. The pointer is returned because the callers keep it to tell the three edits apart later.
    auto accountRow = [this, accounts](const char* aName, QLabel* aShown, const QString& aLabel) {
        TLookupEdit* e = vx::codeEdit(rzgbAccounts, QLatin1String(aName), QString());
        e->setFixedWidth(kAccountEditWidth);
        vx::onSearch(e, [this, e] { elBankAcctRightButtonClick(e); });
        // The form watches the focus of these edits itself: entering one makes it the target of a
        // chart pick, leaving it checks the account.
        e->installEventFilter(this);
        auto* line = new QWidget(rzgbAccounts);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(e);
        h->addStretch(1);
        accounts->addRow(aLabel, line);
        // The company's bank account on a row of its own, the whole width: an IBAN beside
        // the edit was cut.
        if (aShown)
            accounts->addRow(aShown);
        return e;
    };
    sBankAcct1 = new QLabel(rzgbAccounts);
    sBankAcct1->setObjectName(QStringLiteral("sBankAcct1"));
    sBankAcct2 = new QLabel(rzgbAccounts);
    sBankAcct2->setObjectName(QStringLiteral("sBankAcct2"));
    elBankAcct1 = accountRow("elBankAcct1", sBankAcct1, QString());
    elBankAcct2 = accountRow("elBankAcct2", sBankAcct2, QString());
    elBankAcct3 = accountRow("elBankAcct3", nullptr, QStringLiteral("Sąnaudos"));
    bank->addWidget(rzgbAccounts);
    box->addWidget(gbBank);

    LookupFromCustomer = nullptr;
    return GroupBox2;
}

QWidget* TBankImportForm::buildPages(QWidget* aParent)
{
    auto* right = new QWidget(aParent);
    auto* box = new QVBoxLayout(right);
    box->setContentsMargins(0, 0, 0, 0);
    auto* choice = new QGroupBox(QStringLiteral("Atvaizduoti XML"), right);
    choice->setObjectName(QStringLiteral("rzrgShowXML"));
    auto* choices = new QHBoxLayout(choice);
    rzrgShowXML = new QButtonGroup(choice);
    const QStringList levels = {QStringLiteral("Ne"), QStringLiteral("iki 1-o lygio"), QStringLiteral("iki 2-o lygio"),
                                QStringLiteral("Visą")};
    // The button's id is its place in this list, and showTree casts it straight to XmlTreeExpand.
    // The captions must therefore stay in the order of that type's values.
    for (int i = 0; i < levels.size(); ++i) {
        auto* b = new QRadioButton(levels[i], choice);
        rzrgShowXML->addButton(b, i);
        choices->addWidget(b);
    }
    rzrgShowXML->button(0)->setChecked(true);
    box->addWidget(choice);

    RzPageControl1 = new QTabWidget(right);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    rztvXML = new QTreeView(RzPageControl1);
    rztvXML->setObjectName(QStringLiteral("rztvXML"));
    rztvXML->setHeaderHidden(true);
    rzlvMemo = new QTreeWidget(RzPageControl1);
    rzlvMemo->setObjectName(QStringLiteral("rzlvMemo"));
    rzlvMemo->setRootIsDecorated(false);
    rzlvMemo->setHeaderLabels({QStringLiteral("Data"), QStringLiteral("?"), QStringLiteral("Suma"),
                               QStringLiteral("Debitorius"), QStringLiteral("Kreditorius"),
                               QStringLiteral("Pastabos")});
    RzPageControl1->addTab(rztvXML, QStringLiteral("XMS"));
    RzPageControl1->addTab(rzlvMemo, QStringLiteral("Excel"));
    // The short captions and the entries' letters say what they stand for.
    RzPageControl1->setTabToolTip(0, QStringLiteral("Išrašo failo XML medis"));
    RzPageControl1->setTabToolTip(1, QStringLiteral("Išrašo įrašai lentele"));
    rzlvMemo->headerItem()->setToolTip(1, EntryLettersLegend());
    // Printing is offered on the table page alone, so each change of page sets the Print button
    // again.
    connect(RzPageControl1, &QTabWidget::currentChanged, this, [this] { RzPageControl1PageChange(); });
    box->addWidget(RzPageControl1, 1);
    return right;
}

void TBankImportForm::CreateForm()
{
    TPookupForm::CreateForm();
    // No account edit is waiting for a chart pick when the window appears.
    Active = nullptr;
    update();
}

// ---- the folder ------------------------------------------------------------------------

QString TBankImportForm::KeptValue(const QString& aName) const
{
    return openSettings()->value(keptKey(fSubKey, aName)).toString();
}

void TBankImportForm::KeepValue(const QString& aName, const QString& aValue)
{
    openSettings()->setValue(keptKey(fSubKey, aName), aValue);
}

// Looks in turn at the company's own kept folder, the older value common to all companies, the
// "Bankai" folder under the program and the program's folder. The result ends in a slash whichever
// of them is used.
QString TBankImportForm::BankStatementFolder() const
{
    QString stored = KeptValue(kFolderValue);
    if (stored.isEmpty())  // kept before it was kept for each company
        stored = openSettings()->value(fSubKey + QStringLiteral("/BankStatementFolder")).toString();
    if (!stored.isEmpty())
        return withSlash(stored);
    const QString banks = QDir(ProgramRoot).filePath(QStringLiteral("Bankai"));
    return withSlash(QFileInfo(banks).isDir() ? banks : ProgramRoot);
}

void TBankImportForm::SetBankStatementFolder(const QString& aFolder) { KeepValue(kFolderValue, aFolder); }

void TBankImportForm::sbPathClick()
{
    // The folder dialog lets events through while it is open, so a second click must not open
    // another one.
    if (choosingFolder_ || reading_)
        return;
    choosingFolder_ = true;
    GroupBox1->setEnabled(false);
    setWindowOpacity(0.8);
    QString chosen;
    // The opacity, the enabled state and the flag are put back on both ways out; a failure that
    // skipped this would leave the window faded and locked.
    try {
        chosen = SelectFolder(QStringLiteral("Banko išrašų katalogas"), elPath->text());
    } catch (...) {
        setWindowOpacity(1.0);
        GroupBox1->setEnabled(true);
        choosingFolder_ = false;
        throw;
    }
    setWindowOpacity(1.0);
    GroupBox1->setEnabled(true);
    choosingFolder_ = false;
    if (chosen.isEmpty())
        return;
    chosen = withSlash(chosen);
    // Both sides are brought to the same form first, so choosing the folder already shown changes
    // nothing and keeps the statement that was read.
    if (chosen == withSlash(elPath->text()))
        return;
    elPath->setText(chosen);
    // Setting the text from code does not raise editingFinished, so the choice has to be
    // remembered here.
    SetBankStatementFolder(chosen);
}

void TBankImportForm::ePathChange()
{
    const QString folder = elPath->text();
    // The same folder is listed again only while its list is empty, so files that arrive later can
    // still appear.
    if (folder == shownFolder_ && lvFiles->topLevelItemCount() > 0)
        return;
    shownFolder_ = folder;
    lvFiles->clear();
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : files) {
        if (!f.fileName().endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
            continue;
        auto* row = new QTreeWidgetItem(lvFiles);
        row->setText(0, f.absoluteFilePath());
        row->setText(1, vx::fileListDate(DateTime2IntDate(f.lastModified())));
        // Whole kilobytes, rounded down: 2047 bytes shows 1 and a file under 1024 bytes shows 0.
        row->setText(2, QString::number(f.size() / 1024));
    }
    // A change of folder withdraws the statement read before from posting. Its entries stay in the
    // list, but Execute needs a new reading.
    postable_ = false;
    setPeriod(TodayDate, TodayDate);
    updateExecute();
}

// ---- reading ---------------------------------------------------------------------------

void TBankImportForm::lvFilesClick()
{
    const QTreeWidgetItem* row = lvFiles->currentItem();
    if (!row || reading_)
        return;
    const QString path = row->text(0);
    // The file may have been removed or renamed since the folder was listed.
    if (!QFileInfo(path).isFile())
        return;
    ReadFile(path);
}

void TBankImportForm::ReadFile(const QString& aPath)
{
    // Cleared before anything else, so that a reading which stops or fails cannot leave an earlier
    // statement's permission to post.
    postable_ = false;
    RzPageControl1->setCurrentIndex(0);
    rzlvMemo->clear();
    bool closeAsked = false;
    {
        // Esc stops the reading and keeps the window; a close stops it and closes the window
        // once it has ended.
        vx::DialogRun run(*this, GroupBox1);
        run.showStepsEvery(25);
        // Points to a local object. The guard below must clear it before run goes out of scope,
        // since FormKeyDown and the button tests use it.
        reading_ = &run;
        // Runs on every way out, exceptions included. It is declared after run and so is executed
        // first, while run can still answer whether a close was asked for.
        const auto ended = qScopeGuard([&] {
            closeAsked = run.end();
            reading_ = nullptr;
            updateExecute();
            updatePrint();
        });
        // With reading_ set this greys Execute for the length of the reading.
        updateExecute();
        readFile(aPath, run.hooks(kWait));
    }
    // Done outside the block, when the run object is gone and the controls are free again.
    if (closeAsked)
        close();
}

void TBankImportForm::readFile(const QString& aPath, const vx::RunHooks& aHooks)
{
    // The reader calls back when a control account has to be chosen by the user. The callback
    // answers true only if the dialog returned 1, and the choice comes back through aIndex.
    TBankStatementReader reader(
        {*Btr(dbCUST), *Btr(dbACCT), *Btr(dbDCHD), *Btr(dbOAHD)}, bankCustList,
        [this](const QString& aCaption, const QString& aTopLine, const QStringList& aAccounts, int& aIndex) {
            return ChooseControlAccount(this, aCaption, aTopLine, aIndex, aAccounts) == 1;
        });
    BankReadResult result;
    int posted = 0;
    try {
        {
            // The entries posted before are counted in the state the reading classed them in.
            vx::ReadSnapshot snapshot;
            // Fills bankImportList directly, while the tree, dates, owner and status come back in
            // the result.
            result = reader.read(aPath, elCustomerCode->text().trimmed(), bankImportList, aHooks);
            posted = vx::countPostedBefore(*Btr(dbBKPS), bankImportList);
        }
        // A stop while the tree is made stops the reading as one anywhere before: the
        // statement is not kept without its tree.
        showTree(std::move(result.Tree), QFileInfo(aPath).fileName(), aHooks);
    } catch (const vx::RunStopped&) {
        // A stopped reading may have left part of the entries in the list; they are dropped so
        // that half a statement can be neither printed nor posted.
        bankImportList.FreeAll();
        showTree(nullptr, {}, {});
        setStatus(kReadingStopped);
        return;
    } catch (const EBankStatementError& e) {
        // The statement was refused by the reader: the tree is emptied and the reason shown.
        // postable_ is still false from the start of ReadFile.
        showTree(nullptr, {}, {});
        ShowInfo(e.message());
        return;
    }
    // The company's details are taken over only after a reading that went through, so a stopped or
    // refused one leaves the earlier values.
    custRegister = reader.company().Register;
    custVATCode = reader.company().VATCode;
    custCode = reader.company().Code;
    ownrStr = result.Owner;
    RzPageControl1->setCurrentIndex(1);
    showRows();
    setPeriod(result.FirstDate, result.LastDate);
    QString status = result.Status;
    if (posted > 0)
        status += vx::postedBeforeText(posted);
    // The reason for a stop replaces the ordinary status, along with the count of entries posted
    // before.
    if (!result.StopText.isEmpty())
        status = result.StopText;
    setStatus(status);
    // Set last among the results. Execute itself is enabled afterwards, by the guard in ReadFile.
    postable_ = result.postable(bankImportList);
    // Shown when the rows, the period and the status already stand, so the user sees behind the
    // message what was read.
    if (!result.StopText.isEmpty())
        ShowError(result.StopText);
}

bool TBankImportForm::FormKeyDown(QKeyEvent* e)
{
    // Esc is taken here only during a reading and marked as handled, so the base form does not
    // also act on it. At other times the base form decides.
    if (reading_ && e->key() == Qt::Key_Escape) {
        reading_->stop();
        return true;
    }
    return TPookupForm::FormKeyDown(e);
}

void TBankImportForm::showTree(std::shared_ptr<const vx::statement::Element> aTree, const QString& aFileName,
                               const vx::RunHooks& aHooks)
{
    // The view keeps the index alone; the loaded statement is let go beside the window.
    std::shared_ptr<const vx::XmlFileIndex> index =
        aTree ? vx::statementTree(std::move(aTree), aFileName, aHooks) : nullptr;
    // A null index empties the view, which is how the stopped and refused readings clear it.
    // checkedId gives -1 when no button is chosen, and that is treated as the first choice.
    vx::ShowXmlIndex(rztvXML, std::move(index), vx::XmlTreeExpand(std::max(0, rzrgShowXML->checkedId())));
}

void TBankImportForm::showRows()
{
    rzlvMemo->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(bankImportList.Count());
    for (const bank_import_item_class_type* item : bankImportList) {
        std::array<QString, 6> cells = vx::bankImportRow(*item);
        // The file's "121.00" is shown as every amount of the program, "121,00"; the report
        // keeps the file's form, which its number column reads.
        cells[2] = (cells[2].startsWith(u'-') ? QStringLiteral("-") : QString()) + Money2Text(item->Money);
        rows << new QTreeWidgetItem(QStringList(cells.begin(), cells.end()));
    }
    // The rows are added in one call, so the view is updated once for a long statement and not
    // once for each row.
    rzlvMemo->addTopLevelItems(rows);
}

void TBankImportForm::setPeriod(int32_t aFrom, int32_t aTo)
{
    dtFrDate->SetDate(IntDate2DateTime(aFrom));
    dtToDate->SetDate(IntDate2DateTime(aTo));
}

void TBankImportForm::setStatus(const QString& aText) { lStatus->setText(aText); }
QString TBankImportForm::StatusText() const { return lStatus->text(); }

// ---- buttons ---------------------------------------------------------------------------

void TBankImportForm::gbCheckArchiveClick() { updateExecute(); }

void TBankImportForm::updateExecute()
{
    // The one place where Execute is enabled, so the button cannot disagree with the test that
    // OKClick repeats.
    const bool ready = ExecuteEnabled();
    if (QToolButton* run = Button(bbiCOPY))
        run->setEnabled(ready);
    // A statement read and ready waits only on the backup: the grey Execute says so.
    const bool waitsOnBackup = !ready && !reading_ && postable_ && bankImportList.Count() > 0;
    // The note is shown when the backup answer is the only thing still wanting. It is removed only
    // if it is this very text, so that a note set by something else stays.
    if (waitsOnBackup)
        ShowNote(BackupNotice());
    else if (Note() == BackupNotice())
        ShowNote(QString());
}

QString TBankImportForm::EntryLettersLegend()
{
    return QStringLiteral("Įrašų rūšys: P – pirkėjo sumokėti pinigai; T – tiekėjui sumokėti pinigai; A – atskaitingo "
                          "asmens kortele išimti grynieji; S – pervedimas tarp įmonės sąskaitų; B – banko mokestis ar "
                          "kiti nežinomam gavėjui išmokėti pinigai; C – kortelės debeto pataisa; ¿ – šalis, žinoma tik "
                          "pagal sąskaitos numerį; ? – neatpažintas įrašas. C, ¿ ir ? įrašai į apskaitą nekeliami.");
}

QString TBankImportForm::BackupNotice()
{
    return QStringLiteral("Vykdyti negalima, kol nepažymėta „Atsarginė kopija yra: Taip“: pirma padarykite "
                          "duomenų atsarginę kopiją.");
}

bool TBankImportForm::ExecuteEnabled() const
{
    // The pointer is tested first because the method can be called while the controls are still
    // being made.
    return rbArchiveYes && rbArchiveYes->isChecked() && postable_ && !reading_ && bankImportList.Count() > 0;
}

void TBankImportForm::RzPageControl1PageChange() { updatePrint(); }

void TBankImportForm::updatePrint()
{
    if (QToolButton* print = Button(bbiPRINT))
        print->setEnabled(PrintEnabled());
}

bool TBankImportForm::PrintEnabled() const
{
    // postable_ is not asked for: a statement that cannot be posted can still be printed, provided
    // it has entries.
    return RzPageControl1 && RzPageControl1->currentIndex() == 1 && bankImportList.Count() > 0 && !reading_;
}

// ---- the company -----------------------------------------------------------------------

void TBankImportForm::loadCompany()
{
    const QString code = vx::BankImportCompanyCode();
    const std::optional<customer_record_type> c = customerByCode(*Btr(dbCUST), code);
    // Without its own company record the import cannot work. The exception leaves the constructor,
    // so the window does not open.
    if (!c)
        throw EVexadorException(1052, QStringLiteral("Įmonė"), QLatin1Char('"') + code + QLatin1Char('"'));
    elCustomerCode->setText(code);
    custCode = c->Code.text();
    custRegister = c->_Register.text();
    custVATCode = c->newVATRegisterCode.text();
    sBankAcct1->setText(c->BankAccount.text());
    sBankAcct2->setText(c->SecondAccount.text());
}

// Shows the two bank accounts of the given customer; an unknown or empty code blanks both labels,
// so they do not keep another customer's accounts.
void TBankImportForm::showCompanyAccounts(const QString& aCode)
{
    const std::optional<customer_record_type> c = customerByCode(*Btr(dbCUST), aCode);
    sBankAcct1->setText(c ? c->BankAccount.text() : QString());
    sBankAcct2->setText(c ? c->SecondAccount.text() : QString());
}

void TBankImportForm::sbCustomerClick()
{
    // A picker that is already open, a reading or a posting refuses the click, since each of them
    // uses the customer file or depends on the chosen company.
    if (customerPicker_.Open() || reading_ || inProgress)
        return;
    const int w = width();
    TVexaBtrieve& customers = *Btr(dbCUST);
    vx::PickRequest r;
    r.File = &customers;
    r.Key = keys::CUST::Code;
    r.Start = elCustomerCode->text();
    // The columns share the window's width: at 634 they are 90, 90 and 300, and at 1268 twice
    // that.
    r.Columns = {{QStringLiteral("Vardas"), QStringLiteral("Požymis"), QStringLiteral("Pavadinimas")},
                 {w * 90 / 634, w * 90 / 634, w * 300 / 634},
                 [](const void* aRecord, TLookupItem& item) {
                     const auto& c = *static_cast<const customer_record_type*>(aRecord);
                     item.Caption = c.Code.text();
                     item.SubItems << c.Proprty.text() << c.Name.text();
                 }};
    r.PickedAt = [this, &customers](int32_t aPosition, TKeyNumber) {
        // Position 0 means nothing was picked. Then, or if the record cannot be read, the labels
        // are blanked and the code in the edit stays. custCode and its companions are not touched
        // here; the next successful reading sets them.
        if (aPosition != 0 && customers.GetDirect(aPosition)) {
            const auto& c = *static_cast<const customer_record_type*>(customers.Data());
            elCustomerCode->setText(c.Code.text());
            sBankAcct1->setText(c.BankAccount.text());
            sBankAcct2->setText(c.SecondAccount.text());
        } else {
            showCompanyAccounts(QString());
        }
    };
    r.Closed = [this] {
        updateExecute();
        updatePrint();
    };
    customerPicker_.Start(GroupBox1, "LookupFromCustomer", r);
}

// ---- the account edits -----------------------------------------------------------------

vx::BankImportAccounts TBankImportForm::Accounts() const
{
    return {elBankAcct1->text().trimmed(), elBankAcct2->text().trimmed(), elBankAcct3->text().trimmed()};
}

void TBankImportForm::elBankAcctRightButtonClick(TLookupEdit* aEdit)
{
    vx::askChartForEdit(this, aEdit);
}

void TBankImportForm::elBankAcctEnter(TLookupEdit* aEdit)
{
    // Clears the waiting edit in every open import window before this one is set, so that a pick
    // in the chart has a single target.
    vx::forEachWidget([](QWidget* w) {
        if (auto* other = qobject_cast<TBankImportForm*>(w))
            other->Active = nullptr;
    });
    Active = aEdit;
}

// Checks the edit being left together with the other two, since the check receives all three
// accounts. When refused, it answers false and leaves Active and the kept value as they were.
bool TBankImportForm::elBankAcctExit(TLookupEdit* aEdit)
{
    const vx::BankImportEdit which = aEdit == elBankAcct1   ? vx::BankImportEdit::Bank
                                     : aEdit == elBankAcct2 ? vx::BankImportEdit::Other
                                                            : vx::BankImportEdit::Expense;
    try {
        vx::CheckBankImportEdit(*Btr(dbACCT), Accounts(), which);
    } catch (const EVexadorException& e) {
        ShowError(e.message());
        return false;
    }
    // Only the two bank accounts are remembered for the next time; the expense account starts from
    // the company's settings. Reached only after the check passed, so a refused account is not
    // kept.
    if (which != vx::BankImportEdit::Expense)
        KeepValue(which == vx::BankImportEdit::Bank ? kBankValue : kOtherValue, aEdit->text().trimmed());
    Active = nullptr;
    return true;
}

bool TBankImportForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == elBankAcct1 || watched == elBankAcct2 || watched == elBankAcct3) {
        auto* edit = static_cast<TLookupEdit*>(watched);
        if (e->type() == QEvent::FocusIn)
            elBankAcctEnter(edit);
        else if (e->type() == QEvent::FocusOut) {
            // A pick in the chart takes the focus away while the edit still waits for it.
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            // Moving to another window or opening a popup does not count as leaving the edit.
            // Otherwise the check would complain about an unfinished account and Active would be
            // lost before the pick arrives.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                elBankAcctExit(edit);
        }
    }
    return TPookupForm::eventFilter(watched, e);
}

bool TBankImportForm::event(QEvent* e)
{
    if (e->type() == QEvent::Type(WM_DBPICKED)) {
        // The pick is offered to the waiting edit, with isDetailAccount as the test of the account
        // picked.
        vx::takeChartPick(e, Btr(dbACCT), Active, {elBankAcct1, elBankAcct2, elBankAcct3}, vx::isDetailAccount);
        return true;
    }
    return TPookupForm::event(e);
}

bool TBankImportForm::FormClose()
{
    // A close during a run stops it, and the lists stay for it until it has ended.
    if (inProgress)
        return TPookupForm::FormClose();
    // From here on the lists are empty, and with them Execute and Print have nothing to work on.
    bankImportList.FreeAll();
    bankCustList.FreeAll();
    return TPookupForm::FormClose();
}

void TBankImportForm::resizeEvent(QResizeEvent* e)
{
    TPookupForm::resizeEvent(e);
    // At the design width of 1176 the file part may not go below 436. At 600 the share would be
    // 222, so the fixed minimum of 300 holds. The test is for resize events that come before the
    // part is built.
    if (GroupBox2)
        GroupBox2->setMinimumWidth(std::max(kFilesMinimum, width() * kFilesPart / kDesignWidth));
}

// ---- print and post --------------------------------------------------------------------

void TBankImportForm::F2Click()
{
    // The licence is asked last, so a request that could not print anyway does not reach that
    // check.
    if (!PrintEnabled() || inProgress || !CheckLicence(pwREPORT))
        return;
    // The dates are read before the report starts and captured by value, so the report does not
    // depend on the controls.
    const int32_t from = DateTime2IntDate(dtFrDate->Date());
    const int32_t to = DateTime2IntDate(dtToDate->Date());
    vx::runDialogReport(
        *this,
        {.ReportNo = vx::kBankImportReport,
         .Caption = QStringLiteral("BANKO IŠRAŠAI"),
         .Options = GroupBox1,
         .Stoppable = false},
        [this, from, to](TReportGrids& g, const vx::RunHooks& aHooks) {
            aHooks.startProgress(1, kWait);
            return vx::buildBankImportReport(bankImportList, from, to, g);
        });
}

void TBankImportForm::OKClick()
{
    // Tested again here because the posting can be asked for through CopyStart, whatever the
    // button shows.
    if (!ExecuteEnabled() || inProgress)
        return;
    if (QToolButton* run = Button(bbiCOPY))
        run->setEnabled(false);
    // Declared before the End object and so undone after it: inProgress is cleared and Execute set
    // again first, then the controls open up.
    DisabledScope disabled(GroupBox1);
    setStatus(QStringLiteral("Banko išrašai keliami į Vexador"));
    // While this is set, printing, the customer picker and a second posting are refused, and
    // FormClose keeps the lists that the posting is reading.
    inProgress = true;
    struct End {
        TBankImportForm* f;
        ~End()
        {
            f->inProgress = false;
            f->updateExecute();
        }
    } end{this};
    vx::TBankStatementPosting posting(*this, vx::mainFormOf(this));
    vx::BankPostHooks hooks;
    hooks.progressStart = [this](int aMax) {
        // An empty run still gets a length of 1, so the progress display has no zero range.
        ProgressStart(kWait, std::max(aMax, 1));
    };
    hooks.progressStep = [this] { ProgressStep(1); };
    hooks.progressStop = [this] { ProgressStop(); };
    vx::BankPostResult result;
    try {
        // The company code and the accounts are read from the edits once, at the start; the
        // controls are disabled, so they cannot change under the posting.
        result = posting.run(bankImportList, {elCustomerCode->text().trimmed(), Accounts()}, hooks);
    } catch (...) {
        // The refusal is shown by whoever takes it; the status line must not go on saying
        // the statement is being posted.
        setStatus(QStringLiteral("Banko išrašas neperkeltas: nieko neįrašyta."));
        throw;
    }
    setStatus(result.Status);
    // Refused entries do not fail the run: the status tells its outcome, and then the refused ones
    // are listed, one on each line.
    if (!result.Refused.isEmpty())
        ShowError(QStringLiteral("Neperkelti įrašai:\n") + result.Refused.join(QLatin1Char('\n')));
}

void TBankImportForm::CopyStart() { OKClick(); }
