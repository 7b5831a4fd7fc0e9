/*
 * Common ground of the sales and purchase register dialogs: it builds the page of ranges, fills
 * them from the stored data, lets the user pick their ends from browse lists, and runs the report
 * with an optional e-form file. BuildRegisterPage comes first, then the range and date rows, then
 * FinishRegisterPage, which wires edits that must exist by then. The browses share Active, tmpStr
 * and, for documents, iKeyNo: opening a list sets them and the pick handler reads them to know
 * where the value goes, so only one list may be open at a time.
 */
#include "purchases/Rep_InPc.h"

#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/Globals.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerReportForm.h"
#include "ledger/LedgerRun.h"
#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/MyDlgs.h"
#include "shell/RangeEdits.h"
#include "shell/ReportChoices.h"
#include "shell/ReportRun.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <cstring>
#include <vector>

TReportInvPrchForm::TReportInvPrchForm(QWidget* aOwner, const QString& aName, sb_set_type aUsedBtns)
    : TProdForm(aOwner, aName, aUsedBtns)
{
    // The skeletons are copied into members, and WriteEFormFile puts its set together from those
    // members, so a change to a member reaches the written file.
    const vx::EFormSkeletons& s = vx::eformSkeletons();
    v1FirstPage = s.v1FirstPage;
    v1NextPage = s.v1NextPage;
    v1Bottom = s.v1Bottom;
    v2FirstPage = s.v2FirstPage;
    v2NextPage = s.v2NextPage;
    v2Bottom = s.v2Bottom;
    OpenBtrs({dbCUST});
}

TReportInvPrchForm::~TReportInvPrchForm() = default;

void TReportInvPrchForm::InsertString(const QString& S, QString& U) { vx::InsertString(S, U); }

// Reads whatever customer record lies in the dbCUST buffer, so the caller must have read the right
// one first.
QString TReportInvPrchForm::RegisterCode() const
{
    return vx::customerRegisterCode(*static_cast<const customer_record_type*>(Btr(dbCUST)->Data()));
}

// Gives an empty text for an empty code or an unknown customer. A successful search leaves the
// found customer in the dbCUST buffer, where RegisterCode reads it, so the file's current record
// changes.
QString TReportInvPrchForm::RegisterCodeOf(const QString& aCode)
{
    const code_type code = vx::codeOf(String2Kbl(aCode).constData());
    if (code.isEmpty() || !vx::findEqual(*Btr(dbCUST), keys::CUST::Code, &code, sizeof code))
        return {};
    return RegisterCode();
}

void TReportInvPrchForm::EFormHead(vx::EFormValues& aValues, const QByteArray& aSettings, int32_t aFrom, int32_t aTo)
{
    aValues.CompanyName = Kbl2String(vx::countedTextAt(CompanyInfo, vx::gnrl::CompanyNameAt, vx::gnrl::CompanyNameMax));
    // aSettings is "DEFAULT PURCHASE" or "DEFAULT INVOICE": both keep the own company there.
    static_assert(vx::gnrl::PurchaseCompanyAt == vx::gnrl::InvoiceCompanyAt);
    // A missing own company only brings up message 1087; the run goes on with an empty register
    // code, as RegisterCodeOf returns nothing for an empty code.
    const QString own = vx::settingCode(aSettings, vx::gnrl::PurchaseCompanyAt);
    if (own.isEmpty())
        ShowInfo(vx::numberedErrorMessage(1087, QStringLiteral("Įmonę"), {}, {}, 0));
    QString code = RegisterCodeOf(own);
    // The form takes the code without its country prefix: "LT123456789" becomes "123456789", while
    // a code without "LT" stays as it is.
    if (code.startsWith(QStringLiteral("LT")))
        code.remove(0, 2);
    aValues.RegisterCode = code;
    aValues.FillDate = TodayDate;
    aValues.PeriodFrom = aFrom;
    aValues.PeriodTo = aTo;
}

void TReportInvPrchForm::WriteEFormFile(const vx::EFormValues& aValues, const vx::EFormRegister& aRegister)
{
    const vx::EFormSkeletons skeletons{v1FirstPage, v1NextPage, v1Bottom, v2FirstPage, v2NextPage, v2Bottom};
    // The path goes as typed in eToFile; the ".ffdata" shown beside it is not part of that text.
    vx::writeEFormFile(eToFile->text(), aValues, aRegister, skeletons, GetUserNameStr(), TodayDate);
}

QWidget* TReportInvPrchForm::MakeEFormFileRow(QWidget* aParent, const vx::EFormRegister& aRegister)
{
    auto* row = new QWidget(aParent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Perduoti į failą"), row);
    eToFile = new QLineEdit(CompanyFolder + aRegister.DefaultName, row);
    eToFile->setObjectName(QStringLiteral("eToFile"));
    sToFile = new QLineEdit(QStringLiteral(".ffdata"), row);
    sToFile->setObjectName(QStringLiteral("sToFile"));
    sToFile->setReadOnly(true);
    sToFile->setFocusPolicy(Qt::NoFocus);
    sToFile->setMaximumWidth(sToFile->fontMetrics().horizontalAdvance(sToFile->text()) * 2);
    label->setBuddy(eToFile);
    layout->addWidget(label);
    layout->addWidget(eToFile, 1);
    layout->addWidget(sToFile);
    return row;
}

// ---- the registers' page ----------------------------------------------------------------

QGridLayout* TReportInvPrchForm::BuildRegisterPage(TVexaBtrieve& aDocuments, const QString& aDocumentsName)
{
    // Both files are checked before any widget is built, so an empty one ends the creation with
    // error 1020 instead of leaving a page whose ranges have no ends to offer.
    if (aDocuments.RecordCount() == 0)
        throw EVexadorException(1020, aDocumentsName);
    if (Btr(dbCUST)->RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("Kliento"));
    frame_ = vx::buildToolFrame(*this);
    GroupBox1 = frame_.Box;
    page_ = frame_.Page;
    return vx::toolPageGrid(frame_);
}

std::pair<TLookupEdit*, TLookupEdit*> TReportInvPrchForm::AddRangeRow(QGridLayout* aGrid, int& aLine,
                                                                      const QString& aCaption, const char* aFrom,
                                                                      const char* aTo, int aLength)
{
    const auto edits = vx::addRangeEdits(aGrid, page_, aCaption, aFrom, aTo, aLength);
    // addRangeEdits is not told a line, so the next free one is taken from the grid afterwards.
    // AddDateRow and FinishRegisterPage place their rows at aLine and would overlap this one if it
    // were stale.
    aLine = aGrid->rowCount();
    return edits;
}

void TReportInvPrchForm::AddDateRow(QGridLayout* aGrid, int& aLine)
{
    const vx::DateRow row = vx::addDateRow(page_, aGrid, aLine++, vx::dateListButton);
    dtFrDate = row.From;
    dtToDate = row.To;
    sbFrDate = row.FromButton;
    sbToDate = row.ToButton;
    for (TDemoDate* date : {dtFrDate, dtToDate})
        date->setOnChange([this](QObject*) { dtDateChange(); });
}

void TReportInvPrchForm::FinishRegisterPage(QGridLayout* aGrid, int& aLine, const vx::EFormRegister& aRegister,
                                            TVexaBtrieve& aDocuments)
{
    aGrid->addWidget(MakeEFormFileRow(page_, aRegister), aLine++, 0, 1, 4);
    aGrid->setColumnStretch(1, 1);
    aGrid->setColumnStretch(3, 1);

    // OpenDocumentList and StartPropertyList start their browses under these same names, so the
    // names must be changed together.
    LookupFromInvoice = frame_.addKeptList("LookupFromInvoice");
    LookupFromCustomer = frame_.addKeptList("LookupFromCustomer");

    // The customer edits search the documents as well, not the customer file: a party is picked
    // from a document that carries it. The edit is captured by value because the loop variable is
    // gone when the search is clicked.
    for (TLookupEdit* e : {elFrInvoice, elToInvoice, elfrCustomer, elToCustomer}) {
        e->fBtr = &aDocuments;
        vx::onSearch(e, [this, e] { sbInvoiceClick(e); });
    }
    connect(sbFrDate, &QToolButton::clicked, this, [this] { sbInvoiceClick(sbFrDate); });
    connect(sbToDate, &QToolButton::clicked, this, [this] { sbInvoiceClick(sbToDate); });
    for (TLookupEdit* e : {elFrPty, elToPty}) {
        e->fBtr = Btr(dbCUST);
        vx::onSearch(e, [this, e] { sbPropertyClick(e); });
    }
    BindProductEditsOverPage({elFrStore, elToStore}, 3, page_);
}

void TReportInvPrchForm::SetRegisterButtons(const std::function<void(bool aEForm)>& aRun)
{
    // aRun is captured by value here and below, since the clicks come after this call has
    // returned. rgSort must already exist.
    vx::setReportButtons(*this, [aRun] { aRun(false); });
    if (QToolButton* eform = EFormButton()) {
        eform->setToolTip(QStringLiteral("Abby Form Filler"));
        // Drops the button's earlier connections to this form; otherwise a click could run the
        // plain report besides the e-form one.
        eform->disconnect(this);
        connect(eform, &QToolButton::clicked, this, [aRun] { aRun(true); });
    }
    connect(rgSort, &QButtonGroup::idClicked, this, [this] { rgSortClick(); });
    ldMode = ldLOOKUP;
}

QToolButton* TReportInvPrchForm::PreviewButton() const { return Button(bbiPRINT); }
QToolButton* TReportInvPrchForm::EFormButton() const { return Button(bbiABBY); }

// The guard both list openers test first. A second browse would overwrite Active while the first
// one still needs it for its pick.
bool TReportInvPrchForm::browsing() const
{
    return ProductLookupOpen() || LookupFromInvoice->browsing() || LookupFromCustomer->browsing();
}

// Offers the full extent of the stored data, first and last value on each key, and remembers it so
// that AddChoices can set the user's ranges against it. The store ends are only kept here;
// setStoreRange puts them into the edits.
void TReportInvPrchForm::SetRangeDefaults(TVexaBtrieve& aDocuments, const DefaultKeys& aKeys)
{
    elfrCustomer->setText(vx::keyEndText(aDocuments, aKeys.Party, aKeys.PartyItem, false));
    elToCustomer->setText(vx::keyEndText(aDocuments, aKeys.Party, aKeys.PartyItem, true));
    elFrInvoice->setText(vx::keyEndText(aDocuments, aKeys.Number, 1, false));
    elToInvoice->setText(vx::keyEndText(aDocuments, aKeys.Number, 1, true));
    // Moves to the first or last record on the date key and copies the date out of the record
    // buffer at DateAt. When there is no such record, today stands in, so both dates get a value.
    const auto endDate = [&](bool aLast) {
        aDocuments.SetKeyNumber(aKeys.Date);
        if (!(aLast ? aDocuments.LastRecord() : aDocuments.FirstRecord()))
            return TodayDate;
        int32_t date = 0;
        std::memcpy(&date, static_cast<const char*>(aDocuments.Data()) + aKeys.DateAt, sizeof date);
        return date;
    };
    dtFrDate->setDate(IntDate2DateTime(endDate(false)));
    dtToDate->setDate(IntDate2DateTime(endDate(true)));
    TVexaBtrieve& cards = *Btr(dbPDHD);
    firstStore_ = vx::keyEndText(cards, keys::PDHD::StoreProdCodeCtrlAcct, 3, false);
    lastStore_ = vx::keyEndText(cards, keys::PDHD::StoreProdCodeCtrlAcct, 3, true);
    TVexaBtrieve& customers = *Btr(dbCUST);
    elFrPty->setText(vx::keyEndText(customers, keys::CUST::Proprty, 4, false));
    elToPty->setText(vx::keyEndText(customers, keys::CUST::Proprty, 4, true));
    // Read back from the edits rather than from the keys, so a text that an edit alters when set
    // does not look like the user's change. AddChoices relies on the order: numbers at 0 and 1,
    // parties at 2 and 3, attributes at 4 and 5.
    offeredRanges_ = {elFrInvoice->text(),  elToInvoice->text(), elfrCustomer->text(),
                      elToCustomer->text(), elFrPty->text(),     elToPty->text()};
}

void TReportInvPrchForm::AddChoices(vx::ReportChoices& aChoices) const
{
    aChoices.range(QStringLiteral("numeriai"), elFrInvoice->text(), elToInvoice->text(), offeredRanges_[0],
                   offeredRanges_[1]);
    aChoices.range(QStringLiteral("sandėliai"), elFrStore->text(), elToStore->text(), firstStore_, lastStore_);
    aChoices.range(QStringLiteral("klientai"), elfrCustomer->text(), elToCustomer->text(), offeredRanges_[2],
                   offeredRanges_[3]);
    aChoices.range(QStringLiteral("požymiai"), elFrPty->text(), elToPty->text(), offeredRanges_[4], offeredRanges_[5]);
    AddStatusChoices(aChoices);
}

// To be called once the boxes have their initial state, because that state is what
// AddStatusChoices later compares with. The order given is the order of the captions in the text.
void TReportInvPrchForm::KeepOfferedStatus(std::initializer_list<QCheckBox*> aBoxes)
{
    offeredStatus_.clear();
    for (QCheckBox* box : aBoxes)
        offeredStatus_.emplace_back(box, box->isChecked());
}

void TReportInvPrchForm::AddStatusChoices(vx::ReportChoices& aChoices) const
{
    bool changed = false;
    QStringList checked;
    for (const auto& [box, offered] : offeredStatus_) {
        changed = changed || box->isChecked() != offered;
        if (box->isChecked())
            checked << box->text();
    }
    // One changed box lists the whole group as it now stands. With three boxes offered checked and
    // one cleared, the text is the group's title and the two remaining captions; with all three
    // cleared it is the title alone.
    if (changed)
        aChoices.word((QStringList{gbStatus->title()} + checked).join(u' '));
}

void TReportInvPrchForm::setStoreRange(bool aByLines)
{
    // Going back to whole documents restores the full store range, so a range narrowed earlier
    // does not linger in the disabled edits. Switching to lines keeps the texts. SetRangeDefaults
    // must have filled the two ends before.
    if (!aByLines) {
        elFrStore->setText(firstStore_);
        elToStore->setText(lastStore_);
    }
    for (TLookupEdit* e : {elFrStore, elToStore}) {
        e->setEnabled(aByLines);
        e->RightButton()->setEnabled(aByLines);
    }
}

void TReportInvPrchForm::colourDates(bool aEFormAllowed)
{
    const QColor normal = QApplication::palette().base().color();
    // Both colours are reset first, so the error mark goes away once the dates are put right.
    dtFrDate->setColor(normal);
    dtToDate->setColor(normal);
    // Equal dates are a valid period of one day; only an end before the start blocks the buttons.
    const bool wrong = dtToDate->Date() < dtFrDate->Date();
    if (wrong)
        dtFrDate->setColor(kDateErrorColor);
    if (QToolButton* preview = PreviewButton())
        preview->setEnabled(!wrong);
    if (QToolButton* eform = EFormButton())
        eform->setEnabled(!wrong && aEFormAllowed);
}

// ---- the registers' lists ---------------------------------------------------------------

TReportInvPrchForm::DocumentListFrom TReportInvPrchForm::documentListFrom(const QWidget* aSender) const
{
    if (aSender == sbFrDate || aSender == sbToDate)
        return DocumentListFrom::Date;
    if (aSender == elFrInvoice || aSender == elToInvoice)
        return DocumentListFrom::Number;
    // Any sender that is neither a date button nor a number edit counts as a party edit, so a new
    // kind of sender needs its own test above.
    return DocumentListFrom::Party;
}

void TReportInvPrchForm::OpenDocumentList(QWidget* aSender, TVexaBtrieve& aDocuments, db_type aDb,
                                          TKeyNumber aDateKey, void* aHeader, std::size_t aDateAt,
                                          vx::RecordSearchColumns aColumns, std::function<void(int32_t)> aPicked)
{
    // Kept for documentPicked, which runs later and has no other way to tell which control asked.
    Active = aSender;
    int32_t start = 0;
    QString text;
    if (documentListFrom(aSender) == DocumentListFrom::Date) {
        // The date in the edit is written into the caller's blank header to build a search key
        // from it, so aHeader must be large enough for the whole record and its contents are
        // overwritten.
        const int32_t date = DateTime2IntDate((aSender == sbFrDate ? dtFrDate : dtToDate)->Date());
        std::memcpy(static_cast<char*>(aHeader) + aDateAt, &date, sizeof date);
        TKeyBuff key{};
        Record2Key(aDb, aHeader, aDateKey, key);
        aDocuments.SearchRecord(aDateKey, key, start, aHeader);
        // If the search fails, the list gets neither a starting position nor a starting text.
        if (!aDocuments.IsamOK)
            start = 0;
    } else {
        text = static_cast<TLookupEdit*>(aSender)->text();
    }
    tmpStr = text;
    vx::PickRequest r;
    r.File = &aDocuments;
    // iKeyNo has to be set before this call; it orders the list and is used again to read the
    // picked record.
    r.Key = TKeyNumber(uint8_t(iKeyNo));
    r.Start = text;
    r.StartAt = start;
    r.Columns = std::move(aColumns);
    r.PickedAt = [picked = std::move(aPicked)](int32_t aPosition, TKeyNumber) { picked(aPosition); };
    documentList_.Start(frame_.overPage(), "LookupFromInvoice", r);
}

vx::RecordSearchColumns TReportInvPrchForm::listColumns(const std::vector<ListColumn>& aColumns,
                                                        std::function<void(const void*, TLookupItem&)> aRow,
                                                        int aShareOf)
{
    int sum = 0;
    for (const ListColumn& c : aColumns)
        sum += c.Width;
    vx::RecordSearchColumns out;
    for (const ListColumn& c : aColumns) {
        out.Captions << c.Caption;
        // With a positive aShareOf the widths are shares of it: 10, 20 and 30 in 600 give 100, 200
        // and 300. Multiplying first keeps the proportion; the division drops remainders, so three
        // equal columns in 100 get 33 each. Otherwise the widths are taken as given.
        out.Widths << (aShareOf > 0 ? aShareOf * c.Width / sum : c.Width);
    }
    out.Row = std::move(aRow);
    return out;
}

void TReportInvPrchForm::OpenRegisterDocuments(QWidget* aSender, db_type aDb, TKeyNumber aDateKey,
                                               std::size_t aHeaderSize, std::size_t aDateAt,
                                               const std::array<DocumentOrder, 3>& aOrders,
                                               vx::RecordSearchColumns aColumns)
{
    if (browsing())
        return;
    const DocumentListFrom from = documentListFrom(aSender);
    // Indexed by the DocumentListFrom value, so the three orders must stand in the order of that
    // enumeration.
    const DocumentOrder order = aOrders[std::size_t(from)];
    iKeyNo = order.Key;
    // Date, number, party, content: the number's and the party's column moves before the date.
    const int first = from == DocumentListFrom::Number ? 1 : from == DocumentListFrom::Party ? 2 : 0;
    // Opened from a number edit the columns run number, date, party, content; from a party edit
    // party, date, number, content. Captions and widths must move alike. aColumns.Row is not
    // touched, so it has to fill its cells in the moved order itself.
    aColumns.Captions.move(first, 0);
    aColumns.Widths.move(first, 0);
    TVexaBtrieve& documents = *Btr(aDb);
    // This header serves only to find the starting place and is gone when this method returns, so
    // the pick handler makes its own.
    std::vector<char> start(aHeaderSize, 0);
    OpenDocumentList(aSender, documents, aDb, aDateKey, start.data(), aDateAt, std::move(aColumns),
                     [this, &documents, aHeaderSize, aDateAt, order](int32_t aPosition) {
                         std::vector<char> header(aHeaderSize, 0);
                         documentPicked(documents, aPosition, header.data(), aDateAt, order.Item);
                     });
}

QString TReportInvPrchForm::choicesText() const
{
    vx::ReportChoices choices;
    AddChoices(choices);
    return choices.text();
}

void TReportInvPrchForm::RunRegister(bool aEForm, const QByteArray& aSettings, int32_t aFrom, int32_t aTo,
                                     uint16_t aReportNo, const QString& aCaption, const vx::EFormRegister& aRegister,
                                     const std::function<int(TReportGrids&, const vx::RunHooks&, vx::EFormValues*)>& aBuild)
{
    vx::EFormValues values;
    // The head is filled before the run because aBuild receives the same values to add its rows
    // to; without an e-form it receives null.
    if (aEForm)
        EFormHead(values, aSettings, aFrom, aTo);
    const bool shown = vx::runDialogReport(
        *this,
        {.ReportNo = aReportNo, .Caption = aCaption, .Options = GroupBox1, .Buttons = {PreviewButton(), EFormButton()}},
        [&, choices = choicesText()](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
            aGrids.Choices = choices;
            return aBuild(aGrids, aHooks, aEForm ? &values : nullptr);
        });
    // The file follows the report on the screen, and only with rows to give.
    if (aEForm && shown && !values.Rows.isEmpty())
        WriteEFormFile(values, aRegister);
}

void TReportInvPrchForm::LookupFromInvoiceDblClick() { documentList_.DblClick(); }

void TReportInvPrchForm::LookupFromInvoiceCancelClick() { documentList_.End(); }

void TReportInvPrchForm::documentPicked(TVexaBtrieve& aDocuments, int32_t aPosition, void* aHeader,
                                        std::size_t aDateAt, uint8_t aItem)
{
    // Position 0 stands for no pick, and the control keeps its value.
    if (aPosition == 0)
        return;
    TKeyBuff key{};
    int32_t ref = aPosition;
    // Reads the picked document by its position into aHeader; if that fails nothing is changed.
    aDocuments.xGetRecord(TKeyNumber(uint8_t(iKeyNo)), key, ref, aHeader);
    if (!aDocuments.IsamOK)
        return;
    if (Active == sbFrDate || Active == sbToDate) {
        int32_t date = 0;
        std::memcpy(&date, static_cast<const char*>(aHeader) + aDateAt, sizeof date);
        (Active == sbFrDate ? dtFrDate : dtToDate)->setDate(IntDate2DateTime(date));
        // Called here so that the checks tied to a date change follow a picked date too.
        dtDateChange();
    } else if (auto* edit = qobject_cast<TLookupEdit*>(Active.data())) {
        // aItem comes from the order the list was opened with, so the same code fills a number
        // edit or a party edit.
        Data2String(aDocuments, aHeader, aItem, tmpStr);
        edit->setText(tmpStr.trimmed());
    }
}

// Lists customers by attribute, starting at the text in the edit. The key is fixed, so iKeyNo
// plays no part, unlike in the document list.
void TReportInvPrchForm::StartPropertyList(TLookupEdit* aSender, vx::RecordSearchColumns aColumns)
{
    if (browsing())
        return;
    Active = aSender;
    tmpStr = aSender->text();
    vx::PickRequest r;
    r.File = Btr(dbCUST);
    r.Key = keys::CUST::Proprty;
    r.Start = tmpStr;
    r.Columns = std::move(aColumns);
    r.PickedAt = [this](int32_t aPosition, TKeyNumber) { propertyPicked(aPosition); };
    propertyList_.Start(frame_.overPage(), "LookupFromCustomer", r);
}

void TReportInvPrchForm::propertyRow(TLookupItem& aItem, bool aTrimmed)
{
    // Works on the customer in the file's buffer, so it must be called while the row's record is
    // there. Item 4, the attribute, becomes the caption because the list is ordered by it.
    TVexaBtrieve& customers = *Btr(dbCUST);
    QString texts[3];
    const uint8_t items[3] = {4, 1, 2};
    for (int i = 0; i < 3; ++i) {
        Data2String(customers, customers.Data(), items[i], texts[i]);
        if (aTrimmed)
            texts[i] = texts[i].trimmed();
    }
    aItem.Caption = texts[0];
    aItem.SubItems = {texts[1], texts[2]};
}

void TReportInvPrchForm::LookupFromCustomerDblClick() { propertyList_.DblClick(); }

void TReportInvPrchForm::LookupFromCustomerCancelClick() { propertyList_.End(); }

void TReportInvPrchForm::propertyPicked(int32_t aPosition)
{
    if (aPosition == 0)
        return;
    TVexaBtrieve& customers = *Btr(dbCUST);
    TKeyBuff key{};
    int32_t ref = aPosition;
    // The record is read into the file's own buffer, which makes the picked customer the current
    // one of dbCUST.
    customers.xGetRecord(keys::CUST::Proprty, key, ref, customers.Data());
    if (!customers.IsamOK)
        return;
    Data2String(customers, customers.Data(), 4, tmpStr);
    // The edit gets the trimmed attribute while tmpStr keeps it as read; if Active is not a
    // TLookupEdit, nothing is written.
    if (auto* edit = qobject_cast<TLookupEdit*>(Active.data()))
        edit->setText(tmpStr.trimmed());
}
