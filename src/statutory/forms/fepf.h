#pragma once
#include "statutory/pfreturnsmodel.h"

#include <QGroupBox>
#include <QList>
#include <functional>

class QPushButton;

namespace zorv {

class UiServices;

// The frame of the PF return files on the reports form ("FEPF"): the electronic challan-cum-return
// of an un-exempted establishment as text and as workbooks, Form 10, Form 5, Form 12A and Form 3A,
// and the return of an exempted establishment. Each button writes its file of the salary month
// for the locations picked on the form that holds the frame (the exempted return for every
// location); Form 3A and April's Form 10 read the previous company-year that the setting
// "Previous Year Database Short Name" names (April's Form 10, with none named, tells so and reads
// this year's). The runs work in the current session of the desktop
// services the frame was made with.
class PfReturnFrame : public QGroupBox {
    Q_OBJECT
public:
    PfReturnFrame(UiServices& services, std::function<QList<int>()> pickedLocations, QWidget* parent = nullptr);

    // Every button as the frame is made, the exempted return hidden.
    void reset();
    // Offers the buttons of the menu item that shows the frame and makes the salary month's
    // folder of return files (a folder that cannot be made is not told). The PF trust's
    // "EReturnm" offers the exempted return and the un-exempted workbook; any other item every
    // button but the exempted return. The runs need the item's print right.
    void offer(const QString& menuItem);

    // The button clicks.
    void Generate_ECR_Text();
    void Generate_ECR_Exempt_Text();
    void Generate_ECR_Excel();
    void FORM3A();
    void FORM5();
    void FORM10();
    void FORM12A();

    QPushButton* Command9 = nullptr;       // "Electronic Challan Return (Un Exempted)"
    QPushButton* Command4 = nullptr;       // "Electronic Challan Return (Un Exempted) Excel"
    QPushButton* Command5 = nullptr;       // "Form 10"
    QPushButton* Command6 = nullptr;       // "Form 5"
    QPushButton* Command7 = nullptr;       // "Form 12A"
    QPushButton* Command8 = nullptr;       // "Form 3A"
    QPushButton* CMDECREXEMPT = nullptr;   // "Electronic Challan Return (Exempt)"

private:
    // Loads the model from the current session with the picked locations, runs a return and
    // shows its outcome. When members cannot be written, asks whether to write the others and
    // runs the command again with `writeOthers` set.
    void run(const char* procedure, const std::function<returns::ReturnFileResult(bool writeOthers)>& command);

    UiServices& m_services;
    std::function<QList<int>()> m_pickedLocations;
    QString m_menuItem;
    returns::PfReturnsModel m_model;
};

} // namespace zorv
