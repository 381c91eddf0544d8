#include "contract/contractbillreport.h"
#include "contract/contractlabour.h"

#include "foundation/money/moneytext.h"

namespace zorv::contract {

reports::ReportJob billReportJob(const payroll::PayrollContext& ctx, int number, const QString& companyName,
                                 const QString& companyAddress, QString* notice)
{
    reports::ReportJob job;
    job.templateName = QStringLiteral("CBILL");
    job.title = QStringLiteral("Contractor Bill");
    job.sql = QStringLiteral(
        "SELECT CBILL.INV_NO, CBILL.INV_DATE, CBILL.NET_AMT, COALESCE(ALLMST.FIELD_NAME, '') AS CONTRACTOR_NAME, "
        "COALESCE(VCONTRATE.PROJECT_NAME, '') AS PROJECT_NAME, COALESCE(VCONTRATE.SITE_NAME, '') AS SITE_NAME, "
        "COALESCE(VCONTRATE.DESIG_NAME, '') AS DESIG_NAME, CBILL1.QTY, CBILL1.RATE, CBILL1.AMOUNT "
        "FROM CBILL INNER JOIN CBILL1 ON CBILL1.CBILL_ID = CBILL.ID LEFT JOIN VCONTRATE ON VCONTRATE.CONTRACT_ID = CBILL1.CONTRACT_ID "
        "LEFT JOIN ALLMST ON ALLMST.ID = CBILL.CONTRACTOR WHERE CBILL.INV_NO = ? ORDER BY CBILL1.ID");
    job.params = {number};

    QString address;
    QString pan;
    double total = 0;
    if (const auto bill = readBill(ctx.db, number)) {
        total = bill->netAmt;
        if (const auto r = ctx.db.row(QStringLiteral("SELECT COL1, COL2 FROM ALLMST WHERE ID = ? AND TABLE_NAME = 'CONTRACTOR'"), {bill->contractorId})) {
            // The address prints without apostrophes.
            address = r->value(0).toString().remove(QLatin1Char('\''));
            pan = r->value(1).toString();
        } else if (notice) {
            *notice = kContractorNotListed;
        }
    }
    job.formulas = {{QStringLiteral("MCOMPANY"), companyName},
                    {QStringLiteral("MTITLE"), companyAddress},
                    {QStringLiteral("MADDRESS"), companyAddress},
                    {QStringLiteral("MRS_WORD"), money::inWords(total)},
                    {QStringLiteral("MCADDRESS"), address},
                    {QStringLiteral("MPAN_NO"), pan}};
    return job;
}

} // namespace zorv::contract
