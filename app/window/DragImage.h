// What a drag-out shows under the pointer: how many entries it carries and the name of the
// first, on a small card drawn for the screen's scale.
#pragma once

#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QFontMetrics;

namespace DragImage {

// The widest the name line may be, in device-independent pixels; a longer name is elided in
// the middle, so that its start and its extension stay.
constexpr int MaxTextWidth = 240;

// "1 entry" or "<n> entries".
QString countText(int count);
// The name of the path as it is shown: its last piece ("/" for the root), every byte that is
// not UTF-8 shown as U+FFFD.
QString shownName(const QString &path);
// The two lines of the card: the count and the name, elided to MaxTextWidth.
QStringList lines(int count, const QString &firstPath, const QFontMetrics &metrics);

// The card, at devicePixelRatio physical pixels per logical pixel.
QPixmap make(int count, const QString &firstPath, const QFont &font, const QPalette &palette,
             qreal devicePixelRatio);

} // namespace DragImage
