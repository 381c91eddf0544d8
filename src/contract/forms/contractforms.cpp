#include "contract/forms/contractforms.h"
#include "contract/forms/catt1f.h"
#include "contract/forms/cbill1f.h"
#include "contract/forms/cemp1f.h"
#include "contract/forms/contrate1f.h"

#include "foundation/common/messages.h"
#include "ui/entryboxes.h"
#include "ui/formregistry.h"
#include "ui/gridhelpers.h"
#include "ui/widgethelpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace zorv {

void registerContractForms()
{
    registerForm<CONTRATE1F>(QStringLiteral("CONTRATE1F"));
    registerForm<CEMP1F>(QStringLiteral("CEMP1F"));
    registerForm<CATT1F>(QStringLiteral("CATT1F"));
    registerForm<CBILL1F>(QStringLiteral("CBILL1F"));
}

namespace contractui {

QLineEdit* dateBox(QWidget* parent, const char* name, const QString& caption)
{
    QLineEdit* box = newDateBox(parent, QLatin1String(name), caption);
    box->setMaximumWidth(110);
    return box;
}

QDate loginDay(const Session& session)
{
    return QDate::fromString(session.loginDate, QStringLiteral("dd/MM/yyyy"));
}

QTableView* gridView(QWidget* parent, const char* name, QAbstractItemModel* model)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setAlternatingRowColors(true);
    return grid;
}

void setGridWidths(QTableView* grid, const std::vector<int>& twips)
{
    Set_Grid_Widths_Twips(grid, twips);
    QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < int(twips.size()) && c < header->count(); ++c)
        if (twips[size_t(c)] > 0 && grid->columnWidth(c) < header->sectionSizeHint(c))
            grid->setColumnWidth(c, header->sectionSizeHint(c));
}

bool reportOutcome(const contract::Outcome& outcome)
{
    if (!outcome.ok && !outcome.message.isEmpty())
        Messages::info(outcome.message);
    return outcome.ok;
}

void handle(const char* module, const char* procedure, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        Messages::error(e, QString::fromUtf8(module) + QLatin1Char(' '), QString::fromUtf8(procedure) + QLatin1Char(' '));
    }
}

} // namespace contractui

ContractListForm::ContractListForm(const QString& formName, bool runningOnly, QWidget* parent)
    : MenuForm(formName, parent)
    , m_runningOnly(runningOnly)
{
    auto* layout = new QVBoxLayout(body());
    datagrid1 = contractui::gridView(body(), "datagrid1", &m_model);
    datagrid1->installEventFilter(this);
    contractui::setGridWidths(datagrid1, {450, 2000, 1000, 1150, 1000, 1000, 1000, 1000, 1000, 1000, 1000});
    connect(datagrid1, &QTableView::doubleClicked, this, [this] {
        const QByteArray module = this->formName().toUtf8();
        contractui::handle(module.constData(), "datagrid1_DblClick", [this] { mainAction(); });
    });
    layout->addWidget(datagrid1, 1);
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    layout->addLayout(m_buttons);
    Command3 = namedButton(body(), "Command3", QStringLiteral("&Close"));
    connect(Command3, &QPushButton::clicked, this, [this] { unload(); });
}

bool ContractListForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == datagrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QByteArray module = formName().toUtf8();
            contractui::handle(module.constData(), "datagrid1_KeyDown", [this] { mainAction(); });
            return true;
        }
    }
    return MenuForm::eventFilter(watched, event);
}

void ContractListForm::Resize_Flex_Grid()
{
    Refresh_Grid();
}

void ContractListForm::Refresh_Grid()
{
    const contract::Contract* current = currentContract();
    const qint64 keep = current ? current->id : 0;
    m_model.load(session().companyDb(), m_runningOnly ? contractui::loginDay(session()) : QDate());
    Find_Text_For_Name(keep);
}

const contract::Contract* ContractListForm::currentContract() const
{
    return m_model.contractAt(datagrid1->currentIndex().row());
}

void ContractListForm::Find_Text_For_Name(qint64 id)
{
    int row = m_model.rowOfId(id);
    if (row < 0 && m_model.recordCount() > 0)
        row = 0;
    if (row >= 0) {
        datagrid1->selectRow(row);
        datagrid1->setCurrentIndex(m_model.index(row, 0));
        datagrid1->scrollTo(m_model.index(row, 0));
    }
}

} // namespace zorv

#include "moc_contractforms.cpp"
