#include "tax/form16/taxformsmodel.h"
#include "tax/form16/form12b.h"
#include "tax/form16/form12ba.h"
#include "tax/form16/itr1.h"
#include "tax/form16/outputfiles.h"
#include "platform/paths/paths.h"
#include "tax/taxoutput.h"
#include "tax/taxrun.h"

#include <QFile>
#include <QSqlRecord>

namespace zorv::tax::form16 {

namespace {

OutputResult refused(OutputStatus status, const QString& message)
{
    OutputResult r;
    r.status = status;
    r.message = message;
    return r;
}

} // namespace

TaxFormsModel::TaxFormsModel(QObject* parent) : QAbstractTableModel(parent) {}

void TaxFormsModel::load(const payroll::PayrollContext& c)
{
    beginResetModel();
    m_ctx = c;
    m_rows.clear();
    for (const QSqlRecord& r : c.db.rows(QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, COALESCE(LOCATION.LOCATION, ''), EMP.LOCATION "
                                                        "FROM EMP LEFT OUTER JOIN LOCATION ON LOCATION.ID = EMP.LOCATION "
                                                        "WHERE EMP.EMP_ID > 0 AND (EMP.DOR IS NULL OR EMP.DOR >= ?) ORDER BY EMP.EMP_NAME, EMP.EMP_ID"),
                                         {c.fyStart}))
        if (c.locationAllowed(r.value(4).toInt()))
            m_rows.push_back({r.value(0).toInt(), r.value(1).toString().trimmed(), r.value(2).toString().trimmed(), r.value(3).toString().trimmed(), false});
    endResetModel();
}

QList<int> TaxFormsModel::picked() const
{
    QList<int> ids;
    for (const Row& r : m_rows)
        if (r.picked)
            ids << r.id;
    return ids;
}

void TaxFormsModel::setPicked(const QList<int>& ids)
{
    for (Row& r : m_rows)
        r.picked = ids.contains(r.id);
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, Pick), index(int(m_rows.size()) - 1, Pick));
}

void TaxFormsModel::pickAll(bool on)
{
    for (Row& r : m_rows)
        r.picked = on;
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, Pick), index(int(m_rows.size()) - 1, Pick));
}

TaxFormResult TaxFormsModel::produce(TaxFormOutput output, const TaxFormOptions& o, const TaxTables& tables, const PdfRenderer& render) const
{
    const payroll::PayrollContext& c = m_ctx;
    const QList<int> ids = picked();
    TaxFormResult result;
    if (!o.mayPrint) {
        result.output = refused(OutputStatus::NoRight, noRightMessage());
        return result;
    }
    // With no one picked, the statement of perquisites (shown, for signing or as a workbook) and
    // the earlier Form 16 layout take everyone listed; each other output asks for the employees in its own words.
    // The Form 16 workbook computes before it looks at the pick.
    const bool everyoneAllowed = output == TaxFormOutput::Form12BAStatement || output == TaxFormOutput::Form16EarlierWorkbook
        || output == TaxFormOutput::Form12BAWorkbook || output == TaxFormOutput::Form12BASigning || output == TaxFormOutput::Form16Workbook;
    if (ids.isEmpty() && !everyoneAllowed) {
        QString ask = noEmployeeMessage();
        if (output == TaxFormOutput::Form12B)
            ask = QStringLiteral("Please select the employees.");
        else if (output == TaxFormOutput::Itr1)
            ask = QStringLiteral("Please Select Employee Name..");
        result.output = refused(OutputStatus::NoEmployees, ask);
        return result;
    }
    QList<int> listed = ids;
    if (listed.isEmpty())
        for (const Row& row : m_rows)
            listed << row.id;
    switch (output) {
    case TaxFormOutput::Form16Workbook:
    case TaxFormOutput::Form16EarlierWorkbook: {
        Form16Request r;
        r.employeeIds = listed;
        r.reportMonth = o.reportMonth;
        if (output == TaxFormOutput::Form16Workbook) {
            // The certificate of the reports form: the tax computed as of the log-on month over
            // the employees the criteria select, then one workbook for the first picked.
            r.employeeIds = ids;
            r.criteria = o.criteria;
        }
        r.partBOnly = o.partBOnly;
        r.layout = output == TaxFormOutput::Form16EarlierWorkbook ? Form16Layout::Earlier : Form16Layout::Current;
        r.workstation = o.workstation;
        r.userName = c.userName;
        r.mayPrint = o.mayPrint;
        r.printDate = o.printDate;
        r.amountInWords = o.amountInWords;
        result.output = writeForm16Workbooks(c, tables, r);
        return result;
    }
    case TaxFormOutput::Form12BAWorkbook: {
        Form12BARequest r{listed, c.userName, o.mayPrint};
        result.output = writeForm12BAWorkbook(c, r);
        return result;
    }
    case TaxFormOutput::Form12B: {
        Form12BRequest r;
        r.employeeIds = ids;
        r.reportMonth = o.reportMonth;
        r.loginDate = o.loginDate;
        r.workstation = o.workstation;
        r.userName = c.userName;
        r.mayPrint = o.mayPrint;
        r.amountInWords = o.amountInWords;
        r.criteria = o.criteria;
        result.output = writeForm12BWorkbooks(c, tables, r);
        return result;
    }
    case TaxFormOutput::Itr1:
        result.output = writeItr1Workbooks(c, Itr1Request{ids, c.userName, o.mayPrint});
        return result;
    case TaxFormOutput::Form12BAStatement: {
        // No one picked: everyone listed, that is everyone of the user's locations, as the
        // criteria select them. With nobody to list the statement is empty.
        QString message;
        const QString date =
            o.form12baDate ? *o.form12baDate : (o.printDate.isValid() ? o.printDate : QDate::currentDate()).toString(QStringLiteral("dd/MM/yyyy"));
        std::optional<reports::ReportJob> job = form12baStatementJob(c, listed, date, &message, o.criteria);
        if (!job) {
            result.output = refused(OutputStatus::NoTable, message);
            return result;
        }
        job->unloadsCriteria = true;   // the reports form is unloaded once the statement is shown
        result.report = std::move(*job);
        return result;
    }
    case TaxFormOutput::Form12BASigning: {
        // One statement of the employees for signing, named by the names picked, joined by commas
        // (everyone listed when none is picked).
        const std::vector<EmployeeInfo> emps = readEmployees(c, listed);
        if (emps.empty()) {
            result.output = refused(OutputStatus::NoEmployees, QStringLiteral("Record Not Found..."));
            return result;
        }
        QList<int> allowed;
        QStringList names;
        for (int id : listed)
            for (const EmployeeInfo& e : emps)
                if (e.id == id) {
                    allowed << id;
                    if (!ids.isEmpty())
                        names << e.name;
                }
        QString message;
        const QString date =
            o.form12baDate ? *o.form12baDate : (o.printDate.isValid() ? o.printDate : QDate::currentDate()).toString(QStringLiteral("dd/MM/yyyy"));
        const std::optional<reports::ReportJob> job = form12baStatementJob(c, allowed, date, &message, o.criteria);
        if (!job) {
            result.output = refused(OutputStatus::NoTable, message);
            return result;
        }
        const QString file = uniqueFile(userFolder(c.userName), QStringLiteral("FORM12BA"), QStringLiteral(".pdf"));
        OutputBatch made;
        made.add(file);
        render(*job, file);
        paths::restrictToOwner(file);
        made.commit();
        SigningRequest hand;
        hand.program = o.signingProgram;
        hand.start = o.startProgram;
        hand.clearFirst = o.clearUnsignedFirst;
        hand.startProgram = o.startSigning;
        hand.pdfs.append({file, names.join(QLatin1Char(','))});
        result.output.files << file;
        result.output.employees = allowed;
        result.signing = handOffForSigning(hand);
        return result;
    }
    case TaxFormOutput::Form16Signing: {
        const std::vector<EmployeeInfo> emps = readEmployees(c, ids);
        if (emps.empty()) {
            result.output = refused(OutputStatus::NoEmployees, QStringLiteral("Record Not Found..."));
            return result;
        }
        QList<int> allowed;
        for (const EmployeeInfo& e : emps)
            allowed << e.id;
        RunRequest run;
        run.reportMonth = o.reportMonth;
        run.employeeIds = allowed;
        run.form16 = true;
        run.workstation = o.workstation;
        run.mayWrite = true;
        run.amountInWords = o.amountInWords;
        const RunResult computed = runTaxComputation(c, tables, run);
        if (computed.status != RunStatus::Done) {
            result.output = refused(OutputStatus::NotComputed, computed.message);
            return result;
        }
        const QString runKey = computed.runKey;
        // A certificate of the year only once the year is over for every employee in it.
        if (const QStringList early = yearNotOver(c, runKey, allowed, o.reportMonth); !early.isEmpty()) {
            result.output = refused(OutputStatus::NotComputed, yearNotOverMessage(c.fyStart, c.fyEnd, o.reportMonth, early));
            return result;
        }
        // Each employee's PDF in the user's folder first; the hand-off copies them.
        const QString folder = userFolder(c.userName);
        OutputBatch made;
        SigningRequest hand;
        hand.program = o.signingProgram;
        hand.start = o.startProgram;
        hand.clearFirst = o.clearUnsignedFirst;
        hand.startProgram = o.startSigning;
        const DeductorDefaults deductor{o.deductorAddress, o.responsiblePerson, o.responsibleDesignation};
        const QString date = (o.printDate.isValid() ? o.printDate : QDate::currentDate()).toString(QStringLiteral("dd/MM/yyyy"));
        for (const EmployeeInfo& e : emps) {
            const reports::ReportJob job = form16Job(c, runKey, {e.id}, o.reportMonth, date, o.partBOnly, deductor);
            const QString tag = (e.code.isEmpty() ? QString::number(e.id) : e.code) + QStringLiteral("_FORM16");
            const QString file = uniqueFile(folder, tag, QStringLiteral(".pdf"));
            made.add(file);
            render(job, file);
            paths::restrictToOwner(file);
            // The copy is named by the PAN, an underscore and the name (a blank PAN leaves the
            // underscore first), and replaces an earlier certificate of that name: the PAN names
            // the employee. Without one, the file may be another employee's of the same name, left
            // by the same batch, and the copy takes a name of its own.
            hand.pdfs.append({file, e.pan.trimmed() + QLatin1Char('_') + e.name, !e.pan.trimmed().isEmpty()});
            result.output.files << file;
            result.output.employees << e.id;
        }
        made.commit();
        result.signing = handOffForSigning(hand);
        return result;
    }
    }
    return result;
}

int TaxFormsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TaxFormsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TaxFormsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& r = m_rows[size_t(index.row())];
    if (index.column() == Pick && role == Qt::CheckStateRole)
        return r.picked ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Code:
        return r.code;
    case Name:
        return r.name;
    case Location:
        return r.location;
    default:
        return {};
    }
}

bool TaxFormsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != Pick || role != Qt::CheckStateRole || index.row() >= int(m_rows.size()))
        return false;
    m_rows[size_t(index.row())].picked = value.toInt() == Qt::Checked;
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags TaxFormsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == Pick)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TaxFormsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* captions[] = {"", "Code", "Employee Name", "Location"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant();
}

} // namespace zorv::tax::form16

#include "moc_taxformsmodel.cpp"
