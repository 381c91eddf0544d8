#pragma once
#include "foundation/entry/entryvalues.h"
#include "masters/forms/pagedmasterform.h"

#include <array>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace zorv {

enum class GradeDefault;

// The grade master: grades in pages of 22 with an edit panel of four pages: the grade's details,
// its default salary heads, its default leave quotas and its weekly offs with the rules of the
// first to fifth Saturday. A new grade is stored before its heads or leaves can be kept.
class GRADEF : public Paged_Master_Form {
    Q_OBJECT
public:
    enum Page { DetailsPage = 0, HeadsPage = 1, LeavesPage = 2, WeeklyOffPage = 3 };

    explicit GRADEF(QWidget* parent = nullptr);
    ~GRADEF() override;

    void New_Item() override;
    void Edit_Item() override;
    using Paged_Master_Form::Save_Record;
    // With `close` false the panel stays open on its page (a page change stores a new grade so).
    bool Save_Record(bool another, bool close);

    // Default heads and leave quotas of the grade in MFIELD_ID.
    void Refresh_EDPS_Grid();
    void Refresh_LEAVE_Grid();
    qint64 Return_EDPS_ID() const;
    qint64 Return_Leave_ID() const;
    bool Validate_EDPS();          // leaving MEDPS
    bool Validate_Leave_Head();    // leaving MLEAVE_HEAD
    void Save_EDPS();              // Command5
    void Delete_EDPS();            // Command11
    void Save_Leave();             // Command15
    void Delete_Leave();           // Command14
    bool Validate_Grade_Name();    // leaving MGRADE
    qint64 gradeId() const;

    // Grade Details
    QLineEdit* MGRADE = nullptr;
    QLineEdit* MSUBSIDY = nullptr;
    QLineEdit* MHRA_PERCENT = nullptr;
    QLineEdit* MITAX_BONUS_PERCENT = nullptr;
    QLineEdit* MBONUS_PERCENT = nullptr;
    QLineEdit* MEX_GRATIA_PERCENT = nullptr;
    QLineEdit* MSA_PERCENT = nullptr;
    // Earning/Ded./Perks
    QLineEdit* MEDPS = nullptr;
    QLineEdit* MAMOUNT = nullptr;
    QTableWidget* DataGrid2 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command11 = nullptr;
    QPushButton* Command12 = nullptr;
    // Leaves
    QLineEdit* MLEAVE_HEAD = nullptr;
    QLineEdit* MQTY = nullptr;
    QTableWidget* DataGrid3 = nullptr;
    QPushButton* Command15 = nullptr;
    QPushButton* Command14 = nullptr;
    QPushButton* Command13 = nullptr;
    // Weekly Off: CSUN..CSAT, and CSAT1..CSAT5 with cmbSAT1..cmbSAT5
    std::array<QCheckBox*, 7> weekDays{};
    std::array<QCheckBox*, 5> saturdays{};
    std::array<QComboBox*, 5> saturdayChoices{};

protected:
    SqlFragment listQuery() const override;
    PagedRow listRow(const QSqlRecord& record) const override;
    void Clear_Item() override;
    bool Populate_Item(qint64 id) override;
    bool Validate_Item() override;
    PagedRow Commit_Record(const db::Database& db) override;
    bool Record_Exists(qint64 id) const override;
    void Delete_Record(const db::Database& db, qint64 id) override;
    void Find_Lookup() override;
    QWidget* firstField() const override;

private:
    void buildPanel();
    std::vector<std::pair<QLineEdit*, QString>> numberFields() const;
    void pageChanged(int index);
    struct DefaultRows;
    DefaultRows defaultRows(GradeDefault kind) const;
    void refreshDefaults(GradeDefault kind);
    // Save and Delete of the Earning/Ded./Perks and the Leaves pages.
    void saveDefault(GradeDefault kind);
    void deleteDefault(GradeDefault kind);
    void takeHeadRow(int row);
    void takeLeaveRow(int row);

    bool m_changingPage = false;
    bool m_filling = false;
};

} // namespace zorv
