#include "data/Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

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
    const qsizetype at = aPath.indexOf(kMarker, 0, Qt::CaseSensitive);
    if (at < 0)
        return std::nullopt;
    return aPath.left(at + kMarker.size());
}

QString absoluteWithoutSlash(const QString& aPath)
{
    QString root = QDir::cleanPath(QDir(aPath).absolutePath());
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

QString runningProgramPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

}  // namespace

QString findProgramRoot(const RootSources& aSources)
{
    if (aSources.configuredRoot && !aSources.configuredRoot->isEmpty())
        return absoluteWithoutSlash(*aSources.configuredRoot);
    if (const auto candidate = cutAfterMarker(aSources.currentDir);
        candidate && QFileInfo(*candidate + QStringLiteral("/SYS")).isDir())
        return absoluteWithoutSlash(*candidate);
    if (const auto fromProgram = cutAfterMarker(aSources.programPath))
        return absoluteWithoutSlash(*fromProgram);
    return absoluteWithoutSlash(aSources.homeDir + QLatin1Char('/') + kMarker);
}

void setProgramRoot(const QString& aRoot)
{
    ProgramRoot = aRoot;
    HomeFolder = aRoot + QLatin1Char('/');
    SysFolder = HomeFolder + QStringLiteral("SYS/");
    GeneralFolder = HomeFolder + QStringLiteral("GENERAL/");
    ArchiveFolder = HomeFolder + QStringLiteral("ARCHIVE/");
    SpoolFolder = HomeFolder + QStringLiteral("SPOOL/");
}

QString numericDateFormat(const QString& aShortFormat)
{
    // A month or day written as a name ("Dec", "Thu") cannot be typed back by every user,
    // and a date edit showing one would snap a typed date back to the old one.
    int days = 0, months = 0, years = 0;
    for (QChar c : aShortFormat) {
        if (c == u'd')
            ++days;
        else if (c == u'M')
            ++months;
        else if (c == u'y')
            ++years;
        else if (c.isLetter() || c == u'\'')
            return QStringLiteral("yyyy-MM-dd");
    }
    const bool numeric = days >= 1 && days <= 2 && months >= 1 && months <= 2 && (years == 2 || years == 4);
    return numeric && aShortFormat.size() <= kLocaleDateFormatMax ? aShortFormat : QStringLiteral("yyyy-MM-dd");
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
    LocaleDateFormat = numericDateFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    PurchasePriceDecimals = 4;
    SalePriceDecimals = 2;
    MoneyDisplayRate = LtlPerEuro;
}

}  // namespace vx
