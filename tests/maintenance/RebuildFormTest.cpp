// The salvage dialog as its user works it: Execute needs "Taip" and a ticked box, "Ne" colours
// the backup answer; a run over the invoices asks the pair's question, rewrites both tables and
// shows the result on the last line under the run's caption; a run over a damaged ledger asks
// in its small window whether to keep the entries' numbers, and a journal the entries use and
// the table lacks is given its kind in another; a close asked during the run swaps nothing,
// leaves the new tables and closes the window; a company kept on a server is not salvaged and
// says so.
#include "maintenance/Rebuild.h"

#include "data/BtrFiles.h"
#include "data/Globals.h"
#include "data/GL_Dat.h"
#include "data/Inv_Dat.h"
#include "data/Vexa_DB.h"
#include "maintenance/RestoreExchange.h"
#include "maintenance/SalvageHeaderLine.h"
#include "maintenance/ToolRuns.h"
#include "shell/DialogRegistry.h"
#include "shell/mmDropDownPanel.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QGroupBox>
#include <QPointer>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace rebuild_form_test {

// Path of a salvage table in the company's folder; the tests ask for the prefixes "old" and "new"
// to see whether a run left such tables behind.
QString table(const char* aPrefix, db_type aDb) { return vx::salvageTableName(CompanyFolder, aPrefix, aDb); }

// Kept apart from the test base class so that a company in a local store and one on a server can
// share it; that is why its helpers take the company as a parameter. The title given to main_
// comes back in the caption of a run.
class RebuildFormFixture {
protected:
    RebuildFormFixture() { main_.setWindowTitle(QStringLiteral("UAB Bandymas")); }

    // Two invoices of one line, joined by InvCode, which gives the "2 iš 2" for both records and
    // lines in the result texts.
    void invoices(vxtest::RunCompany& aCompany)
    {
        for (const char* code : {"A1", "A2"}) {
            invoice_header_record_type h{};
            h.InvCode.setRaw(code);
            aCompany.insert(dbINVC, h);
            invoice_detail_record_type l{};
            l.InvCode.setRaw(code);
            l.LineNo = 1;
            aCompany.insert(dbINLN, l);
        }
    }
    TRebuildForm& open()
    {
        form = new TRebuildForm(&main_);
        form->setWindowFlag(Qt::Window);
        form->show();
        return *form;
    }
    // Clicks near the left edge, on the mark of a check box or radio button, since the middle of a
    // wide one may not react.
    static void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

    // Entries of "BENDR" with balanced lines, of aOther without its journal, and a line
    // without its entry when aDamaged.
    void ledger(vxtest::RunCompany& aCompany, const char* aOther, bool aDamaged)
    {
        // Leaves "BENDR" as the one journal in the table, so entries made under any other name
        // have no journal of their own.
        aCompany.clearFile(dbGLJL);
        aCompany.addJournal({"BENDR", 'B', {2}});
        int n = 0;
        for (const char* journal : {"BENDR", "BENDR", aOther}) {
            gl_trans_header_record_type h{};
            h.Journal.setRaw(journal);
            ++n;
            // Numbers run within a journal: "BENDR" gets 1, 2 and, when aOther is "BENDR" too, 3,
            // while the single entry of another journal gets 1.
            h.TransNo = std::strcmp(journal, "BENDR") == 0 ? n : 1;
            h.TransDate = 20240110 + n;
            // The entry's HeaderNo is not set here, so the record is read again at its position
            // after the insert and the stored number is given to the lines. Lines written with the
            // number still in h would not belong to the entry.
            TVexaBtrieve& f = aCompany.file(dbGLTH);
            aCompany.insert(f, h);
            f.GetDirect(f.Position());
            const int32_t no = static_cast<const gl_trans_header_record_type*>(f.Data())->HeaderNo;
            for (int side = 0; side < 2; ++side) {
                trans_detail_record_type d{};
                d.HeaderNo = no;
                // One line debits 2710 and the other credits 5000 with the same 12.5, so the entry
                // balances.
                d.Account.setRaw(side ? "5000" : "2710");
                (side ? d.Bal.Credit : d.Bal.Debit) = vxtest::RunCompany::money(12.5);
                aCompany.insert(dbGLTD, d);
            }
        }
        // No entry has the number 77, so the ledger holds 3 entries and 7 lines, of which 6 can be
        // kept.
        if (aDamaged) {
            trans_detail_record_type d{};
            d.HeaderNo = 77;
            aCompany.insert(dbGLTD, d);
        }
    }
    // The salvage's small window, once shown: its caption and size, a screenshot, and the
    // second answer chosen when aSecond; then its button.
    void answerChoice(bool aSecond, QString& aCaption, QSize& aSize, const char* aShot)
    {
        // Has to be called before Execute is clicked: the click does not return while the small
        // window waits, so a timer looks for the window from inside that wait. The caption and
        // size are written through references, so the caller's variables must live until then.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [=, &aCaption, &aSize] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() != QStringLiteral("TRebuildChoice") || !w->isVisible())
                    continue;
                // Stops the timer before anything else, so that events handled during the clicks
                // and the screenshot cannot answer the window a second time.
                poll->stop();
                poll->deleteLater();
                aCaption = w->windowTitle();
                aSize = w->size();
                const QList<QRadioButton*> answers = w->findChildren<QRadioButton*>();
                // The second answer is chosen only if the window offers exactly two; otherwise the
                // one it opened with is accepted.
                if (aSecond && answers.size() == 2)
                    click(answers[1]);
                vxtest::saveShot(*w, QString::fromLatin1(aShot));
                QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("Issaugoti")), Qt::LeftButton);
                return;
            }
        });
        poll->start(10);
    }

    QWidget main_;
    QPointer<TRebuildForm> form;
};

// TearDown deletes the dialog while the company is still open; the QPointer is null if a close has
// already destroyed it.
class RebuildForm : public vxtest::RunCompanyTest, public RebuildFormFixture {
protected:
    void SetUp() override { invoices(*this); }
    void TearDown() override { delete form.data(); }
};

TEST_F(RebuildForm, ExecuteNeedsTaipAndATickedBox)
{
    EXPECT_NE(RegisteredDialog(QStringLiteral("TRebuildForm")), nullptr);
    TRebuildForm& f = open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Duomenų restauravimas"));
    EXPECT_EQ(f.CheckArchive->objectName(), QStringLiteral("rgCheckArchive"));
    EXPECT_TRUE(f.GroupBox1->isVisible()) << "only the date is left out";
    EXPECT_FALSE(f.dtToDate->GetControl()->isVisible());
    EXPECT_FALSE(f.lToDate->isVisible());
    EXPECT_FALSE(f.Button(bbiSAVE)->isEnabled());
    EXPECT_FALSE(f.Button(bbiCANCEL)->isEnabled());
    EXPECT_FALSE(f.cbGL->isChecked());
    for (QCheckBox* c : f.cbPairs)
        EXPECT_FALSE(c->isChecked()) << qPrintable(c->text());
    EXPECT_FALSE(f.ExecuteButton()->isEnabled());
    // Execute needs both conditions, so they are met and withdrawn in turn: the answer without a
    // box, then both, then "Ne" with the box still ticked, then "Taip" with the box cleared, and
    // last the ledger's box in place of a pair's.
    click(f.rbArchiveYes);
    EXPECT_FALSE(f.ExecuteButton()->isEnabled()) << "no box ticked";
    click(f.cbPairs[3]);
    EXPECT_TRUE(f.ExecuteButton()->isEnabled());
    click(f.rbArchiveNo);
    EXPECT_FALSE(f.ExecuteButton()->isEnabled());
    EXPECT_EQ(f.CheckArchive->palette().color(QPalette::Window), QColor(0xFA, 0xE0, 0xE0));
    click(f.cbPairs[3]);
    click(f.rbArchiveYes);
    EXPECT_FALSE(f.ExecuteButton()->isEnabled()) << "the box unticked again";
    EXPECT_TRUE(f.cbGL->isEnabled());
    click(f.cbGL);
    EXPECT_TRUE(f.ExecuteButton()->isEnabled()) << "the ledger's box alone";
}

TEST_F(RebuildForm, ADamagedLedgerIsAskedHowToNumberAndShowsItsResult)
{
    ledger(*this, "BENDR", true);
    // The test's own tables are closed first, because the run puts a new store file in place of
    // the one they are read from.
    closeFiles();
    TRebuildForm& f = open();
    click(f.cbGL);
    click(f.rbArchiveYes);
    QString caption;
    QSize size;
    // The poll is set up first, as the click below returns only when the run is over.
    answerChoice(true, caption, size, "rebuild-keep-numbers");
    QTest::mouseClick(f.ExecuteButton(), Qt::LeftButton);
    EXPECT_EQ(caption, QStringLiteral("Nuskaitytų įrašų skaičius nesutampa su užregistruotu. Ar restauruoti duomenų bazę?"));
    EXPECT_EQ(size, QSize(216, 132));
    EXPECT_EQ(vxtest::shownBesideGate(boxes),
              QStringList{QStringLiteral("Perskaityta įrašų: 3 iš 3 užregistruotų, eilučių: 7 iš 7.\n"
                                         "Išsaugota įrašų: 3, eilučių: 6.\n"
                                         "Neišsaugota eilučių be perskaityto ar subalansuoto įrašo: 1.\n"
                                         "Ankstesni duomenys palikti faile ") +
                          CompanyFolder + vx::KeptStoreName() + u'.'})
        << "what was read and what kept, said";
    // Six of the seven lines are kept, 6 / 7 = 85.71%; the one lost is the line whose entry does
    // not exist.
    EXPECT_EQ(f.StatusLineText(7), QStringLiteral("Restauravimas užbaigtas. Atstatyta 3 ORŽ įrašų, 6 (85.71%) ORŽ "
                                                  "įrašų eilučių, 1 Registravimo žurnalų"));
    // "Taip": the numbers kept.
    std::vector<int32_t> numbers;
    for (const QByteArray& r : records(dbGLTH))
        numbers.push_back(reinterpret_cast<const gl_trans_header_record_type*>(r.constData())->HeaderNo);
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3}));
    // No "old" table is left in the company, because the former data stays in the store file kept
    // beside the new one.
    EXPECT_FALSE(vx::btrFileExists(table("old", dbGLTH)));
    EXPECT_TRUE(QFileInfo::exists(CompanyFolder + vx::KeptStoreName())) << "the former books kept aside";
    EXPECT_FALSE(f.inProgress);
    f.resize(f.sizeHint().expandedTo(QSize(420, 0)));
    vxtest::saveShot(f, QStringLiteral("rebuild-ledger"));
}

TEST_F(RebuildForm, AJournalTheTableLacksIsGivenItsKind)
{
    // Two entries in "BENDR" and one in "X1", which the journal table lacks. Nothing else is
    // wrong, so the run asks about the journals alone and then opens the small window for "X1".
    ledger(*this, "X1", false);
    closeFiles();
    TRebuildForm& f = open();
    click(f.cbGL);
    click(f.rbArchiveYes);
    QString caption;
    QSize size;
    answerChoice(true, caption, size, "rebuild-journal-kind");
    QTest::mouseClick(f.ExecuteButton(), Qt::LeftButton);
    EXPECT_EQ(vxtest::shownBesideGate(boxes),
              QStringList{QStringLiteral("Yra neatitikimų Operacijų registravimo žurnaluose. Ar ištaisyti?")});
    EXPECT_EQ(caption, QStringLiteral("Žurnalas X1"));
    EXPECT_EQ(size, QSize(200, 102));
    EXPECT_EQ(f.StatusLineText(7), QStringLiteral("Žurnalai perrašyti sėkmingai."));
    // The second answer gives the new journal the kind 'K', and its last number, 1, comes from the
    // one entry found under it. The existing journal keeps its kind.
    EXPECT_EQ(journal("X1")._type, 'K');
    EXPECT_EQ(journal("X1").LastTrans[0], 1);
    EXPECT_EQ(journal("BENDR")._type, 'B');
}

TEST_F(RebuildForm, ARunOverTheInvoicesRewritesThemAndShowsTheResult)
{
    closeFiles();
    TRebuildForm& f = open();
    click(f.cbPairs[0]);
    click(f.rbArchiveYes);
    QTest::mouseClick(f.ExecuteButton(), Qt::LeftButton);
    EXPECT_EQ(vxtest::shownBesideGate(boxes),
              (QStringList{QStringLiteral("Įrašai patikrinti - klaidų nerasta. Perrašyti duomenų bazę?"),
                           QStringLiteral("Sąskaitos:\nPerskaityta įrašų: 2 iš 2 užregistruotų, eilučių: 2 iš 2.\n"
                                          "Išsaugota įrašų: 2, eilučių: 2.\nAnkstesni duomenys palikti faile ") +
                               CompanyFolder + vx::KeptStoreName() + u'.'}));
    // The general warning is shown once for the run, apart from the question about the pair, which
    // shownBesideGate leaves in the list above.
    EXPECT_EQ(boxes.texts().filter(vxtest::destructiveGateQuestion()).size(), 1);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Atstatome duomenis (UAB Bandymas)"));
    EXPECT_EQ(f.StatusLineText(7), QStringLiteral("Restauravimas užbaigtas. Atstatyta 2 įrašų, 2 įrašų eilučių, "));
    EXPECT_EQ(f.StatusLineText(2), QStringLiteral("Užregistruota: 2, užrašyta: 2"));
    EXPECT_EQ(f.StatusLineText(4), QStringLiteral("Užregistruota: 2, užrašyta: 2"));
    EXPECT_FALSE(vx::btrFileExists(table("old", dbINVC))) << "the former tables kept in the former store file";
    EXPECT_TRUE(QFileInfo::exists(CompanyFolder + vx::KeptStoreName()));
    EXPECT_FALSE(f.inProgress);
    EXPECT_TRUE(f.GroupBox1->isEnabled());
}

TEST_F(RebuildForm, ACloseDuringTheRunSwapsNothingAndClosesTheWindow)
{
    closeFiles();
    const std::string before = vxtest::companyDump(*this);
    TRebuildForm& f = open();
    click(f.cbPairs[0]);
    click(f.rbArchiveYes);
    // Asked while the pair's question is up: the copy sees it at its first record.
    boxes.whileShown = [this] {
        if (boxes.shown().size() == 2)
            QTimer::singleShot(0, form.data(), [this] { form->close(); });
    };
    QTest::mouseClick(f.ExecuteButton(), Qt::LeftButton);
    boxes.whileShown = nullptr;
    // Either outcome counts as closed, destroyed or merely hidden. The reference f may no longer
    // be valid here, so the checks go through the QPointer.
    EXPECT_TRUE(form.isNull() || !form->isVisible()) << "the window closed";
    // A stopped run leaves no trace: neither "old" nor "new" tables, no hidden working folder and
    // no kept store file, since the former store was never replaced.
    EXPECT_FALSE(vx::btrFileExists(table("old", dbINVC)));
    EXPECT_FALSE(vx::btrFileExists(table("new", dbINVC)));
    EXPECT_EQ(vxtest::companyDump(*this), before) << "nothing of the run left in the store";
    EXPECT_TRUE(QDir(CompanyFolder).entryList({QStringLiteral(".restore-*")}, QDir::Dirs | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(CompanyFolder + vx::KeptStoreName()));
}

// Builds on the company class directly, so that it can hand over a setup placing the data on a
// server; the dialog helpers are the same as above.
class RebuildOnServer : public ::testing::Test, public vxtest::RunCompany, public RebuildFormFixture {
protected:
    RebuildOnServer() : vxtest::RunCompany(vxtest::CompanySetup{.OnServer = true}) {}
    void SetUp() override { invoices(*this); }
    void TearDown() override { delete form.data(); }
};

TEST_F(RebuildOnServer, IsNotSalvagedAndSaysSo)
{
    const std::string before = vxtest::companyDump(*this);
    TRebuildForm& f = open();
    EXPECT_EQ(f.StatusLineText(7), QStringLiteral("Serveryje laikomų įmonės duomenų restauruoti nereikia: serveris "
                                                  "pats saugo lenteles nepažeistas, o restauravimas taiso pažeistą "
                                                  "saugyklos failą ir senąjį palieka šalia naujojo. Patikrinkite "
                                                  "žurnalus arba grąžinkite duomenis iš kopijos."));
    // The same ticks and answer enable Execute for a local company. Here it must stay disabled, so
    // F10Click is called directly as a second way in, and that too must ask nothing and change
    // nothing.
    click(f.cbPairs[0]);
    click(f.cbGL);
    click(f.rbArchiveYes);
    EXPECT_FALSE(f.ExecuteButton()->isEnabled());
    f.F10Click();
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(vxtest::companyDump(*this), before);
}

}  // namespace rebuild_form_test
