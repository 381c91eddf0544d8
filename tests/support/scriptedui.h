#pragma once
#include "ui/uiservices.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

namespace zorv::test {

// Desktop services for tests: file choices and modal forms are answered from queues, files
// "opened" are only recorded, and the session hub is its own. Message boxes go wherever
// Messages sends them (a test's MessageRecorder). Installs itself for its lifetime.
//
//   ScriptedUiServices ui;
//   ui.queueOpenFile(path);
//   ui.onModal([](QWidget& w) { ...fill w...; return QDialog::Accepted; });
//   form.importButton->click();
//   EXPECT_EQ(ui.openedFiles(), QStringList{expected});
class ScriptedUiServices : public UiServices {
public:
    ScriptedUiServices();
    ~ScriptedUiServices() override;
    ScriptedUiServices(const ScriptedUiServices&) = delete;
    ScriptedUiServices& operator=(const ScriptedUiServices&) = delete;

    // The next chooseOpenFile / chooseSaveFile answer ("" stands for a cancelled dialog). An
    // empty queue answers "" too.
    void queueOpenFile(const QString& path) { m_openFiles.push_back(path); }
    void queueSaveFile(const QString& path) { m_saveFiles.push_back(path); }
    // The next runModal is handled by `handler`, which gets the dialog (shown, not executed) and
    // returns the result. With no handler queued runModal answers QDialog::Rejected.
    void onModal(std::function<int(QWidget&)> handler) { m_modals.push_back(std::move(handler)); }

    // Called with each file handed to openFile, as it is handed over.
    void onOpenFile(std::function<void(const QString&)> watcher) { m_openWatcher = std::move(watcher); }
    // Files handed to openFile, in order.
    const QStringList& openedFiles() const { return m_opened; }
    // What was asked: the captions of the file dialogs and the window titles (or object names)
    // of the modal forms, in order.
    const QStringList& fileCaptions() const { return m_captions; }
    // The filters offered by the open-file dialogs, in order.
    const QStringList& openFilters() const { return m_openFilters; }
    // The file names the open-file dialogs were preset with ("" for none), in order.
    const QStringList& openPresets() const { return m_openPresets; }
    const QStringList& modalsRun() const { return m_modalsRun; }
    // The names of the registered commands asked for, in order (each is run as registered).
    const QStringList& commandsRun() const { return m_commandsRun; }

    SessionHub& sessions() override { return m_hub; }
    QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& filter,
                           const QString& preset = QString()) override;
    QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& suggested,
                           const QString& filter) override;
    bool openFile(const QString& path) override;
    int runModal(QWidget& dialog) override;
    MessageSink* messages() override;
    bool runCommand(const QString& name, QWidget* parent) override;

private:
    SessionHub m_hub;
    UiServices* m_previous = nullptr;
    std::deque<QString> m_openFiles;
    std::deque<QString> m_saveFiles;
    std::deque<std::function<int(QWidget&)>> m_modals;
    QStringList m_opened;
    std::function<void(const QString&)> m_openWatcher;
    QStringList m_captions;
    QStringList m_openFilters;
    QStringList m_openPresets;
    QStringList m_modalsRun;
    QStringList m_commandsRun;
};

} // namespace zorv::test
