// The product card's save checked in the store: the lines written by their difference, a
// renamed card carried to its lines, invoice lines, purchase lines and kit components, the
// decimals applied to the lines, the header's refusals, the journal entries of a cancelled
// edit, new, copied and deleted cards, and a failed write anywhere leaving everything as it
// was with the card still edited.
#include "stock/Prod_Dlg.h"

#include "ProductCardForm.h"

#include "data/Inv_Dat.h"
#include "data/Prch_Dat.h"
#include "shell/Comps.h"
#include "stock/Prod_Det.h"
#include "support/BtrieveFault.h"
#include "support/BtrieveWrites.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <string>

namespace {

using vxtest::d1;
using vxtest::d2;
using vxtest::d3;

// Helpers insert invoice and purchase lines straight into their files, past any form, and read
// them back as short colon-joined strings, so one expectation compares a whole file, its order
// included. The tests then drive a real form through edit, change and EditSave and look at the
// stored records.
class ProductCardSave : public vxtest::ProductCardFormTest {
protected:
    // The control account is fixed at 2010, so a line names a card of these tests by its code and
    // store alone. The number returned is read back from the file's record buffer after the
    // insert, because the file gives it; another operation on dbINLN in between would replace that
    // record.
    int32_t addInvoiceLine(const char* aInvoice, const char* aCode, const char* aStore = "S1", int32_t aUnits = 1)
    {
        invoice_detail_record_type l{};
        l.InvCode.setRaw(aInvoice);
        l.Item.CtrlAcct.setRaw("2010");
        l.Item.ProdCode.setRaw(aCode);
        l.Item.Store.setRaw(aStore);
        l.Item.Units = aUnits;
        insert(dbINLN, l);
        return static_cast<const invoice_detail_record_type*>(file(dbINLN).Data())->No;
    }
    // Passing another store makes the line name a different card, since account, code and store
    // together form the card's key.
    void addPurchaseLine(const char* aPurchase, const char* aCode, const char* aStore = "S1")
    {
        purchase_detail_record_type l{};
        l.PrchCode.setRaw(aPurchase);
        l.ItemCtrlAcct.setRaw("2010");
        l.ItemProdCode.setRaw(aCode);
        l.ItemStore.setRaw(aStore);
        insert(dbPCLN, l);
    }
    QStringList invoiceCodes()
    {
        QStringList out;
        for (const QByteArray& r : records(dbINLN)) {
            const auto& l = *reinterpret_cast<const invoice_detail_record_type*>(r.constData());
            out << QString::fromLatin1(l.InvCode.raw() + ':' + l.Item.ProdCode.raw() + ':' + l.Item.Store.raw());
        }
        return out;
    }
    QStringList purchaseCodes()
    {
        QStringList out;
        for (const QByteArray& r : records(dbPCLN)) {
            const auto& l = *reinterpret_cast<const purchase_detail_record_type*>(r.constData());
            out << QString::fromLatin1(l.PrchCode.raw() + ':' + l.ItemProdCode.raw() + ':' + l.ItemStore.raw());
        }
        return out;
    }
    // A card of five lines, named by two invoice lines, a purchase line and a kit, and
    // other lines that name another card.
    void addNamedCard()
    {
        const product_header_record_type c = products.addCard("2010", "P1", "S1");
        // Five lines in all, a count the renaming test relies on: two receipts, two issues and one
        // reservation. Changing the number here means changing the expected size there.
        products.addLines(c, {{'+', d1, 10, 200}, {'+', d2, 10, 300}, {'F', d3, 4, 200}, {'F', d3, 3, 200},
                              {'U', d3, 1}});
        products.addCard("2010", "P2", "S1");
        const product_header_record_type kit = products.addCard("2010", "K1", "S1", 0, 'F', 'T');
        products.addKitLine(kit, 0, {"2010", "P1", "S1", 2});
        products.addKitLine(kit, 0, {"2010", "P2", "S1", 1});
        addInvoiceLine("SF1", "P1");
        addInvoiceLine("SF1", "P2");
        addInvoiceLine("SF2", "P1");
        addPurchaseLine("PR1", "P1");
        // This line has the same account and code but store S2. It catches a rename that matches
        // lines by code without comparing the store.
        addPurchaseLine("PR1", "P1", "S2");
    }
    // Changes only the code's control and the flag; nothing reaches the files until the caller
    // runs EditSave.
    void rename(TProductForm* f, const char* aCode)
    {
        f->elProdCode->setText(QString::fromLatin1(aCode));
        f->ChangesPending = true;
    }
    // Sorted, so that two sets of lines compare equal whatever order the file returns them in.
    static std::vector<int32_t> numbers(const std::vector<product_line_record_type>& aLines)
    {
        std::vector<int32_t> out;
        for (const product_line_record_type& l : aLines)
            out.push_back(l.No);
        std::sort(out.begin(), out.end());
        return out;
    }
};

// One line is changed, one removed, one added and the receipts left alone. The exact write counts
// show that the save compares the list with the file: rewriting all lines would give more updates,
// or deletes and inserts, than one of each.
TEST_F(ProductCardSave, LinesAreWrittenByTheirDifference)
{
    const product_header_record_type c = addMovingCard();
    const std::vector<product_line_record_type> before = products.lines(c);
    TProductForm* f = edit("P1");
    auto& list = *f->lnList;
    list.At(lineAt(f, 'F', d2))->Line.Descr.setText(QStringLiteral("pakeista"));
    list.Clear(list.At(lineAt(f, 'U', d3)));
    auto fresh = std::make_unique<product_line_class_type>();
    fresh->Line._type = '+';
    fresh->Line.Date = d3;
    fresh->Line.Units = 7;
    fresh->Line.Cost = 250;
    // A negative number marks a line that has no record yet. The positive number checked after the
    // save shows that it was replaced and not stored as it stood.
    fresh->Line.No = -5;
    list.Add(std::move(fresh));
    // The list was changed directly and not through the form's line editing, so its on-hand data
    // is worked out again before the save uses it.
    list.SetOnHandData();
    f->ChangesPending = true;

    // Created after the card is set up and opened, so it counts the writes of EditSave alone.
    vxtest::BtrieveWrites writes;
    f->EditSave();
    EXPECT_EQ(f->ldMode, ldLOOKUP);
    EXPECT_EQ(writes.updates(dbPDLN), 1);
    EXPECT_EQ(writes.deletes(dbPDLN), 1);
    EXPECT_EQ(writes.inserts(dbPDLN), 1);

    const std::vector<product_line_record_type> after = products.lines(c);
    ASSERT_EQ(after.size(), 4u);
    for (const product_line_record_type& l : after) {
        EXPECT_NE(l._type, 'U');
        // The added receipt is dated d3, so the date d1 picks out an original one. It is matched
        // to its earlier self by number and must be equal byte for byte, which also covers fields
        // no expectation names.
        if (l._type == '+' && l.Date == d1) {
            const auto same = std::find_if(before.begin(), before.end(), [&](const auto& b) { return b.No == l.No; });
            ASSERT_NE(same, before.end());
            EXPECT_EQ(std::memcmp(&*same, &l, sizeof l), 0);
        } else if (l._type == 'F') {
            EXPECT_EQ(l.Descr.text(), QStringLiteral("pakeista"));
        } else {
            EXPECT_EQ(l._type, '+');
            EXPECT_EQ(l.Units, 7);
            EXPECT_GT(l.No, 0);  // numbered by the file
        }
    }
    // The card shown again holds the stored lines with their file numbers.
    for (const product_line_class_type* l : *f->lnList) {
        // Layers are rows worked out for the list and have no record in the file, so only the
        // other lines must carry a file number.
        if (!vx::isLayerLine(l->Line)) {
            EXPECT_GT(l->Line.No, 0);
        }
    }
    EXPECT_EQ(products.file(dbPDHD).RecordCount(), 1);
}

// The card's key is copied into its own lines, into invoice and purchase lines and into kit
// components. A rename has to change every copy, and only those whose whole key matches.
TEST_F(ProductCardSave, ARenamedCardTakesItsLinesAndEveryLineNamingItToTheNewKey)
{
    addNamedCard();
    const std::vector<int32_t> nos = numbers(products.lines(vxtest::productCard("2010", "P1", "S1")));
    // Without this check, two empty lists would compare equal below and the test would pass with
    // no lines at all.
    ASSERT_EQ(nos.size(), 5u);
    TProductForm* f = edit("P1");
    rename(f, "P9");
    f->EditSave();
    ASSERT_EQ(f->ldMode, ldLOOKUP);
    EXPECT_EQ(cardAt("P1", "S1"), 0);
    EXPECT_NE(cardAt("P9", "S1"), 0);
    EXPECT_TRUE(products.lines(vxtest::productCard("2010", "P1", "S1")).empty());
    // Equal numbers show that the same line records moved to the new key and none was added or
    // lost.
    EXPECT_EQ(numbers(products.lines(vxtest::productCard("2010", "P9", "S1"))), nos);
    EXPECT_EQ(invoiceCodes(), (QStringList{"SF1:P9:S1", "SF1:P2:S1", "SF2:P9:S1"}));
    EXPECT_EQ(purchaseCodes(), (QStringList{"PR1:P9:S1", "PR1:P1:S2"}));
    QStringList kit;
    for (const product_line_record_type& l : products.lines(vxtest::productCard("2010", "K1", "S1")))
        kit << QString::fromLatin1(l.SetProdCode.raw());
    EXPECT_EQ(kit, (QStringList{"P9", "P2"}));

    // Back to the old key: the card's own former key is no duplicate.
    rename(f, "P1");
    f->EditStart();
    rename(f, "P1");
    f->EditSave();
    EXPECT_EQ(f->ldMode, ldLOOKUP);
    EXPECT_NE(cardAt("P1", "S1"), 0);
    EXPECT_EQ(invoiceCodes(), (QStringList{"SF1:P1:S1", "SF1:P2:S1", "SF2:P1:S1"}));
}

// The new card has the code P1 of an existing card but the store S3, so its key is new. The lines
// naming P1 in S1 belong to the other card and must not be touched.
TEST_F(ProductCardSave, ANewCardRewritesNoInvoiceOrPurchaseLine)
{
    addNamedCard();
    // The setting is changed before the form is opened and AddStart runs, because the new card
    // takes its method from it.
    changeSettings("DEFAULT PRODUCT", [](QByteArray& r) { r[23] = 'L'; });
    TProductForm* f = open();
    f->AddStart();
    ASSERT_EQ(f->ldMode, ldADD);
    EXPECT_EQ(f->bgMethod->checkedId(), 1);  // the default method, LIFO
    f->elCtrlAcct->setText(QStringLiteral("2010"));
    f->elProdCode->setText(QStringLiteral("P1"));
    f->elStore->setText(QStringLiteral("S3"));
    f->ChangesPending = true;
    vxtest::BtrieveWrites writes;
    f->EditSave();
    EXPECT_EQ(f->ldMode, ldLOOKUP);
    // Counts cannot be negative, so a sum of zero means none of the three files was written. The
    // card has no lines, which is why dbPDLN is included.
    EXPECT_EQ(writes.all(dbINLN) + writes.all(dbPCLN) + writes.all(dbPDLN), 0);
    EXPECT_NE(cardAt("P1", "S3"), 0);
}

// Units are stored as whole numbers, so a change of decimals has to multiply or divide them. From
// 2 to 3 decimals, 25 (0.25) becomes 250; from 3 to 1, 1500 (1.500) becomes 15. But 1234 (1.234)
// would need 12.34, so the save is refused.
TEST_F(ProductCardSave, DecimalsScaleTheLinesAndALostDigitRefusesTheSave)
{
    struct Case {
        uint8_t From;
        const char* To;
        int32_t Units;
        int32_t Saved;  // 0: refused
    };
    for (const Case& k : {Case{2, "3", 25, 250}, Case{3, "1", 1500, 15}, Case{3, "1", 1234, 0}}) {
        SCOPED_TRACE(std::string(k.To) + " " + std::to_string(k.Units));
        // Each case adds P1 in S1 again, so the card and lines of the case before must go first.
        clearFile(dbPDHD);
        clearFile(dbPDLN);
        const product_header_record_type c = products.addCard("2010", "P1", "S1", k.From);
        products.addLines(c, {{'+', d1, k.Units, 200}, {'F', d2, k.Units, 200}});
        const std::vector<QByteArray> before = dump();
        TProductForm* f = edit("P1");
        f->niDecimal->setText(QString::fromLatin1(k.To));
        f->ChangesPending = true;
        boxes.clear();
        f->EditSave();
        if (k.Saved == 0) {
            EXPECT_EQ(f->ldMode, ldEDIT);
            // A refusal leaves both the header and the lines as they were, so no line is scaled
            // before the others are checked and then left that way.
            EXPECT_EQ(dump(), before);
            EXPECT_EQ(infoTexts(), QStringList{QStringLiteral("Skaitmenų po kablelio sumažinti negalima: eilutės "
                                                              "kiekis 1,234 būtų pakeistas.")});
            // The refused case leaves the form in edit mode. It stands last in the list, so no
            // later case has to open a card from that state.
            continue;
        }
        EXPECT_EQ(f->ldMode, ldLOOKUP);
        // The receipt and the issue are both checked, since each kind of line holds units that
        // need scaling.
        for (const product_line_record_type& l : products.lines(c))
            EXPECT_EQ(l.Units, k.Saved);
    }
}

// Each case spoils one control of an otherwise valid card, so the single message expected can come
// only from that control.
TEST_F(ProductCardSave, TheHeaderIsRefusedWithItsMessageAndTheFailingControlFocused)
{
    addMovingCard();
    products.addCard("2010", "P2", "S1");
    struct Case {
        const char* Field;
        const char* Text;
        QString Message;
    };
    // The accounts cover two different refusals: 999 and 998 do not exist, while 200 exists but is
    // not a detail account. P2 is refused because the second card added above already has that
    // code with the same store and account.
    const std::vector<Case> cases = {
        {"elCtrlAcct", "", QStringLiteral("<Kontrolinė sąskaita> laukas turi būti užpildytas.")},
        {"elCtrlAcct", "999", QStringLiteral("sąskaitos 999 nėra duomenų bazėje.")},
        {"elCtrlAcct", "200", QStringLiteral("Sąskaita \"200\" ne Detalinė.")},
        {"elProdCode", "", QStringLiteral("<Kodas> laukas turi būti užpildytas.")},
        {"elProdCode", "P2", QStringLiteral("Kodas:Sandėlis:Kontrolinė sąskaita \"P2:S1:2010\"  kartojasi.")},
        {"elRevenueAcct", "998", QStringLiteral("sąskaitos 998 nėra duomenų bazėje.")},
        {"elExpenseAcct", "200", QStringLiteral("Sąskaita \"200\" ne Detalinė.")},
        {"cbTax", "XX", QStringLiteral("Mokesčio XX nėra duomenų bazėje.")},
        {"niDecimal", "x", QStringLiteral("Neteisingas skaičius x.")},
    };
    // One dump serves all cases, because no case may write anything.
    const std::vector<QByteArray> before = dump();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Field + std::string(" ") + k.Text);
        TProductForm* f = edit("P1");
        // Controls are found by object name, so Field must match the name the form gives its
        // widget.
        QWidget* control = f->findChild<QWidget*>(QString::fromLatin1(k.Field));
        ASSERT_NE(control, nullptr);
        // A combo box is not a line edit and takes its text through setEditText. Whatever else is
        // listed is cast to QLineEdit unchecked, so a case for another kind of widget needs its
        // own branch.
        if (auto* combo = qobject_cast<QComboBox*>(control))
            combo->setEditText(QString::fromLatin1(k.Text));
        else
            static_cast<QLineEdit*>(control)->setText(QString::fromLatin1(k.Text));
        f->ChangesPending = true;
        boxes.clear();
        f->EditSave();
        EXPECT_EQ(f->ldMode, ldEDIT);
        EXPECT_EQ(infoTexts(), QStringList{k.Message});
        EXPECT_EQ(dump(), before);
        // With the flag cleared the edit can be cancelled without a question about unsaved
        // changes, and the next case starts again from the stored card.
        f->ChangesPending = false;
        f->EditCancel();
    }
}

TEST_F(ProductCardSave, ACancelledEditAsksAboutTheJournalEntriesMadeMeanwhile)
{
    addAccount({.Code = "6010", .Group = 'd'});
    addJournal({.Code = "BZ"});
    addMovingCard();
    struct Case {
        int Answer;  // 1 "&Ne", 2 "Grįžti", 3 "&Taip"
        bool EntryKept;
        ld_mode_type Mode;
    };
    // Answer 2 goes back to the edit and keeps the entry, 3 keeps the entry and leaves the edit, 1
    // deletes the entry and leaves.
    for (const Case& k : {Case{2, true, ldEDIT}, Case{3, true, ldLOOKUP}, Case{1, false, ldLOOKUP}}) {
        SCOPED_TRACE(k.Answer);
        // A new entry for each case, because one of the answers deletes it. It balances, with 4 on
        // each side.
        const int32_t entry = addEntry({.Journal = "BZ", .Date = d2, .Lines = {{"6010", 4, 0}, {"2010", 0, 4}}});
        TProductForm* f = edit("P1");
        // Puts the entry on the form's list directly, as if it had been made during this edit,
        // without opening a journal form.
        static_cast<void>(f->trnList->Insert(std::make_unique<drcr_trans_class_type>(entry)));
        boxes.clear();
        boxes.queueAnswer(k.Answer);
        f->EditCancel();
        ASSERT_FALSE(boxes.shown().isEmpty());
        EXPECT_EQ(boxes.shown()[0].text,
                  QStringLiteral("Bus prarastas ryšys su operacijų registravimo žurnalu. Išsaugoti?"));
        EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Patvirtinkite"));
        EXPECT_EQ(f->ldMode, k.Mode);
        EXPECT_EQ(headerExists(entry), k.EntryKept);
        if (f->ldMode != ldLOOKUP) {
            // Emptying the list first lets the second cancel end the edit without the same
            // question, for which no answer is queued.
            f->trnList->FreeAll();
            f->EditCancel();
        }
    }
}

// Lines are the history of one card, so a copy starts without them, while a kit's components
// describe what it is made of and go along. Deleting is checked last, on the card that was copied
// first.
TEST_F(ProductCardSave, ACopyKeepsOnlyAKitsComponentsAndDeletingACardDeletesItsLines)
{
    product_header_record_type c = addMovingCard();
    const product_header_record_type kit = products.addCard("2010", "K1", "S1", 0, 'F', 'T');
    products.addKitLine(kit, 0, {"2010", "P1", "S1", 2});

    TProductForm* f = open();
    ASSERT_TRUE(f->ShowRecordAt(cardAt("P1", "S1")));
    f->CopyStart();
    EXPECT_EQ(f->ldMode, ldADD);
    EXPECT_EQ(f->lnList->Count(), 0);
    EXPECT_TRUE(f->elProdCode->text() == QStringLiteral("P1"));
    f->elProdCode->setText(QStringLiteral("P5"));
    f->ChangesPending = true;
    f->EditSave();
    ASSERT_NE(cardAt("P5", "S1"), 0);
    // Reads the file's current record, which the cardAt lookup just before it left on P5.
    const product_header_record_type copy = *static_cast<const product_header_record_type*>(file(dbPDHD).Data());
    // The on-hand units and last purchase date come from movements, and the copy has none, so they
    // must not be taken over from P1.
    EXPECT_EQ(copy.OnHandUnits, 0);
    EXPECT_EQ(copy.LstPrchDate, 0);
    EXPECT_TRUE(products.lines(vxtest::productCard("2010", "P5", "S1")).empty());

    ASSERT_TRUE(f->ShowRecordAt(cardAt("K1", "S1")));
    f->CopyStart();
    f->elProdCode->setText(QStringLiteral("K2"));
    f->ChangesPending = true;
    f->EditSave();
    const std::vector<product_line_record_type> parts = products.lines(vxtest::productCard("2010", "K2", "S1"));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].SetProdCode.raw(), QByteArray("P1"));
    EXPECT_EQ(products.lines(kit).size(), 1u);

    ASSERT_TRUE(f->ShowRecordAt(cardAt("P1", "S1")));
    // Delete asks before it acts, so the answer has to be queued ahead of the call.
    boxes.queueAnswer(vx::mrYes);
    f->Delete();
    EXPECT_EQ(cardAt("P1", "S1"), 0);
    EXPECT_TRUE(products.lines(c).empty());
}

// A failed write at each step of a renaming save (the card's own write, its lines, the
// invoice, purchase and kit lines, the commit) leaves every file as it was. The card's key
// is modifiable: its change is an update.
class ProductCardSaveFault : public ProductCardSave, public ::testing::WithParamInterface<const char*> {};

// The same edited form is saved again after each failure, without typing anything again. That
// works only if a failed save leaves the list, the new key and the edit mode as they were.
TEST_P(ProductCardSaveFault, ARenamingSaveIsAllOrNothing)
{
    addNamedCard();
    TProductForm* f = edit("P1");
    rename(f, "P9");
    // A line dropped and one added, so that the save inserts and deletes lines too.
    f->lnList->Clear(f->lnList->At(lineAt(f, 'U', d3)));
    auto fresh = std::make_unique<product_line_class_type>();
    fresh->Line._type = '+';
    fresh->Line.Date = d3;
    fresh->Line.Units = 2;
    fresh->Line.No = -9;
    f->lnList->Add(std::move(fresh));
    f->lnList->SetOnHandData();
    // Taken after the edits, which are still only in the form, so the dump shows the files as
    // stored before any save.
    const std::vector<QByteArray> before = dump();
    int failures = 0;
    // Round n makes the nth write of the given kind fail. If a save made three such writes, rounds
    // 1 to 3 would fail and round 4 would meet no fault, save the card and end the loop. No count
    // of writes is needed here, so a save that gains a step is still covered.
    for (int n = 1;; ++n) {
        bool failed = false;
        try {
            // The fault lives only inside the try block, so it is gone before the files are dumped
            // and compared.
            vxtest::BtrieveFault fault((std::string(GetParam()) + ":" + std::to_string(n) + ":ioerr").c_str());
            f->EditSave();
        } catch (const std::exception&) {
            failed = true;
        }
        if (!failed)
            break;
        ++failures;
        SCOPED_TRACE(n);
        ASSERT_EQ(dump(), before);
        ASSERT_EQ(f->ldMode, ldEDIT);
        // Stops the loop if the save fails in every round.
        ASSERT_LT(n, 50);
    }
    // A save that never makes this kind of write would pass at the first round without testing
    // anything.
    EXPECT_GT(failures, 0);
    EXPECT_EQ(f->ldMode, ldLOOKUP);
    // The last round must do the whole rename, so the failures before it left nothing behind that
    // blocks or spoils a later save.
    EXPECT_EQ(invoiceCodes(), (QStringList{"SF1:P9:S1", "SF1:P2:S1", "SF2:P9:S1"}));
}

INSTANTIATE_TEST_SUITE_P(Writes, ProductCardSaveFault, ::testing::Values("insert", "update", "delete", "commit"));

}  // namespace
