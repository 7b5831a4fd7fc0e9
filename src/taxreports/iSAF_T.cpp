/*
 * Runs the dialog that has a SAF-T XML file written from the ledger and can show the result as a
 * tree. The constructor opens the data files, builds the controls, fills in the default period and
 * path, and only then connects the handlers. OKClick turns the choices into a SaftRun, asks for
 * missing set-up items, writes the file and, if wanted, hands it to ShowTree. While it works, run_
 * points at the run so that Escape can stop it. The flags inProgress and choosingFolder_ keep the
 * other handlers from starting in the middle of a run or a folder choice.
 */
#include "taxreports/iSAF_T.h"

#include "cashbank/StatementXml.h"
#include "cashbank/XmlFileIndex.h"
#include "cashbank/XmlFileModel.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/Vexa_Dat.h"
#include "ledger/GlEntryRow.h"
#include "ledger/RepChart.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "shell/ActionTable.h"
#include "shell/ButtonImages.h"
#include "shell/Comps.h"
#include "shell/GlobalHandler.h"
#include "shell/MyDlgs.h"
#include "shell/DialogRegistry.h"
#include "shell/ExceptionReport.h"
#include "shell/LookupListView.h"
#include "shell/NumInput.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"
#include "taxreports/SaftHeader.h"
#include "taxreports/SaftMemory.h"
#include "taxreports/SaftSettings.h"
#include "taxreports/SaftSetup.h"
#include "taxreports/TaxFileCheck.h"
#include "taxreports/TaxFileDialog.h"
#include "platform/files/OwnerOnly.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <new>

namespace {

// The registration runs as this constant is initialised at program start, which makes the form
// available under its name; the value itself is of no further interest here.
const bool saftFormRegistered = registerDialogClass<TiSAF_TSendForm>(QStringLiteral("TiSAF_TSendForm"));

using namespace vx::saft;

const QString kDone = QStringLiteral("SAF-T duomenų rinkmena sugeneruota sėkmingai");
const QString kStopped = QStringLiteral("SAF-T rinkmenos sudarymas nutrauktas: nieko neįrašyta.");
// This text and the next begin with a colon because OKClick appends them to the text of the
// std::bad_alloc. Which one is used depends on whether the tree was being filled at that moment.
const QString kTooMuchForTree = QStringLiteral(": Per didelis duomenų kiekis - prašau pasirinkti <Atvaizduoti XML> = \"Ne\"");
const QString kTooMuchForFile = QStringLiteral(": Per didelis duomenų kiekis - prašau skaidyti SAF-T duomenų rinkmeną į dalis");
// What the run keeps back so that an out-of-memory message can still be shown.
constexpr std::size_t kReserveBytes = 1 << 20;

// Builds a titled box of radio buttons and hands the button group back through aButtons. The id of
// a button is its index in aItems, so checkedId() can be used as that index by the callers. The
// list must not be empty, as the first button is checked at the end.
QGroupBox* radioGroup(QWidget* aParent, const char* aName, const QString& aTitle, const QStringList& aItems,
                      QButtonGroup*& aButtons, int aColumns)
{
    auto* box = new QGroupBox(aTitle, aParent);
    box->setObjectName(QLatin1String(aName));
    auto* grid = new QGridLayout(box);
    aButtons = new QButtonGroup(box);
    // Rounds up, so a last column may be shorter. Six items in two columns give (6 + 1) / 2 = 3
    // rows, and the items run down the columns: item 4 lands in row 1, column 1.
    const int rows = int((aItems.size() + aColumns - 1) / aColumns);
    for (int i = 0; i < aItems.size(); ++i) {
        auto* b = new QRadioButton(aItems[i], box);
        b->setObjectName(QLatin1String(aName) + QString::number(i));
        aButtons->addButton(b, i);
        grid->addWidget(b, i % rows, i / rows);
    }
    aButtons->button(0)->setChecked(true);
    return box;
}

// Lays out check boxes in the same way as radioGroup, but returns no group of buttons: callers
// find the boxes again as children of the box, in the order in which they are created here.
QGroupBox* checkGroup(QWidget* aParent, const char* aName, const QString& aTitle, const QStringList& aItems,
                      int aColumns)
{
    auto* box = new QGroupBox(aTitle, aParent);
    box->setObjectName(QLatin1String(aName));
    auto* grid = new QGridLayout(box);
    const int rows = int((aItems.size() + aColumns - 1) / aColumns);
    for (int i = 0; i < aItems.size(); ++i) {
        auto* c = new QCheckBox(aItems[i], box);
        c->setObjectName(QLatin1String(aName) + QString::number(i));
        grid->addWidget(c, i % rows, i / rows);
    }
    return box;
}

// The order carries meaning: OKClick casts the index of the chosen item to SaftDataType, so the
// items must stay in step with that enumeration.
const QStringList& dataTypeItems()
{
    static const QStringList items = {QStringLiteral("[GL] Didžioji knyga"), QStringLiteral("[SI] Pardavimai"),
                                      QStringLiteral("[PI] Pirkimai"),       QStringLiteral("[PA] Mokėjimai"),
                                      QStringLiteral("[MG] Prekių judėjimas"), QStringLiteral("[AS] Turtas")};
    return items;
}

// Makes one of the two part number fields, limited to whole numbers from 1 to 999. The value 1 is
// set before the constructor connects textChanged, so it does not rewrite the path.
TNumInp* partEdit(QWidget* aParent, const char* aName, const QString& aHint)
{
    auto* e = new TNumInp(aParent);
    e->setObjectName(QLatin1String(aName));
    e->setDatatype(dtWord);
    e->setDecimals(0);
    e->setMin(1);
    e->setMax(999);
    e->setValue(1);
    e->setToolTip(aHint);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("9999")) + 16);
    return e;
}

const QString kSaftDateSearchHint = QStringLiteral("Paieška, taip pat {F5}, taip pat ieškomo pradžia + {F5}");

// The journal-entry browser's columns at a group box width of 527; a wider box widens them.
constexpr int kSaftGlBaseWidth = 527;
// One width for each of the seven columns, in the order of the captions in sbGlClick and of the
// cells in saftGlRow; a change to one needs the same change in the others.
const QList<int> kSaftGlWidths = {64, 50, 72, 50, 20, 90, 560};

// The entry a browser on the date key starts at: the first on or after aDate, else the last
// before it (0 for an empty file).
int32_t saftGlStartAt(TVexaBtrieve& aHeaders, int32_t aDate)
{
    // The record is zeroed and only its date is set, so the key is built from that date alone.
    // start begins at 0 and is returned only when the search leaves IsamOK set.
    gl_trans_header_record_type h{};
    h.TransDate = aDate;
    TKeyBuff key{};
    Record2Key(dbGLTH, &h, keys::GLTH::TransDate, key);
    int32_t start = 0;
    aHeaders.SearchRecord(keys::GLTH::TransDate, key, start, &h);
    return aHeaders.IsamOK ? start : 0;
}

// Fills one line of the entry browser. The record arrives untyped and must be a ledger transaction
// header; the first column is the caption, and the other six follow as subitems.
void saftGlRow(const void* aRecord, TLookupItem& aItem)
{
    const vx::GlEntryCells c = vx::glEntryCells(*static_cast<const gl_trans_header_record_type*>(aRecord));
    aItem.Caption = c.Date;
    aItem.SubItems = {c.HeaderNo, c.Journal, c.Number, c.Mark, c.Property, c.Text};
}

// The tree with at most one node shows, at its foot, the year-end revenue hint in bold above
// the dialog's picture instead of the node.
class SaftEmptyTreeDraw : public QObject {
public:
    // The text and the label are kept by reference, so both must outlive the painting. This also
    // means that a text set later, as CreateForm does, shows at the next repaint. The tree is the
    // parent and deletes this object.
    SaftEmptyTreeDraw(QTreeView* aTree, const QString& aText, const QLabel& aImage)
        : QObject(aTree), tree_(aTree), text_(aText), image_(aImage)
    {
        // A scrolling view paints on its viewport, so the filter has to sit there and not on the
        // tree itself.
        aTree->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override
    {
        // The type first: the viewport also hears of the tree's own destruction, when it is no tree any more.
        if (aEvent->type() != QEvent::Paint || aWatched != tree_->viewport() || !nearlyEmpty())
            return false;
        // From here the whole viewport is painted by hand, and returning true keeps the tree from
        // painting over it. In the other cases the false above leaves the event to the tree.
        QWidget* canvas = tree_->viewport();
        QPainter p(canvas);
        p.fillRect(canvas->rect(), canvas->palette().base());
        QFont bold = p.font();
        bold.setBold(true);
        p.setFont(bold);
        const QPixmap picture = image_.pixmap();
        // Positions are counted from the bottom, and drawText takes the baseline. With a viewport
        // 300 high, a picture 100 high and a font of height 16 and ascent 12, the picture starts
        // at 198 and the text's baseline is at 198 - 16 - 2 + 12 = 192.
        const int pictureTop = canvas->height() - picture.height() - 2;
        const QFontMetrics metrics(bold);
        p.setPen(canvas->palette().color(QPalette::Text));
        p.drawText(24, pictureTop - metrics.height() - 2 + metrics.ascent(), text_);
        p.drawPixmap(2, pictureTop, picture);
        return true;
    }

private:
    bool nearlyEmpty() const
    {
        const QAbstractItemModel* shown = tree_->model();
        const int top = shown ? shown->rowCount() : 0;
        // A single top node without children still counts as empty, so the lone root that OKClick
        // puts in before writing leaves the hint visible. No model at all counts as no rows.
        return top == 0 || (top == 1 && !shown->hasChildren(shown->index(0, 0)));
    }

    QTreeView* tree_;
    const QString& text_;
    const QLabel& image_;
};

// The template's document element alone: the tree while the file is written, and after it when
// the file is not to be shown.
std::shared_ptr<const vx::XmlFileIndex> saftTemplateRoot()
{
    vx::statement::Element root;
    root.Name = QStringLiteral("AuditFile");
    return vx::XmlFileIndex::of(root, QString(), vx::statement::XmlFileRules{});
}

// The typed path with ".xml" for its extension.
QString xmlFileName(const QString& aPath)
{
    // Only the last extension is replaced: "out/a.b.txt" becomes "out/a.b.xml", and "out/a"
    // becomes "out/a.xml".
    const QFileInfo file(aPath);
    return QDir(file.path()).filePath(file.completeBaseName() + QStringLiteral(".xml"));
}

}  // namespace

TiSAF_TSendForm::TiSAF_TSendForm(QWidget* aOwner)
    : TCustForm(aOwner, QStringLiteral("TiSAF_TSendForm"), {bbiPREV, bbiCOPY, bbiSAVE, bbiCANCEL, bbiCHART, bbiPRCHK, _bbiEXIT})
{
    setWindowTitle(QStringLiteral("SAF-T (XSD v2.01) v1.4"));
    // Has to come before the uses of Btr below: the check of the chart of accounts already reads
    // dbACCT in this constructor, and CreateForm reads dbGLTD and dbGLTH.
    OpenBtrs({dbCUST, dbACCT, dbGLJL, dbGLTH, dbGLTD, dbMPTH, dbPDHD, dbPDLN, dbFAHD, dbFALN, dbOAHD, dbINVC, dbWDED,
              dbINLN, dbPCHD, dbPCLN, dbDCHD, dbDCLN});
    buildControls();

    // Both periods start out the same. The change handlers are attached after the dates are set,
    // so this filling does not run them.
    const SaftPeriod selection = SaftDefaultSelection();
    for (TDemoDate* d : {dtFrSelDate, dtFrDate})
        d->setDate(IntDate2DateTime(selection.From));
    for (TDemoDate* d : {dtToSelDate, dtToDate})
        d->setDate(IntDate2DateTime(selection.To));
    dtFrSelDate->setOnChange([this](QObject* s) { SelDateChange(s); });
    dtToSelDate->setOnChange([this](QObject* s) { SelDateChange(s); });

    // Button 1 is the SAF-T chart. It can be chosen only when the accounts hold the classifier;
    // otherwise the selection stays at button 0, "Kitas", which radioGroup has checked.
    SaftAccounts->button(1)->setEnabled(SaftChartHoldsClassifier(*Btr(dbACCT)));

    OwnCompanyCode = vx::ownCompanyCode();
    iSAF_TPath = SaftFolderSetting();
    elPath->setText(SaftDefaultFileName(iSAF_TPath, OwnCompanyCode));
    connect(niPartNo, &QLineEdit::textChanged, this, [this] { niPartChange(); });
    connect(niNoOfParts, &QLineEdit::textChanged, this, [this] { niPartChange(); });
    // idClicked is sent for a user's click, not for a change made by code, so the handler is
    // called once by hand below to bring the two lists of data types into their first state.
    connect(DivideByType, &QButtonGroup::idClicked, this, [this] { rzrgDivideByTypeClick(); });
    rzrgDivideByTypeClick();

    if (QToolButton* run = RunButton()) {
        run->setToolTip(QStringLiteral("Vykdyti"));
        run->setEnabled(true);
        // Drops the connections this button already has to the form, so that one click starts
        // OKClick and nothing else of this form. The two buttons below are treated alike.
        run->disconnect(this);
        connect(run, &QToolButton::clicked, this, [this] { OKClick(); });
    }
    if (QToolButton* chart = Button(bbiCHART)) {
        chart->setToolTip(QStringLiteral("Patikrinti sąskaitų planą"));
        chart->setEnabled(true);
        chart->disconnect(this);
        connect(chart, &QToolButton::clicked, this, [this] { ReportCharOfAccountsExecute(); });
    }
    if (QToolButton* stock = Button(bbiPRCHK)) {
        stock->setToolTip(QStringLiteral("Patikrinti atsargas"));
        // Only where the stock check is part of the program.
        stock->setEnabled(RegisteredDialog(QStringLiteral("TProdCheckForm")) != nullptr);
        stock->disconnect(this);
        connect(stock, &QToolButton::clicked, this, [this] { ProductCheckExecute(); });
    }
    ControlsBuilt();
    ldMode = ldLOOKUP;
    PostAfterCreate();
}

TiSAF_TSendForm::~TiSAF_TSendForm() = default;

void TiSAF_TSendForm::buildControls()
{
    GroupBox1 = new QWidget(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);
    grid->setContentsMargins(6, 6, 6, 4);

    Options = new QWidget(GroupBox1);
    Options->setObjectName(QStringLiteral("Options"));
    auto* options = new QGridLayout(Options);
    options->setContentsMargins(0, 0, 0, 0);

    // Builds one period box and passes its two date fields and two search buttons back through the
    // reference parameters, so both periods share the same layout and wiring.
    const auto period = [this](const char* aName, const QString& aTitle, TDemoDate*& aFrom, TDemoDate*& aTo,
                               const char* aFrButton, const char* aToButton, TLookupButton*& aFrSearch,
                               TLookupButton*& aToSearch) {
        auto* box = new QGroupBox(aTitle, Options);
        box->setObjectName(QLatin1String(aName));
        auto* fields = new QGridLayout(box);
        const auto date = [this, box, fields](const QString& aLabel, int aRow, const char* aButton,
                                              TLookupButton*& aSearch) {
            fields->addWidget(new QLabel(aLabel, box), aRow, 0);
            // The date field is made on a placeholder, and its control then takes over the
            // placeholder's cell. The placeholder is deleted only after the exchange, when the
            // layout no longer holds it.
            auto* place = new QWidget(box);
            fields->addWidget(place, aRow, 1);
            auto* d = new TDemoDate(place);
            fields->replaceWidget(place, d->GetControl());
            delete place;
            aSearch = new TLookupButton(box);
            aSearch->setObjectName(QLatin1String(aButton));
            aSearch->setText(QStringLiteral("..."));
            aSearch->setToolTip(kSaftDateSearchHint);
            aSearch->setFocusControl(d->GetControl());
            fields->addWidget(aSearch, aRow, 2);
            // The button pointer is copied into the lambda, as aSearch is only a reference
            // parameter of this call. sbGlClick uses the pointer to tell which date is meant.
            connect(aSearch, &QToolButton::clicked, this, [this, b = aSearch] { sbGlClick(b); });
            return d;
        };
        aFrom = date(QStringLiteral("Nuo"), 0, aFrButton, aFrSearch);
        aTo = date(QStringLiteral("Iki"), 1, aToButton, aToSearch);
        return box;
    };
    rzgbPeriod = period("rzgbPeriod", QStringLiteral("Teikiamas laikotarpis"), dtFrDate, dtToDate, "sbFrDate",
                        "sbToDate", sbFrDate, sbToDate);
    rzgbSelection = period("rzgbSelection", QStringLiteral("Tikrinamas laikotarpis"), dtFrSelDate, dtToSelDate,
                           "sbFrSelDate", "sbToSelDate", sbFrSelDate, sbToSelDate);
    options->addWidget(rzgbPeriod, 0, 0);
    options->addWidget(rzgbSelection, 0, 1);

    rzrgSAF_TAccounts = radioGroup(Options, "rzrgSAF_TAccounts", QStringLiteral("Sąskaitų planas"),
                                   {QStringLiteral("Kitas"), QStringLiteral("SAF-T")}, SaftAccounts, 1);
    options->addWidget(rzrgSAF_TAccounts, 1, 0);
    rzgbPart = new QGroupBox(QStringLiteral("Dalis / Skaičius"), Options);
    rzgbPart->setObjectName(QStringLiteral("rzgbPart"));
    auto* part = new QHBoxLayout(rzgbPart);
    niPartNo = partEdit(rzgbPart, "niPartNo", QStringLiteral("rinkmenos dalies numeris"));
    niNoOfParts = partEdit(rzgbPart, "niNoOfParts", QStringLiteral("rinkmenos dalių skaičius"));
    auto* hash = new QLabel(QStringLiteral("#"), rzgbPart);
    hash->setObjectName(QStringLiteral("StaticText1"));
    auto* of = new QLabel(QStringLiteral("iš"), rzgbPart);
    of->setObjectName(QStringLiteral("sParts"));
    part->addWidget(hash);
    part->addWidget(niPartNo);
    part->addWidget(of);
    part->addWidget(niNoOfParts);
    part->addStretch(1);
    options->addWidget(rzgbPart, 1, 1);

    rzGroupBox2 = new QGroupBox(QStringLiteral("SAF-T skaidymas"), Options);
    rzGroupBox2->setObjectName(QStringLiteral("rzGroupBox2"));
    auto* division = new QVBoxLayout(rzGroupBox2);
    rzrgDivideByType = radioGroup(rzGroupBox2, "rzrgDivideByType", QStringLiteral("pagal duomenų pobūdį"),
                                  {QStringLiteral("Ne"), QStringLiteral("Taip")}, DivideByType, 2);
    rzcgDataTypes = checkGroup(rzGroupBox2, "rzcgDataTypes", QStringLiteral("Naudojami SAF-T elementai"),
                               dataTypeItems(), 2);
    // Without division by type all kinds of data go into the file, so these boxes only show that:
    // ticked and locked. The radio buttons made next take their place when the file is divided.
    for (QCheckBox* c : rzcgDataTypes->findChildren<QCheckBox*>()) {
        c->setChecked(true);
        c->setEnabled(false);
    }
    rzrgDataTypes = radioGroup(rzGroupBox2, "rzrgDataTypes", QStringLiteral("Naudojami SAF-T elementai"),
                               dataTypeItems(), DataTypes, 2);
    rzrgDataTypes->hide();
    division->addWidget(rzrgDivideByType);
    division->addWidget(rzcgDataTypes);
    division->addWidget(rzrgDataTypes);
    options->addWidget(rzGroupBox2, 2, 0, 1, 2);

    // The order of these boxes is the order of run.IgnoreMovements, which OKClick fills by index.
    rzcgMovementsOfGoods = checkGroup(Options, "rzcgMovementsOfGoods", QStringLiteral("Ignoruoti prekių judėjimo neatitikimus"),
                                      {QStringLiteral("Nerastas dokumentas"), QStringLiteral("Gauta <> Kortelėje"),
                                       QStringLiteral("Išduota <> Kortelėje")},
                                      1);
    options->addWidget(rzcgMovementsOfGoods, 3, 0);
    // The four ids, 0 to 3, serve as indexes into the levels array of ShowTree; 0 means that no
    // tree is loaded after the run.
    rzrgShowXML = radioGroup(Options, "rzrgShowXML", QStringLiteral("Atvaizduoti XML"),
                             {QStringLiteral("Ne"), QStringLiteral("iki 1-o lygio"), QStringLiteral("iki 2-o lygio"),
                              QStringLiteral("Visą")},
                             ShowXML, 1);
    options->addWidget(rzrgShowXML, 3, 1);
    options->setRowStretch(4, 1);

    rztvXML = new QTreeView(GroupBox1);
    rztvXML->setObjectName(QStringLiteral("rztvXML"));
    rztvXML->setHeaderHidden(true);
    // Long values scroll sideways instead of being cut.
    rztvXML->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    rztvXML->header()->setStretchLastSection(false);
    rztvXML->setMinimumWidth(320);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ImageList1().value(21));
    Image1->hide();
    // No pointer is kept, because the tree owns the object. It refers to rvnStr, which is filled
    // only in CreateForm.
    new SaftEmptyTreeDraw(rztvXML, rvnStr, *Image1);

    RzGlyphStatus1 = new QProgressBar(GroupBox1);
    RzGlyphStatus1->setObjectName(QStringLiteral("RzGlyphStatus1"));
    RzGlyphStatus1->setRange(0, SaftStepCount);
    RzGlyphStatus1->setValue(0);
    RzGlyphStatus1->setFormat(QStringLiteral("%v / %m"));

    lPath = new QLabel(QStringLiteral("Į aplanką"), GroupBox1);
    lPath->setObjectName(QStringLiteral("lPath"));
    elPath = new TLookupEdit(GroupBox1);
    elPath->setObjectName(QStringLiteral("elPath"));
    elPath->setToolTip(QStringLiteral("SAF-T rinkmena"));
    elPath->LeftButton()->setVisible(false);
    connect(elPath->RightButton(), &QAction::triggered, this, [this] { sbPathClick(); });

    auto* status = new QWidget(GroupBox1);
    status->setObjectName(QStringLiteral("StatusPanels"));
    auto* panels = new QHBoxLayout(status);
    panels->setContentsMargins(0, 0, 0, 0);
    const auto panel = [status](const char* aName) {
        auto* l = new QLabel(status);
        l->setObjectName(QLatin1String(aName));
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumHeight(l->fontMetrics().height() + 6);
        return l;
    };
    StatusPanel0 = panel("StatusPanel0");
    // A long message is cut at the panel's end (its hint holds it whole), not widening the window.
    StatusPanel0->setMinimumWidth(0);
    StatusPanel0->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    StatusPanel1 = panel("StatusPanel1");
    // The width is measured on a sample with five digits, so the panel does not change size as the
    // memory figure grows during a run.
    StatusPanel1->setFixedWidth(StatusPanel1->fontMetrics().horizontalAdvance(QStringLiteral("Sunaudota RAM - 99999MB")) + 12);
    panels->addWidget(StatusPanel0, 1);
    panels->addWidget(StatusPanel1);

    grid->addWidget(Options, 0, 0, 1, 2);
    grid->addWidget(rztvXML, 0, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(0, 1);
    grid->addWidget(RzGlyphStatus1, 1, 0, 1, 3);
    grid->addWidget(lPath, 2, 0);
    grid->addWidget(elPath, 2, 1, 1, 2);
    grid->addWidget(status, 3, 0, 1, 3);

    // The navigation panel may be absent and then adds no height. The size hint is read after all
    // controls are in the grid, as it would be too small before.
    const int navHeight = NavPanel ? NavPanel->height() : 0;
    const QSize wanted = GroupBox1->sizeHint();
    resize(wanted.width() + 120, wanted.height() + navHeight + 8);
}

void TiSAF_TSendForm::CreateForm()
{
    TCustForm::CreateForm();
    vx::RunHooks hooks;
    // The arguments change places: the hook passes the maximum first, ProgressStart wants the
    // title first.
    hooks.progressStart = [this](int aMax, const QString& aTitle) { ProgressStart(aTitle, aMax); };
    hooks.progressStep = [this] { ProgressStep(1); };
    hooks.progressStop = [this] { ProgressStop(); };
    // The hint is worked out from the ledger files with progress shown. The painter reads rvnStr
    // by reference, so the repaint below is enough to bring the text into view.
    rvnStr = SaftRevenueHint(*Btr(dbGLTD), *Btr(dbGLTH), hooks);
    rztvXML->viewport()->update();
}

QToolButton* TiSAF_TSendForm::RunButton() const { return Button(bbiCOPY); }

QString TiSAF_TSendForm::StatusText(int aPanel) const { return (aPanel == 0 ? StatusPanel0 : StatusPanel1)->text(); }

void TiSAF_TSendForm::setStatus(int aPanel, const QString& aText)
{
    QLabel* panel = aPanel == 0 ? StatusPanel0 : StatusPanel1;
    panel->setText(aText);
    panel->setToolTip(aText);
    // Repaints at once, since during a run control may not return to the event loop for a while.
    panel->repaint();
}

void TiSAF_TSendForm::showStep(int aStep)
{
    RzGlyphStatus1->setValue(aStep);
    RzGlyphStatus1->repaint();
    // Lets the window redraw between the steps. User input stays queued, so a click cannot start
    // another handler from inside the writing.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TiSAF_TSendForm::showMemory()
{
    setStatus(1, QStringLiteral("Sunaudota RAM - ") + QString::number(UsedMemoryMB()) + QStringLiteral("MB"));
}

// Copies a changed end of the checked period to the same end of the submitted one. It works one
// way only: a submitted date can be changed on its own afterwards, until the checked date changes
// again.
void TiSAF_TSendForm::SelDateChange(QObject* Sender)
{
    if (Sender == dtFrSelDate->GetControl())
        dtFrDate->setDate(dtFrSelDate->Date());
    else if (Sender == dtToSelDate->GetControl())
        dtToDate->setDate(dtToSelDate->Date());
}

void TiSAF_TSendForm::sbPathClick()
{
    if (inProgress || choosingFolder_)
        return;
    const QString current = elPath->text().trimmed();
    const QFileInfo file(current);
    const QString folder = file.path();
    QString chosen;
    {
        // The scope is given choosingFolder_, which the other handlers and FormClose test. It ends
        // with the block, before the path is changed.
        vx::FolderChoiceScope scope(this, GroupBox1, choosingFolder_);
        chosen = SelectFolder(QStringLiteral("SAF-T ataskaitos katalogas"), folder);
    }
    // Both paths are cleaned for the comparison, so "a/b/" and "a/b" count as the same folder. An
    // empty answer means nothing was chosen; in both cases the text stays as typed.
    if (chosen.isEmpty() || QDir::cleanPath(chosen) == QDir::cleanPath(folder))
        return;
    elPath->setText(QDir(chosen).filePath(file.fileName()));
}

bool TiSAF_TSendForm::FormClose()
{
    // The folder picker belongs to this window while it is open.
    if (choosingFolder_)
        return false;
    return TCustForm::FormClose();
}

bool TiSAF_TSendForm::FormKeyDown(QKeyEvent* e)
{
    // During a run Escape asks the run to stop and goes no further; with no run active the key
    // takes its usual way through the base class.
    if (run_ && e->key() == Qt::Key_Escape) {
        run_->stop();
        return true;
    }
    return TCustForm::FormKeyDown(e);
}

void TiSAF_TSendForm::niPartChange()
{
    // Rebuilds the file name from its stem, cut at the first "#" or else at ".xml". "out/X.xml"
    // with part 2 of 3 becomes "out/X#2of3.xml"; a change to 3 of 3 cuts at "#" again, so suffixes
    // do not pile up.
    const QString path = elPath->text();
    int end = path.indexOf(QLatin1Char('#'));
    if (end < 0)
        end = path.indexOf(QStringLiteral(".xml"), 0, Qt::CaseInsensitive);
    QString base = end < 0 ? QString() : path.left(end);
    const QString part = niPartNo->text().trimmed();
    const QString parts = niNoOfParts->text().trimmed();
    // A suffix is added only when both fields are filled and one of them is above 1, so part 1 of
    // 1 gives the plain name back.
    if (!part.isEmpty() && !parts.isEmpty() && (part.toInt() > 1 || parts.toInt() > 1))
        base += QLatin1Char('#') + part + QStringLiteral("of") + parts;
    elPath->setText(base + QStringLiteral(".xml"));
}

void TiSAF_TSendForm::rzrgDivideByTypeClick()
{
    const bool divided = DivideByType->checkedId() == 1;
    rzcgDataTypes->setVisible(!divided);
    rzrgDataTypes->setVisible(divided);
    if (divided) {
        // Switching division on starts again from the first type, whatever was chosen the last
        // time.
        DataTypes->button(0)->setChecked(true);
    } else {
        for (QCheckBox* c : rzcgDataTypes->findChildren<QCheckBox*>()) {
            c->setChecked(true);
            c->setEnabled(false);
        }
    }
}

void TiSAF_TSendForm::sbGlClick(QObject* Sender)
{
    if (inProgress || choosingFolder_ || glPicker_.Open())
        return;
    const std::pair<QObject*, TDemoDate*> dates[] = {
        {sbFrDate, dtFrDate}, {sbToDate, dtToDate}, {sbFrSelDate, dtFrSelDate}, {sbToSelDate, dtToSelDate}};
    TDemoDate* edit = nullptr;
    for (const auto& [button, date] : dates)
        if (button == Sender)
            edit = date;
    if (!edit)
        return;
    // Remembers the field until the browser reports a choice or is cancelled. The guard above
    // refuses a second browser, so there is one pending field at a time.
    Active = edit;
    TVexaBtrieve& headers = *Btr(dbGLTH);
    vx::PickRequest request;
    request.File = &headers;
    request.Key = keys::GLTH::TransDate;
    request.StartAt = saftGlStartAt(headers, DateTime2IntDate(edit->Date()));
    request.Columns.Captions = {QStringLiteral("Data"),    QStringLiteral("#"),       QStringLiteral("Žurnalas"),
                                QStringLiteral("Nr"),      QStringLiteral("*"),      QStringLiteral("Požymis"),
                                QStringLiteral("Turinys")};
    const int box = GroupBox1->width();
    // Columns grow in proportion to the box but do not shrink below their base widths: in a box
    // 1054 wide, the width 64 becomes 64 * 1054 / 527 = 128.
    for (const int w : kSaftGlWidths)
        request.Columns.Widths << (box > kSaftGlBaseWidth ? w * box / kSaftGlBaseWidth : w);
    request.Columns.Row = saftGlRow;
    request.PickedAt = [this, &headers](int32_t aPosition, TKeyNumber) {
        // Active is cleared before the record is read, so an error from GetDirect does not leave a
        // field pending.
        TDemoDate* target = Active;
        Active = nullptr;
        if (aPosition == 0 || !target)
            return;
        // An entry gone meanwhile raises the file error; the date stays.
        headers.GetDirect(aPosition);
        const auto& h = *static_cast<const gl_trans_header_record_type*>(headers.Data());
        target->setDate(IntDate2DateTime(h.TransDate));
        // A picked date of the checked period is passed on to the submitted one explicitly, as if
        // the user had typed it.
        if (target == dtFrSelDate || target == dtToSelDate)
            SelDateChange(target->GetControl());
    };
    request.Cancelled = [this] { Active = nullptr; };
    glPicker_.Start(GroupBox1, "LookupGl", request);
}

// Shared last step of the two checking buttons: takes over a form already made, shows it through
// aShow and reports a failure here, so the callers need no handling of their own for it.
void TiSAF_TSendForm::openChecking(QWidget* aForm, const std::function<void(QWidget*)>& aShow)
{
    tmpForm = aForm;
    try {
        aShow(aForm);
    } catch (...) {
        // A dialog that cannot be shown is given up; the error still reaches the user.
        delete aForm;
        TGlobalHandler::ProcExcept(std::current_exception());
    }
}

void TiSAF_TSendForm::ReportCharOfAccountsExecute()
{
    if (inProgress || choosingFolder_)
        return;
    TChartForm* chart = nullptr;
    try {
        chart = new TChartForm(this);
    } catch (...) {
        TGlobalHandler::ProcExcept(std::current_exception());
        return;
    }
    // The form has this dialog as its parent, so without the window flag it would be laid inside
    // the dialog as a child widget.
    chart->setWindowFlag(Qt::Window);
    openChecking(chart, [](QWidget* aForm) { static_cast<TChartForm*>(aForm)->PresetUsedAccounts(); });
}

void TiSAF_TSendForm::ProductCheckExecute()
{
    if (inProgress || choosingFolder_)
        return;
    // The stock check is looked up by its registered name, so this code does not depend on its
    // class. With no registration, or when create gives null, nothing happens.
    const TDialogRegistration* registration = RegisteredDialog(QStringLiteral("TProdCheckForm"));
    if (!registration)
        return;
    QWidget* check = nullptr;
    try {
        check = registration->create(this, TActionEntry{});
    } catch (...) {
        TGlobalHandler::ProcExcept(std::current_exception());
        return;
    }
    if (!check)
        return;
    check->setWindowFlag(Qt::Window);
    openChecking(check, [](QWidget* aForm) { aForm->show(); });
}

void TiSAF_TSendForm::ShowTree(const QString& aFile, int aLevel)
{
    static constexpr vx::XmlTreeExpand levels[] = {vx::XmlTreeExpand::None, vx::XmlTreeExpand::Level1,
                                                   vx::XmlTreeExpand::Level2, vx::XmlTreeExpand::All};
    // Read beside the window, which keeps answering; a stop or a refusal leaves the view as it was.
    const vx::RunHooks hooks = run_ ? run_->hooks(QStringLiteral("minutėlę...")) : vx::RunHooks{};
    // The file is read before ShowXmlIndex is entered, so an exception from reading leaves the
    // present tree alone. aLevel must be 0 to 3, as it indexes the array above.
    vx::ShowXmlIndex(rztvXML, vx::readTaxFileTree(aFile, QStringLiteral("SAF-T rinkmena"), hooks), levels[aLevel]);
}

void TiSAF_TSendForm::OKClick()
{
    QToolButton* runButton = RunButton();
    if (inProgress || (runButton && !runButton->isEnabled()))
        return;
    // Exceptions that need a message box are kept here and dealt with after the block, when the
    // run object is gone and the dialog is no longer held by it.
    std::exception_ptr other, treeRefused;
    bool closeAsked = false;
    {
        vx::DialogRun busy(*this, Options, {runButton});
        run_ = &busy;
        // Declared after busy and therefore destroyed before it, so run_ is null again by the time
        // the run object goes, also when an exception leaves the block.
        const auto runGone = qScopeGuard([this] { run_ = nullptr; });
        vx::RunHooks hooks = busy.hooks();
        hooks.status = [this](const QString& aText) { setStatus(0, aText); };
        setStatus(0, QString());
        setStatus(1, QString());
        // This memory is held only to be given back in the std::bad_alloc handler, where building
        // the message needs some itself.
        auto reserve = std::make_unique<char[]>(kReserveBytes);
        treeFilling_ = false;
        try {
            const bool divided = DivideByType->checkedId() == 1;
            // checkedId() is -1 when nothing is checked; max turns that into the first type. The
            // value matters only when the file is divided.
            const auto type = SaftDataType(std::max(0, DataTypes->checkedId()));
            // The checked period is passed before the submitted one. The lambda lets the run reach
            // this form's open data files by their type.
            SaftRun run([this](db_type aDb) -> TVexaBtrieve& { return *Btr(aDb); },
                        SaftAccounts->checkedId() == 1 ? SaftChart::Saft : SaftChart::Other,
                        {DateTime2IntDate(dtFrSelDate->Date()), DateTime2IntDate(dtToSelDate->Date())},
                        {DateTime2IntDate(dtFrDate->Date()), DateTime2IntDate(dtToDate->Date())});
            if (divided) {
                // A divided file holds one kind of data, so all kinds are switched off before the
                // chosen one is set. Otherwise Types stays as SaftRun made it.
                run.Types.fill(false);
                run.Types[type] = true;
            }
            const QList<QCheckBox*> ignore = rzcgMovementsOfGoods->findChildren<QCheckBox*>();
            // Box i sets flag i; the second bound keeps the index inside the array if the numbers
            // of boxes and flags ever differ.
            for (int i = 0; i < ignore.size() && i < int(run.IgnoreMovements.size()); ++i)
                run.IgnoreMovements[std::size_t(i)] = ignore[i]->isChecked();
            SaftHeaderChoice choice;
            choice.Divided = divided;
            choice.Type = type;
            choice.NumberOfParts = niNoOfParts->text();
            choice.PartNumber = niPartNo->text();
            // Every missing set-up item at once, before anything is written, rather than one a run.
            const QStringList missing = vx::saft::SaftMissingItems(run, hooks);
            busy.stopProgress();
            if (!missing.isEmpty()) {
                setStatus(0, QStringLiteral("SAF-T rinkmena nesudaryta: trūksta duomenų (%1).").arg(missing.size()));
                vx::showMessageBox(QStringLiteral("SAF-T rinkmena nesudaryta"),
                                   QStringLiteral("Prieš sudarant SAF-T rinkmeną reikia užpildyti:\n• ") +
                                       missing.join(QStringLiteral("\n• ")));
            } else {
                showStep(1);

                // Without a path the file is written for the tree alone.
                QTemporaryDir scratch;
                QString target = elPath->text().trimmed();
                const bool forTreeAlone = target.isEmpty();
                if (forTreeAlone) {
                    if (!scratch.isValid())
                        throw ETaxFileError(QStringLiteral("Nepavyko sukurti laikinos rinkmenos: ") + scratch.errorString());
                    target = scratch.filePath(QStringLiteral("SAF-T.xml"));
                } else {
                    target = xmlFileName(target);
                    // The folder the dialog proposes is made on its first use.
                    const QString folder = QFileInfo(target).absolutePath();
                    // The "/x" stands in for a file name, so absolutePath gives the proposed
                    // folder itself in the same form as the target's folder. Only that folder is
                    // created here; another one is left to the writer.
                    if (!iSAF_TPath.isEmpty() && folder == QFileInfo(iSAF_TPath + QStringLiteral("/x")).absolutePath() &&
                        !vx::makeFolders(folder))
                        throw ETaxFileError(QStringLiteral("Nepavyko sukurti aplanko ") + QDir::toNativeSeparators(folder));
                }
                // Replaces the tree of an earlier run before the writing starts, so old content is
                // not shown beside a new file.
                vx::ShowXmlIndex(rztvXML, saftTemplateRoot(), vx::XmlTreeExpand::None);
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

                WriteSaftFile(run, choice, Sections, target, {[this](int k) { showStep(k); }, [this] { showMemory(); }},
                              hooks);
                // Fills the bar even if the last reported step was below the maximum.
                RzGlyphStatus1->setValue(RzGlyphStatus1->maximum());
                if (const int level = ShowXML->checkedId(); level > 0) {
                    // Tells the std::bad_alloc handler which advice to give. It stays true when an
                    // exception leaves the block and is put back after the handlers.
                    treeFilling_ = true;
                    try {
                        ShowTree(target, level);
                    } catch (const vx::RunStopped&) {
                        // A saved file stands; one written for its tree alone is gone with it.
                        if (forTreeAlone)
                            throw;
                    } catch (const EXmlFileError&) {
                        // The file stands; why its tree is not shown comes after the run.
                        treeRefused = std::current_exception();
                    }
                    treeFilling_ = false;
                    ProgressStop();
                }
                setStatus(0, kDone);
                showMemory();
            }
        } catch (const std::bad_alloc& e) {
            // The reserve goes first, then the tree's content, and only then is the message built;
            // in another order the message could itself run out of memory.
            reserve.reset();
            vx::ShowXmlIndex(rztvXML, nullptr);
            setStatus(0, QString::fromLocal8Bit(e.what()) + (treeFilling_ ? kTooMuchForTree : kTooMuchForFile));
        } catch (const vx::RunStopped&) {
            setStatus(0, kStopped);
        } catch (const EVexadorException& e) {
            setStatus(0, e.message());
        } catch (...) {
            // Anything not known here is kept until the progress display and the run have been
            // ended, then thrown on to the caller.
            other = std::current_exception();
        }
        treeFilling_ = false;
        ProgressStop();
        // The run says whether closing was asked for while it worked. The close waits until the
        // block is left, as the form must not go while busy still refers to it.
        closeAsked = busy.end();
    }
    if (other)
        std::rethrow_exception(other);
    // The file itself was written; this only explains why its tree is absent. The message is
    // dropped when the window is about to close.
    if (treeRefused && !closeAsked) {
        try {
            std::rethrow_exception(treeRefused);
        } catch (const EXmlFileError& e) {
            ShowException(e);
        }
    }
    if (closeAsked)
        close();
}
