/*
 * Prints the current invoice through a spreadsheet template. PrintForm locks the dialog, opens the
 * workbook, notes which cells hold formula texts, fills the header and then the line block, and
 * passes the result on for display. The steps share the dialog's fields: Xls, R and C describe the
 * open template, P points at the invoice line being printed and tmpStr holds the text of the
 * current cell. Formula texts must be noted before values are written and activated after rows are
 * copied.
 */
#include "sales/Inv_Form.h"

#include "data/Globals.h"
#include "data/InvLines.h"
#include "data/SysUtils.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "sales/Inv_FormFields.h"
#include "shell/DialogRegistry.h"
#include "shell/PrintRunLock.h"
#include "shell/TemplateOutput.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QDir>
#include <QLabel>
#include <QToolButton>

namespace {

const QString kWait = QStringLiteral("minutėlę...");
constexpr std::initializer_list<TsbName> kPrintButtons = {bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF};

const bool invcPrtFormRegistered =
    registerDialogClass<TInvcPrtForm>(QStringLiteral("TInvcPrtForm"), {.ShowAtOnce = true});

// Built on the first call, so a factory can be set during static initialisation, whichever source
// is initialised first.
vx::InvoiceTemplateValuesFactory& valuesFactory()
{
    static vx::InvoiceTemplateValuesFactory factory;
    return factory;
}

// Formula texts are looked for in text values only, never in numbers, dates or the stored
// results of formulas.
bool isTextCell(const vx::TemplateCell& c) { return c.kind == vx::TemplateCell::Text && c.formula.isEmpty(); }

bool isPrintButton(TsbName b) { return std::find(std::begin(kPrintButtons), std::end(kPrintButtons), b) != std::end(kPrintButtons); }

}  // namespace

void vx::setInvoiceTemplateValues(InvoiceTemplateValuesFactory aFactory) { valuesFactory() = std::move(aFactory); }

// Null while no factory is set; a dialog constructed then offers no print buttons and its
// PrintForm returns at once.
std::unique_ptr<vx::InvoiceTemplateValues> vx::makeInvoiceTemplateValues()
{
    return valuesFactory() ? valuesFactory()() : nullptr;
}

// Steps 1 and 13 of a run: the dialog locked, and put back on every way out.
class TInvcPrtForm::RunLock {
public:
    explicit RunLock(TInvcPrtForm& aForm) : form_(aForm), line_(aForm.P), hold_(aForm, kPrintButtons)
    {
        form_.printing_ = true;
    }
    ~RunLock()
    {
        // Runs on a thrown error too. P goes back to the line it had before lineValues moved it,
        // and hold_ is released only after this body, when printing_ is already false.
        form_.Xls = nullptr;
        form_.P = line_;
        form_.printing_ = false;
    }
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

private:
    TInvcPrtForm& form_;
    invoice_detail_class_type* line_;
    PrintRunLock hold_;
};

TInvcPrtForm::TInvcPrtForm(QWidget* aOwner, const QString& aName)
    : TInvcForm(aOwner, aName), values(vx::makeInvoiceTemplateValues())
{
}

TInvcPrtForm::~TInvcPrtForm() = default;

bool TInvcPrtForm::Offers(TsbName b) const { return isPrintButton(b) ? values != nullptr : TInvcForm::Offers(b); }

bool TInvcPrtForm::FormClose() { return !printing_ && TInvcForm::FormClose(); }

void TInvcPrtForm::done(int r)
{
    if (printing_)
        return;
    TInvcForm::done(r);
}

void TInvcPrtForm::PrintForm(QObject* Sender, const QString& frmStr)
{
    if (!values || printing_)
        return;
    RunLock lock(*this);
    toPdf = Sender && (Sender == Button(bbiADOBE) || Sender == Button(bbiPDF));
    vx::TemplateWorkbook book(frmStr);
    Xls = &book;
    XlsTemplateSize(book, R, C);
    // Makes FirstLineAcquisition look the receipt up afresh; otherwise it would give the date and
    // document of the previous run.
    prchFlag = false;
    values->StartRun(*this);
    // Must precede fill: a printed value that happens to begin with "=" would otherwise be noted
    // as a formula.
    markFormulaTexts();
    fill();
    // Text cells keep their rich runs as the template has them: no refresh is needed.
    output(Sender);
}

void TInvcPrtForm::markFormulaTexts()
{
    // One list for each row, so "=B5*C5" in row 5, column 4 puts 4 into formulaTexts_[4]. Text
    // that also holds "@" is left out.
    formulaTexts_.assign(size_t(R), {});
    for (int r = 1; r <= R; ++r)
        for (int c = 1; c <= C; ++c) {
            const vx::TemplateCell cell = Xls->cell(r, c);
            if (isTextCell(cell) && cell.text.startsWith(u'=') && !cell.text.contains(u'@'))
                formulaTexts_[size_t(r - 1)].push_back(c);
        }
}

bool TInvcPrtForm::isFormulaText(int aRow, int aCol) const
{
    if (aRow < 1 || aRow > int(formulaTexts_.size()))
        return false;
    const std::vector<int>& cols = formulaTexts_[size_t(aRow - 1)];
    return std::find(cols.begin(), cols.end(), aCol) != cols.end();
}

void TInvcPrtForm::fill()
{
    vx::TemplateFiller filler(*Xls, vx::invoiceTemplateTags(), R, C, vx::TemplateFiller::Cells::Texts,
                              {[this](int aSteps) { ProgressStart(kWait, aSteps); },
                               [this](int aSteps) { ProgressStep(aSteps); }, [this] { ProgressStop(); }});
    // Row copies go through the dialog so that R and formulaTexts_ grow with the sheet.
    filler.copyRows = [this](int aRow, int aCopies) { InsertTemplateRows(aRow, aCopies); };
    filler.namesToCodes();
    headerValues(filler);
    if (const vx::LineBlock block = filler.lineBlock()) {
        FirstLineRow = block.first;
        LastLineRow = block.last;
        lineValues(filler, block);
        // Comes last: copying rows adjusts the references in formulas while they are still text.
        ActivateFormulas();
    }
}

void TInvcPrtForm::headerValues(vx::TemplateFiller& aFiller)
{
    // R grows while rows are added for the VAT rates; they are visited too.
    aFiller.fillHeader([this](const vx::TagCell& aCell) {
        startCell(aCell);
        for (const int n : aCell.tags) {
            if (vx::invoiceTemplateTags().isLine(n))
                tmpStr = vx::invoiceTemplateTags().code(n);  // kept for the line block
            else
                values->HeaderValue(*this, n);
        }
        writeCell(*Xls);
    });
}

void TInvcPrtForm::lineValues(vx::TemplateFiller& aFiller, const vx::LineBlock& aBlock)
{
    std::vector<int32_t> lines;
    for (int32_t i = 0; i < lnList.Count(); ++i)
        if (!IsEmptyInvoiceLine(lnList.Line(i)))
            lines.push_back(i);
    aFiller.fillLineBlock(aBlock, int(lines.size()), [&](int k, const vx::TagCell& aCell) {
        P = lnList.At(lines[size_t(k)]);
        startCell(aCell);
        for (const int n : aCell.tags)
            values->LineValue(*this, n);
        writeCell(*Xls);
    });
    // A one-row block at row 12 with 5 lines ends at 12 + 4 = 16; the max keeps it at 12 when
    // there are no lines to print.
    LastLineRow += std::max(0, int(lines.size()) - 1);
}

QString TInvcPrtForm::printDocument() const
{
    return QStringLiteral("Sąskaita ") + CurInvc().InvCode.text().trimmed();
}

void TInvcPrtForm::output(QObject* Sender)
{
    if (toPdf) {
        ProgressStartAnimated(kWait);
        vx::PdfOptions options;
        // Keeps the window responsive during the conversion; printing_ turns down a second run or
        // a close that these events may ask for.
        options.waiting = [] { QCoreApplication::processEvents(); };
        const QString written = ShowTemplateOutput(*Xls, TemplateOutputKind::Pdf, printDocument(), options);
        ProgressStop();
        // The viewer may not open (or open behind): the status line tells where the file is.
        if (statusText)
            statusText->setText(QStringLiteral("PDF failas: ") + QDir::toNativeSeparators(written));
    } else if (Sender && (Sender == Button(bbiEXCEL) || Sender == Button(bbiEXCEL_FORM))) {
        ShowTemplateOutput(*Xls, TemplateOutputKind::Spreadsheet, printDocument());
    }
}
