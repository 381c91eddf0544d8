#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

class QProcess;

// Outside programs of the program folder ("ETDS.EXE", "DigitalSign\DigitalSign.exe", ...).
namespace zorv::process {

struct RunResult {
    bool ok = false;       // started (and, when waited for, ended by itself)
    bool finished = false; // waited for and ended within the time allowed
    int exitCode = -1;     // when finished
    qint64 pid = 0;
    QString program;       // the full path that was started, or looked for
    QString error;         // blank when ok
    explicit operator bool() const { return ok; }
};

// Starts programs and remembers them, so that at the end only those are ended: never another
// process of the same name. Arguments go to the program as a list, never through a shell.
class OutsidePrograms : public QObject {
    Q_OBJECT
public:
    explicit OutsidePrograms(QObject* parent = nullptr);
    ~OutsidePrograms() override; // ends what still runs

    // The registry of the running program; it ends its programs when the application quits.
    static OutsidePrograms& instance();

    // The full path of a program given inside the program folder ("ADDON\\ADDON.EXE", or a
    // Windows path "C:\\X\\Y.EXE"); names match without regard to case.
    static QString locate(const QString& program);
    // True when the program is present in the program folder.
    static bool exists(const QString& program);

    // Starts the program in the program folder as its working folder. Without waiting it is
    // remembered until it ends; waiting (timeoutMs < 0: as long as it takes) keeps the window
    // painted but takes no user input. An absent program gives "File not found : <path>".
    RunResult start(const QString& program, const QStringList& arguments = {});
    RunResult run(const QString& program, const QStringList& arguments = {}, int timeoutMs = -1);

    // Programs started here that still run.
    int runningCount() const;
    std::vector<qint64> runningPids() const;

    // Asks every program started here that still runs to end, and kills those that do not
    // within `graceMs`. Touches no other process.
    void endAll(int graceMs = 3000);

private:
    RunResult launch(const QString& program, const QStringList& arguments, QProcess*& started);
    void forget(QProcess* process);

    std::vector<QProcess*> m_running;
};

} // namespace zorv::process
