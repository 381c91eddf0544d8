#pragma once
#include "employee/employeetabs.h"
#include "foundation/context/payrollcontext.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The line tables of the employee form: the structure heads of one page, the leave openings and
// the yearly reimbursements of the salary tab, and the nominees. Each is a grid of lines keyed by
// head name (serial "01", "02", ... in the first column, blank rows up to a minimum) or by a
// number of their own (the nominee's serial), and the commands that add, change and remove one
// line. A command stores its line at once, in a transaction of its own, and returns what happened
// instead of showing it.
namespace zorv::employee {

// What the edit panel shows for one head.
struct LinePanel {
    QStringList values;                       // the value boxes, in order
    QString note;                             // a line under the head (the leave's due type)
    std::vector<std::optional<bool>> enabled; // per value box: on or off; nothing leaves it as it is
};

// A line as the panel holds it.
struct LineInput {
    QString head;
    QStringList values;
};

struct LineResult {
    enum class Status {
        Done,
        Refused,            // a check refused the line: `message`, and the box to correct
        LocationNotAllowed, // the employee is not of the user's locations: nothing written
        Frozen,             // the table is frozen for the employee: nothing written
        NotFound,           // no line of that head
    };
    Status status = Status::Done;
    QString message;
    int box = -1;           // -1 the head list, else the value box of that index

    bool done() const { return status == Status::Done; }
};

// The message of a refusal by location.
QString lineLocationMessage();

class LineTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // A numbered table shows the running serial in its first column and the key in its second;
    // another shows its lines' cells as they are, the key first.
    LineTableModel(QStringList headings, int minRows, QObject* parent = nullptr, bool numbered = true);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The employee whose lines are shown; reads them afresh.
    void setEmployee(const payroll::PayrollContext& ctx, qint64 empId);
    void refresh();
    qint64 empId() const { return m_empId; }

    // Lines stored (blank rows not counted), the key of a row ("" for a blank one), the row of a
    // key (by name without regard to case and surrounding blanks; -1 when none) and a cell's text.
    int lineCount() const { return int(m_rows.size()); }
    QString headAt(int row) const;
    int rowOfHead(const QString& head) const;
    QString cell(int row, int column) const;

    // The panel: the kind of line ("Earnings", "Leave", ...), the captions of its value boxes and
    // the heads its list offers when adding (blank `editedHead`) or editing a line.
    virtual QString lineName() const = 0;
    // The caption of the box that names the line.
    virtual QString keyCaption() const { return QStringLiteral("Head"); }
    virtual QStringList valueCaptions() const = 0;
    virtual QStringList offeredHeads(const QString& editedHead) const = 0;
    // Editing keeps the head of the line (the list cannot change it).
    virtual bool headFixedOnEdit() const { return true; }
    // Choosing a head fills the values stored for it.
    virtual bool fillsOnHeadChange() const { return true; }
    // The values of the head's line (blank when it has none).
    virtual LinePanel panelFor(const QString& head) const = 0;

    // The checks of a line before it is stored (a blank head, a missing value).
    virtual LineResult check(const LineInput& line) const;
    // Checks and stores the line in a transaction of its own, then reads the lines again.
    // `editedHead` names the line being changed (blank: a new line). Nothing is written to a
    // frozen table or for an employee not of the user's locations.
    LineResult save(const LineInput& line, const QString& editedHead);
    // The key the next new line takes when the key is typed rather than chosen; blank when the
    // table has no such key.
    virtual QString nextKey() const { return {}; }
    // The question asked before a line is removed.
    virtual QString deleteQuestion() const { return QStringLiteral("Are You Sure to Delete Delete..."); }
    // The checks before that question: a blank head asks for a selection, a head without a line is
    // not found.
    virtual LineResult checkRemove(const QString& head) const;
    LineResult remove(const QString& head);

    // Whether the table is frozen for the employee (read with the lines).
    bool frozen() const { return m_frozen; }

protected:
    virtual std::vector<QStringList> readRows() const = 0;
    virtual bool readFrozen() const { return false; }
    virtual bool hasLine(qint64 headId) const = 0;
    virtual qint64 headId(const QString& head) const = 0;
    virtual bool removeLine(qint64 headId) = 0;
    // Writes the checked line; false when the employee is not of the user's locations.
    virtual bool storeLine(const LineInput& line, const QString& editedHead) = 0;
    const db::Database& db() const { return m_ctx.db; }
    // Runs a change of the employee's lines in a transaction and reads them again; a frozen table
    // is not changed, and a change that answers false (not of the user's locations) is undone.
    LineResult write(const std::function<bool()>& change);

    payroll::PayrollContext m_ctx;
    qint64 m_empId = 0;

private:
    QStringList m_headings;
    int m_minRows = 0;
    bool m_numbered = true;
    bool m_frozen = false;
    std::vector<QStringList> m_rows;   // the cells after the serial
};

// The structure heads of one page (earnings or deductions) with their amounts and total.
class StructureLinesModel : public LineTableModel {
    Q_OBJECT
public:
    explicit StructureLinesModel(QObject* parent = nullptr);
    void setPage(StructurePage page);
    StructurePage page() const { return m_page; }
    double total() const { return m_total; }

    QString lineName() const override;
    QStringList valueCaptions() const override { return {QStringLiteral("Amount")}; }
    QStringList offeredHeads(const QString& editedHead) const override;
    bool headFixedOnEdit() const override { return false; }
    bool fillsOnHeadChange() const override { return false; }
    LinePanel panelFor(const QString& head) const override;

protected:
    std::vector<QStringList> readRows() const override;
    bool readFrozen() const override;
    bool hasLine(qint64 headId) const override;
    qint64 headId(const QString& head) const override;
    bool removeLine(qint64 headId) override;
    LineResult check(const LineInput& line) const override;
    bool storeLine(const LineInput& line, const QString& editedHead) override;

private:
    StructurePage m_page = StructurePage::Earnings;
    mutable double m_total = 0;
};

// The leave openings: opening, allotment and start date per leave head.
class LeaveLinesModel : public LineTableModel {
    Q_OBJECT
public:
    explicit LeaveLinesModel(QObject* parent = nullptr);
    QString lineName() const override { return QStringLiteral("Leave"); }
    QStringList valueCaptions() const override
    {
        return {QStringLiteral("Opening"), QStringLiteral("Allotted"), QStringLiteral("Start Date")};
    }
    QStringList offeredHeads(const QString& editedHead) const override;
    LinePanel panelFor(const QString& head) const override;
    LineResult check(const LineInput& line) const override;

protected:
    std::vector<QStringList> readRows() const override;
    bool hasLine(qint64 headId) const override;
    qint64 headId(const QString& head) const override;
    bool removeLine(qint64 headId) override;
    bool storeLine(const LineInput& line, const QString& editedHead) override;
};

// The employee's nominees, keyed by their serial: name, relation, date of birth, occupation and
// remark. The serial is typed (the next one is offered); saving a serial that has no nominee adds
// one, otherwise it changes that nominee.
class NomineeLinesModel : public LineTableModel {
    Q_OBJECT
public:
    explicit NomineeLinesModel(QObject* parent = nullptr);
    QString lineName() const override { return QStringLiteral("Nominee Details"); }
    QString keyCaption() const override { return QStringLiteral("Srno"); }
    QStringList valueCaptions() const override
    {
        return {QStringLiteral("Name"), QStringLiteral("Relation"), QStringLiteral("DOB"), QStringLiteral("Occupation"),
                QStringLiteral("Remark")};
    }
    QStringList offeredHeads(const QString&) const override { return {}; }
    bool fillsOnHeadChange() const override { return false; }
    // The values of the nominee of that serial; blank when none has it.
    LinePanel panelFor(const QString& serial) const override;
    // A serial that reads as 0 is refused (the key box), then a blank name (value box 0).
    LineResult check(const LineInput& line) const override;
    QString nextKey() const override;
    QString deleteQuestion() const override { return QStringLiteral("Are You Sure To Delete..."); }
    // A serial without a nominee is not found.
    LineResult checkRemove(const QString& serial) const override;

    // The serial typed in the key box: its leading number, 0 for a blank or other text.
    static int serialOf(const QString& key);
    // The line of a nominee as the boxes hold it, and back.
    static LineInput lineOf(const Nominee& n);
    static Nominee nomineeOf(const LineInput& line);

protected:
    std::vector<QStringList> readRows() const override;
    bool hasLine(qint64 serial) const override;
    qint64 headId(const QString& serial) const override;
    bool removeLine(qint64 serial) override;
    bool storeLine(const LineInput& line, const QString& editedHead) override;
};

// The yearly reimbursements: an amount per salary head.
class ReimbursementLinesModel : public LineTableModel {
    Q_OBJECT
public:
    explicit ReimbursementLinesModel(QObject* parent = nullptr);
    QString lineName() const override { return QStringLiteral("Reimbursement"); }
    QStringList valueCaptions() const override { return {QStringLiteral("Amount")}; }
    QStringList offeredHeads(const QString& editedHead) const override;
    LinePanel panelFor(const QString& head) const override;
    LineResult check(const LineInput& line) const override;
    QString deleteQuestion() const override { return QStringLiteral("Are You Sure to Delete..."); }

protected:
    std::vector<QStringList> readRows() const override;
    bool readFrozen() const override;
    bool hasLine(qint64 headId) const override;
    qint64 headId(const QString& head) const override;
    bool removeLine(qint64 headId) override;
    bool storeLine(const LineInput& line, const QString& editedHead) override;
};

} // namespace zorv::employee
