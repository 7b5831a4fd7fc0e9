/*
 * Lets the user choose a printer, paper and orientation, and writes the choice to a QPrinter only
 * when it is accepted. The constructor reads the printer's present state into the controls,
 * fillPapers rebuilds the paper list for the chosen printer, and ApplyTo carries the controls
 * back. ExecutePrinterSetup runs these in order, with an installed answerer function taking the
 * place of the modal dialog. A printer that writes a PDF file gets an entry of its own, recognised
 * later by the text in filePrinterText_.
 */
#include "shell/PrinterSetup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

vx::PrinterSetupAnswerer& answerer()
{
    static vx::PrinterSetupAnswerer installed;
    return installed;
}

bool writesFile(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

// The papers a printer of no known kind offers.
const QPageSize::PageSizeId kCommonPapers[] = {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B5,
                                               QPageSize::Letter, QPageSize::Legal};

}  // namespace

void vx::setPrinterSetupAnswerer(PrinterSetupAnswerer a) { answerer() = std::move(a); }

bool vx::printerInstalled(const QPrinter& printer)
{
    return writesFile(printer) || !QPrinterInfo::availablePrinterNames().isEmpty();
}

TPrinterSetupForm::TPrinterSetupForm(QPrinter& printer, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrinterSetupForm"));
    setWindowTitle(QStringLiteral("Spausdintuvas ir popierius"));
    cbPrinter = new QComboBox(this);
    cbPrinter->setObjectName(QStringLiteral("cbPrinter"));
    cbPaper = new QComboBox(this);
    cbPaper->setObjectName(QStringLiteral("cbPaper"));
    rbPortrait = new QRadioButton(QStringLiteral("Stačias"), this);
    rbLandscape = new QRadioButton(QStringLiteral("Gulsčias"), this);

    if (writesFile(printer)) {
        filePrinterText_ = QStringLiteral("Į failą %1").arg(printer.outputFileName());
        cbPrinter->addItem(filePrinterText_);
    }
    cbPrinter->addItems(QPrinterInfo::availablePrinterNames());
    // findText gives -1 for a name not in the list, and the first printer is chosen instead. A
    // file entry was added first and is already current.
    if (!writesFile(printer))
        cbPrinter->setCurrentIndex(std::max(0, static_cast<int>(cbPrinter->findText(printer.printerName()))));

    const QPageLayout layout = printer.pageLayout();
    fillPapers(layout.pageSize());
    (layout.orientation() == QPageLayout::Landscape ? rbLandscape : rbPortrait)->setChecked(true);
    // Connected after the first fill, so choosing the printer above does not call fillPapers. The
    // handler passes on the selected paper, which thus survives a change of printer.
    connect(cbPrinter, &QComboBox::currentIndexChanged, this, [this] {
        const QPageSize current = cbPaper->currentData().value<QPageSize>();
        fillPapers(current);
    });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Spausdintuvas:"), cbPrinter);
    form->addRow(QStringLiteral("Popierius:"), cbPaper);
    auto* orientation = new QGroupBox(QStringLiteral("Padėtis"), this);
    auto* radios = new QHBoxLayout(orientation);
    radios->addWidget(rbPortrait);
    radios->addWidget(rbLandscape);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Atšaukti"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addWidget(orientation);
    all->addWidget(buttons);
}

void TPrinterSetupForm::fillPapers(const QPageSize& current)
{
    QList<QPageSize> papers;
    // With neither a file entry nor a printer both texts are empty and would compare equal, hence
    // the isEmpty test.
    if (cbPrinter->currentText() != filePrinterText_ || filePrinterText_.isEmpty())
        papers = QPrinterInfo::printerInfo(cbPrinter->currentText()).supportedPageSizes();
    if (papers.isEmpty())
        for (const QPageSize::PageSizeId id : kCommonPapers)
            papers.append(QPageSize(id));
    bool found = false;
    for (const QPageSize& p : papers)
        found = found || p.isEquivalentTo(current);
    // The current paper is offered even if the printer does not list it; otherwise the refill
    // would silently move the choice to another size.
    if (!found && current.isValid())
        papers.prepend(current);
    const QSignalBlocker block(cbPaper);
    cbPaper->clear();
    for (const QPageSize& p : papers) {
        cbPaper->addItem(p.name(), QVariant::fromValue(p));
        // isEquivalentTo compares sizes, so a paper the driver names differently still matches.
        // With an invalid current the combo stays on its first item.
        if (p.isEquivalentTo(current))
            cbPaper->setCurrentIndex(cbPaper->count() - 1);
    }
}

void TPrinterSetupForm::ApplyTo(QPrinter& printer) const
{
    // For the file entry the output format and file name stay as they are; only paper and
    // orientation are set.
    if (cbPrinter->currentText() != filePrinterText_ || filePrinterText_.isEmpty()) {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(cbPrinter->currentText());
    }
    const QPageSize paper = cbPaper->currentData().value<QPageSize>();
    if (paper.isValid())
        printer.setPageSize(paper);
    printer.setPageOrientation(rbLandscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool ExecutePrinterSetup(QPrinter& printer, QWidget* parent)
{
    TPrinterSetupForm form(printer, parent);
    // An answerer gets the fully built form, and its result counts as OK or Cancel; a refusal
    // leaves the printer untouched either way.
    const bool accepted = answerer() ? answerer()(form) : form.exec() == QDialog::Accepted;
    if (accepted)
        form.ApplyTo(printer);
    return accepted;
}
