#pragma once
// A file's path shown in a room of so many pixels: whole when it fits; else the middle of its
// folder gives way to "…", never the file's name, which is what the reader looks for. And a
// note that holds a path broken into lines: between words, a path between its folders, so that
// joined again the lines give the note whole. User-interface thread (font metrics).
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>

class QAbstractItemView;
class QFontMetrics;

namespace vx {

// aPath in aWidth pixels: as it is when it fits; else its folder's first and last parts around
// "…" (as many as fit); else "…/" and the name; the name is never cut (a name wider than the room
// stays whole, for its view to clip or wrap).
QString fitPath(const QString& aPath, const QFontMetrics& aMetrics, int aWidth);
// The same by another measure: the first shortening of the folder that aFits takes.
QString fitPath(const QString& aPath, const std::function<bool(const QString&)>& aFits);

// aText in lines of at most aWidth pixels, broken between words; a word wider than a line (a
// path) is broken after its separators, and a part still wider between its characters.
QStringList wrapNote(const QString& aText, const QFontMetrics& aMetrics, int aWidth);
// As above in at most aLines lines where its path (from a word that starts with "/" to the end,
// a size in brackets after it aside) may give way in its folder's middle; it may still need more.
QStringList wrapNote(const QString& aText, const QFontMetrics& aMetrics, int aWidth, int aLines);

// A list's column of paths shown by fitPath in the cell's text room.
class PathItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;
    // The text the cell shows with aOption (its rect the cell's).
    QString shownText(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const;
};

// The text aView's cell at aIndex shows through its PathItemDelegate, as painted now.
QString shownPath(const QAbstractItemView& aView, const QModelIndex& aIndex);

}  // namespace vx
