#pragma once
// TPeriodForm: the accounting periods form ("Laikotarpiai"). A view over vx::PeriodLayout:
// twelve rows of the open year shown (number, name, end date, status, journal transactions),
// the first year, Prev and Next through the open years (opening a further one on request)
// and the save of the whole "PERIOD_DATES" record. Before the layout is in use its Save
// sets the first year up ("Vykdyti"). Main window's Periods action. UI thread only.
#include "shell/Lookup.h"

#include <array>
#include <memory>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QWidget;
class TNumInp;

namespace vx {
class PeriodLayout;
}

class TPeriodForm : public TLookupForm {
    Q_OBJECT
public:
    explicit TPeriodForm(QWidget* aOwner);
    ~TPeriodForm() override;

    // The deferred build: files, the copy of the loaded record, the mode, the February check.
    void CreateForm() override;
    void EditSave() override;  // Save: F101Click before the layout is in use, else F10Click
    bool NextItem() override;  // the Next button
    bool PrevItem() override;  // the Prev button

    void F101Click();
    void F10Click();
    void eBegDateChange();
    void NextButtonClick();
    void PrevButtonClick();
    void ShowYear();
    void StoreYear();

    // Whether Save sets the layout up (true) or saves it.
    bool SettingUp() const { return settingUp_; }
    const vx::PeriodLayout& Layout() const { return *layout_; }

    struct Row {
        QLabel* PerNo = nullptr;
        QLineEdit* PerName = nullptr;
        QLabel* PerBegDate = nullptr;  // shows the period's end date
        QWidget* PerStatusBox = nullptr;
        QButtonGroup* PerStatus = nullptr;
        QLabel* PerNTrans = nullptr;
    };
    std::array<Row, 12> Rows;
    TNumInp* eBegDate = nullptr;
    QLineEdit* eNPeriods = nullptr;

private:
    void buildControls();
    void markChanged();
    void setSaveHint();
    void setRowsEnabled();
    void setYearButtons();

    std::unique_ptr<vx::PeriodLayout> layout_;
    bool settingUp_ = false;
    bool created_ = false;
    bool showing_ = false;  // ShowYear is filling the rows: no change is the user's
};
