/*
 * Builds the main window from tables: each entry of the action table becomes one QAction, and
 * ribbon buttons and menu items only trigger these actions. A trigger runs ExecuteAction, which
 * checks for an open company and lets openDialog create the window through its registration.
 * UpdateActions decides which actions are on, and the buttons and menu aliases follow through the
 * changed signal. Closing first asks the open dialogs and destroys them once none has refused.
 */
#include "shell/main.h"

#include "data/Globals.h"

#include "shell/About.h"

#include "data/Gnrl_Dat.h"
#include "shell/ActionTable.h"
#include "shell/CloseQuery.h"
#include "shell/DialogRegistry.h"
#include "shell/ExceptionReport.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/RibbonFlow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <functional>

namespace {

const QString kNotYet = QStringLiteral("Ši funkcija šioje versijoje dar neprieinama.");

// The hints that actions carry of their own when they are available.
QString ownToolTip(const QString& action)
{
    if (action == QStringLiteral("InvoiceToPurchase"))
        return QStringLiteral("Galima importuoti saskaitas, tiekejo išrašytas su Vexador");
    if (action == QStringLiteral("iSAF_T"))
        return QStringLiteral(" Standartinė apskaitos duomenų rinkmena");
    return {};
}

// Long captions go on two lines, broken at the blank nearest the middle.
QString ribbonText(const QString& caption)
{
    if (caption.size() <= 12)
        return caption;
    int best = -1;
    // A caption of 20 characters with blanks at 5 and 12 has its middle at 10, so it breaks at 12
    // (distance 2 against 5). On a tie the earlier blank stays, since only a smaller distance
    // replaces it.
    for (int i = 0; i < caption.size(); ++i)
        if (caption[i] == QLatin1Char(' ') && (best < 0 || std::abs(i - caption.size() / 2) < std::abs(best - caption.size() / 2)))
            best = i;
    if (best < 0)
        return caption;
    QString text = caption;
    text[best] = QLatin1Char('\n');
    return text;
}

// The same caption may stand in several groups, so a button is keyed by its whole place; an
// unnamed group gives "page//caption".
QString placeKey(const QString& page, const QString& group, const QString& caption)
{
    return page + QLatin1Char('/') + group + QLatin1Char('/') + caption;
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : TPersistentForm(parent, QStringLiteral("MainForm"))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Vexador"));
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSize(12);
    setFont(font);
    setMinimumSize(720, 248);
    resize(1184, 460);

    // Actions come first, because the ribbon and the menus look them up in actions_ while they are
    // built.
    buildActions();
    buildRibbon();
    buildMenus();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(AdvToolBarPager1);
    layout->addStretch();
    layout->addWidget(ActionMainMenuBar1);
    // Runs after the ribbon and menus are connected, so the states set here reach their buttons
    // and aliases.
    UpdateActions();
}

TMainForm::~TMainForm() = default;

void TMainForm::buildActions()
{
    for (const TActionEntry& entry : MainActionTable()) {
        auto* a = new QAction(this);
        a->setObjectName(entry.name);
        // The text is the last part of the first menu path or, without a menu place, the last part
        // of the first ribbon place. An entry with neither gets an empty text, as value() returns
        // a default when out of range. buildMenus compares against this text.
        a->setText(entry.menuPaths.isEmpty() ? entry.ribbonPlaces.value(0).value(entry.ribbonPlaces.value(0).size() - 1)
                                             : entry.menuPaths.front().back());
        const QString name = entry.name;
        connect(a, &QAction::triggered, this, [this, name] { ExecuteAction(name); });
        actions_.insert(entry.name, a);
    }
    // The table must hold an entry "OpenFile": value() gives null for an unknown name. The
    // application-wide context lets F3 work while another window of the program is active, where
    // the default context would not.
    actions_.value(QStringLiteral("OpenFile"))->setShortcut(Qt::Key_F3);
    actions_.value(QStringLiteral("OpenFile"))->setShortcutContext(Qt::ApplicationShortcut);
    for (QAction* a : std::as_const(actions_))
        addAction(a);  // shortcuts work wherever the focus is in this window
}

void TMainForm::buildRibbon()
{
    AdvToolBarPager1 = new QTabWidget(this);
    AdvToolBarPager1->setObjectName(QStringLiteral("AdvToolBarPager1"));
    AdvShapeButton1 = new QToolButton(AdvToolBarPager1);
    AdvShapeButton1->setObjectName(QStringLiteral("AdvShapeButton1"));
    AdvShapeButton1->setDefaultAction(actions_.value(QStringLiteral("OpenFile")));
    AdvShapeButton1->setText(QStringLiteral("Įmonė"));
    AdvShapeButton1->setAutoRaise(true);
    AdvToolBarPager1->setCornerWidget(AdvShapeButton1, Qt::TopLeftCorner);
    auto* help = new QToolButton(AdvToolBarPager1);
    help->setObjectName(QStringLiteral("HelpButton"));
    help->setText(QStringLiteral("?"));
    help->setAutoRaise(true);
    connect(help, &QToolButton::clicked, this, [this] { ExecuteAction(QStringLiteral("AboutActn")); });
    AdvToolBarPager1->setCornerWidget(help, Qt::TopRightCorner);

    int first = 0;
    for (const TRibbonPage& page : MainRibbonPages()) {
        auto* pageWidget = new QWidget;
        auto* row = new RibbonFlowLayout(pageWidget);
        row->setContentsMargins(4, 4, 4, 4);
        for (const TRibbonGroup& group : page.groups) {
            auto* box = new QGroupBox(group.caption);
            box->setAlignment(Qt::AlignHCenter);
            auto* buttons = new QHBoxLayout(box);
            buttons->setContentsMargins(2, 2, 2, 2);
            buttons->setAlignment(Qt::AlignTop);
            for (const QString& caption : group.buttons) {
                auto* button = new QToolButton(box);
                button->setObjectName(caption);
                button->setText(ribbonText(caption));
                button->setToolButtonStyle(Qt::ToolButtonTextOnly);
                button->setAutoRaise(true);
                button->setFixedHeight(56);
                // Its width comes from its caption in the window's font (known only once
                // the page is in the window): never narrower, so captions never overlap.
                button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
                // A caption without a matching table entry still gets its button and its place in
                // the ribbon, but stays disabled.
                if (const TActionEntry* entry = ActionForRibbonButton(page.caption, group.caption, caption)) {
                    QAction* a = actions_.value(entry->name);
                    connect(button, &QToolButton::clicked, a, &QAction::trigger);
                    // The button keeps its own two-line caption, so only the enabled state and the
                    // tooltip are copied from the action. The copy runs on each change of the
                    // action and once now for the state it already has; with the button as
                    // context, the connection ends when the button is destroyed.
                    const auto sync = [button, a] {
                        button->setEnabled(a->isEnabled());
                        button->setToolTip(a->toolTip());
                    };
                    connect(a, &QAction::changed, button, sync);
                    sync();
                } else {
                    button->setEnabled(false);
                }
                // Filled for disabled buttons too, so ribbonButton() finds every place; a repeated
                // place would keep the last button.
                ribbonButtons_.insert(placeKey(page.caption, group.caption, caption), button);
                buttons->addWidget(button);
            }
            row->addWidget(box);
        }
        // Groups that do not fit beside each other go on a further row; only a window
        // narrower than one group scrolls sideways.
        auto* scroller = new QScrollArea;
        scroller->setObjectName(page.caption);
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setWidget(pageWidget);
        const int index = AdvToolBarPager1->addTab(scroller, page.caption);
        // When no page carries the first page's caption, the index stays 0 and the leftmost tab is
        // shown.
        if (page.caption == MainFirstRibbonPage())
            first = index;
    }
    AdvToolBarPager1->setCurrentIndex(first);
}

void TMainForm::buildMenus()
{
    ActionMainMenuBar1 = new QMenuBar(this);
    ActionMainMenuBar1->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    ActionMainMenuBar1->setNativeMenuBar(false);
    ActionMainMenuBar1->setToolTip(QStringLiteral("Meniu"));
    QHash<QString, QMenu*> menus;  // by path joined with '/'
    for (const QString& title : MainMenuTitles())
        menus.insert(title, ActionMainMenuBar1->addMenu(title));
    for (const TActionEntry& entry : MainActionTable()) {
        for (const QStringList& path : entry.menuPaths) {
            // The first part of every path must be one of MainMenuTitles(): only those menus exist
            // before this loop, and an unknown title would leave the pointer null.
            QMenu* menu = menus.value(path.front());
            QString key = path.front();
            // Walks the parts between the title and the item. For the path A, B, C it runs once
            // with key "A/B", creates submenu B or reuses the one an earlier entry made, and C
            // becomes the item below.
            for (int i = 1; i + 1 < path.size(); ++i) {
                key += QLatin1Char('/') + path[i];
                QMenu* sub = menus.value(key);
                if (!sub) {
                    sub = menu->addMenu(path[i]);
                    menus.insert(key, sub);
                }
                menu = sub;
            }
            QAction* a = actions_.value(entry.name);
            // The action's text came from its first menu path, so that place takes the action
            // itself, as does any other place ending in the same text.
            if (path.back() == a->text()) {
                menu->addAction(a);
            } else {
                // A second menu place with its own text triggers the same action.
                QAction* alias = menu->addAction(path.back());
                connect(alias, &QAction::triggered, a, &QAction::trigger);
                // The alias is a separate QAction, so its enabled state has to be copied, on each
                // change and once at the start.
                connect(a, &QAction::changed, alias, [alias, a] { alias->setEnabled(a->isEnabled()); });
                alias->setEnabled(a->isEnabled());
            }
        }
    }
}

bool TMainForm::WorksWithoutCompany(const QString& name)
{
    return name == QStringLiteral("AboutActn") || name == QStringLiteral("OpenFile");
}

QString TMainForm::NoCompanyNotice()
{
    return QStringLiteral("Neatidaryta jokia įmonė. Pasirinkite arba įregistruokite įmonę: Paruošimas -> Įmonė.");
}

void TMainForm::UpdateActions()
{
    const bool companyOpen = vx::companySettingsLoaded();
    for (const TActionEntry& entry : MainActionTable()) {
        QAction* a = actions_.value(entry.name);
        // The About box needs no registration, because ExecuteAction shows it directly.
        const bool built = entry.name == QStringLiteral("AboutActn") || RegisteredDialog(entry.opens);
        const bool runs = companyOpen || WorksWithoutCompany(entry.name);
        a->setEnabled(built && runs);
        // A window that is not registered is reported before a missing company, since opening a
        // company would not make it available. With an empty hint, QAction falls back to a tooltip
        // made from its text.
        a->setToolTip(!built ? kNotYet : runs ? ownToolTip(entry.name) : NoCompanyNotice());
    }
}

QToolButton* TMainForm::ribbonButton(const QString& page, const QString& group, const QString& caption) const
{
    return ribbonButtons_.value(placeKey(page, group, caption));
}

QList<QWidget*> TMainForm::ownedDialogs() const
{
    // Only direct children count, and only those that are windows: the ribbon and the menu bar are
    // children as well.
    QList<QWidget*> dialogs;
    for (QObject* child : children())
        if (auto* w = qobject_cast<QWidget*>(child); w && w->isWindow())
            dialogs.append(w);
    return dialogs;
}

QList<QWidget*> TMainForm::allDialogs() const
{
    QList<QWidget*> dialogs;
    // Descends through plain widgets too, since a dialog may be owned by a control inside another.
    // If this window owns A and then C, and A owns B, the list is A, B, C; closeEvent walks it
    // backwards and asks C, B, A.
    std::function<void(const QObject*)> below = [&](const QObject* owner) {
        for (QObject* child : owner->children())
            if (auto* w = qobject_cast<QWidget*>(child)) {
                if (w->isWindow())
                    dialogs.append(w);
                below(w);
            }
    };
    below(this);
    return dialogs;
}

QWidget* TMainForm::existingDialog(const QString& className) const
{
    // Compares the property that openDialog sets on what it creates, so a window opened in another
    // way is not found.
    for (QWidget* w : ownedDialogs())
        if (w->property("vxDialogClass").toString() == className)
            return w;
    return nullptr;
}

void TMainForm::ExecuteAction(const QString& name)
{
    // An unknown name is ignored silently.
    const TActionEntry* entry = FindMainAction(name);
    if (!entry)
        return;
    if (name == QStringLiteral("AboutActn")) {
        ShowAboutBox(this);
        return;
    }
    // The company may have gone since the ribbon was set (a switch whose folders both failed).
    if (!WorksWithoutCompany(name) && !vx::companySettingsLoaded()) {
        UpdateActions();
        ShowInfo(NoCompanyNotice());
        return;
    }
    openDialog(*entry);
}

bool TMainForm::OpenCompanyRestore()
{
    // Goes to openDialog directly, because ExecuteAction would stop at the check for an open
    // company. An empty CompanyFolder means there is nothing to restore over.
    const TActionEntry* entry = FindMainAction(QStringLiteral("FileRestore"));
    if (!entry || CompanyFolder.isEmpty())
        return false;
    openDialog(*entry);
    // openDialog returns no result and reports its own failures, so success is read from whether
    // the window now exists.
    return existingDialog(entry->opens) != nullptr;
}

void TMainForm::openDialog(const TActionEntry& entry)
{
    const TDialogRegistration* registration = RegisteredDialog(entry.opens);
    if (!registration)
        return;
    if (registration->singleInstance) {
        // showNormal() also brings back a minimised window, which raise() alone would not.
        if (QWidget* open = existingDialog(entry.opens)) {
            open->showNormal();
            open->raise();
            open->activateWindow();
            return;
        }
    }
    // The action is off while its dialog is built, so a second click cannot make a second one.
    QAction* a = actions_.value(entry.name);
    a->setEnabled(false);
    QWidget* dialog = nullptr;
    try {
        // The registration may throw or return null. Either way the action is switched on again
        // before leaving, and tmpForm keeps its earlier value.
        dialog = registration->create(this, entry);
    } catch (const std::exception& failure) {
        a->setEnabled(true);
        ShowException(failure);
        return;
    }
    a->setEnabled(true);
    if (!dialog)
        return;
    // Marked before it is shown, so existingDialog can find it from the first moment it is
    // visible.
    dialog->setProperty("vxDialogClass", entry.opens);
    tmpForm = dialog;
    try {
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    } catch (const std::exception& failure) {
        // A dialog that fails while being shown is destroyed rather than left half open; tmpForm
        // is a QPointer and turns null with it.
        delete dialog;
        ShowException(failure);
    }
}

// The frame's height beyond the client area; it is 0 while the window has no frame, and never
// negative.
int TMainForm::captionHeight() const { return std::max(0, frameGeometry().height() - geometry().height()); }

int TMainForm::RibbonHeightFor(int windowHeight, int menuBarHeight, int captionHeight)
{
    // With a menu bar of 30 and a caption of 30, a window height of 460 gives 382, while 248 would
    // give 170 and is lifted to 208.
    return std::max(208, windowHeight - menuBarHeight - captionHeight - 18);
}

void TMainForm::Size()
{
    // A resize that arrives before both bars are built has nothing to set.
    if (!AdvToolBarPager1 || !ActionMainMenuBar1)
        return;
    AdvToolBarPager1->setFixedHeight(
        RibbonHeightFor(height(), ActionMainMenuBar1->sizeHint().height(), captionHeight()));
}

int TMainForm::GetHeight() const
{
    // Reverses RibbonHeightFor: 382 + 30 + 30 + 18 is 460 again. At the floor of 208 the sum is
    // 286, even when the window itself is lower.
    return AdvToolBarPager1->height() + ActionMainMenuBar1->sizeHint().height() + captionHeight() + 18;
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    TPersistentForm::resizeEvent(event);
    Size();
}

bool TMainForm::event(QEvent* event)
{
    // Every event posted under this type must be a TWindowMessage, as the cast is not checked.
    // Returning true ends its handling here.
    if (event->type() == static_cast<QEvent::Type>(WM_SETMAINCAPTION)) {
        SetCaption(static_cast<TWindowMessage*>(event)->Text);
        return true;
    }
    return TPersistentForm::event(event);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Asked from the most recently opened back, a window opened from another before the
    // one that opened it; the first refusal keeps everything open.
    QList<QWidget*> dialogs = allDialogs();
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
        // A cross cast from the widget to the interface, which needs the run-time check. Dialogs
        // without the interface and hidden ones are not asked.
        auto* asked = dynamic_cast<TCloseQuery*>(*it);
        if (!asked || !(*it)->isVisible())
            continue;
        (*it)->raise();
        (*it)->activateWindow();
        // Nothing has been closed or destroyed at this point, so ignoring the event leaves all
        // windows as they were.
        if (!asked->FormCloseQuery()) {
            event->ignore();
            return;
        }
    }
    // Not the dialog base's close: that would run reject(), which the main window ignores.
    FormClose();
    event->accept();
    // Hidden while whole: hiding commits a grid cell still being typed in, which calls back
    // into the dialog, and a destructor would hide it with its own parts already gone.
    for (QWidget* dialog : ownedDialogs()) {
        // Only directly owned dialogs are deleted here, as Qt destroys deeper ones with their
        // owner. The loop runs over a copied list, so removing children does not disturb it.
        dialog->hide();
        delete dialog;
    }
    // The program ends with its main window: no notice or stray window keeps it running.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->close();
}

void TMainForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Old and new state are compared so that only a real change to or from minimised is passed
        // on; other state changes leave the dialogs alone.
        const bool nowMinimized = windowState() & Qt::WindowMinimized;
        const bool wasMinimized = change->oldState() & Qt::WindowMinimized;
        for (QWidget* dialog : ownedDialogs()) {
            // A dialog that is hidden but not minimised is skipped, otherwise restoring the main
            // window would make it appear.
            if (!dialog->isVisible() && !dialog->isMinimized())
                continue;
            if (nowMinimized && !wasMinimized)
                dialog->showMinimized();
            else if (!nowMinimized && wasMinimized)
                dialog->showNormal();
        }
    }
    TPersistentForm::changeEvent(event);
}

void TMainForm::reject() {}
