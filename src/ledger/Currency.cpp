/*
 * Edits two kinds of data in one grid: the currency names held in the settings record Currencies,
 * and the dated exchange-rate records of dbRATE. page_ decides which of the two a method works on,
 * so it has to change before the grid is relabelled and refilled. On the rates page, showing or
 * changing a date in edit mode asks the rate service for that day; the reply fills the rows and is
 * kept for later edits of a currency code. filling_ marks the program's own writes, so that they
 * are not taken for the user's edits.
 */
#include "ledger/Currency.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/SystemClock.h"
#include "ledger/RatePost.h"
#include "shell/DialogRegistry.h"
#include "shell/MessageHook.h"
#include "shell/Messages.h"
#include "shell/LookupListView.h"
#include "shell/MyDlgs.h"
#include "shell/SaveRefusal.h"
#include "shell/mmDropDownPanel.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>
#include <utility>

namespace {

const bool currencyFormRegistered =
    registerDialogClass<TCurrencyForm>(QStringLiteral("TCurrencyForm"), {.SingleInstance = true});

constexpr int kNamesPage = 0;
// Byte length handed to PutGnrl together with the Currencies buffer, so it has to stay in step
// with that record's layout.
constexpr int kCurrenciesSize = 382;

// The site of the rate service, a user setting; https unless the user says otherwise.
QString rateServiceSiteSetting()
{
    QSettings settings(QSettings::UserScope, QStringLiteral("Kevrolith"), QStringLiteral("Vexador"));
    return settings.value(QStringLiteral("Valiutos/KursuTarnyba"), QStringLiteral("https://www.lb.lt")).toString();
}

// Restores a value on every way out of a scope.
template <class T>
class Restore {
public:
    // saved_ is taken from aRef before the body overwrites it. Nested objects on one flag unwind
    // in turn: the inner one restores true, the outer one the original false.
    Restore(T& aRef, T aValue) : ref_(aRef), saved_(aRef) { ref_ = aValue; }
    ~Restore() { ref_ = saved_; }

private:
    T& ref_;
    T saved_;
};

}  // namespace

TCurrencyForm::TCurrencyForm(QWidget* aOwner)
    : TLookupForm(aOwner, QStringLiteral("TCurrencyForm"),
                  {bbiFIRST, bbiPREV, bbiADD, bbiCOPY, bbiEDIT, bbiSAVE, bbiDELETE, bbiNEXT, bbiLAST, bbiCANCEL,
                   _bbiEXIT})
{
    setWindowTitle(QStringLiteral("Valiutos"));
    // Read once per form, so a changed setting takes effect when the form is opened again.
    url = vx::rateServiceUrl(rateServiceSiteSetting()).toString();

    // The base places the group box above the navigation panel.
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* boxLayout = new QVBoxLayout(box);
    PageControl1 = new QTabWidget(box);
    PageControl1->setTabPosition(QTabWidget::West);
    auto* namesPage = new QWidget;
    auto* ratesPage = new QWidget;
    PageControl1->addTab(namesPage, QStringLiteral("Pavadinimai"));
    PageControl1->addTab(ratesPage, QStringLiteral("Kursai"));
    auto* namesLayout = new QVBoxLayout(namesPage);
    auto* ratesLayout = new QVBoxLayout(ratesPage);
    auto* dateRow = new QHBoxLayout;
    auto* datePlace = new QWidget(ratesPage);
    datePlace->setFixedWidth(100);
    dateRow->addWidget(datePlace);
    ts1_sbDate = new QToolButton(ratesPage);
    ts1_sbDate->setToolTip(QStringLiteral("Rasti"));
    ts1_sbDate->setText(QStringLiteral("…"));
    dateRow->addWidget(ts1_sbDate);
    ts1_l2015 = new QLabel(ratesPage);
    dateRow->addWidget(ts1_l2015);
    ts1_sTarget = new QLineEdit(ratesPage);
    ts1_sTarget->setReadOnly(true);
    ts1_sTarget->setToolTip(QStringLiteral("Bazinė valiuta"));
    ts1_sTarget->setFixedWidth(40);
    vx::setControlTag(ts1_sTarget, vx::tagFixed);
    dateRow->addWidget(ts1_sTarget);
    dateRow->addStretch();
    ratesLayout->addLayout(dateRow);
    ratesLayout->addStretch();
    namesLayout->addStretch();
    boxLayout->addWidget(PageControl1);
    // One grid below the tabs serves both pages; the tab pages themselves hold no table, so a page
    // switch must relabel and refill this one.
    sgCurr = new QTableWidget(kCurrencyRows, 3, box);
    sgCurr->verticalHeader()->hide();
    boxLayout->addWidget(sgCurr, 1);
    Panel1 = new QLabel(box);
    Panel1->setMinimumHeight(16);
    boxLayout->addWidget(Panel1);
    resize(440, 420);
    ts1_dtDate = new TDemoDate(datePlace);
    ts1_dtDate->setOnChange([this](QObject*) { ts1_dtDateChange(); });

    // A child of the viewport, because visualRect answers in viewport coordinates and the box is
    // laid exactly over cell (0, 0).
    ComboBox1 = new QComboBox(sgCurr->viewport());
    ComboBox1->addItems({QStringLiteral("LTL"), EuroSign, QStringLiteral("EUR")});
    ComboBox1->hide();
    // activated comes only from a choice by the user, so the setCurrentText call made when the box
    // is shown does not count as an edit.
    connect(ComboBox1, &QComboBox::activated, this, [this](int) {
        setCell(0, 0, ComboBox1->currentText());
        ComboBox1->hide();
        sgCurr->setFocus();
    });
    // The box stands in for the first cell of the names page, the code of the home currency; any
    // other cell, or the rates page, hides it.
    connect(sgCurr, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        if (!onNames() || row != 0 || column != 0) {
            ComboBox1->hide();
            return;
        }
        ComboBox1->setGeometry(sgCurr->visualRect(sgCurr->model()->index(0, 0)));
        ComboBox1->setCurrentText(cell(0, 0));
        ComboBox1->show();
        ComboBox1->setFocus();
    });
    connect(sgCurr, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_)
            cellEdited(item->row(), item->column());
    });
    // currentChanged arrives when the tab has already switched. The old tab is therefore put back
    // first, so the question is asked while the page, page_ and the grid still agree, and the new
    // one is selected only after consent. The blockers keep these two calls from entering this
    // handler again.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == page_)
            return;
        {
            const QSignalBlocker block(PageControl1);
            PageControl1->setCurrentIndex(page_);
        }
        if (!PageControl1Changing())
            return;
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(index);
        page_ = index;
        PageControl1Change();
    });
    connect(ts1_sbDate, &QToolButton::clicked, this, [this] { ts1_sbDateClick(); });

    // The button's existing connections to this form are dropped first; otherwise the earlier
    // handler would run as well as the new one.
    auto rewire = [this](TsbName b, auto handler) {
        if (QToolButton* button = Button(b)) {
            button->disconnect(this);
            connect(button, &QToolButton::clicked, this, handler);
        }
    };
    rewire(bbiADD, [this] { CopyStart(); });
    rewire(bbiCOPY, [this] { F10SpeedButtonClick(); });
    rewire(bbiCANCEL, [this] { CancelSpeedButtonClick(); });
    if (QToolButton* execute = Button(bbiCOPY))
        execute->setToolTip(QStringLiteral("Vykdyti"));

    // The order matters from here on: the rate file must be open before ldBtr can point to it, and
    // SetMode comes before SetData because the date handler looks at ldMode.
    ControlsBuilt();
    OpenBtrs({dbRATE});
    ldBtr = Btr(dbRATE);
    showHeaders();
    SetMode(ldEDIT);
    SetData();
}

TCurrencyForm::~TCurrencyForm() = default;

bool TCurrencyForm::onNames() const { return page_ == kNamesPage; }

void TCurrencyForm::showHeaders()
{
    if (onNames()) {
        sgCurr->setHorizontalHeaderLabels({QStringLiteral("Pav."), QStringLiteral("Stambūs"), QStringLiteral("Smulkūs")});
        for (int c = 0; c < 3; ++c)
            sgCurr->setColumnWidth(c, c == 0 ? 50 : 113);
    } else {
        sgCurr->setHorizontalHeaderLabels({QStringLiteral("Pav."), QStringLiteral("Kursas"), QStringLiteral("Pastabos")});
        sgCurr->setColumnWidth(0, 30);
        sgCurr->setColumnWidth(1, 63);
        sgCurr->setColumnWidth(2, 182);
    }
}

void TCurrencyForm::setCell(int aRow, int aColumn, const QString& aText)
{
    QTableWidgetItem* item = sgCurr->item(aRow, aColumn);
    if (!item)
        sgCurr->setItem(aRow, aColumn, new QTableWidgetItem(aText));
    else if (item->text() != aText)
        item->setText(aText);
}

// A missing item reads as empty text; that is the normal state after clearContents, which removes
// the items.
QString TCurrencyForm::cell(int aRow, int aColumn) const
{
    const QTableWidgetItem* item = sgCurr->item(aRow, aColumn);
    return item ? item->text() : QString();
}

// The columns mean code, unit and cent only while the names page is shown; gridRateRows reads the
// same cells as code, rate and note.
TCurrencyRows TCurrencyForm::gridCurrencyRows() const
{
    TCurrencyRows rows;
    for (int r = 0; r < kCurrencyRows; ++r)
        rows[r] = {cell(r, 0), cell(r, 1), cell(r, 2)};
    return rows;
}

TRateRows TCurrencyForm::gridRateRows() const
{
    TRateRows rows;
    for (int r = 0; r < kCurrencyRows; ++r)
        rows[r] = {cell(r, 0), cell(r, 1), cell(r, 2)};
    return rows;
}

// filling_ must be set here: cellEdited itself calls this method, and without the flag each
// written cell would start it again.
void TCurrencyForm::showRateRows(const TRateRows& aRows)
{
    const Restore<bool> quiet(filling_, true);
    for (int r = 0; r < kCurrencyRows; ++r) {
        setCell(r, 0, aRows[r].Code);
        setCell(r, 1, aRows[r].Rate);
        setCell(r, 2, aRows[r].Note);
    }
}

// Callers treat a result of zero or less as no usable date.
int32_t TCurrencyForm::shownDate() const { return DateTime2IntDate(ts1_dtDate->Date()); }

void TCurrencyForm::cellEdited(int aRow, int aColumn)
{
    ChangesPending = true;
    if (QToolButton* save = Button(bbiSAVE))
        save->setEnabled(true);
    if (onNames()) {
        if (QToolButton* execute = Button(bbiCOPY))
            execute->setEnabled(true);
        return;
    }
    // A new code is looked up in the reply already held in currStr, without another download. The
    // row goes in with its present rate and note, and only this row of the grid is replaced by the
    // result.
    if (aColumn == 0 && !cell(aRow, 0).trimmed().isEmpty()) {
        TRateRow row{cell(aRow, 0), cell(aRow, 1), cell(aRow, 2)};
        ParseRateReply(currStr, vx::rateServiceSite(QUrl(url)), MoneyDisplayRate, row);
        showRateRows([&] {
            TRateRows rows = gridRateRows();
            rows[aRow] = row;
            return rows;
        }());
    }
}

// Zero is never an accepted date, so for a cleared form any valid date counts as changed and
// GetData checks it for a duplicate.
void TCurrencyForm::Clear()
{
    TLookupForm::Clear();
    oldDate = 0;
}

// The names page has no lookup state: whatever mode is asked for, it stays in ldEDIT, and Save
// follows ChangesPending. On the rates page the grid and the date open for editing, while the
// search button works only in lookup.
void TCurrencyForm::SetMode(ld_mode_type aMode)
{
    if (onNames()) {
        TLookupForm::SetMode(ldEDIT);
        ldMode = ldEDIT;
        for (TsbName b : {bbiCOPY, bbiCANCEL})
            if (QToolButton* button = Button(b))
                button->setEnabled(false);
        if (QToolButton* save = Button(bbiSAVE))
            save->setEnabled(ChangesPending);
        sgCurr->setEnabled(true);
        ts1_dtDate->setEnabled(false);
        return;
    }
    TLookupForm::SetMode(aMode);
    if (QToolButton* execute = Button(bbiCOPY))
        execute->setEnabled(false);  // "Vykdyti" belongs to the names
    sgCurr->setEnabled(aMode != ldLOOKUP);
    ts1_dtDate->setEnabled(aMode != ldLOOKUP);
    ts1_sbDate->setEnabled(aMode == ldLOOKUP);
}

// On the names page this also discards pending edits, since the grid is refilled from Currencies;
// CancelSpeedButtonClick relies on that.
void TCurrencyForm::SetData()
{
    if (onNames()) {
        const Restore<bool> quiet(filling_, true);
        const TCurrencyRows rows = vx::currencyRows(Currencies);
        for (int r = 0; r < kCurrencyRows; ++r) {
            setCell(r, 0, rows[r].Code);
            setCell(r, 1, rows[r].Unit);
            setCell(r, 2, rows[r].Cent);
        }
        ChangesPending = false;
        vx::disableSave(*this);
        return;
    }
    // Without a current record the grid is left as it is; PageControl1Change has cleared it
    // beforehand.
    if (!ldBtr || ldBtr->ldPosition == ldpEMPTY || ldDataRef == 0) {
        currPending = ChangesPending;
        return;
    }
    const auto* rec = Cur<currency_rates_record_type>(dbRATE);
    // Set before the date handler runs below, so that showing a record's own date does not mark it
    // as changed.
    oldDate = rec->Date;
    {
        const Restore<bool> quiet(filling_, true);
        sgCurr->clearContents();
        ts1_dtDate->setDate(IntDate2DateTime(rec->Date));
    }
    ts1_sTarget->setText(vx::rateTarget(rec->Date, MoneyDisplayRate, vx::currencyRows(Currencies)[0].Code));
    showRateRows(vx::rateRows(*rec, MoneyDisplayRate));
    ts1_dtDateChange();
    // Remembers whether the call above found new rates; EditStart puts this value back after the
    // base's EditStart.
    currPending = ChangesPending;
}

// Takes the names into the loaded settings only; the file is written in EditSaveInTransaction.
// MoneyDisplayRate follows the code in the first row, so the two must be updated together.
void TCurrencyForm::applyNames()
{
    if (ComboBox1->isVisible())
        setCell(0, 0, ComboBox1->currentText());
    const TCurrencyRows rows = gridCurrencyRows();
    vx::putCurrencyRows(rows, Currencies);
    MoneyDisplayRate = vx::displayRateOfHome(rows[0].Code);
}

// The date is checked before the record is touched: it must be valid and not belong to another
// record. The rates are converted last, and the first one that is not a number is selected and
// quoted in the error.
void TCurrencyForm::GetData()
{
    ldError = 0;
    if (onNames()) {
        applyNames();
        return;
    }
    auto* rec = Cur<currency_rates_record_type>(dbRATE);
    const int32_t date = shownDate();
    if (date <= 0)
        throw EVexadorException(1037, ts1_dtDate->GetControl()->text());
    // An unchanged date would find the record being edited, so only a new one is looked up. The
    // search uses a file object of its own, opened at the first need and kept for later saves.
    if (date != oldDate) {
        if (!tmpRate) {
            tmpRate = std::make_unique<TVexaBtrieve>(dbRATE);
            tmpRate->Open();
        }
        tmpRate->SetKeyNumber(keys::RATE::Date);
        std::memcpy(tmpRate->Key(), &date, sizeof date);
        if (tmpRate->FindEqualRecord()) {
            if (ldDataRef != 0)
                RereadPosition();
            throw EVexadorException(1094, QStringLiteral("Data"), QLatin1Char('"') + IntDate2Str4(date) + QLatin1Char('"'));
        }
    }
    rec->Date = date;
    const TRateRows rows = gridRateRows();
    const QList<int> notNumbers = vx::putRateRows(rows, MoneyDisplayRate, *rec);
    if (!notNumbers.isEmpty()) {
        const int r = notNumbers.first();
        sgCurr->setCurrentCell(r, 1);
        throw EVexadorException(106, QLatin1Char('"') + rows[r].Rate + QLatin1Char('"'));
    }
}

// The base call comes first, then the state noted by SetData is restored, so rates downloaded
// while the record was shown can still be saved.
void TCurrencyForm::EditStart()
{
    TLookupForm::EditStart();
    ChangesPending = currPending;
    if (QToolButton* save = Button(bbiSAVE))
        save->setEnabled(ChangesPending);
}

// Both branches change something only for the length of the base's save; the guards undo it also
// when the save throws.
void TCurrencyForm::EditSave()
{
    if (onNames()) {
        // The base writes the record of its main file; here that is the settings file,
        // whose record EditSaveInTransaction stores.
        const Restore<TxBtrieve*> settings(ldBtr, SettingsFile);
        TLookupForm::EditSave();
        return;
    }
    TVexaBtrieve* rates = Btr(dbRATE);
    const vx::KeyChangeTolerated tolerated(*rates);  // a changed date is saved by delete and insert
    TLookupForm::EditSave();
}

void TCurrencyForm::EditSaveInTransaction()
{
    if (onNames()) {
        PutGnrl(kCurrenciesSize, Currencies.constData());
        return;
    }
    // The stored date becomes the record's own, so saving it again does not report it as a
    // duplicate of itself.
    oldDate = Cur<currency_rates_record_type>(dbRATE)->Date;
}

// There is one rate record per date, so on the rates page adding opens today's record for editing
// if it exists; a new one is started only when it does not.
void TCurrencyForm::CopyStart()
{
    const int32_t today = DateTime2IntDate(vx::currentDate());
    if (!onNames()) {
        TxBtrieve* rates = ldBtr;
        int32_t key = today;
        int32_t ref = 0;
        // The search reads into the file's own data buffer, which is why a miss has to be followed
        // by RereadPosition before going on.
        rates->FindRecord(keys::RATE::Date, &key, ref, rates->Data());
        if (rates->IsamOK) {
            ldDataRef = ref;
            SetNavButtons();
            SetData();
            EditStart();
            return;
        }
        if (ldDataRef != 0)
            RereadPosition();
    }
    TLookupForm::CopyStart();
}

// The date is set quietly and the handler then called once by hand, so the label and any download
// follow even if the control already showed today.
void TCurrencyForm::DefaultCopyData()
{
    const QDate today = vx::currentDate();
    ts1_sTarget->setText(vx::rateTarget(DateTime2IntDate(today), MoneyDisplayRate, vx::currencyRows(Currencies)[0].Code));
    {
        const Restore<bool> quiet(filling_, true);
        ts1_dtDate->setDate(today);
    }
    ts1_dtDateChange();
}

// Applies the names without writing them and tells the other forms that the settings changed. Save
// stays enabled because the file still holds the old names; Cancel is switched off because
// reloading would only show the values just applied.
void TCurrencyForm::F10SpeedButtonClick()
{
    if (!onNames())
        return;
    applyNames();
    SendToForms(WM_DBCHANGED, dbGNRL, false);
    if (QToolButton* save = Button(bbiSAVE))
        save->setEnabled(true);
    if (QToolButton* cancel = Button(bbiCANCEL))
        cancel->setEnabled(false);
}

// One button with three meanings, tried in this order: leave the search list, reload the names, or
// cancel the edit of a rate record.
void TCurrencyForm::CancelSpeedButtonClick()
{
    if (LookupListView1) {  // "Grįžti" of the search list
        LookupListView1CancelClick(LookupListView1);
        return;
    }
    if (onNames()) {
        SetData();
        return;
    }
    EditCancel();
}

// Runs while page_ still names the page being left; false keeps the user there with the edits
// untouched.
bool TCurrencyForm::PageControl1Changing()
{
    if (ChangesPending && ConfirmYesNo(QStringLiteral("Pakeitimai bus neišsaugoti")) != vx::mrYes)
        return false;
    ChangesPending = false;
    if (!onNames() && ldMode != ldLOOKUP)
        EditCancel();
    return true;
}

void TCurrencyForm::PageControl1Change()
{
    closeSearchList();
    ComboBox1->hide();
    showHeaders();
    if (!onNames()) {
        const Restore<bool> quiet(filling_, true);
        // Needed because SetData returns early for an empty file, and the names would then remain
        // under the rate headings.
        sgCurr->clearContents();
        if (!FirstItem())
            ldDataRef = 0;
    }
    // For the names page SetMode turns this into ldEDIT by itself.
    SetMode(ldLOOKUP);
    SetData();
}

// In lookup only the label is refreshed. While a rate record is edited, a date other than oldDate
// marks a change, and every valid date starts a download.
void TCurrencyForm::ts1_dtDateChange()
{
    if (filling_)
        return;
    const int32_t date = shownDate();
    ts1_l2015->setText(vx::rateBasisLabel(date > 0 ? date : DateTime2IntDate(vx::currentDate())));
    if (onNames() || ldMode == ldLOOKUP)
        return;
    if (date != oldDate) {
        ChangesPending = true;
        if (QToolButton* save = Button(bbiSAVE))
            save->setEnabled(true);
    }
    if (date > 0)
        download();
}

void TCurrencyForm::download()
{
    // Emptied first, so that after a failure cellEdited cannot take rates from the reply for an
    // earlier date.
    currStr.clear();
    const Restore<bool> busy(downloading_, true);
    TAnimationThread animation(Panel1, Panel1->rect(), Panel1->palette().color(QPalette::Window), QColor(207, 239, 255),
                               25);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The form can still receive a close request while the post waits, so the controls are
    // disabled to keep the rows and the date from changing underneath it.
    gb->setEnabled(false);
    if (NavPanel)
        NavPanel->setEnabled(false);
    vx::RatePostAbort abort;
    postAbort_ = &abort;
    const vx::RatePostResult reply = vx::postRateForm(QUrl(url), vx::rateRequestFields(shownDate()), postLimits, &abort);
    // abort is a local object; the pointer is cleared at once so that closeEvent cannot reach it
    // after the post.
    postAbort_ = nullptr;
    const bool closing = std::exchange(closeAfterDownload_, false);
    // Queued, so the close arrives after this method has returned and downloading_ is false again;
    // a direct call would be put off once more.
    if (closing)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    gb->setEnabled(true);
    if (NavPanel)
        NavPanel->setEnabled(true);
    QGuiApplication::restoreOverrideCursor();
    animation.Terminate();

    TRateRows rows = gridRateRows();
    if (!reply.Ok) {
        // The old rates stay in the grid, and "?" in the note marks each row with a code as not
        // confirmed by the service.
        for (TRateRow& row : rows)
            if (!row.Code.trimmed().isEmpty())
                row.Note = QStringLiteral("?");
        showRateRows(rows);
        if (QToolButton* cancel = Button(bbiCANCEL))
            cancel->setEnabled(true);
        if (!closing)  // the user closed the window: the abort was asked for
            ShowError(reply.Error + QStringLiteral(" (") + url + QLatin1Char(')'));
        return;
    }
    currStr = QString::fromUtf8(reply.Body);
    const QString site = vx::rateServiceSite(QUrl(url));
    bool changed = false;
    // The |= form still calls ParseRateReply for later rows once changed is true; a
    // short-circuiting || would leave those rows without their rates.
    for (TRateRow& row : rows)
        if (!row.Code.trimmed().isEmpty())
            changed |= ParseRateReply(currStr, site, MoneyDisplayRate, row);
    showRateRows(rows);
    if (changed) {
        ChangesPending = true;
        if (QToolButton* save = Button(bbiSAVE))
            save->setEnabled(true);
    }
}

void TCurrencyForm::ts1_sbDateClick()
{
    if (onNames() || !ldBtr || ldMode != ldLOOKUP || LookupListView1)
        return;
    const int32_t date = shownDate();
    // With the date unchanged the list starts at the record on screen; otherwise SearchRecord
    // supplies the starting position, and its failure brings the current record back.
    int32_t ref = date == oldDate ? ldDataRef : 0;
    if (ref == 0) {
        int32_t key = date;
        ldBtr->SearchRecord(keys::RATE::Date, &key, ref, ldBtr->Data());
        if (!ldBtr->IsamOK) {
            if (ldDataRef != 0)
                RereadPosition();
            return;
        }
    }
    QStringList captions{QStringLiteral("Data")};
    QList<int> widths{55};
    // Two columns for each currency after the date; rateRow must add its sub-items in the same
    // number and order.
    for (int r = 0; r < kCurrencyRows; ++r) {
        captions << QStringLiteral("Valiuta") << QStringLiteral("Kursas");
        widths << 45 << 60;
    }
    vx::PickRequest r;
    r.File = ldBtr;
    r.Key = keys::RATE::Date;
    r.StartAt = ref;
    r.Columns = {captions, widths, [this](const void* aRecord, TLookupItem& item) { rateRow(aRecord, item); }};
    r.PickedAt = [this](int32_t aPosition, TKeyNumber) {
        if (!ShowRecordAt(aPosition))
            RereadPosition();
    };
    r.Cancelled = [this] {
        RereadPosition();
        SetData();
    };
    QWidget* box = sgCurr->parentWidget();
    // The list goes into the layout at the grid's own place and with the same stretch, so it takes
    // the space the grid had.
    vx::PickPlace place{box, true, {sgCurr}, [this, box](TLookupListView* aList) {
                            auto* layout = static_cast<QBoxLayout*>(box->layout());
                            layout->insertWidget(layout->indexOf(sgCurr), aList, 1);
                        }};
    search_.Start(place, "LookupListView1", r);
}

void TCurrencyForm::rateRow(const void* aRecord, TLookupItem& aItem) const
{
    const auto& rec = *static_cast<const currency_rates_record_type*>(aRecord);
    aItem.Caption = IntDate2Str(rec.Date);
    for (const TRateRow& row : vx::rateRows(rec, MoneyDisplayRate)) {
        // A row without a code still adds two empty sub-items, so the currencies after it stay
        // under their own headings.
        const bool empty = row.Code.trimmed().isEmpty();
        aItem.SubItems << row.Code << (empty ? QString() : row.Rate);
    }
}

void TCurrencyForm::LookupListView1DblClick(TLookupListView*) { search_.DblClick(); }

void TCurrencyForm::LookupListView1CancelClick(TLookupListView*) { search_.End(); }

void TCurrencyForm::closeSearchList() { search_.Drop(); }

void TCurrencyForm::closeEvent(QCloseEvent* e)
{
    if (downloading_) {
        // The download is aborted and ends first; the close is asked again after it.
        e->ignore();
        closeAfterDownload_ = true;
        // Set only while postRateForm is running, hence the test: downloading_ stays true a little
        // longer, until download() ends.
        if (postAbort_)
            postAbort_->abort();
        return;
    }
    TLookupForm::closeEvent(e);
}
