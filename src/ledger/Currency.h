#pragma once
// TCurrencyForm ("Valiutos"): on "Pavadinimai" the company's currency list with the words
// for amounts in words (the "CURRENCIES" settings record, always editable; "Vykdyti" puts
// it in force until the company is opened again, Save also stores it); on "Kursai" the
// shared exchange rates, one vexaRATE record per date, whose rates a new or edited day
// downloads from the rate service for review before it is saved. UI thread only.
#include "ledger/CurrencyRates.h"
#include "ledger/RatePost.h"
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"

#include <QPointer>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class QToolButton;
class TDemoDate;
class TLookupListView;
struct TLookupItem;

class TCurrencyForm : public TLookupForm {
    Q_OBJECT
public:
    explicit TCurrencyForm(QWidget* aOwner);
    ~TCurrencyForm() override;

    void Clear() override;
    void SetData() override;
    void GetData() override;
    void EditStart() override;
    void EditSave() override;
    void EditSaveInTransaction() override;
    void SetMode(ld_mode_type aMode) override;
    void CopyStart() override;
    void DefaultCopyData() override;

    // "Vykdyti" on the names tab: the rows into the loaded record, in force at once.
    void F10SpeedButtonClick();
    void CancelSpeedButtonClick();
    // Asks before a tab with pending changes is left; false keeps the tab.
    bool PageControl1Changing();
    void PageControl1Change();
    // The date of the rates changed: the label, and in an editing mode the download.
    void ts1_dtDateChange();
    // Opens the search list of the stored days at the record shown, or at the stored day
    // nearest the date in the date edit when that holds another date.
    void ts1_sbDateClick();
    // The search list's row: the date and the thirteen code/rate pairs of its record.
    void rateRow(const void* aRecord, TLookupItem& aItem) const;
    // The chosen row's record is read by position and shown.
    void LookupListView1DblClick(TLookupListView* aList);
    void LookupListView1CancelClick(TLookupListView* aList);

    bool onNames() const;

    QTabWidget* PageControl1 = nullptr;
    QTableWidget* sgCurr = nullptr;
    QComboBox* ComboBox1 = nullptr;
    TDemoDate* ts1_dtDate = nullptr;
    QToolButton* ts1_sbDate = nullptr;
    QLabel* ts1_l2015 = nullptr;
    QLineEdit* ts1_sTarget = nullptr;
    QLabel* Panel1 = nullptr;
    TLookupListView* LookupListView1 = nullptr;  // while the search list is open
    vx::RecordPicker search_{*this, LookupListView1};

    QString url;  // the rate service's address
    vx::RatePostLimits postLimits;  // idle time-out, deadline and size cap of the download
    int32_t oldDate = 0;
    QString currStr;
    bool currPending = false;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void showHeaders();
    TCurrencyRows gridCurrencyRows() const;
    TRateRows gridRateRows() const;
    void showRateRows(const TRateRows& aRows);
    void setCell(int aRow, int aColumn, const QString& aText);
    QString cell(int aRow, int aColumn) const;
    void cellEdited(int aRow, int aColumn);
    void download();
    void closeSearchList();
    void applyNames();
    int32_t shownDate() const;

    int page_ = 0;
    bool filling_ = false;
    bool downloading_ = false;
    vx::RatePostAbort* postAbort_ = nullptr;  // the running download's, while it waits
    bool closeAfterDownload_ = false;         // a close came during the download
    std::unique_ptr<TVexaBtrieve> tmpRate;
};
