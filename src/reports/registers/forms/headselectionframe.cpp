#include "reports/registers/forms/headselectionframe.h"
#include "ui/uiservices.h"
#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "security/forms/currentrights.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorv {

namespace {

void fill(QListWidget* list, const QList<reports::HeadChoice>& heads)
{
    list->clear();
    for (const reports::HeadChoice& h : heads) {
        auto* item = new QListWidgetItem(h.name, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(h.ticked ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, h.id);
    }
}

QList<reports::HeadChoice> ticks(const QListWidget* list)
{
    QList<reports::HeadChoice> out;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        out.append({item->data(Qt::UserRole).toInt(), item->text(), item->checkState() == Qt::Checked});
    }
    return out;
}

} // namespace

HeadSelectionFrame::HeadSelectionFrame(QWidget* parent, UiServices* services)
    : QWidget(parent)
    , m_services(services ? services : &UiServices::current())
{
    setObjectName(QStringLiteral("frameEDPS"));
    setWindowTitle(QStringLiteral("Select EDPS Heads"));
    auto* grid = new QGridLayout;
    const char* captions[] = {"Earning Heads", "Deduction Heads", "Other Heads"};
    QListWidget** lists[] = {&lstEARNING, &lstDEDUCTION, &lstREIMBURSEMENT};
    const char* names[] = {"lstEARNING", "lstDEDUCTION", "lstREIMBURSEMENT"};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromLatin1(captions[i]));
        label->setStyleSheet(QStringLiteral("font-weight: bold"));
        *lists[i] = new QListWidget;
        (*lists[i])->setObjectName(QString::fromLatin1(names[i]));
        grid->addWidget(label, 0, i);
        grid->addWidget(*lists[i], 1, i);
    }
    CEMPLR_CONTR = new QCheckBox(QStringLiteral("Including Addl Charges on PF"));
    CEMPLR_CONTR->setObjectName(QStringLiteral("CEMPLR_CONTR"));
    cmdEDPSSubmit = new QPushButton(QStringLiteral("Submit"));
    cmdEDPSSubmit->setObjectName(QStringLiteral("cmdEDPSSubmit"));
    cmdEDPSClose = new QPushButton(QStringLiteral("Close"));
    cmdEDPSClose->setObjectName(QStringLiteral("cmdEDPSClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CEMPLR_CONTR);
    buttons->addStretch();
    buttons->addWidget(cmdEDPSSubmit);
    buttons->addWidget(cmdEDPSClose);
    auto* title = new QLabel(QStringLiteral("Select EDPS Heads"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 11pt"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(title);
    outer->addLayout(grid);
    outer->addLayout(buttons);
    resize(505, 385);
    connect(cmdEDPSSubmit, &QPushButton::clicked, this, [this] { cmdEDPSSubmit_Click(); });
    connect(cmdEDPSClose, &QPushButton::clicked, this, &QWidget::hide);
    hide();
}

QString HeadSelectionFrame::menuName() const
{
    return m_mode == reports::HeadFlag::Ctc ? QStringLiteral("CTCM") : QStringLiteral("mnuExport_Emp_Salary_Detail");
}

void HeadSelectionFrame::Fill_EDPS_Head_Lists(reports::HeadFlag mode)
{
    m_mode = mode;
    try {
        const reports::HeadSelection s = reports::readHeadSelection(m_services->session()->companyDb(), mode);
        fill(lstEARNING, s.earnings);
        fill(lstDEDUCTION, s.deductions);
        fill(lstREIMBURSEMENT, s.others);
        if (s.pfEmployerCharges)
            CEMPLR_CONTR->setChecked(true);
        cmdEDPSSubmit->setEnabled(security::userRights().has(menuName(), security::Right::Edit));
        show();
    } catch (const std::exception& e) {
        showPlainFailure(e, FailureLayout::NumberThenDescription);
    }
}

bool HeadSelectionFrame::cmdEDPSSubmit_Click()
{
    if (!security::checkRight(menuName(), security::Right::Edit))
        return false;
    try {
        reports::HeadSelection s;
        s.earnings = ticks(lstEARNING);
        s.deductions = ticks(lstDEDUCTION);
        s.others = ticks(lstREIMBURSEMENT);
        s.pfEmployerCharges = CEMPLR_CONTR->isChecked();
        const QList<int> employees = m_picked ? m_picked() : QList<int>{};
        if (reports::saveHeadSelection(m_services->session()->companyDb(), m_mode, s, employees) == reports::HeadSaveResult::NoEmployees) {
            Messages::info(QStringLiteral("Please select the employees."));
            Q_EMIT employeesRequired();
            return false;
        }
        Messages::info(QStringLiteral("Data Saved."));
        hide();
        return true;
    } catch (const std::exception& e) {
        showPlainFailure(e, FailureLayout::NumberThenDescription);
        return false;
    }
}

} // namespace zorv

#include "moc_headselectionframe.cpp"
