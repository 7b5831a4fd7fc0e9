#include "shell/MessageHook.h"

namespace vx {
namespace {
MessageBoxAnswerer& installedAnswerer()
{
    static MessageBoxAnswerer answerer;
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

}  // namespace vx
