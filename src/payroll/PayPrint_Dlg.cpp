/*
 * Builds a window with one radio button per print-out and hands the number of the chosen one to
 * the callback given at construction. The window stays open after a run, and the run handler
 * allows for its being destroyed during one.
 */
#include "payroll/PayPrint_Dlg.h"

#include "shell/MessageHook.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TPayPrintForm::TPayPrintForm(QWidget* aOwner, std::function<void(int)> aRun)
    : TOKForm(aOwner, QStringLiteral("PayPrintForm")), run_(std::move(aRun))
{
    setWindowTitle(QStringLiteral("Spausdinti"));
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Spausdinti"), this);
    auto* items = new QVBoxLayout(box);
    rgPrint = new QButtonGroup(this);
    // A caption's position becomes its button id, which the callback receives, so the order must
    // match the Item enum.
    const QStringList captions{QStringLiteral("Atlyginimų žiniaraštį"), QStringLiteral("Atsiskaitymo lapelius"),
                               QStringLiteral("Atlyginimų lapelius"), QStringLiteral("Paruošti kasos išlaidų orderius"),
                               QStringLiteral("Pervedamų sumų sąrašą"), QStringLiteral("VB Kredito kortelės")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* r = new QRadioButton(captions[i], box);
        rgPrint->addButton(r, i);
        items->addWidget(r);
        r->setEnabled(i <= piCashOrders);  // the last two are not offered
    }
    rgPrint->button(piSheet)->setChecked(true);
    layout->addWidget(box);
    auto* buttons = new QHBoxLayout;
    bbProceed = new QPushButton(QStringLiteral("Vykdyti"), this);
    bbCancel = new QPushButton(QStringLiteral("Grįžti"), this);
    buttons->addStretch(1);
    buttons->addWidget(bbProceed);
    buttons->addWidget(bbCancel);
    layout->addLayout(buttons);
    connect(bbProceed, &QPushButton::clicked, this, [this] { F12ProceedClick(); });
    connect(bbCancel, &QPushButton::clicked, this, [this] {
        // The result is set before close(), which also leads to the form's deletion through
        // WA_DeleteOnClose.
        setResult(vx::mrCancel);
        close();
    });
}

TPayPrintForm::~TPayPrintForm() = default;

void TPayPrintForm::F12ProceedClick()
{
    const int item = rgPrint->checkedId();
    if (item < 0 || !run_)
        return;
    // Disabled during the run, so a click cannot start a second one if the callback processes
    // events.
    setEnabled(false);
    const QPointer<TPayPrintForm> self(this);
    try {
        run_(item);
    } catch (...) {
        // Members are touched only while the form still exists; after a failed run it is usable
        // again and the exception goes on to the caller.
        if (self)
            setEnabled(true);
        throw;
    }
    if (self)
        setEnabled(true);
}
