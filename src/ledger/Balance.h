#pragma once
// TBalanceForm ("Likučiai"): the balances of up to ten ledger accounts at a date, counting
// the unposted entries up to the date; with "Automatiškai perskaičiuoti " ticked it
// recomputes whenever a journal transaction is saved or deleted anywhere. Accounts are
// picked from the chart of accounts (WM_DBLOCATE / WM_DBPICKED). UI thread only.
#include "shell/Lookup.h"

#include <QPointer>
#include <array>

class QCheckBox;
class QLineEdit;
class TDemoDate;
class TLookupEdit;

class TBalanceForm : public TLookupForm {
    Q_OBJECT
public:
    static constexpr int kRows = 10;

    explicit TBalanceForm(QWidget* aOwner);

    void CreateForm() override;
    // Unticks a ticked row without an account; Execute is enabled while a ticked row has one.
    void cbAcctClick();
    // Computes the ticked rows.
    void F10Click();
    // The search button of row aRow (0-based): asks the chart of accounts for the edit's text.
    void sbAcctClick(int aRow);

    // Rows in screen order: 1..9, then 0.
    std::array<QCheckBox*, kRows> cbAcct{};
    std::array<TLookupEdit*, kRows> elAcct{};
    std::array<QLineEdit*, kRows> sAcct{};
    QCheckBox* cbAuto = nullptr;
    TDemoDate* dtDate = nullptr;
    // The account edit waiting for a pick.
    QPointer<TLookupEdit> Active;

protected:
    bool event(QEvent* e) override;
    // A journal transaction saved or deleted anywhere: with the tick, the date moves to the
    // most recently numbered transaction and the rows are computed again.
    void WMDbChanged(const TWindowMessage& m) override;

private:
    void WMDbPicked(std::intptr_t aPosition);
    int32_t lastTransactionDate(TKeyNumber aKeyNumber);
};
