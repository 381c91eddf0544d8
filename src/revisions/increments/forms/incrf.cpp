#include "ui/gridhelpers.h"
#include "revisions/increments/forms/incrf.h"
#include "revisions/increments/forms/incrfcells.h"
#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "ui/formguard.h"
#include "foundation/entry/entryvalues.h"
#include "foundation/money/money.h"
#include "masters/forms/leavecheck.h"
#include "masters/forms/masterkeys.h"
#include "revisions/increments/incrementimport.h"
#include "revisions/increments/incrementletters.h"
#include "revisions/increments/incrementstatus.h"
#include "security/forms/currentrights.h"
#include "ui/grideditmove.h"
#include "ui/entryboxes.h"
#include "ui/formregistry.h"
#include "ui/lookups.h"
#include "ui/masterhelpers.h"
#include "ui/uiservices.h"

#include <QComboBox>
#include <algorithm>
#include <iterator>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QScopedValueRollback>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorv {

using namespace revisions::increments;
using namespace incrforms;

namespace {

constexpr const char* kMenuItem = "Incrementm";

QLineEdit* box(QWidget* parent, const char* name, bool readOnly = false)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QLatin1String(name));
    b->setReadOnly(readOnly);
    return b;
}

QLineEdit* dateBox(QWidget* parent, const char* name, const QString& caption)
{
    QLineEdit* b = makeDateBox(box(parent, name), caption);
    b->setMaximumWidth(110);
    return b;
}

QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QTableWidget* headGrid(QWidget* parent, const char* name)
{
    auto* g = new QTableWidget(0, GridColumns, parent);
    g->setObjectName(QLatin1String(name));
    g->setHorizontalHeaderLabels({QStringLiteral("SNo."), QStringLiteral("Head"), QStringLiteral("Old Amount"),
                                  QStringLiteral("New Amount"), QStringLiteral("Increment"), QString()});
    g->verticalHeader()->hide();
    // The head's id column is hidden.
    Set_Grid_Widths_Twips(g, {400, 4000, 1330, 1330, 1330, 0});
    return g;
}

} // namespace

INCRF::INCRF() : MenuForm(QStringLiteral("INCRF"))
{
    auto* outer = new QVBoxLayout(body());
    m_pages = new QStackedWidget(body());
    outer->addWidget(m_pages);

    // The list page.
    auto* list = new QWidget(m_pages);
    auto* lv = new QVBoxLayout(list);
    auto* filters = new QHBoxLayout;
    MVIEW_MNTH = new QComboBox(list);
    MVIEW_MNTH->setObjectName(QStringLiteral("MVIEW_MNTH"));
    MVIEW_EMP = box(list, "MVIEW_EMP");
    filters->addWidget(new QLabel(QStringLiteral("Month"), list));
    filters->addWidget(MVIEW_MNTH);
    filters->addWidget(new QLabel(QStringLiteral("Employee"), list));
    filters->addWidget(MVIEW_EMP);
    lv->addLayout(filters);
    LIST = new QTableWidget(0, 5, list);
    LIST->setObjectName(QStringLiteral("LIST"));
    LIST->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Emp. Name"), QStringLiteral("Increment No"),
                                     QStringLiteral("Increment Date"), QStringLiteral("Effective From")});
    LIST->setColumnHidden(0, true);
    LIST->setSelectionBehavior(QAbstractItemView::SelectRows);
    LIST->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The columns share the list's width 40:16:20:20 (the id column hidden).
    applyListWidths();
    lv->addWidget(LIST);
    auto* bar = new QHBoxLayout;
    QPushButton* newButton = pushButton(list, "Command1", QStringLiteral("&New"));
    QPushButton* editButton = pushButton(list, "Command2", QStringLiteral("&Edit"));
    QPushButton* deleteButton = pushButton(list, "Command4", QStringLiteral("&Delete"));
    QPushButton* findButton = pushButton(list, "Command5", QStringLiteral("&Find"));
    QPushButton* closeButton = pushButton(list, "Command3", QStringLiteral("&Close"));
    QPushButton* printButton = pushButton(list, "Command15", QStringLiteral("&Print Register"));
    QPushButton* importButton = pushButton(list, "Command16", QStringLiteral("&Import From Excel"));
    for (QPushButton* b : {newButton, editButton, deleteButton, findButton, closeButton, printButton, importButton})
        bar->addWidget(b);
    m_pages->addWidget(list);

    // The document page.
    auto* doc = new QWidget(m_pages);
    auto* dv = new QVBoxLayout(doc);
    ladd_modify = new QLabel(doc);
    ladd_modify->setObjectName(QStringLiteral("ladd_modify"));
    dv->addWidget(ladd_modify);
    // The document's boxes in two columns, leaving the page room for the list's buttons below.
    auto* header = new QHBoxLayout;
    auto* headerLeft = new QFormLayout;
    auto* headerRight = new QFormLayout;
    header->addLayout(headerLeft);
    header->addLayout(headerRight);
    MDOC_NO = box(doc, "MDOC_NO");
    MDOC_DATE = dateBox(doc, "MDOC_DATE", QStringLiteral("Doc Date"));
    MEMP_ID = box(doc, "MEMP_ID");
    MEMP_CODE = box(doc, "MEMP_CODE", true);
    MDOJ = box(doc, "MDOJ", true);
    MDESIG_ID = box(doc, "MDESIG_ID");
    MEFFECT_DATE = dateBox(doc, "MEFFECT_DATE", QStringLiteral("Effective From"));
    MREMARK = box(doc, "MREMARK");
    MFIELD_ID = box(doc, "MFIELD_ID", true);
    MFIELD_ID->hide();
    MEMP_KEY = box(doc, "MEMP_KEY", true);
    MEMP_KEY->hide();
    headerLeft->addRow(QStringLiteral("Doc No."), MDOC_NO);
    headerLeft->addRow(QStringLiteral("Doc Date"), MDOC_DATE);
    headerLeft->addRow(QStringLiteral("Employee Name"), MEMP_ID);
    headerLeft->addRow(QStringLiteral("Employee Code"), MEMP_CODE);
    headerRight->addRow(QStringLiteral("DOJ"), MDOJ);
    headerRight->addRow(QStringLiteral("Designation"), MDESIG_ID);
    headerRight->addRow(QStringLiteral("Effective From"), MEFFECT_DATE);
    headerRight->addRow(QStringLiteral("Remarks"), MREMARK);
    dv->addLayout(header);

    SSTab2 = new QTabWidget(doc);
    SSTab2->setObjectName(QStringLiteral("SSTab2"));
    const auto headPage = [&](const QString& title, const char* gridName, const char* addName, const char* deleteName,
                              std::array<const char*, 3> totals, Side side) {
        auto* page = new QWidget(SSTab2);
        auto* v = new QVBoxLayout(page);
        QTableWidget* g = headGrid(page, gridName);
        // Enter and Down write the new amount and go to the next line (up from the last), Up
        // goes up; the cursor stays in the new amount's column.
        Use_Grid_Edit_Move(g, {[] { return GridEditLimits{ColNew, ColNew, ColNo}; }, {}, {}, {}});
        v->addWidget(g);
        auto* h = new QHBoxLayout;
        QPushButton* add = pushButton(page, addName, QStringLiteral("Add"));
        QPushButton* del = pushButton(page, deleteName, QStringLiteral("Delete"));
        h->addWidget(add);
        h->addWidget(del);
        h->addStretch();
        h->addWidget(new QLabel(QStringLiteral("Total"), page));
        std::array<QLineEdit*, 3> boxes{};
        for (int i = 0; i < 3; ++i) {
            boxes[size_t(i)] = box(page, totals[size_t(i)], true);
            h->addWidget(boxes[size_t(i)]);
        }
        v->addLayout(h);
        SSTab2->addTab(page, title);
        connect(add, &QPushButton::clicked, this, [this, side] { Add_new_Head(side); });
        connect(del, &QPushButton::clicked, this, [this, side] { Delete_Head(side); });
        // A line's increment follows its amount as the cell is committed (the grid's editor commits
        // the cell whole, however it is left); the totals stay as the grid was filled.
        connect(g, &QTableWidget::cellChanged, this, [g](int row, int column) {
            if (column != ColNew || !g->item(row, ColOld))
                return;
            const QSignalBlocker block(g);
            GridLine l;
            l.oldAmount = typedAmount(g->item(row, ColOld)->text()).value_or(0);
            l.newAmount = typedAmount(g->item(row, ColNew) ? g->item(row, ColNew)->text() : QString());
            g->setItem(row, ColIncrement, new QTableWidgetItem(amountText(l.increment())));
        });
        return std::make_tuple(g, boxes);
    };
    auto [e, eb] = headPage(QStringLiteral("Earnings"), "GRID_12BA", "Command9", "Command10",
                            {"METOT_OLD", "METOT_NEW", "METOT_INCR"}, Side::Earnings);
    GRID_12BA = e;
    METOT_OLD = eb[0], METOT_NEW = eb[1], METOT_INCR = eb[2];
    auto [d, dbox] = headPage(QStringLiteral("Deductions"), "DED_GRID", "Command12", "Command11",
                            {"MDTOT_OLD", "MDTOT_NEW", "MDTOT_INCR"}, Side::Deductions);
    DED_GRID = d;
    MDTOT_OLD = dbox[0], MDTOT_NEW = dbox[1], MDTOT_INCR = dbox[2];
    auto [r, rb] = headPage(QStringLiteral("Yearly Reimbursement"), "REMB_GRID", "Command14", "Command13",
                            {"MYTOT_OLD", "MYTOT_NEW", "MYTOT_INCR"}, Side::Reimbursements);
    REMB_GRID = r;
    MYTOT_OLD = rb[0], MYTOT_NEW = rb[1], MYTOT_INCR = rb[2];

    auto* arrear = new QWidget(SSTab2);
    auto* av = new QVBoxLayout(arrear);
    auto* af = new QFormLayout;
    MAREAR_DAYS = box(arrear, "MAREAR_DAYS");
    MMNTH = new QComboBox(arrear);
    MMNTH->setObjectName(QStringLiteral("MMNTH"));
    af->addRow(QStringLiteral("No. of Arrear Days"), MAREAR_DAYS);
    af->addRow(QStringLiteral("Arrear Paid In Month"), MMNTH);
    av->addLayout(af);
    AREAR_GRID = new QTableWidget(0, 5, arrear);
    AREAR_GRID->setObjectName(QStringLiteral("AREAR_GRID"));
    AREAR_GRID->setHorizontalHeaderLabels({QStringLiteral("SNo."), QStringLiteral("Head"), QStringLiteral("Current Amount"),
                                           QStringLiteral("Previous Amount"), QStringLiteral("Arear Amount")});
    AREAR_GRID->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AREAR_GRID->verticalHeader()->hide();
    // The heads' arrears are kept in a hidden column; the total shows below.
    Set_Grid_Widths_Twips(AREAR_GRID, {400, 3700, 1500, 1500, 0});
    av->addWidget(AREAR_GRID);
    auto* at = new QHBoxLayout;
    MAREAR_AMOUNT = box(arrear, "MAREAR_AMOUNT", true);
    at->addStretch();
    at->addWidget(new QLabel(QStringLiteral("Total Arrear Amount"), arrear));
    at->addWidget(MAREAR_AMOUNT);
    av->addLayout(at);
    SSTab2->addTab(arrear, QStringLiteral("Arrear"));
    dv->addWidget(SSTab2);

    auto* letters = new QHBoxLayout;
    QPushButton* attach = pushButton(doc, "CMDATTACHJPG", QStringLiteral("Click to Attach JPG File"));
    QPushButton* open = pushButton(doc, "CMDOPENJPG", QStringLiteral("Click to Open Attached JPG"));
    QPushButton* drop = pushButton(doc, "cmdDeleteJPGFile", QStringLiteral("Click to Delete Attached JPG"));
    LJPG = new QLabel(doc);
    LJPG->setObjectName(QStringLiteral("LJPG"));
    for (QWidget* w : {static_cast<QWidget*>(attach), static_cast<QWidget*>(open), static_cast<QWidget*>(drop),
                       static_cast<QWidget*>(LJPG)})
        letters->addWidget(w);
    dv->addLayout(letters);
    auto* docBar = new QHBoxLayout;
    QPushButton* save = pushButton(doc, "Command7", QStringLiteral("&Save"));
    QPushButton* close = pushButton(doc, "Command8", QStringLiteral("&Close"));
    docBar->addStretch();
    docBar->addWidget(save);
    docBar->addWidget(close);
    dv->addLayout(docBar);
    m_pages->addWidget(doc);
    // The list's buttons stay below the pages: the document page covers the list, not them.
    outer->addLayout(bar);

    connect(newButton, &QPushButton::clicked, this, &INCRF::New_Record);
    connect(editButton, &QPushButton::clicked, this, &INCRF::Edit_Record);
    connect(deleteButton, &QPushButton::clicked, this, &INCRF::Delete_Record);
    connect(findButton, &QPushButton::clicked, this, &INCRF::Find_Employee);
    connect(closeButton, &QPushButton::clicked, this, &MenuForm::unload);
    connect(printButton, &QPushButton::clicked, this, &INCRF::Print_Register);
    connect(importButton, &QPushButton::clicked, this, &INCRF::Import_From_Excel);
    connect(save, &QPushButton::clicked, this, &INCRF::Save_Record);
    connect(close, &QPushButton::clicked, this, &INCRF::Close_Document);
    connect(attach, &QPushButton::clicked, this, &INCRF::Attach_Letter);
    connect(open, &QPushButton::clicked, this, &INCRF::Open_Letter);
    connect(drop, &QPushButton::clicked, this, &INCRF::Delete_Letter);
    connect(MEMP_ID, &QLineEdit::editingFinished, this, &INCRF::Validate_Employee);
    // Typing into the employee or the designation box opens its lookup.
    connect(MEMP_ID, &QLineEdit::textEdited, this, [this] { Auto_Help(MEMP_ID); });
    connect(MDESIG_ID, &QLineEdit::textEdited, this, [this] { Auto_Help(MDESIG_ID); });
    // A designation the list lacks is offered for creation on leaving the box; declined, the
    // focus stays.
    new LeaveCheck(MDESIG_ID, [this] {
        return Check_Master_Value(session().payroll.db, QStringLiteral("DESIG"), MDESIG_ID->text(), QStringLiteral("Designation"));
    }, {close});
    // A month chosen filters the list, which then has the focus; typing in the employee filter
    // box does nothing by itself (F2 applies it).
    connect(MVIEW_MNTH, &QComboBox::activated, this, [this] {
        m_viewMonth = monthOfYear(session().payroll, MVIEW_MNTH->currentText());
        Refresh_All_Grid();
        LIST->setFocus();
    });
    // A failure in the arrear month's check ends it with a plain box: the number directly
    // followed by the description.
    connect(MMNTH, &QComboBox::activated, this, [this] {
        try {
            Validate_Arrear_Month();
        } catch (const std::exception& e) {
            showPlainFailure(e, FailureLayout::NumberJoined);
        }
    });
    connect(MAREAR_DAYS, &QLineEdit::editingFinished, this, [this] { Refresh_Arear_Grid(); });
    connect(MEFFECT_DATE, &QLineEdit::editingFinished, this, [this] {
        if (SSTab2->currentIndex() == 3)
            Refresh_Arear_Grid();
    });
    connect(SSTab2, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 3)
            Refresh_Arear_Grid();
    });
    connect(LIST, &QTableWidget::cellDoubleClicked, this, [this] { Edit_Record(); });
    for (QLineEdit* b : {MEMP_ID, MDESIG_ID, MVIEW_EMP, MDOC_DATE, MEFFECT_DATE})
        b->installEventFilter(this);
    // Enter moves to the next field as Tab does, from the buttons too (pressing none), but in the
    // grids' edit boxes.
    new MasterKeys(this);
}

void INCRF::applyListWidths()
{
    // Percents of the list's visible width; the hidden id column has none.
    Share_Grid_Width(LIST, {0, 40, 16, 20, 20});
}

bool INCRF::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a date box that holds no date keeps the focus there; an effective date after the
    // financial year is told.
    if (event->type() == QEvent::FocusOut && (watched == MDOC_DATE || watched == MEFFECT_DATE) && !m_checkingDate
        && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason
        && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        auto* box = static_cast<QLineEdit*>(watched);
        const QScopedValueRollback<bool> checking(m_checkingDate, true);
        const BoxDate d = checkDateBox(box);
        if (!d.ok) {
            box->setFocus();
        } else if (box == MEFFECT_DATE && !d.blank && d.date > session().payroll.fyEnd) {
            Messages::info(QStringLiteral("Effect Date Should in Range of Financial Year..."));
            box->setFocus();
        }
        return MenuForm::eventFilter(watched, event);
    }
    // The employee box offers its lookup as soon as it has the focus, as other lookup boxes do.
    if (event->type() == QEvent::FocusIn && (watched == MEMP_ID || watched == MDESIG_ID))
        setLookupsActive(true);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        if (watched == MEMP_ID && MEMP_ID->isEnabled()) {
            // The lookup starts from the whole list, whatever the box holds; the employee picked
            // brings his code, joining date and designation.
            const QString before = MEMP_KEY->text();
            MEMP_KEY->clear();
            Show_Employee_Help(MEMP_ID, MEMP_KEY, QString(), {});
            if (const int picked = MEMP_KEY->text().toInt(); picked > 0) {
                if (const auto e = employeeById(session().payroll, picked)) {
                    const bool wasActive = lookupsActive();
                    setLookupsActive(false);
                    MEMP_CODE->setText(e->code);
                    MDOJ->setText(dateText(e->doj));
                    MDESIG_ID->setText(e->designation);
                    setLookupsActive(wasActive);
                }
            } else {
                MEMP_KEY->setText(before);
            }
            // A lookup left without a choice on an empty box says nothing.
            if (!MEMP_ID->text().trimmed().isEmpty())
                Validate_Employee();
            return true;
        }
        if (watched == MDESIG_ID) {
            Func_Help(QStringLiteral("FIELD_NAME"), QStringLiteral("ALLMST"), MDESIG_ID->text(),
                      {QStringLiteral(" AND TABLE_NAME = 'DESIG'"), {}}, MDESIG_ID, QStringLiteral("Designation"));
            return true;
        }
        if (watched == MVIEW_EMP) {
            Show_Employee_Help(MVIEW_EMP, nullptr, QString(), {QStringLiteral(" AND EMP.EMP_ID IN (SELECT DISTINCT EMP_ID FROM INCR)"), {}});
            Refresh_All_Grid();
            LIST->setFocus();
            return true;
        }
    }
    return MenuForm::eventFilter(watched, event);
}

INCRF::~INCRF() = default;

Rights INCRF::rights() const
{
    Rights r;
    r.add = security::hasRight(session(), QLatin1String(kMenuItem), security::Right::Add);
    r.edit = security::hasRight(session(), QLatin1String(kMenuItem), security::Right::Edit);
    r.remove = security::hasRight(session(), QLatin1String(kMenuItem), security::Right::Delete);
    r.print = security::hasRight(session(), QLatin1String(kMenuItem), security::Right::Print);
    // Importing writes new documents: it needs the right to add them.
    r.import = r.add;
    return r;
}

bool INCRF::allowed(int right) const
{
    return security::checkRight(QLatin1String(kMenuItem), security::Right(right));
}

void INCRF::Form_Load_Event()
{
    const payroll::PayrollContext& c = session().payroll;
    const QLocale english(QLocale::English);
    // The year's months, once each; no entry stands for all months. The lists are filled while
    // they are empty. The view list ends with no month shown; a month chosen before stays the
    // list's filter.
    if (MVIEW_MNTH->count() == 0) {
        for (QDate m = QDate(c.fyStart.year(), c.fyStart.month(), 1); c.fyStart.isValid() && m <= c.fyEnd; m = m.addMonths(1)) {
            MVIEW_MNTH->addItem(english.monthName(m.month()));
            MMNTH->addItem(english.monthName(m.month()));
        }
        MVIEW_MNTH->setCurrentIndex(-1);
        MMNTH->setCurrentIndex(-1);
    }
    showDocumentPage(false);
    Refresh_All_Grid();
    MVIEW_MNTH->setCurrentIndex(-1);
}

void INCRF::Refresh_All_Grid()
{
    ListFilter f;
    f.month = m_viewMonth;
    f.employeeName = MVIEW_EMP->text();
    const auto rows = listDocuments(session().payroll, f);
    LIST->setRowCount(int(rows.size()));
    int at = -1;
    for (int i = 0; i < int(rows.size()); ++i) {
        const ListRow& r = rows[size_t(i)];
        LIST->setItem(i, 0, new QTableWidgetItem(QString::number(r.id)));
        LIST->setItem(i, 1, new QTableWidgetItem(r.employeeName));
        LIST->setItem(i, 2, new QTableWidgetItem(QString::number(r.docNo)));
        LIST->setItem(i, 3, new QTableWidgetItem(dateText(r.docDate)));
        LIST->setItem(i, 4, new QTableWidgetItem(dateText(r.effectDate)));
        if (at < 0 && !m_lastName.isEmpty() && r.employeeName.compare(m_lastName, Qt::CaseInsensitive) == 0)
            at = i;
    }
    if (!rows.empty())
        LIST->selectRow(at < 0 ? 0 : at);
    else
        MVIEW_MNTH->setCurrentIndex(-1);
}

void INCRF::showDocumentPage(bool show)
{
    m_pages->setCurrentIndex(show ? 1 : 0);
    Enable_Disable_Commands(!show);
}

void INCRF::Enable_Disable_Commands(bool enable)
{
    // "&Import From Excel" is left as it is.
    for (const char* name : {"Command1", "Command2", "Command3", "Command4", "Command5", "Command15"})
        if (QAbstractButton* b = button(QLatin1String(name)))
            b->setEnabled(enable);
    if (QAbstractButton* close = button(QStringLiteral("Command3")))
        close->setVisible(enable);
}

void INCRF::Delete_Record()
{
    if (!allowed(int(security::Right::Delete)))
        return;
    const int row = LIST->currentRow();
    const int id = row >= 0 && LIST->item(row, 0) ? LIST->item(row, 0)->text().toInt() : 0;
    if (id == 0)
        return;
    if (!readDocument(session().payroll.db, id)) {
        Messages::info(QStringLiteral("Record Not Found..."));
        return;
    }
    if (!Messages::question(QStringLiteral("Are You Sure To Delete....")))
        return;
    const DeleteResult r = deleteDocument(session().payroll, id, rights());
    if (!r.message.isEmpty())
        Messages::info(r.message);
    if (r.ok())
        Refresh_All_Grid();
}

void INCRF::Find_Employee()
{
    const LookupRequest request{QStringLiteral("EMP"), QStringLiteral("EMP_NAME"), {}, {}, QStringLiteral("Find Employee..."),
                                {QStringLiteral(" AND EMP.EMP_ID IN (SELECT EMP_ID FROM INCR)"), {}}};
    const LookupResult chosen = askLookup(LookupKind::Employee, request, lookupAskerFor(LIST));
    if (chosen.value.isEmpty())
        return;
    // The list as it stands, not read again, moves to the first row of that name.
    m_lastName = chosen.value;
    for (int i = 0; i < LIST->rowCount(); ++i)
        if (LIST->item(i, 1) && LIST->item(i, 1)->text().compare(m_lastName, Qt::CaseInsensitive) == 0) {
            LIST->selectRow(i);
            break;
        }
}

void INCRF::Print_Register()
{
    if (!allowed(int(security::Right::Print)))
        return;
    StatusRequest s;
    const auto from = askText(QStringLiteral("From Date"), QStringLiteral("Enter Increment Date From [dd/mm/yyyy]..."), QString());
    s.fromText = from.value_or(QString());
    const entry::Value first = entry::read(s.fromText, entry::field(QStringLiteral("Date"), entry::Kind::Date));
    if (first.ok && !first.blank) {
        const auto to = askText(QStringLiteral("To Date"), QStringLiteral("Enter Increment Date To [dd/mm/yyyy]..."), QString());
        s.toText = to.value_or(QString());
    }
    s.companyName = session().printCompanyName;
    s.companyAddress = session().companyAddress;
    s.mayPrint = rights().print;
    const StatusResult r = writeStatusWorkbook(session().payroll, s);
    if (r.status != StatusOutcome::Done) {
        Messages::info(r.message);
        return;
    }
    services().openFile(r.file);
}

void INCRF::Import_From_Excel()
{
    if (!allowed(int(security::Right::Add)))
        return;
    // The dialog has no title of its own and opens with the name "*.xls"; its one filter is
    // captioned "*.xls" and lists every file. That name handed back unchanged is no choice.
    const QString preset = QStringLiteral("*.xls");
    const QString file = services().chooseOpenFile(this, QString(), QStringLiteral("*.xls (*)"), preset);
    if (file.isEmpty() || file == preset)
        return;
    if (file.right(4).toUpper() != QLatin1String(".XLS")) {
        Messages::info(QStringLiteral("File Extension Should Only .XLS"));
        return;
    }
    ImportRequest request;
    request.file = file;
    request.rights = rights();
    request.loginDate = QDate::fromString(session().loginDate, QStringLiteral("dd/MM/yyyy"));
    // The document in the way goes as the form's own Delete takes it: after its question too.
    request.replaceExisting = [](const QString& name, const QDate&) {
        return Messages::question(QStringLiteral("Record Found On Same Effect Date....\n%1\nDo You Want To Change It.").arg(name))
            && Messages::question(QStringLiteral("Are You Sure To Delete...."));
    };
    // Each row refused is told in its own box as its row is met.
    // Each row the import takes up goes through a new document and closes it: an open document
    // page is given up once a row is saved or refused.
    int refusals = 0;
    request.refused = [&refusals](const QString& message) {
        ++refusals;
        Messages::info(message);
    };
    ImportResult r;
    try {
        BusyPointer busy;
        r = importIncrements(session().payroll, request);
    } catch (const std::exception& e) {
        showPlainFailure(e);
        Refresh_All_Grid();
        return;
    }
    if (r.saved > 0 || refusals > 0)
        showDocumentPage(false);
    // A workbook that cannot be read, or a save the database refused: a plain box.
    if (r.status == ImportStatus::BadFile || r.status == ImportStatus::Failed)
        Messages::plain(r.message);
    else
        Messages::info(r.message);
    Refresh_All_Grid();
}

void registerIncrementForms()
{
    revisions::increments::registerIncrementTemplate();
    registerForm<INCRF>(QStringLiteral("INCRF"));
}

} // namespace zorv

#include "moc_incrf.cpp"
