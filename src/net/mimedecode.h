#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Decoders of the transfer encodings and header words of MIME (RFC 2045 to 2047). Each takes
// whatever a server sends: malformed input decodes as far as it goes and never fails.
namespace zorv::net {

// Base64: characters outside the alphabet (line breaks, blanks, anything else) are skipped;
// the first "=" ends the data; a last group of one character carries no byte and is dropped.
QByteArray decodeBase64(QByteArrayView encoded);

// Quoted-printable: "=XX" in either letter case is the byte XX; "=" at the end of a line (after
// any trailing blanks) joins it to the next; blanks at the end of a line are the transport's
// and go; an "=" that starts no valid escape stays as it is. Line ends come out as CRLF.
QByteArray decodeQuotedPrintable(QByteArrayView encoded);

// Uuencode: the lines between "begin <mode> <name>" (when there is one) and "end"; each line
// carries the byte count of its first character. Decoding stops at the first line too short
// for its own count. The name of the "begin" line goes to *fileName when given.
QByteArray decodeUuencode(QByteArrayView encoded, QString* fileName = nullptr);

// Text in a named character set: UTF-8, US-ASCII, ISO-8859-1 (Latin-1) and Windows-1252 by
// name in any letter case, other sets through Qt's converters; false when the set is unknown.
bool decodeCharset(QByteArrayView bytes, QByteArrayView charset, QString* out);

// Raw header text as received: UTF-8 when it is valid UTF-8, else Latin-1.
QString decodeRawHeader(QByteArrayView bytes);

// A header value with RFC 2047 encoded words "=?charset?B|Q?text?=": B and Q in either letter
// case, "_" a blank in Q, the white space between two adjacent encoded words dropped, adjacent
// words of one character set joined before they are decoded (a character split between two
// words survives), then decoded from their set (UTF-8 among others). A word that cannot be
// decoded (unknown set, bad form) stays as written.
QString decodeHeaderWords(QByteArrayView value);

// Decoded content written to a file. The file is written whole or not at all and replaces what
// the file held before (no bytes of a longer earlier file stay behind); the owner alone may read
// it. False, with the reason in
// *error, when a file cannot be read or written.
// `SaveStr2File`: the bytes as they are.
bool SaveStr2File(QByteArrayView strInput, const QString& strPathName, QString* error = nullptr);
// `DecodeToFile`: base64 text decoded into the file.
bool DecodeToFile(QByteArrayView sInput, const QString& sOutputFile, QString* error = nullptr);
// `DecodeFile`: the base64 characters of one file decoded into another.
bool DecodeFile(const QString& sInputFile, const QString& sOutputFile, QString* error = nullptr);

// The reader's names for the decoders.
inline QByteArray Decode(QByteArrayView sInput) { return decodeBase64(sInput); }
inline QByteArray DecodeQP(QByteArrayView StrToDecode) { return decodeQuotedPrintable(StrToDecode); }
inline QByteArray DecodeUUE(QByteArrayView strUUCodeData) { return decodeUuencode(strUUCodeData); }
inline QString DecodeIso(QByteArrayView strEncoded) { return decodeHeaderWords(strEncoded); }

} // namespace zorv::net
