// PJWdwState1: keeps the main window's placement in the settings file, section WinPos.
// Restores it once, when the window is first shown, and saves it whenever the window goes.
//
// The rectangle is the window's normal (restored) client rectangle in screen coordinates, for
// saving and restoring alike, so that a window closed and started again comes back where it
// was, also after a maximize, with a window manager's frame around it or without one.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

class TPJWdwState : public QObject
{
    Q_OBJECT

public:
    // State values of the settings file.
    enum State { Normal = 0, Minimized = 1, Maximized = 2 };
    static constexpr int MinimizeDelayMs = 100;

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
