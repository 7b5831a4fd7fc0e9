#pragma once
// The printer and paper choice of the report viewer: which printer prints, on which
// paper and in which orientation. The form reads a QPrinter and, when accepted, writes
// the choice back into it. Tests answer it through vx::setPrinterSetupAnswerer instead
// of showing it. User-interface thread only.
#include <QDialog>
#include <QPageSize>
#include <functional>

class QComboBox;
class QPrinter;
class QRadioButton;

class TPrinterSetupForm : public QDialog {
    Q_OBJECT
public:
    TPrinterSetupForm(QPrinter& printer, QWidget* parent = nullptr);

    // Writes the chosen printer, paper and orientation into the printer.
    void ApplyTo(QPrinter& printer) const;

    QComboBox* cbPrinter;
    QComboBox* cbPaper;
    QRadioButton* rbPortrait;
    QRadioButton* rbLandscape;

private:
    void fillPapers(const QPageSize& current);

    QString filePrinterText_;  // the entry of a printer that writes a file, when it is one
};

// Shows the form (or asks the answerer); true when the user confirmed, and then the
// printer holds the choice. On Cancel the printer stays as it was.
bool ExecutePrinterSetup(QPrinter& printer, QWidget* parent);

namespace vx {

// Fills in the form as the user would and returns whether OK was pressed. An empty
// function shows the real form again.
using PrinterSetupAnswerer = std::function<bool(TPrinterSetupForm& form)>;
void setPrinterSetupAnswerer(PrinterSetupAnswerer answerer);

// Whether the printer can print: a printer of the system, or one that writes a file.
bool printerInstalled(const QPrinter& printer);

}  // namespace vx
