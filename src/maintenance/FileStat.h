#pragma once
// TStatusForm, "Būvis": for the open company and the shared files, how many records each data
// file holds and the file-format version the record manager keeps it in, and three memory
// figures of the computer. Filled after the window shows (WM_AFTERCREATE); a data file that is
// not there yet is made empty by the count. A file of an old layout stops the filling at its
// row with error 1135 (the global handler shows it, the window stays). Counts come from the
// files' statistics. Modeless.
#include "maintenance/DataFileRows.h"
#include "shell/Lookup.h"

#include <QList>

#include <functional>

class TStatusForm : public TPookupForm {
    Q_OBJECT
public:
    explicit TStatusForm(QWidget* aOwner);

    void CreateForm() override;
    void Continue();

    struct MemoryFigures {
        quint64 Total = 0;
        quint64 Available = 0;
        quint64 AvailableVirtual = 0;
    };
    // Where the memory rows come from; the computer's own unless a test says otherwise.
    std::function<MemoryFigures()> Memory;

    // The description file, the settings file, then the files of vx::StatusFileKinds().
    QList<vx::DataFileRow> Rows;
    QLineEdit* eRAM = nullptr;
    QLineEdit* eFree = nullptr;
    QLineEdit* eFreeVirtual = nullptr;
};
