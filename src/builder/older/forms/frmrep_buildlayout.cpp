/*
 * Builds the whole form in its constructor: a stacked widget holds the builder page first and the
 * rows page second, and signals are wired once the controls exist. Controls used after
 * construction are kept in members, with the condition boxes and frames in arrays indexed by their
 * enum values, while the buttons other than cmdUDFView stay local. Most signals go to a click
 * method of the form; the search box and the condition boxes call m_model directly. Order matters
 * at the end: the tab order needs the controls created, and the window's width comes from the
 * finished layout.
 */
#include "builder/older/forms/frmrep_build.h"

#include "ui/gridhelpers.h"
#include "ui/scrollpanel.h"
#include "ui/widgethelpers.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zorv {

using namespace builder;
using namespace builder::older;

namespace {

// Makes a flat list from a tree widget. Columns after the first are hidden but still exist, so a
// row can carry data in them that the user does not see; with three headings, columns 1 and 2 are
// the hidden ones.
QTreeWidget* pickerList(QWidget* parent, const char* name, const QStringList& headings)
{
    auto* t = new QTreeWidget(parent);
    t->setObjectName(QLatin1String(name));
    // The rows have no children, so the space for expand arrows is dropped.
    t->setRootIsDecorated(false);
    t->setColumnCount(int(headings.size()));
    t->setHeaderLabels(headings);
    for (int c = 1; c < headings.size(); ++c)
        t->setColumnHidden(c, true);
    return t;
}

// A list's column widths in twips, from column 0 on; a 0 hides the column and none stretches.
void setListWidthsTwips(QTreeWidget* list, const std::vector<int>& twips)
{
    // A tree's header stretches its last visible column by default, which would override the width
    // set for it below.
    list->header()->setStretchLastSection(false);
    // The shorter of the two counts ends the loop: surplus widths are ignored, and columns without
    // a width keep their state. With {2300, 0, 0} column 0 is shown at 2300 twips and columns 1
    // and 2 are hidden.
    for (int c = 0; c < int(twips.size()) && c < list->columnCount(); ++c) {
        list->setColumnHidden(c, twips[size_t(c)] == 0);
        if (twips[size_t(c)] > 0)
            list->setColumnWidth(c, px(twips[size_t(c)]));
    }
}

// One condition frame as data for the loop in the constructor. Each pair in boxes becomes a label
// followed by its control, from left to right, so a range such as EmpCode has two pairs. The
// editable flag reaches only the ordinary boxes; a -1 entry takes the list branch, which does not
// look at it.
struct FrameSpec {
    Frame frame;
    const char* name;
    std::vector<std::pair<const char*, int>> boxes; // label, Box (-1: the frame's list)
    bool editable;
};

} // namespace

frmRep_Build::frmRep_Build()
    : MenuForm(QStringLiteral("frmRep_Build"))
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

    // This frame is the parent of OCODE and ONAME, and sortBar is the parent of the sort options.
    // Radio buttons exclude each other only among siblings, so the separate parents keep the two
    // choices independent.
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
    setListWidthsTwips(lvUDF, {1000, 2300});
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
    // The three pickers side by side, each 2595 by 3255 twips; the fields in one column 2300
    // twips wide, their expression and table hidden.
    for (QWidget* list : {static_cast<QWidget*>(lvTable), static_cast<QWidget*>(lvField), static_cast<QWidget*>(lvValue)})
        list->setFixedSize(px(2595), px(3255));
    // The hidden columns were already hidden by pickerList; what this adds is the width of column
    // 0. As nothing stretches, 295 of the list's 2595 twips are left over for its border and a
    // scroll bar.
    setListWidthsTwips(lvField, {2300, 0, 0});
    setListWidthsTwips(lvValue, {2300, 0, 0});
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
    auto* conditions = new QGroupBox(QStringLiteral("Conditions"), builderPage);
    conditions->setObjectName(QStringLiteral("vkFrame5"));
    auto* condLayout = new QHBoxLayout(conditions);
    // Three columns: the employee frames on the left, the masters in the middle, the dates on the
    // right with shift beside status and grade beside leave.
    QVBoxLayout* condColumns[3] = {new QVBoxLayout, new QVBoxLayout, new QVBoxLayout};
    for (QVBoxLayout* c : condColumns)
        condLayout->addLayout(c);
    auto* shiftStatus = new QHBoxLayout;
    auto* gradeLeave = new QHBoxLayout;
    // The order of the entries is also the order from top to bottom within a column, and from left
    // to right in the two shared rows, because the loop adds each frame as it comes. Each Box
    // value must be given to one control only, since a second one would replace the first pointer
    // in m_boxes.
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
    // Indexed by the numeric value of Box, so the names must stand in the order of that enum, not
    // in the order of specs. A name out of place would give a control the object name of another
    // box, although m_boxes would still point to the right control.
    static const char* const boxNames[kBoxCount] = {"cmbEmp_Code1", "cmbEmp_Code2", "cmbEmp_Name", "cmbDOR1", "cmbDOR2",
                                                    "cmbDepartment", "cmbDesignation", "cmbDate1", "cmbDate2", "cmbStatus",
                                                    "cmbShift", "cmbLocation", "cmbEDPS", "cmbSalMonth1", "cmbSalMonth2",
                                                    "cmbGrade", "cmbBank", "cmbLeaveMonth"};
    for (const FrameSpec& s : specs) {
        auto* f = new QFrame(conditions);
        f->setObjectName(QLatin1String(s.name));
        auto* l = new QHBoxLayout(f);
        for (const auto& [label, box] : s.boxes) {
            l->addWidget(new QLabel(QLatin1String(label), f));
            // A list frame gets two controls, a list and a combo box. The Frame value decides
            // which member receives the list, and the last choice in each conditional is Location,
            // so a further list frame needs its own case in all three conditionals.
            if (box < 0) {
                auto* list = new QListWidget(f);
                // In this mode a click toggles one row and leaves the others selected, so several
                // entries can be chosen without holding Ctrl.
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
                // Skips the rest of the loop body: the combo box beside a list gets neither the
                // event filter nor the activated handler, so choosing an entry there does not call
                // the model from here.
                continue;
            }
            auto* c = new QComboBox(f);
            c->setObjectName(QLatin1String(boxNames[box]));
            // An editable box also accepts typed text, which is not among its entries; LeaveMonth
            // is the one ordinary box that is pick-only.
            c->setEditable(s.editable);
            c->installEventFilter(this);
            m_boxes[size_t(box)] = c;
            l->addWidget(c);
            // The handler runs long after the loop and specs are gone, so it captures its own
            // copies of the box pointer and the enum value.
            const Box b = Box(box);
            // Qt emits activated when the user chooses an entry, even the one already shown, and
            // not when code changes the current index.
            connect(c, &QComboBox::activated, this, [this, c, b](int) {
                if (m_filling)
                    return;
                // The order counts: the boxes are read first, then the model takes the pick, and
                // the refill comes last. Refilling before reading could lose text typed into
                // another box.
                readBoxes(); // a typed other end is a filled one
                m_model.pickRangeEntry(b, c->currentText());
                fillBoxes();
            });
        }
        // Each frame starts disabled, which disables the labels, boxes and lists inside it as
        // well, until the frame itself is enabled.
        f->setEnabled(false);
        m_frames[size_t(s.frame)] = f;
        // Picks the column for the frame. Shift, Status, Grade and LeaveMonth go into two rows
        // that are not yet part of a column.
        switch (s.frame) {
        case Frame::EmpCode: case Frame::EmpName: case Frame::Edps:
            condColumns[0]->addWidget(f);
            break;
        case Frame::Location: case Frame::Department: case Frame::Designation: case Frame::Bank:
            condColumns[1]->addWidget(f);
            break;
        case Frame::Shift: case Frame::Status:
            shiftStatus->addWidget(f);
            break;
        case Frame::Grade: case Frame::LeaveMonth:
            gradeLeave->addWidget(f);
            break;
        // Dor, SalMonth and Date arrive here, as would a new Frame value without a case of its
        // own.
        default:
            condColumns[2]->addWidget(f);
            break;
        }
    }
    // Added after the loop so that both rows come below the three date frames in the right column.
    condColumns[2]->addLayout(shiftStatus);
    condColumns[2]->addLayout(gradeLeave);
    // The stretch at the end takes up the spare height, so the frames stay together at the top of
    // columns of unequal length.
    for (QVBoxLayout* c : condColumns)
        c->addStretch();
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

    // This frame is a child of the builder page but is put into no layout, so it takes no room in
    // the grid, and its position and size have to be set by code.
    frameUDF = new QFrame(builderPage);
    frameUDF->setObjectName(QStringLiteral("frameUDF"));
    auto* udfLayout = new QVBoxLayout(frameUDF);
    // The type and uniqueness columns stay empty.
    vsUDF = new QTableWidget(0, 7, frameUDF);
    vsUDF->setObjectName(QStringLiteral("vsUDF"));
    vsUDF->setHorizontalHeaderLabels({QStringLiteral("SrNo."), QStringLiteral("UDF_ID"), QStringLiteral("UDF Code"),
                                      QStringLiteral("UDF Name"), QStringLiteral("UDF Value"), QStringLiteral("TYPE"),
                                      QStringLiteral("UNIQUE")});
    // These widths are plain pixels, unlike the twips used for the lists above.
    vsUDF->setColumnWidth(2, 67);
    vsUDF->setColumnWidth(3, 133);
    vsUDF->setColumnWidth(4, 133);
    // Cells cannot be typed into; a value gets into the grid through code such as pickUdfValues().
    vsUDF->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Key presses go to the table itself while it has the focus, so the form sees F2 there only
    // through this filter.
    vsUDF->installEventFilter(this);
    udfLayout->addWidget(vsUDF);
    udfLayout->addWidget(new QLabel(QStringLiteral("Press F2 for selection"), frameUDF));
    auto* cmdOK = namedButton(frameUDF, "cmdOK", QStringLiteral("&OK"), false);
    udfLayout->addWidget(cmdOK);
    frameUDF->setFrameShape(QFrame::Box);
    // A plain child widget does not paint its own background, so the controls beneath would show
    // through the frame.
    frameUDF->setAutoFillBackground(true);
    frameUDF->setVisible(false); // laid over the builder at its own place when shown
    // The first page added to a stacked widget becomes the current one, so the form opens on the
    // builder and the rows page gets index 1.
    m_pages->addWidget(builderPage);

    // ---- the rows (frameReport)
    auto* report = new QWidget(m_pages);
    report->setObjectName(QStringLiteral("frameReport"));
    auto* reportLayout = new QVBoxLayout(report);
    lvReport = new QTableView(report);
    lvReport->setObjectName(QStringLiteral("lvReport"));
    // The view does not own this model; it lives inside m_model. The view is attached once, so new
    // rows show up only if they are put into this same object.
    lvReport->setModel(&m_model.result());
    lvReport->verticalHeader()->setVisible(false);
    reportLayout->addWidget(lvReport);
    PBar1 = new QProgressBar(report);
    PBar1->setObjectName(QStringLiteral("PBar1"));
    PBar1->setVisible(false);
    reportLayout->addWidget(PBar1);
    auto* reportButtons = new QHBoxLayout;
    auto* cmdExport = namedButton(report, "cmdExportExcel", QStringLiteral("&Export to Excel"), false);
    auto* cmdClose2 = namedButton(report, "cmdClose2", QStringLiteral("Close"), false);
    reportButtons->addWidget(cmdExport);
    reportButtons->addStretch();
    reportButtons->addWidget(cmdClose2);
    reportLayout->addLayout(reportButtons);
    m_pages->addWidget(report);

    // The starting choice is to sort by all fields. OCODE and ONAME are both left unchecked here.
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
    // The textEdited signal comes from typing only, so setting the text from code starts no
    // search. With neither Code nor Name chosen there is no column to search, and the handler
    // returns.
    connect(MSEARCH, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!OCODE->isChecked() && !ONAME->isChecked())
            return;
        const int row = m_model.MSEARCH_Change(text, OCODE->isChecked());
        // A negative row means no match and leaves the selection alone. The row number is used
        // directly as an index, so lvUDF must list the definitions in the model's order. Making an
        // item current does not emit itemClicked, so a search highlights a definition without
        // running lvUDF_Click().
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
    // This button closes the form, whereas cmdClose2 on the rows page goes to its own method.
    connect(cmdClose, &QPushButton::clicked, this, [this] { unload(); });
    connect(cmdClose2, &QPushButton::clicked, this, [this] { cmdClose2_Click(); });
    connect(cmdExport, &QPushButton::clicked, this, [this] { cmdExportExcel_Click(); });
    // The clicked signal does not fire on setChecked(), so code can set this box without running
    // the handler.
    connect(CUDF_VALUE, &QCheckBox::clicked, this, [this] { CUDF_VALUE_Click(); });
    connect(cmdUDFView, &QPushButton::clicked, this, [this] { showUdfFrame(); });
    // OK only hides the frame and reads nothing from the grid, so chosen values must have reached
    // the model before this point.
    connect(cmdOK, &QPushButton::clicked, this, [this] { frameUDF->setVisible(false); });

    // The builder's own tab order, which Enter follows too.
    keepOwnTabOrder();
    // Reads m_boxes, so it has to come after the loop that fills the array.
    auto box = [this](Box b) -> QWidget* { return m_boxes[size_t(b)]; };
    const std::vector<QWidget*> order{
        OCODE, ONAME, MSEARCH, lvUDF, MCODE, MNAME, cmdNew, cmdSave, cmdDelete, cmdCancel, lvTable, lvField, lvValue, CSORT,
        OOneField, OTwoField, OAll, box(Box::EmpCode1), box(Box::EmpCode2), lstEmp, lstEDPS, lstLocation, box(Box::Department),
        box(Box::Designation), box(Box::Bank), box(Box::Dor1), box(Box::Dor2), box(Box::SalMonth1), box(Box::SalMonth2),
        box(Box::Date1), box(Box::Date2), box(Box::Shift), box(Box::Status), box(Box::Grade), cmdView, cmdRefreshAll,
        cmdRefreshCond, cmdClose, box(Box::EmpName), box(Box::Edps), box(Box::Location), lvReport, cmdExport, cmdClose2,
        box(Box::LeaveMonth), CUDF_VALUE, cmdUDFView, vsUDF, cmdOK};
    // Links each control to the next, going forward through the list: Qt needs the pairs in
    // sequence, (a, b) before (b, c), to give a, b, c. A new control needs a place in the list to
    // join this chain.
    for (size_t i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);

    // A fixed border without minimise and maximise boxes, centred when shown, 625 pixels high; as
    // wide as its controls need on this platform's fonts (at least 835), within a 1366-pixel
    // screen. The pages scroll within it.
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowMinMaxButtonsHint);
    // The size hint is right only once the pages are filled, so this stays at the end. A hint of
    // 700 gives a width of 835, 1000 stays 1000, and 1500 is cut to 1340.
    setFixedSize(std::clamp(sizeHint().width(), 835, 1340), 625);
    setCentredWhenShown(true);
}

} // namespace zorv
