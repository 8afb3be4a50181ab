// The settings-file engine: reading rules, write-through, key placement, escaping, atomic replace, dates.
#include "files/IniFile.h"
#include "platform/Failure.h"
#include "platform/TextCodec.h"

#include "FakeServices.h"
#include "TempAppDir.h"

#include <QLocale>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

const QString kForm = QStringLiteral("Form");

// Returns the inode number of the file at path, or 0 when stat fails, so a missing file reads as
// 0; the tests compare inodes to tell a file left untouched from one replaced by a newly created
// file.
ino_t inode(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

/// The text as an editor saves it in UTF-16 with its byte-order mark, by hand: each unit low byte first
/// (little-endian) or high byte first.
QByteArray utf16File(const QString &text, bool littleEndian)
{
    // The byte-order mark comes first: FF FE for little-endian, FE FF for big-endian.
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    // Each QChar is one UTF-16 unit split into two bytes; for example U+0410 gives 10 04 when
    // little-endian and 04 10 when big-endian.
    for (const QChar c : text) {
        const char low = static_cast<char>(c.unicode() & 0xFF);
        const char high = static_cast<char>(c.unicode() >> 8);
        out += littleEndian ? low : high;
        out += littleEndian ? high : low;
    }
    return out;
}

} // namespace

// Each slot with a matching _data slot is run once per row that the _data slot adds, with the
// columns fetched by name through QFETCH.
class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void longValueIsCut();

    void newFileListsKeysInWriteOrder();
    void writeThroughIsSeenByAnotherObject();
    void writeKeepsEveryOtherLine();
    void newKeyGoesToTheEndOfItsSection();
    void unchangedWriteLeavesTheFileAlone();
    void batchReplacesTheFileOnce();
    void windows1251FileIsReadAndRewrittenAsUtf8();
    void writtenBackInTheEncodingItWasRead_data();
    void writtenBackInTheEncodingItWasRead();

    void ordinaryValuesAreWrittenAsTheyAre_data();
    void ordinaryValuesAreWrittenAsTheyAre();
    void lineBreakValueReadsBackAsOneValue_data();
    void lineBreakValueReadsBackAsOneValue();

    void refusedWriteRaisesFailure();
    void failedWriteLeavesOldFileWhole();

    void parseDate_data();
    void parseDate();
    void dateRoundTrip_data();
    void dateRoundTrip();
};

// Each row gives the raw bytes of the file, the key to look up in [Form] and the expected text,
// where "<default>" means the key was not found and the default came back.
void TestIniFile::readString_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString def = QStringLiteral("<default>");
    // Empty content makes readString skip writing the file, so this row reads from a file that
    // does not exist.
    QTest::newRow("no file") << QByteArray() << "DirBackup" << def;
    QTest::newRow("plain") << QByteArray("[Form]\nDirBackup=/home/u/backup\n") << "DirBackup"
                           << "/home/u/backup";
    QTest::newRow("key case") << QByteArray("[Form]\ndirbackup=x\n") << "DirBackup"
                              << "x";
    QTest::newRow("section case") << QByteArray("[FORM]\nDirBackup=x\n") << "DirBackup"
                                  << "x";
    QTest::newRow("blanks trimmed") << QByteArray("[Form]\n  DirBackup =   a b  \t\n") << "DirBackup"
                                    << "a b";
    QTest::newRow("empty is empty") << QByteArray("[Form]\nDirBackup=\n") << "DirBackup"
                                    << "";
    // A key counts only inside its own section, so the same key under [Other] or above the first
    // section header is not found.
    QTest::newRow("other section") << QByteArray("[Other]\nDirBackup=x\n[Form]\nLeft=1\n") << "DirBackup" << def;
    QTest::newRow("before any section") << QByteArray("DirBackup=x\n[Form]\n") << "DirBackup" << def;
    // A line starting with ';' is a comment, not a key.
    QTest::newRow("comment") << QByteArray("[Form]\n;DirBackup=x\n") << "DirBackup" << def;
    QTest::newRow("key twice: the first") << QByteArray("[Form]\nDirBackup=a\nDIRBACKUP=b\n") << "DirBackup"
                                          << "a";
    // A section that appears twice is looked up only in its first occurrence: DirBackup sits under
    // the second [form] and is not found.
    QTest::newRow("section twice: the first")
        << QByteArray("[Form]\nLeft=1\n[Other]\n[form]\nDirBackup=x\n") << "DirBackup" << def;
    QTest::newRow("crlf") << QByteArray("[Form]\r\nDirBackup=x\r\nLeft=1\r\n") << "DirBackup"
                          << "x";
    QTest::newRow("no final newline") << QByteArray("[Form]\nDirBackup=x") << "DirBackup"
                                      << "x";
    QTest::newRow("equals in value") << QByteArray("[Form]\nDirBackup=a=b\n") << "DirBackup"
                                     << "a=b";
    QTest::newRow("utf-8") << QByteArray("[Form]\nDirBackup=/home/u/Архив\n") << "DirBackup"
                           << "/home/u/Архив";
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF[Form]\nDirBackup=x\n") << "DirBackup"
                               << "x";
    // These bytes are not valid UTF-8, and the row expects them to be read as Windows-1251.
    QTest::newRow("windows-1251") << QByteArray("[Form]\nDirBackup=C:\\\xC0\xF0\xF5\xE8\xE2\n") << "DirBackup"
                                  << "C:\\Архив";
    QTest::newRow("utf-16 little-endian")
        << utf16File(QStringLiteral("[Form]\r\nLeft=1\r\nDirBackup=C:\\Архив\r\n"), true) << "DirBackup"
        << "C:\\Архив";
    QTest::newRow("utf-16 big-endian") << utf16File(QStringLiteral("[Form]\nDirBackup=Архив\n"), false) << "DirBackup"
                                       << "Архив";
    QTest::newRow("utf-16 first key right after the mark")
        << utf16File(QStringLiteral("[Form]\nLeft=7"), true) << "Left"
        << "7";
    // A trailing odd byte that cannot form a whole UTF-16 unit must not spoil the keys before it.
    QTest::newRow("utf-16 cut short by a byte")
        << QByteArray(utf16File(QStringLiteral("[Form]\nLeft=7\n"), true) + "x") << "Left"
        << "7";
    // Quotes around a plain value are dropped, while quotes around text holding a backslash are
    // kept as part of the value in the next row.
    QTest::newRow("hand-quoted") << QByteArray("[Form]\nDirBackup=\"x y\"\n") << "DirBackup"
                                 << "x y";
    QTest::newRow("quotes not ours") << QByteArray("[Form]\nDirBackup=\"C:\\dir\"\n") << "DirBackup"
                                     << "\"C:\\dir\"";
}

void TestIniFile::readString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    TempAppDir dir;
    // Empty content writes no file at all, which is what the "no file" row relies on.
    if (!content.isEmpty())
        QVERIFY(dir.write(QStringLiteral("veltrane.ini"), content));
    const IniFile file(dir.path(QStringLiteral("veltrane.ini")));
    QCOMPARE(file.readString(kForm, key, QStringLiteral("<default>")), expected);
    // A batch read from one reading of the file gives each key what a read of its own gives, in order.
    const QList<QPair<QString, QString>> batch = {{QStringLiteral("Missing"), QStringLiteral("m")},
                                                  {key, QStringLiteral("<default>")},
                                                  {key.toUpper(), QStringLiteral("<default>")}};
    // "Missing" falls back to its own default "m", and the key in upper case must match just as
    // the original spelling does, so keys are matched regardless of case in a batch too.
    QCOMPARE(file.readStrings(kForm, batch), QStringList({QStringLiteral("m"), expected, expected}));
}

// The value goes under the key EcomomMesaage with a default of 15. Decimal text with surrounding
// blanks and hex with 0x or 0X are accepted; anything else yields the default.
void TestIniFile::readInteger_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");

    // The default is 15 throughout.
    QTest::newRow("decimal") << QByteArray("30") << 30;
    QTest::newRow("minus") << QByteArray("-1") << -1;
    QTest::newRow("blanks") << QByteArray("  60 ") << 60;
    QTest::newRow("hex") << QByteArray("0x1F") << 31;
    QTest::newRow("hex upper X") << QByteArray("0X10") << 16;
    // Eight hex digits are taken as a 32-bit two's-complement pattern: 0xFFFFFFFF is 4294967295,
    // which reads as -1.
    QTest::newRow("hex all bits") << QByteArray("0xFFFFFFFF") << -1;
    QTest::newRow("bare 0x") << QByteArray("0x") << 15;
    // Nine hex digits do not fit in 32 bits, so the default comes back rather than a truncated
    // value.
    QTest::newRow("hex too long") << QByteArray("0x1FFFFFFFF") << 15;
    QTest::newRow("hex garbage") << QByteArray("0xZZ") << 15;
    QTest::newRow("hex twice") << QByteArray("0x0x5") << 15;
    QTest::newRow("word") << QByteArray("yes") << 15;
    QTest::newRow("trailing letters") << QByteArray("12abc") << 15;
    QTest::newRow("group separator") << QByteArray("1,000") << 15;
    // 99999999999 is far above 2147483647, so the default comes back instead of a wrapped number.
    QTest::newRow("beyond 32 bits") << QByteArray("99999999999") << 15;
    QTest::newRow("empty") << QByteArray("") << 15;
}

void TestIniFile::readInteger()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    TempAppDir dir;
    // The key is written exactly as spelled here, and the read at 181 uses the same spelling.
    QVERIFY(dir.write(QStringLiteral("veltrane.ini"), "[Form]\nEcomomMesaage=" + value + "\n"));
    const IniFile file(dir.path(QStringLiteral("veltrane.ini")));
    QCOMPARE(file.readInteger(kForm, QStringLiteral("EcomomMesaage"), 15), expected);
}

void TestIniFile::readBool_data()
{
    // The rows expect the integer rules of readInteger_data: any integer other than zero is on,
    // zero (even written as 0x0) is off, and text that is not an integer keeps the default.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");

    // An empty line leaves [Form] with no N5 key, so the default is returned.
    QTest::newRow("missing, default on") << QByteArray() << true << true;
    QTest::newRow("missing, default off") << QByteArray() << false << false;
    QTest::newRow("1") << QByteArray("N5=1") << false << true;
    QTest::newRow("0") << QByteArray("N5=0") << true << false;
    QTest::newRow("2 is on") << QByteArray("N5=2") << false << true;
    QTest::newRow("-1 is on") << QByteArray("N5=-1") << false << true;
    QTest::newRow("0x0 is off") << QByteArray("N5=0x0") << true << false;
    QTest::newRow("yes keeps default on") << QByteArray("N5=yes") << true << true;
    QTest::newRow("yes keeps default off") << QByteArray("N5=yes") << false << false;
    QTest::newRow("empty keeps default") << QByteArray("N5=") << true << true;
}

void TestIniFile::readBool()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);
    TempAppDir dir;
    // The file is always "[Form]", then the row's line, then a newline.
    QVERIFY(dir.write(QStringLiteral("veltrane.ini"), "[Form]\n" + line + "\n"));
    const IniFile file(dir.path(QStringLiteral("veltrane.ini")));
    QCOMPARE(file.readBool(kForm, QStringLiteral("N5"), defaultValue), expected);
}

void TestIniFile::longValueIsCut()
{
    TempAppDir dir;
    IniFile file(dir.path(QStringLiteral("veltrane.ini")));
    const QString value = QString(3000, QLatin1Char('a'));
    file.writeString(kForm, QStringLiteral("DirBackup"), value);
    // The value written is 3000 characters long; the read returns only its first 2047.
    QCOMPARE(file.readString(kForm, QStringLiteral("DirBackup"), {}), value.left(2047));
}

// A write to a file that does not exist creates it: the section header, then each key in the order
// written, with LF line endings. A bool is stored as 1 and an empty string as "DirBackup=".
void TestIniFile::newFileListsKeysInWriteOrder()
{
    TempAppDir dir;
    IniFile file(dir.path(QStringLiteral("veltrane.ini")));
    file.writeInteger(kForm, QStringLiteral("Left"), 10);
    file.writeInteger(kForm, QStringLiteral("Top"), -20);
    file.writeBool(kForm, QStringLiteral("N5"), true);
    file.writeString(kForm, QStringLiteral("DirBackup"), QString());
    QCOMPARE(dir.read(QStringLiteral("veltrane.ini")), QByteArray("[Form]\nLeft=10\nTop=-20\nN5=1\nDirBackup=\n"));
}

// Two objects on one path: the reader sees each write without being reopened. Writing "left"
// updates the existing Left line instead of adding a key, so keys() still lists one key, spelled
// as first written.
void TestIniFile::writeThroughIsSeenByAnotherObject()
{
    TempAppDir dir;
    IniFile writer(dir.path(QStringLiteral("veltrane.ini")));
    const IniFile reader(dir.path(QStringLiteral("veltrane.ini")));
    writer.writeInteger(kForm, QStringLiteral("Left"), 1);
    QCOMPARE(reader.readInteger(kForm, QStringLiteral("Left"), 200), 1);
    writer.writeInteger(kForm, QStringLiteral("left"), 2); // same key, other case
    QCOMPARE(reader.readInteger(kForm, QStringLiteral("LEFT"), 200), 2);
    QCOMPARE(reader.keys(kForm), QStringList{QStringLiteral("Left")});
}

// The hand-written comment, the spaces around '=', the trailing blanks after "keep me", the blank
// line, the other section and the CRLF endings must all survive byte for byte; only the changed
// line is rewritten.
void TestIniFile::writeKeepsEveryOtherLine()
{
    TempAppDir dir;
    const QByteArray before = "; written by hand\r\n"
                              "[Form]\r\n"
                              "LEFT = 5\r\n"
                              "Custom=keep me  \r\n"
                              "\r\n"
                              "[Services]\r\n"
                              "SiteUrl=http://127.0.0.1:9000\r\n"
                              "SmtpPort=2526\r\n";
    QVERIFY(dir.write(QStringLiteral("veltrane.ini"), before));
    IniFile file(dir.path(QStringLiteral("veltrane.ini")));
    file.writeInteger(kForm, QStringLiteral("Left"), 300);
    QByteArray expected = before;
    expected.replace("LEFT = 5", "LEFT=300"); // the key keeps its spelling; the line ending stays CRLF
    QCOMPARE(dir.read(QStringLiteral("veltrane.ini")), expected);
}

// A new key is placed after the last key of its section, ahead of the blank line that separates it
// from [Services]. A section that does not exist is appended at the end of the file, after a blank
// line.
void TestIniFile::newKeyGoesToTheEndOfItsSection()
{
    TempAppDir dir;
    QVERIFY(dir.write(QStringLiteral("veltrane.ini"), "[Form]\nLeft=1\n\n[Services]\nMailTo=a@localhost\n"));
    IniFile file(dir.path(QStringLiteral("veltrane.ini")));
    file.writeInteger(kForm, QStringLiteral("Top"), 2);
    file.writeString(QStringLiteral("Form1"), QStringLiteral("mN1"), QStringLiteral("Quit"));
    QCOMPARE(dir.read(QStringLiteral("veltrane.ini")),
             QByteArray("[Form]\nLeft=1\nTop=2\n\n[Services]\nMailTo=a@localhost\n\n[Form1]\nmN1=Quit\n"));
}

// A write that leaves the value as it was must not touch the file, so its inode stays the same. A
// write that changes the value gives a new inode, so the file is replaced rather than edited in
// place.
void TestIniFile::unchangedWriteLeavesTheFileAlone()
{
    TempAppDir dir;
    const QString path = dir.path(QStringLiteral("veltrane.ini"));
    IniFile file(path);
    file.writeInteger(kForm, QStringLiteral("Left"), 1);
    const ino_t first = inode(path);
    file.writeInteger(kForm, QStringLiteral("Left"), 1);
    QCOMPARE(inode(path), first);
    file.writeInteger(kForm, QStringLiteral("Left"), 2);
    QVERIFY(inode(path) != first); // a real change replaces the file
}

// In one writeStrings call, MN2 updates the existing mN2 line and keeps its spelling and position.
// mN1 and mN15 are appended in the given order at the end of [Form1], ahead of [AboutBox].
void TestIniFile::batchReplacesTheFileOnce()
{
    TempAppDir dir;
    const QString path = dir.path(QStringLiteral("RUS.ini"));
    QVERIFY(dir.write(QStringLiteral("RUS.ini"), "[Form1]\nmN2=Minimize\n[AboutBox]\nCaption=About\n"));
    IniFile file(path);
    const QList<QPair<QString, QString>> values = {{QStringLiteral("mN1"), QStringLiteral("Quit")},
                                                   {QStringLiteral("MN2"), QStringLiteral("Hide")},
                                                   {QStringLiteral("mN15"), QStringLiteral("About")}};
    file.writeStrings(QStringLiteral("Form1"), values);
    QCOMPARE(dir.read(QStringLiteral("RUS.ini")),
             QByteArray("[Form1]\nmN2=Hide\nmN1=Quit\nmN15=About\n[AboutBox]\nCaption=About\n"));
    // A second identical batch changes nothing, so the inode must stay the same.
    const ino_t once = inode(path);
    file.writeStrings(QStringLiteral("Form1"), values);
    QCOMPARE(inode(path), once);

    // This path puts the file inside the existing file RUS.ini, which cannot serve as a folder, so
    // the batch write must raise Failure.
    IniFile refused(dir.path(QStringLiteral("RUS.ini/RUS.ini")));
    QVERIFY_THROWS_EXCEPTION(Failure, refused.writeStrings(QStringLiteral("Form1"), values));
}

// A Windows-1251 file is read correctly. After a write, the whole file, old lines included, comes
// back as UTF-8 with no byte-order mark.
void TestIniFile::windows1251FileIsReadAndRewrittenAsUtf8()
{
    TempAppDir dir;
    QVERIFY(dir.write(QStringLiteral("RUS.ini"), TextCodec::toWindows1251(QStringLiteral("[Form1]\nmN1=Выход\n"))));
    IniFile file(dir.path(QStringLiteral("RUS.ini")));
    QCOMPARE(file.readString(QStringLiteral("Form1"), QStringLiteral("mN1"), {}), QStringLiteral("Выход"));
    file.writeString(QStringLiteral("Form1"), QStringLiteral("mN2"), QStringLiteral("Свернуть"));
    QCOMPARE(dir.read(QStringLiteral("RUS.ini")), QStringLiteral("[Form1]\nmN1=Выход\nmN2=Свернуть\n").toUtf8());
}

// Unlike Windows-1251, UTF-16 in either byte order and UTF-8 with or without its mark are written
// back in the same encoding, with the same mark and CRLF endings. The new key goes before [Other].
void TestIniFile::writtenBackInTheEncodingItWasRead_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QString original = QStringLiteral("[Form]\r\nDirBackup=Архив\r\n[Other]\r\nx=1\r\n");
    const QString written = QStringLiteral("[Form]\r\nDirBackup=Архив\r\nLeft=-5\r\n[Other]\r\nx=1\r\n");
    QTest::newRow("utf-16 little-endian") << utf16File(original, true) << utf16File(written, true);
    QTest::newRow("utf-16 big-endian") << utf16File(original, false) << utf16File(written, false);
    QTest::newRow("utf-8 with its mark") << QByteArray("\xEF\xBB\xBF" + original.toUtf8())
                                         << QByteArray("\xEF\xBB\xBF" + written.toUtf8());
    QTest::newRow("utf-8") << original.toUtf8() << written.toUtf8();
}

void TestIniFile::writtenBackInTheEncodingItWasRead()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    TempAppDir dir;
    QVERIFY(dir.write(QStringLiteral("veltrane.ini"), before));
    IniFile file(dir.path(QStringLiteral("veltrane.ini")));
    // The key goes into the file's own [Form], not a second one after text misread as something else.
    file.writeInteger(kForm, QStringLiteral("Left"), -5);
    QCOMPARE(dir.read(QStringLiteral("veltrane.ini")), after);
    // The existing Cyrillic value still reads correctly after the rewrite, so the object's view of
    // the file matches what it wrote.
    QCOMPARE(file.readString(kForm, QStringLiteral("DirBackup"), {}), QStringLiteral("Архив"));
    // Written again with the same values, the file is left alone.
    file.writeInteger(kForm, QStringLiteral("Left"), -5);
    QCOMPARE(dir.read(QStringLiteral("veltrane.ini")), after);
}

// Values without line breaks are stored verbatim, with no quoting or escaping, even when they
// begin with a quote or hold '=' and brackets, and they read back unchanged.
void TestIniFile::ordinaryValuesAreWrittenAsTheyAre_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("path") << QStringLiteral("C:\\new folder\\x");
    QTest::newRow("inner quotes") << QStringLiteral("say \"hi\" now");
    QTest::newRow("leading quote") << QStringLiteral("\"half");
    QTest::newRow("cyrillic") << QStringLiteral("Доброе утро!");
    QTest::newRow("equals and brackets") << QStringLiteral("[a]=b");
    QTest::newRow("empty") << QString();
}

void TestIniFile::ordinaryValuesAreWrittenAsTheyAre()
{
    QFETCH(QString, value);
    TempAppDir dir;
    IniFile file(dir.path(QStringLiteral("x.ini")));
    file.writeString(kForm, QStringLiteral("k"), value);
    // The file must hold exactly the value's UTF-8 bytes after "k=", with nothing added around it.
    QCOMPARE(dir.read(QStringLiteral("x.ini")), (QStringLiteral("[Form]\nk=") + value + QStringLiteral("\n")).toUtf8());
    QCOMPARE(file.readString(kForm, QStringLiteral("k"), QStringLiteral("<default>")), value);
}

// Values holding line breaks must be stored so they stay on one line. The rows also hold quotes
// and backslashes that could be mistaken for that encoding.
void TestIniFile::lineBreakValueReadsBackAsOneValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("key injection") << QStringLiteral("/tmp/a\nLeft=-5000\n[Services]\nSiteUrl=http://evil");
    QTest::newRow("crlf and backslashes") << QStringLiteral("a\\n\r\nb\\");
    QTest::newRow("quotes and breaks") << QStringLiteral("\"x\"\n\"y\"");
    QTest::newRow("looks quoted") << QStringLiteral("\"quoted\"");
    QTest::newRow("looks escaped") << QStringLiteral("\"a\\nb\"");
    QTest::newRow("lone break") << QStringLiteral("\n");
}

void TestIniFile::lineBreakValueReadsBackAsOneValue()
{
    QFETCH(QString, value);
    TempAppDir dir;
    IniFile file(dir.path(QStringLiteral("x.ini")));
    file.writeString(kForm, QStringLiteral("DirBackup"), value);
    file.writeInteger(kForm, QStringLiteral("Top"), 7);
    // The value must read back exactly, with its breaks, quotes and backslashes as written.
    QCOMPARE(file.readString(kForm, QStringLiteral("DirBackup"), {}), value);
    // Only the two keys written exist: the Left and [Services] lines inside the value must not
    // become real keys or sections.
    QCOMPARE(file.keys(kForm), (QStringList{QStringLiteral("DirBackup"), QStringLiteral("Top")}));
    QCOMPARE(file.keys(QStringLiteral("Services")), QStringList());
    QCOMPARE(file.readInteger(kForm, QStringLiteral("Left"), 200), 200);
    // Three newlines mean three lines: the [Form] header, the DirBackup line and the Top line, so
    // the whole value sits on one line.
    QCOMPARE(dir.read(QStringLiteral("x.ini")).count('\n'), 3);
}

void TestIniFile::refusedWriteRaisesFailure()
{
    TempAppDir dir;
    QVERIFY(dir.write(QStringLiteral("plainfile"), "x"));
    // A folder that is really a file cannot take the settings, even for root.
    const QString path = dir.path(QStringLiteral("plainfile/veltrane.ini"));
    IniFile file(path);
    try {
        file.writeInteger(kForm, QStringLiteral("Left"), 1);
        // Reached only when the write returned without throwing.
        QFAIL("no failure raised");
    } catch (const Failure &f) {
        // The failure text names the full path of the file that could not be written.
        QCOMPARE(f.text(), QStringLiteral("Unable to write to ") + path);
    }
}

void TestIniFile::failedWriteLeavesOldFileWhole()
{
    TempAppDir dir;
    const QString path = dir.path(QStringLiteral("veltrane.ini"));
    QByteArray before = "[Form]\n";
    // Each line is 32 bytes for Key0 to Key9 and 33 bytes for Key10 to Key49, so the file is 7 +
    // 320 + 1320 = 1647 bytes, far above the 100-byte limit set below.
    for (int i = 0; i < 50; ++i)
        before += "Key" + QByteArray::number(i) + "=some value that takes room\n";
    QVERIFY(dir.write(QStringLiteral("veltrane.ini"), before));

    // Let no file grow past 100 bytes: the new content cannot be written in full, as on a full disk.
    rlimit saved = {};
    // The current limits are saved so they can be restored at 430.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default a process that writes past RLIMIT_FSIZE is killed by SIGXFSZ; with the signal
    // ignored, the write fails with an error that the code under test has to handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool raised = false;
    try {
        // The IniFile is created and used entirely while the limit is in force, so every write it
        // makes meets the limit.
        IniFile(path).writeString(kForm, QStringLiteral("Key0"), QStringLiteral("changed"));
    } catch (const Failure &f) {
        raised = f.text() == QStringLiteral("Unable to write to ") + path;
    }
    // The limits and the handler are restored before any check, because a failed QVERIFY or
    // QCOMPARE returns from the function and would leave the 100-byte limit in place for the other
    // tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(raised);
    QCOMPARE(dir.read(QStringLiteral("veltrane.ini")), before);
    // Only veltrane.ini remains in the folder, hidden files included, so a failed write leaves no
    // other file behind.
    QCOMPARE(QDir(dir.appDir()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("veltrane.ini")});
}

// Each row gives the text, a date format and a time format, and the expected date, where an
// invalid QDate means the text was rejected. An optional time may follow the date.
void TestIniFile::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<QString>("timeFormat");
    QTest::addColumn<QDate>("expected");

    const QString ru = QStringLiteral("dd.MM.yyyy");
    const QString ruTime = QStringLiteral("H:mm:ss");
    const QString us = QStringLiteral("M/d/yy");
    const QString usTime = QStringLiteral("h:mm:ss AP");
    QTest::newRow("ru") << "15.03.2013" << ru << ruTime << QDate(2013, 3, 15);
    // Single-digit day and month are accepted even though the format is dd.MM.
    QTest::newRow("ru single digits") << "5.3.2013" << ru << ruTime << QDate(2013, 3, 5);
    QTest::newRow("ru with time") << "15.03.2013 14:30:05" << ru << ruTime << QDate(2013, 3, 15);
    QTest::newRow("ru with short time") << "15.03.2013 9:05" << ru << ruTime << QDate(2013, 3, 15);
    // A time that cannot be parsed makes the whole value invalid, rather than just being dropped.
    QTest::newRow("ru, bad time") << "15.03.2013 25:99" << ru << ruTime << QDate();
    QTest::newRow("ru, us text") << "3/15/26" << ru << ruTime << QDate();
    QTest::newRow("ru, iso text") << "2013-03-15" << ru << ruTime << QDate();
    // 31 February does not exist, so the text is rejected even though it matches the format.
    QTest::newRow("ru, impossible day") << "31.02.2013" << ru << ruTime << QDate();
    // With 2026 as the reference year passed at 473, two-digit years map as follows: 26 gives
    // 2026, 12 gives 2012 and 80 gives 1980.
    QTest::newRow("us this century") << "3/15/26" << us << usTime << QDate(2026, 3, 15);
    QTest::newRow("us greeting default") << "1/1/12" << us << usTime << QDate(2012, 1, 1);
    QTest::newRow("us far ahead is last century") << "1/1/80" << us << usTime << QDate(1980, 1, 1);
    QTest::newRow("us four-digit year") << "3/15/2026" << us << usTime << QDate(2026, 3, 15);
    QTest::newRow("us with time") << "3/15/26 2:30:00 PM" << us << usTime << QDate(2026, 3, 15);
    QTest::newRow("us, ru text") << "15.03.2013" << us << usTime << QDate();
    QTest::newRow("empty") << "" << ru << ruTime << QDate();
    QTest::newRow("words") << "yesterday" << ru << ruTime << QDate();
}

void TestIniFile::parseDate()
{
    QFETCH(QString, text);
    QFETCH(QString, dateFormat);
    QFETCH(QString, timeFormat);
    QFETCH(QDate, expected);
    // The last argument, 2026, is the reference year the two-digit-year rows are built around.
    QCOMPARE(IniFile::parseDate(text, dateFormat, timeFormat, 2026), expected);
}

void TestIniFile::dateRoundTrip_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("date");
    // Four locales times four dates give sixteen rows, each named like "ru_RU 2026-03-15".
    for (const char *name : {"ru_RU", "en_US", "de_DE", "en_GB"}) {
        for (const QDate &d : {QDate(2026, 3, 15), QDate(2012, 1, 1), QDate(2000, 12, 31), QDate(2049, 7, 4)})
            QTest::addRow("%s %s", name, qPrintable(d.toString(Qt::ISODate))) << QString::fromLatin1(name) << d;
    }
}

void TestIniFile::dateRoundTrip()
{
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    FakeClock clock;
    const QLocale l(locale);
    // The clock is given the locale's short date format and its long time format, with the
    // time-zone letter 't' removed and the result trimmed.
    clock.setFormats(l.dateFormat(QLocale::ShortFormat),
                     l.timeFormat(QLocale::LongFormat).remove(QLatin1Char('t')).trimmed());
    TempAppDir dir;
    // The IniFile takes its date and time formats from the fake clock rather than from the system.
    IniFile file(dir.path(QStringLiteral("veltrane.ini")), &clock);
    file.writeDate(kForm, QStringLiteral("dayTudey"), date);
    // writeDate stores the date as text in the clock's short date format.
    QCOMPARE(file.readString(kForm, QStringLiteral("dayTudey"), {}), date.toString(clock.shortDateFormat()));
    // The default 1999-09-09 is returned only when the stored text fails to parse, so a match
    // proves the date comes back from its own text.
    QCOMPARE(file.readDate(kForm, QStringLiteral("dayTudey"), QDate(1999, 9, 9)), date);
}

// Creates a main() that runs every test slot without a GUI application object.
QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"
