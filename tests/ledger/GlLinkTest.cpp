// The document-to-ledger protocol with a small cash-order dialog: a proposal or the linked
// entry, the wait by tag, the link stored, the batch save and the deletion.
#include "ledger/GlLink.h"

#include "data/MP_Dat.h"
#include "data/Money.h"
#include "ledger/LedgerFixture.h"
#include "ledger/TGL_Dlg.h"
#include "shell/Lookup.h"
#include "shell/MessageHook.h"
#include "support/MessageBoxRecorder.h"
#include "support/QtPrint.h"
#include "data/MyErrors.h"
#include "shell/AccessGate.h"
#include "shell/Comps.h"
#include "shell/DialogTransaction.h"
#include "data/Passwords.h"
#include "data/Vexa_DB.h"
#include "support/PackedField.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

using vxtest::LedgerCompany;

constexpr int kTransNoItem = 4;  // TransNo in the money documents' field description

// A cash receipt order dialog that asks the ledger for its entry.
class TTestOrderForm : public TLookupForm {
public:
    TTestOrderForm(QWidget* owner, const char* code) : TLookupForm(owner, QStringLiteral("TTestOrderForm"), {})
    {
        OpenBtrs(db_set_type{dbMPTH});
        ldBtr = Btr(dbMPTH);
        auto& o = order();
        std::memset(&o, 0, sizeof o);
        o.OrderType = 'R';
        o.Code.setRaw(code);
        o.Date = 20240310;
        ldBtr->InsertRecord();
        ldDataRef = ldBtr->Position();
        ldBtr->ldPosition = ldpMIDDLE;
    }
    mp_trans_header_record_type& order() { return *static_cast<mp_trans_header_record_type*>(ldBtr->Data()); }
    int32_t storedLink()
    {
        ldBtr->GetDirect(ldDataRef);
        return order().TransNo;
    }

    vx::GlWaitOutcome ledgerEntry(const vx::GlProposal& proposal)
    {
        return vx::OpenJournalEntry(this, order().TransNo, proposal, [this](int32_t headerNo) {
            ++links;
            SaveLink(kTransNoItem, headerNo, 0, 0, 0, code_type{});
        });
    }
    int links = 0;
};

vx::GlProposal cashProposal(const char* debit = "2710")
{
    vx::GlProposal p;
    p.Journal = QStringLiteral("kasa");
    p.TransDate = 20240310;
    p.Proprty = QStringLiteral("PIRK1");
    p.Description = QStringLiteral("KP-1 Priimta iš Jonas");
    p.Lines = {{QString::fromLatin1(debit), 1000000, 0}, {QStringLiteral("5000"), 0, 1000000}};
    return p;
}

class GlLinkTest : public ::testing::Test {
protected:
    GlLinkTest() { main.resize(800, 600); }

    TGLForm* openForm() const
    {
        const auto forms = main.findChildren<TGLForm*>(Qt::FindDirectChildrenOnly);
        return forms.isEmpty() ? nullptr : forms.back();
    }
    // Runs `step` once `doc` waits for its journal form (its window is disabled then).
    // Should a step leave the wait open, the forms are freed after a while, which ends it.
    void whenWaiting(QWidget& doc, std::function<void()> step)
    {
        auto* poll = new QTimer(&main);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, &doc, step = std::move(step)] {
            if (doc.isEnabled())
                return;
            poll->stop();
            poll->deleteLater();
            step();
        });
        poll->start();
        QTimer::singleShot(20000, &main, [this] { qDeleteAll(main.findChildren<TGLForm*>(Qt::FindDirectChildrenOnly)); });
    }

    // Whatever the document asks its user, it asks with the store free: no dialog's
    // transaction open, and another station's write goes through at once.
    void expectTheStoreFree()
    {
        EXPECT_EQ(vx::DialogTransaction::Owner(), nullptr);
        TBtrieve station(TBtrieve::CreateClientID{4242});
        station.SetName(vx::dataFilePath(dbMPTH));
        station.Open();
        auto& o = *static_cast<mp_trans_header_record_type*>(station.Data());
        std::memset(&o, 0, sizeof o);
        o.OrderType = 'R';
        o.Code.setRaw("ST-" + QByteArray::number(++stationWrites));
        EXPECT_NO_THROW(station.InsertRecord()) << "another station could not write while the user was asked";
        station.Close();
    }

    LedgerCompany company;
    vxtest::MessageBoxRecorder boxes;
    QWidget main;
    int stationWrites = 0;
};

TEST_F(GlLinkTest, SaveEndsTheWaitAndStoresTheHeaderNumber)
{
    TTestOrderForm doc(&main, "KP-1");
    whenWaiting(doc, [this, &doc] {
        TGLForm* form = openForm();
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(doc.isEnabled());
        EXPECT_EQ(form->ldMode, ldADD);
        EXPECT_EQ(form->eJournal->text(), QStringLiteral("KASA"));
        EXPECT_EQ(form->Cell(TGLForm::colCredit, 1), QStringLiteral("100,00"));
        EXPECT_TRUE(form->Button(bbiSAVE)->isEnabled());
        form->Button(bbiSAVE)->click();
    });
    EXPECT_EQ(doc.ledgerEntry(cashProposal()), vx::GlWaitOutcome::Done);
    EXPECT_TRUE(doc.isEnabled());
    EXPECT_EQ(openForm(), nullptr);  // freed by the document
    const auto headers = company.headers();
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(doc.storedLink(), headers[0].HeaderNo);
    EXPECT_EQ(headers[0].Journal.raw(), QByteArray("KASA"));
    EXPECT_EQ(headers[0].Description[0].text(), QStringLiteral("KP-1 Priimta iš Jonas"));

    // Reopening shows the entry for editing; saving it again keeps the link.
    whenWaiting(doc, [this] {
        TGLForm* form = openForm();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->ldMode, ldEDIT);
        form->sgTransSetEditText(TGLForm::colAccount, 0, QStringLiteral("6000"));
        form->Button(bbiSAVE)->click();
    });
    EXPECT_EQ(doc.ledgerEntry(cashProposal()), vx::GlWaitOutcome::Done);
    EXPECT_EQ(doc.links, 1);
    EXPECT_EQ(company.headers().size(), 1u);
    EXPECT_EQ(company.lines()[0].Account.raw(), QByteArray("6000"));
}

TEST_F(GlLinkTest, CancelAndCloseEndTheWaitWithoutALink)
{
    TTestOrderForm doc(&main, "KP-1");
    whenWaiting(doc, [this] { openForm()->Button(bbiCANCEL)->click(); });
    EXPECT_EQ(doc.ledgerEntry(cashProposal()), vx::GlWaitOutcome::Cancelled);
    EXPECT_EQ(doc.storedLink(), 0);

    boxes.queueAnswer(vx::mrYes);  // discard the proposal
    whenWaiting(doc, [this] { openForm()->close(); });
    EXPECT_EQ(doc.ledgerEntry(cashProposal()), vx::GlWaitOutcome::Closed);
    EXPECT_EQ(doc.storedLink(), 0);
    EXPECT_EQ(doc.links, 0);
    EXPECT_TRUE(company.headers().empty());
    QApplication::processEvents();
    EXPECT_EQ(openForm(), nullptr);
}

TEST_F(GlLinkTest, StaleLinkIsClearedBeforeTheProposal)
{
    TTestOrderForm doc(&main, "KP-1");
    doc.SaveLink(kTransNoItem, 77, 0, 0, 0, code_type{});
    whenWaiting(doc, [this, &doc] {
        EXPECT_EQ(doc.storedLink(), 0);
        openForm()->Button(bbiCANCEL)->click();
    });
    EXPECT_EQ(doc.ledgerEntry(cashProposal()), vx::GlWaitOutcome::Cancelled);
    EXPECT_EQ(doc.links, 1);
}

TEST_F(GlLinkTest, FallbackAccountMustBeReplacedBeforeTheSave)
{
    TTestOrderForm doc(&main, "KP-1");
    whenWaiting(doc, [this] {
        TGLForm* form = openForm();
        // The unknown account is an empty pink cell, told as such the moment the entry opens.
        EXPECT_EQ(form->Cell(TGLForm::colAccount, 0), QString());
        EXPECT_EQ(form->Cell(TGLForm::colDebit, 0), QStringLiteral("100,00"));
        const QBrush pink(QColor(0xFF, 0xC0, 0xCB));
        EXPECT_EQ(form->sgTrans->item(0, TGLForm::colAccount)->background(), pink);
        EXPECT_NE(form->sgTrans->item(1, TGLForm::colAccount)->background(), pink);
        EXPECT_EQ(boxes.texts(), QStringList{vx::missingSettingsNotice({})});
        boxes.clear();
        form->Button(bbiSAVE)->click();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Eilutėje Nr. 1 įrašyta suma, bet nenurodyta sąskaita. "
                                                            "Įrašykite sąskaitą arba ištrinkite sumą.")});
        EXPECT_EQ(form->ldMode, ldADD);
        form->sgTransSetEditText(TGLForm::colAccount, 0, QStringLiteral("2710"));
        EXPECT_NE(form->sgTrans->item(0, TGLForm::colAccount)->background(), pink);
        form->Button(bbiSAVE)->click();
    });
    EXPECT_EQ(doc.ledgerEntry(cashProposal("D")), vx::GlWaitOutcome::Done);
    EXPECT_NE(doc.storedLink(), 0);
}

TEST_F(GlLinkTest, TwoWaitingDocumentsResumeOnTheirOwnTags)
{
    TTestOrderForm first(&main, "KP-1");
    TTestOrderForm second(&main, "KP-2");
    vx::GlWaitOutcome secondOutcome{};
    TGLForm* firstForm = nullptr;
    whenWaiting(first, [&] {
        firstForm = openForm();
        whenWaiting(second, [&] {
            TGLForm* secondForm = openForm();
            ASSERT_NE(secondForm, firstForm);
            EXPECT_NE(vx::controlTag(secondForm), vx::controlTag(firstForm));
            // The first form saves while the second document still waits: its link goes with the save.
            firstForm->Button(bbiSAVE)->click();
            EXPECT_NE(first.storedLink(), 0);
            EXPECT_EQ(second.storedLink(), 0);
            secondForm->Button(bbiCANCEL)->click();
        });
        secondOutcome = second.ledgerEntry(cashProposal("6000"));
        EXPECT_EQ(second.storedLink(), 0);
    });
    EXPECT_EQ(first.ledgerEntry(cashProposal()), vx::GlWaitOutcome::Done);
    EXPECT_EQ(secondOutcome, vx::GlWaitOutcome::Cancelled);
    ASSERT_EQ(company.headers().size(), 1u);
    EXPECT_EQ(first.storedLink(), company.headers()[0].HeaderNo);
    EXPECT_EQ(second.storedLink(), 0);
}

TEST_F(GlLinkTest, TheEditPasswordOfTheLinkIsAskedBeforeTheSavesTransaction)
{
    vx::PasswordTable(AccessPasswords, kAccessTypeCount).setPassword(pwEDIT, QStringLiteral("RED"));
    AccessState[pwEDIT] = kAskPasswordOnFirstUse;
    int asked = 0;
    vx::setPasswordPrompt([this, &asked](const QString&, QWidget*) {
        ++asked;
        expectTheStoreFree();
        return std::optional<QString>(QStringLiteral("RED"));
    });
    TTestOrderForm doc(&main, "KP-1");
    whenWaiting(doc, [this] { openForm()->Button(bbiSAVE)->click(); });
    EXPECT_EQ(doc.ledgerEntry(cashProposal()), vx::GlWaitOutcome::Done);
    vx::setPasswordPrompt({});
    AccessState[pwEDIT] = kAskPasswordOnFirstUse;
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(company.headers().size(), 1u);
    EXPECT_EQ(doc.storedLink(), company.headers()[0].HeaderNo);
}

TEST_F(GlLinkTest, ARefusedEditPasswordSavesNeitherTheEntryNorTheLink)
{
    vx::PasswordTable(AccessPasswords, kAccessTypeCount).setPassword(pwEDIT, QStringLiteral("RED"));
    AccessState[pwEDIT] = kAskPasswordOnFirstUse;
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    TTestOrderForm doc(&main, "KP-1");
    whenWaiting(doc, [this] {
        TGLForm* form = openForm();
        form->Button(bbiSAVE)->click();
        EXPECT_EQ(form->ldMode, ldADD) << "the proposal stays to be saved";
        boxes.queueAnswer(vx::mrYes);  // discard it
        form->close();
    });
    EXPECT_EQ(doc.ledgerEntry(cashProposal()), vx::GlWaitOutcome::Closed);
    vx::setPasswordPrompt({});
    AccessState[pwEDIT] = kAskPasswordOnFirstUse;
    EXPECT_TRUE(boxes.texts().contains(EVexadorException(1025).message())) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_TRUE(company.headers().empty());
    EXPECT_EQ(doc.storedLink(), 0);
}

TEST_F(GlLinkTest, ADocumentDeletedMeanwhileIsToldWithTheEntrySaved)
{
    TTestOrderForm doc(&main, "KP-1");
    whenWaiting(doc, [this, &doc] {
        TBtrieve station(TBtrieve::CreateClientID{4243});
        station.SetName(vx::dataFilePath(dbMPTH));
        station.Open();
        station.GetDirect(doc.ldDataRef);
        station.DeleteRecord();
        station.Close();
        openForm()->Button(bbiSAVE)->click();
    });
    boxes.whileShown = [this] { expectTheStoreFree(); };
    EXPECT_EQ(doc.ledgerEntry(cashProposal()), vx::GlWaitOutcome::Done);
    boxes.whileShown = {};
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Šį dokumentą jau ištrynė kitas vartotojas, todėl ryšys neišsaugotas.")});
    EXPECT_EQ(company.headers().size(), 1u);
}

TEST_F(GlLinkTest, AnEntryLinkedByAnotherDocumentIsTakenOverOnlyAfterTheSave)
{
    TTestOrderForm holder(&main, "KP-1");
    holder.order().TransNo = 1;  // the number the next entry gets, held by a stale link
    holder.ldBtr->UpdateRecord();
    TTestOrderForm doc(&main, "KP-2");
    whenWaiting(doc, [this] { openForm()->Button(bbiSAVE)->click(); });
    boxes.whileShown = [this] { expectTheStoreFree(); };
    boxes.queueAnswer(vx::mrYes);
    EXPECT_EQ(doc.ledgerEntry(cashProposal()), vx::GlWaitOutcome::Done);
    boxes.whileShown = {};
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Ankstesnis ryšys bus ištrintas. Ar jūs įsitikinęs")});
    ASSERT_EQ(company.headers().size(), 1u);
    ASSERT_EQ(company.headers()[0].HeaderNo, 1);
    EXPECT_EQ(doc.storedLink(), 1);
    EXPECT_EQ(holder.storedLink(), 0);
}

TEST_F(GlLinkTest, ProposalOutsideTheOpenYearsIsRefusedWhenShown)
{
    TTestOrderForm doc(&main, "KP-1");
    auto proposal = cashProposal();
    proposal.TransDate = 20231231;
    try {
        doc.ledgerEntry(proposal);
        ADD_FAILURE() << "shown";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1017);
    }
    EXPECT_EQ(openForm(), nullptr);
    EXPECT_TRUE(doc.isEnabled());
}

TEST_F(GlLinkTest, TagsAreNeverRepeated)
{
    std::set<int> tags;
    for (int i = 0; i < 70000; ++i)
        EXPECT_TRUE(tags.insert(vx::newFormTag()).second);
}

TEST_F(GlLinkTest, BatchSaveAndDeletion)
{
    const int32_t headerNo = vx::SaveProposal(&main, cashProposal());
    ASSERT_EQ(company.headers().size(), 1u);
    EXPECT_EQ(company.headers()[0].HeaderNo, headerNo);
    EXPECT_EQ(vxtest::fieldCopy(company.journal("KASA").LastTrans[0]), 1);
    boxes.clear();
    try {
        vx::SaveProposal(&main, cashProposal("D"));
        ADD_FAILURE() << "saved";
    } catch (const EVexadorException& e) {
        // The line is refused, never saved without its amount.
        EXPECT_EQ(e.message(), QStringLiteral("Eilutėje Nr. 1 įrašyta suma, bet nenurodyta sąskaita. "
                                              "Įrašykite sąskaitą arba ištrinkite sumą."));
    }
    EXPECT_TRUE(boxes.texts().isEmpty());  // the batch's caller tells the refusal
    EXPECT_EQ(company.headers().size(), 1u);

    vx::DeleteTransactions(&main, {headerNo, 4242});
    EXPECT_TRUE(company.headers().empty());
    EXPECT_TRUE(company.lines().empty());
    EXPECT_EQ(company.journal("KASA").Code.raw(), QByteArray());
}

}  // namespace
