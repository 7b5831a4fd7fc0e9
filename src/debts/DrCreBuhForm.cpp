/*
 * Fills and runs the modal dialog that reports one debt line. The card's eBuhalteris takes the
 * selected line, debitorOf turns it into the record to send, and SetData shows that record, so
 * Debitor has to be set before SetData runs. F10Click settles which key to use and passes it to
 * send, which makes the waiting call and puts the controls back. busy_ is the state they share:
 * while it is set, neither a second click nor a close gets through.
 */
#include "debts/DrCreBuhForm.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Money.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "debts/DrCrLines.h"
#include "debts/DrCreBuhKey.h"
#include "debts/DrCr_Dlg.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr Qt::CursorShape curWeb = Qt::BusyCursor;

const QDate kDateTimeBase(1899, 12, 30);

// The VAT code of the company's own customer card; empty when there is none.
QString ownVatCode()
{
    // The company code is the ten bytes at InvoiceCompanyAt, so a shorter record is turned away
    // before the memcpy below could read past its end.
    if (DefaultInvoice.size() < vx::gnrl::InvoiceCompanyAt + 10)
        return {};
    TVexaBtrieve cust(dbCUST);
    cust.Open();
    cust.SetKeyNumber(keys::CUST::Code);
    // The rest of the key buffer has to be zero, since only ten bytes of it are filled from the
    // invoice record. A first byte of zero afterwards means no company is set, and no search is
    // made.
    std::memset(cust.Key(), 0, sizeof(TKeyBuff));
    std::memcpy(cust.Key(), DefaultInvoice.constData() + vx::gnrl::InvoiceCompanyAt, 10);
    if (cust.Key()[0] == 0 || !cust.FindEqualRecord())
        return {};
    return static_cast<const customer_record_type*>(cust.Data())->newVATRegisterCode.text().trimmed();
}

}  // namespace

debitor_record_type vx::debitorOf(const TDrCrForm& aCard, const drcr_line_record_type& aLine)
{
    debitor_record_type d;
    d.creditorCode = ownVatCode();
    d.recordId = QString::number(aLine.No);
    d.debitorCode = aCard.debitorCode;
    d.debitorName = aCard.sName->text();
    d.ammount = Money2Float(aLine.DB);
    d.documentNo = aLine.Doc.Code.text().trimmed();
    // The date becomes whole days since the base date and then seconds at midnight: 2024-01-01 is
    // day 45292, and (45292 - 25569) * 86400 gives 1704067200.
    d.payTillTimestamp = DateTimeToUnixSeconds(static_cast<double>(kDateTimeBase.daysTo(IntDate2DateTime(aLine.Date))));
    return d;
}

void TDrCrForm::eBuhalteris()
{
    // The check comes before iSel is used as an index into lnList.
    if (!SendableLine(iSel))
        return;
    const drcr_line_record_type& line = lnList->At(iSel)->Line;
    auto* form = new TDrCreBuhalterisForm(this);
    form->Debitor = vx::debitorOf(*this, line);
    form->SetData();
    // exec frees the form when it ends (it deletes itself when closed).
    form->exec();
}

TDrCreBuhalterisForm::TDrCreBuhalterisForm(QWidget* aOwner)
    : TLookupForm(aOwner, QStringLiteral("TDrCreBuhalterisForm"), {bbiCOPY})
{
    setWindowTitle(QStringLiteral("Skola -> eBuhalteris"));
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* v = new QVBoxLayout(box);
    auto* g = new QGridLayout;
    v->addLayout(g);
    const auto shown = [box](const char* aName) {
        auto* e = new QLineEdit(box);
        e->setObjectName(QLatin1String(aName));
        e->setReadOnly(true);
        vx::setControlTag(e, vx::tagFixed);
        return e;
    };
    const auto label = [box](const QString& aText) { return new QLabel(aText, box); };
    eKey = shown("eKey");
    eKey->setEchoMode(QLineEdit::Password);
    eKey->setMaxLength(50);
    eCreditorCode = shown("eCreditorCode");
    sRecordId = new QLabel(box);
    sRecordId->setObjectName(QStringLiteral("sRecordId"));
    eDebitorCode = shown("eDebitorCode");
    eDebitorName = shown("eDebitorName");
    eAmmount = shown("eAmmount");
    eAmmount->setAlignment(Qt::AlignRight);
    sCurrency = new QLabel(box);
    sCurrency->setObjectName(QStringLiteral("sCurrency"));
    eDate = shown("eDate");
    eDocument = shown("eDocument");
    g->addWidget(label(QStringLiteral("Raktas")), 0, 0);
    g->addWidget(eKey, 0, 1, 1, 3);
    g->addWidget(label(QStringLiteral("Įmonė")), 1, 0);
    g->addWidget(eCreditorCode, 1, 1);
    g->addWidget(label(QStringLiteral("Įrašo #")), 1, 2);
    g->addWidget(sRecordId, 1, 3);
    g->addWidget(label(QStringLiteral("Skolininkas")), 2, 0);
    g->addWidget(eDebitorCode, 2, 1);
    g->addWidget(eDebitorName, 2, 2, 1, 2);
    g->addWidget(label(QStringLiteral("Skola")), 3, 0);
    g->addWidget(eAmmount, 3, 1);
    g->addWidget(sCurrency, 3, 2);
    g->addWidget(eDate, 3, 3);
    g->addWidget(label(QStringLiteral("Dokumentas")), 4, 0);
    g->addWidget(eDocument, 4, 1, 1, 3);
    g->setColumnStretch(3, 1);
    Panel1 = new QLabel(box);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setMinimumHeight(18);
    v->addWidget(Panel1);
    if (QToolButton* execute = Button(bbiCOPY)) {
        execute->setToolTip(QStringLiteral("Vykdyti"));
        execute->setEnabled(true);
        // Drops every connection from the button to this form, so that a click runs F10Click alone
        // and not also what the base form attached to its copy button.
        execute->disconnect(this);
        connect(execute, &QToolButton::clicked, this, [this] { F10Click(); });
    }
    if (NavPanel)
        setMinimumWidth(std::max(NavPanel->width() + 16, 420));
    resize(460, 240);
    ControlsBuilt();
    // A key store that fails does not stop the dialog from opening. The reason is kept and shown
    // when the user executes.
    try {
        eBuhKey = vx::debtServiceKeys().read();
    } catch (const vx::Error& e) {
        keyFailure_ = e.message();
    }
}

void TDrCreBuhalterisForm::SetData()
{
    // The stored key never enters the edit: a stand-in of its length is masked there.
    eKey->setText(QString(eBuhKey.size(), u'*'));
    // The edit accepts typing only when the store was read and held no key; after a failed read
    // there is nothing a typed key could be used for.
    eKey->setReadOnly(!eBuhKey.isEmpty() || !keyFailure_.isEmpty());
    eCreditorCode->setText(Debitor.creditorCode);
    sRecordId->setText(Debitor.recordId);
    eDebitorCode->setText(Debitor.debitorCode);
    eDebitorName->setText(Debitor.debitorName);
    eAmmount->setText(Float2Str(Debitor.ammount));
    sCurrency->setText(vx::homeCurrencyCode());
    // Takes the days back out of the Unix seconds; floor keeps the whole day, which is what
    // addDays needs to reach the line's date again.
    eDate->setText(IntDate2Str(DateTime2IntDate(
        kDateTimeBase.addDays(static_cast<qint64>(std::floor(UnixSecondsToDateTime(Debitor.payTillTimestamp)))))));
    eDocument->setText(Debitor.documentNo);
}

void TDrCreBuhalterisForm::F10Click()
{
    // The window keeps handling events while the call waits, so another click can arrive before
    // the first one has ended.
    if (busy_)
        return;
    if (!keyFailure_.isEmpty()) {
        ShowError(keyFailure_);
        done(vx::mrOk);
        return;
    }
    // With a stored key the edit holds only asterisks, so the key has to come from eBuhKey. A
    // typed key of the wrong form leaves the dialog open for correction, whereas the outcomes
    // further down close it.
    const bool typed = eBuhKey.isEmpty();
    const QString key = typed ? eKey->text().trimmed() : eBuhKey;
    if (typed && !vx::isDebtServiceKey(key)) {
        ShowError(QStringLiteral("eBuhalteris raktą sudaro 50 raidžių ir skaitmenų."));
        eKey->setFocus();
        return;
    }
    QString failure;
    try {
        failure = send(vx::debtServiceUrl(), key, typed);
    } catch (const vx::Error& e) {
        failure = e.message();
    }
    // The message may quote the key, so the key is blotted out before it is shown. It cannot be
    // empty here, as it is either the stored one or has passed the form check; an empty search
    // text would match between all characters.
    if (!failure.isEmpty())
        ShowError(failure.replace(key, QStringLiteral("*****")));
    done(vx::mrOk);
}

// Errors of the call are returned as text instead of being thrown on, so the lines that give back
// the controls, the cursor and the close run after a failure too. An empty text means success.
QString TDrCreBuhalterisForm::send(const QUrl& aUrl, const QString& aKey, bool aKeyTyped)
{
    busy_ = true;
    TAnimationThread animation(Panel1, Panel1->contentsRect(), Panel1->palette().color(QPalette::Window),
                               QColor(0xCF, 0xEF, 0xFF), 25);
    QGuiApplication::setOverrideCursor(curWeb);
    if (gb)
        gb->setEnabled(false);
    if (NavPanel)
        NavPanel->setEnabled(false);
    QString failure;
    try {
        // The result can be dropped because inputDebitor raises an error for a failed one.
        // Reaching the next line therefore means the service accepted the key, and only then is a
        // typed key stored.
        static_cast<void>(vx::inputDebitor(aUrl, aKey, Debitor, vx::homeCurrencyCode(), postLimits));
        if (aKeyTyped)
            vx::debtServiceKeys().write(aKey);
    } catch (const vx::Error& e) {
        failure = e.message();
    }
    if (NavPanel)
        NavPanel->setEnabled(true);
    if (gb)
        gb->setEnabled(true);
    QGuiApplication::restoreOverrideCursor();
    animation.Terminate();
    // Must be cleared before returning, since F10Click then calls done, which does nothing while
    // busy_ is set.
    busy_ = false;
    return failure;
}

bool TDrCreBuhalterisForm::FormClose() { return !busy_ && TLookupForm::FormClose(); }

void TDrCreBuhalterisForm::done(int r)
{
    // Close stays disabled while the service is called.
    if (busy_)
        return;
    TLookupForm::done(r);
}
