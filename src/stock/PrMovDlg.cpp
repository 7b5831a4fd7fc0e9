/*
 * Asks for the store and control account that goods go to. TProdTargetForm owns the two edits, a
 * store browser inside the dialog and the request to the chart of accounts, whose answer comes
 * back later as a window message. Accepting writes store and account through the caller's
 * pointers, lets the descendant store its own choice in AcceptChoice, and then closes.
 * TProdMoveForm adds the question whether to create a new card.
 */
#include "stock/PrMovDlg.h"
#include "shell/ButtonImages.h"

#include "data/Acct_Dat.h"
#include "data/KBL.h"
#include "data/Prod_Dat.h"
#include "data/SysUtils.h"
#include "data/TxBtrieve.h"
#include "data/Utils.h"
#include "data/Vexa_Dat.h"
#include "ledger/Accounts.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "shell/Messages.h"
#include "shell/RecordBrowser.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An edit for a code of up to 10 characters, turned to capitals as the user types. textEdited is
// not emitted for setText, so the correction does not call itself again; for the same reason text
// set by the program is not capitalised here.
QLineEdit* codeEdit(QWidget* aParent, const QString& aName)
{
    auto* e = new QLineEdit(aParent);
    e->setObjectName(aName);
    e->setMaxLength(10);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t != t.toUpper())
            e->setText(t.toUpper());
    });
    return e;
}

QToolButton* panelButton(QWidget* aParent, const QString& aText, QStyle::StandardPixmap aIcon)
{
    auto* b = new QToolButton(aParent);
    b->setObjectName(aText);
    b->setText(aText);
    b->setToolTip(aText);
    b->setIcon(vx::standardIcon(aIcon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

// A stock control account: a detail account of the stock groups.
bool isStockAccount(const account_record_type& a)
{
    return a.AccType == 'D' && (a.Group == 'K' || a.Group == 'T' || a.Group == 'b');
}

}  // namespace

// CurPdHd and CurAcct point straight into the buffers of the two files, so a read through either
// file changes what they show. The files and the caller's two codes are held by pointer and must
// outlive the dialog.
TProdTargetForm::TProdTargetForm(QWidget* aOwner, const QString& aName, const QString& aCaption, TxBtrieve* apdhdBtr,
                                 TxBtrieve* aacctBtr, code_type& atoStore, code_type& atoCtrlAcct)
    : TOKForm(aOwner, aName),
      pdhdBtr(apdhdBtr),
      acctBtr(aacctBtr),
      CurPdHd(static_cast<product_header_record_type*>(apdhdBtr->Data())),
      CurAcct(static_cast<account_record_type*>(aacctBtr->Data())),
      toStore(&atoStore),
      toCtrlAcct(&atoCtrlAcct)
{
    setWindowTitle(aCaption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    eStore = codeEdit(this, QStringLiteral("eStore"));
    eStore->setText(Code2String(atoStore));
    eCtrlAcct = codeEdit(this, QStringLiteral("eCtrlAcct"));
    fields->addRow(QStringLiteral("Sandėlis"), eStore);
    fields->addRow(QStringLiteral("Kontrolinė sąskaita"), eCtrlAcct);
    layout->addLayout(fields);
    // Left empty here, between the fields and the browser; a descendant's constructor fills it
    // once this one has finished.
    Body = new QVBoxLayout;
    layout->addLayout(Body);

    llvStores = vx::makeRecordBrowser(this, "llvStores");
    layout->addWidget(llvStores);

    auto* panel = new QFrame(this);
    auto* buttons = new QHBoxLayout(panel);
    bbOK = panelButton(panel, QStringLiteral("Vykdyti"), QStyle::SP_DialogApplyButton);
    bbSelect = panelButton(panel, QStringLiteral("Pasirinkti"), QStyle::SP_DialogOkButton);
    bbSelect->setEnabled(false);
    bbCancel = panelButton(panel, QStringLiteral("Grįžti"), QStyle::SP_DialogCancelButton);
    for (QToolButton* b : {bbOK, bbSelect, bbCancel})
        buttons->addWidget(b);
    layout->addWidget(panel);
    connect(bbOK, &QToolButton::clicked, this, &TProdTargetForm::bbOKClick);
    connect(bbCancel, &QToolButton::clicked, this, &QDialog::reject);
    // F10 runs the same slot as the button, including its first step of taking a pick from an open
    // browser.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this, &TProdTargetForm::bbOKClick);

    QAction* storeSearch =
        eStore->addAction(vx::standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    connect(storeSearch, &QAction::triggered, this, &TProdTargetForm::sbStoreClick);
    QAction* acctSearch =
        eCtrlAcct->addAction(vx::standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    connect(acctSearch, &QAction::triggered, this, &TProdTargetForm::sbAcctClick);
}

// Opens the browser on the cards in store order, starting from the typed text. The rows are cards,
// so a store shows once for each of its cards; whichever is picked, its store alone is taken.
// Focus returns to the edit when the browser closes.
void TProdTargetForm::sbStoreClick()
{
    vx::PickRequest r;
    r.File = pdhdBtr;
    r.Key = keys::PDHD::StoreProdCodeCtrlAcct;
    r.Start = eStore->text();
    r.Columns = {{QStringLiteral("Sandėlis"), QStringLiteral("Kodas"), QStringLiteral("Kontr.sąsk."),
                  QStringLiteral("Pavadinimas")},
                 {},
                 [](const void* aRecord, TLookupItem& item) {
                     const auto& card = *static_cast<const product_header_record_type*>(aRecord);
                     item.Caption = Code2String(card.Store);
                     item.SubItems = {Kbl2String(card.ProdCode.raw()), Code2String(card.CtrlAcct), card.Name.text()};
                 }};
    r.Picked = [this](const void* aRecord) {
        eStore->setText(Code2String(static_cast<const product_header_record_type*>(aRecord)->Store).left(10));
    };
    r.Closed = [this] { eStore->setFocus(); };
    storePicker_.Start(this, "llvStores", r);
}

void TProdTargetForm::StorePicked() { storePicker_.DblClick(); }

void TProdTargetForm::StoreBrowseEnd() { storePicker_.End(); }

void TProdTargetForm::sbAcctClick()
{
    // Remembered before asking, because the answer reaches event() as a message that does not say
    // which edit it is for.
    Active = eCtrlAcct;
    vx::AskChartForAccount(parentWidget(), eCtrlAcct->text());
}

// Takes the chart's answer: the low byte of WParam names the file, LParam gives the record to read
// with GetDirect, and 0 means there is none. An account that cannot be read or is not a stock
// control account leaves the edit as it was. An answer for accounts is used up here once an edit
// is waiting; other events go to the base class.
bool TProdTargetForm::event(QEvent* e)
{
    if (e->type() == QEvent::Type(WM_DBPICKED)) {
        const auto* m = static_cast<TWindowMessage*>(e);
        if ((m->WParam & 0xFF) == dbACCT && Active) {
            QLineEdit* edit = Active;
            edit->setEnabled(false);
            if (m->LParam != 0 && acctBtr->GetDirect(int32_t(m->LParam)) && isStockAccount(*CurAcct))
                edit->setText(CurAcct->Code.text());
            edit->setEnabled(true);
            return true;
        }
    }
    return TOKForm::event(e);
}

// While the store browser is open, this accepts the browser's pick and leaves the dialog open, so
// a second press is needed to finish. Otherwise it fills the caller's variables.
void TProdTargetForm::bbOKClick()
{
    if (storePicker_.Open()) {
        StorePicked();
        return;
    }
    tmpStr = eStore->text().trimmed();
    *toStore = String2Code(tmpStr);
    tmpStr = eCtrlAcct->text().trimmed();
    *toCtrlAcct = String2Code(tmpStr);
    // Must come before done, so that the descendant's choice is already in the caller's variable
    // when the dialog ends with mrOk.
    AcceptChoice();
    done(vx::mrOk);
}

TProdMoveForm::TProdMoveForm(QWidget* aOwner, TxBtrieve* apdhdBtr, TxBtrieve* aacctBtr, code_type& atoStore,
                             code_type& atoCtrlAcct, bool& aCodeFlag)
    : TProdTargetForm(aOwner, QStringLiteral("TProdMoveForm"), QStringLiteral("Perkelti atsargas"), apdhdBtr, aacctBtr,
                      atoStore, atoCtrlAcct),
      CodeFlag(&aCodeFlag)
{
    auto* box = new QGroupBox(QStringLiteral("Sukurti naują kortelę"), this);
    auto* radios = new QHBoxLayout(box);
    rbCreateYes = new QRadioButton(QStringLiteral("Taip"), box);
    rbCreateNo = new QRadioButton(QStringLiteral("Ne"), box);
    radios->addWidget(rbCreateYes);
    radios->addWidget(rbCreateNo);
    // The starting choice is "Taip" whatever the caller's flag holds; the flag is written on
    // acceptance but not read.
    rbCreateYes->setChecked(true);
    Body->addWidget(box);
}

// Runs from bbOKClick alone, so cancelling leaves the caller's flag untouched.
void TProdMoveForm::AcceptChoice() { *CodeFlag = rbCreateYes->isChecked(); }
