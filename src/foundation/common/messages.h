#pragma once
#include <QString>
#include <QStringList>
#include <deque>
#include <exception>
#include <vector>

namespace zorv {

// Where message boxes go: the desktop's boxes (installed by the screens), a recorder in tests.
class MessageSink {
public:
    // Plain: a box without icon. Question and InformationQuestion are yes/no questions, the
    // latter with the information icon.
    enum class Kind { Error, Information, Warning, Critical, Question, Plain, InformationQuestion };
    virtual ~MessageSink() = default;
    virtual void show(Kind kind, const QString& title, const QString& text) = 0;
    // A yes/no question of the kind Question or InformationQuestion; true for yes.
    virtual bool ask(Kind kind, const QString& title, const QString& text, bool defaultYes) = 0;
};

// The one service for message boxes.
class Messages {
public:
    static constexpr const char* kErrorTitle = "Error Message";

    // The standard error box text of a trapped failure.
    static QString errorText(long number, const QString& description, const QString& module, const QString& procedure);
    // Shows the standard "Error Message" box.
    static void error(long number, const QString& description, const QString& module, const QString& procedure);
    // Shows the standard box for a caught exception with its description (failureText); the
    // statement a database failure carries goes to the log.
    static void error(const std::exception& e, const QString& module, const QString& procedure);
    static void info(const QString& text, const QString& title = QString());
    // A box without icon, with an OK button.
    static void plain(const QString& text, const QString& title = QString());
    static void warning(const QString& text, const QString& title = QString());
    static void critical(const QString& text, const QString& title = QString());
    // Yes/no question; true for yes.
    static bool question(const QString& text, const QString& title = QString(), bool defaultYes = true);
    // Yes/no question shown with the information icon; true for yes.
    static bool informationQuestion(const QString& text, const QString& title = QString(), bool defaultYes = true);

    // Installs a sink (nullptr: back to the screen). Returns the previous one.
    static MessageSink* setSink(MessageSink* sink);
    // The boxes of the desktop, used while no other sink is installed (nullptr: none; boxes are
    // then logged and questions take their default). Returns the previous one.
    static MessageSink* setScreen(MessageSink* screen);
    static MessageSink* sink();
    static QString applicationTitle();
};

// The description of a failure as a message box shows it (the database's own text for DbError).
QString failureText(const std::exception& e);

// Records every box shown and answers questions from a queue (yes when the queue is empty,
// unless told otherwise). Installs itself for its lifetime.
class MessageRecorder : public MessageSink {
public:
    struct Entry {
        Kind kind;
        QString title;
        QString text;
    };
    MessageRecorder();
    ~MessageRecorder() override;
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void show(Kind kind, const QString& title, const QString& text) override;
    bool ask(Kind kind, const QString& title, const QString& text, bool defaultYes) override;

    void answer(bool yes) { m_answers.push_back(yes); }
    void setDefaultAnswer(bool yes) { m_defaultAnswer = yes; }
    const std::vector<Entry>& entries() const { return m_entries; }
    QStringList texts() const;
    QString last() const { return m_entries.empty() ? QString() : m_entries.back().text; }
    bool contains(const QString& text) const;
    void clear() { m_entries.clear(); }

private:
    MessageSink* m_previous = nullptr;
    std::vector<Entry> m_entries;
    std::deque<bool> m_answers;
    bool m_defaultAnswer = true;
};

} // namespace zorv
