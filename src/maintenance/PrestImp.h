#pragma once
// TPrestaImportForm, "Presta duomenų įkėlimas": lists the web shop's purchase files of a folder,
// shows the chosen one as a tree and its documents for ticking (maintenance/PrestaPurchasesFile.h),
// and makes each ticked document a purchase invoice of one line in the ordinary purchase form,
// which the user reviews and saves or abandons; the dialog itself writes nothing. Every ticked
// document is checked before the first form opens, so a bad file opens none. One form at a
// time: the dialog waits, the program usable meanwhile, until the form is saved, cancelled or
// closed (vx::FormOutcomeWatch). A close asked during the run ends it after the current form.
// Modeless; UI thread only.
#include "maintenance/PrestaPurchase.h"
#include "maintenance/PrestaPurchasesFile.h"
#include "shell/Lookup.h"

#include <QPointer>
#include <QString>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTreeWidget;
class TPrchForm;

class TPrestaImportForm : public TPookupForm {
    Q_OBJECT
public:
    explicit TPrestaImportForm(QWidget* aOwner);
    ~TPrestaImportForm() override;

    // The files of elPath matching eFile + eDatName that carry no attribute but "archive".
    void ePathChange();
    void sbPathClick();
    // Loads the chosen file: its tree and its documents.
    void lvFilesClick();
    // Execute while at least one document is ticked.
    void clbClickCheck();
    // The ticked documents, one purchase form after another.
    void F10Click();

    enum { colFile, colDate, colSize };

    QGroupBox* GroupBox1 = nullptr;
    QTreeWidget* lvFiles = nullptr;
    TLookupEdit* elPath = nullptr;
    QLineEdit* eFile = nullptr;
    QLineEdit* eDatName = nullptr;
    QTreeWidget* tvXML = nullptr;
    QGroupBox* gbPurchases = nullptr;
    QListWidget* clbPurchases = nullptr;
    QLabel* imOK = nullptr;
    std::vector<presta_record> docList;  // entry i of clbPurchases is record i
    QPointer<TPrchForm> pcForm;          // the purchase form being filled, or none

protected:
    bool FormCloseQuery() override;
    bool FormClose() override;

private:
    void CopyStart() override { F10Click(); }
    void showDocument(const vx::PrestaPurchases& aFile);
    // One document in a purchase form and the wait on it; false when the run is to end.
    bool buildPurchase(int aEntry, const vx::PrestaPurchaseValues& aValues);
    bool choosingFolder_ = false;
};
