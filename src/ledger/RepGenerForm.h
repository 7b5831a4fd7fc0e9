#pragma once
// TRepGeneratorForm ("Ataskaitų formų generatorius"): the editor of the report forms over
// vexaRPHD (browsed by code) and their lines in vexaRPLN. The form's lines live in LineList
// until the form's Save, which writes them by difference (see ledger/RepGener.h) in the
// base's transaction; one line at a time is edited on the page of its kind and put back by
// LineSave. The line list and the page sketch are rebuilt from LineList after every change.
// The account page asks the chart of accounts for an account (ledger/Accounts.h). UI thread only.
#include "ledger/RepGener.h"
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"

#include <QPointer>
#include <array>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QSplitter;
class QTabWidget;
class TLookupEdit;
class TLookupListView;
class TNumInp;

class TRepGeneratorForm : public TLookupForm {
    Q_OBJECT
public:
    // The pages of pgLine, in their order.
    enum Page { pgEMPTY, pgVARIABLE, pgNEW_PAGE, pgACCOUNT, pgFORMULA, pgREPEAT, pgULINE, pgDESCRIPTION, PageCount };

    explicit TRepGeneratorForm(QWidget* aOwner);
    ~TRepGeneratorForm() override;

    void AnyEditChanged(QObject* Sender) override;
    void CreateForm() override;
    void Clear() override;
    void SetMode(ld_mode_type aMode) override;
    void EditStart() override;
    void EditCancel() override;
    void EditSave() override;
    void EditSaveInTransaction() override;
    void AddStart() override;
    void DefaultCopyData() override;
    void Delete() override;
    void DeleteInTransaction() override;
    void GetData() override;
    void SetData() override;
    void Size() override;

    void eFormCodeChange();
    void sbFormClick();
    void lbLinesClick();
    void lbReportClick();
    void rgHeaderClick();
    void rgPrintClick();
    void pgLineChange();
    void acc_eNoChange();
    void sbAcctClick();
    void LineEdit();
    void LineSave();
    void LineCancel();
    void LineDelete();
    void LineUp();
    void LineDown();

    void BuildReportPreview();
    bool CheckPrintOption(const report_line_record_type& aLine) const;
    void ShowLinePage(int aRow, bool aSelected);

    bool lineEditing() const { return lineEditing_; }
    // The header as the controls show it (what GetData would store, without its checks).
    report_header_record_type shownHeader() const;

    TReportLineCollection LineList;
    TLineIndexCollection& cLine2Report;
    TLineIndexCollection& cReport2Line;
    code_type oldCode{};
    bool oPending = false;
    bool sFlag = true;
    QPointer<TLookupEdit> Active;

    TLookupEdit* elFormCode = nullptr;
    QLineEdit* sFormName = nullptr;
    QButtonGroup* rgPrintDate = nullptr;
    QButtonGroup* rgPrintTime = nullptr;
    QButtonGroup* rgPrintAcctNo = nullptr;
    TNumInp* eDescrWidth = nullptr;
    TNumInp* eNCols = nullptr;
    TNumInp* eNPeriods = nullptr;
    QGroupBox* gbReport = nullptr;
    QSplitter* Splitter1 = nullptr;
    QListWidget* lbLines = nullptr;
    QListWidget* lbReport = nullptr;
    QTabWidget* pgLine = nullptr;
    TLookupListView* LookupForm = nullptr;

    QButtonGroup* var_rgVariable = nullptr;
    QLineEdit* var_eDescr = nullptr;
    QButtonGroup* var_rgPrint = nullptr;
    TNumInp* new_ePage = nullptr;
    TLookupEdit* acc_elNo = nullptr;
    QLineEdit* acc_eDescr = nullptr;
    QButtonGroup* acc_rgPrint = nullptr;
    QButtonGroup* acc_rgPeriod = nullptr;
    QLineEdit* for_eFormula = nullptr;
    QLineEdit* for_eDescr = nullptr;
    QButtonGroup* for_rgPrint = nullptr;
    QButtonGroup* for_rgFormat = nullptr;
    QLineEdit* rep_eSymb = nullptr;
    TNumInp* rep_eRepeat = nullptr;
    QButtonGroup* rep_rgPrint = nullptr;
    QLineEdit* und_eSymb = nullptr;
    QLineEdit* des_eDescr = nullptr;
    QButtonGroup* des_rgPrint = nullptr;
    std::array<QLineEdit*, 6> acc_eVars{};
    std::array<QLineEdit*, 6> var_eVars{};
    std::array<QLineEdit*, 6> for_eVars{};

    const vx::ReportPreview& Preview() const { return preview_; }

protected:
    bool event(QEvent* e) override;

private:
    void buildControls();
    QWidget* buildHeaderBox(QWidget* aParent);
    QWidget* buildPages(QWidget* aParent);
    void markChanged();
    void holdSaveForUnknownAccount();
    int selectedRow() const;
    void selectRow(int aRow);
    report_line_record_type* selectedLine();
    void fillPage(const report_line_record_type& aLine);
    void readPage(report_line_record_type& aLine) const;
    void setLinePageControls(bool aEnabled);
    void setHeaderControls(bool aEnabled);
    void applyPrintItems();
    void setLineButtons(bool aLineRow);
    void insertEmptyLine(int aIndex);
    QList<QWidget*> pageControls() const;

    vx::ReportPreview preview_;
    vx::RecordPicker formList_{*this, LookupForm};
    bool lineEditing_ = false;
    bool accountKnown_ = true;  // the account edit holds a code of the chart (or was not changed)
};
