#include "window/CloseOnSignal.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may only write to a descriptor; the event loop reads the other end.
int wakeFds[2] = {-1, -1};
constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFds[0], &byte, 1);
}

} // namespace

CloseOnSignal::CloseOnSignal(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wakeFds) != 0)
        return;
    m_notifier = new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CloseOnSignal::received);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : Signals)
        ::sigaction(signal, &action, nullptr);
}

CloseOnSignal::~CloseOnSignal()
{
    if (!m_notifier)
        return;
    for (const int signal : Signals)
        std::signal(signal, SIG_DFL);
    delete m_notifier;
    ::close(wakeFds[0]);
    ::close(wakeFds[1]);
    wakeFds[0] = wakeFds[1] = -1;
}

void CloseOnSignal::received()
{
    char byte = 0;
    [[maybe_unused]] const ssize_t got = ::read(wakeFds[1], &byte, 1);
    closeWindow();
}

void CloseOnSignal::closeWindow()
{
    // A box or dialog in the way (the settings file refused at close, say) waits for the user,
    // and the window cannot close under it: it is closed as Cancel or Escape would close it,
    // and the window once the box has returned.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->close();
        QMetaObject::invokeMethod(this, &CloseOnSignal::closeWindow, Qt::QueuedConnection);
        return;
    }
    m_window->close();
}
