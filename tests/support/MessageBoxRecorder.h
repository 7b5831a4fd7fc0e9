#pragma once
// Answers every message box while it lives and remembers what was asked, so that
// offscreen tests never block on a modal box and can check the texts shown.
#include "shell/MessageHook.h"
#include <QList>
#include <QStringList>

class QTimer;
#include <deque>
#include <functional>

namespace vxtest {

class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    // Answers used in order; once they run out, a box gets its first button.
    void queueAnswer(int modalResult) { answers_.push_back(modalResult); }
    // Folders chosen in order; once they run out, a folder chooser is cancelled.
    void queueFolder(const QString& folder) { folders_.push_back(folder); }
    // Titles of the folder and file choosers asked.
    const QStringList& folderTitles() const { return folderTitles_; }
    // Files chosen in order; once they run out, a file chooser is cancelled.
    void queueFile(const QString& file) { files_.push_back(file); }

    // Called as each box is shown, before it is answered: what the screen holds then.
    std::function<void()> whileShown;

    // While it lives the message boxes are shown for real, as the program shows them, and
    // each is answered by the Enter key, as a person takes the button a box offers first;
    // the recorder answers again once it is gone.
    class EnterOnRealBoxes {
    public:
        explicit EnterOnRealBoxes(MessageBoxRecorder& aRecorder);
        ~EnterOnRealBoxes();
        EnterOnRealBoxes(const EnterOnRealBoxes&) = delete;
        EnterOnRealBoxes& operator=(const EnterOnRealBoxes&) = delete;

        // The boxes answered: their texts, and the caption of the button each Enter pressed.
        const QStringList& texts() const { return texts_; }
        const QStringList& pressed() const { return pressed_; }

    private:
        MessageBoxRecorder& recorder_;
        QTimer* poll_;
        QStringList texts_;
        QStringList pressed_;
    };

    const QList<vx::MessageBoxRequest>& shown() const { return shown_; }
    QStringList texts() const;
    void clear() { shown_.clear(); }

private:
    int answer(const vx::MessageBoxRequest& request);
    QString answerFolder(const QString& title);

    QList<vx::MessageBoxRequest> shown_;
    std::deque<int> answers_;
    std::deque<QString> folders_;
    std::deque<QString> files_;
    QStringList folderTitles_;
};

}  // namespace vxtest
