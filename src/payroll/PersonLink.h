#pragma once
// A sheet's way to the person card for one of its lines: the card is made with the main
// window as owner and a tag of its own, shows the line's person for editing (or a new person
// prefilled from the line, pending), and the sheet waits for the card's saved, cancelled or
// closed on the person file with that tag (vx::FormOutcomeWatch), its own window disabled
// while the program stays usable. The card goes when the wait ends. UI thread only.
#include "shell/FormWait.h"

#include <QString>
#include <functional>

class QWidget;
struct person_record_type;

namespace vx {

struct PersonCardRequest {
    QString Code;                                        // the line's person
    std::function<void(person_record_type&)> Prefill{};  // a new person from the line
};

// aSheet: the waiting window, a window of the main window. aSaved gets the person as stored
// when the outcome is Done.
FormOutcome OpenPersonCard(QWidget* aSheet, const PersonCardRequest& aRequest,
                           const std::function<void(const person_record_type&)>& aSaved = {});

}  // namespace vx
