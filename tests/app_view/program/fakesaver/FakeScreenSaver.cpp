// A stand-in for the desktop's screen saver service on a test's own session bus: it owns the name
// org.freedesktop.ScreenSaver, answers Inhibit with the cookie 42, and writes each call it gets,
// one a line, to the file named by its argument ("ready" once it owns the name).
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <cstdio>

namespace {

class ScreenSaver final : public QDBusVirtualObject {
public:
    explicit ScreenSaver(std::FILE* log) : m_log(log) {}
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.ScreenSaver\">"
            "<method name=\"Inhibit\"><arg direction=\"in\" type=\"s\"/><arg direction=\"in\" type=\"s\"/>"
            "<arg direction=\"out\" type=\"u\"/></method>"
            "<method name=\"UnInhibit\"><arg direction=\"in\" type=\"u\"/></method>"
            "</interface>");
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.ScreenSaver"))
            return false;
        const QList<QVariant> args = message.arguments();
        if (message.member() == QLatin1String("Inhibit") && args.size() == 2) {
            std::fprintf(m_log, "Inhibit %s\n", args[0].toString().toUtf8().constData());
            connection.send(message.createReply(QVariant::fromValue(uint(42))));
        } else if (message.member() == QLatin1String("UnInhibit") && args.size() == 1) {
            std::fprintf(m_log, "UnInhibit %u\n", args[0].toUInt());
            connection.send(message.createReply());
        } else {
            return false;
        }
        std::fflush(m_log);
        return true;
    }

private:
    std::FILE* m_log;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    std::FILE* log = std::fopen(argv[1], "w");
    if (!log)
        return 2;
    QDBusConnection bus = QDBusConnection::sessionBus();
    ScreenSaver saver(log);
    if (!bus.isConnected() || !bus.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver) ||
        !bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")))
        return 1;
    std::fprintf(log, "ready\n");
    std::fflush(log);
    return app.exec();
}
