#pragma once
// The layout of a ribbon page: its groups side by side from the left, a group that would
// pass the right edge starting a further row below, so that a page wider than the window
// shows every group instead of cutting or scrolling them. Groups keep their own size.
#include <QLayout>
#include <QList>

class RibbonFlowLayout : public QLayout {
public:
    explicit RibbonFlowLayout(QWidget* aParent, int aSpacing = 6);
    ~RibbonFlowLayout() override;

    void addItem(QLayoutItem* aItem) override;
    int count() const override;
    QLayoutItem* itemAt(int aIndex) const override;
    QLayoutItem* takeAt(int aIndex) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int aWidth) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& aRect) override;

private:
    // Lays the items out in aRect (only measuring unless aApply); the height used.
    int place(const QRect& aRect, bool aApply) const;

    QList<QLayoutItem*> items_;
    int spacing_;
};
