#include "builder/forms/frmrep_build2.h"
#include "ui/entryboxes.h"
#include "builder/forms/build2support.h"
#include "builder/forms/rangepair.h"

#include "masters/forms/masterkeys.h"
#include "ui/widgethelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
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
using build2forms::guarded;
using build2forms::multiList;
using build2forms::named;

namespace {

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

} // namespace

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
    vsUDF = named(new QTableWidget(0, 7, frameUDF), "vsUDF");
    vsUDF->setHorizontalHeaderLabels({QStringLiteral("SrNo."), QStringLiteral("UDF_ID"), QStringLiteral("UDF Code"), QStringLiteral("UDF Name"),
                                      QStringLiteral("UDF Value"), QStringLiteral("TYPE"), QStringLiteral("UNIQUE")});
    vsUDF->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vsUDF->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Its first column is the row number: no heading column of the grid's own beside it.
    vsUDF->verticalHeader()->hide();
    // The id, type and unique columns are hidden; code, name and value 1000, 2000 and 2000 twips.
    for (int c : {1, 5, 6})
        vsUDF->setColumnHidden(c, true);
    vsUDF->setColumnWidth(2, px(1000));
    vsUDF->setColumnWidth(3, px(2000));
    vsUDF->setColumnWidth(4, px(2000));
    udfLayout->addWidget(vsUDF);
    auto* udfButtons = new QHBoxLayout;
    udfButtons->addWidget(new QLabel(QStringLiteral("Press F2 for selection"), frameUDF));
    auto* cmdOK = newButton(frameUDF, "cmdOK", QStringLiteral("&OK"));
    udfButtons->addWidget(cmdOK);
    udfLayout->addLayout(udfButtons);
    // The picker's result passes through this hidden box on its way into the grid.
    MUDF_VALUE = named(new QLineEdit(frameUDF), "MUDF_VALUE");
    MUDF_VALUE->hide();
    // The frame stands over the form at a place and size of its own (showUserFieldFrame), in no
    // layout, and hides what lies beneath it.
    frameUDF->setAutoFillBackground(true);
    frameUDF->hide();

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
    // "Code" 1000 and "Name" 2300 twips, neither stretched.
    lvUDF->header()->setStretchLastSection(false);
    lvUDF->setColumnWidth(0, px(1000));
    lvUDF->setColumnWidth(1, px(2300));
    savedLayout->addWidget(lvUDF);
    lvUDF->installEventFilter(this);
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
    // Every column, "S.No" included, is 1000 twips wide; the rows carry no heading of their own.
    lvReport->horizontalHeader()->setDefaultSectionSize(px(1000));
    lvReport->verticalHeader()->hide();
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
    // It stands over the builder at the place and size of its outer frame (cmdView_Click), in no
    // layout.
    frameReport->setAutoFillBackground(true);
    frameReport->hide();
    outer->addLayout(right, 2);

    // A click lists the area's fields, the chosen area's again too (after "Refresh All" emptied
    // them); the arrow keys do so through the event filter.
    connect(lvTable, &QListWidget::itemClicked, this, [this] { guarded("lvTable_Click", [this] { lvTable_Click(); }); });
    lvTable->installEventFilter(this);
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
    connect(cmdUDFView, &QPushButton::clicked, this, &frmRep_Build2::showUserFieldFrame);
    connect(cmdOK, &QPushButton::clicked, frameUDF, &QWidget::hide);
    showFrames();
}

void frmRep_Build2::buildConditions(QWidget* parent)
{
    auto* grid = new QGridLayout(parent);
    int at = 0;
    // A range frame shows its caption before the first box and "<=" before the second.
    auto frame = [&](const char* name, const char* key, const QString& caption, std::initializer_list<QWidget*> boxes) {
        auto* f = named(new QGroupBox(caption, parent), name);
        auto* row = new QHBoxLayout(f);
        bool first = true;
        for (QWidget* b : boxes) {
            if (!first)
                row->addWidget(new QLabel(QStringLiteral("<="), f));
            first = false;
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
    frame("frameEmp_code", "EMP_CODE", QStringLiteral("Emp Code >="), {cmbEmp_Code1, cmbEmp_Code2});
    // The pick-only box stands above its list.
    auto withBoxAbove = [](QGroupBox* f, QComboBox* box) {
        box->setParent(f);
        static_cast<QHBoxLayout*>(f->layout())->insertWidget(0, box);
    };
    lstEmp = multiList(parent, "lstEmp");
    cmbEmp_Name = typedBox(parent, "cmbEmp_Name", false);
    withBoxAbove(frame("frameEmp_name", "EMP_NAME", QStringLiteral("Emp Name ="), {lstEmp}), cmbEmp_Name);
    cmbDepartment = typedBox(parent, "cmbDepartment");
    frame("frameDepartment", "DEPARTMENT", QStringLiteral("Department   ="), {cmbDepartment});
    cmbDesignation = typedBox(parent, "cmbDesignation");
    frame("frameDesignation", "DESIGNATION", QStringLiteral("Designation  ="), {cmbDesignation});
    cmbDate1 = typedBox(parent, "cmbDate1");
    cmbDate2 = typedBox(parent, "cmbDate2");
    frame("frameDate", "ATTEND_DATE", QStringLiteral("Attend Date  >="), {cmbDate1, cmbDate2});
    lstEDPS = multiList(parent, "lstEDPS");
    cmbEDPS = typedBox(parent, "cmbEDPS", false);
    QGroupBox* edps = frame("frameEDPS", "EDPS", QStringLiteral("EDPS      ="), {lstEDPS});
    withBoxAbove(edps, cmbEDPS);
    edps->hide();
    lstLocation = multiList(parent, "lstLocation");
    cmbLocation = typedBox(parent, "cmbLocation", false);
    withBoxAbove(frame("frameLocation", "LOCATION", QStringLiteral("Location      ="), {lstLocation}), cmbLocation);
    cmbSalMonth1 = typedBox(parent, "cmbSalMonth1");
    cmbSalMonth2 = typedBox(parent, "cmbSalMonth2");
    frame("frameSalMonth", "SAL_MONTH", QStringLiteral("Sal Month >="), {cmbSalMonth1, cmbSalMonth2});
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
    frame("frameDOR", "DOR", QStringLiteral("DOR >="), {cmbDOR1, cmbDOR2});
    cmbLeaveMonth = typedBox(parent, "cmbLeaveMonth", false);
    frame("frameLeaveMonth", "LEAVE_MONTH", QStringLiteral("Leave="), {cmbLeaveMonth});
    cmbDOJ1 = makeDateBox(named(new QLineEdit(parent), "cmbDOJ1"), QStringLiteral("DOJ >="));
    cmbDOJ2 = makeDateBox(named(new QLineEdit(parent), "cmbDOJ2"), QStringLiteral("DOJ <="));
    frame("frameDOJ", "DOJ", QStringLiteral("DOJ >="), {cmbDOJ1, cmbDOJ2});
    pairUp(cmbEmp_Code1, cmbEmp_Code2);
    pairUp(cmbDate1, cmbDate2);
    pairUp(cmbSalMonth1, cmbSalMonth2);
    pairUp(cmbDOR1, cmbDOR2);
    for (QComboBox* box : {cmbDate1, cmbDate2, cmbSalMonth1, cmbSalMonth2, cmbDOR1, cmbDOR2})
        box->installEventFilter(this);
}

} // namespace zorv
