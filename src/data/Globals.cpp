/*
 * Holds the program-wide folders and start values and works out the program root they hang from.
 * At start the environment, current folder, program path and home folder are gathered, one root is
 * chosen from them, and the folder texts are built on it. The company's values are then reset, so
 * a repeated call also drops the settings of a company opened before.
 */
#include "data/Globals.h"

#include "data/DUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ProgramRoot;
QString SysFolder;
QString GeneralFolder;
QString CompanyFolder;
code_type CurrentCompanyCode{};
QString ArchiveFolder;
QString HomeFolder;
QString SpoolFolder;
QString LocaleDateFormat;
uint8_t PurchasePriceDecimals = 4;
uint8_t SalePriceDecimals = 2;
double MoneyDisplayRate = LtlPerEuro;

namespace vx {
namespace {

const QString kMarker = QStringLiteral("VEXADOR");

// The text up to and including the first marker, or nothing.
std::optional<QString> cutAfterMarker(const QString& aPath)
{
    // The first marker wins: "/srv/VEXADOR/old/VEXADOR/x" is cut to "/srv/VEXADOR".
    const qsizetype at = aPath.indexOf(kMarker, 0, Qt::CaseSensitive);
    if (at < 0)
        return std::nullopt;
    return aPath.left(at + kMarker.size());
}

QString absoluteWithoutSlash(const QString& aPath)
{
    QString root = QDir::cleanPath(QDir(aPath).absolutePath());
    // The length test keeps the "/" of the file system's own root.
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

QString runningProgramPath()
{
    // applicationFilePath() needs the application object; before it exists the link in /proc names
    // the running program.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

}  // namespace

QString findProgramRoot(const RootSources& aSources)
{
    // A variable that is set but empty counts as not set, and the search goes on.
    if (aSources.configuredRoot && !aSources.configuredRoot->isEmpty())
        return absoluteWithoutSlash(*aSources.configuredRoot);
    // The current folder may carry the marker by chance, so it counts only with a SYS folder under
    // it; the program path below is taken without that test.
    if (const auto candidate = cutAfterMarker(aSources.currentDir);
        candidate && QFileInfo(*candidate + QStringLiteral("/SYS")).isDir())
        return absoluteWithoutSlash(*candidate);
    if (const auto fromProgram = cutAfterMarker(aSources.programPath))
        return absoluteWithoutSlash(*fromProgram);
    return absoluteWithoutSlash(aSources.homeDir + QLatin1Char('/') + kMarker);
}

void setProgramRoot(const QString& aRoot)
{
    // Expects aRoot without a trailing "/", as findProgramRoot() returns it: "/opt/VEXADOR" gives
    // "/opt/VEXADOR/SYS/".
    ProgramRoot = aRoot;
    HomeFolder = aRoot + QLatin1Char('/');
    SysFolder = HomeFolder + QStringLiteral("SYS/");
    GeneralFolder = HomeFolder + QStringLiteral("GENERAL/");
    ArchiveFolder = HomeFolder + QStringLiteral("ARCHIVE/");
    SpoolFolder = HomeFolder + QStringLiteral("SPOOL/");
}

void initGlobals()
{
    RootSources sources;
    if (qEnvironmentVariableIsSet("VEXADOR_ROOT"))
        sources.configuredRoot = qEnvironmentVariable("VEXADOR_ROOT");
    sources.currentDir = QDir::currentPath();
    sources.programPath = runningProgramPath();
    sources.homeDir = QDir::homePath();
    setProgramRoot(findProgramRoot(sources));

    CompanyFolder.clear();
    CurrentCompanyCode.clear();
    // Until a company's settings are loaded, the built-in picture's: never the desktop's
    // locale, whose day and month order and two-digit years the books do not share.
    LocaleDateFormat = pictureDateFormat(DateSettings{}.datePicture);
    PurchasePriceDecimals = 4;
    SalePriceDecimals = 2;
    MoneyDisplayRate = LtlPerEuro;
}

}  // namespace vx
