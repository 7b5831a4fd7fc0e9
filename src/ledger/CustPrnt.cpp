/*
 * Prints the customer list, limited by four from/to ranges and sorted by one of their keys. The
 * form offers the first and last keys of the file as defaults, Request turns the edits into a
 * plain request, and F10Click hands it to buildCustomerList inside a report run. That function
 * walks the file along the sort key and tests each record against all four ranges. Ranges, keys,
 * lengths, edit Tags and sort buttons share one order, code, name, registration code, property, so
 * the parallel arrays must be changed together.
 */
#include "ledger/CustPrnt.h"

#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/MyForms.h"
#include "shell/Report.h"
#include "shell/ReportChoices.h"
#include "shell/ReportLayout.h"
#include "shell/ReportPreview.h"
#include "shell/ReportRun.h"
#include "shell/Run.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The four ranges by CUST key (1 code, 2 name, 3 registration code, 4 property) and the
// characters of each that count.
constexpr std::array<TKeyNumber, 4> kRangeKey = {keys::CUST::Code, keys::CUST::Name, keys::CUST::Register,
                                                  keys::CUST::Proprty};
// Indexed like kRangeKey; it also limits what can be typed into the edits, so no typed character
// is ignored by the comparison.
constexpr std::array<int, 4> kBoundLength = {10, 53, 11, 10};

// Turns one bound into the byte string that fieldSortString gives for a record, cut to the same
// length, so the two compare byte by byte. An empty text leaves that side open: all zero bytes lie
// below every value, and all 0xFF bytes above, as QByteArray compares bytes unsigned.
QByteArray boundOf(int range, const QString& text, bool upper)
{
    const TKeyNumber key = kRangeKey[range];
    const int len = kBoundLength[range];
    if (text.isEmpty())
        return QByteArray(len, upper ? char(0xFF) : '\0');
    TKeyBuff buf;
    String2Key(dbCUST, key, text, buf);
    QByteArray sort;
    Key2SortString(dbCUST, key, buf, sort);
    return sort.left(len);
}

QByteArray fieldSortString(int range, const customer_record_type& c)
{
    TKeyBuff buf;
    Record2Key(dbCUST, &c, kRangeKey[range], buf);
    QByteArray sort;
    Key2SortString(dbCUST, kRangeKey[range], buf, sort);
    return sort.left(kBoundLength[range]);
}

QString keyText(TVexaBtrieve& cust, TKeyNumber key, bool last)
{
    TKeyBuff buf{};
    if (last)
        cust.LastKey(key, buf);
    else
        cust.FirstKey(key, buf);
    // The read fails when the key has no entry; the bound then stays empty, which boundOf treats
    // as open.
    if (!cust.IsamOK)
        return {};
    QString text;
    Key2String(dbCUST, key, buf, text);
    return text.trimmed();
}

// One run of dashes for each of the eight printed columns, in the order of the captions.
const QString kRule[] = {QString(8, u'-'), QString(8, u'-'), QString(20, u'-'), QString(8, u'-'),
                         QString(9, u'-'), QString(10, u'-'), QString(20, u'-'), QString(20, u'-')};

}  // namespace

namespace vx {

// Throws for an empty file, so a request is returned only when there is something to list.
CustomerListRequest customerListDefaults(TVexaBtrieve& aCust)
{
    if (aCust.RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("Kliento"));
    CustomerListRequest r;
    r.Code = {keyText(aCust, keys::CUST::Code, false), keyText(aCust, keys::CUST::Code, true)};
    r.Name = {keyText(aCust, keys::CUST::Name, false), keyText(aCust, keys::CUST::Name, true)};
    // The lower bound stays empty here and for the property, so customers without either value are
    // part of the default list.
    r.Register = {QString(), keyText(aCust, keys::CUST::Register, true)};
    r.Property = {QString(), keyText(aCust, keys::CUST::Proprty, true)};
    return r;
}

// Returns the number of rows added, or -1 when cancelled; each of the three callbacks may be
// empty. The grids are set up first, then the file is read along the sort key from the lower
// bound. The sort range decides where the walk starts and ends, while the other three only filter.
int buildCustomerList(TVexaBtrieve& aCust, const CustomerListRequest& aRequest, TReportGrids& g,
                      const std::function<bool()>& aCancelled, const std::function<void(int)>& aProgressStart,
                      const std::function<void()>& aProgressStep)
{
    const CustomerListRange* ranges[] = {&aRequest.Code, &aRequest.Name, &aRequest.Register, &aRequest.Property};
    // A sort number outside 0 to 3 falls back to the code, so it can index the arrays below.
    const int sortRange = aRequest.Sort >= 0 && aRequest.Sort <= 3 ? aRequest.Sort : 0;
    const TKeyNumber sortKey = kRangeKey[sortRange];
    std::array<QByteArray, 4> from, to;
    for (int k = 0; k < 4; ++k) {
        from[k] = boundOf(k, ranges[k]->From, false);
        to[k] = boundOf(k, ranges[k]->To, true);
    }

    g.sgTitle.setColCount(1);
    g.sgTitle.appendRow({Kbl2String(KblUpperCase(String2Kbl(QStringLiteral("Klientai"))))});
    g.sgNewPage.clear();
    g.sgNewPage.setRowCount(1);
    g.sgNewPage.setColCount(9);
    g.sgNewPage.FixedCols = 1;
    // The first cell belongs to the fixed column and stays blank; with the eight texts it fills
    // the nine columns.
    QStringList rule{QString()}, captions{QString()};
    for (const QString& r : kRule)
        rule << r;
    captions << QStringLiteral("Klientas") << QStringLiteral("Požymis") << QStringLiteral("Pavadinimas")
             << QStringLiteral("Įm.kodas") << QStringLiteral("PVM kodas") << QStringLiteral("Tel.")
             << QStringLiteral("Adresas") << QStringLiteral("Sąskaita");
    g.sgNewPage.appendRow(rule);
    g.sgNewPage.appendRow(captions);
    g.sgNewPage.appendRow(rule);
    g.sgReportLines.clear();
    g.sgReportLines.setRowCount(1);
    g.sgReportLines.setColCount(9);
    g.sgReportLines.FixedCols = 1;
    g.Used[0] = g.Used[2] = g.Used[3] = true;  // title, continuation header, body

    // The zeroed start stands for an empty lower bound: the walk then begins at the lowest key.
    TKeyBuff start{}, end{};
    if (!ranges[sortRange]->From.isEmpty())
        String2Key(dbCUST, sortKey, ranges[sortRange]->From, start);
    // Mirrors the zeroed start: an open upper bound becomes the highest key, so the progress count
    // covers the rest of the file.
    if (ranges[sortRange]->To.isEmpty())
        std::memset(end, 0xFF, sizeof end);
    else
        String2Key(dbCUST, sortKey, ranges[sortRange]->To, end);
    // Counts the records in the sort range, not the rows to print, because the step below runs for
    // skipped records too.
    if (aProgressStart)
        aProgressStart(RecordsInKeyRange(aCust, sortKey, start, end));

    customer_record_type c{};
    TKeyBuff key;
    // The walk moves its key along, so it gets a copy of the start.
    std::memcpy(key, start, sizeof key);
    int32_t ref = 0;
    int rows = 0;
    // The search falls back to the record before the start: the range test skips it.
    for (aCust.SearchRecord(sortKey, key, ref, &c); aCust.IsamOK; aCust.xNextRecord(sortKey, key, ref, &c)) {
        // The step lets waiting events through: a cancel they bring is seen before the grids are touched.
        if (aProgressStep)
            aProgressStep();
        // Rows added before the cancel stay in the grids, so the caller must not use them after
        // -1.
        if (aCancelled && aCancelled())
            return -1;
        bool inside = true, past = false;
        // Stops at the first range that fails. A record refused by an earlier range is skipped
        // without being tested against the sort range.
        for (int k = 0; k < 4 && inside; ++k) {
            const QByteArray s = fieldSortString(k, c);
            if (s < from[k])
                inside = false;
            else if (s > to[k]) {
                inside = false;
                // Only a value above the sort range ends the walk, as the records come in that
                // key's order. When sorting by name with codes up to "M", a customer coded "Z" is
                // just skipped, because the next name may have code "A".
                past = k == sortRange;
            }
        }
        if (past)
            break;
        if (!inside)
            continue;
        // Seven texts in CustomerColumn order; the blank first cell and the bank account bring the
        // row to nine.
        const QStringList cols = customerColumnTexts(c);
        g.sgReportLines.appendRow({QString(), cols[0], cols[1], cols[2], cols[3], cols[4], cols[5], cols[6],
                                   c.BankAccount.text()});
        ++rows;
    }
    return rows;
}

}  // namespace vx

// ---- TCustomerPrintForm -------------------------------------------------------------

namespace {

constexpr uint16_t kCustomerListReport = 1049;

// The edits of one range box in the order of their Tags (the CUST keys).
const char* const kRangeNames[] = {"Code", "Name", "Register", "Property"};
const char16_t* const kRangeCaptions[] = {u"Kliento", u"Pavadinimo", u"Įm.kodo", u"Požymio"};

// Initialised at program start for its side effect: this makes the dialog class known by its name.
const bool customerPrintFormRegistered =
    registerDialogClass<TCustomerPrintForm>(QStringLiteral("TCustomerPrintForm"), {.ShowAtOnce = true});

}  // namespace

TCustomerPrintForm::TCustomerPrintForm(QWidget* aOwner)
    : TCustForm(aOwner, QStringLiteral("TCustomerPrintForm"), {bbiPREV, bbiCOPY, bbiSAVE, bbiCANCEL})
{
    setWindowTitle(QStringLiteral("Spausdinti"));
    // The defaults come first: an empty file leaves nothing half built behind.
    const vx::CustomerListRequest defaults = vx::customerListDefaults(*Btr(dbCUST));

    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* row = new QHBoxLayout(box);
    auto* from = new QGroupBox(QStringLiteral("Nuo"), box);
    auto* to = new QGroupBox(QStringLiteral("Iki"), box);
    // Both boxes return their edits in Tag order, which the assignments below rely on.
    const std::array<TLookupEdit*, 4> fr = rangeBox(from, QStringLiteral("elFr"));
    const std::array<TLookupEdit*, 4> tt = rangeBox(to, QStringLiteral("elTo"));
    elFrCode = fr[0], elFrName = fr[1], elFrRegister = fr[2], elFrProperty = fr[3];
    elToCode = tt[0], elToName = tt[1], elToRegister = tt[2], elToProperty = tt[3];
    rgSort = new QGroupBox(QStringLiteral("Rūšiuoti pagal"), box);
    rgSort->setObjectName(QStringLiteral("rgSort"));
    rgSortButtons = new QButtonGroup(rgSort);
    auto* sorts = new QVBoxLayout(rgSort);
    const QString sortCaptions[] = {QStringLiteral("Klientą"), QStringLiteral("Pavadinimą"), QStringLiteral("Įm.kodą"),
                                    QStringLiteral("Požymį")};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(sortCaptions[i], rgSort);
        // The button's id is the request's Sort value and so the index into kRangeKey.
        rgSortButtons->addButton(b, i);
        sorts->addWidget(b);
    }
    row->addWidget(from, 2);
    row->addWidget(to, 2);
    row->addWidget(rgSort, 1);

    if (QToolButton* execute = Button(bbiCOPY)) {
        execute->setToolTip(QStringLiteral("Vykdyti"));
        execute->setEnabled(true);
        // Drops the button's existing connections to the form, so a click no longer starts a copy
        // as well. It must come before the connect below, which it would otherwise undo.
        execute->disconnect(this);
        connect(execute, &QToolButton::clicked, this, [this] { F10Click(); });
    }
    // Comes after rangeBox has bound all eight edits, as BindCustomerEdit has to run before it.
    ControlsBuilt();
    resize(640, 240);
    setDefaults(defaults);
    // Kept so that F10Click can set the user's ranges beside the ones first offered.
    offered_ = defaults;
    // In this mode a picked customer fills a range edit without marking a change or enabling Save.
    ldMode = ldLOOKUP;
    PostAfterCreate();
}

std::array<TLookupEdit*, 4> TCustomerPrintForm::rangeBox(QGroupBox* aBox, const QString& aPrefix)
{
    std::array<TLookupEdit*, 4> edits{};
    auto* form = new QFormLayout(aBox);
    for (int i = 0; i < 4; ++i) {
        auto* e = new TLookupEdit(aBox);
        e->setObjectName(aPrefix + QLatin1String(kRangeNames[i]));
        e->setMaxLength(kBoundLength[std::size_t(i)]);
        // The Tag is the range's index plus 1; it selects the key and columns of the browser and
        // the field written back.
        vx::setControlTag(e, i + 1);
        BindCustomerEdit(e);
        form->addRow(QString::fromUtf16(kRangeCaptions[i]), e);
        edits[std::size_t(i)] = e;
    }
    return edits;
}

void TCustomerPrintForm::setDefaults(const vx::CustomerListRequest& d)
{
    elFrCode->setText(d.Code.From);
    elToCode->setText(d.Code.To);
    elFrName->setText(d.Name.From);
    elToName->setText(d.Name.To);
    elFrRegister->setText(d.Register.From);
    elToRegister->setText(d.Register.To);
    elFrProperty->setText(d.Property.From);
    elToProperty->setText(d.Property.To);
    rgSortButtons->button(0)->setChecked(true);
}

vx::CustomerListRequest TCustomerPrintForm::Request() const
{
    vx::CustomerListRequest r;
    r.Code = {elFrCode->text(), elToCode->text()};
    r.Name = {elFrName->text(), elToName->text()};
    r.Register = {elFrRegister->text(), elToRegister->text()};
    r.Property = {elFrProperty->text(), elToProperty->text()};
    // checkedId gives -1 when no button is checked; that becomes 0, the sort by code.
    r.Sort = std::max(0, rgSortButtons->checkedId());
    return r;
}

// Builds and shows the report from the present ranges, and closes the dialog only if the list was
// built to the end. A second call during a run returns at once.
void TCustomerPrintForm::F10Click()
{
    TVexaBtrieve* cust = Btr(dbCUST);
    if (inProgress || !cust)
        return;
    // Taken before the run, since events are handled during it and the edits could change
    // meanwhile.
    const vx::CustomerListRequest request = Request();
    // The title states none of the ranges.
    vx::ReportChoices choices;
    const std::pair<const char16_t*, vx::CustomerListRange vx::CustomerListRequest::*> ranges[] = {
        {u"kodai", &vx::CustomerListRequest::Code},
        {u"pavadinimai", &vx::CustomerListRequest::Name},
        {u"įm. kodai", &vx::CustomerListRequest::Register},
        {u"požymiai", &vx::CustomerListRequest::Property}};
    // Each range goes in with the offered one beside it, picked from both requests through the
    // same member pointer.
    for (const auto& [what, range] : ranges)
        choices.range(QString::fromUtf16(what), (request.*range).From, (request.*range).To, (offered_.*range).From,
                      (offered_.*range).To);
    choices.option(rgSortButtons);
    // Set only after the stop test has passed, so it tells a finished run from a stopped one
    // below.
    bool built = false;
    vx::runDialogReport(*this, {.ReportNo = kCustomerListReport, .Caption = QStringLiteral("Klientai")},
                        [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
                            aGrids.Choices = choices.text();
                            // The hook may be unassigned, so it is tested before the call; without
                            // it the run cannot be stopped this way.
                            const auto stop = [&aHooks] { return aHooks.stopRequested && aHooks.stopRequested(); };
                            const int rows = vx::buildCustomerList(
                                *cust, request, aGrids, stop,
                                [&aHooks](int aMax) { aHooks.startProgress(aMax, QStringLiteral("minutėlę...")); },
                                [&aHooks] { aHooks.step(); });
                            // A close asked during the last record counts as well: the user wanted out.
                            if (rows < 0 || stop())
                                throw vx::RunStopped();
                            built = true;
                            return rows;
                        });
    // A stopped run closed the dialog already.
    if (built)
        done(vx::mrOk);
}

// With an empty customer file the constructor throws, so the exception reaches the caller and no
// dialog is run.
void vx::RunCustomerPrint(QWidget* aOwner)
{
    auto* form = new TCustomerPrintForm(aOwner);
    // exec frees the form when it ends (it deletes itself when closed).
    form->exec();
}
