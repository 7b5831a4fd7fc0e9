#pragma once
// A seam in front of every modal message box. When an answerer is installed (only
// tests do this) the box is not shown: the answerer sees what would have been shown
// and returns the button the user would have pressed. Message dialogs call
// answerMessageBox() first and show the real box only when it returns std::nullopt.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vx {

// Dialog results, numbered as the system's modal results.
enum ModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
    mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10,
    // The system's own: back the company up first, then go on.
    mrBackupFirst = 11,
    // The system's own: save what is pending, then go on.
    mrSave = 12
};

struct MessageBoxRequest {
    QString caption;
    QString text;
    QString kind;                  // "info", "warning", "error", "confirmation", "custom"
    QList<int> buttons;            // modal results offered, in screen order
};

using MessageBoxAnswerer = std::function<int(const MessageBoxRequest&)>;

void setMessageBoxAnswerer(MessageBoxAnswerer answerer);  // empty function removes it
std::optional<int> answerMessageBox(const MessageBoxRequest& request);

// Folder choosers have a seam of their own: the answerer returns the chosen folder, an
// empty text for a cancelled choice. SelectFolder shows the real chooser only without one.
using FolderAnswerer = std::function<QString(const QString& title, const QString& initialFolder)>;

void setFolderAnswerer(FolderAnswerer answerer);  // empty function removes it
std::optional<QString> answerFolderRequest(const QString& title, const QString& initialFolder);

// File choosers likewise: the answerer returns the chosen file, an empty text for a
// cancelled choice. SelectOpenFile shows the real chooser only without one.
using FileAnswerer = std::function<QString(const QString& title, const QString& initialFile, const QString& filter)>;

void setFileAnswerer(FileAnswerer answerer);  // empty function removes it
std::optional<QString> answerFileRequest(const QString& title, const QString& initialFile, const QString& filter);

}  // namespace vx
