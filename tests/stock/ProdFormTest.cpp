// The product browser of the product-lookup dialog base, driven through a small dialog with
// one product edit per Tag 0..5 over a loaded company's cards.
#include "stock/ProdForm.h"

#include "data/Prod_Dat.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "support/LoadedCompany.h"
#include "support/LookupText.h"
#include "support/MessageBoxRecorder.h"
#include "support/ProductFiles.h"
#include "support/QtPrint.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <array>

namespace {

// Every test here drives the base through this form. The position in edits equals the Tag, so
// f.edits[3] is the edit that browses by key 3; the tests rely on that when they index by Tag.
class TProdEdits : public TProdForm {
public:
    TProdEdits() : TProdForm(nullptr, QStringLiteral("TProdEdits"), {bbiPREV, bbiEDIT, bbiSAVE, bbiCANCEL, _bbiEXIT})
    {
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("GroupBox1"));
        auto* v = new QVBoxLayout(box);
        for (int tag = 0; tag < int(edits.size()); ++tag) {
            edits[std::size_t(tag)] = new TLookupEdit(box);
            // The Tag is set before the edit is bound, and ControlsBuilt runs only after all six
            // edits stand in their box.
            vx::setControlTag(edits[std::size_t(tag)], tag);
            BindProductEdit(edits[std::size_t(tag)]);
            v->addWidget(edits[std::size_t(tag)]);
        }
        ControlsBuilt();
        // The tests keep the form on the stack, where a delete on close would free memory that
        // never came from new.
        setAttribute(Qt::WA_DeleteOnClose, false);  // the test owns it
        // Edit starts enabled so that the cancel test can see a browse disable it and then give it
        // back.
        sBtns[bbiEDIT]->setEnabled(true);
        resize(600, 300);
    }
    // Null until the constructor fills them; the group box owns the edits as their Qt parent.
    std::array<TLookupEdit*, 6> edits{};
};

class ProdFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cards go in as P3, P1, P2, P4, which is neither code order (P1 to P4) nor store
        // order (S1, S2, S5, S9), so a row found or a step taken in the right order must come from
        // the key.
        add("2010", "P3", "S2", QStringLiteral("Šaldytuvas"));
        add("2010", "P1", "S9", QStringLiteral("Ąsotis"));
        add("2040", "P2", "S1", QStringLiteral("Sagos"));
        add("2010", "P4", "S5", QStringLiteral("Taurė"));
    }
    void add(const char* aAcct, const char* aCode, const char* aStore, const QString& aName)
    {
        product_header_record_type c = vxtest::productCard(aAcct, aCode, aStore);
        c.Name.setText(aName);
        products.addCard(c);
    }
    static QString cell(const TLookupListView* view, int row, int column)
    {
        return view->model()->data(view->model()->index(row, column)).toString().trimmed();
    }
    static QStringList captions(const TLookupListView* view)
    {
        QStringList out;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            out << view->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }

    // The order of these members matters: products is built on company, and since members are
    // destroyed in reverse, company outlives it.
    vxtest::LoadedCompany company;
    vxtest::MessageBoxRecorder boxes;
    vxtest::ProductFiles products{company};
};

// FirstRow and Chosen agree in each case below, because a browse puts the field the edit holds in
// its first column and the pick takes the row it started on.
struct TagCase {
    int Tag;
    const char* Typed;
    QStringList Columns;
    QString FirstRow;  // the first column of the row the browse starts on
    QString Chosen;    // what the pick writes back
};

TEST_F(ProdFormTest, EachTagBrowsesItsKeyFromTheEditsTextAndWritesItsField)
{
    // Tag 4 types only the beginning of a name: "Ša" starts the browse on "Šaldytuvas", and the
    // pick writes the whole name back.
    const TagCase cases[] = {
        {1, "2040", {"Sąskaita", "Kodas", "Sandėlis", "Pavadinimas"}, "2040", "2040"},
        {2, "P3", {"Kodas", "Sandėlis", "Sąskaita", "Pavadinimas"}, "P3", "P3"},
        {3, "S5", {"Sandėlis", "Kodas", "Sąskaita", "Pavadinimas"}, "S5", "S5"},
        {4, "Ša", {"Pavadinimas", "Sąskaita", "Sandėlis", "Kodas"}, "Šaldytuvas", "Šaldytuvas"},
    };
    // One form serves all four cases, so each round also needs the browse before it to have left
    // the form ready for another.
    TProdEdits f;
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.Tag);
        TLookupEdit* edit = f.edits[std::size_t(c.Tag)];
        edit->setText(QString::fromUtf8(c.Typed));
        const QSize sizeBefore = f.size();
        f.sbProductClick(edit);
        ASSERT_TRUE(f.ProductLookupOpen());
        // The Tag is the key number as well: the edit with Tag 3 must open the list on key 3.
        EXPECT_EQ(f.pKeyNo, c.Tag);
        EXPECT_EQ(f.LookupFromProduct->KeyNo(), TKeyNumber(uint8_t(c.Tag)));
        EXPECT_EQ(captions(f.LookupFromProduct), c.Columns);
        EXPECT_EQ(cell(f.LookupFromProduct, f.LookupFromProduct->selectedRow(), 0), c.FirstRow);
        // During a browse the Save button is the pick button. Its hint changes to say so, its
        // click writes the chosen row into the edit, and afterwards it must carry the saving hint
        // again.
        EXPECT_EQ(f.Button(bbiSAVE)->toolTip(), QStringLiteral("Pasirinkti"));
        f.Button(bbiSAVE)->click();
        EXPECT_FALSE(f.ProductLookupOpen());
        EXPECT_EQ(edit->text().trimmed(), c.Chosen);
        EXPECT_EQ(f.Button(bbiSAVE)->toolTip(), QStringLiteral("Išsaugoti"));
        EXPECT_EQ(f.size(), sizeBefore);
    }
}

// The cells are checked against one known card, since right captions alone would not show that the
// data follows the same column order.
TEST_F(ProdFormTest, TheRowShowsTheFourFieldsInTheKeysColumnOrder)
{
    TProdEdits f;
    f.edits[4]->setText(QStringLiteral("Ša"));
    f.sbProductClick(f.edits[4]);
    const int row = f.LookupFromProduct->selectedRow();
    EXPECT_EQ(cell(f.LookupFromProduct, row, 0), QStringLiteral("Šaldytuvas"));
    EXPECT_EQ(cell(f.LookupFromProduct, row, 1), QStringLiteral("2010"));
    EXPECT_EQ(cell(f.LookupFromProduct, row, 2), QStringLiteral("S2"));
    EXPECT_EQ(cell(f.LookupFromProduct, row, 3), QStringLiteral("P3"));
    f.LookupFromProductCancelClick();
}

TEST_F(ProdFormTest, CancelLeavesTheTextAndGivesThePanelBack)
{
    TProdEdits f;
    TLookupEdit* edit = f.edits[3];
    // No card has the store "S" itself, so a cancel that wrote the chosen row back would change
    // this text and be noticed.
    edit->setText(QStringLiteral("S"));
    const bool editEnabled = f.Button(bbiEDIT)->isEnabled();
    f.sbProductClick(edit);
    ASSERT_TRUE(f.ProductLookupOpen());
    EXPECT_FALSE(f.Button(bbiEDIT)->isEnabled());
    f.Button(bbiCANCEL)->click();  // "Grįžti"
    EXPECT_FALSE(f.ProductLookupOpen());
    EXPECT_EQ(edit->text(), QStringLiteral("S"));
    EXPECT_EQ(f.Button(bbiEDIT)->isEnabled(), editEnabled);
    EXPECT_EQ(f.Button(bbiCANCEL)->toolTip(), TLookupForm::ButtonHint(bbiCANCEL));
}

TEST_F(ProdFormTest, OtherTagsAndSendersOpenNothing)
{
    TProdEdits f;
    QLineEdit plain;
    vx::setControlTag(&plain, 2);
    // Tags 0 and 5 lie on either side of the browsable 1 to 4, the plain line edit has a good Tag
    // but is no TLookupEdit, and the last sender is null. The casts give the list one element
    // type.
    for (QObject* sender : {static_cast<QObject*>(f.edits[0]), static_cast<QObject*>(f.edits[5]),
                            static_cast<QObject*>(&plain), static_cast<QObject*>(nullptr)}) {
        f.sbProductClick(sender);
        EXPECT_FALSE(f.ProductLookupOpen());
        EXPECT_EQ(f.Active, nullptr);
    }
}

TEST_F(ProdFormTest, ACardDeletedMeanwhileEmptiesTheEdit)
{
    TProdEdits f;
    TLookupEdit* edit = f.edits[2];
    edit->setText(QStringLiteral("P2"));
    f.sbProductClick(edit);
    TVexaBtrieve& cards = products.file(dbPDHD);
    // GetDirect makes the card the list stands on the current record, and DeleteRecord then
    // removes it while the list still shows its row. The pick that follows finds no card, empties
    // the edit instead of keeping "P2", and shows no message.
    ASSERT_TRUE(cards.GetDirect(f.LookupFromProduct->chosenPosition()));
    cards.DeleteRecord();
    f.LookupFromProductDblClick();
    EXPECT_EQ(edit->text(), QString());
    EXPECT_FALSE(f.ProductLookupOpen());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(ProdFormTest, TheKeysOpenMoveAndPickAndEscLeavesWhatWasTyped)
{
    TProdEdits f;
    f.ldMode = ldEDIT;
    f.resize(600, 600);  // room for every card's row
    f.show();
    // Qt gives the keyboard focus only within the active window, so the focus checks below need
    // the form to be it.
    QApplication::setActiveWindow(&f);
    TLookupListView* view = f.LookupFromProduct;
    TLookupEdit* edit = f.edits[2];
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("P2"));

    QTest::keyClick(edit, Qt::Key_F5);
    ASSERT_TRUE(f.ProductLookupOpen());
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(vxtest::chosenCell(view), QStringLiteral("P2"));
    // Down follows the code key: P2 is followed by P3, although P4 was the card added after P2.
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(vxtest::chosenCell(view), QStringLiteral("P3"));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(f.ProductLookupOpen());
    EXPECT_FALSE(view->isVisibleTo(&f));
    EXPECT_EQ(edit->text().trimmed(), QStringLiteral("P3"));
    // Text written by a pick must count as an edit by the user, just as typed text does, or the
    // change would not be seen as pending.
    EXPECT_TRUE(edit->isModified());
    EXPECT_TRUE(f.ChangesPending);

    // Esc is the list's: the form stays, and so does the edit's text.
    f.edits[3]->setFocus();
    QTest::keyClicks(f.edits[3], QStringLiteral("S2"));
    QTest::keyClick(f.edits[3], Qt::Key_F5);
    ASSERT_TRUE(f.ProductLookupOpen());
    // Down moves the choice from S2 to S5, so an Esc that picked the row would leave S5 in the
    // edit.
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(f.ProductLookupOpen());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.edits[3]->text(), QStringLiteral("S2"));
    EXPECT_EQ(f.Button(bbiCANCEL)->toolTip(), TLookupForm::ButtonHint(bbiCANCEL));

    // A double click picks the row it lands on.
    f.edits[4]->setFocus();
    QTest::keyClick(f.edits[4], Qt::Key_F5);
    ASSERT_TRUE(f.ProductLookupOpen());
    QCoreApplication::processEvents();  // the list fills its rows once laid out
    // The row is looked up by its text, so the check does not depend on where "Taurė" falls in
    // name order.
    const int row = vxtest::rowReading(view, 0, QStringLiteral("Taurė"));
    ASSERT_GE(row, 0);
    vxtest::doubleClickRow(view, row);
    EXPECT_FALSE(f.ProductLookupOpen());
    EXPECT_EQ(f.edits[4]->text().trimmed(), QStringLiteral("Taurė"));
}

}  // namespace
