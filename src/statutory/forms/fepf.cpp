/*
 * Shows the PF return buttons and runs the return behind the one clicked. offer sets the menu item
 * and the visible buttons. Each click goes to a small method that hands run a command, and run
 * checks the right, loads the model from the session, applies the picked locations and shows the
 * outcome. Keeping these steps in run gives the returns the same checks and messages.
 */
#include "statutory/forms/fepf.h"

#include "foundation/common/messages.h"
#include "security/forms/currentrights.h"
#include "statutory/returnfiles.h"
#include "ui/uiservices.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace zorv {

// Keeps the function that gives the picked locations, not a list, so each run asks for the choice
// as it is at that moment.
PfReturnFrame::PfReturnFrame(UiServices& services, std::function<QList<int>()> pickedLocations, QWidget* parent)
    : QGroupBox(parent), m_services(services), m_pickedLocations(std::move(pickedLocations))
{
    setObjectName(QStringLiteral("FEPF"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(24, 16, 24, 16);
    v->setSpacing(8);
    // Buttons stack in the order of the calls below. The member pointer is captured by value
    // because the lambda outlives this call, and passing this as context ends the connection with
    // the frame.
    const auto button = [&](const char* name, const char* caption, void (PfReturnFrame::*click)()) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        v->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        return b;
    };
    Command9 = button("Command9", "Electronic Challan Return (Un Exempted)", &PfReturnFrame::Generate_ECR_Text);
    Command4 = button("Command4", "Electronic Challan Return (Un Exempted) Excel", &PfReturnFrame::Generate_ECR_Excel);
    Command5 = button("Command5", "Form 10", &PfReturnFrame::FORM10);
    Command6 = button("Command6", "Form 5", &PfReturnFrame::FORM5);
    Command7 = button("Command7", "Form 12A", &PfReturnFrame::FORM12A);
    Command8 = button("Command8", "Form 3A", &PfReturnFrame::FORM3A);
    CMDECREXEMPT = button("CMDECREXEMPT", "Electronic Challan Return (Exempt)", &PfReturnFrame::Generate_ECR_Exempt_Text);
    v->addStretch(1);
    // The rebuild of the PF and ESI rows tells each of its problems in its own box, and the
    // return goes on.
    m_model.setRebuildTold([](const QString& problem) {
        Messages::error(0, problem, QStringLiteral("REPORTF"), QStringLiteral("Update_PF_ESI"));
    });
    reset();
}

// The state for an ordinary menu item: every button but the exempt one. offer starts from it, so
// nothing hidden for an earlier item stays hidden.
void PfReturnFrame::reset()
{
    for (QPushButton* b : {Command9, Command4, Command5, Command6, Command7, Command8})
        b->show();
    CMDECREXEMPT->hide();
    m_menuItem.clear();
}

void PfReturnFrame::offer(const QString& menuItem)
{
    // Comes before the assignment, since reset clears m_menuItem, which run later needs for its
    // right check.
    reset();
    m_menuItem = menuItem;
    if (menuItem.compare(returns::kEcrExemptMenuItem, Qt::CaseInsensitive) == 0) {
        CMDECREXEMPT->show();
        for (QPushButton* b : {Command9, Command5, Command6, Command7, Command8})
            b->hide();
    }
    // The returned folder is not used here, and a failure must not keep the buttons from being
    // offered.
    try {
        if (const SessionPtr session = m_services.session())
            returns::monthFilesFolder(session->payroll);
    } catch (const std::exception&) {
        // Told, if at all, by the run that writes into it.
    }
}

// The command may be called twice: first with false, then with true if the user agrees to leave
// out the members that need mending. On a no, it returns without a further message. Commands that
// ignore the flag simply run once unless they report such members.
void PfReturnFrame::run(const char* procedure, const std::function<returns::ReturnFileResult(bool writeOthers)>& command)
{
    if (!security::checkRight(m_menuItem, security::Right::Print))
        return;
    try {
        const SessionPtr session = m_services.session();
        m_model.load(session->payroll, session->mainDb);
        // Without a function for the locations the list is empty, the value the requests take as
        // every location of the user.
        m_model.pickOnly(m_pickedLocations ? m_pickedLocations() : QList<int>());
        returns::ReturnFileResult res = command(false);
        if (res.outcome == returns::ReturnFileResult::Outcome::MembersToMend) {
            if (!Messages::question(res.message + QStringLiteral("\n\nWrite the file for the other members now?")))
                return;
            res = command(true);
        }
        switch (res.outcome) {
        case returns::ReturnFileResult::Outcome::Written: {
            QString text = res.message;
            if (!res.notes.isEmpty())
                text += QStringLiteral("\n\n") + res.notes.join(QLatin1Char('\n'));
            Messages::info(text);
            break;
        }
        case returns::ReturnFileResult::Outcome::NoData:
            Messages::info(res.message);
            break;
        case returns::ReturnFileResult::Outcome::Refused:
        // Reached with MembersToMend when the second call still reports it; the text is then shown
        // as a warning and the question is not put again.
        case returns::ReturnFileResult::Outcome::MembersToMend:
            Messages::warning(res.message);
            break;
        }
    } catch (const returns::ReturnsError& e) {
        // A ReturnsError carries a text meant for the user, so it is shown as a warning. Other
        // exceptions go to the error box with the name of the procedure.
        Messages::warning(e.text());
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("REPORTF"), QString::fromLatin1(procedure));
    }
}

void PfReturnFrame::Generate_ECR_Text()
{
    run("Generate_ECR_Text", [this](bool others) { return m_model.writeEcrText(returns::EcrKind::Unexempted, {}, others); });
}

void PfReturnFrame::Generate_ECR_Exempt_Text()
{
    run("Generate_ECR_Exempt_Text", [this](bool others) { return m_model.writeEcrText(returns::EcrKind::Exempted, {}, others); });
}

void PfReturnFrame::Generate_ECR_Excel()
{
    run("Generate_ECR_Excel", [this](bool others) { return m_model.writeEcrWorkbooks({}, others); });
}

void PfReturnFrame::FORM3A()
{
    // The previous year is asked for inside the command, which run calls after loading the model,
    // so it belongs to the current session.
    run("FORM3A", [this](bool) { return m_model.writeForm3A(m_model.defaultPreviousYear()); });
}

void PfReturnFrame::FORM12A()
{
    run("FORM12A", [this](bool) { return m_model.writeForm12A(); });
}

void PfReturnFrame::FORM5()
{
    run("FORM5", [this](bool) { return m_model.writeForm5(); });
}

void PfReturnFrame::FORM10()
{
    // Without a previous year's database named, April's file is written from this year's once
    // the user has been told.
    const auto tell = [](const QString& text) { Messages::info(text); };
    run("FORM10", [this, tell](bool) { return m_model.writeForm10(m_model.defaultPreviousYear(), {}, tell); });
}

} // namespace zorv

#include "moc_fepf.cpp"
