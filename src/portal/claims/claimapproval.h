#pragma once
#include "platform/db/database.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// Reimbursement claims that employees entered on the portal (CLAIM, one per employee, head and
// half-month period, made of bills in CLAIMDET): the list the operator works from, the bills of
// one claim and the decisions written back. Every statement is bound and limited to the portal
// company code; a user with allotted locations lists and decides only claims of employees of
// those locations. Any listed claim, pending or decided, may be opened and saved again.
namespace zorv::portal {

// The user's rights on the menu item of the claim approval screen, checked again by each command.
struct ClaimRights {
    bool add = false;    // post approved claims into the month
    bool edit = false;   // save decisions
};

// The half-month claim period that `day` falls in: "13 Jun-2024 To 24 Jun-2024" on days 13 to 24,
// else "25 <month>-<year> To 12 <next month>-<year>".
QString claimPeriodOf(const QDate& day);

// The values of a picker's quoted list ("'A','B''s'") as plain texts ("A", "B's").
QStringList pickedValues(const QString& quotedList);

enum class ClaimQueryType { All, Pending, Approved };
// The query type list's text: exactly "ALL" lists every claim, exactly "APPROVED" the decided ones,
// any other text the pending ones.
ClaimQueryType claimQueryType(const QString& text);

struct ClaimFilter {
    QStringList employees;     // portal EMP.EMP_NAME
    QStringList designations;  // portal EMP.DESIG_NAME
    QStringList locations;     // portal EMP.LOCATION (a location name)
    QStringList entities;      // portal COMPANY.COMPANY_NAME
    QString period;            // CLAIM.PERIOD; blank: every period
    ClaimQueryType type = ClaimQueryType::All;
};

// A claim's key within the company.
struct ClaimKey {
    QString period;
    qint64 empId = 0;
    qint64 headId = 0;
    bool operator==(const ClaimKey&) const = default;
};

struct ClaimRow {
    ClaimKey key;
    QString empCode, empName, entity, designation, headName;
    double eligible = 0, claimed = 0, approvedAmount = 0, rejectedAmount = 0;
    bool decided = false;   // APPROVED = 1
    bool posted = false;    // POSTED = 1
    bool viewTicked = false;
};

// The claims grid: one row per listed claim.
class ClaimsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { SrNo, Period, EmpCode, EmpName, Entity, Designation, Head, Eligibility, ClaimAmt, Clear, Reject, Status,
                  View, HeadId, EmpId, Blank, ColumnCount };

    explicit ClaimsModel(QObject* parent = nullptr);

    // Remembers the portal, the company database (where the approvals made here are recorded),
    // the company's portal code and the user's allotted locations, reads the periods and lists
    // every claim. Throws db::DbError.
    void load(const db::Database& portal, const db::Database& company, const QString& portalCompanyCode, const QList<int>& userLocations);
    // The company's claim periods, as the portal holds them.
    const QStringList& periods() const { return m_periods; }
    // Lists the claims that pass the filter again (View ticks cleared). Throws db::DbError.
    void refresh(const ClaimFilter& filter);
    void refresh() { refresh(m_filter); }

    const std::vector<ClaimRow>& claims() const { return m_rows; }
    const ClaimRow* claimAt(int row) const;
    // The decided claims listed and not yet posted, in list order: what a posting takes.
    std::vector<ClaimKey> decidedUnposted() const;

    const db::Database& portal() const { return m_portal; }
    const db::Database& company() const { return m_company; }
    const QString& portalCode() const { return m_code; }
    const QList<int>& userLocations() const { return m_userLocations; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

Q_SIGNALS:
    // The View box of a row was ticked: the screen opens that claim's bills.
    void viewRequested(int row);

private:
    db::Database m_portal;
    db::Database m_company;
    QString m_code;
    QList<int> m_userLocations;
    QStringList m_periods;
    ClaimFilter m_filter;
    std::vector<ClaimRow> m_rows;
};

struct Bill {
    qint64 id = 0;
    QString billNo;
    QDate billDate;
    double amount = 0;
    QString remarks;
    bool approved = false;
    bool rejected = false;
    QString reason;
};

struct BillTotals {
    double bills = 0, approved = 0, rejected = 0;
};

enum class DecisionRefusal { None, Rights, NoClaim, Location, Amount };

struct DecisionSave {
    DecisionRefusal refusal = DecisionRefusal::None;
    QString message;         // the system's text for a refusal ("" for Rights: the screen shows its own)
    bool decided = false;    // the claim is now decided (every bill approved or rejected)
    BillTotals totals;       // as written to CLAIM
    bool ok() const { return refusal == DecisionRefusal::None; }
};

// The bills of one open claim and the operator's decisions on them.
class BillsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { SrNo, BillNo, BillDate, BillAmt, Remarks, Approved, Rejected, Reason, Id, Blank, ColumnCount };

    explicit BillsModel(QObject* parent = nullptr);

    // Reads the bills of the claim (scoped by the portal code of `claims`). Throws db::DbError.
    void open(const ClaimsModel& claims, const ClaimRow& claim);
    void close();
    bool isOpen() const { return m_open; }
    const ClaimRow& claim() const { return m_claim; }

    const std::vector<Bill>& bills() const { return m_bills; }
    BillTotals totals() const;
    // Every bill approved (true) or every bill rejected (false): the All Approved and All Reject boxes.
    void decideAll(bool approve);
    // Writes the decisions of the open claim: its bills' APPROVED, REJECT and REJECT_REMARKS, and
    // the claim's APPROVED (1 once every bill is decided, else 0), APPROVED_AMT and REJECT_AMT
    // from the bills as stored; of two saves of one claim the later stands. A bill whose stored
    // amount is not an amount the program reads (negative, beyond the amount limit) refuses the
    // save. A claim decided here is recorded in the company database (CLAIMPOST) with the approved
    // amount: only claims recorded so are ever posted; saved back to pending, its record not yet
    // posted goes.
    // One transaction on each database; a refusal writes nothing. Throws db::DbError.
    DecisionSave save(const ClaimRights& rights);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Approved and Rejected take a check state (ticking one clears the other); Reason takes text.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void totalsChanged();

private:
    db::Database m_portal;
    db::Database m_company;
    QString m_code;
    QList<int> m_userLocations;
    ClaimRow m_claim;
    bool m_open = false;
    std::vector<Bill> m_bills;
};

} // namespace zorv::portal
