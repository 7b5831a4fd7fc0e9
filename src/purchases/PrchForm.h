#pragma once
// TPrchPrtForm, the purchase dialog the main window opens: the entry dialog with the print
// from a spreadsheet template. Ctrl+F2 prints with "Purchase.xlsx" of the shared folder,
// Shift+F2 with a template the user picks there; the Excel commands hand over the filled
// workbook, the PDF commands a PDF file, both opened in the desktop's program for them.
#include "purchases/Prch_Dlg.h"

class TPrchPrtForm : public TPrchForm {
    Q_OBJECT
public:
    explicit TPrchPrtForm(QWidget* aOwner);

    // Fills aTemplate with the purchase as shown (unsaved edits included) and hands it over
    // by the command Sender: nothing is written in the data files.
    void PrintForm(QObject* Sender, const QString& aTemplate) override;
    bool Offers(TsbName b) const override;

private:
    // The purchase as its printed files are named: its kind and number.
    QString printDocument() const;
};
