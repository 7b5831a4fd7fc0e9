/*
 * Shortens file paths to a given room and wraps notes into lines by measured text width. One
 * fitPath tries ever shorter forms against a test the caller passes in; the pixel overload tests
 * the width of one line, and the four-argument wrapNote tests how many lines the whole note takes.
 * PathItemDelegate works out a cell's text room and paints what fitPath returns, and shownPath
 * rebuilds such an option outside painting to report that text.
 */
#include "shell/PathText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <functional>

namespace vx {

namespace {

const QString kGap = QStringLiteral("…");

bool isSeparator(QChar c) { return c == u'/' || c == u'\\'; }

// A word too wide for a line in pieces that fit: cut after separators where it can, else
// between characters.
QStringList wordPieces(const QString& aWord, const QFontMetrics& aMetrics, int aWidth)
{
    QStringList pieces;
    QString line;
    qsizetype lastBreak = -1;  // in line, after a separator
    for (const QChar c : aWord) {
        // The isEmpty test lets a character wider than the line stand alone, so each piece holds
        // at least one character.
        if (!line.isEmpty() && aMetrics.horizontalAdvance(line + c) > aWidth) {
            // With room for four equally wide characters, "ab/cdef" is cut after the separator
            // into "ab/" and "cdef". When the separator is the last character that fitted, the
            // other branch makes the same cut at the end of the line.
            if (lastBreak > 0 && lastBreak < line.size()) {
                pieces << line.left(lastBreak);
                line = line.mid(lastBreak);
            } else {
                pieces << line;
                line.clear();
            }
            lastBreak = -1;
        }
        line += c;
        if (isSeparator(c))
            lastBreak = line.size();
    }
    if (!line.isEmpty())
        pieces << line;
    return pieces;
}

}  // namespace

QString fitPath(const QString& aPath, const std::function<bool(const QString&)>& aFits)
{
    if (aFits(aPath))
        return aPath;
    qsizetype cut = aPath.size() - 1;
    while (cut >= 0 && !isSeparator(aPath.at(cut)))
        --cut;
    if (cut < 0)
        return aPath;  // a bare name: never cut
    const QString name = aPath.mid(cut + 1);
    const QChar separator = aPath.at(cut);
    const QStringList parts = aPath.left(cut).split(separator);
    const qsizetype n = parts.size();
    // k parts leave from the folder's middle; the part nearer the name stays longest.
    for (qsizetype k = 1; k < n; ++k) {
        // For "/a/b/c/d.txt" the parts are "", "a", "b" and "c", so n is 4: k = 1 gives head 1 and
        // tail 2, "/…/b/c/d.txt"; k = 2 gives "/…/c/d.txt" and k = 3 "…/c/d.txt". The tail keeps
        // at least one part, since head is at most half of what remains.
        const qsizetype head = (n - k) / 2;
        const qsizetype tail = n - k - head;
        const QString text = (parts.mid(0, head) + QStringList{kGap} + parts.mid(n - tail)).join(separator) + separator + name;
        if (aFits(text))
            return text;
    }
    // Returned without asking aFits, so a caller can get a text that still does not fit.
    return kGap + separator + name;
}

QString fitPath(const QString& aPath, const QFontMetrics& aMetrics, int aWidth)
{
    return fitPath(aPath, [&](const QString& aText) { return aMetrics.horizontalAdvance(aText) <= aWidth; });
}

QStringList wrapNote(const QString& aText, const QFontMetrics& aMetrics, int aWidth, int aLines)
{
    QStringList lines = wrapNote(aText, aMetrics, aWidth);
    // The path: from a word that starts with a separator to the end, but for a size after it.
    qsizetype from = aText.startsWith(u'/') ? 0 : aText.indexOf(QStringLiteral(" /"));
    if (lines.size() <= aLines || from < 0)
        return lines;
    from += aText.at(from) == u' ' ? 1 : 0;
    qsizetype to = aText.size();
    // In "Saved /a/b.txt (12 kB)" the tail " (12 kB)" is kept out of the path. The comparison with
    // the last separator passes over a bracket in a folder name, as in "/a (1)/b.txt".
    if (const qsizetype size = aText.lastIndexOf(QStringLiteral(" (")); size > aText.lastIndexOf(u'/') && aText.endsWith(u')'))
        to = size;
    const QString head = aText.left(from);
    const QString tail = aText.mid(to);
    // Each candidate is wrapped together with the text around it, because the words before the
    // path can take up part of its first line.
    const QString path = fitPath(aText.mid(from, to - from), [&](const QString& aPath) {
        return wrapNote(head + aPath + tail, aMetrics, aWidth).size() <= aLines;
    });
    return wrapNote(head + path + tail, aMetrics, aWidth);
}

QStringList wrapNote(const QString& aText, const QFontMetrics& aMetrics, int aWidth)
{
    QStringList lines;
    for (const QString& word : aText.split(u' ')) {
        if (!lines.isEmpty() && aMetrics.horizontalAdvance(lines.last() + u' ' + word) <= aWidth) {
            lines.last() += u' ' + word;
        } else if (aMetrics.horizontalAdvance(word) <= aWidth) {
            lines << word;
        } else {
            // The path goes on from the line it starts on when a part of it fits there.
            QStringList pieces = wordPieces(word, aMetrics, aWidth);
            if (!lines.isEmpty() && aMetrics.horizontalAdvance(lines.last() + u' ' + pieces.first()) <= aWidth)
                lines.last() += u' ' + pieces.takeFirst();
            lines << pieces;
        }
    }
    return lines;
}

QString PathItemDelegate::shownText(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const
{
    QStyleOptionViewItem option = aOption;
    initStyleOption(&option, aIndex);
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // Styles keep this margin on both sides of an item's text, so it is taken off twice below.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
    return fitPath(option.text, option.fontMetrics, room.width() - 2 * margin);
}

void PathItemDelegate::paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const
{
    QStyleOptionViewItem option = aOption;
    initStyleOption(&option, aIndex);
    option.text = shownText(aOption, aIndex);
    option.textElideMode = Qt::ElideNone;  // fitPath has made it fit, the name whole
    const QWidget* widget = option.widget;
    (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &option, aPainter, widget);
}

QString shownPath(const QAbstractItemView& aView, const QModelIndex& aIndex)
{
    // PathItemDelegate has no Q_OBJECT macro, so qobject_cast cannot pick it out here; a cell with
    // another delegate gives an empty text.
    const auto* delegate = dynamic_cast<const PathItemDelegate*>(aView.itemDelegateForIndex(aIndex));
    if (!delegate)
        return {};
    QStyleOptionViewItem option;
    option.initFrom(aView.viewport());
    option.widget = &aView;
    option.font = aView.font();
    option.fontMetrics = QFontMetrics(aView.font());
    option.rect = aView.visualRect(aIndex);
    option.features = QStyleOptionViewItem::HasDisplay;
    return delegate->shownText(option, aIndex);
}

}  // namespace vx
