#pragma once
#include <QString>
#include <stdexcept>

namespace zorv::report {

// The one exception type of the report engine. Its text names the template and, where there is
// one, the field, formula, object or subreport at fault.
class ReportError : public std::runtime_error {
public:
    ReportError(const QString& templateName, const QString& item, const QString& text)
        : std::runtime_error(compose(templateName, item, text).toStdString()),
          m_template(templateName), m_item(item) {}
    const QString& templateName() const { return m_template; }
    const QString& item() const { return m_item; }

private:
    static QString compose(const QString& t, const QString& item, const QString& text)
    {
        QString s = QStringLiteral("Report \"%1\"").arg(t);
        if (!item.isEmpty())
            s += QStringLiteral(", \"%1\"").arg(item);
        return s + QStringLiteral(": ") + text;
    }
    QString m_template;
    QString m_item;
};

} // namespace zorv::report
