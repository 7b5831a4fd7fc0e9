/*
 * Installs itself as the answerer for message boxes, folder choosers and file choosers, and
 * removes all three when destroyed. Each request is recorded, then answered from the front of its
 * own queue. A nested guard can hand message boxes back to the real dialogs for a while; the
 * recorder must outlive it, since the guard keeps a reference.
 */
#include "support/MessageBoxRecorder.h"

#include <QApplication>
#include <QMessageBox>
#include <QAbstractButton>
#include <QTest>
#include <QTimer>

namespace vxtest {

MessageBoxRecorder::MessageBoxRecorder()
{
    vx::setMessageBoxAnswerer([this](const vx::MessageBoxRequest& r) { return answer(r); });
    vx::setFolderAnswerer([this](const QString& title, const QString&) { return answerFolder(title); });
    vx::setFileAnswerer([this](const QString& title, const QString&, const QString&) {
        folderTitles_.append(title);
        if (files_.empty())
            return QString();
        QString file = files_.front();
        files_.pop_front();
        return file;
    });
}

MessageBoxRecorder::EnterOnRealBoxes::EnterOnRealBoxes(MessageBoxRecorder& aRecorder)
    : recorder_(aRecorder), poll_(new QTimer)
{
    vx::setMessageBoxAnswerer({});
    poll_->setInterval(5);
    // The timer keeps firing inside a modal box's own event loop, which is how Enter reaches a box
    // that blocks the test.
    QObject::connect(poll_, &QTimer::timeout, poll_, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // The text is read before the key press closes the box; the clicked button is known only
        // after it.
        texts_ << box->text().trimmed();
        QTest::keyClick(box, Qt::Key_Return);
        pressed_ << (box->clickedButton() ? box->clickedButton()->text() : QString());
    });
    poll_->start();
}

MessageBoxRecorder::EnterOnRealBoxes::~EnterOnRealBoxes()
{
    delete poll_;
    vx::setMessageBoxAnswerer([recorder = &recorder_](const vx::MessageBoxRequest& r) { return recorder->answer(r); });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    vx::setMessageBoxAnswerer({});
    vx::setFolderAnswerer({});
    vx::setFileAnswerer({});
}

QString MessageBoxRecorder::answerFolder(const QString& title)
{
    folderTitles_.append(title);
    if (folders_.empty())
        return QString();
    QString folder = folders_.front();
    folders_.pop_front();
    return folder;
}

QStringList MessageBoxRecorder::texts() const
{
    QStringList result;
    for (const auto& request : shown_)
        result << request.text;
    return result;
}

int MessageBoxRecorder::answer(const vx::MessageBoxRequest& request)
{
    shown_.append(request);
    // The request is already in shown_ here, so the callback can inspect it.
    if (whileShown)
        whileShown();
    if (!answers_.empty()) {
        const int result = answers_.front();
        answers_.pop_front();
        return result;
    }
    return request.buttons.isEmpty() ? vx::mrOk : request.buttons.front();
}

}  // namespace vxtest
