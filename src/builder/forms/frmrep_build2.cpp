#include "builder/forms/frmrep_build2.h"
#include "builder/forms/rangepair.h"

#include "foundation/common/messages.h"
#include "ui/formregistry.h"
#include "ui/uiservices.h"
#include "masters/forms/masterkeys.h"

#include <QDir>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zorv {

using namespace builder;

namespace {

const char* const kModule = "frmRep_Build2";

template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QPushButton* newButton(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QPushButton(caption, parent), name);
}

QComboBox* typedBox(QWidget* parent, const char* name, bool editable = true)
{
    auto* c = named(new QComboBox(parent), name);
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QListWidget* multiList(QWidget* parent, const char* name)
{
    auto* l = named(new QListWidget(parent), name);
    l->setSelectionMode(QAbstractItemView::MultiSelection);
    l->setMaximumHeight(90);
    return l;
}

void fill(QComboBox* box, const QStringList& entries)
{
    box->clear();
    box->addItems(entries);
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

void fill(QListWidget* list, const QStringList& entries)
{
    list->clear();
    list->addItems(entries);
}

QStringList selected(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out << list->item(i)->text();
    return out;
}

void select(QListWidget* list, const QStringList& values)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(values.contains(list->item(i)->text()));
}

QString maskedDate(const QLineEdit* box)
{
    return box->hasAcceptableInput() ? box->text() : QString();
}

// Choosing an entry in one box of a range fills the other when it is empty.
// Runs a handler, showing the standard error box for what escapes it.
template <class F>
void guarded(const char* procedure, F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        Messages::error(e, QLatin1String(kModule), QLatin1String(procedure));
    }
}

} // namespace

void registerBuilderForms()
{
    registerForm<frmRep_Build2>(QStringLiteral("frmRep_Build2"));
}

frmRep_Build2::frmRep_Build2()
    : MenuForm(QStringLiteral("frmRep_Build2"))
{
    // Enter moves to the next box, as Tab does.
    new MasterKeys(this);
    setWindowTitle(QStringLiteral("Report Builder"));
    auto* outer = new QHBoxLayout(body());

    // Fields: data areas, their fields, the picked fields.
    auto* lists = new QVBoxLayout;
    lvTable = named(new QListWidget(body()), "lvTable");
    lvField = named(new QListWidget(body()), "lvField");
    lvValue = named(new QListWidget(body()), "lvValue");
    lists->addWidget(lvTable);
    lists->addWidget(lvField);
    lists->addWidget(named(new QLabel(QStringLiteral("(Double click/Press Insert to add)"), body()), "Label16"));
    lists->addWidget(lvValue);
    lists->addWidget(named(new QLabel(QStringLiteral("(Double click/Press Delete to delete)"), body()), "Label17"));
    outer->addLayout(lists, 1);

    auto* middle = new QVBoxLayout;
    auto* sortBox = named(new QGroupBox(body()), "vkFrame4");
    auto* sortRow = new QHBoxLayout(sortBox);
    OAll = named(new QRadioButton(QStringLiteral("All"), sortBox), "OAll");
    OTwoField = named(new QRadioButton(QStringLiteral("First two fields"), sortBox), "OTwoField");
    OOneField = named(new QRadioButton(QStringLiteral("First field"), sortBox), "OOneField");
    CSORT = named(new QCheckBox(QStringLiteral("Sort"), sortBox), "CSORT");
    OAll->setChecked(true);
    CSORT->setChecked(true);
    for (QWidget* w : {static_cast<QWidget*>(OAll), static_cast<QWidget*>(OTwoField), static_cast<QWidget*>(OOneField),
                       static_cast<QWidget*>(CSORT)})
        sortRow->addWidget(w);
    middle->addWidget(sortBox);
    auto* conditions = named(new QGroupBox(QStringLiteral("Conditions"), body()), "vkFrame5");
    buildConditions(conditions);
    // Where the window is lower than the conditions, they scroll instead of being squashed.
    auto* conditionsArea = named(new QScrollArea(body()), "conditionsArea");
    conditionsArea->setFrameShape(QFrame::NoFrame);
    conditionsArea->setWidgetResizable(true);
    conditionsArea->setWidget(conditions);
    middle->addWidget(conditionsArea, 1);

    auto* udfRow = new QHBoxLayout;
    CUDF_VALUE = named(new QCheckBox(QStringLiteral("UDF"), body()), "CUDF_VALUE");
    cmdUDFView = newButton(body(), "cmdUDFView", QStringLiteral("&View"));
    udfRow->addWidget(CUDF_VALUE);
    udfRow->addWidget(cmdUDFView);
    udfRow->addStretch();
    middle->addLayout(udfRow);
    frameUDF = named(new QGroupBox(body()), "frameUDF");
    auto* udfLayout = new QVBoxLayout(frameUDF);
    vsUDF = named(new QTableWidget(0, 4, frameUDF), "vsUDF");
    vsUDF->setHorizontalHeaderLabels({QStringLiteral("SrNo."), QStringLiteral("UDF Code"), QStringLiteral("UDF Name"), QStringLiteral("UDF Value")});
    vsUDF->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vsUDF->setSelectionBehavior(QAbstractItemView::SelectRows);
    vsUDF->horizontalHeader()->setStretchLastSection(true);
    udfLayout->addWidget(vsUDF);
    auto* udfButtons = new QHBoxLayout;
    udfButtons->addWidget(new QLabel(QStringLiteral("Press F2 for selection"), frameUDF));
    auto* cmdOK = newButton(frameUDF, "cmdOK", QStringLiteral("&OK"));
    udfButtons->addWidget(cmdOK);
    udfLayout->addLayout(udfButtons);
    frameUDF->hide();
    middle->addWidget(frameUDF);

    auto* actions = new QHBoxLayout;
    cmdView = newButton(body(), "cmdView", QStringLiteral("&View Report"));
    auto* refreshAll = newButton(body(), "cmdRefresh_All", QStringLiteral("&Refresh All"));
    auto* refreshConditions = newButton(body(), "cmdRefresh_Condition", QStringLiteral("Re&fresh Conditions"));
    for (QPushButton* b : {cmdView, refreshAll, refreshConditions})
        actions->addWidget(b);
    middle->addLayout(actions);
    // The conditions take the larger share of the width.
    outer->addLayout(middle, 3);

    // Saved reports.
    auto* right = new QVBoxLayout;
    auto* codeBox = named(new QGroupBox(body()), "vkFrame1");
    auto* codeGrid = new QGridLayout(codeBox);
    MCODE = named(new QLineEdit(codeBox), "MCODE");
    MNAME = named(new QLineEdit(codeBox), "MNAME");
    codeGrid->addWidget(new QLabel(QStringLiteral("Code:"), codeBox), 0, 0);
    codeGrid->addWidget(MCODE, 0, 1);
    codeGrid->addWidget(new QLabel(QStringLiteral("Name:"), codeBox), 1, 0);
    codeGrid->addWidget(MNAME, 1, 1);
    right->addWidget(codeBox);
    auto* savedButtons = new QHBoxLayout;
    cmdNew = newButton(body(), "cmdNew", QStringLiteral("&New"));
    cmdSave = newButton(body(), "cmdSave", QStringLiteral("&Save"));
    cmdDelete = newButton(body(), "cmdDelete", QStringLiteral("&Delete"));
    cmdCancel = newButton(body(), "cmdCancel", QStringLiteral("Cance&l"));
    auto* cmdClose = newButton(body(), "cmdClose", QStringLiteral("&Close"));
    for (QPushButton* b : {cmdNew, cmdSave, cmdDelete, cmdCancel, cmdClose})
        savedButtons->addWidget(b);
    right->addLayout(savedButtons);
    auto* savedBox = named(new QGroupBox(body()), "vkFrame2");
    auto* savedLayout = new QVBoxLayout(savedBox);
    lvUDF = named(new QTreeWidget(savedBox), "lvUDF");
    lvUDF->setColumnCount(2);
    lvUDF->setHeaderLabels({QStringLiteral("Code"), QStringLiteral("Name")});
    lvUDF->setRootIsDecorated(false);
    savedLayout->addWidget(lvUDF);
    auto* searchRow = new QHBoxLayout;
    MSEARCH = named(new QLineEdit(savedBox), "MSEARCH");
    OCODE = named(new QRadioButton(QStringLiteral("Code"), savedBox), "OCODE");
    ONAME = named(new QRadioButton(QStringLiteral("Name"), savedBox), "ONAME");
    searchRow->addWidget(MSEARCH);
    searchRow->addWidget(OCODE);
    searchRow->addWidget(ONAME);
    savedLayout->addLayout(searchRow);
    right->addWidget(savedBox);

    // The result, shown in place of the builder when a view finds rows.
    frameReport = named(new QGroupBox(body()), "frameReport");
    auto* reportLayout = new QVBoxLayout(frameReport);
    lvReport = named(new QTableView(frameReport), "lvReport");
    lvReport->setModel(&m_model.result());
    lvReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    reportLayout->addWidget(lvReport);
    PBar1 = named(new QProgressBar(frameReport), "PBar1");
    PBar1->hide();
    reportLayout->addWidget(PBar1);
    auto* reportButtons = new QHBoxLayout;
    cmdExportExcel = newButton(frameReport, "cmdExportExcel", QStringLiteral("&Export to Excel"));
    auto* cmdClose2 = newButton(frameReport, "cmdClose2", QStringLiteral("&Close"));
    reportButtons->addWidget(cmdExportExcel);
    reportButtons->addWidget(cmdClose2);
    reportLayout->addLayout(reportButtons);
    frameReport->hide();
    right->addWidget(frameReport);
    outer->addLayout(right, 2);

    connect(lvTable, &QListWidget::currentRowChanged, this, [this] { guarded("lvTable_Click", [this] { lvTable_Click(); }); });
    connect(lvField, &QListWidget::itemDoubleClicked, this, [this] { guarded("lvField_DblClick", [this] { pickSelectedField(); }); });
    connect(lvValue, &QListWidget::itemDoubleClicked, this, [this] { guarded("lvValue_DblClick", [this] { removeSelectedPicked(); }); });
    for (QWidget* w : {static_cast<QWidget*>(lvField), static_cast<QWidget*>(lvValue), static_cast<QWidget*>(vsUDF)})
        w->installEventFilter(this);
    connect(cmdView, &QPushButton::clicked, this, &frmRep_Build2::cmdView_Click);
    connect(refreshAll, &QPushButton::clicked, this, [this] { guarded("cmdRefresh_All_Click", [this] { cmdRefresh_All_Click(); }); });
    connect(refreshConditions, &QPushButton::clicked, this,
            [this] { guarded("cmdRefresh_Condition_Click", [this] { cmdRefresh_Condition_Click(); }); });
    connect(cmdNew, &QPushButton::clicked, this, [this] { guarded("cmdNew_Click", [this] { cmdNew_Click(); }); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { guarded("cmdSave_Click", [this] { cmdSave_Click(); }); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { guarded("cmdDelete_Click", [this] { cmdDelete_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { guarded("cmdCancel_Click", [this] { cmdCancel_Click(); }); });
    connect(cmdClose, &QPushButton::clicked, this, &MenuForm::unload);
    connect(cmdClose2, &QPushButton::clicked, this, [this, cmdClose] {
        frameReport->hide();
        cmdClose->show();
    });
    connect(cmdView, &QPushButton::clicked, this, [this, cmdClose] { cmdClose->setVisible(!frameReport->isVisible()); });
    connect(cmdExportExcel, &QPushButton::clicked, this, [this] { guarded("cmdExportExcel_Click", [this] { cmdExportExcel_Click(); }); });
    connect(lvUDF, &QTreeWidget::itemClicked, this, [this] { guarded("lvUDF_Click", [this] { lvUDF_Click(); }); });
    connect(MSEARCH, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!OCODE->isChecked() && !ONAME->isChecked())
            return;
        const int i = m_model.findSaved(text, OCODE->isChecked());
        if (i >= 0)
            lvUDF->setCurrentItem(lvUDF->topLevelItem(i));
    });
    connect(CUDF_VALUE, &QCheckBox::clicked, this, [this] { guarded("CUDF_VALUE_Click", [this] { CUDF_VALUE_Click(); }); });
    connect(cmdUDFView, &QPushButton::clicked, frameUDF, &QWidget::show);
    connect(cmdOK, &QPushButton::clicked, frameUDF, &QWidget::hide);
    showFrames();
}

void frmRep_Build2::buildConditions(QWidget* parent)
{
    auto* grid = new QGridLayout(parent);
    int at = 0;
    auto frame = [&](const char* name, const char* key, const QString& caption, std::initializer_list<QWidget*> boxes) {
        auto* f = named(new QGroupBox(caption, parent), name);
        auto* row = new QHBoxLayout(f);
        for (QWidget* b : boxes) {
            b->setParent(f);
            row->addWidget(b);
        }
        grid->addWidget(f, at / 2, at % 2);
        ++at;
        m_frames.insert(QLatin1String(key), f);
        return f;
    };
    cmbEmp_Code1 = typedBox(parent, "cmbEmp_Code1");
    cmbEmp_Code2 = typedBox(parent, "cmbEmp_Code2");
    frame("frameEmp_code", "EMP_CODE", QStringLiteral("Emp Code >=, <="), {cmbEmp_Code1, cmbEmp_Code2});
    lstEmp = multiList(parent, "lstEmp");
    frame("frameEmp_name", "EMP_NAME", QStringLiteral("Emp Name ="), {lstEmp});
    cmbDepartment = typedBox(parent, "cmbDepartment");
    frame("frameDepartment", "DEPARTMENT", QStringLiteral("Department   ="), {cmbDepartment});
    cmbDesignation = typedBox(parent, "cmbDesignation");
    frame("frameDesignation", "DESIGNATION", QStringLiteral("Designation  ="), {cmbDesignation});
    cmbDate1 = typedBox(parent, "cmbDate1");
    cmbDate2 = typedBox(parent, "cmbDate2");
    frame("frameDate", "ATTEND_DATE", QStringLiteral("Attend Date  >=, <="), {cmbDate1, cmbDate2});
    lstEDPS = multiList(parent, "lstEDPS");
    frame("frameEDPS", "EDPS", QStringLiteral("EDPS      ="), {lstEDPS})->hide();
    lstLocation = multiList(parent, "lstLocation");
    frame("frameLocation", "LOCATION", QStringLiteral("Location      ="), {lstLocation});
    cmbSalMonth1 = typedBox(parent, "cmbSalMonth1");
    cmbSalMonth2 = typedBox(parent, "cmbSalMonth2");
    frame("frameSalMonth", "SAL_MONTH", QStringLiteral("Sal Month >=, <="), {cmbSalMonth1, cmbSalMonth2});
    cmbShift = typedBox(parent, "cmbShift");
    frame("frameShift", "SHIFT", QStringLiteral("Shift ="), {cmbShift});
    cmbStatus = typedBox(parent, "cmbStatus");
    frame("frameStatus", "STATUS", QStringLiteral("Status ="), {cmbStatus});
    cmbBank = typedBox(parent, "cmbBank");
    frame("frameBank", "BANK", QStringLiteral("Bank          ="), {cmbBank});
    cmbGrade = typedBox(parent, "cmbGrade");
    frame("frameGrade", "GRADE", QStringLiteral("Grade="), {cmbGrade});
    cmbDOR1 = typedBox(parent, "cmbDOR1");
    cmbDOR2 = typedBox(parent, "cmbDOR2");
    frame("frameDOR", "DOR", QStringLiteral("DOR >=, <="), {cmbDOR1, cmbDOR2});
    cmbLeaveMonth = typedBox(parent, "cmbLeaveMonth", false);
    frame("frameLeaveMonth", "LEAVE_MONTH", QStringLiteral("Leave="), {cmbLeaveMonth});
    cmbDOJ1 = named(new QLineEdit(parent), "cmbDOJ1");
    cmbDOJ2 = named(new QLineEdit(parent), "cmbDOJ2");
    for (QLineEdit* e : {cmbDOJ1, cmbDOJ2})
        e->setInputMask(QStringLiteral("99/99/9999"));
    frame("frameDOJ", "DOJ", QStringLiteral("DOJ >=, <="), {cmbDOJ1, cmbDOJ2});
    pairUp(cmbEmp_Code1, cmbEmp_Code2);
    pairUp(cmbDate1, cmbDate2);
    pairUp(cmbSalMonth1, cmbSalMonth2);
    pairUp(cmbDOR1, cmbDOR2);
}

void frmRep_Build2::Form_Load_Event()
{
    guarded("Form_Load_Event", [this] {
        m_model.load(session().payroll, session().viewEmpOnly != 0);
        lvTable->blockSignals(true);
        lvTable->clear();
        lvTable->addItems(m_model.areas());
        lvTable->blockSignals(false);
        Refresh_Grid();
        showPicked();
    });
}

void frmRep_Build2::Refresh_Grid()
{
    m_model.refreshSaved();
    showSavedList();
    cmdRefresh_Condition_Click();
}

void frmRep_Build2::showSavedList()
{
    lvUDF->clear();
    for (const SavedReport& r : m_model.savedReports()) {
        auto* item = new QTreeWidgetItem(lvUDF, {r.code, r.name});
        item->setData(0, Qt::UserRole, r.id);
    }
}

void frmRep_Build2::lvTable_Click()
{
    lvField->clear();
    m_area = lvTable->currentItem() ? lvTable->currentItem()->text() : QString();
    for (const CatalogueField& f : m_model.fieldsOf(m_area))
        lvField->addItem(f.shownName);
}

void frmRep_Build2::pickSelectedField()
{
    const int row = lvField->currentRow();
    const QList<CatalogueField> fields = m_model.fieldsOf(m_area);
    if (row < 0 || row >= fields.size())
        return;
    takeBoxes();
    if (m_model.pick(fields.at(row)))
        showPicked();
}

void frmRep_Build2::removeSelectedPicked()
{
    const int row = lvValue->currentRow();
    if (row < 0)
        return;
    takeBoxes();
    m_model.removePicked(row);
    showDefinition();
}

void frmRep_Build2::movePicked(int delta)
{
    const int row = lvValue->currentRow();
    if (m_model.movePicked(row, delta)) {
        showPicked();
        lvValue->setCurrentRow(row + delta);
    }
}

void frmRep_Build2::showPicked()
{
    lvValue->clear();
    for (const PickedField& p : m_model.picked())
        lvValue->addItem(p.shownName);
    showFrames();
}

void frmRep_Build2::showFrames()
{
    for (auto it = m_frames.constBegin(); it != m_frames.constEnd(); ++it)
        it.value()->setEnabled(m_model.conditionOn(it.key()));
    const bool udf = m_model.userFieldFilterAvailable();
    CUDF_VALUE->setEnabled(udf);
    cmdUDFView->setEnabled(udf && m_model.userFieldFilterOn());
    if (!udf)
        CUDF_VALUE->setChecked(false);
}

void frmRep_Build2::fillBoxes()
{
    fill(cmbEmp_Code1, m_model.choices(QStringLiteral("EMP_CODE")));
    fill(cmbEmp_Code2, m_model.choices(QStringLiteral("EMP_CODE")));
    fill(lstEmp, m_model.choices(QStringLiteral("EMP_NAME")));
    fill(cmbDepartment, m_model.choices(QStringLiteral("DEPARTMENT")));
    fill(cmbDesignation, m_model.choices(QStringLiteral("DESIGNATION")));
    fill(cmbDate1, m_model.choices(QStringLiteral("ATTEND_DATE")));
    fill(cmbDate2, m_model.choices(QStringLiteral("ATTEND_DATE")));
    fill(cmbStatus, m_model.choices(QStringLiteral("STATUS")));
    fill(cmbShift, m_model.choices(QStringLiteral("SHIFT")));
    fill(cmbBank, m_model.choices(QStringLiteral("BANK")));
    fill(cmbGrade, m_model.choices(QStringLiteral("GRADE")));
    fill(lstLocation, m_model.choices(QStringLiteral("LOCATION")));
    fill(lstEDPS, m_model.choices(QStringLiteral("EDPS")));
    fill(cmbSalMonth1, m_model.choices(QStringLiteral("SAL_MONTH")));
    fill(cmbSalMonth2, m_model.choices(QStringLiteral("SAL_MONTH")));
    fill(cmbDOR1, m_model.choices(QStringLiteral("DOR")));
    fill(cmbDOR2, m_model.choices(QStringLiteral("DOR")));
    fill(cmbLeaveMonth, m_model.choices(QStringLiteral("LEAVE_MONTH")));
    cmbLeaveMonth->setCurrentIndex(0);
}

// The boxes' values into the model's definition.
void frmRep_Build2::takeBoxes()
{
    auto pair = [&](const char* key, QComboBox* a, QComboBox* b) {
        m_model.setCondition(QLatin1String(key), {a->currentText(), b ? b->currentText() : QString(), {}});
    };
    pair("EMP_CODE", cmbEmp_Code1, cmbEmp_Code2);
    pair("DEPARTMENT", cmbDepartment, nullptr);
    pair("DESIGNATION", cmbDesignation, nullptr);
    pair("ATTEND_DATE", cmbDate1, cmbDate2);
    pair("STATUS", cmbStatus, nullptr);
    pair("SHIFT", cmbShift, nullptr);
    pair("BANK", cmbBank, nullptr);
    pair("GRADE", cmbGrade, nullptr);
    pair("SAL_MONTH", cmbSalMonth1, cmbSalMonth2);
    pair("DOR", cmbDOR1, cmbDOR2);
    pair("LEAVE_MONTH", cmbLeaveMonth, nullptr);
    m_model.setCondition(QStringLiteral("DOJ"), {maskedDate(cmbDOJ1), maskedDate(cmbDOJ2), {}});
    m_model.setCondition(QStringLiteral("EMP_NAME"), {{}, {}, selected(lstEmp)});
    m_model.setCondition(QStringLiteral("LOCATION"), {{}, {}, selected(lstLocation)});
    m_model.setCondition(QStringLiteral("EDPS"), {{}, {}, selected(lstEDPS)});
    m_model.setSort(CSORT->isChecked(), OOneField->isChecked()   ? SortExtent::FirstField
                                        : OTwoField->isChecked() ? SortExtent::FirstTwoFields
                                                                 : SortExtent::All);
}

// The model's definition into the boxes.
void frmRep_Build2::showDefinition()
{
    auto text = [&](QComboBox* box, const QString& value) {
        if (box->isEditable())
            box->setEditText(value);
        else
            box->setCurrentIndex(std::max(0, box->findText(value)));
    };
    auto pair = [&](const char* key, QComboBox* a, QComboBox* b) {
        const ConditionValue v = m_model.condition(QLatin1String(key));
        text(a, v.from);
        if (b)
            text(b, v.to);
    };
    pair("EMP_CODE", cmbEmp_Code1, cmbEmp_Code2);
    pair("DEPARTMENT", cmbDepartment, nullptr);
    pair("DESIGNATION", cmbDesignation, nullptr);
    pair("ATTEND_DATE", cmbDate1, cmbDate2);
    pair("STATUS", cmbStatus, nullptr);
    pair("SHIFT", cmbShift, nullptr);
    pair("BANK", cmbBank, nullptr);
    pair("GRADE", cmbGrade, nullptr);
    pair("SAL_MONTH", cmbSalMonth1, cmbSalMonth2);
    pair("DOR", cmbDOR1, cmbDOR2);
    pair("LEAVE_MONTH", cmbLeaveMonth, nullptr);
    cmbDOJ1->setText(m_model.condition(QStringLiteral("DOJ")).from);
    cmbDOJ2->setText(m_model.condition(QStringLiteral("DOJ")).to);
    select(lstEmp, m_model.condition(QStringLiteral("EMP_NAME")).values);
    select(lstLocation, m_model.condition(QStringLiteral("LOCATION")).values);
    select(lstEDPS, m_model.condition(QStringLiteral("EDPS")).values);
    CSORT->setChecked(m_model.sort());
    switch (m_model.sortExtent()) {
    case SortExtent::FirstField:
        OOneField->setChecked(true);
        break;
    case SortExtent::FirstTwoFields:
        OTwoField->setChecked(true);
        break;
    case SortExtent::All:
        OAll->setChecked(true);
        break;
    case SortExtent::None:
        break;
    }
    MCODE->setText(m_model.code());
    MNAME->setText(m_model.name());
    MCODE->setEnabled(m_model.loadedId() == 0);
    CUDF_VALUE->setChecked(m_model.userFieldFilterOn());
    showUserFields();
    showPicked();
}

void frmRep_Build2::showUserFields()
{
    const QList<UserFieldRow>& rows = m_model.userFieldRows();
    vsUDF->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const UserFieldRow& r = rows.at(i);
        const QStringList cells{QString::number(i + 1), r.code, r.name, quotedValues(r.values)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            item->setData(Qt::UserRole, r.id);
            vsUDF->setItem(i, c, item);
        }
    }
}

void frmRep_Build2::cmdRefresh_Condition_Click()
{
    takeBoxes();
    m_model.refreshConditions();
    fillBoxes();
    showUserFields();
    showFrames();
}

void frmRep_Build2::cmdRefresh_All_Click()
{
    const QString code = MCODE->text(), name = MNAME->text();
    const bool codeEnabled = MCODE->isEnabled();
    m_model.newReport();
    cmdRefresh_Condition_Click();
    lvField->clear();
    showDefinition();
    MCODE->setText(code);
    MNAME->setText(name);
    MCODE->setEnabled(codeEnabled);
}

void frmRep_Build2::cmdNew_Click()
{
    m_model.newReport();
    cmdRefresh_Condition_Click();
    lvField->clear();
    showDefinition();
}

void frmRep_Build2::cmdCancel_Click()
{
    MSEARCH->clear();
    cmdNew_Click();
    Refresh_Grid();
}

void frmRep_Build2::cmdSave_Click()
{
    takeBoxes();
    const SaveResult r = m_model.save(MCODE->text(), MNAME->text());
    Messages::info(r.message);
    switch (r.outcome) {
    case SaveOutcome::Saved:
        cmdCancel_Click();
        break;
    case SaveOutcome::CodeEmpty:
        MCODE->setFocus();
        break;
    case SaveOutcome::NameEmpty:
        MNAME->setFocus();
        break;
    default:
        break;
    }
}

void frmRep_Build2::cmdDelete_Click()
{
    if (m_model.loadedId() == 0) {
        Messages::info(QStringLiteral("Select a saved report to delete."));
        return;
    }
    if (!Messages::question(QStringLiteral("Are You Sure To Delete...") + QStringLiteral("\n\n") + m_model.code(), {}, false))
        return;
    const DeleteOutcome d = m_model.deleteLoaded();
    Messages::info(d.message);
    cmdCancel_Click();
}

void frmRep_Build2::lvUDF_Click()
{
    QTreeWidgetItem* item = lvUDF->currentItem();
    if (!item)
        return;
    const LoadOutcome o = m_model.loadSaved(item->data(0, Qt::UserRole).toLongLong());
    if (o.status != LoadStatus::Loaded) {
        Messages::info(o.message);
        return;
    }
    cmdRefresh_Condition_Click(); // fresh choices; the loaded values are put back below
    m_model.loadSaved(item->data(0, Qt::UserRole).toLongLong());
    showDefinition();
}

void frmRep_Build2::CUDF_VALUE_Click()
{
    m_model.setUserFieldFilterOn(CUDF_VALUE->isChecked());
    showUserFields();
    cmdUDFView->setEnabled(CUDF_VALUE->isChecked());
    if (CUDF_VALUE->isChecked())
        frameUDF->show();
}

void frmRep_Build2::chooseUserFieldValues(int row)
{
    if (row < 0 || row >= m_model.userFieldRows().size() || m_model.userFieldRows().at(row).code.isEmpty())
        return;
    const qint64 id = m_model.userFieldRows().at(row).id;
    const QStringList values = m_model.userFieldValueChoices(id);
    QStringList chosen;
    if (values.isEmpty()) {
        Messages::info(QStringLiteral("Record Not Found..."));
    } else {
        QDialog dialog(this);
        dialog.setObjectName(QStringLiteral("frmSelectValues"));
        dialog.setWindowTitle(m_model.userFieldRows().at(row).name);
        auto* layout = new QVBoxLayout(&dialog);
        auto* list = multiList(&dialog, "lstValues");
        list->setMaximumHeight(QWIDGETSIZE_MAX);
        list->addItems(values);
        select(list, m_model.userFieldRows().at(row).values);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(list);
        layout->addWidget(buttons);
        if (services().runModal(dialog) == QDialog::Accepted)
            chosen = selected(list);
    }
    m_model.setUserFieldValues(id, chosen);
    CUDF_VALUE->setChecked(m_model.userFieldFilterOn());
    showUserFields();
}

void frmRep_Build2::cmdView_Click()
{
    takeBoxes();
    const ViewOutcome v = m_model.view();
    switch (v.status) {
    case ViewStatus::NothingPicked:
        return;
    case ViewStatus::NotFound:
    case ViewStatus::Refused:
        Messages::info(v.message);
        return;
    case ViewStatus::Failed:
        Messages::critical(v.message, QLatin1String(Messages::kErrorTitle));
        return;
    case ViewStatus::Shown:
        break;
    }
    lvReport->resizeColumnsToContents();
    frameReport->show();
    if (v.capped)
        Messages::info(v.message);
}

void frmRep_Build2::cmdExportExcel_Click()
{
    if (!Messages::question(QStringLiteral("Do You Really Want To Export The Data.?")))
        return;
    const ExportOutcome e = m_model.exportResult();
    if (!e.written) {
        Messages::info(e.message);
        return;
    }
    PBar1->setMaximum(m_model.result().rowCount());
    PBar1->setValue(m_model.result().rowCount());
    PBar1->show();
    Messages::info(QStringLiteral("Exported to : ") + QDir::toNativeSeparators(e.file));
    services().openFile(e.file);
}

bool frmRep_Build2::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return MenuForm::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == lvField && key->key() == Qt::Key_Insert) {
        guarded("lvField_KeyDown", [this] { pickSelectedField(); });
        return true;
    }
    if (watched == lvValue) {
        if (key->key() == Qt::Key_Delete) {
            guarded("lvValue_KeyDown", [this] { removeSelectedPicked(); });
            return true;
        }
        if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            movePicked(key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    if (watched == vsUDF && key->key() == Qt::Key_F2 && vsUDF->currentColumn() == 3) {
        guarded("vsUDF_KeyDown", [this] { chooseUserFieldValues(vsUDF->currentRow()); });
        return true;
    }
    return MenuForm::eventFilter(watched, event);
}

} // namespace zorv

#include "moc_frmrep_build2.cpp"
