// The status bar as a screen reader sees it: a status bar whose panels are static texts, each
// named by the words it shows and readable through the text interface.
#pragma once

class QString;
class TStatusBar;

namespace StatusBarAccessible {

// Makes TStatusBar widgets answer so; done once, by the first status bar.
void install();

// Tells screen readers that the panel now shows `text` where it showed `before`, and, with
// detailsChanged, that its details changed too.
void announce(TStatusBar *bar, int panel, const QString &before, const QString &text,
              bool detailsChanged);

} // namespace StatusBarAccessible
