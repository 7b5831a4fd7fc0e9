/*
 * Three independent hooks, for message boxes, folder choices and file choices, each let one
 * installed function answer in place of a dialog. Setting a new answerer replaces the previous
 * one, and the matching answer function passes its arguments on unchanged or returns std::nullopt
 * when none is set.
 */
#include "shell/MessageHook.h"

namespace vx {
namespace {
// A function-local static is built on first use, so an answerer can be installed even during
// static initialisation of another source file.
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

FileAnswerer& installedFileAnswerer()
{
    static FileAnswerer answerer;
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

void setFileAnswerer(FileAnswerer answerer) { installedFileAnswerer() = std::move(answerer); }

std::optional<QString> answerFileRequest(const QString& title, const QString& initialFile, const QString& filter)
{
    const auto& answerer = installedFileAnswerer();
    if (!answerer)
        return std::nullopt;
    return answerer(title, initialFile, filter);
}

}  // namespace vx
