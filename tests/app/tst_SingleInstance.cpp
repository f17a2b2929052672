/*
 * Tests the per-user single-instance guard over a local socket kept in a temporary runtime folder.
 * The first claim makes the object the listening primary, with the socket file closed to group and
 * others. A later start sends its arguments as a length-prefixed QDataStream frame, which the
 * primary reassembles, emits through argumentsReceived and acknowledges. Other tests cover a
 * leftover socket file being taken over, a server that never answers being left alone, and an
 * oversized length header being dropped.
 */
#include "platform/linux/SingleInstance.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// One Pendulo per user: later starts hand their arguments to the running one.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    // A fresh, empty folder used as the runtime directory for every test; it is removed along with
    // the test object.
    QTemporaryDir m_runtime;

    // Both sides build the same path from this, and secondStartHandsOverItsArguments passes only
    // if the program forms this name inside XDG_RUNTIME_DIR.
    QString socketPath() const { return m_runtime.filePath(QStringLiteral("com.penduloapp.Pendulo.socket")); }

    // `pendulo` with its own runtime folder, so it meets the server of this test and nothing else.
    QProcessEnvironment penduloEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only the runtime folder is replaced; the rest of the caller's environment is kept so the
        // child can start normally.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        return environment;
    }

private Q_SLOTS:
    // Removes whatever a test left at the path, including the plain file of
    // leftoverSocketFileIsTakenOver, so the next first claim sees nothing there.
    void cleanup() { QFile::remove(socketPath()); }

    void firstStartListensWithUserOnlyAccess()
    {
        SingleInstance instance(socketPath());
        QCOMPARE(instance.claim({}), SingleInstance::Claim::Primary);
        QVERIFY(instance.isListening());
        // The comparison with an empty set requires all four group and other read/write bits to be
        // clear, whatever the owner bits are.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther;
        QCOMPARE(QFileInfo(socketPath()).permissions() & others, QFileDevice::Permissions());
        // A second object probing the same path sees the live listener, so the socket accepts
        // connections and does not merely exist.
        QVERIFY(SingleInstance(socketPath()).isOtherInstanceRunning());
    }

    void leftoverSocketFileIsTakenOver()
    {
        // An ordinary empty file with nothing listening on it, as a crashed run might leave; the
        // probe below reports no other instance.
        QFile leftover(socketPath());
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        QVERIFY(!SingleInstance(socketPath()).isOtherInstanceRunning());

        SingleInstance instance(socketPath());
        // The claim must replace that file with a listening socket and still end as Primary.
        QCOMPARE(instance.claim({}), SingleInstance::Claim::Primary);
        QVERIFY(instance.isListening());
    }

    // The real program, started a second time with an address, gives it to the running one and quits.
    void secondStartHandsOverItsArguments()
    {
        SingleInstance running(socketPath());
        QCOMPARE(running.claim({}), SingleInstance::Claim::Primary);
        QSignalSpy received(&running, &SingleInstance::argumentsReceived);

        QProcess second;
        second.setProcessEnvironment(penduloEnvironment());
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The '#', '&', '=' and space check that the argument list arrives unchanged, neither
        // split nor escaped.
        const QString address = QStringLiteral("penduloapp://dropbox#access_token=abc&state=x y");
        second.start(QStringLiteral(PENDULO_BIN_DIR "/pendulo"), {address});
        QVERIFY(second.waitForStarted(10000));

        // QTRY polls while running the event loop, which is what lets the primary accept and read
        // the child's connection.
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 10000);
        QCOMPARE(received[0][0].toStringList(), QStringList{address});
        // The hand-over may already have ended it while the events above were processed.
        QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
    }

    // A running program that does not take the arguments keeps its socket, and no second one starts.
    void silentRunningProgramIsNotReplaced()
    {
        QLocalServer silent; // accepts connections (the kernel queues them) but never answers
        QVERIFY(silent.listen(socketPath()));

        SingleInstance second(socketPath());
        // The claim waits this long for an acknowledgement that never comes, so a short timeout
        // keeps the test fast.
        second.setReplyTimeout(300);
        QCOMPARE(second.claim({QStringLiteral("penduloapp://dropbox#x")}),
                 SingleInstance::Claim::OtherNotAnswering);
        QVERIFY(!second.isListening());
        // The silent server keeps both its socket file and its listening state.
        QVERIFY(QFile::exists(socketPath()));
        QVERIFY(silent.isListening());
    }

    void messageInPiecesIsReassembled()
    {
        SingleInstance running(socketPath());
        QCOMPARE(running.claim({}), SingleInstance::Claim::Primary);
        QSignalSpy received(&running, &SingleInstance::argumentsReceived);

        QByteArray payload;
        // The frame is built by hand: a quint32 byte count from QDataStream (big-endian by
        // default), then the list serialized with stream version Qt_6_4, which the receiver must
        // read the same way.
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << QStringList{QStringLiteral("launchFromHelper")};
        QByteArray frame;
        QDataStream(&frame, QIODevice::WriteOnly) << quint32(payload.size());
        frame += payload;

        QLocalSocket client;
        client.connectToServer(socketPath());
        QVERIFY(client.waitForConnected(2000));
        // One flushed byte per write with a 1 ms pause, so the server gets many short reads and
        // must buffer until header and payload are complete.
        for (char byte : frame) {
            client.write(&byte, 1);
            client.flush();
            QTest::qWait(1);
        }
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received[0][0].toStringList(), QStringList{"launchFromHelper"});
        // Any bytes written back count as the acknowledgement.
        QTRY_VERIFY(client.bytesAvailable() > 0); // acknowledged
    }

    void oversizedMessageIsRefused()
    {
        SingleInstance running(socketPath());
        QCOMPARE(running.claim({}), SingleInstance::Claim::Primary);
        QSignalSpy received(&running, &SingleInstance::argumentsReceived);

        QLocalSocket client;
        client.connectToServer(socketPath());
        QVERIFY(client.waitForConnected(2000));
        QByteArray header;
        // A length of 0x7fffffff, about 2 GiB, with no payload behind it: the server must drop the
        // connection on the header alone instead of waiting for the body.
        QDataStream(&header, QIODevice::WriteOnly) << quint32(0x7fffffff);
        client.write(header);
        client.flush();
        QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(received.size(), 0);
        QVERIFY(running.isListening()); // and it still serves the next start
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
