#include "window/TPJWdwState.h"

#include "ops/TIniFile.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

qint64 clamped(qint64 value, qint64 low, qint64 high)
{
    return std::max(low, std::min(value, std::max(low, high)));
}

// The length two spans [a, a + aLength) and [b, b + bLength) share.
qint64 overlap(qint64 a, qint64 aLength, qint64 b, qint64 bLength)
{
    return std::max<qint64>(0, std::min(a + aLength, b + bLength) - std::max(a, b));
}

int toInt(qint64 value)
{
    return int(clamped(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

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
    const auto read = [&ini](const QString &key) {
        qint32 value = 0;
        return TIniFile::parseInteger(ini.ReadString(section(), key, QString()), &value)
                ? std::optional<qint32>(value)
                : std::nullopt;
    };
    const std::optional<qint32> left = read(QStringLiteral("Left"));
    const std::optional<qint32> top = read(QStringLiteral("Top"));
    const std::optional<qint32> width = read(QStringLiteral("Width"));
    const std::optional<qint32> height = read(QStringLiteral("Height"));
    const int state = read(QStringLiteral("State")).value_or(Normal);

    QList<QRect> screens;
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        screens.append(primary->availableGeometry());
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen != primary)
            screens.append(screen->availableGeometry());
    }
    const QRect current = m_window->geometry();
    const QRect frame = m_window->frameGeometry();
    const QMargins frameMargins(current.left() - frame.left(), current.top() - frame.top(),
                                frame.right() - current.right(), frame.bottom() - current.bottom());
    const QSize minimum = MinimumSize.expandedTo(m_window->minimumSize());

    // A missing key takes the window's own value. A window not placed yet has no position of its
    // own before it is on the screen (its geometry says 0, 0): the system places it, centred in
    // the work area, so with neither Left nor Top that is left to the system, and a missing one
    // of the two is the centred one.
    const bool positioned = m_window->testAttribute(Qt::WA_Moved);
    const qint64 clientWidth = width.value_or(current.width());
    const qint64 clientHeight = height.value_or(current.height());
    if (!positioned && !left && !top) {
        m_window->resize(placed(current.x(), current.y(), clientWidth, clientHeight, screens,
                                minimum, current.size(), frameMargins)
                                 .client.size());
    } else {
        const auto centred = [&](qint64 start, qint64 length, qint64 size) {
            return positioned || screens.isEmpty()
                    ? std::nullopt
                    : std::optional<qint64>(start + (length - size) / 2);
        };
        const QRect area = screens.isEmpty() ? QRect() : screens.front();
        const qint64 x = left
                ? *left
                : centred(area.left(), area.width(), clientWidth).value_or(current.x());
        const qint64 y =
                top ? *top : centred(area.top(), area.height(), clientHeight).value_or(current.y());
        const Placement placement = placed(x, y, clientWidth, clientHeight, screens, minimum,
                                           current.size(), frameMargins);
        if (placement.moved) {
            // move() places a window's frame, so its title bar is where it is put also while the
            // window manager has not told the frame's size yet.
            m_window->resize(placement.client.size());
            m_window->move(placement.frameTopLeft);
        } else {
            m_window->setGeometry(placement.client);
        }
    }

    // The state once the window is on the screen, after what is pending.
    QMetaObject::invokeMethod(
            this, [this, state] { applyState(state); }, Qt::QueuedConnection);
}

TPJWdwState::Placement TPJWdwState::placed(qint64 left, qint64 top, qint64 width, qint64 height,
                                           const QList<QRect> &screens, QSize minimum,
                                           QSize ownSize, QMargins frame)
{
    // At most what the screens show together, as far as a window can be dragged across them, or
    // the size the program gives the window itself.
    QRect all;
    for (const QRect &screen : screens)
        all = all.united(screen);
    const qint64 maximumWidth =
            screens.isEmpty() ? QWIDGETSIZE_MAX : std::max(all.width(), ownSize.width());
    const qint64 maximumHeight =
            screens.isEmpty() ? QWIDGETSIZE_MAX : std::max(all.height(), ownSize.height());
    const qint64 clientWidth = clamped(width, minimum.width(), maximumWidth);
    const qint64 clientHeight = clamped(height, minimum.height(), maximumHeight);

    const qint64 frameLeft = left - frame.left();
    const qint64 frameTop = top - frame.top();
    const qint64 frameWidth = clientWidth + frame.left() + frame.right();
    const qint64 frameHeight = clientHeight + frame.top() + frame.bottom();
    // The title bar runs along the client area's top edge, above it: it is on a screen when that
    // edge is, over TitleBarGrip pixels across and with as much of the window below it. (The
    // bar's height is not known before a window manager frames the window, so a top edge at the
    // very top of the work area counts as on the screen, as the system's own first placement
    // may put it there.)
    const qint64 gripAcross = std::min<qint64>(TitleBarGrip, clientWidth);
    const qint64 gripDown = std::min<qint64>(TitleBarGrip, clientHeight);
    const auto titleBarOn = [&](const QRect &screen) {
        return top >= screen.top() && top + gripDown <= qint64(screen.top()) + screen.height()
                && overlap(left, clientWidth, screen.left(), screen.width()) >= gripAcross;
    };
    Placement placement;
    if (screens.isEmpty() || std::any_of(screens.begin(), screens.end(), titleBarOn)) {
        placement.client = QRect(toInt(left), toInt(top), toInt(clientWidth), toInt(clientHeight));
        return placement;
    }

    // Into the work area of the screen that holds most of the window, the primary one where
    // none holds any of it, moved no further than it takes.
    QRect target = screens.front();
    qint64 largest = 0;
    for (const QRect &screen : screens) {
        const qint64 area = overlap(frameLeft, frameWidth, screen.left(), screen.width())
                * overlap(frameTop, frameHeight, screen.top(), screen.height());
        if (area > largest) {
            largest = area;
            target = screen;
        }
    }
    const qint64 movedLeft =
            clamped(frameLeft, target.left(), qint64(target.left()) + target.width() - frameWidth);
    const qint64 movedTop =
            clamped(frameTop, target.top(), qint64(target.top()) + target.height() - frameHeight);
    placement.moved = true;
    placement.frameTopLeft = QPoint(toInt(movedLeft), toInt(movedTop));
    placement.client = QRect(toInt(movedLeft + frame.left()), toInt(movedTop + frame.top()),
                             toInt(clientWidth), toInt(clientHeight));
    return placement;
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
