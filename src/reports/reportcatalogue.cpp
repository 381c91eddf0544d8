#include "reports/reportcatalogue.h"

#include <QHash>

namespace zorv::reports {

namespace {

QHash<QString, ReportBuilder>& builders()
{
    static QHash<QString, ReportBuilder> table;
    return table;
}

QString key(const QString& option, ReportMode mode)
{
    return option.trimmed().toUpper() + (mode == ReportMode::Workbook ? QStringLiteral(":E") : QString());
}

} // namespace

void registerReportBuilder(const QString& option, ReportBuilder builder)
{
    registerReportBuilder(option, ReportMode::Print, std::move(builder));
}

void registerReportBuilder(const QString& option, ReportMode mode, ReportBuilder builder)
{
    builders().insert(key(option, mode), std::move(builder));
}

void unregisterReportBuilder(const QString& option)
{
    builders().remove(key(option, ReportMode::Print));
    builders().remove(key(option, ReportMode::Workbook));
}

ReportBuilder reportBuilder(const QString& option, ReportMode mode)
{
    if (mode == ReportMode::Workbook && hasOwnWorkbookMode(option))
        return builders().value(key(option, mode));
    return builders().value(key(option, ReportMode::Print));
}

bool hasReportBuilder(const QString& option, ReportMode mode)
{
    return bool(reportBuilder(option, mode));
}

const QStringList& reportOptions()
{
    static const QStringList options{
        QStringLiteral("OSALARY_SLIP"), QStringLiteral("OFULL_FINAL_SET"), QStringLiteral("OCOST"),
        QStringLiteral("OCOMMISSION_SLIP"), QStringLiteral("OANNUAL_SHEET_SUMMARY"), QStringLiteral("OANNUAL_SHEET_SUMMARY_DEPT"),
        QStringLiteral("OSALARY_REGISTER"), QStringLiteral("OSALARY_REGISTER1"), QStringLiteral("OSALARY_REGISTER_COLUMN"),
        QStringLiteral("OCOMPUTATION"), QStringLiteral("OSHIPWITHCOMPUTE"), QStringLiteral("OFORM16"),
        QStringLiteral("OELIGIBILITY_REGISTER"), QStringLiteral("OFORM10_REGISTER"), QStringLiteral("OFORM5_REGISTER"),
        QStringLiteral("OPF_CHALLAN"), QStringLiteral("OESI_CHALLAN"), QStringLiteral("OLEAVE_REGISTER_MONTHLY"),
        QStringLiteral("OLEAVE_RGISTER"), QStringLiteral("OPF_STATEMENT"), QStringLiteral("OBANK_STATEMENT"),
        QStringLiteral("OBANK_STATEMENT2"), QStringLiteral("OCASH_CHEQUE_DD_STATEMENT"), QStringLiteral("OSALARY_EXPENDITURE"),
        QStringLiteral("OPROFESSIONAL_TAX"), QStringLiteral("OPROFESSIONAL_TAX_EMP"), QStringLiteral("OREIMBURSMENT_STATEMENT"),
        QStringLiteral("OREIMBURSMENT_BALANCE"), QStringLiteral("OAREAR_SHEET"), QStringLiteral("OANNUAL_SEET"),
        QStringLiteral("OFORM_3A"), QStringLiteral("OFORM_3A_REVISED"), QStringLiteral("OFORM_6A"), QStringLiteral("OFORM_12A"),
        QStringLiteral("ORECONCILATION"), QStringLiteral("OPROJECTION_SHEET"), QStringLiteral("ONEGATIVE_SALARY"),
        QStringLiteral("OESI_STATEMENT"), QStringLiteral("OESI_FORM7"), QStringLiteral("OESIC_DEPOSIT"),
        QStringLiteral("OFORM12BA"), QStringLiteral("OOVER_TIME"), QStringLiteral("OEXPORT_MASTER_EXCEL"),
        QStringLiteral("OEXPORT_EXCEL_AS_IMPORT"), QStringLiteral("OGSLI_STATMENT"), QStringLiteral("OOTREG"),
        QStringLiteral("OITR"), QStringLiteral("OFORM16_EXCEL"), QStringLiteral("OCTC"), QStringLiteral("OBONUS"),
        QStringLiteral("OEX_GRATIA"), QStringLiteral("OFRM3IF"), QStringLiteral("OFRM2IF"), QStringLiteral("OFRM8FPF"),
        QStringLiteral("OFRM7"), QStringLiteral("OFRM5FPF"), QStringLiteral("OFRM4FPF"), QStringLiteral("OFRM6FPF"),
        QStringLiteral("OPFDLI"), QStringLiteral("OFRM4IF"), QStringLiteral("OPF_STATEMENT_TRUST"), QStringLiteral("OPF_TRUST_SOA"),
        QStringLiteral("OSUB_ACCOUNT"), QStringLiteral("ONEW_EMP_LIST"), QStringLiteral("OEX_EMP_LIST"),
        QStringLiteral("OLOAN_REGISTER"), QStringLiteral("OSALARY_VARIATION"), QStringLiteral("OESI_ERETURN"),
        QStringLiteral("OHOLDSTOP"), QStringLiteral("ONO_DUE"), QStringLiteral("OATTENDANCE"),
        QStringLiteral("OEXPORT_EMP_SALARY_DETAIL"), QStringLiteral("OFORM12B"),
        // never selected, run nothing
        QStringLiteral("OCOMPUTATION_WITH_SALARY_SLIP"), QStringLiteral("OOSALARY_REGISTER_COLUMN1")};
    return options;
}

bool hasOwnWorkbookMode(const QString& option)
{
    static const QStringList own{QStringLiteral("OSALARY_REGISTER"), QStringLiteral("OSALARY_REGISTER1"),
                                 QStringLiteral("OFORM12BA"),        QStringLiteral("OCTC"),
                                 QStringLiteral("OBONUS"),           QStringLiteral("ONEW_EMP_LIST"),
                                 QStringLiteral("OEX_EMP_LIST")};
    return own.contains(option.trimmed(), Qt::CaseInsensitive);
}

QString notAvailableText()
{
    return QStringLiteral("This report is not available in this version of the program.");
}

} // namespace zorv::reports
