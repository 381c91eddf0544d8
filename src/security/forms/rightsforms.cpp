/*
 * Shows the rights of a user or a user type as a grid of tick boxes and saves them back.
 * RightsDialog holds the grid and the path of load, tick and save; USERPERF and PERMSTF add the
 * control that names the owner and answer owner(), which the base asks before it loads or saves.
 * prcDisplay brings the rows from loadRights into fill, and saveGrid collects them through rows()
 * under the module kept in m_filledModule. USERPERF also lists the user's locations, whose changes
 * are written at once and do not wait for Save.
 */
#include "security/forms/rightsforms.h"
#include "ui/widgethelpers.h"
#include "security/usermanager.h"

#include "foundation/common/commonfunctions.h"
#include "core/logincontext.h"
#include "ui/lookups.h"
#include "foundation/common/messages.h"
#include "schema/seeds.h"

#include <stdexcept>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorv::security {

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default, so Enter could press one. That is off here,
    // because Enter moves to the next control in these windows.
    b->setAutoDefault(false);
    return b;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// The check state is the cell's whole content, and without ItemIsEditable no text can be typed
// into it. The caller owns the item until setItem hands it to the grid.
QTableWidgetItem* tick(bool on)
{
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
}

QTableWidgetItem* fixedText(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

// A null session is replaced by an empty one, so m_session is never left null. The base gives top
// no layout: each derived window arranges these controls with its own and calls prcDisplay itself,
// because a virtual owner() called from here would not reach the derived class yet.
RightsDialog::RightsDialog(const QString& name, const QString& caption, const QString& moduleName, SessionPtr session,
                           QWidget* parent)
    : QDialog(parent)
    , m_session(session ? std::move(session) : std::make_shared<const Session>())
{
    setObjectName(name);
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    top = new QGroupBox(this);
    layout->addWidget(top);
    MMODULE = new QComboBox(top);
    MMODULE->setObjectName(moduleName);
    MMODULE->setEditable(true);
    Command1 = button(top, "Command1", QStringLiteral("&Refresh"));
    Command2 = button(top, "Command2", QStringLiteral("&Save"));
    Command3 = button(top, "Command3", QStringLiteral("&Close"));
    CCheck_ALL = checkBox(top, "CCheck_ALL", QStringLiteral("Select All"));

    grid = new QTableWidget(0, 9, this);
    grid->setHorizontalHeaderLabels({QStringLiteral("SrNo."), QStringLiteral("MenuID"), QStringLiteral("Menu Name"), QStringLiteral("Add"),
                                     QStringLiteral("Edit"), QStringLiteral("Delete"), QStringLiteral("Print"), QStringLiteral("View"),
                                     QStringLiteral("PerID")});
    // Columns 1 and 8 carry MenuID and PerID for rows() to read back, so they are hidden, not left
    // out. Columns 3 to 7 are the five ticks; fill, rows and setColumn rely on the same numbers.
    grid->setColumnHidden(1, true);
    grid->setColumnHidden(8, true);
    grid->verticalHeader()->hide();
    grid->setColumnWidth(0, 42);
    grid->setColumnWidth(2, 267);
    for (int c = 3; c <= 7; ++c)
        grid->setColumnWidth(c, 67);
    // Keeps editors from opening; the check boxes still react to a click, as their cells are user
    // checkable.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid, 1);
    resize(720, 520);

    MMODULE->addItems(rightsModules());
    MMODULE->setCurrentIndex(0);

    // This owner() call tells the operator what is wrong with the choice; prcDisplay asks again
    // quietly, so no second box appears.
    connect(Command1, &QPushButton::clicked, this, [this] {
        if (owner(false))
            prcDisplay();
    });
    connect(Command2, &QPushButton::clicked, this, [this] { saveGrid(); });
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    // setChecked does not emit clicked. With toggled, the setChecked(false) in prcDisplay could
    // untick all five columns.
    connect(CCheck_ALL, &QCheckBox::clicked, this, [this](bool on) {
        for (int c = 3; c <= 7; ++c)
            setColumn(c, on);
    });
}

void RightsDialog::fill(const std::vector<RightsRow>& rows)
{
    grid->setRowCount(0);
    grid->setRowCount(int(rows.size()));
    int n = 0;
    for (const RightsRow& r : rows) {
        grid->setItem(n, 0, fixedText(QString::number(n + 1)));
        grid->setItem(n, 1, fixedText(QString::number(r.menuId)));
        grid->setItem(n, 2, fixedText(r.caption));
        grid->setItem(n, 3, tick(r.add));
        grid->setItem(n, 4, tick(r.edit));
        grid->setItem(n, 5, tick(r.del));
        grid->setItem(n, 6, tick(r.print));
        grid->setItem(n, 7, tick(r.view));
        grid->setItem(n, 8, fixedText(QString::number(r.perId)));
        ++n;
    }
}

// The reverse of fill: three rows filled in come back as three, in the same order, with the ticks
// as they now stand. A missing cell reads as 0, blank or unticked.
std::vector<RightsRow> RightsDialog::rows() const
{
    std::vector<RightsRow> out;
    auto on = [this](int row, int column) {
        const QTableWidgetItem* item = grid->item(row, column);
        return item && item->checkState() == Qt::Checked;
    };
    for (int i = 0; i < grid->rowCount(); ++i) {
        RightsRow r;
        r.menuId = grid->item(i, 1) ? grid->item(i, 1)->text().toInt() : 0;
        r.caption = grid->item(i, 2) ? grid->item(i, 2)->text() : QString();
        r.add = on(i, 3);
        r.edit = on(i, 4);
        r.del = on(i, 5);
        r.print = on(i, 6);
        r.view = on(i, 7);
        r.perId = grid->item(i, 8) ? grid->item(i, 8)->text().toInt() : 0;
        out.push_back(r);
    }
    return out;
}

void RightsDialog::setColumn(int column, bool on)
{
    for (int i = 0; i < grid->rowCount(); ++i)
        if (QTableWidgetItem* item = grid->item(i, column))
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void RightsDialog::prcDisplay()
{
    try {
        // Cleared on each display, as a tick left on Select All would say nothing true about the
        // rows loaded next.
        CCheck_ALL->setChecked(false);
        const auto o = owner(true);
        // The constructors call this before an owner can have been chosen, hence the quiet
        // question. The grid then stays as it was, which is empty at first.
        if (!o)
            return;
        m_filledModule = MMODULE->currentText().trimmed();
        fill(loadRights(session().companyDb(), *o, m_filledModule));
    } catch (const std::exception& e) {
        Messages::error(e, errorModule(), QStringLiteral("prcDisplay"));
    }
}

bool RightsDialog::saveGrid()
{
    try {
        // An owner comes first, then the right to manage users, tested at each save, then the
        // write. The result is true only after saveRights has returned; a refusal or failure shows
        // its box and gives false.
        const auto o = owner(false);
        if (!o)
            return false;
        if (!canManageUsers(session())) {
            Messages::info(rightRefusedText());
            return false;
        }
        // The scope of the rows the grid holds: the module of its last fill.
        saveRights(session().companyDb(), *o, m_filledModule.isEmpty() ? MMODULE->currentText() : m_filledModule, rows());
        Messages::info(QStringLiteral("Permission Saved Sucessfully..."));
        return true;
    } catch (const std::exception& e) {
        Messages::error(e, errorModule(), QStringLiteral("Command2_Click"));
    }
    return false;
}

// ---- USERPERF ----

USERPERF::USERPERF(SessionPtr session, QWidget* parent)
    : RightsDialog(QStringLiteral("USERPERF"), QStringLiteral("User Permission"), QStringLiteral("MMODULE"), std::move(session), parent)
{
    MUSER_NAME = new QLineEdit(top);
    MUSER_NAME->setObjectName(QStringLiteral("MUSER_NAME"));
    MUSER_NAME->installEventFilter(this);
    CADD = checkBox(top, "CADD", QStringLiteral("Add"));
    CEDIT = checkBox(top, "CEDIT", QStringLiteral("Edit"));
    CDELETE = checkBox(top, "CDELETE", QStringLiteral("Delete"));
    CPRINT = checkBox(top, "CPRINT", QStringLiteral("Print"));
    CVIEW = checkBox(top, "CVIEW", QStringLiteral("View"));
    Command4 = button(top, "Command4", QStringLiteral("&Allocate Location"));

    auto* rows = new QVBoxLayout(top);
    auto* line1 = new QHBoxLayout;
    line1->addWidget(new QLabel(QStringLiteral("User Name"), top));
    line1->addWidget(MUSER_NAME);
    line1->addWidget(new QLabel(QStringLiteral("Module"), top));
    line1->addWidget(MMODULE);
    line1->addWidget(Command1);
    line1->addWidget(Command4);
    line1->addWidget(Command2);
    line1->addWidget(Command3);
    auto* line2 = new QHBoxLayout;
    line2->addWidget(CCheck_ALL);
    for (QCheckBox* c : {CADD, CEDIT, CDELETE, CPRINT, CVIEW})
        line2->addWidget(c);
    line2->addStretch();
    rows->addLayout(line1);
    rows->addLayout(line2);

    FLOCATION = new QGroupBox(QStringLiteral("Allocate Location"), this);
    FLOCATION->setObjectName(QStringLiteral("FLOCATION"));
    auto* panel = new QVBoxLayout(FLOCATION);
    DGLOCATION = new QTableWidget(0, 1, FLOCATION);
    DGLOCATION->setObjectName(QStringLiteral("DGLOCATION"));
    DGLOCATION->setHorizontalHeaderLabels({QStringLiteral("Location")});
    DGLOCATION->horizontalHeader()->setStretchLastSection(true);
    DGLOCATION->setSelectionBehavior(QAbstractItemView::SelectRows);
    DGLOCATION->setEditTriggers(QAbstractItemView::NoEditTriggers);
    panel->addWidget(DGLOCATION);
    auto* panelButtons = new QHBoxLayout;
    Command5 = button(FLOCATION, "Command5", QStringLiteral("&Add"));
    Command6 = button(FLOCATION, "Command6", QStringLiteral("&Delete"));
    Command7 = button(FLOCATION, "Command7", QStringLiteral("Cancel"));
    for (QPushButton* b : {Command5, Command6, Command7})
        panelButtons->addWidget(b);
    panel->addLayout(panelButtons);
    // The panel is in no layout: it lies over the window at a fixed place, hidden until
    // Command4_Click shows it.
    FLOCATION->setGeometry(168, 80, 401, 201);
    FLOCATION->hide();

    // The boxes are listed in column order, so CADD drives column 3 and CVIEW column 7; a change
    // to the list must keep that order. c is captured by value, as the variable is gone once the
    // constructor ends.
    int c = 3;
    for (QCheckBox* box : {CADD, CEDIT, CDELETE, CPRINT, CVIEW}) {
        connect(box, &QCheckBox::clicked, this, [this, c](bool on) { setColumn(c, on); });
        ++c;
    }
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    // Only hides the panel: additions and deletions are already written and are not taken back.
    connect(Command7, &QPushButton::clicked, FLOCATION, &QWidget::hide);
    // The signal comes when the box loses focus, which Enter also brings about, since eventFilter
    // moves the focus on.
    connect(MUSER_NAME, &QLineEdit::editingFinished, this, [this] { MUSER_NAME_Validate(); });
    // The object is a USERPERF by now, so prcDisplay reaches this class's owner(). The name is
    // still blank, so the grid starts empty.
    prcDisplay();
}

int USERPERF::ReturnUserId() const
{
    // Looks the name up on each call, so the ID follows the text in the box. owner() and
    // MUSER_NAME_Validate take 0 as no such user.
    return int(CommonFunctions::Id_Of_Name(session().companyDb(), QStringLiteral("USERMAN"), QStringLiteral("ID"),
                                           QStringLiteral("USER_NAME"), MUSER_NAME->text()));
}

std::optional<RightsOwner> USERPERF::owner(bool quiet)
{
    if (MUSER_NAME->text().trimmed().isEmpty()) {
        if (!quiet) {
            MUSER_NAME->setFocus();
            Messages::info(QStringLiteral("Select User Name First..."));
        }
        return std::nullopt;
    }
    const int id = ReturnUserId();
    // The administrator is turned away like an unknown name: prcLoadUserMenu allows that user
    // every menu item without reading the view rights.
    if (id == 0 || isAdministrator(MUSER_NAME->text().trimmed())) {
        if (!quiet)
            Messages::info(QStringLiteral("Invaild User Name..."));
        return std::nullopt;
    }
    return RightsOwner::user(id);
}

bool USERPERF::MUSER_NAME_Validate()
{
    try {
        const QString name = MUSER_NAME->text().trimmed();
        // The trimmed name is written back because ReturnUserId searches for the text of the box
        // as it stands.
        MUSER_NAME->setText(name);
        // A blank name is accepted, so the operator can leave the box; owner() asks for a name
        // once one is needed.
        if (name.isEmpty())
            return true;
        if (!isAdministrator(name) && ReturnUserId() != 0)
            return true;
        MUSER_NAME->setFocus();
        Messages::info(QStringLiteral("Invaild User Name..."));
    } catch (const std::exception& e) {
        Messages::error(e, errorModule(), QStringLiteral("MUSER_NAME_Validate"));
    }
    return false;
}

bool USERPERF::requireUser()
{
    return owner(false).has_value();
}

void USERPERF::RefreshLocationGrid()
{
    DGLOCATION->setRowCount(0);
    int n = 0;
    for (const LocationAllotment& a : userLocations(session().companyDb(), ReturnUserId())) {
        DGLOCATION->insertRow(n);
        auto* item = new QTableWidgetItem(a.location);
        // The ID of the allotment travels with the item, so Command6_Click can delete by ID
        // although the list shows only the location.
        item->setData(Qt::UserRole, a.id);
        DGLOCATION->setItem(n++, 0, item);
    }
    // The list stands on its first allotment, which Delete takes unless another is chosen.
    if (n > 0)
        DGLOCATION->setCurrentCell(0, 0);
}

void USERPERF::Command4_Click()
{
    if (!requireUser())
        return;
    FLOCATION->show();
    // The panel and the grid are children of the same window, so raise() is what puts the panel on
    // top.
    FLOCATION->raise();
    RefreshLocationGrid();
}

void USERPERF::Command5_Click(const QString& chosen)
{
    try {
        if (!requireUser())
            return;
        if (!canManageUsers(session())) {
            Messages::info(rightRefusedText());
            return;
        }
        QString name = chosen;
        // A location passed in skips the lookup. Otherwise Func_Help gets a temporary line edit to
        // write the choice into, and a blank answer ends the call without a message.
        if (name.isEmpty()) {
            QLineEdit answer;
            Func_Help(QStringLiteral("LOCATION"), QStringLiteral("LOCATION"), QString(), {}, &answer, QStringLiteral("Location"));
            name = answer.text();
        }
        if (name.trimmed().isEmpty())
            return;
        const QString refused = addUserLocation(session().companyDb(), ReturnUserId(), name);
        if (!refused.isEmpty()) {
            Messages::critical(refused);
            return;
        }
        RefreshLocationGrid();
    } catch (const std::exception& e) {
        Messages::error(e, errorModule(), QStringLiteral("Command5_Click"));
    }
}

void USERPERF::Command6_Click()
{
    try {
        if (!requireUser())
            return;
        const int row = DGLOCATION->currentRow();
        const QTableWidgetItem* item = row >= 0 ? DGLOCATION->item(row, 0) : nullptr;
        if (!item)   // an empty list: no row to delete, told as any failure of the delete
            throw std::runtime_error("The location list has no selected row to delete.");
        if (!canManageUsers(session())) {
            Messages::info(rightRefusedText());
            return;
        }
        if (!Messages::question(QStringLiteral("Are You Sure To Delete ") + item->text()))
            return;
        // The ID must be read before RefreshLocationGrid, which empties the list and destroys the
        // item.
        deleteUserLocation(session().companyDb(), item->data(Qt::UserRole).toLongLong());
        RefreshLocationGrid();
    } catch (const std::exception& e) {
        Messages::error(e, errorModule(), QStringLiteral("Command6_Click"));
    }
}

void RightsDialog::showEvent(QShowEvent* event)
{
    // Every control exists once the window shows (the derived windows add their own): each hands
    // its keys to the window first.
    if (!m_keysWatched) {
        // findChildren goes down through all levels, so the line edit inside an editable combo is
        // covered too. MUSER_NAME already has this filter; installing it again only moves it, so
        // its keys are not handled twice.
        for (QWidget* w : findChildren<QWidget*>())
            w->installEventFilter(this);
        m_keysWatched = true;
    }
    QDialog::showEvent(event);
}

bool RightsDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the key, so Enter on a watched control, even a button, only moves
    // the focus.
    if (isEnterPress(event)) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool USERPERF::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MUSER_NAME && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        try {
            // Each ? takes one of the bound values in the braces, so their numbers must match. The
            // condition keeps the two administrator names out of the list, as owner() turns the
            // administrator away.
            Func_Help(QStringLiteral("USER_NAME"), QStringLiteral("USERMAN"), MUSER_NAME->text(),
                      SqlFragment{QStringLiteral(" AND USER_NAME <> ? AND USER_NAME <> ?"),
                                  {QStringLiteral("ADMIN"), schema::adminUserName()}},
                      MUSER_NAME, QStringLiteral("Select User Name"));
        } catch (const std::exception& e) {
            Messages::error(e, errorModule(), QStringLiteral("MUSER_NAME_KeyDown"));
        }
        return true;
    }
    return RightsDialog::eventFilter(watched, event);
}

// ---- PERMSTF ----

PERMSTF::PERMSTF(SessionPtr session, QWidget* parent)
    : RightsDialog(QStringLiteral("PERMSTF"), QStringLiteral("Permission"), QStringLiteral("MMODULE"), std::move(session), parent)
{
    MUSER_TYPE = new QComboBox(top);
    MUSER_TYPE->setObjectName(QStringLiteral("MUSER_TYPE"));
    MUSER_TYPE->setEditable(true);
    MUSER_TYPE->addItems({QStringLiteral("Public"), QStringLiteral("Private")});
    // Adding items to an empty combo selects the first one. Index and text are cleared so that the
    // operator has to choose a type and does not get Public unasked.
    MUSER_TYPE->setCurrentIndex(-1);
    MUSER_TYPE->setEditText(QString());
    auto* rows = new QVBoxLayout(top);
    auto* line1 = new QHBoxLayout;
    line1->addWidget(new QLabel(QStringLiteral("User Type"), top));
    line1->addWidget(MUSER_TYPE);
    line1->addWidget(new QLabel(QStringLiteral("Module"), top));
    line1->addWidget(MMODULE);
    line1->addWidget(Command1);
    line1->addWidget(Command2);
    line1->addWidget(Command3);
    rows->addLayout(line1);
    rows->addWidget(CCheck_ALL);
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowMinMaxButtonsHint);
    setFixedSize(size());
    prcDisplay();
}

std::optional<RightsOwner> PERMSTF::owner(bool quiet)
{
    const QString type = MUSER_TYPE->currentText();
    // Blanks alone count as no choice, but the text itself is passed on untrimmed. The combo is
    // editable, so the type need not be one of the two listed.
    if (type.trimmed().isEmpty()) {
        if (!quiet) {
            MUSER_TYPE->setFocus();
            Messages::info(QStringLiteral("Select User Type First..."));
        }
        return std::nullopt;
    }
    return RightsOwner::type(type);
}

} // namespace zorv::security

#include "moc_rightsforms.cpp"
