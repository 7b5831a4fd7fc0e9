/*
 * Shows, edits, saves and deletes a debt card, which is a header record with its lines, and ties
 * lines to journal entries. SetData carries the current header and its lines into the controls and
 * lnList; GetData checks the controls and fills the header buffer, and EditSaveInTransaction
 * writes the lines. ldMode decides what several buttons do, iSel is the chosen line and emp a line
 * open on the page below the list. trnList notes journal entries touched by an edit, and they are
 * deleted after the card's save or cancel. CreateForm has to run first, as it opens the files and
 * makes both lists.
 */
#include "debts/DrCr_Dlg.h"

#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/lBtrErr.h"
#include "debts/CardBoxes.h"
#include "debts/CardJournal.h"
#include "debts/DebtDocs.h"
#include "debts/DebtGlProposal.h"
#include "debts/DrCrCard.h"
#include "debts/DrCrLines.h"
#include "debts/DrCrRows.h"
#include "ledger/AccountPick.h"
#include "ledger/Accounts.h"
#include "ledger/Customer.h"
#include "ledger/GlLink.h"
#include "shell/ButtonImages.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/LookupListView.h"
#include "shell/RecordBrowser.h"

#include <QAction>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStatusBar>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <unordered_map>

namespace {

// DCHD items shown in the header.
enum DcHdItem : uint8_t { itemCtrlAcct = 2, itemCode = 3, itemBalance = 4, itemLastDate = 5, itemAccount = 6 };
// CUST items shown of the customer.
enum CustItem : uint8_t { itemCustName = 2, itemCustRegister = 3, itemCustPhone = 9 };

constexpr int kMarkRole = Qt::UserRole + 1;   // 1 own journal entry, 2 only the document's
// FillLineList stores the separate cells under this role on the same item as the mark, so the two
// role numbers have to differ.
constexpr int kCellsRole = TDrCrForm::kLineCellsRole;
// The order is that of the string list FillLineList stores, and kCellCount lets the delegate
// recognise a full row. There are six cells for five header sections, because the open mark shares
// the document's column.
enum RowCell { kCellDate, kCellDoc, kCellOpen, kCellAmount, kCellDiscount, kCellNotes, kCellCount };
// The characters of each header section's column in the rows, and the room of the link mark.
constexpr int kSectionChars[] = {10, 21, 25, 12, 0};
constexpr int kMarkRoom = 10;
constexpr int kHeaderWide = 766;

const QString kDebtorBalance = QStringLiteral("Skola įmonei");
const QString kCreditorBalance = QStringLiteral("Įmonės skola");
const QString kDebtorColumn = QStringLiteral("DB ---- grąžinta ---- KR");
const QString kCreditorColumn = QStringLiteral("KR ---- grąžinta ---- DB");

// Group letters are case-sensitive: 'K' and 'l' are the creditor side, 'T' and 'b' the debtor
// side, and a letter outside these four belongs to neither.
bool creditorSide(char aGroup) { return aGroup == 'K' || aGroup == 'l'; }
bool debtorSide(char aGroup) { return aGroup == 'T' || aGroup == 'b'; }
bool cardGroup(char aGroup) { return creditorSide(aGroup) || debtorSide(aGroup); }

// The header's codes pass through here before a look-up or a comparison, so both work on the same
// form of the text. What typedCode returns is cut to ten characters.
code_type codeOf(const QString& aText)
{
    code_type c{};
    c.setRaw(vx::typedCode(aText).left(10));
    return c;
}

// A record of a file found by a 10-character code on key 1, read into aRecord.
template <class R>
bool findByCode(TxBtrieve* aFile, const code_type& aCode, R& aRecord)
{
    // A blank code is answered as not found without a read, so callers that need to tell "empty"
    // from "unknown" test the code themselves.
    if (!aFile || aCode.raw().isEmpty())
        return false;
    // The key buffer starts zeroed and just the code's bytes are filled in. IsamOK tells how the
    // last operation on the file went, so it is read directly after the search.
    TKeyBuff key{};
    std::memcpy(key, aCode.Chars, sizeof aCode.Chars);
    int32_t ref = 0;
    aFile->FindRecord(keys::First, key, ref, &aRecord);
    return aFile->IsamOK;
}

// The rows in the list's fixed-width font, each column under its header section with a thin
// rule between them in place of the row text's separators, the open mark at the document
// column's end and the mark of the journal link at the left edge.
class LineRowDelegate : public QStyledItemDelegate {
public:
    LineRowDelegate(TDrCrForm* aForm, QObject* aParent) : QStyledItemDelegate(aParent), form_(aForm) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const bool enabled = option.state & QStyle::State_Enabled;
        p->save();
        p->fillRect(option.rect, selected ? option.palette.highlight() : QBrush(Qt::white));
        const QColor ink = selected ? option.palette.highlightedText().color() : enabled ? Qt::black : Qt::gray;
        p->setPen(ink);
        p->setFont(option.font);
        const QStringList cells = index.data(kCellsRole).toStringList();
        // A row without its full set of cells, or painted while there is no header to align with,
        // falls back to its plain display text.
        if (cells.size() == kCellCount && form_->lvHeader)
            paintCells(p, option.rect, cells, ink);
        else
            p->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        index.data(Qt::DisplayRole).toString());
        // A row with no mark stored gives 0 here and gets no picture. The picture is also skipped
        // when the image list was too short and markOf left it null.
        const int mark = index.data(kMarkRole).toInt();
        const QPixmap& image = mark == 1 ? form_->imTrans : form_->imDocTrans;
        if (mark != 0 && !image.isNull())
            p->drawPixmap(option.rect.left(), option.rect.top() + (option.rect.height() - image.height()) / 2, image);
        p->restore();
    }

private:
    void paintCells(QPainter* p, const QRect& aRow, const QStringList& aCells, const QColor& aInk) const
    {
        const QHeaderView* header = form_->lvHeader;
        const QString texts[] = {aCells[kCellDate], aCells[kCellDoc], aCells[kCellAmount], aCells[kCellDiscount],
                                 aCells[kCellNotes]};
        for (int s = 0; s < 5 && s < header->count(); ++s) {
            // The section position does not include the header's scroll offset; the row's own left
            // edge already carries the list's scrolling, so adding the two keeps the columns in
            // place.
            const int left = aRow.left() + header->sectionPosition(s);
            // The last column runs on to the row's right edge so that notes are not cut at the
            // section. With the section at 500, 100 wide, and the row ending at 799, the width is
            // 299.
            const int width = s == 4 ? std::max(header->sectionSize(s), aRow.right() - left) : header->sectionSize(s);
            QRect cell(left + 2, aRow.top(), width - 4, aRow.height());
            if (s == 0)
                cell.setLeft(cell.left() + kMarkRoom);
            // The pen is set again for each column because drawing the rule below leaves it grey.
            p->setPen(aInk);
            // The amount column keeps its blanks: where an amount stands tells debit, returned and credit.
            p->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, s == 2 ? texts[s] : texts[s].trimmed());
            if (s == 1 && !aCells[kCellOpen].isEmpty())
                p->drawText(cell, Qt::AlignRight | Qt::AlignVCenter, aCells[kCellOpen]);
            if (s < 4) {
                p->setPen(QColor(0xC0, 0xC0, 0xC0));
                p->drawLine(left + width - 1, aRow.top(), left + width - 1, aRow.bottom());
            }
        }
    }

    TDrCrForm* form_;
};

// An index outside the image list gives a null picture, which the delegate tests for. The size of
// 8 by 12 fits the ten pixels of kMarkRoom at the row's left edge.
QPixmap markOf(int aImage)
{
    const QList<QPixmap>& images = ImageList1();
    if (aImage < 0 || aImage >= images.size())
        return {};
    return images[aImage].scaled(8, 12, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

const bool drCrFormRegistered = registerDialogClass<TDrCrForm>(QStringLiteral("TDrCrForm"), {.ShowAtOnce = true});

}  // namespace

// ---- TDrCrTransCollection --------------------------------------------------------------

void TDrCrTransCollection::Add(drcr_trans_type aType, int32_t aTransNo)
{
    static_cast<void>(Insert(std::make_unique<_drcr_trans_class_type>(aType, aTransNo)));
}

// The numbers come out in the collection's own order; EditSave turns the deleted ones round before
// it removes the entries.
std::vector<int32_t> TDrCrTransCollection::Of(drcr_trans_type aType) const
{
    std::vector<int32_t> out;
    for (const _drcr_trans_class_type* item : *this)
        if (item->_type == aType)
            out.push_back(item->TransNo);
    return out;
}

// ---- TDrCrForm -------------------------------------------------------------------------

TDrCrForm::TDrCrForm(QWidget* aOwner)
    : TCustForm(aOwner, QStringLiteral("TDrCrForm"),
                {bbiFIRST, bbiPREV, bbiADD, bbiUP, bbiEDIT, bbiMINUS, bbiSAVE, bbiREG_GL, bbiDEL_REG_GL, bbiDELETE,
                 bbiNEXT, bbiLAST, bbiSEND, bbiPRINT, bbiEXCEL, bbiPDF, bbiCANCEL, _bbiEXIT})
{
    setWindowTitle(QStringLiteral("Skolos"));
    // The type is part of the card's key: Accept and the card browser filter by it, and GetData
    // writes it into the header and into the key of its duplicate search.
    dcType = 'C';
    cryFlag = vx::drcrCurrencyMode();
    buildControls();
    ControlsBuilt();
    resize(820, 540);
    setMinimumWidth(NavPanel ? NavPanel->width() + 16 : 600);
    Clear();
    try {
        // The licence check reports failure by throwing. The message is shown and the close is
        // queued, because the window is still inside its constructor here; PostAfterCreate is then
        // left out.
        CheckDbLicence(dbpwCREDITS);
    } catch (const EVexadorException& e) {
        ShowError(e.message());
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        return;
    }
    PostAfterCreate();
}

TDrCrForm::~TDrCrForm()
{
    // A line still open on the page belongs to the form and not to lnList, so it is freed here.
    // FormClose sets emp to null after dealing with it, which keeps this from being a second
    // delete.
    delete emp;
    emp = nullptr;
}

drcr_header_record_type& TDrCrForm::CurDcHd() const
{
    // The answer is the card file's own record buffer, so assigning to it changes what a save
    // writes, and the next read into that buffer replaces it. Without an open file a shared blank
    // record is returned, wiped at each call so that nothing written to it earlier shows through.
    static drcr_header_record_type none{};
    TVexaBtrieve* f = Btr(dbDCHD);
    return f ? *static_cast<drcr_header_record_type*>(f->Data()) : (none = {});
}

void TDrCrForm::buildControls()
{
    QGridLayout* g = nullptr;
    QVBoxLayout* v = vx::cardBox(this, gbHeader, g);
    QWidget* box = v->parentWidget();
    auto edit = [this](const char* name, int tag, int maxLength) { return vx::cardCodeEdit(gbHeader, name, tag, maxLength); };
    auto label = [this](const QString& text, const char* name = nullptr) {
        auto* l = new QLabel(text, gbHeader);
        if (name)
            l->setObjectName(QLatin1String(name));
        return l;
    };
    elCtrlAcct = edit("elCtrlAcct", vx::tagSearch, 10);
    elCode = edit("elCode", vx::tagSearch, 10);
    elBalance = edit("elBalance", vx::tagSearch, 40);
    elAccount = edit("elAccount", vx::tagData, 10);
    elAccount->setToolTip(QStringLiteral("Nurodykite kontrolinę sąskaitą"));
    lBalance = label(kDebtorBalance, "lBalance");
    sName = label(QString(), "sName");
    sAddress = label(QString(), "sAddress");
    sPhone = label(QString(), "sPhone");
    sVs = label(QString(), "sVs");
    sLastDate = label(QString(), "sLastDate");
    sLastDate->setToolTip(QStringLiteral("Paskutinės operacijos data"));
    g->addWidget(label(QStringLiteral("Kontrolinės sąskaitos")), 0, 0);
    g->addWidget(elCtrlAcct, 0, 1);
    g->addWidget(label(QStringLiteral("Kodas")), 0, 2);
    g->addWidget(elCode, 0, 3);
    g->addWidget(lBalance, 0, 4);
    g->addWidget(elBalance, 0, 5);
    g->addWidget(label(QStringLiteral("Klientas")), 1, 0);
    g->addWidget(sName, 1, 1, 1, 5);
    g->addWidget(label(QStringLiteral("Adresas")), 2, 0);
    g->addWidget(sAddress, 2, 1, 1, 3);
    g->addWidget(label(QStringLiteral("Tel.")), 2, 4);
    g->addWidget(sPhone, 2, 5);
    g->addWidget(label(QStringLiteral("vs.")), 3, 0);
    g->addWidget(elAccount, 3, 1);
    g->addWidget(sVs, 3, 2, 1, 2);
    g->addWidget(label(QStringLiteral("Paskutinė data")), 3, 4);
    g->addWidget(sLastDate, 3, 5);
    // Why the header cannot be saved yet, beside the fields, while Save is grey.
    lHeaderCheck = label(QString(), "lHeaderCheck");
    lHeaderCheck->setWordWrap(true);
    QPalette warn = lHeaderCheck->palette();
    warn.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    lHeaderCheck->setPalette(warn);
    lHeaderCheck->hide();
    g->addWidget(lHeaderCheck, 4, 1, 1, 5);
    g->setColumnStretch(5, 1);
    v->addWidget(gbHeader);

    gbLines = new QGroupBox(box);
    gbLines->setObjectName(QStringLiteral("gbLines"));
    auto* lv = new QVBoxLayout(gbLines);
    lv->setSpacing(0);
    lbLines = vx::cardLineList(gbLines);
    lbLines->setItemDelegate(new LineRowDelegate(this, lbLines));
    lbLines->setToolTip(vx::drcrLineMarksLegend());  // the rows' marks are no riddle
    // The header is built after the list because its column widths are measured in the list's
    // font.
    buildHeaderRow();
    lvHeader->setToolTip(vx::drcrLineMarksLegend());
    lv->addWidget(lvHeader);
    lv->addWidget(lbLines, 1);
    v->addWidget(gbLines, 1);
    // Below the list, in the room the line page leaves: the status line beside the buttons
    // holds no more than a few words at the card's size.
    lLinesNote = new QLabel(UnsavedLinesNote(), box);
    lLinesNote->setObjectName(QStringLiteral("lLinesNote"));
    lLinesNote->setWordWrap(true);
    lLinesNote->setPalette(warn);
    lLinesNote->hide();
    v->addWidget(lLinesNote);
    connect(lbLines, &QListWidget::itemClicked, this, [this] { lbLinesClick(); });
    lbLines->installEventFilter(this);
    connect(lvHeader, &QHeaderView::sectionClicked, this, [this] { lbLines->clearSelection(); });
    // The header has no scroll bar of its own; it follows the list's, or the captions would stay
    // behind while the rows move sideways.
    connect(lbLines->horizontalScrollBar(), &QScrollBar::valueChanged, lvHeader, &QHeaderView::setOffset);

    // The line page: opened below the list for one line at a time.
    pgLine = new QTabWidget(box);
    pgLine->setObjectName(QStringLiteral("pgLine"));
    tsEdit = new QWidget(pgLine);
    tsEdit->setObjectName(QStringLiteral("tsEdit"));
    pgLine->addTab(tsEdit, QStringLiteral("Skola"));
    buildLinePage();
    // Gap keeps the height the page wants plus 4 pixels, since the page itself starts disabled,
    // hidden and limited to no height.
    Gap = pgLine->sizeHint().height() + 4;
    pgLine->setEnabled(false);
    pgLine->setMaximumHeight(0);
    pgLine->hide();
    v->addWidget(pgLine);

    imTrans = markOf(49);
    imDocTrans = markOf(126);

    connect(elCode, &QLineEdit::textChanged, this, [this] { eCodeChange(); });
    // While browsing, this field holds a search text, so typing in it must not run the header
    // check. The counter account's handler below has no such condition.
    connect(elCtrlAcct, &QLineEdit::textChanged, this, [this] {
        if (ldMode != ldLOOKUP)
            AcctChange();
    });
    connect(elAccount, &QLineEdit::textChanged, this, [this] { AcctChange(); });
    // The mode is read at the click, so one button serves both uses. The number handed to
    // sbDrCrClick is the key the card browser runs by: 1 the control account, 2 the code, 3 the
    // balance.
    connect(elCode->RightButton(), &QAction::triggered, this, [this] {
        if (ldMode == ldLOOKUP)
            sbDrCrClick(2);
        else
            sbCustomerClick(elCode);
    });
    connect(elCtrlAcct->RightButton(), &QAction::triggered, this, [this] {
        if (ldMode == ldLOOKUP)
            sbDrCrClick(1);
        else
            sbAcctClick(elCtrlAcct);
    });
    connect(elBalance->RightButton(), &QAction::triggered, this, [this] { sbDrCrClick(3); });
    if (QToolButton* up = Button(bbiUP))
        connect(up, &QToolButton::clicked, this, [this] { LineTaken(); });
    if (QToolButton* minus = Button(bbiMINUS))
        connect(minus, &QToolButton::clicked, this, [this] { LineReturned(); });
    if (QToolButton* link = Button(bbiREG_GL))
        connect(link, &QToolButton::clicked, this, [this] { CtrlF10Click(); });
    if (QToolButton* unlink = Button(bbiDEL_REG_GL))
        connect(unlink, &QToolButton::clicked, this, [this] { CtrlF8Click(); });
    if (QToolButton* send = Button(bbiSEND))
        connect(send, &QToolButton::clicked, this, [this] { eBuhalteris(); });
    if (QToolButton* print = Button(bbiPRINT))
        connect(print, &QToolButton::clicked, this, [this] { CtrlF2Click(); });
    for (TsbName b : {bbiEXCEL, bbiPDF})
        if (QToolButton* act = Button(b))
            connect(act, &QToolButton::clicked, this, [this, act] { ShiftF2Click(act); });
    connect(elAccount->RightButton(), &QAction::triggered, this, [this] { sbAcctClick(elAccount); });
    OnPaint = [this](QObject*) { ShowCustomer(); };

    setButtonHint(bbiUP, QStringLiteral("Skolos padidėjimas"));
    setButtonHint(bbiMINUS, QStringLiteral("Skolos sumažėjimas"));
    setButtonHint(bbiREG_GL, QStringLiteral("Užregistruoti bendrajame žurnale"));
    setButtonHint(bbiDEL_REG_GL, QStringLiteral("Panaikinti įrašą bendrajame žurnale"));
    setButtonHint(bbiSEND, QStringLiteral("Perduoti skolos duomenis į eBuhalteris"));
    setButtonHint(bbiPRINT, QStringLiteral("Spausdinti"));
    setButtonHint(bbiEXCEL, QStringLiteral("Perkelti į Excel'į"));
    setButtonHint(bbiPDF, QStringLiteral("Perkelti į PDF pagal formą"));
    setCaptions(false);
}

void TDrCrForm::buildHeaderRow()
{
    // The blanks around the captions count: they widen the measured column, while the trailing
    // ones are cut from the text that is shown.
    const QString captions[] = {QStringLiteral("  Data  "), QStringLiteral(" Dokumento Nr.     "), kDebtorColumn,
                                QStringLiteral(" Diskontai "), QStringLiteral(" Terminas, sąlygos")};
    headerModel_ = new QStandardItemModel(0, 5, this);
    lvHeader = new QHeaderView(Qt::Horizontal, gbLines);
    lvHeader->setObjectName(QStringLiteral("lvHeader"));
    lvHeader->setModel(headerModel_);
    lvHeader->setSectionsClickable(true);
    lvHeader->setStretchLastSection(true);
    lvHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QFontMetrics fm(lbLines->font());
    const QFontMetrics captionFm(lvHeader->font());
    const QList<QPixmap>& images = ImageList1();
    for (int i = 0; i < 5; ++i) {
        QString trimmed = captions[i];
        while (trimmed.endsWith(u' '))
            trimmed.chop(1);
        headerModel_->setHeaderData(i, Qt::Horizontal, trimmed);
        // As wide as its caption and as its column of the rows, whichever is wider.
        const int caption = std::max(fm.horizontalAdvance(captions[i] + u' '), captionFm.horizontalAdvance(captions[i] + u' '));
        // One character more than the column holds, plus the mark's room in the first. With a font
        // 7 pixels wide the date column takes 11 * 7 + 10 = 87, and 93 after the 6 added below,
        // unless its caption is wider.
        const int column = fm.horizontalAdvance(QString(kSectionChars[i] + 1, u' ')) + (i == 0 ? kMarkRoom : 0);
        lvHeader->resizeSection(i, std::max(caption, column) + 6);
    }
    // Index 100 is the highest one used, so a shorter image list leaves both captions without
    // icons.
    if (images.size() > 100) {
        headerModel_->setHeaderData(1, Qt::Horizontal, QIcon(images[83]), Qt::DecorationRole);
        headerModel_->setHeaderData(4, Qt::Horizontal, QIcon(images[100]), Qt::DecorationRole);
    }
}

void TDrCrForm::setButtonHint(TsbName b, const QString& aHint)
{
    if (QToolButton* button = Button(b))
        button->setToolTip(aHint);
}

// Edit and Delete act on the card, or on the selected line while a line is chosen.
void TDrCrForm::setCaptions(bool aLineMode)
{
    setButtonHint(bbiEDIT, aLineMode ? QStringLiteral("Redaguoti eilutę") : QStringLiteral("Redaguoti"));
    setButtonHint(bbiDELETE, aLineMode ? QStringLiteral("Ištrinti eilutę") : QStringLiteral("Ištrinti"));
    setButtonHint(bbiSAVE, QStringLiteral("Išsaugoti"));
    setButtonHint(bbiCANCEL, QStringLiteral("Grįžti"));
}

void TDrCrForm::CreateForm()
{
    TCustForm::CreateForm();
    // The files are opened before anything asks Btr for them; the edits' look-up files and the key
    // of the first browse depend on it.
    OpenBtrs(db_set_type{dbACCT, dbGLJL, dbGLTH, dbRATE, dbBANK, dbTRAN, dbINVC, dbPCHD, dbDCHD, dbDCLN});
    ldBtr = Btr(dbDCHD);
    ldBtr->SetKeyNumber(keys::DCHD::CodeCtrlAcctType);
    // Both lists exist before SetData is called, which returns at once when lnList is missing.
    lnList = std::make_unique<TDrCrLineCollection>(1, cryFlag, 1);
    trnList = std::make_unique<TDrCrTransCollection>();
    elCtrlAcct->fBtr = Btr(dbDCHD);
    elCode->fBtr = Btr(dbDCHD);
    elBalance->fBtr = Btr(dbDCHD);
    elAccount->fBtr = Btr(dbACCT);
    // ldBtr is set by now, and SetMode needs it: the record count decides whether Edit and the
    // browse buttons are lit.
    SetMode(ldLOOKUP);
    SetNavButtons();
    Clear();
    SetData();
    // Opened again, the form shows the cards there are rather than an empty one.
    if (ldBtr->RecordCount() > 0)
        FirstItem();
}

// Tells by the record in the file's buffer whether it is a card of this form's type, so the answer
// holds for the record read last.
bool TDrCrForm::Accept() { return CurDcHd()._Type == dcType; }

void TDrCrForm::Clear()
{
    // With the flag up, eCodeChange and AcctChange ignore the text changes that clearing causes;
    // otherwise emptying a field would be taken for the user's typing and mark changes as pending.
    settingControls_ = true;
    TCustForm::Clear();
    settingControls_ = false;
    // With blank old codes the account and code of a new card count as changed, so GetData looks
    // for another card that has them.
    oldCode = {};
    oldCtrlAcct = {};
    for (QLabel* l : {sName, sAddress, sPhone, sVs, sLastDate})
        if (l)
            l->clear();
    debitorCode.clear();
    if (lbLines)
        lbLines->clear();
}

QString TDrCrForm::headerText(int aItem)
{
    QString text;
    Data2String(*Btr(dbDCHD), Btr(dbDCHD)->Data(), uint8_t(aItem), text);
    return text.trimmed();
}

void TDrCrForm::SetData()
{
    if (!ldBtr || !lnList)
        return;
    drcr_header_record_type& h = CurDcHd();
    if (ldMode == ldADD && !h.Code.raw().isEmpty()) {
        SetPrintButtons();  // a document has prepared a new card and fills it itself
        return;
    }
    TCustForm::SetData();
    sFlag = false;
    // The account and code as stored. GetData compares with them to see whether the card was
    // renamed, and EditSaveInTransaction uses them to name the lines' former card.
    oldCtrlAcct = h.CtrlAcct;
    oldCode = h.Code;

    settingControls_ = true;
    elCtrlAcct->setText(headerText(itemCtrlAcct));
    elAccount->setText(headerText(itemAccount));
    elCode->setText(headerText(itemCode));
    elBalance->setText(headerText(itemBalance));
    sLastDate->setText(h.LastDate != 0 ? IntDate2Str4(h.LastDate) : QString());
    settingControls_ = false;
    // This comes before the rows are filled, because it sets dcGroup, from which FillLineList
    // takes the row style.
    ShowCardSide();
    ShowCustomer();

    // pageSaved_ holds pointers to items of lnList, so it is emptied before the load replaces
    // those items.
    pageSaved_.clear();
    const vx::DrCrLoadResult read =
        vx::loadCardLines(*Btr(dbDCLN), vx::cardKeyOf(h), *lnList, [this] { return LineFileRecords(); }, &storedCards_);
    // The flag outlives this call: EditStart and EditSave refuse a card whose lines were not all
    // read, since a save would work from an incomplete list.
    linesTruncated = read.Truncated;
    if (read.Truncated)
        ShowError(vx::EDrCrLineCount(Kbl2String(Btr(dbDCLN)->Name()), read.FileRecords).message());
    // The marks of the rows need the links checked first.
    markTransactions();
    RecalcLines();
    if (!h.Code.raw().isEmpty())
        FillLineList();
    else
        lbLines->clear();
    // The sum reads the codes from the edits, so it comes after they are filled.
    sVs->setText(Money2Text(CounterBalance()));
    SetPrintButtons();
    if (lbLines->count() > 1)
        lbLines->scrollToBottom();
}

// Which journal entries the lines name still exist, and which entry each unlinked line's
// document has. Each entry and each document is looked up once: a card names many of them
// on several lines, and a number that names no document costs a look-up per padding tried.
void TDrCrForm::markTransactions()
{
    trnList->FreeAll();
    TxBtrieve* glth = Btr(dbGLTH);
    std::unordered_map<int32_t, bool> entries;
    const auto exists = [&](int32_t aHeaderNo) {
        // A number not met before is entered with false and then looked up; a later line with the
        // same number takes the stored answer. Ten lines naming entry 500 cost one search.
        const auto [at, fresh] = entries.try_emplace(aHeaderNo, false);
        if (fresh)
            at->second = vx::journalEntryExists(glth, aHeaderNo);
        return at->second;
    };
    for (drcr_line_class_type* item : *lnList) {
        drcr_line_record_type& l = item->Line;
        if (l.TransNo == 0 || exists(l.TransNo))
            continue;
        trnList->Add(dctrNOT_FOUND, l.TransNo);
        // While browsing, a link to a missing entry stays as it is in the record. In an edit it is
        // set to 0 and Save is lit, so that the next save stores the change.
        if (ldMode != ldLOOKUP) {
            l.TransNo = 0;
            ChangesPending = true;
            if (QToolButton* save = Button(bbiSAVE))
                save->setEnabled(true);
        }
    }
    TVexaBtrieve* invc = Btr(dbINVC);
    TVexaBtrieve* pchd = Btr(dbPCHD);
    // Keyed by the document's bytes without a copy on the heap: every line of the card asks.
    std::map<std::array<char, sizeof(long_doc_type)>, int32_t> docs;
    // This second pass comes after the first because an edit may just have reset a line's link to
    // 0, and that line now needs its document's entry too.
    for (drcr_line_class_type* item : *lnList) {
        drcr_line_record_type& l = item->Line;
        if (l.TransNo != 0)
            continue;
        const long_doc_type doc = l.Doc;
        std::array<char, sizeof(long_doc_type)> docKey;
        // Documents are compared byte by byte, so two lines share one look-up when their whole
        // document fields are identical.
        std::memcpy(docKey.data(), &doc, sizeof doc);
        const auto [at, fresh] = docs.try_emplace(docKey, 0);
        if (fresh) {
            int32_t docTransNo = 0;
            // A purchase is tried when no invoice has the document. An invoice that is found but
            // has no entry of its own gives 0 and ends the search.
            if (FindInvoiceOfDoc(*invc, doc) && invc->IsamOK)
                docTransNo = static_cast<const invoice_header_record_type*>(invc->Data())->TransNo;
            else if (FindPurchaseOfDoc(*pchd, doc) && pchd->IsamOK)
                docTransNo = static_cast<const purchase_header_record_type*>(pchd->Data())->TransNo;
            // A document's entry counts if it still exists in the journal. The 0 of a failed
            // search is stored as well, so the same document is not searched for again.
            if (docTransNo != 0 && !exists(docTransNo))
                docTransNo = 0;
            at->second = docTransNo;
        }
        l.docTransNo = at->second;
    }
}

void TDrCrForm::ShowCardSide()
{
    const code_type code = codeOf(elCtrlAcct->text());
    if (!code.raw().isEmpty() && Btr(dbACCT)) {
        // A side of 0 means the account could not be placed: the user is told and dcGroup keeps
        // its former value, as it does for a blank account. The captions below are then set from
        // that value.
        const char side = vx::debtCardSide(*Btr(dbACCT), 'C', code);
        if (side == 0)
            ShowInfo(EVexadorException(1052, QStringLiteral("sąskaitos"), code.text()).message());
        else
            dcGroup = side;
    }
    const bool creditor = creditorSide(dcGroup);
    lBalance->setText(creditor ? kCreditorBalance : kDebtorBalance);
    headerModel_->setHeaderData(2, Qt::Horizontal, creditor ? kCreditorColumn : kDebtorColumn);
}

void TDrCrForm::ShowCustomer()
{
    customer_record_type c{};
    // The customer is read into a local record, and an unknown or blank code empties the labels
    // and debitorCode, so data of the customer shown before does not remain.
    if (!findByCode(Btr(dbCUST), codeOf(elCode->text()), c)) {
        for (QLabel* l : {sName, sAddress, sPhone})
            l->clear();
        debitorCode.clear();
        return;
    }
    QString text;
    Data2String(*Btr(dbCUST), &c, itemCustName, text);
    sName->setText(text.trimmed());
    sAddress->setText((c.Location.Address[0].text() + u' ' + c.Location.Address[1].text() + u' ' +
                       c.Location.Address[2].text())
                          .trimmed());
    Data2String(*Btr(dbCUST), &c, itemCustPhone, text);
    sPhone->setText(text.trimmed());
    Data2String(*Btr(dbCUST), &c, itemCustRegister, text);
    debitorCode = text.trimmed();
}

int64_t TDrCrForm::CounterBalance()
{
    if (!ldBtr || !Btr(dbACCT))
        return 0;
    // The key is taken from the edits and not from the record, so the sum follows what the user
    // types before the card is saved.
    const vx::DrCrCardKey key{dcType, codeOf(elCtrlAcct->text()), codeOf(elCode->text())};
    const int64_t sum = vx::counterBalance(*ldBtr, *Btr(dbACCT), key);
    // The walk moves the position in the card file; without going back, the next or previous card
    // would be counted from wherever the walk ended.
    restoreCardPosition();
    return sum;
}

// Back on the card after a walk of the card file, its record buffer untouched.
void TDrCrForm::restoreCardPosition()
{
    if (!ldBtr || ldDataRef == 0)
        return;
    // The read goes into a scratch record, because reading into the file's buffer would overwrite
    // header changes not yet saved. Reading by address on the current key sets the position again.
    drcr_header_record_type scratch{};
    TKeyBuff key{};
    int32_t ref = ldDataRef;
    try {
        ldBtr->xGetRecord(ldBtr->KeyNumber(), key, ref, &scratch);
    } catch (const EBtrieveException& e) {
        if (e.ErrorCode() != vxbtr::kInvalidAddress)
            throw;  // a card another user deleted has no position to go back to
    }
}

void TDrCrForm::RecheckLinks()
{
    markTransactions();
    RecalcLines();
}

void TDrCrForm::RecalcLines()
{
    if (!lnList)
        return;
    lnList->SetRange();
    // While browsing, the date and balance stay as the header has them. In an edit they are worked
    // out from the lines, so the user sees what a save would store.
    if (ldMode == ldLOOKUP)
        return;
    const int32_t last = vx::cardLastDate(*lnList, CurDcHd().LastDate);
    sLastDate->setText(last != 0 ? IntDate2Str4(last) : QString());
    const int64_t balance = vx::cardBalance(*lnList);
    if (!cryFlag) {
        elBalance->setText(Money2Text(balance));
        return;
    }
    // With currencies in use the balance text is made with the rates for today's date, so the same
    // lines may read differently on another day.
    vx::RateFileRecords rates(*Btr(dbRATE));
    elBalance->setText(vx::drcrCurrencyBalanceText(*lnList, balance, TodayDate, rates));
}

void TDrCrForm::FillLineList()
{
    if (!lnList)
        return;
    // RowsShown decides whether the list is filled at all; when it is off the list is emptied,
    // while lnList keeps its lines.
    if (!RowsShown) {
        lbLines->clear();
        return;
    }
    const vx::DrCrRowStyle style = vx::drcrRowStyle(dcGroup);
    lbLines->setUpdatesEnabled(false);
    lbLines->clear();
    // Rows are added in the order of lnList, so a row number is also an index into it. iSel relies
    // on that. Rebuilding the list loses the selection, and callers that need it set the current
    // row again.
    for (const drcr_line_class_type* item : *lnList) {
        const vx::DrCrRowCells cells = vx::drcrLineCells(item->Line, style);
        auto* row = new QListWidgetItem(vx::drcrLineRow(cells));
        // The line's own entry goes before the document's: TransNo 120 gives mark 1, TransNo 0
        // with docTransNo 95 gives 2, and two zeros give 0.
        row->setData(kMarkRole, item->Line.TransNo != 0 ? 1 : item->Line.docTransNo != 0 ? 2 : 0);
        row->setData(kCellsRole, QStringList{cells.Date, cells.Doc, cells.Open.isNull() ? QString() : QString(cells.Open),
                                             cells.Amount, cells.Discount, cells.Notes});
        lbLines->addItem(row);
    }
    lbLines->setUpdatesEnabled(true);
}

void TDrCrForm::SetPrintButtons()
{
    if (!ldBtr)
        return;
    const bool browsing = ldMode == ldLOOKUP;
    const bool hasRecords = ldBtr->RecordCount() > 0;
    const bool hasCode = !CurDcHd().Code.raw().isEmpty();
    // Printing and the exports work on a stored card: they need browsing mode, a header with a
    // code and at least one line.
    const bool print = browsing && hasRecords && hasCode && lnList && lnList->Count() > 0;
    for (TsbName b : {bbiPRINT, bbiEXCEL, bbiPDF})
        if (QToolButton* button = Button(b))
            button->setEnabled(print);
    if (browsing) {
        // This goes further than the record count SetMode uses: a card whose lines were not all
        // read cannot be edited.
        if (QToolButton* edit = Button(bbiEDIT))
            edit->setEnabled(hasCode && !linesTruncated);
        if (QToolButton* del = Button(bbiDELETE))
            del->setEnabled(hasCode);
    }
}

void TDrCrForm::SetMode(ld_mode_type aMode)
{
    TCustForm::SetMode(aMode);
    if (aMode == ldLOOKUP) {
        showHeaderCheck(QString());
        lLinesNote->hide();
    }
    const bool browsing = aMode == ldLOOKUP;
    // While editing the customer edit looks customers up and the control account opens
    // the chart; while browsing both open the card browser.
    for (TLookupEdit* e : {elCode, elCtrlAcct}) {
        e->RightButton()->setVisible(true);
        e->RightButton()->setEnabled(browsing ? (ldBtr && ldBtr->RecordCount() > 0) : true);
    }
    elCode->setToolTip(browsing ? QStringLiteral("Skolininko kodas") : QStringLiteral("Pasirinkite klientą"));
    // The balance can be typed while browsing, where it is a search text; in an edit it is a
    // result of the lines.
    elBalance->setEnabled(browsing);
    elBalance->setReadOnly(!browsing);
    auto enable = [this](std::initializer_list<TsbName> bs, bool on) {
        for (TsbName b : bs)
            if (QToolButton* button = Button(b))
                button->setEnabled(on);
    };
    if (browsing) {
        enable({bbiUP, bbiMINUS, bbiREG_GL, bbiDEL_REG_GL, bbiSEND}, false);
        enable({bbiEDIT}, ldBtr && ldBtr->RecordCount() > 0);
    } else {
        enable({bbiUP, bbiMINUS}, true);
        // Edit and the journal button act on a line during an edit, so they wait until one is
        // chosen.
        enable({bbiEDIT, bbiREG_GL}, iSel >= 0);
    }
    if (emp && !browsing) {
        // A line on the page keeps the buttons the page gave the card.
        enable({bbiUP, bbiMINUS, bbiEDIT, bbiDELETE, bbiREG_GL, bbiDEL_REG_GL, bbiSEND}, false);
        enable({bbiSAVE}, ChangesPending);
    }
    // This comes last because it narrows the state set above: Edit lit by the record count goes
    // out again for a blank card or an incomplete one.
    SetPrintButtons();
}

QString TDrCrForm::headerAccountFault(const QString& aText, const QString& aField) const
{
    // An empty answer means the account will do. The tests run from blank to unknown to
    // unsuitable, so the text names the first thing the user has to put right.
    const code_type code = codeOf(aText);
    if (code.raw().isEmpty())
        return EVexadorException(1087, aField).message();
    account_record_type a{};
    if (!findByCode(Btr(dbACCT), code, a))
        return EVexadorException(1052, QStringLiteral("sąskaitos"), code.text()).message();
    if (a.AccType != 'D' || !cardGroup(a.Group))
        return aField + QStringLiteral(": sąskaita ") + code.text() +
               QStringLiteral(" turi būti detalinė Turtas, Kiti debetai, Skolos ar Kiti kreditai grupės sąskaita.");
    return {};
}

void TDrCrForm::showHeaderCheck(const QString& aReason)
{
    if (!lHeaderCheck)
        return;
    // While browsing the reason is dropped, so the label stays hidden even though CheckHeader also
    // runs in that mode.
    const QString reason = ldMode == ldLOOKUP ? QString() : aReason;
    lHeaderCheck->setText(reason);
    lHeaderCheck->setVisible(!reason.isEmpty());
}

bool TDrCrForm::CheckHeader()
{
    if (!Btr(dbACCT))
        return false;
    // This check colours fields, shows a reason and answers true or false, without changing the
    // record. GetData makes its own checks at the save and throws there.
    auto colour = [](QWidget* w, const QColor& c) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, c);
        w->setPalette(p);
    };
    const QColor modeColour = ldMode == ldLOOKUP ? vx::kKeyFieldColor : palette().color(QPalette::Base);
    colour(elCode, modeColour);
    colour(elCtrlAcct, modeColour);
    colour(elAccount, palette().color(QPalette::Base));

    customer_record_type c{};
    const code_type customer = codeOf(elCode->text());
    const bool customerBad = !findByCode(Btr(dbCUST), customer, c);
    const QString customerFault = !customerBad              ? QString()
                                  : customer.raw().isEmpty() ? EVexadorException(1087, QStringLiteral("Kodas")).message()
                                                             : EVexadorException(1052, QStringLiteral("Kliento"),
                                                                                 customer.text())
                                                                   .message();
    const QString ctrlFault = headerAccountFault(elCtrlAcct->text(), QStringLiteral("Kontrolinė sąskaita"));
    const QString counterFault = headerAccountFault(elAccount->text(), QStringLiteral("vs."));
    bool ctrlBad = !ctrlFault.isEmpty();
    bool counterBad = !counterFault.isEmpty();
    QString sideFault;
    // The two sides are compared when both accounts are good by themselves. A control account of
    // group 'T' goes with a counter account of 'K' or 'l'; 'T' with 'b' are both debtor groups, so
    // both fields are marked.
    if (!ctrlBad && !counterBad) {
        account_record_type ctrl{}, counter{};
        findByCode(Btr(dbACCT), codeOf(elCtrlAcct->text()), ctrl);
        findByCode(Btr(dbACCT), codeOf(elAccount->text()), counter);
        const bool opposite = (debtorSide(ctrl.Group) && creditorSide(counter.Group)) ||
                              (debtorSide(counter.Group) && creditorSide(ctrl.Group));
        ctrlBad = counterBad = !opposite;
        if (!opposite)
            sideFault = QStringLiteral("vs. sąskaita turi būti priešingos pusės nei kontrolinė: Turtas ar Kiti debetai "
                                       "prieš Skolos ar Kiti kreditai.");
    }
    // The first fault in the order the fields stand.
    QString reason = sideFault;
    // The loop runs from the last field to the first and a later hit replaces an earlier one. With
    // both the customer and the counter account wrong, the customer's fault is shown.
    for (const QString& fault : {counterFault, ctrlFault, customerFault})
        if (!fault.isEmpty())
            reason = fault;
    showHeaderCheck(reason);
    if (customerBad)
        colour(elCode, vx::kErrorColour);
    // With a good control account the captions and dcGroup follow it at once; with a bad one they
    // stay as they were.
    if (ctrlBad)
        colour(elCtrlAcct, vx::kErrorColour);
    else
        ShowCardSide();
    if (counterBad)
        colour(elAccount, vx::kErrorColour);
    return !customerBad && !ctrlBad && !counterBad;
}

void TDrCrForm::eCodeChange()
{
    // Text set by the program itself, in SetData or Clear, is not the user's change and ends here.
    if (settingControls_ || !ldBtr)
        return;
    const bool editing = ldMode != ldLOOKUP;
    if (editing) {
        elCode->setModified(true);
        ChangesPending = true;
    }
    const bool sound = CheckHeader();
    if (!editing)
        return;
    if (!sound)
        if (QToolButton* save = Button(bbiSAVE))
            save->setEnabled(false);
    ShowCustomer();
    // The counter balance belongs to the account and code together, so a new code needs a new sum.
    sVs->setText(Money2Text(CounterBalance()));
}

void TDrCrForm::AcctChange()
{
    if (settingControls_ || !ldBtr)
        return;
    const bool editing = ldMode != ldLOOKUP;
    QToolButton* save = Button(bbiSAVE);
    if (editing) {
        ChangesPending = true;
        // Save is lit first and taken back below if the header check fails, so correcting a wrong
        // account lights it again.
        if (save)
            save->setEnabled(true);
    }
    if (!CheckHeader() && editing && save)
        save->setEnabled(false);
}

void TDrCrForm::GetData()
{
    ldError = 0;
    drcr_header_record_type& h = CurDcHd();
    // This helper does not return: it puts the focus on the field, keeps the error number in
    // ldError and throws. The code after each call can therefore rely on the test having passed.
    auto refuse = [this](QWidget* aEdit, const EVexadorException& e) {
        ldError = e.ErrorCode();
        SetFocusedControl(aEdit);
        throw e;
    };
    h._Type = dcType;

    const code_type code = codeOf(elCode->text());
    customer_record_type c{};
    if (code.raw().isEmpty())
        refuse(elCode, EVexadorException(1087, QStringLiteral("Kodas")));
    if (!findByCode(Btr(dbCUST), code, c))
        refuse(elCode, EVexadorException(1052, QStringLiteral("Kliento"), code.text()));

    const code_type ctrl = codeOf(elCtrlAcct->text().trimmed().left(10));
    account_record_type a{};
    if (ctrl.raw().isEmpty())
        refuse(elCtrlAcct, EVexadorException(1087, QStringLiteral("Kontrolinė sąskaita")));
    if (!findByCode(Btr(dbACCT), ctrl, a))
        refuse(elCtrlAcct, EVexadorException(1052, QStringLiteral("sąskaitos"), ctrl.text()));
    if (a.AccType != 'D')
        refuse(elCtrlAcct, EVexadorException(1093, u'"' + ctrl.text() + u'"', QStringLiteral("Detalinė")));

    // The search for another card with the same account and code is made when one of them has
    // changed; an unchanged card would find itself and be refused.
    if (!vx::sameBytes(ctrl, oldCtrlAcct) || !vx::sameBytes(code, oldCode)) {
        drcr_header_record_type other{};
        TKeyBuff key{};
        std::memcpy(key, ctrl.Chars, sizeof ctrl.Chars);
        // The key is the account, the code and then the type, at fixed offsets. With codes of ten
        // bytes the code starts at byte 10 and the type stands at byte 20.
        std::memcpy(key + sizeof ctrl.Chars, code.Chars, sizeof code.Chars);
        key[2 * sizeof code.Chars] = uint8_t(dcType);
        int32_t ref = 0;
        ldBtr->FindRecord(keys::DCHD::CtrlAcctCodeType, key, ref, &other);
        // The result is kept before the position is restored, because that makes another read on
        // the same file and IsamOK would then speak of it.
        const bool taken = ldBtr->IsamOK;
        restoreCardPosition();
        if (taken)
            refuse(elCtrlAcct, EVexadorException(1094, QStringLiteral("Kontrolinė sąskaita") + u':' +
                                                           QStringLiteral("Kodas") + QStringLiteral(" \"") +
                                                           ctrl.text() + u':' + code.text() + u'"',
                                                   QString()));
    }
    h.CtrlAcct = ctrl;
    h.Code = code;

    const code_type counter = codeOf(elAccount->text());
    if (counter.raw().isEmpty())
        refuse(elAccount, EVexadorException(1087, QStringLiteral("vs.")));  // the field's label
    if (!findByCode(Btr(dbACCT), counter, a))
        refuse(elAccount, EVexadorException(1052, QStringLiteral("sąskaitos"), counter.text()));
    if (a.AccType != 'D')
        refuse(elAccount, EVexadorException(1093, u'"' + counter.text() + u'"', QStringLiteral("Detalinė")));
    String2Data(counter.text(), *Btr(dbDCHD), itemAccount, &h);

    // The date and balance are worked out again from the lines at each save, so the stored header
    // agrees with its lines whatever the edits show.
    h.LastDate = vx::cardLastDate(*lnList, h.LastDate);
    h.Balance = vx::cardBalance(*lnList);
    sLastDate->setText(h.LastDate != 0 ? IntDate2Str4(h.LastDate) : QString());
    if (!cryFlag)
        elBalance->setText(Money2Text(h.Balance));
}

int32_t TDrCrForm::LineFileRecords() { return Btr(dbDCLN)->RecordCount(); }

bool TDrCrForm::refuseTruncated()
{
    // True tells the caller to stop; the user has then already been shown the reason.
    if (!linesTruncated)
        return false;
    ShowError(vx::EDrCrLineCount(Kbl2String(Btr(dbDCLN)->Name()), LineFileRecords()).message());
    return true;
}

void TDrCrForm::AddStart()
{
    TCustForm::AddStart();
    linesTruncated = false;
    // The pointers go before the lines they point to are freed below.
    pageSaved_.clear();
    lnList->FreeAll();
    trnList->FreeAll();
    iSel = -1;
    FillLineList();
}

void TDrCrForm::EditStart()
{
    if (ldMode != ldLOOKUP) {
        LineEdit();  // while editing the card, Edit edits the selected line
        return;
    }
    if (refuseTruncated())
        return;
    // The row is read before the base starts the edit and set again after it. A list can have a
    // current row with nothing selected, so the selection decides whether a line counts as chosen.
    const int selected = lbLines->currentRow();
    iSel = lbLines->selectedItems().isEmpty() ? -1 : selected;
    TCustForm::EditStart();
    if (iSel >= 0 && iSel < lbLines->count()) {
        lbLines->setCurrentRow(iSel);
        lbLinesClick();
    }
    SetFocusedControl(elAccount);
}

QString TDrCrForm::UnsavedLinesNote()
{
    return QStringLiteral("Kortelės eilutės dar neišsaugotos: spauskite „Išsaugoti“, kad jos būtų įrašytos.");
}

QString TDrCrForm::UnsavedEntries() const
{
    // The walk goes through lnList and merely compares with the pointers in pageSaved_, so a
    // pointer to a line no longer in the list is not followed. The names also come out in the
    // list's order.
    QStringList names;
    if (lnList)
        for (const drcr_line_class_type* item : *lnList)
            if (std::find(pageSaved_.begin(), pageSaved_.end(), item) != pageSaved_.end()) {
                // A line without a document number is named by its date.
                const QString doc = item->Line.Doc.Code.text().trimmed();
                names << QStringLiteral("„") + (doc.isEmpty() ? IntDate2Str4(item->Line.Date) : doc) +
                             QStringLiteral("“");
            }
    if (names.isEmpty())
        return {};
    return names.size() == 1
               ? QStringLiteral("Kortelės eilutė ") + names.front() + QStringLiteral(" dar neišsaugota.")
               : QStringLiteral("Kortelės eilutės ") + names.join(QStringLiteral(", ")) +
                     QStringLiteral(" dar neišsaugotos.");
}

void TDrCrForm::EditSave()
{
    // With a line open, Save first stores that line. If emp is still set the line was refused; if
    // SaveWithLine is off, the card itself waits for another Save.
    if (emp) {
        LineSave();  // the page's Save
        if (emp || !SaveWithLine)
            return;
    }
    if (ldMode != ldLOOKUP && refuseTruncated())
        return;
    LineSelect(0);
    const int kept = iSel;
    // The save locks the controls, which takes the focus off the list and with it the line
    // choice that a document joined to the save reads: the list is left before.
    if (lbLines->hasFocus())
        setFocus(Qt::OtherFocusReason);
    iSel = kept;
    TCustForm::EditSave();
    iSel = kept;
    if (ldMode != ldLOOKUP)
        return;  // a header error: the user corrects it and saves again
    // The entries noted for deletion go after the card is stored, last noted first; a refused save
    // has returned above and leaves them in place.
    std::vector<int32_t> deleted = trnList->Of(dctrDELETED);
    std::reverse(deleted.begin(), deleted.end());
    if (!deleted.empty())
        deleteEntries(deleted);
    if (ReloadAfterSave)
        SetData();
}

void TDrCrForm::EditSaveInTransaction()
{
    // Two keys are passed because the card may have been renamed: the lines are stored under the
    // old account and code while the header already has the new ones.
    const vx::DrCrCardKey stored{dcType, oldCtrlAcct, oldCode};
    vx::saveCardLines(*Btr(dbDCLN), *lnList, vx::cardKeyOf(CurDcHd()), stored, &storedCards_);
}

// The entries go through one journal-entry form after the card's own transaction; one that
// cannot go is named, and the card stays as saved.
void TDrCrForm::deleteEntries(const std::vector<int32_t>& aHeaderNos)
{
    vx::deleteJournalEntries(parentWidget(), aHeaderNos);
}

void TDrCrForm::EditCancel()
{
    // With a line open, the first Cancel closes the line's page, and the card stays in edit.
    if (emp) {
        LineCancel();  // the page's Cancel
        return;
    }
    if (ldMode == ldLOOKUP)
        return;
    const std::optional<std::vector<int32_t>> inserted = vx::cancelLinkedCardEdit(
        this, {.LinksTouched = trnList && trnList->Count() > 0,
               .Save = [this] { EditSave(); },
               .EntriesOfEdit = [this] { return trnList ? trnList->Of(dctrINSERTED) : std::vector<int32_t>{}; },
               .CancelEdit =
                   [this] {
                       TCustForm::EditCancel();
                       // True means the edit was really dropped. If the user chose to save on the
                       // question, the new entries belong to the stored card and must stay.
                       return ldMode == ldLOOKUP && !SavedOnCancel();  // saved on the question: nothing to undo
                   }});
    // No value means there is nothing more to do here; an empty list means a cancelled edit that
    // made no entries.
    if (!inserted)
        return;
    if (!inserted->empty())
        deleteEntries(*inserted);
    if (QToolButton* edit = Button(bbiEDIT))
        edit->setEnabled(ldBtr && ldBtr->ldPosition != ldpNONE && !linesTruncated);
    setCaptions(false);
    lbLines->clearSelection();
    iSel = -1;
    // The focus returns to the field of the key in use: 1 the control account, 3 the balance,
    // otherwise the code.
    switch (ldBtr ? ldBtr->KeyNumber().number() : 2) {
    case 1: SetFocusedControl(elCtrlAcct); break;
    case 3: SetFocusedControl(elBalance); break;
    default: SetFocusedControl(elCode); break;
    }
    if (CurDcHd().Code.raw().isEmpty())
        lbLines->clear();
}

void TDrCrForm::Delete()
{
    if (ldMode != ldLOOKUP) {
        LineDelete();  // while editing the card, Delete deletes the selected line
        return;
    }
    TCustForm::Delete();
}

void TDrCrForm::DeleteInTransaction()
{
    TVexaBtrieve* dcln = Btr(dbDCLN);
    for (const drcr_line_class_type* item : *lnList) {
        // Lines are found by their own number; one that is no longer in the file is passed over,
        // and the rest are still deleted.
        const int32_t no = item->Line.No;
        TKeyBuff key{};
        std::memcpy(key, &no, sizeof no);
        int32_t ref = 0;
        dcln->FindRecord(keys::DCLN::No, key, ref, dcln->Data());
        if (dcln->IsamOK)
            dcln->DeleteRecord();
    }
}

void TDrCrForm::LineSelect(int aSel)
{
    if (ldMode == ldLOOKUP)
        return;
    // sFlag is down while the buttons and the focus change, and goes up again at the end.
    sFlag = false;
    const bool lineMode = aSel == 1;
    setCaptions(lineMode);
    auto enable = [this](TsbName b, bool on) {
        if (QToolButton* button = Button(b))
            button->setEnabled(on);
    };
    enable(bbiEDIT, lineMode);
    enable(bbiDELETE, lineMode);
    enable(bbiREG_GL, lineMode);
    bool linked = false, sendable = false;
    if (lineMode)
        lbLines->setFocus();
    if (lineMode && iSel >= 0 && iSel < lnList->Count()) {
        const drcr_line_record_type& l = lnList->At(iSel)->Line;
        // Unlinking is offered for the line's own entry; one known through its document alone does
        // not light the button.
        linked = l.TransNo != 0;
        sendable = SendableLine(iSel);
    }
    enable(bbiDEL_REG_GL, linked);
    enable(bbiSEND, sendable);
    sFlag = true;
}

bool TDrCrForm::SendableLine(int aSel) const
{
    if (aSel < 0 || aSel >= lnList->Count() || !debtorSide(dcGroup))
        return false;
    const drcr_line_record_type& l = lnList->At(aSel)->Line;
    // Sending needs a line of a debtor card with a debit amount and a number above 0.
    return l.DB > 0 && l.No > 0;
}

void TDrCrForm::lbLinesClick()
{
    if (ldMode == ldLOOKUP) {
        // While browsing no line can be chosen, so the click's selection is taken back.
        iSel = -1;
        lbLines->clearSelection();
        return;
    }
    if (lbLines->selectedItems().isEmpty())
        return;
    iSel = lbLines->currentRow();
    LineSelect(1);
}

// ---- the journal link of a line --------------------------------------------------------

void TDrCrForm::CtrlF10Click()
{
    const int row = selectedLine();
    if (row < 0)
        return;
    iSel = row;
    drcr_line_class_type* item = lnList->At(row);
    drcr_line_record_type& l = item->Line;
    // The line's own entry, else its document's; a link to nothing is dropped.
    int32_t shown = l.TransNo != 0 ? l.TransNo : l.docTransNo;
    // When the entry is gone, shown becomes 0 and the code below prepares a proposal for a new
    // one.
    if (shown != 0 && !vx::journalEntryExists(Btr(dbGLTH), shown)) {
        if (l.TransNo != 0) {
            trnList->Add(dctrNOT_FOUND, l.TransNo);
            l.TransNo = 0;
        }
        shown = 0;
    }
    // Called with the number of the entry. Zero and a number the line already has, by itself or
    // through its document, change nothing. It holds the item's pointer, so the line has to stay
    // in lnList while it can be called.
    const auto link = [this, item](int32_t aHeaderNo) {
        drcr_line_record_type& line = item->Line;
        if (aHeaderNo == 0 || aHeaderNo == line.TransNo || aHeaderNo == line.docTransNo)
            return;
        line.TransNo = aHeaderNo;
        trnList->Add(dctrINSERTED, aHeaderNo);  // deleted again should the card be cancelled
        ChangesPending = true;
        if (QToolButton* save = Button(bbiSAVE))
            save->setEnabled(true);
        FillLineList();
    };
    try {
        vx::GlProposal proposal;
        if (shown == 0) {
            const vx::DebtGlCard card{dcGroup, codeOf(elCtrlAcct->text()), codeOf(elAccount->text()),
                                      codeOf(elCode->text())};
            proposal = vx::debtLineProposal(
                l, card, {*Btr(dbGLJL), *Btr(dbTRAN), *Btr(dbACCT), *Btr(dbCUST)});
        }
        // On Terminated the method leaves at once, without touching the list or the window.
        if (vx::OpenJournalEntry(this, shown, proposal, link) == vx::GlWaitOutcome::Terminated)
            return;
    } catch (const EVexadorException& e) {
        vx::showRegistrationFailure(e);
    }
    if (iSel >= 0 && iSel < lbLines->count()) {
        lbLines->setCurrentRow(iSel);
        LineSelect(1);
    }
    raise();
    activateWindow();
}

void TDrCrForm::CtrlF8Click()
{
    if (ldMode == ldLOOKUP || emp || iSel < 0 || iSel >= lnList->Count())
        return;
    drcr_line_record_type& l = lnList->At(iSel)->Line;
    if (l.TransNo == 0)
        return;
    trnList->Add(dctrDELETED, l.TransNo);  // the entry goes when the card is saved
    l.TransNo = 0;
    ChangesPending = true;
    if (QToolButton* save = Button(bbiSAVE))
        save->setEnabled(true);
    // The mark depends on docTransNo now: 2 if the document has an entry, otherwise none. The
    // rebuilt list has lost its selection, so the row is set again.
    FillLineList();
    lbLines->setCurrentRow(iSel);
    LineSelect(1);
}

// ---- the card browser ------------------------------------------------------------------

void TDrCrForm::sbDrCrClick(int aKeyNo)
{
    if (ldMode != ldLOOKUP || !ldBtr || LookupDrCr || aKeyNo < 1 || aKeyNo > 3)
        return;
    // Kept for LookupDrCrSetData, which orders a row's texts by it; the captions below have to
    // stand in the same order.
    sKeyNo = aKeyNo;
    const QString account = QStringLiteral("Sąskaita"), code = QStringLiteral("Kodas"),
                  name = QStringLiteral("Pavadinimas"), debt = QStringLiteral("Skola");
    QStringList captions;
    QList<int> widths;
    switch (aKeyNo) {
    case 1: captions = {account, code, debt, name}; break;
    case 2: captions = {code, account, debt, name}; break;
    default: captions = {debt, account, code, name}; break;
    }
    // Columns grow with the header and do not shrink: at 1532 pixels the scale is 2 and the
    // account column is 160 wide, at 600 it stays 80.
    const double scale = gbHeader->width() > kHeaderWide ? double(gbHeader->width()) / kHeaderWide : 1.0;
    for (const QString& c : captions)
        widths << int((c == account ? 80 : c == code ? 92 : c == name ? 250 : 100) * scale);

    QString start;
    switch (aKeyNo) {
    case 1: start = elCtrlAcct->text(); break;
    case 2: start = elCode->text(); break;
    default: {
        int32_t errorPos = 0;
        // The typed balance is read as money and written back, so the search starts from the
        // file's own way of writing amounts.
        start = Money2Text(Str2Money(elBalance->text(), errorPos));
        break;
    }
    }
    const auto row = [this](const void*, TLookupItem& item) { LookupDrCrSetData(item); };
    vx::PickRequest r = vx::cardBrowseRequest(*this, TKeyNumber(uint8_t(aKeyNo)), start, {captions, widths, row});
    r.Accept = [this](const void*) { return CurDcHd()._Type == dcType; };
    vx::PickPlace place{gbHeader, true, {gbLines}, [this](TLookupListView* aList) {
                            static_cast<QGridLayout*>(gbHeader->layout())->addWidget(aList, 4, 0, 1, 6);
                        }};
    cardBrowser_.Start(place, "LookupDrCr", r);
}

void TDrCrForm::LookupDrCrSetData(TLookupItem& aItem)
{
    const QString account = headerText(itemCtrlAcct), code = headerText(itemCode),
                  debt = headerText(itemBalance);
    // The customer goes into a local record, leaving the card's buffer as it is.
    customer_record_type c{};
    const QString name = findByCode(Btr(dbCUST), CurDcHd().Code, c) ? c.Name.text().trimmed() : QString();
    QStringList texts;
    switch (sKeyNo) {
    case 1: texts = {account, code, debt, name}; break;
    case 2: texts = {code, account, debt, name}; break;
    default: texts = {debt, account, code, name}; break;
    }
    aItem.Caption = texts.takeFirst();
    aItem.SubItems = texts;
}

void TDrCrForm::LookupDrCrDblClick() { cardBrowser_.DblClick(); }

void TDrCrForm::LookupDrCrEnd() { cardBrowser_.End(); }

// ---- accounts and messages -------------------------------------------------------------

void TDrCrForm::sbAcctClick(TLookupEdit* aEdit)
{
    // The answer comes later as an event, so the asking field is remembered until accountPicked.
    accountAsker_ = aEdit;
    vx::AskChartForAccount(parentWidget(), aEdit->text());
}

void TDrCrForm::accountPicked(int32_t aPosition)
{
    // The same rule as in headerAccountFault, so a picked account passes that check.
    const auto detailOfCard = [](const account_record_type& a) { return a.AccType == 'D' && cardGroup(a.Group); };
    if (vx::takeAccountAt(Btr(dbACCT), accountAsker_, aPosition, detailOfCard) != vx::AccountPick::None)
        AcctChange();
}

bool TDrCrForm::event(QEvent* e)
{
    // A chart answer is taken first; other events go on to the base.
    return vx::chartPick(e, [this](int32_t aPosition) { accountPicked(aPosition); }) || TCustForm::event(e);
}

void TDrCrForm::WMDbChanged(const TWindowMessage& m)
{
    TCustForm::WMDbChanged(m);
    // The low byte names the file: 0x0105 gives 5.
    const int kind = int(m.WParam & 0xFF);
    if (cryFlag && kind == dbGNRL)
        FillCurrencies();
    if (cryFlag && kind == dbRATE && emp)
        ts1_cbCurrencyChange(true);
}

bool TDrCrForm::FormClose()
{
    if (actRunning)
        return false;
    if (inProgress)
        return TCustForm::FormClose();
    if (emp) {
        // A line under edit goes back to lnList, which owns it from then on, while a new line is
        // dropped. Setting emp to null keeps the destructor from freeing it again.
        if (lnMode == crlnEDIT && lnList)
            static_cast<void>(lnList->Insert(std::unique_ptr<drcr_line_class_type>(emp)));
        else
            delete emp;
        emp = nullptr;
    }
    return TCustForm::FormClose();
}
