#pragma once
// The modes of what a test made the program make: the umask a test runs under, for its scope,
// and every file and folder under a root that anyone besides the owner and the group may read,
// write or enter, each with its mode.
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

namespace vxtest {

class Umask {
public:
    explicit Umask(mode_t aMask) : old_(::umask(aMask)) {}
    ~Umask() { ::umask(old_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t old_;
};

// The mode's permission bits of aPath, -1 when it cannot be read.
inline int modeOf(const QString& aPath)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(aPath).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// aRoot and everything under it (hidden entries too, links not followed) that others may use,
// as "path 0777" relative to aRoot; aSeen, when given, gets every path looked at.
inline QStringList openToOthers(const QString& aRoot, QStringList* aSeen = nullptr)
{
    QStringList open;
    const auto look = [&](const QString& aPath, const QString& aShown) {
        if (aSeen)
            *aSeen << aShown;
        const int mode = modeOf(aPath);
        if (mode < 0 || (mode & S_IRWXO) != 0)
            open << QStringLiteral("%1 %2").arg(aShown).arg(mode, 4, 8, QLatin1Char('0'));
    };
    look(aRoot, QStringLiteral("."));
    QDirIterator it(aRoot, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        look(path, path.mid(aRoot.size() + 1));
    }
    return open;
}

}  // namespace vxtest
