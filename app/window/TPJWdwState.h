// PJWdwState1: keeps the main window's placement in the settings file, section WinPos.
// Restores it once, when the window is first shown, and saves it whenever the window goes.
//
// The rectangle is the window's normal (restored) client rectangle in screen coordinates, for
// saving and restoring alike, so that a window closed and started again comes back where it
// was, also after a maximize, with a window manager's frame around it or without one.
//
// What is read is kept within reach: the size between MinimumSize (or the window's own minimum)
// and what the screens together show (or the window's own size where that is more), and a rectangle
// whose title bar would be off every screen moved, as little as it takes, into the work area of its
// screen.
#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

class TPJWdwState : public QObject
{
    Q_OBJECT

public:
    // State values of the settings file.
    enum State { Normal = 0, Minimized = 1, Maximized = 2 };
    static constexpr int MinimizeDelayMs = 100;
    // The smallest client size restored: the button row's first two buttons (Clear, Export)
    // and a few rows below them. A smaller size (zero or below makes a window that never maps)
    // comes only from a file edited by hand or damaged.
    static constexpr QSize MinimumSize {200, 120};
    // How much of the title bar must be on a screen, across and down, for it to be grabbed.
    static constexpr int TitleBarGrip = 40;

    // Where a stored client rectangle is put. frameTopLeft is set when the rectangle was moved:
    // the frame's top-left corner goes there (the frame's size is not known before the window
    // is first on the screen), else the client rectangle is applied as it is.
    struct Placement
    {
        QRect client;
        bool moved = false;
        QPoint frameTopLeft;
    };
    // The rule, without a window: screens are the work areas (available geometries), the first
    // the primary one; ownSize the window's size as the program laid it out, which is never cut
    // down (a small or highly scaled screen may be smaller than it); frame the window's frame
    // margins as far as known.
    static Placement placed(qint64 left, qint64 top, qint64 width, qint64 height,
                            const QList<QRect> &screens, QSize minimum, QSize ownSize,
                            QMargins frame);

    TPJWdwState(QWidget *window, QString iniFileName);

    static QString section() { return QStringLiteral("WinPos"); }

    // Restore (done by the component at the window's first showing).
    void restore();
    // Save: writes Left, Top, Width, Height and State; throws AppError("Unable to write to
    // ...") when the settings file refuses.
    void save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyState(int state);

    QWidget *m_window;
    QString m_iniFileName;
    bool m_restored = false;
};
