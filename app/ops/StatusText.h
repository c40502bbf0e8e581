// The texts of the status bar.
#pragma once

#include <QString>

namespace StatusText {

// "Total In View: " inView "   Selected: " selected "   " message.
QString totals(int inView, int selected, const QString &message);

// The message of a drop: "Total Added: " and the entries it has added so far.
QString totalAdded(int added);
// The message of a drop the user stopped: "Total Added: " added " (stopped)".
QString totalAddedStopped(int added);

// "v" and the program's four version numbers, or "v" alone when there are none.
QString versionText(int major, int minor, int patch, int tweak);
QString versionText();

} // namespace StatusText
