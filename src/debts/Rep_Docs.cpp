// The register of money documents' build (debts/Rep_Docs.h).
#include "debts/Rep_Docs.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/KBL.h"
#include "data/MP_Dat.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerReportRows.h"
#include "ledger/LedgerRun.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"

#include <cstring>
#include <functional>
#include <map>

namespace vx {

namespace {

// The bytes of the number and customer keys the bounds are cut to (the kind segment follows).
constexpr int kNoBytes = 20, kCustomerBytes = 10;
constexpr uint8_t kNoItem = 2, kCustomerItem = 7;  // of MPTH's description

// Views the file's current record as a document header. Callers fetch it again after each move in
// the file.
const mp_trans_header_record_type& docOf(TVexaBtrieve& aDocuments)
{
    return rec<mp_trans_header_record_type>(aDocuments);
}

// Reads from the record the file now stands on. Only trailing blanks are cut, because leading
// blanks belong to a document number.
QString itemText(TVexaBtrieve& aDocuments, uint8_t aItem)
{
    QString text;
    Data2String(aDocuments, aDocuments.Data(), aItem, text);
    return TrimRightSpaces(text);
}

// The item of the first (or last) document on the key whose kind is aKind (any kind for 0).
bool edgeOfKind(TVexaBtrieve& aDocuments, TKeyNumber aKey, bool aLast, char aKind)
{
    // The kind is the last key segment, so the edge of one kind can't be sought directly; the walk
    // goes inward from the end until it meets one. On success the file stays on that record, and
    // rangesOf() reads it from there.
    aDocuments.SetKeyNumber(aKey);
    for (bool ok = aLast ? aDocuments.LastRecord() : aDocuments.FirstRecord(); ok;
         ok = aLast ? aDocuments.PrevRecord() : aDocuments.NextRecord())
        if (aKind == 0 || docOf(aDocuments).OrderType == aKind)
            return true;
    return false;
}

// Each bound is found on its own key, so the bounds need not come from one document. With N1 for
// customer C9 and N2 for customer C3, the result starts at number N1 and customer C3.
std::optional<DocRanges> rangesOf(TVexaBtrieve& aDocuments, char aKind)
{
    DocRanges r;
    struct Edge {
        TKeyNumber key;
        bool last;
        std::function<void()> take;
    };
    const Edge edges[] = {
        {keys::MPTH::CodeOrderType, false, [&] { r.FrNo = itemText(aDocuments, kNoItem); }},
        {keys::MPTH::CodeOrderType, true, [&] { r.ToNo = itemText(aDocuments, kNoItem); }},
        {keys::MPTH::PayeeCodeOrderType, false, [&] { r.FrCustomer = itemText(aDocuments, kCustomerItem); }},
        {keys::MPTH::PayeeCodeOrderType, true, [&] { r.ToCustomer = itemText(aDocuments, kCustomerItem); }},
        {keys::MPTH::DateOrderType, false, [&] { r.FrDate = docOf(aDocuments).Date; }},
        {keys::MPTH::DateOrderType, true, [&] { r.ToDate = docOf(aDocuments).Date; }},
    };
    for (const Edge& e : edges) {
        // One failed edge means there is no document of the kind, and half-filled ranges are not
        // returned. The file must still stand on the found record when take() runs.
        if (!edgeOfKind(aDocuments, e.key, e.last, aKind))
            return std::nullopt;
        e.take();
    }
    return r;
}

// A bound of the key: the typed text (or the date) with the kind letter in its type segment.
void boundKey(TKeyNumber aKey, const QString& aText, int32_t aDate, char aKind, TKeyBuff& aBuf)
{
    // run() searches with the whole buffer, so bytes behind the last segment must be zero and not
    // left over from earlier use.
    std::memset(aBuf, 0, sizeof aBuf);
    // The date key is the four raw bytes of the date with the kind at offset 4; the text is
    // ignored here.
    if (aKey == keys::MPTH::DateOrderType) {
        std::memcpy(aBuf, &aDate, sizeof aDate);
        aBuf[sizeof aDate] = uint8_t(aKind);
        return;
    }
    String2Key(dbMPTH, aKey, aText, aBuf);
    // The kind goes to offset 21 behind a number and to offset 10 behind a customer code.
    aBuf[aKey == keys::MPTH::CodeOrderType ? kNoBytes + 1 : kCustomerBytes] = uint8_t(aKind);
}

// Turns typed text into the form the index sorts by, then cuts it before the kind segment. The
// result can be compared byte by byte with what image() gives for a document. It serves the two
// text keys, so the date is passed as 0.
QByteArray boundImage(TKeyNumber aKey, const QString& aText, char aKind, int aBytes)
{
    TKeyBuff key{};
    boundKey(aKey, aText, 0, aKind, key);
    QByteArray image;
    Key2SortString(dbMPTH, aKey, key, image);
    return image.left(aBytes);
}

// Found tells a customer with an empty name from a code that has no customer record; in the second
// case the report prints the code itself.
struct CustomerText {
    QString Name, Register;
    bool Found = false;
};

// Builds one register in a single pass. run() walks the documents on the key of the chosen order,
// placeOf() sorts them into listed, skipped and end of walk, and writeDocument() adds rows and
// sums until writeEnd() prints the total. Counters and sums are not reset, so an object serves one
// run. It keeps references to the files, request, grids and hooks, which must outlive it.
class DocRegisterBuild {
public:
    DocRegisterBuild(const DocRegisterFiles& aFiles, const DocRegisterRequest& aRequest, TReportGrids& aGrids,
                     const RunHooks& aHooks)
        : customers_(*aFiles.Customers), docs_(*aFiles.Documents), request_(aRequest), grids_(aGrids),
          body_(aGrids.sgReportLines), hooks_(aHooks), key_(docOrderKey(aRequest.Order)),
          byCustomer_(key_ == keys::MPTH::PayeeCodeOrderType), columns_(byCustomer_ ? 5 : 7), amountCol_(columns_ - 1),
          kind_(kindOf(aRequest.Kind))
    {
        // Both text ranges are prepared whatever the order, since placeOf() tests number and
        // customer on every document it is given.
        const TKeyNumber number = keys::MPTH::CodeOrderType, customer = keys::MPTH::PayeeCodeOrderType;
        numbers_ = {boundImage(number, aRequest.FrNo, aRequest.Kind, kNoBytes),
                    boundImage(number, aRequest.ToNo, aRequest.Kind, kNoBytes)};
        customerBounds_ = {boundImage(customer, aRequest.FrCustomer, aRequest.Kind, kCustomerBytes),
                           boundImage(customer, aRequest.ToCustomer, aRequest.Kind, kCustomerBytes)};
    }

    int run();

private:
    static const MoneyDocKind& kindOf(char aLetter);
    void writeTitle();
    QStringList rule() const;
    QStringList cut(const QStringList& aCells) const;
    QByteArray image(uint8_t aItem, int aBytes) const;
    // Where the document stands against the ranges.
    enum class Place { Inside, Outside, Beyond };
    Place placeOf(const mp_trans_header_record_type& aDoc) const;
    const CustomerText& customer(const code_type& aCode);
    void closeCustomer();
    void writeDocument(const mp_trans_header_record_type& aDoc);
    void writeEnd();

    TVexaBtrieve& customers_;
    TVexaBtrieve& docs_;
    const DocRegisterRequest& request_;
    TReportGrids& grids_;
    TStringGrid& body_;
    const RunHooks& hooks_;
    // The next members are initialised from one another in declaration order: key_, byCustomer_,
    // columns_, amountCol_. Customer order gives 5 columns with the amount in 4, the other orders
    // 7 with the amount in 6. Moving a declaration would read a value not yet set.
    const TKeyNumber key_;
    const bool byCustomer_;
    const int columns_, amountCol_;
    const MoneyDocKind& kind_;
    LedgerBounds numbers_, customerBounds_;
    // Customers already looked up, by raw code, including codes that were not found.
    std::map<QByteArray, CustomerText> names_;
    int rows_ = 0, customerCount_ = 0;
    // Meaningful once rows_ is above 0; until then no document has set it.
    code_type lastCustomer_{};
    int64_t subtotal_ = 0, total_ = 0;
};

// An unknown letter throws while the object is being constructed, before anything is written to
// the grids. The returned reference points into the static table and stays valid.
const MoneyDocKind& DocRegisterBuild::kindOf(char aLetter)
{
    for (const MoneyDocKind& k : moneyDocKinds())
        if (k.Letter == aLetter)
            return k;
    throw AssertionFailure(QStringLiteral("ERROR in Rep_Docs: no money document kind ") + QLatin1Char(aLetter));
}

int DocRegisterBuild::run()
{
    writeTitle();

    TKeyBuff from{}, to{};
    // For the date key boundKey() uses the date alone, so the customer text passed in that case
    // has no effect.
    boundKey(key_, key_ == keys::MPTH::CodeOrderType ? request_.FrNo : request_.FrCustomer, request_.FrDate,
             request_.Kind, from);
    boundKey(key_, key_ == keys::MPTH::CodeOrderType ? request_.ToNo : request_.ToCustomer, request_.ToDate,
             request_.Kind, to);
    hooks_.startProgress(RecordsInKeyRange(docs_, key_, from, to), QStringLiteral("minutėlę..."));
    // Starts at the first key not below the from-bound, kind included. In date order with kind D,
    // documents of kind B on the first day are already passed over.
    for (bool ok = findGreaterOrEqual(docs_, key_, from, sizeof from); ok; ok = docs_.NextRecord()) {
        hooks_.step();
        hooks_.checkStop();
        const mp_trans_header_record_type& doc = docOf(docs_);
        // Kinds lie mixed within the range, because the kind is sorted behind the date, number or
        // customer.
        if (doc.OrderType != request_.Kind)
            continue;
        const Place place = placeOf(doc);
        // Outside merely skips a document, while Beyond proves that no later one on this key can
        // fit, so reading can stop.
        if (place == Place::Beyond)
            break;
        if (place == Place::Inside)
            writeDocument(doc);
    }
    hooks_.stopProgress();
    // With no document listed the body gets no total row, and the 0 returned tells the caller that
    // there is nothing to show.
    if (rows_ > 0)
        writeEnd();
    return rows_;
}

void DocRegisterBuild::writeTitle()
{
    grids_.sgTitle.appendRow({LtUpperCase(kind_.Plural + QStringLiteral(" rejestras"))});
    grids_.sgTitle.appendRow({QStringLiteral("NUO ") + IntDate2Str4(request_.FrDate) + QStringLiteral(" IKI ") +
                              IntDate2Str4(request_.ToDate)});
    const bool cash = isCashDocKind(kind_.Letter);
    const QStringList captions{QString(),
                               QStringLiteral("  Data  "),
                               QStringLiteral("   Nr.    "),
                               QStringLiteral(" Įm.kodas "),
                               QStringLiteral(" Klientas                      "),
                               cash ? QStringLiteral(" Asmuo                          ")
                                    : QStringLiteral("       Sąskaita     "),
                               cash ? QStringLiteral("    Suma    ") : QStringLiteral("   Suma    ")};
    startReportGrids(grids_, columns_, {rule(), cut(captions), rule()});
    grids_.sgNewPage.setRowCount(grids_.sgNewPage.RowCount() - 1);
}

// In customer order the register code and name columns, 3 and 4, are dropped, as the name stands
// in the subtotal block. Person or account moves from 5 to 3 and the amount from 6 to 4. Captions
// and rules both pass through here, which keeps them aligned.
QStringList DocRegisterBuild::cut(const QStringList& aCells) const
{
    QStringList cells = aCells;
    if (byCustomer_)
        cells.remove(3, 2);
    return cells;
}

QStringList DocRegisterBuild::rule() const
{
    const bool cash = isCashDocKind(kind_.Letter);
    // The widths repeat those of the captions in writeTitle(), for instance 12 for a cash amount
    // and 11 for the others; change them together. The first cell stays empty because column 0
    // carries the block marks.
    return cut({QString(), dashes(8), dashes(10), dashes(10), dashes(31), dashes(cash ? 32 : 20),
                dashes(cash ? 12 : 11)});
}

// Works on the current record of docs_, so it must be called before the walk moves on.
QByteArray DocRegisterBuild::image(uint8_t aItem, int aBytes) const
{
    QByteArray sort;
    Item2SortString(docs_, docs_.Data(), aItem, sort);
    return sort.left(aBytes);
}

// Both ends of every range count as inside. Dates are compared as numbers, numbers and customers
// as sort images.
DocRegisterBuild::Place DocRegisterBuild::placeOf(const mp_trans_header_record_type& aDoc) const
{
    const QByteArray number = image(kNoItem, kNoBytes), customer = image(kCustomerItem, kCustomerBytes);
    if (aDoc.Date >= request_.FrDate && aDoc.Date <= request_.ToDate && numbers_.holds(number) &&
        customerBounds_.holds(customer))
        return Place::Inside;
    // Only the walk's own key may end it. In number order a document dated after ToDate is just
    // Outside, since a higher number may still carry an earlier date.
    const bool beyond = key_ == keys::MPTH::DateOrderType     ? aDoc.Date > request_.ToDate
                        : key_ == keys::MPTH::CodeOrderType ? number > numbers_.To
                                                              : customer > customerBounds_.To;
    return beyond ? Place::Beyond : Place::Outside;
}

// Looks a code up once and answers from names_ afterwards. The reference stays valid while more
// codes are added, because a std::map does not move its elements.
const CustomerText& DocRegisterBuild::customer(const code_type& aCode)
{
    const QByteArray code = aCode.raw();
    auto it = names_.find(code);
    if (it != names_.end())
        return it->second;
    CustomerText t;
    if (findEqual(customers_, keys::CUST::Code, aCode.Chars, sizeof aCode.Chars)) {
        const auto& c = rec<customer_record_type>(customers_);
        t = {c.Name.text(), c._Register.text(), true};
    }
    // A miss is stored as well, with Found false, so an unknown code costs one search however many
    // documents carry it.
    return names_.emplace(code, t).first->second;
}

// The previous customer's subtotal block: rule, name and subtotal, rule marked "mEnd".
void DocRegisterBuild::closeCustomer()
{
    body_.appendRow(rule());
    const CustomerText& who = customer(lastCustomer_);
    const int row = body_.RowCount() - 1;
    // The name goes in the column just left of the amount, as does the caption of the grand total.
    body_.setCell(amountCol_ - 1, row, who.Found ? who.Name : lastCustomer_.text());
    body_.setCell(amountCol_, row, Money2Text(subtotal_));
    body_.appendRow({});
    QStringList end = rule();
    end[0] = QStringLiteral("mEnd");
    body_.appendRow(end);
}

void DocRegisterBuild::writeDocument(const mp_trans_header_record_type& aDoc)
{
    // Grouping relies on the walk being in customer order, which brings a customer's documents
    // together. The first document opens a block with "mBeg"; a change of code closes the old
    // block and opens the next.
    if (byCustomer_) {
        if (rows_ == 0) {
            body_.setCell(0, body_.RowCount() - 1, QStringLiteral("mBeg"));
            ++customerCount_;
        } else if (!sameCode(aDoc.Payee.Code, lastCustomer_)) {
            // Must come before the reset of subtotal_ and the change of lastCustomer_, because it
            // prints both. With 100 and 50 for one customer and 30 for the next, it prints 150
            // here and the new sum starts at 30.
            closeCustomer();
            body_.setCell(0, body_.RowCount() - 1, QStringLiteral("mBeg"));
            subtotal_ = 0;
            ++customerCount_;
        }
    }
    lastCustomer_ = aDoc.Payee.Code;
    const int row = body_.RowCount() - 1;
    body_.setCell(1, row, IntDate2Str4(aDoc.Date));
    body_.setCell(2, row, itemText(docs_, kNoItem));
    if (!byCustomer_) {
        const CustomerText& who = customer(aDoc.Payee.Code);
        body_.setCell(3, row, who.Register);
        body_.setCell(4, row, who.Found ? who.Name : aDoc.Payee.Code.text());
    }
    // Cash kinds show the person's name and payment kinds the payer's account, in column 3 in
    // customer order and 5 otherwise.
    body_.setCell(amountCol_ - 1, row,
                  isCashDocKind(aDoc.OrderType) ? aDoc.PersonName.text() : aDoc.Payer._Account.text());
    body_.setCell(amountCol_, row, Money2Text(aDoc.Payer.Amount));
    body_.appendRow({});
    // The subtotal grows in every order, but is printed in customer order alone.
    subtotal_ += aDoc.Payer.Amount;
    total_ += aDoc.Payer.Amount;
    ++rows_;
}

// The last customer's block is still open at this point, since writeDocument() closes a block when
// the next customer begins.
void DocRegisterBuild::writeEnd()
{
    // A single customer's subtotal would only repeat the total.
    if (byCustomer_ && customerCount_ > 1)
        closeCustomer();
    body_.appendRow(rule());
    const int row = body_.RowCount() - 1;
    body_.setCell(amountCol_ - 1, row, QStringLiteral("IŠ VISO"));
    body_.setCell(amountCol_, row, Money2Text(total_));
    body_.appendRow({});
}

}  // namespace

// The position in this table doubles as the id of the dialog's kind button: index 2 is R, for
// example. The table is built on the first call and lives until the program ends, so references to
// its entries may be kept.
const std::array<MoneyDocKind, 5>& moneyDocKinds()
{
    static const std::array<MoneyDocKind, 5> kinds{{
        {'B', QStringLiteral("Mokėjimo nurodymas"), QStringLiteral("Mokėjimo nurodymo"),
         QStringLiteral("Mokėjimo nurodymų")},
        {'D', QStringLiteral("Debeto pavedimas"), QStringLiteral("Debeto pavedimo"),
         QStringLiteral("Debeto pavedimų")},
        {'R', QStringLiteral("Kasos pajamų orderis"), QStringLiteral("Kasos pajamų orderio"),
         QStringLiteral("Kasos pajamų orderių")},
        {'P', QStringLiteral("Pinigų priėmimo kvitas"), QStringLiteral("Pinigų priėmimo kvito"),
         QStringLiteral("Pinigų priėmimo kvitų")},
        {'C', QStringLiteral("Kasos išlaidų orderis"), QStringLiteral("Kasos išlaidų orderio"),
         QStringLiteral("Kasos išlaidų orderių")},
    }};
    return kinds;
}

bool isCashDocKind(char aLetter) { return aLetter == 'R' || aLetter == 'P' || aLetter == 'C'; }

// Customer and Person leave the switch together and share the payee key, so both also get the
// subtotals per customer.
TKeyNumber docOrderKey(DocOrder aOrder)
{
    switch (aOrder) {
    case DocOrder::Number: return keys::MPTH::CodeOrderType;
    case DocOrder::Date: return keys::MPTH::DateOrderType;
    case DocOrder::Customer:
    case DocOrder::Person: break;
    }
    return keys::MPTH::PayeeCodeOrderType;
}

DocRanges docFileRanges(TVexaBtrieve& aDocuments)
{
    // Kind 0 accepts any document. An empty file is recognised by its record count, without
    // walking the keys.
    const std::optional<DocRanges> r = aDocuments.RecordCount() == 0 ? std::nullopt : rangesOf(aDocuments, 0);
    if (!r)
        throw EVexadorException(1020, QStringLiteral("Banko/kasos"));
    return *r;
}

// Unlike docFileRanges() this does not throw when nothing is found, so the dialog can mark the
// kind and stay open.
std::optional<DocRanges> docKindRanges(TVexaBtrieve& aDocuments, char aKind) { return rangesOf(aDocuments, aKind); }

int buildDocRegister(const DocRegisterFiles& aFiles, const DocRegisterRequest& aRequest, TReportGrids& aGrids,
                     const RunHooks& aHooks)
{
    // The temporary lives until run() has returned, so the references it keeps to the arguments
    // hold for the whole build.
    return DocRegisterBuild(aFiles, aRequest, aGrids, aHooks).run();
}

}  // namespace vx
