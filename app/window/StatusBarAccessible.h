// The status bar as a screen reader sees it: a status bar whose panels are static texts, each
// with the words it shows.
#pragma once

namespace StatusBarAccessible {

// Makes TStatusBar widgets answer so; done once, by the first status bar.
void install();

} // namespace StatusBarAccessible
