#include "tests/support/scriptedui.h"
#include "foundation/common/messages.h"

#include <QDialog>
#include <QWidget>

namespace zorv::test {

ScriptedUiServices::ScriptedUiServices()
{
    m_previous = UiServices::install(this);
}

ScriptedUiServices::~ScriptedUiServices()
{
    UiServices::install(m_previous);
}

namespace {

QString takeFront(std::deque<QString>& queue)
{
    if (queue.empty())
        return QString();
    QString s = queue.front();
    queue.pop_front();
    return s;
}

} // namespace

QString ScriptedUiServices::chooseOpenFile(QWidget*, const QString& caption, const QString& filter, const QString& preset)
{
    m_captions << caption;
    m_openFilters << filter;
    m_openPresets << preset;
    return takeFront(m_openFiles);
}

QString ScriptedUiServices::chooseSaveFile(QWidget*, const QString& caption, const QString&, const QString&)
{
    m_captions << caption;
    return takeFront(m_saveFiles);
}

bool ScriptedUiServices::openFile(const QString& path)
{
    m_opened << path;
    if (m_openWatcher)
        m_openWatcher(path);
    return true;
}

int ScriptedUiServices::runModal(QWidget& dialog)
{
    m_modalsRun << (dialog.windowTitle().isEmpty() ? dialog.objectName() : dialog.windowTitle());
    if (m_modals.empty())
        return QDialog::Rejected;
    const std::function<int(QWidget&)> handler = std::move(m_modals.front());
    m_modals.pop_front();
    dialog.show();
    const int result = handler(dialog);
    dialog.hide();
    return result;
}

bool ScriptedUiServices::runCommand(const QString& name, QWidget* parent)
{
    m_commandsRun << name;
    return UiServices::runCommand(name, parent);
}

MessageSink* ScriptedUiServices::messages()
{
    return Messages::sink();
}

} // namespace zorv::test
