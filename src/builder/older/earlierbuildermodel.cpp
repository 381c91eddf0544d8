/*
 * Holds the state behind a report window: the picked fields, the texts and selections that limit
 * the rows, the saved definitions and the last result. Form_Load_Event comes first, since the
 * handlers after it read the context and catalogue it stores. Picking or removing a field switches
 * condition frames by the field's table key. definition() then gathers the boxes, lists and
 * user-defined-field rows into one Definition, which cmdSave_Click stores and cmdView_Click
 * compiles and runs. The rows go into the result model, from which exportWorkbook writes a
 * workbook without querying again.
 */
#include "builder/older/earlierbuildermodel.h"
#include "builder/older/earliercatalogue.h"
#include "builder/older/formulaamounts.h"

#include "foundation/context/sqllists.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookwriter.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlRecord>
#include <algorithm>

namespace zorv::builder::older {

namespace {

// Stands first in several boxes, ahead of what the database returns. The attendance dates, salary
// months, statuses, EDPS entries and employee names are listed without it, and the leave months
// start with a blank instead.
const QString kEmpty = QStringLiteral("Empty");

// A cell of the list: a date as the short date dd/mm/yyyy, a number as its plain value, anything
// else as its text; a null is blank.
QString listText(const QVariant& value, ValueKind kind)
{
    // Without this test a null amount would show as 0, because a null variant converts to zero.
    if (value.isNull())
        return {};
    switch (kind) {
    case ValueKind::Date: return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case ValueKind::Money:
    // Fifteen significant digits without trailing zeros: 1250.50 shows as "1250.5", and a sum
    // stored as 0.30000000000000004 shows as "0.3".
    case ValueKind::Number: return QString::number(value.toDouble(), 'g', 15);
    default: return value.toString();
    }
}

// Index of a box in m_texts and m_entries; both arrays are addressed by the enumerator's value, so
// a new Box needs a slot in each.
size_t at(Box b)
{
    return size_t(b);
}

// The frames a table key enables, and the boxes blanked when they are disabled.
struct KeyFrames {
    const char* key;
    std::initializer_list<Frame> frames;
    std::initializer_list<Box> blanked;
};

// "ATTS" and "ATT" both lead to the salary-month frame, so either one switches it on and off for
// both. A frame can only be enabled by a picked field if its key stands here.
const KeyFrames kKeyFrames[] = {
    {"EMP", {Frame::EmpCode, Frame::EmpName, Frame::Dor}, {Box::EmpCode1, Box::EmpCode2, Box::EmpName, Box::Dor1, Box::Dor2}},
    {"ALLMST DESIGNATION", {Frame::Designation}, {Box::Designation}},
    {"ALLMST DEPARTMENT", {Frame::Department}, {Box::Department}},
    {"ATTOT", {Frame::Date, Frame::Status}, {Box::Date1, Box::Date2, Box::Status}},
    {"SHIFT", {Frame::Shift}, {Box::Shift}},
    {"LOCATION", {Frame::Location}, {Box::Location}},
    {"EDPS", {Frame::Edps}, {Box::Edps}},
    {"GRADE", {Frame::Grade}, {Box::Grade}},
    {"ATTS", {Frame::SalMonth}, {Box::SalMonth1, Box::SalMonth2}},
    {"ATT", {Frame::SalMonth}, {Box::SalMonth1, Box::SalMonth2}},
    {"LEAVETRAN", {Frame::LeaveMonth}, {Box::LeaveMonth}},
    {"BANK", {Frame::Bank}, {}}, // the bank box keeps its text while its frame is disabled
};

// Null for a key without frames, such as "EMPS"; Enable_Disable_Condition then does nothing. The
// comparison is exact, case included.
const KeyFrames* framesOf(const QString& key)
{
    for (const KeyFrames& k : kKeyFrames)
        if (key == QLatin1String(k.key))
            return &k;
    return nullptr;
}

// The condition of each frame, with the boxes or the list that hold its values.
struct FrameCondition {
    Frame frame;
    QString key;
    // -1 marks a part that the condition does not use, so each reader tests for >= 0 before it
    // indexes with the value.
    int from = -1; // Box
    int to = -1;   // Box, for a range
    int list = -1; // ListBox
};

// The one mapping between widgets and condition keys, read when a definition is built, loaded or
// viewed. Employee names, locations and EDPS entries come from the list selections: the text in
// the boxes of the same name never reaches a condition.
const std::vector<FrameCondition>& frameConditions()
{
    static const std::vector<FrameCondition> c{
        {Frame::EmpCode, condition::EmpCode, int(Box::EmpCode1), int(Box::EmpCode2), -1},
        {Frame::EmpName, condition::EmpName, -1, -1, int(ListBox::Emp)},
        {Frame::Dor, condition::Dor, int(Box::Dor1), int(Box::Dor2), -1},
        {Frame::Department, condition::Department, int(Box::Department), -1, -1},
        {Frame::Designation, condition::Designation, int(Box::Designation), -1, -1},
        {Frame::Date, condition::AttendDate, int(Box::Date1), int(Box::Date2), -1},
        {Frame::Status, condition::Status, int(Box::Status), -1, -1},
        {Frame::Shift, condition::Shift, int(Box::Shift), -1, -1},
        {Frame::Location, condition::Location, -1, -1, int(ListBox::Location)},
        {Frame::Edps, condition::Edps, -1, -1, int(ListBox::Edps)},
        {Frame::SalMonth, condition::SalMonth, int(Box::SalMonth1), int(Box::SalMonth2), -1},
        {Frame::Grade, condition::Grade, int(Box::Grade), -1, -1},
        {Frame::Bank, condition::Bank, int(Box::Bank), -1, -1},
        {Frame::LeaveMonth, condition::LeaveMonth, int(Box::LeaveMonth), -1, -1},
    };
    return c;
}

// The first column of each row as text, in the order of the statement; a null becomes an empty
// string.
QStringList column(const db::Database& db, const QString& sql, const db::Params& params = {})
{
    QStringList out;
    for (const QSqlRecord& r : db.rows(sql, params))
        out << r.value(0).toString();
    return out;
}

// As column(), but for dates in the form of the date boxes; a value that does not read as a valid
// date is left out.
QStringList dateColumn(const db::Database& db, const QString& sql, const db::Params& params = {})
{
    QStringList out;
    for (const QSqlRecord& r : db.rows(sql, params)) {
        const QDate d = db::toDate(r.value(0));
        if (d.isValid())
            out << dateBoxText(d);
    }
    return out;
}

// LeaveMonth is not among them: its entries are month names, not dates, so acceptsText lets its
// text through unparsed.
bool isDateBox(Box b)
{
    switch (b) {
    case Box::Date1:
    case Box::Date2:
    case Box::SalMonth1:
    case Box::SalMonth2:
    case Box::Dor1:
    case Box::Dor2:
        return true;
    default:
        return false;
    }
}

// The other end of a range box, or -1.
int partner(Box b)
{
    switch (b) {
    case Box::EmpCode1: return int(Box::EmpCode2);
    case Box::EmpCode2: return int(Box::EmpCode1);
    case Box::Date1: return int(Box::Date2);
    case Box::Date2: return int(Box::Date1);
    case Box::SalMonth1: return int(Box::SalMonth2);
    case Box::SalMonth2: return int(Box::SalMonth1);
    case Box::Dor1: return int(Box::Dor2);
    case Box::Dor2: return int(Box::Dor1);
    default: return -1;
    }
}

} // namespace

// 5 March 2024 gives "05/03/2024". An invalid date gives an empty string, which a box shows as
// blank.
QString dateBoxText(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// ---- result rows ----

int EarlierResultModel::rowCount(const QModelIndex& parent) const
{
    // The rows form a flat table, so an item inside it has no children; Qt expects 0 for a valid
    // parent.
    return parent.isValid() ? 0 : int(m_result.rows.size());
}

int EarlierResultModel::columnCount(const QModelIndex& parent) const
{
    // One more than the result has, for the serial number in column 0. Result column i is
    // therefore shown in column i + 1, which is why the other methods subtract 1.
    return parent.isValid() ? 0 : int(m_result.columns.size()) + 1;
}

QVariant EarlierResultModel::data(const QModelIndex& index, int role) const
{
    // Also catches an index kept from a longer result that has since been replaced.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Amounts and numbers are aligned right so that their digits line up. Column 0 has no result
    // column behind it and must not reach the lookup with index -1.
    if (role == Qt::TextAlignmentRole && index.column() > 0) {
        const ValueKind k = m_result.columns.at(index.column() - 1).value;
        if (k == ValueKind::Money || k == ValueKind::Number)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    // The serial number is the position in the list, not a stored value, so it runs from 1
    // whatever the sort order.
    if (index.column() == 0)
        return QString::number(index.row() + 1);
    const ResultColumn& c = m_result.columns.at(index.column() - 1);
    return listText(m_result.rows.at(size_t(index.row())).at(index.column() - 1), c.value);
}

QVariant EarlierResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    const QStringList h = headings();
    return section < h.size() ? QVariant(h.at(section)) : QVariant();
}

// Same order and count as the texts of rowTexts(), serial number first, so the two can be written
// side by side.
QStringList EarlierResultModel::headings() const
{
    QStringList out{QStringLiteral("S.No")};
    for (const ResultColumn& c : m_result.columns)
        out << c.header;
    return out;
}

// The row must exist, as nothing is checked here. It uses the same formatting as data(), so a
// copied row reads like the one on screen.
QStringList EarlierResultModel::rowTexts(int row) const
{
    QStringList out{QString::number(row + 1)};
    const QVariantList& r = m_result.rows.at(size_t(row));
    for (int c = 0; c < m_result.columns.size(); ++c)
        out << listText(r.at(c), m_result.columns.at(c).value);
    return out;
}

// Empties the rows and shows the headings alone, before the query has run. If the query then
// fails, the list stays empty under the new headings instead of keeping rows of an earlier report.
// Columns that serve only for sorting get no heading.
void EarlierResultModel::setHeadings(const QList<ResultColumn>& columns)
{
    beginResetModel();
    m_result = QueryResult{};
    for (const ResultColumn& c : columns)
        if (!c.sortOnly)
            m_result.columns << c;
    endResetModel();
}

// A full model reset, since both columns and rows may change; selections and indexes that a view
// held are void afterwards.
void EarlierResultModel::setResult(QueryResult result)
{
    beginResetModel();
    m_result = std::move(result);
    endResetModel();
}

// ---- the window ----

EarlierBuilderModel::EarlierBuilderModel()
{
    m_def.sort = true;
    m_def.extent = SortExtent::All;
}

// The context is stored first because the catalogue, the saved definitions and the box entries are
// all read through it. Whatever was picked or loaded before is dropped.
void EarlierBuilderModel::Form_Load_Event(const payroll::PayrollContext& ctx, const EarlierCatalogueOptions& options,
                                          const FieldRights& rights)
{
    m_ctx = ctx;
    m_options = options;
    // The context decides the locations; any that the caller put into the options are overwritten.
    m_options.userLocations = ctx.userLocations;
    m_rights = rights;
    m_catalogue = earlierBuilderCatalogue(ctx.db, m_options);
    m_areas = earlierAreas(options.attendanceArea);
    m_fieldList.clear();
    m_def = Definition{};
    m_loadedId = 0;
    m_frames.fill(false);
    m_udfEnabled = m_udfViewEnabled = false;
    m_udfRows.clear();
    // Comes last: it reads the saved definitions and fills the boxes, using the context set above.
    Refresh_Grid();
}

// Empties the values, the field list and the picks but keeps the code, the name and the loaded id.
// cmdNew_Click and cmdCancel_Click clear the code and name themselves before they call it.
void EarlierBuilderModel::cmdRefresh_All_Click()
{
    cmdRefresh_Condition_Click();
    m_fieldList.clear();
    m_def.fields.clear();
    setFrames({Frame::EmpCode, Frame::EmpName, Frame::Department, Frame::Designation, Frame::Date, Frame::Shift, Frame::Status,
               Frame::Location, Frame::Edps, Frame::SalMonth, Frame::Grade, Frame::Bank},
              false);
    m_def.userFieldFilterOn = false;
    m_udfEnabled = false;
}

void EarlierBuilderModel::cmdNew_Click()
{
    m_def.code.clear();
    m_def.name.clear();
    cmdRefresh_All_Click();
}

// Also the way back after a successful save and after a delete: the loaded id returns to 0, and
// the saved definitions are read again so that the list shows the change.
void EarlierBuilderModel::cmdCancel_Click()
{
    m_def.code.clear();
    m_def.name.clear();
    m_loadedId = 0;
    cmdRefresh_All_Click();
    Refresh_Grid();
}

// ---- pickers ----

void EarlierBuilderModel::lvTable_Click(const QString& area)
{
    // Cleared before the area is tested, so an unknown area leaves an empty list and not the
    // fields of the previous one.
    m_fieldList.clear();
    if (!m_areas.contains(area))
        return;
    if (area == kUdfArea) // the user-defined fields as they are now
        m_catalogue = earlierBuilderCatalogue(m_ctx.db, m_options);
    for (const CatalogueField& f : m_catalogue.fieldsOf(area))
        m_fieldList << PickedField{f.shownName, f.column, f.table};
}

// False for a row outside the list and for a field already picked. Fields count as the same by
// their shown name, which is what identifies them in the definition.
bool EarlierBuilderModel::pickField(int row)
{
    if (row < 0 || row >= m_fieldList.size())
        return false;
    const PickedField f = m_fieldList.at(row);
    if (m_def.fieldIndex(f.shownName) >= 0)
        return false;
    m_def.fields << f;
    Enable_Disable_Condition(f.table, true);
    return true;
}

// The frames go off only with the last field of their table key: with two "EMP" fields picked,
// removing one changes nothing else, and removing the second blanks the employee boxes. The field
// is taken out before the search, so it cannot find itself.
bool EarlierBuilderModel::removePicked(int row)
{
    if (row < 0 || row >= m_def.fields.size())
        return false;
    const QString key = m_def.fields.takeAt(row).table;
    // By table, not by frame: the last "ATT" field takes the salary months away while an "ATTS"
    // field stays.
    for (const PickedField& f : m_def.fields)
        if (f.table == key)
            return true;
    Enable_Disable_Condition(key, false);
    return true;
}

// ---- conditions ----

void EarlierBuilderModel::setFrames(std::initializer_list<Frame> frames, bool enable)
{
    for (Frame f : frames)
        m_frames[size_t(f)] = enable;
}

// Disabling also blanks the boxes of the frames; enabling leaves the texts alone. List selections
// survive a disabled frame, but cmdView_Click drops the conditions of such frames.
void EarlierBuilderModel::Enable_Disable_Condition(const QString& tableKey, bool enable)
{
    const KeyFrames* k = framesOf(tableKey);
    if (!k)
        return;
    setFrames(k->frames, enable);
    // The user-defined-field filter belongs to the employee table, so it has no frame of its own
    // and follows this key. Switching it off discards its rows together with the chosen values.
    if (tableKey == u"EMP") {
        m_udfEnabled = enable;
        if (!enable) {
            m_def.userFieldFilterOn = false;
            m_udfRows.clear();
        }
        m_udfViewEnabled = enable;
    }
    if (enable)
        return;
    for (Box b : k->blanked)
        m_texts[at(b)].clear();
}

// The EDPS case leaves the switch and shares the final return, so every path returns a list.
const QStringList& EarlierBuilderModel::listEntries(ListBox l) const
{
    switch (l) {
    case ListBox::Emp: return m_empList;
    case ListBox::Location: return m_locationList;
    case ListBox::Edps: break;
    }
    return m_edpsList;
}

void EarlierBuilderModel::clearValues()
{
    for (QString& t : m_texts)
        t.clear();
    m_empSelected.clear();
    m_locationSelected.clear();
    m_edpsSelected.clear();
}

// Reads the entries of all boxes anew and drops every value and selection, so a caller that wants
// to set values, such as a load, must do so after this.
void EarlierBuilderModel::cmdRefresh_Condition_Click()
{
    m_udfRows.clear();
    for (QStringList& e : m_entries)
        e.clear();
    m_empList.clear();
    m_locationList.clear();
    m_edpsList.clear();
    clearValues();

    // The leading blank puts each month at its own number: index 1 is "Jan" and index 12 is "Dec".
    QStringList months{QString()};
    // A fixed language keeps the entries the same whatever the regional settings of the machine.
    const QLocale en(QLocale::English);
    for (int m = 1; m <= 12; ++m)
        months << en.monthName(m, QLocale::ShortFormat);
    m_entries[at(Box::LeaveMonth)] = months;

    const db::Database& db = m_ctx.db;
    // Employees of the user's allotted locations only.
    {
        db::Params p;
        // The filter returns a piece of SQL to append to the WHERE clause and puts its values into
        // p, so text and parameters must go to the same query.
        const QString where = payroll::userLocationFilter(m_ctx, p);
        QStringList codes, names;
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP.EMP_CODE, EMP.EMP_NAME FROM EMP WHERE EMP.EMP_ID > 0") + where, p)) {
            codes << r.value(0).toString();
            names << r.value(1).toString();
        }
        // In the codes' text order, as the employee table sorts them ("10" before "9").
        std::stable_sort(codes.begin(), codes.end(), [](const QString& a, const QString& b) {
            // Codes that differ only in case are then ordered by their exact text, which makes the
            // order definite.
            const int r = a.compare(b, Qt::CaseInsensitive);
            return r != 0 ? r < 0 : a < b;
        });
        // Sorted apart from the codes, so the same position in the two lists does not mean the
        // same employee. Names that are equal but for case keep the order of the query.
        std::stable_sort(names.begin(), names.end(),
                         [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        m_entries[at(Box::EmpCode1)] = QStringList{kEmpty} + codes;
        m_entries[at(Box::EmpCode2)] = m_entries[at(Box::EmpCode1)];
        m_entries[at(Box::EmpName)] = names;
        m_empList = names;

        // A separate parameter list: adding the filter's values to p again would bind more values
        // than the second statement has places for.
        db::Params q;
        const QString whereDor = payroll::userLocationFilter(m_ctx, q);
        m_entries[at(Box::Dor1)] = QStringList{kEmpty}
            + dateColumn(db, QStringLiteral("SELECT DISTINCT EMP.DOR FROM EMP WHERE EMP.EMP_ID > 0 AND EMP.DOR IS NOT NULL") + whereDor
                             + QStringLiteral(" ORDER BY EMP.DOR"),
                         q);
        m_entries[at(Box::Dor2)] = m_entries[at(Box::Dor1)];
    }
    // Departments and designations: none at all while the short lists are empty.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM ALLMST")).toInt() > 0) {
        m_entries[at(Box::Department)] = QStringList{kEmpty}
            + column(db, QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = 'DEPT' ORDER BY FIELD_NAME"));
        m_entries[at(Box::Designation)] = QStringList{kEmpty}
            + column(db, QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = 'DESIG' ORDER BY FIELD_NAME"));
    }
    {
        db::Params p;
        const QString who = payroll::userEmployeeFilter(m_ctx, QStringLiteral("ATTOT.EMP_ID"), p);
        m_entries[at(Box::Date1)] = dateColumn(
            db, QStringLiteral("SELECT DISTINCT ATTOT.MONTH FROM ATTOT WHERE ATTOT.MONTH IS NOT NULL") + who + QStringLiteral(" ORDER BY ATTOT.MONTH"), p);
        m_entries[at(Box::Date2)] = m_entries[at(Box::Date1)];
    }
    m_entries[at(Box::SalMonth1)] =
        dateColumn(db, QStringLiteral("SELECT DISTINCT MONTH FROM ATT WHERE MONTH IS NOT NULL ORDER BY MONTH"));
    m_entries[at(Box::SalMonth2)] = m_entries[at(Box::SalMonth1)];
    // Each row gives one entry, the link type or, where that is empty, the APL: ("X", "Y") gives
    // "X" and ("", "Y") gives "Y". The WHERE clause leaves out rows with neither, so no blank
    // entry arises.
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT DISTINCT LINK_TYPE, APL FROM ATTOT WHERE (LINK_TYPE <> '' OR APL <> '') "
                                                      "ORDER BY LINK_TYPE, APL"))) {
        const QString code = r.value(0).toString();
        m_entries[at(Box::Status)] << (code.isEmpty() ? r.value(1).toString() : code);
    }
    m_entries[at(Box::Shift)] =
        QStringList{kEmpty} + column(db, QStringLiteral("SELECT DISTINCT SHIFT_NAME FROM SHIFT ORDER BY SHIFT_NAME"));
    m_entries[at(Box::Bank)] = QStringList{kEmpty} + column(db, QStringLiteral("SELECT DISTINCT BANK_NAME FROM BANK ORDER BY BANK_NAME"));
    m_entries[at(Box::Grade)] = QStringList{kEmpty} + column(db, QStringLiteral("SELECT DISTINCT GRADE FROM GRADE ORDER BY GRADE"));
    {
        db::Params p;
        QString mine;
        // No allotted location means all of them, so the clause is left out. With locations 3 and
        // 7 the clause has two places, bound in that order.
        if (!m_ctx.userLocations.isEmpty()) {
            mine = QStringLiteral(" WHERE ID IN (%1)").arg(payroll::placeholders(m_ctx.userLocations.size()));
            for (int id : m_ctx.userLocations)
                p << id;
        }
        m_locationList = QStringList{kEmpty}
            + column(db, QStringLiteral("SELECT DISTINCT LOCATION FROM LOCATION") + mine + QStringLiteral(" ORDER BY LOCATION"), p);
        m_entries[at(Box::Location)] = m_locationList;
    }
    m_edpsList = column(db, QStringLiteral("SELECT DISTINCT EDPS FROM EDPS ORDER BY EDPS"));
    m_entries[at(Box::Edps)] = m_edpsList;
}

void EarlierBuilderModel::setText(Box b, const QString& text)
{
    m_texts[at(b)] = text;
}

// For a value picked from the entries. The first pick sets both ends: "01/04/2024" in an empty
// Date1 also fills an empty Date2, giving a range of one date. A later pick of "01/06/2024" in
// Date2 changes only that end. Boxes outside a range take just their own text.
void EarlierBuilderModel::pickRangeEntry(Box b, const QString& text)
{
    m_texts[at(b)] = text;
    const int other = partner(b);
    if (other >= 0 && m_texts[size_t(other)].isEmpty())
        m_texts[size_t(other)] = text;
}

// Only judges the text; storing it is left to setText. Blank is accepted everywhere, as it means
// no limit. The empty choice passes in the two Dor boxes, while the other date boxes need a
// readable date.
bool EarlierBuilderModel::acceptsText(Box b, const QString& text)
{
    if (!isDateBox(b) || text.isEmpty())
        return true;
    if ((b == Box::Dor1 || b == Box::Dor2) && isEmptyChoice(text))
        return true;
    return parseDateText(text).isValid();
}

// In the order of the list, not of the clicks, because the set keeps no order. An entry listed
// twice, such as a name two employees share, is returned once.
QStringList EarlierBuilderModel::selected(ListBox l) const
{
    const QSet<QString>& s = l == ListBox::Emp ? m_empSelected : l == ListBox::Location ? m_locationSelected : m_edpsSelected;
    QStringList out;
    for (const QString& e : listEntries(l))
        if (s.contains(e) && !out.contains(e))
            out << e;
    return out;
}

// Replaces the whole selection. Entries the list does not hold are dropped, for instance a saved
// location that is not among the user's own, so the selection stays a subset of the list.
void EarlierBuilderModel::setSelected(ListBox l, const QStringList& entries)
{
    QSet<QString>& s = l == ListBox::Emp ? m_empSelected : l == ListBox::Location ? m_locationSelected : m_edpsSelected;
    s.clear();
    for (const QString& e : entries)
        if (listEntries(l).contains(e))
            s.insert(e);
}

// ---- user-defined-field filter ----

void EarlierBuilderModel::CUDF_VALUE_Click(bool ticked)
{
    // The rows are built anew on each tick, with no values chosen, so ticking again discards
    // earlier choices. lvUDF_Click relies on this and puts the saved values back afterwards.
    m_udfRows.clear();
    m_def.userFieldFilterOn = ticked;
    m_udfViewEnabled = ticked;
    if (!ticked)
        return;
    for (const QSqlRecord& r : m_ctx.db.rows(QStringLiteral("SELECT ID, UDF_CODE, UDF_NAME FROM UDF_MST ORDER BY ID")))
        m_udfRows << UdfRow{r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString(), {}};
}

QStringList EarlierBuilderModel::udfChoices(int row) const
{
    if (row < 0 || row >= m_udfRows.size())
        return {};
    // The id goes in first because its place in the statement comes before those the filter adds.
    db::Params p{m_udfRows.at(row).id};
    const QString who = payroll::userEmployeeFilter(m_ctx, QStringLiteral("EMP_UDF.EMP_ID"), p);
    return column(m_ctx.db,
                  QStringLiteral("SELECT DISTINCT EMP_UDF.UDF_VALUE FROM EMP_UDF WHERE EMP_UDF.UDF_ID = ?") + who
                      + QStringLiteral(" ORDER BY EMP_UDF.UDF_VALUE"),
                  p);
}

void EarlierBuilderModel::setUdfValues(int row, const QStringList& values)
{
    if (row < 0 || row >= m_udfRows.size())
        return;
    m_udfRows[row].values = values;
    if (values.isEmpty())
        m_def.userFieldFilterOn = false;
    else
        m_def.userFieldFilterOn = true;
}

// ---- the definition ----

Definition EarlierBuilderModel::definition() const
{
    // The copy brings the fields, sort settings and filter flag. The conditions and user-field
    // filters are rebuilt from the widgets' state, which is what counts, not what m_def may hold.
    Definition d = m_def;
    d.code = m_def.code;
    d.name = m_def.name;
    d.conditions.clear();
    for (const FrameCondition& c : frameConditions()) {
        ConditionValue v;
        if (c.from >= 0)
            v.from = m_texts[size_t(c.from)];
        if (c.to >= 0)
            v.to = m_texts[size_t(c.to)];
        if (c.list >= 0)
            v.values = selected(ListBox(c.list));
        // A condition without any value is left out, so a missing key means no limit;
        // formulaEmployees depends on that. Frames are not looked at here.
        if (v != ConditionValue{})
            d.conditions.insert(c.key, v);
    }
    d.userFields.clear();
    for (const UdfRow& r : m_udfRows)
        d.userFields << UserFieldFilter{r.id, r.values};
    return d;
}

// ---- saved definitions ----

void EarlierBuilderModel::Refresh_Grid()
{
    // Row numbers given out earlier, for example by MSEARCH_Change, refer to the old list and are
    // no longer valid after this.
    m_saved = listDefinitions(m_ctx.db);
    cmdRefresh_Condition_Click();
}

// Index of the first saved definition whose code or name contains the text anywhere, or -1. Case
// counts: "pay" finds "Monthly pay" but not "Pay list". An empty text matches the first one that
// has a code or name at all.
int EarlierBuilderModel::MSEARCH_Change(const QString& text, bool byCode) const
{
    for (int i = 0; i < m_saved.size(); ++i) {
        const QString& tested = byCode ? m_saved.at(i).code : m_saved.at(i).name;
        if (!tested.isEmpty() && tested.contains(text, Qt::CaseSensitive))
            return i;
    }
    return -1;
}

SaveResult EarlierBuilderModel::cmdSave_Click()
{
    const SaveResult r = saveDefinition(m_ctx.db, definition(), m_loadedId, EmptyTest::AsTyped);
    // Any other outcome leaves the window as it is, so the user can correct the entry and save
    // again.
    if (r.outcome == SaveOutcome::Saved)
        cmdCancel_Click();
    return r;
}

// False means that the window kept its state. m_refusal then tells whether there is something to
// show: it is filled only when the definition names a field the catalogue does not know.
bool EarlierBuilderModel::lvUDF_Click(int row)
{
    m_refusal.clear();
    if (row < 0 || row >= m_saved.size())
        return false;
    // A row deleted meanwhile: nothing changes and nothing is said.
    const std::optional<Definition> loaded = loadDefinition(m_ctx.db, m_saved.at(row).id);
    if (!loaded)
        return false;
    // Checked before the first member changes, so a refused definition cannot leave the window
    // half loaded.
    try {
        requireKnownFields(m_catalogue, *loaded);
    } catch (const BuilderError& e) {
        m_refusal = e.message();
        return false;
    }
    const Definition& d = *loaded;
    m_loadedId = m_saved.at(row).id;
    m_def.code = d.code;
    m_def.name = d.name;
    m_def.fields.clear();
    // The loaded fields switch their frames on; frames on already stay on.
    for (const PickedField& f : d.fields) {
        m_def.fields << f;
        Enable_Disable_Condition(f.table, true);
    }
    m_def.sort = d.sort;
    // A definition without an extent leaves the window's present choice standing.
    if (d.extent != SortExtent::None)
        m_def.extent = d.extent;

    // The boxes take the loaded texts; the bank and leave-month boxes, which a definition does not
    // keep, stay as they are. The saved entries of the lists are selected besides those selected
    // already: a load deselects nothing.
    for (const FrameCondition& c : frameConditions()) {
        if (c.frame == Frame::Bank || c.frame == Frame::LeaveMonth)
            continue;
        // A key that was not saved yields an empty condition, and this blanks the boxes of that
        // frame.
        const ConditionValue v = d.conditions.value(c.key);
        if (c.from >= 0)
            m_texts[size_t(c.from)] = v.from;
        if (c.to >= 0)
            m_texts[size_t(c.to)] = v.to;
        // setSelected replaces the selection, so the present one is passed along with the saved
        // values to keep both.
        if (c.list >= 0)
            setSelected(ListBox(c.list), selected(ListBox(c.list)) + v.values);
    }
    // The pick-only boxes beside the lists take the whole saved text only when it is one of their
    // entries; otherwise they keep what they showed.
    for (const auto& [box, key] : {std::pair{Box::EmpName, condition::EmpName}, std::pair{Box::Location, condition::Location}}) {
        // Joining restores an entry that itself contains a comma: the values "North" and "East"
        // become "North,East", which matches if a location has that name. A single value is
        // compared as it is.
        const QString whole = d.conditions.value(key).values.join(u',');
        if (m_entries[at(box)].contains(whole))
            m_texts[at(box)] = whole;
    }

    // The user-defined-field filter: every field listed, the saved values put back.
    CUDF_VALUE_Click(true);
    // Matched by id, not by position; a saved filter whose field no longer exists finds no row and
    // is dropped.
    for (const UserFieldFilter& u : d.userFields)
        for (UdfRow& r : m_udfRows)
            if (r.id == u.udfId)
                r.values = u.values;
    return true;
}

int EarlierBuilderModel::cmdDelete_Click()
{
    // The definition of the code in the box, loaded or not; an empty box names the definitions
    // stored with the empty code.
    const QString code = m_def.code.trimmed();
    // A null string would be bound as SQL NULL, and a comparison with NULL matches no row, so it
    // is turned into an empty string first. All definitions with this code go, and their number is
    // returned.
    const int n = m_ctx.db.execute(QStringLiteral("DELETE FROM REP_MST WHERE REP_CODE = ?"), {code.isNull() ? QStringLiteral("") : code});
    cmdCancel_Click();
    return n;
}

// ---- view ----

QueryOptions EarlierBuilderModel::queryOptions() const
{
    QueryOptions o;
    o.rights = m_rights;
    o.userLocations = m_ctx.userLocations;
    o.maxRows = m_rowCap;
    o.codeOrder = CodeOrder::Leading;
    return o;
}

// The employees whose structure amounts must be recomputed for this report. No value means that no
// limit could be derived, so all are due; an empty list means that the conditions match nobody.
std::optional<QList<qint64>> EarlierBuilderModel::formulaEmployees(const Definition& def) const
{
    if (!def.conditions.contains(condition::EmpCode) && !def.conditions.contains(condition::EmpName))
        return std::nullopt;
    // The employee conditions alone, over an employee field of the report and the structure's
    // employee.
    Definition who;
    // One employee field is enough for the query to have something to apply the conditions to.
    // Without one there is no such query, and the answer is again no limit.
    for (const PickedField& f : def.fields)
        if (f.table == u"EMP") {
            who.fields << f;
            break;
        }
    if (who.fields.isEmpty())
        return std::nullopt;
    who.fields << PickedField{kStructureEmployee, QStringLiteral("EMP_ID"), QStringLiteral("EMPS")};
    who.sort = false;
    who.extent = SortExtent::None;
    for (const QString& key : {condition::EmpCode, condition::EmpName})
        if (def.conditions.contains(key))
            who.conditions.insert(key, def.conditions.value(key));
    QueryOptions options = queryOptions();
    // The row cap is for display. Applied here it could cut off employees, whose amounts would
    // then be read without having been brought up to date.
    options.maxRows = std::numeric_limits<int>::max();
    const QueryResult rows = runQuery(m_ctx.db, compileQuery(m_catalogue, who, m_ctx.db, options), options);
    int employeeColumn = -1;
    // The field number refers to who.fields: 0 is the employee field and 1 the structure's
    // employee id added above.
    for (int c = 0; c < rows.columns.size(); ++c)
        if (rows.columns.at(c).field == 1)
            employeeColumn = c;
    QList<qint64> ids;
    QSet<qint64> seen;
    for (const QVariantList& r : rows.rows) {
        // An employee has as many rows here as structure rows, hence the set. A null id converts
        // to 0 and is skipped, as would be every row if the column were not found, since value(-1)
        // gives an empty variant.
        const qint64 id = r.value(employeeColumn).toLongLong();
        if (id > 0 && !seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    return ids;
}

// Compiles, shows the headings, refreshes the formula amounts if needed, then runs and sorts.
// Problems with the selection or the database are turned into a Refused result and do not leave as
// exceptions of those two types.
ViewResult EarlierBuilderModel::cmdView_Click()
{
    ViewResult out;
    Definition def = definition();
    if (def.fields.isEmpty()) {
        out.outcome = ViewOutcome::NothingPicked;
        return out;
    }
    // Only the conditions of enabled frames take part.
    for (const FrameCondition& c : frameConditions())
        if (!frameEnabled(c.frame))
            def.conditions.remove(c.key);

    // A picked structure field: the formula heads' amounts of the structures are brought up to
    // date before the query reads them.
    bool structure = false;
    for (const PickedField& f : def.fields)
        structure = structure || f.table == u"EMPS";

    QueryResult result;
    try {
        const QueryOptions options = queryOptions();
        // Compiled before anything is changed: a selection that cannot be compiled leaves the
        // earlier result on screen and the stored amounts untouched.
        const CompiledQuery q = compileQuery(m_catalogue, def, m_ctx.db, options);
        m_result.setHeadings(q.columns);
        if (structure) {
            const std::optional<QList<qint64>> employees = formulaEmployees(def);
            // The empty list needs its own branch, because passing it on would be the same call as
            // the one for all employees. If nobody matches, nothing is recomputed.
            const StructureFormulaAmounts amounts = !employees ? recomputeStructureFormulaAmounts(m_ctx, {})
                : employees->isEmpty()                         ? StructureFormulaAmounts{}
                                                               : recomputeStructureFormulaAmounts(m_ctx, *employees);
            // A head can fail for many employees but is named once. Such failures do not stop the
            // report.
            for (const FormulaAmountFailure& f : amounts.failures())
                if (!out.formulaFailures.contains(f.head))
                    out.formulaFailures << f.head;
        }
        result = runQuery(m_ctx.db, q, options);
        sortResult(result, def, options.codeOrder);
    } catch (const BuilderError& e) {
        out.outcome = ViewOutcome::Refused;
        // A selection the statement cannot be made of ends in the builder's two lines.
        out.message = e.kind() == BuilderError::Kind::Selection ? kCheckSelectionText : e.message();
        if (e.kind() == BuilderError::Kind::Selection)
            out.reason = e.message();
        return out;
    } catch (const db::DbError&) {
        // The database's own text is not passed on; the user gets the general request to check the
        // selection.
        out.outcome = ViewOutcome::Refused;
        out.message = kCheckSelectionText;
        return out;
    }
    // Both facts are read before the result is moved into the model, after which it must not be
    // used. An empty result is handed over too, so the list then shows headings without rows.
    out.capped = result.capped;
    out.outcome = result.rows.empty() ? ViewOutcome::NoRecord : ViewOutcome::Shown;
    m_result.setResult(std::move(result));
    return out;
}

ExportResult EarlierBuilderModel::exportWorkbook(const std::function<void(int done, int total)>& progress) const
{
    ExportResult out;
    // With no rows, written stays unset and there is no error text, so the caller can tell this
    // from a failed save.
    if (m_result.rowCount() == 0)
        return out;
    try {
        workbook::WorkbookWriter book;
        workbook::Worksheet& s = book.addSheet(QStringLiteral("Report"));
        const QStringList headings = m_result.headings();
        int headingRow = 1;
        // The name as it stands in the window now, which may have changed since the report was
        // viewed.
        const QString title = m_def.name.trimmed();
        if (!title.isEmpty()) {
            s.setText(1, 1, title);
            s.setBold(workbook::CellRange(1, 1, 1, 1));
            // The title spans the whole table; a single column leaves nothing to merge.
            if (headings.size() > 1)
                s.merge(workbook::CellRange(1, 1, 1, int(headings.size())));
            headingRow = 2;
        }
        for (int c = 0; c < headings.size(); ++c)
            s.setText(headingRow, c + 1, headings.at(c));
        s.setBold(workbook::CellRange(headingRow, 1, headingRow, int(headings.size())));
        const QueryResult& r = m_result.result();
        for (int k = 0; k < int(r.rows.size()); ++k) {
            // Data starts right below the headings: the first row, k = 0, lands in sheet row 3
            // with a title and in row 2 without one.
            const int row = headingRow + 1 + k;
            s.setNumber(row, 1, k + 1);
            for (int c = 0; c < r.columns.size(); ++c) {
                const QVariant& v = r.rows.at(size_t(k)).at(c);
                // The cell stays blank, as in the list; writing it would turn a null amount into
                // 0.
                if (v.isNull())
                    continue;
                // Numbers and dates are written as such, not as their list texts, so the workbook
                // can calculate and sort with them. Column c goes to c + 2, since sheet columns
                // count from 1 and the first holds the serial number.
                switch (r.columns.at(c).value) {
                case ValueKind::Number:
                case ValueKind::Money:
                    s.setNumber(row, c + 2, v.toDouble());
                    break;
                case ValueKind::Date:
                    s.setDate(row, c + 2, v.toDate());
                    break;
                default:
                    s.setText(row, c + 2, v.toString());
                    break;
                }
            }
            // Called after each row, within this call, so a slow callback slows the export. It may
            // be left empty.
            if (progress)
                progress(k + 1, int(r.rows.size()));
        }
        // One name a minute: a second export within the minute replaces the first.
        out.file = exportWorkbookFile(paths::userOutputFolder(m_ctx.userName), QDateTime::currentDateTime());
        // The path is set before the save and written only after it, so after a failure the result
        // still names the file that was attempted.
        book.saveXls(out.file);
        out.written = true;
    } catch (const workbook::WorkbookError& e) {
        out.error = e.text();
    }
    return out;
}

} // namespace zorv::builder::older
