#pragma once
// The in-dialog record browser as the document and register dialogs make it: whole rows
// selected, fixed column headers, focus by click only, and hidden and disabled until a
// lookup opens it. UI thread only.
class QWidget;
class TLookupListView;

namespace vx {

TLookupListView* makeRecordBrowser(QWidget* aParent, const char* aName);

}  // namespace vx
