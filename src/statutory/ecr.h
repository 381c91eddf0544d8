#pragma once
#include "foundation/context/payrollcontext.h"
#include "foundation/money/money.h"
#include "statutory/pfmembers.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace zorv::statutory {
struct PfMonthCeilings;
}

// The PF electronic challan-cum-return (ECR): the month's member lines and arrear lines as the
// EPFO's UAN-based ECR file takes them (fields joined by "#~#", one member a line, no header,
// every amount in whole rupees, names of letters, spaces and dots), written as text files and as
// workbooks, for un-exempted and exempted establishments.
namespace zorv::returns {

// One member of the month's ECR, in the file's field order.
struct ECR_Member_Line {
    QString uan;
    QString name;
    double gross = 0;
    double epfWages = 0;
    double epsWages = 0;
    double edliWages = 0;
    double epfContribution = 0;     // the employee's share
    double epsContribution = 0;
    double epfEpsDifference = 0;    // the employer's share less the pension contribution
    double ncpDays = 0;
    double refund = 0;

    QStringList fields() const;
    QString text() const { return fields().join(QStringLiteral("#~#")); }
};

// The arrears a member was paid in the month, in the arrear file's field order.
struct ECR_Arrear_Line {
    QString uan;
    QString name;
    double epfWages = 0;
    double epsWages = 0;
    double edliWages = 0;
    double epfContribution = 0;     // the employee's share
    double epfEpsDifference = 0;    // the employer's share
    double epsContribution = 0;

    QStringList fields() const;
    QString text() const { return fields().join(QStringLiteral("#~#")); }
};

// The insurance wages of one member's month, as his member line and his arrear line file them:
// the EDLI contribution and its charges are due on both. The month's are its own pension wages as
// the month was charged (PENSION_BASIC_EMPLOYER1 less its arrear part, before the pension-age and
// pension-scheme rules) under each day's insurance ceiling, never above the month's EPF wages;
// the arrears' are the arrear pension wages so charged (PENSION_BASIC_EMPLOYER_PRV1), within the
// insurance ceiling of the arrear EPF wages, and only where the member was paid arrear PF wages
// (`arrearPfWages`, the PF head's arrear wage base) that the arrear line files.
struct MemberEdliWages {
    double month = 0;
    double arrears = 0;
    double total() const { return month + arrears; }
};
MemberEdliWages memberEdliWages(const statutory::PfMonthCeilings& ceilings, double epfWages, double pensionWages1,
                                double arrearPensionWages1, double arrearEpfWages, double arrearPfWages);

// A member name as the portal accepts it: upper case, accents dropped, letters, single spaces
// and dots only, at most 85 characters.
QString ecrMemberName(const QString& name);

// What keeps a member's line out of the file until the employee master is mended: the UAN is
// blank, carries separators or is not 12 digits; the name has letters the portal cannot take
// (another script than the Latin one) or none at all. Blank when the member may be written.
QString ecrUanFault(const QString& uan);
QString ecrNameFault(const QString& name);
// An amount of the file: whole rupees, written without separators or decimals (the portal takes
// no decimals); the arrear wages take an exact half to the even rupee.
QString ecrNumber(double amount, money::Rule rule = money::Rule::HalfAwayFromZero);

enum class EcrKind {
    Unexempted,   // both PF shares go to the fund
    Exempted,     // the establishment's own trust keeps the PF shares: they are written as 0
};

struct EcrRequest {
    QDate reportMonth;            // any day of the month whose figures are written; invalid: the salary month
    QList<int> locations;         // locations picked (empty: every location of the user)
    EcrKind kind = EcrKind::Unexempted;
    bool refreshPfEsi = true;     // rebuild the month's PF_ESI rows first
    // Told each problem of the PF_ESI rebuild as it comes, the run going on with the rows as
    // they stand; without it the problems go into the result's notes.
    std::function<void(const QString&)> rebuildTold;
    QDate runDate;                // the day that names the files; invalid: today
    // The operator's answer when members cannot be written: write the others. Otherwise a month
    // with such members writes nothing.
    bool writeOthers = false;
};

// A member whose line cannot be written as the portal takes it, and why.
struct EcrMemberFault {
    QString code, name;           // the employee's code and name in the master
    QString field;                // "UAN" or "Member name"
    QString fault;
    QString text() const;         // "E005 Sunil: UAN is blank"
};

// The lines of the month, read for the request; the notes tell what was left out or set aside.
// A member with a fault has no line (nor arrear line): he is listed in `faults`.
//
// The member line carries the employee's whole contribution (the PF head and the voluntary PF
// head) as the EPF contribution remitted, and as EPF wages the wages the administration charges
// are due on (PF_BASIC_EMPLOYER): those on which the employer's PF share was computed, whether he
// pays on the whole wage or only on the ceiling, or on the days the law charges the employer on
// the member's whole PF wages, those (payroll/engine/pfesicompute.h). Its
// insurance wages are the month's own PF wages under the insurance ceiling of each day of the
// month (foundation/statutory/pfceilings.h), at most the EPF wages. The gross wages of a member
// settled in the month are what the settlement pays: the earnings of the pay slip's heads and of
// those printed on the settlement only, reimbursements left out. Any other month's gross wages
// are the pay slip's earnings of that month, whenever the file is made: a month's ECR made again
// after a member has been settled is the one made before.
struct EcrLines {
    std::vector<ECR_Member_Line> members;
    std::vector<ECR_Arrear_Line> arrears;
    std::vector<EcrMemberFault> faults;
    QStringList notes;
};
// Throws ReturnsError for a month without the statutory values it needs, db::DbError on a
// database failure.
EcrLines readEcrLines(const payroll::PayrollContext& ctx, const EcrRequest& request);

struct ReturnFileResult {
    // MembersToMend: nothing written; `message` lists the members that cannot be written, and the
    // screen asks whether to write the others (EcrRequest::writeOthers).
    enum class Outcome { Written, NoData, Refused, MembersToMend };
    Outcome outcome = Outcome::Refused;
    QString message;              // the text to show: success with the count, "Data not found", or the refusal
    QStringList files;            // written, the main file first
    int members = 0;
    int arrears = 0;
    QStringList notes;
};

// Rebuilds the PF_ESI rows of the month of `month` (invalid: of the whole year) of the
// employees of the user's allotted locations where they are older than the salary lines, each
// month under its lock; the rebuild's notes. Throws ReturnsError naming a month that cannot be
// rebuilt (being processed, or locked).
QStringList rebuildPfEsi(const payroll::PayrollContext& ctx, const QDate& month);
// Each of the rebuild's problems to `told` when given, else into `notes` (when given).
void tellRebuild(const QStringList& problems, const std::function<void(const QString&)>& told, QStringList* notes);

// Menu items whose print right allows the returns.
inline const QString kEcrMenuItem = QStringLiteral("EPFRETURNSM");
inline const QString kEcrExemptMenuItem = QStringLiteral("EReturnm");

// Writes the ECR text file (prefix "ECR_", or "ECRexempt_" for an exempted establishment) and,
// for an un-exempted one with arrears in the month, the arrear file ("ECR__ARR_"). The files are
// named by the day of the run as ddMMyy, so a second run of the day replaces them and a run on
// another day writes beside them. A same-day arrear file left from an earlier run is removed when
// the month has no arrears.
ReturnFileResult Generate_ECR_Text(const payroll::PayrollContext& ctx, const EcrRequest& request);
// Writes the ECR workbook ("ECR_") and the arrear workbook ("ECR_ARR_") in the month folder,
// named by the day of the run as the text files are. A workbook that cannot be saved throws
// ReturnFileError naming it.
ReturnFileResult Generate_ECR_Excel(const payroll::PayrollContext& ctx, const EcrRequest& request);

// Layouts of the workbook templates "WKPFRET.XLS" and "WKPFRET_ARR.XLS" (headings in row 1).
void registerEcrTemplates();

} // namespace zorv::returns
