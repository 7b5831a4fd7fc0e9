#pragma once
// The words naming what a report run was given beyond what its title rows state, for the
// names of the files it writes: each range narrowed from what the dialog offered, each option
// group off its first (plain) choice, each group of check boxes changed from what was offered.
// A run of the offered choices has none, so a second run of one document keeps its file and two
// runs of different choices never share one. UI thread only.
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

class QAbstractButton;
class QButtonGroup;

namespace vx {

class ReportChoices {
public:
    // "<aWhat> <from>–<to>" (one bound when both are one) unless the range is the offered one;
    // an empty bound limits nothing, as the range tests read it.
    void range(const QString& aWhat, const QString& aFrom, const QString& aTo, const QString& aOfferedFrom,
               const QString& aOfferedTo);
    // The checked button's caption, after its group's title when it is a bare "Taip" or "Ne";
    // nothing while the button of id aOffered (the dialog's own choice) is checked.
    void option(const QButtonGroup* aGroup, int aOffered = 0);
    // aTitle and the captions of the checked boxes, when any box differs from its offered state.
    void checks(const QString& aTitle, std::initializer_list<std::pair<const QAbstractButton*, bool>> aBoxes);
    // A word of its own (a choice the dialog names itself).
    void word(const QString& aWord);

    // The words in the order given, blank-separated; empty for the offered choices.
    QString text() const { return words_.join(u' '); }

private:
    QStringList words_;
};

}  // namespace vx
