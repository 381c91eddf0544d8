#include "tests/support/screenrun.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

namespace zorv::test {

ScreenRun runOnScreenOf(const QSize& size, const QString& filter)
{
    ScreenRun run;
    QTemporaryDir dir;
    if (!dir.isValid())
        return run;
    // The offscreen platform's configuration: one screen of that size at 96 dpi.
    const QJsonObject screen{{QStringLiteral("name"), QStringLiteral("Screen")}, {QStringLiteral("x"), 0}, {QStringLiteral("y"), 0},
                             {QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()},
                             {QStringLiteral("logicalDpi"), 96}, {QStringLiteral("logicalBaseDpi"), 96}, {QStringLiteral("dpr"), 1}};
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return run;
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("screens"), QJsonArray{screen}}}).toJson());
    f.close();

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.remove(QStringLiteral("GTEST_OUTPUT"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + filter});
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    run.output = p.readAll();
    if (p.exitStatus() == QProcess::NormalExit)
        run.exitCode = p.exitCode();
    static const QRegularExpression passed(QStringLiteral("\\[  PASSED  \\] (\\d+) test"));
    if (const auto m = passed.match(QString::fromUtf8(run.output)); m.hasMatch())
        run.passed = m.captured(1).toInt();
    return run;
}

bool windowOnScreen(const QWidget& w, const QRect& screen)
{
    return screen.contains(w.frameGeometry()) && w.width() + 8 <= screen.width() && w.height() + 34 <= screen.height();
}

std::string windowPlace(const QWidget& w)
{
    const QRect r = w.frameGeometry();
    return QStringLiteral("frame %1,%2 %3x%4, form %5x%6")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .arg(w.width())
        .arg(w.height())
        .toStdString();
}

} // namespace zorv::test
