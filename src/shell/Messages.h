#pragma once
// The system's window messages as Qt events: the event type is the message's own
// number and the event carries the message's two parameters. Sent synchronously with
// QCoreApplication::sendEvent or posted, as each message's sender says.
#include <QEvent>
#include <QString>
#include <cstdint>

constexpr int WM_DBCHANGED = 0x4C7;       // a record was saved or deleted (file kind, sender tag)
constexpr int WM_DBPICKED = 0x4C8;        // the chart of accounts reports the picked account (position)
constexpr int WM_DBLOCATE = 0x4C9;        // asks the chart of accounts to find an account text
constexpr int WM_DBCANCELED = 0x4CB;      // an edit was cancelled (file kind, sender tag)
constexpr int WM_DBCLOSED = 0x4CC;        // a dialog is being destroyed (file kind, sender tag)
constexpr int WM_RENDERREPORT = 0x8B2;    // the report viewer lays its report out
constexpr int WM_AFTERCREATE = 0x83E8;    // a form finishes its build once its window exists
constexpr int WM_SETMAINCAPTION = 0x83E9; // sets the main window's caption (text in the event)

class TWindowMessage : public QEvent {
public:
    TWindowMessage(int message, std::intptr_t wParam, std::intptr_t lParam, QString text = {})
        : QEvent(static_cast<QEvent::Type>(message)), WParam(wParam), LParam(lParam), Text(std::move(text))
    {
    }
    int Msg() const { return static_cast<int>(type()); }

    std::intptr_t WParam;
    std::intptr_t LParam;
    QString Text;  // the text a message points to (WM_DBLOCATE, WM_SETMAINCAPTION)
    // The form that sent it, when a form did: tells a receiver its own refresh messages
    // apart even when several dialogs share one tag.
    const QObject* Sender = nullptr;
    std::intptr_t Result = 0;
};
