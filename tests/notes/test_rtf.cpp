// The RTF reader on documents of the kinds word processors write, and round trips through the writer.
#include "DocumentOutline.h"
#include "notes/RtfReader.h"
#include "notes/RtfWriter.h"
#include "platform/Failure.h"

#include <QFile>
#include <QTest>
#include <QTextCursor>

namespace {

QByteArray fixture(const QString &name)
{
    // The directory comes from the NOTES_FIXTURES macro, so a fixture path is fixed when the test
    // is built.
    QFile f(QStringLiteral(NOTES_FIXTURES "/") + name);
    // qFatal aborts the whole run here, so a fixture that is missing stops the tests instead of
    // being compared as empty bytes.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

/// A document with the notes' default font: Comic Sans MS, 16 pixels.
void useNoteFont(QTextDocument &doc)
{
    QFont font(QStringLiteral("Comic Sans MS"));
    // Sixteen pixels is twelve points at 96 per inch, which is why the written file names \fs24,
    // since \fs counts half-points.
    font.setPixelSize(16);
    doc.setDefaultFont(font);
}

// Reads RTF into a new document that has the note's default font, then returns its outline, one
// string per paragraph as the expected values below show. Every document that gets compared is
// given the same default font first, so all outlines start from one baseline.
QStringList readOutline(const QByteArray &rtf)
{
    QTextDocument doc;
    useNoteFont(doc);
    RtfReader::read(rtf, &doc);
    return outline(doc);
}

} // namespace

class TestRtf : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs a fixture file with the outline expected from it, one string per paragraph.
    void readsFixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        // Here the escapes decode by the font's character set (204), while a run in another font
        // keeps its Latin text.
        QTest::newRow("Cyrillic by the font's character set, another font's Latin")
            << "richedit-fcharset204.rtf" << QStringList{"sa=13.3333 lh=%115 Привет, {b|мир}!{f=Calibri| Hello}"};
        QTest::newRow("Cyrillic by the document's code page")
            << "ansicpg1251.rtf" << QStringList{"{f=Arial,pt=10|Заметка}"};
        QTest::newRow("Greek, Turkish and Central European character sets")
            << "greek-turkish-central.rtf" << QStringList{"{f=Arial Greek|Αλφα }{f=Arial Tur|İğş }{f=Arial CE|Łódź}"};
        QTest::newRow("\\u with \\uc1, \\uc2 and \\uc0, a surrogate pair")
            << "unicode-uc.rtf" << QStringList{"{f=Arial|Да ЖБВ 😀!}"};
        // "после" is not part of a list, so the items after it are numbered as a second list. The
        // bracketed numbers are kept as text, not turned into list markers.
        QTest::newRow("bullets; numbers kept as text; a list text bullet")
            << "bullets.rtf"
            << QStringList{"Список:", "*1 первый", "*1 второй", "после", "*2[1.] one", "*2[2.] two", "*3 listed"};
        QTest::newRow("numbered lists, paragraph spacing, line spacing, indents")
            << "wordpad-lists-spacing.rtf"
            << QStringList{"sa=13.3333 lh=%115 {f=Calibri,pt=11|Plan:}",
                           "*1[1.] sa=13.3333 lh=%115 {f=Calibri,pt=11|List 1}",
                           "*1[2.] sa=13.3333 lh=%115 {f=Calibri,pt=11|List 2}",
                           "*2[a)] {f=Calibri,pt=11|first}",
                           "*2[b)] {f=Calibri,pt=11|second}",
                           "=c sb=16 sa=8 lh=20 {f=Calibri,pt=11|centred}",
                           "=j li=37.8 fi=18.9333 lh>=21.3333 {f=Calibri,pt=11|indented}"};
        // An empty entry in the colour table means the automatic colour, so the "auto" run gets no
        // fg= and the later indexes still point at the right colours.
        QTest::newRow("colour table with an empty entry, highlight")
            << "colours.rtf"
            << QStringList{"{f=Arial,fg=#ff0000|red }{f=Arial|auto }{f=Arial,fg=#0000ff|blue}{f=Arial| plain }"
                           "{f=Arial,bg=#ffff00|marked}"};
        // Skipped destinations and \bin data add no text, and a field adds only its result
        // ("link"). A line break appears in the outline as \n and a tab as \t.
        QTest::newRow("nested groups, skipped destinations, binary data, a field's result")
            << "nested-groups.rtf"
            << QStringList{"{f=Helvetica|a}{b,f=Helvetica|b}{b,i,f=Helvetica|c}{b,i,u,f=Helvetica|d}"
                           "{b,f=Helvetica|e}{f=Helvetica|fghlink}",
                           "=c {s,f=Helvetica|centred}{f=Helvetica|\\nnext\\ttabbed~}"};
        // Bytes after the final brace, here a NUL, are not read as text.
        QTest::newRow("a NUL after the closing brace") << "trailing-nul.rtf" << QStringList{"{f=Arial|end}"};
        // Text read before the cut is kept, and the bold that is open at the cut carries into the
        // second paragraph.
        QTest::newRow("a document cut short")
            << "truncated.rtf" << QStringList{"{f=Arial|cut }{b,f=Arial|short}", "{b,f=Arial|half}"};
    }
    void readsFixtures()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        QCOMPARE(readOutline(fixture(file)), expected);
    }

    // Each row is HTML that gets loaded, written as RTF and read back. The same default font is
    // set on every document, so runs in that font compare equal on both sides.
    void roundTrips_data()
    {
        QTest::addColumn<QString>("html");
        // An empty document must also make a valid file that reads back as empty.
        QTest::newRow("empty") << QString();
        QTest::newRow("one empty paragraph after text") << QStringLiteral("<p>строка</p><p></p>");
        QTest::newRow("styles") << QStringLiteral(
            "<p><b>жирный</b> <i>курсив</i> <u>подчёркнутый</u> <s>зачёркнутый</s> "
            "<b><i><u>всё</u></i></b> x<sup>2</sup> H<sub>2</sub>O</p>");
        QTest::newRow("fonts, sizes and colours")
            << QStringLiteral("<p><span style='font-family:Arial; font-size:14pt'>Arial 14</span> "
                              "<span style='color:#c00000'>красный</span> "
                              "<span style='background-color:#ffff00'>жёлтый фон</span> "
                              "<span style='font-size:12pt'>как по умолчанию</span></p>");
        QTest::newRow("characters that need escapes")
            << QStringLiteral("<p style='white-space:pre-wrap'>{скобки} \\ обратная черта, "
                              "табуляция&#9;и&nbsp;неразрывный, é ü ß € ✓ 😀</p>");
        QTest::newRow("paragraphs, alignment, indent, line break")
            << QStringLiteral("<p align=center>центр</p><p align=right>справа</p><p align=justify>по ширине</p>"
                              "<p style='margin-left:30px; text-indent:15px'>отступ</p><p>перевод<br>строки</p>");
        QTest::newRow("bullets between paragraphs") << QStringLiteral(
            "<p>до</p><ul><li>первый</li><li><b>второй</b></li></ul><p>между</p><ul><li>снова</li></ul>");
        QTest::newRow("numbered lists of each kind")
            << QStringLiteral("<ol><li>один</li><li>два</li></ol><p>между</p><ol type=a><li>a</li><li>b</li></ol>"
                              "<ol type=I><li>I</li><li>II</li></ol><ul><li>точка</li></ul>");
        QTest::newRow("paragraph spacing and line heights")
            << QStringLiteral("<p style='margin-top:16px; margin-bottom:8px'>отступы</p>"
                              "<p style='line-height:150%'>полтора</p><p style='line-height:20px'>ровно</p>");
    }
    // The written bytes must be 7-bit, must be recognised as RTF and must read back to the
    // original outline. Writing the document that was read back must then give the same bytes, so
    // reading keeps everything the writer emits.
    void roundTrips()
    {
        QFETCH(QString, html);
        QTextDocument original;
        useNoteFont(original);
        original.setHtml(html);
        const QByteArray rtf = RtfWriter::write(original);
        for (char c : rtf)
            QVERIFY2(static_cast<unsigned char>(c) < 0x80, "the file stays 7-bit");
        QVERIFY(RtfReader::isRtf(rtf));
        QCOMPARE(readOutline(rtf), outline(original));

        // Written again, the document read back gives the same file.
        QTextDocument again;
        useNoteFont(again);
        RtfReader::read(rtf, &again);
        // Comparing bytes, not outlines, also catches attributes that the outline does not show.
        QCOMPARE(RtfWriter::write(again), rtf);
    }

    void writesWhatOlderReadersUnderstand()
    {
        QTextDocument doc;
        useNoteFont(doc);
        // Four Cyrillic letters, so the font table needs character set 204 and each letter needs a
        // one-byte code-page fallback.
        QTextCursor(&doc).insertText(QStringLiteral("Ёлка"));
        const QByteArray rtf = RtfWriter::write(doc);
        // The default font with the Cyrillic character set, its size, and an 8-bit fallback for each \u.
        QVERIFY2(rtf.contains("{\\f0\\fnil\\fcharset204 Comic Sans MS;}"), rtf.constData());
        QVERIFY2(rtf.contains("\\f0\\fs24"), rtf.constData());
        QVERIFY2(rtf.contains("\\u1025\\'a8\\u1083\\'eb\\u1082\\'ea\\u1072\\'e0"), rtf.constData());
        // The file ends with a final \par, then the closing brace, and each line ends in CRLF.
        QVERIFY(rtf.endsWith("\\par\r\n}\r\n"));
    }

    void hostileDocumentsAreBounded_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("text");
        // The header's own brace plus maxDepth + 1 more goes past the ceiling, so reading must
        // throw Failure.
        const QByteArray deep = "{\\rtf1 " + QByteArray(RtfReader::maxDepth + 1, '{') + "x";
        QTest::newRow("nesting past the ceiling") << deep << true << QString();
        // maxDepth - 1 extra braces, plus the header's brace, stay within the ceiling, and the "x"
        // is still read.
        QTest::newRow("nesting just within")
            << QByteArray("{\\rtf1 " + QByteArray(RtfReader::maxDepth - 1, '{') + "x") << false << QStringLiteral("x");
        // One \par more than maxParagraphs is refused as a whole. Nothing is cut down to the
        // limit.
        QTest::newRow("too many paragraphs")
            << QByteArray("{\\rtf1 " + QByteArray("\\par ").repeated(RtfReader::maxParagraphs + 1) + "}") << true
            << QString();
        // The length runs past the end of the input, so " bc}" is swallowed as binary data and
        // only "a" is left.
        QTest::newRow("binary length past the end")
            << QByteArray("{\\rtf1 a\\bin999999999 bc}") << false << QStringLiteral("a");
        // The ceiling of \\uc is 16 skipped characters.
        QTest::newRow("huge parameters") << QByteArray(
            "{\\rtf1\\uc999999999999 \\u99999999999 abcdefghijklmnopq\\fs-99999999 r\\f2147483648 s"
            "\\ansicpg-5 \\'e9}") << false
                                         << QStringLiteral("qrsé");
        QTest::newRow("a backslash at the end") << QByteArray("{\\rtf1 text\\") << false << QStringLiteral("text");
        // The unfinished hex escape is dropped and the text before it is kept.
        QTest::newRow("a hex escape cut short") << QByteArray("{\\rtf1 text\\'4") << false << QStringLiteral("text");
        // The brace that closes the document ends reading, so the "b" after the extra braces never
        // appears.
        QTest::newRow("more closing braces than opening")
            << QByteArray("{\\rtf1 a}}}b") << false << QStringLiteral("a");
    }
    void hostileDocumentsAreBounded()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(bool, refused);
        QFETCH(QString, text);
        QTextDocument doc;
        // The document starts out holding "before", so each case shows that read replaces the
        // contents instead of adding to them.
        QTextCursor(&doc).insertText(QStringLiteral("before"));
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(Failure, RtfReader::read(rtf, &doc));
            // When a document is refused, it is left empty: it does not keep "before" and it is
            // not partly filled.
            QCOMPARE(doc.toPlainText(), QString());
        } else {
            RtfReader::read(rtf, &doc);
            QCOMPARE(doc.toPlainText(), text);
        }
    }

    // A note saved as Unicode text by an editor: the same rich text in UTF-16 or after a UTF-8 mark, with
    // characters standing as they are, a \\u whose fallback is such a character, and 8-bit escapes.
    void readsUnicodeFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}{\\f1 Тест;}}\\f0 "
                                           "Курс \\'e5\\'e2\\'f0\\'ee \\u1073б\\uc2\\u1072аz!\\f1 ё\\par}");
        // The byte order marks for UTF-16 little-endian and big-endian.
        QByteArray le("\xFF\xFE"), be("\xFE\xFF");
        // Every character here is in the Basic Multilingual Plane, so each QChar is one UTF-16
        // unit, written as two bytes in either order.
        for (const QChar c : rtf) {
            le += static_cast<char>(c.unicode() & 0xFF), le += static_cast<char>(c.unicode() >> 8);
            be += static_cast<char>(c.unicode() >> 8), be += static_cast<char>(c.unicode() & 0xFF);
        }
        QTest::newRow("utf-16 little-endian") << le;
        QTest::newRow("utf-16 big-endian") << be;
        QTest::newRow("utf-8 with its mark") << QByteArray("\xEF\xBB\xBF" + rtf.toUtf8());
    }
    void readsUnicodeFiles()
    {
        QFETCH(QByteArray, bytes);
        // Recognition must look past the byte order mark and the two-byte encoding.
        QVERIFY(RtfReader::isRtf(bytes));
        QCOMPARE(readOutline(bytes), QStringList{"{f=Arial|Курс евро ба!}{f=Тест|ё}"});
    }

    void recognisesRtf_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("rtf");
        QTest::newRow("rtf") << QByteArray("{\\rtf1}") << true;
        // White space, including CR and LF, may come before the opening brace.
        QTest::newRow("white space first") << QByteArray("\r\n {\\rtf1}") << true;
        // A brace without \rtf after it is not enough.
        QTest::newRow("plain text") << QByteArray("{not rtf}") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void recognisesRtf()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, rtf);
        QCOMPARE(RtfReader::isRtf(bytes), rtf);
    }
};

QTEST_MAIN(TestRtf)
#include "test_rtf.moc"
