/*
 * Runs the dialog that writes a company's sales or purchase documents to a transfer set, or reads
 * a set back into the company's books. The constructor opens the company tables, builds the
 * controls and fills the selection bounds. From then on, changes of folder or prefix refresh the
 * list of set tables, and for an import a click on a row opens that set and loads its bounds. The
 * bounds can be typed or picked from a document list, which browses the company's tables for an
 * export and the opened set for an import. Execute goes through F10Click to runTransfer, which
 * hands the selection to exportDocuments or importDocuments. Most handlers depend on fMode, kind_,
 * setOpen_ and inProgress, and Execute stays disabled for an import until a complete set is open.
 */
#include "maintenance/DocumentTransferForm.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Globals.h"
#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Vexa_DB.h"
#include "maintenance/CleanUpRanges.h"
#include "maintenance/OverwriteChoice.h"
#include "platform/files/FolderText.h"
#include "purchases/DocBrowserRows.h"
#include "shell/Comps.h"
#include "shell/ExceptionReport.h"
#include "shell/FileList.h"
#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/MyDlgs.h"
#include "shell/Run.h"
#include "shell/ToolFrame.h"
#include "shell/mmDropDownPanel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>

namespace vx {
namespace transfer_form {

// Five characters and the three letters of an ending make a table name of at most eight: "merge"
// and "IHD.DB" give "mergeIHD.DB".
constexpr int kPrefixLength = 5;
// The two lengths equal the sizes of the sort forms that a selection compares, 20 bytes for a
// number and 10 for a partner code.
constexpr int kNumberLength = 20;
constexpr int kPartnerLength = 10;
// The document lists' column widths are parts of the dialog's width in 440ths.
constexpr int kWidthBase = 440;
constexpr int kDateWeight = 65, kNumberWeight = 110, kPartnerWeight = 80, kContentWeight = 200;

// The pointer carries no type, so aKind must be the kind of the table the record came from; the
// other kind would read Date through the wrong layout.
int32_t transferHeaderDate(TransferKind aKind, const void* aHeader)
{
    return aKind == TransferKind::Purchase ? static_cast<const purchase_header_record_type*>(aHeader)->Date
                                           : static_cast<const invoice_header_record_type*>(aHeader)->Date;
}

// The data item of the partner code in a header of the kind.
std::uint8_t partnerItem(TransferKind aKind) { return aKind == TransferKind::Purchase ? 6 : 5; }

QDate todayDate() { return IntDate2DateTime(TodayIntDate()); }

}  // namespace transfer_form

namespace tfm = transfer_form;

// The match is exact and case-sensitive, and any other argument raises instead of falling back to
// a mode.
import_export_mode_type importExportMode(const QString& aArgument)
{
    if (aArgument == QLatin1String("mIMPORT"))
        return mIMPORT;
    if (aArgument == QLatin1String("mEXPORT"))
        return mEXPORT;
    if (aArgument == QLatin1String("mINV2PRCH"))
        return mINV2PRCH;
    throw AssertionFailure(QStringLiteral("Nežinomas perdavimo režimas: ") + aArgument);
}

// kind_ is the kind of the set, while spec_.Purchases tells which books the company side uses.
// They differ in one mode: a purchases dialog in mINV2PRCH reads a sales set, so kind_ is Sales
// although the documents go to the purchase tables. In an export they agree, and the code that
// reads company headers by kind_ relies on that.
TDocumentTransferForm::TDocumentTransferForm(QWidget* aOwner, const DocumentTransferSpec& aSpec,
                                             import_export_mode_type aMode)
    : TPookupForm(aOwner, aSpec.Name, {bbiPREV, bbiCOPY, bbiSAVE, bbiCANCEL}), spec_(aSpec), fMode(aMode),
      kind_(aSpec.Purchases && aMode != mINV2PRCH ? TransferKind::Purchase : TransferKind::Sales)
{
    // Turning sales invoices into purchases needs purchase tables on the company side, so only a
    // purchases dialog may have this mode.
    if (!aSpec.Purchases && aMode == mINV2PRCH)
        throw AssertionFailure(QStringLiteral("Sąskaitų dialogas neturi režimo mINV2PRCH"));
    // Must come before every Btr() call below, in setCompanyBounds and in companyFiles, since all
    // of them take these tables as open.
    OpenBtrs(aSpec.Purchases ? db_set_type{dbPDHD, dbPCHD, dbPCLN} : db_set_type{dbPDHD, dbINVC, dbINLN});
    // An export offers the company's whole range: without a document there is none.
    if (fMode == mEXPORT && Btr(aSpec.Purchases ? dbPCHD : dbINVC)->RecordCount() == 0)
        throw EVexadorNotice(1020, aSpec.DocumentsWord);

    setWindowTitle(fMode == mIMPORT   ? aSpec.ImportCaption
                   : fMode == mEXPORT ? aSpec.ExportCaption
                                      : aSpec.FromSalesCaption);
    buildControls();

    // Enabled for an export from the start; for an import the ePathChange call further down
    // disables it again until a set is picked.
    if (QToolButton* run = ExecuteButton()) {
        run->setEnabled(true);
        run->setToolTip(QStringLiteral("Vykdyti"));
    }
    for (TsbName b : {bbiSAVE, bbiCANCEL, bbiPREV})
        if (QToolButton* button = Button(b))
            button->setEnabled(false);

    // Path and prefix are set before their textChanged signals are connected, so the tables are
    // listed once, by the direct ePathChange call, and not once for each field.
    elPath->setText(withTrailingSeparator(ProgramRoot));
    eFile->setText(QStringLiteral("merge"));
    const QStringList endings = transferEndings(kind_);
    eHdName->setText(endings[tpHeader]);
    eLnName->setText(endings[tpLine]);
    eProdName->setText(endings[tpCard]);
    rbOverwrite->setChecked(true);
    if (fMode == mEXPORT) {
        lFile->setText(QStringLiteral("Perduoti į failą"));
        // The export starts with the whole range of the company's documents, so running it with
        // untouched bounds is meant to take them all.
        setCompanyBounds();
    } else {
        lFile->setText(QStringLiteral("Įkelti įš failo"));
        gbOverwrite->hide();
        clearBounds();
        // Made for the two import modes only. Code that dereferences set_ must therefore first
        // rule out mEXPORT, as lvFilesClick, boundHeaders and runTransfer do.
        set_ = std::make_unique<DocumentTransferFiles>(kind_);
    }
    connect(elPath, &QLineEdit::textChanged, this, [this] { ePathChange(); });
    connect(eFile, &QLineEdit::textChanged, this, [this] { ePathChange(); });
    ePathChange();
    Active = nullptr;
    inProgress = false;
    ldMode = ldLOOKUP;
    ControlsBuilt();
    resize(560, 520);
    PostAfterCreate();
}

TDocumentTransferForm::~TDocumentTransferForm() = default;

// Fills the page's grid from top to bottom; line is the next free grid row, and each block has to
// advance it by the rows it used or the next block lands on top of it.
void TDocumentTransferForm::buildControls()
{
    const vx::ToolFrame frame = vx::buildToolFrame(*this);
    GroupBox1 = frame.Box;
    page_ = frame.Page;
    QGridLayout* grid = vx::toolPageGrid(frame);
    int line = 0;

    lFile = new QLabel(page_);
    lFile->setObjectName(QStringLiteral("lFile"));
    grid->addWidget(lFile, line++, 0, 1, 4);
    elPath = new TLookupEdit(page_);
    elPath->setObjectName(QStringLiteral("elPath"));
    elPath->setToolTip(spec_.PathHint);
    elPath->setPlaceholderText(spec_.PathHint);
    elPath->LeftButton()->setVisible(false);
    connect(elPath->RightButton(), &QAction::triggered, this, [this] { sbPathClick(); });
    grid->addWidget(elPath, line++, 0, 1, 4);

    // The prefix and the set's fixed names, each with its label below.
    auto* names = new QGridLayout;
    eFile = new QLineEdit(page_);
    eFile->setObjectName(QStringLiteral("eFile"));
    eFile->setMaxLength(tfm::kPrefixLength);
    eFile->setToolTip(QStringLiteral("Duomenų failo pavadinimo pradžia"));
    names->addWidget(eFile, 0, 0);
    // Holds the addresses of the member pointers so that the loop can assign them. The order is
    // header, line, card, which spec_.NameFields and the labels must follow too.
    QLineEdit** fixed[3] = {&eHdName, &eLnName, &eProdName};
    const QString labels[3] = {QStringLiteral("(Sąskaitas)"), QStringLiteral("(Eilutes)"),
                               QStringLiteral("(Prekių kodus)")};
    const QString hints[3] = {QStringLiteral("Sąskaitų failas"), QStringLiteral("Sąskaitų eilučių failas"),
                              QStringLiteral("Prekių kodų failas")};
    for (int i = 0; i < 3; ++i) {
        auto* e = new QLineEdit(page_);
        e->setObjectName(QLatin1String(spec_.NameFields[i]));
        e->setReadOnly(true);
        e->setEnabled(false);
        e->setToolTip(hints[i]);
        names->addWidget(e, 0, i + 1);
        names->addWidget(new QLabel(labels[i], page_), 1, i + 1);
        *fixed[i] = e;
    }
    grid->addLayout(names, line++, 0, 1, 4);

    lvFiles = vx::makeFileList(page_, vx::FileSizeUnit::Kilobytes);
    const int widths[3] = {280, 72, 53};
    for (int c = 0; c < 3; ++c)
        lvFiles->header()->resizeSection(c, widths[c]);
    connect(lvFiles, &QTreeWidget::itemClicked, this, [this] { lvFilesClick(); });
    grid->addWidget(lvFiles, line++, 0, 1, 4);

    const vx::OverwriteChoice overwrite = vx::makeOverwriteChoice(page_);
    gbOverwrite = overwrite.Box;
    rbOverwrite = overwrite.Overwrite;
    rbPadd = overwrite.Append;
    imOK = overwrite.Written;
    grid->addLayout(overwrite.Row, line++, 0, 1, 4);

    // Adds one "from - to" row and advances line itself, as it captures it by reference. The edits
    // come back through the reference parameters; the label pointers are optional and are given
    // only for the partner row.
    const auto range = [&](const QString& aFrom, const QString& aFromHint, const QString& aToHint, const char* aFromName,
                           const char* aToName, int aLength, TLookupEdit*& aFromEdit, TLookupEdit*& aToEdit,
                           QLabel** aFromLabel = nullptr, QLabel** aToLabel = nullptr) {
        aFromEdit = upperRangeEdit(page_, aFromName, 0, aLength);
        aToEdit = upperRangeEdit(page_, aToName, 0, aLength);
        aFromEdit->setToolTip(aFromHint);
        aToEdit->setToolTip(aToHint);
        auto* from = new QLabel(aFrom, page_);
        auto* to = new QLabel(QStringLiteral("Iki"), page_);
        grid->addWidget(from, line, 0);
        grid->addWidget(aFromEdit, line, 1);
        grid->addWidget(to, line, 2);
        grid->addWidget(aToEdit, line, 3);
        ++line;
        // e is captured by value: sbInvoiceClick compares its sender with the member pointers to
        // learn which bound is being picked, so each edit has to pass itself.
        for (TLookupEdit* e : {aFromEdit, aToEdit})
            onSearch(e, [this, e] { sbInvoiceClick(e); });
        if (aFromLabel)
            *aFromLabel = from;
        if (aToLabel)
            *aToLabel = to;
    };
    range(QStringLiteral("Nuo sąskaitos"), QStringLiteral("Nuo sąskaitos"), QStringLiteral("Iki sąskaitos"),
          "elFrInvoice", "elToInvoice", tfm::kNumberLength, elFrInvoice, elToInvoice);

    // The dates in place of their images, each with the button of its document list.
    const vx::DateRow dates = vx::addDateRow(page_, grid, line++, [](QWidget* aBox, const char* aName) -> QToolButton* {
        auto* button = new TLookupButton(aBox);
        button->setObjectName(QLatin1String(aName));
        button->setText(QStringLiteral("..."));
        button->setToolTip(QStringLiteral("Paieška, taip pat {F5}, taip pat ieškomo pradžia + {F5}"));
        return button;
    });
    dtFrDate = dates.From;
    dtToDate = dates.To;
    // The maker above made lookup buttons.
    sbFrDate = static_cast<TLookupButton*>(dates.FromButton);
    sbToDate = static_cast<TLookupButton*>(dates.ToButton);
    // Ties each button to the date field it serves, as it stands beside the field and is not part
    // of it.
    sbFrDate->setFocusControl(dtFrDate->GetControl());
    sbToDate->setFocusControl(dtToDate->GetControl());
    for (TLookupButton* button : {sbFrDate, sbToDate})
        connect(button, &QToolButton::clicked, this, [this, button] { sbInvoiceClick(button); });

    range(QStringLiteral("Nuo ") + spec_.PartnerWord, QStringLiteral("Nuo ") + spec_.PartnerWord,
          QStringLiteral("Iki ") + spec_.PartnerWord, "elFrCustomer", "elToCustomer", tfm::kPartnerLength, elFrCustomer,
          elToCustomer, &lFrCustomer, &lToCustomer);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // sbInvoiceClick passes this same name to picker_.Start, so the two have to be changed
    // together.
    LookupFromInvoice = frame.addKeptList("LookupFromInvoice");
}

// Reads each pair of bounds from the two ends of a key: partner and number as texts, the date from
// the first and last header in date order. Without a header the date falls back to today.
void TDocumentTransferForm::setCompanyBounds()
{
    TVexaBtrieve& headers = *Btr(spec_.Purchases ? dbPCHD : dbINVC);
    elFrCustomer->setText(keyEndText(headers, transferPartnerKey(kind_), tfm::partnerItem(kind_), false));
    elToCustomer->setText(keyEndText(headers, transferPartnerKey(kind_), tfm::partnerItem(kind_), true));
    elFrInvoice->setText(keyEndText(headers, TKeyNumber(1), 1, false));
    elToInvoice->setText(keyEndText(headers, TKeyNumber(1), 1, true));
    // FirstRecord and LastRecord are given no key, so the date key has to be chosen before the
    // loop; under another key they would give the dates of the first and last partner or number.
    headers.SetKeyNumber(transferDateKey(kind_));
    for (const bool last : {false, true}) {
        const bool found = last ? headers.LastRecord() : headers.FirstRecord();
        const int32_t date = found ? tfm::transferHeaderDate(kind_, headers.Data()) : TodayIntDate();
        (last ? dtToDate : dtFrDate)->setDate(IntDate2DateTime(date));
    }
}

// The cleared fields are no "everything" range, because an empty upper bound admits only empty
// values. They are shown while an import has no set to run.
void TDocumentTransferForm::clearBounds()
{
    for (TLookupEdit* e : {elFrInvoice, elToInvoice, elFrCustomer, elToCustomer})
        e->clear();
    dtFrDate->setDate(tfm::todayDate());
    dtToDate->setDate(tfm::todayDate());
}

void TDocumentTransferForm::showBounds(const TransferBounds& aBounds)
{
    elFrCustomer->setText(aBounds.PartnerFrom);
    elToCustomer->setText(aBounds.PartnerTo);
    elFrInvoice->setText(aBounds.NumberFrom);
    elToInvoice->setText(aBounds.NumberTo);
    dtFrDate->setDate(IntDate2DateTime(aBounds.DateFrom));
    dtToDate->setDate(IntDate2DateTime(aBounds.DateTo));
}

// Lists the tables that match the typed folder and prefix and brings the rest of the dialog in
// line with them. It runs on each change of either field and again after a run that wrote
// documents.
void TDocumentTransferForm::ePathChange()
{
    lvFiles->clear();
    try {
        for (const TransferFileRow& r : listTransferFiles(elPath->text(), eFile->text(), kind_)) {
            auto* item = new QTreeWidgetItem(lvFiles);
            item->setText(0, r.Path);
            item->setText(1, r.Date);
            item->setText(2, QString::number(r.SizeKb));
        }
    } catch (const std::exception& e) {
        // Shown here because the method is called from Qt signals, through which an exception must
        // not pass. The list stays empty, and the code below treats that as no tables found.
        ShowException(e);
    }
    // The choice between overwriting and appending has a meaning only when matching tables exist.
    // Resetting it when it is not offered keeps an append chosen for one folder from carrying over
    // to the next.
    const bool offer = fMode == mEXPORT && lvFiles->topLevelItemCount() > 0;
    gbOverwrite->setVisible(offer);
    if (!offer)
        rbOverwrite->setChecked(true);
    if (fMode != mEXPORT) {
        // The bounds and the right to run belonged to the row clicked earlier, so a changed path
        // or a finished import requires a new click on a row.
        if (QToolButton* run = ExecuteButton())
            run->setEnabled(false);
        clearBounds();
    }
}

void TDocumentTransferForm::sbPathClick()
{
    if (inProgress || picker_.Open())
        return;
    // The folder picker is the dialog's only business while it is open.
    struct Aside {
        TDocumentTransferForm* form;
        explicit Aside(TDocumentTransferForm* aForm) : form(aForm)
        {
            form->GroupBox1->setEnabled(false);
            form->setWindowOpacity(0.8);
            form->SaveButtonsAndSize();
        }
        ~Aside()
        {
            form->RestoreButtonsAndSize();
            form->setWindowOpacity(1.0);
            form->GroupBox1->setEnabled(true);
        }
    };
    QString chosen;
    {
        // The inner block ends before the path is set, so that the ePathChange it triggers works
        // on a dialog already restored.
        const Aside aside(this);
        chosen = SelectFolder(spec_.FolderTitle, elPath->text());
    }
    // An empty result leaves the path alone. The comparison includes the trailing separator, so
    // choosing the folder already shown does not list its tables again.
    if (!chosen.isEmpty() && withTrailingSeparator(chosen) != elPath->text())
        elPath->setText(withTrailingSeparator(chosen));
}

// Opens the set whose row was clicked and loads its bounds; an export has nothing to open. Execute
// is disabled first and enabled in the last line, so every early return leaves it off.
void TDocumentTransferForm::lvFilesClick()
{
    if (fMode == mEXPORT || inProgress)
        return;
    QToolButton* run = ExecuteButton();
    run->setEnabled(false);
    const QTreeWidgetItem* row = lvFiles->currentItem();
    // The current row can remain current after it is deselected, so both conditions are tested.
    if (!row || !row->isSelected())
        return;
    // Any of the three rows leads to the same base: "mergeIHD.DB" and "mergeILN.DB" both give
    // "merge" behind the folder, and openForRead adds the endings again. An incomplete set gives
    // an empty base.
    const QString base = pickTransferSet(elPath->text(), eFile->text(), kind_, row->text(0));
    if (base.isEmpty()) {
        clearBounds();
        return;
    }
    try {
        // Cleared before the tables are replaced, so that boundHeaders and boundLines return null
        // if the opening fails halfway.
        setOpen_ = false;
        set_->openForRead(base);
    } catch (const std::exception& e) {
        // A set refused is not half taken: its lists would browse tables of two sets.
        set_->close();
        ShowException(e);
        return;
    }
    setOpen_ = true;
    showBounds(transferSetBounds(set_->file(tpHeader), kind_));
    run->setEnabled(true);
}

// The header table that the document lists browse and picks are read from: the company's for an
// export, the set's for an import. Null until a set is open, which callers must test.
TVexaBtrieve* TDocumentTransferForm::boundHeaders() const
{
    if (fMode == mEXPORT)
        return Btr(spec_.Purchases ? dbPCHD : dbINVC);
    return setOpen_ ? &set_->bound(tpHeader) : nullptr;
}

// Follows the same conditions as boundHeaders, so whenever that one gives a table this one does
// too.
TVexaBtrieve* TDocumentTransferForm::boundLines() const
{
    if (fMode == mEXPORT)
        return Btr(spec_.Purchases ? dbPCLN : dbINLN);
    return setOpen_ ? &set_->bound(tpLine) : nullptr;
}

// Opens the document list for the bound whose field or button sent the click. The sender decides
// the key, the column order and the starting place, and is kept in Active so that documentPicked
// knows which field to fill.
void TDocumentTransferForm::sbInvoiceClick(QWidget* aSender)
{
    if (inProgress || picker_.Open())
        return;
    TVexaBtrieve* headers = boundHeaders();
    if (!headers)
        return;
    Active = aSender;
    const bool byDate = aSender == sbFrDate || aSender == sbToDate;
    const bool byNumber = aSender == elFrInvoice || aSender == elToInvoice;
    const TKeyNumber key = byDate ? transferDateKey(kind_) : byNumber ? TKeyNumber(1) : transferPartnerKey(kind_);

    PickRequest r;
    r.File = headers;
    r.Key = key;
    if (byDate) {
        const db_type db = transferDb(kind_, tpHeader);
        // A key can be searched for only in its stored form, so a zeroed record of the kind's full
        // length gets just the date and Record2Key builds the key from it. The search then gives
        // the position at which the list opens.
        QByteArray probe(DbRecordLength[db], '\0');
        const int32_t date = DateTime2IntDate((aSender == sbFrDate ? dtFrDate : dtToDate)->Date());
        if (kind_ == TransferKind::Purchase)
            reinterpret_cast<purchase_header_record_type*>(probe.data())->Date = date;
        else
            reinterpret_cast<invoice_header_record_type*>(probe.data())->Date = date;
        TKeyBuff start{};
        Record2Key(db, probe.constData(), key, start);
        int32_t at = 0;
        headers->SearchRecord(key, start, at, probe.data());
        // When the search finds nothing the position is given as 0 and not as whatever the failed
        // search left in it.
        r.StartAt = headers->IsamOK ? at : 0;
    } else {
        // The cast holds because the only senders connected besides the two date buttons are the
        // four bound edits. What is typed there becomes the start of the search.
        r.Start = static_cast<TLookupEdit*>(aSender)->text();
    }

    // The key's column first; the others keep their order.
    const QString date = QStringLiteral("Data"), number = QStringLiteral("Nr."), content = QStringLiteral("Turinys");
    const QStringList captions = byDate     ? QStringList{date, number, spec_.PartnerColumn, content}
                                 : byNumber ? QStringList{number, date, spec_.PartnerColumn, content}
                                            : QStringList{spec_.PartnerColumn, date, number, content};
    const int width = contentsRect().width();
    for (const QString& c : captions) {
        const int weight = c == date ? tfm::kDateWeight : c == number ? tfm::kNumberWeight
                                                     : c == content ? tfm::kContentWeight
                                                                    : tfm::kPartnerWeight;
        r.Columns.Captions << c;
        // Multiplied before dividing, since integer division would turn weight / 440 into 0. In a
        // dialog 560 wide the number column gets 560 * 110 / 440 = 140.
        r.Columns.Widths << width * weight / tfm::kWidthBase;
    }
    // key is copied into the callback because the list can ask for rows after this method has
    // returned. It is passed on so that the row's texts match the column order chosen above.
    r.Columns.Row = [this, key](const void*, TLookupItem& aItem) {
        if (kind_ == TransferKind::Purchase)
            purchaseBrowserRow(*boundHeaders(), *boundLines(), key, aItem);
        else
            invoiceBrowserRow(*boundHeaders(), *boundLines(), key, aItem);
    };
    r.PickedAt = [this](int32_t aPosition, TKeyNumber aKey) { documentPicked(aPosition, aKey); };
    // Active is released only when the list closes, as documentPicked still needs it to find its
    // target.
    r.Closed = [this] { Active = nullptr; };
    picker_.Start(PickPlace{.Box = GroupBox1, .InLayout = true, .Covered = {page_}}, "LookupFromInvoice", r);
}

// Fetches the picked header by its position and copies one value into the field remembered in
// Active. If the record cannot be read, a date field gets the date of 0 and a text field becomes
// empty.
void TDocumentTransferForm::documentPicked(int32_t aPosition, TKeyNumber)
{
    TVexaBtrieve* headers = boundHeaders();
    const bool found = headers && headers->GetShown(aPosition);
    if (Active == sbFrDate || Active == sbToDate) {
        const int32_t date = found ? tfm::transferHeaderDate(kind_, headers->Data()) : 0;
        (Active == sbFrDate ? dtFrDate : dtToDate)->setDate(IntDate2DateTime(date));
        return;
    }
    // Active may be null or another widget by now; the cast gives null for both and the pick is
    // dropped.
    auto* edit = qobject_cast<TLookupEdit*>(Active.data());
    if (!edit)
        return;
    QString text;
    if (found) {
        const bool number = edit == elFrInvoice || edit == elToInvoice;
        // The number is item 1 in both kinds of header, whereas the partner code is item 6 in a
        // purchase and 5 in a sale.
        Data2String(*headers, headers->Data(), number ? 1 : tfm::partnerItem(kind_), text);
    }
    edit->setText(text.trimmed());
}

void TDocumentTransferForm::LookupFromInvoiceDblClick() { picker_.DblClick(); }

void TDocumentTransferForm::LookupFromInvoiceCancelClick() { picker_.End(); }

void TDocumentTransferForm::lOwerwriteClick() { rbOverwrite->setChecked(true); }

void TDocumentTransferForm::lPaddClick() { rbPadd->setChecked(true); }

// Takes the texts as typed, without trimming or changing case; comparing them in sort form is left
// to the selection.
TransferSelection TDocumentTransferForm::selection() const
{
    TransferSelection s;
    s.DateTo = DateTime2IntDate(dtToDate->Date());
    s.NumberTo = elToInvoice->text();
    s.PartnerTo = elToCustomer->text();
    s.DateFrom = DateTime2IntDate(dtFrDate->Date());
    s.NumberFrom = elFrInvoice->text();
    s.PartnerFrom = elFrCustomer->text();
    return s;
}

TransferCompanyFiles TDocumentTransferForm::companyFiles() const
{
    // Chosen by the dialog's books and not by kind_: in mINV2PRCH kind_ is Sales, yet the
    // documents must go into the purchase tables.
    if (spec_.Purchases)
        return {*Btr(dbPCHD), *Btr(dbPCLN), *Btr(dbPDHD)};
    return {*Btr(dbINVC), *Btr(dbINLN), *Btr(dbPDHD)};
}

// Checks that a run may start. The button's own state counts as a condition, because ePathChange
// and lvFilesClick use it to mark that an import has no valid set.
void TDocumentTransferForm::F10Click()
{
    QToolButton* run = ExecuteButton();
    if (inProgress || picker_.Open() || !run || !run->isEnabled())
        return;
    if (fMode != mEXPORT && !setOpen_)
        return;
    // An import adds documents and cards to the company.
    if (fMode != mEXPORT) {
        // A refused licence arrives as an exception; it is shown and nothing is run.
        try {
            CheckLicence(pwADD);
        } catch (const std::exception& e) {
            ShowException(e);
            return;
        }
    }
    runTransfer();
}

// Reads the bounds and the overwrite choice before the run takes over the dialog, carries out the
// transfer and then reports, refreshes or closes.
void TDocumentTransferForm::runTransfer()
{
    QToolButton* run = ExecuteButton();
    imOK->setVisible(false);
    const TransferSelection bounds = selection();
    // When the choice is hidden the run overwrites, whatever the radio buttons say. isVisibleTo
    // asks about the box within this dialog, so it does not depend on the dialog itself being on
    // screen.
    const bool overwrite = !gbOverwrite->isVisibleTo(this) || rbOverwrite->isChecked();
    TransferRunCount count;
    bool failed = false;
    bool closeAsked = false;
    {
        DialogRun dialogRun(*this, GroupBox1, {run});
        RunHooks hooks = dialogRun.hooks(QString(), true);
        // Assigned after hooks() has filled the structure, so that the transaction is begun
        // through this dialog; the table passed in is not needed for that.
        hooks.beginTransaction = [this](TBtrieve&) { return dialogRunTransaction(*this); };
        try {
            if (fMode == mEXPORT)
                count = exportDocuments(kind_, companyFiles(), elPath->text(), eFile->text(), overwrite, bounds, hooks);
            else
                count = importDocuments(*set_, fMode == mINV2PRCH, companyFiles(), bounds, hooks);
        } catch (const std::exception& e) {
            // The run is ended before the message is shown, so the dialog is out of its running
            // state while the user reads it. The failed flag keeps end() from being called a
            // second time below.
            failed = true;
            closeAsked = dialogRun.end();
            ShowException(e);
        }
        if (!failed)
            closeAsked = dialogRun.end();
    }
    // A run that raised never assigned count, so Written then receives its initial value and not a
    // partial number.
    Written = count.Written;
    // Tested before failed, so that a request to close is honoured after a failed run as well.
    if (count.Stopped || closeAsked) {
        close();
        return;
    }
    if (failed)
        return;
    imOK->setVisible(true);
    // With nothing written there is only the message. Otherwise the refresh shows an export's new
    // tables with their overwrite choice, and makes an import pick its set again before it can run
    // a second time.
    if (count.Written == 0)
        ShowInfo(EVexadorException(1097, QString()).message());
    else
        ePathChange();
}

// A close during a run is refused and only clears inProgress; runTransfer closes the dialog later,
// once the run has ended and reports that it was stopped or asked to close.
bool TDocumentTransferForm::FormCloseQuery()
{
    if (inProgress) {
        inProgress = false;
        return false;
    }
    return TPookupForm::FormCloseQuery();
}

bool TDocumentTransferForm::FormClose()
{
    if (!inProgress) {
        // The order matters: the list may be browsing the set's tables, so it is dropped before
        // they are released, and setOpen_ is cleared first so that boundHeaders does not reach
        // into a set already gone.
        picker_.Drop();
        setOpen_ = false;
        set_.reset();
    }
    return TPookupForm::FormClose();
}

}  // namespace vx
