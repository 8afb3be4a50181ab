// Text conversion between the files' bytes and QString: UTF-8, with Windows-1251 for files made on Windows.
#pragma once

#include <QByteArray>
#include <QString>

class TextCodec
{
public:
    /// How a text file's bytes hold its text, as far as the bytes tell.
    enum class FileEncoding {
        Utf8,        ///< UTF-8 without a byte-order mark (pure ASCII included)
        Utf8Bom,     ///< UTF-8 after the mark EF BB BF
        Utf16LE,     ///< UTF-16 little-endian after the mark FF FE
        Utf16BE,     ///< UTF-16 big-endian after the mark FE FF
        Windows1251, ///< anything that is not valid UTF-8 and has no mark
    };

    /// The encoding of a file's bytes: the byte-order mark when there is one, else UTF-8 when the bytes are
    /// valid UTF-8, else Windows-1251.
    static FileEncoding detectFile(const QByteArray &bytes);
    /// Whether the encoding is one of the two UTF-16 byte orders.
    static bool isUtf16(FileEncoding encoding);
    /// The bytes of a text file in the encoding, with its byte-order mark when it has one. A character that
    /// Windows-1251 cannot hold becomes '?'.
    static QByteArray encodeFile(const QString &text, FileEncoding encoding);

    /// Whether the bytes are well-formed UTF-8 (pure ASCII is).
    static bool isValidUtf8(const QByteArray &bytes);
    /// Windows-1251 bytes to text; a byte the code page leaves undefined becomes U+FFFD.
    static QString fromWindows1251(const QByteArray &bytes);
    /// Bytes of a Windows code page (1250..1258, 874, 932, 936, 949, 950, 437, 850, 10000 for Mac Roman,
    /// 65001 for UTF-8) to text; a byte the code page leaves undefined becomes U+FFFD, and a code page this
    /// system cannot convert is read as Windows-1252.
    static QString fromCodePage(int codePage, const QByteArray &bytes);
    /// Text to Windows-1251 bytes; a character the code page cannot hold becomes '?'.
    static QByteArray toWindows1251(const QString &text);
    /// The text of a file: UTF-16 (either byte order) or UTF-8 after their byte-order marks (the mark dropped),
    /// UTF-8 when the bytes are valid UTF-8, otherwise Windows-1251, so files written by the Windows version
    /// keep their Cyrillic. The encoding found goes to `encoding` when given, so the file can be written back in it.
    static QString decodeFile(const QByteArray &bytes, FileEncoding *encoding = nullptr);
    /// Bytes in the named encoding ("windows-1252", "UTF-8", "ISO-8859-1", ...; letter case ignored) to text; a
    /// byte the encoding leaves undefined becomes U+FFFD. Empty text and `known` false when the name is not one
    /// this system can convert.
    static QString decode(const QByteArray &bytes, const QByteArray &encodingName, bool *known = nullptr);
};
