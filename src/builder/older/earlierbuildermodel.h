#pragma once
#include <functional>
#include <limits>
#include "builder/catalogue.h"
#include "builder/definition.h"
#include "builder/definitionstore.h"
#include "builder/older/earlierbuildercatalogue.h"
#include "builder/querybuilder.h"
#include "foundation/context/payrollcontext.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The earlier report builder below its window: the data areas and field pickers, the condition
// frames, the user-defined-field filter, the saved definitions, the view and its rows. The window
// shows what this holds and turns each command's result into its messages.
namespace zorv::builder::older {

// The condition frames.
enum class Frame { EmpCode, EmpName, Dor, Department, Designation, Date, Status, Shift, Location, Edps, SalMonth, Grade, Bank, LeaveMonth };
inline constexpr int kFrameCount = 14;

// The typed and pick-only boxes of the frames.
enum class Box {
    EmpCode1, EmpCode2, EmpName, Dor1, Dor2, Department, Designation, Date1, Date2, Status, Shift, Location, Edps,
    SalMonth1, SalMonth2, Grade, Bank, LeaveMonth
};
inline constexpr int kBoxCount = 18;

// The lists in which several entries can be selected.
enum class ListBox { Emp, Location, Edps };

// One row of the user-defined-field filter grid.
struct UdfRow {
    qint64 id = 0;
    QString code;
    QString name;
    QStringList values; // the chosen values; none: no condition on this field
};

// The rows of the last view, numbered from 1 in the first column.
class EarlierResultModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // "S.No", then one heading per column.
    QStringList headings() const;
    // The texts of a row as shown, its running number first.
    QStringList rowTexts(int row) const;
    const QueryResult& result() const { return m_result; }
    void setHeadings(const QList<ResultColumn>& columns);
    void setResult(QueryResult result);

private:
    QueryResult m_result;
};

enum class ViewOutcome {
    NothingPicked, // no query ran; the earlier rows stay under the single heading "S.No"
    NoRecord,      // "Record not found."
    Shown,
    Refused,       // the definition cannot run: message()
};

struct ViewResult {
    ViewOutcome outcome = ViewOutcome::NothingPicked;
    QString message;            // the refusal, or the note of a capped result
    QString reason;             // behind "Record not found." / "Please check the selection.": why (not shown)
    bool capped = false;        // more rows matched than the list holds
    QStringList formulaFailures; // heads whose formula could not be worked out (structure amounts shown)
};

struct ExportResult {
    bool written = false;
    QString file;
    QString error;
};

class EarlierBuilderModel {
public:
    EarlierBuilderModel();

    // ---- the window ----

    // Lists the data areas ("ATTENDANCE" only when the linked attendance module is set) and the
    // saved definitions, and fills the condition boxes. `rights` are what the user may see.
    void Form_Load_Event(const payroll::PayrollContext& ctx, const EarlierCatalogueOptions& options, const FieldRights& rights);
    // Blanks code and name, then Refresh All; the code box keeps its state.
    void cmdNew_Click();
    // Back to a new, empty definition with an enabled code box.
    void cmdCancel_Click();
    // Empties both field lists, reloads the condition boxes, disables the frames of the picked
    // tables and clears the user-defined-field filter.
    void cmdRefresh_All_Click();

    // ---- pickers ----

    const QStringList& areas() const { return m_areas; }
    // Refills the field list with the area's fields (none for a text that is no area).
    void lvTable_Click(const QString& area);
    const QList<PickedField>& fieldList() const { return m_fieldList; }
    const QList<PickedField>& picked() const { return m_def.fields; }
    // Picks the field at `row` of the field list; false when it was not added (no such row, or a
    // picked field has the same caption).
    bool pickField(int row);
    // Removes the picked field at `row`; the frames of its table are disabled when no remaining
    // field has that table.
    bool removePicked(int row);

    // ---- conditions ----

    void Enable_Disable_Condition(const QString& tableKey, bool enable);
    bool frameEnabled(Frame f) const { return m_frames[size_t(f)]; }
    bool udfCheckEnabled() const { return m_udfEnabled; }
    bool udfViewEnabled() const { return m_udfViewEnabled; }
    // Reloads every condition box and list from the company database and clears their choices.
    void cmdRefresh_Condition_Click();
    // The entries of a box or list after the last refresh.
    const QStringList& entries(Box b) const { return m_entries[size_t(b)]; }
    const QStringList& listEntries(ListBox l) const;
    QString text(Box b) const { return m_texts[size_t(b)]; }
    void setText(Box b, const QString& text);
    // A pick from a range box's list: the other end, when empty, takes the same text.
    void pickRangeEntry(Box b, const QString& text);
    // False when the box refuses the text on leaving ("Please select a valid date.").
    static bool acceptsText(Box b, const QString& text);
    QStringList selected(ListBox l) const;
    void setSelected(ListBox l, const QStringList& entries);

    // ---- sort ----

    bool sort() const { return m_def.sort; }
    void setSort(bool on) { m_def.sort = on; }
    SortExtent extent() const { return m_def.extent; }
    void setExtent(SortExtent e) { m_def.extent = e; }

    // ---- user-defined-field filter ----

    bool udfChecked() const { return m_def.userFieldFilterOn; }
    // Ticking lists every user-defined field with no value chosen; clearing empties the list.
    void CUDF_VALUE_Click(bool ticked);
    const QList<UdfRow>& udfRows() const { return m_udfRows; }
    // The values employees of the user's locations hold for the field of `row`, ascending.
    QStringList udfChoices(int row) const;
    // The values chosen for the field of `row`; none chosen (a cancelled pick) empties the cell
    // and switches the filter off.
    void setUdfValues(int row, const QStringList& values);

    // ---- saved definitions ----

    const QList<SavedReport>& savedList() const { return m_saved; }
    void Refresh_Grid();
    // The first saved definition whose code (byCode) or name contains `text`, exactly; -1 when none.
    int MSEARCH_Change(const QString& text, bool byCode) const;
    QString code() const { return m_def.code; }
    QString name() const { return m_def.name; }
    void setCode(const QString& code) { m_def.code = code; }
    void setName(const QString& name) { m_def.name = name; }
    bool codeEnabled() const { return m_loadedId == 0; }
    qint64 loadedId() const { return m_loadedId; }
    // Saves the definition in hand (a new one, or over the loaded one); after a save the window
    // is back to a new definition.
    SaveResult cmdSave_Click();
    // Loads the saved definition at `row` of the list. False with refusal() when it names a field
    // this builder does not offer; false with a blank refusal, nothing changed, when its row is gone.
    bool lvUDF_Click(int row);
    QString refusal() const { return m_refusal; }
    // Deletes the definition of the code in hand, loaded or not, without a question; the rows
    // deleted. After a delete the window is back to a new definition.
    int cmdDelete_Click();

    // ---- view and export ----

    // The definition the window describes now.
    Definition definition() const;
    ViewResult cmdView_Click();
    // The most rows a view lists (every row unless set).
    void setRowCap(int rows) { m_rowCap = rows; }
    EarlierResultModel& result() { return m_result; }
    const EarlierResultModel& result() const { return m_result; }
    // Writes the listed rows into a new workbook in the user's own folder: the report's name as a
    // title when there is one, the headings in bold, then the rows. Nothing is written without rows.
    // `progress` hears (rows written, rows listed) after each row.
    ExportResult exportWorkbook(const std::function<void(int done, int total)>& progress = {}) const;

    const Catalogue& catalogue() const { return m_catalogue; }
    const payroll::PayrollContext& context() const { return m_ctx; }

private:
    QueryOptions queryOptions() const;
    // The employees whose structures a view brings up to date: those the employee-code range and
    // the chosen names select (nothing: every employee); within the user's locations.
    std::optional<QList<qint64>> formulaEmployees(const Definition& def) const;
    void setFrames(std::initializer_list<Frame> frames, bool enable);
    void clearValues();

    payroll::PayrollContext m_ctx;
    EarlierCatalogueOptions m_options;
    FieldRights m_rights;
    Catalogue m_catalogue;
    QStringList m_areas;
    QList<PickedField> m_fieldList;
    Definition m_def;
    std::array<bool, kFrameCount> m_frames{};
    bool m_udfEnabled = false;
    bool m_udfViewEnabled = false;
    std::array<QStringList, kBoxCount> m_entries;
    std::array<QString, kBoxCount> m_texts;
    QStringList m_empList, m_locationList, m_edpsList;
    QSet<QString> m_empSelected, m_locationSelected, m_edpsSelected;
    QList<UdfRow> m_udfRows;
    QList<SavedReport> m_saved;
    qint64 m_loadedId = 0;
    QString m_refusal;
    int m_rowCap = std::numeric_limits<int>::max();   // every row the statement returns
    EarlierResultModel m_result;
};

// The text of a date in the condition boxes (the user's short date, dd/MM/yyyy).
QString dateBoxText(const QDate& date);

} // namespace zorv::builder::older
