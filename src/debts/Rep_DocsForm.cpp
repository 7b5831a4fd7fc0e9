// TDocReportForm: the dialog of the register of money documents (debts/Rep_Docs.h).
#include "debts/Rep_Docs.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "ledger/LedgerReportForm.h"
#include "ledger/LedgerRun.h"
#include "shell/Comps.h"
#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/MyDlgs.h"
#include "shell/ReportChoices.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Registers and implements the dialog for the register of money documents. The chosen kind drives
// it: rgTypeClick() looks up the kind's ranges, fills the edits and dates, or bars the report when
// the kind has no document. Date changes go through dtDateChange(), which marks a reversed pair by
// colour, and enableReport() derives the state of the report button from those colours and
// kindEmpty_. F10Click() turns the controls into a request for buildDocRegister(). The document
// browser serves both edits and dates, and remembers its target in Active or dateTarget_ until a
// record is picked.
const bool docReportFormRegistered =
    registerDialogClass<TDocReportForm>(QStringLiteral("TDocReportForm"), {.ShowAtOnce = true});

constexpr uint8_t kNoItem = 2, kDateItem = 3, kCustomerItem = 7, kAmountItem = 13, kContentItem = 18;

// The button gets no "Tag", unlike the range edits; sbMPClick() recognises it by its pointer.
QToolButton* dateButton(QWidget* aParent, const QString& aName)
{
    auto* b = new QToolButton(aParent);
    b->setObjectName(aName);
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("Dokumentai nuo šios datos"));
    return b;
}

}  // namespace

TDocReportForm::TDocReportForm(QWidget* aOwner)
    : TDebtReportForm(aOwner, QStringLiteral("TDocReportForm"), QStringLiteral("Banko/kasos dokumentų registras"), 150,
                      {dbCUST, dbMPTH})
{
    // Comes before any control, because an empty document file raises 1020 here and the dialog is
    // then not created.
    const vx::DocRanges ranges = vx::docFileRanges(*Btr(dbMPTH));
    offered_ = ranges;
    auto* columns = new QHBoxLayout;
    Fields->addLayout(columns);
    auto* form = new QFormLayout;
    columns->addLayout(form, 1);
    const QString to = QStringLiteral("Iki");
    elFrNo = docEdit(QStringLiteral("elFrNo"), QStringLiteral("Nuo dokumento"), keys::MPTH::CodeOrderType);
    elToNo = docEdit(QStringLiteral("elToNo"), QStringLiteral("Iki dokumento"), keys::MPTH::CodeOrderType);
    elfrCustomer = docEdit(QStringLiteral("elfrCustomer"), QStringLiteral("Nuo pirkėjo"), keys::MPTH::PayeeCodeOrderType);
    elToCustomer = docEdit(QStringLiteral("elToCustomer"), QStringLiteral("Iki pirkėjo"), keys::MPTH::PayeeCodeOrderType);
    form->addRow(QStringLiteral("Nuo nr."), vx::pairRow(GroupBox1, elFrNo, elToNo, to));
    form->addRow(QStringLiteral("Nuo kliento"), vx::pairRow(GroupBox1, elfrCustomer, elToCustomer, to));
    auto* dates = new QWidget(GroupBox1);
    auto* datesRow = new QHBoxLayout(dates);
    datesRow->setContentsMargins(0, 0, 0, 0);
    auto* frImage = new QLabel(dates);
    frImage->setObjectName(QStringLiteral("dtFrImage"));
    auto* toImage = new QLabel(dates);
    toImage->setObjectName(QStringLiteral("dtToImage"));
    sbFrDate = dateButton(dates, QStringLiteral("sbFrDate"));
    sbToDate = dateButton(dates, QStringLiteral("sbToDate"));
    datesRow->addWidget(frImage, 1);
    datesRow->addWidget(sbFrDate);
    datesRow->addWidget(new QLabel(to, dates));
    datesRow->addWidget(toImage, 1);
    datesRow->addWidget(sbToDate);
    form->addRow(QStringLiteral("Nuo datos"), dates);
    rgSort = vx::addRadioGroup(GroupBox1, form, QStringLiteral("rgSort"), QStringLiteral("Rūšiuoti pagal"),
                               {QStringLiteral("Nr."), QStringLiteral("Datą"), QStringLiteral("Klientą"),
                                QStringLiteral("Asmenį")});
    typeBox_ = new QGroupBox(QStringLiteral("Dokumentas"), GroupBox1);
    typeBox_->setObjectName(QStringLiteral("rgType"));
    typeBox_->setAutoFillBackground(true);
    auto* typeRows = new QVBoxLayout(typeBox_);
    rgType = new QButtonGroup(typeBox_);
    rgType->setObjectName(QStringLiteral("rgType"));
    // The button id is the index in moneyDocKinds(), and Request() and rgTypeClick() use it to
    // find the kind again.
    for (std::size_t i = 0; i < vx::moneyDocKinds().size(); ++i) {
        auto* b = new QRadioButton(vx::moneyDocKinds()[i].Caption, typeBox_);
        rgType->addButton(b, int(i));
        typeRows->addWidget(b);
    }
    columns->addWidget(typeBox_);
    resize(700, 300);

    dtFrDate = new TDemoDate(frImage);
    dtToDate = new TDemoDate(toImage);
    for (TDemoDate* d : {dtFrDate, dtToDate})
        d->setOnChange([this](QObject*) { dtDateChange(); });
    connect(sbFrDate, &QToolButton::clicked, this, [this] { sbMPClick(sbFrDate); });
    connect(sbToDate, &QToolButton::clicked, this, [this] { sbMPClick(sbToDate); });
    elFrNo->setText(ranges.FrNo);
    elToNo->setText(ranges.ToNo);
    elfrCustomer->setText(ranges.FrCustomer);
    elToCustomer->setText(ranges.ToCustomer);
    // The period's first day and today remain in the dates when the first kind has no document;
    // otherwise rgTypeClick() below replaces them with that kind's dates. If today belongs to no
    // period, both dates are today.
    int32_t periodBegin = TodayDate, periodEnd = TodayDate;
    if (const uint8_t p = PeriodOfDate(TodayDate); p != 0)
        PeriodBounds(p, periodBegin, periodEnd);
    dtFrDate->setDate(IntDate2DateTime(periodBegin));
    dtToDate->setDate(IntDate2DateTime(TodayDate));
    connect(rgType, &QButtonGroup::idClicked, this, [this] { rgTypeClick(); });
    // setChecked() does not emit idClicked, so the handler is called by hand to load the first
    // kind.
    rgType->button(0)->setChecked(true);
    rgTypeClick();
    rgSort->button(1)->setChecked(true);
    ControlsBuilt();
    PostAfterCreate();
}

TLookupEdit* TDocReportForm::docEdit(const QString& aName, const QString& aHint, TKeyNumber aKey)
{
    TLookupEdit* e = vx::codeEdit(GroupBox1, aName, aHint);
    // A number holds up to 20 characters: a shorter edit would cut the last one off the range.
    if (aKey == keys::MPTH::CodeOrderType)
        e->setMaxLength(20);
    // The key number kept here later selects both the browser's order and the item that a pick
    // copies back.
    e->setProperty("Tag", int(aKey.number()));
    vx::onSearch(e, [this, e] { sbMPClick(e); });
    return e;
}

// The colours set by dtDateChange() are the sole record of a wrong date pair, so changing how
// errors are painted also changes when the report is allowed. Without a print button nothing
// happens.
void TDocReportForm::enableReport()
{
    const bool datesOk = dtFrDate->Color() != kDateErrorColor && dtToDate->Color() != kDateErrorColor;
    if (QToolButton* print = Button(bbiPRINT))
        print->setEnabled(datesOk && !kindEmpty_);
}

void TDocReportForm::rgTypeClick()
{
    kindEmpty_ = false;
    // An earlier choice of an empty kind left its button disabled and the box coloured; both are
    // undone before the new kind is judged.
    for (QAbstractButton* b : rgType->buttons())
        b->setEnabled(true);
    typeBox_->setPalette(QPalette());
    // With nothing checked the id is -1, and max() turns it into the first kind.
    const int chosen = std::max(0, rgType->checkedId());
    const vx::MoneyDocKind& kind = vx::moneyDocKinds()[std::size_t(chosen)];
    mpType = kind.Letter;
    const std::optional<vx::DocRanges> r = vx::docKindRanges(*Btr(dbMPTH), mpType);
    if (!r) {
        // An empty kind keeps the previous ranges in the edits. Its button is disabled until
        // another kind is chosen, and the report button is updated before the message appears.
        kindEmpty_ = true;
        QPalette error = typeBox_->palette();
        error.setColor(QPalette::Window, kDateErrorColor);
        typeBox_->setPalette(error);
        rgType->button(chosen)->setEnabled(false);
        enableReport();
        ShowInfo(EVexadorException(1020, kind.Singular).message());
        return;
    }
    elFrNo->setText(r->FrNo);
    elToNo->setText(r->ToNo);
    elfrCustomer->setText(r->FrCustomer);
    elToCustomer->setText(r->ToCustomer);
    dtFrDate->setDate(IntDate2DateTime(r->FrDate));
    dtToDate->setDate(IntDate2DateTime(r->ToDate));
    // The two dates are set one after the other and may be reversed in between: going from March
    // to June, the from-date passes the old to-date first. This last call judges the final pair.
    dtDateChange();
}

void TDocReportForm::dtDateChange()
{
    // Both colours are cleared first, so a corrected pair loses its mark. Equal dates are accepted
    // and give a register of one day.
    const QColor window = QApplication::palette().base().color();
    dtFrDate->setColor(window);
    dtToDate->setColor(window);
    if (dtToDate->Date() < dtFrDate->Date()) {
        dtFrDate->setColor(kDateErrorColor);
        dtToDate->setColor(kDateErrorColor);
    }
    enableReport();
}

vx::DocRegisterRequest TDocReportForm::Request() const
{
    vx::DocRegisterRequest r;
    r.Kind = vx::moneyDocKinds()[std::size_t(std::max(0, rgType->checkedId()))].Letter;
    // The cast needs the buttons of rgSort in the order of DocOrder: 0 is Number, 1 Date, 2
    // Customer, 3 Person. No choice counts as Number.
    r.Order = vx::DocOrder(std::max(0, rgSort->checkedId()));
    r.FrDate = DateTime2IntDate(dtFrDate->Date());
    r.ToDate = DateTime2IntDate(dtToDate->Date());
    // The texts are passed untrimmed, since leading blanks are part of a document number.
    r.FrNo = elFrNo->text();
    r.ToNo = elToNo->text();
    r.FrCustomer = elfrCustomer->text();
    r.ToCustomer = elToCustomer->text();
    return r;
}

void TDocReportForm::F10Click()
{
    // Repeats the bar of the disabled report button for calls that do not come through it.
    if (kindEmpty_)
        return;
    const vx::DocRegisterRequest request = Request();
    mpType = request.Kind;
    sKeyNo = vx::docOrderKey(request.Order);
    const vx::MoneyDocKind& kind = vx::moneyDocKinds()[std::size_t(std::max(0, rgType->checkedId()))];
    // The lambda refers to the local request, so the build has to finish before this method
    // returns.
    runReport(vx::kDocRegisterReport, kind.Plural + QStringLiteral(" rejestras"), true,
              [this, &request](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
                  return vx::buildDocRegister({Btr(dbCUST), Btr(dbMPTH)}, request, aGrids, aHooks);
              });
}

void TDocReportForm::sbMPClick(QWidget* aControl)
{
    if (lookupOpen() || inProgress)
        return;
    // For a date button the cast gives null, so a pick has one target: Active for an edit,
    // dateTarget_ for a button.
    Active = qobject_cast<TLookupEdit*>(aControl);
    const bool byDate = aControl == sbFrDate || aControl == sbToDate;
    dateTarget_ = byDate ? (aControl == sbFrDate ? dtFrDate : dtToDate) : nullptr;
    sKeyNo = byDate ? keys::MPTH::DateOrderType : TKeyNumber(uint8_t(aControl->property("Tag").toInt()));
    // The item follows the key: numbers copy item 2, customers item 7. For a date the pick reads
    // the record's Date directly.
    itemNo = byDate ? kDateItem : sKeyNo == keys::MPTH::CodeOrderType ? kNoItem : kCustomerItem;
    QString start;
    if (byDate) {
        const int32_t date = DateTime2IntDate((aControl == sbFrDate ? dtFrDate : dtToDate)->Date());
        // The browser takes its start as text, so the four bytes of the date are wrapped in a
        // string instead of being formatted as a readable date.
        start = Ansi2String(QByteArray(reinterpret_cast<const char*>(&date), sizeof date));  // the key bytes
    } else {
        start = Active ? Active->text() : QString();
    }
    struct Column {
        QString caption;
        uint8_t item;
        int width;
    };
    const Column no{QStringLiteral("Nr."), kNoItem, 100}, date{QStringLiteral("Data"), kDateItem, 70},
        sum{QStringLiteral("Suma"), kAmountItem, 80}, customer{QStringLiteral("Klientas"), kCustomerItem, 86},
        content{QStringLiteral("Turinys"), kContentItem, 150};
    // The column of the browsed key leads, so the list reads in its sort order; the other columns
    // follow in a fixed sequence.
    const QList<Column> shown = sKeyNo == keys::MPTH::CodeOrderType   ? QList<Column>{no, date, sum, customer, content}
                                : sKeyNo == keys::MPTH::DateOrderType ? QList<Column>{date, no, sum, customer, content}
                                                                      : QList<Column>{customer, no, date, sum, content};
    QStringList captions;
    QList<int> widths;
    QList<uint8_t> items;
    for (const Column& c : shown) {
        captions << c.caption;
        widths << c.width;
        items << c.item;
    }
    TVexaBtrieve& docs = *Btr(dbMPTH);
    vx::PickRequest r;
    r.File = &docs;
    r.Key = sKeyNo;
    r.Start = start;
    // Compares with mpType at the time of the call, so the list shows documents of the kind last
    // chosen.
    r.Accept = [this](const void* aRecord) {
        return static_cast<const mp_trans_header_record_type*>(aRecord)->OrderType == mpType;
    };
    // The item numbers are captured by value, as the list may ask for rows after this method has
    // returned. They run parallel to the captions: the first text is the row's caption, the others
    // its sub-items.
    r.Columns = {captions, widths, [&docs, items](const void* aRecord, TLookupItem& aItem) {
                     QStringList texts;
                     for (uint8_t i : items) {
                         QString text;
                         Data2String(docs, aRecord, i, text);
                         texts << TrimRightSpaces(text);
                     }
                     aItem.Caption = texts.takeFirst();
                     aItem.SubItems = texts;
                 }};
    r.Picked = [this, &docs](const void* aRecord) {
        // Checked before Active, because a search button's pick sets a date and has no edit to
        // write to.
        if (dateTarget_) {
            dateTarget_->setDate(IntDate2DateTime(static_cast<const mp_trans_header_record_type*>(aRecord)->Date));
        } else if (Active) {
            QString text;
            Data2String(docs, aRecord, itemNo, text);
            Active->setText(TrimRightSpaces(text));  // numbers keep their leading blanks
        }
    };
    pickOther("LookupFromMP", r);
}

void TDocReportForm::AddChoices(vx::ReportChoices& aChoices) const
{
    // The title states the kind and the period.
    aChoices.range(QStringLiteral("numeriai"), elFrNo->text(), elToNo->text(), offered_.FrNo, offered_.ToNo);
    aChoices.range(QStringLiteral("klientai"), elfrCustomer->text(), elToCustomer->text(), offered_.FrCustomer,
                   offered_.ToCustomer);
    // Index 1 is also the button the constructor checks; change both together.
    aChoices.option(rgSort, 1);  // the dialog offers the order of dates
}
