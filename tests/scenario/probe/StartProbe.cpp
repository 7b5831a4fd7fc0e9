// A person at the built program, loaded into it as a toolkit input plugin
// (QT_QPA_GENERIC_PLUGINS=vxstartprobe): on a fresh installation it makes and opens the first
// company in the register the start shows, opens the company's settings and a new invoice, and
// writes what those windows show to the file VX_PROBE_REPORT, one "name=value" a line, then
// closes the program. It links no part of the program: it finds the windows by their class and
// object names and works them with keys and clicks, as the user would. Every message box it
// meets is read into the report and answered yes (or with its default button).
#include "shell/Lookup.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

namespace {

bool isA(const QObject* aObject, const char* aClass)
{
    for (const QMetaObject* m = aObject->metaObject(); m; m = m->superClass())
        if (qstrcmp(m->className(), aClass) == 0)
            return true;
    return false;
}

QWidget* shownWindow(const char* aClass)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && isA(w, aClass))
            return w;
    return nullptr;
}

QToolButton* button(QWidget& aForm, TsbName aButton)
{
    return aForm.findChild<QToolButton*>(QStringLiteral("sbtn%1").arg(int(aButton)));
}

bool click(QWidget& aForm, TsbName aButton)
{
    QToolButton* b = button(aForm, aButton);
    if (!b || !b->isEnabled())
        return false;
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

void type(QWidget& aForm, const char* aEdit, const QString& aText)
{
    auto* edit = aForm.findChild<QLineEdit*>(QLatin1String(aEdit));
    if (!edit)
        return;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, aText);
}

QString shownText(QWidget& aForm, const char* aChild)
{
    QObject* child = aForm.findChild<QObject*>(QLatin1String(aChild));
    if (auto* date = qobject_cast<QDateTimeEdit*>(child))
        return date->date().toString(Qt::ISODate);
    if (auto* combo = qobject_cast<QComboBox*>(child))
        return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(child))
        return edit->text();
    if (child) {
        const QVariant date = child->property("date");
        if (date.isValid())
            return date.toDate().toString(Qt::ISODate);
        return child->property("text").toString();
    }
    return QStringLiteral("(none)");
}

class StartProbe : public QObject {
public:
    StartProbe()
    {
        report_.setFileName(qEnvironmentVariable("VX_PROBE_REPORT"));
        report_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
        // Two timers: a click that opens a modal box runs the box's loop inside the step, and
        // the toolkit fires no timer again inside its own slot; the boxes' timer answers it.
        tick_.setInterval(20);
        connect(&tick_, &QTimer::timeout, this, [this] { step(); });
        tick_.start();
        boxes_.setInterval(20);
        connect(&boxes_, &QTimer::timeout, this, [this] { answerBox(); });
        boxes_.start();
    }

private:
    void say(const QString& aName, const QString& aValue)
    {
        report_.write((aName + QLatin1Char('=') + aValue + QLatin1Char('\n')).toUtf8());
        report_.flush();
    }

    // A box in the way is read and answered as a person reads and answers it.
    bool answerBox()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            say(QStringLiteral("box"), box->text().simplified());
            // Yes to what it asks (the probe's edits are given up), else its default answer.
            QAbstractButton* answer = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QMessageBox::YesRole || box->buttonRole(b) == QMessageBox::AcceptRole)
                    answer = b;
            if (answer)
                QTest::mouseClick(answer, Qt::LeftButton);
            else
                box->close();
            return true;
        }
        return false;
    }

    QAction* mainAction(const char* aName)
    {
        QWidget* main = shownWindow("TMainForm");
        return main ? main->findChild<QAction*>(QLatin1String(aName)) : nullptr;
    }

    // The tab of the page that holds aChild made current; true once it is.
    static bool showPage(QWidget& aChild)
    {
        for (QWidget* page = &aChild; page && page->parentWidget(); page = page->parentWidget()) {
            auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
            auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
            if (!tabs)
                continue;
            if (tabs->currentWidget() == page)
                continue;
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tabs->indexOf(page)).center());
            return false;
        }
        return aChild.isVisible();
    }

    void step()
    {
        if (QApplication::activeModalWidget() && !isA(QApplication::activeModalWidget(), "TOpfForm"))
            return;  // a box: the boxes' timer answers it
        switch (stage_) {
        case 0:  // the register the start shows a new user
            if (QWidget* form = QApplication::activeModalWidget(); form && isA(form, "TOpfForm")) {
                click(*form, bbiADD);
                type(*form, "elName", QStringLiteral("MANO"));
                type(*form, "ePath", qEnvironmentVariable("VEXADOR_ROOT") + QStringLiteral("/MANO"));
                click(*form, bbiSAVE);
                click(*form, bbiSAVE);  // "Pasirinkti"
                stage_ = 1;
            }
            break;
        case 1:  // the company open: its settings
            if (QApplication::activeModalWidget() == nullptr)
                if (QAction* a = mainAction("CompanyData"); a && a->isEnabled()) {
                    a->trigger();
                    stage_ = 2;
                }
            break;
        case 2:  // the page of the invoices' settings, as its tab is clicked
            if (QWidget* form = shownWindow("TCompanyForm"))
                if (auto* combo = form->findChild<QComboBox*>(QStringLiteral("ts305_cbCurrency")); combo && showPage(*combo))
                    stage_ = 3;
            break;
        case 3:
            if (QWidget* form = shownWindow("TCompanyForm")) {
                say(QStringLiteral("invoice-currency-setting"), shownText(*form, "ts305_cbCurrency"));
                form->close();
                if (QAction* a = mainAction("Invoice")) {
                    a->trigger();
                    stage_ = 4;
                }
            }
            break;
        case 4:  // a new invoice
            if (QWidget* form = shownWindow("TInvcForm"); form && click(*form, bbiADD)) {
                say(QStringLiteral("invoice-date"), shownText(*form, "dtDate"));
                say(QStringLiteral("invoice-currency"), shownText(*form, "eCurrency"));
                if (const QString shot = qEnvironmentVariable("VX_PROBE_SHOT"); !shot.isEmpty())
                    form->grab().save(shot);
                click(*form, bbiCANCEL);
                form->close();
                stage_ = 5;
            }
            break;
        case 5:
            if (QWidget* main = shownWindow("TMainForm")) {
                say(QStringLiteral("done"), QStringLiteral("yes"));
                stage_ = 6;
                main->close();
            }
            break;
        }
    }

    QFile report_;
    QTimer tick_;
    int stage_ = 0;
    QTimer boxes_;
};

}  // namespace

class StartProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "StartProbe.json")
public:
    QObject* create(const QString&, const QString&) override { return new StartProbe; }
};

#include "StartProbe.moc"
