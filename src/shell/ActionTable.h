#pragma once
// The main window's actions: every action with its menu places, ribbon places and the
// dialog class it opens, and the ribbon's pages and groups in screen order. Data only;
// TMainForm builds its menus, ribbon and handlers from it.
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

struct TActionEntry {
    QString name;                   // "Customers", handler "CustomersExecute"
    QList<QStringList> menuPaths;   // each: top menu, submenus ..., item (with '&' accelerators)
    QList<QStringList> ribbonPlaces;  // each: page, [group,] button; two levels = the page's unnamed group
    QString opens;                  // dialog class; empty: the action has no handler
    QString argument;               // passed to the dialog besides its owner ("mEXPORT", "aEuro True")
};

struct TRibbonGroup {
    QString caption;                // empty: a group without a caption on screen
    QStringList buttons;
};

struct TRibbonPage {
    QString caption;
    std::vector<TRibbonGroup> groups;
};

const std::vector<TActionEntry>& MainActionTable();
const std::vector<TRibbonPage>& MainRibbonPages();
const QStringList& MainMenuTitles();
// The ribbon page shown first.
QString MainFirstRibbonPage();

const TActionEntry* FindMainAction(const QString& name);
// The action behind a ribbon button; group is "" for an unnamed group.
const TActionEntry* ActionForRibbonButton(const QString& page, const QString& group, const QString& button);
