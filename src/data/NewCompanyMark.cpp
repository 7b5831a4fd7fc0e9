/*
 * Keeps the new-company mark as a small file inside the company's folder; marking, testing and
 * unmarking take its path from one helper, so they agree on the same file.
 */
#include "data/NewCompanyMark.h"

#include "platform/files/FolderText.h"
#include "platform/files/WholeFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vx {

namespace {

QString markOf(const QString& aFolder) { return withTrailingSeparator(aFolder) + QStringLiteral(".vexador-new.LOC"); }

}  // namespace

EBooksMissing::EBooksMissing(const QString& aFolder)
    : Error(QStringLiteral("Kataloge %1 nėra įmonės duomenų: jie ištrinti, perkelti arba pašalinti iš serverio. "
                           "Atkurkite įmonę iš atsarginės kopijos arba pasirinkite kitą įmonę (Paruošimas -> Įmonė).")
                .arg(QDir::toNativeSeparators(aFolder)))
{
}

// Only the file's existence is ever tested, so its content carries no meaning.
bool markNewCompany(const QString& aFolder) { return writeWholeFile(markOf(aFolder), QByteArrayLiteral("1\n")); }

bool newCompanyMarked(const QString& aFolder) { return QFileInfo::exists(markOf(aFolder)); }

// A folder without a mark stays as it is: removing a missing file just returns false.
void unmarkNewCompany(const QString& aFolder) { QFile::remove(markOf(aFolder)); }

}  // namespace vx
