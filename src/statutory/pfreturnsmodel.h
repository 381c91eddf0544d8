#pragma once
#include "foundation/context/payrollcontext.h"
#include "statutory/ecr.h"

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

    // Reads the locations of the company for the user of `ctx`.
    void load(const payroll::PayrollContext& ctx);
    const payroll::PayrollContext& context() const { return m_ctx; }
    // The salary month, as the screen shows it ("June 2024").
    QString monthText() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Checks the location of that name; false when the user has no such location.
    bool pick(const QString& locationName, bool picked = true);
    QList<int> pickedLocations() const;

    // The returns of the salary month for the picked locations.
    ReturnFileResult writeEcrText(EcrKind kind, const QDate& runDate = {}) const;
    ReturnFileResult writeEcrWorkbooks(const QDate& runDate = {}) const;

private:
    struct Location {
        int id = 0;
        QString name;
        bool picked = false;
    };
    EcrRequest request(EcrKind kind, const QDate& runDate) const;

    payroll::PayrollContext m_ctx;
    std::vector<Location> m_locations;
};

} // namespace zorv::returns
