#pragma once
// TOnAccountPurgeForm, "Atskaitingų kortelių išvalymas": tidies the lines of the accountable
// persons' cards up to a date. A person whose lines up to the date sum to zero loses them; with
// "Tik likutį" every line up to the date goes and one balance line of their sum, dated the
// date, takes their place. The card's balance stays what it was. A person's lines belong to the
// person, whose code is the cards' unique key, so each person is tidied once. The whole run is one transaction; only a complete run tells the open accountable-person
// dialogs. UI thread only.
#include "maintenance/CardCleanUp.h"

#include <functional>

class QRadioButton;
class TEmiStringGrid;
class TLookupEdit;
class ToaLineCollection;
struct on_account_header_record_type;

namespace vx {

struct OnAccountPurgeRange {
    QString FromAcct, ToAcct;  // cut to 10 characters
    QString FromCode, ToCode;  // cut to 11 characters
};

struct OnAccountPurgeCount {
    int Processed = 0;
    int LinesDeleted = 0;
    bool Stopped = false;
};

// The tidy-up inside one transaction of the hooks; aShowLines is told the card before and
// after its lines change (may be empty). A stop asked before a card keeps the cards done.
// aCountOnly walks and counts as the run would, writing nothing: the count before the question.
OnAccountPurgeCount purgeOnAccountCards(TxBtrieve& aOahd, TxBtrieve& aOaln, const OnAccountPurgeRange& aRange,
                                        std::int32_t aToDate, bool aBalanceOnly, const RunHooks& aHooks,
                                        const std::function<void(const on_account_header_record_type&)>& aShowLines,
                                        bool aCountOnly = false);

// WM_DBCHANGED (wParam 0, lParam the sender's tag) to every other record dialog of the
// sender's owner whose main file is aDb.
void notifyMainFileForms(TLookupForm& aSender, db_type aDb);

// The grid rows of a person's lines: row number, journal entry, date, document, paid out,
// returned, the running sum's magnitude.
QList<QStringList> onAccountLineRows(const ToaLineCollection& aLines);

}  // namespace vx

class TOnAccountPurgeForm : public vx::TCardCleanUpForm {
public:
    explicit TOnAccountPurgeForm(QWidget* aOwner);

    // The right button of a range edit: the card browser on the key of the edit's Tag.
    void sbOnAccountClick(TLookupEdit* aEdit);
    // Fills the grid with the card's lines.
    void ShowLines(const on_account_header_record_type& aCard);

    TLookupEdit* elFrAcct = nullptr;
    TLookupEdit* elToAcct = nullptr;
    TLookupEdit* elFrCode = nullptr;
    TLookupEdit* elToCode = nullptr;
    QRadioButton* rbBalanceNo = nullptr;   // rgBalanceOnly "Ne"
    QRadioButton* rbBalanceYes = nullptr;  // rgBalanceOnly "Taip"
    QGroupBox* GroupBox2 = nullptr;
    TEmiStringGrid* sgLines = nullptr;
    int nTotal = 0;

protected:
    vx::ToolOutcome RunTool(const vx::RunHooks& aHooks) override;
    std::optional<vx::RemovalCount> CountRemoved(const vx::RunHooks& aHooks) override;

private:
    vx::OnAccountPurgeCount purge(const vx::RunHooks& aHooks, bool aCountOnly);
};
