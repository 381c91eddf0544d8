#include "builder/older/forms/frmrep_build.h"

#include "foundation/common/messages.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/context/sqllists.h"
#include "security/forms/currentrights.h"
#include "builder/reportbuildermodel.h"
#include "security/userrights.h"
#include "ui/formregistry.h"
#include "ui/gridhelpers.h"
#include "ui/scrollpanel.h"
#include "ui/lookups.h"
#include "ui/uiservices.h"
#include "ui/widgethelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zorv {

using namespace builder;
using namespace builder::older;

namespace {

const QString kForm = QStringLiteral("frmRep_Build");
// The menu item whose rights the builder's actions check: the current report builder's, which
// this one stands beside.
const QString kItem = QStringLiteral("mnuReportBuilder");

QTreeWidget* pickerList(QWidget* parent, const char* name, const QStringList& headings)
{
    auto* t = new QTreeWidget(parent);
    t->setObjectName(QLatin1String(name));
    t->setRootIsDecorated(false);
    t->setColumnCount(int(headings.size()));
    t->setHeaderLabels(headings);
    for (int c = 1; c < headings.size(); ++c)
        t->setColumnHidden(c, true);
    return t;
}

void fillTree(QTreeWidget* t, const QList<PickedField>& fields)
{
    t->clear();
    for (const PickedField& f : fields)
        t->addTopLevelItem(new QTreeWidgetItem(QStringList{f.shownName, f.column, f.table}));
}

struct FrameSpec {
    Frame frame;
    const char* name;
    std::vector<std::pair<const char*, int>> boxes; // label, Box (-1: the frame's list)
    bool editable;
};

} // namespace

void registerEarlierBuilderForms()
{
    registerForm<frmRep_Build>(kForm);
}

frmRep_Build::frmRep_Build()
    : MenuForm(kForm)
{
    setWindowTitle(QStringLiteral("Report Builder"));
    // The pages scroll on a small screen.
    auto* outer = new QVBoxLayout(body());
    auto* pagesLayout = new QVBoxLayout(addScrollingPanel(outer));
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    pagesLayout->addWidget(m_pages);

    // ---- the builder (vkFrame3)
    auto* builderPage = new QWidget(m_pages);
    builderPage->setObjectName(QStringLiteral("vkFrame3"));
    auto* grid = new QGridLayout(builderPage);

    auto* saved = new QFrame(builderPage);
    auto* savedLayout = new QGridLayout(saved);
    OCODE = new QRadioButton(QStringLiteral("Code"), saved);
    OCODE->setObjectName(QStringLiteral("OCODE"));
    ONAME = new QRadioButton(QStringLiteral("Name"), saved);
    ONAME->setObjectName(QStringLiteral("ONAME"));
    MSEARCH = new QLineEdit(saved);
    MSEARCH->setObjectName(QStringLiteral("MSEARCH"));
    lvUDF = new QTreeWidget(saved);
    lvUDF->setObjectName(QStringLiteral("lvUDF"));
    lvUDF->setRootIsDecorated(false);
    lvUDF->setHeaderLabels({QStringLiteral("Code"), QStringLiteral("Name")});
    Show_List_Rows(lvUDF, 4);
    MCODE = new QLineEdit(saved);
    MCODE->setObjectName(QStringLiteral("MCODE"));
    MNAME = new QLineEdit(saved);
    MNAME->setObjectName(QStringLiteral("MNAME"));
    savedLayout->addWidget(OCODE, 0, 0);
    savedLayout->addWidget(ONAME, 0, 1);
    savedLayout->addWidget(MSEARCH, 1, 0, 1, 4);
    savedLayout->addWidget(lvUDF, 2, 0, 1, 4);
    savedLayout->addWidget(new QLabel(QStringLiteral("Code:"), saved), 3, 0);
    savedLayout->addWidget(MCODE, 3, 1, 1, 3);
    savedLayout->addWidget(new QLabel(QStringLiteral("Name:"), saved), 4, 0);
    savedLayout->addWidget(MNAME, 4, 1, 1, 3);
    auto* cmdNew = namedButton(saved, "cmdNew", QStringLiteral("&New"), false);
    auto* cmdSave = namedButton(saved, "cmdSave", QStringLiteral("&Save"), false);
    auto* cmdDelete = namedButton(saved, "cmdDelete", QStringLiteral("&Delete"), false);
    auto* cmdCancel = namedButton(saved, "cmdCancel", QStringLiteral("&Cancel"), false);
    savedLayout->addWidget(cmdNew, 5, 0);
    savedLayout->addWidget(cmdSave, 5, 1);
    savedLayout->addWidget(cmdDelete, 5, 2);
    savedLayout->addWidget(cmdCancel, 5, 3);
    grid->addWidget(saved, 0, 0, 2, 1);

    lvTable = new QListWidget(builderPage);
    lvTable->setObjectName(QStringLiteral("lvTable"));
    lvField = pickerList(builderPage, "lvField", {QStringLiteral("UDF Code"), QStringLiteral("UDF Name"), QString()});
    lvValue = pickerList(builderPage, "lvValue", {QStringLiteral("UDF Code"), QStringLiteral("UDF Name"), QString()});
    grid->addWidget(lvTable, 0, 1);
    auto* fieldBox = new QVBoxLayout;
    fieldBox->addWidget(lvField);
    fieldBox->addWidget(new QLabel(QStringLiteral("(Double click/Press Insert to add)"), builderPage));
    grid->addLayout(fieldBox, 0, 2);
    auto* valueBox = new QVBoxLayout;
    valueBox->addWidget(lvValue);
    valueBox->addWidget(new QLabel(QStringLiteral("(Double click/Press Delete to delete)"), builderPage));
    grid->addLayout(valueBox, 0, 3);

    auto* sortBar = new QFrame(builderPage);
    sortBar->setObjectName(QStringLiteral("vkFrame4"));
    auto* sortLayout = new QHBoxLayout(sortBar);
    CSORT = new QCheckBox(QStringLiteral("Sort"), sortBar);
    CSORT->setObjectName(QStringLiteral("CSORT"));
    OOneField = new QRadioButton(QStringLiteral("First field"), sortBar);
    OOneField->setObjectName(QStringLiteral("OOneField"));
    OTwoField = new QRadioButton(QStringLiteral("First two fields"), sortBar);
    OTwoField->setObjectName(QStringLiteral("OTwoField"));
    OAll = new QRadioButton(QStringLiteral("All"), sortBar);
    OAll->setObjectName(QStringLiteral("OAll"));
    for (QWidget* w : {static_cast<QWidget*>(CSORT), static_cast<QWidget*>(OOneField), static_cast<QWidget*>(OTwoField),
                       static_cast<QWidget*>(OAll)})
        sortLayout->addWidget(w);
    grid->addWidget(sortBar, 1, 1, 1, 3);

    // ---- the condition frames
    auto* conditions = new QFrame(builderPage);
    conditions->setObjectName(QStringLiteral("vkFrame5"));
    auto* condLayout = new QGridLayout(conditions);
    condLayout->addWidget(new QLabel(QStringLiteral("Conditions"), conditions), 0, 0);
    const std::vector<FrameSpec> specs = {
        {Frame::EmpCode, "frameEmp_code", {{"Emp Code >=", int(Box::EmpCode1)}, {"<=", int(Box::EmpCode2)}}, true},
        {Frame::EmpName, "frameEmp_name", {{"Emp Name =", -1}}, false},
        {Frame::Edps, "frameEDPS", {{"EDPS      =", -1}}, false},
        {Frame::Location, "frameLocation", {{"Location      =", -1}}, false},
        {Frame::Department, "frameDepartment", {{"Department   =", int(Box::Department)}}, true},
        {Frame::Designation, "frameDesignation", {{"Designation  =", int(Box::Designation)}}, true},
        {Frame::Bank, "frameBank", {{"Bank          =", int(Box::Bank)}}, true},
        {Frame::Dor, "frameDOR", {{"DOR >=", int(Box::Dor1)}, {"<=", int(Box::Dor2)}}, true},
        {Frame::SalMonth, "frameSalMonth", {{"Sal Month >=", int(Box::SalMonth1)}, {"<=", int(Box::SalMonth2)}}, true},
        {Frame::Date, "frameDate", {{"Attend Date  >=", int(Box::Date1)}, {"<=", int(Box::Date2)}}, true},
        {Frame::Shift, "frameShift", {{"Shift =", int(Box::Shift)}}, true},
        {Frame::Status, "frameStatus", {{"Status =", int(Box::Status)}}, true},
        {Frame::Grade, "frameGrade", {{"Grade=", int(Box::Grade)}}, true},
        {Frame::LeaveMonth, "frameLeaveMonth", {{"Leave=", int(Box::LeaveMonth)}}, false},
    };
    static const char* const boxNames[kBoxCount] = {"cmbEmp_Code1", "cmbEmp_Code2", "cmbEmp_Name", "cmbDOR1", "cmbDOR2",
                                                    "cmbDepartment", "cmbDesignation", "cmbDate1", "cmbDate2", "cmbStatus",
                                                    "cmbShift", "cmbLocation", "cmbEDPS", "cmbSalMonth1", "cmbSalMonth2",
                                                    "cmbGrade", "cmbBank", "cmbLeaveMonth"};
    int at = 1;
    for (const FrameSpec& s : specs) {
        auto* f = new QFrame(conditions);
        f->setObjectName(QLatin1String(s.name));
        auto* l = new QHBoxLayout(f);
        for (const auto& [label, box] : s.boxes) {
            l->addWidget(new QLabel(QLatin1String(label), f));
            if (box < 0) {
                auto* list = new QListWidget(f);
                list->setSelectionMode(QAbstractItemView::MultiSelection);
                list->setMaximumHeight(80);
                const char* name = s.frame == Frame::EmpName ? "lstEmp" : s.frame == Frame::Edps ? "lstEDPS" : "lstLocation";
                list->setObjectName(QLatin1String(name));
                (s.frame == Frame::EmpName ? lstEmp : s.frame == Frame::Edps ? lstEDPS : lstLocation) = list;
                // The pick-only box beside the list shows a loaded definition's text; the view reads the list.
                const Box beside = s.frame == Frame::EmpName ? Box::EmpName : s.frame == Frame::Edps ? Box::Edps : Box::Location;
                auto* pick = new QComboBox(f);
                pick->setObjectName(QLatin1String(boxNames[size_t(beside)]));
                m_boxes[size_t(beside)] = pick;
                l->addWidget(list);
                l->addWidget(pick);
                continue;
            }
            auto* c = new QComboBox(f);
            c->setObjectName(QLatin1String(boxNames[box]));
            c->setEditable(s.editable);
            c->installEventFilter(this);
            m_boxes[size_t(box)] = c;
            l->addWidget(c);
            const Box b = Box(box);
            connect(c, &QComboBox::activated, this, [this, c, b](int) {
                if (m_filling)
                    return;
                m_model.pickRangeEntry(b, c->currentText());
                fillBoxes();
            });
        }
        f->setEnabled(false);
        m_frames[size_t(s.frame)] = f;
        condLayout->addWidget(f, at / 2 + 1, at % 2);
        ++at;
    }
    grid->addWidget(conditions, 2, 0, 1, 4);

    auto* bottom = new QHBoxLayout;
    auto* cmdView = namedButton(builderPage, "cmdView", QStringLiteral("&View Report"), false);
    auto* cmdRefreshAll = namedButton(builderPage, "cmdRefresh_All", QStringLiteral("&Refresh All"), false);
    auto* cmdRefreshCond = namedButton(builderPage, "cmdRefresh_Condition", QStringLiteral("Re&fresh Conditions"), false);
    auto* cmdClose = namedButton(builderPage, "cmdClose", QStringLiteral("C&lose"), false);
    CUDF_VALUE = new QCheckBox(QStringLiteral("UDF"), builderPage);
    CUDF_VALUE->setObjectName(QStringLiteral("CUDF_VALUE"));
    cmdUDFView = namedButton(builderPage, "cmdUDFView", QStringLiteral("&View"), false);
    for (QWidget* w : {static_cast<QWidget*>(cmdView), static_cast<QWidget*>(cmdRefreshAll), static_cast<QWidget*>(cmdRefreshCond),
                       static_cast<QWidget*>(cmdClose)})
        bottom->addWidget(w);
    bottom->addStretch();
    bottom->addWidget(CUDF_VALUE);
    bottom->addWidget(cmdUDFView);
    grid->addLayout(bottom, 3, 0, 1, 4);

    frameUDF = new QFrame(builderPage);
    frameUDF->setObjectName(QStringLiteral("frameUDF"));
    auto* udfLayout = new QVBoxLayout(frameUDF);
    vsUDF = new QTableWidget(0, 5, frameUDF);
    vsUDF->setObjectName(QStringLiteral("vsUDF"));
    vsUDF->setHorizontalHeaderLabels({QStringLiteral("SrNo."), QStringLiteral("UDF_ID"), QStringLiteral("UDF Code"),
                                      QStringLiteral("UDF Name"), QStringLiteral("UDF Value")});
    vsUDF->setColumnHidden(1, true);
    vsUDF->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vsUDF->installEventFilter(this);
    udfLayout->addWidget(vsUDF);
    udfLayout->addWidget(new QLabel(QStringLiteral("Press F2 for selection"), frameUDF));
    auto* cmdOK = namedButton(frameUDF, "cmdOK", QStringLiteral("&OK"), false);
    udfLayout->addWidget(cmdOK);
    frameUDF->setVisible(false);
    grid->addWidget(frameUDF, 4, 0, 1, 4);
    m_pages->addWidget(builderPage);

    // ---- the rows (frameReport)
    auto* report = new QWidget(m_pages);
    report->setObjectName(QStringLiteral("frameReport"));
    auto* reportLayout = new QVBoxLayout(report);
    lvReport = new QTableView(report);
    lvReport->setObjectName(QStringLiteral("lvReport"));
    lvReport->setModel(&m_model.result());
    lvReport->verticalHeader()->setVisible(false);
    reportLayout->addWidget(lvReport);
    auto* reportButtons = new QHBoxLayout;
    auto* cmdExport = namedButton(report, "cmdExportExcel", QStringLiteral("&Export to Excel"), false);
    auto* cmdClose2 = namedButton(report, "cmdClose2", QStringLiteral("Close"), false);
    reportButtons->addWidget(cmdExport);
    reportButtons->addStretch();
    reportButtons->addWidget(cmdClose2);
    reportLayout->addLayout(reportButtons);
    m_pages->addWidget(report);

    CSORT->setChecked(true);
    OAll->setChecked(true);
    CUDF_VALUE->setEnabled(false);
    cmdUDFView->setEnabled(false);

    lvField->installEventFilter(this);
    lvValue->installEventFilter(this);
    lvUDF->installEventFilter(this);
    // A click refills the field list, and so do the arrow keys (event filter); other keys do not.
    connect(lvTable, &QListWidget::itemClicked, this, [this] { lvTable_Click(); });
    lvTable->installEventFilter(this);
    connect(lvField, &QTreeWidget::itemDoubleClicked, this, [this] { lvField_DblClick(); });
    connect(lvValue, &QTreeWidget::itemDoubleClicked, this, [this] { lvValue_DblClick(); });
    connect(lvUDF, &QTreeWidget::itemClicked, this, [this] { lvUDF_Click(); });
    connect(MSEARCH, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!OCODE->isChecked() && !ONAME->isChecked())
            return;
        const int row = m_model.MSEARCH_Change(text, OCODE->isChecked());
        if (row >= 0)
            lvUDF->setCurrentItem(lvUDF->topLevelItem(row));
    });
    connect(cmdNew, &QPushButton::clicked, this, [this] { cmdNew_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdView, &QPushButton::clicked, this, [this] { cmdView_Click(); });
    connect(cmdRefreshAll, &QPushButton::clicked, this, [this] { cmdRefresh_All_Click(); });
    connect(cmdRefreshCond, &QPushButton::clicked, this, [this] { cmdRefresh_Condition_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { unload(); });
    connect(cmdClose2, &QPushButton::clicked, this, [this] { cmdClose2_Click(); });
    connect(cmdExport, &QPushButton::clicked, this, [this] { cmdExportExcel_Click(); });
    connect(CUDF_VALUE, &QCheckBox::clicked, this, [this] { CUDF_VALUE_Click(); });
    connect(cmdUDFView, &QPushButton::clicked, this, [this] { frameUDF->setVisible(true); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { frameUDF->setVisible(false); });

    // The builder's own tab order, which Enter follows too.
    keepOwnTabOrder();
    auto box = [this](Box b) -> QWidget* { return m_boxes[size_t(b)]; };
    const std::vector<QWidget*> order{
        OCODE, ONAME, MSEARCH, lvUDF, MCODE, MNAME, cmdNew, cmdSave, cmdDelete, cmdCancel, lvTable, lvField, lvValue, CSORT,
        OOneField, OTwoField, OAll, box(Box::EmpCode1), box(Box::EmpCode2), lstEmp, lstEDPS, lstLocation, box(Box::Department),
        box(Box::Designation), box(Box::Bank), box(Box::Dor1), box(Box::Dor2), box(Box::SalMonth1), box(Box::SalMonth2),
        box(Box::Date1), box(Box::Date2), box(Box::Shift), box(Box::Status), box(Box::Grade), cmdView, cmdRefreshAll,
        cmdRefreshCond, cmdClose, box(Box::EmpName), box(Box::Edps), box(Box::Location), lvReport, cmdExport, cmdClose2,
        box(Box::LeaveMonth), CUDF_VALUE, cmdUDFView, vsUDF, cmdOK};
    for (size_t i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

bool frmRep_Build::allowed(int right)
{
    // The rights check says itself what it refuses.
    return security::checkRight(kItem, security::Right(right));
}

void frmRep_Build::Form_Load_Event()
{
    const payroll::PayrollContext& ctx = session().payroll;
    EarlierCatalogueOptions options;
    options.attendanceArea = !session().setting(Setting::OtherModuleLinkedMenuExeName).isEmpty();
    options.hodFromShortList = session().setting(Setting::ReportsFolderName).trimmed().toUpper() == QLatin1String("QUILLET");
    try {
        // Personal numbers and pay: the same rights as the current report builder's.
        m_model.Form_Load_Event(ctx, options, builderRights(ctx, false).fields);
    } catch (const std::exception& e) {
        Messages::error(e, kForm, QStringLiteral("Form_Load_Event"));
    }
    m_filling = true;
    lvTable->clear();
    lvTable->addItems(m_model.areas());
    m_filling = false;
    m_pages->setCurrentIndex(0);
    showState();
}

void frmRep_Build::sessionChanged()
{
    Form_Load_Event();
}

bool frmRep_Build::resultShown() const
{
    return m_pages->currentIndex() == 1;
}

void frmRep_Build::showPicked()
{
    fillTree(lvField, m_model.fieldList());
    fillTree(lvValue, m_model.picked());
}

void frmRep_Build::showUdf()
{
    const QList<older::UdfRow>& rows = m_model.udfRows();
    vsUDF->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells{QString::number(r + 1), QString::number(rows[r].id), rows[r].code, rows[r].name,
                                quotedValues(rows[r].values)};
        for (int c = 0; c < cells.size(); ++c)
            vsUDF->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    CUDF_VALUE->setChecked(m_model.udfChecked());
    CUDF_VALUE->setEnabled(m_model.udfCheckEnabled());
    cmdUDFView->setEnabled(m_model.udfViewEnabled());
}

void frmRep_Build::fillBoxes()
{
    m_filling = true;
    for (int b = 0; b < kBoxCount; ++b) {
        QComboBox* c = m_boxes[size_t(b)];
        c->clear();
        c->addItems(m_model.entries(Box(b)));
        const QString text = m_model.text(Box(b));
        const int i = c->findText(text, Qt::MatchExactly);
        if (c->isEditable())
            c->setEditText(text);
        else
            c->setCurrentIndex(i >= 0 ? i : (text.isEmpty() ? 0 : -1));
    }
    for (auto [list, which] : {std::pair{lstEmp, ListBox::Emp}, std::pair{lstLocation, ListBox::Location}, std::pair{lstEDPS, ListBox::Edps}}) {
        list->clear();
        list->addItems(m_model.listEntries(which));
        const QStringList chosen = m_model.selected(which);
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(chosen.contains(list->item(i)->text()));
    }
    m_filling = false;
}

void frmRep_Build::readBoxes()
{
    for (int b = 0; b < kBoxCount; ++b)
        if (m_boxes[size_t(b)]->isVisible() || m_boxes[size_t(b)]->isEditable() || Box(b) == Box::LeaveMonth)
            m_model.setText(Box(b), m_boxes[size_t(b)]->currentText());
    for (auto [list, which] : {std::pair{lstEmp, ListBox::Emp}, std::pair{lstLocation, ListBox::Location}, std::pair{lstEDPS, ListBox::Edps}}) {
        QStringList chosen;
        for (QListWidgetItem* i : list->selectedItems())
            chosen << i->text();
        m_model.setSelected(which, chosen);
    }
    m_model.setSort(CSORT->isChecked());
    m_model.setExtent(OOneField->isChecked() ? SortExtent::FirstField
                          : OTwoField->isChecked() ? SortExtent::FirstTwoFields
                          : OAll->isChecked()      ? SortExtent::All
                                                   : SortExtent::None);
    m_model.setCode(MCODE->text());
    m_model.setName(MNAME->text());
}

void frmRep_Build::showState()
{
    m_filling = true;
    lvUDF->clear();
    for (const SavedReport& s : m_model.savedList())
        lvUDF->addTopLevelItem(new QTreeWidgetItem(QStringList{s.code, s.name}));
    MCODE->setText(m_model.code());
    MNAME->setText(m_model.name());
    MCODE->setEnabled(m_model.codeEnabled());
    CSORT->setChecked(m_model.sort());
    OOneField->setChecked(m_model.extent() == SortExtent::FirstField);
    OTwoField->setChecked(m_model.extent() == SortExtent::FirstTwoFields);
    OAll->setChecked(m_model.extent() == SortExtent::All);
    for (int f = 0; f < kFrameCount; ++f)
        m_frames[size_t(f)]->setEnabled(m_model.frameEnabled(Frame(f)));
    m_filling = false;
    showPicked();
    fillBoxes();
    showUdf();
}

void frmRep_Build::lvTable_Click()
{
    if (m_filling || !lvTable->currentItem())
        return;
    try {
        readBoxes();
        m_model.lvTable_Click(lvTable->currentItem()->text());
    } catch (const std::exception& e) {
        Messages::error(e, kForm, QStringLiteral("lvTable_Click"));
    }
    showPicked();
}

void frmRep_Build::lvField_DblClick()
{
    const int row = lvField->indexOfTopLevelItem(lvField->currentItem());
    if (row < 0)
        return;
    readBoxes();
    m_model.pickField(row);
    showState();
}

void frmRep_Build::lvValue_DblClick()
{
    const int row = lvValue->indexOfTopLevelItem(lvValue->currentItem());
    if (row < 0)
        return;
    readBoxes();
    m_model.removePicked(row);
    showState();
}

void frmRep_Build::cmdNew_Click()
{
    readBoxes();
    m_model.cmdNew_Click();
    showState();
}

void frmRep_Build::cmdCancel_Click()
{
    MSEARCH->clear();
    try {
        m_model.cmdCancel_Click();
    } catch (const std::exception& e) {
        Messages::error(e, kForm, QStringLiteral("cmdCancel_Click"));
    }
    showState();
}

void frmRep_Build::cmdRefresh_All_Click()
{
    readBoxes();
    try {
        m_model.cmdRefresh_All_Click();
    } catch (const std::exception& e) {
        Messages::error(e, kForm, QStringLiteral("cmdRefresh_All_Click"));
    }
    showState();
}

void frmRep_Build::cmdRefresh_Condition_Click()
{
    readBoxes();
    try {
        m_model.cmdRefresh_Condition_Click();
    } catch (const std::exception& e) {
        Messages::error(e, kForm, QStringLiteral("cmdRefresh_Condition_Click"));
    }
    showState();
}

void frmRep_Build::cmdSave_Click()
{
    readBoxes();
    if (!allowed(int(m_model.codeEnabled() ? security::Right::Add : security::Right::Edit)))
        return;
    try {
        const SaveResult r = m_model.cmdSave_Click();
        Messages::info(r.message);
        if (r.outcome == SaveOutcome::CodeEmpty)
            MCODE->setFocus();
        else if (r.outcome == SaveOutcome::NameEmpty)
            MNAME->setFocus();
    } catch (const std::exception& e) {
        Messages::error(e, kForm, QStringLiteral("cmdSave_Click"));
    }
    showState();
}

void frmRep_Build::cmdDelete_Click()
{
    readBoxes();
    if (!allowed(int(security::Right::Delete)))
        return;
    try {
        m_model.cmdDelete_Click();
        Messages::info(QStringLiteral("Record deleted."));
    } catch (const std::exception& e) {
        Messages::error(e, kForm, QStringLiteral("cmdDelete_Click"));
    }
    MSEARCH->clear();
    showState();
}

void frmRep_Build::lvUDF_Click()
{
    const int row = lvUDF->indexOfTopLevelItem(lvUDF->currentItem());
    if (row < 0)
        return;
    try {
        if (!m_model.lvUDF_Click(row) && !m_model.refusal().isEmpty())
            Messages::info(m_model.refusal());
    } catch (const std::exception& e) {
        Messages::error(e, kForm, QStringLiteral("lvUDF_Click"));
    }
    showState();
}

void frmRep_Build::CUDF_VALUE_Click()
{
    try {
        m_model.CUDF_VALUE_Click(CUDF_VALUE->isChecked());
    } catch (const std::exception& e) {
        Messages::error(e, kForm, QStringLiteral("CUDF_VALUE_Click"));
    }
    if (CUDF_VALUE->isChecked())
        frameUDF->setVisible(true);
    showUdf();
}

void frmRep_Build::pickUdfValues(int row)
{
    if (row < 0 || row >= m_model.udfRows().size() || m_model.udfRows().at(row).code.isEmpty())
        return;
    LookupRequest request;
    request.caption = m_model.udfRows().at(row).name;
    request.condition.sql = QStringLiteral("SELECT DISTINCT EMP_UDF.UDF_VALUE FROM EMP_UDF WHERE EMP_UDF.UDF_ID = ?");
    request.condition.params << m_model.udfRows().at(row).id;
    request.condition.sql += payroll::userEmployeeFilter(session().payroll, QStringLiteral("EMP_UDF.EMP_ID"), request.condition.params);
    request.condition.sql += QStringLiteral(" ORDER BY EMP_UDF.UDF_VALUE");
    const LookupResult chosen = askLookup(LookupKind::SelectItems, request, lookupAskerFor(vsUDF));
    m_model.setUdfValues(row, unquoteValues(chosen.value));
    showUdf();
}

void frmRep_Build::cmdView_Click()
{
    readBoxes();
    if (!allowed(int(security::Right::View)))
        return;
    older::ViewResult r;
    try {
        r = m_model.cmdView_Click();
    } catch (const std::exception& e) {
        Messages::error(e, kForm, QStringLiteral("cmdView_Click"));
        return;
    }
    switch (r.outcome) {
    case older::ViewOutcome::NothingPicked:
        return;
    case older::ViewOutcome::Refused:
        Messages::info(r.message);
        return;
    case older::ViewOutcome::NoRecord:
        Messages::info(QStringLiteral("Record not found."));
        return;
    case older::ViewOutcome::Shown:
        break;
    }
    m_pages->setCurrentIndex(1);
    lvReport->resizeColumnsToContents();
    if (!r.formulaFailures.isEmpty())
        Messages::info(QStringLiteral("The formula of %1 could not be worked out for some employees: their structure amounts are shown.")
                           .arg(r.formulaFailures.join(QStringLiteral(", "))));
}

void frmRep_Build::cmdClose2_Click()
{
    m_pages->setCurrentIndex(0);
}

void frmRep_Build::cmdExportExcel_Click()
{
    if (!Messages::question(QStringLiteral("Do You Really Want To Export The Data.?")))
        return;
    if (!allowed(int(security::Right::View)))
        return;
    const older::ExportResult r = m_model.exportWorkbook();
    if (!r.error.isEmpty()) {
        Messages::info(r.error);
        return;
    }
    // The workbook is handed to the desktop's spreadsheet program, in the user's hands.
    if (r.written)
        services().openFile(r.file);
}

void frmRep_Build::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    MenuForm::keyPressEvent(event);
}

bool frmRep_Build::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lvTable && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down)
            lvTable_Click();
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == lvField && key == Qt::Key_Insert) {
            lvField_DblClick();
            return true;
        }
        if (watched == lvValue && key == Qt::Key_Delete) {
            lvValue_DblClick();
            return true;
        }
        if (watched == lvUDF && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            lvUDF_Click();
            return true;
        }
        if (watched == vsUDF && key == Qt::Key_F2) {
            if (vsUDF->currentColumn() == 4)
                pickUdfValues(vsUDF->currentRow());
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        for (int b = 0; b < kBoxCount; ++b) {
            if (watched != m_boxes[size_t(b)])
                continue;
            if (!EarlierBuilderModel::acceptsText(Box(b), m_boxes[size_t(b)]->currentText())) {
                Messages::info(QStringLiteral("Please select a valid date."));
                m_boxes[size_t(b)]->setFocus();
            }
        }
    }
    return MenuForm::eventFilter(watched, event);
}

} // namespace zorv

#include "moc_frmrep_build.cpp"
