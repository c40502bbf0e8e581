#include "window/TPJWdwState.h"

#include "ops/TIniFile.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

TPJWdwState::TPJWdwState(QWidget *window, QString iniFileName)
    : QObject(window)
    , m_window(window)
    , m_iniFileName(std::move(iniFileName))
{
    setObjectName(QStringLiteral("PJWdwState1"));
    window->installEventFilter(this);
}

bool TPJWdwState::eventFilter(QObject *watched, QEvent *event)
{
    // The show event comes before the window is on the screen, so the placement is in place
    // when it appears.
    if (watched == m_window && event->type() == QEvent::Show && !m_restored)
        restore();
    return QObject::eventFilter(watched, event);
}

void TPJWdwState::restore()
{
    m_restored = true;
    const TIniFile ini(m_iniFileName);
    const QRect current = m_window->geometry();
    const int left = ini.ReadInteger(section(), QStringLiteral("Left"), current.x());
    const int top = ini.ReadInteger(section(), QStringLiteral("Top"), current.y());
    const int width = ini.ReadInteger(section(), QStringLiteral("Width"), current.width());
    const int height = ini.ReadInteger(section(), QStringLiteral("Height"), current.height());
    const int state = ini.ReadInteger(section(), QStringLiteral("State"), Normal);

    QRect rect(left, top, width, height);
    // Applied as read; only a rectangle wholly off every screen is brought into view.
    const QList<QScreen *> screens = QGuiApplication::screens();
    const bool visible =
            std::any_of(screens.begin(), screens.end(), [&rect](const QScreen *screen) {
                return screen->availableGeometry().intersects(rect);
            });
    if (!visible && QGuiApplication::primaryScreen())
        rect.moveTopLeft(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
    m_window->setGeometry(rect);

    // The state once the window is on the screen, after what is pending.
    QMetaObject::invokeMethod(
            this, [this, state] { applyState(state); }, Qt::QueuedConnection);
}

void TPJWdwState::applyState(int state)
{
    switch (state & 0xFF) {
    case Normal:
        m_window->setWindowState(m_window->windowState()
                                 & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        break;
    case Minimized: {
        // Input is taken while the window waits to go.
        QEventLoop wait;
        QTimer::singleShot(MinimizeDelayMs, &wait, &QEventLoop::quit);
        wait.exec();
        m_window->showMinimized();
        break;
    }
    case Maximized:
        m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized)
                                 | Qt::WindowMaximized);
        break;
    default:
        break;
    }
}

void TPJWdwState::save()
{
    // The normal rectangle, also while the window is minimized or maximized.
    const QRect rect = m_window->normalGeometry().isValid() ? m_window->normalGeometry()
                                                            : m_window->geometry();
    const int state = m_window->isMinimized() ? Minimized
            : m_window->isMaximized()         ? Maximized
                                              : Normal;
    TIniFile ini(m_iniFileName);
    ini.WriteInteger(section(), QStringLiteral("Left"), rect.x());
    ini.WriteInteger(section(), QStringLiteral("Top"), rect.y());
    ini.WriteInteger(section(), QStringLiteral("Width"), rect.width());
    ini.WriteInteger(section(), QStringLiteral("Height"), rect.height());
    ini.WriteInteger(section(), QStringLiteral("State"), state);
    ini.UpdateFile();
}
