/*
 * Holds what the stock card reports share: the range scan over the cards, helpers for card lines
 * and text cells, and the base form with its range edits, dates and buttons. A derived form adds
 * controls to Options, reads the ranges through Ranges() and starts its build with RunReport. In a
 * build, ProdCardScan turns the range texts into byte strings that sort like the keys, walks the
 * cards along one key and calls a visitor for those inside all four ranges. An empty text leaves
 * that end of its range open.
 */
#include "stock/ProdReport.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerReportForm.h"
#include "ledger/LedgerRun.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/Report.h"
#include "shell/ReportChoices.h"
#include "shell/ReportPreview.h"
#include "shell/ReportRun.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

namespace {

// The card key that begins with each field, and the characters of the field that count.
constexpr std::array<TKeyNumber, 4> kFieldKey = {keys::PDHD::CtrlAcctProdCodeStore, keys::PDHD::ProdCodeStoreCtrlAcct,
                                                  keys::PDHD::StoreProdCodeCtrlAcct, keys::PDHD::Name};
// Indexed by ProdRangeField like kFieldKey; the edits of TProdReportForm accept the same numbers
// of characters, so a change has to be made in both places.
constexpr std::array<int, 4> kBoundLength = {10, 13, 10, 53};

// Gives one end of a range as bytes that compare in key order. Empty text becomes all 0x00 for the
// lower end or all 0xFF for the upper, so it excludes nothing; other text is converted through the
// key that begins with the field and cut to the field's length, for example 13 bytes for a code,
// which drops the key's other parts.
QByteArray boundOf(vx::ProdRangeField aField, const QString& aText, bool aUpper)
{
    const int len = kBoundLength[aField];
    if (aText.isEmpty())
        return QByteArray(len, aUpper ? char(0xFF) : '\0');
    TKeyBuff buf{};
    String2Key(dbPDHD, kFieldKey[aField], aText, buf);
    QByteArray sort;
    Key2SortString(dbPDHD, kFieldKey[aField], buf, sort);
    return sort.left(len);
}

QString keyText(TVexaBtrieve& aCards, vx::ProdRangeField aField, bool aLast)
{
    aCards.SetKeyNumber(kFieldKey[aField]);
    if (!(aLast ? aCards.LastRecord() : aCards.FirstRecord()))
        return {};
    QString text;
    // Data fields are counted from 1 and ProdRangeField from 0, hence the + 1, as in fieldSort.
    Data2String(aCards, aCards.Data(), uint8_t(aField + 1), text);
    return text.trimmed();
}

}  // namespace

namespace vx {

// Offers the first and last value of each field, read from the two ends of its key. An empty card
// file throws, so the callers need no case for missing defaults.
ProdRanges prodRangeDefaults(TVexaBtrieve& aCards)
{
    if (aCards.RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("Atsargų kortelės"));
    ProdRanges r;
    for (ProdRangeField f : {prAcct, prCode, prStore, prName})
        r[f] = {keyText(aCards, f, false), keyText(aCards, f, true)};
    return r;
}

void forCardLines(TVexaBtrieve& aLines, const product_header_record_type& aCard, int32_t aToDate,
                  const std::function<bool(const product_line_record_type&)>& aVisit)
{
    product_line_record_type rec{};
    rec.CtrlAcct = aCard.CtrlAcct;
    rec.ProdCode = aCard.ProdCode;
    rec.Store = aCard.Store;
    TKeyBuff key{};
    // Copies three fields in one go, which requires CtrlAcct, ProdCode and Store to lie next to
    // each other in the record, in key order. The rest of the key stays zero, ahead of the card's
    // dates.
    std::memcpy(key, &rec.CtrlAcct, sizeof rec.CtrlAcct + sizeof rec.ProdCode + sizeof rec.Store);
    int32_t ref = 0;
    const auto ofCard = [&] {
        return std::memcmp(&rec.CtrlAcct, &aCard.CtrlAcct, sizeof rec.CtrlAcct) == 0 &&
               std::memcmp(&rec.ProdCode, &aCard.ProdCode, sizeof rec.ProdCode) == 0 &&
               std::memcmp(&rec.Store, &aCard.Store, sizeof rec.Store) == 0;
    };
    // The key orders lines by card and then by date, so the first line of another card or after
    // aToDate ends the walk; aToDate itself is included. The visitor can end it sooner by
    // returning false.
    for (aLines.SearchRecord(keys::PDLN::CtrlAcctProdCodeStoreDateNo, key, ref, &rec);
         aLines.IsamOK && ofCard() && rec.Date <= aToDate;
         aLines.xNextRecord(keys::PDLN::CtrlAcctProdCodeStoreDateNo, key, ref, &rec))
        if (!aVisit(rec))
            return;
}

// aColumns gives the target columns of code, store, name and measure in that order. 0 or less
// means not printed, so column 0 cannot take one of these texts, and aRow must already be long
// enough for the others.
void cardTextCells(const product_header_record_type& aCard, const std::array<int, 4>& aColumns, QStringList& aRow)
{
    const QString texts[4] = {aCard.ProdCode.text(), Code2String(aCard.Store), aCard.Name.text(),
                              aCard.ItemMeasure.text()};
    for (std::size_t i = 0; i < 4; ++i)
        if (aColumns[i] > 0)
            aRow[aColumns[i]] = texts[i];
}

// A null file or an unknown account returns false with aName emptied, so no name from an earlier
// call is left in it.
bool accountNameOf(TVexaBtrieve* aAccounts, const code_type& aAcct, QString& aName)
{
    aName.clear();
    if (!aAccounts || !findEqual(*aAccounts, keys::ACCT::Code, &aAcct, sizeof aAcct))
        return false;
    aName = rec<account_record_type>(*aAccounts).Name.text();
    return true;
}

// Hides a card whose Assembly is not 'N' while the production setting in DefaultInvoice is 'N';
// with another setting no card is hidden.
bool kitCardHidden(const product_header_record_type& aCard)
{
    return aCard.Assembly != 'N' && byteAt(DefaultInvoice, gnrl::ProductionAt) == 'N';
}

ProdCardScan::ProdCardScan(TVexaBtrieve& aCards, const ProdRanges& aRanges, TKeyNumber aSortKey)
    : cards_(aCards), ranges_(aRanges), key_(aSortKey)
{
    // The bounds are converted once here, so the scan compares plain bytes for each card.
    for (ProdRangeField f : {prAcct, prCode, prStore, prName}) {
        from_[f] = boundOf(f, aRanges[f].From, false);
        to_[f] = boundOf(f, aRanges[f].To, true);
    }
}

QByteArray ProdCardScan::fieldSort(ProdRangeField aField, const product_header_record_type& aCard) const
{
    QByteArray sort;
    Item2SortString(cards_, &aCard, uint8_t(aField + 1), sort);
    // Cut to the same length as the bounds from boundOf, so that a value equal to a bound compares
    // equal and stays in the range.
    return sort.left(kBoundLength[aField]);
}

bool ProdCardScan::inRange(const product_header_record_type& aCard) const
{
    for (ProdRangeField f : {prAcct, prCode, prStore, prName}) {
        const QByteArray s = fieldSort(f, aCard);
        if (s < from_[f] || s > to_[f])
            return false;
    }
    return true;
}

// aPosition is the position that run gave its visitor. The result tells whether the card could be
// read, so it has to be tested before aCard is used.
bool ProdCardScan::reread(int32_t aPosition, product_header_record_type& aCard)
{
    TKeyBuff key{};
    int32_t ref = aPosition;
    cards_.xGetRecord(key_, key, ref, &aCard);
    return cards_.IsamOK;
}

void ProdCardScan::run(const RunHooks& aHooks,
                       const std::function<void(const product_header_record_type&, int32_t)>& aVisit)
{
    // Finds the field that the scan key begins with. The key has to be one of kFieldKey; another
    // would give index 4, past the end of the range arrays.
    const auto first = ProdRangeField(std::find(kFieldKey.begin(), kFieldKey.end(), key_) - kFieldKey.begin());
    TKeyBuff start{}, end{};
    // A scan by name starts at the beginning of the key even when a lower name is given; inRange
    // then passes over the cards below it.
    if (first != prName && !ranges_[first].From.isEmpty())
        String2Key(dbPDHD, key_, ranges_[first].From, start);
    if (ranges_[first].To.isEmpty())
        std::memset(end, 0xFF, sizeof end);
    else
        String2Key(dbPDHD, key_, ranges_[first].To, end);
    aHooks.startProgress(RecordsInKeyRange(cards_, key_, start, end), QStringLiteral("minutėlę..."));

    product_header_record_type card{};
    TKeyBuff key;
    std::memcpy(key, start, sizeof key);
    int32_t ref = 0;
    // The search falls back to the card before the start: the range test passes it over.
    for (cards_.SearchRecord(key_, key, ref, &card); cards_.IsamOK; cards_.xNextRecord(key_, key, ref, &card)) {
        aHooks.step();
        aHooks.checkStop();
        // The key begins with this field, so the cards that follow cannot come back into its range
        // and the scan can stop. The other three fields are not in order and are left to inRange.
        if (fieldSort(first, card) > to_[first])
            break;
        if (!inRange(card))
            continue;
        // The visitor gets copies of the position and the card, apart from the variables that the
        // next xNextRecord call takes.
        const int32_t position = ref;
        const product_header_record_type read = card;
        aVisit(read, position);
    }
}

}  // namespace vx

// Makes the four column boxes and returns them through the references. TProdSaleDocsForm casts the
// layout to QVBoxLayout and inserts a box at index 2, so the layout type and the order code,
// store, name, measure matter to callers.
QGroupBox* vx::textColumnsBox(QWidget* aParent, QCheckBox*& aCode, QCheckBox*& aStore, QCheckBox*& aName,
                              QCheckBox*& aMeasure)
{
    auto* columns = new QGroupBox(QStringLiteral("Spausdinti"), aParent);
    columns->setObjectName(QStringLiteral("GroupBox2"));
    auto* boxes = new QVBoxLayout(columns);
    const auto check = [&](const char* aObject, const QString& aCaption) {
        auto* c = new QCheckBox(aCaption, columns);
        c->setObjectName(QLatin1String(aObject));
        boxes->addWidget(c);
        return c;
    };
    aCode = check("cbProdCode", QStringLiteral("Kodą"));
    aStore = check("cbStore", QStringLiteral("Sandėlį"));
    aName = check("cbName", QStringLiteral("Pavadinimą"));
    aMeasure = check("cbMeasure", QStringLiteral("Matą"));
    return columns;
}

// ---- TProdReportForm ------------------------------------------------------------------

namespace {

const char* const kRangeNames[] = {"CtrlAcct", "ProdCode", "Store", "Name"};
const char16_t* const kRangeCaptions[] = {u"Nuo sąskaitos", u"Nuo kodo", u"Nuo sandėlio", u"Nuo pavadinimo"};

}  // namespace

TProdReportForm::TProdReportForm(QWidget* aOwner, const QString& aName, const QString& aCaption)
    : TProdForm(aOwner, aName, {bbiPREV, bbiSAVE, bbiPRINT, bbiPDF, bbiCANCEL, _bbiEXIT})
{
    setWindowTitle(aCaption);
    // The defaults come first: an empty file leaves nothing half built behind.
    const vx::ProdRanges defaults = vx::prodRangeDefaults(*Btr(dbPDHD));
    // Kept so that Choices can pass the offered values along with the entered ones.
    offered_ = defaults;

    auto* layout = new QVBoxLayout(this);
    if (NavPanel)
        layout->addWidget(NavPanel);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    layout->addWidget(GroupBox1, 1);
    auto* outer = new QVBoxLayout(GroupBox1);
    // The browser of the base goes below this page, which it hides while it is open.
    auto* page = new QWidget(GroupBox1);
    outer->addWidget(page, 1);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int f = 0; f < 4; ++f) {
        for (int side = 0; side < 2; ++side) {
            auto* e = new TLookupEdit(page);
            e->setObjectName((side ? QStringLiteral("elTo") : QStringLiteral("elFr")) + QLatin1String(kRangeNames[f]));
            e->setMaxLength(f == vx::prName ? 53 : f == vx::prCode ? 13 : 10);
            vx::setControlTag(e, f + 1);
            BindProductEdit(e);
            (side ? elTo : elFr)[std::size_t(f)] = e;
            // Side 0 takes columns 0 and 1 of the row, side 1 columns 2 and 3; the end of the
            // store range, f = 2, gets its label at row 2, column 2 and its edit at column 3.
            grid->addWidget(new QLabel(side ? QStringLiteral("Iki") : QString::fromUtf16(kRangeCaptions[f]), page), f,
                            side * 2);
            grid->addWidget(e, f, side * 2 + 1);
            e->setText(side ? defaults[std::size_t(f)].To : defaults[std::size_t(f)].From);
        }
        connect(elFr[std::size_t(f)]->RightButton(), &QAction::triggered, page, [this, page] {
            // The page is hidden just when a browser did open; AfterProductList below shows it
            // again.
            if (ProductLookupOpen())
                page->hide();
        });
        connect(elTo[std::size_t(f)]->RightButton(), &QAction::triggered, page, [this, page] {
            if (ProductLookupOpen())
                page->hide();
        });
    }
    auto* lDate = new QLabel(QStringLiteral("Data"), page);
    // UsePeriod finds lDate and imDate by these names and uses them without a null test, and
    // TProdPurchaseSaleForm looks up lDate as well.
    lDate->setObjectName(QStringLiteral("lDate"));
    auto* imDate = new QLabel(page);
    imDate->setObjectName(QStringLiteral("imDate"));
    grid->addWidget(lDate, 4, 0);
    grid->addWidget(imDate, 4, 1);
    dtDate = new TDemoDate(imDate);
    dtDate->setDate(IntDate2DateTime(TodayIntDate()));
    Options = new QGridLayout();
    // Has to be attached here, since derived constructors take the page from
    // Options->parentWidget().
    grid->addLayout(Options, 5, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    AfterProductList([page] { page->show(); });
    ProductAccept = [this](const void*) {
        bool accept = true;
        LookupFromProductCheckData(accept);
        return accept;
    };

    vx::setReportButtons(*this, [this] { F10Click(false); });
    if (QToolButton* print = PrintButton())
        print->setToolTip(QStringLiteral("Vykdyti"));
    if (QToolButton* pdf = PdfButton()) {
        pdf->setToolTip(QStringLiteral("Perkelti į PDF pagal formą"));
        // Drops the button's earlier connections to this form, so that a click leads to
        // F10Click(true) alone.
        pdf->disconnect(this);
        pdf->setEnabled(false);
        connect(pdf, &QToolButton::clicked, this, [this] { F10Click(true); });
    }
    ldMode = ldLOOKUP;
}

QToolButton* TProdReportForm::PrintButton() const { return Button(bbiPRINT); }
QToolButton* TProdReportForm::PdfButton() const { return Button(bbiPDF); }

vx::ProdRanges TProdReportForm::Ranges() const
{
    vx::ProdRanges r;
    for (std::size_t f = 0; f < 4; ++f)
        r[f] = {elFr[f]->text(), elTo[f]->text()};
    return r;
}

QString TProdReportForm::Choices() const
{
    static const char16_t* const what[] = {u"sąskaitos", u"kodai", u"sandėliai", u"pavadinimai"};
    vx::ReportChoices choices;
    const vx::ProdRanges ranges = Ranges();
    for (std::size_t f = 0; f < ranges.size(); ++f)
        choices.range(QString::fromUtf16(what[f]), ranges[f].From, ranges[f].To, offered_[f].From, offered_[f].To);
    AddChoices(choices);
    return choices.text();
}

void TProdReportForm::AddChoices(vx::ReportChoices&) const {}

int32_t TProdReportForm::ReportDate() const { return DateTime2IntDate(dtDate->Date()); }

int32_t TProdReportForm::FromDate() const { return dtFrDate ? DateTime2IntDate(dtFrDate->Date()) : 0; }

// Turns the single date into a period: dtDate becomes its end and a new dtFrDate its start. Can
// run once per form, because it renames the two labels it searches for, and a second call would
// find neither.
void TProdReportForm::UsePeriod(int32_t aFrom, int32_t aTo)
{
    auto* lDate = GroupBox1->findChild<QLabel*>(QStringLiteral("lDate"));
    auto* imDate = GroupBox1->findChild<QLabel*>(QStringLiteral("imDate"));
    QWidget* page = imDate->parentWidget();
    auto* grid = qobject_cast<QGridLayout*>(page->layout());
    lDate->setObjectName(QStringLiteral("lToDate"));
    lDate->setText(QStringLiteral("Iki"));
    imDate->setObjectName(QStringLiteral("toImage"));
    // The to date's picker holds the cell of its placeholder: it moves over for the from date.
    QWidget* toPicker = dtDate->GetControl();
    // The label and picker leave columns 0 and 1 of row 4 to the from date and return in columns 2
    // and 3.
    grid->removeWidget(lDate);
    grid->removeWidget(toPicker);
    auto* lFrDate = new QLabel(QStringLiteral("Nuo datos"), page);
    lFrDate->setObjectName(QStringLiteral("lFrDate"));
    auto* frImage = new QLabel(page);
    frImage->setObjectName(QStringLiteral("frImage"));
    grid->addWidget(lFrDate, 4, 0);
    grid->addWidget(frImage, 4, 1);
    grid->addWidget(lDate, 4, 2);
    grid->addWidget(toPicker, 4, 3);
    dtFrDate = new TDemoDate(frImage);
    dtFrDate->setDate(IntDate2DateTime(aFrom));
    dtDate->setDate(IntDate2DateTime(aTo));
    dtFrDate->setOnChange([this](QObject*) { dtDateChange(); });
    dtDate->setOnChange([this](QObject*) { dtDateChange(); });
    // Called directly so that the colours and Print match the starting dates without waiting for a
    // change.
    dtDateChange();
}

void TProdReportForm::dtDateChange()
{
    if (!dtFrDate)
        return;
    // Equal dates pass. A form that never called UsePeriod has left above, so its Print button is
    // not touched here.
    const bool wrong = dtDate->Date() < dtFrDate->Date();
    const QColor colour = wrong ? kDateErrorColor : QApplication::palette().base().color();
    dtFrDate->setColor(colour);
    dtDate->setColor(colour);
    if (QToolButton* print = PrintButton())
        print->setEnabled(!wrong);
}

// Judges the card that is current in the dbPDHD file, so the browser has to stand on the picked
// card when this is called.
void TProdReportForm::LookupFromProductCheckData(bool& Accept) const
{
    const auto* card = static_cast<const product_header_record_type*>(Btr(dbPDHD)->Data());
    Accept = !vx::kitCardHidden(*card);
}

void TProdReportForm::RunReport(uint16_t aReportNo, const QString& aCaption,
                                const std::function<int(TReportGrids&, const vx::RunHooks&)>& aBuild,
                                bool aShowViewer)
{
    // The licence check comes last, so it is not reached while a report is running or the product
    // browser is open.
    if (inProgress || ProductLookupOpen() || !CheckLicence(pwREPORT))
        return;
    vx::runDialogReport(*this,
                        {.ReportNo = aReportNo,
                         .Caption = aCaption,
                         .Options = GroupBox1,
                         .Buttons = {PrintButton(), PdfButton()},
                         .PreviewOnly = PreviewOnly,
                         .ShowViewer = aShowViewer},
                        [&aBuild, choices = Choices()](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
                            // Set before the build, which therefore finds the text already in the
                            // grids.
                            aGrids.Choices = choices;
                            return aBuild(aGrids, aHooks);
                        });
}
