#pragma once
// A line grid's column header: raised panels captioned over their columns, with a splitter
// after every panel but the last. Dragging a splitter with the left button resizes the panel
// before it and moves the ones after; the grid's columns follow the panels; the splitters'
// places are kept per user under "<group>/Splitter<i>/Left". It works on the form's own
// lists of panels and splitters and holds nothing else. UI thread only.
#include <QString>

#include <functional>
#include <span>

class QEvent;
class QFrame;
class QLabel;
class QObject;
class QSettings;
class QTableWidget;
class QToolButton;
class QWidget;

namespace vx {

class SplitterHeader {
public:
    struct Look {
        int SplitterWidth = 2;
        int MinPanelWidth = 4;  // the narrowest a drag or a kept place makes a panel
    };

    SplitterHeader(std::span<QLabel* const> aPanels, std::span<QFrame* const> aSplitters, Look aLook);

    // The panels "Panel1" ... of aCaptions on aHeader, aWidths wide and aHeight high.
    static void makePanels(QWidget* aHeader, std::span<const QString> aCaptions, std::span<const int> aWidths,
                           int aHeight, std::span<QLabel*> aPanels);
    // The splitters "Splitter1" ... on aHeader, watched by aFilter for their drags.
    static void makeSplitters(QWidget* aHeader, int aWidth, int aHeight, QObject* aFilter,
                              std::span<QFrame*> aSplitters);

    // A button named aName at the right end of aPanel, showing aText with the hint aHint,
    // disabled until its column's cell is chosen; the caption keeps to the left, clear of it.
    static QToolButton* panelButton(QLabel* aPanel, const char* aName, const QString& aText, const QString& aHint);
    // aHeader and its panels made high enough for aButton, at least aLeast; the height.
    static int fitToButton(QWidget* aHeader, std::span<QLabel* const> aPanels, const QToolButton* aButton, int aLeast);

    // The panels side by side, each splitter after its panel, a panel's own button at its
    // right end.
    void layOut() const;
    // Each column as wide as its panel and the splitter after it; the last one pixel more.
    void fitColumns(QTableWidget& aGrid) const;
    // The kept places, a splitter at a time, then the columns.
    void restore(QSettings& aSettings, const QString& aGroup, QTableWidget& aGrid) const;
    // Splitter aSplitter (1-based) moved: its panel takes the room up to it, and the places of
    // all the splitters are kept, so that a reopening does not shrink the columns behind it.
    void splitterMoved(int aSplitter, QSettings& aSettings, const QString& aGroup, QTableWidget& aGrid) const;
    // A splitter's mouse move: with the left button held the splitter follows the mouse and
    // aMoved is told its number. True when aEvent was one (it is consumed).
    bool dragged(QObject* aWatched, QEvent* aEvent, const std::function<void(int)>& aMoved) const;

private:
    int panelWidthFor(int aSplitter, int aLeft) const;
    static QString placeKey(const QString& aGroup, int aSplitter);

    std::span<QLabel* const> panels_;
    std::span<QFrame* const> splitters_;
    Look look_;
};

}  // namespace vx
