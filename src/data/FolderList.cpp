/*
 * Lists a folder by mask and derives an archive name from a folder's path. A listing turns its
 * mask into one expression, reads the directory unsorted, drops names that do not match, and sorts
 * the entries it has filled at the end. The single-name test builds the same expression, so both
 * agree on what a mask means.
 */
#include "data/FolderList.h"

#include "data/DUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <unistd.h>

namespace {

// A mask as the expression it stands for, made once for all the names of a folder.
QRegularExpression maskExpression(const QString& aMask)
{
    const QString mask = aMask == QLatin1String("*.*") ? QStringLiteral("*") : aMask;
    QString pattern;
    for (const QChar c : mask) {
        if (c == u'*')
            pattern += QStringLiteral(".*");
        else if (c == u'?')
            pattern += u'.';
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    // Anchoring makes the mask cover the whole name: "a?" takes "ab" but not "abc".
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

}  // namespace

bool MatchesMask(const QString& aName, const QString& aMask) { return maskExpression(aMask).match(aName).hasMatch(); }

QList<TFolderEntry> ListFolder(const QString& aFolder, const QString& aMask)
{
    QList<TFolderEntry> entries;
    const QRegularExpression mask = maskExpression(aMask);
    const QFileInfoList found =
        QDir(aFolder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& f : found) {
        if (!mask.match(f.fileName()).hasMatch())
            continue;
        TFolderEntry e;
        e.Name = f.fileName();
        e.Link = f.isSymLink();
        // isDir() and isFile() follow links, so without the link test a link to a folder would
        // count as a folder.
        e.Folder = !e.Link && f.isDir();
        e.Regular = !e.Link && f.isFile();
        e.Hidden = e.Name.startsWith(u'.');
        // access() also follows links, so a dangling link counts as read-only.
        e.ReadOnly = ::access(QFile::encodeName(f.filePath()).constData(), W_OK) != 0;
        e.Date = DateTime2IntDate(f.lastModified());
        e.Size = e.Folder ? 0 : f.size();
        entries.append(e);
    }
    // Names that differ only in case, such as "A" and "a", fall back to the exact comparison,
    // which gives them a fixed order.
    std::sort(entries.begin(), entries.end(), [](const TFolderEntry& a, const TFolderEntry& b) {
        const int c = QString::compare(a.Name, b.Name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.Name < b.Name;
    });
    return entries;
}

QString ArchiveBaseName(const QString& aFolder)
{
    QString folder = aFolder;
    while (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        folder.chop(1);
    // Without a separator both searches give -1, so the name starts at 0.
    QString name = folder.mid(std::max(folder.lastIndexOf(u'/'), folder.lastIndexOf(u'\\')) + 1);
    name.replace(u'.', u'_');
    return name;
}
