#include "builder/reportbuildermodel.h"
#include "builder/reportcatalogue.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookwriter.h"
#include "security/userrights.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QSqlRecord>
#include <limits>

namespace zorv::builder {

namespace {

// A value as the result list shows it; a text that reads as a date shows as one.
QString shownText(const QVariant& value, ValueKind kind)
{
    if (kind == ValueKind::Text && value.typeId() == QMetaType::QString) {
        const QDate d = parseDateText(value.toString());
        if (d.isValid())
            return displayText(d, ValueKind::Date);
    }
    return displayText(value, kind);
}

constexpr int kSettingLinkedProgram = 29; // "Other Module Linked Menu Exe Name"
constexpr int kSettingReportsFolder = 60; // "Reports Folder Name"

QString dateText(const QVariant& v)
{
    const QDate d = db::toDate(v);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// " WHERE <column> IN (?, ...)" of the user's locations, or blank.
QString locationWhere(const payroll::PayrollContext& ctx, const char* column, db::Params& params, const char* verb = " WHERE ")
{
    if (ctx.userLocations.isEmpty())
        return {};
    QStringList marks;
    for (int id : ctx.userLocations) {
        marks << QStringLiteral("?");
        params << id;
    }
    return QLatin1String(verb) + QLatin1String(column) + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

BuilderRights builderRights(const payroll::PayrollContext& ctx, bool employeeDetailsBarred)
{
    using security::Right;
    auto has = [&](const char* item, Right r) {
        return security::hasRight(ctx.db, ctx.userId, ctx.userName, QLatin1String(item), r);
    };
    BuilderRights b;
    b.add = has(kReportBuilderItem, Right::Add);
    b.edit = has(kReportBuilderItem, Right::Edit);
    b.del = has(kReportBuilderItem, Right::Delete);
    b.view = has(kReportBuilderItem, Right::View);
    b.fields.personal = !employeeDetailsBarred && has("mnuEmployeeMaster", Right::View);
    b.fields.aadhaarInFull = b.fields.personal && has("mnuEmployeeMaster", Right::Edit);
    b.fields.pay = has("mnuProcessSalary", Right::View);
    return b;
}

// ---- ResultModel ----------------------------------------------------------------------------

void ResultModel::setResult(QueryResult result)
{
    beginResetModel();
    m_result = std::move(result);
    endResetModel();
}

int ResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_result.rows.size());
}

int ResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_result.columns.size()) + 1;
}

QVariant ResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int c = index.column() - 1;
    if (role == Qt::TextAlignmentRole) {
        if (c < 0)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        const ValueKind k = m_result.columns.at(c).value;
        return k == ValueKind::Money || k == ValueKind::Number ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (c < 0)
        return index.row() + 1;
    // The rows of the last view stay under the headings of a view that stopped before its
    // statement ran: a cell beyond a row's values is blank.
    const QVariant v = m_result.rows.at(size_t(index.row())).value(c);
    return role == Qt::EditRole ? v : QVariant(shownText(v, m_result.columns.at(c).value));
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QStringLiteral("S.No");
    return section - 1 < m_result.columns.size() ? QVariant(m_result.columns.at(section - 1).header) : QVariant();
}

QStringList ResultModel::headers() const
{
    QStringList h{QStringLiteral("S.No")};
    for (const ResultColumn& c : m_result.columns)
        h << c.header;
    return h;
}

// ---- ReportBuilderModel --------------------------------------------------------------------

void ReportBuilderModel::load(const payroll::PayrollContext& ctx, bool employeeDetailsBarred)
{
    m_ctx = ctx;
    m_detailsBarred = employeeDetailsBarred;
    m_catalogueOptions = ReportCatalogueOptions{};
    m_catalogueOptions.attendanceArea = !ctx.settings.text(kSettingLinkedProgram).isEmpty();
    m_catalogueOptions.hodFromShortList = hodFromShortList(ctx.settings.text(kSettingReportsFolder));
    m_catalogueOptions.userLocations = ctx.userLocations;
    m_catalogue = reportBuilderCatalogue(ctx.db, m_catalogueOptions);
    refreshSaved();
    refreshConditions();
}

QList<CatalogueField> ReportBuilderModel::listArea(const QString& area)
{
    if (area == QLatin1String("UDF") || area == QLatin1String("EDPS"))
        m_catalogue = reportBuilderCatalogue(m_ctx.db, m_catalogueOptions);
    return m_catalogue.fieldsOf(area);
}

void ReportBuilderModel::switchConditions(const QString& table, bool on)
{
    for (const ConditionRule& r : m_catalogue.conditions()) {
        if (!r.switchedBy.contains(table))
            continue;
        if (on) {
            m_on.insert(r.key);
            continue;
        }
        m_on.remove(r.key);
        // Its boxes are reset; the lists and the joining dates keep their values.
        if (r.key != QLatin1String("EMP_NAME") && r.key != QLatin1String("LOCATION") && r.key != QLatin1String("DOJ"))
            m_def.conditions.remove(r.key);
    }
}

bool ReportBuilderModel::pick(const CatalogueField& field)
{
    if (m_def.fieldIndex(field.shownName) >= 0)
        return false;
    m_def.fields << PickedField{field.shownName, field.column, field.table};
    switchConditions(field.table, true);
    return true;
}

void ReportBuilderModel::removePicked(int index)
{
    if (index < 0 || index >= m_def.fields.size())
        return;
    const QString table = m_def.fields.takeAt(index).table;
    for (const PickedField& p : m_def.fields)
        if (p.table == table)
            return;
    switchConditions(table, false);
    if (!userFieldFilterAvailable())
        m_def.userFieldFilterOn = false;
}

bool ReportBuilderModel::movePicked(int index, int delta)
{
    const int to = index + delta;
    if (index < 0 || index >= m_def.fields.size() || to < 0 || to >= m_def.fields.size())
        return false;
    m_def.fields.move(index, to);
    return true;
}

void ReportBuilderModel::setSort(bool sort, SortExtent extent)
{
    m_def.sort = sort;
    m_def.extent = extent;
}

bool ReportBuilderModel::userFieldFilterAvailable() const
{
    const QString t = m_catalogue.userFieldFilterTable();
    for (const PickedField& p : m_def.fields)
        if (!t.isEmpty() && p.table == t)
            return true;
    return false;
}

void ReportBuilderModel::refreshConditions()
{
    m_def.conditions.remove(QStringLiteral("EMP_CODE"));
    for (const char* k : {"EMP_NAME", "DEPARTMENT", "DESIGNATION", "ATTEND_DATE", "STATUS", "SHIFT", "BANK", "GRADE", "LOCATION",
                          "EDPS", "SAL_MONTH", "DOR", "LEAVE_MONTH"})
        m_def.conditions.remove(QLatin1String(k));
    // The filter grid is cut back to its heading: no field keeps values.
    m_userRows.clear();
    m_def.userFields.clear();
    fillChoices();
}

void ReportBuilderModel::fillChoices()
{
    m_choices.clear();
    const db::Database& db = m_ctx.db;
    const QString empty = QStringLiteral("Empty");
    auto column = [&](const QString& sql, const db::Params& p = {}, bool dates = false) {
        QStringList out;
        for (const QSqlRecord& r : db.rows(sql, p))
            if (!r.value(0).isNull())
                out << (dates ? dateText(r.value(0)) : r.value(0).toString());
        return out;
    };
    db::Params p;
    const QString where = locationWhere(m_ctx, "LOCATION", p);
    QStringList codes = column(QStringLiteral("SELECT EMP_CODE FROM EMP") + where, p);
    // In the codes' text order, as the employee table sorts them ("10" before "9").
    std::stable_sort(codes.begin(), codes.end(), [](const QString& a, const QString& b) {
        const int r = a.compare(b, Qt::CaseInsensitive);
        return r != 0 ? r < 0 : a < b;
    });
    m_choices.insert(QStringLiteral("EMP_CODE"), QStringList{empty} + codes);
    m_choices.insert(QStringLiteral("EMP_NAME"), column(QStringLiteral("SELECT EMP_NAME FROM EMP") + where + QStringLiteral(" ORDER BY EMP_NAME"), p));
    m_choices.insert(QStringLiteral("DOR"),
                     QStringList{empty} + column(QStringLiteral("SELECT DISTINCT DOR FROM EMP WHERE DOR IS NOT NULL")
                                                     + locationWhere(m_ctx, "LOCATION", p = {}, " AND ") + QStringLiteral(" ORDER BY DOR"),
                                                 p, true));
    // Without any short-list entry at all, not even "Empty".
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM ALLMST")).toInt() > 0) {
        const QString list = QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = ? ORDER BY FIELD_NAME");
        m_choices.insert(QStringLiteral("DEPARTMENT"), QStringList{empty} + column(list, {QStringLiteral("DEPT")}));
        m_choices.insert(QStringLiteral("DESIGNATION"), QStringList{empty} + column(list, {QStringLiteral("DESIG")}));
    }
    m_choices.insert(QStringLiteral("ATTEND_DATE"), column(QStringLiteral("SELECT DISTINCT MONTH FROM ATTOT ORDER BY MONTH"), {}, true));
    m_choices.insert(QStringLiteral("SAL_MONTH"), column(QStringLiteral("SELECT DISTINCT MONTH FROM ATT ORDER BY MONTH"), {}, true));
    // One entry per pair: a day code met with two status letters is listed twice.
    QStringList status;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT DISTINCT LINK_TYPE, APL FROM ATTOT WHERE (COALESCE(LINK_TYPE, '') <> '' "
                                                      "OR COALESCE(APL, '') <> '') ORDER BY LINK_TYPE, APL")))
        status << (r.value(0).toString().isEmpty() ? r.value(1).toString() : r.value(0).toString());
    m_choices.insert(QStringLiteral("STATUS"), status);
    m_choices.insert(QStringLiteral("SHIFT"), QStringList{empty} + column(QStringLiteral("SELECT DISTINCT SHIFT_NAME FROM SHIFT ORDER BY SHIFT_NAME")));
    m_choices.insert(QStringLiteral("BANK"), QStringList{empty} + column(QStringLiteral("SELECT DISTINCT BANK_NAME FROM BANK ORDER BY BANK_NAME")));
    m_choices.insert(QStringLiteral("GRADE"), QStringList{empty} + column(QStringLiteral("SELECT DISTINCT GRADE FROM GRADE ORDER BY GRADE")));
    m_choices.insert(QStringLiteral("LOCATION"),
                     QStringList{empty} + column(QStringLiteral("SELECT DISTINCT LOCATION FROM LOCATION") + locationWhere(m_ctx, "ID", p = {})
                                                     + QStringLiteral(" ORDER BY LOCATION"),
                                                 p));
    m_choices.insert(QStringLiteral("EDPS"), column(QStringLiteral("SELECT DISTINCT EDPS FROM EDPS ORDER BY EDPS")));
    QStringList months{QString()};
    const QLocale en(QLocale::English);
    for (int m = 1; m <= 12; ++m)
        months << en.monthName(m, QLocale::ShortFormat);
    m_choices.insert(QStringLiteral("LEAVE_MONTH"), months);
}

void ReportBuilderModel::setCondition(const QString& key, const ConditionValue& value)
{
    if (value == ConditionValue{})
        m_def.conditions.remove(key);
    else
        m_def.conditions.insert(key, value);
}

void ReportBuilderModel::reloadUserRows()
{
    m_userRows.clear();
    for (const QSqlRecord& r : m_ctx.db.rows(QStringLiteral("SELECT ID, UDF_CODE, UDF_NAME FROM UDF_MST ORDER BY ID")))
        m_userRows << UserFieldRow{r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString(), {}};
}

void ReportBuilderModel::setUserFieldFilterOn(bool on)
{
    m_userRows.clear();
    if (on)
        reloadUserRows();
    m_def.userFieldFilterOn = on;
    m_def.userFields.clear();
}

QStringList ReportBuilderModel::userFieldValueChoices(qint64 udfId) const
{
    db::Params p{udfId};
    const QString where = locationWhere(m_ctx, "EMP.LOCATION", p, " AND ");
    QStringList out;
    for (const QSqlRecord& r : m_ctx.db.rows(QStringLiteral("SELECT DISTINCT EMP_UDF.UDF_VALUE FROM EMP_UDF INNER JOIN EMP ON "
                                                            "EMP.EMP_ID = EMP_UDF.EMP_ID WHERE EMP_UDF.UDF_ID = ?")
                                                 + where + QStringLiteral(" ORDER BY EMP_UDF.UDF_VALUE"),
                                             p))
        out << r.value(0).toString();
    return out;
}

void ReportBuilderModel::setUserFieldValues(qint64 udfId, const QStringList& values)
{
    for (UserFieldRow& r : m_userRows)
        if (r.id == udfId)
            r.values = values;
    m_def.userFields.clear();
    for (const UserFieldRow& r : m_userRows)
        if (!r.values.isEmpty())
            m_def.userFields << UserFieldFilter{r.id, r.values};
    // A cancelled choice switches the filter off; a confirmed one on.
    m_def.userFieldFilterOn = !values.isEmpty();
}

QueryOptions ReportBuilderModel::options() const
{
    QueryOptions o;
    o.rights = builderRights(m_ctx, m_detailsBarred).fields;
    o.userLocations = m_ctx.userLocations;
    o.maxRows = std::numeric_limits<int>::max();   // every row the statement returns
    return o;
}

ViewOutcome ReportBuilderModel::view()
{
    if (!builderRights(m_ctx, m_detailsBarred).view)
        return {ViewStatus::Refused, security::rightRefusedText()};
    try {
        const QueryOptions o = options();
        // Only the conditions switched on apply.
        Definition d = m_def;
        for (auto it = d.conditions.begin(); it != d.conditions.end();)
            it = m_on.contains(it.key()) ? std::next(it) : d.conditions.erase(it);
        const CompiledQuery q = compileQuery(m_catalogue, d, m_ctx.db, o);
        // The headings are made anew before anything runs; the rows of the last view stay
        // under them until the statement is about to run.
        QueryResult headed;
        for (const ResultColumn& c : q.columns)
            if (!c.sortOnly)
                headed.columns << c;
        headed.rows = m_result.result().rows;
        m_result.setResult(headed);
        if (q.isEmpty())
            return {ViewStatus::NothingPicked, {}};
        requireSortFields(d);
        // The list is emptied before the rows are read: a view that finds none, or that the
        // database refuses, leaves its headings over an empty list, and nothing of the last view
        // for the export.
        headed.rows.clear();
        m_result.setResult(headed);
        QueryResult r = runQuery(m_ctx.db, q, o);
        sortResult(r, d);
        const bool found = !r.rows.empty();
        m_result.setResult(std::move(r));
        if (!found)
            return {ViewStatus::NotFound, QStringLiteral("Record not found.")};
        return {ViewStatus::Shown, {}};
    } catch (const BuilderError& e) {
        // A selection that makes no statement the database can run, a date box's text that is
        // no date included: the builder's two lines. A field the user may not see is refused
        // by its right.
        if (e.kind() != BuilderError::Kind::Right)
            return {ViewStatus::Refused, kCheckSelectionText};
        return {ViewStatus::Refused, e.message()};
    } catch (const db::DbError&) {
        return {ViewStatus::Failed, kCheckSelectionText};
    }
}

ExportOutcome ReportBuilderModel::exportResult(const QString& title, const std::function<void(int done, int total)>& progress) const
{
    const BuilderRights rights = builderRights(m_ctx, m_detailsBarred);
    if (!rights.view)
        return {false, {}, security::rightRefusedText(), true};
    const QueryResult& r = m_result.result();
    if (r.rows.empty())
        return {false, {}, {}}; // nothing to write, nothing said
    workbook::WorkbookWriter book;
    workbook::Worksheet& sheet = book.addSheet(QStringLiteral("Sheet1"));
    const QStringList headers = m_result.headers();
    const int n = int(headers.size());
    int row = 1;
    if (!title.isEmpty()) {
        sheet.setText(row, 1, title);
        sheet.setBold({row, 1, row, n});
        if (n > 1)
            sheet.merge({row, 1, row, n});
        ++row;
    }
    for (int c = 0; c < n; ++c)
        sheet.setText(row, c + 1, headers.at(c));
    sheet.setBold({row, 1, row, n});
    for (int c = 0; c < r.columns.size(); ++c)
        if (r.columns.at(c).value == ValueKind::Date)
            sheet.setNumberFormat({row + 1, c + 2, row + int(r.rows.size()), c + 2}, QStringLiteral("dd-mmm-yy"));
    const int total = int(r.rows.size());
    if (progress)
        progress(0, total);
    for (size_t i = 0; i < r.rows.size(); ++i) {
        const int at = row + 1 + int(i);
        sheet.setNumber(at, 1, double(i + 1));
        for (int c = 0; c < r.columns.size(); ++c) {
            // A row kept from an earlier view may hold fewer values, of other kinds.
            const QVariant v = r.rows[i].value(c);
            if (v.isNull())
                continue;
            bool isNumber = false;
            const double number = v.toDouble(&isNumber);
            switch (r.columns.at(c).value) {
            case ValueKind::Money:
            case ValueKind::Number:
                if (isNumber)
                    sheet.setNumber(at, c + 2, number);
                else
                    sheet.setText(at, c + 2, v.toString());
                break;
            case ValueKind::Date:
                if (v.toDate().isValid())
                    sheet.setDate(at, c + 2, v.toDate());
                else
                    sheet.setText(at, c + 2, v.toString());
                break;
            default:
                // Text stays text, as the list shows it: codes keep their leading zeros.
                sheet.setText(at, c + 2, shownText(v, r.columns.at(c).value));
                break;
            }
        }
        if (progress)
            progress(int(i) + 1, total);
    }
    // One name a minute: a second export within the minute replaces the first.
    const QString file = exportWorkbookFile(paths::userOutputFolder(m_ctx.userName), QDateTime::currentDateTime());
    try {
        book.saveXls(file);
        paths::restrictToOwner(file);
    } catch (const workbook::WorkbookError& e) {
        return {false, {}, QString::fromUtf8(e.what())};
    }
    return {true, file, {}};
}

void ReportBuilderModel::refreshSaved()
{
    m_saved = listDefinitions(m_ctx.db);
}

int ReportBuilderModel::findSaved(const QString& text, bool byCode) const
{
    for (int i = 0; i < m_saved.size(); ++i)
        if ((byCode ? m_saved.at(i).code : m_saved.at(i).name).contains(text))
            return i;
    return -1;
}

LoadOutcome ReportBuilderModel::loadSaved(qint64 id)
{
    std::optional<Definition> d = loadDefinition(m_ctx.db, id);
    if (!d)
        return {LoadStatus::Missing, {}}; // gone meanwhile: the form stays as it is
    // Heads and user-defined fields as the company holds them now.
    m_catalogue = reportBuilderCatalogue(m_ctx.db, m_catalogueOptions);
    try {
        requireKnownFields(m_catalogue, *d);
    } catch (const BuilderError& e) {
        return {LoadStatus::Refused, e.message()};
    }
    if (d->userFields.isEmpty()) {
        // A report kept without user-defined field values leaves the filter as it stands.
        d->userFields = m_def.userFields;
        d->userFieldFilterOn = m_def.userFieldFilterOn;
    } else {
        // The box is ticked and the grid made afresh; the values of fields no longer in the
        // master are dropped.
        reloadUserRows();
        QList<UserFieldFilter> kept;
        for (const UserFieldFilter& f : d->userFields)
            for (UserFieldRow& r : m_userRows)
                if (r.id == f.udfId) {
                    r.values = f.values;
                    if (!f.values.isEmpty())
                        kept << f;
                }
        d->userFields = kept;
        d->userFieldFilterOn = true;
    }
    // The conditions a saved report does not keep stay as the form has them. The saved entries
    // of the employee, location and head lists are added to those selected already; a saved entry
    // the list no longer offers selects nothing.
    const QStringList stored = storedConditionKeys();
    for (auto it = m_def.conditions.cbegin(); it != m_def.conditions.cend(); ++it)
        if (!stored.contains(it.key()))
            d->conditions.insert(it.key(), it.value());
    for (const QString& key : {QStringLiteral("EMP_NAME"), QStringLiteral("LOCATION"), QStringLiteral("EDPS")}) {
        const QStringList before = m_def.conditions.value(key).values;
        const QStringList saved = d->conditions.value(key).values;
        QStringList merged;
        for (const QString& entry : m_choices.value(key))
            if ((before.contains(entry) || saved.contains(entry)) && !merged.contains(entry))
                merged << entry;
        if (merged.isEmpty())
            d->conditions.remove(key);
        else
            d->conditions[key].values = merged;
    }
    // A report stored with no sort extent leaves the extent as it is.
    if (d->extent == SortExtent::None)
        d->extent = m_def.extent;
    m_def = *d;
    m_loadedId = id;
    // The saved fields switch their conditions on; those on already stay on.
    for (const PickedField& p : m_def.fields)
        switchConditions(p.table, true);
    return {LoadStatus::Loaded, {}};
}

SaveResult ReportBuilderModel::save(const QString& code, const QString& name)
{
    const BuilderRights rights = builderRights(m_ctx, m_detailsBarred);
    if (m_loadedId == 0 ? !rights.add : !rights.edit)
        return {SaveOutcome::Refused, security::rightRefusedText(), 0};
    Definition d = m_def;
    d.code = m_loadedId == 0 ? code : m_def.code;
    d.name = name;
    // The user-defined field values are kept for every row of the filter grid, those without a
    // value included, whether the box is ticked or not.
    d.userFields.clear();
    for (const UserFieldRow& r : m_userRows)
        d.userFields << UserFieldFilter{r.id, r.values};
    d.userFieldFilterOn = !d.userFields.isEmpty();
    const SaveResult r = saveDefinition(m_ctx.db, d, m_loadedId);
    if (r.outcome == SaveOutcome::Saved) {
        newReport();
        refreshSaved();
    }
    return r;
}

DeleteOutcome ReportBuilderModel::deleteByCode(const QString& code)
{
    if (!builderRights(m_ctx, m_detailsBarred).del)
        return {0, security::rightRefusedText()};
    const int n = deleteDefinition(m_ctx.db, code);
    newReport();
    refreshSaved();
    return {n, QStringLiteral("Record deleted.")};
}

void ReportBuilderModel::refreshAll()
{
    const ConditionValue joined = m_def.conditions.value(QStringLiteral("DOJ"));
    m_def.fields.clear();
    m_def.conditions.clear();
    setCondition(QStringLiteral("DOJ"), joined);
    m_def.userFieldFilterOn = false;
    m_def.userFields.clear();
    m_on.clear();
    m_userRows.clear();
}

void ReportBuilderModel::newReport()
{
    m_def.code.clear();
    m_def.name.clear();
    m_loadedId = 0;
    refreshAll();
}

} // namespace zorv::builder
