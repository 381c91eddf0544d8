#pragma once
#include "statutory/pfreturnsmodel.h"
#include "ui/menuform.h"

#include <functional>

class QLabel;
class QListView;
class QPushButton;

namespace zorv {

// The PF return files of the salary month: the electronic challan-cum-return of an un-exempted
// establishment as text and as workbooks, and that of an exempted one, for the picked locations.
// Form 5 lists the month's joiners and Form 10 last month's leavers,
// Form 12A the month's accounts.
// Form 3A of the year reads March from the previous company-year the setting "Previous Year
// Database Short Name" names.
// Opened as "E-PF Returns" (every button) or as the PF trust's "E-Return" (MDOC_TYPE "EXEMPT":
// the exempted return alone).
class FEPF : public MenuForm {
    Q_OBJECT
public:
    FEPF();
    void Form_Load_Event() override;

    // The button clicks.
    void Generate_ECR_Text();
    void Generate_ECR_Exempt_Text();
    void Generate_ECR_Excel();
    void FORM3A();
    void FORM5();
    void FORM10();
    void FORM12A();

    returns::PfReturnsModel& model() { return m_model; }

protected:
    void sessionChanged() override;

private:
    // The menu item whose right the form's runs need.
    QString rightsItem() const;
    // Runs a return and shows its outcome. When members cannot be written, asks whether to write
    // the others and runs the command again with `writeOthers` set.
    void run(const char* procedure, const std::function<returns::ReturnFileResult(bool writeOthers)>& command);

    returns::PfReturnsModel m_model;
    QLabel* m_month = nullptr;
    QListView* m_locations = nullptr;
    QPushButton* m_text = nullptr;
    QPushButton* m_exempt = nullptr;
    QPushButton* m_excel = nullptr;
    QPushButton* m_form3a = nullptr;
    QPushButton* m_form5 = nullptr;
    QPushButton* m_form10 = nullptr;
    QPushButton* m_form12a = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace zorv
