#pragma once
#include "builder/catalogue.h"
#include "builder/definitionstore.h"
#include "builder/querybuilder.h"
#include "builder/reportcatalogue.h"
#include "foundation/context/payrollcontext.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>

#include <functional>

// The report builder screen below its widget: the data areas and their fields, the picked
// fields, the condition values and their choices, the user-defined field filter, the view into a
// result list, the workbook export and the saved reports. Commands return results; the widget
// turns them into messages and questions.
namespace zorv::builder {

// The menu item whose rights govern the screen.
inline constexpr const char* kReportBuilderItem = "mnuReportBuilder";

struct BuilderRights {
    bool add = false;
    bool edit = false;
    bool del = false;
    bool view = false;
    FieldRights fields;
};

// The rights of the user of `ctx` on the report builder, read now: the item's own rights; the
// personal fields with the view right on the employee master (unless the user is barred from
// employee details), Aadhaar in full with its edit right, pay with the view right on salary
// processing.
BuilderRights builderRights(const payroll::PayrollContext& ctx, bool employeeDetailsBarred);

// The result list: "S.No" and one column per result column.
class ResultModel : public QAbstractTableModel {
public:
    void setResult(QueryResult result);
    const QueryResult& result() const { return m_result; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QStringList headers() const;

private:
    QueryResult m_result;
};

struct UserFieldRow {
    qint64 id = 0;
    QString code;
    QString name;
    QStringList values;
};

enum class ViewStatus { Shown, NothingPicked, NotFound, Refused, Failed };

struct ViewOutcome {
    ViewStatus status = ViewStatus::Shown;
    QString message; // "Record not found.", a refusal, or kCheckSelectionText
};

struct ExportOutcome {
    bool written = false;
    QString file;
    QString message;      // why nothing was written: the refused right, or the failure's own description
    bool refused = false; // the right is wanting (not a failure)
};

enum class LoadStatus { Loaded, Missing, Refused };

struct LoadOutcome {
    LoadStatus status = LoadStatus::Loaded;
    QString message;
};

struct DeleteOutcome {
    int deleted = 0;
    QString message; // "Record deleted.", or the refusal of the right
};

class ReportBuilderModel {
public:
    // Reads the catalogue, the saved reports and the condition choices of the company.
    void load(const payroll::PayrollContext& ctx, bool employeeDetailsBarred);
    bool isLoaded() const { return m_ctx.db.isOpen(); }
    const Catalogue& catalogue() const { return m_catalogue; }

    QStringList areas() const { return m_catalogue.areas(); }
    QList<CatalogueField> fieldsOf(const QString& area) const { return m_catalogue.fieldsOf(area); }
    // The fields a choice of the data area lists: the user-defined fields and the salary heads
    // as the company holds them now, the other areas as catalogued.
    QList<CatalogueField> listArea(const QString& area);

    // ---- Picked fields ----
    const QList<PickedField>& picked() const { return m_def.fields; }
    // False when a field of that shown name is picked already. Switches on the conditions of the
    // field's table.
    bool pick(const CatalogueField& field);
    // Removes a picked field. When no remaining field has its table, the conditions of that table
    // are switched off and their values go, even where a field of another table would switch one
    // of them on (the salary months of "ATT" and "VATTS").
    void removePicked(int index);
    // Moves a picked field one place up (-1) or down (+1); false at either end.
    bool movePicked(int index, int delta);
    void setSort(bool sort, SortExtent extent);
    bool sort() const { return m_def.sort; }
    SortExtent sortExtent() const { return m_def.extent; }

    // ---- Conditions ----
    // Whether a condition is switched on: by a pick of a field of its table, until the last field
    // of that table is removed or the report starts afresh.
    bool conditionOn(const QString& key) const { return m_on.contains(key); }
    bool userFieldFilterAvailable() const;
    // The entries a condition box offers, read at load or refreshConditions().
    QStringList choices(const QString& key) const { return m_choices.value(key); }
    void refreshConditions();
    void setCondition(const QString& key, const ConditionValue& value);
    ConditionValue condition(const QString& key) const { return m_def.conditions.value(key); }

    // ---- User-defined field filter ----
    const QList<UserFieldRow>& userFieldRows() const { return m_userRows; }
    // Ticking rebuilds the rows from the master, clearing empties them: chosen values are gone.
    void setUserFieldFilterOn(bool on);
    bool userFieldFilterOn() const { return m_def.userFieldFilterOn; }
    // The distinct values the employees the user may see hold for the field.
    QStringList userFieldValueChoices(qint64 udfId) const;
    void setUserFieldValues(qint64 udfId, const QStringList& values);

    // ---- View and export ----
    ViewOutcome view();
    ResultModel& result() { return m_result; }
    const ResultModel& result() const { return m_result; }
    // Writes the result list to a new owner-only workbook in the user's folder, under the title
    // row `title` when it is not empty (the name box's text as it stands); nothing for an empty
    // list. `progress` hears (0, rows) once the headings are written, then (rows written, rows)
    // after each row.
    ExportOutcome exportResult(const QString& title, const std::function<void(int done, int total)>& progress = {}) const;

    // ---- Saved reports ----
    const QList<SavedReport>& savedReports() const { return m_saved; }
    void refreshSaved();
    // The first saved report whose code (or name) contains `text` (case-sensitive); -1 for none.
    int findSaved(const QString& text, bool byCode) const;
    // Replaces the picked fields, sort and condition boxes by the saved report's; the saved
    // entries of the three lists are added to those selected, conditions switched on stay on.
    LoadOutcome loadSaved(qint64 id);
    SaveResult save(const QString& code, const QString& name);
    // Deletes the reports saved under `code` (trimmed), whether or not one is loaded; says
    // "Record deleted." also when no report has that code.
    DeleteOutcome deleteByCode(const QString& code);
    qint64 loadedId() const { return m_loadedId; }
    const QString& code() const { return m_def.code; }
    const QString& name() const { return m_def.name; }
    // Refresh All: the picked fields, the condition values (the joining dates excepted) and the
    // filter go and every condition is switched off; code, name, sort and mode stay.
    void refreshAll();
    // A new report: no code or name, new mode, then refreshAll().
    void newReport();

    // The definition as it stands (for tests and the widget's boxes).
    const Definition& definition() const { return m_def; }

private:
    QueryOptions options() const;
    void fillChoices();
    void reloadUserRows();
    void switchConditions(const QString& table, bool on);

    payroll::PayrollContext m_ctx;
    bool m_detailsBarred = false;
    ReportCatalogueOptions m_catalogueOptions;
    Catalogue m_catalogue;
    Definition m_def;
    QSet<QString> m_on; // condition keys switched on
    QHash<QString, QStringList> m_choices;
    QList<UserFieldRow> m_userRows;
    QList<SavedReport> m_saved;
    qint64 m_loadedId = 0;
    ResultModel m_result;
};

} // namespace zorv::builder
