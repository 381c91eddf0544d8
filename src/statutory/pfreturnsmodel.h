#pragma once
#include "foundation/context/payrollcontext.h"
#include "statutory/ecr.h"
#include "statutory/form12a.h"
#include "statutory/form3a.h"
#include "statutory/memberforms.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <vector>

// The model of the PF return screen: the locations the user may pick (those allotted to him,
// each checkable; none checked means all of them) and the return runs as commands.
namespace zorv::returns {

class PfReturnsModel : public QAbstractListModel {
public:
    explicit PfReturnsModel(QObject* parent = nullptr);

    // Reads the locations of the company for the user of `ctx`, and the other company-years of
    // the installation's database `mainDb` (none when it is closed).
    void load(const payroll::PayrollContext& ctx, const db::Database& mainDb = {});
    const payroll::PayrollContext& context() const { return m_ctx; }
    // The salary month, as the screen shows it ("June 2024").
    QString monthText() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Checks the location of that name; false when the user has no such location.
    bool pick(const QString& locationName, bool picked = true);
    // Checks the locations of those ids alone (ids of no location offered are passed over).
    void pickOnly(const QList<int>& locationIds);
    QList<int> pickedLocations() const;

    // Each problem of the PF_ESI rebuild the returns start with goes to `told` as it comes, the
    // run going on; without one they go into the result's notes.
    void setRebuildTold(std::function<void(const QString&)> told) { m_rebuildTold = std::move(told); }

    // The returns of the salary month for the picked locations. Members that cannot be written
    // hold the file back (MembersToMend) unless `writeOthers` says to write the rest.
    ReturnFileResult writeEcrText(EcrKind kind, const QDate& runDate = {}, bool writeOthers = false) const;
    ReturnFileResult writeEcrWorkbooks(const QDate& runDate = {}, bool writeOthers = false) const;

    // The company-years that may hold the previous year: every other company of the installation.
    struct CompanyChoice {
        QString code, name;
    };
    // The company the setting "Previous Year Database Short Name" names, looked up among them;
    // blank when it names none.
    QString defaultPreviousYear() const;
    // Form 3A, with March read from the company-year of `previousCode` (blank: none). A code
    // not among the choices is refused.
    ReturnFileResult writeForm3A(const QString& previousCode, const QDate& runDate = {}) const;
    // Form 5 of the month's joiners; Form 10 of last month's leavers (in April, last month is
    // read from the company-year of `previousCode`; with none, `tell` is told so and this year's
    // database is read).
    ReturnFileResult writeForm5(const QDate& runDate = {}) const;
    ReturnFileResult writeForm10(const QString& previousCode, const QDate& runDate = {},
                                 const std::function<void(const QString&)>& tell = {}) const;
    // Form 12A of the salary month.
    ReturnFileResult writeForm12A(const QDate& runDate = {}) const;

private:
    struct Location {
        int id = 0;
        QString name;
        bool picked = false;
    };
    EcrRequest request(EcrKind kind, const QDate& runDate) const;
    // The database of a company-year among the choices; closed for a blank code.
    PreviousYear previousYear(const QString& code) const;

    payroll::PayrollContext m_ctx;
    db::Database m_mainDb;
    std::vector<Location> m_locations;
    std::vector<CompanyChoice> m_companies;
    std::function<void(const QString&)> m_rebuildTold;
};

} // namespace zorv::returns
