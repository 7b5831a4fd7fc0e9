/*
 * Shows one fixed asset card with its depreciation lines and lets the user browse, add, copy,
 * edit, save and delete it. SetData copies the record buffer into the edits and the stored lines
 * into lnList. While editing, MoneyChange and DateChange recompute what depends on the changed
 * edit, colour it and decide whether Save is enabled. On saving, GetData checks the edits before
 * it writes them back to the buffer and builds newList, which EditSaveInTransaction then stores.
 * ldMode separates browsing from editing in nearly all of this, and showing_ is raised while code
 * fills the edits, so that the handlers do not take that for typing.
 */
#include "assets/FAss_Dlg.h"

#include "assets/FAssPlan.h"

#include "assets/FAssAct.h"
#include "assets/FAssCardLines.h"
#include "assets/FAssDepreciation.h"
#include "assets/FAssStoredRows.h"
#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Dedu_Dat.h"
#include "data/DocStatus.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Pers_Dat.h"
#include "data/lBtrErr.h"
#include "ledger/Accounts.h"
#include "ledger/CardRecords.h"
#include "shell/ButtonImages.h"
#include "shell/Calc.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/FieldColour.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "shell/Messages.h"
#include "shell/RecordBrowser.h"
#include "shell/MyDlgs.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

namespace {

// Dates are held here as whole numbers in the form yyyymmdd, so they compare in order with < and
// >. A value counts as a real date when it is above this one.
constexpr int32_t kEmptyDate = 18991230;  // what an empty date edit stores
constexpr int kCodeLength = 10;
constexpr int kNameLength = 53;
constexpr int kPersonCodeLength = 11;
const QColor kRed{0xFA, 0xE0, 0xE0};      // 14737658
const QColor kBoxColour{0xD8, 0xE8, 0xD8};  // 14215384
constexpr uint8_t kAreaRefused = 1;  // DbAccessState: the password was refused
const QString kLinkQuestion = QStringLiteral("Bus prarastas ryšys su Operacijų Registravimo Žurnalu");

// The variable is there so that the class is registered under its name during static
// initialisation, before any code asks for the dialog by that name.
const bool fixedAssetsFormRegistered =
    registerDialogClass<TFixedAssetsForm>(QStringLiteral("TFixedAssetsForm"), {.ShowAtOnce = true});

// Asked of the palette on each call instead of being kept, so a changed application palette is
// picked up at the next recolouring.
QColor normalColour() { return QApplication::palette().color(QPalette::Base); }

// The money of an edit; false when its text is no amount (an empty one is 0).
bool moneyOf(const QLineEdit* aEdit, int64_t& aAmount)
{
    int32_t errorPos = 0;
    // aAmount is assigned even when the text does not parse, so a caller has to test the result
    // before using it, as showPlan does when it puts 0 in place of a bad amount.
    aAmount = Str2Money(aEdit->text().trimmed(), errorPos);
    return errorPos == 0;
}

// The month is tested before DaysInMonthOf is called, so a damaged or empty date gives false
// without asking for the length of month 0 or 13. For example 20240229 is a month end, since
// February 2024 has 29 days, and 20240228 is not.
bool isMonthEnd(int32_t aDate)
{
    const int32_t year = aDate / 10000, month = aDate / 100 % 100;
    return month >= 1 && month <= 12 && aDate % 100 == DaysInMonthOf(month, year);
}

// The last day of the month aMonths after aDate's.
int32_t monthEndAfter(int32_t aDate, int aMonths)
{
    // Months are counted from year 0 with January as 0, which is why 1 is taken off here and added
    // back below; without it December would fall into the next year. Three months after 20241115:
    // 2024 * 12 + 11 - 1 + 3 = 24301, which is year 2025 and remainder 1, so February, giving
    // 20250228.
    const int32_t index = aDate / 10000 * 12 + aDate / 100 % 100 - 1 + aMonths;
    const int32_t year = index / 12, month = index % 12 + 1;
    return year * 10000 + month * 100 + DaysInMonthOf(month, year);
}

// Looks a record up by its text key and reads it into the caller's own variable instead of the
// file's Data() buffer. The lookups made while typing use it for the person, customer and formula
// files.
template <class R>
bool findByKey(TVexaBtrieve* aFile, TKeyNumber aKey, const QByteArray& aBytes, int aLength, R& aRecord)
{
    // A file that is not open or an empty key counts as not found, and no search is made.
    if (!aFile || aBytes.isEmpty())
        return false;
    // The key starts as zeros and at most aLength bytes are copied in, so bytes after a short key
    // are zero and a long one cannot run past the field.
    TKeyBuff key{};
    std::memcpy(key, aBytes.constData(), std::size_t(std::min<qsizetype>(aBytes.size(), aLength)));
    int32_t ref = 0;
    aFile->FindRecord(aKey, key, ref, &aRecord);
    return aFile->IsamOK;
}

// The card's buttons: the acceptance act's four only when its standard template is there.
sb_set_type cardButtons()
{
    sb_set_type b{bbiFIRST, bbiPREV, bbiADD, bbiCOPY, bbiEDIT, bbiSAVE, bbiREG_GL, bbiDELETE, bbiNEXT, bbiLAST,
                  bbiPRINT, bbiCANCEL, _bbiEXIT};
    // Each button is one bit at the position of its enumerator. The 1 is widened to 64 bits before
    // the shift, because shifting a plain int by 32 or more is undefined.
    if (QFileInfo::exists(GeneralFolder + vx::fa::kActTemplate))
        for (TsbName act : {bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF})
            b.Bits |= std::uint64_t(1) << act;
    return b;
}

}  // namespace

// The line collections are made before the controls, so the handlers wired in buildControls find
// them. The size is worked out after ControlsBuilt, when the layout and the button panel can tell
// how much room they need.
TFixedAssetsForm::TFixedAssetsForm(QWidget* aOwner)
    : TLookupForm(aOwner, QStringLiteral("TFixedAssetsForm"), cardButtons())
{
    // The same test as in cardButtons, so the flag and the presence of the act's buttons agree.
    frmFlag = QFileInfo::exists(GeneralFolder + vx::fa::kActTemplate);
    setWindowTitle(QStringLiteral("Ilgalaikis turtas"));
    lnList = std::make_unique<TfalnCollection>();
    newList = std::make_unique<TfalnCollection>();
    faList = std::make_unique<TfaLineCollection>();
    buildControls();
    ControlsBuilt();
    // The form is as large as its fields need, and never narrower than its panel.
    const QSize inner = GroupBox1->layout()->minimumSize();
    const int navHeight = NavPanel ? NavPanel->sizeHint().height() : 0;
    setMinimumSize(std::max(NavPanel ? NavPanel->width() + 16 : 0, inner.width() + 8), inner.height() + navHeight + 6);
    resize(std::max(minimumWidth(), 760), std::max(minimumHeight(), 620));
    Clear();
    try {
        PostAfterCreate(dbpwFIXED_ASSETS);
    } catch (const EVexadorException& e) {
        ShowError(e.message());
        // Closing is queued, not called, because the object is still in its constructor; the call
        // runs from the event loop once construction has finished.
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    }
}

TFixedAssetsForm::~TFixedAssetsForm() = default;

// Gives the record buffer of the asset file itself, not a copy. What GetData and DefaultCopyData
// write through it is therefore what gets saved, and reading another asset into the buffer changes
// what a kept reference shows.
fixed_assets_header_record_type& TFixedAssetsForm::CurFaHd() const
{
    static fixed_assets_header_record_type none{};
    TVexaBtrieve* f = Btr(dbFAHD);
    // With no open file the caller gets a shared blank record that is emptied on each such call,
    // so nothing written into it lasts until the next one.
    return f ? *static_cast<fixed_assets_header_record_type*>(f->Data()) : (none = {});
}

// Asked again at each use instead of being stored. The editable columns, the plan text and the
// lines built on saving all depend on the answer.
bool TFixedAssetsForm::Quarterly() const { return QuarterlyDepreciation(); }

// ---- controls --------------------------------------------------------------------------

void TFixedAssetsForm::buildControls()
{
    // Builds the card from top to bottom: the header fields, where the asset came from, the
    // depreciation grid with its plan text, and the strip for the ledger transaction. Signals that
    // need the date controls or the buttons are connected at the end.
    GroupBox1 = new QWidget(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* outer = new QVBoxLayout(GroupBox1);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(4);
    auto* header = new QWidget(GroupBox1);
    auto* g = new QGridLayout(header);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);

    // The tag given here is just a starting value for the five fields that also serve as search
    // fields, since SetMode sets theirs again on each change of mode.
    auto lookupEdit = [header](const char* name, int maxLength, int tag, int image) {
        auto* e = new TLookupEdit(header);
        e->setObjectName(QLatin1String(name));
        vx::setControlTag(e, tag);
        e->setMaxLength(maxLength);
        e->LeftButton()->setVisible(false);
        e->RightButton()->setProperty("ImageIndex", image);
        return e;
    };
    // Each edit made here passes itself to MoneyChange, which tells by the pointer which rule
    // applies to it.
    auto money = [this, header](const char* name) {
        auto* e = new TAlignedEdit(header);
        e->setObjectName(QLatin1String(name));
        e->setAlignment(taRightJustify);
        e->setMaxLength(20);
        connect(e, &QLineEdit::textChanged, this, [this, e] { MoneyChange(e); });
        return e;
    };
    auto plain = [header](const char* name, int maxLength) {
        auto* e = new QLineEdit(header);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        return e;
    };
    // An empty holder that keeps the place of a date in the grid; the TDemoDate is made inside it
    // further down.
    auto datePlace = [header](const char* name) {
        auto* w = new QWidget(header);
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto label = [header](const QString& text) { return new QLabel(text, header); };

    elCtrlAcct = lookupEdit("elCtrlAcct", kCodeLength, vx::tagSearch, 0);
    elCode = lookupEdit("elCode", kCodeLength, vx::tagSearch, 0);
    elName = lookupEdit("elName", kNameLength, vx::tagSearch, 0);
    elPersonCode = lookupEdit("elPersonCode", kPersonCodeLength, vx::tagSearch, 0);
    elPersonName = lookupEdit("elPersonName", kNameLength, vx::tagSearch, 0);
    elDBAcct = lookupEdit("elDBAcct", kCodeLength, vx::tagFilled, 0);
    elCRAcct = lookupEdit("elCRAcct", kCodeLength, vx::tagFilled, 0);
    elFormulaCode = lookupEdit("elFormulaCode", kCodeLength, vx::tagFilled, 0);
    elFormulaCode->setToolTip(QStringLiteral("Nusidėvėjimo formulės kodas (mokesčių ir atskaitymų koduose), pvz. "
                                             "B10/60: įsigijimo vertė (B10) per 60 mėn.; B12 sukauptas nusidėvėjimas, "
                                             "B13 likvidacinė vertė"));
    elEndValue = lookupEdit("elEndValue", 20, vx::tagData, 4);
    elEndValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // This edit comes from lookupEdit, not from the money lambda, so its link to MoneyChange has
    // to be made separately.
    connect(elEndValue, &QLineEdit::textChanged, this, [this] { MoneyChange(elEndValue); });
    for (TLookupEdit* e : {elCtrlAcct, elCode, elPersonCode, elDBAcct, elCRAcct, elFormulaCode})
        vx::upperCaseAsTyped(e);
    aeStartValue = money("aeStartValue");
    aeNewValue = money("aeNewValue");
    aeFirstMonth = money("aeFirstMonth");
    aeMonthDepr = money("aeMonthDepr");
    aeUnits = new TAlignedEdit(header);
    aeUnits->setObjectName(QStringLiteral("aeUnits"));
    aeUnits->setAlignment(taRightJustify);
    aeUnits->setMaxLength(12);
    eMeasure = plain("eMeasure", 12);
    eExploitated = plain("eExploitated", 31);
    sCurValue = new QLabel(header);
    sCurValue->setObjectName(QStringLiteral("sCurValue"));
    sCurValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sCurValue->setFrameShape(QFrame::StyledPanel);
    sCurValue->setFrameShadow(QFrame::Sunken);
    QWidget* prchPlace = datePlace("imPrchDate");
    QWidget* startPlace = datePlace("imStartDate");
    QWidget* endPlace = datePlace("imEndDate");

    rgUsed = new QGroupBox(QStringLiteral("Naudojama"), header);
    rgUsed->setObjectName(QStringLiteral("rgUsed"));
    auto* used = new QVBoxLayout(rgUsed);
    used->setContentsMargins(6, 2, 6, 2);
    used->setSpacing(0);
    rgUsedItems = new QButtonGroup(rgUsed);
    const QString items[] = {QStringLiteral("Taip"), QStringLiteral("*Taip"), QStringLiteral("Ne"), QStringLiteral("Baigta")};
    // The button ids 0 to 3 are the numbers that setUsed and usedLetter translate to and from the
    // stored letter, so the order of the captions must stay in step with both.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(items[i], rgUsed);
        b->setObjectName(QStringLiteral("rgUsed") + QString::number(i));
        rgUsedItems->addButton(b, i);
        used->addWidget(b);
    }
    // idClicked comes from a click and not from setChecked, so setUsed can show a card's state
    // without marking the card as changed. The plan is drawn again because the state is part of
    // the card it is worked out from.
    connect(rgUsedItems, &QButtonGroup::idClicked, this, [this] {
        markChanged();
        showPlan();
    });

    int row = 0;
    g->addWidget(label(QStringLiteral("Kontrolinė sąskaita")), row, 0);
    g->addWidget(elCtrlAcct, row, 1);
    g->addWidget(label(QStringLiteral("Kodas")), row, 2);
    g->addWidget(elCode, row, 3);
    // The box spans rows 0 to 3 in columns 4 and 5, which is why the next three rows place nothing
    // beyond column 3.
    g->addWidget(rgUsed, row, 4, 4, 2);
    ++row;
    g->addWidget(label(QStringLiteral("Pavadinimas")), row, 0);
    g->addWidget(elName, row, 1, 1, 3);
    ++row;
    g->addWidget(label(QStringLiteral("Atsakingas")), row, 0);
    g->addWidget(elPersonCode, row, 1);
    g->addWidget(elPersonName, row, 2, 1, 2);
    ++row;
    g->addWidget(label(QStringLiteral("Vieta")), row, 0);
    g->addWidget(eExploitated, row, 1, 1, 3);
    ++row;
    g->addWidget(label(QStringLiteral("Gavimo data")), row, 0);
    g->addWidget(prchPlace, row, 1);
    g->addWidget(label(QStringLiteral("Ekspl.pradžia")), row, 2);
    g->addWidget(startPlace, row, 3);
    g->addWidget(label(QStringLiteral("Pabaiga")), row, 4);
    g->addWidget(endPlace, row, 5);
    ++row;
    g->addWidget(label(QStringLiteral("DB")), row, 0);
    g->addWidget(elDBAcct, row, 1);
    g->addWidget(label(QStringLiteral("CR")), row, 2);
    g->addWidget(elCRAcct, row, 3);
    g->addWidget(label(QStringLiteral("Formulė")), row, 4);
    g->addWidget(elFormulaCode, row, 5);
    ++row;
    g->addWidget(label(QStringLiteral("Pradinė vertė")), row, 0);
    g->addWidget(aeStartValue, row, 1);
    g->addWidget(label(QStringLiteral("Po perkainavimo")), row, 2);
    g->addWidget(aeNewValue, row, 3);
    g->addWidget(label(QStringLiteral("Likutinė vertė")), row, 4);
    g->addWidget(sCurValue, row, 5);
    ++row;
    g->addWidget(label(QStringLiteral("I-ą mėn.")), row, 0);
    g->addWidget(aeFirstMonth, row, 1);
    g->addWidget(label(QStringLiteral("Kitus")), row, 2);
    g->addWidget(aeMonthDepr, row, 3);
    g->addWidget(label(QStringLiteral("Likvidacinė vertė")), row, 4);
    g->addWidget(elEndValue, row, 5);
    ++row;
    auto* units = new QWidget(header);
    auto* unitsRow = new QHBoxLayout(units);
    unitsRow->setContentsMargins(0, 0, 0, 0);
    unitsRow->addWidget(aeUnits);
    unitsRow->addWidget(new QLabel(QStringLiteral("x"), units));
    unitsRow->addWidget(eMeasure);
    g->addWidget(label(QStringLiteral("Kiekis")), row, 0);
    g->addWidget(units, row, 1);
    // The odd columns hold the edits and share the extra width; the label columns keep their
    // natural size.
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);
    outer->addWidget(header);

    GroupBox2 = new QGroupBox(QStringLiteral("Įsigyta iš"), GroupBox1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* from = new QHBoxLayout(GroupBox2);
    from->setContentsMargins(4, 2, 4, 2);
    elFromCode = new TLookupEdit(GroupBox2);
    elFromCode->setObjectName(QStringLiteral("elFromCode"));
    vx::setControlTag(elFromCode, vx::tagFilled);
    elFromCode->setMaxLength(kCodeLength);
    elFromCode->LeftButton()->setVisible(false);
    elFromCode->RightButton()->setProperty("ImageIndex", 0);
    vx::upperCaseAsTyped(elFromCode);
    ePrchSource = new QLineEdit(GroupBox2);
    ePrchSource->setObjectName(QStringLiteral("ePrchSource"));
    ePrchSource->setMaxLength(31);
    ePrchDoc = new QLineEdit(GroupBox2);
    ePrchDoc->setObjectName(QStringLiteral("ePrchDoc"));
    ePrchDoc->setMaxLength(20);
    from->addWidget(elFromCode, 1);
    from->addWidget(ePrchSource, 3);
    from->addWidget(new QLabel(QStringLiteral("Dok.Nr."), GroupBox2));
    from->addWidget(ePrchDoc, 2);
    outer->addWidget(GroupBox2);

    GroupBox3 = new QGroupBox(GroupBox1);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto* lines = new QVBoxLayout(GroupBox3);
    lines->setContentsMargins(2, 2, 2, 2);
    // sgLines goes into the layout right after this call, so it has to exist by the time buildGrid
    // returns.
    buildGrid();
    lines->addWidget(sgLines);
    lPlan = new QLabel(GroupBox3);
    lPlan->setObjectName(QStringLiteral("lPlan"));
    lPlan->setWordWrap(true);
    lines->addWidget(lPlan);
    // The stretch of 1 gives spare height to the depreciation lines, while the boxes above and
    // below keep theirs.
    outer->addWidget(GroupBox3, 1);
    for (QGroupBox* box : {GroupBox2, GroupBox3}) {
        QPalette p = box->palette();
        p.setColor(QPalette::Window, kBoxColour);
        box->setPalette(p);
        // Without the automatic fill a widget may leave the Window colour of its palette
        // unpainted, and the box would keep its parent's look.
        box->setAutoFillBackground(true);
    }

    sTrans = new QLabel(GroupBox1);
    sTrans->setObjectName(QStringLiteral("sTrans"));
    sTrans->setFrameShape(QFrame::StyledPanel);
    sTrans->setFrameShadow(QFrame::Sunken);
    sTrans->setMinimumHeight(sTrans->fontMetrics().height() + 6);
    outer->addWidget(sTrans);

    dtPrchDate = new TDemoDate(prchPlace);
    dtStartDate = new TDemoDate(startPlace);
    // Made last of the three dates. DateChange and showPlan test this pointer alone among the
    // dates, so its being set must mean that the other two exist as well.
    dtEndDate = new TDemoDate(endPlace);
    const std::pair<TDemoDate*, const char*> dates[] = {
        {dtPrchDate, "dtPrchDate"}, {dtStartDate, "dtStartDate"}, {dtEndDate, "dtEndDate"}};
    for (const auto& [d, name] : dates) {
        d->GetControl()->setObjectName(QLatin1String(name));
        d->GetControl()->setMinimumWidth(d->GetControl()->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) +
                                         40);
        d->setOnChange([this](QObject*) { DateChange(); });
    }

    // While browsing the button opens the record browser, and while editing the chart of accounts.
    // The numbers handed to sbLookupClick are key numbers of the asset file: 1 control account, 2
    // code, 3 name, 4 person code, 6 person name.
    connect(elCtrlAcct->RightButton(), &QAction::triggered, this, [this] {
        if (ldMode == ldLOOKUP)
            sbLookupClick(1);
        else
            AccountLookup(elCtrlAcct);
    });
    connect(elCode->RightButton(), &QAction::triggered, this, [this] { sbLookupClick(2); });
    connect(elName->RightButton(), &QAction::triggered, this, [this] { sbLookupClick(3); });
    connect(elPersonCode->RightButton(), &QAction::triggered, this, [this] {
        if (ldMode == ldLOOKUP)
            sbLookupClick(4);
        else
            PersonLookup();
    });
    connect(elPersonName->RightButton(), &QAction::triggered, this, [this] { sbLookupClick(6); });
    connect(elDBAcct->RightButton(), &QAction::triggered, this, [this] { AccountLookup(elDBAcct); });
    connect(elCRAcct->RightButton(), &QAction::triggered, this, [this] { AccountLookup(elCRAcct); });
    connect(elFormulaCode->RightButton(), &QAction::triggered, this, [this] { FormulaLookup(); });
    connect(elFromCode->RightButton(), &QAction::triggered, this, [this] { CustomerLookup(); });
    connect(elEndValue->RightButton(), &QAction::triggered, this, [this] { sbCalcEndValueClick(); });
    connect(elPersonCode, &QLineEdit::textChanged, this, [this] { PersonCodeChange(); });
    connect(elFromCode, &QLineEdit::textChanged, this, [this] { FromCodeChange(); });
    // A fixed amount is marked red when it stands beside a formula, so both amounts are judged
    // again whenever the formula changes. MoneyChange also refreshes the plan text for these two
    // edits.
    connect(elFormulaCode, &QLineEdit::textChanged, this, [this] {
        MoneyChange(aeFirstMonth);
        MoneyChange(aeMonthDepr);
    });
    if (QToolButton* reg = Button(bbiREG_GL))
        connect(reg, &QToolButton::clicked, this, [this] { CtrlF10Click(); });
    if (QToolButton* print = Button(bbiPRINT))
        connect(print, &QToolButton::clicked, this, [this] { F2Click(); });
    const std::pair<TsbName, QString> acts[] = {{bbiEXCEL, QStringLiteral("Perkelti į Excel'į")},
                                                {bbiADOBE, QStringLiteral("Perkelti į PDF")},
                                                {bbiEXCEL_FORM, QStringLiteral("Perkelti į Excel'į pagal formą")},
                                                {bbiPDF, QStringLiteral("Perkelti į PDF pagal formą")}};
    for (const auto& [b, hint] : acts) {
        QToolButton* button = Button(b);
        // The act's buttons are missing when cardButtons did not find the template, so there may
        // be nothing to connect.
        if (!button)
            continue;
        button->setToolTip(hint);
        // The two buttons without a form of their own lead to CtrlF2Click and the two that follow
        // a form lead to ShiftF2Click. The flag is captured by value, so each connection keeps its
        // own answer after the loop has moved on.
        const bool standard = b == bbiEXCEL || b == bbiADOBE;
        connect(button, &QToolButton::clicked, this, [this, button, standard] {
            standard ? CtrlF2Click(button) : ShiftF2Click(button);
        });
    }
    setButtonHint(bbiREG_GL, QStringLiteral("Užregistruoti bendrajame žurnale"));
    // Image 49 needs a list of at least 50 images; with a shorter one the mark is an empty pixmap
    // instead of a read past the end.
    imTrans = [] {
        const QList<QPixmap>& images = ImageList1();
        return images.size() > 49 ? images[49].scaled(8, 12, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  : QPixmap();
    }();
}

void TFixedAssetsForm::setButtonHint(TsbName b, const QString& aHint)
{
    if (QToolButton* button = Button(b))
        button->setToolTip(aHint);
}

void TFixedAssetsForm::enable(TsbName b, bool aOn)
{
    if (QToolButton* button = Button(b))
        button->setEnabled(aOn);
}

// Called by handlers after a change the user made. While showing_ is raised the change comes from
// filling the card, and marking it would turn on Save for a card nobody touched.
void TFixedAssetsForm::markChanged()
{
    if (showing_)
        return;
    vx::markCardChanged(*this);
    refreshSave();
}

// Collects the reasons to keep Save off: refused dates, an amount that does not parse, a
// liquidation value above the residual value, or an unreadable cell in a column that can be
// edited. It works from the edits as they stand and changes nothing, so it can be asked at any
// moment.
bool TFixedAssetsForm::saveRefused() const
{
    if (datesRefused_)
        return true;
    int64_t amount = 0;
    for (const QLineEdit* e : {static_cast<const QLineEdit*>(aeStartValue), static_cast<const QLineEdit*>(aeNewValue),
                               static_cast<const QLineEdit*>(aeFirstMonth), static_cast<const QLineEdit*>(aeMonthDepr)})
        if (!moneyOf(e, amount))
            return true;
    if (!moneyOf(elEndValue, amount))
        return true;
    int32_t errorPos = 0;
    // At this point amount still holds the liquidation value, since elEndValue was parsed last;
    // another moneyOf call put in between would break the comparison below. Equality passes: with
    // a residual of 100.00, an end value of 100.00 is accepted and 100.01 is refused.
    const int64_t residual = Str2Money(sCurValue->text().trimmed(), errorPos);
    if (errorPos != 0 || amount > residual)
        return true;
    // Columns that cannot be edited in the current mode are skipped, because the user would have
    // no way to correct a text there.
    for (int r = 0; r < sgLines->rowCount(); ++r)
        for (int c = 0; c < vx::fa::colCount; ++c)
            if (vx::fa::isEditableColumn(c, Quarterly()) && cellUnparsable(c, r))
                return true;
    return false;
}

void TFixedAssetsForm::refreshSave()
{
    // While browsing, Save is not decided here. While editing it needs both a pending change and
    // no refusal, so datesRefused_ has to be up to date before this is called.
    if (ldMode == ldLOOKUP)
        return;
    enable(bbiSAVE, ChangesPending && !saveRefused());
}

void TFixedAssetsForm::AnyEditChanged(QObject* Sender)
{
    // The base goes first, so that Save is decided on the state it leaves behind.
    TLookupForm::AnyEditChanged(Sender);
    refreshSave();
}

void TFixedAssetsForm::CreateForm()
{
    // The order matters: the files are opened before the edits are tied to them, and the edits are
    // tied before the first card is shown. If the asset file did not open, the form stays without
    // data and the methods that test ldBtr return early.
    TLookupForm::CreateForm();
    OpenBtrs(db_set_type{dbCUST, dbACCT, dbGLTH, dbRATE, dbFAHD, dbFALN, dbPERS, dbWDED});
    ldBtr = Btr(dbFAHD);
    if (!ldBtr)
        return;
    ldBtr->SetKeyNumber(keys::FAHD::ControlAccountCode);
    for (TLookupEdit* e : {elCtrlAcct, elCode, elName, elPersonCode, elPersonName})
        e->fBtr = Btr(dbFAHD);
    elFormulaCode->fBtr = Btr(dbWDED);
    elFromCode->fBtr = Btr(dbCUST);
    elDBAcct->fBtr = elCRAcct->fBtr = Btr(dbACCT);
    // SetMode assigns fBtr of elCtrlAcct and elPersonCode again by mode, so the values given above
    // hold for these two just until the first call.
    SetMode(ldLOOKUP);
    SetNavButtons();
    Clear();
    // When there is no first card, SetData still runs, so the edits and buttons reflect the blank
    // record.
    if (!FirstItem())
        SetData();
}

// ---- showing a card --------------------------------------------------------------------

int32_t TFixedAssetsForm::intDate(const TDemoDate* aDate) const { return DateTime2IntDate(aDate->Date()); }

// Any value up to and including kEmptyDate shows as an empty date, so a stored 0 and a stored
// 18991230 look the same.
void TFixedAssetsForm::setIntDate(TDemoDate* aDate, int32_t aValue)
{
    aDate->setDate(aValue > kEmptyDate ? IntDate2DateRaw(aValue) : QDate());
}

void TFixedAssetsForm::setUsed(char aMode)
{
    // A letter other than the four known ones gives -1, which matches no button id, so no choice
    // is shown. Clear relies on this when it passes 0.
    const int item = aMode == faUSE_IN_USE ? 0 : aMode == faUSE_MARKED ? 1 : aMode == faUSE_NOT_IN_USE ? 2
                   : aMode == faUSE_FINISHED ? 3 : -1;
    // An exclusive group does not let its checked button be unchecked, so exclusiveness is lifted
    // for the change. Without that, a card with an unknown letter would go on showing the choice
    // of the card before it.
    rgUsedItems->setExclusive(false);
    for (QAbstractButton* b : rgUsedItems->buttons())
        b->setChecked(rgUsedItems->id(b) == item);
    rgUsedItems->setExclusive(true);
}

// With no button checked the caller's letter comes back. GetData passes the stored one, so a
// letter the form cannot show survives a save.
char TFixedAssetsForm::usedLetter(char aKept) const
{
    switch (rgUsedItems->checkedId()) {
    case 0: return faUSE_IN_USE;
    case 1: return faUSE_MARKED;
    case 2: return faUSE_NOT_IN_USE;
    case 3: return faUSE_FINISHED;
    default: return aKept;
    }
}

void TFixedAssetsForm::Clear()
{
    // The earlier value is kept and put back at the end, so a caller that had already raised
    // showing_ still has it raised afterwards. The null checks below let the method run before the
    // controls and collections exist.
    const bool was = showing_;
    showing_ = true;
    TLookupForm::Clear();
    if (rgUsedItems)
        setUsed(0);
    if (sgLines) {
        sgLines->clearContents();
        sgLines->setRowCount(0);
        // Row and column -1 mean that no cell is selected; setRegister then keeps its buttons off.
        selRow_ = selCol_ = -1;
    }
    if (lnList)
        lnList->FreeAll();
    if (sCurValue)
        sCurValue->clear();
    if (sTrans)
        sTrans->clear();
    oldCode = {};
    oldStartDate = oldEndDate = 0;
    glFlag = false;
    showing_ = was;
}

void TFixedAssetsForm::SetData()
{
    if (!ldBtr || !lnList)
        return;
    TLookupForm::SetData();
    const fixed_assets_header_record_type& c = CurFaHd();
    showing_ = true;
    // An empty oldCode marks a card that is not stored yet. GetData then compares the typed code
    // with nothing, so it goes on to look for another card that holds it.
    oldCode = ldMode == ldADD ? code_type{} : c.Code;
    elCtrlAcct->setText(c.ControlAccount.text());
    elCode->setText(c.Code.text());
    elName->setText(c.ItemName.text());
    elPersonCode->setText(c.PersonCode.text());
    elPersonName->setText(c.PersonName.text());
    setIntDate(dtPrchDate, c.PrchDate);
    setIntDate(dtStartDate, c.StartDate);
    setIntDate(dtEndDate, c.EndDate);
    eExploitated->setText(c.Exploitated.text());
    elDBAcct->setText(c.DBAccount.text());
    elCRAcct->setText(c.CRAccount.text());
    aeStartValue->setText(Money2Text(c.StartValue));
    aeNewValue->setText(Money2Text(c.Revaluation));
    elFormulaCode->setText(c.FormulaCode.text());
    aeFirstMonth->setText(Money2Text(c.FirstSume));
    aeMonthDepr->setText(Money2Text(c.MonthDepr));
    elEndValue->setText(Money2Text(c.EndValue));
    setUsed(c.Mode);
    // No units show as an empty edit, and GetData reads an empty edit back as 0. Seven digits are
    // about what a float holds, so a stored 0.1 shows as 0.1 and not as 0.1000000015.
    aeUnits->setText(c.Units != 0 ? QString::number(double(c.Units), 'g', 7) : QString());
    eMeasure->setText(c.Measure.text());
    elFromCode->setText(c.FromCode.text());
    ePrchSource->setText(c.PrchSource.text());
    ePrchDoc->setText(c.PrchDoc.text());
    // A red mark left by a code that was not found must not stay on when another card's data comes
    // in. While browsing, the colours are left alone.
    for (QWidget* w : {static_cast<QWidget*>(elPersonCode), static_cast<QWidget*>(elFromCode)})
        if (ldMode != ldLOOKUP)
            vx::setBaseColour(w, normalColour());

    lnList->FreeAll();
    // A blank record has no code to search by, so its line list stays empty.
    if (!c.Code.isEmpty() && Btr(dbFALN))
        for (const fixed_assets_line_record_type& l : StoredAssetLines(*Btr(dbFALN), c.Code)) {
            auto item = std::make_unique<fixed_assets_line_class_type>();
            item->Line = l;
            static_cast<void>(lnList->Insert(std::move(item)));  // the key holds one line a period
        }
    // Set to the card's own dates before DateChange runs below. That call then sees no difference
    // for a card with real dates and leaves the stored lines in the grid instead of filling it
    // anew.
    oldStartDate = c.StartDate;
    oldEndDate = c.EndDate;
    glFlag = false;
    datesRefused_ = false;
    SetDataLines();
    // Lowered before the calls that follow, because MoneyChange and DateChange return before
    // colouring and before deciding on Save while it is raised.
    showing_ = false;
    MoneyChange(elEndValue);
    DateChange();
    EvaluateGLTrans();
    SetButtons();
    sgLines->scrollToTop();
    // Editing starts on the first amount.
    if (ldMode != ldLOOKUP)
        SelectCell(0, Quarterly() ? vx::fa::colQuarter : vx::fa::colAmount1);
}

// ---- checks while editing --------------------------------------------------------------

void TFixedAssetsForm::showPlan()
{
    // Signals may arrive while buildControls is still at work, so each control read below is
    // tested first.
    if (!lPlan || !dtEndDate || !rgUsedItems || !aeMonthDepr || !elFormulaCode)
        return;
    // The plan describes fixed amounts, so with a formula code present the label is hidden and
    // nothing is worked out.
    const bool fixedAmounts = elFormulaCode->text().trimmed().isEmpty();
    lPlan->setVisible(fixedAmounts);
    if (!fixedAmounts)
        return;
    // The card as its edits stand, before it is saved or anything is posted.
    fixed_assets_header_record_type card{};
    // An empty date is turned into kEmptyDate just as GetData does on saving, so the plan is drawn
    // from the same dates that would be stored.
    const auto date = [this](const TDemoDate* aDate) {
        const int32_t d = intDate(aDate);
        return d > 0 ? d : kEmptyDate;
    };
    card.PrchDate = date(dtPrchDate);
    card.StartDate = date(dtStartDate);
    card.EndDate = date(dtEndDate);
    // Packed fields take no reference: read through a local.
    const auto amount = [](const QLineEdit* aEdit) {
        int64_t value = 0;
        return moneyOf(aEdit, value) ? value : 0;
    };
    card.FirstSume = amount(aeFirstMonth);
    card.MonthDepr = amount(aeMonthDepr);
    // With no state chosen the plan is shown as for an asset in use.
    card.Mode = usedLetter(faUSE_IN_USE);
    lPlan->setText(vx::fa::fixedAmountPlanText(vx::fa::fixedAmountPlan(card, Quarterly()), Quarterly()));
}

void TFixedAssetsForm::DateChange()
{
    // Applies two rules of different strength. An end date that is not the last of its month is
    // coloured red and can still be saved; a start before the purchase or an end before the start
    // also refuses the save. With a start of 20240315, an end of 20240320 is just marked, while
    // 20240229 is refused.
    if (!dtEndDate)
        return;
    showPlan();
    const int32_t prch = intDate(dtPrchDate), start = intDate(dtStartDate), end = intDate(dtEndDate);
    const bool badEnd = end >= 1 && !isMonthEnd(end);
    dtEndDate->setColor(badEnd ? kRed : normalColour());
    // Reset before the early return, so that a refusal from an earlier edit does not outlast it.
    datesRefused_ = false;
    if (ldMode == ldLOOKUP || showing_)
        return;
    dtStartDate->setColor(normalColour());
    const bool startTooEarly = start < prch;
    const bool endTooEarly = end < start;
    if (startTooEarly)
        dtStartDate->setColor(kRed);
    if (endTooEarly)
        dtEndDate->setColor(kRed);
    datesRefused_ = startTooEarly || endTooEarly;
    refreshSave();
    // Refused dates leave the grid as it was, so a date that is wrong for a moment while being
    // typed does not cost the user the amounts already entered.
    if (datesRefused_)
        return;
    const int32_t storedStart = start > 0 ? start : kEmptyDate, storedEnd = end > 0 ? end : kEmptyDate;
    // The old dates are those the grid was last filled for. Without this comparison each call
    // would fill the grid again over amounts typed by hand, even when neither date had changed.
    if (storedStart != oldStartDate || storedEnd != oldEndDate) {
        FillDepreciationGrid(storedStart, storedEnd);
        SumDepreciationGrid();
        oldStartDate = storedStart;
        oldEndDate = storedEnd;
    }
}

// First refreshes what depends on the edit, then judges its text, and colours it just while
// editing. The residual value is summed before the liquidation value is compared with it, so that
// comparison uses the current figure.
void TFixedAssetsForm::MoneyChange(QLineEdit* aEdit)
{
    if (!aEdit || !elEndValue || !sCurValue)
        return;
    if (aEdit == aeFirstMonth || aEdit == aeMonthDepr)
        showPlan();
    if (aEdit == aeStartValue || aEdit == aeNewValue)
        SumDepreciationGrid();  // the residual value follows
    int64_t amount = 0;
    const bool parses = moneyOf(aEdit, amount);
    // Which of these refuse the save is saveRefused's rule; fixed amounts beside a formula
    // are only marked.
    bool red = !parses;
    if (aEdit == aeFirstMonth || aEdit == aeMonthDepr) {
        // An amount of 0 beside a formula is not marked, as it does not compete with the formula.
        red = !parses || (amount != 0 && !elFormulaCode->text().trimmed().isEmpty());
    } else if (aEdit == elEndValue) {
        int32_t errorPos = 0;
        const int64_t residual = Str2Money(sCurValue->text().trimmed(), errorPos);
        red = !parses || errorPos != 0 || amount > residual;
    }
    if (ldMode == ldLOOKUP || showing_)
        return;
    vx::setBaseColour(aEdit, red ? kRed : normalColour());
    // The nested call goes one level deep, because for elEndValue itself this branch is not taken.
    if (aEdit != elEndValue)
        MoneyChange(elEndValue);  // the residual may have moved under it
    refreshSave();
}

void TFixedAssetsForm::sbCalcEndValueClick()
{
    if (ldMode == ldLOOKUP)
        return;
    elEndValue->setFocus();
    // The card is marked as changed when calculateInto reports success; on false nothing is
    // marked.
    if (vx::calculateInto(this, elEndValue))
        AnyEditChanged(elEndValue);
}

// Looks the person up without touching the record shown in the form. aName may be null when the
// caller needs just the answer, and it is left as it was when nothing is found.
bool TFixedAssetsForm::findPerson(const QString& aCode, QString* aName) const
{
    person_code_type code{};
    code.setText(aCode);
    person_record_type p{};
    if (!findByKey(Btr(dbPERS), keys::PERS::PersonCode, code.raw(), int(sizeof code.Chars), p))
        return false;
    if (aName)
        *aName = p.Name.text();
    return true;
}

// Works like findPerson on the customer file. FromCodeChange asks for the name to show, while
// GetData passes null and checks just that the code exists.
bool TFixedAssetsForm::findCustomer(const QString& aCode, QString* aName) const
{
    code_type code{};
    code.setText(aCode);
    customer_record_type c{};
    if (!findByKey(Btr(dbCUST), keys::CUST::Code, code.raw(), int(sizeof code.Chars), c))
        return false;
    if (aName)
        *aName = c.Name.text();
    return true;
}

// The record read is dropped, since GetData needs to know no more than whether the code is there.
bool TFixedAssetsForm::findFormula(const QString& aCode) const
{
    code_type code{};
    code.setText(aCode);
    deduction_record_type d{};
    return findByKey(Btr(dbWDED), keys::WDED::Code, code.raw(), int(sizeof code.Chars), d);
}

// Runs on each change of the text, so a half-typed code empties the name and turns red until it
// matches a person. An empty code is not marked. The colour is a hint: GetData stores the person
// code without looking it up.
void TFixedAssetsForm::PersonCodeChange()
{
    if (showing_ || ldMode == ldLOOKUP || !ldBtr)
        return;
    const QString code = elPersonCode->text().trimmed();
    QString name;
    const bool found = !code.isEmpty() && findPerson(code, &name);
    elPersonName->setText(found ? name : QString());
    vx::setBaseColour(elPersonCode, found || code.isEmpty() ? normalColour() : kRed);
    markChanged();
}

// Same course as PersonCodeChange, but here an unknown code also stops the save in GetData. The
// name is cut to 31 characters, the length that GetData stores.
void TFixedAssetsForm::FromCodeChange()
{
    if (showing_ || ldMode == ldLOOKUP || !ldBtr)
        return;
    const QString code = elFromCode->text().trimmed();
    QString name;
    const bool found = !code.isEmpty() && findCustomer(code, &name);
    ePrchSource->setText(found ? name.left(31) : QString());
    vx::setBaseColour(elFromCode, found || code.isEmpty() ? normalColour() : kRed);
    markChanged();
}

// ---- modes and buttons -----------------------------------------------------------------

bool TFixedAssetsForm::glRefused() const { return DbAccessState[dbpwGENERAL_LEDGER] == kAreaRefused; }

// Tags and files are switched before the base method runs, so that it already sees the fields as
// the new mode needs them. When browsing, the control account and person code search the asset
// file; when editing, they refer to the chart of accounts and the persons.
void TFixedAssetsForm::SetMode(ld_mode_type aMode)
{
    const bool browsing = aMode == ldLOOKUP;
    vx::setControlTag(elCtrlAcct, browsing ? vx::tagSearch : vx::tagFilled);
    vx::setControlTag(elCode, browsing ? vx::tagSearch : vx::tagData);
    vx::setControlTag(elName, browsing ? vx::tagSearch : vx::tagData);
    vx::setControlTag(elPersonCode, browsing ? vx::tagSearch : vx::tagFilled);
    vx::setControlTag(elPersonName, browsing ? vx::tagSearch : vx::tagData);
    elCtrlAcct->fBtr = browsing ? Btr(dbFAHD) : Btr(dbACCT);
    elPersonCode->fBtr = browsing ? Btr(dbFAHD) : Btr(dbPERS);
    TLookupForm::SetMode(aMode);
    // These two keep their button in both modes, because it has a job in each: the record browser
    // when browsing, a picker when editing. The next two loops show buttons that have a job in one
    // mode.
    for (TLookupEdit* e : {elCtrlAcct, elPersonCode})
        e->RightButton()->setVisible(true);
    for (TLookupEdit* e : {elCode, elName, elPersonName})
        e->RightButton()->setVisible(browsing);
    for (TLookupEdit* e : {elDBAcct, elCRAcct, elFormulaCode, elFromCode, elEndValue})
        e->RightButton()->setVisible(!browsing);
    if (sgLines) {
        sgLines->setEditTriggers(browsing ? QAbstractItemView::NoEditTriggers
                                          : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                QAbstractItemView::AnyKeyPressed);
        sgLines->setSelectionMode(browsing ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
        // The selection of the former mode is dropped first, so setRegister does not act on a cell
        // that was chosen before the change.
        selRow_ = selCol_ = -1;
        sgLines->setCurrentItem(nullptr);
        sgLines->clearSelection();
        if (!browsing && sgLines->rowCount() > 0)
            SelectCell(0, Quarterly() ? vx::fa::colQuarter : vx::fa::colAmount1);
        sgLines->viewport()->update();
    }
    // While editing this button does not copy: CopyStart sends it to F7Click, so the hint has to
    // change with the mode.
    setButtonHint(bbiCOPY, browsing ? ButtonHint(bbiCOPY) : QStringLiteral("Perskaičiuoti"));
    SetButtons();
}

void TFixedAssetsForm::SetButtons()
{
    const bool browsing = ldMode == ldLOOKUP;
    if (browsing) {
        // A card counts as shown when it has both a code and a position in the file, so a blank
        // buffer or a card not stored yet leaves these buttons off.
        const bool shown = ldBtr && !CurFaHd().Code.isEmpty() && ldDataRef != 0;
        for (TsbName b : {bbiEDIT, bbiDELETE, bbiCOPY, bbiPRINT, bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF})
            enable(b, shown);
        enable(bbiREG_GL, shown && !glRefused());
    } else {
        for (TsbName b : {bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF})
            enable(b, false);  // the act is of a stored card
        // In editing, copying and posting act on one cell, so they depend on the selection and not
        // on the card as a whole.
        setRegister();
    }
}

// Recalculating needs a selected editable cell and a formula. Posting needs a selected cell that
// is not blank and access to the general ledger.
void TFixedAssetsForm::setRegister()
{
    if (ldMode == ldLOOKUP)
        return;
    const bool onCell = selRow_ >= 0 && selRow_ < sgLines->rowCount() && vx::fa::isEditableColumn(selCol_, Quarterly());
    const bool formula = !elFormulaCode->text().trimmed().isEmpty();
    enable(bbiCOPY, onCell && formula);
    // onCell stands first so that cell() is not asked for a row that does not exist when nothing
    // is selected.
    enable(bbiREG_GL, onCell && !glRefused() && !cell(selCol_, selRow_).trimmed().isEmpty());
}

void TFixedAssetsForm::AddStart()
{
    TLookupForm::AddStart();
    // The base may leave the mode unchanged; the defaults belong to a new card and must not be
    // written over one being browsed.
    if (ldMode != ldADD)
        return;
    // The defaults are put in with showing_ raised, so the handlers that test it do not count them
    // as the user's changes.
    showing_ = true;
    aeUnits->setText(QStringLiteral("1"));
    eMeasure->setText(QStringLiteral("vnt."));
    showing_ = false;
    sgLines->scrollToTop();
}

void TFixedAssetsForm::CopyStart()
{
    // While editing the Copy button recalculates the selected month.
    if (ldMode != ldLOOKUP) {
        F7Click();
        return;
    }
    TLookupForm::CopyStart();
}

void TFixedAssetsForm::DefaultCopyData()
{
    if (ldMode != ldADD)
        return;
    vx::prefillCopy(*this);
    fixed_assets_header_record_type& c = CurFaHd();
    // The dates of the source card are needed further down to work out its useful life, after the
    // date edits have been given new values.
    const int32_t start = c.StartDate, end = c.EndDate;
    c.TransNo = 0;
    c.Depreciation = 0;
    // The stored lines belong to the source card; the copy gets rows of its own from
    // FillDepreciationGrid.
    lnList->FreeAll();
    showing_ = true;
    setIntDate(dtPrchDate, TodayDate);
    setIntDate(dtStartDate, TodayDate);
    // The copy keeps the useful life in months, counted from the working date's month.
    int32_t newEnd = kEmptyDate;
    if (start > kEmptyDate && end > kEmptyDate) {
        // Days are ignored, and months alone are counted. A card from 20220115 to 20261231 gives
        // 59 months, so a copy made on 20240610 ends on 20290531. An end before the start counts
        // as 0 months, which gives the end of the current month.
        const int months = (end / 10000 * 12 + end / 100 % 100) - (start / 10000 * 12 + start / 100 % 100);
        newEnd = monthEndAfter(TodayDate, std::max(months, 0));
    }
    setIntDate(dtEndDate, newEnd);
    aeStartValue->setText(QStringLiteral("0"));
    for (TAlignedEdit* e : {aeFirstMonth, aeMonthDepr, aeNewValue})
        e->clear();
    setUsed(faUSE_IN_USE);
    // Set to the new dates in advance, so that DateChange below finds no difference and the grid
    // is filled once, by the explicit call.
    oldStartDate = TodayDate;
    oldEndDate = newEnd;
    showing_ = false;
    FillDepreciationGrid(oldStartDate, oldEndDate);
    SumDepreciationGrid();
    DateChange();
    oldCode = {};
    // Cleared after the steps above, since they may have marked the card or turned Save on. A
    // fresh copy has to be changed by the user before it can be saved.
    ChangesPending = false;
    enable(bbiSAVE, false);
}

// Answers whether the edit may be left. The question appears just when glFlag is raised during
// editing; otherwise the result is true without asking.
bool TFixedAssetsForm::leaveWithLink()
{
    return !glFlag || ldMode == ldLOOKUP || ConfirmYesNo(kLinkQuestion) == vx::mrYes;
}

void TFixedAssetsForm::EditCancel()
{
    if (!leaveWithLink())
        return;
    TLookupForm::EditCancel();
    // The flag is dropped when the base has really gone back to browsing; if editing goes on, the
    // question must still come at the next attempt.
    if (ldMode == ldLOOKUP)
        glFlag = false;
}

// The link question comes before the base's own checks, and a refusal here ends the closing
// without reaching them.
bool TFixedAssetsForm::FormCloseQuery()
{
    if (!leaveWithLink())
        return false;
    return TLookupForm::FormCloseQuery();
}

// ---- saving ----------------------------------------------------------------------------

void TFixedAssetsForm::GetData()
{
    // All checks come first and the record is filled afterwards, so a refused save has not put
    // half of the edits into the buffer.
    ldError = 0;
    fixed_assets_header_record_type& c = CurFaHd();
    // Ends in a throw, so the code after each call can count on the value having passed. The focus
    // is moved before that, to leave the user at the edit in question.
    auto refuse = [this](QWidget* aEdit, const EVexadorException& e) {
        ldError = e.ErrorCode();
        enable(bbiSAVE, false);
        SetFocusedControl(aEdit);
        throw e;
    };
    const QString code = elCode->text().trimmed().left(kCodeLength);
    if (code.isEmpty())
        refuse(elCode, EVexadorException(1087, QStringLiteral("Kodas")));
    // Letter case is ignored, so changing "ab1" to "AB1" is not treated as a new code. The search
    // for another holder runs for a new card, whose oldCode is empty, and for a code that really
    // changed.
    if (code.toUpper() != oldCode.text().trimmed().toUpper()) {
        code_type key{};
        key.setText(code);
        if (vx::keyHeldByAnother(*this, keys::FAHD::Code, QByteArray(key.Chars, sizeof key.Chars)))
            refuse(elCode, EVexadorException(1094, QStringLiteral("Kodas \"") + code + u'"', QString()));
    }
    const QString ctrl = elCtrlAcct->text().trimmed().left(kCodeLength);
    if (ctrl.isEmpty())
        refuse(elCtrlAcct, EVexadorException(1087, QStringLiteral("Kontrolinė sąskaita")));
    // The supplier and the formula are optional: an empty code passes, while a filled one has to
    // exist in its file.
    const QString from = elFromCode->text().trimmed().left(kCodeLength);
    if (!from.isEmpty() && !findCustomer(from, nullptr))
        refuse(elFromCode, EVexadorException(1052, QStringLiteral("Kliento"), from));
    const QString formula = elFormulaCode->text().trimmed().left(kCodeLength);
    if (!formula.isEmpty() && !findFormula(formula))
        refuse(elFormulaCode, EVexadorException(1052, QStringLiteral("Formulės kodo"), formula));
    // The amounts are parsed into locals, as the packed record fields take no reference, and go
    // into the record once all of them have parsed.
    int64_t startValue = 0, revaluation = 0, firstSume = 0, monthDepr = 0, endValue = 0;
    const std::pair<QLineEdit*, int64_t*> amounts[] = {{aeStartValue, &startValue}, {aeNewValue, &revaluation},
                                                       {aeFirstMonth, &firstSume},  {aeMonthDepr, &monthDepr},
                                                       {elEndValue, &endValue}};
    for (const auto& [edit, value] : amounts)
        if (!moneyOf(edit, *value))
            refuse(edit, EVexadorException(106, edit->text().trimmed()));
    const vx::fa::Grid grid = gridCells();
    const bool quarterly = Quarterly();
    // The first refused cell stops the save. It is selected before the throw, so the user is taken
    // to the place the message speaks of.
    if (const auto bad = vx::fa::firstRefusedCell(grid, quarterly)) {
        ldError = bad->Error;
        enable(bbiSAVE, false);
        sgLines->setFocus();
        SelectCell(bad->Row, bad->Col);
        if (bad->Error == 1102)
            throw EVexadorException(1102, bad->Text, QStringLiteral("0"));
        throw EVexadorException(106, bad->Text);
    }

    c.ControlAccount.setText(ctrl);
    c.Code.setText(code);
    c.ItemName.setText(elName->text().left(kNameLength));
    c.PersonCode.setText(elPersonCode->text().trimmed().left(kPersonCodeLength));
    c.PersonName.setText(elPersonName->text().left(kNameLength));
    c.PrchSource.setText(ePrchSource->text().left(31));
    const int32_t prch = intDate(dtPrchDate), start = intDate(dtStartDate), end = intDate(dtEndDate);
    // A date of 0 or less is stored as kEmptyDate, the form that DateChange compares with.
    c.PrchDate = prch > 0 ? prch : kEmptyDate;
    c.StartDate = start > 0 ? start : kEmptyDate;
    c.EndDate = end > 0 ? end : kEmptyDate;
    c.Exploitated.setText(eExploitated->text().left(31));
    c.DBAccount.setText(elDBAcct->text().trimmed().left(kCodeLength));
    c.CRAccount.setText(elCRAcct->text().trimmed().left(kCodeLength));
    c.StartValue = vx::roundedToCents(startValue);
    c.Revaluation = vx::roundedToCents(revaluation);
    c.FirstSume = vx::roundedToCents(firstSume);
    c.MonthDepr = vx::roundedToCents(monthDepr);
    c.EndValue = vx::roundedToCents(endValue);
    c.FormulaCode.setText(formula);
    // The stored letter is read before it is overwritten, and stays if no button is checked.
    c.Mode = usedLetter(c.Mode);
    bool unitsOk = false;
    const double units = QString(aeUnits->text()).replace(u',', u'.').trimmed().toDouble(&unitsOk);
    c.Units = unitsOk ? float(units) : 0.0f;
    c.Measure.setText(eMeasure->text().left(12));
    c.PrchDoc = {};
    c.PrchDoc.setText(ePrchDoc->text().left(20));
    c.FromCode.setText(from);

    newList->FreeAll();
    // Takes the start date and code from the record, so both must have been written above. The
    // lines wait in newList until EditSaveInTransaction stores them.
    for (const fixed_assets_line_record_type& l : vx::fa::GetDataLines(grid, c.StartDate, c.Code, quarterly)) {
        auto item = std::make_unique<fixed_assets_line_class_type>();
        item->Line = l;
        static_cast<void>(newList->Insert(std::move(item)));  // one line a period by construction
    }
    SumDepreciationGrid();
}

void TFixedAssetsForm::EditSave()
{
    // A changed code is a key that cannot change in place: the card is deleted and inserted
    // anew, and its lines follow it in the same transaction.
    vx::saveMovingCode(*this);
    // Being back in browsing means that the edit has ended, so the card and its lines are loaded
    // again as they are now stored.
    if (ldMode == ldLOOKUP)
        SetData();
}

// Relies on GetData having filled newList and the record for this save. The lines are copied out,
// so the list itself stays whole.
void TFixedAssetsForm::EditSaveInTransaction()
{
    std::vector<fixed_assets_line_record_type> lines;
    lines.reserve(std::size_t(newList->Count()));
    for (const fixed_assets_line_class_type* item : *newList)
        lines.push_back(item->Line);
    // Both codes are passed, so that lines kept under a former code can follow the card to the new
    // one. For a new card the old code is empty.
    vx::fa::saveCardLines(*Btr(dbFALN), oldCode, CurFaHd().Code, std::move(lines), Quarterly());
}

void TFixedAssetsForm::DeleteInTransaction()
{
    TVexaBtrieve* faln = Btr(dbFALN);
    // Works from lnList, so the list has to belong to the card being deleted. A line that can no
    // longer be found is passed over.
    for (const fixed_assets_line_class_type* item : *lnList) {
        const int32_t no = item->Line.No;
        TKeyBuff key{};
        std::memcpy(key, &no, sizeof no);
        int32_t ref = 0;
        // DeleteRecord takes no argument and acts on the record found last, so each line is looked
        // up by its number right before it is deleted.
        faln->FindRecord(keys::FALN::No, key, ref, faln->Data());
        if (faln->IsamOK)
            faln->DeleteRecord();
    }
    lnList->FreeAll();
}

// The sender is compared by pointer when it is known, otherwise by the low 16 bits of LParam
// against this form's tag. With neither given, the message is not taken as coming from another
// dialog.
void TFixedAssetsForm::WMDbChanged(const TWindowMessage& m)
{
    // Lines another dialog wrote (the monthly run): the card is read again and shown.
    const bool other = m.Sender ? m.Sender != this
                                : m.LParam != 0 && (m.LParam & 0xFFFF) != (std::intptr_t(vx::controlTag(this)) & 0xFFFF);
    // Reading again is limited to browsing, where no unsaved edits can be overwritten. The low
    // byte of WParam names the kind of file; changes of the main file are left to the base method.
    if (other && ldMode == ldLOOKUP && ldBtr && ldDataRef != 0 && uint8_t(m.WParam & 0xFF) != MainFileKind())
        RereadPosition();
    TLookupForm::WMDbChanged(m);
}

bool TFixedAssetsForm::event(QEvent* e)
{
    if (int(e->type()) == WM_DBPICKED) {
        const auto* m = static_cast<const TWindowMessage*>(e);
        TVexaBtrieve* acct = Btr(dbACCT);
        if (accountAsker_ && acct && ldMode != ldLOOKUP) {
            const QString before = accountAsker_->text();
            // The debit edit accepts accounts of group 'd' and the other two of group 'T', in both
            // cases with account type 'D'.
            const char group = accountAsker_ == elDBAcct ? 'd' : 'T';
            vx::TakePickedAccount(*acct, accountAsker_, *m, [group](const account_record_type& a) {
                return a.AccType == 'D' && a.Group == group;
            });
            if (accountAsker_->text() != before)
                markChanged();
        }
        // The message counts as handled even when no edit was waiting for it or the form has gone
        // back to browsing.
        return true;
    }
    return TLookupForm::event(e);
}

// The answer does not come back from this call: the asking edit is remembered, and event fills it
// when the WM_DBPICKED message arrives.
void TFixedAssetsForm::AccountLookup(TLookupEdit* aEdit)
{
    if (ldMode == ldLOOKUP)
        return;
    accountAsker_ = aEdit;
    vx::AskChartForAccount(parentWidget(), aEdit->text());
}

// ---- the record browser and the pickers ------------------------------------------------

namespace {

// The widths are meant for a panel 629 wide, and sbLookupClick enlarges them for a wider one.
struct BrowserColumn {
    const char* Caption;
    int Width;
};
// The browser's columns in the order of each key: 0 Kontr.sąsk, 1 Kodas, 2 Atsakingas, 3 Pavardė, 4 Pavadinimas.
const BrowserColumn kBrowserColumns[] = {
    {"Kontr.sąsk", 70}, {"Kodas", 92}, {"Atsakingas", 90}, {"Pavardė", 120}, {"Pavadinimas", 240}};
// Puts the column that the key sorts by first, so the list reads in order from its left edge. Key
// 6 gives 3, 2, 0, 1, 4: the surname, then the person code, and the rest after them.
std::array<int, 5> browserOrder(int aKeyNo)
{
    switch (aKeyNo) {
    case 2: return {1, 0, 2, 3, 4};
    case 3: return {4, 0, 1, 2, 3};
    case 4: return {2, 3, 0, 1, 4};
    case 6: return {3, 2, 0, 1, 4};
    default: return {0, 1, 2, 3, 4};
    }
}

}  // namespace

// Reads from the file's current buffer, so the file must be open and standing on the record that
// is being listed.
QString TFixedAssetsForm::itemText(db_type aDb, int aItem) const
{
    QString text;
    Data2String(*Btr(aDb), Btr(aDb)->Data(), uint8_t(aItem), text);
    return text.trimmed();
}

// Both the record browser and the pickers use this place, which is why each refuses to start while
// the other is open.
vx::PickPlace TFixedAssetsForm::browserPlace() { return {GroupBox3, true, {sgLines}}; }

void TFixedAssetsForm::sbLookupClick(int aKeyNo)
{
    if (ldMode != ldLOOKUP || !ldBtr || LookupAsset || Picker)
        return;
    // Kept for assetSetData, which must order its texts by the same key as the captions set here.
    faKeyNo = aKeyNo;
    const std::array<int, 5> order = browserOrder(aKeyNo);
    // The columns grow with the panel and do not shrink below their base width. At 1258 the factor
    // is 2, so 92 becomes 184; at 500 it stays 1.
    const double grow = std::max(1.0, double(GroupBox1->width()) / 629.0);
    QStringList captions;
    QList<int> widths;
    for (int c : order) {
        captions << QString::fromUtf8(kBrowserColumns[c].Caption);
        widths << int(kBrowserColumns[c].Width * grow);
    }
    // The search starts from what the user has typed in the field of the chosen key.
    QString start;
    switch (aKeyNo) {
    case 1: start = elCtrlAcct->text().left(kCodeLength); break;
    case 2: start = elCode->text().left(kCodeLength); break;
    case 3: start = elName->text().left(kNameLength); break;
    case 4: start = elPersonCode->text().left(kPersonCodeLength); break;
    default: start = elPersonName->text().left(kNameLength); break;
    }
    const auto row = [this](const void*, TLookupItem& item) { assetSetData(item); };
    vx::PickRequest r = vx::cardBrowseRequest(*this, TKeyNumber(uint8_t(aKeyNo)), start, {captions, widths, row});
    assetBrowser_.Start(browserPlace(), "LookupAsset", r);
}

void TFixedAssetsForm::assetSetData(TLookupItem& aItem) const
{
    // The texts stand in the order of kBrowserColumns, so the numbers from browserOrder index both
    // arrays; a change in one needs the same change in the other.
    const QString texts[] = {itemText(dbFAHD, 1), itemText(dbFAHD, 2), itemText(dbFAHD, 4), itemText(dbFAHD, 6),
                             itemText(dbFAHD, 3)};
    const std::array<int, 5> order = browserOrder(faKeyNo);
    aItem.Caption = texts[order[0]];
    aItem.SubItems.clear();
    for (int i = 1; i < 5; ++i)
        aItem.SubItems << texts[order[std::size_t(i)]];
}

void TFixedAssetsForm::LookupAssetDblClick() { assetBrowser_.DblClick(); }

void TFixedAssetsForm::LookupAssetEnd() { assetBrowser_.End(); }

// The common way to pick a record while editing. aFill turns the file's current record into a list
// row, and aPick takes the chosen record from the same buffer. Nothing opens if the file is
// missing or another list is already shown.
void TFixedAssetsForm::openPicker(db_type aDb, TKeyNumber aKey, const QStringList& aCaptions, const QList<int>& aWidths,
                                  const QString& aStart, std::function<void(TLookupItem&)> aFill,
                                  std::function<void()> aPick, std::function<bool(const void* aRecord)> aAccept)
{
    if (ldMode == ldLOOKUP || !Btr(aDb) || Picker || LookupAsset)
        return;
    vx::PickRequest r;
    r.File = Btr(aDb);
    r.Key = aKey;
    r.Start = aStart;
    r.Accept = std::move(aAccept);
    r.Columns = {aCaptions, aWidths, [fill = std::move(aFill)](const void*, TLookupItem& item) { fill(item); }};
    r.Picked = [pick = std::move(aPick)](const void*) {
        if (pick)
            pick();
    };
    picker_.Start(browserPlace(), "Picker", r);
}

void TFixedAssetsForm::PickerDblClick() { picker_.DblClick(); }

void TFixedAssetsForm::PickerEnd() { picker_.End(); }

void TFixedAssetsForm::PersonLookup()
{
    openPicker(dbPERS, keys::PERS::PersonCode, {QStringLiteral("Kodas"), QStringLiteral("Pavardė, vardas")}, {100, 300},
               elPersonCode->text(),
               [this](TLookupItem& item) {
                   item.Caption = itemText(dbPERS, 1);
                   item.SubItems = {itemText(dbPERS, 4)};
               },
               [this] {
                   const auto& p = *static_cast<const person_record_type*>(Btr(dbPERS)->Data());
                   // Setting the text also sets off PersonCodeChange, which searches for the code
                   // again. The name and the colour are then set from the picked record, so they
                   // do not depend on that search.
                   elPersonCode->setText(p.PersonCode.text());
                   elPersonName->setText(p.Name.text());
                   vx::setBaseColour(elPersonCode, normalColour());
                   markChanged();
               });
}

void TFixedAssetsForm::CustomerLookup()
{
    openPicker(dbCUST, keys::CUST::Code, {QStringLiteral("Kodas"), QStringLiteral("Požymis"), QStringLiteral("Pavadinimas")},
               {90, 90, 300}, elFromCode->text(),
               [this](TLookupItem& item) {
                   item.Caption = itemText(dbCUST, 1);
                   item.SubItems = {itemText(dbCUST, 4), itemText(dbCUST, 2)};
               },
               [this] {
                   const auto& c = *static_cast<const customer_record_type*>(Btr(dbCUST)->Data());
                   elFromCode->setText(c.Code.text());
                   // Cut to 31 characters like the name filled in by FromCodeChange, so picking
                   // and typing a code give the same text.
                   ePrchSource->setText(c.Name.text().left(31));
                   vx::setBaseColour(elFromCode, normalColour());
                   markChanged();
               });
}

void TFixedAssetsForm::FormulaLookup()
{
    openPicker(dbWDED, keys::WDED::Code, {QStringLiteral("Kodas"), QStringLiteral("Pavadinimas"), QStringLiteral("Sąskaita")},
               {90, 300, 90}, elFormulaCode->text(),
               [this](TLookupItem& item) {
                   item.Caption = itemText(dbWDED, 2);
                   item.SubItems = {itemText(dbWDED, 3), itemText(dbWDED, 4)};
               },
               [this] {
                   const auto& d = *static_cast<const deduction_record_type*>(Btr(dbWDED)->Data());
                   // The change of text makes the form judge both fixed amounts again and show or
                   // hide the plan, so just the change mark is left to do here.
                   elFormulaCode->setText(d.Code.text());
                   markChanged();
               },
               // The depreciation formulas alone: the VAT and payroll codes share the file.
               [](const void* aRecord) { return IsDepreciationFormula(*static_cast<const deduction_record_type*>(aRecord)); });
}
