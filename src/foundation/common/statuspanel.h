#pragma once
#include <QString>
#include <functional>

namespace zorv {

// Panel 1 of the main window's status bar, where a long run shows how far it has gone. The main
// window installs the panel's reader and writer; without a main window the texts go nowhere.
struct StatusPanel {
    std::function<QString()> text;
    std::function<void(const QString&)> setText;
};
StatusPanel& statusPanel();

// Keeps the panel's text while a run writes its progress there and puts it back when it goes,
// however the run ends.
class StatusPanelKept {
public:
    StatusPanelKept();
    ~StatusPanelKept();
    StatusPanelKept(const StatusPanelKept&) = delete;
    StatusPanelKept& operator=(const StatusPanelKept&) = delete;

    // Shows `text` in the panel.
    void show(const QString& text) const;

private:
    QString m_kept;
};

} // namespace zorv
