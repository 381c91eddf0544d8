#pragma once
#include "foundation/context/payrollcontext.h"
#include "reports/reportjob.h"
#include "tax/form16/form16workbook.h"
#include "tax/form16/signing.h"
#include "tax/form16/taxformdata.h"
#include "tax/taxtables.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

// The screen of the yearly tax certificates and statements: the employees of the user's
// locations to pick from, and the outputs made for the picked ones.
namespace zorv::tax::form16 {

enum class TaxFormOutput {
    Form16Workbook,         // Form 16, a workbook per employee
    Form16EarlierWorkbook,  // the same in the earlier layout
    Form16Signing,          // Form 16 on the report engine, a PDF per employee handed to the signing program
    Form12BAStatement,      // Form 12BA on the report engine, shown in the report window
    Form12BASigning,        // Form 12BA, a PDF per employee handed to the signing program
    Form12BAWorkbook,       // Form 12BA, a workbook with a sheet per employee
    Form12B,                // Form 12B, a workbook per employee
    Itr1,                   // the ITR-1 workbook per employee
};

// Draws a report to a PDF file (the screen's report engine).
using PdfRenderer = std::function<void(const reports::ReportJob& job, const QString& pdfFile)>;

struct TaxFormOptions {
    QDate reportMonth;
    bool partBOnly = false;
    QString workstation;
    bool mayPrint = false;           // the print right of the menu item, checked where the output runs
    QDate printDate;                 // on the certificates; invalid: today
    QDate loginDate;                 // the log-on date (Form 12B names its month)
    // The date printed on the report-engine Form 12BA as the operator answered "Enter Date:",
    // unchecked (blank: none printed); not set: the print date above.
    std::optional<QString> form12baDate;
    // The reports form's criteria: the report-engine Form 12BA lists the employees they select.
    SqlFragment criteria;
    QString signingProgram;          // blank: DigitalSign/DigitalSign.exe
    ProgramStarter startProgram;     // empty: the program registry
    bool clearUnsignedFirst = false; // empty the unsigned folder before the PDFs go in
    bool startSigning = true;        // false inside a batch: the batch starts the program once at its end
    std::function<QString(double)> amountInWords;
    // Form 16 on the report engine: the deductor as the company's log-on record has it.
    QString deductorAddress, responsiblePerson, responsibleDesignation;
};

struct TaxFormResult {
    OutputResult output;
    std::optional<SigningResult> signing;   // for the outputs handed to the signing program
    std::optional<reports::ReportJob> report;   // for the report window (Form 12BA on the report engine)
};

class TaxFormsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Pick, Code, Name, Location, ColumnCount };

    explicit TaxFormsModel(QObject* parent = nullptr);

    // The employees of the user's allotted locations in service on or after the year's first day.
    void load(const payroll::PayrollContext& ctx);
    QList<int> picked() const;
    void setPicked(const QList<int>& ids);
    void pickAll(bool on);

    // Makes the output for the picked employees (Form 12BA on the report engine: everyone listed
    // when none is picked, the statement handed back for the report window).
    TaxFormResult produce(TaxFormOutput output, const TaxFormOptions& options, const TaxTables& tables, const PdfRenderer& render) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        int id = 0;
        QString code, name, location;
        bool picked = false;
    };
    payroll::PayrollContext m_ctx;
    std::vector<Row> m_rows;
};

} // namespace zorv::tax::form16
