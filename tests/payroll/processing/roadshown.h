#pragma once
#include "payroll/processing/processingroad.h"

#include <QStringList>
#include <vector>

namespace zorv::test {

// What a processing run showed the operator as it went, in order, and the operator's answer to
// its clean-up question.
struct RoadShown {
    QStringList boxes;                                      // the information boxes
    std::vector<payroll::processing::StepFailure> failures; // the error boxes of steps the run went on after
    std::vector<payroll::processing::StaleMonth> stale;     // the employee-months the clean-up question listed
    QList<int> removeStale;                                 // the operator's choice among them
    QStringList order;                                      // every box and question: its text, "error: procedure", "clean-up"

    payroll::processing::RoadDialogs dialogs()
    {
        using namespace payroll::processing;
        RoadDialogs d;
        d.information = [this](const QString& text) {
            boxes << text;
            order << text;
        };
        d.failure = [this](const StepFailure& f) {
            failures.push_back(f);
            order << QStringLiteral("error: ") + f.procedure;
        };
        d.chooseStale = [this](const std::vector<StaleMonth>& s) {
            stale = s;
            order << QStringLiteral("clean-up");
            return removeStale;
        };
        return d;
    }
    std::string all() const { return order.join(QLatin1Char('|')).toStdString(); }
};

} // namespace zorv::test
