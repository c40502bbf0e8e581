// The main window with its drag loop replaced: every drag-out's URLs are recorded, and the drag
// "ends" at once as a copy.
#pragma once

#include "window/uMain.h"

#include <QList>
#include <QMimeData>
#include <QUrl>

#include <memory>

class RecordingForm : public TForm1
{
public:
    using TForm1::TForm1;
    QList<QList<QUrl>> drags;

protected:
    Qt::DropAction execDrag(std::unique_ptr<QMimeData> data) override
    {
        drags.append(data->urls());
        return Qt::CopyAction;
    }
};
