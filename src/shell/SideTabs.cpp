/*
 * Gives left-hand tabs horizontal captions through a proxy style set on the tab bar alone; it
 * changes a tab's size and its label's shape and leaves other drawing to the base style.
 */
#include "shell/SideTabs.h"

#include <QProxyStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The side tab's size with the caption across (the base measures it rotated), and the
// caption drawn as on a tab at the top.
class SideTabStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        // The size arrives turned for a vertical bar: 24 wide by 90 high becomes 90 by 24.
        if (type == CT_TabBarTab)
            s.transpose();
        return s;
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_TabBarTabLabel) {
            if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
                QStyleOptionTab across(*tab);
                across.shape = QTabBar::RoundedNorth;
                QProxyStyle::drawControl(element, &across, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

}  // namespace

void vx::setSideTabs(QTabWidget* tabs)
{
    tabs->setTabPosition(QTabWidget::West);
    auto* style = new SideTabStyle;
    // setStyle() does not take ownership; as the style's parent, the tab bar frees it.
    style->setParent(tabs->tabBar());
    tabs->tabBar()->setStyle(style);
}
