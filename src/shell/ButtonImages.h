#pragma once
// ImageList1: the 32 x 32 pictures of the record dialogs' navigation buttons, by the image
// index each button names (see TLookupForm's button table). They are drawn once, on first
// use, so no picture files travel with the program; an index without a picture of its own
// is an empty pixmap. UI thread only, after the application object exists.
#include <QList>
#include <QPixmap>

inline constexpr int kButtonImageCount = 51;
inline constexpr int kButtonImageSize = 32;

const QList<QPixmap>& ImageList1();
