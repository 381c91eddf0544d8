#include "net/sendstatus.h"

namespace zorv::net {

SendStatusModel::SendStatusModel(QObject* parent) : QAbstractListModel(parent) {}

int SendStatusModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant SendStatusModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size() || role != Qt::DisplayRole)
        return {};
    return m_lines.at(index.row());
}

QString SendStatusModel::failureText(const QString& explanation)
{
    QString reasons;
    for (const QString& line : explanation.split(QStringLiteral("\r\n"))) {
        if (!line.trimmed().isEmpty())
            reasons += line + QStringLiteral("\r\n");
    }
    return QStringLiteral("Your attempt to send mail failed for the following reason(s): \r\n") + reasons;
}

void SendStatusModel::append(const QString& line)
{
    const int row = static_cast<int>(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines << line;
    endInsertRows();
}

void SendStatusModel::addStatus(const QString& text)
{
    if (text == QLatin1String(kHostLoginFailed))
        m_loginFailed = true;
    append(text);
    m_status = text;
    Q_EMIT statusChanged(text);
}

void SendStatusModel::addProgress(int percent)
{
    append(QString::number(percent));
}

mail::SendObserver SendStatusModel::observer()
{
    mail::SendObserver o;
    o.status = [this](const QString& text) { addStatus(text); };
    o.progress = [this](int percent) { addProgress(percent); };
    return o;
}

void SendStatusModel::begin()
{
    m_loginFailed = false;
    if (!m_shown) {
        m_shown = true;
        Q_EMIT shownChanged(true);
    }
}

void SendStatusModel::end(const mail::SendResult& result)
{
    // A refused log-in ends the send with its status alone: no failure is told and the window
    // stays as it is.
    if (!result.ok && m_loginFailed)
        return;
    if (!result.ok)
        Q_EMIT failed(failureText(result.error));
    if (m_shown) {
        m_shown = false;
        Q_EMIT shownChanged(false);
    }
}

mail::SendResult SendStatusModel::send(const mail::SmtpAccount& account, const mail::MailMessage& message)
{
    begin();
    const mail::SendResult result = mail::sendMail(account, message, observer());
    end(result);
    return result;
}

} // namespace zorv::net

#include "moc_sendstatus.cpp"
