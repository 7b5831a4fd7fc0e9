/*
 * Builds the parts that the tax file dialogs share and drives their runs. A dialog assembles its
 * window from the free functions, hands the controls to TTaxFileForm and then connects them. Work
 * on a file goes through a DialogRun, which keeps the box off until it ends, and a close asked
 * meanwhile is carried out only after that. The invoice list covers the page while open, and its
 * pick returns to the control remembered when it was opened.
 */
#include "taxreports/TaxFileDialog.h"

#include "cashbank/MoneyDocEdits.h"
#include "cashbank/StatementXml.h"
#include "cashbank/XmlFileIndex.h"
#include "cashbank/XmlFileModel.h"
#include "data/Data_Utl.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/Inv_Dat.h"
#include "data/Vexa_DB.h"
#include "purchases/DocBrowserRows.h"
#include "purchases/InvoiceChecks.h"
#include "data/MyErrors.h"
#include "data/SystemClock.h"
#include "shell/Comps.h"
#include "shell/ExceptionReport.h"
#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/BesideRun.h"
#include "shell/MyDlgs.h"
#include "shell/Run.h"
#include "shell/ToolFrame.h"
#include "shell/mmDropDownPanel.h"
#include "taxreports/iSafFileRead.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace vx {

TaxFilePage buildTaxFilePage(TLookupForm& aDialog)
{
    TaxFilePage p{buildToolFrame(aDialog, ToolPage::Page, 0)};
    p.Sides = new QHBoxLayout(p.Frame.Page);
    p.Sides->setContentsMargins(0, 0, 0, 0);
    return p;
}

// The stretch of 1 lets the tree take the spare height of the frame's column; 120 pixels is the
// least it shrinks to.
QTreeView* addXmlTree(const ToolFrame& aFrame)
{
    auto* tree = new QTreeView(aFrame.Box);
    tree->setObjectName(QStringLiteral("tvXML"));
    tree->setHeaderHidden(true);
    tree->setMinimumHeight(120);
    aFrame.Column->addWidget(tree, 1);
    return tree;
}

TDemoDate* taxDateEdit(QWidget* aParent, QGridLayout* aGrid, int aRow, int aColumn, const char* aImage,
                       const char* aName, const char* aButton, QToolButton** aLookup)
{
    // Stays an empty function when aLookup is null, which tells addDateEdit that no list button is
    // wanted. Otherwise the button is stored through aLookup at the moment addDateEdit calls the
    // function, so aLookup must still point to a live variable then.
    std::function<QToolButton*(QWidget*)> button;
    if (aLookup)
        button = [=](QWidget* aBox) { return *aLookup = dateListButton(aBox, aButton); };
    TDemoDate* date = addDateEdit(aParent, aGrid, aRow, aColumn, aImage, button);
    QWidget* control = date->GetControl();
    control->setObjectName(QLatin1String(aName));
    // Ten digits and dots in the control's own font give the width of a date; the 40 pixels on top
    // leave room beside the text.
    control->setMinimumWidth(control->fontMetrics().horizontalAdvance(QStringLiteral("0000.00.00")) + 40);
    return date;
}

TLookupEdit* taxRangeEdit(QWidget* aParent, const char* aName, int aLength, const QString& aHint)
{
    auto* e = new TLookupEdit(aParent);
    e->setObjectName(QLatin1String(aName));
    e->setMaxLength(aLength);
    // The edit is the validator's parent and deletes it.
    e->setValidator(new UpperCaseValidator(e));
    if (!aHint.isEmpty())
        e->setPlaceholderText(aHint);
    return e;
}

TaxFileBox addTaxFileBox(QWidget* aDialog, QVBoxLayout* aLayout, int aIdLength, int aPathColumns,
                         const std::function<void(QGroupBox* aBox)>& aBeforeId,
                         const std::function<void()>& aChooseFolder)
{
    TaxFileBox f;
    f.Box = new QGroupBox(aDialog);
    f.Box->setObjectName(QStringLiteral("gbFile"));
    aLayout->addWidget(f.Box);
    f.Grid = new QGridLayout(f.Box);
    // Runs before the identifier is made because Qt's default tab order follows the order in which
    // widgets are created. The grid is already the box's layout here, so the callback can reach it
    // through the box.
    if (aBeforeId)
        aBeforeId(f.Box);
    f.UniqueId = new QLineEdit(f.Box);
    f.UniqueId->setObjectName(QStringLiteral("rzeUniqueId"));
    f.UniqueId->setToolTip(QStringLiteral("rinkmenos dalies unikalus identifikatorius A-Z0-9"));
    f.UniqueId->setMaxLength(aIdLength);
    f.UniqueId->setValidator(new UpperCaseValidator(f.UniqueId));
    f.Grid->addWidget(new QLabel(QStringLiteral("Unikalus identifikatorius"), f.Box), 0, 0);
    f.Grid->addWidget(f.UniqueId, 0, 1);
    f.Path = new TLookupEdit(f.Box);
    f.Path->setObjectName(QStringLiteral("elPath"));
    f.Path->setPlaceholderText(QStringLiteral("Patalpinti rezultatą į"));
    f.Path->setToolTip(QStringLiteral("Patalpinti rezultatą į"));
    f.Path->LeftButton()->setVisible(false);
    f.Path->RightButton()->setProperty("ImageIndex", 0);
    // The callback is copied into the connection, since the reference may be gone by the time the
    // button is pressed. With aDialog as the context, the connection ends together with the
    // dialog.
    QObject::connect(f.Path->RightButton(), &QAction::triggered, aDialog, [aChooseFolder] { aChooseFolder(); });
    f.Grid->addWidget(new QLabel(QStringLiteral("Į failą"), f.Box), 1, 0);
    f.Grid->addWidget(f.Path, 1, 1, 1, aPathColumns);
    f.Grid->setColumnStretch(1, 1);
    f.Status = new QLabel(f.Box);
    f.Status->setObjectName(QStringLiteral("StatusPanel"));
    // A long message wraps onto a second line kept for it rather than widening the window, so
    // that the written file's name, at its end, is read whole.
    f.Status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    f.Status->setWordWrap(true);
    f.Status->setMinimumHeight(2 * f.Status->fontMetrics().lineSpacing());
    // The path starts at column 1 and covers aPathColumns columns, so the whole width is one
    // column more: with 3 path columns the status covers 4.
    f.Grid->addWidget(f.Status, 2, 0, 1, aPathColumns + 1);
    return f;
}

// Splits the edit's text into folder and file name, lets the user choose another folder and joins
// the old name to it. A relative path is resolved against the current directory before the picker
// opens.
void chooseTaxFileFolder(QWidget* aDialog, QWidget* aBox, bool& aChoosing, QLineEdit* aPath, const QString& aTitle)
{
    const QString current = aPath->text().trimmed();
    const QString folder = QFileInfo(current).absolutePath();
    QString chosen;
    {
        // The scope ends with this block, so the dialog is out of its choosing state before the
        // path is compared and written.
        FolderChoiceScope scope(aDialog, aBox, aChoosing);
        chosen = SelectFolder(aTitle, folder);
    }
    // Both sides are cleaned first, so that a trailing slash or a "." part doesn't make the same
    // folder look like a new one.
    if (chosen.isEmpty() || QDir::cleanPath(chosen) == QDir::cleanPath(folder))
        return;
    aPath->setText(QDir::toNativeSeparators(QDir::cleanPath(chosen)) + QDir::separator() +
                   QFileInfo(current).fileName());
}

QString withXmlExtension(const QString& aPath)
{
    const QFileInfo info(aPath);
    const QString name = info.fileName();
    // The dot is looked for in the file name alone, so one in a folder's name is left as it is:
    // "C:/a.b/file" gives "C:/a.b/file.XML". Only the last extension goes: "isaf.v1.xml" gives
    // "isaf.v1.XML".
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return aPath.left(aPath.size() - name.size()) + (dot < 0 ? name : name.left(dot)) + QStringLiteral(".XML");
}

std::array<int32_t, 2> taxWindowPeriod(bool aPrevious)
{
    const QDate today = currentDate();
    // The date is packed as year, month, day: 2 April 2024 becomes 20240402. A result of 0 means
    // that no period holds the date.
    uint8_t p = PeriodOfDate((today.year() * 100 + today.month()) * 100 + today.day());
    // With aPrevious, period 5 becomes 4 and period 1 stays 1. Period 0 fails the first test and
    // takes the last period whether or not aPrevious is set, so PeriodBounds is not asked for
    // period 0.
    if (aPrevious && p > 1)
        --p;
    else if (p == 0)
        p = uint8_t(PeriodDates.NPeriods);
    std::array<int32_t, 2> window{};
    PeriodBounds(p, window[0], window[1]);
    return window;
}

QString xmlPathOf(QLineEdit* aPath)
{
    QString path = aPath->text().trimmed();
    if (!path.isEmpty()) {
        path = withXmlExtension(path);
        aPath->setText(path);
    }
    return path;
}

// The run is declared inside the try, so unwinding destroys it before a handler starts: aRecheck
// and the error box meet a dialog that is no longer running. A failure returns false but leaves
// the dialog open, unlike a stop.
bool runTaxFile(TLookupForm& aDialog, QWidget* aBox, QLabel* aStatus, bool aFailureOnStatus,
                const std::function<void()>& aRecheck, const std::function<void(DialogRun& aRun)>& aRun)
{
    bool closeAsked = false;
    try {
        DialogRun run(aDialog, aBox);
        aRun(run);
        // The close is only noted here and carried out below, once the run object is gone.
        closeAsked = run.end();
    } catch (const RunStopped&) {
        closeAsked = true;
    } catch (const std::exception& e) {
        if (const auto* own = dynamic_cast<const EVexadorException*>(&e); own && aFailureOnStatus)
            aStatus->setText(own->message());
        aRecheck();
        ShowException(e);
        return false;
    }
    if (closeAsked) {
        aDialog.close();
        return false;
    }
    return true;
}

std::shared_ptr<const XmlFileIndex> readTaxFileTree(const QString& aPath, const QString& aWords,
                                                    const RunHooks& aHooks, const QString& aTitle)
{
    // The work refers to the rules and the path by reference; both outlive it, because runBeside
    // returns only with the finished tree.
    const statement::XmlFileRules rules = taxFileXmlRules(aWords);
    // The view makes the rows it shows from the tree.
    return runBeside<std::shared_ptr<const XmlFileIndex>>(aHooks, aTitle, [&](BesideWork& aWork) {
        return XmlFileIndex::read(aPath, rules, [&](qint64 aDone, qint64 aTotal) { aWork.report(aDone, aTotal); });
    });
}

// Here the try sits inside the run, unlike in runTaxFile, so end() is reached after a stop or an
// error too and still tells whether a close was asked. A failed reading therefore returns true
// when the dialog stays open.
bool showWrittenXml(TLookupForm& aDialog, QWidget* aBox, const QString& aPath, QTreeView* aTree,
                    const QString& aWords)
{
    bool closeAsked = false;
    {
        DialogRun run(aDialog, aBox);
        try {
            // The tree is read completely before ShowXmlIndex is called, so a reading that raises
            // leaves the view as it was.
            ShowXmlIndex(aTree, readTaxFileTree(aPath, aWords, run.hooks(QStringLiteral("minutėlę..."))));
            aTree->setFocus();
        } catch (const RunStopped&) {
            // The file stands written; only its picture is not made.
        } catch (const std::exception& e) {
            ShowException(e);
        }
        closeAsked = run.end();
    }
    if (closeAsked) {
        aDialog.close();
        return false;
    }
    return true;
}

}  // namespace vx

void TTaxFileForm::CreateForm()
{
    TPookupForm::CreateForm();
    update();
}

void TTaxFileForm::CopyStart() { OKClick(); }

vx::TaxFilePage TTaxFileForm::buildPage()
{
    vx::TaxFilePage page = vx::buildTaxFilePage(*this);
    GroupBox1 = page.Frame.Box;
    // Kept for startList, which names this page as the part that a list covers.
    page_ = page.Frame.Page;
    return page;
}

// Has to run before connectIssuedSide, which connects the boxes found in these two vectors.
// fillIssued copies the statuses by index, so their order must agree with that of the request's
// InvcStatus.
void TTaxFileForm::makeIssuedChecks(QWidget* aParent)
{
    invcKinds_ = vx::invoiceKindChecks(aParent, {&cbInvcTax, &cbInvcEmbarq, &cbInvcNoTax});
    invcStatus_ = vx::invoiceStatusChecks(aParent, "cbInvc",
                                          {&cbInvcForward, &cbInvcOpen, &cbInvcReturned, &cbInvcClosed, &cbInvcMoved,
                                           &cbInvcOrdered, &cbInvcWrittenOff, &cbInvcMovedWithPrice});
}

void TTaxFileForm::takeFileBox(const vx::TaxFileBox& aFile)
{
    gbFile = aFile.Box;
    rzeUniqueId = aFile.UniqueId;
    elPath = aFile.Path;
    lStatus = aFile.Status;
}

// Needs the checks, dates, edits and buttons to exist already, since it dereferences them all. The
// boxes are connected by clicked, which Qt doesn't emit for setChecked, so code that sets a box
// itself must call cbPrchTaxClick.
void TTaxFileForm::connectIssuedSide()
{
    for (const auto* boxes : {&invcKinds_, &invcStatus_})
        for (QCheckBox* b : *boxes)
            connect(b, &QCheckBox::clicked, this, [this] { cbPrchTaxClick(); });
    for (TDemoDate* d : {dtInvcFrDate, dtInvcToDate})
        d->setOnChange([this, d](QObject*) { DateChanged(d); });
    for (TLookupEdit* e : {elFrInvoice, elToInvoice, elFrCustomer, elToCustomer}) {
        // The buyer edits get the invoice table too, as their ranges are picked from the invoices'
        // list.
        e->fBtr = Btr(dbINVC);
        vx::onSearch(e, [this, e] { sbInvoiceClick(e); });
    }
    for (QToolButton* b : {sbInvcFrDate, sbInvcToDate})
        connect(b, &QToolButton::clicked, this, [this, b] { sbInvoiceClick(b); });
}

void TTaxFileForm::setIssuedRanges()
{
    TVexaBtrieve& invoices = *Btr(dbINVC);
    elFrInvoice->setText(vx::keyEndText(invoices, keys::INVC::InvCode, 1, false));
    elToInvoice->setText(vx::keyEndText(invoices, keys::INVC::InvCode, 1, true));
    elFrCustomer->setText(vx::keyEndText(invoices, keys::INVC::PayeeCodeStatus, 5, false));
    elToCustomer->setText(vx::keyEndText(invoices, keys::INVC::PayeeCodeStatus, 5, true));
}

void TTaxFileForm::chooseFolder(const QString& aTitle)
{
    if (browsing() || inProgress || choosingFolder_)
        return;
    vx::chooseTaxFileFolder(this, GroupBox1, choosingFolder_, elPath, aTitle);
}

// Closing is refused because chooseTaxFileFolder is still on the stack then and writes to elPath
// and choosingFolder_ after the picker returns.
bool TTaxFileForm::FormClose()
{
    // The folder picker belongs to this window while it is open.
    if (choosingFolder_)
        return false;
    return TPookupForm::FormClose();
}

// Guards against opening a second list or the folder picker over an open list. A dialog with
// further lists has to count them in its override.
bool TTaxFileForm::browsing() const { return invoicePicker_.Open(); }

// The request is taken by value, so the handlers set here stay out of the caller's copy. Execute's
// state is worked out anew after a pick and after a cancel alike.
void TTaxFileForm::startList(vx::RecordPicker& aPicker, vx::PickRequest aRequest,
                             std::function<void(int32_t aPosition)> aPicked)
{
    // The parameters come back with the page; the pick goes into them after.
    aRequest.PickedAt = [this, picked = std::move(aPicked)](int32_t aPosition, TKeyNumber) {
        cbPrchTaxClick();
        picked(aPosition);
    };
    aRequest.Cancelled = [this] { cbPrchTaxClick(); };
    aPicker.Start(vx::PickPlace{.Box = GroupBox1, .InLayout = true, .Covered = {page_}}, "", aRequest);
}

void TTaxFileForm::sbInvoiceClick(QWidget* aSender)
{
    if (browsing() || inProgress)
        return;
    // Must be set before the list opens, as invoicePicked uses it to find where the choice goes.
    // It is a QPointer and turns null if the control is destroyed meanwhile.
    Active = aSender;
    vx::PickRequest r = vx::invoiceRangeRequest(*Btr(dbINVC), *Btr(dbINLN), invoiceControls(), aSender, invoiceKey_);
    startList(invoicePicker_, r, [this](int32_t aPosition) { invoicePicked(aPosition); });
}

vx::InvoiceRangeControls TTaxFileForm::invoiceControls() const
{
    return {sbInvcFrDate, sbInvcToDate, dtInvcFrDate, dtInvcToDate, elFrInvoice, elToInvoice};
}

void TTaxFileForm::LookupFromInvoiceSetData(TLookupItem& aItem)
{
    vx::invoiceBrowserRow(*Btr(dbINVC), *Btr(dbINLN), TKeyNumber(uint8_t(invoiceKey_.Key)), aItem);
}

void TTaxFileForm::LookupFromInvoiceDblClick() { invoicePicker_.DblClick(); }

void TTaxFileForm::invoicePicked(int32_t position)
{
    // A returned edit is a date that has to be passed on to DateChanged; null calls for nothing
    // more.
    if (TDemoDate* edit = vx::invoiceRangePicked(*Btr(dbINVC), invoiceControls(), Active, invoiceKey_, position))
        DateChanged(edit);
}

void TTaxFileForm::LookupFromInvoiceEnd() { invoicePicker_.End(); }
