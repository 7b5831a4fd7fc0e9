/*
 * Builds the dialog that collects the factor, the two currency codes and the rounding account, and
 * hands them as one order to runMoneyConversion. One class serves both modes: fEuro locks the
 * factor and makes the account compulsory. Edits, backup answers and picked accounts all end in
 * Check, which alone decides here whether Execute is enabled. RunTool then reads the same edits
 * while a scoped lock holds the window, and that lock's destructor withdraws the backup answer, so
 * Execute goes off again after success and failure alike.
 */
#include "maintenance/FileDenmForm.h"

#include "data/Acct_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/Accounts.h"
#include "ledger/CardRecords.h"
#include "ledger/GlEntry.h"
#include "ledger/LedgerReportForm.h"
#include "ledger/LedgerRun.h"
#include "ledger/LedgerRunForm.h"
#include "maintenance/DenmRun.h"
#include "maintenance/FileDenm.h"
#include "shell/ActionTable.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/FieldColour.h"
#include "shell/Lookup.h"
#include "shell/Messages.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/MyForms.h"
#include "shell/NumInput.h"
#include "shell/RunMark.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

namespace {

// The comma expression gives the constant its value, so registration happens during static
// initialisation. The argument must equal "aEuro True" exactly; any other text opens the
// denomination mode.
const bool fileDenominFormRegistered = (RegisterDialog(QStringLiteral("TFileDenominForm"),
                                                       {[](QWidget* aOwner, const TActionEntry& aAction) -> QWidget* {
                                                            return new TFileDenominForm(
                                                                aOwner, aAction.argument == QLatin1String("aEuro True"));
                                                        },
                                                        true}),
                                        true);

constexpr double kDenmLitasPerEuro = 3.4528;

// Codes are kept in upper case as they are typed. Setting the text fires the same signal again,
// but the second time it already equals its upper case, so "ltl" becomes "LTL" after one extra
// call and the recursion ends.
QComboBox* denmCurrencyBox(QWidget* aParent, const char* aName, const QStringList& aItems)
{
    auto* c = new QComboBox(aParent);
    c->setObjectName(QLatin1String(aName));
    c->setEditable(true);
    c->addItems(aItems);
    QObject::connect(c, &QComboBox::editTextChanged, c, [c](const QString& aText) {
        if (aText != aText.toUpper())
            c->setEditText(aText.toUpper());
    });
    return c;
}

// Both factor edits share six decimals and a ceiling of 1000, so a smaller factor than 1 / 1000
// needs both of them: 0.1 over 1000 gives 1 / 10000.
TNumInp* denmFactorEdit(QWidget* aParent, const char* aName, double aMin, double aValue)
{
    auto* e = new TNumInp(aParent);
    e->setObjectName(QLatin1String(aName));
    e->setDatatype(dtDouble);
    e->setDecimals(6);
    e->setDigits(12);
    e->setMin(aMin);
    e->setMax(1000);
    e->setValue(aValue);
    return e;
}

// A number as typed with the user's separator; nothing when it reads as none.
std::optional<double> denmNumber(const QString& aText)
{
    try {
        return Str2Float(aText.trimmed());
    } catch (const vx::Error&) {
        return std::nullopt;
    }
}

// The window's Close greyed while the run goes, and the dialog's state given back however it
// ends.
class DenmRunLock {
public:
    // The flags are saved before the close button is cleared, so the destructor can restore
    // exactly what the window had.
    DenmRunLock(TFileDenominForm& aForm) : form_(aForm), flags_(aForm.windowFlags())
    {
        if (form_.NavPanel)
            form_.NavPanel->setEnabled(false);
        setFlags(flags_ & ~Qt::WindowCloseButtonHint);
    }
    // Runs during unwinding too, so a conversion that throws still gives the window back. The
    // backup answer is withdrawn before Check, which therefore finds it missing and disables
    // Execute.
    ~DenmRunLock()
    {
        setFlags(flags_);
        if (form_.NavPanel)
            form_.NavPanel->setEnabled(true);
        // Another run must be asked for anew.
        form_.SetBackupConfirmed(false);
        form_.Check();
    }
    DenmRunLock(const DenmRunLock&) = delete;
    DenmRunLock& operator=(const DenmRunLock&) = delete;

private:
    void setFlags(Qt::WindowFlags aFlags)
    {
        // New flags make a new native window, which a window manager may place anew: it goes
        // back where the user had it.
        const bool shown = form_.isVisible();
        const QPoint place = form_.pos();
        form_.setWindowFlags(aFlags);
        // Qt hides a widget whose window flags change, so a form that was visible must be shown
        // again; one that was hidden stays hidden.
        if (shown) {
            form_.move(place);
            form_.show();
        }
    }
    TFileDenominForm& form_;
    Qt::WindowFlags flags_;
};

}  // namespace

TFileDenominForm::TFileDenominForm(QWidget* aOwner, bool aEuro)
    : TMaintenanceToolForm(aOwner, {.Name = QStringLiteral("TFileDenominForm"),
                                    .Caption = aEuro ? QStringLiteral("Perėjimas prie Euro")
                                                     : QStringLiteral("Pinigų denominavimas"),
                                    .Buttons = {bbiCOPY, bbiSAVE, bbiCANCEL, _bbiEXIT},
                                    .Files = {dbACCT},
                                    .MainFile = dbNONE,
                                    .Word = QString(),
                                    .Right = std::nullopt,
                                    .Backup = vx::BackupControl::PictureButtons,
                                    .LookupHints = true,
                                    .RunTitle = QString()}),
      fEuro(aEuro)
{
    // The conversion has no date.
    Fields->setRowVisible(0, false);

    GroupBox2 = new QGroupBox(QStringLiteral("    <========================"), GroupBox1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* factor = new QHBoxLayout(GroupBox2);
    cbTarget = denmCurrencyBox(GroupBox2, "cbTarget", {QStringLiteral("EUR"), QStringLiteral("LTL")});
    niMultiply = denmFactorEdit(GroupBox2, "niMultiply", -1.7e308, 1);
    cbSource = denmCurrencyBox(GroupBox2, "cbSource", {QStringLiteral("LTL"), QStringLiteral("EUR")});
    niDivide = denmFactorEdit(GroupBox2, "niDivide", 1e-10, kDenmLitasPerEuro);
    factor->addWidget(cbTarget);
    factor->addWidget(new QLabel(QStringLiteral("vertė ="), GroupBox2));
    factor->addWidget(niMultiply);
    factor->addWidget(new QLabel(QStringLiteral("X"), GroupBox2));
    factor->addWidget(cbSource);
    factor->addWidget(new QLabel(QStringLiteral("vertė"), GroupBox2));
    factor->addWidget(new QLabel(QStringLiteral("/"), GroupBox2));
    factor->addWidget(niDivide);
    Fields->addRow(GroupBox2);

    elCerrAcct = vx::codeEdit(GroupBox1, QStringLiteral("elCerrAcct"), QStringLiteral("Apvalimo paklaidų sąskaita"));
    elCerrAcct->fBtr = Btr(dbACCT);
    Fields->addRow(QStringLiteral("Apvalinimo paklaidų sąskaita"), elCerrAcct);
    vx::onSearch(elCerrAcct, [this] { sbAcctClick(); });
    connect(elCerrAcct, &QLineEdit::textChanged, this, [this] { AcctChange(); });

    auto* results = new QHBoxLayout;
    imOK = vx::runMark(GroupBox1, "imOK", QStyle::SP_DialogApplyButton);
    imFail = vx::runMark(GroupBox1, "imFail", QStyle::SP_MessageBoxCritical);
    results->addStretch(1);
    results->addWidget(imOK);
    results->addWidget(imFail);
    Fields->addRow(results);

    // Both boxes are editable, so a home currency outside their two listed codes can still be
    // displayed.
    cbTarget->setCurrentText(QStringLiteral("EUR"));
    const QString home = vx::homeCurrencyCode();
    cbSource->setCurrentText(home);
    // In the euro mode the group stays at its initial 1 and 3.4528. Factor reads the disabled
    // edits all the same and gets about 0.28962.
    GroupBox2->setEnabled(!fEuro);
    // Disabling the outer group also locks the account edit. It stays empty, which the euro mode
    // does not accept, so Check keeps Execute off.
    if (fEuro && home != QLatin1String("LTL")) {
        vx::setBaseColour(cbSource, vx::kPinkColor);
        GroupBox1->setEnabled(false);
        // Everything grey: the reason is told.
        ShowNote(QStringLiteral("Įmonės apskaita jau vedama ") + home +
                 QStringLiteral(": perėjimas prie euro atliekamas tik litais vestai apskaitai."));
    }

    for (QRadioButton* b : {rbArchiveNo, rbArchiveYes})
        connect(b, &QRadioButton::clicked, this, [this] { Check(); });
    for (TNumInp* e : {niMultiply, niDivide})
        connect(e, &QLineEdit::textChanged, this, [this] { Check(); });
    ToolReady(vx::ToolSizing::FixedWidth, true);
    Check();
}

// An unreadable text, or a divisor of 0, is replaced by 1 so that the division is always defined;
// aValid is what tells such a result from a real one. With "abc" over 100 the result is 0.01 and
// aValid is false.
double TFileDenominForm::Factor(bool* aValid) const
{
    const std::optional<double> m = denmNumber(niMultiply->text());
    const std::optional<double> d = denmNumber(niDivide->text());
    if (aValid)
        *aValid = m && d && *d != 0;
    return m.value_or(1) / (d && *d != 0 ? *d : 1);
}

// Needs every condition at once: backup answered, both numbers readable, a positive factor other
// than 1, an acceptable account and no run under way. Equal edits, such as 5 over 5, give 1 and
// leave Execute off.
void TFileDenominForm::Check()
{
    QToolButton* run = ExecuteButton();
    if (!run)
        return;
    bool ok = BackupConfirmed();
    bool valid = false;
    const double factor = Factor(&valid);
    // A factor of 0 would wipe every amount and a negative one turn every sign.
    ok = ok && valid && factor != 1 && factor > 0;
    // The call stands left of && on purpose: the other way round, a missing backup answer would
    // skip it and the account edit would keep a stale colour.
    ok = CheckCerrAcct() && ok;
    run->setEnabled(ok && !inProgress);
}

bool TFileDenominForm::CheckCerrAcct()
{
    const QString code = elCerrAcct->text().trimmed();
    // This value stands only for an empty edit: acceptable in a denomination, not in the euro
    // changeover. A code that was typed must pass the lookup in either mode.
    bool ok = !fEuro;
    if (!code.isEmpty()) {
        TVexaBtrieve& accounts = *Btr(dbACCT);
        ok = vx::findEqual(accounts, keys::ACCT::Code, vx::codeKeyBytes(vx::glCode(code)));
        if (ok) {
            // The record is read from the file's current position, so this is valid only after
            // findEqual has succeeded. The lookup moves the position of the shared ACCT file.
            const account_record_type& a = vx::rec<account_record_type>(accounts);
            ok = a.AccType == 'D' && a.Group == 'N';
        }
    }
    vx::setBaseColour(elCerrAcct, ok ? QApplication::palette().base().color() : vx::kPinkColor);
    return ok;
}

void TFileDenominForm::AcctChange()
{
    // The account is the last thing the user gives: its answer settles Execute as the
    // backup answer and the factor do.
    Check();
}

// The chart's answer arrives later as a WM_DBPICKED event, so the edit that asked is remembered in
// Active until then.
void TFileDenominForm::sbAcctClick()
{
    Active = elCerrAcct;
    vx::AskChartForAccount(vx::mainFormOf(this), elCerrAcct->text());
}

// The base class sees every event first; only a picked record is handled further. The cast to
// TWindowMessage relies on that type check.
bool TFileDenominForm::event(QEvent* e)
{
    const bool handled = TMaintenanceToolForm::event(e);
    if (e->type() != QEvent::Type(WM_DBPICKED))
        return handled;
    if (focusWidget() == elCerrAcct)
        Active = elCerrAcct;
    // Without a remembered edit the pick is not taken. The filter repeats the condition of
    // CheckCerrAcct, and the two must change together, or a picked account could be refused
    // afterwards.
    if (Active)
        vx::TakePickedAccount(*Btr(dbACCT), Active, *static_cast<TWindowMessage*>(e),
                              [](const account_record_type& a) { return a.AccType == 'D' && a.Group == 'N'; });
    AcctChange();
    return true;
}

bool TFileDenominForm::FormCloseQuery()
{
    // The conversion is one transaction: it always goes on to its end.
    if (inProgress)
        return false;
    return TMaintenanceToolForm::FormCloseQuery();
}

// The failure mark is shown before the work starts and swapped for the success mark only after it.
// If the conversion throws, the swap is skipped and the failure mark remains, with no catch needed
// here.
vx::ToolOutcome TFileDenominForm::RunTool(const vx::RunHooks& aHooks)
{
    imOK->hide();
    DenmRunLock lock(*this);
    imFail->show();
    vx::MoneyConversionOrder order;
    // Validity is not asked for here, since Check enables Execute only when both numbers can be
    // read.
    order.Factor = Factor();
    order.Euro = fEuro;
    order.Target = cbTarget->currentText().trimmed().toUpper();
    order.Source = cbSource->currentText().trimmed().toUpper();
    order.RoundingAccount = elCerrAcct->text().trimmed();
    // Any answer other than Yes, including a dismissed question, counts as false.
    order.Confirm = [](const QString& aQuestion) { return ConfirmYesNo(aQuestion) == vx::mrYes; };
    vx::runMoneyConversion(*Btr(dbACCT), order, aHooks);
    imFail->hide();
    imOK->show();
    return {.Result = QStringLiteral("DUOMENYS DENOMINUOTI SĖKMINGAI."), .NothingMatched = {}, .Removed = std::nullopt};
}
