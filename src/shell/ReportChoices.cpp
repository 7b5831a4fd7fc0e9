/*
 * Builds the distinguishing words of a report run as one growing list: each call compares what was
 * chosen with what the dialog offered and appends only on a difference, while word() appends
 * whatever is not blank, so the order of calls fixes the order of the words.
 */
#include "shell/ReportChoices.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>

namespace vx {

namespace {

// The mnemonic mark goes, so "&Taip" becomes "Taip" and option() can compare captions exactly.
QString captionOf(const QAbstractButton* aButton) { return aButton->text().remove(u'&').simplified(); }

}  // namespace

void ReportChoices::range(const QString& aWhat, const QString& aFrom, const QString& aTo, const QString& aOfferedFrom,
                          const QString& aOfferedTo)
{
    const QString from = aFrom.trimmed(), to = aTo.trimmed();
    // Both bounds must match the offered ones, blanks around them aside; narrowing either one
    // names the whole range.
    if (from == aOfferedFrom.trimmed() && to == aOfferedTo.trimmed())
        return;
    words_ << aWhat + u' ' + (from == to ? from : from + u'–' + to);
}

void ReportChoices::option(const QButtonGroup* aGroup, int aOffered)
{
    const QAbstractButton* checked = aGroup->checkedButton();
    if (!checked || aGroup->checkedId() == aOffered)
        return;
    const QString caption = captionOf(checked);
    // A bare "Taip" or "Ne" says what only beside its group's title.
    const auto* box = qobject_cast<const QGroupBox*>(checked->parentWidget());
    if (box && (caption == QLatin1String("Taip") || caption == QLatin1String("Ne")))
        words_ << box->title().remove(u'&').simplified() + u' ' + caption;
    else
        words_ << caption;
}

void ReportChoices::checks(const QString& aTitle,
                           std::initializer_list<std::pair<const QAbstractButton*, bool>> aBoxes)
{
    bool changed = false;
    QStringList checked;
    // The loop runs on after a difference, as the words name every checked box; with all boxes
    // cleared the title stands alone.
    for (const auto& [box, offered] : aBoxes) {
        changed = changed || box->isChecked() != offered;
        if (box->isChecked())
            checked << captionOf(box);
    }
    if (changed)
        words_ << (QStringList{aTitle} + checked).join(u' ');
}

void ReportChoices::word(const QString& aWord)
{
    if (!aWord.trimmed().isEmpty())
        words_ << aWord.simplified();
}

}  // namespace vx
