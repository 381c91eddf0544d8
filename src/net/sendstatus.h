#pragma once
#include "platform/mail/smtpmailer.h"

#include <QAbstractListModel>
#include <QStringList>

// The send status window's model: what one send reports, line by line, for a small window that
// shows the latest step, lists every step and percentage, explains a failure and goes away when
// the send ends.
namespace zorv::net {

inline constexpr char kHostLoginFailed[] = "Host Login Failed!";

class SendStatusModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SendStatusModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Every status text and percentage in the order they came; kept from one send to the next.
    const QStringList& lines() const { return m_lines; }
    // The latest status text (the window's label).
    const QString& currentStatus() const { return m_status; }
    // True while a send runs: the window is shown.
    bool isShown() const { return m_shown; }

    // What the window shows when a send failed: the explanation, each reason on its own line.
    static QString failureText(const QString& explanation);

    // One send with this window's reporting: shown while it runs, hidden when it ends; a
    // failure raises `failed` with the window's text first. A send that ends on "Host Login
    // Failed!" only shows that status: nothing is raised and the window stays shown.
    mail::SendResult send(const mail::SmtpAccount& account, const mail::MailMessage& message);

    // The steps of a send, for a sender that reports on its own.
    void addStatus(const QString& text);
    void addProgress(int percent);
    mail::SendObserver observer();
    void begin();
    void end(const mail::SendResult& result);

Q_SIGNALS:
    void statusChanged(const QString& text);
    void failed(const QString& text);
    void shownChanged(bool shown);

private:
    void append(const QString& line);

    QStringList m_lines;
    QString m_status;
    bool m_shown = false;
    bool m_loginFailed = false; // this send's log-in was refused
};

} // namespace zorv::net
