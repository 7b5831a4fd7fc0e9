#pragma once
// What the debt report dialogs share: the files they read, the three buttons (pick and
// leave a lookup, build the report; with Ctrl held it is printed at once), the options box
// that a build disables, the range edits with the debt-card browser, and one build into a
// new viewer with its progress - information 1097 when nothing was taken, and, for a
// report that stops on a close, the viewer and then the dialog closed. UI thread only.
#include "shell/DialogRegistry.h"
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class QGroupBox;
class TDemoDate;
class QVBoxLayout;
class TLookupEdit;
class TLookupListView;
struct TReportGrids;

namespace vx {

class ReportChoices;
struct RunHooks;

struct DebtReportFiles {
    TVexaBtrieve* Customers = nullptr;  // CUST
    TVexaBtrieve* Accounts = nullptr;   // ACCT
    TVexaBtrieve* Cards = nullptr;      // DCHD
    TVexaBtrieve* Lines = nullptr;      // DCLN
    TVexaBtrieve* Invoices = nullptr;   // INVC
    TVexaBtrieve* Purchases = nullptr;  // PCHD
};

// The first and last control account and customer code of the cards; 1020 ("Skolos") for
// no card.
struct DebtCardRanges {
    QString FrAcct, ToAcct, FrCode, ToCode;
};
DebtCardRanges debtCardRanges(TVexaBtrieve& aCards);

class TDebtReportForm : public TPookupForm {
    Q_OBJECT
public:
    // aNameRatio: the share of the customer's name in the debt-card browser; aFiles: what
    // the dialog reads (files() holds none of the debt files when they are left out).
    TDebtReportForm(QWidget* aOwner, const QString& aName, const QString& aCaption, int aNameRatio,
                    const db_set_type& aFiles = {dbCUST, dbACCT, dbDCHD, dbDCLN, dbINVC, dbPCHD});

    DebtReportFiles files() const;
    virtual void F10Click() = 0;
    // The debt-card browser on the key of the edit (account or code), from its text.
    void sbCodeClick(TLookupEdit* aEdit);
    // Save and Cancel of whichever browser is open.
    void LookupDblClick();
    void LookupCancelClick();

    TLookupListView* LookupFromDrCr = nullptr;
    QPointer<TLookupEdit> Active;
    QGroupBox* GroupBox1 = nullptr;  // the options, disabled while a build runs
    TKeyNumber sKeyNo{keys::DCHD::CodeCtrlAcctType.number()};

protected:
    // An upper-case code edit of 10 characters whose button opens the debt-card browser on
    // the account key (aByAccount) or the code key.
    TLookupEdit* rangeEdit(const QString& aName, const QString& aHint, bool aByAccount);
    // The dialog's own browser (OtherLookup) over the options box, with the lookup buttons.
    void pickOther(const char* aName, const PickRequest& aRequest);
    bool lookupOpen() const;
    // One build into a new viewer under aReportNo with aCaption; aStoppable: a close of the
    // dialog during the build stops it.
    void runReport(uint16_t aReportNo, const QString& aCaption, bool aStoppable,
                   const std::function<int(TReportGrids&, const RunHooks&)>& aBuild);
    // What a run is given that its title does not state (ReportChoices), for the names of
    // the viewer's files: the ranges narrowed from those offered, the options changed.
    virtual void AddChoices(ReportChoices& aChoices) const;

    QVBoxLayout* Fields = nullptr;  // GroupBox1's rows
    TLookupListView* OtherLookup = nullptr;  // a browser of the dialog's own

private:
    QString choicesText() const;

    int nameRatio_;
    RecordPicker cardPicker_{*this, LookupFromDrCr};
    RecordPicker otherPicker_{*this, OtherLookup};
};

// An emptied "Iki datos" is no date to report at: it is said, with the date edit focused,
// and the report is not built. True when the edit holds a date.
bool toDateGiven(TLookupForm& aDialog, TDemoDate* aToDate);

}  // namespace vx
