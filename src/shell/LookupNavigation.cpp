/*
 * Moves a record dialog through its main file while keeping the file's position state, ldDataRef,
 * the shown data and the buttons in step. The four move commands go through moveBy to walk, which
 * reads until Accept takes a record, then stores its position and calls SetData. When no record is
 * taken, ldDataRef still names the old one, and moveBy rereads it unless the file is empty. The
 * buttons are set last, because they depend on the state that the walk leaves.
 */
#include "shell/Lookup.h"

#include "data/lBtrErr.h"

#include <QToolButton>
#include <cstring>
#include <initializer_list>
#include <vector>

bool TLookupForm::ShowRecordAt(int32_t aPosition)
{
    if (aPosition == 0 || !ldBtr || !ldBtr->GetDirect(aPosition))
        return false;
    ldDataRef = aPosition;
    // The neighbours were not read, so the state claims neither end and all four moves stay on
    // offer.
    ldBtr->ldPosition = ldpMIDDLE;
    SetNavButtons();
    SetData();
    return true;
}

void TLookupForm::RereadPosition()
{
    if (!ldBtr || ldBtr->ldPosition == ldpNONE)
        return;
    if (ldDataRef == 0) {
        ldBtr->ldPosition = ldpNONE;
        return;
    }
    std::vector<uint8_t> previous(ldBtr->RecSize());
    std::memcpy(previous.data(), ldBtr->Data(), previous.size());
    try {
        ldBtr->GetDirect(ldDataRef);
    } catch (const EBtrieveException& e) {
        // The failed read may have disturbed the buffer, so the copy goes back first. An invalid
        // address means the record is gone, which callers learn from a zero ldDataRef; other
        // errors are passed on.
        std::memcpy(ldBtr->Data(), previous.data(), previous.size());
        if (e.ErrorCode() != vxbtr::kInvalidAddress)
            throw;
        ldDataRef = 0;
    }
}

bool TLookupForm::mainFileHasRecords() const
{
    // A dialog without a main file counts as having records, so SetMode does not disable its
    // search controls.
    if (!ldBtr)
        return true;
    return const_cast<TxBtrieve*>(ldBtr)->RecordCount() > 0;
}

void TLookupForm::SetNavButtons()
{
    if (!ldBtr)
        return;
    auto enable = [this](std::initializer_list<TsbName> bs, bool on) {
        for (TsbName b : bs)
            if (sBtns[b])
                sBtns[b]->setEnabled(on);
    };
    switch (ldBtr->ldPosition) {
    case ldpNONE:
        enable({bbiFIRST, bbiPREV, bbiNEXT, bbiLAST}, true);
        enable({bbiLOOKUP}, mainFileHasRecords());
        enable({bbiEDIT, bbiDELETE}, false);
        break;
    case ldpEMPTY: enable({bbiFIRST, bbiPREV, bbiNEXT, bbiLAST, bbiLOOKUP, bbiEDIT, bbiDELETE}, false); break;
    // From here on Edit and Delete are left as they are; SetMode decides them.
    case ldpFIRST:
        enable({bbiFIRST, bbiPREV}, false);
        enable({bbiNEXT, bbiLAST, bbiLOOKUP}, true);
        break;
    case ldpMIDDLE: enable({bbiFIRST, bbiPREV, bbiNEXT, bbiLAST, bbiLOOKUP}, true); break;
    case ldpLAST:
        enable({bbiFIRST, bbiPREV, bbiLOOKUP}, true);
        enable({bbiNEXT, bbiLAST}, false);
        break;
    }
}

bool TLookupForm::readRecord(Step step)
{
    switch (step) {
    case Step::First: return ldBtr->FirstRecord();
    case Step::Last: return ldBtr->LastRecord();
    case Step::Next: return ldBtr->NextRecord();
    case Step::Prev: return ldBtr->PrevRecord();
    }
    return false;
}

// Walks from start (or onward from the current record) until Accept takes a record.
// An engine that lost the position (status 8) restarts the walk from the file's end.
bool TLookupForm::walk(Step start, Step onward)
{
    const bool forward = onward == Step::Next;
    const ld_position_type startState = forward ? ldpFIRST : ldpLAST;
    const ld_position_type endState = forward ? ldpLAST : ldpFIRST;
    Step step = start;
    // Next or Prev without a current position begins at the matching end instead.
    if (step != onward || ldBtr->ldPosition == ldpNONE)
        step = forward ? Step::First : Step::Last;
    bool restarted = false;
    for (;;) {
        bool found = false;
        try {
            found = readRecord(step);
        } catch (const EBtrieveException& e) {
            if (e.ErrorCode() != vxbtr::kNoPosition || step == Step::First || step == Step::Last || restarted)
                throw;
            restarted = true;
            step = forward ? Step::First : Step::Last;
            continue;
        }
        const bool fromEnd = step == Step::First || step == Step::Last;
        if (!found) {
            // Only a failed read from an end proves the file empty. If First succeeds, Accept
            // refuses every record and Next runs out, the state is ldpLAST.
            ldBtr->ldPosition = fromEnd ? ldpEMPTY : endState;
            return false;
        }
        ldBtr->ldPosition = fromEnd ? startState : ldpMIDDLE;
        if (Accept()) {
            ldDataRef = ldBtr->Position();
            SetData();
            return true;
        }
        step = onward;
    }
}

bool TLookupForm::moveBy(Step start, Step onward)
{
    const bool found = ldBtr && walk(start, onward);
    // The buffer may hold a record that Accept refused, so the shown one is read back. The end
    // state stays, which turns off the buttons leading past it.
    if (ldBtr && !found && ldBtr->ldPosition != ldpEMPTY)
        RereadPosition();
    SetNavButtons();
    return found;
}

bool TLookupForm::FirstItem() { return moveBy(Step::First, Step::Next); }

void TLookupForm::LastItem() { moveBy(Step::Last, Step::Prev); }

bool TLookupForm::NextItem() { return moveBy(Step::Next, Step::Next); }

bool TLookupForm::PrevItem() { return moveBy(Step::Prev, Step::Prev); }
