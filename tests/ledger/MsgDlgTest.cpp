// The notes window over a fixture company's notes file: add, rename, refusals, delete.
#include "ledger/MsgDlg.h"

#include "data/Msg_Dat.h"
#include "data/MyErrors.h"
#include "ledger/LedgerFixture.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "support/MessageBoxRecorder.h"
#include "support/QtPrint.h"

#include <QApplication>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Drives the notes form the way its window would and checks two results: what reaches the notes
// file and which message boxes were shown. The add helper fills the fields and saves through
// EditSave, notes() reads the file back record by record, and the recorder collects box texts and
// supplies queued answers. A refused save leaves the edit running, so a test can correct the
// fields and save again. The form is deleted in the destructor body, while the company, the
// recorder and the parent widget still exist.
class TMsgFormTest : public ::testing::Test {
protected:
    TMsgFormTest() : form(new TMsgForm(&main)) {}
    ~TMsgFormTest() override { delete form; }

    std::vector<message_record_type> notes() const
    {
        std::vector<message_record_type> out;
        TVexaBtrieve* f = company.file(dbMSG);
        for (bool ok = f->FirstRecord(); ok; ok = f->NextRecord())
            out.push_back(*static_cast<message_record_type*>(f->Data()));
        return out;
    }
    // The warning is an index into the form's radio buttons; -1 leaves the choice AddStart made.
    void add(const QString& code, const QString& text, int warning = -1)
    {
        form->AddStart();
        form->eLookupCode->setText(code);
        form->mDescription->setPlainText(text);
        if (warning >= 0)
            form->trgWarning[warning]->setChecked(true);
        // Set by hand, so the save does not depend on the field setters having raised the flag.
        form->ChangesPending = true;
        form->EditSave();
    }

    vxtest::LedgerCompany company;
    vxtest::MessageBoxRecorder boxes;
    QWidget main;
    TMsgForm* form;
};

TEST_F(TMsgFormTest, NewNoteStartsAsNeAndLosesLeadingBlanks)
{
    form->AddStart();
    EXPECT_TRUE(form->trgWarning[0]->isChecked());
    form->EditCancel();
    add(QStringLiteral("  pvm"), QStringLiteral("Pagal PVM sąskaitą\nantra eilutė"));
    add(QStringLiteral("KITAS"), QStringLiteral("Prieš darbą"), 3);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    const auto stored = notes();
    // Records come back in code order, so KITAS stands first although it was added second. The
    // typed "  pvm" is stored as PVM, without its blanks and in capitals.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].Code.raw(), QByteArray("KITAS"));
    EXPECT_EQ(stored[0].Warning, 'P');
    EXPECT_EQ(stored[1].Code.raw(), QByteArray("PVM"));
    EXPECT_EQ(stored[1].Warning, 'N');
    // Each line of the text goes to its own element of Description, so the part after the line
    // break is at index 1.
    EXPECT_EQ(stored[1].Description[1].text(), QStringLiteral("antra eilutė"));
}

TEST_F(TMsgFormTest, RenamingRulesAndRefusals)
{
    add(QStringLiteral("PVM"), QStringLiteral("a"));
    add(QStringLiteral("KITAS"), QStringLiteral("b"));
    // The form stays on the note just saved, which makes KITAS the one EditStart opens below.
    ASSERT_EQ(form->eLookupCode->text(), QStringLiteral("KITAS"));

    form->EditStart();
    form->eLookupCode->setText(QStringLiteral("PVM"));
    form->ChangesPending = true;
    form->EditSave();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Kodas \"PVM\" kartojasi.")});
    // The refusal keeps the form in edit mode, so the next attempts continue this edit without
    // another EditStart.
    EXPECT_EQ(form->ldMode, ldEDIT);

    boxes.clear();
    form->eLookupCode->setText(QString());
    form->EditSave();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("<Kodas> laukas turi būti užpildytas.")});

    boxes.clear();
    form->eLookupCode->setText(QStringLiteral("KITAS"));  // its own code
    form->mDescription->setPlainText(QStringLiteral("c"));
    form->EditSave();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(form->ldMode, ldLOOKUP);

    form->EditStart();
    form->eLookupCode->setText(QStringLiteral("NAUJAS"));
    form->ChangesPending = true;
    form->EditSave();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    // Still two records: the rename changed KITAS in place, and its text "c" from the save before
    // came along.
    const auto stored = notes();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].Code.raw(), QByteArray("NAUJAS"));
    EXPECT_EQ(stored[0].Description[0].text(), QStringLiteral("c"));
    EXPECT_EQ(stored[1].Code.raw(), QByteArray("PVM"));
}

TEST_F(TMsgFormTest, DeleteRemovesTheNote)
{
    add(QStringLiteral("PVM"), QStringLiteral("a"));
    // Queued first, because the question is asked and answered inside Delete.
    boxes.queueAnswer(vx::mrYes);
    form->Delete();
    EXPECT_TRUE(notes().empty());
}

TEST_F(TMsgFormTest, CodeSearchListStandsInTheTextsPlaceAndShowsThePick)
{
    add(QStringLiteral("AAA"), QStringLiteral("a"));
    add(QStringLiteral("BBB"), QStringLiteral("b"));
    add(QStringLiteral("CCC"), QStringLiteral("c"));
    const auto search = [this](const QString& from) {
        form->eLookupCode->setText(from);
        form->eLookupCode->RightButton()->trigger();
        QApplication::processEvents();
    };

    // Part of a code is enough: the list starts on BBB, the row picked below.
    search(QStringLiteral("B"));
    ASSERT_TRUE(form->LookupMsg);
    EXPECT_TRUE(form->mDescription->isHidden());
    EXPECT_EQ(form->Button(bbiSAVE)->toolTip(), QStringLiteral("Pasirinkti"));
    ASSERT_FALSE(form->LookupMsg->RecList().empty());
    form->Button(bbiSAVE)->click();  // the row the list starts on
    EXPECT_FALSE(form->LookupMsg);
    EXPECT_FALSE(form->mDescription->isHidden());
    EXPECT_EQ(form->eLookupCode->text(), QStringLiteral("BBB"));
    EXPECT_EQ(form->mDescription->toPlainText(), QStringLiteral("b"));
    EXPECT_EQ(form->Button(bbiSAVE)->toolTip(), TLookupForm::ButtonHint(bbiSAVE));

    // Cancelling drops the typed "C" and brings back the note shown before the search.
    search(QStringLiteral("C"));
    ASSERT_TRUE(form->LookupMsg);
    form->Button(bbiCANCEL)->click();
    EXPECT_FALSE(form->LookupMsg);
    EXPECT_EQ(form->eLookupCode->text(), QStringLiteral("BBB"));
    EXPECT_EQ(form->mDescription->toPlainText(), QStringLiteral("b"));
    EXPECT_EQ(form->ldMode, ldLOOKUP);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
}

TEST(MsgDlg, WarningNamesAndNotesInFront)
{
    EXPECT_EQ(vx::warningName('S'), QStringLiteral("Sąlyginis"));
    // An unknown warning letter gives an empty name.
    EXPECT_EQ(vx::warningName('x'), QString());
    // With no text to precede, the note stands alone, without a line break after it.
    EXPECT_EQ(vx::noteBeforeText(QString(), QStringLiteral("Pastaba")), QStringLiteral("Pastaba"));
    EXPECT_EQ(vx::noteBeforeText(QStringLiteral("Tekstas"), QStringLiteral("Pastaba")),
              QStringLiteral("Pastaba\nTekstas"));
}

}  // namespace
