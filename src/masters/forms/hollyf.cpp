/*
 * Fills in the hooks of Paged_Master_Form for holidays: the list query and its rows, loading,
 * checking, storing and deleting, plus a second tab of locations to tick. The number in MFIELD_ID
 * ties the hooks together, since the location ticks, the duplicate check and the commit all read
 * the current holiday from it. Lookups and loading go through the session's company database,
 * while storing and deleting use the database handed in by the caller. Validate_Item has to pass
 * before Commit_Record, which takes the date from its box without testing it.
 */
#include "masters/forms/hollyf.h"
#include "ui/widgethelpers.h"
#include "foundation/context/settingvalues.h"
#include "foundation/common/commonfunctions.h"
#include "core/logincontext.h"
#include "ui/lookups.h"
#include "ui/masterhelpers.h"
#include "foundation/common/messages.h"
#include "masters/calendarmasters.h"
#include "ui/entryboxes.h"
#include "masters/forms/leavecheck.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zorv {

namespace {

// The two columns here match, in order, the two cells that listRow builds. The serial number has a
// heading and width of its own and is not one of them.
PagedMasterSpec holidaySpec()
{
    PagedMasterSpec s;
    s.serialHeading = QStringLiteral("SNo.");
    s.serialWidth = px(500);
    s.columns = {{QStringLiteral("Holiday Name"), px(8000)}, {QStringLiteral("Holiday Date"), px(3400)}};
    s.panel = QRect(px(1920), px(2025), px(6765), px(2700));
    s.findButton = QStringLiteral("Command5");
    s.okCaption = QStringLiteral("&Ok");
    s.addText = QStringLiteral("Add Holiday");
    s.modifyText = QStringLiteral("Modify Holiday");
    s.blankRowText = QStringLiteral("Record Not Found.....");
    s.editNotFoundText = QStringLiteral("Record Not Found...");
    s.deleteNotFoundText = QStringLiteral("Record Not found...");
    return s;
}

} // namespace

// The base constructor has to have built SSTab1 and the panel's page by now, because the body uses
// them at once. The details go on tab 0, which Validate_Item brings back when it refuses a field.
HOLLYF::HOLLYF(QWidget* parent)
    : Paged_Master_Form(QStringLiteral("HOLLYF"), holidaySpec(), parent)
{
    SSTab1->setTabText(0, QStringLiteral("Holiday"));
    QWidget* page = panelPage();
    MHOLLYDAY_NAME = new QLineEdit(page);
    MHOLLYDAY_NAME->setObjectName(QStringLiteral("MHOLLYDAY_NAME"));
    MHOLLYDAY_DATE = newDateBox(page, QStringLiteral("MHOLLYDAY_DATE"), QStringLiteral("Holiday Date"));
    MHOLLYDAY_DATE->setMaximumWidth(100);
    MREMARK = new QLineEdit(page);
    MREMARK->setObjectName(QStringLiteral("MREMARK"));
    panelFields()->addRow(QStringLiteral("Holiday Name"), MHOLLYDAY_NAME);
    panelFields()->addRow(QStringLiteral("Holiday Date"), MHOLLYDAY_DATE);
    panelFields()->addRow(QStringLiteral("Remarks"), MREMARK);

    auto* locations = new QWidget(SSTab1);
    auto* l = new QVBoxLayout(locations);
    CSELECT_ALL = new QCheckBox(QStringLiteral("Select All"), locations);
    CSELECT_ALL->setObjectName(QStringLiteral("CSELECT_ALL"));
    List1 = new QListWidget(locations);
    List1->setObjectName(QStringLiteral("List1"));
    l->addWidget(CSELECT_ALL);
    l->addWidget(List1, 1);
    SSTab1->addTab(locations, QStringLiteral("Location"));

    // The clicked signal comes from the operator and not from setChecked, so the ticks change in
    // bulk only on a real click. It works one way: ticking a single location leaves Select All as
    // it is.
    connect(CSELECT_ALL, &QCheckBox::clicked, this, [this](bool on) {
        for (int i = 0; i < List1->count(); ++i)
            List1->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    });
    // The check is a child of the field it watches, so it is deleted with the field and needs no
    // pointer here. Moving to one of the three listed buttons does not run it, so Cancel is not
    // held up by a refused name.
    new LeaveCheck(MHOLLYDAY_NAME, [this] { return Validate_Name(); }, {okButton, anotherButton, cancelButton});
    // A date box left with something that is not a date keeps the focus.
    new LeaveCheck(MHOLLYDAY_DATE, [this] { return CommonFunctions::Is_Valid_Date(MHOLLYDAY_DATE->text()); },
                   {okButton, anotherButton, cancelButton});
}

HOLLYF::~HOLLYF() = default;

QWidget* HOLLYF::firstField() const
{
    return MHOLLYDAY_NAME;
}

SqlFragment HOLLYF::listQuery() const
{
    // The bound text is the same MDOC_TYPE_TEXT that Commit_Record puts into docId. The column
    // order matters, as listRow reads the values by position.
    return {QStringLiteral("SELECT HOLLYDAY_ID, HOLLYDAY_NAME, HOLLYDAY_DATE FROM HOLLYDAY WHERE DOC_ID = ? "
                           "ORDER BY HOLLYDAY_ID"),
            {MDOC_TYPE_TEXT}};
}

// Takes id, name and date from positions 0, 1 and 2 of listQuery. A date of 26 January 2020 is
// shown as 26/01/2020.
PagedRow HOLLYF::listRow(const QSqlRecord& record) const
{
    return {record.value(0).toLongLong(),
            {record.value(1).toString(), db::toDate(record.value(2)).toString(QStringLiteral("dd/MM/yyyy"))}};
}

void HOLLYF::Find_Lookup()
{
    Func_Help(QStringLiteral("HOLLYDAY_NAME"), QStringLiteral("HOLLYDAY"), QString(), {}, MFIND_TEXT,
              QStringLiteral("Find Holiday Heads..."));
}

// Rebuilds the list from the database, so ticks not yet stored are lost. MFIELD_ID must already
// hold the holiday whose ticks are wanted.
void HOLLYF::Fill_Holiday_Locations()
{
    List1->clear();
    const qint64 id = qint64(payroll::leadingNumber(MFIELD_ID->text()));
    for (const HolidayLocation& loc : holidayLocations(session().companyDb(), id)) {
        auto* item = new QListWidgetItem(loc.location, List1);
        // The id travels with the item, so tickedLocations does not depend on the name shown.
        item->setData(Qt::UserRole, loc.locationId);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(loc.ticked ? Qt::Checked : Qt::Unchecked);
    }
}

// Collects the ids in list order; the result is empty when nothing is ticked.
QList<qint64> HOLLYF::tickedLocations() const
{
    QList<qint64> ids;
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->checkState() == Qt::Checked)
            ids << List1->item(i)->data(Qt::UserRole).toLongLong();
    return ids;
}

// The locations are filled again instead of emptied, so that a new holiday has locations to choose
// from.
void HOLLYF::Clear_Item()
{
    MHOLLYDAY_NAME->clear();
    MREMARK->clear();
    MHOLLYDAY_DATE->clear();
    Fill_Holiday_Locations();
}

// Returns false before touching a box when the holiday is gone. The ticks are read through
// MFIELD_ID and not through the argument, so both must name the same holiday.
bool HOLLYF::Populate_Item(qint64 id)
{
    const auto h = readHoliday(session().companyDb(), id);
    if (!h)
        return false;
    setLookupsActive(false);
    MHOLLYDAY_NAME->setText(h->name);
    MHOLLYDAY_DATE->setText(h->date.isValid() ? h->date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    MREMARK->setText(h->remark);
    Fill_Holiday_Locations();
    return true;
}

// Turns the answer round: a duplicate found means false, a refusal. The current id goes along so
// that the holiday being edited can be told from the others.
bool HOLLYF::Validate_Name()
{
    return !Check_Duplicate_Value(session().companyDb(), QStringLiteral("HOLLYDAY"), QStringLiteral("HOLLYDAY_NAME"), MHOLLYDAY_NAME->text(),
                                  QStringLiteral("HOLLYDAY_ID"), qint64(payroll::leadingNumber(MFIELD_ID->text())));
}

// Stops at the first refusal, so the operator deals with one message at a time.
bool HOLLYF::Validate_Item()
{
    if (MHOLLYDAY_NAME->text().isEmpty()) {
        // The tab is changed before the focus is set, because a box on a hidden page cannot take
        // the focus while the Location tab is in front.
        SSTab1->setCurrentIndex(0);
        MHOLLYDAY_NAME->setFocus();
        Messages::info(QStringLiteral("Holiday Name Can't be Blank..."));
        return false;
    }
    if (entry::isBlankDate(MHOLLYDAY_DATE->text())) {
        Messages::info(QStringLiteral("Date Can't Be Blank..."));
        SSTab1->setCurrentIndex(0);
        MHOLLYDAY_DATE->setFocus();
        return false;
    }
    // A date that does not exist (31/02/2020) is not a blank one.
    if (!readDateBox(MHOLLYDAY_DATE))
        return false;
    // The name's own check again: a click on a button leaves the box without it.
    if (!Validate_Name()) {
        SSTab1->setCurrentIndex(0);
        MHOLLYDAY_NAME->setFocus();
        return false;
    }
    return true;
}

// The holiday is written first because its locations are stored under the id that writeHoliday
// returns. The row handed back carries the id and the name, without the date that listRow adds.
PagedRow HOLLYF::Commit_Record(const db::Database& db)
{
    HolidayRecord h;
    h.id = qint64(payroll::leadingNumber(MFIELD_ID->text()));
    h.name = MHOLLYDAY_NAME->text();
    h.date = boxDate(MHOLLYDAY_DATE);   // checked by Validate_Item
    h.docId = MDOC_TYPE_TEXT;
    h.remark = MREMARK->text();
    const qint64 id = writeHoliday(db, h);
    saveHolidayLocations(db, id, tickedLocations());
    return {id, {h.name}};
}

bool HOLLYF::Record_Exists(qint64 id) const
{
    return readHoliday(session().companyDb(), id).has_value();
}

void HOLLYF::Delete_Record(const db::Database& db, qint64 id)
{
    deleteHoliday(db, id);
}

} // namespace zorv

#include "moc_hollyf.cpp"
