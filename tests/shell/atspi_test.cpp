// The program as a screen reader or a pointer tool meets it through the desktop's accessibility
// bus: the real program against the simulator on a virtual X screen scaled by 1.5, its own
// session and accessibility buses, and the questions such a tool asks over D-Bus. RUN must be
// reported in the screen's pixels, and asking what lies at its reported centre must find RUN.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// An object on the accessibility bus: the connection that owns it and its path.
struct Ref {
    QString service;
    QDBusObjectPath path;
};

// Writes a Ref as a D-Bus structure of a string and an object path, the (so) form that AT-SPI uses
// for object references; the begin/end pair is what makes the signature a structure and not two
// loose values.
QDBusArgument &operator<<(QDBusArgument &a, const Ref &r) {
    a.beginStructure();
    a << r.service << r.path;
    a.endStructure();
    return a;
}
// Reads the fields in the same order as operator<< writes them; a different order would not match
// the (so) signature.
const QDBusArgument &operator>>(const QDBusArgument &a, Ref &r) {
    a.beginStructure();
    a >> r.service >> r.path;
    a.endStructure();
    return a;
}

// The rectangle that Component.GetExtents returns, as four ints (iiii); the zero defaults are what
// extents() gives back when a call has no reply arguments.
struct Extents {
    int x = 0, y = 0, width = 0, height = 0;
};
QDBusArgument &operator<<(QDBusArgument &a, const Extents &e) {
    a.beginStructure();
    a << e.x << e.y << e.width << e.height;
    a.endStructure();
    return a;
}
const QDBusArgument &operator>>(const QDBusArgument &a, Extents &e) {
    a.beginStructure();
    a >> e.x >> e.y >> e.width >> e.height;
    a.endStructure();
    return a;
}

} // namespace

// These declarations let QVariant and qdbus_cast carry the types, but the D-Bus marshalling itself
// is registered only by the qDBusRegisterMetaType calls at the start of the test, before any call
// is made.
Q_DECLARE_METATYPE(Ref)
Q_DECLARE_METATYPE(QList<Ref>)
Q_DECLARE_METATYPE(Extents)

namespace {

const char kAccessible[] = "org.a11y.atspi.Accessible";
const char kComponent[] = "org.a11y.atspi.Component";
// Coordinate type 0 asks for positions relative to the whole screen; GetExtents and
// GetAccessibleAtPoint both get it, so the centre that is computed from one is valid for the
// other.
constexpr unsigned kScreenCoordinates = 0;

// A program on PATH, or else in one of the folders that hold helpers off PATH.
QString tool(const QString &name, const QStringList &helperDirs = {}) {
    // PATH comes first; helperDirs are searched only when PATH finds nothing. With no helperDirs,
    // a miss returns the empty string, which SetUp treats as missing.
    const QString onPath = QStandardPaths::findExecutable(name);
    return onPath.isEmpty() && !helperDirs.isEmpty()
               ? QStandardPaths::findExecutable(name, helperDirs)
               : onPath;
}

class AtSpiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        xvfb = tool(QStringLiteral("Xvfb"));
        dbusDaemon = tool(QStringLiteral("dbus-daemon"));
        launcher = tool(QStringLiteral("at-spi-bus-launcher"),
                        {QStringLiteral("/usr/libexec"), QStringLiteral("/usr/lib/at-spi2-core")});
        if (xvfb.isEmpty() || dbusDaemon.isEmpty() || launcher.isEmpty())
            GTEST_SKIP()
                << "needs Xvfb, dbus-daemon and at-spi-bus-launcher (scripts/install-deps.sh)";
        ASSERT_TRUE(dir.isValid());
        // The order matters: start() hands each process env as it stands, so the bus and Xvfb get
        // only the system environment, while the launcher and the program also get the bus address
        // and DISPLAY, which are inserted only once both are known.
        startBus();
        startScreen();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionAddress);
        env.insert(QStringLiteral("DISPLAY"), display);
        start(launcher, {QStringLiteral("--launch-immediately")});
        startProgram();
    }
    void TearDown() override {
        // Processes are stopped in the reverse order of their start, so the program goes before
        // the launcher, the screen and the bus it uses; each one gets terminate, up to 3 s, then
        // kill.
        for (auto it = processes.rbegin(); it != processes.rend(); ++it) {
            (*it)->terminate();
            if (!(*it)->waitForFinished(3000)) (*it)->kill();
            (*it)->waitForFinished(1000);
        }
    }

    // A start that fails only records a failure: the process is still stored and returned, and the
    // wait that follows then times out or reads nothing.
    QProcess *start(const QString &program, const QStringList &args) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(program, args);
        EXPECT_TRUE(p->waitForStarted(5000)) << program.toStdString();
        processes.push_back(std::move(p));
        return processes.back().get();
    }
    // The first line a process prints, within a time limit.
    static QString firstLine(QProcess *p) {
        QElapsedTimer t;
        t.start();
        // Polls in 100 ms steps for up to 10 s; on timeout readLine returns whatever is buffered,
        // possibly nothing, and the callers assert that it is not empty.
        while (!p->canReadLine() && t.elapsed() < 10000)
            p->waitForReadyRead(100);
        return QString::fromUtf8(p->readLine()).trimmed();
    }

    void startBus() {
        env = QProcessEnvironment::systemEnvironment();
        // --print-address=1 makes the daemon write its address to its standard output, where
        // firstLine picks it up.
        QProcess *bus = start(dbusDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                           QStringLiteral("--print-address=1")});
        sessionAddress = firstLine(bus);
        ASSERT_FALSE(sessionAddress.isEmpty());
    }
    void startScreen() {
        // Xvfb picks a free display and names it.
        QProcess *x = start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                   QStringLiteral("-screen"), QStringLiteral("0"),
                                   QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                                   QStringLiteral("tcp")});
        const QString number = firstLine(x);
        ASSERT_FALSE(number.isEmpty());
        display = QLatin1Char(':') + number;
    }
    void startProgram() {
        const QString home = dir.filePath(QStringLiteral("home"));
        const QString config = dir.filePath(QStringLiteral("config"));
        const QString link = dir.filePath(QStringLiteral("ttySIM0"));
        QDir().mkpath(home);
        QDir().mkpath(config + QStringLiteral("/hx-ms-scope"));
        // The simulator creates the link at the given path; the loop waits up to 5 s for it, and
        // after that the test goes on whether or not the link exists.
        start(QStringLiteral(HX_SIM_BIN), {QStringLiteral("--link"), link});
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(link) && t.elapsed() < 5000)
            QThread::msleep(50);
        QFile ports(config + QStringLiteral("/hx-ms-scope/ports.ini"));
        ASSERT_TRUE(ports.open(QIODevice::WriteOnly));
        // The ports file points COM1 at the simulator's link, in the config folder that
        // XDG_CONFIG_HOME now names, so the program can connect to it.
        ports.write(("[Ports]\r\nCOM1 = " + link.toUtf8() + "\r\n\r\n"));
        ports.close();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // At a scale of 1.5 the screen pixels differ from the form's sizes, which the extents
        // checks rely on; the last variable forces Qt's accessibility support on.
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        start(QStringLiteral(HX_SCOPE_BIN), {});
    }

    // The accessibility bus, as the session bus names it.
    QDBusConnection accessibilityBus() {
        // Asks org.a11y.Bus on the private session bus for the address of the accessibility bus;
        // if that fails, the address is empty and the connection that is returned is not
        // connected, which the test asserts.
        QDBusConnection session =
            QDBusConnection::connectToBus(sessionAddress, QStringLiteral("session"));
        QDBusMessage ask = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        const QDBusReply<QString> address = session.call(ask, QDBus::Block, 10000);
        return QDBusConnection::connectToBus(address.value(), QStringLiteral("a11y"));
    }

    QDBusMessage call(const Ref &r, const char *iface, const char *method,
                      const QVariantList &args = {}) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            r.service, r.path.path(), QLatin1String(iface), QLatin1String(method));
        m.setArguments(args);
        // Every query blocks for at most 10 s; an error reply comes back as a message, and the
        // callers test its arguments before they use them.
        return bus.call(m, QDBus::Block, 10000);
    }
    QList<Ref> children(const Ref &r) {
        const QDBusMessage reply = call(r, kAccessible, "GetChildren");
        // An error or an empty reply counts as no children, so the search in the test simply finds
        // nothing in that round.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
        return qdbus_cast<QList<Ref>>(reply.arguments().at(0));
    }
    QString name(const Ref &r) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            r.service, r.path.path(), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        // The accessible Name is read through the standard Properties.Get call, which wraps the
        // value in a variant.
        m.setArguments({QLatin1String(kAccessible), QStringLiteral("Name")});
        const QDBusMessage reply = bus.call(m, QDBus::Block, 10000);
        if (reply.arguments().isEmpty()) return {};
        return qdbus_cast<QDBusVariant>(reply.arguments().at(0)).variant().toString();
    }
    Extents extents(const Ref &r) {
        const QDBusMessage reply = call(r, kComponent, "GetExtents", {kScreenCoordinates});
        return reply.arguments().isEmpty() ? Extents{}
                                           : qdbus_cast<Extents>(reply.arguments().at(0));
    }
    // What a pointer tool finds at a point: asking from the window down to the deepest object.
    Ref objectAt(Ref from, int x, int y) {
        // Each step asks the current object what lies at the point and moves to that object. It
        // stops at the null path, when an object names itself, on an empty reply or after 50
        // steps, and returns the deepest object it reached.
        for (int depth = 0; depth < 50; ++depth) {
            const QDBusMessage reply =
                call(from, kComponent, "GetAccessibleAtPoint", {x, y, kScreenCoordinates});
            if (reply.arguments().isEmpty()) break;
            const Ref next = qdbus_cast<Ref>(reply.arguments().at(0));
            if (next.path.path() == QLatin1String("/org/a11y/atspi/null") || next.path == from.path)
                break;
            from = next;
        }
        return from;
    }
    bool find(const Ref &r, const QString &wanted, Ref *found, int depth = 0) {
        // Depth-first with a depth limit of 30; the first match ends the search.
        if (depth > 30) return false;
        if (name(r) == wanted) {
            *found = r;
            return true;
        }
        for (const Ref &c : children(r))
            if (find(c, wanted, found, depth + 1)) return true;
        return false;
    }

    QTemporaryDir dir;
    QString xvfb, dbusDaemon, launcher, sessionAddress, display;
    QProcessEnvironment env;
    std::vector<std::unique_ptr<QProcess>> processes;
    // Starts as an unconnected connection with an empty name; the test replaces it once the
    // address of the accessibility bus is known.
    QDBusConnection bus{QString()};
};

TEST_F(AtSpiTest, RunIsReportedInScreenPixelsAndFoundAtItsReportedCentre) {
    qDBusRegisterMetaType<Ref>();
    qDBusRegisterMetaType<QList<Ref>>();
    qDBusRegisterMetaType<Extents>();
    bus = accessibilityBus();
    ASSERT_TRUE(bus.isConnected());
    const Ref desktop{QStringLiteral("org.a11y.atspi.Registry"),
                      QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};

    // The program registers once its window shows; RUN is there when it has connected.
    Ref window, run;
    QElapsedTimer t;
    t.start();
    // Rescans every 200 ms for up to 30 s; window becomes the top-level child whose subtree holds
    // RUN, so the first round that finds RUN ends the loop.
    while (t.elapsed() < 30000) {
        for (const Ref &app : children(desktop))
            for (const Ref &w : children(app))
                if (find(w, QStringLiteral("RUN"), &run)) window = w;
        if (!window.service.isEmpty()) break;
        QThread::msleep(200);
    }
    ASSERT_FALSE(window.service.isEmpty()) << "no window with RUN on the accessibility bus";

    // The window opens at its resource size, 777 x 534, which the screen shows 1.5 times larger.
    const Extents w = extents(window);
    // For example, 777 × 1.5 = 1165.5, and the tolerance of 2 accepts 1165 or 1166 however it is
    // rounded.
    EXPECT_NEAR(w.width, 777 * 1.5, 2);
    EXPECT_NEAR(w.height, 534 * 1.5, 2);
    // RUN lies at 377, 91 in the form, 90 x 40: in the window, 1.5 times that.
    const Extents r = extents(run);
    // 377 × 1.5 = 565.5 and 91 × 1.5 = 136.5 from the window's corner; the size is 135 × 60.
    EXPECT_NEAR(r.x - w.x, 377 * 1.5, 2);
    EXPECT_NEAR(r.y - w.y, 91 * 1.5, 2);
    EXPECT_NEAR(r.width, 90 * 1.5, 2);
    EXPECT_NEAR(r.height, 40 * 1.5, 2);
    // With a size of 135 × 60, integer halving puts the point at r.x + 67, r.y + 30, well inside
    // RUN.
    const Ref hit = objectAt(window, r.x + r.width / 2, r.y + r.height / 2);
    EXPECT_EQ(name(hit).toStdString(), "RUN");
}

} // namespace

int main(int argc, char **argv) {
    // QtDBus needs an application object to exist before any connection is made.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
