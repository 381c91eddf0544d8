#pragma once
#include "foundation/context/session.h"

#include <QString>

class QWidget;

namespace zorv {

class MessageSink;

// What a screen asks of the desktop around it: the session it works in, the operator's choice of
// a file, opening a file with its program, message boxes, and running another form or dialog
// modally. The main window installs the screen's version; a test installs its own that answers
// from a script. Forms take it when they are made (MenuForm::services()).
class UiServices {
public:
    virtual ~UiServices() = default;

    // The session hub of this desktop.
    virtual SessionHub& sessions() = 0;
    SessionPtr session() { return sessions().current(); }

    // A file to read ("" when the operator cancels). `filter` as QFileDialog takes it; `preset`,
    // when given, is the file name the dialog opens with.
    virtual QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& filter,
                                   const QString& preset = QString()) = 0;
    // A file to write ("" when cancelled).
    virtual QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& suggested,
                                   const QString& filter) = 0;
    // Opens a file with the program the desktop keeps for it; false when none could, and then
    // the operator is told where the file was saved.
    virtual bool openFile(const QString& path) = 0;
    // Shows `dialog` modally and returns its result (QDialog::Accepted or Rejected); for a plain
    // widget, shows it as a modal window and returns when it closes.
    virtual int runModal(QWidget& dialog) = 0;
    // Where message boxes go.
    virtual MessageSink* messages() = 0;
    // Runs the command another subsystem registered under `name` (FormRegistry::addCommand) over
    // `parent`; false when none is registered.
    virtual bool runCommand(const QString& name, QWidget* parent);

    // The services the main window (or a test) installed; a screen version with its own hub when
    // none was.
    static UiServices& current();
    // The services installed by the main window or a test; nullptr when none are.
    static UiServices* installed();
    // Installs `services` (nullptr: back to the default) and makes its hub the desktop's session
    // hub (core/payrollcontextbuilder.h). Returns the previous one.
    static UiServices* install(UiServices* services);
};

// The real desktop: file dialogs, the desktop's file opener, modal exec and message boxes.
class ScreenServices : public UiServices {
public:
    // With `hub` the services share that hub; otherwise they hold one of their own.
    explicit ScreenServices(SessionHub* hub = nullptr)
        : m_shared(hub)
    {
    }
    SessionHub& sessions() override { return m_shared ? *m_shared : m_hub; }
    QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& filter,
                           const QString& preset = QString()) override;
    QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& suggested,
                           const QString& filter) override;
    bool openFile(const QString& path) override;
    int runModal(QWidget& dialog) override;
    MessageSink* messages() override;

private:
    SessionHub m_hub;
    SessionHub* m_shared = nullptr;
};

} // namespace zorv
