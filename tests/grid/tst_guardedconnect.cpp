// connectGuarded: handlers of every shape get the signal's arguments they take, and whatever a
// handler throws ends in the error box without breaking the connection.
#include "ScriptedGridDialogs.h"
#include "grid/GuardedConnect.h"
#include "platform/AppError.h"

#include <QTest>

#include <stdexcept>

// Two arguments of different types let each handler below take both, only the first, or none, and
// let the tests see which ones reached it.
class Emitter : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void fired(int number, const QString &text);
};

// Every handler appends to calls, so one list shows which handlers ran, in what order, and with
// which arguments.
class Receiver : public QObject
{
    Q_OBJECT

public:
    void both(int number, const QString &text) { calls.append(QString::number(number) + text); }
    void numberOnly(int number) { calls.append(QString::number(number)); }
    void nothing() { calls.append(QStringLiteral("-")); }
    // Appends before it throws, so every emission leaves one entry whether or not it throws. 1
    // throws an AppError, 2 a standard exception, 3 a plain int, and 4 returns normally.
    void failing(int number)
    {
        calls.append(QString::number(number));
        if (number == 1)
            throw AppError(QStringLiteral("Program error"));
        if (number == 2)
            throw std::runtime_error("standard error");
        if (number == 3)
            throw 3;
    }

    // Read by the tests after the emissions; its order is the order in which the handlers ran.
    QStringList calls;
};

class TestGuardedConnect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handlersTakeTheArgumentsTheyWant();
    void errorsEndInTheErrorBoxAndTheConnectionStays();
    void contextGoneDisconnects();
};

void TestGuardedConnect::handlersTakeTheArgumentsTheyWant()
{
    ScriptedGridDialogs dialogs;
    Emitter emitter;
    Receiver receiver;
    QStringList lambdaCalls;
    // The five connections run in the order they are made, and the expected lists below depend on
    // that order.
    connectGuarded(&emitter, &Emitter::fired, &receiver, &dialogs, &Receiver::both);
    connectGuarded(&emitter, &Emitter::fired, &receiver, &dialogs, &Receiver::numberOnly);
    connectGuarded(&emitter, &Emitter::fired, &receiver, &dialogs, &Receiver::nothing);
    connectGuarded(&emitter, &Emitter::fired, &receiver, &dialogs,
                   [&](int number, const QString &text) {
                       lambdaCalls.append(text + QString::number(number));
                   });
    connectGuarded(&emitter, &Emitter::fired, &receiver, &dialogs,
                   [&] { lambdaCalls.append(QStringLiteral("!")); });

    Q_EMIT emitter.fired(7, QStringLiteral("x"));
    QCOMPARE(receiver.calls,
             (QStringList {QStringLiteral("7x"), QStringLiteral("7"), QStringLiteral("-")}));
    QCOMPARE(lambdaCalls, (QStringList {QStringLiteral("x7"), QStringLiteral("!")}));
    // No handler threw, so no error may be shown.
    QVERIFY(dialogs.shown.isEmpty());
}

void TestGuardedConnect::errorsEndInTheErrorBoxAndTheConnectionStays()
{
    ScriptedGridDialogs dialogs;
    Emitter emitter;
    Receiver receiver;
    connectGuarded(&emitter, &Emitter::fired, &receiver, &dialogs, &Receiver::failing);

    // If the first throw broke the connection, the later emissions would not reach failing and
    // calls would hold fewer than four entries.
    for (int number : {1, 2, 3, 4})
        Q_EMIT emitter.fired(number, QString());
    QCOMPARE(receiver.calls.size(), 4);
    // Three messages for four calls: 4 returns normally. The int thrown for 3 carries no message
    // and shows as the generic text.
    QCOMPARE(dialogs.errors(),
             (QStringList {QStringLiteral("Program error"), QStringLiteral("standard error"),
                           QStringLiteral("Unknown error")}));
}

void TestGuardedConnect::contextGoneDisconnects()
{
    ScriptedGridDialogs dialogs;
    Emitter emitter;
    auto *receiver = new Receiver;
    connectGuarded(&emitter, &Emitter::fired, receiver, &dialogs, &Receiver::nothing);
    // The receiver is the connection's context, and deleting it must end the connection before the
    // next emission.
    delete receiver;
    Q_EMIT emitter.fired(1, QString()); // would call into a deleted receiver
    // Nothing ran, so no error was shown either.
    QVERIFY(dialogs.shown.isEmpty());
}

QTEST_MAIN(TestGuardedConnect)
#include "tst_guardedconnect.moc"
