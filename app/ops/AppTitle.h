// The application title and the text rule of the error box.
#pragma once

#include <QString>

namespace AppTitle {

// The program file's name up to its first ".", every character after the first in lower
// case: "Tamberlink.exe" gives "Tamberlink", "MYLIST.EXE" gives "Mylist".
QString fromProgramFile(const QString &fileName);

// The error box shows the message with "." added, unless it already ends in "." or in a
// character that sorts below it (a blank, "!", ",", ...). An empty message stays empty.
QString errorBoxText(const QString &message);

} // namespace AppTitle
