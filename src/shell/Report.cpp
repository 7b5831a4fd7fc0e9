/*
 * Shows a report made of grids as pages and prints or exports them. The constructor builds the
 * controls and gathers the printer's and the stored settings; the first show posts
 * WM_RENDERREPORT, whose handler fills the toolbar and runs the layout. Toolbar edits go into
 * PrntSettings and through changed() to a new layout. A running layout lets events through, so
 * handlers can run in the middle of it: layoutRunning_, loadingToolbar_ and the enabled state of
 * the Cancel button keep them apart. The exports share writeExport for the file and exported for
 * telling about it and opening it.
 */
#include "shell/Report.h"

#include "data/DUtils.h"
#include "data/DocumentFile.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/lBtrieve.h"
#include "platform/workbook/Workbook.h"
#include "shell/ButtonImages.h"
#include "shell/ExceptionReport.h"
#include "shell/MessageHook.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/NumInput.h"
#include "shell/PrinterSetup.h"
#include "shell/ReportExport.h"
#include "shell/ReportPreview.h"
#include "shell/ShellOpen.h"
#include "shell/WrittenFile.h"
#include "platform/files/OwnerOnly.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

QPointer<TReportForm> ReportForm;

namespace {

const QString kPrintingSuffix = QStringLiteral(" - Spausdiname...");
const QString kWait = QStringLiteral("minutėlę...");
const QString kNoPrinterPdf =
    QStringLiteral("Spausdintuvas neįdiegtas, todėl ataskaita neatspausdinta. Ar įrašyti ją PDF failu?");
constexpr int kInitialFontSize = 8;   // the report font the form starts with
constexpr int kUserPaper = 256;       // paper code of a size of one's own
constexpr int kZoomPercents[] = {50, 100, 150, 200};
int pumpMs = 100;                     // a running layout lets events through this often

// Empty until setReportSaveAnswerer installs one; writeExport asks with a file dialog as long as
// it is empty. The local static is built at the first call, so the setter may run at any time.
vx::ReportSaveAnswerer& saveAnswerer()
{
    static vx::ReportSaveAnswerer installed;
    return installed;
}

// The form's constructor asks this once, so a factory has to be installed before the form is made.
// While it is empty the form makes a high-resolution QPrinter.
vx::ReportPrinterFactory& printerFactory()
{
    static vx::ReportPrinterFactory installed;
    return installed;
}

// What the viewer takes from a printer: its defaults and its unprintable margins.
struct PrinterFacts {
    TPrinterDefaults defaults;
    TMarginsMm minimum;
    QSizeF paperMm;
    bool userPaper = false;
};

PrinterFacts printerFacts(const QPrinter& printer)
{
    PrinterFacts f;
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF min = layout.minimumMargins();
    // Least margins are rounded up to whole millimetres, because rounding down would put text in
    // the strip the printer cannot reach: 4.23 becomes 5. The 1e-6 taken off first keeps
    // floating-point noise from costing a millimetre, so 5.0000001 stays 5 and does not become 6.
    f.minimum = {static_cast<int>(std::ceil(min.left() - 1e-6)), static_cast<int>(std::ceil(min.top() - 1e-6)),
                 static_cast<int>(std::ceil(min.right() - 1e-6)), static_cast<int>(std::ceil(min.bottom() - 1e-6))};
    const QPageSize size = layout.pageSize();
    f.paperMm = size.size(QPageSize::Millimeter);
    // PaperSize holds a Windows paper code, so a size without such a code is treated as one of the
    // user's own, just like a custom one.
    f.userPaper = size.id() == QPageSize::Custom || size.windowsId() == 0;
    // The index is -1 when the printer writes to a file, and also when its name is not among the
    // installed printers.
    f.defaults.printerIndex =
        printer.outputFormat() == QPrinter::NativeFormat
            ? static_cast<int32_t>(QPrinterInfo::availablePrinterNames().indexOf(printer.printerName()))
            : -1;
    f.defaults.formName = size.name();
    f.defaults.paperSize = f.userPaper ? kUserPaper : size.windowsId();
    f.defaults.landscape = layout.orientation() == QPageLayout::Landscape;
    f.defaults.minLeft = static_cast<float>(f.minimum.left);
    f.defaults.minTop = static_cast<float>(f.minimum.top);
    f.defaults.minRight = static_cast<float>(f.minimum.right);
    f.defaults.minBottom = static_cast<float>(f.minimum.bottom);
    return f;
}

// Copies the printer's paper into the settings. The millimetre fields are written just for a size
// of the user's own; for another size they keep what they held, which does no harm because paperOf
// reads them only together with kUserPaper. The form name is converted first and cut to 63
// afterwards, so the limit applies to the stored form.
void takePaper(TPrntSettings& s, const PrinterFacts& f)
{
    s.PrinterIndex = f.defaults.printerIndex;
    s.FormName.setRaw(String2Kbl(f.defaults.formName).left(63));
    s.PaperSize = f.defaults.paperSize;
    s.Orient = f.defaults.landscape ? 1 : 0;
    if (f.userPaper) {
        // A size of one's own is kept in millimetres, so that it can be set again.
        s.mmPaperWidth = static_cast<int32_t>(std::lround(f.paperMm.width()));
        s.mmPaperLength = static_cast<int32_t>(std::lround(f.paperMm.height()));
    }
}

// The way back from takePaper. A size of the user's own needs both lengths above zero; otherwise
// the paper code is looked up, and a code Qt does not know ends as A4.
QPageSize paperOf(const TPrntSettings& s)
{
    if (s.PaperSize == kUserPaper && s.mmPaperWidth > 0 && s.mmPaperLength > 0)
        return QPageSize(QSizeF(s.mmPaperWidth, s.mmPaperLength), QPageSize::Millimeter, s.FormName.text());
    const QPageSize::PageSizeId id = QPageSize::id(s.PaperSize);
    return QPageSize(id == QPageSize::Custom ? QPageSize::A4 : id);
}

// The settings keep margins as floats while the edits and the clamping work in whole millimetres,
// so 9.6 is taken as 10.
TMarginsMm storedMargins(const TPrntSettings& s)
{
    const auto mm = [](float v) { return static_cast<int>(std::lround(v)); };
    return {mm(s.mmLeft), mm(s.mmTop), mm(s.mmRight), mm(s.mmBottom)};
}

void storeMargins(TPrntSettings& s, const TMarginsMm& m)
{
    s.mmLeft = static_cast<float>(m.left);
    s.mmTop = static_cast<float>(m.top);
    s.mmRight = static_cast<float>(m.right);
    s.mmBottom = static_cast<float>(m.bottom);
}

// Zero stands for empty or unreadable text; PageNoChange turns it down because pages count from 1.
int wholeNumber(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// A date typed in the company's picture, given a four-digit year.
QString withFullYear(const QString& text)
{
    int errorPos = 0;
    const int32_t date = Str2IntDate(text, errorPos);
    // Text that does not parse as a date, or gives no positive date number, goes back as it came.
    if (errorPos != 0 || date <= 0)
        return text;
    int32_t d = 0, m = 0, y = 0;
    IntDate2DMY(date, d, m, y);
    return IntDate2Str4(DMY2IntDate(uint16_t(d), uint16_t(m), uint16_t(y)));
}

QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

QLineEdit* marginEdit(QWidget* parent, const QString& name, const QString& hint)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setToolTip(hint);
    e->setFixedWidth(30);
    e->setMaxLength(3);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// Takes whole numbers from 1. No upper limit is set here, since the page count changes from layout
// to layout; the readers of these edits check it against TotalPages.
TNumInp* pageEdit(QWidget* parent, const QString& name, const QString& hint)
{
    auto* e = new TNumInp(parent);
    e->setObjectName(name);
    e->setDatatype(dtWord);
    e->setDecimals(0);
    e->setMin(1);
    e->setToolTip(hint);
    e->setFixedWidth(40);
    return e;
}

// Runs `restore` when the scope ends, also when it ends by an exception.
class Finally {
public:
    explicit Finally(std::function<void()> restore) : restore_(std::move(restore)) {}
    // A destructor that throws ends the program, so the function given must not let an exception
    // out.
    ~Finally() { restore_(); }
    // A copy would run the function a second time, so copying is ruled out.
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;

private:
    std::function<void()> restore_;
};

}  // namespace

void vx::setReportSaveAnswerer(ReportSaveAnswerer a) { saveAnswerer() = std::move(a); }
void vx::setReportPrinterFactory(ReportPrinterFactory f) { printerFactory() = std::move(f); }
// A negative interval becomes 0, and with 0 each keepGoing call of the layout processes events.
void vx::setReportEventPumpInterval(int milliseconds) { pumpMs = std::max(0, milliseconds); }

// Page, print, export and cancel buttons start disabled, as there are no pages yet; beginDoc and
// endDoc switch them later. The printer is made in the initializer list because the settings at
// the end of the body are derived from it.
TReportForm::TReportForm(QWidget* aOwner, uint16_t aReportNo)
    : TLookupForm(aOwner, QStringLiteral("ReportForm"),
                  {bbiFIRST, bbiPREV, bbiLOOKUP, bbiNEXT, bbiLAST, bbiPRINT, bbiWORD, bbiTABLE, bbiEXCEL, bbiADOBE,
                   bbiCANCEL}),
      ReportNo(aReportNo),
      printer_(printerFactory() ? printerFactory()() : std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setWindowTitle(QStringLiteral("Ataskaita"));
    resize(672, 464);
    // Left of the panel lies the page list: where an export went may take its rows.
    NoteOverContent = true;

    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    box->setFrameStyle(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    auto* bar = new QWidget(box);
    bar->setObjectName(QStringLiteral("StandardToolBar"));
    buildToolbar(bar);
    column->addWidget(bar);
    // The toolbar's buttons shrink below their captions in a narrower window.
    resize(std::max(width(), bar->sizeHint().width() + 16), height());
    auto* pages = new QHBoxLayout;
    pages->setSpacing(2);
    ThumbnailPreview = new TThumbnailPreview(box);
    ThumbnailPreview->setFixedWidth(115);
    PrintPreview1 = new TPrintPreview(box);
    pages->addWidget(ThumbnailPreview);
    pages->addWidget(PrintPreview1, 1);
    column->addLayout(pages, 1);

    // The panel: page buttons, print and the exports; the page number edit stands where
    // the search button would.
    for (TsbName b : {bbiFIRST, bbiPREV, bbiNEXT, bbiLAST})
        Button(b)->setEnabled(false);
    const std::pair<TsbName, const char16_t*> hints[] = {
        {bbiPRINT, u"Spausdinti"}, {bbiWORD, u"Perkelti į Word'ą"}, {bbiTABLE, u"Perkelti į lentelę Word'e"},
        {bbiEXCEL, u"Perkelti į Excel'į"}, {bbiADOBE, u"Perkelti į PDF"}, {bbiCANCEL, u"Nutraukti"}};
    for (const auto& [b, hint] : hints) {
        Button(b)->setToolTip(QString::fromUtf16(hint));
        Button(b)->setEnabled(false);
    }
    QToolButton* lookup = Button(bbiLOOKUP);
    lookup->hide();
    PageNo = pageEdit(NavPanel, QStringLiteral("PageNo"), QStringLiteral("Pereiti į psl"));
    PageNo->setGeometry(lookup->x() - 3, lookup->y(), lookup->width() + 6, lookup->height());
    // pageEdit has fixed the width at 40, and that limit would win over the geometry just set, so
    // the fixed width is set anew.
    PageNo->setFixedWidth(lookup->width() + 6);

    connect(Button(bbiPRINT), &QToolButton::clicked, this, [this] { guarded([this] { PrintSpeedButtonClick(); }); });
    connect(Button(bbiWORD), &QToolButton::clicked, this, [this] { guarded([this] { WordSpeedButtonClick(); }); });
    connect(Button(bbiTABLE), &QToolButton::clicked, this, [this] { guarded([this] { TableSpeedButtonClick(); }); });
    connect(Button(bbiEXCEL), &QToolButton::clicked, this,
            [this] { guarded([this] { ExcelSpeedButtonClick(false); }); });
    connect(Button(bbiADOBE), &QToolButton::clicked, this,
            [this] { guarded([this] { ExcelSpeedButtonClick(true); }); });
    connect(PageNo, &QLineEdit::textChanged, this, [this] { PageNoChange(); });
    connect(PrintPreview1, &TPrintPreview::Change, this, [this] {
        // While a layout runs the buttons belong to beginDoc and endDoc; endDoc brings them and
        // the page number up to date when it is over.
        if (layoutRunning_)
            return;
        const bool canPrint = vx::printerInstalled(*printer_) && PrintPreview1->TotalPages() > 0;
        Button(bbiPRINT)->setEnabled(canPrint);
        sbPrntPages->setEnabled(canPrint);
        setPageNo(PrintPreview1->CurrentPage());
        SetNavButtons();
    });
    connect(PrintPreview1, &TPrintPreview::ZoomChange, this, [this] {
        // Stays -1, no entry selected, when the zoom is none of the listed percentages, such as
        // 120.
        int index = -1;
        switch (PrintPreview1->ZoomState()) {
        case zsZoomToWidth: index = 4; break;
        case zsZoomToHeight: index = 5; break;
        case zsZoomToFit: index = 6; break;
        case zsZoomOther:
            for (int i = 0; i < 4; ++i)
                if (kZoomPercents[i] == PrintPreview1->Zoom())
                    index = i;
            break;
        }
        // Without the block the new index would come back through cbZoomChange and set the zoom a
        // second time.
        const QSignalBlocker block(cbZoom);
        cbZoom->setCurrentIndex(index);
    });

    // The order matters: the printer's facts give the defaults, takePaper puts the printer's paper
    // into them, and loadSettings may then lay the stored settings over both. minMargins_ keeps
    // the printer's own values, so that loadToolbar can raise stored margins to them.
    const PrinterFacts facts = printerFacts(*printer_);
    minMargins_ = facts.minimum;
    PrntSettings = DefaultPrntSettings(ReportNo, facts.defaults);
    takePaper(PrntSettings, facts);
    Used.fill(false);
    StartPageNo = 1;
    loadSettings();
    ControlsBuilt();
}

TReportForm::~TReportForm()
{
    // The QPointer would go null by itself only later, in the base class destructors. The
    // comparison leaves the pointer alone when it already refers to another form.
    if (ReportForm == this)
        ReportForm = nullptr;
}

// The controls get their first values before the signals are connected at the end, so filling them
// starts no handler. That is needed here: the constructor makes PrintPreview1 after this call, and
// the handlers use it.
void TReportForm::buildToolbar(QWidget* bar)
{
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    sbZoom = toolButton(bar, QStringLiteral("sbZoom"), QStringLiteral("%"), QStringLiteral("Peržiūra"));
    cbZoom = new QComboBox(bar);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    cbZoom->setToolTip(QStringLiteral("Peržiūros langas"));
    cbZoom->addItems({QStringLiteral("%50"), QStringLiteral("%100"), QStringLiteral("%150"), QStringLiteral("%200"),
                      QStringLiteral("Plotis"), QStringLiteral("Aukštis"), QStringLiteral("Puslapis")});
    cbZoom->setCurrentIndex(1);
    sbPrntSelect = toolButton(bar, QStringLiteral("sbPrntSelect"), QStringLiteral("Spausdintuvas"),
                              QStringLiteral("Pasirinkite printerį ir puslapio dydį"));
    cbFontName = new QComboBox(bar);
    cbFontName->setObjectName(QStringLiteral("cbFontName"));
    cbFontName->setToolTip(QStringLiteral("Šriftas"));
    cbFontName->addItems(QFontDatabase::families());
    cbFontName->setMinimumContentsLength(12);
    // Keeps the box at about twelve characters; otherwise the longest installed font name could
    // decide its width and so the least width of the toolbar.
    cbFontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    niFontSize = new QSpinBox(bar);
    niFontSize->setObjectName(QStringLiteral("niFontSize"));
    niFontSize->setToolTip(QStringLiteral("Raidžių dydis"));
    niFontSize->setRange(1, 32767);
    niFontSize->setValue(kInitialFontSize);
    sbMargin = toolButton(bar, QStringLiteral("sbMargin"), QStringLiteral("mm"), QStringLiteral("Paraštės, mm"));
    eMarginLeft = marginEdit(bar, QStringLiteral("eMarginLeft"), QStringLiteral("Kairėje"));
    eMarginTop = marginEdit(bar, QStringLiteral("eMarginTop"), QStringLiteral("Viršuje"));
    eMarginRight = marginEdit(bar, QStringLiteral("eMarginRight"), QStringLiteral("Dešinėje"));
    eMarginBottom = marginEdit(bar, QStringLiteral("eMarginBottom"), QStringLiteral("Apačioje"));
    tbBold = toolButton(bar, QStringLiteral("tbBold"), QStringLiteral("B"), QString());
    tbBold->setCheckable(true);
    QFont bold = tbBold->font();
    bold.setBold(true);
    tbBold->setFont(bold);
    tbItalic = toolButton(bar, QStringLiteral("tbItalic"), QStringLiteral("I"), QString());
    tbItalic->setCheckable(true);
    QFont italic = tbItalic->font();
    italic.setItalic(true);
    tbItalic->setFont(italic);
    sbPrntPages = toolButton(bar, QStringLiteral("sbPrntPages"), QStringLiteral("Psl."),
                             QStringLiteral("Spausdinti puslapius"));
    sbPrntPages->setEnabled(false);
    niFrPage = pageEdit(bar, QStringLiteral("niFrPage"), QStringLiteral("Nuo puslapio"));
    niToPage = pageEdit(bar, QStringLiteral("niToPage"), QStringLiteral("Iki puslapio"));
    sbSaveDef = toolButton(bar, QStringLiteral("sbSaveDef"), QString(), QStringLiteral("Išsaugoti nuostatas"));
    sbSaveDef->setIcon(vx::standardIcon(QStyle::SP_DialogSaveButton));

    for (QWidget* w : std::initializer_list<QWidget*>{sbZoom, cbZoom, sbPrntSelect, cbFontName, niFontSize, sbMargin,
                                                      eMarginLeft, eMarginTop, eMarginRight, eMarginBottom, tbBold,
                                                      tbItalic, sbPrntPages, niFrPage})
        row->addWidget(w);
    row->addWidget(new QLabel(QStringLiteral("-"), bar));
    row->addWidget(niToPage);
    row->addWidget(sbSaveDef);
    row->addStretch(1);

    connect(sbZoom, &QToolButton::clicked, this, [this] {
        cbZoom->setFocus();
        cbZoom->showPopup();
    });
    connect(cbZoom, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { cbZoomChange(); }); });
    connect(sbPrntSelect, &QToolButton::clicked, this, [this] { guarded([this] { sbPrntSelectClick(); }); });
    connect(cbFontName, &QComboBox::currentTextChanged, this, [this] { guarded([this] { cbFontNameChange(); }); });
    connect(niFontSize, &QSpinBox::valueChanged, this, [this] { guarded([this] { niFontSizeChange(); }); });
    for (QLineEdit* e : {eMarginLeft, eMarginTop, eMarginRight, eMarginBottom})
        connect(e, &QLineEdit::textChanged, this, [this] { guarded([this] { eMarginsChange(); }); });
    connect(tbBold, &QToolButton::clicked, this, [this] { guarded([this] { tbBoldClick(); }); });
    connect(tbItalic, &QToolButton::clicked, this, [this] { guarded([this] { tbItalicClick(); }); });
    connect(sbPrntPages, &QToolButton::clicked, this, [this] { niToPage->setFocus(); });
    connect(sbSaveDef, &QToolButton::clicked, this, [this] { guarded([this] { sbSaveDefClick(); }); });
}

// Toolbar changes, printing, the exports and the render message do their work in here, because Qt
// does not support exceptions that leave a slot or an event handler. The action is cut short where
// it threw, so whatever must be put back needs a Finally inside it.
void TReportForm::guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

// ---------------------------------------------------------------------------------
// Page settings

void TReportForm::loadSettings()
{
    bool stored = false;
    // Without an open company there is nothing stored; saving then reports the failure.
    if (SettingsFile && SettingsFile->Active()) {
        QByteArray image;
        // Both steps have to succeed: a record under this report's keyword, and an image that
        // ApplyStoredPrntSettings accepts.
        stored = GetGnrl(PrntSettingsKeyword(ReportNo), sizeof(TPrntSettings), image) &&
                 ApplyStoredPrntSettings(PrntSettings, image);
    }
    // With nothing stored the button is on at once, so the defaults can be saved without changing
    // anything first.
    sbSaveDef->setEnabled(!stored);
}

// Brings the toolbar in line with PrntSettings. Setting a control emits the same signal as an edit
// by the user, so the flag makes the handlers return; without it each control filled here could
// start a layout and write half-loaded values back.
void TReportForm::loadToolbar()
{
    loadingToolbar_ = true;
    Finally done([this] { loadingToolbar_ = false; });
    const QString name = PrntSettings.Font._Name.text();
    int index = static_cast<int>(cbFontName->findText(name));
    // A font that is not installed here is added to the list, so that its name stays in the
    // settings instead of giving way to another one.
    if (index < 0) {
        cbFontName->addItem(name);
        index = cbFontName->count() - 1;
    }
    cbFontName->setCurrentIndex(index);
    niFontSize->setValue(std::clamp(int{PrntSettings.Font.Size}, 1, 32767));
    // A stored margin below this printer's least one is raised to it.
    const TMarginsMm margins = ClampToPrinterMargins(storedMargins(PrntSettings), minMargins_);
    // The raised margins go back into the settings too, since Paper() takes its margins from there
    // and not from the edits.
    storeMargins(PrntSettings, margins);
    eMarginLeft->setText(QString::number(margins.left));
    eMarginTop->setText(QString::number(margins.top));
    eMarginRight->setText(QString::number(margins.right));
    eMarginBottom->setText(QString::number(margins.bottom));
    tbBold->setChecked(PrntSettings.Font.Style & 1);
    tbItalic->setChecked(PrntSettings.Font.Style & 2);
}

// Style is a set of bits: 1 bold, 2 italic, 4 underline, 8 strikeout, so 3 means bold italic. The
// toolbar changes the first two; the other two come through as the settings hold them. A size that
// is not positive gives way to kInitialFontSize.
QFont TReportForm::ReportFont() const
{
    QFont font(PrntSettings.Font._Name.text());
    font.setPointSize(PrntSettings.Font.Size > 0 ? PrntSettings.Font.Size : kInitialFontSize);
    font.setBold(PrntSettings.Font.Style & 1);
    font.setItalic(PrntSettings.Font.Style & 2);
    font.setUnderline(PrntSettings.Font.Style & 4);
    font.setStrikeOut(PrntSettings.Font.Style & 8);
    return font;
}

// Gives the page in hundredths of a millimetre: upright A4 is 21000 by 29700, and landscape swaps
// the two. The margins are not turned with the sheet: left stays left in either orientation.
ReportPaper TReportForm::Paper() const
{
    QSizeF mm = paperOf(PrntSettings).size(QPageSize::Millimeter);
    if (PrntSettings.Orient == 1)
        mm.transpose();
    const auto units = [](double millimetres) { return static_cast<int>(std::lround(millimetres * 100.0)); };
    ReportPaper paper;
    paper.width = units(mm.width());
    paper.height = units(mm.height());
    paper.marginLeft = units(PrntSettings.mmLeft);
    paper.marginTop = units(PrntSettings.mmTop);
    paper.marginRight = units(PrntSettings.mmRight);
    paper.marginBottom = units(PrntSettings.mmBottom);
    paper.landscape = PrntSettings.Orient == 1;
    // The larger of the printer's least margin and kLeastPageNumberEdgeMm, so a printer that
    // reports no margin at all still leaves an edge at the page number.
    paper.printerMinRight = std::max(minMargins_.right, kLeastPageNumberEdgeMm) * 100;
    paper.printerMinTop = std::max(minMargins_.top, kLeastPageNumberEdgeMm) * 100;
    return paper;
}

// True while loadToolbar fills the controls or the preview is busy. The handlers that ask this
// drop the change instead of queueing it.
bool TReportForm::toolbarBusy() const { return loadingToolbar_ || PrintPreview1->Busy(); }

// The common end of a settings change. PrntSettings has to be up to date before this call, because
// the layout reads font and paper from it.
void TReportForm::changed()
{
    sbSaveDef->setEnabled(true);
    RenderStringGrid();
}

void TReportForm::sbPrntSelectClick()
{
    if (toolbarBusy() || !ExecutePrinterSetup(*printer_, this))
        return;
    const PrinterFacts facts = printerFacts(*printer_);
    takePaper(PrntSettings, facts);
    // Has to be set before loadToolbar, which raises the margins to these values.
    minMargins_ = facts.minimum;
    loadToolbar();  // the margins are raised to the new printer's least ones
    changed();
}

void TReportForm::cbFontNameChange()
{
    if (toolbarBusy())
        return;
    PrntSettings.Font._Name.setRaw(String2Kbl(cbFontName->currentText()).left(63));
    changed();
}

void TReportForm::niFontSizeChange()
{
    if (toolbarBusy())
        return;
    const int size = niFontSize->value();
    // The same size again would cost a full layout for identical pages.
    if (size <= 0 || size == PrntSettings.Font.Size)
        return;
    PrntSettings.Font.Size = size;
    changed();
}

void TReportForm::tbBoldClick()
{
    // Looks only at the loading flag, not at a busy preview: a press that was dropped would leave
    // the button down and the style unchanged. RenderStringGrid can take a change in the middle of
    // a layout.
    if (loadingToolbar_)
        return;
    // Touches bit 1 alone: style 6 becomes 7 when the button goes down and 6 again when it comes
    // up.
    PrntSettings.Font.Style = uint8_t(tbBold->isChecked() ? PrntSettings.Font.Style | 1 : PrntSettings.Font.Style & ~1);
    changed();
}

void TReportForm::tbItalicClick()
{
    if (loadingToolbar_)
        return;
    PrntSettings.Font.Style =
        uint8_t(tbItalic->isChecked() ? PrntSettings.Font.Style | 2 : PrntSettings.Font.Style & ~2);
    changed();
}

void TReportForm::eMarginsChange()
{
    if (toolbarBusy())
        return;
    // Runs at each keystroke. The edits are judged against the printer's least margins and the
    // margins now in force; when no set of margins comes back, the settings and the pages stay as
    // they are.
    const std::optional<TMarginsMm> margins =
        MarginsFromEdits({eMarginLeft->text(), eMarginTop->text(), eMarginRight->text(), eMarginBottom->text()},
                         minMargins_, storedMargins(PrntSettings));
    if (!margins)
        return;
    storeMargins(PrntSettings, *margins);
    changed();
}

void TReportForm::sbSaveDefClick()
{
    // The keyword goes in before the write, because loadSettings finds the record by the same one.
    PrntSettings.FixedPart.KeyWord.setRaw(PrntSettingsKeyword(ReportNo));
    PutGnrl(sizeof(TPrntSettings), &PrntSettings);
    // Reached only when PutGnrl did not throw; after an exception the button stays on and saving
    // can be tried again.
    sbSaveDef->setEnabled(false);
}

// The index follows the order of the entries added in buildToolbar: 0 to 3 are the percentages,
// then width, height and whole page. The ZoomChange handler in the constructor maps the other way,
// so all three places have to change together. An index of -1 does nothing.
void TReportForm::cbZoomChange()
{
    const int index = cbZoom->currentIndex();
    if (index >= 0 && index < 4)
        PrintPreview1->setZoom(kZoomPercents[index]);
    else if (index == 4)
        PrintPreview1->setZoomState(zsZoomToWidth);
    else if (index == 5)
        PrintPreview1->setZoomState(zsZoomToHeight);
    else if (index == 6)
        PrintPreview1->setZoomState(zsZoomToFit);
}

// ---------------------------------------------------------------------------------
// Layout

void TReportForm::showEvent(QShowEvent* e)
{
    TLookupForm::showEvent(e);
    // Leaving psEmpty at once makes this happen on the first show only; hiding and showing the
    // window again posts nothing. The message is posted and not handled on the spot, so that
    // showing can finish before the long layout starts.
    if (PrintPreview1->State() == psEmpty) {
        QCoreApplication::postEvent(this, new TWindowMessage(WM_RENDERREPORT, 0, 0));
        PrintPreview1->setState(psReady);
    }
}

bool TReportForm::event(QEvent* e)
{
    if (e->type() == QEvent::Type(WM_RENDERREPORT)) {
        guarded([this] { WMRenderReport(); });
        return true;
    }
    return TLookupForm::event(e);
}

void TReportForm::WMRenderReport()
{
    // Covers a message that comes in before the form was ever shown; showEvent then finds the
    // state already changed and posts no second one.
    if (PrintPreview1->State() == psEmpty)
        PrintPreview1->setState(psReady);
    loadToolbar();
    // A picture per page is too much for long reports.
    const bool thumbnails = ReportWantsThumbnails(Grids);
    // A null preview detaches the page list, so that it has no pages to draw while it is hidden.
    ThumbnailPreview->setPrintPreview(thumbnails ? PrintPreview1 : nullptr);
    ThumbnailPreview->setVisible(thumbnails);
    RenderStringGrid();
    cbZoom->setFocus();
    // Direct printing sends all pages out and closes the form without waiting for the user. With a
    // printer but no pages nothing is printed and the form still closes. With pages but no printer
    // the flag is cleared and the form stays open.
    if (PrintPreview1->DirectPrint) {
        if (!vx::printerInstalled(*printer_) && PrintPreview1->TotalPages() > 0) {
            // Nothing would come out: the pages stay on the screen, a PDF of them offered.
            PrintPreview1->DirectPrint = false;
            if (ConfirmYesNo(kNoPrinterPdf) == vx::mrYes)
                ExcelSpeedButtonClick(true);
            return;
        }
        if (PrintPreview1->TotalPages() > 0)
            PrintPreview1->PrintPages(*printer_, 1, PrintPreview1->TotalPages(), windowTitle());
        close();
    }
}

// Makes the pages from the grids with the current settings and hands them to the preview. One pass
// runs at a time: a call that comes out of the events processed below only leaves a flag behind,
// and the outer call does another pass. The caller of such an inner call must not expect new pages
// when it returns.
void TReportForm::RenderStringGrid()
{
    if (layoutRunning_) {
        // A change while a layout runs: stop it and start again from the top.
        relayoutWanted_ = true;
        Button(bbiCANCEL)->setEnabled(false);
        return;
    }
    do {
        // Cleared before font and paper are read, so a change that arrives during this pass is
        // still set when the loop condition looks.
        relayoutWanted_ = false;
        TitleList.clear();
        WordList.clear();
        const QFont font = ReportFont();
        const ReportPaper paper = Paper();
        const FontReportMeasure measure(font);
        beginDoc();
        bool completed = false;
        // Runs at the end of each pass, also after an exception, and before the loop condition is
        // tested. It comes after setDocument because endDoc takes the page count from the preview;
        // completed is declared earlier so that it is still alive then.
        Finally end([&] { endDoc(completed); });
        QElapsedTimer pump;
        pump.start();
        ReportLayoutHooks hooks;
        // The enabled state of Cancel is the stop flag: EditCancel, FormCloseQuery and an inner
        // RenderStringGrid call all switch the button off, and the answer here then becomes false.
        // Events are processed only after pumpMs has gone by since the last time, since doing it
        // at each call would slow the layout down.
        hooks.keepGoing = [&] {
            if (pump.elapsed() >= pumpMs) {
                QCoreApplication::processEvents();
                pump.restart();
            }
            return Button(bbiCANCEL)->isEnabled();
        };
        // Shows the number of pages while the layout runs; endDoc replaces it with the final
        // count.
        hooks.pageEstimate = [this](int pages) { niToPage->setText(QString::number(pages)); };
        ReportLayout layout;
        try {
            layout = ::RenderStringGrid(Grids, paper, measure, hooks);
        } catch (...) {
            // The preview gets an empty document, as the old pages would no longer match the lists
            // cleared above. endDoc then finds no pages and leaves printing and exports off.
            PrintPreview1->setDocument({}, paper, font);
            throw;
        }
        completed = layout.completed;
        // Copied before the layout is moved into the preview; afterwards its lists could no longer
        // be relied on.
        WordList = layout.WordList;
        TitleList = layout.TitleList;
        PrintPreview1->setDocument(std::move(layout), paper, font);
    } while (relayoutWanted_);
}

// Opens a layout pass; endDoc must follow, or the buttons stay off and the caption keeps its
// suffix. Cancel has to be on before the layout starts, because keepGoing would otherwise stop it
// at the first question.
void TReportForm::beginDoc()
{
    layoutRunning_ = true;
    PrintPreview1->setState(psCreating);
    setWindowTitle(windowTitle() + kPrintingSuffix);
    for (TsbName b : {bbiPRINT, bbiWORD, bbiTABLE, bbiEXCEL, bbiADOBE})
        Button(b)->setEnabled(false);
    sbPrntPages->setEnabled(false);
    Button(bbiCANCEL)->setEnabled(true);
}

// Closes a pass whether it finished, was stopped or threw. The page count decides what can be
// used: exports need pages, printing needs pages and an installed printer.
void TReportForm::endDoc(bool completed)
{
    layoutRunning_ = false;
    PrintPreview1->setState(psReady);
    QString caption = windowTitle();
    // Cut only when it is there, since the caption may have been set anew while events were let
    // through.
    if (caption.endsWith(kPrintingSuffix))
        caption.chop(kPrintingSuffix.size());
    setWindowTitle(caption);
    Button(bbiCANCEL)->setEnabled(false);
    const bool pages = PrintPreview1->TotalPages() > 0;
    const bool canPrint = vx::printerInstalled(*printer_) && pages;
    Button(bbiPRINT)->setEnabled(canPrint);
    sbPrntPages->setEnabled(canPrint);
    setExportButtons(pages);
    niFrPage->setText(QStringLiteral("1"));
    niToPage->setText(QString::number(PrintPreview1->TotalPages()));
    setPageNo(PrintPreview1->CurrentPage());
    (void)completed;  // the pages a stopped layout made are shown and can be turned as well
    SetNavButtons();
}

void TReportForm::setExportButtons(bool on)
{
    // The word-processor buttons do not ask for an installed program: the files are
    // OpenDocument text, which the desktop opens with whatever it has.
    for (TsbName b : {bbiWORD, bbiTABLE, bbiEXCEL, bbiADOBE})
        Button(b)->setEnabled(on);
}

// ---------------------------------------------------------------------------------
// Pages

void TReportForm::setPageNo(int page)
{
    // Without the block the new text would come back through PageNoChange as if the user had typed
    // it.
    const QSignalBlocker block(PageNo);
    PageNo->setText(page > 0 ? QString::number(page) : QString());
}

// On page 1 of 3 only next and last are on, on page 3 only first and previous. When page and total
// are both 0 all four are off.
void TReportForm::SetNavButtons()
{
    const int page = PrintPreview1->CurrentPage();
    const int total = PrintPreview1->TotalPages();
    Button(bbiFIRST)->setEnabled(page > 1);
    Button(bbiPREV)->setEnabled(page > 1);
    Button(bbiNEXT)->setEnabled(page < total);
    Button(bbiLAST)->setEnabled(page < total);
}

void TReportForm::afterPageTurn()
{
    // The page is read back from the preview, so the edit shows where the preview really is, not
    // what was asked for.
    setPageNo(PrintPreview1->CurrentPage());
    SetNavButtons();
}

bool TReportForm::FirstItem()
{
    PrintPreview1->setCurrentPage(1);
    afterPageTurn();
    return true;
}

bool TReportForm::PrevItem()
{
    PrintPreview1->setCurrentPage(PrintPreview1->CurrentPage() - 1);
    afterPageTurn();
    return true;
}

bool TReportForm::NextItem()
{
    PrintPreview1->setCurrentPage(PrintPreview1->CurrentPage() + 1);
    afterPageTurn();
    return true;
}

void TReportForm::LastItem()
{
    PrintPreview1->setCurrentPage(PrintPreview1->TotalPages());
    afterPageTurn();
}

// Follows the typing without waiting for Enter: 12 typed in a report of 20 pages shows page 1 and
// then page 12. Empty text or a page outside the report leaves the shown page where it is.
void TReportForm::PageNoChange()
{
    const int page = wholeNumber(PageNo->text());
    if (page < 1 || page > PrintPreview1->TotalPages())
        return;
    const QSignalBlocker block(PageNo);  // the page shown already is the one typed
    PrintPreview1->setCurrentPage(page);
    SetNavButtons();
}

void TReportForm::EditCancel()
{
    // Cancel only stops a running layout; the layout looks at the button before each row.
    Button(bbiCANCEL)->setEnabled(false);
}

// A close request can come out of the events processed inside the layout, whose code still uses
// this form. So the request only stops the layout and is refused; the window can be closed by
// asking again once the layout has ended.
bool TReportForm::FormCloseQuery()
{
    if (layoutRunning_) {
        Button(bbiCANCEL)->setEnabled(false);
        return false;
    }
    return TLookupForm::FormCloseQuery();
}

// ---------------------------------------------------------------------------------
// Printing and exports

void TReportForm::PrintSpeedButtonClick()
{
    if (toolbarBusy())
        return;
    cbZoom->setFocus();
    bool fromOk = false, toOk = false;
    const int from = niFrPage->text().trimmed().toInt(&fromOk);
    const int to = niToPage->text().trimmed().toInt(&toOk);
    // Both ends have to be readable numbers and fit the current page count; otherwise nothing is
    // printed and no message appears.
    if (!fromOk || !toOk || !PrintRangeIsValid(from, to, PrintPreview1->TotalPages()))
        return;
    PrintPreview1->PrintPages(*printer_, from, to, windowTitle());
}

// Writes the file under the proposed name and returns the name used. Only an EWorkbookError, for
// instance from a target that cannot be written, leads to the question for another name; other
// exceptions go straight to the caller. An empty result means that no other name was chosen. The
// write function can run twice, so it must be able to start afresh.
QString TReportForm::writeExport(const QString& proposed, const QString& filter,
                                 const std::function<void(const QString&)>& write)
{
    vx::makeFolders(QFileInfo(proposed).absolutePath());
    try {
        write(proposed);
        return proposed;
    } catch (const vx::EWorkbookError&) {
        // An installed answerer takes the place of the file dialog and gets the name that failed.
        const QString chosen = saveAnswerer() ? saveAnswerer()(proposed)
                                              : QFileDialog::getSaveFileName(this, QString(), proposed, filter);
        if (chosen.isEmpty())
            return {};
        write(chosen);  // a second failure is reported
        return chosen;
    }
}

QString TReportForm::exportFileName(const QString& aExtension, const QString& aWord) const
{
    QString caption = windowTitle();
    // Cut so that an export made while the caption carries the suffix does not get it into its
    // file name.
    if (caption.endsWith(kPrintingSuffix))
        caption.chop(kPrintingSuffix.size());
    QList<QStringList> title;
    for (int r = 0; r < sgTitle.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < sgTitle.ColCount(); ++c)
            row << sgTitle.Cells(c, r);
        title << row;
    }
    QString document = ReportDocumentName(caption, title, vx::companyTitleLines(), Grids.Choices);
    // The text export and the table export are both odt files; the added word keeps their names
    // apart, so that one does not replace the other.
    if (!aWord.isEmpty())
        document += u' ' + aWord;
    return DocumentFileName(document, aExtension);
}

void TReportForm::exported(const QString& file, const QString& what)
{
    // Empty when the user gave up choosing a name; lastExport_ then keeps the file written before.
    if (file.isEmpty())
        return;
    lastExport_ = file;
    // The program that opens it may show nothing of where it is.
    TellWrittenFile(*this, what, file);
    ShellOpenFile(file);
}

void TReportForm::WordSpeedButtonClick()
{
    Button(bbiWORD)->setEnabled(false);
    // The whole panel is off during the export, since a file dialog lets events through and a
    // second click could start another export inside this one.
    NavPanel->setEnabled(false);
    // Also runs when the export throws, so the panel does not stay dead after the error is shown.
    // The button comes back according to the pages there are, not according to its state before.
    Finally restore([this] {
        NavPanel->setEnabled(true);
        Button(bbiWORD)->setEnabled(PrintPreview1->TotalPages() > 0);
    });
    const QString file =
        writeExport(exportFileName(QStringLiteral("odt")),
                    QStringLiteral("OpenDocument (*.odt)"), [this](const QString& name) {
                        WriteReportTextDocument(PrintPreview1->Layout(), ReportFont(), name);
                    });
    exported(file, QStringLiteral("Dokumento failas"));
}

void TReportForm::TableSpeedButtonClick()
{
    Button(bbiTABLE)->setEnabled(false);
    NavPanel->setEnabled(false);
    Finally restore([this] {
        NavPanel->setEnabled(true);
        Button(bbiTABLE)->setEnabled(PrintPreview1->TotalPages() > 0);
    });
    int rows = 0;
    // Both grids supply rows to the table; ReportRowCounts picks those that count towards the
    // length of the bar.
    for (const TStringGrid* grid : {&sgNewPage, &sgReportLines})
        for (int r = 0; r < grid->RowCount(); ++r)
            rows += ReportRowCounts(*grid, r) ? 1 : 0;
    // The first column is left out of the total: 6 columns and 40 counted rows give 200 cells, so
    // the bar moves at cell 100 and at cell 200.
    ProgressStart(kWait, (sgReportLines.ColCount() - 1) * rows);
    Finally progress([this] { ProgressStop(); });
    const QString file = writeExport(
        exportFileName(QStringLiteral("odt"), QStringLiteral("lentelė")),
        QStringLiteral("OpenDocument (*.odt)"), [this](const QString& name) {
            // The bar moves in steps of 100 cells: a step lets events through, which costs.
            int cells = 0;
            WriteReportTableDocument(Grids, ReportFont(), name, [this, &cells] {
                if (++cells % 100 == 0)
                    ProgressStep(100);
            });
        });
    exported(file, QStringLiteral("Lentelės failas"));
}

// Serves both the spreadsheet and the PDF button, and the offer of a PDF when direct printing
// finds no printer. Both buttons go off together and get back the state they had.
void TReportForm::ExcelSpeedButtonClick(bool toPdf)
{
    const bool excelWas = Button(bbiEXCEL)->isEnabled();
    const bool adobeWas = Button(bbiADOBE)->isEnabled();
    Button(bbiEXCEL)->setEnabled(false);
    Button(bbiADOBE)->setEnabled(false);
    NavPanel->setEnabled(false);
    Finally restore([&] {
        NavPanel->setEnabled(true);
        Button(bbiEXCEL)->setEnabled(excelWas);
        Button(bbiADOBE)->setEnabled(adobeWas);
    });
    QString file;
    if (toPdf) {
        ProgressStartAnimated(kWait);
        // Ends with this branch, so the progress bar is gone before exported tells about the file
        // and opens it.
        Finally progress([this] { ProgressStop(); });
        file = writeExport(exportFileName(QStringLiteral("pdf")), QStringLiteral("PDF (*.pdf)"),
                           [this](const QString& name) {
                               // Layout, paper and font all come from the preview, so the PDF has
                               // the pages on the screen. The spreadsheet below is built from the
                               // grids instead and knows nothing of these pages.
                               WriteReportPdf(PrintPreview1->Layout(), PrintPreview1->Paper(),
                                              PrintPreview1->ReportFont(), name);
                           });
    } else {
        vx::Workbook book;
        ReportSpreadsheetOptions options;
        options.landscape = PrntSettings.Orient == 1;
        // Plain millimetres as the settings hold them, not the hundredths that Paper() gives.
        options.marginLeftMm = PrntSettings.mmLeft;
        options.marginTopMm = PrntSettings.mmTop;
        options.marginRightMm = PrntSettings.mmRight;
        options.marginBottomMm = PrntSettings.mmBottom;
        // The sheet keeps the size the form starts with, whatever size the toolbar shows.
        options.bodyFontSize = kInitialFontSize;
        options.normaliseDate = withFullYear;
        // Filled once, before writeExport, so a second try under another name saves the same book
        // without building it again.
        FillReportWorkbook(book, Grids, options);
        file = writeExport(exportFileName(QStringLiteral("xlsx")), QStringLiteral("Excel (*.xlsx)"),
                           [&book](const QString& name) { book.save(name); });
    }
    exported(file, toPdf ? QStringLiteral("PDF failas") : QStringLiteral("Skaičiuoklės failas"));
}

// ---------------------------------------------------------------------------------

void TReportForm::WriteReportHeader()
{
    // Each company line becomes a title row with a single cell. Rows are appended, so a second
    // call would repeat them, and they come above whatever title rows are added later.
    // exportFileName passes these rows on together with the same company lines.
    for (const QString& line : vx::companyTitleLines())
        sgTitle.appendRow({line});
}
