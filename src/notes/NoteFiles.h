// The four note files "note1.rtf" .. "note4.rtf" in the program folder: created, loaded and saved.
#pragma once

#include "notes/RtfText.h"
#include "platform/TextCodec.h"

#include <QString>
#include <array>

class QTextDocument;

class NoteFiles
{
public:
    static constexpr int count = 4;

    NoteFiles(const QString &appDir, RtfText::Decoder decode8bit);

    QString path(int note) const;
    /// Writes an empty rich-text document for each note whose file is missing.
    void createMissing() const;
    /// The text of a note; a missing file reads as empty. Throws Failure naming the file when it cannot be
    /// read or is not a regular file.
    QString load(int note) const;
    /// Replaces the file as a whole (a temporary file renamed over it), so a crash mid-save never leaves a
    /// cut note. Throws Failure when the file cannot be written.
    void save(int note, const QString &text) const;

    /// Writes an empty rich-text document when nothing is at the note's path. Throws Failure.
    void createIfMissing(int note) const;
    /// Replaces `document` with the note: rich text read with its formatting, any other file as plain text.
    /// The file may be UTF-16 or UTF-8 text with its byte-order mark; its encoding is kept for saveDocument.
    /// Throws Failure naming the file when it cannot be read or is not a regular file; `document` is
    /// then empty.
    void loadInto(int note, QTextDocument *document);
    /// Writes `document` as rich text over the note's file, atomically, in the encoding the file was loaded
    /// in (a file saved as UTF-16 stays UTF-16). Throws Failure.
    void saveDocument(int note, const QTextDocument &document) const;
    /// Whether the user has made the note's file read-only (then it is never written).
    bool isReadOnly(int note) const;

private:
    QString m_appDir;
    RtfText::Decoder m_decode;
    /// The encoding of each note's file as loaded (index 1..count); rich text is written 7-bit otherwise.
    std::array<TextCodec::FileEncoding, count + 1> m_encodings;
};
