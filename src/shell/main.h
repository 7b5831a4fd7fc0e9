#pragma once
// The main window: the ribbon, the menu bar and the actions that open the dialogs.
// It owns every dialog it opens (so that the refresh messages reach them all), asks
// them all before the program closes and minimises and restores them with itself.
// Dialog classes of the areas above the shell reach it through DialogRegistry.
#include "shell/MyForms.h"

#include <QHash>
#include <QPointer>

class QAction;
class QMenuBar;
class QTabWidget;
class QToolButton;
struct TActionEntry;

class TMainForm : public TPersistentForm {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    QAction* action(const QString& name) const { return actions_.value(name); }
    // The ribbon button at a place; group "" for an unnamed group.
    QToolButton* ribbonButton(const QString& page, const QString& group, const QString& caption) const;
    // Re-reads which actions have a registered dialog (after an area registered its own).
    // Every action on or off: on when its window is built and, but for the company register
    // and the About box, a company is open; an action that is off says why in its tooltip.
    void UpdateActions();
    static bool WorksWithoutCompany(const QString& name);
    static QString NoCompanyNotice();

    // The common action handler and its variants.
    void ExecuteAction(const QString& name);
    // The restore window over the chosen company that will not open (its opening refused for
    // what its archive mends, vx::restoreMends): the one window of a company's that runs without
    // it open. False when none opened.
    bool OpenCompanyRestore();

    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    QString GetCaption() const { return windowTitle(); }
    virtual void Size();
    int GetHeight() const;
    // Ribbon height for a window height: what the menu bar and caption leave, less 18,
    // at least 208.
    static int RibbonHeightFor(int windowHeight, int menuBarHeight, int captionHeight);

    // The dialog most recently opened by an action.
    QPointer<QWidget> tmpForm;

    QTabWidget* AdvToolBarPager1 = nullptr;
    QToolButton* AdvShapeButton1 = nullptr;
    QMenuBar* ActionMainMenuBar1 = nullptr;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;  // Esc does not close the program

private:
    void buildActions();
    void buildRibbon();
    void buildMenus();
    QWidget* existingDialog(const QString& className) const;
    QList<QWidget*> ownedDialogs() const;
    // Every window below this one, also those another dialog opened, each after its owner.
    QList<QWidget*> allDialogs() const;
    void openDialog(const TActionEntry& entry);
    int captionHeight() const;

    QHash<QString, QAction*> actions_;
    QHash<QString, QToolButton*> ribbonButtons_;
};
