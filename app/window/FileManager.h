// What the program asks of the desktop's file manager, behind a seam, so that tests answer it
// without opening one.
#pragma once

#include <QList>
#include <QUrl>

class FileManager
{
public:
    virtual ~FileManager() = default;

    // Shows the items selected in their folders through the file manager that answers on the
    // session bus (org.freedesktop.FileManager1.ShowItems); false when none took the call.
    virtual bool showItems(const QList<QUrl> &items) = 0;
    // Opens the folder with the desktop's default opener; false when that failed to start.
    virtual bool openFolder(const QUrl &folder) = 0;
};

// The session bus and the desktop's opener.
class DesktopFileManager : public FileManager
{
public:
    bool showItems(const QList<QUrl> &items) override;
    bool openFolder(const QUrl &folder) override;
};
