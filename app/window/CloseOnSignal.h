// Ends the program the way the user does when the system asks it to (SIGTERM at shutdown or
// from `kill`, SIGHUP when its terminal goes, SIGINT from Ctrl+C): the window is closed, so that
// its placement is saved, a drop in progress stops and writes what it took in, and a rename in
// progress finishes before the program ends. A box or dialog open at that moment is closed
// first, as Cancel would close it.
#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

class CloseOnSignal : public QObject
{
    Q_OBJECT

public:
    // Catches the signals for as long as the object lives; one object at a time.
    explicit CloseOnSignal(QWidget *window);
    ~CloseOnSignal() override;

private:
    void received();
    void closeWindow();

    QWidget *m_window;
    QSocketNotifier *m_notifier = nullptr;
};
