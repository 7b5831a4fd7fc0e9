#include "shell/MessageHook.h"

namespace vx {
namespace {
MessageBoxAnswerer& installedAnswerer()
{
    static MessageBoxAnswerer answerer;
    return answerer;
}

FolderAnswerer& installedFolderAnswerer()
{
    static FolderAnswerer answerer;
    return answerer;
}
}  // namespace

void setMessageBoxAnswerer(MessageBoxAnswerer answerer) { installedAnswerer() = std::move(answerer); }

std::optional<int> answerMessageBox(const MessageBoxRequest& request)
{
    const auto& answerer = installedAnswerer();
    if (!answerer)
        return std::nullopt;
    return answerer(request);
}

void setFolderAnswerer(FolderAnswerer answerer) { installedFolderAnswerer() = std::move(answerer); }

std::optional<QString> answerFolderRequest(const QString& title, const QString& initialFolder)
{
    const auto& answerer = installedFolderAnswerer();
    if (!answerer)
        return std::nullopt;
    return answerer(title, initialFolder);
}

}  // namespace vx
