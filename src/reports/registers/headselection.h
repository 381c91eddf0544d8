#pragma once
#include "platform/db/database.h"

#include <QList>
#include <QString>

// Which salary heads take part in the current CTC (EDPS.CTCYN) and in the employee salary detail
// export (EDPS.EXPORT_SALARYYN, with the employees in EMP.EXPORT_SALARYYN).
namespace zorv::reports {

enum class HeadFlag { Ctc, Export };

struct HeadChoice {
    int id = 0;
    QString name;
    bool ticked = false;
};

struct HeadSelection {
    QList<HeadChoice> earnings;    // earning heads of the salary types S, E and D held by an employee
    QList<HeadChoice> deductions;  // the other heads of those types held by an employee
    QList<HeadChoice> others;      // every head of another type
    bool pfEmployerCharges = false; // EMPLR_CONTR of the head "PF"
};

// The heads offered, ticked by the mode's flag, in name order.
HeadSelection readHeadSelection(const db::Database& db, HeadFlag mode);

enum class HeadSaveResult { Saved, NoEmployees };

// Writes the mode's flag of every listed head (ticked 1, else 0) and EMPLR_CONTR of the listed
// deduction "PF"; in the export mode first requires employees and makes exactly them flagged.
// Heads that are not listed keep their flags. One transaction.
HeadSaveResult saveHeadSelection(const db::Database& db, HeadFlag mode, const HeadSelection& selection,
                                 const QList<int>& employees);

} // namespace zorv::reports
