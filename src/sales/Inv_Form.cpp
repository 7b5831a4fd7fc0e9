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
#include <QHash>
#include <QLabel>
#include <QToolButton>

namespace {

const QString kWait = QStringLiteral("minutėlę...");
constexpr std::initializer_list<TsbName> kPrintButtons = {bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF};

const bool invcPrtFormRegistered =
    registerDialogClass<TInvcPrtForm>(QStringLiteral("TInvcPrtForm"), {.ShowAtOnce = true});

vx::InvoiceTemplateValuesFactory& valuesFactory()
{
    static vx::InvoiceTemplateValuesFactory factory;
    return factory;
}

// "@" + name of every placeholder, to its number; the codes by number.
struct FieldTexts {
    QHash<QString, int> byLongForm;
    std::array<QString, vx::kInvoiceFieldCount + 1> code;

    FieldTexts()
    {
        for (int n = vx::kInvoiceFieldCount; n >= 1; --n) {  // the first of equal names wins
            byLongForm.insert(u'@' + vx::InvoiceFieldName(n), n);
            code[size_t(n)] = vx::InvoiceFieldCode(n);
        }
    }
};

const FieldTexts& fields()
{
    static const FieldTexts texts;
    return texts;
}

// Placeholders and formula texts are looked for in text values only, never in numbers,
// dates or the stored results of formulas.
bool isTextCell(const vx::TemplateCell& c) { return c.kind == vx::TemplateCell::Text && c.formula.isEmpty(); }

bool isPrintButton(TsbName b) { return std::find(std::begin(kPrintButtons), std::end(kPrintButtons), b) != std::end(kPrintButtons); }

}  // namespace

void vx::setInvoiceTemplateValues(InvoiceTemplateValuesFactory aFactory) { valuesFactory() = std::move(aFactory); }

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

// One pass's progress bar.
class TInvcPrtForm::Pass {
public:
    Pass(TInvcPrtForm& aForm, int aMax) : form_(aForm) { form_.ProgressStart(kWait, aMax); }
    ~Pass() { form_.ProgressStop(); }
    void step(int aStep) { form_.ProgressStep(aStep); }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

private:
    TInvcPrtForm& form_;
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
    prchFlag = false;
    values->StartRun(*this);
    markFormulaTexts();
    namesToCodes();
    headerValues();
    int lines = 0;
    if (findLineBlock()) {
        lines = makeRoomForLines();
        lineValues();
        ActivateFormulas();
    }
    clearLeftoverRows(lines);
    // Text cells keep their rich runs as the template has them: no refresh is needed.
    output(Sender);
}

void TInvcPrtForm::markFormulaTexts()
{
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

void TInvcPrtForm::namesToCodes()
{
    Pass pass(*this, R * C);
    const FieldTexts& f = fields();
    for (Row = 1; Row <= R; ++Row, pass.step(C))
        for (Col = 1; Col <= C; ++Col) {
            const vx::TemplateCell cell = Xls->cell(Row, Col);
            if (!isTextCell(cell) || !cell.text.contains(u'@'))
                continue;
            if (const auto it = f.byLongForm.constFind(cell.text); it != f.byLongForm.cend())
                Xls->writeText(Row, Col, f.code[size_t(it.value())]);
        }
}

void TInvcPrtForm::writeCell()
{
    if (cellWritten)
        return;
    if (tmpNumber)
        Xls->writeNumber(Row, Col, *tmpNumber);
    else
        Xls->writeText(Row, Col, tmpStr);
}

void TInvcPrtForm::headerValues()
{
    Pass pass(*this, R * C);
    const FieldTexts& f = fields();
    // R grows while rows are added for the VAT rates; they are visited too.
    for (Row = 1; Row <= R; ++Row, pass.step(C))
        for (Col = 1; Col <= C; ++Col) {
            tmpStr.clear();
            tmpNumber.reset();
            cellWritten = false;
            const vx::TemplateCell cell = Xls->cell(Row, Col);
            if (!isTextCell(cell))
                continue;
            const QString text = Xls->shownText(Row, Col);
            if (!text.contains(u'@'))
                continue;
            for (int n = 1; n <= vx::kInvoiceFieldCount; ++n) {
                if (!text.contains(f.code[size_t(n)]))
                    continue;
                if (vx::IsInvoiceLineField(n))
                    tmpStr = f.code[size_t(n)];
                else
                    values->HeaderValue(*this, n);
            }
            writeCell();
        }
}

bool TInvcPrtForm::findLineBlock()
{
    Pass pass(*this, R * C);
    const FieldTexts& f = fields();
    FirstLineRow = LastLineRow = 0;
    for (int r = 1; r <= R; ++r, pass.step(C))
        for (int c = 1; c <= C; ++c) {
            const vx::TemplateCell cell = Xls->cell(r, c);
            if (!isTextCell(cell) || !cell.text.contains(u'@'))
                continue;
            const bool line = std::any_of(vx::InvoiceLineFields.begin(), vx::InvoiceLineFields.end(), [&](int n) {
                return cell.text == u'@' + vx::InvoiceFieldName(n) || cell.text.contains(f.code[size_t(n)]);
            });
            if (line) {
                if (FirstLineRow == 0)
                    FirstLineRow = r;
                LastLineRow = r;
            }
        }
    return FirstLineRow > 0;
}

int TInvcPrtForm::makeRoomForLines()
{
    Pass pass(*this, lnList.Count());
    int lines = 0;
    for (int32_t i = 0; i < lnList.Count(); ++i, pass.step(1))
        if (!IsEmptyInvoiceLine(lnList.Line(i)))
            ++lines;
    // n lines give n - 1 copies of the block's last row, whatever the block's height.
    if (lines > 1) {
        InsertTemplateRows(LastLineRow, lines - 1);
        LastLineRow += lines - 1;
    }
    return lines;
}

void TInvcPrtForm::lineValues()
{
    Pass pass(*this, R * C);
    const FieldTexts& f = fields();
    int k = 0;
    for (int32_t i = 0; i < lnList.Count(); ++i) {
        if (IsEmptyInvoiceLine(lnList.Line(i)))
            continue;
        P = lnList.At(i);
        Row = FirstLineRow + k++;
        for (Col = 1; Col <= C; ++Col) {
            tmpStr.clear();
            tmpNumber.reset();
            cellWritten = false;
            const vx::TemplateCell cell = Xls->cell(Row, Col);
            if (!isTextCell(cell) || !cell.text.contains(u'@'))
                continue;
            for (int n : vx::InvoiceLineFields)
                if (cell.text.contains(f.code[size_t(n)]))
                    values->LineValue(*this, n);
            writeCell();
        }
        pass.step(C);
    }
}

void TInvcPrtForm::clearLeftoverRows(int aLines)
{
    if (FirstLineRow == 0)
        return;
    const int first = FirstLineRow + aLines;
    Pass pass(*this, (LastLineRow - first + 1) * C);
    for (int r = first; r <= LastLineRow; ++r, pass.step(C))
        for (int c = 1; c <= C; ++c) {
            const vx::TemplateCell cell = Xls->cell(r, c);
            if (isTextCell(cell) && cell.text.contains(u'@'))
                Xls->writeText(r, c, QString());
        }
}

QString TInvcPrtForm::pdfFileName() const
{
    return SpoolFolder + DocumentFileNamePart(CurInvc().InvCode.text().trimmed()) + QStringLiteral(".PDF");
}

void TInvcPrtForm::output(QObject* Sender)
{
    if (toPdf) {
        ProgressStartAnimated(kWait);
        vx::PdfOptions options;
        options.waiting = [] { QCoreApplication::processEvents(); };
        const QString written = ShowTemplateOutput(*Xls, TemplateOutputKind::Pdf, options, pdfFileName());
        ProgressStop();
        // The viewer may not open (or open behind): the status line tells where the file is.
        if (statusText)
            statusText->setText(QStringLiteral("PDF failas: ") + QDir::toNativeSeparators(written));
    } else if (Sender && (Sender == Button(bbiEXCEL) || Sender == Button(bbiEXCEL_FORM))) {
        ShowTemplateOutput(*Xls, TemplateOutputKind::Spreadsheet);
    }
}
