#include "employee/forms/frmudf.h"
#include "employee/employeeudf.h"

#include "foundation/common/messages.h"
#include "ui/formguard.h"
#include "masters/forms/masterkeys.h"
#include "masters/forms/masterrights.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace zorv {

namespace {
const char* const kUdfMenu = "mnuEmpUDF";
}

frmUDF::frmUDF(QWidget* parent)
    : MenuForm(QStringLiteral("frmUDF"), parent)
{
    auto* h = new QHBoxLayout(body());
    auto* edit = new QGroupBox(body());
    auto* g = new QGridLayout(edit);
    MCODE = new QLineEdit(edit);
    MCODE->setObjectName(QStringLiteral("MCODE"));
    MCODE->setMaxLength(255);
    MNAME = new QLineEdit(edit);
    MNAME->setObjectName(QStringLiteral("MNAME"));
    MNAME->setMaxLength(255);
    cmbType = new QComboBox(edit);
    cmbType->setObjectName(QStringLiteral("cmbType"));
    CUNIQUE = new QCheckBox(QStringLiteral("Unique for each employee"), edit);
    CUNIQUE->setObjectName(QStringLiteral("CUNIQUE"));
    g->addWidget(new QLabel(QStringLiteral("UDF Code:"), edit), 0, 0);
    g->addWidget(MCODE, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("UDF Name:"), edit), 1, 0);
    g->addWidget(MNAME, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("DateType:"), edit), 2, 0);
    g->addWidget(cmbType, 2, 1);
    g->addWidget(CUNIQUE, 3, 1);
    auto* buttons = new QHBoxLayout;
    auto button = [edit, buttons](const char* name, const char* caption) {
        auto* b = new QPushButton(QLatin1String(caption), edit);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    cmdSave = button("cmdSave", "&Save");
    cmdCancel = button("cmdCancel", "&Refresh");
    cmdDelete = button("cmdDelete", "&Delete");
    cmdClose = button("cmdClose", "&Close");
    g->addLayout(buttons, 4, 0, 1, 2);
    g->setRowStretch(5, 1);
    h->addWidget(edit, 1);

    auto* list = new QGroupBox(body());
    auto* lv = new QVBoxLayout(list);
    auto* search = new QHBoxLayout;
    MSEARCH = new QLineEdit(list);
    MSEARCH->setObjectName(QStringLiteral("MSEARCH"));
    OCODE = new QRadioButton(QStringLiteral("UDF Code"), list);
    OCODE->setObjectName(QStringLiteral("OCODE"));
    ONAME = new QRadioButton(QStringLiteral("UDF Name"), list);
    ONAME->setObjectName(QStringLiteral("ONAME"));
    auto* group = new QButtonGroup(list);
    group->addButton(OCODE);
    group->addButton(ONAME);
    search->addWidget(MSEARCH, 1);
    search->addWidget(OCODE);
    search->addWidget(ONAME);
    lv->addLayout(search);
    lvUDF = new QTableWidget(0, 2, list);
    lvUDF->setObjectName(QStringLiteral("lvUDF"));
    lvUDF->setHorizontalHeaderLabels({QStringLiteral("UDF Code"), QStringLiteral("UDF Name")});
    lvUDF->verticalHeader()->hide();
    lvUDF->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvUDF->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvUDF->setSelectionMode(QAbstractItemView::SingleSelection);
    lvUDF->setTabKeyNavigation(false);   // a list: Tab leaves it
    lvUDF->setColumnWidth(0, 140);
    lvUDF->horizontalHeader()->setStretchLastSection(true);
    lv->addWidget(lvUDF, 1);
    h->addWidget(list, 1);

    cmbType->addItems(employee::udfTypeItems());
    cmbType->setCurrentIndex(-1);

    connect(cmdSave, &QPushButton::clicked, this, [this] { guarded("cmdSave_Click", [this] { cmdSave_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { guarded("cmdDelete_Click", [this] { cmdDelete_Click(); }); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { unload(); });
    connect(MSEARCH, &QLineEdit::textChanged, this, [this] { guarded("MSEARCH_Change", [this] { MSEARCH_Change(); }); });
    connect(lvUDF, &QTableWidget::cellClicked, this, [this](int row) { guarded("lvUDF_Click", [&] { lvUDF_Click(row); }); });
    // Enter moves on from every control; in the list it first loads the selected definition.
    auto* keys = new MasterKeys(this);
    keys->preview = [this](QKeyEvent* e) {
        if ((e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) || !lvUDF->hasFocus())
            return false;
        if (lvUDF->currentRow() >= 0)
            guarded("lvUDF_KeyDown", [this] { lvUDF_Click(lvUDF->currentRow()); });
        focusNextChild();
        return true;
    };
    resize(820, 480);
}

bool frmUDF::guarded(const char* procedure, const std::function<void()>& body)
{
    return runGuarded(QStringLiteral("frmUDF"), procedure, body);
}

void frmUDF::Refresh_Grid()
{
    const auto defs = employee::udfDefinitions(session().companyDb());
    lvUDF->clearContents();
    lvUDF->setRowCount(int(defs.size()));
    for (int r = 0; r < int(defs.size()); ++r) {
        lvUDF->setItem(r, 0, new QTableWidgetItem(defs[size_t(r)].code));
        lvUDF->setItem(r, 1, new QTableWidgetItem(defs[size_t(r)].name));
    }
}

void frmUDF::MSEARCH_Change()
{
    if (!OCODE->isChecked() && !ONAME->isChecked())
        return;
    const int column = OCODE->isChecked() ? 0 : 1;
    for (int r = 0; r < lvUDF->rowCount(); ++r) {
        const QTableWidgetItem* item = lvUDF->item(r, column);
        if (item && item->text().contains(MSEARCH->text(), Qt::CaseSensitive)) {
            lvUDF->selectRow(r);
            return;
        }
    }
}

void frmUDF::lvUDF_Click(int row)
{
    const QTableWidgetItem* item = lvUDF->item(row, 0);
    if (!item)
        return;
    const auto def = employee::udfDefinitionByCode(session().companyDb(), item->text());
    if (!def)
        return;
    MCODE->setText(def->code);
    MNAME->setText(def->name);
    const int i = cmbType->findText(def->type);
    cmbType->setCurrentIndex(i);
    CUNIQUE->setChecked(def->unique);
    MCODE->setEnabled(false);
    cmbType->setEnabled(false);
}

void frmUDF::cmdSave_Click()
{
    const bool isNew = MCODE->isEnabled();
    if (MCODE->text().trimmed().isEmpty()) {
        Messages::info(employee::udfDefinitionMessage(employee::UdfDefinitionSave::CodeEmpty));
        MCODE->setFocus();
        return;
    }
    if (MNAME->text().trimmed().isEmpty()) {
        Messages::info(employee::udfDefinitionMessage(employee::UdfDefinitionSave::NameEmpty));
        MNAME->setFocus();
        return;
    }
    if (!mayWrite(QLatin1String(kUdfMenu), isNew ? security::Right::Add : security::Right::Edit))
        return;
    const db::Database& db = session().companyDb();
    db::Transaction tx(db);
    const employee::UdfDefinitionSave r = employee::saveUdfDefinition(db, MCODE->text(), MNAME->text(),
                                                                      cmbType->currentText(), CUNIQUE->isChecked(), isNew);
    tx.commit();
    Messages::info(employee::udfDefinitionMessage(r));
    if (r == employee::UdfDefinitionSave::Saved)
        cmdCancel_Click();
}

void frmUDF::cmdCancel_Click()
{
    MCODE->clear();
    MNAME->clear();
    MSEARCH->clear();
    MCODE->setEnabled(true);
    cmbType->setEnabled(true);
    CUNIQUE->setChecked(false);
    Refresh_Grid();
}

void frmUDF::cmdDelete_Click()
{
    if (!mayWrite(QLatin1String(kUdfMenu), security::Right::Delete))
        return;
    const db::Database& db = session().companyDb();
    db::Transaction tx(db);
    const employee::UdfDefinitionDelete r = employee::deleteUdfDefinition(db, MCODE->text());
    tx.commit();
    Messages::info(employee::udfDefinitionMessage(r));
    if (r == employee::UdfDefinitionDelete::Deleted)
        cmdCancel_Click();
}

} // namespace zorv

#include "moc_frmudf.cpp"
