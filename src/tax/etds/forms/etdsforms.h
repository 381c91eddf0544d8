#pragma once
#include "tax/etds/deductor.h"
#include "tax/etds/annexure.h"
#include "tax/etds/preparation.h"

#include <optional>
#include "ui/menuform.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zorv::report {
class ReportViewer;
}

namespace zorv {

// Registers the deductor details, the acknowledgement numbers and the e-TDS form.
void registerEtdsForms();

// The deductor details of the company (the COMPANY row).
class COMPCONFGF : public MenuForm {
    Q_OBJECT
public:
    COMPCONFGF();
    void Validate_Event() override;   // the load
    void Clear_Item();
    void Populate_Item(const tax::etds::DeductorDetails& d);
    tax::etds::DeductorDetails Commit_Record() const;
    // Save: true when stored (the form then closes).
    bool saveRecord();
    void typeRule();

    QLineEdit* box(const QString& name) const { return m_boxes.value(name); }
    QComboBox* list(const QString& name) const { return m_lists.value(name); }

protected:
    // Enter moves on as Tab does; an apostrophe is typed as a back-quote, in every box.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillLists();
    QHash<QString, QLineEdit*> m_boxes;
    QHash<QString, QComboBox*> m_lists;
    QCheckBox* m_addChange = nullptr;
    QCheckBox* m_personAddChange = nullptr;
    QLabel* m_companyName = nullptr;
    QLabel* m_sectionHint = nullptr;   // what each section code is for
    tax::etds::DeductorDetails m_loaded;
    bool m_checking = false;   // a box's refusal on leaving is being shown
};

// The acknowledgement numbers of the year's four statements.
class QUORTERF : public MenuForm {
    Q_OBJECT
public:
    QUORTERF();
    void Form_Load_Event() override;
    bool saveRecord();
    QLineEdit* quarterBox(int q) const { return m_boxes[q - 1]; }

protected:
    // Enter moves on as Tab does; an apostrophe is typed as a back-quote.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_boxes[4] = {};
};

// The quarterly TDS statement: the quarter's preparation and its return text file.
class ETDSF : public MenuForm {
    Q_OBJECT
public:
    ETDSF();
    void Form_Load_Event() override;
    // Generate: prepares the quarter and, when that went through, writes the return file. The
    // file written, or empty.
    QString generate();
    // Print Form27A: prepares the quarter, then shows its control chart from the quarter's rows
    // in a report window and closes the form; nothing without a quarter and a date. The window,
    // or none.
    report::ReportViewer* printForm27A();
    // 24Q: prepares the quarter, then writes the annexure workbook of the quarter in the user's
    // folder and opens it, from what the statement tables hold (also after a preparation that
    // stopped). The workbook, or empty ("First Generate E-TDS " when the quarter has nothing).
    QString exportWorkbook();
    // The second 24Q: prepares the quarter, then writes the annexures of every prepared quarter
    // with the deductor details and opens them. The workbook, or empty.
    QString printAllQuarters();

    QComboBox* quarter() const { return m_quarter; }
    QLineEdit* creationDate() const { return m_date; }
    QComboBox* employeeChoice() const { return m_employees; }
    QTableWidget* log() const { return m_log; }
    QPushButton* annexureButton() const { return m_annexure; }
    QPushButton* allQuartersButton() const { return m_allQuarters; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void quarterChosen();
    std::optional<tax::etds::PrepareResult> prepareOnly();
    void showLog(const QList<tax::etds::CheckFinding>& checks, const QStringList& refusals, const QStringList& report,
                 const QStringList& warnings = {});
    QComboBox* m_quarter = nullptr;
    QLineEdit* m_date = nullptr;
    QLabel* m_employeesLabel = nullptr;
    QComboBox* m_employees = nullptr;
    QWidget* m_frame = nullptr;
    QTableWidget* m_log = nullptr;
    QPushButton* m_annexure = nullptr;
    QPushButton* m_allQuarters = nullptr;
    // Opens the workbook of a run, or shows why there is none; the file, or empty.
    QString openWorkbook(const tax::etds::AnnexureResult& r, const QString& file);
};

} // namespace zorv
