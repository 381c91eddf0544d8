#include "net/languagepack.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace zorv::net {

namespace {

struct Item {
    QString text;
    int line = 0;
};

// The file's items: split at commas and line ends, leading blanks skipped.
QList<Item> readItems(const QString& text)
{
    QList<Item> items;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int l = 0; l < lines.size(); ++l) {
        QString line = lines.at(l);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        for (const QString& part : line.split(QLatin1Char(','))) {
            qsizetype i = 0;
            while (i < part.size() && (part.at(i) == QLatin1Char(' ') || part.at(i) == QLatin1Char('\t')))
                ++i;
            items.append({part.mid(i), l + 1});
        }
    }
    return items;
}

} // namespace

bool LanguagePack::LoadLanguagePack(const QString& sFile, QString* error)
{
    sCurrentFile = sFile;
    m_forms.clear();
    QList<PackForm> forms;
    // A failed load keeps the sections read before the fault.
    auto fail = [&](int line, const QString& why) {
        m_forms = forms;
        if (error)
            *error = line > 0 ? QStringLiteral("%1, line %2: %3").arg(sFile).arg(line).arg(why) : QStringLiteral("%1: %2").arg(sFile, why);
        return false;
    };
    QFile f(sFile);
    if (!f.open(QIODevice::ReadOnly))
        return fail(0, f.errorString());
    const QByteArray bytes = f.readAll();
    if (bytes.isEmpty())
        return fail(0, QStringLiteral("the file is empty"));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes); // an older pack in a single-byte code page

    bool open = false;
    const QList<Item> items = readItems(text);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString& item = items.at(i).text;
        const int line = items.at(i).line;
        if (item.isEmpty() || item.startsWith(QLatin1Char(';')))
            continue;
        if (item.startsWith(QLatin1Char('[')) && item.endsWith(QStringLiteral(".End]"))) {
            open = false;
            continue;
        }
        if (item.startsWith(QLatin1Char('[')) && item.endsWith(QLatin1Char(']'))) {
            forms.append(PackForm());
            forms.last().Name = item.mid(1, item.size() - 2);
            open = true;
            continue;
        }
        const bool caption = item.startsWith(QStringLiteral("Caption"));
        const bool controlCaption = !caption && open && item.contains(QStringLiteral(".Caption"));
        const bool toolTip = !caption && !controlCaption && open && item.contains(QStringLiteral(".ToolTip"));
        if (!caption && !controlCaption && !toolTip)
            continue;

        // The value: after the first "=", between double quotes; an item that ends before its
        // closing quote goes on with the next, joined by ", ".
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0)
            return fail(line, QStringLiteral("\"=\" missing"));
        QString value = item.mid(eq + 1);
        if (value.startsWith(QLatin1Char('"'))) {
            value.remove(0, 1);
            while (!value.endsWith(QLatin1Char('"'))) {
                if (++i >= items.size())
                    return fail(line, QStringLiteral("the closing quote is missing"));
                value += QStringLiteral(", ") + items.at(i).text;
            }
            value.chop(1);
        }

        if (caption) {
            if (forms.isEmpty())
                return fail(line, QStringLiteral("a caption before any section"));
            forms.last().Caption = value;
            forms.last().hasCaption = true;
        } else if (controlCaption) {
            PackControl c;
            c.Name = item.left(item.indexOf(QStringLiteral(".Caption")));
            c.Caption = value;
            forms.last().Controls.append(c);
        } else {
            if (forms.last().Controls.isEmpty())
                return fail(line, QStringLiteral("a tool tip before any control"));
            PackControl& c = forms.last().Controls.last();
            c.Name = item.left(item.indexOf(QStringLiteral(".ToolTip")));
            c.ToolTip = value;
            c.hasToolTip = true;
        }
    }
    m_forms = forms;
    return true;
}

const PackForm* LanguagePack::form(const QString& name) const
{
    for (const PackForm& f : m_forms)
        if (f.Name == name)
            return &f;
    return nullptr;
}

QString LanguagePack::translate(const char* context, const char* sourceText, const char*, int) const
{
    const PackForm* f = form(QString::fromUtf8(context));
    if (!f)
        return {};
    const QString key = QString::fromUtf8(sourceText);
    if (key == QStringLiteral("Caption"))
        return f->hasCaption ? f->Caption : QString();
    const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {};
    const QString control = key.left(dot);
    const QString what = key.mid(dot + 1);
    for (const PackControl& c : f->Controls) {
        if (c.Name != control)
            continue;
        if (what == QStringLiteral("Caption"))
            return c.Caption;
        if (what == QStringLiteral("ToolTip") && c.hasToolTip)
            return c.ToolTip;
    }
    return {};
}

PackList EnumLanguagePacks(const QString& sFolder, const QString& sExtension)
{
    PackList out;
    const QDir dir(sFolder);
    if (sFolder.isEmpty() || !dir.exists()) {
        out.error = sFolder + QStringLiteral(" doesn't exist.");
        return out;
    }
    out.names = dir.entryList({sExtension.isEmpty() ? QStringLiteral("*") : sExtension}, QDir::Files, QDir::Name);
    return out;
}

} // namespace zorv::net
