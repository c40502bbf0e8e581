// What a drag out of the grid hands to other programs: the paths of the selected rows, checked
// to exist, as one file URL each; and the drop source's rules for going on, dropping or
// cancelling while the drag runs.
#pragma once

#include "platform/AppError.h"

#include <QList>
#include <QPoint>
#include <QStringList>

#include <memory>
#include <utility>

class QMimeData;
struct ListRow;

namespace DragOut {

// How far the pointer must move from the press point, along either axis, to start a drag:
// 4 pixels right and 4 down start nothing, 5 in any one direction do.
constexpr int StartDistance = 5;
bool startsDrag(QPoint pressedAt, QPoint pointer);

// The FileName of every row, in the order given. A row that has no FileName cannot become a
// path: throws AppError("Could not convert variant of type (Null) into type (OleStr)").
QStringList pathsOf(const QList<ListRow *> &rows);

// A path that cannot be dragged: the message is the system's text for the failure, and path()
// the path as it was given, so that the user can be told which one it was.
class PathError : public AppError
{
public:
    PathError(QString message, QString path)
        : AppError(std::move(message))
        , m_path(std::move(path))
    { }
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// MakeShellDataObject: the data for a drag of the paths, or none for an empty list. A relative
// path is taken below baseFolder (the current folder when it is empty). Every path is first
// checked with lstat, in list order; the first that cannot be read raises a PathError with the
// system's text for the failure, and then no data is made. The data holds one file URL per
// path, in order (text/uri-list).
std::unique_ptr<QMimeData> MakeShellDataObject(const QString &baseFolder, const QStringList &paths);

// The drop source. The key state holds the mouse buttons down, as bits.
constexpr quint32 LeftButtonKey = 0x1; // MK_LBUTTON
constexpr quint32 RightButtonKey = 0x2; // MK_RBUTTON
enum class DragStep : quint32 {
    Continue = 0, // S_OK: the left button is still down
    Drop = 0x00040100, // DRAGDROP_S_DROP: the left button was released
    Cancel = 0x00040101, // DRAGDROP_S_CANCEL: Escape, or the right button
};
// In this order: Escape cancels, then the right button cancels, then a held left button goes
// on; otherwise the drop happens.
DragStep QueryContinueDrag(bool escapePressed, quint32 keyState);
// The pointer shows the standard drag cursors for every effect.
constexpr quint32 UseDefaultCursors = 0x00040102; // DRAGDROP_S_USEDEFAULTCURSORS
quint32 GiveFeedback(quint32 effect);

} // namespace DragOut
