#pragma once
// The rows of the data-file dialogs (the status and the re-creation): one per data file, with
// its group, its label, the record count and the file-format version the record manager keeps
// it in ("9.0").
#include "data/Vexa_Dat.h"

#include <QString>

#include <cstdint>
#include <span>

class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace vx {

struct DataFileKind {
    db_type Db;
    const char* Group;
    const char* Label;      // UTF-8
    const char* Part = "";  // a header or line file's part, beside the label they share

    QString shownLabel() const;  // "ORŽ įrašai (eilutės)"
};

// The catalogue files of the status dialog after the description and the settings files, in
// the order they are counted.
std::span<const DataFileKind> StatusFileKinds();

// A row of the kind below the grid's last row, its file's name as the label's hint.
struct DataFileRow;
DataFileRow addDataFileRow(QGridLayout* aGrid, const DataFileKind& aKind);

// A kind's group and label; the settings file is "Nuostatos", the register of companies "Įmonės".
DataFileKind DataFileKindOf(db_type aDb);

// One row's widgets, laid out in a grid's row.
struct DataFileRow {
    QLabel* Group = nullptr;
    QLabel* Label = nullptr;
    QLineEdit* Count = nullptr;
    QLineEdit* Version = nullptr;

    // Below the grid's last row; aFile (the data file's name) is the label's hint.
    static DataFileRow add(QGridLayout* aGrid, const QString& aGroup, const QString& aLabel, const QString& aFile = {});
    void show(int32_t aRecords, uint8_t aVersion) const;
    void showCount(int32_t aRecords) const;
    void showVersion(uint8_t aVersion) const;
    bool empty() const;
};

// The rows' grid of a dialog under its headings, in a scrolled box (the dialog's group box).
QGridLayout* DataFileGrid(QWidget* aForm);

// The figure of a memory row: bytes as whole megabytes with the locale's thousands separators.
QString MemoryText(quint64 aBytes);

}  // namespace vx
