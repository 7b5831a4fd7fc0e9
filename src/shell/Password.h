#pragma once
// TPasswordForm: where the company sets its fourteen access passwords (eight operation
// categories, six data areas) in "PASSWORDS" and "DB PASSWORDS". A password is never shown
// or kept in clear: an edit shows only that one is set, a typed one is stored as a salted
// hash, a cleared edit removes it. Opening it asks the pwCONTROL right. UI thread only.
#include "shell/Lookup.h"

#include <array>

class QLineEdit;

class TPasswordForm : public TLookupForm {
    Q_OBJECT
public:
    // Raises error 1025 when the read or the password-control right is refused.
    explicit TPasswordForm(QWidget* aOwner);

    // The operation edits in access_type order, then the data-area edits in
    // db_access_type order.
    static constexpr int kEdits = 14;
    QLineEdit* Edit(int i) const { return edits_[i]; }

    // Stores the changed edits after asking; closes the form when all is stored.
    void EditSave() override;
    // Closes the form (asking first when changes are pending).
    void EditCancel() override;
    void AnyEditChanged(QObject* Sender) override;

private:
    // The records as the edits would make them; false when nothing differs.
    bool buildRecords(QByteArray& passwords, QByteArray& dbPasswords);

    std::array<QLineEdit*, kEdits> edits_{};
};

// Makes the main window's "Slaptažodžiai" action open the form. The shell is not linked
// whole, so the program calls this before it builds the main window.
void RegisterPasswordForm();
