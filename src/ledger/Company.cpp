/*
 * Shows and saves the company's settings on pages built from a table of fields. For each page,
 * bound_ pairs a field with its control, in the table's order, and values travel in that order
 * both ways: SetData shows what Settings gives, GetData hands the active page's values back to be
 * prepared. Prepared values are either taken into memory alone or written in the base form's save.
 * Only the active page is loaded and saved, so leaving one with unsaved changes asks first. Code
 * edits are filled from a record browser or the chart of accounts, and one page waits for the
 * customer register.
 */
#include "ledger/Company.h"

#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/Dedu_Dat.h"
#include "data/GL_Dat.h"
#include "data/Money.h"
#include "data/Prod_Dat.h"
#include "data/Tran_Dat.h"
#include "data/Wage_Dat.h"
#include "ledger/Accounts.h"
#include "ledger/LedgerCodePick.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "platform/files/FolderText.h"
#include "shell/ActionTable.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/ExceptionReport.h"
#include "shell/MessageHook.h"
#include "shell/Messages.h"
#include "shell/LimitedCells.h"
#include "shell/LookupListView.h"
#include "shell/MyDlgs.h"
#include "shell/RecordBrowser.h"
#include "shell/SideTabs.h"
#include "shell/main.h"
#include "shell/mmDropDownPanel.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <cstring>

using namespace vx::company;

namespace {

constexpr int kSettingsFile = dbGNRL;  // the file kind of WM_DBCHANGED after a save
// Stops the build when one of these file numbers changes. The event handler compares such numbers
// with the low byte of a message's WParam.
static_assert(dbGNRL == 42 && dbWDED == 28 && dbCUST == 1 && dbACCT == 2);
// These are tab positions and follow from the order in which buildPages adds the tabs: name,
// managers, record, then the tab holding the sub-pages. Change both places together.
constexpr int kSettingsPage = 3;       // "Pradiniai duomenys"
constexpr int kRecordPage = 2;         // "Įrašas duomenų bazėje"

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// The items of a choice, in stored order.
QStringList choiceItems(const Field& f)
{
    const QString name = text(f.Control);
    static const QList<std::pair<QString, QStringList>> named = {
        {QStringLiteral("ts305_rgSort"), {QStringLiteral("Kodą"), QStringLiteral("Sandėlį"), QStringLiteral("Pavadinimą")}},
        {QStringLiteral("ts305_rgLastPrice"), {QStringLiteral("Bendra"), QStringLiteral("Pirkėjo")}},
        {QStringLiteral("ts307_rzrgRegDate"), {QStringLiteral("Išrašymo"), QStringLiteral("Gavimo")}},
        {QStringLiteral("ts308_rgMethod"), {QStringLiteral("FIFO"), QStringLiteral("LIFO"), QStringLiteral("Laisvai")}},
        {QStringLiteral("ts309_trgPeriodic"), {QStringLiteral("Kas mėnesį"), QStringLiteral("Kas ketvirtį")}},
        {QStringLiteral("ts310_rgDrCr"), {QStringLiteral("Kartu"), QStringLiteral("Atskirai"), QStringLiteral("Įvairiai")}},
        {QStringLiteral("ts312_rgSortBy"),
         {QStringLiteral("Pavardę"), QStringLiteral("Padalinį"), QStringLiteral("Sąskaitą"), QStringLiteral("Kodą"),
          QStringLiteral("Atskirai")}},
    };
    for (const auto& [n, items] : named)
        if (n == name)
            return items;
    // An item's position is the button id, and so the value exchanged with the settings. This kind
    // has "Taip" at 0, while the other unnamed choices have "Ne" at 0.
    if (f.Type == Kind::FlagTN)
        return {QStringLiteral("Taip"), QStringLiteral("Ne")};
    return {QStringLiteral("Ne"), QStringLiteral("Taip")};
}

bool isChoice(const Field& f)
{
    switch (f.Type) {
    case Kind::FlagNT:
    case Kind::FlagNotN:
    case Kind::FlagTN:
    case Kind::Letters:
    case Kind::ByteChoice: return true;
    // A bit is drawn as radio buttons or as a check box depending on its control's name. isCheck
    // uses the opposite of this answer, so a bit is always one of the two.
    case Kind::Bit: return std::strstr(f.Control, "_rg") != nullptr;
    default: return false;
    }
}

bool isCheck(const Field& f)
{
    return f.Type == Kind::FlagCheck || f.Type == Kind::AddLineBit || (f.Type == Kind::Bit && !isChoice(f));
}

bool isGrid(const Field& f) { return f.Row >= 0; }

// Characters an edit of the field accepts.
int editLength(const Field& f)
{
    // Fixed and template fields accept one character less than their length, so a length of 41
    // gives 40. Counted and upper-case fields use the full length. The default is the limit a line
    // edit has by itself.
    switch (f.Type) {
    case Kind::Code:
    case Kind::Account:
    case Kind::Tax: return 10;
    case Kind::Counted:
    case Kind::Upper: return f.Length;
    case Kind::Fixed:
    case Kind::Template: return f.Length - 1;
    case Kind::Currency: return 3;
    default: return 32767;
    }
}

// What a grid cell of the field takes: text fields their length, capitals where stored so.
vx::CellLimit cellLimit(const Field& f)
{
    // An empty limit means the cell is not restricted; only these two text kinds carry one.
    if (f.Type != Kind::Counted && f.Type != Kind::Upper)
        return {};
    return {.MaxLength = editLength(f), .Upper = f.Type == Kind::Upper};
}

// The inner page of the payroll sub-page a control sits on: payments, printing, SODRA.
int payrollInnerPage(const QString& control)
{
    static const QStringList payments = {
        QStringLiteral("ts312_niAdvanceDay"), QStringLiteral("ts312_niPayDay"),      QStringLiteral("ts312_elJournal"),
        QStringLiteral("ts312_elSalaryAcct"), QStringLiteral("ts312_elAdvanceAcct"), QStringLiteral("ts312_sgVariables")};
    if (payments.contains(control))
        return 0;
    // The numbers are positions of the inner tabs in the order buildPage adds them. A control not
    // named here lands on the printing page, so a new payment field must be added to the list
    // above.
    return control.startsWith(QLatin1String("ts312_elAddTax")) ? 2 : 1;
}

// The record browsers of the code edits.
enum BrowseKind { bkNone, bkJournal, bkCustomer, bkStdTrans, bkStore, bkEarnings, bkCompensation, bkDeduction };

// Decides from the control's name which records an edit may browse; the first match wins, so the
// payroll prefixes are tested before the looser words. An edit that ends as bkNone gets no search
// button in makeControl.
BrowseKind browseKindOf(const Field& f)
{
    if (f.Type != Kind::Code)
        return bkNone;
    const QString n = text(f.Control);
    if (n == QLatin1String("ts305_elStore"))
        return bkStore;
    if (n.startsWith(QLatin1String("ts312_elWage")))
        return bkEarnings;
    if (n.startsWith(QLatin1String("ts312_elComp")))
        return bkCompensation;
    if (n.startsWith(QLatin1String("ts312_elDedu")) || n.startsWith(QLatin1String("ts312_elAddTax")))
        return bkDeduction;
    if (n.contains(QLatin1String("Jrn")) || n.contains(QLatin1String("Journal")))
        return bkJournal;
    if (n.contains(QLatin1String("trn"), Qt::CaseInsensitive))
        return bkStdTrans;
    for (const char* customer : {"Payer", "Payee", "Customer", "SoldTo"})
        if (n.contains(QLatin1String(customer)))
            return bkCustomer;
    return bkNone;
}

struct BrowseSource {
    db_type Db;
    TKeyNumber Key;
};

BrowseSource browseSourceOf(int kind)
{
    switch (kind) {
    case bkJournal: return {dbGLJL, keys::GLJL::Code};
    case bkCustomer: return {dbCUST, keys::CUST::Code};
    case bkStdTrans: return {dbTRAN, keys::TRAN::Code};
    case bkStore: return {dbPDHD, keys::PDHD::StoreProdCodeCtrlAcct};
    // Earnings and compensations share one file and key; browseAccepts tells them apart by the
    // record's type.
    case bkEarnings:
    case bkCompensation: return {dbWEXT, keys::WEXT::GroupCode};
    case bkDeduction: return {dbWDED, keys::WDED::GroupCode};
    default: return {dbNONE, keys::First};
    }
}

template <class R>
R recordOf(TxBtrieve* file)
{
    // Copies no more than the shorter of the structure and the file's record and leaves the rest
    // zero. The result is a copy, so it stays valid when the file moves on.
    R r{};
    std::memcpy(&r, file->Data(), std::min<size_t>(sizeof r, file->RecSize()));
    return r;
}

// The code a chosen record puts into its edit: a store's first 10 characters, a group's
// first field, the code of the others.
QString chosenCode(int kind, TxBtrieve* file)
{
    switch (kind) {
    case bkJournal: return recordOf<gl_journal_record_type>(file).Code.text();
    case bkCustomer: return recordOf<customer_record_type>(file).Code.text();
    case bkStdTrans: return recordOf<trans_record_type>(file).Code.text();
    case bkStore: return recordOf<product_header_record_type>(file).Store.text();
    case bkEarnings:
    case bkCompensation: return recordOf<extra_payment_record_type>(file).GroupCode.text();
    case bkDeduction: return recordOf<deduction_record_type>(file).GroupCode.text();
    default: return {};
    }
}

QButtonGroup* radioGroupOf(QWidget* box) { return box->findChild<QButtonGroup*>(); }

void checkRadio(QButtonGroup* group, int id)
{
    // An exclusive group does not let its checked button be unchecked, so exclusiveness is off
    // while the buttons are set. An id that no button has leaves none checked. Setting a button
    // this way sends no click, so it does not count as a change by the user.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(group->id(b) == id);
    group->setExclusive(true);
}

}  // namespace

TCompanyForm::TCompanyForm(QWidget* aOwner, bool aPayroll)
    : TLookupForm(aOwner, QStringLiteral("CompanyForm"), {bbiPREV, bbiCOPY, bbiSAVE, bbiCANCEL})
{
    setWindowTitle(QStringLiteral("Įmonės duomenys"));
    Settings = TCompanySettings(Effects{
        [this](const QString& caption) {
            if (parentWidget()) {
                // sendEvent delivers before it returns, so the message can live on the stack.
                TWindowMessage m(WM_SETMAINCAPTION, 0, 0, caption);
                QCoreApplication::sendEvent(parentWidget(), &m);
            }
        },
        [this](const QString& action, bool on) {
            // With a parent that is not the main form, or an action name it does not know, nothing
            // happens.
            if (auto* main = qobject_cast<TMainForm*>(parentWidget()))
                if (QAction* a = main->action(action))
                    a->setEnabled(on);
        }});
    // The settings file is the main file: the base save writes no record of its own.
    ldBtr = SettingsFile;
    buildPages();
    setFixedSize(680, 520);
    // The tab signals are already connected, so this flag keeps the choice of the first page from
    // being handled as a page change by the user. The shown indexes are recorded before it is
    // cleared.
    switching_ = true;
    if (aPayroll) {
        // The sub-page tabs count from zero while the page constants go on from SubPageBase, hence
        // the subtraction here and the addition in ActivePage.
        ts3_PageControl2->setCurrentIndex(cpWages - SubPageBase);
        PageControl1->setCurrentIndex(kSettingsPage);
    }
    page1Shown_ = PageControl1->currentIndex();
    page2Shown_ = ts3_PageControl2->currentIndex();
    switching_ = false;
    ControlsBuilt();
    SetMode(ldEDIT);
    SetData();
    PostAfterCreate();
}

TCompanyForm::~TCompanyForm()
{
    if (waitLoop_)
        waitLoop_->quit();
}

void TCompanyForm::buildPages()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, NavPanel ? NavPanel->height() + 4 : 4);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);
    for (CompanyPage p : {cpName, cpManagers, cpRecord})
        PageControl1->addTab(buildPage(p), pageCaption(p));
    ts3_PageControl2 = new QTabWidget;
    ts3_PageControl2->setObjectName(QStringLiteral("ts3_PageControl2"));
    // The sub-pages' captions run down the left side, one under another.
    vx::setSideTabs(ts3_PageControl2);
    for (int p = SubPageBase; p < cpCount; ++p)
        ts3_PageControl2->addTab(buildPage(CompanyPage(p)), pageCaption(CompanyPage(p)));
    PageControl1->addTab(ts3_PageControl2, QStringLiteral("Pradiniai duomenys"));
    // Connected after the tabs are in place, because adding the first tab to a QTabWidget already
    // reports a change. Each handler receives its own record of the shown index by reference, and
    // tabChanged updates it.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) { tabChanged(PageControl1, page1Shown_, i); });
    connect(ts3_PageControl2, &QTabWidget::currentChanged, this,
            [this](int i) { tabChanged(ts3_PageControl2, page2Shown_, i); });
}

QWidget* TCompanyForm::buildPage(CompanyPage p)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setObjectName(QStringLiteral("page%1").arg(int(p)));
    QWidget* inner = new QWidget;
    scroll->setWidget(inner);
    std::vector<QFormLayout*> forms;
    if (p == cpWages) {
        auto* v = new QVBoxLayout(inner);
        ts312_PageControl = new QTabWidget;
        ts312_PageControl->setObjectName(QStringLiteral("ts312_PageControl"));
        v->addWidget(ts312_PageControl);
        for (const char* caption : {"Mokėjimai", "Spausdinimas", "SODRA"}) {
            auto* page = new QWidget;
            forms.push_back(new QFormLayout(page));
            ts312_PageControl->addTab(page, text(caption));
        }
    } else {
        forms.push_back(new QFormLayout(inner));
    }
    if (p == cpRecord)
        forms[0]->addRow(new QLabel(QStringLiteral("Įmonės kortelė klientų ir tiekėjų sąraše")));
    QWidget* grid = nullptr;
    const Field* captioned = nullptr;  // the last plain field given its own captioned row
    QWidget* captionedControl = nullptr;
    // bound_ keeps the address of each field, so the table behind pageFields has to outlast the
    // form. The order of the entries matters as well: SetData and PageValues match values to
    // controls by position.
    for (const Field& f : pageFields(p)) {
        QFormLayout* form = forms[p == cpWages ? size_t(payrollInnerPage(text(f.Control))) : 0];
        // Each cell of a grid is a field of its own, but all share one table, which the first cell
        // creates. Only the latest grid is remembered, so the cells of one grid must not be mixed
        // with those of another in the table of fields.
        if (isGrid(f) && grid && grid->objectName() == text(f.Control)) {
            bound_[p].push_back({&f, grid});
            continue;
        }
        QWidget* control = makeControl(f, form->parentWidget());
        if (isGrid(f))
            grid = control;
        bound_[p].push_back({&f, control});
        const QString caption = f.Caption ? text(f.Caption) : QString();
        if (isChoice(f) || isCheck(f)) {
            // Check boxes and choice boxes carry their caption themselves, so they take the whole
            // row.
            form->addRow(control);
        } else if ((!f.Caption || f.Beside) && captioned && captioned->Type == f.Type) {
            // A second part of the same kind (fax after telephone, the code's prefix) stands
            // beside the first on its row, under the first's caption or with its own between.
            int row = -1;
            QFormLayout::ItemRole role{};
            form->getWidgetPosition(captionedControl, &row, &role);
            // removeItem takes the item out of the layout without deleting it, so the wrapper is
            // deleted here. The control itself survives and goes into the horizontal pair that
            // replaces it in the same row.
            QLayoutItem* single = form->itemAt(row, QFormLayout::FieldRole);
            form->removeItem(single);
            delete single;
            auto* pair = new QHBoxLayout;
            pair->addWidget(captionedControl);
            if (f.Caption) {
                auto* label = new QLabel(caption, form->parentWidget());
                label->setBuddy(control);
                pair->addWidget(label);
            }
            pair->addWidget(control);
            form->setLayout(row, QFormLayout::FieldRole, pair);
        } else {
            form->addRow(caption, control);
        }
        // A choice, a check, a grid or a field without a caption clears the remembered partner.
        // After an uncaptioned field has joined its partner, a further uncaptioned one therefore
        // gets a row of its own.
        const bool plain = f.Caption && !isChoice(f) && !isCheck(f) && !isGrid(f);
        captioned = plain ? &f : nullptr;
        captionedControl = plain ? control : nullptr;
        if (f.Type == Kind::Pivot) {
            ts300_sYear = new QLabel;
            ts300_sYear->setObjectName(QStringLiteral("ts300_sYear"));
            form->addRow(QString(), ts300_sYear);
            // The year text follows each keystroke. While SetData fills the page the signal fires
            // too, but Changed ignores it then.
            connect(qobject_cast<QLineEdit*>(control), &QLineEdit::textChanged, this, [this] {
                updateCenturyText();
                Changed();
            });
        }
    }
    return scroll;
}

QWidget* TCompanyForm::makeControl(const Field& f, QWidget* parent)
{
    const QString name = text(f.Control);
    const QString caption = f.Caption ? text(f.Caption) : QString();
    QWidget* control = nullptr;
    if (isGrid(f)) {
        int rows = 0, cols = 0;
        // The grid's size is that of its cells in the page's map.
        for (int p = 0; p < cpCount; ++p)
            for (const Field& g : pageFields(CompanyPage(p)))
                if (name == text(g.Control)) {
                    // The highest row and column found decide the size: a last cell at row 4,
                    // column 2 gives a table of 5 rows and 3 columns.
                    rows = std::max(rows, g.Row + 1);
                    cols = std::max(cols, g.Col + 1);
                }
        auto* table = new QTableWidget(rows, cols, parent);
        QStringList columns, titles;
        if (name == QLatin1String("ts1_vlManagers")) {
            columns = {QStringLiteral("Pareigos"), QStringLiteral("Vardas")};
            titles = {QStringLiteral("Vadovas"), QStringLiteral("Finansų vadovas"), QStringLiteral("Kasininkas"),
                      QStringLiteral("Sąskaitą išrašė")};
        } else if (name == QLatin1String("ts304_vlNames")) {
            columns = {QStringLiteral("Pareigos"), QStringLiteral("Vardas")};
            titles = {QStringLiteral("Buhalteris"), QStringLiteral("Kasininkas")};
        } else if (name == QLatin1String("ts309_esgBoard")) {
            columns = {QStringLiteral("Pareigos"), QStringLiteral("Vardas, Pavardė")};
        } else {
            columns = {QStringLiteral("Vardas"), QStringLiteral("Reikšmė"), QStringLiteral("Pastabos")};
            table->setVerticalHeaderLabels({QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3"),
                                            QStringLiteral("B4"), QStringLiteral("B5")});
        }
        table->setHorizontalHeaderLabels(columns);
        // A value list's first column holds the row titles, which are not edited.
        for (int r = 0; r < titles.size(); ++r) {
            auto* item = new QTableWidgetItem(titles[r]);
            // Without the editable flag the titles are also skipped by the change test below.
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            table->setItem(r, 0, item);
        }
        table->horizontalHeader()->setStretchLastSection(true);
        table->setMinimumHeight(40 + 30 * rows);
        // A cell takes no more than its field holds and says so, as the page's edits do.
        table->setItemDelegate(new vx::LimitedCells(
            [name](int aRow, int aCol) {
                for (int p = 0; p < cpCount; ++p)
                    for (const Field& g : pageFields(CompanyPage(p)))
                        if (name == text(g.Control) && g.Row == aRow && g.Col == aCol)
                            return cellLimit(g);
                return vx::CellLimit{};
            },
            table));
        connect(table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
            // A cell counts as changed only when it differs from what was shown.
            if (item->flags() & Qt::ItemIsEditable && item->text() != item->data(Qt::UserRole).toString())
                Changed();
        });
        control = table;
    } else if (isChoice(f)) {
        auto* box = new QGroupBox(caption, parent);
        auto* row = new QHBoxLayout(box);
        auto* group = new QButtonGroup(box);
        const QStringList items = choiceItems(f);
        for (int i = 0; i < items.size(); ++i) {
            auto* b = new QRadioButton(items[i], box);
            // The id is the item's position, which takeValue later returns as the field's value.
            // The order of the items must therefore match the stored order.
            group->addButton(b, i);
            row->addWidget(b);
            // The debt modes beside "Kartu" are shown but can no longer be chosen.
            if (name == QLatin1String("ts310_rgDrCr") && i > 0)
                b->setProperty("vxLocked", true);
        }
        // idClicked reports only the user's clicks, so checkRadio can set the buttons without
        // marking the page as changed.
        connect(group, &QButtonGroup::idClicked, this, [this](int) { Changed(); });
        control = box;
    } else if (isCheck(f)) {
        auto* check = new QCheckBox(caption, parent);
        connect(check, &QCheckBox::clicked, this, [this] { Changed(); });
        control = check;
    } else if (f.Type == Kind::Address3) {
        auto* memo = new TxMemo(parent);
        memo->NLines = 3;
        memo->NSymbs = 40;
        memo->setMaximumHeight(70);
        control = memo;
    } else if (f.Type == Kind::Date) {
        auto* date = new TMyDateTimePicker(parent);
        date->OnChange = [this](QObject*) { Changed(); };
        control = date;
    } else if (f.Type == Kind::Currency || f.Type == Kind::Tax || name.contains(QLatin1String("_cb"))) {
        // Besides the currency and tax kinds, a control becomes a combo box when its name contains
        // "_cb".
        auto* combo = new QComboBox(parent);
        // Only the currency is chosen from its list alone; the tax list accepts typing.
        combo->setEditable(f.Type != Kind::Currency);
        if (name == QLatin1String("ts302_cbBank"))
            combo->addItems({QStringLiteral("VB"), QStringLiteral("NORD/LB"), QStringLiteral("SNORAS"), QStringLiteral("SAMPO"),
                             QStringLiteral("ŠB"), QStringLiteral("PAREX"), QStringLiteral("HANSA"), QStringLiteral("LITAS"),
                             QStringLiteral("SEPA")});
        // A combo box that is not editable has no line edit, so there is no length to limit.
        if (combo->lineEdit())
            combo->lineEdit()->setMaxLength(editLength(f));
        control = combo;
    } else if (name == QLatin1String("ts302_elPath")) {
        auto* edit = new TLookupEdit(parent);
        edit->setMaxLength(editLength(f));
        edit->searchOnRight();
        connect(edit->RightButton(), &QAction::triggered, this, [this] { ts302_sbPathClick(); });
        control = edit;
    } else if (f.Type == Kind::Code || f.Type == Kind::Account) {
        auto* edit = new TLookupEdit(parent);
        edit->setMaxLength(editLength(f));
        // textEdited is sent for typing but not for setText, so the replacement below does not
        // call this handler again. setText also moves the cursor to the end, hence the position
        // saved first: typing in the middle of a code stays in the middle.
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
            const int at = edit->cursorPosition();
            edit->setText(LtUpperCase(t));
            // setText clears the modified mark the form's change check reads: the typing
            // stays the user's edit.
            edit->setModified(true);
            edit->setCursorPosition(at);
        });
        if (f.Type == Kind::Account) {
            edit->searchOnRight();
            connect(edit->RightButton(), &QAction::triggered, this, [this, edit] { sbAcctClick(edit); });
        } else if (browseKindOf(f) != bkNone) {
            edit->searchOnRight();
            connect(edit->RightButton(), &QAction::triggered, this, [this, edit] { sbBrowseClick(edit); });
        }
        control = edit;
    } else {
        auto* edit = new QLineEdit(parent);
        edit->setMaxLength(editLength(f));
        control = edit;
    }
    control->setObjectName(name);
    if (f.Hint)
        control->setToolTip(text(f.Hint));
    vx::setControlTag(control, vx::tagData);
    return control;
}

// Maps the tabs to one page number: the second sub-page of the settings tab is SubPageBase + 1,
// while on the other tabs the tab's index is the page itself. Before both tab widgets exist the
// answer is cpName.
CompanyPage TCompanyForm::ActivePage() const
{
    if (!PageControl1 || !ts3_PageControl2)
        return cpName;
    const int page = PageControl1->currentIndex();
    return page == kSettingsPage ? CompanyPage(SubPageBase + ts3_PageControl2->currentIndex()) : CompanyPage(page);
}

QWidget* TCompanyForm::Control(CompanyPage p, const QString& aName) const
{
    // The cells of a grid all carry the table's name, so the first match already gives the shared
    // table.
    for (const Bound& b : bound_[p])
        if (aName == text(b.field->Control))
            return b.control;
    return nullptr;
}

void TCompanyForm::showValue(const Bound& b, const QVariant& value)
{
    const Field& f = *b.field;
    QWidget* c = b.control;
    if (auto* table = qobject_cast<QTableWidget*>(c)) {
        auto* item = new QTableWidgetItem(value.toString());
        // The shown text is stored before the item enters the table. Entering it fires
        // itemChanged, and the handler compares the two: they are equal, so showing a value is not
        // taken for an edit.
        item->setData(Qt::UserRole, value.toString());
        item->setToolTip(vx::LimitedCells::hint(cellLimit(f)));
        table->setItem(f.Row, f.Col, item);
    } else if (auto* group = isChoice(f) ? radioGroupOf(c) : nullptr) {
        // A choice value is the id of the button to check; takeValue reads the same id back.
        checkRadio(group, value.toInt());
    } else if (auto* check = qobject_cast<QCheckBox*>(c)) {
        check->setChecked(value.toInt() != 0);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(c)) {
        memo->setPlainText(value.toString());
    } else if (auto* date = qobject_cast<TMyDateTimePicker*>(c)) {
        date->SetDate(value.toDate());
    } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
        const QString t = value.toString();
        int at = int(combo->findText(t));
        // A search template not among the items joins them, so it can be selected.
        if (at < 0 && f.Type == Kind::Template) {
            combo->addItem(t);
            at = combo->count() - 1;
        }
        // With no match the index is -1, which clears the selection and the text. An editable
        // combo then gets the value as typed text, while a fixed list stays without a choice.
        combo->setCurrentIndex(at);
        if (at < 0 && combo->isEditable())
            combo->setEditText(t);
    } else if (auto* edit = qobject_cast<QLineEdit*>(c)) {
        edit->setText(value.toString());
        edit->setModified(false);
    }
}

// Reads a control back in the form showValue accepts. A cell without an item reads as empty text,
// and a choice with no button checked as -1.
QVariant TCompanyForm::takeValue(const Bound& b) const
{
    const Field& f = *b.field;
    QWidget* c = b.control;
    if (auto* table = qobject_cast<QTableWidget*>(c)) {
        const QTableWidgetItem* item = table->item(f.Row, f.Col);
        return item ? item->text() : QString();
    }
    if (auto* group = isChoice(f) ? radioGroupOf(c) : nullptr)
        return group->checkedId();
    if (auto* check = qobject_cast<QCheckBox*>(c))
        return check->isChecked() ? 1 : 0;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(c))
        return memo->toPlainText();
    if (auto* date = qobject_cast<TMyDateTimePicker*>(c))
        return date->Date();
    if (auto* combo = qobject_cast<QComboBox*>(c))
        return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(c))
        return edit->text();
    return {};
}

QVariantList TCompanyForm::PageValues() const
{
    QVariantList values;
    for (const Bound& b : bound_[ActivePage()])
        values << takeValue(b);
    return values;
}

void TCompanyForm::fillLists(CompanyPage p)
{
    // Only these two pages have their currency and tax lists filled here; for the others the call
    // returns at once.
    if (p != cpInvoice && p != cpPurchase)
        return;
    // The old state is restored at the end instead of clearing the flag, because SetData calls
    // this with the flag already on, while the event handler calls it with the flag off.
    const bool filling = filling_;
    filling_ = true;
    Settings.Lists.Currencies = fillCurrencyList();
    // Without the deduction file the tax list still has one empty item, so a blank tax can be
    // shown.
    if (TVexaBtrieve* wded = Btr(dbWDED))
        Settings.Lists.Taxes = fillTaxList(*wded);
    else
        Settings.Lists.Taxes = {QString()};
    for (const Bound& b : bound_[p]) {
        auto* combo = qobject_cast<QComboBox*>(b.control);
        if (!combo || (b.field->Type != Kind::Currency && b.field->Type != Kind::Tax))
            continue;
        // What the combo shows stays shown when it is still an item (or, typed, as text).
        const QString shown = combo->currentText();
        combo->clear();
        combo->addItems(b.field->Type == Kind::Currency ? Settings.Lists.Currencies : Settings.Lists.Taxes);
        showValue(b, shown);
    }
    filling_ = filling;
}

// Loads the active page from the settings and drops whatever was typed there. The lists come
// before the values, since a combo can select only an item it already has. While filling_ is set,
// the signals of the controls being filled are not taken for edits.
void TCompanyForm::SetData()
{
    const CompanyPage p = ActivePage();
    filling_ = true;
    try {
        fillLists(p);
        const QVariantList values = Settings.show(p);
        // Value i belongs to bound entry i, so Settings.show has to give one value per field in
        // the order of the page's table.
        for (size_t i = 0; i < bound_[p].size(); ++i)
            showValue(bound_[p][i], values[qsizetype(i)]);
    } catch (...) {
        // Left set, the flag would make the form ignore all later typing.
        filling_ = false;
        throw;
    }
    if (p == cpFormat)
        updateCenturyText();
    if (p == cpWages)
        ts312_PageControl->setCurrentIndex(1);
    filling_ = false;
    SetChangesPending(false);
}

void TCompanyForm::GetData()
{
    ldError = 0;
    // Cleared before the reading: if prepare throws on a wrong value, no earlier result is left
    // that a save could write.
    pending_.reset();
    // Read into copies: "Vykdyti" or a committed Save takes them, all or nothing.
    pending_ = Settings.prepare(ActivePage(), PageValues());
}

void TCompanyForm::updateCenturyText()
{
    if (!ts300_sYear)
        return;
    const auto* year = qobject_cast<QLineEdit*>(Control(cpFormat, QStringLiteral("ts300_eYear")));
    bool ok = false;
    // Text that is not a whole number leaves ok false, and the label keeps its last text while the
    // user is still typing.
    const int pivot = year ? year->text().trimmed().toInt(&ok) : 0;
    if (ok)
        ts300_sYear->setText(centuryWindowText(pivot));
}

void TCompanyForm::SetMode(ld_mode_type)
{
    // The requested mode is ignored, as this form is always editing. Apply and Cancel start
    // disabled and are switched on by the first change through SetChangesPending.
    TLookupForm::SetMode(ldEDIT);
    for (TsbName b : {bbiCOPY, bbiCANCEL})
        if (sBtns[b])
            sBtns[b]->setEnabled(false);
    // The copy button is reused here: it takes the page's values into memory, as CopyStart shows.
    if (sBtns[bbiCOPY])
        sBtns[bbiCOPY]->setToolTip(QStringLiteral("Vykdyti"));
    // The debt modes other than "Kartu" stay disabled in every mode.
    for (QRadioButton* r : findChildren<QRadioButton*>())
        if (r->property("vxLocked").toBool())
            r->setEnabled(false);
}

void TCompanyForm::SetChangesPending(bool aOn)
{
    ChangesPending = aOn;
    for (TsbName b : {bbiSAVE, bbiCANCEL, bbiCOPY})
        if (sBtns[b])
            sBtns[b]->setEnabled(aOn);
}

void TCompanyForm::AnyEditChanged(QObject* Sender)
{
    if (filling_)
        return;
    // The base decides whether the sender counts as an edit. Only when changes are pending
    // afterwards are the three buttons switched on.
    TLookupForm::AnyEditChanged(Sender);
    if (ChangesPending)
        SetChangesPending(true);
}

void TCompanyForm::Changed()
{
    if (!filling_)
        SetChangesPending(true);
}

void TCompanyForm::CopyStart() { F10SpeedButtonClick(); }
void TCompanyForm::EditCancel() { CancelSpeedButtonClick(); }

void TCompanyForm::F10SpeedButtonClick()
{
    try {
        GetData();
        // Takes the values over without writing them to the file. The pending mark is not cleared,
        // so leaving the page still asks and Save can still store them. Cancel is switched off
        // below.
        Settings.takeIntoMemory(ActivePage(), *pending_, false);
    } catch (const std::exception& e) {
        ShowException(e);
        return;
    }
    if (sBtns[bbiCANCEL])
        sBtns[bbiCANCEL]->setEnabled(false);
}

void TCompanyForm::CancelSpeedButtonClick()
{
    // Cancelling means loading the page again, which also clears the pending mark.
    try {
        SetData();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void TCompanyForm::EditSave()
{
    const CompanyPage p = ActivePage();
    // Both are cleared before the base save: if this one fails early, nothing from a former save
    // can be written or put back.
    pending_.reset();
    replaced_.reset();
    try {
        TLookupForm::EditSave();
    } catch (const std::exception& e) {
        // The transaction was rolled back: the loaded records go back to what they were,
        // the edits stay on screen to be saved again.
        if (replaced_)
            Settings.putBack(p, *replaced_);
        replaced_.reset();
        SetMode(ldEDIT);
        SetChangesPending(true);
        ShowException(e);
        return;
    }
    replaced_.reset();
    // The flag's state after the base save is applied to the buttons again, since SetMode switches
    // Apply and Cancel off without looking at it.
    SetChangesPending(ChangesPending);
}

void TCompanyForm::EditSaveInTransaction()
{
    if (!pending_)
        return;
    const CompanyPage p = ActivePage();
    // Written first: if this throws, memory has not been touched and replaced_ is still empty, so
    // EditSave has nothing to put back.
    Settings.write(p, *pending_);
    // Taken before the commit so that the forms told of the save read the new values; a
    // failed commit puts the replaced ones back.
    replaced_ = Settings.takeIntoMemory(p, *pending_, true);
}

bool TCompanyForm::FormCloseQuery()
{
    // The wait of page 2 runs inside this form: it must end before the form may go.
    if (waitLoop_)
        return false;
    return TLookupForm::FormCloseQuery();
}

bool TCompanyForm::PageControlChanging()
{
    // Pending changes are asked about first; on agreement the mark is cleared, and the load of the
    // next page replaces them. Without pending changes an open browser keeps the page from
    // changing.
    if (ChangesPending) {
        if (ConfirmYesNo(QStringLiteral("Pakeitimai bus neišsaugoti")) != vx::mrYes)
            return false;
        ChangesPending = false;
    } else if (Browser()) {
        return false;
    }
    // The page goes: so does a browser opened on it.
    LookupEnd();
    return true;
}

// The list is made once and kept, so its existence alone does not mean that the user is browsing.
TLookupListView* TCompanyForm::Browser() const { return browser_ && browser_->browsing() ? browser_ : nullptr; }

void TCompanyForm::sbBrowseClick(QLineEdit* aEdit)
{
    const Field* field = nullptr;
    for (const Bound& b : bound_[ActivePage()])
        if (b.control == aEdit)
            field = b.field;
    const int kind = field ? browseKindOf(*field) : bkNone;
    const BrowseSource source = browseSourceOf(kind);
    // A kind without a source, or a file that is not open, ends the click without any effect.
    TVexaBtrieve* file = Btr(source.Db);
    if (kind == bkNone || !file)
        return;
    // Must come before the kind and the edit are recorded: closing an earlier browse calls its
    // Closed handler, which resets both and would wipe the new ones.
    LookupEnd();
    if (!browser_)
        browser_ = vx::makeRecordBrowser(this, "LookupBrowser");
    browseKind_ = kind;
    browseEdit_ = aEdit;
    QStringList columns, hints;
    switch (kind) {
    case bkJournal: {
        columns = {QStringLiteral("Žurnalas"), QStringLiteral("@")};
        // Drops month and day from the date number: 20240101 gives 2024. With NextYears at 2 the
        // columns are 2024, 2025 and 2026; the limit of 4 allows five at most.
        const int first = PeriodDates.BegDate / 10000;
        QStringList years;
        for (int y = 0; y <= std::min<int>(PeriodDates.NextYears, 4); ++y)
            years << QString::number(first + y);
        columns << years;
        hints = vx::journalColumnHints(years);
        break;
    }
    case bkCustomer:
        columns = {QStringLiteral("Vardas"), QStringLiteral("Požymis"), QStringLiteral("Pavadinimas"),
                   QStringLiteral("Įm.kodas"), QStringLiteral("PVM kodas"), QStringLiteral("Tel."), QStringLiteral("Adresas")};
        break;
    case bkStdTrans: columns = {QStringLiteral("Kodas"), QStringLiteral("Pavadinimas"), QStringLiteral("A1")}; break;
    case bkStore:
        columns = {QStringLiteral("Sandėlis"), QStringLiteral("Kodas"), QStringLiteral("Sąskaita"), QStringLiteral("Pavadinimas")};
        break;
    case bkEarnings:
    case bkCompensation:
        columns = {QStringLiteral("Grupė"), QStringLiteral("Aprašymas"), QStringLiteral("Tarifas"), QStringLiteral("Rūšis"),
                   QStringLiteral("Mokesčiai"), QStringLiteral("Mokesčiai")};
        break;
    default:
        columns = {QStringLiteral("Grupė"), QStringLiteral("Pavadinimas"), QStringLiteral("Sąskaita"), QStringLiteral("Formulė")};
        break;
    }
    vx::PickRequest r;
    r.File = file;
    r.Key = source.Key;
    r.Start = aEdit->text();
    r.Columns = {columns, {}, [this](const void*, TLookupItem& item) { browseRow(item); }, hints};
    r.Accept = [this](const void*) { return browseAccepts(); };
    // Runs when a record is chosen. The edit is held through QPointer, which turns null if it is
    // deleted meanwhile; kind and file are captured by value and so do not depend on browseKind_,
    // which Closed resets. A record that cannot be read, or the code already in the edit, changes
    // nothing and leaves the page without pending changes.
    r.PickedAt = [this, kind, file, edit = QPointer<QLineEdit>(aEdit)](int32_t aPosition, TKeyNumber) {
        if (!edit || !file->GetShown(aPosition))
            return;
        const QString code = chosenCode(kind, file);
        if (code != edit->text()) {
            edit->setText(code);
            edit->setModified(true);
            Changed();
        }
    };
    r.Closed = [this] {
        browseEdit_ = nullptr;
        browseKind_ = bkNone;
    };
    // The browser stands over the pages, the navigation buttons serve it.
    vx::PickPlace place{.Box = this, .InLayout = true};
    place.Lay = [this](TLookupListView* aList) {
        // Inset from the tab widget's edges, with more room at the top, so the list covers the
        // page and not the tabs.
        aList->setGeometry(PageControl1->geometry().adjusted(8, 28, -8, -8));
        aList->raise();
    };
    browserPicker_.Start(place, "LookupBrowser", r);
    // While the browser is shown the window may be widened.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// Fills one line of the browser from the file's current record. The sub-items must come in the
// order and number of the headings set in sbBrowseClick, so change the two together.
void TCompanyForm::browseRow(TLookupItem& item) const
{
    TxBtrieve* file = browser_->File();
    switch (browseKind_) {
    case bkJournal: {
        const auto j = recordOf<gl_journal_record_type>(file);
        item.Caption = j.Code.text();
        item.SubItems << (j._type ? QString(QChar(uchar(j._type))) : QString());
        // Uses the same limit as the headings, so every year column has its number.
        for (int y = 0; y <= std::min<int>(PeriodDates.NextYears, 4); ++y)
            item.SubItems << QString::number(j.LastTrans[y]);
        break;
    }
    case bkCustomer: {
        const auto c = recordOf<customer_record_type>(file);
        item.Caption = c.Code.text();
        const QString picture = Kbl2String(vx::countedTextAt(DefaultPictures, vx::gnrl::PhonePictureAt, vx::gnrl::PhonePictureMax));
        // The phone number is formatted with the picture from the default settings read just
        // above.
        item.SubItems << c.Proprty.text() << c.Name.text() << c._Register.text() << c.newVATRegisterCode.text()
                      << phoneText(c.Location.Phone.raw(), picture) << c.Location.Address[0].text();
        break;
    }
    case bkStdTrans: {
        const auto t = recordOf<trans_record_type>(file);
        item.Caption = t.Code.text();
        item.SubItems << t.Name.text() << t.Accounts[0].Formula.text();
        break;
    }
    case bkStore: {
        const auto p = recordOf<product_header_record_type>(file);
        item.Caption = p.Store.text();
        item.SubItems << p.ProdCode.text() << p.CtrlAcct.text() << p.Name.text();
        break;
    }
    case bkEarnings:
    case bkCompensation: {
        const auto w = recordOf<extra_payment_record_type>(file);
        item.Caption = w.GroupCode.text();
        item.SubItems << w.Name.text() << Money2Text(w.Amount) << (w._Type ? QString(QChar(uchar(w._Type))) : QString())
                      << w.Deductions[0].text() << w.Deductions[1].text();
        break;
    }
    default: {
        const auto d = recordOf<deduction_record_type>(file);
        item.Caption = d.GroupCode.text();
        item.SubItems << d.Name.text() << d.Account.text() << d.Formulas[0].text();
        break;
    }
    }
}

// Leaves out records that do not suit the edit: journals of type 'S', and in the shared payroll
// file the records of the other sort.
bool TCompanyForm::browseAccepts() const
{
    TxBtrieve* file = browser_->File();
    switch (browseKind_) {
    case bkJournal: return recordOf<gl_journal_record_type>(file)._type != 'S';
    case bkEarnings: {
        const char k = recordOf<extra_payment_record_type>(file)._Type;
        // The zero test is needed because strchr also finds the string's closing zero and would
        // accept a record without a type.
        return k != 0 && std::strchr("ABINU", k) != nullptr;
    }
    case bkCompensation: {
        const char k = recordOf<extra_payment_record_type>(file)._Type;
        return k == 'K' || k == 'S';
    }
    default: return true;
    }
}

void TCompanyForm::LookupDblClick() { browserPicker_.DblClick(); }

void TCompanyForm::LookupEnd() { browserPicker_.End(); }

void TCompanyForm::tabChanged(QTabWidget* tabs, int& shown, int now)
{
    // A change made by the form itself, or a report of the tab already shown, is no page change.
    if (switching_ || shown == now)
        return;
    if (!PageControlChanging()) {
        // The tab widget has already switched when it reports, so a refusal has to switch it back:
        // moving from tab 0 to 3 and answering no sets 0 again. The blocker keeps that step from
        // arriving here as another change.
        const QSignalBlocker block(tabs);
        tabs->setCurrentIndex(shown);
        return;
    }
    const int left = shown;
    shown = now;
    if (tabs == PageControl1) {
        // Leaving the record page disposes of the customer register opened for it. deleteLater
        // waits for the event loop, so the form is not destroyed in the middle of its own
        // handling.
        if (left == kRecordPage && customerForm_)
            customerForm_->deleteLater();
        PageControl1Change();
    } else {
        ts3_PageControl2Change();
    }
}

void TCompanyForm::PageControl1Change()
{
    // The commission grid is edited only while "Pradiniai duomenys" is shown.
    if (auto* board = qobject_cast<QTableWidget*>(Control(cpFA, QStringLiteral("ts309_esgBoard")))) {
        const bool editable = PageControl1->currentIndex() == kSettingsPage;
        board->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
        if (!editable) {
            // The selection and the focus are dropped too, so no cell stays active in a table that
            // can no longer be edited.
            board->clearSelection();
            board->clearFocus();
        }
    }
    try {
        // The record page has no values to load into this form; it opens the customer register and
        // returns when that is finished.
        if (PageControl1->currentIndex() == kRecordPage)
            waitForCustomerRegister();
        else
            SetData();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void TCompanyForm::ts3_PageControl2Change()
{
    // Sub-pages are loaded only while their outer tab is shown, since otherwise ActivePage would
    // name a different page.
    if (PageControl1->currentIndex() != kSettingsPage)
        return;
    try {
        SetData();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

// Opens the customer register and stays in a nested event loop until it ends. Both windows keep
// working meanwhile, so this form's pages and buttons are disabled for the time, and
// FormCloseQuery refuses to close it while waitLoop_ is set.
void TCompanyForm::waitForCustomerRegister()
{
    const TDialogRegistration* registration = RegisteredDialog(QStringLiteral("TCustomerForm"));
    const TActionEntry* action = FindMainAction(QStringLiteral("Customers"));
    if (!registration || !action)
        return;
    customerForm_ = registration->create(parentWidget(), *action);
    if (!customerForm_)
        return;
    customerForm_->setProperty("vxDialogClass", QStringLiteral("TCustomerForm"));
    // A random 16-bit tag marks this register window. Its messages carry the tag in the low half
    // of LParam, so endCustomerWait can pass over those of other windows.
    customerTag_ = uint16_t(QUuid::createUuid().data1 & 0xFFFF);
    vx::setControlTag(customerForm_, customerTag_);
    customerForm_->show();
    customerForm_->raise();
    customerForm_->activateWindow();

    PageControl1->setEnabled(false);
    if (NavPanel)
        NavPanel->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The register reports its end by a message (saved, cancelled or closed); its
    // destruction or the program's end also end the wait.
    QEventLoop loop;
    // Set before exec, so that a message handled inside the loop can find it and quit it, and
    // cleared right after, because the loop lives on this function's stack.
    waitLoop_ = &loop;
    connect(customerForm_, &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    loop.exec();
    waitLoop_ = nullptr;
    QApplication::restoreOverrideCursor();
    PageControl1->setEnabled(true);
    if (NavPanel)
        NavPanel->setEnabled(true);
}

void TCompanyForm::endCustomerWait(std::intptr_t lParam)
{
    if (waitLoop_ && uint16_t(lParam & 0xFFFF) == customerTag_)
        waitLoop_->quit();
}

void TCompanyForm::sbAcctClick(QLineEdit* aEdit)
{
    // Only this edit takes the chart's answer (WM_DBPICKED).
    activeAcctEdit_ = aEdit;
    vx::AskChartForAccount(parentWidget(), aEdit->text());
}

void TCompanyForm::accountPicked(std::intptr_t position)
{
    TVexaBtrieve* accounts = Btr(dbACCT);
    // An answer that nobody here asked for, or one without a position, is ignored.
    if (!activeAcctEdit_ || position == 0 || !accounts)
        return;
    const Field* field = nullptr;
    // The edit must belong to the active page. If the user has moved to another page since asking,
    // no field is found and the answer is dropped.
    for (const Bound& b : bound_[ActivePage()])
        if (b.control == activeAcctEdit_.data())
            field = b.field;
    if (!field || !accounts->GetDirect(int32_t(position)))
        return;
    account_record_type account{};
    std::memcpy(&account, accounts->Data(), std::min<size_t>(sizeof account, accounts->RecSize()));
    // The field decides by type and group which accounts it takes; one that does not fit leaves
    // the edit unchanged.
    if (!accountFits(*field, account.AccType, account.Group))
        return;
    activeAcctEdit_->setText(account.Code.text());
    activeAcctEdit_->setModified(true);
    Changed();
}

void TCompanyForm::ts302_sbPathClick()
{
    auto* path = qobject_cast<QLineEdit*>(Control(cpMP, QStringLiteral("ts302_elPath")));
    auto* bank = qobject_cast<QComboBox*>(Control(cpMP, QStringLiteral("ts302_cbBank")));
    if (!path || !bank)
        return;
    // The file name keeps its place; only its folder is chosen.
    const QString current = path->text();
    // Either kind of slash may separate the folder. For C:/bank/out.txt the cut is at 7, the
    // folder C:/bank, the file out.txt and the separator a slash. Text without a separator is
    // taken as a file name with an empty folder.
    const qsizetype cut = std::max(current.lastIndexOf(u'/'), current.lastIndexOf(u'\\'));
    const QString folder = cut >= 0 ? current.left(cut) : QString();
    const QString file = cut >= 0 ? current.mid(cut + 1) : current;
    const QChar separator = cut >= 0 ? current[cut] : QChar(u'/');
    QWidget* page = ts3_PageControl2->currentWidget();
    // The page is disabled while the folder dialog is open, so its values cannot change
    // underneath.
    page->setEnabled(false);
    const QString chosen =
        SelectFolder(QStringLiteral("e-") + bank->currentText() + QStringLiteral(" katalogas"), folder + separator);
    page->setEnabled(true);
    path->setFocus();
    // An empty answer or the same folder leaves the path and the pending state alone.
    if (chosen.isEmpty() || chosen == folder)
        return;
    path->setText(vx::withTrailingSeparator(chosen) + file);
    path->setModified(true);
    Changed();
}

void TCompanyForm::CreateForm()
{
    TLookupForm::CreateForm();
    OpenBtrs({dbCUST, dbACCT, dbGLJL, dbTRAN, dbPDHD, dbWEXT, dbWDED});
    // The page is shown again now that the files are open, since fillLists reads the tax codes
    // from the deduction file.
    SetData();
}

bool TCompanyForm::event(QEvent* e)
{
    const int type = int(e->type());
    if (type == WM_DBCHANGED || type == WM_DBCANCELED || type == WM_DBCLOSED || type == WM_DBPICKED) {
        const auto* m = static_cast<TWindowMessage*>(e);
        // The low byte of WParam names the file the message is about. Picks matter only for
        // accounts. A cancel or close for any file, or a change in the customer file, may end the
        // wait, subject to the tag. These four messages do not reach the base class.
        const int file = int(m->WParam & 0xFF);
        try {
            if (type == WM_DBPICKED) {
                if (file == dbACCT)
                    accountPicked(m->LParam);
            } else if (type != WM_DBCHANGED || file == dbCUST) {
                endCustomerWait(m->LParam);
            } else if (file == kSettingsFile || file == dbWDED) {
                // The lists follow the currencies and the tax codes saved elsewhere.
                fillLists(ActivePage());
            }
        } catch (const std::exception& failure) {
            // Caught here because Qt does not support exceptions leaving an event handler.
            ShowException(failure);
        }
        return true;
    }
    return TLookupForm::event(e);
}

namespace {

// The comma expression always gives true; the constant exists so that the registration runs when
// the program's static objects are set up.
[[maybe_unused]] const bool companyFormRegistered = (RegisterDialog(QStringLiteral("TCompanyForm"),
                                        {[](QWidget* owner, const TActionEntry& action) -> QWidget* {
                                             // Both actions open the same form; this name makes it
                                             // start on the payroll sub-page.
                                             return new TCompanyForm(owner, action.name == QLatin1String("PayRollDefaultData"));
                                         },
                                         true}),
                         true);

}  // namespace
