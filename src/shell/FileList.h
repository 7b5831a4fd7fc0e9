#pragma once
// The list of files a dialog offers or keeps ("lvFiles"): a row a file, with its full path,
// its date and its size under the caption of its unit; a path too long for its column shows its
// end, the file's name. The rows are the dialog's to fill.
// UI thread only.
#include <cstdint>

class QString;
class QTreeWidget;
class QWidget;

namespace vx {

enum class FileSizeUnit { Bytes, Kilobytes };

// Where a list picks one file, its name column takes the width the others leave.
enum class FileListWidth { ByColumns, NameStretched };

QTreeWidget* makeFileList(QWidget* aParent, FileSizeUnit aUnit, FileListWidth aWidth = FileListWidth::ByColumns);

// A file's date as every file list shows it: the year in four digits ("26.12.18" reads as a
// day of 2018 beside four-digit periods); empty for 0.
QString fileListDate(int32_t aDate);

}  // namespace vx
