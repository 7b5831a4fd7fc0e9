#include "ledger/MsgDlg.h"

namespace vx {

namespace {
constexpr char kLetters[] = {'N', 'A', 'S', 'P'};
}  // namespace

const QStringList& warningNames()
{
    static const QStringList names{QStringLiteral("Ne"), QStringLiteral("Apie klientą"), QStringLiteral("Sąlyginis"),
                                   QStringLiteral("Prieš darbą")};
    return names;
}

QString warningName(char aLetter)
{
    const int i = warningIndex(aLetter);
    return i < 0 ? QString() : warningNames()[i];
}

char warningLetter(int aIndex) { return aIndex >= 0 && aIndex < 4 ? kLetters[aIndex] : '\0'; }

int warningIndex(char aLetter)
{
    for (int i = 0; i < 4; ++i)
        if (kLetters[i] == aLetter)
            return i;
    return -1;
}

QString noteBeforeText(const QString& aText, const QString& aNote)
{
    if (aText.isEmpty())
        return aNote;
    return aNote + QLatin1Char('\n') + aText;
}

}  // namespace vx
