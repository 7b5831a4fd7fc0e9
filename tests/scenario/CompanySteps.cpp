// The walk's company steps: a second company registered in the folder the register offers
// (a new one of its own), a folder of another company refused, and the second company
// opened on books of its own.
#include "scenario/FirstMonth.h"

#include "ledger/OpfRegister.h"
#include "shell/GlobalHandler.h"
#include "shell/ToolkitTranslations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QTranslator>
#include <QTreeView>
#include <iostream>
#include <unistd.h>

namespace scenario {

namespace {

// A folder made read-only as a disk is: for a user by its rights; for root, whom rights do
// not stop, by mounting the folder over itself read-only. Undone when it goes.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& aFolder) : folder_(aFolder)
    {
        if (::geteuid() != 0) {
            saved_ = QFile::permissions(folder_);
            chmodded_ = QFile::setPermissions(folder_, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
            return;
        }
        mounted_ = QProcess::execute(u"mount"_s, {u"--bind"_s, folder_, folder_}) == 0;
        remounted_ = mounted_ && QProcess::execute(u"mount"_s, {u"-o"_s, u"remount,bind,ro"_s, folder_}) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (chmodded_)
            QFile::setPermissions(folder_, saved_);
        if (mounted_)
            QProcess::execute(u"umount"_s, {folder_});
    }
    bool made() const { return chmodded_ || remounted_; }

private:
    QString folder_;
    QFile::Permissions saved_;
    bool chmodded_ = false, mounted_ = false, remounted_ = false;
};

}  // namespace

// The register opened from the ribbon with a company of aCode added in the folder it offers;
// null when either fails.
TOpfForm* FirstMonth::addCompany(const QString& aCode)
{
    auto* form = openFromRibbon<TOpfForm>(u"Paruošimas"_s, QString(), u"Įmonė"_s);
    if (!form)
        return nullptr;
    press(form, bbiADD);
    typeInto(form->elName, aCode);
    press(form, bbiSAVE);
    EXPECT_EQ(form->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    return form->ldMode == ldLOOKUP ? form : nullptr;
}

// The company of aCode clicked in the register and chosen ("Pasirinkti") as the program's
// event loop delivers the click: a failure goes to the one handler.
void FirstMonth::pickCompany(TOpfForm* aForm, const QString& aCode)
{
    const QList<QTreeWidgetItem*> found = aForm->LvFileLookup->findItems(aCode, Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1) << aCode.toStdString();
    QTest::mouseClick(aForm->LvFileLookup->viewport(), Qt::LeftButton, {},
                      aForm->LvFileLookup->visualItemRect(found.front()).center());
    vx::notifyCatching([&] {
        press(aForm, bbiSAVE);
        return true;
    });
}

// The register's folder chooser as the program shows it: the toolkit's own dialog, in
// Lithuanian whatever the desktop's language; cancelled, it changes nothing.
void FirstMonth::showFolderPicker(TOpfForm* aForm)
{
    QTranslator* translator = vx::installToolkitTranslations();  // as the program does at its start
    ASSERT_NE(translator, nullptr);
    vx::setFolderAnswerer({});
    const QString typed = aForm->ePath->text();
    QStringList buttons;
    QString lookIn;
    QStringList cutColumns;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!picker)
            return;
        poll.stop();
        for (QPushButton* b : picker->findChildren<QPushButton*>())
            if (b->isVisible())
                buttons << b->text().remove(u'&');
        if (auto* label = picker->findChild<QLabel*>(u"lookInLabel"_s))
            lookIn = label->text();
        // The list of the program root's folders, each column wide enough for its texts.
        auto* list = picker->findChild<QTreeView*>(u"treeView"_s);
        auto* folders = picker->findChild<QFileSystemModel*>();
        if (list && folders) {
            const QModelIndex root = list->rootIndex();
            if (!QTest::qWaitFor([&] { return folders->rowCount(root) > 0; }))
                cutColumns << u"(no folders listed)"_s;
            QApplication::processEvents();
            const QAbstractItemView* view = list;
            for (int column = 0; column < folders->columnCount(root); ++column)
                if (!list->isColumnHidden(column) && list->columnWidth(column) < view->sizeHintForColumn(column))
                    cutColumns << folders->headerData(column, Qt::Horizontal).toString();
        } else {
            cutColumns << u"(no list)"_s;
        }
        shot(picker, u"company-folder-picker"_s);
        picker->reject();
    });
    poll.start();
    aForm->elName->RightButton()->trigger();
    poll.stop();
    vx::setFolderAnswerer([](const QString&, const QString&) { return QString(); });
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_TRUE(buttons.contains(u"Atsisakyti"_s)) << buttons.join(u'|').toStdString();
    for (const char* english : {"Cancel", "Choose", "Open"})
        EXPECT_FALSE(buttons.contains(QString::fromLatin1(english))) << buttons.join(u'|').toStdString();
    EXPECT_FALSE(lookIn.isEmpty());
    EXPECT_NE(lookIn, u"Look in:"_s);
    EXPECT_TRUE(cutColumns.isEmpty()) << cutColumns.join(u'|').toStdString();
    EXPECT_EQ(aForm->ePath->text(), typed);
}

void FirstMonth::addSecondCompany()
{
    const QString firstFolder = install.root() + u"/ManoImone/"_s;
    auto* form = openFromRibbon<TOpfForm>(u"Paruošimas"_s, QString(), u"Įmonė"_s);
    ASSERT_NE(form, nullptr);
    press(form, bbiADD);
    typeInto(form->elName, u"ANTRA"_s);
    EXPECT_EQ(form->ePath->text(), HomeFolder + u"ANTRA/"_s);
    showFolderPicker(form);
    shot(form, u"company-second"_s);
    press(form, bbiSAVE);
    ASSERT_EQ(form->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(QDir(HomeFolder + u"ANTRA"_s).exists());

    // The first company's folder, typed for a third one: refused, naming the first.
    boxes.clear();
    press(form, bbiADD);
    typeInto(form->elName, u"TRECIA"_s);
    typeInto(form->ePath, firstFolder);
    press(form, bbiSAVE);
    EXPECT_EQ(form->ldMode, ldADD);
    EXPECT_EQ(boxes.texts(), QStringList{u"Kataloge "_s + firstFolder +
                                         u" jau laikomi įmonės \"MANO\" duomenys. Kiekviena įmonė turi turėti savo "
                                         "katalogą: nurodykite kitą (naują arba tuščią) katalogą."_s});
    shot(form, u"company-shared-folder"_s);
    form->ChangesPending = false;
    press(form, bbiCANCEL);
    boxes.clear();

    // The second company opens on books of its own: a new company's name, no accounts.
    const QList<QTreeWidgetItem*> found = form->LvFileLookup->findItems(u"ANTRA"_s, Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1);
    QTest::mouseClick(form->LvFileLookup->viewport(), Qt::LeftButton, {},
                      form->LvFileLookup->visualItemRect(found.front()).center());
    press(form, bbiSAVE);  // "Pasirinkti"
    QApplication::processEvents();
    EXPECT_EQ(CurrentCompanyCode.text(), u"ANTRA"_s);
    EXPECT_EQ(main->windowTitle(), u"Nauja įmonė"_s);
    EXPECT_TRUE(QFileInfo::exists(HomeFolder + u"ANTRA/vexador.sqlite"_s));  // its own store
    auto* chart = openFromRibbon<TAcctForm>(u"Paruošimas"_s, QString(), u"Sąskaitų planas"_s);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->TreeItems().isEmpty());
    shot(chart, u"second-company-chart"_s);
    closeWindow(chart);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
}

}  // namespace scenario

namespace scenario {

// A company whose store file is damaged, chosen in the register: told in the user's words
// with the real file and what to do, its restore offered; declined, the company that was open
// stays open.
void FirstMonth::openDamagedCompany()
{
    const QString folder = HomeFolder + u"BLOGA"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile store(folder + u"/vexador.sqlite"_s);
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write(QByteArray(4096, 'x'));
    store.close();
    TOpfForm* form = addCompany(u"BLOGA"_s);
    ASSERT_NE(form, nullptr);
    boxes.clear();
    boxes.queueAnswer(vx::mrNo);  // the restore it offers not taken now
    pickCompany(form, u"BLOGA"_s);
    const QString native = QDir::toNativeSeparators(folder);
    EXPECT_EQ(boxes.texts(), QStringList{u"Failas \""_s + native +
                                         u"/vexador.sqlite\" sugadintas, tai ne duomenų failas arba jį padarė naujesnė "
                                         "programos versija. Jei įmonę jau atidarė naujesnė programos versija, dirbkite "
                                         "ja; kitaip atkurkite katalogą \""_s +
                                         native + u"\" iš atsarginės kopijos.\n\nAtkurti įmonę iš atsarginės kopijos dabar?"_s});
    for (const QString& text : boxes.texts())
        EXPECT_FALSE(text.contains(u"BTR_"_s) || text.contains(u"vexa"_s + u"GNRL"_s) || text.contains(u".DB"_s))
            << text.toStdString();
    EXPECT_EQ(CurrentCompanyCode.text(), u"ANTRA"_s);
    EXPECT_TRUE(main->action(u"Periods"_s)->isEnabled());
    shot(form, u"company-damaged"_s);
    closeWindow(form);
    boxes.clear();
}

// A company whose folder cannot be written to (a read-only disk): its books are not
// opened, the user is told which folder and file and what to do, and the company that
// was open stays open.
void FirstMonth::openReadOnlyCompany()
{
    TOpfForm* form = addCompany(u"SKAITO"_s);
    ASSERT_NE(form, nullptr);
    const QString folder = HomeFolder + u"SKAITO"_s;
    ASSERT_TRUE(QDir(folder).exists());
    {
        ReadOnlyFolder readOnly(folder);
        // Root in a container without the right to mount cannot make a folder read-only: there
        // the step is told as not made rather than failing the whole month.
        if (!readOnly.made()) {
            std::cerr << "[   NOTE   ] no folder can be made read-only here: the read-only company was not tried\n";
            closeWindow(form);
            return;
        }
        boxes.clear();
        pickCompany(form, u"SKAITO"_s);
        QApplication::processEvents();
        const QString native = QDir::toNativeSeparators(QDir(folder).absolutePath());
        EXPECT_EQ(boxes.texts(), QStringList{u"Į katalogą \""_s + native + u"\" rašyti negalima (failas \""_s + native +
                                             u"/vexador.sqlite\"). Leiskite rašyti į šį katalogą arba perkelkite įmonę į "
                                             "katalogą, į kurį rašyti galima."_s});
        for (const QString& text : boxes.texts())
            EXPECT_FALSE(text.contains(u"BTR_"_s) || text.contains(u".DB"_s)) << text.toStdString();
        EXPECT_EQ(CurrentCompanyCode.text(), u"ANTRA"_s);
        EXPECT_TRUE(main->action(u"Periods"_s)->isEnabled());
        shot(form, u"company-read-only"_s);
    }
    closeWindow(form);
    boxes.clear();
}

// The register itself damaged, met at the next start: told once, the register's window
// not shown, the ribbon offering only what works without a company.
void FirstMonth::startWithDamagedRegister()
{
    main.reset();
    vx::freeSettingsFile();
    QFile store(GeneralFolder + u"vexador.sqlite"_s);
    ASSERT_TRUE(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
    store.write(QByteArray(4096, 'x'));
    store.close();
    main = std::make_unique<TMainForm>();
    vx::installSettingsHooks(*main);
    bool registerShown = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* form = dynamic_cast<TOpfForm*>(QApplication::activeModalWidget())) {
            registerShown = true;
            form->close();
        }
    });
    poll.start();
    boxes.clear();
    ASSERT_TRUE(vx::runStartUp(*main, false));
    poll.stop();
    EXPECT_FALSE(registerShown);
    const QString general = QDir::toNativeSeparators(QDir(GeneralFolder).absolutePath());
    EXPECT_EQ(boxes.texts(),
              QStringList{u"Nepavyko perskaityti įmonių sąrašo. Failas \""_s + general +
                          u"/vexador.sqlite\" sugadintas, tai ne duomenų failas arba jį padarė naujesnė programos "
                          "versija. Jei įmonę jau atidarė naujesnė programos versija, dirbkite ja; kitaip atkurkite "
                          "katalogą \""_s +
                          general + u"\" iš atsarginės kopijos. Kol sąrašas neatkurtas, įmonės atidaryti negalima: "
                                    "uždarykite programą."_s});
    main->show();
    shot(main.get(), u"main-window-damaged-register"_s);
    EXPECT_TRUE(main->ribbonButton(u"Paruošimas"_s, QString(), u"Įmonė"_s)->isEnabled());
    EXPECT_FALSE(main->ribbonButton(u"Paruošimas"_s, QString(), u"Sąskaitų planas"_s)->isEnabled());
    EXPECT_EQ(main->ribbonButton(u"Paruošimas"_s, QString(), u"Sąskaitų planas"_s)->toolTip(),
              TMainForm::NoCompanyNotice());
}

}  // namespace scenario
