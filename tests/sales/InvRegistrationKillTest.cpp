// Issued invoices with their stock and debt lines, saved by a second program that is killed
// outright at seeded moments of a run of fifteen, on a store file and on a server folder:
// whatever moment, no debt line is left that its invoice does not link, no link points to
// nothing, no issued invoice is left with neither its debt line nor the mark that its line is
// still to be made (and a marked one offers to finish it when it is opened again), the
// buyer's card holds the sum of its lines, each product card holds what its lines say, with an
// issued invoice's three issues all there and a prepared one's none, and every file the run
// does not write is as it was. Every other invoice's line is made without a question, inside
// its save; the rest wait on the debt card, two of them left unsaved. Kills while a card waits
// and just after a registration are among the moments.
#include "InvoiceFormFixture.h"

#include "data/DrCr_Dat.h"
#include "data/Prod_Dat.h"
#include "debts/DrCrLines.h"
#include "debts/DrCr_Dlg.h"
#include "ledger/LedgerRun.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "stock/CardLines.h"
#include "support/KillRun.h"
#include "support/MessageBoxRecorder.h"
#include "support/PackedField.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace {

constexpr int kKillInvoices = 15;
constexpr int kKillQuestionFlagsAt = 64;
// Stock and debt without a question, both Yes; the journal entry not asked, No.
constexpr uint8_t kKillUnasked = 1 | 2 | 4 | 8 | 16 | 32;
// The same with the debt question asked.
constexpr uint8_t kKillAsked = 1 | 2 | 16 | 32;
// The odd invoices wait on their card, every third of those cards closed unsaved.
constexpr int kKillForms = kKillInvoices / 2;
bool killAsked(int aInvoice) { return aInvoice % 2 == 1; }
bool killLeftUnsaved(int aForm) { return aForm % 3 == 2; }
constexpr int kKillUnsaved = 2;
// The files a run writes; every other one stays as set up.
const std::set<std::string> kKillWritten = {"vexainvc.db", "vexainln.db", "vexapdhd.db", "vexapdln.db",
                                            "vexadchd.db", "vexadcln.db", "vexacust.db"};

const char* const kKillProducts[] = {"P1", "P2", "P3"};
constexpr int32_t kKillReceived = 7 + 11 + 40;  // each product's three lots

QByteArray killInvoiceNumber(int aIndex) { return "SF-" + QByteArray::number(aIndex + 1); }

// A trial's company: three products with three lots each (FIFO), the buyer PIRK's
// receivable card on 2410, and fifteen prepared invoices of PIRK of a line of each product.
class SalesBooks : public vxtest::InvoiceForm {
public:
    explicit SalesBooks(bool aOnServer = false) : InvoiceForm({.OnServer = aOnServer})
    {
        addAccount({.Code = "2410", .Group = 'T'});
        addAccount({.Code = "90", .Group = 'K'});
        changeSettings("DEFAULT INVOICE", [](QByteArray& r) {
            code_type c{};
            c.setRaw("2410");
            std::memcpy(r.data() + vx::gnrl::CreditSalesAcctAt, c.Chars, sizeof c.Chars);
            r[kKillQuestionFlagsAt] = char(kKillUnasked);
        });
        customers.addCard('C', "2410", "PIRK", "90");
        // Each card holds what its lots say, as the stock's own save leaves a card: a kill
        // before the first invoice's save leaves the cards as made here.
        for (const char* code : kKillProducts) {
            product_header_record_type card = vxtest::productCard("2010", code, "S");
            card.OnHandUnits = kKillReceived;
            card.OnHand = 7 * 100 + 11 * 130 + 40 * 170;
            card.LstPrchDate = 20240305;
            products.addCard(card);
            products.addLine(card, {.Kind = '+', .Date = 20240105, .Units = 7, .Cost = 100});
            products.addLine(card, {.Kind = '+', .Date = 20240205, .Units = 11, .Cost = 130});
            products.addLine(card, {.Kind = '+', .Date = 20240305, .Units = 40, .Cost = 170});
        }
        for (int i = 0; i < kKillInvoices; ++i) {
            numbers_.push_back(killInvoiceNumber(i));
            const auto units = [i](int aLine) { return int32_t(1 + (i + aLine) % 3); };
            addInvoice({.Code = numbers_.back().constData(), .Date = 20240610},
                       {{"P1", units(0), 1000}, {"P2", units(1), 1000}, {"P3", units(2), 1000}});
        }
        untouched_ = std::make_unique<vxtest::UntouchedFiles>(CompanyFolder, kKillWritten);
    }
    void TestBody() override {}

    // What a killed run must never leave, each as a failure naming the record.
    void expectWhole()
    {
        std::map<QByteArray, invoice_header_record_type> invoices;
        for (const QByteArray& r : records(dbINVC)) {
            const auto* h = reinterpret_cast<const invoice_header_record_type*>(r.constData());
            invoices[h->InvCode.raw()] = *h;
        }
        ASSERT_EQ(invoices.size(), std::size_t(kKillInvoices));
        std::map<int32_t, drcr_line_record_type> lines;
        for (const QByteArray& r : records(dbDCLN)) {
            const auto* l = reinterpret_cast<const drcr_line_record_type*>(r.constData());
            lines[l->No] = *l;
        }
        TVexaBtrieve& cards = file(dbDCHD);
        ASSERT_TRUE(cards.StepFirstRecord());
        const int32_t cardAt = cards.Position();
        const auto card = vx::rec<drcr_header_record_type>(cards);

        // Every debt line is linked by its invoice, and every link reaches its line.
        int64_t balance = 0;
        for (const auto& [no, l] : lines) {
            balance += vx::drcrLineRoundedNet(l);
            const auto it = invoices.find(l.Doc.Code.raw());
            ASSERT_NE(it, invoices.end()) << "a debt line of no invoice: " << l.Doc.Code.raw().constData();
            EXPECT_EQ(it->second.LinkedCredit.LnRecNo, no) << "a debt line its invoice does not link: " << it->first.constData();
            EXPECT_EQ(it->second.LinkedCredit.HdRecNo, cardAt) << it->first.constData();
        }
        EXPECT_EQ(vxtest::fieldCopy(card.Balance), balance) << "the card's total is not its lines'";
        for (const auto& [number, h] : invoices) {
            if (h.LinkedCredit.LnRecNo != 0) {
                EXPECT_TRUE(lines.count(h.LinkedCredit.LnRecNo)) << "a link to nothing: " << number.constData();
            }
            // The stock and the status are saved together: issued means issued on the stock.
            EXPECT_EQ(h.Status == invsISSUED, h.Mode == invmISSUED) << number.constData();
            // An issued invoice has its debt line, or says that it is still to be made.
            if (h.Status == invsISSUED) {
                EXPECT_TRUE(h.LinkedCredit.LnRecNo != 0 || TInvcForm::DebtLinePending(h))
                    << "an issued invoice with neither its debt line nor the mark of it: " << number.constData();
            }
        }
        expectPendingOffered();
        untouched_->expectAsBefore();

        // Each card holds what was received less what the issued invoices took; each invoice's
        // stock lines are all there (one card's at least per product) or none.
        std::map<QByteArray, int32_t> taken;
        for (const QByteArray& r : records(dbINLN)) {
            const auto* l = reinterpret_cast<const invoice_detail_record_type*>(r.constData());
            const auto it = invoices.find(l->InvCode.raw());
            if (it != invoices.end() && it->second.Mode == invmISSUED)
                taken[l->Item.ProdCode.raw()] += l->Item.Units;
        }
        for (const char* code : kKillProducts) {
            TVexaBtrieve& pdhd = file(dbPDHD);
            const product_header_record_type probe = vxtest::productCard("2010", code, "S");
            ASSERT_TRUE(vx::findCard(pdhd, probe.CtrlAcct, probe.ProdCode, probe.Store));
            const auto stock = vx::rec<product_header_record_type>(pdhd);
            EXPECT_EQ(stock.OnHandUnits, kKillReceived - taken[code]) << code;
            std::map<QByteArray, int> movesOf;
            for (const product_line_record_type& l : products.lines(probe))
                ++movesOf[l.Doc.Code.raw()];
            for (const auto& [number, h] : invoices)
                EXPECT_EQ(movesOf[number] > 0, h.Mode == invmISSUED) << code << " " << number.constData();
        }
    }

    int issued()
    {
        int n = 0;
        for (const QByteArray& r : records(dbINVC))
            n += reinterpret_cast<const invoice_header_record_type*>(r.constData())->Mode == invmISSUED;
        return n;
    }
    int debtLines() { return int(records(dbDCLN).size()); }
    int pending()
    {
        int n = 0;
        for (const QByteArray& r : records(dbINVC))
            n += TInvcForm::DebtLinePending(*reinterpret_cast<const invoice_header_record_type*>(r.constData()));
        return n;
    }

    // Each invoice marked pending, opened as its user would open it again, offers to finish it.
    void expectPendingOffered()
    {
        std::vector<int32_t> marked;
        TVexaBtrieve& f = file(dbINVC);
        for (bool ok = f.StepFirstRecord(); ok; ok = f.StepNextRecord())
            if (TInvcForm::DebtLinePending(vx::rec<invoice_header_record_type>(f)))
                marked.push_back(f.Position());
        for (const int32_t at : marked) {
            vxtest::MessageBoxRecorder boxes;
            boxes.queueAnswer(vx::mrNo);
            showing(at);
            QCoreApplication::processEvents();
            EXPECT_TRUE(boxes.texts().join(u'|').contains(QStringLiteral("Ar užregistruoti dabar?")))
                << "a pending invoice opened without the offer: " << boxes.texts().join(u'|').toStdString();
        }
    }

private:
    std::vector<QByteArray> numbers_;
    std::unique_ptr<vxtest::UntouchedFiles> untouched_;
};

// The second program's run: every invoice shown, set issued and saved; an odd one's debt
// question answered Yes and the debt card it opens saved as a user would (its line page's
// Save), or every third such card closed unsaved; an even one's line made without a question.
TEST(DISABLED_SalesRegistrationKill, Child)
{
    if (!vxtest::KillChild::active())
        GTEST_SKIP() << "run by SalesRegistrationKill";
    vxtest::DocumentKillChild<TInvcForm> run;
    SalePriceDecimals = 2;
    run.answerCards<TDrCrForm>(killLeftUnsaved);
    run.saveEachRecord(dbINVC, [&run](TInvcForm& f, int aIndex) {
        DefaultInvoice[kKillQuestionFlagsAt] = char(killAsked(aIndex) ? kKillAsked : kKillUnasked);
        f.rgStatus->button(InvoiceLetterIndex(InvoiceStatuses, invsISSUED))->setChecked(true);
        if (killAsked(aIndex))
            run.boxes.queueAnswer(vx::mrYes);  // "Ar atlikti įrašą skolų įmonei …?"
    });
}

void expectWholeRun(SalesBooks& aBooks)
{
    EXPECT_EQ(aBooks.issued(), kKillInvoices);
    EXPECT_EQ(aBooks.debtLines(), kKillInvoices - kKillUnsaved);
    EXPECT_EQ(aBooks.pending(), kKillUnsaved) << "a card left unsaved leaves its invoice marked";
}

TEST(SalesRegistrationKill, AKilledRunLeavesEveryIssuedInvoiceWithItsDebtLineOrItsMark)
{
    vxtest::killTrials<SalesBooks>({.Child = "SalesRegistrationKill.Child", .Seed = 20240610,
                                    .Documents = kKillInvoices, .AtDocument = true, .Waits = kKillForms},
                                   expectWholeRun);
}

TEST(SalesRegistrationKill, AKilledRunOnAServerLeavesEveryIssuedInvoiceWithItsDebtLineOrItsMark)
{
    vxtest::killTrials<vxtest::OnServer<SalesBooks>>(
        {.Child = "SalesRegistrationKill.Child", .Seed = 20240611, .Documents = kKillInvoices, .AtDocument = true,
         .Waits = kKillForms},
        [](SalesBooks& aBooks) { expectWholeRun(aBooks); });
}

}  // namespace
