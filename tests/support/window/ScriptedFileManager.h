// The file manager seam answered from a script: records what the window asked to show or open,
// and never starts a program.
#pragma once

#include "window/FileManager.h"

#include <QList>
#include <QUrl>

class ScriptedFileManager : public FileManager
{
public:
    // Whether a file manager answers on the session bus, and whether the opener starts.
    bool answersOnTheBus = true;
    bool openerStarts = true;
    QList<QList<QUrl>> shownItems; // every call of showItems, answered or not
    QList<QUrl> openedFolders;

    bool showItems(const QList<QUrl> &items) override
    {
        shownItems.append(items);
        return answersOnTheBus;
    }
    bool openFolder(const QUrl &folder) override
    {
        openedFolders.append(folder);
        return openerStarts;
    }
};
