#include "masters/forms/locationform.h"
#include "foundation/common/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorv {

namespace {

EditFormSpec locationSpec()
{
    EditFormSpec spec;
    spec.table = QStringLiteral("LOCATION");
    spec.keyBox = QStringLiteral("MLOCATION_ID");
    spec.heading = QStringLiteral("Location");
    spec.fields = {{QStringLiteral("LOCATION"), QStringLiteral("MLOCATION"), QStringLiteral("Location"), true}};
    spec.nameCaption = QStringLiteral("Location");
    spec.duplicateText = QStringLiteral("Duplicate Location...");
    return spec;
}

QLineEdit* lineBox(QWidget* parent, const char* name)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QComboBox* listBox(QWidget* parent, const char* name, bool editable = false)
{
    auto* b = new QComboBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setEditable(editable);
    b->setInsertPolicy(QComboBox::NoInsert);
    return b;
}

QPushButton* commandButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

LOCF::LOCF(QWidget* parent)
    : Master_Edit_Form(QStringLiteral("LOCF"), locationSpec(), parent)
{
    setWindowTitle(QStringLiteral("Location"));
    MLOCATION = nameBox();
    MLOCATION->setMaxLength(255);
    // The name box moves from the base's field list onto the first page.
    const QFormLayout::TakeRowResult taken = fieldsLayout()->takeRow(0);
    if (taken.labelItem) {
        delete taken.labelItem->widget();
        delete taken.labelItem;
    }
    delete taken.fieldItem;

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    // ---- page 0: the location ----
    auto* page0 = new QWidget(SSTab1);
    auto* g0 = new QGridLayout(page0);
    MLOCATION->setParent(page0);
    MLOC_CODE = lineBox(page0, "MLOC_CODE");
    MADDRESS = lineBox(page0, "MADDRESS");
    MCITY = listBox(page0, "MCITY", true);
    MSTATE = listBox(page0, "MSTATE");
    MCITY_TYPE = listBox(page0, "MCITY_TYPE");
    MPAN_NO = lineBox(page0, "MPAN_NO");
    MTAN_NO = lineBox(page0, "MTAN_NO");
    MTDS_WARD = lineBox(page0, "MTDS_WARD");
    MPIN_NO = lineBox(page0, "MPIN_NO");
    MLOCATION_CODE = lineBox(page0, "MLOCATION_CODE");
    MPHONE = lineBox(page0, "MPHONE");
    MFAX = lineBox(page0, "MFAX");
    MLOCATION_PF_NO = lineBox(page0, "MLOCATION_PF_NO");
    MLOCATION_ESI_NO = lineBox(page0, "MLOCATION_ESI_NO");
    CESICYN = new QCheckBox(QStringLiteral("ESIC Applicable"), page0);
    CESICYN->setObjectName(QStringLiteral("CESICYN"));
    CESICYN->hide();
    MBONUS_LIMIT = lineBox(page0, "MBONUS_LIMIT");
    MBONUS_LIMIT->hide();
    MCITY_TYPE->addItems({QStringLiteral("Metro"), QStringLiteral("Non-Metro")});
    const std::vector<std::pair<QString, QWidget*>> left = {
        {QStringLiteral("Location"), MLOCATION}, {QStringLiteral("Code"), MLOC_CODE},
        {QStringLiteral("Address"), MADDRESS},   {QStringLiteral("City"), MCITY},
        {QStringLiteral("State"), MSTATE},       {QStringLiteral("Metro / Non-Metro"), MCITY_TYPE},
        {QStringLiteral("PAN No."), MPAN_NO},    {QStringLiteral("TAN No"), MTAN_NO}};
    const std::vector<std::pair<QString, QWidget*>> right = {
        {QStringLiteral("TDS Circle"), MTDS_WARD},     {QStringLiteral("PIN Code"), MPIN_NO},
        {QStringLiteral("Abbreviation"), MLOCATION_CODE}, {QStringLiteral("Phone No."), MPHONE},
        {QStringLiteral("Fax"), MFAX},                 {QStringLiteral("PF No."), MLOCATION_PF_NO},
        {QStringLiteral("ESIC No."), MLOCATION_ESI_NO}};
    for (int i = 0; i < int(left.size()); ++i) {
        g0->addWidget(new QLabel(left[size_t(i)].first, page0), i, 0);
        g0->addWidget(left[size_t(i)].second, i, 1);
    }
    for (int i = 0; i < int(right.size()); ++i) {
        g0->addWidget(new QLabel(right[size_t(i)].first, page0), i, 2);
        g0->addWidget(right[size_t(i)].second, i, 3);
    }
    g0->setColumnStretch(1, 1);
    g0->setColumnStretch(3, 1);
    g0->setRowStretch(int(left.size()), 1);
    SSTab1->addTab(page0, QStringLiteral("Location"));

    // ---- page 1: professional tax ----
    auto* page1 = new QWidget(SSTab1);
    auto* v1 = new QVBoxLayout(page1);
    auto* frame1 = new QGroupBox(QStringLiteral("Professional Tax"), page1);
    auto* g1 = new QGridLayout(frame1);
    MFAMOUNT = lineBox(frame1, "MFAMOUNT");
    MTAMOUNT = lineBox(frame1, "MTAMOUNT");
    MPTAMOUNT = lineBox(frame1, "MPTAMOUNT");
    MPTAMOUNT2 = lineBox(frame1, "MPTAMOUNT2");
    CPTAXYN = new QCheckBox(QStringLiteral("P Tax based on Gender"), frame1);
    CPTAXYN->setObjectName(QStringLiteral("CPTAXYN"));
    Command4 = commandButton(frame1, "Command4", QStringLiteral("Save"));
    Command5 = commandButton(frame1, "Command5", QStringLiteral("Delete"));
    g1->addWidget(new QLabel(QStringLiteral("Total Salary From"), frame1), 0, 0);
    g1->addWidget(MFAMOUNT, 0, 1);
    g1->addWidget(new QLabel(QStringLiteral("Total Salary To"), frame1), 0, 2);
    g1->addWidget(MTAMOUNT, 0, 3);
    g1->addWidget(new QLabel(QStringLiteral("P. Tax Amount"), frame1), 1, 0);
    g1->addWidget(MPTAMOUNT, 1, 1);
    g1->addWidget(new QLabel(QStringLiteral("P. Tax Amount2"), frame1), 1, 2);
    g1->addWidget(MPTAMOUNT2, 1, 3);
    g1->addWidget(CPTAXYN, 2, 0, 1, 2);
    auto* slabButtons = new QHBoxLayout;
    slabButtons->addStretch(1);
    slabButtons->addWidget(Command4);
    slabButtons->addWidget(Command5);
    g1->addLayout(slabButtons, 2, 2, 1, 2);
    DataGrid1 = new QTableWidget(frame1);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setColumnCount(4);
    DataGrid1->setHorizontalHeaderLabels({QStringLiteral("From "), QStringLiteral("To"), QStringLiteral("Ptax"), QStringLiteral("Ptax2")});
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->verticalHeader()->hide();
    DataGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    g1->addWidget(DataGrid1, 3, 0, 1, 4);
    MFEB_EXTRA = lineBox(frame1, "MFEB_EXTRA");
    MFEB_EXTRA_ON = lineBox(frame1, "MFEB_EXTRA_ON");
    MMARCH_EXTRA = lineBox(frame1, "MMARCH_EXTRA");
    MMARCH_EXTRA_ON = lineBox(frame1, "MMARCH_EXTRA_ON");
    g1->addWidget(new QLabel(QStringLiteral("Extra Professional Tax in Feb"), frame1), 4, 0);
    g1->addWidget(MFEB_EXTRA, 4, 1);
    g1->addWidget(new QLabel(QStringLiteral("On Slab Amount"), frame1), 4, 2);
    g1->addWidget(MFEB_EXTRA_ON, 4, 3);
    g1->addWidget(new QLabel(QStringLiteral("Extra Professional Tax in March"), frame1), 5, 0);
    g1->addWidget(MMARCH_EXTRA, 5, 1);
    g1->addWidget(new QLabel(QStringLiteral("On Slab Amount"), frame1), 5, 2);
    g1->addWidget(MMARCH_EXTRA_ON, 5, 3);
    v1->addWidget(frame1);
    SSTab1->addTab(page1, QStringLiteral("Profession Tax"));

    // ---- page 2: welfare fund ----
    auto* page2 = new QWidget(SSTab1);
    auto* v2 = new QVBoxLayout(page2);
    auto* frame2 = new QGroupBox(QStringLiteral("Welfare Fund"), page2);
    auto* g2 = new QGridLayout(frame2);
    MWF_TYPE = listBox(frame2, "MWF_TYPE");
    MWF_MONTH1 = listBox(frame2, "MWF_MONTH1");
    MWF_MONTH2 = listBox(frame2, "MWF_MONTH2");
    MWF_AMOUNT1 = lineBox(frame2, "MWF_AMOUNT1");
    MWF_AMOUNT2 = lineBox(frame2, "MWF_AMOUNT2");
    MWF_EMPL_AMOUNT1 = lineBox(frame2, "MWF_EMPL_AMOUNT1");
    MWF_EMPL_AMOUNT2 = lineBox(frame2, "MWF_EMPL_AMOUNT2");
    MWF_TYPE->addItems(welfareTypes());
    MWF_MONTH1->addItems(monthNames());
    MWF_MONTH2->addItems(monthNames());
    g2->addWidget(new QLabel(QStringLiteral("Deduction Type"), frame2), 0, 0);
    g2->addWidget(MWF_TYPE, 0, 1);
    g2->addWidget(new QLabel(QStringLiteral("Month"), frame2), 1, 1);
    g2->addWidget(new QLabel(QStringLiteral("Employee Share"), frame2), 1, 2);
    g2->addWidget(new QLabel(QStringLiteral("Employer Share"), frame2), 1, 3);
    g2->addWidget(MWF_MONTH1, 2, 1);
    g2->addWidget(MWF_AMOUNT1, 2, 2);
    g2->addWidget(MWF_EMPL_AMOUNT1, 2, 3);
    g2->addWidget(MWF_MONTH2, 3, 1);
    g2->addWidget(MWF_AMOUNT2, 3, 2);
    g2->addWidget(MWF_EMPL_AMOUNT2, 3, 3);
    g2->setRowStretch(4, 1);
    v2->addWidget(frame2);
    v2->addStretch(1);
    SSTab1->addTab(page2, QStringLiteral("WelFare Fund"));

    // ---- page 3: default salary ----
    auto* page3 = new QWidget(SSTab1);
    auto* v3 = new QVBoxLayout(page3);
    vsLocation = new QTableWidget(page3);
    vsLocation->setObjectName(QStringLiteral("vsLocation"));
    vsLocation->setColumnCount(4);
    vsLocation->setHorizontalHeaderLabels({QStringLiteral("SrNo."), QString(), QStringLiteral("EDPS"), QStringLiteral("Salary")});
    vsLocation->setColumnHidden(1, true);
    vsLocation->verticalHeader()->hide();
    vsLocation->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    vsLocation->setEditTriggers(QAbstractItemView::AllEditTriggers);
    cmdSave = commandButton(page3, "cmdSave", QStringLiteral("&Save"));
    v3->addWidget(vsLocation, 1);
    auto* salaryButtons = new QHBoxLayout;
    salaryButtons->addStretch(1);
    salaryButtons->addWidget(cmdSave);
    v3->addLayout(salaryButtons);
    SSTab1->addTab(page3, QStringLiteral("Minimum Salary"));

    // The pages stand between the title and the base's buttons; the import joins the buttons.
    auto* outer = qobject_cast<QVBoxLayout*>(layout());
    outer->insertWidget(1, SSTab1, 1);
    cmdImport_Location = commandButton(this, "cmdImport_Location", QStringLiteral("&Import Location"));
    QHBoxLayout* buttonRow = nullptr;
    if (QLayoutItem* last = outer->itemAt(outer->count() - 1))
        buttonRow = qobject_cast<QHBoxLayout*>(last->layout());
    if (buttonRow)
        buttonRow->addWidget(cmdImport_Location);
    else
        outer->addWidget(cmdImport_Location);

    connect(Command4, &QPushButton::clicked, this, [this] { guarded("Command4_Click", [this] { Save_Slab_Click(); }); });
    connect(Command5, &QPushButton::clicked, this, [this] { guarded("Command5_Click", [this] { Delete_Slab_Click(); }); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { guarded("cmdSave_Click", [this] { Save_Salary_Click(); }); });
    connect(cmdImport_Location, &QPushButton::clicked, this,
            [this] { guarded("cmdImport_Location_Click", [this] { Import_Location_Click(); }); });
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 3)   // the grid's own failure names the grid's refresh
            guarded("SSTab1_Click", [this] { guarded("REFRESH_LOC_GRID", [this] { REFRESH_LOC_GRID(); }); });
    });
    connect(MWF_TYPE, &QComboBox::activated, this, [this] { Apply_Welfare_Type(); });
    connect(DataGrid1, &QTableWidget::currentCellChanged, this, [this](int row) {
        try {
            copySlabRow(row);
        } catch (const std::exception& e) {
            Messages::plain(failureText(e));
        }
    });
    for (QWidget* w : {static_cast<QWidget*>(MCITY), static_cast<QWidget*>(MPAN_NO), static_cast<QWidget*>(MFAMOUNT)})
        w->installEventFilter(this);
    if (MCITY->lineEdit())
        MCITY->lineEdit()->installEventFilter(this);
    resize(760, 520);
    Clear_Item();
}

} // namespace zorv
