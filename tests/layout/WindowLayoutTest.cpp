// Every window the main window's actions open (and a window shown modally while one opens),
// shown offscreen at its own size on the screen of the run (the platform's configuration
// file gives 1024 × 768 or 1600 × 1000): no two visible sibling widgets overlap, nothing
// sticks out of its parent, and every label, button, group title and tab has the room its
// text needs in its own font. A fault names the window and the widgets. The run also grabs
// the screens a person looks at (PNG files in the working folder, not kept in the tree). And
// every search button of an edit that a window shows does something when pressed.
#include "cashbank/mp_send.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "data/Data_Utl.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dsc.h"
#include "ledger/Accounts.h"
#include "ledger/TGL_Dlg.h"
#include "sales/InvcEdi.h"
#include "shell/Comps.h"
#include "shell/ActionTable.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "shell/Password.h"
#include "shell/main.h"
#include "support/AssetFiles.h"
#include "support/CustomerFiles.h"
#include "support/PayrollFiles.h"
#include "support/PostedWork.h"
#include "support/ProductFiles.h"
#include "support/RunCompany.h"
#include "support/Screenshots.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

QString plain(QString text) { return text.remove(QLatin1Char('&')); }

QString nameOf(const QWidget* w)
{
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    QString text;
    if (const auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (const auto* g = qobject_cast<const QGroupBox*>(w))
        text = g->title();
    if (!text.isEmpty())
        name += QStringLiteral(" \"") + plain(text).left(40) + QLatin1Char('"');
    return name;
}

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Widgets whose parts are Qt's own business: their children are not looked into.
bool isComposite(const QWidget* w)
{
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QCalendarWidget*>(w) ||
           qobject_cast<const QMenuBar*>(w) || qobject_cast<const QProgressBar*>(w) ||
           (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w));
}

class LayoutCheck {
public:
    explicit LayoutCheck(QString window) : window_(std::move(window)) {}

    void tree(const QWidget* w)
    {
        if (const auto* scroll = qobject_cast<const QScrollArea*>(w)) {
            if (scroll->widget())
                tree(scroll->widget());  // the contents may be larger than the view
            return;
        }
        QList<const QWidget*> shown;
        for (const QObject* o : w->children())
            if (const auto* c = qobject_cast<const QWidget*>(o); c && !c->isWindow() && c->isVisible())
                shown << c;
        for (int i = 0; i < shown.size(); ++i)
            for (int j = i + 1; j < shown.size(); ++j)
                if (shown[i]->geometry().intersects(shown[j]->geometry()))
                    fault(QStringLiteral("%1 (%2) and %3 (%4) overlap in %5")
                              .arg(nameOf(shown[i]), rectText(shown[i]->geometry()), nameOf(shown[j]),
                                   rectText(shown[j]->geometry()), nameOf(w)));
        for (const QWidget* c : shown) {
            if (!w->rect().contains(c->geometry()))
                fault(QStringLiteral("%1 (%2) is cut off by %3 (%4)")
                          .arg(nameOf(c), rectText(c->geometry()), nameOf(w), rectText(w->rect())));
            text(c);
            if (!isComposite(c))
                tree(c);
        }
    }

    const QStringList& faults() const { return faults_; }

private:
    void fault(const QString& what) { faults_ << window_ + QStringLiteral(": ") + what; }
    void tooSmall(const QWidget* w, QSize needed)
    {
        fault(QStringLiteral("%1 needs %2×%3 for its text, has %4×%5")
                  .arg(nameOf(w))
                  .arg(needed.width())
                  .arg(needed.height())
                  .arg(w->width())
                  .arg(w->height()));
    }

    void text(const QWidget* w)
    {
        const QFontMetrics fm(w->font());
        if (const auto* l = qobject_cast<const QLabel*>(w)) {
            if (l->text().isEmpty() || !l->pixmap().isNull())
                return;
            const QRect room = l->contentsRect();
            if (l->wordWrap()) {
                if (l->heightForWidth(l->width()) > l->height())
                    tooSmall(l, {l->width(), l->heightForWidth(l->width())});
            } else if (l->sizeHint().width() > l->width() || fm.height() > room.height()) {
                tooSmall(l, l->sizeHint());
            } else {
                // A button inside a label (a grid's column head) must leave its caption clear.
                const QRect caption = QStyle::alignedRect(l->layoutDirection(), l->alignment(),
                                                          {fm.horizontalAdvance(plain(l->text())) + 2 * l->indent(),
                                                           fm.height()},
                                                          room);
                for (const QObject* o : l->children())
                    if (const auto* c = qobject_cast<const QWidget*>(o); c && c->isVisible() && c->geometry().intersects(caption))
                        fault(QStringLiteral("%1 (%2) covers the text of %3 (%4)")
                                  .arg(nameOf(c), rectText(c->geometry()), nameOf(l), rectText(caption)));
            }
            if (l->text().contains(QStringLiteral("??")))
                fault(QStringLiteral("%1 shows question marks for its text").arg(nameOf(l)));
        } else if (const auto* b = qobject_cast<const QPushButton*>(w)) {
            if (b->text().isEmpty())
                return;
            const QStyle* s = b->style();
            int needed = fm.horizontalAdvance(plain(b->text())) + 2 * s->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                         2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
            if (!b->icon().isNull())
                needed += b->iconSize().width() + 4;
            if (needed > b->width() || fm.height() > b->height())
                tooSmall(b, {needed, fm.height()});
        } else if (const auto* t = qobject_cast<const QToolButton*>(w)) {
            const bool textShown = t->toolButtonStyle() != Qt::ToolButtonIconOnly || t->icon().isNull();
            if (!t->text().isEmpty() && textShown &&
                (t->sizeHint().width() > t->width() || t->sizeHint().height() > t->height()))
                tooSmall(t, t->sizeHint());
        } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
            const auto* b = static_cast<const QAbstractButton*>(w);
            if (!b->text().isEmpty() && (b->sizeHint().width() > b->width() || b->sizeHint().height() > b->height()))
                tooSmall(b, b->sizeHint());
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            const int needed = fm.horizontalAdvance(plain(g->title())) + 2 * fm.averageCharWidth();
            if (!g->title().isEmpty() && needed > g->width())
                tooSmall(g, {needed, fm.height()});
        } else if (const auto* view = qobject_cast<const QAbstractItemView*>(w)) {
            headings(view);
        } else if (const auto* bar = qobject_cast<const QTabBar*>(w)) {
            const bool vertical = bar->shape() == QTabBar::RoundedWest || bar->shape() == QTabBar::RoundedEast ||
                                  bar->shape() == QTabBar::TriangularWest || bar->shape() == QTabBar::TriangularEast;
            const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
            for (int i = 0; i < bar->count(); ++i) {
                const QRect r = bar->tabRect(i);
                const int needed = fm.horizontalAdvance(plain(bar->tabText(i))) + space;
                // A side tab's caption runs down it, or across it (shell/SideTabs.h).
                const int room = vertical ? std::max(r.height(), r.width()) : r.width();
                if (bar->tabText(i).contains(QStringLiteral("??")))
                    fault(QStringLiteral("tab %1 of %2 is captioned with question marks").arg(i).arg(nameOf(bar)));
                if (needed > room || !bar->rect().contains(r))
                    fault(QStringLiteral("tab \"%1\" of %2 needs %3, has %4 at %5 in %6")
                              .arg(plain(bar->tabText(i)), nameOf(bar))
                              .arg(needed)
                              .arg(room)
                              .arg(rectText(r), rectText(bar->rect())));
            }
        }
    }

    // Every column head of a list or grid shows its whole caption.
    void headings(const QAbstractItemView* aView)
    {
        const QHeaderView* head = nullptr;
        if (const auto* table = qobject_cast<const QTableView*>(aView))
            head = table->horizontalHeader();
        else if (const auto* tree = qobject_cast<const QTreeView*>(aView))
            head = tree->header();
        if (!head || !head->isVisible() || !aView->model())
            return;
        const QFontMetrics fm(head->font());
        const int margin = head->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, head);
        for (int i = 0; i < head->count(); ++i) {
            if (head->isSectionHidden(i) || head->sectionSize(i) <= 0)
                continue;
            const QString caption = aView->model()->headerData(i, Qt::Horizontal).toString();
            const int needed = fm.horizontalAdvance(caption) + 2 * margin;
            if (!caption.isEmpty() && needed > head->sectionSize(i))
                fault(QStringLiteral("column \"%1\" of %2 needs %3, has %4")
                          .arg(caption, nameOf(aView))
                          .arg(needed)
                          .arg(head->sectionSize(i)));
        }
    }

    QString window_;
    QStringList faults_;
};

QStringList layoutFaults(const QWidget& window)
{
    const QString name = nameOf(&window) + QStringLiteral(" [") + window.windowTitle() + QLatin1Char(']');
    LayoutCheck check(name);
    check.tree(&window);
    QStringList faults = check.faults();
    const QRect screen = window.screen()->geometry();
    if (!screen.contains(window.geometry()))
        faults << name + QStringLiteral(": %1 goes past the screen (%2)").arg(rectText(window.geometry()), rectText(screen));
    return faults;
}

// The window on every page of each of its tab widgets (a nested one on the page that holds it).
QStringList everyPageFaults(QWidget& window)
{
    std::set<QString> faults;
    const auto take = [&] {
        QApplication::processEvents();
        for (const QString& f : layoutFaults(window))
            faults.insert(f);
    };
    take();
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
        // Bring the pages that hold this tab widget forward first.
        for (QWidget* w = tabs; w && w != &window; w = w->parentWidget())
            if (auto* outer = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                outer->setCurrentWidget(w);
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            take();
        }
        tabs->setCurrentIndex(shown);
    }
    return {faults.begin(), faults.end()};
}

QString screenTag()
{
    const QSize s = QGuiApplication::primaryScreen()->size();
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// The buttons of aWindow's edits that the dialog wants shown but nothing answers, each as
// "<dialog> <edit> left|right".
QStringList unansweredButtons(QWidget& aWindow, const QString& aDialog)
{
    QStringList out;
    for (TLookupEdit* e : aWindow.findChildren<TLookupEdit*>())
        for (TEditButton* b : {e->LeftButton(), e->RightButton()})
            if (b->unanswered())
                out << aDialog + u' ' + e->objectName() +
                           (b == e->LeftButton() ? QStringLiteral(" left") : QStringLiteral(" right"));
    return out;
}

void grabTo(QWidget& w, const QString& name)
{
    QApplication::processEvents();
    vxtest::saveShot(w, screenTag() + QLatin1Char('-') + name);
}

class WindowLayout : public ::testing::Test, public vxtest::RunCompany {
protected:
    WindowLayout()
    {
        // Window places of a throw-away store: every window at its own designed size.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, placesDir.path());
        std::fill(std::begin(AccessState), std::end(AccessState), 0);  // every right given before
        std::fill(std::begin(DbAccessState), std::end(DbAccessState), 0);
        // The period and year closings open only over a chart with an account.
        addAccount({"2710", '1', "", 'D', 'T', "Kasa"});
        addAccount({"5000", '1', "", 'D', 'T', "Pardavimai"});
        addAccount({"6000", '1', "", 'D', 'T', "Sąnaudos"});
        addJournal({"BENDR", 'B', {4}});
        // The debt reports open only over a debt card.
        addAccount({"2410", '1', "", 'D', 'T', "Pirkėjų skolos"});
        debts.addCustomer({"UAB1"});
        debts.addCard('C', "2410", "UAB1");
        // The bank statement import opens only with the company's own customer card.
        putOwnCompany("UAB1");
        // The ledger exchange export opens only over a journal entry.
        addTransaction("BENDR", 20240115, {{"2710", 100, 0}, {"5000", 0, 100}});
        // The accountable persons report opens only over a card.
        debts.addOnAccCard("2440", "JONAS", "Jonas Jonaitis");
        // The periodic payment orders open only over a money document.
        debts.addMoneyDocument({.OrderType = 'B', .Code = "         1", .Date = 20240115, .Payee = "UAB1"});
        // The stock reports open only over a product card.
        stock.addCard("2010", "P1", "S1");
        // The invoice renumbering and the recurring invoices open only over an invoice.
        invoice_header_record_type invoice{};
        invoice.InvCode.setRaw("T1");
        invoice.Date = 20240110;
        invoice.Status = 'P';
        invoice.InvType = 'P';
        insert(dbINVC, invoice);
        // The purchase register opens only over a purchase.
        debts.addPurchase({.Code = "PS-1", .Supplier = "UAB1", .Date = 20240110, .Status = 'G', .Mode = 'G'});
        // The depreciation run opens only over an asset card.
        vxtest::AssetFiles(*this).addCard({"IT-1", 20240101, 20251231, 1000});
        // The payroll summary and the pay sheet purge open only over a pay sheet and a person.
        vxtest::PayrollFiles payroll(*this);
        payroll.addPerson({"P1", "Jonas Jonaitis"});
        payroll.addPaySheet(20240131);
        RegisterPasswordForm();
        main = std::make_unique<TMainForm>();
        main->show();
        QApplication::processEvents();
    }
    ~WindowLayout() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main.get() && w->isVisible())
                w->hide();
        main.reset();
    }

    // The window an action opens. A window shown modally meanwhile (or while the pages of a
    // window are gone through) is looked at and closed by the watch.
    QWidget* open(const TActionEntry& entry)
    {
        std::set<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            before.insert(w);
        main->action(entry.name)->trigger();
        vxtest::handlePostedWork();
        QWidget* opened = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.count(w) && w->isVisible() && w->parentWidget() == main.get())
                opened = w;
        return opened;
    }

    // A window shown modally while a window opens, or a window another one opens and waits
    // for (a page of the company settings waits for the customer register), is looked at
    // and closed by the watch, so that the waiting ends.
    void watchOtherWindows()
    {
        modalWatch.setInterval(20);
        QObject::connect(&modalWatch, &QTimer::timeout, [this] { closeOtherWindow(); });
        modalWatch.start();
    }

    // The watch's step: true when it closed a window.
    bool closeOtherWindow()
    {
        QWidget* other = QApplication::activeModalWidget();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!other && examined && w->isVisible() && w != main.get() && w != examined)
                other = w;
        if (!other)
            return false;
        QApplication::processEvents();
        modalFaults << layoutFaults(*other);
        if (auto* form = dynamic_cast<TLookupForm*>(other))
            form->ChangesPending = false;
        other->close();
        ++othersClosed;
        return true;
    }

    vxtest::CustomerFiles debts{*this};
    vxtest::ProductFiles stock{*this};
    QPointer<QWidget> examined;
    QTimer modalWatch;
    QStringList modalFaults;
    int othersClosed = 0;
    QTemporaryDir placesDir;
    std::unique_ptr<TMainForm> main;
};

}  // namespace

TEST_F(WindowLayout, MainWindowOnEveryRibbonPage)
{
    auto* ribbon = main->findChild<QTabWidget*>(QStringLiteral("AdvToolBarPager1"));
    ASSERT_TRUE(ribbon);
    QStringList faults;
    for (int i = 0; i < ribbon->count(); ++i) {
        ribbon->setCurrentIndex(i);
        QApplication::processEvents();
        for (const QString& f : layoutFaults(*main))
            faults << ribbon->tabText(i) + QStringLiteral(" page: ") + f;
        grabTo(*main, QStringLiteral("main-") + QString::number(i + 1) + QLatin1Char('-') + ribbon->tabText(i));
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST_F(WindowLayout, EveryWindowTheActionsOpen)
{
    watchOtherWindows();
    QStringList faults, opened, skipped, unanswered;
    std::set<QString> seen;
    for (const TActionEntry& entry : MainActionTable()) {
        if (!RegisteredDialog(entry.opens) || !seen.insert(entry.opens).second)
            continue;
        boxes.clear();
        examined = nullptr;
        QPointer<QWidget> window = open(entry);
        examined = window;
        if (!window) {
            skipped << entry.name + QStringLiteral(" (") + boxes.texts().join(u'|') + QLatin1Char(')');
            continue;
        }
        QApplication::processEvents();
        faults << everyPageFaults(*window);
        opened << entry.opens;
        unanswered << unansweredButtons(*window, entry.opens);
        grabTo(*window, entry.opens);
        if (auto* company = window->findChild<QTabWidget*>(QStringLiteral("PageControl1"))) {
            company->setCurrentIndex(company->count() - 1);  // the side tabs of the settings
            grabTo(*window, entry.opens + QStringLiteral("-") + company->tabText(company->count() - 1));
        }
        // A window the user may resize keeps its order when it grows.
        if (window->minimumSize() != window->maximumSize()) {
            const QRect screen = window->screen()->availableGeometry();
            window->move(screen.topLeft());
            window->resize(std::min(window->width() + 160, screen.width()),
                           std::min(window->height() + 100, screen.height()));
            QApplication::processEvents();
            for (const QString& f : layoutFaults(*window))
                faults << QStringLiteral("grown: ") + f;
        }
        if (auto* form = dynamic_cast<TLookupForm*>(window.data()))
            form->ChangesPending = false;
        delete window.data();
    }
    faults << modalFaults;
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    // Nothing registered is left out: every registered dialog an action names was laid out.
    EXPECT_FALSE(opened.isEmpty());
    EXPECT_TRUE(skipped.isEmpty()) << skipped.join(u' ').toStdString();
    // An edit button kept hidden for want of an answer is written beside the screenshots;
    // none may be left: a dialog hides what it does not answer.
    unanswered.sort();
    unanswered.removeDuplicates();  // a dialog two actions open
    QFile list(vxtest::shotPath(screenTag() + QStringLiteral("-unanswered-search-buttons.txt")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
    list.write(unanswered.join(u'\n').toUtf8() + '\n');
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(u'\n').toStdString();
}

// The edits a form fills from its files' records, each with the stored field it shows: every
// text item of every open file is given a text of the item's whole width that names the
// file and the item ("Z0312WWW…"), the form shows its record, and an edit that shows such a
// text is bound to that item.
struct BoundEdit {
    QLineEdit* Edit;
    QString Item;  // the file's code and the item's caption
    int Width;     // characters the item holds
};

QList<BoundEdit> boundEdits(TLookupForm& aForm)
{
    struct Filled {
        QString Item;
        int Width;
    };
    QHash<QString, Filled> filled;
    for (int d = dbNONE + 1; d < db_type_count; ++d) {
        TVexaBtrieve* file = aForm.Btr(db_type(d));
        if (!file || !file->DDDPtr || !file->Data())
            continue;
        for (int k = 1; k <= data_items_max; ++k) {
            const data_item_type item = file->DDDPtr->Items[k - 1];
            if (item.Type != ditTEXT && item.Type != ditZTEXT && item.Type != ditCOUNTED)
                continue;
            const int width = ItemWidth(*file, std::uint8_t(k));
            if (width < 6)
                continue;
            const QString tag = QStringLiteral("Z%1%2").arg(d, 2, 10, QLatin1Char('0')).arg(k, 2, 10, QLatin1Char('0'));
            String2Data(tag.leftJustified(width, QLatin1Char('W')), *file, std::uint8_t(k), file->Data());
            const QByteArray name(reinterpret_cast<const char*>(item.Name + 1), item.Name[0]);
            filled.insert(tag, {QString::fromLatin1(DbFileCode[d]) + QLatin1Char('.') + QString::fromLatin1(name), width});
        }
    }
    try {
        aForm.SetData();
    } catch (const vx::Error&) {
        return {};  // a record the form refuses to show binds nothing that can be seen
    }
    QList<BoundEdit> bound;
    for (QLineEdit* edit : aForm.findChildren<QLineEdit*>()) {
        const QString shown = edit->text().trimmed().toUpper();
        if (edit->isReadOnly() || shown.size() < 5 || !shown.startsWith(QLatin1Char('Z')))
            continue;
        if (auto it = filled.constFind(shown.left(5)); it != filled.cend())
            bound.append({edit, it->Item, it->Width});
    }
    return bound;
}

// "Vadybininkas" went in as "VADYBININK", "7654321" as "765": an edit took more than its
// field holds and the rest was dropped on the save without a word.
TEST_F(WindowLayout, EveryEditOfAStoredTextTakesNoMoreThanItsFieldHolds)
{
    watchOtherWindows();
    QStringList faults, checked;
    std::set<QString> seen;
    for (const TActionEntry& entry : MainActionTable()) {
        if (!RegisteredDialog(entry.opens) || !seen.insert(entry.opens).second)
            continue;
        examined = nullptr;
        QPointer<QWidget> window = open(entry);
        examined = window;
        auto* form = dynamic_cast<TLookupForm*>(window.data());
        if (!form)
            continue;
        for (const BoundEdit& b : boundEdits(*form)) {
            checked << entry.opens + QLatin1Char('.') + b.Edit->objectName();
            if (b.Edit->maxLength() > b.Width)
                faults << QStringLiteral("%1: %2 takes %3 characters, %4 holds %5")
                              .arg(entry.opens, b.Edit->objectName())
                              .arg(b.Edit->maxLength())
                              .arg(b.Item)
                              .arg(b.Width);
        }
        form->ChangesPending = false;
        delete window.data();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    EXPECT_GE(checked.size(), 40);  // the check reached the forms' edits
}

// What a person sees change after a press: widgets shown or gone, other windows, a message,
// the text of the edit or the focus.
struct Seen {
    int Shown = 0, Windows = 0, Boxes = 0, Closed = 0, Choosers = 0;
    QString Text;
    QWidget* Focus = nullptr;
    bool operator==(const Seen&) const = default;
};

TEST_F(WindowLayout, EverySearchButtonOfAnEditDoesSomething)
{
    watchOtherWindows();
    // A file or folder chooser answered at once, as cancelled: the question was the press's doing.
    int choosers = 0;
    vx::setFileAnswerer([&choosers](const QString&, const QString&, const QString&) { return ++choosers, QString(); });
    vx::setFolderAnswerer([&choosers](const QString&, const QString&) { return ++choosers, QString(); });
    QStringList idle, pressed;
    std::set<QString> seen;
    const auto look = [this, &choosers](QWidget& aWindow, const QLineEdit& aEdit) {
        Seen s;
        for (const QWidget* w : aWindow.findChildren<QWidget*>())
            s.Shown += w->isVisible() ? 1 : 0;
        for (const QWidget* w : QApplication::topLevelWidgets())
            s.Windows += w->isVisible() ? 1 : 0;
        s.Boxes = int(boxes.texts().size());
        s.Closed = othersClosed;
        s.Choosers = choosers;
        s.Text = aEdit.text();
        s.Focus = QApplication::focusWidget();
        return s;
    };
    for (const TActionEntry& entry : MainActionTable()) {
        if (!RegisteredDialog(entry.opens) || !seen.insert(entry.opens).second)
            continue;
        // Each press on a fresh window: a list a press opened would hide the next edit.
        for (int k = 0;; ++k) {
            examined = nullptr;
            QPointer<QWidget> window = open(entry);
            examined = window;
            if (!window)
                break;
            QApplication::processEvents();
            std::vector<std::pair<TLookupEdit*, QAction*>> buttons;
            for (TLookupEdit* e : window->findChildren<TLookupEdit*>())
                for (QAction* a : {e->LeftButton(), e->RightButton()})
                    if (e->isVisibleTo(window) && e->isEnabled() && a->isVisible() && a->isEnabled())
                        buttons.emplace_back(e, a);
            const bool last = k + 1 >= int(buttons.size());
            if (k < int(buttons.size())) {
                auto [edit, button] = buttons[std::size_t(k)];
                const QString name = entry.opens + u' ' + edit->objectName() +
                                     (button == edit->LeftButton() ? QStringLiteral(" left") : QStringLiteral(" right"));
                edit->setFocus();
                QApplication::processEvents();
                const Seen before = look(*window, *edit);
                button->trigger();
                vxtest::handlePostedWork();
                if (window && look(*window, *edit) == before)
                    idle << name;
                pressed << name;
                // A window the press left open goes now, not at a later press's look; one that
                // will not close is left to the watch.
                for (int n = 0; n < 8 && closeOtherWindow(); ++n)
                    vxtest::handlePostedWork();
            }
            if (auto* form = dynamic_cast<TLookupForm*>(window.data()))
                form->ChangesPending = false;
            delete window.data();
            if (last)
                break;
        }
    }
    vx::setFileAnswerer({});
    vx::setFolderAnswerer({});
    EXPECT_FALSE(pressed.isEmpty());
    EXPECT_TRUE(idle.isEmpty()) << "buttons that do nothing:\n" << idle.join(u'\n').toStdString();
}

// The range and code edits of the report dialogs and the pay sheet's employer taxes: their
// search button (or F5 in the edit) opens the list the field picks from, at the edit's text,
// and the pick goes into that edit. dbACCT stands for the chart of accounts window.
TEST_F(WindowLayout, SearchButtonsOpenTheirFieldsListAndThePickFillsTheEdit)
{
    vxtest::PayrollFiles payroll(*this);
    payroll.addDeduction({"SODRA", 'P'});  // an employer tax: the only kind the pay sheet offers
    payroll.addDeduction({"GPM", 'S'});
    payroll.addDeduction({"TAX", 'F'});
    const struct {
        const char* Dialog;
        const char* Edit;
        db_type List;
        const char* Code;  // typed first, then picked from the list that opened there
        bool ByKey;        // F5 in the edit instead of the button
    } cases[] = {
        {"TBalanceForm", "elAcct3", dbACCT, "2710", false},
        {"TBalanceForm", "elAcct0", dbACCT, "5000", true},
        {"TChartForm", "elFrAcct", dbACCT, "6000", false},
        {"TChartForm", "elToAcct", dbACCT, "5000", true},
        {"TTrialBalForm", "elFrJournal", dbGLJL, "BENDR", false},
        {"TTrialBalForm", "elToAcct", dbACCT, "2710", true},
        {"TTrialBalActivityForm", "elToJournal", dbGLJL, "BENDR", true},
        {"TTrialBalActivityForm", "elFrAcct", dbACCT, "6000", false},
        {"TBalSheetForm", "elFrJournal", dbGLJL, "BENDR", false},
        {"TIncomeForm", "elToJournal", dbGLJL, "BENDR", true},
        {"TGlActivityForm", "elFrJournal", dbGLJL, "BENDR", false},
        {"TGlActivityForm", "elToAcct", dbACCT, "5000", true},
        {"TGlCrossActivityForm", "elToJournal", dbGLJL, "BENDR", true},
        {"TGlCrossActivityForm", "elFrAcct", dbACCT, "2710", false},
        {"TTGl2DBFForm", "elFrJournal", dbGLJL, "BENDR", false},
        {"TTGl2DBFForm", "elWithAcct", dbACCT, "6000", true},
        {"TCreditReportForm", "elFrAcct", dbDCHD, "2410", false},
        {"TCreditReportForm", "elToCode", dbDCHD, "UAB1", true},
        {"TDrCrActivityReportForm", "elToAcct", dbDCHD, "2410", true},
        {"TDrCrActivityReportForm", "elFrCode", dbDCHD, "UAB1", false},
        {"TDrCrAgingReportForm", "elFrAcct", dbDCHD, "2410", false},
        {"TDrCrAgingReportForm", "elToCode", dbDCHD, "UAB1", true},
        {"TDocReportForm", "elfrCustomer", dbMPTH, "UAB1", false},  // the documents by their customer
        {"TDocReportForm", "elToNo", dbMPTH, "1", true},
        {"TOnAcctRepForm", "elFrCtrlAcct", dbOAHD, "2440", false},
        {"TOnAcctRepForm", "elToPersonCode", dbOAHD, "JONAS", true},
        {"TOnAcctRepForm", "elFrPersonName", dbOAHD, "Jonas Jonaitis", false},
        {"TDrCrPurgeForm", "elFrCode", dbDCHD, "UAB1", true},
        {"TOnAccountPurgeForm", "elToCode", dbOAHD, "JONAS", true},
        {"TPayRollForm", "elAddTax2", dbWDED, "SODRA", false},
        {"TPayRollForm", "elAddTax4", dbWDED, "SODRA", true},
    };
    const auto chart = [this]() -> TAcctForm* {
        for (QObject* c : main->children())
            if (auto* f = qobject_cast<TAcctForm*>(c); f && f->isVisible())
                return f;
        return nullptr;
    };
    // One window per case, gone after it whatever the case met.
    const auto check = [&](const auto& c, QPointer<QWidget>& window) {
        const TActionEntry* entry = nullptr;
        for (const TActionEntry& e : MainActionTable())
            if (!entry && e.opens == QLatin1String(c.Dialog))
                entry = &e;
        ASSERT_TRUE(entry);
        window = open(*entry);
        auto* form = dynamic_cast<TLookupForm*>(window.data());
        ASSERT_TRUE(form);
        if (c.List == dbWDED)
            form->EditStart();  // the employer taxes are picked while the sheet is edited
        auto* edit = form->findChild<TLookupEdit*>(QLatin1String(c.Edit));
        ASSERT_TRUE(edit);
        const QString code = QString::fromUtf8(c.Code);
        edit->setText(code);
        edit->setFocus();
        QApplication::processEvents();
        if (c.ByKey)
            QTest::keyClick(edit, Qt::Key_F5);
        else
            edit->RightButton()->trigger();
        vxtest::handlePostedWork();
        edit->clear();  // whatever the edit shows after the pick came from the list
        if (c.List == dbACCT) {
            TAcctForm* accounts = chart();
            ASSERT_TRUE(accounts) << "no chart of accounts";
            accounts->TreeView1DblClick();
            vxtest::handlePostedWork();
        } else {
            QPointer<TLookupListView> list;  // a pick may delete the list
            for (TLookupListView* l : form->findChildren<TLookupListView*>())
                if (l->isVisible() && l->browsing())
                    list = l;
            ASSERT_TRUE(list) << "no list";
            EXPECT_EQ(list->File(), form->Btr(c.List));
            if (c.List == dbWDED) {
                EXPECT_EQ(list->model()->rowCount(), 1);  // neither GPM nor TAX
            }
            ASSERT_TRUE(form->Button(bbiSAVE));
            form->Button(bbiSAVE)->click();  // "Pasirinkti"
            vxtest::handlePostedWork();
            EXPECT_TRUE(!list || !list->isVisible());
        }
        EXPECT_EQ(edit->text().trimmed(), code);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Dialog) + ' ' + c.Edit);
        QPointer<QWidget> window;
        check(c, window);
        if (TAcctForm* accounts = chart())
            accounts->close();
        if (auto* form = dynamic_cast<TLookupForm*>(window.data()))
            form->ChangesPending = false;
        delete window.data();
    }
}

TEST_F(WindowLayout, JournalEntryWithThreeLines)
{
    const TActionEntry* entry = FindMainAction(QStringLiteral("GeneralLedger"));
    ASSERT_TRUE(entry);
    QPointer<QWidget> window = open(*entry);
    auto* form = qobject_cast<TGLForm*>(window.data());
    ASSERT_TRUE(form);
    QApplication::processEvents();
    form->AddStart();
    const struct {
        const char* account;
        const char* debit;
        const char* credit;
    } lines[] = {{"2710", "100", ""}, {"5000", "", "30"}, {"6000", "", "70"}};
    for (int row = 0; row < 3; ++row) {
        form->sgTransSetEditText(TGLForm::colAccount, row, QString::fromLatin1(lines[row].account));
        form->sgTransSetEditText(TGLForm::colDebit, row, QString::fromLatin1(lines[row].debit));
        form->sgTransSetEditText(TGLForm::colCredit, row, QString::fromLatin1(lines[row].credit));
    }
    QApplication::processEvents();
    EXPECT_EQ(form->Cell(TGLForm::colName, 2), QStringLiteral("Sąnaudos"));
    const QStringList faults = everyPageFaults(*form);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    // The four columns share the grid's width (474 parts of 499), the name column the most.
    int columns = 0;
    for (int c = 0; c < form->sgTrans->columnCount(); ++c)
        columns += form->sgTrans->columnWidth(c);
    const int room = form->sgTrans->viewport()->width();
    EXPECT_NEAR(columns, room * 474 / 499, 4);
    EXPECT_GE(form->sgTrans->columnWidth(TGLForm::colName), room / 2);
    for (int c : {int(TGLForm::colDebit), int(TGLForm::colCredit)})
        EXPECT_GE(form->sgTrans->columnWidth(c),
                  QFontMetrics(form->sgTrans->font()).horizontalAdvance(QStringLiteral("99 999,99")));
    grabTo(*form, QStringLiteral("journal-entry-three-lines"));
    form->ChangesPending = false;
    delete window.data();
}

// The bank export is opened by the payment order dialog, not by an action: as it opens it,
// and with its code lookup in place of the fields.
TEST_F(WindowLayout, BankExportAndItsCodeLookup)
{
    auto* form = new TMPSendForm(main.get());
    QPointer<QWidget> window(form);
    form->mpType = 'B';
    form->elFrMP->setText(QStringLiteral("         1"));
    form->elToMP->setText(QStringLiteral("         1"));
    form->show();
    QApplication::processEvents();
    QStringList faults = everyPageFaults(*form);
    faults << unansweredButtons(*form, QStringLiteral("TMPSendForm"));
    grabTo(*form, QStringLiteral("TMPSendForm"));
    form->sbMPClick(form->elFrMP);
    EXPECT_TRUE(form->LookupOpen());
    QApplication::processEvents();
    for (const QString& f : layoutFaults(*form))
        faults << QStringLiteral("lookup: ") + f;
    grabTo(*form, QStringLiteral("TMPSendForm-lookup"));
    form->LookupMPCancelClick();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    delete window.data();
}

TEST_F(WindowLayout, InvoiceExportsOverAnInvoice)
{
    invoice_header_record_type h{};
    h.InvCode.setRaw("A1");
    h.Date = 20240115;
    h.Status = 'P';
    h.InvType = 'P';
    h.Payee.Code.setRaw("PIRK2");
    h.Customer.Code.setRaw("UAB1");
    // A buyer whose codes and account fill their fields: none of them may run into its neighbour.
    debts.addCustomer({.Code = "PIRK2", .Register = "30412345678", .VatCode = "LT100012345678", .BankCode = "",
                       .BankAccount = "LT12 7300 0101 2345 6789", .Name = "UAB \"Ilgas pirkėjo pavadinimas\"",
                       .Address = {"Laisvės al. 123-45", "LT-44001 Kaunas"}});
    const int32_t shown = insert(dbINVC, h);
    const TActionEntry* entry = FindMainAction(QStringLiteral("Invoice"));
    ASSERT_TRUE(entry);
    QPointer<QWidget> window = open(*entry);
    auto* invoice = dynamic_cast<TLookupForm*>(window.data());
    ASSERT_TRUE(invoice);
    QApplication::processEvents();
    ASSERT_TRUE(invoice->ShowRecordAt(shown));
    QApplication::processEvents();
    {
        const QStringList faults = everyPageFaults(*invoice);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        grabTo(*invoice, QStringLiteral("TInvcPrtForm-shown"));
    }
    for (TsbName b : {bbiSEND, bbiVIADA}) {
        SCOPED_TRACE(int(b));
        const QList<TInvoiceEdiForm*> before = invoice->findChildren<TInvoiceEdiForm*>();
        ASSERT_TRUE(invoice->Button(b) && invoice->Button(b)->isEnabled());
        invoice->Button(b)->click();
        vxtest::handlePostedWork();
        TInvoiceEdiForm* dialog = nullptr;
        for (TInvoiceEdiForm* d : invoice->findChildren<TInvoiceEdiForm*>())
            if (!before.contains(d))
                dialog = d;
        ASSERT_TRUE(dialog);
        // The tree holds the document's root: the invoice has no delivery place.
        dialog->elPath->clear();
        EXPECT_THROW(dialog->OKClick(), EVexadorException);
        EXPECT_EQ(dialog->elInvoice->text(), QStringLiteral("A1"));
        QApplication::processEvents();
        const QStringList faults = everyPageFaults(*dialog);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        const QStringList unanswered = unansweredButtons(*dialog, dialog->objectName());
        EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(u'\n').toStdString();
        grabTo(*dialog, dialog->objectName());
        delete dialog;
    }
    delete window.data();
}
