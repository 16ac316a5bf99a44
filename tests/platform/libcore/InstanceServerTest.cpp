/*
 * Exercises handing a text from a second start of a program to the instance already running, over
 * a local socket named after the program. A sender writes a four-byte big-endian length and then
 * the UTF-8 text; the server passes it to its receiver, or keeps it pending until a window is
 * loaded. Delivery needs the event loop, so the tests send first and then run events with
 * processUntil. The current server, the application name and the working folder are process-wide,
 * so a test that changes them has to put them back.
 */
#include "AppTestSupport.h"
#include "Application.h"
#include "InstanceServer.h"
#include "MainWindow.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A program name of its own per test and process, so that parallel runs
// never share a socket.
QString uniqueProgram(const char* test)
{
    return QStringLiteral("VelmoraTest-%1-%2").arg(QString::fromLatin1(test)).arg(QCoreApplication::applicationPid());
}

// Records the paths it is asked to open, so a test can tell a delivered text from one that is
// still pending.
class OpeningWindow : public MainWindow
{
public:
    void openFile(const QString& path) override { opened << path; }
    QStringList opened;
};

// Starts the hand-over probe as a second start of program with arguments.
int runProbe(const QString& program, const QStringList& arguments, bool* finished = nullptr)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The probe learns the program name from its environment, which leaves its argument list free
    // for the text to hand over.
    env.insert(QStringLiteral("VELMORA_PROBE_PROGRAM"), program);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(env);
    probe.start(siblingProgram(QStringLiteral("handover_probe")), arguments);
    // waitForFinished is tried only after a successful start; both have limits, so a hanging probe
    // fails the test instead of blocking it.
    const bool done = probe.waitForStarted(5000) && probe.waitForFinished(10000);
    if (finished)
        *finished = done;
    // -1 covers a probe that did not start, did not end in time or crashed, so it cannot be
    // mistaken for the exit codes 0 and 3 the tests expect.
    return done && probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
}

// Leaves a socket file behind that nobody listens on, as a crash does.
bool makeStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The path must be shorter than sun_path, not just as long, so that a terminating zero is left
    // after the copy below; addr was zeroed for that.
    if (size_t(name.size()) >= sizeof(addr.sun_path)) {
        ::close(fd);
        return false;
    }
    memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    // bind() creates the socket file, and closing the descriptor does not remove it. As listen()
    // is never called, connecting to it is refused.
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return ok && QFileInfo::exists(path);
}

} // namespace

TEST(InstanceServer, HandsTextToTheListeningInstanceInThisProcess)
{
    const QString program = uniqueProgram("inproc");
    // Checked before any server exists, so the true results further down are due to listen().
    EXPECT_FALSE(InstanceServer::isRunning(program));
    EXPECT_FALSE(InstanceServer::send(program, QStringLiteral("nobody")));

    InstanceServer server(program);
    ASSERT_TRUE(server.listen());
    EXPECT_TRUE(InstanceServer::isRunning(program));
    InstanceServer second(program);
    EXPECT_FALSE(second.listen()) << "a second instance must not take the name over";

    QStringList got;
    // The receiver object is the list itself; the texts arrive later, from the event loop, so got
    // must still exist then.
    server.setReceiver(&got, [&](const QString& t) { got << t; });
    // Blanks, quotes, & and $ would be changed by a shell; the text must arrive unaltered.
    const QString text = QStringLiteral("/home/user/My Voices/Pad \"warm\" & $HOME.voi");
    ASSERT_TRUE(InstanceServer::send(program, text));
    // An empty text is a frame with length 0 and still counts as a message, as when a program is
    // started without arguments.
    ASSERT_TRUE(InstanceServer::send(program, QString()));
    ASSERT_TRUE(processUntil([&] { return got.size() >= 2; }));
    EXPECT_EQ(got, (QStringList{text, QString()})) << "the empty text is handed over too";
}

TEST(InstanceServer, SocketIsRestrictedToTheUser)
{
    InstanceServer server(uniqueProgram("access"));
    ASSERT_TRUE(server.listen());
    const QFileInfo socket(server.fullServerName());
    ASSERT_TRUE(socket.exists());
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Masks out the owner's bits, so the check fails if group or others have even one right. The
    // folder is checked the same way below.
    EXPECT_EQ(socket.permissions() & others, QFileDevice::Permissions());
    const QFileInfo folder(socket.absolutePath());
    EXPECT_EQ(folder.permissions() & others, QFileDevice::Permissions()) << qPrintable(folder.absoluteFilePath());
}

TEST(InstanceServer, RecoversFromAStaleSocket)
{
    const QString program = uniqueProgram("stale");
    const QString path = InstanceServer::serverName(program);
    ASSERT_TRUE(makeStaleSocket(path));
    EXPECT_FALSE(InstanceServer::isRunning(program)) << "nobody listens on a stale socket";

    InstanceServer server(program);
    // Listening must succeed although the file already exists, so the leftover has to be cleared.
    // In the first test a name with a live listener is refused.
    ASSERT_TRUE(server.listen());
    QStringList got;
    server.setReceiver(&got, [&](const QString& t) { got << t; });
    ASSERT_TRUE(InstanceServer::send(program, QStringLiteral("after the crash")));
    ASSERT_TRUE(processUntil([&] { return !got.isEmpty(); }));
    EXPECT_EQ(got.value(0), QStringLiteral("after the crash"));
}

TEST(InstanceServer, RefusesAnOversizedFrameAndKeepsServing)
{
    const QString program = uniqueProgram("oversize");
    InstanceServer server(program);
    ASSERT_TRUE(server.listen());
    QStringList got;
    server.setReceiver(&got, [&](const QString& t) { got << t; });

    QLocalSocket rogue;
    rogue.connectToServer(server.fullServerName());
    ASSERT_TRUE(rogue.waitForConnected(1000));
    // The header announces 0x7fffffff = 2147483647 bytes, but 16 follow. A server that waited for
    // the rest would keep the connection open, and the state check below would time out.
    rogue.write(QByteArray::fromHex("7fffffff") + QByteArray(16, 'x'));
    rogue.waitForBytesWritten(1000);
    ASSERT_TRUE(processUntil([&] { return rogue.state() == QLocalSocket::UnconnectedState; }, 3000))
        << "the server drops a client that announces a huge text";

    // A proper client afterwards shows that dropping the bad one did not stop the server, and got
    // holds nothing from the refused frame.
    ASSERT_TRUE(InstanceServer::send(program, QStringLiteral("fine")));
    ASSERT_TRUE(processUntil([&] { return !got.isEmpty(); }));
    EXPECT_EQ(got, QStringList{QStringLiteral("fine")});
}

TEST(InstanceServer, TextsWaitForTheWindowAndReachOnInstanceData)
{
    const QString program = uniqueProgram("window");
    auto* server = new InstanceServer(program);
    ASSERT_TRUE(server->listen());
    // Makes this server the one the window looks to for its texts. It is created with new because
    // the test deletes it by hand and then checks that current() is cleared.
    InstanceServer::setCurrent(server);

    // Handed over before the window is loaded: kept until it is.
    ASSERT_TRUE(InstanceServer::send(program, QStringLiteral("/tmp/early.voi")));
    // No receiver is set and no window exists, so the text can only show up in pending().
    ASSERT_TRUE(processUntil([&] { return !server->pending().isEmpty(); }));
    {
        OpeningWindow window;
        window.show();
        ASSERT_TRUE(processUntil([&] { return window.isLoaded(); }));
        EXPECT_EQ(window.opened, QStringList{QStringLiteral("/tmp/early.voi")});

        ASSERT_TRUE(InstanceServer::send(program, QStringLiteral("/tmp/late.voi")));
        ASSERT_TRUE(InstanceServer::send(program, QString()));
        ASSERT_TRUE(processUntil([&] { return window.opened.size() >= 2; }));
        // The wait above can end on late.voi alone, as the empty text adds no entry. One more
        // round of events gives a wrongly opened empty text the chance to appear before the
        // comparison.
        QCoreApplication::processEvents();
        EXPECT_EQ(window.opened, (QStringList{QStringLiteral("/tmp/early.voi"), QStringLiteral("/tmp/late.voi")}))
            << "an empty text opens nothing";
    }
    // The window is gone: texts wait again instead of reaching it.
    ASSERT_TRUE(InstanceServer::send(program, QStringLiteral("/tmp/orphan.voi")));
    ASSERT_TRUE(processUntil([&] { return !server->pending().isEmpty(); }));
    delete server;
    EXPECT_EQ(InstanceServer::current(), nullptr);
}

// Opening a handed-over file lets events run (a question, a request to the
// instrument waiting for its reply), as the editors do; whileOpening is what
// happens meanwhile.
class BusyOpeningWindow : public MainWindow
{
public:
    void openFile(const QString& path) override
    {
        // depth is above 0 while a file is being opened, and deepest keeps its peak; 2 would mean
        // that a hand-over was opened inside another.
        ++depth;
        deepest = qMax(deepest, depth);
        opened << path;
        if (whileOpening)
            whileOpening(path);
        // The condition is never true, so events run until the time-out. This is the time in which
        // further hand-overs can arrive.
        processUntil([] { return false; }, 100);
        --depth;
    }
    std::function<void(const QString&)> whileOpening;
    QStringList opened;
    int depth = 0;
    int deepest = 0;
};

// A second start as another process makes it: it connects first, then
// writes its text and goes, so the text arrives on a socket the server
// already holds.
void handOverLate(const QString& program, const QString& text)
{
    QLocalSocket socket;
    socket.connectToServer(InstanceServer::serverName(program));
    ASSERT_TRUE(socket.waitForConnected(1000));
    // Gives the server time to accept the connection while no data is there yet; otherwise
    // connection and text could arrive together.
    processUntil([] { return false; }, 20);
    QByteArray frame(4, '\0');
    // The length counts UTF-8 bytes, not characters of the QString; the two differ as soon as a
    // path holds a non-ASCII letter.
    qToBigEndian<quint32>(quint32(text.toUtf8().size()), frame.data());
    socket.write(frame + text.toUtf8());
    ASSERT_TRUE(socket.waitForBytesWritten(1000));
    socket.disconnectFromServer();
}

TEST(InstanceServer, TakesHandOversInARowWhileOpeningLetsEventsRun)
{
    const QString program = uniqueProgram("busy");
    auto* server = new InstanceServer(program);
    ASSERT_TRUE(server->listen());
    InstanceServer::setCurrent(server);
    {
        BusyOpeningWindow window;
        window.show();
        ASSERT_TRUE(processUntil([&] { return window.isLoaded(); }));
        const QStringList files{QStringLiteral("/tmp/one.voi"), QStringLiteral("/tmp/two.voi"), QStringLiteral("/tmp/three.voi"),
            QStringLiteral("/tmp/four.voi"), QStringLiteral("/tmp/five.voi")};
        // Three one after the other, each once the one before is open; the
        // third brings two more while the window is still busy with it.
        window.whileOpening = [&](const QString& path) {
            // Runs from within openFile() for the third file, at depth 1, so files four and five
            // arrive while that call has not returned.
            if (path == files[2]) {
                handOverLate(program, files[3]);
                handOverLate(program, files[4]);
            }
        };
        for (int i = 0; i < 3; ++i) {
            handOverLate(program, files[i]);
            // The path is recorded at the start of openFile(), so finding it in the list is not
            // enough; depth 0 shows that the call has returned.
            ASSERT_TRUE(processUntil([&] { return window.opened.contains(files[i]) && window.depth == 0; }, 3000)) << qPrintable(files[i]);
        }
        ASSERT_TRUE(processUntil([&] { return window.opened.size() >= 5 && window.depth == 0; }, 3000));
        EXPECT_EQ(window.opened, files) << "every hand-over is opened, in the order they came";
        EXPECT_EQ(window.deepest, 1) << "a hand-over that comes while the window is busy waits until it is done";
    }
    // Deleted after the block, so the window is gone before the server it takes texts from.
    delete server;
}

TEST(InstanceServer, PassToInstanceMakesARelativePathAbsolute)
{
    const QString saved = QCoreApplication::applicationName();
    const QString program = uniqueProgram("relative");
    // PassToInstance takes no program name; it has to reach the server above through the
    // application name.
    QCoreApplication::setApplicationName(program);
    InstanceServer server(program);
    ASSERT_TRUE(server.listen());
    QStringList got;
    server.setReceiver(&got, [&](const QString& t) { got << t; });

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("bank.all")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An empty file will do: its existence is what decides whether the path is made absolute.
    file.close();
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const bool sent = MainWindow::PassToInstance(QStringLiteral("bank.all"));
    const bool sentMissing = MainWindow::PassToInstance(QStringLiteral("missing.all"));
    // Folder and name are restored before the results are asserted, so a failed send cannot leave
    // them changed for later tests.
    QDir::setCurrent(cwd);
    QCoreApplication::setApplicationName(saved);
    ASSERT_TRUE(sent && sentMissing);
    ASSERT_TRUE(processUntil([&] { return got.size() >= 2; }));
    EXPECT_EQ(got[0], QFileInfo(file).absoluteFilePath());
    EXPECT_EQ(got[1], QStringLiteral("missing.all")) << "a text that names no file is handed over as it is";
}

TEST(InstanceServer, ASecondStartHandsItsArgumentOverAndExitsZero)
{
    const QString saved = QCoreApplication::applicationName();
    const QString program = uniqueProgram("probe");

    // Nobody runs: the probe is the first instance.
    bool finished = false;
    // Exit code 3 is the probe's report that it found no running instance; 0 below means it handed
    // its text over.
    EXPECT_EQ(runProbe(program, {QStringLiteral("first")}, &finished), 3);
    ASSERT_TRUE(finished);

    // This process becomes the running instance through the real check.
    QCoreApplication::setApplicationName(program);
    // The call does more than answer: when nobody is running it makes this process the instance,
    // and current() returns the server from then on.
    EXPECT_FALSE(IsApplicationRunning());
    InstanceServer* server = InstanceServer::current();
    ASSERT_NE(server, nullptr);
    EXPECT_FALSE(IsApplicationRunning()) << "this process is the instance, not another one";
    QStringList got;
    server->setReceiver(&got, [&](const QString& t) { got << t; });

    // The blanks and the semicolon arrive intact because QProcess passes the arguments as a list,
    // without a shell.
    const QString path = QStringLiteral("/tmp/hand off/pe Voice;rm -rf x.syx");
    EXPECT_EQ(runProbe(program, {path}), 0);
    EXPECT_EQ(runProbe(program, {}), 0);
    // While runProbe blocks, this process runs no event loop, so both probes finish first and
    // their texts are received here.
    ASSERT_TRUE(processUntil([&] { return got.size() >= 2; }));
    EXPECT_EQ(got, (QStringList{path, QString()}));

    delete server;
    QCoreApplication::setApplicationName(saved);
}
