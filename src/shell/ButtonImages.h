#pragma once
// ImageList1: the 32 x 32 pictures of the record dialogs' navigation buttons, by the image
// index each button names (see TLookupForm's button table). They are drawn once, on first
// use, so no picture files travel with the program; an index without a picture of its own
// is an empty pixmap. UI thread only, after the application object exists.
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QStyle>

inline constexpr int kButtonImageCount = 51;
inline constexpr int kButtonImageSize = 32;

const QList<QPixmap>& ImageList1();

namespace vx {

// The application style's standard icon, made once per style: the style decodes the icon's
// picture files each time it is asked, and a window asks once for each of its edits.
QIcon standardIcon(QStyle::StandardPixmap aPixmap);

}  // namespace vx
