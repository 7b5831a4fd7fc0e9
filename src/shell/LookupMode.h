#pragma once
// The record dialogs' mode and the roles their controls' tags give them: what a rules class
// that follows a form's mode needs, without the form base and its widgets.

// Browsing the main file, adding a record, editing the current one.
enum ld_mode_type { ldLOOKUP, ldADD, ldEDIT };

namespace vx {

// A control's tag as the record dialogs read it on a mode change.
enum ControlTag : int {
    tagData = 0,    // a field of the record: typed while adding or editing, locked while browsing
    tagSearch = 1,  // searches the main file while browsing, in the key colour
    tagFilled = 2,  // filled by a search in another file while adding or editing
    tagFixed = 3,   // shown in the key colour, never typed nor cleared
};

}  // namespace vx
