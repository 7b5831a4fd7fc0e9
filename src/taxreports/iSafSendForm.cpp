/*
 * Builds the export dialog, keeps its windows, file identifier and output path in step, and turns
 * the controls into a request for runISaf. A change of a date or part number flows one way: into
 * UniqueId, from there into the identifier's edit, then through rzeUniqueIdChange into the path
 * and Execute's state. Typing in the identifier enters the same path from the other end, by
 * splitting the text back into UniqueId. dating_ keeps dates set by the code from starting that
 * chain, and idValid_ carries the last verdict on the identifier to cbPrchTaxClick, where Execute
 * is switched. OKClick runs the export, shows the written XML and opens the report on the rows the
 * run returned.
 */
#include "taxreports/iSafSendForm.h"

#include "cashbank/MoneyDocEdits.h"
#include "cashbank/XmlFileModel.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/SystemClock.h"
#include "data/Vexa_DB.h"
#include "ledger/BalanceReportForm.h"
#include "ledger/LedgerReportForm.h"
#include "ledger/LedgerRun.h"
#include "purchases/DocBrowserRows.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/ExceptionReport.h"
#include "shell/FieldColour.h"
#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/MyDlgs.h"
#include "shell/ReportRun.h"
#include "shell/Run.h"
#include "shell/ToolFrame.h"
#include "shell/mmDropDownPanel.h"
#include "taxreports/TaxFileSettings.h"
#include "taxreports/iSafReport.h"
#include "taxreports/TaxFileDialog.h"
#include "taxreports/iSafValues.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <cstring>

namespace {

const QString kCaption = QStringLiteral("Gautos/Išrašytos sąskaitos ---> i.SAF");
const QString kIssuedCaption = QStringLiteral("Išrašyta");
const QString kReceivedCaption = QStringLiteral("Gauta");

// Registered during static initialisation, so the class can be found by its name without anyone
// calling into this unit first.
const bool iSafSendFormRegistered =
    registerDialogClass<TiSAFSendForm>(QStringLiteral("TiSAFSendForm"), {.ShowAtOnce = true});

int32_t dateOf(const TDemoDate* aEdit) { return DateTime2IntDate(aEdit->Date()); }

void tintEdit(QLineEdit* aEdit, bool aWrong)
{
    // The normal colour is taken from the application's palette rather than from the edit, whose
    // own palette may still hold the error colour.
    vx::setRoleColour(aEdit, QPalette::Base, aWrong ? kDateErrorColor : QApplication::palette().base().color());
}

// The group box of a side's "Tik užregistruotas ORŽ", part of the side's parameters.
QWidget* glGroup(const QButtonGroup* aButtons) { return aButtons->button(0)->parentWidget(); }

bool anyChecked(const std::vector<QCheckBox*>& aBoxes)
{
    return std::any_of(aBoxes.begin(), aBoxes.end(), [](const QCheckBox* b) { return b->isChecked(); });
}

}  // namespace

// A replaceable function, so a caller can put a fixed number in place of the random one. As it
// stands it gives 0 to 9998, since the upper bound of bounded is exclusive.
std::function<int()> TiSAFSendForm::RandomNumber = [] { return int(QRandomGenerator::global()->bounded(9999)); };

TiSAFSendForm::TiSAFSendForm(QWidget* aOwner)
    : TTaxFileForm(aOwner, QStringLiteral("TiSAFSendForm"), {bbiPREV, bbiCOPY, bbiSAVE, bbiCANCEL, _bbiEXIT})
{
    setWindowTitle(kCaption);
    // The files are opened before any control is built: buildControls hands the purchase file to
    // the lookup edits, and setDefaults reads the ends of its keys.
    OpenBtrs({dbCUST, dbACCT, dbGLTH, dbGLTD, dbINVC, dbWDED, dbINLN, dbPCHD, dbPCLN});
    // Without the own company the file has no header: the dialog is not made.
    const QString own = vx::ownCompanyCode();
    buildControls();
    if (QToolButton* run = ExecuteButton())
        run->setToolTip(QStringLiteral("Vykdyti"));
    vx::setReportButtons(*this, [this] { OKClick(); });
    // The defaults come before the identifier, because derivePeriod reads the received side's
    // check box and the windows' end dates.
    setDefaults();
    UniqueId.Company = CompanyCodeToId(own);
    derivePeriod();
    // Both edits start at "1", so a new dialog has the part text "11": part one of one.
    UniqueId.Part = niPartNo->text().left(1) + niNoOfParts->text().left(1);
    UniqueId.Rndm = iSafRandomPart(RandomNumber());
    iSAFPath = iSafFolderSetting();
    {
        // Here the identifier is cut to the permitted length before it is shown and checked,
        // unlike in showIdentifier, which shows an overlong one whole.
        const QString id = UniqueId.joined().left(kiSafFileIdLength);
        rzeUniqueId->setText(id);
        idValid_ = IsValidISafFileId(id);
        tintEdit(rzeUniqueId, !idValid_);
        elPath->setText(iSafDefaultPath(iSAFPath, id));
    }
    // Setting a check box from code does not emit clicked, so the handlers are called by hand to
    // bring the enabling and colours in line with the defaults. They come after the identifier's
    // check because they end in cbPrchTaxClick, which reads idValid_.
    rzcbPrchDateClick();
    rzcbInvcDateClick();
    ldMode = ldLOOKUP;
    ControlsBuilt();
    PostAfterCreate();
}

TiSAFSendForm::~TiSAFSendForm() = default;

// Creates the controls of both sides, the XML tree and the file box, and connects the handlers
// last. Values are left to setDefaults, apart from the part edits, which start at "1". The
// handlers hang on clicked and textEdited, which Qt emits for the user's actions only, so filling
// the controls from code does not set them off.
void TiSAFSendForm::buildControls()
{
    const vx::TaxFilePage page = buildPage();
    const vx::ToolFrame& frame = page.Frame;
    QVBoxLayout* layout = frame.Layout;
    QHBoxLayout* sides = page.Sides;

    const auto check = vx::namedCheck;
    // A date edit with the lookup button of its side's list (none for the receipt window).
    const auto dateEdit = [](QWidget* aParent, QGridLayout* aGrid, int aRow, int aColumn, const char* aName,
                             const char* aButton, QToolButton** aLookup) {
        return vx::taxDateEdit(aParent, aGrid, aRow, aColumn, aName, aName, aButton, aLookup);
    };
    // Makes a titled pair of date edits. The edits come back through references, the lookup
    // buttons and labels through pointers that may be null. The receipt window passes null there,
    // having no buttons and no labels that colourWindows would need.
    const auto window = [&](QWidget* aParent, const char* aName, const QString& aTitle, const char* aFrom,
                            const char* aTo, const char* aFrButton, const char* aToButton, QToolButton** aFrLookup,
                            QToolButton** aToLookup, TDemoDate*& aFrDate, TDemoDate*& aToDate, QLabel** aFrLabel,
                            QLabel** aToLabel) {
        auto* g = new QGroupBox(aTitle, aParent);
        g->setObjectName(QLatin1String(aName));
        auto* grid = new QGridLayout(g);
        auto* fr = new QLabel(QStringLiteral("Nuo"), g);
        auto* to = new QLabel(QStringLiteral("Iki"), g);
        grid->addWidget(fr, 0, 0);
        aFrDate = dateEdit(g, grid, 0, 1, aFrom, aFrButton, aFrLookup);
        grid->addWidget(to, 0, 2);
        aToDate = dateEdit(g, grid, 0, 3, aTo, aToButton, aToLookup);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
        if (aFrLabel)
            *aFrLabel = fr;
        if (aToLabel)
            *aToLabel = to;
        return g;
    };
    const auto rangeEdit = [](QWidget* aParent, const char* aName, int aLength) {
        return vx::taxRangeEdit(aParent, aName, aLength);
    };
    const auto ranges = [&](QWidget* aParent, QGridLayout* aGrid, int aRow, const QString& aCaption, TLookupEdit* aFrom,
                            TLookupEdit* aTo) {
        aGrid->addWidget(new QLabel(aCaption, aParent), aRow, 0);
        aGrid->addWidget(aFrom, aRow, 1);
        aGrid->addWidget(new QLabel(QStringLiteral("Iki"), aParent), aRow, 2);
        aGrid->addWidget(aTo, aRow, 3);
    };
    const auto boxGroup = vx::checkGroup;
    const QStringList noYes = {QStringLiteral("Ne"), QStringLiteral("Taip")};
    // "Ne" and "Taip" side by side: the window has to fit a small screen.
    const auto flat = [](QGroupBox* aGroup) {
        if (auto* box = qobject_cast<QBoxLayout*>(aGroup->layout()))
            box->setDirection(QBoxLayout::LeftToRight);
        return aGroup;
    };
    // The bookkeeping setting decides which date the purchases are registered by. The two received
    // windows swap their captions accordingly, while the edits behind them keep their roles.
    const bool byReceipt = vx::purchasesByReceipt();

    // The received side.
    gbPurchases = new QGroupBox(QStringLiteral("GAUTOS SĄSKAITOS"), page_);
    gbPurchases->setObjectName(QStringLiteral("gbPurchases"));
    sides->addWidget(gbPurchases);
    {
        auto* grid = new QGridLayout(gbPurchases);
        rzcbPrchDate = check(gbPurchases, "rzcbPrchDate", QStringLiteral("traukti"));
        rzcbPrchRcptDate = check(gbPurchases, "rzcbPrchRcptDate", QStringLiteral("traukti"));
        rzgbPrchDate = window(gbPurchases, "rzgbPrchDate", byReceipt ? kReceivedCaption : kIssuedCaption, "dtPrchFrDate",
                              "dtPrchToDate", "sbPrchFrDate", "sbPrchToDate", &sbPrchFrDate, &sbPrchToDate,
                              dtPrchFrDate, dtPrchToDate, &lPrchFr_, &lPrchTo_);
        rzgbPrchRcptDate = window(gbPurchases, "rzgbPrchRcptDate", byReceipt ? kIssuedCaption : kReceivedCaption,
                                  "dtPrchFrRcptDate", "dtPrchToRcptDate", "", "", nullptr, nullptr, dtPrchFrRcptDate,
                                  dtPrchToRcptDate, nullptr, nullptr);
        // Off for good: this window only mirrors the first one, through DateChanged. What counts
        // for the run is the check box beside it, which Request reads as WidenReceived.
        rzgbPrchRcptDate->setEnabled(false);
        grid->addWidget(rzcbPrchDate, 0, 0);
        grid->addWidget(rzgbPrchDate, 0, 1);
        grid->addWidget(rzcbPrchRcptDate, 1, 0);
        grid->addWidget(rzgbPrchRcptDate, 1, 1);

        gbPrchParams = new QGroupBox(gbPurchases);
        gbPrchParams->setObjectName(QStringLiteral("gbPrchParams"));
        auto* params = new QGridLayout(gbPrchParams);
        // The edits admit as many characters as the run compares: 20 for a document number and 10
        // for a supplier code.
        elFrPurchase = rangeEdit(gbPrchParams, "elFrPurchase", 20);
        elToPurchase = rangeEdit(gbPrchParams, "elToPurchase", 20);
        elfrVendor = rangeEdit(gbPrchParams, "elfrVendor", 10);
        elToVendor = rangeEdit(gbPrchParams, "elToVendor", 10);
        ranges(gbPrchParams, params, 0, QStringLiteral("Nuo sąskaitos"), elFrPurchase, elToPurchase);
        ranges(gbPrchParams, params, 1, QStringLiteral("Nuo tiekėjo"), elfrVendor, elToVendor);
        params->setColumnStretch(1, 1);
        params->setColumnStretch(3, 1);
        grid->addWidget(gbPrchParams, 2, 0, 1, 2);

        cbPrchTax = check(gbPurchases, "cbPrchTax", QStringLiteral("PVM"));
        cbPrchReceipt = check(gbPurchases, "cbPrchReceipt", QStringLiteral("Kvitas"));
        cbPrchNoTax = check(gbPurchases, "cbPrchNoTax", QStringLiteral("ne PVM"));
        cbPrchCust = check(gbPurchases, "cbPrchCust", QStringLiteral("Pirkėjo"));
        // The list serves the layout, the common enabling and the click handlers. Request reads
        // the kinds box by box, so its order carries no meaning there.
        prchKinds_ = {cbPrchTax, cbPrchReceipt, cbPrchNoTax, cbPrchCust};
        auto* options = new QGridLayout;
        grid->addLayout(options, 3, 0, 1, 2);
        options->addWidget(boxGroup(gbPurchases, "gbPrchKind", QStringLiteral("Įtraukti rūšį"), prchKinds_, 2), 0, 0);
        cbPrchForward = check(gbPurchases, "cbPrchForward", QStringLiteral("Paruošta"));
        cbPrchOpen = check(gbPurchases, "cbPrchOpen", QStringLiteral("Gauta"));
        cbPrchReturned = check(gbPurchases, "cbPrchReturned", QStringLiteral("Grąžinta"));
        cbPrchClosed = check(gbPurchases, "cbPrchClosed", QStringLiteral("Apmokėta"));
        cbPrchMoved = check(gbPurchases, "cbPrchMoved", QStringLiteral("Įkelta"));
        cbPrchNot = check(gbPurchases, "cbPrchNot", QStringLiteral("(NE)gauta"));
        // This order must stay that of iSafPrchStatusBox, since Request copies the boxes into
        // PrchStatus by index.
        prchStatus_ = {cbPrchForward, cbPrchOpen, cbPrchReturned, cbPrchClosed, cbPrchMoved, cbPrchNot};
        options->addWidget(boxGroup(gbPurchases, "gbPrchStatus", QStringLiteral("Įtraukti būvį"), prchStatus_, 2), 0, 1,
                           2, 1);
        options->addWidget(
            flat(vx::optionGroup(gbPurchases, "rgPrchGl", QStringLiteral("Tik užregistruotas ORŽ"), noYes, rgPrchGl)), 1, 0);
    }

    // The issued side.
    gbInvoices = new QGroupBox(QStringLiteral("IŠRAŠYTOS SĄSKAITOS"), page_);
    gbInvoices->setObjectName(QStringLiteral("gbInvoices"));
    sides->addWidget(gbInvoices);
    {
        auto* grid = new QGridLayout(gbInvoices);
        rzcbInvcDate = check(gbInvoices, "rzcbInvcDate", QStringLiteral("traukti"));
        rzgbInvcDate = window(gbInvoices, "rzgbInvcDate", kIssuedCaption, "dtInvcFrDate", "dtInvcToDate", "sbInvcFrDate",
                              "sbInvcToDate", &sbInvcFrDate, &sbInvcToDate, dtInvcFrDate, dtInvcToDate, &lInvcFr_,
                              &lInvcTo_);
        grid->addWidget(rzcbInvcDate, 0, 0);
        grid->addWidget(rzgbInvcDate, 0, 1);

        gbInvcParams = new QGroupBox(gbInvoices);
        gbInvcParams->setObjectName(QStringLiteral("gbInvcParams"));
        auto* params = new QGridLayout(gbInvcParams);
        elFrInvoice = rangeEdit(gbInvcParams, "elFrInvoice", 20);
        elToInvoice = rangeEdit(gbInvcParams, "elToInvoice", 20);
        elFrCustomer = rangeEdit(gbInvcParams, "elFrCustomer", 10);
        elToCustomer = rangeEdit(gbInvcParams, "elToCustomer", 10);
        ranges(gbInvcParams, params, 0, QStringLiteral("Nuo sąskaitos"), elFrInvoice, elToInvoice);
        ranges(gbInvcParams, params, 1, QStringLiteral("Nuo pirkėjo"), elFrCustomer, elToCustomer);
        params->setColumnStretch(1, 1);
        params->setColumnStretch(3, 1);
        grid->addWidget(gbInvcParams, 1, 0, 1, 2);

        // Has to run before the groups below are made, because they take their boxes from
        // invcKinds_ and invcStatus_.
        makeIssuedChecks(gbInvoices);
        auto* options = new QGridLayout;
        grid->addLayout(options, 2, 0, 1, 2);
        grid->setRowStretch(3, 1);
        options->addWidget(boxGroup(gbInvoices, "gbInvcKind", QStringLiteral("Įtraukti rūšį"), invcKinds_, 2), 0, 0);
        options->addWidget(boxGroup(gbInvoices, "gbInvcStatus", QStringLiteral("Įtraukti būvį"), invcStatus_, 2), 0, 1,
                           2, 1);
        options->addWidget(
            flat(vx::optionGroup(gbInvoices, "rgInvcGL", QStringLiteral("Tik užregistruotas ORŽ"), noYes, rgInvcGL)), 1, 0);
    }

    LookupFromPurchase = frame.addKeptList("LookupFromPurchase");
    LookupFromInvoice = frame.addKeptList("LookupFromInvoice");

    tvXML = vx::addXmlTree(frame);

    // The file: its part number and count stand before the identifier.
    const auto partEdit = [](QGroupBox* aBox, const char* aName, const QString& aHint) {
        // Accepts a single digit or nothing. An empty edit or a "0" can thus still be typed, and
        // niNoOfPartsChange deals with both.
        auto* e = new QLineEdit(aBox);
        e->setObjectName(QLatin1String(aName));
        e->setToolTip(aHint);
        e->setMaxLength(1);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]?")), e));
        e->setText(QStringLiteral("1"));
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00")) + 16);
        return e;
    };
    const vx::TaxFileBox file = vx::addTaxFileBox(
        this, layout, kiSafFileIdLength, 4,
        [&](QGroupBox* aBox) {
            niPartNo = partEdit(aBox, "niPartNo", QStringLiteral("rinkmenos dalies numeris"));
            niNoOfParts = partEdit(aBox, "niNoOfParts", QStringLiteral("rinkmenos dalių skaičius"));
        },
        [this] { sbPathClick(); });
    // Taken over before the part edits are laid out, as gbFile is needed as the parent of the
    // slash between them.
    takeFileBox(file);
    file.Grid->addWidget(niPartNo, 0, 2);
    file.Grid->addWidget(new QLabel(QStringLiteral("/"), gbFile), 0, 3);
    file.Grid->addWidget(niNoOfParts, 0, 4);

    // The handlers.
    connect(rzcbPrchDate, &QCheckBox::clicked, this, [this] { rzcbPrchDateClick(); });
    connect(rzcbInvcDate, &QCheckBox::clicked, this, [this] { rzcbInvcDateClick(); });
    for (const auto* boxes : {&prchKinds_, &prchStatus_})
        for (QCheckBox* b : *boxes)
            connect(b, &QCheckBox::clicked, this, [this] { cbPrchTaxClick(); });
    // Only the received window's edits are connected here; the issued side's controls get their
    // handlers in connectIssuedSide. The edit is captured by value, so DateChanged learns which of
    // the two changed.
    for (TDemoDate* d : {dtPrchFrDate, dtPrchToDate})
        d->setOnChange([this, d](QObject*) { DateChanged(d); });
    connect(rzeUniqueId, &QLineEdit::textEdited, this, [this] { rzeUniqueIdChange(true); });
    for (QLineEdit* e : {niPartNo, niNoOfParts})
        connect(e, &QLineEdit::textEdited, this, [this] { niNoOfPartsChange(); });
    // One handler serves the four edits and the two date buttons below; sbPurchaseClick tells them
    // apart by the sender it is given.
    for (TLookupEdit* e : {elFrPurchase, elToPurchase, elfrVendor, elToVendor}) {
        e->fBtr = Btr(dbPCHD);
        vx::onSearch(e, [this, e] { sbPurchaseClick(e); });
    }
    for (QToolButton* b : {sbPrchFrDate, sbPrchToDate})
        connect(b, &QToolButton::clicked, this, [this, b] { sbPurchaseClick(b); });
    connectIssuedSide();
    resize(1000, 720);
}

void TiSAFSendForm::setDefaults()
{
    TVexaBtrieve& purchases = *Btr(dbPCHD);
    TVexaBtrieve& invoices = *Btr(dbINVC);
    // The windows start on the period before today's.
    const auto window = vx::taxWindowPeriod(true);
    // While the flag stands DateChanged returns at once, so it does not work on windows that are
    // only half set or rebuild an identifier that the constructor has yet to compose.
    dating_ = true;
    for (TDemoDate* d : {dtPrchFrDate, dtPrchFrRcptDate, dtInvcFrDate})
        d->setDate(IntDate2DateTime(window[0]));
    for (TDemoDate* d : {dtPrchToDate, dtPrchToRcptDate, dtInvcToDate})
        d->setDate(IntDate2DateTime(window[1]));
    dating_ = false;
    // The ranges open at the first and last values of their keys, so untouched edits span what the
    // purchase file holds. Numbers are field 1 and supplier codes field 6, the same fields
    // purchasePicked copies from a chosen record.
    elFrPurchase->setText(vx::keyEndText(purchases, keys::PCHD::PrchCode, 1, false));
    elToPurchase->setText(vx::keyEndText(purchases, keys::PCHD::PrchCode, 1, true));
    elfrVendor->setText(vx::keyEndText(purchases, keys::PCHD::FromCodeStatus, 6, false));
    elToVendor->setText(vx::keyEndText(purchases, keys::PCHD::FromCodeStatus, 6, true));
    setIssuedRanges();
    // A side starts ticked only when its file has records. With both files empty neither side is
    // ready and Execute stays off.
    rzcbPrchDate->setChecked(purchases.RecordCount() > 0);
    rzcbPrchRcptDate->setChecked(rzcbPrchDate->isChecked());
    rzcbInvcDate->setChecked(invoices.RecordCount() > 0);
    // These defaults repeat the initial values of iSafRequest: tax and buyer kinds, and the
    // forward, open, returned and closed states. Boxes not named here stay as they were created.
    for (QCheckBox* b : {cbPrchTax, cbPrchCust, cbPrchForward, cbPrchOpen, cbPrchReturned, cbPrchClosed, cbInvcTax,
                         cbInvcForward, cbInvcOpen, cbInvcReturned, cbInvcClosed})
        b->setChecked(true);
}

// ---- Execute's enabling, the windows and the identifier ---------------------------------------

void TiSAFSendForm::cbPrchTaxClick()
{
    QToolButton* run = ExecuteButton();
    if (!run)
        return;
    run->setEnabled(false);
    // The buyer's kind does not count here: with cbPrchCust as the only ticked kind the received
    // side is not ready.
    const bool received = rzcbPrchDate->isChecked() &&
                          (cbPrchTax->isChecked() || cbPrchReceipt->isChecked() || cbPrchNoTax->isChecked()) &&
                          anyChecked(prchStatus_) && dateOf(dtPrchToDate) >= dateOf(dtPrchFrDate);
    const bool issued = rzcbInvcDate->isChecked() && anyChecked(invcKinds_) && anyChecked(invcStatus_) &&
                        dateOf(dtInvcToDate) >= dateOf(dtInvcFrDate);
    // An invalid identifier keeps Execute off whatever the sides say, and so does a run in
    // progress.
    run->setEnabled(!inProgress && idValid_ && (received || issued));
}

// Red marks a window whose end lies before its start, the same comparison that makes
// cbPrchTaxClick treat the side as not ready. Equal dates keep the normal colour.
void TiSAFSendForm::colourWindows()
{
    const auto colour = [](QGroupBox* aWindow, QLabel* aFrom, QLabel* aTo, bool aWrong) {
        const QColor c = aWrong ? QColor(Qt::red) : QApplication::palette().windowText().color();
        for (QWidget* w : std::initializer_list<QWidget*>{aWindow, aFrom, aTo})
            vx::setRoleColour(w, QPalette::WindowText, c);
    };
    // Both windows are coloured on each call, because a change of the received dates also moves
    // the issued ones.
    colour(rzgbPrchDate, lPrchFr_, lPrchTo_, dateOf(dtPrchToDate) < dateOf(dtPrchFrDate));
    colour(rzgbInvcDate, lInvcFr_, lInvcTo_, dateOf(dtInvcToDate) < dateOf(dtInvcFrDate));
}

// Switches the received side's controls and hands its window to the issued side. It serves the
// constructor as well as the click, so it sets the full state from the check box instead of
// toggling it.
void TiSAFSendForm::rzcbPrchDateClick()
{
    const bool received = rzcbPrchDate->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{rzgbPrchDate, gbPrchParams, glGroup(rgPrchGl)})
        w->setEnabled(received);
    for (const auto* boxes : {&prchKinds_, &prchStatus_})
        for (QCheckBox* b : *boxes)
            b->setEnabled(received);
    // Only the lookup button is switched separately; the edits themselves go on and off with
    // gbPrchParams, which holds them.
    for (TLookupEdit* e : {elFrPurchase, elToPurchase, elfrVendor, elToVendor})
        e->RightButton()->setEnabled(received);
    // The widening follows the side at each click, so a separate choice made in that box lasts
    // only until the side is clicked again.
    rzcbPrchRcptDate->setChecked(received);
    // With the received side ticked the issued window follows the received one and cannot be
    // edited. It opens only when the issued side is exported alone.
    rzgbInvcDate->setEnabled(rzcbInvcDate->isChecked() && !received);
    // The copy runs under dating_, so that two programmatic changes do not rebuild the identifier
    // and path twice over.
    dating_ = true;
    dtInvcFrDate->setDate(dtPrchFrDate->Date());
    dtInvcToDate->setDate(dtPrchToDate->Date());
    dating_ = false;
    colourWindows();
    cbPrchTaxClick();
}

// The counterpart for the issued side. It leaves the dates alone, because the received window
// leads and the issued one only takes over its values.
void TiSAFSendForm::rzcbInvcDateClick()
{
    const bool issued = rzcbInvcDate->isChecked();
    rzgbInvcDate->setEnabled(issued && !rzcbPrchDate->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{gbInvcParams, glGroup(rgInvcGL)})
        w->setEnabled(issued);
    for (QCheckBox* b : invcStatus_)
        b->setEnabled(issued);
    for (TLookupEdit* e : {elFrInvoice, elToInvoice, elFrCustomer, elToCustomer})
        e->RightButton()->setEnabled(issued);
    colourWindows();
    cbPrchTaxClick();
}

// The period comes from the end of the leading window: the received one while that side is ticked,
// otherwise the issued one. A window of 1 to 31 March thus gives the period of 31 March.
void TiSAFSendForm::derivePeriod()
{
    UniqueId.Period = iSafPeriodOf(dateOf(rzcbPrchDate->isChecked() ? dtPrchToDate : dtInvcToDate));
}

void TiSAFSendForm::DateChanged(TDemoDate* aSender)
{
    if (dating_)
        return;
    // A change in the received window is carried to the receipt and issued windows, under dating_
    // so that these writes do not come back here. A change in the issued window stays there.
    if (aSender == dtPrchFrDate || aSender == dtPrchToDate) {
        dating_ = true;
        dtPrchFrRcptDate->setDate(dtPrchFrDate->Date());
        dtPrchToRcptDate->setDate(dtPrchToDate->Date());
        dtInvcFrDate->setDate(dtPrchFrDate->Date());
        dtInvcToDate->setDate(dtPrchToDate->Date());
        dating_ = false;
    }
    colourWindows();
    // The order matters: the period goes into UniqueId, showIdentifier builds the text from it,
    // and rzeUniqueIdChange checks that text and carries it into the path. It is called with false
    // because UniqueId is already the source and need not be split out of the text again.
    derivePeriod();
    showIdentifier();
    rzeUniqueIdChange(false);
}

void TiSAFSendForm::showIdentifier()
{
    // A rebuilt identifier may come out longer than one can type: it is shown whole, to be
    // refused.
    const QString id = UniqueId.joined();
    // QLineEdit cuts a text to its maximum length, so the limit is raised before the text is set.
    rzeUniqueId->setMaxLength(std::max<int>(kiSafFileIdLength, int(id.size())));
    rzeUniqueId->setText(id);
}

// Checks the identifier and spreads it to the path and Execute. aTyped tells whether the user
// wrote the text, so that UniqueId must be taken from it, or whether the text was just built from
// UniqueId.
void TiSAFSendForm::rzeUniqueIdChange(bool aTyped)
{
    const QString text = rzeUniqueId->text();
    // A text that CompanyCodeToId would alter holds something an identifier may not contain. It is
    // refused before the split, so UniqueId and the path keep their last accepted values while the
    // edit shows the error colour.
    if (CompanyCodeToId(text) != text) {
        idValid_ = false;
        tintEdit(rzeUniqueId, true);
        cbPrchTaxClick();
        return;
    }
    if (aTyped) {
        UniqueId = SplitTypedFileId(text);
        // Setting the text moves the cursor to its end. It is put back, so that typing in the
        // middle of the identifier can go on.
        const int at = rzeUniqueId->cursorPosition();
        showIdentifier();
        rzeUniqueId->setCursorPosition(at);
    }
    // Brings back the normal limit that showIdentifier may have raised, but only once the text
    // fits, since lowering it earlier would cut what is shown.
    if (text.size() <= kiSafFileIdLength)
        rzeUniqueId->setMaxLength(kiSafFileIdLength);
    idValid_ = IsValidISafFileId(rzeUniqueId->text());
    tintEdit(rzeUniqueId, !idValid_);
    // Only the identifier is exchanged in the current path, so a folder chosen by the user is
    // kept.
    elPath->setText(iSafPathWithId(elPath->text(), UniqueId.joined()));
    cbPrchTaxClick();
}

// Checks the two digits and makes them the identifier's part text. On a wrong pair it returns
// after colouring, and UniqueId.Part keeps the last good pair.
void TiSAFSendForm::niNoOfPartsChange()
{
    const QString part = niPartNo->text(), parts = niNoOfParts->text();
    // Empty and "0" count as wrong for each edit on its own, so only the edit at fault is
    // coloured.
    const bool partWrong = part.isEmpty() || part == QLatin1String("0");
    const bool partsWrong = parts.isEmpty() || parts == QLatin1String("0");
    if (partWrong || partsWrong) {
        tintEdit(niPartNo, partWrong);
        tintEdit(niNoOfParts, partsWrong);
        return;
    }
    // A part beyond the count, such as 3 of 2, puts both edits in error, since either may be the
    // mistaken one.
    if (part.toInt() > parts.toInt()) {
        tintEdit(niPartNo, true);
        tintEdit(niNoOfParts, true);
        return;
    }
    tintEdit(niPartNo, false);
    tintEdit(niNoOfParts, false);
    // Part 2 of 3 becomes "23". The identifier is then rebuilt and checked the same way as after a
    // change of date.
    UniqueId.Part = part.left(1) + parts.left(1);
    showIdentifier();
    rzeUniqueIdChange(false);
}

// ---- The output folder ------------------------------------------------------------------------

void TiSAFSendForm::sbPathClick()
{
    chooseFolder(QStringLiteral("i.SAF ataskaitos katalogas"));
}

// ---- The run ----------------------------------------------------------------------------------

iSafRequest TiSAFSendForm::Request() const
{
    iSafRequest r;
    iSafSelection& s = r.Selection;
    s.Received = rzcbPrchDate->isChecked();
    s.Issued = rzcbInvcDate->isChecked();
    s.ReceivedFrom = dateOf(dtPrchFrDate);
    s.ReceivedTo = dateOf(dtPrchToDate);
    s.IssuedFrom = dateOf(dtInvcFrDate);
    s.IssuedTo = dateOf(dtInvcToDate);
    s.NumberOfParts = niNoOfParts->text();
    // PartNumber takes the whole identifier as shown in its edit, while the count of parts comes
    // from its own edit.
    s.PartNumber = rzeUniqueId->text();
    s.RegistrationByReceipt = vx::purchasesByReceipt();
    r.WidenReceived = rzcbPrchRcptDate->isChecked();
    r.FrPurchase = elFrPurchase->text();
    r.ToPurchase = elToPurchase->text();
    r.FrVendor = elfrVendor->text();
    r.ToVendor = elToVendor->text();
    r.PrchTax = cbPrchTax->isChecked();
    r.PrchReceipt = cbPrchReceipt->isChecked();
    r.PrchNoTax = cbPrchNoTax->isChecked();
    r.PrchBuyer = cbPrchCust->isChecked();
    // Copied by position: the n-th box fills the n-th state, which is why buildControls lists the
    // boxes in the enum's order.
    for (size_t i = 0; i < prchStatus_.size(); ++i)
        r.PrchStatus[i] = prchStatus_[i]->isChecked();
    r.PrchOnlyGl = rgPrchGl->checkedId() == 1;
    fillIssued(r);
    r.InvcOnlyGl = rgInvcGL->checkedId() == 1;
    return r;
}

void TiSAFSendForm::OKClick()
{
    QToolButton* run = ExecuteButton();
    // The handler can be reached while the button is off, so its state is tested here too, along
    // with an open list, a folder being chosen and a run already going.
    if (inProgress || browsing() || choosingFolder_ || !run || !run->isEnabled())
        return;
    run->setEnabled(false);
    lStatus->setText(QStringLiteral("duomenys keliami į iSAF"));
    // Request and path are taken before the run starts. The run, the stored folder, the closing
    // text and the report then speak of the same choice.
    const iSafRequest request = Request();
    const QString path = vx::xmlPathOf(elPath);
    vx::ShowXmlIndex(tvXML, nullptr);
    const iSafRunFiles files{Btr(dbINVC), Btr(dbPCHD), {Btr(dbCUST), Btr(dbINLN), Btr(dbPCLN), Btr(dbWDED)}};
    iSafRunResult result;
    // The export runs inside the frame runTaxFile gives it. A false answer ends the method here,
    // so no folder is stored and neither the tree nor the report is shown.
    const bool ran = vx::runTaxFile(*this, GroupBox1, lStatus, true, [this] { cbPrchTaxClick(); },
                                    [&](vx::DialogRun& aRun) {
                                        const auto show = [this](const QString& aText) {
                                            lStatus->setText(aText);
                                            // The text is painted at once instead of waiting for
                                            // the event loop, which does not run while the scan
                                            // keeps the UI thread busy.
                                            lStatus->repaint();
                                        };
                                        vx::RunHooks hooks = aRun.hooks(QStringLiteral("minutėlę..."));
                                        // The run's status texts go to the dialog's own line, and
                                        // the same function receives the texts the writer reports
                                        // about single documents.
                                        hooks.status = show;
                                        result = runISaf(files, request, path, hooks, show);
                                    });
    if (!ran)
        return;
    if (!path.isEmpty()) {
        const QString folder = QFileInfo(path).absolutePath();
        // Both paths are cleaned first, so that a different slash or a trailing one does not count
        // as a new folder. The setting is stored only after a successful run.
        if (QDir::cleanPath(folder) != QDir::cleanPath(iSAFPath)) {
            iSAFPath = QDir::toNativeSeparators(folder);
            storeISafFolderSetting(iSAFPath);
        }
        if (!vx::showWrittenXml(*this, GroupBox1, path, tvXML, QStringLiteral("i.SAF rinkmena")))
            return;
    }
    // Set after the written file has been shown, so that the closing text is the last one on the
    // line.
    lStatus->setText(iSafDoneText(result, path));
    // A run that took no documents opens no report.
    if (result.Issued + result.Received > 0) {
        // The sides named in the report follow the documents found, not the ticked boxes. The
        // period is the received window when that side was requested, even if it gave no
        // documents, and otherwise the issued one.
        const iSafReportRequest report{result.Received > 0, result.Issued > 0,
                                       request.Selection.Received ? request.Selection.ReceivedFrom
                                                                  : request.Selection.IssuedFrom,
                                       request.Selection.Received ? request.Selection.ReceivedTo
                                                                  : request.Selection.IssuedTo};
        vx::runDialogReport(*this,
                            {.ReportNo = kiSafReportNo,
                             .Caption = QStringLiteral("i.SAF ataskaita"),
                             .Options = GroupBox1,
                             .Buttons = {run},
                             .PreviewOnly = true,
                             .Stoppable = false},
                            [&](TReportGrids& aGrids, const vx::RunHooks&) {
                                return fillISafReport(aGrids, result.PurchaseRows, result.InvoiceRows, report);
                            });
    }
    // Execute was switched off at the start of the method; its state is worked out anew from the
    // controls.
    cbPrchTaxClick();
}

// ---- The lookups ------------------------------------------------------------------------------

bool TiSAFSendForm::browsing() const { return purchasePicker_.Open() || TTaxFileForm::browsing(); }

namespace {

// The date key's start at a date edit's date.
template <typename Record>
int32_t positionAtDate(TVexaBtrieve& aFile, db_type aDb, TKeyNumber aKey, int32_t aDate)
{
    // All other key fields are zero, so the search aims at the start of the date. When it finds
    // nothing the answer is 0, which is also the value StartAt has for lists that open by text.
    Record h{};
    h.Date = aDate;
    TKeyBuff key{};
    Record2Key(aDb, &h, aKey, key);
    int32_t start = 0;
    aFile.SearchRecord(aKey, key, start, &h);
    return aFile.IsamOK ? start : 0;
}

}  // namespace

// Opens the purchase list for whichever control asked. iPrchKeyNo is the key the list is ordered
// by and iPrchNo the field that is copied back: 3 and 3 for dates, 1 and 1 for numbers, 5 and 6
// for suppliers. Both, and Active, must stay unchanged while the list is open, as the row filling
// and purchasePicked read them; the first test sees to that by refusing a second list.
void TiSAFSendForm::sbPurchaseClick(QWidget* aSender)
{
    if (browsing() || inProgress)
        return;
    TVexaBtrieve& purchases = *Btr(dbPCHD);
    Active = aSender;
    QString text;
    int32_t start = 0;
    QStringList captions;
    QList<int> widths;
    if (aSender == sbPrchFrDate || aSender == sbPrchToDate) {
        iPrchKeyNo = 3;
        iPrchNo = 3;
        // A date list opens at the position of the date in the edit, whereas the other lists open
        // at the text already typed.
        start = positionAtDate<purchase_header_record_type>(purchases, dbPCHD, keys::PCHD::Date,
                                                            dateOf(aSender == sbPrchFrDate ? dtPrchFrDate : dtPrchToDate));
        captions = {QStringLiteral("Data"), QStringLiteral("Nr."), QStringLiteral("Tiekėjas"), QStringLiteral("Turinys")};
        widths = {70, 110, 90, 200};
    } else if (aSender == elFrPurchase || aSender == elToPurchase) {
        iPrchKeyNo = 1;
        iPrchNo = 1;
        text = static_cast<TLookupEdit*>(aSender)->text();
        // The columns are arranged for the chosen key, with the value the list is sorted by in
        // front.
        captions = {QStringLiteral("Nr."), QStringLiteral("Data"), QStringLiteral("Tiekėjas"), QStringLiteral("Turinys")};
        widths = {110, 70, 90, 200};
    } else {
        // Any sender other than the date buttons and the number edits is taken for a supplier
        // edit, and the cast below needs it to be a TLookupEdit.
        iPrchKeyNo = 5;
        iPrchNo = 6;
        text = static_cast<TLookupEdit*>(aSender)->text();
        captions = {QStringLiteral("Tiekėjas"), QStringLiteral("Data"), QStringLiteral("Nr."), QStringLiteral("Turinys")};
        widths = {90, 70, 110, 200};
    }
    vx::PickRequest r;
    r.File = &purchases;
    r.Key = TKeyNumber(uint8_t(iPrchKeyNo));
    r.Start = text;
    r.StartAt = start;
    r.Columns = {captions, widths, [this](const void*, TLookupItem& aItem) { LookupFromPurchaseSetData(aItem); }};
    startList(purchasePicker_, r, [this](int32_t aPosition) { purchasePicked(aPosition); });
}

void TiSAFSendForm::LookupFromPurchaseSetData(TLookupItem& aItem)
{
    // The key number goes along because the order of the row's columns depends on it, as the
    // captions do.
    vx::purchaseBrowserRow(*Btr(dbPCHD), *Btr(dbPCLN), TKeyNumber(uint8_t(iPrchKeyNo)), aItem);
}

void TiSAFSendForm::LookupFromPurchaseDblClick() { purchasePicker_.DblClick(); }

// Brings the chosen record back to the control that opened the list. Position 0 means nothing was
// chosen; in that case, as after a failed read, the control keeps its value.
void TiSAFSendForm::purchasePicked(int32_t position)
{
    TVexaBtrieve& purchases = *Btr(dbPCHD);
    purchase_header_record_type h{};
    bool read = false;
    if (position != 0) {
        TKeyBuff key{};
        int32_t ref = position;
        // Read through the same key the list ran on, since the position was given under that key.
        purchases.xGetRecord(TKeyNumber(uint8_t(iPrchKeyNo)), key, ref, &h);
        read = purchases.IsamOK;
    }
    if (!read)
        return;
    if (Active == sbPrchFrDate || Active == sbPrchToDate) {
        TDemoDate* edit = Active == sbPrchFrDate ? dtPrchFrDate : dtPrchToDate;
        edit->setDate(IntDate2DateTime(h.Date));
        // Called with the edit as sender, so the other windows, the identifier and the path follow
        // a picked date just as they follow a typed one.
        DateChanged(edit);
    } else if (auto* edit = qobject_cast<TLookupEdit*>(Active.data())) {
        QString text;
        // Field 1 gives the document number and field 6 the supplier code, as set when the list
        // was opened. The padding is trimmed before the text goes into the edit.
        Data2String(purchases, &h, uint8_t(iPrchNo), text);
        edit->setText(text.trimmed());
    }
}

void TiSAFSendForm::LookupFromPurchaseEnd() { purchasePicker_.End(); }
