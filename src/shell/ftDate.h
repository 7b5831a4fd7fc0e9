#pragma once
// TftDateForm, the small modal dialog that asks for a date range ("Nuo datos", "Iki datos")
// before a print. Its one button "Vykdyti" (F10) writes both dates into the caller's pair
// and closes with mrOk; Esc or closing the window gives mrCancel and leaves the pair as it
// was. From may lie after to: the caller decides what such a range means. UI thread only.
#include "shell/Lookup.h"

#include <QIcon>
#include <QString>
#include <array>
#include <cstdint>

class QLabel;
class TDemoDate;

// From and to, yyyymmdd (0 for none).
using ft_date_type = std::array<int32_t, 2>;
using ft_date_ref_type = ft_date_type&;

class TftDateForm : public TLookupForm {
    Q_OBJECT
public:
    TftDateForm(QWidget* aOwner, ft_date_ref_type aftDate, const QString& aCaption, const QIcon& aIcon = {});

    void F10Click();
    void EscClick();

    QLabel* lFrDate = nullptr;
    QLabel* lToDate = nullptr;
    QWidget* frImage = nullptr;
    QWidget* toImage = nullptr;
    TDemoDate* dtFrDate = nullptr;
    TDemoDate* dtToDate = nullptr;

protected:
    bool FormKeyDown(QKeyEvent* e) override;

private:
    ft_date_type& ftDate;
};

namespace vx {

// Shows the dialog modally over aOwner: true when the user ran it and aRange holds the two
// dates.
bool AskDateRange(QWidget* aOwner, ft_date_type& aRange, const QString& aCaption, const QIcon& aIcon = {});

}  // namespace vx
