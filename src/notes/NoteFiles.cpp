/*
 * Maps note numbers 1 to count onto files in the program folder and reads or writes them through
 * SafeFile. Text goes through RtfText as plain text, or through RtfReader and RtfWriter as
 * formatted documents. loadInto records each file's encoding so saveDocument writes the file back
 * the same way; note numbers index that array directly, leaving slot 0 unused.
 */
#include "notes/NoteFiles.h"

#include "files/SafeFile.h"
#include "notes/RtfReader.h"
#include "notes/RtfWriter.h"
#include "platform/Failure.h"

#include <QTextDocument>

NoteFiles::NoteFiles(const QString &appDir, RtfText::Decoder decode8bit)
    : m_appDir(appDir), m_decode(std::move(decode8bit))
{
    // Until loadInto has run, saveDocument writes the rich-text bytes unchanged.
    m_encodings.fill(TextCodec::FileEncoding::Utf8);
}

QString NoteFiles::path(int note) const
{
    // For example, note 3 gives appDir + "note3.rtf"; appDir is joined as it is.
    return m_appDir + QStringLiteral("note%1.rtf").arg(note);
}

void NoteFiles::createMissing() const
{
    for (int i = 1; i <= count; ++i)
        createIfMissing(i);
}

QString NoteFiles::load(int note) const
{
    const std::optional<QByteArray> bytes = SafeFile::read(path(note));
    return bytes ? RtfText::read(*bytes, m_decode) : QString();
}

void NoteFiles::save(int note, const QString &text) const
{
    SafeFile::write(path(note), RtfText::write(text));
}

void NoteFiles::createIfMissing(int note) const
{
    if (!SafeFile::exists(path(note)))
        SafeFile::createNew(path(note), RtfText::write(QString()));
}

void NoteFiles::loadInto(int note, QTextDocument *document)
{
    // Cleared first, so a read that throws leaves the document empty.
    document->clear();
    const std::optional<QByteArray> bytes = SafeFile::read(path(note));
    // Recorded before the rich-text check, so a file loaded as plain text is also written back in
    // its encoding. A missing file counts as UTF-8.
    m_encodings.at(note) = bytes ? TextCodec::detectFile(*bytes) : TextCodec::FileEncoding::Utf8;
    if (!bytes)
        return;
    if (!RtfReader::isRtf(*bytes)) {
        document->setPlainText(RtfText::read(*bytes, m_decode));
        return;
    }
    try {
        RtfReader::read(*bytes, document);
    } catch (const Failure &f) {
        // Adds the path so the message names the file.
        throw Failure(path(note) + QStringLiteral(": ") + f.text());
    }
}

void NoteFiles::saveDocument(int note, const QTextDocument &document) const
{
    const QByteArray rtf = RtfWriter::write(document);
    const TextCodec::FileEncoding encoding = m_encodings.at(note);
    // The rich text is ASCII: in UTF-8 with its mark, or UTF-16, it is the same text with the file's mark.
    const bool unicode = encoding != TextCodec::FileEncoding::Utf8 && encoding != TextCodec::FileEncoding::Windows1251;
    SafeFile::write(path(note), unicode ? TextCodec::encodeFile(QString::fromLatin1(rtf), encoding) : rtf);
}

bool NoteFiles::isReadOnly(int note) const
{
    return SafeFile::isReadOnly(path(note));
}
