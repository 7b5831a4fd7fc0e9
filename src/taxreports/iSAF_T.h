#pragma once
// TiSAF_TSendForm ("SAF-T (XSD v2.01) v1.4"): the audit-file export. The user sets the reported
// and the selection period, the chart choice, whether the file holds one data type, the part
// numbers, how far the written file is shown as a tree and the file; "Vykdyti" (F10) writes
// the file through the run frame (SaftFile.h), which streams it and hands it over only once
// the schema accepts it, and then shows it. A numbered error of the run stands in the status
// line; nothing is saved then. Writes no record. UI thread only.
#include "ledger/CustForm.h"
#include "shell/RecordPicker.h"
#include "taxreports/SaftFile.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QToolButton;
class QTreeView;
class TDemoDate;
class TLookupButton;
class TLookupListView;
class TLookupEdit;
class TNumInp;

class TiSAF_TSendForm : public TCustForm {
    Q_OBJECT
public:
    // Raises 1087 when the settings name no own company.
    explicit TiSAF_TSendForm(QWidget* aOwner);
    ~TiSAF_TSendForm() override;

    void CreateForm() override;
    // The run; see the header comment.
    void OKClick();
    // A change of a selection date moves the reported date with it.
    void SelDateChange(QObject* Sender);
    // Asks for the output folder; the file keeps its name.
    void sbPathClick();
    // Names the file after the part numbers: "name#2of3.xml", "name.xml" for a single part.
    void niPartChange();
    // "Ne" shows the six data types ticked; "Taip" the one type of the file, "[GL]" first.
    void rzrgDivideByTypeClick();
    // The journal-entry browser for the date of the button Sender, at that date; a pick sets
    // the date (and, for a selection date, the reported date with it).
    void sbGlClick(QObject* Sender);
    // The chart-of-accounts report of the used accounts, and the stock check: each modeless and
    // owned by this dialog, the last one kept in tmpForm. A constructor's error goes to the
    // program's error handler; this dialog stays as it was.
    void ReportCharOfAccountsExecute();
    void ProductCheckExecute();

    QToolButton* RunButton() const;
    // Status panel 0 (the item read or the run's message) and 1 (the memory in use).
    QString StatusText(int aPanel) const;

    // The sections the run writes; tests put their own.
    vx::saft::SaftSections Sections = vx::saft::StandardSaftSections();

    QWidget* GroupBox1 = nullptr;
    QWidget* Options = nullptr;  // every option of a run, disabled while it goes
    QGroupBox* rzgbPeriod = nullptr;
    QGroupBox* rzgbSelection = nullptr;
    TDemoDate *dtFrDate = nullptr, *dtToDate = nullptr, *dtFrSelDate = nullptr, *dtToSelDate = nullptr;
    TLookupButton *sbFrDate = nullptr, *sbToDate = nullptr, *sbFrSelDate = nullptr, *sbToSelDate = nullptr;
    TLookupListView* LookupGl = nullptr;  // while the journal-entry browser is open
    TDemoDate* Active = nullptr;          // the date the open browser fills
    QGroupBox* rzrgSAF_TAccounts = nullptr;
    QButtonGroup* SaftAccounts = nullptr;  // 0 "Kitas", 1 "SAF-T"
    QGroupBox* rzGroupBox2 = nullptr;
    QGroupBox* rzrgDivideByType = nullptr;
    QButtonGroup* DivideByType = nullptr;  // 0 "Ne", 1 "Taip"
    QGroupBox* rzcgDataTypes = nullptr;
    QGroupBox* rzrgDataTypes = nullptr;
    QButtonGroup* DataTypes = nullptr;  // 0 GL … 5 AS
    QGroupBox* rzcgMovementsOfGoods = nullptr;
    QGroupBox* rzrgShowXML = nullptr;
    QButtonGroup* ShowXML = nullptr;  // 0 "Ne", 1 "iki 1-o lygio", 2 "iki 2-o lygio", 3 "Visą"
    QGroupBox* rzgbPart = nullptr;
    TNumInp *niPartNo = nullptr, *niNoOfParts = nullptr;
    QLabel* lPath = nullptr;
    TLookupEdit* elPath = nullptr;
    QTreeView* rztvXML = nullptr;  // the written file's tree (XmlFileModel.h)
    QProgressBar* RzGlyphStatus1 = nullptr;  // the run's 21 steps
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QLabel* Image1 = nullptr;  // hidden: the picture the empty tree shows under rvnStr
    QPointer<QWidget> tmpForm;

    QString rvnStr;      // the year-end revenue hint
    QString iSAF_TPath;  // the folder of the default file
    QString OwnCompanyCode;

protected:
    // Refused while the folder picker is open.
    bool FormClose() override;
    // Esc stops a run that goes, the dialog left open.
    bool FormKeyDown(QKeyEvent* e) override;
    // Shows the written file in the tree, opened to the "Atvaizduoti XML" choice aLevel (1 to 3),
    // read beside the window under the run's hooks: a stop raises RunStopped, a refused file
    // EXmlFileError, each with the tree left as it was.
    virtual void ShowTree(const QString& aFile, int aLevel);

private:
    void buildControls();
    void setStatus(int aPanel, const QString& aText);
    void showStep(int aStep);
    void showMemory();
    void openChecking(QWidget* aForm, const std::function<void(QWidget*)>& aShow);

    bool treeFilling_ = false;
    bool choosingFolder_ = false;
    vx::DialogRun* run_ = nullptr;  // the run, while it goes
    vx::RecordPicker glPicker_{*this, LookupGl};
};
