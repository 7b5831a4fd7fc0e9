#pragma once
// The one gate of the tools that change or replace a company's data wholesale: the control
// right after the tool's own, then the question "Šis veiksmas pakeis įmonės duomenis. Ar Jūs
// įsitikinęs?" unless the tool has already asked its own Taip/Ne question. A refusal raises
// error 1025; "Ne" answers false. Either way nothing has been written. UI thread only.
#include <QString>

class TLookupForm;

namespace vx {

// aWhat, when given, stands before the question: which company and what it loses.
bool ConfirmDestructive(TLookupForm& aForm, bool aAlreadyAsked = false, const QString& aWhat = {});

// The same gate whose question offers a third answer: a backup of the company first.
enum class GateAnswer { No, Yes, BackupFirst };
GateAnswer AskDestructive(TLookupForm& aForm, const QString& aWhat);

}  // namespace vx
