#pragma once
#include "platform/db/database.h"
#include "tax/faststatement.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The work rows of one tax run, keyed by the run and the workstation. Slot tables hold twenty
// (TMPCOMPUTE ten) items per row; more items go on further rows of the same employee (ROW_NO 2, 3 ...).
namespace zorv::tax {

enum class WorkTable { TmpCompute, Wk80C, Wk80D, Wk12BA };

struct WorkSlot {
    QString head;
    std::vector<double> amounts;
    QStringList texts;
};

// The computed columns of FORM16, in the order of form16Columns().
struct Form16Figures {
    std::vector<double> v;
    QString words;
    QString regime;
};
const QStringList& form16Columns();

struct SlotLayout;

struct SheetRow {
    QString ahead;
    double a = 0, g = 0, e = 0, t = 0;
    QString dhead;
    double d = 0;
    QDate tdsMonth;
    double tdsAmount = 0;
};

class WorkTables {
public:
    WorkTables(const db::Database& db, const QString& runKey, const QString& workstation);
    // Removes the work rows of the workstation's earlier runs.
    void clearWorkstation();
    // The employee's computation-sheet lines, in order.
    void addSheetLines(int emp, const std::vector<SheetRow>& lines);
    void writeSlots(WorkTable table, int emp, const std::vector<WorkSlot>& slots);
    void writeDeposits(int emp, const std::vector<WorkSlot>& slots, const std::array<double, 5>& depQ, const std::array<double, 5>& salQ);
    void updateRent(qint64 id, const std::array<double, 4>& v);
    void updateForm16(qint64 id, const Form16Figures& f);

private:
    FastStatement& prepared(const QString& key, const std::function<QString()>& sql);
    void writeRows(const SlotLayout& l, int emp, const std::vector<WorkSlot>& slots, const QStringList& extra,
                   const db::Params& extraValues);
    db::Database m_db;
    QString m_run;
    QString m_ws;
    std::map<QString, std::unique_ptr<FastStatement>> m_q;
};

} // namespace zorv::tax
