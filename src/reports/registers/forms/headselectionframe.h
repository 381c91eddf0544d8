#pragma once
#include "reports/registers/headselection.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace zorv {

class UiServices;

// The "Select EDPS Heads" frame of the reports form: ticks which heads the current CTC (or the
// employee salary detail export) takes. Saving needs the edit right on the report's menu item.
class HeadSelectionFrame : public QWidget {
    Q_OBJECT
public:
    // The frame works on the company of the session of `services` (the installed services when
    // none is given).
    explicit HeadSelectionFrame(QWidget* parent = nullptr, UiServices* services = nullptr);

    // The employees picked on the reports form (the export mode saves them).
    void setPickedEmployees(std::function<QList<int>()> picked) { m_picked = std::move(picked); }

    // Fills the three lists for the mode, ticks the flagged heads and shows the frame.
    void Fill_EDPS_Head_Lists(reports::HeadFlag mode);
    // Saves the ticks; true when saved (then the frame hides).
    bool cmdEDPSSubmit_Click();

    QListWidget* lstEARNING = nullptr;
    QListWidget* lstDEDUCTION = nullptr;
    QListWidget* lstREIMBURSEMENT = nullptr;
    QCheckBox* CEMPLR_CONTR = nullptr;
    QPushButton* cmdEDPSSubmit = nullptr;
    QPushButton* cmdEDPSClose = nullptr;

Q_SIGNALS:
    // The export mode found no employees picked: the reports form puts the focus on its employee box.
    void employeesRequired();

private:
    QString menuName() const;
    UiServices* m_services = nullptr;
    reports::HeadFlag m_mode = reports::HeadFlag::Ctc;
    std::function<QList<int>()> m_picked;
};

} // namespace zorv
