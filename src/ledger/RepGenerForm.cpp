/*
 * Lets the user browse, add, copy, edit and delete report forms, where a form is one header record
 * and an ordered list of lines. Work goes on at two levels: the form's own edit mode, and inside
 * it the editing of one selected line, so the same Edit, Save, Cancel and Delete commands act on
 * the line or on the form depending on ldMode and lineEditing_. Line changes go into LineList in
 * memory, from which both preview lists are rebuilt, and reach the file in the form's save
 * transaction. While code fills controls it lowers sFlag, so that the change handlers do not take
 * this for the user's typing. Rows of lbLines are LineList indexes shifted by the four header
 * rows.
 */
#include "ledger/RepGenerForm.h"

#include "data/Acct_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "ledger/Accounts.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerReportForm.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/NumInput.h"
#include "shell/RecordBrowser.h"
#include "shell/Report.h"
#include "shell/SaveRefusal.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// The initialiser runs during static initialisation, so the class is registered under its name
// without a call from this file's other code; the constant itself only carries the result.
const bool repGeneratorFormRegistered = registerDialogClass<TRepGeneratorForm>(QStringLiteral("TRepGeneratorForm"));


// The positions matter, not just the texts: printItemOf, printOptionOf and the allowed table in
// applyPrintItems count on items 0 to 2 being yes, no and non-zero, and on 3 to 6 being columns 1
// to 4.
const QStringList kPrintItems{QStringLiteral("Taip"), QStringLiteral("Ne"), QStringLiteral("<>0"), QStringLiteral("1"),
                              QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
// Same contract as above with alignItemOf and alignOptionOf: 0 is left, 1 centred, 2 right.
const QStringList kAlignItems{QStringLiteral("Kairėje"), QStringLiteral("Centre"), QStringLiteral("Dešinėje")};

// Qt gives -1 when no button of the group is checked; the callers rely on that to tell "no choice"
// from item 0.
int itemIndex(const QButtonGroup* g) { return g->checkedId(); }

// -1 leaves no item chosen.
void setItemIndex(QButtonGroup* g, int aIndex)
{
    if (QAbstractButton* b = g->button(aIndex)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the loop and put back afterwards. Without this an undefined stored value would leave the
    // previous line's choice showing.
    g->setExclusive(false);
    for (QAbstractButton* b : g->buttons())
        b->setChecked(false);
    g->setExclusive(true);
}

// Relies on pro1 to pro4 being consecutive: pro3 gives 3 + 2 = 5, the item with the text "3". A
// value outside the cases, such as an alignment option, shows as item 0.
int printItemOf(uint8_t aOption)
{
    switch (aOption) {
    case proNO: return 1;
    case proNON_ZERO: return 2;
    case pro1:
    case pro2:
    case pro3:
    case pro4: return 3 + (aOption - pro1);
    default: return 0;
    }
}

// The inverse of printItemOf: item 5 gives pro1 + 2 = pro3. No choice (-1) falls to the default
// and is stored as proYES.
uint8_t printOptionOf(int aItem)
{
    switch (aItem) {
    case 1: return proNO;
    case 2: return proNON_ZERO;
    case 3:
    case 4:
    case 5:
    case 6: return uint8_t(pro1 + (aItem - 3));
    default: return proYES;
    }
}

// Options other than right and centred show as left. A text or repeat line stored with proYES
// therefore appears as left, and becomes proFLUSH_LEFT once it is saved from its page.
int alignItemOf(uint8_t aOption) { return aOption == proFLUSH_RIGHT ? 2 : aOption == proCENTERED ? 1 : 0; }

uint8_t alignOptionOf(int aItem)
{
    switch (aItem) {
    case 0: return proFLUSH_LEFT;
    case 1: return proCENTERED;
    case 2: return proFLUSH_RIGHT;
    default: return proYES;
    }
}

// Selects the tab for a line's type. An unknown type lands on the empty page, which readPage
// writes back as ltEMPTY.
int pageOf(uint8_t aType)
{
    switch (aType) {
    case ltVARIABLE: return TRepGeneratorForm::pgVARIABLE;
    case ltNEW_PAGE: return TRepGeneratorForm::pgNEW_PAGE;
    case ltACCOUNT: return TRepGeneratorForm::pgACCOUNT;
    case ltFORMULA: return TRepGeneratorForm::pgFORMULA;
    case ltREPEAT: return TRepGeneratorForm::pgREPEAT;
    case ltULINE: return TRepGeneratorForm::pgULINE;
    case ltDESCRIPTION: return TRepGeneratorForm::pgDESCRIPTION;
    default: return TRepGeneratorForm::pgEMPTY;
    }
}

// A stored one-byte character (8-bit text through aDecode), 0 for none.
QString charText(char aChar, QString (*aDecode)(const QByteArray&))
{
    return aChar == 0 ? QString() : aDecode(QByteArray(1, aChar));
}

// Takes the first character alone and keeps the first byte of its encoding; an empty text, or one
// the encoder turns into nothing, gives 0, the stored form of "none". The variable actions go
// through String2Kbl and the repeat and underline symbols through String2Ansi, matching the
// decoders in fillPage.
char firstChar(const QString& aText, QByteArray (*aEncode)(const QString&))
{
    const QByteArray bytes = aText.isEmpty() ? QByteArray() : aEncode(aText.left(1));
    return bytes.isEmpty() ? char(0) : bytes.at(0);
}

// The number a count edit holds, 0 when it holds none.
int numberOr0(const QLineEdit* e, int aMost)
{
    // A number over the limit is not clipped but counts as none: with aMost 999, "999" gives 999
    // and "1000" gives 0.
    bool ok = false;
    const int n = e->text().trimmed().toInt(&ok);
    return ok && n >= 0 && n <= aMost ? n : 0;
}

QLineEdit* lineEdit(QWidget* aParent, const QString& aName, int aLength)
{
    auto* e = new QLineEdit(aParent);
    e->setObjectName(aName);
    e->setMaxLength(aLength);
    return e;
}

TNumInp* reportNumberEdit(QWidget* aParent, const QString& aName, int aMin, int aMax)
{
    auto* e = new TNumInp(aParent);
    e->setObjectName(aName);
    e->setDatatype(dtInteger);
    e->setDecimals(0);
    e->setMin(aMin);
    e->setMax(aMax);
    return e;
}

}  // namespace

// cLine2Report and cReport2Line are bound to the maps inside preview_, which BuildReportPreview
// refills in place, so the click handlers read the current maps without any reassignment.
TRepGeneratorForm::TRepGeneratorForm(QWidget* aOwner)
    : TLookupForm(aOwner, QStringLiteral("RepGeneratorForm"),
                  {bbiFIRST, bbiPREV, bbiADD, bbiCOPY, bbiUP, bbiEDIT, bbiDOWN, bbiSAVE, bbiDELETE, bbiNEXT, bbiLAST,
                   bbiCANCEL}),
      cLine2Report(preview_.Line2Report), cReport2Line(preview_.Report2Line)
{
    setWindowTitle(QStringLiteral("Ataskaitų formų generatorius"));
    buildControls();
    ControlsBuilt();
    const auto hint = [this](TsbName b, const QString& text) {
        if (QToolButton* button = Button(b))
            button->setToolTip(text);
    };
    hint(bbiUP, QStringLiteral("Įterpti eilutę prieš"));
    hint(bbiDOWN, QStringLiteral("Įterpti eilutę po"));
    hint(bbiSAVE, QStringLiteral("Išsaugoti"));
    hint(bbiCANCEL, QStringLiteral("Grįžti"));
    if (QToolButton* up = Button(bbiUP))
        connect(up, &QToolButton::clicked, this, [this] { LineUp(); });
    if (QToolButton* down = Button(bbiDOWN))
        connect(down, &QToolButton::clicked, this, [this] { LineDown(); });
    // Posted, not sent: the event is delivered from the event loop, after the constructor has
    // finished. Qt owns and deletes the event object.
    QCoreApplication::postEvent(this, new TWindowMessage(WM_AFTERCREATE, 0, 0));
}

TRepGeneratorForm::~TRepGeneratorForm() = default;

// ---- Controls ----------------------------------------------------------------------

void TRepGeneratorForm::buildControls()
{
    resize(900, 640);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 48);
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    outer->addWidget(box);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(buildHeaderBox(box));

    gbReport = new QGroupBox(QStringLiteral("Ataskaita"), box);
    gbReport->setObjectName(QStringLiteral("gbReport"));
    auto* reportLayout = new QVBoxLayout(gbReport);
    Splitter1 = new QSplitter(Qt::Horizontal, gbReport);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    lbLines = new QListWidget(Splitter1);
    lbLines->setObjectName(QStringLiteral("lbLines"));
    lbReport = new QListWidget(Splitter1);
    lbReport->setObjectName(QStringLiteral("lbReport"));
    for (QListWidget* list : {lbLines, lbReport}) {
        list->setFont(fixed);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setSizes({560, 320});
    reportLayout->addWidget(Splitter1);
    v->addWidget(gbReport, 1);
    v->addWidget(buildPages(box));

    // currentRowChanged also fires when code moves the row or clears a list. The two handlers set
    // each other's list, so such changes are made under a QSignalBlocker; otherwise one click
    // would bounce between the lists.
    connect(lbLines, &QListWidget::currentRowChanged, this, [this] { lbLinesClick(); });
    connect(lbReport, &QListWidget::currentRowChanged, this, [this] { lbReportClick(); });
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { StoreSplitterPlace(Splitter1); });
    connect(pgLine, &QTabWidget::currentChanged, this, [this] { pgLineChange(); });
}

QWidget* TRepGeneratorForm::buildHeaderBox(QWidget* aParent)
{
    auto* header = new QGroupBox(aParent);
    header->setObjectName(QStringLiteral("gbHeader"));
    auto* grid = new QGridLayout(header);
    elFormCode = new TLookupEdit(header);
    elFormCode->setObjectName(QStringLiteral("elFormCode"));
    elFormCode->setMaxLength(10);
    elFormCode->setPlaceholderText(QStringLiteral("Formos trumpas pavadinimas (kodas)"));
    vx::setControlTag(elFormCode, vx::tagSearch);
    elFormCode->searchOnRight();
    elFormCode->RightButton()->setVisible(true);
    vx::upperCaseAsTyped(elFormCode);
    // textEdited fires for the user's typing and not for setText, so SetData can write the found
    // code into this edit without starting another search.
    connect(elFormCode, &QLineEdit::textEdited, this, [this] { eFormCodeChange(); });
    connect(elFormCode->RightButton(), &QAction::triggered, this, [this] { sbFormClick(); });
    grid->addWidget(elFormCode, 0, 0);
    sFormName = lineEdit(header, QStringLiteral("sFormName"), 53);
    grid->addWidget(sFormName, 0, 1, 1, 5);

    auto* radios = new QHBoxLayout;
    const auto headerGroup = [&](const QString& aName, const QString& aTitle, const QStringList& aItems) {
        auto* column = new QFormLayout;
        QButtonGroup* g = vx::addRadioGroup(header, column, aName, aTitle, aItems);
        radios->addLayout(column);
        // idClicked comes from a click and not from setChecked, so showing a record's choices does
        // not mark the form as changed.
        connect(g, &QButtonGroup::idClicked, this, [this] { rgHeaderClick(); });
        return g;
    };
    // The date group lists yes first, the next two groups list no first. Hence item 0 means 'T'
    // for the date but 'N' for the time and the account number, and shownHeader and SetData test
    // the date against 0 and the others against 1.
    rgPrintDate = headerGroup(QStringLiteral("rgPrintDate"), QStringLiteral("Spausdinti datą"),
                              {QStringLiteral("Taip"), QStringLiteral("Ne")});
    rgPrintTime = headerGroup(QStringLiteral("rgPrintTime"), QStringLiteral("Spausdinti laiką"),
                              {QStringLiteral("Ne"), QStringLiteral("Taip")});
    rgPrintAcctNo = headerGroup(QStringLiteral("rgPrintAcctNo"), QStringLiteral("Spausdinti sąskaitos nr."),
                                {QStringLiteral("Ne"), QStringLiteral("Taip")});
    grid->addLayout(radios, 1, 0, 1, 4);
    auto* numbers = new QFormLayout;
    eDescrWidth = reportNumberEdit(header, QStringLiteral("eDescrWidth"), 10, 53);
    eNCols = reportNumberEdit(header, QStringLiteral("eNCols"), 1, 4);
    eNPeriods = reportNumberEdit(header, QStringLiteral("eNPeriods"), 1, 2);
    numbers->addRow(QStringLiteral("Aprašymų plotis"), eDescrWidth);
    numbers->addRow(QStringLiteral("Stulpelių sk."), eNCols);
    numbers->addRow(QStringLiteral("Laikotarpių sk."), eNPeriods);
    grid->addLayout(numbers, 1, 4);
    connect(eNCols, &QLineEdit::textChanged, this, [this] { applyPrintItems(); });
    connect(eNPeriods, &QLineEdit::textChanged, this, [this] { applyPrintItems(); });
    return header;
}

QWidget* TRepGeneratorForm::buildPages(QWidget* aParent)
{
    pgLine = new QTabWidget(aParent);
    pgLine->setObjectName(QStringLiteral("pgLine"));
    const auto page = [this](const QString& aTitle) {
        auto* p = new QWidget(pgLine);
        pgLine->addTab(p, aTitle);
        return p;
    };
    const auto printGroup = [this](QWidget* aPage, QFormLayout* aFields, const QString& aName,
                                   const QStringList& aItems) {
        QButtonGroup* g = vx::addRadioGroup(aPage, aFields, aName, QStringLiteral("Spausdinti"), aItems);
        connect(g, &QButtonGroup::idClicked, this, [this] { rgPrintClick(); });
        return g;
    };
    // Edit number i serves ActionOnVars[i]: for i = 2 and the prefix "var_e" the label is C, the
    // object name var_eC and the stored byte ActionOnVars[2]. The length limit of 1 fits the
    // single byte kept for each variable.
    const auto actionEdits = [](QWidget* aPage, QFormLayout* aFields, const QString& aPrefix,
                                std::array<QLineEdit*, 6>& aEdits) {
        auto* box = new QGroupBox(QStringLiteral("Veiksmai su kintamaisiais"), aPage);
        auto* row = new QHBoxLayout(box);
        for (int i = 0; i < 6; ++i) {
            const QString letter(QChar(u'A' + i));
            row->addWidget(new QLabel(letter, box));
            aEdits[std::size_t(i)] = lineEdit(box, aPrefix + letter, 1);
            aEdits[std::size_t(i)]->setMaximumWidth(28);
            row->addWidget(aEdits[std::size_t(i)]);
        }
        aFields->addRow(box);
    };

    // The order of the page calls fixes the tab indexes, from 0 for this empty page to 7 for the
    // description page. The pg constants must match it, because pageOf, fillPage and readPage
    // choose the controls by tab index.
    page(QStringLiteral("Tuščia"));

    QWidget* p = page(QStringLiteral("Kintamasis"));
    auto* f = new QFormLayout(p);
    var_rgVariable = vx::addRadioGroup(p, f, QStringLiteral("var_rgVariable"), QStringLiteral("Kintamasis"),
                                       {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                                        QStringLiteral("E"), QStringLiteral("F")});
    connect(var_rgVariable, &QButtonGroup::idClicked, this, [this] { rgPrintClick(); });
    var_eDescr = lineEdit(p, QStringLiteral("var_eDescr"), 53);
    f->addRow(QStringLiteral("Aprašymas"), var_eDescr);
    var_rgPrint = printGroup(p, f, QStringLiteral("var_rgPrint"), kPrintItems);
    actionEdits(p, f, QStringLiteral("var_e"), var_eVars);

    p = page(QStringLiteral("Naujas psl."));
    f = new QFormLayout(p);
    new_ePage = reportNumberEdit(p, QStringLiteral("new_ePage"), 0, 999);
    f->addRow(QStringLiteral("Psl. Nr."), new_ePage);

    p = page(QStringLiteral("Sąskaita"));
    f = new QFormLayout(p);
    acc_elNo = new TLookupEdit(p);
    acc_elNo->setObjectName(QStringLiteral("acc_elNo"));
    acc_elNo->setMaxLength(10);
    acc_elNo->searchOnRight();
    acc_elNo->RightButton()->setVisible(true);
    vx::upperCaseAsTyped(acc_elNo);
    // textChanged, unlike textEdited, also reports setText, so a code picked from the chart in
    // event() goes through the same account search as a typed one. Filling the page from a line is
    // kept out by sFlag.
    connect(acc_elNo, &QLineEdit::textChanged, this, [this] { acc_eNoChange(); });
    connect(acc_elNo->RightButton(), &QAction::triggered, this, [this] { sbAcctClick(); });
    f->addRow(QStringLiteral("Sąskaita"), acc_elNo);
    acc_eDescr = lineEdit(p, QStringLiteral("acc_eDescr"), 53);
    acc_eDescr->setToolTip(QStringLiteral("Eilutės aprašymas"));
    f->addRow(QStringLiteral("Aprašymas"), acc_eDescr);
    acc_rgPrint = printGroup(p, f, QStringLiteral("acc_rgPrint"), kPrintItems);
    acc_rgPeriod = vx::addRadioGroup(p, f, QStringLiteral("acc_rgPeriod"), QStringLiteral("Laikotarpis"),
                                     {QStringLiteral("Nenurodyta"), QStringLiteral("Pradžios likutis"),
                                      QStringLiteral("Apyvarta"), QStringLiteral("Pabaigos likutis")});
    connect(acc_rgPeriod, &QButtonGroup::idClicked, this, [this] { rgPrintClick(); });
    actionEdits(p, f, QStringLiteral("acc_e"), acc_eVars);

    p = page(QStringLiteral("Išraiška"));
    f = new QFormLayout(p);
    for_eFormula = lineEdit(p, QStringLiteral("for_eFormula"), 68);
    f->addRow(QStringLiteral("Išraiška"), for_eFormula);
    for_eDescr = lineEdit(p, QStringLiteral("for_eDescr"), 53);
    f->addRow(QStringLiteral("Aprašymas"), for_eDescr);
    for_rgPrint = printGroup(p, f, QStringLiteral("for_rgPrint"), kPrintItems);
    for_rgFormat = vx::addRadioGroup(p, f, QStringLiteral("for_rgFormat"), QStringLiteral("Formatas"),
                                     {QStringLiteral("Pinigai"), QStringLiteral("%")});
    connect(for_rgFormat, &QButtonGroup::idClicked, this, [this] { rgPrintClick(); });
    actionEdits(p, f, QStringLiteral("for_e"), for_eVars);

    p = page(QStringLiteral("Kartoti"));
    f = new QFormLayout(p);
    rep_eSymb = lineEdit(p, QStringLiteral("rep_eSymb"), 1);
    f->addRow(QStringLiteral("Simbolis"), rep_eSymb);
    rep_eRepeat = reportNumberEdit(p, QStringLiteral("rep_eRepeat"), 0, 99);
    f->addRow(QStringLiteral("Pakartoti"), rep_eRepeat);
    rep_rgPrint = printGroup(p, f, QStringLiteral("rep_rgPrint"), kAlignItems);

    p = page(QStringLiteral("Pabraukti"));
    f = new QFormLayout(p);
    und_eSymb = lineEdit(p, QStringLiteral("und_eSymb"), 1);
    f->addRow(QStringLiteral("Simbolis"), und_eSymb);

    p = page(QStringLiteral("Aprašymas"));
    f = new QFormLayout(p);
    des_eDescr = lineEdit(p, QStringLiteral("des_eDescr"), 53);
    f->addRow(QStringLiteral("Aprašymas"), des_eDescr);
    des_rgPrint = printGroup(p, f, QStringLiteral("des_rgPrint"), kAlignItems);
    // The tabs are opened by LineEdit and closed again by LineCancel, so a line's type cannot be
    // switched outside line editing.
    pgLine->setEnabled(false);
    return pgLine;
}

// The search is recursive, so the action edits nested in their group boxes are found too. Labels
// and boxes are left out and keep their normal look when a page is locked.
QList<QWidget*> TRepGeneratorForm::pageControls() const
{
    QList<QWidget*> out;
    for (QWidget* w : pgLine->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QRadioButton*>(w))
            out << w;
    return out;
}

// Enabling here ignores the form's column and period counts, so applyPrintItems has to run after
// it to switch off the items the form cannot use.
void TRepGeneratorForm::setLinePageControls(bool aEnabled)
{
    for (QWidget* w : pageControls())
        w->setEnabled(aEnabled);
}

void TRepGeneratorForm::setHeaderControls(bool aEnabled)
{
    for (QWidget* w : {static_cast<QWidget*>(elFormCode), static_cast<QWidget*>(sFormName),
                       static_cast<QWidget*>(eDescrWidth), static_cast<QWidget*>(eNCols),
                       static_cast<QWidget*>(eNPeriods)})
        w->setEnabled(aEnabled);
    // A QButtonGroup is not a widget and has no enabled state of its own, so its buttons are
    // switched one by one.
    for (QButtonGroup* g : {rgPrintDate, rgPrintTime, rgPrintAcctNo})
        for (QAbstractButton* b : g->buttons())
            b->setEnabled(aEnabled);
}

// The print items the number of columns allows; the period only in one-period forms.
void TRepGeneratorForm::applyPrintItems()
{
    // Outside line editing the pages are locked, and going on would enable some of their buttons
    // again.
    if (!lineEditing_)
        return;
    bool ok = false;
    int n = eNCols->text().trimmed().toInt(&ok);
    if (!ok)
        n = 1;
    // One column allows yes, no and non-zero; several columns replace yes and non-zero by column
    // numbers. With n = 3 the enabled items are "Ne", "1", "2" and "3". An unreadable count was
    // taken as 1 above.
    const bool allowed[7] = {n == 1, true, n == 1, n >= 2, n >= 2, n >= 3, n >= 4};
    for (QButtonGroup* g : {var_rgPrint, acc_rgPrint, for_rgPrint})
        for (int i = 0; i < 7; ++i)
            g->button(i)->setEnabled(allowed[i]);
    // Anything but exactly "2" counts as one period. Disabling does not uncheck, so a period
    // already chosen stays checked and readPage still stores it.
    const bool onePeriod = eNPeriods->text().trimmed() != QLatin1String("2");
    for (QAbstractButton* b : acc_rgPeriod->buttons())
        b->setEnabled(onePeriod);
}

// ---- Opening, showing, reading -------------------------------------------------------

void TRepGeneratorForm::CreateForm()
{
    OpenBtrs({dbACCT, dbRPHD, dbRPLN});
    ldBtr = Btr(dbRPHD);
    if (!ldBtr)
        return;
    ldBtr->SetKeyNumber(keys::RPHD::Code);
    elFormCode->fBtr = ldBtr;
    acc_elNo->fBtr = Btr(dbACCT);
    Clear();
    SetMode(ldLOOKUP);
    // Without a first form the controls are filled from the record buffer as it stands; SetData
    // loads no lines when the code in it is empty.
    if (!FirstItem())
        SetData();
    SetMode(ldLOOKUP);
    RestoreSplitterPlace(Splitter1);
    SetStretched(strHORIZONTAL | strVERTICAL);
    elFormCode->setFocus();
    TLookupForm::CreateForm();
}

void TRepGeneratorForm::Clear()
{
    // The former value is put back rather than true, since Clear can be called by code that has
    // already lowered sFlag. The lines, both previews and both row maps are emptied together, so
    // no row is left pointing at a freed line.
    const bool events = sFlag;
    sFlag = false;
    TLookupForm::Clear();
    LineList.FreeAll();
    preview_.Lines.clear();
    preview_.Report.clear();
    preview_.Line2Report.FreeAll();
    preview_.Report2Line.FreeAll();
    lbLines->clear();
    lbReport->clear();
    sFlag = events;
}

// Builds the header from the record buffer overlaid with the controls. Header fields without a
// control thus survive a save, and a group without a choice or an unreadable number keeps the
// stored value: an empty width edit leaves DescrWidth as it was, and so does 300, which does not
// fit the byte.
report_header_record_type TRepGeneratorForm::shownHeader() const
{
    report_header_record_type h{};
    if (ldBtr)
        std::memcpy(&h, const_cast<TxBtrieve*>(ldBtr)->Data(), sizeof h);
    h.Code = String2Code(elFormCode->text().trimmed());
    h.Title.setText(sFormName->text());
    if (const int i = itemIndex(rgPrintDate); i >= 0)
        h.PrintDate = i == 0 ? 'T' : 'N';
    if (const int i = itemIndex(rgPrintTime); i >= 0)
        h.PrintTime = i == 1 ? 'T' : 'N';
    if (const int i = itemIndex(rgPrintAcctNo); i >= 0)
        h.PrintAcctNo = i == 1 ? 'T' : 'N';
    const auto number = [](const QLineEdit* e, uint8_t& aField) {
        bool ok = false;
        const int n = e->text().trimmed().toInt(&ok);
        if (ok && n >= 0 && n <= 255)
            aField = uint8_t(n);
    };
    number(eDescrWidth, h.DescrWidth);
    number(eNCols, h.NCols);
    number(eNPeriods, h.NPeriods);
    return h;
}

void TRepGeneratorForm::SetData()
{
    if (!ldBtr)
        return;
    // From here to the end the handlers that test sFlag ignore the filling of the controls.
    sFlag = false;
    const auto& h = *Cur<report_header_record_type>(dbRPHD);
    elFormCode->setText(h.Code.text());
    sFormName->setText(h.Title.text());
    setItemIndex(rgPrintDate, h.PrintDate == 'T' ? 0 : 1);
    setItemIndex(rgPrintTime, h.PrintTime == 'T' ? 1 : 0);
    setItemIndex(rgPrintAcctNo, h.PrintAcctNo == 'T' ? 1 : 0);
    // The stored numbers as they stand, also one outside an edit's range.
    eDescrWidth->setText(QString::number(h.DescrWidth));
    eNCols->setText(QString::number(h.NCols));
    eNPeriods->setText(QString::number(h.NPeriods));
    // The code under which the lines are stored. GetData compares with it to notice a new code,
    // and EditSaveInTransaction uses it to find the stored lines after the code in the header has
    // changed.
    oldCode = h.Code;
    LineList.FreeAll();
    if (!h.Code.isEmpty()) {
        vx::LoadReportLines(*Btr(dbRPLN), h.Code, LineList);
        // The preview takes its header from the controls through shownHeader, so it can be built
        // only after they are filled.
        BuildReportPreview();
    }
    // In the other modes the Edit button belongs to the selected line and is set by SetMode and
    // setLineButtons.
    if (QToolButton* edit = Button(bbiEDIT); edit && ldMode == ldLOOKUP) {
        edit->setEnabled(!h.Code.isEmpty());
        edit->setToolTip(ButtonHint(bbiEDIT));
    }
    sFlag = true;
}

// Checks the code and moves the controls into the record buffer; it throws before touching the
// buffer when the code is empty or taken. The focus goes to the code edit first, so after a
// refusal the user is already where the correction is needed.
void TRepGeneratorForm::GetData()
{
    ldError = 0;
    elFormCode->setFocus();
    const code_type code = String2Code(elFormCode->text().trimmed());
    if (code.isEmpty()) {
        ldError = 1087;
        throw EVexadorException(1087, QStringLiteral("Kodas"));
    }
    // An unchanged code is not searched for, as the form would find itself. For an added or copied
    // form oldCode is empty, so any code is checked: a copy saved under its source's code is
    // refused with 1094.
    if (std::memcmp(code.Chars, oldCode.Chars, sizeof code.Chars) != 0) {
        // The check reads into a scratch record, so the shown form's buffer stays as it is.
        report_header_record_type other{};
        TKeyBuff key{};
        std::memcpy(key, code.Chars, sizeof code.Chars);
        int32_t ref = 0;
        ldBtr->FindRecord(keys::RPHD::Code, key, ref, &other);
        if (ldBtr->IsamOK) {
            ldError = 1094;
            throw EVexadorException(1094, QStringLiteral("Kodas \"") + code.text() + QLatin1Char('"'), QString());
        }
        // The search moved the file's position away from the form being edited, which must be
        // current again before it is updated. A new form has no stored record to return to.
        if (ldMode == ldEDIT)
            RereadPosition();
    }
    // Built in a local record because shownHeader starts from the very buffer that is then
    // overwritten, and after the reread so that the shown values are the last ones written there.
    const report_header_record_type shown = shownHeader();
    std::memcpy(ldBtr->Data(), &shown, sizeof shown);
}

void TRepGeneratorForm::Size() { TLookupForm::Size(); }

// ---- Modes ---------------------------------------------------------------------------

void TRepGeneratorForm::SetMode(ld_mode_type aMode)
{
    TLookupForm::SetMode(aMode);
    if (aMode == ldLOOKUP) {
        const QSignalBlocker block(pgLine);
        pgLine->setCurrentIndex(pgEMPTY);
    }
    // Whatever the mode, the page controls start locked; LineEdit opens them afterwards.
    // LineCancel calls SetMode with the unchanged mode partly for this effect.
    setLinePageControls(false);
    const bool lineRow = aMode != ldLOOKUP && selectedRow() >= vx::kLineListHeaderRows;
    for (TsbName b : {bbiUP, bbiDOWN})
        if (QToolButton* button = Button(b))
            button->setEnabled(lineRow);
    if (aMode != ldLOOKUP)
        if (QToolButton* edit = Button(bbiEDIT))
            edit->setEnabled(lineRow);
}

// In lookup mode this starts editing the form; once the form is being edited, the same command
// opens the selected line. The row is remembered across the base call, and because selectRow
// blocks the list's signal, lbLinesClick is called by hand to bring the page and buttons into
// step.
void TRepGeneratorForm::EditStart()
{
    if (ldMode != ldLOOKUP) {
        LineEdit();
        return;
    }
    const int row = selectedRow();
    TLookupForm::EditStart();
    selectRow(row);
    lbLinesClick();
}

void TRepGeneratorForm::EditCancel()
{
    // The inner level is closed first: the first cancel drops the line's edits, and a further one
    // is needed to leave the form's edit mode.
    if (lineEditing_) {
        LineCancel();
        return;
    }
    const int row = selectedRow();
    TLookupForm::EditCancel();
    if (ldMode != ldLOOKUP)
        return;  // the user kept the changes
    selectRow(row);
    lbLinesClick();
    if (QToolButton* edit = Button(bbiEDIT)) {
        edit->setEnabled(ldDataRef != 0 && !Cur<report_header_record_type>(dbRPHD)->Code.isEmpty());
        edit->setToolTip(ButtonHint(bbiEDIT));
    }
    if (QToolButton* del = Button(bbiDELETE))
        del->setToolTip(ButtonHint(bbiDELETE));
    if (Cur<report_header_record_type>(dbRPHD)->Code.isEmpty()) {
        lbLines->clear();
        lbReport->clear();
    }
}

void TRepGeneratorForm::EditSave()
{
    if (lineEditing_) {
        LineSave();
        return;
    }
    {
        // The guard object lives just for this block, so it covers the base save and is gone
        // before SetData reads the form again.
        const vx::KeyChangeTolerated tolerated(*Btr(dbRPHD));
        TLookupForm::EditSave();
    }
    // Still in an edit mode means the save did not go through; reloading now would throw away the
    // unsaved lines in LineList.
    if (ldMode != ldLOOKUP)
        return;
    // The reload is needed for more than display: SaveReportLines inserts new lines with No 0 and
    // leaves the list as it was, while DeleteReportLines works by No. After reading back, the
    // lines in memory carry the numbers the file gave them.
    SetData();
    if (QToolButton* del = Button(bbiDELETE))
        del->setToolTip(ButtonHint(bbiDELETE));
}

void TRepGeneratorForm::EditSaveInTransaction()
{
    // oldCode still holds the former code here, as SetData runs after the save. With a form
    // renamed from AA to BB, the stored lines are looked up under AA and written under BB; an
    // empty oldCode makes every line an insert.
    vx::SaveReportLines(*Btr(dbRPLN), Cur<report_header_record_type>(dbRPHD)->Code, oldCode, LineList);
}

void TRepGeneratorForm::AddStart()
{
    TLookupForm::AddStart();
    if (ldMode != ldADD)
        return;
    sFlag = false;
    // Item 0 in the three groups means print the date, but neither the time nor the account
    // number.
    setItemIndex(rgPrintDate, 0);
    setItemIndex(rgPrintTime, 0);
    setItemIndex(rgPrintAcctNo, 0);
    eDescrWidth->setText(QStringLiteral("10"));
    eNCols->setText(QStringLiteral("1"));
    eNPeriods->setText(QStringLiteral("1"));
    oldCode.clear();
    sFlag = true;
    LineList.FreeAll();
    // Runs after the defaults are set, because the preview depends on the column and period counts
    // in the controls. With no lines the line list holds just its header rows, and ShowLinePage
    // then leaves the insert-after button on, so the first line can be added.
    BuildReportPreview();
    ShowLinePage(selectedRow(), false);
    elFormCode->setFocus();
}

void TRepGeneratorForm::DefaultCopyData()
{
    if (ldDataRef == 0)
        return;
    // Reads the source form again and lets SetData load its lines into LineList; from there on
    // they are turned into lines of a new form.
    ldBtr->GetDirect(ldDataRef);
    SetData();
    for (report_line_class_type* l : LineList) {
        // The number and code tie a line to the source form. Cleared, the line cannot stand for a
        // stored one and is inserted as new.
        l->Line.No = 0;
        l->Line.Code.clear();
    }
    oldCode.clear();  // nothing stored to compare: every line goes in under the new code
    // A copy counts as changed from the start, so it can be saved without editing a line.
    ChangesPending = true;
    if (QToolButton* save = Button(bbiSAVE))
        save->setEnabled(true);
    if (QToolButton* copy = Button(bbiCOPY))
        copy->setEnabled(false);
    ShowLinePage(selectedRow(), false);
}

void TRepGeneratorForm::Delete()
{
    // Outside lookup mode Delete removes the selected line from memory; the whole form can be
    // deleted from lookup mode only.
    if (ldMode != ldLOOKUP) {
        LineDelete();
        return;
    }
    TLookupForm::Delete();
}

// Relies on LineList holding the lines as SetData loaded them, which is so in lookup mode, the one
// mode from which Delete reaches the base deletion.
void TRepGeneratorForm::DeleteInTransaction() { vx::DeleteReportLines(*Btr(dbRPLN), LineList); }

// ---- Finding a form ------------------------------------------------------------------

void TRepGeneratorForm::eFormCodeChange()
{
    // In the edit modes this field is the form's own code being changed, so typing must not jump
    // to another form.
    if (ldMode != ldLOOKUP || !ldBtr)
        return;
    const QString typed = elFormCode->text();
    if (vx::findByCode(*ldBtr, keys::RPHD::Code, String2Kbl(typed.trimmed()))) {
        ldDataRef = ldBtr->Position();
        ldBtr->ldPosition = ldpMIDDLE;
        SetNavButtons();
        SetData();
    } else {
        // The search text is kept in typed and written back after Clear, so the user can go on
        // typing a code that has matched nothing so far.
        Clear();
        sFlag = false;
        elFormCode->setText(typed);
        sFlag = true;
        if (QToolButton* edit = Button(bbiEDIT))
            edit->setEnabled(false);
    }
}

void TRepGeneratorForm::sbFormClick()
{
    if (ldMode != ldLOOKUP || !ldBtr)
        return;
    const auto row = [](const void* aRecord, TLookupItem& item) {
        const auto& h = *static_cast<const report_header_record_type*>(aRecord);
        item.Caption = h.Code.text();
        item.SubItems = {h.Title.text()};
    };
    // The list stands in the report's place.
    formList_.Start(vx::inPlaceOf(gbReport), "LookupForm",
                    vx::cardBrowseRequest(*this, keys::RPHD::Code, elFormCode->text().trimmed(),
                                          {{QStringLiteral("Vardas"), QStringLiteral("Pavadinimas")}, {90, 400}, row}));
}

// ---- The lists -----------------------------------------------------------------------

int TRepGeneratorForm::selectedRow() const { return lbLines->currentRow(); }

// Moves the selection without running lbLinesClick; the caller then decides what the page shows. A
// row past the end, such as one remembered before the list got shorter, becomes no selection.
void TRepGeneratorForm::selectRow(int aRow)
{
    const QSignalBlocker block(lbLines);
    lbLines->setCurrentRow(aRow < lbLines->count() ? aRow : -1);
    if (aRow < 0 || aRow >= lbLines->count())
        lbLines->clearSelection();
}

// Row 4 is LineList index 0 and row 6 is index 2; rows 0 to 3 and no selection (-1) give null. The
// pointer leads into the list itself, so writing through it changes the line, and it ends with the
// deletion or reload of that line.
report_line_record_type* TRepGeneratorForm::selectedLine()
{
    const int i = selectedRow() - vx::kLineListHeaderRows;
    return i >= 0 && i < LineList.Count() ? &LineList.At(i)->Line : nullptr;
}

bool TRepGeneratorForm::CheckPrintOption(const report_line_record_type& aLine) const
{
    return vx::CheckPrintOption(shownHeader(), aLine);
}

// Uses the header as shown, so unsaved changes count. Clearing the lists drops the selection, and
// the blockers keep that from reaching the click handlers; a caller that wants to keep the row
// must remember it and select it again.
void TRepGeneratorForm::BuildReportPreview()
{
    vx::BuildReportPreview(shownHeader(), LineList, vx::currentPreviewContext(), preview_);
    const QSignalBlocker blockLines(lbLines);
    const QSignalBlocker blockReport(lbReport);
    lbLines->clear();
    lbLines->addItems(preview_.Lines);
    lbReport->clear();
    lbReport->addItems(preview_.Report);
}

void TRepGeneratorForm::lbLinesClick()
{
    const int row = selectedRow();
    {
        const QSignalBlocker block(lbReport);
        // Gives -1 for a row with no counterpart on the page as well as for no row at all, and the
        // report list then shows no selection.
        const int at = cLine2Report.IndexAt(row);
        lbReport->setCurrentRow(at);
        if (at < 0)
            lbReport->clearSelection();
    }
    ShowLinePage(row, true);
}

void TRepGeneratorForm::lbReportClick()
{
    const int line = cReport2Line.IndexAt(lbReport->currentRow());
    if (line >= 0) {
        selectRow(line);
        ShowLinePage(line, true);
        return;
    }
    // A row of the page that comes from no line. The line list loses its selection too, so line
    // commands have no target, and passing false shows the empty page.
    const int row = selectedRow();
    selectRow(-1);
    ShowLinePage(row, false);
}

void TRepGeneratorForm::setLineButtons(bool aLineRow)
{
    const auto set = [this](TsbName b, bool aOn, const QString& aHint = {}) {
        // An empty hint leaves the tool tip alone, which is how the two insert buttons keep the
        // texts set in the constructor. Insert-after is also on for an empty list, where no line
        // can be selected and LineDown puts the first one at index 0.
        if (QToolButton* button = Button(b)) {
            button->setEnabled(aOn);
            if (!aHint.isEmpty())
                button->setToolTip(aHint);
        }
    };
    set(bbiUP, aLineRow);
    set(bbiDOWN, aLineRow || LineList.Count() == 0);
    set(bbiEDIT, aLineRow, aLineRow ? QStringLiteral("Redaguoti eilutę") : ButtonHint(bbiEDIT));
    set(bbiDELETE, aLineRow, aLineRow ? QStringLiteral("Ištrinti eilutę") : ButtonHint(bbiDELETE));
}

// Shows the page that fits a line, or the empty page for a header row, no row or aSelected false.
// In lookup mode it does nothing, because there the buttons act on the form.
void TRepGeneratorForm::ShowLinePage(int aRow, bool aSelected)
{
    if (ldMode == ldLOOKUP)
        return;
    const int i = aRow - vx::kLineListHeaderRows;
    const bool lineRow = aSelected && i >= 0 && i < LineList.Count();
    sFlag = false;
    {
        // Blocked so that pgLineChange does not fill the page as well; it is filled once, just
        // below.
        const QSignalBlocker block(pgLine);
        pgLine->setCurrentIndex(lineRow ? pageOf(LineList.At(i)->Line.LType) : pgEMPTY);
    }
    if (lineRow)
        fillPage(LineList.At(i)->Line);
    setLineButtons(lineRow);
    sFlag = true;
}

// ---- One line ------------------------------------------------------------------------

void TRepGeneratorForm::pgLineChange()
{
    // Reached when the user picks another tab while editing a line. The new page is filled from
    // the line in LineList, not from the controls of the page just left, so text typed there is
    // not carried over.
    if (pgLine->currentIndex() == pgEMPTY)
        return;
    if (const report_line_record_type* line = selectedLine()) {
        const bool events = sFlag;
        sFlag = false;
        fillPage(*line);
        sFlag = events;
    }
}

// The active page's controls from the line, its fields read as the page's kind.
void TRepGeneratorForm::fillPage(const report_line_record_type& aLine)
{
    const auto vars = [&](std::array<QLineEdit*, 6>& aEdits) {
        for (int v = 0; v < 6; ++v)
            aEdits[std::size_t(v)]->setText(charText(aLine.ActionOnVars[v], Kbl2String));
    };
    switch (pgLine->currentIndex()) {
    case pgVARIABLE:
        // A stored name beyond varF leaves the group without a choice instead of showing a wrong
        // letter.
        setItemIndex(var_rgVariable, aLine.vName <= varF ? aLine.vName : -1);
        var_eDescr->setText(aLine.vDescr.text());
        setItemIndex(var_rgPrint, printItemOf(aLine.PrintOption));
        vars(var_eVars);
        break;
    case pgACCOUNT:
        // sFlag is down when this runs, so acc_eNoChange does not search. The stored code is taken
        // as known, and Save is held back only after the user enters a code that is not found.
        acc_elNo->setText(aLine.aNo.text());
        acc_elNo->setPalette(QPalette());
        accountKnown_ = true;
        acc_eDescr->setText(aLine.aDescr.text());
        setItemIndex(acc_rgPrint, printItemOf(aLine.PrintOption));
        setItemIndex(acc_rgPeriod, aLine.Period <= ppoENDING ? aLine.Period : -1);
        vars(acc_eVars);
        break;
    case pgFORMULA:
        for_eFormula->setText(aLine.FormulaStr.text());
        for_eDescr->setText(aLine.rDescr.text());
        setItemIndex(for_rgPrint, printItemOf(aLine.PrintOption));
        setItemIndex(for_rgFormat, aLine.Period == ppoMONEY ? 0 : aLine.Period == ppoPC ? 1 : -1);
        vars(for_eVars);
        break;
    case pgREPEAT:
        rep_eSymb->setText(charText(aLine.rChar, Ansi2String));
        rep_eRepeat->setText(QString::number(aLine.rCount));
        setItemIndex(rep_rgPrint, alignItemOf(aLine.PrintOption));
        break;
    case pgULINE: und_eSymb->setText(charText(aLine.lChar, Ansi2String)); break;
    case pgDESCRIPTION:
        des_eDescr->setText(aLine.Descr.text());
        setItemIndex(des_rgPrint, alignItemOf(aLine.PrintOption));
        break;
    case pgNEW_PAGE: new_ePage->setText(QString::number(aLine.PageNo)); break;
    default: break;
    }
}

// The line as the active page gives it, on a zeroed record; an account line left without a
// period choice keeps the period it had.
void TRepGeneratorForm::readPage(report_line_record_type& aLine) const
{
    // Copied before the record is zeroed, because the old period is still needed for an account
    // line.
    const report_line_record_type old = aLine;
    // Zeroing removes what the former kind of line left in fields the new kind does not set. It
    // also clears No, so SaveReportLines does not match the line with its stored version: that one
    // is deleted and this one inserted.
    std::memset(&aLine, 0, sizeof aLine);
    const auto vars = [&](const std::array<QLineEdit*, 6>& aEdits) {
        for (int v = 0; v < 6; ++v)
            aLine.ActionOnVars[v] = firstChar(aEdits[std::size_t(v)]->text(), String2Kbl);
    };
    switch (pgLine->currentIndex()) {
    case pgEMPTY: aLine.LType = ltEMPTY; break;
    case pgVARIABLE:
        aLine.LType = ltVARIABLE;
        // No choice gives -1, which would become 255 in the byte; the lower bound turns it into 0,
        // the first item.
        aLine.vName = uint8_t(std::max(0, itemIndex(var_rgVariable)));
        aLine.vDescr.setText(var_eDescr->text());
        aLine.PrintOption = printOptionOf(itemIndex(var_rgPrint));
        vars(var_eVars);
        break;
    case pgNEW_PAGE:
        aLine.LType = ltNEW_PAGE;
        aLine.PageNo = uint16_t(numberOr0(new_ePage, 999));
        break;
    case pgACCOUNT:
        aLine.LType = ltACCOUNT;
        aLine.aNo = String2Code(acc_elNo->text().trimmed());
        aLine.aDescr.setText(acc_eDescr->text());
        aLine.PrintOption = printOptionOf(itemIndex(acc_rgPrint));
        if (const int period = itemIndex(acc_rgPeriod); period >= 0)
            aLine.Period = uint8_t(period);
        else if (old.LType == ltACCOUNT)
            aLine.Period = old.Period;
        vars(acc_eVars);
        break;
    case pgFORMULA:
        aLine.LType = ltFORMULA;
        aLine.FormulaStr.setText(for_eFormula->text().left(int(formula_string_type::MaxLength)));
        aLine.rDescr.setText(for_eDescr->text());
        aLine.PrintOption = printOptionOf(itemIndex(for_rgPrint));
        if (itemIndex(for_rgFormat) == 0)
            aLine.Period = ppoMONEY;
        else if (itemIndex(for_rgFormat) == 1)
            aLine.Period = ppoPC;
        vars(for_eVars);
        break;
    case pgREPEAT:
        aLine.LType = ltREPEAT;
        aLine.rChar = firstChar(rep_eSymb->text(), String2Ansi);
        aLine.rCount = uint8_t(numberOr0(rep_eRepeat, 99));
        aLine.PrintOption = alignOptionOf(itemIndex(rep_rgPrint));
        break;
    case pgULINE:
        aLine.LType = ltULINE;
        aLine.lChar = firstChar(und_eSymb->text(), String2Ansi);
        break;
    case pgDESCRIPTION:
        aLine.LType = ltDESCRIPTION;
        aLine.Descr.setText(des_eDescr->text());
        aLine.PrintOption = alignOptionOf(itemIndex(des_rgPrint));
        break;
    default: break;
    }
}

void TRepGeneratorForm::LineEdit()
{
    // Kept for LineCancel: typing in a line marks the whole form as changed, and cancelling must
    // return to the state before the line was opened.
    oPending = ChangesPending;
    const int row = selectedRow();
    report_line_record_type* line = selectedLine();
    if (!line) {
        ShowLinePage(row, true);
        return;
    }
    // The order counts: applyPrintItems does nothing until this flag is set, and it must follow
    // setLinePageControls(true), which enables every item.
    lineEditing_ = true;
    setHeaderControls(false);
    setLinePageControls(true);
    applyPrintItems();
    // LineSave writes into whichever line is selected at that moment, so the selection must not
    // move while the page is being edited.
    lbLines->setEnabled(false);
    lbReport->setEnabled(false);
    const QColor highlight = palette().color(QPalette::Highlight);
    for (int t = 0; t < pgLine->count(); ++t)
        pgLine->tabBar()->setTabTextColor(t, highlight);
    if (QToolButton* save = Button(bbiSAVE)) {
        save->setToolTip(QStringLiteral("Išsaugoti eilutę"));
        save->setEnabled(false);
    }
    if (QToolButton* cancel = Button(bbiCANCEL))
        cancel->setEnabled(true);
    pgLine->setEnabled(true);
    ShowLinePage(row, true);
    // Comes after ShowLinePage, which has just enabled these buttons for the selected line.
    // Inserting or deleting now would shift the line being edited.
    for (TsbName b : {bbiUP, bbiDOWN, bbiEDIT, bbiDELETE})
        if (QToolButton* button = Button(b))
            button->setEnabled(false);
    if (pgLine->currentIndex() == pgACCOUNT)
        acc_elNo->setFocus();
}

void TRepGeneratorForm::LineSave()
{
    report_line_record_type* line = selectedLine();
    if (!line)
        return;
    const int row = selectedRow();
    const int scrolled = lbLines->verticalScrollBar()->value();
    // The page is read before LineCancel, which refills it from the line; the other way round the
    // edits would be lost. ChangesPending is set after LineCancel for a similar reason, as that
    // call restores the earlier value.
    readPage(*line);
    LineCancel();
    ChangesPending = true;
    if (QToolButton* save = Button(bbiSAVE))
        save->setEnabled(true);
    BuildReportPreview();
    selectRow(row);
    lbLinesClick();
    // The rebuild refills the list and loses its scroll position, so the value taken at the start
    // is put back last.
    lbLines->verticalScrollBar()->setValue(scrolled);
}

// Ends line editing for both cancel and save. On cancel the line in LineList was never written to,
// so ShowLinePage brings the old values back from it.
void TRepGeneratorForm::LineCancel()
{
    lineEditing_ = false;
    lbLines->setEnabled(true);
    lbReport->setEnabled(true);
    for (int t = 0; t < pgLine->count(); ++t)
        pgLine->tabBar()->setTabTextColor(t, QColor());
    if (QToolButton* save = Button(bbiSAVE))
        save->setToolTip(ButtonHint(bbiSAVE));
    SetMode(ldMode);
    setHeaderControls(true);
    ShowLinePage(selectedRow(), true);
    // Set after SetMode and ShowLinePage, so the state from before the line was opened is what
    // remains and what the Save button follows.
    ChangesPending = oPending;
    if (QToolButton* save = Button(bbiSAVE))
        save->setEnabled(ChangesPending);
    if (QToolButton* del = Button(bbiDELETE))
        del->setEnabled(selectedLine() != nullptr);
    pgLine->setEnabled(false);
}

void TRepGeneratorForm::insertEmptyLine(int aIndex)
{
    // The new line is zero-initialised, so its No is 0 and it goes to the file as an insert. An
    // index equal to the count appends.
    LineList.AtInsert(aIndex, std::make_unique<report_line_class_type>());
    markChanged();
    BuildReportPreview();
    selectRow(vx::kLineListHeaderRows + aIndex);
    lbLinesClick();
}

void TRepGeneratorForm::LineUp()
{
    if (ldMode == ldLOOKUP || lineEditing_)
        return;
    const int i = selectedRow() - vx::kLineListHeaderRows;
    // The new line takes the selected line's index and pushes that one down; without a selected
    // line it goes to the front.
    insertEmptyLine(i >= 0 && i < LineList.Count() ? i : 0);
}

void TRepGeneratorForm::LineDown()
{
    if (ldMode == ldLOOKUP || lineEditing_)
        return;
    const int i = selectedRow() - vx::kLineListHeaderRows;
    // With row 5 selected, i is 1, so the new line gets index 2 and row 6 is selected. A header
    // row or no selection puts it at the front.
    insertEmptyLine(i >= 0 && i < LineList.Count() ? i + 1 : 0);
}

void TRepGeneratorForm::LineDelete()
{
    const int row = selectedRow();
    if (!selectedLine() || lineEditing_)
        return;
    LineList.AtFree(row - vx::kLineListHeaderRows);
    markChanged();
    BuildReportPreview();
    // The row number stays, so the selection passes to the following line, or to the last row when
    // the end was deleted. With three lines in rows 4 to 6, deleting row 6 leaves six rows and
    // selects row 5. Deleting the only line selects header row 3, which shows the empty page.
    selectRow(std::min(row, int(lbLines->count()) - 1));
    lbLinesClick();
}

// ---- Changes and the account ---------------------------------------------------------

void TRepGeneratorForm::markChanged()
{
    if (!sFlag)
        return;
    vx::markCardChanged(*this);
    // Must follow the marking, so that a Save button left enabled by it is switched off again when
    // the account is unknown.
    holdSaveForUnknownAccount();
}

void TRepGeneratorForm::AnyEditChanged(QObject* Sender)
{
    TLookupForm::AnyEditChanged(Sender);
    holdSaveForUnknownAccount();
}

// An account line with a code the chart does not hold cannot be saved.
void TRepGeneratorForm::holdSaveForUnknownAccount()
{
    if (lineEditing_ && pgLine->currentIndex() == pgACCOUNT && !accountKnown_)
        vx::disableSave(*this);
}

void TRepGeneratorForm::rgHeaderClick() { markChanged(); }

void TRepGeneratorForm::rgPrintClick() { markChanged(); }

void TRepGeneratorForm::acc_eNoChange()
{
    // Ignores the filling of the page by code and any change in lookup mode.
    if (!sFlag || ldMode == ldLOOKUP)
        return;
    const QString code = acc_elNo->text().trimmed();
    TVexaBtrieve* accounts = Btr(dbACCT);
    // An empty code, or an account file that is not open, counts as not found.
    const bool found = !code.isEmpty() && accounts && vx::findByCode(*accounts, keys::ACCT::Code, String2Kbl(code));
    // Stored before markChanged, which reads it to decide whether Save must be held back.
    accountKnown_ = found;
    markChanged();
    QPalette pal = acc_elNo->palette();
    if (found) {
        // The account's name replaces the line's description on each successful search, including
        // one the user had typed; it can be edited again afterwards. The name comes from the
        // record the search left in the file's buffer.
        acc_eDescr->setText(static_cast<const account_record_type*>(accounts->Data())->Name.text());
        pal = QPalette();
    } else {
        pal.setColor(QPalette::Base, vx::kErrorColour);
    }
    acc_elNo->setPalette(pal);
}

void TRepGeneratorForm::sbAcctClick()
{
    // Remembers which edit waits for the answer; the chosen account arrives later as a WM_DBPICKED
    // event.
    Active = acc_elNo;
    vx::AskChartForAccount(parentWidget(), acc_elNo->text());
}

bool TRepGeneratorForm::event(QEvent* e)
{
    if (int(e->type()) == WM_DBPICKED) {
        const auto& m = static_cast<const TWindowMessage&>(*e);
        TVexaBtrieve* accounts = Btr(dbACCT);
        // WParam names the file picked from and LParam is the record's reference, 0 for none. A
        // pick from another file, or one that nobody here asked for, changes nothing but is still
        // consumed.
        if (Active && m.WParam == dbACCT && m.LParam != 0 && accounts) {
            Active->setEnabled(false);
            // The code is written only if the record can still be read. setText then fires
            // textChanged, so acc_eNoChange checks the account, fills in the description and
            // clears the error colour.
            if (accounts->GetDirect(int32_t(m.LParam)))
                Active->setText(static_cast<const account_record_type*>(accounts->Data())->Code.text());
            Active->setEnabled(true);
        }
        return true;
    }
    return TLookupForm::event(e);
}
