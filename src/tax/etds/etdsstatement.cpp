#include "tax/etds/etdsstatement.h"

namespace zorv::tax::etds {

StatementOutcome generateStatement(const payroll::PayrollContext& ctx, const StatementRequest& request, const LayoutSet& layouts)
{
    StatementOutcome out;
    if (request.mayPrepare && request.mayWrite) {
        const QVariant id = ctx.db.scalar(QStringLiteral("SELECT MIN(ID) FROM COMPANY"));
        if (id.isValid() && !id.isNull())
            ctx.db.exec(QStringLiteral("UPDATE COMPANY SET COMP_NAME = ? WHERE ID = ?"),
                        {request.printedName.isNull() ? QStringLiteral("") : request.printedName, id});
    }
    PrepareRequest p;
    p.quarterText = request.quarterText;
    p.creationDate = request.creationDate;
    p.employeeChoice = request.employeeChoice;
    p.mayPrepare = request.mayPrepare && request.mayWrite;
    p.recomputeTax = request.recomputeTax;
    out.prepared = prepareStatement(ctx, p);
    if (!out.prepared.ok())
        return out;
    ReturnRequest r;
    r.quarterText = request.quarterText;
    r.creationDate = request.creationDate;
    r.mayWrite = request.mayWrite;
    r.userName = request.userName;
    r.withPreviousEmployer = request.withPreviousEmployer;
    out.file = writeReturnFile(ctx, r, layouts);
    return out;
}

} // namespace zorv::tax::etds
