#pragma once
#include "company/yearend.h"
#include "ui/menuform.h"

#include <QString>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zorv {

// Another company-year of the companies list, offered as the source of a carry-over.
struct SourceCompanyYear {
    QString name;
    QString code;
};
// Every company-year of the main database but the open one, the latest financial year first.
std::vector<SourceCompanyYear> sourceCompanyYears(const Session& session);
// Opens the chosen company-year after checking that the user may log on there (the
// administrator, or a user of that name in its USERMAN); none after saying why not.
std::optional<db::Database> openSourceCompanyYear(const Session& session, const SourceCompanyYear& source);

// "Import Master From Previous Financial Year": the carry-over of masters from another
// company-year, in the mode the menu item sets in MSRNO (1 masters, 2 asset masters, 3 user-defined
// fields, 4 user locations); its two further buttons bring the states and last year's salary
// copies from the company-year the setting "Previous Year Database Short Name" names.
class DATATFFRM : public MenuForm {
    Q_OBJECT
public:
    explicit DATATFFRM(QWidget* parent = nullptr);
    void Form_Load_Event() override;
    void Command1_Click();     // &Process
    void vkCommand1_Click();   // &Import State
    void vkCommand2_Click();   // &Import Prev Data

    QComboBox* MSOURCE_NAME = nullptr;
    QLabel* LTABLENAME = nullptr;
    QLabel* LPRE = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* vkCommand1 = nullptr;
    QPushButton* vkCommand2 = nullptr;

private:
    // The menu item of the form's mode, whose right the runs need.
    QString modeItem() const;
    std::optional<db::Database> chosenSource();
    // The company-year the setting "Previous Year Database Short Name" names, opened into
    // `source`; left empty when the setting is blank. False (said) when the setting names no
    // other company-year or the user may not read it.
    bool previousYear(std::optional<db::Database>& source);
    void report(const imports::YearEndResult& r);
    std::vector<SourceCompanyYear> m_sources;
};

// "Import ....": the portal's leave and reimbursement balances of a month from a workbook.
class IMPORTFRM : public MenuForm {
    Q_OBJECT
public:
    explicit IMPORTFRM(QWidget* parent = nullptr);
    void Command1_Click();   // "..."
    void Command2_Click();   // &Data Import

    QLineEdit* MFILE_NAME = nullptr;
    QLabel* LBLWAIT = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
};

// The PF of March menu items: from a workbook, and from another company-year.
void Import_PF_Of_March_From_Excel(UiServices& services);
void Import_PF_Of_March_From_Previous_Year(UiServices& services);

// The year-end forms and menu actions.
void registerYearEndForms();

} // namespace zorv
