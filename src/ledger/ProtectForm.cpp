/*
 * Builds the locking dialog, keeps its check boxes consistent with each other and turns them into
 * ProtectOptions for ProtectDocuments. The two group boxes, cbCash and cbAll, react to clicked,
 * which only the user causes, while the single boxes react to toggled, which setChecked causes as
 * well. The updating_ flag silences those handlers while a group box ticks its members. Refresh
 * decides whether the run button is enabled, and F10Click does the run.
 */
#include "ledger/ProtectForm.h"

#include "data/DUtils.h"
#include "data/DocStatus.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "ledger/Protect.h"
#include "shell/DialogRegistry.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const bool protectFormRegistered =
    registerDialogClass<TProtectForm>(QStringLiteral("TProtectForm"), {.SingleInstance = true});

}  // namespace

TProtectForm::TProtectForm(QWidget* aOwner)
    : TLedgerRunForm(aOwner, QStringLiteral("TProtectForm"), QStringLiteral("Pirminių dokumentų fiksavimas"))
{
    AddPeriodDate();
    rgCheckPrint = AddConfirmation(QStringLiteral("Dokumentai išspausdinti"));
    rgCheckArchive = AddConfirmation(QStringLiteral("Atsarginė kopija yra"));

    auto* box = new QGroupBox(QStringLiteral("Užfiksuoti"), GroupBox1);
    auto* column = new QVBoxLayout(box);
    // Takes the label from the same table that supplies the run's messages, so both name a kind
    // alike.
    auto check = [&](char kind) {
        auto* c = new QCheckBox(vx::orderKindTextsOf(kind).CheckBox, box);
        column->addWidget(c);
        return c;
    };
    cbCash = check(0);
    cbCashOrders = check(motCASH_EXPENSE);
    cbCashReceipts = check(motCASH_INCOME);
    cbPaymentOrders = check(motPAYMENT_ORDER);
    cbPaymentReceipts = check(motDIRECT_DEBIT);
    cbPPK = check(motRECEIPT);
    cbPPP = check(motRECEIPT_RECEIVED);
    auto other = [&](const QString& text) {
        auto* c = new QCheckBox(text, box);
        column->addWidget(c);
        return c;
    };
    cbInvoices = other(QStringLiteral("Sąskaitas"));
    cbPurchases = other(QStringLiteral("Įsigijimo sąskaitas"));
    cbWayBills = other(QStringLiteral("Gabenimo važtaraščius"));
    cbAll = other(QStringLiteral("Visus dokumentus"));
    Fields->addRow(box);
    // Connected to clicked so that cbCashesClick can set this box without starting cbCashClick.
    connect(cbCash, &QCheckBox::clicked, this, [this] { cbCashClick(); });
    for (QCheckBox* c : {cbCashOrders, cbCashReceipts, cbPaymentOrders, cbPaymentReceipts, cbPPK, cbPPP})
        connect(c, &QCheckBox::toggled, this, [this] { cbCashesClick(); });
    connect(cbAll, &QCheckBox::clicked, this, [this] { cbAllClick(); });
    for (QCheckBox* c : {cbInvoices, cbPurchases, cbWayBills})
        connect(c, &QCheckBox::toggled, this, [this] { cbDocsClick(); });

    ControlsBuilt();
    OpenBtrs({dbMPTH, dbINVC, dbWAYB, dbPCHD});

    // Comes last, when the controls exist and the files have been opened.
    dtToDateChange();
}

void TProtectForm::Refresh()
{
    // Does nothing until the controls exist. rgCheckArchive is created after rgCheckPrint, so
    // testing it covers both.
    if (!rgCheckArchive || !RunButton())
        return;
    ColourConfirmation(rgCheckPrint);
    ColourConfirmation(rgCheckArchive);
    const bool inPeriod = PeriodOfDate(ToDate()) != 0;
    // The ticked documents play no part here; a run with no box ticked simply locks nothing.
    RunButton()->setEnabled(inPeriod && AnsweredYes(rgCheckPrint) && AnsweredYes(rgCheckArchive));
}

// Ticking selects the six kinds. Unticking leaves them ticked and only withdraws cbAll, so the
// user can then drop single kinds.
void TProtectForm::cbCashClick()
{
    if (cbCash->isChecked()) {
        // Without the flag the first tick would call cbCashesClick while other kinds are still
        // off, and that would untick cbCash again.
        updating_ = true;
        for (QCheckBox* c : {cbCashOrders, cbCashReceipts, cbPaymentOrders, cbPaymentReceipts, cbPPK, cbPPP})
            c->setChecked(true);
        updating_ = false;
    } else {
        cbAll->setChecked(false);
    }
}

// Keeps cbCash equal to "all six are ticked". With five of six ticked, cbCash and cbAll are both
// cleared.
void TProtectForm::cbCashesClick()
{
    if (updating_)
        return;
    bool all = true;
    for (QCheckBox* c : {cbCashOrders, cbCashReceipts, cbPaymentOrders, cbPaymentReceipts, cbPPK, cbPPP})
        all = all && c->isChecked();
    cbCash->setChecked(all);
    if (!all)
        cbAll->setChecked(false);
}

// Ticking selects everything; unticking changes no other box.
void TProtectForm::cbAllClick()
{
    if (!cbAll->isChecked())
        return;
    updating_ = true;
    for (QCheckBox* c : {cbCash, cbCashOrders, cbCashReceipts, cbPaymentOrders, cbPaymentReceipts, cbPPK, cbPPP,
                         cbInvoices, cbPurchases, cbWayBills})
        c->setChecked(true);
    updating_ = false;
}

// Can only withdraw cbAll. Ticking the third document box does not set it.
void TProtectForm::cbDocsClick()
{
    if (updating_)
        return;
    if (!(cbInvoices->isChecked() && cbPurchases->isChecked() && cbWayBills->isChecked()))
        cbAll->setChecked(false);
}

void TProtectForm::F10Click()
{
    Run(QStringLiteral("Fiksuojame dokumentus"), [this] {
        vx::ProtectOptions o;
        o.ToDate = ToDate();
        o.All = cbAll->isChecked();
        o.Cash = cbCash->isChecked();
        // The order of the pairs is the order in which the kinds are locked when cbCash is off.
        const std::pair<QCheckBox*, char> kinds[] = {{cbCashOrders, motCASH_EXPENSE}, {cbCashReceipts, motCASH_INCOME},
                                                     {cbPaymentOrders, motPAYMENT_ORDER}, {cbPaymentReceipts, motDIRECT_DEBIT},
                                                     {cbPPK, motRECEIPT}, {cbPPP, motRECEIPT_RECEIVED}};
        for (const auto& [box, kind] : kinds)
            if (box->isChecked())
                o.OrderKinds.push_back(kind);
        o.Invoices = cbInvoices->isChecked();
        o.Purchases = cbPurchases->isChecked();
        o.Waybills = cbWayBills->isChecked();
        // The right is a callback because it is asked again before each file, not once for the
        // run.
        const vx::ProtectResult r = vx::ProtectDocuments(o, Hooks(), [this] { return CheckLicence(pwPOSTING); });
        // Shows the period end that was really used in place of the day entered. An exception from
        // the run skips this and leaves the date as it was.
        dtToDate->SetDate(IntDate2DateTime(r.ToDate));
    });
}
