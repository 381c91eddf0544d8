#include "employee/forms/empudfpage.h"
#include "employee/employeeformmodel.h"

#include "foundation/common/messages.h"

#include <QGroupBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorv {

using namespace employee;

namespace {

QString udfCellText(QTableWidget* g, int r, int c)
{
    const QTableWidgetItem* i = g->item(r, c);
    return i ? i->text() : QString();
}

} // namespace

EmployeeUdfPage::EmployeeUdfPage(const EmployeePageHost& host, QWidget* parent)
    : QWidget(parent)
    , m_host(host)
{
    auto* v = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("UDF"), this);
    auto* bl = new QVBoxLayout(box);
    vsUDF = makeGrid(box, "vsUDF",
                     {QStringLiteral("SrNo."), QStringLiteral("UDF_ID"), QStringLiteral("UDF Code"), QStringLiteral("UDF Name"),
                      QStringLiteral("UDF Value"), QStringLiteral("TYPE"), QStringLiteral("UNIQUE")},
                     {540, 0, 1500, 2505, 3495, 0, 0});
    vsUDF->setSelectionBehavior(QAbstractItemView::SelectItems);
    vsUDF->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    bl->addWidget(vsUDF, 1);
    cmdSave = pageButton(box, "cmdSave", "Save");
    // The tab's Delete button does nothing.
    cmdDelete = pageButton(box, "cmdDelete", "Delete");
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cmdSave);
    row->addWidget(cmdDelete);
    bl->addLayout(row);
    v->addWidget(box);
    // Enter in the grid is Tab there: it moves to the next cell rather than out of the grid.
    vsUDF->installEventFilter(this);
    connect(cmdSave, &QPushButton::clicked, this, [this] { m_host.guarded("cmdSave_Click", [this] { cmdSave_Click(); }); });
    connect(vsUDF, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_loading || item->column() != 4)
            return;
        m_host.model.markUdfChanged();
        const QString normal = udfValueAfterEdit(udfCellText(vsUDF, item->row(), 5), item->text());
        if (normal != item->text()) {
            m_loading = true;
            item->setText(normal);
            m_loading = false;
        }
    });
}

bool EmployeeUdfPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == vsUDF && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(vsUDF, &tab);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EmployeeUdfPage::REFRESH_UDF_GRID()
{
    m_loading = true;
    const auto rows = m_host.model.udfRows();
    vsUDF->clearContents();
    vsUDF->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const UdfValueRow& u = rows[size_t(r)];
        const QStringList cells{QString::number(r + 1), QString::number(u.definition.id), u.definition.code,
                                u.definition.name, u.value, u.definition.type, u.definition.unique ? "1" : "0"};
        for (int c = 0; c < 7; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c != 4)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            else
                item->setFlags(item->flags() | Qt::ItemIsEditable);
            vsUDF->setItem(r, c, item);
        }
    }
    m_loading = false;
}

void EmployeeUdfPage::cmdSave_Click()
{
    if (m_host.model.empId() == 0 || !m_host.mayWrite())
        return;
    std::vector<UdfValueRow> rows = udfGridRows();
    const auto refusal = m_host.model.saveUdfValues(rows);
    // Date cells take their checked form, also when a later row is refused.
    m_loading = true;
    for (int r = 0; r < vsUDF->rowCount() && r < int(rows.size()); ++r)
        if (udfTypeOf(rows[size_t(r)].definition.type) == UdfType::Date && vsUDF->item(r, 4)
            && udfDate(rows[size_t(r)].value).isValid())
            vsUDF->item(r, 4)->setText(rows[size_t(r)].value);
    m_loading = false;
    if (refusal) {
        Messages::info(refusal->message);
        vsUDF->setCurrentCell(refusal->row, 4);
        vsUDF->setFocus();
        vsUDF->editItem(vsUDF->item(refusal->row, 4));
        return;
    }
    Messages::info(QStringLiteral("Record Saved."));
}

std::vector<UdfValueRow> EmployeeUdfPage::udfGridRows() const
{
    std::vector<UdfValueRow> rows;
    for (int r = 0; r < vsUDF->rowCount(); ++r) {
        UdfValueRow row;
        row.definition.id = udfCellText(vsUDF, r, 1).toLongLong();
        row.definition.type = udfCellText(vsUDF, r, 5);
        row.definition.unique = udfCellText(vsUDF, r, 6).trimmed() == QLatin1String("1");
        row.value = udfCellText(vsUDF, r, 4);
        rows.push_back(row);
    }
    return rows;
}

} // namespace zorv

#include "moc_empudfpage.cpp"
