#pragma once
#include "platform/db/database.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <array>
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

class WorkTables {
public:
    WorkTables(const db::Database& db, const QString& runKey, const QString& workstation);
    // Removes the work rows of the workstation's earlier runs.
    void clearWorkstation();
    void addSheetLine(int emp, const QString& ahead, double a, double g, double e, double t, const QString& dhead, double d,
                      const QDate& tdsMonth, double tdsAmount);
    void writeSlots(WorkTable table, int emp, const std::vector<WorkSlot>& slots);
    void writeDeposits(int emp, const std::vector<WorkSlot>& slots, const std::array<double, 5>& depQ, const std::array<double, 5>& salQ);
    void updateRent(qint64 id, const std::array<double, 4>& v);
    void updateForm16(qint64 id, const Form16Figures& f);

private:
    QSqlQuery& prepared(int n, const QString& sql);
    db::Database m_db;
    QString m_run;
    QString m_ws;
    std::array<QSqlQuery, 8> m_q;
    std::array<bool, 8> m_ready{};
};

} // namespace zorv::tax
