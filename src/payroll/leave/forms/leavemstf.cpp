/*
 * Builds the edit panel for leave heads and moves one head between its widgets and the LEAVEMST
 * table, on top of the list, buttons and paging of Paged_Master_Form. The overrides are the steps
 * of that base: listQuery and listRow give the list, Clear_Item and Populate_Item set the widgets,
 * Validate_Item tests them and Commit_Record turns them into a record. The widgets are the only
 * working copy of a head, and the text of MFIELD_ID says which head they belong to. The
 * carry-forward head is held as a name in its combo box, so that list must be filled before a name
 * can be selected in it.
 */
#include "payroll/leave/forms/leavemstf.h"
#include "ui/entryboxes.h"
#include "foundation/context/typednumber.h"
#include "ui/lookups.h"
#include "foundation/common/messages.h"
#include "payroll/leave/leaveheads.h"
#include "masters/forms/leavecheck.h"
#include "foundation/context/settingvalues.h"
#include "ui/widgethelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <cmath>

namespace zorv {

namespace {

// Fixed texts, sizes and columns handed to the base form. The six columns must stay in the order
// of the six cells that listRow returns.
PagedMasterSpec leaveSpec()
{
    PagedMasterSpec s;
    s.serialHeading = QStringLiteral("SNo.");
    s.serialWidth = px(500);
    s.columns = {{QStringLiteral("Leave Head"), px(3000)},    {QStringLiteral("Leave Type"), px(2400)},
                 {QStringLiteral("Carry Forward"), px(2000)}, {QStringLiteral("Carry Forward Leave Head"), px(1600)},
                 {QStringLiteral("Due Type"), px(800)},       {QStringLiteral("No. of Leaves"), px(1600)}};
    // The widths given above once more, in the same order: 500 for the serial number, then the six
    // columns, then a closing 0. A change to a column width belongs in both places.
    s.widthsTwips = {500, 3000, 2400, 2000, 1600, 800, 1600, 0};
    s.enterEverywhere = true;
    s.panel = QRect(70, 110, 620, 330);
    s.okCaption = QStringLiteral("&Ok");
    s.addText = QStringLiteral("Add New Leave Type");
    s.modifyText = QStringLiteral("Modify Leave Type");
    s.editNotFoundText = QStringLiteral("Record Not Found...");
    s.deleteNotFoundText = QStringLiteral("Record Not found...");
    // A head that an employee is entitled to stays; ledger rows of a deleted head stay as they are.
    s.usage.category = QStringLiteral("LEAVEMST");
    return s;
}

// Up to 15 significant digits without trailing zeros, so 12.0 shows as 12 and 2.5 as 2.5, and the
// last-digit noise of a double stays out of the boxes.
QString number(double v)
{
    return QString::number(v, 'g', 15);
}

// Gives no message of its own; the amount limit is tested in Validate_Item, which has to run
// before the values are taken from here.
double boxNumber(const QLineEdit* box)
{
    return payroll::typedNumber(box->text());
}

} // namespace

// Creates the widgets first and places them afterwards. The layouts take over as parents, so the
// fields end up inside the grid widget although they are created on the page.
LEAVEMSTF::LEAVEMSTF(QWidget* parent)
    : Paged_Master_Form(QStringLiteral("LEAVEMSTF"), leaveSpec(), parent)
{
    SSTab1->setTabText(0, QStringLiteral("Leave"));
    QWidget* page = panelPage();
    // Takes the member pointer by reference, so the call both creates the box and sets the member.
    const auto box = [page](QLineEdit*& b, const char* name) {
        b = new QLineEdit(page);
        b->setObjectName(QString::fromLatin1(name));
    };
    box(MLEAVE_HEAD, "MLEAVE_HEAD");
    // The box itself holds the name to 50 characters; Validate_Item has no length test.
    MLEAVE_HEAD->setMaxLength(50);
    box(MNO_LEAVE, "MNO_LEAVE");
    box(MWORK_DAY, "MWORK_DAY");
    box(MCF_LIMIT, "MCF_LIMIT");
    box(MLEAVE_CODE, "MLEAVE_CODE");
    MLEAVE_CODE->setMaxLength(100);
    box(MPRIORITY, "MPRIORITY");
    box(MAPPLY_AFTER, "MAPPLY_AFTER");
    MLEAVE_TYPE = new QComboBox(page);
    MLEAVE_TYPE->setObjectName(QStringLiteral("MLEAVE_TYPE"));
    MLEAVE_TYPE->addItems(leave::leaveTypes());
    MDUE_TYPE = new QComboBox(page);
    MDUE_TYPE->setObjectName(QStringLiteral("MDUE_TYPE"));
    MDUE_TYPE->addItems(leave::dueTypes());
    MCF_HEAD_ID = new QComboBox(page);
    MCF_HEAD_ID->setObjectName(QStringLiteral("MCF_HEAD_ID"));
    CCFYN = new QCheckBox(QStringLiteral("Carry Forward to Next Year"), page);
    CCFYN->setObjectName(QStringLiteral("CCFYN"));
    CUPLOAD_ESS = new QCheckBox(QStringLiteral("Allow Uploading to ESS"), page);
    CUPLOAD_ESS->setObjectName(QStringLiteral("CUPLOAD_ESS"));
    OWEEKLY_OFF = new QRadioButton(QStringLiteral("Weekly Off"), page);
    OWEEKLY_OFF->setObjectName(QStringLiteral("OWEEKLY_OFF"));
    OHOLIDAY = new QRadioButton(QStringLiteral("Holiday"), page);
    OHOLIDAY->setObjectName(QStringLiteral("OHOLIDAY"));
    // At most one of the two, and neither is allowed.
    OWEEKLY_OFF->setAutoExclusive(false);
    OHOLIDAY->setAutoExclusive(false);
    // With auto-exclusion off, a click on a checked button clears it, which is how neither comes
    // to be set. The two handlers keep the pair from both being on. Clearing the other button
    // fires its handler with false, which does nothing, so they do not call each other in a loop.
    connect(OWEEKLY_OFF, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            OHOLIDAY->setChecked(false);
    });
    connect(OHOLIDAY, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            OWEEKLY_OFF->setChecked(false);
    });

    auto* grid = new QWidget(page);
    auto* g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    // The row counter moves on with the last widget of each row, so a widget added to a row must
    // go before the one that carries the increment.
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("Leave Head"), grid), r, 0);
    g->addWidget(MLEAVE_HEAD, r++, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Leave Type"), grid), r, 0);
    g->addWidget(MLEAVE_TYPE, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Due Type"), grid), r, 2);
    g->addWidget(MDUE_TYPE, r++, 3);
    g->addWidget(new QLabel(QStringLiteral("No. of Leaves"), grid), r, 0);
    g->addWidget(MNO_LEAVE, r, 1);
    g->addWidget(new QLabel(QStringLiteral("On Work Days"), grid), r, 2);
    g->addWidget(MWORK_DAY, r++, 3);
    g->addWidget(CCFYN, r++, 0, 1, 4);
    LCF_HEAD_ID = new QLabel(QStringLiteral("Carry forward In Leave"), grid);
    LCF_LIMIT = new QLabel(QStringLiteral("Carry Forward Limit"), grid);
    g->addWidget(LCF_HEAD_ID, r, 0);
    g->addWidget(MCF_HEAD_ID, r, 1);
    g->addWidget(LCF_LIMIT, r, 2);
    g->addWidget(MCF_LIMIT, r++, 3);
    g->addWidget(new QLabel(QStringLiteral("Code"), grid), r, 0);
    g->addWidget(MLEAVE_CODE, r, 1);
    g->addWidget(OWEEKLY_OFF, r, 2);
    g->addWidget(OHOLIDAY, r++, 3);
    g->addWidget(CUPLOAD_ESS, r++, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Priority"), grid), r, 0);
    g->addWidget(MPRIORITY, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Applicable After (New Joinee)"), grid), r, 2);
    auto* after = new QWidget(grid);
    auto* afterRow = new QHBoxLayout(after);
    afterRow->setContentsMargins(0, 0, 0, 0);
    afterRow->addWidget(MAPPLY_AFTER);
    afterRow->addWidget(new QLabel(QStringLiteral("(months)"), after));
    g->addWidget(after, r++, 3);
    panelFields()->addRow(grid);

    keepOwnTabOrder();
    // Links each field to the next one: 15 entries give 14 links. The carry-forward fields are in
    // the chain too; while hidden they take no focus and Tab passes over them.
    const QList<QWidget*> order{MLEAVE_HEAD, MLEAVE_TYPE, MDUE_TYPE, MNO_LEAVE, MWORK_DAY, CCFYN, MCF_HEAD_ID, MCF_LIMIT,
                                MLEAVE_CODE, OWEEKLY_OFF, OHOLIDAY, CUPLOAD_ESS, MPRIORITY, MAPPLY_AFTER, okButton};
    for (int i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    connect(CCFYN, &QCheckBox::toggled, this, [this](bool on) { showCarryForward(on); });
    // The check box starts unticked and toggled fires only on a change, so the fields have to be
    // hidden once by hand.
    showCarryForward(false);
    // Runs the name test when the name box is left. The listed buttons are exempt, so Cancel works
    // with a duplicate name in the box; for OK, Validate_Item repeats the test.
    new LeaveCheck(MLEAVE_HEAD, [this] { return Validate_Name(); }, {okButton, anotherButton, cancelButton});
}

LEAVEMSTF::~LEAVEMSTF() = default;

QWidget* LEAVEMSTF::firstField() const
{
    return MLEAVE_HEAD;
}

// Only hides or shows the two labels and their fields. Their contents stay, and Commit_Record
// reads them whether they are visible or not. The casts give the list one common pointer type.
void LEAVEMSTF::showCarryForward(bool shown)
{
    for (QWidget* w : {static_cast<QWidget*>(LCF_HEAD_ID), static_cast<QWidget*>(MCF_HEAD_ID), static_cast<QWidget*>(LCF_LIMIT),
                       static_cast<QWidget*>(MCF_LIMIT)})
        w->setVisible(shown);
}

// The table is joined to itself to turn CF_HEAD_ID into a name. The outer join keeps heads that
// carry into nothing, and the ID as second sort key keeps equal names in a steady order. listRow
// reads the fields by position, so the order of the selected columns matters.
SqlFragment LEAVEMSTF::listQuery() const
{
    return {QStringLiteral("SELECT LEAVEMST.ID, LEAVEMST.LEAVE_HEAD, LEAVEMST.LEAVE_TYPE, LEAVEMST.CFYN, CF.LEAVE_HEAD, LEAVEMST.DUE_TYPE, "
                           "LEAVEMST.NO_LEAVE FROM LEAVEMST LEFT OUTER JOIN LEAVEMST CF ON LEAVEMST.CF_HEAD_ID = CF.ID "
                           "ORDER BY LEAVEMST.LEAVE_HEAD, LEAVEMST.ID"),
            {}};
}

// Field 0 is the row's id and not a cell; fields 1 to 6 become the six cells. Positions are used
// because two of the fields are called LEAVE_HEAD. A head without a carry-forward head gets an
// empty cell there.
PagedRow LEAVEMSTF::listRow(const QSqlRecord& record) const
{
    return {record.value(0).toLongLong(),
            {record.value(1).toString(), record.value(2).toString(), Display_YN(record.value(3).toInt()), record.value(4).toString(),
             record.value(5).toString(), number(record.value(6).toDouble())}};
}

void LEAVEMSTF::Fill_CF_Heads()
{
    // The choice is remembered by its text, because clearing the list loses it and positions shift
    // when the name changes.
    const QString chosen = MCF_HEAD_ID->currentText();
    const QString name = MLEAVE_HEAD->text().trimmed();
    MCF_HEAD_ID->clear();
    MCF_HEAD_ID->addItem(QString());
    // The typed name is offered even before the head is saved, so a new head can carry forward
    // into itself. The loop below skips the stored head of that name in any case: with "EL" typed
    // and EL and CL stored, the list is blank, EL, CL.
    if (!name.isEmpty())
        MCF_HEAD_ID->addItem(name);
    for (const leave::LeaveHeadRecord& h : leave::allLeaveHeads(session().companyDb()))
        if (h.name.compare(name, Qt::CaseInsensitive) != 0)
            MCF_HEAD_ID->addItem(h.name);
    // Matches the whole text without regard to case. A choice that is no longer in the list falls
    // back to the blank item.
    const int at = MCF_HEAD_ID->findText(chosen, Qt::MatchFixedString);
    MCF_HEAD_ID->setCurrentIndex(at >= 0 ? at : 0);
}

// Returns false only for a name already taken, and then puts the focus back in the name box. A
// blank name passes, so the box can be left empty; Validate_Item refuses it later.
bool LEAVEMSTF::Validate_Name()
{
    if (MLEAVE_HEAD->text().trimmed().isEmpty())
        return true;
    const qint64 id = qint64(std::llround(payroll::leadingNumber(MFIELD_ID->text())));
    const bool taken = leave::leaveHeadNameTaken(session().companyDb(), MLEAVE_HEAD->text(), id);
    // Refilled before the result is acted on, so the list follows the typed name even when that
    // name is refused.
    Fill_CF_Heads();
    if (taken) {
        MLEAVE_HEAD->setFocus();
        Messages::info(QStringLiteral("Duplicate Name..."));
        return false;
    }
    return true;
}

// Index -1 leaves the type boxes with no choice, which Validate_Item refuses until one is made.
// The carry-forward list stays empty until Validate_Name runs with a name typed. Unticking CCFYN
// also hides its fields through the toggled handler.
void LEAVEMSTF::Clear_Item()
{
    for (QLineEdit* b : {MLEAVE_HEAD, MNO_LEAVE, MWORK_DAY, MCF_LIMIT, MLEAVE_CODE, MPRIORITY, MAPPLY_AFTER})
        b->clear();
    MLEAVE_TYPE->setCurrentIndex(-1);
    MDUE_TYPE->setCurrentIndex(-1);
    MCF_HEAD_ID->clear();
    CCFYN->setChecked(false);
    CUPLOAD_ESS->setChecked(false);
    OWEEKLY_OFF->setChecked(false);
    OHOLIDAY->setChecked(false);
}

// Reads the head before touching a widget, so an id that is not found returns false and leaves the
// panel as it was.
bool LEAVEMSTF::Populate_Item(qint64 id)
{
    const auto h = leave::readLeaveHead(session().companyDb(), id);
    if (!h)
        return false;
    setLookupsActive(false);
    MLEAVE_HEAD->setText(h->name);
    // A stored type that is not in the list gives -1, so the box shows no choice and one must be
    // made before saving.
    MLEAVE_TYPE->setCurrentIndex(MLEAVE_TYPE->findText(h->leaveType, Qt::MatchFixedString));
    MDUE_TYPE->setCurrentIndex(h->dueType.trimmed().isEmpty() ? -1 : MDUE_TYPE->findText(h->dueType.trimmed(), Qt::MatchFixedString));
    MNO_LEAVE->setText(number(h->noLeave));
    MWORK_DAY->setText(number(h->workDay));
    MCF_LIMIT->setText(number(h->cfLimit));
    MLEAVE_CODE->setText(h->code);
    MPRIORITY->setText(QString::number(h->priority));
    MAPPLY_AFTER->setText(number(h->applyAfter));
    CCFYN->setChecked(h->carryForward);
    CUPLOAD_ESS->setChecked(h->uploadEss);
    OWEEKLY_OFF->setChecked(h->weeklyOff);
    OHOLIDAY->setChecked(h->holiday);
    // Emptied first, since Fill_CF_Heads keeps the current choice and would otherwise carry over
    // that of the head shown before. The name box must already hold the new name, as the list is
    // built around it.
    MCF_HEAD_ID->clear();
    Fill_CF_Heads();
    // The stored id is turned into a name to find it in the list. If the name is not there,
    // findText gives -1 and max turns that into 0, the blank item.
    if (h->cfHeadId > 0)
        if (const auto cf = leave::readLeaveHead(session().companyDb(), h->cfHeadId))
            MCF_HEAD_ID->setCurrentIndex(std::max(0, MCF_HEAD_ID->findText(cf->name, Qt::MatchFixedString)));
    return true;
}

// Tests blanks, then numbers, then the duplicate name, and stops at the first failure. The
// carry-forward head is required only while CCFYN is ticked.
bool LEAVEMSTF::Validate_Item()
{
    const struct {
        bool blank;
        QWidget* field;
        const char* text;
    } checks[] = {
        {MLEAVE_HEAD->text().trimmed().isEmpty(), MLEAVE_HEAD, "Leave Head Can't Be Blank..."},
        {MLEAVE_TYPE->currentText().trimmed().isEmpty(), MLEAVE_TYPE, "Leave Type Can't Be Blank..."},
        {MDUE_TYPE->currentText().trimmed().isEmpty(), MDUE_TYPE, "Due Type Can't Be Blank..."},
        {CCFYN->isChecked() && MCF_HEAD_ID->currentText().trimmed().isEmpty(), MCF_HEAD_ID, "Carry Forwared Leave Head Can't Be Blank...."},
    };
    for (const auto& c : checks) {
        if (c.blank) {
            c.field->setFocus();
            Messages::info(QString::fromLatin1(c.text));
            return false;
        }
    }
    // Each number box is the number its text begins with; only a figure past the amount limit is
    // refused, naming the box.
    const std::pair<QLineEdit*, const char*> numbers[] = {{MNO_LEAVE, "No. of Leaves"},
                                                          {MWORK_DAY, "On Work Days"},
                                                          {MCF_LIMIT, "Carry Forward Limit"},
                                                          {MPRIORITY, "Priority"},
                                                          {MAPPLY_AFTER, "Applicable After (New Joinee)"}};
    for (const auto& [numberBox, caption] : numbers)
        if (!readTypedNumber(numberBox, QString::fromLatin1(caption)))
            return false;
    // The name's own check again: a click on a button leaves the box without it.
    const qint64 id = qint64(std::llround(payroll::leadingNumber(MFIELD_ID->text())));
    if (leave::leaveHeadNameTaken(session().companyDb(), MLEAVE_HEAD->text(), id)) {
        MLEAVE_HEAD->setFocus();
        Messages::info(QStringLiteral("Duplicate Name..."));
        return false;
    }
    return true;
}

// Builds the record from the widgets and writes it through the database handed in, not the
// session's own, so the write stays with the caller's. Validate_Item must have passed first.
PagedRow LEAVEMSTF::Commit_Record(const db::Database& db)
{
    leave::LeaveHeadRecord h;
    h.id = qint64(std::llround(payroll::leadingNumber(MFIELD_ID->text())));
    h.name = MLEAVE_HEAD->text();
    h.leaveType = MLEAVE_TYPE->currentText();
    h.dueType = MDUE_TYPE->currentText();
    h.noLeave = boxNumber(MNO_LEAVE);
    h.workDay = boxNumber(MWORK_DAY);
    h.cfLimit = boxNumber(MCF_LIMIT);
    h.code = MLEAVE_CODE->text();
    h.carryForward = CCFYN->isChecked();
    h.uploadEss = CUPLOAD_ESS->isChecked();
    h.weeklyOff = OWEEKLY_OFF->isChecked();
    h.holiday = OHOLIDAY->isChecked();
    // The conversion cuts the fraction and does not round, so 2.9 becomes 2.
    h.priority = int(boxNumber(MPRIORITY));
    h.applyAfter = boxNumber(MAPPLY_AFTER);
    // The carry-forward head goes as a name, since it may be this very head, which has no id
    // before its first save.
    const qint64 id = leave::writeLeaveHead(db, h, MCF_HEAD_ID->currentText());
    // This row has a single cell, the trimmed name, and not the six of listRow.
    return {id, {h.name.trimmed()}};
}

bool LEAVEMSTF::Record_Exists(qint64 id) const
{
    return leave::readLeaveHead(session().companyDb(), id).has_value();
}

// There is no return value, so a head that was not deleted is reported by an exception; a quiet
// return would look like success to the caller.
void LEAVEMSTF::Delete_Record(const db::Database& db, qint64 id)
{
    if (!leave::deleteLeaveHead(db, id))
        throw std::runtime_error("the leave head is in use");
}

void LEAVEMSTF::Find_Lookup()
{
    Func_Help(QStringLiteral("LEAVE_HEAD"), QStringLiteral("LEAVEMST"), QString(), SqlFragment{}, MFIND_TEXT,
              QStringLiteral("Find Leave Heads..."));
}

} // namespace zorv

#include "moc_leavemstf.cpp"
