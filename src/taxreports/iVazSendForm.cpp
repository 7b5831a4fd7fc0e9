/*
 * Runs the dialog that exports issued waybills to an i.VAZ file. The constructor opens the data
 * files, builds the controls and proposes a period, a dispatch time, an identifier and a file
 * name. The identifier joins the end date of the period with a short number, and the change
 * handlers keep it, the file name and the Execute button in step. OKClick collects the choices
 * into a request, runs the export and shows the written file or a message that there was nothing
 * to write.
 */
#include "taxreports/iVazSendForm.h"

#include "cashbank/MoneyDocEdits.h"
#include "cashbank/XmlFileModel.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "data/SystemClock.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerReportForm.h"
#include "purchases/DocBrowserRows.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/ExceptionReport.h"
#include "shell/FieldColour.h"
#include "shell/LookupListView.h"
#include "shell/MyDlgs.h"
#include "shell/Run.h"
#include "shell/ToolFrame.h"
#include "shell/mmDropDownPanel.h"
#include "taxreports/TaxFileDialog.h"
#include "taxreports/iSafValues.h"
#include "taxreports/iVazWriter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The initializer registers the class when the program starts, so the dialog can be made by its
// name. The constant itself serves no other purpose.
const bool iVazSendFormRegistered =
    registerDialogClass<TiVAZSendForm>(QStringLiteral("TiVAZSendForm"), {.ShowAtOnce = true});

// Dates are compared and passed on as integers, which order the same way as the days they stand
// for.
int32_t ivazDateOfEdit(const TDemoDate* aEdit) { return DateTime2IntDate(aEdit->Date()); }

}  // namespace

// The digits keep their order and only the dots go: "24.03.01" becomes "240301".
QString iVazDateOf(int32_t aDate) { return IntDate2Str(aDate).remove(QLatin1Char('.')); }

// Adding 10000 and skipping the first character pads with zeros: 37 becomes 10037 and then "0037".
// This gives four digits for numbers from 0 to 9999.
QString iVazRandomPart(int aNumber) { return QString::number(10000 + aNumber).mid(1, 4); }

TiVAZ_unique_Id SplitTypedIVazId(const QString& aText)
{
    // Marks the end of the part not yet read. The lambda moves it left past the digits it takes,
    // so the order of the two calls below decides which digits go where.
    qsizetype end = aText.size();
    const auto trailingDigits = [&](int aMost) {
        qsizetype from = end;
        while (end - from < aMost && from > 0 && aText.at(from - 1) >= QLatin1Char('0')
               && aText.at(from - 1) <= QLatin1Char('9'))
            --from;
        const QString digits = aText.mid(from, end - from);
        end = from;
        return digits;
    };
    TiVAZ_unique_Id id;
    // The tail is read before the date because the text is taken from its end. "2403010037" gives
    // "0037" and "240301"; "123" gives a tail of "123" and an empty date. A character that is not
    // a digit stops the reading, and whatever stands further left is dropped.
    id.Rndm = trailingDigits(4);
    id.Date = trailingDigits(6);
    return id;
}

QString iVazFileName(const QString& aId)
{
    QString id = aId;
    // The seventh character is replaced, not pushed aside: "2403010037" becomes "240301_037". A
    // shorter identifier has no such position and is used unchanged.
    if (id.size() >= 7)
        id[6] = QLatin1Char('_');
    return QStringLiteral("iVAZ_") + id + QStringLiteral(".XML");
}

// Yields 0 to 998, since bounded excludes its limit. Being a replaceable function, it lets a
// caller fix the number and so the proposed identifier.
std::function<int()> TiVAZSendForm::RandomNumber = [] { return int(QRandomGenerator::global()->bounded(999)); };

TiVAZSendForm::TiVAZSendForm(QWidget* aOwner)
    : TTaxFileForm(aOwner, QStringLiteral("TiVAZSendForm"), {bbiPREV, bbiCOPY, bbiSAVE, bbiCANCEL, _bbiEXIT})
{
    setWindowTitle(QStringLiteral("Važtaraščiai ---> i.VAZ"));
    OpenBtrs({dbCUST, dbACCT, dbGLTH, dbGLTD, dbINVC, dbWDED, dbINLN, dbMSG});
    // Needs the files opened just above. Throwing from the constructor means that no dialog
    // appears when there are no invoices to export.
    if (Btr(dbINVC)->RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("Sąskaitos"));
    buildControls();
    if (QToolButton* run = ExecuteButton())
        run->setToolTip(QStringLiteral("Vykdyti"));
    vx::setReportButtons(*this, [this] { OKClick(); });
    // Sets the period first, because the identifier below is made from its end date.
    setDefaults();
    // Without the own company the file has no creator: the dialog is not made.
    vx::ownCompanyCode();
    const QDateTime now = vx::currentDateTime();
    rzdtDateOfDispatch->setDate(now.date());
    rzdtTimeOfDispatch->setTime(now.addSecs(3600).time());
    UniqueId.Date = iVazDateOf(ivazDateOfEdit(dtInvcToDate));
    UniqueId.Rndm = iVazRandomPart(RandomNumber());
    // Cut to 20 characters before the file name is derived, so the name follows the text the field
    // shows.
    rzeUniqueId->setText(UniqueId.joined().left(20));
    QString spool = SpoolFolder;
    // Accepts either slash as an ending, so a separator is added just where the folder lacks one.
    if (!spool.endsWith(QLatin1Char('/')) && !spool.endsWith(QLatin1Char('\\')))
        spool += QDir::separator();
    elPath->setText(spool + iVazFileName(rzeUniqueId->text()));
    // Colours the period labels and sets the Execute button. It comes after the identifier is
    // filled in, since an empty one would keep the button off.
    rzcbInvcDateClick();
    ldMode = ldLOOKUP;
    ControlsBuilt();
    PostAfterCreate();
}

TiVAZSendForm::~TiVAZSendForm() = default;

void TiVAZSendForm::buildControls()
{
    const vx::TaxFilePage page = buildPage();
    const vx::ToolFrame& frame = page.Frame;
    QVBoxLayout* layout = frame.Layout;
    QHBoxLayout* pageLayout = page.Sides;

    const auto dateEdit = [](QWidget* aParent, QGridLayout* aGrid, int aRow, int aColumn, const char* aName,
                             const char* aButton, QToolButton** aLookup) {
        return vx::taxDateEdit(aParent, aGrid, aRow, aColumn, nullptr, aName, aButton, aLookup);
    };
    const auto rangeEdit = vx::taxRangeEdit;
    const auto boxGroup = vx::checkGroup;

    gbInvoices = new QGroupBox(QStringLiteral("IŠRAŠYTI VAŽTARAŠČIAI"), page_);
    gbInvoices->setObjectName(QStringLiteral("gbInvoices"));
    pageLayout->addWidget(gbInvoices);
    auto* grid = new QGridLayout(gbInvoices);
    lInvcFr_ = new QLabel(QStringLiteral("Nuo datos"), gbInvoices);
    lInvcTo_ = new QLabel(QStringLiteral("Iki"), gbInvoices);
    grid->addWidget(lInvcFr_, 0, 0);
    dtInvcFrDate = dateEdit(gbInvoices, grid, 0, 1, "dtInvcFrDate", "sbInvcFrDate", &sbInvcFrDate);
    grid->addWidget(lInvcTo_, 0, 2);
    dtInvcToDate = dateEdit(gbInvoices, grid, 0, 3, "dtInvcToDate", "sbInvcToDate", &sbInvcToDate);
    elFrInvoice = rangeEdit(gbInvoices, "elFrInvoice", 20, QStringLiteral("Nuo sąskaitos"));
    elToInvoice = rangeEdit(gbInvoices, "elToInvoice", 20, QStringLiteral("Iki sąskaitos"));
    elFrCustomer = rangeEdit(gbInvoices, "elFrCustomer", 10, QStringLiteral("Nuo pirkėjo"));
    elToCustomer = rangeEdit(gbInvoices, "elToCustomer", 10, QStringLiteral("Iki pirkėjo"));
    grid->addWidget(new QLabel(QStringLiteral("Nuo važtaraščio"), gbInvoices), 1, 0);
    grid->addWidget(elFrInvoice, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Iki"), gbInvoices), 1, 2);
    grid->addWidget(elToInvoice, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Nuo pirkėjo"), gbInvoices), 2, 0);
    grid->addWidget(elFrCustomer, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Iki"), gbInvoices), 2, 2);
    grid->addWidget(elToCustomer, 2, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // Comes before the two groups below, which lay out the check boxes held in invcKinds_ and
    // invcStatus_.
    makeIssuedChecks(gbInvoices);
    grid->addWidget(boxGroup(gbInvoices, "gbInvcKind", QStringLiteral("Įtraukti rūšį"), invcKinds_, 1), 3, 0, 1, 2);
    grid->addWidget(boxGroup(gbInvoices, "gbInvcStatus", QStringLiteral("Įtraukti būvį"), invcStatus_, 2), 3, 2, 1, 2);

    auto* dispatch = new QWidget(gbInvoices);
    auto* dispatchRow = new QHBoxLayout(dispatch);
    dispatchRow->setContentsMargins(0, 0, 0, 0);
    dispatchRow->addWidget(new QLabel(QStringLiteral("Pakrovimo/išgabenimo data"), dispatch));
    auto* image = new QLabel(dispatch);
    dispatchRow->addWidget(image);
    // The date control is built on a placeholder label and then takes the label's place in the
    // row, so it ends up between the two captions.
    rzdtDateOfDispatch = new TDemoDate(image);
    dispatchRow->replaceWidget(image, rzdtDateOfDispatch->GetControl());
    rzdtDateOfDispatch->GetControl()->setObjectName(QStringLiteral("rzdtDateOfDispatch"));
    dispatchRow->addWidget(new QLabel(QStringLiteral("ir laikas"), dispatch));
    rzdtTimeOfDispatch = new QTimeEdit(dispatch);
    rzdtTimeOfDispatch->setObjectName(QStringLiteral("rzdtTimeOfDispatch"));
    rzdtTimeOfDispatch->setDisplayFormat(QStringLiteral("HH:mm"));
    dispatchRow->addWidget(rzdtTimeOfDispatch);
    dispatchRow->addStretch(1);
    grid->addWidget(dispatch, 4, 0, 1, 4);

    LookupFromInvoice = frame.addKeptList("LookupFromInvoice");

    tvXML = vx::addXmlTree(frame);

    const vx::TaxFileBox file = vx::addTaxFileBox(this, layout, 20, 1, {}, [this] { sbPathClick(); });
    takeFileBox(file);

    connectIssuedSide();
    // textEdited fires for the user's typing and not for setText, so the handler can rewrite the
    // field without calling itself.
    connect(rzeUniqueId, &QLineEdit::textEdited, this, [this] { rzeUniqueIdChange(true); });
    resize(760, 640);
}

void TiVAZSendForm::setDefaults()
{
    const auto window = vx::taxWindowPeriod(false);
    dtInvcFrDate->setDate(IntDate2DateTime(window[0]));
    dtInvcToDate->setDate(IntDate2DateTime(window[1]));
    setIssuedRanges();
    for (QCheckBox* b : {cbInvcEmbarq, cbInvcForward, cbInvcReturned})
        b->setChecked(true);
}

// ---- Execute's enabling, the window and the identifier ----------------------------------------

bool TiVAZSendForm::idValid() const
{
    // An identifier too short to carry its date and tail names no file.
    const QString text = rzeUniqueId->text();
    // Seven characters are the least that iVazFileName needs to set its underscore.
    return IsTaxFileId(text) && text.size() >= 7;
}

void TiVAZSendForm::cbPrchTaxClick()
{
    QToolButton* run = ExecuteButton();
    if (!run)
        return;
    run->setEnabled(false);
    const auto any = [](const std::vector<QCheckBox*>& aBoxes) {
        return std::any_of(aBoxes.begin(), aBoxes.end(), [](const QCheckBox* b) { return b->isChecked(); });
    };
    // A period of a single day passes, since equal dates are allowed. At least one kind and one
    // status must be ticked, and a run in progress keeps the button off.
    run->setEnabled(!inProgress && any(invcKinds_) && any(invcStatus_)
                    && ivazDateOfEdit(dtInvcToDate) >= ivazDateOfEdit(dtInvcFrDate) && idValid());
}

void TiVAZSendForm::rzcbInvcDateClick()
{
    // Only a reversed period is wrong. Both labels change together, and once the dates are in
    // order they return to the palette's normal text colour.
    const bool wrong = ivazDateOfEdit(dtInvcToDate) < ivazDateOfEdit(dtInvcFrDate);
    const QColor c = wrong ? QColor(Qt::red) : QApplication::palette().windowText().color();
    for (QLabel* l : {lInvcFr_, lInvcTo_})
        vx::setRoleColour(l, QPalette::WindowText, c);
    cbPrchTaxClick();
}

void TiVAZSendForm::DateChanged(TDemoDate* aSender)
{
    if (aSender == dtInvcFrDate || aSender == dtInvcToDate)
        rzcbInvcDateClick();
    // Runs for a change of any date field, yet reads the period's end alone, so another date
    // leaves the identifier's date as it was. The number part is kept.
    UniqueId.Date = iVazDateOf(ivazDateOfEdit(dtInvcToDate));
    rzeUniqueId->setText(UniqueId.joined());
    // Called by hand because setText does not emit textEdited; false tells the handler that the
    // text is already in its final form.
    rzeUniqueIdChange(false);
}

void TiVAZSendForm::rzeUniqueIdChange(bool aTyped)
{
    const QString text = rzeUniqueId->text();
    // A text is wrong if CompanyCodeToId would change it, or if it cannot serve as a file
    // identifier.
    const bool wrong = CompanyCodeToId(text) != text || !idValid();
    vx::setRoleColour(rzeUniqueId, QPalette::Base, wrong ? kDateErrorColor : QApplication::palette().base().color());
    // Such a text is left as typed and the file name is not touched, so the user can correct it;
    // the button is still refreshed, which turns it off.
    if (CompanyCodeToId(text) != text) {
        cbPrchTaxClick();
        return;
    }
    if (aTyped) {
        // Typed text is split and joined again, so the field and UniqueId hold the same identifier
        // afterwards.
        UniqueId = SplitTypedIVazId(text);
        const int at = rzeUniqueId->cursorPosition();
        rzeUniqueId->setText(UniqueId.joined());
        // setText moves the cursor to the end. The old position is restored, limited to the new
        // length, because the rewritten text may be shorter.
        rzeUniqueId->setCursorPosition(std::min<int>(at, int(rzeUniqueId->text().size())));
        // The colour is set a second time, as the rewriting may have changed whether the
        // identifier is valid.
        vx::setRoleColour(rzeUniqueId, QPalette::Base,
                  idValid() ? QApplication::palette().base().color() : kDateErrorColor);
    }
    // A typed name without "iVAZ_" keeps its name.
    const QString path = elPath->text();
    const int at = int(path.indexOf(QLatin1String("iVAZ_")));
    // The folder part before the marker is kept and the rest is built anew from the identifier.
    if (at >= 0)
        elPath->setText(path.left(at) + iVazFileName(UniqueId.joined()));
    cbPrchTaxClick();
}

// ---- The output folder ------------------------------------------------------------------------

void TiVAZSendForm::sbPathClick()
{
    chooseFolder(QStringLiteral("i.VAZ ataskaitos katalogas"));
}

// ---- The run ----------------------------------------------------------------------------------

iVazRequest TiVAZSendForm::Request() const
{
    iVazRequest r;
    r.From = ivazDateOfEdit(dtInvcFrDate);
    r.To = ivazDateOfEdit(dtInvcToDate);
    fillIssued(r);
    r.DispatchDate = rzdtDateOfDispatch->Date();
    r.DispatchTime = rzdtTimeOfDispatch->time();
    return r;
}

void TiVAZSendForm::OKClick()
{
    QToolButton* run = ExecuteButton();
    // The button's state is tested again because it carries the result of the input checks;
    // without this a call that does not come from the button would start a run with invalid input.
    if (inProgress || browsing() || choosingFolder_ || !run || !run->isEnabled())
        return;
    run->setEnabled(false);
    lStatus->setText(QStringLiteral("duomenys keliami į i.VAZ"));
    // Request and path are read before the run, so the export works with the values that stood in
    // the fields when it was started.
    const iVazRequest request = Request();
    const QString path = vx::xmlPathOf(elPath);
    vx::ShowXmlIndex(tvXML, nullptr);
    int count = 0;
    const bool ran = vx::runTaxFile(*this, GroupBox1, lStatus, false, [this] { cbPrchTaxClick(); },
                                    [&](vx::DialogRun& aRun) {
                                        // The count is captured by reference and is read once the
                                        // run has ended; it stays 0 if the export does not get as
                                        // far as returning.
                                        count = runIVaz({Btr(dbINVC), Btr(dbINLN), Btr(dbCUST), Btr(dbMSG)}, request,
                                                        path, aRun.hooks(QStringLiteral("minutėlę...")));
                                    });
    // A run that did not complete leaves no result to show, so neither the file nor a count is
    // reported.
    if (!ran)
        return;
    // With an empty path there is no file to open, and the count alone decides the message below.
    if (!path.isEmpty()) {
        if (!vx::showWrittenXml(*this, GroupBox1, path, tvXML, QStringLiteral("i.VAZ rinkmena")))
            return;
    }
    // The exception is made for its message text and is not thrown: having nothing to export is
    // reported as information.
    if (count == 0)
        ShowInfo(EVexadorException(1097, QString()).message());
    else
        lStatus->setText(iVazDoneText(count, path));
    // Execute was switched off at the start, so its state is worked out afresh from the fields as
    // they are now.
    cbPrchTaxClick();
}
