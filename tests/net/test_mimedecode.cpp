#include "net/mimedecode.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>

using namespace zorv::net;

namespace {

QByteArray bytes(const char* s) { return QByteArray(s); }

} // namespace

TEST(MimeDecode, Base64)
{
    struct Case {
        const char* in;
        QByteArray out;
    } cases[] = {
        {"SGVsbG8=", bytes("Hello")},
        {"SGk=", bytes("Hi")},
        {"SGVsbG8", bytes("Hello")},              // padding missing: the bits still carry "lo"
        {"SGVs\r\nbG8=", bytes("Hello")},
        {"SGV\r\nsbG8=", bytes("Hello")},          // a line break inside a group is skipped too
        {"  S G V s b G 8 = ", bytes("Hello")},
        {"SGk=SGk=", bytes("Hi")},                 // the first "=" ends the data
        {"S", QByteArray()},                        // six bits make no byte
        {"", QByteArray()},
        {"!!!!", QByteArray()},
        {"AAECAwQF/w==", QByteArray("\x00\x01\x02\x03\x04\x05\xff", 7)},
        {"4KS14KWH4KSk4KSo", QStringLiteral("वेतन").toUtf8()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeBase64(c.in), c.out) << c.in;
    // Every byte value survives a round trip through Qt's encoder, in lines of 76.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    QByteArray encoded;
    const QByteArray flat = all.toBase64();
    for (qsizetype i = 0; i < flat.size(); i += 76)
        encoded += flat.mid(i, 76) + "\r\n";
    EXPECT_EQ(Decode(encoded), all);
}

TEST(MimeDecode, QuotedPrintable)
{
    struct Case {
        const char* in;
        QByteArray out;
    } cases[] = {
        {"a=3Db", bytes("a=b")},
        {"a=3db", bytes("a=b")},                   // lower-case hexadecimal digits
        {"=3D41", bytes("=41")},                   // a decoded "=" starts no escape
        {"Caf=C3=A9", QStringLiteral("Café").toUtf8()},
        {"soft=\r\nbreak", bytes("softbreak")},
        {"soft=  \r\nbreak", bytes("softbreak")},   // blanks after the soft break's "="
        {"soft=\nbreak", bytes("softbreak")},
        {"one\r\ntwo", bytes("one\r\ntwo")},
        {"one\ntwo", bytes("one\r\ntwo")},
        {"trailing   \r\nx", bytes("trailing\r\nx")}, // blanks at a line end are the transport's
        {"kept=20\r\nx", bytes("kept \r\nx")},
        {"=4", bytes("=4")},                        // an escape cut short stays
        {"=G1", bytes("=G1")},
        {"a=", bytes("a")},                         // a soft break at the very end
        {"=00", QByteArray("\0", 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeQuotedPrintable(c.in), c.out) << c.in;
}

TEST(MimeDecode, Uuencode)
{
    QString name;
    EXPECT_EQ(decodeUuencode("begin 644 a.txt\r\n#86)C\r\n`\r\nend\r\n", &name), bytes("abc"));
    EXPECT_EQ(name, QStringLiteral("a.txt"));
    EXPECT_EQ(decodeUuencode("begin 600 salary slip.pdf\n#86)C\n`\nend\n", &name), bytes("abc"));
    EXPECT_EQ(name, QStringLiteral("salary slip.pdf"));
    EXPECT_EQ(decodeUuencode("#86)C\r\n"), bytes("abc"));     // no begin line: every line is data
    EXPECT_EQ(decodeUuencode("#86)"), QByteArray());          // too short for its three bytes
    EXPECT_EQ(decodeUuencode("#86)C\r\n$86)C\r\n"), bytes("abc")); // stops at the first short line
    EXPECT_EQ(decodeUuencode("begin 644 x\r\nend\r\n"), QByteArray());
    EXPECT_EQ(decodeUuencode("preamble\r\nbegin 644 x\r\n#86)C\r\nend\r\n#86)C\r\n"), bytes("abc"));
    // A 45-byte line and a short last line, as an encoder writes them.
    const QByteArray data = QByteArray("The quick brown fox jumps over the lazy dog, twice over it.");
    QByteArray text = "begin 644 fox.txt\n";
    for (qsizetype at = 0; at < data.size(); at += 45) {
        const QByteArray chunk = data.mid(at, 45);
        QByteArray line(1, static_cast<char>(32 + chunk.size()));
        for (qsizetype i = 0; i < chunk.size(); i += 3) {
            const auto b0 = static_cast<unsigned char>(chunk.at(i));
            const auto b1 = i + 1 < chunk.size() ? static_cast<unsigned char>(chunk.at(i + 1)) : 0;
            const auto b2 = i + 2 < chunk.size() ? static_cast<unsigned char>(chunk.at(i + 2)) : 0;
            for (const int v : {b0 >> 2, ((b0 & 3) << 4) | (b1 >> 4), ((b1 & 15) << 2) | (b2 >> 6), b2 & 63})
                line += static_cast<char>(v == 0 ? '`' : 32 + v);
        }
        text += line + "\n";
    }
    text += "`\nend\n";
    EXPECT_EQ(DecodeUUE(text), data);
}

TEST(MimeDecode, HeaderWords)
{
    struct Case {
        const char* in;
        QString out;
    } cases[] = {
        {"=?iso-8859-1?Q?Caf=E9?=", QStringLiteral("Café")},
        {"=?ISO-8859-1?B?SGk=?=", QStringLiteral("Hi")},
        {"=?iso-8859-1?q?x?=", QStringLiteral("x")},               // lower-case encoding letter
        {"=?utf-8?b?4KS14KWH4KSk4KSo?=", QStringLiteral("वेतन")},
        {"=?UTF-8?Q?a_b?=", QStringLiteral("a b")},                 // "_" is a blank in Q
        {"=?iso-8859-1?Q?a?= =?iso-8859-1?Q?b?=", QStringLiteral("ab")}, // adjacent words joined
        {"=?iso-8859-1?Q?a?=\r\n\t=?iso-8859-1?Q?b?=", QStringLiteral("ab")},
        {"=?iso-8859-1?Q?a?= b", QStringLiteral("a b")},
        {"Re: =?iso-8859-1?Q?a?= b", QStringLiteral("Re: a b")},
        {"=?iso-8859-1?B?SGk=?= x", QStringLiteral("Hi x")},
        // A character split between two words of one set.
        {"=?UTF-8?B?4KS1?= =?UTF-8?B?4KWH4KSk4KSo?=", QStringLiteral("वेतन")},
        {"=?UTF-8?Q?=E0=A4?= =?UTF-8?Q?=B5?=", QStringLiteral("व")},
        // Two sets side by side: each decoded from its own.
        {"=?iso-8859-1?Q?Caf=E9?= =?utf-8?B?4KS1?=", QStringLiteral("Caféव")},
        {"=?windows-1252?Q?=80_5?=", QStringLiteral("€ 5")},
        {"=?utf-8*hi?Q?x?=", QStringLiteral("x")},                  // a language after the set
        {"plain text", QStringLiteral("plain text")},
        {"=?unknown-set?Q?x?=", QStringLiteral("=?unknown-set?Q?x?=")}, // left as written
        {"=?utf-8?X?abc?=", QStringLiteral("=?utf-8?X?abc?=")},
        {"=?utf-8?Q?no end", QStringLiteral("=?utf-8?Q?no end")},
        {"=?", QStringLiteral("=?")},
        {"a =?utf-8?Q?with blank?= b", QStringLiteral("a =?utf-8?Q?with blank?= b")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeHeaderWords(c.in), c.out) << c.in;
    // Raw UTF-8 in a header (RFC 6532) reads as UTF-8, other raw bytes as Latin-1.
    EXPECT_EQ(DecodeIso(QStringLiteral("रवि कुमार").toUtf8()), QStringLiteral("रवि कुमार"));
    EXPECT_EQ(DecodeIso(QByteArray("Caf\xe9")), QStringLiteral("Café"));
}

TEST(MimeDecode, DecodedContentGoesIntoAFileWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    const QString out = dir.filePath(QStringLiteral("out.bin"));

    // A longer earlier file leaves nothing of itself behind.
    ASSERT_TRUE(SaveStr2File("a much longer earlier content", out));
    ASSERT_TRUE(DecodeToFile("SGVsbG8=", out));
    EXPECT_EQ(read(out), QByteArray("Hello"));
    EXPECT_EQ(QFile::permissions(out) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // Bytes as they are, NUL and 255 included.
    const QByteArray raw("a\0b\xff", 4);
    ASSERT_TRUE(SaveStr2File(raw, out));
    EXPECT_EQ(read(out), raw);

    // A file of base64 lines.
    const QString in = dir.filePath(QStringLiteral("in.b64"));
    ASSERT_TRUE(SaveStr2File("SGVs\r\nbG8=\r\n", in));
    ASSERT_TRUE(DecodeFile(in, out));
    EXPECT_EQ(read(out), QByteArray("Hello"));

    // An input that cannot be read, an output that cannot be written: told, nothing written.
    QString error;
    EXPECT_FALSE(DecodeFile(dir.filePath(QStringLiteral("missing.b64")), out, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(read(out), QByteArray("Hello"));
    error.clear();
    EXPECT_FALSE(DecodeToFile("SGk=", dir.filePath(QStringLiteral("no/such/folder/x.bin")), &error));
    EXPECT_FALSE(error.isEmpty());
}
