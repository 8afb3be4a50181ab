/*
 * Turns a QTextDocument into an RTF byte string. Writer walks the blocks in order, writing each
 * paragraph's properties after \pard. It writes each fragment's character format as the difference
 * from a CharState carried through the whole document, so no control word already in force is
 * repeated. Fonts and colours are numbered as fragments first use them, which is why the body is
 * built first and the font and colour tables are placed before it afterwards. m_pendingDelimiter
 * records whether a bare control word was the last thing written, so a space goes out only before
 * text that would otherwise run into it.
 */
#include "notes/RtfWriter.h"

#include "platform/TextCodec.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <cmath>
#include <optional>

namespace {

// Index of the bullets' font in the font table, declared with \fcharset2. Every other font gets
// 204.
constexpr int symbolFont = 1;
// 360 twips is a quarter inch. With \fi-360 and \li360, the bullet or number hangs at the margin
// and the item text starts at the tab.
constexpr int bulletIndentTwips = 360;

/// The byte of a character in Windows-1251, or 0 when the code page has none.
uchar windows1251Byte(QChar c)
{
    // The reverse table is built once by decoding each high byte; bytes that decode to no single
    // character are left out. ASCII never reaches this lookup, since text() and escapedName()
    // write it directly.
    static const QHash<char16_t, uchar> bytes = [] {
        QHash<char16_t, uchar> table;
        for (int b = 0x80; b <= 0xFF; ++b) {
            const QString s = TextCodec::fromWindows1251(QByteArray(1, static_cast<char>(b)));
            if (s.size() == 1 && s.at(0) != QChar::ReplacementCharacter)
                table.insert(s.at(0).unicode(), static_cast<uchar>(b));
        }
        return table;
    }();
    return bytes.value(c.unicode(), 0);
}

// Writes a byte as an RTF hex escape, e.g. 0xB7 gives \'b7.
QByteArray hexByte(uchar b)
{
    static const char digits[] = "0123456789abcdef";
    QByteArray out("\\'");
    out += digits[b >> 4];
    out += digits[b & 15];
    return out;
}

// Character formatting as it stands in the output. font, foreground and background are indices
// into the Writer's tables, with 0 meaning the default font or the automatic colour. script is 0
// for none, 1 for superscript and 2 for subscript. halfPoints is the \fs unit, so 24 is 12 pt.
struct CharState
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int font = 0;
    int halfPoints = 24;
    int foreground = 0;
    int background = 0;
    int script = 0;
};

class Writer
{
public:
    explicit Writer(const QTextDocument &doc) : m_doc(doc)
    {
        const QFont font = doc.defaultFont();
        m_defaultFamily = font.family();
        // A font sized in pixels is converted at 0.75 pt per pixel, e.g. 16 px gives 12 pt, which
        // is 24 half-points.
        const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
        m_defaultHalfPoints = qBound(2, static_cast<int>(std::lround(points * 2)), 3276);
        // Font 0 is the default font, font 1 the symbol font of the bullets; others follow as met.
        m_fonts << m_defaultFamily << QStringLiteral("Symbol");
        // Entry 0 is an invalid QColor and is never written; it stands for the empty entry before
        // the first ';' of \colortbl, the automatic colour.
        m_colours << QColor();
    }

    QByteArray run()
    {
        QByteArray body;
        CharState state;
        // The state starts at the defaults that the \f0\fs words written next put in force, so the
        // first run writes only what differs from them.
        state.halfPoints = m_defaultHalfPoints;
        body += "\\f0\\fs" + QByteArray::number(m_defaultHalfPoints);
        m_pendingDelimiter = true;
        for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next())
            writeBlock(block, state, body);

        // The header is put together only now, because writing the body is what filled m_fonts and
        // m_colours.
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i) {
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" + (i == symbolFont ? "2 " : "204 ");
            out += escapedName(m_fonts[i]) + ";}";
        }
        out += "}\r\n{\\colortbl ;";
        for (int i = 1; i < m_colours.size(); ++i) {
            const QColor &c = m_colours[i];
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
                   + QByteArray::number(c.blue()) + ';';
        }
        out += "}\r\n{\\*\\generator Veltrane;}\\viewkind4\\uc1\r\n";
        out += body;
        out += "}\r\n";
        return out;
    }

private:
    void writeBlock(const QTextBlock &block, CharState &state, QByteArray &out)
    {
        const QTextBlockFormat format = block.blockFormat();
        // \pard clears the previous paragraph's properties, so each block writes all of its
        // non-default ones again. Character properties are not cleared, and state carries on from
        // the last run.
        word(out, "pard");
        if (QTextList *list = block.textList()) {
            const QTextListFormat::Style style = list->format().style();
            // Any style other than disc, circle or square counts as numbered; numberingWord()
            // writes the styles it does not name as \pndec.
            const bool numbered = style != QTextListFormat::ListDisc && style != QTextListFormat::ListCircle
                                  && style != QTextListFormat::ListSquare;
            // The list text first, for readers that do not know \pn; then the level itself.
            if (numbered) {
                const QTextListFormat lf = list->format();
                out += '{';
                word(out, "pntext");
                word(out, "f", 0);
                // The list text is the number as the editor displays it, e.g. "2." for the second
                // item.
                text(out, list->itemText(block));
                word(out, "tab");
                out += "}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1";
                word(out, numberingWord(style));
                if (!lf.numberPrefix().isEmpty()) {
                    out += "{\\pntxtb";
                    text(out, lf.numberPrefix());
                    out += '}';
                }
                // A list that names no suffix numbers its items "1.", as the editor shows them.
                const QString suffix
                    = lf.hasProperty(QTextFormat::ListNumberSuffix) ? lf.numberSuffix() : QStringLiteral(".");
                if (!suffix.isEmpty()) {
                    out += "{\\pntxta";
                    text(out, suffix);
                    out += '}';
                }
                out += '}';
            } else {
                // Every bullet style is written as the same Symbol-font bullet, byte 0xB7 of that
                // font.
                out += "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}";
            }
            // The closing brace just written already ends any control word, so no space is owed.
            // word() sets the flag again right away.
            m_pendingDelimiter = false;
            word(out, "fi", -bulletIndentTwips);
            word(out, "li", bulletIndentTwips);
        } else {
            // Zero indents are left out. Because of rounding in twips(), an indent under 1/30 px
            // also counts as zero.
            if (const int fi = twips(format.textIndent()))
                word(out, "fi", fi);
            if (const int li = twips(format.leftMargin()))
                word(out, "li", li);
        }
        if (const int ri = twips(format.rightMargin()))
            word(out, "ri", ri);
        if (const int sb = twips(format.topMargin()))
            word(out, "sb", sb);
        if (const int sa = twips(format.bottomMargin()))
            word(out, "sa", sa);
        lineSpacing(out, format);
        // Only the horizontal bits count. Left alignment is the RTF default and writes nothing,
        // and centring is checked first.
        const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignHCenter)
            word(out, "qc");
        else if (align & (Qt::AlignRight))
            word(out, "qr");
        else if (align & Qt::AlignJustify)
            word(out, "qj");

        bool any = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            setState(out, state, wanted(fragment.charFormat()));
            text(out, fragment.text());
            any = true;
        }
        // An empty paragraph still takes the block's character format, so its mark keeps its font
        // and size.
        if (!any)
            setState(out, state, wanted(block.charFormat()));
        // Every paragraph ends with its mark, the last one too: readers take the last mark as the end.
        word(out, "par");
        out += "\r\n";
        m_pendingDelimiter = false;
    }

    /// \sl and \slmult for a paragraph whose line height is not the single one.
    void lineSpacing(QByteArray &out, const QTextBlockFormat &format)
    {
        const qreal height = format.lineHeight();
        switch (format.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            // 240ths of a single line.
            if (const int sl = static_cast<int>(std::lround(height * 2.4)); sl > 0 && sl != 240) {
                word(out, "sl", sl);
                word(out, "slmult", 1);
            }
            break;
        case QTextBlockFormat::MinimumHeight:
            // A positive \sl with \slmult0 is an "at least" height. The negative one in the fixed
            // case below is an exact height, e.g. 20 px gives \sl-300.
            if (const int sl = twips(height); sl > 0) {
                word(out, "sl", sl);
                word(out, "slmult", 0);
            }
            break;
        case QTextBlockFormat::FixedHeight:
            if (const int sl = twips(height); sl > 0) {
                word(out, "sl", -sl);
                word(out, "slmult", 0);
            }
            break;
        default: break;
        }
    }

    static const char *numberingWord(QTextListFormat::Style style)
    {
        switch (style) {
        case QTextListFormat::ListLowerAlpha: return "pnlcltr";
        case QTextListFormat::ListUpperAlpha: return "pnucltr";
        case QTextListFormat::ListLowerRoman: return "pnlcrm";
        case QTextListFormat::ListUpperRoman: return "pnucrm";
        default: return "pndec";
        }
    }

    CharState wanted(const QTextCharFormat &f)
    {
        CharState s;
        // Weights above Medium, so DemiBold and heavier, are written as bold.
        s.bold = f.fontWeight() > QFont::Medium;
        s.italic = f.fontItalic();
        s.underline = f.fontUnderline();
        s.strike = f.fontStrikeOut();
        s.font = fontIndex(family(f));
        // Text with no size of its own takes the default size, so no \fs change is written for it.
        double points = m_defaultHalfPoints / 2.0;
        if (f.hasProperty(QTextFormat::FontPointSize))
            points = f.fontPointSize();
        else if (f.hasProperty(QTextFormat::FontPixelSize))
            points = f.intProperty(QTextFormat::FontPixelSize) * 0.75;
        s.halfPoints = qBound(2, static_cast<int>(std::lround(points * 2)), 3276);
        // A NoBrush brush means no colour is set, so the index stays 0, the automatic colour.
        if (f.foreground().style() != Qt::NoBrush)
            s.foreground = colourIndex(f.foreground().color());
        if (f.background().style() != Qt::NoBrush)
            s.background = colourIndex(f.background().color());
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            s.script = 1;
        else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            s.script = 2;
        return s;
    }

    QString family(const QTextCharFormat &f) const
    {
        // The first entry of the families list wins over the single FontFamily property. With
        // neither set, the default family applies, which is font 0.
        const QStringList families = f.fontFamilies().toStringList();
        if (!families.isEmpty() && !families.first().isEmpty())
            return families.first();
        const QString one = f.stringProperty(QTextFormat::FontFamily);
        return one.isEmpty() ? m_defaultFamily : one;
    }

    int fontIndex(const QString &family)
    {
        const qsizetype i = m_fonts.indexOf(family);
        // A family named like the bullets' font never maps to index 1. The text then refers to a
        // table entry declared with charset 204, not with the symbol charset.
        if (i >= 0 && i != symbolFont)
            return static_cast<int>(i);
        m_fonts << family;
        return static_cast<int>(m_fonts.size() - 1);
    }

    int colourIndex(const QColor &colour)
    {
        // Alpha is dropped, so colours with the same RGB share one entry. The search starts at 1,
        // so the invalid entry 0 is never matched.
        const QColor rgb = colour.toRgb();
        const QColor key(rgb.red(), rgb.green(), rgb.blue());
        const qsizetype i = m_colours.indexOf(key, 1);
        if (i >= 1)
            return static_cast<int>(i);
        m_colours << key;
        return static_cast<int>(m_colours.size() - 1);
    }

    void setState(QByteArray &out, CharState &state, const CharState &want)
    {
        // A flag goes on as the bare word (\b) and off with parameter 0 (\b0), and the new value
        // is recorded.
        auto toggle = [&](bool &current, bool wanted, const char *name) {
            if (current != wanted)
                word(out, name, wanted ? std::nullopt : std::optional<int>(0)), current = wanted;
        };
        toggle(state.bold, want.bold, "b");
        toggle(state.italic, want.italic, "i");
        if (state.underline != want.underline) {
            word(out, want.underline ? "ul" : "ulnone");
            state.underline = want.underline;
        }
        toggle(state.strike, want.strike, "strike");
        if (state.font != want.font)
            word(out, "f", state.font = want.font);
        if (state.halfPoints != want.halfPoints)
            word(out, "fs", state.halfPoints = want.halfPoints);
        if (state.foreground != want.foreground)
            word(out, "cf", state.foreground = want.foreground);
        if (state.background != want.background)
            word(out, "highlight", state.background = want.background);
        if (state.script != want.script) {
            word(out, want.script == 1 ? "super" : want.script == 2 ? "sub" : "nosupersub");
            state.script = want.script;
        }
    }

    // Any control word can swallow letters or digits that follow it, so each one leaves a
    // delimiter pending for text().
    void word(QByteArray &out, const char *name, std::optional<int> param = std::nullopt)
    {
        out += '\\';
        out += name;
        if (param)
            out += QByteArray::number(*param);
        m_pendingDelimiter = true;
    }

    void text(QByteArray &out, const QString &s)
    {
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar c = s.at(i);
            const char16_t u = c.unicode();
            // U+2028, the editor's line break inside a paragraph, becomes \line. Paragraph ends
            // come from blocks, so U+2029 is dropped below.
            if (u == 0x2028) {
                word(out, "line");
            } else if (u == u'\t') {
                word(out, "tab");
            } else if (u == 0xA0) {
                // Escaped symbols end on their own, so the space that a preceding control word
                // still owes is no longer needed.
                out += "\\~";
                m_pendingDelimiter = false;
            } else if (u == u'\\' || u == u'{' || u == u'}') {
                out += '\\';
                out += static_cast<char>(u);
                m_pendingDelimiter = false;
            } else if (u >= 0x20 && u < 0x80) {
                // The space that ends a control word is eaten by readers; it goes before text only.
                if (m_pendingDelimiter)
                    out += ' ';
                out += static_cast<char>(u);
                m_pendingDelimiter = false;
            } else if (u < 0x20 || u == QChar::ObjectReplacementCharacter || u == 0x2029 || u == 0xFDD0
                       || u == 0xFDD1) {
                // Control characters, pictures and frame marks carry no text of their own.
            } else {
                out += "\\u" + QByteArray::number(static_cast<qint16>(u));
                const uchar b = windows1251Byte(c);
                out += b ? hexByte(b) : QByteArray("?");
                m_pendingDelimiter = false;
            }
        }
    }

    QByteArray escapedName(const QString &name)
    {
        QByteArray out;
        for (QChar c : name) {
            const char16_t u = c.unicode();
            // ';' ends a font-table entry, and braces or backslashes would break the group, so
            // these characters are removed from names.
            if (u == u'\\' || u == u'{' || u == u'}' || u == u';')
                continue;
            if (u >= 0x20 && u < 0x80)
                out += static_cast<char>(u);
            else if (const uchar b = windows1251Byte(c))
                out += hexByte(b);
            else
                out += '?';
        }
        return out;
    }

    // At 96 dpi one pixel is 1/96 in, which is 15 twips; e.g. 20 px gives 300.
    static int twips(qreal pixels) { return static_cast<int>(std::lround(pixels * 15)); }

    const QTextDocument &m_doc;
    QString m_defaultFamily;
    int m_defaultHalfPoints = 24;
    QStringList m_fonts;
    QList<QColor> m_colours;
    bool m_pendingDelimiter = false;
};

} // namespace

QByteArray RtfWriter::write(const QTextDocument &document)
{
    // A fresh Writer per call, so font and colour tables never carry over between documents.
    return Writer(document).run();
}
