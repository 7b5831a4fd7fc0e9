#pragma once
// TOpfForm: the register of companies ("Įmonės"), a record dialog over the shared vexaOPF.
// It lists the companies, adds, edits and deletes entries (the rules are vx::OpfRegister),
// and opens the chosen company (vx::openCompany, after the other record dialogs agreed to
// close); one refused for what its archive mends is offered its restore (shell/RestoreOffer.h).
// Reachable even when the read password was refused. Main window's OpenFile action, and the
// start-up when a company's settings fail to load. UI thread only.
#include "shell/Lookup.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TLookupEdit;
struct open_file_record_type;

namespace vx {
class OpfRegister;
}

class TOpfForm : public TLookupForm {
    Q_OBJECT
public:
    explicit TOpfForm(QWidget* aOwner);
    ~TOpfForm() override;

    void SetMode(ld_mode_type aMode) override;
    void Clear() override;
    void AddStart() override;
    void EditStart() override;
    void EditCancel() override;
    void GetData() override;
    void SetData() override;
    void EditSave() override;
    void Delete() override;
    void NextAfterDelete() override;

    void sbPathClick();
    void tchDefaultClick();
    // In add or edit mode it saves; browsing, it opens the selected company.
    void LvFileLookupDblClick();
    // Told once a window when a typed name runs past the register's 10 characters.
    static QString NameLimitNotice();

    QTreeWidget* LvFileLookup = nullptr;
    TLookupEdit* elName = nullptr;
    QLineEdit* ePath = nullptr;
    QCheckBox* tchDefault = nullptr;
    QLineEdit* sDate = nullptr;

protected:
    bool FormClose() override;

private:
    void buildControls();
    void fillList();
    void sortList();
    void showEntry(QTreeWidgetItem* item, int32_t position, const open_file_record_type& r);
    QTreeWidgetItem* selectedOrTop() const;
    int32_t positionOf(const QTreeWidgetItem* item) const;
    void setBrowseButtons();
    void openCompany();
    // A company refused for what its archive mends, its restore chosen: the restore window over it.
    void restoreCompany(const open_file_record_type& aCompany);

    std::unique_ptr<vx::OpfRegister> register_;
    std::unique_ptr<open_file_record_type> record_;  // the entry being edited
    QByteArray oldCode_;
    QString oldFolder_;  // the folder of the entry being edited, as stored
    QString offeredFolder_;  // the folder a new entry was offered, while it is still shown
    int32_t editPosition_ = 0;
    QWidget* editGroup_ = nullptr;
    bool nameLimitTold_ = false;
};
