// Issued invoices with their stock and debt lines, saved by a second program that is killed
// outright at seeded moments of a run of fifteen: whatever moment, no debt line is left that
// its invoice does not link, no link points to nothing, the buyer's card holds the sum of
// its lines, and each product card holds what its lines say, with an issued invoice's three
// issues all there and a prepared one's none. A kill just after the debt card was saved, the
// moment the invoice used to store its link in a transaction of its own, is among them.
#include "InvoiceFormFixture.h"

#include "data/DrCr_Dat.h"
#include "data/Prod_Dat.h"
#include "debts/DrCrLines.h"
#include "debts/DrCr_Dlg.h"
#include "ledger/LedgerRun.h"
#include "data/GnrlSettings.h"
#include "stock/CardLines.h"
#include "support/KillRun.h"
#include "support/MessageBoxRecorder.h"
#include "support/PackedField.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include <map>
#include <thread>

namespace {

constexpr int kKillInvoices = 15;
constexpr int kKillQuestionFlagsAt = 64;
// Stock and debt without a question, both Yes; the journal entry not asked, No.
constexpr uint8_t kKillUnasked = 1 | 2 | 4 | 8 | 16 | 32;
const char* const kKillProducts[] = {"P1", "P2", "P3"};
constexpr int32_t kKillReceived = 7 + 11 + 40;  // each product's three lots

QByteArray killInvoiceNumber(int aIndex) { return "SF-" + QByteArray::number(aIndex + 1); }

// A trial's company: three products with three lots each (FIFO), the buyer PIRK's
// receivable card on 2410, and fifteen prepared invoices of PIRK of a line of each product.
class SalesBooks : public vxtest::InvoiceForm {
public:
    SalesBooks()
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
        }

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

private:
    std::vector<QByteArray> numbers_;
};

// The second program's run: every invoice shown, set issued and saved; the debt card that
// the save opens gets its line and itself saved, as a user would.
TEST(DISABLED_SalesRegistrationKill, Child)
{
    if (!vxtest::KillChild::active())
        GTEST_SKIP() << "run by SalesRegistrationKill";
    vxtest::KillChild child;
    SalePriceDecimals = 2;
    vxtest::MessageBoxRecorder boxes;
    QPointer<TInvcForm> current;
    int index = 0;
    vxtest::answerForms<TDrCrForm>(child.main, [&current] { return current.data(); }, [&index](TDrCrForm& card) {
        card.EditSave();  // the line
        card.EditSave();  // the card
        vxtest::KillChild::say("registered " + std::to_string(index));
        // The moment the debt line stood while its invoice did not yet link it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    std::vector<int32_t> positions;
    {
        TVexaBtrieve invoices(dbINVC);
        invoices.Open();
        for (bool ok = invoices.StepFirstRecord(); ok; ok = invoices.StepNextRecord())
            positions.push_back(invoices.Position());
    }
    vxtest::KillChild::say("begin");
    for (const int32_t at : positions) {
        auto* f = new TInvcForm(&child.main);
        current = f;
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        ASSERT_TRUE(f->ShowRecordAt(at));
        f->EditStart();
        f->rgStatus->button(InvoiceLetterIndex(InvoiceStatuses, invsISSUED))->setChecked(true);
        f->ChangesPending = true;
        vxtest::KillChild::say("doc " + std::to_string(index));
        f->EditSave();
        ASSERT_EQ(f->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
        vxtest::KillChild::say("saved " + std::to_string(index));
        delete f;
        ++index;
    }
    vxtest::KillChild::say("end");
}

TEST(SalesRegistrationKill, AKilledRunLeavesEveryDebtLineLinkedAndTheStockEqualToItsLines)
{
    vxtest::killTrials<SalesBooks>({.Child = "SalesRegistrationKill.Child", .Seed = 20240610,
                                    .Documents = kKillInvoices, .AtDocument = true},
                                   [](SalesBooks& aBooks) {
                                       EXPECT_EQ(aBooks.issued(), kKillInvoices);
                                       EXPECT_EQ(aBooks.debtLines(), kKillInvoices);
                                   });
}

}  // namespace
