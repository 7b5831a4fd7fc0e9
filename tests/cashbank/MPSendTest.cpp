// The bank export dialog opened as the payment order dialog opens it (mpType, "Nuo", "Iki"):
// the bank list and its defaults, each item's writer, the completion texts, the refusals
// that leave it open without a file, the "LITAS" file's extension and its replacement
// question, the folder choice and the code lookup.
#include "cashbank/mp_send.h"
#include "support/QtPrint.h"

#include "cashbank/BankFileFormats.h"
#include "cashbank/BankOrderFixture.h"
#include "cashbank/MP_Dlg.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "shell/Messages.h"
#include "support/QtPrint.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QToolButton>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A bound above every code, whether stored right-aligned or (older files) as typed: a short
// one is right-aligned too and so sorts before the longer codes.
const QString kPastEveryCode = QStringLiteral("ZZZZZZZZZZZZ");

// Every test starts from a company holding the standard orders, of which the tests below expect
// two of kind 'B' and two of kind 'D' (DD-7 and DD-8). Adding an order to that set changes the
// expected counts in several tests.
class MPSend : public vxtest::BankOrderCompany {
protected:
    // The base set-up runs first, since the orders are added to the company it prepares.
    void SetUp() override
    {
        BankOrderCompany::SetUp();
        addStandardOrders();
        // The dialog is given only owner, never this bar, yet the completion text is expected here
        // as well as in the dialog's own StatusBar1. The bar is a child of owner and is deleted
        // with it.
        ownerBar = new QStatusBar(&owner);
        ownerBar->setObjectName(QStringLiteral("StatusBar1"));
    }
    // As the payment order dialog opens it.
    std::unique_ptr<TMPSendForm> open(char aKind, const QString& aFrom, const QString& aTo)
    {
        // The kind is set after construction, as a plain member, and before either bound gets its
        // text.
        auto f = std::make_unique<TMPSendForm>(&owner);
        f->mpType = aKind;
        f->elFrMP->setText(aFrom);
        f->elToMP->setText(aTo);
        return f;
    }
    // An empty lower bound and kPastEveryCode as the upper one take in all orders of the kind. The
    // path is set after the bank because choosing a bank can rewrite the path, as it does for
    // SEPA.
    std::unique_ptr<TMPSendForm> openAll(char aKind, int aBank, const QString& aFile = QStringLiteral("out.txt"))
    {
        auto f = open(aKind, {}, kPastEveryCode);
        f->cbBank->setCurrentIndex(aBank);
        f->elPath->setText(path(aFile));
        return f;
    }
    // OKClick refuses a run by throwing, and this turns the refusal into its text. An empty result
    // means only that nothing was thrown: answering No to the replacement question also returns
    // normally without writing, so tests check result() and the files too.
    QString messageOf(TMPSendForm& f)
    {
        try {
            f.OKClick();
        } catch (const EVexadorException& e) {
            return e.message();
        }
        return {};
    }
    // What the writer itself writes for the range, to compare a dialog's file with.
    QByteArray direct(const std::function<void(const QString&, const vx::BankOrderRange&, const vx::BankOrderSource&)>& aWrite,
                      char aKind)
    {
        // Only To is filled in, through the same kind-dependent key conversion; the lower bound
        // keeps its default, to match the empty "Nuo" of openAll.
        vx::BankOrderRange r;
        vx::MpCodeToKey(kPastEveryCode, aKind, r.To);
        const QString target = path(QStringLiteral("direct.txt"));
        aWrite(target, r, {&file(dbMPTH), &file(dbCUST), aKind});
        // The comparison file lies in the folder that the tests list, so it is read and then
        // removed, or a later folderFiles() would show it.
        QByteArray bytes = bytesOf(QStringLiteral("direct.txt"));
        QFile::remove(target);
        return bytes;
    }
    // Payment orders 1, 2 and 10 only, their numbers stored right-aligned.
    void plainNumberedOrders()
    {
        // The standard orders go first, leaving exactly three. Each code is ten characters wide,
        // so text order equals number order: in the ninth place "         2" has a blank where "
        // 10" has '1', and a blank sorts first. Unpadded, "10" would sort before "2".
        clearFile(dbMPTH);
        for (const char* code : {"         1", "         2", "        10"})
            addOrder({.Kind = 'B', .Code = code, .Date = 20240315, .Payer = "MOKET", .PayerBank = "70440",
                      .PayerAccount = "LT017044000000000001", .Payee = "GAVEJ", .PayeeBank = "73000",
                      .PayeeAccount = "LT027300000000000002", .Amount = 10000});
    }
    void putEarlier(const QString& aName)
    {
        // The content is a marker: a test that still reads "earlier" afterwards knows the file was
        // not overwritten. The QFile closes at the end of this function, so the text is on disk
        // before a dialog runs. A failed ASSERT here leaves only this helper, not the calling
        // test.
        QFile f(path(aName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("earlier");
    }

    // Fixture members outlive the test body, so the dialogs held in local unique_ptrs are
    // destroyed before their owner and are not deleted a second time by it.
    QWidget owner;
    QStatusBar* ownerBar = nullptr;
};

TEST_F(MPSend, TheBankListAndTheStoredDefaults)
{
    auto f = open('B', {}, {});
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Mokėjimo nurodymus ---> e-banką"));
    QStringList items;
    for (int i = 0; i < f->cbBank->count(); ++i)
        items << f->cbBank->itemText(i);
    // The order matters as well as the names: the tests pass the bi… constants to setCurrentIndex,
    // so each constant has to equal its item's position, such as biSB = 4 and biLITAS = 7.
    EXPECT_EQ(items, (QStringList{"VB", "NORD/LB", "SNORAS", "SAMPO", "ŠB", "PAREX", "HANSA", "LITAS", "SEPA"}));
    // The settings' own default "\VEXADOR\VILN.TXT" names another system's folder: the file
    // goes to the program's spool folder.
    EXPECT_EQ(f->cbBank->currentIndex(), 0);
    EXPECT_EQ(f->elPath->text(), QDir(SpoolFolder).absoluteFilePath(QStringLiteral("VILN.TXT")));

    // "NORD" is only the beginning of the item "NORD/LB". It must not be matched to it: the text
    // stays visible in the box while both the index and BankIndex() are -1.
    const struct {
        const char* stored;
        int index;
        int bank;
    } cases[] = {{"ŠB", 4, TMPSendForm::biSB}, {"LITAS", 7, TMPSendForm::biLITAS}, {"NORD", -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The settings are changed before the next dialog is opened, because the defaults are
        // taken up on opening. The bank name goes through String2Kbl since "ŠB" is not plain
        // ASCII, and the emptied path must give an empty field, not the spool folder.
        changeSettings("DEFAULT MP2", [&](QByteArray& r) {
            vx::setCountedTextAt(r, vx::gnrl::BankFileBankAt, 6, String2Kbl(QString::fromUtf8(c.stored)));
            vx::setCountedTextAt(r, vx::gnrl::BankFilePathAt, 79, "");
        });
        auto g = open('B', {}, {});
        EXPECT_EQ(g->cbBank->currentIndex(), c.index);
        EXPECT_EQ(g->cbBank->currentText(), QString::fromUtf8(c.stored));
        EXPECT_EQ(g->BankIndex(), c.bank);
        EXPECT_EQ(g->elPath->text(), QString());
    }
}

// SEPA's file has a name of its own beside the settings' folder: the first order and the
// day, following the range; another bank gets the settings' path back, and a typed path stays.
TEST_F(MPSend, TheSepaFileIsNamedByItsFirstOrderAndTheDay)
{
    auto f = open('B', {}, {});
    const QString settings = QDir(SpoolFolder).absoluteFilePath(QStringLiteral("VILN.TXT"));
    const QString day = QString::number(TodayIntDate());
    f->elFrMP->setText(QStringLiteral("MN-7"));
    // Choosing SEPA builds the name at once from the lower bound already entered; the later
    // changes of elFrMP show that it is rebuilt while SEPA stays chosen.
    f->cbBank->setCurrentIndex(TMPSendForm::biSEPA);
    EXPECT_EQ(f->elPath->text(), QDir(SpoolFolder).absoluteFilePath(QStringLiteral("SEPA_MN-7_") + day + ".XML"));
    // A slash would be read as a folder separator, so the code "A/1" enters the file name as
    // "A_1".
    f->elFrMP->setText(QStringLiteral("A/1"));
    EXPECT_EQ(f->elPath->text(), QDir(SpoolFolder).absoluteFilePath(QStringLiteral("SEPA_A_1_") + day + ".XML"));
    // Without a first order both the code and its underscore drop out, leaving "SEPA_", the day
    // and ".XML".
    f->elFrMP->clear();
    EXPECT_EQ(f->elPath->text(), QDir(SpoolFolder).absoluteFilePath(QStringLiteral("SEPA_") + day + ".XML"));
    f->cbBank->setCurrentIndex(TMPSendForm::biVB);
    EXPECT_EQ(f->elPath->text(), settings);
    // This text equals neither the settings' path nor a generated name, so the dialog has to take
    // it as the user's own and leave it when the bank changes.
    f->elPath->setText(QStringLiteral("/tmp/mano.txt"));
    f->cbBank->setCurrentIndex(TMPSendForm::biSEPA);
    EXPECT_EQ(f->elPath->text(), QStringLiteral("/tmp/mano.txt"));
}

TEST_F(MPSend, EachBankItemWritesItsFormatAndSaysSo)
{
    using W = std::function<void(const QString&, const vx::BankOrderRange&, const vx::BankOrderSource&)>;
    // The number picks the variant of the CSV writer. The test calls the expected writer directly
    // and compares bytes, so it proves which writer and variant an item leads to, not that the
    // format itself is right.
    const auto csv = [](int v) -> W {
        return [v](const QString& p, const vx::BankOrderRange& r, const vx::BankOrderSource& s) { WriteCsvOrders(v, p, r, s); };
    };
    const W fixed = [](const QString& p, const vx::BankOrderRange& r, const vx::BankOrderSource& s) {
        WriteFixedBankOrders(p, r, s);
    };
    const W tab = [](const QString& p, const vx::BankOrderRange& r, const vx::BankOrderSource& s) {
        WriteTabBankOrders(p, r, s);
    };
    // Items may share a writer: VB and NORD/LB both use CSV variant 0, PAREX and HANSA both use 4.
    // The text follows the kind and not the bank, and LITAS is the one row whose file name
    // changes. SEPA has no row here.
    const struct {
        int bank;
        char kind;
        W writer;
        const char* written;  // the file's name afterwards
        const char* text;
    } cases[] = {
        {TMPSendForm::biVB, 'B', csv(0), "out.txt", "Mokėjimo nurodymai perlkelti sėkmingai."},
        {TMPSendForm::biNORD_LB, 'D', csv(0), "out.txt", "Debeto pavedimai perlkelti sėkmingai."},
        {TMPSendForm::biSNORAS, 'B', fixed, "out.txt", "Mokėjimo nurodymai perlkelti sėkmingai."},
        {TMPSendForm::biSAMPO, 'B', csv(1), "out.txt", "Mokėjimo nurodymai perlkelti sėkmingai."},
        {TMPSendForm::biSB, 'D', csv(3), "out.txt", "Debeto pavedimai perlkelti sėkmingai."},
        {TMPSendForm::biPAREX, 'B', csv(4), "out.txt", "Mokėjimo nurodymai perlkelti sėkmingai."},
        {TMPSendForm::biHANSA, 'B', csv(4), "out.txt", "Mokėjimo nurodymai perlkelti sėkmingai."},
        {TMPSendForm::biLITAS, 'B', tab, "out.mokesis", "Mokėjimo nurodymai perlkelti sėkmingai."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bank);
        // Emptying the folder lets the listing below show just what this run wrote, and keeps an
        // existing file from bringing up a replacement question.
        for (const QString& name : folderFiles())
            QFile::remove(path(name));
        // This bar outlives each dialog, so without clearing it the text of the previous case
        // could satisfy the check.
        ownerBar->clearMessage();
        auto f = openAll(c.kind, c.bank);
        EXPECT_EQ(messageOf(*f), QString());
        EXPECT_EQ(f->result(), vx::mrOk);
        // The listing must hold exactly one name, so a working file left beside the result would
        // fail the case too.
        EXPECT_EQ(folderFiles(), QStringList{QString::fromLatin1(c.written)});
        EXPECT_EQ(bytesOf(QString::fromLatin1(c.written)), direct(c.writer, c.kind));
        // Both bars carry only the first sentence of the completion text; the count and the path
        // appear in the box alone.
        EXPECT_EQ(f->StatusBar1->currentMessage(), QString::fromUtf8(c.text));
        EXPECT_EQ(ownerBar->currentMessage(), QString::fromUtf8(c.text));
        // The dialog closes at once, so a box says what went where.
        EXPECT_EQ(boxes.texts(), QStringList{TMPSendForm::CompletionText(c.kind, {path(QString::fromLatin1(c.written)), 2})});
        boxes.clear();
    }
    // The whole text is spelled out here because the loop compares the box with CompletionText
    // itself and would not notice a change in its wording.
    EXPECT_EQ(TMPSendForm::CompletionText('B', {QStringLiteral("/a/VILN.XML"), 3}),
              QStringLiteral("Mokėjimo nurodymai perlkelti sėkmingai.\nMokėjimo nurodymų įrašyta: 3\nFailas: /a/VILN.XML"));
    EXPECT_EQ(TMPSendForm::CompletionText('D', {QStringLiteral("/a/b.txt"), 1}),
              QStringLiteral("Debeto pavedimai perlkelti sėkmingai.\nDebeto pavedimų įrašyta: 1\nFailas: /a/b.txt"));
}

TEST_F(MPSend, StoredDefaultPathsLieInTheProgramsFolders)
{
    const QDir spool(SpoolFolder);
    // Three rules show in the table. A path with a drive or backslashes keeps only its file name,
    // so "C:\BANKAS\I.TXT" becomes I.TXT in the spool folder. A relative path with forward slashes
    // keeps its subfolder below the spool folder. An absolute local path is unchanged, and a blank
    // one stays empty rather than becoming the folder.
    const struct {
        const char* stored;
        QString local;
    } cases[] = {
        {"", QString()},
        {"   ", QString()},
        {"\\VEXADOR\\VILN.TXT", spool.absoluteFilePath(QStringLiteral("VILN.TXT"))},
        {"C:\\BANKAS\\I.TXT", spool.absoluteFilePath(QStringLiteral("I.TXT"))},
        {"c:i.txt", spool.absoluteFilePath(QStringLiteral("i.txt"))},
        {"bankas/i.txt", spool.absoluteFilePath(QStringLiteral("bankas/i.txt"))},
        {"/srv/bankas/i.txt", QStringLiteral("/srv/bankas/i.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(TMPSendForm::LocalPath(QString::fromLatin1(c.stored)), c.local);
    }
}

TEST_F(MPSend, ARangeOfPlainNumbersIsComparedInTheStoredForm)
{
    plainNumberedOrders();
    // A typed "2" has to be padded to ten characters before it is compared, and one already padded
    // must give the same key. As bare text the range "2" to "10" would be empty, because "2" sorts
    // after "10". An empty lower bound up to "9" takes in 1 and 2 but not 10.
    const struct {
        const char* from;
        const char* to;
        int orders;
    } cases[] = {{"2", "2", 1}, {"1", "2", 2}, {"2", "10", 2}, {"         2", "10", 2}, {"", "9", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "-" + c.to);
        QFile::remove(path(QStringLiteral("out.txt")));
        boxes.clear();
        auto f = open('B', QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        f->cbBank->setCurrentIndex(TMPSendForm::biVB);
        f->elPath->setText(path(QStringLiteral("out.txt")));
        EXPECT_EQ(messageOf(*f), QString());
        EXPECT_EQ(boxes.texts(), QStringList{TMPSendForm::CompletionText('B', {path(QStringLiteral("out.txt")), c.orders})});
        // The VB file ends each order with one CR LF and has no heading line, so counting the line
        // ends counts the orders.
        EXPECT_EQ(bytesOf(QStringLiteral("out.txt")).count("\r\n"), c.orders);
    }
}

TEST_F(MPSend, AClickOnTheBanksTextOpensTheList)
{
    auto f = open('B', {}, {});
    f->show();
    // The popup can open only from a window that is on screen, hence the wait; the minute is an
    // upper limit, not a delay.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get(), 60000));
    ASSERT_FALSE(f->cbBank->view()->isVisible());
    // In an editable combo box Qt opens the list from the arrow, while a click on the text only
    // places the cursor. The click therefore goes to the line edit, where the dialog has to add
    // the opening itself.
    QTest::mouseClick(f->cbBank->lineEdit(), Qt::LeftButton);
    EXPECT_TRUE(f->cbBank->view()->isVisible());
    // The list is a window of its own, so it is closed before the dialog is destroyed.
    f->cbBank->hidePopup();
}

TEST_F(MPSend, ARefusedRunLeavesTheDialogOpenWithoutAFileOrASuccessText)
{
    putEarlier(QStringLiteral("out.txt"));
    // An empty "Iki" is not an open end: no order lies at or below it, so none is found. The range
    // DD to DD-9 does contain DD-7 and DD-8, but they are of kind 'D' and the dialog is opened for
    // 'B', so the kind must filter as well as the range.
    const struct {
        const char* name;
        const char* bank;  // typed
        const char* from;
        const char* to;
        QString message;
    } cases[] = {
        {"a bank typed, not in the list", "SWED", "", "ZZZZZZZZZZZZ",
         QStringLiteral("Banko \"SWED\" sąraše nėra: pasirinkite banką iš sąrašo.")},
        {"an empty Iki", "VB", "", "", QStringLiteral("Nerasta nei vieno mokėjimo nurodymo įrašo, tenkinančio sąlygą.")},
        {"no order of the kind in the range", "VB", "DD", "DD-9",
         QStringLiteral("Nerasta nei vieno mokėjimo nurodymo įrašo, tenkinančio sąlygą.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = open('B', QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        // setEditText changes the text but not the current index, which stays at the default item.
        // The refusal of "SWED" thus shows that the bank is judged by its text.
        f->cbBank->setEditText(QString::fromLatin1(c.bank));
        f->elPath->setText(path(QStringLiteral("out.txt")));
        EXPECT_EQ(messageOf(*f), c.message);
        EXPECT_EQ(f->result(), 0);
        // The old content must survive, so the target may not be truncated before it is known that
        // there is something to write.
        EXPECT_EQ(bytesOf(QStringLiteral("out.txt")), QByteArray("earlier"));
        EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("out.txt")});
        EXPECT_EQ(f->StatusBar1->currentMessage(), QString());
        EXPECT_EQ(ownerBar->currentMessage(), QString());
    }
    // A bank typed exactly as an item is that item.
    auto f = open('B', {}, kPastEveryCode);
    // Clearing the index also clears the text, so the name is typed after it. With no index set,
    // the bank can be found only by comparing the text with the items.
    f->cbBank->setCurrentIndex(-1);
    f->cbBank->setEditText(QStringLiteral("SNORAS"));
    EXPECT_EQ(f->BankIndex(), TMPSendForm::biSNORAS);
}

TEST_F(MPSend, AMissingFolderNamesThePathAndKeepsTheDialogOpen)
{
    // The subfolder is never created. The message names the full path including the file name, and
    // the run must not create the folder.
    auto f = openAll('B', TMPSendForm::biVB, QStringLiteral("nėra/out.txt"));
    EXPECT_EQ(messageOf(*f), QStringLiteral("Katalogas ") + path(QStringLiteral("nėra/out.txt")) +
                                 QStringLiteral(" nerastas."));
    EXPECT_EQ(f->result(), 0);
    EXPECT_TRUE(folderFiles().isEmpty());
}

TEST_F(MPSend, TheLitasFileTakesItsExtensionAndReplacesOneOnlyWhenAsked)
{
    // Only a dot after the last slash starts an extension: "/a.b/c" has none, so ".mokesis" is
    // appended and the folder's own dot is left alone.
    EXPECT_EQ(TMPSendForm::MokesisPath(QStringLiteral("/a.b/c.txt")), QStringLiteral("/a.b/c.mokesis"));
    EXPECT_EQ(TMPSendForm::MokesisPath(QStringLiteral("/a.b/c")), QStringLiteral("/a.b/c.mokesis"));
    EXPECT_EQ(TMPSendForm::MokesisPath(QStringLiteral("/a/c.mokesis")), QStringLiteral("/a/c.mokesis"));

    // A file of the typed name is left alone; the one of the new name is asked about.
    putEarlier(QStringLiteral("out.txt"));
    // Both names exist, so the question shows which one the dialog checks: it must ask about
    // out.mokesis, the name it will write, and not about the typed out.txt.
    putEarlier(QStringLiteral("out.mokesis"));
    const QString question = QStringLiteral("Failas ") + path(QStringLiteral("out.mokesis")) +
                             QStringLiteral(" jau yra. Pakeisti jį nauju?");
    // The answer has to be queued before OKClick, which shows the question and goes on with the
    // answer within the same call.
    boxes.queueAnswer(vx::mrNo);
    auto f = openAll('B', TMPSendForm::biLITAS);
    EXPECT_EQ(messageOf(*f), QString());
    EXPECT_EQ(boxes.texts(), QStringList{question});
    // Answering No is not an error, so no message is thrown; only the unset result and the
    // untouched file show that nothing was done.
    EXPECT_EQ(f->result(), 0);
    EXPECT_EQ(bytesOf(QStringLiteral("out.mokesis")), QByteArray("earlier"));
    EXPECT_EQ(ownerBar->currentMessage(), QString());

    boxes.clear();
    boxes.queueAnswer(vx::mrYes);
    f = openAll('B', TMPSendForm::biLITAS);
    EXPECT_EQ(messageOf(*f), QString());
    EXPECT_EQ(boxes.texts(),
              (QStringList{question, TMPSendForm::CompletionText('B', {path(QStringLiteral("out.mokesis")), 2})}));
    EXPECT_EQ(f->result(), vx::mrOk);
    EXPECT_EQ(bytesOf(QStringLiteral("out.txt")), QByteArray("earlier"));
    EXPECT_TRUE(bytesOf(QStringLiteral("out.mokesis")).startsWith("ABCDEFGHIJ\t20240615\t20240320\t1\t"));

    // A path that already has the extension is written under it ("Vykdyti" runs it).
    boxes.clear();
    f = openAll('D', TMPSendForm::biLITAS, QStringLiteral("naujas.mokesis"));
    // This run goes through the button instead of calling OKClick, which also proves that the
    // button is connected. The name is new, so the completion box is the only one expected.
    ASSERT_TRUE(f->Button(bbiCOPY));
    EXPECT_EQ(f->Button(bbiCOPY)->toolTip(), QStringLiteral("Vykdyti"));
    f->Button(bbiCOPY)->click();
    EXPECT_EQ(f->result(), vx::mrOk);
    EXPECT_EQ(boxes.texts(), QStringList{TMPSendForm::CompletionText('D', {path(QStringLiteral("naujas.mokesis")), 2})});
    EXPECT_TRUE(bytesOf(QStringLiteral("naujas.mokesis")).startsWith("DD-7\t"));
}

TEST_F(MPSend, ALitasFileThatCannotBePutInPlaceIsReported)
{
    // A folder holds the name the file would take.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out.mokesis")));
    // A Yes is queued in case the dialog asks about the occupied name, so the run reaches the
    // replacement itself. Whether it asks is not checked here.
    boxes.queueAnswer(vx::mrYes);
    auto f = openAll('B', TMPSendForm::biLITAS);
    EXPECT_EQ(messageOf(*f), QStringLiteral("Failas ") + path(QStringLiteral("out.mokesis")) +
                                 QStringLiteral(" neprieinamas."));
    EXPECT_EQ(f->result(), 0);
    // The folder out.mokesis does not count as a file in this listing, so anything listed would be
    // output left behind by the failed replacement.
    EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
    EXPECT_EQ(ownerBar->currentMessage(), QString());
}

TEST_F(MPSend, TheFolderChoiceKeepsTheFileName)
{
    QDir(dir.path()).mkdir(QStringLiteral("kitas"));
    auto f = openAll('B', TMPSendForm::biSAMPO);
    // One answer serves one click. The second click below finds the queue empty, and that counts
    // as a cancelled choice.
    boxes.queueFolder(path(QStringLiteral("kitas")));
    f->sbPathClick();
    // The title is made from the chosen bank's name, here SAMPO.
    EXPECT_EQ(boxes.folderTitles(), QStringList{QStringLiteral("e-SAMPO katalogas")});
    EXPECT_EQ(f->elPath->text(), path(QStringLiteral("kitas/out.txt")));
    EXPECT_TRUE(f->GroupBox1->isEnabled());
    // A cancelled choice changes nothing.
    f->sbPathClick();
    EXPECT_EQ(f->elPath->text(), path(QStringLiteral("kitas/out.txt")));

    // The chooser starts in the path's folder; choosing that folder again keeps the path.
    QString started;
    // It starts as true so that the check below fails if the chooser is never called: the group
    // box has to be disabled while the choice is open, and the check after the first click shows
    // it enabled again.
    bool boxEnabled = true;
    vx::setFolderAnswerer([&](const QString&, const QString& aInitial) {
        started = aInitial;
        boxEnabled = f->GroupBox1->isEnabled();
        return aInitial;
    });
    // The path spells its folder in a roundabout way: "kitas/../out.txt" lies in the test folder
    // itself. Rebuilding it from the returned folder could alter the text, so the same folder must
    // be recognised and the typed spelling kept. The start folder is compared after cleanPath for
    // the same reason.
    f->elPath->setText(path(QStringLiteral("kitas/../out.txt")));
    f->sbPathClick();
    // The answerer refers to locals of this test, so it is taken out before they go out of scope.
    vx::setFolderAnswerer({});
    EXPECT_EQ(QDir::cleanPath(started), QDir::cleanPath(dir.path()));
    EXPECT_FALSE(boxEnabled);
    EXPECT_EQ(f->elPath->text(), path(QStringLiteral("kitas/../out.txt")));
}

TEST_F(MPSend, TheCodeLookupListsTheDialogsKindAndTakesThePick)
{
    auto f = open('D', {}, {});
    // The edit passed in decides where the pick lands; the same list serves both bounds.
    f->sbMPClick(f->elToMP);
    ASSERT_TRUE(f->LookupOpen());
    QStringList listed;
    const QAbstractItemModel* rows = f->LookupMP->model();
    for (int r = 0; r < rows->rowCount(); ++r)
        listed << rows->data(rows->index(r, 0)).toString().trimmed();
    EXPECT_EQ(listed, (QStringList{"DD-7", "DD-8"}));
    // No row was selected beforehand, so the double click takes the list's first row, DD-7.
    f->LookupMPDblClick();
    EXPECT_FALSE(f->LookupOpen());
    EXPECT_EQ(f->elToMP->text(), QStringLiteral("DD-7"));

    f->elFrMP->setText(QStringLiteral("DD-8"));
    f->sbMPClick(f->elFrMP);
    ASSERT_TRUE(f->LookupOpen());
    f->LookupMPCancelClick();
    EXPECT_FALSE(f->LookupOpen());
    EXPECT_EQ(f->elFrMP->text(), QStringLiteral("DD-8"));
}

TEST_F(MPSend, TheCodeListByKeysBoundsTheRangeThatIsWritten)
{
    plainNumberedOrders();
    auto f = open('B', {}, {});
    f->cbBank->setCurrentIndex(TMPSendForm::biVB);
    f->elPath->setText(path(QStringLiteral("out.txt")));
    f->show();
    f->activateWindow();
    // The receiver is looked up at each key press, because F5 moves the focus from the bound to
    // the list and Enter moves it back.
    const auto key = [&](Qt::Key aKey) { QTest::keyClick(f->focusWidget(), aKey); };

    // F5 on a bound lists the dialog's kind in place of the fields; the arrows and Enter pick.
    const struct {
        // The list starts at its top with 1, 2, 10, so one step down gives "2" and two give "10".
        // The number of steps depends on the stored order of the codes.
        TLookupEdit* bound;
        int downs;
        const char* picked;
    } bounds[] = {{f->elFrMP, 1, "2"}, {f->elToMP, 2, "10"}};
    for (const auto& b : bounds) {
        SCOPED_TRACE(b.picked);
        b.bound->setFocus();
        key(Qt::Key_F5);
        ASSERT_TRUE(f->LookupOpen());
        EXPECT_EQ(f->focusWidget(), f->LookupMP);
        EXPECT_FALSE(f->elFrMP->isVisible()) << "the fields give the list their place";
        for (int i = 0; i < b.downs; ++i)
            key(Qt::Key_Down);
        key(Qt::Key_Return);
        EXPECT_FALSE(f->LookupOpen());
        EXPECT_EQ(b.bound->text(), QLatin1String(b.picked));
        EXPECT_TRUE(f->elFrMP->isVisible());
        EXPECT_EQ(f->focusWidget(), b.bound);
    }
    // Escape leaves the bound as it was.
    key(Qt::Key_F5);
    ASSERT_TRUE(f->LookupOpen());
    key(Qt::Key_Up);
    key(Qt::Key_Escape);
    EXPECT_FALSE(f->LookupOpen());
    EXPECT_EQ(f->elToMP->text(), QStringLiteral("10"));

    // The file holds the picked range only.
    key(Qt::Key_F10);
    EXPECT_EQ(f->result(), vx::mrOk) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(boxes.texts(), QStringList{TMPSendForm::CompletionText('B', {path(QStringLiteral("out.txt")), 2})});
    // Order 1 lies below the picked range, leaving 2 and 10. The bounds show bare numbers, so this
    // count also confirms that they are compared in their stored form.
    EXPECT_EQ(bytesOf(QStringLiteral("out.txt")).count("\r\n"), 2);
}

// A company that keys its numbers as typed still gets right-aligned numbers from the periodic
// copies: a code picked from the list, or handed over by the order dialog, is shown bare but
// must bound the range by its order's own stored form.
TEST_F(MPSend, APickedOrHandedCodeFindsItsOrderWhateverFormItIsStoredIn)
{
    // With this mode a typed code is used as it stands, without padding, so a bare "2" no longer
    // leads to the stored "         2" by itself.
    changeSettings("DEFAULT MP2", [](QByteArray& r) { r[vx::gnrl::MoneyKeyModeAt] = 'N'; });
    clearFile(dbMPTH);
    // The returned position identifies the record and is passed to ShowRecordAt further down.
    const auto order = [&](const char* aCode) {
        return addOrder({.Kind = 'B', .Code = aCode, .Date = 20240315, .Payer = "MOKET", .PayerBank = "70440",
                         .PayerAccount = "LT017044000000000001", .Payee = "GAVEJ", .PayeeBank = "73000",
                         .PayeeAccount = "LT027300000000000002", .Amount = 10000});
    };
    order("         1");
    const int32_t copied = order("         2");
    order("        10");
    // This code is neither bare nor padded to ten, so no fixed rule could rebuild it from the "7"
    // that is shown. It sorts after the others, as its '7' stands in the third place where they
    // have blanks, and so "2" remains second in the list.
    const int32_t typed = order("  7");  // typed with its blanks, kept as typed
    const auto written = [&](TMPSendForm& f) {
        QFile::remove(path(QStringLiteral("out.txt")));
        boxes.clear();
        f.cbBank->setCurrentIndex(TMPSendForm::biVB);
        f.elPath->setText(path(QStringLiteral("out.txt")));
        EXPECT_EQ(messageOf(f), QString());
        return bytesOf(QStringLiteral("out.txt")).count("\r\n");
    };

    auto f = open('B', {}, {});
    f->show();
    f->activateWindow();
    // F5, Down and Enter into both bounds: "2" is the second of the list from its top.
    const auto pickBoth = [&] {
        // Each bound is emptied first, so the list opens without an earlier pick or typed text to
        // start from, and one step down reaches "2".
        for (TLookupEdit* bound : {f->elFrMP, f->elToMP}) {
            bound->clear();
            bound->setFocus();
            QTest::keyClick(bound, Qt::Key_F5);
            ASSERT_TRUE(f->LookupOpen());
            QTest::keyClick(f->focusWidget(), Qt::Key_Down);
            QTest::keyClick(f->focusWidget(), Qt::Key_Return);
            EXPECT_EQ(bound->text(), QStringLiteral("2")) << "shown bare";
        }
    };
    // A bound typed over after the pick is keyed as typed: "2" as typed is no stored number.
    pickBoth();
    // The text is the same "2" before and after, so only the act of typing can tell the dialog to
    // forget the picked order's stored form. The range then runs from "2" to "2" as typed, which
    // matches no stored code, and the run is refused.
    for (TLookupEdit* bound : {f->elFrMP, f->elToMP}) {
        bound->selectAll();
        QTest::keyClicks(bound, QStringLiteral("2"));
        EXPECT_EQ(bound->text(), QStringLiteral("2"));
    }
    EXPECT_EQ(messageOf(*f), EVexadorException(1097, vx::bankOrderWords('B')).message());
    pickBoth();
    // With both bounds picked, the same visible text now finds its single order.
    EXPECT_EQ(written(*f), 1) << qPrintable(boxes.texts().join(u'|'));
    f.reset();

    // Handed over by the order dialog (Alt+F2) for the order in view.
    for (const int32_t at : {typed, copied}) {
        std::unique_ptr<TMpThForm> orders(new TMpThForm(&owner));
        // No event loop is running, so the after-create message is delivered by hand; the dialog
        // has to finish its own set-up before a record is shown in it.
        QCoreApplication::sendPostedEvents(orders.get(), WM_AFTERCREATE);
        ASSERT_TRUE(orders->ShowRecordAt(at));
        // A value that no count can have: if the hook below is never called, the check fails with
        // -1 rather than looking like an empty file.
        int count = -1;
        // The hook takes the place of showing the send dialog and receives it as the order dialog
        // prepared it. It sets only the bank and the path, so both bounds are those handed over
        // and must enclose exactly the order in view, whether stored as "  7" or "         2".
        orders->RunSendForm = [&](TMPSendForm& s) { count = written(s); };
        orders->Button(bbiSEND)->click();
        EXPECT_EQ(count, 1) << at;
    }
}

}  // namespace
